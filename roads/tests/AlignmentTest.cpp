// Stationing along an alignment. Expected values come from the test's own
// line, circle and clothoid formulas, never from the elements' code.
#include "roads/tests/RoadTestSupport.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "platform/base/Collections.h"
#include "model/LandXmlRootCollections.h"
#include "shell/KestrelwickApp.h"
#include "stakeout/CStakeController.h"

#include <gtest/gtest.h>

#include <random>

using namespace road_test;

namespace kw_alignment_test {

cogo_point_rec Rec(double east, double north)
{
    cogo_point_rec p;
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    return p;
}

// A dense polyline of the road by the test's own formulas, with the
// distance along at each vertex.
struct Polyline {
    std::vector<Plane> points;
    std::vector<double> along;

    void Add(Plane p, double distance)
    {
        points.push_back(p);
        along.push_back(distance);
    }
    // Station (distance along) and signed offset (right positive) of the
    // nearest point, brute force; `interior` false when that is an end.
    void Nearest(Plane q, double& distance, double& offset, bool& interior) const
    {
        double best = INFINITY;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Plane a = points[i], b = points[i + 1];
            const double dx = b.east - a.east, dy = b.north - a.north;
            const double len2 = dx * dx + dy * dy;
            double t = ((q.east - a.east) * dx + (q.north - a.north) * dy) / len2;
            t = std::clamp(t, 0.0, 1.0);
            const double fx = a.east + t * dx, fy = a.north + t * dy;
            const double d = std::hypot(q.east - fx, q.north - fy);
            if (d < best) {
                best = d;
                distance = along[i] + t * (along[i + 1] - along[i]);
                // Right of travel: cross of direction and (q - foot) negative.
                const double cross = dx * (q.north - fy) - dy * (q.east - fx);
                offset = cross < 0 ? d : -d;
                interior = !((i == 0 && t == 0.0) || (i + 2 == points.size() && t == 1.0));
            }
        }
    }
};

class AlignmentTest : public RoadTest {
protected:
    // POB (E 1000, N 5000), staStart 1000: a line 100 north, a cw curve
    // R 200 delta 30, a line 100.
    void BuildHandWorked()
    {
        alignment.SetStaStart(1000.0);
        geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
        alignment.GetCoordGeomCollection()->AddTail(geometry);
        const cogo_point_rec a = Rec(1000, 5000), b = Rec(1000, 5100);
        const cogo_point_rec centre = Rec(1200, 5100);
        const Plane end = Toward({ 1200, 5100 }, 300.0, 200.0);
        const cogo_point_rec c = Rec(end.east, end.north);
        const Plane last = Toward(end, 30.0, 100.0);
        const cogo_point_rec d = Rec(last.east, last.north);
        AddLine(a, b);
        auto* curve = new CCurve(geometry);
        curve->SetFromPoints(&b, &centre, &c, 1);
        curve->SolveFromPoints();
        geometry->GetGeometry().AddTail(curve);
        AddLine(c, d);
    }
    CLine* AddLine(const cogo_point_rec& a, const cogo_point_rec& b)
    {
        auto* line = new CLine(geometry);
        line->SetFromPoints(&a, &b);
        geometry->GetGeometry().AddTail(line);
        return line;
    }
    CAlignment alignment;
    CCoordGeom* geometry = nullptr;
};

TEST_F(AlignmentTest, HandWorkedStationsAndOffsets)
{
    BuildHandWorked();
    const double arc = 200.0 * 30.0 * kRad;
    EXPECT_NEAR(alignment.StationAtElementEnd(3), 1000.0 + 200.0 + arc, 1e-6);
    EXPECT_NEAR(1000.0 + 200.0 + arc, 1304.7198, 1e-4);

    const Plane curveEnd = Toward({ 1200, 5100 }, 300.0, 200.0);
    struct Case {
        double station, offset;
        Plane expected;
    };
    const Case cases[] = {
        // 50 along the curve, 5 right: radius 195 at 270 + 50/200 rad.
        { 1150.0, 5.0, Toward({ 1200, 5100 }, 270.0 + 50.0 / 200.0 / kRad, 195.0) },
        // 20 along the last line (azimuth 30), 3 left.
        { 1100.0 + arc + 20.0, -3.0, Toward(Toward(curveEnd, 30.0, 20.0), 300.0, 3.0) },
        { 1100.0 + arc + 70.0, -3.0, Toward(Toward(curveEnd, 30.0, 70.0), 300.0, 3.0) },
        { 1050.0, 2.0, { 1002.0, 5050.0 } },
        // At the joint, the earlier element (the first line's end).
        { 1100.0, 1.0, { 1001.0, 5100.0 } },
    };
    for (const Case& c : cases) {
        cogo_point_rec p = Rec(0, 0);
        ASSERT_EQ(alignment.PointAtStation(&p, c.station, c.offset, 1), 1) << c.station;
        EXPECT_NEAR(p.east, c.expected.east, 1e-4) << c.station;
        EXPECT_NEAR(p.north, c.expected.north, 1e-4) << c.station;
        double station = 0, offset = 0;
        ASSERT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &p, 1), 1);
        EXPECT_NEAR(station, c.station, 1e-4);
        EXPECT_NEAR(offset, c.offset, 1e-4);
    }
    // The figures the road was specified by.
    cogo_point_rec p = Rec(0, 0);
    alignment.PointAtStation(&p, 1150.0, 5.0, 1);
    EXPECT_NEAR(p.east, 1011.0621, 1e-4);
    EXPECT_NEAR(p.north, 5148.2438, 1e-4);
    alignment.PointAtStation(&p, 1224.7198, -3.0, 1);
    EXPECT_NEAR(p.east, 1034.1968, 1e-4);
    EXPECT_NEAR(p.north, 5218.8205, 1e-4);

    // Before the start: the first line's extension unless strict.
    ASSERT_EQ(alignment.PointAtStation(&p, 995.0, 0.0, 0), 1);
    EXPECT_NEAR(p.north, 4995.0, 1e-9);
    EXPECT_EQ(alignment.PointAtStation(&p, 995.0, 0.0, 1), 0);
    cogo_point_rec before = Rec(1000.0, 4990.0);
    double station = 0, offset = 0;
    EXPECT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &before, 1), 0);
    EXPECT_EQ(station, CGeomElement::kNoValue);
    ASSERT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &before, 0), 1);
    EXPECT_NEAR(station, 990.0, 1e-9);

    EXPECT_NEAR(alignment.NormalAzimuthAtStation(1050.0), 90.0, 1e-9);
    EXPECT_EQ(alignment.ElementIndexAtStation(1000.0), 0);
    EXPECT_EQ(alignment.ElementIndexAtStation(1100.0005), 0);
    EXPECT_EQ(alignment.ElementIndexAtStation(1100.002), 1);
    EXPECT_EQ(alignment.ElementIndexAtStation(1400.0), -1);
}

TEST_F(AlignmentTest, StationEquations)
{
    alignment.GetStationEquations().push_back({ 150.0, 200.0 });
    struct Case {
        double station, distance;
    };
    for (const Case& c : { Case { 250.0, 200.0 }, Case { 120.0, 120.0 } })
        EXPECT_DOUBLE_EQ(alignment.StationToDistance(c.station), c.distance);
    EXPECT_DOUBLE_EQ(alignment.DistanceToStation(180.0), 230.0);
    alignment.GetStationEquations().clear();
    alignment.SetStaStart(50.0);
    EXPECT_DOUBLE_EQ(alignment.StationToDistance(100.0), 50.0);
}

TEST_F(AlignmentTest, NoGeometryAnswersNothing)
{
    cogo_point_rec p = Rec(0, 0);
    double station = 1, offset = 1;
    EXPECT_EQ(alignment.PointAtStation(&p, 0.0, 0.0, 0), 0);
    EXPECT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &p, 0), 0);
    EXPECT_EQ(alignment.ElementIndexAtStation(0.0), -1);
    EXPECT_EQ(alignment.StationAtElementEnd(1), CGeomElement::kNoValue);
    EXPECT_EQ(alignment.ElementAt(0), nullptr);
    EXPECT_EQ(alignment.IntersectBearing(&p, 0.0, &p, nullptr), 0);
}

TEST_F(AlignmentTest, TiesKeepTheEarlierElement)
{
    // Two lines meeting at a right angle; a point on the bisector of the
    // outside corner has equal offsets to both extensions but lies on
    // neither element; one inside the corner at equal distances picks the
    // first.
    alignment.SetStaStart(0.0);
    geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
    alignment.GetCoordGeomCollection()->AddTail(geometry);
    AddLine(Rec(0, 0), Rec(0, 100));
    AddLine(Rec(0, 100), Rec(100, 100));
    cogo_point_rec inside = Rec(10, 90);
    double station = 0, offset = 0;
    ASSERT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &inside, 1), 1);
    EXPECT_NEAR(station, 90.0, 1e-9);
    EXPECT_NEAR(offset, 10.0, 1e-9);
}

TEST_F(AlignmentTest, IntersectBearingTakesCrossingsOnTheElementOnly)
{
    BuildHandWorked();
    // Due east from (900, 5050) crosses the first line at (1000, 5050).
    cogo_point_rec from = Rec(900, 5050), first = Rec(0, 0), second = Rec(0, 0);
    ASSERT_GT(alignment.IntersectBearing(&from, 90.0, &first, &second), 0);
    EXPECT_NEAR(first.east, 1000.0, 1e-6);
    EXPECT_NEAR(first.north, 5050.0, 1e-6);
    // Due east at N 5300 meets the curve's circle (beyond the arc) and the
    // first line's extension, but no element: nothing.
    from = Rec(900, 5290);
    EXPECT_EQ(alignment.IntersectBearing(&from, 90.0, &first, &second), 0);
}

TEST_F(AlignmentTest, RechainingFollowsOnAndCountsChains)
{
    CCgPoints points(&theLandXmlDocument);
    theLandXmlDocument.SetProjectPoints(&points);
    auto point = [&](const char* id, double e, double n) {
        auto* p = new CCgPoint(&points);
        p->SetName(id);
        p->SetX(e);
        p->SetY(n);
        points.GetPointMap().SetAt(id, p);
    };
    point("P1", 0, 100);
    point("P2", 0, 150);
    point("P3", 30, 190); // the chain ends heading azimuth 36.87
    alignment.SetStaStart(1000.0);
    alignment.SetStartPoint(MakePoint<CStart>(0.0, 0.0));
    geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
    alignment.GetCoordGeomCollection()->AddTail(geometry);
    CLine* first = AddLine(Rec(0, 0), Rec(0, 100));
    auto* chain = new CChain(geometry);
    chain->GetPointIds() = { "P1", "P2", "P3" };
    geometry->GetGeometry().AddTail(chain);
    // A line 20 long, far away: it must follow on from the chain's end.
    CLine* after = AddLine(Rec(500, 500), Rec(500, 520));

    const double chainLength = 50.0 + 50.0;
    EXPECT_NEAR(alignment.RechainElements(nullptr), 1000.0 + 100.0 + chainLength + 20.0, 1e-9);
    EXPECT_NEAR(first->GetStaStart(), 1000.0, 1e-9);
    EXPECT_NEAR(after->GetStaStart(), 1200.0, 1e-9);
    cogo_point_rec s, e;
    ASSERT_TRUE(GeomPointRecord(after->GetStart(), &s));
    ASSERT_TRUE(GeomPointRecord(after->GetEnd(), &e));
    EXPECT_NEAR(s.east, 30.0, 1e-9);
    EXPECT_NEAR(s.north, 190.0, 1e-9);
    // PointAtStation agrees with the stations rechaining gave.
    cogo_point_rec p = Rec(0, 0);
    ASSERT_EQ(alignment.PointAtStation(&p, 1200.0, 0.0, 1), 1);
    EXPECT_NEAR(p.east, 30.0, 1e-6);
    EXPECT_NEAR(p.north, 190.0, 1e-6);
    theLandXmlDocument.SetProjectPoints(nullptr);
}

TEST_F(AlignmentTest, RechainingFromTheSecondElementLeavesTheFirstTwo)
{
    alignment.SetStaStart(0.0);
    alignment.SetStartPoint(MakePoint<CStart>(5.0, 5.0));
    geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
    alignment.GetCoordGeomCollection()->AddTail(geometry);
    CLine* a = AddLine(Rec(0, 0), Rec(0, 10));
    CLine* b = AddLine(Rec(0, 20), Rec(0, 30));
    CLine* c = AddLine(Rec(50, 50), Rec(50, 60));
    EXPECT_NEAR(alignment.RechainElements(b), 30.0, 1e-9);
    cogo_point_rec s;
    ASSERT_TRUE(GeomPointRecord(a->GetStart(), &s));
    EXPECT_NEAR(s.east, 0.0, 1e-12);
    ASSERT_TRUE(GeomPointRecord(b->GetStart(), &s));
    EXPECT_NEAR(s.north, 20.0, 1e-12);
    ASSERT_TRUE(GeomPointRecord(c->GetStart(), &s));
    EXPECT_NEAR(s.east, 0.0, 1e-9);
    EXPECT_NEAR(s.north, 30.0, 1e-9);
    EXPECT_NEAR(c->GetStaStart(), 20.0, 1e-9);
}

TEST_F(AlignmentTest, StationOffsetAgreesWithBruteForceNearestPoint)
{
    BuildHandWorked();
    Polyline road;
    double d = 0.0;
    for (int i = 0; i <= 1000; ++i)
        road.Add({ 1000.0, 5000.0 + i * 0.1 }, i * 0.1);
    d = 100.0;
    const double arc = 200.0 * 30.0 * kRad;
    // Fine chords: the foot of an offset point on a chord moves along by
    // the offset times half the chord's angle (under 0.0005 at 50 m here).
    const int arcSteps = 30000;
    for (int i = 1; i <= arcSteps; ++i) {
        const double s = arc * i / arcSteps;
        road.Add(Toward({ 1200, 5100 }, 270.0 + s / 200.0 / kRad, 200.0), d + s);
    }
    d += arc;
    const Plane curveEnd = Toward({ 1200, 5100 }, 300.0, 200.0);
    for (int i = 1; i <= 1000; ++i)
        road.Add(Toward(curveEnd, 30.0, i * 0.1), d + i * 0.1);

    std::mt19937 random(63);
    int compared = 0;
    for (int n = 0; n < 1000; ++n) {
        const size_t at = std::uniform_int_distribution<size_t>(0, road.points.size() - 1)(random);
        const double bearing = std::uniform_real_distribution<double>(0.0, 360.0)(random);
        const double r = std::uniform_real_distribution<double>(0.0, 50.0)(random);
        const Plane q = Toward(road.points[at], bearing, r);
        double expectedDistance = 0, expectedOffset = 0;
        bool interior = false;
        road.Nearest(q, expectedDistance, expectedOffset, interior);
        if (!interior)
            continue;
        cogo_point_rec p = Rec(q.east, q.north);
        double station = 0, offset = 0;
        ASSERT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &p, 1), 1) << q.east << " " << q.north;
        EXPECT_NEAR(station, 1000.0 + expectedDistance, 0.001) << q.east << " " << q.north;
        EXPECT_NEAR(offset, expectedOffset, 0.001) << q.east << " " << q.north;
        ++compared;
    }
    EXPECT_GT(compared, 800);
}

TEST_F(AlignmentTest, RoadSetsOwnTheirRoadsAndWriteThemInNameOrder)
{
    auto* set = new CAlignments();
    set->SetName("Main");
    auto* b = new CAlignment();
    b->AttachToRoadSet(set, "B & <\"b\">");
    auto* a = new CAlignment();
    a->AttachToRoadSet(set, "A");
    EXPECT_EQ(set->Find("A"), a);
    EXPECT_EQ(a->GetParent(), set);
    const std::string xml = landxml_test::XmlOf(*set);
    EXPECT_EQ(xml,
        "<Alignments name=\"Main\"><Alignment name=\"A\"><CoordGeom></CoordGeom></Alignment>"
        "<Alignment name=\"B &amp; &lt;&quot;b&quot;&gt;\"><CoordGeom></CoordGeom></Alignment></Alignments>");
    delete set; // frees both roads (the leak checker watches)
}

} // namespace kw_alignment_test
using namespace kw_alignment_test;

namespace kw_alignment_test {

TEST_F(AlignmentTest, SpiralRoadStationOffsetAgreesWithBruteForce)
{
    // Line 100 north from (1000, 5000); entry spiral 60 into R 300 cw; the
    // circle for 50; exit spiral 60 out of R 300; line 100.
    const double R = 300.0, Ls = 60.0, Lc = 50.0;
    alignment.SetStaStart(0.0);
    geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
    alignment.GetCoordGeomCollection()->AddTail(geometry);
    AddLine(Rec(1000, 5000), Rec(1000, 5100));
    auto spiralFrom = [&](double east, double north, double dir, bool entry) {
        auto* spiral = new CSpiral(geometry);
        spiral->CreatePoints();
        spiral->GetStart()->SetEasting(east);
        spiral->GetStart()->SetNorthing(north);
        spiral->SetLength(Ls);
        if (entry) {
            spiral->SetRadiusEnd(R);
        } else {
            spiral->SetRadiusStartInfinite(false);
            spiral->SetRadiusStart(R);
            spiral->SetRadiusEndInfinite(true);
        }
        spiral->SetDirStart(dir);
        spiral->SetRot(CSpiral::kClockwise);
        EXPECT_EQ(spiral->Solve(), 1);
        geometry->GetGeometry().AddTail(spiral);
        return spiral;
    };
    CSpiral* entry = spiralFrom(1000, 5100, 0.0, true);
    // The curve on from the entry spiral's end, centre to the right.
    const double dirCurve = entry->GetDirEnd();
    const Plane pc { entry->GetEnd()->GetEasting(), entry->GetEnd()->GetNorthing() };
    const Plane centre = Toward(pc, dirCurve + 90.0, R);
    const Plane pt = Toward(centre, dirCurve - 90.0 + Lc / R / kRad, R);
    const cogo_point_rec s = Rec(pc.east, pc.north), c = Rec(centre.east, centre.north), e = Rec(pt.east, pt.north);
    auto* curve = new CCurve(geometry);
    curve->SetFromPoints(&s, &c, &e, 1);
    curve->SolveFromPoints();
    geometry->GetGeometry().AddTail(curve);
    CSpiral* exit = spiralFrom(pt.east, pt.north, dirCurve + Lc / R / kRad, false);
    const Plane last { exit->GetEnd()->GetEasting(), exit->GetEnd()->GetNorthing() };
    const Plane lastEnd = Toward(last, exit->GetDirEnd(), 100.0);
    AddLine(Rec(last.east, last.north), Rec(lastEnd.east, lastEnd.north));

    // The test's own road: headings integrated along the clothoids.
    Polyline road;
    Plane at { 1000.0, 5000.0 };
    double d = 0.0;
    road.Add(at, d);
    for (int i = 1; i <= 1000; ++i)
        road.Add({ 1000.0, 5000.0 + i * 0.1 }, i * 0.1);
    at = { 1000.0, 5100.0 };
    d = 100.0;
    double heading = 0.0; // degrees
    const double h = 0.001;
    auto run = [&](double length, auto curvatureAt) {
        const int steps = static_cast<int>(std::lround(length / h));
        for (int i = 0; i < steps; ++i) {
            const double mid = (i + 0.5) * h;
            // Heading at the step's middle from the curvature's integral.
            const double theta = heading + curvatureAt(mid) / kRad;
            at = Toward(at, theta, h);
            if ((i + 1) % 4 == 0 || i + 1 == steps)
                road.Add(at, d + (i + 1) * h);
        }
        heading += curvatureAt(length) / kRad;
        d += length;
    };
    // Integrals of the curvature from the start of each piece.
    run(Ls, [&](double s) { return s * s / (2.0 * R * Ls); });
    run(Lc, [&](double s) { return s / R; });
    run(Ls, [&](double s) { return (s - s * s / (2.0 * Ls)) / R; });
    for (int i = 1; i <= 1000; ++i)
        road.Add(Toward(at, heading, i * 0.1), d + i * 0.1);
    // The product's road ends where the test's does.
    EXPECT_NEAR(lastEnd.east, road.points.back().east, 0.001);
    EXPECT_NEAR(lastEnd.north, road.points.back().north, 0.001);

    std::mt19937 random(64);
    int compared = 0;
    for (int n = 0; n < 300; ++n) {
        const size_t index = std::uniform_int_distribution<size_t>(0, road.points.size() - 1)(random);
        const Plane q = Toward(road.points[index], std::uniform_real_distribution<double>(0.0, 360.0)(random),
            std::uniform_real_distribution<double>(0.0, 50.0)(random));
        double expectedDistance = 0, expectedOffset = 0;
        bool interior = false;
        road.Nearest(q, expectedDistance, expectedOffset, interior);
        if (!interior)
            continue;
        cogo_point_rec p = Rec(q.east, q.north);
        double station = 0, offset = 0;
        ASSERT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &p, 1), 1) << q.east << " " << q.north;
        EXPECT_NEAR(station, expectedDistance, 0.001) << q.east << " " << q.north;
        EXPECT_NEAR(offset, expectedOffset, 0.001) << q.east << " " << q.north;
        ++compared;
    }
    EXPECT_GT(compared, 200);
}

} // namespace kw_alignment_test
using namespace kw_alignment_test;

namespace kw_alignment_test {

TEST_F(AlignmentTest, AHeldElementOutlivesItsListAndCopiesAreOwnedByTheCopy)
{
    BuildHandWorked();
    std::shared_ptr<CGeomElement> held = geometry->GetGeometry().Share(1);
    ASSERT_NE(held, nullptr);
    const double length = held->GetLength();

    // The editor's working copy: same kinds and lengths, parented by the copy.
    CCoordGeom copy(alignment.GetCoordGeomCollection());
    copy.SetName("work");
    copy.CopyFrom(*geometry);
    ASSERT_EQ(copy.GetGeometry().GetCount(), 3);
    EXPECT_NEAR(copy.GetLength(), geometry->GetLength(), 1e-9);
    EXPECT_EQ(copy.GetGeometry().GetAt(1)->GetParent(), &copy);
    EXPECT_NE(copy.GetGeometry().GetAt(1), held.get());
    // Putting the copy back empties the list the element came from.
    geometry->CopyFrom(copy);
    EXPECT_EQ(geometry->GetName(), CString("work"));
    EXPECT_NE(geometry->GetGeometry().GetAt(1), held.get());
    // The element still answers (the leak and address checkers watch).
    EXPECT_EQ(held->GetLength(), length);
}

TEST_F(AlignmentTest, AValidStartNeedsAStationAndAPlacedPoint)
{
    CCgPoints points(&theLandXmlDocument);
    theLandXmlDocument.SetProjectPoints(&points);
    auto* p = new CCgPoint(&points);
    p->SetName("S");
    p->SetX(1.0);
    p->SetY(2.0);
    points.GetPointMap().SetAt("S", p);
    struct Case {
        bool staStart;
        int start; // 0 none, 1 coordinates, 2 pntRef to S, 3 pntRef to nothing
        bool valid;
    };
    const Case cases[] = {
        { false, 1, false },
        { true, 0, false },
        { true, 1, true },
        { true, 2, true },
        { true, 3, false },
    };
    for (const Case& c : cases) {
        CAlignment road;
        if (c.staStart)
            road.SetStaStart(0.0);
        if (c.start == 1)
            road.SetStartPoint(MakePoint<CStart>(1.0, 2.0));
        if (c.start >= 2) {
            auto* start = new CStart();
            start->SetPntRef(c.start == 2 ? "S" : "none");
            road.SetStartPoint(start);
        }
        EXPECT_EQ(road.HasValidStart(), c.valid) << c.staStart << " " << c.start;
    }
    theLandXmlDocument.SetProjectPoints(nullptr);
}

} // namespace kw_alignment_test
using namespace kw_alignment_test;

namespace kw_alignment_test {

TEST_F(AlignmentTest, CrossSectionsByStationAndTheirSurfaceLabels)
{
    CStringArray labels;
    EXPECT_EQ(alignment.ListCrossSectionSurfaces(labels), 0);
    auto section = [&](double sta, std::initializer_list<std::pair<const char*, const char*>> surfaces) {
        auto* made = alignment.GetCrossSects()->Add(new CCrossSect());
        made->SetSta(sta);
        for (const auto& [name, desc] : surfaces) {
            auto* surface = made->AddSurface(new CCrossSectSurf());
            surface->SetName(name);
            if (desc != nullptr)
                surface->SetDesc(desc);
        }
        return made;
    };
    CCrossSect* first = section(100.0, { { "EG", nullptr }, { "FG", "design" } });
    section(100.0, { { "EG", nullptr } });
    CCrossSect* later = section(120.0, { { "EG", nullptr }, { "Sub", nullptr } });
    EXPECT_EQ(alignment.FindCrossSectAtStation(100.0), first);
    EXPECT_EQ(alignment.FindCrossSectAtStation(120.0), later);
    EXPECT_EQ(alignment.FindCrossSectAtStation(120.0001), nullptr);
    labels.Add("Sub");
    ASSERT_EQ(alignment.ListCrossSectionSurfaces(labels), 3);
    EXPECT_EQ(labels[0], CString("Sub"));
    EXPECT_EQ(labels[1], CString("EG"));
    EXPECT_EQ(labels[2], CString("FG (design)"));
}

// An alignment as the editors make it (a tangent typed 500, a curve of
// radius 800.5 and length 300, an entry spiral of 150 into radius 600, a
// tangent of 200), each element joined to the one before with its
// direction, under combined scale factors 1, 0.99996 and 0.9996 with the
// option on: one rule for every element, the grid as the file holds it.
// Points 0.01 either side of every joint lie 0.02 apart, the joint's
// station gives one point from both sides, and every radius is its
// start-to-centre distance, also as written.
TEST_F(AlignmentTest, OneGridRuleForEveryElementUnderAScaleFactor)
{
    app.GetStakeController()->SetCalculateDirections(1);
    for (const double k : { 1.0, 0.99996, 0.9996 }) {
        SCOPED_TRACE(k);
        cogo_set_scale_factor(k);
        cogo_set_scale_factor_option(1);
        CAlignment road;
        road.SetStaStart(1000.0);
        road.SetStartPoint(MakePoint<CStart>(2000.0, 3000.0));
        auto* elements = new CCoordGeom(road.GetCoordGeomCollection());
        road.GetCoordGeomCollection()->AddTail(elements);
        auto* first = new CLine(elements);
        first->CreatePoints();
        first->SetDir(40.0);
        first->SetLength(500.0);
        elements->GetGeometry().AddTail(first);
        auto* curve = new CCurve(elements);
        curve->CreatePoints();
        curve->SetRadius(800.5);
        curve->SetLength(300.0);
        elements->GetGeometry().AddTail(curve);
        auto* spiral = new CSpiral(elements);
        spiral->CreatePoints();
        spiral->SetRadiusStartInfinite(true);
        spiral->SetRadiusEnd(600.0);
        spiral->SetLength(150.0);
        elements->GetGeometry().AddTail(spiral);
        auto* last = new CLine(elements);
        last->CreatePoints();
        last->SetLength(200.0);
        elements->GetGeometry().AddTail(last);
        const double end = road.RechainElements(nullptr);
        EXPECT_NEAR(end, 1000.0 + 500.0 + 300.0 + 150.0 + 200.0, 1e-9);

        // The tangent typed 500 ends 500 from its start on the grid.
        cogo_point_rec a = Rec(0, 0), b = Rec(0, 0);
        ASSERT_TRUE(GeomPointRecord(first->GetStart(), &a));
        ASSERT_TRUE(GeomPointRecord(first->GetEnd(), &b));
        EXPECT_NEAR(std::hypot(b.east - a.east, b.north - a.north), 500.0, 1e-9);
        // The radius is the distance from the curve's start to its centre.
        ASSERT_TRUE(GeomPointRecord(curve->GetStart(), &a));
        ASSERT_TRUE(GeomPointRecord(curve->GetCenter(), &b));
        EXPECT_NEAR(std::hypot(b.east - a.east, b.north - a.north), curve->GetRadius(), 1e-9);
        EXPECT_NEAR(curve->GetRadius(), 800.5, 1e-12);
        const std::string xml = landxml_test::XmlOf(*curve);
        EXPECT_NE(xml.find("radius=\"800.50000000 \""), std::string::npos) << xml;

        for (const double joint : { 1500.0, 1800.0, 1950.0 }) {
            SCOPED_TRACE(joint);
            cogo_point_rec before = Rec(0, 0), at = Rec(0, 0), after = Rec(0, 0);
            ASSERT_EQ(road.PointAtStation(&before, joint - 0.01, 0.0, 1), 1);
            ASSERT_EQ(road.PointAtStation(&at, joint, 0.0, 1), 1);
            ASSERT_EQ(road.PointAtStation(&after, joint + 0.01, 0.0, 1), 1);
            EXPECT_NEAR(std::hypot(after.east - before.east, after.north - before.north), 0.02, 0.001 * 0.3048);
            EXPECT_NEAR(std::hypot(at.east - before.east, at.north - before.north), 0.01, 1e-6);
            // The element after the joint starts where the station puts it.
            const int index = joint == 1500.0 ? 1 : joint == 1800.0 ? 2 : 3;
            cogo_point_rec start = Rec(0, 0);
            ASSERT_EQ(road.ElementAt(index)->PointAt(&start, 0.0, 0.0), 1);
            EXPECT_NEAR(std::hypot(start.east - at.east, start.north - at.north), 0.0, 1e-6);
        }
        // Stations every 25 come back from their points.
        for (double station = 1000.0; station <= end; station += 25.0) {
            cogo_point_rec p = Rec(0, 0);
            ASSERT_EQ(road.PointAtStation(&p, station, 2.0, 1), 1);
            double s = 0.0, o = 0.0;
            ASSERT_EQ(road.StationOffsetAtPoint(&s, &o, &p, 1), 1);
            EXPECT_NEAR(s, station, 1e-3) << station;
            EXPECT_NEAR(o, 2.0, 1e-3) << station;
        }
    }
    cogo_set_scale_factor_option(0);
    cogo_set_scale_factor(1.0);
}

// A position exactly on the normal at a joint (the PC of the hand-worked
// road, at the curve's end, and at its PT), where each element may put the
// foot a rounding outside itself, has its station and offset; a station at
// the very end of the summed lengths has its point, strict or not.
TEST_F(AlignmentTest, APositionOnTheNormalAtAJointAndTheLastStationAreOnTheRoad)
{
    BuildHandWorked();
    const Plane curveEnd = Toward({ 1200, 5100 }, 300.0, 200.0);
    const double arc = 200.0 * 30.0 * kRad;
    struct Case {
        Plane position;
        double station;
        double offset;
    } cases[] = {
        { { 995.0, 5100.0 }, 1100.0, -5.0 },
        { { 1007.0, 5100.0 }, 1100.0, 7.0 },
        { Toward(curveEnd, 300.0, 4.0), 1100.0 + arc, -4.0 },
        { Toward(curveEnd, 120.0, 2.5), 1100.0 + arc, 2.5 },
        { { 1000.0 - 3.0, 5000.0 }, 1000.0, -3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        for (int strict : { 0, 1 }) {
            cogo_point_rec p = Rec(c.position.east, c.position.north);
            double station = 0.0, offset = 0.0;
            ASSERT_EQ(alignment.StationOffsetAtPoint(&station, &offset, &p, strict), 1) << strict;
            EXPECT_NEAR(station, c.station, 1e-6);
            EXPECT_NEAR(offset, c.offset, 1e-6);
        }
    }
    const double end = alignment.GetStaStart() + geometry->GetLength();
    const Plane last = Toward(curveEnd, 30.0, 100.0);
    for (double station : { end, end + 1e-9, 1000.0 - 1e-9 }) {
        cogo_point_rec p = Rec(0, 0);
        ASSERT_EQ(alignment.PointAtStation(&p, station, 0.0, 1), 1) << station;
        EXPECT_NEAR(p.east, station > 1100.0 ? last.east : 1000.0, 1e-6);
        EXPECT_NEAR(p.north, station > 1100.0 ? last.north : 5000.0, 1e-6);
    }
}

} // namespace kw_alignment_test
using namespace kw_alignment_test;
