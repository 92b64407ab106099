/*
 * Lays a lattice of nodes over the current surface, or over the window, and gives the nodes
 * elevations from the TIN, by kriging or from a fitted polynomial. Framing comes first: it drops
 * the old grid, settles origin, cell sizes and counts, and fills the new nodes with NODATA_F. The
 * fills here then write row by row, with one more node than cells in a row. The layout arithmetic
 * needs only a frame and the settings, so the gridded TIN shares it.
 */
#include "surfaces/engine/grid_build.h"

#include "surfaces/engine/krige.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_derivatives.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

void grid_mark_stale(surf* s)
{
    if (s->stat != nullptr)
        s->stat->g_planarea = 0.0f;
}

// Per axis, the count of cells from a wanted count or a fixed cell size.
void grid_snap_axis(double low, double high, double pin, double cell, int& count, double& origin)
{
    // Both branches round away from the pin, so the origin stays a whole number of cells from it.
    // With cell 10 and low 103, a pin at 200 gives k = -10 and origin 100, and a pin at 0 gives k
    // = 11 and origin 110.
    double k = 0;
    if (pin > low)
        k = std::floor((low - pin) / cell);
    else if (pin < low)
        k = std::ceil((low - pin) / cell);
    origin = pin + k * cell;
    // Drops at most one cell, and never goes below two.
    if (origin + count * cell > high && count >= 3)
        --count;
}

} // namespace

void grid_span(double low, double high, double origin, double cell, int count, double margin_low, double margin_high,
    int& first, int& last)
{
    // Positions in cell units. A low side at 2.5 cells with margin 0.0625 becomes 2.4375, so the
    // first node is 2; a high side at 4.2 with margin 1.0625 becomes 5.2625, so the last is 5.
    const double a = (low - origin) / cell - margin_low;
    const double b = (high - origin) / cell + margin_high;
    // A span past the far end gets first = count + 1, above any last, so the caller's loop runs
    // zero times. The cap comes before the cast to keep huge values within int.
    first = a < 0 ? 0 : static_cast<int>(std::min<double>(a, count + 1.0));
    last = b > count ? count : static_cast<int>(b);
}

bool grid_layout(double x0, double y0, double x1, double y1, uint32_t points, lf_grid_layout& out)
{
    const double w = x1 - x0, h = y1 - y0;
    // Written as a negated test so that a NaN width or height fails too.
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return false;
    int cx, cy;
    double sx, sy;
    if (lf_opt.cellsize[0] == 0) {
        cx = lf_opt.cellcnt[0];
        cy = lf_opt.cellcnt[1];
        if (cx < 1) {
            // Automatic count: m cells shared out by the frame's shape. With m = 1000 and a frame
            // twice as wide as high, cx = int(44.72 + 0.51) = 45 and cy = int(22.22 + 0.51) = 22.
            double m = points * lf_opt.cellfac;
            if (m < lf_opt.cellmin)
                m = lf_opt.cellmin;
            else if (m > lf_opt.cellmax)
                m = lf_opt.cellmax;
            cx = std::max(2, static_cast<int>(std::sqrt(m * w / h) + 0.51));
            cy = static_cast<int>(m / cx + 0.51);
            // A very wide frame would get a single row. It takes two rows instead and half of m as
            // columns: m = 100 gives 50 by 2.
            if (cy < 2) {
                cy = 2;
                cx = std::max(2, static_cast<int>((m + 1) * 0.5));
            }
        } else {
            if (cx == 1)
                cx = 2;
            // With no row count set, rows follow the frame's shape to keep cells nearly square: 10
            // columns over 100 by 50 give 5 rows.
            if (cy < 1)
                cy = static_cast<int>(cx * h / w + 0.4999);
        }
        cy = std::max(cy, 2);
        sx = w / cx;
        sy = h / cy;
        out.x0 = x0;
        out.y0 = y0;
    } else {
        sx = lf_opt.cellsize[0];
        sy = lf_opt.cellsize[1] > 0 ? lf_opt.cellsize[1] : sx;
        // A fixed size keeps whole cells and splits the remainder between both sides: width 105 at
        // size 10 gives 10 cells starting 2.5 in. Below two cells the minimum wins and the grid
        // overhangs: width 15 starts 2.5 outside.
        cx = std::max(2, static_cast<int>(w / sx));
        cy = std::max(2, static_cast<int>(h / sy));
        out.x0 = x0 + (w - cx * sx) / 2;
        out.y0 = y0 + (h - cy * sy) / 2;
    }
    if (lf_opt.usegreg) {
        grid_snap_axis(x0, x1, lf_opt.pingrid[0], sx, cx, out.x0);
        grid_snap_axis(y0, y1, lf_opt.pingrid[1], sy, cy, out.y0);
    }
    // Only a count-driven, unpinned layout ends exactly on the frame, so it takes the given corner
    // and avoids the rounding of cx * sx.
    const bool exact = lf_opt.cellsize[0] == 0 && !lf_opt.usegreg;
    out.x1 = exact ? x1 : out.x0 + cx * sx;
    out.y1 = exact ? y1 : out.y0 + cy * sy;
    out.dx = sx;
    out.dy = sy;
    out.nc = cx;
    out.nr = cy;
    return true;
}

int grid_frame()
{
    surf* s = csrf;
    // The old grid goes before anything can fail, so a failed call leaves a null grid and zero
    // counts.
    std::free(s->grid);
    s->grid = nullptr;
    lf_grid_layout layout;
    const bool windowed = lf_opt.window.mode == 1;
    const double x0 = windowed ? lf_opt.window.corner[0].x : s->min.x;
    const double y0 = windowed ? lf_opt.window.corner[0].y : s->min.y;
    const double x1 = windowed ? lf_opt.window.corner[2].x : s->max.x;
    const double y1 = windowed ? lf_opt.window.corner[2].y : s->max.y;
    if (!grid_layout(x0, y0, x1, y1, s->np, layout)) {
        cad_printf(lf_msg(50), 0);
        s->cellcnt = { 0, 0 };
        return 1;
    }
    s->gmin = { layout.x0, layout.y0, 0 };
    s->gmax = { layout.x1, layout.y1, 0 };
    s->cellcnt = { layout.nc, layout.nr };
    s->cellsize = { layout.dx, layout.dy };
    // One more node than cells per axis: 10 by 5 cells need 11 * 6 = 66 nodes.
    const size_t nodes = size_t(layout.nc + 1) * size_t(layout.nr + 1);
    s->grid = static_cast<float*>(std::malloc(sizeof(float) * nodes));
    if (s->grid == nullptr) {
        cad_printf(lf_msg(50), static_cast<long long>(nodes));
        s->cellcnt = { 0, 0 };
        return 1;
    }
    // The TIN fill recognises an unsampled node by this value, and nodes no triangle covers keep
    // it.
    std::fill(s->grid, s->grid + nodes, NODATA_F);
    grid_mark_stale(s);
    s->flags |= SURF_CHANGED;
    return 0;
}

bool grid_coords(const std::vector<double>** xs, const std::vector<double>** ys)
{
    const surf* s = csrf;
    // The coordinates live in shared state and are reused while sizes and end values match the
    // frame. The returned pointers refer to these vectors, so a call for another frame changes
    // what they show.
    std::vector<double>& gx = lf_state.grid_x;
    std::vector<double>& gy = lf_state.grid_y;
    const size_t nx = size_t(s->cellcnt.x) + 1, ny = size_t(s->cellcnt.y) + 1;
    if (gx.size() != nx || gy.size() != ny || gx.front() != s->gmin.x || gy.front() != s->gmin.y
        || gx.back() != s->gmax.x || gy.back() != s->gmax.y) {
        gx.resize(nx);
        gy.resize(ny);
        for (size_t i = 0; i < nx; ++i)
            gx[i] = s->gmin.x + i * s->cellsize.x;
        for (size_t j = 0; j < ny; ++j)
            gy[j] = s->gmin.y + j * s->cellsize.y;
        // Setting the ends to gmax removes rounding in the last step, and lets the exact
        // comparison above match on the next call.
        gx.back() = s->gmax.x;
        gy.back() = s->gmax.y;
    }
    *xs = &gx;
    *ys = &gy;
    return true;
}

void grid_report()
{
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(61), csrf->cellcnt.x, csrf->cellcnt.y);
}

void grid_build()
{
    surf* s = csrf;
    s->flags &= ~(SURF_GRID_KRIGE | SURF_GRID_TREND | SURF_GRID_FITTED);
    if (lf_opt.gmethod == 2) {
        krige_grid();
        // The kriging call returns no status here, so the grid pointer decides whether the flags
        // are set.
        if (s->grid != nullptr)
            s->flags |= SURF_GRID_KRIGE | SURF_GRID_FITTED;
        return;
    }
    if (lf_opt.gmethod == 3) {
        grid_trend();
        if (s->grid != nullptr)
            s->flags |= SURF_GRID_TREND | SURF_GRID_FITTED;
        return;
    }
    if (s->linex == nullptr && retin() != 0)
        return;
    if (grid_frame() != 0)
        return;
    if (s->der == nullptr)
        der_build();
    grid_report();
    const std::vector<double>* xs;
    const std::vector<double>* ys;
    if (!grid_coords(&xs, &ys)) {
        std::free(s->grid);
        s->grid = nullptr;
        lf_no_memory();
        return;
    }
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    int reached = -1;
    bool stopped = false;
    for (uint32_t d = 1; d < s->np && !stopped; ++d) {
        if ((d % 100) == 0 && cad_usrbrk() != 0) {
            stopped = true;
            break;
        }
        // Point d's neighbours sit in line from linex[d - 1] up to linex[d]; each consecutive pair
        // of them forms a triangle with d, so k starts one past the beginning.
        for (uint32_t k = s->linex[d - 1] + 1; k < s->linex[d]; ++k) {
            const lf_point& c = s->point[d];
            const lf_point& a = s->point[s->line[k - 1]];
            const lf_point& b = s->point[s->line[k]];
            int c0, c1, r0, r1;
            // The range is only a generous box round the triangle; the containment test below
            // decides which nodes belong.
            grid_span(std::min({ a.x, b.x, c.x }), std::max({ a.x, b.x, c.x }), s->gmin.x, s->cellsize.x, nc, 0.0625,
                1.0625, c0, c1);
            grid_span(std::min({ a.y, b.y, c.y }), std::max({ a.y, b.y, c.y }), s->gmin.y, s->cellsize.y, nr, 0.0625,
                1.0625, r0, r1);
            for (int r = r0; r <= r1; ++r) {
                reached = std::max(reached, r);
                for (int col = c0; col <= c1; ++col) {
                    float& node = s->grid[size_t(r) * (nc + 1) + col];
                    // On a wall's line a node takes the higher side, as
                    // every elevation there does.
                    const bool sampled = node != NODATA_F;
                    // Without wall elevations the first triangle to reach a node settles it, so
                    // nodes on shared edges are not computed again.
                    if (sampled && s->face_z == nullptr)
                        continue;
                    const lf_point q { (*xs)[col], (*ys)[r], 0 };
                    // The interpolation takes no arguments and relies on this test having just
                    // succeeded for the same triangle and point.
                    if (tin_point_in_triangle(d, k, &q)) {
                        const float z = static_cast<float>(tin_triangle_interp());
                        node = sampled ? std::max(node, z) : z;
                    }
                }
            }
        }
    }
    // After a break, rows 0 to reached are kept if there are at least three, that is two cells.
    // Rows are stored one after another, so lowering the row count is enough; nodes not yet
    // sampled stay NODATA_F.
    if (stopped) {
        if (reached + 1 < 3) {
            std::free(s->grid);
            s->grid = nullptr;
            s->cellcnt = { 0, 0 };
            return;
        }
        s->cellcnt.y = reached;
        s->gmax.y = s->gmin.y + reached * s->cellsize.y;
    }
    grid_mark_stale(s);
    surf_extents(s);
    s->flags |= SURF_GRID_STD;
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(51), s->cellcnt.x, s->cellcnt.y);
}

void grid_trend()
{
    surf* s = csrf;
    if (s->point == nullptr || s->np == 0) {
        cad_printf(lf_msg(16));
        return;
    }
    // One more than the basis count, for the constant term kept in basis[0].
    const int n = trend_basis_count() + 1;
    if (grid_frame() != 0)
        return;
    std::vector<double> matrix(size_t(n) * n, 0.0), rhs(n, 0.0), basis(n);
    // Coordinates are centred and scaled to -2048 .. 2048 over the surface, so high powers of
    // large coordinates do not ruin the solution: x from 500000 to 501000 has scale 4.096. The
    // evaluation below must use the same transform, or the coefficients no longer fit.
    const double xc = (s->min.x + s->max.x) / 2, yc = (s->min.y + s->max.y) / 2;
    const double xs = s->max.x > s->min.x ? 4096.0 / (s->max.x - s->min.x) : 1.0;
    const double ys = s->max.y > s->min.y ? 4096.0 / (s->max.y - s->min.y) : 1.0;
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(59));
    for (uint32_t i = 0; i < s->np; ++i) {
        basis[0] = 1;
        trend_basis((s->point[i].x - xc) * xs, (s->point[i].y - yc) * ys, basis.data() + 1);
        for (int r = 0; r < n; ++r) {
            // The normal equations are symmetric, so only the upper half is summed; it is mirrored
            // before solving.
            for (int c = r; c < n; ++c)
                matrix[size_t(r) * n + c] += basis[r] * basis[c];
            rhs[r] += basis[r] * s->point[i].z;
        }
    }
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(399));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < r; ++c)
            matrix[size_t(r) * n + c] = matrix[size_t(c) * n + r];
    // On success the solver leaves the coefficients in rhs, which the node loop reads.
    if (lin_solve(matrix.data(), rhs.data(), n) == 0) {
        std::free(s->grid);
        s->grid = nullptr;
        s->cellcnt = { 0, 0 };
        cad_printf(lf_msg(60));
        return;
    }
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    // Every node gets a value, including those outside the TIN's hull, where the polynomial
    // extrapolates.
    for (int r = 0; r <= nr; ++r)
        for (int c = 0; c <= nc; ++c) {
            basis[0] = 1;
            trend_basis((s->gmin.x + c * s->cellsize.x - xc) * xs, (s->gmin.y + r * s->cellsize.y - yc) * ys,
                basis.data() + 1);
            double z = 0;
            for (int k = 0; k < n; ++k)
                z += basis[k] * rhs[k];
            s->grid[size_t(r) * (nc + 1) + c] = static_cast<float>(z);
        }
    grid_mark_stale(s);
    surf_extents(s);
}

void window_set(const lf_point* p, const lf_point* q, lf_window* window, int16_t mode)
{
    // Grid framing uses the window only when this is 1, and then reads corners 0 and 2 as the
    // opposite ends.
    window->mode = mode;
    lf_window_set(window, p->x, p->y, q->x, q->y);
}

void window_draw(const lf_window* window)
{
    for (int i = 0; i < 4; ++i) {
        const lf_point& a = window->corner[i];
        // The remainder joins corner 3 back to corner 0 and closes the outline.
        const lf_point& b = window->corner[(i + 1) % 4];
        const double from[3] = { a.x, a.y, a.z };
        const double to[3] = { b.x, b.y, b.z };
        cad_grdraw(from, to, 1, 1);
    }
}
