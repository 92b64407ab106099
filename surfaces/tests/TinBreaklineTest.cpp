// Breaklines in the TIN: every final piece is an edge, the TIN is the
// Delaunay triangulation of the final points, and overlapping, crossing and
// closed breaklines come out as the surveyor drew them.
#include "CgalReference.h"
#include "SurfaceEngineFixture.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_predicates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>

namespace kw_tin_breakline_test {

// The tests share state through globals: lf_opt holds the settings, lf_state the queued breaklines
// and build results, and csrf the surface the helpers read. A test sets options, calls UsePoints,
// queues breaklines, runs tin_build_brk, and only then uses IsEdge, Lines, Mark or Find, since
// these look at whatever csrf holds at that moment.
class TinBreaklineTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        // Set after the base SetUp so that this value is the one in force; a test needing another
        // overwrites it before building.
        lf_opt.autocycles = 6; // the shipped setting
    }
    // Only queues the breakline. Nothing is snapped, cut or triangulated until brk_prepare or
    // tin_build_brk runs, and the order of calls is the order the overlap and snapping rules see.
    static void AddBreakline(std::vector<lf_point> vertices, bool closed = false)
    {
        lf_state.pending_brk.push_back({ closed ? 1 : 0, std::move(vertices) });
    }
    // Jittered grid with z = i + j. The jitter is at most 0.2 of a step each way, so neighbours in
    // a row or column stay at least 0.6 of a step apart and no two points coincide. The seed is
    // fixed, so every call with the same arguments gives the same points.
    static std::vector<lf_point> Grid(int nx, int ny, double x0, double y0, double step)
    {
        std::vector<lf_point> out;
        std::mt19937 random(3);
        std::uniform_real_distribution<double> jitter(-0.2 * step, 0.2 * step);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                out.push_back({ x0 + i * step + jitter(random), y0 + j * step + jitter(random), double(i + j) });
        return out;
    }
    // Each edge is stored once, in the row of its higher-numbered node, so the pair is ordered
    // before the search. The row of node h runs from linex[h - 1] to linex[h]: for nodes 2 and 7
    // the code looks for 2 between linex[6] and linex[7]. Equal nodes return early, which also
    // keeps high at 1 or more, so high - 1 cannot wrap.
    static bool IsEdge(uint32_t a, uint32_t b)
    {
        if (a == b)
            return true;
        const uint32_t high = std::max(a, b), low = std::min(a, b);
        const uint32_t* first = csrf->line + csrf->linex[high - 1];
        const uint32_t* last = csrf->line + csrf->linex[high];
        return std::find(first, last, low) != last;
    }
    // Every piece of every breakline is an edge of the TIN.
    static void ExpectPiecesAreEdges()
    {
        for (uint32_t b = 0; b < csrf->nb; ++b) {
            // blinex holds only the starts, so the last breakline ends at the total count nbp.
            const uint32_t end = b + 1 < csrf->nb ? csrf->blinex[b + 1] : csrf->nbp;
            // Written as k + 1 < end, not k < end - 1, so that the unsigned arithmetic cannot wrap
            // when end is 0.
            for (uint32_t k = csrf->blinex[b]; k + 1 < end; ++k)
                EXPECT_TRUE(IsEdge(csrf->bline[k], csrf->bline[k + 1])) << "breakline " << b << " position " << k;
        }
    }
    // Compares corner coordinates exactly and position by position, so tin_triangles and
    // cgal_delaunay must list triangles and corners in the same order. Only x and y are compared.
    // An ASSERT that fails here leaves this helper, not the test that called it.
    static void ExpectCgalsTriangulation()
    {
        std::vector<cgal_xy> plan;
        for (uint32_t i = 0; i < csrf->np; ++i)
            plan.push_back({ csrf->point[i].x, csrf->point[i].y });
        const std::vector<cgal_triangle> ours = tin_triangles(csrf), theirs = cgal_delaunay(plan);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(ours[i][k].x, theirs[i][k].x);
                ASSERT_EQ(ours[i][k].y, theirs[i][k].y);
            }
    }
    // Returns copies of the points in breakline order, one inner vector per breakline, with
    // vertices added by the build included.
    static std::vector<std::vector<lf_point>> Lines()
    {
        std::vector<std::vector<lf_point>> out;
        for (uint32_t b = 0; b < csrf->nb; ++b) {
            const uint32_t end = b + 1 < csrf->nb ? csrf->blinex[b + 1] : csrf->nbp;
            out.emplace_back();
            for (uint32_t k = csrf->blinex[b]; k < end; ++k)
                out.back().push_back(csrf->point[csrf->bline[k]]);
        }
        return out;
    }
    // Two bits per node, four nodes to a byte, lowest bits first: node 5 is in byte 1, bits 2 and
    // 3. The tests expect 3 for a node inside breaklines and 2 for one where a breakline ends.
    static int Mark(uint32_t node) { return (csrf->bmap[node / 4] >> (2 * (node % 4))) & 3; }
    // Matches exactly, with no tolerance, so it also proves that a given vertex kept its
    // coordinates to the last bit. Returns UINT32_MAX when no point matches.
    static uint32_t Find(double x, double y)
    {
        for (uint32_t i = 0; i < csrf->np; ++i)
            if (csrf->point[i].x == x && csrf->point[i].y == y)
                return i;
        return UINT32_MAX;
    }
};

TEST_F(TinBreaklineTest, EveryBreaklinePieceIsAnEdgeOfTheDelaunayTinOfTheFinalPoints)
{
    struct Case {
        double x0, y0;
    };
    // The same layout at the origin and at large coordinates, where doubles near 5000000 are about
    // 1e-9 apart and computed crossings are rounded far more coarsely.
    for (const Case& c : { Case { 0, 0 }, Case { 500000, 5000000 } }) {
        SCOPED_TRACE(c.x0);
        lf_opt.autocycles = 20;
        UsePoints(Grid(20, 20, c.x0, c.y0, 5.0));
        AddBreakline({ { c.x0 + 1.3, c.y0 + 2.1, 5 }, { c.x0 + 93.7, c.y0 + 40.2, 9 }, { c.x0 + 50.1, c.y0 + 91.3, 2 } });
        AddBreakline({ { c.x0 + 7.7, c.y0 + 80.3, 1 }, { c.x0 + 88.2, c.y0 + 11.9, 4 } });
        ASSERT_EQ(tin_build_brk(), 0);
        ExpectPiecesAreEdges();
        ExpectCgalsTriangulation();
        EXPECT_EQ(csrf->npi, csrf->np);
        // A successful build uses up the queue; otherwise the second origin would also get the
        // breaklines of the first.
        EXPECT_TRUE(lf_state.pending_brk.empty());
    }
}

TEST_F(TinBreaklineTest, CrossingBreaklinesShareTheirCrossingVertex)
{
    lf_opt.autocycles = 20;
    UsePoints({ { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 } });
    AddBreakline({ { 1, 1, 0 }, { 9, 9, 8 } });
    AddBreakline({ { 1, 9, 4 }, { 9, 1, 4 } });
    ASSERT_EQ(tin_build_brk(), 0);
    ExpectPiecesAreEdges();
    // One vertex of both breaklines, at their crossing.
    uint32_t centre = UINT32_MAX;
    // Positions before blinex[1] belong to the first breakline and the rest to the second.
    // Comparing node numbers, not coordinates, shows that both use one vertex and not two at the
    // same place.
    const uint32_t end0 = csrf->blinex[1];
    for (uint32_t k = 0; k < end0; ++k)
        for (uint32_t j = end0; j < csrf->nbp; ++j)
            if (csrf->bline[k] == csrf->bline[j])
                centre = csrf->bline[k];
    ASSERT_NE(centre, UINT32_MAX);
    EXPECT_NEAR(csrf->point[centre].x, 5.0, 1e-9);
    EXPECT_NEAR(csrf->point[centre].y, 5.0, 1e-9);
    EXPECT_EQ(Mark(centre), 3);
}

TEST_F(TinBreaklineTest, OverlapKindsCutTheOverlappedStretchOutOfOneSegment)
{
    // q runs (0,0)-(10,0); r is the second breakline.
    struct Case {
        int kind;
        double r0, r1; // r's x ends on y = 0
        // x of each remaining breakline's given vertices: q's ends that
        // lie on r become r's vertices, since r could not be an edge
        // through them.
        std::vector<std::vector<double>> expected;
    };
    // What is left of q comes first, then r. In kind 1, r covers 3 to 6, so q splits into 0-3 and
    // 6-10 and r stays whole. In kind 2, r runs from 4 to 14, so q keeps 0-4 and its end at 10
    // becomes a vertex of r. In kind 5, r is q reversed, so only r remains, in its own direction.
    // Kind 0 merely touches at 10 and nothing is cut.
    const Case cases[] = {
        { 1, 3, 6, { { 0, 3 }, { 6, 10 }, { 3, 6 } } },
        { 2, 4, 14, { { 0, 4 }, { 4, 10, 14 } } },
        { 3, -4, 6, { { 6, 10 }, { -4, 0, 6 } } },
        { 4, -2, 12, { { -2, 0, 10, 12 } } },
        { 5, 10, 0, { { 10, 0 } } },
        { 6, 0, 7, { { 7, 10 }, { 0, 7 } } },
        { 7, 0, 12, { { 0, 10, 12 } } },
        { 8, 4, 10, { { 0, 4 }, { 4, 10 } } },
        { 9, -3, 10, { { -3, 0, 10 } } },
        { 0, 10, 15, { { 0, 10 }, { 10, 15 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // The four points surround every case, whose x runs from -4 to 15, and none lies on y = 0,
        // so they add no vertices to the breaklines.
        UsePoints({ { -5, -5, 0 }, { 20, -5, 0 }, { -5, 5, 0 }, { 20, 5, 0 } });
        AddBreakline({ { 0, 0, 1 }, { 10, 0, 1 } });
        AddBreakline({ { c.r0, 0, 1 }, { c.r1, 0, 1 } });
        ASSERT_EQ(tin_build_brk(), 0);
        ExpectPiecesAreEdges();
        std::vector<std::vector<double>> got;
        for (const auto& line : Lines()) {
            got.emplace_back();
            for (const lf_point& v : line)
                got.back().push_back(v.x);
        }
        // Enforcement may add midpoints; compare the vertices that were given.
        std::vector<std::vector<double>> given;
        // Given vertices are told from added ones by having a whole x: a midpoint at 4.5 between 3
        // and 6 is dropped. A new case must keep its ends whole and not gain an added point at a
        // whole x, such as 7 between 4 and 10.
        for (auto& line : got) {
            given.emplace_back();
            for (double x : line)
                if (x == std::floor(x))
                    given.back().push_back(x);
        }
        EXPECT_EQ(given, c.expected);
    }
}

TEST_F(TinBreaklineTest, ClosedBreaklinesEndWhereTheyStart)
{
    UsePoints({ { -5, -5, 0 }, { 20, -5, 0 }, { -5, 20, 0 }, { 20, 20, 0 } });
    // This ring already repeats its first place, with z 1 and then 5, so the two ends must merge
    // into one height. The next ring does not repeat its start, so the build has to add the
    // closing vertex.
    AddBreakline({ { 0, 0, 1 }, { 10, 0, 2 }, { 10, 10, 3 }, { 0, 0, 5 } }, true);
    AddBreakline({ { 1, 12, 1 }, { 9, 12, 2 }, { 5, 15, 3 } }, true);
    ASSERT_EQ(tin_build_brk(), 0);
    ExpectPiecesAreEdges();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].front().z, 3.0); // mean of 1 and 5
    EXPECT_EQ(lines[0].back().z, 3.0);
    EXPECT_EQ(lines[1].front().x, lines[1].back().x);
    EXPECT_EQ(lines[1].front().y, lines[1].back().y);
    EXPECT_EQ(Mark(Find(1, 12)), 2);
}

TEST_F(TinBreaklineTest, AutocyclesZeroStopsAfterTheFirstTriangulation)
{
    lf_opt.autocycles = 0;
    UsePoints(Grid(10, 10, 0, 0, 1.0));
    AddBreakline({ { 0.1, 0.2, 0 }, { 8.9, 7.7, 0 } });
    ASSERT_EQ(tin_build_brk(), 0);
    // The 100 grid points plus the two breakline vertices. The build still returns 0 with the
    // breakline unenforced, and densify_cut_short is what tells the caller so.
    EXPECT_EQ(csrf->np, 102u); // nothing inserted
    EXPECT_TRUE(lf_state.densify_cut_short);
}

TEST_F(TinBreaklineTest, SegmentCrossedByNothingGetsItsMidpoint)
{
    lf_opt.autocycles = 1;
    // A long thin quad whose diagonal is not the breakline: no edge crosses
    // the segment (0,0)-(10,0) between the two far points ... the segment is
    // an edge already except it passes a plain point's circle.
    UsePoints({ { 0, 0, 0 }, { 10, 0, 0 }, { 5, 1, 0 }, { 5, -1, 0 } });
    AddBreakline({ { 0, 0, 2 }, { 10, 0, 4 } });
    ASSERT_EQ(tin_build_brk(), 0);
    // The short diagonal between (5,1) and (5,-1) meets the segment at its midpoint, so one cycle
    // is enough. All plain points have z 0, so a z of 3 can only come from the breakline's own 2
    // and 4.
    const uint32_t middle = Find(5, 0);
    ASSERT_NE(middle, UINT32_MAX);
    EXPECT_EQ(csrf->point[middle].z, 3.0);
    ExpectPiecesAreEdges();
}

TEST_F(TinBreaklineTest, DuplicatesAndPointsUnderBreaklineVertices)
{
    UsePoints({ { 0, 0, 1 }, { 10, 0, 2 }, { 0, 10, 3 }, { 0, 0, 9 }, { 5, 5, 7 } });
    AddBreakline({ { 5, 5, 50 }, { 10, 0, 60 } });
    ASSERT_EQ(tin_build_brk(), 0);
    // Seven inputs make four nodes. Of two plain points at one place the first keeps its z, 1 and
    // not 9; a breakline vertex on a plain point replaces its z, 7 becoming 50 and 2 becoming 60.
    EXPECT_EQ(csrf->np, 4u);
    EXPECT_EQ(csrf->point[Find(0, 0)].z, 1.0);
    EXPECT_EQ(csrf->point[Find(5, 5)].z, 50.0);
    EXPECT_EQ(csrf->point[Find(10, 0)].z, 60.0);
}

TEST_F(TinBreaklineTest, CoordinateToleranceSnapsNearSurveyCoordinates)
{
    UsePoints({ { 500000, 400000, 0 }, { 500100, 400000, 0 }, { 500000, 400100, 0 }, { 500100, 400100, 0 } });
    AddBreakline({ { 500010, 400010, 1 }, { 500050, 400050, 2 } });
    // Off by 5e-9 in x and y, half the tolerance, yet well above the spacing of doubles here, so
    // the two vertices really differ before snapping. The earlier one keeps its place, which is
    // why the exact search below finds it.
    AddBreakline({ { 500050 + 5e-9, 400050 - 5e-9, 3 }, { 500090, 400010, 4 } });
    ASSERT_EQ(tin_build_brk(), 0);
    EXPECT_EQ(lf_state.coord_tol, 1e-8);
    const uint32_t shared = Find(500050, 400050);
    ASSERT_NE(shared, UINT32_MAX);
    EXPECT_EQ(Mark(shared), 2); // the end of both
    ExpectPiecesAreEdges();
}

TEST_F(TinBreaklineTest, SnappingFollowsListOrderAcrossChainsOfNearVertices)
{
    // Clusters of vertices about 1e-8 apart (the tolerance at these
    // coordinates), some in chains whose ends are two tolerances apart,
    // and exact repeats. In list order, each vertex within the tolerance
    // of an earlier one's final place takes it: the rule as written, run
    // pairwise here over a copy, decides where every vertex ends.
    std::mt19937 random(11);
    // Cluster centres lie 10 apart in seven columns, so clusters cannot mix. The 240 vertices
    // share 41 places, giving about six to a cluster.
    std::uniform_int_distribution<int> place(0, 40);
    // Two vertices of a cluster can be up to 3.2e-8 apart, so some pairs fall within the tolerance
    // and others do not.
    std::uniform_real_distribution<double> offset(-1.6e-8, 1.6e-8);
    for (int b = 0; b < 60; ++b) {
        std::vector<lf_point> line;
        for (int v = 0; v < 4; ++v) {
            const int at = place(random);
            const double x = 500000 + (at % 7) * 10, y = 400000 + (at / 7) * 10;
            const bool repeat = v % 3 == 2;
            line.push_back({ repeat ? x : x + offset(random), repeat ? y : y + offset(random), double(v) });
        }
        AddBreakline(line);
    }
    // brk_prepare is called directly here, without the full build, so the tolerance is set by
    // hand.
    lf_state.coord_tol = 1e-8;
    // Copied before brk_prepare, which changes the queued vertices in place.
    std::vector<lf_point> expected;
    for (const lf_pending_brk& b : lf_state.pending_brk)
        expected.insert(expected.end(), b.vertex.begin(), b.vertex.end());
    // When the outer loop reaches i, all earlier vertices have had their turn, so i is at its
    // final place. With vertices at 0, 0.9 and 1.8 tolerances, the second moves to 0 and the third
    // stays, being 1.8 from that final place.
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = i + 1; j < expected.size(); ++j)
            if (std::fabs(expected[j].x - expected[i].x) <= 1e-8 && std::fabs(expected[j].y - expected[i].y) <= 1e-8) {
                expected[j].x = expected[i].x;
                expected[j].y = expected[i].y;
            }
    ASSERT_EQ(brk_prepare(), 0);
    std::vector<lf_point> snapped;
    for (const lf_pending_brk& b : lf_state.pending_brk)
        snapped.insert(snapped.end(), b.vertex.begin(), b.vertex.end());
    ASSERT_EQ(snapped.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(snapped[i].x, expected[i].x) << i;
        EXPECT_EQ(snapped[i].y, expected[i].y) << i;
        // Snapping moves x and y only; each vertex keeps its own z, and the number and order of
        // vertices do not change.
        EXPECT_EQ(snapped[i].z, expected[i].z) << i;
    }
    // The case is not vacuous: fewer places than vertices remain.
    std::set<std::pair<double, double>> places;
    for (const lf_point& p : snapped)
        places.insert({ p.x, p.y });
    EXPECT_LT(places.size(), snapped.size() / 2);
}

TEST_F(TinBreaklineTest, TriwatchHidesTrianglesWithASideOverMaxside)
{
    lf_opt.triwatch = 1;
    lf_opt.maxside = 50;
    for (double far : { 50.0, 50.001 }) {
        UsePoints({ { 0, 0, 0 }, { 40, 0, 0 }, { 0, 30, 0 }, { far * 0.8, far * 0.6 + 0, 0 } });
        // One triangle 30-40-50 exactly: points (0,0), (40,0), (0,30).
        UsePoints({ { 0, 0, 0 }, { 40, 0, 0 }, { 0, 30, 0 } });
        // Lengthens only the hypotenuse past the limit: x = sqrt(50.001 * 50.001 - 900), about
        // 40.00125, while the other side stays 30. A side of exactly 50 must not count as too
        // long.
        if (far > 50)
            csrf->point[1].x = std::sqrt(far * far - 900);
        // A point was moved directly in csrf, so the extents are worked out again before the
        // build.
        surf_extents(csrf);
        ASSERT_EQ(tin_build_brk(), 0);
        tin_trim_long(csrf);
        ASSERT_NE(csrf->own, nullptr);
        EXPECT_EQ((csrf->own[0].flag & 0x80000000u) != 0, far > 50) << far;
        // The surface flag is expected in both rounds, even when no triangle was over the limit;
        // tin_trim_reset must clear it along with the triangle's bit.
        EXPECT_NE(csrf->flags & 0x20, 0u);
        tin_trim_reset();
        EXPECT_EQ(csrf->own[0].flag & 0x80000000u, 0u);
        EXPECT_EQ(csrf->flags & 0x20, 0u);
    }
}

TEST_F(TinBreaklineTest, BadBreaklinesFailWithAMessageOrGiveAValidTin)
{
    LoadMessages();
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<std::vector<lf_point>> lines;
    };
    const Case cases[] = {
        { "one vertex", { { { 5, 5, 0 } } } },
        { "along each other", { { { 1, 1, 0 }, { 9, 1, 0 } }, { { 2, 1, 0 }, { 12, 1, 0 } }, { { 1, 1, 0 }, { 9, 1, 0 } } } },
        { "vertex on a point", { { { 0, 0, 5 }, { 10, 10.2, 5 } } } },
        { "zig-zag crossing", { { { 1, 1, 0 }, { 9, 9, 0 }, { 1, 9, 0 }, { 9, 1, 0 } } } },
        { "nan", { { { nan, 1, 0 }, { 3, 3, 0 } } } },
        { "huge", { { { 1e300, 1, 0 }, { 3, 3, 0 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lf_opt.autocycles = 10;
        // The corners are a little off a square, so they do not lie on one circle and their
        // Delaunay triangulation is unique. With four points on a circle either diagonal would be
        // valid and the comparison with CGAL could differ.
        UsePoints({ { 0, 0, 0 }, { 10, 0.5, 0 }, { 0.3, 10, 0 }, { 10, 10.2, 0 } });
        for (const auto& line : c.lines)
            AddBreakline(line);
        // Either outcome is accepted: a failure, or a TIN that passes the full checks.
        if (tin_build_brk() == 0) {
            ExpectPiecesAreEdges();
            ExpectCgalsTriangulation();
        }
        // Emptied by hand so that breaklines left by a failed build do not reach the next case.
        lf_state.pending_brk.clear();
    }
    // Only breaklines, one vertex at the largest double: the snapping's
    // box round it overflowed to an infinity and swept 4e15 cells
    // (tin_fuzz's finding); it fails, with a message, at once.
    UsePoints({});
    AddBreakline({ { -DBL_MAX, -16, 0 }, { 3, 3, 0 }, { 2.4e294, 7, 0 } });
    EXPECT_EQ(tin_build_brk(), 1);
    lf_state.pending_brk.clear();
    // Only breaklines, all on one line: no TIN.
    UsePoints({});
    AddBreakline({ { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 } });
    EXPECT_EQ(tin_build_brk(), 1);
}

} // namespace kw_tin_breakline_test
using namespace kw_tin_breakline_test;

namespace kw_tin_breakline_test {

TEST_F(TinBreaklineTest, BreaklinesOfASurfaceBecomePendingAgain)
{
    UsePoints({ { 0, 0, 0 }, { 10, 0.5, 0 }, { 0.3, 10, 0 }, { 10, 10.2, 0 } });
    AddBreakline({ { 1, 1, 5 }, { 9, 2, 6 }, { 8, 9, 7 } });
    ASSERT_EQ(tin_build_brk(), 0);
    ASSERT_TRUE(lf_state.pending_brk.empty());
    EXPECT_EQ(brk_from_surface(csrf), 0);
    // The breaklines come back as they stand in the surface, vertices added by the build included,
    // so sizes are compared with Lines and not with the three vertices given.
    ASSERT_EQ(lf_state.pending_brk.size(), csrf->nb);
    const auto lines = Lines();
    for (size_t b = 0; b < lines.size(); ++b) {
        ASSERT_EQ(lf_state.pending_brk[b].vertex.size(), lines[b].size());
        EXPECT_EQ(lf_state.pending_brk[b].flags, 0);
        EXPECT_EQ(lf_state.pending_brk[b].vertex.front().z, lines[b].front().z);
    }
    // The queue is still filled from the call above, so an empty result shows that
    // brk_from_surface replaces the queue and does not append to it.
    surf empty {};
    EXPECT_EQ(brk_from_surface(&empty), 0);
    EXPECT_TRUE(lf_state.pending_brk.empty());
}

} // namespace kw_tin_breakline_test
using namespace kw_tin_breakline_test;

namespace kw_tin_breakline_test {

TEST_F(TinBreaklineTest, CrossingPointsTakeZAlongTheSegment)
{
    // Three pairs of points on either side of y = 0, near x = 2.5, 5 and 7.4, give edges that
    // cross the breakline. Their z is 0, so a height taken from them would show.
    UsePoints({ { 2.5, 1, 0 }, { 2.6, -1, 0 }, { 5, 1.1, 0 }, { 5.1, -0.9, 0 }, { 7.5, 1, 0 }, { 7.3, -1.2, 0 } });
    AddBreakline({ { 0, 0, 2 }, { 10, 0, 4 } });
    ASSERT_EQ(tin_build_brk(), 0);
    ExpectPiecesAreEdges();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0].size(), 5u); // three or more crossings
    for (const lf_point& v : lines[0]) {
        EXPECT_NEAR(v.y, 0.0, 1e-12);
        // z rises from 2 to 4 over a length of 10, so a crossing at x = 5 must have z 3.
        EXPECT_NEAR(v.z, 2 + 0.2 * v.x, 1e-9);
    }
    // Sorted along the segment.
    EXPECT_TRUE(std::is_sorted(lines[0].begin(), lines[0].end(), [](const lf_point& a, const lf_point& b) { return a.x < b.x; }));
}

} // namespace kw_tin_breakline_test
using namespace kw_tin_breakline_test;
