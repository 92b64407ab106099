// The elevation at a plan position: the TIN look-up against CGAL's
// containing triangle, the blended weights, and the grid's orders.
#include "CgalReference.h"
#include "SurfaceEngineFixture.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_derivatives.h"
#include "surfaces/engine/tin_retin.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace kw_surface_elevation_test {

// Builds small surfaces in memory as the current surface csrf, triangulates them with retin or
// tin_build_brk where a test needs a TIN, and asks surf_elev_at for the height at a plan position.
// The result is compared with CGAL, with a formula, or with the corner heights of the triangle
// found. Options in lf_opt choose between TIN and grid and set the order of the interpolation, so
// a test sets them before the look-up. UsePoints comes first, since it frees the surface and sets
// its extents anew.
class SurfaceElevationTest : public SurfaceEngineFixture {
protected:
    // A grid of nc x nr cells of size 1 from (x0, y0) holding f(x, y).
    template <class F>
    void UseGrid(int nc, int nr, double x0, double y0, F f)
    {
        // The fields are set by hand, in place of the extents that UsePoints found, so this has to
        // follow UsePoints.
        csrf->cellcnt = { nc, nr };
        csrf->cellsize = { 1.0, 1.0 };
        csrf->gmin = { x0, y0, 0 };
        csrf->gmax = { x0 + nc, y0 + nr, 0 };
        // The surface owns its grid as a malloc block. Freeing the old one lets a test call this
        // twice, and free accepts the null pointer of a surface that has no grid yet.
        std::free(csrf->grid);
        // Values sit on the cell corners, so there is one more per row and column than there are
        // cells: 8 x 6 cells take 9 x 7 = 63 floats, row by row from y0 upwards.
        csrf->grid = static_cast<float*>(std::malloc(sizeof(float) * (nc + 1) * (nr + 1)));
        for (int r = 0; r <= nr; ++r)
            for (int c = 0; c <= nc; ++c)
                csrf->grid[r * (nc + 1) + c] = static_cast<float>(f(x0 + c, y0 + r));
    }
    static std::vector<lf_point> Random(size_t n, double x0, double y0, unsigned seed)
    {
        // A fixed seed gives the same points on every run, so a failure can be repeated. Each
        // point draws x, y and z in turn, and changing that order changes the whole set.
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        std::vector<lf_point> out(n);
        for (lf_point& p : out) {
            p.x = x0 + u(random);
            p.y = y0 + u(random);
            p.z = u(random);
        }
        return out;
    }
};

TEST_F(SurfaceElevationTest, LinearElevationsEqualCgalsContainingTriangle)
{
    // The second round moves the same points to x 500000 and y 5000000, where neighbouring doubles
    // are about 1e-9 apart, to show that the look-up holds at the size of real map coordinates.
    for (double origin : { 0.0, 500000.0 }) {
        SCOPED_TRACE(origin);
        const std::vector<lf_point> points = Random(1000, origin, origin * 10, 11);
        UsePoints(points);
        ASSERT_EQ(retin(), 0);
        std::vector<std::array<double, 3>> reference;
        for (const lf_point& p : points)
            reference.push_back({ p.x, p.y, p.z });
        const cgal_locator cgal(reference);
        std::mt19937_64 random(5);
        // Queries reach 5 units past the square on each side, so the two locators are also
        // compared on positions outside the hull, where both must report a miss.
        std::uniform_real_distribution<double> u(-5.0, 105.0);
        int inside = 0;
        for (int k = 0; k < 10000; ++k) {
            lf_point q { origin + u(random), origin * 10 + u(random), 0 };
            double expected = 0;
            const bool theirs = cgal.interpolate(q.x, q.y, expected);
            const bool ours = surf_elev_at(&q);
            ASSERT_EQ(ours, theirs) << q.x << " " << q.y;
            if (ours) {
                ++inside;
                ASSERT_NEAR(q.z, expected, 1e-9);
            }
        }
        // About (100 / 110)^2 = 83 % of the queries fall in the square. The bound keeps the test
        // from passing on misses alone, which would compare no heights.
        EXPECT_GT(inside, 5000);
        // Vertices and edge midpoints are found, with the vertex's value.
        for (uint32_t i = 1; i < csrf->np; i += 37) {
            // Vertices are read from csrf->point and not from the test's own list, so the check
            // doesn't depend on the order the points have after retin.
            lf_point v { csrf->point[i].x, csrf->point[i].y, 0 };
            ASSERT_TRUE(surf_elev_at(&v));
            EXPECT_NEAR(v.z, csrf->point[i].z, 1e-9);
            // linex holds running ends, so the neighbours of point i start in line at linex[i -
            // 1], and this takes the first of them. Point 0 has no entry before it, which is why
            // the loop starts at 1.
            const lf_point& a = csrf->point[csrf->line[csrf->linex[i - 1]]];
            lf_point m { (a.x + csrf->point[i].x) / 2, (a.y + csrf->point[i].y) / 2, 0 };
            ASSERT_TRUE(surf_elev_at(&m));
            // Near 5000000 the midpoint itself is rounded by about 1e-9, and across a thin, steep
            // triangle such a shift changes the height by more than that, so the tolerance is
            // wider than at a vertex.
            EXPECT_NEAR(m.z, (a.z + csrf->point[i].z) / 2, 1e-6);
        }
    }
}

TEST_F(SurfaceElevationTest, ExtentEdgesAndMeshbase)
{
    // The four corners lie on one circle, so either diagonal is a valid Delaunay choice. The
    // positions probed lie on the outer edges or beyond them, where the diagonal has no influence.
    UsePoints({ { 0, 0, 1 }, { 10, 0, 2 }, { 0, 10, 3 }, { 10, 10, 4 } });
    ASSERT_EQ(retin(), 0);
    // A missed look-up writes meshbase into z, so a value far from the corner heights makes a miss
    // visible.
    lf_opt.meshbase = -99;
    lf_point at_min { 0, 5, 0 };
    EXPECT_TRUE(surf_elev_at(&at_min));
    // Halfway between the heights 1 at (0, 0) and 3 at (0, 10): the border itself counts as
    // inside.
    EXPECT_DOUBLE_EQ(at_min.z, 2.0);
    lf_point beyond { 10 + 1e-9, 5, 0 };
    EXPECT_FALSE(surf_elev_at(&beyond));
    EXPECT_EQ(beyond.z, -99);
    // The top edge of the hull, level with the highest points.
    lf_point top { 5, 10, 0 };
    EXPECT_TRUE(surf_elev_at(&top));
    EXPECT_DOUBLE_EQ(top.z, 3.5);
}

TEST_F(SurfaceElevationTest, CubicBlendReproducesVertexValues)
{
    UsePoints(Random(200, 0, 0, 3));
    ASSERT_EQ(retin(), 0);
    lf_opt.dorder = 1;
    lf_opt.border = 1;
    lf_opt.weight = 2;
    for (uint32_t i = 0; i < csrf->np; i += 7) {
        lf_point v { csrf->point[i].x, csrf->point[i].y, 0 };
        ASSERT_TRUE(surf_elev_at(&v));
        EXPECT_NEAR(v.z, csrf->point[i].z, 1e-9);
    }
    // This test never calls der_build itself, so the vertex slopes must have been made by the
    // calls above.
    ASSERT_NE(csrf->der, nullptr);
}

TEST_F(SurfaceElevationTest, BlendedElevationsOfAPlaneStayOnThePlane)
{
    // At the query below the plane gives 3 + 10.125 - 30.125 = -17.
    auto plane = [](double x, double y) { return 3 + 0.25 * x - 0.5 * y; };
    std::vector<lf_point> points = Random(300, 0, 0, 9);
    for (lf_point& p : points)
        p.z = plane(p.x, p.y);
    UsePoints(points);
    ASSERT_EQ(retin(), 0);
    // Each vertex of a plane has the plane's own slopes, so the three vertex planes agree and the
    // weights that border selects can't change the result. The slopes are kept as floats, hence
    // the tolerance of 1e-5.
    for (int border : { 0, 1, 2 }) {
        lf_opt.dorder = 1;
        lf_opt.border = static_cast<int16_t>(border);
        lf_point q { 40.5, 60.25, 0 };
        ASSERT_TRUE(surf_elev_at(&q));
        EXPECT_NEAR(q.z, plane(q.x, q.y), 1e-5) << "border " << border;
    }
}

TEST_F(SurfaceElevationTest, HonorGivesAPeakZeroSlopes)
{
    // One corner is raised to 1 on purpose. With four equal corners symmetry alone would make the
    // slopes at the peak zero, and the check without honor could not tell the two settings apart.
    UsePoints({ { 0, 0, 0 }, { 10, 0, 0 }, { 5, 5, 9 }, { 0, 10, 0 }, { 10, 10, 1 } });
    ASSERT_EQ(retin(), 0);
    lf_opt.dorder = 1;
    lf_opt.weight = 2;
    uint32_t peak = 0;
    for (uint32_t i = 0; i < csrf->np; ++i)
        if (csrf->point[i].z == 9)
            peak = i;
    lf_opt.honor = 1;
    der_build();
    EXPECT_EQ(csrf->der[peak].zx, 0.0f);
    EXPECT_EQ(csrf->der[peak].zy, 0.0f);
    lf_opt.honor = 0;
    // Slopes already built don't follow a change of honor by themselves, so they are built again
    // before they are read.
    der_build();
    // Without honor the weighted normal tilts towards the higher corner.
    EXPECT_NE(csrf->der[peak].zx, 0.0f);
}

TEST_F(SurfaceElevationTest, ABreaklineVertexKeepsTheSlopesOfBothSides)
{
    // A valley along y = 0: z = 0.5 x + 2 |y|, with a breakline down it in
    // two pieces that meet at (3, 0). Every vertex inside the breakline,
    // the meeting vertex too (an end of both pieces, whose other
    // occurrence gives it the second neighbour), keeps the plane of each
    // side: the first pair from below the line, the second from above.
    std::vector<lf_point> points;
    // The lattice already has points at each breakline vertex, with the same heights, 0.5 x along
    // y = 0.
    for (int x = 0; x <= 6; ++x)
        for (int y = -3; y <= 3; ++y)
            points.push_back({ double(x), double(y), 0.5 * x + 2.0 * std::abs(y) });
    UsePoints(points);
    lf_state.pending_brk.push_back({ 0, { { 0, 0, 0 }, { 1, 0, 0.5 }, { 2, 0, 1 }, { 3, 0, 1.5 } } });
    lf_state.pending_brk.push_back({ 0, { { 3, 0, 1.5 }, { 4, 0, 2 }, { 5, 0, 2.5 }, { 6, 0, 3 } } });
    lf_opt.autocycles = 6;
    ASSERT_EQ(tin_build_brk(), 0);
    lf_opt.dorder = 1;
    lf_opt.honor = 0;
    der_build();
    ASSERT_NE(csrf->der, nullptr);
    int checked = 0;
    for (uint32_t i = 0; i < csrf->np; ++i) {
        const lf_point& at = csrf->point[i];
        // The two ends of the line at x = 0 and x = 6 have a breakline neighbour on one side only,
        // so they are left out. That leaves x = 1 to 5, the five counted at the end.
        if (at.y != 0 || at.x == 0 || at.x == 6)
            continue;
        SCOPED_TRACE(at.x);
        EXPECT_EQ(node_mark(csrf, i), 2);
        // Below the line |y| is -y, so z = 0.5 x - 2 y and the slopes are 0.5 and -2. Above it the
        // second becomes +2, which der_second_pair unpacks from the same record.
        EXPECT_NEAR(csrf->der[i].zx, 0.5, 1e-5);
        EXPECT_NEAR(csrf->der[i].zy, -2.0, 1e-5);
        float zx = 0, zy = 0;
        der_second_pair(csrf->der[i], zx, zy);
        EXPECT_NEAR(zx, 0.5, 1e-5);
        EXPECT_NEAR(zy, 2.0, 1e-5);
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST_F(SurfaceElevationTest, GridOrdersReproduceAPlane)
{
    auto plane = [](double x, double y) { return 2.0 + 0.5 * x - 0.25 * y; };
    UsePoints({ { 0, 0, 0 }, { 8, 0, 0 }, { 0, 6, 0 } });
    UseGrid(8, 6, 0, 0, plane);
    // Selects the grid. The surface has no TIN here, so the heights can only come from the grid
    // values.
    lf_opt.drbase = 1;
    for (int order = 0; order <= 4; ++order) {
        lf_opt.drorder = static_cast<int16_t>(order);
        // Besides inner positions the list has both extreme corners and a node. At (8, 6) there is
        // no cell further on, so the last cell has to answer.
        for (const auto& [x, y] : { std::pair { 3.25, 2.75 }, { 0.0, 0.0 }, { 8.0, 6.0 }, { 7.9, 0.1 }, { 4.0, 3.0 } }) {
            lf_point q { x, y, 0 };
            ASSERT_TRUE(surf_elev_at(&q)) << order << " at " << x << ", " << y;
            // Order 0 takes the nearest node: (3.25, 2.75) goes to (3, 3) and gives 2 + 1.5 - 0.75
            // = 2.75, where the plane itself has 2.9375.
            if (order == 0)
                EXPECT_NEAR(q.z, plane(std::trunc(x + 0.5), std::trunc(y + 0.5)), 1e-6);
            else
                EXPECT_NEAR(q.z, plane(x, y), 1e-5) << order << " at " << x << ", " << y;
        }
    }
    // Orders 3 and 4 are the same surface; the warning box shows once.
    auto curved = [](double x, double y) { return x * x * 0.1 + std::sin(y); };
    UseGrid(8, 6, 0, 0, curved);
    // Two copies of one position, as each look-up overwrites z. The results are then compared
    // exactly, without a tolerance.
    lf_point a { 3.3, 2.2, 0 }, b { 3.3, 2.2, 0 };
    lf_opt.drorder = 3;
    ASSERT_TRUE(surf_elev_at(&a));
    lf_opt.drorder = 4;
    ASSERT_TRUE(surf_elev_at(&b));
    EXPECT_EQ(a.z, b.z);
    lf_opt.drorder = 5;
    EXPECT_FALSE(surf_elev_at(&a));
    // Counts the boxes of the whole test, the rounds over the plane included.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(SurfaceElevationTest, GridCellWithAMissingCornerHasNoElevation)
{
    UsePoints({ { 0, 0, 0 }, { 4, 0, 0 }, { 0, 4, 0 } });
    UseGrid(4, 4, 0, 0, [](double x, double y) { return x + y; });
    // Rows hold five values for four cells, so this is the node (2, 2), a corner of the cell that
    // holds (1.5, 1.5).
    csrf->grid[2 * 5 + 2] = NODATA_F;
    lf_opt.drbase = 1;
    lf_opt.meshbase = 7;
    for (int order = 1; order <= 4; ++order) {
        lf_opt.drorder = static_cast<int16_t>(order);
        lf_point q { 1.5, 1.5, 0 };
        EXPECT_FALSE(surf_elev_at(&q)) << order;
        EXPECT_EQ(q.z, 7);
    }
    // Order 0 needs one node only: (2.2, 1.8) rounds to the missing (2, 2) and fails, while (0.9,
    // 1.1) rounds to (1, 1) and gets its value 2.
    lf_opt.drorder = 0;
    lf_point nearest { 2.2, 1.8, 0 };
    EXPECT_FALSE(surf_elev_at(&nearest));
    lf_point other { 0.9, 1.1, 0 };
    EXPECT_TRUE(surf_elev_at(&other));
    EXPECT_EQ(other.z, 2);
}

TEST_F(SurfaceElevationTest, MissingTinIsShownOncePerSurface)
{
    // Without a call of retin the surface has points but no triangles to search.
    UsePoints({ { 0, 0, 0 }, { 4, 0, 0 }, { 0, 4, 0 } });
    for (int k = 0; k < 3; ++k) {
        lf_point q { 1, 1, 0 };
        EXPECT_FALSE(surf_elev_at(&q));
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(BoxTexts().find("no tin or tgrid in drapetin"), std::string::npos);
    // The gridded TIN model without one: not on the surface, no box.
    lf_opt.drbase = 2;
    lf_point q { 1, 1, 0 };
    EXPECT_FALSE(surf_elev_at(&q));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

} // namespace kw_surface_elevation_test
using namespace kw_surface_elevation_test;

TEST_F(SurfaceElevationTest, BlendedElevationsOfADesignSurfaceStayInsideTheirTriangles)
{
    // A cut platform as a designer hands it over: a flat pad at 100 m, a
    // steep batter up to rough ground, its crest and toe as closed
    // breaklines, read with the shipped settings (blended order 2, six
    // breakline passes). The slopes estimated at the nodes next to the
    // breaklines are wild; no elevation may leave its triangle's range.
    lf_settings_reset();
    // The fixture leaves the options at their plain initial values, so the shipped ones are put in
    // above. If their order were no longer 2, the test would stop here instead of checking another
    // kind of surface.
    ASSERT_EQ(lf_opt.dorder, 2);
    const auto ground = [](double x, double y) { return 112 + 4 * std::sin(x / 7) * std::cos(y / 9); };
    const auto design = [&](double x, double y) {
        // The distance outside the pad of 40 x 30 m, 0 on it. At (75, 50) it is 5, so the batter
        // stands at 107.5. The ground lies between 108 and 116, so the batter meets it 5.3 to 10.7
        // m out.
        const double out = std::max({ std::fabs(x - 50) - 20, std::fabs(y - 50) - 15, 0.0 });
        return std::min(ground(x, y), 100 + 1.5 * out);
    };
    std::vector<lf_point> points;
    std::mt19937_64 random(85);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    for (int i = 0; i < 400; ++i) {
        const double x = u(random), y = u(random);
        points.push_back({ x, y, design(x, y) });
    }
    UsePoints(points);
    const auto square = [&](double half_x, double half_y) {
        std::vector<lf_point> ring;
        // The first corner comes again at the end, which closes the ring. The height 100 is right
        // for the pad's edge; the outer ring gets its heights from design afterwards.
        for (auto [sx, sy] : { std::pair { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 }, { -1, -1 } })
            ring.push_back({ 50 + sx * half_x, 50 + sy * half_y, 100 });
        return ring;
    };
    lf_state.pending_brk.push_back({ 1, square(20, 15) });
    std::vector<lf_point> crest = square(27, 22);
    for (lf_point& v : crest)
        v.z = design(v.x, v.y);
    lf_state.pending_brk.push_back({ 1, crest });
    ASSERT_EQ(tin_build_brk(), 0);
    int outside = 0;
    double worst = 0;
    for (int i = 0; i <= 300; ++i)
        for (int j = 0; j <= 300; ++j) {
            lf_point at { i / 3.0, j / 3.0, 0 };
            if (!surf_elev_at(&at))
                continue;
            double low = HUGE_VAL, high = -HUGE_VAL;
            // The look-up leaves the corners of the triangle it found in tri_node. They have to be
            // read before the next look-up replaces them.
            for (uint32_t node : lf_state.tri_node) {
                low = std::min(low, csrf->point[node].z);
                high = std::max(high, csrf->point[node].z);
            }
            // No tolerance is given: in a triangle with all three corners on the pad, low and high
            // are both 100 and the blend must return exactly 100.
            if (at.z < low || at.z > high) {
                ++outside;
                worst = std::max({ worst, low - at.z, at.z - high });
            }
        }
    EXPECT_EQ(outside, 0) << "worst " << worst << " m outside the triangle's range";
}
