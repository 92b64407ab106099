// The program as a surveyor meets it once a project is open: started as its
// main starts it, the project opened from the project manager, the idle
// update run, and then the bars clicked through the mouse. The coding bar's
// and the view controls' buttons answer, their toggles show their state, a
// click in the map takes the keys back from the point ID box and the menu
// key then opens the menu. The view controls' 3D buttons show and take away
// the reference grids, look across the setup line and open the 3D settings,
// whose grid origin is picked on the map; Zoom Map Extents shows every
// point.
#include "ProjectFixture.h"

#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/CSelectPointToolbar.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/scene/Scene.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CSurfaces.h"
#include "totalstation/CT2Setup.h"
#include "measure/CAttributeEntryDlg.h"
#include "measure/CSetupManager.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CFeatureList.h"
#include "shell/DlgStart.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/TopoToolbar1.h"
#include "shell/TopoToolbar2.h"
#include "shell/ViewControlDlg.h"
#include "ui/SkinFrameDlg.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace kw_running_program_test {

// Whether the window in front is a menu page; it is closed with its first
// button (on the main page "Map View", back to the map).
struct MenuWatch {
    int pages = 0;
    void Arm()
    {
        UiQueueIdleAction([this] {
            if (auto* page = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
                ++pages;
                page->EndDialog(IDOK);
            }
        });
    }
};

class RunningProgramTest : public ProjectTest {
protected:
    // The program started with the command line option, the project "Site"
    // opened from the start-up's project manager and its review confirmed;
    // the dialogs that follow are closed.
    void StartWithProject(const char* option)
    {
        StartProgramWithProject(option);
        frame = app->GetMainFrame();
        coding = app->GetTopoToolbar1();
        controls = dynamic_cast<CViewControlDlg*>(frame->GetBar(CMainFrame::BarViewControls));
        ASSERT_NE(controls, nullptr);
        view = frame->GetProjectView();
        ASSERT_NE(view, nullptr);
        UiPumpUntilIdle();
    }

    static void Click(CWnd* bar, UINT id)
    {
        CWnd* button = bar->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        UiClickCenter(button->GetSafeHwnd());
    }
    static BOOL Checked(CWnd* bar, UINT id)
    {
        auto* button = dynamic_cast<CToolButton*>(bar->GetDlgItem(id));
        return button != nullptr && button->GetCheck();
    }

    CMainFrame* frame = nullptr;
    CTopoToolbar1* coding = nullptr;
    CViewControlDlg* controls = nullptr;
    CKestrelwickView* view = nullptr;
};

TEST_F(RunningProgramTest, TheBarsAnswerTheMouseAfterTheIdleUpdate)
{
    StartWithProject("-desktop");
    ASSERT_TRUE(coding->IsWindowVisible());
    ASSERT_TRUE(controls->IsWindowVisible());
    using T = CTopoToolbar1;
    for (UINT id : { T::IdOptions, T::IdLineToggle, T::IdSplineToggle, T::IdArcToggle, T::IdLineButton,
             T::IdDescriptionButton, T::IdMinimise, T::IdUserButton })
        EXPECT_TRUE(coding->GetDlgItem(id)->IsWindowEnabled()) << id;
    using V = CViewControlDlg;
    for (UINT id : { V::IdExtents, V::IdZoom, V::IdZoomWindow, V::IdPan, V::IdPrevious, V::IdProjectData, V::Id3D,
             V::IdHelp, V::IdPointLabels, V::IdObservation, V::IdLayers, V::IdSurfaces, V::IdViewTarget,
             V::IdHorzGrid, V::Id3DSettings })
        EXPECT_TRUE(controls->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The minimise button, the low strip under the menu button, shows its
    // mark.
    {
        CWnd* minimise = coding->GetDlgItem(T::IdMinimise);
        CRect inside;
        minimise->GetClientRect(&inside);
        EXPECT_GE(inside.Height(), 10);
        inside.DeflateRect(3, 3);
        int dark = 0;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x) {
                const COLORREF c = UiRenderedPixel(minimise->GetSafeHwnd(), x, y);
                if (GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60)
                    ++dark;
            }
        EXPECT_GT(dark, 10);
    }
    // Without a setup (occupied and backsight the same point) the vertical
    // grid and the sectional view wait.
    EXPECT_FALSE(controls->GetDlgItem(V::IdVertGrid)->IsWindowEnabled());
    EXPECT_FALSE(controls->GetDlgItem(V::IdPlanarView)->IsWindowEnabled());

    // The main menu button.
    MenuWatch menu;
    Click(coding, T::IdOptions);
    menu.Arm();
    UiPumpUntilIdle();
    EXPECT_EQ(menu.pages, 1);

    // Zoom +/-, then Pan, then Zoom Extents: the mouse mode follows and
    // only the mode's button shows pressed.
    const struct {
        UINT id;
        int controlsMode;
        int viewMode;
    } steps[] = {
        { V::IdZoom, V::MouseZoom, CKestrelwickView::MouseZoom },
        { V::IdPan, V::MousePan, CKestrelwickView::MousePan },
        { V::IdExtents, V::MouseNone, CKestrelwickView::MousePick },
        { V::IdZoomWindow, V::MouseZoomWindow, CKestrelwickView::MouseZoomBox },
        { V::IdZoomWindow, V::MouseNone, CKestrelwickView::MousePick },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        Click(controls, step.id);
        UiPumpUntilIdle();
        EXPECT_EQ(controls->GetMouseMode(), step.controlsMode);
        EXPECT_EQ(view->GetMouseMode(), step.viewMode);
        EXPECT_EQ(Checked(controls, V::IdZoom), step.controlsMode == V::MouseZoom);
        EXPECT_EQ(Checked(controls, V::IdPan), step.controlsMode == V::MousePan);
        EXPECT_EQ(Checked(controls, V::IdZoomWindow), step.controlsMode == V::MouseZoomWindow);
    }

    // The line mode toggles: each checked exactly while its mode holds.
    const struct {
        UINT id;
        int mode;
    } toggles[] = { { T::IdLineToggle, T::LineModeLine }, { T::IdSplineToggle, T::LineModeSpline },
        { T::IdArcToggle, T::LineModeArc }, { T::IdArcToggle, 0 } };
    for (const auto& toggle : toggles) {
        SCOPED_TRACE(toggle.mode);
        Click(coding, toggle.id);
        UiPumpUntilIdle();
        EXPECT_EQ(app->GetLineMode(), toggle.mode);
        EXPECT_EQ(Checked(coding, T::IdLineToggle), toggle.mode == T::LineModeLine);
        EXPECT_EQ(Checked(coding, T::IdSplineToggle), toggle.mode == T::LineModeSpline);
        EXPECT_EQ(Checked(coding, T::IdArcToggle), toggle.mode == T::LineModeArc);
    }

    // The description and line buttons open their choosers.
    for (UINT id : { T::IdDescriptionButton, T::IdLineButton }) {
        int dialogs = 0;
        Click(coding, id);
        UiQueueIdleAction([&] {
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
                ++dialogs;
                dialog->EndDialog(IDCANCEL);
            }
        });
        const size_t before = boxes->boxes.size();
        UiPumpUntilIdle();
        EXPECT_EQ(dialogs + static_cast<int>(boxes->boxes.size() - before), 1) << id;
    }
    Click(coding, T::IdUserButton);
    UiPumpUntilIdle();

    // Minimise, then the minimised bar's own buttons.
    Click(coding, T::IdMinimise);
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 4);
    CTopoToolbar2* mini = frame->GetTopoToolbar2();
    ASSERT_TRUE(mini->IsWindowVisible());
    for (UINT id : { CTopoToolbar2::IdStart, CTopoToolbar2::IdRestore, CTopoToolbar2::IdViewControls,
             CTopoToolbar2::IdInstrument })
        EXPECT_TRUE(mini->GetDlgItem(id)->IsWindowEnabled()) << id;
    Click(mini, CTopoToolbar2::IdStart);
    menu.Arm();
    UiPumpUntilIdle();
    EXPECT_EQ(menu.pages, 2);
    Click(mini, CTopoToolbar2::IdRestore);
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_TRUE(coding->IsWindowVisible());
    EXPECT_TRUE(UiRenderWindowToPng(frame->GetSafeHwnd(), TestOutputPath("running_program_bars.png").c_str()));
    app->ExitInstance();
}

TEST_F(RunningProgramTest, AClickInTheMapTakesTheKeysFromThePointIdBox)
{
    StartWithProject("-desktop");
    // The program takes map picks once the frame's timer has made it ready.
    UiPumpFor(1200);
    ASSERT_EQ(app->IsReady(), 1);
    // A click on an empty map would open the map select bar, whose mode
    // takes no menu key: this surveyor has switched it off.
    app->SetMapPositionSelect(0);
    // Mode 3 puts the focus in the coding bar's point ID box: keys typed
    // there are the next ID, not shortcuts.
    ASSERT_EQ(coding->IsPointIdFocused(), 1);
    CString before;
    coding->GetPointIdBox().GetWindowText(before);
    UiClickCenter(view->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(::GetFocus(), view->GetSafeHwnd());
    EXPECT_EQ(coding->IsPointIdFocused(), 0);
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    // "H" is the Menu Home key.
    MenuWatch menu;
    UiKeyPress('H');
    menu.Arm();
    UiPumpUntilIdle();
    EXPECT_EQ(menu.pages, 1);
    CString after;
    coding->GetPointIdBox().GetWindowText(after);
    EXPECT_EQ(std::string(after), std::string(before));
    app->ExitInstance();
}

TEST_F(RunningProgramTest, AnOpenedProjectStartsWithoutTheMapsOldOperatorPointer)
{
    StartWithProject("-desktop");
    CNDCView* map = app->GetMapView();
    ASSERT_NE(map, nullptr);
    view->SetPickMode(1);
    map->SetOperatorPointer(map->GetCurrentOperator());
    ASSERT_NE(map->GetOperatorPointer(), nullptr);
    app->OnProjectOpened();
    EXPECT_EQ(map->GetOperatorPointer(), nullptr);
    app->ExitInstance();
}

// On the desktop too, where other dialogs keep the hand-held size, the
// attribute entry dialog covers the main window's client area with its
// buttons inside it.
TEST_F(RunningProgramTest, TheAttributeEntryDialogCoversTheMainWindowWithItsButtons)
{
    StartWithProject("-desktop");
    CFeatureList list;
    ASSERT_EQ(list.Parse((std::string(KW_TESTDATA) + "/features/attribute_types.fea").c_str()), 1);
    list.SetEntryDialogRunner(&CAttributeEntryDlg::RunForFeatureList);
    CRect dialog, main, client, ok, cancel;
    RunSteps({ [&] {
        auto* entry = dynamic_cast<CAttributeEntryDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        ASSERT_NE(entry, nullptr);
        entry->GetWindowRect(&dialog);
        frame->GetClientRect(&main);
        frame->ClientToScreen(&main);
        entry->GetClientRect(&client);
        entry->ClientToScreen(&client);
        entry->GetButton1()->GetWindowRect(&ok);
        entry->GetButton2()->GetWindowRect(&cancel);
        entry->GetButton2()->SendMessage(BM_CLICK);
    } });
    list.EditPointAttributes(0, "5", "Survey Mark");
    EXPECT_EQ(dialog, main);
    for (const CRect& button : { ok, cancel }) {
        EXPECT_FALSE(button.IsRectEmpty());
        EXPECT_TRUE(client.PtInRect(button.TopLeft()) && client.PtInRect(CPoint(button.right - 1, button.bottom - 1)))
            << button.left << "," << button.top << " " << button.right << "," << button.bottom << " in "
            << client.left << "," << client.top << " " << client.right << "," << client.bottom;
    }
    EXPECT_EQ(list.GetSelectedFeature(), -2);
    app->ExitInstance();
}

// The hand-held layouts as a crew meets them on the screen: the main window
// lies inside the device frame and in front of it, so the mouse reaches its
// bars, and stays in front after a dialog has come and gone.
class HandHeldScreenTest : public RunningProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The window the mouse meets at the middle of `wnd` on the screen.
    static HWND UnderTheMouse(CWnd* wnd)
    {
        CRect r;
        wnd->GetWindowRect(&r);
        return ::WindowFromPoint(r.CenterPoint());
    }
};

TEST_P(HandHeldScreenTest, TheMainWindowShowsInFrontOfTheSkin)
{
    StartWithProject(GetParam());
    CSkinFrameDlg* skin = app->GetSkinFrame();
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->IsWindowVisible());
    ASSERT_TRUE(frame->IsWindowVisible());
    CRect skinRect, mainRect;
    skin->GetWindowRect(&skinRect);
    frame->GetWindowRect(&mainRect);
    const bool portrait = std::string(GetParam()) == "-portrait";
    EXPECT_EQ(mainRect.Size(), portrait ? CSize(240, 320) : CSize(320, 240));
    CRect inside;
    inside.IntersectRect(&skinRect, &mainRect);
    EXPECT_EQ(inside, mainRect);
    EXPECT_EQ(mainRect.left - skinRect.left, skin->GetOffsetX());
    EXPECT_EQ(mainRect.top - skinRect.top, skin->GetOffsetY());

    CWnd* menuButton = coding->GetDlgItem(CTopoToolbar1::IdOptions);
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(UnderTheMouse(menuButton), menuButton->GetSafeHwnd());
    EXPECT_TRUE(::IsChild(frame->GetSafeHwnd(), UnderTheMouse(view)));
    EXPECT_TRUE(UiRenderScreenToPng(TestOutputPath((std::string("handheld") + GetParam() + ".png").c_str()).c_str()));

    // The menu button, clicked where it shows, opens the main menu; once
    // the menu has gone the map and the bars are in front again.
    MenuWatch menu;
    Click(coding, CTopoToolbar1::IdOptions);
    menu.Arm();
    UiPumpUntilIdle();
    EXPECT_EQ(menu.pages, 1);
    EXPECT_EQ(UnderTheMouse(menuButton), menuButton->GetSafeHwnd());
    EXPECT_TRUE(::IsChild(frame->GetSafeHwnd(), UnderTheMouse(view)));
    app->ExitInstance();
}

// Dragging the device by its margin takes the main window along, still in
// front of it.
TEST_P(HandHeldScreenTest, DraggingTheSkinTakesTheMainWindowAlong)
{
    StartWithProject(GetParam());
    CSkinFrameDlg* skin = app->GetSkinFrame();
    ASSERT_NE(skin, nullptr);
    CRect skinBefore, mainBefore;
    skin->GetWindowRect(&skinBefore);
    frame->GetWindowRect(&mainBefore);
    // A point of the margin below the screen.
    const CPoint grab(skinBefore.left + 4, skinBefore.bottom - 4);
    ASSERT_EQ(::WindowFromPoint(grab), skin->GetSafeHwnd());
    UiMouseDown(nullptr, grab.x, grab.y);
    UiMouseMove(nullptr, grab.x - 30, grab.y + 10);
    UiMouseMove(nullptr, grab.x - 60, grab.y + 20);
    UiMouseUp(nullptr, grab.x - 60, grab.y + 20);
    UiPumpUntilIdle();
    CRect skinAfter, mainAfter;
    skin->GetWindowRect(&skinAfter);
    frame->GetWindowRect(&mainAfter);
    EXPECT_EQ(skinAfter.TopLeft(), skinBefore.TopLeft() + CSize(-60, 20));
    EXPECT_EQ(mainAfter.TopLeft(), mainBefore.TopLeft() + CSize(-60, 20));
    EXPECT_EQ(mainAfter.Size(), mainBefore.Size());
    CWnd* menuButton = coding->GetDlgItem(CTopoToolbar1::IdOptions);
    EXPECT_EQ(UnderTheMouse(menuButton), menuButton->GetSafeHwnd());
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Layouts, HandHeldScreenTest, ::testing::Values("-portrait", "-landscape"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

// In the hand-held layouts the coding bar is activated again after an
// open: it shows the setup manager's next point ID even while the point
// table is not open.
TEST_F(RunningProgramTest, TheHandHeldCodingBarIsActivatedAgainAfterAnOpen)
{
    for (const char* option : { "-landscape", "-desktop" }) {
        SCOPED_TRACE(option);
        app = std::make_unique<RecordingApp>();
        app->SetAppDirectory(appFolder.c_str());
        app->SetDataPath(data.c_str());
        CommandLine({ "kestrelwick", option });
        ASSERT_TRUE(app->InitInstance());
        MSG msg;
        while (::PeekMessage(&msg, app->GetMainFrame()->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) { }
        app->SetPointDatabase(nullptr);
        app->GetSetupManager()->SetNextPointIdText("500", 0);
        app->OnProjectOpened();
        const bool handHeld = std::string(option) != "-desktop";
        EXPECT_EQ(std::string(app->GetTopoToolbar1()->GetPointIdText()) == "500", handHeld);
        UiDestroyAllWindows();
        app->ExitInstance();
    }
}

} // namespace kw_running_program_test
using namespace kw_running_program_test;

namespace kw_running_program_test {

// The view controls' 3D buttons in the running program: the vertical grid,
// the planar (sectional) view, the 3D view settings with their grid origin
// pick, and the surface manager.
class ViewControls3DTest : public RunningProgramTest {
protected:
    void SetUp() override
    {
        RunningProgramTest::SetUp();
        StartWithProject("-desktop");
        grid = frame->Get3DSettings();
        map = app->GetMapView();
        ASSERT_NE(map, nullptr);
        // The occupied point, its backsight and the instrument's station.
        points = app->GetPointDatabase();
        Point("10", 1000.0, 2000.0, 50.0);
        Point("11", 1060.0, 2080.0, 52.0);
        Point("12", 1070.0, 1990.0, 49.0);
    }
    void TearDown() override
    {
        app->ExitInstance();
        RunningProgramTest::TearDown();
    }
    void Point(const char* id, double east, double north, double elevation)
    {
        auto made = std::make_unique<CCgPoint>(CString(id));
        made->SetX(east);
        made->SetY(north);
        made->SetZ(elevation);
        points->AddPoint(std::move(made));
    }
    // The job's setup line and the current setup's station.
    void SetUpLine(const char* occupied, const char* backsight, const char* station)
    {
        cogo_job_rec* job = app->GetJobSettings();
        points->FindPoint(occupied)->ToCogoPoint(&job->occupied_point);
        points->FindPoint(backsight)->ToCogoPoint(&job->backsight_point);
        app->GetSetupManager()->GetCurrentSetup()->SetStationPoint(station);
        UiPumpUntilIdle();
    }
    // A button clicked as the user clicks it, then the idle update.
    void ClickButton(UINT id)
    {
        CWnd* button = controls->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    SceneKey GridKey(const char* name)
    {
        if (scene_open_segment_by_key(map->GetSceneKey()) == kSceneNoKey)
            return kSceneNoKey;
        const SceneKey key = scene_find_segment(name);
        scene_close_segment();
        return key;
    }
    // Grids in the map's grid segment; 0 when there is none.
    int Grids(const char* name)
    {
        const SceneKey key = GridKey(name);
        if (key == kSceneNoKey || scene_open_segment_by_key(key) == kSceneNoKey)
            return 0;
        const int n = scene_show_existence("grids");
        scene_close_segment();
        return n;
    }
    // How high the vertical grid reaches above its foot, which rises 2 from
    // point 10 to point 11.
    double VerticalGridHeight()
    {
        double lo[3], hi[3];
        const SceneKey key = GridKey("vertgrid");
        if (key == kSceneNoKey || !scene_compute_bounding_box_by_key(key, lo, hi))
            return -1.0;
        return hi[2] - lo[2] - 2.0;
    }

    CPointDatabase* points = nullptr;
    C3DSettingsDlg* grid = nullptr;
    CNDCView* map = nullptr;
};

TEST_F(ViewControls3DTest, VertGridAndPlanarViewWaitForTwoDifferentSetupPoints)
{
    using V = CViewControlDlg;
    const struct {
        const char* occupied;
        const char* backsight;
        bool enabled;
    } cases[] = { { "10", "10", false }, { "10", "11", true }, { "11", "11", false }, { "11", "10", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.occupied) + " " + c.backsight);
        SetUpLine(c.occupied, c.backsight, "12");
        EXPECT_EQ(controls->GetDlgItem(V::IdVertGrid)->IsWindowEnabled() != FALSE, c.enabled);
        EXPECT_EQ(controls->GetDlgItem(V::IdPlanarView)->IsWindowEnabled() != FALSE, c.enabled);
        // The other 3D buttons never wait.
        EXPECT_TRUE(controls->GetDlgItem(V::IdHorzGrid)->IsWindowEnabled());
        EXPECT_TRUE(controls->GetDlgItem(V::Id3DSettings)->IsWindowEnabled());
    }
}

TEST_F(ViewControls3DTest, VertGridStandsAndGoesWithItsButton)
{
    SetUpLine("10", "11", "12");
    for (int pressed : { 1, 0, 1 }) {
        SCOPED_TRACE(pressed);
        ClickButton(CViewControlDlg::IdVertGrid);
        EXPECT_EQ(Checked(controls, CViewControlDlg::IdVertGrid), pressed == 1);
        EXPECT_EQ(grid->IsVerticalShown(), pressed);
        EXPECT_EQ(Grids("vertgrid"), pressed);
    }
}

TEST_F(ViewControls3DTest, PlanarViewLooksFromTheStationAtTheMiddleOfTheGrid)
{
    SetUpLine("10", "11", "12");
    grid->SetVerticalGridHeight(8.0);
    ClickButton(CViewControlDlg::IdVertGrid);
    ClickButton(CViewControlDlg::IdPlanarView);
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(map->GetSceneKey(), &camera));
    CNDCModel* model = app->GetMapModel();
    // The middle of the line (1030, 2040), the mean elevation 51 raised by
    // half the grid's height.
    const double targetZ = model->ToLocalZ(51.0) + 4.0;
    EXPECT_NEAR(camera.target[0], model->ToLocalX(1030.0), 1e-6);
    EXPECT_NEAR(camera.target[1], model->ToLocalY(2040.0), 1e-6);
    EXPECT_NEAR(camera.target[2], targetZ, 1e-6);
    // From the station (point 12, not the occupied point), level.
    EXPECT_NEAR(camera.position[0], model->ToLocalX(1070.0), 1e-6);
    EXPECT_NEAR(camera.position[1], model->ToLocalY(1990.0), 1e-6);
    EXPECT_NEAR(camera.position[2], targetZ, 1e-6);
    // The line is 100 long.
    EXPECT_NEAR(camera.width, 110.0, 1e-6);
    EXPECT_NEAR(camera.height, 8.8, 1e-6);
    EXPECT_EQ(camera.up[0], 0.0);
    EXPECT_EQ(camera.up[1], 0.0);
    EXPECT_EQ(camera.up[2], 1.0);
    EXPECT_EQ(camera.projection, SceneProjection::Perspective);
    EXPECT_EQ(Grids("vertgrid"), 1);
    EXPECT_NEAR(VerticalGridHeight(), 8.0, 1e-3);
    // The map draws once the program is ready (the frame's timer says so).
    app->SetReady(1);
    map->Update(0);
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(view->GetSafeHwnd(), TestOutputPath("view_controls_planar_view.png").c_str()));

    // With Vert Grid released the sectional view shows no grid.
    ClickButton(CViewControlDlg::IdVertGrid);
    ClickButton(CViewControlDlg::IdPlanarView);
    EXPECT_EQ(Grids("vertgrid"), 0);
}

TEST_F(ViewControls3DTest, ZoomMapExtentsShowsEveryPointBesideTheSetupAndTheNavigationTarget)
{
    // Points stored as a shot stores them, far from the setup, and the
    // navigation target near the station: the setup and the target alone
    // must not decide what is in view.
    for (const auto& [id, east, north] : { std::tuple { "13", 1600.0, 2700.0 }, std::tuple { "14", 400.0, 1500.0 } }) {
        cogo_point_rec record;
        cogo_point_init(&record);
        std::snprintf(record.id, sizeof record.id, "%s", id);
        record.east = east;
        record.north = north;
        record.elevation = 50.0;
        ASSERT_EQ(points->StorePoint(&record, 0, 1, 1, 0, 0, 1, 0, 0, 1), 1) << id;
    }
    SetUpLine("10", "11", "12");
    map->DrawNavigationArrow(0, 1995.0, 1065.0, 49.0, 0.0, 0.0);
    UiPumpUntilIdle();
    ClickButton(CViewControlDlg::IdExtents);
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(map->GetSceneKey(), &camera));
    CNDCModel* model = app->GetMapModel();
    const struct {
        const char* id;
        double east, north;
    } shown[] = { { "10", 1000.0, 2000.0 }, { "11", 1060.0, 2080.0 }, { "12", 1070.0, 1990.0 },
        { "13", 1600.0, 2700.0 }, { "14", 400.0, 1500.0 }, { "target", 1065.0, 1995.0 } };
    for (const auto& p : shown) {
        SCOPED_TRACE(p.id);
        EXPECT_LE(std::fabs(model->ToLocalX(p.east) - camera.target[0]), camera.width / 2.0);
        EXPECT_LE(std::fabs(model->ToLocalY(p.north) - camera.target[1]), camera.height / 2.0);
    }
    // The whole spread, 1200 m each way with a margin of 5 % on each side,
    // fills the view rather than a corner of it.
    EXPECT_NEAR(std::min(camera.width, camera.height), 1320.0, 1.0);
}

TEST_F(ViewControls3DTest, PlanarViewWithoutAStationLeavesTheCamera)
{
    SetUpLine("10", "11", "12");
    app->GetSetupManager()->GetCurrentSetup()->SetStationPoint("99");
    SceneCamera before, after;
    ASSERT_TRUE(scene_show_camera_by_key(map->GetSceneKey(), &before));
    ClickButton(CViewControlDlg::IdPlanarView);
    ASSERT_TRUE(scene_show_camera_by_key(map->GetSceneKey(), &after));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after.position[i], before.position[i]);
        EXPECT_EQ(after.target[i], before.target[i]);
    }
    EXPECT_EQ(after.projection, before.projection);
}

TEST_F(ViewControls3DTest, ViewSettingsOkSetsBothGridsByTheirButtons)
{
    SetUpLine("10", "11", "12");
    grid->SetOrigin(1000.0, 2000.0, 50.0);
    grid->SetLengths(100.0, 100.0);
    grid->SetIntervals(10.0, 10.0);
    ClickButton(CViewControlDlg::IdHorzGrid);
    ClickButton(CViewControlDlg::IdVertGrid);
    ASSERT_EQ(Grids("xygrid"), 1);
    ASSERT_NEAR(VerticalGridHeight(), 5.0, 1e-3);
    // A new height, then OK: the vertical grid stands again that high.
    int dialogs = 0;
    RunSteps({ [&] {
        auto* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        ++dialogs;
        CWnd* height = dialog->GetDlgItem(C3DSettingsDlg::IDC_HEIGHT);
        height->SetFocus();
        height->SendMessage(EM_SETSEL, 0, -1);
        UiTypeText("12");
        UiClickCenter(dialog->GetButton1()->GetSafeHwnd());
    } });
    ClickButton(CViewControlDlg::Id3DSettings);
    EXPECT_EQ(dialogs, 1);
    EXPECT_DOUBLE_EQ(grid->GetVerticalGridHeight(), 12.0);
    EXPECT_NEAR(VerticalGridHeight(), 12.0, 1e-3);
    EXPECT_EQ(Grids("xygrid"), 1);

    // Both buttons released: OK takes both grids away.
    ClickButton(CViewControlDlg::IdHorzGrid);
    ClickButton(CViewControlDlg::IdVertGrid);
    RunSteps({ [&] { UiClickCenter(ActiveDialog<C3DSettingsDlg>()->GetButton1()->GetSafeHwnd()); } });
    ClickButton(CViewControlDlg::Id3DSettings);
    EXPECT_EQ(Grids("xygrid"), 0);
    EXPECT_EQ(Grids("vertgrid"), 0);
}

TEST_F(ViewControls3DTest, AGridOriginPickedOnTheMapReopensTheSettingsWithIt)
{
    // "Origin Pnt" ends the dialog asking for a pick: the chooser opens.
    RunSteps({ [] {
        auto* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        UiClickCenter(dialog->GetDlgItem(C3DSettingsDlg::IDC_ORIGIN_POINT)->GetSafeHwnd());
    } });
    ClickButton(CViewControlDlg::Id3DSettings);
    EXPECT_EQ(frame->GetToolbarMode(), 9);
    EXPECT_EQ(std::string(map->GetHudText()), "Enter/Pick Grid Origin");

    // Point 11 picked and accepted: the dialog comes back showing it.
    std::string east;
    RunSteps({ [&] {
        auto* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        char text[40] = "";
        ::GetDlgItemText(dialog->GetSafeHwnd(), C3DSettingsDlg::IDC_ORIGIN_EAST, text, sizeof text);
        east = text;
        UiClickCenter(dialog->GetButton1()->GetSafeHwnd());
    } });
    frame->GetSelectPointToolbar()->OnNotify(2382, points->FindPoint("11"), 0, 2);
    frame->GetSelectPointToolbar()->OnAccept();
    UiPumpUntilIdle();
    EXPECT_EQ(east.rfind("1060.000", 0), 0u) << east;
    EXPECT_DOUBLE_EQ(grid->GetOriginX(), 1060.0);
    EXPECT_DOUBLE_EQ(grid->GetOriginY(), 2080.0);
    EXPECT_EQ(frame->GetToolbarMode(), 3);

    // The view target's chooser afterwards aims the camera, and no grid
    // dialog comes.
    int dialogs = 0;
    ClickButton(CViewControlDlg::IdViewTarget);
    EXPECT_EQ(std::string(map->GetHudText()), "Enter/Pick View Target");
    DriveActiveWindow([&](CWnd* active) {
        if (auto* dialog = dynamic_cast<C3DSettingsDlg*>(active)) {
            ++dialogs;
            dialog->EndDialog(IDCANCEL);
        }
    }, 5);
    frame->GetSelectPointToolbar()->OnNotify(2382, points->FindPoint("12"), 0, 2);
    frame->GetSelectPointToolbar()->OnAccept();
    UiPumpUntilIdle();
    EXPECT_EQ(dialogs, 0);
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(map->GetSceneKey(), &camera));
    EXPECT_NEAR(camera.target[0], app->GetMapModel()->ToLocalX(1070.0), 1e-3);
}

TEST_F(ViewControls3DTest, SurfaceManagerShowsWithTheProjectsSurfaceSets)
{
    auto* set = new CSurfaces(theLandXmlDocument.GetSurfaceCollection());
    set->SetName("Ground");
    theLandXmlDocument.GetSurfaceCollection()->SetAt("Ground", set);
    ClickButton(CViewControlDlg::IdSurfaces);
    CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
    ASSERT_NE(manager->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(manager->IsWindowVisible());
    bool listed = false;
    for (HTREEITEM item = manager->GetTree().GetRootItem(); item != nullptr;
         item = manager->GetTree().GetNextSiblingItem(item))
        listed = listed || std::string(manager->GetTree().GetItemText(item)) == "Ground";
    EXPECT_TRUE(listed);
    manager->ShowWindow(SW_HIDE);
    manager->ResetTree();
    theLandXmlDocument.GetSurfaceCollection()->RemoveKey("Ground");
    delete set;
}

} // namespace kw_running_program_test
using namespace kw_running_program_test;

// After the one point an arc takes, the line goes on straight and the crew
// sees it where they look: the coding bar's Line toggle is on (Arc off) at
// once, and the map says so until a mode is picked.
TEST_F(RunningProgramTest, AfterAnArcPointTheStraightLineModeIsShown)
{
    StartWithProject("-portrait");
    using T = CTopoToolbar1;
    Click(coding, T::IdLineToggle);
    UiPumpUntilIdle();
    ASSERT_EQ(app->GetLineMode(), T::LineModeLine);
    CDlgEditPnts first(nullptr);
    cogo_point_rec record;
    cogo_point_init(&record);
    const double corners[3][2] = { { 1000.0, 2000.0 }, { 1010.0, 2010.0 }, { 1020.0, 2000.0 } };
    for (int i = 0; i < 3; ++i) {
        if (i == 1) {
            Click(coding, T::IdArcToggle);
            UiPumpUntilIdle();
            ASSERT_EQ(app->GetLineMode(), T::LineModeArc);
        }
        cogo_point_init(&record);
        record.east = corners[i][0];
        record.north = corners[i][1];
        record.elevation = 10.0;
        CDlgEditPnts store(nullptr);
        UiQueueIdleAction([&] { UiClickCenter(store.GetButton1()->GetSafeHwnd()); });
        ASSERT_EQ(store.StorePoint(&record, 4, nullptr, nullptr, CString()), IDOK) << i;
        if (i == 1) {
            // Before any idle update: the change is shown as it happens.
            EXPECT_EQ(app->GetLineMode(), T::LineModeLine);
            EXPECT_TRUE(Checked(coding, T::IdLineToggle));
            EXPECT_FALSE(Checked(coding, T::IdArcToggle));
            EXPECT_NE(std::string(GetAppMapView()->GetHudText()).find("straight"), std::string::npos);
        }
        UiPumpUntilIdle();
    }
    EXPECT_NE(std::string(GetAppMapView()->GetHudText()).find("straight"), std::string::npos);
    // A mode picked: the note has been seen and goes.
    Click(coding, T::IdSplineToggle);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(GetAppMapView()->GetHudText()).find("straight"), std::string::npos);
}
