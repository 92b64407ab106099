// The TIN against CGAL's Delaunay triangulation of the same points, and the
// point preparation that every build starts with.
#include "CgalReference.h"
#include "SurfaceEngineFixture.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace kw_tin_build_test {

// Each test loads a small or generated point set into csrf with UsePoints, runs one engine step on
// it (retin, pts_sort_dedupe or coord_tolerance) and reads the result back from the surface's own
// arrays. Triangles are read from linex and line, where each node from 1 up has a list of
// neighbours and each consecutive pair in it closes a triangle with that node. Where the
// triangulation is unique the triangles are compared one for one with the reference; where points
// tie, validity and count are checked instead. Options and state flags are set before the step
// that reads them.
class TinBuildTest : public SurfaceEngineFixture {
protected:
    // Makes csrf hold these points (z 0 unless given).

    static bool SameTriangles(const std::vector<cgal_triangle>& a, const std::vector<cgal_triangle>& b)
    {
        // The lists are compared position by position, so both sides must list triangles in the
        // same order and start each at the same corner. Coordinates must match exactly, without a
        // tolerance; z plays no part.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y)
                    return false;
        return true;
    }

    // Every triangle counter-clockwise and no point strictly inside any
    // triangle's circle: a valid Delaunay triangulation (the count is
    // checked against the reference separately).
    static bool EmptyCircles()
    {
        const surf* s = csrf;
        // Node 0 has no list, so the loop starts at 1 and linex[i - 1] is where node i's list
        // begins. A list of n neighbours gives n - 1 triangles, and a list of one gives none.
        for (uint32_t i = 1; i < s->np; ++i)
            for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k) {
                const lf_point& c = s->point[i];
                const lf_point& a = s->point[s->line[k]];
                const lf_point& b = s->point[s->line[k + 1]];
                // Zero is rejected too, so a triangle without area fails as a clockwise one does.
                if (tin_orient(c, a, b) <= 0)
                    return false;
                // The loop includes the triangle's own corners, which lie on the circle and give
                // 0. The strict test lets them pass, and with them any further co-circular point,
                // as in a lattice square. Every point is tried against every triangle, so this
                // suits small sets only.
                for (uint32_t q = 0; q < s->np; ++q)
                    if (tin_incircle(c, a, b, s->point[q]) > 0)
                        return false;
            }
        return true;
    }

    static std::vector<cgal_xy> Plan(const std::vector<lf_point>& points)
    {
        std::vector<cgal_xy> out;
        for (const lf_point& p : points)
            out.push_back({ p.x, p.y });
        return out;
    }

    static std::vector<lf_point> RandomPoints(size_t n, double x0, double y0, double size, unsigned seed)
    {
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> u(0.0, size);
        std::vector<lf_point> out(n);
        // The braces fix the order of the draws as x, y, z. The offset applies to x and y only, so
        // z stays between 0 and size even at survey coordinates.
        for (lf_point& p : out)
            p = { x0 + u(random), y0 + u(random), u(random) };
        return out;
    }
};

TEST_F(TinBuildTest, RandomPointsGiveCgalsDelaunayTriangles)
{
    struct Case {
        size_t n;
        double x0, y0, size;
    };
    const Case cases[] = {
        { 10, 0, 0, 100 },
        { 1000, 0, 0, 100 },
        { 100000, 0, 0, 1000 },
        { 10, 500000, 5000000, 100 },
        { 1000, 500000, 5000000, 100 },
        { 100000, 500000, 5000000, 1000 },
        // Sub-millimetre spacing at survey coordinates: the signs need the
        // exact fallback.
        { 1000, 500000, 5000000, 0.001 },
    };
    unsigned seed = 7;
    // The seed goes up by one per case, so inserting a case changes the points of those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " points at " << c.x0 << ", " << c.y0 << " size " << c.size);
        const std::vector<lf_point> points = RandomPoints(c.n, c.x0, c.y0, c.size, seed++);
        UsePoints(points);
        // A failed build leaves linex null, so the test must stop here before the lists are read.
        ASSERT_EQ(retin(), 0);
        EXPECT_TRUE(SameTriangles(tin_triangles(csrf), cgal_delaunay(Plan(points))));
        EXPECT_EQ(csrf->nt, tin_triangles(csrf).size());
    }
}

// Co-circular points allow several Delaunay triangulations, so the triangles themselves may differ
// from CGAL's. Their number may not: n points with h on the hull's boundary give 2n - 2 - h. The
// 12 by 9 lattice has 108 points, 38 of them on the boundary, and so 176 triangles.
TEST_F(TinBuildTest, LatticesAndCirclesAreValidDelaunayWithCgalsCount)
{
    std::vector<std::vector<lf_point>> sets;
    std::vector<lf_point> lattice;
    // Steps of 0.5 are exact in a double even at these offsets, so the ties are true ties and not
    // rounded ones.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j)
            lattice.push_back({ 500000.0 + i * 0.5, 5000000.0 + j * 0.5, 0 });
    sets.push_back(lattice);
    std::vector<lf_point> circle;
    for (int k = 0; k < 24; ++k)
        circle.push_back({ 16.0 * std::cos(k * M_PI / 12), 16.0 * std::sin(k * M_PI / 12), 0 });
    // The centre lies inside the circle of any three ring points, so the only valid result is the
    // fan of 24 triangles round it.
    circle.push_back({ 0, 0, 0 });
    sets.push_back(circle);
    // Collinear runs along both axes and a diagonal.
    std::vector<lf_point> runs;
    for (int k = 0; k < 20; ++k) {
        runs.push_back({ double(k), 0, 0 });
        // This run starts at y = 1 because the first run already holds (0, 0).
        runs.push_back({ 0, double(k + 1), 0 });
        runs.push_back({ double(k) + 0.5, double(k) + 0.5, 0 });
    }
    sets.push_back(runs);
    for (const auto& points : sets) {
        UsePoints(points);
        ASSERT_EQ(retin(), 0);
        EXPECT_TRUE(EmptyCircles());
        EXPECT_EQ(tin_triangles(csrf).size(), cgal_delaunay(Plan(points)).size());
    }
}

TEST_F(TinBuildTest, SquareTakesTheLeanleftDiagonal)
{
    const std::vector<lf_point> square = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    // The four corners lie on one circle, so both diagonals are Delaunay and only the option
    // decides between them.
    for (int leanleft : { 0, 1 }) {
        lf_opt.leanleft = static_cast<unsigned char>(leanleft);
        UsePoints(square);
        ASSERT_EQ(retin(), 0);
        ASSERT_EQ(csrf->nt, 2u);
        // Node 3 is (1, 1): its list holds node 0 exactly when the diagonal
        // runs (0, 0)-(1, 1); leanleft keeps the one leaning left, from
        // (1, 0) up to (0, 1).
        const bool rising = std::find(csrf->line + csrf->linex[2], csrf->line + csrf->linex[3], 0u)
            != csrf->line + csrf->linex[3];
        EXPECT_EQ(rising, leanleft == 0) << "leanleft " << leanleft;
    }
}

TEST_F(TinBuildTest, ThreeInARowAndOneBesideThemMakeTwoTriangles)
{
    UsePoints({ { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 }, { 1, 1, 0 } });
    ASSERT_EQ(retin(), 0);
    EXPECT_EQ(csrf->nt, 2u);
    // Read as lists, node 1 holds {0}, node 2 {1} and node 3 {0, 1, 2}. Only node 3 has
    // consecutive pairs, (0, 1) and (1, 2), which are the two triangles.
    EXPECT_EQ(std::vector<uint32_t>(csrf->line, csrf->line + csrf->linex[3]), (std::vector<uint32_t> { 0, 1, 0, 1, 2 }));
}

TEST_F(TinBuildTest, InputThatCannotBeTriangulatedFailsWithItsMessage)
{
    LoadMessages();
    CatchPrinted();
    struct Case {
        const char* what;
        std::vector<lf_point> points;
        int message;
    };
    const double nan = std::nan("");
    // Points that differ only in z count as one place, so the second case ends with the same
    // message as two points. Four distinct points on a line get a message of their own.
    const Case cases[] = {
        { "collinear", { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 } }, 39 },
        { "one place", { { 5, 5, 0 }, { 5, 5, 1 }, { 5, 5, 2 } }, 678 },
        { "two points", { { 0, 0, 0 }, { 1, 0, 0 } }, 678 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsePoints(c.points);
        EXPECT_NE(retin(), 0);
        EXPECT_EQ(csrf->linex, nullptr);
        EXPECT_NE(Printed().find(lf_msg(c.message)), std::string::npos);
    }
    // 1e300 is finite, but its square overflows a double, so a check for NaN and infinity alone
    // would not stop it.
    for (double bad : { nan, std::numeric_limits<double>::infinity(), 1e300 }) {
        UsePoints({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { bad, 2, 0 } });
        EXPECT_NE(retin(), 0);
        EXPECT_EQ(csrf->linex, nullptr);
    }
    // Three points make one triangle.
    UsePoints({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    // This also shows that the failed builds before it leave nothing behind that stops the next
    // one.
    ASSERT_EQ(retin(), 0);
    EXPECT_EQ(csrf->nt, 1u);
}

TEST_F(TinBuildTest, RetinRefusedForSurfacesWhoseFacesCameWithTheData)
{
    // These points would triangulate, so the refusal can only come from the flag.
    UsePoints({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    lf_state.retin_allowed = false;
    EXPECT_NE(retin(), 0);
    EXPECT_NE(BoxTexts().find("Sorry, this surface cannot be re-tinned!"), std::string::npos);
}

TEST_F(TinBuildTest, SortingDropsDuplicatesKeepingTheFirstZ)
{
    // The two points at (2, 1) have z 10 and 30; the one given first survives, although sorting
    // moves it to the end.
    UsePoints({ { 2, 1, 10 }, { 1, 1, 20 }, { 2, 1, 30 }, { 0, 0, 40 } });
    ASSERT_EQ(pts_sort_dedupe(), 0);
    ASSERT_EQ(csrf->np, 3u);
    EXPECT_EQ(csrf->npi, 3u);
    const double expected[3][3] = { { 0, 0, 40 }, { 1, 1, 20 }, { 2, 1, 10 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(csrf->point[i].x, expected[i][0]);
        EXPECT_EQ(csrf->point[i].y, expected[i][1]);
        EXPECT_EQ(csrf->point[i].z, expected[i][2]);
    }
}

TEST_F(TinBuildTest, DuplicateOfABreaklineVertexIsDroppedAndItsIndexRemapped)
{
    // Points 0 and 3 are at one place; the breakline runs 3 -> 1 -> 2.
    UsePoints({ { 5, 5, 1 }, { 0, 0, 2 }, { 9, 9, 3 }, { 5, 5, 4 } });
    csrf->nb = 1;
    csrf->nbp = 3;
    // The single zero entry makes the breakline start at bline[0]; nbp gives its three vertices.
    csrf->blinex = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    csrf->bline = static_cast<uint32_t*>(std::malloc(3 * sizeof(uint32_t)));
    csrf->bline[0] = 3;
    csrf->bline[1] = 1;
    csrf->bline[2] = 2;
    csrf->bmap = static_cast<unsigned char*>(std::calloc(2, 1));
    ASSERT_EQ(pts_sort_dedupe(), 0);
    ASSERT_EQ(csrf->np, 3u);
    // Sorted: (0,0) 0, (5,5) 1, (9,9) 2.
    EXPECT_EQ(csrf->bline[0], 1u);
    // Old points 0 and 3 both become 1, old 1 becomes 0 and old 2 stays 2, so 3, 1, 2 turns into
    // 1, 0, 2. The z kept is point 0's, although the breakline named point 3.
    EXPECT_EQ(csrf->bline[1], 0u);
    EXPECT_EQ(csrf->bline[2], 2u);
    EXPECT_EQ(csrf->point[1].z, 1.0);
    // Ends mark 1, the interior vertex 2.
    EXPECT_EQ(csrf->bmap[0] & 3, 2);
    // The map holds two bits per node under its new number, four nodes to a byte, so node 1 is at
    // bit 2 and node 2 at bit 4.
    EXPECT_EQ((csrf->bmap[0] >> 2) & 3, 1);
    EXPECT_EQ((csrf->bmap[0] >> 4) & 3, 1);
}

TEST_F(TinBuildTest, CoordinateToleranceFollowsTheLargestCoordinate)
{
    // The tolerance moves in powers of ten: 123456.7 and 500000 share 1e-8, while 5000 gets 1e-10.
    // In each case a is the largest coordinate, as the other point and a / 2 are smaller.
    const std::pair<double, double> cases[] = { { 5000, 1e-10 }, { 123456.7, 1e-8 }, { 500000, 1e-8 }, { 0.05, 1e-16 } };
    for (const auto& [a, expected] : cases) {
        UsePoints({ { 0.01, 0.01, 0 }, { a, a / 2, 0 } });
        coord_tolerance();
        EXPECT_DOUBLE_EQ(lf_state.coord_tol, expected) << a;
    }
}

TEST_F(TinBuildTest, StableSortKeepsEqualElementsInOrder)
{
    std::vector<std::pair<int, int>> items;
    // The keys repeat as 0, 2, 4, 6, 1, 3, 5, so each occurs 28 or 29 times, and the second member
    // records the original position.
    for (int i = 0; i < 200; ++i)
        items.emplace_back((i * 37) % 7, i);
    stable_sort(items.data(), items.size(), sizeof(items[0]), [](const void* a, const void* b) {
        const int ka = static_cast<const std::pair<int, int>*>(a)->first;
        const int kb = static_cast<const std::pair<int, int>*>(b)->first;
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    });
    // The comparator sees only the key, but is_sorted compares whole pairs, so equal keys must
    // also have rising positions. An unstable sort would fail here.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
}

} // namespace kw_tin_build_test
using namespace kw_tin_build_test;
