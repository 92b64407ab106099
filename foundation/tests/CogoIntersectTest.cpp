// Intersections, checked against constructions done here in full
// precision (line crossings by Cramer's rule, circle crossings by the
// quadratic formula).
#include "CogoTestPoints.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace kw_cogo_intersect_test {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Azimuth in degrees, full precision.
double Azimuth(double dE, double dN)
{
    // East goes first into atan2 so that angles run clockwise from north: (10, 0) gives 90.
    // Directions in the western half come out negative and are lifted by 360, so -90 becomes 270.
    double a = std::atan2(dE, dN) / kRadiansPerDegree;
    return a < 0 ? a + 360.0 : a;
}

class CogoIntersect : public ::testing::Test {
protected:
    // The distance tests depend on the library's scale settings, which outlast a call, so they are
    // put back before and after each test.
    void SetUp() override { cogo_point_reset_settings(); }
    void TearDown() override { cogo_point_reset_settings(); }

    // The solution records start with a position so that a test can tell a cleared record from one
    // the call did not touch. Each test gets a new fixture, but calls within one test share these
    // two records.
    cogo_point_rec first_ = CogoPointAt(1, 1, 1);
    cogo_point_rec second_ = CogoPointAt(1, 1, 1);
};

} // namespace kw_cogo_intersect_test
using namespace kw_cogo_intersect_test;

TEST_F(CogoIntersect, BearingBearingMeetsWhereTheLinesCross)
{
    cogo_point_rec p1 = CogoPointAt(0, 0, 12);
    cogo_point_rec p2 = CogoPointAt(100, 0, 13);
    // In mode 1 the last two arguments are the azimuths from the first and the second point.
    ASSERT_EQ(cogo_intersect(&p1, &p2, 1, &first_, &second_, 45.0, 315.0), 1);
    EXPECT_NEAR(first_.east, 50.0, 1e-9);
    EXPECT_NEAR(first_.north, 50.0, 1e-9);
    // The heights 12 and 13 of the known points are not carried over; a computed crossing gets
    // elevation 0.
    EXPECT_EQ(first_.elevation, 0.0);
    EXPECT_STREQ(first_.code, "Inter Pt");
    // Two lines cross once, so the second record is emptied of the position it started with.
    EXPECT_EQ(cogo_point_has_position(&second_), 0);
}

TEST_F(CogoIntersect, BearingBearingTakesEitherDirectionOfEachLine)
{
    struct Case {
        double e1, n1, e2, n2, a1, a2;
    };
    const Case cases[] = {
        { 0, 0, 100, 0, 225, 135 }, // both rays point away: crossing at (50, 50)
        { 0, 0, 100, 0, 135, 225 }, // crossing south of the base
        { 0, 0, 100, 0, 45, 135 }, // ray 2 reversed
        { 1000, 2000, 1250, 1900, 10, 300 }, // general
        { 1000, 2000, 1250, 1900, 190, 120 },
        { 500, 500, 400, 800, 88.5, 271.25 },
    };
    for (const Case& c : cases) {
        cogo_point_rec p1 = CogoPointAt(c.e1, c.n1);
        cogo_point_rec p2 = CogoPointAt(c.e2, c.n2);
        // p1 + t·u1 = p2 + s·u2, solved for t by Cramer's rule.
        double u1e = std::sin(c.a1 * kRadiansPerDegree), u1n = std::cos(c.a1 * kRadiansPerDegree);
        double u2e = std::sin(c.a2 * kRadiansPerDegree), u2n = std::cos(c.a2 * kRadiansPerDegree);
        double de = c.e2 - c.e1, dn = c.n2 - c.n1;
        // The determinant is zero for parallel lines, which the cases avoid. A negative t puts the
        // crossing behind p1: azimuths 225 and 135 give det = -1 and t of about -70.7, hence (50,
        // 50).
        double det = u1e * -u2n - (-u2e) * u1n;
        double t = (de * -u2n - (-u2e) * dn) / det;
        ASSERT_EQ(cogo_intersect(&p1, &p2, 1, &first_, &second_, c.a1, c.a2), 1) << c.a1 << " " << c.a2;
        EXPECT_NEAR(first_.east, c.e1 + t * u1e, 1e-7) << c.a1 << " " << c.a2;
        EXPECT_NEAR(first_.north, c.n1 + t * u1n, 1e-7) << c.a1 << " " << c.a2;
    }
}

// A ray that passes within a few hundred-thousandths of a degree of the
// other known point makes a thin triangle whose angles close to 180 within
// the tolerance for more than one choice of ray directions; only the choice
// that closes best is the crossing (a worse one mirrors it through P1).
TEST_F(CogoIntersect, BearingBearingWithARayGrazingTheOtherPointTakesTheBestTriangle)
{
    const double e2 = 10000.0; // P2 due east of P1: azimuth 90, back 270
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(e2, 0);
    // These directions stay about a degree or more off the base line, so det below is no smaller
    // than about 0.017 in size and the reference crossing remains accurate.
    const double others[] = { 0.5, 30.0, 89.0, 135.0, 179.5, 210.0, 271.0, 330.0 };
    struct Rays {
        double a1, a2;
    };
    std::vector<Rays> rays;
    // An integer counter makes the exact hit, k = 0, part of the run. The 41 grazes, 8 other
    // directions and 2 roles make 656 pairs.
    for (int k = -60; k <= 60; k += 3) {
        const double graze = k * 1e-6; // up to 6e-5 degrees off the other point
        for (double other : others) {
            rays.push_back({ 90.0 + graze, other }); // ray 1 grazes P2
            rays.push_back({ other, 270.0 + graze }); // ray 2 grazes P1
        }
    }
    for (const Rays& r : rays) {
        // p1 + t·u1 = p2 + s·u2, solved for t by Cramer's rule.
        double u1e = std::sin(r.a1 * kRadiansPerDegree), u1n = std::cos(r.a1 * kRadiansPerDegree);
        double u2e = std::sin(r.a2 * kRadiansPerDegree), u2n = std::cos(r.a2 * kRadiansPerDegree);
        double det = u1e * -u2n - (-u2e) * u1n;
        // P1 is the origin and P2 has northing 0, so the northing term of Cramer's rule drops out.
        double t = (e2 * -u2n) / det;
        ASSERT_EQ(cogo_intersect(&p1, &p2, 1, &first_, &second_, r.a1, r.a2), 1) << r.a1 << " " << r.a2;
        // The tolerance is tight enough to expose a mirrored result. At the smallest nonzero
        // graze, 3e-6 degrees, a ray from P2 misses P1 by about 0.0005, so a crossing mirrored
        // through P1 would be at least about 0.001 out.
        EXPECT_NEAR(first_.east, t * u1e, 1e-6) << r.a1 << " " << r.a2;
        EXPECT_NEAR(first_.north, t * u1n, 1e-6) << r.a1 << " " << r.a2;
    }
}

TEST_F(CogoIntersect, ParallelBearingsHaveNoCrossing)
{
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(100, 0);
    // Opposite directions lie on parallel lines too, so 45 and 225 fail like 45 and 45. The test
    // has a tolerance: a difference of 5e-8 degrees still counts as parallel, on either side and
    // across the half turn.
    const double pairs[][2] = { { 45, 225 }, { 45, 45 }, { 45, 45.00000005 }, { 45.00000005, 45 }, { 0, 360 },
        { 45, 224.99999995 } };
    for (const auto& p : pairs) {
        // The record is refilled for each pair, since the previous failure has already emptied it.
        first_ = CogoPointAt(1, 1, 1);
        EXPECT_EQ(cogo_intersect(&p1, &p2, 1, &first_, &second_, p[0], p[1]), 0) << p[0] << " " << p[1];
        EXPECT_EQ(first_.east, cogo_no_value);
        EXPECT_EQ(first_.north, cogo_no_value);
        EXPECT_EQ(first_.elevation, cogo_no_value);
    }
}

TEST_F(CogoIntersect, BearingBearingFromOnePointIsThatPoint)
{
    cogo_point_rec p1 = CogoPointAt(10, 20, 30);
    std::strcpy(p1.code, "CP");
    // The points are 0.00001 apart and count as one. The answer is then a copy of p1, with its
    // elevation 30 and code \"CP\" instead of the 0 and \"Inter Pt\" of a computed crossing, and
    // the azimuths do not matter.
    cogo_point_rec p2 = CogoPointAt(10.00001, 20);
    ASSERT_EQ(cogo_intersect(&p1, &p2, 1, &first_, &second_, 45.0, 100.0), 1);
    EXPECT_EQ(first_.east, 10.0);
    EXPECT_EQ(first_.elevation, 30.0);
    EXPECT_STREQ(first_.code, "CP");
}

TEST_F(CogoIntersect, KnownPointsWithoutPositionGiveNoSolution)
{
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec none = CogoPointAt(cogo_no_value, cogo_no_value);
    // The five modes read 45 and 60 differently, as azimuths or distances, but each needs both
    // known points.
    for (int mode = 1; mode <= 5; ++mode) {
        EXPECT_EQ(cogo_intersect(&none, &p1, mode, &first_, &second_, 45.0, 60.0), 0) << mode;
        EXPECT_EQ(cogo_intersect(&p1, &none, mode, &first_, &second_, 45.0, 60.0), 0) << mode;
        EXPECT_EQ(cogo_point_has_position(&first_), 0);
    }
    cogo_point_rec p2 = CogoPointAt(100, 0);
    // An unset azimuth, a mode outside 1 to 5 and a missing first solution record are refused with
    // 0.
    EXPECT_EQ(cogo_intersect(&p1, &p2, 1, &first_, &second_, cogo_no_value, 60.0), 0);
    EXPECT_EQ(cogo_intersect(&p1, &p2, 0, &first_, &second_, 45.0, 60.0), 0);
    EXPECT_EQ(cogo_intersect(&p1, &p2, 6, &first_, &second_, 45.0, 60.0), 0);
    EXPECT_EQ(cogo_intersect(&p1, &p2, 1, nullptr, &second_, 45.0, 315.0), 0);
}

TEST_F(CogoIntersect, SolutionRecordMayBeAKnownPoint)
{
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(100, 0);
    // The first solution goes into the record that holds P1, so the known points must be read
    // before the solution records are cleared or written. The second record may be null.
    ASSERT_EQ(cogo_intersect(&p1, &p2, 1, &p1, nullptr, 45.0, 315.0), 1);
    EXPECT_NEAR(p1.east, 50.0, 1e-9);
    EXPECT_NEAR(p1.north, 50.0, 1e-9);
}

TEST_F(CogoIntersect, BearingDistanceCrossesTheCircleAheadAndBehind)
{
    struct Case {
        double e1, n1, e2, n2, azimuth, radius;
    };
    const Case cases[] = {
        { 0, 0, 10, 0, 90, 20 }, // from inside: (30, 0) ahead, (-10, 0) behind
        { 0, 0, 100, 0, 30, 90 },
        { 200, 300, 250, 420, 5, 60 },
    };
    for (const Case& c : cases) {
        cogo_point_rec p1 = CogoPointAt(c.e1, c.n1);
        cogo_point_rec p2 = CogoPointAt(c.e2, c.n2);
        // |p1 + t·u - p2|² = R²: t² - 2t(u·d) + |d|² - R² = 0.
        double ue = std::sin(c.azimuth * kRadiansPerDegree), un = std::cos(c.azimuth * kRadiansPerDegree);
        double de = c.e2 - c.e1, dn = c.n2 - c.n1;
        // b is the distance along the line from p1 to the point nearest the centre, and the root
        // is half the chord. In the first case b = 10 and disc = 100 - (100 - 400) = 400, so t is
        // 30 and -10.
        double b = ue * de + un * dn;
        double disc = b * b - (de * de + dn * dn - c.radius * c.radius);
        double t1 = b + std::sqrt(disc), t2 = b - std::sqrt(disc);
        // Mode 2 takes an azimuth from the first point and a radius about the second. The first
        // solution is the one farther along the azimuth, and callers can rely on that order.
        ASSERT_EQ(cogo_intersect(&p1, &p2, 2, &first_, &second_, c.azimuth, c.radius), 2);
        EXPECT_NEAR(first_.east, c.e1 + t1 * ue, 1e-7);
        EXPECT_NEAR(first_.north, c.n1 + t1 * un, 1e-7);
        EXPECT_NEAR(second_.east, c.e1 + t2 * ue, 1e-7);
        EXPECT_NEAR(second_.north, c.n1 + t2 * un, 1e-7);
        EXPECT_EQ(first_.elevation, 0.0);
        EXPECT_STREQ(second_.code, "Inter Pt");

        // Mode 4 is the same construction with the roles exchanged.
        ASSERT_EQ(cogo_intersect(&p2, &p1, 4, &first_, &second_, c.radius, c.azimuth), 2);
        // The order of the solutions still follows the azimuth, not the order in which the points
        // are passed.
        EXPECT_NEAR(first_.east, c.e1 + t1 * ue, 1e-7);
        EXPECT_NEAR(first_.north, c.n1 + t1 * un, 1e-7);
        EXPECT_NEAR(second_.east, c.e1 + t2 * ue, 1e-7);
        EXPECT_NEAR(second_.north, c.n1 + t2 * un, 1e-7);
    }
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(100, 0);
    // The line runs due north and passes 100 from the centre, so a radius of 50 cannot reach it:
    // disc would be -7500. Both records are emptied.
    EXPECT_EQ(cogo_intersect(&p1, &p2, 2, &first_, &second_, 0.0, 50.0), 0);
    EXPECT_EQ(cogo_point_has_position(&first_), 0);
    EXPECT_EQ(cogo_point_has_position(&second_), 0);
    EXPECT_EQ(cogo_intersect(&p2, &p1, 4, &first_, &second_, 50.0, 0.0), 0);
}

TEST_F(CogoIntersect, DistanceDistanceCrossesTwoCircles)
{
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(100, 0);
    ASSERT_EQ(cogo_intersect(&p1, &p2, 3, &first_, &second_, 60.0, 60.0), 2);
    const double h = std::sqrt(60.0 * 60.0 - 50.0 * 50.0); // 33.166...
    // The first solution lies to the right of the direction from p1 to p2, here south of the
    // eastward base, and the second to the left. Exchanging the two would swap the corner a caller
    // picks.
    EXPECT_NEAR(first_.east, 50.0, 1e-9);
    EXPECT_NEAR(first_.north, -h, 1e-9);
    EXPECT_NEAR(second_.east, 50.0, 1e-9);
    EXPECT_NEAR(second_.north, h, 1e-9);
    EXPECT_STREQ(first_.code, "Inter Pt");

    // Three ways to miss: 30 + 30 is short of the 100 between the centres, 200 encloses the other
    // circle since it exceeds 130, and a circle of no size lies 1 inside a radius of 99.
    EXPECT_EQ(cogo_intersect(&p1, &p2, 3, &first_, &second_, 30.0, 30.0), 0);
    EXPECT_EQ(cogo_intersect(&p1, &p2, 3, &first_, &second_, 200.0, 30.0), 0);
    EXPECT_EQ(cogo_intersect(&p1, &p2, 3, &first_, &second_, 0.0, 99.0), 0);
    EXPECT_EQ(cogo_point_has_position(&first_), 0);
    // A zero distance is a circle of no size: on the other circle, it is
    // the point itself.
    ASSERT_EQ(cogo_intersect(&p1, &p2, 3, &first_, &second_, 0.0, 100.0), 2);
    // The return is 2 although both solutions are the same point, so the count does not promise
    // distinct positions.
    EXPECT_EQ(first_.east, 0.0);
    EXPECT_EQ(second_.north, 0.0);
    // Equal circles about one centre share every point, so no crossing can be singled out.
    EXPECT_EQ(cogo_intersect(&p1, &p1, 3, &first_, &second_, 10.0, 10.0), 0);
}

TEST_F(CogoIntersect, DistancesAreLaidOutAsGridDistancesWithTheScaleFactor)
{
    cogo_set_scale_factor(0.9996);
    cogo_set_scale_factor_option(1);
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(100, 0);
    ASSERT_EQ(cogo_intersect(&p1, &p2, 3, &first_, &second_, 60.0, 60.0), 2);
    for (const cogo_point_rec* s : { &first_, &second_ }) {
        // Each solution is measured back to both centres. The ground distance 60 becomes 59.976 on
        // the grid, which the coordinates must show.
        EXPECT_NEAR(std::hypot(s->east, s->north), 60.0 * 0.9996, 1e-9);
        EXPECT_NEAR(std::hypot(s->east - 100.0, s->north), 60.0 * 0.9996, 1e-9);
    }
}

TEST_F(CogoIntersect, TangentsFromAPointToACircle)
{
    cogo_point_rec centre = CogoPointAt(0, 0);
    cogo_point_rec from = CogoPointAt(0, 50);
    // In mode 5 the first point is the centre, the second the point the tangents start from, and
    // the first value the radius. The tangent length is 40, so the northing is 30 * 30 / 50 = 18
    // and the easting 30 * 40 / 50 = 24.
    ASSERT_EQ(cogo_intersect(&centre, &from, 5, &first_, &second_, 30.0, 0.0), 2);
    // A 30-40-50 triangle: the tangent points are (-24, 18) and (24, 18).
    EXPECT_NEAR(first_.east, -24.0, 1e-9);
    EXPECT_NEAR(first_.north, 18.0, 1e-9);
    EXPECT_NEAR(second_.east, 24.0, 1e-9);
    EXPECT_NEAR(second_.north, 18.0, 1e-9);
    EXPECT_EQ(first_.elevation, 0.0);

    // With the point on the circle both tangent points fall on it, and the return is still 2.
    ASSERT_EQ(cogo_intersect(&centre, &from, 5, &first_, &second_, 50.0, 0.0), 2);
    EXPECT_NEAR(first_.east, 0.0, 1e-9);
    EXPECT_NEAR(first_.north, 50.0, 1e-9);
    EXPECT_NEAR(second_.east, 0.0, 1e-9);
    EXPECT_NEAR(second_.north, 50.0, 1e-9);

    // A point just inside the circle has no tangent, a negative radius is refused even where its
    // size alone would also fail, and a point at the centre gives no direction.
    EXPECT_EQ(cogo_intersect(&centre, &from, 5, &first_, &second_, 50.001, 0.0), 0);
    EXPECT_EQ(cogo_intersect(&centre, &from, 5, &first_, &second_, -60.0, 0.0), 0);
    EXPECT_EQ(cogo_intersect(&centre, &centre, 5, &first_, &second_, 0.0, 0.0), 0);
    EXPECT_EQ(cogo_point_has_position(&first_), 0);
}

TEST_F(CogoIntersect, OffsetLinesCrossAndKeepTheResultsCode)
{
    // Line x = 10 (10 right of northward travel from the origin) and line
    // y = 55 (5 left of eastward travel from (100, 50)).
    cogo_point_rec p1 = CogoPointAt(0, 0);
    cogo_point_rec p2 = CogoPointAt(100, 50);
    cogo_point_rec result = CogoPointAt(0, 0);
    std::strcpy(result.code, "CORNER");
    ASSERT_EQ(cogo_intersect_offset(&result, &p1, 0.0, 10.0, &p2, 90.0, -5.0), 1);
    EXPECT_NEAR(result.east, 10.0, 1e-9);
    EXPECT_NEAR(result.north, 55.0, 1e-9);
    EXPECT_STREQ(result.code, "CORNER");

    // Emptying the record removes its code, so the next crossing writes \"Inter Pt\"; a code that
    // is already there is kept.
    cogo_point_init(&result);
    // An unset offset counts as 0, so the lines are x = 0 and y = 50. An unset azimuth has no such
    // default and makes the call fail below.
    ASSERT_EQ(cogo_intersect_offset(&result, &p1, 0.0, cogo_no_value, &p2, 90.0, 0.0), 1);
    EXPECT_NEAR(result.east, 0.0, 1e-9);
    EXPECT_NEAR(result.north, 50.0, 1e-9);
    EXPECT_STREQ(result.code, "Inter Pt");

    cogo_point_rec none = CogoPointAt(cogo_no_value, 0);
    EXPECT_EQ(cogo_intersect_offset(&result, &none, 0.0, 1.0, &p2, 90.0, 0.0), 0);
    EXPECT_EQ(cogo_intersect_offset(&result, &p1, cogo_no_value, 1.0, &p2, 90.0, 0.0), 0);
    // Azimuths 0 and 180 are parallel, and no offset makes such lines cross in one point.
    EXPECT_EQ(cogo_intersect_offset(&result, &p1, 0.0, 1.0, &p2, 180.0, 0.0), 0);
    EXPECT_EQ(cogo_intersect_offset(nullptr, &p1, 0.0, 1.0, &p2, 90.0, 0.0), 0);
}

namespace kw_cogo_intersect_test {

// Observations an instrument with its axis at `axis` elevation would make
// to two stations, with the circle's zero at azimuth `zero`.
struct Resection {
    cogo_point_rec instrument;
    // The axis elevation is held apart from the instrument point, whose own elevation plays no
    // part in the observations.
    double axis;
    double zero;
    cogo_point_rec station[2];
    cogo_obs_rec obs[2];

    void Observe(double target_height1, double target_height2)
    {
        const double heights[2] = { target_height1, target_height2 };
        for (int i = 0; i < 2; ++i) {
            double de = station[i].east - instrument.east;
            double dn = station[i].north - instrument.north;
            double h = std::hypot(de, dn);
            // The sight goes to the target, not to the station mark, so the target height is added
            // before the axis elevation is taken off.
            double v = station[i].elevation + heights[i] - axis;
            // The circle reads the azimuth less that of its zero. With the zero at 17, an azimuth
            // of 10 gives -7, which is stored as 353.
            double hz = Azimuth(de, dn) - zero;
            // The vertical angle counts from the zenith: a level sight is 90 and a rising one is
            // less. The values are listed in the field order of the record, so reordering its
            // fields would mix them up.
            obs[i] = { hz < 0 ? hz + 360 : hz, 90.0 - std::atan2(v, h) / kRadiansPerDegree, std::hypot(h, v), heights[i] };
        }
    }
};

} // namespace kw_cogo_intersect_test
using namespace kw_cogo_intersect_test;

TEST_F(CogoIntersect, TwoPointResectionLocatesTheInstrument)
{
    // Station 2 clockwise of station 1 as seen from the instrument, then the
    // other way round.
    for (bool swap : { false, true }) {
        // The circle's zero of 17 is not passed to the resection, so the position can depend only
        // on the difference between the two readings.
        Resection r { CogoPointAt(1000, 1000), 50.0, 17.0,
            { CogoPointAt(1100, 1200, 60), CogoPointAt(1300, 900, 45) }, {} };
        if (swap)
            std::swap(r.station[0], r.station[1]);
        r.Observe(1.5, 2.0);
        cogo_point_rec result = CogoPointAt(0, 0);
        std::strcpy(result.code, "STN");
        double azimuth = 0, known = 0, computed = 0, half = 0;
        ASSERT_EQ(cogo_two_point_resection(&result, &azimuth, &known, &computed, &half, &r.obs[0], &r.obs[1],
                      &r.station[0], &r.station[1], 0, 0),
            1);
        EXPECT_NEAR(result.east, 1000.0, 1e-6) << swap;
        EXPECT_NEAR(result.north, 1000.0, 1e-6) << swap;
        EXPECT_NEAR(result.elevation, 50.0, 1e-6);
        EXPECT_STREQ(result.code, "STN");
        double de = r.station[1].east - r.station[0].east;
        double dn = r.station[1].north - r.station[0].north;
        // The azimuth runs from station 1 to station 2. The known length comes from the station
        // coordinates and the computed one from the observations, hence its looser tolerance;
        // comparing the two tells how well the sights fit.
        EXPECT_NEAR(azimuth, Azimuth(de, dn), 1e-9);
        EXPECT_NEAR(known, std::hypot(de, dn), 1e-9);
        EXPECT_NEAR(computed, std::hypot(de, dn), 1e-6);
        EXPECT_NEAR(half, 0.0, 1e-6);

        // With observations free of error, either choice must give the same position as 0. The
        // four extra outputs may be null.
        for (int choice : { 1, 2 }) {
            cogo_point_rec one = CogoPointAt(0, 0);
            ASSERT_EQ(cogo_two_point_resection(&one, nullptr, nullptr, nullptr, nullptr, &r.obs[0], &r.obs[1],
                          &r.station[0], &r.station[1], choice, 0),
                1);
            EXPECT_NEAR(one.east, 1000.0, 1e-6) << choice;
            EXPECT_NEAR(one.north, 1000.0, 1e-6) << choice;
        }
    }
}

TEST_F(CogoIntersect, TwoPointResectionElevationFromTheStationsThatHaveOne)
{
    Resection r { CogoPointAt(0, 0), 100.0, 0.0, { CogoPointAt(0, 80, 101), CogoPointAt(60, 0, 99) }, {} };
    // The sights are formed before station 1 is raised. Observing afterwards would make both
    // estimates agree again and leave nothing to average.
    r.Observe(1.7, 1.7);
    // Station 1 is made 0.2 higher than the sight says: its estimate is
    // 100.2, station 2's is 100.
    r.station[0].elevation += 0.2;
    cogo_point_rec result = CogoPointAt(0, 0);
    double half = 0;
    ASSERT_EQ(cogo_two_point_resection(&result, nullptr, nullptr, nullptr, &half, &r.obs[0], &r.obs[1],
                  &r.station[0], &r.station[1], 0, 0),
        1);
    // Choice 0 takes the mean, (100.2 + 100) / 2 = 100.1, and half the difference of the estimates
    // is 0.1.
    EXPECT_NEAR(result.elevation, 100.1, 1e-9);
    EXPECT_NEAR(half, 0.1, 1e-9);

    struct Case {
        double elevation1;
        double elevation2;
        int choice;
        double expected;
    };
    // Each estimate is the station's elevation less the observed rise: 101.2 - 1 = 100.2 and 99 +
    // 1 = 100. Choices 1 and 2 pick a station, but fall back to the other when the picked one has
    // no elevation. With neither, the position is still found and only the elevation is unset.
    const Case cases[] = {
        { 101.2, 99, 1, 100.2 },
        { 101.2, 99, 2, 100.0 },
        { 101.2, cogo_no_value, 0, 100.2 },
        { 101.2, cogo_no_value, 2, 100.2 }, // no estimate from station 2 to choose
        { cogo_no_value, 99, 0, 100.0 },
        { cogo_no_value, 99, 1, 100.0 },
        { cogo_no_value, cogo_no_value, 0, cogo_no_value },
    };
    for (const Case& c : cases) {
        r.station[0].elevation = c.elevation1;
        r.station[1].elevation = c.elevation2;
        ASSERT_EQ(cogo_two_point_resection(&result, nullptr, nullptr, nullptr, &half, &r.obs[0], &r.obs[1],
                      &r.station[0], &r.station[1], 0, c.choice),
            1);
        EXPECT_NEAR(result.elevation, c.expected, 1e-9)
            << c.elevation1 << " " << c.elevation2 << " " << c.choice;
        // A difference needs two estimates, so with one missing the value is unset and not 0,
        // which would look like perfect agreement.
        if (c.elevation1 == cogo_no_value || c.elevation2 == cogo_no_value) {
            EXPECT_EQ(half, cogo_no_value);
        }
    }
}

TEST_F(CogoIntersect, TwoPointResectionWithoutATriangleLeavesTheResultAlone)
{
    Resection r { CogoPointAt(0, 0), 100.0, 0.0, { CogoPointAt(0, 80, 101), CogoPointAt(60, 0, 99) }, {} };
    r.Observe(1.7, 1.7);
    r.obs[1].slope_distance = 0.0;
    // Unlike cogo_intersect, which empties its solution records on failure, the resection must
    // leave an earlier position in place.
    cogo_point_rec result = CogoPointAt(5, 6, 7);
    EXPECT_EQ(cogo_two_point_resection(&result, nullptr, nullptr, nullptr, nullptr, &r.obs[0], &r.obs[1],
                  &r.station[0], &r.station[1], 0, 0),
        0);
    EXPECT_EQ(result.east, 5.0);
    EXPECT_EQ(result.north, 6.0);
    EXPECT_EQ(result.elevation, 7.0);

    // Observing again restores the slope distance set to zero above, so the equal angles are the
    // sole reason for the next failure.
    r.Observe(1.7, 1.7);
    r.obs[0].horizontal_angle = r.obs[1].horizontal_angle; // no angle between the sights
    EXPECT_EQ(cogo_two_point_resection(&result, nullptr, nullptr, nullptr, nullptr, &r.obs[0], &r.obs[1],
                  &r.station[0], &r.station[1], 0, 0),
        0);
    cogo_point_rec none = CogoPointAt(cogo_no_value, 0);
    EXPECT_EQ(cogo_two_point_resection(&result, nullptr, nullptr, nullptr, nullptr, &r.obs[0], &r.obs[1],
                  &none, &r.station[1], 0, 0),
        0);
    // Without a result record the outputs alone are formed.
    r.Observe(1.7, 1.7);
    double known = 0;
    EXPECT_EQ(cogo_two_point_resection(nullptr, nullptr, &known, nullptr, nullptr, &r.obs[0], &r.obs[1],
                  &r.station[0], &r.station[1], 0, 0),
        1);
    // The stations lie 80 north and 60 east of the instrument, so they are 100 apart.
    EXPECT_NEAR(known, 100.0, 1e-9);
}
