// Spline segments against the Catmull-Rom polynomial evaluated by hand.
#include "CogoTestPoints.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spline.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kw_cogo_spline_test {

struct Step {
    double east, north, elevation;
};

std::vector<Step> Drain()
{
    std::vector<Step> steps;
    Step s {};
    while (cogo_spline_next(&s.east, &s.north, &s.elevation) == 1) {
        steps.push_back(s);
        if (steps.size() > 100000)
            break;
    }
    return steps;
}

class CogoSpline : public ::testing::Test {
protected:
    void SetUp() override
    {
        cogo_point_reset_settings();
        cogo_spline_reset_state();
    }
    void TearDown() override
    {
        cogo_point_reset_settings();
        cogo_spline_reset_state();
    }
};

TEST_F(CogoSpline, FourSegmentsGiveFiveStepsFromTheStart)
{
    // Evenly spaced points on a line: the curve is the line, at 10 t.
    cogo_point_rec p0 = CogoPointAt(-10, 0, 0), p1 = CogoPointAt(0, 0, 0), p2 = CogoPointAt(10, 0, 0),
                   p3 = CogoPointAt(20, 0, 0);
    EXPECT_EQ(cogo_spline_begin(&p0, &p1, &p2, &p3, 4.0), 5);
    std::vector<Step> steps = Drain();
    ASSERT_EQ(steps.size(), 5u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i].east, 2.0 * i, 1e-12);
        EXPECT_NEAR(steps[i].north, 0.0, 1e-12);
    }
    EXPECT_EQ(steps[0].east, 0.0); // the first point is P1 itself
    EXPECT_EQ(cogo_spline_next(nullptr, nullptr, nullptr), 0);
}

TEST_F(CogoSpline, SpacingOverACurve)
{
    // P0 (-2, 2), P1 (0, 0), P2 (2, 0), P3 (4, 2); distance 2, spacing 0.5:
    // five steps at t = 0, 0.2, 0.4, 0.6, 0.8. At t = 0.4 by hand:
    //   east  = 0.5 (0 + 4 (0.4) + 0 + 0) = 0.8
    //   north = 0.5 (0 - 2 (0.4) + 2 (0.16) + 0) = -0.24
    cogo_point_rec p0 = CogoPointAt(-2, 2), p1 = CogoPointAt(0, 0), p2 = CogoPointAt(2, 0),
                   p3 = CogoPointAt(4, 2);
    EXPECT_EQ(cogo_spline_begin(&p0, &p1, &p2, &p3, 0.5), 5);
    std::vector<Step> steps = Drain();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_NEAR(steps[2].east, 0.8, 1e-12);
    EXPECT_NEAR(steps[2].north, -0.24, 1e-12);
    // t = 0.8: east 0.5 (3.2) = 1.6; north 0.5 (-1.6 + 1.28) = -0.16
    EXPECT_NEAR(steps[4].east, 1.6, 1e-12);
    EXPECT_NEAR(steps[4].north, -0.16, 1e-12);
}

TEST_F(CogoSpline, MissingNeighboursAreMirroredWithTheirEndsElevation)
{
    // Mirrored P0 (-10, 0, 100) and P3 (20, 0, 110): east is 10 t and the
    // elevation 0.5 (200 + 10 t + 30 t² - 20 t³) = 100 + 5 t + 15 t² - 10 t³.
    cogo_point_rec p1 = CogoPointAt(0, 0, 100), p2 = CogoPointAt(10, 0, 110);
    ASSERT_EQ(cogo_spline_begin(nullptr, &p1, &p2, nullptr, 4.0), 5);
    std::vector<Step> steps = Drain();
    ASSERT_EQ(steps.size(), 5u);
    for (size_t i = 0; i < steps.size(); ++i) {
        double t = i / 5.0;
        EXPECT_NEAR(steps[i].east, 10 * t, 1e-9);
        EXPECT_NEAR(steps[i].north, 0.0, 1e-9);
        EXPECT_NEAR(steps[i].elevation, 100 + 5 * t + 15 * t * t - 10 * t * t * t, 1e-9);
    }
}

TEST_F(CogoSpline, HeightsAreInterpolatedOnlyBetweenHeights)
{
    // A kerb at 100 and 110 m whose neighbours were stored without an
    // elevation: the neighbours lend the curve their end's elevation, as
    // missing neighbours do; an end without elevation leaves the whole
    // curve without one. The no-value mark and its kin alike.
    const double marks[] = { cogo_no_value, cogo_no_value + 0.05, 99999999.0, 1e12 };
    const double known = 100.0, other = 110.0;
    for (const double mark : marks) {
        SCOPED_TRACE(mark);
        cogo_point_rec p0 = CogoPointAt(-10, 0, mark), p1 = CogoPointAt(0, 0, known), p2 = CogoPointAt(10, 0, other),
                       p3 = CogoPointAt(20, 0, mark);
        ASSERT_EQ(cogo_spline_begin(&p0, &p1, &p2, &p3, 4.0), 5);
        std::vector<Step> steps = Drain();
        ASSERT_EQ(steps.size(), 5u);
        for (size_t i = 0; i < steps.size(); ++i) {
            // P0 (-10, 0, 100) and P3 (20, 0, 110) as when mirrored.
            const double t = i / 5.0;
            EXPECT_NEAR(steps[i].elevation, 100 + 5 * t + 15 * t * t - 10 * t * t * t, 1e-9) << i;
        }
        for (const bool startMissing : { true, false }) {
            cogo_point_rec a = CogoPointAt(0, 0, startMissing ? mark : known);
            cogo_point_rec b = CogoPointAt(10, 0, startMissing ? other : mark);
            cogo_point_rec before = CogoPointAt(-10, 0, 90), after = CogoPointAt(20, 0, 120);
            ASSERT_EQ(cogo_spline_begin(&before, &a, &b, &after, 4.0), 5);
            for (const Step& step : Drain())
                EXPECT_EQ(step.elevation, cogo_no_value) << step.east;
        }
    }
}

TEST_F(CogoSpline, DegenerateInputStepsNothing)
{
    cogo_point_rec p1 = CogoPointAt(0, 0), p2 = CogoPointAt(10, 0), same = CogoPointAt(0, 0),
                   lost = CogoPointAt(cogo_no_value, 5);
    struct Case {
        const char* name;
        const cogo_point_rec* p1;
        const cogo_point_rec* p2;
        double x;
    } cases[] = {
        { "zero spacing", &p1, &p2, 0.0 },
        { "negative spacing", &p1, &p2, -2.0 },
        { "spacing not a number", &p1, &p2, std::nan("") },
        { "endless spacing", &p1, &p2, INFINITY },
        { "coincident ends", &p1, &same, 4.0 },
        { "start without position", &lost, &p2, 4.0 },
        { "missing end", &p1, nullptr, 4.0 },
        { "steps beyond count", &p1, &p2, 1e-12 },
    };
    for (const Case& c : cases) {
        // A segment set up before is forgotten, not continued.
        ASSERT_EQ(cogo_spline_begin(nullptr, &p1, &p2, nullptr, 4.0), 5);
        EXPECT_EQ(cogo_spline_begin(nullptr, c.p1, c.p2, nullptr, c.x), 0) << c.name;
        double east = 42;
        EXPECT_EQ(cogo_spline_next(&east, nullptr, nullptr), 0) << c.name;
        EXPECT_EQ(east, 42) << c.name;
    }
}

} // namespace kw_cogo_spline_test
using namespace kw_cogo_spline_test;
