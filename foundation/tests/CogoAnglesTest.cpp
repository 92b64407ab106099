// Angle arithmetic and angle text of the COGO library. Expected values are
// worked by hand from degrees, minutes and seconds.
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kw_cogo_angles_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is used only as input. It compares unequal even to itself, so results are checked against
// cogo_no_value instead.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The parts are added as they stand, so a negative angle is written as -Dms(12, 30, 0), which is
// -12.5. Dms(-12, 30, 0) would give -11.5.
double Dms(double d, double m, double s)
{
    return d + m / 60.0 + s / 3600.0;
}

// The linear units are a setting shared by the whole library. Resetting before a test gives it a
// known start, and resetting afterwards keeps its units from reaching the next one.
class CogoAngleText : public ::testing::Test {
protected:
    void SetUp() override { cogo_point_reset_settings(); }
    void TearDown() override { cogo_point_reset_settings(); }
};

} // namespace kw_cogo_angles_test
using namespace kw_cogo_angles_test;

// Below 180 a half turn is added, from 180 on it is taken off, so 180 itself gives 0. The inputs
// have exact binary forms, which allows exact comparison. An unset value or NaN comes back as
// cogo_no_value.
TEST(CogoAngles, ReverseAzimuthAddsOrTakesOffAHalfTurn)
{
    EXPECT_EQ(cogo_reverse_azimuth(10.0), 190.0);
    EXPECT_EQ(cogo_reverse_azimuth(179.5), 359.5);
    EXPECT_EQ(cogo_reverse_azimuth(180.0), 0.0);
    EXPECT_EQ(cogo_reverse_azimuth(359.0), 179.0);
    EXPECT_EQ(cogo_reverse_azimuth(400.0), 220.0); // no normalisation beyond that
    EXPECT_EQ(cogo_reverse_azimuth(-10.0), 170.0);
    EXPECT_EQ(cogo_reverse_azimuth(cogo_no_value), cogo_no_value);
    EXPECT_EQ(cogo_reverse_azimuth(kNaN), cogo_no_value);
}

// Whole turns are removed in either direction: 100000 less 277 turns (99720) leaves 280, and -725
// plus three turns is 355.
TEST(CogoAngles, NormalizeBringsIntoZeroTo360)
{
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = { { 0, 0 }, { 359.5, 359.5 }, { 360, 0 }, { 370, 10 }, { 720, 0 }, { -10, 350 },
        { -360, 0 }, { -725, 355 }, { 100000, 280 } };
    for (const Case& c : cases)
        EXPECT_NEAR(cogo_normalize_azimuth(c.in), c.out, 1e-9) << c.in;
    // Just below zero, one turn up rounds to 360 itself: that is north, 0.
    for (double tiny : { -1e-14, -1e-300, -360.0 - 1e-14, -0.0 }) {
        // Doubles just below 360 lie about 5.7e-14 apart, so -1e-14 + 360 rounds to 360, outside
        // the half-open range. The result has to be folded to 0 after the addition.
        const double az = cogo_normalize_azimuth(tiny);
        EXPECT_GE(az, 0.0) << tiny;
        EXPECT_LT(az, 360.0) << tiny;
        // Needed besides the range check because -0.0 >= 0.0 holds, and a negative zero would pass
        // unnoticed.
        EXPECT_FALSE(std::signbit(az)) << tiny;
    }
}

// An azimuth a hair west of north lies in [0, 360) too, never exactly 360.
TEST(CogoAngles, AzimuthJustWestOfNorthStaysBelowAFullTurn)
{
    // This is a plain TEST without the fixture, so it has to reset the shared settings itself
    // before it measures.
    cogo_point_reset_settings();
    cogo_point_rec from, to;
    cogo_point_init(&from);
    cogo_point_init(&to);
    from.east = 500000.0;
    from.north = 100.0;
    to.north = 1.0e6;
    // Near 500000 doubles are about 5.8e-11 apart, so -1e-12 vanishes in the sum and that case is
    // due north, while the other two leave a real step west. The last check folds the azimuth to
    // -180..180, so a result just under 360 and a result of 0 both compare as close to zero.
    for (double dE : { -1e-12, -1e-10, -1e-9 }) {
        to.east = from.east + dE;
        const double az = cogo_azimuth(&from, &to);
        EXPECT_GE(az, 0.0) << dE;
        EXPECT_LT(az, 360.0) << dE;
        // atan of -dE/dN in degrees, a hair below 360 or rounded to 0.
        EXPECT_NEAR(std::fmod(az + 180.0, 360.0) - 180.0, std::atan2(dE, to.north - from.north) * 57.29577951308232, 1e-9);
    }
}

TEST(CogoAngles, NormalizeOfUnsetOrNonFiniteValuesTerminatesWithoutAValue)
{
    // These would loop for ever (or for hours) if they were walked by 360.
    EXPECT_EQ(cogo_normalize_azimuth(cogo_no_value), cogo_no_value);
    // Infinities and huge finite values come back unchanged, unlike NaN, which becomes
    // cogo_no_value. A caller can still sort out the infinities with cogo_is_valid, as the last
    // check shows.
    EXPECT_EQ(cogo_normalize_azimuth(kInf), kInf);
    EXPECT_EQ(cogo_normalize_azimuth(-kInf), -kInf);
    EXPECT_EQ(cogo_normalize_azimuth(1e300), 1e300);
    EXPECT_EQ(cogo_normalize_azimuth(kNaN), cogo_no_value);
    EXPECT_EQ(cogo_is_valid(cogo_normalize_azimuth(-kInf)), 0);
}

TEST(CogoAngles, AngleDifferenceIsSecondMinusFirstInMinus180To180)
{
    struct Case {
        double first;
        double second;
        double expected;
    };
    // A difference within about 0.0001 of a half turn is taken as exactly +180, whichever side it
    // falls on: 0 to 180.00009 would be -179.99991 but gives 180, whereas 179.9998 is far enough
    // away to stay. This keeps opposite directions from flipping sign through rounding noise.
    const Case cases[] = {
        { 10, 190, 180 },
        { 190, 10, 180 },
        { 359.99995, 180, 180 },
        { 0, 180.00009, 180 },
        { 0, 179.99991, 180 },
        { 0, 179.9998, 179.9998 },
        { 350, 10, 20 },
        { 10, 350, -20 },
        { 0, 0, 0 },
        { 45, 44, -1 },
        { -720, 90, 90 },
        { 0, -181, 179 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cogo_angle_difference(c.first, c.second), c.expected, 1e-9) << c.first << " " << c.second;
    // Exact comparison shows that the half turn is 180.0 itself and not merely close to it.
    EXPECT_EQ(cogo_angle_difference(10, 190), 180.0);
    EXPECT_EQ(cogo_angle_difference(359.99995, 180), 180.0);
    EXPECT_EQ(cogo_angle_difference(cogo_no_value, 10), cogo_no_value);
    EXPECT_EQ(cogo_angle_difference(10, kNaN), cogo_no_value);
    // An infinite angle has no difference, so this gives cogo_no_value, where normalising would
    // hand the infinity back.
    EXPECT_EQ(cogo_angle_difference(kInf, 10), cogo_no_value);
}

// The text is degrees, a point, two digits each of minutes and seconds, then the requested
// decimals of a second. Rounding has to come before the split into parts: 45 59 59.96 with one
// decimal becomes 46.00000, where rounding the seconds alone would print 60 of them. The sign,
// too, is settled after rounding.
TEST(CogoAngles, PackedDmsTextRoundsAndCarriesTheSeconds)
{
    struct Case {
        double angle;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        { 12.5, 0, "12.3000" },
        { 12.582638889, 1, "12.34575" }, // 12 34 57.5
        { Dms(12, 30, 1.25), 2, "12.300125" },
        { Dms(12, 30, 1.05), 3, "12.3001050" }, // fraction padded with zeros
        { Dms(0, 0, 0.5), 0, "0.0001" }, // half a second rounds up
        { Dms(0, 0, 0.49), 0, "0.0000" },
        { 29.9999999, 0, "30.0000" }, // seconds carry into minutes and degrees
        { 359.99999999, 0, "0.0000" }, // and a full turn wraps
        { -12.5, 0, "-12.3000" },
        { Dms(45, 59, 59.96), 1, "46.00000" },
        { 0.0, 2, "0.000000" },
        { -0.0, 0, "0.0000" }, // a negative zero shows no sign
        { -1e-9, 0, "0.0000" }, // nor does a negative angle that rounds to zero
        { -Dms(0, 0, 0.4), 0, "0.0000" },
        { -Dms(0, 0, 0.5), 0, "-0.0001" },
    };
    for (const Case& c : cases) {
        // The buffer starts with text in it, so an empty result proves that the function wrote the
        // terminator.
        char buffer[40] = "junk";
        cogo_dms_text(c.angle, c.decimals, buffer);
        EXPECT_STREQ(buffer, c.text) << c.angle << " n=" << c.decimals;
    }
    char buffer[40] = "junk";
    cogo_dms_text(cogo_no_value, 0, buffer);
    EXPECT_STREQ(buffer, "");
    cogo_dms_text(kNaN, 2, buffer);
    EXPECT_STREQ(buffer, "");
}

// A decimal count far beyond the buffer has to be cut down, and a negative one counts as 0.
TEST(CogoAngles, PackedDmsTextStaysWithinItsBufferForAbsurdDecimals)
{
    char buffer[32];
    cogo_dms_text(-99999998.999, 1000, buffer);
    EXPECT_LT(std::strlen(buffer), sizeof buffer);
    cogo_dms_text(12.5, -3, buffer);
    EXPECT_STREQ(buffer, "12.3000");
}

TEST(CogoAngles, ReadsPackedAndSeparatedDmsText)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Digits after the point go by position, so "12.3" is 30 minutes and not 3. "-.3000" shows
    // that the sign holds without a degree digit. The literal "-12\xB0" is split from "30'"
    // because a hex escape takes in every hex digit that follows it.
    const Case cases[] = {
        { "12.3", 12.5 },
        { "12.303", Dms(12, 30, 30) },
        { "-.3000", -0.5 },
        { ".3", 0.5 },
        { "12", 12.0 },
        { "12.", 12.0 },
        { "-12.3015", -Dms(12, 30, 15) },
        { "12.34575", Dms(12, 34, 57.5) },
        { "359.5959", Dms(359, 59, 59) },
        { "  45.1530  ", Dms(45, 15, 30) },
        { "12\xB0 30' 15\"", Dms(12, 30, 15) },
        { "-12\xB0"
          "30'",
            -12.5 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cogo_dms_text_to_degrees(c.text), c.expected, 1e-12) << c.text;
    EXPECT_EQ(cogo_dms_text_to_degrees(""), cogo_no_value);
    EXPECT_EQ(cogo_dms_text_to_degrees("    "), cogo_no_value);
    EXPECT_EQ(cogo_dms_text_to_degrees(nullptr), cogo_no_value);
}

TEST(CogoAngles, ReadsSeparatedTextAtAnyMark)
{
    struct Case {
        const char* text;
        double expected;
    };
    // A '-' is a sign at the start and a separator further on, so "12-30-15" is positive. Missing
    // parts count as zero, and text after the seconds is ignored.
    const Case cases[] = {
        { "12\xB0 30' 15\"", Dms(12, 30, 15) },
        { "12 30 15", Dms(12, 30, 15) },
        { "12^30^15", Dms(12, 30, 15) },
        { "12-30-15", Dms(12, 30, 15) },
        { "-12 30 15", -Dms(12, 30, 15) },
        { "12", 12.0 },
        { "12 30", 12.5 },
        { "12\xB0 30' 15.5\" ignored", Dms(12, 30, 15.5) },
        { "  7 6 5", Dms(7, 6, 5) },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cogo_dms_separated_to_degrees(c.text), c.expected, 1e-12) << c.text;
    EXPECT_EQ(cogo_dms_separated_to_degrees(""), cogo_no_value);
    // A sign with no digits is no angle, and it must not read as zero.
    EXPECT_EQ(cogo_dms_separated_to_degrees("-"), cogo_no_value);
    EXPECT_EQ(cogo_dms_separated_to_degrees(nullptr), cogo_no_value);
}

TEST(CogoAngles, PackedValueToDegreesKeepsItsSignAndWrapsWholeTurns)
{
    // 365.3 means 365 degrees 30 minutes; one turn comes off and 5.5 degrees remain.
    EXPECT_NEAR(cogo_packed_dms_to_degrees(365.3), 5.5, 1e-9);
    EXPECT_NEAR(cogo_packed_dms_to_degrees(-10.3), -10.5, 1e-9);
    EXPECT_NEAR(cogo_packed_dms_to_degrees(12.3015), Dms(12, 30, 15), 1e-9);
    EXPECT_NEAR(cogo_packed_dms_to_degrees(0.0030), Dms(0, 0, 30), 1e-9);
    // A negative value folds its magnitude into one turn and keeps its sign.
    struct Case {
        double packed, degrees;
    };
    const Case negatives[] = {
        { -0.3, -0.5 }, // minus 30 minutes, not -360.5
        { -0.0030, -Dms(0, 0, 30) },
        { -359.5959, -Dms(359, 59, 59) },
        { -360.3, -0.5 },
        { -370.3, -10.5 },
        { -12.3015, -Dms(12, 30, 15) },
    };
    for (const Case& c : negatives)
        EXPECT_NEAR(cogo_packed_dms_to_degrees(c.packed), c.degrees, 1e-9) << c.packed;
    EXPECT_EQ(cogo_packed_dms_to_degrees(cogo_no_value), cogo_no_value);
    EXPECT_EQ(cogo_packed_dms_to_degrees(kNaN), cogo_no_value);
}

// Minutes or seconds of 60 or more are no angle: a damaged digit (45
// minutes arriving as 75) fails rather than moving the angle by 30 minutes.
TEST(CogoAngles, SexagesimalPartsOfSixtyOrMoreAreRefused)
{
    struct Case {
        double packed;
        double degrees; // cogo_no_value: refused
    };
    // The limits are tested from both sides: 59.9 seconds pass, 60 and 60.1 do not. Many packed
    // values have no exact binary form, and cutting one a hair under 123.45 would read 44 minutes
    // and nearly 100 seconds, so valid input must not be refused over such noise.
    const Case cases[] = {
        { 123.4500, Dms(123, 45, 0) },
        { 123.7500, cogo_no_value },
        { 123.5959, Dms(123, 59, 59) },
        { 123.59599, Dms(123, 59, 59.9) },
        { 123.6000, cogo_no_value },
        { 123.0060, cogo_no_value },
        { 123.00601, cogo_no_value },
        { 12.0061, cogo_no_value },
        { -12.7500, cogo_no_value },
        { 359.59599, Dms(359, 59, 59.9) },
        { 0.0, 0.0 },
    };
    for (const Case& c : cases) {
        if (c.degrees == cogo_no_value)
            EXPECT_EQ(cogo_packed_dms_to_degrees(c.packed), cogo_no_value) << c.packed;
        else
            EXPECT_NEAR(cogo_packed_dms_to_degrees(c.packed), c.degrees, 1e-9) << c.packed;
    }
    // The function that takes separate parts keeps the same limits, and also refuses negative
    // minutes and NaN seconds.
    EXPECT_DOUBLE_EQ(cogo_dms_parts_to_degrees(359, 59, 59.9), 359.0 + 59.0 / 60.0 + 59.9 / 3600.0);
    EXPECT_EQ(cogo_dms_parts_to_degrees(10, 60, 0), cogo_no_value);
    EXPECT_EQ(cogo_dms_parts_to_degrees(10, 0, 60), cogo_no_value);
    EXPECT_EQ(cogo_dms_parts_to_degrees(10, -1, 0), cogo_no_value);
    EXPECT_EQ(cogo_dms_parts_to_degrees(10, 0, kNaN), cogo_no_value);
}

// The unit sets the mark and the base number of decimals, 3 for metres and 2 for either kind of
// feet, and the extra count is added to that. With metres, 1 gives four decimals and -3 gives
// none. As with angles, a value that rounds to zero loses its sign.
TEST_F(CogoAngleText, DistanceTextCarriesTheUnitMark)
{
    struct Case {
        int units;
        int extra;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 2, 0, 12.3456, "12.346m" },
        { 0, 0, 12.3456, "12.35'" },
        { 1, 1, 12.3456, "12.346'" },
        { 0, -2, 12.6, "13'" },
        { 2, -3, 12.4, "12m" },
        { 2, 1, -0.5, "-0.5000m" },
        { 2, 0, -0.0, "0.000m" }, // zero shows no sign
        { 0, 0, -0.001, "0.00'" },
        { 2, -3, -0.4, "0m" },
    };
    for (const Case& c : cases) {
        // The text function takes the unit from the shared setting, so it must be set before each
        // call; the fixture puts it back afterwards.
        cogo_set_linear_units(c.units);
        char buffer[40] = "junk";
        cogo_distance_text(buffer, c.extra, c.value);
        EXPECT_STREQ(buffer, c.text) << c.units << " " << c.extra;
    }
    char buffer[40] = "junk";
    cogo_distance_text(buffer, 0, cogo_no_value);
    EXPECT_STREQ(buffer, "");
}
