// One Escape leaves each window the menus open beside the map (a modeless
// window), and the windows those open in their place, wherever its focus
// is: as it opened, nowhere (left in the window it replaced), in a box, on
// a list, on an open drop list (which closes with the window, its choice
// unchanged), on a button. No box comes up and nothing asks to exit.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "roadui/CRoadsManagerDlg.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "ui/XGDialog.h"

namespace kw_escape_leaves_modeless_windows_test {

using namespace kw_escape_driving;

bool IsTrilaterationEntry(HWND hwnd) { return HasText(hwnd, "Trilateration"); }

// Clicks a button of the window in front.
void ClickInFront(UINT id)
{
    CWnd* button = CWnd::FromHandle(::GetActiveWindow())->GetDlgItem(static_cast<int>(id));
    ASSERT_NE(button, nullptr);
    UiClickCenter(button->GetSafeHwnd());
    UiPumpUntilIdle();
}

// Enter in the question that comes up next (its offered name taken).
void EnterInTheNextQuestion()
{
    UiQueueIdleAction([] { UiKeyPress(VK_RETURN); });
}

// The Roads Manager's Add Road, its offered name taken: the road editor
// opens on the new road.
void AddRoad()
{
    EnterInTheNextQuestion();
    ClickInFront(CRoadsManagerDlg::IdAddRoad);
}

// A window as a surveyor opens it: the menu keys from the coding bar's menu
// button, then keys in the window those open, when there is one.
struct WindowCase {
    const char* name;
    const char* keys;
    void (*then)() = nullptr;
    // Clicks in the window the menu opened, which open the window the case
    // is about.
    void (*after)() = nullptr;
};

const WindowCase kWindows[] = {
    { "Options", "21" },
    { "Raw File Viewer", "44" },
    { "GPS Local Transformation", "47" },
    { "Rotate/Translate/Scale", "55" },
    { "Curve Calculator", "56" },
    { "Area Calculator", "57" },
    { "Triangle Calculator", "58" },
    { "Tape Layout", "5B" },
    { "Staking List", "64" },
    { "Point Database", "81" },
    { "Map Data Layers", "82" },
    { "Surfaces", "83" },
    { "Parcels", "84" },
    { "Roads Manager", "7" },
    { "Trilateration", "3", [] { TabToAndPress(IsTrilaterationEntry); } },
    { "Volume Calculation", "83", nullptr, [] { ClickInFront(CSurfaceManagerDlg::IdVolumes); } },
    { "Road Editor", "7", nullptr, AddRoad },
};

const Focus kPlaces[] = { Focus::AsOpened, Focus::Nothing, Focus::Box, Focus::List, Focus::OpenList, Focus::Button };

// Presses Escape; the menu page that comes back after the window is closed
// again (it is the menu the window was opened from).
void EscapeAndCloseTheMenu()
{
    UiKeyPress(VK_ESCAPE);
    UiQueueIdleAction([] {
        if (auto* page = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
            page->EndDialog(IDOK);
    });
    UiPumpUntilIdle();
}

class EscapeLeavesModelessWindowsTest : public LayoutProjectTest {
protected:
    void SetUp() override
    {
        LayoutProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        app->SetMenuShortcuts(1);
    }
};

TEST_P(EscapeLeavesModelessWindowsTest, OneEscapeLeavesEveryWindowTheMenusOpen)
{
    for (const WindowCase& c : kWindows)
        for (Focus focus : kPlaces) {
            SCOPED_TRACE(std::string(c.name) + ", focus " + FocusName(focus));
            ASSERT_TRUE(OpenFromMenu(app.get(), c.keys, c.then));
            if (c.after != nullptr)
                c.after();
            auto* window = dynamic_cast<CXGDialog*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(window, nullptr);
            ASSERT_NE(window->GetSafeHwnd(), frame->GetSafeHwnd());
            ASSERT_TRUE(window->IsWindowVisible());
            const HWND hwnd = window->GetSafeHwnd();
            if (!PlaceFocus(hwnd, focus)) {
                EscapeAndCloseTheMenu();
                continue;
            }
            const HWND list = focus == Focus::OpenList ? ::GetFocus() : nullptr;
            const LRESULT choice = list != nullptr ? ::SendMessage(list, CB_GETCURSEL, 0, 0) : 0;
            const size_t boxesBefore = boxes->boxes.size();
            EscapeAndCloseTheMenu();
            const bool left = !::IsWindow(hwnd) || !::IsWindowVisible(hwnd);
            EXPECT_TRUE(left);
            EXPECT_EQ(boxes->boxes.size(), boxesBefore) << BoxTexts();
            EXPECT_FALSE(UiTakeQuit());
            if (list != nullptr && ::IsWindow(list)) {
                EXPECT_EQ(::SendMessage(list, CB_GETDROPPEDSTATE, 0, 0), 0);
                EXPECT_EQ(::SendMessage(list, CB_GETCURSEL, 0, 0), choice);
            }
            if (!left) {
                // Out of the way of the next case.
                window->ShowWindow(SW_HIDE);
                frame->SetActiveWindow();
                UiPumpUntilIdle();
            }
            // The window that opened this one, back in front, is left by
            // Escape too.
            for (int i = 0; i < 3 && ::GetActiveWindow() != frame->GetSafeHwnd(); ++i)
                EscapeAndCloseTheMenu();
            EXPECT_EQ(::GetActiveWindow(), frame->GetSafeHwnd());
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EscapeLeavesModelessWindowsTest, ::testing::ValuesIn(kLayouts), LayoutName);

} // namespace kw_escape_leaves_modeless_windows_test
