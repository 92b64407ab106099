// The dialog base: the frame layout in pixels for every button layout, the
// placement on the desktop and the hand-held screens, Enter as Tab, Escape
// that never closes, the help topic and the modeless life.
#include "DialogFrameworkTestSupport.h"

#include "platform/grid/GridCtrl.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/KeyMap.h"
#include "ui/ToolButton.h"
#include "ui/XGCaptionBar.h"
#include "ui/XGDialog.h"

namespace kw_xg_dialog_test {

enum : UINT { kTemplate = 19101, kEditFirst = 1001, kEditSecond = 1002, kEditNumber = 1003 };

DialogTemplate MakeTemplate()
{
    DialogTemplate t;
    t.id = kTemplate;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", kEditFirst, 10, 20, 100, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Edit", "", kEditSecond, 10, 40, 100, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Edit", "", kEditNumber, 10, 60, 100, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplate);

// A derived dialog as the program writes them; it can force a layout
// without the third button, which the setter would create.
class CTestDialog : public CXGDialog {
public:
    CTestDialog()
        : CXGDialog(kTemplate, nullptr)
    {
    }
    void ForceLayout(int layout) { m_buttonLayout = layout; }
};

// An application whose calculator and key pad record their calls.
class CRecordingApp : public CKestrelwickApp {
public:
    struct KeyPadCall {
        HWND edit;
        int numeric, password;
    };
    CString RunCalculator(const CString& start) override
    {
        calculatorStarts.push_back(std::string(start));
        return "12.5";
    }
    void ShowKeyPad(CWnd* edit, int numeric, int password) override
    {
        keyPads.push_back({ edit ? edit->GetSafeHwnd() : nullptr, numeric, password });
    }
    std::vector<std::string> calculatorStarts;
    std::vector<KeyPadCall> keyPads;
};

class XGDialogTest : public FrameworkTest {
protected:
    // Creates the dialog modeless with the given layout.
    void Open(CTestDialog& dlg, int layout)
    {
        dlg.SetButtonLayout(layout);
        dlg.ShowModeless(1);
        UiPumpUntilIdle();
    }
};

struct Span {
    int x, width;
};

Span SpanOf(CWnd* wnd, CWnd* parent)
{
    const CRect r = RectInParent(wnd, parent);
    return { r.left, r.Width() };
}

TEST_F(XGDialogTest, LayoutOneSplitsOkAndCancelAtThreeSixths)
{
    struct Case {
        int width;
        Span ok, cancel;
    } cases[] = {
        // d = 300 / 6 = 50: OK at 1 width 3d - 1; Cancel at 1 + 3d, up to right - 1.
        { 300, { 1, 149 }, { 151, 148 } },
        // d = 150 is limited to 120.
        { 900, { 1, 359 }, { 361, 538 } },
        // d = 320 / 6 = 53.
        { 320, { 1, 158 }, { 160, 159 } },
    };
    for (const Case& c : cases) {
        CTestDialog dlg;
        Open(dlg, 1);
        CRect client(0, 0, c.width, 200);
        dlg.ArrangeFrame(client);
        EXPECT_EQ(client, CRect(0, 20, c.width, 168)) << c.width;
        const CRect ok = RectInParent(dlg.GetButton1(), &dlg);
        EXPECT_EQ(ok.left, c.ok.x) << c.width;
        EXPECT_EQ(ok.Width(), c.ok.width) << c.width;
        EXPECT_EQ(ok.top, 167);
        EXPECT_EQ(ok.Height(), 32);
        const Span cancel = SpanOf(dlg.GetButton2(), &dlg);
        EXPECT_EQ(cancel.x, c.cancel.x) << c.width;
        EXPECT_EQ(cancel.width, c.cancel.width) << c.width;
        EXPECT_EQ(RectInParent(dlg.GetCaptionBar(), &dlg), CRect(0, 0, c.width, 20));
        dlg.CloseModeless();
    }
}

TEST_F(XGDialogTest, OtherLayoutsPlaceTheirButtons)
{
    // All on a 300 by 200 client: d = 50, 0.4 W = 120, 0.2 W = 60.
    {
        CTestDialog dlg;
        Open(dlg, 0);
        EXPECT_EQ(dlg.GetButton1(), nullptr);
        EXPECT_EQ(dlg.GetButton2(), nullptr);
        CRect client(0, 0, 300, 200);
        dlg.ArrangeFrame(client);
        // The body keeps the bottom 32 pixels.
        EXPECT_EQ(client, CRect(0, 20, 300, 200));
    }
    {
        CTestDialog dlg;
        Open(dlg, 2);
        EXPECT_EQ(dlg.GetButton1(), nullptr);
        CRect client(0, 0, 300, 200);
        dlg.ArrangeFrame(client);
        const Span cancel = SpanOf(dlg.GetButton2(), &dlg);
        EXPECT_EQ(cancel.x, 1);
        EXPECT_EQ(cancel.width, 298);
        EXPECT_EQ(client, CRect(0, 20, 300, 168));
    }
    {
        CTestDialog dlg;
        Open(dlg, 3);
        ASSERT_NE(dlg.GetButton3(), nullptr);
        CRect client(0, 0, 300, 200);
        dlg.ArrangeFrame(client);
        EXPECT_EQ(SpanOf(dlg.GetButton1(), &dlg).x, 1);
        EXPECT_EQ(SpanOf(dlg.GetButton1(), &dlg).width, 99);
        EXPECT_EQ(SpanOf(dlg.GetButton3(), &dlg).x, 101);
        EXPECT_EQ(SpanOf(dlg.GetButton3(), &dlg).width, 99);
        EXPECT_TRUE(dlg.GetButton3()->IsWindowVisible());
        EXPECT_EQ(SpanOf(dlg.GetButton2(), &dlg).x, 201);
        EXPECT_EQ(SpanOf(dlg.GetButton2(), &dlg).width, 98);
    }
    {
        CTestDialog dlg;
        Open(dlg, 4);
        CRect client(0, 0, 300, 200);
        dlg.ArrangeFrame(client);
        EXPECT_EQ(SpanOf(dlg.GetButton1(), &dlg).x, 1);
        EXPECT_EQ(SpanOf(dlg.GetButton1(), &dlg).width, 120);
        EXPECT_EQ(SpanOf(dlg.GetButton3(), &dlg).x, 122);
        EXPECT_EQ(SpanOf(dlg.GetButton3(), &dlg).width, 60);
        EXPECT_EQ(SpanOf(dlg.GetButton2(), &dlg).x, 183);
        EXPECT_EQ(SpanOf(dlg.GetButton2(), &dlg).width, 116);
    }
}

TEST_F(XGDialogTest, WithoutTheThirdButtonCancelFollowsOk)
{
    struct Case {
        int layout;
        Span cancel;
    } cases[] = {
        { 3, { 101, 198 } }, // x0 + 2d
        { 4, { 122, 177 } }, // x0 + 0.4 W + 1
    };
    for (const Case& c : cases) {
        CTestDialog dlg;
        dlg.ForceLayout(c.layout); // layout set without the third-button flag
        dlg.ShowModeless(1);
        ASSERT_EQ(dlg.GetButton3(), nullptr);
        CRect client(0, 0, 300, 200);
        dlg.ArrangeFrame(client);
        EXPECT_EQ(SpanOf(dlg.GetButton2(), &dlg).x, c.cancel.x) << c.layout;
        EXPECT_EQ(SpanOf(dlg.GetButton2(), &dlg).width, c.cancel.width) << c.layout;
        dlg.CloseModeless();
    }
}

TEST_F(XGDialogTest, ButtonsTakeTheirTextsAndIcons)
{
    CTestDialog dlg;
    dlg.SetButton1("Store", -1);
    dlg.SetButton2("", 595);
    Open(dlg, 1);
    CString text;
    dlg.GetButton1()->GetWindowText(text);
    EXPECT_EQ(std::string(text), "Store");
    EXPECT_EQ(dlg.GetButton1()->GetIconId(), 594u);
    EXPECT_EQ(dlg.GetButton1()->GetAlign(), CImageButton::AlignIconTop);
    // An empty text shows the icon alone, in the middle of the button: the
    // Cancel cross's diagonals meet there in red.
    EXPECT_EQ(dlg.GetButton2()->GetAlign(), CImageButton::AlignIconOnly);
    UiPumpUntilIdle();
    CRect cancel;
    dlg.GetButton2()->GetClientRect(&cancel);
    EXPECT_EQ(UiRenderedPixel(dlg.GetButton2()->GetSafeHwnd(), cancel.Width() / 2, cancel.Height() / 2),
        RGB(200, 0, 0));
    EXPECT_TRUE(UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath("xg_dialog_icon_only.png").c_str()));
    EXPECT_EQ(dlg.GetButton1()->GetDlgCtrlID(), IDOK);
    EXPECT_EQ(dlg.GetButton2()->GetDlgCtrlID(), IDCANCEL);
    dlg.SetButton2("Back", -1);
    dlg.RefreshButtons();
    dlg.GetButton2()->GetWindowText(text);
    EXPECT_EQ(std::string(text), "Back");
    EXPECT_EQ(dlg.GetButton2()->GetAlign(), CImageButton::AlignIconTop);
}

TEST_F(XGDialogTest, DesktopDialogIsCentredThenOpensWhereTheLastWasMoved)
{
    app->SetLayout(1947);
    CTestDialog dlg;
    Open(dlg, 1);
    // No main window: centred on the 1024 by 768 screen.
    const int width = 320 + 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
    const int height = 240 + ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    const int x = 512 - width / 2;
    const int y = 384 - height / 2;
    EXPECT_EQ(dlg.GetPlacement(), CRect(x, y, x + width, y + height));

    // Moving the dialog remembers its client-area corner.
    dlg.MoveWindow(100, 50, width, height);
    UiPumpUntilIdle();
    CPoint corner(0, 0);
    dlg.ClientToScreen(&corner);
    int rx = 0, ry = 0;
    app->GetDialogPosition(&rx, &ry);
    EXPECT_EQ(rx, corner.x);
    EXPECT_EQ(ry, corner.y);
    dlg.CloseModeless();

    CTestDialog next;
    Open(next, 1);
    EXPECT_EQ(next.GetPlacement().TopLeft(), corner);
}

TEST_F(XGDialogTest, HandHeldDialogCoversTheMainWindow)
{
    app->SetLayout(1815);
    CWinApp winApp("dialog test");
    CWnd main;
    main.CreateEx(
        0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 10, 20, 320, 240, nullptr, nullptr);
    winApp.m_pMainWnd = &main;
    CTestDialog dlg;
    Open(dlg, 1);
    EXPECT_EQ(dlg.GetPlacement(), CRect(10, 20, 330, 260));
    CRect window;
    dlg.GetWindowRect(&window);
    EXPECT_EQ(window, CRect(10, 20, 330, 260));
    dlg.CloseModeless();
    winApp.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

enum : UINT { kBodyTemplate = 19103 };

DialogTemplate MakeBodyTemplate()
{
    DialogTemplate t;
    t.id = kBodyTemplate;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem(GRIDCTRL_CLASSNAME, "", CXGDialog::IdBodyPlaceholder, 0, 14, 200, 120, WS_BORDER | WS_VSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeBodyTemplate);

TEST_F(XGDialogTest, TheBodyWindowEndsAboveTheBottomButtons)
{
    struct Case {
        int layout;
        const char* name;
    } cases[] = { { 1815, "hand-held" }, { 1947, "desktop" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetLayout(c.layout);
        CWinApp winApp("dialog test");
        CWnd main;
        main.CreateEx(
            0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 10, 20, 320, 240, nullptr, nullptr);
        winApp.m_pMainWnd = &main;
        CGridCtrl::RegisterWindowClass();
        CGridCtrl body(20, 3, 1, 0);
        CXGDialog dlg(kBodyTemplate, nullptr);
        dlg.SetBodyWindow(&body);
        dlg.ShowModeless(1);
        UiPumpUntilIdle();
        ASSERT_TRUE(body.GetSafeHwnd());
        CRect client;
        dlg.GetClientRect(&client);
        // The desktop's client area is the emulated 320 by 240 screen; the
        // window around it is larger by the frame and the title bar.
        if (c.layout == 1947) {
            EXPECT_EQ(client, CRect(0, 0, 320, 240));
        }
        const CRect bodyRect = RectInParent(&body, &dlg);
        EXPECT_EQ(bodyRect, CRect(1, 2, 1 + client.Width() - 3, client.Height() - 38));
        EXPECT_LT(bodyRect.bottom, RectInParent(dlg.GetButton1(), &dlg).top);
        dlg.CloseModeless();
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
}

// Enter in the last edit box moves on to OK and a second Enter presses it;
// Escape presses Cancel from the box. Each ends the modal run with its
// button's answer.
TEST_F(XGDialogTest, EnterMovesOnToOkAndEscapeCancelsFromAnEditBox)
{
    const struct {
        UINT key;
        int presses;
        int answer;
    } cases[] = { { VK_RETURN, 2, IDOK }, { VK_ESCAPE, 1, IDCANCEL } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CTestDialog dlg;
        HWND afterFirst = nullptr;
        HWND ok = nullptr;
        UiQueueIdleAction([&] {
            ok = dlg.GetButton1()->GetSafeHwnd();
            dlg.GetDlgItem(c.presses == 2 ? kEditNumber : kEditSecond)->SetFocus();
            UiTypeText("12");
            UiKeyPress(c.key);
            if (c.presses == 2) {
                UiPumpUntilIdle();
                afterFirst = ::GetFocus();
                UiKeyPress(c.key);
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.answer);
        if (c.presses == 2) {
            EXPECT_EQ(afterFirst, ok);
        }
    }
}

// Where there is no OK button Enter moves on to the next control, and
// where there is no Cancel button Escape leaves the dialog open.
TEST_F(XGDialogTest, WithoutTheButtonsEnterMovesOnAndEscapeKeepsTheDialog)
{
    CTestDialog dlg;
    Open(dlg, 0);
    dlg.GetDlgItem(kEditFirst)->SetFocus();
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), dlg.GetDlgItem(kEditSecond)->GetSafeHwnd());
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), dlg.GetDlgItem(kEditSecond)->GetSafeHwnd());
    dlg.CloseModeless();
}

// A disabled Cancel button is not pressed by Escape either.
TEST_F(XGDialogTest, EscapeLeavesTheDialogWhoseCancelIsDisabled)
{
    CTestDialog dlg;
    Open(dlg, 1);
    dlg.GetButton2()->EnableWindow(FALSE);
    dlg.GetDlgItem(kEditFirst)->SetFocus();
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.CloseModeless();
}

// Escape on a dropped list: a modal dialog's list closes without a choice
// and the next Escape cancels; a modeless window is left by the one Escape,
// its list closing with it on the entry it had.
TEST_F(XGDialogTest, EscapeOnADroppedListClosesItWithoutAChoice)
{
    for (const bool modal : { true, false }) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        CTestDialog dlg;
        CComboBox combo;
        bool closedFirst = false, openAfterFirst = false, leftByOne = false;
        int choice = -1;
        const auto drive = [&] {
            ASSERT_TRUE(combo.Create(
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(10, 100, 110, 200), &dlg, 1004));
            combo.AddString("First");
            combo.AddString("Second");
            combo.SetCurSel(0);
            combo.SetFocus();
            combo.ShowDropDown(TRUE);
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_ESCAPE);
            UiPumpUntilIdle();
            closedFirst = !combo.GetDroppedState();
            choice = combo.GetCurSel();
            openAfterFirst = dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible();
            if (openAfterFirst) {
                UiKeyPress(VK_ESCAPE); // closed: now Escape is the dialog's Cancel
                UiPumpUntilIdle();
            }
            leftByOne = !openAfterFirst;
        };
        if (modal) {
            UiQueueIdleAction(drive);
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        } else {
            Open(dlg, 1);
            drive();
            EXPECT_FALSE(dlg.IsWindowVisible());
            combo.DestroyWindow();
        }
        EXPECT_TRUE(closedFirst);
        EXPECT_EQ(choice, 0);
        EXPECT_EQ(openAfterFirst, modal);
        EXPECT_EQ(leftByOne, !modal);
    }
}

// An in-place editor that takes every key itself (as a grid's cell editor
// does) and counts the Escapes it got.
class CTakesEveryKey : public CEdit {
public:
    int escapes = 0;

protected:
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags)
    {
        if (ch == VK_ESCAPE)
            ++escapes;
        CEdit::OnKeyDown(ch, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTakesEveryKey, CEdit)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// A dialog without Cancel keeps Escape from closing it, but an editor that
// takes Escape itself (to give up its edit) still gets it.
TEST_F(XGDialogTest, WithoutCancelEscapeStillReachesAnEditorThatTakesIt)
{
    CTestDialog dlg;
    Open(dlg, 0);
    CTakesEveryKey editor;
    ASSERT_TRUE(editor.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 100, 110, 120), &dlg, 1005));
    editor.SetFocus();
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_EQ(editor.escapes, 1);
    EXPECT_TRUE(dlg.IsWindowVisible());
    editor.DestroyWindow();
    dlg.CloseModeless();
}

TEST_F(XGDialogTest, ModalDialogEndsByEnterOnOk)
{
    CTestDialog dlg;
    UiQueueIdleAction([&] {
        dlg.GetButton1()->SetFocus();
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(XGDialogTest, EnterOnCancelCancels)
{
    CTestDialog dlg;
    UiQueueIdleAction([&] {
        dlg.GetButton2()->SetFocus();
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(XGDialogTest, HelpTopicGetsTheHelpFolderOnce)
{
    app->SetHelpFolder("/opt/kw/help/");
    CTestDialog dlg;
    EXPECT_EQ(std::string(dlg.GetHelpTopic()), "/opt/kw/help/File_Not_Found.htm");
    EXPECT_EQ(std::string(dlg.GetFallbackHelpTopic()), "/opt/kw/help/File_Not_Found.htm");
    dlg.SetHelpTopic("Points.htm");
    EXPECT_EQ(std::string(dlg.GetHelpTopic()), "/opt/kw/help/Points.htm");
    dlg.SetHelpTopic("/opt/kw/help/Stakeout.htm");
    EXPECT_EQ(std::string(dlg.GetHelpTopic()), "/opt/kw/help/Stakeout.htm");

    app->SetHelpFolder("");
    CTestDialog plain;
    plain.SetHelpTopic("Points.htm");
    EXPECT_EQ(std::string(plain.GetHelpTopic()), "Points.htm");
}

TEST_F(XGDialogTest, MissingHelpShowsTheMessage)
{
    app->SetHelpFolder("/nonexistent-kw-help/");
    CTestDialog dlg;
    Open(dlg, 1);
    // A click on the help zone of the caption.
    dlg.RequestArrange();
    dlg.Invalidate();
    UiPumpUntilIdle();
    CRect client;
    dlg.GetClientRect(&client);
    UiClick(dlg.GetSafeHwnd(), client.right - 17 + 8, 10);
    UiPumpUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Help topics are not available.");
    EXPECT_EQ(boxCaptions[0], "Kestrelwick");
}

TEST_F(XGDialogTest, KeyPadTargetFollowsLeavingAnEdit)
{
    CTestDialog dlg;
    Open(dlg, 1);
    dlg.GetDlgItem(kEditFirst)->SetFocus();
    dlg.GetDlgItem(kEditSecond)->SetFocus();
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.GetKeyPadTarget()->GetSafeHwnd(), dlg.GetDlgItem(kEditFirst)->GetSafeHwnd());
    dlg.SendMessage(WM_USER, kEditSecond, 0);
    EXPECT_EQ(dlg.GetKeyPadTarget()->GetSafeHwnd(), dlg.GetDlgItem(kEditSecond)->GetSafeHwnd());
    // The dialog manager's own WM_USER (DM_GETDEFID, wParam 0) leaves the
    // target alone and still answers the default button.
    const LRESULT defId = dlg.SendMessage(DM_GETDEFID, 0, 0);
    EXPECT_EQ(dlg.GetKeyPadTarget()->GetSafeHwnd(), dlg.GetDlgItem(kEditSecond)->GetSafeHwnd());
    EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
}

TEST_F(XGDialogTest, ModelessOkHidesAndShowAgainReusesTheWindow)
{
    CTestDialog dlg;
    Open(dlg, 1);
    const HWND first = dlg.GetSafeHwnd();
    EXPECT_EQ(dlg.IsModelessCreated(), 1);
    UiClickCenter(dlg.GetButton1()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.GetSafeHwnd(), first);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.ShowModeless(1), 1);
    EXPECT_EQ(dlg.GetSafeHwnd(), first);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.CloseModeless();
    EXPECT_EQ(dlg.IsModelessCreated(), 0);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(XGDialogTest, CaptionShowsTheTextAndPaintsThreeZones)
{
    CTestDialog dlg;
    dlg.SetCaption("Store Point");
    Open(dlg, 1);
    EXPECT_EQ(std::string(dlg.GetCaptionBar()->GetWindowTextString()), "Store Point");
    EXPECT_EQ(dlg.GetCaptionBar()->GetZoneCount(), 3);
    dlg.SetCaption("Edit Point");
    EXPECT_EQ(std::string(dlg.GetCaptionBar()->GetWindowTextString()), "Edit Point");
    EXPECT_TRUE(UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath("xg_dialog.png").c_str()));
}

// The calculator and key pad zones of the caption strip, and the key the
// shortcut table gives the key pad, reach the application's calculator and
// key pad.
class XGDialogKeyPadTest : public XGDialogTest {
protected:
    void SetUp() override
    {
        XGDialogTest::SetUp();
        app.reset();
        auto recording = std::make_unique<CRecordingApp>();
        rec = recording.get();
        app = std::move(recording);
        AttachResourceTable();
    }
    // Clicks the middle of the caption icon `fromRight` places from the
    // strip's right end (1 help, 2 calculator, 3 key pad).
    static void ClickCaptionIcon(CTestDialog& dlg, int fromRight)
    {
        dlg.RequestArrange();
        dlg.Invalidate();
        UiPumpUntilIdle();
        CRect client;
        dlg.GetClientRect(&client);
        UiClick(dlg.GetSafeHwnd(), client.right - 17 * fromRight + 8, 10);
        UiPumpUntilIdle();
    }
    CRecordingApp* rec = nullptr;
};

TEST_F(XGDialogKeyPadTest, CalculatorZoneRunsTheCalculatorWithNoStartValue)
{
    CTestDialog dlg;
    Open(dlg, 1);
    dlg.GetDlgItem(kEditFirst)->SetWindowText("7");
    ClickCaptionIcon(dlg, 2);
    EXPECT_EQ(rec->calculatorStarts, std::vector<std::string> { "" });
    EXPECT_TRUE(rec->keyPads.empty());
    // The answer is not used: nothing in the dialog changes.
    EXPECT_EQ(std::string(dlg.GetDlgItem(kEditFirst)->GetWindowTextString()), "7");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(XGDialogKeyPadTest, KeyPadZoneOpensTheKeyPadOnTheFocusedEdit)
{
    struct Case {
        UINT edit;
        int numeric;
    };
    for (const Case c : { Case { kEditFirst, 0 }, Case { kEditNumber, 1 } }) {
        rec->keyPads.clear();
        CTestDialog dlg;
        Open(dlg, 1);
        dlg.GetDlgItem(c.edit)->SetFocus();
        ClickCaptionIcon(dlg, 3);
        ASSERT_EQ(rec->keyPads.size(), 1u) << c.edit;
        EXPECT_EQ(rec->keyPads[0].edit, dlg.GetDlgItem(c.edit)->GetSafeHwnd());
        EXPECT_EQ(rec->keyPads[0].numeric, c.numeric);
        EXPECT_EQ(rec->keyPads[0].password, 0);
        // The target was used up.
        EXPECT_EQ(dlg.GetKeyPadTarget(), nullptr);
        EXPECT_TRUE(rec->calculatorStarts.empty());
        dlg.CloseModeless();
    }
}

TEST_F(XGDialogKeyPadTest, TheKeyPadKeyOfTheShortcutTableIsConsumedAndOpensTheKeyPad)
{
    // Function 29 has no key by default: Q types into the edit.
    CTestDialog dlg;
    Open(dlg, 1);
    CWnd* edit = dlg.GetDlgItem(kEditSecond);
    edit->SetFocus();
    UiKeyPress('Q');
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(edit->GetWindowTextString()), "q");
    EXPECT_TRUE(rec->keyPads.empty());

    // Given Q, the key opens the key pad on the focused edit and types
    // nothing.
    CShortcutEntry* keyPadEntry = nullptr;
    for (int i = 0; i < CKeyMap::GetCount(); ++i)
        if (app->GetKeyMap()->GetEntry(i)->functionId == 29)
            keyPadEntry = app->GetKeyMap()->GetEntry(i);
    ASSERT_NE(keyPadEntry, nullptr);
    EXPECT_EQ(std::string(keyPadEntry->settingsKey), "SIP");
    keyPadEntry->key = 'Q';
    UiKeyPress('Q');
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(edit->GetWindowTextString()), "q");
    ASSERT_EQ(rec->keyPads.size(), 1u);
    EXPECT_EQ(rec->keyPads[0].edit, edit->GetSafeHwnd());
    EXPECT_EQ(rec->keyPads[0].numeric, 0);

    // With every shortcut disabled the key types again.
    app->GetKeyMap()->SetShortcutsDisabled(1);
    UiKeyPress('Q');
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(edit->GetWindowTextString()), "qq");
    EXPECT_EQ(rec->keyPads.size(), 1u);
}

// Soft-input types 2 and 3 toggle the soft input panel instead of opening
// the key pad; type 1 opens it only when there is a control to edit.
TEST_F(XGDialogKeyPadTest, SoftInputTypesOtherThanOneLeaveTheKeyPadClosed)
{
    for (int type : { 2, 3 }) {
        app->SetSipType(type);
        CTestDialog dlg;
        Open(dlg, 1);
        dlg.GetDlgItem(kEditFirst)->SetFocus();
        ClickCaptionIcon(dlg, 3);
        EXPECT_TRUE(rec->keyPads.empty()) << type;
        dlg.CloseModeless();
    }
    app->SetSipType(1);
    CTestDialog dlg;
    Open(dlg, 1);
    dlg.ShowKeyPad(); // no target yet
    EXPECT_TRUE(rec->keyPads.empty());
}

// A tool open over the main window (a manager, a staking dialog) runs a
// modal dialog without a parent (a notice, a question): the window layer
// gives the activation to the modal dialog's owner, the main window, when it
// closes. The tool gets it back, with the focus on the box the user was in,
// however the modal dialog was closed.
TEST_F(XGDialogTest, AToolHasTheKeysBackAfterAModalDialogItOpened)
{
    CWnd main;
    main.CreateEx(0, "Static", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0);
    app->m_pMainWnd = &main;
    CTestDialog tool;
    Open(tool, 1);
    tool.SetActiveWindow();
    tool.GetDlgItem(kEditSecond)->SetFocus();
    UiPumpUntilIdle();
    ASSERT_EQ(::GetActiveWindow(), tool.GetSafeHwnd());
    const std::function<void()> closes[] = {
        [] { UiClickCenter(ActiveDialog<CTestDialog>()->GetButton2()->GetSafeHwnd()); },
        [] { UiClickCenter(ActiveDialog<CTestDialog>()->GetButton1()->GetSafeHwnd()); },
        [] {
            ActiveDialog<CTestDialog>()->GetButton1()->SetFocus();
            UiKeyPress(VK_RETURN);
        },
    };
    int n = 0;
    for (const std::function<void()>& close : closes) {
        SCOPED_TRACE(n++);
        RunSteps({ close });
        CTestDialog notice;
        notice.SetButtonLayout(1);
        EXPECT_NE(notice.DoModal(), -1);
        UiPumpUntilIdle();
        EXPECT_EQ(::GetActiveWindow(), tool.GetSafeHwnd());
        EXPECT_EQ(::GetFocus(), tool.GetDlgItem(kEditSecond)->GetSafeHwnd());
    }
    // A tool that was hidden meanwhile is not brought back.
    RunSteps({ [&tool] {
        tool.ShowWindow(SW_HIDE);
        UiClickCenter(ActiveDialog<CTestDialog>()->GetButton2()->GetSafeHwnd());
    } });
    CTestDialog notice;
    notice.SetButtonLayout(1);
    notice.DoModal();
    UiPumpUntilIdle();
    EXPECT_NE(::GetActiveWindow(), tool.GetSafeHwnd());
    tool.DestroyWindow();
    app->m_pMainWnd = nullptr;
    main.DestroyWindow();
}

} // namespace kw_xg_dialog_test
using namespace kw_xg_dialog_test;
