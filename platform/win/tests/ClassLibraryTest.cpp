// The class library's routing of window messages: colours asked of the
// parent (and reflected to the control), help requests, registered and
// user messages in message tables, timers and thread messages of the
// application object.
#include "WinTestSupport.h"

namespace kw_class_library_test {

enum : UINT {
    kColours = 9501,
    kPlainEdit = 1501,
    kTintedEdit,
};

DialogTemplate MakeColours()
{
    DialogTemplate t;
    t.id = kColours;
    t.cx = 120;
    t.cy = 50;
    t.fontFace = "Tahoma";
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | WS_VISIBLE;
    // Both boxes are 14 units high, so the plain one spans 5 to 19 and the tinted one 25 to 39,
    // and they never overlap.
    for (UINT id : { kPlainEdit, kTintedEdit }) {
        DialogItemTemplate e;
        e.className = "Edit";
        e.id = id;
        e.x = 5;
        e.y = id == kPlainEdit ? 5 : 25;
        e.cx = 100;
        e.cy = 14;
        e.style = WS_VISIBLE | WS_TABSTOP;
        e.exStyle = WS_EX_CLIENTEDGE;
        t.items.push_back(e);
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeColours);

const COLORREF kYellow = RGB(255, 255, 160);
const COLORREF kPink = RGB(255, 200, 200);
// The number is handed out at run time, so it can't be a compile-time constant. The message map
// therefore lists it with ON_REGISTERED_MESSAGE, while the WM_USER message uses ON_MESSAGE.
UINT g_userMessage = RegisterWindowMessage("ObsToolbarUpdate_Message");

// An edit box that chooses its own colours (reflected WM_CTLCOLOR).
class TintedEdit : public CEdit {
public:
    TintedEdit()
        : m_brush(kPink)
    {
    }
    // The brush fills the box and SetBkColor colours the cells behind the text, so both must be
    // the same pink. The caller uses the handle after this returns, which is why the brush is a
    // member and not a local.
    HBRUSH CtlColor(CDC* dc, UINT)
    {
        dc->SetBkColor(kPink);
        return static_cast<HBRUSH>(m_brush.GetSafeHandle());
    }

private:
    CBrush m_brush;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TintedEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class ColourDialog : public CDialog {
public:
    ColourDialog()
        : CDialog(kColours)
        , m_yellow(kYellow)
    {
    }
    int helps = 0;
    int helpCtrl = 0;
    int userMessages = 0;
    WPARAM lastUser = 0;
    int timers = 0;
    TintedEdit tinted;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        tinted.SubclassDlgItem(kTintedEdit, this);
        return TRUE;
    }

protected:
    // The base runs first because it passes the question on to the child, which is how TintedEdit
    // gets to answer. Its brush is returned untouched, and just the plain box gets the yellow one.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
    {
        HBRUSH hbr = CDialog::OnCtlColor(dc, wnd, ctlColor);
        if (ctlColor == CTLCOLOR_EDIT && wnd->GetDlgCtrlID() == static_cast<int>(kPlainEdit)) {
            dc->SetBkColor(kYellow);
            return static_cast<HBRUSH>(m_yellow.GetSafeHandle());
        }
        return hbr;
    }
    afx_msg BOOL OnHelpInfo(HELPINFO* info)
    {
        ++helps;
        helpCtrl = info->iCtrlId;
        return TRUE;
    }
    // Two map entries lead here. The odd result 7 lets a sender check that the handler's return
    // value travels back through SendMessage.
    afx_msg LRESULT OnUser(WPARAM wParam, LPARAM)
    {
        ++userMessages;
        lastUser = wParam;
        return 7;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id == 5)
            ++timers;
    }
    CBrush m_yellow;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColourDialog, CDialog)
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_REGISTERED_MESSAGE(g_userMessage, OnUser)
ON_MESSAGE(WM_USER + 5, OnUser)
ON_WM_TIMER()
END_MESSAGE_MAP()

class ClassLibraryTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(dlg.Create(kColours));
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        // The window has to go before the base fixture takes down what it set up.
        dlg.DestroyWindow();
        WinTest::TearDown();
    }
    ColourDialog dlg;
};

TEST_F(ClassLibraryTest, ControlsPaintWithTheColoursTheirParentOrTheyChoose)
{
    HWND plain = dlg.GetDlgItem(kPlainEdit)->m_hWnd;
    RECT r = ClientRectOf(plain);
    // The box is empty, so a pixel three in from the bottom right corner shows background and not
    // text or border.
    EXPECT_EQ(UiRenderedPixel(plain, r.right - 3, r.bottom - 3), kYellow);
    RECT t = ClientRectOf(dlg.tinted.m_hWnd);
    EXPECT_EQ(UiRenderedPixel(dlg.tinted.m_hWnd, t.right - 3, t.bottom - 3), kPink);
}

TEST_F(ClassLibraryTest, F1AsksForHelpAboutTheFocusedControl)
{
    ::SetFocus(dlg.GetDlgItem(kPlainEdit)->m_hWnd);
    UiKeyPress(VK_F1);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.helps, 1);
    EXPECT_EQ(dlg.helpCtrl, static_cast<int>(kPlainEdit));
}

TEST_F(ClassLibraryTest, RegisteredAndUserMessagesReachTheirHandlers)
{
    // SendMessage runs the handler before it returns, while the posted message waits for the pump.
    // The handler thus sees 3 first and 4 second, and lastUser ends as 4.
    EXPECT_EQ(dlg.SendMessage(g_userMessage, 3, 0), 7);
    dlg.PostMessage(WM_USER + 5, 4, 0);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.userMessages, 2);
    EXPECT_EQ(dlg.lastUser, 4u);
}

TEST_F(ClassLibraryTest, TimersOfAWindowArriveAsOnTimer)
{
    dlg.SetTimer(5, 500, nullptr);
    // A 500 ms timer falls due at 500, 1000 and 1500 within these 1600 ms, which makes three
    // calls.
    UiAdvanceClock(1600);
    EXPECT_EQ(dlg.timers, 3);
    // Destroying the window ends its timers.
    dlg.DestroyWindow();
    // A timer still running would fire at 2000 and 2500 and raise the count to 5.
    UiAdvanceClock(1000);
    EXPECT_EQ(dlg.timers, 3);
}

// The application object receives messages posted to its thread.
class ThreadApp : public CWinApp {
public:
    int seen = 0;
    LPARAM last = 0;

protected:
    afx_msg void OnWork(WPARAM, LPARAM lParam)
    {
        ++seen;
        last = lParam;
    }
    DECLARE_MESSAGE_MAP()
};
const UINT kWorkMessage = WM_APP + 7;
BEGIN_MESSAGE_MAP(ThreadApp, CWinApp)
ON_THREAD_MESSAGE(kWorkMessage, OnWork)
END_MESSAGE_MAP()

TEST_F(ClassLibraryTest, ThreadMessagesGoToTheApplicationObject)
{
    ThreadApp app;
    // A thread message carries no window handle, so no window procedure can receive it. It has to
    // be routed through the application object's ON_THREAD_MESSAGE entry.
    PostThreadMessage(GetUiThreadId(), kWorkMessage, 0, 99);
    UiPumpUntilIdle();
    EXPECT_EQ(app.seen, 1);
    EXPECT_EQ(app.last, 99);
}

} // namespace kw_class_library_test
using namespace kw_class_library_test;
