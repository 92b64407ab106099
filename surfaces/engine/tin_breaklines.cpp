#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_draw.h"
#include "surfaces/engine/tin_index.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

uint32_t brk_line_end(const surf* s, uint32_t b) { return b + 1 < s->nb ? s->blinex[b + 1] : s->nbp; }

bool brk_same_place(const lf_point& a, const lf_point& b) { return a.x == b.x && a.y == b.y; }

void brk_set_tolerance()
{
    coord_tolerance();
    const double brkacc = lf_opt.brkacc;
    lf_state.brk_tol = std::sqrt(std::max(brkacc * brkacc, lf_state.coord_tol * lf_state.coord_tol));
}

// Replaces csrf's breakline lists.
bool brk_store_lists(surf* s, const std::vector<uint32_t>& bline, const std::vector<uint32_t>& blinex)
{
    uint32_t* vertices = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<size_t>(1, bline.size())));
    uint32_t* starts = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<size_t>(1, blinex.size())));
    if (vertices == nullptr || starts == nullptr) {
        std::free(vertices);
        std::free(starts);
        lf_no_memory();
        return false;
    }
    std::copy(bline.begin(), bline.end(), vertices);
    std::copy(blinex.begin(), blinex.end(), starts);
    std::free(s->bline);
    std::free(s->blinex);
    s->bline = vertices;
    s->blinex = starts;
    s->nbp = static_cast<uint32_t>(bline.size());
    s->nb = static_cast<uint32_t>(blinex.size());
    return true;
}

// Merges points at one place into the first of them in (y, x) order: a
// merged breakline vertex gives the kept point its z, every vertex index
// moves to the kept point's new number, and the points are stored sorted.
bool brk_merge_points(surf* s)
{
    const uint32_t n = s->npi;
    std::vector<char> is_vertex(n, 0);
    for (uint32_t k = 0; k < s->nbp; ++k)
        if (s->bline[k] < n)
            is_vertex[s->bline[k]] = 1;
    const lf_point* p = s->point;
    // Point numbers in (y, x) order, equal places by number. The keys are
    // sorted with their places beside them rather than looked up; when the
    // points are mostly in order already (a breakline pass appends a few to
    // a sorted array), only the run after the sorted start is sorted and
    // then merged in. No two keys compare equal, so the order is the one.
    struct brk_place_key {
        double y, x;
        uint32_t number;
    };
    std::vector<brk_place_key> keys(n);
    for (uint32_t i = 0; i < n; ++i)
        keys[i] = { p[i].y, p[i].x, i };
    // pt_compare_yx, then the number.
    const auto before = [](const brk_place_key& a, const brk_place_key& b) {
        if (a.y < b.y)
            return true;
        if (a.y > b.y)
            return false;
        if (a.x < b.x)
            return true;
        if (a.x > b.x)
            return false;
        return a.number < b.number;
    };
    const auto sorted_end = std::is_sorted_until(keys.begin(), keys.end(), before);
    std::sort(sorted_end, keys.end(), before);
    std::inplace_merge(keys.begin(), sorted_end, keys.end(), before);
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = keys[i].number;
    std::vector<brk_place_key>().swap(keys);
    std::vector<uint32_t> renumber(n);
    std::vector<lf_point> sorted;
    sorted.reserve(n);
    for (uint32_t i : order) {
        if (!sorted.empty() && brk_same_place(sorted.back(), p[i])) {
            if (is_vertex[i])
                sorted.back().z = p[i].z;
        } else {
            sorted.push_back(p[i]);
        }
        renumber[i] = static_cast<uint32_t>(sorted.size() - 1);
    }
    std::copy(sorted.begin(), sorted.end(), s->point);
    for (uint32_t k = 0; k < s->nbp; ++k)
        if (s->bline[k] < n)
            s->bline[k] = renumber[s->bline[k]];
    s->np = s->npi = static_cast<uint32_t>(sorted.size());
    unsigned char* marks = static_cast<unsigned char*>(std::calloc(s->np / 4 + 1, 1));
    if (marks == nullptr) {
        lf_no_memory();
        return false;
    }
    std::free(s->bmap);
    s->bmap = marks;
    brk_marks_update();
    return true;
}

bool brk_grow_points(surf* s, size_t count)
{
    lf_point* grown = static_cast<lf_point*>(std::realloc(s->point, sizeof(lf_point) * std::max<size_t>(1, count)));
    if (grown == nullptr) {
        lf_no_memory();
        return false;
    }
    s->point = grown;
    return true;
}

// Where each point stands in the vertex-index list, made on first use:
// the segment between two points is found from either's few positions.
class brk_vertex_positions {
public:
    // The first position of the segment joining a and b (in either
    // direction, within one breakline), or UINT32_MAX when they are not
    // consecutive vertices of a breakline.
    uint32_t segment(const surf* s, uint32_t a, uint32_t b)
    {
        if (m_start.empty())
            build(s);
        if (a + 1 >= m_start.size())
            return UINT32_MAX;
        uint32_t best = UINT32_MAX;
        for (uint32_t j = m_start[a]; j < m_start[a + 1]; ++j) {
            const uint32_t k = m_position[j];
            const uint32_t line = m_line[k];
            if (k + 1 < brk_line_end(s, line) && s->bline[k + 1] == b)
                best = std::min(best, k);
            if (k > s->blinex[line] && s->bline[k - 1] == b)
                best = std::min(best, k - 1);
        }
        return best;
    }

private:
    void build(const surf* s)
    {
        uint32_t points = 0;
        for (uint32_t k = 0; k < s->nbp; ++k)
            points = std::max(points, s->bline[k] + 1);
        m_start.assign(size_t(points) + 1, 0);
        for (uint32_t k = 0; k < s->nbp; ++k)
            ++m_start[s->bline[k] + 1];
        for (size_t i = 1; i < m_start.size(); ++i)
            m_start[i] += m_start[i - 1];
        m_position.resize(s->nbp);
        std::vector<uint32_t> next(m_start.begin(), m_start.end() - 1);
        for (uint32_t k = 0; k < s->nbp; ++k)
            m_position[next[s->bline[k]]++] = k;
        m_line.resize(s->nbp);
        for (uint32_t b = 0; b < s->nb; ++b)
            for (uint32_t k = s->blinex[b]; k < brk_line_end(s, b); ++k)
                m_line[k] = b;
    }
    std::vector<uint32_t> m_start;
    std::vector<uint32_t> m_position;
    std::vector<uint32_t> m_line;
};

// The points to insert after each vertex position of the breakline list:
// few positions get any, so each holds only the number of its list.
class brk_insertions {
public:
    explicit brk_insertions(size_t positions)
        : m_list_of(positions, UINT32_MAX)
    {
    }
    std::vector<uint32_t>& operator[](size_t position)
    {
        if (m_list_of[position] == UINT32_MAX) {
            m_list_of[position] = static_cast<uint32_t>(m_lists.size());
            m_lists.emplace_back();
        }
        return m_lists[m_list_of[position]];
    }
    bool any(size_t position) const
    {
        return m_list_of[position] != UINT32_MAX && !m_lists[m_list_of[position]].empty();
    }

private:
    std::vector<uint32_t> m_list_of;
    std::vector<std::vector<uint32_t>> m_lists;
};

// A breakline segment with its end points' numbers and places beside it,
// so that the overlap scan reads its candidates in a row.
struct brk_segment {
    double x0, y0, x1, y1;
    double key;
    uint32_t from, to;
    int line;
    int pos;
    short kind;
    short dir;
};

// The overlap kind of collinear segment r against q (from S to E), and the
// point numbers inserted after S, compared along q's dominant axis.
short brk_overlap_kind(const surf* s, uint32_t qs, uint32_t qe, uint32_t r0, uint32_t r1, std::vector<uint32_t>& insert)
{
    const lf_point* p = s->point;
    const double dx = p[qe].x - p[qs].x, dy = p[qe].y - p[qs].y;
    const bool along_x = std::fabs(dy) <= std::fabs(dx);
    const double sign = (along_x ? dx : dy) < 0 ? -1.0 : 1.0;
    auto at = [&](uint32_t v) { return ((along_x ? p[v].x : p[v].y) - (along_x ? p[qs].x : p[qs].y)) * sign; };
    const double length = at(qe);
    uint32_t first = r0, last = r1;
    if (at(r1) < at(r0))
        std::swap(first, last);
    const double a = at(first), b = at(last);
    insert.clear();
    if (b <= 0.0 || a >= length)
        return 0;
    const bool starts_inside = a > 0.0, starts_at_s = a == 0.0;
    const bool ends_inside = b < length, ends_at_e = b == length;
    if (starts_at_s && ends_at_e)
        return 5;
    if (starts_inside && ends_inside) {
        insert = { first, last };
        return 1;
    }
    if (starts_inside && ends_at_e) {
        insert = { first };
        return 8;
    }
    if (starts_inside) {
        insert = { first };
        return 2;
    }
    if (starts_at_s && ends_inside) {
        insert = { last };
        return 6;
    }
    if (starts_at_s)
        return 7;
    if (ends_inside) {
        insert = { last };
        return 3;
    }
    return ends_at_e ? 9 : 4;
}

// Snapping in list order: every vertex after a vertex, within `tol` of it
// in x and in y, takes its x and y.
void brk_snap_pairwise(const std::vector<lf_point*>& all, double tol)
{
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (std::fabs(all[j]->x - all[i]->x) <= tol && std::fabs(all[j]->y - all[i]->y) <= tol) {
                all[j]->x = all[i]->x;
                all[j]->y = all[i]->y;
            }
}

// The same snapping without comparing every pair. Once a vertex's turn has
// come it never moves again, so the places that vertices end at are more
// than `tol` apart (in x or in y) unless they are one place: a vertex moves
// at most once, to the earliest vertex whose final place lies within `tol`
// of it, and only the first vertex at each place needs to be known. Those
// are kept in cells of twice the tolerance, so a vertex looks into the two
// by two cells (rarely three) its tolerance box touches. False, with
// nothing moved, where the coordinates are too large for cells of that
// size (or the tolerance is no positive number): the pairwise walk then
// decides.
bool brk_snap_by_cells(const std::vector<lf_point*>& all, double tol)
{
    if (!(tol > 0) || !std::isfinite(tol) || all.size() >= UINT32_MAX / 2)
        return false;
    const double cell = 2 * tol;
    constexpr double largest_cell = 1e15;
    for (const lf_point* v : all)
        if (!(std::fabs(v->x / cell) < largest_cell && std::fabs(v->y / cell) < largest_cell))
            return false;
    // The box searched is a little wider than the tolerance, so that no
    // rounding of the division loses a cell.
    const double reach = tol * 1.0001;
    if (!std::isfinite(cell) || !std::isfinite(reach))
        return false;
    // A cell number in range of the integer it is kept in: the guard above
    // holds the places within it, and a place a reach beyond them only
    // rounds.
    const auto cell_of = [cell](double value) {
        const double number = std::floor(value / cell);
        return static_cast<int64_t>(std::clamp(number, -4e15, 4e15));
    };
    constexpr uint32_t none = UINT32_MAX;
    // An open-addressed table from a cell's key to the last first-at-a-place
    // vertex filed there; `next_first` chains those of one key. A key two
    // cells share only costs another comparison: every candidate's place
    // is compared.
    size_t slots = 16;
    while (slots < all.size() * 2)
        slots *= 2;
    std::vector<uint64_t> slot_key(slots);
    std::vector<uint32_t> slot_first(slots, none);
    auto key_of = [](int64_t cx, int64_t cy) {
        uint64_t k = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
        return k ^ (k >> 29);
    };
    auto slot_of = [&](uint64_t key) {
        size_t i = static_cast<size_t>(key) & (slots - 1);
        while (slot_first[i] != none && slot_key[i] != key)
            i = (i + 1) & (slots - 1);
        return i;
    };
    std::vector<uint32_t> next_first(all.size(), none);
    for (size_t j = 0; j < all.size(); ++j) {
        lf_point& v = *all[j];
        // The reach is half a cell: the box lies within one cell of the
        // vertex's own, even where a coordinate near the largest double
        // overflows when the reach is added.
        const int64_t cx = cell_of(v.x), cy = cell_of(v.y);
        const int64_t x_low = std::max(cell_of(v.x - reach), cx - 1), x_high = std::min(cell_of(v.x + reach), cx + 1);
        const int64_t y_low = std::max(cell_of(v.y - reach), cy - 1), y_high = std::min(cell_of(v.y + reach), cy + 1);
        uint32_t best = none;
        for (int64_t x = x_low; x <= x_high; ++x)
            for (int64_t y = y_low; y <= y_high; ++y)
                for (uint32_t i = slot_first[slot_of(key_of(x, y))]; i != none; i = next_first[i])
                    if (i < best && std::fabs(v.x - all[i]->x) <= tol && std::fabs(v.y - all[i]->y) <= tol)
                        best = i;
        if (best != none) {
            v.x = all[best]->x;
            v.y = all[best]->y;
            continue;
        }
        const uint64_t key = key_of(cx, cy);
        const size_t slot = slot_of(key);
        slot_key[slot] = key;
        next_first[j] = slot_first[slot];
        slot_first[slot] = static_cast<uint32_t>(j);
    }
    return true;
}

} // namespace

int brk_prepare()
{
    std::vector<lf_pending_brk>& list = lf_state.pending_brk;
    const double tol = lf_state.coord_tol;
    std::vector<lf_point*> all;
    for (lf_pending_brk& b : list)
        for (lf_point& v : b.vertex)
            all.push_back(&v);
    if (!brk_snap_by_cells(all, tol))
        brk_snap_pairwise(all, tol);
    std::vector<lf_pending_brk> kept;
    for (lf_pending_brk& b : list) {
        if (b.vertex.size() < 2)
            continue;
        if (b.flags & 1) {
            lf_point& first = b.vertex.front();
            lf_point& last = b.vertex.back();
            if (brk_same_place(first, last)) {
                if (first.z != last.z)
                    first.z = last.z = (first.z + last.z) / 2.0;
            } else {
                b.vertex.push_back(first);
            }
            b.flags &= ~1;
        }
        kept.push_back(std::move(b));
    }
    list.swap(kept);
    return 0;
}

int brk_merge_input()
{
    surf* s = csrf;
    const std::vector<lf_pending_brk>& list = lf_state.pending_brk;
    if (list.empty())
        return 0;
    size_t total = 0;
    for (const lf_pending_brk& b : list)
        total += b.vertex.size();
    if (!brk_grow_points(s, size_t(s->npi) + total))
        return 1;
    std::vector<uint32_t> bline(s->bline, s->bline + s->nbp);
    std::vector<uint32_t> blinex(s->blinex, s->blinex + s->nb);
    for (const lf_pending_brk& b : list) {
        blinex.push_back(static_cast<uint32_t>(bline.size()));
        for (const lf_point& v : b.vertex) {
            s->point[s->npi] = v;
            bline.push_back(s->npi++);
        }
    }
    if (!brk_store_lists(s, bline, blinex))
        return 1;
    if (!brk_merge_points(s))
        return 1;
    surf_extents(s);
    return 0;
}

int brk_find_overlaps()
{
    surf* s = csrf;
    const lf_point* p = s->point;
    const double tol = lf_state.brk_tol;
    // The segments of each direction class apart: a segment is only ever
    // compared with later ones of its own class (a duplicate has its
    // class too), and a segment's kind is only set at its own turn, so the
    // classes are scanned one after the other, each in slope-key order.
    std::vector<brk_segment> by_class[2];
    for (uint32_t b = 0; b < s->nb; ++b)
        for (uint32_t k = s->blinex[b]; k + 1 < brk_line_end(s, b); ++k) {
            const uint32_t from = s->bline[k], to = s->bline[k + 1];
            const lf_point& a = p[from];
            const lf_point& e = p[to];
            const double dx = e.x - a.x, dy = e.y - a.y;
            if (!(std::fabs(dx) >= tol || std::fabs(dy) >= tol))
                continue;
            const short dir = ((dx >= 0 && dy >= 0) || (dx <= 0 && dy <= 0)) ? 0 : 1;
            double key = std::fabs(dx) <= 0.0001 * std::fabs(dy) ? 1000.0 : std::fabs(dy / dx);
            if (key >= 1000.0)
                key = 1000.0;
            else if (key <= 0.001)
                key = 0.0;
            by_class[dir].push_back(
                { a.x, a.y, e.x, e.y, key, from, to, static_cast<int>(b), static_cast<int>(k), 0, dir });
        }
    // Per vertex position: the kind of the segment starting there and the
    // points inserted after it.
    std::vector<short> kind_at(s->nbp, 0);
    std::unordered_map<uint32_t, std::vector<uint32_t>> insert_at;
    std::vector<uint32_t> insert;
    int count = 0;
    for (std::vector<brk_segment>& segments : by_class) {
        // By slope key, equal keys in list order: the keys are sorted with
        // their positions, then the records follow.
        {
            std::vector<std::pair<double, uint32_t>> order(segments.size());
            for (size_t i = 0; i < segments.size(); ++i)
                order[i] = { segments[i].key, static_cast<uint32_t>(i) };
            std::stable_sort(order.begin(), order.end(),
                [](const std::pair<double, uint32_t>& a, const std::pair<double, uint32_t>& b) {
                    return a.first < b.first;
                });
            std::vector<brk_segment> sorted;
            sorted.reserve(segments.size());
            for (const auto& entry : order)
                sorted.push_back(segments[entry.second]);
            segments.swap(sorted);
        }
        // Most candidates of a large TIN fail the parallel test alone: its
        // inputs lie in a row of their own. A duplicate is always parallel
        // (its cross product is exactly 0), so testing that first changes
        // no outcome.
        const size_t n = segments.size();
        std::vector<double> run_dx(n), run_dy(n);
        std::vector<unsigned char> run_mid(n);
        for (size_t i = 0; i < n; ++i) {
            run_dx[i] = segments[i].x1 - segments[i].x0;
            run_dy[i] = segments[i].y1 - segments[i].y0;
            run_mid[i] = segments[i].key > 0.001 && segments[i].key < 1000.0 ? 1 : 0;
        }
        for (size_t qi = 0; qi < n; ++qi) {
            brk_segment& q = segments[qi];
            const uint32_t qs = q.from, qe = q.to;
            const double dxq = q.x1 - q.x0, dyq = q.y1 - q.y0;
            const double e = tol * std::max(std::fabs(dxq), std::fabs(dyq));
            for (size_t ri = qi + 1; ri < n; ++ri) {
                if (std::fabs(dxq * run_dy[ri] - dyq * run_dx[ri]) > e) {
                    if (run_mid[ri])
                        break;
                    continue;
                }
                const brk_segment& r = segments[ri];
                if ((r.from == qs && r.to == qe) || (r.from == qe && r.to == qs)
                    || (r.x0 == q.x0 && r.y0 == q.y0 && r.x1 == q.x1 && r.y1 == q.y1)
                    || (r.x0 == q.x1 && r.y0 == q.y1 && r.x1 == q.x0 && r.y1 == q.y0)) {
                    q.kind = 5;
                    kind_at[q.pos] = 5;
                    ++count;
                    break;
                }
                if (std::fabs(dxq * (r.y0 - q.y0) - dyq * (r.x0 - q.x0)) > e)
                    continue;
                const short kind = brk_overlap_kind(s, qs, qe, r.from, r.to, insert);
                if (kind == 0)
                    continue;
                q.kind = kind;
                kind_at[q.pos] = kind;
                if (!insert.empty())
                    insert_at[static_cast<uint32_t>(q.pos)] = insert;
                count += kind == 1 ? 2 : 1;
                break;
            }
        }
    }
    if (count == 0)
        return 0;
    // Rebuild the lists, cutting each overlapped stretch out; a piece never
    // keeps a single vertex.
    std::vector<uint32_t> bline, blinex;
    std::vector<uint32_t> piece;
    auto close_piece = [&]() {
        if (piece.size() >= 2) {
            blinex.push_back(static_cast<uint32_t>(bline.size()));
            bline.insert(bline.end(), piece.begin(), piece.end());
        }
        piece.clear();
    };
    for (uint32_t b = 0; b < s->nb; ++b) {
        const uint32_t end = brk_line_end(s, b);
        for (uint32_t k = s->blinex[b]; k < end; ++k) {
            piece.push_back(s->bline[k]);
            if (k + 1 == end)
                break;
            const short kind = kind_at[k];
            const std::vector<uint32_t>& added = kind == 0 ? insert : insert_at[k];
            switch (kind) {
            case 1:
                piece.push_back(added[0]);
                close_piece();
                piece.push_back(added[1]);
                break;
            case 2:
            case 8:
                piece.push_back(added[0]);
                close_piece();
                break;
            case 3:
            case 6:
                close_piece();
                piece.push_back(added[0]);
                break;
            case 4:
            case 5:
            case 7:
            case 9:
                close_piece();
                break;
            default:
                break;
            }
        }
        close_piece();
    }
    if (!brk_store_lists(s, bline, blinex))
        return count;
    brk_marks_update();
    return count;
}

bool edge_cross_brk(const lf_point& h_edge, const lf_point& m_edge, const lf_point& h, double ux, double uy,
    double length, double dz, lf_point& crossing)
{
    const double sh = ux * (h_edge.y - h.y) - uy * (h_edge.x - h.x);
    const double sm = ux * (m_edge.y - h.y) - uy * (m_edge.x - h.x);
    if (!((sh > 0 && sm < 0) || (sh < 0 && sm > 0)))
        return false;
    if (!(std::max(std::fabs(sh), std::fabs(sm)) > lf_state.brk_tol))
        return false;
    const double th = ux * (h_edge.x - h.x) + uy * (h_edge.y - h.y);
    const double tm = ux * (m_edge.x - h.x) + uy * (m_edge.y - h.y);
    const double t = th + sh / (sh - sm) * (tm - th);
    if (!(t > 0 && t < length))
        return false;
    crossing = { h.x + ux * t, h.y + uy * t, dz != 0 ? h.z + t * (dz / length) : h.z };
    return true;
}

int brk_densify()
{
    surf* s = csrf;
    cad_printf(lf_msg(32));
    brk_set_tolerance();
    const double d = lf_state.brk_tol * lf_state.brk_tol;
    lf_state.densify_cut_short = false;
    if (s->point == nullptr || s->np == 0)
        return 0;
    uint32_t previous_np = s->np;
    uint32_t previous_nbp = s->nbp;
    for (int pass = 0;; ++pass) {
        if (retin() != 0 || s->linex == nullptr)
            return -1;
        if (lf_opt.debug & 4)
            tin_draw("LINE", "None");
        if (pass >= lf_opt.autocycles) {
            lf_state.densify_cut_short = true;
            return 0;
        }
        s->npi = s->np;
        const uint32_t n = s->np;
        const lf_point* p = s->point;
        // The triangles along a segment come from a bucket grid over the
        // TIN, made when a segment first needs it: in most of a large TIN's
        // passes nearly every segment is an edge already.
        tin_index along_segments;
        std::vector<uint32_t> near_points;
        std::vector<uint64_t> near_edges;
        brk_vertex_positions positions;
        brk_insertions inserted(s->nbp);
        std::vector<lf_point> added_points;
        int added = 0;
        for (uint32_t b = 0; b < s->nb; ++b)
            for (uint32_t k = s->blinex[b]; k + 1 < brk_line_end(s, b); ++k) {
                uint32_t h = s->bline[k], o = s->bline[k + 1];
                if (h == o)
                    continue;
                if (h > o)
                    std::swap(h, o);
                const uint32_t* list_begin = s->line + s->linex[o - 1];
                const uint32_t* list_end = s->line + s->linex[o];
                if (std::find(list_begin, list_end, h) != list_end)
                    continue;
                const double dx = p[o].x - p[h].x, dy = p[o].y - p[h].y, dz = p[o].z - p[h].z;
                const double length2 = dx * dx + dy * dy;
                if (!(length2 > d))
                    continue;
                const double length = std::sqrt(length2);
                const double ux = dx / length, uy = dy / length;
                if (!along_segments.built_for(s))
                    along_segments.build(s, false);
                near_points.clear();
                near_edges.clear();
                along_segments.along(p[h], p[o], [&](const tin_triangle_ref& t) {
                    const uint32_t v[3] = { t.apex, s->line[t.position - 1], s->line[t.position] };
                    for (int j = 0; j < 3; ++j) {
                        near_points.push_back(v[j]);
                        const uint32_t a = v[j], c = v[(j + 1) % 3];
                        near_edges.push_back((uint64_t(std::max(a, c)) << 32) | std::min(a, c));
                    }
                });
                std::sort(near_points.begin(), near_points.end());
                near_points.erase(std::unique(near_points.begin(), near_points.end()), near_points.end());
                std::sort(near_edges.begin(), near_edges.end());
                near_edges.erase(std::unique(near_edges.begin(), near_edges.end()), near_edges.end());
                bool crossed = false;
                for (const uint32_t H : near_points) {
                    if (H <= h || H == o)
                        continue;
                    // A point lying on the segment would keep it from ever
                    // being an edge: it becomes a vertex of the breakline.
                    const double sh = ux * (p[H].y - p[h].y) - uy * (p[H].x - p[h].x);
                    const double th = ux * (p[H].x - p[h].x) + uy * (p[H].y - p[h].y);
                    if (std::fabs(sh) <= lf_state.brk_tol && th > 0 && th < length) {
                        inserted[k].push_back(H);
                        crossed = true;
                        ++added;
                    }
                }
                for (const uint64_t edge : near_edges) {
                    // H the edge's upper end, M its lower one.
                    const uint32_t H = static_cast<uint32_t>(edge >> 32), M = static_cast<uint32_t>(edge);
                    if (H <= h || H == o || M == h || M == o)
                        continue;
                    lf_point crossing;
                    if (!edge_cross_brk(p[H], p[M], p[h], ux, uy, length, dz, crossing))
                        continue;
                    crossed = true;
                    // A crossing within the tolerance of an end means an
                    // edge runs from a point that is, within tolerance,
                    // that end: the point moves onto the end and merges
                    // with it, where another crossing point would only
                    // merge into the end again, pass after pass.
                    const double along = (crossing.x - p[h].x) * ux + (crossing.y - p[h].y) * uy;
                    if (along <= lf_state.brk_tol || along >= length - lf_state.brk_tol) {
                        const uint32_t end = along <= lf_state.brk_tol ? h : o;
                        bool snapped = false;
                        for (uint32_t x : { H, M })
                            if (std::fabs(p[x].x - p[end].x) <= 2 * lf_state.brk_tol
                                && std::fabs(p[x].y - p[end].y) <= 2 * lf_state.brk_tol) {
                                s->point[x].x = p[end].x;
                                s->point[x].y = p[end].y;
                                ++added;
                                snapped = true;
                            }
                        if (snapped)
                            continue;
                    }
                    const uint32_t number = n + static_cast<uint32_t>(added_points.size());
                    added_points.push_back(crossing);
                    inserted[k].push_back(number);
                    ++added;
                    if (const uint32_t other = positions.segment(s, H, M); other != UINT32_MAX) {
                        inserted[other].push_back(number);
                        ++added;
                    }
                }
                if (!crossed) {
                    const lf_point middle = { (p[h].x + p[o].x) / 2, (p[h].y + p[o].y) / 2, (p[h].z + p[o].z) / 2 };
                    const double mx = middle.x - p[h].x, my = middle.y - p[h].y;
                    if (mx * mx + my * my > d) {
                        inserted[k].push_back(n + static_cast<uint32_t>(added_points.size()));
                        added_points.push_back(middle);
                        ++added;
                    }
                }
            }
        if (added != 0) {
            if (!brk_grow_points(s, size_t(n) + added_points.size()))
                return -1;
            std::copy(added_points.begin(), added_points.end(), s->point + n);
            s->npi = n + static_cast<uint32_t>(added_points.size());
            const lf_point* q = s->point;
            std::vector<uint32_t> bline, blinex;
            for (uint32_t b = 0; b < s->nb; ++b) {
                blinex.push_back(static_cast<uint32_t>(bline.size()));
                const uint32_t end = brk_line_end(s, b);
                for (uint32_t k = s->blinex[b]; k < end; ++k) {
                    bline.push_back(s->bline[k]);
                    if (k + 1 == end || !inserted.any(k))
                        continue;
                    const lf_point& from = q[s->bline[k]];
                    const lf_point& to = q[s->bline[k + 1]];
                    const double sx = to.x - from.x, sy = to.y - from.y;
                    std::vector<uint32_t>& list = inserted[k];
                    std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t c) {
                        if (std::fabs(sx) >= std::fabs(sy))
                            return sx >= 0 ? q[a].x < q[c].x : q[a].x > q[c].x;
                        return sy >= 0 ? q[a].y < q[c].y : q[a].y > q[c].y;
                    });
                    bline.insert(bline.end(), list.begin(), list.end());
                }
            }
            if (!brk_store_lists(s, bline, blinex) || !brk_merge_points(s))
                return -1;
        }
        s->np = s->npi;
        // No progress: nothing added, or every addition merged away. A
        // point already on a segment adds a vertex but no point.
        if (added == 0 || (s->np == previous_np && s->nbp == previous_nbp))
            return 0;
        previous_np = s->np;
        previous_nbp = s->nbp;
    }
}

std::string brk_crossing_heights(const surf* s, const std::vector<lf_pending_brk>& pending)
{
    struct Piece {
        lf_point a, b;
        uint32_t line;
        double low, high;
    };
    std::vector<Piece> pieces;
    auto add = [&pieces](const lf_point& a, const lf_point& b, uint32_t line) {
        if (a.x != b.x || a.y != b.y)
            pieces.push_back({ a, b, line, std::min(a.x, b.x), std::max(a.x, b.x) });
    };
    uint32_t line = 0;
    if (s->nb > 0 && s->bline != nullptr && s->blinex != nullptr && s->point != nullptr)
        for (uint32_t b = 0; b < s->nb; ++b, ++line)
            for (uint32_t k = s->blinex[b]; k + 1 < brk_line_end(s, b); ++k)
                add(s->point[s->bline[k]], s->point[s->bline[k + 1]], line);
    for (const lf_pending_brk& brk : pending) {
        for (size_t k = 0; k + 1 < brk.vertex.size(); ++k)
            add(brk.vertex[k], brk.vertex[k + 1], line);
        if ((brk.flags & 1) != 0 && brk.vertex.size() > 2)
            add(brk.vertex.back(), brk.vertex.front(), line);
        ++line;
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& p, const Piece& q) { return p.low < q.low; });
    const auto differ = [](double z1, double z2) {
        return std::fabs(z1 - z2) > 1e-6 + 1e-9 * std::max(std::fabs(z1), std::fabs(z2));
    };
    // Where a point of one piece lies on the other (between its ends), the
    // other's height there.
    const auto height_on = [](const Piece& p, const lf_point& at) {
        const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y;
        const double t = ((at.x - p.a.x) * dx + (at.y - p.a.y) * dy) / (dx * dx + dy * dy);
        return p.a.z + t * (p.b.z - p.a.z);
    };
    const auto within = [](const Piece& p, const lf_point& at) {
        return (at.x - p.a.x) * (at.x - p.b.x) + (at.y - p.a.y) * (at.y - p.b.y) <= 0;
    };
    std::string text;
    size_t found = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size() && pieces[j].low <= pieces[i].high; ++j) {
            const Piece& p = pieces[i];
            const Piece& q = pieces[j];
            if (std::max(p.a.y, p.b.y) < std::min(q.a.y, q.b.y) || std::max(q.a.y, q.b.y) < std::min(p.a.y, p.b.y))
                continue;
            const int o1 = tin_orient(p.a, p.b, q.a), o2 = tin_orient(p.a, p.b, q.b);
            const int o3 = tin_orient(q.a, q.b, p.a), o4 = tin_orient(q.a, q.b, p.b);
            lf_point at {};
            double zp = 0, zq = 0;
            if (o1 * o2 < 0 && o3 * o4 < 0) {
                const double ex = p.b.x - p.a.x, ey = p.b.y - p.a.y, fx = q.b.x - q.a.x, fy = q.b.y - q.a.y;
                const double t = ((q.a.x - p.a.x) * fy - (q.a.y - p.a.y) * fx) / (ex * fy - ey * fx);
                at = { p.a.x + t * ex, p.a.y + t * ey, 0 };
                zp = p.a.z + t * (p.b.z - p.a.z);
                zq = height_on(q, at);
            } else if (o1 == 0 && o2 == 0) {
                // Pieces on one line: their overlaps are cut out elsewhere.
                continue;
            } else {
                // An end of one on the other, ends at one place included.
                bool touch = false;
                for (const auto& [end, other, own] : { std::tuple(q.a, &p, o1), std::tuple(q.b, &p, o2),
                         std::tuple(p.a, &q, o3), std::tuple(p.b, &q, o4) })
                    if (own == 0 && within(*other, end)) {
                        at = end;
                        zp = end.z;
                        zq = height_on(*other, end);
                        touch = true;
                        break;
                    }
                if (!touch || p.line == q.line)
                    continue;
            }
            if (!differ(zp, zq))
                continue;
            if (++found <= 5)
                text += lf_format("Breaklines %ld and %ld cross at %s, %s at heights %s and %s.\n",
                    static_cast<long>(std::min(p.line, q.line) + 1), static_cast<long>(std::max(p.line, q.line) + 1),
                    lf_num_text_g(at.x), lf_num_text_g(at.y), lf_num_text_g(std::min(zp, zq)),
                    lf_num_text_g(std::max(zp, zq)));
        }
    if (found > 5)
        text += lf_format("%ld more such crossings.\n", static_cast<long>(found - 5));
    return text;
}

int brk_from_surface(const surf* s)
{
    std::vector<lf_pending_brk>& list = lf_state.pending_brk;
    list.clear();
    if (s == nullptr || s->nb == 0 || s->bline == nullptr || s->blinex == nullptr || s->point == nullptr)
        return 0;
    for (uint32_t b = 0; b < s->nb; ++b) {
        lf_pending_brk copy { 0, {} };
        for (uint32_t k = s->blinex[b]; k < brk_line_end(s, b); ++k)
            copy.vertex.push_back(s->point[s->bline[k]]);
        list.push_back(std::move(copy));
    }
    return 0;
}

int tin_build_brk()
{
    surf* s = csrf;
    if (s->point != nullptr && s->np > 0) {
        if (pts_sort_dedupe() != 0)
            return 1;
        s->npi = s->np;
    }
    surf_free_derived(s);
    // Snapping needs the tolerance of these coordinates, not a former one.
    if (s->point != nullptr && s->np > 0)
        surf_extents(s);
    coord_tolerance();
    if (brk_prepare() != 0 || brk_merge_input() != 0)
        return 1;
    brk_set_tolerance();
    // Each cut removes an overlapped stretch for good; the bound only
    // guards against a pair that keeps answering.
    for (uint32_t passes = 0; passes <= s->nbp + 1; ++passes)
        if (brk_find_overlaps() == 0)
            break;
    const uint32_t before = s->np;
    if (brk_densify() == -1)
        return 1;
    lf_state.pending_brk.clear();
    if (s->np > before)
        cad_printf(lf_msg(74), s->np - before);
    s->flags |= SURF_CHANGED;
    s->npi = s->np;
    return 0;
}

void tin_trim_long(surf* s)
{
    if (s == nullptr || s->point == nullptr || s->np == 0 || s->linex == nullptr || lf_opt.triwatch == 0)
        return;
    // Faces a file stored are the design, not triangles this program made
    // from points: the side limit leaves them as they are.
    if ((s->flags & SURF_FACES_KEPT) != 0)
        return;
    if (s->own == nullptr) {
        s->own = static_cast<lf_own*>(std::calloc(std::max<uint32_t>(1, s->nt), sizeof(lf_own)));
        if (s->own == nullptr)
            return;
        uint32_t t = 0;
        for (uint32_t i = 1; i < s->np; ++i)
            for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i] && t < s->nt; ++k)
                s->own[t++].tri = static_cast<int32_t>(k + 1);
        s->flags |= SURF_OWN_VISIBILITY;
    }
    const double limit = lf_opt.maxside * lf_opt.maxside;
    auto longer = [&](uint32_t a, uint32_t b) {
        const double dx = s->point[a].x - s->point[b].x, dy = s->point[a].y - s->point[b].y;
        return dx * dx + dy * dy > limit;
    };
    uint32_t t = 0;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i] && t < s->nt; ++k, ++t) {
            const uint32_t a = s->line[k], b = s->line[k + 1];
            if (longer(i, a) || longer(i, b) || longer(a, b))
                s->own[t].flag |= 0x80000000u;
        }
    s->flags |= SURF_LONG_MARKS;
}

void tin_trim_reset()
{
    for (surf* s = &surf_root; s != nullptr; s = s->next) {
        if (s->own != nullptr)
            for (uint32_t t = 0; t < s->nt; ++t)
                s->own[t].flag &= ~0x80000000u;
        s->flags &= ~SURF_LONG_MARKS;
    }
}
