// Conversions, convergence and grid scale checked against GeographicLib's
// tools and PROJ's cs2cs at 10,000 random positions per system; geoid
// heights against cs2cs with the EGM96 grid, and our BYN and NGS readers
// against PROJ on the same nodes written by an independent script.
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsGeoid.h"
#include "platform/csmap/CsTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kw_cs_reference_test {

// Compares the coordinate system layer with independent command line tools over many positions. A
// typical test draws positions with RandomPositions, turns them into text with LatLonLines, sends
// them through a tool with RunTool and then walks both lists by index, so output row i has to
// belong to position i. The row count is checked before that walk, which is also how a tool that
// is absent or stops early is noticed. Tools take latitude first while the Cs calls take longitude
// first, so the order changes wherever a Position is passed on.
constexpr int kPoints = 10000;

struct Position {
    // The order matters: positions are filled from brace lists with latitude first, the order in
    // which the tools read and cs2cs writes them for the geographic systems used here.
    double latitude, longitude;
};

// A fixed seed repeats the same positions on every run with the same standard library, so a
// failure can be reproduced. West must not be greater than east, since the distribution needs an
// ordered range; an area across the antimeridian cannot be passed as it stands.
std::vector<Position> RandomPositions(double west, double south, double east, double north, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lat(south, north), lon(west, east);
    std::vector<Position> positions(kPoints);
    // A brace list is evaluated from left to right, so latitude is always drawn before longitude
    // and the sequence does not depend on the compiler's choice.
    for (Position& p : positions)
        p = { lat(random), lon(random) };
    return positions;
}

// The process id separates test runs that overlap. Within one process the same name gives the same
// path, so RunTool writes its input file anew on each call and calls must not run side by side.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("kw_csmap_") + std::to_string(getpid()) + name))
        .string();
}

// Runs a tool with one input line per entry and reads the numbers of each
// output line (tokens that are not numbers, such as a UTM zone, are left out).
std::vector<std::vector<double>> RunTool(const std::string& command, const std::vector<std::string>& lines)
{
    std::string input = TempPath("_in.txt");
    {
        // The inner block closes the stream, and so flushes it, before the tool opens the file.
        std::ofstream out(input);
        for (const std::string& line : lines)
            out << line << '\n';
    }
    std::vector<std::vector<double>> rows;
    // The shell runs the command, so a tool that is not installed still gives a pipe here; it just
    // yields no lines, and the caller sees too few rows.
    FILE* pipe = popen((command + " < " + input).c_str(), "r");
    if (pipe == nullptr)
        return rows;
    // An output line has to fit in 511 characters. A longer one would arrive in two pieces, count
    // as two rows and shift all rows after it.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::istringstream tokens(buffer);
        std::string token;
        std::vector<double> row;
        while (tokens >> token) {
            char* end = nullptr;
            double v = std::strtod(token.c_str(), &end);
            // A token counts only if strtod used all of it. From "33n 391390.731 5817855.241" the
            // zone is dropped, because reading stops at the n, and the row holds easting and
            // northing as columns 0 and 1.
            if (end == token.c_str() + token.size())
                row.push_back(v);
        }
        // A line without numbers still adds an empty row, which keeps rows and input lines in
        // step.
        rows.push_back(row);
    }
    // Waits for the tool to end, so its input file is no longer in use when it is removed.
    pclose(pipe);
    std::remove(input.c_str());
    return rows;
}

std::vector<std::string> LatLonLines(const std::vector<Position>& positions, const char* suffix = "")
{
    std::vector<std::string> lines;
    char text[128];
    for (const Position& p : positions) {
        // Twelve decimals of a degree are about 0.0000001 m on the ground, far below the
        // tolerances used here. The suffix carries a height for tools that want a third value,
        // such as " 0".
        std::snprintf(text, sizeof text, "%.12f %.12f%s", p.latitude, p.longitude, suffix);
        lines.push_back(text);
    }
    return lines;
}

class CsReference : public ::testing::Test {
protected:
    // The systems are found by key in the current dictionary; if it cannot be loaded, the
    // assertion keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(CsDictionary::SetFolder(KW_MAPPING_DIR)); }
};

// One projected system and how its reference output maps onto grid
// coordinates: grid x = xSign·(tool x + xOffset), y likewise.
struct Case {
    const char* key;
    // Limits in degrees from which the random positions are drawn.
    double west, south, east, north;
    const char* gridTool; // prints x y (and maybe gamma k) per "lat lon" line
    const char* factorTool; // prints gamma k, or null when gridTool does
    // The offset is added before the sign is applied. For EPSG:2193 a tool x of 1000 becomes 1 x
    // (1000 + 1600000) = 1601000; for the south-oriented EPSG:2048 it becomes -1 x (1000 + 0) =
    // -1000.
    double xSign, ySign, xOffset, yOffset;
};

TEST_F(CsReference, GridConvergenceAndScaleMatchGeographicLib)
{
    const std::string grs80 = " -e 6378137 1/298.257222101";
    // GeoConvert already includes the false easting and northing, so its rows have offsets of 0,
    // while TransverseMercatorProj counts from the central meridian and the equator. UTM84-33N is
    // an alias of EPSG:32633 and shows that conversions accept such names.
    const Case cases[] = {
        { "EPSG:32633", 12.0, 0.0, 18.0, 84.0, "GeoConvert -u -z 33n -p 6", "GeoConvert -u -z 33n -c -p 12", 1, 1, 0,
            0 },
        { "EPSG:32733", 12.0, -80.0, 18.0, 0.0, "GeoConvert -u -z 33s -p 6", "GeoConvert -u -z 33s -c -p 12", 1, 1,
            0, 0 },
        { "UTM84-33N", 12.0, 0.0, 18.0, 84.0, "GeoConvert -u -z 33n -p 6", nullptr, 1, 1, 0, 0 },
        // New Zealand Transverse Mercator on GRS80.
        { "EPSG:2193", 166.4, -47.3, 178.6, -34.2,
            "TransverseMercatorProj -l 173 -k 0.9996 -e 6378137 1/298.257222101 -p 12", nullptr, 1, 1, 1600000,
            10000000 },
        // Universal Polar Stereographic north (east, north).
        { "EPSG:5041", -180.0, 84.0, 180.0, 89.9, "GeoConvert -u -z n -p 6", "GeoConvert -u -z n -c -p 12", 1, 1, 0,
            0 },
        { "EPSG:5042", -180.0, -89.9, 180.0, -80.0, "GeoConvert -u -z s -p 6", "GeoConvert -u -z s -c -p 12", 1, 1,
            0, 0 },
        // South-oriented: westing and southing of a TM with k 1 on 19 E.
        { "EPSG:2048", 18.0, -34.8, 20.0, -28.4, "TransverseMercatorProj -l 19 -k 1 -p 12", nullptr, -1, -1, 0, 0 },
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<Position> positions = RandomPositions(c.west, c.south, c.east, c.north, seed++);
        std::vector<std::vector<double>> grid = RunTool(c.gridTool, LatLonLines(positions));
        // The second tool gets the same positions in the same order, so one index serves both
        // lists.
        std::vector<std::vector<double>> factors = c.factorTool != nullptr ? RunTool(c.factorTool, LatLonLines(positions)) : grid;
        ASSERT_EQ(grid.size(), positions.size());
        ASSERT_EQ(factors.size(), positions.size());
        // A factor tool prints gamma and k alone, in columns 0 and 1; a grid tool that gives them
        // too prints them after x and y, in columns 2 and 3.
        size_t factorColumn = c.factorTool != nullptr ? 0 : 2;
        // Without a factor tool, only the projection tools, known by "Proj" in their name, print
        // gamma and k. The UTM84-33N row has neither and is checked by position alone.
        bool checkFactors = c.factorTool != nullptr || std::string(c.gridTool).find("Proj") != std::string::npos;
        int failures = 0;
        // Five failures are enough to show a pattern; a system that is wrong everywhere would
        // otherwise report thousands.
        for (size_t i = 0; i < positions.size() && failures < 5; ++i) {
            const Position& p = positions[i];
            double xyz[3] = { p.longitude, p.latitude, 0.0 };
            ASSERT_EQ(CsConvert("LL84", c.key, xyz), 0) << CsLastError();
            ASSERT_GE(grid[i].size(), 2u);
            double x = c.xSign * (grid[i][0] + c.xOffset), y = c.ySign * (grid[i][1] + c.yOffset);
            // One millimetre on each axis.
            bool ok = std::fabs(xyz[0] - x) < 0.001 && std::fabs(xyz[1] - y) < 0.001;
            if (checkFactors) {
                ASSERT_GE(factors[i].size(), factorColumn + 2);
                double gamma = CsConvergence(c.key, p.longitude, p.latitude);
                double k = CsGridScale(c.key, p.longitude, p.latitude);
                ok = ok && std::fabs(gamma - factors[i][factorColumn]) < 1e-6
                    && std::fabs(k - factors[i][factorColumn + 1]) < 1e-8;
                // The result of the position check is still in ok, so a wrong position prints its
                // gamma and k too, even when those agree.
                if (!ok)
                    ADD_FAILURE() << "at " << p.latitude << " " << p.longitude << ": gamma " << gamma << " vs "
                                  << factors[i][factorColumn] << ", k " << k << " vs " << factors[i][factorColumn + 1];
            }
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "at " << p.latitude << " " << p.longitude << ": " << xyz[0] << " " << xyz[1]
                              << " vs " << x << " " << y;
            }
            // And back.
            double back[3] = { xyz[0], xyz[1], 0.0 };
            ASSERT_EQ(CsConvert(c.key, "LL84", back), 0) << CsLastError();
            // The way back may differ by 1e-8 degrees, about a millimetre along a meridian.
            EXPECT_NEAR(back[0], p.longitude, 1e-8);
            EXPECT_NEAR(back[1], p.latitude, 1e-8);
        }
    }
}

// Systems on a datum other than WGS84: their projection is defined on its
// own datum, so the WGS84 position is taken there first (by cs2cs here),
// and GeographicLib's transverse Mercator on the datum's ellipsoid gives
// the convergence and scale.
TEST_F(CsReference, ConvergenceAndScaleOnTheSystemsOwnDatumMatchGeographicLib)
{
    struct OwnDatum {
        const char* key;
        const char* geographic; // the system's own geographic system
        const char* projection; // its transverse Mercator, "lat lon" in, "x y gamma k" out
        // The tool knows no false origin, so these values carry its x and y over to the system's
        // grid. The two origin angles serve to find the tool's y at the latitude of origin.
        double falseEasting, falseNorthing, latitudeOfOrigin, centralMeridian;
    };
    const OwnDatum cases[] = {
        // Gauss-Krüger zone 3 on DHDN (Bessel 1841).
        { "EPSG:31467", "EPSG:4314", "TransverseMercatorProj -l 9 -k 1 -e 6377397.155 1/299.1528128 -p 12", 3500000.0,
            0.0, 0.0, 9.0 },
        // The British National Grid on OSGB36 (Airy 1830).
        { "EPSG:27700", "EPSG:4277",
            "TransverseMercatorProj -l -2 -k 0.9996012717 -e 6377563.396 1/299.3249646 -p 12", 400000.0, -100000.0,
            49.0, -2.0 },
    };
    unsigned seed = 31;
    for (const OwnDatum& c : cases) {
        SCOPED_TRACE(c.key);
        const CsSystem* system = CsDictionary::Current()->Find(c.key);
        ASSERT_NE(system, nullptr);
        // The area comes from the dictionary, so the positions lie where the system is meant to be
        // used.
        std::vector<Position> positions
            = RandomPositions(system->west, system->south, system->east, system->north, seed++);
        // The datum shift by cs2cs ("lat lon h" in and out).
        std::vector<std::vector<double>> own
            = RunTool(std::string("cs2cs -d 12 EPSG:4326 ") + c.geographic, LatLonLines(positions, " 0"));
        ASSERT_EQ(own.size(), positions.size());
        std::vector<Position> shifted;
        for (const std::vector<double>& row : own) {
            ASSERT_GE(row.size(), 2u);
            // The geographic systems give latitude before longitude, which is the order of
            // Position, so the columns are taken as they come.
            shifted.push_back({ row[0], row[1] });
        }
        std::vector<std::vector<double>> reference = RunTool(c.projection, LatLonLines(shifted));
        ASSERT_EQ(reference.size(), positions.size());
        char origin[64];
        std::snprintf(origin, sizeof origin, "%.1f %.1f", c.latitudeOfOrigin, c.centralMeridian);
        // The tool counts y from the equator, the British grid from 49 N. Its y at the origin is
        // therefore found once and subtracted below; for EPSG:31467, whose origin is on the
        // equator, it is 0.
        std::vector<std::vector<double>> y0 = RunTool(c.projection, { origin });
        ASSERT_EQ(y0.size(), 1u);
        int failures = 0;
        for (size_t i = 0; i < positions.size() && failures < 5; ++i) {
            const Position& p = positions[i];
            ASSERT_EQ(reference[i].size(), 4u);
            const double gamma = CsConvergence(c.key, p.longitude, p.latitude);
            const double k = CsGridScale(c.key, p.longitude, p.latitude);
            // At the position of the grid itself, which needs no datum shift.
            const double x = reference[i][0] + c.falseEasting;
            // For the British grid this is the tool's y, less its y at 49 N, less 100000.
            const double y = reference[i][1] - y0[0][1] + c.falseNorthing;
            const double gridGamma = CsConvergenceAtGrid(c.key, x, y);
            const double gridK = CsGridScaleAtGrid(c.key, x, y);
            // Both routes face the same reference: the calls by WGS84 position have to make the
            // datum shift themselves, those by grid position do not. A failure of the first pair
            // alone points to the shift.
            if (std::fabs(gamma - reference[i][2]) > 1e-6 || std::fabs(k - reference[i][3]) > 1e-8
                || std::fabs(gridGamma - reference[i][2]) > 1e-6 || std::fabs(gridK - reference[i][3]) > 1e-8) {
                ++failures;
                ADD_FAILURE() << "at " << p.latitude << " " << p.longitude << ": gamma " << gamma << " / "
                              << gridGamma << " vs " << reference[i][2] << ", k " << k << " / " << gridK << " vs "
                              << reference[i][3];
            }
        }
    }
}

// A grid in US survey feet is handed out in metres, both ways.
TEST_F(CsReference, AGridInUsSurveyFeetIsGivenInMetres)
{
    // The US survey foot is 1200/3937 m, about 0.3048006 m. The international foot of 0.3048 m
    // would be off by about 0.6 m at 1000000 feet, far more than the tolerance below.
    const double usFoot = 1200.0 / 3937.0;
    const CsSystem* system = CsDictionary::Current()->Find("EPSG:2227");
    ASSERT_NE(system, nullptr);
    // The dictionary keeps the unit of the system's own axes; the metres come from the conversion.
    EXPECT_EQ(system->unit, "USSURVEYFOOT");
    EXPECT_EQ(CsCheckSystem("EPSG:2227"), 0);
    std::vector<Position> positions = RandomPositions(system->west, system->south, system->east, system->north, 2227);
    std::vector<std::vector<double>> feet = RunTool("cs2cs -d 8 EPSG:4326 EPSG:2227", LatLonLines(positions, " 0"));
    ASSERT_EQ(feet.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        double xyz[3] = { p.longitude, p.latitude, 0.0 };
        ASSERT_EQ(CsConvert("LL84", "EPSG:2227", xyz), 0) << CsLastError();
        // cs2cs gives the system's own feet, so its numbers are scaled before they are compared.
        ASSERT_NEAR(xyz[0], feet[i][0] * usFoot, 1e-6) << p.latitude << " " << p.longitude;
        ASSERT_NEAR(xyz[1], feet[i][1] * usFoot, 1e-6) << p.latitude << " " << p.longitude;
        // The range check has to take metres as well, or positions inside the area would be
        // reported as outside.
        ASSERT_FALSE(CsGridOutsideRange("EPSG:2227", xyz[0], xyz[1]));
        double back[3] = { xyz[0], xyz[1], 0.0 };
        ASSERT_EQ(CsConvert("EPSG:2227", "LL84", back), 0) << CsLastError();
        ASSERT_NEAR(back[0], p.longitude, 1e-9);
        ASSERT_NEAR(back[1], p.latitude, 1e-9);
    }
}

TEST_F(CsReference, LambertConformalMatchesConicProjAndCs2cs)
{
    // RGF93 / Lambert-93: parallels 44 and 49 N, origin 46.5 N 3 E, false
    // easting 700000 and northing 6600000, on GRS80.
    const char* conic = "ConicProj -c 44 49 -l 3 -e 6378137 1/298.257222101 -p 12";
    // ConicProj does not count y from the 46.5 N of this system, so its y there is found first and
    // subtracted from each northing below.
    std::vector<std::vector<double>> origin = RunTool(conic, { "46.5 3" });
    ASSERT_EQ(origin.size(), 1u);
    double y0 = origin[0][1];
    std::vector<Position> positions = RandomPositions(-9.8, 41.2, 10.3, 51.5, 77);
    std::vector<std::vector<double>> reference = RunTool(conic, LatLonLines(positions));
    std::vector<std::vector<double>> cs2cs = RunTool("cs2cs -d 6 EPSG:4326 EPSG:2154", LatLonLines(positions));
    ASSERT_EQ(reference.size(), positions.size());
    ASSERT_EQ(cs2cs.size(), positions.size());
    int failures = 0;
    for (size_t i = 0; i < positions.size() && failures < 5; ++i) {
        const Position& p = positions[i];
        double xyz[3] = { p.longitude, p.latitude, 0.0 };
        ASSERT_EQ(CsConvert("LL84", "EPSG:2154", xyz), 0) << CsLastError();
        // On the central meridian at 46.5 N the tool's x is 0 and its y equals y0, which gives the
        // false origin 700000, 6600000.
        double x = reference[i][0] + 700000.0, y = reference[i][1] - y0 + 6600000.0;
        double gamma = CsConvergence("EPSG:2154", p.longitude, p.latitude);
        double k = CsGridScale("EPSG:2154", p.longitude, p.latitude);
        // Positions must agree with both tools, which come from different libraries; gamma and k
        // are compared with ConicProj, which prints them after x and y.
        bool ok = std::fabs(xyz[0] - x) < 0.001 && std::fabs(xyz[1] - y) < 0.001
            && std::fabs(xyz[0] - cs2cs[i][0]) < 0.001 && std::fabs(xyz[1] - cs2cs[i][1]) < 0.001
            && std::fabs(gamma - reference[i][2]) < 1e-6 && std::fabs(k - reference[i][3]) < 1e-8;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << p.latitude << " " << p.longitude << ": " << xyz[0] << " " << xyz[1] << " gamma " << gamma
                          << " k " << k << " vs " << x << " " << y << " " << reference[i][2] << " "
                          << reference[i][3];
        }
    }
}

TEST_F(CsReference, BerlinInUtm33IsThePublishedExample)
{
    // Berlin lies 1.6 degrees west of the zone's central meridian at 15 E, so the easting is below
    // 500000 and the convergence is negative: about -1.6 x sin(52.5) = -1.269 degrees. The scale
    // is a little above the 0.9996 of the central meridian.
    double xyz[3] = { 13.4, 52.5, 0.0 };
    ASSERT_EQ(CsConvert("LL84", "EPSG:32633", xyz), 0);
    EXPECT_NEAR(xyz[0], 391390.731, 0.0005);
    EXPECT_NEAR(xyz[1], 5817855.241, 0.0005);
    EXPECT_NEAR(CsConvergence("EPSG:32633", 13.4, 52.5), -1.26949, 5e-6);
    EXPECT_NEAR(CsGridScale("EPSG:32633", 13.4, 52.5), 0.99974479, 5e-9);
}

TEST_F(CsReference, GeographicAndEarthCentredMatchCartConvert)
{
    std::vector<Position> positions = RandomPositions(-180.0, -90.0, 180.0, 90.0, 5);
    // The suffix gives each position a height of 123.456 m, which the way back must return.
    std::vector<std::vector<double>> reference = RunTool("CartConvert -p 9", LatLonLines(positions, " 123.456"));
    ASSERT_EQ(reference.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        double xyz[3];
        ASSERT_EQ(CsGeodeticToGeocentric(p.longitude, p.latitude, 123.456, xyz), 0) << CsLastError();
        ASSERT_NEAR(xyz[0], reference[i][0], 0.001);
        ASSERT_NEAR(xyz[1], reference[i][1], 0.001);
        ASSERT_NEAR(xyz[2], reference[i][2], 0.001);
        double lon = 0, lat = 0, h = 0;
        ASSERT_EQ(CsGeocentricToGeodetic(xyz, &lon, &lat, &h), 0);
        ASSERT_NEAR(lat, p.latitude, 1e-9);
        // Near a pole the meridians run together, so a tiny error in x or y becomes a large one in
        // longitude: at 89.9 degrees it is magnified more than 500 times. Latitude and height are
        // still checked there.
        if (std::fabs(p.latitude) < 89.9) {
            ASSERT_NEAR(lon, p.longitude, 1e-9);
        }
        ASSERT_NEAR(h, 123.456, 0.001);
        // A geographic system converts to itself unchanged, with no
        // convergence and unit scale.
        double same[3] = { p.longitude, p.latitude, 5.0 };
        ASSERT_EQ(CsConvert("LL84", "LL84", same), 0);
        ASSERT_NEAR(same[0], p.longitude, 1e-12);
        ASSERT_NEAR(same[1], p.latitude, 1e-12);
        // Compared exactly, since a geographic system should give these constants and not a
        // computed value close to them.
        ASSERT_EQ(CsConvergence("LL84", p.longitude, p.latitude), 0.0);
        ASSERT_EQ(CsGridScale("LL84", p.longitude, p.latitude), 1.0);
    }
}

TEST_F(CsReference, Egm96GeoidHeightsMatchCs2cs)
{
    std::unique_ptr<CsGeoid> geoid = CsGeoid::Open(std::string(KW_MAPPING_DIR) + "/egm96_15.gtx");
    ASSERT_NE(geoid, nullptr);
    double n = 0;
    ASSERT_EQ(geoid->Height(13.4, 52.5, &n), 0);
    // Ellipsoidal height less geoid height is the height above the geoid, so Berlin's geoid height
    // is about 100 - 60.4228 = 39.5772 m.
    EXPECT_NEAR(100.0 - n, 60.4228, 0.00005); // Berlin: 100 m ellipsoidal is 60.4228 m
    std::vector<Position> positions = RandomPositions(-180.0, -89.0, 180.0, 89.0, 9);
    std::vector<std::vector<double>> reference
        = RunTool("cs2cs -d 6 EPSG:4979 EPSG:4326+5773", LatLonLines(positions, " 0"));
    ASSERT_EQ(reference.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        ASSERT_EQ(geoid->Height(positions[i].longitude, positions[i].latitude, &n), 0);
        // The positions go in with an ellipsoidal height of 0, so the tool returns 0 less the
        // geoid height; hence the minus sign.
        ASSERT_NEAR(n, -reference[i][2], 0.001) << positions[i].latitude << " " << positions[i].longitude;
    }
}

TEST_F(CsReference, BynAndNgsReadersMatchProjOnTheSameNodes)
{
    std::string folder = TempPath("_geoids");
    std::filesystem::create_directories(folder);
    std::string command = std::string("/usr/bin/python3 ") + KW_TESTDATA + "/geoid/write_geoid_grids.py "
        + KW_MAPPING_DIR + "/egm96_15.gtx " + folder + " 45 55 5 15";
    // The script cuts the region from 45 to 55 north and 5 to 15 east out of the EGM96 grid.
    // Without its files nothing below can be checked, so a status other than 0 ends the test.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::unique_ptr<CsGeoid> egm96 = CsGeoid::Open(std::string(KW_MAPPING_DIR) + "/egm96_15.gtx");
    ASSERT_NE(egm96, nullptr);
    // Kept 0.0001 degrees inside the region, so that rounding at an edge cannot put a position
    // outside the grid.
    std::vector<Position> positions = RandomPositions(5.0001, 45.0001, 14.9999, 54.9999, 11);
    for (const char* name : { "region.byn", "region_be.byn", "region.bin", "region_be.bin" }) {
        SCOPED_TRACE(name);
        std::string why;
        std::unique_ptr<CsGeoid> geoid = CsGeoid::Open(folder + "/" + name, &why);
        ASSERT_NE(geoid, nullptr) << why;
        for (const Position& p : positions) {
            double expected = 0, n = 0;
            // The full grid supplies the expected value through our own GTX reader, which the
            // EGM96 test above checks against cs2cs.
            ASSERT_EQ(egm96->Height(p.longitude, p.latitude, &expected), 0);
            ASSERT_EQ(geoid->Height(p.longitude, p.latitude, &n), 0) << p.latitude << " " << p.longitude;
            ASSERT_NEAR(n, expected, 0.001) << p.latitude << " " << p.longitude;
        }
        // Outside the grid there is no height.
        double n = 0;
        // 4.9 is west of the region and 55.1 north of it. NaN has its own call because comparisons
        // with it are false, so a plain test against the limits could let it through.
        EXPECT_NE(geoid->Height(4.9, 50.0, &n), 0);
        EXPECT_NE(geoid->Height(10.0, 55.1, &n), 0);
        EXPECT_NE(geoid->Height(NAN, 50.0, &n), 0);
    }
    std::filesystem::remove_all(folder);
}

} // namespace kw_cs_reference_test
using namespace kw_cs_reference_test;
