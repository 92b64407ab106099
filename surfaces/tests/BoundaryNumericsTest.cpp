// The boundary polygon and its tests, triangle records and clipping, the
// hull boundary, the linear solver, the trend basis and the tidy interval.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/lf_boundary.h"

#include <cmath>
#include <cstdlib>

namespace kw_boundary_numerics_test {

class BoundaryNumericsTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        lf_settings_reset();
    }
    static void Square(double size = 10)
    {
        const lf_bvertex square[] = { { 0, 0, 0 }, { size, 0, 0 }, { size, size, 0 }, { 0, size, 0 } };
        boundary_set(square, 4, 1);
    }
    static int Inside(double x, double y)
    {
        const lf_point p { x, y, 0 };
        return point_in_boundary(&p);
    }
    // A TIN of a unit square split into two triangles: nodes sorted by y then
    // x: 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1). Each node lists its lower
    // neighbours counter-clockwise: node 1 {0}, node 2 {0, 1}, node 3
    // {2, 1}; each consecutive pair makes one triangle.
    static void TwoTriangles(surf* s, double offset = 0)
    {
        *s = surf {};
        s->point = static_cast<lf_point*>(std::calloc(4, sizeof(lf_point)));
        const lf_point points[] = { { offset, 0, 1 }, { offset + 1, 0, 2 }, { offset, 1, 3 }, { offset + 1, 1, 4 } };
        for (int i = 0; i < 4; ++i)
            s->point[i] = points[i];
        s->npi = s->np = 4;
        s->linex = static_cast<uint32_t*>(std::calloc(4, sizeof(uint32_t)));
        s->line = static_cast<uint32_t*>(std::calloc(5, sizeof(uint32_t)));
        const uint32_t linex[] = { 0, 1, 3, 5 };
        const uint32_t line[] = { 0, 0, 1, 2, 1 };
        for (int i = 0; i < 4; ++i)
            s->linex[i] = linex[i];
        for (int i = 0; i < 5; ++i)
            s->line[i] = line[i];
        s->nt = 2;
    }
};

TEST_F(BoundaryNumericsTest, EdgeCrossingCodes)
{
    struct Case {
        lf_bvertex from, to;
        double px, py;
        int code;
    };
    const Case cases[] = {
        { { 5, 0, 0 }, { 5, 10, 0 }, 0, 5, 4 }, // upward, right of the point
        { { 5, 0, 0 }, { 5, 10, 0 }, 6, 5, 1 }, // upward, left
        { { 5, 10, 0 }, { 5, 0, 0 }, 0, 5, 8 }, // downward, right
        { { 5, 10, 0 }, { 5, 0, 0 }, 6, 5, 2 }, // downward, left
        { { 0, 5, 0 }, { 10, 5, 0 }, 3, 5, 0 }, // on a horizontal edge: never
        { { 5, 0, 0 }, { 5, 10, 0 }, 0, 0, 4 }, // at the lower end: counted
        { { 5, 0, 0 }, { 5, 10, 0 }, 0, 10, 0 }, // at the upper end: not
        { { 5, 0, 0 }, { 5, 10, 0 }, 5, 5, 4 }, // on the edge: at or right
        // A half circle bulging to the east (centre (0, 5), radius 5).
        { { 0, 0, 1 }, { 0, 10, 0 }, 4, 5, 4 },
        { { 0, 0, 1 }, { 0, 10, 0 }, 6, 5, 1 },
        { { 0, 0, 1 }, { 0, 10, 0 }, 6, 11, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(edge_crossing(c.from, c.to, c.px, c.py), c.code) << c.px << "," << c.py;
}

TEST_F(BoundaryNumericsTest, PointsInTheBoundary)
{
    EXPECT_EQ(Inside(1, 1), 0); // empty polygon: outside
    Square();
    const std::pair<std::pair<double, double>, int> cases[]
        = { { { 5, 5 }, 1 }, { { 11, 5 }, 0 }, { { -1, 5 }, 0 }, { { 5, 11 }, 0 }, { { 9.99, 0.01 }, 1 } };
    for (const auto& [xy, inside] : cases)
        EXPECT_EQ(Inside(xy.first, xy.second), inside) << xy.first << "," << xy.second;
    // A boundary with an arc edge: the square's east side bulges out.
    const lf_bvertex rounded[] = { { 0, 0, 0 }, { 10, 0, 1 }, { 10, 10, 0 }, { 0, 10, 0 } };
    boundary_set(rounded, 4, 1);
    EXPECT_EQ(Inside(14, 5), 1);
    EXPECT_EQ(Inside(16, 5), 0);
}

TEST_F(BoundaryNumericsTest, PiecesByTheBoundaryTest)
{
    Square();
    const lf_point in { 5, 5, 0 }, out1 { 20, 5, 0 }, out2 { 20, 6, 0 };
    EXPECT_EQ(piece_in_boundary(&out1, nullptr, nullptr, nullptr), 1); // clipping off
    lf_state.boundary_clip = 1;
    EXPECT_EQ(piece_in_boundary(&out1, nullptr, nullptr, nullptr), 0);
    struct Case {
        int16_t method;
        int twoPoints; // in + out1
        int threePoints; // in + out1 + out2
    };
    const Case cases[] = { { 1, 0, 0 }, { 2, 1, 1 }, { 3, 0, 0 } };
    const lf_point near { 8, 5, 0 };
    for (const Case& c : cases) {
        lf_opt.bmethod = c.method;
        EXPECT_EQ(piece_in_boundary(&in, &out1, nullptr, nullptr), c.twoPoints) << c.method;
        EXPECT_EQ(piece_in_boundary(&in, &out1, &out2, nullptr), c.threePoints) << c.method;
    }
    // By the centroid: (5 + 8) / 2 is inside.
    lf_opt.bmethod = 1;
    EXPECT_EQ(piece_in_boundary(&in, &near, nullptr, nullptr), 1);
}

TEST_F(BoundaryNumericsTest, TriangleRecordsAndClipping)
{
    surf s;
    TwoTriangles(&s);
    ASSERT_EQ(own_build(&s), 0);
    ASSERT_NE(s.own, nullptr);
    EXPECT_EQ(s.nt, 2u);
    EXPECT_EQ(s.own[0].tri, 2);
    EXPECT_EQ(s.own[1].tri, 4);
    EXPECT_TRUE(s.flags & SURF_OWN_VISIBILITY);
    surf none {};
    EXPECT_EQ(own_build(&none), -1);

    // Only the lower-left triangle's centroid is inside a small square.
    const lf_bvertex corner[] = { { 0, 0, 0 }, { 0.5, 0, 0 }, { 0.5, 0.5, 0 }, { 0, 0.5, 0 } };
    boundary_set(corner, 4, 1);
    surf* saved = csrf;
    csrf = &s;
    EXPECT_EQ(own_clip(), 0); // clipping off
    lf_state.boundary_clip = 1;
    EXPECT_EQ(own_clip(), 1);
    EXPECT_EQ(s.own[0].flag & 1, 0u);
    EXPECT_EQ(s.own[1].flag & 1, 1u);
    EXPECT_EQ(own_clip(), 0); // hidden ones stay hidden
    csrf = saved;
    surf_free(&s);
}

TEST_F(BoundaryNumericsTest, HullBoundary)
{
    surf s;
    TwoTriangles(&s);
    ASSERT_EQ(hull_boundary(&s), 0);
    ASSERT_EQ(lf_state.boundary.size(), 4u);
    EXPECT_EQ(lf_state.boundary_closed, 1);
    // 3 -> 2 -> 0 by first entries, then back up through 1.
    const double expected[4][2] = { { 1, 1 }, { 0, 1 }, { 0, 0 }, { 1, 0 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lf_state.boundary[i].x, expected[i][0]) << i;
        EXPECT_EQ(lf_state.boundary[i].y, expected[i][1]) << i;
    }
    EXPECT_EQ(Inside(0.5, 0.5), 1);
    // A broken adjacency (a node that lists itself) is reported.
    s.name = strdup("BROKEN");
    s.line[3] = 3;
    lf_state.lf_filedia = 0;
    CatchPrinted();
    EXPECT_EQ(hull_boundary(&s), 1);
    EXPECT_EQ(Printed(), "\nBROKEN:\nThe hull of the TIN is broken.");
    surf_free(&s);
}

TEST_F(BoundaryNumericsTest, LinearSolver)
{
    double a[] = { 2, 1, -1, -3, -1, 2, -2, 1, 2 };
    double b[] = { 8, -11, -3 };
    const double determinant = lin_solve(a, b, 3);
    EXPECT_NEAR(determinant, -1.0, 1e-12);
    EXPECT_NEAR(b[0], 2, 1e-12);
    EXPECT_NEAR(b[1], 3, 1e-12);
    EXPECT_NEAR(b[2], -1, 1e-12);
    double swapped[] = { 0, 1, 1, 0 };
    double rhs[] = { 3, 4 };
    EXPECT_NEAR(lin_solve(swapped, rhs, 2), -1.0, 1e-15);
    EXPECT_EQ(rhs[0], 4);
    EXPECT_EQ(rhs[1], 3);
    double singular[] = { 1, 0, 2, 0 };
    double any[] = { 1, 1 };
    EXPECT_EQ(lin_solve(singular, any, 2), 0.0);
}

TEST_F(BoundaryNumericsTest, TrendBasis)
{
    double terms[64];
    lf_opt.torder[0] = 2;
    lf_opt.torder[1] = 1;
    lf_opt.ttype = 2; // tensor: x, x2, then y, yx, yx2
    ASSERT_EQ(trend_basis(2, 3, terms), 5);
    const double tensor[] = { 2, 4, 3, 6, 12 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(terms[i], tensor[i]) << i;
    lf_opt.ttype = 1; // total degree 2: x, x2, y, yx, y2
    ASSERT_EQ(trend_basis(2, 3, terms), 5);
    const double total[] = { 2, 4, 3, 6, 9 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(terms[i], total[i]) << i;
    lf_opt.torder[0] = 4;
    lf_opt.torder[1] = 4;
    lf_opt.ttype = 2;
    EXPECT_EQ(trend_basis_count(), 24);
}

TEST_F(BoundaryNumericsTest, TidyIntervals)
{
    const struct {
        double value, step;
        int minor;
    } cases[] = { { 3, 5, 4 }, { 0.3, 0.5, 4 }, { 25, 25, 4 }, { 26, 50, 4 }, { 11, 20, 5 }, { 10, 10, 5 },
        { 1, 1, 5 }, { 0.031, 0.05, 4 }, { 1.9, 2, 5 } };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(tidy_interval(c.value), c.step) << c.value;
        EXPECT_EQ(lf_state.minor_divisions, c.minor) << c.value;
    }
    EXPECT_EQ(tidy_interval(0), 0);
    EXPECT_EQ(tidy_interval(-3), -3);
}

TEST_F(BoundaryNumericsTest, SmallRoutines)
{
    EXPECT_EQ(lf_sqr(-3), 9);
    char text[] = "Ab1c";
    lf_case_swap(text);
    EXPECT_STREQ(text, "aB1C");
    for (const char* yes : { "1", "-2", "+3", ".5" })
        EXPECT_EQ(lf_starts_number(yes), 1) << yes;
    for (const char* no : { "", "-", "+.", "a1", ".x" })
        EXPECT_EQ(lf_starts_number(no), 0) << no;
    EXPECT_EQ(lf_number_char('.'), 1);
    EXPECT_EQ(lf_number_char('e'), 0);
    double re, im;
    lf_cmul(1, 2, 3, 4, &re, &im);
    EXPECT_EQ(re, -5);
    EXPECT_EQ(im, 10);
}

} // namespace kw_boundary_numerics_test
using namespace kw_boundary_numerics_test;
