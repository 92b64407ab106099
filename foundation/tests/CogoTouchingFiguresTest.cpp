// Intersections at the edge of the figure: circles that touch (a point on
// the line between two known points, or on its extension, tied by two
// tapes), rays tangent to a circle, a point on the circle its tangents are
// drawn to. The figures are millimetre-exact, as a crew types them, and
// the touching point is worked out here in exact integer arithmetic.
#include "CogoTestPoints.h"
#include "ScaleFactorScope.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace kw_cogo_touching_test {

// Directions with whole-number sines and cosines (a, b over c), so that a
// baseline of k times c millimetres ends on whole millimetres.
struct Triple {
    int64_t a, b, c;
};
constexpr Triple kTriples[] = { { 0, 1, 1 }, { 1, 0, 1 }, { 3, 4, 5 }, { 4, 3, 5 }, { 5, 12, 13 }, { 8, 15, 17 },
    { 7, 24, 25 }, { 20, 21, 29 }, { -3, 4, 5 }, { 12, -5, 13 }, { -15, -8, 17 }, { 0, -1, 1 }, { -1, 0, 1 } };

// Millimetres to the metres a crew types: the nearest double to the text.
double Metres(int64_t mm) { return static_cast<double>(mm) / 1000.0; }

// Within what a double holds of a coordinate of that size.
double Near(double value) { return 1e-9 + 1e-15 * std::fabs(value); }

class CogoTouching : public ::testing::Test {
protected:
    void SetUp() override { cogo_point_reset_settings(); }
    void TearDown() override { cogo_point_reset_settings(); }
};

} // namespace kw_cogo_touching_test
using namespace kw_cogo_touching_test;

TEST_F(CogoTouching, CirclesThatTouchOnRandomMillimetreBaselinesMeetWhereTheyTouch)
{
    std::mt19937_64 rng(130);
    // Field coordinates up to state-plane size in feet.
    std::uniform_int_distribution<int64_t> coordinate(-3'000'000'000, 3'000'000'000);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kTriples)) - 1);
    std::uniform_int_distribution<int64_t> steps(1, 200'000);
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const Triple t = kTriples[pick(rng)];
        const int64_t k = steps(rng);
        const int64_t ae = i % 2 == 0 ? coordinate(rng) : coordinate(rng) / 1000, an = coordinate(rng) / (i % 3 + 1);
        const int64_t be = ae + k * t.a, bn = an + k * t.b;
        const int64_t length = k * t.c;
        // A point at j millimetres from A along the line, with 0 <= j <= L
        // on the line between (zero distances included), beyond B or
        // behind A otherwise.
        std::uniform_int_distribution<int64_t> along(0, length);
        int64_t r1 = 0, r2 = 0, j = 0;
        switch (i % 3) {
        case 0: j = along(rng); r1 = j; r2 = length - j; break;
        case 1: r2 = along(rng); r1 = length + r2; j = r1; break;
        default: r1 = along(rng); r2 = length + r1; j = -r1; break;
        }
        // The touching point, exactly: A + j (a, b) / c millimetres.
        const long double e = (static_cast<long double>(ae) * t.c + static_cast<long double>(j) * t.a) / t.c / 1000.0L;
        const long double n = (static_cast<long double>(an) * t.c + static_cast<long double>(j) * t.b) / t.c / 1000.0L;
        const cogo_point_rec a = CogoPointAt(Metres(ae), Metres(an)), b = CogoPointAt(Metres(be), Metres(bn));
        cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
        const int got = cogo_intersect(&a, &b, 3, &first, &second, Metres(r1), Metres(r2));
        if (got != 2) {
            ++refused;
            ADD_FAILURE() << "refused: A " << ae << "," << an << " B " << be << "," << bn << " r " << r1 << ","
                          << r2;
            if (refused > 5)
                break;
            continue;
        }
        ASSERT_NEAR(first.east, static_cast<double>(e), Near(first.east)) << i;
        ASSERT_NEAR(first.north, static_cast<double>(n), Near(first.north)) << i;
        ASSERT_NEAR(second.east, static_cast<double>(e), Near(second.east)) << i;
        ASSERT_NEAR(second.north, static_cast<double>(n), Near(second.north)) << i;
        ASSERT_EQ(cogo_circles_miss(&a, &b, Metres(r1), Metres(r2)), 0.0);
    }
}

TEST_F(CogoTouching, TheCrewsFenceCornerAndTapesOnAHundredMetreLine)
{
    // A fence corner tied by two tapes from A and B.
    const cogo_point_rec a = CogoPointAt(32.175, 2513.910), b = CogoPointAt(482.341, 2513.910);
    cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
    ASSERT_EQ(cogo_intersect(&a, &b, 3, &first, &second, 37.218, 412.948), 2);
    for (const cogo_point_rec* p : { &first, &second }) {
        EXPECT_NEAR(p->east, 69.393, 1e-9);
        EXPECT_NEAR(p->north, 2513.910, 1e-9);
    }
    // On a 100 m baseline every split of it touches.
    const cogo_point_rec o = CogoPointAt(0, 0), e100 = CogoPointAt(100, 0);
    for (double d : { 37.218, 33.333, 25.4, 60.03, 0.001, 99.999 }) {
        SCOPED_TRACE(d);
        ASSERT_EQ(cogo_intersect(&o, &e100, 3, &first, &second, d, 100.0 - d), 2);
        EXPECT_NEAR(first.east, d, 1e-12);
        EXPECT_NEAR(first.north, 0.0, 1e-12);
        EXPECT_NEAR(second.north, 0.0, 1e-12);
    }
}

TEST_F(CogoTouching, TouchingGroundDistancesUnderAScaleFactor)
{
    for (double factor : { 0.99962, 1.0004 }) {
        SCOPED_TRACE(factor);
        ScaleFactorScope scale(factor);
        // A grid baseline of 450.166 along the axis; the ground distances
        // are the grid lengths over the factor.
        const cogo_point_rec a = CogoPointAt(32.175, 2513.910), b = CogoPointAt(482.341, 2513.910);
        for (double grid : { 37.218, 412.948, 0.5, 225.083 }) {
            cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
            ASSERT_EQ(cogo_intersect(&a, &b, 3, &first, &second, grid / factor, (450.166 - grid) / factor), 2) << grid;
            EXPECT_NEAR(first.east, 32.175 + grid, 1e-9);
            EXPECT_NEAR(first.north, 2513.910, 1e-9);
            EXPECT_NEAR(second.north, 2513.910, 1e-9);
        }
    }
}

TEST_F(CogoTouching, CirclesThatMissSayByHowMuchAndOverlapsStayTwoPoints)
{
    const cogo_point_rec o = CogoPointAt(0, 0), e100 = CogoPointAt(100, 0), e50 = CogoPointAt(50, 0);
    struct Case {
        const cogo_point_rec* p2;
        double r1, r2, miss;
    } const cases[] = {
        { &e100, 30, 40, 30 }, // apart
        { &e50, 100, 10, 40 }, // circle 2 inside circle 1
        { &e50, 10, 100, 40 }, // circle 1 inside circle 2
        { &e100, 60, 39.999, 0.001 }, // a millimetre short is a miss, not rounding
        { &e100, 60, 40.001, 0 }, // a millimetre over crosses twice
        { &e100, 60, 80, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r1 << " " << c.r2);
        cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
        const int got = cogo_intersect(&o, c.p2, 3, &first, &second, c.r1, c.r2);
        EXPECT_NEAR(cogo_circles_miss(&o, c.p2, c.r1, c.r2), c.miss, 1e-12);
        if (c.miss > 0) {
            EXPECT_EQ(got, 0);
            EXPECT_FALSE(cogo_is_valid(first.east));
            continue;
        }
        ASSERT_EQ(got, 2);
        // Both on both circles, one either side of the line.
        const double d = c.p2->east;
        const double x = (d * d + c.r1 * c.r1 - c.r2 * c.r2) / (2 * d);
        const double y = std::sqrt(c.r1 * c.r1 - x * x);
        EXPECT_NEAR(first.east, x, 1e-9);
        EXPECT_NEAR(second.east, x, 1e-9);
        EXPECT_NEAR(std::fabs(first.north), y, 1e-7);
        EXPECT_NEAR(first.north, -second.north, 1e-9);
    }
    // The miss is a ground distance under a scale factor.
    ScaleFactorScope scale(0.99962);
    EXPECT_NEAR(cogo_circles_miss(&o, &e100, 30, 40), 100 / 0.99962 - 70, 1e-9);
}

TEST_F(CogoTouching, RaysTangentToACircleTouchItAtTheFootOfThePerpendicular)
{
    // The crew's case: north from E 1936.316 N 4335.113, the circle about
    // E 1941.921 N 4679.768 of radius 5.605.
    {
        const cogo_point_rec from = CogoPointAt(1936.316, 4335.113), centre = CogoPointAt(1941.921, 4679.768);
        cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
        ASSERT_EQ(cogo_intersect(&from, &centre, 2, &first, &second, 0.0, 5.605), 2);
        for (const cogo_point_rec* p : { &first, &second }) {
            EXPECT_NEAR(p->east, 1936.316, 1e-9);
            EXPECT_NEAR(p->north, 4679.768, 1e-9);
        }
        // The same from the other end (distance from P1, direction from P2).
        ASSERT_EQ(cogo_intersect(&centre, &from, 4, &first, &second, 5.605, 0.0), 2);
        EXPECT_NEAR(first.east, 1936.316, 1e-9);
        EXPECT_NEAR(second.north, 4679.768, 1e-9);
    }
    // Rays every way round, the circle ahead of or behind the start, on
    // either side, at field coordinates.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> mm(-5'000'000, 5'000'000), reach(1, 2'000'000);
    for (int bearing = 0; bearing < 360; bearing += 45) {
        for (int trial = 0; trial < 200; ++trial) {
            const long double a = bearing * 3.14159265358979323846L / 180.0L;
            const long double s = std::sin(a), c = std::cos(a);
            const long double ae = mm(rng) / 1000.0L + 2'000'000.0L * (trial % 2), an = mm(rng) / 1000.0L;
            const long double t = (trial % 4 < 2 ? 1 : -1) * reach(rng) / 1000.0L;
            const long double r = reach(rng) / 1000.0L;
            const long double side = trial % 3 == 0 ? 1 : -1;
            // The foot of the perpendicular, and the centre r from it.
            const long double fe = ae + t * s, fn = an + t * c;
            const cogo_point_rec from = CogoPointAt(static_cast<double>(ae), static_cast<double>(an));
            const cogo_point_rec centre
                = CogoPointAt(static_cast<double>(fe + side * r * c), static_cast<double>(fn - side * r * s));
            cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
            ASSERT_EQ(cogo_intersect(&from, &centre, 2, &first, &second, bearing, static_cast<double>(r)), 2)
                << bearing << " " << trial;
            for (const cogo_point_rec* p : { &first, &second }) {
                ASSERT_NEAR(p->east, static_cast<double>(fe), 1e-8 + 4e-15 * std::fabs(p->east));
                ASSERT_NEAR(p->north, static_cast<double>(fn), 1e-8 + 4e-15 * std::fabs(p->north));
            }
        }
    }
}

TEST_F(CogoTouching, TangentsFromAPointOnTheCircleTouchItThere)
{
    // P2 on the circle about P1, millimetre-exact along Pythagorean lines.
    for (const Triple& t : kTriples) {
        const int64_t k = 123'457;
        const cogo_point_rec centre = CogoPointAt(2'000'123.456, 501.002);
        const cogo_point_rec on = CogoPointAt(
            Metres(2'000'123'456 + k * t.a), Metres(501'002 + k * t.b));
        cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
        ASSERT_EQ(cogo_intersect(&centre, &on, 5, &first, &second, Metres(k * t.c), 0.0), 2) << t.a << "," << t.b;
        for (const cogo_point_rec* p : { &first, &second }) {
            EXPECT_NEAR(p->east, on.east, Near(on.east));
            EXPECT_NEAR(p->north, on.north, Near(on.north));
        }
        // A millimetre further out the point is inside: no tangent.
        EXPECT_EQ(cogo_intersect(&centre, &on, 5, &first, &second, Metres(k * t.c + 1), 0.0), 0);
    }
}

TEST_F(CogoTouching, ALineTangentToACircleInThePlaneServicesTouchesIt)
{
    // A horizontal line through N 2513.910 and the circle above it.
    double xa = 0, ya = 0, xb = 0, yb = 0;
    ASSERT_EQ(CUnitsSettings::IntersectLineCircle(
                  32.175, 2513.910, 482.341, 2513.910, 69.393, 2551.128, 37.218, &xa, &ya, &xb, &yb),
        1);
    EXPECT_NEAR(xa, 69.393, 1e-9);
    EXPECT_NEAR(xb, 69.393, 1e-9);
    EXPECT_NEAR(ya, 2513.910, 1e-9);
    EXPECT_NEAR(yb, 2513.910, 1e-9);
    // A millimetre further away it misses.
    EXPECT_EQ(CUnitsSettings::IntersectLineCircle(
                  32.175, 2513.910, 482.341, 2513.910, 69.393, 2551.129, 37.218, &xa, &ya, &xb, &yb),
        0);
}

TEST_F(CogoTouching, CollinearAndZeroLengthFiguresMeetAtTheKnownPoint)
{
    const cogo_point_rec a = CogoPointAt(32.175, 2513.910), b = CogoPointAt(482.341, 2513.910);
    cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
    // A ray from A straight through B crosses any other ray from B at B;
    // a ray from B through A crosses any ray from A at A.
    for (double other : { 0.0, 45.0, 135.0, 300.0 }) {
        SCOPED_TRACE(other);
        ASSERT_EQ(cogo_intersect(&a, &b, 1, &first, &second, 90.0, other), 1);
        EXPECT_NEAR(first.east, 482.341, 1e-9);
        EXPECT_NEAR(first.north, 2513.910, 1e-9);
        ASSERT_EQ(cogo_intersect(&a, &b, 1, &first, &second, other, 270.0), 1);
        EXPECT_NEAR(first.east, 32.175, 1e-9);
        EXPECT_NEAR(first.north, 2513.910, 1e-9);
    }
    // A ray through the centre of a circle of no size touches it there.
    ASSERT_EQ(cogo_intersect(&a, &b, 2, &first, &second, 90.0, 0.0), 2);
    for (const cogo_point_rec* p : { &first, &second }) {
        EXPECT_NEAR(p->east, 482.341, 1e-9);
        EXPECT_NEAR(p->north, 2513.910, 1e-9);
    }
    // Both rays along the line are the same line: no single crossing.
    EXPECT_EQ(cogo_intersect(&a, &b, 1, &first, &second, 90.0, 270.0), 0);
}
