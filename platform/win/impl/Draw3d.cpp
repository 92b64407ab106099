// The classic three-dimensional look: edges, frame controls (check boxes,
// radio buttons, push buttons, scroll arrows), focus rectangles, icons and
// the greyed ("embossed") drawing of disabled icons and texts.
#include "platform/win/impl/Paint3d.h"

#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <cmath>

namespace winimpl {

// The right and bottom edges are excluded, and an empty or reversed rectangle draws nothing. The
// other helpers here rely on that and do not check their small rectangles first.
void FillSolid(HDC dc, const RECT& r, COLORREF color)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Horizontal and vertical lines are filled as rectangles one pixel thick, without the end at the
// larger coordinate: from x 2 to 6 covers pixels 2 to 5 in either direction. Two equal points draw
// nothing.
void DrawLineColor(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    RECT r;
    if (y0 == y1)
        r = RECT { std::min(x0, x1), y0, std::max(x0, x1), y0 + 1 };
    else if (x0 == x1)
        r = RECT { x0, std::min(y0, y1), x0 + 1, std::max(y0, y1) };
    else {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
        // The old pen goes back into the context first, because a pen must not be deleted while it
        // is selected.
        SelectObject(dc, old);
        DeleteObject(pen);
        return;
    }
    FillSolid(dc, r, color);
}

void Frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillSolid(dc, RECT { r.left, r.top, r.right - 1, r.top + 1 }, topLeft);
    FillSolid(dc, RECT { r.left, r.top, r.left + 1, r.bottom - 1 }, topLeft);
    FillSolid(dc, RECT { r.left, r.bottom - 1, r.right, r.bottom }, bottomRight);
    FillSolid(dc, RECT { r.right - 1, r.top, r.right, r.bottom }, bottomRight);
}

void DrawArrowGlyph(HDC dc, const RECT& r, int direction, COLORREF color)
{
    // A filled triangle of 4 rows (7, 5, 3, 1 pixels), centred.
    int cx = (r.left + r.right) / 2;
    int cy = (r.top + r.bottom) / 2;
    // Row 0 is the widest, with half = 3 and so 7 pixels, and row 3 is the tip. For "up" the wide
    // row lies at cy + 1 and the tip at cy - 2; the other directions mirror or turn this.
    for (int i = 0; i < 4; ++i) {
        int half = 3 - i;
        switch (direction) {
        case 0: // up
            FillSolid(dc, RECT { cx - half, cy + 1 - i, cx + half + 1, cy + 2 - i }, color);
            break;
        case 1: // down
            FillSolid(dc, RECT { cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i }, color);
            break;
        case 2: // left
            FillSolid(dc, RECT { cx + 1 - i, cy - half, cx + 2 - i, cy + half + 1 }, color);
            break;
        default: // right
            FillSolid(dc, RECT { cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1 }, color);
            break;
        }
    }
}

void DrawCheckGlyph(HDC dc, const RECT& box, COLORREF color)
{
    // The classic 7 by 7 tick, three pixels thick, centred in the box.
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    // A box 13 pixels wide leaves (13 - 7) / 2 = 3 pixels on the left. The tick is not scaled, so
    // in a box smaller than 7 pixels it sticks out.
    int x = box.left + (w - 7) / 2;
    int y = box.top + (h - 7) / 2;
    // The top row of each column: the stroke goes down for three columns and up for the other
    // four. The lowest pixel is row 4 + 2 = 6, which makes the tick 7 rows high.
    static const int tops[7] = { 2, 3, 4, 3, 2, 1, 0 };
    for (int i = 0; i < 7; ++i)
        FillSolid(dc, RECT { x + i, y + tops[i], x + i + 1, y + tops[i] + 3 }, color);
}

// Shared by the icon functions below. A width or height of zero or less stands for the icon's own
// size; without a usable icon or device context nothing is drawn.
void DrawIconScaled(HDC dc, HICON icon, int x, int y, int w, int h, bool disabled)
{
    IconObj* i = IconOf(icon);
    DcImpl* d = DcOf(dc);
    if (i == nullptr || d == nullptr || i->argb == nullptr)
        return;
    if (w <= 0)
        w = i->width;
    if (h <= 0)
        h = i->height;
    POINT p = LogicalToDevice(d, x, y);
    // Draws the icon once, moved by dx and dy. The save and restore keep the move and scale of one
    // pass from adding to the next. In mono mode the icon's alpha serves as a stencil for a single
    // colour.
    auto paint = [&](cairo_t* cr, int dx, int dy, bool mono, COLORREF monoColor) {
        cairo_save(cr);
        cairo_translate(cr, p.x + dx, p.y + dy);
        cairo_scale(cr, static_cast<double>(w) / i->width, static_cast<double>(h) / i->height);
        if (mono) {
            SetSourceColor(cr, monoColor);
            cairo_mask_surface(cr, i->argb, 0, 0);
        } else {
            cairo_set_source_surface(cr, i->argb, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    };
    cairo_t* cr = BeginDcDraw(d);
    if (cr == nullptr)
        return;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The light copy, one pixel down and to the right, must come first. The dark copy then covers
    // most of it and leaves a light rim, which gives the engraved look.
    if (disabled) {
        paint(cr, 1, 1, true, GetSysColor(COLOR_3DHILIGHT));
        paint(cr, 0, 0, true, GetSysColor(COLOR_3DSHADOW));
    } else {
        paint(cr, 0, 0, false, 0);
    }
    EndDcDraw(d, cr);
}

} // namespace winimpl

using namespace winimpl;

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (rect == nullptr)
        return FALSE;
    // Works on a copy; the caller's rectangle changes only with BF_ADJUST.
    RECT r = *rect;
    // Picks the colour pair {top and left, bottom and right} for one of the two rings. BF_MONO
    // wins over BF_FLAT, and both win over the raised and sunken bits. CLR_INVALID means this ring
    // has no edge, and `side` then draws nothing.
    auto colors = [&](bool outer) -> std::pair<COLORREF, COLORREF> {
        UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
        UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
        if (flags & BF_MONO)
            return { GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME) };
        if (flags & BF_FLAT)
            return { GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW) };
        if (edge & raised) {
            // BF_SOFT swaps the two light colours between the outer and inner ring; the dark ones
            // stay as they are.
            if (outer)
                return { GetSysColor((flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT),
                    GetSysColor(COLOR_3DDKSHADOW) };
            return { GetSysColor((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT),
                GetSysColor(COLOR_BTNSHADOW) };
        }
        if (edge & sunken) {
            if (outer)
                return { GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT) };
            return { GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT) };
        }
        return { CLR_INVALID, CLR_INVALID };
    };
    // Draws only the requested sides of the current rectangle. Bottom and right come last and so
    // own the corners they share with top and left.
    auto side = [&](COLORREF tl, COLORREF br) {
        if (tl == CLR_INVALID)
            return;
        if (flags & BF_TOP)
            FillSolid(dc, RECT { r.left, r.top, r.right, r.top + 1 }, tl);
        if (flags & BF_LEFT)
            FillSolid(dc, RECT { r.left, r.top, r.left + 1, r.bottom }, tl);
        if (flags & BF_BOTTOM)
            FillSolid(dc, RECT { r.left, r.bottom - 1, r.right, r.bottom }, br);
        if (flags & BF_RIGHT)
            FillSolid(dc, RECT { r.right - 1, r.top, r.right, r.bottom }, br);
    };
    bool hasOuter = (edge & BDR_OUTER) != 0;
    bool hasInner = (edge & BDR_INNER) != 0;
    // The outer ring goes first, then the rectangle shrinks on just the sides that were asked for,
    // so the inner ring lies directly inside it. EDGE_RAISED with BF_RECT turns {0, 0, 20, 20}
    // into {1, 1, 19, 19} and then {2, 2, 18, 18}.
    if (hasOuter) {
        auto c = colors(true);
        side(c.first, c.second);
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    }
    if (hasInner) {
        auto c = colors(false);
        side(c.first, c.second);
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    }
    if (flags & BF_MIDDLE)
        FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    // Hands the interior back, so the caller can go on drawing inside the edge, as the check box
    // code in DrawFrameControl does.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    if (rect == nullptr)
        return FALSE;
    RECT r = *rect;
    bool inactive = (state & DFCS_INACTIVE) != 0;
    bool pushed = (state & DFCS_PUSHED) != 0;
    switch (type) {
    case DFC_BUTTON: {
        // The low five bits choose the shape within a type; the bits above them hold the state,
        // such as pushed or checked.
        UINT kind = state & 0x1F;
        if (kind == DFCS_BUTTONPUSH) {
            if (pushed)
                Frame3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
            else
                DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
            // The inset matches the frame just drawn: one pixel for the flat pushed frame, two for
            // the raised edge. DrawEdge was called without BF_ADJUST, so `r` is still the full
            // rectangle.
            RECT in { r.left + (pushed ? 1 : 2), r.top + (pushed ? 1 : 2), r.right - (pushed ? 1 : 2),
                r.bottom - (pushed ? 1 : 2) };
            FillSolid(dc, in, GetSysColor(COLOR_BTNFACE));
            return TRUE;
        }
        // Check boxes and radio buttons are square, with the shorter side as their size, and sit
        // in the top left corner of the rectangle.
        int size = std::min(r.right - r.left, r.bottom - r.top);
        RECT box { r.left, r.top, r.left + size, r.top + size };
        // A pressed or inactive box shows the button face instead of the window colour, as a sign
        // that it is held down or unavailable.
        COLORREF face = (inactive || pushed) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
        COLORREF mark = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
        if (kind & DFCS_BUTTONRADIO) {
            // A round box: fill the circle, then the two-tone ring.
            DcImpl* d = DcOf(dc);
            if (d != nullptr) {
                cairo_t* cr = BeginDcDraw(d);
                if (cr != nullptr) {
                    POINT p = LogicalToDevice(d, box.left, box.top);
                    double c = size / 2.0;
                    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                    cairo_arc(cr, p.x + c, p.y + c, c - 1.0, 0, 2 * M_PI);
                    SetSourceColor(cr, face);
                    cairo_fill(cr);
                    cairo_set_line_width(cr, 1.0);
                    // Angles grow clockwise here because y points down, so 0.75 pi to 1.75 pi is
                    // the upper left half and the next arc the lower right. For size 13 the radius
                    // is 6, and the one-pixel stroke ends exactly at the box edge.
                    cairo_arc(cr, p.x + c, p.y + c, c - 0.5, M_PI * 0.75, M_PI * 1.75);
                    SetSourceColor(cr, GetSysColor(COLOR_BTNSHADOW));
                    cairo_stroke(cr);
                    cairo_arc(cr, p.x + c, p.y + c, c - 0.5, M_PI * 1.75, M_PI * 2.75);
                    SetSourceColor(cr, GetSysColor(COLOR_BTNHIGHLIGHT));
                    cairo_stroke(cr);
                    // A second, darker ring just inside the first, on the upper left half only,
                    // makes the circle look sunken.
                    cairo_arc(cr, p.x + c, p.y + c, c - 1.5, M_PI * 0.75, M_PI * 1.75);
                    SetSourceColor(cr, GetSysColor(COLOR_3DDKSHADOW));
                    cairo_stroke(cr);
                    if (state & DFCS_CHECKED) {
                        // The dot grows with the box but keeps a minimum radius: size 13 gives
                        // about 2.2, size 8 would give 1.33 and is raised to 1.5.
                        cairo_arc(cr, p.x + c, p.y + c, std::max(1.5, size / 6.0), 0, 2 * M_PI);
                        SetSourceColor(cr, mark);
                        cairo_fill(cr);
                    }
                    EndDcDraw(d, cr);
                }
            }
            return TRUE;
        }
        RECT edgeRect = box;
        // BF_ADJUST shrinks edgeRect to the interior, which is then filled and used to centre the
        // tick. A box of 13 leaves 9 pixels, so the tick has a margin of one.
        DrawEdge(dc, &edgeRect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillSolid(dc, edgeRect, face);
        if (state & DFCS_CHECKED)
            DrawCheckGlyph(dc, edgeRect, mark);
        return TRUE;
    }
    case DFC_SCROLL: {
        if (state & DFCS_FLAT)
            Frame3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else if (pushed)
            Frame3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        RECT in { r.left + 2, r.top + 2, r.right - 2, r.bottom - 2 };
        if (pushed)
            in = RECT { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 };
        FillSolid(dc, in, GetSysColor(COLOR_BTNFACE));
        int dir;
        switch (state & 0x1F) {
        case DFCS_SCROLLUP:
            dir = 0;
            break;
        case DFCS_SCROLLLEFT:
            dir = 2;
            break;
        case DFCS_SCROLLRIGHT:
            dir = 3;
            break;
        // Down is the default: kinds other than up, left and right get the down arrow too.
        default:
            dir = 1;
            break;
        }
        RECT g = r;
        // The arrow moves by one pixel with the pressed button.
        if (pushed)
            OffsetRect(&g, 1, 1);
        // Same engraving as for disabled icons: the light copy is drawn first and the dark one
        // over it.
        if (inactive) {
            RECT h = g;
            OffsetRect(&h, 1, 1);
            DrawArrowGlyph(dc, h, dir, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawArrowGlyph(dc, g, dir, GetSysColor(COLOR_BTNSHADOW));
        } else {
            DrawArrowGlyph(dc, g, dir, GetSysColor(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    case DFC_CAPTION: {
        if (pushed)
            Frame3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        FillSolid(dc, RECT { r.left + 2, r.top + 2, r.right - 2, r.bottom - 2 }, GetSysColor(COLOR_BTNFACE));
        COLORREF c = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
        int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0);
        int cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
        if ((state & 0x1F) == DFCS_CAPTIONCLOSE) {
            // Seven rows, each with a piece two pixels wide on either diagonal; the pieces meet at
            // i = 0 and form the cross.
            for (int i = -3; i <= 3; ++i) {
                FillSolid(dc, RECT { cx + i - 1, cy + i, cx + i + 1, cy + i + 1 }, c);
                FillSolid(dc, RECT { cx - i - 1, cy + i, cx - i + 1, cy + i + 1 }, c);
            }
        } else if ((state & 0x1F) == DFCS_CAPTIONMIN) {
            FillSolid(dc, RECT { cx - 3, cy + 2, cx + 3, cy + 4 }, c);
        } else if ((state & 0x1F) == DFCS_CAPTIONHELP) {
            RECT tr { r.left, r.top, r.right, r.bottom };
            SetBkMode(dc, TRANSPARENT);
            COLORREF old = SetTextColor(dc, c);
            DrawText(dc, "?", 1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SetTextColor(dc, old);
        } else {
            // The remaining caption kinds share one picture: a window outline of 9 by 8 pixels.
            // The extra fill makes its top line two pixels thick, like a title bar.
            RECT box { cx - 4, cy - 4, cx + 5, cy + 4 };
            Frame3d(dc, box, c, c);
            FillSolid(dc, RECT { box.left, box.top + 1, box.right, box.top + 2 }, c);
        }
        return TRUE;
    }
    case DFC_MENU: {
        COLORREF c = GetSysColor(COLOR_MENUTEXT);
        if ((state & 0x1F) == DFCS_MENUCHECK)
            DrawCheckGlyph(dc, r, c);
        else if ((state & 0x1F) == DFCS_MENUARROW)
            DrawArrowGlyph(dc, r, 3, c);
        else
            FillSolid(dc,
                RECT { (r.left + r.right) / 2 - 2, (r.top + r.bottom) / 2 - 2, (r.left + r.right) / 2 + 2,
                    (r.top + r.bottom) / 2 + 2 },
                c);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL DrawFocusRect(HDC dc, LPCRECT rect)
{
    if (rect == nullptr)
        return FALSE;
    // A dotted rectangle drawn with XOR, so that drawing it twice removes it.
    static HBRUSH dots = [] {
        static const WORD bits[8] = { 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555 };
        HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH b = CreatePatternBrush(bm);
        // A pattern brush does not need its bitmap after creation, so the bitmap can go at once.
        // The brush itself is built on the first call and kept for later ones.
        DeleteObject(bm);
        return b;
    }();
    HGDIOBJ old = SelectObject(dc, dots);
    const RECT& r = *rect;
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    if (w > 0 && h > 0) {
        // The four sides must not overlap, as a corner inverted twice would vanish. The vertical
        // sides therefore start one row down and are h - 2 high, and the tests for 1 and 2 keep a
        // thin rectangle from being drawn over itself.
        PatBlt(dc, r.left, r.top, w, 1, PATINVERT);
        if (h > 1)
            PatBlt(dc, r.left, r.bottom - 1, w, 1, PATINVERT);
        if (h > 2) {
            PatBlt(dc, r.left, r.top + 1, 1, h - 2, PATINVERT);
            if (w > 1)
                PatBlt(dc, r.right - 1, r.top + 1, 1, h - 2, PATINVERT);
        }
    }
    SelectObject(dc, old);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    IconObj* i = IconOf(icon);
    if (i == nullptr)
        return FALSE;
    // Drawn at the icon's own size. The result says only that the icon handle was valid, not that
    // something was painted.
    DrawIconScaled(dc, icon, x, y, i->width, i->height, false);
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags)
{
    IconObj* i = IconOf(icon);
    if (i == nullptr)
        return FALSE;
    // A zero size means the system icon size with DI_DEFAULTSIZE, and the icon's own size without
    // it. Width and height are decided separately.
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : i->width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : i->height;
    DrawIconScaled(dc, icon, x, y, width, height, false);
    return TRUE;
}

BOOL DrawState(
    HDC dc, HBRUSH brush, void*, LPARAM data, WPARAM wData, int x, int y, int cx, int cy, UINT flags)
{
    // The low four bits give the kind of content, the bits above them the state. Kinds not handled
    // below end in the FALSE at the bottom.
    UINT kind = flags & 0x0F;
    bool disabled = (flags & DSS_DISABLED) != 0;
    if (kind == DST_ICON) {
        HICON icon = reinterpret_cast<HICON>(data);
        IconObj* i = IconOf(icon);
        if (i == nullptr)
            return FALSE;
        if (flags & DSS_MONO) {
            DcImpl* d = DcOf(dc);
            if (d != nullptr) {
                cairo_t* cr = BeginDcDraw(d);
                if (cr != nullptr) {
                    POINT p = LogicalToDevice(d, x, y);
                    // The icon's alpha acts as a stencil, filled with the current colour of the
                    // caller's brush.
                    SetSourceColor(cr, BrushColorNow(BrushOf(brush)));
                    cairo_mask_surface(cr, i->argb, p.x, p.y);
                    EndDcDraw(d, cr);
                }
            }
            return TRUE;
        }
        // A zero cx or cy stands for the icon's own width or height. The disabled look comes from
        // DrawIconScaled.
        DrawIconScaled(dc, icon, x, y, cx ? cx : i->width, cy ? cy : i->height, disabled);
        return TRUE;
    }
    if (kind == DST_BITMAP) {
        HBITMAP bm = reinterpret_cast<HBITMAP>(data);
        BitmapObj* b = BitmapOf(bm);
        if (b == nullptr)
            return FALSE;
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(dc, x, y, cx ? cx : b->width, cy ? cy : b->height, mem, 0, 0, SRCCOPY);
        // The context's original bitmap is selected again before the context is deleted, so the
        // caller's bitmap is not left selected in it.
        SelectObject(mem, old);
        DeleteDC(mem);
        return TRUE;
    }
    if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
        const char* text = reinterpret_cast<const char*>(data);
        // A length of 0 means the text ends at its null character, which DrawText takes as -1.
        int len = wData ? static_cast<int>(wData) : -1;
        // Without a given size the rectangle is made 10000 wide or high, so that ordinary text is
        // not clipped. The text is aligned to the top left, so the extra room does not move it.
        RECT r { x, y, x + (cx ? cx : 10000), y + (cy ? cy : 10000) };
        // DST_TEXT shows an ampersand as it is; with DST_PREFIXTEXT it marks the underlined
        // shortcut letter.
        UINT fmt = DT_LEFT | DT_TOP | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColor;
        if (disabled) {
            RECT h = r;
            OffsetRect(&h, 1, 1);
            // The first SetTextColor returns the caller's colour, which is the one to restore. The
            // second call would return the highlight colour, so its result is not kept.
            oldColor = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
            DrawText(dc, text, len, &h, fmt);
            SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
            DrawText(dc, text, len, &r, fmt);
        } else {
            // Read without changing it, so that the shared restore below works for both branches.
            oldColor = GetTextColor(dc);
            DrawText(dc, text, len, &r, fmt);
        }
        SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
        return TRUE;
    }
    return FALSE;
}
