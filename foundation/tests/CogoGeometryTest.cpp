// Plane geometry of the COGO library checked against full-precision
// formulas: the library's rounded constants differ from them by far less
// than the tolerances asserted.
#include "CogoTestPoints.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace kw_cogo_geometry_test {

// Radians per degree: multiplying turns degrees into radians for sin and cos, dividing turns an
// atan2 result back into degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

class CogoGeometry : public ::testing::Test {
protected:
    // The library keeps the scale factor and its option between calls, so a test that sets them
    // would stretch distances in the tests run after it. Resetting on both sides makes the outcome
    // independent of test order.
    void SetUp() override { cogo_point_reset_settings(); }
    void TearDown() override { cogo_point_reset_settings(); }
};

} // namespace kw_cogo_geometry_test
using namespace kw_cogo_geometry_test;

TEST_F(CogoGeometry, DistanceIsHorizontalAndScaledToGround)
{
    // The plan offsets 3 and 4 give 5. The elevations differ by 490, so a slope distance would
    // come out near 490.03 instead.
    cogo_point_rec a = CogoPointAt(100.0, 200.0, 10.0);
    cogo_point_rec b = CogoPointAt(103.0, 204.0, 500.0);
    EXPECT_DOUBLE_EQ(cogo_distance(&a, &b), 5.0);
    // Setting the factor alone changes nothing; it takes effect once the option is 1. The grid
    // length is then divided by the factor, giving about 5.002.
    cogo_set_scale_factor(0.9996);
    EXPECT_DOUBLE_EQ(cogo_distance(&a, &b), 5.0);
    cogo_set_scale_factor_option(1);
    EXPECT_DOUBLE_EQ(cogo_distance(&a, &b), 5.0 / 0.9996);
    EXPECT_EQ(cogo_distance(nullptr, &b), cogo_no_value);
}

TEST_F(CogoGeometry, AzimuthIsClockwiseFromNorthInZeroTo360)
{
    struct Case {
        double dE;
        double dN;
        double expected;
    };
    // The last row guards the wrap at north: atan2 gives about -0.0573 degrees, and adding 360
    // makes it about 359.9427.
    const Case cases[] = {
        { 0, 10, 0 },
        { 10, 0, 90 },
        { 0, -10, 180 },
        { -10, 0, 270 },
        { 10, 10, 45 },
        { 10, -10, 135 },
        { -10, -10, 225 },
        { -10, 10, 315 },
        { 1, 1000, std::atan2(1.0, 1000.0) / kDeg },
        { -1, 1000, 360.0 + std::atan2(-1.0, 1000.0) / kDeg },
    };
    cogo_point_rec from = CogoPointAt(5000.0, 2000.0);
    for (const Case& c : cases) {
        cogo_point_rec to = CogoPointAt(from.east + c.dE, from.north + c.dN);
        double azimuth = cogo_azimuth(&from, &to);
        EXPECT_NEAR(azimuth, c.expected, 1e-9) << c.dE << "," << c.dN;
        // The tolerance above would let -1e-10 pass for due north, so the half-open range is
        // checked separately.
        EXPECT_GE(azimuth, 0.0);
        EXPECT_LT(azimuth, 360.0);
    }
    // Exact values where the construction gives them exactly.
    cogo_point_rec east = CogoPointAt(5010.0, 2000.0);
    cogo_point_rec west = CogoPointAt(4990.0, 2000.0);
    EXPECT_EQ(cogo_azimuth(&from, &east), 90.0);
    EXPECT_EQ(cogo_azimuth(&from, &west), 270.0);
    // A point seen from itself has no direction, yet the answer is 0 and not the unset value, so
    // callers cannot detect coincidence from the azimuth.
    EXPECT_EQ(cogo_azimuth(&from, &from), 0.0);
}

TEST_F(CogoGeometry, AzimuthWithoutPositionIsUnset)
{
    cogo_point_rec a = CogoPointAt(0, 0);
    // One missing coordinate is enough to make the point unusable, even though the northing is
    // set.
    cogo_point_rec none = CogoPointAt(cogo_no_value, 5);
    EXPECT_EQ(cogo_azimuth(&a, &none), cogo_no_value);
    EXPECT_EQ(cogo_azimuth(&none, &a), cogo_no_value);
    EXPECT_EQ(cogo_azimuth(nullptr, &a), cogo_no_value);
}

TEST_F(CogoGeometry, AngleRightIsClockwiseFromBackToAhead)
{
    cogo_point_rec at = CogoPointAt(0, 0);
    cogo_point_rec north = CogoPointAt(0, 10);
    cogo_point_rec east = CogoPointAt(10, 0);
    cogo_point_rec south = CogoPointAt(0, -10);
    cogo_point_rec west = CogoPointAt(-10, 0);
    // The result is the azimuth ahead less the azimuth back, brought into the range from -180 to
    // 180. From west to north that is 0 - 270 = -270, which becomes 90.
    EXPECT_NEAR(cogo_angle_right(&north, &at, &east), 90.0, 1e-12);
    EXPECT_NEAR(cogo_angle_right(&east, &at, &north), -90.0, 1e-12);
    EXPECT_NEAR(cogo_angle_right(&west, &at, &north), 90.0, 1e-12);
    EXPECT_NEAR(cogo_angle_right(&north, &at, &west), -90.0, 1e-12);
    // A straight line: +180 becomes -180 and -180 becomes +180.
    EXPECT_EQ(cogo_angle_right(&north, &at, &south), -180.0);
    EXPECT_EQ(cogo_angle_right(&south, &at, &north), 180.0);
}

TEST_F(CogoGeometry, AngleRightWithCoincidentOrUnsetPointsIsUnset)
{
    cogo_point_rec at = CogoPointAt(0, 0);
    // This point is 0.00001 from the vertex, close enough to count as the same point. Coincidence
    // is judged by a tolerance, because a sight this short gives no usable direction.
    cogo_point_rec same = CogoPointAt(0.00001, 0);
    cogo_point_rec other = CogoPointAt(10, 0);
    cogo_point_rec none = CogoPointAt(cogo_no_value, cogo_no_value);
    EXPECT_EQ(cogo_angle_right(&same, &at, &other), cogo_no_value);
    EXPECT_EQ(cogo_angle_right(&other, &at, &same), cogo_no_value);
    EXPECT_EQ(cogo_angle_right(&none, &at, &other), cogo_no_value);
    EXPECT_EQ(cogo_angle_right(&other, nullptr, &other), cogo_no_value);
}

TEST_F(CogoGeometry, PointByBearingLaysOutAndCarriesElevation)
{
    struct Case {
        double azimuth;
        double distance;
    };
    // Azimuths outside 0 to 360 and negative distances are valid input: 390 lays out like 30, -30
    // like 330, and -5 at azimuth 90 goes 5 west, to easting 995.
    const Case cases[]
        = { { 30, 10 }, { 0, 100 }, { 90, 50 }, { 225, 12.5 }, { 390, 10 }, { -30, 10 }, { 90, -5 } };
    cogo_point_rec from = CogoPointAt(1000.0, 2000.0, 55.5);
    for (const Case& c : cases) {
        cogo_point_rec out = CogoPointAt(1, 2, 3);
        // The other fields are marked first to show that a layout replaces the coordinates and
        // elevation but leaves code, id, link and status as the caller set them.
        std::strcpy(out.code, "KEEP");
        std::strcpy(out.id, "77");
        out.link = 9;
        out.status = 3;
        EXPECT_EQ(cogo_point_by_bearing(&from, c.azimuth, c.distance, &out), 1);
        EXPECT_NEAR(out.east, 1000.0 + std::sin(c.azimuth * kDeg) * c.distance, 1e-9) << c.azimuth;
        EXPECT_NEAR(out.north, 2000.0 + std::cos(c.azimuth * kDeg) * c.distance, 1e-9) << c.azimuth;
        EXPECT_EQ(out.elevation, 55.5);
        EXPECT_STREQ(out.code, "KEEP");
        EXPECT_STREQ(out.id, "77");
        EXPECT_EQ(out.link, 9);
        EXPECT_EQ(out.status, 3);
    }
}

TEST_F(CogoGeometry, PointByBearingKeepsOutputElevationWhenSourceHasNone)
{
    cogo_point_rec from = CogoPointAt(0, 0);
    // The source carries no elevation, so the 12.0 already in the output must survive; copying the
    // unset value over it would lose a known height.
    cogo_point_rec out = CogoPointAt(0, 0, 12.0);
    cogo_point_by_bearing(&from, 0.0, 10.0, &out);
    EXPECT_EQ(out.elevation, 12.0);
    EXPECT_EQ(cogo_point_by_bearing(&from, 0.0, 10.0, nullptr), 0);
}

TEST_F(CogoGeometry, PointByBearingFromNothingGivesNoPosition)
{
    cogo_point_rec none = CogoPointAt(cogo_no_value, 0);
    cogo_point_rec from = CogoPointAt(0, 0);
    // The output starts with a position, so the checks show that a failed call clears it and does
    // not merely return 0. It is rebuilt before each further call for the same reason.
    cogo_point_rec out = CogoPointAt(5, 5);
    EXPECT_EQ(cogo_point_by_bearing(&none, 45.0, 10.0, &out), 0);
    EXPECT_EQ(cogo_point_has_position(&out), 0);
    out = CogoPointAt(5, 5);
    EXPECT_EQ(cogo_point_by_bearing(&from, cogo_no_value, 10.0, &out), 0);
    EXPECT_EQ(cogo_point_has_position(&out), 0);
    out = CogoPointAt(5, 5);
    EXPECT_EQ(cogo_point_by_bearing(&from, 10.0, cogo_no_value, &out), 0);
    EXPECT_EQ(cogo_point_has_position(&out), 0);
}

TEST_F(CogoGeometry, LaidOutGroundDistanceComesBackWithScaleFactor)
{
    cogo_set_scale_factor(0.9996);
    cogo_set_scale_factor_option(1);
    // At a northing of 4000000 neighbouring doubles are about 5e-10 apart, well inside the 1e-7
    // tolerance.
    cogo_point_rec from = CogoPointAt(500000.0, 4000000.0);
    cogo_point_rec out = CogoPointAt(0, 0);
    cogo_point_by_bearing(&from, 37.25, 1234.567, &out);
    // The grid offset is the ground distance times the factor.
    double grid = std::hypot(out.east - from.east, out.north - from.north);
    EXPECT_NEAR(grid, 1234.567 * 0.9996, 1e-7);
    // Layout multiplies by the factor and measuring divides by it, so the ground distance returns
    // unchanged although the grid offset is only about 1234.073.
    EXPECT_NEAR(cogo_distance(&from, &out), 1234.567, 1e-7);
}

TEST_F(CogoGeometry, PointByBearingByPointerInitialisesWhenAValueIsMissing)
{
    cogo_point_rec from = CogoPointAt(0, 0, 5);
    cogo_point_rec out = CogoPointAt(1, 2, 3);
    std::strcpy(out.code, "X");
    out.link = 42;
    double azimuth = 90.0;
    double distance = 10.0;
    // A nonzero return does not mean that a position was found: with the distance missing, the
    // coordinates, elevation and code are emptied while the link keeps its 42.
    EXPECT_NE(cogo_point_by_bearing_ptr(&from, &azimuth, nullptr, &out), 0);
    EXPECT_EQ(out.link, 42);
    EXPECT_EQ(out.east, cogo_no_value);
    EXPECT_EQ(out.north, cogo_no_value);
    EXPECT_EQ(out.elevation, cogo_no_value);
    EXPECT_STREQ(out.code, "");
    EXPECT_NE(cogo_point_by_bearing_ptr(&from, &azimuth, &distance, &out), 0);
    // cos of the rounded 90 degrees is 3e-13, not 0.
    EXPECT_NEAR(out.east, 10.0, 1e-9);
    EXPECT_NEAR(out.north, 0.0, 1e-9);
    EXPECT_EQ(out.elevation, 5.0);
    EXPECT_EQ(cogo_point_by_bearing_ptr(&from, &azimuth, &distance, nullptr), 0);
}

TEST_F(CogoGeometry, SamePointTellsCoincidenceAndMissingPositions)
{
    cogo_point_rec a = CogoPointAt(100, 100);
    cogo_point_rec near = CogoPointAt(100.00003, 100.00003); // 0.0000424 apart
    cogo_point_rec apart = CogoPointAt(100.00004, 100.00004); // 0.0000566 apart
    cogo_point_rec none = CogoPointAt(cogo_no_value, 0);
    // The two pairs bracket the tolerance, which must lie between 0.0000424 and 0.0000566.
    EXPECT_EQ(cogo_same_point(&a, &a), 1);
    EXPECT_EQ(cogo_same_point(&a, &near), 1);
    EXPECT_EQ(cogo_same_point(&a, &apart), 0);
    // A negative result names the point without a position, and the first is tested first, so two
    // missing points give -1. Callers must compare with 1, since any nonzero test would take -1
    // for coincidence.
    EXPECT_EQ(cogo_same_point(&none, &a), -1);
    EXPECT_EQ(cogo_same_point(&a, &none), -2);
    EXPECT_EQ(cogo_same_point(&none, &none), -1);
    EXPECT_EQ(cogo_same_point(nullptr, &a), -1);
    // The ground distance decides: a large factor brings the pair together.
    cogo_set_scale_factor(2.0);
    cogo_set_scale_factor_option(1);
    // Divided by 2, the 0.0000566 becomes 0.0000283, which falls inside the tolerance.
    EXPECT_EQ(cogo_same_point(&a, &apart), 1);
}
