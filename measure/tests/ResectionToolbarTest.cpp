// The resection bar driven as the crew does: points picked on the map or
// typed, measurements arriving from the instrument bar, the solution after
// each, the result grid's flags, and "Store Point" with its raw records and
// the orientation on the backsight.
#include "MeasureTestSupport.h"
#include "ResectionSite.h"

#include "mapview/tests/MapTestSupport.h"
#include "measure/CDlgEditPnts.h"
#include "measure/COrientResultDlg.h"
#include "measure/CResectionResultDlg.h"
#include "measure/CResectionToolbar.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneSegments.h"
#include "platform/win/tests/ModalSteps.h"
#include "ui/ToolButton.h"
#include "ui/tests/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace kw_resection_toolbar_test {

using resection_site::kControl;
constexpr double kResE = resection_site::kStationE, kResN = resection_site::kStationN;
constexpr double kResZ = resection_site::kStationZ, kResHI = resection_site::kHeightI;

// What the instrument bar hands over for a shot of a control point.
cogo_obs_rec ResReading(const resection_site::Known& k, bool withDistance = true)
{
    const resection_site::Reading r = resection_site::ExactReading(k);
    return { r.HA, r.ZA, withDistance ? r.SD : cogo_no_value, resection_site::kHeightR };
}

class ResectionBar : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        rawPath = UseRawFile("resection.raw");
        setup->SetNextPointId("100", 1);
        for (const resection_site::Known& k : kControl)
            Store(Point(k.name, k.n, k.e, k.z, "CP"), 7);
        map.Open(app.get());
        bars = std::make_unique<BarFrame>(app.get(), 480, 320);
        app->GetMainFrame()->ShowResectionToolbar(1);
        bar = app->GetMainFrame()->GetResectionToolbar();
        UiPumpUntilIdle();
        SetHeight("1.52");
    }
    void TearDown() override
    {
        bars.reset();
        map.Close(app.get());
        MeasureFixture::TearDown();
    }
    static void ReplaceText(CWnd& box, const char* text)
    {
        box.SetFocus();
        box.SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
    }
    void SetHeight(const char* text)
    {
        ReplaceText(bar->GetHeightBox(), text);
        bar->GetPointBox().SetFocus();
        UiPumpUntilIdle();
    }
    void Select(const char* id) { ReplaceText(bar->GetPointBox(), id); }
    void Shoot(int index, bool withDistance = true)
    {
        Select(kControl[index].name);
        ASSERT_EQ(bar->CanMeasure(), 1) << kControl[index].name;
        bar->AddMeasurement(ResReading(kControl[index], withDistance));
        UiPumpUntilIdle();
    }
    // Store on the bar with the three control points shot: the store
    // dialog's Store, then the orientation on the backsight accepted.
    void StoreAndOrient()
    {
        RunSteps({ [] { ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK); },
            [] { ActiveDialog<COrientResultDlg>()->GetButton1()->SendMessage(BM_CLICK); } });
        UiClickCenter(bar->GetStoreButton().GetSafeHwnd());
        UiPumpUntilIdle();
    }
    int Sketch(const char* filter) { return CountInMapWorkarea(map.view, "sketch/resection", filter); }
    // The line patterns of the sketch's styled pieces, sorted.
    std::vector<std::string> SketchPatterns()
    {
        std::vector<std::string> patterns;
        if (scene_open_segment_by_key(map.view->GetSceneKey()) == kSceneNoKey)
            return patterns;
        const SceneKey sketch = scene_find_segment("workarea/sketch/resection");
        scene_close_segment();
        if (sketch == kSceneNoKey || scene_open_segment_by_key(sketch) == kSceneNoKey)
            return patterns;
        std::vector<SceneKey> pieces;
        std::string type;
        SceneKey key = kSceneNoKey;
        scene_begin_contents_search(".", "segments");
        while (scene_find_contents(&type, &key))
            pieces.push_back(key);
        scene_end_contents_search();
        scene_close_segment();
        for (SceneKey piece : pieces) {
            SceneNetAttributes net;
            if (scene_show_net_attributes(1, &piece, &net))
                patterns.push_back(net.linePattern);
        }
        std::sort(patterns.begin(), patterns.end());
        return patterns;
    }
    bool Enabled(CToolButton& button) { return button.IsWindowEnabled() != FALSE; }
    std::vector<std::string> LinesFrom(const std::string& prefix)
    {
        const std::vector<std::string> lines = Lines(rawPath);
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        return std::vector<std::string>(it, lines.end());
    }

    CString rawPath;
    MapHarness map;
    std::unique_ptr<BarFrame> bars;
    CResectionToolbar* bar = nullptr;
};

// An instrument height typed with more digits than the box shows, the box
// then entered and left again without typing: the solve keeps the typed
// height.
TEST_F(ResectionBar, AHeightClickedThroughKeepsItsTypedDigits)
{
    const struct {
        int unit, decimals;
        const char* text;
        double height;
    } cases[] = { { CUnitsSettings::kUnitUsFoot, 2, "5.1234", 5.1234 },
        { CUnitsSettings::kUnitFoot, 3, "4.98765", 4.98765 } };
    for (const auto& c : cases) {
        app->GetUnitsSettings()->SetDistanceUnits(c.unit, 0);
        app->GetUnitsSettings()->SetDistancePrecision(c.decimals, 0);
        SetHeight(c.text);
        for (int pass = 0; pass < 2; ++pass) {
            bar->GetHeightBox().SetFocus();
            UiPumpUntilIdle();
            bar->GetPointBox().SetFocus();
            UiPumpUntilIdle();
        }
        EXPECT_DOUBLE_EQ(bar->GetSolver().GetInstrumentHeight(), c.height) << c.text;
    }
}

TEST_F(ResectionBar, PointsPickedAndMeasuredSolveTheStation)
{
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 26);
    EXPECT_EQ(bar->GetInfoColor(), RGB(255, 0, 0));
    EXPECT_FALSE(Enabled(bar->GetStoreButton()));
    EXPECT_FALSE(Enabled(bar->GetResultsButton()));
    EXPECT_NEAR(bar->GetSolver().GetInstrumentHeight(), kResHI, 1e-9);

    // A shot without a selected point is not attached to any point.
    EXPECT_EQ(bar->CanMeasure(), 0);
    map.view->SetHudText("", 0);
    bar->AddMeasurement(ResReading(kControl[0]));
    EXPECT_EQ(bar->GetSolver().GetObservationCount(), 0);
    EXPECT_EQ(map.view->GetHudText(), CString("Select Point"));
    // An ID of no stored point selects nothing.
    Select("99");
    EXPECT_EQ(bar->CanMeasure(), 0);

    // A map pick fills the box and selects the point; it is marked.
    bar->OnNotify(CMainFrame::PickNoticeCode, database->FindPoint("11"), 0, 0);
    UiPumpUntilIdle();
    CString text;
    bar->GetPointBox().GetWindowText(text);
    EXPECT_EQ(text, CString("11"));
    EXPECT_EQ(bar->GetSelectedPoint(), database->FindPoint("11"));
    EXPECT_EQ(Sketch("markers"), 1);

    bar->AddMeasurement(ResReading(kControl[0]));
    UiPumpUntilIdle();
    EXPECT_EQ(bar->GetSelectedPoint(), nullptr);
    bar->GetPointBox().GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    // Not solvable yet: the point gets a marker with its contrast marker.
    EXPECT_EQ(bar->GetSolver().IsValid(), 0);
    EXPECT_EQ(Sketch("markers"), 2);
    EXPECT_TRUE(Enabled(bar->GetResultsButton()));

    Shoot(1);
    Shoot(2, false);
    ASSERT_EQ(bar->GetSolver().IsValid(), 1) << bar->GetInfoText().c_str();
    EXPECT_EQ(bar->GetInfoColor(), RGB(0, 128, 0));
    EXPECT_EQ(bar->GetInfoText(), bar->GetSolver().GetMessage());
    EXPECT_TRUE(Enabled(bar->GetStoreButton()));
    cogo_point_rec station;
    bar->GetSolver().GetStationRecord(&station);
    EXPECT_NEAR(station.east, kResE, 1e-6);
    EXPECT_NEAR(station.north, kResN, 1e-6);
    EXPECT_NEAR(station.elevation, kResZ, 1e-6);
    // Solved: a line from the station to each used point, no markers.
    EXPECT_EQ(Sketch("markers"), 0);
    EXPECT_EQ(Sketch("lines"), 3);

    // Close ends the tool and removes the sketch.
    UiClickCenter(bar->GetCloseButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_NE(app->GetMainFrame()->GetToolbarMode(), 26);
    EXPECT_EQ(Sketch("lines"), -1);

    // Opening it again starts a new resection; the height stays.
    app->GetMainFrame()->ShowResectionToolbar(1);
    UiPumpUntilIdle();
    EXPECT_EQ(bar->GetSolver().GetObservationCount(), 0);
    EXPECT_NEAR(bar->GetSolver().GetInstrumentHeight(), kResHI, 1e-9);
    EXPECT_EQ(bar->GetInfoColor(), RGB(255, 0, 0));
}

TEST_F(ResectionBar, ResultGridShowsErrorsAndItsFlagsChangeTheSolution)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    // The fourth point is read 36" off.
    Select("14");
    cogo_obs_rec off = ResReading(kControl[3]);
    off.horizontal_angle += 0.01;
    bar->AddMeasurement(off);
    UiPumpUntilIdle();
    cogo_point_rec station;
    bar->GetSolver().GetStationRecord(&station);
    EXPECT_GT(std::hypot(station.east - kResE, station.north - kResN), 1e-4);

    std::vector<std::string> before, after;
    std::string info;
    // A row as text, its check cells as "[x]" (ticked) or "[ ]".
    auto row = [](CGridCtrl& grid, int r) {
        std::string s;
        for (int c = 0; c < 7; ++c) {
            if (c >= CResectionResultDlg::ColBacksight && c <= CResectionResultDlg::ColUseV)
                s += grid.GetCheck(r, c) ? "[x]|" : "[ ]|";
            else
                s += std::string(grid.GetItemText(r, c)) + "|";
        }
        return s;
    };
    RunSteps({ [&] {
        auto* d = dynamic_cast<CResectionResultDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (d == nullptr) {
            ADD_FAILURE() << "no result dialog";
            CWnd::FromHandle(::GetActiveWindow())->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        CGridCtrl& grid = d->GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 5);
        info = d->GetInfoText();
        for (int r = 1; r < 5; ++r)
            before.push_back(row(grid, r));
        // Out of the horizontal solution; its errors stay listed.
        ClickCell(grid, 4, CResectionResultDlg::ColUseH);
        UiPumpUntilIdle();
        for (int r = 1; r < 5; ++r)
            after.push_back(row(grid, r));
        // The backsight mark moves, then goes.
        ClickCell(grid, 2, CResectionResultDlg::ColBacksight);
        UiPumpUntilIdle();
        after.push_back(row(grid, 1) + row(grid, 2));
        UiAdvanceClock(1000); // two clicks, not a double click
        ClickCell(grid, 2, CResectionResultDlg::ColBacksight);
        UiPumpUntilIdle();
        after.push_back(row(grid, 1) + row(grid, 2));
        UiAdvanceClock(1000);
        ClickCell(grid, 1, CResectionResultDlg::ColBacksight);
        UiPumpUntilIdle();
        // The space bar on the focused cell: out of the vertical solution and back.
        grid.SetFocus();
        grid.SetFocusCell(4, CResectionResultDlg::ColUseV);
        for (int press = 0; press < 2; ++press) {
            UiKeyPress(VK_SPACE);
            UiPumpUntilIdle();
            after.push_back(row(grid, 4));
        }
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    UiClickCenter(bar->GetResultsButton().GetSafeHwnd());
    UiPumpUntilIdle();

    EXPECT_EQ(info.rfind("Valid Solution:\n", 0), 0u) << info;
    ASSERT_EQ(before.size(), 4u);
    // The first observation is the backsight.
    EXPECT_EQ(before[0].rfind("11|[x]|[x]|[x]|", 0), 0u) << before[0];
    EXPECT_EQ(before[3].rfind("14|[ ]|[x]|[x]|", 0), 0u) << before[3];
    // Every error column is filled while the solution is valid.
    EXPECT_EQ(before[3].find("||"), std::string::npos) << before[3];
    ASSERT_EQ(after.size(), 8u);
    EXPECT_EQ(after[3].rfind("14|[ ]|[ ]|[x]|", 0), 0u) << after[3];
    EXPECT_EQ(after[3].find("||"), std::string::npos) << after[3];
    EXPECT_EQ(after[4].rfind("11|[ ]|[x]|[x]|", 0), 0u) << after[4];
    EXPECT_NE(after[4].find("|12|[x]|[x]|[x]|"), std::string::npos) << after[4];
    EXPECT_EQ(after[5].rfind("11|[ ]|[x]|[x]|", 0), 0u) << after[5];
    EXPECT_NE(after[5].find("|12|[ ]|[x]|[x]|"), std::string::npos) << after[5];
    EXPECT_EQ(after[6].rfind("14|[ ]|[ ]|[ ]|", 0), 0u) << after[6];
    EXPECT_EQ(after[7].rfind("14|[ ]|[ ]|[x]|", 0), 0u) << after[7];

    // Without the bad direction the station is exact again; its line dashed.
    bar->GetSolver().GetStationRecord(&station);
    EXPECT_NEAR(station.east, kResE, 1e-6);
    EXPECT_NEAR(station.north, kResN, 1e-6);
    EXPECT_EQ(Sketch("lines"), 4);
    // (the scene keeps the dashed pattern "- - " without its trailing blank)
    EXPECT_EQ(SketchPatterns(), (std::vector<std::string> { "- -", "----", "----", "----" }));
    EXPECT_EQ(bar->GetSolver().FindBacksightObservation()->name, CString("11"));
}

TEST_F(ResectionBar, StorePointWritesTheResectionAndOrientsOnTheBacksight)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    ASSERT_EQ(bar->GetSolver().IsValid(), 1);
    StoreAndOrient();

    CCgPoint* stored = database->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetEasting(), kResE, 1e-4);
    EXPECT_NEAR(stored->GetNorthing(), kResN, 1e-4);
    EXPECT_NE(app->GetMainFrame()->GetToolbarMode(), 26);
    const std::vector<std::string> written = LinesFrom("--Resection");
    // The used points, each shot with its use, the deviations and the
    // station; the instrument height is written once, as it does not change.
    const std::vector<std::string> golden = {
        "--Resection",
        "SP,PN11,N 3210.0000,E 5120.0000,EL104.2000,RO7,PT0,--CP",
        "SP,PN12,N 2880.0000,E 5260.0000,EL98.7000,RO7,PT0,--CP",
        "SP,PN13,N 2790.0000,E 4830.0000,EL101.3000,RO7,PT0,--CP",
        "--Resection Obs: Horz-Yes Vert-Yes",
        "LS,HI1.520,HR1.800",
        "RS,PN11,CR352.2941573,ZE88.5619893,SD241.9092",
        "--Resection Obs: Horz-Yes Vert-Yes",
        "RS,PN12,CR77.3130506,ZE90.1214711,SD286.3582",
        "--Resection Obs: Horz-Yes Vert-Yes",
        "RS,PN13,CR181.4427579,ZE89.3953810,SD270.1897",
        "--Resection Pnt: StdDevN=0.000m StdDevE=0.000m",
        "SP,PN100,N 3000.0000,E 5000.0000,EL100.0000,RO1,PT0,--",
    };
    ASSERT_GE(written.size(), golden.size());
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + golden.size()), golden);
    // Then the orientation on the backsight, a setup of the new station.
    ASSERT_GT(written.size(), golden.size() + 4);
    EXPECT_EQ(written[golden.size()], "--Orientation");
    EXPECT_EQ(written[golden.size() + 2], "OC,OP100,N 3000.0000,E 5000.0000,EL100.0000,RO1,PT0,--");
    EXPECT_EQ(written[golden.size() + 3].rfind("BK,OP100,BP11,", 0), 0u) << written[golden.size() + 3];
    EXPECT_NEAR(instrument->GetObservation(4), kResHI, 1e-9);
    // The setup stands on the new station, oriented on the first point.
    CT2Setup* current = setup->GetCurrentSetup();
    ASSERT_NE(current->GetStationPoint(), nullptr);
    EXPECT_EQ(current->GetStationPoint()->GetName(), std::string("100"));
    ASSERT_NE(current->GetBacksightPoint(), nullptr);
    EXPECT_EQ(current->GetBacksightPoint()->GetName(), std::string("11"));
    EXPECT_NEAR(current->GetInstrumentHeight(), kResHI, 1e-9);
}

TEST_F(ResectionBar, CancellingTheStoreWritesNothingAndKeepsTheBar)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    const size_t lines = Lines(rawPath).size();
    RunSteps({ [] { ActiveDialog<CDlgEditPnts>()->GetButton2()->SendMessage(BM_CLICK); } });
    UiClickCenter(bar->GetStoreButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(Lines(rawPath).size(), lines);
    EXPECT_EQ(database->FindPoint("100"), nullptr);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 26);
    EXPECT_EQ(bar->GetSolver().GetObservationCount(), 3);
}

// A resection stored over an observed point of the station's ID writes the
// crew's edit, which a rebuild replays over the observed point.
TEST_F(ResectionBar, AStationStoredOverAnObservedPointIsRecordedAsAnEdit)
{
    CCgPoint* observed = Store(Point("100", 2990.0, 4990.0, 99.0, "OLD"), 1);
    ASSERT_NE(observed, nullptr);
    observed->SetPntSurv(CRawFile::kPointSurveySideShot);
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    ASSERT_EQ(bar->GetSolver().IsValid(), 1);
    scripted.answers = { IDYES };
    StoreAndOrient();
    CCgPoint* stored = database->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetEasting(), kResE, 1e-4);
    const std::vector<std::string> written = LinesFrom("--Resection Pnt");
    ASSERT_GE(written.size(), 2u);
    // The edit record, with the role and survey type the project now
    // gives the point (a plain SP would leave the observed point standing).
    EXPECT_NE(written[1].find("PN100,N 3000.0000,E 5000.0000,"), std::string::npos) << written[1];
    const std::string roles
        = ",RL" + std::to_string(stored->GetRole()) + ",PT" + std::to_string(stored->GetPntSurv()) + ",";
    EXPECT_NE(written[1].find(roles), std::string::npos) << written[1];
}

TEST_F(ResectionBar, WithoutABacksightTheStationIsStoredButNotOriented)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    bar->GetSolver().ClearBacksightFlags();
    CT2Setup before = *setup->GetCurrentSetup();
    RunSteps({ [] { ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK); } });
    UiClickCenter(bar->GetStoreButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_NE(database->FindPoint("100"), nullptr);
    EXPECT_FALSE(LinesFrom("--Resection").empty());
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint(), before.GetStationPoint());
}

TEST_F(ResectionBar, ACancelledOrientationKeepsTheStoredStationAndTheSetup)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    CCgPoint* occupiedBefore = setup->GetCurrentSetup()->GetStationPoint();
    RunSteps({ [] { ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK); },
        [] { ActiveDialog<COrientResultDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    UiClickCenter(bar->GetStoreButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_NE(database->FindPoint("100"), nullptr);
    EXPECT_FALSE(LinesFrom("SP,PN100,").empty());
    EXPECT_TRUE(LinesFrom("OC,OP100,").empty());
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint(), occupiedBefore);
    EXPECT_NE(app->GetMainFrame()->GetToolbarMode(), 26);
}

TEST_F(ResectionBar, AControlPointDeletedMeanwhileStoresNothing)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    ASSERT_TRUE(database->DeletePoint(database->FindPoint("12")));
    UiPumpUntilIdle();
    const size_t lines = Lines(rawPath).size();
    scripted.shown.clear();
    UiClickCenter(bar->GetStoreButton().GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_NE(std::string(scripted.shown[0].text).find("12"), std::string::npos);
    EXPECT_EQ(database->FindPoint("100"), nullptr);
    EXPECT_EQ(Lines(rawPath).size(), lines);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 26);
}

// Directions alone from a station on the circle through the points: the
// refusal names what to do, on the bar's one line and in the results.
TEST_F(ResectionBar, TheDangerCircleAdviceIsShownWhole)
{
    // A circle of radius 100 m with the station on it, due south of its centre.
    const double centreE = kResE, centreN = kResN + 100.0;
    const char* names[] = { "21", "22", "23", "24" };
    const double angles[] = { 30.0, 100.0, 160.0, 220.0 };
    std::vector<resection_site::Known> circle;
    for (int i = 0; i < 4; ++i) {
        const double a = angles[i] * resection_site::kPi / 180.0;
        circle.push_back({ names[i], centreE + 100.0 * std::sin(a), centreN + 100.0 * std::cos(a), kResZ });
        Store(Point(names[i], circle.back().n, circle.back().e, circle.back().z, "CP"), 7);
    }
    for (const resection_site::Known& k : circle) {
        Select(k.name);
        ASSERT_EQ(bar->CanMeasure(), 1) << k.name;
        bar->AddMeasurement(ResReading(k, false));
        UiPumpUntilIdle();
    }
    const CString advice = bar->GetInfoText();
    EXPECT_NE(std::string(advice).find("danger circle"), std::string::npos) << std::string(advice);
    EXPECT_NE(std::string(advice).find("distance"), std::string::npos) << std::string(advice);
    ExpectWholeTextShown(bar->GetDlgItem(CResectionToolbar::IdInfo), advice);

    CString shown;
    RunSteps({ [&] {
        auto* d = dynamic_cast<CResectionResultDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (d == nullptr) {
            ADD_FAILURE() << "no result dialog";
            CWnd::FromHandle(::GetActiveWindow())->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        shown = d->GetInfoText();
        ExpectWholeTextShown(d->GetDlgItem(CResectionResultDlg::IdInfo), shown);
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    UiClickCenter(bar->GetResultsButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(shown), "Invalid Solution:\n" + std::string(advice));
}

TEST_F(ResectionBar, TheInstrumentHeightEntersTheStationElevation)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    SetHeight("1.60");
    EXPECT_NEAR(bar->GetSolver().GetInstrumentHeight(), 1.60, 1e-9);
    CString text;
    bar->GetHeightBox().GetWindowText(text);
    EXPECT_EQ(text, app->GetUnitsSettings()->FormatDistance(1.60, 0, 0, 0, -1));
    cogo_point_rec station;
    bar->GetSolver().GetStationRecord(&station);
    EXPECT_NEAR(station.elevation, kResZ - (1.60 - kResHI), 1e-6);
}

} // namespace kw_resection_toolbar_test
using namespace kw_resection_toolbar_test;

// The result grid is wider than the dialog: the crew taps the scroll bar's
// right arrow to reach the error columns, and every tap moves it, also the
// second of two quick taps (that one arrived as a double click and was
// dropped, so the last column looked out of reach).
TEST_F(ResectionBar, EveryTapOnTheResultGridsArrowScrollsIt)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    std::vector<int> positions;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CResectionResultDlg>();
        ASSERT_NE(d, nullptr);
        CGridCtrl& grid = d->GetGrid();
        CRect window;
        grid.GetWindowRect(&window);
        // The right arrow sits in the bottom right corner, inside the border.
        const int arrowX = window.right - 1 - 8, arrowY = window.bottom - 1 - 8;
        for (int tap = 0; tap < 4; ++tap) {
            UiClick(nullptr, arrowX, arrowY);
            UiPumpUntilIdle();
            SCROLLINFO si {};
            si.cbSize = sizeof si;
            si.fMask = SIF_POS;
            grid.GetScrollInfo(SB_HORZ, &si);
            positions.push_back(si.nPos);
        }
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    UiClickCenter(bar->GetResultsButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(positions, (std::vector<int> { 16, 32, 48, 64 }));
}

// After a look at the results the crew types the next point at once: the
// keyboard is back in the observed point box (it went nowhere, and the
// typed ID was lost).
TEST_F(ResectionBar, AfterTheResultsTheKeyboardTypesTheNextPoint)
{
    for (int i = 0; i < 3; ++i)
        Shoot(i);
    ASSERT_EQ(::GetFocus(), bar->GetPointBox().GetSafeHwnd());
    RunSteps({ [] {
        auto* d = ActiveDialog<CResectionResultDlg>();
        ASSERT_NE(d, nullptr);
        UiClickCenter(d->GetButton2()->GetSafeHwnd());
    } });
    UiClickCenter(bar->GetResultsButton().GetSafeHwnd());
    UiPumpUntilIdle();
    UiTypeText("14");
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(bar->GetPointBox().GetWindowTextString()), "14");
    EXPECT_EQ(bar->CanMeasure(), 1);
}
