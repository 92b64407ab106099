// Slope staking catch point. The cross-sections are worked by hand: the
// hinge at elevation 100, slopes of 1:2 (gradient 0.5), and ground lines
// whose crossings with the slopes are solved on paper.
#include "CogoTestPoints.h"
#include "SlopeCatchReference.h"
#include "foundation/cogo_slope_stake.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kw_cogo_slope_stake_test {

class CogoSlopeStake : public ::testing::Test {
protected:
    void SetUp() override
    {
        cogo_slope_stake_reset();
        cogo_point_reset_settings();
        cogo_set_linear_units(2); // metres unless a case says otherwise
    }
    void TearDown() override
    {
        cogo_slope_stake_reset();
        cogo_point_reset_settings();
    }

    // The hinge at (1000, 2000, 100); the cross-section runs east on the
    // right side and west on the left.
    const cogo_point_rec hinge = CogoPointAt(1000, 2000, 100);

    void Begin(int side, double cut = 0.5, double fill = 0.5)
    {
        cogo_slope_stake_begin(side, &hinge, side > 0 ? 90.0 : 270.0, cut, fill);
    }
    // A ground shot `out` from the hinge along the cross-section.
    cogo_point_rec Shot(int side, double out, double elevation) const
    {
        return CogoPointAt(1000 + side * out, 2000, elevation);
    }
};

TEST_F(CogoSlopeStake, CatchPointOnLevelGround)
{
    struct Case {
        const char* what;
        int side;
        double ground;
        double catch_out, catch_elevation;
        int cut;
    } cases[] = {
        { "cut, right", 1, 101, 2, 101, 1 },
        { "fill, right", 1, 99, 2, 99, 0 },
        { "cut, left", -1, 101, 2, 101, 1 },
        { "fill, left", -1, 98.5, 3, 98.5, 0 },
    };
    for (const Case& c : cases) {
        cogo_slope_stake_reset();
        Begin(c.side);
        cogo_point_rec first = Shot(c.side, 3, c.ground);
        cogo_point_rec second = Shot(c.side, 6, c.ground);
        EXPECT_EQ(cogo_slope_stake_add_shot(&first), 1) << c.what;
        EXPECT_EQ(cogo_slope_stake_add_shot(&second), 1) << c.what;
        cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
        ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1) << c.what;
        EXPECT_NEAR(catch_point.east, 1000 + c.side * c.catch_out, 1e-6) << c.what;
        EXPECT_NEAR(catch_point.north, 2000, 1e-6) << c.what;
        EXPECT_NEAR(catch_point.elevation, c.catch_elevation, 1e-6) << c.what;
        EXPECT_EQ(cogo_slope_stake_is_cut(), c.cut) << c.what;
    }
}

TEST_F(CogoSlopeStake, CatchPointOnSlopingGround)
{
    // Ground rising 0.1 per unit out: y = 100.5 + 0.1 x. The cut slope
    // y = 100 + 0.5 x meets it at x = 1.25, y = 100.625.
    Begin(1);
    cogo_point_rec a = Shot(1, 4, 100.9);
    cogo_point_rec b = Shot(1, 8, 101.3);
    cogo_slope_stake_add_shot(&a);
    EXPECT_EQ(cogo_slope_stake_add_shot(&b), 1);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1001.25, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 100.625, 1e-6);
    EXPECT_EQ(cogo_slope_stake_is_cut(), 1);

    // Ground falling 1 in 4 from 99.5 at the hinge: y = 99.5 - 0.25 x, the
    // fill slope y = 100 - 0.5 x meets it at x = 2, y = 99.
    cogo_slope_stake_reset();
    Begin(1);
    cogo_point_rec c = Shot(1, 6, 98);
    cogo_point_rec d = Shot(1, 10, 97);
    cogo_slope_stake_add_shot(&c);
    EXPECT_EQ(cogo_slope_stake_add_shot(&d), 1);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1002.0, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 99.0, 1e-6);
    EXPECT_EQ(cogo_slope_stake_is_cut(), 0);
}

TEST_F(CogoSlopeStake, GroundThatNeitherSlopeMeetsOnTheSide)
{
    // Ground rising faster than the cut slope from above the hinge: both
    // crossings lie on the other side.
    Begin(1);
    cogo_point_rec a = Shot(1, 3, 104);
    cogo_point_rec b = Shot(1, 6, 107);
    cogo_slope_stake_add_shot(&a);
    EXPECT_EQ(cogo_slope_stake_add_shot(&b), 0);
    cogo_point_rec out = CogoPointAt(1, 2, 3);
    EXPECT_EQ(cogo_slope_stake_catch_point(&out), 0);
    EXPECT_EQ(out.east, 1.0);
    cogo_point_rec p = Shot(1, 1, 100);
    EXPECT_DOUBLE_EQ(cogo_slope_stake_cut_fill(&p), cogo_no_value);
}

TEST_F(CogoSlopeStake, CloseShotsAreIgnored)
{
    Begin(1);
    cogo_point_rec first = Shot(1, 3, 101);
    // 0.2 m on and far higher: closer than 0.25 m, so ignored (result 1)
    // and the ground line still runs through the first shot.
    cogo_point_rec close = Shot(1, 3.2, 105);
    cogo_point_rec third = Shot(1, 6, 101);
    cogo_slope_stake_add_shot(&first);
    EXPECT_EQ(cogo_slope_stake_add_shot(&close), 1);
    EXPECT_EQ(cogo_slope_stake_add_shot(&third), 1);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1002.0, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 101.0, 1e-6);
}

TEST_F(CogoSlopeStake, TheMinimumSpacingIsAQuarterMetreInTheLinearUnit)
{
    // In feet 0.25 m is 0.8202 ft: a shot 0.5 ft on is ignored, one 1 ft on
    // is taken.
    cogo_set_linear_units(0);
    Begin(1);
    cogo_point_rec first = Shot(1, 3, 101);
    cogo_point_rec half_foot = Shot(1, 3.5, 140);
    cogo_point_rec one_foot = Shot(1, 4, 101);
    cogo_slope_stake_add_shot(&first);
    EXPECT_EQ(cogo_slope_stake_add_shot(&half_foot), 1);
    EXPECT_EQ(cogo_slope_stake_add_shot(&one_foot), 1);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1002.0, 1e-6);
}

TEST_F(CogoSlopeStake, ShotsAtOneOffsetAreTakenAsLevelGround)
{
    // Two shots 3 out from the hinge (one on the cross-section, one off
    // it), 4.2 apart but at one offset: level ground through the first.
    Begin(1);
    cogo_point_rec on_section = CogoPointAt(1003, 2000, 101);
    cogo_point_rec off_section = CogoPointAt(1000, 2003, 105);
    cogo_slope_stake_add_shot(&on_section);
    EXPECT_EQ(cogo_slope_stake_add_shot(&off_section), 1);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1002.0, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 101.0, 1e-6);
}

TEST_F(CogoSlopeStake, CutOrFillAtAPoint)
{
    Begin(1);
    cogo_point_rec a = Shot(1, 3, 101);
    cogo_point_rec b = Shot(1, 6, 101);
    cogo_slope_stake_add_shot(&a);
    cogo_slope_stake_add_shot(&b);
    struct Case {
        double out, elevation, cut_fill;
    } cases[] = {
        { 1, 100.5, 0 }, // on the design slope
        { 1, 100, 0.5 }, // design above the point
        { 2, 102, -1 }, { 4, 101, 1 }, // the slope runs on past the catch
    };
    for (const Case& c : cases) {
        cogo_point_rec p = Shot(1, c.out, c.elevation);
        EXPECT_NEAR(cogo_slope_stake_cut_fill(&p), c.cut_fill, 1e-9) << c.out << " " << c.elevation;
    }
    cogo_point_rec no_elevation = CogoPointAt(1001, 2000, cogo_no_value);
    EXPECT_DOUBLE_EQ(cogo_slope_stake_cut_fill(&no_elevation), cogo_no_value);
    cogo_point_rec nowhere = CogoPointAt(cogo_no_value, 2000, 100);
    EXPECT_DOUBLE_EQ(cogo_slope_stake_cut_fill(&nowhere), cogo_no_value);
    EXPECT_DOUBLE_EQ(cogo_slope_stake_cut_fill(nullptr), cogo_no_value);

    cogo_slope_stake_reset();
    cogo_point_rec p = Shot(1, 1, 100.5);
    EXPECT_DOUBLE_EQ(cogo_slope_stake_cut_fill(&p), cogo_no_value);
}

TEST_F(CogoSlopeStake, InactiveUntilBegun)
{
    cogo_point_rec a = Shot(1, 3, 101);
    EXPECT_EQ(cogo_slope_stake_add_shot(&a), 0);
    EXPECT_EQ(cogo_slope_stake_catch_point(nullptr), 0);
    // A missing hinge does not begin.
    cogo_slope_stake_begin(1, nullptr, 90, 0.5, 0.5);
    cogo_point_rec b = Shot(1, 6, 101);
    EXPECT_EQ(cogo_slope_stake_add_shot(&b), 0);
    EXPECT_EQ(cogo_slope_stake_catch_point(nullptr), 0);
}

TEST_F(CogoSlopeStake, ARestartAtTheSameHingeKeepsTheLastShot)
{
    // The last ground shot at 6 out, 104; after a restart at the same hinge
    // a shot at 4 out, 101 makes the ground line y = 95 + 1.5 x, below the
    // hinge there, which meets the fill slope first, at x = 2.5, y = 98.75.
    // Without the last shot the ground would be level at 101 and the catch
    // 2 out on the cut slope.
    Begin(1);
    cogo_point_rec last = Shot(1, 6, 104);
    cogo_slope_stake_add_shot(&last);
    Begin(1);
    cogo_point_rec next = Shot(1, 4, 101);
    EXPECT_EQ(cogo_slope_stake_add_shot(&next), 1);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1002.5, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 98.75, 1e-6);
    EXPECT_EQ(cogo_slope_stake_is_cut(), 0);

    // A hinge moved by more than 0.1 starts afresh. Ground too steep for
    // either slope leaves no catch point; after the move, a shot at 101
    // alone is level ground (with the old last shot at 6 out, 107 the
    // ground line y = 89 + 3 x would meet the fill slope 22/7 out).
    cogo_slope_stake_reset();
    Begin(1);
    cogo_point_rec steep1 = Shot(1, 3, 104);
    cogo_point_rec steep2 = Shot(1, 6, 107);
    cogo_slope_stake_add_shot(&steep1);
    EXPECT_EQ(cogo_slope_stake_add_shot(&steep2), 0);
    cogo_point_rec moved = CogoPointAt(999.8, 2000, 100);
    cogo_slope_stake_begin(1, &moved, 90, 0.5, 0.5);
    cogo_point_rec level = CogoPointAt(1004, 2000, 101);
    EXPECT_EQ(cogo_slope_stake_add_shot(&level), 1);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 999.8 + 2.0, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 101.0, 1e-6);

    // The same without the move keeps the steep shot.
    cogo_slope_stake_reset();
    Begin(1);
    cogo_slope_stake_add_shot(&steep1);
    cogo_slope_stake_add_shot(&steep2);
    Begin(1);
    EXPECT_EQ(cogo_slope_stake_add_shot(&level), 1);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1000.0 + 22.0 / 7.0, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 100.0 - 11.0 / 7.0, 1e-6);
}

TEST_F(CogoSlopeStake, ShotsWithoutPositionOrElevationAreIgnored)
{
    Begin(1);
    cogo_point_rec first = Shot(1, 3, 101);
    cogo_slope_stake_add_shot(&first);
    cogo_point_rec no_elevation = Shot(1, 6, cogo_no_value);
    cogo_point_rec nowhere = CogoPointAt(cogo_no_value, cogo_no_value, 101);
    EXPECT_EQ(cogo_slope_stake_add_shot(&no_elevation), 0);
    EXPECT_EQ(cogo_slope_stake_add_shot(&nowhere), 0);
    EXPECT_EQ(cogo_slope_stake_add_shot(nullptr), 0);
    // The catch from the first shot stands, and the next shot pairs with it.
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1002.0, 1e-6);
    cogo_point_rec second = Shot(1, 6, 101);
    EXPECT_EQ(cogo_slope_stake_add_shot(&second), 1);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.elevation, 101.0, 1e-6);
}

TEST_F(CogoSlopeStake, AVerticalCutMeetsTheGroundAtTheHinge)
{
    // The stake bar passes 99999999999 for a vertical slope.
    Begin(1, 99999999999.0, 0.5);
    cogo_point_rec a = Shot(1, 3, 102);
    cogo_point_rec b = Shot(1, 6, 102);
    cogo_slope_stake_add_shot(&a);
    EXPECT_EQ(cogo_slope_stake_add_shot(&b), 1);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1000.0, 1e-6);
    EXPECT_NEAR(catch_point.elevation, 102.0, 1e-6);
    EXPECT_EQ(cogo_slope_stake_is_cut(), 1);
}

// Each row: the hinge's side (0 for a hinge on the centre line, whose side
// the shots give), the slopes, and two shots by their signed distance out
// from the hinge on that side (negative across it; for side 0, left of
// the centre line negative). The expected catch comes from the scan.
TEST_F(CogoSlopeStake, TheCatchIsTheFirstCrossingOutFromTheHinge)
{
    struct Case {
        const char* what;
        int side;
        double cut, fill;
        double a_out, a_elevation, b_out, b_elevation;
        int staked_side; // the side the catch lies on
    } cases[] = {
        { "level cut, right", 1, 0.5, 0.5, 3, 101, 6, 101, 1 },
        { "level fill, left", -1, 0.5, 1.0 / 3.0, 3, 99, 6, 99, -1 },
        // A low fill beside a bank: the ground 99.5 at the hinge rising 30 %,
        // 4:1 both ways. The fill meets it 0.909 out; the cut only 10 out.
        { "rising bank, hinge above the ground", 1, 0.25, 0.25, 2, 100.1, 5, 101.0, 1 },
        { "rising bank on the left", -1, 0.25, 0.25, 2, 100.1, 5, 101.0, -1 },
        // The ground above the hinge falling away faster than the fill: the
        // cut is met first, close in.
        { "falling ground above the hinge", 1, 0.5, 0.5, 2, 100.0, 4, 98.0, 1 },
        // Shots across the hinge lie inward: the ground line through 100.8
        // two in and 101.4 four out is y = 101 + 0.1 x, not y = 100.2 + 0.3 x.
        { "a shot across the hinge", 1, 0.5, 0.5, -2, 100.8, 4, 101.4, 1 },
        // A hinge on the centre line stakes toward the shots.
        { "centre-line hinge, shots left", 0, 0.5, 1.0 / 3.0, -9, 101, -12, 101, -1 },
        { "centre-line hinge, shots right", 0, 0.5, 1.0 / 3.0, 9, 99, 12, 99, 1 },
        { "ground meeting the hinge", 1, 0.5, 0.5, 2, 100.4, 4, 100.8, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cogo_slope_stake_reset();
        const double direction = c.side < 0 ? 270.0 : 90.0;
        cogo_slope_stake_begin(c.side, &hinge, direction, c.cut, c.fill);
        const int shot_side = c.side < 0 ? -1 : 1;
        cogo_point_rec a = Shot(shot_side, c.a_out, c.a_elevation);
        cogo_point_rec b = Shot(shot_side, c.b_out, c.b_elevation);
        cogo_slope_stake_add_shot(&a);
        EXPECT_EQ(cogo_slope_stake_add_shot(&b), 1);
        // In the plane of the side the catch lies on.
        const double sign = c.side == 0 ? c.staked_side : 1.0;
        const ReferenceCatch expected
            = ScanForCatch(100.0, c.cut, c.fill, sign * c.a_out, c.a_elevation, sign * c.b_out, c.b_elevation);
        ASSERT_TRUE(expected.found);
        cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
        ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
        EXPECT_NEAR(catch_point.east, 1000.0 + c.staked_side * expected.out, 1e-9);
        EXPECT_NEAR(catch_point.north, 2000.0, 1e-9);
        EXPECT_NEAR(catch_point.elevation, expected.elevation, 1e-9);
        EXPECT_EQ(cogo_slope_stake_is_cut(), expected.cut);
    }
    // The bank by hand: fill 0.5 / 0.55 out at 100 - 0.25 x.
    cogo_slope_stake_reset();
    cogo_slope_stake_begin(1, &hinge, 90.0, 0.25, 0.25);
    cogo_point_rec a = Shot(1, 2, 100.1);
    cogo_point_rec b = Shot(1, 5, 101.0);
    cogo_slope_stake_add_shot(&a);
    cogo_slope_stake_add_shot(&b);
    cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
    ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
    EXPECT_NEAR(catch_point.east, 1000.0 + 0.5 / 0.55, 1e-9);
    EXPECT_NEAR(catch_point.elevation, 100.0 - 0.25 * 0.5 / 0.55, 1e-9);
}

TEST_F(CogoSlopeStake, GroundNoSlopeMeetsHasNoCatch)
{
    struct Case {
        const char* what;
        int side;
        double a_out, a_elevation, b_out, b_elevation;
    } cases[] = {
        { "rising steeper than the cut from above the hinge", 1, 3, 104, 6, 107 },
        { "falling steeper than the fill from below the hinge", -1, 2, 98, 4, 96.5 },
        { "centre-line hinge, rising steeper on the left", 0, -3, 104, -6, 107 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cogo_slope_stake_reset();
        cogo_slope_stake_begin(c.side, &hinge, c.side < 0 ? 270.0 : 90.0, 0.5, 0.5);
        const int shot_side = c.side < 0 ? -1 : 1;
        cogo_point_rec a = Shot(shot_side, c.a_out, c.a_elevation);
        cogo_point_rec b = Shot(shot_side, c.b_out, c.b_elevation);
        cogo_slope_stake_add_shot(&a);
        EXPECT_EQ(cogo_slope_stake_add_shot(&b), 0);
        EXPECT_EQ(cogo_slope_stake_catch_point(nullptr), 0);
    }
}

TEST_F(CogoSlopeStake, SlopesInEveryUnitBecomeOneGradient)
{
    struct Case {
        double gradient, expected;
    } cases[] = {
        { cogo_slope_gradient_from_ratio(2.0), 0.5 },
        { cogo_slope_gradient_from_ratio(3.0), 1.0 / 3.0 },
        { cogo_slope_gradient_from_ratio(0.0), 99999999999.0 }, // a vertical face
        { cogo_slope_gradient_from_ratio(-2.0), -0.5 },
        { cogo_slope_gradient_from_percent(50.0), 0.5 },
        { cogo_slope_gradient_from_percent(33.333), 0.33333 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.gradient, c.expected);
    EXPECT_DOUBLE_EQ(cogo_slope_ratio_from_gradient(0.5), 2.0);
    EXPECT_DOUBLE_EQ(cogo_slope_ratio_from_gradient(cogo_slope_gradient_from_percent(25.0)), 4.0);
}

using namespace kw_cogo_slope_stake_test;

// Ground that runs through the hinge meets the design there, whatever its
// slope: the catch point is the hinge. Sections at skew azimuths from a
// hinge off the grid's round numbers put the shots where their distances
// carry rounding, so the ground line's height at the hinge comes out a few
// units of the last place above or below it.
TEST_F(CogoSlopeStake, GroundThroughTheHingeCatchesAtTheHinge)
{
    const cogo_point_rec skew_hinge = CogoPointAt(1234.567, 5678.901, 100.0);
    const double azimuths[] = { 17.3, 48.9, 123.4, 211.7, 250.7, 333.3 };
    // Rises per unit out: steeper than the 4:1 cut, gentler ones either way,
    // level, and falling steeper than the 4:1 fill.
    const double rises[] = { 0.7, 0.5, 0.1, 0.0, -0.1, -0.5, -0.7 };
    for (int side : { 1, -1 }) {
        for (double azimuth : azimuths) {
            for (double rise : rises) {
                SCOPED_TRACE(testing::Message() << "side " << side << ", azimuth " << azimuth << ", rise " << rise);
                cogo_slope_stake_reset();
                cogo_slope_stake_begin(side, &skew_hinge, azimuth, 0.25, 0.25);
                cogo_point_rec a, b;
                cogo_point_init(&a);
                cogo_point_init(&b);
                cogo_point_by_bearing(&skew_hinge, azimuth, 2.37, &a);
                cogo_point_by_bearing(&skew_hinge, azimuth, 5.11, &b);
                a.elevation = 100.0 + rise * 2.37;
                b.elevation = 100.0 + rise * 5.11;
                cogo_slope_stake_add_shot(&a);
                EXPECT_EQ(cogo_slope_stake_add_shot(&b), 1);
                cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
                if (cogo_slope_stake_catch_point(&catch_point) != 1) {
                    ADD_FAILURE() << "no catch point";
                    continue;
                }
                EXPECT_NEAR(catch_point.east, skew_hinge.east, 1e-9);
                EXPECT_NEAR(catch_point.north, skew_hinge.north, 1e-9);
                EXPECT_NEAR(catch_point.elevation, 100.0, 1e-9);
                // Ground rising outward lies above the design beyond the
                // hinge: cut; falling, fill.
                if (rise != 0.0) {
                    EXPECT_EQ(cogo_slope_stake_is_cut(), rise > 0.0 ? 1 : 0);
                }
            }
        }
    }
}

// The ground of a surface: a section through a triangulated ground is a
// line broken where it crosses a triangle's edge. The rod walks to each
// catch point the solver reports and is shot there; the catch comes to the
// first crossing of the slope with the broken ground line, found apart from
// the solver by scanning and bisection.
TEST_F(CogoSlopeStake, WalkingToTheCatchOnABrokenGroundReachesTheTrueCatch)
{
    struct Break {
        double x, y;
    };
    struct Case {
        const char* what;
        int side;
        double cut, fill;
        std::vector<Break> ground; // vertices of the section, x out from the hinge
        double first, second; // where the first two shots are taken
    };
    const Case cases[] = {
        { "cut into a bank that steepens", 1, 0.5, 1.0 / 3.0, { { 0, 100.4 }, { 3, 100.7 }, { 6.5, 102.2 }, { 40, 110 } },
            1.0, 2.0 },
        { "fill down a slope that flattens, left", -1, 0.5, 1.0 / 3.0,
            { { 0, 99.6 }, { 2.5, 98.9 }, { 7, 98.3 }, { 40, 98.0 } }, 1.0, 2.0 },
        { "low fill beside a rising bank", 1, 0.25, 0.25, { { 0, 99.5 }, { 0.6, 99.62 }, { 4, 101.0 }, { 40, 105 } },
            2.0, 3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ground = [&c](double x) {
            for (size_t i = 1; i < c.ground.size(); ++i)
                if (x <= c.ground[i].x || i + 1 == c.ground.size()) {
                    const Break& p = c.ground[i - 1];
                    const Break& q = c.ground[i];
                    return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
                }
            return c.ground.back().y;
        };
        const ReferenceCatch expected = ScanForCatchOnGround(100.0, c.cut, c.fill, ground, 40.0);
        ASSERT_TRUE(expected.found);

        cogo_slope_stake_reset();
        Begin(c.side, c.cut, c.fill);
        cogo_point_rec a = Shot(c.side, c.first, ground(c.first));
        cogo_point_rec b = Shot(c.side, c.second, ground(c.second));
        cogo_slope_stake_add_shot(&a);
        cogo_slope_stake_add_shot(&b);
        cogo_point_rec catch_point = CogoPointAt(0, 0, 0);
        for (int walk = 0; walk < 8; ++walk) {
            ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
            const double out = c.side * (catch_point.east - 1000.0);
            cogo_point_rec rod = Shot(c.side, out, ground(out));
            cogo_slope_stake_add_shot(&rod);
        }
        ASSERT_EQ(cogo_slope_stake_catch_point(&catch_point), 1);
        const double out = c.side * (catch_point.east - 1000.0);
        // The rod on the reported catch point reads the design there.
        EXPECT_NEAR(out, expected.out, 1e-6);
        EXPECT_NEAR(catch_point.elevation, expected.elevation, 1e-6);
        EXPECT_EQ(cogo_slope_stake_is_cut(), expected.cut);
    }
}

} // namespace kw_cogo_slope_stake_test
