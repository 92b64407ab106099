// The small services of the units object: point lookup, text buffers,
// folder and file tests, and the three plane-geometry solutions.
#include "UnitsTestFixture.h"

#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace kw_units_services_test {

// ------------------------------------------------------------ point lookup

class UnitsLookupTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        m_database = std::make_unique<CPointDatabase>();
        auto point = std::make_unique<CCgPoint>("100");
        point->SetNorthing(1000.0);
        point->SetEasting(2000.0);
        point->SetElevation(50.0);
        point->SetCode("FENCE");
        stored = m_database->AddPoint(std::move(point));
        App().SetPointDatabase(m_database.get());
    }
    void TearDown() override
    {
        App().SetPointDatabase(nullptr);
        m_database.reset();
        UnitsTest::TearDown();
    }

    CCgPoint* stored = nullptr;

private:
    std::unique_ptr<CPointDatabase> m_database;
};

const char* const kMissingText = "The entered point ID does not exist in the point database.";

TEST_F(UnitsLookupTest, LookupPointFindsStoredPoint)
{
    CCgPoint* point = nullptr;
    EXPECT_EQ(units->LookupPoint("100", &point, 1), 1);
    EXPECT_EQ(point, stored);
    EXPECT_EQ(units->LookupPoint("100", nullptr, 1), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsLookupTest, LookupPointKeepsAPointAlreadyGivenUnderThatId)
{
    // Not in the database: no search is made, so it is kept.
    CCgPoint held("555");
    CCgPoint* point = &held;
    EXPECT_EQ(units->LookupPoint("555", &point, 1), 1);
    EXPECT_EQ(point, &held);
    // IDs are compared exactly: "100" replaces a point named "100 ".
    CCgPoint other("100 ");
    point = &other;
    EXPECT_EQ(units->LookupPoint("100", &point, 1), 1);
    EXPECT_EQ(point, stored);
}

TEST_F(UnitsLookupTest, LookupPointMissing)
{
    CCgPoint held("7");
    CCgPoint* point = &held;
    EXPECT_EQ(units->LookupPoint("999", &point, 1), 0);
    EXPECT_EQ(point, &held); // left as it was
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].caption, "Point Database");
    EXPECT_STREQ(boxes.boxes[0].text, kMissingText);

    // No message without the flag, nor for an empty ID.
    EXPECT_EQ(units->LookupPoint("999", &point, 0), 0);
    EXPECT_EQ(units->LookupPoint("", &point, 1), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(UnitsLookupTest, EmptyIdNeverMatchesAPointWithoutName)
{
    CCgPoint unnamed;
    CCgPoint* point = &unnamed;
    EXPECT_EQ(units->LookupPoint("", &point, 1), 0);
    cogo_point_rec rec;
    cogo_point_init(&rec);
    EXPECT_EQ(units->LookupPointRecord("", &rec, 1), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitsLookupTest, LookupPointRecord)
{
    cogo_point_rec rec;
    cogo_point_init(&rec);
    EXPECT_EQ(units->LookupPointRecord("100", &rec, 1), 1);
    EXPECT_STREQ(rec.id, "100");
    EXPECT_STREQ(rec.code, "FENCE");
    EXPECT_EQ(rec.north, 1000.0);
    EXPECT_EQ(rec.east, 2000.0);
    EXPECT_EQ(rec.elevation, 50.0);
    EXPECT_EQ(rec.link, stored->GetHandle());

    // A record already holding the ID is kept as it is.
    cogo_point_rec own;
    cogo_point_init(&own);
    std::strcpy(own.id, "42");
    own.north = 1.0;
    EXPECT_EQ(units->LookupPointRecord("42", &own, 1), 1);
    EXPECT_EQ(own.north, 1.0);

    EXPECT_EQ(units->LookupPointRecord("999", &own, 1), 0);
    EXPECT_STREQ(own.id, "42");
    EXPECT_EQ(units->LookupPointRecord("100", nullptr, 1), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].text, kMissingText);
}

TEST_F(UnitsLookupTest, PointExists)
{
    EXPECT_EQ(units->PointExists("100", 1), 1);
    EXPECT_EQ(units->PointExists("", 1), 0);
    EXPECT_EQ(units->PointExists("999", 0), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(units->PointExists("999", 1), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].caption, "Point Database");
    EXPECT_STREQ(boxes.boxes[0].text, kMissingText);
}

TEST_F(UnitsTest, LookupWithoutProjectFindsNothing)
{
    CCgPoint* point = nullptr;
    EXPECT_EQ(units->LookupPoint("100", &point, 0), 0);
    EXPECT_EQ(units->PointExists("100", 0), 0);
}

// ------------------------------------------------------------ text buffers

TEST_F(UnitsTest, TextBuffers)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    CUnitsSettings::StringToBuffer("abc\xB0", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abc\xB0");
    EXPECT_EQ(buffer[5], 'x'); // nothing beyond the terminator
    // A text longer than the buffer is cut to it.
    std::memset(buffer, 'x', sizeof buffer);
    CUnitsSettings::StringToBuffer("0123456789abcdefghij", buffer, 8);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(buffer[8], 'x');

    CString out = "old";
    CUnitsSettings::BufferToString("N 12", out);
    EXPECT_STREQ(out, "N 12");
    CUnitsSettings::BufferToString("", out);
    EXPECT_STREQ(out, "");
    EXPECT_STREQ(CUnitsSettings::MakeString("text"), "text");
    EXPECT_STREQ(CUnitsSettings::MakeString(nullptr), "");
}

// -------------------------------------------------------------- path tests

class UnitsPathTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        char pattern[] = "/tmp/kw-units-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/Jobs/Site1");
        std::ofstream(root + "/Jobs/ResEnglish.dll") << "x";
        std::ofstream(root + "/Jobs/ResFrench.dll") << "x";
        std::ofstream(root + "/Jobs/Notes.TXT") << "x";
        std::ofstream(root + "/Jobs/a[1].txt") << "x";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(root);
        UnitsTest::TearDown();
    }

    std::string root;
};

TEST_F(UnitsPathTest, FolderExists)
{
    struct Case {
        std::string path;
        int result;
        std::string found;
    };
    const Case cases[] = {
        { root + "/Jobs", 1, root + "/Jobs/" },
        { root + "/Jobs/", 1, root + "/Jobs/" }, // one trailing separator is dropped
        { root + "/jobs/site1", 0, "" }, // only the last element is matched freely
        { root + "/Jobs/SITE1", 1, root + "/Jobs/Site1/" }, // found as spelled on disk
        { root + "/Jobs/Site*", 1, root + "/Jobs/Site1/" },
        { root + "/Jobs/ResEnglish.dll", 0, "" }, // a file is no folder
        { root + "/Missing", 0, "" },
        { "", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(units->FolderExists(c.path.c_str()), c.result);
        EXPECT_STREQ(units->GetFoundPath(), c.found.c_str());
    }
}

TEST_F(UnitsPathTest, FileExists)
{
    struct Case {
        std::string path;
        int result;
        std::string found;
    };
    const Case cases[] = {
        { root + "/Jobs/ResEnglish.dll", 1, root + "/Jobs/ResEnglish.dll" },
        { root + "/Jobs/Res*.dll", 1, root + "/Jobs/ResEnglish.dll" }, // first match in name order
        { root + "/Jobs/Res?rench.*", 1, root + "/Jobs/ResFrench.dll" },
        { root + "/Jobs/notes.txt", 1, root + "/Jobs/Notes.TXT" },
        { root + "/Jobs/a[1].txt", 1, root + "/Jobs/a[1].txt" }, // '[' is just a character
        { root + "/Jobs/A[1].TXT", 1, root + "/Jobs/a[1].txt" },
        { root + "/Jobs", 0, "" }, // a folder is no file
        { root + "/Jobs/Site1", 0, "" },
        { root + "/Jobs/", 0, "" },
        { root + "/Jobs/*.exe", 0, "" },
        { "", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(units->FileExists(c.path.c_str()), c.result);
        EXPECT_STREQ(units->GetFoundPath(), c.found.c_str());
    }
}

TEST_F(UnitsPathTest, WildcardSkipsEntriesOfTheOtherKind)
{
    // "Jobs/*" matches the folder Site1 and the files; each test takes the
    // first entry of its own kind.
    EXPECT_EQ(units->FileExists((root + "/Jobs/*").c_str()), 1);
    EXPECT_STREQ(units->GetFoundPath(), (root + "/Jobs/Notes.TXT").c_str());
    EXPECT_EQ(units->FolderExists((root + "/Jobs/*").c_str()), 1);
    EXPECT_STREQ(units->GetFoundPath(), (root + "/Jobs/Site1/").c_str());
}

TEST_F(UnitsPathTest, WindowsPathIsMapped)
{
    // Backslashes are separators of a path written the Windows way.
    std::string windows = root + "\\Jobs\\Res*.dll";
    EXPECT_EQ(units->FileExists(windows.c_str()), 1);
    EXPECT_STREQ(units->GetFoundPath(), (root + "/Jobs/ResEnglish.dll").c_str());
    EXPECT_EQ(units->FolderExists((root + "\\Jobs\\").c_str()), 1);
    EXPECT_STREQ(units->GetFoundPath(), (root + "/Jobs/").c_str());
}

TEST_F(UnitsPathTest, PathWithoutFolderLooksInTheCurrentFolderAndLeavesFoundPathEmpty)
{
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir((root + "/Jobs").c_str()), 0);
    EXPECT_EQ(units->FileExists("ResFrench.dll"), 1);
    EXPECT_STREQ(units->GetFoundPath(), "");
    EXPECT_EQ(units->FolderExists("Site1"), 1);
    EXPECT_STREQ(units->GetFoundPath(), "");
    EXPECT_EQ(units->FileExists("Site1"), 0);
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
}

TEST_F(UnitsPathTest, FailedTestEmptiesTheFoundPath)
{
    EXPECT_EQ(units->FolderExists((root + "/Jobs").c_str()), 1);
    EXPECT_EQ(units->FileExists((root + "/nothing").c_str()), 0);
    EXPECT_STREQ(units->GetFoundPath(), "");
}

// ---------------------------------------------------------- plane geometry

TEST(UnitsGeometry, CircleThrough3Points)
{
    struct Case {
        double x1, y1, x2, y2, x3, y3;
        int result;
        double cx, cy;
    };
    const Case cases[] = {
        { 0, 0, 1, 1, 2, 0, 1, 1.0, 0.0 }, { 5, 0, 0, 5, -5, 0, 1, 0.0, 0.0 }, // radius 5 about the origin
        { 1, 3, 4, 6, 7, 3, 1, 4.0, 3.0 }, // radius 3 about (4, 3)
        { 0, 0, 1, 1, 2, 2, 0, 0, 0 }, // collinear
        { 1, 1, 1, 1, 3, 4, 0, 0, 0 }, // coincident
    };
    for (const auto& c : cases) {
        double cx = -1, cy = -1;
        EXPECT_EQ(
            CUnitsSettings::CircleThrough3Points(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, &cx, &cy), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(cx, c.cx, 1e-12);
            EXPECT_NEAR(cy, c.cy, 1e-12);
        } else {
            EXPECT_EQ(cx, -1.0);
        }
    }
}

TEST(UnitsGeometry, IntersectLines)
{
    double x = 0, y = 0;
    EXPECT_EQ(CUnitsSettings::IntersectLines(0, 0, 2, 2, 0, 2, 2, 0, &x, &y), 1);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_NEAR(y, 1.0, 1e-12);
    // Unbounded lines: the crossing lies beyond both segments.
    EXPECT_EQ(CUnitsSettings::IntersectLines(0, 0, 1, 0, 5, 1, 5, 2, &x, &y), 1);
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
    EXPECT_EQ(CUnitsSettings::IntersectLines(0, 0, 2, 2, 0, 1, 2, 3, &x, &y), 0); // parallel
    EXPECT_EQ(CUnitsSettings::IntersectLines(0, 0, 0, 0, 0, 1, 2, 3, &x, &y), 0); // no first line
}

TEST(UnitsGeometry, ShortLinesAtStatePlaneCoordinatesCrossWhereTheyDo)
{
    // Lines a metre or a few long (the sides of an offset line along a kerb
    // taken every metre), at coordinates of a state plane in feet, on whole
    // millimetres. The crossing is worked out here in exact integer
    // arithmetic from the differences of the millimetre coordinates.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> base(1'000'000'000, 3'000'000'000);
    std::uniform_int_distribution<int64_t> side(-2'500, 2'500);
    int crossed = 0;
    for (int i = 0; i < 2000; ++i) {
        const int64_t e0 = base(rng), n0 = base(rng) / 4;
        int64_t p[8];
        for (int64_t& v : p)
            v = side(rng);
        const __int128 den = static_cast<__int128>(p[0] - p[2]) * (p[5] - p[7])
            - static_cast<__int128>(p[4] - p[6]) * (p[1] - p[3]);
        // Lines crossing at a good angle: at least a tenth of the product
        // of their lengths.
        const double l1 = std::hypot(double(p[2] - p[0]), double(p[3] - p[1]));
        const double l2 = std::hypot(double(p[6] - p[4]), double(p[7] - p[5]));
        if (!(std::fabs(static_cast<double>(den)) > 0.1 * l1 * l2))
            continue;
        const __int128 num = static_cast<__int128>(p[0] - p[4]) * (p[5] - p[7])
            - static_cast<__int128>(p[1] - p[5]) * (p[4] - p[6]);
        // A corner between the first line's ends, as an offset line's is
        // (beyond them the rounding of the typed coordinates grows with the
        // distance, whatever the formula).
        if (num * den < 0 || (num < 0 ? -num : num) > (den < 0 ? -den : den))
            continue;
        // The crossing from the first point, in millimetres, then in metres.
        const long double de = static_cast<long double>(num * (p[2] - p[0])) / static_cast<long double>(den);
        const long double dn = static_cast<long double>(num * (p[3] - p[1])) / static_cast<long double>(den);
        const double east = static_cast<double>((static_cast<long double>(e0 + p[0]) + de) / 1000.0L);
        const double north = static_cast<double>((static_cast<long double>(n0 + p[1]) + dn) / 1000.0L);
        auto m = [](int64_t mm) { return static_cast<double>(mm) / 1000.0; };
        double x = 0, y = 0;
        ASSERT_EQ(CUnitsSettings::IntersectLines(m(e0 + p[0]), m(n0 + p[1]), m(e0 + p[2]), m(n0 + p[3]),
                      m(e0 + p[4]), m(n0 + p[5]), m(e0 + p[6]), m(n0 + p[7]), &x, &y),
            1);
        EXPECT_NEAR(x, east, 1e-8) << i;
        EXPECT_NEAR(y, north, 1e-8) << i;
        ++crossed;
    }
    EXPECT_GT(crossed, 500);
}

TEST(UnitsGeometry, IntersectLineCircle)
{
    double xa, ya, xb, yb;
    EXPECT_EQ(CUnitsSettings::IntersectLineCircle(-2, 0, 2, 0, 0, 0, 1, &xa, &ya, &xb, &yb), 1);
    EXPECT_NEAR(xa, 1.0, 1e-12);
    EXPECT_NEAR(ya, 0.0, 1e-12);
    EXPECT_NEAR(xb, -1.0, 1e-12);
    EXPECT_NEAR(yb, 0.0, 1e-12);

    // A vertical line through a circle of radius 5 about (10, 20): 3-4-5.
    EXPECT_EQ(CUnitsSettings::IntersectLineCircle(13, 0, 13, 1, 10, 20, 5, &xa, &ya, &xb, &yb), 1);
    EXPECT_NEAR(xa, 13.0, 1e-12);
    EXPECT_NEAR(ya, 24.0, 1e-12);
    EXPECT_NEAR(xb, 13.0, 1e-12);
    EXPECT_NEAR(yb, 16.0, 1e-12);

    // Tangent: two equal points.
    EXPECT_EQ(CUnitsSettings::IntersectLineCircle(-2, 1, 2, 1, 0, 0, 1, &xa, &ya, &xb, &yb), 1);
    EXPECT_NEAR(xa, 0.0, 1e-12);
    EXPECT_NEAR(ya, 1.0, 1e-12);
    EXPECT_NEAR(xb, 0.0, 1e-12);
    EXPECT_NEAR(yb, 1.0, 1e-12);

    EXPECT_EQ(CUnitsSettings::IntersectLineCircle(-2, 2, 2, 2, 0, 0, 1, &xa, &ya, &xb, &yb), 0); // misses
    EXPECT_EQ(CUnitsSettings::IntersectLineCircle(1, 1, 1, 1, 0, 0, 5, &xa, &ya, &xb, &yb), 0); // no line
}

} // namespace kw_units_services_test
using namespace kw_units_services_test;
