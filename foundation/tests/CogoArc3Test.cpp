// The three-point arc solver against circles worked out by hand and against
// the circumcentre formula (intersection of the perpendicular bisectors
// written as a 2x2 linear system), which shares no code with the solver.
#include "CogoTestPoints.h"
#include "foundation/cogo_arc3.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kw_cogo_arc3_test {

constexpr double kPi = 3.14159265358979323846;

// Circumcentre of three points: solves
//   2(bx-ax) x + 2(by-ay) y = bx²+by²-ax²-ay²
//   2(cx-bx) x + 2(cy-by) y = cx²+cy²-bx²-by²
void Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double* x, double* y)
{
    // Each row is the difference of two circle equations, in which the squares of the unknowns
    // cancel and a linear equation is left.
    double a11 = 2 * (bx - ax), a12 = 2 * (by - ay), b1 = bx * bx + by * by - ax * ax - ay * ay;
    double a21 = 2 * (cx - bx), a22 = 2 * (cy - by), b2 = cx * cx + cy * cy - bx * bx - by * by;
    // Zero when the points lie on one line, so callers must pass points that form a triangle. For
    // (0,0), (1,1), (2,0) it is 2 * -2 - 2 * 2 = -8, and the centre comes out as (1, 0).
    double det = a11 * a22 - a12 * a21;
    *x = (b1 * a22 - a12 * b2) / det;
    *y = (a11 * b2 - b1 * a21) / det;
}

// The solver remembers its last arc between calls for cogo_arc_3pt_info to read. Both that memory
// and the shared point settings are reset around each test, so no result can come from an earlier
// one.
class CogoArc3 : public ::testing::Test {
protected:
    void SetUp() override
    {
        cogo_point_reset_settings();
        cogo_arc_3pt_reset_state();
    }
    void TearDown() override
    {
        cogo_point_reset_settings();
        cogo_arc_3pt_reset_state();
    }
};

TEST_F(CogoArc3, HalfCircleOverTheChord)
{
    cogo_point_rec pc = CogoPointAt(0, 0), poc = CogoPointAt(1, 1), pt = CogoPointAt(2, 0),
                   centre = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_arc_3pt(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_NEAR(centre.east, 1.0, 1e-9);
    EXPECT_NEAR(centre.north, 0.0, 1e-9);

    double radius = 0, length = 0;
    // The start values are ones a solved arc does not report, so a field that was left unwritten
    // fails its check.
    int side = 0, longWay = -1;
    ASSERT_EQ(cogo_arc_3pt_info(&radius, &length, &side, &longWay), 1);
    EXPECT_NEAR(radius, 1.0, 1e-9);
    EXPECT_NEAR(length, kPi, 1e-9);
    EXPECT_EQ(side, 1); // up and over to the east: clockwise
    // Exactly half a circle does not count as the long way; only a sweep above 180 degrees does.
    EXPECT_EQ(longWay, 0);
}

// Points are pairs of east and north. The side is 1 for clockwise and -1 for counter-clockwise.
// The sweep must be the one that passes through POC, as the same two ends also bound the rest of
// the circle.
struct CircleCase {
    double pc[2], poc[2], pt[2];
    double radius; // by hand
    double sweepDegrees; // by hand, along the arc from PC through POC to PT
    int side;
    int longWay;
};

// Takes WithParamInterface instead of TestWithParam because CogoArc3 already brings in
// testing::Test, which may be a base only once.
class CogoArc3Circles : public CogoArc3, public ::testing::WithParamInterface<CircleCase> { };

TEST_P(CogoArc3Circles, CentreRadiusLengthSideAndLongWay)
{
    const CircleCase& c = GetParam();
    cogo_point_rec pc = CogoPointAt(c.pc[0], c.pc[1]), poc = CogoPointAt(c.poc[0], c.poc[1]),
                   pt = CogoPointAt(c.pt[0], c.pt[1]);
    cogo_point_rec centre = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_arc_3pt(0, &pc, &poc, &pt, &centre), 1);
    double x, y;
    // The centre is checked against the formula and the remaining results against the hand-worked
    // values, so an error in one reference does not hide in the other.
    Circumcentre(c.pc[0], c.pc[1], c.poc[0], c.poc[1], c.pt[0], c.pt[1], &x, &y);
    EXPECT_NEAR(centre.east, x, 1e-7);
    EXPECT_NEAR(centre.north, y, 1e-7);

    double radius = 0, length = 0;
    int side = 0, longWay = -1;
    ASSERT_EQ(cogo_arc_3pt_info(&radius, &length, &side, &longWay), 1);
    EXPECT_NEAR(radius, c.radius, 1e-7);
    // Arc length is the radius times the sweep in radians: 5 * 233.13 * pi / 180 is about 20.34.
    EXPECT_NEAR(length, c.radius * c.sweepDegrees * kPi / 180.0, 1e-7);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(longWay, c.longWay);
}

// Circle about (3, 4) of radius 5 through (0, 0), (3, 9), (8, 4), (6, 0) and
// (-2, 4); azimuths from the centre: (0,0) 216.87, (3,9) 0, (8,4) 90,
// (6,0) 143.13, (-2,4) 270.
INSTANTIATE_TEST_SUITE_P(HandWorked, CogoArc3Circles,
    ::testing::Values(
        // clockwise 216.87 -> 360 -> 90: 233.13 degrees, the long way
        CircleCase { { 0, 0 }, { 3, 9 }, { 8, 4 }, 5.0, 233.1301023541560, 1, 1 },
        // the same circle walked back: counter-clockwise, still the long way
        CircleCase { { 8, 4 }, { 3, 9 }, { 0, 0 }, 5.0, 233.1301023541560, -1, 1 },
        // clockwise 270 -> 360 -> 90: a half circle through the top
        CircleCase { { -2, 4 }, { 3, 9 }, { 8, 4 }, 5.0, 180.0, 1, 0 },
        // clockwise 90 -> 143.13 -> 216.87: 126.87 degrees, short
        CircleCase { { 8, 4 }, { 6, 0 }, { 0, 0 }, 5.0, 126.8698976458440, 1, 0 },
        // and back: counter-clockwise
        CircleCase { { 0, 0 }, { 6, 0 }, { 8, 4 }, 5.0, 126.8698976458440, -1, 0 }));

TEST_F(CogoArc3, CoincidentPointsAreReportedWithTheFlag)
{
    // The second pair is 0.00001 apart, so the points count as the same within a tolerance and not
    // only when they are equal.
    struct Case {
        cogo_point_rec pc, poc, pt;
        const char* text;
    } cases[] = {
        { CogoPointAt(5, 5), CogoPointAt(5, 5), CogoPointAt(9, 1), "PC and POC\nARE SAME POINTS" },
        { CogoPointAt(0, 0), CogoPointAt(5, 5), CogoPointAt(5, 5.00001), "POC and PT\nARE SAME POINTS" },
    };
    for (auto& c : cases) {
        MessageBoxRecorder boxes;
        // Starts with a real position and elevation, so that the checks below prove all three were
        // overwritten on failure.
        cogo_point_rec centre = CogoPointAt(1, 2, 3);
        // The first argument decides whether the reason is shown in a message box; the result and
        // the cleared centre do not depend on it.
        EXPECT_EQ(cogo_arc_3pt(1, &c.pc, &c.poc, &c.pt, &centre), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_STREQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(centre.east, cogo_no_value);
        EXPECT_EQ(centre.north, cogo_no_value);
        EXPECT_EQ(centre.elevation, cogo_no_value);
        // After a failure there is no arc to read. The null outputs show that a caller may ask for
        // nothing but this status.
        EXPECT_EQ(cogo_arc_3pt_info(nullptr, nullptr, nullptr, nullptr), 0);

        // A fresh recorder starts empty, so it counts the boxes of the second call alone.
        MessageBoxRecorder quiet;
        EXPECT_EQ(cogo_arc_3pt(0, &c.pc, &c.poc, &c.pt, &centre), 0);
        EXPECT_TRUE(quiet.boxes.empty());
    }
}

TEST_F(CogoArc3, PointsOnALineAreRefused)
{
    // 0.0009 off a 100-unit chord is too little to bend an arc; 0.0011 is
    // enough (the centre then lies 100²/8 / 0.0011 away, far below).
    cogo_point_rec pc = CogoPointAt(0, 0), pt = CogoPointAt(100, 0);
    // The two middle points lie on either side of the limit of about 0.001 for the distance from
    // the chord.
    cogo_point_rec flat = CogoPointAt(50, 0.0009), bent = CogoPointAt(50, 0.0011);
    cogo_point_rec centre = CogoPointAt(0, 0);
    MessageBoxRecorder boxes;
    EXPECT_EQ(cogo_arc_3pt(1, &pc, &flat, &pt, &centre), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].text, "3-Pt Arc\nPnts are colinear.");
    EXPECT_EQ(centre.east, cogo_no_value);
    EXPECT_EQ(centre.north, cogo_no_value);
    EXPECT_EQ(cogo_arc_3pt_info(nullptr, nullptr, nullptr, nullptr), 0);

    ASSERT_EQ(cogo_arc_3pt(1, &pc, &bent, &pt, &centre), 1);
    double x, y;
    Circumcentre(0, 0, 50, 0.0011, 100, 0, &x, &y);
    EXPECT_NEAR(centre.east, x, 1e-3);
    // The centre lies about 1,136,364 units below the chord, where small rounding in the input
    // moves it noticeably, so the north is compared as a ratio instead of by an absolute
    // difference.
    EXPECT_NEAR(centre.north / y, 1.0, 1e-6);
    EXPECT_TRUE(std::isfinite(centre.north));
}

TEST_F(CogoArc3, PointWithoutPositionGivesNoCentre)
{
    // Only the east of POC is unset, which is enough to make the point unusable. The calls below
    // add a null point and a null centre, which are refused with 0 as well.
    cogo_point_rec pc = CogoPointAt(0, 0), poc = CogoPointAt(cogo_no_value, 1), pt = CogoPointAt(2, 0),
                   centre = CogoPointAt(1, 1);
    EXPECT_EQ(cogo_arc_3pt(1, &pc, &poc, &pt, &centre), 0);
    EXPECT_EQ(centre.east, cogo_no_value);
    EXPECT_EQ(cogo_arc_3pt(1, &pc, nullptr, &pt, &centre), 0);
    EXPECT_EQ(cogo_arc_3pt(1, &pc, &pt, &poc, nullptr), 0);
}

TEST_F(CogoArc3, FullCircleWhenTheEndIsTheStart)
{
    // PT is 0.0001 from PC and counts as the same point, which here means a closed circle and not
    // an error. POC is then taken as the opposite end of a diameter, so the centre is the midpoint
    // (0, 5), the radius 5 and the length 10 pi.
    cogo_point_rec pc = CogoPointAt(0, 0, 12.5), poc = CogoPointAt(0, 10), pt = CogoPointAt(0.0001, 0),
                   centre = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_arc_3pt(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_NEAR(centre.east, 0.0, 1e-9);
    EXPECT_NEAR(centre.north, 5.0, 1e-9);
    EXPECT_EQ(centre.elevation, 12.5); // the midpoint takes the PC's elevation
    double radius = 0, length = 0;
    int side = 0, longWay = 0;
    ASSERT_EQ(cogo_arc_3pt_info(&radius, &length, &side, &longWay), 1);
    EXPECT_NEAR(radius, 5.0, 1e-9);
    EXPECT_NEAR(length, 2 * kPi * 5.0, 1e-9);
    EXPECT_EQ(longWay, 1);
    EXPECT_EQ(side, 1);
}

TEST_F(CogoArc3, TheArcIsReadBackAfterTheCallersRecordsAreGone)
{
    {
        cogo_point_rec pc = CogoPointAt(0, 0), poc = CogoPointAt(1, 1), pt = CogoPointAt(2, 0),
                       centre = CogoPointAt(0, 0);
        ASSERT_EQ(cogo_arc_3pt(0, &pc, &poc, &pt, &centre), 1);
        // If the solver kept pointers to these records, the radius would now be worked out from
        // the new positions. It still has to be 1 from the old ones.
        pc = CogoPointAt(500, 500); // overwritten before the read
        centre = CogoPointAt(-7, 3);
    }
    double radius = 0;
    ASSERT_EQ(cogo_arc_3pt_info(&radius, nullptr, nullptr, nullptr), 1);
    EXPECT_NEAR(radius, 1.0, 1e-9);
}

TEST_F(CogoArc3, CentreOnTheGridRadiusOnTheGroundWithTheScaleFactor)
{
    // Both settings are needed: the option switches scaling on and the factor gives its size.
    // Ground distance is grid distance divided by the factor, so the grid radius of 1 reads as 0.5
    // and the half circle as pi / 2, while the centre stays in grid coordinates.
    cogo_set_scale_factor_option(1);
    cogo_set_scale_factor(2.0);
    cogo_point_rec pc = CogoPointAt(0, 0), poc = CogoPointAt(1, 1), pt = CogoPointAt(2, 0),
                   centre = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_arc_3pt(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_NEAR(centre.east, 1.0, 1e-9);
    EXPECT_NEAR(centre.north, 0.0, 1e-9);
    double radius = 0, length = 0;
    ASSERT_EQ(cogo_arc_3pt_info(&radius, &length, nullptr, nullptr), 1);
    EXPECT_NEAR(radius, 0.5, 1e-9);
    EXPECT_NEAR(length, kPi / 2, 1e-9);
}

TEST_F(CogoArc3, NothingIsRememberedAtStartOrAfterReset)
{
    EXPECT_EQ(cogo_arc_3pt_info(nullptr, nullptr, nullptr, nullptr), 0);
    cogo_point_rec pc = CogoPointAt(0, 0), poc = CogoPointAt(1, 1), pt = CogoPointAt(2, 0),
                   centre = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_arc_3pt(0, &pc, &poc, &pt, &centre), 1);
    cogo_arc_3pt_reset_state();
    // A marker value: when there is no arc, the function returns 0 and must leave the caller's
    // variable as it was.
    double radius = 42;
    EXPECT_EQ(cogo_arc_3pt_info(&radius, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(radius, 42);
}

} // namespace kw_cogo_arc3_test
using namespace kw_cogo_arc3_test;
