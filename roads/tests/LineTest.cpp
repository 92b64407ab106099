// The line element: its length and direction from its points, the point at
// a distance and offset and back, crossings with a bearing, the end point
// from length and direction, and the base element's empty answers.
#include "RoadTestSupport.h"

#include "records/CFigureDatabase.h"

#include <cstdlib>

using namespace road_test;

namespace kw_line_test {

class LineTest : public RoadTest {
protected:
    // A line from (E e1, N n1) to (E e2, N n2).
    static void Place(CLine& line, double e1, double n1, double e2, double n2)
    {
        line.SetStart(MakePoint<CStart>(e1, n1));
        line.SetEnd(MakePoint<CEnd>(e2, n2));
    }
};

} // namespace kw_line_test
using namespace kw_line_test;

TEST_F(LineTest, TheBaseElementAnswersNothingAndWritesNothing)
{
    CGeomElement element;
    cogo_point_rec point = CogoPointAt(1.0, 2.0, 3.0);
    EXPECT_EQ(element.PointAt(&point, 5.0, 1.0), 0);
    EXPECT_EQ(point.east, 1.0);
    EXPECT_EQ(point.north, 2.0);
    EXPECT_EQ(point.elevation, 3.0);
    double distance = 7.0, offset = 8.0;
    EXPECT_EQ(element.DistanceOffsetOf(&distance, &offset, 1.0, 1.0), 0);
    EXPECT_EQ(distance, 7.0);
    EXPECT_EQ(offset, 8.0);
    EXPECT_EQ(element.GetLength(), -99999999.0);
    EXPECT_FALSE(element.HasLength());
}

TEST_F(LineTest, HasLengthThroughTheBaseIsAlwaysFalse)
{
    CLine line;
    line.SetLength(12.5);
    CGeomElement& base = line;
    EXPECT_FALSE(base.HasLength());
    EXPECT_TRUE(line.IsLengthSet());
    EXPECT_EQ(base.GetLength(), 12.5);
}

TEST_F(LineTest, LengthAndDirectionComeFromThePoints)
{
    CLine line;
    Place(line, 0.0, 0.0, 30.0, 40.0);
    EXPECT_DOUBLE_EQ(line.GetLength(), 50.0);
    EXPECT_FALSE(line.IsLengthSet()); // derived, not given
    EXPECT_NEAR(line.GetDir(), std::atan2(30.0, 40.0) * 180.0 / M_PI, 1e-9);
    EXPECT_TRUE(line.HasDir()); // derived and kept
    // So the direction is written and the length is not.
    const std::string xml = landxml_test::XmlOf(line);
    EXPECT_NE(xml.find("dir=\"36.86989765 \""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("length="), std::string::npos) << xml;

    CLine coincident;
    Place(coincident, 5.0, 5.0, 5.0, 5.0);
    EXPECT_EQ(coincident.GetLength(), 0.0);
    EXPECT_EQ(coincident.GetDir(), -99999999.0);
    EXPECT_FALSE(coincident.HasDir());
}

TEST_F(LineTest, PointAtDistanceAndOffset)
{
    struct Case {
        double e1, n1, e2, n2; // the line
        double distance, offset;
        double east, north;
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        { 0, 0, 0, 100, -10, 5, 5, -10 }, // before the start, heading north
        { 0, 0, 0, 100, 30, 0, 0, 30 },
        { 0, 0, 0, 100, 0, 4, 4, 0 }, // at the start: right
        { 0, 0, 0, 100, 0, -4, -4, 0 }, // and left
        { 0, 0, 0, 100, 150, -2, -2, 150 }, // beyond the end
        { 0, 0, 100, 0, 10, 3, 10, -3 }, // heading east: right is south
        { 10, 10, 20, 20, 10, 10, 10 + 20 * r, 10 }, // north-east
    };
    for (const Case& c : cases) {
        CLine line;
        Place(line, c.e1, c.n1, c.e2, c.n2);
        cogo_point_rec point = CogoPointAt(0, 0);
        ASSERT_EQ(line.PointAt(&point, c.distance, c.offset), 1) << c.distance << " " << c.offset;
        EXPECT_NEAR(point.east, c.east, 1e-9) << c.distance << " " << c.offset;
        EXPECT_NEAR(point.north, c.north, 1e-9) << c.distance << " " << c.offset;
    }
}

TEST_F(LineTest, PointAtRunsTheElevationOnTheGrade)
{
    CLine line;
    Place(line, 0, 0, 0, 100);
    line.GetStart()->SetElevation(10.0);
    line.GetEnd()->SetElevation(20.0);
    cogo_point_rec point = CogoPointAt(0, 0);
    ASSERT_EQ(line.PointAt(&point, 25.0, 3.0), 1);
    EXPECT_NEAR(point.elevation, 12.5, 1e-12);
    ASSERT_EQ(line.PointAt(&point, -50.0, 0.0), 1);
    EXPECT_NEAR(point.elevation, 5.0, 1e-12);

    // A line of no length has no grade: the start's elevation.
    CLine flat;
    Place(flat, 3, 4, 3, 4);
    flat.GetStart()->SetElevation(7.0);
    flat.GetEnd()->SetElevation(9.0);
    ASSERT_EQ(flat.PointAt(&point, 2.0, 0.0), 1);
    EXPECT_EQ(point.elevation, 7.0);
    EXPECT_TRUE(std::isfinite(point.east) && std::isfinite(point.north));
}

TEST_F(LineTest, DistanceOffsetOfAPosition)
{
    CLine line;
    Place(line, 0, 0, 0, 100);
    struct Case {
        double east, north, distance, offset;
    };
    const Case cases[] = {
        { -3, 100, 100, -3 }, // three left of the end
        { 2, 50, 50, 2 },
        { 0, 130, 130, 0 }, // beyond the end
        { 1, -20, -20, 1 }, // before the start
    };
    for (const Case& c : cases) {
        double distance = 0, offset = 0;
        ASSERT_EQ(line.DistanceOffsetOf(&distance, &offset, c.east, c.north), 1);
        EXPECT_NEAR(distance, c.distance, 1e-9);
        EXPECT_NEAR(offset, c.offset, 1e-9);
    }
}

TEST_F(LineTest, AMissingPointAnswersNothing)
{
    CLine line;
    line.SetStart(MakePoint<CStart>(0, 0));
    cogo_point_rec point = CogoPointAt(1, 2);
    EXPECT_EQ(line.PointAt(&point, 5, 0), 0);
    EXPECT_EQ(point.east, 1.0);
    double distance = 9, offset = 9;
    EXPECT_EQ(line.DistanceOffsetOf(&distance, &offset, 1, 1), 0);
    EXPECT_EQ(distance, 9.0);
    cogo_point_rec from = CogoPointAt(5, 5), first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
    EXPECT_EQ(line.IntersectBearing(&from, 90.0, &first, &second), 0);
    EXPECT_EQ(line.MakeFigureNodes(), nullptr);
    line.ComputeEndPoint(); // nothing to move
    line.RechainFrom(line.GetStart(), 0.0, 1);
    EXPECT_EQ(line.GetLength(), 0.0);
}

TEST_F(LineTest, IntersectBearingCountsOnlyCrossingsOnTheLine)
{
    CLine line;
    Place(line, 0, 0, 0, 100);
    struct Case {
        double fromEast, fromNorth, bearing;
        int answer;
        double north; // of the crossing
    };
    const Case cases[] = {
        { -10, 50, 90, 1, 50 },
        { -10, 100.00004, 90, 1, 100.00004 }, // within 0.0001 of the end
        { -10, 100.001, 90, 0, 100.001 }, // just past the end: kept, not on it
        { 10, -5, 270, 0, -5 },
    };
    for (const Case& c : cases) {
        cogo_point_rec from = CogoPointAt(c.fromEast, c.fromNorth), first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
        EXPECT_EQ(line.IntersectBearing(&from, c.bearing, &first, &second), c.answer) << c.fromNorth;
        EXPECT_NEAR(first.east, 0.0, 1e-9);
        EXPECT_NEAR(first.north, c.north, 1e-9);
    }
    // Parallel lines do not cross.
    cogo_point_rec from = CogoPointAt(5, 5), first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
    EXPECT_EQ(line.IntersectBearing(&from, 0.0, &first, &second), 0);
}

TEST_F(LineTest, ComputeEndPointFromLengthAndDirection)
{
    CLine line;
    Place(line, 100, 200, 0, 0);
    line.GetEnd()->SetElevation(4.0);
    line.SetLength(10.0);
    line.SetDir(90.0);
    line.ComputeEndPoint();
    // The truncated factor moves the end by far less than a micrometre.
    EXPECT_NEAR(line.GetEnd()->GetEasting(), 110.0, 1e-9);
    EXPECT_NEAR(line.GetEnd()->GetNorthing(), 200.0, 1e-9);
    EXPECT_EQ(line.GetEnd()->GetElevation(), 4.0);

    // A length at the no-value mark leaves the end where it is.
    line.SetLength(-99999999.0);
    line.GetEnd()->SetEasting(1.0);
    line.ComputeEndPoint();
    EXPECT_EQ(line.GetEnd()->GetEasting(), 1.0);
}

TEST_F(LineTest, RechainFromMovesTheStartAndKeepsTheLength)
{
    CLine line;
    Place(line, 0, 0, 0, 10);
    line.SetLength(10.0);
    CStart joint;
    joint.SetEasting(50.0);
    joint.SetNorthing(60.0);
    joint.SetElevation(3.0);
    line.RechainFrom(&joint, 90.0, 1);
    EXPECT_EQ(line.GetStart()->GetEasting(), 50.0);
    EXPECT_EQ(line.GetStart()->GetElevation(), 3.0);
    EXPECT_NEAR(line.GetEnd()->GetEasting(), 60.0, 1e-9);
    EXPECT_NEAR(line.GetEnd()->GetNorthing(), 60.0, 1e-9);
    // Without Calculate Directions the line keeps its direction.
    line.RechainFrom(&joint, 180.0, 0);
    EXPECT_EQ(line.GetDir(), 90.0);
    // A joint that refers to a point hands its reference on.
    CStart named;
    named.SetPntRef("P7");
    line.RechainFrom(&named, 0.0, 0);
    EXPECT_EQ(line.GetStart()->GetPntRef(), "P7");
    EXPECT_FALSE(line.GetStart()->HasEasting());
}

TEST_F(LineTest, CopiesTakeTheSetAttributesButNotTheObjectId)
{
    CLine line;
    Place(line, 1, 2, 3, 4);
    line.GetStart()->SetName("A");
    line.SetDesc("tangent");
    line.SetStaStart(1000.0);
    line.SetOID("id-1");
    CLine copy(line);
    EXPECT_EQ(copy.GetDesc(), "tangent");
    EXPECT_EQ(copy.GetStaStart(), 1000.0);
    EXPECT_FALSE(copy.HasOID());
    ASSERT_NE(copy.GetStart(), nullptr);
    EXPECT_NE(copy.GetStart(), line.GetStart());
    EXPECT_EQ(copy.GetStart()->GetName(), "A");
    EXPECT_EQ(copy.GetEnd()->GetNorthing(), 4.0);

    CLine bare;
    bare.CreatePoints();
    bare.CopyFrom(CLine()); // the source has no points: neither has the copy
    EXPECT_EQ(bare.GetStart(), nullptr);
    EXPECT_EQ(bare.GetEnd(), nullptr);
}

TEST_F(LineTest, SetFromPointsDerivesDirectionAndLength)
{
    CLine line;
    const cogo_point_rec a = CogoPointAt(0, 0, 1), b = CogoPointAt(-10, 0, 2);
    line.SetFromPoints(&a, &b);
    EXPECT_EQ(line.GetStaStart(), 0.0);
    EXPECT_TRUE(line.HasStaStart());
    EXPECT_NEAR(line.GetDir(), 270.0, 1e-9);
    EXPECT_NEAR(line.GetLength(), 10.0, 1e-12);
    EXPECT_EQ(line.GetEnd()->GetElevation(), 2.0);
}

TEST_F(LineTest, FigureNodesAreTwoLinkedStraightNodes)
{
    CLine line;
    Place(line, 1, 2, 3, 4);
    line.GetStart()->SetElevation(5.0);
    FigureNode* first = line.MakeFigureNodes();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->node_type, FigureNodeStraight);
    EXPECT_EQ(first->point.east, 1.0);
    EXPECT_EQ(first->point.elevation, 5.0);
    EXPECT_EQ(first->next->point.north, 4.0);
    EXPECT_EQ(first->next->node_type, FigureNodeStraight);
    EXPECT_EQ(first->next->next, nullptr);
    std::free(first->next);
    std::free(first);
}

TEST_F(LineTest, DrawsOneStretchUnlessThePointsCoincide)
{
    CLine line;
    Place(line, 0, 0, 10, 0);
    EXPECT_EQ(DrawnBy([&] { line.Draw(); }).polylines, std::vector<int> { 2 });
    CLine dot;
    Place(dot, 3, 3, 3, 3);
    EXPECT_TRUE(DrawnBy([&] { dot.Draw(); }).polylines.empty());
}
