// One line of an ASCII coordinate file: how the writer formats a point and
// how the reader takes a line apart, in every layout, with the lines other
// programs and people write.
#include "exchange/AsciiCoordinateFile.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kw_ascii_coordinate_line_test {

// Stands for a coordinate or elevation that a line does not give. It is an ordinary number, not a
// NaN, so the tests can compare it with EXPECT_DOUBLE_EQ; in a file it appears as -99999999.000.
constexpr double kAsciiUnset = cogo_no_value;

// The layouts go by number in these tests: 0 is Extended with a header, 1 Extended, 2 Standard
// with a header and 3 Standard. Order 1 puts the northing first in a line; 2 and 3 put the easting
// first.
AsciiCoordinateFormat AsciiFormat(int layout, char delimiter, int order = 1)
{
    AsciiCoordinateFormat format;
    format.layout = layout;
    format.delimiter = delimiter;
    format.coordinateOrder = order;
    return format;
}

// The texts are copied with strcpy, so a caller must pass ones that fit the record's arrays. The
// tests below expect the reader to keep at most 32 characters of an ID, 65 of a description and 32
// of a note.
cogo_point_rec AsciiPoint(const char* id, double north, double east, double elevation, const char* code = "",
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

// Without GNSS values the Extended layouts still write the six geodetic fields, but empty. The
// result includes the CR LF.
std::string AsciiWritten(const cogo_point_rec& point, const AsciiCoordinateFormat& format, int precision,
    const AsciiGnssValues* gnss = nullptr)
{
    std::string out;
    AppendAsciiCoordinateLine(out, point, gnss, format, precision);
    return out;
}

// Takes a line without its line end and hands back whatever was parsed, refused lines included;
// each test looks at the bad flag or the field count itself.
AsciiCoordinateLine AsciiRead(const std::string& line, const AsciiCoordinateFormat& format)
{
    AsciiCoordinateLine parsed;
    ParseAsciiCoordinateLine(line, format, parsed);
    return parsed;
}

// Standard layouts join the two texts as "description:note" and leave out the colon when there is
// no note. Extended ones give the note a field of its own and end with six geodetic fields, so a
// point without GNSS values ends in six bare delimiters.
TEST(AsciiCoordinateLine, WriterFollowsTheCoordinateOrderAndPrecision)
{
    const cogo_point_rec p1 = AsciiPoint("P1", 5000, 1000, 12.3456, "FENCE");
    const cogo_point_rec noted = AsciiPoint("P2", 5000, 1000, 12.3456, "FENCE", "gate");
    const cogo_point_rec noteOnly = AsciiPoint("P3", 5000, 1000, 12.3456, "", "N");
    const cogo_point_rec noElevation = AsciiPoint("P4", 5000, 1000, kAsciiUnset, "X");
    const cogo_point_rec commaNote = AsciiPoint("P5", 5000, 1000, 12.3456, "post, west", "6\" pipe");
    // At three decimals -0.0004 rounds to zero and must lose its sign, while -0.0006 rounds to
    // -0.001 and must keep it.
    const cogo_point_rec nearZero = AsciiPoint("P6", -0.0004, -0.0006, -0.00001, "");
    // The three deviations differ so that swapped columns would show. Latitude and longitude come
    // out with 11 decimals whatever the precision; the height and the deviations follow it, here
    // with two.
    const AsciiGnssValues gnss { 52.5, 13.4, 101.25, 0.01, 0.02, 0.03 };
    struct Case {
        const cogo_point_rec* point;
        AsciiCoordinateFormat format;
        int precision;
        const AsciiGnssValues* gnss;
        const char* line;
    } cases[] = {
        { &p1, AsciiFormat(3, ','), 3, nullptr, "P1,5000.000,1000.000,12.346,FENCE\r\n" },
        // A value a hair below zero is written as zero, without a sign.
        { &nearZero, AsciiFormat(3, ','), 3, nullptr, "P6,0.000,-0.001,0.000,\r\n" },
        { &p1, AsciiFormat(3, ',', 2), 3, nullptr, "P1,1000.000,5000.000,12.346,FENCE\r\n" },
        { &p1, AsciiFormat(3, ',', 3), 3, nullptr, "P1,1000.000,5000.000,12.346,FENCE\r\n" },
        { &p1, AsciiFormat(3, ' '), 0, nullptr, "P1 5000 1000 12 FENCE\r\n" },
        { &noted, AsciiFormat(2, ','), 1, nullptr, "P2,5000.0,1000.0,12.3,FENCE:gate\r\n" },
        { &noteOnly, AsciiFormat(3, ','), 2, nullptr, "P3,5000.00,1000.00,12.35,:N\r\n" },
        { &noElevation, AsciiFormat(3, ','), 3, nullptr, "P4,5000.000,1000.000,-99999999.000,X\r\n" },
        { &noted, AsciiFormat(1, ','), 3, nullptr, "P2,5000.000,1000.000,12.346,FENCE,gate,,,,,,\r\n" },
        { &p1, AsciiFormat(0, ','), 2, &gnss,
            "P1,5000.00,1000.00,12.35,FENCE,,52.50000000000,13.40000000000,101.25,0.01,0.02,0.03\r\n" },
        // Separated by spaces an empty text keeps its place in quotes.
        { &p1, AsciiFormat(1, ' '), 6, nullptr, "P1 5000.000000 1000.000000 12.345600 FENCE \"\"      \r\n" },
        // A text holding the delimiter or a quote stands in quotes.
        { &commaNote, AsciiFormat(1, ','), 1, nullptr,
            "P5,5000.0,1000.0,12.3,\"post, west\",\"6\"\" pipe\",,,,,,\r\n" },
        { &commaNote, AsciiFormat(1, ' '), 1, nullptr,
            "P5 5000.0 1000.0 12.3 \"post, west\" \"6\"\" pipe\"      \r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The comparison covers the CR LF too, so a line end missing or written twice fails here.
        EXPECT_EQ(AsciiWritten(*c.point, c.format, c.precision, c.gnss), c.line);
    }
}

// Order 2 writes the easting first in each line, yet the header still names Northing first. A
// header therefore does not tell which order its file was written in.
TEST(AsciiCoordinateLine, HeadersNameNorthingBeforeEastingWhateverTheOrder)
{
    EXPECT_EQ(FormatAsciiHeader(AsciiFormat(2, ',', 2)), "ID,Northing,Easting,Elevation,Description:Note\r\n");
    EXPECT_EQ(FormatAsciiHeader(AsciiFormat(0, ' ')),
        "ID Northing Easting Elevation Description Note Latitude Longitude EllipsoidalHeight LatitudeStdDev "
        "LongitudeStdDev HeightStdDev\r\n");
    // The layouts without a header give an empty string, not an empty line, so adding the result
    // to a file changes nothing.
    EXPECT_EQ(FormatAsciiHeader(AsciiFormat(1, ',')), "");
    EXPECT_EQ(FormatAsciiHeader(AsciiFormat(3, ',')), "");
}

// The fourth field is the elevation only if it reads as one; in "12,100.5,200.5,fence post" it
// already starts the description, and the elevation stays unset. From there on commas belong to
// the text, up to the first ':', which starts the note. With nothing before the colon, as in ":N",
// the text becomes the description and the note stays empty.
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
        { "12,100.5,200.5,fence post", ',', false, 100.5, 200.5, kAsciiUnset, "fence post", "" },
        { "12 100.5 200.5 fence post", ' ', false, 100.5, 200.5, kAsciiUnset, "fence post", "" },
        { "12,100.5,200.5,3.25,post, west side:gate", ',', false, 100.5, 200.5, 3.25, "post, west side", "gate" },
        { "12,100.5,200.5,3.25,:N", ',', false, 100.5, 200.5, 3.25, "N", "" },
        { "12,100.5,200.5,.,D", ',', false, 100.5, 200.5, kAsciiUnset, "D", "" },
        { "12,100.5,200.5,-99999999.000,D", ',', false, 100.5, 200.5, kAsciiUnset, "D", "" },
        { "12,+100.5,200.5,3,D", ',', true, kAsciiUnset, 200.5, 3, "D", "" },
        { "12,1.005e2,200.5,3,D", ',', true, kAsciiUnset, 200.5, 3, "D", "" },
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
        const AsciiCoordinateLine parsed = AsciiRead(c.line, AsciiFormat(3, c.delimiter));
        // A coordinate with a '+' or an exponent makes the line bad, but the fields after it are
        // still read. The checks below therefore hold for bad lines too, with only the refused
        // northing left unset.
        EXPECT_EQ(parsed.bad, c.bad);
        EXPECT_STREQ(parsed.point.id, "12");
        EXPECT_DOUBLE_EQ(parsed.point.north, c.north);
        EXPECT_DOUBLE_EQ(parsed.point.east, c.east);
        EXPECT_DOUBLE_EQ(parsed.point.elevation, c.elevation);
        EXPECT_STREQ(parsed.point.code, c.code);
        EXPECT_STREQ(parsed.point.note, c.note);
    }
}

// Covers lines that the import must not store, and next to them the similar lines that it may.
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
        const AsciiCoordinateLine parsed = AsciiRead(c.line, AsciiFormat(c.layout, ','));
        // A line can fail in two ways: the bad flag, or fewer than three fields, as in "12,100.5".
        // Code that reads lines has to test both. The ID of 33 characters is one over the limit
        // and is refused, not cut.
        EXPECT_TRUE(parsed.bad || parsed.fields < 3);
    }
    // An Extended line takes a coordinate that is not a number as none only
    // where latitude and longitude give the position.
    for (const char* line : { "12,north,200.5,3", "12,nan,200.5,3,A,,,,,,,", "12,200.5,abc,3" })
        EXPECT_TRUE(AsciiRead(line, AsciiFormat(1, ',')).bad) << line;
    // An elevation that is no number before the description's field, with
    // or without a geodetic position, is none either.
    for (const char* line : { "E3,5000,1000,nan,X,,,,,,,", "E4,5000,1000,abc,X,,,,,,,",
             "E5,5000,1000,nan,,,,,,,,", "E6,5000,1000,abc,X,,52.5,13.4,100,,," })
        EXPECT_TRUE(AsciiRead(line, AsciiFormat(1, ',')).bad) << line;
    // A short line whose fourth field is its description stays readable.
    const AsciiCoordinateLine shortLine = AsciiRead("E7,5000,1000,TREE", AsciiFormat(1, ','));
    // Set against E4 above: "abc" followed by a description field is a broken elevation, while
    // "TREE" as the last field is taken as the description itself.
    EXPECT_FALSE(shortLine.bad);
    EXPECT_STREQ(shortLine.point.code, "TREE");
    // Here "north" is accepted as no northing, because 52.5 and 13.4 give the position. The
    // easting beside it is still read. A broken elevation gets no such allowance, as E6 shows.
    const AsciiCoordinateLine extended = AsciiRead("12,north,200.5,3,A,,52.5,13.4,100,,,", AsciiFormat(1, ','));
    EXPECT_FALSE(extended.bad);
    EXPECT_DOUBLE_EQ(extended.point.north, kAsciiUnset);
    EXPECT_DOUBLE_EQ(extended.point.east, 200.5);
}

// What the export asks before it writes a Standard line: a point whose
// texts it says the layout carries reads back with them whole. A
// description starting with the delimiter does not: the reader passes over
// delimiters before the description.
TEST(AsciiCoordinateLine, TextsTheStandardLayoutCarriesReadBackWhole)
{
    struct Case {
        const char* code;
        const char* note;
    } cases[] = {
        { "WEST", "" },
        { "WEST", "gate" },
        { ",WEST", "" },
        { ", WEST", "" },
        { ",,WEST", "gate" },
        { " WEST", "" },
        { "post, west", "" },
        { "TREE:OAK", "" },
        { "", "only" },
    };
    // Both delimiters are tried because a text can suit one and not the other: a description
    // starting with a comma matters only where commas separate the fields.
    for (char delimiter : { ',', ' ' })
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                << "'" << c.code << "' '" << c.note << "' delimiter '" << delimiter << "'");
            const AsciiCoordinateFormat format = AsciiFormat(AsciiCoordinateFormat::kStandard, delimiter);
            const cogo_point_rec point = AsciiPoint("P1", 10.0, 20.0, 30.0, c.code, c.note);
            // Cases the layout cannot carry are skipped, not failed, so a check that refused
            // everything would pass this loop unnoticed. The expectation after the loop rules that
            // out.
            if (!AsciiLayoutCarriesTexts(point, format))
                continue;
            std::string line = AsciiWritten(point, format, 3);
            line.resize(line.size() - 2); // the reader gets the line without its CR LF
            const AsciiCoordinateLine read = AsciiRead(line, format);
            EXPECT_FALSE(read.bad);
            EXPECT_STREQ(read.point.code, c.code);
            EXPECT_STREQ(read.point.note, c.note);
        }
    // A plain one is carried.
    EXPECT_TRUE(AsciiLayoutCarriesTexts(AsciiPoint("P1", 1, 2, 3, "WEST", "gate"), AsciiFormat(3, ',')));
}

// In an Extended line a field's meaning comes from its position alone, so an empty field must not
// let the later ones move up.
TEST(AsciiCoordinateLine, ExtendedEmptyFieldsKeepTheirPlaces)
{
    // Elevation and description are empty, and "note" must still land in the sixth field. The
    // empty geodetic fields read as unset, not as 0, which would be a real latitude.
    const AsciiCoordinateLine noGnss = AsciiRead("P1,10,20,,,note,,,,,", AsciiFormat(1, ','));
    EXPECT_FALSE(noGnss.bad);
    EXPECT_DOUBLE_EQ(noGnss.point.north, 10);
    EXPECT_DOUBLE_EQ(noGnss.point.east, 20);
    EXPECT_DOUBLE_EQ(noGnss.point.elevation, kAsciiUnset);
    EXPECT_STREQ(noGnss.point.code, "");
    EXPECT_STREQ(noGnss.point.note, "note");
    EXPECT_FALSE(noGnss.HasGeodetic());
    EXPECT_DOUBLE_EQ(noGnss.gnss.latitude, kAsciiUnset);

    // Geodetic values only: the grid position comes from the conversion.
    const AsciiCoordinateLine geodetic
        = AsciiRead("G7,x,y,,GPS,,52.50000000000,13.40000000000,100.000,0.010,0.010,0.020", AsciiFormat(1, ','));
    // Neither "x" nor "y" is a number, but latitude and longitude are both there. The line is
    // usable, and whoever reads it has to work out the grid position before storing the point.
    EXPECT_TRUE(geodetic.NeedsGridFromGeodetic());
    EXPECT_DOUBLE_EQ(geodetic.gnss.latitude, 52.5);
    EXPECT_DOUBLE_EQ(geodetic.gnss.longitude, 13.4);
    EXPECT_DOUBLE_EQ(geodetic.gnss.height, 100.0);
    // Only the last of the three deviations is 0.020, so this value shows that the height's
    // deviation comes from the twelfth field.
    EXPECT_DOUBLE_EQ(geodetic.gnss.heightStdDev, 0.02);
    EXPECT_STREQ(geodetic.point.code, "GPS");

    // A latitude without longitude is no position.
    EXPECT_FALSE(AsciiRead("G8,,,,,,52.5,,100,,,", AsciiFormat(1, ',')).HasGeodetic());
}

// The space goes between two commas, so a comma that ends the line gets none after it: "a,b,,,"
// becomes "a,b, , ,". A line of just two commas stays as it is.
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
        // Changes the string in place, hence the copy made from the table's literal.
        PadEmptyAsciiFields(line);
        EXPECT_EQ(line, c.out) << c.in;
    }
}

// Texts over the record's length are cut without marking the line bad, unlike an ID that is too
// long. A caller that must not lose text has to check the lengths itself.
TEST(AsciiCoordinateLine, LongTextsAreCutToTheRecord)
{
    const std::string description(100, 'd');
    const std::string note(50, 'n');
    const AsciiCoordinateLine extended
        = AsciiRead("P1,1,2,3," + description + "," + note + ",,,,,,", AsciiFormat(1, ','));
    EXPECT_FALSE(extended.bad);
    // 100 characters come back as the first 65, and the note's 50 as the first 32.
    EXPECT_EQ(std::string(extended.point.code), description.substr(0, 65));
    EXPECT_EQ(std::string(extended.point.note), note.substr(0, 32));

    // The colon is found before anything is cut: "abc" stays whole and only the note after it is
    // shortened to 32.
    const AsciiCoordinateLine standard = AsciiRead("P1,1,2,3,abc:" + note, AsciiFormat(3, ','));
    EXPECT_STREQ(standard.point.code, "abc");
    EXPECT_EQ(std::string(standard.point.note), note.substr(0, 32));
}

TEST(AsciiCoordinateLine, LineEndsMarksAndCodePagesOfOtherSystems)
{
    // In these literals a \x escape takes in every hex digit that follows it. "\xBFP1" works
    // because P is not one; a text starting with a digit or a letter from A to F would have to be
    // split off into a literal of its own.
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
        // The second argument says whether this is the first line of the file, the place where a
        // byte order mark can stand. A byte 0xB0 on its own is not valid UTF-8 and is kept, while
        // the pair 0xC2 0xB0 becomes that one byte.
        NormaliseAsciiLine(line, c.first);
        EXPECT_EQ(line, c.text) << c.raw;
    }
}

// Checks no particular result, only that each layout and delimiter gets through the bytes and
// leaves texts that end within their limits.
TEST(AsciiCoordinateLine, AnyBytesReadWithoutHarm)
{
    std::string bytes;
    // Each byte value occurs once, so NUL, CR, LF, the quote and both delimiters are all among
    // them.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    // The count is given because a literal of NUL bytes would end at the first one. The delimiters
    // and digits after them give the parser empty and numeric fields past the NULs.
    bytes += std::string(3, '\0') + ",,,, ,1,2,3";
    for (int layout = 0; layout < 4; ++layout)
        for (char delimiter : { ',', ' ' }) {
            const AsciiCoordinateLine parsed = AsciiRead(bytes, AsciiFormat(layout, delimiter));
            // strlen stops at the first NUL, so these limits also show that each text was
            // terminated.
            EXPECT_LE(std::strlen(parsed.point.id), 32u);
            EXPECT_LE(std::strlen(parsed.point.code), 65u);
            EXPECT_LE(std::strlen(parsed.point.note), 32u);
        }
}

} // namespace kw_ascii_coordinate_line_test
using namespace kw_ascii_coordinate_line_test;
