// Creating and destroying windows, the parent/child/owner tree, Z order,
// position, size, visibility and the window's stored values.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/Backend.h"

#include <algorithm>
#include <cstring>

namespace winimpl {

// A reference to the calling thread's slot, so a caller can both fill and clear it. CreateWindowEx
// empties it when it starts.
CWnd*& PendingAttach()
{
    return CurrentThread().pendingAttach;
}

// ---- geometry ------------------------------------------------------------------

NcMetrics ComputeNc(DWORD style, DWORD exStyle, bool vbar, bool hbar)
{
    // The metrics give how much the frame, edge, caption and scroll bars take from each side. A
    // WS_CAPTION | WS_THICKFRAME window with WS_EX_CLIENTEDGE and a vertical bar gets left 4+2=6,
    // top 4+19+2=25, right 4+2+16=22 and bottom 6.
    NcMetrics m;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask must match; testing for
    // any bit would give a caption to a window with a plain border.
    bool caption = (style & WS_CAPTION) == WS_CAPTION;
    // The thickest frame is tested first because the bits overlap: a captioned window without
    // WS_THICKFRAME carries WS_DLGFRAME and so gets 3, not 1.
    if (style & WS_THICKFRAME)
        m.frame = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        m.frame = 3;
    else if (style & WS_BORDER)
        m.frame = 1;
    m.edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    m.caption = caption ? 19 : 0;
    m.vscroll = vbar ? 16 : 0;
    m.hscroll = hbar ? 16 : 0;
    m.left = m.frame + m.edge;
    m.right = m.frame + m.edge + m.vscroll;
    m.top = m.frame + m.caption + m.edge;
    m.bottom = m.frame + m.edge + m.hscroll;
    return m;
}

NcMetrics ComputeNc(const WindowNode* n)
{
    return ComputeNc(n->style, n->exStyle, (n->style & WS_VSCROLL) != 0, (n->style & WS_HSCROLL) != 0);
}

int WindowWidth(const WindowNode* n)
{
    return std::max<int>(0, n->rect.right - n->rect.left);
}
int WindowHeight(const WindowNode* n)
{
    return std::max<int>(0, n->rect.bottom - n->rect.top);
}

// The result is relative to the window's own top left corner. A 200x100 window with frame 4 and
// caption 19 gives {4, 23, 196, 96}. If the window is smaller than its frame, right and bottom are
// pulled up to left and top, so the size is zero and not negative.
RECT ClientInWindow(const WindowNode* n)
{
    NcMetrics m = ComputeNc(n);
    int w = WindowWidth(n);
    int h = WindowHeight(n);
    RECT r { m.left, m.top, w - m.right, h - m.bottom };
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Climbs to the top-level window by calling ClientOriginScreen on the parent, which calls back
// here. A child's rect is relative to its parent's client area; a top-level rect is already in
// screen coordinates and ends the recursion.
POINT WindowOriginScreen(const WindowNode* n)
{
    if (n->parent == nullptr)
        return POINT { n->rect.left, n->rect.top };
    POINT p = ClientOriginScreen(n->parent);
    return POINT { p.x + n->rect.left, p.y + n->rect.top };
}

// With a top-level window at (100, 50), frame 4 and caption 19, the client origin is (104, 73), so
// a child at (10, 10) starts at (114, 83) on the screen.
POINT ClientOriginScreen(const WindowNode* n)
{
    POINT p = WindowOriginScreen(n);
    RECT c = ClientInWindow(n);
    return POINT { p.x + c.left, p.y + c.top };
}

// Follows parents and not owners, so an owned popup is its own top-level window.
WindowNode* TopLevelOf(WindowNode* n)
{
    while (n != nullptr && n->parent != nullptr)
        n = n->parent;
    return n;
}

// Measured from the outer corner of the top-level window, frame included. A child at (10, 10)
// under a frame of 4 and a caption of 19 is at (14, 33).
POINT WindowOriginInTop(const WindowNode* n)
{
    if (n->parent == nullptr)
        return POINT { 0, 0 };
    POINT p = WindowOriginInTop(n->parent);
    RECT c = ClientInWindow(n->parent);
    return POINT { p.x + c.left + n->rect.left, p.y + c.top + n->rect.top };
}

// One hidden, destroyed or minimized ancestor is enough to fail. This is stricter than
// IsWindowVisible, which looks at WS_VISIBLE alone.
bool IsVisibleChain(const WindowNode* n)
{
    for (; n != nullptr; n = n->parent)
        if (!(n->style & WS_VISIBLE) || n->destroyed || n->minimized)
            return false;
    return true;
}

bool IsOnScreen(const WindowNode* top)
{
    return top != nullptr && top->parent == nullptr && top->surface != nullptr && IsVisibleChain(top);
}

// A disabled ancestor disables everything below it here, whereas IsWindowEnabled tests only the
// window's own bit.
bool IsEnabledChain(const WindowNode* n)
{
    for (; n != nullptr; n = n->parent)
        if (n->style & WS_DISABLED)
            return false;
    return true;
}

// A window counts as its own descendant, which the focus and capture checks rely on; IsChild rules
// that case out itself.
bool IsDescendant(const WindowNode* ancestor, const WindowNode* n)
{
    for (; n != nullptr; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

namespace {

// The list is chosen by the parent pointer at the time of the call, so a window must be unlinked
// before its parent changes. Index 0 is the top of the Z order.
std::vector<WindowNode*>& SiblingList(WindowNode* n)
{
    return n->parent ? n->parent->children : TopLevels();
}

void Unlink(WindowNode* n)
{
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    auto& list = SiblingList(n);
    list.erase(std::remove(list.begin(), list.end(), n), list.end());
}

// Gives the length of the leading run of topmost windows, which is the highest slot an ordinary
// window may take. It relies on topmost windows standing together at the front.
size_t FirstNonTopmost(const std::vector<WindowNode*>& list)
{
    size_t i = 0;
    while (i < list.size() && (list[i]->exStyle & WS_EX_TOPMOST))
        ++i;
    return i;
}

void PlaceInZOrder(WindowNode* n, HWND after, bool ownedFollow)
{
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    auto& list = SiblingList(n);
    // Taking the window out first keeps it from being listed twice and lets the slots below be
    // computed without it. For a window being created there is nothing to remove, and the same
    // code serves.
    list.erase(std::remove(list.begin(), list.end(), n), list.end());
    bool top = n->parent == nullptr;
    if (after == HWND_TOPMOST) {
        if (top)
            n->exStyle |= WS_EX_TOPMOST;
        list.insert(list.begin(), n);
    } else if (after == HWND_NOTOPMOST) {
        // In a list of T1, T2, A, B, where the first two are topmost, the window goes in at index
        // 2, just above A.
        n->exStyle &= ~WS_EX_TOPMOST;
        list.insert(list.begin() + static_cast<long>(FirstNonTopmost(list)), n);
    } else if (after == HWND_TOP) {
        // HWND_TOP does not lift an ordinary top-level window over the topmost ones. Children and
        // topmost windows go straight to the front.
        size_t at = (top && !(n->exStyle & WS_EX_TOPMOST)) ? FirstNonTopmost(list) : 0;
        list.insert(list.begin() + static_cast<long>(at), n);
    } else if (after == HWND_BOTTOM) {
        if (top)
            n->exStyle &= ~WS_EX_TOPMOST;
        list.push_back(n);
    } else {
        WindowNode* a = Node(after);
        auto it = std::find(list.begin(), list.end(), a);
        // The window goes directly below the given one. If that one is not a sibling, the window
        // goes to the front.
        if (it == list.end())
            list.insert(list.begin(), n);
        else
            list.insert(it + 1, n);
    }
    if (top && ownedFollow) {
        // Owned windows stay above their owner.
        std::vector<WindowNode*> owned;
        // The owned windows are gathered before any is moved, since erasing and inserting would
        // invalidate the iteration over the same list.
        for (WindowNode* w : list)
            if (w != n && w->owner == n)
                owned.push_back(w);
        for (auto rit = owned.rbegin(); rit != owned.rend(); ++rit) {
            WindowNode* w = *rit;
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            auto pos = std::find(list.begin(), list.end(), n);
            list.insert(pos, w);
        }
    }
}

// A shown top-level window always has its surface at its size: one left
// without would not be drawn on the screen and yet take the clicks there
// (and a window below would show through it).
void KeepSurfaceOnScreen(WindowNode* n)
{
    if (n->parent == nullptr && IsVisibleChain(n))
        EnsureSurface(n);
}

// Focus or capture may sit in a nested child, so the whole subtree of the window is checked. Focus
// passes to the parent, or to nobody when a top-level window goes away.
void FixFocusAfterHide(WindowNode* n)
{
    ThreadState& ts = *n->thread;
    WindowNode* focus = Node(ts.focus);
    if (focus != nullptr && IsDescendant(n, focus)) {
        if (n->parent != nullptr)
            SetFocusInternal(ts, n->parent->hwnd);
        else
            SetFocusInternal(ts, nullptr);
    }
    WindowNode* cap = Node(ts.capture);
    if (cap != nullptr && IsDescendant(n, cap))
        ReleaseCapture();
}

// Hands activation on when the active window is hidden, minimized or destroyed, and does nothing
// for a window that was not active. A usable owner comes first, then the highest suitable
// top-level window of the same thread.
void ActivateNextAfter(WindowNode* n)
{
    ThreadState& ts = *n->thread;
    if (ts.active != n->hwnd)
        return;
    WindowNode* next = nullptr;
    if (n->owner != nullptr && IsVisibleChain(n->owner) && !(n->owner->style & WS_DISABLED))
        next = n->owner;
    if (next == nullptr) {
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        // Windows already being destroyed are skipped, as DestroyNode gets here while a whole
        // group of windows may be on its way out. WS_CHILD is tested as well because SetParent can
        // leave a window with that style at top level.
        for (WindowNode* w : TopLevels())
            if (w != n && w->thread == n->thread && IsVisibleChain(w) && !(w->style & WS_DISABLED)
                && !w->destroying && !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_CHILD)) {
                // Combo box lists, menus and tooltips are top-level windows too, but activation
                // should not land on them when another window closes.
                const std::string& cn = w->cls ? w->cls->name : std::string();
                if (cn == "ComboLBox" || cn == "#32768" || cn == "tooltips_class32")
                    continue;
                next = w;
                break;
            }
    }
    if (next != nullptr)
        ActivateWindow(next, false);
    else {
        // The active handle is cleared before the messages go out, so a handler that asks for the
        // active window does not get the one losing activation.
        HWND old = ts.active;
        ts.active = nullptr;
        if (WindowNode* o = Node(old)) {
            Send(o, WM_NCACTIVATE, FALSE, 0);
            Send(o, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        SetFocusInternal(ts, nullptr);
    }
}

// WM_DESTROY goes to the parent before its children, so a parent's handler can still read its
// controls. NcDestroyTree then runs in the opposite order.
void SendDestroyTree(WindowNode* n)
{
    Send(n, WM_DESTROY, 0, 0);
    // A handler may destroy or move children, so the walk uses a copy of the list.
    std::vector<WindowNode*> kids = n->children;
    for (WindowNode* c : kids)
        if (!c->destroyed)
            SendDestroyTree(c);
}

// Cuts every tie between the thread and the window: timers, modal loops, C++ objects, drawing
// surface, input state and queued messages. It runs after WM_NCDESTROY, the last message the
// window gets from the destroy sequence.
void FinishNode(WindowNode* n)
{
    ThreadState& ts = *n->thread;
    ts.timers.erase(
        std::remove_if(ts.timers.begin(), ts.timers.end(), [n](const Timer& t) { return t.hwnd == n->hwnd; }),
        ts.timers.end());
    // A modal loop still running for this window is told to stop with result -1; otherwise it
    // would wait for a window that is gone. A loop that has already been ended keeps the result it
    // was given.
    for (auto& f : ts.modalFrames)
        if (f.hwnd == n->hwnd && f.keepRunning != nullptr && *f.keepRunning) {
            *f.keepRunning = false;
            if (f.result)
                *f.result = -1;
        }
    if (n->attached != nullptr) {
        // An attached object belongs to someone else and is only unbound, while the wrapper below
        // is deleted with the window. In both cases the node's pointer is cleared first, so code
        // called from there cannot reach the object through the node.
        CWnd* w = n->attached;
        n->attached = nullptr;
        BindAttachedWindow(w, nullptr);
    }
    if (n->wrapper != nullptr) {
        CWnd* w = n->wrapper;
        n->wrapper = nullptr;
        DeleteHandleWrapper(w);
    }
    // The procedure object is parked and not deleted, because the window may be destroyed from
    // inside one of its own handlers, which is still on the call stack.
    if (n->proc)
        ts.graveyard.push_back(std::move(n->proc));
    if (n->parent == nullptr)
        CurrentBackend().TopLevelDestroyed(n);
    if (n->surface != nullptr) {
        cairo_surface_destroy(n->surface);
        n->surface = nullptr;
    }
    // The thread keeps plain handles, so each one that names this window is reset here; otherwise
    // input would go on being aimed at it.
    if (ts.focus == n->hwnd)
        ts.focus = nullptr;
    if (ts.active == n->hwnd)
        ts.active = nullptr;
    if (ts.capture == n->hwnd)
        ts.capture = nullptr;
    if (ts.lastMouseWindow == n->hwnd)
        ts.lastMouseWindow = nullptr;
    MarkNodeDestroyed(n);
    // What other threads posted to it before it went is dropped.
    std::lock_guard<std::mutex> lock(ts.mutex);
    ts.posted.erase(std::remove_if(ts.posted.begin(), ts.posted.end(), [n](const MSG& m) { return m.hwnd == n->hwnd; }),
        ts.posted.end());
}

// Children are finished and unlinked before their parent, so a parent gets WM_NCDESTROY when its
// subtree is already gone.
void NcDestroyTree(WindowNode* n)
{
    std::vector<WindowNode*> kids = n->children;
    for (WindowNode* c : kids)
        if (!c->destroyed)
            NcDestroyTree(c);
    Send(n, WM_NCDESTROY, 0, 0);
    FinishNode(n);
    Unlink(n);
    // Children already unlinked themselves; owned windows keep no pointer.
    ForEachWindow([n](WindowNode* w) {
        // The owner is a raw pointer, so it must be cleared in every window before the node is
        // given up.
        if (w->owner == n)
            w->owner = nullptr;
    });
    RemoveNode(n->hwnd);
}

} // namespace

// The order matters: owned windows go first, then the window is hidden and activation moves on,
// then WM_DESTROY runs down the tree and WM_NCDESTROY runs up it.
void DestroyNode(WindowNode* n)
{
    if (n == nullptr || n->destroying || n->destroyed)
        return;
    // RemoveNode and the handlers may drop other references, so this one keeps the node valid
    // until the function returns.
    std::shared_ptr<WindowNode> keep = n->shared_from_this();
    // Set before any message is sent, so a handler that destroys the same window again returns at
    // the check above, and ActivateNextAfter does not choose this window.
    n->destroying = true;
    if (n->parent == nullptr) {
        std::vector<WindowNode*> owned;
        {
            std::lock_guard<std::recursive_mutex> lock(TreeMutex());
            for (WindowNode* w : TopLevels())
                if (w->owner == n)
                    owned.push_back(w);
        }
        // Destroying an owned window changes the top-level list, so this runs on the collected
        // copy and outside the lock. One window's handlers may already have destroyed another,
        // hence the check.
        for (WindowNode* w : owned)
            if (!w->destroyed)
                DestroyNode(w);
    }
    // Hiding through SetWindowPos also repairs focus and capture. A window that is already hidden
    // skips that path but may still hold either, so the repair is called directly.
    if (n->style & WS_VISIBLE)
        ::SetWindowPos(n->hwnd, nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    else
        FixFocusAfterHide(n);
    // Hiding has normally moved activation on already, and then this does nothing. It is needed
    // for a window that is active though not visible.
    if (n->parent == nullptr)
        ActivateNextAfter(n);
    SendDestroyTree(n);
    NcDestroyTree(n);
}

RECT MaximizedRect(WindowNode* n)
{
    // The frame lies just off the screen: the client area and caption fill it.
    const SIZE screen = CurrentBackend().ScreenSize();
    // On a 1024x768 screen with a frame of 4 this gives {-4, -4, 1028, 772}.
    const int f = ComputeNc(n).frame;
    return RECT { -f, -f, screen.cx + f, screen.cy + f };
}

// Fits maximized windows to the new screen size first and announces the change afterwards, so
// handlers of WM_DISPLAYCHANGE already see the new sizes. Only windows of the calling thread are
// handled.
void FollowScreenSize()
{
    ThreadState& ts = CurrentThread();
    std::vector<HWND> maximized, unowned;
    {
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        for (WindowNode* w : TopLevels()) {
            if (w->thread.get() != &ts || w->destroyed)
                continue;
            if (w->maximized)
                maximized.push_back(w->hwnd);
            if (w->owner == nullptr)
                unowned.push_back(w->hwnd);
        }
    }
    for (HWND hwnd : maximized) {
        // Handles are stored and looked up again because the messages sent for one window may
        // destroy another.
        WindowNode* n = Node(hwnd);
        if (n == nullptr || n->destroyed)
            continue;
        const RECT whole = MaximizedRect(n);
        ::SetWindowPos(hwnd, nullptr, whole.left, whole.top, whole.right - whole.left, whole.bottom - whole.top,
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    const SIZE screen = CurrentBackend().ScreenSize();
    for (HWND hwnd : unowned)
        if (WindowNode* n = Node(hwnd); n != nullptr && !n->destroyed)
            ::SendMessage(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(screen.cx, screen.cy));
}

} // namespace winimpl

using namespace winimpl;

// ---- creation and destruction ----------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    ThreadState& ts = CurrentThread();
    CWnd* pending = ts.pendingAttach;
    // Cleared before the first check that can fail; otherwise a failed creation would leave the
    // object to be attached to the next window.
    ts.pendingAttach = nullptr;
    if (className == nullptr || IS_INTRESOURCE(className))
        return nullptr;
    const WindowClass* cls = FindClass(className);
    if (cls == nullptr)
        return nullptr;
    WindowNode* parentNode = parent ? Node(parent) : nullptr;
    // A child cannot exist without a live parent. For other styles an unknown parent just means no
    // owner.
    if ((style & WS_CHILD) && parentNode == nullptr)
        return nullptr;

    std::shared_ptr<WindowNode> sp = NewNode();
    WindowNode* n = sp.get();
    n->thread = CurrentThreadShared();
    n->cls = cls;
    n->proc = cls->factory ? cls->factory() : MakeWndProcClass(nullptr);
    // WS_VISIBLE is held back until the end, so that ShowWindow sees a real change from hidden to
    // shown and sends its messages.
    n->style = style & ~WS_VISIBLE;
    n->exStyle = exStyle;
    // Without WS_CHILD the parent argument names an owner, raised to its top-level window, and
    // menuOrId is a menu. With WS_CHILD it is the real parent and menuOrId is the control's id. A
    // window that is neither child nor popup always gets a caption.
    if (!(style & WS_CHILD)) {
        n->style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP))
            n->style |= WS_CAPTION;
        n->owner = parentNode ? TopLevelOf(parentNode) : nullptr;
        n->menu = menuOrId;
    } else {
        n->parent = parentNode;
        n->id = reinterpret_cast<UINT_PTR>(menuOrId);
    }
    // A default x also replaces y. Positions step 30, 50, 70 up to 170 and then start again at 30,
    // as the counter wraps at 8.
    if (x == CW_USEDEFAULT) {
        static int cascade = 0;
        x = y = 30 + 20 * (cascade++ % 8);
    }
    // A default width also replaces the height. The size is cut to what fits right of and below
    // the position: at x = 30 on a 600 pixel wide screen the width is 570, not 640.
    if (width == CW_USEDEFAULT) {
        SIZE screen = CurrentBackend().ScreenSize();
        width = std::min<int>(640, screen.cx - x);
        height = std::min<int>(480, screen.cy - y);
    }
    n->rect = RECT { x, y, x + std::max(0, width), y + std::max(0, height) };
    {
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        if (n->parent != nullptr)
            n->parent->children.push_back(n); // new children go to the bottom: tab order = creation order
        else
            PlaceInZOrder(n, HWND_TOP, false);
    }
    // Bound before the first message, so the object already has its handle when WM_NCCREATE and
    // WM_CREATE arrive.
    if (pending != nullptr) {
        n->attached = pending;
        BindAttachedWindow(pending, n->hwnd);
    }
    HWND hwnd = n->hwnd;
    CREATESTRUCT cs {};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A zero answer here, or -1 from WM_CREATE, cancels the creation. The local shared pointer
    // keeps the node readable even if a handler destroyed the window, and DestroyNode returns at
    // once in that case.
    if (!Send(n, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyNode(n);
        return nullptr;
    }
    if (Send(n, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || n->destroyed) {
        DestroyNode(n);
        return nullptr;
    }
    if (n->destroyed)
        return nullptr;
    // The first size and position are reported for the client area: relative to the parent's
    // client area for a child, in screen coordinates otherwise.
    RECT c = ClientInWindow(n);
    Send(n, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    if (n->destroyed)
        return nullptr;
    Send(n, WM_MOVE, 0, MAKELPARAM(n->rect.left + c.left, n->rect.top + c.top));
    if (n->destroyed)
        return nullptr;
    if (n->parent == nullptr)
        CurrentBackend().TopLevelChanged(n);
    if (style & WS_VISIBLE) {
        if (style & WS_MAXIMIZE)
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        else
            ShowWindow(hwnd, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    }
    // Showing the window runs handlers that may destroy it, so the handle is checked once more.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
    HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(
        0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

BOOL DestroyWindow(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    // Only the thread that owns the window may destroy it.
    if (n == nullptr || n->thread.get() != &CurrentThread())
        return FALSE;
    DestroyNode(n);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Node(hwnd) != nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    WindowNode* p = Node(parent);
    WindowNode* n = Node(hwnd);
    if (p == nullptr || n == nullptr || p == n)
        return FALSE;
    return IsDescendant(p, n) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    if (n->parent != nullptr)
        return n->parent->hwnd;
    // The owner is reported for popups only; an owned window without WS_POPUP gets null.
    // GWL_HWNDPARENT gives the owner in both cases.
    if ((n->style & WS_POPUP) && n->owner != nullptr)
        return n->owner->hwnd;
    return nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    WindowNode* p = newParent ? Node(newParent) : nullptr;
    HWND old = n->parent ? n->parent->hwnd : nullptr;
    bool visible = (n->style & WS_VISIBLE) != 0;
    // Hiding first repaints the area left behind under the old parent, and showing again later
    // draws the window in its new place. The rect keeps its numbers, which now count from the new
    // parent.
    if (visible)
        ShowWindow(hwnd, SW_HIDE);
    // Must come before the parent pointer changes, since that pointer decides which list the
    // window is removed from.
    Unlink(n);
    {
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        if (p != nullptr) {
            // A child is drawn as part of its top-level window, so a surface from its time at top
            // level is released. In the other direction, showing the window creates one.
            if (n->parent == nullptr && n->surface) {
                cairo_surface_destroy(n->surface);
                n->surface = nullptr;
            }
            n->parent = p;
            // A window that moves in goes on top of its new siblings, unlike a newly created
            // child, which goes to the bottom.
            p->children.insert(p->children.begin(), n);
        } else {
            n->parent = nullptr;
            PlaceInZOrder(n, HWND_TOP, false);
        }
    }
    if (visible)
        ShowWindow(hwnd, SW_SHOWNA);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return n->parent ? n->parent->hwnd : GetDesktopWindow();
    case GA_ROOT:
        return TopLevelOf(n)->hwnd;
    case GA_ROOTOWNER: {
        // Goes up to the top-level window and then along the chain of owners to the last one.
        WindowNode* t = TopLevelOf(n);
        while (t->owner != nullptr)
            t = t->owner;
        return t->hwnd;
    }
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow()
{
    static const HWND desktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
    return desktop;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    if (cmd == GW_CHILD)
        return n->children.empty() ? nullptr : n->children.front()->hwnd;
    if (cmd == GW_OWNER)
        return n->owner ? n->owner->hwnd : nullptr;
    auto& list = SiblingList(n);
    auto it = std::find(list.begin(), list.end(), n);
    switch (cmd) {
    case GW_HWNDFIRST:
        return list.empty() ? nullptr : list.front()->hwnd;
    case GW_HWNDLAST:
        return list.empty() ? nullptr : list.back()->hwnd;
    // The list runs from top to bottom, so the next window is the one below. Null comes back both
    // at the end and when the window is not in the list.
    case GW_HWNDNEXT:
        return (it == list.end() || it + 1 == list.end()) ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV:
        return (it == list.end() || it == list.begin()) ? nullptr : (*(it - 1))->hwnd;
    case GW_ENABLEDPOPUP:
        for (WindowNode* w : TopLevels())
            if (w->owner == n && IsVisibleChain(w) && !(w->style & WS_DISABLED))
                return w->hwnd;
        return nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (hwnd == nullptr) {
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        return TopLevels().empty() ? nullptr : TopLevels().front()->hwnd;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id)
{
    WindowNode* n = Node(dialog);
    if (n == nullptr)
        return nullptr;
    // Looks at direct children only and returns the first match in Z order. Comparing the low 16
    // bits as well lets a search for -1 find a child whose id was stored as 0xFFFF.
    for (WindowNode* c : n->children)
        if (static_cast<int>(static_cast<UINT>(c->id)) == id
            || (c->id & 0xFFFF) == static_cast<UINT_PTR>(id & 0xFFFF))
            return c->hwnd;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    return n ? static_cast<int>(n->id) : 0;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    // A null class name or title matches any window. Class names ignore case, titles must match
    // exactly, and the highest match wins.
    for (WindowNode* w : TopLevels()) {
        if (className && !IS_INTRESOURCE(className)
            && (!w->cls || strcasecmp(w->cls->name.c_str(), className) != 0))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w->hwnd;
    }
    return nullptr;
}

// ---- stored values -------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return 0;
    switch (index) {
    case GWL_STYLE:
        // Going through LONG extends the sign, so a style with WS_POPUP, the top bit, comes out
        // negative. SetWindowLongPtr undoes this by cutting the value to 32 bits.
        return static_cast<LONG_PTR>(static_cast<LONG>(n->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(n->exStyle);
    case GWL_ID:
        return static_cast<LONG_PTR>(n->id);
    case GWL_USERDATA:
        return n->userData;
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(
            n->parent ? n->parent->hwnd : (n->owner ? n->owner->hwnd : nullptr));
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(GetModuleHandle(nullptr));
    case DWLP_MSGRESULT:
        return n->msgResult;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        DWORD ns = static_cast<DWORD>(value);
        // Writing back the same style sends no messages.
        if (ns == n->style)
            break;
        Send(n, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE), 0);
        bool wasVisible = (n->style & WS_VISIBLE) != 0;
        n->style = ns;
        // Setting WS_VISIBLE this way bypasses ShowWindow, so the repaint and the surface have to
        // be arranged here.
        if (!wasVisible && (ns & WS_VISIBLE)) {
            InvalidateNode(n, nullptr, true, true);
            KeepSurfaceOnScreen(n);
        }
        Send(n, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
        break;
    }
    case GWL_EXSTYLE:
        Send(n, WM_STYLECHANGING, static_cast<WPARAM>(GWL_EXSTYLE), 0);
        n->exStyle = static_cast<DWORD>(value);
        Send(n, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), 0);
        break;
    case GWL_ID:
        n->id = static_cast<UINT_PTR>(value);
        break;
    case GWL_USERDATA:
        n->userData = value;
        break;
    case GWL_HWNDPARENT:
        // Sets the owner of a top-level window. For a child nothing changes; SetParent moves
        // those.
        if (n->parent == nullptr)
            n->owner = Node(reinterpret_cast<HWND>(value));
        break;
    case DWLP_MSGRESULT:
        n->msgResult = value;
        break;
    default:
        break;
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    // Style bits pass through DWORD so that the top bit is not spread over the upper half. The
    // other indexes keep their sign.
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index,
        index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                   : value));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int max)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || buffer == nullptr || max <= 0)
        return 0;
    // For a window of another thread the stored text is copied directly and no message is sent.
    // With max 5, "Window" becomes "Wind" and the closing zero.
    if (n->thread.get() != &CurrentThread()) {
        int len = std::min<int>(static_cast<int>(n->text.size()), max - 1);
        n->text.copy(buffer, static_cast<size_t>(len));
        buffer[len] = '\0';
        return len;
    }
    // In its own thread the window is asked, so a control can answer with text it keeps itself.
    return static_cast<int>(Send(n, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return 0;
    if (n->thread.get() != &CurrentThread())
        return static_cast<int>(n->text.size());
    return static_cast<int>(Send(n, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

// ---- visibility, position and Z order -----------------------------------------------

BOOL IsWindowVisible(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    for (; n != nullptr; n = n->parent)
        if (!(n->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    return (n != nullptr && !(n->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    return n != nullptr && n->minimized;
}

BOOL IsZoomed(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    return n != nullptr && n->maximized;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // The result is the earlier state, TRUE if the window was disabled, and not a sign of success.
    BOOL wasDisabled = (n->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        n->style &= ~WS_DISABLED;
        Send(n, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so that a drag or similar mode can end before
        // input is cut off. The handler may destroy the window.
        Send(n, WM_CANCELMODE, 0, 0);
        if (n->destroyed)
            return wasDisabled;
        n->style |= WS_DISABLED;
        ThreadState& ts = *n->thread;
        WindowNode* focus = Node(ts.focus);
        // Keyboard input must not stay in a disabled subtree, so focus is dropped even when a
        // nested child holds it.
        if (focus != nullptr && IsDescendant(n, focus))
            SetFocusInternal(ts, nullptr);
        if (ts.capture == hwnd)
            ReleaseCapture();
        Send(n, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // The result tells whether the window was visible before the call, not whether the call
    // worked.
    BOOL wasVisible = (n->style & WS_VISIBLE) ? TRUE : FALSE;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    bool top = n->parent == nullptr;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        Send(n, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
        return wasVisible;
    case SW_SHOWMAXIMIZED: {
        // The restore rectangle is saved only on the first maximize; a second one would overwrite
        // it with the full screen size. A window already maximized takes the ordinary path below.
        if (top && !n->maximized) {
            n->restoreRect = n->rect;
            n->maximized = true;
            n->style |= WS_MAXIMIZE;
            if (!wasVisible)
                Send(n, WM_SHOWWINDOW, TRUE, 0);
            const RECT whole = MaximizedRect(n);
            SetWindowPos(hwnd, HWND_TOP, whole.left, whole.top, whole.right - whole.left, whole.bottom - whole.top,
                SWP_SHOWWINDOW | SWP_FRAMECHANGED);
            return wasVisible;
        }
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // The rect is left as it is. The flag alone makes IsVisibleChain fail, which takes the
        // window off the screen and lets ActivateNextAfter pass over it.
        n->minimized = true;
        n->style |= WS_MINIMIZE;
        if (!wasVisible)
            n->style |= WS_VISIBLE;
        ActivateNextAfter(n);
        return wasVisible;
    case SW_RESTORE:
        // Only one state is undone per call: a window minimized while maximized comes back
        // maximized, and a second restore brings back the saved rectangle.
        if (n->minimized) {
            n->minimized = false;
            n->style &= ~WS_MINIMIZE;
            InvalidateNode(n, nullptr, true, true);
            InvalidateNc(n);
        } else if (n->maximized) {
            n->maximized = false;
            n->style &= ~WS_MAXIMIZE;
            RECT r = n->restoreRect;
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                SWP_NOZORDER | SWP_FRAMECHANGED);
        }
        break;
    default:
        break;
    }
    if (!wasVisible) {
        Send(n, WM_SHOWWINDOW, TRUE, 0);
        if (n->destroyed)
            return wasVisible;
    }
    UINT showFlags = flags | SWP_SHOWWINDOW;
    // Only top-level windows are activated, and not for the commands that ask for none. When
    // activating, SWP_NOZORDER is dropped so that HWND_TOP raises the window, even one that was
    // already visible.
    bool activate = top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE
        && !(n->exStyle & WS_EX_NOACTIVATE);
    if (!activate)
        showFlags |= SWP_NOACTIVATE;
    else
        showFlags &= ~SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, showFlags);
    return wasVisible;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(
        hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // Several messages go out below and any of them may destroy the window; this reference keeps
    // the destroyed flag readable afterwards.
    std::shared_ptr<WindowNode> keep = n->shared_from_this();
    bool top = n->parent == nullptr;
    WINDOWPOS wp {};
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    // Ignored values are filled in from the current rect, so the new rectangle can be built from
    // the structure whatever the flags say.
    wp.x = (flags & SWP_NOMOVE) ? n->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? n->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? WindowWidth(n) : std::max(0, cx);
    wp.cy = (flags & SWP_NOSIZE) ? WindowHeight(n) : std::max(0, cy);
    wp.flags = flags;
    // The handler may change position, size, order or flags, and its version is the one applied:
    // flags are read back and newRect is built from the structure.
    if (!(flags & SWP_NOSENDCHANGING))
        Send(n, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (n->destroyed)
        return FALSE;
    flags = wp.flags;

    RECT oldRect = n->rect;
    bool wasVisible = (n->style & WS_VISIBLE) != 0;
    bool oldVisibleChain = IsVisibleChain(n);
    RECT newRect { wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy };
    // An owned window may be shifted by its owner's bounds even if no move was asked for.
    // SWP_NOMOVE is then removed so that WM_WINDOWPOSCHANGED reports the shift.
    if (top && n->owner != nullptr && !(flags & SWP_HIDEWINDOW) && PlaceInsideOwner(n, &newRect))
        flags &= ~static_cast<UINT>(SWP_NOMOVE);
    // Moves and resizes are judged by comparing rectangles and not by flags, so setting the same
    // position again causes no repaint. Show and hide likewise count only as real changes.
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left)
        || (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    bool show = (flags & SWP_SHOWWINDOW) && !wasVisible;
    bool hide = (flags & SWP_HIDEWINDOW) && wasVisible;
    bool zChanged = false;

    if (!(flags & SWP_NOZORDER)) {
        auto& list = SiblingList(n);
        // The order is compared before and after, which also catches owned windows that moved
        // along with this one.
        std::vector<WindowNode*> before = list;
        PlaceInZOrder(n, wp.hwndInsertAfter, !(flags & SWP_NOOWNERZORDER));
        zChanged = before != list;
    }
    // Parts of the parent (or other windows) that the window leaves.
    if (oldVisibleChain && !(flags & SWP_NOREDRAW) && (moved || sized || hide) && !top)
        InvalidateParentArea(n, oldRect);
    n->rect = newRect;
    if (show)
        n->style |= WS_VISIBLE;
    if (hide)
        n->style &= ~WS_VISIBLE;
    bool visibleNow = IsVisibleChain(n);
    if (top)
        KeepSurfaceOnScreen(n);
    if (visibleNow && !(flags & SWP_NOREDRAW)) {
        // A top-level window that only moves keeps its picture and is not repainted. A child
        // shares its parent's surface, so a move means drawing it again.
        if (show || sized || (moved && !top) || (flags & SWP_FRAMECHANGED)) {
            InvalidateNode(n, nullptr, true, true);
            InvalidateNc(n);
        } else if (zChanged && !top) {
            InvalidateNode(n, nullptr, true, true);
        }
    }
    if (top && (show || hide || moved || sized || zChanged))
        CurrentBackend().TopLevelChanged(n);
    if (top && zChanged)
        MarkSurfaceDirty(n);
    // Runs once WS_VISIBLE is cleared, so handlers of the focus change already see the window as
    // hidden.
    if (hide)
        FixFocusAfterHide(n);

    // The second message tells what really happened. SWP_SHOWWINDOW on a visible window is taken
    // out, and a resize to the same size arrives with SWP_NOSIZE.
    WINDOWPOS changed = wp;
    changed.x = newRect.left;
    changed.y = newRect.top;
    changed.flags = flags;
    if (!moved)
        changed.flags |= SWP_NOMOVE;
    if (!sized)
        changed.flags |= SWP_NOSIZE;
    if (!show)
        changed.flags &= ~SWP_SHOWWINDOW;
    if (!hide)
        changed.flags &= ~SWP_HIDEWINDOW;
    Send(n, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
    if (n->destroyed)
        return TRUE;
    // Windows it owns are brought back inside after their owner has moved, grown, shrunk or
    // appeared.
    if (top && n->owner == nullptr && (moved || sized || show || (flags & SWP_FRAMECHANGED)))
        KeepOwnedWindowsInside(n);
    if (n->destroyed)
        return TRUE;
    // Activation comes last, when position and visibility are settled. A window is activated when
    // it appears or when its Z order was part of the request.
    if (top) {
        if (hide)
            ActivateNextAfter(n);
        else if (!(flags & SWP_NOACTIVATE) && IsVisibleChain(n) && !(n->exStyle & WS_EX_NOACTIVATE)
            && (show || !(flags & SWP_NOZORDER)))
            ActivateWindow(n, false);
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd)
{
    // Neither SWP_NOACTIVATE nor SWP_NOZORDER is given, so raising a visible top-level window also
    // activates it.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || rect == nullptr)
        return FALSE;
    POINT p = WindowOriginScreen(n);
    *rect = RECT { p.x, p.y, p.x + WindowWidth(n), p.y + WindowHeight(n) };
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || rect == nullptr)
        return FALSE;
    RECT c = ClientInWindow(n);
    *rect = RECT { 0, 0, c.right - c.left, c.bottom - c.top };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || point == nullptr)
        return FALSE;
    POINT o = ClientOriginScreen(n);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || point == nullptr)
        return FALSE;
    POINT o = ClientOriginScreen(n);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A handle without a window counts as the screen, with origin (0, 0). From a client origin of
    // (104, 73) to one of (114, 83) each point shifts by (-10, -10). The shift is returned as two
    // packed 16-bit halves.
    POINT a { 0, 0 };
    POINT b { 0, 0 };
    if (WindowNode* f = Node(from))
        a = ClientOriginScreen(f);
    if (WindowNode* t = Node(to))
        b = ClientOriginScreen(t);
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (rect == nullptr)
        return FALSE;
    // The reverse of ClientInWindow, using the same metrics. A client area of {0, 0, 300, 200}
    // with frame 4 and caption 19 becomes {-4, -23, 304, 204}. The menu argument has no effect.
    NcMetrics m = ComputeNc(style, exStyle, (style & WS_VSCROLL) != 0, (style & WS_HSCROLL) != 0);
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || placement == nullptr)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = n->maximized ? SW_SHOWMAXIMIZED : n->minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT { -1, -1 };
    placement->ptMaxPosition = POINT { -1, -1 };
    // Maximizing replaces the rect, so the saved one is the normal position. Minimizing leaves the
    // rect alone, so it can be used directly.
    placement->rcNormalPosition = n->maximized ? n->restoreRect : n->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (placement == nullptr || !IsWindow(hwnd))
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // The normal position is set before the show command. If that command maximizes the window,
    // ShowWindow saves this rectangle as the one to restore.
    SetWindowPos(
        hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}
