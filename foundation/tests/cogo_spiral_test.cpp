// Spiral curves. Clothoid points are checked against the Fresnel integrals
// integrated numerically (clothoid_reference.h), curve lengths against the
// circle: Lc = R x (deflection - 2 x spiral angle).
#include "CogoTestPoints.h"
#include "foundation/cogo_spiral.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "foundation/tests/clothoid_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kw_cogo_spiral_test {

// Azimuths and deflections pass through the API in degrees while the reference curve works in
// radians, so conversions with this constant recur below.
constexpr double kSpiralPi = std::numbers::pi;
// Stands beside cogo_no_value as a second kind of unset input; the refusal tests feed both.
constexpr double kSpiralNaN = std::numeric_limits<double>::quiet_NaN();

// The spiral module keeps one current figure between calls, and the calls under test read it
// without a handle. Each test therefore starts from a forgotten figure and from default point
// settings.
class CogoSpiral : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting before the test as well as after it keeps a figure left by some other suite in
        // the same process from answering a query here.
        cogo_spiral_reset();
        cogo_point_reset_settings();
    }
    void TearDown() override
    {
        cogo_spiral_reset();
        cogo_point_reset_settings();
    }

    // Sets the whole figure up from the reference's key points.
    static void SetUpFigure(const ReferenceScs& f)
    {
        cogo_point_rec ts = CogoPointAt(f.ts[0], f.ts[1]);
        cogo_point_rec sc = CogoPointAt(f.sc[0], f.sc[1]);
        cogo_point_rec centre = CogoPointAt(f.centre[0], f.centre[1]);
        cogo_point_rec cs = CogoPointAt(f.cs[0], f.cs[1]);
        cogo_point_rec st = CogoPointAt(f.st[0], f.st[1]);
        // An ASSERT inside a helper leaves the helper but not the test that called it. If this
        // set-up fails, the caller runs on and its own checks report follow-up errors.
        ASSERT_EQ(cogo_scs_setup_from_points(&ts, &sc, &centre, &cs, &st), 1);
    }
};

TEST_F(CogoSpiral, ClothoidSeriesMatchesTheFresnelIntegrals)
{
    struct Case {
        double length, radius, spiral_length;
    } cases[] = {
        { 30, 200, 60 },
        { 60, 200, 60 },
        { 60, 100, 60 },
        { 100, 150, 100 },
        { 0, 100, 60 },
    };
    for (const Case& c : cases) {
        double angle = ClothoidTangentAngle(c.length, c.radius, c.spiral_length);
        ClothoidLocal reference = ClothoidByIntegration(c.length, c.radius, c.spiral_length);
        // Starting at -1 shows an output that was not written. The row with length 0 needs this,
        // because its expected point is (0, 0) and zeroed variables would pass untouched.
        double x = -1, y = -1;
        // The function takes the length and the tangent angle at that length, not the radius. Here
        // the angle comes from the reference header.
        cogo_clothoid_xy(c.length, angle, &x, &y);
        EXPECT_NEAR(x, reference.along, 1e-7) << c.length << " " << c.radius;
        EXPECT_NEAR(y, reference.across, 1e-7) << c.length << " " << c.radius;
    }
    // The expansion in the length worked by hand: l = Ls = 60, R = 200
    // (t = 0.15); the terms left out are below 1e-6.
    const double l = 60, r = 200, ls = 60;
    // The angle 0.15 is l x l / (2 x R x Ls) = 3600 / 24000 radians.
    double x = 0, y = 0;
    cogo_clothoid_xy(l, 0.15, &x, &y);
    // With these numbers the terms are 60 - 0.135 + 0.000141, so x is about 59.865141.
    EXPECT_NEAR(
        x, l - std::pow(l, 5) / (40 * r * r * ls * ls) + std::pow(l, 9) / (3456 * std::pow(r * ls, 4)), 1e-6);
    // The terms are 3 - 0.004821 + 0.0000035, so y is about 2.995182. The third term is larger
    // than the tolerance of 1e-6 and cannot be dropped.
    EXPECT_NEAR(y,
        std::pow(l, 3) / (6 * r * ls) - std::pow(l, 7) / (336 * std::pow(r * ls, 3))
            + std::pow(l, 11) / (42240 * std::pow(r * ls, 5)),
        1e-6);
    cogo_clothoid_xy(60, 0.15, nullptr, nullptr); // outputs are optional
}

TEST_F(CogoSpiral, SetUpFromThePiAndTheTangents)
{
    // Back tangent due south of the PI, ahead tangent at 30: a right turn of
    // 30 degrees on a radius of 500 with spirals of 60.
    const double degree = 5729.578 / 500;
    cogo_point_rec pi = CogoPointAt(0, 0);
    // A spiral turns through Ls / (2 x R) = 0.06 radians. The two spirals together use up 6.875 of
    // the 30 degrees, and the arc keeps 23.125 degrees, a length of about 201.80.
    const double spiral_angle = 60 / (2 * 500.0) * 180 / kSpiralPi;
    EXPECT_NEAR(spiral_angle, 3.4377467, 1e-6);
    const double arc = 500 * (30 - 2 * spiral_angle) * kSpiralPi / 180;
    struct Case {
        // Both azimuths point away from the PI, so travel arrives along back + 180. For 90 and 300
        // the heading goes from 270 to 300, a right turn of 30; 180 and 330 give a left turn of
        // 30. All four rows have the same size of deflection and so share one set of lengths.
        double back, ahead;
    } cases[] = { { 180, 30 }, { 180, 330 }, { 0, 150 }, { 90, 300 } };
    for (const Case& c : cases) {
        ASSERT_EQ(cogo_scs_setup(&pi, c.back, c.ahead, degree, 60), 1) << c.back << " " << c.ahead;
        double ls = 0, lc = 0;
        // The return value is the length of the whole figure, both spirals and the arc: 120 +
        // 201.80 = 321.80.
        EXPECT_NEAR(cogo_scs_lengths(&ls, &lc), 120 + arc, 1e-4);
        EXPECT_DOUBLE_EQ(ls, 60.0);
        EXPECT_NEAR(lc, arc, 1e-4);
    }
    // Without spirals the arc takes the whole deflection.
    ASSERT_EQ(cogo_scs_setup(&pi, 180, 30, degree, 0), 1);
    double lc = 0;
    cogo_scs_lengths(nullptr, &lc);
    EXPECT_NEAR(lc, 500 * kSpiralPi / 6, 1e-4);
}

TEST_F(CogoSpiral, RefusedSetUpsLeaveNothingSetUp)
{
    cogo_point_rec pi = CogoPointAt(0, 0);
    // Only the east coordinate is missing, and that is enough to make the point unusable.
    cogo_point_rec nowhere = CogoPointAt(cogo_no_value, 0);
    const double degree = 5729.578 / 500;
    struct Case {
        const char* what;
        const cogo_point_rec* pi;
        // Back 180 with ahead 0 arrives heading 0 and leaves heading 0, so there is no deflection.
        // Back 30 with ahead 30 arrives heading 210 and leaves heading 30, a full reversal.
        // Neither leaves a curve to fit between the tangents.
        double back, ahead, degree, spiral_length;
    } cases[] = {
        { "straight line", &pi, 180, 0, degree, 60 },
        { "tangents on top of each other", &pi, 30, 30, degree, 60 },
        { "no degree of curve", &pi, 180, 30, 0.00005, 60 },
        { "negative spiral length", &pi, 180, 30, degree, -1 },
        { "PI without position", &nowhere, 180, 30, degree, 60 },
        { "no PI", nullptr, 180, 30, degree, 60 },
        { "unset back direction", &pi, cogo_no_value, 30, degree, 60 },
        { "unset ahead direction", &pi, 180, kSpiralNaN, degree, 60 },
        { "degree not a number", &pi, 180, 30, kSpiralNaN, 60 },
        { "infinite spiral length", &pi, 180, 30, degree, std::numeric_limits<double>::infinity() },
    };
    for (const Case& c : cases) {
        // A good figure is set up before every refusal. The checks below then prove that the
        // refused call cleared it, and not just that nothing had been there.
        ASSERT_EQ(cogo_scs_setup(&pi, 180, 30, degree, 60), 1);
        EXPECT_EQ(cogo_scs_setup(c.pi, c.back, c.ahead, c.degree, c.spiral_length), 0) << c.what;
        // Zeros here make sure the unset marks found afterwards were written by the call.
        double ls = 0, lc = 0;
        EXPECT_DOUBLE_EQ(cogo_scs_lengths(&ls, &lc), cogo_no_value) << c.what;
        EXPECT_DOUBLE_EQ(ls, cogo_no_value) << c.what;
        EXPECT_DOUBLE_EQ(lc, cogo_no_value) << c.what;
        cogo_point_rec out = CogoPointAt(1, 1);
        EXPECT_EQ(cogo_spiral_point_at(1, 10, 0, &out), 0) << c.what;
    }
}

// The parameter is the side of the turn handed to the reference: 1 for right, -1 for left.
class CogoSpiralFigure : public CogoSpiral, public ::testing::WithParamInterface<int> { };

TEST_P(CogoSpiralFigure, PointsFollowTheClothoid)
{
    // Radius 200, spirals of 60 and a deflection of 40 degrees; the reference holds the deflection
    // in radians.
    const ReferenceScs f = MakeReferenceScs(200, 60, 40, GetParam());
    SetUpFigure(f);
    double ls = 0, lc = 0;
    cogo_scs_lengths(&ls, &lc);
    // The spiral angle comes from the chords by the one-third rule.
    EXPECT_NEAR(ls, 60.0, 0.01);
    // The 0.3 is twice the spiral angle 60 / (2 x 200) = 0.15. With 40 degrees = 0.6981 radians
    // the arc is 200 x 0.3981, about 79.63.
    EXPECT_NEAR(lc, 200 * (f.deflection - 0.3), 0.02);

    cogo_point_rec out = CogoPointAt(0, 0);
    // The first argument picks the spiral: 1 for entry, measured from the TS, and 0 for exit,
    // measured from the CS.
    ASSERT_EQ(cogo_spiral_point_at(1, 0, 0, &out), 1);
    // The TS is the start of the entry spiral and comes back almost exactly. The SC below is
    // reached through the series with a derived length, so it gets a tolerance of 0.01.
    EXPECT_NEAR(out.east, f.ts[0], 1e-9);
    EXPECT_NEAR(out.north, f.ts[1], 1e-9);
    // The length the module derived is used, not 60, because the two may differ by up to 0.01.
    ASSERT_EQ(cogo_spiral_point_at(1, ls, 0, &out), 1);
    EXPECT_NEAR(out.east, f.sc[0], 0.01);
    EXPECT_NEAR(out.north, f.sc[1], 0.01);
    // Exit distances grow towards the ST, so the full length lands on the ST and distance 0 on the
    // CS. Here it is the far end that must match to 1e-9.
    ASSERT_EQ(cogo_spiral_point_at(0, ls, 0, &out), 1);
    EXPECT_NEAR(out.east, f.st[0], 1e-9);
    EXPECT_NEAR(out.north, f.st[1], 1e-9);
    ASSERT_EQ(cogo_spiral_point_at(0, 0, 0, &out), 1);
    EXPECT_NEAR(out.east, f.cs[0], 0.01);
    EXPECT_NEAR(out.north, f.cs[1], 0.01);

    struct Case {
        int entry;
        // Positive offsets lie to the right of the direction of travel and negative ones to the
        // left, whichever way the curve turns.
        double distance, offset;
    } cases[] = { { 1, 20, 0 }, { 1, 40, -3 }, { 1, 50, 4 }, { 0, 20, 2 }, { 0, 45, -1 }, { 0, 5, 0 } };
    for (const Case& c : cases) {
        double e = 0, n = 0;
        if (c.entry)
            f.EntryPoint(c.distance, c.offset, &e, &n);
        else
            f.ExitPoint(c.distance, c.offset, &e, &n);
        ASSERT_EQ(cogo_spiral_point_at(c.entry, c.distance, c.offset, &out), 1);
        EXPECT_NEAR(out.east, e, 0.01) << c.entry << " " << c.distance << " " << c.offset;
        EXPECT_NEAR(out.north, n, 0.01) << c.entry << " " << c.distance << " " << c.offset;

        // The way back starts from the reference point and not from the point just computed, so an
        // error shared by both directions cannot cancel out.
        cogo_point_rec q = CogoPointAt(e, n);
        double distance = 0, offset = 0;
        EXPECT_EQ(cogo_spiral_station_offset(c.entry, &q, &distance, &offset), 1);
        EXPECT_NEAR(distance, c.distance, 0.02) << c.entry << " " << c.distance << " " << c.offset;
        EXPECT_NEAR(offset, c.offset, 0.02) << c.entry << " " << c.distance << " " << c.offset;
    }
}

INSTANTIATE_TEST_SUITE_P(RightAndLeft, CogoSpiralFigure, ::testing::Values(1, -1));

TEST_F(CogoSpiral, PointsBehindTheSpiralAreMeasuredAgainstTheTangent)
{
    const ReferenceScs f = MakeReferenceScs(200, 60, 40, 1);
    SetUpFigure(f);
    double ls = 0;
    // The derived length is kept because the distance past the ST is compared with it to 1e-3,
    // tighter than its agreement with 60.
    cogo_scs_lengths(&ls, nullptr);

    // Before the TS on the back tangent (north): 5 back and 1 to the right.
    cogo_point_rec before = CogoPointAt(1, -5);
    double distance = 0, offset = 0;
    // The result 0 says the point is not beside the spiral, yet distance and offset are still
    // filled in. Callers must not take 0 to mean that the outputs are unset.
    EXPECT_EQ(cogo_spiral_station_offset(1, &before, &distance, &offset), 0);
    EXPECT_NEAR(distance, -5.0, 1e-3);
    EXPECT_NEAR(offset, 1.0, 1e-3);

    // Beyond the ST on the ahead tangent (azimuth 40): 5 on and 1 right.
    const double d = f.deflection;
    // Along azimuth d a unit step is (sin d, cos d), and a unit step to the right is (cos d, -sin
    // d). The point is five of the first plus one of the second.
    cogo_point_rec beyond
        = CogoPointAt(f.st[0] + 5 * std::sin(d) + std::cos(d), f.st[1] + 5 * std::cos(d) - std::sin(d));
    EXPECT_EQ(cogo_spiral_station_offset(0, &beyond, &distance, &offset), 0);
    // Exit distances start at the CS, so the ST lies at ls and a point 5 further on at ls + 5.
    EXPECT_NEAR(distance, ls + 5.0, 1e-3);
    EXPECT_NEAR(offset, 1.0, 1e-3);
}

TEST_F(CogoSpiral, SearchThatDoesNotConvergeGivesUp)
{
    // A spiral turning 86 degrees on a radius of 20, and a point far off on
    // its outside: the search runs into its step limit.
    const double radius = 20, length = 60;
    // This is 60 / 40 = 1.5 radians, about 86 degrees.
    const double t = length / (2 * radius);
    ClothoidLocal end = ClothoidByIntegration(length, radius, length);
    cogo_point_rec ts = CogoPointAt(0, 0);
    cogo_point_rec sc = CogoPointAt(end.across, end.along);
    // The PI lies where the tangent at the SC, followed backwards, meets the back tangent on the
    // north axis. Going back by across in east lowers the north by across / tan(t).
    cogo_point_rec pi = CogoPointAt(0, end.along - end.across / std::tan(t));
    // A result of 2 means an entry spiral was set up; an exit spiral gives 3.
    ASSERT_EQ(cogo_spiral_setup(&ts, &pi, &sc, length, 1, 0, 0, radius, 1, 1), 2);
    cogo_point_rec far = CogoPointAt(-50, 40);
    // The value 42 shows whether the outputs were touched. When the search gives up they keep what
    // the caller had, whereas a query without a figure or point sets them to cogo_no_value.
    double distance = 42, offset = 42;
    EXPECT_EQ(cogo_spiral_station_offset(1, &far, &distance, &offset), 0);
    EXPECT_EQ(distance, 42.0);
    EXPECT_EQ(offset, 42.0);
}

TEST_F(CogoSpiral, StationOffsetWithoutASpiralOrPoint)
{
    cogo_point_rec p = CogoPointAt(1, 1);
    double distance = 0, offset = 0;
    EXPECT_EQ(cogo_spiral_station_offset(1, &p, &distance, &offset), 0);
    EXPECT_DOUBLE_EQ(distance, cogo_no_value);
    EXPECT_DOUBLE_EQ(offset, cogo_no_value);

    SetUpFigure(MakeReferenceScs(200, 60, 40, 1));
    // Clears the unset marks of the first query, so that the next check sees a fresh write.
    distance = offset = 0;
    EXPECT_EQ(cogo_spiral_station_offset(1, nullptr, &distance, &offset), 0);
    EXPECT_DOUBLE_EQ(distance, cogo_no_value);
    cogo_point_rec nowhere = CogoPointAt(cogo_no_value, cogo_no_value);
    // Either output may be null, and the other one is still filled in.
    EXPECT_EQ(cogo_spiral_station_offset(1, &nowhere, nullptr, &offset), 0);
    EXPECT_DOUBLE_EQ(offset, cogo_no_value);
}

TEST_F(CogoSpiral, FigureFromInconsistentPointsIsRefused)
{
    const ReferenceScs f = MakeReferenceScs(200, 60, 40, 1);
    cogo_point_rec ts = CogoPointAt(f.ts[0], f.ts[1]);
    cogo_point_rec sc = CogoPointAt(f.sc[0], f.sc[1]);
    cogo_point_rec centre = CogoPointAt(f.centre[0], f.centre[1]);
    cogo_point_rec cs = CogoPointAt(f.cs[0], f.cs[1]);
    cogo_point_rec st = CogoPointAt(f.st[0], f.st[1]);
    // SC and CS on one point: the side of the turn cannot be told.
    EXPECT_EQ(cogo_scs_setup_from_points(&ts, &sc, &centre, &sc, &st), 0);
    // The centre on the SC: no radius.
    EXPECT_EQ(cogo_scs_setup_from_points(&ts, &sc, &sc, &cs, &st), 0);
    cogo_point_rec nowhere = CogoPointAt(cogo_no_value, 0);
    EXPECT_EQ(cogo_scs_setup_from_points(&ts, &sc, &centre, &cs, &nowhere), 0);
    EXPECT_EQ(cogo_scs_setup_from_points(&ts, &sc, &centre, nullptr, &st), 0);
    EXPECT_DOUBLE_EQ(cogo_scs_lengths(nullptr, nullptr), cogo_no_value);
    // Spirals that turn more than the tangents: a TS far round the circle
    // makes the spiral angle larger than half the deflection.
    cogo_point_rec far_ts = CogoPointAt(-200, 0);
    EXPECT_EQ(cogo_scs_setup_from_points(&far_ts, &sc, &centre, &cs, &st), 0);
    EXPECT_DOUBLE_EQ(cogo_scs_lengths(nullptr, nullptr), cogo_no_value);
}

// --- Single spirals ---------------------------------------------------------

struct SingleCase {
    // 1 turns right and 0 turns left, as the set-up call expects. The reference wants 1 and -1,
    // hence the conversion in the test.
    int clockwise;
    double radius, length;
};

class CogoSingleSpiral : public CogoSpiral, public ::testing::WithParamInterface<SingleCase> { };

TEST_P(CogoSingleSpiral, EntryAndExitSpiralsFollowTheClothoid)
{
    const SingleCase c = GetParam();
    const int turn = c.clockwise ? 1 : -1;
    // Entry spiral from the TS at the origin heading north; its SC and the PI
    // of its tangents from the integrated clothoid.
    const double t = c.length / (2 * c.radius);
    ClothoidLocal end = ClothoidByIntegration(c.length, c.radius, c.length);
    cogo_point_rec ts = CogoPointAt(0, 0, 5);
    cogo_point_rec sc = CogoPointAt(turn * end.across, end.along);
    // For radius 100 and length 30 the SC is at 1.4976 across and 29.9326 along, and tan(0.15) is
    // 0.15114. The PI then lies about 20.02 north of the TS.
    cogo_point_rec pi = CogoPointAt(0, end.along - end.across / std::tan(t));
    // Only the radius, the length and the side are filled in, because the comparison needs just
    // the entry spiral that leaves the origin heading north.
    ReferenceScs f {};
    f.radius = c.radius;
    f.spiral_length = c.length;
    f.turn = turn;

    // After the length come two pairs, one for each end: whether it lies on the tangent, and its
    // radius. The end on the tangent passes radius 0. The last two arguments are the clockwise and
    // clothoid flags.
    ASSERT_EQ(cogo_spiral_setup(&ts, &pi, &sc, c.length, 1, 0, 0, c.radius, c.clockwise, 1), 2);
    for (double distance : { 0.0, c.length / 3, c.length / 2, c.length }) {
        for (double offset : { 0.0, 2.5, -1.0 }) {
            double e = 0, n = 0;
            f.EntryPoint(distance, offset, &e, &n);
            cogo_point_rec out = CogoPointAt(0, 0);
            // This query has no entry flag, since the set-up already fixed which kind of spiral it
            // is.
            ASSERT_EQ(cogo_spiral_point(distance, offset, &out), 1);
            // Length and radius are handed over here and not derived from chords, so 1e-4 is asked
            // for where the full figure allows 0.01.
            EXPECT_NEAR(out.east, e, 1e-4) << distance << " " << offset;
            EXPECT_NEAR(out.north, n, 1e-4) << distance << " " << offset;
        }
    }

    // The same curve travelled backwards is an exit spiral from the SC (now
    // its CS) to the TS (now its ST), turning the other way; distances run
    // from its start, and right is the other side.
    ASSERT_EQ(cogo_spiral_setup(&sc, &pi, &ts, c.length, 0, c.radius, 1, 0, !c.clockwise, 1), 3);
    for (double distance : { 0.0, c.length / 3, c.length / 2, c.length }) {
        for (double offset : { 0.0, 2.5 }) {
            double e = 0, n = 0;
            // With length 30, distance 10 and offset 2.5 on the exit spiral are distance 20 and
            // offset -2.5 on the entry spiral.
            f.EntryPoint(c.length - distance, -offset, &e, &n);
            cogo_point_rec out = CogoPointAt(0, 0);
            ASSERT_EQ(cogo_spiral_point(distance, offset, &out), 1);
            EXPECT_NEAR(out.east, e, 1e-4) << distance << " " << offset;
            EXPECT_NEAR(out.north, n, 1e-4) << distance << " " << offset;
        }
    }
}

// The third shape turns 60 / 100 = 0.6 radians and the others 0.15, so it leans most on the higher
// terms of the series.
INSTANTIATE_TEST_SUITE_P(Shapes, CogoSingleSpiral,
    ::testing::Values(SingleCase { 1, 100, 30 }, SingleCase { 0, 100, 30 }, SingleCase { 1, 50, 60 },
        SingleCase { 0, 300, 90 }));

TEST_F(CogoSpiral, SingleSpiralRefusals)
{
    cogo_point_rec ts = CogoPointAt(0, 0);
    // SC and PI are rounded positions for a spiral of 30 on a radius of 100, so each row below
    // differs from a plausible figure in one respect.
    cogo_point_rec sc = CogoPointAt(1.5, 30);
    cogo_point_rec pi = CogoPointAt(0, 20);
    cogo_point_rec nowhere = CogoPointAt(cogo_no_value, cogo_no_value);
    struct Case {
        const char* what;
        const cogo_point_rec *start, *pi, *end;
        double length;
        int start_on_tangent;
        // The radius counts at the end that is not on the tangent. The row for the exit spiral has
        // 0 here and 100 at its other end, and is refused all the same.
        double radius_start;
        int end_on_tangent;
        double radius_end;
        int clothoid;
    } cases[] = {
        { "missing start", nullptr, &pi, &sc, 30, 1, 0, 0, 100, 1 },
        { "missing PI", &ts, nullptr, &sc, 30, 1, 0, 0, 100, 1 },
        { "missing end", &ts, &pi, nullptr, 30, 1, 0, 0, 100, 1 },
        { "both ends on tangents", &ts, &pi, &sc, 30, 1, 0, 1, 100, 1 },
        { "neither end on a tangent", &ts, &pi, &sc, 30, 0, 100, 0, 100, 1 },
        { "not a clothoid", &ts, &pi, &sc, 30, 1, 0, 0, 100, 0 },
        { "start without position", &nowhere, &pi, &sc, 30, 1, 0, 0, 100, 1 },
        { "no length", &ts, &pi, &sc, 0, 1, 0, 0, 100, 1 },
        { "no radius", &ts, &pi, &sc, 30, 1, 0, 0, 0, 1 },
        { "exit spiral without radius", &sc, &pi, &ts, 30, 0, 0, 1, 100, 1 },
        { "unset length", &ts, &pi, &sc, cogo_no_value, 1, 0, 0, 100, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cogo_spiral_setup(c.start, c.pi, c.end, c.length, c.start_on_tangent, c.radius_start,
                      c.end_on_tangent, c.radius_end, 1, c.clothoid),
            0)
            << c.what;
        cogo_point_rec out = CogoPointAt(0, 0);
        EXPECT_EQ(cogo_spiral_point(10, 0, &out), 0) << c.what;
    }
}

TEST_F(CogoSpiral, SingleSpiralThatCannotBeSetUpReportsFailure)
{
    // A PI on the start point gives a back tangent opposite to the synthetic
    // figure's ahead tangent: the inner set-up refuses, and so must the
    // single spiral's.
    cogo_point_rec ts = CogoPointAt(0, 0);
    cogo_point_rec pi = CogoPointAt(0, 0);
    // The SC lies 30 from the start at azimuth 190, about 5.21 west and 29.54 south.
    cogo_point_rec sc
        = CogoPointAt(30 * std::sin(190 * kSpiralPi / 180), 30 * std::cos(190 * kSpiralPi / 180));
    EXPECT_EQ(cogo_spiral_setup(&ts, &pi, &sc, 30, 1, 0, 0, 100, 0, 1), 0);
    cogo_point_rec out = CogoPointAt(0, 0);
    // A failure in the inner set-up must leave neither a single spiral nor a figure behind.
    EXPECT_EQ(cogo_spiral_point(10, 0, &out), 0);
    EXPECT_DOUBLE_EQ(cogo_scs_lengths(nullptr, nullptr), cogo_no_value);
}

TEST_F(CogoSpiral, PointQueriesNeedTheRightSetUp)
{
    cogo_point_rec out = CogoPointAt(3, 4);
    EXPECT_EQ(cogo_spiral_point_at(1, 10, 0, &out), 0);
    EXPECT_EQ(cogo_spiral_point(10, 0, &out), 0);
    // Without a figure the output point is left as it was. An unset distance or offset on a valid
    // figure, further down, overwrites it with cogo_no_value.
    EXPECT_DOUBLE_EQ(out.east, 3.0);

    // A full figure is not a single spiral.
    SetUpFigure(MakeReferenceScs(200, 60, 40, 1));
    // The two queries are not interchangeable: a full figure has two spirals, and this call cannot
    // say which one is meant.
    EXPECT_EQ(cogo_spiral_point(10, 0, &out), 0);
    EXPECT_EQ(cogo_spiral_point_at(1, 10, 0, nullptr), 0);
    // Unset distances or offsets give no position.
    EXPECT_EQ(cogo_spiral_point_at(1, kSpiralNaN, 0, &out), 0);
    EXPECT_DOUBLE_EQ(out.east, cogo_no_value);
    EXPECT_EQ(cogo_spiral_point_at(1, 10, cogo_no_value, &out), 0);
    EXPECT_DOUBLE_EQ(out.north, cogo_no_value);

    // Reset forgets the figure.
    cogo_spiral_reset();
    EXPECT_EQ(cogo_spiral_point_at(1, 10, 0, &out), 0);
}

} // namespace kw_cogo_spiral_test
using namespace kw_cogo_spiral_test;
