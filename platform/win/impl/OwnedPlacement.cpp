// Where owned top-level windows (dialogs, message boxes, menus, drop-down
// lists, tool tips) may stand. The screen back end shows the program in one
// window of the desktop, and the program's windows in the main window's
// client area: a dialog placed past it (a remembered place from a larger
// window, the centre of a window larger than the screen) is not seen and
// cannot be used, while a modal one still holds the input. Every move of an
// owned window, its first showing among them, goes through here; so does
// every move and resize of the window that owns them, which they follow.
#include "platform/win/impl/Backend.h"
#include "platform/win/impl/Core.h"

#include <algorithm>

namespace winimpl {

namespace {

WindowNode* RootOwnerOf(WindowNode* n)
{
    WindowNode* root = n != nullptr ? n->owner : nullptr;
    for (int depth = 0; root != nullptr && root->owner != nullptr && depth < 64; ++depth)
        root = root->owner;
    return root;
}

RECT ScreenArea()
{
    const SIZE screen = CurrentBackend().ScreenSize();
    return RECT { 0, 0, screen.cx, screen.cy };
}

// The root owner's client area on the screen, less what lies off the
// screen; empty when it is not shown.
RECT ClientAreaOnScreen(WindowNode* root)
{
    if (root == nullptr || root->destroyed || root->minimized || !(root->style & WS_VISIBLE))
        return RECT {};
    const POINT o = ClientOriginScreen(root);
    const RECT c = ClientInWindow(root);
    const RECT screen = ScreenArea();
    RECT r { std::max(o.x, screen.left), std::max(o.y, screen.top),
        std::min<LONG>(o.x + (c.right - c.left), screen.right), std::min<LONG>(o.y + (c.bottom - c.top), screen.bottom) };
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT {};
    return r;
}

// One axis: inside the area when the window fits there; a window larger
// than the area lies on the screen as far as it fits, from the area's start
// edge, and one larger than the screen starts at the screen's edge, so that
// its caption and first controls are always there to use.
LONG FitAxis(LONG wanted, LONG size, LONG areaLo, LONG areaHi, LONG screenLo, LONG screenHi)
{
    if (size <= areaHi - areaLo)
        return std::clamp(wanted, areaLo, areaHi - size);
    return std::max(screenLo, std::min(areaLo, screenHi - size));
}

} // namespace

RECT AreaForWindowsOwnedBy(WindowNode* owner)
{
    WindowNode* top = owner;
    while (top != nullptr && top->parent != nullptr)
        top = top->parent;
    WindowNode* root = top;
    for (int depth = 0; root != nullptr && root->owner != nullptr && depth < 64; ++depth)
        root = root->owner;
    const RECT area = ClientAreaOnScreen(root);
    if (area.right > area.left)
        return area;
    return ScreenArea();
}

bool PlaceInsideOwner(WindowNode* n, RECT* rect)
{
    if (n == nullptr || n->parent != nullptr || rect == nullptr)
        return false;
    const RECT area = ClientAreaOnScreen(RootOwnerOf(n));
    if (area.right <= area.left)
        return false;
    const RECT screen = ScreenArea();
    const LONG w = rect->right - rect->left, h = rect->bottom - rect->top;
    const LONG x = FitAxis(rect->left, w, area.left, area.right, screen.left, screen.right);
    const LONG y = FitAxis(rect->top, h, area.top, area.bottom, screen.top, screen.bottom);
    if (x == rect->left && y == rect->top)
        return false;
    *rect = RECT { x, y, x + w, y + h };
    return true;
}

void KeepOwnedWindowsInside(WindowNode* root)
{
    if (root == nullptr || root->parent != nullptr || root->owner != nullptr)
        return;
    ThreadState& ts = CurrentThread();
    std::vector<HWND> owned;
    {
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        for (WindowNode* w : TopLevels())
            if (w->thread.get() == &ts && !w->destroyed && !w->destroying && RootOwnerOf(w) == root)
                owned.push_back(w->hwnd);
    }
    // Moved without a size or a place of their own: the move goes through
    // the same rule as any other and takes them back inside.
    for (HWND hwnd : owned)
        if (WindowNode* w = Node(hwnd); w != nullptr && !w->destroyed)
            ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace winimpl
