// Update regions, WM_PAINT, device contexts of windows and the off-screen
// surface of each top-level window.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/Backend.h"
#include "platform/win/impl/GdiImpl.h"

#include <algorithm>

namespace winimpl {

namespace {

// Holds the one window locked by LockWindowUpdate, or null. It is a handle, looked up again at
// each use, because the window may be destroyed while the lock is still set.
HWND g_lockedWindow = nullptr;

// Any margin that is not zero counts. InvalidateNc asks this first, so it does not flag a window
// without a frame for WM_NCPAINT.
bool HasNonClient(const WindowNode* n)
{
    NcMetrics m = ComputeNc(n);
    return m.left || m.top || m.right || m.bottom;
}

RECT WindowRectInParentClient(const WindowNode* n)
{
    return n->rect;
}

RECT OffsetRectBy(RECT r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// The lock covers the windows under the locked one as well. Their update regions still grow while
// locked; it is only the painting that FindInTree and UpdateNodeNow hold back.
bool IsLocked(const WindowNode* n)
{
    WindowNode* locked = Node(g_lockedWindow);
    return locked != nullptr && IsDescendant(locked, n);
}

// Depth-first search for the next window that needs WM_PAINT, a parent before its children.
// `inside` turns true once the walk reaches `within`, so the ancestors of `within` are passed
// through without being painted. Frames that need no WM_PAINT are painted on the way.
WindowNode* FindInTree(WindowNode* n, WindowNode* within, bool inside)
{
    if (!(n->style & WS_VISIBLE) || n->destroyed || n->minimized)
        return nullptr;
    bool here = inside || n == within || within == nullptr;
    if (here && !IsLocked(n)) {
        // With both frame and client area due, the window is returned with ncDirty still set:
        // BeginPaint paints the frame first.
        if (n->ncDirty && !n->update.IsEmpty())
            return n;
        if (n->ncDirty) {
            // This runs the window procedure, which may destroy the window or invalidate its
            // client area; hence the check of `destroyed` and the second look at the update
            // region.
            PaintNonClient(n);
            if (n->destroyed)
                return nullptr;
        }
        if (!n->update.IsEmpty())
            return n;
    }
    // Copied, because a WM_NCPAINT handler run during the recursion may change the list of
    // children.
    std::vector<WindowNode*> kids = n->children;
    // The front of the list is the top of the stack, so going backwards paints lower siblings
    // first and lets the upper ones draw over them.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if ((*it)->destroyed)
            continue;
        if (WindowNode* found = FindInTree(*it, within, here))
            return found;
    }
    return nullptr;
}

} // namespace

void InvalidateNc(WindowNode* n)
{
    if (n != nullptr && !n->destroyed && HasNonClient(n))
        n->ncDirty = true;
}

// Only records what has to be painted; WM_PAINT comes later. `clientArea` is in the client
// coordinates of `n`, and null means the whole client area. `children` and `siblings` say how far
// the damage spreads.
void InvalidateNode(WindowNode* n, const Region* clientArea, bool erase, bool children, bool siblings)
{
    if (n == nullptr || n->destroyed)
        return;
    RECT c = ClientInWindow(n);
    RECT client { 0, 0, c.right - c.left, c.bottom - c.top };
    Region r = clientArea ? *clientArea : Region(client);
    // Whatever lies outside the client area is dropped. If nothing is left, neither the erase flag
    // nor any other window is touched.
    r.Intersect(client);
    if (r.IsEmpty())
        return;
    n->update.Union(r);
    // Only ever set here, so a later call without `erase` does not cancel an erase already asked
    // for.
    if (erase)
        n->erasePending = true;
    // With WS_CLIPCHILDREN the parent's drawing leaves out the children (see VisibleRegion), so
    // they keep their pixels and need no repaint.
    if (children && !(n->style & WS_CLIPCHILDREN)) {
        for (WindowNode* ch : n->children) {
            if (!(ch->style & WS_VISIBLE) || ch->destroyed)
                continue;
            RECT wr = WindowRectInParentClient(ch);
            if (!r.Overlaps(wr))
                continue;
            RECT cc = ClientInWindow(ch);
            Region sub = r;
            // From the parent's client coordinates to the child's. For a child at (10, 20) with a
            // frame of 2, the area (0, 0)-(50, 50) becomes (-12, -22)-(38, 28), and the call below
            // clips it to the child's client area.
            sub.Translate(-(wr.left + cc.left), -(wr.top + cc.top));
            // Every child the area reaches is invalidated here, so none of
            // them needs to reach its siblings.
            InvalidateNode(ch, &sub, erase, true, false);
            InvalidateNc(ch);
        }
    }
    // A sibling above that overlaps would be painted over; it paints again.
    // The siblings above one of those are above this window too and are
    // reached from here, with the larger area: going on from each of them
    // would take time exponential in the number of stacked siblings.
    if (siblings && n->parent != nullptr && !(n->style & WS_CLIPSIBLINGS)) {
        Region inParent = r;
        inParent.Translate(n->rect.left + c.left, n->rect.top + c.top);
        // Siblings before `n` in the list are above it, so the loop ends at `n`; those below
        // cannot be painted over by it.
        for (WindowNode* sib : n->parent->children) {
            if (sib == n)
                break;
            if (!(sib->style & WS_VISIBLE) || sib->destroyed)
                continue;
            RECT wr = sib->rect;
            if (!inParent.Overlaps(wr))
                continue;
            RECT sc = ClientInWindow(sib);
            Region sub = inParent;
            sub.Translate(-(wr.left + sc.left), -(wr.top + sc.top));
            InvalidateNode(sib, &sub, erase, true, false);
            InvalidateNc(sib);
        }
    }
}

// `windowRectInParent` is in the parent's client coordinates. Erasing is asked for because the
// parent's background may show where the window was or no longer covers.
void InvalidateParentArea(WindowNode* n, const RECT& windowRectInParent)
{
    if (n->parent == nullptr)
        return;
    Region r(windowRectInParent);
    InvalidateNode(n->parent, &r, true, true);
}

// The part of the window that drawing may touch, in the coordinates of the top-level window, which
// are those of its surface. The region starts as the full rectangle and is only ever cut down; a
// window that is hidden, or has a hidden ancestor, gives an empty one.
Region VisibleRegion(const WindowNode* n, bool clientOnly)
{
    if (!IsVisibleChain(n))
        return Region();
    POINT o = WindowOriginInTop(n);
    RECT base;
    if (clientOnly)
        base = OffsetRectBy(ClientInWindow(n), o.x, o.y);
    else
        base = RECT { o.x, o.y, o.x + WindowWidth(n), o.y + WindowHeight(n) };
    Region r(base);
    if (n->hasWindowRegion) {
        // A window region is stored relative to its own window, so it is moved to the window's
        // origin before use.
        Region wr = n->windowRegion;
        wr.Translate(o.x, o.y);
        r.Intersect(wr);
    }
    // Each ancestor's client area clips. A child spanning x 80 to 180 in a parent whose client
    // area ends at 120 keeps 80 to 120.
    for (const WindowNode* p = n->parent; p != nullptr; p = p->parent) {
        POINT po = WindowOriginInTop(p);
        r.Intersect(OffsetRectBy(ClientInWindow(p), po.x, po.y));
        if (p->hasWindowRegion) {
            Region wr = p->windowRegion;
            wr.Translate(po.x, po.y);
            r.Intersect(wr);
        }
    }
    // Goes up the chain, since a sibling above an ancestor covers this window too. Each level
    // counts only if the window there has WS_CLIPSIBLINGS.
    for (const WindowNode* w = n; w->parent != nullptr; w = w->parent) {
        if (!(w->style & WS_CLIPSIBLINGS))
            continue;
        for (const WindowNode* sib : w->parent->children) {
            if (sib == w)
                break;
            if (!(sib->style & WS_VISIBLE) || sib->destroyed)
                continue;
            POINT so = WindowOriginInTop(sib);
            r.Subtract(RECT { so.x, so.y, so.x + WindowWidth(sib), so.y + WindowHeight(sib) });
        }
    }
    if (n->style & WS_CLIPCHILDREN) {
        for (const WindowNode* ch : n->children) {
            if (!(ch->style & WS_VISIBLE) || ch->destroyed)
                continue;
            POINT co = WindowOriginInTop(ch);
            r.Subtract(RECT { co.x, co.y, co.x + WindowWidth(ch), co.y + WindowHeight(ch) });
        }
    }
    return r;
}

// Returns the surface of a top-level window at its present size, replacing it after a resize. The
// node owns it, and a pointer kept from before a resize is no longer valid.
cairo_surface_t* EnsureSurface(WindowNode* top)
{
    // At least one pixel each way, so a window of no width or height still has a surface to draw
    // on.
    int w = std::max(1, WindowWidth(top));
    int h = std::max(1, WindowHeight(top));
    if (top->surface != nullptr && cairo_image_surface_get_width(top->surface) == w
        && cairo_image_surface_get_height(top->surface) == h)
        return top->surface;
    cairo_surface_t* old = top->surface;
    top->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(top->surface);
    COLORREF c = GetSysColor(COLOR_BTNFACE);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_paint(cr);
    // The old picture is kept at the top left until the window repaints. Growing from 300 to 400
    // wide leaves columns 300 to 399 in the button face colour.
    if (old != nullptr) {
        cairo_surface_flush(old);
        cairo_set_source_surface(cr, old, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(old);
    }
    cairo_destroy(cr);
    return top->surface;
}

// Gives one window at a time, or null when this thread has nothing to paint. The window is found
// again until its update region is emptied, by BeginPaint or by validation.
WindowNode* FindWindowToPaint(ThreadState& ts, WindowNode* within)
{
    std::vector<WindowNode*> tops;
    {
        // Held only for the copy: FindInTree can run window procedures, and other threads should
        // not wait for the tree meanwhile.
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        tops = TopLevels();
    }
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        WindowNode* t = *it;
        if (t->thread.get() != &ts || t->destroyed)
            continue;
        if (within != nullptr && TopLevelOf(within) != t)
            continue;
        if (WindowNode* found = FindInTree(t, within, false))
            return found;
    }
    return nullptr;
}

void PaintNonClient(WindowNode* n)
{
    if (!n->ncDirty)
        return;
    // Cleared before the message goes out, so a frame invalidated by the handler itself is flagged
    // again and not lost.
    n->ncDirty = false;
    if (!IsVisibleChain(n))
        return;
    Send(n, WM_NCPAINT, 1, 0);
    MarkSurfaceDirty(n);
}

// Drawing goes to the surface of the top-level window, so that is the one flagged and reported to
// the back end, whichever child was drawn.
void MarkSurfaceDirty(WindowNode* n)
{
    WindowNode* top = TopLevelOf(n);
    if (top == nullptr || top->destroyed)
        return;
    top->surfaceDirty = true;
    CurrentBackend().SurfaceChanged(top);
}

// Paints at once without waiting for the message queue: frame, client area, then children from the
// bottom up.
void UpdateNodeNow(WindowNode* n, bool children)
{
    if (n == nullptr || n->destroyed || !IsVisibleChain(n) || IsLocked(n))
        return;
    // Handlers may destroy the window; this reference keeps the node in memory so that `destroyed`
    // can still be read after each message.
    std::shared_ptr<WindowNode> keep = n->shared_from_this();
    if (n->ncDirty)
        PaintNonClient(n);
    // Sent once, not in a loop: a handler that leaves the update region in place would otherwise
    // never let this return.
    if (!n->update.IsEmpty() && !n->destroyed) {
        MSG m {};
        m.hwnd = n->hwnd;
        m.message = WM_PAINT;
        DispatchMessage(&m);
    }
    if (children && !n->destroyed) {
        std::vector<WindowNode*> kids = n->children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (!(*it)->destroyed)
                UpdateNodeNow(*it, true);
    }
}

} // namespace winimpl

using namespace winimpl;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || ps == nullptr)
        return nullptr;
    *ps = PAINTSTRUCT {};
    if (n->ncDirty)
        PaintNonClient(n);
    // The region and the erase flag are taken and cleared before any drawing, so what the
    // WM_ERASEBKGND or WM_PAINT handler invalidates counts as new damage.
    Region upd = n->update;
    n->update.Clear();
    n->paintSerial++;
    bool erase = n->erasePending;
    n->erasePending = false;
    POINT o = WindowOriginInTop(n);
    RECT c = ClientInWindow(n);
    Region clip = upd;
    // The update region is in client coordinates, the clip in those of the top-level window. With
    // the window at (100, 50) and the client area inset by (4, 24), (0, 0) becomes (104, 74).
    clip.Translate(o.x + c.left, o.y + c.top);
    HDC dc = CreateWindowDc(n, true, &clip);
    if (erase) {
        LRESULT erased = Send(n, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // A nonzero answer means the background is done; otherwise fErase leaves it to the
        // painting code.
        ps->fErase = erased ? FALSE : TRUE;
    }
    ps->hdc = dc;
    ps->rcPaint = upd.IsEmpty() ? RECT { 0, 0, 0, 0 } : upd.Extents();
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (ps != nullptr && ps->hdc != nullptr)
        ReleaseDC(hwnd, ps->hdc);
    // ReleaseDC has marked the surface already if there was a DC; this covers a call without one.
    if (WindowNode* n = Node(hwnd))
        MarkSurfaceDirty(n);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase)
{
    if (hwnd == nullptr) {
        // A null window means all of them: the top-level windows are invalidated here and their
        // children through the recursion.
        ForEachWindow([&](WindowNode* w) {
            if (w->parent == nullptr) {
                InvalidateNode(w, nullptr, erase != FALSE, true);
                InvalidateNc(w);
            }
        });
        return TRUE;
    }
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    if (rect == nullptr) {
        InvalidateNode(n, nullptr, erase != FALSE, true);
    } else {
        Region r(*rect);
        InvalidateNode(n, &r, erase != FALSE, true);
    }
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // A null result makes InvalidateNode take the whole client area.
    const Region* r = RegionOf(region);
    InvalidateNode(n, r, erase != FALSE, true);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // Only a full validation drops the pending erase; after a partial one the rest of the region
    // may still need it. The update regions of children stay as they are.
    if (rect == nullptr) {
        n->update.Clear();
        n->erasePending = false;
    } else {
        n->update.Subtract(*rect);
    }
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    if (const Region* r = RegionOf(region))
        n->update.Subtract(*r);
    else
        n->update.Clear();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    UpdateNodeNow(n, false);
    return TRUE;
}

// The steps run in a fixed order: invalidate, validate, then paint, so RDW_UPDATENOW already sees
// the new damage.
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither, the children are included unless the
    // window has WS_CLIPCHILDREN.
    bool children
        = (flags & RDW_ALLCHILDREN) != 0 || (!(flags & RDW_NOCHILDREN) && !(n->style & WS_CLIPCHILDREN));
    if (flags & RDW_INVALIDATE) {
        Region r;
        if (const Region* rr = RegionOf(region))
            r = *rr;
        else if (rect != nullptr)
            r.Set(*rect);
        else {
            RECT c;
            GetClientRect(hwnd, &c);
            r.Set(c);
        }
        if (children && (flags & RDW_ALLCHILDREN) && (n->style & WS_CLIPCHILDREN)) {
            // Invalidate the children explicitly: the parent clips them out.
            InvalidateNode(n, &r, (flags & RDW_ERASE) != 0, false);
            // Every descendant is invalidated whole, not just where `r` reaches it. The walk goes
            // down level by level itself, as InvalidateNode is told to leave children alone.
            std::function<void(WindowNode*)> all = [&](WindowNode* w) {
                for (WindowNode* ch : w->children) {
                    InvalidateNode(ch, nullptr, (flags & RDW_ERASE) != 0, false);
                    InvalidateNc(ch);
                    all(ch);
                }
            };
            all(n);
        } else {
            InvalidateNode(n, &r, (flags & RDW_ERASE) != 0, children);
        }
        if (flags & RDW_FRAME)
            InvalidateNc(n);
    }
    if (flags & RDW_VALIDATE) {
        if (const Region* rr = RegionOf(region))
            n->update.Subtract(*rr);
        else if (rect != nullptr)
            n->update.Subtract(*rect);
        else
            n->update.Clear();
        if (flags & RDW_NOERASE)
            n->erasePending = false;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateNodeNow(n, (flags & RDW_ALLCHILDREN) != 0 || children);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    bool empty = n->update.IsEmpty();
    if (rect != nullptr)
        *rect = empty ? RECT { 0, 0, 0, 0 } : n->update.Extents();
    if (erase && n->erasePending && !empty) {
        HDC dc = GetDC(hwnd);
        // Cleared before sending, so the next BeginPaint does not erase again. The update region
        // itself stays, and the window still gets its WM_PAINT.
        n->erasePending = false;
        Send(n, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(hwnd, dc);
    }
    return empty ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    WindowNode* n = Node(hwnd);
    Region* r = RegionOf(region);
    if (n == nullptr || r == nullptr)
        return RGN_ERROR;
    *r = n->update;
    // The result follows the number of rectangles: none, one or several. The region is a copy, and
    // the window's own is not changed.
    return r->IsEmpty() ? NULLREGION : (r->Count() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL LockWindowUpdate(HWND hwnd)
{
    // One lock at a time: a second window is refused while the first still exists, but a lock left
    // by a destroyed window is simply replaced.
    if (hwnd != nullptr && g_lockedWindow != nullptr && IsWindow(g_lockedWindow))
        return FALSE;
    HWND old = g_lockedWindow;
    g_lockedWindow = hwnd;
    // Painting was held back during the lock, so the whole subtree, frames included, is
    // invalidated on release.
    if (hwnd == nullptr && IsWindow(old))
        RedrawWindow(old, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    return TRUE;
}

// Moves the child windows where asked and invalidates the scrolled area; `dx` and `dy` affect
// nothing but the children.
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN updateRegion,
    LPRECT updateRect, UINT flags)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return RGN_ERROR;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT area = scrollRect ? *scrollRect : client;
    if (clipRect != nullptr)
        IntersectRect(&area, &area, clipRect);
    if ((flags & SW_SCROLLCHILDREN) || (scrollRect == nullptr && clipRect == nullptr && flags == 0)) {
        for (WindowNode* ch : n->children) {
            RECT r = ch->rect;
            // Tested with the position before the move. Without a scroll rectangle every child
            // moves; with `dy` -16, one at top 40 goes to 24. SWP_NOREDRAW is used because the
            // area is invalidated as a whole below.
            if (scrollRect == nullptr
                || (r.left < area.right && r.right > area.left && r.top < area.bottom && r.bottom > area.top))
                SetWindowPos(ch->hwnd, nullptr, r.left + dx, r.top + dy, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    // The layer keeps no pixels to move: the whole scrolled area is painted
    // again, which gives the same picture.
    Region r(area);
    if (Region* out = RegionOf(updateRegion))
        *out = r;
    if (updateRect != nullptr)
        *updateRect = area;
    if ((flags & SW_INVALIDATE) || flags == 0 || (flags & SW_SCROLLCHILDREN))
        InvalidateNode(n, &r, (flags & SW_ERASE) != 0 || flags == 0, true);
    return SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect)
{
    // Without a scroll rectangle the children move along; with one they stay and only the area is
    // painted again.
    return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr,
               scrollRect == nullptr ? (SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE)
                                     : (SW_INVALIDATE | SW_ERASE))
        != RGN_ERROR;
}

HDC GetDC(HWND hwnd)
{
    if (hwnd == nullptr)
        return CreateScreenDc();
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    // No clip region is passed, so unlike in BeginPaint the drawing is not limited to the update
    // region.
    return CreateWindowDc(n, true, nullptr);
}

HDC GetWindowDC(HWND hwnd)
{
    if (hwnd == nullptr)
        return CreateScreenDc();
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return nullptr;
    return CreateWindowDc(n, false, nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    if (dc == nullptr)
        return 0;
    // Drawing done outside WM_PAINT reaches the back end through this mark, so each DC from GetDC
    // or GetWindowDC has to be released here.
    if (WindowNode* n = Node(hwnd))
        MarkSurfaceDirty(n);
    DeleteDC(dc);
    return 1;
}

// On success the region is copied and its handle deleted, so the caller must not use it again. On
// a return of 0 the handle is left alone.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return 0;
    if (region == nullptr) {
        n->hasWindowRegion = false;
        n->windowRegion.Clear();
    } else {
        const Region* r = RegionOf(region);
        if (r == nullptr)
            return 0;
        n->hasWindowRegion = true;
        n->windowRegion = *r;
        // The window owns the region from now on.
        DeleteObject(region);
    }
    if (n->parent == nullptr)
        CurrentBackend().TopLevelChanged(n);
    if (redraw) {
        InvalidateNode(n, nullptr, true, true);
        InvalidateNc(n);
        // A smaller shape uncovers parts of the parent, which have to be painted as well.
        if (n->parent != nullptr)
            InvalidateParentArea(n, n->rect);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    WindowNode* n = Node(hwnd);
    Region* r = RegionOf(region);
    if (n == nullptr || r == nullptr || !n->hasWindowRegion)
        return RGN_ERROR;
    *r = n->windowRegion;
    return r->Count() <= 1 ? SIMPLEREGION : COMPLEXREGION;
}
