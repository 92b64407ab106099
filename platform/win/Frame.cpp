/*
 * Lays out a frame's docked bars and its view, and routes commands and update requests between
 * them. In a layout pass the bars receive one shared AFX_SIZEPARENTPARAMS in turn; a visible
 * docked bar cuts its strip off the free rectangle, and the pane gets what remains. Delayed shows
 * and hides wait as state flags until a layout or an idle update applies them. Bars and popup
 * menus learn their enabled state through the same routing that carries commands. Frame and bars
 * hold plain pointers to each other, so whichever goes first has to unlink itself from the other.
 */
#include "platform/win/Frame.h"

#include "platform/base/ResourceText.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/GdiClasses.h"
#include "platform/win/Menu.h"
#include "platform/win/WinApp.h"
#include "platform/win/impl/Core.h"

#include <cstdlib>

#include <algorithm>

// ---- laying out bars -------------------------------------------------------------------------

void CWnd::RepositionBars(
    UINT first, UINT last, UINT leftOver, UINT flags, LPRECT param, LPCRECT clientRect, BOOL stretch)
{
    AFX_SIZEPARENTPARAMS layout {};
    layout.bStretch = stretch;
    // A non-null hDWP means "move the windows"; a query only measures.
    layout.hDWP = (flags & reposQuery) ? nullptr : reinterpret_cast<void*>(1);
    if (clientRect != nullptr)
        layout.rect = *clientRect;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    HWND leftOverWnd = nullptr;
    // The order of the child windows decides who gets the corners. In a 400 by 300 area with
    // stretching on, a top bar 30 high followed by a left bar 80 wide leaves the left bar 270 high
    // and the pane 320 by 270.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        // This test comes before the range test because RecalcLayout passes the range 0 to 0xFFFF,
        // which includes the pane's own id; the pane must not be asked to dock.
        if (id == leftOver)
            leftOverWnd = child;
        else if (id >= first && id <= last && CWnd::FromHandlePermanent(child) != nullptr)
            ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (flags & reposQuery) {
        if (param != nullptr) {
            if (stretch) {
                *param = layout.rect;
            } else {
                // Without stretching, the answer is the size the bars need, placed at the origin.
                // Two top bars of 200 by 30 and 300 by 20 give 300 by 50: heights add up, widths
                // take the larger.
                param->left = param->top = 0;
                param->right = layout.sizeTotal.cx;
                param->bottom = layout.sizeTotal.cy;
            }
        }
        return;
    }
    if (leftOver != 0 && leftOverWnd != nullptr) {
        RECT r = layout.rect;
        // Here param is an input: four margins taken off the free rectangle. If they exceed the
        // space, the width and height below are held at zero.
        if (flags & reposExtra) {
            if (param != nullptr) {
                r.left += param->left;
                r.top += param->top;
                r.right -= param->right;
                r.bottom -= param->bottom;
            }
        }
        ::SetWindowPos(leftOverWnd, nullptr, r.left, r.top, std::max(0L, static_cast<long>(r.right - r.left)),
            std::max(0L, static_cast<long>(r.bottom - r.top)), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ---- CControlBar -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

// The frame's list holds a plain pointer, so the bar has to leave it before its memory goes.
// Should DestroyWindow lead to OnDestroy, the second removal finds nothing and does no harm.
CControlBar::~CControlBar()
{
    if (m_pDockSite != nullptr)
        m_pDockSite->RemoveControlBar(this);
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// Answers with the state asked for last, not the one on screen: a pending hide counts as hidden
// and a pending show as visible, even before a layout has run.
BOOL CControlBar::IsVisible() const
{
    if (m_nStateFlags & delayHide)
        return FALSE;
    return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE);
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size;
    // 32767 stands for "as long as there is room"; OnSizeParent cuts it down to the free space.
    size.cx = (stretch && horizontal) ? 32767 : m_sizeDefault.cx;
    size.cy = (stretch && !horizontal) ? 32767 : m_sizeDefault.cy;
    return size;
}

// A flag is set only if the request differs from the window's present state. Hiding a visible bar
// and then showing it again before the layout therefore leaves no flag, and nothing flickers.
void CControlBar::DelayShow(BOOL show)
{
    m_nStateFlags &= ~static_cast<UINT>(delayHide | delayShow);
    bool visible = (GetStyle() & WS_VISIBLE) != 0;
    if (show && !visible)
        m_nStateFlags |= delayShow;
    else if (!show && visible)
        m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* layout)
{
    // The docking side and borders come from the bar's own style, visibility from the window's
    // style.
    DWORD style = (m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | (GetStyle() & WS_VISIBLE);
    if (m_nStateFlags & (delayHide | delayShow)) {
        UINT swp = 0;
        if (m_nStateFlags & delayHide) {
            if (style & WS_VISIBLE)
                swp = SWP_HIDEWINDOW;
        } else if (!(style & WS_VISIBLE)) {
            swp = SWP_SHOWWINDOW;
        }
        if (swp != 0) {
            // swp is nonzero only when the visibility has to change, so flipping the bit gives the
            // state after the change.
            style ^= WS_VISIBLE;
            // A measuring pass has a null hDWP: it gets the future style, but the flags stay set
            // so that the pass that moves windows can still carry out the change.
            if (layout->hDWP != nullptr) {
                m_nStateFlags &= ~static_cast<UINT>(delayHide | delayShow);
                SetWindowPos(
                    nullptr, 0, 0, 0, 0, swp | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        } else {
            // The window is already in the requested state, so the request is dropped, even while
            // measuring.
            m_nStateFlags &= ~static_cast<UINT>(delayHide | delayShow);
        }
    }
    return style;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    if (m_pDockSite != nullptr)
        return m_pDockSite;
    return GetParentFrame();
}

// A bar docked along an edge takes its size from that edge of the space
// still free and leaves the rest to the bars after it and the view.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // This comes before any measuring, since it may show or hide the bar. A bar that ends up
    // hidden, or has no docking side, takes no space.
    DWORD style = RecalcDelayShow(layout);
    if (!(style & WS_VISIBLE) || !(style & CBRS_ALIGN_ANY))
        return 0;
    CRect rect(layout->rect);
    CSize avail = rect.Size();
    bool horizontal = (style & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    CSize size = CalcFixedLayout(layout->bStretch, horizontal);
    // Limits the bar to the space still free: a stretched width of 32767 in a 400 wide area
    // becomes 400, and a bar with no room left shrinks to zero.
    size.cx = std::min(size.cx, avail.cx);
    size.cy = std::min(size.cy, avail.cy);
    if (horizontal) {
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
        if (style & CBRS_ALIGN_TOP) {
            layout->rect.top += size.cy;
        } else {
            // A bottom bar is anchored at the far edge. With free space from 0 to 300 and a height
            // of 30, it sits at 270 to 300 and the next bar sees a bottom of 270.
            rect.top = rect.bottom - size.cy;
            layout->rect.bottom -= size.cy;
        }
    } else {
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
        if (style & CBRS_ALIGN_LEFT) {
            layout->rect.left += size.cx;
        } else {
            // The right edge works the same way: the bar is moved to the far side and the free
            // rectangle ends where the bar begins.
            rect.left = rect.right - size.cx;
            layout->rect.right -= size.cx;
        }
    }
    // The far corner is set only now, because the branches above may have moved the near corner.
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    if (layout->hDWP != nullptr)
        SetWindowPos(
            nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// Carries out a show or hide that no layout has applied yet, then refreshes the controls. wParam
// says whether controls without a handler are to be disabled.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    bool visible = (GetStyle() & WS_VISIBLE) != 0;
    UINT swp = 0;
    if ((m_nStateFlags & delayHide) && visible)
        swp = SWP_HIDEWINDOW;
    else if ((m_nStateFlags & delayShow) && !visible)
        swp = SWP_SHOWWINDOW;
    // Cleared before SetWindowPos, so code run by the messages it sends no longer sees the request
    // as pending.
    m_nStateFlags &= ~static_cast<UINT>(delayHide | delayShow);
    if (swp != 0)
        SetWindowPos(nullptr, 0, 0, 0, 0, swp | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The style is read again because the call above may have changed it; hidden bars skip the
    // update work.
    if (GetStyle() & WS_VISIBLE) {
        CWnd* owner = GetOwner();
        // An owner that is a frame takes precedence over the parent frame, so a bar can serve a
        // frame other than the one it sits in.
        CFrameWnd* target = (owner != nullptr && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            ? static_cast<CFrameWnd*>(owner)
            : GetParentFrame();
        if (target != nullptr)
            OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    }
    return 0;
}

BOOL CControlBar::OnEraseBkgnd(CDC* dc)
{
    return CWnd::OnEraseBkgnd(dc);
}

// Covers a window destroyed while the bar object lives on: the frame must not keep laying out or
// searching for a bar without a window.
void CControlBar::OnDestroy()
{
    if (m_pDockSite != nullptr) {
        m_pDockSite->RemoveControlBar(this);
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}

// The frames above the bar see the key first (their shortcuts would be
// eaten by the dialog navigation), then the bar's controls navigate.
BOOL CControlBar::PreTranslateMessage(MSG* msg)
{
    for (CFrameWnd* frame = GetParentFrame(); frame != nullptr; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(msg))
            return TRUE;
    return PreTranslateInput(msg);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        // These messages come from the bar's controls. The bar's message map has the first say;
        // otherwise the owner's answer is returned to the control, and without an owner the answer
        // is 0.
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        CWnd* owner = GetOwner();
        return owner != nullptr ? owner->SendMessage(message, wParam, lParam) : 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// By default the bar outlives its window, which suits a bar that is a member of another object.
// Set m_bAutoDelete only on a bar made with new, and don't touch it after its window is destroyed.
void CControlBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

// ---- CDialogBar --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (t == nullptr || parent == nullptr)
        return FALSE;
    m_dwStyle = style & CBRS_ALL;
    // Works on a copy because the template found is shared and other windows may be created from
    // it.
    DialogTemplate copy = *t;
    // A dialog bar is a child without caption or frame, made visible by
    // the style it is created with.
    copy.style = (copy.style
                     & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME
                         | WS_BORDER | WS_DLGFRAME))
        | WS_CHILD | (style & WS_VISIBLE);
    copy.exStyle &= ~static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE);
    copy.x = copy.y = 0;
    // Names this bar as the object the new window is to be attached to, so the bar already
    // receives messages during creation. It is cleared straight afterwards so that no later window
    // is tied to this bar; the check that follows confirms that the attachment took place.
    winimpl::PendingAttach() = this;
    HWND hwnd = CreateDialogFromTemplate(copy, parent->m_hWnd, nullptr, 0);
    winimpl::PendingAttach() = nullptr;
    if (hwnd == nullptr || m_hWnd != hwnd)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id));
    // The size the template gave the window becomes the bar's natural size, which CalcFixedLayout
    // starts from. It has to be taken before a layout stretches the window.
    CRect rc;
    GetWindowRect(&rc);
    m_sizeDefault = rc.Size();
    // The bar is sized by the frame's layout.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // With a parent that is not a frame, the bar still works as a child window but belongs to no
    // dock site. No layout is run here; the caller or a later frame event has to bring one about.
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent)) {
        m_pDockSite = frame;
        frame->AddControlBar(this);
    }
    return TRUE;
}

BOOL CDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id)
{
    if (templateName == nullptr)
        return FALSE;
    // Tested before the name is read as text: such a pointer holds a small number, and following
    // it would crash. The form "#130" is also accepted and gives 130; other names fail.
    if (IS_INTRESOURCE(templateName))
        return Create(parent, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)), style, id);
    if (templateName[0] == '#')
        return Create(parent, static_cast<UINT>(std::atoi(templateName + 1)), style, id);
    return FALSE;
}

LRESULT CDialogBar::HandleInitDialog(WPARAM, LPARAM)
{
    // Default handling runs first, then the members' values are copied into the controls.
    // Returning TRUE leaves the initial focus to the system.
    Default();
    UpdateData(FALSE);
    return TRUE;
}

// Gives the same sizes as the base class: a bar of 300 by 40 stretched along the top asks for
// 32767 by 40, and unstretched for 300 by 40.
CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    if (stretch)
        return CSize(horizontal ? 32767 : m_sizeDefault.cx, horizontal ? m_sizeDefault.cy : 32767);
    return m_sizeDefault;
}

namespace {

// Asks the bar's own table first, then the frame's routing: a bar's
// command and update handlers count as handlers of its buttons.
class BarUpdateRouter : public CCmdTarget {
public:
    BarUpdateRouter(CWnd* bar, CFrameWnd* frame)
        : m_bar(bar)
        , m_frame(frame)
    {
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // The qualified call goes straight to CWnd's routing and bypasses an override of OnCmdMsg
        // in the bar's class.
        if (m_bar->CWnd::OnCmdMsg(id, code, extra, info))
            return TRUE;
        return m_frame != nullptr && m_frame->OnCmdMsg(id, code, extra, info);
    }

private:
    CWnd* m_bar;
    CFrameWnd* m_frame;
};

} // namespace

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    // The router holds borrowed pointers and lives only for this call.
    BarUpdateRouter router(this, target);
    UpdateDialogControls(&router, disableIfNoHandler);
}

// ---- CFrameWnd ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_ERASEBKGND()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// The bars may outlive the frame. Without clearing their dock site, a bar destroyed later would
// call RemoveControlBar on a frame that no longer exists.
CFrameWnd::~CFrameWnd()
{
    for (CControlBar* bar : m_bars)
        bar->m_pDockSite = nullptr;
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr) {
        winimpl::EnsureBuiltinClasses();
        cs.lpszClass = "AfxFrameOrView";
    }
    // From here on a frame that adds the document to its title puts the document's name first;
    // OnUpdateFrameTitle reads this bit.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    // Gives the frame a sunken edge to begin with; CreateView takes it off again when the view has
    // its own.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    LPCSTR, DWORD exStyle, CCreateContext* context)
{
    // Kept as the fixed part of the caption, from which OnUpdateFrameTitle builds the full text.
    m_strTitle = windowName ? windowName : "";
    // The default rectangle's left is CW_USEDEFAULT: its width is never
    // worked out (0 - CW_USEDEFAULT is beyond an int).
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
    if (rect.left != CW_USEDEFAULT) {
        x = rect.left;
        y = rect.top;
        w = rect.right - rect.left;
        h = rect.bottom - rect.top;
    }
    m_pCreateContext = context;
    BOOL ok = CreateEx(exStyle, className, windowName, style, x, y, w, h,
        parent ? parent->GetSafeHwnd() : nullptr, nullptr, context);
    m_pCreateContext = nullptr;
    return ok;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD defaultStyle, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    // The title is the first part of the resource text ("Title\n...").
    CString title;
    if (const char* text = FindResourceText(resourceId)) {
        title = text;
        // For "Editor\nDrawing" the break is at 6, so the title is "Editor". Text without a break
        // is used whole, and a missing resource leaves the title empty without failing.
        int nl = title.Find('\n');
        if (nl >= 0)
            title = title.Left(nl);
    }
    if (!Create(nullptr, title, defaultStyle, rectDefault, parent, nullptr, 0, context))
        return FALSE;
    // The icon is optional, and it can only be set once the window exists.
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId))) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    return TRUE;
}

// Returning -1 cancels the creation of the window. The layout comes last because it needs the
// client windows made by OnCreateClient, and the view has no size until then.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, context))
        return -1;
    RecalcLayout();
    return 0;
}

// A frame without a view class is valid and succeeds; only a view that was asked for and could not
// be made stops the creation.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context != nullptr && context->m_pNewViewClass != nullptr)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// Makes the view and returns it without making it active; InitialUpdateFrame does that if no view
// is active by then.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (context == nullptr || context->m_pNewViewClass == nullptr)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // Null here means either that no object was made or that it is not a window; delete accepts
    // both cases.
    if (view == nullptr) {
        delete object;
        return nullptr;
    }
    if (!view->Create(
            nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, id, context))
        return nullptr; // the view deleted itself (PostNcDestroy)
    // The view draws the sunken edge; the frame no longer needs one.
    if (view->GetExStyle() & WS_EX_CLIENTEDGE)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    // While the old view is told of its loss there is no active view, so a handler that asks the
    // frame or sends a command does not reach the view being left.
    m_pViewActive = nullptr;
    if (notify && old != nullptr)
        old->OnActivateView(FALSE, view, old);
    m_pViewActive = view;
    if (notify && view != nullptr && IsWindow(view->m_hWnd)) {
        view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_inRecalcLayout || m_hWnd == nullptr)
        return;
    // Moving the bars and the pane can send messages that ask for a layout again; the flag makes
    // such nested calls return at once.
    m_inRecalcLayout = true;
    // Cleared before the work, so that a delay requested by a handler during this layout is kept
    // for the next idle.
    m_layoutPending = false;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault);
    m_inRecalcLayout = false;
}

// Only notes the request, so several changes in a row cost a single layout. RunPendingLayout
// carries it out.
void CFrameWnd::DelayRecalcLayout(BOOL)
{
    m_layoutPending = true;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (bar == nullptr || bar->m_hWnd == nullptr)
        return;
    // The bar may be docked in another frame, and it is that frame whose space changes.
    CFrameWnd* frame = bar->GetDockingFrame();
    if (frame == nullptr)
        frame = this;
    if (delay) {
        bar->DelayShow(show);
        frame->DelayRecalcLayout();
    } else {
        bar->SetWindowPos(nullptr, 0, 0, 0, 0,
            SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE
                | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        // The window is already in the wanted state, so this call only clears an older pending
        // request, which would otherwise undo the change in the layout below.
        bar->DelayShow(show);
        frame->RecalcLayout(FALSE);
    }
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT, LPCRECT)
{
    if (bar == nullptr)
        return;
    bar->m_pDockSite = this;
    AddControlBar(bar);
    DelayRecalcLayout();
}

// Bars whose window is not created yet, or is gone, have no id to compare and are skipped.
CControlBar* CFrameWnd::GetControlBar(UINT id)
{
    for (CControlBar* bar : m_bars)
        if (bar->m_hWnd != nullptr && static_cast<UINT>(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

// Keeps a bar in the list once, however often it is added: CDialogBar::Create adds it, and
// DockControlBar does so again.
void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        m_bars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // -1 means "whatever is needed": a hidden window is shown, a minimized one restored, and one
    // already visible keeps its state, so a maximized frame stays maximized.
    if (cmdShow == -1) {
        if (!IsWindowVisible())
            cmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            cmdShow = SW_RESTORE;
    }
    if (cmdShow != -1)
        ShowWindow(cmdShow);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    CView* view = GetActiveView();
    if (view == nullptr) {
        // Takes the view found in the pane as the active one, without notifying it; the
        // notification follows once the frame is shown.
        CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
        view = pane ? dynamic_cast<CView*>(pane) : nullptr;
        if (view != nullptr)
            SetActiveView(view, FALSE);
    }
    // The views get their first update before the frame is shown, so they have their content when
    // they first paint.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (makeVisible) {
        int cmdShow = -1;
        CWinApp* app = AfxGetApp();
        // The show command the program was started with applies to the main window once. It is
        // then set to -1, so a later call leaves the window's state as it is.
        if (app != nullptr && app->m_pMainWnd == this) {
            cmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(cmdShow);
        if (view != nullptr)
            view->OnActivateView(TRUE, view, view);
    }
    (void)doc;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || !addToTitle)
        return;
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    // With base title "Editor" and document "Plan", the prefix style gives "Plan - Editor" and
    // otherwise "Editor - Plan". Starting from m_strTitle each time keeps names from piling up.
    if (doc != nullptr && !doc->GetTitle().IsEmpty())
        title = (GetStyle() & FWS_PREFIXTITLE) ? doc->GetTitle() + " - " + m_strTitle
                                               : m_strTitle + " - " + doc->GetTitle();
    CString current;
    GetWindowText(current);
    // This runs at every idle update, so the caption is set only if it differs, which avoids
    // needless repainting.
    if (current != title)
        SetWindowText(title);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    return CWnd::PreTranslateMessage(msg);
}

// Commands go to the active view (and its document), then the frame, then
// the application.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    CView* view = GetActiveView();
    if (view != nullptr && view->m_hWnd != nullptr && view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, extra, handlerInfo);
}

// The frame owns itself: it has to be made with new, and pointers to it are invalid once its
// window is destroyed.
void CFrameWnd::PostNcDestroy()
{
    delete this;
}

void CFrameWnd::OnDestroy()
{
    // Unlinks the bars before the list is emptied, so a bar destroyed after this does not call
    // back into the frame.
    for (CControlBar* bar : m_bars)
        bar->m_pDockSite = nullptr;
    m_bars.clear();
    if (m_pViewActive != nullptr)
        m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // The document can refuse, for instance over unsaved changes, and nothing has been closed at
    // this point.
    if (doc != nullptr && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this) {
        if (doc == nullptr && !app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        // Closing the documents may have destroyed this window.
        if (app->m_pMainWnd == nullptr) {
            ::PostQuitMessage(0);
            // Returns without reading a member: once the main window is gone this object may be
            // deleted, which is why the check goes through app.
            return;
        }
    }
    if (doc != nullptr && doc->m_bAutoDelete) {
        // The last frame of a document closes the document (and the frame).
        bool otherFrame = false;
        // Looks for a view of the document in another frame. If there is one, the document stays
        // open and only this window is destroyed; several views inside this frame do not count as
        // another.
        POSITION pos = doc->GetFirstViewPosition();
        while (pos != nullptr) {
            CView* v = doc->GetNextView(pos);
            if (v != nullptr && v->GetParentFrame() != this)
                otherFrame = true;
        }
        if (!otherFrame) {
            doc->OnCloseDocument();
            // Closing the document can delete this frame, so nothing may follow.
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized window has no client area to share out, and a layout would squeeze the bars and
    // the pane to nothing.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    // Hands the focus on, so keystrokes reach the view when the frame itself is activated.
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(oldWnd);
}

void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CWnd::OnActivate(state, other, minimized);
    // Views hear of the frame being activated, in either active state, but not of it being
    // deactivated.
    if (state != WA_INACTIVE && m_pViewActive != nullptr)
        m_pViewActive->OnActivateFrame(state, this);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    // The view covers the client area; only a frame without one erases.
    if (m_pViewActive != nullptr)
        return TRUE;
    return CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::RunPendingLayout()
{
    if (m_layoutPending) {
        RecalcLayout();
        // Paints at once instead of waiting for the next paint message, so the moved parts do not
        // show stale content.
        UpdateWindow();
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    RunPendingLayout();
    OnUpdateFrameTitle(TRUE);
    return 0;
}

// A modal window the frame owns keeps the program's idle from coming, so a
// layout delayed just before it opened (a bar hidden as a dialog comes up)
// is done when that window's loop goes idle: until then the bar would stay
// drawn, and the view keep its old size, behind the dialog.
LRESULT CFrameWnd::OnEnterIdle(WPARAM, LPARAM)
{
    RunPendingLayout();
    return 0;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM, LPARAM)
{
    return 0;
}

// The items of a popup menu ask the command routing whether they are
// enabled or checked, as the buttons of the bars do.
void CFrameWnd::OnInitMenuPopup(CMenu* menu, UINT, BOOL sysMenu)
{
    if (sysMenu || menu == nullptr)
        return;
    CCmdUI state;
    state.m_pMenu = menu;
    state.m_nIndexMax = menu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = menu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu; neither
        // has a command to ask about.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;
        state.m_pSubMenu = nullptr;
        // Items from 0xF000 up are still offered to the handlers, but are not disabled for lack of
        // one; m_bAutoMenuEnable turns that disabling off for the rest as well.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
}
