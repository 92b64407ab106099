/*
 * Adds points to a TIN of stored faces by splitting only the triangles that hold them. Triangles
 * and points are copied out of the surface; each new point is looked for through a tin_index over
 * the TIN as it was, then among the pieces that earlier splits of the same call left in place of
 * the triangle found. Once all points are placed, the copies go back: points first, then neighbour
 * lists, then triangle records. Running out of memory before that leaves the surface as it was,
 * running out during it drops the TIN.
 */
#include "surfaces/engine/tin_faces_insert.h"

#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_face_heights.h"
#include "surfaces/engine/tin_index.h"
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
    // The triangle's own heights at its corners (beside a wall, its side's).
    std::array<double, 3> z;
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

// The triangle records again, each hidden as the triangle it came from;
// with `own_heights`, each keeping its own corner heights.
bool insert_store_records(surf* s, const std::vector<InsertTriangle>& triangles, bool own_heights)
{
    // A triangle is (apex, line[k - 1], line[k]) with the apex its highest
    // corner: apex and the corner after it name it.
    std::unordered_map<uint64_t, size_t> named;
    named.reserve(triangles.size() * 2);
    for (size_t n = 0; n < triangles.size(); ++n) {
        const InsertTriangle& t = triangles[n];
        const int top = t.v[0] > t.v[1] ? (t.v[0] > t.v[2] ? 0 : 2) : (t.v[1] > t.v[2] ? 1 : 2);
        // Apex and next corner counter-clockwise are enough as a key, since a directed edge has
        // one triangle on its left. Corners (4, 9, 7) give top = 1 and the key 9, 7, which the
        // walk below meets at i = 9 where line[k - 1] is 7.
        named.emplace((uint64_t(t.v[size_t(top)]) << 32) | t.v[size_t((top + 1) % 3)], n);
    }
    std::free(s->own);
    s->own = nullptr;
    std::free(s->face_z);
    s->face_z = nullptr;
    if (own_build(s) != 0)
        return false;
    std::vector<double> heights;
    uint32_t t = 0;
    // Node i's neighbours run from linex[i - 1] up to linex[i], and each consecutive pair closes a
    // triangle with i, so k starts one past the first. t counts along the same walk and numbers
    // the record.
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i] && t < s->nt; ++k, ++t) {
            const auto found = named.find((uint64_t(i) << 32) | s->line[k - 1]);
            // A triangle that the lists yield but no split or face accounts for is hidden too, so
            // it cannot pass for surface.
            if (found == named.end() || triangles[found->second].hidden)
                s->own[t].flag |= 1u;
            if (!own_heights)
                continue;
            const uint32_t nodes[3] = { i, s->line[k - 1], s->line[k] };
            for (size_t j = 0; j < 3; ++j) {
                // The point's height is the fallback; a named triangle's own height is matched by
                // node number, because its corners may start at another one than the apex.
                double z = s->point[nodes[j]].z;
                if (found != named.end()) {
                    const InsertTriangle& from = triangles[found->second];
                    for (size_t m = 0; m < 3; ++m)
                        if (from.v[m] == nodes[j])
                            z = from.z[m];
                }
                heights.push_back(z);
            }
        }
    return !own_heights || tin_face_heights_set(s, heights);
}

// The points in the library's order (the new ones were appended): every
// point number, breakline vertex and node mark follows its point.
bool insert_reorder(surf* s, std::vector<lf_point>& points, std::vector<InsertTriangle>& triangles)
{
    const uint32_t n = static_cast<uint32_t>(points.size());
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
        [&](uint32_t a, uint32_t b) { return pt_compare_yx(&points[a], &points[b]) < 0; });
    // order gives the old number at each new place, number the reverse: with order { 0, 3, 1, 2 },
    // point 3 moves to place 1 and number is { 0, 2, 3, 1 }.
    std::vector<uint32_t> number(n);
    for (uint32_t r = 0; r < n; ++r)
        number[order[r]] = r;
    lf_point* sorted = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * std::max<size_t>(1, n)));
    if (sorted == nullptr)
        return false;
    if (s->bmap != nullptr) {
        unsigned char* marks = static_cast<unsigned char*>(std::calloc(n / 4 + 1, 1));
        if (marks == nullptr) {
            std::free(sorted);
            return false;
        }
        // Two bits a node, four nodes a byte: node 5 has bits 2 and 3 of byte 1. s->np is still
        // the old count here, so the added points keep the zero mark from calloc.
        for (uint32_t i = 0; i < s->np; ++i) {
            const uint32_t to = number[i];
            const int mark = (s->bmap[i / 4] >> (2 * (i % 4))) & 3;
            marks[to / 4] = static_cast<unsigned char>(marks[to / 4] | (mark << (2 * (to % 4))));
        }
        std::free(s->bmap);
        s->bmap = marks;
    }
    for (uint32_t r = 0; r < n; ++r)
        sorted[r] = points[order[r]];
    for (uint32_t k = 0; k < s->nbp && s->bline != nullptr; ++k)
        s->bline[k] = number[s->bline[k]];
    for (InsertTriangle& t : triangles)
        for (uint32_t& v : t.v)
            v = number[v];
    std::free(s->point);
    s->point = sorted;
    std::free(s->seq);
    s->seq = nullptr;
    s->np = s->npi = n;
    return true;
}

} // namespace

tin_faces_input tin_faces_add_points(surf* s, const lf_point* added, size_t count)
{
    tin_faces_input out;
    if (s == nullptr || (s->flags & SURF_FACES_KEPT) == 0 || s->linex == nullptr || s->line == nullptr
        || s->own == nullptr || s->np < 3) {
        out.off_faces = count;
        return out;
    }
    std::vector<lf_point> points;
    std::vector<InsertTriangle> triangles;
    const bool own_heights = s->face_z != nullptr;
    try {
        // The TIN's triangles, and the number of each node's first one.
        std::vector<size_t> first(s->np, 0);
        // A point inside a triangle turns one into three, a point on a shared edge two into four,
        // so each adds two at most.
        triangles.reserve(size_t(s->nt) + 2 * count);
        for (uint32_t i = 1; i < s->np; ++i) {
            first[i] = triangles.size();
            for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k)
            {
                lf_point corner[3];
                tin_triangle_corners(s, i, k, corner);
                triangles.push_back({ { i, s->line[k - 1], s->line[k] }, tin_triangle_hidden(s, i, k),
                    { corner[0].z, corner[1].z, corner[2].z } });
            }
        }
        const size_t original = triangles.size();
        // The triangles of the TIN as it was are found through a bucket
        // grid; the pieces a split made are listed under the triangle they
        // came from, whose own place holds its first piece.
        tin_index index;
        // Hidden triangles are indexed as well: a point on the edge between a shown and a hidden
        // one has to split both, or the edge would have a node on one side only.
        index.build(s, false);
        std::vector<size_t> origin;
        std::unordered_map<size_t, std::vector<size_t>> pieces;
        points.assign(s->point, s->point + s->np);
        std::vector<size_t> holding;
        for (size_t a = 0; a < count; ++a) {
            const lf_point& p = added[a];
            holding.clear();
            bool shown = false, existing = false;
            const auto [from, to] = index.at(p.x, p.y);
            for (const tin_triangle_ref* ref = from; ref != to && !existing; ++ref) {
                const size_t o = first[ref->apex] + (ref->position - s->linex[ref->apex - 1] - 1);
                const auto split = pieces.find(o);
                const size_t* begin = split != pieces.end() ? split->second.data() : &o;
                const size_t* end = split != pieces.end() ? begin + split->second.size() : &o + 1;
                for (const size_t* c = begin; c != end && !existing; ++c) {
                    const InsertTriangle& t = triangles[*c];
                    // The point is inside or on the border when no edge has it on its right. One
                    // zero turn puts it on an edge, two on the corner those edges share: for
                    // (0,0), (4,0), (0,4), the point (2,0) gives one and (0,0) gives two.
                    int zero = 0;
                    bool inside = true;
                    for (int j = 0; j < 3 && inside; ++j) {
                        const int turn
                            = tin_orient(points[t.v[size_t(j)]], points[t.v[size_t((j + 1) % 3)]], p);
                        inside = turn >= 0;
                        zero += turn == 0;
                    }
                    existing = inside && zero >= 2;
                    if (inside && std::find(holding.begin(), holding.end(), *c) == holding.end()) {
                        holding.push_back(*c);
                        shown = shown || !t.hidden;
                    }
                }
            }
            // Pieces are searched too, so a position inserted earlier in the same call is counted
            // here when it comes again.
            if (existing) {
                ++out.existing;
                continue;
            }
            // One shown triangle is enough: at the rim of the faces the hidden neighbour is split
            // along with it. A point off the hull has no triangle holding it and is refused here
            // as well.
            if (!shown) {
                ++out.off_faces;
                continue;
            }
            // Each triangle holding the point becomes the triangles from
            // its edges to the point (two when the point is on one of its
            // edges).
            const uint32_t at = static_cast<uint32_t>(points.size());
            points.push_back(p);
            for (const size_t h : holding) {
                // A copy, since the first piece overwrites triangles[h] while the other edges are
                // still to be read.
                const InsertTriangle split = triangles[h];
                const size_t o = h < original ? h : origin[h - original];
                std::vector<size_t>& listed = pieces[o];
                if (listed.empty())
                    listed.push_back(o);
                bool replaced = false;
                for (int j = 0; j < 3; ++j) {
                    const uint32_t u = split.v[size_t(j)], v = split.v[size_t((j + 1) % 3)];
                    // The edge the point lies on would give a piece without area: with (2,0) on
                    // the edge from (0,0) to (4,0), only the other two edges give pieces.
                    if (tin_orient(points[u], points[v], p) == 0)
                        continue;
                    const InsertTriangle piece { { u, v, at }, split.hidden,
                        { split.z[size_t(j)], split.z[size_t((j + 1) % 3)], p.z } };
                    // The first piece reuses the slot, so no number already listed goes stale;
                    // later ones are appended to triangles and origin together, which keeps the
                    // two in step.
                    if (!replaced) {
                        triangles[h] = piece;
                        replaced = true;
                    } else {
                        listed.push_back(triangles.size());
                        origin.push_back(o);
                        triangles.push_back(piece);
                    }
                }
            }
            ++out.inserted;
        }
    } catch (const std::bad_alloc&) {
        out.no_memory = true;
        return out;
    }
    if (out.inserted == 0)
        return out;
    // From here the lists must follow the new numbering: without the memory
    // to rebuild them the TIN goes, to be triangulated again from the
    // points, rather than stay wrong.
    bool stored = false;
    try {
        // The order matters: renumbering corrects the triangles' corners, the lists are made from
        // those numbers, and the records are matched by walking the new lists.
        stored = insert_reorder(s, points, triangles) && insert_store_lists(s, triangles)
            && insert_store_records(s, triangles, own_heights);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) {
        out.no_memory = true;
        surf_strip(s, 0x02 | 0x04 | 0x10);
        return out;
    }
    s->flags = (s->flags & ~SURF_LONG_MARKS) | SURF_OWN_VISIBILITY | SURF_FACES_KEPT | SURF_CHANGED;
    surf_strip(s, 0x04 | 0x10);
    if (s->stat != nullptr)
        s->stat->planarea = 0.0f;
    // Added points lie within shown faces and cannot widen the plan extent, but their heights may
    // pass the old range.
    for (uint32_t i = 0; i < s->np; ++i)
        surf_extents_widen(s, s->point[i], i == 0);
    tin_face_heights_extents(s);
    tin_lowest_neighbours_free();
    return out;
}
