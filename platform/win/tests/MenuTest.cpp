// Popup menus: building them, their check and enable states, choosing an
// entry with the keys or the mouse, and menus from the resource table.
#include "WinTestSupport.h"

namespace kw_menu_test {

// Stands in for the program window that owns a popup. It records command ids and counts popup
// openings, then passes both messages on to CWnd.
class OwnerWnd : public CWnd {
public:
    std::vector<UINT> commands;
    int initPopups = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam holds the command id; the high word tells a menu choice from an
        // accelerator or a control notification.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu)
    {
        ++initPopups;
        CWnd::OnInitMenuPopup(menu, index, sysMenu);
    }
    // OnInitMenuPopup is reached only through the message map, while OnCommand is a virtual
    // override and needs no entry there.
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerWnd, CWnd)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

class MenuTest : public WinTest {
protected:
    // Builds the menu that the tests address by position: Alpha 0, separator 1, Beta 2, Gamma 3,
    // More 4, Delta 5. The separator counts as a position, so the submenu is at 4.
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
            400, 300, nullptr, nullptr));
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 2413, "&Alpha");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | MF_CHECKED, 2414, "&Beta");
        menu.AppendMenu(MF_STRING | MF_GRAYED, 2415, "&Gamma");
        CMenu sub;
        sub.CreatePopupMenu();
        sub.AppendMenu(MF_STRING, 2420, "Inner");
        // Detach hands the submenu to the parent menu. Otherwise the destructor of sub would
        // destroy it at the end of this function and leave the parent with a dead handle.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&More");
        menu.AppendMenu(MF_STRING, 2416, "&Delta\tCtrl+D");
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        // Destroying the menu destroys its submenu too, so the detached handle needs no cleanup of
        // its own.
        menu.DestroyMenu();
        owner.DestroyWindow();
        WinTest::TearDown();
    }
    // TrackPopupMenu returns only once the menu has closed, so the steps are queued beforehand and
    // run inside its loop. They must end by choosing or cancelling. With TPM_RETURNCMD the result
    // is the chosen id, or 0 for none.
    int Track(std::function<void()> steps, UINT flags = TPM_RETURNCMD)
    {
        UiQueueIdleAction(std::move(steps));
        return menu.TrackPopupMenu(flags | TPM_LEFTALIGN | TPM_RIGHTBUTTON, 100, 100, &owner);
    }
    OwnerWnd owner;
    CMenu menu;
};

TEST_F(MenuTest, StatesAndItems)
{
    EXPECT_EQ(menu.GetMenuItemCount(), 6u);
    EXPECT_EQ(menu.GetMenuItemID(0), 2413u);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u); // a separator
    EXPECT_EQ(menu.GetMenuItemID(4), static_cast<UINT>(-1)); // a submenu
    EXPECT_TRUE(menu.GetMenuState(2414, MF_BYCOMMAND) & MF_CHECKED);
    // CheckMenuItem returns the state before the change, so unchecking Beta answers MF_CHECKED.
    // For an id that is not in the menu it returns -1, as the last check shows.
    EXPECT_EQ(menu.CheckMenuItem(2414, MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
    EXPECT_FALSE(menu.GetMenuState(2414, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(2415, MF_BYCOMMAND) & MF_GRAYED);
    // Commands are found in submenus too.
    EXPECT_EQ(menu.CheckMenuItem(2420, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_TRUE(menu.GetSubMenu(4)->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    CString text;
    menu.GetMenuString(2416, text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), "&Delta\tCtrl+D");
    EXPECT_EQ(menu.CheckMenuItem(9999, MF_CHECKED), static_cast<UINT>(-1));
}

TEST_F(MenuTest, KeysChooseAnEntrySkippingSeparators)
{
    int chosen = Track([] {
        UiKeyPress(VK_DOWN); // Alpha
        UiKeyPress(VK_DOWN); // Beta (the separator is passed over)
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(chosen, 2414);
    EXPECT_EQ(owner.initPopups, 1);
    // The menu is gone and nothing was posted with TPM_RETURNCMD.
    EXPECT_EQ(FindWindow("#32768", nullptr), nullptr);
    UiPumpUntilIdle();
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(MenuTest, GreyedEntriesCannotBeChosenAndEscapeCancels)
{
    int chosen = Track([] {
        UiKeyPress(VK_UP); // Delta, from the bottom
        UiKeyPress(VK_UP); // More
        UiKeyPress(VK_UP); // Gamma (greyed)
        UiKeyPress(VK_RETURN);
        // Escape closes the menu if Return on the greyed entry has left it open. A result of 0
        // means that no entry was chosen.
        UiKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(chosen, 0);
}

TEST_F(MenuTest, MnemonicsAndSubmenus)
{
    // One letter both finds the entry and chooses it, with no Return needed.
    EXPECT_EQ(Track([] { UiTypeText("d"); }), 2416);
    // The letter opens the submenu with its first entry already selected, so Return alone picks
    // Inner. Popup openings then add up to three: the main menu in each run, and the submenu.
    EXPECT_EQ(Track([] {
        UiTypeText("m");
        UiKeyPress(VK_RETURN); // the first entry of the opened submenu
    }),
        2420);
    // Opening the submenu asked the owner to prepare it as well.
    EXPECT_GE(owner.initPopups, 3);
}

TEST_F(MenuTest, AClickChoosesAndAClickElsewhereCancels)
{
    int chosen = Track([] {
        HWND popup = FindWindow("#32768", nullptr);
        ASSERT_NE(popup, nullptr);
        // With left alignment and the default top alignment, the popup's corner sits exactly at
        // the point given to TrackPopupMenu.
        RECT r = WindowRectOf(popup);
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 100);
        UiClick(popup, 20, 8); // within the first entry
    });
    EXPECT_EQ(chosen, 2413);
    chosen = Track([] { UiClick(nullptr, 700, 600); });
    EXPECT_EQ(chosen, 0);
}

TEST_F(MenuTest, WithoutReturnCmdTheCommandIsPostedToTheOwner)
{
    // With no TPM_RETURNCMD the result is only success or failure, not an id.
    BOOL ok = Track(
        [] {
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_RETURN);
        },
        0);
    EXPECT_TRUE(ok);
    // The command is posted, not sent, so it is still waiting in the queue here and reaches
    // OnCommand only during the pump that follows.
    EXPECT_TRUE(owner.commands.empty());
    UiPumpUntilIdle();
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0], 2413u);
}

TEST_F(MenuTest, MenusComeFromTheResourceTable)
{
    // The nesting is written as a flat list: MF_POPUP opens a level and MF_END marks its last
    // entry. The popup holds One, the separator and Two, so Two is at position 2.
    MenuResourceItem items[] = {
        { MF_POPUP, 0, "Popup" },
        { MF_STRING, 100, "One" },
        { MF_SEPARATOR, 0, nullptr },
        { MF_STRING | MF_END, 101, "Two" },
    };
    ASSERT_TRUE(RegisterMenuResource(9301, items, 4));
    CMenu loaded;
    ASSERT_TRUE(loaded.LoadMenu(9301));
    CMenu* popup = loaded.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3u);
    EXPECT_EQ(popup->GetMenuItemID(2), 101u);
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(9399));
    UnregisterResource(9301);
}

} // namespace kw_menu_test
using namespace kw_menu_test;
