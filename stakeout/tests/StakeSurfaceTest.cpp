// Cut and fill against the current surface: surface staking, and point
// staking on a road that takes its cut/fill from its DTM. The surface is a
// tilted plane over E 1000..1020, N 5000..5020, so the ground under any
// position inside it is known in the test.
#include "stakeout/tests/StakeTestSupport.h"

#include "foundation/cogo_slope_stake.h"
#include "foundation/tests/SlopeCatchReference.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "surfaces/CSurface.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/lf_data_entry.h"

#include <cmath>

namespace kw_stake_surface_test {

double PlaneGround(double north, double east)
{
    return 99.0 + 0.05 * (east - 1000.0) + 0.1 * (north - 5000.0);
}

} // namespace kw_stake_surface_test
using namespace kw_stake_surface_test;

class StakeSurfaceTest : public StakeFixture {
protected:
    void SetUp() override
    {
        StakeFixture::SetUp();
        lf_clear_surfaces();
        lf_begin_points("GROUND");
        for (int n = 0; n <= 20; n += 5)
            for (int e = 0; e <= 20; e += 5)
                lf_add_point(1000.0 + e, 5000.0 + n, PlaneGround(5000.0 + n, 1000.0 + e));
        lf_end_points();
        ASSERT_EQ(retin(), 0);
        ground.SetName("GROUND");
        ground.SetLoaded(1);
        app->SetCurrentSurface(&ground);
    }

    void TearDown() override
    {
        app->SetCurrentSurface(nullptr);
        lf_clear_surfaces();
        StakeFixture::TearDown();
    }

    CSurface ground;
};

TEST_F(StakeSurfaceTest, SurfaceStakingShowsTheGroundAsTheDesignHeight)
{
    struct Case {
        const char* what;
        double north, east, elevation;
        const char* label;
        COLORREF colour;
    };
    const Case cases[] = {
        { "above: cut", 5010.0, 1010.0, 101.0, "Cut", CStakeBar::kRed },
        { "below: fill", 5004.0, 1002.0, 99.0, "Fill", CStakeBar::kRed },
        { "on the ground", 5004.0, 1002.0, 99.5004, "Grade", CStakeBar::kGreen },
        { "within the tolerance", 5017.5, 1012.5, 101.4, "Cut", CStakeBar::kGreen },
    };
    bar.StartSurfaceStaking();
    Settle();
    EXPECT_EQ(bar.GetTargetText(), "GROUND");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double z = PlaneGround(c.north, c.east);
        bar.UpdatePosition(c.north, c.east, c.elevation, 0.0, 0.0);
        EXPECT_NEAR(bar.GetCutFill(), c.elevation - z, 1e-6);
        EXPECT_NEAR(bar.GetDesign().elevation, z, 1e-6);
        EXPECT_STREQ(Page().labels[0], "Design");
        CString design;
        design.Format("%.3fm", z);
        EXPECT_STREQ(Page().values[0], design);
        EXPECT_STREQ(Page().labels[2], c.label);
        EXPECT_EQ(Page().colours[2], c.colour);
        // The stake record's design is the ground under the staked point.
        cogo_point_rec staked = Point("", c.north, c.east, c.elevation);
        bar.RecordStakedPoint(&staked, 0);
        EXPECT_EQ(job->observation_kind, 2011);
        EXPECT_NEAR(job->stake.design_point.elevation, z, 1e-6);
        EXPECT_STREQ(job->stake.design_point.code, "Surface: GROUND");
    }
}

TEST_F(StakeSurfaceTest, WithoutGroundUnderThePositionTheCutFillRowIsEmpty)
{
    bar.StartSurfaceStaking();
    Settle();
    // Outside the surface.
    bar.UpdatePosition(5100.0, 1000.0, 101.0, 0.0, 0.0);
    EXPECT_FALSE(cogo_is_valid(bar.GetCutFill()));
    EXPECT_STREQ(Page().values[2], "");
    // A position without elevation.
    bar.UpdatePosition(5010.0, 1010.0, cogo_no_value, 0.0, 0.0);
    EXPECT_FALSE(cogo_is_valid(bar.GetCutFill()));
    EXPECT_STREQ(Page().values[2], "");
    // No current surface.
    app->SetCurrentSurface(nullptr);
    bar.UpdatePosition(5010.0, 1010.0, 101.0, 0.0, 0.0);
    EXPECT_FALSE(cogo_is_valid(bar.GetCutFill()));
    EXPECT_STREQ(Page().values[2], "");
}

// Store Point with no ground under the rod writes no stake record and says
// why; back over the surface the same press stores the stake.
TEST_F(StakeSurfaceTest, WithoutGroundUnderTheRodNothingIsStored)
{
    const CString raw = UseRawFile("surface.raw");
    job->latest_observation = { 90.0, 90.0, 10.0, 1.5 };
    bar.StartSurfaceStaking();
    Settle();
    auto records = [&] {
        size_t count = 0;
        for (const std::string& line : Lines(raw))
            if (line.rfind("CF,", 0) == 0)
                ++count;
        return count;
    };
    bar.UpdatePosition(5100.0, 1000.0, 101.0, 0.0, 0.0);
    scripted.shown.clear();
    bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
    UiPumpUntilIdle();
    EXPECT_EQ(records(), 0u);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(ActiveDialog<CReportViewerDlg>(), nullptr);

    bar.UpdatePosition(5010.0, 1010.0, 101.0, 0.0, 0.0);
    StoreRawData();
    EXPECT_EQ(records(), 1u);
}

TEST_F(StakeSurfaceTest, ARoadOnItsDtmTakesTheCutFillFromTheSurface)
{
    CAlignment alignment;
    AddStraightLine(alignment, 1010.0, 5000.0, 1010.0, 5020.0);
    cogo_point_rec design = Point("", 5010.0, 1012.0, 150.0);
    for (int dtm : { 1, 0 }) {
        SCOPED_TRACE(dtm);
        alignment.GetRoadSettings().useDtm = dtm;
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
        bar.StartPointStaking(&design, &alignment, 0, 0, 10.0, 2.0);
        Settle();
        bar.UpdatePosition(5010.0, 1012.0, 101.0, 0.0, 0.0);
        const double expected = dtm ? 101.0 - PlaneGround(5010.0, 1012.0) : 101.0 - 150.0;
        EXPECT_NEAR(bar.GetCutFill(), expected, 1e-6);
        bar.CloseStaking();
    }
}

// Slope staking on a road whose elevations come from its DTM: the ground
// the rod stands on is the surface, and the catch point is where the design
// slope from the hinge meets it, found apart from the solver by scanning
// out along the section and bisecting. The catch point's elevation is the
// design's there, not the surface's under the rod, in the bar and in the
// stored slope stake record.
TEST_F(StakeSurfaceTest, SlopeStakingOnARoadOnItsDtmCatchesOnTheSurface)
{
    CAlignment alignment;
    AddStraightLine(alignment, 1010.0, 5000.0, 1010.0, 5020.0);
    CAlignment::RoadSettings& road = alignment.GetRoadSettings();
    road.useDtm = 1;
    road.slopeStaking = 1;
    road.currentStation = 10.0;
    road.setback = 0.0;
    road.centreLineElevation = PlaneGround(5010.0, 1010.0);
    app->SetCutSlope(2.0);
    app->SetFillSlope(3.0);
    const CString raw = UseRawFile("dtm-slope.raw");
    job->latest_observation = { 90.0, 90.0, 10.0, 1.5 };
    struct Row {
        const char* what;
        double hingeOffset, hingeElevation;
        double shotA, shotB; // offsets of the two shots, on the hinge's side
    };
    const Row rows[] = {
        { "fill on the right", 2.0, 101.5, 6.0, 8.0 },
        { "cut on the right", 2.0, 99.9, 6.0, 8.0 },
        { "cut on the left", -2.0, 99.2, -6.0, -8.0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const double side = r.hingeOffset < 0.0 ? -1.0 : 1.0;
        // The ground along the section, x out from the hinge.
        auto ground = [&](double x) { return PlaneGround(5010.0, 1010.0 + r.hingeOffset + side * x); };
        const ReferenceCatch expected = ScanForCatchOnGround(r.hingeElevation, 0.5, 1.0 / 3.0, ground, 20.0);
        ASSERT_TRUE(expected.found);
        const double reference = expected.out;
        const double referenceElevation = expected.elevation;
        const int referenceCut = expected.cut;

        cogo_point_rec hinge = Point("", 5010.0, 1010.0 + r.hingeOffset, r.hingeElevation);
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
        cogo_slope_stake_reset();
        bar.StartPointStaking(&hinge, &alignment, 0, 0, 10.0, r.hingeOffset);
        Settle();
        ASSERT_EQ(bar.IsSlopeStaking(), 1);
        for (double offset : { r.shotA, r.shotB })
            bar.UpdatePosition(5010.0, 1010.0 + offset, PlaneGround(5010.0, 1010.0 + offset), 0.0, 0.0);
        EXPECT_NEAR(bar.GetDesign().east, 1010.0 + r.hingeOffset + side * reference, 1e-6);
        EXPECT_NEAR(bar.GetDesign().north, 5010.0, 1e-6);
        EXPECT_NEAR(bar.GetDesign().elevation, referenceElevation, 1e-6);
        EXPECT_EQ(cogo_slope_stake_is_cut(), referenceCut);
        // Stored short of the catch point, the record's design is still the
        // catch point's.
        StoreRawData(IDNO);
        EXPECT_EQ(job->observation_kind, 2014);
        EXPECT_NEAR(job->stake.grade, referenceElevation, 1e-6);
        // The rod on the catch point stands on grade.
        const double catchEast = 1010.0 + r.hingeOffset + side * reference;
        bar.UpdatePosition(5010.0, catchEast, PlaneGround(5010.0, catchEast), 0.0, 0.0);
        EXPECT_NEAR(bar.GetCutFill(), 0.0, 1e-6);
        EXPECT_NEAR(bar.GetDesign().elevation, referenceElevation, 1e-6);
        bar.CloseStaking();
        UiPumpUntilIdle();
    }
}
