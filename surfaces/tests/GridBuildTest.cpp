// Grids of a surface: the frame, the grid from the TIN, the trend, the
// gridded TIN and the kriging grid.
#include "SurfaceEngineFixture.h"
#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/gtin.h"
#include "surfaces/engine/krige.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_retin.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace kw_grid_build_test {

// Lays grids over small surfaces whose heights are known in advance and compares counts, corners
// and node values with figures worked out by hand or by a second method. A typical test loads
// points into csrf, sets lf_opt, calls a builder and then reads the result back from csrf: grid
// for the plain grid, tgrid for the gridded TIN. Options set earlier in a test stay in force for
// its later builds, so the order of assignments matters. Heights mostly come from one plane, which
// linear interpolation and a first-order trend must both reproduce, leaving only rounding in the
// tolerances.
class GridBuildTest : public SurfaceEngineFixture {
protected:
    // n points in the square 0..size, its corners among them.
    static std::vector<lf_point> Square(size_t n, double size, double (*f)(double, double))
    {
        // The fixed seed gives the same points on each run, which the expected cell counts rely
        // on. The braces in push_back draw x before y, so the order of the draws is fixed too.
        std::mt19937_64 random(21);
        std::uniform_real_distribution<double> u(0.0, size);
        // The corners come first so that the extent is exactly 0 to size, however the random
        // points fall. An n below 4 still returns these four.
        std::vector<lf_point> out = { { 0, 0, 0 }, { size, 0, 0 }, { 0, size, 0 }, { size, size, 0 } };
        while (out.size() < n)
            out.push_back({ u(random), u(random), 0 });
        for (lf_point& p : out)
            p.z = f(p.x, p.y);
        return out;
    }
    static double Plane(double x, double y) { return 10 + 0.5 * x - 0.25 * y; }
    // Nodes lie row by row, one more per row than there are cells. With 4 cells across, node (2,
    // 3) is at 3 * 5 + 2 = 17. Nothing checks c or r against the frame.
    static float Node(int c, int r) { return csrf->grid[r * (csrf->cellcnt.x + 1) + c]; }
};

// The 32 by 31 cells make 992, close to one for each of the 1000 points at a cell factor of 1. The
// limits 0 and 10000 are wide enough not to alter that.
TEST_F(GridBuildTest, AutomaticFrameOfAThousandPointsOnASquare)
{
    UsePoints(Square(1000, 100, Plane));
    lf_opt.cellfac = 1;
    lf_opt.cellmin = 0;
    lf_opt.cellmax = 10000;
    ASSERT_EQ(grid_frame(), 0);
    EXPECT_EQ(csrf->cellcnt.x, 32);
    EXPECT_EQ(csrf->cellcnt.y, 31);
    EXPECT_EQ(csrf->gmin.x, 0);
    EXPECT_EQ(csrf->gmax.y, 100);
    const std::vector<double>* xs;
    const std::vector<double>* ys;
    ASSERT_TRUE(grid_coords(&xs, &ys));
    // Coordinates belong to nodes, not cells: 32 cells have 33 of them, and the last must hit the
    // edge at 100 without accumulated rounding.
    EXPECT_EQ(xs->size(), 33u);
    EXPECT_EQ(xs->back(), 100.0);
}

TEST_F(GridBuildTest, FixedCellSizeIsCentredAndThePinSnapsTheOrigin)
{
    UsePoints({ { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 } });
    // Three cells of 3 cover 9 of the extent of 10. The 1 left over is shared between both sides,
    // so the frame runs from 0.5 to 9.5.
    lf_opt.cellsize[0] = 3;
    ASSERT_EQ(grid_frame(), 0);
    EXPECT_EQ(csrf->cellcnt.x, 3);
    EXPECT_DOUBLE_EQ(csrf->gmin.x, 0.5);
    EXPECT_DOUBLE_EQ(csrf->gmax.x, 9.5);

    lf_opt.cellsize[0] = 5;
    lf_opt.usegreg = 1;
    // The window now sets the extent in place of the points, which reach only to 10. Its left edge
    // 12.5 is no multiple of 5, so the origin moves inward to 15; seven cells then end at 50,
    // inside 52.5.
    const lf_point p { 12.5, 0, 0 }, q { 52.5, 40, 0 };
    window_set(&p, &q, &lf_opt.window, 1);
    ASSERT_EQ(grid_frame(), 0);
    EXPECT_DOUBLE_EQ(csrf->gmin.x, 15.0);
    // 8 cells from 15 would end at 55, past the window: one is dropped.
    EXPECT_EQ(csrf->cellcnt.x, 7);
}

TEST_F(GridBuildTest, GridFromTheTinHoldsThePlaneAndNothingOutsideTheHull)
{
    // A triangle: the grid's upper right half lies outside it.
    UsePoints({ { 0, 0, Plane(0, 0) }, { 20, 0, Plane(20, 0) }, { 0, 20, Plane(0, 20) }, { 5, 5, Plane(5, 5) } });
    lf_opt.cellcnt[0] = 4;
    lf_opt.cellcnt[1] = 4;
    grid_build();
    ASSERT_NE(csrf->grid, nullptr);
    EXPECT_NE(csrf->flags & SURF_GRID_STD, 0u);
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 4; ++c) {
            // Nodes are 5 apart and the hull's long side is x + y = 20, so c + r = 4 lies exactly
            // on it and must still get a height. Node (2, 2) at (10, 10) is such a case, with
            // height 12.5.
            if (c + r <= 4)
                EXPECT_NEAR(Node(c, r), Plane(c * 5, r * 5), 1e-4) << c << "," << r;
            else
                EXPECT_EQ(Node(c, r), NODATA_F) << c << "," << r;
        }
}

TEST_F(GridBuildTest, TrendOfAPlaneIsThePlane)
{
    UsePoints(Square(50, 100, Plane));
    // Order 1 in both directions can express the plane exactly, so the fit has no residue and any
    // difference at a node is numerical.
    lf_opt.gmethod = 3;
    lf_opt.torder[0] = 1;
    lf_opt.torder[1] = 1;
    lf_opt.cellcnt[0] = 5;
    lf_opt.cellcnt[1] = 5;
    grid_build();
    ASSERT_NE(csrf->grid, nullptr);
    // Both bits must be set, and other flags are ignored.
    EXPECT_EQ(csrf->flags & 0x14u, 0x14u);
    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c <= 5; ++c)
            EXPECT_NEAR(Node(c, r), Plane(c * 20, r * 20), 1e-3);
}

TEST_F(GridBuildTest, GriddedTinLatticeCounts)
{
    struct Case {
        const char* what;
        std::vector<lf_point> points;
        double cellsize;
        int cellmin;
        int nc, nr;
    };
    std::vector<lf_point> thin;
    for (int k = 0; k < 10; ++k)
        thin.push_back({ k * 111.1, (k % 2) * 1.0, 0 });
    // With 95 by 40 and cells of 10, 9 and 4 whole cells fit. The thin frame is 999.9 by 1 with
    // ten points: its 5 by 2 cells show that the short side still gets two rows instead of
    // collapsing.
    const Case cases[] = {
        { "thousand points", Square(1000, 100, Plane), 0, 100, 32, 31 },
        { "explicit cells", { { 0, 0, 0 }, { 95, 0, 0 }, { 0, 40, 0 }, { 95, 40, 0 } }, 10, 0, 9, 4 },
        { "long thin frame", thin, 0, 0, 5, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsePoints(c.points);
        // Set on every pass, also when it is 0, since the 10 of the explicit case would otherwise
        // carry over into the thin one.
        lf_opt.cellsize[0] = c.cellsize;
        lf_opt.cellfac = 1;
        lf_opt.cellmin = c.cellmin;
        lf_opt.cellmax = 10000;
        gtin_attach();
        ASSERT_NE(csrf->tgrid, nullptr);
        EXPECT_EQ(csrf->tgrid->cellcnt.x, c.nc);
        EXPECT_EQ(csrf->tgrid->cellcnt.y, c.nr);
        EXPECT_NE(csrf->flags & SURF_TGRID_CURRENT, 0u);
    }
    // The explicit case is centred: 2.5 and 0 margins.
    UsePoints(cases[1].points);
    // The last case left the cell size at 0, so it is set again. The width 95 less 9 * 10 leaves
    // 5, hence a margin of 2.5 on each side; the height 40 divides evenly.
    lf_opt.cellsize[0] = 10;
    gtin_attach();
    EXPECT_DOUBLE_EQ(csrf->tgrid->gmin.x, 2.5);
    EXPECT_DOUBLE_EQ(csrf->tgrid->gmin.y, 0.0);
}

TEST_F(GridBuildTest, GriddedTinAnswersElevationsAndSkipsBreaklineTriangles)
{
    lf_opt.autocycles = 6;
    std::vector<lf_point> points;
    // Clears a square hole around the breakline to come, so that no loose point falls inside the
    // triangle or close to its edges.
    for (const lf_point& p : Square(200, 100, Plane))
        if (!(p.x > 35 && p.x < 66 && p.y > 35 && p.y < 66))
            points.push_back(p);
    UsePoints(points);
    // A closed breakline triangle: its inside is bridged, not sampled.
    lf_state.pending_brk.push_back({ 1, { { 40.5, 40.5, 0 }, { 60.5, 40.5, 0 }, { 50.5, 60.5, 0 } } });
    // The vertices were entered with height 0 and are lifted onto the plane before the build; left
    // at 0 they would dent the surface and spoil the elevation check at the end.
    for (lf_point& v : lf_state.pending_brk[0].vertex)
        v.z = Plane(v.x, v.y);
    ASSERT_EQ(tin_build_brk(), 0);
    // Cells of 10 over 0 to 100 leave no margin, so nodes fall on exact multiples of 10 and the
    // searches below can compare coordinates with ==.
    lf_opt.cellsize[0] = 10;
    gtin_attach();
    ASSERT_NE(csrf->tgrid, nullptr);
    const surf* t = csrf->tgrid;
    bool has_inner_node = false;
    for (uint32_t i = 0; i < t->np; ++i)
        if (t->point[i].x == 50 && t->point[i].y == 50)
            has_inner_node = true;
    // (50, 50) lies in the breakline triangle; it would be a lattice node.
    EXPECT_FALSE(has_inner_node);
    bool has_outer_node = false;
    for (uint32_t i = 0; i < t->np; ++i)
        if (t->point[i].x == 20 && t->point[i].y == 20)
            has_outer_node = true;
    EXPECT_TRUE(has_outer_node);
    lf_opt.drbase = 2;
    // This position is not on the lattice, so its height has to be interpolated within a triangle.
    lf_point q { 33.3, 71.1, 0 };
    ASSERT_TRUE(surf_elev_at(&q));
    EXPECT_NEAR(q.z, Plane(q.x, q.y), 1e-9);
}

TEST_F(GridBuildTest, ModelZeroIsTheDistanceAndOtherModelsTheirFormulas)
{
    // Model 0 ignores these three values. Model 1 at half the range gives 1 + 3 * 0.5 = 2.5 and
    // stays at the sill of 4 beyond the range. Model 4 follows the spherical curve 1.5t - 0.5t^3,
    // which at t = 0.5 is 0.6875, giving 3.0625.
    lf_opt.range = 10;
    lf_opt.sill = 4;
    lf_opt.nugget = 1;
    lf_opt.variotype = 0;
    variogram_prepare();
    EXPECT_EQ(variogram(7.5), 7.5);
    lf_opt.variotype = 1;
    variogram_prepare();
    EXPECT_DOUBLE_EQ(variogram(5), 2.5);
    EXPECT_DOUBLE_EQ(variogram(11), 4);
    lf_opt.variotype = 4;
    variogram_prepare();
    EXPECT_DOUBLE_EQ(variogram(5), 1 + 3 * 0.5 * (1.5 - 0.125));
}

TEST_F(GridBuildTest, KrigeSolveInvertsThePackedSystemAndFindsSingularOnes)
{
    // [[2,1,1],[1,3,1],[1,1,0]] packed lower.
    double packed[6] = { 2, 1, 3, 1, 1, 0 };
    const double full[3][3] = { { 2, 1, 1 }, { 1, 3, 1 }, { 1, 1, 0 } };
    // The inverse overwrites packed, which is why full keeps the matrix for the check. The zero on
    // the diagonal resembles the border row of a kriging system, so the solver cannot count on
    // positive pivots.
    const double det = krige_solve(packed, 3);
    EXPECT_NEAR(det, -3.0, 1e-12);
    auto at = [&](int i, int j) { return i >= j ? packed[i * (i + 1) / 2 + j] : packed[j * (j + 1) / 2 + i]; };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double product = 0;
            for (int k = 0; k < 3; ++k)
                product += full[i][k] * at(k, j);
            EXPECT_NEAR(product, i == j ? 1 : 0, 1e-12);
        }
    // Packed, this is the 2 by 2 matrix of ones. Its rows are equal, and the returned determinant
    // of exactly 0 is the only sign of failure tested.
    double singular[3] = { 1, 1, 1 };
    EXPECT_EQ(krige_solve(singular, 2), 0);
}

TEST_F(GridBuildTest, KrigingNodesEqualADenseSolutionOfTheSameSystem)
{
    // Few points and rings enough to take them all: every node's system is
    // the whole set.
    std::vector<lf_point> points = { { 0, 0, 1 }, { 30, 0, 4 }, { 0, 30, 2 }, { 30, 30, 7 }, { 12, 9, 5 }, { 21, 17, 3 },
        { 8, 24, 6 } };
    UsePoints(points);
    ASSERT_EQ(retin(), 0);
    for (int model : { 0, 2 }) {
        lf_opt.variotype = static_cast<int16_t>(model);
        lf_opt.range = 40;
        lf_opt.sill = 10;
        lf_opt.nugget = 0.5;
        lf_opt.rings = 10;
        lf_opt.gmethod = 2;
        lf_opt.cellcnt[0] = 6;
        lf_opt.cellcnt[1] = 6;
        grid_build();
        ASSERT_NE(csrf->grid, nullptr);
        EXPECT_EQ(csrf->flags & 0x12u, 0x12u);
        variogram_prepare();
        // The variogram at the longest distance between the points turns the rising variogram into
        // falling covariances. Because the weights sum to 1, a common constant cancels out of them
        // and shifts only the multiplier in the last row.
        const double w = variogram(std::hypot(30, 30));
        const int n = static_cast<int>(csrf->np);
        for (int r = 0; r <= 6; ++r)
            for (int c = 0; c <= 6; ++c) {
                const double x = c * 5, y = r * 5;
                // Dense (n + 1) system by Gaussian elimination.
                std::vector<std::vector<double>> m(n + 1, std::vector<double>(n + 2, 0));
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < n; ++j)
                        m[i][j] = i == j ? w
                                         : w - variogram(std::hypot(csrf->point[i].x - csrf->point[j].x,
                                                   csrf->point[i].y - csrf->point[j].y));
                    m[i][n] = 1;
                    m[n][i] = 1;
                    m[i][n + 1] = w - variogram(std::hypot(csrf->point[i].x - x, csrf->point[i].y - y));
                }
                // The last row requires the weights to sum to 1. Its own diagonal entry stays 0,
                // so the elimination needs the row exchange below.
                m[n][n + 1] = 1;
                for (int col = 0; col <= n; ++col) {
                    int best = col;
                    for (int i = col + 1; i <= n; ++i)
                        if (std::fabs(m[i][col]) > std::fabs(m[best][col]))
                            best = i;
                    std::swap(m[col], m[best]);
                    for (int i = 0; i <= n; ++i)
                        if (i != col) {
                            // Taken before the inner loop, which overwrites m[i][col] on its first
                            // step. Rows above the pivot are cleared as well, so no back
                            // substitution follows.
                            const double f = m[i][col] / m[col][col];
                            for (int j = col; j <= n + 1; ++j)
                                m[i][j] -= f * m[col][j];
                        }
                }
                double expected = 0;
                // The matrix is diagonal by now, so each weight is a single division. Row n holds
                // the multiplier and takes no part in the height.
                for (int i = 0; i < n; ++i)
                    expected += csrf->point[i].z * m[i][n + 1] / m[i][i];
                // The grid holds floats.
                EXPECT_NEAR(Node(c, r), expected, 1e-9 + 1e-6 * std::fabs(expected)) << model << " " << c << "," << r;
            }
    }
    // Beyond the hull: a triangle leaves the upper right corner bare.
    UsePoints({ { 0, 0, 1 }, { 30, 0, 4 }, { 0, 30, 2 }, { 5, 5, 3 } });
    // Method 2 and the 6 by 6 cells still apply from the loop. Node (6, 6) is (30, 30), beyond the
    // hull side x + y = 30, while node (0, 0) is a data point.
    lf_opt.variotype = 0;
    grid_build();
    ASSERT_NE(csrf->grid, nullptr);
    EXPECT_EQ(Node(6, 6), NODATA_F);
    EXPECT_NE(Node(0, 0), NODATA_F);
}

} // namespace kw_grid_build_test
using namespace kw_grid_build_test;

namespace kw_grid_build_test {

TEST_F(GridBuildTest, SurfaceOfBreaklineVerticesOnlyGetsItsOwnTinBack)
{
    lf_opt.autocycles = 6;
    UsePoints({});
    lf_state.pending_brk.push_back({ 1, { { 0, 0, 1 }, { 10, 0.5, 2 }, { 10.5, 10, 3 }, { 0.2, 9, 4 } } });
    ASSERT_EQ(tin_build_brk(), 0);
    gtin_attach();
    ASSERT_NE(csrf->tgrid, nullptr);
    const surf* t = csrf->tgrid;
    // Checked before the loop and the list comparison, which index both surfaces by the same
    // count.
    ASSERT_EQ(t->np, csrf->np);
    for (uint32_t i = 0; i < t->np; ++i) {
        EXPECT_EQ(t->point[i].x, csrf->point[i].x);
        EXPECT_EQ(t->point[i].y, csrf->point[i].y);
    }
    // The value of linex at the last point serves as the length of line, so the whole lists are
    // compared, order included.
    EXPECT_EQ(std::vector<uint32_t>(t->line, t->line + t->linex[t->np - 1]),
        std::vector<uint32_t>(csrf->line, csrf->line + csrf->linex[csrf->np - 1]));
}

TEST_F(GridBuildTest, TooFewPointsForAGriddedTinSayWhy)
{
    LoadMessages();
    CatchPrinted();
    // Two points span no triangle, so the build reports 1 and attaching leaves tgrid null.
    UsePoints({ { 0, 0, 0 }, { 1, 0, 0 } });
    EXPECT_EQ(gtin_build(), 1);
    gtin_attach();
    EXPECT_EQ(csrf->tgrid, nullptr);
    EXPECT_NE(Printed().find(lf_msg(678)), std::string::npos);
}

} // namespace kw_grid_build_test
using namespace kw_grid_build_test;
