// The resource table (icons, bitmaps, menus by id), the standard icons and
// cursors, and the Load* functions over them.
#include "platform/win/Resources.h"

#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace winimpl {

namespace {

// A picture kept as premultiplied ARGB pixels (icons) or RGB (bitmaps).
struct Picture {
    // `argb` holds width * height entries, and pixel (x, y) sits at y * width + x with no padding
    // between rows.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // premultiplied, rows from the top
};

// All access goes through `mutex`, which the public functions take; helpers such as NotePainter
// expect it to be held already. It is not recursive, so a function holding it must not call
// another that locks.
struct ResourceTable {
    std::mutex mutex;
    // Pictures are the source data by id; LoadIcon and LoadBitmap build the actual objects from
    // them.
    std::map<UINT, Picture> icons;
    std::map<UINT, Picture> bitmaps;
    std::map<UINT, std::vector<MenuResourceItem>> menus;
    std::map<UINT, std::vector<std::string>> menuTexts; // owns the texts of `menus`
    // The keys share one map: a registered icon uses its plain id, a standard icon sets bit 31 and
    // a standard cursor sets bit 30. The same number can thus stand for three different objects.
    std::map<UINT, IconObj*> sharedIcons; // LoadIcon results, never freed
    // Shared icons of unregistered resources: handles already handed out
    // stay valid.
    std::vector<IconObj*> retiredIcons;
    // The painters registered for each icon (bit 31 clear) and bitmap (bit
    // 31 set) id, kept when the picture is removed.
    std::map<UINT, std::vector<ResourcePainter>> painters;
};

// Records a painter once per key, so a list longer than one means different painters were given
// for the same id. The caller holds the table's mutex.
void NotePainter(ResourceTable& t, UINT key, ResourcePainter painter)
{
    std::vector<ResourcePainter>& seen = t.painters[key];
    if (std::find(seen.begin(), seen.end(), painter) == seen.end())
        seen.push_back(painter);
}

ResourceTable& Table()
{
    // Never destroyed: shared icons and cursors are handed out by handle for
    // the life of the process (window classes keep them until the very end),
    // and the table is what keeps them, reachable, until exit.
    static ResourceTable* t = new ResourceTable;
    return *t;
}

// The stride counts bytes, so it is added before the cast to 32-bit pixels. Callers flush the
// surface before reading or writing through the pointer.
inline uint32_t* RowOf(cairo_surface_t* s, int y)
{
    return reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
}

// Copies a 32-bit image surface into a Picture; the caller keeps ownership of the surface.
Picture FromSurface(cairo_surface_t* s)
{
    Picture p;
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    // Without an alpha channel the top byte of a cairo pixel is undefined, so it is forced to 255
    // below to make the picture opaque.
    bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    p.argb.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.argb[static_cast<size_t>(y * p.width + x)]
                = alpha ? RowOf(s, y)[x] : (RowOf(s, y)[x] | 0xFF000000u);
    return p;
}

// Renders a painter on black and on white: what differs is transparency.
Picture Render(int w, int h, ResourcePainter painter)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<uint32_t> layers[2];
    // The painter runs once per background, so it has to draw the same thing both times; any
    // difference between the passes is read as transparency.
    for (int pass = 0; pass < 2; ++pass) {
        HBITMAP bmp = CreateBitmap(w, h, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all { 0, 0, w, h };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(pass == 0 ? BLACK_BRUSH : WHITE_BRUSH)));
        painter(dc, w, h);
        // The bitmap is taken out of the DC before it is read and deleted, as GDI does not delete
        // a bitmap that is still selected.
        SelectObject(dc, old);
        BitmapObj* b = BitmapOf(bmp);
        cairo_surface_flush(b->surf);
        layers[pass].resize(p.argb.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                layers[pass][static_cast<size_t>(y * w + x)] = RowOf(b->surf, y)[x] & 0xFFFFFF;
        DeleteObject(bmp);
    }
    DeleteDC(dc);
    for (size_t i = 0; i < p.argb.size(); ++i) {
        uint32_t k = layers[0][i], wh = layers[1][i];
        // An untouched pixel is 0 on black and 255 on white, so diff is 255 and alpha 0; an opaque
        // one is equal on both, giving alpha 255. Half-covered red reads 800000 on black and
        // FF7F7F on white: diff is 127, alpha 128, and the stored pixel 0x80800000. The largest
        // difference of the three channels decides.
        int diff = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            diff = std::max(
                diff, static_cast<int>((wh >> shift) & 0xFF) - static_cast<int>((k >> shift) & 0xFF));
        // The clamp covers painters whose result is darker on white than on black, for example by
        // inverting the background.
        uint32_t a = static_cast<uint32_t>(255 - std::clamp(diff, 0, 255));
        // On black the painted colour is already multiplied by its alpha.
        uint32_t r = std::min((k >> 16) & 0xFF, a), g = std::min((k >> 8) & 0xFF, a),
                 bl = std::min(k & 0xFF, a);
        p.argb[i] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
    return p;
}

// Returns a new surface that the caller has to destroy or hand on. The pixels can be copied
// straight across because Picture and ARGB32 are both premultiplied.
cairo_surface_t* SurfaceOf(const Picture& p)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_surface_flush(s);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            RowOf(s, y)[x] = p.argb[static_cast<size_t>(y * p.width + x)];
    // Tells cairo that the pixels were changed behind its back, so it drops whatever it had cached
    // for the surface.
    cairo_surface_mark_dirty(s);
    return s;
}

// Builds a new icon, scaled when a size is asked for. A cx or cy of 0 or less keeps the picture's
// own size on that axis alone, so a 32x32 picture with cx 16 and cy 0 becomes 16x32.
IconObj* IconFromPicture(const Picture& p, int cx, int cy)
{
    auto* icon = new IconObj;
    icon->width = cx > 0 ? cx : p.width;
    icon->height = cy > 0 ? cy : p.height;
    cairo_surface_t* src = SurfaceOf(p);
    if (icon->width == p.width && icon->height == p.height) {
        // The icon takes over the surface here, whereas the scaling branch has to destroy it after
        // use.
        icon->argb = src;
    } else {
        icon->argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon->width, icon->height);
        cairo_t* cr = cairo_create(icon->argb);
        // The scale has to be set before the source, because cairo fixes a pattern's position and
        // scale by the matrix in force when it is set. For 32 to 16 pixels the factor is 0.5.
        cairo_scale(
            cr, static_cast<double>(icon->width) / p.width, static_cast<double>(icon->height) / p.height);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(src);
    }
    return icon;
}

// Creates a new bitmap on each call. Blending happens here and not at registration, so the table
// keeps the transparency and the current button face colour is used.
HBITMAP BitmapFromPicture(const Picture& p)
{
    HBITMAP bmp = CreateBitmap(p.width, p.height, 1, 32, nullptr);
    BitmapObj* b = BitmapOf(bmp);
    if (b == nullptr)
        return nullptr;
    cairo_surface_flush(b->surf);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint32_t v = p.argb[static_cast<size_t>(y * p.width + x)];
            uint32_t a = v >> 24;
            // Over the button face, as a bitmap resource has no transparency.
            if (a < 255) {
                COLORREF face = GetSysColor(COLOR_BTNFACE);
                // The channel is already multiplied by alpha, so only the background needs
                // weighting. With alpha 128, red 128 and a face value of 240 the sum is 128 + 127
                // * 240 / 255 = 247. A premultiplied channel is at most alpha, so the result
                // cannot exceed 255 and spill into the next channel.
                uint32_t r = ((v >> 16) & 0xFF) + (255 - a) * GetRValue(face) / 255;
                uint32_t g = ((v >> 8) & 0xFF) + (255 - a) * GetGValue(face) / 255;
                uint32_t bl = (v & 0xFF) + (255 - a) * GetBValue(face) / 255;
                v = (r << 16) | (g << 8) | bl;
            }
            RowOf(b->surf, y)[x] = v | 0xFF000000u;
        }
    cairo_surface_mark_dirty(b->surf);
    b->ExportDib();
    return bmp;
}

// Turns a resource name into a number. Accepted are an integer packed into the pointer and a
// string such as "#123", which gives 123; other strings and null return false and leave *id alone,
// and the Load functions then return null.
bool IdOf(LPCSTR name, UINT* id)
{
    if (name == nullptr)
        return false;
    // This test must come before name[0] is read, since a packed integer is not an address that
    // can be followed.
    if (IS_INTRESOURCE(name)) {
        *id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] == '#') {
        *id = static_cast<UINT>(std::strtoul(name + 1, nullptr, 10));
        return true;
    }
    return false;
}

// ---- standard icons and cursors ----------------------------------------------

void Circle(cairo_t* cr, double r, double g, double b)
{
    // Centre 16 and radius 14 leave a margin of two pixels in the 32x32 picture.
    cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, r, g, b);
    // Keeps the path after filling, so the same circle can be stroked as the outline.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws a character centred by its visible ink instead of its advance width, around x 16 and y 17.
void Glyph(cairo_t* cr, const char* text, double r, double g, double b)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // The bearings are the offset from the text origin to the ink, so they are subtracted. With
    // width 10 and x_bearing 1 the origin is 16 - 5 - 1 = 10, and the ink runs from 11 to 21.
    cairo_move_to(cr, 16 - e.width / 2 - e.x_bearing, 17 - e.height / 2 - e.y_bearing);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_show_text(cr, text);
}

// Draws a new 32x32 icon and marks it shared. LoadIcon stores the result, so this runs once for
// each standard id it is asked for; ids without a case of their own get the application window.
IconObj* StandardIcon(UINT id)
{
    auto* icon = new IconObj;
    icon->width = icon->height = 32;
    icon->shared = true;
    icon->argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(icon->argb);
    switch (id) {
    case 32513: // error
        Circle(cr, 0.85, 0.1, 0.1);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3.5);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 10);
        cairo_line_to(cr, 10, 22);
        cairo_stroke(cr);
        break;
    case 32514: // question
        Circle(cr, 0.1, 0.3, 0.85);
        Glyph(cr, "?", 1, 1, 1);
        break;
    case 32515: // warning
        cairo_move_to(cr, 16, 2);
        cairo_line_to(cr, 30, 29);
        cairo_line_to(cr, 2, 29);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 0.85, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Glyph(cr, "!", 0, 0, 0);
        break;
    case 32516: // information
        Circle(cr, 0.1, 0.3, 0.85);
        Glyph(cr, "i", 1, 1, 1);
        break;
    default: // application
        // The half-pixel coordinates put the one-pixel outline exactly on pixel columns 3 and 28,
        // so it stays sharp. The title bar below spans 4 to 28 and fits just inside it.
        cairo_rectangle(cr, 3.5, 5.5, 25, 21);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, 4, 6, 24, 5);
        cairo_set_source_rgb(cr, 0, 0, 0.5);
        cairo_fill(cr);
        break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(icon->argb);
    return icon;
}

// Draws a new shared 32x32 cursor. Several ids end up with the arrow picture, so cursorId is what
// still tells them apart.
IconObj* StandardCursor(UINT id)
{
    auto* c = new IconObj;
    c->width = c->height = 32;
    c->shared = true;
    c->cursor = true;
    c->cursorId = static_cast<int>(id);
    c->argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(c->argb);
    cairo_set_line_width(cr, 1);
    switch (id) {
    case 32513: // I-beam
        // The stroke at x 4.5 covers pixel column 4 from row 0 to 15, and the hot spot lies
        // halfway down it.
        c->hotspot = POINT { 4, 8 };
        cairo_move_to(cr, 4.5, 0);
        cairo_line_to(cr, 4.5, 16);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        break;
    case 32515: // cross
        // Both lines run through 8.5 and so cover pixel 8, which makes (8, 8) the pixel where they
        // cross.
        c->hotspot = POINT { 8, 8 };
        cairo_move_to(cr, 8.5, 0);
        cairo_line_to(cr, 8.5, 17);
        cairo_move_to(cr, 0, 8.5);
        cairo_line_to(cr, 17, 8.5);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        break;
    default: // the arrow stands for the others in pictures
        cairo_move_to(cr, 0.5, 0.5);
        cairo_line_to(cr, 0.5, 16.5);
        cairo_line_to(cr, 4.5, 12.5);
        cairo_line_to(cr, 7.5, 18.5);
        cairo_line_to(cr, 9.5, 17.5);
        cairo_line_to(cr, 6.5, 11.5);
        cairo_line_to(cr, 11.5, 11.5);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(c->argb);
    return c;
}

// The icon and cursor ranges overlap from 32512 to 32516, so an id alone does not tell which is
// meant: 32513 is the error icon here and the I-beam for cursors.
bool IsStandardIconId(UINT id)
{
    return id >= 32512 && id <= 32517;
}
bool IsStandardCursorId(UINT id)
{
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651);
}

} // namespace

} // namespace winimpl

using namespace winimpl;

BOOL RegisterIconResource(UINT id, int width, int height, ResourcePainter painter)
{
    if (width <= 0 || height <= 0 || painter == nullptr)
        return FALSE;
    // Rendering happens before the lock is taken, because the painter is the caller's code and
    // would deadlock if it called a Load or Register function while the mutex was held.
    Picture p = Render(width, height, painter);
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().icons[id] = std::move(p);
    NotePainter(Table(), id, painter);
    return TRUE;
}

// Keeps the picture already stored for an id and does not run the painter then. The painter is
// still noted, which lets ResourceIdsOfSeveralPainters report ids claimed by more than one.
BOOL RegisterIconResourceIfNew(UINT id, int width, int height, ResourcePainter painter)
{
    if (width <= 0 || height <= 0 || painter == nullptr)
        return FALSE;
    {
        // The inner block releases the mutex before RegisterIconResource takes it again.
        std::lock_guard<std::mutex> lock(Table().mutex);
        if (Table().icons.count(id) != 0) {
            NotePainter(Table(), id, painter);
            return TRUE;
        }
    }
    return RegisterIconResource(id, width, height, painter);
}

// Returns the ids in map order: icons come first, as their keys lack bit 31, then bitmaps.
// Clearing that bit gives back the plain id, so a number that clashes in both groups is listed
// twice.
std::vector<UINT> ResourceIdsOfSeveralPainters()
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    std::vector<UINT> ids;
    for (const auto& [key, painters] : Table().painters)
        if (painters.size() > 1)
            ids.push_back(key & 0x7FFFFFFFu);
    return ids;
}

// Takes pixels with straight, not premultiplied, alpha and copies them, so the caller may free the
// array afterwards.
BOOL RegisterIconPixels(UINT id, int width, int height, const DWORD* argb)
{
    if (width <= 0 || height <= 0 || argb == nullptr)
        return FALSE;
    Picture p;
    p.width = width;
    p.height = height;
    p.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < p.argb.size(); ++i) {
        uint32_t v = argb[i], a = v >> 24;
        // Multiplies each channel by alpha to match Picture's format: 0x80FF0000 has red 255 * 128
        // / 255 = 128 and is stored as 0x80800000.
        uint32_t r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
        p.argb[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().icons[id] = std::move(p);
    return TRUE;
}

BOOL RegisterBitmapResource(UINT id, int width, int height, ResourcePainter painter)
{
    if (width <= 0 || height <= 0 || painter == nullptr)
        return FALSE;
    Picture p = Render(width, height, painter);
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().bitmaps[id] = std::move(p);
    // Bit 31 keeps bitmap painters apart from those of an icon with the same id.
    NotePainter(Table(), 0x80000000u | id, painter);
    return TRUE;
}

// Ignores the top byte of the input and stores every pixel as opaque, so BitmapFromPicture never
// blends these.
BOOL RegisterBitmapPixels(UINT id, int width, int height, const DWORD* rgb)
{
    if (width <= 0 || height <= 0 || rgb == nullptr)
        return FALSE;
    Picture p;
    p.width = width;
    p.height = height;
    p.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < p.argb.size(); ++i)
        p.argb[i] = 0xFF000000u | (rgb[i] & 0xFFFFFF);
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().bitmaps[id] = std::move(p);
    return TRUE;
}

// Reads the PNG at once, so the file is not needed later. Any type other than IMAGE_BITMAP goes
// into the icon table.
BOOL RegisterImageFile(UINT id, LPCSTR pngPath, UINT type)
{
    if (pngPath == nullptr)
        return FALSE;
    cairo_surface_t* s = cairo_image_surface_create_from_png(pngPath);
    // Cairo reports a missing or broken file through an error surface and not a null pointer, and
    // that surface is released like any other.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return FALSE;
    }
    Picture p = FromSurface(s);
    cairo_surface_destroy(s);
    std::lock_guard<std::mutex> lock(Table().mutex);
    if (type == IMAGE_BITMAP)
        Table().bitmaps[id] = std::move(p);
    else
        Table().icons[id] = std::move(p);
    return TRUE;
}

// Keeps its own copy of the items and their texts, so the caller's array may go away after the
// call. An existing menu with the same id is replaced.
BOOL RegisterMenuResource(UINT id, const MenuResourceItem* items, int count)
{
    if (items == nullptr || count <= 0)
        return FALSE;
    std::vector<std::string> texts;
    std::vector<MenuResourceItem> copy(items, items + count);
    texts.reserve(static_cast<size_t>(count));
    for (MenuResourceItem& item : copy) {
        // An empty string is stored for a null text as well, to keep the index of a text equal to
        // that of its item.
        texts.push_back(item.text ? item.text : "");
        item.text = nullptr;
    }
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().menuTexts[id] = std::move(texts);
    std::vector<MenuResourceItem>& stored = Table().menus[id] = std::move(copy);
    // The pointers are set once the strings sit in the table, and they stay valid until the id is
    // registered again or removed. A null text stays null, so LoadMenu can tell it from an empty
    // one.
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i].text = items[i].text ? Table().menuTexts[id][i].c_str() : nullptr;
    return TRUE;
}

// Removes the id from every kind of resource. Standard icons and cursors are not affected, since
// their keys carry an extra bit, and the notes about painters remain.
void UnregisterResource(UINT id)
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().icons.erase(id);
    Table().bitmaps.erase(id);
    Table().menus.erase(id);
    Table().menuTexts.erase(id);
    // A shared icon already handed out stays valid.
    auto shared = Table().sharedIcons.find(id);
    if (shared != Table().sharedIcons.end()) {
        // Moving the icon out of the lookup map makes a later LoadIcon build a new one from
        // whatever is registered then, while the old object lives on for those who hold its
        // handle.
        Table().retiredIcons.push_back(shared->second);
        Table().sharedIcons.erase(shared);
    }
}

// Returns the same shared handle on repeated calls for an id. The mutex is held from the lookup to
// the insertion, so two threads cannot both create the icon.
HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    UINT id = 0;
    if (!IdOf(name, &id))
        return nullptr;
    std::lock_guard<std::mutex> lock(Table().mutex);
    ResourceTable& t = Table();
    // Standard pictures are chosen only for a null instance. With an instance the same number is
    // looked up among the registered icons.
    bool standard = instance == nullptr && IsStandardIconId(id);
    UINT key = standard ? 0x80000000u | id : id;
    auto cached = t.sharedIcons.find(key);
    if (cached != t.sharedIcons.end())
        return reinterpret_cast<HICON>(cached->second);
    IconObj* icon = nullptr;
    if (standard) {
        icon = StandardIcon(id);
    } else {
        auto it = t.icons.find(id);
        if (it == t.icons.end())
            return nullptr;
        icon = IconFromPicture(it->second, 0, 0);
        icon->shared = true;
    }
    t.sharedIcons[key] = icon;
    return reinterpret_cast<HICON>(icon);
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    UINT id = 0;
    if (!IdOf(name, &id))
        return nullptr;
    // Ids outside the standard range fall back to the registered icons when an instance is given,
    // and fail without one. Standard ids give the standard cursor either way. This happens before
    // the lock below because LoadIcon takes the same mutex.
    if (instance != nullptr && !IsStandardCursorId(id))
        return reinterpret_cast<HCURSOR>(LoadIcon(instance, name));
    if (!IsStandardCursorId(id))
        return nullptr;
    std::lock_guard<std::mutex> lock(Table().mutex);
    UINT key = 0x40000000u | id;
    auto cached = Table().sharedIcons.find(key);
    if (cached != Table().sharedIcons.end())
        return reinterpret_cast<HCURSOR>(cached->second);
    IconObj* c = StandardCursor(id);
    Table().sharedIcons[key] = c;
    return reinterpret_cast<HCURSOR>(c);
}

// Each call makes a separate bitmap that belongs to the caller, in contrast to the shared results
// of LoadIcon.
HBITMAP LoadBitmap(HINSTANCE, LPCSTR name)
{
    UINT id = 0;
    if (!IdOf(name, &id))
        return nullptr;
    Picture p;
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        auto it = Table().bitmaps.find(id);
        if (it == Table().bitmaps.end())
            return nullptr;
        // Copies the picture so that the bitmap can be built after the mutex is released.
        p = it->second;
    }
    return BitmapFromPicture(p);
}

// Loads from a PNG file or from the table, depending on LR_LOADFROMFILE. The size arguments matter
// for icons, and for cursors read from a file; bitmaps keep their own size, and table cursors come
// from LoadCursor as they are.
void* LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (flags & LR_LOADFROMFILE) {
        // The name has to be a path here, so a packed integer id is refused before it is used as a
        // string.
        if (name == nullptr || IS_INTRESOURCE(name))
            return nullptr;
        cairo_surface_t* s = cairo_image_surface_create_from_png(name);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        Picture p = FromSurface(s);
        cairo_surface_destroy(s);
        if (type == IMAGE_BITMAP)
            return BitmapFromPicture(p);
        IconObj* icon = IconFromPicture(p, cx, cy);
        icon->cursor = type == IMAGE_CURSOR;
        return icon;
    }
    if (type == IMAGE_BITMAP)
        return LoadBitmap(instance, name);
    if (type == IMAGE_CURSOR)
        return LoadCursor(instance, name);
    // Fills in the system icon size for an axis left at 0; without this flag 0 means the picture's
    // own size.
    if (flags & LR_DEFAULTSIZE) {
        cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    }
    HICON shared = LoadIcon(instance, name);
    IconObj* base = IconOf(shared);
    if (base == nullptr)
        return nullptr;
    // The shared handle is returned only if the caller asked for sharing and the size fits, where
    // 0 fits any size. A 16x16 request for a 32x32 icon gets a scaled copy even with LR_SHARED.
    if ((flags & LR_SHARED) && (cx == 0 || cx == base->width) && (cy == 0 || cy == base->height))
        return shared;
    // A private copy of the requested size, freed with DestroyIcon.
    Picture p = FromSurface(base->argb);
    return IconFromPicture(p, cx, cy);
}

// Builds a new menu tree from the flat item list. A popup item opens a level, and MF_END closes
// the current one after its own item was added.
HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    UINT id = 0;
    if (!IdOf(name, &id))
        return nullptr;
    std::vector<MenuResourceItem> items;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        auto it = Table().menus.find(id);
        if (it == Table().menus.end())
            return nullptr;
        items = it->second;
        // The texts are copied too, because item.text points into the table, which may change once
        // the mutex is released. Below, that pointer is only tested for null and the string is
        // read from this copy.
        texts = Table().menuTexts[id];
    }
    HMENU top = CreateMenu();
    // The last entry is the menu being filled. For File (popup), Open, Exit with MF_END, Help
    // (popup): File's submenu is pushed, Open and Exit go into it, Exit pops it, and Help is
    // appended to the top menu again.
    std::vector<HMENU> stack { top };
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuResourceItem& item = items[i];
        const char* text = item.text ? texts[i].c_str() : nullptr;
        if (item.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            // The submenu is attached while still empty; its items arrive through the handle on
            // the stack.
            AppendMenu(stack.back(), (item.flags & ~static_cast<UINT>(MF_END)) | MF_POPUP,
                reinterpret_cast<UINT_PTR>(sub), text);
            stack.push_back(sub);
            continue;
        }
        if (item.flags & MF_END) {
            // An entry with neither text nor id is a bare end mark: it closes the level without
            // adding an item.
            if (item.text != nullptr || item.id != 0)
                AppendMenu(stack.back(), item.flags & ~static_cast<UINT>(MF_END), item.id, text);
            // The top menu is never popped, so stack.back() stays valid even when the list ends
            // with an extra MF_END.
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        AppendMenu(stack.back(), item.flags, item.id, text);
    }
    return top;
}
