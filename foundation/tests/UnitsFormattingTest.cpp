// Settings of the units object and the texts it makes of values. Expected
// texts are worked by hand from the unit definitions (1 ft = 0.3048 m,
// 1 US ft = 0.3048006096012192 m, 1 rad = 57.295779513082195 deg,
// 1 gon = 0.9 deg).
#include "UnitsTestFixture.h"

#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"

#include <cmath>
#include <limits>

namespace kw_units_formatting_test {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// ------------------------------------------------------------- settings

TEST_F(UnitsTest, StartsWithMetresDmsAndNorthAzimuths)
{
    // A new object, not the fixture's, so that the values are those the constructor gives. In the
    // calls below, flag 0 asks for the project's setting and flag 1 for the default kept beside
    // it.
    CUnitsSettings fresh;
    for (int flag : { 0, 1 }) {
        EXPECT_EQ(fresh.GetLengthUnit(flag), 1);
        EXPECT_EQ(fresh.GetAngleUnit(flag), 8);
        EXPECT_EQ(fresh.GetDirectionFormat(flag), 0);
        EXPECT_EQ(fresh.GetDistancePrecision(flag), 3);
        EXPECT_EQ(fresh.GetAnglePrecision(flag), 0);
    }
    EXPECT_EQ(fresh.GetAreaUnit(), 13);
    EXPECT_EQ(fresh.GetVolumeUnit(), 19);
    EXPECT_EQ(fresh.GetStationFormat(), 1);
    EXPECT_EQ(fresh.GetCoordinateOrder(), 1);
    EXPECT_TRUE(fresh.GetFoundPath().IsEmpty());
}

struct DistanceUnitCase {
    int code;
    // The library numbers its linear units differently from the program's codes: 2 is metres here
    // but international feet in `code`.
    int libraryUnit; // the COGO library's linear unit afterwards
    int areaUnit;
    int volumeUnit;
};

TEST_F(UnitsTest, ProjectDistanceUnitSetsLibraryUnitAreaAndVolume)
{
    // Start from metres so that every change (or its absence) shows.
    const DistanceUnitCase cases[] = {
        { 1, 2, 13, 19 }, // metres
        { 2, 0, 15, 20 }, // international feet
        { 3, 0, 15, 20 }, // ft-in: held in international feet
        { 4, 1, 17, 21 }, // US survey feet
        { 5, 1, 17, 21 }, // US ft-in: held in US survey feet
        { 23, 2, 13, 19 }, // millimetres: nothing else changes
    };
    for (const auto& c : cases) {
        // The reset matters most for the millimetre row. It expects 2, 13 and 19, the values that
        // metres leave behind; without the reset it would find 1, 17 and 21 from the US ft-in row
        // before it.
        units->SetDistanceUnits(1, 0);
        units->SetDistanceUnits(c.code, 0);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(units->GetLengthUnit(0), c.code);
        EXPECT_EQ(App().GetJobSettings()->linear_unit_index, c.libraryUnit);
        EXPECT_EQ(cogo_get_linear_units(), c.libraryUnit);
        EXPECT_EQ(units->GetVolumeUnit(), c.volumeUnit);
        // With millimetres the area unit is the stored one.
        EXPECT_EQ(units->GetAreaUnit(), c.areaUnit);
    }
}

TEST_F(UnitsTest, DefaultDistanceUnitOnlyStoresTheDefault)
{
    units->SetDistanceUnits(2, 1);
    EXPECT_EQ(units->GetLengthUnit(1), 2);
    EXPECT_EQ(units->GetLengthUnit(0), 1);
    EXPECT_EQ(cogo_get_linear_units(), 0); // library start value, untouched
    // As the project unit, feet would have made this 20. The 19 shows that the volume unit does
    // not follow the default distance unit.
    EXPECT_EQ(units->GetVolumeUnit(), 19);
}

TEST_F(UnitsTest, DirectionTypeSetsLibraryModeAndCode)
{
    struct Case {
        int type, mode, code;
    };
    // Type 0 is north azimuths, 1 south azimuths and 2 quadrant bearings. In these rows the input
    // code is the display mode plus one. Keep type 2 last: the checks after the loop expect the
    // mode 0 and code 1 that it leaves.
    const Case cases[] = { { 0, 1, 2 }, { 1, 2, 3 }, { 2, 0, 1 } };
    for (const auto& c : cases) {
        units->SetDirectionType(c.type, 0);
        EXPECT_EQ(units->GetDirectionFormat(0), c.type);
        EXPECT_EQ(App().GetJobSettings()->direction_mode, c.mode);
        EXPECT_EQ(App().GetJobSettings()->direction_code, c.code);
        EXPECT_EQ(cogo_get_direction_display_mode(), c.mode);
        EXPECT_EQ(cogo_get_direction_input_mode(), c.code);
    }
    // An unknown type leaves the record as it was.
    units->SetDirectionType(7, 0);
    // The type itself is stored even though it is unknown, so the getter gives 7 while the job's
    // mode and code still describe type 2. The two can therefore disagree after such a call.
    EXPECT_EQ(units->GetDirectionFormat(0), 7);
    EXPECT_EQ(App().GetJobSettings()->direction_mode, 0);
    EXPECT_EQ(App().GetJobSettings()->direction_code, 1);
    // The default changes nothing else.
    units->SetDirectionType(1, 1);
    EXPECT_EQ(units->GetDirectionFormat(1), 1);
    // Type 1 set for the project would have made this 3.
    EXPECT_EQ(App().GetJobSettings()->direction_code, 1);
}

TEST_F(UnitsTest, LibraryKeepsOutOfRangeDirectionSettingsAsZero)
{
    // The direction types use display modes 0 to 2 and input modes 1 to 3, so 3 and 4 lie one past
    // the top of their ranges and 0 one below the input range.
    cogo_set_direction_display_mode(3);
    cogo_set_direction_input_mode(0);
    EXPECT_EQ(cogo_get_direction_display_mode(), 0);
    EXPECT_EQ(cogo_get_direction_input_mode(), 0);
    cogo_set_direction_input_mode(4);
    EXPECT_EQ(cogo_get_direction_input_mode(), 0);
}

TEST_F(UnitsTest, NegativePrecisionTakesTheProjectUnitsDefault)
{
    units->SetDistanceUnits(2, 0);
    units->SetDistancePrecision(-1, 0);
    // With feet as the project unit, -1 comes back as 2, the default for feet, and not as the 3
    // that metres would give. The 5 set below with flag 1 is positive and is kept as given.
    EXPECT_EQ(units->GetDistancePrecision(0), 2);
    units->SetDistancePrecision(5, 1);
    EXPECT_EQ(units->GetDistancePrecision(1), 5);
    units->SetAngleUnit(11, 0);
    units->SetAnglePrecision(-3, 0);
    // Radians get seven decimals, because one radian is over 57 degrees and a decimal place is
    // worth that much more.
    EXPECT_EQ(units->GetAnglePrecision(0), 7);
    units->SetAngleUnit(7, 1);
    EXPECT_EQ(units->GetAngleUnit(1), 7);
    EXPECT_EQ(units->GetAngleUnit(0), 11);
}

TEST_F(UnitsTest, DefaultPrecisionsAndBaseUnits)
{
    struct Case {
        int code, distanceDecimals, angleDecimals, baseDistance, baseAngle;
    };
    // Both precision methods are asked about codes of the other kind too, which shows their
    // fallbacks: 3 decimals for a distance, 4 for an angle. A base of 0 means that the method
    // names none for that code. The ft-in codes 3 and 5 share the base of their plain foot, and
    // the degree forms 6, 7 and 8 share DMS, but the codes 9, 10 and 22 give 0.
    const Case cases[] = {
        { 1, 3, 4, 1, 0 },
        { 2, 2, 4, 2, 0 },
        { 3, 0, 4, 2, 0 },
        { 4, 2, 4, 4, 0 },
        { 5, 0, 4, 4, 0 },
        { 6, 3, 4, 0, 8 },
        { 7, 3, 2, 0, 8 },
        { 8, 3, 0, 0, 8 },
        { 9, 3, 5, 0, 0 },
        { 10, 3, 5, 0, 0 },
        { 11, 3, 7, 0, 11 },
        { 12, 3, 4, 0, 12 },
        { 22, 3, 4, 0, 0 },
        { 23, 2, 4, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(units->DefaultDistancePrecision(c.code), c.distanceDecimals);
        EXPECT_EQ(units->DefaultAnglePrecision(c.code), c.angleDecimals);
        EXPECT_EQ(CUnitsSettings::GetBaseDistanceUnit(c.code), c.baseDistance);
        EXPECT_EQ(CUnitsSettings::GetBaseAngleUnit(c.code), c.baseAngle);
    }
    // Code 0 is the project unit (metres, DMS).
    EXPECT_EQ(units->DefaultDistancePrecision(0), 3);
    EXPECT_EQ(units->DefaultAnglePrecision(0), 0);
}

// ------------------------------------------------------------- distances

struct DistanceCase {
    double value;
    // Style 0 writes a distance with its unit mark, style 1 a station. A unit of 0 is the
    // project's, and a precision of -1 takes the project's decimals, so the first row below shows
    // metres with three.
    int style, from, to, precision;
    const char* text;
};

TEST_F(UnitsTest, FormatDistanceTable)
{
    // Feet and inches are rounded to a sixteenth of an inch and the fraction is then reduced. For
    // 5.53125 ft, 0.53125 * 12 is 6.375 in, or 6 6/16, written 6 3/8. For 5.999 ft, 11.988 in
    // rounds to 12 in, which has to become another foot and not 5'12".
    const DistanceCase cases[] = {
        { 1234.5678, 0, 0, 0, -1, "1234.568m" }, { 2.0, 0, 1, 1, 0, "2m" },
        { -0.0004, 0, 0, 0, 3, "0.000m" }, // rounds to zero: no sign
        { -0.5, 0, 0, 0, 0, "0m" }, // "-0m" loses its sign too
        { -0.6, 0, 0, 0, 0, "-1m" }, { 1.0, 0, 1, 2, 6, "3.280840'" }, // 1 / 0.3048
        { 1.0, 0, 1, 4, 6, "3.280833'" }, // 1 / 0.3048006096012192
        { 1.5, 0, 1, 23, 0, "1500mm" }, { 1500.0, 0, 23, 1, 3, "1.500m" }, { 10.0, 0, 2, 1, 3, "3.048m" },
        { 5.5, 0, 2, 3, 3, "5'6\"" }, // precision ignored for ft-in
        { 5.53125, 0, 2, 3, 3, "5'6 3/8\"" },
        { 5.999, 0, 2, 3, 0, "6'0\"" }, // sixteenth carries into inch and foot
        { -5.5, 0, 2, 3, 0, "-5'6\"" }, { -0.001, 0, 2, 3, 0, "0'0\"" }, // rounds to zero: no sign
        { 1.2578125, 0, 4, 5, 0, "1'3 1/8\"" }, // 3/32" lies halfway: the larger sixteenth wins
        { 1.0 + 1.0 / 192.0, 0, 2, 3, 0, "1'0 1/16\"" }, { 12.0, 0, 1, 30, 3, "" }, // unknown unit
        { 12.0, 0, 30, 1, 3, "12.000m" }, // unknown source: taken as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(units->FormatDistance(c.value, c.style, c.from, c.to, c.precision), c.text);
    }
}

TEST_F(UnitsTest, FormatStationTable)
{
    struct Case {
        int format;
        double value;
        int precision;
        const char* text;
    };
    // Format 1 puts the plus before the last three whole digits, format 0 before the last two, and
    // format 2 writes a plain number. Rounding must come before the split: 99.996 with two
    // decimals is 100.00 and so 1+00.00, where splitting first would give 0+100.00. A minus stands
    // before the whole text, even when the part before the plus is zero.
    const Case cases[] = {
        { 1, 1234.5678, 3, "1+234.568" },
        { 1, 5.5, 3, "0+005.500" },
        { 1, 0.0, 0, "0+000" },
        { 1, 123456.0, 1, "123+456.0" },
        { 0, -12.3, 2, "-0+12.30" },
        { 0, 12345.6, 1, "123+45.6" },
        { 0, 99.996, 2, "1+00.00" },
        { 2, 1234.5, 1, "1234.5" },
        { 2, -3.25, 2, "-3.25" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The station format is independent of the length unit: the rows of format 0 split metres
        // at the hundred without converting them.
        units->SetStationFormat(c.format);
        EXPECT_STREQ(units->FormatDistance(c.value, 1, 0, 0, c.precision), c.text);
    }
}

TEST_F(UnitsTest, StationInFeetConvertsWithoutUnitMark)
{
    // A new units object has format 1, which would split at the thousand and write 0+328.08.
    units->SetStationFormat(0);
    // 100 m is 328.08398950... ft.
    EXPECT_STREQ(units->FormatDistance(100.0, 1, 1, 2, 2), "3+28.08");
}

TEST_F(UnitsTest, NoValueInfinityAndNaNFormatAsEmptyText)
{
    for (double value : { cogo_no_value, kInfinity, -kInfinity, kNotANumber }) {
        EXPECT_STREQ(units->FormatDistance(value, 0, 0, 0, -1), "");
        EXPECT_STREQ(units->FormatDistance(value, 1, 0, 0, -1), "");
        EXPECT_STREQ(units->FormatDistance(value, 0, 2, 3, -1), "");
        EXPECT_STREQ(units->FormatAngle(value, 0, 0, 0, -1), "");
        EXPECT_STREQ(units->FormatAngle(value, 1, 0, 8, -1), "");
        EXPECT_STREQ(units->FormatArea(value, 0, 0), "");
        EXPECT_STREQ(units->FormatVolume(value, 0, 0), "");
    }
    EXPECT_EQ(CUnitsSettings::IsValidNumber(kNotANumber), 0);
    EXPECT_EQ(CUnitsSettings::IsValidNumber(-kInfinity), 0);
    // The no-value mark is an ordinary finite number, so IsValidNumber accepts it. Code that must
    // leave out missing values has to test for the mark as well, or it would be shown as a
    // measurement.
    EXPECT_EQ(CUnitsSettings::IsValidNumber(cogo_no_value), 1);
}

// ---------------------------------------------------------------- angles

struct AngleCase {
    // Degree forms hold decimal degrees, even where `from` is DMS or packed; only the text is
    // split into fields. So 12.5125 is 12 degrees and 0.5125 * 60 = 30.75 minutes, which is 30
    // minutes 45 seconds.
    double value;
    int from, to, precision;
    const char* text;
};

TEST_F(UnitsTest, FormatAngleTable)
{
    // Whether a sign or hemisphere letter is negative depends on the value as shown, after
    // rounding. At three decimals -0.0006 becomes -0.001 and keeps its minus, while -1e-9 shows as
    // zero and loses it. The sign cannot be taken from the degrees field alone: -0.25 has 0 there
    // and must still read "-0" with 15 minutes. In the packed form the precision counts decimals
    // of the seconds, so 0 still leaves four digits after the point.
    const AngleCase cases[] = {
        { 12.5125, 0, 0, -1, "12" DEG "30'45\"" }, // project DMS, 0 decimals
        { 12.5125, 6, 8, 2, "12" DEG "30'45.00\"" },
        { 359.99999, 0, 8, 0, "0" DEG "00'00\"" }, // carries through to 360, which wraps
        { 29.9999999, 0, 8, 1, "30" DEG "00'00.0\"" }, { -12.5, 0, 8, 0, "-12" DEG "30'00\"" },
        { 1.0 / 3600.0 * 5.25, 0, 8, 2, "0" DEG "00'05.25\"" }, { 12.5125, 0, 7, 2, "12" DEG "30.75'" },
        { 12.999999, 0, 7, 2, "13" DEG "00.00'" }, { -0.25, 0, 7, 0, "-0" DEG "15'" },
        { 12.5125, 0, 6, 4, "12.5125" DEG },
        { -45.5, 0, 9, -1, "S45" DEG "30'00.00000\"" }, // latitude: 5 decimals by default
        { 45.5, 0, 9, 1, "N45" DEG "30'00.0\"" }, { 10.25, 0, 10, -1, "E10" DEG "15'00.00000\"" },
        { -10.25, 0, 10, 0, "W10" DEG "15'00\"" }, { 180.0, 0, 11, 7, "3.1415927rad" },
        { 1.0, 11, 6, 6, "57.295780" DEG }, { 90.0, 0, 12, 4, "100.0000gon" },
        { 100.0, 12, 6, 1, "90.0" DEG }, { 12.5125, 0, 22, 1, "12.30450" }, // packed DDD.MMSSs
        { 12.5125, 0, 22, 0, "12.3045" }, { -12.5, 0, 22, 0, "-12.3000" },
        { 12.0, 0, 30, 0, "" }, // unknown unit
        // An angle that rounds to zero shows no sign, whatever its unit.
        { -1e-9, 0, 8, 0, "0" DEG "00'00\"" }, { -0.0, 0, 6, 4, "0.0000" DEG },
        { -1e-9, 0, 7, 2, "0" DEG "00.00'" }, { -1e-9, 0, 22, 0, "0.0000" }, { -1e-12, 0, 11, 7, "0.0000000rad" },
        { -1e-9, 0, 12, 4, "0.0000gon" }, { -0.0000004, 0, 12, 6, "0.000000gon" },
        { -0.0006, 0, 6, 3, "-0.001" DEG }, { -0.0006, 0, 12, 3, "-0.001gon" },
        // A latitude or longitude that shows zero is on the equator or the
        // prime meridian: north and east.
        { -1e-9, 0, 9, -1, "N0" DEG "00'00.00000\"" }, { -1e-9, 0, 10, 0, "E0" DEG "00'00\"" },
        { -0.0, 0, 9, 1, "N0" DEG "00'00.0\"" }, { -0.0006 / 3600.0, 0, 10, 3, "W0" DEG "00'00.001\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(units->FormatAngle(c.value, 0, c.from, c.to, c.precision), c.text);
    }
}

TEST_F(UnitsTest, FormatAngleUsesProjectPrecision)
{
    units->SetAnglePrecision(1, 0);
    EXPECT_STREQ(units->FormatAngle(12.5125, 0, 0, 0, -1), "12" DEG "30'45.0\"");
    // Changing the unit keeps the precision set before. The 1 that gave 45.0 seconds now gives one
    // decimal of a degree, so 12.5125 shows as 12.5 and not with the four decimals that decimal
    // degrees have by default.
    units->SetAngleUnit(6, 0);
    EXPECT_STREQ(units->FormatAngle(12.5125, 0, 0, 0, -1), "12.5" DEG);
}

TEST_F(UnitsTest, FormatDirectionTable)
{
    struct Case {
        int directionType;
        double value;
        int to;
        const char* text;
    };
    // For bearings a quadrant includes the edge at which it begins: 90 belongs to south-east and
    // is written S90E, not N90E. The angle is measured from north or south, whichever the quadrant
    // names: 135 gives 180 - 135 = 45, 200 gives 200 - 180 = 20, and 315.5 gives 360 - 315.5 =
    // 44.5, or 44 degrees 30 minutes.
    const Case cases[] = {
        { 0, 450.0, 8, "90" DEG "00'00\"" }, // brought into one turn
        { 0, -90.0, 8, "270" DEG "00'00\"" },
        { 1, 30.0, 8, "30" DEG "00'00\"" }, // south azimuths are shown as given
        { 2, 30.0, 8, "N30" DEG "00'00\"E" }, { 2, 135.0, 8, "S45" DEG "00'00\"E" },
        { 2, 200.0, 8, "S20" DEG "00'00\"W" }, { 2, -90.0, 8, "N90" DEG "00'00\"W" }, // -90 is 270 first
        { 2, 315.5, 7, "N44" DEG "30'W" }, { 2, 90.0, 6, "S90" DEG "E" }, // 90 starts the south-east quadrant
        { 2, 150.0, 12, "S33gonE" }, // 150 deg = 166.67 gon; bearing 30 deg = 33.33 gon
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetDirectionType(c.directionType, 0);
        // Style 1 marks the value as a direction, which is brought into one turn and written by
        // the direction type. With style 0 a negative angle keeps its minus, as -12.5 does in the
        // angle table.
        EXPECT_STREQ(units->FormatAngle(c.value, 1, 6, c.to, 0), c.text);
    }
}

// A direction a hair off a quadrant's edge shows as that edge: the text
// and its quadrant letters are those of the edge itself, never "N0 W" or
// a full turn.
TEST_F(UnitsTest, DirectionThatShowsAsAnEdgeIsWrittenAsThatEdge)
{
    struct Case {
        int directionType;
        double value; // degrees
        int to, precision;
        const char* text;
    };
    // Values are passed in degrees, so the gon rows scale their offsets by this. -0.0006 * gon is
    // 0.0006 gon below north, or 399.9994 gon, which shows as 399.999 with three decimals.
    const double gon = 0.9; // one gon in degrees
    // Wrapping alone is not enough: -0.00001 becomes 359.99999, which four decimals would round to
    // 360.0000, so the rounded value has to be wrapped again. Bearings need the same care with
    // their letters. 89.99999 lies in the north-east quadrant but shows as 90 in whole seconds, so
    // it takes the S and E of an exact 90. At 179.9994 three decimals still show 0.001, and the
    // south-east letters stay.
    const Case cases[] = {
        // Azimuths a hair below north show as zero, not a full turn.
        { 0, -0.00001 * gon, 12, 4, "0.0000gon" }, { 0, -0.00001, 6, 4, "0.0000" DEG },
        { 0, -0.00001, 8, 0, "0" DEG "00'00\"" }, { 0, -1e-9, 11, 7, "0.0000000rad" },
        { 0, -0.00001, 22, 0, "0.0000" },
        // ...and a value that shows nonzero keeps its place below north.
        { 0, -0.0006 * gon, 12, 3, "399.999gon" }, { 0, -0.0006, 6, 3, "359.999" DEG },
        // Bearings: the quadrant letters are those of the edge shown.
        { 2, -0.00001, 8, 0, "N0" DEG "00'00\"E" }, { 2, -0.00001 * gon, 12, 4, "N0.0000gonE" },
        { 2, -0.00001, 6, 4, "N0.0000" DEG "E" }, { 2, 180.0 - 0.00001, 8, 0, "S0" DEG "00'00\"W" },
        { 2, 180.0, 8, 0, "S0" DEG "00'00\"W" }, { 2, 90.0 - 0.00001, 8, 0, "S90" DEG "00'00\"E" },
        { 2, 270.0 - 0.00001, 8, 0, "N90" DEG "00'00\"W" },
        // A bearing that shows nonzero keeps its quadrant.
        { 2, -0.0006 / 3600.0, 8, 3, "N0" DEG "00'00.001\"W" }, { 2, 180.0 - 0.0006, 6, 3, "S0.001" DEG "E" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetDirectionType(c.directionType, 0);
        EXPECT_STREQ(units->FormatAngle(c.value, 1, 6, c.to, c.precision), c.text);
    }
}

TEST_F(UnitsTest, SplitDegreesRoundsTheLastFieldWithCarry)
{
    double sign, degrees, minutes, seconds;
    CUnitsSettings::SplitDegrees(-12.5125, 0, &sign, &degrees, &minutes, &seconds);
    // The sign comes back apart from the fields, which stay positive, so a caller can still write
    // the minus of an angle whose degrees are 0.
    EXPECT_EQ(sign, -1.0);
    EXPECT_EQ(degrees, 12.0);
    EXPECT_EQ(minutes, 30.0);
    EXPECT_EQ(seconds, 45.0);

    // The 0.99999 degree is 59 minutes 59.964 seconds. Rounding gives 60 seconds, which carries
    // into the minutes, then into the degrees, and the resulting 360 turns to 0.
    CUnitsSettings::SplitDegrees(359.99999, 0, &sign, &degrees, &minutes, &seconds);
    EXPECT_EQ(degrees, 0.0);
    EXPECT_EQ(minutes, 0.0);
    EXPECT_EQ(seconds, 0.0);

    // Without seconds the minutes take the decimals.
    CUnitsSettings::SplitDegrees(10.25, 2, &sign, &degrees, &minutes, nullptr);
    EXPECT_EQ(degrees, 10.0);
    EXPECT_NEAR(minutes, 15.0, 1e-12);

    // Negative decimals: no rounding at all.
    CUnitsSettings::SplitDegrees(10.0 + 1.0 / 60.0 + 1.5 / 3600.0, -1, &sign, &degrees, &minutes, &seconds);
    EXPECT_EQ(minutes, 1.0);
    // Seconds left unrounded carry the floating-point error of the sum above, so they are compared
    // with a tolerance, unlike the rounded 45 in the first case.
    EXPECT_NEAR(seconds, 1.5, 1e-9);
}

TEST_F(UnitsTest, SplitFeetInchesToSixteenths)
{
    struct Case {
        double value;
        int sign, feet, inches, numerator, denominator;
    };
    // The fraction is in lowest terms, but a numerator of 0 keeps the denominator 16. For 5.53125
    // the 6/16 comes back as 3 and 8. The sign is separate here too: -2.25 gives -1 with 2 feet
    // and 3 inches.
    const Case cases[] = {
        { 5.5, 1, 5, 6, 0, 16 },
        { 5.53125, 1, 5, 6, 3, 8 },
        { 5.999, 1, 6, 0, 0, 16 },
        { -2.25, -1, 2, 3, 0, 16 },
        { 0.5 / 12.0 * 1.5, 1, 0, 0, 3, 4 }, // 0.75 inch
        { 1.0 + 7.0 / 16.0 / 12.0, 1, 1, 0, 7, 16 },
        { 1.2578125, 1, 1, 3, 1, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        int sign, feet, inches, numerator, denominator;
        CUnitsSettings::SplitFeetInches(c.value, &sign, &feet, &inches, &numerator, &denominator);
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(feet, c.feet);
        EXPECT_EQ(inches, c.inches);
        EXPECT_EQ(numerator, c.numerator);
        EXPECT_EQ(denominator, c.denominator);
    }
}

// ----------------------------------------------------- areas and volumes

TEST_F(UnitsTest, FormatAreaAndVolumeTable)
{
    struct Case {
        double value;
        int from, to;
        const char* text;
    };
    // These rows show three decimals whatever the unit. Codes 15 and 17 both write SqFt, and 16
    // and 18 both write Acre, although one of each pair rests on the international foot and the
    // other on the US survey foot, so the text alone does not tell them apart.
    const Case areas[] = {
        { 1234.56789, 0, 0, "1234.568m" SQ },
        { 10000.0, 13, 14, "1.000ha" },
        { 1.0, 13, 15, "10.764SqFt" }, // 1 / 0.3048^2 = 10.7639
        { 4046.8564224, 13, 16, "1.000Acre" }, // 43560 * 0.3048^2
        { 2.5, 18, 18, "2.500Acre" },
        { 1.0, 17, 17, "1.000SqFt" },
        { 1.0, 13, 30, "" },
        // A value that rounds to zero shows no sign.
        { -0.0004, 0, 0, "0.000m" SQ },
        { -1e-12, 13, 14, "0.000ha" },
        { -0.0006, 0, 0, "-0.001m" SQ },
    };
    for (const auto& c : areas) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(units->FormatArea(c.value, c.from, c.to), c.text);
    }
    // Volumes show one decimal, so -0.04 rounds to an unsigned zero and -0.06 to -0.1. Code 13 is
    // an area unit, which FormatVolume answers with empty text as it would an unknown one.
    const Case volumes[] = {
        { 1.0, 0, 0, "1.0 m" CUBE },
        { 1.0, 19, 20, "35.3 CubeFt(Intl)" }, // 1 / 0.3048^3 = 35.3147
        { 100.0, 21, 21, "100.0 CubeFt(US)" },
        { 1.0, 19, 13, "" },
        { -0.04, 0, 0, "0.0 m" CUBE },
        { -1e-13, 19, 20, "0.0 CubeFt(Intl)" },
        { -0.06, 0, 0, "-0.1 m" CUBE },
    };
    for (const auto& c : volumes) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(units->FormatVolume(c.value, c.from, c.to), c.text);
    }
}

TEST_F(UnitsTest, AreaAndVolumeDefaultToTheUnitsOfTheDistanceUnit)
{
    units->SetDistanceUnits(2, 0);
    // The value is already in the project's area unit, which feet have made 15, so a `from` of 0
    // means square feet and nothing is scaled. With metres still in force the same call would
    // write square metres.
    EXPECT_STREQ(units->FormatArea(43560.0, 0, 0), "43560.000SqFt");
    EXPECT_STREQ(units->FormatArea(43560.0, 0, 16), "1.000Acre");
    EXPECT_STREQ(units->FormatVolume(27.0, 0, 0), "27.0 CubeFt(Intl)");
}

// ------------------------------------------------ coordinates and labels

TEST_F(UnitsTest, AxisLabelTable)
{
    struct Case {
        int order, axis, style;
        const char* text;
    };
    // The order decides which name an axis index gets: axis 0 is north in order 1, east in order 2
    // and X in order 3. The last three rows step past the known orders, axes and styles in turn,
    // and each gives empty text.
    const Case cases[] = {
        { 1, 0, 0, "North" },
        { 1, 1, 0, "East" },
        { 1, 2, 0, "Elev" },
        { 1, 0, 1, "Northing" },
        { 1, 1, 1, "Easting" },
        { 1, 2, 1, "Elevation" },
        { 1, 0, 2, "N" },
        { 1, 1, 2, "E" },
        { 1, 2, 2, "H" },
        { 2, 0, 0, "East" },
        { 2, 1, 1, "Northing" },
        { 2, 2, 2, "H" },
        { 3, 0, 0, "X" },
        { 3, 1, 1, "Y" },
        { 3, 2, 2, "Z" },
        { 4, 0, 0, "" },
        { 1, 3, 0, "" },
        { 1, 0, 3, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetCoordinateOrder(c.order);
        EXPECT_STREQ(units->GetAxisLabel(c.axis, c.style, 0, -1), c.text);
    }
    units->SetCoordinateOrder(1);
    EXPECT_STREQ(units->GetAxisLabel(0, 2, 1, -1), "N:");
    // The third argument adds the colon and the fourth is a least width, filled with blanks on the
    // right: "East:" has five characters and gets three more to make eight. A width of -1 adds
    // none.
    EXPECT_STREQ(units->GetAxisLabel(1, 0, 1, 8), "East:   ");
    EXPECT_STREQ(units->GetAxisLabel(1, 1, 0, 3), "Easting"); // never cut
}

TEST_F(UnitsTest, FormatCoordinateFollowsTheOrder)
{
    // The arguments are north, east and elevation whatever the order. The order is applied when an
    // axis is formatted, so it can change below without the coordinate being set again.
    units->SetCoordinate(1000.0, 2000.0, 50.0);
    units->SetCoordinateOrder(1);
    EXPECT_STREQ(units->FormatCoordinate(0, 0, 0, 2), "1000.00m");
    EXPECT_STREQ(units->FormatCoordinate(1, 0, 0, 2), "2000.00m");
    EXPECT_STREQ(units->FormatCoordinate(2, 0, 0, 2), "50.00m");
    units->SetCoordinateOrder(3);
    // X is east and Y is north, so order 3 swaps the first two values compared with order 1.
    EXPECT_STREQ(units->FormatCoordinate(0, 0, 0, 2), "2000.00m");
    EXPECT_STREQ(units->FormatCoordinate(1, 0, 0, 2), "1000.00m");
    // An unknown axis, or an unknown order as below, formats as zero with a unit mark. It is not
    // empty like the label, so a caller cannot tell it from a real zero coordinate.
    EXPECT_STREQ(units->FormatCoordinate(3, 0, 0, 2), "0.00m");
    EXPECT_STREQ(units->FormatCoordinate(1, 1, 2, 1), "3280.8'"); // 1000 / 0.3048
    units->SetCoordinateOrder(9);
    EXPECT_STREQ(units->FormatCoordinate(0, 0, 0, 2), "0.00m");
}

TEST_F(UnitsTest, CoordinateFromPointAndRecord)
{
    cogo_point_rec rec;
    cogo_point_init(&rec);
    rec.north = 10.0;
    rec.east = 20.0;
    rec.elevation = 30.0;
    units->SetCoordinateFromRecord(&rec);
    EXPECT_EQ(units->GetCoordinateNorth(), 10.0);
    EXPECT_EQ(units->GetCoordinateEast(), 20.0);
    EXPECT_EQ(units->GetCoordinateElevation(), 30.0);
    units->SetCoordinateFromRecord(nullptr); // ignored
    EXPECT_EQ(units->GetCoordinateNorth(), 10.0);
}

TEST_F(UnitsTest, StoreAxesByOrder)
{
    cogo_point_rec rec;
    cogo_point_init(&rec);
    units->SetCoordinateOrder(1);
    // Values are stored by their place in the coordinate order, either in a record or, when that
    // is null, through separate pointers. North comes first in order 1, so 1.0 goes to rec.north.
    units->StoreFirstAxis(1.0, &rec, nullptr, nullptr);
    units->StoreSecondAxis(2.0, &rec, nullptr, nullptr);
    units->StoreThirdAxis(3.0, &rec, nullptr);
    EXPECT_EQ(rec.north, 1.0);
    EXPECT_EQ(rec.east, 2.0);
    EXPECT_EQ(rec.elevation, 3.0);

    double north = 0.0, east = 0.0, elevation = 0.0;
    units->SetCoordinateOrder(2);
    units->StoreFirstAxis(4.0, nullptr, &north, &east);
    units->StoreSecondAxis(5.0, nullptr, &north, &east);
    units->StoreThirdAxis(6.0, nullptr, &elevation);
    EXPECT_EQ(east, 4.0);
    EXPECT_EQ(north, 5.0);
    EXPECT_EQ(elevation, 6.0);

    // A missing target or an unknown order stores nothing (and does not crash).
    units->StoreFirstAxis(7.0, nullptr, &north, nullptr);
    // Order 2 is still in force, so the first axis is east, whose pointer is null. The 7.0 must be
    // dropped and not put in north instead.
    EXPECT_EQ(north, 5.0);
    // The 5, 4 and 6 stored under order 2 must survive the calls with an unknown order, the
    // elevation included, although its axis is the same in the known orders used here.
    units->SetCoordinateOrder(0);
    units->StoreFirstAxis(8.0, nullptr, &north, &east);
    units->StoreThirdAxis(8.0, nullptr, &elevation);
    EXPECT_EQ(north, 5.0);
    EXPECT_EQ(east, 4.0);
    EXPECT_EQ(elevation, 6.0);
}

} // namespace kw_units_formatting_test
using namespace kw_units_formatting_test;
