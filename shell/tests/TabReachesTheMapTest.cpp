// A crew with keys alone reaches the map from the coding bar and back, on
// the desktop and on both hand-held screens: at start-up the focus is in
// the coding bar's Next ID box; Tab goes on to the map, where the map's
// keys work (the Menu Home key opens the menu), and Tab again comes round
// to the box; Shift+Tab goes the other way round.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"

namespace kw_tab_reaches_the_map_test {

using namespace kw_escape_driving;

// The next-point-ID box of the coding bar.
constexpr int kNextIdBox = 1282;

class TabReachesTheMapTest : public LayoutProjectTest {
protected:
    void SetUp() override
    {
        LayoutProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        CWnd* box = app->GetTopoToolbar1()->GetDlgItem(kNextIdBox);
        ASSERT_NE(box, nullptr);
        nextId = box->GetSafeHwnd();
        map = frame->GetProjectView()->GetSafeHwnd();
    }

    static void Press(UINT key, bool shift = false)
    {
        if (shift)
            UiKeyChord(VK_SHIFT, key);
        else
            UiKeyPress(key);
        UiPumpUntilIdle();
    }

    HWND nextId = nullptr;
    HWND map = nullptr;
};

TEST_P(TabReachesTheMapTest, TabGoesFromTheNextIdBoxToTheMapAndRound)
{
    ::SetFocus(nextId);
    UiPumpUntilIdle();
    ASSERT_EQ(::GetFocus(), nextId);
    for (bool back : { false, true }) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        Press(VK_TAB, back);
        EXPECT_EQ(::GetFocus(), map);
        Press(VK_TAB, back);
        EXPECT_EQ(::GetFocus(), nextId);
    }
    EXPECT_EQ(frame->GetToolbarMode(), 3);
}

TEST_P(TabReachesTheMapTest, FromTheMapTheMenuKeyOpensTheMenu)
{
    ::SetFocus(nextId);
    UiPumpUntilIdle();
    Press(VK_TAB);
    ASSERT_EQ(::GetFocus(), map);
    bool menu = false;
    UiQueueIdleAction([&] {
        if (auto* page = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
            menu = true;
            page->EndDialog(IDOK);
        }
    });
    Press('H');
    EXPECT_TRUE(menu);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TabReachesTheMapTest, ::testing::ValuesIn(kLayouts), LayoutName);

} // namespace kw_tab_reaches_the_map_test
