// A modal dialog or question that a command opens from a dialog beside the
// main window (a tool over the map): it stands in front of that dialog and
// alone takes the keys and the activation until it ends, whatever raises
// or activates the dialog behind it meanwhile; one Enter presses its focused
// button; afterwards the focus is back on the control that opened it. The
// windows a window owns stay above it however it is moved in the Z order.
#include "WinTestSupport.h"

#include "platform/win/MessageBoxWindow.h"

#include <functional>

namespace kw_modal_dialog_over_its_opener_test {

enum : UINT {
    kToolTemplate = 9301,
    kAskTemplate = 9302,
    kToolBox = 1301,
    kToolGo = 1302,
    kToolAsk = 1303,
};

void AddControl(DialogTemplate& t, const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style)
{
    DialogItemTemplate i;
    i.className = cls;
    i.text = text;
    i.id = id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.style = style | WS_VISIBLE;
    t.items.push_back(i);
}

// The tool: a box and two buttons, the first opening a dialog, the second
// asking a question.
DialogTemplate MakeToolTemplate()
{
    DialogTemplate t;
    t.id = kToolTemplate;
    t.cx = 160;
    t.cy = 80;
    t.caption = "Point Staking";
    t.fontFace = "Tahoma";
    AddControl(t, "Edit", "", kToolBox, 7, 7, 80, 14, WS_BORDER | WS_TABSTOP);
    AddControl(t, "Button", "Stake", kToolGo, 7, 50, 60, 14, BS_PUSHBUTTON | WS_TABSTOP);
    AddControl(t, "Button", "Delete", kToolAsk, 80, 50, 60, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeToolTemplate);

// The dialog the command opens: a check box first in the Tab order, the
// focus given to Continue.
DialogTemplate MakeAskTemplate()
{
    DialogTemplate t;
    t.id = kAskTemplate;
    t.cx = 120;
    t.cy = 60;
    t.caption = "Staking Point 3";
    t.fontFace = "Tahoma";
    AddControl(t, "Button", "Auto Rotate", 1401, 7, 7, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    AddControl(t, "Button", "Continue", IDOK, 7, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    AddControl(t, "Button", "Cancel", IDCANCEL, 63, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAskTemplate);

class TurnDialog : public CDialog {
public:
    explicit TurnDialog(CWnd* parent)
        : CDialog(kAskTemplate, parent)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        GetDlgItem(IDOK)->SetFocus();
        return FALSE;
    }
};

// Where the command's dialog stood and what reached what while it ran.
struct Seen {
    bool active = false;
    bool aboveTool = false;
    bool toolDisabled = false;
    bool continueFocused = false;
    bool toolRaisedStaysBehind = false;
    bool toolActivatedStaysBehind = false;
    bool toolBoxRefusesFocus = false;
    int answer = 0;
};

// Whether `upper` is drawn above `lower` among the top-level windows.
bool DrawnAbove(HWND upper, HWND lower)
{
    for (HWND w = ::GetTopWindow(nullptr); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w == upper)
            return true;
        if (w == lower)
            return false;
    }
    return false;
}

// The tool beside the main window; its Stake opens the turning dialog for
// a bar of the main window (a child, as the stake bar is), its Delete asks.
class ToolDialog : public CDialog {
public:
    ToolDialog(CWnd* main, CWnd* bar)
        : CDialog(kToolTemplate, main)
        , m_bar(bar)
    {
    }
    Seen seen;

protected:
    // What stands where inside the dialog's loop, then what the program or
    // another window may do to the tool meanwhile, then one Enter.
    void LookThenEnter(HWND dialog)
    {
        const HWND tool = GetSafeHwnd();
        seen.active = ::GetActiveWindow() == dialog;
        seen.aboveTool = DrawnAbove(dialog, tool);
        seen.toolDisabled = !::IsWindowEnabled(tool);
        HWND focus = ::GetFocus();
        seen.continueFocused = focus != nullptr && ::GetParent(focus) == dialog
            && (::GetDlgCtrlID(focus) == IDOK || ::GetDlgCtrlID(focus) == IDNO);
        ::SetWindowPos(tool, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
        seen.toolRaisedStaysBehind = DrawnAbove(dialog, tool);
        ::SetActiveWindow(tool);
        seen.toolActivatedStaysBehind = ::GetActiveWindow() == dialog;
        const HWND box = ::GetDlgItem(tool, kToolBox);
        ::SetFocus(box);
        seen.toolBoxRefusesFocus = ::GetFocus() != box;
        UiKeyPress(VK_RETURN);
    }

    afx_msg void OnStake()
    {
        TurnDialog turn(m_bar);
        UiQueueIdleAction([this] { LookThenEnter(::GetActiveWindow()); });
        seen.answer = static_cast<int>(turn.DoModal());
    }
    afx_msg void OnDelete()
    {
        UiQueueIdleAction([this] {
            LookThenEnter(FindWindow("#32770", "Quorrin"));
        });
        seen.answer = RunMessageBoxWindow(m_bar->GetSafeHwnd(), "Delete attribute?", "Quorrin",
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_bar;
};

BEGIN_MESSAGE_MAP(ToolDialog, CDialog)
ON_BN_CLICKED(kToolGo, OnStake)
ON_BN_CLICKED(kToolAsk, OnDelete)
END_MESSAGE_MAP()

class ModalDialogOverItsOpener : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "Kestrelwick", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
            800, 600, nullptr, nullptr));
        ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 500, 800, 60,
            main.GetSafeHwnd(), nullptr));
        tool = std::make_unique<ToolDialog>(&main, &bar);
        ASSERT_TRUE(tool->Create(kToolTemplate, &main));
        tool->ShowWindow(SW_SHOW);
        tool->SetActiveWindow();
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        tool.reset();
        main.DestroyWindow();
        WinTest::TearDown();
    }

    // The tool's button by Tab and Enter, as a crew without a stylus does.
    void PressByKeys(UINT id)
    {
        const HWND button = ::GetDlgItem(tool->GetSafeHwnd(), static_cast<int>(id));
        for (int i = 0; i < 6 && ::GetFocus() != button; ++i) {
            UiKeyPress(VK_TAB);
            UiPumpUntilIdle();
        }
        ASSERT_EQ(::GetFocus(), button);
        UiKeyPress(VK_RETURN);
        UiPumpUntilIdle();
    }

    void ExpectInFrontAndAlone(const Seen& seen)
    {
        EXPECT_TRUE(seen.active);
        EXPECT_TRUE(seen.aboveTool);
        EXPECT_TRUE(seen.toolDisabled);
        EXPECT_TRUE(seen.continueFocused);
        EXPECT_TRUE(seen.toolRaisedStaysBehind);
        EXPECT_TRUE(seen.toolActivatedStaysBehind);
        EXPECT_TRUE(seen.toolBoxRefusesFocus);
    }

    CWnd main;
    CWnd bar;
    std::unique_ptr<ToolDialog> tool;
};

TEST_F(ModalDialogOverItsOpener, ADialogOpenedForABarStandsInFrontOfTheToolAndOneEnterEndsIt)
{
    PressByKeys(kToolGo);
    ExpectInFrontAndAlone(tool->seen);
    EXPECT_EQ(tool->seen.answer, IDOK);
    // The tool is back as it was: enabled, active, its button focused.
    EXPECT_TRUE(tool->IsWindowEnabled());
    EXPECT_EQ(::GetActiveWindow(), tool->GetSafeHwnd());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(tool->GetSafeHwnd(), kToolGo));
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(ModalDialogOverItsOpener, AQuestionAskedForABarStandsInFrontOfTheToolAndEnterKeepsTheAnswerItOpensOn)
{
    PressByKeys(kToolAsk);
    ExpectInFrontAndAlone(tool->seen);
    EXPECT_EQ(tool->seen.answer, IDNO);
    EXPECT_TRUE(tool->IsWindowEnabled());
    EXPECT_EQ(::GetActiveWindow(), tool->GetSafeHwnd());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(tool->GetSafeHwnd(), kToolAsk));
}

TEST_F(ModalDialogOverItsOpener, ACommandFromTheMainWindowOpensItsDialogOverTheMainWindowAlone)
{
    // With the main window active (a bar's command) the dialog belongs to
    // the main window; the tool beside it was not its opener.
    main.SetActiveWindow();
    UiPumpUntilIdle();
    bool mainDisabled = false;
    bool toolEnabled = false;
    UiQueueIdleAction([&] {
        mainDisabled = !main.IsWindowEnabled();
        toolEnabled = tool->IsWindowEnabled() != FALSE;
        UiKeyPress(VK_ESCAPE);
    });
    TurnDialog turn(&bar);
    EXPECT_EQ(turn.DoModal(), IDCANCEL);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(toolEnabled);
    EXPECT_TRUE(main.IsWindowEnabled());
}

// A progress window owned by a dialog the main window owns: raising the
// main window or the dialog, their owners' places kept or not, leaves it
// in front.
TEST_F(ModalDialogOverItsOpener, WindowsOwnedThroughOthersStayAboveThemWhateverRaisesTheOwner)
{
    CWnd progress;
    ASSERT_TRUE(progress.CreateEx(0, AfxRegisterWndClass(0), "Importing", WS_POPUP | WS_BORDER | WS_VISIBLE, 300,
        200, 190, 130, tool->GetSafeHwnd(), nullptr));
    UiPumpUntilIdle();
    const HWND mainHwnd = main.GetSafeHwnd();
    const HWND toolHwnd = tool->GetSafeHwnd();
    const HWND progressHwnd = progress.GetSafeHwnd();
    const struct {
        const char* what;
        HWND raised;
        UINT flags;
    } raises[] = {
        { "main window", mainHwnd, 0 },
        { "main window, owner order kept", mainHwnd, SWP_NOOWNERZORDER },
        { "tool, owner order kept", toolHwnd, SWP_NOOWNERZORDER },
        { "main window without activation", mainHwnd, SWP_NOOWNERZORDER | SWP_NOACTIVATE },
    };
    for (const auto& raise : raises) {
        SCOPED_TRACE(raise.what);
        ::SetWindowPos(raise.raised, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | raise.flags);
        UiPumpUntilIdle();
        EXPECT_TRUE(DrawnAbove(progressHwnd, toolHwnd));
        EXPECT_TRUE(DrawnAbove(toolHwnd, mainHwnd));
        EXPECT_EQ(::GetTopWindow(nullptr), progressHwnd);
    }
    progress.DestroyWindow();
}

} // namespace kw_modal_dialog_over_its_opener_test
