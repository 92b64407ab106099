// Device contexts: creation for windows and memory bitmaps, selected
// objects, colours and modes, origins, clipping and saved states.
#include "platform/win/impl/GdiImpl.h"

#include "platform/win/impl/Backend.h"
#include "platform/win/impl/Core.h"

#include <algorithm>

namespace winimpl {

// Keeps the drawing state behind each HDC, which is the address of a DcImpl, and turns it into
// cairo contexts. Creation picks a surface, an origin on it and a base clip; the setters then
// change the state `st`, which SaveDC copies and RestoreDC brings back. Drawing runs between
// BeginDcDraw, which applies the combined clip, and EndDcDraw, which finishes the pixels and marks
// the window. Clips are held in surface coordinates, so incoming rectangles and regions are
// converted first. The current state and each saved one hold a count on their selected objects, so
// Retain and ReleaseObj must stay balanced.
DcImpl::~DcImpl()
{
    magic = 0;
}

DcImpl* DcOf(HDC h)
{
    // Null and small integers are turned away before the magic field is read. Any other value is
    // dereferenced, so it has to point to readable memory.
    if (reinterpret_cast<uintptr_t>(h) < 0x10000)
        return nullptr;
    DcImpl* d = reinterpret_cast<DcImpl*>(h);
    return d->magic == kDcMagic ? d : nullptr;
}

void SetSourceColor(cairo_t* cr, COLORREF c)
{
    // Cairo takes channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

namespace {

void Retain(HGDIOBJ h)
{
    // A handle that GdiOf does not resolve is skipped, so callers need no check of their own.
    if (GdiObj* o = GdiOf(h))
        o->selectCount++;
}

void ReleaseObj(HGDIOBJ h)
{
    if (GdiObj* o = GdiOf(h))
        o->selectCount--;
}

void InitState(DcImpl* dc)
{
    dc->st.pen = GetStockObject(BLACK_PEN);
    dc->st.brush = GetStockObject(WHITE_BRUSH);
    // The dialog font rather than the bold "System" font: the program was
    // written for hand-held devices whose default font is Tahoma.
    dc->st.font = GetStockObject(DEFAULT_GUI_FONT);
    // Stock objects are counted too, because SelectObject and DeleteDC release whatever is
    // selected without asking where it came from. The bitmap is left to CreateCompatibleDC.
    Retain(dc->st.pen);
    Retain(dc->st.brush);
    Retain(dc->st.font);
}

HBITMAP StockMonoBitmap()
{
    // Every new memory DC holds a 1x1 monochrome bitmap until another is
    // selected; bitmaps "compatible" with such a DC are monochrome.
    static HBITMAP bm = [] {
        HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr);
        // The stock mark exempts this one shared bitmap from the rule in SelectObject that a
        // bitmap is in one DC at a time.
        GdiOf(b)->stock = true;
        return b;
    }();
    return bm;
}

void SetMemorySurface(DcImpl* dc, BitmapObj* bm)
{
    dc->bitmapObj = bm;
    // The surface is borrowed from the bitmap without a reference, which is why DeleteDC leaves a
    // memory DC's surface alone. With no bitmap the surface is null and the clip empty, so
    // BeginDcDraw returns null.
    dc->surface = bm ? bm->surf : nullptr;
    dc->monochrome = bm != nullptr && bm->bpp == 1;
    dc->baseClip.Set(RECT { 0, 0, bm ? bm->width : 0, bm ? bm->height : 0 });
    dc->origin = POINT { 0, 0 };
}

void ThresholdMono(cairo_surface_t* s)
{
    // Cairo must finish pending drawing before the pixels are read directly, and must be told
    // afterwards, by the mark_dirty below, that they changed.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s);
    int h = cairo_image_surface_get_height(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            // The weights add up to 100, so the threshold 12750 is a brightness of 127.5: grey 127
            // gives 12700 and turns black, grey 128 gives 12800 and turns white. Pure green
            // (15045) turns white, pure red (7650) black.
            int lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
            row[x] = lum >= 12750 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty(s);
}

} // namespace

HDC CreateWindowDc(WindowNode* n, bool clientOnly, const Region* extraClip)
{
    WindowNode* top = TopLevelOf(n);
    cairo_surface_t* s = EnsureSurface(top);
    auto* dc = new DcImpl;
    dc->hwnd = n->hwnd;
    dc->surface = s;
    // The DC takes its own reference, so the surface stays valid even if the window lets go of it;
    // DeleteDC gives it back.
    cairo_surface_reference(s);
    POINT o = WindowOriginInTop(n);
    // A client DC has its origin at the client corner: a window at (10, 10) in its top-level
    // surface with a client rectangle starting at (3, 22) gets origin (13, 32).
    if (clientOnly) {
        RECT c = ClientInWindow(n);
        o.x += c.left;
        o.y += c.top;
    }
    dc->origin = o;
    dc->baseClip = VisibleRegion(n, clientOnly);
    // The extra clip is intersected as it stands, so it must already be in top-level surface
    // coordinates.
    if (extraClip != nullptr)
        dc->baseClip.Intersect(*extraClip);
    InitState(dc);
    return reinterpret_cast<HDC>(dc);
}

// The DC of the whole screen (GetDC of no window): a colour device for
// measuring and for compatible bitmaps; what is drawn on it is not kept.
HDC CreateScreenDc()
{
    auto* dc = new DcImpl;
    dc->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    // One pixel of clip keeps the region from being empty, so BeginDcDraw still hands out a
    // context. The DC owns this surface and DeleteDC destroys it.
    dc->baseClip = Region(RECT { 0, 0, 1, 1 });
    InitState(dc);
    return reinterpret_cast<HDC>(dc);
}

POINT LogicalToDevice(const DcImpl* dc, int x, int y)
{
    // Yields surface coordinates: x 10 with window origin 4, viewport origin 20 and DC origin 100
    // gives 10 - 4 + 20 + 100 = 126.
    return POINT { x - dc->st.windowOrg.x + dc->st.viewportOrg.x + dc->origin.x,
        y - dc->st.windowOrg.y + dc->st.viewportOrg.y + dc->origin.y };
}

Region DcClipDevice(const DcImpl* dc)
{
    // The application's clip can only narrow the base clip, so even a region added with RGN_OR
    // never lets drawing reach outside the visible part of the window or the bitmap.
    Region r = dc->baseClip;
    if (dc->st.hasAppClip)
        r.Intersect(dc->st.appClip);
    return r;
}

cairo_t* BeginDcDraw(DcImpl* dc)
{
    if (dc == nullptr || dc->surface == nullptr)
        return nullptr;
    Region clip = DcClipDevice(dc);
    // Null means there is nothing to draw on or nothing visible, so callers must test for it.
    // EndDcDraw accepts that null.
    if (clip.IsEmpty())
        return nullptr;
    if (dc->bitmapObj != nullptr)
        dc->bitmapObj->ImportDib();
    cairo_t* cr = cairo_create(dc->surface);
    clip.AddToPath(cr);
    cairo_clip(cr);
    // Without antialiasing a pixel is either painted or not, so edges get no blended colours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

void EndDcDraw(DcImpl* dc, cairo_t* cr)
{
    if (cr != nullptr)
        cairo_destroy(cr);
    if (dc == nullptr || dc->surface == nullptr)
        return;
    // The order matters: drawing is flushed first, then a monochrome surface is reduced to black
    // and white, and ExportDib runs last so that it follows the final pixels.
    cairo_surface_flush(dc->surface);
    if (dc->monochrome)
        ThresholdMono(dc->surface);
    if (dc->bitmapObj != nullptr)
        dc->bitmapObj->ExportDib();
    // The DC may outlive its window, so the node is looked up again and a missing one is ignored.
    if (dc->hwnd != nullptr)
        if (WindowNode* n = Node(dc->hwnd))
            MarkSurfaceDirty(n);
}

COLORREF ResolveDcPenColor(DcImpl* dc, const PenObj* p)
{
    if (p == nullptr)
        return 0;
    // A pen flagged dcPen has no fixed colour: it draws in whatever SetDCPenColor last stored in
    // this DC, so one pen object can differ between DCs.
    return p->dcPen ? dc->st.dcPenColor : p->color;
}

const FontFace& DcFont(DcImpl* dc)
{
    // A null DC, an unresolvable font handle and a font without a face all end at the default
    // face, so the returned reference is always usable.
    if (dc != nullptr)
        if (FontObj* f = FontOf(dc->st.font))
            if (f->face)
                return *f->face;
    return DefaultGuiFace();
}

} // namespace winimpl

using namespace winimpl;

HDC CreateCompatibleDC(HDC)
{
    auto* dc = new DcImpl;
    dc->memory = true;
    dc->stockBitmap = StockMonoBitmap();
    // The argument is ignored: a new memory DC starts on the shared 1x1 bitmap whatever DC it is
    // made from. The bitmap is set and counted here because InitState handles only pen, brush and
    // font.
    dc->st.bitmap = dc->stockBitmap;
    Retain(dc->st.bitmap);
    SetMemorySurface(dc, BitmapOf(dc->stockBitmap));
    InitState(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC h)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    auto drop = [](DcState& s) {
        ReleaseObj(s.pen);
        ReleaseObj(s.brush);
        ReleaseObj(s.font);
        ReleaseObj(s.bitmap);
    };
    drop(dc->st);
    // SaveDC counted the objects once more for each saved state, so states never restored must be
    // released here as well.
    for (DcState& s : dc->saved)
        drop(s);
    // Frees the bitmap for selection into another DC; SelectObject would otherwise keep refusing
    // it.
    if (dc->bitmapObj != nullptr && dc->bitmapObj->selectedInto == dc)
        dc->bitmapObj->selectedInto = nullptr;
    // Window and screen DCs own a reference to their surface, while a memory DC's surface belongs
    // to its bitmap.
    if (!dc->memory && dc->surface != nullptr)
        cairo_surface_destroy(dc->surface);
    delete dc;
    return TRUE;
}

HWND WindowFromDC(HDC h)
{
    DcImpl* dc = DcOf(h);
    return dc ? dc->hwnd : nullptr;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object)
{
    DcImpl* dc = DcOf(h);
    GdiObj* o = GdiOf(object);
    if (dc == nullptr || o == nullptr)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case OBJ_PEN:
        // Pens, brushes and fonts follow the same pattern: the count moves from the old object to
        // the new one, and the old handle is returned so that the caller can select it back.
        old = dc->st.pen;
        ReleaseObj(old);
        dc->st.pen = object;
        Retain(object);
        return old;
    case OBJ_BRUSH:
        old = dc->st.brush;
        ReleaseObj(old);
        dc->st.brush = object;
        Retain(object);
        return old;
    case OBJ_FONT:
        old = dc->st.font;
        ReleaseObj(old);
        dc->st.font = object;
        Retain(object);
        return old;
    case OBJ_BITMAP: {
        // Window and screen DCs draw on a fixed surface and cannot take a bitmap.
        if (!dc->memory)
            return nullptr;
        BitmapObj* bm = static_cast<BitmapObj*>(o);
        // A bitmap can be in only one DC at a time, stock ones excepted. Selecting it again into
        // the same DC is allowed.
        if (bm->selectedInto != nullptr && bm->selectedInto != dc && !bm->stock)
            return nullptr;
        old = dc->st.bitmap;
        // The old bitmap's link is cleared before the new one is set, so selecting the current
        // bitmap again still leaves it linked to this DC.
        if (BitmapObj* ob = BitmapOf(old))
            if (ob->selectedInto == dc)
                ob->selectedInto = nullptr;
        ReleaseObj(old);
        dc->st.bitmap = object;
        Retain(object);
        if (!bm->stock)
            bm->selectedInto = dc;
        SetMemorySurface(dc, bm);
        // The application's clip was made for the previous bitmap, so the new one starts with its
        // whole area drawable.
        dc->st.hasAppClip = false;
        return old;
    }
    case OBJ_REGION:
        // For a region the returned value is the clip's kind (or RGN_ERROR) cast to a handle, not
        // a previous object to select back.
        return reinterpret_cast<HGDIOBJ>(
            static_cast<intptr_t>(SelectClipRgn(h, reinterpret_cast<HRGN>(object))));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_BITMAP:
        return dc->st.bitmap;
    default:
        return nullptr;
    }
}

int SaveDC(HDC h)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return 0;
    dc->saved.push_back(dc->st);
    // The copy holds its own counts, so selecting other objects into the DC afterwards leaves the
    // saved ones counted.
    DcState& s = dc->saved.back();
    Retain(s.pen);
    Retain(s.brush);
    Retain(s.font);
    Retain(s.bitmap);
    // The level is the depth after the push: 1 for the first save, which leaves 0 free to mean
    // failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int savedLevel)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || dc->saved.empty())
        return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative levels count back from the newest: with three saved states, -1 gives level 3 and -3
    // gives level 1. Zero and levels beyond the stack are refused before anything changes.
    int level = savedLevel < 0 ? n + 1 + savedLevel : savedLevel;
    if (level < 1 || level > n)
        return FALSE;
    HGDIOBJ oldBitmap = dc->st.bitmap;
    ReleaseObj(dc->st.pen);
    ReleaseObj(dc->st.brush);
    ReleaseObj(dc->st.font);
    ReleaseObj(dc->st.bitmap);
    // The restored state's counts pass to `st` with the copy, so they are neither retained nor
    // released. Restoring level 1 of 3 releases entries 2 and 1, takes over entry 0 and leaves the
    // stack empty.
    dc->st = dc->saved[static_cast<size_t>(level - 1)];
    for (int i = n - 1; i >= level; --i) {
        DcState& s = dc->saved[static_cast<size_t>(i)];
        ReleaseObj(s.pen);
        ReleaseObj(s.brush);
        ReleaseObj(s.font);
        ReleaseObj(s.bitmap);
    }
    dc->saved.resize(static_cast<size_t>(level - 1));
    // Only a changed bitmap needs its link and the DC's surface switched; otherwise the surface,
    // base clip and origin are still right.
    if (dc->memory && dc->st.bitmap != oldBitmap) {
        if (BitmapObj* ob = BitmapOf(oldBitmap))
            if (ob->selectedInto == dc)
                ob->selectedInto = nullptr;
        BitmapObj* bm = BitmapOf(dc->st.bitmap);
        if (bm && !bm->stock)
            bm->selectedInto = dc;
        bool keepClip = dc->st.hasAppClip;
        Region clip = dc->st.appClip;
        SetMemorySurface(dc, bm);
        dc->st.hasAppClip = keepClip;
        dc->st.appClip = clip;
    }
    return TRUE;
}

int GetDeviceCaps(HDC h, int index)
{
    DcImpl* dc = DcOf(h);
    SIZE screen = CurrentBackend().ScreenSize();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case HORZRES:
        return screen.cx;
    case VERTRES:
        return screen.cy;
    case HORZSIZE:
        // Millimetres at 96 pixels per inch: 25.4 / 96 equals 254 / 960, so 960 pixels give 254
        // mm. Integer division rounds down.
        return screen.cx * 254 / 960;
    case VERTSIZE:
        return screen.cy * 254 / 960;
    case BITSPIXEL:
        // An invalid DC is reported as 32 bits deep, since these queries do not fail on a null
        // handle.
        return (dc && dc->monochrome) ? 1 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case TECHNOLOGY:
        return 1;
    case RASTERCAPS:
        return 0x7E99;
    default:
        return 0;
    }
}

COLORREF SetTextColor(HDC h, COLORREF color)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    COLORREF old = dc->st.textColor;
    // Only the three colour bytes are kept, so 0x020000FF is stored as plain red 0x0000FF. The
    // other colour setters mask in the same way.
    dc->st.textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC h)
{
    DcImpl* dc = DcOf(h);
    return dc ? dc->st.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC h, COLORREF color)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    COLORREF old = dc->st.bkColor;
    dc->st.bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC h)
{
    DcImpl* dc = DcOf(h);
    return dc ? dc->st.bkColor : CLR_INVALID;
}

int SetBkMode(HDC h, int mode)
{
    DcImpl* dc = DcOf(h);
    // Both valid modes are nonzero, so a result of 0 can only mean that the DC or mode was refused
    // and nothing changed.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    return old;
}

int GetBkMode(HDC h)
{
    DcImpl* dc = DcOf(h);
    return dc ? dc->st.bkMode : 0;
}

int SetROP2(HDC h, int mode)
{
    DcImpl* dc = DcOf(h);
    // The raster operation codes run without gaps from R2_BLACK to R2_WHITE, so a range test is
    // enough.
    if (dc == nullptr || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int old = dc->st.rop2;
    dc->st.rop2 = mode;
    return old;
}

int GetROP2(HDC h)
{
    DcImpl* dc = DcOf(h);
    return dc ? dc->st.rop2 : 0;
}

UINT SetTextAlign(HDC h, UINT align)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return 0xFFFFFFFF;
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align;
    return old;
}

UINT GetTextAlign(HDC h)
{
    DcImpl* dc = DcOf(h);
    return dc ? dc->st.textAlign : 0xFFFFFFFF;
}

int SetPolyFillMode(HDC h, int mode)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return 0;
    int old = dc->st.polyFillMode;
    dc->st.polyFillMode = mode;
    return old;
}

int SetMapMode(HDC h, int)
{
    // Only MM_TEXT (one logical unit per pixel, y down) is used.
    return DcOf(h) ? MM_TEXT : 0;
}

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    // The old origin is written out before it is overwritten; callers that do not need it pass
    // null.
    if (old)
        *old = dc->st.viewportOrg;
    dc->st.viewportOrg = POINT { x, y };
    return TRUE;
}

BOOL GetViewportOrgEx(HDC h, LPPOINT out)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || out == nullptr)
        return FALSE;
    *out = dc->st.viewportOrg;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    if (old)
        *old = dc->st.viewportOrg;
    // Moves relative to the current origin, so repeated calls add up.
    dc->st.viewportOrg.x += dx;
    dc->st.viewportOrg.y += dy;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    if (old)
        *old = dc->st.windowOrg;
    // The window origin is subtracted in LogicalToDevice: with (10, 0) here and no viewport
    // offset, logical x 10 lands on the DC's left edge.
    dc->st.windowOrg = POINT { x, y };
    return TRUE;
}

BOOL GetWindowOrgEx(HDC h, LPPOINT out)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || out == nullptr)
        return FALSE;
    *out = dc->st.windowOrg;
    return TRUE;
}

BOOL LPtoDP(HDC h, LPPOINT points, int count)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || points == nullptr)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        // The DC's own origin is left out, so the results count from the DC's corner and not from
        // the top-level surface as in LogicalToDevice: x 10 with window origin 4 and viewport
        // origin 20 gives 26.
        points[i].x += dc->st.viewportOrg.x - dc->st.windowOrg.x;
        points[i].y += dc->st.viewportOrg.y - dc->st.windowOrg.y;
    }
    return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT points, int count)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || points == nullptr)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        // Exactly undoes LPtoDP: 26 - (20 - 4) gives 10 again.
        points[i].x -= dc->st.viewportOrg.x - dc->st.windowOrg.x;
        points[i].y -= dc->st.viewportOrg.y - dc->st.windowOrg.y;
    }
    return TRUE;
}

COLORREF SetDCBrushColor(HDC h, COLORREF color)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    COLORREF old = dc->st.dcBrushColor;
    dc->st.dcBrushColor = color & 0xFFFFFF;
    return old;
}

COLORREF SetDCPenColor(HDC h, COLORREF color)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    COLORREF old = dc->st.dcPenColor;
    dc->st.dcPenColor = color & 0xFFFFFF;
    return old;
}

// ---- clipping (regions are in device units: pixels from the DC's origin) ----------

namespace {

int RegionKind(const Region& r)
{
    return r.IsEmpty() ? NULLREGION : (r.Count() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

} // namespace

int ExtSelectClipRgn(HDC h, HRGN region, int mode)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    if (region == nullptr) {
        // A null region is accepted only with RGN_COPY, where it removes the application's clip
        // and leaves the base clip in force.
        if (mode != RGN_COPY)
            return RGN_ERROR;
        dc->st.hasAppClip = false;
        dc->st.appClip.Clear();
        return RegionKind(DcClipDevice(dc));
    }
    const Region* r = RegionOf(region);
    if (r == nullptr)
        return RGN_ERROR;
    // A copy is moved, so the caller's region stays as it was and later changes to it do not
    // affect the DC. Only the DC's origin is added; window and viewport origins play no part.
    Region dev = *r;
    dev.Translate(dc->origin.x, dc->origin.y);
    // Without an application clip the modes combine with the base clip, so RGN_DIFF, for example,
    // cuts a hole in the whole visible area.
    Region current = dc->st.hasAppClip ? dc->st.appClip : dc->baseClip;
    switch (mode) {
    case RGN_COPY:
        current = dev;
        break;
    case RGN_AND:
        current.Intersect(dev);
        break;
    case RGN_OR:
        current.Union(dev);
        break;
    case RGN_XOR:
        current.Xor(dev);
        break;
    case RGN_DIFF:
        current.Subtract(dev);
        break;
    default:
        // An unknown mode leaves before the state is written, so the previous clip remains.
        return RGN_ERROR;
    }
    dc->st.appClip = current;
    dc->st.hasAppClip = true;
    return RegionKind(DcClipDevice(dc));
}

int SelectClipRgn(HDC h, HRGN region)
{
    return ExtSelectClipRgn(h, region, RGN_COPY);
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    // Unlike regions, rectangles are in logical units, so both corners go through the full mapping
    // before they meet the clip in surface coordinates.
    POINT a = LogicalToDevice(dc, left, top);
    POINT b = LogicalToDevice(dc, right, bottom);
    Region current = dc->st.hasAppClip ? dc->st.appClip : dc->baseClip;
    current.Intersect(RECT { a.x, a.y, b.x, b.y });
    dc->st.appClip = current;
    dc->st.hasAppClip = true;
    return RegionKind(DcClipDevice(dc));
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    POINT a = LogicalToDevice(dc, left, top);
    POINT b = LogicalToDevice(dc, right, bottom);
    Region current = dc->st.hasAppClip ? dc->st.appClip : dc->baseClip;
    // Starts from the base clip when none was set, so the first exclusion leaves everything
    // visible except this rectangle.
    current.Subtract(RECT { a.x, a.y, b.x, b.y });
    dc->st.appClip = current;
    dc->st.hasAppClip = true;
    return RegionKind(DcClipDevice(dc));
}

int GetClipBox(HDC h, LPRECT rect)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return RGN_ERROR;
    Region clip = DcClipDevice(dc);
    if (clip.IsEmpty()) {
        *rect = RECT { 0, 0, 0, 0 };
        return NULLREGION;
    }
    RECT e = clip.Extents();
    // The surface position of logical (0, 0) is subtracted to get back to logical units: with that
    // point at x 116, a clip edge at 126 is reported as 10.
    POINT o = LogicalToDevice(dc, 0, 0);
    *rect = RECT { e.left - o.x, e.top - o.y, e.right - o.x, e.bottom - o.y };
    return RegionKind(clip);
}

int GetClipRgn(HDC h, HRGN region)
{
    DcImpl* dc = DcOf(h);
    Region* r = RegionOf(region);
    if (dc == nullptr || r == nullptr)
        return -1;
    // Zero means that no clip was set; the caller's region is then left unchanged. The base clip
    // is never reported here.
    if (!dc->st.hasAppClip)
        return 0;
    *r = dc->st.appClip;
    // Reverses the shift made in ExtSelectClipRgn, so a region read here can be selected back
    // unchanged.
    r->Translate(-dc->origin.x, -dc->origin.y);
    return 1;
}

BOOL PtVisible(HDC h, int x, int y)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    POINT p = LogicalToDevice(dc, x, y);
    return DcClipDevice(dc).Contains(p.x, p.y);
}

BOOL RectVisible(HDC h, LPCRECT rect)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    POINT a = LogicalToDevice(dc, rect->left, rect->top);
    POINT b = LogicalToDevice(dc, rect->right, rect->bottom);
    // True as soon as some part of the rectangle lies in the clip; it need not be wholly visible.
    return DcClipDevice(dc).Overlaps(RECT { a.x, a.y, b.x, b.y });
}

BOOL GdiFlush()
{
    // Nothing is batched at this level: EndDcDraw already flushes the surface after each drawing.
    return TRUE;
}
