#include "platform/win/impl/Region.h"

namespace winimpl {

namespace {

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
    if (c.width > 0 && c.height > 0)
        cairo_region_union_rectangle(m_region, &c);
}

void Region::Intersect(const RECT& r)
{
    cairo_rectangle_int_t c = ToCairo(r);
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

void Region::AddToPath(cairo_t* cr) const
{
    int n = cairo_region_num_rectangles(m_region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(m_region, i, &c);
        cairo_rectangle(cr, c.x, c.y, c.width, c.height);
    }
}

} // namespace winimpl
