// The 3D side of the map: the planar grid's project keys, the vertical grid
// on the setup line, the map grid dialog's Cancel and refusal, and the 3D
// control bar's buttons, view target and grid origin pick.
#include "records/tests/FigureToolsFixture.h"

#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "mapview/C3DCtrlBar.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/CSelectPointToolbar.h"
#include "measure/CSetupManager.h"
#include "platform/scene/SceneCamera.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/ViewControlDlg.h"
#include "totalstation/CT2Setup.h"
#include "ui/tests/DialogDriving.h"

#include <functional>

namespace kw_map3_d_test {

// The tests share a map view, the frame's toolbars and two points. Point 11 lies 60 east and 80
// north of point 10, so the line between them is 100 long, has its middle at (1030, 2040) and runs
// at azimuth atan(60/80) = 36.87 degrees. The camera checks further down rest on these numbers.
class Map3DTest : public FigureToolsFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        view = MakeMapView();
        Frame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
        // The cogo_ini calls take no handle, so the settings are shared by the whole process.
        // Clearing them here and again in TearDown keeps keys written by one test from reaching
        // the next.
        cogo_ini_free();
        Point("10", 1000, 2000, 50);
        Point("11", 1060, 2080, 52);
    }
    void TearDown() override
    {
        cogo_ini_free();
        FigureToolsFixture::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    C3DCtrlBar* Bar() { return Frame()->Get3DCtrlBar(); }
    C3DSettingsDlg* Grid() { return Frame()->Get3DSettings(); }
    // The setup line from point 10 to point 11.
    void SetUpStation()
    {
        // This fills in the job's two points and leaves the setup manager's current setup alone.
        // That is enough for the vertical grid but not for the sectional view, and it does not
        // tell the control bar, so a bar already on screen needs UpdateButtons afterwards.
        cogo_job_rec* job = app->GetJobSettings();
        points->FindPoint("10")->ToCogoPoint(&job->occupied_point);
        points->FindPoint("11")->ToCogoPoint(&job->backsight_point);
    }
    // Grids in a segment of the view's.
    int GridsIn(const char* segment)
    {
        // The result is -1 when the view's segment cannot be opened or has no such child, and 0
        // when the child exists but holds no grid. Tests therefore use EXPECT_LE with 0 where the
        // segment may not have been made yet, and EXPECT_EQ with 0 after a grid was removed.
        int count = -1;
        if (scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
            return -1;
        // The name is looked up relative to the open segment, so the view's segment must be open
        // here. It is closed again before CountInKey opens the child by its key, which keeps opens
        // and closes paired.
        const SceneKey key = scene_find_segment(segment);
        scene_close_segment();
        if (key != kSceneNoKey)
            count = CountInKey(key, "grids");
        return count;
    }
    static int CountInKey(SceneKey key, const char* filter)
    {
        if (scene_open_segment_by_key(key) == kSceneNoKey)
            return -1;
        const int n = scene_show_existence(filter);
        scene_close_segment();
        return n;
    }

    CNDCView* view = nullptr;
};

TEST_F(Map3DTest, ThePlanarGridKeysGoThroughTheProjectSettings)
{
    C3DSettingsDlg unset;
    unset.WriteProjectSettings();
    EXPECT_STREQ(cogo_ini_get("SETTINGS", "GridHorzOriginX"), "");

    C3DSettingsDlg grid;
    grid.SetOrigin(1000.25, 2000.5, 12.0);
    grid.SetLengths(120.0, 80.0);
    grid.SetIntervals(10.0, 20.0);
    grid.WriteProjectSettings();
    // Numbers are stored as text with six decimals, so 2000.5 becomes 2000.500000. Comparing the
    // strings pins the stored form, which reading the values back would not.
    EXPECT_STREQ(cogo_ini_get("SETTINGS", "GridHorzOriginY"), "2000.500000");
    EXPECT_STREQ(cogo_ini_get("SETTINGS", "GridHorzIntervalY"), "20.000000");
    // A fresh object has none of the values set above, so whatever it reports after the read came
    // from the settings.
    C3DSettingsDlg read;
    CSettingsFileCheck check("project.ini");
    read.ReadProjectSettings(check);
    EXPECT_TRUE(check.IsClean()) << check.Text();
    EXPECT_DOUBLE_EQ(read.GetOriginX(), 1000.25);
    EXPECT_DOUBLE_EQ(read.GetOriginZ(), 12.0);
    EXPECT_DOUBLE_EQ(read.GetLengthX(), 120.0);
    EXPECT_DOUBLE_EQ(read.GetLengthY(), 80.0);
    EXPECT_DOUBLE_EQ(read.GetIntervalX(), 10.0);
    // A key that is absent keeps the field.
    cogo_ini_free();
    // After the clear this is the one grid key present. The same object is read again, so the
    // length changes from 120 to 55 while the origin from the first read has to survive, and the
    // absent keys must not be reported as errors.
    cogo_ini_set_double("SETTINGS", "GridHorzLengthX", 55.0);
    read.ReadProjectSettings(check);
    EXPECT_TRUE(check.IsClean()) << check.Text();
    EXPECT_DOUBLE_EQ(read.GetLengthX(), 55.0);
    EXPECT_DOUBLE_EQ(read.GetOriginX(), 1000.25);
}

// A grid key the grid cannot use (no number, no finite one, a length or an
// interval of zero or less) keeps the field and is named with the file; the
// keys beside it are read.
TEST_F(Map3DTest, AGridKeyTheGridCannotUseKeepsTheFieldAndIsNamed)
{
    struct Case {
        const char* key;
        const char* value;
        // The kept value as the message words it, without padding zeros: 120, not 120.000000.
        const char* kept;
    };
    // The values fail in different ways: nan is not finite, 2000.5ft has text after a valid
    // number, 1e999 overflows a double, and the rest are zero or negative sizes. For 2000.5ft the
    // kept value equals the leading number, so the message is what shows that the key was refused.
    const Case cases[] = {
        { "GridHorzOriginX", "nan", "1000.25" },
        { "GridHorzOriginY", "2000.5ft", "2000.5" },
        { "GridHorzLengthX", "0", "120" },
        { "GridHorzLengthY", "-80", "80" },
        { "GridHorzIntervalX", "1e999", "10" },
        { "GridHorzIntervalY", "-20", "20" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        cogo_ini_free();
        C3DSettingsDlg grid;
        grid.SetOrigin(1000.25, 2000.5, 12.0);
        grid.SetLengths(120.0, 80.0);
        grid.SetIntervals(10.0, 20.0);
        grid.WriteProjectSettings();
        // The bad value goes in after WriteProjectSettings, which would otherwise overwrite it
        // with the good one.
        cogo_ini_set("SETTINGS", c.key, c.value);
        C3DSettingsDlg read;
        read.SetOrigin(1000.25, 2000.5, 12.0);
        read.SetLengths(120.0, 80.0);
        read.SetIntervals(10.0, 20.0);
        // The stored elevation of 14.5 differs from the 12.0 already in the field. Finding 14.5
        // afterwards proves that one refused key does not stop the others from being read.
        cogo_ini_set_double("SETTINGS", "GridHorzOriginZ", 14.5);
        CSettingsFileCheck check("/jobs/Site/Site.ini");
        read.ReadProjectSettings(check);
        const std::string text = check.Text().c_str();
        EXPECT_NE(text.find("\"/jobs/Site/Site.ini\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("[SETTINGS] ") + c.key + "=" + c.value + " cannot be used; " + c.kept
                      + " is used in its place."),
            std::string::npos)
            << text;
        // Exact comparison is fair here: 1000.25, 2000.5 and 14.5 are exact in binary and fit in
        // the six decimals stored.
        EXPECT_EQ(read.GetOriginX(), 1000.25);
        EXPECT_EQ(read.GetOriginY(), 2000.5);
        EXPECT_EQ(read.GetOriginZ(), 14.5);
        EXPECT_EQ(read.GetLengthX(), 120.0);
        EXPECT_EQ(read.GetIntervalY(), 20.0);
    }
    cogo_ini_free();
}

TEST_F(Map3DTest, TheVerticalGridStandsOnTheSetupLineOnly)
{
    // No setup line exists yet, so the request is refused with 0 and nothing is marked as shown.
    EXPECT_EQ(Grid()->ShowVerticalGrid(1), 0);
    EXPECT_EQ(Grid()->IsVerticalShown(), 0);
    EXPECT_LE(GridsIn("vertgrid"), 0);
    SetUpStation();
    ASSERT_EQ(Grid()->ShowVerticalGrid(1), 1);
    EXPECT_EQ(GridsIn("vertgrid"), 1);
    // Showing a grid that is already shown must replace it rather than add a second one, so the
    // count stays at 1.
    ASSERT_EQ(Grid()->ShowVerticalGrid(1), 1);
    EXPECT_EQ(GridsIn("vertgrid"), 1);
    // The return value tells whether the request succeeded, not whether the grid is visible, so
    // hiding also returns 1.
    ASSERT_EQ(Grid()->ShowVerticalGrid(0), 1);
    EXPECT_EQ(GridsIn("vertgrid"), 0);
}

TEST_F(Map3DTest, CancelInTheGridDialogRestoresTheValues)
{
    Grid()->SetOrigin(1000, 2000, 0);
    Grid()->SetLengths(100, 100);
    Grid()->SetIntervals(10, 10);
    ASSERT_EQ(Grid()->ShowPlanarGrid(1), 1);
    std::string north;
    // DoModal does not return until the dialog ends, so the steps that drive the dialog are queued
    // before the call. The captured locals outlive the action because DoModal returns after it has
    // run.
    UiQueueIdleAction([&] {
        C3DSettingsDlg* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        char text[40] = "";
        ::GetDlgItemText(dialog->GetSafeHwnd(), C3DSettingsDlg::IDC_ORIGIN_NORTH, text, sizeof text);
        north = text;
        ::SetDlgItemText(dialog->GetSafeHwnd(), C3DSettingsDlg::IDC_LENGTH_EAST, "40");
        // The handler is called directly so that the 40 is treated as an edit before Cancel. The
        // length of 100 checked afterwards then shows that Cancel put the old value back.
        dialog->OnValueChanged();
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Grid()->DoModal(), IDCANCEL);
    // SetOrigin takes east first, so the second argument, 2000, is the one that appears in the
    // north box.
    EXPECT_EQ(north, "2000.000m");
    EXPECT_DOUBLE_EQ(Grid()->GetLengthX(), 100.0);
    EXPECT_EQ(GridsIn("xygrid"), 1);

    // OK with intervals of more cells than the screen shows stays open.
    UiQueueIdleAction([&] {
        C3DSettingsDlg* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        ::SetDlgItemText(dialog->GetSafeHwnd(), C3DSettingsDlg::IDC_INTERVAL_EAST, "0.001");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(::IsWindowVisible(dialog->GetSafeHwnd()));
        ::SetDlgItemText(dialog->GetSafeHwnd(), C3DSettingsDlg::IDC_INTERVAL_EAST, "25");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The refusal shows a message box from inside DoModal, so its answer has to be ready
    // beforehand. A single recorded box means the second OK raised no complaint.
    answers = {IDOK};
    EXPECT_EQ(Grid()->DoModal(), IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("cells (east x north)"), std::string::npos);
    EXPECT_DOUBLE_EQ(Grid()->GetIntervalX(), 25.0);
    EXPECT_EQ(GridsIn("xygrid"), 1);
}

// A grid origin at state-plane coordinates and sizes with more digits than
// the boxes show: every box clicked through without typing, then OK, keeps
// them (US feet to 2 decimals; international feet to 1).
TEST_F(Map3DTest, BoxesClickedThroughKeepTheGridsDigits)
{
    const struct {
        int unit, decimals;
    } cases[] = { { CUnitsSettings::kUnitUsFoot, 2 }, { CUnitsSettings::kUnitFoot, 1 } };
    for (const auto& c : cases) {
        app->GetUnitsSettings()->SetDistanceUnits(c.unit, 0);
        app->GetUnitsSettings()->SetDistancePrecision(c.decimals, 0);
        cogo_point_rec origin;
        cogo_point_init(&origin);
        // The origin record names its fields, so north comes back through GetOriginY and east
        // through GetOriginX.
        origin.north = 2000000.1234;
        origin.east = 6000000.4567;
        origin.elevation = 100.0049;
        Grid()->SetOriginPoint(origin);
        Grid()->SetLengths(100.1234, 80.0049);
        Grid()->SetIntervals(10.0049, 8.1234);
        UiQueueIdleAction([&] {
            C3DSettingsDlg* dialog = ActiveDialog<C3DSettingsDlg>();
            ASSERT_NE(dialog, nullptr);
            // The second pass leaves boxes whose text the first pass may have rewritten, which
            // catches digits that are lost only on a repeat visit.
            for (int pass = 0; pass < 2; ++pass)
                for (UINT id : { C3DSettingsDlg::IDC_ORIGIN_NORTH, C3DSettingsDlg::IDC_ORIGIN_EAST,
                         C3DSettingsDlg::IDC_ORIGIN_ELEVATION, C3DSettingsDlg::IDC_LENGTH_NORTH,
                         C3DSettingsDlg::IDC_LENGTH_EAST, C3DSettingsDlg::IDC_INTERVAL_NORTH,
                         C3DSettingsDlg::IDC_INTERVAL_EAST, C3DSettingsDlg::IDC_HEIGHT })
                    Leave(*dialog, id);
            dialog->SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(Grid()->DoModal(), IDOK);
        // EXPECT_DOUBLE_EQ allows 4 units in the last place, about 4e-9 at six million, so a value
        // parsed back from the rounded box text would fail.
        EXPECT_DOUBLE_EQ(Grid()->GetOriginY(), 2000000.1234);
        EXPECT_DOUBLE_EQ(Grid()->GetOriginX(), 6000000.4567);
        EXPECT_DOUBLE_EQ(Grid()->GetOriginZ(), 100.0049);
        EXPECT_DOUBLE_EQ(Grid()->GetLengthX(), 100.1234);
        EXPECT_DOUBLE_EQ(Grid()->GetLengthY(), 80.0049);
        EXPECT_DOUBLE_EQ(Grid()->GetIntervalX(), 10.0049);
        EXPECT_DOUBLE_EQ(Grid()->GetIntervalY(), 8.1234);
    }
}

TEST_F(Map3DTest, WithoutASetupTheVerticalGridAndSectionalViewAreOff)
{
    Frame()->Show3DCtrlBar(1);
    UiPumpUntilIdle();
    EXPECT_EQ(Frame()->GetToolbarMode(), 13);
    EXPECT_FALSE(Bar()->GetButton(C3DCtrlBar::IDC_VERTICAL_GRID).IsWindowEnabled());
    EXPECT_FALSE(Bar()->GetButton(C3DCtrlBar::IDC_SECTIONAL).IsWindowEnabled());
    EXPECT_FALSE(Bar()->GetButton(C3DCtrlBar::IDC_DUAL).IsWindowVisible());
    SetUpStation();
    // SetUpStation changes the job settings without notifying the bar, so the buttons have to be
    // refreshed by hand.
    Bar()->UpdateButtons();
    EXPECT_TRUE(Bar()->GetButton(C3DCtrlBar::IDC_VERTICAL_GRID).IsWindowEnabled());
    // No complete instrument setup yet: no sectional view.
    EXPECT_FALSE(Bar()->GetButton(C3DCtrlBar::IDC_SECTIONAL).IsWindowEnabled());
}

TEST_F(Map3DTest, TheSectionalViewLooksAlongTheSetupLine)
{
    SetUpStation();
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    // The sectional view needs a complete instrument setup as well as the job's line. Both name
    // the same two points, and the azimuth given below matches the direction from 10 to 11.
    setup->SetStationPoint("10");
    setup->SetBacksightPoint("11");
    setup->SetInstrumentHeight(1.5);
    setup->SetBacksightAzimuth(36.87);
    ASSERT_EQ(setup->IsComplete(0), 1);
    // The bar is shown after the setup is complete, so its buttons come up enabled without a call
    // to UpdateButtons.
    Frame()->Show3DCtrlBar(1);
    ASSERT_TRUE(Bar()->GetButton(C3DCtrlBar::IDC_SECTIONAL).IsWindowEnabled());
    // SetCheck alters the button's state without running its handler. The vertical grid expected
    // at the end must therefore come from OnSectionalView acting on that state.
    Bar()->GetButton(C3DCtrlBar::IDC_VERTICAL_GRID).SetCheck(TRUE);
    Bar()->OnSectionalView();
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(view->GetSceneKey(), &camera));
    CNDCModel* model = app->GetMapModel();
    // From the station towards the middle of the line, level.
    EXPECT_NEAR(camera.target[0], model->ToLocalX(1030.0), 1e-3);
    EXPECT_NEAR(camera.target[1], model->ToLocalY(2040.0), 1e-3);
    EXPECT_NEAR(camera.position[0], model->ToLocalX(1000.0), 1e-3);
    EXPECT_NEAR(camera.position[2], camera.target[2], 1e-6);
    EXPECT_EQ(GridsIn("vertgrid"), 1);
}

TEST_F(Map3DTest, APlanarGridThatCannotBeBuiltLeavesItsButtonOff)
{
    // Intervals that would make more cells than the screen shows.
    Grid()->SetOrigin(1000, 2000, 50);
    Grid()->SetLengths(100, 50);
    Grid()->SetIntervals(0.01, 10);
    Frame()->Show3DCtrlBar(1);
    // The check is set by hand and the handler called after it, in the order a click would cause.
    // Here 100 / 0.01 asks for 10,000 cells, so the handler has to take the check back.
    Bar()->GetButton(C3DCtrlBar::IDC_PLANAR_GRID).SetCheck(TRUE);
    Bar()->OnPlanarGrid();
    EXPECT_EQ(Bar()->IsChecked(C3DCtrlBar::IDC_PLANAR_GRID), 0);
    EXPECT_LE(GridsIn("xygrid"), 0);
    // Sound values build it, and unchecking removes it.
    Grid()->SetIntervals(10, 10);
    Bar()->GetButton(C3DCtrlBar::IDC_PLANAR_GRID).SetCheck(TRUE);
    Bar()->OnPlanarGrid();
    EXPECT_EQ(GridsIn("xygrid"), 1);
    Bar()->GetButton(C3DCtrlBar::IDC_PLANAR_GRID).SetCheck(FALSE);
    Bar()->OnPlanarGrid();
    EXPECT_EQ(GridsIn("xygrid"), 0);
}

TEST_F(Map3DTest, ClosingWhileOrbitingReturnsToThePlanMap)
{
    // This dialog is not opened; it serves to read the mouse mode and the 3D state. The bar is not
    // given this object, yet its changes show up here, so the getters report state held outside
    // it.
    CViewControlDlg controls;
    Frame()->Show3DCtrlBar(1);
    Bar()->GetButton(C3DCtrlBar::IDC_ORBIT).SetCheck(TRUE);
    Bar()->OnOrbit();
    EXPECT_EQ(controls.GetMouseMode(), C3DCtrlBar::kOrbitMode);
    EXPECT_EQ(controls.IsView3D(), 1);
    // Setting a target does three things checked below: it names the point, aims the camera at it
    // and places one marker image. OnClose has to remove that marker as well as end the orbit.
    Bar()->SetViewTarget(points->FindPoint("11"));
    EXPECT_EQ(std::string(Bar()->GetTargetName()), "11");
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(view->GetSceneKey(), &camera));
    EXPECT_NEAR(camera.target[0], app->GetMapModel()->ToLocalX(1060.0), 1e-3);
    EXPECT_NEAR(camera.target[1], app->GetMapModel()->ToLocalY(2080.0), 1e-3);
    EXPECT_EQ(CountInWorkarea("markers", "images"), 1);
    Bar()->OnClose();
    EXPECT_EQ(controls.GetMouseMode(), 0);
    EXPECT_EQ(controls.IsView3D(), 0);
    EXPECT_EQ(CountInWorkarea("markers", "images"), 0);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
}

// The bar's check box buttons clicked as a user clicks them: each turns its
// state and does what it says, and a second click undoes it.
TEST_F(Map3DTest, EachCheckButtonTurnsAndActsOnAClick)
{
    CViewControlDlg controls;
    Grid()->SetOrigin(1000, 2000, 50);
    Grid()->SetLengths(100, 50);
    Grid()->SetIntervals(10, 10);
    // Without the setup line the vertical grid button would be disabled and the IsWindowEnabled
    // assertion in the loop would end the test.
    SetUpStation();
    Frame()->Show3DCtrlBar(1);
    UiPumpUntilIdle();
    const struct {
        const char* name;
        UINT id;
        std::function<int()> effect; // 1 while the button is pressed, 0 after
    } cases[] = {
        { "orbit", C3DCtrlBar::IDC_ORBIT,
            [&] { return controls.GetMouseMode() == C3DCtrlBar::kOrbitMode && controls.IsView3D() == 1 ? 1 : 0; } },
        { "planar grid", C3DCtrlBar::IDC_PLANAR_GRID, [&] { return GridsIn("xygrid") == 1 ? 1 : 0; } },
        { "vertical grid", C3DCtrlBar::IDC_VERTICAL_GRID, [&] { return GridsIn("vertgrid") == 1 ? 1 : 0; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToolButton& button = Bar()->GetButton(c.id);
        ASSERT_TRUE(button.IsWindowVisible());
        ASSERT_TRUE(button.IsWindowEnabled());
        // The press must come before the release. Undoing each button also means that the next
        // case starts with the orbit or grid before it switched off.
        for (int pressed : { 1, 0 }) {
            // A click sent to the window covers the button turning its own check and the routing
            // to the handler, which tests that call SetCheck and the handler themselves pass by.
            UiClickCenter(button.GetSafeHwnd());
            UiPumpUntilIdle();
            EXPECT_EQ(Bar()->IsChecked(c.id), pressed);
            EXPECT_EQ(c.effect(), pressed);
        }
    }
}

TEST_F(Map3DTest, APickedGridOriginReopensTheSettingsWithIt)
{
    Frame()->Show3DCtrlBar(1);
    // "Origin Pnt" ends the dialog asking for a pick.
    UiQueueIdleAction([] {
        C3DSettingsDlg* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(C3DSettingsDlg::IDC_ORIGIN_POINT, BN_CLICKED), 0);
    });
    // OnSettings runs the dialog modally and returns once the queued click has ended it. By then
    // the toolbar mode has changed and the purpose of the pick is recorded, which is how the
    // accepted point finds its way back to the grid.
    Bar()->OnSettings();
    EXPECT_EQ(Frame()->GetToolbarMode(), 9);
    EXPECT_EQ(C3DCtrlBar::GetPickPurpose(), C3DCtrlBar::PickGridOrigin);
    std::string east;
    // This is queued before the pick because OnAccept reopens the dialog and does not return until
    // it closes. Cancel is sent so that it does close.
    UiQueueIdleAction([&] {
        C3DSettingsDlg* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        char text[40] = "";
        ::GetDlgItemText(dialog->GetSafeHwnd(), C3DSettingsDlg::IDC_ORIGIN_EAST, text, sizeof text);
        east = text;
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Frame()->GetSelectPointToolbar()->OnNotify(2382, points->FindPoint("11"), 0, 2);
    Frame()->GetSelectPointToolbar()->OnAccept();
    // Point 11 has an east of 1060, so the reopened box shows the picked point. Cancelling then
    // returns to the same toolbar mode that Show3DCtrlBar sets.
    EXPECT_EQ(east, "1060.000m");
    EXPECT_EQ(Frame()->GetToolbarMode(), 13);
}

} // namespace kw_map3_d_test
using namespace kw_map3_d_test;
