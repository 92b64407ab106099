// Lengths typed on the ground in a US-feet project under a combined scale
// factor of 0.99962: a plain number, a length with a metre mark, and the
// "P..Q" distance between two stored points (itself a ground distance) each
// become grid once. References from the typed value, the US survey foot
// (1200/3937 m) and the factor; the spiral's end by its own Simpson walk.
#include "RoadStakeTestSupport.h"

#include "roads/CSpiral.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CSpiralEditorDlg.h"

#include <cmath>
#include <string>

namespace kw_roadui_us_feet_ground_lengths_test {

constexpr double kFactor = road_stake_support::kGroundFactor;
constexpr double kUsFootMetres = 1200.0 / 3937.0;

// The road editors under the factor, in a US-feet project.
class UsFeetGroundLengths : public road_stake_support::GroundLengthsFixture {
protected:
    void SetUp() override
    {
        GroundLengthsFixture::SetUp();
        units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    }
};

} // namespace kw_roadui_us_feet_ground_lengths_test
using namespace kw_roadui_us_feet_ground_lengths_test;

TEST_F(UsFeetGroundLengths, ALineLengthTypedOnTheGroundInUsFeetInEveryForm)
{
    // Two stored points 600 grid ft apart (E 1000 N 2000 and E 1360 N 2480).
    Store(Point("10", 1000.0, 2000.0, 0.0, "CP"), 7);
    Store(Point("11", 1360.0, 2480.0, 0.0, "CP"), 7);
    ASSERT_NE(database->FindPoint("11"), nullptr);
    const struct {
        const char* typed;
        double grid; // ft on the grid
    } cases[] = {
        { "500", 500.0 * kFactor },
        { "152.4m", 152.4 / kUsFootMetres * kFactor },
        { "10..11", 600.0 }, // a ground distance between grid points: back to their grid distance
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CLine line;
        line.CreatePoints();
        line.GetStart()->SetEasting(0.0);
        line.GetStart()->SetNorthing(0.0);
        line.SetDir(0.0);
        line.SetLength(10.0);
        line.SetStaStart(100.0);
        line.ComputeEndPoint();
        auto dialog = std::make_unique<CLineTangentDlg>();
        dialog->ShowModeless(1);
        dialog->Edit(&line, nullptr, &owner);
        UiPumpUntilIdle();
        EndEdit(dialog.get(), dialog->GetGrid(), CLineTangentDlg::RowLength, 1, c.typed);
        EXPECT_NEAR(line.GetLength(), c.grid, 1e-6);
        EXPECT_NEAR(line.GetEnd()->GetNorthing(), c.grid, 1e-6);
        dialog.reset();
    }
}

TEST_F(UsFeetGroundLengths, ASpiralTypedOnTheGroundInUsFeet)
{
    CSpiral spiral;
    spiral.CreatePoints();
    spiral.GetStart()->SetEasting(5000.0);
    spiral.GetStart()->SetNorthing(10000.0);
    spiral.SetDirStart(90.0);
    spiral.SetStaStart(1000.0);
    spiral.SetRadiusStartInfinite(true);
    spiral.SetRadiusEndInfinite(false);
    spiral.SetRadiusEnd(500.0);
    spiral.SetLength(50.0);
    spiral.SetRot(CSpiral::kCounterClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    auto dialog = std::make_unique<CSpiralEditorDlg>();
    dialog->ShowModeless(1);
    dialog->Edit(&spiral, nullptr, &owner);
    UiPumpUntilIdle();
    CGridCtrl* grid = dialog->GetGrid();
    EndEdit(dialog.get(), grid, CSpiralEditorDlg::RowLength, 1, "300");
    EndEdit(dialog.get(), grid, CSpiralEditorDlg::RowRadiusEnd, 1, "1000");
    CSpiral& s = *dialog->GetWorkingCopy();
    const double L = 300.0 * kFactor, R = 1000.0 * kFactor, az = M_PI / 2.0;
    EXPECT_NEAR(s.GetLength(), L, 1e-9);
    EXPECT_NEAR(s.GetRadiusEnd(), R, 1e-9);
    // Turning left: the azimuth falls as d^2 / (2 R L).
    const PlanPoint end = Walk({ 5000.0, 10000.0 }, L, [&](double d) { return az - d * d / (2 * R * L); });
    EXPECT_NEAR(s.GetEnd()->GetEasting(), end.east, 1e-4);
    EXPECT_NEAR(s.GetEnd()->GetNorthing(), end.north, 1e-4);
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowLength), std::string(units->FormatDistance(300.0, 0, 0, 0, -1)));
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowEndStation),
        std::string(units->FormatDistance(1000.0 + L, 1, 0, 0, -1)));
    dialog.reset();
}

// In US feet a degree of curve names the radius of a 100 ft arc (or
// chord) on the ground: D 5 is 36000 / (2 pi 5) = 1145.916 ft by arc,
// 50 / sin 2.5 = 1146.279 ft by chord; the grid radius is that times k, and
// a 300 ft arc typed with it is 300 k on the grid.
TEST_F(UsFeetGroundLengths, ADegreeOfCurveInUsFeetIsOnTheGround)
{
    const struct {
        int mode;
        int degreeRow;
        double radius;
    } cases[] = {
        { 2345, CCurveEditorDlg::RowDegreeArc, 36000.0 / (2 * M_PI * 5.0) },
        { 2601, CCurveEditorDlg::RowDegreeChord, 50.0 / std::sin(2.5 * M_PI / 180.0) },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        CCurve curve;
        curve.CreatePoints();
        curve.SetDirStart(0.0);
        curve.SetStaStart(500.0);
        curve.SetRot(CCurve::kClockwise);
        curve.SetRadius(1000.0);
        curve.SetDelta(10.0);
        curve.SetLength(50.0);
        curve.SetDegreeOfCurveArc(10.0);
        curve.SetDegreeOfCurveChord(10.0);
        curve.SetSolveMode(k.mode);
        auto editor = std::make_unique<CCurveEditorDlg>();
        editor->ShowModeless(1);
        editor->Edit(&curve, &owner);
        UiPumpUntilIdle();
        CGridCtrl* grid = editor->GetGrid();
        EndEdit(editor.get(), grid, k.degreeRow, 1, "5");
        EndEdit(editor.get(), grid, CCurveEditorDlg::RowLength, 1, "300");
        CCurve& c = *editor->GetWorkingCurve();
        EXPECT_NEAR(c.GetRadius(), k.radius * kFactor, 1e-6);
        EXPECT_NEAR(c.GetLength(), 300.0 * kFactor, 1e-9);
        const double delta = 300.0 / k.radius, Rk = k.radius * kFactor;
        EXPECT_NEAR(c.GetEnd()->GetEasting(), Rk - Rk * std::cos(delta), 1e-6);
        EXPECT_NEAR(c.GetEnd()->GetNorthing(), Rk * std::sin(delta), 1e-6);
        editor.reset();
    }
}

namespace kw_roadui_us_feet_ground_lengths_test {

// Stake Alignment on a straight road due north (E 1000, N 5000 to 5200),
// metric, under the same factor: a design offset is typed as the crew
// tapes it, on the ground.
class UsFeetStakeOffsets : public road_stake_support::RoadStakeFixture {
protected:
    void SetUp() override
    {
        RoadStakeFixture::SetUp();
        scale.emplace(kFactor);
        road = road_stake_support::MakeStraightRoad("North Road", 0.0, 200.0);
        UseStakeBar();
    }
};

} // namespace kw_roadui_us_feet_ground_lengths_test

// Offsets typed in Stake Alignment are ground distances, as the crew tapes
// them and as the stake bar shows an offset (grid over k): the design
// offset, a stake offset and a setback each lie their typed value times k
// from the centre line on the grid, so that the bar reads what was typed
// when the crew stands on the target; the boxes show them back as typed.
// Stations stay the road's (grid). References from the typed values and k.
TEST_F(UsFeetStakeOffsets, TypedOffsetsAreOnTheGroundAsTheBarShowsThem)
{
    const struct {
        const char* design;
        const char* stake; // typed after the design offset, or null
        const char* setback; // typed after that, or null
        double target; // ground offset of the stake bar's target (right +)
        double shownStake, shownSetback; // ground, as the boxes show them
    } cases[] = {
        { "10", nullptr, nullptr, 10.0, 10.0, 0.0 },
        { "-7.5", nullptr, nullptr, -7.5, 7.5, 0.0 },
        { "10", "12.5", nullptr, 12.5, 12.5, 2.5 },
        { "10", nullptr, "2", 12.0, 12.0, 2.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.design << " " << (c.stake ? c.stake : "-") << " "
                                        << (c.setback ? c.setback : "-"));
        Open(road.get());
        Type(*dialog, CAlignStakeDlg::IDC_STATION, "100");
        Type(*dialog, CAlignStakeDlg::IDC_DESIGN_OFFSET, c.design);
        if (c.stake != nullptr)
            Type(*dialog, CAlignStakeDlg::IDC_STAKE_OFFSET, c.stake);
        if (c.setback != nullptr)
            Type(*dialog, CAlignStakeDlg::IDC_SETBACK, c.setback);
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        const cogo_point_rec target = Bar()->GetDesign();
        EXPECT_NEAR(target.north, 5100.0, 1e-6) << "stations are the road's, on the grid";
        EXPECT_NEAR(target.east - 1000.0, c.target * kFactor, 1e-6)
            << "the bar shows " << (target.east - 1000.0) / kFactor << " standing on it";
        const std::string design = c.design[0] == '-' ? c.design + 1 : c.design;
        EXPECT_EQ(Box(CAlignStakeDlg::IDC_DESIGN_OFFSET),
            std::string(units->FormatDistance(std::stod(design), 0, 0, 0, -1)));
        EXPECT_EQ(Box(CAlignStakeDlg::IDC_STAKE_OFFSET),
            std::string(units->FormatDistance(c.shownStake, 0, 0, 0, -1)));
        EXPECT_EQ(Box(CAlignStakeDlg::IDC_SETBACK),
            std::string(units->FormatDistance(c.shownSetback, 0, 0, 0, -1)));
        CloseStaking();
        dialog.reset();
    }
}

namespace kw_roadui_us_feet_ground_lengths_test {

// The same road with its end (and start station) a fraction of a shown unit
// off a round number: a road 199.9954 m long from station 10.0004.
class StakeBarShownEnds : public UsFeetStakeOffsets {
protected:
    void SetUp() override
    {
        UsFeetStakeOffsets::SetUp();
        // No factor: the scope puts the test's own back at the end.
        scale.reset();
        scale.emplace(1.0);
        cogo_set_scale_factor_option(0);
    }
    // A road from station `start`, due north from N 5000, `length` long.
    void MakeRoad(double start, double length)
    {
        road = road_stake_support::MakeStraightRoad("Shown Ends", start, length);
    }
    // Staked at `typed`: the design point's northing, or NAN when refused.
    double StakeAt(const char* typed)
    {
        if (!dialog)
            Open(road.get());
        dialog->ShowModeless(1);
        Type(*dialog, CAlignStakeDlg::IDC_STATION, typed);
        if (dialog->IsStakePointValid() != 1)
            return NAN;
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        return Bar()->GetDesign().north;
    }
};

} // namespace kw_roadui_us_feet_ground_lengths_test

// At 2 and 4 decimals as at 3: a station shown for an end (rounded up past
// the end, or down before the start) stakes that end; half a unit further
// is refused. References: the end points N 5000 and N 5000 + length.
TEST_F(StakeBarShownEnds, EndsShownAtTwoAndFourDecimalsAreTheEnds)
{
    const struct {
        int decimals;
        double start, length;
        const char *shownStart, *shownEnd, *beyondEnd;
    } cases[] = {
        { 2, 10.004, 189.9914, "0+010.00", "0+200.00", "0+200.01" },
        { 4, 10.00004, 189.99992, "0+010.0000", "0+200.0000", "0+200.0001" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        dialog.reset();
        units->SetDistancePrecision(c.decimals, 0);
        MakeRoad(c.start, c.length);
        ASSERT_EQ(std::string(units->FormatDistance(c.start, 1, 0, 0, -1)), c.shownStart);
        ASSERT_EQ(std::string(units->FormatDistance(c.start + c.length, 1, 0, 0, -1)), c.shownEnd);
        EXPECT_NEAR(StakeAt(c.shownStart), 5000.0, 1e-6);
        EXPECT_NEAR(StakeAt(c.shownEnd), 5000.0 + c.length, 1e-6);
        EXPECT_TRUE(std::isnan(StakeAt(c.beyondEnd)));
    }
}
