#include "platform/scene/SceneRaster.h"

#include <algorithm>
#include <cmath>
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

inline void plot(const RasterTarget& t, int x, int y, uint32_t rgb, double coverage)
{
    if (x < 0 || y < 0 || x >= t.width || y >= t.height || coverage <= 0.0)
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

void blitSprite(const RasterTarget& t, const Sprite& sprite, float x, float y)
{
    // The symbol's centre lands on the centre of the pixel holding (x, y).
    int left = static_cast<int>(std::floor(x)) - sprite.centre;
    int top = static_cast<int>(std::floor(y)) - sprite.centre;
    int size = sprite.size;
    if (left >= t.width || top >= t.height || left + size <= 0 || top + size <= 0)
        return;
    const uint8_t* src = cairo_image_surface_get_data(sprite.surface);
    int srcStride = cairo_image_surface_get_stride(sprite.surface);
    int r0 = top < 0 ? -top : 0;
    int r1 = top + size > t.height ? t.height - top : size;
    int c0 = left < 0 ? -left : 0;
    int c1 = left + size > t.width ? t.width - left : size;
    for (int r = r0; r < r1; ++r) {
        const auto* s = reinterpret_cast<const uint32_t*>(
            src + static_cast<size_t>(r) * static_cast<size_t>(srcStride));
        auto* d = reinterpret_cast<uint32_t*>(
                      t.data + static_cast<size_t>(top + r) * static_cast<size_t>(t.stride))
            + left;
        for (int c = c0; c < c1; ++c) {
            uint32_t sp = s[c];
            uint32_t a = sp >> 24;
            if (a == 0)
                continue;
            if (a == 255) {
                d[c] = sp;
                continue;
            }
            uint32_t dp = d[c];
            uint32_t inv = 255 - a;
            uint32_t rb = (sp & 0xFF00FFu) + ((((dp & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu);
            uint32_t g = (sp & 0x00FF00u) + ((((dp & 0x00FF00u) * inv) >> 8) & 0x00FF00u);
            uint32_t al = a + ((((dp >> 24) * inv) >> 8));
            d[c] = (std::min(al, 255u) << 24) | (rb & 0xFF00FFu) | (g & 0x00FF00u);
        }
    }
}

// Xiaolin Wu's line: two pixels across the line at each step, shared by how
// far the line's centre lies from each.
void drawHairline(const RasterTarget& t, double x0, double y0, double x1, double y1, uint32_t rgb)
{
    // Pixel (i, j) covers [i, i+1); its centre is at i + 0.5.
    x0 -= 0.5;
    y0 -= 0.5;
    x1 -= 0.5;
    y1 -= 0.5;
    if (!clipSegment(x0, y0, x1, y1, -1.0, -1.0, t.width, t.height))
        return;
    bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    double dx = x1 - x0, dy = y1 - y0;
    double gradient = dx == 0.0 ? 1.0 : dy / dx;
    auto put = [&](int a, int b, double c) {
        if (steep)
            plot(t, b, a, rgb, c);
        else
            plot(t, a, b, rgb, c);
    };
    // First end point.
    double xend = std::round(x0);
    double yend = y0 + gradient * (xend - x0);
    double xgap = 1.0 - fpart(x0 + 0.5);
    int xp1 = static_cast<int>(xend);
    int yp1 = static_cast<int>(std::floor(yend));
    put(xp1, yp1, (1.0 - fpart(yend)) * xgap);
    put(xp1, yp1 + 1, fpart(yend) * xgap);
    double intery = yend + gradient;
    // Second end point.
    xend = std::round(x1);
    yend = y1 + gradient * (xend - x1);
    xgap = fpart(x1 + 0.5);
    int xp2 = static_cast<int>(xend);
    int yp2 = static_cast<int>(std::floor(yend));
    if (xp2 != xp1) {
        put(xp2, yp2, (1.0 - fpart(yend)) * xgap);
        put(xp2, yp2 + 1, fpart(yend) * xgap);
    }
    for (int x = xp1 + 1; x < xp2; ++x) {
        int y = static_cast<int>(std::floor(intery));
        double f = intery - y;
        put(x, y, 1.0 - f);
        put(x, y + 1, f);
        intery += gradient;
    }
}

} // namespace scene_detail
