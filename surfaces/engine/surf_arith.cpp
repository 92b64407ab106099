/*
 * Subtracts a number or a second surface B from a surface A and leaves the difference as the work
 * surface in `surf_root`. `surf_arith` looks at which parts A and B hold and sends them to
 * `arith_points` (points, TIN and breaklines) or `arith_grid` (grid nodes). Both collect a second
 * value for each position, through `arith_lookup` where B has none exactly there, and pass the
 * pair to `value_op`. The result is built aside and moved into the root only when complete. The
 * helpers work through the shared `csrf` and `lf_opt`, which they switch and put back. Separately,
 * `seg_crossings` cuts a segment with the outline that `arith_boundary_set` stored before it.
 */
#include "surfaces/engine/surf_arith.h"

#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_drape.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Filled by `arith_boundary_set` and read by `seg_crossings`; it stays in force until the next
// set. The ring may repeat its first point at the end or leave the closing edge implied.
std::vector<lf_point> arith_outline;

bool arith_has_tin(const surf* s)
{
    return s != nullptr && s->point != nullptr && s->linex != nullptr && s->line != nullptr && s->np >= 3;
}

bool arith_has_grid(const surf* s)
{
    return s != nullptr && s->grid != nullptr && s->cellcnt.x >= 1 && s->cellcnt.y >= 1;
}

// Tests only that there are points and no grid, so a TIN without a grid passes as well; a caller
// that needs bare points must also check `linex`.
bool arith_points_only(const surf* s)
{
    return s != nullptr && s->point != nullptr && s->np > 0 && s->grid == nullptr;
}

// The comparison is exact: frames that differ in the last bit of a corner count as different, and
// their values are then found by position instead of by node index. `a` must not be null, `b` may
// be.
bool arith_same_frame(const surf* a, const surf* b)
{
    return b != nullptr && b->grid != nullptr && a->cellcnt.x == b->cellcnt.x && a->cellcnt.y == b->cellcnt.y
        && a->gmin.x == b->gmin.x && a->gmin.y == b->gmin.y && a->gmax.x == b->gmax.x
        && a->gmax.y == b->gmax.y;
}

// Nulling the pointer makes a second release harmless, and keeps a later `surf_free` from freeing
// the same block again.
template <class T> void arith_release(T*& pointer)
{
    std::free(pointer);
    pointer = nullptr;
}

// Elevations of surface `s` at the positions `at` (z replaced where found):
// its TIN (its gridded TIN when that is the one it reads, linearly), else
// its grid. The current surface is switched once for the whole batch.
void arith_lookup(surf* s, std::vector<lf_point>& at, std::vector<char>& found)
{
    // Sized before any early return, so callers can index `found` for each position even when the
    // surface is null or has nothing to read.
    found.assign(at.size(), 0);
    if (s == nullptr)
        return;
    surf* source = s;
    // Both options are saved here because the lookup changes them: `dorder` becomes 0 for a
    // gridded TIN, and `drbase` is 0 during the batch.
    const int16_t dorder = lf_opt.dorder, drbase = lf_opt.drbase;
    if (s->tgrid != nullptr && (s->flags & SURF_TGRID_CURRENT) != 0 && arith_has_tin(s->tgrid)) {
        source = s->tgrid;
        lf_opt.dorder = 0;
    }
    const bool tin = arith_has_tin(source);
    const bool grid = !tin && arith_has_grid(source);
    if (!tin && !grid) {
        lf_opt.dorder = dorder;
        return;
    }
    surf* saved = csrf;
    csrf = source;
    lf_opt.drbase = 0;
    // Called on both sides of the switch of `csrf`, so that nothing kept for one surface's TIN is
    // used with another's.
    tin_lowest_neighbours_free();
    for (size_t i = 0; i < at.size(); ++i) {
        // Works on a copy, so a position that is not found keeps the z it came with.
        lf_point p = at[i];
        if (tin ? drapetin(&p) : grid_elev_at(&p)) {
            at[i].z = p.z;
            found[i] = 1;
        }
    }
    tin_lowest_neighbours_free();
    csrf = saved;
    lf_opt.dorder = dorder;
    lf_opt.drbase = drbase;
}

// Key for looking up points by their exact x and y. The factor makes the order of the two count,
// so (1, 2) and (2, 1) do not hash alike by construction. The map compares the doubles for
// equality, without any tolerance.
struct arith_xy_hash {
    size_t operator()(const std::pair<double, double>& k) const
    {
        return std::hash<double>()(k.first) * 1000003u ^ std::hash<double>()(k.second);
    }
};

// Marks take two bits each, four nodes to a byte, lowest bits first: node 6 is in byte 1, shifted
// by 4.
int arith_mark(const unsigned char* bmap, uint32_t node)
{
    return (bmap[node / 4] >> (2 * (node % 4))) & 3;
}

// The node's two bits are cleared before the new ones go in, and its three neighbours in the byte
// are kept. Mark 2 for node 6 clears bits 4 and 5 of byte 1 and then sets bit 5.
void arith_set_mark(unsigned char* bmap, uint32_t node, int mark)
{
    const int shift = 2 * (node % 4);
    bmap[node / 4] = static_cast<unsigned char>((bmap[node / 4] & ~(3 << shift)) | ((mark & 3) << shift));
}

// The lists, the node marks and the counts go together, since marks without lines, or counts
// without arrays, would mislead the loops that run up to `nb` and `nbp`.
void arith_drop_breaklines(surf* s)
{
    arith_release(s->bline);
    arith_release(s->blinex);
    arith_release(s->bmap);
    s->nb = s->nbp = 0;
}

// Points and breaklines stay. The null `linex` left here is what `arith_triangulate` tests to
// decide that a surface needs a new TIN.
void arith_drop_tin(surf* s)
{
    arith_release(s->linex);
    arith_release(s->line);
    arith_release(s->own);
    arith_release(s->face_z);
    arith_release(s->der);
    s->nt = 0;
    s->flags &= ~(SURF_LONG_MARKS | SURF_OWN_VISIBILITY | SURF_FACES_KEPT);
}

// Removes the points whose `gone` is set: breakline vertex numbers and node
// marks move with their points; any removal drops the TIN, and removing a
// breakline vertex drops the breaklines (message 658).
std::vector<uint32_t> arith_remove_points(surf* s, const std::vector<char>& gone)
{
    // Maps old point numbers to new ones, with UINT32_MAX for a removed point. With the second and
    // fourth of four points gone it reads 0, MAX, 1, MAX and `np` becomes 2. When nothing is
    // removed it is the identity and the TIN survives.
    std::vector<uint32_t> renumber(s->np, UINT32_MAX);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < s->np; ++i)
        if (!gone[i]) {
            renumber[i] = kept;
            // Packing in place is sound because `kept` never passes `i`, so no point is
            // overwritten before it has been moved.
            s->point[kept++] = s->point[i];
        }
    if (kept == s->np)
        return renumber;
    bool vertex_removed = false;
    // All vertices are checked before any is renumbered; a number outside the points counts as
    // removed and must not be used as an index into `renumber`.
    for (uint32_t k = 0; k < s->nbp && s->bline != nullptr; ++k)
        if (s->bline[k] >= s->np || renumber[s->bline[k]] == UINT32_MAX)
            vertex_removed = true;
    if (vertex_removed) {
        cad_printf(lf_msg(658));
        arith_drop_breaklines(s);
    } else {
        for (uint32_t k = 0; k < s->nbp && s->bline != nullptr; ++k)
            s->bline[k] = renumber[s->bline[k]];
        if (s->bmap != nullptr) {
            // Ascending order matters: a mark moves to an equal or lower node, so the marks still
            // to be read are intact. Bits above the last kept node are left as they were.
            for (uint32_t i = 0; i < s->np; ++i)
                if (renumber[i] != UINT32_MAX)
                    arith_set_mark(s->bmap, renumber[i], arith_mark(s->bmap, i));
        }
    }
    arith_drop_tin(s);
    arith_release(s->seq);
    s->np = s->npi = kept;
    return renumber;
}

// The breaklines of a surface as vertex lists.
std::vector<std::vector<uint32_t>> arith_lines(const surf* s)
{
    std::vector<std::vector<uint32_t>> lines;
    if (s->bline == nullptr || s->blinex == nullptr)
        return lines;
    for (uint32_t b = 0; b < s->nb; ++b) {
        // `blinex` holds only starts, so a line ends where the next one begins and the last ends
        // at `nbp`. With starts 0 and 3 and `nbp` 5 the lines have 3 and 2 vertices.
        const uint32_t end = b + 1 < s->nb ? s->blinex[b + 1] : s->nbp;
        lines.emplace_back(s->bline + s->blinex[b], s->bline + std::min(end, s->nbp));
    }
    return lines;
}

// Where segment a-b crosses segment c-d strictly inside both: the
// fractions along each; false when they do not cross so.
bool arith_cross(
    const lf_point& a, const lf_point& b, const lf_point& c, const lf_point& d, double& t, double& u)
{
    const int o1 = tin_orient(a, b, c), o2 = tin_orient(a, b, d);
    const int o3 = tin_orient(c, d, a), o4 = tin_orient(c, d, b);
    // A product of zero means that an end lies on the other line, a positive one that both ends
    // lie on the same side. Lines that merely touch or share a vertex therefore get no extra
    // point.
    if (o1 * o2 >= 0 || o3 * o4 >= 0)
        return false;
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return false;
    // For a (0,0), b (4,0), c (1,-1), d (1,3) the denominator is 4*4 - 0*0 = 16, t = (1*4 -
    // (-1)*0)/16 = 0.25 and u = (1*0 - (-1)*4)/16 = 0.25, which is the point (1,0) on both
    // segments.
    t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
    u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
    return t > 0 && t < 1 && u > 0 && u < 1;
}

// Adds B's breaklines to the result (their vertices by `b_at`, the result's
// number of each B point, UINT32_MAX where it has none: the line breaks
// there); where one crosses a breakline the result had, both get a new
// vertex at the crossing, its z from the operation on A's and B's
// elevations there. 0, or 1 when out of memory.
int arith_merge_b_lines(int code, surf* result, const surf* a, surf* b, const std::vector<uint32_t>& b_at)
{
    // The result's own lines come first and B's are appended, so an index below `a_lines` tells an
    // own line from a new one in the crossing search.
    std::vector<std::vector<uint32_t>> lines = arith_lines(result);
    const size_t a_lines = lines.size();
    if (a_lines > 0)
        cad_printf(lf_msg(81));
    for (const std::vector<uint32_t>& line : arith_lines(b)) {
        std::vector<uint32_t> piece;
        for (uint32_t j : line) {
            const uint32_t at = j < b_at.size() ? b_at[j] : UINT32_MAX;
            if (at == UINT32_MAX) {
                // A piece of one vertex is no line and is discarded. If B's vertices map to 7, 8,
                // none, 9, only the piece 7-8 is added.
                if (piece.size() >= 2)
                    lines.push_back(piece);
                piece.clear();
            } else {
                piece.push_back(at);
            }
        }
        if (piece.size() >= 2)
            lines.push_back(piece);
    }
    if (lines.size() == a_lines)
        return 0;
    // Crossings of each new line with the result's own ones.
    struct crossing {
        size_t line, segment;
        double fraction;
        uint32_t point;
    };
    std::vector<crossing> inserts;
    std::vector<lf_point> places;
    // Valid only until the realloc below, which may move the points; nothing may read through `p`
    // after it.
    const lf_point* p = result->point;
    for (size_t bl = a_lines; bl < lines.size(); ++bl)
        for (size_t bs = 0; bs + 1 < lines[bl].size(); ++bs)
            for (size_t al = 0; al < a_lines; ++al)
                for (size_t as = 0; as + 1 < lines[al].size(); ++as) {
                    double t, u;
                    const lf_point& b0 = p[lines[bl][bs]];
                    const lf_point& b1 = p[lines[bl][bs + 1]];
                    if (!arith_cross(b0, b1, p[lines[al][as]], p[lines[al][as + 1]], t, u))
                        continue;
                    // The number the crossing point will have once `places` is appended after the
                    // present points. Both lines receive this same number, so they share one
                    // vertex there.
                    const uint32_t index = result->np + static_cast<uint32_t>(places.size());
                    places.push_back({ b0.x + t * (b1.x - b0.x), b0.y + t * (b1.y - b0.y), 0 });
                    inserts.push_back({ bl, bs, t, index });
                    inserts.push_back({ al, as, u, index });
                }
    if (!places.empty()) {
        std::vector<lf_point> a_z = places, b_z = places;
        std::vector<char> a_found, b_found;
        arith_lookup(const_cast<surf*>(a), a_z, a_found);
        arith_lookup(b, b_z, b_found);
        for (size_t k = 0; k < places.size(); ++k) {
            double z = b_z[k].z;
            if (a_found[k] && b_found[k])
                value_op(code, true, a_z[k].z, b_z[k].z, &z);
            places[k].z = a_found[k] ? z : b_z[k].z;
        }
        lf_point* grown = static_cast<lf_point*>(
            std::realloc(result->point, sizeof(lf_point) * (size_t(result->np) + places.size())));
        // A failed realloc leaves the old block in place and still owned by `result`, which the
        // caller then frees.
        if (grown == nullptr)
            return 1;
        result->point = grown;
        std::copy(places.begin(), places.end(), result->point + result->np);
        result->np = result->npi = result->np + static_cast<uint32_t>(places.size());
        // Later segments first, and along each segment from its far end, so
        // that the positions still to be filled do not move.
        std::sort(inserts.begin(), inserts.end(), [](const crossing& x, const crossing& y) {
            if (x.line != y.line)
                return x.line < y.line;
            if (x.segment != y.segment)
                return x.segment > y.segment;
            return x.fraction > y.fraction;
        });
        for (const crossing& c : inserts)
            lines[c.line].insert(lines[c.line].begin() + static_cast<std::ptrdiff_t>(c.segment + 1), c.point);
    }
    size_t total = 0;
    for (const std::vector<uint32_t>& line : lines)
        total += line.size();
    uint32_t* bline = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<size_t>(1, total)));
    uint32_t* blinex
        = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<size_t>(1, lines.size())));
    // Sized for the points just added too, and zeroed so that nodes on no breakline have mark 0.
    unsigned char* marks = static_cast<unsigned char*>(std::calloc(result->np / 4 + 1, 1));
    if (bline == nullptr || blinex == nullptr || marks == nullptr) {
        std::free(bline);
        std::free(blinex);
        std::free(marks);
        return 1;
    }
    size_t at = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        blinex[l] = static_cast<uint32_t>(at);
        std::copy(lines[l].begin(), lines[l].end(), bline + at);
        at += lines[l].size();
    }
    // The old arrays are released only after all three new ones exist, so running out of memory
    // leaves the result consistent.
    arith_release(result->bline);
    arith_release(result->blinex);
    arith_release(result->bmap);
    result->bline = bline;
    result->blinex = blinex;
    result->bmap = marks;
    result->nb = static_cast<uint32_t>(lines.size());
    result->nbp = static_cast<uint32_t>(total);
    // `brk_marks_update` takes no surface and works on the current one, hence the switch around
    // it.
    surf* saved = csrf;
    csrf = result;
    brk_marks_update();
    csrf = saved;
    return 0;
}

// A copy of `a` that keeps its points, TIN and breaklines but none of the
// parts the operation recomputes or sets aside.
bool arith_copy_points(surf* result, const surf* a)
{
    // A shallow copy that borrows A's arrays. Nulling a field here only hides it from `surf_copy`;
    // A is untouched, and `view` must never be freed.
    surf view = *a;
    view.grid = nullptr;
    view.tgrid = nullptr;
    view.nxtprt = nullptr;
    view.stat = nullptr;
    view.der = nullptr;
    view.name = nullptr;
    if (!surf_copy(result, &view, nullptr))
        return false;
    // The grid was left behind, so its cell counts must not survive in the result.
    result->cellcnt = { 0, 0 };
    result->npi = result->np;
    return true;
}

// Replaces a grid surface's points by its grid nodes (a node without a value
// becomes a point of the no-value float, removed later).
bool arith_nodes_to_points(surf* result, const surf* a)
{
    // There is one more node than cells each way, stored row by row from `gmin`. A grid of 2 by 1
    // cells gives 3 columns and 2 rows, and its node 4 is column 1 of row 1.
    const size_t columns = size_t(a->cellcnt.x) + 1, rows = size_t(a->cellcnt.y) + 1;
    lf_point* nodes
        = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * std::max<size_t>(1, columns * rows)));
    if (nodes == nullptr)
        return false;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c)
            nodes[r * columns + c] = { a->gmin.x + double(c) * a->cellsize.x,
                a->gmin.y + double(r) * a->cellsize.y, a->grid[r * columns + c] };
    // The TIN and breaklines number the old points and mean nothing for the nodes, so they go
    // before the points are replaced. The nodes are already allocated by then; a failure leaves
    // the result whole.
    arith_drop_tin(result);
    arith_drop_breaklines(result);
    arith_release(result->seq);
    arith_release(result->point);
    result->point = nodes;
    result->np = result->npi = static_cast<uint32_t>(columns * rows);
    return true;
}

// Triangulates a result that holds points but no TIN, with the breaklines
// it kept as edges: a plain triangulation could cut across them and
// misstate the surface between them. Leaves the current surface as it was.
void arith_triangulate(surf* s)
{
    if (s->np < 3 || s->linex != nullptr)
        return;
    surf* saved = csrf;
    csrf = s;
    tin_lowest_neighbours_free();
    if (s->nb > 0 && s->bline != nullptr) {
        std::vector<lf_pending_brk> pending;
        // Breaklines still pending in the shared state are set aside, so that the build sees only
        // those of `s`; they are swapped back afterwards. If the build with breaklines reports
        // failure, a plain triangulation takes its place.
        pending.swap(lf_state.pending_brk);
        if (tin_build_brk() != 0)
            retin();
        lf_state.pending_brk.swap(pending);
    } else {
        retin();
    }
    tin_lowest_neighbours_free();
    csrf = saved;
}

} // namespace

// Subtraction is the one operation handled: 12 and 5 give 7, and without a second value 12 gives
// -12. For another code it returns 1 and leaves `*out` alone, so callers must test the return
// before using the value.
int value_op(int code, bool has_second, double z, double x, double* out)
{
    if (code != ARITH_SUBTRACT)
        return 1;
    *out = has_second ? z - x : -z;
    return 0;
}

// Returns the number of points in `result`, which may be 0, or -1 after a message. `a` and `b` are
// only read, and `result` ends up with a TIN only if no point was removed or added.
long arith_points(int code, surf* result, const surf* a, surf* b, int kind, bool use_number, double v)
{
    (void)kind;
    const float nodata = NODATA_F;
    if (!arith_copy_points(result, a)) {
        lf_no_memory();
        return -1;
    }
    try {
        // Here the grid nodes stand for A, so they replace the copied points and the operation is
        // done at each node.
        if ((a->grid != nullptr && a->linex == nullptr) || (a->flags & SURF_GRID_FITTED) != 0) {
            if (a->grid != nullptr && !arith_nodes_to_points(result, a)) {
                surf_free(result);
                lf_no_memory();
                return -1;
            }
        } else if (arith_points_only(a) && a->linex == nullptr && b != nullptr && !use_number && lf_opt.maxsop
            && ((b->point != nullptr && b->np > 0) || b->grid != nullptr)) {
            surf* saved = csrf;
            csrf = result;
            retin();
            csrf = saved;
        }
        // The second value of every point: the number, B's point at exactly
        // the same place, or B's elevation there.
        const uint32_t n = result->np;
        // Starts as a copy of the points, so x and y serve the lookup; each z is overwritten by
        // the second value where one is found. Where `found` is 0 it is still A's own z and must
        // not be used.
        std::vector<lf_point> at(result->point, result->point + n);
        std::vector<char> found(n, 0);
        std::vector<char> b_used;
        std::vector<uint32_t> b_to_a;
        if (use_number) {
            for (uint32_t i = 0; i < n; ++i) {
                at[i].z = v;
                found[i] = 1;
            }
        } else if (b != nullptr) {
            std::unordered_map<std::pair<double, double>, uint32_t, arith_xy_hash> b_at;
            if (b->point != nullptr) {
                b_at.reserve(b->np);
                // `emplace` keeps the first entry, so of several B points at one place the lowest
                // number supplies the value and is marked as used.
                for (uint32_t j = 0; j < b->np; ++j)
                    b_at.emplace(std::make_pair(b->point[j].x, b->point[j].y), j);
                if (lf_opt.maxsop) {
                    b_used.assign(b->np, 0);
                    b_to_a.assign(b->np, UINT32_MAX);
                }
            }
            std::vector<lf_point> ask;
            std::vector<uint32_t> asked;
            for (uint32_t i = 0; i < n; ++i) {
                const auto same = b_at.find({ at[i].x, at[i].y });
                if (same != b_at.end()) {
                    at[i].z = b->point[same->second].z;
                    found[i] = 1;
                    if (!b_used.empty()) {
                        b_used[same->second] = 1;
                        b_to_a[same->second] = i;
                    }
                } else {
                    // Only points without an exact partner are collected, with their numbers in
                    // `asked`, so that the whole batch needs one switch of surface.
                    ask.push_back(at[i]);
                    asked.push_back(i);
                }
            }
            std::vector<char> ask_found;
            arith_lookup(b, ask, ask_found);
            for (size_t k = 0; k < ask.size(); ++k)
                if (ask_found[k]) {
                    at[asked[k]].z = ask[k].z;
                    found[asked[k]] = 1;
                }
        }
        std::vector<char> gone(n, 0);
        for (uint32_t i = 0; i < n; ++i) {
            lf_point& p = result->point[i];
            double z = nodata;
            if (found[i] && p.z != nodata && value_op(code, true, p.z, at[i].z, &z) != 0) {
                cad_printf(lf_msg(337));
                surf_free(result);
                return -1;
            }
            p.z = z;
            // A point is removed if it had no value, found no second one, or came out as NaN. With
            // the no-value float as the starting z, these cases meet in one test.
            gone[i] = z == nodata || std::isnan(z);
        }
        // Faces beside a wall keep heights of their own: each is taken
        // against the second value at its corner as the point is.
        if (result->face_z != nullptr && result->linex != nullptr && result->line != nullptr) {
            // The neighbours of node i lie from `linex[i - 1]` up to `linex[i]`, and each adjacent
            // pair makes a triangle with i. For 4 and 7, k runs over 5 and 6: two triangles. `t`
            // counts them in that order to index `face_z`, three heights each.
            size_t t = 0;
            for (uint32_t i = 1; i < n; ++i)
                for (uint32_t k = result->linex[i - 1] + 1; k < result->linex[i]; ++k, ++t) {
                    const uint32_t nodes[3] = { i, result->line[k - 1], result->line[k] };
                    for (size_t j = 0; j < 3; ++j) {
                        double& z = result->face_z[t * 3 + j];
                        double difference = nodata;
                        if (!found[nodes[j]] || value_op(code, true, z, at[nodes[j]].z, &difference) != 0)
                            difference = nodata;
                        z = difference;
                    }
                }
        }
        // Must come after the face heights, which are indexed by the old point numbers and go with
        // the TIN when a point is removed.
        const std::vector<uint32_t> renumber = arith_remove_points(result, gone);
        // With `maxsop`, B's points that matched none of A's come in where A
        // has an elevation.
        if (!b_used.empty()) {
            std::vector<lf_point> extra;
            std::vector<uint32_t> extra_from;
            for (uint32_t j = 0; j < b->np; ++j)
                if (!b_used[j] && b->point[j].z != nodata) {
                    extra.push_back(b->point[j]);
                    extra_from.push_back(j);
                }
            // The result's number of each B point, for B's breaklines.
            std::vector<uint32_t> b_at(b->np, UINT32_MAX);
            // A B point that matched a point of A takes that point's number after the removal. If
            // that point was removed it stays UINT32_MAX, and B's breakline breaks there.
            for (uint32_t j = 0; j < b->np; ++j)
                if (b_to_a[j] != UINT32_MAX)
                    b_at[j] = renumber[b_to_a[j]];
            std::vector<lf_point> a_z = extra;
            std::vector<char> a_found;
            arith_lookup(const_cast<surf*>(a), a_z, a_found);
            std::vector<lf_point> added;
            for (size_t k = 0; k < extra.size(); ++k) {
                double z;
                if (a_found[k] && value_op(code, true, a_z[k].z, extra[k].z, &z) == 0) {
                    // The number is fixed before the point is pushed: with 100 points in the
                    // result, the first one added is 100 and the next 101.
                    b_at[extra_from[k]] = result->np + static_cast<uint32_t>(added.size());
                    added.push_back({ extra[k].x, extra[k].y, z });
                }
            }
            if (!added.empty()) {
                lf_point* grown = static_cast<lf_point*>(
                    std::realloc(result->point, sizeof(lf_point) * (size_t(result->np) + added.size())));
                if (grown == nullptr) {
                    surf_free(result);
                    lf_no_memory();
                    return -1;
                }
                result->point = grown;
                std::copy(added.begin(), added.end(), result->point + result->np);
                result->np = result->npi = result->np + static_cast<uint32_t>(added.size());
                arith_drop_tin(result);
                arith_release(result->seq);
                // The marks must cover the added points. The new entries are set to 0 explicitly,
                // since realloc does not clear memory and the old tail may hold marks of removed
                // points. If the array cannot grow, the breaklines are given up instead of the
                // whole result.
                if (result->bmap != nullptr) {
                    unsigned char* marks
                        = static_cast<unsigned char*>(std::realloc(result->bmap, result->np / 4 + 1));
                    if (marks == nullptr) {
                        arith_drop_breaklines(result);
                    } else {
                        result->bmap = marks;
                        for (uint32_t i = result->np - static_cast<uint32_t>(added.size()); i < result->np;
                             ++i)
                            arith_set_mark(result->bmap, i, 0);
                    }
                }
            }
            if (b->nb > 0 && b->bline != nullptr) {
                if (arith_merge_b_lines(code, result, a, b, b_at) != 0) {
                    surf_free(result);
                    lf_no_memory();
                    return -1;
                }
                // B's lines must become edges and crossings may have added points, so a TIN that
                // got this far no longer fits.
                arith_drop_tin(result);
            }
        }
    } catch (const std::bad_alloc&) {
        // Vectors report lack of memory by throwing and the C allocations by null; both end in the
        // same message and the same return value.
        surf_free(result);
        lf_no_memory();
        return -1;
    }
    if (result->np > 0)
        surf_extents(result);
    return result->np;
}

// Returns a malloc'd array in A's node order, which the caller owns. Null stands both for a
// failure and for a result in which no node has a value.
float* arith_grid(int code, const surf* a, surf* b, int kind, bool use_number, double v)
{
    (void)kind;
    const size_t nodes = surf_grid_nodes(a);
    if (nodes == 0)
        return nullptr;
    float* out = static_cast<float*>(std::malloc(sizeof(float) * nodes));
    if (out == nullptr) {
        lf_no_memory();
        return nullptr;
    }
    const float nodata = NODATA_F;
    // Nodes that are skipped below keep this value, so a hole in A or a place that B does not
    // cover stays a hole.
    std::fill(out, out + nodes, nodata);
    const size_t columns = size_t(a->cellcnt.x) + 1;
    try {
        std::vector<double> second(nodes, 0);
        std::vector<char> has(nodes, 0);
        // With equal frames, node i of B lies on node i of A and is read directly. A node that is
        // empty in B's grid still goes to the lookup.
        const bool same = !use_number && arith_same_frame(a, b);
        std::vector<lf_point> ask;
        std::vector<size_t> asked;
        for (size_t i = 0; i < nodes; ++i) {
            if (a->grid[i] == nodata)
                continue;
            if (use_number) {
                second[i] = v;
                has[i] = 1;
            } else if (same && b->grid[i] != nodata) {
                second[i] = b->grid[i];
                has[i] = 1;
            } else if (b != nullptr) {
                // The position is rebuilt from the index: with 4 cells across there are 5 columns,
                // so node 7 is column 2 of row 1.
                ask.push_back({ a->gmin.x + double(i % columns) * a->cellsize.x,
                    a->gmin.y + double(i / columns) * a->cellsize.y, 0 });
                asked.push_back(i);
            }
        }
        std::vector<char> found;
        arith_lookup(b, ask, found);
        for (size_t k = 0; k < ask.size(); ++k)
            if (found[k]) {
                second[asked[k]] = ask[k].z;
                has[asked[k]] = 1;
            }
        bool any = false;
        for (size_t i = 0; i < nodes; ++i) {
            if (a->grid[i] == nodata || !has[i])
                continue;
            double z;
            if (value_op(code, true, a->grid[i], second[i], &z) != 0) {
                cad_printf(lf_msg(337));
                std::free(out);
                return nullptr;
            }
            out[i] = static_cast<float>(z);
            any = true;
        }
        if (!any) {
            std::free(out);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        std::free(out);
        lf_no_memory();
        return nullptr;
    }
    return out;
}

// Returns 0 with the difference in `surf_root`, or 1 when it failed or produced nothing. If A is
// null or a step fails, the old root stays; if there is simply no value, the root is emptied.
int surf_arith(int code, int kind, surf* a, surf* b, bool use_number, double v)
{
    if (a == nullptr)
        return 1;
    surf result {};
    bool produced = false;
    // No points at all is not a failure: the call succeeds but leaves `produced` as it was, so
    // another part can still make the result count.
    auto points_into = [&](surf* into, const surf* from, surf* against) {
        const long made = arith_points(code, into, from, against, kind, use_number, v);
        if (made < 0)
            return false;
        if (!use_number && made < 3)
            cad_printf(lf_msg(677), static_cast<int>(made));
        produced = produced || made > 0;
        return true;
    };
    // The new values belong to A's nodes, so A's frame and the flags on how the grid was made go
    // with them. Without a grid nothing is set, and the check of `produced` further on decides.
    auto grid_into = [&](surf* against) {
        float* grid = arith_grid(code, a, against, kind, use_number, v);
        if (grid == nullptr)
            return;
        result.grid = grid;
        result.gmin = a->gmin;
        result.gmax = a->gmax;
        result.cellsize = a->cellsize;
        result.cellcnt = a->cellcnt;
        result.flags |= a->flags & (SURF_GRID_STD | SURF_GRID_KRIGE | SURF_GRID_TREND);
        produced = true;
    };
    auto tgrid_into = [&](surf* against) {
        surf* part = static_cast<surf*>(std::calloc(1, sizeof(surf)));
        if (part == nullptr) {
            lf_no_memory();
            return false;
        }
        if (!points_into(part, a->tgrid, against)) {
            // Only the struct itself is freed here; `arith_points` has dealt with what it held.
            std::free(part);
            return false;
        }
        part->gmin = a->tgrid->gmin;
        part->gmax = a->tgrid->gmax;
        part->cellsize = a->tgrid->cellsize;
        part->cellcnt = a->tgrid->cellcnt;
        // The difference of two gridded TINs is summed by its triangles:
        // left as points it would sum none and read as a volume of zero.
        arith_triangulate(part);
        result.tgrid = part;
        return true;
    };
    bool failed = false;
    if (use_number || b == nullptr) {
        if (a->point != nullptr && a->np > 0)
            failed = !points_into(&result, a, nullptr);
        if (!failed && a->grid != nullptr)
            grid_into(nullptr);
        if (!failed && a->tgrid != nullptr)
            failed = !tgrid_into(nullptr);
    } else {
        const bool b_any = arith_has_tin(b) || arith_points_only(b) || b->grid != nullptr;
        // B's gridded TIN is preferred over B itself, and stays null if B holds nothing that can
        // give an elevation; then no part is computed and the result counts as empty.
        surf* against = b->tgrid != nullptr ? b->tgrid : b_any ? b : nullptr;
        if (a->tgrid != nullptr) {
            if (against != nullptr)
                failed = !tgrid_into(against);
        } else if (a->linex != nullptr || arith_points_only(a)) {
            if (against != nullptr)
                failed = !points_into(&result, a, against);
        } else if (a->grid != nullptr) {
            // A grid stays a grid only against a B that has nothing but a grid, and with `maxsop`
            // only if the frames are equal. Otherwise A's nodes become points, where B's own
            // points can be taken in too.
            if (b->tgrid != nullptr || arith_has_tin(b) || arith_points_only(b))
                failed = !points_into(&result, a, against);
            else if (b->grid != nullptr && (arith_same_frame(a, b) || !lf_opt.maxsop))
                grid_into(b);
            else if (b->grid != nullptr)
                failed = !points_into(&result, a, b);
        }
    }
    if (failed) {
        surf_free(&result);
        return 1;
    }
    // The stored surfaces hang on the root's `next`. The link is saved before the root is freed
    // and put back afterwards, or the list would be lost.
    surf* const link = surf_root.next;
    if (!produced) {
        surf_free(&result);
        surf_free(&surf_root);
        surf_root.next = link;
        csrf = &surf_root;
        cad_printf(lf_msg(485));
        return 1;
    }
    // The old root's layer stays with the work surface.
    char* layer = surf_root.layer;
    // Detached first, so that freeing the root does not free the layer name that the new root
    // takes over.
    surf_root.layer = nullptr;
    surf_free(&surf_root);
    std::free(result.layer);
    result.layer = layer;
    result.next = link;
    // A shallow copy that hands all arrays to the root; `result` must not be freed from here on.
    surf_root = result;
    csrf = &surf_root;
    tin_lowest_neighbours_free();
    // A result with only a grid has no points to measure, so its limits are first taken from the
    // grid's frame.
    if (surf_root.point != nullptr && surf_root.np > 0) {
        surf_extents(&surf_root);
    } else if (surf_root.grid != nullptr) {
        surf_root.min = surf_root.gmin;
        surf_root.max = surf_root.gmax;
        surf_grid_extents(&surf_root);
    }
    // Points that were added or removed have cost the result its TIN, and it is rebuilt here. If
    // the TIN survived, the call does nothing.
    if (b != nullptr && !use_number && surf_root.grid == nullptr && surf_root.tgrid == nullptr)
        arith_triangulate(&surf_root);
    own_hide_outside(&surf_root, a, use_number ? nullptr : b);
    own_hide_outside(surf_root.tgrid, a, use_number ? nullptr : b);
    return 0;
}

// The points are copied, so the caller may release its array. A count of zero or below empties the
// outline, and `seg_crossings` then finds nothing.
void arith_boundary_set(const lf_point* points, int count)
{
    arith_outline.assign(points, points + std::max(0, count));
}

// Returns the number of hits and puts them in a malloc'd array that the caller frees, ordered from
// `p` towards `q`. With no hit, fewer than two outline points or no memory it returns 0 and `*out`
// is null.
int seg_crossings(const lf_point& p, const lf_point& q, lf_point** out)
{
    *out = nullptr;
    const size_t n = arith_outline.size();
    if (n < 2)
        return 0;
    // The ends are put in a fixed order, lower y first and then lower x, so p-q and q-p are
    // intersected with identical arithmetic and give identical points.
    const bool p_lower = p.y < q.y || (p.y == q.y && p.x <= q.x);
    const lf_point& low = p_lower ? p : q;
    const lf_point& high = p_lower ? q : p;
    std::vector<lf_point> found;
    try {
        // If the first point is repeated at the end, the last edge is already there: 5 stored
        // points of a square make 4 edges. With 4 stored points there are also 4, the last running
        // from point 3 back to 0 by the modulo.
        const bool closed = arith_outline.front().x == arith_outline.back().x
            && arith_outline.front().y == arith_outline.back().y;
        const size_t edges = closed ? n - 1 : n;
        for (size_t i = 0; i < edges; ++i) {
            const lf_seg_hit hit
                = seg_edge_intersect(low, high, arith_outline[i], arith_outline[(i + 1) % n]);
            if (hit.result == 0)
                continue;
            // A result of -1 carries two points, `x` and `y`, and both are kept with their own z.
            // For a single hit the z is taken from `edge_z`.
            found.push_back({ hit.x.x, hit.x.y, hit.result == -1 ? hit.x.z : hit.edge_z });
            if (hit.result == -1)
                found.push_back(hit.y);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (found.empty())
        return 0;
    // Hits were gathered in outline order and from the reordered ends, so the sort by distance
    // from the caller's `p` restores the direction asked for.
    std::sort(found.begin(), found.end(), [&p](const lf_point& a, const lf_point& b) {
        return std::hypot(a.x - p.x, a.y - p.y) < std::hypot(b.x - p.x, b.y - p.y);
    });
    *out = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * found.size()));
    if (*out == nullptr)
        return 0;
    std::copy(found.begin(), found.end(), *out);
    return static_cast<int>(found.size());
}
