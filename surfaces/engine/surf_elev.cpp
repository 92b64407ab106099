#include "surfaces/engine/surf_elev.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/tin_derivatives.h"
#include "surfaces/engine/tin_face_heights.h"
#include "surfaces/engine/tin_index.h"
#include "surfaces/engine/tin_predicates.h"

#include <algorithm>
#include <cmath>

namespace {

// The look-up's index over the current surface's visible triangles.
tin_index lookup_index;

bool elev_warned(std::vector<const surf*>& list, const surf* s)
{
    if (std::find(list.begin(), list.end(), s) != list.end())
        return true;
    list.push_back(s);
    return false;
}

float elev_node(const surf* s, int c, int r)
{
    return s->grid[static_cast<size_t>(r) * (s->cellcnt.x + 1) + c];
}

bool elev_has(const surf* s, int c, int r)
{
    return c >= 0 && r >= 0 && c <= s->cellcnt.x && r <= s->cellcnt.y && elev_node(s, c, r) != NODATA_F;
}

// Two-cell difference at node (c, r) along x (or y), else twice the
// difference across the cell.
double elev_slope(const surf* s, int c, int r, bool along_x, double fallback)
{
    const int dc = along_x ? 1 : 0, dr = along_x ? 0 : 1;
    if (elev_has(s, c + dc, r + dr) && elev_has(s, c - dc, r - dr))
        return double(elev_node(s, c + dc, r + dr)) - double(elev_node(s, c - dc, r - dr));
    return fallback;
}

} // namespace

uint32_t tin_triangle_record(const surf* s, uint32_t apex, uint32_t position)
{
    // Records run node by node, pair by pair: with every node above the
    // first holding a neighbour, the pair ending at `position` of node
    // `apex` is record position - apex. Otherwise the records are searched.
    const uint32_t t = position - apex;
    if (position >= apex && t < s->nt && s->own[t].tri == static_cast<int32_t>(position))
        return t;
    const lf_own* first = s->own;
    const lf_own* end = first + s->nt;
    const lf_own* found = std::lower_bound(first, end, static_cast<int32_t>(position),
        [](const lf_own& record, int32_t key) { return record.tri < key; });
    return found == end || found->tri != static_cast<int32_t>(position) ? UINT32_MAX
                                                                        : static_cast<uint32_t>(found - first);
}

bool tin_triangle_hidden(const surf* s, uint32_t apex, uint32_t position)
{
    const uint32_t t = tin_triangle_record(s, apex, position);
    return t != UINT32_MAX && (s->own[t].flag & 1u) != 0;
}

void surf_elev_forget(const surf* s)
{
    std::erase(lf_state.drape_warned, s);
    std::erase(lf_state.grid_warned, s);
}

void tin_lowest_neighbours()
{
    const surf* s = csrf;
    std::vector<uint32_t>& lowest = lf_state.lowest_neighbour;
    lowest.assign(s->np, 0);
    if (s->linex == nullptr || s->line == nullptr)
        return;
    for (uint32_t i = 0; i < s->np; ++i) {
        const uint32_t start = i == 0 ? 0 : s->linex[i - 1];
        uint32_t smallest = i;
        for (uint32_t k = start; k < s->linex[i]; ++k)
            smallest = std::min(smallest, s->line[k]);
        lowest[i] = smallest;
    }
}

void tin_lowest_neighbours_free()
{
    lookup_index.clear();
    lf_state.lowest_neighbour.clear();
    lf_state.lowest_neighbour.shrink_to_fit();
}

bool tin_point_in_triangle(uint32_t apex, uint32_t position, const lf_point* query)
{
    const surf* s = csrf;
    const lf_point& c = s->point[apex];
    const lf_point& a = s->point[s->line[position - 1]];
    const lf_point& b = s->point[s->line[position]];
    // The signs are taken exactly, so that a position on an edge shared by
    // two triangles is in at least one of them.
    if (tin_orient(*query, a, b) < 0 || tin_orient(*query, b, c) < 0 || tin_orient(*query, c, a) < 0)
        return false;
    if (tin_orient(a, b, c) <= 0)
        return false;
    const double ax = a.x - query->x, ay = a.y - query->y;
    const double bx = b.x - query->x, by = b.y - query->y;
    const double cx = c.x - query->x, cy = c.y - query->y;
    lf_state.tri_area[0] = std::max(0.0, by * ax - bx * ay);
    lf_state.tri_area[1] = std::max(0.0, bx * cy - cx * by);
    lf_state.tri_area[2] = std::max(0.0, ay * cx - ax * cy);
    lf_state.tri_total = lf_state.tri_area[0] + lf_state.tri_area[1] + lf_state.tri_area[2];
    if (!(lf_state.tri_total > 0)) {
        // Rounding left no area: weigh by the triangle's own area instead.
        lf_state.tri_area[0] = 1;
        lf_state.tri_area[1] = lf_state.tri_area[2] = 0;
        lf_state.tri_total = 1;
    }
    lf_state.tri_node[0] = apex;
    lf_state.tri_node[1] = s->line[position - 1];
    lf_state.tri_node[2] = s->line[position];
    lf_state.tri_position = position;
    lf_state.tri_query[0] = query->x;
    lf_state.tri_query[1] = query->y;
    return true;
}

double tin_triangle_interp()
{
    surf* s = csrf;
    const uint32_t ic = lf_state.tri_node[0], ia = lf_state.tri_node[1], ib = lf_state.tri_node[2];
    // The triangle's own heights (a face beside a wall keeps its side's).
    lf_point corner[3];
    tin_triangle_corners(s, ic, lf_state.tri_position, corner);
    const lf_point& c = corner[0];
    const lf_point& a = corner[1];
    const lf_point& b = corner[2];
    const double wc = lf_state.tri_area[0] / lf_state.tri_total;
    const double wa = lf_state.tri_area[1] / lf_state.tri_total;
    const double wb = 1.0 - wc - wa;
    // Rounding of the weights may not carry the plane past its corners.
    const double low = std::min({ a.z, b.z, c.z }), high = std::max({ a.z, b.z, c.z });
    const double linear = std::clamp(wa * a.z + wb * b.z + wc * c.z, low, high);
    // A face kept from a file is the designer's plane.
    if (lf_opt.dorder == 0 || (s->flags & SURF_FACES_KEPT) != 0)
        return linear;
    if (s->der == nullptr) {
        der_build();
        if (s->der == nullptr)
            return linear;
    }
    double w[3] = { wa, wb, wc };
    if (lf_opt.border == 1) {
        const double f = 2 * wa * wb * wc;
        for (double& v : w)
            v = f + v * v * (3 - 2 * v);
    } else if (lf_opt.border >= 2) {
        const double f = 10 * wa * wb * wc;
        const double in[3] = { wa, wb, wc };
        for (int i = 0; i < 3; ++i) {
            const double v = in[i], j = in[(i + 1) % 3], k = in[(i + 2) % 3];
            w[i] = v * v * v * (10 - 15 * v + 6 * v * v) + f * (j * k + v - v * v);
        }
    }
    const uint32_t nodes[3] = { ia, ib, ic };
    const double px = lf_state.tri_query[0], py = lf_state.tri_query[1];
    double z = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = nodes[i];
        const lf_point& pv = s->point[v];
        const double dx = pv.x - px, dy = pv.y - py;
        const int mark = s->nb > 0 ? node_mark(s, v) : 0;
        double estimate;
        if (mark == 3) {
            estimate = linear;
        } else if (mark == 2) {
            float sx = s->der[v].zx, sy = s->der[v].zy;
            if (brk_side(v, nodes[(i + 1) % 3], nodes[(i + 2) % 3]) == 1)
                der_second_pair(s->der[v], sx, sy);
            estimate = pv.z - sx * dx - sy * dy;
        } else {
            estimate = pv.z - s->der[v].zx * dx - s->der[v].zy * dy;
            if (lf_opt.dorder > 1) {
                const double cv = der_widen(s->der[v].zyy);
                estimate += cv * (dx + dy) * dy + cv * dx * dx;
            }
        }
        z += w[i] * estimate;
    }
    if (!std::isfinite(z))
        return linear;
    // An enforced breakline is the surveyor's line: on it the surface is the
    // line itself (stake-out reads it there). The blend fades out towards
    // breakline nodes by the plain weights, so it meets the line without a
    // step and stays continuous from triangle to triangle.
    if (s->nb > 0 && s->bmap != nullptr) {
        const double plain[3] = { wa, wb, wc };
        double keep = 0;
        for (int i = 0; i < 3; ++i)
            if (node_mark(s, nodes[i]) == 0)
                keep += plain[i];
        z = linear + std::clamp(keep, 0.0, 1.0) * (z - linear);
    }
    // The slopes at the nodes are estimates: next to a breakline, or in a
    // sliver whose far node has a wild slope, they can carry the blend far
    // above or below the triangle. The surface never leaves the range of
    // the triangle it is read in.
    return std::clamp(z, low, high);
}

bool drapetin(lf_point* point)
{
    surf* s = csrf;
    if (s->linex == nullptr || s->line == nullptr || s->point == nullptr) {
        // Shown once per surface: a stakeout asks on every observation.
        if (!elev_warned(lf_state.drape_warned, s))
            lf_message_box("Note: KSWK4445-98\nno tin or tgrid in drapetin", MB_OK);
        return false;
    }
    lf_state.last_lookup_grid = false;
    const double x = point->x, y = point->y;
    if (!(x >= s->min.x && x <= s->max.x && y >= s->min.y && y <= s->max.y) || s->np < 3)
        return false;
    // A hidden triangle (outside the stored faces or a boundary) is no part
    // of the surface: the index holds the others.
    if (!lookup_index.built_for(s))
        lookup_index.build(s, true);
    const auto [first, last] = lookup_index.at(x, y);
    // On a wall's line the triangles of both its sides hold the position:
    // the elevation there is the higher side's, the wall's top.
    const bool walls = s->face_z != nullptr;
    bool found = false;
    for (const tin_triangle_ref* t = first; t != last; ++t)
        if (tin_point_in_triangle(t->apex, t->position, point)) {
            const double z = tin_triangle_interp();
            point->z = found ? std::max(point->z, z) : z;
            found = true;
            if (!walls)
                break;
        }
    return found;
}

bool tin_edge_sides(uint32_t a, uint32_t b, const lf_point& x, const lf_point& from, double* before, double* after)
{
    const surf* s = csrf;
    if (s->linex == nullptr || s->line == nullptr || s->point == nullptr || a >= s->np || b >= s->np)
        return false;
    const lf_point& pa = s->point[a];
    const lf_point& pb = s->point[b];
    const int from_side = tin_orient(pa, pb, from);
    const double full = std::hypot(pb.x - pa.x, pb.y - pa.y);
    if (from_side == 0 || !(full > 0))
        return false;
    const double f = std::min(1.0, std::hypot(x.x - pa.x, x.y - pa.y) / full);
    if (!lookup_index.built_for(s))
        lookup_index.build(s, true);
    bool got_before = false, got_after = false;
    // Both triangles of the edge are filed in the cells its box meets.
    lookup_index.in_box(std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x), std::max(pa.y, pb.y),
        [&](const tin_triangle_ref& t) {
            const uint32_t v[3] = { t.apex, s->line[t.position - 1], s->line[t.position] };
            int ia = -1, ib = -1, iw = -1;
            for (int j = 0; j < 3; ++j)
                (v[j] == a ? ia : v[j] == b ? ib : iw) = j;
            if (ia < 0 || ib < 0 || iw < 0)
                return;
            lf_point corner[3];
            tin_triangle_corners(s, t.apex, t.position, corner);
            const double z = corner[ia].z + f * (corner[ib].z - corner[ia].z);
            if (tin_orient(pa, pb, s->point[v[iw]]) == from_side) {
                *before = z;
                got_before = true;
            } else {
                *after = z;
                got_after = true;
            }
        });
    return got_before && got_after;
}

bool grid_elev_at(lf_point* point)
{
    const surf* s = csrf;
    lf_state.last_lookup_grid = true;
    if (s->grid == nullptr || s->cellcnt.x < 1 || s->cellcnt.y < 1)
        return false;
    const double x0 = s->gmin.x, y0 = s->gmin.y, x1 = s->gmax.x, y1 = s->gmax.y;
    if (!(point->y >= y0 && point->y <= y1 && point->x >= x0 && point->x <= x1))
        return false;
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    const double u = (point->x - x0) / s->cellsize.x, v = (point->y - y0) / s->cellsize.y;
    if (lf_opt.drorder == 0) {
        const int c = std::min(nc, static_cast<int>(u + 0.5)), r = std::min(nr, static_cast<int>(v + 0.5));
        if (!elev_has(s, c, r))
            return false;
        point->z = elev_node(s, c, r);
        return true;
    }
    if (lf_opt.drorder < 0 || lf_opt.drorder > 4)
        return false;
    // A position on the far edge uses the last cell.
    const int c = std::min(nc - 1, static_cast<int>(u)), r = std::min(nr - 1, static_cast<int>(v));
    const double fx = u - c, fy = v - r;
    if (!elev_has(s, c, r) || !elev_has(s, c + 1, r) || !elev_has(s, c, r + 1) || !elev_has(s, c + 1, r + 1))
        return false;
    const double z00 = elev_node(s, c, r), z10 = elev_node(s, c + 1, r);
    const double z01 = elev_node(s, c, r + 1), z11 = elev_node(s, c + 1, r + 1);
    double z;
    if (lf_opt.drorder == 1) {
        z = z00 + fy * (fx * (z00 + z11 - z10 - z01) + (z01 - z00)) + fx * (z10 - z00);
    } else {
        const double sx00 = elev_slope(s, c, r, true, 2 * (z10 - z00));
        const double sx10 = elev_slope(s, c + 1, r, true, 2 * (z10 - z00));
        const double sx01 = elev_slope(s, c, r + 1, true, 2 * (z11 - z01));
        const double sx11 = elev_slope(s, c + 1, r + 1, true, 2 * (z11 - z01));
        const double sy00 = elev_slope(s, c, r, false, 2 * (z01 - z00));
        const double sy10 = elev_slope(s, c + 1, r, false, 2 * (z11 - z10));
        const double sy01 = elev_slope(s, c, r + 1, false, 2 * (z01 - z00));
        const double sy11 = elev_slope(s, c + 1, r + 1, false, 2 * (z11 - z10));
        if (lf_opt.drorder == 2) {
            const double bottom = (z00 + z10) / 2 + (sx00 - sx10) / 12;
            const double top = (z01 + z11) / 2 + (sx01 - sx11) / 12;
            const double left = (z00 + z01) / 2 + (sy00 - sy01) / 12;
            const double right = (z10 + z11) / 2 + (sy10 - sy11) / 12;
            const double xi = 2 * fx - 1, eta = 2 * fy - 1;
            auto corner = [&](double si, double ti) { return 0.25 * (1 + xi * si) * (1 + eta * ti) * (xi * si + eta * ti - 1); };
            z = z00 * corner(-1, -1) + z10 * corner(1, -1) + z01 * corner(-1, 1) + z11 * corner(1, 1)
                + bottom * 0.5 * (1 - xi * xi) * (1 - eta) + top * 0.5 * (1 - xi * xi) * (1 + eta)
                + left * 0.5 * (1 - xi) * (1 - eta * eta) + right * 0.5 * (1 + xi) * (1 - eta * eta);
        } else {
            const double px00 = sx00 / 2, px10 = sx10 / 2, px01 = sx01 / 2, px11 = sx11 / 2;
            const double py00 = sy00 / 2, py10 = sy10 / 2, py01 = sy01 / 2, py11 = sy11 / 2;
            const double cross = z00 - z10 - z01 + z11;
            auto twist = [&](double pxi1, double pxi0, double py1j, double py0j) { return (pxi1 - pxi0) + (py1j - py0j) - cross; };
            const double t00 = twist(px01, px00, py10, py00);
            const double t10 = twist(px11, px10, py10, py00);
            const double t01 = twist(px01, px00, py11, py01);
            const double t11 = twist(px11, px10, py11, py01);
            auto h0 = [](double t) { return 2 * t * t * t - 3 * t * t + 1; };
            auto h1 = [](double t) { return -2 * t * t * t + 3 * t * t; };
            auto g0 = [](double t) { return t * t * t - 2 * t * t + t; };
            auto g1 = [](double t) { return t * t * t - t * t; };
            z = z00 * h0(fx) * h0(fy) + z10 * h1(fx) * h0(fy) + z01 * h0(fx) * h1(fy) + z11 * h1(fx) * h1(fy)
                + px00 * g0(fx) * h0(fy) + px10 * g1(fx) * h0(fy) + px01 * g0(fx) * h1(fy) + px11 * g1(fx) * h1(fy)
                + py00 * h0(fx) * g0(fy) + py10 * h1(fx) * g0(fy) + py01 * h0(fx) * g1(fy) + py11 * h1(fx) * g1(fy)
                + t00 * g0(fx) * g0(fy) + t10 * g1(fx) * g0(fy) + t01 * g0(fx) * g1(fy) + t11 * g1(fx) * g1(fy);
        }
    }
    if (!std::isfinite(z))
        return false;
    point->z = z;
    return true;
}

bool surf_elev_at(lf_point* point)
{
    point->z = lf_opt.meshbase;
    if (lf_opt.drbase == 2) {
        surf* source = csrf;
        if (source->tgrid == nullptr)
            return false;
        const int16_t dorder = lf_opt.dorder;
        csrf = source->tgrid;
        lf_opt.dorder = 0;
        // The look-up's index knows which TIN it was built over.
        const bool found = drapetin(point);
        lf_opt.dorder = dorder;
        csrf = source;
        return found;
    }
    if (lf_opt.drbase == 1) {
        if (!elev_warned(lf_state.grid_warned, csrf))
            lf_message_box("Error 234PGHED", MB_OK | MB_ICONWARNING);
        return grid_elev_at(point);
    }
    return drapetin(point);
}
