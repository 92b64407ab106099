#include "platform/scene/SceneRaster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace scene_detail {

namespace {

// Blends an opaque colour over a pixel with coverage 0..256.
inline void blendPixel(uint32_t* p, uint32_t rgb, uint32_t coverage)
{
    if (coverage >= 256) {
        *p = 0xFF000000u | rgb;
        return;
    }
    uint32_t d = *p;
    uint32_t inv = 256 - coverage;
    uint32_t rb = (((rgb & 0xFF00FFu) * coverage + (d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu;
    uint32_t g = (((rgb & 0x00FF00u) * coverage + (d & 0x00FF00u) * inv) >> 8) & 0x00FF00u;
    uint32_t a = ((255u * coverage + (d >> 24) * inv) >> 8) << 24;
    *p = a | rb | g;
}

// The pixels a drawing may reach: the target's, within its clip.
struct PixelBounds {
    int left, top, right, bottom; // right and bottom exclusive

    explicit PixelBounds(const RasterTarget& t)
        : left(std::max(t.clipLeft, 0))
        , top(std::max(t.clipTop, 0))
        , right(std::min(t.clipRight, t.width))
        , bottom(std::min(t.clipBottom, t.height))
    {
    }
};

inline void plot(const RasterTarget& t, const PixelBounds& b, int x, int y, uint32_t rgb, double coverage)
{
    if (x < b.left || y < b.top || x >= b.right || y >= b.bottom || coverage <= 0.0)
        return;
    auto* row = reinterpret_cast<uint32_t*>(t.data + static_cast<size_t>(y) * static_cast<size_t>(t.stride));
    blendPixel(row + x, rgb, static_cast<uint32_t>(coverage * 256.0 + 0.5));
}

// Liang-Barsky clip of a segment to the rectangle [x0, x1] x [y0, y1].
bool clipSegment(
    double& ax, double& ay, double& bx, double& by, double xmin, double ymin, double xmax, double ymax)
{
    double t0 = 0.0, t1 = 1.0;
    double dx = bx - ax, dy = by - ay;
    double p[4] = { -dx, dx, -dy, dy };
    double q[4] = { ax - xmin, xmax - ax, ay - ymin, ymax - ay };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
    }
    double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = nax;
    ay = nay;
    return true;
}

inline double fpart(double v)
{
    return v - std::floor(v);
}

} // namespace

bool RasterTarget::of(cairo_t* cr, int width, int height, RasterTarget& out)
{
    cairo_surface_t* surface = cairo_get_group_target(cr);
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1.0 || m.yy != 1.0 || m.xy != 0.0 || m.yx != 0.0 || m.x0 != 0.0 || m.y0 != 0.0)
        return false;
    double sx = 0.0, sy = 0.0;
    cairo_surface_get_device_offset(surface, &sx, &sy);
    if (sx != 0.0 || sy != 0.0)
        return false;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    if (cx0 > 0.0 || cy0 > 0.0 || cx1 < std::min(w, width) || cy1 < std::min(h, height))
        return false;
    cairo_surface_flush(surface);
    out.data = cairo_image_surface_get_data(surface);
    out.stride = cairo_image_surface_get_stride(surface);
    out.width = std::min(w, width);
    out.height = std::min(h, height);
    return out.data != nullptr;
}

namespace {

// The target pixel of the sprite's top left corner for a symbol centred on
// the pixel that holds (x, y); false for a position no target reaches
// (also NaN), which is drawn nowhere.
inline bool spriteCorner(const Sprite& sprite, double x, double y, int& left, int& top)
{
    constexpr double kReach = 1.0e6;
    if (!(x > -kReach && x < kReach && y > -kReach && y < kReach))
        return false;
    // floor without a library call: the cast truncates towards zero.
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    px -= static_cast<double>(px) > x ? 1 : 0;
    py -= static_cast<double>(py) > y ? 1 : 0;
    left = px - sprite.centre;
    top = py - sprite.centre;
    return true;
}

// A premultiplied pixel over another: each channel of the target scaled by
// 255 - alpha (rounded down, as (c * (255 - alpha)) >> 8) and the sprite's
// added. A premultiplied channel is at most the alpha, so no sum carries
// into the next channel (and none passes 255): the red and blue channels
// are scaled in one multiply, the alpha and green in another.
inline uint32_t over(uint32_t sp, uint32_t dp)
{
    const uint32_t inv = 255 - (sp >> 24);
    const uint32_t rb = (((dp & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((dp >> 8) & 0xFF00FFu) * inv) & 0xFF00FF00u;
    return sp + (rb | ag);
}

} // namespace

void prepareSprite(Sprite& sprite)
{
    sprite.opaque.clear();
    sprite.blended.clear();
    sprite.opaqueRowStart.assign(1, 0);
    sprite.blendedRowStart.assign(1, 0);
    sprite.pixels = nullptr;
    if (sprite.surface == nullptr)
        return;
    cairo_surface_flush(sprite.surface);
    sprite.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sprite.surface));
    sprite.pitch = cairo_image_surface_get_stride(sprite.surface) / static_cast<int>(sizeof(uint32_t));
    if (sprite.pixels == nullptr)
        return;
    for (int r = 0; r < sprite.size; ++r) {
        const uint32_t* row = sprite.pixels + static_cast<size_t>(r) * static_cast<size_t>(sprite.pitch);
        for (int c = 0; c < sprite.size; ++c) {
            const uint32_t a = row[c] >> 24;
            if (a == 0)
                continue;
            (a == 255 ? sprite.opaque : sprite.blended)
                .push_back({ static_cast<uint16_t>(r), static_cast<uint16_t>(c), row[c] });
        }
        sprite.opaqueRowStart.push_back(static_cast<uint32_t>(sprite.opaque.size()));
        sprite.blendedRowStart.push_back(static_cast<uint32_t>(sprite.blended.size()));
    }
}

namespace {

// Puts pixels [p, end) of one of a sprite's lists with the sprite's top left
// corner at target pixel `corner` (an index into the target's pixels, which
// may lie outside them when the sprite is clipped): copied when opaque,
// blended otherwise. One loop over the pixels with nothing to decide per
// pixel: a marker's pixels come a few to a row, and a loop over each row's
// runs costs a mispredicted branch per run, more than the blend itself.
// Only columns in [firstColumn, endColumn) are drawn when Clipped.
template <bool Opaque, bool Clipped>
inline void putPixels(uint32_t* target, ptrdiff_t pitch, ptrdiff_t corner, const SpritePixel* p,
    const SpritePixel* end, int firstColumn, int endColumn)
{
    for (; p != end; ++p) {
        if (Clipped && (p->column < firstColumn || p->column >= endColumn))
            continue;
        uint32_t& d = target[corner + static_cast<ptrdiff_t>(p->row) * pitch + p->column];
        d = Opaque ? p->colour : over(p->colour, d);
    }
}

template <bool Clipped>
inline void putRows(const Sprite& sprite, uint32_t* target, ptrdiff_t pitch, ptrdiff_t corner, int firstRow,
    int endRow, int firstColumn, int endColumn)
{
    const SpritePixel* opaque = sprite.opaque.data();
    putPixels<true, Clipped>(target, pitch, corner, opaque + sprite.opaqueRowStart[static_cast<size_t>(firstRow)],
        opaque + sprite.opaqueRowStart[static_cast<size_t>(endRow)], firstColumn, endColumn);
    const SpritePixel* blended = sprite.blended.data();
    putPixels<false, Clipped>(target, pitch, corner,
        blended + sprite.blendedRowStart[static_cast<size_t>(firstRow)],
        blended + sprite.blendedRowStart[static_cast<size_t>(endRow)], firstColumn, endColumn);
}

// The sprite with its top left corner on target pixel (left, top).
void blitSpriteAt(const RasterTarget& t, const Sprite& sprite, int left, int top)
{
    const int size = sprite.size;
    const PixelBounds b(t);
    if (left >= b.right || top >= b.bottom || left + size <= b.left || top + size <= b.top)
        return;
    // The sprite's rows and columns within the target's drawn rectangle.
    const int firstRow = std::max(b.top - top, 0), endRow = std::min(b.bottom - top, size);
    const int firstColumn = std::max(b.left - left, 0), endColumn = std::min(b.right - left, size);
    auto* target = reinterpret_cast<uint32_t*>(t.data);
    const ptrdiff_t pitch = t.stride / static_cast<ptrdiff_t>(sizeof(uint32_t));
    const ptrdiff_t corner = static_cast<ptrdiff_t>(top) * pitch + left;
    // Rows are cut by picking the lists' stretch; columns (at the target's
    // left and right edges only) pixel by pixel.
    if (firstColumn == 0 && endColumn == size)
        putRows<false>(sprite, target, pitch, corner, firstRow, endRow, 0, size);
    else
        putRows<true>(sprite, target, pitch, corner, firstRow, endRow, firstColumn, endColumn);
}

} // namespace

void blitSprite(const RasterTarget& t, const Sprite& sprite, double x, double y)
{
    int left = 0, top = 0;
    if (sprite.pixels != nullptr && spriteCorner(sprite, x, y, left, top))
        blitSpriteAt(t, sprite, left, top);
}

void blitSprites(const RasterTarget& t, const std::vector<SpriteDraw>& draws)
{
    // 64 rows of a full-HD target are half a megabyte.
    constexpr int kBandRows = 64;
    if (t.height <= 0 || t.width <= 0)
        return;
    const int bands = (t.height + kBandRows - 1) / kBandRows;
    struct Placed {
        const Sprite* sprite;
        int32_t left;
        int32_t top;
    };
    // Kept between calls: the map draws every frame.
    thread_local std::vector<Placed> placed;
    thread_local std::vector<Placed> banded;
    thread_local std::vector<uint32_t> starts;
    placed.clear();
    starts.assign(static_cast<size_t>(bands) + 1, 0);
    const PixelBounds drawn(t);
    // Where each sprite lands and which bands it covers: counted, then
    // listed band by band in the order given.
    for (const SpriteDraw& draw : draws) {
        int left = 0, top = 0;
        const Sprite& sprite = *draw.sprite;
        if (sprite.pixels == nullptr || !spriteCorner(sprite, draw.x, draw.y, left, top))
            continue;
        if (left >= drawn.right || top >= drawn.bottom || left + sprite.size <= drawn.left
            || top + sprite.size <= drawn.top)
            continue;
        placed.push_back({ &sprite, left, top });
        const int b0 = std::max(top, 0) / kBandRows;
        const int b1 = (std::min(top + sprite.size, t.height) - 1) / kBandRows;
        for (int b = b0; b <= b1; ++b)
            ++starts[static_cast<size_t>(b) + 1];
    }
    for (int b = 0; b < bands; ++b)
        starts[static_cast<size_t>(b) + 1] += starts[static_cast<size_t>(b)];
    banded.resize(starts[static_cast<size_t>(bands)]);
    thread_local std::vector<uint32_t> fill;
    fill.assign(starts.begin(), starts.end() - 1);
    for (const Placed& p : placed) {
        const int b0 = std::max(p.top, 0) / kBandRows;
        const int b1 = (std::min(p.top + p.sprite->size, t.height) - 1) / kBandRows;
        for (int b = b0; b <= b1; ++b)
            banded[fill[static_cast<size_t>(b)]++] = { p.sprite, p.left, p.top - b * kBandRows };
    }
    for (int b = 0; b < bands; ++b) {
        const int bandTop = b * kBandRows;
        RasterTarget band = t;
        band.data = t.data + static_cast<ptrdiff_t>(bandTop) * t.stride;
        band.height = std::min(kBandRows, t.height - bandTop);
        band.clipTop = t.clipTop - bandTop;
        band.clipBottom = t.clipBottom - bandTop;
        if (band.clipTop >= band.height || band.clipBottom <= 0)
            continue;
        for (uint32_t k = starts[static_cast<size_t>(b)]; k < starts[static_cast<size_t>(b) + 1]; ++k)
            blitSpriteAt(band, *banded[k].sprite, banded[k].left, banded[k].top);
    }
}

// Xiaolin Wu's line: two pixels across the line at each step, shared by how
// far the line's centre lies from each. Every pixel's share is worked out
// from the whole line, never from where the target's edge cut it: the same
// line drawn on a target placed elsewhere gives the same pixels.
void drawHairline(const RasterTarget& t, double x0, double y0, double x1, double y1, uint32_t rgb)
{
    // Pixel (i, j) covers [i, i+1); its centre is at i + 0.5.
    x0 -= 0.5;
    y0 -= 0.5;
    x1 -= 0.5;
    y1 -= 0.5;
    // The part inside the target, which bounds the steps taken.
    double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (!clipSegment(cx0, cy0, cx1, cy1, -1.0, -1.0, t.width, t.height))
        return;
    bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
        std::swap(cx0, cy0);
        std::swap(cx1, cy1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (cx0 > cx1)
        std::swap(cx0, cx1);
    double dx = x1 - x0, dy = y1 - y0;
    double gradient = dx == 0.0 ? 1.0 : dy / dx;
    auto yAt = [&](double x) { return y0 + gradient * (x - x0); };
    const PixelBounds bounds(t);
    auto put = [&](int a, int b, double c) {
        if (steep)
            plot(t, bounds, b, a, rgb, c);
        else
            plot(t, bounds, a, b, rgb, c);
    };
    // The ends (drawn only where they lie in the target).
    double xend = std::round(x0);
    double yend = yAt(xend);
    double xgap = 1.0 - fpart(x0 + 0.5);
    const double xp1 = xend;
    if (xp1 >= cx0 - 1.0 && xp1 <= cx1 + 1.0) {
        int yp1 = static_cast<int>(std::floor(yend));
        put(static_cast<int>(xp1), yp1, (1.0 - fpart(yend)) * xgap);
        put(static_cast<int>(xp1), yp1 + 1, fpart(yend) * xgap);
    }
    xend = std::round(x1);
    yend = yAt(xend);
    xgap = fpart(x1 + 0.5);
    const double xp2 = xend;
    if (xp2 != xp1 && xp2 >= cx0 - 1.0 && xp2 <= cx1 + 1.0) {
        int yp2 = static_cast<int>(std::floor(yend));
        put(static_cast<int>(xp2), yp2, (1.0 - fpart(yend)) * xgap);
        put(static_cast<int>(xp2), yp2 + 1, fpart(yend) * xgap);
    }
    // The steps between them that the target holds.
    const double first = std::max(xp1 + 1.0, std::floor(cx0) - 1.0);
    const double last = std::min(xp2 - 1.0, std::ceil(cx1) + 1.0);
    for (double x = first; x <= last; x += 1.0) {
        const double intery = yAt(x);
        const double floorY = std::floor(intery);
        const double f = intery - floorY;
        const int y = static_cast<int>(floorY);
        put(static_cast<int>(x), y, 1.0 - f);
        put(static_cast<int>(x), y + 1, f);
    }
}

} // namespace scene_detail
