// Image lists: a row of equally sized images with transparency, kept as
// ARGB surfaces; drawn into a DC with its clip, optionally blended with
// the highlight colour (selected items of list and tree views).
#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <vector>

// Holds one reference to each surface in `images`, so code that drops or replaces an entry has to
// destroy the old surface itself, and the destructor releases what is left. Every image is made at
// `cx` by `cy`, which ImageList_Create sets before any image is added; drawing and icon export
// rely on that.
struct _IMAGELIST {
    uint32_t magic = 0x4B57494C;
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    // With CLR_NONE here, a draw call that passes CLR_DEFAULT paints no background behind the
    // image.
    COLORREF bk = CLR_NONE;
    std::vector<cairo_surface_t*> images; // premultiplied ARGB32, cx x cy
    ~_IMAGELIST()
    {
        for (cairo_surface_t* s : images)
            cairo_surface_destroy(s);
    }
};

namespace {

using namespace winimpl;

// Gives null for a null handle or a tag mismatch, and each caller turns that into its own failure
// value. The tag is read through the handle, so a non-null handle has to point at readable memory.
_IMAGELIST* ListOf(HIMAGELIST h)
{
    return (h != nullptr && h->magic == 0x4B57494C) ? h : nullptr;
}

// The stride counts bytes, so the offset is added before the cast to pixels. `y` is not checked
// and has to lie within the surface.
inline uint32_t* RowOf(cairo_surface_t* s, int y)
{
    return reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
}

// Cairo fills a new image surface with zeros, which is fully transparent here;
// ImageList_SetImageCount relies on that for its blank entries. The caller owns the result.
cairo_surface_t* NewImage(int cx, int cy)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    cairo_surface_flush(s);
    return s;
}

// Cuts a bitmap into images; a pixel is transparent where the mask bitmap
// is white, or where it has the mask colour (when `maskColor` is valid).
std::vector<cairo_surface_t*> Slice(_IMAGELIST* list, BitmapObj* image, BitmapObj* mask, COLORREF maskColor)
{
    std::vector<cairo_surface_t*> out;
    if (image == nullptr || image->surf == nullptr)
        return out;
    image->ImportDib();
    if (mask != nullptr)
        mask->ImportDib();
    // Pending cairo drawing must reach the pixel memory before it is read directly below.
    cairo_surface_flush(image->surf);
    // Only whole images count, but there is at least one: a 40 pixel wide bitmap with `cx` 16
    // gives 2 images and drops the last 8 columns, while a 10 pixel wide one still gives 1.
    int count = std::max(1, image->width / std::max(1, list->cx));
    // COLORREF keeps red in the low byte and the surface keeps it in the high one, so the channels
    // are swapped: RGB(255, 128, 0) becomes 0xFF8000. Without a colour the key is 0xFFFFFFFF,
    // which no pixel can equal because the top byte of `p` is cleared.
    uint32_t key = maskColor == CLR_NONE || maskColor == CLR_DEFAULT
        ? 0xFFFFFFFFu
        : (static_cast<uint32_t>(GetRValue(maskColor)) << 16)
            | (static_cast<uint32_t>(GetGValue(maskColor)) << 8) | GetBValue(maskColor);
    for (int k = 0; k < count; ++k) {
        cairo_surface_t* s = NewImage(list->cx, list->cy);
        for (int y = 0; y < list->cy; ++y) {
            uint32_t* d = RowOf(s, y);
            for (int x = 0; x < list->cx; ++x) {
                int sx = k * list->cx + x;
                // Cells that reach past the bitmap are padded with transparent pixels rather than
                // read out of bounds.
                if (y >= image->height || sx >= image->width) {
                    d[x] = 0;
                    continue;
                }
                uint32_t p = RowOf(image->surf, y)[sx] & 0xFFFFFF;
                bool transparent = p == key;
                // The mask is a strip laid out like the image, hence the same `sx`. Any pixel that
                // is not pure black counts as transparent, and pixels beyond a smaller mask are
                // decided by the key alone.
                if (mask != nullptr && mask->surf != nullptr && y < mask->height && sx < mask->width)
                    transparent = transparent || (RowOf(mask->surf, y)[sx] & 0xFFFFFF) != 0;
                // Alpha is either 0 or 255, so the plain colour is already the premultiplied
                // value.
                d[x] = transparent ? 0u : (0xFF000000u | p);
            }
        }
        // Cairo has to be told about pixels written behind its back before it uses the surface
        // again.
        cairo_surface_mark_dirty(s);
        out.push_back(s);
    }
    return out;
}

// Renders the icon into a new surface of the list's image size, which the caller owns; null when
// the icon has no picture.
cairo_surface_t* FromIcon(_IMAGELIST* list, HICON icon)
{
    IconObj* i = IconOf(icon);
    if (i == nullptr || i->argb == nullptr)
        return nullptr;
    cairo_surface_t* s = NewImage(list->cx, list->cy);
    cairo_t* cr = cairo_create(s);
    // A 32x32 icon in a 16x16 list is scaled by 0.5. The scale has to be set before the source,
    // because cairo fixes the source to the transformation in force at that moment.
    if (i->width != list->cx || i->height != list->cy)
        cairo_scale(cr, static_cast<double>(list->cx) / i->width, static_cast<double>(list->cy) / i->height);
    cairo_set_source_surface(cr, i->argb, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

} // namespace

// The last two arguments have no effect; the vector grows as images are added.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new _IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST h)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return FALSE;
    list->magic = 0;
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h)
{
    _IMAGELIST* list = ListOf(h);
    return list ? static_cast<int>(list->images.size()) : 0;
}

// Shrinking destroys images from the end, growing appends fully transparent ones; the images below
// `count` keep their index.
BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return FALSE;
    while (list->images.size() > count) {
        cairo_surface_destroy(list->images.back());
        list->images.pop_back();
    }
    while (list->images.size() < count)
        list->images.push_back(NewImage(list->cx, list->cy));
    return TRUE;
}

// Returns the index of the first image added, or -1. The mask is used only if the list was created
// with ILC_MASK. The surfaces pass to the list, so `parts` must not release them.
int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return -1;
    std::vector<cairo_surface_t*> parts
        = Slice(list, BitmapOf(image), (list->flags & ILC_MASK) ? BitmapOf(mask) : nullptr, CLR_NONE);
    if (parts.empty())
        return -1;
    int first = static_cast<int>(list->images.size());
    list->images.insert(list->images.end(), parts.begin(), parts.end());
    return first;
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return -1;
    std::vector<cairo_surface_t*> parts = Slice(list, BitmapOf(image), nullptr, mask);
    if (parts.empty())
        return -1;
    int first = static_cast<int>(list->images.size());
    list->images.insert(list->images.end(), parts.begin(), parts.end());
    return first;
}

// A negative index appends. The icon is converted first, so a failed conversion leaves the list
// unchanged, and a surface made for an index past the end has to be destroyed again.
int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return -1;
    cairo_surface_t* s = FromIcon(list, icon);
    if (s == nullptr)
        return -1;
    if (index < 0) {
        list->images.push_back(s);
        return static_cast<int>(list->images.size()) - 1;
    }
    if (index >= static_cast<int>(list->images.size())) {
        cairo_surface_destroy(s);
        return -1;
    }
    cairo_surface_destroy(list->images[static_cast<size_t>(index)]);
    list->images[static_cast<size_t>(index)] = s;
    return index;
}

int ImageList_AddIcon(HIMAGELIST h, HICON icon)
{
    return ImageList_ReplaceIcon(h, -1, icon);
}

BOOL ImageList_Replace(HIMAGELIST h, int index, HBITMAP image, HBITMAP mask)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    // A wide bitmap may yield several images, but only the first takes the slot; the others are
    // released below. The old image is destroyed only once a new one exists.
    std::vector<cairo_surface_t*> parts = Slice(list, BitmapOf(image), BitmapOf(mask), CLR_NONE);
    if (parts.empty())
        return FALSE;
    cairo_surface_destroy(list->images[static_cast<size_t>(index)]);
    list->images[static_cast<size_t>(index)] = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        cairo_surface_destroy(parts[i]);
    return TRUE;
}

// Index -1 empties the list. Removing a single image moves the later ones down by one, so indices
// stored by callers shift.
BOOL ImageList_Remove(HIMAGELIST h, int index)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return FALSE;
    if (index == -1) {
        for (cairo_surface_t* s : list->images)
            cairo_surface_destroy(s);
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    cairo_surface_destroy(list->images[static_cast<size_t>(index)]);
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

BOOL ImageList_DrawEx(
    HIMAGELIST h, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style)
{
    _IMAGELIST* list = ListOf(h);
    DcImpl* dc = DcOf(hdc);
    if (list == nullptr || dc == nullptr || index < 0 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    // Zero or negative means the full size, and larger values are cut to the image: with `cx` 16,
    // a `dx` of 40 gives 16 and a `dx` of 10 gives 10.
    int w = dx > 0 ? std::min(dx, list->cx) : list->cx;
    int ht = dy > 0 ? std::min(dy, list->cy) : list->cy;
    cairo_t* cr = BeginDcDraw(dc);
    // Having no context to draw with counts as success; only bad arguments return FALSE.
    if (cr == nullptr)
        return TRUE;
    // Only the position is converted to device units; the size is used as pixels. The clip
    // confines the cairo_paint calls below, which would otherwise fill the whole target.
    POINT p = LogicalToDevice(dc, x, y);
    cairo_rectangle(cr, p.x, p.y, w, ht);
    cairo_clip(cr);
    cairo_surface_t* img = list->images[static_cast<size_t>(index)];
    if (style & ILD_MASK) {
        // The mask alone: black where the image is opaque, white elsewhere.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_mask_surface(cr, img, p.x, p.y);
        EndDcDraw(dc, cr);
        return TRUE;
    }
    COLORREF background = bk == CLR_DEFAULT ? list->bk : bk;
    if (!(style & ILD_TRANSPARENT) && background != CLR_NONE) {
        SetSourceColor(cr, background);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, img, p.x, p.y);
    cairo_paint(cr);
    // The tint goes through the image's own alpha, so transparent pixels stay untouched. At 25
    // percent, a channel of 200 under a tint of 0 becomes 150. ILD_BLEND50 wins when both flags
    // are set.
    if (style & (ILD_BLEND25 | ILD_BLEND50)) {
        COLORREF blend = (fg == CLR_DEFAULT || fg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : fg;
        cairo_set_source_rgba(cr, GetRValue(blend) / 255.0, GetGValue(blend) / 255.0,
            GetBValue(blend) / 255.0, (style & ILD_BLEND50) ? 0.5 : 0.25);
        cairo_mask_surface(cr, img, p.x, p.y);
    }
    EndDcDraw(dc, cr);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(h, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

// The icon gets its own copy of the pixels, so later changes to the list do not affect it. The
// caller owns the new object.
HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size()))
        return nullptr;
    auto* icon = new IconObj;
    icon->width = list->cx;
    icon->height = list->cy;
    icon->argb = NewImage(list->cx, list->cy);
    cairo_t* cr = cairo_create(icon->argb);
    cairo_set_source_surface(cr, list->images[static_cast<size_t>(index)], 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(icon->argb);
    return reinterpret_cast<HICON>(icon);
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return FALSE;
    if (cx)
        *cx = list->cx;
    if (cy)
        *cy = list->cy;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF color)
{
    _IMAGELIST* list = ListOf(h);
    if (list == nullptr)
        return CLR_NONE;
    COLORREF old = list->bk;
    list->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h)
{
    _IMAGELIST* list = ListOf(h);
    return list ? list->bk : CLR_NONE;
}

HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCSTR name, int cx, int, COLORREF mask)
{
    HBITMAP bmp = LoadBitmap(instance, name);
    BitmapObj* b = BitmapOf(bmp);
    if (b == nullptr)
        return nullptr;
    // The image height is the full height of the bitmap, so the bitmap is read as one row of
    // images `cx` wide.
    HIMAGELIST list
        = ImageList_Create(cx, b->height, mask == CLR_NONE ? ILC_COLOR24 : (ILC_COLOR24 | ILC_MASK), 0, 0);
    if (list != nullptr)
        ImageList_AddMasked(list, bmp, mask);
    // The list holds copies of the pixels, so the bitmap can go whether or not the list was
    // created.
    DeleteObject(bmp);
    return list;
}
