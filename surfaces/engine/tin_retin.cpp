#include "surfaces/engine/tin_retin.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The sweep keeps each node's lower-neighbour list as a run of one flat
// array. A node's list is written once, when the node is inserted; later
// flips only take its first or last entry away, so a run never grows and
// the lists are packed into `linex`/`line` once at the end, in their order.
struct retin_lists {
    std::vector<uint32_t> flat;
    std::vector<uint32_t> start;
    std::vector<uint32_t> count;

    bool empty(uint32_t v) const { return count[v] == 0; }
    uint32_t front(uint32_t v) const { return flat[start[v]]; }
    uint32_t back(uint32_t v) const { return flat[start[v] + count[v] - 1]; }
    const uint32_t* begin(uint32_t v) const { return flat.data() + start[v]; }
    const uint32_t* end(uint32_t v) const { return flat.data() + start[v] + count[v]; }
    void append(uint32_t v, const std::vector<uint32_t>& list)
    {
        start[v] = static_cast<uint32_t>(flat.size());
        count[v] = static_cast<uint32_t>(list.size());
        flat.insert(flat.end(), list.begin(), list.end());
    }
    void remove(uint32_t v, uint32_t neighbour)
    {
        uint32_t* first = flat.data() + start[v];
        const uint32_t n = count[v];
        if (n == 0)
            return;
        if (first[0] == neighbour) {
            ++start[v];
            --count[v];
            return;
        }
        for (uint32_t k = 1; k < n; ++k)
            if (first[k] == neighbour) {
                std::copy(first + k + 1, first + n, first + k);
                --count[v];
                return;
            }
    }
};

void retin_draw_edge(const lf_point& a, const lf_point& b)
{
    const double from[3] = { a.x, a.y, a.z };
    const double to[3] = { b.x, b.y, b.z };
    cad_grdraw(from, to, 1, 0);
}

// Whether the two triangles on edge O-R (t, O, R and the one beyond) form the
// axis-parallel rectangle whose diagonal `leanleft` decides.
bool retin_rectangle(const lf_point& t, const lf_point& o, const lf_point& r, const lf_point& u)
{
    return u.x == o.x && u.y == r.y && r.x == t.x && o.y == t.y;
}

// Walks the hull from t-1 while it stays visible from t: clockwise along
// first entries, or counter-clockwise along last entries; node 0 ends it.
void retin_walk(const lf_point* p, const retin_lists& lists, uint32_t t, std::vector<uint32_t>& own, bool clockwise)
{
    uint32_t previous = t - 1;
    if (lists.empty(t - 1))
        return;
    uint32_t v = clockwise ? lists.front(t - 1) : lists.back(t - 1);
    for (;;) {
        const int turn = tin_orient(p[t], p[previous], p[v]);
        if (clockwise ? turn >= 0 : turn <= 0)
            break;
        own.push_back(v);
        if (v == 0 || lists.empty(v))
            break;
        previous = v;
        v = clockwise ? lists.front(v) : lists.back(v);
    }
}

// Joins point t to the visible hull and flips its new triangles until every
// one of them passes the empty-circle test; `own` is t's list.
void retin_insert(const lf_point* p, retin_lists& lists, uint32_t t, std::vector<uint32_t>& own)
{
    own.clear();
    retin_walk(p, lists, t, own, true);
    std::reverse(own.begin(), own.end());
    own.push_back(t - 1);
    retin_walk(p, lists, t, own, false);
    // Legalise the triangles (t, O, R) of consecutive pairs.
    size_t j = 0;
    while (j + 1 < own.size()) {
        const uint32_t o = own[j];
        const uint32_t r = own[j + 1];
        uint32_t u = 0;
        bool found = false;
        if (o < r) {
            const uint32_t* first = lists.begin(r);
            const uint32_t* last = lists.end(r);
            for (const uint32_t* k = first; k + 1 < last; ++k)
                if (*k == o) {
                    u = k[1];
                    found = true;
                    break;
                }
        } else {
            const uint32_t* first = lists.begin(o);
            const uint32_t* last = lists.end(o);
            for (const uint32_t* k = last; k-- > first + 1;)
                if (*k == r) {
                    u = k[-1];
                    found = true;
                    break;
                }
        }
        if (!found) {
            ++j;
            continue;
        }
        bool flip;
        if (o > r && retin_rectangle(p[t], p[o], p[r], p[u]))
            flip = lf_opt.leanleft == 0;
        else
            flip = tin_incircle(p[t], p[o], p[r], p[u]) > 0 && tin_orient(p[t], p[o], p[u]) > 0
                && tin_orient(p[t], p[u], p[r]) > 0;
        if (!flip) {
            ++j;
            continue;
        }
        lists.remove(o > r ? o : r, o > r ? r : o);
        own.insert(own.begin() + static_cast<std::ptrdiff_t>(j + 1), u);
    }
    lists.append(t, own);
}

bool retin_coordinates_usable(const lf_point* p, uint32_t n)
{
    // Beyond this size the squared lengths of the circle test overflow.
    constexpr double largest = 1e75;
    for (uint32_t i = 0; i < n; ++i)
        if (!(std::fabs(p[i].x) <= largest && std::fabs(p[i].y) <= largest))
            return false;
    return true;
}

} // namespace

void tin_drop(surf* s)
{
    std::free(s->linex);
    s->linex = nullptr;
    std::free(s->line);
    s->line = nullptr;
    std::free(s->own);
    s->own = nullptr;
    std::free(s->face_z);
    s->face_z = nullptr;
    s->nt = 0;
    s->flags &= ~(SURF_LONG_MARKS | SURF_OWN_VISIBILITY | SURF_FACES_KEPT);
    tin_lowest_neighbours_free();
}

int retin()
{
    surf* s = csrf;
    if (!lf_state.retin_allowed) {
        lf_message_box("Sorry, this surface cannot be re-tinned!\n\nIt's faces were defined when read into the program.",
            MB_OK);
        return 1;
    }
    tin_drop(s);
    if (s->point == nullptr || s->np < 3) {
        cad_printf(lf_msg(s->point != nullptr && s->np > 0 ? 678 : 16));
        return 1;
    }
    if (s->stat != nullptr)
        s->stat->planarea = 0.0f;
    if (pts_sort_dedupe() != 0)
        return 1;
    const uint32_t n = s->np;
    const lf_point* p = s->point;
    if (n < 3) {
        cad_printf(lf_msg(678));
        return 1;
    }
    if (!retin_coordinates_usable(p, n)) {
        cad_printf("\nThe surface has points whose coordinates are not numbers or are too large to triangulate.");
        return 1;
    }
    retin_lists lists;
    try {
        lists.start.assign(n, 0);
        lists.count.assign(n, 0);
        lists.flat.reserve(size_t(n) * 6);
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(378));
    // Seed: the first point off the line through points 0 and 1.
    uint32_t k = 2;
    while (k < n && tin_orient(p[0], p[1], p[k]) == 0)
        ++k;
    if (k >= n) {
        cad_printf(lf_msg(39));
        return 1;
    }
    std::vector<uint32_t> own;
    for (uint32_t j = 1; j < k; ++j)
        lists.append(j, { j - 1 });
    const bool left = tin_orient(p[0], p[1], p[k]) > 0;
    for (uint32_t j = 0; j < k; ++j)
        own.push_back(left ? j : k - 1 - j);
    lists.append(k, own);
    for (uint32_t t = k + 1; t < n; ++t) {
        // A break leaves the nodes not reached with empty lists.
        if ((t % 100) == 0 && cad_usrbrk() != 0)
            break;
        retin_insert(p, lists, t, own);
    }
    size_t total = 0;
    for (uint32_t i = 0; i < n; ++i)
        total += lists.count[i];
    s->linex = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * n));
    if (s->linex == nullptr) {
        cad_printf(lf_msg(43), n);
        return 1;
    }
    s->line = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (total > 0 ? total : 1)));
    if (s->line == nullptr) {
        std::free(s->linex);
        s->linex = nullptr;
        cad_printf(lf_msg(42), n);
        return 1;
    }
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        for (const uint32_t* it = lists.begin(i); it != lists.end(i); ++it) {
            const uint32_t neighbour = *it;
            s->line[at++] = neighbour;
            if (lf_opt.debug != 0)
                retin_draw_edge(p[i], p[neighbour]);
        }
        s->linex[i] = static_cast<uint32_t>(at);
    }
    s->nt = static_cast<uint32_t>(total - n + 1);
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(44), s->nt, s->nt != 1 ? lf_msg(83) : "");
    s->flags |= SURF_CHANGED;
    surf_elev_forget(s);
    return 0;
}

bool tin_store_lists(
    surf* s, const std::function<void(uint32_t node, std::vector<uint32_t>& lower)>& lower_of)
{
    const uint32_t n = s->np;
    uint32_t* linex = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<uint32_t>(1, n)));
    // The lists are filed where they stay (room for a planar TIN's three
    // edges a node, grown if ever short): a copy would touch their memory
    // twice.
    size_t room = size_t(n) * 3 + 3, used = 0;
    uint32_t* line = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * room));
    if (linex == nullptr || line == nullptr) {
        std::free(linex);
        std::free(line);
        return false;
    }
    lf_huge_pages(linex, sizeof(uint32_t) * n);
    lf_huge_pages(line, sizeof(uint32_t) * room);
    try {
        std::vector<uint32_t> lower;
        for (uint32_t i = 0; i < n; ++i) {
            lower.clear();
            lower_of(i, lower);
            std::sort(lower.begin(), lower.end());
            lower.erase(std::unique(lower.begin(), lower.end()), lower.end());
            // All lie below the node in the point order, within a half
            // turn: the turn between two decides their order.
            const lf_point& apex = s->point[i];
            std::sort(lower.begin(), lower.end(),
                [&](uint32_t a, uint32_t b) { return tin_orient(apex, s->point[a], s->point[b]) > 0; });
            if (used + lower.size() > room) {
                room = std::max(room * 2, used + lower.size());
                auto* bigger = static_cast<uint32_t*>(std::realloc(line, sizeof(uint32_t) * room));
                if (bigger == nullptr)
                    throw std::bad_alloc();
                line = bigger;
            }
            std::copy(lower.begin(), lower.end(), line + used);
            used += lower.size();
            linex[i] = static_cast<uint32_t>(used);
        }
    } catch (const std::bad_alloc&) {
        std::free(linex);
        std::free(line);
        return false;
    }
    // The room left over is given back (in place: nothing is copied).
    if (auto* fitted = static_cast<uint32_t*>(std::realloc(line, sizeof(uint32_t) * std::max<size_t>(1, used))))
        line = fitted;
    std::free(s->linex);
    std::free(s->line);
    s->linex = linex;
    s->line = line;
    s->nt = static_cast<uint32_t>(used - n + 1);
    return true;
}
