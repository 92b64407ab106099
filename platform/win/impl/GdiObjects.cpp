// Pens, brushes, fonts, bitmaps (with DIB sections), regions and icons: the
// objects behind the GDI handles, their creation, inspection and deletion.
#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace winimpl {

// The destructor is virtual so that DeleteObject can delete a pen, brush, font, bitmap or region
// through a GdiObj pointer and still release what the derived object holds. GdiOf tests the magic,
// so a destroyed object no longer carries the valid value.
GdiObj::~GdiObj()
{
    magic = 0;
}

BrushObj::~BrushObj()
{
    // The brush owns this surface outright, because CreatePatternBrush paints a private copy of
    // the bitmap. Other styles leave it null.
    if (pattern != nullptr)
        cairo_surface_destroy(pattern);
}

// The destructor body runs before the members are destroyed, so the surface goes before dibMemory.
// That order matters for an aliased DIB section, whose surface uses dibMemory as its pixels.
BitmapObj::~BitmapObj()
{
    if (surf != nullptr)
        cairo_surface_destroy(surf);
}

IconObj::~IconObj()
{
    // Icons are not GdiObj objects, so they have their own magic, which IconOf tests.
    magic = 0;
    if (argb != nullptr)
        cairo_surface_destroy(argb);
}

namespace {

// The stride is in bytes, so the offset is added before the cast to pixels. Callers flush the
// surface before touching rows and mark it dirty after writing, because cairo does not see direct
// access.
inline uint32_t* Row(cairo_surface_t* s, int y)
{
    return reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
}

// DIB rows are padded to a multiple of 4 bytes. A 24-bit row of width 5 has 15 bytes of pixels:
// (120 + 31) / 32 = 4 words, so the stride is 16.
int DibStride(int width, int bpp)
{
    return ((width * bpp + 31) / 32) * 4;
}

} // namespace

// The caller can write to dibBits at any moment without a notice, so functions here that read or
// change a bitmap's surface call this first. For ordinary bitmaps there is nothing to copy, and
// for aliased ones both sides are the same memory.
void BitmapObj::ImportDib()
{
    if (!isDib || aliased || surf == nullptr || dibBits == nullptr)
        return;
    cairo_surface_flush(surf);
    const uint8_t* src = static_cast<const uint8_t*>(dibBits);
    for (int y = 0; y < height; ++y) {
        // Surface rows run from the top, while a bottom-up DIB stores the last row first. With
        // height 10, surface row 0 comes from DIB row 9.
        int sy = dibTopDown ? y : height - 1 - y;
        const uint8_t* s = src + static_cast<ptrdiff_t>(sy) * dibStride;
        uint32_t* d = Row(surf, y);
        // DIB bytes are in the order blue, green, red. The top byte of each surface pixel is set
        // to 0xFF, so a fourth source byte is ignored.
        if (dibBpp == 32) {
            for (int x = 0; x < width; ++x)
                d[x] = 0xFF000000u | (static_cast<uint32_t>(s[x * 4 + 2]) << 16)
                    | (static_cast<uint32_t>(s[x * 4 + 1]) << 8) | s[x * 4];
        } else if (dibBpp == 24) {
            for (int x = 0; x < width; ++x)
                d[x] = 0xFF000000u | (static_cast<uint32_t>(s[x * 3 + 2]) << 16)
                    | (static_cast<uint32_t>(s[x * 3 + 1]) << 8) | s[x * 3];
        }
    }
    cairo_surface_mark_dirty(surf);
}

// The reverse of ImportDib: it makes changes to the surface visible through the caller's pointer.
// It rewrites every row, so pixels the caller wrote since the last import are lost unless
// ImportDib ran first.
void BitmapObj::ExportDib()
{
    if (!isDib || aliased || surf == nullptr || dibBits == nullptr)
        return;
    cairo_surface_flush(surf);
    uint8_t* dst = static_cast<uint8_t*>(dibBits);
    for (int y = 0; y < height; ++y) {
        int dy = dibTopDown ? y : height - 1 - y;
        uint8_t* d = dst + static_cast<ptrdiff_t>(dy) * dibStride;
        const uint32_t* s = Row(surf, y);
        if (dibBpp == 32) {
            for (int x = 0; x < width; ++x) {
                d[x * 4] = static_cast<uint8_t>(s[x]);
                d[x * 4 + 1] = static_cast<uint8_t>(s[x] >> 8);
                d[x * 4 + 2] = static_cast<uint8_t>(s[x] >> 16);
                // The surface holds no alpha, so the fourth byte is written as 0 whatever the
                // caller had stored there.
                d[x * 4 + 3] = 0;
            }
        } else if (dibBpp == 24) {
            for (int x = 0; x < width; ++x) {
                d[x * 3] = static_cast<uint8_t>(s[x]);
                d[x * 3 + 1] = static_cast<uint8_t>(s[x] >> 8);
                d[x * 3 + 2] = static_cast<uint8_t>(s[x] >> 16);
            }
        }
    }
}

// ---- handle access ----------------------------------------------------------------

GdiObj* GdiOf(HGDIOBJ h)
{
    // Small numbers are not objects (FillRect takes a colour index + 1).
    if (reinterpret_cast<uintptr_t>(h) < 0x10000)
        return nullptr;
    // The creating functions convert to GdiObj* before making a handle, so the way back must go
    // through the same type. A new kind of object has to follow that rule too.
    GdiObj* o = static_cast<GdiObj*>(h);
    return o->magic == kGdiMagic ? o : nullptr;
}

PenObj* PenOf(HGDIOBJ h)
{
    GdiObj* o = GdiOf(h);
    // The kind check is what makes the downcast valid. A handle of another type gives null, and
    // the lookups for brushes, fonts, bitmaps and regions work the same way.
    return (o && o->kind == OBJ_PEN) ? static_cast<PenObj*>(o) : nullptr;
}

BrushObj* BrushOf(HGDIOBJ h)
{
    GdiObj* o = GdiOf(h);
    return (o && o->kind == OBJ_BRUSH) ? static_cast<BrushObj*>(o) : nullptr;
}

FontObj* FontOf(HGDIOBJ h)
{
    GdiObj* o = GdiOf(h);
    return (o && o->kind == OBJ_FONT) ? static_cast<FontObj*>(o) : nullptr;
}

BitmapObj* BitmapOf(HGDIOBJ h)
{
    GdiObj* o = GdiOf(h);
    return (o && o->kind == OBJ_BITMAP) ? static_cast<BitmapObj*>(o) : nullptr;
}

RegionObj* RegionObjOf(HGDIOBJ h)
{
    GdiObj* o = GdiOf(h);
    return (o && o->kind == OBJ_REGION) ? static_cast<RegionObj*>(o) : nullptr;
}

// The pointer leads into the object behind the handle, so changes through it alter the region in
// place, and it is good only until that object is deleted.
Region* RegionOf(HRGN h)
{
    RegionObj* r = RegionObjOf(h);
    return r ? &r->rgn : nullptr;
}

IconObj* IconOf(HICON h)
{
    if (reinterpret_cast<uintptr_t>(h) < 0x10000)
        return nullptr;
    // IconObj has no GdiObj base, so an icon handle is the plain object pointer and is converted
    // directly.
    IconObj* i = reinterpret_cast<IconObj*>(h);
    return i->magic == kIconMagic ? i : nullptr;
}

// The handle gets its own Region object, so later changes to the argument do not reach it. The new
// handle has to be released with DeleteObject.
HRGN MakeRegionHandle(const Region& r)
{
    auto* o = new RegionObj;
    o->kind = OBJ_REGION;
    o->rgn = r;
    return reinterpret_cast<HRGN>(static_cast<GdiObj*>(o));
}

// Sizes are raised to at least 1, so a surface exists even for an empty request. The depth is only
// recorded: pixels are stored as 32-bit RGB24 for monochrome bitmaps as well.
BitmapObj* NewBitmap(int width, int height, int bpp)
{
    auto* b = new BitmapObj;
    b->kind = OBJ_BITMAP;
    b->width = std::max(1, width);
    b->height = std::max(1, height);
    b->bpp = bpp;
    b->surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b->width, b->height);
    // New bitmaps are black (monochrome ones too).
    return b;
}

// The step through GdiObj* gives the handle the base address that GdiOf expects.
HBITMAP ToHandle(BitmapObj* b)
{
    return reinterpret_cast<HBITMAP>(static_cast<GdiObj*>(b));
}

} // namespace winimpl

using namespace winimpl;

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto* p = new PenObj;
    p->kind = OBJ_PEN;
    // Only the line style is kept; the end cap, join and type bits of an extended style are
    // dropped.
    p->style = style & PS_STYLE_MASK;
    p->width = width;
    // A COLORREF carries its colour in the low 24 bits, so flags in the top byte are removed
    // before the value is stored.
    p->color = color & 0xFFFFFF;
    return reinterpret_cast<HPEN>(static_cast<GdiObj*>(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (pen == nullptr)
        return nullptr;
    // The width of a LOGPEN is a POINT of which only x counts; y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new BrushObj;
    b->kind = OBJ_BRUSH;
    b->style = BS_SOLID;
    b->color = color & 0xFFFFFF;
    return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    auto* b = new BrushObj;
    b->kind = OBJ_BRUSH;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(b));
}

// The pixels are copied into a tile owned by the brush, so the bitmap can be changed or deleted
// afterwards without affecting it.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    BitmapObj* src = BitmapOf(bitmap);
    if (src == nullptr)
        return nullptr;
    // Brings in what the caller wrote straight into a DIB section; otherwise the tile would show
    // the older surface contents.
    src->ImportDib();
    auto* b = new BrushObj;
    b->kind = OBJ_BRUSH;
    b->style = BS_PATTERN;
    b->pattern = cairo_image_surface_create(CAIRO_FORMAT_RGB24, src->width, src->height);
    cairo_t* cr = cairo_create(b->pattern);
    cairo_set_source_surface(cr, src->surf, 0, 0);
    // The source operator replaces the tile's pixels instead of blending with them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (brush == nullptr)
        return nullptr;
    // The lbHatch field has two meanings: a hatch number for BS_HATCHED and a bitmap handle for
    // BS_PATTERN. Styles without a case of their own become solid brushes.
    switch (brush->lbStyle) {
    case BS_NULL: {
        auto* b = new BrushObj;
        b->kind = OBJ_BRUSH;
        b->style = BS_NULL;
        return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(b));
    }
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        return CreateSolidBrush(brush->lbColor);
    }
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (font == nullptr)
        return nullptr;
    auto* f = new FontObj;
    f->kind = OBJ_FONT;
    f->lf = *font;
    // The caller's array may fill all LF_FACESIZE characters without a terminator. The copy is
    // terminated before ResolveFont reads the name.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    // The face is resolved once, at creation, and kept with the font. The LOGFONT stays beside it
    // because GetObject returns it.
    f->face = ResolveFont(f->lf);
    return reinterpret_cast<HFONT>(static_cast<GdiObj*>(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR faceName)
{
    // Zeroing the structure also terminates the face name, since strncpy below copies at most
    // LF_FACESIZE - 1 characters and adds no terminator to a longer name. A null name leaves it
    // empty.
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName != nullptr)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Just two depths are recorded: 1 for monochrome and 32 for everything else, so a 24-bit
    // request is reported as 32 by GetObject.
    int bpp = bitsPerPixel == 1 ? 1 : 32;
    BitmapObj* b = NewBitmap(width, height, bpp);
    if (bits != nullptr) {
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        cairo_surface_flush(b->surf);
        if (bitsPerPixel == 1) {
            // Rows passed to CreateBitmap are padded to 2 bytes, not to 4 as in a DIB, so
            // DibStride does not fit here. Width 17 gives (17 + 15) / 16 = 2 words, or 4 bytes;
            // width 16 gives 2 bytes.
            int stride = ((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                uint32_t* d = Row(b->surf, y);
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel is the highest bit of its byte. For x = 10 that is byte
                    // 1, shifted right by 5. Set bits become white and clear bits black.
                    bool set = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
                    d[x] = set ? 0xFFFFFFFFu : 0xFF000000u;
                }
            }
        } else if (bitsPerPixel == 32 || bitsPerPixel == 24) {
            int bytes = static_cast<int>(bitsPerPixel) / 8;
            // The same 2-byte padding for whole-byte pixels: three 24-bit pixels take 9 bytes, and
            // the row takes 10.
            int stride = ((width * bytes + 1) / 2) * 2;
            for (int y = 0; y < height; ++y) {
                uint32_t* d = Row(b->surf, y);
                const uint8_t* s = src + static_cast<ptrdiff_t>(y) * stride;
                for (int x = 0; x < width; ++x)
                    d[x] = 0xFF000000u | (static_cast<uint32_t>(s[x * bytes + 2]) << 16)
                        | (static_cast<uint32_t>(s[x * bytes + 1]) << 8) | s[x * bytes];
            }
        }
        cairo_surface_mark_dirty(b->surf);
    }
    return ToHandle(b);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    DcImpl* d = DcOf(dc);
    // A memory DC that holds a monochrome bitmap (as every new one does)
    // makes monochrome bitmaps, as on Windows.
    bool mono = d != nullptr && d->memory && d->monochrome;
    return ToHandle(NewBitmap(width, height, mono ? 1 : 32));
}

// The result pairs a cairo surface with pixel memory the caller may write to. Where the two
// layouts agree they share one buffer; otherwise ImportDib and ExportDib copy between them.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD)
{
    // Cleared before any check, so a failed call does not leave an old pointer in the caller's
    // variable.
    if (bits)
        *bits = nullptr;
    if (info == nullptr)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int width = h.biWidth;
    // A negative biHeight means the rows run from the top down. The size is its absolute value,
    // and the sign is kept in dibTopDown.
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (width <= 0 || height <= 0 || (h.biBitCount != 24 && h.biBitCount != 32))
        return nullptr;
    BitmapObj* b = new BitmapObj;
    b->kind = OBJ_BITMAP;
    b->width = width;
    b->height = height;
    b->bpp = h.biBitCount;
    b->isDib = true;
    b->dibBpp = h.biBitCount;
    b->dibTopDown = h.biHeight < 0;
    b->dibStride = DibStride(width, h.biBitCount);
    // Sharing needs 32-bit pixels, rows from the top and the stride cairo itself requires. If one
    // of these differs, the surface gets its own memory.
    if (b->dibBpp == 32 && b->dibTopDown
        && cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) == b->dibStride) {
        // Same layout as the surface: the caller writes straight into it.
        b->dibMemory.assign(static_cast<size_t>(b->dibStride) * height, 0);
        // Cairo does not take ownership of this buffer. dibMemory must not be resized from here
        // on, because the surface and the caller both hold its address.
        b->surf = cairo_image_surface_create_for_data(
            b->dibMemory.data(), CAIRO_FORMAT_RGB24, width, height, b->dibStride);
        // This flag turns ImportDib and ExportDib into no-ops, as there is no second copy to bring
        // up to date.
        b->aliased = true;
    } else {
        b->dibMemory.assign(static_cast<size_t>(b->dibStride) * height, 0);
        b->surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    }
    // The vector owns the memory, so the caller's pointer ends with the bitmap and must not be
    // freed separately.
    b->dibBits = b->dibMemory.data();
    if (bits)
        *bits = b->dibBits;
    return ToHandle(b);
}

namespace {

// The output starts at the first requested scan, not at row 0 of the bitmap. Callers must have
// imported and flushed the surface, and the depth must be 24 or 32, since any value other than 32
// is written as three bytes per pixel.
void CopyOut(BitmapObj* b, UINT start, UINT lines, void* bits, const BITMAPINFOHEADER& h)
{
    int bpp = h.biBitCount;
    int stride = DibStride(b->width, bpp);
    bool topDown = h.biHeight < 0;
    uint8_t* dst = static_cast<uint8_t*>(bits);
    for (UINT i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);
        if (scan >= b->height)
            break;
        // The header's sign chooses how scans are counted. With height 10, scan 2 is surface row 7
        // for a bottom-up request and row 2 for a top-down one.
        int y = topDown ? scan : b->height - 1 - scan;
        const uint32_t* s = Row(b->surf, y);
        uint8_t* d = dst + static_cast<ptrdiff_t>(i) * stride;
        for (int x = 0; x < b->width; ++x) {
            if (bpp == 32) {
                d[x * 4] = static_cast<uint8_t>(s[x]);
                d[x * 4 + 1] = static_cast<uint8_t>(s[x] >> 8);
                d[x * 4 + 2] = static_cast<uint8_t>(s[x] >> 16);
                d[x * 4 + 3] = 0;
            } else {
                d[x * 3] = static_cast<uint8_t>(s[x]);
                d[x * 3 + 1] = static_cast<uint8_t>(s[x] >> 8);
                d[x * 3 + 2] = static_cast<uint8_t>(s[x] >> 16);
            }
        }
    }
}

} // namespace

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, LPBITMAPINFO info, UINT)
{
    BitmapObj* b = BitmapOf(bitmap);
    if (b == nullptr || info == nullptr)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Without a buffer this is a query: it fills in the header so that the caller can allocate
    // memory and call again.
    if (bits == nullptr) {
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        // A depth the caller has already set is kept, so that biSizeImage fits the format to be
        // requested. With depth 0, a 10 by 10 bitmap reports 32 bits and 400 bytes.
        if (h.biBitCount == 0)
            h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(b->width, h.biBitCount) * b->height);
        return b->height;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32)
        return 0;
    b->ImportDib();
    cairo_surface_flush(b->surf);
    CopyOut(b, startScan, lines, bits, h);
    // Counts the scans actually copied: height 10, start 8 and 5 lines give 2. The inner minimum
    // stops the unsigned subtraction from wrapping when the start lies beyond the bitmap, which
    // gives 0.
    return static_cast<int>(
        std::min<UINT>(lines, static_cast<UINT>(b->height) - std::min<UINT>(startScan, b->height)));
}

int SetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    BitmapObj* b = BitmapOf(bitmap);
    if (b == nullptr || info == nullptr || bits == nullptr)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    if (bpp != 24 && bpp != 32)
        return 0;
    int stride = DibStride(b->width, bpp);
    bool topDown = h.biHeight < 0;
    // The import has to come before the new rows are written. ExportDib at the end rewrites the
    // whole DIB, so rows outside this call would otherwise go back to older surface contents.
    b->ImportDib();
    cairo_surface_flush(b->surf);
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        int scan = static_cast<int>(startScan + i);
        // Scans beyond the bitmap are dropped, and the return value counts only the rows stored.
        if (scan >= b->height)
            break;
        int y = topDown ? scan : b->height - 1 - scan;
        uint32_t* d = Row(b->surf, y);
        const uint8_t* s = src + static_cast<ptrdiff_t>(i) * stride;
        int by = bpp / 8;
        for (int x = 0; x < b->width; ++x)
            d[x] = 0xFF000000u | (static_cast<uint32_t>(s[x * by + 2]) << 16)
                | (static_cast<uint32_t>(s[x * by + 1]) << 8) | s[x * by];
        ++done;
    }
    cairo_surface_mark_dirty(b->surf);
    // Makes the new rows visible through the pointer the caller got from CreateDIBSection.
    b->ExportDib();
    return done;
}

// The output is always 32 bits per pixel, from the top row down, whatever depth the bitmap
// reports.
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, void* bits)
{
    BitmapObj* b = BitmapOf(bitmap);
    if (b == nullptr || bits == nullptr)
        return 0;
    b->ImportDib();
    cairo_surface_flush(b->surf);
    LONG stride = b->width * 4;
    LONG total = std::min<LONG>(bytes, stride * b->height);
    uint8_t* d = static_cast<uint8_t*>(bits);
    for (LONG i = 0; i < total; i += 4) {
        // The byte offset is turned back into a pixel position. With width 10 the stride is 40, so
        // offset 44 is row 1, column 1.
        int y = static_cast<int>(i / stride);
        int x = static_cast<int>((i % stride) / 4);
        uint32_t p = Row(b->surf, y)[x];
        // The byte count need not be a multiple of 4. A request for 6 bytes gives one whole pixel
        // and the blue and green bytes of the next.
        for (int k = 0; k < 4 && i + k < total; ++k)
            d[i + k] = static_cast<uint8_t>(k == 3 ? 0 : (p >> (8 * k)));
    }
    return total;
}

// ---- regions ----------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // The corners may come in either order: (10, 10, 0, 0) gives the same region as (0, 0, 10,
    // 10).
    RECT r { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
    return MakeRegionHandle(Region(r));
}

HRGN CreateRectRgnIndirect(LPCRECT rect)
{
    if (rect == nullptr)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // Fewer than three points enclose no area, so the result is a valid handle to an empty region,
    // not a null handle.
    if (points == nullptr || count < 3)
        return MakeRegionHandle(Region());
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min<int>(minX, points[i].x);
        maxX = std::max<int>(maxX, points[i].x);
        minY = std::min<int>(minY, points[i].y);
        maxY = std::max<int>(maxY, points[i].y);
    }
    // The bounding box limits where the path is evaluated. Its right and bottom edges are
    // exclusive, so 1 is added: points from 0 to 10 give a box from 0 to 11.
    Region r = PathRegion(
        [&](cairo_t* cr) {
            cairo_move_to(cr, points[0].x, points[0].y);
            for (int i = 1; i < count; ++i)
                cairo_line_to(cr, points[i].x, points[i].y);
            cairo_close_path(cr);
        },
        RECT { minX, minY, maxX + 1, maxY + 1 }, fillMode == WINDING);
    return MakeRegionHandle(r);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    int w = right - left;
    int h = bottom - top;
    Region r = PathRegion(
        [&](cairo_t* cr) {
            // The ellipse is a unit circle moved to the centre and scaled by half the width and
            // height. For left 10 and right 30 the centre is 20 and the factor 10. Cairo's restore
            // resets the matrix but keeps the path.
            cairo_save(cr);
            cairo_translate(cr, left + w / 2.0, top + h / 2.0);
            cairo_scale(cr, w / 2.0, h / 2.0);
            cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
            cairo_restore(cr);
        },
        RECT { left, top, right, bottom }, true);
    return MakeRegionHandle(r);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    Region* d = RegionOf(dest);
    Region* ra = RegionOf(a);
    Region* rb = RegionOf(b);
    // The second source may be missing only for RGN_COPY, which never reads it. The destination
    // must already be a region; this function does not create one.
    if (d == nullptr || ra == nullptr || (mode != RGN_COPY && rb == nullptr))
        return RGN_ERROR;
    // The work is done on a copy, so the destination may be the same region as either source. An
    // unknown mode also returns before the destination is touched.
    Region result = *ra;
    switch (mode) {
    case RGN_AND:
        result.Intersect(*rb);
        break;
    case RGN_OR:
        result.Union(*rb);
        break;
    case RGN_XOR:
        result.Xor(*rb);
        break;
    case RGN_DIFF:
        result.Subtract(*rb);
        break;
    case RGN_COPY:
        break;
    default:
        return RGN_ERROR;
    }
    *d = result;
    // The result tells the caller the shape: empty, a single rectangle, or several.
    return d->IsEmpty() ? NULLREGION : (d->Count() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    Region* r = RegionOf(region);
    if (r == nullptr)
        return FALSE;
    // The contents are replaced in place, so the handle and those who hold it stay valid.
    r->Set(RECT { left, top, right, bottom });
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    Region* r = RegionOf(region);
    if (r == nullptr)
        return RGN_ERROR;
    r->Translate(dx, dy);
    return r->IsEmpty() ? NULLREGION : (r->Count() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    Region* r = RegionOf(region);
    if (r == nullptr || rect == nullptr)
        return RGN_ERROR;
    *rect = r->IsEmpty() ? RECT { 0, 0, 0, 0 } : r->Extents();
    // The return value classifies the region just as CombineRgn does; an empty region still
    // succeeds, with a zero rectangle.
    return r->IsEmpty() ? NULLREGION : (r->Count() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    Region* r = RegionOf(region);
    return r != nullptr && r->Contains(x, y);
}

BOOL RectInRegion(HRGN region, LPCRECT rect)
{
    Region* r = RegionOf(region);
    return r != nullptr && rect != nullptr && r->Overlaps(*rect);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* ra = RegionOf(a);
    Region* rb = RegionOf(b);
    // An invalid handle compares as unequal, even to itself.
    return ra != nullptr && rb != nullptr && ra->Equals(*rb);
}

// ---- deletion and inspection ---------------------------------------------------------

BOOL DeleteObject(HGDIOBJ object)
{
    GdiObj* o = GdiOf(object);
    if (o == nullptr)
        return FALSE;
    // Stock objects are shared, so deleting one reports success and leaves it in place.
    if (o->stock)
        return TRUE;
    // An object still selected into a device context stays (the DC would
    // otherwise draw with freed memory); Windows refuses the same way.
    if (o->selectCount > 0)
        return FALSE;
    delete o;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    if (GdiObj* o = GdiOf(object))
        return static_cast<DWORD>(o->kind);
    // Device contexts are not GdiObj objects and have a lookup of their own, so they are tried
    // after GdiOf finds nothing.
    if (DcImpl* d = DcOf(static_cast<HDC>(object)))
        return d->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// A null buffer asks for the size needed. Pens, brushes and bitmaps refuse a buffer that is too
// small, while fonts fill as much of it as fits. Kinds without a case, such as regions, return 0.
int GetObject(HGDIOBJ object, int size, LPVOID out)
{
    GdiObj* o = GdiOf(object);
    if (o == nullptr)
        return 0;
    switch (o->kind) {
    case OBJ_PEN: {
        if (out == nullptr)
            return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        auto* p = static_cast<PenObj*>(o);
        LOGPEN lp { static_cast<UINT>(p->style), POINT { p->width, 0 }, p->color };
        std::memcpy(out, &lp, sizeof lp);
        return sizeof lp;
    }
    case OBJ_BRUSH: {
        if (out == nullptr)
            return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        auto* b = static_cast<BrushObj*>(o);
        // The colour is asked for now instead of read from the object, because a system colour
        // brush follows the colour table.
        LOGBRUSH lb { b->style, BrushColorNow(b), static_cast<ULONG_PTR>(b->hatch) };
        std::memcpy(out, &lb, sizeof lb);
        return sizeof lb;
    }
    case OBJ_FONT: {
        if (out == nullptr)
            return sizeof(LOGFONT);
        auto* f = static_cast<FontObj*>(o);
        // A short buffer gets the leading bytes of the LOGFONT, and the return value says how
        // many.
        int n = std::min<int>(size, sizeof(LOGFONT));
        std::memcpy(out, &f->lf, static_cast<size_t>(n));
        return n;
    }
    case OBJ_BITMAP: {
        if (out == nullptr)
            return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        auto* b = static_cast<BitmapObj*>(o);
        BITMAP bm {};
        bm.bmType = 0;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->isDib ? b->dibBpp : b->bpp);
        // These values describe the nominal format, not the 32-bit surface behind it. DIB sections
        // report their 4-byte aligned stride, others a 2-byte aligned one: a monochrome bitmap 17
        // pixels wide reports 4 bytes.
        bm.bmWidthBytes = b->isDib ? b->dibStride : ((b->width * bm.bmBitsPixel + 15) / 16) * 2;
        bm.bmBits = b->isDib ? b->dibBits : nullptr;
        std::memcpy(out, &bm, sizeof bm);
        return sizeof bm;
    }
    default:
        return 0;
    }
}

// ---- icons ------------------------------------------------------------------------------

HICON CopyIcon(HICON icon)
{
    IconObj* src = IconOf(icon);
    if (src == nullptr)
        return nullptr;
    // The copy keeps the default shared = false, so DestroyIcon really frees it even when the
    // source is a shared icon.
    auto* c = new IconObj;
    c->width = src->width;
    c->height = src->height;
    c->cursor = src->cursor;
    c->cursorId = src->cursorId;
    c->hotspot = src->hotspot;
    if (src->argb != nullptr) {
        c->argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src->width, src->height);
        cairo_t* cr = cairo_create(c->argb);
        cairo_set_source_surface(cr, src->argb, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return reinterpret_cast<HICON>(c);
}

BOOL DestroyIcon(HICON icon)
{
    IconObj* i = IconOf(icon);
    if (i == nullptr)
        return FALSE;
    // A shared icon outlives this call, yet the caller is told it succeeded, as with stock objects
    // in DeleteObject.
    if (!i->shared)
        delete i;
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // Cursors are IconObj objects too, so the same check and release apply.
    return DestroyIcon(cursor);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    IconObj* i = IconOf(icon);
    if (i == nullptr || info == nullptr)
        return FALSE;
    info->fIcon = i->cursor ? FALSE : TRUE;
    // Only cursors use their stored hotspot. An icon reports its centre, so one 32 pixels wide
    // gives 16.
    info->xHotspot = static_cast<DWORD>(i->cursor ? i->hotspot.x : i->width / 2);
    info->yHotspot = static_cast<DWORD>(i->cursor ? i->hotspot.y : i->height / 2);
    // Both bitmaps are new and belong to the caller, who has to release them with DeleteObject.
    BitmapObj* color = NewBitmap(i->width, i->height, 32);
    BitmapObj* mask = NewBitmap(i->width, i->height, 1);
    if (i->argb != nullptr) {
        cairo_surface_flush(i->argb);
        for (int y = 0; y < i->height; ++y) {
            const uint32_t* s = Row(i->argb, y);
            uint32_t* c = Row(color->surf, y);
            uint32_t* m = Row(mask->surf, y);
            for (int x = 0; x < i->width; ++x) {
                uint32_t p = s[x];
                uint32_t a = p >> 24;
                // Fully transparent pixels become black in the colour bitmap and white in the
                // mask. Handling them apart also keeps the divisions below from dividing by zero.
                if (a == 0) {
                    c[x] = 0xFF000000u;
                    m[x] = 0xFFFFFFFFu;
                } else {
                    // Undo the premultiplication.
                    uint32_t r = ((p >> 16) & 0xFF) * 255 / a;
                    // With alpha 128, a stored value of 64 becomes 64 * 255 / 128 = 127. The
                    // colour bitmap has no alpha, so partly transparent pixels come out opaque,
                    // with a black mask.
                    uint32_t g = ((p >> 8) & 0xFF) * 255 / a;
                    uint32_t b = (p & 0xFF) * 255 / a;
                    c[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
                    m[x] = 0xFF000000u;
                }
            }
        }
        cairo_surface_mark_dirty(color->surf);
        cairo_surface_mark_dirty(mask->surf);
    }
    info->hbmColor = ToHandle(color);
    info->hbmMask = ToHandle(mask);
    return TRUE;
}

HICON CreateIconIndirect(ICONINFO* info)
{
    if (info == nullptr)
        return nullptr;
    BitmapObj* mask = BitmapOf(info->hbmMask);
    BitmapObj* color = BitmapOf(info->hbmColor);
    if (mask == nullptr && color == nullptr)
        return nullptr;
    // The colour bitmap sets the size when there is one, and the mask does so otherwise. The
    // pixels are copied, so the caller still owns both bitmaps.
    int w = color ? color->width : mask->width;
    int h = color ? color->height : mask->height;
    auto* icon = new IconObj;
    icon->width = w;
    icon->height = h;
    icon->cursor = !info->fIcon;
    icon->hotspot = POINT { static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot) };
    icon->argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (color)
        color->ImportDib();
    if (mask)
        mask->ImportDib();
    cairo_surface_flush(icon->argb);
    for (int y = 0; y < h; ++y) {
        uint32_t* d = Row(icon->argb, y);
        const uint32_t* c = color ? Row(color->surf, y) : nullptr;
        // The mask may be smaller than the colour bitmap; pixels it does not cover count as
        // opaque.
        const uint32_t* m = (mask && y < mask->height) ? Row(mask->surf, y) : nullptr;
        for (int x = 0; x < w; ++x) {
            bool transparent = m != nullptr && x < mask->width && (m[x] & 0xFFFFFF) != 0;
            // A non-black mask pixel gives a fully transparent one, stored as 0 because the
            // surface is premultiplied. Others get alpha 0xFF, where premultiplying changes
            // nothing. Without a colour bitmap they are black.
            d[x] = transparent ? 0u : (0xFF000000u | (c ? (c[x] & 0xFFFFFF) : 0));
        }
    }
    cairo_surface_mark_dirty(icon->argb);
    return reinterpret_cast<HICON>(icon);
}
