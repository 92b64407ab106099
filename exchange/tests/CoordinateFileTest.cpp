// Writing the project's points to an ASCII coordinate file and reading such
// files into the project: round trips through every layout, the points a
// file holds as other programs write it, the raw records of an import, the
// questions about lines that are not imported, geodetic lines converted
// to the grid, and exports that fail without harming what was there.
#include "records/tests/RawFileFixture.h"

#include "exchange/CExportCoordsDlg.h"
#include "exchange/CImportCoordsDlg.h"
#include "model/CCgPoints.h"
#include "platform/base/PathUtil.h"
#include "shell/DbfContext.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kw_coordinate_file_test {

const std::string kAsciiData = std::string(KW_TESTDATA) + "/ascii_coords/";

class CoordinateFileTest : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        app->SetAlphanumericIds(1);
        rawPath = UseRawFile("survey.raw");
    }

    // Empties the project's points, as a project without them would be.
    void NewDatabase()
    {
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
    }

    CCgPoint* StorePoint(const char* id, double north, double east, double elevation, const char* code,
        const char* note = "")
    {
        cogo_point_rec record = Point(id, north, east, elevation, code);
        std::snprintf(record.note, sizeof record.note, "%s", note);
        return Store(record);
    }

    int Export(const CString& path, int layout, char delimiter, int precision = 3, const char* list = "All")
    {
        CExportCoordsDlg dialog;
        dialog.SetOutputPath(path);
        dialog.SetLayout(layout);
        dialog.SetDelimiter(delimiter);
        dialog.SetPrecision(precision);
        dialog.SetPointList(list);
        return dialog.WriteCoordinateFile();
    }

    int Import(const CString& path, int layout, char delimiter, int overwrite = 0, int writeRaw = 1,
        int* outside = nullptr)
    {
        CImportCoordsDlg dialog;
        dialog.SetInputPath(path);
        dialog.SetLayout(layout);
        dialog.SetDelimiter(delimiter);
        dialog.SetOverwrite(overwrite);
        dialog.SetWriteRawRecords(writeRaw);
        const int count = dialog.ReadCoordinateFile();
        if (outside != nullptr)
            *outside = dialog.GetOutsideRangeCount();
        lastStopReason = dialog.GetStopReason();
        return count;
    }
    // Why and where the last Import stopped short.
    CString lastStopReason;

    // The raw file's records after the records of the project's start.
    std::vector<std::string> RawLines() { return Lines(rawPath); }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes.boxes)
            texts.push_back(std::string(box.caption.c_str()) + "|" + box.text.c_str());
        return texts;
    }

    CString rawPath;
};

// What a point holds, for comparing a point read back with the one written.
struct HeldPoint {
    std::string id;
    double north, east, elevation;
    std::string code, note;
    int gnss;
    double latitude, height, heightStdDev;

    static HeldPoint Of(const CCgPoint* point)
    {
        cogo_point_rec record;
        point->ToCogoPoint(&record);
        return { record.id, record.north, record.east, record.elevation, record.code, record.note,
            point->HasGnssData(), point->GetLatitude(), point->GetHeight(), point->GetHeightStdDev() };
    }
};

void ExpectSamePoint(const HeldPoint& read, const HeldPoint& written)
{
    EXPECT_EQ(read.id, written.id);
    EXPECT_NEAR(read.north, written.north, 1e-9);
    EXPECT_NEAR(read.east, written.east, 1e-9);
    EXPECT_NEAR(read.elevation, written.elevation, 1e-9);
    EXPECT_EQ(read.code, written.code);
    EXPECT_EQ(read.note, written.note);
    EXPECT_EQ(read.gnss, written.gnss);
    if (written.gnss == 1) {
        EXPECT_NEAR(read.latitude, written.latitude, 1e-11);
        EXPECT_NEAR(read.height, written.height, 1e-9);
        EXPECT_NEAR(read.heightStdDev, written.heightStdDev, 1e-9);
    }
}

TEST_F(CoordinateFileTest, EveryLayoutDelimiterAndOrderReadsBackWhatItWrote)
{
    const char* names[] = { "P1", "P2", "P3" };
    for (int layout = 0; layout < 4; ++layout)
        for (char delimiter : { ',', ' ' })
            for (int order : { 1, 2 }) {
                SCOPED_TRACE(testing::Message() << "layout " << layout << " delimiter '" << delimiter << "' order "
                                                << order);
                const bool extended = layout < 2;
                NewDatabase();
                units->SetCoordinateOrder(order);
                StorePoint("P1", 5000, 1000, 12.345, "FENCE", "gate");
                StorePoint("P2", 5001.5, 1002.25, cogo_no_value, "TREE");
                CCgPoint* gnss = StorePoint("P3", 5003, 1004, 15, "GPS", "base");
                gnss->SetGnssData(52.5, 13.4, 100.125, 0.01, 0.02, 0.03);
                std::vector<HeldPoint> written;
                for (const char* name : names)
                    written.push_back(HeldPoint::Of(database->FindPoint(name)));
                // Only the Extended layouts carry the GNSS data.
                if (!extended)
                    written[2].gnss = 0;

                const CString path = PathOf("round.txt");
                ASSERT_EQ(Export(path, layout, delimiter), 3);
                const std::vector<std::string> lines = Lines(path);
                ASSERT_EQ(lines.size(), layout == 0 || layout == 2 ? 4u : 3u);
                const std::string& first = lines[lines.size() - 3];
                const std::string d(1, delimiter);
                EXPECT_EQ(first.rfind(order == 1 ? "P1" + d + "5000.000" + d + "1000.000" + d
                                                 : "P1" + d + "1000.000" + d + "5000.000" + d,
                              0),
                    0u)
                    << first;

                NewDatabase();
                EXPECT_EQ(Import(path, layout, delimiter), 3);
                for (size_t i = 0; i < written.size(); ++i) {
                    CCgPoint* point = database->FindPoint(names[i]);
                    ASSERT_NE(point, nullptr) << names[i];
                    ExpectSamePoint(HeldPoint::Of(point), written[i]);
                    EXPECT_EQ(point->GetRole(), 6);
                }
                EXPECT_TRUE(boxes.boxes.empty());
            }
}

TEST_F(CoordinateFileTest, ExtendedTextsWithDelimitersAndQuotesReadBackWhole)
{
    struct Text {
        const char* code;
        const char* note;
    } texts[] = {
        { "post, west side", "gate" },
        { "6\" pipe", "say \"hi\", twice" },
        { "", "note only" },
        { "two words", "" },
        { "\"", "," },
    };
    for (int layout : { 0, 1 })
        for (char delimiter : { ',', ' ' }) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " delimiter '" << delimiter << "'");
            NewDatabase();
            std::vector<HeldPoint> written;
            for (size_t i = 0; i < std::size(texts); ++i) {
                const std::string id = "T" + std::to_string(i + 1);
                written.push_back(HeldPoint::Of(StorePoint(id.c_str(), 100.0 + i, 200, 1, texts[i].code, texts[i].note)));
            }
            const CString path = PathOf("texts.csv");
            ASSERT_EQ(Export(path, layout, delimiter), static_cast<int>(written.size()));
            NewDatabase();
            EXPECT_EQ(Import(path, layout, delimiter), static_cast<int>(written.size()));
            for (const HeldPoint& point : written) {
                CCgPoint* read = database->FindPoint(point.id.c_str());
                ASSERT_NE(read, nullptr) << point.id;
                ExpectSamePoint(HeldPoint::Of(read), point);
            }
            EXPECT_TRUE(boxes.boxes.empty());
        }
}

TEST_F(CoordinateFileTest, ASpreadsheetsQuotedExtendedCsvKeepsItsTexts)
{
    const CString path = PathOf("sheet.csv");
    WriteBytes(path,
        "\"P1\",\"5000.5\",\"1000.25\",\"10\",\"post, west side\",\"gate \"\"A\"\"\",,,,,,\r\n"
        "P2,5001,1001,11,\"fence\",\"bent, leaning\",,,,,,\r\n");
    ASSERT_EQ(Import(path, AsciiCoordinateFormat::kExtended, ','), 2);
    const HeldPoint p1 = HeldPoint::Of(database->FindPoint("P1"));
    EXPECT_DOUBLE_EQ(p1.north, 5000.5);
    EXPECT_DOUBLE_EQ(p1.east, 1000.25);
    EXPECT_EQ(p1.code, "post, west side");
    EXPECT_EQ(p1.note, "gate \"A\"");
    const HeldPoint p2 = HeldPoint::Of(database->FindPoint("P2"));
    EXPECT_EQ(p2.code, "fence");
    EXPECT_EQ(p2.note, "bent, leaning");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CoordinateFileTest, LinesThatDoNotFitTheLayoutAreReportedAndNothingOfThemStored)
{
    struct Case {
        const char* bad;
        int layout;
    } cases[] = {
        // A description with an unquoted comma moves the note into the
        // latitude.
        { "B1,5000,1000,10,post, west side,gate,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,5000,1000,10,\"post, west side,gate,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,5000,1000,10,\"post\"x,gate,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,5000,1000,10,a,b,1,2,3,4,5,6,7", AsciiCoordinateFormat::kExtended },
        // A northing too large for a double.
        { "B1,1e400,1000,10,X,,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,1000,1000,10,X,,1e400,13,100,,,", AsciiCoordinateFormat::kExtended },
        { "B1,1000,1000,1e400,X,,,,,,", AsciiCoordinateFormat::kExtended },
        // A northing that is no number, and no latitude and longitude.
        { "B1,nan,1000,10,X,,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,abc,1000,10,X,,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,5000,inf,10,X", AsciiCoordinateFormat::kStandard },
        // Control characters.
        { "B1,5000,1000,10,X\aY,,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,5000,1000,10,X\aY", AsciiCoordinateFormat::kStandard },
        { "B1,5000,1000,10,X\x7F", AsciiCoordinateFormat::kStandard },
        // What the point table would keep less of: coordinates it stores
        // blank, a code or a note longer than its fields.
        { "B1,1000000000,1000,10,X", AsciiCoordinateFormat::kStandard },
        { "B1,5000,-123456789.5,10,X", AsciiCoordinateFormat::kStandard },
        { "B1,5000,1000,1000000000,X,,,,,,", AsciiCoordinateFormat::kExtended },
        { "B1,5000,1000,10,A DESCRIPTION OF FIFTY CHARACTERS FOR THE TABLE 1234", AsciiCoordinateFormat::kStandard },
    };
    const std::string huge = "1" + std::string(400, '0');
    std::vector<Case> all(std::begin(cases), std::end(cases));
    std::vector<std::string> keep;
    for (Case& c : all) {
        std::string line = c.bad;
        const size_t at = line.find("1e400");
        if (at != std::string::npos)
            line.replace(at, 5, huge);
        keep.push_back(line);
    }
    keep.push_back("B1," + huge + ",1000,10,X");
    all.push_back({ nullptr, AsciiCoordinateFormat::kStandard });
    // A zero byte in the ID once stored the point as "B1".
    keep.push_back(std::string("B1\0ab,5000,1000,10,X", 20));
    all.push_back({ nullptr, AsciiCoordinateFormat::kStandard });
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(keep[i]);
        NewDatabase();
        const CString path = PathOf("misfit.csv");
        const char* good = all[i].layout == AsciiCoordinateFormat::kExtended ? "G1,1,2,3,A,,,,,,\r\n" : "G1,1,2,3,A\r\n";
        const char* after = all[i].layout == AsciiCoordinateFormat::kExtended ? "G2,1,2,3,A,,,,,,\r\n" : "G2,1,2,3,A\r\n";
        WriteBytes(path, std::string(good) + keep[i] + "\r\n" + after);
        MessageBoxRecorder yes(IDYES);
        EXPECT_EQ(Import(path, all[i].layout, ','), 2);
        ASSERT_EQ(yes.boxes.size(), 1u);
        EXPECT_EQ(yes.boxes[0].text, "Point on line 2 not imported.\nContinue with importing?");
        EXPECT_EQ(database->FindPoint("B1"), nullptr);
        EXPECT_NE(database->FindPoint("G2"), nullptr);
    }
}

// Lines end at LF, CR LF or a CR alone, in any mix; a file of CR-only line
// ends is as many points as it has lines.
TEST_F(CoordinateFileTest, LinesEndAtACarriageReturnAloneToo)
{
    const CString path = PathOf("mac.csv");
    WriteBytes(path, "C1,1,2,3,A\rC2,4,5,6,B:n\r\nC3,7,8,9,C\n\rC4,10,11,12,D\r");
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 4);
    EXPECT_TRUE(boxes.boxes.empty());
    const struct {
        const char* id;
        double north;
        const char* code;
        const char* note;
    } expected[] = { { "C1", 1, "A", "" }, { "C2", 4, "B", "n" }, { "C3", 7, "C", "" }, { "C4", 10, "D", "" } };
    for (const auto& e : expected) {
        CCgPoint* point = database->FindPoint(e.id);
        ASSERT_NE(point, nullptr) << e.id;
        EXPECT_DOUBLE_EQ(point->GetY(), e.north);
        EXPECT_EQ(std::string(point->GetCode()), e.code);
        EXPECT_EQ(std::string(point->GetNote().str()), e.note);
    }
    // The raw file records each of them, so that a rebuild has them too.
    int recorded = 0;
    for (const std::string& line : RawLines())
        recorded += line.rfind("SP,PNC", 0) == 0;
    EXPECT_EQ(recorded, 4);
}

TEST_F(CoordinateFileTest, PointListChoosesPointsInIdOrder)
{
    for (const char* id : { "10", "2", "3", "1" })
        StorePoint(id, 100, 200, 1, "X");
    struct Case {
        const char* list;
        int count;
        const char* ids;
    } cases[] = {
        { "All", 4, "1 2 3 10" },
        { "aLL", 4, "1 2 3 10" },
        { "2-3", 2, "2 3" },
        { "1 10", 2, "1 10" },
        { "50-60", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const CString path = PathOf("list.txt");
        EXPECT_EQ(Export(path, AsciiCoordinateFormat::kStandardWithHeader, ',', 3, c.list), c.count);
        std::string ids;
        for (const std::string& line : Lines(path)) {
            if (line.rfind("ID,", 0) == 0)
                continue;
            ids += (ids.empty() ? "" : " ") + line.substr(0, line.find(','));
        }
        EXPECT_EQ(ids, c.ids);
        // No points, no header: the file is empty.
        if (c.count == 0) {
            EXPECT_EQ(Content(path), "");
        }
    }
}

TEST_F(CoordinateFileTest, AProjectsPointTableIsWalkedInIdOrderAndHoldsTheImportOnceReopened)
{
    const CString table = PathOf("job.dbf");
    auto points = std::make_unique<CCgPoints>();
    ASSERT_EQ(points->OpenOrCreate(table), 1);
    ASSERT_EQ(points->LoadFromTable(), 1);
    database->AttachCollection(points.get());
    WriteBytes(PathOf("in.csv"), "10,100,200,1,A\r\n2,101,201,2,B\r\n1,102,202,3,C:n\r\n");
    EXPECT_EQ(Import(PathOf("in.csv"), AsciiCoordinateFormat::kStandard, ','), 3);
    EXPECT_EQ(points->GetAutoFlush(), 1);
    EXPECT_EQ(Export(PathOf("out.csv"), AsciiCoordinateFormat::kStandard, ',', 1), 3);
    EXPECT_EQ(Lines(PathOf("out.csv")),
        (std::vector<std::string> { "1,102.0,202.0,3.0,C:n", "2,101.0,201.0,2.0,B", "10,100.0,200.0,1.0,A" }));

    // The table holds every imported point once the project opens again.
    database->AttachCollection(nullptr);
    points = std::make_unique<CCgPoints>();
    ASSERT_EQ(points->OpenOrCreate(table), 1);
    ASSERT_EQ(points->LoadFromTable(), 1);
    database->AttachCollection(points.get());
    EXPECT_EQ(database->GetPointCount(), 3);
    database->AttachCollection(nullptr);
    points.reset();
    app->GetDbfContext()->Close();
}

bool FailAsciiWrites(const std::string& osPath)
{
    return osPath.find("full.txt") != std::string::npos;
}

TEST_F(CoordinateFileTest, AnExportThatCannotBeWrittenLeavesTheOldFileAndSaysSo)
{
    StorePoint("P1", 5000, 1000, 10, "A");
    const CString path = PathOf("full.txt");
    WriteBytes(path, "what was there\r\n");
    SetFileFaultHook(&FailAsciiWrites);
    EXPECT_EQ(Export(path, AsciiCoordinateFormat::kStandard, ','), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(Content(path), "what was there\r\n");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
        "Export Coordinates|Error writing file " + std::string(path.c_str()) + ".\n" + std::string(path.c_str())
            + " could not be written: No space left on device. The file holds what it held before the save.");
    // Nothing half-written beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf("").c_str()))
        files += entry.path().filename().string().find("full.txt") != std::string::npos;
    EXPECT_EQ(files, 1);

    boxes.boxes.clear();
    const CString missing = PathOf("no/such/folder/out.txt");
    EXPECT_EQ(Export(missing, AsciiCoordinateFormat::kStandard, ','), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(CoordinateFileTest, ImportRecordsStoredPointsInTheRawFile)
{
    const CString path = PathOf("gnss.csv");
    WriteBytes(path,
        "P1,5000.000,1000.000,10.000,FENCE,gate,,,,,,\r\n"
        "G1,5010.000,1010.000,11.000,GPS,,52.50000000000,13.40000000000,100.125,0.010,0.010,0.020\r\n");
    raw->SetTimeStamp(1);
    const size_t before = RawLines().size();
    ASSERT_EQ(Import(path, AsciiCoordinateFormat::kExtended, ','), 2);
    EXPECT_EQ(raw->GetTimeStamp(), 1);
    const std::vector<std::string> all = RawLines();
    const std::vector<std::string> added(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(added.size(), 5u);
    EXPECT_EQ(added[0], "--Import Coordinate File: " + std::string(path.c_str()));
    EXPECT_EQ(added[1].rfind("JB,", 0), 0u) << added[1];
    EXPECT_EQ(added[2].rfind("SP,PNP1,N 5000.0000,E 1000.0000,EL10.0000,RO6,PT0,--FENCE", 0), 0u) << added[2];
    EXPECT_EQ(added[3].rfind("EP,TM", 0), 0u) << added[3];
    EXPECT_NE(added[3].find("LA52.50000000000,LN13.40000000000,HT100.1250"), std::string::npos) << added[3];
    EXPECT_EQ(added[4].rfind("GS,PNG1,N 5010.0000,E 1010.0000,EL11.0000,RO6,PT0,--GPS", 0), 0u) << added[4];
    CCgPoint* g1 = database->FindPoint("G1");
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->HasGnssData(), 1);
    EXPECT_DOUBLE_EQ(g1->GetHeight(), 100.125);
    EXPECT_DOUBLE_EQ(g1->GetHeightStdDev(), 0.02);

    // Without raw records only the note tells of the import.
    NewDatabase();
    const size_t second = RawLines().size();
    raw->SetTimeStamp(0);
    ASSERT_EQ(Import(path, AsciiCoordinateFormat::kExtended, ',', 0, 0), 2);
    ASSERT_EQ(RawLines().size(), second + 1);
    EXPECT_EQ(RawLines().back(), "--Import Coordinate File: " + std::string(path.c_str()));
}

// Appends to the raw file, counted through the file fault hook (which every
// durable append asks), answering that none fails.
int g_rawAppends = 0;
bool CountRawAppends(const std::string& osPath)
{
    if (osPath.size() >= 4 && osPath.compare(osPath.size() - 4, 4, ".raw") == 0)
        ++g_rawAppends;
    return false;
}

TEST_F(CoordinateFileTest, AnImportWritesItsRawRecordsInBatchesKeptWhenItStopsPartWay)
{
    std::string text;
    for (int i = 1; i <= 500; ++i)
        text += "P" + std::to_string(i) + ",1000,2000,3,FENCE\r\n";
    text += "bad\r\nP501,1,2,3,X\r\n";
    const CString path = PathOf("batch.csv");
    WriteBytes(path, text);
    const size_t before = RawLines().size();
    g_rawAppends = 0;
    SetFileFaultHook(&CountRawAppends);
    int stored = 0;
    {
        // No at the bad line ends the import there.
        MessageBoxRecorder no(IDNO);
        stored = Import(path, AsciiCoordinateFormat::kStandard, ',');
    }
    SetFileFaultHook(nullptr);
    EXPECT_EQ(stored, 500);
    // The import's note on its own, then the points' batch.
    EXPECT_EQ(g_rawAppends, 2);
    // Every point stored is recorded, after the import's note.
    const std::vector<std::string> all = RawLines();
    ASSERT_EQ(all.size(), before + 501);
    EXPECT_EQ(all[before], "--Import Coordinate File: " + std::string(path.c_str()));
    EXPECT_EQ(all.back().rfind("SP,PNP500,", 0), 0u) << all.back();
    // Writes after the import go to the disk one by one again.
    EXPECT_EQ(raw->WriteNote("after"), 1);
    EXPECT_EQ(RawLines().back(), "--after");
}

// A long import writes its raw records a batch of points at a time, each
// before the table's commit of those points; when the raw file cannot be
// written (the disk full) the import stops there, the batch whose records
// failed is taken back out of the table, and the summary says where the
// import stopped and why.
int g_rawAppendsBeforeFull = 0;
bool FillTheDiskAfterSomeRawAppends(const std::string& osPath)
{
    if (osPath.size() < 4 || osPath.compare(osPath.size() - 4, 4, ".raw") != 0)
        return false;
    return ++g_rawAppends > g_rawAppendsBeforeFull;
}

TEST_F(CoordinateFileTest, ALongImportWritesItsRawRecordsBatchByBatchAndStopsWhenTheyCannotBeWritten)
{
    const int batch = CImportCoordsDlg::kRawBatchPoints;
    const int points = 2 * batch + batch / 4;
    std::string text;
    for (int i = 1; i <= points; ++i)
        text += "P" + std::to_string(i) + ",1000,2000,3,FENCE\r\n";
    const CString path = PathOf("long.csv");
    WriteBytes(path, text);
    auto recorded = [this] {
        int count = 0;
        for (const std::string& line : RawLines())
            count += line.rfind("SP,PNP", 0) == 0;
        return count;
    };

    g_rawAppends = 0;
    SetFileFaultHook(&CountRawAppends);
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), points);
    SetFileFaultHook(nullptr);
    // The note, two whole batches and the rest.
    EXPECT_EQ(g_rawAppends, 4);
    EXPECT_EQ(recorded(), points);

    // The disk fills after the note and the first batch.
    NewDatabase();
    const int before = recorded();
    g_rawAppends = 0;
    g_rawAppendsBeforeFull = 2;
    SetFileFaultHook(&FillTheDiskAfterSomeRawAppends);
    const int stored = Import(path, AsciiCoordinateFormat::kStandard, ',');
    SetFileFaultHook(nullptr);
    EXPECT_EQ(stored, batch);
    EXPECT_EQ(database->GetPointCount(), batch);
    EXPECT_EQ(recorded() - before, batch);
    EXPECT_EQ(database->FindPoint(("P" + std::to_string(batch + 1)).c_str()), nullptr);
    EXPECT_EQ(std::string(lastStopReason.c_str()),
        "The import stopped at line " + std::to_string(batch + 1)
            + ": the raw file could not be written: No space left on device. No point from that line on was "
              "stored.");

    // The last, short batch fails: only it is taken back.
    NewDatabase();
    const int beforeLast = recorded();
    g_rawAppends = 0;
    g_rawAppendsBeforeFull = 3;
    SetFileFaultHook(&FillTheDiskAfterSomeRawAppends);
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 2 * batch);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(database->GetPointCount(), 2 * batch);
    EXPECT_EQ(recorded() - beforeLast, 2 * batch);
    EXPECT_NE(std::string(lastStopReason.c_str()).find("stopped at line " + std::to_string(2 * batch + 1)),
        std::string::npos)
        << lastStopReason.c_str();

    // Full before even the import's note: nothing is imported.
    NewDatabase();
    g_rawAppends = 0;
    g_rawAppendsBeforeFull = 0;
    SetFileFaultHook(&FillTheDiskAfterSomeRawAppends);
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(database->GetPointCount(), 0);
}

// An ID a Standard layout cannot carry (it holds the delimiter, or a blank
// at an end) would read back as another point, the rest of its line its
// description: such points are not exported, and the export says so; the
// Extended layouts quote them and they read back whole.
TEST_F(CoordinateFileTest, IdsAStandardLayoutCannotCarryAreNotExportedAndNamed)
{
    StorePoint("P,1", 5016.1234, 2000.0, 100.0, "A");
    StorePoint("X 6", 5017.0, 2001.0, 101.0, "B");
    StorePoint("Q8", 5019.0, 2003.0, 103.0, "D");
    struct Case {
        char delimiter;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        { ',', { "Q8,5019.000,2003.000,103.000,D", "X 6,5017.000,2001.000,101.000,B" },
            "Export Coordinates|1 point(s) not exported: the Standard layout cannot carry their IDs, which hold the "
            "delimiter or a blank at an end (the first: 'P,1'). An Extended layout carries them." },
        { ' ', { "Q8 5019.000 2003.000 103.000 D", "P,1 5016.123 2000.000 100.000 A" },
            "Export Coordinates|1 point(s) not exported: the Standard layout cannot carry their IDs, which hold the "
            "delimiter or a blank at an end (the first: 'X 6'). An Extended layout carries them." },
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        const CString path = PathOf("standard.txt");
        EXPECT_EQ(Export(path, AsciiCoordinateFormat::kStandard, c.delimiter), static_cast<int>(c.lines.size()));
        EXPECT_EQ(Lines(path), c.lines);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> { c.message });
    }
    for (char delimiter : { ',', ' ' }) {
        boxes.boxes.clear();
        const CString path = PathOf("extended.txt");
        EXPECT_EQ(Export(path, AsciiCoordinateFormat::kExtended, delimiter), 3);
        EXPECT_TRUE(boxes.boxes.empty());
        NewDatabase();
        EXPECT_EQ(Import(path, AsciiCoordinateFormat::kExtended, delimiter), 3);
        for (const char* id : { "P,1", "X 6", "Q8" })
            EXPECT_NE(database->FindPoint(id), nullptr) << "[" << id << "] " << delimiter;
    }
}

// A Standard line ends with "description:note", which the reader splits at
// the first ':': a description holding ':' and a note without a description
// would read back as other texts (as a trailing delimiter, which the reader
// takes for a spreadsheet's padding, would be lost). Such points are left
// out and named, with the IDs the layout cannot carry; an Extended layout
// carries them whole.
TEST_F(CoordinateFileTest, TextsAStandardLayoutCannotCarryAreNotExportedAndNamed)
{
    StorePoint("C1", 5001.0, 2000.0, 100.0, "TREE:OAK");
    StorePoint("C2", 5002.0, 2000.0, 100.0, "TREE:OAK", "old one");
    StorePoint("C6", 5003.0, 2000.0, 100.0, "", "note: only");
    StorePoint("C7", 5004.0, 2000.0, 100.0, "KERB", "top: 10:30");
    StorePoint("C9", 5005.0, 2000.0, 100.0, "A", "gate,");
    StorePoint("D1", 5006.0, 2000.0, 100.0, "D");
    StorePoint("Q,2", 5007.0, 2000.0, 100.0, "E");
    const std::string texts = "2 point(s) not exported: the Standard layout cannot carry their descriptions and notes, "
                              "which would read back as other texts (a description holding ':', a note without a "
                              "description; the first: 'C1'). An Extended layout carries them.";
    struct Case {
        char delimiter;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        { ',', { "C7,5004.000,2000.000,100.000,KERB:top: 10:30", "D1,5006.000,2000.000,100.000,D" },
            "Export Coordinates|1 point(s) not exported: the Standard layout cannot carry their IDs, which hold the "
            "delimiter or a blank at an end (the first: 'Q,2'). An Extended layout carries them.\n\n4"
                + texts.substr(1) },
        { ' ',
            { "C7 5004.000 2000.000 100.000 KERB:top: 10:30", "C9 5005.000 2000.000 100.000 A:gate,",
                "D1 5006.000 2000.000 100.000 D", "Q,2 5007.000 2000.000 100.000 E" },
            "Export Coordinates|3" + texts.substr(1) },
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        const CString path = PathOf("standard.txt");
        EXPECT_EQ(Export(path, AsciiCoordinateFormat::kStandard, c.delimiter), static_cast<int>(c.lines.size()));
        EXPECT_EQ(Lines(path), c.lines);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> { c.message });
    }
}

// Points with awkward IDs and texts, written in every layout and delimiter
// and read back in the same: each comes back whole, or the export named
// what it left out. Nothing is changed without a word.
TEST_F(CoordinateFileTest, EveryPointComesBackWholeOrIsNamed)
{
    struct Awkward {
        const char* id;
        const char* code;
        const char* note;
    } points[] = {
        { "PLAIN", "TREE", "oak" },
        { "X 7", "TRAIL", "" },
        { "\"Q", "QUOTE", "" },
        { "a\",b", "QUOTE COMMA", "" },
        { "X,--5", "DASHES", "" },
        { "C3", "two words", "and more" },
        { "C4", "post, west", "gate, 3" },
        { "C5", "6\" pipe", "\"" },
        { "C7", "KERB", "top: 10:30" },
        { "C1", "TREE:OAK", "" },
        { "C2", "TREE:OAK", "old one" },
        { "C6", "", "note: only" },
    };
    auto northOf = [](size_t i) { return 5000.0 + 1.25 * static_cast<double>(i); };
    for (int layout : { AsciiCoordinateFormat::kExtendedWithHeader, AsciiCoordinateFormat::kExtended,
             AsciiCoordinateFormat::kStandardWithHeader, AsciiCoordinateFormat::kStandard })
        for (char delimiter : { ',', ' ' }) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " delimiter '" << delimiter << "'");
            NewDatabase();
            boxes.boxes.clear();
            for (size_t i = 0; i < std::size(points); ++i)
                ASSERT_NE(StorePoint(points[i].id, northOf(i), 2000.0 + northOf(i) / 7.0, 100.125, points[i].code,
                              points[i].note),
                    nullptr)
                    << points[i].id;
            const CString path = PathOf("awkward.txt");
            Export(path, layout, delimiter, 4);
            std::string said;
            for (const std::string& text : BoxTexts())
                said += text + "\n";
            boxes.boxes.clear();
            NewDatabase();
            Import(path, layout, delimiter, 0, 0);
            for (size_t i = 0; i < std::size(points); ++i) {
                CCgPoint* read = database->FindPoint(points[i].id);
                if (read == nullptr) {
                    EXPECT_NE(said.find("not exported"), std::string::npos) << "[" << points[i].id << "] lost without a word";
                    continue;
                }
                EXPECT_NEAR(read->GetY(), northOf(i), 1e-4) << points[i].id;
                EXPECT_NEAR(read->GetX(), 2000.0 + northOf(i) / 7.0, 1e-4) << points[i].id;
                EXPECT_NEAR(read->GetZ(), 100.125, 1e-4) << points[i].id;
                EXPECT_EQ(std::string(read->GetCode()), points[i].code) << "[" << points[i].id << "]";
                EXPECT_EQ(std::string(read->GetNote().c_str()), points[i].note) << "[" << points[i].id << "]";
            }
            EXPECT_LE(database->GetPointCount(), static_cast<int>(std::size(points)));
        }
}

TEST_F(CoordinateFileTest, LinesNotImportedAreReportedAndNoEndsTheImport)
{
    const CString path = PathOf("bad.csv");
    WriteBytes(path, "1,100,200,1,A\r\n2,100.5\r\n\r\n3,+100,200,1,C\r\n4,101,201,1,D\r\n");
    {
        MessageBoxRecorder yes(IDYES);
        EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 2);
        ASSERT_EQ(yes.boxes.size(), 2u);
        // The blank line is not counted.
        EXPECT_EQ(yes.boxes[0].text, "Point on line 2 not imported.\nContinue with importing?");
        EXPECT_EQ(yes.boxes[1].text, "Point on line 3 not imported.\nContinue with importing?");
        EXPECT_EQ(yes.boxes[0].caption, "Import Coordinates");
        EXPECT_NE(database->FindPoint("4"), nullptr);
    }
    NewDatabase();
    {
        MessageBoxRecorder no(IDNO);
        EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 1);
        EXPECT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(database->FindPoint("4"), nullptr);
    }

    // Ten thousand bad lines: No after the first ends it.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "x\r\n";
    WriteBytes(path, many);
    MessageBoxRecorder no(IDNO);
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 0);
    EXPECT_EQ(no.boxes.size(), 1u);
}

// The point table keeps IDs right-aligned in blanks: an Extended file's
// quoted ID with a blank at an end would come back as another ID, so its
// line is refused with the reason; a plain file's fields lose their blanks.
TEST_F(CoordinateFileTest, AnIdWithABlankAtAnEndIsRefusedWithItsReason)
{
    app->SetAlphanumericIds(1);
    const CString path = PathOf("blanks.csv");
    WriteBytes(path, "\" X6\",5000,1000,10,A,,,,,,\r\n\"12 \",5001,1001,10,B,,,,,,\r\nX7,5002,1002,10,C,,,,,,\r\n");
    {
        MessageBoxRecorder yes(IDYES);
        EXPECT_EQ(Import(path, AsciiCoordinateFormat::kExtended, ','), 1);
        ASSERT_EQ(yes.boxes.size(), 2u);
        EXPECT_EQ(yes.boxes[0].text,
            "Point on line 1 not imported.\nPoint ID must not start or end with a space character. \" X6\"\n"
            "Continue with importing?");
        EXPECT_NE(std::string(yes.boxes[1].text).find("\"12 \""), std::string::npos);
    }
    EXPECT_EQ(database->FindPoint(" X6"), nullptr);
    EXPECT_EQ(database->FindPoint("X6"), nullptr);
    EXPECT_EQ(database->FindPoint("12 "), nullptr);
    EXPECT_NE(database->FindPoint("X7"), nullptr);
    NewDatabase();
    WriteBytes(path, " X6 ,5000,1000,10,A\r\n");
    MessageBoxRecorder none;
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 1);
    EXPECT_TRUE(none.boxes.empty());
    EXPECT_NE(database->FindPoint("X6"), nullptr);
}

TEST_F(CoordinateFileTest, ExistingPointsAreReplacedOnlyWhenAsked)
{
    StorePoint("P1", 1, 1, 1, "OLD");
    const CString path = PathOf("new.csv");
    WriteBytes(path, "P1,5,5,5,NEW\r\n");
    {
        MessageBoxRecorder yes(IDYES);
        EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ','), 0);
        ASSERT_EQ(yes.boxes.size(), 1u);
        EXPECT_EQ(yes.boxes[0].text, "Point on line 1 not imported.\nContinue with importing?");
    }
    EXPECT_EQ(HeldPoint::Of(database->FindPoint("P1")).code, "OLD");
    EXPECT_DOUBLE_EQ(HeldPoint::Of(database->FindPoint("P1")).north, 1);
    EXPECT_EQ(Import(path, AsciiCoordinateFormat::kStandard, ',', 1), 1);
    EXPECT_EQ(HeldPoint::Of(database->FindPoint("P1")).code, "NEW");
    EXPECT_DOUBLE_EQ(HeldPoint::Of(database->FindPoint("P1")).north, 5);
}

TEST_F(CoordinateFileTest, FilesAsOtherProgramsWriteThem)
{
    struct Expected {
        const char* id;
        double north, east, elevation;
        const char* code;
        const char* note;
    };
    struct Case {
        const char* file;
        char delimiter;
        std::vector<Expected> points;
    } cases[] = {
        { "spreadsheet_utf8.csv", ',',
            { { "101", 5000, 1000, 10.5, "BEND 45\xB0", "kerb" }, { "102", 5010, 1010, 11, "TREE", "" },
                { "103", 5020, 1020, cogo_no_value, "FENCE", "" } } },
        { "controller_cp1252.txt", ' ',
            { { "201", 5100.25, 1100.75, 20.125, "BEND 90\xB0", "west" },
                { "202", 5110.25, 1110.75, 21.125, "MH", "" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NewDatabase();
        EXPECT_EQ(Import(CString((kAsciiData + c.file).c_str()), AsciiCoordinateFormat::kStandard, c.delimiter),
            static_cast<int>(c.points.size()));
        EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.c_str());
        EXPECT_EQ(database->GetPointCount(), static_cast<int>(c.points.size()));
        for (const Expected& e : c.points) {
            CCgPoint* point = database->FindPoint(e.id);
            ASSERT_NE(point, nullptr) << e.id;
            const HeldPoint held = HeldPoint::Of(point);
            EXPECT_DOUBLE_EQ(held.north, e.north);
            EXPECT_DOUBLE_EQ(held.east, e.east);
            EXPECT_DOUBLE_EQ(held.elevation, e.elevation);
            EXPECT_EQ(held.code, e.code);
            EXPECT_EQ(held.note, e.note);
        }
    }
}

TEST_F(CoordinateFileTest, BadFilesLoseNothingAndNeverSplitALine)
{
    // A file that cannot be read and an empty one: nothing, no question.
    EXPECT_EQ(Import(PathOf("missing.csv"), AsciiCoordinateFormat::kStandard, ','), 0);
    WriteBytes(PathOf("empty.csv"), "");
    EXPECT_EQ(Import(PathOf("empty.csv"), AsciiCoordinateFormat::kStandard, ','), 0);
    EXPECT_TRUE(boxes.boxes.empty());

    // A line of several megabytes is one line: its texts are longer than
    // the point table keeps, so it is reported and not stored.
    StorePoint("KEEP", 1, 2, 3, "K");
    std::string longLine = "L1,100,200,3," + std::string(3 << 20, 'd') + ":" + std::string(600, 'n') + "\r\n";
    WriteBytes(PathOf("long.csv"), longLine + "L2,101,201,4,E");
    EXPECT_EQ(Import(PathOf("long.csv"), AsciiCoordinateFormat::kStandard, ','), 1);
    EXPECT_EQ(database->GetPointCount(), 2);
    EXPECT_EQ(database->FindPoint("L1"), nullptr);

    // Binary bytes with NULs: every line reported, No ends it; the points
    // stored before stay.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    WriteBytes(PathOf("binary.bin"), binary);
    for (int layout = 0; layout < 4; ++layout) {
        MessageBoxRecorder no(IDNO);
        Import(PathOf("binary.bin"), layout, ',');
        EXPECT_LE(no.boxes.size(), 1u);
    }
    EXPECT_NE(database->FindPoint("KEEP"), nullptr);

    // A 100-character ID is refused, not cut into another point's ID.
    const std::string longId(100, '7');
    WriteBytes(PathOf("ids.csv"), longId + ",1,2,3,X\r\n");
    MessageBoxRecorder yes(IDYES);
    EXPECT_EQ(Import(PathOf("ids.csv"), AsciiCoordinateFormat::kStandard, ','), 0);
    EXPECT_EQ(yes.boxes.size(), 1u);
    EXPECT_EQ(database->FindPoint(longId.substr(0, 32).c_str()), nullptr);
}

// The coordinate system dictionary the build makes, in an application
// folder of the test's own.
class GeodeticImportTest : public CoordinateFileTest {
protected:
    void SetUp() override
    {
        CoordinateFileTest::SetUp();
        m_oldAppFolder = ApplicationFolder();
        const std::string appFolder = std::string(PathOf("app").c_str());
        std::filesystem::create_directories(appFolder + "/mapping");
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/Coordsys", appFolder + "/mapping/Coordsys");
        SetApplicationFolder(CString(appFolder.c_str()));
        app->SetHorizontalSystem("UTM84-33N");
        app->SetVerticalSystem("Ellipsoidal");
    }
    void TearDown() override
    {
        SetApplicationFolder(m_oldAppFolder);
        CoordinateFileTest::TearDown();
    }

    // What PROJ's own tool makes of a WGS84 position in UTM zone 33 north:
    // easting, northing, height.
    static bool Cs2cs(double latitude, double longitude, double height, double out[3])
    {
        char command[160];
        std::snprintf(command, sizeof command, "echo '%.11f %.11f %.4f' | cs2cs -f %%.6f EPSG:4979 EPSG:32633 2>/dev/null",
            latitude, longitude, height);
        std::FILE* pipe = ::popen(command, "r");
        if (pipe == nullptr)
            return false;
        const int read = std::fscanf(pipe, "%lf %lf %lf", &out[0], &out[1], &out[2]);
        ::pclose(pipe);
        return read == 3;
    }

    CString m_oldAppFolder;
};

TEST_F(GeodeticImportTest, LinesWithOnlyAGeodeticPositionAreConvertedAsProjConvertsThem)
{
    const CString path = PathOf("geodetic.csv");
    WriteBytes(path,
        "G1,x,x,,GPS,,52.50000000000,13.40000000000,100.000,0.010,0.010,0.020\r\n"
        "G2,,,,GPS,,48.12345678901,15.98765432109,250.500,,,\r\n"
        // Far west of zone 33: converted, but outside its useful range.
        "G3,,,,GPS,,52.50000000000,-20.00000000000,10.000,,,\r\n");
    int outside = 0;
    ASSERT_EQ(Import(path, AsciiCoordinateFormat::kExtended, ',', 0, 1, &outside), 3);
    EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.c_str());
    EXPECT_EQ(outside, 1);
    struct Case {
        const char* id;
        double latitude, longitude, height;
    } cases[] = { { "G1", 52.5, 13.4, 100.0 }, { "G2", 48.12345678901, 15.98765432109, 250.5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        double expected[3];
        if (!Cs2cs(c.latitude, c.longitude, c.height, expected))
            GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
        const HeldPoint held = HeldPoint::Of(database->FindPoint(c.id));
        EXPECT_NEAR(held.east, expected[0], 0.0005);
        EXPECT_NEAR(held.north, expected[1], 0.0005);
        EXPECT_NEAR(held.elevation, expected[2], 0.0005);
    }
    // Stored from an epoch: EP and GS records.
    int epochs = 0, gnssPoints = 0;
    for (const std::string& line : RawLines()) {
        epochs += line.rfind("EP,", 0) == 0;
        gnssPoints += line.rfind("GS,", 0) == 0;
    }
    EXPECT_EQ(epochs, 3);
    EXPECT_EQ(gnssPoints, 3);
}

} // namespace kw_coordinate_file_test
using namespace kw_coordinate_file_test;
