// The stake solution: what the observation bar is handed for each
// reference mode, kind and display mode, and the along/offset geometry.
#include "stakeout/tests/StakeTestSupport.h"

#include "foundation/cogo_along_offset.h"

#include <cmath>
#include <random>

namespace kw_stake_solution_test {

struct PageCase {
    const char* name;
    int refMode;
    int displayMode;
    const char* labels[3];
    const char* values[3];
    COLORREF colours[3];
};

} // namespace kw_stake_solution_test
using namespace kw_stake_solution_test;

// Station 1 at N 5000 E 1000; design D at N 5010 E 1010 EL 100.5; the rod
// at N 5008 E 1009 EL 101.0, so D lies 2 north and 1 east of it and the rod
// stands 0.5 above D (a cut). Toward the station the direction from the rod
// is (-8, -9) / 12.0416: along = -25 / 12.0416 = -2.076 (Out), offset to its
// right (9, -8) / 12.0416 gives 10 / 12.0416 = 0.830 (Right). Seen from the
// station past the prism, D lies 14.118 - 12.042 = 2.076 beyond (Out) and
// 0.830 to the left.
TEST_F(StakeFixture, PointStakingPagesByReferenceAndDisplayMode)
{
    const PageCase cases[] = {
        { "north", 0, 1, { "North", "East", "Cut" }, { "2.000m", "1.000m", "0.500m" }, { 255, 255, 255 } },
        { "instrument", 1, 1, { "Out", "Right", "Cut" }, { "2.076m", "0.830m", "0.500m" }, { 255, 255, 255 } },
        { "prism", 2, 1, { "Out", "Left", "Cut" }, { "2.076m", "0.830m", "0.500m" }, { 255, 255, 255 } },
        { "radial", 0, 2, { "Dir", "Dist", "Cut" }, { "26\xB0" "33'54\"", "2.236m", "0.500m" }, { 0, 255, 255 } },
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetStakeRefMode(c.refMode);
        StakePoint(Point("D", 5010.0, 1010.0, 100.5, "HUB"));
        bar.SelectDisplayMode(c.displayMode);
        bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(Page().labels[i], c.labels[i]) << i;
            EXPECT_STREQ(Page().values[i], c.values[i]) << i;
            EXPECT_EQ(Page().colours[i], c.colours[i]) << i;
        }
        bar.CloseStaking();
    }
}

// Turn an Angle: the design direction from the station (45 degrees, the
// backsight reading 0 on azimuth 0) against the live circle reading, green
// within the instrument's horizontal tolerance (5"), and at once on each
// observation without a new position.
TEST_F(StakeFixture, TurnAnAngleJudgesEachObservationAgainstTheInstrumentTolerance)
{
    instrument->SetMeasureLimit(5.0, 4);
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.SelectDisplayMode(CStakeBar::DisplayTurnAngle);
    EXPECT_NEAR(bar.GetTurnValues().horizontal_angle, 45.0, 1e-9);
    EXPECT_STREQ(Page().labels[0], "Stk");
    EXPECT_STREQ(Page().values[0], "45\xB0" "00'00\"");
    EXPECT_STREQ(Page().labels[1], "HA");
    EXPECT_STREQ(Page().values[1], "Waiting for data");

    struct Case {
        double reading;
        COLORREF colour;
    };
    const Case cases[] = { { 45.0 + 4.0 / 3600.0, CStakeBar::kGreen }, { 45.0 - 4.0 / 3600.0, CStakeBar::kGreen },
        { 45.0 + 6.0 / 3600.0, CStakeBar::kRed }, { 225.0, CStakeBar::kRed } };
    for (const Case& c : cases) {
        const int before = Page().count;
        bar.SetObservation(c.reading, 90.0, 14.0, 1.5);
        EXPECT_EQ(Page().count, before + 1) << c.reading;
        EXPECT_EQ(Page().colours[1], c.colour) << c.reading;
        EXPECT_TRUE(Page().labels[2].IsEmpty());
    }
}

// The turn is a face-1 circle reading: the instrument on the design
// direction in face 2 (circle 180 off, zenith above 180) is on it too, and
// judged by the same tolerance; a face-2 reading whose face-1 form is off is
// red.
TEST_F(StakeFixture, TurnAnAngleJudgesAFaceTwoReadingInItsFaceOneForm)
{
    instrument->SetMeasureLimit(5.0, 4);
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.SelectDisplayMode(CStakeBar::DisplayTurnAngle);
    const double turn = bar.GetTurnValues().horizontal_angle;
    ASSERT_NEAR(turn, 45.0, 1e-9);
    struct Case {
        double circle, zenith;
        COLORREF colour;
    };
    const Case cases[] = {
        { turn, 89.5, CStakeBar::kGreen },
        { turn + 180.0, 270.5, CStakeBar::kGreen },
        { turn + 180.0 + 4.0 / 3600.0, 270.5, CStakeBar::kGreen },
        { turn + 180.0 - 4.0 / 3600.0, 270.5, CStakeBar::kGreen },
        { turn + 180.0 + 6.0 / 3600.0, 270.5, CStakeBar::kRed },
        { turn, 270.5, CStakeBar::kRed },
        { turn + 180.0, 89.5, CStakeBar::kRed },
    };
    for (const Case& c : cases) {
        bar.SetObservation(c.circle, c.zenith, 14.0, 1.5);
        EXPECT_EQ(Page().colours[1], c.colour) << c.circle << " " << c.zenith;
        // The page shows the circle as the instrument reads it.
        EXPECT_STREQ(Page().values[1], units->FormatAngle(c.circle, 0, 0, 0, -1)) << c.circle;
    }
}

// Positions reaching the bar within its settling time after a start are
// not taken: the bar still waits for data.
TEST_F(StakeFixture, PositionsWithinTheSettlingTimeAreIgnored)
{
    app->SetInstrumentType(16);
    const cogo_point_rec design = Point("D", 5010.0, 1010.0, 100.5);
    bar.StartPointStaking(&design, nullptr, 1, 0, 0.0, 0.0);
    UiAdvanceClock(CStakeBar::kSettleDelay - 1);
    UiPumpUntilIdle();
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    EXPECT_EQ(bar.IsReady(), 0);
    EXPECT_FALSE(cogo_is_valid(bar.GetDistance()));
    EXPECT_STREQ(Page().values[1], "Waiting for data");
    UiAdvanceClock(1);
    UiPumpUntilIdle();
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    EXPECT_NEAR(bar.GetDistance(), std::sqrt(5.0), 1e-9);
}

// The cut/fill row: "Grade" when its text reads zero, in green within the
// tolerance; no row without the rod's or the design's elevation.
TEST_F(StakeFixture, CutFillRowByElevations)
{
    struct Case {
        double design, rod;
        const char* label;
        const char* value;
        COLORREF colour;
    };
    const Case cases[] = {
        { 100.0, 100.0004, "Grade", "0.000m", CStakeBar::kGreen },
        { 100.0, 99.98, "Fill", "0.020m", CStakeBar::kGreen },
        { 100.0, 100.25, "Cut", "0.250m", CStakeBar::kRed },
        { cogo_no_value, 100.0, "", "", 0 },
        { 100.0, cogo_no_value, "", "", 0 },
        { 100.0, std::nan(""), "", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StakePoint(Point("D", 5010.0, 1010.0, c.design));
        bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
        bar.UpdatePosition(5008.0, 1009.0, c.rod, 0.0, 0.0);
        EXPECT_STREQ(Page().labels[2], c.label);
        EXPECT_STREQ(Page().values[2], c.value);
        EXPECT_EQ(Page().colours[2], c.colour);
        EXPECT_STREQ(Page().labels[0], "North");
        bar.CloseStaking();
    }
}

// A position without north or east, or with NaN in them, computes nothing
// and turns the map back to north.
TEST_F(StakeFixture, IncompletePositionsLeaveTheSolutionWaiting)
{
    app->SetStakeRefMode(1);
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
    const double bad[][2] = { { cogo_no_value, 1009.0 }, { 5008.0, cogo_no_value }, { std::nan(""), 1009.0 } };
    for (const auto& position : bad) {
        bar.UpdatePosition(position[0], position[1], 101.0, 0.0, 0.0);
        EXPECT_STREQ(Page().values[1], "Waiting for data");
        EXPECT_FALSE(cogo_is_valid(bar.GetDistance()));
    }
    EXPECT_EQ(view()->GetMapOrientation(), 0.0);
    EXPECT_EQ(app->GetStakeRefMode(), 1);
}

// The map turns with the reference direction only past 5 degrees.
TEST_F(StakeFixture, TheMapTurnsOnlyPastFiveDegrees)
{
    app->SetStakeRefMode(1);
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    // From the rod at N 5100 E 1000 the station lies due south.
    bar.UpdatePosition(5100.0, 1000.0, 101.0, 0.0, 0.0);
    EXPECT_NEAR(bar.GetMapAngle(), 180.0, 1e-9);
    EXPECT_STREQ(view()->GetOrientationText(), "Inst");
    // atan(8/100) = 4.57 degrees further: kept.
    bar.UpdatePosition(5100.0, 1008.0, 101.0, 0.0, 0.0);
    EXPECT_NEAR(bar.GetMapAngle(), 180.0, 1e-9);
    // atan(10/100) = 5.71 degrees: turned.
    bar.UpdatePosition(5100.0, 1010.0, 101.0, 0.0, 0.0);
    EXPECT_NEAR(bar.GetMapAngle(), 180.0 + std::atan(0.1) * 180.0 / M_PI, 1e-9);
}

// A user reference point that is not stored: north, and the setting stays 0.
TEST_F(StakeFixture, AMissingUserReferencePointFallsBackToNorthForGood)
{
    app->SetStakeRefMode(4);
    app->SetStakeRefPoint("NOSUCH");
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    EXPECT_STREQ(Page().labels[0], "North");
    EXPECT_STREQ(Page().labels[1], "East");
    EXPECT_EQ(app->GetStakeRefMode(), 0);
    // Storing the point later does not bring mode 4 back.
    Store(Point("NOSUCH", 6000.0, 1000.0, 0.0));
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    EXPECT_EQ(app->GetStakeRefMode(), 0);
}

// A user reference point gives the directions toward it.
TEST_F(StakeFixture, AUserReferencePointGivesInAndOutTowardIt)
{
    Store(Point("REF", 5008.0, 1100.0, 0.0));
    app->SetStakeRefMode(4);
    app->SetStakeRefPoint("REF");
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
    // Looking due east from the rod: D is 1 ahead (In) and 2 to the left.
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    EXPECT_STREQ(Page().labels[0], "In");
    EXPECT_STREQ(Page().values[0], "1.000m");
    EXPECT_STREQ(Page().labels[1], "Left");
    EXPECT_STREQ(Page().values[1], "2.000m");
    EXPECT_EQ(app->GetStakeRefMode(), 4);
}

// Along and offset of random design points from random rods toward random
// reference points equal the difference vector turned into the direction
// of the reference, worked out here by a plain rotation.
TEST(StakeAlongOffset, EqualsARotationOfTheDifferenceVector)
{
    cogo_point_reset_settings();
    std::mt19937 random(54);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    for (int i = 0; i < 10000; ++i) {
        cogo_point_rec rod, reference, design;
        cogo_point_init(&rod);
        cogo_point_init(&reference);
        cogo_point_init(&design);
        rod.north = 100000.0 + coordinate(random);
        rod.east = 50000.0 + coordinate(random);
        reference.north = 100000.0 + coordinate(random);
        reference.east = 50000.0 + coordinate(random);
        design.north = rod.north + coordinate(random) / 50.0;
        design.east = rod.east + coordinate(random) / 50.0;
        double along = 0.0, offset = 0.0;
        ASSERT_EQ(cogo_along_offset(&rod, &reference, &design, &along, &offset), 1);
        const double ux = reference.east - rod.east, uy = reference.north - rod.north;
        const double length = std::hypot(ux, uy);
        const double dx = design.east - rod.east, dy = design.north - rod.north;
        // Forward is (ux, uy); right of it (uy, -ux) in east, north.
        EXPECT_NEAR(along, (dx * ux + dy * uy) / length, 1e-4) << i;
        EXPECT_NEAR(offset, (dx * uy - dy * ux) / length, 1e-4) << i;
    }
    cogo_point_rec a, b;
    cogo_point_init(&a);
    cogo_point_init(&b);
    double along = 0.0;
    EXPECT_EQ(cogo_along_offset(&a, &b, &a, &along, nullptr), 0);
    EXPECT_FALSE(cogo_is_valid(along));
}
