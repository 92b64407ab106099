// The field book export against golden files: the job header, one NE SS
// line per point in the point table's order, and the figures' BEG ... END
// blocks with their spline and arc markers; files written whole or not at
// all.
#include "records/tests/FigureToolsFixture.h"

#include "exchange/CFieldBookExport.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoints.h"
#include "platform/base/FileIo.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kw_field_book_export_test {

const std::string kFieldBookData = std::string(KW_TESTDATA) + "/fieldbook/";

// 2026-03-04 05:06:07 UTC.
constexpr std::time_t kExportTime = 1772600767;

class FieldBookExportTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        // The JOB line is in local time: the tests fix the zone.
        if (const char* zone = std::getenv("TZ"))
            keptZone = zone;
        hadZone = std::getenv("TZ") != nullptr;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // A project with its point table, as the program keeps one.
        CCgPoints* collection = points->GetCollection();
        collection->SetMemoryStore(false);
        ASSERT_EQ(collection->OpenOrCreate(PathOf("JOB.dbf").c_str()), 1);
        app->GetJobSettings()->linear_unit_index = 2;
        app->GetJobSettings()->scale_factor = 1.0;
        edgeOfPavement = NewCode(fence, "EP", "Edge of pavement");
    }
    void TearDown() override
    {
        if (hadZone)
            ::setenv("TZ", keptZone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        FigureToolsFixture::TearDown();
    }

    // A point stored in the table; its record (linked) is returned.
    cogo_point_rec Stored(const char* id, double east, double north, double elevation, const char* code = "",
        const char* note = "")
    {
        auto made = std::make_unique<CCgPoint>(CString(id));
        made->SetX(east);
        made->SetY(north);
        made->SetZ(elevation);
        made->SetCode(code);
        made->SetNote(note);
        EXPECT_EQ(points->GetCollection()->StorePoint(made.get()), 1) << id;
        CCgPoint* point = made.release(); // the collection's map owns it
        cogo_point_rec record;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
        return record;
    }

    int Export(const char* name)
    {
        CFieldBookExport exporter;
        exporter.SetExportTime(kExportTime);
        return exporter.Export(PathOf(name).c_str(), "SITE7");
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fcf_feature_rec* edgeOfPavement = nullptr;
    std::string keptZone;
    bool hadZone = false;
};

TEST_F(FieldBookExportTest, PointsAndFiguresMatchTheGoldenFile)
{
    OpenProject();
    Stored("12", 2000, 5000, 100, "CURB", "NEW");
    Stored("13", 2010, 5000, 101, "CURB");
    Stored("14", 2020, 5010, cogo_no_value, "FENCE"); // no elevation
    Stored("15", cogo_no_value, cogo_no_value, 5); // no position: not written
    const cogo_point_rec p1 = Stored("1", 0, 0, 1), p2 = Stored("2", 10, 0, 1), p3 = Stored("3", 20, 5, 1),
                         p4 = Stored("4", 30, 5, 1);
    // Figures go to the front of the list: the last built is written first.
    Build({ { p1, LineCommandStraight } }, curb); // a single node
    Build({ { p1, LineCommandStraight }, { p2, LineCommandArcByCentre }, { p3, LineCommandStraight },
              { p4, LineCommandStraight } },
        curb);
    Build({ { p1, LineCommandStraight }, { p2, LineCommandArcThroughPoint }, { p3, LineCommandStraight },
              { p4, LineCommandStraight } },
        curb);
    Build({ { p1, LineCommandStraight }, { p2, LineCommandSpline }, { p3, LineCommandSpline },
              { p4, LineCommandStraight } },
        fence);
    FigureRecord* unnumbered
        = Build({ { p1, LineCommandStraight }, { p2, LineCommandStraight } }, fence);
    unnumbered->sequence = 0;
    FigureRecord* edge = Build(
        { { p1, LineCommandStraight }, { p2, LineCommandStraight }, { p3, LineCommandStraight } }, edgeOfPavement);
    edge->sequence = 2;

    ASSERT_EQ(Export("site.fbk"), 1);
    EXPECT_EQ(Read(PathOf("site.fbk")), Read(kFieldBookData + "site.fbk"));
}

TEST_F(FieldBookExportTest, TheUnitLineFollowsTheProjectsDistanceUnit)
{
    struct Case {
        int unit;
        double scale;
        const char* header;
    } cases[] = {
        { 0, 1.0, "UNIT FOOT DMS\r\nSCALE FACTOR 1.000000\r\n" },
        { 1, 0.9996, "UNIT USFOOT DMS\r\nSCALE FACTOR 0.999600\r\n" },
        { 2, 1.0000126, "UNIT METER DMS\r\nSCALE FACTOR 1.000013\r\n" },
        { 3, 1.0, "SCALE FACTOR 1.000000\r\n" }, // no UNIT line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        app->GetJobSettings()->linear_unit_index = c.unit;
        app->GetJobSettings()->scale_factor = c.scale;
        ASSERT_EQ(Export("empty.fbk"), 1);
        EXPECT_EQ(Read(PathOf("empty.fbk")), std::string("JOB SITE7 ! DT03-04-2026 TM05:06:07\r\n") + c.header
                + "EDM OFFSET 0.0000\r\nHORIZ ANGLE RIGHT\r\nVERT ANGLE ZENITH\r\n");
    }
}

bool RefuseFieldBook(const std::string& osPath) { return osPath.find("refused.fbk") != std::string::npos; }

TEST_F(FieldBookExportTest, AFileThatCannotBeWrittenWholeIsNotWrittenAtAll)
{
    Stored("12", 2000, 5000, 100, "CURB");
    EXPECT_EQ(Export("none/site.fbk"), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("none")));

    ASSERT_TRUE(WriteFileAtomic(PathOf("refused.fbk").c_str(), "an earlier book"));
    SetFileFaultHook(RefuseFieldBook);
    EXPECT_EQ(Export("refused.fbk"), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(Read(PathOf("refused.fbk")), "an earlier book");
}

} // namespace kw_field_book_export_test
using namespace kw_field_book_export_test;
