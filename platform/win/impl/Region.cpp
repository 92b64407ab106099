/*
 * Implements pixel regions on top of cairo's region type, converting between edge-based RECTs and
 * cairo's origin-and-size rectangles at every boundary. A Region owns exactly one cairo region,
 * and operations that replace it destroy the old one first. PathRegion goes the other way from
 * shapes to regions: it rasterises a path into a mask and collects the covered pixels row by row.
 */
#include "platform/win/impl/Region.h"

#include <cstddef>
#include <cstdint>

namespace winimpl {

namespace {

// An inverted RECT gets size 0 instead of a negative size, so callers can treat it as empty: left
// 10, right 4 gives width 0.
cairo_rectangle_int_t ToCairo(const RECT& r)
{
    cairo_rectangle_int_t c;
    c.x = r.left;
    c.y = r.top;
    c.width = r.right > r.left ? r.right - r.left : 0;
    c.height = r.bottom > r.top ? r.bottom - r.top : 0;
    return c;
}

} // namespace

Region::Region(const RECT& r)
{
    cairo_rectangle_int_t c = ToCairo(r);
    m_region = cairo_region_create_rectangle(&c);
}

Region& Region::operator=(const Region& other)
{
    // Without this test self-assignment would destroy the region and then copy from it.
    if (this != &other) {
        cairo_region_destroy(m_region);
        m_region = cairo_region_copy(other.m_region);
    }
    return *this;
}

Region& Region::operator=(Region&& other) noexcept
{
    if (this != &other) {
        cairo_region_destroy(m_region);
        m_region = other.m_region;
        // The source gets a fresh empty region, so it can still be used and its destructor has
        // something valid to destroy.
        other.m_region = cairo_region_create();
    }
    return *this;
}

void Region::Clear()
{
    cairo_region_destroy(m_region);
    m_region = cairo_region_create();
}

void Region::Set(const RECT& r)
{
    cairo_region_destroy(m_region);
    cairo_rectangle_int_t c = ToCairo(r);
    m_region = cairo_region_create_rectangle(&c);
}

void Region::Union(const RECT& r)
{
    cairo_rectangle_int_t c = ToCairo(r);
    // Adding an empty rectangle changes nothing, so cairo is not called.
    if (c.width > 0 && c.height > 0)
        cairo_region_union_rectangle(m_region, &c);
}

void Region::Intersect(const RECT& r)
{
    cairo_rectangle_int_t c = ToCairo(r);
    // No shortcut for an empty rectangle here: intersecting with nothing has to empty the region.
    cairo_region_intersect_rectangle(m_region, &c);
}

void Region::Subtract(const RECT& r)
{
    cairo_rectangle_int_t c = ToCairo(r);
    if (c.width > 0 && c.height > 0)
        cairo_region_subtract_rectangle(m_region, &c);
}

bool Region::Overlaps(const RECT& r) const
{
    cairo_rectangle_int_t c = ToCairo(r);
    if (c.width == 0 || c.height == 0)
        return false;
    // Partial and full cover both count as overlap.
    return cairo_region_contains_rectangle(m_region, &c) != CAIRO_REGION_OVERLAP_OUT;
}

RECT Region::Extents() const
{
    cairo_rectangle_int_t c;
    cairo_region_get_extents(m_region, &c);
    return RECT { c.x, c.y, c.x + c.width, c.y + c.height };
}

std::vector<RECT> Region::Rects() const
{
    std::vector<RECT> out;
    int n = cairo_region_num_rectangles(m_region);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(m_region, i, &c);
        out.push_back(RECT { c.x, c.y, c.x + c.width, c.y + c.height });
    }
    return out;
}

// Appends to the path and leaves clipping or filling to the caller.
void Region::AddToPath(cairo_t* cr) const
{
    int n = cairo_region_num_rectangles(m_region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(m_region, i, &c);
        cairo_rectangle(cr, c.x, c.y, c.width, c.height);
    }
}

Region PathRegion(const std::function<void(cairo_t*)>& path, const RECT& bounds, bool winding)
{
    Region out;
    int w = bounds.right - bounds.left;
    int h = bounds.bottom - bounds.top;
    if (w <= 0 || h <= 0)
        return out;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // Moves the corner of `bounds` to the mask's origin, so `path` can draw in the caller's
    // coordinates.
    cairo_translate(cr, -bounds.left, -bounds.top);
    path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(mask);
    const uint8_t* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which can be more than w because cairo pads them.
        const uint8_t* row = data + static_cast<ptrdiff_t>(y) * stride;
        int x = 0;
        while (x < w) {
            while (x < w && row[x] < 128)
                ++x;
            // Each run of set pixels becomes a rectangle one row high. With bounds.left = 10 and a
            // row of 0 0 255 255 0, start is 2 and x stops at 4, giving columns 12 up to but
            // excluding 14.
            int start = x;
            while (x < w && row[x] >= 128)
                ++x;
            if (x > start)
                out.Union(RECT { bounds.left + start, bounds.top + y, bounds.left + x, bounds.top + y + 1 });
        }
    }
    cairo_surface_destroy(mask);
    return out;
}

} // namespace winimpl
