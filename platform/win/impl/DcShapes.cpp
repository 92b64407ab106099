// Drawing on a device context: lines with pens (one-pixel lines follow
// GDI's rules: the last point is not drawn, dotted styles alternate),
// filled shapes with brushes, pixel operations with raster operations and
// copies between bitmaps and windows.
#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace winimpl {

namespace {

// COLORREF keeps red in its low byte while a surface pixel keeps it in bits 16 to 23, so red and
// blue trade places: RGB(255, 0, 0), stored as 0x0000FF, becomes 0xFFFF0000. The top byte is
// forced to 0xFF, so code that compares colours masks it off first.
inline uint32_t ToPixel(COLORREF c)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16)
        | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Inverse of ToPixel for the 24 colour bits; the top byte is dropped. Pixel 0xFF112233 comes back
// as COLORREF 0x00332211.
inline COLORREF FromPixel(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The stride counts bytes, so the row offset is added to the byte pointer before the cast to
// 32-bit pixels. Nothing checks y here: callers clip to the surface, or reduce y modulo its
// height, and flush the surface before they read.
inline uint32_t* PixelRow(cairo_surface_t* s, int y)
{
    return reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
}

// Combines pen or brush pixel p with destination pixel d, bit by bit. The complements also flip
// the top byte, which is why the return masks to 24 bits and sets it to 0xFF again. R2_COPYPEN and
// unknown codes take the default and give p.
uint32_t Rop2Apply(int rop, uint32_t p, uint32_t d)
{
    uint32_t r;
    switch (rop) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(d | p);
        break;
    case R2_MASKNOTPEN:
        r = d & ~p;
        break;
    case R2_NOTCOPYPEN:
        r = ~p;
        break;
    case R2_MASKPENNOT:
        r = p & ~d;
        break;
    case R2_NOT:
        r = ~d;
        break;
    case R2_XORPEN:
        r = d ^ p;
        break;
    case R2_NOTMASKPEN:
        r = ~(d & p);
        break;
    case R2_MASKPEN:
        r = d & p;
        break;
    case R2_NOTXORPEN:
        r = ~(d ^ p);
        break;
    case R2_NOP:
        r = d;
        break;
    case R2_MERGENOTPEN:
        r = d | ~p;
        break;
    case R2_MERGEPENNOT:
        r = p | ~d;
        break;
    case R2_MERGEPEN:
        r = d | p;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    default:
        r = p;
        break;
    }
    return 0xFF000000u | (r & 0xFFFFFF);
}

// A ternary raster operation: the code's third byte is the truth table
// over (pattern, source, destination), evaluated for all 24 bits at once.
uint32_t Rop3Apply(DWORD rop, uint32_t p, uint32_t s, uint32_t d)
{
    // For SRCCOPY (0x00CC0020) the table is 0xCC, with bits 2, 3, 6 and 7 set. Those are the
    // indexes whose source bit is 1, so the loop's result is s whatever p and d hold.
    uint32_t table = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(table & (1u << i)))
            continue;
        // Index i stands for one combination of input bits: 4 for pattern, 2 for source, 1 for
        // destination. The AND leaves a 1 in the bit positions where the three inputs match that
        // combination, and the OR collects the combinations the table accepts.
        uint32_t pp = (i & 4) ? p : ~p;
        uint32_t ss = (i & 2) ? s : ~s;
        uint32_t dd = (i & 1) ? d : ~d;
        r |= pp & ss & dd;
    }
    return 0xFF000000u | (r & 0xFFFFFF);
}

// Table entries i and i + 2 differ in the source bit alone, so the source matters when some such
// pair differs. For PATCOPY (table 0xF0) both sides come to 0x30 and the answer is false. BitBlt
// relies on this to decide whether it needs a source DC.
bool RopUsesSource(DWORD rop)
{
    uint32_t t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

// Same test for the pattern bit: the high half of the table is compared with the low half.
// PATINVERT (0x5A) has 5 against A and needs a brush; SRCCOPY (0xCC) has C against C and does not.
bool RopUsesPattern(DWORD rop)
{
    uint32_t t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// Samples a brush at a device pixel.
struct BrushSampler {
    // None is the starting state and means there is nothing to paint with; fills test for it and
    // return early.
    enum Kind { None, Solid, Pattern, Hatch } kind = None;
    uint32_t color = 0;
    uint32_t bk = 0;
    bool opaqueBk = true;
    int hatch = 0;
    // Borrowed from the brush object and not released here, so the brush must outlive the sampler.
    // pw and ph are its size and serve as divisors in At.
    cairo_surface_t* pattern = nullptr;
    int pw = 0, ph = 0;
    // Device position where the brush's own (0, 0) falls. Measuring from it makes neighbouring
    // fills on the same DC join without a seam.
    POINT align {};

    // False when the pixel is left alone (gaps of a transparent hatch).
    bool At(int x, int y, uint32_t* out) const
    {
        switch (kind) {
        case Solid:
            *out = color;
            return true;
        case Pattern: {
            // C++ remainders take the sign of the dividend, so the width is added and the
            // remainder taken again for pixels left of the alignment point. With a width of 8 and
            // an offset of -3: -3 % 8 = -3, plus 8 is 5, and column 5 is read.
            int px = ((x - align.x) % pw + pw) % pw;
            int py = ((y - align.y) % ph + ph) % ph;
            *out = PixelRow(pattern, py)[px] | 0xFF000000u;
            return true;
        }
        case Hatch: {
            // Hatches repeat in 8 by 8 cells, with the same handling of negative offsets as
            // patterns.
            int hx = ((x - align.x) % 8 + 8) % 8;
            int hy = ((y - align.y) % 8 + 8) % 8;
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL:
                on = hy == 7;
                break;
            case HS_VERTICAL:
                on = hx == 7;
                break;
            case HS_FDIAGONAL:
                // Both coordinates grow together, so the line falls to the right on the screen; hx
                // + hy == 7 below is its mirror image, rising to the right.
                on = hx == hy;
                break;
            case HS_BDIAGONAL:
                on = hx + hy == 7;
                break;
            case HS_CROSS:
                on = hx == 7 || hy == 7;
                break;
            default:
                // HS_DIAGCROSS arrives here, as does a hatch value not listed above: both
                // diagonals are drawn.
                on = hx == hy || hx + hy == 7;
                break;
            }
            if (on) {
                *out = color;
                return true;
            }
            if (!opaqueBk)
                return false;
            *out = bk;
            return true;
        }
        default:
            return false;
        }
    }
};

// Takes a snapshot of the brush and of the DC's origin, background and colours, so At need not
// consult the DC for each pixel. Later changes to the DC do not reach an existing sampler.
BrushSampler SamplerFor(DcImpl* dc, HGDIOBJ brushHandle)
{
    BrushSampler s;
    BrushObj* b = BrushOf(brushHandle);
    // A handle that yields no brush and the null brush both leave the kind at None.
    if (b == nullptr || b->style == BS_NULL)
        return s;
    s.align = dc->origin;
    s.bk = ToPixel(dc->st.bkColor);
    s.opaqueBk = dc->st.bkMode == OPAQUE;
    if (b->style == BS_PATTERN && b->pattern != nullptr) {
        s.kind = BrushSampler::Pattern;
        // Cairo may hold pending drawing for the pattern surface; At reads its memory directly, so
        // that drawing must be written out first.
        cairo_surface_flush(b->pattern);
        s.pattern = b->pattern;
        s.pw = cairo_image_surface_get_width(b->pattern);
        s.ph = cairo_image_surface_get_height(b->pattern);
    } else if (b->style == BS_HATCHED) {
        s.kind = BrushSampler::Hatch;
        s.hatch = b->hatch;
        s.color = ToPixel(b->color);
    } else {
        // Also reached by a pattern brush without a surface, which then paints with a plain
        // colour.
        s.kind = BrushSampler::Solid;
        // A brush flagged dcBrush has no fixed colour of its own: the DC's current brush colour is
        // used.
        s.color = ToPixel(b->dcBrush ? dc->st.dcBrushColor : BrushColorNow(b));
    }
    return s;
}

// Applies `fn(x, y, pixel&)` to every pixel of `area` (device coordinates)
// that the DC's clip allows.
void ForEachPixel(DcImpl* dc, const Region& area, const std::function<void(int, int, uint32_t&)>& fn)
{
    if (dc->surface == nullptr)
        return;
    // The requested area is cut down to the DC's clip first, so callers may pass areas that reach
    // beyond it.
    Region r = DcClipDevice(dc);
    r.Intersect(area);
    if (r.IsEmpty())
        return;
    // The bitmap's ImportDib runs before the flush and before any pixel is read. PlotPoints,
    // SourceCopy and GetPixel keep the same order.
    if (dc->bitmapObj != nullptr)
        dc->bitmapObj->ImportDib();
    cairo_surface_flush(dc->surface);
    int sw = cairo_image_surface_get_width(dc->surface);
    int sh = cairo_image_surface_get_height(dc->surface);
    // The row pointers below are not range checked, so this intersection is what keeps x and y
    // inside the surface when the clip or the area is larger.
    r.Intersect(RECT { 0, 0, sw, sh });
    for (const RECT& rc : r.Rects())
        for (int y = rc.top; y < rc.bottom; ++y) {
            uint32_t* row = PixelRow(dc->surface, y);
            for (int x = rc.left; x < rc.right; ++x)
                fn(x, y, row[x]);
        }
    // Pixels were changed without cairo's knowledge, so it must be told to drop anything it
    // cached. This pairs with the flush above.
    cairo_surface_mark_dirty(dc->surface);
    // The null context says that no BeginDcDraw came before; this still ends the drawing on the
    // DC.
    EndDcDraw(dc, nullptr);
}

// Shared by the rectangle and region fills. A plain colour in copy mode goes through cairo as one
// path; patterns, hatches and other raster modes need the brush or the old pixel at each point and
// go through ForEachPixel.
void FillRegionWithBrush(DcImpl* dc, const Region& area, HGDIOBJ brush, int rop2)
{
    BrushSampler s = SamplerFor(dc, brush);
    if (s.kind == BrushSampler::None)
        return;
    if (rop2 == R2_COPYPEN && s.kind == BrushSampler::Solid) {
        cairo_t* cr = BeginDcDraw(dc);
        if (cr == nullptr)
            return;
        area.AddToPath(cr);
        // SetSourceColor takes a COLORREF, so the sampler's pixel value is converted back.
        SetSourceColor(cr, FromPixel(s.color));
        cairo_fill(cr);
        EndDcDraw(dc, cr);
        return;
    }
    ForEachPixel(dc, area, [&](int x, int y, uint32_t& px) {
        uint32_t p;
        // When At reports a gap in a transparent hatch, p is not set and the destination pixel
        // stays as it was.
        if (s.At(x, y, &p))
            px = rop2 == R2_COPYPEN ? p : Rop2Apply(rop2, p, px);
    });
}

// ---- pens ------------------------------------------------------------------

struct DashPattern {
    // Lengths in pixels, alternating drawn and skipped and starting with drawn. They point into
    // the static arrays of DashFor, so nothing is freed; a count of 0 means an unbroken line.
    const int* runs = nullptr;
    int count = 0;
};

// PS_SOLID and other styles without a case give the empty pattern, which DashOn treats as drawn
// everywhere.
DashPattern DashFor(int style)
{
    static const int dash[] = { 18, 6 };
    static const int dot[] = { 3, 3 };
    static const int dashDot[] = { 9, 6, 3, 6 };
    static const int dashDotDot[] = { 9, 3, 3, 3, 3, 3 };
    switch (style) {
    case PS_DASH:
        return { dash, 2 };
    case PS_DOT:
        return { dot, 2 };
    case PS_DASHDOT:
        return { dashDot, 4 };
    case PS_DASHDOTDOT:
        return { dashDotDot, 6 };
    default:
        return {};
    }
}

// Whether the pixel at `phase` of a dashed line is drawn.
bool DashOn(const DashPattern& d, int phase)
{
    // Also keeps an empty pattern from reaching the modulo below with a total of 0.
    if (d.count == 0)
        return true;
    int total = 0;
    for (int i = 0; i < d.count; ++i)
        total += d.runs[i];
    // For PS_DASHDOT (9, 6, 3, 6) the total is 24. Phase 40 gives 16; taking off 9 and then 6
    // leaves 1, which falls in the third run, index 2, so the pixel is drawn.
    int p = phase % total;
    for (int i = 0; i < d.count; ++i) {
        if (p < d.runs[i])
            return (i % 2) == 0;
        p -= d.runs[i];
    }
    return true;
}

struct PenContext {
    DcImpl* dc;
    PenObj* pen;
    COLORREF color;
    DashPattern dash;
    // Counts pixels over all segments of an outline, so the dashes carry on round a corner and do
    // not restart at each vertex.
    int phase = 0;
    // Device points gathered by RasterLine, split into drawn pixels and dash gaps. Nothing reaches
    // the surface until FlushPen.
    std::vector<POINT> on;
    std::vector<POINT> gaps;
};

// Bresenham from a to b (device coordinates); the last point is drawn only
// when asked.
void RasterLine(PenContext& pc, POINT a, POINT b, bool includeLast)
{
    int dx = std::abs(b.x - a.x);
    // Kept negative so that one error term can be compared with both distances. From (0, 0) to (3,
    // 1), dx is 3, dy is -1 and err starts at 2; the pixels are (0, 0), (1, 0) and (2, 1), and (3,
    // 1) is added if the last point is wanted.
    int dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x;
    int y = a.y;
    for (;;) {
        // Tested before plotting, so a line that starts and ends on the same pixel draws nothing
        // unless the last point is asked for.
        bool last = x == b.x && y == b.y;
        if (last && !includeLast)
            break;
        if (DashOn(pc.dash, pc.phase))
            pc.on.push_back(POINT { x, y });
        else
            pc.gaps.push_back(POINT { x, y });
        // Gaps advance the phase too; otherwise the line would stay in its first gap for good.
        ++pc.phase;
        if (last)
            break;
        // Taken once, before either step changes err, so both tests judge the same position. When
        // both pass, the line moves diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Writes points one by one in a single colour. A point listed twice is combined twice, which
// matters for modes such as R2_XORPEN, where the second write undoes the first.
void PlotPoints(DcImpl* dc, const std::vector<POINT>& pts, COLORREF color, int rop2)
{
    if (pts.empty() || dc->surface == nullptr)
        return;
    Region clip = DcClipDevice(dc);
    if (clip.IsEmpty())
        return;
    if (dc->bitmapObj != nullptr)
        dc->bitmapObj->ImportDib();
    cairo_surface_flush(dc->surface);
    int sw = cairo_image_surface_get_width(dc->surface);
    int sh = cairo_image_surface_get_height(dc->surface);
    uint32_t p = ToPixel(color);
    for (const POINT& pt : pts) {
        // Lines are rasterised without clipping, so points may lie outside the surface; the bounds
        // are checked before the pixel address is formed.
        if (pt.x < 0 || pt.y < 0 || pt.x >= sw || pt.y >= sh || !clip.Contains(pt.x, pt.y))
            continue;
        uint32_t& px = PixelRow(dc->surface, pt.y)[pt.x];
        px = rop2 == R2_COPYPEN ? p : Rop2Apply(rop2, p, px);
    }
    cairo_surface_mark_dirty(dc->surface);
    EndDcDraw(dc, nullptr);
}

// Gaps are painted in the background colour when the background mode is OPAQUE and left alone
// otherwise. Both lists are emptied so that a second flush does not draw the same points again.
void FlushPen(PenContext& pc)
{
    PlotPoints(pc.dc, pc.on, pc.color, pc.dc->st.rop2);
    if (!pc.gaps.empty() && pc.dc->st.bkMode == OPAQUE)
        PlotPoints(pc.dc, pc.gaps, pc.dc->st.bkColor, pc.dc->st.rop2);
    pc.on.clear();
    pc.gaps.clear();
}

// Widths 0 and 1 both count as thin and take the pixel-exact route.
bool WidePen(const PenObj* p)
{
    return p != nullptr && p->width > 1;
}

// The callback just lays down the path; width, round caps and joins, and colour are set here. The
// width is in device pixels, so a callback that scales the context must restore it before
// returning.
void StrokeWide(DcImpl* dc, PenObj* pen, const std::function<void(cairo_t*)>& path)
{
    cairo_t* cr = BeginDcDraw(dc);
    if (cr == nullptr)
        return;
    path(cr);
    cairo_set_line_width(cr, pen->width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetSourceColor(cr, ResolveDcPenColor(dc, pen));
    cairo_stroke(cr);
    EndDcDraw(dc, cr);
}

// Outline through device points; `closed` joins the last to the first.
void PenOutline(DcImpl* dc, const std::vector<POINT>& pts, bool closed)
{
    PenObj* pen = PenOf(dc->st.pen);
    if (pen == nullptr || pen->style == PS_NULL || pts.size() < 2)
        return;
    if (WidePen(pen)) {
        StrokeWide(dc, pen, [&](cairo_t* cr) {
            // Whole numbers in cairo lie on the edges between pixels, so half a pixel is added to
            // reach the centre. A pen 3 wide at y = 10 is then centred on 10.5 and covers rows 9,
            // 10 and 11.
            cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
            for (size_t i = 1; i < pts.size(); ++i)
                cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
            if (closed)
                cairo_close_path(cr);
        });
        return;
    }
    PenContext pc { dc, pen, ResolveDcPenColor(dc, pen), DashFor(pen->style), 0, {}, {} };
    // Each segment omits its last point because the next one starts there. A shared corner is
    // therefore plotted once, which keeps R2_XORPEN from erasing it.
    for (size_t i = 1; i < pts.size(); ++i)
        RasterLine(pc, pts[i - 1], pts[i], false);
    // The closing segment draws the last vertex and stops short of the first, which the first
    // segment has already drawn. An open outline ends one pixel before its final point.
    if (closed)
        RasterLine(pc, pts.back(), pts.front(), false);
    FlushPen(pc);
}

// Puts the sides in order, so (10, 20, 5, 8) becomes left 5, top 8, right 10, bottom 20. This
// happens in logical units; DeviceRect maps the two corners and does not sort them again.
RECT Normalized(int l, int t, int r, int b)
{
    return RECT { std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b) };
}

RECT DeviceRect(DcImpl* dc, const RECT& r)
{
    POINT a = LogicalToDevice(dc, r.left, r.top);
    POINT b = LogicalToDevice(dc, r.right, r.bottom);
    return RECT { a.x, a.y, b.x, b.y };
}

// Counterpart of FillRegionWithBrush for shapes given as a path. The bounds are used when the path
// has to be turned into a region for a patterned brush or a raster mode, so they must enclose the
// whole shape.
void FillPathWithBrush(
    DcImpl* dc, const std::function<void(cairo_t*)>& path, const RECT& bounds, bool winding)
{
    BrushSampler s = SamplerFor(dc, dc->st.brush);
    if (s.kind == BrushSampler::None)
        return;
    if (dc->st.rop2 == R2_COPYPEN && s.kind == BrushSampler::Solid) {
        cairo_t* cr = BeginDcDraw(dc);
        if (cr == nullptr)
            return;
        cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        path(cr);
        SetSourceColor(cr, FromPixel(s.color));
        cairo_fill(cr);
        EndDcDraw(dc, cr);
        return;
    }
    FillRegionWithBrush(dc, PathRegion(path, bounds, winding), dc->st.brush, dc->st.rop2);
}

HGDIOBJ ResolveFillBrush(HBRUSH brush)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // Windows lets a caller pass a system colour index plus one in place of a brush handle: 6,
    // which is COLOR_WINDOW + 1, selects system colour 5. Zero is not in that range and passes
    // through as a null brush.
    if (v > 0 && v <= 31)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return brush;
}

// The caller owns the returned surface and must destroy it. Coordinates and sizes are in device
// pixels, and source pixel (x, y) lands at (0, 0) of the copy.
cairo_surface_t* SourceCopy(DcImpl* src, int x, int y, int w, int h)
{
    // A private copy, so that source and destination may overlap.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, w), std::max(1, h));
    cairo_t* cr = cairo_create(copy);
    // Gives the copy a defined content: when the source DC has no surface, the result stays black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (src->surface != nullptr) {
        if (src->bitmapObj != nullptr)
            src->bitmapObj->ImportDib();
        cairo_set_source_surface(cr, src->surface, -x, -y);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Callers read the copy through PixelRow, so cairo's drawing has to be in memory by now.
    cairo_surface_flush(copy);
    return copy;
}

} // namespace

} // namespace winimpl

using namespace winimpl;

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    if (old)
        *old = dc->st.curPos;
    // Stored in logical units. LineTo converts it when it draws, so a change of the DC's mapping
    // in between also moves the start of the line.
    dc->st.curPos = POINT { x, y };
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT out)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || out == nullptr)
        return FALSE;
    *out = dc->st.curPos;
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    POINT a = LogicalToDevice(dc, dc->st.curPos.x, dc->st.curPos.y);
    POINT b = LogicalToDevice(dc, x, y);
    // Every call builds a new outline, so a dash pattern starts afresh with each LineTo.
    PenOutline(dc, { a, b }, false);
    // Moves even when no pen draws. The end pixel was left out, and a following LineTo begins by
    // drawing it.
    dc->st.curPos = POINT { x, y };
    return TRUE;
}

// Starts at its own first point; the current position is neither read nor moved.
BOOL Polyline(HDC h, const POINT* points, int count)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    std::vector<POINT> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(LogicalToDevice(dc, points[i].x, points[i].y));
    PenOutline(dc, pts, false);
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    std::vector<POINT> pts;
    // Starts inside out, so the first point sets all four sides. Right and bottom are exclusive,
    // hence the + 1 below: a lone point at x = 5 gives left 5 and right 6.
    RECT bounds { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    for (int i = 0; i < count; ++i) {
        POINT p = LogicalToDevice(dc, points[i].x, points[i].y);
        pts.push_back(p);
        bounds.left = std::min<LONG>(bounds.left, p.x);
        bounds.top = std::min<LONG>(bounds.top, p.y);
        bounds.right = std::max<LONG>(bounds.right, p.x + 1);
        bounds.bottom = std::max<LONG>(bounds.bottom, p.y + 1);
    }
    FillPathWithBrush(
        dc,
        [&](cairo_t* cr) {
            cairo_move_to(cr, pts[0].x, pts[0].y);
            for (size_t i = 1; i < pts.size(); ++i)
                cairo_line_to(cr, pts[i].x, pts[i].y);
            cairo_close_path(cr);
        },
        bounds, dc->st.polyFillMode == WINDING);
    // The outline comes after the fill so that it covers the fill's edge.
    PenOutline(dc, pts, true);
    return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* points, const INT* counts, int polygons)
{
    if (points == nullptr || counts == nullptr)
        return FALSE;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        Polygon(h, p, counts[i]);
        // The points of all polygons lie end to end in one array. With counts 3 and 4, the second
        // polygon starts at points[3].
        p += counts[i];
    }
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    RECT r = DeviceRect(dc, Normalized(left, top, right, bottom));
    PenObj* pen = PenOf(dc->st.pen);
    bool noPen = pen == nullptr || pen->style == PS_NULL;
    // Without a pen the filled area loses its right and bottom pixel row.
    RECT inner = noPen ? RECT { r.left, r.top, r.right - 1, r.bottom - 1 }
                       : RECT { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 };
    // With a pen and a box of 0 to 10, the fill covers 1 to 9 and the outline takes rows and
    // columns 0 and 9. A box 2 pixels wide has no interior, so just the outline is drawn.
    if (inner.right > inner.left && inner.bottom > inner.top)
        FillRegionWithBrush(dc, Region(inner), dc->st.brush, dc->st.rop2);
    if (!noPen && r.right > r.left && r.bottom > r.top) {
        if (WidePen(pen)) {
            int w = pen->width;
            // The path is moved in by half the pen width so the stroke stays within the box: with
            // a width of 4 and left at 0, the line is centred on 2 and covers 0 to 4.
            StrokeWide(dc, pen, [&](cairo_t* cr) {
                cairo_rectangle(
                    cr, r.left + w / 2.0, r.top + w / 2.0, r.right - r.left - w, r.bottom - r.top - w);
            });
        } else {
            PenOutline(dc,
                { POINT { r.left, r.top }, POINT { r.right - 1, r.top }, POINT { r.right - 1, r.bottom - 1 },
                    POINT { r.left, r.bottom - 1 } },
                true);
        }
    }
    return TRUE;
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int width, int height)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    RECT r = DeviceRect(dc, Normalized(left, top, right, bottom));
    // The width and height passed in are those of the whole corner ellipse, so they are halved for
    // the radii, then limited to half the box so that opposite corners cannot overlap.
    double rx = std::min(width / 2.0, (r.right - r.left) / 2.0);
    double ry = std::min(height / 2.0, (r.bottom - r.top) / 2.0);
    // Builds the outline clockwise from the top right corner as four quarter ellipses; cairo adds
    // the straight sides between one arc and the next. The inset moves the sides inwards and
    // leaves the radii as they are.
    auto path = [&](cairo_t* cr, double inset) {
        double l = r.left + inset, t = r.top + inset, rr = r.right - inset, b = r.bottom - inset;
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, rr - rx, t + ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, -M_PI / 2, 0);
        // The scale turned a unit circle into the corner ellipse. It is undone before stroking
        // because cairo would otherwise stretch the line width as well.
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, rr - rx, b - ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, M_PI / 2);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, l + rx, b - ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, M_PI / 2, M_PI);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, l + rx, t + ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, M_PI, 3 * M_PI / 2);
        cairo_restore(cr);
        cairo_close_path(cr);
    };
    // A zero radius would mean a scale of 0, which cairo reports as an error. The original logical
    // coordinates are passed on, since Rectangle does its own conversion.
    if (rx <= 0 || ry <= 0)
        return Rectangle(h, left, top, right, bottom);
    FillPathWithBrush(
        dc, [&](cairo_t* cr) { path(cr, 0); }, r, true);
    PenObj* pen = PenOf(dc->st.pen);
    if (pen != nullptr && pen->style != PS_NULL) {
        // A local copy lets the width be raised to at least 1 without touching the pen object
        // selected in the DC.
        PenObj one = *pen;
        one.width = std::max(1, pen->width);
        StrokeWide(dc, &one, [&](cairo_t* cr) { path(cr, one.width / 2.0); });
    }
    return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    RECT r = DeviceRect(dc, Normalized(left, top, right, bottom));
    double cx = (r.left + r.right) / 2.0;
    double cy = (r.top + r.bottom) / 2.0;
    double rx = (r.right - r.left) / 2.0;
    double ry = (r.bottom - r.top) / 2.0;
    // An empty box counts as success with nothing drawn.
    if (rx <= 0 || ry <= 0)
        return TRUE;
    auto path = [&](cairo_t* cr, double inset) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The floor of 0.1 keeps the scale above zero when the pen is wider than the shape: with a
        // radius of 1 and a pen 4 wide, the inset of 2 would give -1.
        cairo_scale(cr, std::max(0.1, rx - inset), std::max(0.1, ry - inset));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    FillPathWithBrush(
        dc, [&](cairo_t* cr) { path(cr, 0); }, r, true);
    PenObj* pen = PenOf(dc->st.pen);
    if (pen != nullptr && pen->style != PS_NULL) {
        PenObj one = *pen;
        one.width = std::max(1, pen->width);
        cairo_t* cr = BeginDcDraw(dc);
        if (cr != nullptr) {
            path(cr, one.width / 2.0);
            cairo_set_line_width(cr, one.width);
            SetSourceColor(cr, ResolveDcPenColor(dc, pen));
            cairo_stroke(cr);
            EndDcDraw(dc, cr);
        }
    }
    return TRUE;
}

namespace {

// Shared by Arc and Pie. The two extra points give directions from the centre and need not lie on
// the ellipse.
BOOL ArcShape(HDC h, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2, bool pie)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    RECT r = DeviceRect(dc, Normalized(left, top, right, bottom));
    POINT p1 = LogicalToDevice(dc, x1, y1);
    POINT p2 = LogicalToDevice(dc, x2, y2);
    double cx = (r.left + r.right) / 2.0;
    double cy = (r.top + r.bottom) / 2.0;
    double rx = (r.right - r.left) / 2.0;
    double ry = (r.bottom - r.top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return TRUE;
    // GDI draws arcs counter-clockwise (as seen on the screen) from the
    // first radial to the second.
    double a1 = std::atan2((p1.y - cy) / ry, (p1.x - cx) / rx);
    // Dividing by the radii puts the angles in the same stretched space as the path. In a box of
    // 20 by 10, its bottom right corner gives atan2(1, 1), or 45 degrees, and the arc ends exactly
    // on the line from the centre to that corner.
    double a2 = std::atan2((p2.y - cy) / ry, (p2.x - cx) / rx);
    auto path = [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        if (pie)
            cairo_move_to(cr, 0, 0);
        // Device y grows downwards, so falling angles run counter-clockwise on the screen. For a
        // pie the current point is the centre, and cairo joins it to the start of the arc with a
        // straight side.
        cairo_arc_negative(cr, 0, 0, 1, a1, a2);
        if (pie)
            cairo_close_path(cr);
        cairo_restore(cr);
    };
    if (pie)
        FillPathWithBrush(dc, path, r, true);
    PenObj* pen = PenOf(dc->st.pen);
    if (pen != nullptr && pen->style != PS_NULL) {
        cairo_t* cr = BeginDcDraw(dc);
        if (cr != nullptr) {
            path(cr);
            cairo_set_line_width(cr, std::max(1, pen->width));
            SetSourceColor(cr, ResolveDcPenColor(dc, pen));
            cairo_stroke(cr);
            EndDcDraw(dc, cr);
        }
    }
    return TRUE;
}

} // namespace

BOOL Arc(HDC h, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return ArcShape(h, left, top, right, bottom, x1, y1, x2, y2, false);
}

BOOL Pie(HDC h, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return ArcShape(h, left, top, right, bottom, x1, y1, x2, y2, true);
}

int FillRect(HDC h, LPCRECT rect, HBRUSH brush)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return 0;
    HGDIOBJ b = ResolveFillBrush(brush);
    // Zero is returned when the value resolves to no brush. The fill itself uses copy mode,
    // whatever raster mode the DC has selected.
    if (BrushOf(b) == nullptr)
        return 0;
    RECT r = DeviceRect(dc, Normalized(rect->left, rect->top, rect->right, rect->bottom));
    FillRegionWithBrush(dc, Region(r), b, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC h, LPCRECT rect, HBRUSH brush)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return 0;
    HGDIOBJ b = ResolveFillBrush(brush);
    RECT r = DeviceRect(dc, *rect);
    if (r.right <= r.left || r.bottom <= r.top)
        return 0;
    Region frame(r);
    // Leaves a border one device pixel thick: a box of 0 to 10 loses 1 to 9. The border is then
    // filled as a region, so patterned brushes work here too.
    frame.Subtract(RECT { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 });
    FillRegionWithBrush(dc, frame, b, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC h, LPCRECT rect)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    // Flips the 24 colour bits and holds the top byte at 0xFF, so a second call on the same area
    // restores the old picture.
    ForEachPixel(dc, Region(DeviceRect(dc, *rect)),
        [](int, int, uint32_t& px) { px = 0xFF000000u | (~px & 0xFFFFFF); });
    return TRUE;
}

namespace {

Region RegionInDevice(DcImpl* dc, HRGN region)
{
    const Region* r = RegionOf(region);
    if (r == nullptr)
        return Region();
    // The shift is applied to a copy, leaving the caller's region object unchanged. A handle with
    // no region gives an empty result, and the fills then touch no pixel.
    Region dev = *r;
    POINT o = LogicalToDevice(dc, 0, 0);
    dev.Translate(o.x, o.y);
    return dev;
}

} // namespace

BOOL FillRgn(HDC h, HRGN region, HBRUSH brush)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    FillRegionWithBrush(dc, RegionInDevice(dc, region), ResolveFillBrush(brush), R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC h, HRGN region)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    // Differs from FillRgn in taking both the brush and the raster mode from the DC.
    FillRegionWithBrush(dc, RegionInDevice(dc, region), dc->st.brush, dc->st.rop2);
    return TRUE;
}

BOOL InvertRgn(HDC h, HRGN region)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    ForEachPixel(
        dc, RegionInDevice(dc, region), [](int, int, uint32_t& px) { px = 0xFF000000u | (~px & 0xFFFFFF); });
    return TRUE;
}

BOOL FrameRgn(HDC h, HRGN region, HBRUSH brush, int width, int height)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    Region outer = RegionInDevice(dc, region);
    // The frame is the region minus the region shrunk by the frame size.
    Region shrunk = outer;
    // Shifts by -width, 0 and width, and likewise in height; the step of at least 1 ends the loop
    // when a size is 0. For a span of 0 to 10 and a width of 2, the shifted spans -2 to 8 and 2 to
    // 12 leave 2 to 8, so the frame is 2 thick on both sides.
    for (int dx = -width; dx <= width; dx += std::max(1, width)) {
        for (int dy = -height; dy <= height; dy += std::max(1, height)) {
            Region moved = outer;
            moved.Translate(dx, dy);
            shrunk.Intersect(moved);
        }
    }
    Region frame = outer;
    frame.Subtract(shrunk);
    FillRegionWithBrush(dc, frame, ResolveFillBrush(brush), R2_COPYPEN);
    return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    POINT p = LogicalToDevice(dc, x, y);
    PlotPoints(dc, { p }, color, R2_COPYPEN);
    // The requested colour is returned even when the point was clipped away or lay off the
    // surface.
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC h, int x, int y)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || dc->surface == nullptr)
        return CLR_INVALID;
    POINT p = LogicalToDevice(dc, x, y);
    int sw = cairo_image_surface_get_width(dc->surface);
    int sh = cairo_image_surface_get_height(dc->surface);
    if (p.x < 0 || p.y < 0 || p.x >= sw || p.y >= sh)
        return CLR_INVALID;
    // Tests against baseClip and not the combined clip from DcClipDevice that drawing uses.
    if (!dc->baseClip.Contains(p.x, p.y))
        return CLR_INVALID;
    if (dc->bitmapObj != nullptr)
        dc->bitmapObj->ImportDib();
    cairo_surface_flush(dc->surface);
    return FromPixel(PixelRow(dc->surface, p.y)[p.x]);
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    // A negative size extends to the left or upwards: x = 10 with width -4 covers 6 to 10.
    RECT r = DeviceRect(dc, Normalized(x, y, x + width, y + height));
    Region area(r);
    if (rop == PATCOPY) {
        FillRegionWithBrush(dc, area, dc->st.brush, R2_COPYPEN);
        return TRUE;
    }
    BrushSampler s = SamplerFor(dc, dc->st.brush);
    bool usesPattern = RopUsesPattern(rop);
    // The operation needs a brush and there is none to sample, so the call succeeds without
    // drawing.
    if (usesPattern && s.kind == BrushSampler::None)
        return TRUE;
    ForEachPixel(dc, area, [&](int px, int py, uint32_t& d) {
        uint32_t p = 0;
        if (usesPattern && !s.At(px, py, &p))
            return;
        // The source is passed as 0. BitBlt sends codes here when their result does not depend on
        // it, such as DSTINVERT, whose table 0x55 gives the complement of d.
        d = Rop3Apply(rop, p, 0, d);
    });
    return TRUE;
}

namespace {

// Maps source pixels between colour and monochrome as GDI does: copying
// colour to monochrome makes the source's background colour white and every
// other colour black; copying monochrome to colour paints white as the
// destination's background colour and black as its text colour.
uint32_t ConvertSourcePixel(uint32_t s, DcImpl* src, DcImpl* dest)
{
    // Any colour bit set counts as white on the monochrome side. When both DCs are of the same
    // kind, the pixel passes through unchanged.
    if (src->monochrome && !dest->monochrome)
        return (s & 0xFFFFFF) ? ToPixel(dest->st.bkColor) : ToPixel(dest->st.textColor);
    if (!src->monochrome && dest->monochrome)
        return ((s & 0xFFFFFF) == (ToPixel(src->st.bkColor) & 0xFFFFFF)) ? 0xFFFFFFFFu : 0xFF000000u;
    return s;
}

} // namespace

BOOL BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, DWORD rop)
{
    DcImpl* dest = DcOf(hdest);
    if (dest == nullptr)
        return FALSE;
    // Checked before the source handle is looked up, so hsrc may be null for codes such as
    // BLACKNESS or PATCOPY.
    if (!RopUsesSource(rop))
        return PatBlt(hdest, x, y, width, height, rop);
    DcImpl* src = DcOf(hsrc);
    if (src == nullptr || width <= 0 || height <= 0)
        return FALSE;
    POINT d0 = LogicalToDevice(dest, x, y);
    POINT s0 = LogicalToDevice(src, srcX, srcY);
    cairo_surface_t* copy = SourceCopy(src, s0.x, s0.y, width, height);
    // Cairo can do the copy by itself when no pixel needs combining or converting between colour
    // and monochrome.
    bool plain = rop == SRCCOPY && src->monochrome == dest->monochrome;
    if (plain) {
        cairo_t* cr = BeginDcDraw(dest);
        if (cr != nullptr) {
            cairo_set_source_surface(cr, copy, d0.x, d0.y);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_rectangle(cr, d0.x, d0.y, width, height);
            cairo_fill(cr);
            EndDcDraw(dest, cr);
        }
    } else {
        BrushSampler s = SamplerFor(dest, dest->st.brush);
        bool usesPattern = RopUsesPattern(rop);
        ForEachPixel(
            dest, Region(RECT { d0.x, d0.y, d0.x + width, d0.y + height }), [&](int px, int py, uint32_t& d) {
                // The copy starts at (0, 0) where the destination starts at d0, so subtracting d0
                // finds the matching pixel even when clipping skips the first rows or columns.
                uint32_t sp = ConvertSourcePixel(PixelRow(copy, py - d0.y)[px - d0.x], src, dest);
                uint32_t p = 0;
                if (usesPattern)
                    s.At(px, py, &p);
                // SRCCOPY gets this far when one DC is monochrome and the other is not; the
                // converted pixel is then the whole result.
                d = rop == SRCCOPY ? sp : Rop3Apply(rop, p, sp, d);
            });
    }
    cairo_surface_destroy(copy);
    return TRUE;
}

BOOL StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth,
    int srcHeight, DWORD rop)
{
    if (width == srcWidth && height == srcHeight)
        return BitBlt(hdest, x, y, width, height, hsrc, srcX, srcY, rop);
    DcImpl* dest = DcOf(hdest);
    DcImpl* src = DcOf(hsrc);
    if (dest == nullptr || src == nullptr || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return FALSE;
    POINT s0 = LogicalToDevice(src, srcX, srcY);
    cairo_surface_t* copy = SourceCopy(src, s0.x, s0.y, std::abs(srcWidth), std::abs(srcHeight));
    // Scale into a surface of the destination size, then copy that.
    int aw = std::abs(width), ah = std::abs(height);
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, aw, ah);
    cairo_t* cr = cairo_create(scaled);
    cairo_scale(
        cr, static_cast<double>(aw) / std::abs(srcWidth), static_cast<double>(ah) / std::abs(srcHeight));
    cairo_set_source_surface(cr, copy, 0, 0);
    // Nearest sampling takes existing source pixels and does not blend them. Blended colours would
    // no longer equal the background colour that ConvertSourcePixel looks for.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    // Wrapping the scaled picture in a temporary DC lets BitBlt handle the raster operation,
    // clipping and colour conversion. It needs the source's monochrome flag and background colour
    // because the conversion reads both from the source DC.
    HDC tmp = CreateCompatibleDC(nullptr);
    DcImpl* t = DcOf(tmp);
    t->surface = scaled;
    t->monochrome = src->monochrome;
    t->st.bkColor = src->st.bkColor;
    t->baseClip.Set(RECT { 0, 0, aw, ah });
    t->bitmapObj = nullptr;
    // A negative size puts the given corner on the far side: x = 50 with width -20 starts at 30.
    // The picture itself is not mirrored.
    BOOL ok = BitBlt(hdest, std::min(x, x + width), std::min(y, y + height), aw, ah, tmp, 0, 0, rop);
    // Detached before DeleteDC because this function owns the scaled surface and destroys it
    // below.
    t->surface = nullptr;
    DeleteDC(tmp);
    cairo_surface_destroy(scaled);
    return ok;
}

BOOL TransparentBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY,
    int srcWidth, int srcHeight, UINT transparentColor)
{
    DcImpl* dest = DcOf(hdest);
    DcImpl* src = DcOf(hsrc);
    if (dest == nullptr || src == nullptr || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return FALSE;
    POINT s0 = LogicalToDevice(src, srcX, srcY);
    POINT d0 = LogicalToDevice(dest, x, y);
    cairo_surface_t* copy = SourceCopy(src, s0.x, s0.y, srcWidth, srcHeight);
    // The top byte is masked off on both sides of the comparison, so just the colour decides
    // whether a pixel is skipped.
    uint32_t key = ToPixel(transparentColor) & 0xFFFFFF;
    ForEachPixel(
        dest, Region(RECT { d0.x, d0.y, d0.x + width, d0.y + height }), [&](int px, int py, uint32_t& d) {
            // Integer division picks the nearest source pixel at or before the position. Scaling
            // 10 pixels to 30, offset 29 gives 29 * 10 / 30 = 9, the last source column, so the
            // index stays within the copy.
            int sx = (px - d0.x) * srcWidth / width;
            int sy = (py - d0.y) * srcHeight / height;
            uint32_t sp = PixelRow(copy, sy)[sx];
            if ((sp & 0xFFFFFF) != key)
                d = sp | 0xFF000000u;
        });
    cairo_surface_destroy(copy);
    return TRUE;
}
