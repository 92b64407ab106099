// The non-client area: frames, captions, client edges and the scroll bars
// of windows; hit testing on them; dragging a window by its caption,
// resizing by its border and tracking a scroll bar with the mouse.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/Backend.h"
#include "platform/win/impl/GdiImpl.h"
#include "platform/win/impl/NonClient.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cstring>

namespace winimpl {

namespace {

// Timer id for the auto-repeat in TrackScrollBar. The loop there checks both this id and the owner
// window, so other timers reach DispatchMessage as usual.
const UINT_PTR kScrollRepeatTimer = 0x7FFFFF01;

// The font is created on the first call and then shared for the life of the process. Callers must
// not delete it, only select it and put the old font back.
HFONT CaptionFont()
{
    static HFONT f = [] {
        LOGFONT lf = DefaultGuiLogFont();
        lf.lfWeight = FW_BOLD;
        return CreateFontIndirect(&lf);
    }();
    return f;
}

// The brush is built once, on first use, so it keeps the system colours that were current at that
// moment.
void FillDither(HDC dc, const RECT& r)
{
    // The classic track: button face and highlight pixels alternating.
    static HBRUSH dither = [] {
        COLORREF a = GetSysColor(COLOR_BTNFACE);
        COLORREF b = GetSysColor(COLOR_BTNHIGHLIGHT);
        uint32_t px[64];
        for (int i = 0; i < 64; ++i) {
            // Adding row and column makes each row start one step out of phase: pixel 0 gets the
            // highlight, pixel 1 the face, and pixel 8, the start of the second row, the face
            // again. A plain i % 2 would give vertical stripes.
            COLORREF c = ((i / 8 + i % 8) % 2) ? a : b;
            // COLORREF keeps red in the low byte, while a 32-bit bitmap pixel keeps blue there, so
            // the channels are repacked.
            px[i] = (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8)
                | GetBValue(c);
        }
        HBITMAP bm = CreateBitmap(8, 8, 1, 32, px);
        HBRUSH br = CreatePatternBrush(bm);
        DeleteObject(bm);
        return br;
    }();
    FillRect(dc, &r, dither);
}

} // namespace

// Works in the coordinates of r, so painting passes window coordinates and tracking passes screen
// coordinates. Example: a vertical bar at 0, 16 wide and 200 high, range 0..99, page 10, pos 45.
// The arrows take 16 each, the track is 168 long, the thumb 168 * 10 / 100 = 16, and its offset
// (168 - 16) * 45 / 90 = 76, so it starts at 92.
ScrollGeometry ComputeScrollGeometry(const RECT& r, bool vertical, const ScrollBarState& s)
{
    ScrollGeometry g;
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    int thickness = vertical ? r.right - r.left : r.bottom - r.top;
    // On a very short bar the arrows share the length and leave no track: length 20 with thickness
    // 16 gives two arrows of 10.
    int arrow = std::min(thickness, length / 2);
    if (vertical) {
        g.arrow1 = RECT { r.left, r.top, r.right, r.top + arrow };
        g.arrow2 = RECT { r.left, r.bottom - arrow, r.right, r.bottom };
    } else {
        g.arrow1 = RECT { r.left, r.top, r.left + arrow, r.bottom };
        g.arrow2 = RECT { r.right - arrow, r.top, r.right, r.bottom };
    }
    int trackStart = (vertical ? r.top : r.left) + arrow;
    int trackLen = std::max(0, length - 2 * arrow);
    g.trackStart = trackStart;
    g.trackLength = trackLen;
    int range = s.max - s.min + 1;
    // Page 0 means no page size is known, so two positions are enough to scroll. Otherwise the
    // page must be smaller than the range: 0..99 with page 100 has nowhere to go.
    bool scrollable = range > 0 && (s.page == 0 ? s.max > s.min : static_cast<int>(s.page) < range);
    g.enabled = scrollable && s.disabledArrows != ESB_DISABLE_BOTH;
    // No thumb is produced for a disabled bar or a track under 8 pixels. thumbStart is not
    // assigned here, so users must test thumbLength first.
    if (!g.enabled || trackLen < 8) {
        g.thumbLength = 0;
        g.thumb = RECT { 0, 0, 0, 0 };
    } else {
        // The product is formed in 64 bits because track length times page can exceed an int for
        // large ranges. Without a page size the thumb is square.
        int thumb
            = s.page > 0 ? static_cast<int>(static_cast<long long>(trackLen) * s.page / range) : thickness;
        // Keeps the thumb large enough to grab: page 1 of 1000 on a track of 168 computes to 0 and
        // is raised to 8.
        thumb = std::clamp(thumb, std::min(8, trackLen), trackLen);
        // The number of steps between the lowest and highest reachable position: 90 for 0..99 with
        // page 10, 99 with page 0.
        int span = range - static_cast<int>(s.page > 0 ? s.page : 1);
        int pos = std::clamp(s.pos, s.min, s.min + std::max(0, span));
        int offset = span > 0
            ? static_cast<int>(static_cast<long long>(trackLen - thumb) * (pos - s.min) / span)
            : 0;
        g.thumbLength = thumb;
        g.thumbStart = trackStart + offset;
        if (vertical)
            g.thumb = RECT { r.left, g.thumbStart, r.right, g.thumbStart + thumb };
        else
            g.thumb = RECT { g.thumbStart, r.top, g.thumbStart + thumb, r.bottom };
    }
    return g;
}

// pressedPart is an SB_ code, or -1 for none; 0 cannot mean none because SB_LINEUP is 0. The up
// and down codes also serve for left and right, which have the same values. Only the arrows have a
// pushed look.
void PaintScrollBarAt(
    HDC dc, const RECT& r, bool vertical, const ScrollBarState& s, bool windowEnabled, int pressedPart)
{
    ScrollGeometry g = ComputeScrollGeometry(r, vertical, s);
    bool enabled = g.enabled && windowEnabled;
    RECT a1 = g.arrow1;
    RECT a2 = g.arrow2;
    UINT st1 = vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
    UINT st2 = vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
    if (!enabled || (s.disabledArrows & ESB_DISABLE_LTUP))
        st1 |= DFCS_INACTIVE;
    if (!enabled || (s.disabledArrows & ESB_DISABLE_RTDN))
        st2 |= DFCS_INACTIVE;
    if (pressedPart == SB_LINEUP)
        st1 |= DFCS_PUSHED;
    if (pressedPart == SB_LINEDOWN)
        st2 |= DFCS_PUSHED;
    DrawFrameControl(dc, &a1, DFC_SCROLL, st1);
    DrawFrameControl(dc, &a2, DFC_SCROLL, st2);
    RECT track = vertical ? RECT { r.left, g.trackStart, r.right, g.trackStart + g.trackLength }
                          : RECT { g.trackStart, r.top, g.trackStart + g.trackLength, r.bottom };
    // The whole track is filled first and the thumb drawn over it, which also erases the thumb's
    // previous position.
    FillDither(dc, track);
    if (g.thumbLength > 0) {
        RECT t = g.thumb;
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// Returns the SB_ code for the part under p, or -1 for nothing. g and p must be in the same
// coordinates.
int ScrollPartAt(const ScrollGeometry& g, bool vertical, POINT p)
{
    if (PtInRect(&g.arrow1, p))
        return SB_LINEUP;
    if (PtInRect(&g.arrow2, p))
        return SB_LINEDOWN;
    if (!g.enabled)
        return -1;
    if (g.thumbLength > 0 && PtInRect(&g.thumb, p))
        return SB_THUMBTRACK;
    // Past the arrow and thumb tests only the position along the bar counts. With the thumb at
    // 92..108, 50 is a page up and 150 a page down.
    int v = vertical ? p.y : p.x;
    if (g.thumbLength > 0)
        return v < g.thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
    return -1;
}

// Runs its own message loop from button press to release and returns only when tracking is over.
// Rectangle and state come through callbacks because each scroll message may make the receiver
// change the range, the position or the window size. Capture and timer belong to owner, messages
// go to notify, and control travels in lParam, null for a window's own bars.
void TrackScrollBar(HWND owner, HWND notify, HWND control, bool vertical, POINT startScreen,
    const std::function<RECT()>& barRectScreen, const std::function<ScrollBarState&()>& state,
    const std::function<void(int)>& repaint)
{
    RECT bar = barRectScreen();
    ScrollGeometry g = ComputeScrollGeometry(bar, vertical, state());
    int part = ScrollPartAt(g, vertical, startScreen);
    if (part < 0)
        return;
    UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    auto send = [&](UINT code, int pos) {
        // Only 16 bits of the position fit in wParam, so 70000 arrives as 4464. The full value is
        // in trackPos, which GetScrollInfo returns for SIF_TRACKPOS.
        SendMessage(notify, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(control));
    };
    SetCapture(owner);
    // Where inside the thumb it was grabbed. A press at 100 on a thumb starting at 92 gives 8, and
    // subtracting that later keeps the thumb from jumping to the pointer.
    int thumbOffset = (vertical ? startScreen.y : startScreen.x) - g.thumbStart;
    if (part != SB_THUMBTRACK) {
        repaint(part);
        // The first step is sent at once, so a quick click scrolls exactly once; repeating starts
        // after a 400 ms pause.
        send(static_cast<UINT>(part), 0);
        SetTimer(owner, kScrollRepeatTimer, 400, nullptr);
    } else {
        repaint(-1);
    }
    bool pressedShown = part != SB_THUMBTRACK;
    MSG m;
    bool done = false;
    // Losing the capture to another window ends tracking just as releasing the button does.
    while (!done && GetCapture() == owner && GetMessage(&m, nullptr, 0, 0)) {
        if (m.message == WM_LBUTTONUP) {
            done = true;
            break;
        }
        if (m.message == WM_TIMER && m.hwnd == owner && m.wParam == kScrollRepeatTimer) {
            // Setting the same id again replaces the timer, turning the long first delay into a 50
            // ms repeat.
            SetTimer(owner, kScrollRepeatTimer, 50, nullptr);
            bar = barRectScreen();
            g = ComputeScrollGeometry(bar, vertical, state());
            POINT cur = m.pt;
            int now = ScrollPartAt(g, vertical, cur);
            // Repeating pauses while the pointer is off the pressed part. It also stops paging
            // once the thumb arrives under the pointer, since the part found there is then the
            // thumb.
            if (now == part)
                send(static_cast<UINT>(part), 0);
            continue;
        }
        if (m.message == WM_MOUSEMOVE && part == SB_THUMBTRACK) {
            bar = barRectScreen();
            ScrollBarState& s = state();
            g = ComputeScrollGeometry(bar, vertical, s);
            // Reverses the mapping in ComputeScrollGeometry, from pixels to position. With the
            // track at 16, room 152 and span 90, a pointer at 138 grabbed 8 into the thumb gives
            // 130 - 16 = 114, and 114 * 90 / 152 = 67.
            int v = (vertical ? m.pt.y : m.pt.x) - thumbOffset;
            int span = (s.max - s.min + 1) - static_cast<int>(s.page > 0 ? s.page : 1);
            int room = g.trackLength - g.thumbLength;
            int pos = s.min;
            if (room > 0 && span > 0)
                pos = s.min
                    + static_cast<int>(
                        static_cast<long long>(std::clamp<int>(v - g.trackStart, 0, room)) * span / room);
            // Stored before the message goes out so that a handler asking for SIF_TRACKPOS sees
            // the new value. pos is left alone here; moving it is up to the receiver.
            s.trackPos = pos;
            send(SB_THUMBTRACK, pos);
            continue;
        }
        if (m.message == WM_MOUSEMOVE) {
            bool inside
                = ScrollPartAt(ComputeScrollGeometry(barRectScreen(), vertical, state()), vertical, m.pt)
                == part;
            // Repaints only when the pointer crosses the edge of the pressed part, not on every
            // move.
            if (inside != pressedShown) {
                pressedShown = inside;
                repaint(inside ? part : -1);
            }
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            done = true;
            break;
        }
        // Other messages are dispatched, so painting and other timers carry on during the drag.
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    KillTimer(owner, kScrollRepeatTimer);
    // If another window has taken the capture in the meantime, it must keep it.
    if (GetCapture() == owner)
        ReleaseCapture();
    if (part == SB_THUMBTRACK)
        send(SB_THUMBPOSITION, state().trackPos);
    repaint(-1);
    // Sent last, after any final thumb position, so the receiver can treat it as the end of the
    // whole sequence.
    send(SB_ENDSCROLL, 0);
}

namespace {

// Window coordinates, as for the other rectangle helpers here. The bar sits inside frame and
// client edge and stops above the horizontal bar. With width 300, frame 4, edge 2 and a bar of 16
// it spans x 278 to 294.
RECT VBarRect(WindowNode* n)
{
    NcMetrics m = ComputeNc(n);
    int w = WindowWidth(n);
    int h = WindowHeight(n);
    int inset = m.frame + m.edge;
    return RECT { w - inset - m.vscroll, m.top, w - inset, h - inset - m.hscroll };
}

// Ends short of the vertical bar, leaving a corner square that belongs to neither.
RECT HBarRect(WindowNode* n)
{
    NcMetrics m = ComputeNc(n);
    int w = WindowWidth(n);
    int h = WindowHeight(n);
    int inset = m.frame + m.edge;
    return RECT { inset, h - inset - m.hscroll, w - inset - m.vscroll, h - inset };
}

// One row shorter than m.caption. DrawNonClient fills that last row as a separator, and NcHitTest
// adds it back.
RECT CaptionRect(WindowNode* n)
{
    NcMetrics m = ComputeNc(n);
    return RECT { m.frame, m.frame, WindowWidth(n) - m.frame, m.frame + m.caption - 1 };
}

// Derived from the caption, so painting, hit testing and press tracking agree on the same 16 by 14
// area.
RECT CloseButtonRect(WindowNode* n)
{
    RECT c = CaptionRect(n);
    return RECT { c.right - 18, c.top + 2, c.right - 2, c.top + 16 };
}

RECT ToScreen(WindowNode* n, RECT r)
{
    POINT o = WindowOriginScreen(n);
    OffsetRect(&r, o.x, o.y);
    return r;
}

void PaintWindowScrollBars(WindowNode* n, HDC dc, int pressedBar, int pressedPart)
{
    NcMetrics m = ComputeNc(n);
    bool enabled = !(n->style & WS_DISABLED);
    if (m.vscroll)
        PaintScrollBarAt(dc, VBarRect(n), true, n->vbar, enabled, pressedBar == SB_VERT ? pressedPart : -1);
    if (m.hscroll)
        PaintScrollBarAt(dc, HBarRect(n), false, n->hbar, enabled, pressedBar == SB_HORZ ? pressedPart : -1);
    // With both bars present, the square where they would meet is covered by neither and has to be
    // filled separately.
    if (m.vscroll && m.hscroll) {
        RECT v = VBarRect(n);
        RECT h = HBarRect(n);
        FillSolid(dc, RECT { v.left, h.top, v.right, h.bottom }, GetSysColor(COLOR_BTNFACE));
    }
}

} // namespace

// Repaints the whole non-client area in window coordinates, whose origin is the window's corner
// and not the client's. pressedBar and pressedPart let NcScrollTrack show a pushed arrow.
void DrawNonClient(WindowNode* n, int pressedBar, int pressedPart)
{
    NcMetrics m = ComputeNc(n);
    if (!(m.left || m.top || m.right || m.bottom))
        return;
    HDC dc = CreateWindowDc(n, false, nullptr);
    int w = WindowWidth(n);
    int h = WindowHeight(n);
    RECT r { 0, 0, w, h };
    if (m.frame >= 3) {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge uses the outer two pixels, and the rest of the frame is filled one ring
        // at a time: a frame of 4 gets two rings.
        for (int i = 2; i < m.frame; ++i) {
            Frame3d(dc, e, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
            InflateRect(&e, -1, -1);
        }
    } else if (m.frame == 1) {
        HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(dc, &r, b);
        DeleteObject(b);
    }
    if (m.caption > 0) {
        RECT c = CaptionRect(n);
        bool active = n->thread && n->thread->active == n->hwnd;
        COLORREF left = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        COLORREF right = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        int cw = c.right - c.left;
        for (int x = 0; x < cw; ++x) {
            // The blend weight runs from 0 in the first column to 255 in the last. A caption one
            // pixel wide would divide by zero, hence the test.
            int t = cw > 1 ? x * 255 / (cw - 1) : 0;
            COLORREF col = RGB((GetRValue(left) * (255 - t) + GetRValue(right) * t) / 255,
                (GetGValue(left) * (255 - t) + GetGValue(right) * t) / 255,
                (GetBValue(left) * (255 - t) + GetBValue(right) * t) / 255);
            FillSolid(dc, RECT { c.left + x, c.top, c.left + x + 1, c.bottom }, col);
        }
        FillSolid(dc, RECT { c.left, c.bottom, c.right, c.bottom + 1 }, GetSysColor(COLOR_BTNFACE));
        int textLeft = c.left + 4;
        HICON icon = n->iconSmall ? n->iconSmall : n->iconBig;
        if (icon != nullptr && (n->style & WS_SYSMENU)) {
            DrawIconScaled(dc, icon, c.left + 1, c.top + 1, 16, 16, false);
            // Icon and close button both depend on WS_SYSMENU; the text gives up room only for
            // those actually drawn.
            textLeft += 17;
        }
        int textRight = c.right - 4;
        if (n->style & WS_SYSMENU) {
            RECT b = CloseButtonRect(n);
            DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
            textRight = b.left - 2;
        }
        HGDIOBJ oldFont = SelectObject(dc, CaptionFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT tr { textLeft, c.top, textRight, c.bottom };
        DrawText(dc, n->text.c_str(), static_cast<int>(n->text.size()), &tr,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    if (m.edge > 0) {
        RECT e { m.frame, m.frame + m.caption, w - m.frame, h - m.frame };
        if (m.edge == 2)
            DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
        else
            DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    PaintWindowScrollBars(n, dc, pressedBar, pressedPart);
    DeleteDC(dc);
    // Comes after all drawing, so the surface is marked once with the finished frame on it.
    MarkSurfaceDirty(n);
}

// Takes a screen point and works in window coordinates. The order matters: client and scroll bars
// first, then the caption, then the sizing border, with HTBORDER for whatever remains, such as the
// square between two scroll bars.
LRESULT NcHitTest(WindowNode* n, POINT screen)
{
    POINT o = WindowOriginScreen(n);
    POINT p { screen.x - o.x, screen.y - o.y };
    int w = WindowWidth(n);
    int h = WindowHeight(n);
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
        return HTNOWHERE;
    RECT client = ClientInWindow(n);
    if (PtInRect(&client, p))
        return HTCLIENT;
    NcMetrics m = ComputeNc(n);
    if (m.vscroll) {
        RECT v = VBarRect(n);
        if (PtInRect(&v, p))
            return HTVSCROLL;
    }
    if (m.hscroll) {
        RECT hb = HBarRect(n);
        if (PtInRect(&hb, p))
            return HTHSCROLL;
    }
    if (m.caption > 0) {
        RECT c = CaptionRect(n);
        c.bottom += 1;
        if (PtInRect(&c, p)) {
            // The button lies inside the caption, so it must be tested before HTCAPTION is
            // returned.
            if (n->style & WS_SYSMENU) {
                RECT b = CloseButtonRect(n);
                if (PtInRect(&b, p))
                    return HTCLOSE;
            }
            return HTCAPTION;
        }
    }
    if (n->style & WS_THICKFRAME) {
        // Corners reach 16 pixels along each side, so they can be hit on a thin frame. With a
        // frame of 4, the point (2, 10) is top left, while (2, 40) is plain left.
        const int corner = 16;
        bool left = p.x < m.frame, right = p.x >= w - m.frame, top = p.y < m.frame,
             bottom = p.y >= h - m.frame;
        bool nearLeft = p.x < corner, nearRight = p.x >= w - corner, nearTop = p.y < corner,
             nearBottom = p.y >= h - corner;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    return HTBORDER;
}

namespace {

// Runs until the left button is released, handing the pointer position
// to `step`; Escape (answered by `cancel`) also ends it.
void MouseDragLoop(HWND hwnd, const std::function<void(POINT)>& step, const std::function<void()>& cancel)
{
    SetCapture(hwnd);
    MSG m;
    // Another window taking the capture also ends the drag, but then `cancel` is not called and
    // the last step stands.
    while (GetCapture() == hwnd && GetMessage(&m, nullptr, 0, 0)) {
        if (m.message == WM_LBUTTONUP)
            break;
        if (m.message == WM_MOUSEMOVE) {
            step(m.pt);
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            cancel();
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

} // namespace

// start is the screen position of the press. The loop may run arbitrary handlers through the
// messages it sends and dispatches.
void NcMoveLoop(WindowNode* n, POINT start)
{
    HWND hwnd = n->hwnd;
    RECT orig;
    GetWindowRect(hwnd, &orig);
    POINT origParentOffset { 0, 0 };
    // GetWindowRect gives screen coordinates, but SetWindowPos places a child relative to its
    // parent's client area, so that origin is subtracted.
    if (n->parent != nullptr)
        origParentOffset = ClientOriginScreen(n->parent);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    MouseDragLoop(
        hwnd,
        [&](POINT p) {
            // Each step starts from the original rectangle and the total distance, so changes a
            // WM_MOVING handler makes do not add up from one move to the next.
            RECT r = orig;
            OffsetRect(&r, p.x - start.x, p.y - start.y);
            SendMessage(hwnd, WM_MOVING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&r));
            // The position is taken from r after the handler has seen it; a changed size is
            // ignored because of SWP_NOSIZE.
            SetWindowPos(hwnd, nullptr, r.left - origParentOffset.x, r.top - origParentOffset.y, 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        },
        [&] {
            SetWindowPos(hwnd, nullptr, orig.left - origParentOffset.x, orig.top - origParentOffset.y, 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// hit is the code from NcHitTest and decides which sides follow the pointer.
void NcSizeLoop(WindowNode* n, int hit, POINT start)
{
    HWND hwnd = n->hwnd;
    RECT orig;
    GetWindowRect(hwnd, &orig);
    POINT parentOffset { 0, 0 };
    if (n->parent != nullptr)
        parentOffset = ClientOriginScreen(n->parent);
    // Stands for HTBOTTOMRIGHT, which has no case of its own, and for unexpected codes.
    UINT edge = WMSZ_BOTTOMRIGHT;
    switch (hit) {
    case HTLEFT:
        edge = WMSZ_LEFT;
        break;
    case HTRIGHT:
        edge = WMSZ_RIGHT;
        break;
    case HTTOP:
        edge = WMSZ_TOP;
        break;
    case HTBOTTOM:
        edge = WMSZ_BOTTOM;
        break;
    case HTTOPLEFT:
        edge = WMSZ_TOPLEFT;
        break;
    case HTTOPRIGHT:
        edge = WMSZ_TOPRIGHT;
        break;
    case HTBOTTOMLEFT:
        edge = WMSZ_BOTTOMLEFT;
        break;
    default:
        break;
    }
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    MouseDragLoop(
        hwnd,
        [&](POINT p) {
            int dx = p.x - start.x;
            int dy = p.y - start.y;
            RECT r = orig;
            if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
                r.left += dx;
            if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
                r.right += dx;
            if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
                r.top += dy;
            if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
                r.bottom += dy;
            // The minimum of 32 by 27 is applied before WM_SIZING, so handlers do not receive an
            // inverted rectangle. Pulling the right side of a 100 wide window in by 80 gives 20,
            // raised to 32. What the handler returns is not limited again.
            if (r.right - r.left < 32)
                r.right = r.left + 32;
            if (r.bottom - r.top < 27)
                r.bottom = r.top + 27;
            // The window may change or refuse the proposed rectangle.
            SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
            SetWindowPos(hwnd, nullptr, r.left - parentOffset.x, r.top - parentOffset.y, r.right - r.left,
                r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        },
        [&] {
            SetWindowPos(hwnd, nullptr, orig.left - parentOffset.x, orig.top - parentOffset.y,
                orig.right - orig.left, orig.bottom - orig.top, SWP_NOZORDER | SWP_NOACTIVATE);
        });
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// Called with the button already pressed on the close box, which is why `inside` starts as true.
// It repaints only when the pointer enters or leaves.
void NcCloseButton(WindowNode* n)
{
    HWND hwnd = n->hwnd;
    bool inside = true;
    auto paint = [&](bool pressed) {
        HDC dc = CreateWindowDc(n, false, nullptr);
        RECT b = CloseButtonRect(n);
        DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE | (pressed ? DFCS_PUSHED : 0));
        DeleteDC(dc);
        MarkSurfaceDirty(n);
    };
    paint(true);
    MouseDragLoop(
        hwnd,
        [&](POINT p) {
            RECT b = ToScreen(n, CloseButtonRect(n));
            bool now = PtInRect(&b, p) != FALSE;
            if (now != inside) {
                inside = now;
                paint(inside);
            }
        },
        [&] { inside = false; });
    // Messages dispatched during the loop may have destroyed the window. The handle was copied
    // beforehand so this can be checked before n is used again.
    if (IsWindow(hwnd)) {
        paint(false);
        POINT p;
        GetCursorPos(&p);
        RECT b = ToScreen(n, CloseButtonRect(n));
        // The pointer must be over the button now as well as at the last move. The request goes
        // out as a system command, so the window can refuse or handle it.
        if (inside && PtInRect(&b, p))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(p.x, p.y));
    }
}

// Lends TrackScrollBar the window's own bar: the window is both owner and receiver, and rectangle
// and state are looked up afresh on every call.
void NcScrollTrack(WindowNode* n, int hit, POINT start)
{
    bool vertical = hit == HTVSCROLL;
    HWND hwnd = n->hwnd;
    TrackScrollBar(
        hwnd, hwnd, nullptr, vertical, start,
        [n, vertical] { return ToScreen(n, vertical ? VBarRect(n) : HBarRect(n)); },
        [n, vertical]() -> ScrollBarState& { return vertical ? n->vbar : n->hbar; },
        [n, vertical](int part) {
            // A scroll handler may destroy the window during tracking, and the final repaint would
            // then draw on a dead window.
            if (n->destroyed)
                return;
            DrawNonClient(n, vertical ? SB_VERT : SB_HORZ, part);
        });
}

// Only sets a flag; nothing is painted here, so several changes in a row cost one mark.
void RepaintWindowScrollBars(WindowNode* n)
{
    if (IsVisibleChain(n))
        n->ncDirty = true;
}

} // namespace winimpl

using namespace winimpl;

namespace {

// Null for anything but a single window bar, including SB_BOTH, which callers must split up
// themselves.
ScrollBarState* BarOf(WindowNode* n, int bar)
{
    if (bar == SB_VERT)
        return &n->vbar;
    if (bar == SB_HORZ)
        return &n->hbar;
    return nullptr;
}

void ApplyBarVisibility(WindowNode* n, int bar, bool show)
{
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool shown = (n->style & bit) != 0;
    // Besides saving work, this ends recursion: a WM_SIZE handler often sets the scroll range
    // again, and the style bit is already updated by then.
    if (shown == show)
        return;
    if (show)
        n->style |= bit;
    else
        n->style &= ~bit;
    // The client area changed: tell the window as a move would.
    InvalidateNode(n, nullptr, true, true);
    InvalidateNc(n);
    RECT c;
    // Read after the style change, so the size sent already allows for the bar that appeared or
    // vanished.
    GetClientRect(n->hwnd, &c);
    Send(n, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
}

// The range test of ComputeScrollGeometry without the arrow flags. For 0..9, page 10 does not
// scroll and page 9 does.
bool RangeScrolls(const ScrollBarState& s)
{
    int range = s.max - s.min + 1;
    if (range <= 1)
        return false;
    return s.page == 0 || static_cast<int>(s.page) < range;
}

} // namespace

// Range, page and position are applied in that order because each is limited by the one before.
// The result is the position after limiting, which may differ from the one requested.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (info == nullptr)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return 0;
    ScrollBarState* s = BarOf(n, bar);
    if (s == nullptr)
        return 0;
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        // A maximum below the minimum collapses the range to a single position.
        s->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        s->page = std::min<UINT>(info->nPage, static_cast<UINT>(s->max - s->min + 1));
    if (info->fMask & SIF_POS)
        s->pos = info->nPos;
    // The last position that still shows a full page: 90 for 0..99 with page 10, so a requested 95
    // becomes 90. The limit also runs when only range or page changed, moving an old position back
    // into bounds.
    int maxPos = s->max - std::max<int>(static_cast<int>(s->page) - 1, 0);
    s->pos = std::clamp(s->pos, s->min, std::max(s->min, maxPos));
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool scrolls = RangeScrolls(*s);
        // With SIF_DISABLENOSCROLL a bar with nothing to scroll stays visible but disabled, so the
        // client area keeps its width; otherwise it is hidden.
        if (info->fMask & SIF_DISABLENOSCROLL) {
            ApplyBarVisibility(n, bar, true);
            s->disabledArrows = scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        } else {
            ApplyBarVisibility(n, bar, scrolls);
        }
    }
    if (redraw)
        RepaintWindowScrollBars(n);
    return s->pos;
}

// Writes only the fields named in fMask and leaves the others as the caller had them.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (info == nullptr)
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    ScrollBarState* s = BarOf(n, bar);
    if (s == nullptr)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s->page;
    if (info->fMask & SIF_POS)
        info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s->trackPos;
    return TRUE;
}

// The old position is read before the change because SetScrollInfo returns the new one.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

// Returns 0 on failure too, which cannot be told apart from a real position 0.
int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    if (!GetScrollInfo(hwnd, bar, &si))
        return 0;
    return si.nPos;
}

// Page size is kept, but SetScrollInfo may move the position into the new range and show or hide
// the bar.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    // Either output pointer may be null when the caller wants only one end.
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    // ShowWindow reports the previous visibility, not success, so its result is dropped in favour
    // of TRUE.
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    // With SB_BOTH the bars change one after the other, so the window can receive two WM_SIZE
    // messages, the first with only one bar changed.
    if (bar == SB_BOTH || bar == SB_VERT)
        ApplyBarVisibility(n, SB_VERT, show != FALSE);
    if (bar == SB_BOTH || bar == SB_HORZ)
        ApplyBarVisibility(n, SB_HORZ, show != FALSE);
    return TRUE;
}

// arrows names what to disable, so ESB_ENABLE_BOTH, which is 0, clears the flags. Disabling one
// arrow greys only that arrow; ESB_DISABLE_BOTH also removes the thumb, through
// ComputeScrollGeometry.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
        return TRUE;
    }
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return FALSE;
    if (bar == SB_BOTH || bar == SB_VERT)
        n->vbar.disabledArrows = arrows;
    if (bar == SB_BOTH || bar == SB_HORZ)
        n->hbar.disabledArrows = arrows;
    RepaintWindowScrollBars(n);
    return TRUE;
}
