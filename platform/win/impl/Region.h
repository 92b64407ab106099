// A set of pixels made of rectangles (over cairo's region), used for
// update regions, clipping and window regions.
#pragma once

#include "platform/win/WinStructs.h"

#include <cairo.h>

#include <functional>
#include <vector>

namespace winimpl {

class Region {
public:
    Region()
        : m_region(cairo_region_create())
    {
    }
    explicit Region(const RECT& r);
    Region(const Region& other)
        : m_region(cairo_region_copy(other.m_region))
    {
    }
    Region(Region&& other) noexcept
        : m_region(other.m_region)
    {
        other.m_region = cairo_region_create();
    }
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region() { cairo_region_destroy(m_region); }

    bool IsEmpty() const { return cairo_region_is_empty(m_region); }
    void Clear();
    void Set(const RECT& r);
    void Union(const Region& other) { cairo_region_union(m_region, other.m_region); }
    void Union(const RECT& r);
    void Intersect(const Region& other) { cairo_region_intersect(m_region, other.m_region); }
    void Intersect(const RECT& r);
    void Subtract(const Region& other) { cairo_region_subtract(m_region, other.m_region); }
    void Subtract(const RECT& r);
    void Xor(const Region& other) { cairo_region_xor(m_region, other.m_region); }
    void Translate(int dx, int dy) { cairo_region_translate(m_region, dx, dy); }
    bool Contains(int x, int y) const { return cairo_region_contains_point(m_region, x, y); }
    bool Overlaps(const RECT& r) const;
    bool Equals(const Region& other) const { return cairo_region_equal(m_region, other.m_region); }
    RECT Extents() const;
    int Count() const { return cairo_region_num_rectangles(m_region); }
    std::vector<RECT> Rects() const;
    cairo_region_t* Raw() const { return m_region; }

    // Adds the region's rectangles to the current path of `cr`.
    void AddToPath(cairo_t* cr) const;

private:
    cairo_region_t* m_region;
};

// The pixels of a path drawn within `bounds` and filled with antialiasing
// off: a pixel belongs when its centre lies inside, which makes the right
// and bottom edges exclusive as in GDI.
Region PathRegion(const std::function<void(cairo_t*)>& path, const RECT& bounds, bool winding);

} // namespace winimpl
