// Draping plan lines onto a TIN: the segment-against-edge cases, one vertex
// per crossed edge on a linear TIN, a segment along an edge, the sampling
// rule, and the subdivision of arcs.
#include "SurfaceOperandFixture.h"
#include "surfaces/engine/surf_drape.h"

namespace kw_drape_test {

// Checks draping at two levels: the pure segment-against-edge routine on its own, then whole
// segments and arcs laid over a small TIN. The TIN tests call UsePlane first, which triangulates,
// selects linear draping and points the output at the fixture's vector; Drape then empties that
// vector, runs one segment and hands back a copy. Sampling tests change dorder after UsePlane,
// because UsePlane sets it to 0. A segment's start is among the emitted points but its end is not,
// so the expected counts are one lower than the vertices of the finished line.
class DrapeTest : public SurfaceOperandFixture {
protected:
    // A TIN of a plane z = x + 2y on points that are not cocircular.
    void UsePlane()
    {
        // Every z satisfies the plane, e.g. (4, 6) gives 4 + 12 = 16, so linear interpolation
        // returns x + 2y whichever triangles retin picks.
        UsePoints({ { 0, 0, 0 }, { 10, 0, 10 }, { 0, 10, 20 }, { 11, 11, 33 }, { 4, 6, 16 } });
        ASSERT_EQ(retin(), 0);
        lf_opt.dorder = 0; // linear: crossings of the edges
        drape_set_target(&collected);
    }
    std::vector<lf_point> Drape(lf_point from, lf_point to)
    {
        // The target stays set between calls, so without this the points of an earlier drape would
        // be counted again.
        collected.clear();
        long count = 0;
        EXPECT_EQ(drape_segment(from, to, true, &count, false), 0);
        EXPECT_EQ(count, static_cast<long>(collected.size()));
        return collected;
    }
    std::vector<lf_point> collected;
};

TEST_F(DrapeTest, SegmentAgainstEdgeCases)
{
    // The segment runs along y = 0 with z equal to x, so a hit must have y 0, and its z on the
    // segment can be told from its z on the edge.
    const lf_point s { 0, 0, 0 }, e { 10, 0, 10 };
    struct Case {
        const char* name;
        lf_point p, q;
        int result, kind;
        double x, edge_z;
    } cases[] = {
        { "same segment", { 10, 0, 5 }, { 0, 0, 7 }, -1, 6, 0, 0 },
        { "start at P", { 0, 0, 3 }, { 0, 5, 4 }, 2, 1, 0, 3 },
        { "start at Q", { 0, 5, 4 }, { 0, 0, 3 }, 2, 2, 0, 3 },
        { "end at P", { 10, 0, 3 }, { 10, 5, 4 }, 2, 3, 10, 3 },
        { "end at Q", { 10, 5, 4 }, { 10, 0, 3 }, 2, 4, 10, 3 },
        { "overlap", { 2, 0, 1 }, { 20, 0, 1 }, -1, 5, 2, 1 },
        { "covering", { -5, 0, 1 }, { 20, 0, 1 }, -1, 6, 0, 0 },
        { "apart on the line", { 12, 0, 1 }, { 20, 0, 1 }, 0, 0, 0, 0 },
        { "P on the segment", { 4, 0, 9 }, { 4, 5, 1 }, 4, 7, 4, 9 },
        { "Q on the segment", { 4, 5, 1 }, { 4, 0, 9 }, 6, 8, 4, 9 },
        { "crossing", { 5, -5, 0 }, { 5, 5, 10 }, 6, 11, 5, 5 },
        { "crossing at a quarter", { 5, -1, 0 }, { 5, 3, 8 }, 6, 11, 5, 2 },
        { "same side", { 5, 1, 0 }, { 5, 5, 10 }, 0, 0, 0, 0 },
        { "beyond the end", { 15, -5, 0 }, { 15, 5, 10 }, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lf_seg_hit hit = seg_edge_intersect(s, e, c.p, c.q);
        EXPECT_EQ(hit.result, c.result);
        EXPECT_EQ(hit.kind, c.kind);
        // A result of 0 means no contact, and the point is then not compared. For collinear
        // overlaps (-1) the point is where the shared stretch begins: 2 for an edge from 2 to 20,
        // 0 for one that covers the segment.
        if (c.result != 0) {
            EXPECT_NEAR(hit.x.x, c.x, 1e-12);
            EXPECT_EQ(hit.x.y, 0);
        }
        // The edge's own z is compared only for single-point hits. In the quarter case the edge
        // climbs from 0 at y = -1 to 8 at y = 3, so at y = 0 it is 8 / 4 = 2.
        if (c.result > 0) {
            EXPECT_NEAR(hit.edge_z, c.edge_z, 1e-12);
        }
    }
    const lf_seg_hit overlap = seg_edge_intersect(s, e, { 2, 0, 1 }, { 20, 0, 1 });
    EXPECT_EQ(overlap.y.x, 10) << "the segment's end where the edge runs past it";
    // The crossing's z along the segment.
    EXPECT_NEAR(seg_edge_intersect(s, e, { 5, -5, 0 }, { 5, 5, 10 }).x.z, 5, 1e-12);
}

TEST_F(DrapeTest, AStraightSegmentGetsOneVertexPerCrossedEdge)
{
    UsePlane();
    // Both ends are given z 0, so the heights checked below can only come from the surface.
    const std::vector<lf_point> points = Drape({ 1, 3, 0 }, { 9, 4, 0 });
    ASSERT_GE(points.size(), 2u);
    for (const lf_point& p : points)
        EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-9) << p.x << "," << p.y;
    // Each crossing lies on an edge of the TIN.
    size_t on_edges = 0;
    const surf* s = csrf;
    for (size_t k = 1; k < points.size(); ++k) {
        bool on = false;
        // Node r's neighbours occupy line[linex[r - 1]] up to linex[r]; starting at 1 keeps the
        // unsigned r - 1 from wrapping.
        for (uint32_t r = 1; r < s->np; ++r)
            for (uint32_t j = s->linex[r - 1]; j < s->linex[r]; ++j) {
                const lf_point& a = s->point[r];
                const lf_point& b = s->point[s->line[j]];
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double cross = dx * (points[k].y - a.y) - dy * (points[k].x - a.x);
                const double along = dx * (points[k].x - a.x) + dy * (points[k].y - a.y);
                // A point is on the edge when its cross product is nearly zero and its projection
                // falls between the ends, that is between 0 and the squared edge length.
                on = on || (std::fabs(cross) < 1e-9 && along >= 0 && along <= dx * dx + dy * dy);
            }
        on_edges += on;
    }
    // The start is skipped. The end (9, 4) lies inside a triangle, so emitting it would break this
    // equality as well.
    EXPECT_EQ(on_edges, points.size() - 1) << "no samples in between";
    EXPECT_EQ(points.front().x, 1);
}

TEST_F(DrapeTest, ASegmentAlongAnEdgeYieldsTheEdgesEnds)
{
    UsePlane();
    // The line overshoots the hull edge from (0, 0) to (10, 0) by 2 on both sides: the start is
    // kept although it is off the surface, then come the edge's two ends.
    const std::vector<lf_point> points = Drape({ -2, 0, 0 }, { 12, 0, 0 });
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, -2);
    EXPECT_EQ(points[1].x, 0);
    EXPECT_EQ(points[2].x, 10);
    EXPECT_EQ(points[2].z, 10);
    drape_set_only_on_surface(true);
    EXPECT_EQ(Drape({ -2, 0, 0 }, { 12, 0, 0 }).size(), 2u) << "the start off the surface is left out";
}

TEST_F(DrapeTest, AVertexOnTheSegmentAddsNoVertexOfItsOwn)
{
    UsePlane();
    // (4, 6) is a TIN vertex on this line.
    for (const lf_point& p : Drape({ 1, 6, 0 }, { 9, 6, 0 })) {
        EXPECT_FALSE(p.x == 4 && p.y == 6);
        EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-9);
    }
}

TEST_F(DrapeTest, SamplingEmitsPointsAtTheStepFromOneAndOneTenthSteps)
{
    UsePlane();
    lf_opt.dorder = 1; // not linear: sampled
    drape_set_step(1.0);
    struct Case {
        double length;
        size_t points;
    } cases[] = { { 1.05, 1 }, { 1.15, 2 }, { 2.05, 2 }, { 2.15, 3 }, { 0, 1 } };
    // Another sample is added only while more than about 1.1 steps remain. Length 2.05 gives the
    // start and one sample, as the 1.05 left is too short; 2.15 leaves 1.15 and gets a second.
    // Length 0 still yields its start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Drape({ 2, 2, 0 }, { 2 + c.length, 2, 0 }).size(), c.points);
    }
    drape_set_step(0.0);
    EXPECT_EQ(Drape({ 2, 2, 0 }, { 8, 2, 0 }).size(), 1u) << "no step: nothing in between";
}

TEST_F(DrapeTest, AHalfCircleIsCutUntilEachPieceIsFlatAndShort)
{
    UsePlane();
    lf_opt.dorder = 1;
    struct Case {
        double step;
        size_t pieces;
    } cases[] = { { 100, 4 }, { 1.0, 4 }, { 0.5, 8 }, { 0.3, 16 } };
    // A bulge of 1 is a half circle, here about 6.28 long. Even a step of 100 leaves four pieces
    // of 45 degrees, so flatness sets that minimum; smaller steps double the number to 8 and 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        drape_set_step(c.step);
        collected.clear();
        lf_point end { 7, 5, 0 };
        long count = 0;
        // Each straight piece is sampled too, so count the piece ends: the
        // points on the circle round (5, 5) of radius 2.
        ASSERT_TRUE(drape_arc({ 3, 5, 0 }, end, 1.0, true, &count, false));
        EXPECT_EQ(end.x, 7);
        // Samples inside a piece lie on its chord, hence nearer the centre than 2, so the radius
        // test picks out the piece starts alone.
        size_t on_circle = 0;
        for (const lf_point& p : collected)
            on_circle += std::fabs(std::hypot(p.x - 5, p.y - 5) - 2) < 1e-9;
        EXPECT_EQ(on_circle, c.pieces) << "the piece starts; the end is the caller's";
        // Counter-clockwise from (3, 5) to (7, 5) runs below the centre.
        for (const lf_point& p : collected)
            EXPECT_LE(p.y, 5 + 1e-9);
    }
}

} // namespace kw_drape_test
using namespace kw_drape_test;
