/*
 * Gives a window handle its C++ object and carries messages between the two. A message for an
 * attached object enters through AfxCallWndProc, which notes it as the thread's current message
 * and calls WindowProc; OnWndMsg then looks for a message map entry, and what it leaves goes to
 * DefWindowProc. Base handlers end in Default, which replays the noted message, so they depend on
 * that entry path. Notifications from a control are offered to the control's object before the
 * parent's handlers. The rest wraps the window functions, and a modal loop and message pump drive
 * the dispatch.
 */
#include "platform/win/Wnd.h"

#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/win/DataExchange.h"
#include "platform/win/Dc.h"
#include "platform/win/Frame.h"
#include "platform/win/Menu.h"
#include "platform/win/WinApp.h"
#include "platform/win/impl/Core.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using winimpl::Node;
using winimpl::WindowNode;

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// Like wndTop above, this holds a special z-order value in m_hWnd instead of a window, so that
// SetWindowPos, which takes a CWnd pointer, can pass it on.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

struct CurrentMessage {
    MSG msg {};
};
// One record per thread, since each thread dispatches its own messages. Default, ReflectLastMsg
// and SendChildNotifyLastMsg read it instead of taking the message as arguments.
thread_local CurrentMessage t_current;

// A control's WM_COMMAND notification already reflected to the control, and
// whether the control kept it. Windows often override OnCommand, handle
// their own buttons there and never reach the base that reflects; the
// dispatch reflects first instead, and every later reflection of the same
// notification on the way (the base OnCommand, an override's own
// ReflectLastMsg, a control bar handing it on to its owner) takes this
// answer, so that a check box button turns once per click. The same
// notification reaching the same window again is a new click (made in a
// modal loop its handler runs) and is reflected again.
struct ReflectedCommand {
    HWND window;
    WPARAM wParam;
    LPARAM lParam;
    BOOL kept;
    // The records live in the stack frames of the OnWndMsg calls in progress and are linked
    // through this pointer, so none may be kept after its call returns.
    const ReflectedCommand* outer;
};
thread_local const ReflectedCommand* t_reflected = nullptr;

// Searches from the innermost dispatch outwards. The window is left out of the match on purpose: a
// notification handed on to another window has the same wParam and lParam and must find the answer
// already given.
const ReflectedCommand* FindReflectedCommand(WPARAM wParam, LPARAM lParam)
{
    for (const ReflectedCommand* r = t_reflected; r != nullptr; r = r->outer)
        if (r->wParam == wParam && r->lParam == lParam)
            return r;
    return nullptr;
}

} // namespace

// Sets m_wasBound for a real handle and leaves it alone for null, so the flag still tells CreateEx
// that a window existed after that window has gone again.
void WinBindAttached(CWnd* wnd, HWND hwnd)
{
    wnd->m_hWnd = hwnd;
    if (hwnd != nullptr)
        wnd->m_wasBound = true;
}

namespace winimpl {

// Goes through AfxCallWndProc and not straight to WindowProc, because Default would otherwise
// replay whichever message was noted before.
LRESULT CallAttachedWindowProc(CWnd* wnd, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return AfxCallWndProc(wnd, hwnd, msg, wParam, lParam);
}

void BindAttachedWindow(CWnd* wnd, HWND hwnd)
{
    if (wnd != nullptr)
        WinBindAttached(wnd, hwnd);
}

} // namespace winimpl

// Notes the message for the time of the call and puts the previous one back afterwards. If a
// WM_SIZE handler sends WM_SETFONT, the inner call notes WM_SETFONT, and once it returns Default
// in the outer handler sees WM_SIZE again. The time and pt fields are not updated.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG saved = t_current.msg;
    t_current.msg.hwnd = hwnd;
    t_current.msg.message = message;
    t_current.msg.wParam = wParam;
    t_current.msg.lParam = lParam;
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    // The object may have deleted itself in PostNcDestroy by now, so nothing from here on touches
    // wnd.
    t_current.msg = saved;
    return r;
}

// ---- construction and the window's C++ object ------------------------------------

CWnd::CWnd() = default;

// Only stores the handle. The window's node is not told, so messages do not reach this object and
// its destructor leaves the window standing.
CWnd::CWnd(HWND hwnd)
    : m_hWnd(hwnd)
{
}

// What happens to the window depends on how the object is tied to it: an attached object takes its
// window down with it, a wrapper made by FromHandle only unhooks itself, and an object that merely
// holds the handle does neither.
CWnd::~CWnd()
{
    if (m_hWnd == nullptr)
        return;
    WindowNode* n = Node(m_hWnd);
    if (n != nullptr && n->attached == this) {
        // Detach first: the window's last messages must not reach an object
        // that is half destroyed.
        HWND hwnd = m_hWnd;
        n->attached = nullptr;
        m_hWnd = nullptr;
        ::DestroyWindow(hwnd);
    } else if (n != nullptr && n->wrapper == this) {
        // FromHandle hands out this pointer for as long as it is set, so it has to be cleared
        // before the wrapper's memory goes.
        n->wrapper = nullptr;
    }
    m_hWnd = nullptr;
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* self = this;
    return self == nullptr ? nullptr : m_hWnd;
}

// Finds only an object that was attached to the window and never makes one, so null can mean
// either a dead handle or a live window without a C++ object.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    return n ? n->attached : nullptr;
}

// Prefers the attached object, then the wrapper made earlier, and makes a wrapper when there is
// neither. The wrapper is stored in the node, so repeated calls give the same pointer, which the
// caller must not delete. A handle without a node gives null.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    if (n->attached != nullptr)
        return n->attached;
    if (n->wrapper == nullptr) {
        n->wrapper = winimpl::MakeHandleWrapper(hwnd, n->cls ? n->cls->name : std::string());
        // Set directly and not through Attach: a wrapper must not become the window's attached
        // object, or it would start to receive messages and its destructor would destroy the
        // window.
        n->wrapper->m_hWnd = hwnd;
    }
    return n->wrapper;
}

BOOL CWnd::Attach(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // The object attached before loses its handle, so that its destructor no longer destroys a
    // window that now belongs to this object.
    if (n->attached != nullptr && n->attached != this)
        n->attached->m_hWnd = nullptr;
    n->attached = this;
    m_hWnd = hwnd;
    return TRUE;
}

// Separates object and window and leaves the window alive; whoever takes the returned handle is
// responsible for it. The node is cleared only if it names this object, since a wrapper or a plain
// holder of the handle must not unhook the real owner.
HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (WindowNode* n = Node(hwnd))
        if (n->attached == this)
            n->attached = nullptr;
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    // Runs after Attach, so an override can already use m_hWnd and send messages to the control.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (parent == nullptr)
        return FALSE;
    HWND child = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    if (child == nullptr)
        return FALSE;
    // The control exists before its C++ object here, so the object sees no creation messages;
    // set-up belongs in PreSubclassWindow.
    return SubclassWindow(child);
}

HWND CWnd::UnsubclassWindow()
{
    return Detach();
}

// ---- creation ---------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Only a missing class name is filled in, which lets an override choose its own class first
    // and then call this. An override that answers FALSE stops the creation.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

// Packs the arguments into a CREATESTRUCT, lets PreCreateWindow change them, and creates the
// window from the changed values, never from the original parameters. On failure PostNcDestroy may
// have deleted the object, so a caller of a self-deleting class must not use it after FALSE.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    CREATESTRUCT cs {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Cleared so that a true value after the call can only come from a window bound during this
    // call.
    m_wasBound = false;
    // Names the object the new window is to be bound to while CreateWindowEx is still running, so
    // that it can receive the messages sent during creation.
    winimpl::PendingAttach() = this;
    HWND hwnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
        cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Must not stay set, or the next window created without an object could be bound to this one.
    winimpl::PendingAttach() = nullptr;
    if (hwnd == nullptr) {
        // Failed before the window existed: no WM_NCDESTROY will clean up,
        // so PostNcDestroy runs here (objects that delete themselves do so).
        if (!m_wasBound)
            PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

// Turns corners into a size: left 10, top 10, right 110, bottom 40 give a width of 100 and a
// height of 30. The id travels in the menu argument, which for a child window holds its control
// id.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
    CWnd* parent, UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

// Adds WS_CHILD whatever the caller passes, so use CreateEx for a top-level window. context
// arrives in the creation record as lpCreateParams.
BOOL CWnd::Create(
    LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    // The handle is not cleared here: OnNcDestroy does that while the window goes down. A class
    // that deletes itself in PostNcDestroy is gone when this returns.
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PreSubclassWindow() { }
// The last call the object gets in its window's life, made after the handle is detached. An
// override may delete the object here, and must then touch no member afterwards.
void CWnd::PostNcDestroy() { }

// ---- message routing ------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stays zero when OnWndMsg handles the message without giving an answer.
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Called directly and not by sending the message, which would come back to WindowProc and go
    // round without end.
    return winimpl::CallClassProc(m_hWnd, message, wParam, lParam);
}

// Replays the message as it arrived, not the values a handler was given. A handler that wants to
// pass on changed arguments has to call DefWindowProc itself.
LRESULT CWnd::Default()
{
    const MSG& m = t_current.msg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    // Points at the live record, which nested messages overwrite and restore; copy it if it is
    // needed across a send.
    return &t_current.msg;
}

// TRUE means the message was dealt with; FALSE lets WindowProc fall back to DefWindowProc.
// WM_COMMAND and WM_NOTIFY go to their own virtual methods, and other messages are looked up in
// the message map and their parameters unpacked for the handler.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* resultOut)
{
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        // A control hears its own notification before the window's
        // OnCommand, whatever an override of that does.
        const HWND control = reinterpret_cast<HWND>(lParam);
        BOOL handled = FALSE;
        const ReflectedCommand* earlier = FindReflectedCommand(wParam, lParam);
        // Reflects when no record matches, or when the record was made by this same window and so
        // marks a new click. A match from another window means the notification is only being
        // handed on, and the control has already answered.
        if (control != nullptr && (earlier == nullptr || earlier->window == m_hWnd)) {
            CWnd* child = FromHandlePermanent(control);
            // The control is asked while this record is being built, and t_reflected is read last,
            // after dispatches nested in the control's handler have removed their own records.
            const ReflectedCommand reflected { m_hWnd, wParam, lParam,
                child != nullptr ? child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr) : FALSE, t_reflected };
            t_reflected = &reflected;
            handled = OnCommand(wParam, lParam);
            // The record is a local variable, so it has to leave the list before this block ends.
            t_reflected = reflected.outer;
        } else {
            handled = OnCommand(wParam, lParam);
        }
        if (handled && resultOut)
            *resultOut = 1;
        return handled;
    }
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a sender is not offered to OnNotify, which needs the handle to
        // find the control.
        if (hdr != nullptr && hdr->hwndFrom != nullptr && OnNotify(wParam, lParam, &result)) {
            if (resultOut)
                *resultOut = result;
            return TRUE;
        }
        return FALSE;
    }
    // The colour messages form one run of numbers and share a single map entry; the number within
    // the run is handed to the handler separately as the kind of control.
    UINT lookup = message;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        lookup = WM_CTLCOLOR;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), lookup, 0, 0);
    if (e == nullptr)
        return FALSE;
    // The map stores handlers under one common pointer type, and nSig alone records the real one.
    // Each case casts back to that exact type, so a new signature needs both a constant and a case
    // here, with parameters that match the handler.
    AFX_PMSG pfn = e->pfn;
    UINT_PTR sig = e->nSig;
    // For a registered message nSig is not consulted: nCode 1 stands for a handler without a
    // result, anything else for one that returns an LRESULT.
    if (e->nMessage == AFX_REGISTERED_MESSAGE)
        sig = e->nCode == 1 ? AfxSig_v_wl : AfxSig_l_wl;
    // Borrows the message's device context for the handler. The cases that use it set m_hDC back
    // to null, so that the object goes out of scope without a handle it does not own.
    CDC dcTemp;
    switch (sig) {
    case AfxSig_vv:
        (this->*reinterpret_cast<void (CWnd::*)()>(pfn))();
        break;
    case AfxSig_v_up:
        (this->*reinterpret_cast<void (CWnd::*)(UINT_PTR)>(pfn))(wParam);
        break;
    // The casts to short keep the sign. An x of -5 travels as 0xFFFB, which LOWORD gives as 65531
    // and the cast turns back into -5.
    case AfxSig_v_uii:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, int, int)>(pfn))(static_cast<UINT>(wParam),
            static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_v_ii:
        (this->*reinterpret_cast<void (CWnd::*)(int, int)>(pfn))(
            static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_v_uR:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, LPRECT)>(pfn))(
            static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
        // The handler edits the rectangle in place, and TRUE tells the sender that it was
        // processed.
        result = TRUE;
        break;
    case AfxSig_v_uP:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, CPoint)>(pfn))(
            static_cast<UINT>(wParam), CPoint(lParam));
        break;
    case AfxSig_v_uuu:
        if (message == WM_HOTKEY)
            (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(
                static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        else
            (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(
                static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    // WM_CAPTURECHANGED names the other window in lParam; the rest of this group use wParam.
    case AfxSig_v_W:
        (this->*reinterpret_cast<void (CWnd::*)(CWnd*)>(pfn))(CWnd::FromHandle(
            reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : static_cast<LPARAM>(wParam))));
        break;
    case AfxSig_v_b:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL)>(pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_v_bu:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL, UINT)>(pfn))(
            static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_b_D:
        dcTemp.m_hDC = reinterpret_cast<HDC>(wParam);
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(CDC*)>(pfn))(&dcTemp);
        dcTemp.m_hDC = nullptr;
        break;
    case AfxSig_h_DWu: {
        dcTemp.m_hDC = reinterpret_cast<HDC>(wParam);
        CWnd* ctl = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
        // Counts from the first colour message, so WM_CTLCOLORMSGBOX gives 0 and
        // WM_CTLCOLORSTATIC, six numbers later in Windows, gives 6.
        UINT kind = message - WM_CTLCOLORMSGBOX;
        result = reinterpret_cast<LRESULT>(
            (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(&dcTemp, ctl, kind));
        dcTemp.m_hDC = nullptr;
        break;
    }
    case AfxSig_h_Du: {
        // lParam is the address of the local record built in ReflectChildNotify, valid only during
        // this call.
        auto* cc = reinterpret_cast<AFX_CTLCOLOR*>(lParam);
        dcTemp.m_hDC = cc->hDC;
        HBRUSH b = (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, UINT)>(pfn))(&dcTemp, cc->nCtlType);
        dcTemp.m_hDC = nullptr;
        // A reflected handler that answers no brush leaves it to the parent.
        if (b == nullptr)
            return FALSE;
        result = reinterpret_cast<LRESULT>(b);
        break;
    }
    case AfxSig_b_Wuu:
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    // The position has 16 bits here, so 70000 would arrive as 4464; a handler for longer ranges
    // has to ask GetScrollInfo. The bar pointer is null when the scroll bar belongs to the window
    // itself.
    case AfxSig_v_uuS:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(pfn))(LOWORD(wParam),
            HIWORD(wParam), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_v_uu:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT)>(pfn))(LOWORD(wParam), HIWORD(wParam));
        break;
    case AfxSig_u_v:
        result = (this->*reinterpret_cast<UINT (CWnd::*)()>(pfn))();
        break;
    case AfxSig_i_CS:
        result = (this->*reinterpret_cast<int (CWnd::*)(LPCREATESTRUCT)>(pfn))(
            reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_b_HI:
        result
            = (this->*reinterpret_cast<BOOL (CWnd::*)(HELPINFO*)>(pfn))(reinterpret_cast<HELPINFO*>(lParam));
        break;
    // The wheel distance is signed: one notch back is -120, which arrives as 0xFF88 in the high
    // word.
    case AfxSig_b_usP:
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(
            LOWORD(wParam), static_cast<short>(HIWORD(wParam)), CPoint(lParam));
        break;
    case AfxSig_v_iDI:
        (this->*reinterpret_cast<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(pfn))(
            static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    case AfxSig_v_iMI:
        (this->*reinterpret_cast<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(pfn))(
            static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    // The state is in the low word of wParam and the minimised flag in the high word, so the whole
    // of wParam must not be taken as the state.
    case AfxSig_v_uWb:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(
            LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        break;
    case AfxSig_v_WP:
        (this->*reinterpret_cast<void (CWnd::*)(CWnd*, CPoint)>(pfn))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam));
        break;
    case AfxSig_v_Mub:
        (this->*reinterpret_cast<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(
            CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_v_POS:
        (this->*reinterpret_cast<void (CWnd::*)(WINDOWPOS*)>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_v_MMI:
        (this->*reinterpret_cast<void (CWnd::*)(MINMAXINFO*)>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_l_P:
        result = (this->*reinterpret_cast<LRESULT (CWnd::*)(CPoint)>(pfn))(CPoint(lParam));
        break;
    case AfxSig_v_bD:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL, DWORD)>(pfn))(
            static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        break;
    case AfxSig_i_Wuu:
        result = (this->*reinterpret_cast<int (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_v_ul:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, LPARAM)>(pfn))(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_b_b:
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(BOOL)>(pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_l_wl:
        result = (this->*reinterpret_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_v_wl:
        (this->*reinterpret_cast<void (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_v_DI:
        (this->*reinterpret_cast<void (CWnd::*)(LPDRAWITEMSTRUCT)>(pfn))(
            reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    default:
        // An unknown signature counts as unhandled, so the message still gets its default
        // processing.
        return FALSE;
    }
    if (resultOut)
        *resultOut = result;
    return TRUE;
}

// Splits the parameters into id and code and sends them along the OnCmdMsg route. An override that
// keeps a command returns TRUE, and the route is then not taken.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control == nullptr) {
        if (id == 0)
            return FALSE;
        // A menu or accelerator command has no control. Whatever stands in the high word is
        // replaced, so both sources match the same map entries.
        code = CN_COMMAND;
    } else {
        // Comes before the test of the id, so a control with id 0 can still handle its own
        // notification even though the parent cannot route it.
        if (ReflectLastMsg(control))
            return TRUE;
        if (id == 0)
            return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// Offers the notification to the control first and then to the command route. The caller has
// already checked that the header and its window are not null.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    HWND control = hdr->hwndFrom;
    UINT id = static_cast<UINT>(::GetDlgCtrlID(control));
    // Falls back on the id in the header when the window itself reports none.
    if (id == 0)
        id = static_cast<UINT>(hdr->idFrom);
    int code = static_cast<int>(hdr->code);
    if (ReflectLastMsg(control, result))
        return TRUE;
    AFX_NOTIFY notify { result, hdr };
    // Packs the message number above the 16-bit code, so that a notification cannot be mistaken
    // for a WM_COMMAND code: in Windows terms NM_CLICK, which is -2, becomes 0x004EFFFE.
    return OnCmdMsg(id, MAKELONG(code, WM_NOTIFY), &notify, nullptr);
}

// Offers the thread's current message to the child, so it is of use only while that message is
// being handled. A child without an attached object cannot answer and gives FALSE.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    if (wnd == nullptr)
        return FALSE;
    const MSG& m = t_current.msg;
    if (m.message == WM_COMMAND && reinterpret_cast<HWND>(m.lParam) == child) {
        // The dispatch has asked the control about this notification already; its stored answer is
        // returned and the control's handler does not run a second time.
        if (const ReflectedCommand* reflected = FindReflectedCommand(m.wParam, m.lParam)) {
            if (reflected->kept && result)
                *result = 1;
            return reflected->kept;
        }
    }
    return wnd->SendChildNotifyLastMsg(result);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result)
{
    const MSG& m = t_current.msg;
    return OnChildNotify(m.message, m.wParam, m.lParam, result);
}

// The virtual hook for a control class that wants to see its notifications before its message map
// does; the base goes straight to the map.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Runs on the control's object, with the message the parent received. It is looked up under a
// shifted number or code, so a control's handler for its own notification stays apart from the one
// it would use as a parent of other controls.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
        // The qualified call keeps to the base dispatch, so an override of OnWndMsg in the control
        // does not see the shifted number.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND: {
        // Id 0 is used since the control is asked about itself and its own id tells nothing. The
        // notification code goes in the low word and the shifted message number above it.
        if (CCmdTarget::OnCmdMsg(
                0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
            if (result)
                *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // A handler writes its answer through the pointer in the record, so it needs somewhere to
        // write even when the caller wants no result.
        LRESULT dummy = 0;
        AFX_NOTIFY notify { result ? result : &dummy, hdr };
        return CCmdTarget::OnCmdMsg(
            0, MAKELONG(static_cast<int>(hdr->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            // Packs the device context and the kind of control into one record, because the
            // reflected handler has a different signature from the parent's.
            AFX_CTLCOLOR cc { m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX };
            return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&cc), result);
        }
        return FALSE;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG msg)
{
    // Lets only keyboard and mouse messages through to the dialog handling; both ranges include
    // their end values.
    if ((msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        && (msg->message < WM_MOUSEFIRST || msg->message > WM_MOUSELAST))
        return FALSE;
    return IsDialogMessage(msg);
}

BOOL CWnd::IsDialogMessage(LPMSG msg)
{
    return ::IsDialogMessage(m_hWnd, msg);
}

// Asks each attached object from the message's target up through its parents, stop included, and
// ends at the first that consumes the message. Windows without an object are passed over. If stop
// is not on the way, the walk goes on to the top.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND hwnd = msg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = FromHandlePermanent(hwnd);
        if (wnd != nullptr && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) { }

// Copies between controls and members, towards the members when saveAndValidate is true. A
// CUserException ends the exchange and turns into FALSE; members filled before that point keep
// their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// Brings each direct child up to date by asking in order: the control's own update handler, this
// window's map, and last the given target. The first that handles it ends the matter for that
// child.
void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(child));
        CWnd* other = CWnd::FromHandle(child);
        state.m_pOther = other;
        // Without an id there is nothing to look a handler up by, so such children, often plain
        // labels, are left alone.
        if (state.m_nID == 0 || other == nullptr)
            continue;
        if (CWnd* perm = FromHandlePermanent(child))
            if (perm->CCmdTarget::OnCmdMsg(
                    0, MAKELONG(0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &state, nullptr))
                continue;
        if (CCmdTarget::OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        BOOL disable = disableIfNoHandler;
        // Disabling for want of a handler is meant for buttons that issue commands. Controls that
        // do not report themselves as buttons are exempt, and so are the automatic check and radio
        // buttons and group boxes, which work without a command handler.
        if (disable) {
            if (!(other->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
                disable = FALSE;
            } else {
                // The low four bits hold the button type: a style of 0x50010003 gives 3, which is
                // BS_AUTOCHECKBOX in Windows.
                UINT kind = other->GetStyle() & 0x0F;
                if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_GROUPBOX
                    || kind == BS_AUTORADIOBUTTON)
                    disable = FALSE;
            }
        }
        state.DoUpdate(target, disable);
    }
}

// ---- tree ------------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* newParent)
{
    return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr));
}

// An owner set through SetOwner wins; without one the parent serves.
CWnd* CWnd::GetOwner() const
{
    WindowNode* n = Node(m_hWnd);
    if (n == nullptr)
        return nullptr;
    if (n->owner != nullptr)
        return FromHandle(n->owner->hwnd);
    return GetParent();
}

void CWnd::SetOwner(CWnd* owner)
{
    if (WindowNode* n = Node(m_hWnd))
        n->owner = owner ? Node(owner->m_hWnd) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
    return FromHandle(top);
}

// Climbs for as long as the window is a child, so a window without WS_CHILD gives itself.
CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    while (h != nullptr && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

// Starts at the parent, so a frame asking for its parent frame does not get itself.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p != nullptr; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    return nullptr;
}

// Goes from this window, if it is a frame, or else its nearest frame, outwards to the last one;
// null when there is no frame at all.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd))
        ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
        : GetParentFrame();
    while (frame != nullptr) {
        CFrameWnd* up = frame->GetParentFrame();
        if (up == nullptr)
            break;
        frame = up;
    }
    return frame;
}

CWnd* CWnd::GetWindow(UINT cmd) const
{
    return FromHandle(::GetWindow(m_hWnd, cmd));
}
CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
void CWnd::GetDlgItem(int id, HWND* out) const
{
    if (out)
        *out = ::GetDlgItem(m_hWnd, id);
}
int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int id)
{
    // The value returned is the id the window had before.
    return static_cast<int>(::SetWindowLong(m_hWnd, GWL_ID, id));
}

// Searches depth first: each child is tested, then its whole subtree, before the next sibling.
// With onlyPermanent a match without an attached object is skipped and the search goes on.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id) {
            CWnd* w = onlyPermanent ? FromHandlePermanent(child) : FromHandle(child);
            if (w != nullptr)
                return w;
        }
        CWnd* c = FromHandle(child);
        if (c != nullptr)
            if (CWnd* found = c->GetDescendantWindow(id, onlyPermanent))
                return found;
    }
    return nullptr;
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent)
{
    // The children are collected first, because a handler may destroy or reorder windows and break
    // a walk along the sibling chain.
    std::vector<HWND> kids;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        kids.push_back(child);
    for (HWND child : kids) {
        if (!::IsWindow(child))
            continue;
        // With onlyPermanent the object is called directly and windows without one are skipped,
        // though their own children are still visited when deep is set.
        if (onlyPermanent) {
            if (CWnd* w = FromHandlePermanent(child))
                AfxCallWndProc(w, child, msg, wParam, lParam);
        } else {
            ::SendMessage(child, msg, wParam, lParam);
        }
        // The child may have been destroyed by the message it just received.
        if (deep && ::IsWindow(child))
            if (CWnd* c = FromHandle(child))
                c->SendMessageToDescendants(msg, wParam, lParam, deep, onlyPermanent);
    }
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}
BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetDesktopWindow()
{
    // There is no CWnd for the desktop here, so callers have to expect null.
    return nullptr;
}
CWnd* CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}
CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

// ---- state -------------------------------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE));
}

// Clears the remove bits before setting the add bits, so a bit named in both ends up set:
// 0x50000003 with remove 0x0F and add 0x02 becomes 0x50000002. FALSE means that nothing had to
// change, not that the call failed.
BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE));
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(next));
    // Flags such as SWP_FRAMECHANGED make the new style visible; size, position, order and
    // activation are held fixed for that call.
    if (flags != 0)
        ::SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLong(hwnd, GWL_EXSTYLE));
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (flags != 0)
        ::SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyle(m_hWnd, remove, add, flags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyleEx(m_hWnd, remove, add, flags);
}
BOOL CWnd::ShowWindow(int cmd)
{
    return ::ShowWindow(m_hWnd, cmd);
}
BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}
void CWnd::SetWindowText(LPCSTR text)
{
    ::SetWindowText(m_hWnd, text);
}
int CWnd::GetWindowText(LPSTR buffer, int max) const
{
    return ::GetWindowText(m_hWnd, buffer, max);
}

// The buffer has one byte more than the reported length for the terminating zero, and the string
// is cut to the count actually copied, which may be smaller than the length asked for first.
void CWnd::GetWindowText(CString& text) const
{
    int len = ::GetWindowTextLength(m_hWnd);
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    int n = ::GetWindowText(m_hWnd, buf.data(), len + 1);
    text = CString(buf.data(), n);
}

CString CWnd::GetWindowTextString() const
{
    CString s;
    GetWindowText(s);
    return s;
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    HFONT f = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return f ? CFont::FromHandle(f) : nullptr;
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL));
}
int CWnd::SetWindowRgn(HRGN region, BOOL redraw)
{
    return ::SetWindowRgn(m_hWnd, region, redraw);
}
int CWnd::GetWindowRgn(HRGN region) const
{
    return ::GetWindowRgn(m_hWnd, region);
}

// ---- geometry -------------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // A null insertAfter equals HWND_TOP, so the window moves to the top of the order unless
    // SWP_NOZORDER is given.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}
// Converts the top-left and bottom-right corners separately, reading left with top and right with
// bottom as a POINT each.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}
void CWnd::ScreenToClient(LPRECT rect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

// A child is centred in its parent's client area. Other windows are centred on the alternate
// owner, their owner or their parent, in that order, and on the work area if that window is
// missing, hidden or minimised.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT me;
    GetWindowRect(&me);
    int w = me.right - me.left;
    int h = me.bottom - me.top;
    RECT area;
    DWORD style = GetStyle();
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        // A child's position counts from the parent's client corner, so the size alone matters: a
        // width of 100 in a parent of 400 gives x 150.
        int x = (area.right - area.left - w) / 2;
        int y = (area.bottom - area.top - h) / 2;
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    HWND centre = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    if (centre == nullptr) {
        centre = ::GetWindow(m_hWnd, GW_OWNER);
        if (centre == nullptr)
            centre = ::GetParent(m_hWnd);
    }
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (centre != nullptr && ::IsWindowVisible(centre) && !::IsIconic(centre))
        ::GetWindowRect(centre, &area);
    else
        area = work;
    int x = (area.left + area.right) / 2 - w / 2;
    int y = (area.top + area.bottom) / 2 - h / 2;
    // Keep the window on the screen.
    if (x + w > work.right)
        x = work.right - w;
    // The left and top edges are checked last and win for a window larger than the screen: 1000
    // wide on a work area from 0 to 800, x becomes -200 and then 0.
    if (x < work.left)
        x = work.left;
    if (y + h > work.bottom)
        y = work.bottom - h;
    if (y < work.top)
        y = work.top;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return ::GetWindowPlacement(m_hWnd, placement);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_hWnd, placement);
}

// Grows the client rectangle in place to the window size its styles need. No menu is allowed for,
// so a window with one has to add its height itself.
void CWnd::CalcWindowRect(LPRECT clientRect, UINT)
{
    ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, GetExStyle());
}

// ---- focus and capture ------------------------------------------------------------------------------

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

// ---- painting ---------------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::InvalidateRgn(CRgn* region, BOOL erase)
{
    ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr, erase);
}
void CWnd::ValidateRect(LPCRECT rect)
{
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::ValidateRgn(CRgn* region)
{
    ::ValidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase)
{
    return ::GetUpdateRect(m_hWnd, rect, erase);
}

// The CDC is allocated for the caller, who must give it back through ReleaseDC on the same window;
// that releases the handle and deletes the object.
CDC* CWnd::GetDC()
{
    HDC h = ::GetDC(m_hWnd);
    if (h == nullptr)
        return nullptr;
    CDC* dc = new CDC;
    dc->Attach(h);
    return dc;
}

CDC* CWnd::GetWindowDC()
{
    HDC h = ::GetWindowDC(m_hWnd);
    if (h == nullptr)
        return nullptr;
    CDC* dc = new CDC;
    dc->Attach(h);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    // Detach empties the object before the delete below, so the released handle is not freed a
    // second time by the CDC destructor.
    int r = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return r;
}

// Unlike GetDC, this gives no object to own: do not delete it or pass it to ReleaseDC, and end the
// painting with EndPaint and the same ps.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps)
{
    HDC h = ::BeginPaint(m_hWnd, ps);
    return CDC::FromHandle(h);
}

void CWnd::EndPaint(LPPAINTSTRUCT ps)
{
    ::EndPaint(m_hWnd, ps);
}
BOOL CWnd::LockWindowUpdate()
{
    return ::LockWindowUpdate(m_hWnd);
}
void CWnd::UnlockWindowUpdate()
{
    ::LockWindowUpdate(nullptr);
}
void CWnd::SetRedraw(BOOL redraw)
{
    SendMessage(WM_SETREDRAW, redraw, 0);
}
void CWnd::ScrollWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect)
{
    ::ScrollWindow(m_hWnd, dx, dy, scrollRect, clipRect);
}
int CWnd::ScrollWindowEx(
    int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, CRgn* updateRegion, LPRECT updateRect, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, scrollRect, clipRect,
        updateRegion ? static_cast<HRGN>(updateRegion->m_hObject) : nullptr, updateRect, flags);
}

// ---- scroll bars -----------------------------------------------------------------------------------

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    if (info == nullptr)
        return FALSE;
    // Size and mask are overwritten from the arguments, so the caller need not prepare the record.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}
int CWnd::GetScrollPos(int bar) const
{
    return ::GetScrollPos(m_hWnd, bar);
}
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const
{
    ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}
// The highest position the bar can reach, which is below nMax when a page size is set: 0 to 99
// with a page of 10 gives 90. A page of 0 gives 99, since the subtraction is done on an int and
// held at zero or above.
int CWnd::GetScrollLimit(int bar)
{
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(m_hWnd, bar, &si))
        return 0;
    return si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
}
void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show);
}
BOOL CWnd::EnableScrollBar(int bar, UINT arrows)
{
    return ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows);
}

// ---- timers and messages -------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}
LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessage(m_hWnd, id, msg, wParam, lParam);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    return PlatformMessageBox(m_hWnd, CString(text ? text : ""), CString(caption ? caption : ""), type);
}

// ---- dialog items ---------------------------------------------------------------------------------------

void CWnd::SetDlgItemText(int id, LPCSTR text)
{
    ::SetDlgItemText(m_hWnd, id, text);
}
int CWnd::GetDlgItemText(int id, LPSTR buffer, int max) const
{
    return static_cast<int>(::GetDlgItemText(m_hWnd, id, buffer, max));
}
int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    // A missing control empties the string, so the caller does not keep old text.
    if (item == nullptr) {
        text.Empty();
        return 0;
    }
    CWnd* w = FromHandle(item);
    w->GetWindowText(text);
    return text.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}
// Both ends of the range are tested; 0 means that none is checked, so 0 is of no use as a button
// id here.
int CWnd::GetCheckedRadioButton(int firstId, int lastId)
{
    for (int id = firstId; id <= lastId; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED)
            return id;
    return 0;
}
void CWnd::GotoDlgCtrl(CWnd* control)
{
    // TRUE in lParam says that wParam is a window handle and not a direction. Sending this message
    // instead of setting the focus lets the dialog keep its default button in step.
    if (control != nullptr)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

// ---- modal loop -------------------------------------------------------------------------------------------

BOOL CWnd::ContinueModal()
{
    return m_modalRunning;
}

// Only asks the loop to stop and leaves the window alive. The result is stored first, because
// RunModalLoop returns it as soon as it sees the flag down.
void CWnd::EndModalLoop(int result)
{
    m_nModalResult = result;
    // Also before the loop has started (EndDialog inside OnInitDialog).
    m_nFlags &= ~WF_CONTINUEMODAL;
    if (m_modalRunning) {
        m_modalRunning = false;
        ::PostMessage(m_hWnd, WM_NULL, 0, 0);
    }
}

// Alternates between idle work while the queue is empty and pumping while it is not, testing
// ContinueModal after each step that can run a handler. It returns the value given to
// EndModalLoop, or -1 when the application is quitting.
int CWnd::RunModalLoop(DWORD flags)
{
    bool idle = true;
    LONG idleCount = 0;
    bool showIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND parent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    m_modalRunning = true;
    // The frame holds pointers to this object's members, so the object must outlive the loop and
    // the frame must be popped on the way out.
    winimpl::PushModalFrame(winimpl::ModalFrame { m_hWnd, &m_modalRunning, &m_nModalResult });
    MSG msg;
    for (;;) {
        while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = false;
            }
            // Sent to the parent once per idle spell, while the count is still 0.
            if (!(flags & MLF_NOIDLEMSG) && parent != nullptr && idleCount == 0)
                ::SendMessage(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            // A zero answer to WM_KICKIDLE means no idle work is left, and the loop then waits in
            // the pump instead of spinning.
            if ((flags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = false;
            if (!ContinueModal())
                goto ExitModal;
        }
        do {
            if (!ContinueModal())
                goto ExitModal;
            if (!AfxPumpMessage()) {
                ::PostQuitMessage(0);
                // The pump has swallowed the quit message, so it is posted again above for the
                // loops outside this one to end as well.
                m_nModalResult = -1;
                goto ExitModal;
            }
            if (showIdle && (msg.message == 0x118 || msg.message == WM_SYSKEYDOWN)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = false;
            }
            if (!ContinueModal())
                goto ExitModal;
            if (AfxIsIdleMessage(&msg)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
ExitModal:
    // The exits inside the loop all jump here, so that the frame is popped and the flags are
    // cleared in each case.
    winimpl::PopModalFrame(&m_modalRunning);
    m_modalRunning = false;
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

// ---- default handlers
// ----------------------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // This handler and the plain ones after it ignore their parameters because Default works from
    // the noted message. An override calls its base to keep the window's built-in behaviour.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
// The order matters: default processing needs the handle, Detach then separates the object from
// the dying window, and PostNcDestroy comes last since it may delete the object.
void CWnd::OnNcDestroy()
{
    // The end of the main window ends the thread's message loop.
    if (CWinThread* thread = AfxGetThread())
        if (thread->m_pMainWnd == this) {
            // Cleared at once so that later code does not reach a main window that is on its way
            // out.
            thread->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
    Default();
    Detach();
    PostNcDestroy();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
void CWnd::OnEnterSizeMove()
{
    Default();
}
void CWnd::OnExitSizeMove()
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnHotKey(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

// Lets the control choose its brush first. A control that gives none falls through to the default
// colours.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    LRESULT result = 0;
    if (wnd != nullptr && ReflectLastMsg(wnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    // Only a scroll bar control can be asked; for the window's own bar the pointer is null and the
    // default applies.
    if (bar != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    if (bar != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd))
        return;
    Default();
}

UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return static_cast<BOOL>(Default());
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // Menu items also arrive here but have no control to draw them.
    if (dis != nullptr && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT)
{
    // The control may not exist, for instance when the message concerns a menu, and then the
    // default applies.
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        if (ReflectLastMsg(item))
            return;
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}
void CWnd::OnParentNotify(UINT, LPARAM)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    return static_cast<BOOL>(Default());
}

// Holds only the handlers the base needs for every window: reflecting to controls and the final
// clean-up. The other default handlers above run only if a derived class enters the message in its
// own map or calls them.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_CTLCOLOR()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// ---- application-wide helpers
// ---------------------------------------------------------------------------------

BOOL AfxPreTranslateMessage(MSG* msg)
{
    // The thread object goes first, so that an application can override the filtering; without a
    // thread the internal routine is used directly.
    if (CWinThread* thread = AfxGetThread())
        return thread->PreTranslateMessage(msg);
    return AfxInternalPreTranslateMessage(msg);
}

// Handles one message, waiting if there is none. FALSE means that WM_QUIT was fetched. A message
// consumed by the pre-translation is neither translated nor dispatched.
BOOL AfxPumpMessage()
{
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0))
        return FALSE;
    if (msg.message != WM_KICKIDLE && !AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

BOOL AfxIsIdleMessage(MSG* msg)
{
    // Mouse moves and timer/paint messages do not reset the idle count.
    return msg->message != WM_MOUSEMOVE && msg->message != WM_NCMOUSEMOVE && msg->message != WM_PAINT
        && msg->message != 0x0118 && msg->message != WM_TIMER;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

namespace {
// Null means that no module was chosen, and AfxGetResourceHandle then gives the program itself.
HINSTANCE g_resourceHandle = nullptr;
} // namespace

HINSTANCE AfxGetInstanceHandle()
{
    return GetModuleHandle(nullptr);
}
HINSTANCE AfxGetResourceHandle()
{
    return g_resourceHandle ? g_resourceHandle : GetModuleHandle(nullptr);
}
void AfxSetResourceHandle(HINSTANCE instance)
{
    g_resourceHandle = instance;
}

// Builds a class name from the style and the three handles, so that equal arguments share one
// class and it is registered once. A style of 8 gives a name beginning with Afx:8: followed by the
// handles.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // Owns the names for the life of the program. Map entries do not move when others are added,
    // so the pointers returned earlier stay valid.
    static std::map<std::string, std::string> names;
    char buf[128];
    std::snprintf(buf, sizeof buf, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
        static_cast<void*>(background), static_cast<void*>(icon));
    auto it = names.find(buf);
    if (it != names.end())
        return it->second.c_str();
    std::string& name = names[buf];
    name = buf;
    WNDCLASS wc {};
    wc.style = classStyle;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name.c_str();
    ::RegisterClass(&wc);
    return name.c_str();
}

BOOL AfxRegisterClass(WNDCLASS* wc)
{
    WNDCLASS existing;
    // A class registered under that name counts as success, even if its other fields differ from
    // the ones given.
    if (wc && ::GetClassInfo(wc->hInstance, wc->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClass(wc) != 0;
}

// Takes the application's name as the caption, or an empty one if there is none, and the main
// window as the owner when it exists. The help id is not used.
int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    CWinApp* app = AfxGetApp();
    CString caption = app && app->m_pszAppName ? CString(app->m_pszAppName) : CString("");
    CWnd* main = AfxGetMainWnd();
    return PlatformMessageBox(main ? main->m_hWnd : nullptr, CString(text ? text : ""), caption, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    // An id without a text shows an empty message and does not fail.
    const char* text = FindResourceText(textId);
    return AfxMessageBox(text ? text : "", type, helpId);
}
