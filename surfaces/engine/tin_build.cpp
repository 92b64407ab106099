#include "surfaces/engine/tin_build.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

void build_merge_pass(char* array, char* scratch, size_t count, size_t size, int (*compare)(const void*, const void*))
{
    if (count < 2)
        return;
    const size_t half = count / 2;
    build_merge_pass(array, scratch, half, size, compare);
    build_merge_pass(array + half * size, scratch, count - half, size, compare);
    size_t i = 0, j = half, out = 0;
    while (i < half && j < count) {
        // Ties take the left element, which keeps equal elements in order.
        if (compare(array + j * size, array + i * size) < 0)
            std::memcpy(scratch + (out++) * size, array + (j++) * size, size);
        else
            std::memcpy(scratch + (out++) * size, array + (i++) * size, size);
    }
    if (i < half)
        std::memcpy(scratch + out * size, array + i * size, (half - i) * size), out += half - i;
    if (j < count)
        std::memcpy(scratch + out * size, array + j * size, (count - j) * size), out += count - j;
    std::memcpy(array, scratch, count * size);
}

// A point with the number it had before sorting when it is a breakline
// vertex, else -1.
struct build_tagged_point {
    lf_point point;
    int64_t tag;
};

void build_set_mark(unsigned char* bmap, uint32_t node, int mark)
{
    const int shift = 2 * static_cast<int>(node % 4);
    bmap[node / 4] = static_cast<unsigned char>((bmap[node / 4] & ~(3 << shift)) | ((mark & 3) << shift));
}

int build_mark(const unsigned char* bmap, uint32_t node) { return (bmap[node / 4] >> (2 * (node % 4))) & 3; }

} // namespace

int pt_compare_yx(const lf_point* a, const lf_point* b)
{
    if (a->y < b->y)
        return -1;
    if (a->y > b->y)
        return 1;
    if (a->x < b->x)
        return -1;
    if (a->x > b->x)
        return 1;
    return 0;
}

void stable_sort(void* array, size_t count, size_t size, int (*compare)(const void*, const void*))
{
    if (count < 2)
        return;
    char* scratch = static_cast<char*>(std::malloc(count * size));
    if (scratch == nullptr) {
        std::qsort(array, count, size, compare);
        return;
    }
    build_merge_pass(static_cast<char*>(array), scratch, count, size, compare);
    std::free(scratch);
}

int coord_tolerance()
{
    const surf* s = csrf;
    double a = 0.0;
    if (s->point != nullptr && s->np > 0) {
        a = std::max(s->max.x, s->max.y);
        if (s->min.x < 0.0 || s->min.y < 0.0)
            a = std::max({ a, std::fabs(s->min.x), std::fabs(s->min.y) });
    } else if (!lf_state.pending_brk.empty()) {
        for (const lf_pending_brk& b : lf_state.pending_brk)
            for (const lf_point& v : b.vertex)
                a = std::max({ a, std::fabs(v.x), std::fabs(v.y) });
    } else {
        lf_state.coord_tol = lf_opt.stackfac;
        return 0;
    }
    int p = -14;
    if (!std::isfinite(a)) {
        p = 0;
    } else if (a >= 1.0) {
        int n = 0;
        while (a >= 1.0) {
            a *= 0.1;
            ++n;
        }
        p = n - 14;
    } else if (a > 0.0) {
        int m = 0;
        while (a < 1.0) {
            a *= 10.0;
            ++m;
        }
        p = -m - 14;
    }
    lf_state.coord_tol = std::pow(10.0, p);
    return 0;
}

int brk_marks_update()
{
    surf* s = csrf;
    if (s->bmap == nullptr)
        return 0;
    std::memset(s->bmap, 0, s->np / 4 + 1);
    for (uint32_t b = 0; b < s->nb; ++b) {
        const uint32_t first = s->blinex[b];
        const uint32_t end = b + 1 < s->nb ? s->blinex[b + 1] : s->nbp;
        for (uint32_t k = first; k < end; ++k) {
            const uint32_t node = s->bline[k];
            if (node >= s->np)
                continue;
            const int add = (k == first || k + 1 == end) ? 1 : 2;
            build_set_mark(s->bmap, node, std::min(3, build_mark(s->bmap, node) + add));
        }
    }
    return 0;
}

int pts_sort_dedupe()
{
    surf* s = csrf;
    const bool tagged = (s->nbp > 0 && s->bline != nullptr) || s->bmap != nullptr;
    if (s->point == nullptr)
        return 1;
    if (lf_state.coord_tol == 0.0)
        coord_tolerance();
    const uint32_t n = s->np;
    // Points without breakline marks that are already in the library's
    // order with no two at one place (a stored TIN's points are fed so)
    // need neither the sort nor the walk: nothing would move. A million
    // points would otherwise copy 32 MB for nothing, and on a fresh
    // process that memory is the dearest part of the load.
    if (!tagged) {
        bool in_order = true;
        for (uint32_t i = 1; i < n && in_order; ++i)
            in_order = pt_compare_yx(&s->point[i - 1], &s->point[i]) < 0
                && !(s->point[i].x == s->point[i - 1].x && s->point[i].y == s->point[i - 1].y);
        if (in_order) {
            if (lf_opt.verbose != 0) {
                cad_grtext(-2, lf_msg(245), 0);
                cad_grtext(-2, lf_msg(493), 0);
            }
            return 0;
        }
    }
    std::vector<build_tagged_point> work;
    try {
        work.resize(n);
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    std::vector<char> is_vertex(n, 0);
    if (tagged && s->bline != nullptr)
        for (uint32_t k = 0; k < s->nbp; ++k)
            if (s->bline[k] < n)
                is_vertex[s->bline[k]] = 1;
    for (uint32_t i = 0; i < n; ++i)
        work[i] = { s->point[i], tagged ? static_cast<int64_t>(i) : -1 };
    std::vector<int> old_marks;
    if (s->bmap != nullptr) {
        old_marks.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            old_marks[i] = build_mark(s->bmap, i);
    }
    if (lf_opt.verbose != 0)
        cad_grtext(-2, lf_msg(245), 0);
    // The library's stable order, with the comparison inlined: a million
    // points sort in a fraction of the time of the generic form. Points
    // already in that order (each re-triangulation of a breakline pass
    // finds them so) are left as they are, which is what the stable sort
    // would do with them.
    const auto before = [](const build_tagged_point& a, const build_tagged_point& b) {
        return pt_compare_yx(&a.point, &b.point) < 0;
    };
    if (!std::is_sorted(work.begin(), work.end(), before))
        std::stable_sort(work.begin(), work.end(), before);
    if (lf_opt.verbose != 0)
        cad_grtext(-2, lf_msg(493), 0);

    // Walk: a point at the place of the last kept one is dropped, and its
    // old number maps to the kept point's new number.
    // By old number: the new number of each tagged point (none for the
    // others), one look-up a vertex index.
    constexpr uint32_t unnumbered = UINT32_MAX;
    std::vector<uint32_t> renumber(tagged ? n : 0, unnumbered);
    uint32_t kept = 0;
    uint32_t dropped = 0;
    const bool host_vars = tagged && n > 1;
    cad_resbuf saved[4];
    static const char* const host_names[4] = { "CECOLOR", "OSMODE", "HIGHLIGHT", "CMDECHO" };
    if (host_vars)
        for (int v = 0; v < 4; ++v)
            cad_getvar(host_names[v], &saved[v]);
    for (uint32_t i = 0; i < n; ++i) {
        if (kept > 0 && work[i].point.x == work[kept - 1].point.x && work[i].point.y == work[kept - 1].point.y) {
            ++dropped;
            if (work[i].point.z != work[kept - 1].point.z && lf_state.merged_heights++ == 0)
                lf_state.merged_at = work[i].point;
            if (work[i].tag >= 0) {
                renumber[static_cast<size_t>(work[i].tag)] = kept - 1;
                if (is_vertex[work[i].tag] && lf_state.report_duplicates)
                    cad_grtext(-2, lf_msg(1190), 0);
            }
            continue;
        }
        if (work[i].tag >= 0)
            renumber[static_cast<size_t>(work[i].tag)] = kept;
        work[kept++] = work[i];
    }
    if (host_vars)
        for (int v = 0; v < 4; ++v)
            cad_setvar(host_names[v], &saved[v]);
    for (uint32_t i = 0; i < kept; ++i)
        s->point[i] = work[i].point;
    if (dropped > 0) {
        if (lf_opt.verbose != 0)
            cad_printf(lf_msg(254), dropped, dropped != 1 ? lf_msg(83) : "");
        // Points held beyond those in use move down behind the kept ones.
        const uint32_t tail = s->npi > n ? s->npi - n : 0;
        std::memmove(s->point + kept, s->point + n, sizeof(lf_point) * tail);
        s->np = kept;
        s->npi = kept + tail;
        if (lf_point* shrunk = static_cast<lf_point*>(std::realloc(s->point, sizeof(lf_point) * (s->npi > 0 ? s->npi : 1))))
            s->point = shrunk;
    }
    if (!tagged)
        return 0;
    // Breakline vertices take their new numbers; a dropped duplicate's
    // indices go to the point kept at its place.
    if (lf_opt.verbose != 0)
        cad_grtext(-2, lf_msg(488), 0);
    if (s->bline != nullptr)
        for (uint32_t k = 0; k < s->nbp; ++k) {
            if (s->bline[k] < n && renumber[s->bline[k]] != unnumbered)
                s->bline[k] = renumber[s->bline[k]];
        }
    if (lf_opt.verbose != 0)
        cad_grtext(-2, lf_msg(489), 0);
    if (s->bmap != nullptr) {
        unsigned char* marks = static_cast<unsigned char*>(std::calloc(s->np / 4 + 1, 1));
        if (marks == nullptr) {
            cad_printf(lf_msg(78));
            return 1;
        }
        std::free(s->bmap);
        s->bmap = marks;
        if (s->nb > 0 && s->bline != nullptr && s->blinex != nullptr) {
            brk_marks_update();
        } else {
            for (uint32_t from = 0; from < renumber.size() && from < old_marks.size(); ++from)
                if (const uint32_t to = renumber[from]; to != unnumbered)
                    build_set_mark(s->bmap, to, std::max(build_mark(s->bmap, to), old_marks[from]));
        }
    }
    return 0;
}
