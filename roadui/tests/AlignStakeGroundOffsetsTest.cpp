// Stake Alignment one step further: offsets typed on the ground on a road
// that runs at a bearing (both grid components move), left and right, with
// a setback and a stake offset, at a factor above 1 and in a US-feet
// project with a length typed in metres. The stake bar, given the target
// as the measured position, reads the crew on the point. References from
// the typed values, the factor and the road's bearing.
#include "RoadStakeTestSupport.h"

#include <cmath>
#include <string>

namespace kw_roadui_align_stake_ground_offsets_test {

constexpr double kBearingDegrees = 60.0; // of the road, from grid north
constexpr double kBearing = kBearingDegrees * M_PI / 180.0;

struct StakeCase {
    bool usFeet;
    double factor;
    const char* design;
    const char* stake; // typed after the design offset, or null
    const char* setback; // typed after that, or null
    double target; // ground offset of the bar's target, right +, project units
    double shownDesign, shownStake, shownSetback; // ground, project units
};

// A road 200 long from E 1000 N 5000 on a bearing of 60 degrees, stations
// from 0, in the project's units, under the case's factor.
class AlignStakeGroundOffsets : public road_stake_support::RoadStakeFixture {
protected:
    void Prepare(const StakeCase& c)
    {
        if (c.usFeet)
            units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
        scale.emplace(c.factor);
        road = road_stake_support::MakeStraightRoad("Bearing Road", 0.0, 200.0, kBearingDegrees);
        UseStakeBar();
    }
    // Types the case into a new Stake Alignment at station 100 and stakes
    // it by the button: the bar, or null.
    CStakeBar* StakeTyped(const StakeCase& c)
    {
        Prepare(c);
        Open(road.get());
        Type(*dialog, CAlignStakeDlg::IDC_STATION, "100");
        Type(*dialog, CAlignStakeDlg::IDC_DESIGN_OFFSET, c.design);
        if (c.stake != nullptr)
            Type(*dialog, CAlignStakeDlg::IDC_STAKE_OFFSET, c.stake);
        if (c.setback != nullptr)
            Type(*dialog, CAlignStakeDlg::IDC_SETBACK, c.setback);
        if (dialog->GetDlgItem(static_cast<int>(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON)) == nullptr)
            return nullptr;
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        return Bar();
    }
};

class StakeOffsets : public AlignStakeGroundOffsets, public ::testing::WithParamInterface<StakeCase> { };

} // namespace kw_roadui_align_stake_ground_offsets_test
using namespace kw_roadui_align_stake_ground_offsets_test;

// The bar's target lies the typed ground offset times k across the road
// from the station's grid point; the boxes show back what was typed; the
// bar, with the crew on the target, finds them on the point.
TEST_P(StakeOffsets, TheTargetIsTheTypedGroundOffset)
{
    const StakeCase& c = GetParam();
    CStakeBar* bar = StakeTyped(c);
    ASSERT_NE(bar, nullptr);
    const cogo_point_rec target = bar->GetDesign();
    // Station 100 on the grid; right of a road on bearing b is b + 90.
    const double centreEast = 1000.0 + 100.0 * std::sin(kBearing);
    const double centreNorth = 5000.0 + 100.0 * std::cos(kBearing);
    const double across = c.target * c.factor;
    EXPECT_NEAR(target.east, centreEast + across * std::cos(kBearing), 1e-5);
    EXPECT_NEAR(target.north, centreNorth - across * std::sin(kBearing), 1e-5);
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_DESIGN_OFFSET),
        std::string(units->FormatDistance(c.shownDesign, 0, 0, 0, -1)));
    EXPECT_EQ(
        Box(CAlignStakeDlg::IDC_STAKE_OFFSET), std::string(units->FormatDistance(c.shownStake, 0, 0, 0, -1)));
    EXPECT_EQ(
        Box(CAlignStakeDlg::IDC_SETBACK), std::string(units->FormatDistance(c.shownSetback, 0, 0, 0, -1)));
    // The crew on the target, once the bar has settled: on the point, no
    // distance left to go.
    UiAdvanceClock(1000);
    UiPumpUntilIdle();
    ASSERT_EQ(bar->IsReady(), 1);
    bar->UpdatePosition(target.north, target.east, 100.0, 0.0, 0.0);
    UiPumpUntilIdle();
    EXPECT_NEAR(bar->GetDistance(), 0.0, 1e-6);
    EXPECT_EQ(bar->GetOnPoint(), 1);
}

INSTANTIATE_TEST_SUITE_P(LeftRightSetbackFeetAndFactors, StakeOffsets,
    ::testing::Values(
        // A factor above 1: the grid offset is longer than the ground one.
        StakeCase { false, 1.0002, "10", nullptr, nullptr, 10.0, 10.0, 10.0, 0.0 },
        StakeCase { false, 1.0002, "-10", nullptr, "3", -13.0, 10.0, 13.0, 3.0 },
        StakeCase { false, 1.0002, "-7.5", "9", nullptr, -9.0, 7.5, 9.0, 1.5 },
        StakeCase { false, 0.99962, "-12", nullptr, "0.5", -12.5, 12.0, 12.5, 0.5 },
        // US survey feet: a plain number is feet on the ground; a length
        // typed in metres (3.048006 m is 10.0000 US ft) is the same.
        StakeCase { true, 0.99962, "10", nullptr, nullptr, 10.0, 10.0, 10.0, 0.0 },
        StakeCase { true, 0.99962, "3.048006m", nullptr, "2", 12.0, 10.0, 12.0, 2.0 },
        StakeCase { true, 1.0002, "-25", "30", nullptr, -30.0, 25.0, 30.0, 5.0 }));

// The stake bar names its target by the offset as typed on the ground: a
// typed 10 m at k 1.0002 is "R 10.000m", as the dialog shows it and as the
// crew on the point measures it from the centre line.
TEST_F(AlignStakeGroundOffsets, TheBarNamesItsTargetByTheTypedGroundOffset)
{
    CStakeBar* bar = StakeTyped(StakeCase { false, 1.0002, "10", nullptr, nullptr, 10.0, 10.0, 10.0, 0.0 });
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(std::string(bar->GetTargetText()), "0+100.000 R 10.000m");
}
