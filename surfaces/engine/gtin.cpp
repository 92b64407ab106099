#include "surfaces/engine/gtin.h"

#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_derivatives.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_draw.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

struct gtin_place_hash {
    size_t operator()(const std::pair<double, double>& p) const
    {
        return std::hash<double>()(p.first) * 31 + std::hash<double>()(p.second);
    }
};
using gtin_places = std::unordered_set<std::pair<double, double>, gtin_place_hash>;

void gtin_marker(const lf_point& p)
{
    const double at[3] = { p.x, p.y, p.z == NODATA_F ? 0.0 : p.z };
    cad_grdraw(at, at, 1, 0);
}

template <class T>
T* gtin_copy_array(const T* source, size_t count)
{
    T* out = static_cast<T*>(std::malloc(sizeof(T) * std::max<size_t>(1, count)));
    if (out != nullptr && count > 0)
        std::memcpy(out, source, sizeof(T) * count);
    return out;
}

// The hull of `s` as its two chains from the highest point down to point 0,
// as the point lists link them: both chains, one after the other, each
// from the highest point to point 0; `second` is where the second starts.
std::vector<uint32_t> gtin_hull_chains(const surf* s, size_t& second)
{
    std::vector<uint32_t> chains;
    const uint32_t top = s->np - 1;
    second = 0;
    for (int side = 0; side < 2; ++side) {
        if (side == 1)
            second = chains.size();
        uint32_t v = top;
        chains.push_back(v);
        while (v != 0) {
            const uint32_t begin = s->linex[v - 1], end = s->linex[v];
            if (begin == end)
                break;
            v = side == 0 ? s->line[begin] : s->line[end - 1];
            chains.push_back(v);
        }
    }
    return chains;
}

uint64_t gtin_edge_key(uint32_t a, uint32_t b)
{
    return (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
}

// The edges between a shown and a hidden triangle of `s`: the outline of
// the surface where it stops inside its hull, holes included. Only the
// hidden triangles' sides are looked at: one that no other hidden triangle
// shares has a shown triangle on its other side, unless it lies on the
// hull, where nothing is on its other side. A TIN of a million faces with
// a few gaps is thus outlined in the time its gaps take, not in a sort of
// every side.
std::vector<std::pair<uint32_t, uint32_t>> gtin_outline(const surf* s)
{
    std::vector<uint64_t> sides;
    for (uint32_t h = 1; h < s->np; ++h)
        for (uint32_t k = s->linex[h - 1] + 1; k < s->linex[h]; ++k) {
            if (!tin_triangle_hidden(s, h, k))
                continue;
            const uint32_t v[3] = { h, s->line[k - 1], s->line[k] };
            for (int j = 0; j < 3; ++j)
                sides.push_back(gtin_edge_key(v[j], v[(j + 1) % 3]));
        }
    std::sort(sides.begin(), sides.end());
    size_t second = 0;
    const std::vector<uint32_t> chains = gtin_hull_chains(s, second);
    std::vector<uint64_t> hull;
    for (size_t i = 0; i + 1 < chains.size(); ++i)
        if (i + 1 != second)
            hull.push_back(gtin_edge_key(chains[i], chains[i + 1]));
    std::sort(hull.begin(), hull.end());
    std::vector<std::pair<uint32_t, uint32_t>> outline;
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && sides[j] == sides[i])
            ++j;
        if (j - i == 1 && !std::binary_search(hull.begin(), hull.end(), sides[i]))
            outline.emplace_back(static_cast<uint32_t>(sides[i] >> 32), static_cast<uint32_t>(sides[i]));
        i = j;
    }
    return outline;
}

// Hides each triangle of the gridded TIN `work` that lies over a hidden
// triangle of `source`. The gridded TIN covers the source's hull and keeps
// the source's outline as its edges, so each of its triangles lies wholly
// on the source or wholly over a gap, and its centroid tells which; the
// centroids are looked up among the hidden triangles alone, filed by cell,
// so that a large TIN with few gaps is not indexed whole for it.
void gtin_hide_over_gaps(surf* work, const surf* source)
{
    if (work->linex == nullptr || work->line == nullptr || !own_hides_triangles(source))
        return;
    if (work->own == nullptr && own_build(work) != 0)
        return;
    struct gap {
        lf_point a, b, c;
    };
    std::vector<gap> gaps;
    lf_point low { HUGE_VAL, HUGE_VAL, 0 }, high { -HUGE_VAL, -HUGE_VAL, 0 };
    for (uint32_t h = 1; h < source->np; ++h)
        for (uint32_t k = source->linex[h - 1] + 1; k < source->linex[h]; ++k) {
            if (!tin_triangle_hidden(source, h, k))
                continue;
            const gap g { source->point[source->line[k - 1]], source->point[source->line[k]], source->point[h] };
            // A triangle without area covers no centroid.
            if (tin_orient(g.a, g.b, g.c) <= 0)
                continue;
            gaps.push_back(g);
            low = { std::min({ low.x, g.a.x, g.b.x, g.c.x }), std::min({ low.y, g.a.y, g.b.y, g.c.y }), 0 };
            high = { std::max({ high.x, g.a.x, g.b.x, g.c.x }), std::max({ high.y, g.a.y, g.b.y, g.c.y }), 0 };
        }
    if (gaps.empty())
        return;
    // About one gap a cell, each gap filed in every cell its box touches.
    const int cells = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(gaps.size()))), 1, 2048);
    const double width = std::max(high.x - low.x, 1e-9) / cells, height = std::max(high.y - low.y, 1e-9) / cells;
    auto column = [&](double x) { return std::clamp(static_cast<int>((x - low.x) / width), 0, cells - 1); };
    auto row = [&](double y) { return std::clamp(static_cast<int>((y - low.y) / height), 0, cells - 1); };
    std::vector<uint32_t> start(size_t(cells) * cells + 1, 0);
    auto each_cell = [&](const gap& g, auto&& visit) {
        const int c0 = column(std::min({ g.a.x, g.b.x, g.c.x })), c1 = column(std::max({ g.a.x, g.b.x, g.c.x }));
        const int r0 = row(std::min({ g.a.y, g.b.y, g.c.y })), r1 = row(std::max({ g.a.y, g.b.y, g.c.y }));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                visit(size_t(r) * cells + c);
    };
    for (const gap& g : gaps)
        each_cell(g, [&](size_t cell) { ++start[cell + 1]; });
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<uint32_t> filed(start.back());
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < gaps.size(); ++i)
        each_cell(gaps[i], [&](size_t cell) { filed[next[cell]++] = i; });
    uint32_t t = 0;
    for (uint32_t i = 1; i < work->np; ++i)
        for (uint32_t k = work->linex[i - 1] + 1; k < work->linex[i] && t < work->nt; ++k, ++t) {
            const lf_point& p = work->point[i];
            const lf_point& q = work->point[work->line[k - 1]];
            const lf_point& r = work->point[work->line[k]];
            const lf_point at { (p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3, 0 };
            if (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y)
                continue;
            const size_t cell = size_t(row(at.y)) * cells + column(at.x);
            for (uint32_t f = start[cell]; f < start[cell + 1]; ++f) {
                const gap& g = gaps[filed[f]];
                // Sides included: a centroid lies inside its own triangle,
                // which no outline edge crosses, so one on a gap's side is
                // on a side between two gaps.
                if (tin_orient(at, g.a, g.b) >= 0 && tin_orient(at, g.b, g.c) >= 0 && tin_orient(at, g.c, g.a) >= 0) {
                    work->own[t].flag |= 1u;
                    break;
                }
            }
        }
    work->flags |= SURF_OWN_VISIBILITY;
}

void gtin_empty(surf* work)
{
    surf_free(work);
    *work = surf {};
}

} // namespace

int gtin_build()
{
    surf* s = csrf;
    surf* work = &lf_state.gtin_work;
    if (s->point == nullptr || s->np < 3) {
        cad_printf(lf_msg(s->point != nullptr ? 678 : 16));
        return 1;
    }
    if (s->linex == nullptr && (retin() != 0 || s->linex == nullptr))
        return 1;
    // Kept faces read as their planes: no node slopes are needed.
    if (lf_opt.dorder != 0 && s->der == nullptr && (s->flags & SURF_FACES_KEPT) == 0) {
        der_build();
        if (s->der == nullptr)
            return 1;
    }
    gtin_empty(work);
    // A surface that hides triangles (stored faces that leave gaps, or a
    // boundary) keeps the outline of its shown triangles as edges of the
    // gridded TIN, so that each of its triangles lies wholly on the surface
    // or wholly off it, and the ones off it are hidden after.
    const bool hides = own_hides_triangles(s);
    std::vector<std::pair<uint32_t, uint32_t>> outline;
    if (hides)
        outline = gtin_outline(s);
    const bool has_breaklines = s->nb > 0 && s->bline != nullptr && s->blinex != nullptr;
    std::vector<lf_point> points;
    std::vector<int> marks;
    if (has_breaklines || !outline.empty()) {
        std::vector<uint32_t> bline, blinex;
        if (has_breaklines) {
            cad_prompt(lf_msg(487));
            bline.assign(s->bline, s->bline + s->nbp);
            blinex.assign(s->blinex, s->blinex + s->nb);
            bool all = s->bmap != nullptr && outline.empty();
            for (uint32_t i = 0; i < s->np && all; ++i)
                all = node_mark(s, i) != 0;
            if (all) {
                work->bline = gtin_copy_array(s->bline, s->nbp);
                work->blinex = gtin_copy_array(s->blinex, s->nb);
                work->nbp = s->nbp;
                work->nb = s->nb;
                work->point = gtin_copy_array(s->point, s->np);
                work->bmap = gtin_copy_array(s->bmap, s->np / 4 + 1);
                work->linex = gtin_copy_array(s->linex, s->np);
                work->line = gtin_copy_array(s->line, s->linex[s->np - 1]);
                work->npi = work->np = s->np;
                work->nt = s->nt;
                surf_extents(work);
                if (s->layer != nullptr)
                    work->layer = gtin_copy_array(s->layer, std::strlen(s->layer) + 1);
                return 0;
            }
        }
        // Each outline edge is a breakline of its own.
        for (const auto& [from, to] : outline) {
            blinex.push_back(static_cast<uint32_t>(bline.size()));
            bline.push_back(from);
            bline.push_back(to);
        }
        std::vector<uint32_t> renumber(s->np, UINT32_MAX);
        std::vector<char> on_outline(s->np, 0);
        for (uint32_t v : bline)
            renumber[v] = 0;
        for (const auto& [from, to] : outline)
            on_outline[from] = on_outline[to] = 1;
        for (uint32_t i = 0; i < s->np; ++i)
            if (renumber[i] == 0) {
                renumber[i] = static_cast<uint32_t>(points.size());
                points.push_back(s->point[i]);
                marks.push_back(std::max(node_mark(s, i), on_outline[i] != 0 ? 2 : 0));
                if (lf_opt.debug != 0)
                    gtin_marker(s->point[i]);
            }
        for (uint32_t& v : bline)
            v = renumber[v];
        work->bline = gtin_copy_array(bline.data(), bline.size());
        work->blinex = gtin_copy_array(blinex.data(), blinex.size());
        work->nbp = static_cast<uint32_t>(bline.size());
        work->nb = static_cast<uint32_t>(blinex.size());
        if (work->bline == nullptr || work->blinex == nullptr) {
            gtin_empty(work);
            lf_no_memory();
            return 1;
        }
    }
    const size_t first_node = points.size();
    const bool windowed = lf_opt.window.mode == 1;
    lf_grid_layout g;
    if (!grid_layout(windowed ? lf_opt.window.corner[0].x : s->min.x, windowed ? lf_opt.window.corner[0].y : s->min.y,
            windowed ? lf_opt.window.corner[2].x : s->max.x, windowed ? lf_opt.window.corner[2].y : s->max.y, s->np, g)) {
        gtin_empty(work);
        cad_printf(lf_msg(84), 0);
        return 1;
    }
    work->gmin = { g.x0, g.y0, 0 };
    work->gmax = { g.x1, g.y1, 0 };
    work->cellsize = { g.dx, g.dy };
    work->cellcnt = { g.nc, g.nr };
    const size_t wanted = first_node + size_t(g.nc + 1) * (g.nr + 1);
    try {
        points.reserve(wanted);
    } catch (const std::exception&) {
        cad_printf(lf_msg(84), static_cast<long long>(wanted));
        gtin_empty(work);
        return 1;
    }
    cad_grtext(-1, lf_format(lf_msg(61), g.nc, g.nr).c_str(), 0);
    for (int i = 0; i <= g.nr; ++i) {
        double x = g.x0;
        for (int j = 0; j <= g.nc; ++j) {
            points.push_back({ x, g.y0 + i * g.dy, NODATA_F });
            x += g.dx;
        }
    }
    // Drape the lattice on the source's triangles.
    cad_prompt(lf_msg(492));
    for (uint32_t h = 1; h < s->np; ++h)
        for (uint32_t k = s->linex[h - 1] + 1; k < s->linex[h]; ++k) {
            // A hidden triangle is no part of the surface: the lattice
            // takes nothing from it.
            if (hides && tin_triangle_hidden(s, h, k))
                continue;
            const uint32_t ia = s->line[k - 1], ib = s->line[k];
            const bool on_breaklines = s->bmap != nullptr && node_mark(s, h) != 0 && node_mark(s, ia) != 0
                && node_mark(s, ib) != 0;
            const lf_point& a = s->point[ia];
            const lf_point& b = s->point[ib];
            const lf_point& c = s->point[h];
            int c0, c1, r0, r1;
            grid_span(std::min({ a.x, b.x, c.x }), std::max({ a.x, b.x, c.x }), g.x0, g.dx, g.nc, 0.0625, 0.0625, c0, c1);
            grid_span(std::min({ a.y, b.y, c.y }), std::max({ a.y, b.y, c.y }), g.y0, g.dy, g.nr, 0.0625, 0.0625, r0, r1);
            for (int r = r0; r <= r1; ++r)
                for (int col = c0; col <= c1; ++col) {
                    lf_point& node = points[first_node + size_t(r) * (g.nc + 1) + col];
                    // On a wall's line a node takes the higher side, as
                    // every elevation there does.
                    const bool sampled = node.z != NODATA_F;
                    if ((sampled && s->face_z == nullptr) || !tin_point_in_triangle(h, k, &node))
                        continue;
                    // A triangle spanned by breakline vertices alone is
                    // bridged by the breaklines, not sampled.
                    if (on_breaklines)
                        continue;
                    const double z = tin_triangle_interp();
                    node.z = sampled ? std::max(node.z, z) : z;
                    if (lf_opt.debug != 0)
                        gtin_marker(node);
                }
        }
    // The hull's points, each once: the chains share their ends.
    const size_t first_hull = points.size();
    {
        size_t second = 0;
        const std::vector<uint32_t> chains = gtin_hull_chains(s, second);
        for (size_t i = 0; i < chains.size(); ++i)
            if (i != second && !(i + 1 == chains.size() && chains[i] == 0))
                points.push_back(s->point[chains[i]]);
    }
    gtin_places lattice, vertices;
    for (size_t i = first_node; i < first_hull; ++i)
        lattice.insert({ points[i].x, points[i].y });
    for (size_t i = 0; i < first_node; ++i)
        vertices.insert({ points[i].x, points[i].y });
    for (size_t i = first_hull; i < points.size(); ++i)
        if (lattice.count({ points[i].x, points[i].y }))
            points[i].z = NODATA_F;
    for (size_t i = first_node; i < points.size(); ++i)
        if (vertices.count({ points[i].x, points[i].y }))
            points[i].z = NODATA_F;
    for (size_t i = first_node; i < points.size();) {
        if (points[i].z == NODATA_F) {
            if (lf_opt.debug != 0)
                gtin_marker(points[i]);
            points[i] = points.back();
            points.pop_back();
        } else {
            ++i;
        }
    }
    work->point = gtin_copy_array(points.data(), points.size());
    work->bmap = static_cast<unsigned char*>(std::calloc(points.size() / 4 + 1, 1));
    if (work->point == nullptr || work->bmap == nullptr) {
        gtin_empty(work);
        lf_no_memory();
        return 1;
    }
    for (size_t i = 0; i < first_node; ++i)
        work->bmap[i / 4] = static_cast<unsigned char>(work->bmap[i / 4] | ((marks[i] & 3) << (2 * (i % 4))));
    work->npi = work->np = static_cast<uint32_t>(points.size());
    if (s->stat != nullptr)
        s->stat->planarea = 0.0f;
    surf_extents(work);
    if (s->layer != nullptr)
        work->layer = gtin_copy_array(s->layer, std::strlen(s->layer) + 1);
    return 0;
}

void gtin_attach()
{
    surf* source = csrf;
    surf* work = &lf_state.gtin_work;
    if (gtin_build() != 0)
        return;
    if (work->point == nullptr || work->np == 0) {
        gtin_empty(work);
        return;
    }
    csrf = work;
    tin_lowest_neighbours_free();
    if (work->nb > 0)
        brk_densify();
    // Look-ups on the gridded TIN read its triangles.
    if (work->linex == nullptr)
        retin();
    tin_lowest_neighbours_free();
    csrf = source;
    // Its triangles over the source's gaps are hidden, as the source's are.
    gtin_hide_over_gaps(work, source);
    surf* sub = static_cast<surf*>(std::calloc(1, sizeof(surf)));
    if (sub == nullptr || surf_copy(sub, work, nullptr) == 0) {
        std::free(sub);
        gtin_empty(work);
        lf_no_memory();
        return;
    }
    if (source->tgrid != nullptr) {
        surf_free(source->tgrid);
        std::free(source->tgrid);
    }
    source->tgrid = sub;
    source->flags |= SURF_TGRID_CURRENT;
    gtin_empty(work);
}

void gtin_show_faces(const char* name)
{
    if (surf_set_current(name, 0) != 0)
        return;
    surf* source = csrf;
    if ((source->flags & SURF_TGRID_CURRENT) == 0)
        gtin_attach();
    if (source->tgrid == nullptr)
        return;
    csrf = source->tgrid;
    tin_lowest_neighbours_free();
    tin_draw("3DFACES", "None");
    csrf = source;
    tin_lowest_neighbours_free();
}
