// Keyboard focus, activation, mouse capture, the cursor and key state, and
// finding the window under a point.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/Backend.h"

#include <algorithm>

namespace winimpl {

namespace {

// Cursor position, shape and show count are held once here for every thread, while focus,
// activation, capture and key state live in each ThreadState.
POINT g_cursorPos { 0, 0 };
HCURSOR g_cursor = nullptr;
int g_cursorShowCount = 0;

// One registered combination: MatchHotKey compares vk and modifiers, and UnregisterHotKey finds
// entries by hwnd and id.
struct HotKey {
    HWND hwnd;
    int id;
    UINT modifiers;
    UINT vk;
};
std::vector<HotKey>& HotKeys()
{
    static std::vector<HotKey> keys;
    return keys;
}

} // namespace

// Moves focus within one thread. Each message sent can run window code that destroys windows or
// moves focus again, so handles and ts.focus are checked afresh after every step.
void SetFocusInternal(ThreadState& ts, HWND hwnd)
{
    HWND old = ts.focus;
    if (old == hwnd)
        return;
    WindowNode* nn = Node(hwnd);
    if (hwnd != nullptr && nn == nullptr)
        return;
    if (nn != nullptr) {
        // Focus may only rest inside the active top-level window, so that window is activated
        // before focus moves.
        WindowNode* top = TopLevelOf(nn);
        if (ts.active != top->hwnd)
            ActivateWindow(top, false);
        if (!IsWindow(hwnd))
            return;
        // An activation handler may already have focused this window; going on would send it a
        // second WM_SETFOCUS.
        if (ts.focus == hwnd)
            return;
        // Activation may have moved focus elsewhere, so the window to notify is read again.
        old = ts.focus;
    }
    // Stored before WM_KILLFOCUS goes out, so a handler that calls GetFocus already sees the new
    // window.
    ts.focus = hwnd;
    if (WindowNode* o = Node(old))
        Send(o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The losing window's handler moved focus itself. That nested call sent its own messages, so
    // this one stops.
    if (ts.focus != hwnd)
        return;
    if (WindowNode* n = Node(hwnd))
        Send(n, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
    if (ts.focus == hwnd && hwnd != nullptr)
        OnDialogFocusChanged(hwnd);
}

// Makes `top` its thread's active window: the old one is told first, then `top` is raised and
// told. Keyboard focus is not set here; SetFocusInternal calls this before it sets focus.
void ActivateWindow(WindowNode* top, bool byMouse)
{
    if (top == nullptr || top->destroyed)
        return;
    ThreadState& ts = *top->thread;
    if (ts.active == top->hwnd)
        return;
    HWND old = ts.active;
    // Set before any message, so a nested call for the same window returns at once instead of
    // recursing.
    ts.active = top->hwnd;
    if (WindowNode* o = Node(old)) {
        Send(o, WM_NCACTIVATE, FALSE, 0);
        Send(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top->hwnd));
    }
    // The old window's handlers may have activated another window or destroyed this one.
    if (ts.active != top->hwnd || top->destroyed)
        return;
    ::SetWindowPos(top->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Send(top, WM_NCACTIVATE, TRUE, 0);
    Send(
        top, WM_ACTIVATE, MAKEWPARAM(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
}

namespace {

bool ContainsScreenPoint(WindowNode* n, POINT screen)
{
    // Edges are half-open: a window 100 wide takes x from 0 to 99. The region is tested in the
    // same window-relative coordinates.
    POINT o = WindowOriginScreen(n);
    int x = screen.x - o.x;
    int y = screen.y - o.y;
    if (x < 0 || y < 0 || x >= WindowWidth(n) || y >= WindowHeight(n))
        return false;
    if (n->hasWindowRegion && !n->windowRegion.Contains(x, y))
        return false;
    return true;
}

// The deepest visible, enabled window at the point inside `n`, starting
// the search among n's children at index `from`.
WindowNode* Deepest(WindowNode* n, POINT screen)
{
    POINT co = ClientOriginScreen(n);
    RECT client = ClientInWindow(n);
    int cx = screen.x - co.x;
    int cy = screen.y - co.y;
    // A point on the frame or caption belongs to `n` itself; children are only looked for inside
    // the client area.
    if (cx < 0 || cy < 0 || cx >= client.right - client.left || cy >= client.bottom - client.top)
        return n;
    // The first child that holds the point wins, so list order decides between overlapping
    // siblings. The search never backs out of that child.
    for (WindowNode* c : n->children) {
        if (!(c->style & WS_VISIBLE) || c->destroyed)
            continue;
        if (!ContainsScreenPoint(c, screen))
            continue;
        if (c->style & WS_DISABLED)
            return n; // a disabled child lets the parent take the mouse
        return Deepest(c, screen);
    }
    return n;
}

// Finds who gets the point after `w` declines it: a later sibling's deepest window, else the
// parent. Disabled siblings are passed over here, whereas in Deepest they hand the point to the
// parent. Null means `w` had no parent.
WindowNode* NextUnder(WindowNode* w, POINT screen)
{
    WindowNode* p = w->parent;
    if (p == nullptr)
        return nullptr;
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), w);
    if (it != list.end()) {
        for (++it; it != list.end(); ++it) {
            WindowNode* c = *it;
            if (!(c->style & WS_VISIBLE) || c->destroyed || (c->style & WS_DISABLED))
                continue;
            if (ContainsScreenPoint(c, screen))
                return Deepest(c, screen);
        }
    }
    return p;
}

} // namespace

WindowNode* HitTestPoint(POINT screen, int* hitCode)
{
    ThreadState& ts = CurrentThread();
    WindowNode* top = nullptr;
    {
        // The lock taken here covers only the walk over top-level windows and is released before
        // WM_NCHITTEST runs window code.
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        // The window drawn topmost at the point, as the screen shows it.
        for (WindowNode* t : TopLevels()) {
            if (!IsOnScreen(t) || !ContainsScreenPoint(t, screen))
                continue;
            top = t;
            break;
        }
    }
    // Another thread's window drawn there takes the point from this
    // thread's windows below it.
    if (top != nullptr && top->thread.get() != &ts)
        top = nullptr;
    if (top == nullptr) {
        if (hitCode)
            *hitCode = HTNOWHERE;
        return nullptr;
    }
    // A disabled top-level window is returned with HTERROR and is sent no hit-test message.
    if (top->style & WS_DISABLED) {
        if (hitCode)
            *hitCode = HTERROR;
        return top;
    }
    WindowNode* w = Deepest(top, screen);
    // Each HTTRANSPARENT answer passes the point to the next window beneath. The limit of 64
    // questions ends the loop even if handlers keep changing the tree.
    for (int guard = 0; w != nullptr && guard < 64; ++guard) {
        LRESULT hit = Send(w, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        // hitCode is left unwritten on this path, so callers should initialise it; those here
        // start it at 0, which is HTNOWHERE.
        if (w->destroyed)
            return nullptr;
        if (static_cast<int>(hit) != HTTRANSPARENT) {
            if (hitCode)
                *hitCode = static_cast<int>(hit);
            return w;
        }
        w = NextUnder(w, screen);
    }
    if (hitCode)
        *hitCode = HTNOWHERE;
    return nullptr;
}

// Hands out the stored position itself. Writing through it does not notify the backend, as
// SetCursorPos does.
POINT& CursorPosRef()
{
    return g_cursorPos;
}

// Shift, Ctrl and Alt must match exactly: with Ctrl and Shift down, mods is 2 | 4 = 6, so an entry
// for Ctrl alone (2) is not taken. The outputs are written only on a match.
bool MatchHotKey(UINT vk, HWND* target, int* id)
{
    UINT mods = 0;
    ThreadState& ts = CurrentThread();
    if (ts.keyState[VK_SHIFT] & 0x80)
        mods |= MOD_SHIFT;
    if (ts.keyState[VK_CONTROL] & 0x80)
        mods |= MOD_CONTROL;
    if (ts.keyState[VK_MENU] & 0x80)
        mods |= MOD_ALT;
    for (const HotKey& k : HotKeys())
        if (k.vk == vk && k.modifiers == mods) {
            *target = k.hwnd;
            *id = k.id;
            return true;
        }
    return false;
}

} // namespace winimpl

using namespace winimpl;

// Null clears the focus. A window of another thread is refused with null and nothing changes.
HWND SetFocus(HWND hwnd)
{
    ThreadState& ts = CurrentThread();
    HWND old = ts.focus;
    if (hwnd != nullptr) {
        WindowNode* n = Node(hwnd);
        if (n == nullptr || n->thread.get() != &ts)
            return nullptr;
    }
    SetFocusInternal(ts, hwnd);
    // The handlers just run may have destroyed the previous window, so its handle is checked
    // before it is returned.
    return IsWindow(old) ? old : nullptr;
}

HWND GetFocus()
{
    HWND f = CurrentThread().focus;
    return IsWindow(f) ? f : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    ThreadState& ts = CurrentThread();
    HWND old = ts.active;
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    ActivateWindow(TopLevelOf(n), false);
    return IsWindow(old) ? old : nullptr;
}

HWND GetActiveWindow()
{
    HWND a = CurrentThread().active;
    return IsWindow(a) ? a : nullptr;
}

// A child handle activates its top-level window. TRUE means the handle named a window, not that
// activation lasted through the handlers.
BOOL SetForegroundWindow(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    ActivateWindow(TopLevelOf(n), false);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND SetCapture(HWND hwnd)
{
    ThreadState& ts = CurrentThread();
    HWND old = ts.capture;
    if (old == hwnd)
        return old;
    // Stored before WM_CAPTURECHANGED, so the losing window's handler sees the new owner in
    // GetCapture as well as in lParam.
    ts.capture = hwnd;
    if (WindowNode* o = Node(old))
        Send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(old) ? old : nullptr;
}

HWND GetCapture()
{
    HWND c = CurrentThread().capture;
    return IsWindow(c) ? c : nullptr;
}

BOOL ReleaseCapture()
{
    ThreadState& ts = CurrentThread();
    HWND old = ts.capture;
    // Cleared first, so a handler that calls ReleaseCapture again finds no owner to notify.
    ts.capture = nullptr;
    if (WindowNode* o = Node(old))
        Send(o, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (track == nullptr)
        return FALSE;
    WindowNode* n = Node(track->hwndTrack);
    if (n == nullptr)
        return FALSE;
    if (track->dwFlags & TME_QUERY) {
        // The answer overwrites the caller's flags: TME_LEAVE while a leave request is pending,
        // otherwise 0.
        track->dwFlags = n->trackLeave ? TME_LEAVE : 0;
        return TRUE;
    }
    if (track->dwFlags & TME_CANCEL) {
        if (track->dwFlags & TME_LEAVE)
            n->trackLeave = false;
        return TRUE;
    }
    if (track->dwFlags & TME_LEAVE) {
        // Asked while the mouse is elsewhere: the leave message comes at once.
        int hit = 0;
        WindowNode* under = HitTestPoint(g_cursorPos, &hit);
        // Only the client area counts, so a mouse over the window's own caption is also treated as
        // elsewhere.
        if (under != n || hit != HTCLIENT)
            PostMessage(n->hwnd, WM_MOUSELEAVE, 0, 0);
        else
            n->trackLeave = true;
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (point == nullptr)
        return FALSE;
    *point = g_cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    g_cursorPos = POINT { x, y };
    CurrentBackend().CursorMoved(g_cursorPos);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    // The backend hears only of real changes, so setting the same cursor on every mouse move costs
    // nothing there.
    if (cursor != g_cursor) {
        g_cursor = cursor;
        CurrentBackend().CursorChanged(cursor);
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

int ShowCursor(BOOL show)
{
    // Calls nest: from 0, two hides give -2, and two shows are needed to return to 0.
    g_cursorShowCount += show ? 1 : -1;
    return g_cursorShowCount;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    BYTE s = CurrentThread().keyState[virtualKey];
    SHORT r = static_cast<SHORT>(s & 1);
    // Fills the high byte so a held key reads as negative. State 0x81, down and toggled, becomes
    // 0xFF81, which passes both a `< 0` test and a `& 0x8000` test.
    if (s & 0x80)
        r = static_cast<SHORT>(r | static_cast<SHORT>(0xFF80));
    return r;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}

UINT MapVirtualKey(UINT code, UINT mapType)
{
    // Only the key-to-character mapping is translated; other map types get `code` back unchanged.
    if (mapType != MAPVK_VK_TO_CHAR)
        return code;
    // A letter key maps to its capital, as Windows maps it.
    if (code >= 'A' && code <= 'Z')
        return code;
    return UsLayoutKeyChar(code, false);
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    for (const HotKey& k : HotKeys())
        if (k.vk == virtualKey && k.modifiers == modifiers)
            return FALSE;
    // Only the low four bits, Alt, Ctrl, Shift and Win, are kept. MatchHotKey compares for
    // equality, so an extra flag such as MOD_NOREPEAT would stop the entry from ever matching.
    HotKeys().push_back(HotKey { hwnd, id, modifiers & 0xF, virtualKey });
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id)
{
    auto& keys = HotKeys();
    auto it = std::remove_if(
        keys.begin(), keys.end(), [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; });
    // Must be read before the erase, which invalidates `it`.
    bool found = it != keys.end();
    keys.erase(it, keys.end());
    return found;
}

HWND WindowFromPoint(POINT screenPoint)
{
    int hit = 0;
    // This can run window code through WM_NCHITTEST. Windows that answer HTTRANSPARENT are passed
    // over, and a point over another thread's window gives null.
    WindowNode* n = HitTestPoint(screenPoint, &hit);
    return n ? n->hwnd : nullptr;
}

// Looks at direct children only and sends no messages. Hidden and disabled children count too. A
// point in the client area but on no child gives `parent`; one outside it gives null.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint)
{
    WindowNode* p = Node(parent);
    if (p == nullptr)
        return nullptr;
    RECT c = ClientInWindow(p);
    if (clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= c.right - c.left
        || clientPoint.y >= c.bottom - c.top)
        return nullptr;
    for (WindowNode* ch : p->children) {
        if (ch->destroyed)
            continue;
        // Child rectangles are compared in the parent's client coordinates, right and bottom
        // excluded: a child from 10 to 60 across takes x = 59 but not 60.
        if (clientPoint.x >= ch->rect.left && clientPoint.x < ch->rect.right && clientPoint.y >= ch->rect.top
            && clientPoint.y < ch->rect.bottom)
            return ch->hwnd;
    }
    return parent;
}

// ---- caret: remembered only; the edit control draws its own caret ------------------

namespace {
// One position serves all threads, although the caret's window is kept per thread.
POINT g_caretPos { 0, 0 };
} // namespace

// The bitmap and size are ignored; only the owning window is recorded, replacing any earlier one
// on this thread.
BOOL CreateCaret(HWND hwnd, HBITMAP, int, int)
{
    CurrentThread().caretWindow = hwnd;
    return TRUE;
}
BOOL DestroyCaret()
{
    CurrentThread().caretWindow = nullptr;
    return TRUE;
}
BOOL ShowCaret(HWND)
{
    return TRUE;
}
BOOL HideCaret(HWND)
{
    return TRUE;
}
BOOL SetCaretPos(int x, int y)
{
    g_caretPos = POINT { x, y };
    return TRUE;
}
BOOL GetCaretPos(LPPOINT point)
{
    if (point == nullptr)
        return FALSE;
    *point = g_caretPos;
    return TRUE;
}
