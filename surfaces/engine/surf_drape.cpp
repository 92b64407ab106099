/*
 * Lays lines and arcs over the current surface csrf and sends the 3D points to the pen or to a
 * vector of the caller. An arc is cut into chords, and each chord goes through drape_segment,
 * which emits its start and then picks crossings with triangle edges, samples at the drape step,
 * or both. The end of a segment is left to the caller, so joined segments do not repeat their
 * common point. Step, filter and target are read from drape_g, so they are set before draping, and
 * drape_reset clears them.
 */
#include "surfaces/engine/surf_drape.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <utility>

namespace {

// Arcs are never cut into more pieces than this, whatever the step: a step
// near 0 would otherwise subdivide without end.
constexpr size_t drape_arc_limit = size_t(1) << 20;

// State shared by the functions below. `collected` belongs to the caller and must outlive the
// draping; `arc` is the work buffer of drape_arc.
struct drape_globals {
    double step = 0;
    bool only_on_surface = false;
    std::vector<lf_point>* collected = nullptr;
    std::vector<lf_point> arc;
    int arc_capacity = 0; // -1 after a failed first allocation
};

drape_globals drape_g;

// The tolerance applies to x and y separately and z is ignored, so two points at different heights
// on a wall are the same place.
bool drape_same_place(const lf_point& a, const lf_point& b)
{
    const double tol = lf_state.coord_tol;
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Emits a draped point to the collected array or to the pen; 0, or 1 when
// collecting failed.
int drape_emit(const lf_point& p, bool collect, long* count)
{
    if (collect)
        return drape_collect(p, count);
    pen_vertex3d(p.x, p.y, p.z);
    if (count != nullptr)
        ++*count;
    return 0;
}

// The number of pieces the sampling cuts a length into.
long drape_pieces(double length)
{
    const double step = drape_g.step;
    // A step that is 0, negative or not finite means no subdivision.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(length))
        return 1;
    // Adding 0.9 rounds up unless the excess is under a tenth of a step: length 10 at step 4 gives
    // 3.4, so 3 pieces, while length 4.2 gives 1.95 and stays whole.
    const double k = length / step + 0.9;
    return k > 1e9 ? 1000000000L : static_cast<long>(k);
}

// Samples the interior of a to b at the drape step: a point on the surface,
// after one on it, or any with keep_all, is emitted, and an off-surface
// point skipped just before it first. `a_on` says whether a lay on it.
int drape_sample(const lf_point& a, const lf_point& b, bool a_on, bool collect, long* count, bool keep_all)
{
    const long k = drape_pieces(std::hypot(b.x - a.x, b.y - a.y));
    if (k < 2)
        return 0;
    bool previous_on = a_on;
    bool skipped = false;
    lf_point remembered {};
    // Only interior points are visited: the start has been emitted before and the end is the
    // caller's.
    for (long i = 1; i < k; ++i) {
        const double f = double(i) / double(k);
        lf_point p { a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z) };
        const bool on = surf_elev_at(&p);
        // Of a run off the surface only the first and last points are drawn, so the gap is bridged
        // by one straight line. If points 2, 3 and 4 are off and 1 and 5 are on, point 2 goes out
        // at once, 3 is remembered and then overwritten by 4, and 4 goes out just before 5.
        if (on || previous_on || keep_all) {
            if (skipped && drape_emit(remembered, collect, count) != 0)
                return 1;
            skipped = false;
            if (drape_emit(p, collect, count) != 0)
                return 1;
        } else {
            remembered = p;
            skipped = true;
        }
        previous_on = on;
    }
    // The stretch ended off the surface. Its last point matters only if b itself is on the
    // surface, as the line then enters it between the two.
    if (skipped) {
        lf_point end = b;
        if (surf_elev_at(&end) && drape_emit(remembered, collect, count) != 0)
            return 1;
    }
    return 0;
}

bool drape_on_tin()
{
    const surf* s = csrf;
    // Edges can be followed only with points, both neighbour arrays and at least one possible
    // triangle; otherwise drape_segment falls back to sampling.
    return lf_opt.drbase == 0 && s->point != nullptr && s->linex != nullptr && s->line != nullptr
        && s->np >= 3;
}

} // namespace

// Intersects segment s-e with edge p-q in plan. `kind` tells the cases apart: 1 to 4 an end of the
// segment on an end of the edge, 5 and 6 a common stretch from hit.x to hit.y, 7 and 8 an end of
// the edge inside the segment, 9 to 11 a true crossing at s, at e or between them. Without contact
// the hit keeps its initial values.
lf_seg_hit seg_edge_intersect(const lf_point& s, const lf_point& e, const lf_point& p, const lf_point& q)
{
    lf_seg_hit hit;
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double l2 = dx * dx + dy * dy;
    // Neither value is divided by the length: `along` runs from 0 at s to l2 at e, and `cross` is
    // the distance from the line times the segment length. With length 10 and tolerance 0.001, a
    // point within 0.0001 of the line therefore counts as on it.
    auto along = [&](const lf_point& v) { return dx * (v.x - s.x) + dy * (v.y - s.y); };
    auto cross = [&](const lf_point& v) {
        const double c = dx * (v.y - s.y) - dy * (v.x - s.x);
        return std::fabs(c) < lf_state.coord_tol ? 0.0 : c;
    };
    // A point on the segment at along value t, its z interpolated along it.
    auto at = [&](double t) {
        const double f = l2 > 0 ? t / l2 : 0;
        return lf_point { s.x + f * dx, s.y + f * dy, s.z + f * (e.z - s.z) };
    };
    auto answer = [&](int result, int kind, const lf_point& x, double edge_z) {
        hit.result = result;
        hit.kind = kind;
        hit.x = x;
        hit.y = x;
        hit.edge_z = edge_z;
        return hit;
    };
    if ((drape_same_place(s, p) && drape_same_place(e, q))
        || (drape_same_place(s, q) && drape_same_place(e, p))) {
        answer(-1, 6, s, s.z);
        hit.y = e;
        return hit;
    }
    if (!(l2 > 0))
        return hit;
    const double cp = cross(p), cq = cross(q);
    const double ap = along(p), aq = along(q);
    // When the other end of the edge lies straight ahead on the segment's line, this is no mere
    // touch but a common stretch, so the case falls through to the collinear block. The next three
    // tests do the same for the other pairs of ends.
    if (drape_same_place(s, p) && !(cq == 0 && aq >= 0))
        return answer(2, 1, s, p.z);
    if (drape_same_place(s, q) && !(cp == 0 && ap >= 0))
        return answer(2, 2, s, q.z);
    if (drape_same_place(e, p) && (cq != 0 || aq > l2))
        return answer(2, 3, e, p.z);
    if (drape_same_place(e, q) && !(cp == 0 && ap <= l2))
        return answer(2, 4, e, q.z);
    if (cp == 0 && cq == 0) {
        const double lo = std::min(ap, aq), hi = std::max(ap, aq);
        const bool p_inside = ap > 0 && ap<l2, q_inside = aq> 0 && aq < l2;
        // An end of the common stretch that is an end of the edge keeps the
        // edge's elevation there.
        auto stretch_end = [&](double t) {
            if (t == ap)
                return lf_point { at(t).x, at(t).y, p.z };
            if (t == aq)
                return lf_point { at(t).x, at(t).y, q.z };
            return at(t);
        };
        // The common stretch is the overlap of 0 to l2 with lo to hi. For a segment from (0,0) to
        // (10,0) and an edge from (4,0) to (15,0), ap is 40 and aq 150, so it runs from p, with
        // p's elevation, to e.
        if (p_inside || q_inside) {
            const lf_point from = stretch_end(std::max(0.0, lo));
            answer(-1, 5, from, from.z);
            hit.y = stretch_end(std::min(l2, hi));
            return hit;
        }
        if (lo <= 0 && hi >= l2) {
            answer(-1, 6, s, s.z);
            hit.y = e;
            return hit;
        }
        return hit;
    }
    if (cp == 0 && ap > 0 && ap < l2)
        return answer(4, 7, at(ap), p.z);
    if (cq == 0 && aq > 0 && aq < l2)
        return answer(6, 8, at(aq), q.z);
    if ((cp < 0 && cq > 0) || (cp > 0 && cq < 0)) {
        // Linear interpolation between the two signed distances. For a segment from (0,0) to
        // (10,0) and an edge from (2,-1) to (6,3), cp is -10, cq 30, ap 20 and aq 60, so t is 30
        // of 100 and the crossing is (3,0).
        const double t = ap + (aq - ap) * cp / (cp - cq);
        if (!(t >= 0 && t <= l2))
            return hit;
        const int kind = t == 0 ? 9 : t == l2 ? 10 : 11;
        const lf_point x = kind == 9 ? s : kind == 10 ? e : at(t);
        double edge_z = q.z;
        if (p.z != q.z) {
            const double full = std::hypot(q.x - p.x, q.y - p.y);
            const double part = std::hypot(x.x - p.x, x.y - p.y);
            // The elevation follows the edge, not the segment; the limit of 1 keeps rounding from
            // running past q.
            edge_z = p.z + std::min(1.0, full > 0 ? part / full : 0.0) * (q.z - p.z);
        }
        return answer(6, kind, x, edge_z);
    }
    return hit;
}

void drape_set_step(double step)
{
    drape_g.step = step;
}
double drape_step()
{
    return drape_g.step;
}
void drape_set_only_on_surface(bool on)
{
    drape_g.only_on_surface = on;
}
void drape_set_target(std::vector<lf_point>* collected)
{
    drape_g.collected = collected;
}

// Also clears the mark of a failed arc allocation, so arcs are cut into chords again.
void drape_reset()
{
    drape_g = drape_globals();
}

// The count rises only after the point is stored, so it matches what was added even when memory
// runs out.
int drape_collect(const lf_point& point, long* count)
{
    if (drape_g.collected == nullptr)
        return 1;
    try {
        drape_g.collected->push_back(point);
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    if (count != nullptr)
        ++*count;
    return 0;
}

// Emits the start at its surface height, then chooses the route. With breaklines and a nonzero
// dorder, only breakline edges are crossed and the stretches between them are sampled; with dorder
// 0 or own triangle heights, every edge is crossed; a nonzero dorder without breaklines is sampled
// alone.
int drape_segment(const lf_point& start, const lf_point& end, bool collect, long* count, bool keep_all)
{
    lf_point first = start;
    const bool on = surf_elev_at(&first);
    if ((!drape_g.only_on_surface || on) && drape_emit(first, collect, count) != 0)
        return 1;
    if (drape_on_tin()) {
        // Triangles with heights of their own are the file's planes, read
        // linearly whatever the order: every edge is a break (a wall's a
        // step), so the line goes by the edges.
        const bool planes = csrf->face_z != nullptr;
        if (csrf->nb > 0)
            return drape_by_edges(first, end, collect, count, keep_all, on, lf_opt.dorder != 0 && !planes);
        if (lf_opt.dorder == 0 || planes)
            return drape_by_edges(first, end, collect, count, keep_all, on, false);
    }
    return drape_sample(first, end, on, collect, count, keep_all);
}

int drape_by_edges(const lf_point& start, const lf_point& end, bool collect, long* count, bool keep_all,
    bool start_on_surface, bool breaklines_only)
{
    const surf* s = csrf;
    const uint32_t n = s->np;
    // The neighbour table is rebuilt only when its size differs from the point count.
    if (lf_state.lowest_neighbour.size() != n)
        tin_lowest_neighbours();
    const double low = std::min(start.y, end.y), high = std::max(start.y, end.y);
    // The band of point numbers whose edges can reach the segment's rows.
    const lf_point* first = s->point;
    const lf_point* last = s->point + n;
    // Both searches need the points sorted by ascending y. With y values 0 to 5 and a segment
    // between 2.5 and 3.5, the band starts at point 2, one early, and ends before point 4.
    const uint32_t band_start = static_cast<uint32_t>(std::max<std::ptrdiff_t>(0,
        std::lower_bound(first, last, low, [](const lf_point& p, double y) { return p.y < y; }) - first - 1));
    const uint32_t band_end = static_cast<uint32_t>(
        std::upper_bound(first, last, high, [](double y, const lf_point& p) { return y < p.y; }) - first);
    std::set<std::pair<uint32_t, uint32_t>> brk_segments;
    std::vector<bool> brk_vertex;
    // Breakline b runs from blinex[b] to the start of the next one, the last to nbp. Segments are
    // stored with the smaller number first, so an edge is found from either end.
    if (breaklines_only && s->bline != nullptr && s->blinex != nullptr) {
        brk_vertex.assign(n, false);
        for (uint32_t b = 0; b < s->nb; ++b) {
            const uint32_t stop = b + 1 < s->nb ? s->blinex[b + 1] : s->nbp;
            for (uint32_t k = s->blinex[b]; k < stop && k < s->nbp; ++k) {
                if (s->bline[k] < n)
                    brk_vertex[s->bline[k]] = true;
                if (k + 1 < stop)
                    brk_segments.insert(std::minmax(s->bline[k], s->bline[k + 1]));
            }
        }
    }
    // Each crossing with the edge it crosses inside the segment (none for
    // an end of the segment or of a stretch along an edge).
    struct crossing_at {
        lf_point p;
        uint32_t a = UINT32_MAX, b = UINT32_MAX;
    };
    std::vector<crossing_at> crossings;
    auto keep = [&](const crossing_at& p) {
        try {
            crossings.push_back(p);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    // The loop runs past the band because a long edge can span it: an edge from point 1 to point 5
    // is met at 5, whose lowest neighbour is below band_end.
    for (uint32_t r = band_start; r < n; ++r) {
        if (lf_state.lowest_neighbour[r] >= band_end)
            continue;
        if (breaklines_only && (brk_vertex.empty() || !brk_vertex[r]))
            continue;
        const uint32_t from = r == 0 ? 0 : s->linex[r - 1];
        for (uint32_t k = from; k < s->linex[r]; ++k) {
            const uint32_t v = s->line[k];
            if (breaklines_only && brk_segments.count(std::minmax(r, v)) == 0)
                continue;
            const lf_seg_hit hit = seg_edge_intersect(start, end, s->point[r], s->point[v]);
            bool kept = true;
            if (hit.kind == 9 || hit.kind == 10 || hit.kind == 11) {
                // Only a crossing inside the segment has a side before it
                // and one after it.
                kept = hit.kind == 11 ? keep({ { hit.x.x, hit.x.y, hit.edge_z }, r, v })
                                      : keep({ { hit.x.x, hit.x.y, hit.edge_z } });
            } else if (hit.kind == 5 || hit.kind == 6) {
                for (const lf_point& p : { hit.x, hit.y })
                    if (!drape_same_place(p, start) && !drape_same_place(p, end))
                        kept = kept && keep({ p });
            }
            if (!kept) {
                lf_no_memory();
                return 1;
            }
        }
    }
    // Points along a straight segment are monotonic in y, then x, so sorting by these gives the
    // order of travel, reversed for a segment going down.
    const bool upward = end.y > start.y || (end.y == start.y && end.x > start.x);
    std::sort(crossings.begin(), crossings.end(), [upward](const crossing_at& a, const crossing_at& b) {
        const int order = pt_compare_yx(&a.p, &b.p);
        return upward ? order < 0 : order > 0;
    });
    const bool walls = s->face_z != nullptr;
    lf_point previous = start;
    bool previous_on = start_on_surface;
    for (const crossing_at& crossing : crossings) {
        // One place can be recorded several times, from neighbouring edges or from both ends of
        // one edge; a crossing at the start, already emitted, is dropped here too.
        if (drape_same_place(crossing.p, previous))
            continue;
        if (breaklines_only && drape_sample(previous, crossing.p, previous_on, collect, count, keep_all) != 0)
            return 1;
        lf_point p = crossing.p;
        // Where the surface gives no height, the one interpolated along the edge is used.
        if (!surf_elev_at(&p))
            p.z = crossing.p.z;
        // Across a wall the line steps where it crosses: the height of the
        // side it comes from, then the side it goes on to.
        double before = 0, after = 0;
        if (walls && crossing.a != UINT32_MAX && tin_edge_sides(crossing.a, crossing.b, p, start, &before, &after)
            && before != after) {
            // Two points at the same x and y make the step vertical; with only the far side's
            // height, the line would slope up to the wall from the previous point.
            if (drape_emit({ p.x, p.y, before }, collect, count) != 0)
                return 1;
            p.z = after;
        }
        if (drape_emit(p, collect, count) != 0)
            return 1;
        previous = p;
        previous_on = true;
    }
    if (breaklines_only)
        return drape_sample(previous, end, previous_on, collect, count, keep_all);
    // Between neighbouring edges a triangle is flat, so the crossings alone describe the line.
    return 0;
}

bool drape_arc(const lf_point& start, lf_point& end, double bulge, bool collect, long* count, bool keep_all)
{
    // After a failed first allocation, arcs are draped as their plain chord until drape_reset.
    if (bulge == 0 || !std::isfinite(bulge) || drape_g.arc_capacity < 0)
        return drape_segment(start, end, collect, count, keep_all) == 0;
    std::vector<lf_point>& pieces = drape_g.arc;
    try {
        pieces.clear();
        pieces.reserve(257);
        drape_g.arc_capacity = static_cast<int>(std::min<size_t>(pieces.capacity(), 1u << 30));
    } catch (const std::bad_alloc&) {
        cad_printf(lf_msg(152));
        drape_g.arc_capacity = -1;
        return drape_segment(start, end, collect, count, keep_all) == 0;
    }
    pieces.push_back(start);
    pieces.push_back(end);
    double b = bulge;
    const double step = drape_g.step;
    auto half_chord = [&]() { return std::hypot(pieces[1].x - pieces[0].x, pieces[1].y - pieces[0].y) / 2; };
    // Each pass doubles the pieces, and as they are all equal, the first chord stands for them
    // all. The bulge is the tangent of a quarter of the arc's angle, so it shrinks with each
    // halving: a half circle starts at 1, goes to 0.414 and then 0.199, which makes 4 pieces if
    // the step asks for no more.
    while ((step > 0 && half_chord() > step) || std::fabs(b) > 0.25) {
        if ((pieces.size() - 1) * 2 + 1 > drape_arc_limit)
            break;
        std::vector<lf_point> finer;
        try {
            finer.reserve((pieces.size() - 1) * 2 + 1);
        } catch (const std::bad_alloc&) {
            // Without memory for a finer pass, the coarser pieces are still draped.
            break;
        }
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            const lf_point& a = pieces[i];
            const lf_point& c = pieces[i + 1];
            const double hx = (c.x - a.x) / 2, hy = (c.y - a.y) / 2;
            finer.push_back(a);
            // The arc's middle lies at the chord's middle, moved sideways by the bulge times half
            // the chord. From (0,0) to (2,0) with bulge 1 it is (1,-1), to the right of the
            // direction of travel.
            finer.push_back({ a.x + hx + b * hy, a.y + hy - b * hx, (a.z + c.z) / 2 });
        }
        finer.push_back(pieces.back());
        pieces.swap(finer);
        b = (std::sqrt(b * b + 1) - 1) / b;
    }
    drape_g.arc_capacity = static_cast<int>(std::min<size_t>(pieces.capacity(), 1u << 30));
    // Each piece emits its own start, so an inner joint comes from the piece that follows it.
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        if (drape_segment(pieces[i], pieces[i + 1], collect, count, keep_all) != 0)
            return false;
    end = pieces.back();
    return true;
}
