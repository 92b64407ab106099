/*
 * Sorts a TIN's triangles into a uniform grid of cells, so that finding the one under a position
 * means testing a few candidates. A triangle is entered in each cell its bounding box touches, and
 * a lookup returns one cell's entries, which the caller still has to test. Entries are places in
 * the surface's neighbour lists, so they mean something only while those lists stand as they were
 * at build.
 */
#include "surfaces/engine/tin_index.h"

#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"

#include <algorithm>

void tin_index::clear()
{
    m_owner = nullptr;
    m_linex = m_line = nullptr;
    m_np = m_nt = 0;
    m_nx = m_ny = 0;
    m_start.clear();
    m_start.shrink_to_fit();
    m_refs.clear();
    m_refs.shrink_to_fit();
}

int tin_index::cell_x(double x) const
{
    // Floor rather than a cast, which would pull positions just below the origin into cell 0: with
    // m_x0 = 100 and m_cw = 5, x = 99 gives -1 and x = 112 gives 2. Limiting before the cast keeps
    // far positions within int.
    const double c = std::floor((x - m_x0) / m_cw);
    return c < 0 ? -1 : c >= m_nx ? m_nx : static_cast<int>(c);
}

int tin_index::cell_y(double y) const
{
    const double c = std::floor((y - m_y0) / m_ch);
    return c < 0 ? -1 : c >= m_ny ? m_ny : static_cast<int>(c);
}

void tin_index::build(const surf* s, bool visible_only)
{
    clear();
    if (s == nullptr || s->point == nullptr || s->linex == nullptr || s->line == nullptr || s->np < 3)
        return;
    m_owner = s;
    m_linex = s->linex;
    m_line = s->line;
    m_np = s->np;
    m_nt = s->nt;
    const lf_point* p = s->point;
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (uint32_t i = 1; i < s->np; ++i) {
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
    }
    const bool visibility = visible_only && (s->flags & SURF_OWN_VISIBILITY) != 0 && s->own != nullptr;
    std::vector<tin_triangle_ref> triangles;
    lf_reserve_huge(triangles, size_t(s->np) * 2);
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k)
            if (!visibility || !tin_triangle_hidden(s, i, k))
                triangles.push_back({ i, k });
    // About two triangles a cell, the cells as square as the extent allows.
    const double w = std::max(x1 - x0, 1e-300), h = std::max(y1 - y0, 1e-300);
    const double cells = std::max(1.0, double(triangles.size()) / 2);
    // 20000 triangles ask for 10000 cells; on an extent four times as wide as high that is 200 by
    // 50.
    double nx = std::sqrt(cells * w / h), ny = cells / std::max(nx, 1.0);
    nx = std::clamp(nx, 1.0, 16384.0);
    ny = std::clamp(ny, 1.0, 16384.0);
    m_nx = static_cast<int>(nx);
    m_ny = static_cast<int>(ny);
    m_x0 = x0;
    m_y0 = y0;
    // A hair wider than the extent, so that its far edge falls in a cell.
    m_cw = w / m_nx * (1 + 1e-12);
    m_ch = h / m_ny * (1 + 1e-12);
    // Written as negated tests so that a NaN size also ends in an empty index.
    if (!(m_cw > 0) || !(m_ch > 0) || !std::isfinite(m_cw) || !std::isfinite(m_ch)) {
        clear();
        return;
    }
    const size_t total = size_t(m_nx) * size_t(m_ny);
    std::vector<uint32_t> count(total + 1, 0);
    auto span = [&](const tin_triangle_ref& t, int& cx0, int& cx1, int& cy0, int& cy1) {
        const lf_point& a = p[t.apex];
        const lf_point& b = p[s->line[t.position - 1]];
        const lf_point& c = p[s->line[t.position]];
        cx0 = std::max(0, cell_x(std::min({ a.x, b.x, c.x })));
        cx1 = std::min(m_nx - 1, cell_x(std::max({ a.x, b.x, c.x })));
        cy0 = std::max(0, cell_y(std::min({ a.y, b.y, c.y })));
        cy1 = std::min(m_ny - 1, cell_y(std::max({ a.y, b.y, c.y })));
    };
    for (const tin_triangle_ref& t : triangles) {
        int cx0, cx1, cy0, cy1;
        span(t, cx0, cx1, cy0, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                ++count[size_t(cy) * m_nx + cx];
    }
    // Running sums make each cell a range of m_refs: counts 2, 0, 3 give starts 0, 2, 2, 5, so the
    // middle cell is empty.
    m_start.assign(total + 1, 0);
    for (size_t c = 0; c < total; ++c)
        m_start[c + 1] = m_start[c] + count[c];
    lf_reserve_huge(m_refs, m_start[total]);
    m_refs.resize(m_start[total]);
    // Write cursors, one a cell; this pass must visit the same cells as the counting pass to fill
    // each range exactly.
    std::vector<uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (const tin_triangle_ref& t : triangles) {
        int cx0, cx1, cy0, cy1;
        span(t, cx0, cx1, cy0, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                m_refs[fill[size_t(cy) * m_nx + cx]++] = t;
    }
}

std::pair<const tin_triangle_ref*, const tin_triangle_ref*> tin_index::at(double x, double y) const
{
    if (m_start.empty())
        return { nullptr, nullptr };
    const int cx = cell_x(x), cy = cell_y(y);
    if (cx < 0 || cx >= m_nx || cy < 0 || cy >= m_ny)
        return { nullptr, nullptr };
    // Positions and box corners go through the same cell functions, so a triangle holding the
    // position, even by its edge, is in this cell.
    const size_t c = size_t(cy) * m_nx + cx;
    return { m_refs.data() + m_start[c], m_refs.data() + m_start[c + 1] };
}
