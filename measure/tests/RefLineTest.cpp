// The reference line setup: a building line and two stakes on its
// extension place the instrument in a building frame.
#include "LocalSetupDriving.h"
#include "MeasureTestSupport.h"

#include "measure/CRefLineDlg.h"
#include "mapview/CNDCView.h"
#include "mapview/tests/MapTestSupport.h"
#include "platform/base/PathUtil.h"
#include "platform/base/tests/TestOutputPath.h"

#include <cmath>

namespace kw_ref_line_test {

// What an instrument at `at` reads to a stake at `stake` with its circle
// turned `rotation` from the frame's north; level sights, HR = HI.
cogo_obs_rec RefSight(double atE, double atN, double stakeE, double stakeN, double rotation)
{
    // atan2 takes east before north, so the angle runs clockwise from north as an azimuth does.
    // From E 5000 N 4995 to a stake at E 5015 N 5000 the differences are 15 and 5, which gives
    // 71.565 degrees and 15.811 m.
    const double de = stakeE - atE, dn = stakeN - atN;
    double azimuth = std::atan2(de, dn) * 180.0 / M_PI + rotation;
    // fmod keeps the sign of its first operand, and atan2 is negative for stakes to the west.
    // Adding two full turns first keeps the reading within 0 to 360.
    azimuth = std::fmod(azimuth + 720.0, 360.0);
    return { azimuth, 90.0, std::hypot(de, dn), 1.5 };
}

// Builds a solvable input in which only the sights vary. The line runs east from a first stake
// fixed at E 5000 N 5000, so the corners fall at E 5002 and E 5012. The second stake fits exactly
// at E 5015, from 2 + 10 + 3, and any other secondStakeE shows up as the error.
CRefLineDlg::Input RefInput(double atE, double atN, double secondStakeE, double rotation)
{
    CRefLineDlg::Input in {};
    in.instrumentHeight = 1.5;
    in.length = 10.0;
    in.direction = 90.0;
    in.firstOffset = 2.0;
    in.secondOffset = 3.0;
    in.stakes[0] = RefSight(atE, atN, 5000.0, 5000.0, rotation);
    in.stakes[1] = RefSight(atE, atN, secondStakeE, 5000.0, rotation);
    in.observed[0] = in.observed[1] = 1;
    return in;
}

// The two distances alone fit an instrument on either side of the stake line; the turn from the
// first stake to the second decides. With the line running east, N 4995 is on the right and the
// circle turns +71.565 degrees, while N 5005 is on the left and it turns -71.565.
TEST(RefLineSolution, StakesPlaceTheInstrumentOnTheSideItStood)
{
    const struct {
        const char* what;
        double atN;
        double secondStakeE;
        double rotation;
        // Entered length minus measured length between the stakes: 15.000 - 15.012 = -0.012, so a
        // stake set too far out gives a negative error.
        double error;
    } cases[] = {
        { "right, exact", 4995.0, 5015.0, 37.0, 0.0 },
        { "right, long by 12 mm", 4995.0, 5015.012, 211.0, -0.012 },
        { "left, mirrored", 5005.0, 5015.0, 37.0, 0.0 },
        { "left, circle through zero", 5005.0, 5015.0, 350.0, 0.0 },
    };
    for (const auto& c : cases) {
        const CRefLineDlg::Solution s = CRefLineDlg::Solve(RefInput(5000.0, c.atN, c.secondStakeE, c.rotation));
        ASSERT_EQ(s.solved, 1) << c.what;
        EXPECT_NEAR(s.error, c.error, 1e-9) << c.what;
        EXPECT_NEAR(s.points[CRefLineDlg::FirstCorner].east, 5002.0, 1e-9) << c.what;
        EXPECT_NEAR(s.points[CRefLineDlg::FirstCorner].north, 5000.0, 1e-9) << c.what;
        EXPECT_NEAR(s.points[CRefLineDlg::SecondCorner].east, 5012.0, 1e-9) << c.what;
        EXPECT_NEAR(s.points[CRefLineDlg::Instrument].east, 5000.0, 1e-6) << c.what;
        EXPECT_NEAR(s.points[CRefLineDlg::Instrument].north, c.atN, 1e-6) << c.what;
        // RefInput sets no elevation, so the 100 comes from CRefLineDlg and not from the test's
        // data.
        EXPECT_NEAR(s.points[CRefLineDlg::Instrument].elevation, 100.0, 1e-9) << c.what;
        // The second stake is expected where it was measured, not at the nominal E 5015, while the
        // corners keep their entered offsets from the first stake. The whole misfit therefore
        // stays between the second corner and the second stake.
        EXPECT_NEAR(s.points[CRefLineDlg::SecondStake].east, c.secondStakeE, 1e-6) << c.what;
    }
}

// lineReady depends on the entered line alone, so bad entries clear both flags, while a missing or
// useless observation clears only solved.
TEST(RefLineSolution, WhatLeavesTheLineOrTheInstrumentUnsolved)
{
    const struct {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, so each change has to
        // work on its argument alone.
        void (*change)(CRefLineDlg::Input&);
        int lineReady;
    } cases[] = {
        { "zero length", [](CRefLineDlg::Input& in) { in.length = 0.0; }, 0 },
        { "zero first offset", [](CRefLineDlg::Input& in) { in.firstOffset = 0.0; }, 0 },
        { "no direction", [](CRefLineDlg::Input& in) { in.direction = cogo_no_value; }, 0 },
        { "first stake not observed", [](CRefLineDlg::Input& in) { in.observed[0] = 0; }, 1 },
        { "no HI", [](CRefLineDlg::Input& in) { in.instrumentHeight = cogo_no_value; }, 1 },
        { "instrument on the first stake",
            [](CRefLineDlg::Input& in) { in.stakes[0].slope_distance = 0.0; }, 1 },
        { "stakes in one place", [](CRefLineDlg::Input& in) { in.stakes[1] = in.stakes[0]; }, 1 },
    };
    for (const auto& c : cases) {
        // Each case starts again from an input that solves, so the one change made to it is what
        // stops the solution.
        CRefLineDlg::Input in = RefInput(5000.0, 4995.0, 5015.0, 0.0);
        c.change(in);
        const CRefLineDlg::Solution s = CRefLineDlg::Solve(in);
        EXPECT_EQ(s.solved, 0) << c.what;
        EXPECT_EQ(s.lineReady, c.lineReady) << c.what;
    }
    // On the stake line itself the cosine may pass 1 by rounding: solved.
    CRefLineDlg::Input onLine = RefInput(4990.0, 5000.0, 5015.0, 0.0);
    // From 10 m west of the first stake both sights read 90 degrees, at 10 m and 25 m, with the
    // stakes 15 m apart. The triangle is flat: the cosine at the first stake is (100 + 225 - 625)
    // / 300 = -1, the very edge of what acos accepts.
    EXPECT_EQ(CRefLineDlg::Solve(onLine).solved, 1);
    EXPECT_NEAR(CRefLineDlg::Solve(onLine).points[CRefLineDlg::Instrument].east, 4990.0, 1e-6);
}

// Drives the real dialog against a project with its own raw file. RunSetup performs the same setup
// for each test, and the tests then look at what it left in the database, the raw file or the map.
class RefLine : public MeasureFixture, protected LocalSetupDriving {
protected:
    void SetUp() override
    {
        // GoogleTest calls only this override, so the base part has to be run from here, before
        // the inherited objects are used below.
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        rawPath = UseRawFile("refline.raw");
        // Fixes the first free id, which is why the tests expect the points from 200 upwards.
        setup->SetNextPointId("200", 1);
    }
    // Enters the line, observes both stakes (instrument 5 m right of the
    // first stake) and completes the setup.
    void RunSetup(CRefLineDlg& dialog, const std::function<void()>& beforeComplete = nullptr)
    {
        EnterReferenceLine(dialog);
        // A shot before a stake is chosen is ignored.
        dialog.SetObservation(RefSight(5000.0, 4995.0, 5015.0, 5000.0, 37.0));
        EXPECT_EQ(dialog.IsStakeObserved(0), 0);
        // Stake indexes count from 0, so this is the second stake. Observing it first shows that
        // the order is free and that one stake alone does not enable the button.
        ObserveStake(dialog, 1, RefSight(5000.0, 4995.0, 5015.0, 5000.0, 37.0));
        EXPECT_FALSE(dialog.GetButton1()->IsWindowEnabled()) << "one stake only";
        ObserveStake(dialog, 0, RefSight(5000.0, 4995.0, 5000.0, 5000.0, 37.0));
        EXPECT_TRUE(dialog.GetButton1()->IsWindowEnabled());
        CString error;
        dialog.GetDlgItemText(CRefLineDlg::IdError, error);
        EXPECT_EQ(error, CString("Error: ") + units->FormatDistance(0.0, 0, 0, 0, -1));
        // The hook runs when the setup is ready but nothing has been stored, so a test can change
        // the project or open the map at that moment.
        if (beforeComplete)
            beforeComplete();
        // SendMessage returns after the click has been handled, so callers can check the stored
        // points straight away.
        dialog.GetButton1()->SendMessage(BM_CLICK);
    }
    CString rawPath;
};

TEST_F(RefLine, CompleteSetupStoresFivePointsUnderConsecutiveFreeIds)
{
    CRefLineDlg dialog;
    RunSetup(dialog);
    // Ids follow the order instrument, first stake, first corner, second corner, second stake. The
    // instrument and first stake thus become station 200 and backsight 201.
    const struct {
        const char* id;
        double east, north;
    } expected[] = { { "200", 5000.0, 4995.0 }, { "201", 5000.0, 5000.0 }, { "202", 5002.0, 5000.0 },
        { "203", 5012.0, 5000.0 }, { "204", 5015.0, 5000.0 } };
    for (const auto& e : expected) {
        CCgPoint* p = database->FindPoint(e.id);
        ASSERT_NE(p, nullptr) << e.id;
        EXPECT_NEAR(p->GetX(), e.east, 1e-6) << e.id;
        EXPECT_NEAR(p->GetY(), e.north, 1e-6) << e.id;
    }
    EXPECT_EQ(CurrentId(), CString("205"));
    CT2Setup* current = setup->GetCurrentSetup();
    ASSERT_EQ(current->IsComplete(1), 1);
    EXPECT_EQ(current->GetStationPoint()->GetName(), CString("200"));
    EXPECT_EQ(current->GetBacksightPoint()->GetName(), CString("201"));
    // The first stake is due north of the instrument, so the azimuth is 0. Comparing through an
    // angle difference also accepts a value just under 360.
    EXPECT_NEAR(cogo_angle_difference(current->GetBacksightAzimuth(), 0.0), 0.0, 1e-9);
    EXPECT_NE(Content(rawPath).find("OC,OP200"), std::string::npos);
    // A shot afterwards lands on the frame: the second stake's reading.
    cogo_point_rec shot {};
    const cogo_obs_rec toSecond = RefSight(5000.0, 4995.0, 5015.0, 5000.0, 37.0);
    // The circle read 37 on the backsight at azimuth 0, so this reading of 108.565 must come out
    // as azimuth 71.565, which over 15.811 m leads to E 5015 N 5000.
    ASSERT_EQ(instrument->ComputeObservedPoint(toSecond.horizontal_angle, 90.0, toSecond.slope_distance, 1.5, &shot, 0,
                  nullptr),
        1);
    EXPECT_NEAR(shot.east, 5015.0, 0.001);
    EXPECT_NEAR(shot.north, 5000.0, 0.001);
}

// The five points reach the raw file: a project rebuilt from it alone holds
// them where the setup stored them.
TEST_F(RefLine, TheStoredPointsComeBackFromARebuild)
{
    CRefLineDlg dialog;
    RunSetup(dialog);
    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    // The project's own database goes back before the assertion below, because a failing ASSERT
    // returns at once and would leave the application pointing at the destroyed local one.
    app->SetPointDatabase(database.get());
    ASSERT_TRUE(processed);
    for (const char* id : { "200", "201", "202", "203", "204" }) {
        const CCgPoint* held = database->FindPoint(id);
        const CCgPoint* back = rebuilt.FindPoint(id);
        ASSERT_NE(held, nullptr) << id;
        ASSERT_NE(back, nullptr) << id << " is not in the rebuilt project";
        EXPECT_NEAR(back->GetX(), held->GetX(), 1e-4) << id;
        EXPECT_NEAR(back->GetY(), held->GetY(), 1e-4) << id;
        // The role has to survive as well as the coordinates, so the raw file must carry what kind
        // of point each one is.
        EXPECT_EQ(back->GetRole(), held->GetRole()) << id;
    }
}

TEST_F(RefLine, AnIdStoredMeanwhileIsSkippedNeverTakenOver)
{
    CRefLineDlg dialog;
    // Takes id 200 after both stakes are observed but before completion, so the ids must be chosen
    // when the points are stored. All five then move up by one, to 201 through 205, and the next
    // free id is 206.
    RunSetup(dialog, [this] { Store(Point("200", 1.0, 2.0, 3.0)); });
    CCgPoint* old = database->FindPoint("200");
    ASSERT_NE(old, nullptr);
    // X is the easting, and Point takes the northing first, so the 2.0 is expected here.
    EXPECT_NEAR(old->GetX(), 2.0, 1e-9) << "kept its coordinates";
    EXPECT_NEAR(database->FindPoint("201")->GetY(), 4995.0, 1e-6);
    EXPECT_NEAR(database->FindPoint("205")->GetX(), 5015.0, 1e-6);
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), CString("201"));
    EXPECT_EQ(setup->GetCurrentSetup()->GetBacksightPoint()->GetName(), CString("202"));
    EXPECT_EQ(CurrentId(), CString("206"));
}

TEST_F(RefLine, MapViewSketchesTheCornersTheStakeLineAndTheInstrument)
{
    MapHarness map;
    map.Open(app.get());
    CNDCView* view = map.view;
    HWND window = map.window;
    ASSERT_NE(view, nullptr);
    const auto sketchCount = [view](const char* filter) {
        return CountInMapWorkarea(view, "sketch/referenceline", filter);
    };
    CRefLineDlg dialog;
    RunSetup(dialog, [&] {
        // Switches from the dialog to the map. The messages are pumped before the checks so that
        // the hiding and the sketch have taken effect.
        dialog.SendMessage(WM_COMMAND, CXGDialog::IdButton3, 0);
        UiPumpUntilIdle();
        EXPECT_FALSE(dialog.IsWindowVisible());
        // The two corners, the line between the stakes and the instrument.
        EXPECT_GE(sketchCount("markers"), 2);
        EXPECT_EQ(sketchCount("lines,polylines"), 1);
        // The instrument's picture belongs to the sketch, so leaving takes
        // it away with the rest.
        EXPECT_EQ(sketchCount("images"), 1);
        view->Update(1);
        EXPECT_TRUE(UiRenderWindowToPng(window, TestOutputPath("measure_check_reference_line_map.png").c_str()));
        // Brings the dialog back before RunSetup goes on to click its completion button.
        dialog.ShowModeless(1);
        UiPumpUntilIdle();
    });
    // Leaving takes the sketch away.
    dialog.ShowModeless(1);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    // The bound also accepts a negative count, not just zero.
    EXPECT_LE(sketchCount("everything"), 0);
    dialog.DestroyWindow();
    map.Close(app.get());
}

} // namespace kw_ref_line_test
using namespace kw_ref_line_test;
