/*
 * Estimates elevations at grid nodes from TIN points by ordinary kriging. krige_grid drives the
 * work on csrf: it makes sure a TIN and a grid frame exist, gathers neighbour lists, prepares the
 * variogram, then walks the triangles and solves a system for each one that holds an open node.
 * variogram reads lf_state.vario_p, so variogram_prepare has to run after the options change and
 * before the first evaluation. krige_solve works on the packed triangle that krige_at indexes.
 */
#include "surfaces/engine/krige.h"

#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The swap lets callers pass the indices in either order: (3, 1) and (1, 3) both land on 3 * 4 / 2
// + 1 = 7.
size_t krige_at(int i, int j)
{
    if (i < j)
        std::swap(i, j);
    return size_t(i) * (i + 1) / 2 + j;
}

double krige_distance(const lf_point& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// Clears the cell counts with the pointer, so they don't go on describing a freed grid.
void krige_drop_grid(surf* s)
{
    std::free(s->grid);
    s->grid = nullptr;
    s->cellcnt = { 0, 0 };
}

} // namespace

// Models 4, 5 and 6 leave vario_p as it stands; 5 and 6 read it later, so it must already hold
// their value. A zero range gives 0 instead of a division by zero.
void variogram_prepare()
{
    const double range = lf_opt.range, sill = lf_opt.sill, nugget = lf_opt.nugget;
    double& p = lf_state.vario_p;
    switch (lf_opt.variotype) {
    case 1:
        p = range != 0 ? (sill - nugget) / range : 0;
        break;
    case 2:
        // The factor 3 brings the curve to 1 - exp(-3), about 95% of the way from nugget to sill,
        // at h = range; model 3 reaches the same level there.
        p = range != 0 ? 3 / range : 0;
        break;
    case 3:
        p = range != 0 ? 3 / (range * range) : 0;
        break;
    case 7:
        p = range != 0 ? 2 * M_PI / range : 0;
        break;
    default:
        break;
    }
}

double variogram(double h)
{
    const double range = lf_opt.range, sill = lf_opt.sill, nugget = lf_opt.nugget, p = lf_state.vario_p;
    switch (lf_opt.variotype) {
    case 1:
        // With nugget 2, sill 10 and range 4 the slope is 2, so h = 3 gives 8 and any h beyond 4
        // gives 10.
        return h > range ? sill : nugget + h * p;
    case 2:
        return nugget + (sill - nugget) * (1 - std::exp(-p * h));
    case 3:
        return nugget + (sill - nugget) * (1 - std::exp(-p * h * h));
    case 4: {
        double r = range != 0 ? h / range : 1;
        // At half the range this is 0.5 * (1.5 - 0.125) = 0.6875; the clamp holds the sill past
        // the range.
        r = r > 1 ? 1 : r * (1.5 - r * r / 2);
        return nugget + (sill - nugget) * r;
    }
    case 5:
        return h > range ? sill : std::log(h + p);
    case 6:
        if (h > range)
            return sill;
        return h > 0 ? nugget + std::pow(h, p) : nugget;
    case 7:
        return p * h > 0 ? nugget + (sill - nugget) * (1 - std::sin(p * h) / (p * h)) : nugget;
    default:
        return h;
    }
}

bool full_neighbours(std::vector<std::vector<uint32_t>>& lists)
{
    surf* s = csrf;
    if (s->point == nullptr || s->np == 0) {
        cad_printf(lf_msg(16));
        return false;
    }
    if (s->linex == nullptr && retin() != 0)
        return false;
    lists.assign(s->np, {});
    // A run in line names only the lower neighbours of i, so each edge is filed under both its
    // ends. Point 0 gets its neighbours from the second push alone.
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1]; k < s->linex[i]; ++k) {
            lists[i].push_back(s->line[k]);
            lists[s->line[k]].push_back(i);
        }
    return true;
}

// After a zero return the matrix is partly swept, neither input nor inverse, and must be
// discarded. A 1 by 1 matrix holding 4 becomes 0.25 and answers 4.
double krige_solve(double* a, int size)
{
    // Gauss-Jordan by symmetric sweeps on diagonal pivots: sweeping every
    // pivot once leaves minus the inverse, so the packed storage suffices.
    std::vector<char> used(size, 0);
    double determinant = 1;
    for (int step = 0; step < size; ++step) {
        int pivot = -1;
        int best = 0;
        for (int k = 0; k < size; ++k) {
            if (used[k])
                continue;
            const double d = a[krige_at(k, k)];
            // Pivots rank by binary exponent, whatever their sign: 5 and -6 both give 3, and the
            // lower index wins the tie. Zero ranks last, so the zero corner of the kriging system
            // waits until an earlier sweep has changed it.
            int exponent = 0;
            std::frexp(d, &exponent);
            if (d == 0 || std::fpclassify(d) == FP_SUBNORMAL)
                exponent = INT32_MIN;
            if (pivot < 0 || exponent > best) {
                pivot = k;
                best = exponent;
            }
        }
        const double d = a[krige_at(pivot, pivot)];
        if (d == 0 || std::fpclassify(d) == FP_SUBNORMAL || !std::isfinite(d))
            return 0;
        determinant *= d;
        used[pivot] = 1;
        // The update needs the pivot's row and column unscaled, so they are divided by d only
        // after this loop.
        for (int i = 0; i < size; ++i) {
            if (i == pivot)
                continue;
            const double aip = a[krige_at(i, pivot)];
            for (int j = 0; j <= i; ++j) {
                if (j == pivot)
                    continue;
                a[krige_at(i, j)] -= aip * a[krige_at(pivot, j)] / d;
            }
        }
        for (int i = 0; i < size; ++i)
            if (i != pivot)
                a[krige_at(i, pivot)] /= d;
        a[krige_at(pivot, pivot)] = -1 / d;
    }
    for (size_t k = 0; k < size_t(size) * (size + 1) / 2; ++k)
        a[k] = -a[k];
    return determinant;
}

void krige_grid()
{
    surf* s = csrf;
    const int rings = std::max<int>(1, lf_opt.rings);
    if (s->point == nullptr || s->np == 0) {
        cad_printf(lf_msg(16));
        return;
    }
    if (s->linex == nullptr && retin() != 0)
        return;
    if (grid_frame() != 0 || s->grid == nullptr) {
        lf_no_memory();
        return;
    }
    std::vector<std::vector<uint32_t>> neighbours;
    if (!full_neighbours(neighbours)) {
        krige_drop_grid(s);
        return;
    }
    // Raising stamp empties the set at once, without clearing np entries for each triangle.
    std::vector<int> in_set(s->np, 0);
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    std::fill(s->grid, s->grid + size_t(nc + 1) * (nr + 1), NODATA_F);
    if (s->stat != nullptr)
        s->stat->g_planarea = 0.0f;
    variogram_prepare();
    // Subtracting the variogram from w gives covariance-like entries. As the weights sum to 1,
    // this constant cancels out of the estimate.
    const double w = variogram(std::hypot(s->max.x - s->min.x, s->max.y - s->min.y));
    const lf_point* p = s->point;
    std::vector<uint32_t> set, ring, next;
    std::vector<double> system, weights;
    int stamp = 0;
    for (uint32_t k = 1; k < s->np; ++k) {
        if ((k % 100) == 0)
            cad_usrbrk();
        // Two consecutive entries of k's run form a triangle with k, so a run of 4 neighbours
        // gives 3 triangles.
        for (uint32_t e = s->linex[k - 1] + 1; e < s->linex[k]; ++e) {
            const lf_point& c = p[k];
            const lf_point& a = p[s->line[e - 1]];
            const lf_point& b = p[s->line[e]];
            int c0, c1, r0, r1;
            grid_span(std::min({ a.x, b.x, c.x }), std::max({ a.x, b.x, c.x }), s->gmin.x, s->cellsize.x, nc, 0.0625,
                0.0625, c0, c1);
            grid_span(std::min({ a.y, b.y, c.y }), std::max({ a.y, b.y, c.y }), s->gmin.y, s->cellsize.y, nr, 0.0625,
                0.0625, r0, r1);
            bool solved = false;
            int n = 0;
            for (int r = r0; r <= r1; ++r)
                for (int col = c0; col <= c1; ++col) {
                    float& node = s->grid[size_t(r) * (nc + 1) + col];
                    if (node != NODATA_F)
                        continue;
                    const double x = s->gmin.x + col * s->cellsize.x;
                    const double y = s->gmin.y + r * s->cellsize.y;
                    const lf_point q { x, y, 0 };
                    // Zero passes, so a node on a shared edge fits both triangles; the first to
                    // give it a value keeps it.
                    if (tin_orient(c, a, q) < 0 || tin_orient(a, b, q) < 0 || tin_orient(b, c, q) < 0)
                        continue;
                    // Solved at the first open node inside, so a triangle that holds none costs no
                    // solve and later nodes reuse the inverse.
                    if (!solved) {
                        ++stamp;
                        set = { k, s->line[e - 1], s->line[e] };
                        for (uint32_t v : set)
                            in_set[v] = stamp;
                        ring = set;
                        for (int depth = 1; depth < rings + 1 && !ring.empty(); ++depth) {
                            next.clear();
                            for (uint32_t v : ring)
                                for (uint32_t m : neighbours[v])
                                    if (in_set[m] != stamp) {
                                        in_set[m] = stamp;
                                        next.push_back(m);
                                    }
                            set.insert(set.end(), next.begin(), next.end());
                            ring.swap(next);
                        }
                        n = static_cast<int>(set.size());
                        // The extra row forces the weights to sum to 1: three points need 4 * 5 /
                        // 2 = 10 packed entries.
                        system.assign(size_t(n + 1) * (n + 2) / 2, 0.0);
                        for (int i = 0; i < n; ++i) {
                            for (int j = 0; j < i; ++j)
                                system[krige_at(i, j)] = w - variogram(krige_distance(p[set[i]], p[set[j]].x, p[set[j]].y));
                            // Distance zero counts as no variation here; variogram(0) would bring
                            // in the nugget.
                            system[krige_at(i, i)] = w;
                            system[krige_at(n, i)] = 1;
                        }
                        system[krige_at(n, n)] = 0;
                        if (krige_solve(system.data(), n + 1) == 0) {
                            cad_printf(lf_msg(14));
                            krige_drop_grid(s);
                            return;
                        }
                        solved = true;
                    }
                    weights.assign(n + 1, 0.0);
                    for (int j = 0; j < n; ++j)
                        weights[j] = w - variogram(krige_distance(p[set[j]], x, y));
                    weights[n] = 1;
                    double z = 0;
                    // Row n of the inverse would give the multiplier, which the estimate doesn't
                    // need.
                    for (int i = 0; i < n; ++i) {
                        double lambda = 0;
                        for (int j = 0; j <= n; ++j)
                            lambda += system[krige_at(i, j)] * weights[j];
                        z += p[set[i]].z * lambda;
                    }
                    if (std::isfinite(z))
                        node = static_cast<float>(z);
                }
        }
    }
    cad_grtext(-1, "", 0);
    surf_extents(s);
    cad_printf(lf_msg(51), nc, nr);
}
