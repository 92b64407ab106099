// CWnd: the C++ object of a window. It routes the window's messages
// through its class's message table (falling back to the window class's
// own behaviour), and offers the window operations as members.
#pragma once

#include "platform/win/CmdTarget.h"

// Forward declarations are enough because this header names these classes only through pointers.
// Code that calls their members must include their own headers.
class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
class CDataExchange;
class CFrameWnd;

// Flags of CWnd::m_nFlags.
constexpr UINT WF_TOOLTIPS = 0x0001;
// The WF_ values are separate bits of one word, so set them with | and clear them with & ~,
// leaving the other bits alone.
constexpr UINT WF_TEMPHIDE = 0x0002;
constexpr UINT WF_STAYDISABLED = 0x0004;
constexpr UINT WF_MODALLOOP = 0x0008;
// This bit can be set together with WF_MODALLOOP, giving 0x0008 | 0x0010 = 0x0018, so test each
// with & and never compare the whole word with one flag.
constexpr UINT WF_CONTINUEMODAL = 0x0010;
constexpr UINT WF_OLECTLCONTAINER = 0x0100;

// A message enters at AfxCallWndProc and goes to the virtual WindowProc. That offers it to
// OnWndMsg, which searches the message tables, and passes what no handler took to DefWindowProc.
// The object and its window are separate things with separate lifetimes: creation, Attach and
// SubclassWindow join them, Detach and UnsubclassWindow part them, and m_hWnd is null in between.
// Messages from the queue first pass PreTranslateMessage in AfxPumpMessage, while sent messages
// skip that step.
class CWnd : public CCmdTarget {
    // Creation by runtime class uses the default constructor, so CWnd() must stay available.
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // With an implicit constructor, comparing a CWnd with a bare HWND would be ambiguous, since
    // operator HWND already converts the other way.
    explicit CWnd(HWND hwnd);
    ~CWnd() override;

    // A plain assignment runs no binding code, so join a window through creation, Attach or
    // SubclassWindow instead of writing here.
    HWND m_hWnd = nullptr;
    UINT m_nFlags = 0;

    // Lets an object stand wherever a handle is expected, without handing over ownership. A test
    // on the object, if (wnd), therefore checks the handle, while a test on a CWnd pointer checks
    // just the pointer.
    operator HWND() const { return GetSafeHwnd(); }
    // Null for a null object as in the class library (callers write
    // pWnd->GetSafeHwnd() on pointers that may be null).
    HWND GetSafeHwnd() const;
    // Compares handles and not objects: two CWnd objects for the same window are equal, and so are
    // two that have no window. The argument is a reference, so a null pointer must not be
    // dereferenced to get here, unlike with GetSafeHwnd.
    bool operator==(const CWnd& other) const { return other.m_hWnd == m_hWnd; }
    bool operator!=(const CWnd& other) const { return other.m_hWnd != m_hWnd; }

    // Special windows for SetWindowPos's insert-after argument.
    static const CWnd wndTop;
    // These stand for the special HWND_ values and name no real window. Pass their address, as in
    // SetWindowPos(&CWnd::wndBottom, ...), and call no window operations on them.
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // ---- the C++ object of a window ---------------------------------------
    // The window's own C++ object, or a handle object of the right class
    // (owned by the layer) when it has none. Null for no window.
    static CWnd* FromHandle(HWND hwnd);
    // The window's own C++ object only.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    // Gives the handle back without destroying the window, so the caller becomes responsible for
    // it.
    HWND Detach();
    // Makes this object the window's C++ object (PreSubclassWindow first).
    BOOL SubclassWindow(HWND hwnd);
    // Finds the control by its id under the parent, so the parent's controls must exist before
    // this is called. It suits controls that a dialog template created.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- creation ------------------------------------------------------------
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
        UINT id, void* context = nullptr);
    // Takes corners where the overload below takes sizes: the rectangle (10, 20, 110, 70) matches
    // x 10, y 20, width 100, height 50. Only this overload is virtual. A subclass that declares
    // CreateEx hides both, unless it brings them back with a using declaration.
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
        CWnd* parent, UINT id, LPVOID param = nullptr);
    // As in Win32, idOrMenu carries the control id cast to HMENU for a child window and a real
    // menu for a top-level one.
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
        int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // ---- tree ----------------------------------------------------------------
    CWnd* GetParent() const;
    // Returns the previous parent, not the new one.
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentOwner() const;
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const { return GetWindow(flag); }
    // To visit the direct children in Z order, start here and call GetNextWindow on each result
    // until it returns null.
    CWnd* GetTopWindow() const { return GetWindow(GW_CHILD); }
    CWnd* GetDlgItem(int id) const;
    // Delivers the bare handle, for callers that need no C++ object for the control.
    void GetDlgItem(int id, HWND* out) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    // Searches nested children as well, where GetDlgItem looks at direct children. With
    // onlyPermanent set, windows without a C++ object of their own are not returned.
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    void SendMessageToDescendants(
        UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE, BOOL onlyPermanent = FALSE);
    BOOL IsChild(const CWnd* wnd) const;
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetDesktopWindow();
    // Expects screen coordinates, while ChildWindowFromPoint expects client coordinates of this
    // window.
    static CWnd* WindowFromPoint(POINT point);
    CWnd* ChildWindowFromPoint(POINT point) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;

    // ---- state -----------------------------------------------------------------
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Bits in remove are cleared before those in add are set, so a bit named in both ends up set:
    // style 0x0B with remove 0x03 and add 0x04 gives 0x0C. Nonzero flags are meant for a
    // SetWindowPos call that makes the frame follow the new style.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    static BOOL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags);
    static BOOL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags);
    // The result tells whether the window was visible before the call, not whether the call
    // succeeded.
    BOOL ShowWindow(int cmd);
    // The result is nonzero when the window was disabled before the call, which lets a caller
    // restore the earlier state.
    BOOL EnableWindow(BOOL enable = TRUE);
    void SetWindowText(LPCSTR text);
    // max counts the terminating zero, while GetWindowTextLength does not: "Hello" has length 5
    // and needs a buffer of 6.
    int GetWindowText(LPSTR buffer, int max) const;
    void GetWindowText(CString& text) const;
    CString GetWindowTextString() const;
    int GetWindowTextLength() const;
    // The control does not own the font, so the font must live as long as the control uses it.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    int SetWindowRgn(HRGN region, BOOL redraw);
    int GetWindowRgn(HRGN region) const;

    // ---- geometry ------------------------------------------------------------------
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    // insertAfter is a sibling or one of the special objects above. cx and cy are a width and a
    // height, not a corner.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void BringWindowToTop();
    void GetWindowRect(LPRECT rect) const;
    // Client coordinates start at (0, 0), so right and bottom are the size. GetWindowRect uses
    // screen coordinates and includes the frame.
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    // Converts the rectangle as its two corner points.
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    // Works in place: the client rectangle passed in comes back as the window rectangle that would
    // hold it.
    virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = 0);
    // Lays out control bars (children with ids from first to last) along the
    // client edges; the rest goes to the child `leftOver`.
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = 0, LPRECT param = nullptr,
        LPCRECT clientRect = nullptr, BOOL stretch = TRUE);

    // ---- focus, capture -------------------------------------------------------------
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // ---- painting ----------------------------------------------------------------------
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void ValidateRgn(CRgn* region);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
        UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    // Each successful GetDC or GetWindowDC needs a matching ReleaseDC. A DC from BeginPaint is
    // ended with EndPaint instead.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    CDC* BeginPaint(LPPAINTSTRUCT ps);
    void EndPaint(LPPAINTSTRUCT ps);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    void SetRedraw(BOOL redraw = TRUE);
    void ScrollWindow(int dx, int dy, LPCRECT scrollRect = nullptr, LPCRECT clipRect = nullptr);
    int ScrollWindowEx(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, CRgn* updateRegion,
        LPRECT updateRect, UINT flags);

    // ---- scroll bars ---------------------------------------------------------------------
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
    // The page size lowers the last reachable position: a bar with maximum 99 and page 10 stops at
    // 90.
    int GetScrollLimit(int bar);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);

    // ---- timers and messages ------------------------------------------------------------------
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(UINT_PTR id);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Returns before the message is handled, so lParam must not point to a local variable of the
    // caller. SendMessage waits for the handler and has no such limit.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Default processing of the message being handled now.
    LRESULT Default();
    static const MSG* GetCurrentMessage();
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // ---- dialog items ---------------------------------------------------------------------------
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, LPSTR buffer, int max) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // translated tells a real 0 from text that is no number. A negative value comes back in
    // unsigned form, so -5 reads as 4294967291 until cast to int.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks checkId and clears the other buttons from firstId to lastId, so the ids of the group
    // must form one unbroken range.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId);
    void GotoDlgCtrl(CWnd* control);
    // Exchanges dialog data with the controls (FALSE: members to controls).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // ---- modal loop -------------------------------------------------------------------------
    int RunModalLoop(DWORD flags = 0);
    // Asked while the modal loop runs; FALSE lets RunModalLoop return.
    virtual BOOL ContinueModal();
    // Records the value that RunModalLoop returns. It ends the loop but does not itself destroy
    // the window.
    virtual void EndModalLoop(int result);

    // ---- overridables -------------------------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE means the message was handled and *result holds the answer; FALSE lets WindowProc go on
    // to DefWindowProc.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE means the message is used up, so it is neither translated nor dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // The last chance to change the class, style or position before the window exists. FALSE
    // cancels the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    // The last call made for a window. Heap objects often delete themselves here, so code that
    // destroys a window must not touch its object afterwards unless it knows the class does not do
    // so.
    virtual void PostNcDestroy();
    // The low word of wParam is the command or control id and the high word the notification code.
    // lParam is the control's handle, or 0 for a menu command.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Runs in the child for a message that was sent to its parent, so a control class can answer
    // its own notifications. TRUE keeps the parent from handling it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void DoDataExchange(CDataExchange* dx);
    virtual BOOL OnToolHitTestEnabled() const { return FALSE; }

    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    // Keyboard and mouse messages go through IsDialogMessage for this window.
    BOOL PreTranslateInput(LPMSG msg);
    BOOL IsDialogMessage(LPMSG msg);
    // Offers the message to the target window and then to each parent up to stop, ending at the
    // first one that takes it.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    // ---- default message handlers (the table entries name these) --------------------------------
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    // These handlers are not virtual. A derived class takes over a message through its own table
    // entry, and its handler must call the base version by name to keep the base behaviour.
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg void OnMouseLeave();
    afx_msg void OnCancelMode();
    afx_msg void OnSysColorChange();
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    // rect is in screen coordinates and can be written to, which changes the size the window gets.
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnMoving(UINT side, LPRECT rect);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT hitTest, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnHotKey(UINT hotKeyId, UINT key1, UINT key2);
    // oldWnd can be null, as when focus comes from another program.
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    // TRUE says the background is done, so no further erasing is needed.
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    // delta is a signed multiple or fraction of 120, positive when the wheel turns away from the
    // user. point is in screen coordinates, unlike in the button handlers above.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
    afx_msg void OnWindowPosChanging(WINDOWPOS* wp);
    afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnActivateApp(BOOL active, DWORD threadId);
    afx_msg int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg BOOL OnNcActivate(BOOL active);

protected:
    // Set while a modal loop of this window runs; ended by EndModalLoop, by
    // the window's destruction or by the headless stall guard.
    bool m_modalRunning = false;
    int m_nModalResult = 0;
    bool m_wasBound = false;

    // Each class that adds table entries needs its own declaration; messages it does not list are
    // looked up in its base class's table.
    DECLARE_MESSAGE_MAP()

    friend void WinBindAttached(CWnd* wnd, HWND hwnd);
};

// Routes a message to a CWnd as the window procedure does (the current
// message is remembered for CWnd::Default).
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Takes one message from the queue and handles it (PreTranslateMessage of
// the thread and the window tree, then translate and dispatch). FALSE on
// WM_QUIT.
BOOL AfxPumpMessage();
// TRUE means the message was consumed and must not be dispatched.
BOOL AfxPreTranslateMessage(MSG* msg);
// Tells the message loop whether idle work should run again after this message.
BOOL AfxIsIdleMessage(MSG* msg);
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
// A window class name registered on demand (MFC's generated "Afx:..." names).
LPCSTR AfxRegisterWndClass(
    UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
BOOL AfxRegisterClass(WNDCLASS* wc);
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// Loads the text from the string resources. A literal 0 as first argument fits both overloads
// equally well and does not compile.
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = (UINT)-1);
