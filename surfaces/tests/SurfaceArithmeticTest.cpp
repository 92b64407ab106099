// Subtraction into the root surface: by a number, by a surface that covers
// part of the first, point for point where the points coincide, grids node
// by node, and B's own points with `maxsop`; and the crossings of a segment
// with the boundary list.
#include "SurfaceOperandFixture.h"
#include "surfaces/engine/surf_arith.h"

namespace kw_surface_arithmetic_test {

// Checks surf_arith, which subtracts a number or a second surface from a first one and leaves the
// result in the global surf_root. The tests build small surfaces whose differences can be worked
// out by hand, set the lf_opt fields that steer the operation, call it and then read surf_root.
// Since that root is shared, a second call in the same test replaces the first result, so checks
// have to stand directly after the call they belong to. The last two tests call value_op and
// seg_crossings on their own; the latter works on the boundary that arith_boundary_set stored
// before it.
class SurfaceArithmeticTest : public SurfaceOperandFixture {
protected:
    // Columns of five points, y = 0 to 4, with z rising by 1 per unit of x. Each row is shifted by
    // y * 1e-3, at most 0.004, so a column is not exactly vertical. Lattice(0, 5, 0) gives 6 * 5 =
    // 30 points.
    static std::vector<lf_point> Lattice(double x0, double x1, double z)
    {
        std::vector<lf_point> out;
        for (double x = x0; x <= x1; x += 1)
            for (double y = 0; y <= 4; y += 1)
                out.push_back({ x + y * 1e-3, y, z + x });
        return out;
    }
    // Compares x and y exactly, so it finds a point only at precisely the asked place. NAN says
    // the root has no point there.
    static double RootZAt(double x, double y)
    {
        for (uint32_t i = 0; i < surf_root.np; ++i)
            if (surf_root.point[i].x == x && surf_root.point[i].y == y)
                return surf_root.point[i].z;
        return NAN;
    }
};

TEST_F(SurfaceArithmeticTest, MinusANumberLowersEveryPointAndNodeAndKeepsTheTin)
{
    surf* a = AddSurface("A", Lattice(0, 4, 100));
    // One cell each way has 2 by 2 nodes, hence four floats.
    a->grid = static_cast<float*>(std::malloc(sizeof(float) * 4));
    a->cellcnt = { 1, 1 };
    a->cellsize = { 4, 4 };
    a->gmin = { 0, 0, 0 };
    a->gmax = { 4, 4, 0 };
    const float nodes[4] = { 100, 104, NODATA_F, 108 };
    std::copy(nodes, nodes + 4, a->grid);
    const uint32_t triangles = a->nt;
    // The null surface and the true flag make the number 100 the second operand.
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, nullptr, true, 100.0), 0);
    ASSERT_EQ(surf_root.np, a->np);
    for (uint32_t i = 0; i < a->np; ++i)
        EXPECT_EQ(surf_root.point[i].z, a->point[i].z - 100);
    EXPECT_EQ(surf_root.nt, triangles);
    EXPECT_NE(surf_root.linex, nullptr);
    ASSERT_NE(surf_root.grid, nullptr);
    EXPECT_EQ(surf_root.grid[0], 0.0f);
    EXPECT_EQ(surf_root.grid[1], 4.0f);
    EXPECT_EQ(surf_root.grid[2], NODATA_F);
    EXPECT_EQ(surf_root.grid[3], 8.0f);
    EXPECT_EQ(surf_root.cellcnt.x, 1);
    EXPECT_EQ(csrf, &surf_root);
}

TEST_F(SurfaceArithmeticTest, BCoveringHalfRemovesTheRestAndDropsBrokenBreaklines)
{
    CatchPrinted();
    surf* a = AddSurface("A", Lattice(0, 10, 0));
    // A breakline through points on both halves.
    a->nb = 1;
    a->nbp = 2;
    a->blinex = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    a->bline = static_cast<uint32_t*>(std::malloc(2 * sizeof(uint32_t)));
    // In the order Lattice makes them, the first point is at x = 0 and the last at x = 10.004. B
    // ends near x = 5, so the line loses an end and goes as a whole.
    a->bline[0] = 0;
    a->bline[1] = a->np - 1;
    surf* b = AddSurface("B", Lattice(0, 5, 0));
    // B is flat at 1 while A's z is its column number, so the result is round(x) - 1; rounding
    // takes off the row shift.
    for (uint32_t i = 0; i < b->np; ++i)
        b->point[i].z = 1;
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 0);
    for (uint32_t i = 0; i < surf_root.np; ++i) {
        EXPECT_LE(surf_root.point[i].x, 5.01);
        EXPECT_NEAR(surf_root.point[i].z, std::round(surf_root.point[i].x) - 1, 1e-9);
    }
    EXPECT_EQ(surf_root.np, 6u * 5u);
    EXPECT_EQ(surf_root.nb, 0u);
    EXPECT_EQ(surf_root.bline, nullptr);
    EXPECT_NE(surf_root.linex, nullptr) << "retriangulated";
    EXPECT_NE(Printed().find(lf_msg(658)), std::string::npos);
}

TEST_F(SurfaceArithmeticTest, ACoincidentPointTakesBsZWithoutInterpolation)
{
    // B has no TIN: only the place it shares with A gives a second value.
    surf* a = AddSurface("A", { { 0, 0, 10 }, { 3, 3, 10 }, { 6, 0, 10 }, { 0, 6, 10 } });
    surf* b = AddSurface("B", { { 3, 3, 4 }, { 50, 50, 0 }, { 51, 50, 0 } }, false);
    lf_opt.maxsop = 0;
    // A's three other corners get no value from B and drop out, which leaves one point with 10 - 4
    // = 6.
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 0);
    ASSERT_EQ(surf_root.np, 1u);
    EXPECT_EQ(surf_root.point[0].z, 6);
}

TEST_F(SurfaceArithmeticTest, GridsWithOneFrameSubtractNodeByNode)
{
    surf* a = AddGrid("A", 2, 2, 0, 0, 1, [](double x, double y) { return float(10 + x + 3 * y); });
    surf* b = AddGrid(
        "B", 2, 2, 0, 0, 1, [](double x, double y) { return x == 1 && y == 1 ? NODATA_F : float(x); });
    // Both grids have the same origin, cell size and count, so nodes pair up by index. The
    // difference is 10 + x + 3y - x = 10 + 3r, and a node without data in B has none in the
    // result.
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 0);
    ASSERT_NE(surf_root.grid, nullptr);
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c) {
            const float z = surf_root.grid[r * 3 + c];
            if (r == 1 && c == 1)
                EXPECT_EQ(z, NODATA_F);
            else
                EXPECT_EQ(z, 10 + 3 * r);
        }
    EXPECT_EQ(surf_root.gmax.x, 2);
}

TEST_F(SurfaceArithmeticTest, MaxsopBringsBsPointsInsideA)
{
    // A is the plane 10 + x, so at B's point (5, 5) the result is 15 - 2 = 13.
    surf* a = AddSurface("A", { { 0, 0, 10 }, { 10, 0, 20 }, { 0, 10, 10 }, { 10, 10, 20 } });
    surf* b = AddSurface("B", { { 0, 0, 1 }, { 10, 0, 1 }, { 0, 10, 1 }, { 5, 5, 2 }, { 30, 30, 0 } });
    lf_opt.maxsop = 1;
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 0);
    EXPECT_NEAR(RootZAt(5, 5), 15 - 2, 1e-9);
    EXPECT_TRUE(std::isnan(RootZAt(30, 30))) << "outside A";
    EXPECT_EQ(RootZAt(0, 0), 9);
    lf_opt.maxsop = 0;
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 0);
    EXPECT_TRUE(std::isnan(RootZAt(5, 5)));
}

TEST_F(SurfaceArithmeticTest, BreaklinesOfBothSurfacesMeetAtANewVertex)
{
    CatchPrinted();
    // A's breakline runs from (10, 0) to (0, 10) and B's along y = 5 from x = 2 to 8, so they
    // cross at (5, 5).
    const lf_point corners[4] = { { 0, 0, 0 }, { 10, 0, 6 }, { 0, 10, 6 }, { 10, 10.5, 0 } };
    surf* a = AddWithBreakline("A", { corners, corners + 4 }, { corners[1], corners[2] });
    std::vector<lf_point> low
        = { { -1, -1, 1 }, { 11, -1, 1 }, { -1, 12, 1 }, { 11, 12, 1 }, { 2, 5, 0 }, { 8, 5, 0 } };
    surf* b = AddWithBreakline("B", low, { low[4], low[5] });
    lf_opt.maxsop = 1;
    lf_opt.dorder = 0; // linear elevations, as the volumes read them
    ASSERT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 0);
    EXPECT_NE(Printed().find(lf_msg(81)), std::string::npos);
    ASSERT_EQ(surf_root.nb, 2u);
    // Each line got the crossing as a vertex of its own.
    ASSERT_EQ(surf_root.nbp, 6u);
    // With three vertices to a line, entries 0 to 2 of bline are A's and 3 to 5 are B's; 1 and 4
    // are the middles.
    const lf_point& a_middle = surf_root.point[surf_root.bline[1]];
    const lf_point& b_middle = surf_root.point[surf_root.bline[4]];
    EXPECT_EQ(a_middle.x, b_middle.x);
    EXPECT_EQ(a_middle.y, b_middle.y);
    EXPECT_NEAR(a_middle.y, 5, 1e-12);
    // A is 6 all along its breakline; B is 0 all along its own.
    EXPECT_NEAR(a_middle.z, 6, 1e-9);
    EXPECT_NE(surf_root.linex, nullptr);
}

TEST_F(SurfaceArithmeticTest, SurfacesThatDoNotOverlapProduceNothing)
{
    CatchPrinted();
    surf* a = AddSurface("A", Lattice(0, 3, 0));
    surf* b = AddSurface("B", Lattice(100, 103, 0));
    EXPECT_EQ(surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, a, b, false, 0), 1);
    EXPECT_EQ(surf_root.np, 0u);
    EXPECT_NE(Printed().find(lf_msg(485)), std::string::npos);
    // The root stays linked ahead of A even though the operation gave no points.
    EXPECT_EQ(surf_root.next, a);
}

TEST_F(SurfaceArithmeticTest, ValueOperation)
{
    double z = 0;
    // Operation 2 subtracts: 5 - 3 = 2 with the flag true, and 5 negated, without the 3, with it
    // false. Operation 1 is turned down with 1.
    EXPECT_EQ(value_op(2, true, 5, 3, &z), 0);
    EXPECT_EQ(z, 2);
    EXPECT_EQ(value_op(2, false, 5, 3, &z), 0);
    EXPECT_EQ(z, -5);
    EXPECT_EQ(value_op(1, true, 5, 3, &z), 1);
}

TEST_F(SurfaceArithmeticTest, ASegmentCrossesASquareTwiceNearestFirst)
{
    const lf_point square[5] = { { 0, 0, 1 }, { 10, 0, 2 }, { 10, 10, 3 }, { 0, 10, 4 }, { 0, 0, 1 } };
    // The first corner is repeated at the end to close the square, hence five points.
    arith_boundary_set(square, 5);
    struct Case {
        lf_point p, q;
        double first_x, second_x;
    } cases[] = {
        { { -5, 5, 0 }, { 15, 5, 0 }, 0, 10 },
        { { 15, 5, 0 }, { -5, 5, 0 }, 10, 0 },
    };
    for (const Case& c : cases) {
        lf_point* crossings = nullptr;
        // Crossings are ordered from p, so swapping the segment's ends swaps the two x values. The
        // array is allocated by the call and has to be freed by its caller.
        ASSERT_EQ(seg_crossings(c.p, c.q, &crossings), 2);
        EXPECT_EQ(crossings[0].x, c.first_x);
        EXPECT_EQ(crossings[1].x, c.second_x);
        EXPECT_EQ(crossings[0].y, 5);
        // The edge's elevation halfway up each side.
        EXPECT_NEAR(crossings[c.first_x == 0 ? 0 : 1].z, 2.5, 1e-12);
        // The left side runs from 4 down to 1 and the right side from 2 up to 3; both are 2.5 at y
        // = 5.
        EXPECT_NEAR(crossings[c.first_x == 0 ? 1 : 0].z, 2.5, 1e-12);
        std::free(crossings);
    }
    lf_point* none = nullptr;
    // A segment wholly inside the square meets no edge, and the pointer stays null, so there is no
    // array to free.
    EXPECT_EQ(seg_crossings({ 2, 2, 0 }, { 8, 8, 0 }, &none), 0);
    EXPECT_EQ(none, nullptr);
}

} // namespace kw_surface_arithmetic_test
using namespace kw_surface_arithmetic_test;
