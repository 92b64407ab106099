// A bucket grid over the triangles of a TIN: each cell lists the triangles
// whose boxes overlap it. The elevation look-up reads the cell of its
// position, and the breakline densification the cells along a segment,
// instead of scanning the band of points between its ends, which grows
// with the square root of the surface.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// A triangle of the neighbour lists: (apex, line[position - 1],
// line[position]).
struct tin_triangle_ref {
    uint32_t apex;
    uint32_t position;
};

class tin_index {
public:
    // Files the triangles of `s`; with `visible_only` the hidden ones (flag
    // bit 1 of their records) are left out.
    void build(const surf* s, bool visible_only);
    void clear();
    // Whether it was built over this TIN as it is now.
    bool built_for(const surf* s) const
    {
        return m_owner == s && s != nullptr && m_linex == s->linex && m_line == s->line && m_np == s->np
            && m_nt == s->nt;
    }
    // The triangles filed in the cell of (x, y); an empty range outside.
    std::pair<const tin_triangle_ref*, const tin_triangle_ref*> at(double x, double y) const;
    // Calls visit(ref) for the triangles filed in the cells the segment
    // p-q passes and in the cells next to them; a triangle may come more
    // than once.
    template <class Visit>
    void along(const lf_point& p, const lf_point& q, Visit visit) const
    {
        if (m_start.empty())
            return;
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        const double step = std::min(m_cw, m_ch) / 2;
        const size_t steps = step > 0 && std::isfinite(length / step) ? static_cast<size_t>(length / step) + 1 : 1;
        std::vector<uint32_t> cells;
        for (size_t i = 0; i <= steps; ++i) {
            const double t = double(i) / double(steps);
            const int cx = cell_x(p.x + t * (q.x - p.x)), cy = cell_y(p.y + t * (q.y - p.y));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (cx + dx >= 0 && cx + dx < m_nx && cy + dy >= 0 && cy + dy < m_ny)
                        cells.push_back(static_cast<uint32_t>((cy + dy) * m_nx + cx + dx));
        }
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (uint32_t c : cells)
            for (uint32_t r = m_start[c]; r < m_start[c + 1]; ++r)
                visit(m_refs[r]);
    }

    // Calls visit(ref) for the triangles filed in the cells the box
    // [x0, x1] x [y0, y1] meets; a triangle may come more than once.
    template <class Visit>
    void in_box(double x0, double y0, double x1, double y1, Visit visit) const
    {
        if (m_start.empty())
            return;
        const int cx0 = std::max(0, cell_x(x0)), cx1 = std::min(m_nx - 1, cell_x(x1));
        const int cy0 = std::max(0, cell_y(y0)), cy1 = std::min(m_ny - 1, cell_y(y1));
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const size_t c = size_t(cy) * m_nx + cx;
                for (uint32_t r = m_start[c]; r < m_start[c + 1]; ++r)
                    visit(m_refs[r]);
            }
    }

private:
    int cell_x(double x) const;
    int cell_y(double y) const;

    const surf* m_owner = nullptr;
    const uint32_t* m_linex = nullptr;
    const uint32_t* m_line = nullptr;
    uint32_t m_np = 0, m_nt = 0;
    double m_x0 = 0, m_y0 = 0, m_cw = 1, m_ch = 1;
    int m_nx = 0, m_ny = 0;
    std::vector<uint32_t> m_start;
    std::vector<tin_triangle_ref> m_refs;
};
