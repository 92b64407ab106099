// One Escape leaves a tool bar the menus open, on the desktop and on both
// hand-held screens, wherever the focus is inside the bar (a box, a drop
// list closed or open, a button, nothing at all after the opening): the bar
// closes, the menu comes back and the key reaches nothing else (no Exit
// question). A point tool bar opened by a tap on the map leaves the same way,
// the focus still on the map, and the map stays as it was.
#include "ProjectFixture.h"

#include "mapview/CNDCView.h"
#include "mapview/CPointToolbar.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/TopoToolbar1.h"

#include "foundation/cogo_point.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

// kw-on-screen: EscapeLeavesToolBarsOnScreen.* -- the bars left by Escape on the display, drop list open

namespace kw_escape_leaves_tool_bars_test {

// Where the focus is when Escape is pressed.
enum class Focus { AsOpened, Tab, Nothing, Box, List, OpenList, Button };

const char* FocusName(Focus focus)
{
    switch (focus) {
    case Focus::AsOpened: return "as opened";
    case Focus::Tab: return "after Tab";
    case Focus::Nothing: return "nothing";
    case Focus::Box: return "box";
    case Focus::List: return "list";
    case Focus::OpenList: return "open list";
    case Focus::Button: return "button";
    }
    return "?";
}

const Focus kFocusPlaces[]
    = { Focus::AsOpened, Focus::Tab, Focus::Nothing, Focus::Box, Focus::List, Focus::OpenList, Focus::Button };

// A tool bar as a surveyor opens it: the main page's key, then the page's.
struct BarCase {
    const char* name;
    UINT pageKey;
    UINT entryKey;
};

const BarCase kBars[] = {
    { "Inverse", '5', '1' },
    { "Traverse/Intersection", '5', '2' },
    { "Offset Intersection", '5', '3' },
    { "Station/Offset", '5', '4' },
    { "Drawing Tool", '4', '2' },
    { "Bolt Pattern", '4', '8' },
};

struct LayoutCase {
    const char* name;
    const char* option;
};

const LayoutCase kLayouts[] = {
    { "desktop", "-desktop" },
    { "landscape", "-landscape" },
    { "portrait", "-portrait" },
};

bool IsClass(HWND hwnd, const char* kind)
{
    char name[32] = "";
    return ::GetClassName(hwnd, name, sizeof name) > 0 && strcasecmp(name, kind) == 0;
}

bool IsPushButton(HWND hwnd)
{
    if (!IsClass(hwnd, "Button"))
        return false;
    const UINT kind = static_cast<UINT>(::GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW;
}

// The first shown, enabled child of the bar that the test says fits.
HWND FirstChild(CWnd* bar, bool (*fits)(HWND))
{
    for (HWND child = ::GetWindow(bar->GetSafeHwnd(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child) && ::IsWindowEnabled(child) && fits(child))
            return child;
    return nullptr;
}

bool IsEditBox(HWND hwnd) { return IsClass(hwnd, "Edit"); }
bool IsDropList(HWND hwnd) { return IsClass(hwnd, "ComboBox"); }


class EscapeLeavesToolBars : public ProjectTest {
protected:
    void Start(const char* option)
    {
        StartProgramWithProject(option);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        // The pages' entries answer their number keys.
        app->SetMenuShortcuts(1);
    }

    static CMenuDlg* Page() { return dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }

    // Opens the bar from the coding bar's menu button by the pages' keys;
    // the bar the frame then shows, or null.
    CWnd* OpenFromMenu(const BarCase& bar)
    {
        IdleScript script;
        script.Run({ [&] { UiKeyPress(bar.pageKey); }, [&] { UiKeyPress(bar.entryKey); } });
        CWnd* button = app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdOptions);
        EXPECT_NE(button, nullptr);
        if (button == nullptr)
            return nullptr;
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_TRUE(script.Done()) << bar.name;
        return frame->GetActiveToolbar();
    }

    // Puts the focus where the case says; false when the bar has no such
    // place (the case is then passed over).
    static bool PlaceFocus(CWnd* bar, Focus focus)
    {
        switch (focus) {
        case Focus::AsOpened: return true;
        case Focus::Tab: UiKeyPress(VK_TAB); break;
        case Focus::Nothing: ::SetFocus(nullptr); break;
        case Focus::Box:
        case Focus::List:
        case Focus::OpenList:
        case Focus::Button: {
            HWND target = FirstChild(bar,
                focus == Focus::Box ? IsEditBox : focus == Focus::Button ? IsPushButton : IsDropList);
            if (target == nullptr)
                return false;
            ::SetFocus(target);
            if (focus == Focus::OpenList) {
                UiKeyPress(VK_F4);
                UiPumpUntilIdle();
                EXPECT_NE(::SendMessage(target, CB_GETDROPPEDSTATE, 0, 0), 0);
            }
            break;
        }
        }
        UiPumpUntilIdle();
        return true;
    }

    // Presses Escape once; whether a menu page came up from it (which is
    // closed again). The boxes shown meanwhile are counted by the caller.
    static bool EscapeBringsTheMenu()
    {
        bool menu = false;
        UiKeyPress(VK_ESCAPE);
        UiQueueIdleAction([&] {
            if (CMenuDlg* page = Page()) {
                menu = true;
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
            CWnd* bar = OpenFromMenu(c);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->IsWindowVisible());
            const int mode = frame->GetToolbarMode();
            if (!PlaceFocus(bar, focus)) {
                // No such place in this bar: it is left from where it opened.
                EscapeBringsTheMenu();
                continue;
            }
            ASSERT_EQ(frame->GetToolbarMode(), mode);
            const size_t boxesBefore = boxes->boxes.size();
            const bool menu = EscapeBringsTheMenu();
            EXPECT_FALSE(bar->IsWindowVisible());
            EXPECT_EQ(frame->GetToolbarMode(), 3);
            EXPECT_TRUE(menu);
            EXPECT_EQ(boxes->boxes.size(), boxesBefore) << BoxTexts();
            EXPECT_FALSE(UiTakeQuit());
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
        ASSERT_TRUE(PlaceFocus(bar, focus));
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

INSTANTIATE_TEST_SUITE_P(Layouts, EscapeLeavesToolBarsTest, ::testing::ValuesIn(kLayouts),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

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
