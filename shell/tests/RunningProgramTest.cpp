// The program as a surveyor meets it once a project is open: started as its
// main starts it, the project opened from the project manager, the idle
// update run, and then the bars clicked through the mouse. The coding bar's
// and the view controls' buttons answer, their toggles show their state, a
// click in the map takes the keys back from the point ID box and the menu
// key then opens the menu.
#include "ProjectFixture.h"

#include "mapview/CNDCView.h"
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

namespace {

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
        ASSERT_TRUE(Create("Site"));
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        app->SetRecentProject("Site");
        CommandLine({ "kestrelwick", option });
        ASSERT_TRUE(app->InitInstance());
        OpenRecentProjectAtStartUp();
        ASSERT_EQ(app->IsProjectOpen(), 1);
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
// attribute entry dialog covers the main window with its buttons inside it.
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
        frame->GetWindowRect(&main);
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

} // namespace
