// The application, the single-document template with its run-time created
// document, frame and view, dialog bars docked along the frame's edges,
// delayed layout, command routing and update-command-UI.
#include "WinTestSupport.h"

namespace kw_frame_doc_view_test {

// Runs a small but complete frame application and checks how its parts work together. SetUp builds
// it through the document template, and the tests then send commands, clicks or keys to the frame
// and read the counters that the handlers raise. The command ids are handled in different classes,
// one of them in none, so a counter or a button's enabled state shows where the routing ended.
// Painting, delayed layout and button updates happen only when messages and idle work run, which
// is why UiPumpUntilIdle stands before many of the checks.
enum : UINT {
    kFrameRes = 9401,
    kTopBar = 9402,
    kBottomBar = 9403,
    kLeftBar = 9404,
    kRightBar = 9405,
    kCmdView = 1401, // handled by the view
    kCmdDoc = 1402, // handled by the document
    kCmdNone = 1403, // handled by nobody
    kCmdBar = 1404, // the bar's own update handler
    kCmdFrame = 1405, // handled by the frame
};

// Builds a bar's template in dialog units, not pixels. The point size is left at the template's
// default; the layout test computes its expected pixels with 8 point Tahoma, so a change of font
// here has to be made there too.
DialogTemplate Bar(UINT id, int cx, int cy, bool buttons)
{
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    // WS_VISIBLE is not set here; the frame passes it when it creates the bar.
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.fontFace = "Tahoma";
    if (buttons) {
        // This order is also the Tab order: the keyboard test expects the focus to go from the
        // kCmdView button to the kCmdDoc button.
        UINT ids[] = { kCmdView, kCmdDoc, kCmdNone, kCmdBar, kCmdFrame };
        int x = 2;
        for (UINT bid : ids) {
            DialogItemTemplate b;
            b.className = "Button";
            b.text = "B";
            b.id = bid;
            b.x = x;
            b.y = 2;
            b.cx = 20;
            b.cy = 12;
            b.style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
            t.items.push_back(b);
            // A width of 20 plus a gap of 2: the buttons start at 2, 24, 46, 68 and 90, and the
            // last ends at 110, well within the bar's 200.
            x += 22;
        }
    }
    return t;
}
DialogTemplate MakeTop()
{
    return Bar(kTopBar, 200, 16, true);
}
DialogTemplate MakeBottom()
{
    return Bar(kBottomBar, 200, 10, false);
}
DialogTemplate MakeLeft()
{
    return Bar(kLeftBar, 30, 100, false);
}
DialogTemplate MakeRight()
{
    return Bar(kRightBar, 40, 100, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTop);
KW_REGISTER_DIALOG_TEMPLATE(MakeBottom);
KW_REGISTER_DIALOG_TEMPLATE(MakeLeft);
KW_REGISTER_DIALOG_TEMPLATE(MakeRight);

// The number of living documents, raised by the constructor and lowered by the destructor. A 0
// after the frame has closed therefore proves that the document was deleted.
int g_docs = 0;
int g_newDocs = 0;
int g_viewCommands = 0;
int g_docCommands = 0;
int g_frameCommands = 0;

class TestDoc : public CDocument {
    // Run-time creation lets the template make the object from RUNTIME_CLASS alone, so the class
    // needs a constructor without arguments.
    DECLARE_DYNCREATE(TestDoc)
public:
    TestDoc() { ++g_docs; }
    ~TestDoc() override { --g_docs; }
    BOOL OnNewDocument() override
    {
        ++g_newDocs;
        return CDocument::OnNewDocument();
    }

protected:
    afx_msg void OnDocCommand() { ++g_docCommands; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(kCmdDoc, OnDocCommand)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    // Shows that the view was really painted, not just created.
    int draws = 0;
    void OnDraw(CDC* dc) override
    {
        ++draws;
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(0, 128, 0));
    }

protected:
    afx_msg void OnViewCommand() { ++g_viewCommands; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND(kCmdView, OnViewCommand)
END_MESSAGE_MAP()

class TestBar : public CDialogBar {
protected:
    // Sets only the check mark and never calls Enable. As kCmdBar has no command handler either,
    // its button can be enabled only because this update handler exists.
    afx_msg void OnUpdateBar(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestBar, CDialogBar)
ON_UPDATE_COMMAND_UI(kCmdBar, OnUpdateBar)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    TestBar top;
    CDialogBar bottom, left, right;
    // Holds each key pressed, F9 included, because the key is stored before the test for F9.
    std::vector<WPARAM> keysSeen;

    // The frame's shortcuts: F9 is taken before any bar sees it.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN) {
            keysSeen.push_back(msg->wParam);
            if (msg->wParam == VK_F9)
                return TRUE;
        }
        // Other keys go on to the base class, without which Tab would not move between the bar's
        // buttons.
        return CFrameWnd::PreTranslateMessage(msg);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // The base class goes first, and a result of -1 from here makes the creation of the whole
        // window fail.
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        // Created in layout order: the first bar takes its edge first.
        if (!top.Create(this, kTopBar, CBRS_TOP | WS_VISIBLE, kTopBar)
            || !bottom.Create(this, kBottomBar, CBRS_BOTTOM | WS_VISIBLE, kBottomBar)
            || !left.Create(this, kLeftBar, CBRS_LEFT | WS_VISIBLE, kLeftBar)
            || !right.Create(this, kRightBar, CBRS_RIGHT | WS_VISIBLE, kRightBar))
            return -1;
        // Places bars and view together once all four bars exist.
        RecalcLayout();
        return 0;
    }
    afx_msg void OnFrameCommand() { ++g_frameCommands; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(kCmdFrame, OnFrameCommand)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    TestApp()
        : CWinApp("Frame test")
    {
    }
};

void PaintFrameIcon(HDC dc, int w, int h)
{
    RECT r { 2, 2, w - 2, h - 2 };
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

class FrameDocViewTest : public WinTest {
protected:
    // The icon is registered before the template creates the frame, since both use kFrameRes and
    // the frame picks up its icon from there. The final pump lets the first painting and the idle
    // updates happen before a test looks at them.
    void SetUp() override
    {
        WinTest::SetUp();
        // g_docs is left out on purpose: it counts living objects and returns to 0 when the last
        // document is deleted.
        g_newDocs = g_viewCommands = g_docCommands = g_frameCommands = 0;
        RegisterIconResource(kFrameRes, 32, 32, &PaintFrameIcon);
        app = std::make_unique<TestApp>();
        app->AddDocTemplate(new CSingleDocTemplate(
            kFrameRes, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
        app->OnFileNew();
        // The cast gives null both for a missing window and for one of another class, and the
        // assertion below catches either.
        frame = dynamic_cast<TestFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        // Tests that close the frame leave this pointer null, so there is nothing left to destroy.
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        UiPumpUntilIdle();
        // Destroying the main window posts a quit message; left in place, it would reach the next
        // test.
        UiTakeQuit();
        app.reset();
        UnregisterResource(kFrameRes);
        WinTest::TearDown();
    }
    RECT In(CWnd& w) { return RectInParent(w.m_hWnd, frame->m_hWnd); }

    std::unique_ptr<TestApp> app;
    // Not owned by the test: an MFC frame deletes itself when its window is destroyed, so this
    // must not be used once a test has closed the frame.
    TestFrame* frame = nullptr;
};

TEST_F(FrameDocViewTest, TheTemplateMakesDocumentFrameAndView)
{
    EXPECT_EQ(g_docs, 1);
    EXPECT_EQ(g_newDocs, 1);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetDocument()->IsKindOf(RUNTIME_CLASS(TestDoc)));
    EXPECT_EQ(frame->GetActiveDocument(), view->GetDocument());
    // The frame's layout finds the view by this id and gives it the space the bars leave.
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_GT(view->draws, 0);
    EXPECT_NE(frame->GetIcon(TRUE), nullptr);
    // The view has the sunken edge, the frame has none of its own.
    EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(frame->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(std::string(view->GetDocument()->GetTitle()), "Untitled");
    // A second "new" reuses the one document.
    CDocument* doc = view->GetDocument();
    app->OnFileNew();
    EXPECT_EQ(g_docs, 1);
    // OnNewDocument ran again on the same object, while the number of documents stayed at 1.
    EXPECT_EQ(g_newDocs, 2);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
}

TEST_F(FrameDocViewTest, BarsTakeTheirEdgesInCreationOrderAndTheViewTheRest)
{
    RECT client = ClientRectOf(frame->m_hWnd);
    int W = client.right, H = client.bottom;
    // Four horizontal units make one base width and eight vertical units one base height. With a
    // base of 6 by 13, the top bar would be 16 * 13 / 8 = 26 pixels high and the left bar 30 * 6 /
    // 4 = 45 wide.
    SIZE base = DialogBaseUnits("Tahoma", 8);
    int hTop = MulDiv(16, base.cy, 8), hBottom = MulDiv(10, base.cy, 8);
    int wLeft = MulDiv(30, base.cx, 4), wRight = MulDiv(40, base.cx, 4);
    auto same = [](RECT a, RECT b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(In(frame->top), RECT { 0, 0, W, hTop }));
    EXPECT_TRUE(same(In(frame->bottom), RECT { 0, H - hBottom, W, H }));
    // Top and bottom were created first and span the full width, so the side bars get only the
    // height between them.
    EXPECT_TRUE(same(In(frame->left), RECT { 0, hTop, wLeft, H - hBottom }));
    EXPECT_TRUE(same(In(frame->right), RECT { W - wRight, hTop, W, H - hBottom }));
    EXPECT_TRUE(same(In(*frame->GetActiveView()), RECT { wLeft, hTop, W - wRight, H - hBottom }));
    // Resizing the frame lays them out again.
    frame->SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    // 700 x 500 is the outer size with border and caption, so the client area has to be read
    // again.
    RECT grown = ClientRectOf(frame->m_hWnd);
    EXPECT_TRUE(
        same(In(frame->right), RECT { grown.right - wRight, hTop, grown.right, grown.bottom - hBottom }));
}

TEST_F(FrameDocViewTest, DelayedShowAndHideWaitForTheIdleLayout)
{
    RECT before = In(*frame->GetActiveView());
    frame->ShowControlBar(&frame->left, FALSE, TRUE);
    // Nothing moves until the application is idle.
    EXPECT_TRUE(frame->left.IsWindowVisible());
    // IsVisible already tells the state asked for, while IsWindowVisible still tells what is on
    // the screen.
    EXPECT_FALSE(frame->left.IsVisible());
    EXPECT_EQ(In(*frame->GetActiveView()).left, before.left);
    UiPumpUntilIdle();
    EXPECT_FALSE(frame->left.IsWindowVisible());
    // The view has taken over the left bar's strip.
    EXPECT_EQ(In(*frame->GetActiveView()).left, 0);
    // Without delay the layout is at once.
    frame->ShowControlBar(&frame->left, TRUE, FALSE);
    EXPECT_TRUE(frame->left.IsWindowVisible());
    EXPECT_EQ(In(*frame->GetActiveView()).left, before.left);
}

TEST_F(FrameDocViewTest, CommandsRouteThroughViewDocumentAndFrame)
{
    CWnd* view = frame->GetActiveView();
    // The id alone, with a zero high word and no control handle, is what a menu choice sends.
    frame->SendMessage(WM_COMMAND, kCmdView);
    frame->SendMessage(WM_COMMAND, kCmdDoc);
    frame->SendMessage(WM_COMMAND, kCmdFrame);
    EXPECT_EQ(g_viewCommands, 1);
    EXPECT_EQ(g_docCommands, 1);
    EXPECT_EQ(g_frameCommands, 1);
    // A button of a bar: the bar passes what it does not handle to the frame.
    UiClickCenter(frame->top.GetDlgItem(kCmdDoc)->m_hWnd);
    UiPumpUntilIdle();
    EXPECT_EQ(g_docCommands, 2);
    (void)view;
}

TEST_F(FrameDocViewTest, IdleUpdatesEnableTheBarsButtons)
{
    UiPumpUntilIdle();
    EXPECT_TRUE(frame->top.GetDlgItem(kCmdView)->IsWindowEnabled());
    EXPECT_TRUE(frame->top.GetDlgItem(kCmdDoc)->IsWindowEnabled());
    EXPECT_TRUE(frame->top.GetDlgItem(kCmdFrame)->IsWindowEnabled());
    // Neither a command handler nor an update handler exists for it anywhere along the route, so
    // the idle update disables it.
    EXPECT_FALSE(frame->top.GetDlgItem(kCmdNone)->IsWindowEnabled());
    // The bar's own update handler counts as a handler.
    EXPECT_TRUE(frame->top.GetDlgItem(kCmdBar)->IsWindowEnabled());
}

TEST_F(FrameDocViewTest, PopupMenusAskTheCommandRouting)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdView, "View");
    menu.AppendMenu(MF_STRING, kCmdNone, "None");
    // The menu is never shown; this message is what Windows sends just before a popup opens, and
    // the frame answers it by updating the items.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
    EXPECT_FALSE(menu.GetMenuState(kCmdView, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(kCmdNone, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(FrameDocViewTest, ClosingTheMainFrameEndsTheApplication)
{
    frame->SendMessage(WM_CLOSE);
    UiPumpUntilIdle();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(g_docs, 0);
    // Starts at -1 so that the 0 checked below must come from the quit message.
    int code = -1;
    EXPECT_TRUE(UiTakeQuit(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(FrameDocViewTest, AModifiedDocumentAsksFirst)
{
    frame->GetActiveDocument()->SetModifiedFlag(TRUE);
    // Has to be set before WM_CLOSE, because the question is asked and answered inside
    // SendMessage.
    boxAnswer = IDCANCEL;
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save changes to Untitled?");
    // The low four bits of the style choose the set of buttons.
    EXPECT_EQ(boxes[0].style & 0xF, 3u); // Yes, No and Cancel
    EXPECT_NE(app->m_pMainWnd, nullptr);
    // The cancelled close left the document modified, so the question comes again; No closes
    // without saving.
    boxAnswer = IDNO;
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST_F(FrameDocViewTest, AppExitClosesTheMainWindow)
{
    // None of the test's classes handles this id, so the framework's own handler has to close the
    // window.
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    UiPumpUntilIdle();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(UiTakeQuit());
}

TEST_F(FrameDocViewTest, TheFrameSeesKeysOfItsBarsFirstThenTheBarNavigates)
{
    HWND first = frame->top.GetDlgItem(kCmdView)->m_hWnd;
    ::SetFocus(first);
    // Drops whatever was recorded earlier, so that index 0 is surely the F9 pressed next.
    frame->keysSeen.clear();
    UiKeyPress(VK_F9);
    UiKeyPress(VK_TAB);
    UiPumpUntilIdle();
    ASSERT_GE(frame->keysSeen.size(), 2u);
    EXPECT_EQ(frame->keysSeen[0], static_cast<WPARAM>(VK_F9));
    // Tab moved the focus to the bar's next button.
    EXPECT_EQ(::GetFocus(), frame->top.GetDlgItem(kCmdDoc)->m_hWnd);
}

TEST_F(FrameDocViewTest, CommandLineReadsAsOneText)
{
    char prog[] = "/opt/kw/kestrelwick";
    char arg1[] = "-desktop";
    char arg2[] = "my job";
    char* argv[] = { prog, arg1, arg2 };
    AfxSetCommandLine(3, argv);
    // Arguments are joined with single blanks, and one that holds a blank itself is put in quotes,
    // so "my job" can still be read as one argument.
    EXPECT_STREQ(GetCommandLine(), "/opt/kw/kestrelwick -desktop \"my job\"");
}

} // namespace kw_frame_doc_view_test
using namespace kw_frame_doc_view_test;
