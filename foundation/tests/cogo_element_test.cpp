// Geometry elements and stationing. Expected values are worked by hand
// (3-4-5 triangles, quarter circles of radius 100) or come from the
// independently built clothoid figure of clothoid_reference.h.
#include "CogoTestPoints.h"
#include "foundation/cogo_element.h"

#include "foundation/cogo_arc3.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spiral.h"
#include "foundation/cogo_values.h"
#include "foundation/tests/clothoid_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace kw_cogo_element_test {

constexpr double kPiElement = std::numbers::pi;
// Sine and cosine of 45 degrees. The middle of a quarter circle of radius 100 about the origin has
// 100 times this, about 70.71, as both its east and its north.
constexpr double kRoot2Half = 0.70710678118654752;

// A point as cogo_point_init leaves it, with no position. The tests pass it in as missing input,
// which the library has to refuse or answer with cogo_no_value, and also use it as a blank output.
cogo_point_rec Unset()
{
    cogo_point_rec p;
    cogo_point_init(&p);
    return p;
}

// The library holds one current element as state outside any object: cogo_element_setup replaces
// it, and the station, offset, length and turn queries read it without a handle. Tests therefore
// share that state within a process, and this fixture clears it on both sides of each test so that
// the order in which they run doesn't matter.
class CogoElement : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // The element, the spiral, the three-point arc and the point settings are each reset by a call
    // of their own. The scale factor test leaves its factor switched on and relies on this running
    // in TearDown; otherwise later distances would be scaled by 0.9996.
    static void ResetAll()
    {
        cogo_element_reset();
        cogo_spiral_reset();
        cogo_arc_3pt_reset_state();
        cogo_point_reset_settings();
    }

    // The point at a station and offset on the current element.
    static cogo_point_rec At(double station, double offset)
    {
        cogo_point_rec out = Unset();
        // This is EXPECT and not ASSERT because a fatal gtest assertion can't be used in a
        // function that returns a value. After a failed query the test carries on with whatever
        // `out` holds, so the coordinate checks that follow may fail as well.
        EXPECT_EQ(cogo_element_point_at(station, offset, &out), 1);
        return out;
    }
};

// --- Lines -----------------------------------------------------------------

TEST_F(CogoElement, LineDueNorthFromStation1000)
{
    cogo_point_rec start = CogoPointAt(0, 0, 10);
    cogo_point_rec end = CogoPointAt(0, 100, 20);
    // The arguments are the type (0 line, 1 arc by centre, 2 three-point arc, 3
    // spiral-curve-spiral), the long-way flag, the start station and five points in order of
    // travel: start, SC, centre or middle point, CS, end. A slot that the type doesn't use is
    // passed as null.
    ASSERT_EQ(cogo_element_setup(0, 0, 1000.0, &start, nullptr, nullptr, nullptr, &end), 1);
    EXPECT_DOUBLE_EQ(cogo_element_end_station(), 1100.0);
    EXPECT_DOUBLE_EQ(cogo_element_length(), 100.0);
    EXPECT_DOUBLE_EQ(cogo_element_total_length(), 100.0);

    // Halfway along, the elevation is 10 + (20 - 10) * 50 / 100 = 15. A positive offset lies to
    // the right of travel, which is east for a line running north.
    cogo_point_rec p = At(1050, 2);
    EXPECT_NEAR(p.east, 2.0, 1e-9);
    EXPECT_NEAR(p.north, 50.0, 1e-9);
    EXPECT_NEAR(p.elevation, 15.0, 1e-9);

    // Stations before the start extend the line (and its grade) backwards.
    p = At(990, -1);
    // Station 990 is 10 before the start and the grade is 0.1, so the elevation is 10 - 1 = 9.
    // Offset -1 is to the left, here west.
    EXPECT_NEAR(p.east, -1.0, 1e-9);
    EXPECT_NEAR(p.north, -10.0, 1e-9);
    EXPECT_NEAR(p.elevation, 9.0, 1e-9);

    struct Case {
        double east, north;
        double station, offset;
        bool inside;
    } cases[] = {
        { 2, 50, 1050, 2, true },
        { -3, 120, 1120, -3, false }, // beyond the end station + 0.001
        { 0, 100.0005, 1100.0005, 0, true }, // within the 0.001 tolerance
        { 0, -0.002, 999.998, 0, false },
        { 5, 0, 1000, 5, true },
    };
    for (const Case& c : cases) {
        cogo_point_rec q = CogoPointAt(c.east, c.north);
        double station = 0, offset = 0;
        // The return value tells whether the point falls within the element's range, but station
        // and offset are filled in either way. That is why the rows marked false still have their
        // numbers checked: (-3, 120) gives 1120 and -3 although the line ends at 1100.
        EXPECT_EQ(cogo_element_station_offset(&q, &station, &offset), c.inside) << c.east << "," << c.north;
        EXPECT_NEAR(station, c.station, 1e-9) << c.east << "," << c.north;
        EXPECT_NEAR(offset, c.offset, 1e-9) << c.east << "," << c.north;
    }
}

TEST_F(CogoElement, LineAlongA345Triangle)
{
    // From (10, 10) to (40, 50): length 50, unit direction (0.6, 0.8), the
    // right-hand normal (0.8, -0.6).
    cogo_point_rec start = CogoPointAt(10, 10, 0);
    cogo_point_rec end = CogoPointAt(40, 50, 0);
    ASSERT_EQ(cogo_element_setup(0, 0, 0.0, &start, nullptr, nullptr, nullptr, &end), 1);
    EXPECT_NEAR(cogo_element_length(), 50.0, 1e-9);
    // 25 along adds (15, 20) and 5 to the right adds (4, -3), which gives (29, 27). The same point
    // is fed back below to check that the two queries are inverses.
    cogo_point_rec p = At(25, 5);
    EXPECT_NEAR(p.east, 10 + 25 * 0.6 + 5 * 0.8, 1e-9);
    EXPECT_NEAR(p.north, 10 + 25 * 0.8 - 5 * 0.6, 1e-9);

    cogo_point_rec q = CogoPointAt(29, 27);
    double station = 0, offset = 0;
    EXPECT_TRUE(cogo_element_station_offset(&q, &station, &offset));
    EXPECT_NEAR(station, 25.0, 1e-9);
    EXPECT_NEAR(offset, 5.0, 1e-9);
}

TEST_F(CogoElement, ScaleFactorMakesStationsGroundDistances)
{
    // The option switches the factor on and the next call gives its value. Both come before the
    // set-up, whose length and end station have to be ground distances already.
    cogo_set_scale_factor_option(1);
    cogo_set_scale_factor(0.9996);
    // 99.96 on the grid is 100 on the ground.
    cogo_point_rec start = CogoPointAt(0, 0);
    cogo_point_rec end = CogoPointAt(0, 99.96);
    ASSERT_EQ(cogo_element_setup(0, 0, 0.0, &start, nullptr, nullptr, nullptr, &end), 1);
    EXPECT_NEAR(cogo_element_end_station(), 100.0, 1e-9);
    // Offsets are scaled like stations: 50 on the ground is 49.98 on the grid and 10 is 9.996. The
    // reverse query divides by the factor again and returns 50 and 10.
    cogo_point_rec p = At(50, 10);
    EXPECT_NEAR(p.north, 49.98, 1e-9);
    EXPECT_NEAR(p.east, 9.996, 1e-9);
    double station = 0, offset = 0;
    EXPECT_TRUE(cogo_element_station_offset(&p, &station, &offset));
    EXPECT_NEAR(station, 50.0, 1e-9);
    EXPECT_NEAR(offset, 10.0, 1e-9);
}

TEST_F(CogoElement, NeighbouringLinesSplitTheJointOnTheBisector)
{
    // A runs north to B, then the chain turns 90 degrees right to C. The
    // bisector of the joint is the line east = -north through B.
    cogo_point_rec a = CogoPointAt(0, -100);
    cogo_point_rec b = CogoPointAt(0, 0);
    cogo_point_rec c = CogoPointAt(100, 0);
    struct Case {
        double east, north;
        bool on_first, on_second;
    } cases[] = {
        { 5, -3, false, true }, // inside the turn, beyond the bisector
        { 3, -5, true, false }, // inside the turn, before the bisector
        { -2, 3, false, true }, // outside the turn
        { -3, 2, true, false },
        { 50, -10, false, true },
        { 10, -50, true, false },
    };
    // Each point is asked of both lines, and just one of them may claim it. The sign of east +
    // north decides: (5, -3) gives 2 and belongs to the second line, (3, -5) gives -2 and belongs
    // to the first.
    for (const Case& k : cases) {
        cogo_point_rec q = CogoPointAt(k.east, k.north);
        double station = 0, offset = 0;
        ASSERT_EQ(cogo_element_setup(0, 0, 0.0, &a, nullptr, nullptr, nullptr, &b), 1);
        // The neighbours are the previous point and the next one, null where the chain ends. They
        // have to be given after the set-up, which drops those of the element before it.
        cogo_element_set_neighbours(nullptr, &c);
        EXPECT_EQ(cogo_element_station_offset(&q, &station, &offset), k.on_first) << k.east << "," << k.north;
        ASSERT_EQ(cogo_element_setup(0, 0, 100.0, &b, nullptr, nullptr, nullptr, &c), 1);
        cogo_element_set_neighbours(&a, nullptr);
        // A neighbour can widen the range as well as narrow it. The point (-2, 3) is at station 98
        // on this line, 2 before its start, yet the line claims it because it lies past the
        // bisector on the outer side of the turn. Without that rule neither line would own the
        // wedge outside the joint.
        EXPECT_EQ(cogo_element_station_offset(&q, &station, &offset), k.on_second)
            << k.east << "," << k.north;
    }

    // Without neighbours a point inside the turn lies in both ranges; a new
    // set-up forgets the neighbours.
    cogo_point_rec inside = CogoPointAt(3, -5);
    double station = 0, offset = 0;
    ASSERT_EQ(cogo_element_setup(0, 0, 100.0, &b, nullptr, nullptr, nullptr, &c), 1);
    // On the second line (3, -5) is at station 103 with offset 5, so on its own the line accepts
    // it. Once the previous point is known, the bisector hands it to the first line.
    EXPECT_TRUE(cogo_element_station_offset(&inside, &station, &offset));
    cogo_element_set_neighbours(&a, nullptr);
    EXPECT_FALSE(cogo_element_station_offset(&inside, &station, &offset));
    ASSERT_EQ(cogo_element_setup(0, 0, 100.0, &b, nullptr, nullptr, nullptr, &c), 1);
    EXPECT_TRUE(cogo_element_station_offset(&inside, &station, &offset));
    // The last set-up left no neighbours, so the plain range applies: station 99.5 is half a unit
    // before the start, well outside the tolerance, and is reported but refused.
    cogo_point_rec before = CogoPointAt(-0.5, -3);
    EXPECT_FALSE(cogo_element_station_offset(&before, &station, &offset));
    EXPECT_NEAR(station, 99.5, 1e-9);
}

// --- Arcs ------------------------------------------------------------------

TEST_F(CogoElement, ArcByCentreTheShortWay)
{
    // A quarter circle of radius 100 clockwise from north to east.
    cogo_point_rec pc = CogoPointAt(0, 100, 0);
    cogo_point_rec centre = CogoPointAt(0, 0);
    cogo_point_rec pt = CogoPointAt(100, 0, 10);
    // For type 1 the third point is the centre. With the long-way flag at 0 the direction comes
    // from the smaller angle between the two radials, here 90 degrees clockwise, so the turn is
    // +1.
    ASSERT_EQ(cogo_element_setup(1, 0, 500.0, &pc, nullptr, &centre, nullptr, &pt), 1);
    const double quarter = 50.0 * kPiElement;
    EXPECT_NEAR(cogo_element_length(), quarter, 1e-6);
    EXPECT_NEAR(cogo_element_end_station(), 500.0 + quarter, 1e-6);
    EXPECT_DOUBLE_EQ(cogo_element_radius(), 100.0);
    EXPECT_EQ(cogo_element_turn(), 1);

    // Half the length is 45 degrees of the circle. The elevation runs evenly with the distance
    // along the arc, so it is 5, halfway between 0 and 10.
    cogo_point_rec p = At(500 + quarter / 2, 0);
    EXPECT_NEAR(p.east, 100 * kRoot2Half, 1e-6);
    EXPECT_NEAR(p.north, 100 * kRoot2Half, 1e-6);
    EXPECT_NEAR(p.elevation, 5.0, 1e-6);
    // Right of a right-hand curve is toward the centre.
    p = At(500 + quarter / 2, 10);
    EXPECT_NEAR(p.east, 90 * kRoot2Half, 1e-6);
    EXPECT_NEAR(p.north, 90 * kRoot2Half, 1e-6);
    p = At(500 + quarter, 0);
    EXPECT_NEAR(p.east, 100.0, 1e-6);
    EXPECT_NEAR(p.north, 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(p.elevation, 10.0);

    struct Case {
        double east, north;
        double station, offset;
        bool inside;
    } cases[] = {
        { 110 * kRoot2Half, 110 * kRoot2Half, 500 + quarter / 2, -10, true },
        { 0, 0, 500, 100, true }, // the centre: turn x radius
        { 0, 100, 500, 0, true },
        { 100, 0, 500 + quarter, 0, true },
        // Just before the start: before it, not almost a whole circumference
        // on; beyond the end on the other side of the gap.
        { -1, 100, 500 - std::atan2(1.0, 100.0) * 100, 100 - std::hypot(1.0, 100.0), false },
        { 100, -1, 500 + quarter + std::atan2(1.0, 100.0) * 100, 100 - std::hypot(1.0, 100.0), false },
    };
    // The offset is the turn times (radius - distance from the centre): a point 110 out gives 100
    // - 110 = -10. Stations continue along the circle past both ends, so (-1, 100), about 0.01
    // radians before the start, reads about 499 with an offset near -0.005. At the centre there is
    // no direction to measure, and the start station is given.
    for (const Case& c : cases) {
        cogo_point_rec q = CogoPointAt(c.east, c.north);
        double station = 0, offset = 0;
        EXPECT_EQ(cogo_element_station_offset(&q, &station, &offset), c.inside) << c.east << "," << c.north;
        EXPECT_NEAR(station, c.station, 1e-6) << c.east << "," << c.north;
        EXPECT_NEAR(offset, c.offset, 1e-6) << c.east << "," << c.north;
    }
}

TEST_F(CogoElement, ArcByCentreTheLongWay)
{
    // The same end points the long way: three quarters counter-clockwise.
    cogo_point_rec pc = CogoPointAt(0, 100, 0);
    cogo_point_rec centre = CogoPointAt(0, 0);
    cogo_point_rec pt = CogoPointAt(100, 0, 30);
    // The long-way flag takes the rest of the circle, which reverses the turn: 90 degrees
    // clockwise becomes 270 counter-clockwise, a length of 150 pi.
    ASSERT_EQ(cogo_element_setup(1, 1, 0.0, &pc, nullptr, &centre, nullptr, &pt), 1);
    EXPECT_NEAR(cogo_element_length(), 2 * kPiElement * 100 - 50 * kPiElement, 1e-6);
    EXPECT_EQ(cogo_element_turn(), -1);
    // 25 pi is an eighth of the circumference of 200 pi, so from north the counter-clockwise arc
    // has reached the north-west.
    cogo_point_rec p = At(25 * kPiElement, 0);
    EXPECT_NEAR(p.east, -100 * kRoot2Half, 1e-6);
    EXPECT_NEAR(p.north, 100 * kRoot2Half, 1e-6);
    p = At(100 * kPiElement, 0); // two thirds of the way, due south
    EXPECT_NEAR(p.east, 0.0, 1e-6);
    EXPECT_NEAR(p.north, -100.0, 1e-6);
    EXPECT_NEAR(p.elevation, 20.0, 1e-6);

    // Due west is a quarter circle on from the start, so the station is 50 pi.
    cogo_point_rec q = CogoPointAt(-110, 0);
    double station = 0, offset = 0;
    EXPECT_TRUE(cogo_element_station_offset(&q, &station, &offset));
    EXPECT_NEAR(station, 50 * kPiElement, 1e-6);
    EXPECT_NEAR(offset, 10.0, 1e-6); // outside of a left-hand curve is right
}

TEST_F(CogoElement, LeftArcStationsStartOnTheStartRadial)
{
    // Counter-clockwise from east to north about the origin.
    cogo_point_rec pc = CogoPointAt(100, 0);
    cogo_point_rec centre = CogoPointAt(0, 0);
    cogo_point_rec pt = CogoPointAt(0, 100);
    ASSERT_EQ(cogo_element_setup(1, 0, 0.0, &pc, nullptr, &centre, nullptr, &pt), 1);
    EXPECT_EQ(cogo_element_turn(), -1);
    struct Case {
        double east, north;
        double station, offset;
        bool inside;
    } cases[] = {
        // On the start radial, outside and inside the circle: station 0
        // for a left curve as for a right one.
        { 110, 0, 0, 10, true },
        { 90, 0, 0, -10, true },
        { 110 * kRoot2Half, 110 * kRoot2Half, 25 * kPiElement, 10, true },
        // Just before the start.
        { 110, -1, -std::atan2(1.0, 110.0) * 100, std::hypot(110.0, 1.0) - 100, false },
    };
    // The station is measured on the element's own radius of 100 and not at the point's distance
    // from the centre. (110, -1) is atan(1/110) before the start, so it reads about -0.909 and not
    // -1.
    for (const Case& c : cases) {
        cogo_point_rec q = CogoPointAt(c.east, c.north);
        double station = 0, offset = 0;
        EXPECT_EQ(cogo_element_station_offset(&q, &station, &offset), c.inside) << c.east << "," << c.north;
        EXPECT_NEAR(station, c.station, 1e-6) << c.east << "," << c.north;
        EXPECT_NEAR(offset, c.offset, 1e-6) << c.east << "," << c.north;
    }
}

// On a projection's grid the azimuths from the centre to the start and to
// a point on the start radial differ in their last place, either way: the
// point is at the start, never a whole circle on.
TEST_F(CogoElement, APointOnTheStartRadialOfAGridArcIsAtItsStart)
{
    // With such a large radius a slip of a whole circle is plain to see: the station would read
    // about 1000 + 2 pi * 7500 = 48124 in place of 1000.
    const double radius = 7500.0;
    for (int turn : { 1, -1 })
        for (double azimuth : { 17.0, 117.0, 243.0, 331.0 }) {
            // The azimuth is the direction of travel at the start, so (sin a, cos a) points
            // forward and (cos a, -sin a) points right. Multiplying the latter by the turn puts
            // the centre on the side the curve bends to.
            const double a = azimuth * kPiElement / 180.0;
            // The start, and the centre square to the right (turn 1) or left.
            cogo_point_rec pc = CogoPointAt(312345.678, 4567890.123);
            cogo_point_rec centre
                = CogoPointAt(pc.east + turn * radius * std::cos(a), pc.north - turn * radius * std::sin(a));
            // 150 units of arc at radius 7500 is 0.02 radians, a little over one degree, so the
            // true range is stations 1000 to 1150.
            const double sweep = 150.0 / radius;
            // The azimuth of the start is computed from the rounded coordinates and not from `a`,
            // so that the end point lies on the same circle as the start that the library is
            // given.
            const double from = std::atan2(pc.east - centre.east, pc.north - centre.north);
            cogo_point_rec pt = CogoPointAt(centre.east + radius * std::sin(from + turn * sweep),
                centre.north + radius * std::cos(from + turn * sweep));
            ASSERT_EQ(cogo_element_setup(1, 0, 1000.0, &pc, nullptr, &centre, nullptr, &pt), 1);
            for (double offset : { -60.0, -9.0, 7.0, 60.0 }) {
                const std::string where = std::to_string(turn) + " " + std::to_string(azimuth) + " "
                    + std::to_string(offset);
                // A positive `offset` moves from the start toward the centre and a negative one
                // away from it, for either turn. The centre is on the right for a right turn and
                // on the left for a left one, hence the expected value of turn * offset.
                cogo_point_rec q
                    = CogoPointAt(pc.east + turn * offset * std::cos(a), pc.north - turn * offset * std::sin(a));
                double station = 0, across = 0;
                EXPECT_TRUE(cogo_element_station_offset(&q, &station, &across)) << where;
                EXPECT_NEAR(station, 1000.0, 1e-6) << where;
                // Right of the direction of travel is positive.
                EXPECT_NEAR(across, turn * offset, 1e-6) << where;
            }
        }
}

TEST_F(CogoElement, ThreePointArcBecomesAnArcByCentre)
{
    // A half circle clockwise over the north; elevations rise to the middle
    // point and fall again.
    cogo_point_rec pc = CogoPointAt(-100, 0, 0);
    cogo_point_rec poc = CogoPointAt(0, 100, 50);
    cogo_point_rec pt = CogoPointAt(100, 0, 0);
    // For type 2 the slot that holds the centre in type 1 holds a point on the curve. The library
    // has to find the centre, here the origin, before it can answer with a radius and a length.
    ASSERT_EQ(cogo_element_setup(2, 0, 0.0, &pc, nullptr, &poc, nullptr, &pt), 1);
    EXPECT_NEAR(cogo_element_radius(), 100.0, 1e-6);
    EXPECT_NEAR(cogo_element_length(), 100 * kPiElement, 1e-6);
    EXPECT_NEAR(cogo_element_end_station(), 100 * kPiElement, 1e-6);
    EXPECT_EQ(cogo_element_turn(), 1);

    // The middle point splits the profile into two even grades: 0 to 50 over the first 50 pi, then
    // back to 0. At 25 pi that gives 25, whereas a single grade between the end points would give
    // 0 all along.
    struct Case {
        double station;
        double east, north, elevation;
    } cases[] = {
        { 0, -100, 0, 0 },
        { 25 * kPiElement, -100 * kRoot2Half, 100 * kRoot2Half, 25 },
        { 50 * kPiElement, 0, 100, 50 },
        { 75 * kPiElement, 100 * kRoot2Half, 100 * kRoot2Half, 25 },
        { 100 * kPiElement, 100, 0, 0 },
    };
    for (const Case& c : cases) {
        cogo_point_rec p = At(c.station, 0);
        EXPECT_NEAR(p.east, c.east, 1e-6) << c.station;
        EXPECT_NEAR(p.north, c.north, 1e-6) << c.station;
        EXPECT_NEAR(p.elevation, c.elevation, 1e-6) << c.station;
    }
    cogo_point_rec q = CogoPointAt(0, 110);
    double station = 0, offset = 0;
    EXPECT_TRUE(cogo_element_station_offset(&q, &station, &offset));
    EXPECT_NEAR(station, 50 * kPiElement, 1e-6);
    EXPECT_NEAR(offset, -10.0, 1e-6);
}

TEST_F(CogoElement, ThreePointArcTurningLeft)
{
    cogo_point_rec pc = CogoPointAt(100, 0);
    cogo_point_rec poc = CogoPointAt(0, 100);
    cogo_point_rec pt = CogoPointAt(-100, 0);
    // The flag for the long way is 0 and the sweep is exactly half a circle, so the end points
    // alone can't settle the direction. The middle point at the north does: east, north, west is
    // counter-clockwise.
    ASSERT_EQ(cogo_element_setup(2, 0, 0.0, &pc, nullptr, &poc, nullptr, &pt), 1);
    EXPECT_EQ(cogo_element_turn(), -1);
    cogo_point_rec p = At(25 * kPiElement, 10); // right of a left curve: outward
    EXPECT_NEAR(p.east, 110 * kRoot2Half, 1e-6);
    EXPECT_NEAR(p.north, 110 * kRoot2Half, 1e-6);
}

TEST_F(CogoElement, CollinearThreePointArcBecomesALineThroughTheMiddleElevation)
{
    cogo_point_rec start = CogoPointAt(0, 0, 0);
    cogo_point_rec middle = CogoPointAt(25, 0, 10);
    cogo_point_rec end = CogoPointAt(100, 0, 0);
    // Three points in a row have no circle, so the set-up succeeds as a line. The radius then
    // reads cogo_no_value and the turn stays at 1, which callers must not take for a real curve.
    ASSERT_EQ(cogo_element_setup(2, 0, 0.0, &start, nullptr, &middle, nullptr, &end), 1);
    EXPECT_DOUBLE_EQ(cogo_element_radius(), cogo_no_value);
    EXPECT_EQ(cogo_element_turn(), 1);
    EXPECT_NEAR(cogo_element_length(), 100.0, 1e-9);
    // The middle point is a quarter of the way along, so the grades differ: up 10 over 25, then
    // down 10 over 75. Station 62.5 is halfway down the second grade and reads 5.
    struct Case {
        double station, elevation;
    } cases[] = { { 0, 0 }, { 12.5, 5 }, { 25, 10 }, { 62.5, 5 }, { 100, 0 } };
    for (const Case& c : cases)
        EXPECT_NEAR(At(c.station, 0).elevation, c.elevation, 1e-9) << c.station;
    // Heading east, right is south.
    cogo_point_rec p = At(50, 3);
    EXPECT_NEAR(p.east, 50.0, 1e-9);
    EXPECT_NEAR(p.north, -3.0, 1e-9);
}

// --- Spiral-curve-spiral ----------------------------------------------------

class CogoElementSpiral : public CogoElement, public ::testing::WithParamInterface<int> { };

// Run once for each turn. The left-hand figure is the mirror image of the right-hand one, so any
// sign lost in the library's spiral code shows up in just one of the two runs.
TEST_P(CogoElementSpiral, FollowsTheClothoidAndTheArc)
{
    const int turn = GetParam();
    const double radius = 200.0, ls = 60.0;
    const ReferenceScs f = MakeReferenceScs(radius, ls, 40.0, turn);
    cogo_point_rec ts = CogoPointAt(f.ts[0], f.ts[1], 0);
    cogo_point_rec sc = CogoPointAt(f.sc[0], f.sc[1], 6);
    cogo_point_rec centre = CogoPointAt(f.centre[0], f.centre[1]);
    cogo_point_rec cs = CogoPointAt(f.cs[0], f.cs[1], 10);
    cogo_point_rec st = CogoPointAt(f.st[0], f.st[1], 20);
    // The reference figure is consistent: its CS lies on the exit spiral.
    double e = 0, n = 0;
    // Distance 0 on the exit spiral is the CS, which the figure also computes from the arc. The
    // two routes agree only if shift, tangent length and arc angle fit together, so this stops the
    // test before a bad reference can blame the library.
    f.ExitPoint(0, 0, &e, &n);
    ASSERT_NEAR(e, f.cs[0], 1e-6);
    ASSERT_NEAR(n, f.cs[1], 1e-6);

    ASSERT_EQ(cogo_element_setup(3, 0, 1000.0, &ts, &sc, &centre, &cs, &st), 1);
    // Each spiral takes up ls / (2 * radius) = 0.15 radians of the deflection, leaving 0.698 - 0.3
    // = 0.398 for the arc, a length of about 79.6. With both spirals the total is about 199.6.
    const double arc = radius * (f.deflection - ls / radius);
    // The spiral angle comes from the chords (the one-third rule), which the
    // clothoid follows to a few millimetres here.
    EXPECT_NEAR(cogo_element_total_length(), 2 * ls + arc, 0.02);
    // For this type cogo_element_length covers just the circular arc, while
    // cogo_element_total_length adds the two spirals. For the plain line above both are the same.
    EXPECT_NEAR(cogo_element_length(), arc, 0.02);
    EXPECT_NEAR(cogo_element_radius(), radius, 1e-6);
    EXPECT_EQ(cogo_element_turn(), turn);
    const double end = cogo_element_end_station();
    EXPECT_NEAR(end, 1000 + 2 * ls + arc, 0.02);
    // The element's own spiral length, to place stations on its exit spiral.
    const double element_ls = (cogo_element_total_length() - cogo_element_length()) / 2;
    EXPECT_NEAR(element_ls, ls, 0.01);

    cogo_point_rec p = At(1000, 0);
    EXPECT_NEAR(p.east, 0.0, 1e-9);
    EXPECT_NEAR(p.north, 0.0, 1e-9);
    EXPECT_NEAR(p.elevation, 0.0, 1e-9);

    // At 30 along the spiral the tangent has turned by 900 / (2 * 200 * 60) = 0.0375 radians and
    // the curve has moved about 0.375 sideways. The offset of 2 is laid off square to that turned
    // tangent, not to the initial one.
    f.EntryPoint(30, 2, &e, &n);
    p = At(1030, 2);
    EXPECT_NEAR(p.east, e, 0.01);
    EXPECT_NEAR(p.north, n, 0.01);
    // The elevation rises evenly from 0 at the TS to 6 at the SC. Dividing by the element's own
    // spiral length and not by 60 is what allows the tight tolerance here.
    EXPECT_NEAR(p.elevation, 6.0 * 30 / element_ls, 1e-9);

    // Middle of the circular arc.
    const double mid_azimuth
        = std::atan2(f.sc[0] - f.centre[0], f.sc[1] - f.centre[1]) + turn * arc / 2 / radius;
    p = At(1000 + element_ls + cogo_element_length() / 2, 0);
    EXPECT_NEAR(p.east, f.centre[0] + radius * std::sin(mid_azimuth), 0.01);
    EXPECT_NEAR(p.north, f.centre[1] + radius * std::cos(mid_azimuth), 0.01);
    // Halfway between the SC at 6 and the CS at 10.
    EXPECT_NEAR(p.elevation, 8.0, 1e-6);

    f.ExitPoint(20, -1.5, &e, &n);
    // Exit stations are counted back from the end, as the element's total may differ from the
    // figure's by up to 0.02. This is 20 past the CS, about 40 short of the ST.
    p = At(end - element_ls + 20, -1.5);
    EXPECT_NEAR(p.east, e, 0.01);
    EXPECT_NEAR(p.north, n, 0.01);
    // At the end station the result must be the given ST itself to 1e-9, far closer than the 0.01
    // allowed inside the spirals. This keeps the next element of a chain joined to this one.
    p = At(end, 0);
    EXPECT_NEAR(p.east, f.st[0], 1e-9);
    EXPECT_NEAR(p.north, f.st[1], 1e-9);
    EXPECT_NEAR(p.elevation, 20.0, 1e-9);

    // Stations of points on each part, the entry spiral included.
    struct Case {
        double east, north;
        double station, offset;
    } cases[3];
    // The rows are filled in one at a time because EntryPoint and ExitPoint both return through
    // `e` and `n`. The middle row is a point 195 from the centre, 5 inside the curve, so its
    // offset is +5 for a right turn and -5 for a left one.
    f.EntryPoint(30, 2, &e, &n);
    cases[0] = { e, n, 1030, 2 };
    cases[1] = { f.centre[0] + 195 * std::sin(mid_azimuth), f.centre[1] + 195 * std::cos(mid_azimuth),
        1000 + element_ls + cogo_element_length() / 2, turn * 5.0 };
    f.ExitPoint(20, -1.5, &e, &n);
    cases[2] = { e, n, end - element_ls + 20, -1.5 };
    for (const Case& c : cases) {
        cogo_point_rec q = CogoPointAt(c.east, c.north);
        double station = 0, offset = 0;
        EXPECT_TRUE(cogo_element_station_offset(&q, &station, &offset)) << c.station;
        EXPECT_NEAR(station, c.station, 0.02) << c.station;
        EXPECT_NEAR(offset, c.offset, 0.02) << c.station;
    }
}

// The parameter is the turn as MakeReferenceScs takes it, and the same value is expected back from
// cogo_element_turn.
INSTANTIATE_TEST_SUITE_P(RightAndLeft, CogoElementSpiral, ::testing::Values(1, -1));

// --- Failures ---------------------------------------------------------------

TEST_F(CogoElement, DegenerateSetUpsAreRefused)
{
    cogo_point_rec a = CogoPointAt(0, 0);
    // Only 0.00001 away from `a`, which the library has to treat as the same place; a line between
    // them would have no usable direction.
    cogo_point_rec a_again = CogoPointAt(0, 0.00001);
    cogo_point_rec b = CogoPointAt(0, 100);
    cogo_point_rec c = CogoPointAt(100, 0);
    cogo_point_rec unset = Unset();
    // p1 to p5 are passed in the order cogo_element_setup takes them. Refusal is about missing or
    // coincident points, an unset station or an unknown type; three distinct points in a row are
    // not refused but become a line, as tested above.
    struct Case {
        const char* what;
        int type;
        int long_way;
        double start;
        const cogo_point_rec *p1, *p2, *p3, *p4, *p5;
    } cases[] = {
        { "line without start", 0, 0, 0, nullptr, nullptr, nullptr, nullptr, &b },
        { "line without end", 0, 0, 0, &a, nullptr, nullptr, nullptr, nullptr },
        { "line from an unset point", 0, 0, 0, &unset, nullptr, nullptr, nullptr, &b },
        { "line of no length", 0, 0, 0, &a, nullptr, nullptr, nullptr, &a_again },
        { "line from an unset station", 0, 0, cogo_no_value, &a, nullptr, nullptr, nullptr, &b },
        { "arc without centre", 1, 0, 0, &b, nullptr, nullptr, nullptr, &c },
        { "arc of zero radius", 1, 0, 0, &b, nullptr, &b, nullptr, &c },
        { "arc ending on its centre", 1, 0, 0, &b, nullptr, &a, nullptr, &a },
        { "arc of no length", 1, 0, 0, &b, nullptr, &a, nullptr, &b },
        { "full circle of unknown turn", 1, 1, 0, &b, nullptr, &a, nullptr, &b },
        { "three-point arc without middle", 2, 0, 0, &a, nullptr, nullptr, nullptr, &b },
        { "three coincident points", 2, 0, 0, &a, nullptr, &a, nullptr, &a },
        { "spiral-curve-spiral without SC", 3, 0, 0, &a, nullptr, &b, &c, &b },
        { "unknown type", 7, 0, 0, &a, nullptr, nullptr, nullptr, &b },
    };
    // A good line is set up before each bad one. The queries below would succeed on that line, so
    // they prove that a refused set-up also discards the element that was current before it.
    for (const Case& k : cases) {
        cogo_point_rec start = CogoPointAt(0, 0);
        cogo_point_rec end = CogoPointAt(0, 100);
        ASSERT_EQ(cogo_element_setup(0, 0, 0.0, &start, nullptr, nullptr, nullptr, &end), 1);
        EXPECT_EQ(cogo_element_setup(k.type, k.long_way, k.start, k.p1, k.p2, k.p3, k.p4, k.p5), 0) << k.what;
        // Nothing is left to query.
        cogo_point_rec out = CogoPointAt(7, 7, 7);
        // With no element at all the outputs are left as they were, here 7 and 42. This differs
        // from a bad station on a valid element, where the point is overwritten with
        // cogo_no_value.
        EXPECT_EQ(cogo_element_point_at(10, 0, &out), 0) << k.what;
        EXPECT_EQ(out.east, 7.0) << k.what;
        double station = 42, offset = 42;
        EXPECT_FALSE(cogo_element_station_offset(&b, &station, &offset)) << k.what;
        EXPECT_EQ(station, 42.0) << k.what;
        EXPECT_EQ(offset, 42.0) << k.what;
    }
}

TEST_F(CogoElement, UnsetValuesAreNotTakenForCoordinates)
{
    cogo_point_rec start = CogoPointAt(0, 0, 10);
    cogo_point_rec end = CogoPointAt(0, 100); // no elevation
    ASSERT_EQ(cogo_element_setup(0, 0, 0.0, &start, nullptr, nullptr, nullptr, &end), 1);
    // At the start station the start's own elevation is returned without need of the other end.
    // Further on there is nothing to interpolate to, so the elevation is cogo_no_value, yet the
    // call still succeeds and the position is valid.
    EXPECT_DOUBLE_EQ(At(0, 0).elevation, 10.0);
    EXPECT_DOUBLE_EQ(At(50, 0).elevation, cogo_no_value);
    EXPECT_DOUBLE_EQ(At(100, 0).elevation, cogo_no_value);

    // Each of these must be caught before any arithmetic. The no-value mark is an ordinary number
    // that would give a plausible but wrong position, and NaN compares unequal to everything, so a
    // plain comparison with the mark would let it through.
    for (double bad : { cogo_no_value, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity() }) {
        cogo_point_rec out = CogoPointAt(1, 2, 3);
        EXPECT_EQ(cogo_element_point_at(bad, 0, &out), 0);
        EXPECT_DOUBLE_EQ(out.east, cogo_no_value);
        EXPECT_DOUBLE_EQ(out.north, cogo_no_value);
        EXPECT_EQ(cogo_element_point_at(10, bad, &out), 0);
        EXPECT_DOUBLE_EQ(out.east, cogo_no_value);
    }

    cogo_point_rec nowhere = Unset();
    double station = 42, offset = 42;
    // A missing point leaves station and offset untouched, unlike the rejected point_at calls
    // above. Callers have to go by the return value, though false alone doesn't tell them whether
    // the outputs were filled: a point out of range also gives false.
    EXPECT_FALSE(cogo_element_station_offset(&nowhere, &station, &offset));
    EXPECT_FALSE(cogo_element_station_offset(nullptr, &station, &offset));
    EXPECT_EQ(station, 42.0);
    EXPECT_EQ(offset, 42.0);
}

TEST_F(CogoElement, NothingToQueryAfterReset)
{
    // SetUp has just reset the library and no element is set up here, so this is the state a
    // program starts in. The end station reads as a plain 0 and not as cogo_no_value.
    cogo_point_rec out = CogoPointAt(7, 7);
    EXPECT_EQ(cogo_element_point_at(0, 0, &out), 0);
    double station = 42;
    cogo_point_rec p = CogoPointAt(1, 1);
    EXPECT_FALSE(cogo_element_station_offset(&p, &station, nullptr));
    EXPECT_EQ(station, 42.0);
    EXPECT_EQ(cogo_element_end_station(), 0.0);
}

// --- Arc lengths, turn sign and local coordinates -------------------------

TEST(CogoArcLength, ShortAndLongWayAroundACentre)
{
    // These tests run without the fixture, so each puts the settings back itself before measuring;
    // a scale factor left on would change the results.
    cogo_point_reset_settings();
    cogo_point_rec north = CogoPointAt(0, 100);
    cogo_point_rec east = CogoPointAt(100, 0);
    cogo_point_rec south = CogoPointAt(0, -100);
    cogo_point_rec centre = CogoPointAt(0, 0);
    struct Case {
        const cogo_point_rec *start, *end;
        double short_way, long_way;
    } cases[] = {
        { &north, &east, 50 * kPiElement, -150 * kPiElement }, { &east, &north, -50 * kPiElement, 150 * kPiElement },
        { &north, &south, -100 * kPiElement, 100 * kPiElement }, // a half turn counts as -180
        { &north, &north, 0, -200 * kPiElement }, { &north, &centre, 0, 0 }, // coincident: no angle
    };
    // Lengths are signed, clockwise positive. The long way is what remains of the circle with the
    // opposite sign: north to east is 50 pi, so the other way is 50 pi - 200 pi = -150 pi. A start
    // equal to the end gives 0 and a full circle of -200 pi, while an end on the centre gives 0
    // for both.
    for (const Case& c : cases) {
        EXPECT_NEAR(cogo_arc_length(c.start, &centre, c.end), c.short_way, 1e-6);
        EXPECT_NEAR(cogo_arc_length_long(c.start, &centre, c.end), c.long_way, 1e-6);
    }
}

TEST(CogoArcLength, TurnSign)
{
    cogo_point_reset_settings();
    cogo_point_rec o = CogoPointAt(0, 0);
    cogo_point_rec n = CogoPointAt(0, 100);
    cogo_point_rec n2 = CogoPointAt(0, 50);
    cogo_point_rec e = CogoPointAt(100, 0);
    cogo_point_rec s = CogoPointAt(0, -100);
    // The middle argument is the vertex, and the sign is that of the turn from the first point to
    // the last: +1 clockwise, -1 counter-clockwise, 0 for the same direction.
    EXPECT_EQ(cogo_angle_turn_sign(&n, &o, &e), 1);
    EXPECT_EQ(cogo_angle_turn_sign(&e, &o, &n), -1);
    EXPECT_EQ(cogo_angle_turn_sign(&n, &o, &n2), 0);
    EXPECT_EQ(cogo_angle_turn_sign(&s, &o, &n), 1); // -180 reads +180
    // A first point on the vertex gives -1 and not 0, so a result of 0 can't be used to detect
    // coincident points.
    EXPECT_EQ(cogo_angle_turn_sign(&o, &o, &n), -1); // coincident
}

TEST(CogoLocal, AlongAndAcrossABaseLine)
{
    cogo_point_reset_settings();
    // The second point gives the direction only; its distance of 10 doesn't scale the result.
    // Facing north from (10, 10), 5 along and 3 across to the right is (13, 15).
    cogo_point_rec base = CogoPointAt(10, 10, 7);
    cogo_point_rec toward = CogoPointAt(10, 20);
    struct Case {
        double along, across;
        double east, north;
    } cases[] = {
        { 5, 3, 13, 15 },
        { -5, 3, 13, 5 },
        { -5, -3, 7, 5 },
        { 0, 3, 13, 10 },
        { 0, -3, 7, 10 },
        { 0, 0, 10, 10 },
    };
    for (const Case& c : cases) {
        cogo_point_rec out = Unset();
        EXPECT_EQ(cogo_point_from_local(c.along, c.across, &base, &toward, &out), 1);
        EXPECT_NEAR(out.east, c.east, 1e-9) << c.along << "," << c.across;
        EXPECT_NEAR(out.north, c.north, 1e-9) << c.along << "," << c.across;
        // The new point takes the elevation of the base point.
        EXPECT_DOUBLE_EQ(out.elevation, 7.0);
        // The point coincides with the base here, so there is no direction from which to work back
        // to along and across.
        if (c.along == 0 && c.across == 0)
            continue;
        double along = 0, across = 0;
        cogo_local_of_point(&base, &toward, &out, &along, &across);
        EXPECT_NEAR(along, c.along, 1e-9);
        EXPECT_NEAR(across, c.across, 1e-9);
    }
    // Outputs are optional; missing positions give the no-value mark.
    cogo_point_rec p = CogoPointAt(13, 15);
    double across = 0;
    cogo_local_of_point(&base, &toward, &p, nullptr, &across);
    EXPECT_NEAR(across, 3.0, 1e-9);
    cogo_point_rec unset = Unset();
    double along = 0;
    // Both outputs are overwritten with the mark when a position is missing, even though `across`
    // held a good 3 from the call before. cogo_element_station_offset in the same case leaves its
    // outputs alone.
    cogo_local_of_point(&base, &toward, &unset, &along, &across);
    EXPECT_DOUBLE_EQ(along, cogo_no_value);
    EXPECT_DOUBLE_EQ(across, cogo_no_value);
    EXPECT_EQ(cogo_point_from_local(1, 1, &base, &toward, nullptr), 0);
    cogo_point_rec out = Unset();
    EXPECT_EQ(cogo_point_from_local(std::numeric_limits<double>::quiet_NaN(), 1, &base, &toward, &out), 0);
    EXPECT_DOUBLE_EQ(out.east, cogo_no_value);
}

// --- Station text ----------------------------------------------------------

TEST(CogoStationText, HundredUnitForm)
{
    // The value is rounded to two decimals before it is split, so 99.996 becomes 1+00.00 and not
    // 0+100.00. The sign is put in front of the whole and the digits are those of the absolute
    // value: -250.5 is -2+50.50. It also depends on the rounded value, so -0.004 loses it and
    // -0.005 keeps it. Unset, NaN and very large stations give an empty text.
    struct Case {
        double station;
        const char* text;
    } cases[] = {
        { 1234.567, "12+34.57" },
        { 99.996, "1+00.00" }, // carries into the hundreds
        { 9999.999, "100+00.00" },
        { -250.5, "-2+50.50" },
        { 0.0004, "0+00.00" },
        { -0.0004, "0+00.00" },
        { -0.004, "0+00.00" }, // rounds to zero: no sign
        { -0.005, "-0+00.01" },
        { 0.0, "0+00.00" },
        { 5.0, "0+05.00" },
        { 100.0, "1+00.00" },
        { cogo_no_value, "" },
        { 99999999.0, "" },
        { std::numeric_limits<double>::quiet_NaN(), "" },
    };
    for (const Case& c : cases) {
        // The buffer starts with other text so that the empty results prove the function wrote a
        // terminator and didn't just return early.
        char buffer[32] = "junk";
        cogo_station_text(c.station, buffer);
        EXPECT_EQ(std::string(buffer), c.text) << c.station;
    }
}

} // namespace kw_cogo_element_test
using namespace kw_cogo_element_test;
