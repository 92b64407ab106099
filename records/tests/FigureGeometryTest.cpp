// Figure geometry against values worked out by hand: arc directions, arc
// centres, slope lengths, figure lengths, points beyond the end, stations
// and offsets, arrival directions and the areas of closed figures.
#include "records/tests/FigureFixture.h"

#include "foundation/cogo_area.h"
#include "foundation/cogo_element.h"

#include <cmath>

namespace kw_figure_geometry_test {

constexpr int GeometryS = LineCommandStraight;
constexpr double kPi = 3.14159265358979323846;

class FigureGeometry : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        cogo_element_reset();
        cogo_area_reset_state();
    }

    static cogo_point_rec At(double east, double north)
    {
        cogo_point_rec record;
        cogo_point_init(&record);
        record.east = east;
        record.north = north;
        return record;
    }

    // A figure of stored points with an arc by centre; `major` for type 2.
    FigureRecord* ArcFigure(cogo_point_rec start, cogo_point_rec centre, cogo_point_rec end, int major)
    {
        FigureRecord* figure = Build({ { start, GeometryS } });
        figures->AddPointToFigure(&centre, LineCommandArcByCentre, nullptr, figure, 0, major);
        figures->AddPointToFigure(&end, GeometryS, nullptr, figure, 0, 0);
        return figure;
    }
};

TEST_F(FigureGeometry, ArcDirectionFromTheAzimuthsAboutTheCentre)
{
    const cogo_point_rec centre = At(0, 0);
    const cogo_point_rec north = At(0, 10); // azimuth 0 from the centre
    const cogo_point_rec east = At(10, 0); // azimuth 90
    const cogo_point_rec south = At(0, -10); // azimuth 180
    // Short way from azimuth 0 to 90 turns clockwise; the long way does not.
    EXPECT_EQ(CFigureDatabase::GetArcDirection(&north, &centre, &east, 0), 0);
    EXPECT_EQ(CFigureDatabase::GetArcDirection(&north, &centre, &east, 1), 1);
    EXPECT_EQ(CFigureDatabase::GetArcDirection(&east, &centre, &north, 0), 1);
    // Half a circle: the flag that makes the element turn the asked way,
    // the one rule the element, the area and the drawing share. From north
    // to south the element's short way runs counter-clockwise (through the
    // west), so a clockwise half circle is its long way.
    const int shortWay = cogo_arc_by_centre_turn(&north, &centre, &south, 0);
    ASSERT_NE(shortWay, 0);
    EXPECT_EQ(cogo_arc_by_centre_turn(&north, &centre, &south, 1), -shortWay);
    for (int counterClockwise : { 0, 1 }) {
        const int longWay = CFigureDatabase::GetArcDirection(&north, &centre, &south, counterClockwise);
        EXPECT_EQ(cogo_arc_by_centre_turn(&north, &centre, &south, longWay), counterClockwise == 1 ? -1 : 1);
    }
    EXPECT_EQ(CFigureDatabase::GetArcDirection(&north, &centre, &east, 2), 0);
    // Through the mid point: the same answers.
    EXPECT_EQ(CFigureDatabase::GetArcDirectionFromMidPoint(&north, &centre, &east, 0), 0);
    EXPECT_EQ(CFigureDatabase::GetArcDirectionFromMidPoint(&north, &centre, &east, 1), 1);
    EXPECT_EQ(CFigureDatabase::GetArcDirectionFromMidPoint(&east, &centre, &north, 0), 1);
}

TEST_F(FigureGeometry, SegmentStructureOfAStraightAndAnArcFigure)
{
    FigureRecord* line = Build({ { Point("1", 0, 0), GeometryS }, { Point("2", 3, 4), GeometryS } });
    EXPECT_EQ(CFigureDatabase::GetSegmentType(line->first_node), 0);
    EXPECT_EQ(CFigureDatabase::GetSegmentType(line->first_node->next), -1);
    EXPECT_EQ(CFigureDatabase::GetNextSegmentStart(line->first_node), nullptr);
    EXPECT_EQ(CFigureDatabase::GetSegmentEndNode(line->first_node), line->first_node->next);

    FigureRecord* arc = Build(
        { { Point("3", 0, 10), GeometryS }, { Point("4", 7.0710678118654755, 7.0710678118654755), LineCommandArcThroughPoint },
            { Point("5", 10, 0), GeometryS }, { Point("6", 20, 0), GeometryS } });
    FigureNode* start = arc->first_node;
    EXPECT_EQ(CFigureDatabase::GetSegmentType(start), 3);
    EXPECT_STREQ(CFigureDatabase::GetSegmentEndNode(start)->point.id, "5");
    EXPECT_STREQ(CFigureDatabase::GetNextSegmentStart(start)->point.id, "5");

    cogo_point_rec centre;
    ASSERT_TRUE(CFigureDatabase::GetSegmentArcCentre(start, &centre));
    EXPECT_NEAR(centre.east, 0.0, 1e-9);
    EXPECT_NEAR(centre.north, 0.0, 1e-9);
    double radius = 0;
    ASSERT_TRUE(CFigureDatabase::GetSegmentRadius(start, &radius));
    EXPECT_NEAR(radius, 10.0, 1e-9);
    // Quarter circle of radius 10, then 10 straight.
    EXPECT_NEAR(CFigureDatabase::GetSegmentLength(start, true), 5 * kPi, 1e-6);
    EXPECT_NEAR(CFigureDatabase::GetFigureLength(arc, true), 5 * kPi + 10.0, 1e-6);

    // Three points on a line have no centre.
    FigureRecord* flat = Build(
        { { Point("7", 0, 0), GeometryS }, { Point("8", 5, 0), LineCommandArcThroughPoint }, { Point("9", 10, 0), GeometryS } });
    EXPECT_FALSE(CFigureDatabase::GetSegmentArcCentre(flat->first_node, &centre));
}

TEST_F(FigureGeometry, SlopeLengthTakesTheRiseToTheSegmentsEnd)
{
    // Arc from (10,0) about (0,0) to (0,10), the short way: length 5 pi. The
    // middle node's elevation (500) must not count, the end's (12) must.
    FigureRecord* arc
        = ArcFigure(Point("1", 10, 0, 0.0), Point("2", 0, 0, 500.0), Point("3", 0, 10, 12.0), 0);
    const double horizontal = 5 * kPi;
    EXPECT_NEAR(CFigureDatabase::GetSegmentLength(arc->first_node, true), horizontal, 1e-6);
    EXPECT_NEAR(CFigureDatabase::GetSegmentLength(arc->first_node, false),
        std::sqrt(horizontal * horizontal + 144.0), 1e-6);

    // The figure's slope length is the sum of its segments' slope lengths.
    cogo_point_rec far = Point("4", 0, 40, 16.0);
    figures->AddPointToFigure(&far, GeometryS, nullptr, arc, 0, 0);
    EXPECT_NEAR(CFigureDatabase::GetFigureLength(arc, false),
        std::sqrt(horizontal * horizontal + 144.0) + std::sqrt(30.0 * 30.0 + 4.0 * 4.0), 1e-6);
    EXPECT_NEAR(CFigureDatabase::GetFigureLength(arc, true), horizontal + 30.0, 1e-6);

    // The long way: three quarters of the circle.
    FigureRecord* major = ArcFigure(Point("5", 10, 0), Point("6", 0, 0), Point("7", 0, 10), 1);
    EXPECT_NEAR(CFigureDatabase::GetSegmentLength(major->first_node, true), 15 * kPi, 1e-6);
}

TEST_F(FigureGeometry, PointsAlongTheFigureAndBeyondItsEnd)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), GeometryS }, { Point("2", 10, 0), GeometryS },
        { Point("3", 10, 10), GeometryS } });
    cogo_point_rec point;
    ASSERT_TRUE(CFigureDatabase::PointAtDistanceAlongFigure(figure, 15.0, 0.0, &point));
    EXPECT_NEAR(point.east, 10.0, 1e-9);
    EXPECT_NEAR(point.north, 5.0, 1e-9);
    // 25 along a figure of 20: 5 beyond the end, on the last segment's line.
    ASSERT_TRUE(CFigureDatabase::PointAtDistanceAlongFigure(figure, 25.0, 0.0, &point));
    EXPECT_NEAR(point.east, 10.0, 1e-9);
    EXPECT_NEAR(point.north, 15.0, 1e-9);
    // An offset of 2 to the right of the first segment (running east) is south.
    ASSERT_TRUE(CFigureDatabase::PointAtDistanceAlongFigure(figure, 4.0, 2.0, &point));
    EXPECT_NEAR(point.east, 4.0, 1e-9);
    EXPECT_NEAR(point.north, -2.0, 1e-9);
    EXPECT_FALSE(CFigureDatabase::PointAtDistanceAlongFigure(nullptr, 1.0, 0.0, &point));

    double station = 0, offset = 0;
    cogo_point_rec foot;
    cogo_point_init(&foot);
    EXPECT_TRUE(
        CFigureDatabase::StationOffsetOnSegment(figure->first_node, At(6, 3), &station, &offset, &foot));
    EXPECT_NEAR(station, 6.0, 1e-9);
    EXPECT_NEAR(offset, -3.0, 1e-9);
    EXPECT_NEAR(foot.east, 6.0, 1e-9);
    EXPECT_NEAR(foot.north, 0.0, 1e-9);
    EXPECT_FALSE(
        CFigureDatabase::StationOffsetOnSegment(figure->first_node, At(16, 3), &station, &offset, nullptr));
}

TEST_F(FigureGeometry, ArrivalDirectionAtTheEndOfAnArcIsItsTangent)
{
    // Clockwise from north (0,10) about the origin to east (10,0): moving
    // south on arrival.
    FigureRecord* clockwise = ArcFigure(Point("1", 0, 10), Point("2", 0, 0), Point("3", 10, 0), 0);
    EXPECT_NEAR(CFigureDatabase::GetArrivalDirection(CFigureDatabase::GetLastNode(clockwise)), 180.0, 1e-6);
    // Counter-clockwise from east to north: moving west, given as -90.
    FigureRecord* counter = ArcFigure(Point("4", 10, 0), Point("5", 0, 0), Point("6", 0, 10), 0);
    EXPECT_NEAR(CFigureDatabase::GetArrivalDirection(CFigureDatabase::GetLastNode(counter)), -90.0, 1e-6);
    // A straight arrival: the azimuth of the segment.
    FigureRecord* line = Build({ { Point("7", 0, 0), GeometryS }, { Point("8", -5, -5), GeometryS } });
    EXPECT_NEAR(CFigureDatabase::GetArrivalDirection(line->first_node->next), 225.0, 1e-9);
    EXPECT_EQ(CFigureDatabase::GetArrivalDirection(line->first_node), cogo_no_value);
}

TEST_F(FigureGeometry, AreaOfClosedFiguresWithArcsAndSplines)
{
    // Major arc about the origin from (10,0) to (0,10), the chord back:
    // the circle less the minor segment = 75 pi + 50; perimeter 15 pi + 10
    // root 2.
    cogo_point_rec start = Point("1", 10, 0);
    FigureRecord* major = ArcFigure(start, Point("2", 0, 0), Point("3", 0, 10), 1);
    figures->AddPointToFigure(&start, GeometryS, nullptr, major, 0, 0);
    major->closed = 1;
    double area = 0, perimeter = 0;
    ASSERT_TRUE(CFigureDatabase::GetFigureArea(major, &area, &perimeter));
    EXPECT_NEAR(area, 75 * kPi + 50.0, 1e-6);
    EXPECT_NEAR(perimeter, 15 * kPi + 10 * std::sqrt(2.0), 1e-6);

    // The short way: the minor segment, 25 pi - 50.
    FigureRecord* minor = ArcFigure(start, Point("2", 0, 0), Point("3", 0, 10), 0);
    figures->AddPointToFigure(&start, GeometryS, nullptr, minor, 0, 0);
    minor->closed = 1;
    ASSERT_TRUE(CFigureDatabase::GetFigureArea(minor, &area, &perimeter));
    EXPECT_NEAR(area, 25 * kPi - 50.0, 1e-6);

    // Spline nodes are straight sides: a 10 x 20 rectangle.
    cogo_point_rec corner = Point("10", 0, 0);
    FigureRecord* spline = Build({ { corner, LineCommandSpline }, { Point("11", 10, 0), LineCommandSpline }, { Point("12", 10, 20), LineCommandSpline },
        { Point("13", 0, 20), LineCommandSpline }, { corner, GeometryS } });
    EXPECT_EQ(spline->closed, 0); // closed only through AddFigure or CloseFigure
    EXPECT_FALSE(CFigureDatabase::GetFigureArea(spline, &area, &perimeter));
    spline->closed = 1;
    ASSERT_TRUE(CFigureDatabase::GetFigureArea(spline, &area, &perimeter));
    EXPECT_NEAR(area, 200.0, 1e-9);
    EXPECT_NEAR(perimeter, 60.0, 1e-9);
}

TEST_F(FigureGeometry, ReportsNameTheSegmentAndTheFigure)
{
    FigureRecord* figure
        = Build({ { Point("1", 0, 0, 100.0), GeometryS }, { Point("2", 30, 40, 105.0), GeometryS } });
    CString report = CFigureDatabase::FormatFigureReport(figure->first_node);
    EXPECT_EQ(report.Find("PNT 1 to 2 (HD "), 0) << static_cast<const char*>(report);
    EXPECT_NE(report.Find("GR 10.0%"), -1) << static_cast<const char*>(report);
    EXPECT_NE(report.Find("Total Length Horz (1 to 2):"), -1);
    EXPECT_NE(report.Find("Total Length Slope (1 to 2):"), -1);

    figure->figure_type = 6;
    report = CFigureDatabase::FormatFigureReport(figure->first_node);
    EXPECT_EQ(report.Find("DXF(HD "), 0) << static_cast<const char*>(report);

    FigureRecord* arc = ArcFigure(Point("3", 0, 10), Point("4", 0, 0), Point("5", 10, 0), 0);
    report = CFigureDatabase::FormatFigureReport(arc->first_node);
    EXPECT_EQ(report.Find("(CW) Arc - 3 to 4 to 5\r\nL "), 0) << static_cast<const char*>(report);
    EXPECT_EQ(CFigureDatabase::FormatFigureReport(CFigureDatabase::GetLastNode(arc)), CString());

    // A partial arc has no report.
    FigureRecord* partial = Build({ { Point("6", 0, 0), GeometryS } });
    cogo_point_rec centre = Point("7", 5, 0);
    figures->AddPointToFigure(&centre, LineCommandArcByCentre, nullptr, partial, 0, 0);
    EXPECT_EQ(CFigureDatabase::FormatFigureReport(partial->first_node), CString());
    EXPECT_EQ(CFigureDatabase::GetSegmentLength(partial->first_node, true), 0.0);
    (void)LineCommandArcThroughPoint;
}

// A closed figure of eight reports that it crosses itself, and its
// perimeter, in place of an area; a square reports its area.
TEST_F(FigureGeometry, AFigureThatCrossesItselfSaysSoInPlaceOfAnArea)
{
    cogo_point_rec corner = Point("20", 0, 0);
    FigureRecord* eight = Build({ { corner, GeometryS }, { Point("21", 10, 10), GeometryS },
        { Point("22", 10, 0), GeometryS }, { Point("23", 0, 10), GeometryS }, { corner, GeometryS } });
    eight->closed = 1;
    CString report = CFigureDatabase::FormatFigureReport(eight->first_node);
    EXPECT_NE(report.Find("The figure crosses itself: it has no area."), -1) << static_cast<const char*>(report);
    EXPECT_EQ(report.Find("Area:"), -1) << static_cast<const char*>(report);
    EXPECT_NE(report.Find("Perimeter:"), -1) << static_cast<const char*>(report);

    cogo_point_rec start = Point("30", 0, 0);
    FigureRecord* square = Build({ { start, GeometryS }, { Point("31", 0, 10), GeometryS },
        { Point("32", 10, 10), GeometryS }, { Point("33", 10, 0), GeometryS }, { start, GeometryS } });
    square->closed = 1;
    report = CFigureDatabase::FormatFigureReport(square->first_node);
    EXPECT_EQ(report.Find("crosses itself"), -1) << static_cast<const char*>(report);
    EXPECT_NE(report.Find("Area:"), -1) << static_cast<const char*>(report);
}

// A segment whose grade rounds to zero from either side: the report (the
// line command bar shows it) says "GR 0.0%", never "GR -0.0%".
TEST_F(FigureGeometry, AGradeThatRoundsToZeroCarriesNoSign)
{
    const struct {
        double rise; // over 100 units
        const char* grade;
    } cases[] = { { -0.04, "GR 0.0%" }, { 0.04, "GR 0.0%" }, { -0.0004, "GR 0.0%" }, { -0.06, "GR -0.1%" } };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rise);
        const std::string from = "F" + std::to_string(n), to = "T" + std::to_string(n);
        ++n;
        FigureRecord* figure = Build({ { Point(from.c_str(), 0, 0, 100.0), LineCommandStraight },
            { Point(to.c_str(), 100, 0, 100.0 + c.rise), LineCommandStraight } });
        const std::string report(CFigureDatabase::FormatFigureReport(figure->first_node));
        EXPECT_NE(report.find(std::string(c.grade) + " "), std::string::npos) << report;
        EXPECT_EQ(report.find("-0.0%"), std::string::npos) << report;
    }
}

} // namespace kw_figure_geometry_test
using namespace kw_figure_geometry_test;
