// Observation reduction, checked against full-precision trigonometry (the
// library's rounded degree factor is within 1e-14 of pi/180).
#include "CogoTestPoints.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kw_cogo_obs_test {

// Radians per degree. Multiplying by it feeds the trigonometry of the expected values, and
// dividing by it turns radians back into degrees.
constexpr double kObsDeg = std::numbers::pi / 180.0;
const double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

// The library's settings outlive a single test, so they are reset on both sides: before, against
// what an earlier test left, and after, for the tests that follow.
class CogoObs : public ::testing::Test {
protected:
    void SetUp() override { cogo_point_reset_settings(); }
    void TearDown() override { cogo_point_reset_settings(); }
};

} // namespace kw_cogo_obs_test
using namespace kw_cogo_obs_test;

TEST_F(CogoObs, ReduceGivesHeightDifferenceAndHorizontalDistance)
{
    struct Case {
        double zenith;
        double slope;
        double v;
        double h;
    };
    // The height difference is slope * cos(zenith), and the horizontal distance is the size of
    // slope * sin(zenith), positive even at 270 and 300. The last two rows show that a tiny slope
    // of either sign counts as zero: -0.00009 at 45 would otherwise give about 0.00006, far
    // outside the tolerance of 1e-9.
    const Case cases[] = {
        { 90, 100, 0, 100 },
        { 270, 100, 0, 100 },
        { 60, 100, 50, 100 * std::sin(60 * kObsDeg) },
        { 120, 100, -50, 100 * std::sin(60 * kObsDeg) },
        { 300, 100, 50, 100 * std::sin(60 * kObsDeg) },
        { 0, 10, 10, 0 },
        { 87.5, 1234.5678, 1234.5678 * std::cos(87.5 * kObsDeg), 1234.5678 * std::sin(87.5 * kObsDeg) },
        { 90, 0.00005, 0, 0 },
        { 45, -0.00009, 0, 0 },
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that both outputs are written, also when the result is zero.
        double v = -1;
        double h = -1;
        cogo_obs_reduce(&v, &h, c.zenith, c.slope);
        EXPECT_NEAR(v, c.v, 1e-9) << c.zenith << " " << c.slope;
        EXPECT_NEAR(h, c.h, 1e-9) << c.zenith << " " << c.slope;
        // The two functions that take a record must agree with cogo_obs_reduce. The target height
        // of 1.5 must not enter their results.
        cogo_obs_rec obs { 0.0, c.zenith, c.slope, 1.5 };
        EXPECT_NEAR(cogo_obs_vertical_difference(&obs), c.v, 1e-9);
        EXPECT_NEAR(cogo_obs_horizontal_distance(&obs), c.h, 1e-9);
    }
    // Either output may be null.
    cogo_obs_reduce(nullptr, nullptr, 90, 100);
}

TEST_F(CogoObs, ReduceOfUnsetValuesIsUnset)
{
    double v = 0;
    double h = 0;
    // One unset input is enough to make both outputs unset, even though the slope here is good.
    cogo_obs_reduce(&v, &h, cogo_no_value, 100);
    EXPECT_EQ(v, cogo_no_value);
    EXPECT_EQ(h, cogo_no_value);
    // NaN counts as unset and comes back as cogo_no_value, so it does not spread into later sums.
    cogo_obs_reduce(&v, &h, 90, kQuietNaN);
    EXPECT_EQ(v, cogo_no_value);
    EXPECT_EQ(h, cogo_no_value);
    // A missing record gives the unset mark, not 0, which would be a real distance.
    EXPECT_EQ(cogo_obs_horizontal_distance(nullptr), cogo_no_value);
    EXPECT_EQ(cogo_obs_vertical_difference(nullptr), cogo_no_value);
}

TEST_F(CogoObs, ObservationToPointOnBothFaces)
{
    cogo_point_rec station = CogoPointAt(1000, 2000, 100);
    const double h = 50 * std::sin(80 * kObsDeg);
    const double v = 50 * std::cos(80 * kObsDeg);
    const double east = 1000 + h * std::sin(30 * kObsDeg);
    const double north = 2000 + h * std::cos(30 * kObsDeg);
    // Instrument height plus station elevation plus height difference, less the target height: 1.5
    // + 100 + 8.682 - 2 = 108.182.
    const double elevation = 1.5 + 100 + v - 2.0;

    // Face one read 30; face two reads 210 with zenith 360 - 80.
    const cogo_obs_rec faces[] = { { 30, 80, 50, 2.0 }, { 210, 280, 50, 2.0 } };
    // Both faces describe one sight, so they must give the same point: 210 - 180 is 30, and 360 -
    // 280 is 80.
    for (const cogo_obs_rec& obs : faces) {
        cogo_point_rec out = CogoPointAt(0, 0);
        // The reference azimuth 180 is reversed to 0 and its circle reading is 0, so here a face
        // one reading is itself the azimuth of the sight.
        ASSERT_EQ(cogo_obs_to_point(&obs, 180.0, 0.0, &station, 1.5, &out), 1);
        EXPECT_NEAR(out.east, east, 1e-9) << obs.zenith_angle;
        EXPECT_NEAR(out.north, north, 1e-9);
        EXPECT_NEAR(out.elevation, elevation, 1e-9);
    }
}

TEST_F(CogoObs, ObservationToPointTurnsTheCircleByTheReference)
{
    // The reference azimuth 225 is reversed to 45, the direction that reads
    // 10 on the circle: a reading of 100 then points along 45 - 10 + 100.
    cogo_point_rec station = CogoPointAt(0, 0, 0);
    // The sight runs along azimuth 135, so 20 units give about 14.142 east and -14.142 north. The
    // zenith of 90 keeps the elevation at 0.
    cogo_obs_rec obs { 100, 90, 20, 0 };
    cogo_point_rec out = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_obs_to_point(&obs, 225.0, 10.0, &station, 0.0, &out), 1);
    EXPECT_NEAR(out.east, 20 * std::sin(135 * kObsDeg), 1e-9);
    EXPECT_NEAR(out.north, 20 * std::cos(135 * kObsDeg), 1e-9);
    EXPECT_NEAR(out.elevation, 0.0, 1e-9);
}

TEST_F(CogoObs, ObservationToPointWithoutHeightsLeavesTheElevationUnset)
{
    cogo_point_rec station = CogoPointAt(0, 0);
    cogo_obs_rec obs { 0, 90, 20, 1.5 };
    // The old elevation of 7 must be replaced by the unset mark; left standing, it would look like
    // a computed height.
    cogo_point_rec out = CogoPointAt(0, 0, 7);
    ASSERT_EQ(cogo_obs_to_point(&obs, 180.0, 0.0, &station, 1.5, &out), 1);
    EXPECT_NEAR(out.north, 20.0, 1e-9);
    EXPECT_EQ(out.elevation, cogo_no_value);

    // With the station height known, the instrument height and then the target height are
    // withheld. Any one of the three missing leaves the elevation unset, while the position is
    // still computed and the call still returns 1.
    station.elevation = 10;
    ASSERT_EQ(cogo_obs_to_point(&obs, 180.0, 0.0, &station, cogo_no_value, &out), 1);
    EXPECT_EQ(out.elevation, cogo_no_value);
    obs.target_height = cogo_no_value;
    ASSERT_EQ(cogo_obs_to_point(&obs, 180.0, 0.0, &station, 1.5, &out), 1);
    EXPECT_EQ(out.elevation, cogo_no_value);
}

TEST_F(CogoObs, ObservationToPointWithoutAnglesOrDistanceGivesNoPoint)
{
    cogo_point_rec station = CogoPointAt(0, 0, 0);
    // In turn: no horizontal angle, no slope distance, and a NaN horizontal angle.
    const cogo_obs_rec bad[]
        = { { cogo_no_value, 90, 20, 0 }, { 10, 90, cogo_no_value, 0 }, { kQuietNaN, 90, 20, 0 } };
    for (const cogo_obs_rec& obs : bad) {
        // The point starts with a full position, so a failed call has to clear it instead of
        // leaving the old coordinates to be used.
        cogo_point_rec out = CogoPointAt(5, 5, 5);
        EXPECT_EQ(cogo_obs_to_point(&obs, 180.0, 0.0, &station, 0.0, &out), 0);
        EXPECT_EQ(cogo_point_has_position(&out), 0);
        EXPECT_EQ(out.elevation, cogo_no_value);
    }
    cogo_obs_rec obs { 10, 90, 20, 0 };
    cogo_point_rec out = CogoPointAt(5, 5, 5);
    // A good observation is still refused when the reference azimuth is unset, as the circle then
    // has no direction.
    EXPECT_EQ(cogo_obs_to_point(&obs, cogo_no_value, 0.0, &station, 0.0, &out), 0);
    EXPECT_EQ(cogo_obs_to_point(&obs, 180.0, 0.0, &station, 0.0, nullptr), 0);
    EXPECT_EQ(cogo_obs_to_point(nullptr, 180.0, 0.0, &station, 0.0, &out), 0);
}

TEST_F(CogoObs, FromDistancesGivesTheSlopeAndZenithOfTheSight)
{
    struct Case {
        double h;
        double v;
    };
    // The pairs cover rising, falling and level sights, a nearly vertical one (0.5 across, 300 up)
    // and a very flat one. For 100 and 10 the slope is about 100.499 and the zenith about 84.289.
    const Case cases[] = { { 100, 10 }, { 100, -10 }, { 100, 0 }, { 0.5, 300 }, { 2500.25, -0.003 } };
    for (const Case& c : cases) {
        double slope = 0;
        double zenith = 0;
        EXPECT_EQ(cogo_obs_from_distances(&slope, &zenith, c.h, c.v), 1) << c.h << " " << c.v;
        EXPECT_NEAR(slope, std::hypot(c.h, c.v), 1e-6) << c.h << " " << c.v;
        // The zenith is 90 less the elevation angle, so a falling sight comes out above 90.
        EXPECT_NEAR(zenith, 90.0 - std::atan2(c.v, c.h) / kObsDeg, 1e-8) << c.h << " " << c.v;
        // The reduction gives the distances back within the tolerances.
        double v = 0;
        double h = 0;
        cogo_obs_reduce(&v, &h, zenith, slope);
        // The height difference may be off by up to 0.000001, ten times what is allowed for the
        // horizontal distance.
        EXPECT_LT(std::fabs(v - c.v), 0.000001);
        EXPECT_LT(std::fabs(h - c.h), 0.0000001);
    }
}

TEST_F(CogoObs, FromDistancesWithNoHorizontalDistanceIsALevelZeroSight)
{
    double slope = -1;
    double zenith = -1;
    // A horizontal distance of 0.0009 counts as none. The height difference of 25 is then dropped,
    // and the call still reports success.
    EXPECT_EQ(cogo_obs_from_distances(&slope, &zenith, 0.0009, 25.0), 1);
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(zenith, 90.0);
}

TEST_F(CogoObs, FromDistancesStopsAtItsLimitWhenItCannotConverge)
{
    // The reduction always gives a positive horizontal distance, so a
    // negative one can never be met: the refinement must give up.
    double slope = 0;
    double zenith = 0;
    // The 0 reports that no solution was reached; the outputs may hold an unfinished estimate but
    // must still be finite numbers.
    EXPECT_EQ(cogo_obs_from_distances(&slope, &zenith, -100.0, 10.0), 0);
    EXPECT_TRUE(std::isfinite(slope));
    EXPECT_TRUE(std::isfinite(zenith));
}

TEST_F(CogoObs, FromDistancesOfUnsetValuesIsUnset)
{
    // Each pair is a horizontal distance and a height difference, with one of them unset or NaN.
    const double bad[][2] = { { cogo_no_value, 1 }, { 100, cogo_no_value }, { kQuietNaN, 1 }, { 100, kQuietNaN } };
    for (const auto& b : bad) {
        double slope = 0;
        double zenith = 0;
        EXPECT_EQ(cogo_obs_from_distances(&slope, &zenith, b[0], b[1]), 0);
        EXPECT_EQ(slope, cogo_no_value);
        EXPECT_EQ(zenith, cogo_no_value);
    }
    // Null outputs do not change the return value, so a caller can ask only whether a solution
    // exists.
    EXPECT_EQ(cogo_obs_from_distances(nullptr, nullptr, 100, 10), 1);
}

TEST_F(CogoObs, ObservationThatAPointWouldGive)
{
    // A target 100 east at the same elevation with equal heights.
    cogo_point_rec station = CogoPointAt(500, 500, 20);
    cogo_point_rec target = CogoPointAt(600, 500, 20);
    cogo_obs_rec obs {};
    // The two numbers after the record are the circle reading and the azimuth of the backsight;
    // the heights on either side of the station are followed by the target point. Equal heights
    // cancel, so only the elevations tilt the sight.
    cogo_observation_to_point(&obs, 0.0, 0.0, &station, 1.5, 1.5, &target);
    EXPECT_NEAR(obs.horizontal_angle, 90.0, 1e-12);
    EXPECT_NEAR(obs.zenith_angle, 90.0, 1e-12);
    EXPECT_NEAR(obs.slope_distance, 100.0, 1e-9);
    EXPECT_EQ(obs.target_height, 1.5);

    // A 3-4-5 sight rising 10 over 50, with a backsight at 10 reading 20.
    station = CogoPointAt(0, 0, 100);
    target = CogoPointAt(30, 40, 110);
    cogo_observation_to_point(&obs, 20.0, 10.0, &station, 1.6, 1.6, &target);
    // The reading is backsight reading plus azimuth to the target less backsight azimuth: 20 +
    // 36.870 - 10 = 46.870.
    EXPECT_NEAR(obs.horizontal_angle, 20.0 + std::atan2(30.0, 40.0) / kObsDeg - 10.0, 1e-9);
    EXPECT_NEAR(obs.zenith_angle, 90.0 - std::atan2(10.0, 50.0) / kObsDeg, 1e-9);
    EXPECT_NEAR(obs.slope_distance, std::hypot(50.0, 10.0), 1e-9);

    // The circle reading wraps: backsight reads 350, target 90 from it.
    target = CogoPointAt(10, 0, 100);
    cogo_observation_to_point(&obs, 350.0, 0.0, &station, 1.6, 1.6, &target);
    // 350 + 90 - 0 = 440, which is brought back into the circle as 80.
    EXPECT_NEAR(obs.horizontal_angle, 80.0, 1e-9);
}

TEST_F(CogoObs, ObservationWithoutElevationsIsHorizontal)
{
    cogo_point_rec station = CogoPointAt(0, 0, 100);
    // Without a target elevation there is no height difference to work with, so the slope distance
    // equals the horizontal distance of 30.
    cogo_point_rec target = CogoPointAt(0, 30);
    cogo_obs_rec obs {};
    cogo_observation_to_point(&obs, 0.0, 0.0, &station, 1.5, 2.0, &target);
    EXPECT_EQ(obs.zenith_angle, 90.0);
    EXPECT_NEAR(obs.slope_distance, 30.0, 1e-12);
    EXPECT_EQ(obs.target_height, 2.0);

    // The target now lies 10 below the station, but without an instrument height the sight is
    // still taken as level.
    target.elevation = 90;
    cogo_observation_to_point(&obs, 0.0, 0.0, &station, cogo_no_value, 2.0, &target);
    EXPECT_EQ(obs.zenith_angle, 90.0);

    // Coincident points: no horizontal distance, a level sight.
    cogo_observation_to_point(&obs, 0.0, 0.0, &station, 1.5, 2.0, &station);
    EXPECT_EQ(obs.zenith_angle, 90.0);
    EXPECT_EQ(obs.slope_distance, 0.0);

    // An unset east alone leaves the station without a position, so neither angle nor distance can
    // be given.
    cogo_point_rec none = CogoPointAt(cogo_no_value, 0);
    cogo_observation_to_point(&obs, 0.0, 0.0, &none, 1.5, 2.0, &target);
    EXPECT_EQ(obs.horizontal_angle, cogo_no_value);
    EXPECT_EQ(obs.slope_distance, cogo_no_value);
    cogo_observation_to_point(nullptr, 0.0, 0.0, &station, 1.5, 2.0, &target);
}

TEST_F(CogoObs, TriangleFromTwoSidesAndTheIncludedAngle)
{
    double P = 0;
    double t = 0;
    double Q = 0;
    // The angle in the middle lies between the two sides. P comes back opposite the first side and
    // Q opposite the second, with t the third side: 3 and 4 around a right angle give 5.
    ASSERT_EQ(cogo_triangle_sas(3, 90, 4, &P, &t, &Q), 1);
    EXPECT_NEAR(t, 5.0, 1e-12);
    EXPECT_NEAR(P, std::atan2(3.0, 4.0) / kObsDeg, 1e-9); // 36.8698976...
    EXPECT_NEAR(Q, std::atan2(4.0, 3.0) / kObsDeg, 1e-9); // 53.1301023...

    ASSERT_EQ(cogo_triangle_sas(5, 60, 5, &P, &t, &Q), 1);
    EXPECT_NEAR(t, 5.0, 1e-9);
    EXPECT_NEAR(P, 60.0, 1e-9);
    EXPECT_NEAR(Q, 60.0, 1e-9);

    // An obtuse angle opposite p comes out 180 short (law of cosines oracle).
    ASSERT_EQ(cogo_triangle_sas(10, 30, 5, &P, &t, &Q), 1);
    // The third side is about 6.197 and the angle opposite the side of 10 is about 126.206. P
    // therefore returns as -53.794 and Q as 203.794; together with the 30 they still add up to
    // 180.
    double third = std::sqrt(100.0 + 25.0 - 100.0 * std::cos(30 * kObsDeg));
    double opposite_p = std::acos((25.0 + third * third - 100.0) / (2.0 * 5.0 * third)) / kObsDeg;
    EXPECT_NEAR(t, third, 1e-9);
    EXPECT_LT(P, 0.0);
    EXPECT_NEAR(P + 180.0, opposite_p, 1e-9);
    EXPECT_NEAR(Q - 180.0, 180.0 - opposite_p - 30.0, 1e-9);
}

TEST_F(CogoObs, TriangleRefusesTinyOrUnsetParts)
{
    // Sides and angle share a lower limit above 0.0009, which also turns away negative values.
    const double bad[][3] = { { 0.0009, 90, 4 }, { 3, 0.0009, 4 }, { 3, 90, 0.0009 }, { -3, 90, 4 },
        { kQuietNaN, 90, 4 }, { 3, kQuietNaN, 4 }, { 3, 90, cogo_no_value } };
    for (const auto& b : bad) {
        // The sevens must survive: a refused triangle writes nothing, unlike cogo_obs_reduce,
        // which marks its outputs as unset.
        double P = 7;
        double t = 7;
        double Q = 7;
        EXPECT_EQ(cogo_triangle_sas(b[0], b[1], b[2], &P, &t, &Q), 0);
        EXPECT_EQ(P, 7);
        EXPECT_EQ(t, 7);
        EXPECT_EQ(Q, 7);
    }
    EXPECT_EQ(cogo_triangle_sas(3, 90, 4, nullptr, nullptr, nullptr), 1);
}
