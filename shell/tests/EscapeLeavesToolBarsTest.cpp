// One Escape leaves a tool bar the menus open, on the desktop and on both
// hand-held screens, wherever the focus is inside the bar (a box, a drop
// list closed or open, a button, nothing at all after the opening): the bar
// closes, the menu comes back and the key reaches nothing else (no Exit
// question). A point tool bar opened by a tap on the map leaves the same way,
// the focus still on the map, and the map stays as it was.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "mapview/CNDCView.h"
#include "mapview/CPointToolbar.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/TopoToolbar1.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "ui/FileBrowserDlg.h"

#include "foundation/cogo_point.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// kw-on-screen: EscapeLeavesToolBarsOnScreen.* -- the bars left by Escape on the display, drop list open

namespace kw_escape_leaves_tool_bars_test {

using namespace kw_escape_driving;

// Tabs round the window in front until the focus is on the control the
// test names, then presses Enter there (a focused button or menu entry is
// pressed by it); false when Tab never came to it.
bool TabToAndPress(bool (*wanted)(HWND))
{
    for (int i = 0; i < 60; ++i) {
        if (::GetFocus() != nullptr && wanted(::GetFocus())) {
            UiKeyPress(VK_RETURN);
            return true;
        }
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    ADD_FAILURE() << "Tab never came to the control";
    return false;
}

bool HasText(HWND hwnd, const char* text)
{
    char got[64] = "";
    ::GetWindowText(hwnd, got, sizeof got);
    return strcmp(got, text) == 0;
}

bool IsBaselineOffsetEntry(HWND hwnd) { return HasText(hwnd, "Baseline Offset"); }
bool IsResectionEntry(HWND hwnd) { return HasText(hwnd, "Resection"); }
bool IsAddInvertEntry(HWND hwnd) { return HasText(hwnd, "Add Invert"); }
bool IsOkButton(HWND hwnd) { return ::GetDlgCtrlID(hwnd) == IDOK; }
bool IsFileList(HWND hwnd) { return ::GetDlgCtrlID(hwnd) == static_cast<int>(CFileBrowserDlg::IdList); }

// In the file chooser: Tab to its file list, the first file by Down and
// Enter. Where the chooser does not take the highlighted file by Enter, the
// file is tapped and OK pressed (the chooser's keys are its own tests').
void ChooseFirstFileByKeys()
{
    for (int i = 0; i < 20 && !IsFileList(::GetFocus()); ++i) {
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    ASSERT_TRUE(IsFileList(::GetFocus()));
    auto* chooser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    ASSERT_NE(chooser, nullptr);
    UiKeyPress(VK_DOWN);
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    if (chooser->GetList().GetItemCount() > 0 && chooser->GetList().GetSafeHwnd() != nullptr
        && ::IsWindowVisible(chooser->GetSafeHwnd())) {
        CRect item;
        chooser->GetList().GetItemRect(0, &item, LVIR_LABEL);
        UiClick(chooser->GetList().GetSafeHwnd(), item.CenterPoint().x, item.CenterPoint().y);
        UiPumpUntilIdle();
        UiClickCenter(chooser->GetDlgItem(IDOK)->GetSafeHwnd());
    }
}

// A tool bar as a surveyor opens it: the menu keys from the coding bar's
// menu button (then keys in the window those open, when there is one), or,
// for a bar that another window or a tap on the map opens, as that does.
struct BarCase {
    const char* name;
    const char* keys;
    void (*then)();
    void (*open)(CMainFrame*);
    // Whether Escape gives the menu back (a measure mode leaves to the map
    // as it started there; a bar that another window opened gives that
    // window back).
    bool menuAfter = true;
};

const BarCase kBars[] = {
    { "Inverse", "51", nullptr, nullptr },
    { "Traverse/Intersection", "52", nullptr, nullptr },
    { "Offset Intersection", "53", nullptr, nullptr },
    { "Station/Offset", "54", nullptr, nullptr },
    { "Drawing Tool", "42", nullptr, nullptr },
    { "Bolt Pattern", "48", nullptr, nullptr },
    { "Import Template", "97", ChooseFirstFileByKeys, nullptr },
    { "Export Template", "98", nullptr, nullptr },
    { "Area", "57", [] { TabToAndPress(IsOkButton); }, nullptr, false },
    { "Baseline Offset", "3", [] { TabToAndPress(IsBaselineOffsetEntry); }, nullptr, false },
    { "Resection", "3", [] { TabToAndPress(IsResectionEntry); }, nullptr, false },
    { "Add Invert", "3", [] { TabToAndPress(IsAddInvertEntry); }, nullptr, false },
    { "Parcel", nullptr, nullptr, [](CMainFrame* f) { f->ShowParcelToolbar(1, nullptr); }, false },
    // As the volume calculation opens it over the map, its own window
    // stepped aside (the Escape before gave it back).
    { "Volume surface area", nullptr, nullptr,
        [](CMainFrame* f) {
            GetApp()->GetVolumeCalcDlg()->HideModeless();
            f->SetActiveWindow();
            f->ShowSurfaceAreaToolbar(1);
        },
        false },
};

class EscapeLeavesToolBars : public ProjectTest {
protected:
    void Start(const char* option)
    {
        StartProgramWithProject(option);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        // The pages' entries answer their number keys.
        app->SetMenuShortcuts(1);
        // A template for Import Template's chooser to offer.
        Write(std::string(static_cast<const char*>(app->GetProjectFolder())) + "/corner.tpl",
            "Points_Start\r\n  Point,1,0,0,0,\r\n  Point,2,10,0,0,\r\nPoints_End\r\n");
    }

    static CMenuDlg* Page() { return dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }

    // Opens the bar as the case says; the bar the frame then shows, or null.
    CWnd* Open(const BarCase& bar)
    {
        if (bar.open != nullptr) {
            bar.open(frame);
            UiPumpUntilIdle();
        } else if (!OpenFromMenu(app.get(), bar.keys, bar.then)) {
            return nullptr;
        }
        return frame->GetActiveToolbar();
    }

    // Presses Escape once; whether a menu page came up from it (which is
    // closed again). The boxes shown meanwhile are counted by the caller;
    // `barUnderMenu` says whether the bar was still shown behind the page.
    static bool EscapeBringsTheMenu(CWnd* bar = nullptr, bool* barUnderMenu = nullptr)
    {
        bool menu = false;
        UiKeyPress(VK_ESCAPE);
        UiQueueIdleAction([&] {
            if (CMenuDlg* page = Page()) {
                menu = true;
                if (barUnderMenu != nullptr)
                    *barUnderMenu = bar->GetSafeHwnd() != nullptr && bar->IsWindowVisible();
                page->EndDialog(IDOK);
            }
        });
        UiPumpUntilIdle();
        return menu;
    }

    // Every focus place of the bar in turn: Escape closes the bar, brings
    // the menu back and shows no box.
    void ExpectEveryPlaceLeaves(const BarCase& c)
    {
        for (Focus focus : kFocusPlaces) {
            SCOPED_TRACE(std::string(c.name) + ", focus " + FocusName(focus));
            CWnd* bar = Open(c);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->IsWindowVisible());
            const int mode = frame->GetToolbarMode();
            if (!PlaceFocus(bar->GetSafeHwnd(), focus)) {
                // No such place in this bar: it is left from where it opened.
                EscapeBringsTheMenu();
                continue;
            }
            ASSERT_EQ(frame->GetToolbarMode(), mode);
            const size_t boxesBefore = boxes->boxes.size();
            bool barUnderMenu = false;
            const bool menu = EscapeBringsTheMenu(bar, &barUnderMenu);
            EXPECT_FALSE(bar->IsWindowVisible());
            EXPECT_EQ(frame->GetToolbarMode(), 3);
            // A bar the menu opened gives the menu back, the bar gone from
            // behind it (not left drawn over the map's place).
            EXPECT_EQ(menu, c.menuAfter);
            EXPECT_FALSE(barUnderMenu);
            EXPECT_EQ(boxes->boxes.size(), boxesBefore) << BoxTexts();
            EXPECT_FALSE(UiTakeQuit());
            // The window that opened the bar, back in front, is left too.
            if (::GetActiveWindow() != frame->GetSafeHwnd()) {
                UiKeyPress(VK_ESCAPE);
                UiPumpUntilIdle();
            }
            if (bar->IsWindowVisible() || frame->GetToolbarMode() != 3)
                return; // what follows would only repeat it
        }
    }

    CMainFrame* frame = nullptr;
};

class EscapeLeavesToolBarsTest : public EscapeLeavesToolBars, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override
    {
        EscapeLeavesToolBars::SetUp();
        Start(GetParam().option);
    }
};

using EscapeLeavesToolBarsOnScreen = EscapeLeavesToolBars;

TEST_P(EscapeLeavesToolBarsTest, OneEscapeClosesEveryMenuBarAndTheMenuComesBack)
{
    for (const BarCase& c : kBars)
        ExpectEveryPlaceLeaves(c);
}

TEST_P(EscapeLeavesToolBarsTest, OneEscapeClosesThePointBarATapOpened)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    std::snprintf(record.id, sizeof record.id, "%s", "7");
    record.north = 2000.0;
    record.east = 1000.0;
    record.elevation = 10.0;
    ASSERT_EQ(app->GetPointDatabase()->StorePoint(&record, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
    CCgPoint* point = app->GetPointDatabase()->FindPoint("7");
    ASSERT_NE(point, nullptr);
    CNDCView* map = GetAppMapView();
    ASSERT_NE(map, nullptr);
    // The map takes taps once the program is ready; an empty map's tap
    // would open the map select bar.
    UiPumpFor(1200);
    ASSERT_EQ(app->IsReady(), 1);
    app->SetMapPositionSelect(0);
    map->CenterOnCgPoint(point, 0);
    UiPumpUntilIdle();
    for (Focus focus : { Focus::AsOpened, Focus::Nothing, Focus::Box, Focus::Button }) {
        SCOPED_TRACE(FocusName(focus));
        CWnd* mapWindow = frame->GetProjectView();
        UiClickCenter(mapWindow->GetSafeHwnd());
        UiPumpUntilIdle();
        // The tap's pick hands the point to the frame as a tap on it does.
        if (frame->IsPointToolbarOpen() == 0)
            frame->SetSelectedPoint(point, 1);
        UiPumpUntilIdle();
        CPointToolbar* bar = frame->GetPointToolbar();
        ASSERT_EQ(frame->IsPointToolbarOpen(), 1);
        ASSERT_TRUE(bar->IsWindowVisible());
        if (focus == Focus::AsOpened) {
            EXPECT_EQ(::GetFocus(), mapWindow->GetSafeHwnd());
        }
        ASSERT_TRUE(PlaceFocus(bar->GetSafeHwnd(), focus));
        const size_t boxesBefore = boxes->boxes.size();
        const bool menu = EscapeBringsTheMenu();
        EXPECT_EQ(frame->IsPointToolbarOpen(), 0);
        EXPECT_FALSE(bar->IsWindowVisible());
        EXPECT_EQ(frame->GetToolbarMode(), 3);
        EXPECT_FALSE(menu);
        EXPECT_EQ(boxes->boxes.size(), boxesBefore) << BoxTexts();
        if (frame->IsPointToolbarOpen() != 0)
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EscapeLeavesToolBarsTest, ::testing::ValuesIn(kLayouts), LayoutName);

// The same on the screen back end, where the bar was first seen to keep
// the key: the Station/Offset line chooser on the desktop.
TEST_F(EscapeLeavesToolBarsOnScreen, TheLineChooserOfStationOffsetOnTheDesktop)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!UiUseScreen())
        GTEST_SKIP() << "the SDL2 back end cannot open the display";
    Start("-desktop");
    ExpectEveryPlaceLeaves(kBars[3]);
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiUseHeadless(1024, 768);
}

} // namespace kw_escape_leaves_tool_bars_test
