// The area traverse against areas worked out by hand: the shoelace sum of
// polygons and the sector and segment areas of circles (quarter disc 25 pi,
// three-quarter disc 75 pi for radius 10).
#include "CogoTestPoints.h"
#include "foundation/cogo_arc3.h"
#include "foundation/cogo_area.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kw_cogo_area_test {

constexpr double kAreaPi = 3.14159265358979323846;

// Twice the signed area by the shoelace formula, written independently of
// the traverse: sum of x_i y_{i+1} - x_{i+1} y_i, positive counter-clockwise
// in the east-north plane.
double ShoelaceArea(const std::vector<cogo_point_rec>& ring)
{
    double twice = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const cogo_point_rec& a = ring[i];
        const cogo_point_rec& b = ring[(i + 1) % ring.size()];
        twice += a.east * b.north - b.east * a.north;
    }
    return twice / 2;
}

class CogoArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        cogo_point_reset_settings();
        cogo_area_reset_state();
        cogo_arc_3pt_reset_state();
    }
    void TearDown() override
    {
        cogo_point_reset_settings();
        cogo_area_reset_state();
        cogo_arc_3pt_reset_state();
    }

    // Walks a polygon and closes it.
    static int Walk(
        const std::vector<cogo_point_rec>& ring, double* area, double* perimeter, int* orientation)
    {
        cogo_area_begin(&ring[0]);
        for (size_t i = 1; i < ring.size(); ++i)
            cogo_area_add_point(&ring[i]);
        return cogo_area_end_ex(area, perimeter, orientation);
    }
};

TEST_F(CogoArea, SquareBothWays)
{
    std::vector<cogo_point_rec> square
        = { CogoPointAt(0, 0), CogoPointAt(0, 10), CogoPointAt(10, 10), CogoPointAt(10, 0) };
    double area = 0, perimeter = 0;
    int orientation = -1;
    ASSERT_EQ(Walk(square, &area, &perimeter, &orientation), 1);
    EXPECT_NEAR(area, 100.0, 1e-9);
    EXPECT_NEAR(perimeter, 40.0, 1e-9);
    EXPECT_EQ(orientation, 1); // north, then east: clockwise

    std::vector<cogo_point_rec> reversed(square.rbegin(), square.rend());
    ASSERT_EQ(Walk(reversed, &area, &perimeter, &orientation), 1);
    EXPECT_NEAR(area, 100.0, 1e-9);
    EXPECT_NEAR(perimeter, 40.0, 1e-9);
    EXPECT_EQ(orientation, 0);
}

TEST_F(CogoArea, IrregularPolygonsMatchTheShoelaceSum)
{
    const std::vector<std::vector<cogo_point_rec>> rings = {
        { CogoPointAt(1000.25, 2000.5), CogoPointAt(1040.75, 2010.0), CogoPointAt(1052.0, 1975.5),
            CogoPointAt(1020.0, 1960.25) },
        { CogoPointAt(0, 0), CogoPointAt(3, 7), CogoPointAt(6, 1), CogoPointAt(9, 8), CogoPointAt(12, -2),
            CogoPointAt(5, -6) },
        { CogoPointAt(-5, -5), CogoPointAt(-5, 5), CogoPointAt(0, 0), CogoPointAt(5, 5),
            CogoPointAt(5, -5) }, // concave
    };
    for (const auto& ring : rings) {
        double area = 0, perimeter = 0;
        int orientation = -1;
        ASSERT_EQ(Walk(ring, &area, &perimeter, &orientation), 1);
        double expected = ShoelaceArea(ring);
        EXPECT_NEAR(area, std::fabs(expected), 1e-7);
        EXPECT_EQ(orientation, expected <= 0 ? 1 : 0); // clockwise is a negative shoelace sum
        double sides = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto& a = ring[i];
            const auto& b = ring[(i + 1) % ring.size()];
            sides += std::hypot(b.east - a.east, b.north - a.north);
        }
        EXPECT_NEAR(perimeter, sides, 1e-9);
    }
}

TEST_F(CogoArea, ScaleFactorShrinksAreaAndPerimeterToTheGround)
{
    cogo_set_scale_factor_option(1);
    cogo_set_scale_factor(2.0);
    std::vector<cogo_point_rec> square
        = { CogoPointAt(0, 0), CogoPointAt(0, 10), CogoPointAt(10, 10), CogoPointAt(10, 0) };
    double area = 0, perimeter = 0;
    ASSERT_EQ(Walk(square, &area, &perimeter, nullptr), 1);
    EXPECT_NEAR(area, 25.0, 1e-9);
    EXPECT_NEAR(perimeter, 20.0, 1e-9);
}

TEST_F(CogoArea, ReachingTheFirstPointClosesTheFigure)
{
    cogo_point_rec a = CogoPointAt(0, 0), b = CogoPointAt(0, 10), c = CogoPointAt(10, 10),
                   again = CogoPointAt(0.00001, 0);
    cogo_area_begin(&a);
    EXPECT_EQ(cogo_area_add_point(&b), 0);
    EXPECT_EQ(cogo_area_add_point(&c), 0);
    EXPECT_EQ(cogo_area_add_point(&again), 1);
}

TEST_F(CogoArea, EndStartsAgainAtTheFirstPoint)
{
    std::vector<cogo_point_rec> square
        = { CogoPointAt(0, 0), CogoPointAt(0, 10), CogoPointAt(10, 10), CogoPointAt(10, 0) };
    ASSERT_EQ(Walk(square, nullptr, nullptr, nullptr), 1);
    // The next figure begins at (0, 0) without a new begin.
    cogo_point_rec b = CogoPointAt(0, 5), c = CogoPointAt(5, 5);
    cogo_area_add_point(&b);
    cogo_area_add_point(&c);
    double area = 0;
    ASSERT_EQ(cogo_area_end(&area, nullptr), 1);
    EXPECT_NEAR(area, 12.5, 1e-9);
}

// An arc about a centre on one of its ends has no radius: the side runs
// straight to the end, as the element draws it, and the figure keeps its
// corner (triangle O, A, B by hand: 50, sides 10 + 10 + sqrt 200).
TEST_F(CogoArea, ArcAboutThePreviousPointOrTheEndIsAStraightSide)
{
    cogo_point_rec o = CogoPointAt(0, 0), a = CogoPointAt(0, 10), b = CogoPointAt(10, 0),
                   nearA = CogoPointAt(0.00002, 10);
    for (const cogo_point_rec* centre : { &a, &nearA, &b }) {
        cogo_area_begin(&o);
        cogo_area_add_point(&a);
        EXPECT_EQ(cogo_area_add_arc(centre, &b, 0), 0);
        double area = 0, perimeter = 0;
        ASSERT_EQ(cogo_area_end(&area, &perimeter), 1);
        EXPECT_NEAR(area, 50.0, 1e-9);
        EXPECT_NEAR(perimeter, 20.0 + std::sqrt(200.0), 1e-9);
    }
    // The straight side that reaches the first point closes the figure.
    cogo_area_begin(&o);
    cogo_area_add_point(&a);
    cogo_area_add_point(&b);
    EXPECT_EQ(cogo_area_add_arc(&o, &o, 0), 1);
}

// A quarter disc of radius 10 (O, A north, B east) and the disc without that
// quarter, each walked both ways: the area does not depend on the walking
// direction.
struct ArcFigure {
    const char* name;
    cogo_point_rec first, second, centre_or_on_arc, end;
    bool through; // arc through a point (else about a centre)
    int longWay;
    double area, perimeter, orientation;
};

class CogoAreaArcs : public CogoArea, public ::testing::WithParamInterface<ArcFigure> { };

TEST_P(CogoAreaArcs, SectorAreasAndArcLengths)
{
    const ArcFigure& f = GetParam();
    cogo_area_begin(&f.first);
    cogo_area_add_point(&f.second);
    if (f.through)
        EXPECT_EQ(cogo_area_add_3pt_arc(&f.centre_or_on_arc, &f.end), 0);
    else
        EXPECT_EQ(cogo_area_add_arc(&f.centre_or_on_arc, &f.end, f.longWay), 0);
    double area = 0, perimeter = 0;
    int orientation = -1;
    ASSERT_EQ(cogo_area_end_ex(&area, &perimeter, &orientation), 1);
    EXPECT_NEAR(area, f.area, 1e-8) << f.name;
    EXPECT_NEAR(perimeter, f.perimeter, 1e-8) << f.name;
    EXPECT_EQ(orientation, f.orientation) << f.name;
}

const double kQuarter = 25 * kAreaPi, kQuarterRim = 20 + 5 * kAreaPi;
const double kThreeQuarters = 75 * kAreaPi, kThreeQuartersRim = 20 + 15 * kAreaPi;
const double kHalfRoot = 10 / std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(HandWorked, CogoAreaArcs,
    ::testing::Values(ArcFigure { "quarter, clockwise, centre", CogoPointAt(0, 0), CogoPointAt(0, 10),
                          CogoPointAt(0, 0), CogoPointAt(10, 0), false, 0, kQuarter, kQuarterRim, 1 },
        ArcFigure { "quarter, counter-clockwise, centre", CogoPointAt(0, 0), CogoPointAt(10, 0),
            CogoPointAt(0, 0), CogoPointAt(0, 10), false, 0, kQuarter, kQuarterRim, 0 },
        ArcFigure { "three quarters, clockwise, centre", CogoPointAt(0, 0), CogoPointAt(10, 0),
            CogoPointAt(0, 0), CogoPointAt(0, 10), false, 1, kThreeQuarters, kThreeQuartersRim, 1 },
        ArcFigure { "three quarters, counter-clockwise, centre", CogoPointAt(0, 0), CogoPointAt(0, 10),
            CogoPointAt(0, 0), CogoPointAt(10, 0), false, 1, kThreeQuarters, kThreeQuartersRim, 0 },
        ArcFigure { "quarter, clockwise, through", CogoPointAt(0, 0), CogoPointAt(0, 10),
            CogoPointAt(kHalfRoot, kHalfRoot), CogoPointAt(10, 0), true, 0, kQuarter, kQuarterRim, 1 },
        ArcFigure { "quarter, counter-clockwise, through", CogoPointAt(0, 0), CogoPointAt(10, 0),
            CogoPointAt(kHalfRoot, kHalfRoot), CogoPointAt(0, 10), true, 0, kQuarter, kQuarterRim, 0 },
        ArcFigure { "three quarters, clockwise, through", CogoPointAt(0, 0), CogoPointAt(10, 0),
            CogoPointAt(-10, 0), CogoPointAt(0, 10), true, 0, kThreeQuarters, kThreeQuartersRim, 1 },
        ArcFigure { "three quarters, counter-clockwise, through", CogoPointAt(0, 0), CogoPointAt(0, 10),
            CogoPointAt(-10, 0), CogoPointAt(10, 0), true, 0, kThreeQuarters, kThreeQuartersRim, 0 }));

// A square of side 10 with a half disc of radius 5 on its east side, the
// arc given by the point at its crown: 100 + 25 pi / 2 by hand, whichever
// way round the figure is walked. The angle at the centre of a half circle
// is 180 degrees either way, so only the point on the arc tells the sweep.
TEST_F(CogoArea, HalfCircleThroughItsCrownAddsTheHalfDiscBothWays)
{
    struct Case {
        const char* name;
        std::vector<cogo_point_rec> before; // walked before the arc
        cogo_point_rec onArc, end;
        std::vector<cogo_point_rec> after; // walked after the arc
        int orientation;
    };
    const Case cases[] = {
        { "clockwise", { CogoPointAt(0, 0), CogoPointAt(0, 10), CogoPointAt(10, 10) }, CogoPointAt(15, 5),
            CogoPointAt(10, 0), {}, 1 },
        { "counter-clockwise", { CogoPointAt(0, 0), CogoPointAt(10, 0) }, CogoPointAt(15, 5),
            CogoPointAt(10, 10), { CogoPointAt(0, 10) }, 0 },
        { "clockwise, starting on the arc", { CogoPointAt(10, 10) }, CogoPointAt(15, 5), CogoPointAt(10, 0),
            { CogoPointAt(0, 0), CogoPointAt(0, 10) }, 1 },
    };
    const double area = 100 + 25 * kAreaPi / 2; // 139.27
    const double perimeter = 30 + 5 * kAreaPi;
    for (const Case& c : cases) {
        cogo_area_begin(&c.before[0]);
        for (size_t i = 1; i < c.before.size(); ++i)
            cogo_area_add_point(&c.before[i]);
        EXPECT_EQ(cogo_area_add_3pt_arc(&c.onArc, &c.end), 0) << c.name;
        for (const cogo_point_rec& p : c.after)
            cogo_area_add_point(&p);
        double got = 0, length = 0;
        int orientation = -1;
        ASSERT_EQ(cogo_area_end_ex(&got, &length, &orientation), 1) << c.name;
        EXPECT_NEAR(got, area, 1e-9) << c.name;
        EXPECT_NEAR(length, perimeter, 1e-9) << c.name;
        EXPECT_EQ(orientation, c.orientation) << c.name;
    }
}

// A three-point arc that cannot be solved (its middle point on the chord or
// within a millimetre of it) is the straight side the element draws; one
// solved 2 mm off the chord adds its segment. The square of side 10 with the
// east side bent out: the segment of chord c and sagitta h by hand,
// R = (c^2 / 4 + h^2) / 2h, t = 2 asin(c / 2R), R^2 (t - sin t) / 2.
TEST_F(CogoArea, ThreePointArcOnOrNextToTheChordIsAStraightSide)
{
    const double c = 10.0;
    for (double h : { 0.0, 0.0005, 0.002 }) {
        cogo_point_rec a = CogoPointAt(0, 0), b = CogoPointAt(0, 10), corner = CogoPointAt(10, 10),
                       onArc = CogoPointAt(10 + h, 5), end = CogoPointAt(10, 0);
        cogo_area_begin(&a);
        cogo_area_add_point(&b);
        cogo_area_add_point(&corner);
        EXPECT_EQ(cogo_area_add_3pt_arc(&onArc, &end), 0) << h;
        double area = 0, perimeter = 0;
        ASSERT_EQ(cogo_area_end(&area, &perimeter), 1) << h;
        double segment = 0.0, side = c;
        if (h > 0.001) {
            const double radius = (c * c / 4 + h * h) / (2 * h);
            const double t = 2 * std::asin(c / (2 * radius));
            segment = radius * radius * (t - std::sin(t)) / 2;
            side = radius * t;
        }
        EXPECT_NEAR(area, 100.0 + segment, 1e-6) << h;
        EXPECT_NEAR(perimeter, 30.0 + side, 1e-6) << h;
    }
}

// A flat curve at a long radius: a 4 m chord at R 2000 has a sagitta of
// 1 mm; the figure still reaches its end.
TEST_F(CogoArea, FlatCurveStillReachesItsEnd)
{
    cogo_point_rec a = CogoPointAt(0, 0), b = CogoPointAt(0, 4), corner = CogoPointAt(4, 4),
                   onArc = CogoPointAt(4.0009, 2), end = CogoPointAt(4, 0);
    cogo_area_begin(&a);
    cogo_area_add_point(&b);
    cogo_area_add_point(&corner);
    cogo_area_add_3pt_arc(&onArc, &end);
    double area = 0;
    ASSERT_EQ(cogo_area_end(&area, nullptr), 1);
    EXPECT_NEAR(area, 4.0 * 4.0, 0.01);
}

// Every term of the sum is a grid area and the whole is divided by the
// square of the scale factor once: a quarter disc of grid radius r is
// pi r^2 / 4 / s^2 on the ground, about its centre or through its crown;
// the square of side 10 with a quarter disc of radius 10 beside it is
// (100 + 25 pi) / s^2.
TEST_F(CogoArea, ArcsUnderAScaleFactorAreScaledOnce)
{
    struct Case {
        double scale, radius;
        bool through;
    };
    const Case cases[] = { { 0.9996, 1000.0, false }, { 0.9996, 1000.0, true }, { 2.0, 10.0, false },
        { 2.0, 10.0, true } };
    for (const Case& k : cases) {
        cogo_point_reset_settings();
        cogo_set_scale_factor_option(1);
        cogo_set_scale_factor(k.scale);
        const double r = k.radius;
        cogo_point_rec o = CogoPointAt(0, 0), north = CogoPointAt(0, r), east = CogoPointAt(r, 0),
                       crown = CogoPointAt(r / std::sqrt(2.0), r / std::sqrt(2.0));
        cogo_area_begin(&o);
        cogo_area_add_point(&north);
        if (k.through)
            cogo_area_add_3pt_arc(&crown, &east);
        else
            cogo_area_add_arc(&o, &east, 0);
        double area = 0;
        ASSERT_EQ(cogo_area_end(&area, nullptr), 1);
        const double expected = kAreaPi * r * r / 4 / (k.scale * k.scale);
        EXPECT_NEAR(area, expected, expected * 1e-12) << k.scale << (k.through ? " through" : " centre");
    }
    // The trapezoid: 0,0 - 0,10 - 10,10, a quarter circle about 10,0 to
    // 20,0, and back.
    cogo_point_reset_settings();
    cogo_set_scale_factor_option(1);
    cogo_set_scale_factor(2.0);
    cogo_point_rec a = CogoPointAt(0, 0), b = CogoPointAt(0, 10), c = CogoPointAt(10, 10),
                   centre = CogoPointAt(10, 0), end = CogoPointAt(20, 0);
    cogo_area_begin(&a);
    cogo_area_add_point(&b);
    cogo_area_add_point(&c);
    cogo_area_add_arc(&centre, &end, 0);
    double area = 0;
    ASSERT_EQ(cogo_area_end(&area, nullptr), 1);
    EXPECT_NEAR(area, (100 + 25 * kAreaPi) / 4, 1e-9);
}

// An exact half circle about a centre is summed on the side the arc
// element puts it (the map draws and stations it there), with either flag
// and walked either way. The square of side 10 with its east side replaced
// by the half circle about (10, 5): 100 - 25 pi / 2 when the arc bends into
// the square, 100 + 25 pi / 2 when it bulges out.
TEST_F(CogoArea, HalfCircleAboutACentreLiesWhereTheElementDrawsIt)
{
    const cogo_point_rec centre = CogoPointAt(10, 5);
    struct Walk {
        std::vector<cogo_point_rec> before;
        cogo_point_rec end;
        std::vector<cogo_point_rec> after;
    };
    const Walk walks[] = {
        { { CogoPointAt(0, 0), CogoPointAt(0, 10), CogoPointAt(10, 10) }, CogoPointAt(10, 0), {} },
        { { CogoPointAt(0, 0), CogoPointAt(10, 0) }, CogoPointAt(10, 10), { CogoPointAt(0, 10) } },
    };
    for (const Walk& w : walks) {
        double areas[2] = { 0, 0 };
        for (int longWay = 0; longWay < 2; ++longWay) {
            const cogo_point_rec start = w.before.back();
            ASSERT_EQ(cogo_element_setup(1, longWay, 0.0, &start, nullptr, &centre, nullptr, &w.end), 1);
            cogo_point_rec middle = start;
            ASSERT_EQ(cogo_element_point_at(cogo_element_end_station() / 2, 0.0, &middle), 1);
            ASSERT_NEAR(std::fabs(middle.east - 10), 5.0, 1e-9);
            const double drawn = middle.east < 10 ? 100 - 25 * kAreaPi / 2 : 100 + 25 * kAreaPi / 2;

            cogo_area_begin(&w.before[0]);
            for (size_t i = 1; i < w.before.size(); ++i)
                cogo_area_add_point(&w.before[i]);
            cogo_area_add_arc(&centre, &w.end, longWay);
            for (const cogo_point_rec& p : w.after)
                cogo_area_add_point(&p);
            ASSERT_EQ(cogo_area_end(&areas[longWay], nullptr), 1);
            EXPECT_NEAR(areas[longWay], drawn, 1e-9) << "long way " << longWay;
            EXPECT_EQ(cogo_arc_by_centre_turn(&start, &centre, &w.end, longWay),
                (middle.east < 10) == (start.north > 5) ? -1 : 1);
        }
        EXPECT_NEAR(areas[0] + areas[1], 200.0, 1e-9); // the two flags give the two sides
    }
}

// A figure whose sides cross is said to cross itself, arcs followed along
// their curve; one that only turns back on itself or has an arc bulging
// clear of its other sides is not.
TEST_F(CogoArea, AFigureThatCrossesItselfIsSaidToDoSo)
{
    enum Kind { Straight, ShortArcAbout, LongArcAbout, ArcThrough };
    struct Side {
        double east, north;
        Kind kind; // an arc's centre or point on it, then its end as the next side
    };
    struct Case {
        const char* name;
        std::vector<Side> walk; // from the first point; closed back to it
        int crosses;
    };
    // A strip 2 wide whose east side, (2, 10) to (2, 0), is an arc: about
    // (4, 5) the short way it bulges west to -1.385, past the west side;
    // the long way it bulges east.
    const Case cases[] = {
        { "figure of eight", { { 0, 0, Straight }, { 10, 10, Straight }, { 10, 0, Straight }, { 0, 10, Straight } },
            1 },
        { "square", { { 0, 0, Straight }, { 0, 10, Straight }, { 10, 10, Straight }, { 10, 0, Straight } }, 0 },
        { "L shape",
            { { 0, 0, Straight }, { 0, 10, Straight }, { 4, 10, Straight }, { 4, 4, Straight }, { 10, 4, Straight },
                { 10, 0, Straight } },
            0 },
        { "arc about a centre across the far side",
            { { 0, 0, Straight }, { 0, 10, Straight }, { 2, 10, Straight }, { 4, 5, ShortArcAbout },
                { 2, 0, Straight } },
            1 },
        { "the same arc the long way",
            { { 0, 0, Straight }, { 0, 10, Straight }, { 2, 10, Straight }, { 4, 5, LongArcAbout },
                { 2, 0, Straight } },
            0 },
        { "arc through a point across the far side",
            { { 0, 0, Straight }, { 0, 10, Straight }, { 2, 10, Straight }, { -3, 5, ArcThrough },
                { 2, 0, Straight } },
            1 },
        { "arc through a point bulging out",
            { { 0, 0, Straight }, { 0, 10, Straight }, { 2, 10, Straight }, { 7, 5, ArcThrough },
                { 2, 0, Straight } },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cogo_point_rec first = CogoPointAt(c.walk[0].east, c.walk[0].north);
        cogo_area_begin(&first);
        for (size_t i = 1; i < c.walk.size(); ++i) {
            const Side& side = c.walk[i];
            const cogo_point_rec at = CogoPointAt(side.east, side.north);
            if (side.kind == Straight) {
                cogo_area_add_point(&at);
                continue;
            }
            ++i;
            const cogo_point_rec end = CogoPointAt(c.walk[i].east, c.walk[i].north);
            if (side.kind == ArcThrough)
                cogo_area_add_3pt_arc(&at, &end);
            else
                cogo_area_add_arc(&at, &end, side.kind == LongArcAbout ? 1 : 0);
        }
        double area = 0, perimeter = 0;
        ASSERT_EQ(cogo_area_end(&area, &perimeter), 1);
        EXPECT_EQ(cogo_area_crosses_itself(), c.crosses);
    }
}

TEST_F(CogoArea, APointWithoutPositionGivesNoArea)
{
    cogo_point_rec a = CogoPointAt(0, 0), b = CogoPointAt(0, 10),
                   lost = CogoPointAt(cogo_no_value, cogo_no_value), c = CogoPointAt(10, 10);
    cogo_area_begin(&a);
    cogo_area_add_point(&b);
    cogo_area_add_point(&lost);
    cogo_area_add_point(&c);
    double area = 1, perimeter = 1;
    int orientation = 7;
    EXPECT_EQ(cogo_area_end_ex(&area, &perimeter, &orientation), 0);
    EXPECT_EQ(area, cogo_no_value);
    EXPECT_EQ(perimeter, cogo_no_value);
    EXPECT_EQ(orientation, 7);

    // The traverse starts again sound at the first point.
    cogo_area_add_point(&b);
    cogo_area_add_point(&c);
    ASSERT_EQ(cogo_area_end(&area, nullptr), 1);
    EXPECT_NEAR(area, 50.0, 1e-9);
}

TEST_F(CogoArea, WithoutABeginThereIsNoArea)
{
    cogo_point_rec b = CogoPointAt(0, 10), c = CogoPointAt(10, 10);
    cogo_area_add_point(&b);
    cogo_area_add_point(&c);
    double area = 0;
    EXPECT_EQ(cogo_area_end(&area, nullptr), 0);
    EXPECT_EQ(area, cogo_no_value);
}

} // namespace kw_cogo_area_test
using namespace kw_cogo_area_test;
