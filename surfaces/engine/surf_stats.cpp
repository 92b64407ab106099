/*
 * Measures slopes, areas and volumes of the current surface `csrf` and stores them in its
 * statistics block. `surface_statistics` decides what is missing by a plan area of 0 and calls the
 * TIN or grid pass, each of which gathers raw sums in a `stats_sums` and hands them to
 * `stats_store` for unit conversion. Both passes take their surface from `csrf`, so the gridded
 * TIN is made current while it is measured and the caller's surface is put back afterwards.
 */
#include "surfaces/engine/surf_stats.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/surf_volume.h"
#include "surfaces/engine/tin_face_heights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double stats_degrees = 57.29577951308232;

// Heron's area of sides a, b, c; 0 when the product under the root is not
// positive.
double stats_heron(double a, double b, double c)
{
    // Rounding can push a sliver's product below zero, where the root would be NaN. Sides 3, 4 and
    // 5 give s = 6, product 36 and area 6.
    const double s = (a + b + c) / 2;
    const double product = s * (s - a) * (s - b) * (s - c);
    return product > 0 ? std::sqrt(product) : 0.0;
}

// A level edge uses the same `hypot` as the plan sides, so a level triangle gets identical plan
// and surface areas.
double stats_side3(const lf_point& a, const lf_point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dz != 0 ? len3(dx, dy, dz) : std::hypot(dx, dy);
}

double stats_surface_area(const lf_point& a, const lf_point& b, const lf_point& c)
{
    return stats_heron(stats_side3(a, b), stats_side3(b, c), stats_side3(c, a));
}

// The running sums of one group of figures.
struct stats_sums {
    double plan = 0, surface = 0, above = 0, below = 0, low = 0, high = 0;
    bool sloped = false;
    // The first slope replaces both limits; otherwise the initial 0 would stand as the minimum of
    // a surface that is nowhere level.
    void slope(double degrees)
    {
        low = sloped ? std::min(low, degrees) : degrees;
        high = sloped ? std::max(high, degrees) : degrees;
        sloped = true;
    }
};

// Stores one group of six figures (slopes in degrees, areas and volumes
// with their factors).
void stats_store(lf_stat& out, bool grid, const stats_sums& sums)
{
    const double low = sums.low, high = sums.high, plan = sums.plan, surface = sums.surface;
    const double above = sums.above, below = sums.below;
    float* const tin_six[6]
        = { &out.mnslope, &out.mxslope, &out.planarea, &out.surfarea, &out.pvolume, &out.nvolume };
    float* const grid_six[6] = { &out.g_mnslope, &out.g_mxslope, &out.g_planarea, &out.g_surfarea,
        &out.g_pvolume, &out.g_nvolume };
    // Both arrays must keep one order, since the stores below go by position. The sums arrive in
    // drawing units and are scaled only here.
    float* const* six = grid ? grid_six : tin_six;
    *six[0] = static_cast<float>(low);
    *six[1] = static_cast<float>(high);
    *six[2] = static_cast<float>(plan * lf_opt.arconv);
    *six[3] = static_cast<float>(surface * lf_opt.arconv);
    *six[4] = static_cast<float>(above * lf_opt.volconv);
    *six[5] = static_cast<float>(below * lf_opt.volconv);
}

bool stats_has_tin(const surf* s)
{
    return s != nullptr && s->point != nullptr && s->linex != nullptr && s->line != nullptr && s->np >= 3;
}

// A new block is zeroed, which marks its figures as not yet computed; an existing block keeps its
// figures.
bool stats_block(surf* s)
{
    if (s->stat != nullptr)
        return true;
    s->stat = static_cast<lf_stat*>(std::calloc(1, sizeof(lf_stat)));
    if (s->stat == nullptr) {
        lf_no_memory();
        return false;
    }
    return true;
}

} // namespace

double len3(double dx, double dy, double dz)
{
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void tin_statistics()
{
    surf* s = csrf;
    if (!stats_has_tin(s) || !stats_block(s))
        return;
    // Bit 0 hides a triangle in any case, the top bit only while `triwatch` is on.
    const uint32_t skip = 1u | (lf_opt.triwatch != 0 ? 0x80000000u : 0u);
    const bool visibility = (s->flags & SURF_OWN_VISIBILITY) != 0 && s->own != nullptr;
    stats_sums sums;
    uint32_t t = 0;
    for (uint32_t i = 1; i < s->np; ++i) {
        if (i % 100 == 0)
            cad_usrbrk();
        // Each neighbouring pair in a node's stretch of `line` makes one triangle: a stretch from
        // 4 up to 8 gives k = 4, 5, 6. `t` must advance for skipped triangles too, because it
        // indexes `own`.
        for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k, ++t) {
            if (visibility && t < s->nt && (s->own[t].flag & skip) != 0)
                continue;
            lf_point tri[3];
            tin_triangle_corners(s, i, k + 1, tri);
            sums.plan += stats_heron(std::hypot(tri[1].x - tri[0].x, tri[1].y - tri[0].y),
                std::hypot(tri[2].x - tri[1].x, tri[2].y - tri[1].y),
                std::hypot(tri[0].x - tri[2].x, tri[0].y - tri[2].y));
            sums.surface += stats_surface_area(tri[0], tri[1], tri[2]);
            double pos, neg;
            prism_volume(tri, true, &pos, &neg);
            sums.above += pos;
            sums.below += neg;
            const double ux = tri[1].x - tri[0].x, uy = tri[1].y - tri[0].y, uz = tri[1].z - tri[0].z;
            const double vx = tri[2].x - tri[0].x, vy = tri[2].y - tri[0].y, vz = tri[2].z - tri[0].z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double horizontal = std::hypot(nx, ny);
            // A triangle without a normal has no slope; `atan2(0, 0)` would enter a false minimum
            // of 0.
            if (horizontal == 0 && nz == 0)
                continue;
            // The slope is the normal's tilt from vertical. `fabs` makes it independent of the
            // corners' turning sense.
            sums.slope(std::atan2(horizontal, std::fabs(nz)) * stats_degrees);
        }
    }
    stats_store(*s->stat, false, sums);
}

void grid_statistics()
{
    surf* s = csrf;
    if (s->grid == nullptr || s->cellcnt.x < 1 || s->cellcnt.y < 1 || !stats_block(s))
        return;
    const float nodata = NODATA_F;
    // `cellcnt` counts cells, so a row holds one node more: with 3 cells across, row 1, column 2
    // is index 6.
    const size_t columns = size_t(s->cellcnt.x) + 1;
    const double csx = s->cellsize.x, csy = s->cellsize.y;
    stats_sums sums;
    for (int r = 0; r < s->cellcnt.y; ++r) {
        const double y0 = s->gmin.y + r * csy, y1 = s->gmin.y + (r + 1) * csy;
        for (int c = 0; c < s->cellcnt.x; ++c) {
            const float a = s->grid[size_t(r) * columns + c], b = s->grid[size_t(r) * columns + c + 1];
            const float cc = s->grid[size_t(r + 1) * columns + c],
                        d = s->grid[size_t(r + 1) * columns + c + 1];
            if (a == nodata || b == nodata || cc == nodata || d == nodata)
                continue;
            const double x0 = s->gmin.x + c * csx, x1 = s->gmin.x + (c + 1) * csx;
            const lf_point q[4] = { { x0, y0, a }, { x1, y0, b }, { x0, y1, cc }, { x1, y1, d } };
            sums.plan += csx * csy;
            // The same diagonal test as in `quad_volume`, ties included, so area and volume
            // describe the same two triangles.
            if (std::hypot(q[3].x - q[0].x, q[3].y - q[0].y) <= std::hypot(q[2].x - q[1].x, q[2].y - q[1].y))
                sums.surface += stats_surface_area(q[0], q[1], q[3]) + stats_surface_area(q[0], q[3], q[2]);
            else
                sums.surface += stats_surface_area(q[0], q[1], q[2]) + stats_surface_area(q[1], q[3], q[2]);
            double pos, neg;
            quad_volume(q, &pos, &neg);
            sums.above += pos;
            sums.below += neg;
            // Both terms are the mean gradient times 2 * csx * csy, which `atan2` divides out.
            // With 10 by 10 cells, a = cc = 0 and b = d = 10, gx is -200 and gy 0, giving
            // atan2(200, 200), or 45 degrees.
            const double gx = (double(a) + cc - b - d) * csy, gy = (double(a) + b - cc - d) * csx;
            sums.slope(std::atan2(std::sqrt(gx * gx + gy * gy), 2 * csx * csy) * stats_degrees);
        }
    }
    stats_store(*s->stat, true, sums);
}

void surface_statistics()
{
    surf* s = csrf;
    if (!stats_has_tin(s) && s->grid == nullptr && s->tgrid == nullptr)
        return;
    if (!stats_block(s))
        return;
    // The block must exist before this test. A TIN whose triangles are all hidden keeps plan area
    // 0 and is measured again on each call.
    const bool tin_missing = stats_has_tin(s) && s->stat->planarea == 0;
    const bool grid_missing = s->grid != nullptr && s->stat->g_planarea == 0;
    // Every size is measured: the confirmation the library would ask above
    // 6999 points or cells cannot be answered here, and its "no" would leave
    // zeros that read as figures.
    if (tin_missing || grid_missing) {
        if (lf_opt.verbose != 0)
            cad_printf(lf_msg(618), s->name != nullptr ? s->name : ".");
        if (tin_missing)
            tin_statistics();
        if (grid_missing)
            grid_statistics();
        if (lf_opt.verbose != 0)
            cad_printf("  Finished");
    }
    if (s->tgrid != nullptr) {
        surf* part = s->tgrid;
        // `tin_statistics` reads `csrf`, so the part has to be current first. The neighbour data
        // is freed at both switches, and a return added before `csrf` is restored would leave the
        // part current.
        csrf = part;
        tin_lowest_neighbours_free();
        if (stats_block(part) && stats_has_tin(part) && part->stat->planarea == 0) {
            if (lf_opt.verbose != 0)
                cad_printf(lf_msg(618), s->name != nullptr ? s->name : ".");
            tin_statistics();
            if (lf_opt.verbose != 0)
                cad_printf("  Finished");
        }
        csrf = s;
        tin_lowest_neighbours_free();
    }
}
