// Conversions between unit codes and the reading of typed distance and
// angle text. Expected values are worked by hand: 1 ft = 0.3048 m,
// 1 US ft = 0.3048006096012192 m, 1 rad = 57.295779513082195 deg,
// 1 gon = 0.9 deg, 1 acre = 43560 sq ft.
#include "UnitsTestFixture.h"

#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"

#include <cmath>
#include <memory>
#include <string>

namespace kw_units_parsing_test {

constexpr double kTight = 1e-9;

// ------------------------------------------------------------ conversion

struct ConversionCase {
    double value;
    int from, to;
    double expected;
};

TEST_F(UnitsTest, ConvertDistanceTable)
{
    const ConversionCase cases[] = {
        { 10.0, 2, 1, 3.048 },
        { 10.0, 3, 1, 3.048 },
        { 5.5, 3, 2, 5.5 }, // same foot: unchanged
        { 1.0, 4, 1, 0.3048006096012192 },
        { 1.0, 5, 1, 0.3048006096012192 },
        { 1.0, 1, 2, 3.280839895013123 }, // 1 / 0.3048
        { 1.0, 1, 4, 3.2808333333333333 }, // 3937 / 1200
        { 1500.0, 23, 1, 1.5 },
        { 1.5, 1, 23, 1500.0 },
        { 1.0, 2, 23, 304.8 },
        { 7.0, 30, 1, 7.0 }, // unknown codes pass through
        { 7.0, 0, 0, 7.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(units->ConvertDistance(c.value, c.from, c.to), c.expected, kTight);
    }
    // 0 is the project unit.
    units->SetDistanceUnits(2, 0);
    EXPECT_NEAR(units->ConvertDistance(10.0, 0, 1), 3.048, kTight);
    EXPECT_NEAR(units->ConvertDistance(3.048, 1, 0), 10.0, kTight);
}

// No value is no distance in any unit: the mark converted would be a number
// that every later test takes for a height (-30479999.7 from feet).
TEST_F(UnitsTest, ConvertDistanceLeavesNoValueAsItIs)
{
    const int pairs[][2] = { { 2, 1 }, { 1, 2 }, { 4, 1 }, { 1, 5 }, { 23, 1 }, { 1, 23 } };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << pair[0] << " -> " << pair[1]);
        EXPECT_EQ(units->ConvertDistance(cogo_no_value, pair[0], pair[1]), cogo_no_value);
        EXPECT_EQ(units->ConvertDistance(cogo_no_value + 0.05, pair[0], pair[1]), cogo_no_value + 0.05);
        EXPECT_TRUE(std::isnan(units->ConvertDistance(std::nan(""), pair[0], pair[1])));
    }
    // A feet project's point without an elevation, to metres and back.
    units->SetDistanceUnits(2, 0);
    const double metres = units->ConvertDistance(cogo_no_value, 0, 1);
    EXPECT_EQ(cogo_is_valid(metres), 0) << metres;
    EXPECT_EQ(units->ConvertDistance(metres, 1, 0), cogo_no_value);
    EXPECT_STREQ(units->FormatDistance(metres, 0, 1, 0, 3), "");
}

TEST_F(UnitsTest, ConvertAngleTable)
{
    const ConversionCase cases[] = {
        { 1.5, 11, 6, 85.943669269623 }, // 1.5 * 57.295779513082195
        { 180.0, 6, 11, 3.14159265358979 },
        { 100.0, 12, 6, 90.0 },
        { 90.0, 8, 12, 100.0 },
        { 12.5, 8, 7, 12.5 }, // degree forms all hold degrees
        { 12.5, 22, 9, 12.5 },
        { 200.0, 12, 11, 3.14159265358979 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(units->ConvertAngle(c.value, c.from, c.to), c.expected, 1e-11);
    }
    // 0 is the project angle unit (DMS): degrees unchanged.
    EXPECT_EQ(units->ConvertAngle(45.0, 0, 6), 45.0);
}

TEST_F(UnitsTest, ConvertAreaAndVolumeTable)
{
    const ConversionCase areas[] = {
        { 1.0, 16, 13, 4046.8564224 }, // 43560 * 0.3048^2
        { 1.0, 18, 13, 4046.8726098742513 }, // 43560 * 0.3048006096012192^2
        { 1.0, 14, 13, 10000.0 },
        { 1.0, 15, 13, 0.09290304 },
        { 4046.8564224, 13, 16, 1.0 },
        { 43560.0, 15, 16, 1.0 },
        { 2.0, 14, 15, 215278.20833419444 }, // 20000 / 0.09290304
        { 5.0, 30, 13, 5.0 },
    };
    for (const auto& c : areas) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(units->ConvertArea(c.value, c.from, c.to), c.expected, 1e-8);
    }
    const ConversionCase volumes[] = {
        { 1.0, 20, 19, 0.028316846592 }, // 0.3048^3
        { 8.0, 20, 19, 0.226534772736 },
        { 1.0, 19, 20, 35.314666721488585 },
        { 27.0, 21, 21, 27.0 },
    };
    for (const auto& c : volumes) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(units->ConvertVolume(c.value, c.from, c.to), c.expected, 1e-12);
    }
    const double usCubicFoot = 0.3048006096012192 * 0.3048006096012192 * 0.3048006096012192;
    EXPECT_NEAR(units->ConvertVolume(1.0, 21, 19), usCubicFoot, 1e-15);
}

TEST_F(UnitsTest, NormalizeAngleTable)
{
    struct Case {
        double value;
        int unit;
        double turn, half;
    };
    const Case cases[] = {
        { -30.0, 6, 330.0, -30.0 },
        { 725.0, 8, 5.0, 5.0 },
        { 270.0, 6, 270.0, -90.0 },
        { 180.0, 6, 180.0, 180.0 }, // half turn stays positive
        { 360.0, 10, 0.0, 0.0 },
        { -30.0, 22, 330.0, -30.0 }, // packed DMS holds degrees: it turns like them
        { 725.0, 22, 5.0, 5.0 }, { 200.0, 22, 200.0, -160.0 },
        { 500.0, 30, 500.0, 500.0 },
        { 450.0, 12, 50.0, 50.0 },
        { 300.0, 12, 300.0, -100.0 },
        { 7.0, 11, 0.7168146928204, 0.7168146928204 }, // the library's rounded 2 pi
        { 4.0, 11, 4.0, -2.2831853071796 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.unit);
        EXPECT_NEAR(CUnitsSettings::NormalizeAngle(c.value, c.unit), c.turn, 1e-12);
        EXPECT_NEAR(CUnitsSettings::NormalizeAngleSigned(c.value, c.unit), c.half, 1e-12);
    }
}

TEST_F(UnitsTest, NormalizeAngleSettlesOnHugeAndNonFiniteValues)
{
    double big = CUnitsSettings::NormalizeAngle(1e300, 6);
    EXPECT_GE(big, 0.0);
    EXPECT_LT(big, 360.0);
    EXPECT_NEAR(CUnitsSettings::NormalizeAngle(3600000000.0 + 12.5, 6), 12.5, 1e-6);
    EXPECT_TRUE(std::isinf(CUnitsSettings::NormalizeAngle(HUGE_VAL, 6)));
    EXPECT_TRUE(std::isnan(CUnitsSettings::NormalizeAngle(NAN, 6)));
    // A tiny negative angle lands inside the turn, never on 360 itself.
    EXPECT_LT(CUnitsSettings::NormalizeAngle(-1e-20, 6), 360.0);
}

TEST_F(UnitsTest, AzimuthForDisplayAddsHalfATurnForSouthAzimuths)
{
    EXPECT_EQ(units->AzimuthForDisplay(270.0), 270.0);
    units->SetDirectionType(1, 0);
    EXPECT_EQ(units->AzimuthForDisplay(270.0), 90.0);
    EXPECT_EQ(units->AzimuthForDisplay(10.0), 190.0);
    units->SetDirectionType(2, 0);
    EXPECT_EQ(units->AzimuthForDisplay(270.0), 270.0);
}

TEST_F(UnitsTest, RoundToDecimalsRoundsHalfUp)
{
    EXPECT_NEAR(CUnitsSettings::RoundToDecimals(12.3456, 2), 12.35, 1e-12);
    EXPECT_NEAR(CUnitsSettings::RoundToDecimals(-1.25, 1), -1.2, 1e-12);
    EXPECT_NEAR(CUnitsSettings::RoundToDecimals(2.5, 0), 3.0, 1e-12);
    EXPECT_NEAR(CUnitsSettings::RoundToDecimals(1234.0, -2), 1200.0, 1e-9);
}

// --------------------------------------------------------- number helpers

TEST_F(UnitsTest, LeadingNumberAndTokens)
{
    EXPECT_EQ(CUnitsSettings::ParseLeadingNumber("12.5abc"), 12.5);
    EXPECT_EQ(CUnitsSettings::ParseLeadingNumber("-3.25ft"), -3.25);
    EXPECT_EQ(CUnitsSettings::ParseLeadingNumber("1-2"), 1.0);
    EXPECT_EQ(CUnitsSettings::ParseLeadingNumber("abc"), 0.0);
    EXPECT_EQ(CUnitsSettings::ParseLeadingNumber(""), 0.0);
    EXPECT_EQ(CUnitsSettings::ParseLeadingNumber("-"), 0.0);

    EXPECT_EQ(CUnitsSettings::CountTokens("  12  30 45 "), 3);
    EXPECT_EQ(CUnitsSettings::CountTokens(""), 0);
    EXPECT_EQ(CUnitsSettings::CountTokens("   "), 0);
    EXPECT_EQ(CUnitsSettings::CountTokens("12\t30"), 1); // only blanks separate

    EXPECT_EQ(CUnitsSettings::TokenValue("  12  30 45.5 ", 2), 45.5);
    EXPECT_EQ(CUnitsSettings::TokenValue("12 30", 0), 12.0);
    EXPECT_EQ(CUnitsSettings::TokenValue("12 30", 2), 0.0);
    EXPECT_EQ(CUnitsSettings::TokenValue("12 abc", 1), 0.0);
    EXPECT_EQ(CUnitsSettings::TokenValue("0x10", 0), 0.0);
    EXPECT_EQ(CUnitsSettings::TokenValue("inf nan", 0), 0.0);
    EXPECT_EQ(CUnitsSettings::TokenValue("inf nan", 1), 0.0);
    EXPECT_EQ(CUnitsSettings::TokenValue("12 30", -1), 0.0);
}

// -------------------------------------------------------- distance text

struct ParseCase {
    const char* text;
    double expected;
};

TEST_F(UnitsTest, ParseDistanceInMetreProject)
{
    const ParseCase cases[] = {
        { "", 0.0 }, { "5'6\"", 1.6764 }, // 5.5 ft
        { "12.5ft", 3.81 }, { "12.5FT", 3.81 }, { "1500mm", 1.5 }, { "-12.5", -12.5 }, { "+12.5m", 12.5 },
        { "12.5 m", 12.5 }, { "3usft", 0.9144018288036576 }, { "3ftus", 0.9144018288036576 },
        { "10'", 3.048 }, // a lone foot mark in a metre project: international feet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseDistance(c.text, 0, 0), c.expected, kTight);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsTest, ParseDistanceInFeetAndInchesProject)
{
    units->SetDistanceUnits(3, 0);
    const ParseCase cases[] = {
        { "5 6", 5.5 }, { "5'6 1/2\"", 5.0 + 6.5 / 12.0 }, { "5'", 5.0 }, { "-5 6", -5.5 },
        { "1m", 1.0 / 0.3048 }, { "5-6", 5.5 }, { "5'-6\"", 5.5 }, { "-5-6", -5.5 }, { "  5 6  ", 5.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseDistance(c.text, 0, 0), c.expected, kTight);
    }
    // A US survey foot project reads a lone foot mark in US feet.
    units->SetDistanceUnits(4, 0);
    EXPECT_NEAR(units->ParseDistance("10'", 0, 1), 3.048006096012192, kTight);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Text left after a length is refused with the parsing message, not read
// as the number its first digits make: "12.5-3" was -12.53 (every dash
// taken as the sign), "5-6" in feet and inches -56, "1.2.3" 1.2.
TEST_F(UnitsTest, TextLeftAfterALengthIsRefused)
{
    struct Case {
        const char* text;
        int unit; // the project's length unit
    };
    const Case cases[] = {
        { "12.5-3", 1 }, { "12.5 3", 1 }, { "1.2.3", 1 }, { "12.5.3", 1 }, { "--12.5", 1 }, { "12.5-", 1 },
        { "12.5m 3", 1 }, { "1.2.3", 4 }, { "--12.5", 2 }, { "12.5 3", 2 }, { "5 6 7", 3 },
        { "5'6 1/2\" 7", 3 }, { "5 6 1 2 9", 5 }, { "5.5 6", 3 }, { "5 6.5.1", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetDistanceUnits(c.unit, 0);
        boxes.boxes.clear();
        EXPECT_EQ(units->ParseDistance(c.text, 0, 0), cogo_no_value);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_STREQ(boxes.boxes[0].caption, "Unit Parsing");
    }
    // What a crew types whole still reads, and blanks alone are nothing.
    units->SetDistanceUnits(1, 0);
    boxes.boxes.clear();
    EXPECT_NEAR(units->ParseDistance(" 12.5 ", 0, 0), 12.5, kTight);
    EXPECT_NEAR(units->ParseDistance("-.5", 0, 0), -0.5, kTight);
    EXPECT_NEAR(units->ParseDistance("+12.5ft", 0, 0), 3.81, kTight);
    EXPECT_EQ(units->ParseDistance("   ", 0, 0), 0.0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsTest, ParseDistanceExplicitUnits)
{
    // Text without a suffix is in `from`; the result is in `to`.
    EXPECT_NEAR(units->ParseDistance("10", 2, 1), 3.048, kTight);
    EXPECT_NEAR(units->ParseDistance("1", 1, 23), 1000.0, kTight);
    EXPECT_NEAR(units->ParseDistance("1ft", 1, 2), 1.0, kTight);
}

TEST_F(UnitsTest, ParseDistanceOfUnreadableFractionGivesNoValueWithMessage)
{
    units->SetDistanceUnits(3, 0);
    EXPECT_EQ(units->ParseDistance("5 6 1/0", 0, 0), cogo_no_value);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].caption, "Unit Parsing");
    // A number too long to be held is no length either.
    EXPECT_EQ(units->ParseDistance(CString(std::string(400, '9')), 0, 0), cogo_no_value);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(UnitsTest, AnExponentOrABearingOutsideItsQuadrantIsNoValueWithMessage)
{
    units->SetDistanceUnits(1, 0);
    units->SetAngleUnit(6, 0);
    // Read as digits around a letter these were "1 999": a length of 1, and
    // 1 degree 999 minutes.
    EXPECT_EQ(units->ParseDistance("1e999", 0, 0), cogo_no_value);
    EXPECT_EQ(units->ParseAngle("1e999", 0, 0), cogo_no_value);
    EXPECT_EQ(units->ParseAngle("N 95 E", 0, 0), cogo_no_value);
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_NEAR(units->ParseAngle("N 90 E", 0, 0), 90.0, 1e-12);
    EXPECT_NEAR(units->ParseAngle("S 30 W", 0, 0), 210.0, 1e-12);
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(UnitsTest, ANumberWithLettersInsideIsRefusedWithTheParsingMessage)
{
    // Read as far as their digits go these were 1774, 177400 and 12.5 m;
    // none is what was meant. Inches are marked only after feet.
    for (const char* text : { "1774OO", "177400.00x", "17x74", "12.5km", "6in", "abc", "O", "1 2 3 x" }) {
        SCOPED_TRACE(text);
        const size_t before = boxes.boxes.size();
        EXPECT_EQ(units->ParseDistance(text, 0, 0), cogo_no_value);
        ASSERT_EQ(boxes.boxes.size(), before + 1);
        EXPECT_STREQ(boxes.boxes.back().caption, "Unit Parsing");
    }
    const struct {
        const char* text;
        int from;
    } refused[] = { { "45x", 6 }, { "1774OO", 6 }, { "12d30x", 8 }, { "N45", 6 }, { "45.3015q", 8 },
        { "51 28 37.56 Q", 9 }, { "abc", 11 } };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const size_t before = boxes.boxes.size();
        EXPECT_EQ(units->ParseAngle(c.text, c.from, 0), cogo_no_value);
        EXPECT_EQ(boxes.boxes.size(), before + 1);
    }
}

TEST_F(UnitsTest, UnitMarksAndAngleFormsWithLettersStayAccepted)
{
    units->SetAngleUnit(8, 0);
    const struct {
        const char* text;
        int from;
        double degrees;
    } angles[] = { { "45d30m15s", 0, 45.50416666666667 }, { "45.3015dms", 0, 45.50416666666667 },
        { "45.305dm", 0, 45.50833333333333 }, { "45.5d", 0, 45.5 }, { "100gon", 0, 90.0 }, { "100g", 0, 90.0 },
        { "100grad", 0, 90.0 }, { "1.5rad", 0, 85.94366926962348 }, { "1.5r", 0, 85.94366926962348 },
        { "N45E", 0, 45.0 }, { "s 30 w", 0, 210.0 }, { "51 28 37.56 N", 9, 51.47709999999999 },
        { "0 0 1.8 W", 10, -0.0005 } };
    for (const auto& c : angles) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseAngle(c.text, c.from, 0), c.degrees, 1e-9);
    }
    const ParseCase distances[] = { { "1774.5m", 1774.5 }, { "1774.5 M", 1774.5 }, { "1500mm", 1.5 },
        { "10ft", 3.048 }, { "10 FTUS", 3.048006096012192 }, { "10usft", 3.048006096012192 }, { "5'6\"", 1.6764 },
        { "5ft 6", 1.6764 }, { "5ft 6in", 1.6764 }, { "0+005.500", 5.5 } };
    for (const auto& c : distances) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseDistance(c.text, 0, 0), c.expected, kTight);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// ----------------------------------------------------------- angle text

TEST_F(UnitsTest, ParseAngleInDmsProject)
{
    const ParseCase cases[] = {
        { "", 0.0 },
        { "12.3045", 12.5125 }, // packed DDD.MMSS
        { "12.3", 12.5 },
        { ".5", 50.0 / 60.0 }, // 0 deg 50 min
        { "12 30 45", 12.5125 },
        { "-12 30", -12.5 },
        { "-0 30", -0.5 },
        { "n45 30e", 45.5 },
        { "s45 30e", 134.5 },
        { "s45w", 225.0 },
        { "N45W", 315.0 },
        { "12d30m45s", 12.5125 },
        { "100g", 90.0 },
        { "1.5r", 85.943669269623 },
        { "12.5_\xB0", 12.5 },
        { "45", 45.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseAngle(c.text, 0, 0), c.expected, 1e-9);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsTest, ParseAngleOtherUnits)
{
    struct Case {
        const char* text;
        int from, to;
        double expected;
    };
    const Case cases[] = {
        { "12.305", 7, 6, 12.0 + 30.5 / 60.0 }, // packed DM
        { "12 30.5", 7, 6, 12.0 + 30.5 / 60.0 }, { "12.5", 6, 6, 12.5 },
        { "12 30", 6, 6, 12.5 }, // degrees and minutes even in decimal degrees
        { "s45 30", 9, 6, -45.5 }, // latitude
        { "N45 30", 9, 6, 45.5 }, { "w10 15", 10, 6, -10.25 }, // longitude
        { "90", 6, 12, 100.0 }, { "100", 12, 6, 90.0 }, // gons typed as a plain number
        { "3.14159265358979", 11, 6, 180.0 },
        { "s50e", 12, 6, 135.0 }, // quadrant bearing in gons: 50 gon = 45 deg
        { "12.3045", 8, 11, 12.5125 / 57.295779513082195 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseAngle(c.text, c.from, c.to), c.expected, 1e-9);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// The packed unit is typed as it is shown: degrees, a point, two digits of
// minutes, two of seconds, then the seconds' decimals.
TEST_F(UnitsTest, ParseAnglePackedUnitReadsDegreesMinutesSeconds)
{
    struct Case {
        const char* text;
        int to;
        double expected;
    };
    const Case cases[] = {
        { "12.3045", 6, 12.0 + 30.0 / 60.0 + 45.0 / 3600.0 },
        { "12.30450", 6, 12.0 + 30.0 / 60.0 + 45.0 / 3600.0 }, // as shown with one decimal
        { "12.304512", 6, 12.0 + 30.0 / 60.0 + 45.12 / 3600.0 },
        { "-12.3045", 6, -(12.0 + 30.0 / 60.0 + 45.0 / 3600.0) },
        { "-0.1530", 6, -(15.0 / 60.0 + 30.0 / 3600.0) },
        { ".3", 6, 0.5 }, { "12", 6, 12.0 }, { "12 30 45", 6, 12.0 + 30.0 / 60.0 + 45.0 / 3600.0 },
        { "s12.3045w", 6, 180.0 + 12.0 + 30.0 / 60.0 + 45.0 / 3600.0 },
        { "90.0000", 12, 100.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(units->ParseAngle(c.text, 22, c.to), c.expected, 1e-12);
    }
    // With the project angle unit packed, a shown angle reads back as itself.
    units->SetAngleUnit(22, 0);
    for (double degrees : { 12.5125, 0.0125, 359.5, 101.0 + 1.0 / 60.0 + 1.5 / 3600.0 }) {
        SCOPED_TRACE(degrees);
        const CString shown = units->FormatAngle(degrees, 0, 6, 0, 1);
        EXPECT_NEAR(units->ParseAngle(shown, 0, 0), degrees, 1e-9) << shown.str();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsTest, ParseAngleWithTooManyOrNoNumbersShowsTheMessage)
{
    for (const char* text : { "1 2 3 4", "abc", "dms" }) {
        SCOPED_TRACE(text);
        boxes.boxes.clear();
        EXPECT_EQ(units->ParseAngle(text, 8, 6), cogo_no_value);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_STREQ(boxes.boxes[0].caption, "Unit Parsing");
        EXPECT_STREQ(boxes.boxes[0].text,
            "A problem occurred while attempting to parse the units from the "
            "entered value. Consult help documentation for assistance.");
        EXPECT_EQ(boxes.boxes[0].style & 0xF, static_cast<UINT>(MB_OK));
    }
}

// A dash between digits parts the fields of a degree form, as a blank
// does; a text with anything left over after its numbers is no angle.
TEST_F(UnitsTest, DashesPartDegreeFieldsAndLeftOverTextIsRefused)
{
    struct Case {
        const char* text;
        int from;
        double expected; // decimal degrees; the no-value mark for a refusal
    };
    const Case cases[] = {
        { "45-30-00", CUnitsSettings::kUnitDegMinSec, 45.0 + 30.0 / 60 },
        { "45-30-15.5", CUnitsSettings::kUnitDegMinSec, 45.0 + 30.0 / 60 + 15.5 / 3600 },
        { "-0-30", CUnitsSettings::kUnitDegMinSec, -0.5 },
        { "-12-30", CUnitsSettings::kUnitDegMinSec, -12.5 },
        { "45-30.5", CUnitsSettings::kUnitDegMin, 45.0 + 30.5 / 60 },
        { "--12.3045", CUnitsSettings::kUnitDegMinSec, cogo_no_value },
        // The degrees carry their fraction: the minutes after it have no place.
        { "45.30-15", CUnitsSettings::kUnitPackedDms, cogo_no_value },
        { "45.5 30", CUnitsSettings::kUnitDegMin, cogo_no_value },
        { "1.2.3", CUnitsSettings::kUnitDegMinSec, cogo_no_value },
        { "1.2.3", CUnitsSettings::kUnitDegrees, cogo_no_value },
        { "1.2.3", CUnitsSettings::kUnitGons, cogo_no_value },
        { "100-5", CUnitsSettings::kUnitGons, cogo_no_value },
        { "1.2.3g", CUnitsSettings::kUnitDegMinSec, cogo_no_value },
        { "--12", CUnitsSettings::kUnitGons, cogo_no_value },
        { "12.3045", CUnitsSettings::kUnitDegMinSec, 12.0 + 30.0 / 60 + 45.0 / 3600 },
        { "-100g", CUnitsSettings::kUnitDegMinSec, -90.0 },
        { "50", CUnitsSettings::kUnitGons, 45.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.boxes.clear();
        const double value = units->ParseAngle(c.text, c.from, CUnitsSettings::kUnitDegrees);
        if (c.expected == cogo_no_value) {
            EXPECT_EQ(value, cogo_no_value);
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_STREQ(boxes.boxes[0].caption, "Unit Parsing");
        } else {
            EXPECT_NEAR(value, c.expected, kTight);
            EXPECT_TRUE(boxes.boxes.empty());
        }
    }
}

// A direction is stored as a north azimuth under every direction type and
// only shown and typed by the project's type: the south azimuth of a north
// azimuth of 45 degrees is 225, the quadrant bearing N 45 E.
TEST_F(UnitsTest, DirectionsAreShownAndTypedByTheDirectionType)
{
    units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 0);
    struct Case {
        int type;
        const char* shown; // a part of the shown text
        const char* typed;
    };
    const Case cases[] = {
        { 0, "45" DEG "00'00\"", "45 00 00" },
        { 1, "225" DEG "00'00\"", "225 00 00" },
        { 2, "45" DEG "00'00\"", "n45e" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        units->SetDirectionType(c.type, 0);
        const CString shown = units->FormatDirection(45.0, 0);
        EXPECT_NE(shown.Find(c.shown), -1) << shown.c_str();
        EXPECT_EQ(shown.Find("225") != -1, c.type == 1) << shown.c_str();
        EXPECT_NEAR(units->ParseDirection(c.typed), 45.0, kTight);
        // What is shown reads back as the same north azimuth.
        EXPECT_NEAR(units->ParseDirection(shown), 45.0, kTight);
    }
    units->SetDirectionType(1, 0);
    EXPECT_EQ(units->FormatDirection(cogo_no_value), CString());
    EXPECT_EQ(units->ParseDirection("abc"), cogo_no_value);
}

TEST_F(UnitsTest, MalformedTextGivesAValueOrTheNoValueMark)
{
    // Whatever is typed, the answer is a finite number or the no-value mark.
    const char* const texts[] = { "..", "...", ".", "-", "--", "'", "''\"", "\"", "n", "nsew", "d", "dm",
        "_\xB0", "1/0", "1 2 3 4 5 6", "e", "1e999", "1e-999", "-.-.-", "0x1A", "inf", "nan", "  ",
        "\xB0\xB0", "s", "w", "12..", "ft", "mm", "usft" };
    for (int from : { 0, 1, 2, 3, 4, 5, 23 }) {
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            double value = units->ParseDistance(text, from, 0);
            EXPECT_TRUE(value == cogo_no_value || std::isfinite(value));
        }
    }
    for (int from : { 0, 6, 7, 8, 9, 10, 11, 12, 22 }) {
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            double value = units->ParseAngle(text, from, 0);
            EXPECT_TRUE(value == cogo_no_value || std::isfinite(value));
        }
    }
}

// ---------------------------------------------------------- point pairs

class UnitsPointPairTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        m_database = std::make_unique<CPointDatabase>();
        Add("100", 1000.0, 2000.0, 10.0);
        Add("200", 1040.0, 2030.0, 25.0); // 30 east, 40 north: 50 apart, azimuth atan2(30, 40)
        App().SetPointDatabase(m_database.get());
    }
    void TearDown() override
    {
        App().SetPointDatabase(nullptr);
        m_database.reset();
        UnitsTest::TearDown();
    }
    void Add(const char* id, double north, double east, double elevation)
    {
        auto point = std::make_unique<CCgPoint>(id);
        point->SetNorthing(north);
        point->SetEasting(east);
        point->SetElevation(elevation);
        m_database->AddPoint(std::move(point));
    }

    // atan(30 / 40) in degrees, with the library's pi.
    static constexpr double kAzimuth = 36.869897645843935;

private:
    std::unique_ptr<CPointDatabase> m_database;
};

TEST_F(UnitsPointPairTest, DistanceBetweenStoredPoints)
{
    EXPECT_NEAR(units->ParseDistance("100..200", 0, 0), 50.0, kTight);
    EXPECT_NEAR(units->ParseDistance("200..100", 0, 0), 50.0, kTight);
    EXPECT_NEAR(units->ParseDistance("100..200", 0, 2), 50.0 / 0.3048, kTight);
    // The scale factor turns the grid distance into a ground distance.
    cogo_set_scale_factor(0.9996);
    cogo_set_scale_factor_option(1);
    EXPECT_NEAR(units->ParseDistance("100..200", 0, 0), 50.020008003201276, kTight);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsPointPairTest, AzimuthBetweenStoredPoints)
{
    EXPECT_NEAR(units->ParseAngle("100..200", 0, 0), kAzimuth, 1e-9);
    EXPECT_NEAR(units->ParseAngle("200..100", 0, 0), kAzimuth + 180.0, 1e-9);
    EXPECT_NEAR(units->ParseAngle("100..200", 0, 12), kAzimuth / 0.9, 1e-9);
    units->SetDirectionType(1, 0); // south azimuths
    EXPECT_NEAR(units->ParseAngle("100..200", 0, 0), kAzimuth + 180.0, 1e-9);
    EXPECT_NEAR(units->ParseAngle("200..100", 0, 0), kAzimuth, 1e-9);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsPointPairTest, MissingPoints)
{
    // No second ID yet, or an unknown second point: 0 without a message.
    EXPECT_EQ(units->ParseDistance("100..", 0, 0), 0.0);
    EXPECT_EQ(units->ParseDistance("100..999", 0, 0), 0.0);
    EXPECT_EQ(units->ParseAngle("100..", 0, 0), 0.0);
    EXPECT_TRUE(boxes.boxes.empty());
    // An unknown first point: the no-value mark and the message.
    EXPECT_EQ(units->ParseDistance("999..200", 0, 0), cogo_no_value);
    EXPECT_EQ(units->ParseAngle("999..200", 0, 0), cogo_no_value);
    EXPECT_EQ(units->ParseDistance("..200", 0, 0), cogo_no_value);
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(UnitsTest, PointPairWithoutProjectShowsTheMessage)
{
    EXPECT_EQ(units->ParseDistance("100..200", 0, 0), cogo_no_value);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// ------------------------------------------------------------ round trips

TEST_F(UnitsTest, FormattedAnglesReadBackInTheirOwnUnit)
{
    struct Case {
        int unit, precision;
        double degrees;
    };
    const Case cases[] = {
        { 8, 0, 12.5125 },
        { 8, 2, 123.4567 },
        { 7, 4, 12.5125 },
        { 6, 6, 271.123456 },
        { 9, 5, -45.5125 },
        { 10, 5, 170.25 },
        { 11, 9, 12.5 },
        { 12, 6, 399.0 * 0.9 },
        { 8, 0, -12.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " as " << c.unit);
        CString text = units->FormatAngle(c.degrees, 0, 6, c.unit, c.precision);
        // The last field is rounded to the precision shown.
        double tolerance = c.unit == 7    ? 0.5e-4 / 60.0
            : c.unit >= 8 && c.unit <= 10 ? std::pow(10.0, -c.precision) / 3600.0
                                          : 1e-6;
        EXPECT_NEAR(units->ParseAngle(text, c.unit, 6), c.degrees, tolerance) << text.c_str();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsTest, FormattedDistancesReadBack)
{
    struct Case {
        int unit;
        double value; // in the unit
        double tolerance;
    };
    const Case cases[] = {
        { 1, 12.345, 1e-9 },
        { 2, 40.5, 1e-9 },
        { 4, 40.5, 1e-9 },
        { 23, 1234.0, 1e-9 },
        { 3, 5.0 + 6.375 / 12.0, 1e-9 },
        { 5, 12.0 + 11.0 / 12.0, 1e-9 },
        { 1, -7.25, 1e-9 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        units->SetDistanceUnits(c.unit, 0);
        CString text = units->FormatDistance(c.value, 0, 0, 0, 3);
        EXPECT_NEAR(units->ParseDistance(text, 0, 0), c.value, c.tolerance) << text.c_str();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace kw_units_parsing_test
using namespace kw_units_parsing_test;

namespace kw_units_parsing_test {

// A latitude or longitude typed with hemisphere letters, in DMS, packed
// DMS, gons or with degree, minute and second marks is read as the place
// it names, in a gon project as well; one beyond a pole or the date line,
// in whatever form, is refused with the range message.
TEST_F(UnitsTest, TypedLatitudesAndLongitudesInEveryFormReadTheirPlaceOrAreRefused)
{
    const double refused = cogo_no_value;
    const double place = 48.0 + 11.0 / 60.0 + 55.7 / 3600.0;
    const double east = 11.0 + 34.0 / 60.0 + 12.5 / 3600.0;
    const struct Case {
        const char* typed;
        int unit;
        double degrees;
    } cases[] = {
        { "N48 11 55.7", 9, 48.0 + 11.0 / 60.0 + 55.7 / 3600.0 },
        { "S33 52 04", 9, -(33.0 + 52.0 / 60.0 + 4.0 / 3600.0) },
        { "33 52 04 s", 9, -(33.0 + 52.0 / 60.0 + 4.0 / 3600.0) },
        { "48.115570", 9, 48.0 + 11.0 / 60.0 + 55.7 / 3600.0 },
        { "53.5g", 9, 53.5 * 0.9 },
        { "W122 25 09.8", 10, -(122.0 + 25.0 / 60.0 + 9.8 / 3600.0) },
        { "122 25 09.8 w", 10, -(122.0 + 25.0 / 60.0 + 9.8 / 3600.0) },
        { "E16 21 57.39", 10, 16.0 + 21.0 / 60.0 + 57.39 / 3600.0 },
        { "200g", 10, 180.0 },
        { "N90 00 00.0001", 9, refused },
        { "89 60 00.1", 9, refused },
        { "100.0002g", 9, refused },
        { "1.5708r", 9, refused },
        { "W180 00 00.1", 10, refused },
        { "179 59 60.1", 10, refused },
        { "200.0001g", 10, refused },
        // The letters of the unit marks are not hemisphere letters: the
        // seconds mark after the seconds of a text marked with minutes, the
        // "s" of "dms" and the "n" of "gon" (as the program writes gons). A
        // hemisphere letter anywhere else, either case, still names it.
        { "48d11m55.7s", 9, place },
        { "48d 11m 55.7s", 9, place },
        { "48D11M55.7S", 9, place },
        { "48d11m55.7sN", 9, place },
        { "N48d11m55.7s", 9, place },
        { "48d11m55.7sS", 9, -place },
        { "48d11m55.7s S", 9, -place },
        { "S48d11m55.7s", 9, -place },
        { "s 48d11m55.7s", 9, -place },
        { "48d11m55.7", 9, place },
        { "48d11m55.7 S", 9, -place },
        { "48 11 55.7 S", 9, -place },
        { "48 11 55.7s", 9, -place },
        { "48.115570dms", 9, place },
        { "48.115570dmsS", 9, -place },
        { "S48.115570dms", 9, -place },
        { "53.5gon", 9, 53.5 * 0.9 },
        { "53.5gon S", 9, -53.5 * 0.9 },
        { "53.5g s", 9, -53.5 * 0.9 },
        { "11d34m12.5s", 10, east },
        { "11d34m12.5sE", 10, east },
        { "11d34m12.5sW", 10, -east },
        { "W11d34m12.5s", 10, -east },
        { "11.341250dmsW", 10, -east },
        { "91d00m00.1s", 9, refused },
        { "90d00m00.1sS", 9, refused },
        { "180d00m00.1sW", 10, refused },
    };
    for (int project : { 8, 12, 6 }) {
        units->SetAngleUnit(project, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << " in project unit " << project);
            boxes.boxes.clear();
            const double read = units->ParseAngle(c.typed, c.unit, 6);
            if (c.degrees == refused) {
                EXPECT_EQ(read, refused);
                ASSERT_EQ(boxes.boxes.size(), 1u);
                EXPECT_NE(std::string(boxes.boxes[0].text).find("is out of range"), std::string::npos)
                    << boxes.boxes[0].text.c_str();
            } else {
                EXPECT_NEAR(read, c.degrees, 1e-9);
                EXPECT_TRUE(boxes.boxes.empty());
            }
        }
    }
}

} // namespace kw_units_parsing_test

namespace kw_units_parsing_test {

// In a direction the quadrant letters stay apart from the marks' letters:
// the seconds mark, the "s" of "dms" and the "n" of "gon".
TEST_F(UnitsTest, QuadrantLettersAreNeverTheMarksLetters)
{
    const double bearing = 45.0 + 30.0 / 60.0 + 15.0 / 3600.0;
    const struct Direction {
        const char* typed;
        double degrees;
    } directions[] = {
        { "45d30m15s", bearing },
        { "N45d30m15sE", bearing },
        { "S45d30m15sE", 180.0 - bearing },
        { "S45d30m15sW", 180.0 + bearing },
        { "n45d30m15sw", 360.0 - bearing },
        { "N45.3015dmsE", bearing },
        { "S45.3015dmsW", 180.0 + bearing },
        { "N50gonE", 45.0 },
        { "S50gonW", 225.0 },
    };
    units->SetAngleUnit(8, 0);
    for (const Direction& c : directions) {
        SCOPED_TRACE(c.typed);
        EXPECT_NEAR(units->ParseAngle(c.typed, 0, 6), c.degrees, 1e-9);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace kw_units_parsing_test
