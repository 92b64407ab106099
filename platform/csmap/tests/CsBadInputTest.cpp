// What the coordinate system layer does with input it cannot use: a
// dictionary with junk lines or none at all, unknown keys, values that are
// not numbers, positions outside a system's area, damaged geoid files.
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsGeoid.h"
#include "platform/csmap/CsTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace kw_cs_bad_input_test {

// Feeds the dictionary, conversion and geoid calls input they have to refuse, and checks the
// failure value together with the reason given for it. The dictionary in use is one for the whole
// process: CsDictionary::SetFolder replaces it, Current reads it back, and keys are looked up in
// it. Each test therefore begins by choosing the shipped dictionary again, which undoes a small
// one that an earlier test may have installed. Files a test needs go through Write into a scratch
// folder that lives as long as that test.
class CsBadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests of one process share the name, which works because TearDown removes the folder
        // between them.
        folder = (std::filesystem::temp_directory_path() / ("kw_csbad_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(CsDictionary::SetFolder(KW_MAPPING_DIR));
    }
    // GoogleTest calls this even when the assertion in SetUp failed, so the folder is removed in
    // that case too.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const char* name, const std::string& bytes)
    {
        std::string path = folder + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is handed to a reader. Binary mode keeps line ends and zero bytes as
        // given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string folder;
};

// The six skipped lines are the area with nan, the line that ends after its group, the second
// UTM33, the latitude of 95, the junk bytes and the alias to a system that does not exist. The
// comment line is not counted.
TEST_F(CsBadInput, ADictionaryKeepsItsGoodLinesAndCountsTheRest)
{
    // The last line has no line end and must still give a system. The SYS lines stop at the
    // definition, so a missing type field has to be accepted as well.
    std::string text = "# comment\r\n"
                       "GROUP\tUTM\tUTM zones\n"
                       "SYS\tUTM33\tUTM\tMETER\tTRANSVERSEMERCATOR\tWGS 84\tUTM 33, Meter\t12\t0\t18\t84\tEPSG:32633\n"
                       "SYS\tbad\tUTM\tMETER\tX\tD\tno area\tnan\t0\t18\t84\tEPSG:32633\n"
                       "SYS\tshort\tUTM\n"
                       "SYS\tUTM33\tUTM\tMETER\tX\tD\tduplicate\t12\t0\t18\t84\tEPSG:32633\n"
                       "SYS\tlat\tUTM\tMETER\tX\tD\tlatitude 95\t12\t0\t18\t95\tEPSG:32633\n"
                       "\x01\x02junk\n"
                       "ALIAS\tOLD33\tUTM33\n"
                       "ALIAS\tNOWHERE\tMISSING\n"
                       "SYS\tLL84\tLL\tDEGREE\tLL\tWGS 84\tWGS 84\t-180\t-90\t180\t90\tEPSG:4326";
    std::shared_ptr<CsDictionary> d = CsDictionary::Parse(text, "/x");
    EXPECT_EQ(d->SystemCount(), 2);
    EXPECT_EQ(d->SkippedLines(), 6);
    ASSERT_NE(d->Find("OLD33"), nullptr);
    EXPECT_EQ(d->Find("OLD33")->key, "UTM33");
    EXPECT_EQ(d->Find("bad"), nullptr);
    EXPECT_EQ(d->Find("utm33"), nullptr); // keys compare exactly
    // A group named only by its systems is listed under its key.
    ASSERT_EQ(d->GroupCount(), 2);
    EXPECT_EQ(d->GroupAt(0)->description, "UTM zones");
    EXPECT_EQ(d->GroupAt(1)->key, "LL");
    // Three rejected lines name the group UTM too; none of them may be listed under it.
    EXPECT_EQ(d->SystemsOf("UTM").size(), 1u);
    EXPECT_EQ(d->Folder(), "/x/");
}

TEST_F(CsBadInput, AFolderWithoutAUsableDictionaryIsRefusedAndTheCurrentOneStays)
{
    // Nothing has been written yet, so this is the folder with no dictionary file; the second call
    // finds the file but no usable system in it.
    EXPECT_FALSE(CsDictionary::SetFolder(folder));
    Write("Coordsys", "junk only\nSYS\tx\n");
    EXPECT_FALSE(CsDictionary::SetFolder(folder));
    ASSERT_NE(CsDictionary::Current(), nullptr);
    EXPECT_NE(CsDictionary::Current()->Find("LL84"), nullptr);
}

TEST_F(CsBadInput, UnknownKeysAndValuesThatAreNotNumbersFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* from;
        const char* to;
        double x, y;
    };
    // Each row has one thing wrong and is otherwise a conversion that works, so a failure can be
    // put down to that value.
    const Case cases[] = {
        { "LL84", "NO-SUCH-KEY", 13.4, 52.5 },
        { "", "LL84", 13.4, 52.5 },
        { "LL84", "EPSG:32633", nan, 52.5 },
        { "LL84", "EPSG:32633", 13.4, inf },
        { "LL84", "EPSG:32633", 13.4, 91.0 },
        { "LL84", "EPSG:32633", 13.4, -1e9 },
    };
    for (const Case& c : cases) {
        double xyz[3] = { c.x, c.y, 0.0 };
        EXPECT_NE(CsConvert(c.from, c.to, xyz), 0) << c.to << " " << c.x << " " << c.y;
        EXPECT_STRNE(CsLastError(), "");
    }
    double zero[3] = { 0.0, 0.0, 0.0 };
    EXPECT_NE(CsConvert(nullptr, "LL84", zero), 0);
    // These functions return their result directly, so failure is told by a value that is no real
    // result: -360 for convergence and -1 for a scale, which is otherwise positive.
    EXPECT_EQ(CsConvergence("NO-SUCH-KEY", 13.4, 52.5), -360.0);
    EXPECT_EQ(CsGridScale("EPSG:32633", 13.4, 95.0), -1.0);
    EXPECT_EQ(CsGridScale("EPSG:32633", nan, 52.5), -1.0);
    EXPECT_NE(CsGeodeticToGeocentric(13.4, 90.5, 0.0, zero), 0);
    EXPECT_NE(CsGeodeticToGeocentric(nan, 50.0, 0.0, zero), 0);
}

// Systems PROJ describes but never converts to (a projection method it
// does not implement, a zoned pseudo-system) are not in the dictionary the
// build makes; one that an older dictionary still holds is refused with
// the reason, and its neighbours that convert are not.
TEST_F(CsBadInput, SystemsThatNeverConvertAreNotOfferedAndRefusedWithTheReason)
{
    const char* never[] = { "EPSG:3145", "EPSG:3052", "EPSG:3053", "EPSG:2299", "EPSG:5017", "EPSG:2985",
        "EPSG:5515", "EPSG:22700", "EPSG:32600" };
    // The shared pointer keeps the shipped dictionary alive after SetFolder puts another one in
    // its place below.
    std::shared_ptr<const CsDictionary> shipped = CsDictionary::Current();
    for (const char* key : never)
        EXPECT_EQ(shipped->Find(key), nullptr) << key;
    EXPECT_NE(shipped->Find("EPSG:3374"), nullptr); // FD54 / UTM zone 29N, beside Faroe Lambert

    // Two systems that cannot be converted to stand beside two that can, so the checks below show
    // that a refusal stays with its own key and does not spoil the dictionary.
    Write("Coordsys",
        "SYS\tLL84\tLL\tDEGREE\tLL\tWGS 84\tWGS 84\t-180\t-90\t180\t90\tEPSG:4326\n"
        "SYS\tEPSG:3145\tFAROE\tMETER\tLCCWEST\tETRS89\tETRS89 / Faroe Lambert\t-7.49\t61.33\t-6.33\t62.41\tEPSG:3145\n"
        "SYS\tEPSG:3052\tICELAND\tMETER\tLCCWEST\tReykjavik 1900\tReykjavik 1900 / Lambert 1900\t-24.66\t63.34\t-13.38\t66.59\tEPSG:3052\n"
        "SYS\tEPSG:3374\tFAROE\tMETER\tTM\tFD54\tFD54 / UTM zone 29N\t-7.49\t61.33\t-6.33\t62.41\tEPSG:3374\n");
    ASSERT_TRUE(CsDictionary::SetFolder(folder));
    for (const char* key : { "EPSG:3145", "EPSG:3052" }) {
        EXPECT_EQ(CsCheckSystem(key), 1) << key;
        EXPECT_NE(std::string(CsLastError()).find("PROJ cannot convert to " + std::string(key)), std::string::npos)
            << CsLastError();
    }
    for (const char* key : { "EPSG:3374", "LL84" })
        EXPECT_EQ(CsCheckSystem(key), 0) << key << ": " << CsLastError();
}

TEST_F(CsBadInput, PositionsOutsideASystemsAreaAreOutsideItsRange)
{
    struct Case {
        const char* key;
        double lon, lat;
        bool outside;
    };
    const Case cases[] = {
        { "EPSG:32633", 13.4, 52.5, false },
        { "EPSG:32633", 25.0, 52.5, true }, // two zones east
        { "EPSG:32633", 13.4, -10.0, true }, // southern hemisphere
        { "EPSG:2193", 174.0, -41.0, false },
        { "EPSG:2193", -179.0, -41.0, true },
        { "LL84", 179.0, -89.0, false },
        { "NO-SUCH-KEY", 0.0, 0.0, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsGeographicOutsideRange(c.key, c.lon, c.lat), c.outside) << c.key << " " << c.lon;
        double xyz[3] = { c.lon, c.lat, 0.0 };
        // The unknown key has no grid position, and a place far outside a system may have none
        // either, so the grid check runs just where the conversion succeeds.
        if (CsConvert("LL84", c.key, xyz) == 0) {
            EXPECT_EQ(CsGridOutsideRange(c.key, xyz[0], xyz[1]), c.outside) << c.key << " " << c.lon;
        }
    }
    // The easting is that of Berlin, well inside the zone, so the northing alone must make this
    // position count as outside.
    EXPECT_TRUE(CsGridOutsideRange("EPSG:32633", 391390.7, std::nan("")));
}

TEST_F(CsBadInput, DamagedOrUnknownGeoidFilesAreRefused)
{
    // The NGS header is filled by offset: four doubles in bytes 0 to 31, rows and columns as
    // 32-bit integers in bytes 32 to 39, and the kind in bytes 40 to 43, which makes 44.
    std::string ngsHeader(44, '\0');
    int32_t kind = 1;
    std::memcpy(&ngsHeader[40], &kind, 4);
    std::string validNgs = ngsHeader;
    // South edge 45, west edge 5 and steps of 0.25 degrees: with four rows and columns the nodes
    // run from 45 to 45.75 north and from 5 to 5.75 east.
    double values[4] = { 45.0, 5.0, 0.25, 0.25 };
    std::memcpy(&validNgs[0], values, sizeof values);
    int32_t size[2] = { 4, 4 };
    std::memcpy(&validNgs[32], size, sizeof size);
    std::string bynHeader(80, '\0');
    int16_t littleEndian = 1;
    std::memcpy(&bynHeader[48], &littleEndian, 2);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty.bin", "" },
        { "short.bin", std::string(20, '\0') },
        { "wrongkind.bin", std::string(44, '\x7f') },
        { "zero.bin", ngsHeader }, // kind 1 but no rows, columns or steps
        { "truncated.bin", validNgs + std::string(10, '\0') }, // 16 floats promised
        { "short.byn", std::string(60, '\0') },
        { "zero.byn", bynHeader },
        { "text.gtx", "this is not a grid" },
        { "egm.geo", std::string(400, '\0') },
        { "osgm02.bos", std::string(400, '\0') },
    };
    for (const Case& c : cases) {
        // Declared anew for each file, so a reason left by the file before cannot pass for this
        // one's.
        std::string why;
        EXPECT_EQ(CsGeoid::Open(Write(c.name, c.bytes), &why), nullptr) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    std::string why;
    EXPECT_EQ(CsGeoid::Open(folder + "/missing.byn", &why), nullptr);
    EXPECT_EQ(why, "The geoid file does not exist.");
    // The same NGS file complete opens, and answers inside only.
    std::string complete = validNgs + std::string(64, '\0');
    std::unique_ptr<CsGeoid> geoid = CsGeoid::Open(Write("complete.bin", complete), &why);
    ASSERT_NE(geoid, nullptr) << why;
    // Starts at 1 so that the 0 expected below can only have been written by Height.
    double n = 1;
    EXPECT_EQ(geoid->Height(5.5, 45.5, &n), 0);
    EXPECT_EQ(n, 0.0);
    // 45.8 lies beyond the last row of nodes at 45.75.
    EXPECT_NE(geoid->Height(5.5, 45.8, &n), 0);
}

} // namespace kw_cs_bad_input_test
using namespace kw_cs_bad_input_test;
