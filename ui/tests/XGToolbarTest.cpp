// The tool bar base: Enter and Escape rules for bars that turn keyboard
// handling on, and unchanged keys for bars that do not.
#include "DialogFrameworkTestSupport.h"

#include "ui/XGToolbar.h"

namespace kw_xg_toolbar_test {

enum : UINT {
    kBarTemplate = 19102,
    kEditA = 1001,
    kEditB = 1002,
    kBarId = 0xE811,
    // Commands of the bar's own, apart from the IDOK and IDCANCEL that the
    // dialog manager sends for Enter and Escape.
    kEnterCommand = 5001,
    kEscapeCommand = 5002
};

// Both edits carry WS_TABSTOP, which lets a Tab step go from kEditA to kEditB, and WS_CHILD lets
// the bar live inside the frame window.
DialogTemplate MakeBarTemplate()
{
    DialogTemplate t;
    t.id = kBarTemplate;
    t.cx = 200;
    t.cy = 20;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", kEditA, 2, 2, 70, 14, WS_BORDER | WS_TABSTOP);
    t.AddItem("Edit", "", kEditB, 80, 2, 70, 14, WS_BORDER | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeBarTemplate);

// Counts the commands that reach the bar through its message map, so a test can tell one firing
// from none or two.
class CTestBar : public CXGToolbar {
public:
    int enters = 0;
    int escapes = 0;

protected:
    afx_msg void OnEnter() { ++enters; }
    afx_msg void OnEscape() { ++escapes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestBar, CXGToolbar)
ON_COMMAND(kEnterCommand, OnEnter)
ON_COMMAND(kEscapeCommand, OnEscape)
END_MESSAGE_MAP()

class XGToolbarTest : public FrameworkTest {
protected:
    // The frame must exist before the bar, which is created as its child. ASSERT_TRUE ends the
    // setup if creation fails, before the edits are looked up.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        frame.CreateEx(
            0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
        ASSERT_TRUE(bar.Create(&frame, kBarTemplate, CBRS_TOP, kBarId));
        // Replaces the IDOK and IDCANCEL defaults, so the counters move only for the commands
        // mapped in CTestBar.
        bar.m_enterCommand = kEnterCommand;
        bar.m_escapeCommand = kEscapeCommand;
        UiPumpUntilIdle();
    }

    // Builds a key message by hand instead of queueing it; the tests pass it straight to
    // PreTranslateMessage and then read wParam back to see whether it was rewritten. The target is
    // kEditA wherever the focus is, and lParam stays zero.
    MSG Key(UINT message, UINT vk)
    {
        MSG msg {};
        msg.hwnd = bar.GetDlgItem(kEditA)->GetSafeHwnd();
        msg.message = message;
        msg.wParam = vk;
        return msg;
    }

    // Declared before bar, so the bar object is destroyed first and its parent after it.
    CWnd frame;
    CTestBar bar;
};

TEST_F(XGToolbarTest, WithoutKeyboardHandlingKeysPassUnchanged)
{
    EXPECT_EQ(bar.m_keyboardHandling, 0);
    for (UINT vk : { VK_RETURN, VK_ESCAPE }) {
        MSG msg = Key(WM_KEYDOWN, vk);
        bar.PreTranslateMessage(&msg);
        EXPECT_EQ(msg.wParam, vk);
    }
    EXPECT_EQ(bar.enters, 0);
    EXPECT_EQ(bar.escapes, 0);
    // The defaults of a new bar.
    CXGToolbar fresh;
    EXPECT_EQ(fresh.m_enterCommand, static_cast<UINT>(IDOK));
    EXPECT_EQ(fresh.m_escapeCommand, static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(fresh.m_enterAsTab, 1);
    EXPECT_EQ(fresh.m_rearrange, 1);
}

TEST_F(XGToolbarTest, EnterOnTheDefaultControlFiresOnceAndSwallowsTheKeyUp)
{
    bar.m_keyboardHandling = 1;
    bar.m_defaultControl = bar.GetDlgItem(kEditA);
    bar.GetDlgItem(kEditA)->SetFocus();
    MSG down = Key(WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(bar.PreTranslateMessage(&down));
    MSG up = Key(WM_KEYUP, VK_RETURN);
    // The key up is consumed with wParam still VK_RETURN, and the count stays at 1, so only the
    // key down fires the command.
    EXPECT_TRUE(bar.PreTranslateMessage(&up));
    EXPECT_EQ(up.wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(bar.enters, 1);
}

TEST_F(XGToolbarTest, EnterElsewhereMovesOnAsTab)
{
    bar.m_keyboardHandling = 1;
    bar.m_defaultControl = bar.GetDlgItem(kEditB);
    bar.GetDlgItem(kEditA)->SetFocus();
    MSG down = Key(WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(bar.PreTranslateMessage(&down));
    EXPECT_EQ(bar.enters, 0);
    EXPECT_EQ(::GetFocus(), bar.GetDlgItem(kEditB)->GetSafeHwnd());
    // Its key up goes with it.
    MSG up = Key(WM_KEYUP, VK_RETURN);
    EXPECT_TRUE(bar.PreTranslateMessage(&up));
    EXPECT_EQ(bar.enters, 0);

    // Without Enter-as-Tab the key down stays Enter, the key up still not.
    bar.m_enterAsTab = 0;
    // The first key down moved the focus to kEditB, so it is put back on the control that is not
    // the default.
    bar.GetDlgItem(kEditA)->SetFocus();
    MSG down2 = Key(WM_KEYDOWN, VK_RETURN);
    bar.PreTranslateMessage(&down2);
    EXPECT_EQ(down2.wParam, static_cast<WPARAM>(VK_RETURN));
    // Set again so that the key up case does not depend on where the key down left the focus.
    bar.GetDlgItem(kEditA)->SetFocus();
    MSG up2 = Key(WM_KEYUP, VK_RETURN);
    bar.PreTranslateMessage(&up2);
    EXPECT_EQ(up2.wParam, static_cast<WPARAM>(VK_TAB));
}

TEST_F(XGToolbarTest, EscapeFiresTheEscapeCommandAndGoesOn)
{
    bar.m_keyboardHandling = 1;
    MSG down = Key(WM_KEYDOWN, VK_ESCAPE);
    bar.PreTranslateMessage(&down);
    EXPECT_EQ(down.wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(bar.escapes, 1);
}

TEST_F(XGToolbarTest, SizeAsksForANewLayout)
{
    // A new bar starts with this flag at 1, so it is cleared first; otherwise the check would pass
    // without any resize.
    bar.m_rearrange = 0;
    bar.SetWindowPos(nullptr, 0, 0, 300, 30, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(bar.m_rearrange, 1);
}

} // namespace kw_xg_toolbar_test
using namespace kw_xg_toolbar_test;
