// One line of an ASCII coordinate file: how the writer formats a point and
// how the reader takes a line apart, in every layout, with the lines other
// programs and people write.
#include "exchange/AsciiCoordinateFile.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr double kUnset = cogo_no_value;

AsciiCoordinateFormat Format(int layout, char delimiter, int order = 1)
{
    AsciiCoordinateFormat format;
    format.layout = layout;
    format.delimiter = delimiter;
    format.coordinateOrder = order;
    return format;
}

cogo_point_rec Point(const char* id, double north, double east, double elevation, const char* code = "",
    const char* note = "")
{
    cogo_point_rec point;
    cogo_point_init(&point);
    std::strcpy(point.id, id);
    point.north = north;
    point.east = east;
    point.elevation = elevation;
    std::strcpy(point.code, code);
    std::strcpy(point.note, note);
    return point;
}

std::string Written(const cogo_point_rec& point, const AsciiCoordinateFormat& format, int precision,
    const AsciiGnssValues* gnss = nullptr)
{
    std::string out;
    AppendAsciiCoordinateLine(out, point, gnss, format, precision);
    return out;
}

AsciiCoordinateLine Read(const std::string& line, const AsciiCoordinateFormat& format)
{
    AsciiCoordinateLine parsed;
    ParseAsciiCoordinateLine(line, format, parsed);
    return parsed;
}

TEST(AsciiCoordinateLine, WriterFollowsTheCoordinateOrderAndPrecision)
{
    const cogo_point_rec p1 = Point("P1", 5000, 1000, 12.3456, "FENCE");
    const cogo_point_rec noted = Point("P2", 5000, 1000, 12.3456, "FENCE", "gate");
    const cogo_point_rec noteOnly = Point("P3", 5000, 1000, 12.3456, "", "N");
    const cogo_point_rec noElevation = Point("P4", 5000, 1000, kUnset, "X");
    const AsciiGnssValues gnss { 52.5, 13.4, 101.25, 0.01, 0.02, 0.03 };
    struct Case {
        const cogo_point_rec* point;
        AsciiCoordinateFormat format;
        int precision;
        const AsciiGnssValues* gnss;
        const char* line;
    } cases[] = {
        { &p1, Format(3, ','), 3, nullptr, "P1,5000.000,1000.000,12.346,FENCE\r\n" },
        { &p1, Format(3, ',', 2), 3, nullptr, "P1,1000.000,5000.000,12.346,FENCE\r\n" },
        { &p1, Format(3, ',', 3), 3, nullptr, "P1,1000.000,5000.000,12.346,FENCE\r\n" },
        { &p1, Format(3, ' '), 0, nullptr, "P1 5000 1000 12 FENCE\r\n" },
        { &noted, Format(2, ','), 1, nullptr, "P2,5000.0,1000.0,12.3,FENCE:gate\r\n" },
        { &noteOnly, Format(3, ','), 2, nullptr, "P3,5000.00,1000.00,12.35,:N\r\n" },
        { &noElevation, Format(3, ','), 3, nullptr, "P4,5000.000,1000.000,-99999999.000,X\r\n" },
        { &noted, Format(1, ','), 3, nullptr, "P2,5000.000,1000.000,12.346,FENCE,gate,,,,,,\r\n" },
        { &p1, Format(0, ','), 2, &gnss,
            "P1,5000.00,1000.00,12.35,FENCE,,52.50000000000,13.40000000000,101.25,0.01,0.02,0.03\r\n" },
        { &p1, Format(1, ' '), 6, nullptr, "P1 5000.000000 1000.000000 12.345600 FENCE       \r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Written(*c.point, c.format, c.precision, c.gnss), c.line);
    }
}

TEST(AsciiCoordinateLine, HeadersNameNorthingBeforeEastingWhateverTheOrder)
{
    EXPECT_EQ(FormatAsciiHeader(Format(2, ',', 2)), "ID,Northing,Easting,Elevation,Description:Note\r\n");
    EXPECT_EQ(FormatAsciiHeader(Format(0, ' ')),
        "ID Northing Easting Elevation Description Note Latitude Longitude EllipsoidalHeight LatitudeStdDev "
        "LongitudeStdDev HeightStdDev\r\n");
    EXPECT_EQ(FormatAsciiHeader(Format(1, ',')), "");
    EXPECT_EQ(FormatAsciiHeader(Format(3, ',')), "");
}

TEST(AsciiCoordinateLine, StandardLinesAsPeopleWriteThem)
{
    struct Case {
        const char* line;
        char delimiter;
        bool bad;
        double north, east, elevation;
        const char* code;
        const char* note;
    } cases[] = {
        { "12,100.5,200.5,fence post", ',', false, 100.5, 200.5, kUnset, "fence post", "" },
        { "12 100.5 200.5 fence post", ' ', false, 100.5, 200.5, kUnset, "fence post", "" },
        { "12,100.5,200.5,3.25,post, west side:gate", ',', false, 100.5, 200.5, 3.25, "post, west side", "gate" },
        { "12,100.5,200.5,3.25,:N", ',', false, 100.5, 200.5, 3.25, "N", "" },
        { "12,100.5,200.5,.,D", ',', false, 100.5, 200.5, kUnset, "D", "" },
        { "12,100.5,200.5,-99999999.000,D", ',', false, 100.5, 200.5, kUnset, "D", "" },
        { "12,+100.5,200.5,3,D", ',', true, kUnset, 200.5, 3, "D", "" },
        { "12,1.005e2,200.5,3,D", ',', true, kUnset, 200.5, 3, "D", "" },
        // Runs of spaces count as one delimiter, so do trailing ones.
        { "  12    100.5   200.5   3   D  ", ' ', false, 100.5, 200.5, 3, "D", "" },
        { "12,100.5,200.5,3,D,,,", ',', false, 100.5, 200.5, 3, "D", "" },
        // The description keeps a '~' before the note.
        { "12,100.5,200.5,3,CL~2:kerb", ',', false, 100.5, 200.5, 3, "CL~2", "kerb" },
        { "12,100.5,200.5,3,a~b", ',', false, 100.5, 200.5, 3, "a~b", "" },
        { "\"12\",100.5,200.5,3,\"D\"", ',', false, 100.5, 200.5, 3, "D", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const AsciiCoordinateLine parsed = Read(c.line, Format(3, c.delimiter));
        EXPECT_EQ(parsed.bad, c.bad);
        EXPECT_STREQ(parsed.point.id, "12");
        EXPECT_DOUBLE_EQ(parsed.point.north, c.north);
        EXPECT_DOUBLE_EQ(parsed.point.east, c.east);
        EXPECT_DOUBLE_EQ(parsed.point.elevation, c.elevation);
        EXPECT_STREQ(parsed.point.code, c.code);
        EXPECT_STREQ(parsed.point.note, c.note);
    }
}

TEST(AsciiCoordinateLine, LinesTheImportReports)
{
    struct Case {
        const char* line;
        int layout;
    } cases[] = {
        { "12,100.5", 3 }, // two fields
        { "12,100.5", 1 },
        { "12,north,200.5,3", 3 },
        { "12,100.5,east,3", 2 },
        { "123456789012345678901234567890123,1,2,3,D", 3 }, // 33-character ID
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const AsciiCoordinateLine parsed = Read(c.line, Format(c.layout, ','));
        EXPECT_TRUE(parsed.bad || parsed.fields < 3);
    }
    // An Extended line takes a coordinate that is not a number as none.
    const AsciiCoordinateLine extended = Read("12,north,200.5,3", Format(1, ','));
    EXPECT_FALSE(extended.bad);
    EXPECT_DOUBLE_EQ(extended.point.north, kUnset);
    EXPECT_DOUBLE_EQ(extended.point.east, 200.5);
}

TEST(AsciiCoordinateLine, ExtendedEmptyFieldsKeepTheirPlaces)
{
    const AsciiCoordinateLine noGnss = Read("P1,10,20,,,note,,,,,", Format(1, ','));
    EXPECT_FALSE(noGnss.bad);
    EXPECT_DOUBLE_EQ(noGnss.point.north, 10);
    EXPECT_DOUBLE_EQ(noGnss.point.east, 20);
    EXPECT_DOUBLE_EQ(noGnss.point.elevation, kUnset);
    EXPECT_STREQ(noGnss.point.code, "");
    EXPECT_STREQ(noGnss.point.note, "note");
    EXPECT_FALSE(noGnss.HasGeodetic());
    EXPECT_DOUBLE_EQ(noGnss.gnss.latitude, kUnset);

    // Geodetic values only: the grid position comes from the conversion.
    const AsciiCoordinateLine geodetic
        = Read("G7,x,y,,GPS,,52.50000000000,13.40000000000,100.000,0.010,0.010,0.020", Format(1, ','));
    EXPECT_TRUE(geodetic.NeedsGridFromGeodetic());
    EXPECT_DOUBLE_EQ(geodetic.gnss.latitude, 52.5);
    EXPECT_DOUBLE_EQ(geodetic.gnss.longitude, 13.4);
    EXPECT_DOUBLE_EQ(geodetic.gnss.height, 100.0);
    EXPECT_DOUBLE_EQ(geodetic.gnss.heightStdDev, 0.02);
    EXPECT_STREQ(geodetic.point.code, "GPS");

    // A latitude without longitude is no position.
    EXPECT_FALSE(Read("G8,,,,,,52.5,,100,,,", Format(1, ',')).HasGeodetic());
}

TEST(AsciiCoordinateLine, PaddingPutsASpaceBetweenAdjacentCommas)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "a,,b", "a, ,b" },
        { "a,,,b", "a, , ,b" },
        { "a,b,,,", "a,b, , ," },
        { "a,b", "a,b" },
        { ",,", ",," },
        { "", "" },
    };
    for (const Case& c : cases) {
        std::string line = c.in;
        PadEmptyAsciiFields(line);
        EXPECT_EQ(line, c.out) << c.in;
    }
}

TEST(AsciiCoordinateLine, LongTextsAreCutToTheRecord)
{
    const std::string description(100, 'd');
    const std::string note(50, 'n');
    const AsciiCoordinateLine extended
        = Read("P1,1,2,3," + description + "," + note + ",,,,,,", Format(1, ','));
    EXPECT_FALSE(extended.bad);
    EXPECT_EQ(std::string(extended.point.code), description.substr(0, 65));
    EXPECT_EQ(std::string(extended.point.note), note.substr(0, 32));

    const AsciiCoordinateLine standard = Read("P1,1,2,3,abc:" + note, Format(3, ','));
    EXPECT_STREQ(standard.point.code, "abc");
    EXPECT_EQ(std::string(standard.point.note), note.substr(0, 32));
}

TEST(AsciiCoordinateLine, LineEndsMarksAndCodePagesOfOtherSystems)
{
    struct Case {
        const char* raw;
        bool first;
        const char* text;
    } cases[] = {
        { "P1,1,2\r\n", false, "P1,1,2" },
        { "P1,1,2\n", false, "P1,1,2" },
        { "P1,1,2", false, "P1,1,2" },
        { "\xEF\xBB\xBFP1,1,2\r\n", true, "P1,1,2" },
        // UTF-8 and Windows-1252 degree signs both end as 0xB0.
        { "P1,1,2,3,45\xC2\xB0 bend\r\n", false, "P1,1,2,3,45\xB0 bend" },
        { "P1,1,2,3,45\xB0 bend\r\n", false, "P1,1,2,3,45\xB0 bend" },
    };
    for (const Case& c : cases) {
        std::string line = c.raw;
        NormaliseAsciiLine(line, c.first);
        EXPECT_EQ(line, c.text) << c.raw;
    }
}

TEST(AsciiCoordinateLine, AnyBytesReadWithoutHarm)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    bytes += std::string(3, '\0') + ",,,, ,1,2,3";
    for (int layout = 0; layout < 4; ++layout)
        for (char delimiter : { ',', ' ' }) {
            const AsciiCoordinateLine parsed = Read(bytes, Format(layout, delimiter));
            EXPECT_LE(std::strlen(parsed.point.id), 32u);
            EXPECT_LE(std::strlen(parsed.point.code), 65u);
            EXPECT_LE(std::strlen(parsed.point.note), 32u);
        }
}

} // namespace
