// The point-ID edit box: the action set and its key-pad-only rule, the
// click hint, actions that run at once, the menu of several actions and the
// instrument's message.
#include "DialogFrameworkTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "platform/win/DialogTemplate.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

#include <cstdlib>

namespace kw_point_id_edit_test {

// The IDs serve twice: for the boxes created on a bare window in the fixture below and for the
// edits of the tool dialog's template further down.
enum : UINT { kEditId = 5001, kNextId = 5002 };

// Puts a CPointIdEdit and a plain edit on one visible host window. The plain edit is the only
// other tab stop, so it is where the focus must land whenever a result moves on from the box.
// Clicks, keys and pumped messages drive the box, and the tests read back its text, action set and
// last action.
class PointIdEditTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        host.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        // The client area is at most 100 by 20 pixels, so the clicks further down at x 20 or 80
        // and y 10 fall inside the box.
        ASSERT_TRUE(edit.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 110, 30), &host, kEditId));
        ASSERT_TRUE(next.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 40, 110, 60), &host, kNextId));
    }
    std::string Text() { return std::string(edit.GetWindowTextString()); }

    // Declared before the boxes, so it is destroyed after them: members are destroyed in reverse
    // order, and the parent object outlives its children.
    CWnd host;
    CPointIdEdit edit;
    CEdit next;
};

// The calculator bit given along with the key-pad-only bit is dropped, and the set reads back as
// the plain key pad action rather than as the bits that were passed in.
TEST_F(PointIdEditTest, KeyPadOnlyBitMeansKeyPadAlone)
{
    edit.SetActions(CPointIdEdit::ActionKeyPadOnly | CPointIdEdit::ActionCalculator, nullptr);
    EXPECT_EQ(edit.GetActions(), CPointIdEdit::ActionKeyPad);
    // With a null window passed to SetActions, the result window is the box's parent.
    EXPECT_EQ(edit.GetResultWindow(), &host);
}

// The click setting picks the hint: 2 gives "[Click]", 3 gives "[Dbl Click]", and 1 gives none.
// The hint is also the window text of an empty box, so code that reads the text directly gets the
// hint as if it had been typed.
TEST_F(PointIdEditTest, HintFollowsTheClickSetting)
{
    struct Case {
        int mode;
        const char* hint;
    } cases[] = { { 2, "[Click]" }, { 3, "[Dbl Click]" }, { 1, "" } };
    for (const Case& c : cases) {
        CPointIdEdit box;
        box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 70, 100, 90), &host, 6000 + c.mode);
        // Set before SetActions, because the hint is expected to match the setting as soon as the
        // actions are given.
        app->SetExtendedEditMode(c.mode);
        box.SetActions(CPointIdEdit::ActionPointMap, nullptr);
        EXPECT_EQ(std::string(box.GetHint()), c.hint);
        EXPECT_EQ(std::string(box.GetWindowTextString()), c.hint);
        box.DestroyWindow();
    }
}

// The hint is real window text, so it has to go when the focus arrives; otherwise typing "17"
// would mix with it.
TEST_F(PointIdEditTest, FocusEmptiesABoxHoldingOnlyTheHint)
{
    app->SetExtendedEditMode(3);
    edit.SetActions(CPointIdEdit::ActionPointList, nullptr);
    EXPECT_EQ(Text(), "[Dbl Click]");
    edit.SetFocus();
    EXPECT_EQ(Text(), "");
    UiTypeText("17");
    UiPumpUntilIdle();
    EXPECT_EQ(Text(), "17");
    // A hint that was typed after is cut off by the text without hint.
    edit.SetWindowText("17[Dbl Click]");
    // Reading through GetTextWithoutHint leaves the window text alone and gives back the part
    // before the hint: "17[Dbl Click]" yields "17".
    CString text;
    edit.GetTextWithoutHint(text);
    EXPECT_EQ(std::string(text), "17");
}

// One action in the set needs no menu here: a single click under setting 2 writes the default text
// directly.
TEST_F(PointIdEditTest, DefaultAloneIsWrittenAtOnceOnAClick)
{
    app->SetExtendedEditMode(2);
    edit.SetActions(CPointIdEdit::ActionDefault, nullptr);
    edit.SetDefaultText("1000");
    UiClick(edit.GetSafeHwnd(), 80, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(), "1000");
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionDefault);
}

// Under setting 1 neither a single nor a double click starts the action, so the default text stays
// unwritten even though it is set.
TEST_F(PointIdEditTest, ClickSettingNoneRunsNothing)
{
    app->SetExtendedEditMode(1);
    edit.SetActions(CPointIdEdit::ActionDefault, nullptr);
    edit.SetDefaultText("1000");
    UiClick(edit.GetSafeHwnd(), 20, 10);
    UiDoubleClick(edit.GetSafeHwnd(), 20, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(std::string(edit.GetHint()), "");
}

TEST_F(PointIdEditTest, SeveralActionsShowTheMenu)
{
    edit.SetActions(CPointIdEdit::ActionDefault | CPointIdEdit::ActionPointMap, nullptr);
    edit.SetDefaultText("5");
    // Queued before RunAction, since the menu holds that call until it is closed. The keys have to
    // be sent from inside the menu's own loop.
    UiQueueIdleAction([&] {
        // The popup menu is open: choose its second entry, "Default".
        UiKeyPress(VK_DOWN);
        // Nothing is highlighted when the menu opens: the first Down lands on the map entry, this
        // one on "Default".
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_RETURN);
    });
    edit.RunAction(1);
    UiPumpUntilIdle();
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionDefault);
    EXPECT_EQ(Text(), "5");

    // Leaving the menu by Escape resets the last action to 0, so the ActionDefault of the run
    // before does not linger.
    UiQueueIdleAction([] { UiKeyPress(VK_ESCAPE); });
    edit.RunAction(2);
    EXPECT_EQ(edit.GetLastAction(), 0);
}

// A nonzero wParam is no distance for the box: the text stays, and no request becomes pending.
TEST_F(PointIdEditTest, InstrumentMessageWithNonZeroWParamChangesNothing)
{
    edit.SetWindowText("12");
    edit.SendMessage(CPointIdEdit::ObservationMessage(), 1, 0);
    EXPECT_EQ(Text(), "12");
    EXPECT_EQ(edit.IsObservationPending(), 0);
}

// Read-only takes away the tab stop together with setting ES_READONLY, and both are undone when it
// is switched off. The mask character follows the password flag in the same way, from '*' back to
// 0.
TEST_F(PointIdEditTest, ReadOnlyLeavesTheTabOrderAndPasswordMasks)
{
    edit.SetReadOnly(TRUE);
    EXPECT_FALSE(edit.GetStyle() & WS_TABSTOP);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    edit.SetReadOnly(FALSE);
    EXPECT_TRUE(edit.GetStyle() & WS_TABSTOP);
    edit.SetPassword(TRUE);
    EXPECT_EQ(edit.GetPasswordChar(), '*');
    edit.SetPassword(FALSE);
    EXPECT_EQ(edit.GetPasswordChar(), 0);
}

// The text and the number are handed over separately, and the box keeps the number as given
// instead of reading it back from the text.
TEST_F(PointIdEditTest, ReceivedValueIsWrittenAndKept)
{
    edit.ReceiveValue("45.5000", 45.5);
    EXPECT_EQ(Text(), "45.5000");
    EXPECT_DOUBLE_EQ(edit.GetReceivedValue(), 45.5);
    // The count restarts with the result: writing the text is one update.
    EXPECT_LE(edit.GetUpdateCount(), 1);
}

// ---- actions through the services of the shell, the instrument and the
// store point dialog ---------------------------------------------------------------------------

// The main frame's tools as the box sees them: what was asked, and a point
// list that answers with a chosen point.
class FakeFrame : public CMainFrame {
public:
    CWnd* GetActiveToolbar() const override { return activeToolbar; }
    // Counts the call and applies nothing. The mode itself is still stored by the base class, so a
    // test can check separately that the mode was put back and that it was applied.
    void ApplyToolbarMode() override { ++applied; }
    // Records the request and opens nothing. The tests play the tool's answer themselves by
    // calling ReceiveValue on the box.
    void ShowInverseToolbar(int open, CCgPoint*, CPointIdEdit* requester, int kind) override
    {
        inverseOpen = open;
        inverseRequester = requester;
        inverseKind = kind;
    }
    CSelectPointToolbar* ShowPointChooser(int open, const CString& prompt, const CString& startText,
        PointChosenCallback callback, int option, CPointIdEdit* requester) override
    {
        chooserOpen = open;
        chooserPrompt = std::string(prompt);
        chooserStart = std::string(startText);
        chooserCallback = callback;
        chooserOption = option;
        chooserRequester = requester;
        return nullptr;
    }
    // Answers at once with the point the test supplied; null stands for a list closed without a
    // choice. The test keeps ownership of the point.
    CCgPoint* PickPointFromDatabase() override
    {
        ++listShown;
        return listAnswer;
    }

    CWnd* activeToolbar = nullptr;
    int applied = 0;
    int inverseOpen = 0;
    CPointIdEdit* inverseRequester = nullptr;
    int inverseKind = 0;
    int chooserOpen = 0;
    std::string chooserPrompt;
    std::string chooserStart;
    PointChosenCallback chooserCallback = nullptr;
    int chooserOption = 0;
    CPointIdEdit* chooserRequester = nullptr;
    int listShown = 0;
    CCgPoint* listAnswer = nullptr;
};

// The calculator and the key pad as the box sees them.
class FakeApp : public CKestrelwickApp {
public:
    // The frame is a member of the application object, so it lives exactly as long as the
    // application does.
    CMainFrame* GetMainFrame() override { return &frame; }
    // An empty answer stands for a calculator left without taking a result.
    CString RunCalculator(const CString& start) override
    {
        calculatorStart = std::string(start);
        ++calculatorRuns;
        return calculatorAnswer;
    }
    void ShowKeyPad(CWnd* window, int numeric, int password) override
    {
        keyPadWindow = window;
        keyPadNumeric = numeric;
        keyPadPassword = password;
        ++keyPadRuns;
        // As the key pad's OK: the text, then the focus on as Tab moves it.
        window->SetWindowText("42");
        // Moves the focus before returning, so a box that opens the key pad finds the text already
        // written and the focus already gone.
        if (CWnd* next = window->GetParent()->GetNextDlgTabItem(window))
            next->SetFocus();
    }

    FakeFrame frame;
    std::string calculatorStart;
    int calculatorRuns = 0;
    CString calculatorAnswer;
    CWnd* keyPadWindow = nullptr;
    // Starts at -1, as the flag checked later is 1: a key pad that was never opened cannot pass
    // for one opened with a flag of 0 or 1.
    int keyPadNumeric = -1;
    int keyPadPassword = -1;
    int keyPadRuns = 0;
};

// Runs the box against the fake application and frame. The base set-up comes first and makes the
// windows; then the fake takes the application's place, and the single-click setting is chosen so
// that one click starts an action.
class PointIdEditActions : public PointIdEditTest {
protected:
    void SetUp() override
    {
        PointIdEditTest::SetUp();
        auto fake = std::make_unique<FakeApp>();
        // Taken before the move, which leaves `fake` null. The base fixture's `app` owns the
        // object; this pointer only gives access to the recorded calls.
        fakeApp = fake.get();
        app = std::move(fake);
        AttachResourceTable();
        app->SetExtendedEditMode(2);
    }
    // A click on the box, as the single-click setting runs actions.
    void Click(int x = 80) { UiClick(edit.GetSafeHwnd(), x, 10); }
    bool FocusOn(const CWnd& wnd) { return ::GetFocus() == wnd.GetSafeHwnd(); }
    // Chooses the menu entry `steps` entries after the first (skipping the
    // separator, wrapping at the end) once the menu is open.
    static void ChooseMenuEntry(int steps)
    {
        // Returns before any menu exists, so it must be called ahead of the action that opens one.
        // `steps` is captured by value because the lambda runs after this function has ended.
        UiQueueIdleAction([steps] {
            // Home fixes the starting point at the first entry, so the count of Down keys does not
            // depend on what the menu highlights when it opens.
            UiKeyPress(VK_HOME);
            for (int i = 0; i < steps; ++i)
                UiKeyPress(VK_DOWN);
            UiKeyPress(VK_RETURN);
        });
    }

    FakeApp* fakeApp = nullptr;
};

// Covers both ends of a calculator run: a result replaces the text and sends the focus to the next
// box, while an empty answer keeps "12.25" and brings the focus back.
TEST_F(PointIdEditActions, CalculatorStartsFromTheTextAndItsResultMovesOn)
{
    edit.SetActions(CPointIdEdit::ActionCalculator, nullptr);
    edit.SetWindowText("3.5");
    fakeApp->calculatorAnswer = "12.25";
    Click();
    UiPumpUntilIdle();
    EXPECT_EQ(fakeApp->calculatorRuns, 1);
    EXPECT_EQ(fakeApp->calculatorStart, "3.5");
    EXPECT_EQ(Text(), "12.25");
    EXPECT_TRUE(FocusOn(next));

    // Nothing taken: the text stays and the focus is back in the box.
    fakeApp->calculatorAnswer = "";
    UiAdvanceClock(2000); // not a double click
    Click();
    UiPumpUntilIdle();
    EXPECT_EQ(fakeApp->calculatorRuns, 2);
    EXPECT_EQ(Text(), "12.25");
    EXPECT_TRUE(FocusOn(edit));
}

TEST_F(PointIdEditActions, KeyPadOnlyWithCalculatorOpensTheKeyPadAtOnce)
{
    // The key pad's two flags come from the box itself: the ES_NUMBER style arrives as numeric 1,
    // and the password setting below as password 1.
    edit.ModifyStyle(0, ES_NUMBER);
    edit.SetPassword(TRUE);
    edit.SetActions(CPointIdEdit::ActionKeyPadOnly | CPointIdEdit::ActionCalculator, nullptr);
    Click();
    UiPumpUntilIdle();
    EXPECT_EQ(fakeApp->keyPadRuns, 1);
    EXPECT_EQ(fakeApp->calculatorRuns, 0);
    EXPECT_EQ(fakeApp->keyPadWindow, &edit);
    EXPECT_EQ(fakeApp->keyPadNumeric, 1);
    EXPECT_EQ(fakeApp->keyPadPassword, 1);
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionKeyPad);
    EXPECT_TRUE(FocusOn(next));

    // With the soft input panel chosen the program's key pad stays shut.
    app->SetSipType(2);
    Click();
    UiPumpUntilIdle();
    EXPECT_EQ(fakeApp->keyPadRuns, 1);
}

// A modeless dialog holding the box, as the tool dialogs over the map are.
enum : UINT { kToolTemplate = 19201 };

// Lays out two edits as tab stops, so a result written to the first has a definite next box to
// move to.
DialogTemplate MakeToolTemplate()
{
    DialogTemplate t;
    t.id = kToolTemplate;
    t.cx = 200;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", kEditId, 10, 24, 90, 14, WS_BORDER | WS_TABSTOP);
    t.AddItem("Edit", "", kNextId, 10, 44, 90, 14, WS_BORDER | WS_TABSTOP);
    return t;
}
// Makes the template available by its ID, which is all the dialog class below passes to its base.
KW_REGISTER_DIALOG_TEMPLATE(MakeToolTemplate);

class CToolDialog : public CXGDialog {
public:
    CToolDialog()
        : CXGDialog(kToolTemplate, nullptr)
    {
    }
    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        // The template has already created the edit as a plain control by this time; subclassing
        // lays the point-ID behaviour over the existing window instead of making a second one.
        box.SubclassDlgItem(kEditId, this);
        return FALSE;
    }
    CPointIdEdit box;
};

// The dialog gets out of the way of the map while the tool runs, and ReceiveValue undoes
// everything: it shows the dialog, restores the frame's mode, writes the text and moves the focus
// on. Distance and direction take the same path and differ in the kind passed to the frame, 2 and
// 4.
TEST_F(PointIdEditActions, InverseToolHidesTheDialogAndItsResultBringsItBack)
{
    struct Case {
        int action;
        int kind;
    } cases[] = { { CPointIdEdit::ActionInverseDistance, 2 }, { CPointIdEdit::ActionInverseDirection, 4 } };
    for (const Case& c : cases) {
        CToolDialog dialog;
        dialog.ShowModeless(1);
        ASSERT_TRUE(dialog.box.GetSafeHwnd());
        // The mode to return to is the one in force when SetActions is called. It is 3 here and
        // already 18 when RunAction is called, yet 3 is expected after the result; a box that
        // noted the mode at RunAction would return to 18.
        fakeApp->frame.SetToolbarMode(3);
        dialog.box.SetActions(c.action, nullptr);
        // The inverse tool switches the frame's mode while it runs.
        fakeApp->frame.SetToolbarMode(18);
        dialog.box.RunAction(1);
        EXPECT_EQ(fakeApp->frame.inverseOpen, 1);
        EXPECT_EQ(fakeApp->frame.inverseRequester, &dialog.box);
        EXPECT_EQ(fakeApp->frame.inverseKind, c.kind);
        EXPECT_FALSE(dialog.IsWindowVisible());

        // Noted just before the result arrives, so the check below counts only what ReceiveValue
        // causes: exactly one more application of the mode.
        const int applied = fakeApp->frame.applied;
        // The text has four decimals and the number eight. The box must show the short form and
        // still return 45.12345678.
        dialog.box.ReceiveValue("45.1234", 45.12345678);
        UiPumpUntilIdle();
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(fakeApp->frame.GetToolbarMode(), 3);
        EXPECT_EQ(fakeApp->frame.applied, applied + 1);
        EXPECT_EQ(std::string(dialog.box.GetWindowTextString()), "45.1234");
        EXPECT_DOUBLE_EQ(dialog.box.GetReceivedValue(), 45.12345678);
        // The result moves on to the next box of the dialog.
        EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(kNextId)->GetSafeHwnd());
        dialog.CloseModeless();
    }
}

// Hiding applies to dialogs that cover the map. When the box's parent is the frame's active tool
// bar, the same action leaves it visible.
TEST_F(PointIdEditActions, ABoxOnTheActiveToolBarStaysShownForTheInverseTool)
{
    CToolDialog dialog;
    dialog.ShowModeless(1);
    fakeApp->frame.activeToolbar = &dialog;
    dialog.box.SetActions(CPointIdEdit::ActionInverseDistance, nullptr);
    dialog.box.RunAction(1);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.CloseModeless();
}

TEST_F(PointIdEditActions, AModalDialogIsShownAgainNotMadeTwice)
{
    CToolDialog dialog;
    bool hidden = false, shown = false;
    int created = -1;
    // DoModal returns only when the dialog ends, so the whole exchange runs from the queue inside
    // its loop, and the findings are kept in locals to be checked afterwards.
    UiQueueIdleAction([&] {
        dialog.box.SetActions(CPointIdEdit::ActionInverseDirection, nullptr);
        dialog.box.RunAction(1);
        hidden = !dialog.IsWindowVisible();
        dialog.box.ReceiveValue("90.0000", 90.0);
        shown = dialog.IsWindowVisible() != FALSE;
        // Read while the dialog is still open. It must be 0: bringing the dialog back has to show
        // the existing modal window, not create it again as a modeless one.
        created = dialog.IsModelessCreated();
        // Without this the modal loop would keep running, and DoModal would not return to the
        // checks.
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shown);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(fakeApp->frame.inverseKind, CPointIdEdit::RequestDirection);
}

// The map action asks through a menu even when it is alone in the set, unlike the default text,
// which is written at once. Choosing it passes the box's text, its option and the box itself to
// the chooser.
TEST_F(PointIdEditActions, MapAloneShowsAMenuOfMapAndCancel)
{
    edit.SetActions(CPointIdEdit::ActionPointMap, nullptr);
    edit.SetChooserOption(7);
    edit.SetWindowText("100");
    // The menu's entries: "Point Select - Map", a separator, "Cancel": the
    // entry after the first is Cancel, and after that comes the first again.
    ChooseMenuEntry(1);
    edit.RunAction(1);
    EXPECT_EQ(edit.GetLastAction(), 0);
    EXPECT_EQ(fakeApp->frame.chooserOpen, 0);
    ChooseMenuEntry(2);
    edit.RunAction(1);
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionPointMap);
    // Cleared so that the check for 1 below proves a new opening and not the one just made.
    fakeApp->frame.chooserOpen = 0;

    ChooseMenuEntry(0);
    edit.RunAction(1);
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionPointMap);
    EXPECT_EQ(fakeApp->frame.chooserOpen, 1);
    EXPECT_EQ(fakeApp->frame.chooserPrompt, "Select Point");
    EXPECT_EQ(fakeApp->frame.chooserStart, "100");
    // No callback is given; the chooser knows whom to answer from the requester, which is the box.
    EXPECT_EQ(fakeApp->frame.chooserCallback, nullptr);
    EXPECT_EQ(fakeApp->frame.chooserOption, 7);
    EXPECT_EQ(fakeApp->frame.chooserRequester, &edit);

    // A chooser start text of its own wins over the box's text.
    edit.SetChooserStartText("A7");
    ChooseMenuEntry(0);
    edit.RunAction(1);
    EXPECT_EQ(fakeApp->frame.chooserStart, "A7");
}

// The box takes the picked point's name as its text and moves the focus on; a null answer leaves
// "2001" in place.
TEST_F(PointIdEditActions, PointListWritesThePickedPointsName)
{
    CCgPoint point("2001");
    fakeApp->frame.listAnswer = &point;
    edit.SetActions(CPointIdEdit::ActionPointList, nullptr);
    ChooseMenuEntry(0);
    edit.RunAction(1);
    EXPECT_EQ(fakeApp->frame.listShown, 1);
    EXPECT_EQ(Text(), "2001");
    EXPECT_TRUE(FocusOn(next));

    // Nothing picked: the box keeps its text.
    fakeApp->frame.listAnswer = nullptr;
    ChooseMenuEntry(0);
    edit.RunAction(1);
    EXPECT_EQ(fakeApp->frame.listShown, 2);
    EXPECT_EQ(Text(), "2001");
}

// Follows one new point through all its stations: the menu, the store dialog, the database, the
// raw file and finally the box, which receives the point's name.
TEST_F(PointIdEditActions, NewPointIsStoredLoggedAndNamed)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name of the
    // folder it made.
    char pattern[] = "/tmp/kw-pointid-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const CString rawPath((folder + "/job.raw").c_str());
    // Opened first, as the stored point is also logged to this file and the record is looked for
    // there below.
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
    CPointDatabase database;
    app->SetPointDatabase(&database);

    edit.SetActions(CPointIdEdit::ActionPointNew, nullptr);
    std::string caption;
    ChooseMenuEntry(0);
    // Queued second, behind the menu keys: the first action picks the entry that opens the dialog,
    // and this one then finds the dialog active. In the other order there would be no dialog to
    // fill in.
    UiQueueIdleAction([&] {
        CWnd* dialog = CWnd::GetActiveWindow();
        // A failure here returns from the lambda alone, not from the test.
        ASSERT_NE(dialog, nullptr);
        caption = std::string(static_cast<CXGDialog*>(dialog)->GetCaption());
        dialog->GetDlgItem(CDlgEditPnts::IdPointId)->SetWindowText("501");
        dialog->GetDlgItem(CDlgEditPnts::IdAxis1)->SetWindowText("1000.5");
        dialog->GetDlgItem(CDlgEditPnts::IdAxis2)->SetWindowText("2000.25");
        EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(), TestOutputPath("store_point.png").c_str()));
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    edit.RunAction(1);
    EXPECT_EQ(caption, "Store Point");
    EXPECT_EQ(Text(), "501");
    EXPECT_TRUE(FocusOn(next));
    CCgPoint* stored = database.FindPoint("501");
    ASSERT_NE(stored, nullptr);
    // The first axis box holds Y and the second X: 1000.5 typed into IdAxis1 is stored as Y,
    // 2000.25 from IdAxis2 as X. Swapping them would still store a point, but in the wrong place.
    EXPECT_DOUBLE_EQ(stored->GetY(), 1000.5);
    EXPECT_DOUBLE_EQ(stored->GetX(), 2000.25);
    EXPECT_EQ(stored->GetRole(), 6);
    std::string raw;
    // Read while the raw file is still open, so the record must already have been written out when
    // the action returns.
    ReadWholeFile(rawPath, raw);
    EXPECT_NE(raw.find("SP,PN501,"), std::string::npos) << raw;

    // Cancelled: nothing is stored, logged or written.
    edit.SetWindowText("");
    ChooseMenuEntry(0);
    UiQueueIdleAction([] { CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    edit.RunAction(1);
    EXPECT_EQ(Text(), "");
    std::string after;
    ReadWholeFile(rawPath, after);
    EXPECT_EQ(after, raw);

    // `database` is a local and the application outlives it, so the pointer is withdrawn before
    // the test returns.
    app->SetPointDatabase(nullptr);
    app->GetRawFile()->Close();
    std::string command = "rm -rf '" + folder + "'";
    int rc = std::system(command.c_str());
    (void)rc;
}

// The instrument connected (through the demo type, which opens no port) or
// not, with a laser distance meter selected or not, under instrument type
// `type`.
void ConnectLaser(CKestrelwickApp* app, CT2Instrument* instrument, int type, int laser, int connected)
{
    // Starts each case from a closed connection, so a case with `connected` 0 does not inherit the
    // one before it.
    instrument->Disconnect();
    if (connected) {
        app->SetInstrumentType(3);
        // A failure leaves only this helper; the calling test goes on.
        ASSERT_EQ(instrument->Connect(), 1);
    }
    // The model is selected under type 2 even when the case asks for type 3, and the wanted type
    // is set last. For type 3 with a laser, connected, the type goes 3 to connect, 2 to select the
    // model, then 3 again.
    app->SetInstrumentType(type == 3 ? 2 : type);
    ASSERT_EQ(instrument->SelectModel(laser ? 0x10008 : 0x1, 0), 1);
    app->SetInstrumentType(type);
}

// Stores a reading that has nothing but a name set. The box shows that name while it waits, as in
// "EDM...".
void NameLaser(CT2Instrument* instrument, const char* name)
{
    T2LaserReading reading;
    reading.name = name;
    instrument->StoreLaserReading(reading, 0);
}

TEST_F(PointIdEditActions, ObservationNeedsAConnectedTotalStation)
{
    CT2Instrument* instrument = app->GetInstrument();
    NameLaser(instrument, "EDM");
    edit.SetActions(CPointIdEdit::ActionObservation | CPointIdEdit::ActionPointMap, nullptr);
    // Not connected: the menu holds the map entry and Cancel only (the
    // entry after the first is Cancel), and the observation stays out of
    // the set.
    ChooseMenuEntry(1);
    edit.RunAction(1);
    EXPECT_EQ(edit.GetLastAction(), 0);
    EXPECT_EQ(edit.GetActions(), CPointIdEdit::ActionPointMap);

    // Connected, the menu offers the instrument's observation after the map.
    ConnectLaser(app.get(), instrument, 2, 1, 1);
    // Given again because the set lost the observation while the instrument was not connected;
    // connecting later does not bring it back.
    edit.SetActions(CPointIdEdit::ActionObservation | CPointIdEdit::ActionPointMap, nullptr);
    ChooseMenuEntry(1);
    edit.RunAction(1);
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionObservation);
    // Ends the pending request as a loss of focus would, so the cases below start with none.
    edit.SendMessage(WM_KILLFOCUS, 0, 0);

    struct Case {
        int type;
        int delivers;
        int connected;
        // The request starts only when all conditions hold together. The first case meets them;
        // each of the others changes one thing: the type is 3, no laser is selected, or nothing is
        // connected.
        bool runs;
    } cases[] = { { 2, 1, 1, true }, { 3, 1, 1, false }, { 2, 0, 1, false }, { 2, 1, 0, false } };
    for (const Case& c : cases) {
        ConnectLaser(app.get(), instrument, c.type, c.delivers, c.connected);
        edit.SetActions(CPointIdEdit::ActionObservation, nullptr);
        edit.SetWindowText("");
        edit.RunAction(1);
        EXPECT_EQ(edit.IsObservationPending(), c.runs ? 1 : 0) << c.type << c.delivers << c.connected;
        EXPECT_EQ(Text(), c.runs ? "EDM..." : "");
        // While it waits, the box is registered as the instrument's listener; a refused action
        // must leave no listener behind.
        EXPECT_EQ(instrument->GetDistanceListener(), c.runs ? edit.GetSafeHwnd() : nullptr);
        instrument->SetDistanceListener(nullptr);
        edit.SendMessage(WM_KILLFOCUS, 0, 0);
    }
}

// Traces a request to its end in two ways: a reading arrives and is written as a distance, or the
// focus leaves and the request is dropped. Either way the pending flag and the instrument's
// listener are cleared.
TEST_F(PointIdEditActions, ObservedDistanceArrivesThroughTheInstrumentsMessage)
{
    CT2Instrument* instrument = app->GetInstrument();
    ConnectLaser(app.get(), instrument, 2, 1, 1);
    NameLaser(instrument, "EDM");
    edit.SetActions(CPointIdEdit::ActionObservation, nullptr);
    edit.SetFocus();
    edit.RunAction(1);
    ASSERT_EQ(edit.IsObservationPending(), 1);

    // Another event of the instrument changes nothing.
    edit.SendMessage(CT2Instrument::ObservationMessage(), 1, 0);
    EXPECT_EQ(Text(), "EDM...");
    EXPECT_EQ(edit.IsObservationPending(), 1);

    // Copied from the stored reading, so the name stays and only the distance and direction are
    // new.
    T2LaserReading reading = instrument->GetLaserReading();
    reading.distance = 12.34567;
    reading.direction = 90.0;
    // Storing the reading is what notifies the listening box; the text is checked after the pump
    // has delivered the message.
    instrument->StoreLaserReading(reading, 0);
    UiPumpUntilIdle();
    EXPECT_EQ(edit.IsObservationPending(), 0);
    EXPECT_EQ(instrument->GetDistanceListener(), nullptr);
    // The box formats by the program's unit settings, so the metres come out with three decimals:
    // 12.34567 becomes "12.346m".
    EXPECT_EQ(Text(), std::string(app->GetUnitsSettings()->FormatDistance(12.34567, 0, 0, 0, -1)));
    EXPECT_EQ(Text(), "12.346m");

    // Losing the focus while waiting cancels the request.
    edit.RunAction(1);
    ASSERT_EQ(edit.IsObservationPending(), 1);
    next.SetFocus();
    UiPumpUntilIdle();
    EXPECT_EQ(edit.IsObservationPending(), 0);
    EXPECT_EQ(instrument->GetDistanceListener(), nullptr);
    // The waiting text is removed with the request, so "EDM..." is not left behind to be taken for
    // a point ID.
    EXPECT_EQ(Text(), "");
}

} // namespace kw_point_id_edit_test
using namespace kw_point_id_edit_test;
