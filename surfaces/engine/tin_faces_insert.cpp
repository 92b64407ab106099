#include "surfaces/engine/tin_faces_insert.h"

#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// A triangle of the TIN, counter-clockwise, and its record's visibility.
struct InsertTriangle {
    std::array<uint32_t, 3> v;
    bool hidden;
};

// The node lists from triangles.
bool insert_store_lists(surf* s, const std::vector<InsertTriangle>& triangles)
{
    std::vector<std::vector<uint32_t>> lower(s->np);
    for (const InsertTriangle& t : triangles)
        for (int j = 0; j < 3; ++j) {
            const uint32_t a = t.v[size_t(j)], b = t.v[size_t((j + 1) % 3)];
            lower[std::max(a, b)].push_back(std::min(a, b));
        }
    return tin_store_lists(s, [&](uint32_t i, std::vector<uint32_t>& out) { out.swap(lower[i]); });
}

// The triangle records again, each hidden as the triangle it came from.
bool insert_store_records(surf* s, const std::vector<InsertTriangle>& triangles)
{
    // A triangle is (apex, line[k - 1], line[k]) with the apex its highest
    // corner: apex and the corner after it name it.
    std::unordered_map<uint64_t, bool> hidden;
    hidden.reserve(triangles.size() * 2);
    for (const InsertTriangle& t : triangles) {
        const int top = t.v[0] > t.v[1] ? (t.v[0] > t.v[2] ? 0 : 2) : (t.v[1] > t.v[2] ? 1 : 2);
        hidden.emplace((uint64_t(t.v[size_t(top)]) << 32) | t.v[size_t((top + 1) % 3)], t.hidden);
    }
    std::free(s->own);
    s->own = nullptr;
    if (own_build(s) != 0)
        return false;
    uint32_t t = 0;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i] && t < s->nt; ++k, ++t) {
            const auto found = hidden.find((uint64_t(i) << 32) | s->line[k - 1]);
            if (found == hidden.end() || found->second)
                s->own[t].flag |= 1u;
        }
    return true;
}

// Makes room for `p` at `at` in the point order: later points, breakline
// vertices and node marks move up by one.
bool insert_point_at(surf* s, uint32_t at, const lf_point& p)
{
    lf_point* points = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * (size_t(s->np) + 1)));
    if (points == nullptr)
        return false;
    std::copy(s->point, s->point + at, points);
    points[at] = p;
    std::copy(s->point + at, s->point + s->np, points + at + 1);
    if (s->bmap != nullptr) {
        unsigned char* marks = static_cast<unsigned char*>(std::calloc((size_t(s->np) + 1) / 4 + 1, 1));
        if (marks == nullptr) {
            std::free(points);
            return false;
        }
        for (uint32_t i = 0; i < s->np; ++i) {
            const uint32_t to = i < at ? i : i + 1;
            const int mark = (s->bmap[i / 4] >> (2 * (i % 4))) & 3;
            marks[to / 4] = static_cast<unsigned char>(marks[to / 4] | (mark << (2 * (to % 4))));
        }
        std::free(s->bmap);
        s->bmap = marks;
    }
    for (uint32_t k = 0; k < s->nbp && s->bline != nullptr; ++k)
        if (s->bline[k] >= at)
            ++s->bline[k];
    std::free(s->point);
    s->point = points;
    std::free(s->seq);
    s->seq = nullptr;
    s->np = s->npi = s->np + 1;
    return true;
}

} // namespace

tin_faces_added tin_faces_add_point(surf* s, const lf_point& p)
{
    if (s == nullptr || (s->flags & SURF_FACES_KEPT) == 0 || s->linex == nullptr || s->line == nullptr
        || s->own == nullptr)
        return tin_faces_added::off_faces;
    // The triangles holding the point, edges included; a corner at its
    // place is a point the surface has.
    std::vector<InsertTriangle> triangles;
    std::vector<size_t> holding;
    bool shown = false;
    try {
        triangles.reserve(s->nt);
        for (uint32_t i = 1; i < s->np; ++i)
            for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k) {
                const InsertTriangle t { { i, s->line[k - 1], s->line[k] }, tin_triangle_hidden(s, i, k) };
                int zero = 0;
                bool inside = true;
                for (int j = 0; j < 3 && inside; ++j) {
                    const int turn
                        = tin_orient(s->point[t.v[size_t(j)]], s->point[t.v[size_t((j + 1) % 3)]], p);
                    inside = turn >= 0;
                    zero += turn == 0;
                }
                if (inside && zero >= 2)
                    return tin_faces_added::existing;
                if (inside) {
                    holding.push_back(triangles.size());
                    shown = shown || !t.hidden;
                }
                triangles.push_back(t);
            }
    } catch (const std::bad_alloc&) {
        return tin_faces_added::no_memory;
    }
    if (!shown)
        return tin_faces_added::off_faces;
    // The point's number in the point order; the numbers from it up move.
    const uint32_t at = static_cast<uint32_t>(
        std::lower_bound(s->point, s->point + s->np, p,
            [](const lf_point& a, const lf_point& b) { return pt_compare_yx(&a, &b) < 0; })
        - s->point);
    if (!insert_point_at(s, at, p))
        return tin_faces_added::no_memory;
    // From here the lists must follow the new numbering: without the memory
    // to rebuild them the TIN goes, to be triangulated again from the
    // points, rather than stay wrong.
    const auto lost = [s] {
        surf_strip(s, 0x02 | 0x04 | 0x10);
        return tin_faces_added::no_memory;
    };
    try {
        for (InsertTriangle& t : triangles)
            for (uint32_t& v : t.v)
                if (v >= at)
                    ++v;
        // Each triangle holding the point becomes the triangles from its
        // edges to the point (two when the point is on one of its edges).
        for (const size_t h : holding) {
            const InsertTriangle split = triangles[h];
            bool first = true;
            for (int j = 0; j < 3; ++j) {
                const uint32_t u = split.v[size_t(j)], v = split.v[size_t((j + 1) % 3)];
                if (tin_orient(s->point[u], s->point[v], s->point[at]) == 0)
                    continue;
                const InsertTriangle piece { { u, v, at }, split.hidden };
                if (first)
                    triangles[h] = piece;
                else
                    triangles.push_back(piece);
                first = false;
            }
        }
        if (!insert_store_lists(s, triangles) || !insert_store_records(s, triangles))
            return lost();
    } catch (const std::bad_alloc&) {
        return lost();
    }
    s->flags = (s->flags & ~SURF_LONG_MARKS) | SURF_OWN_VISIBILITY | SURF_FACES_KEPT | SURF_CHANGED;
    surf_strip(s, 0x04 | 0x10);
    if (s->stat != nullptr)
        s->stat->planarea = 0.0f;
    surf_extents_widen(s, p, false);
    tin_lowest_neighbours_free();
    return tin_faces_added::inserted;
}
