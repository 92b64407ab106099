// One Escape leaves each window the menus open beside the map (a modeless
// window), and the windows those open in their place, wherever its focus
// is: as it opened, nowhere (left in the window it replaced), in a box, on
// a list, on an open drop list (which closes with the window, its choice
// unchanged), on a button. No box comes up and nothing asks to exit.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "platform/grid/GridCtrl.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/CProfileEditorDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "roadui/CZoneModifierDlg.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "ui/XGDialog.h"

namespace kw_escape_leaves_modeless_windows_test {

using namespace kw_escape_driving;

bool IsTrilaterationEntry(HWND hwnd) { return HasText(hwnd, "Trilateration"); }

// A new road's first profile, its offered name taken: the profile editor
// opens in the road editor's place.
void NewProfile()
{
    AddRoad();
    PickFromMenuInFront(CAlignSettings::IdProfile, 0, true);
    InFront<CProfileEditorDlg>();
}

// A new road's first template: the template editor opens.
void NewTemplate()
{
    AddRoad();
    PickFromMenuInFront(CAlignSettings::IdTemplate, 0, true);
    InFront<CGradeModelEditorDlg>();
}

// A zone added to a new template and tapped, then its advanced edit: the
// zone editor opens.
void EditZone()
{
    NewTemplate();
    auto* editor = InFront<CGradeModelEditorDlg>();
    ASSERT_NE(editor, nullptr);
    PickFromMenuInFront(CGradeModelEditorDlg::IdCommands, 0);
    CGridCtrl* grid = editor->GetGrid();
    ASSERT_GT(grid->GetRowCount(), 1);
    grid->EnsureVisible(1, 0);
    UiPumpUntilIdle();
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(1, 0, &cell));
    UiClick(grid->GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
    UiPumpUntilIdle();
    PickFromMenuInFront(CGradeModelEditorDlg::IdCommands, 7);
    InFront<CZoneModifierDlg>();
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
    { "Profile Editor", "7", nullptr, NewProfile },
    { "Template Editor", "7", nullptr, NewTemplate },
    { "Alignment Editor", "7", nullptr, EditAlignment },
    { "Zone Editor", "7", nullptr, EditZone },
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

    // Escape from each window in front in turn (a window, the window that
    // opened it, ...) until the map is: no window is left behind for the
    // next case's menu to bring up.
    void LeaveToTheMap()
    {
        for (int i = 0; i < 6 && ::GetActiveWindow() != frame->GetSafeHwnd(); ++i)
            EscapeAndCloseTheMenu();
        EXPECT_EQ(::GetActiveWindow(), frame->GetSafeHwnd());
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
                // No such place in this window: it and what opened it are
                // left from where it opened.
                LeaveToTheMap();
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
            LeaveToTheMap();
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EscapeLeavesModelessWindowsTest, ::testing::ValuesIn(kLayouts), LayoutName);

} // namespace kw_escape_leaves_modeless_windows_test
