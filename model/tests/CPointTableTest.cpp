// The project's point table: the file it makes, the records it writes and
// reads, the ID order of its index, and the list view.
#include "model/CPointTable.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/tests/OldPointTableLayout.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include "platform/base/tests/TestFiles.h"
#include "platform/base/tests/ValuesShownAsZero.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kw_c_point_table_test {

// Runs a shell command and collects its standard output. True means a normal exit with status 0;
// the output gathered so far stays in place on failure too, so a test can show it. Error output is
// included only if the command redirects it.
bool RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    size_t n = 0;
    // Reads to the end before pclose, so that the command can write all it has, and adds by
    // length, so that zero bytes would not cut the text.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The 19 fields (the stake order two characters wide, as older versions
// made them), with or without the six GNSS fields, or with one field left
// out; for tables made here directly with the engine.
std::vector<FIELD4INFO> PointFields(bool gnss, const char* leaveOut = nullptr)
{
    std::vector<FIELD4INFO> fields = OldPointTableFields();
    // The end mark has to go before fields can be added behind it, and also because the filter
    // below builds a string from each name, which the mark's null name does not allow.
    fields.pop_back(); // the end mark
    if (gnss) {
        fields.push_back({ "LAT", 'N', 16, 10 });
        fields.push_back({ "LON", 'N', 16, 10 });
        fields.push_back({ "HGT", 'N', 16, 6 });
        fields.push_back({ "LATSTDDEV", 'N', 16, 6 });
        fields.push_back({ "LONSTDDEV", 'N', 16, 6 });
        fields.push_back({ "HGTSTDDEV", 'N', 16, 6 });
    }
    std::vector<FIELD4INFO> kept;
    for (const FIELD4INFO& f : fields) {
        if (leaveOut == nullptr || std::string(f.name) != leaveOut)
            kept.push_back(f);
    }
    // The engine finds the end of the list by this null name, as no count is passed to it.
    kept.push_back({ nullptr, 0, 0, 0 });
    return kept;
}

// Gives each test a folder of its own, an app with known units and a message box that answers
// itself. Messages land in m_messages, so a test can check both that something was said and that
// nothing was.
class PointTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw-points-XXXXXX";
        m_folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        AttachResourceTable();
        // Answers OK at once, since a real box would stop the run. The handler holds a pointer to
        // this fixture, so TearDown must put the previous one back before the fixture goes.
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return IDOK;
        });
        CUnitsSettings* units = m_app.GetUnitsSettings();
        // The distance texts depend on these settings: CellTextsAreShownByTheirField expects three
        // decimals and an "m" because of them.
        units->SetDistanceUnits(1, 0);
        units->SetDistancePrecision(3, 0);
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_previousBox);
        DetachResourceTable();
        // The engine's files are closed before the folder that holds them is removed.
        m_app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + m_folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    std::string File(const char* name) const { return m_folder + "/" + name; }
    Code4& Engine() { return m_app.GetDbfContext()->GetCode4(); }

    // Creates the project's table as the collection does: create, close,
    // open.
    void OpenNew(CPointTable& table, const char* name = "job.dbf")
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then runs
        // on with a table that is not open.
        ASSERT_EQ(table.Create(File(name).c_str()), 1);
        table.Close();
        ASSERT_EQ(table.Open(File(name).c_str()), 1);
    }

    // A table made with the engine from `fields`, with these NAME texts
    // stored as they are.
    void MakeTable(
        const char* name, const std::vector<FIELD4INFO>& fields, const std::vector<std::string>& names)
    {
        Code4& cb = Engine();
        // Failures are to come back as return codes and not as messages of the engine. The
        // settings stay on the shared engine after this helper, so a test that wants to see such
        // messages has to switch errOff back.
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        Data4 data;
        ASSERT_EQ(data.create(cb, File(name).c_str(), fields.data()), r4success) << cb.errorText();
        // Only NAME is filled; the other fields keep the blanks of a new record.
        Field4 field(data, "NAME");
        for (const std::string& text : names) {
            // The order is fixed: appendStart opens an empty record, assign fills its field,
            // append adds it to the file. The text is stored from the left, so "12" is followed by
            // 30 blanks unless the caller pads it in front.
            data.appendStart();
            field.assign(text.c_str());
            data.append();
        }
        data.close();
    }

    static CCgPoint Point(const char* id, double north = 100.0, double east = 200.0)
    {
        CCgPoint point { CString(id) };
        // North is the point's Y and east its X; swapping them here would go unnoticed in tests
        // that look only at IDs.
        point.SetY(north);
        point.SetX(east);
        return point;
    }

    // job.dbf with the points 1 and 2, its header counting three records,
    // `last` in place of the end-of-file mark; its bytes.
    std::string TwoPointsCountedAsThree(char last)
    {
        CPointTable table;
        OpenNew(table);
        for (const char* id : { "1", "2" }) {
            CCgPoint point = Point(id);
            table.Append(&point);
        }
        table.Close();
        std::string bytes = ReadBytes(File("job.dbf"));
        // Bytes 4 to 7 of a DBF header hold the record count, lowest byte first. With two records
        // the upper three are zero, so changing this one turns the count from 2 into 3.
        bytes[4] = 3;
        // The last byte of a complete table is the end-of-file mark 0x1A. Passing that same value
        // leaves only the count wrong.
        bytes.back() = last;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(File("job.dbf"), std::ios::binary | std::ios::trunc) << bytes;
        return bytes;
    }

    std::vector<std::string> WalkIds(CPointTable& table)
    {
        std::vector<std::string> ids;
        // Follows the index, not the order in the file. An empty table gives an empty list,
        // because GoTop then does not return 1.
        for (int found = table.GoTop(); found == 1; found = table.Next()) {
            // A new point for each record keeps attributes of the previous one from showing
            // through.
            CCgPoint point;
            table.ReadRecord(&point);
            ids.push_back(point.GetName().str());
        }
        return ids;
    }

    CKestrelwickApp m_app;
    std::string m_folder;
    std::vector<std::string> m_messages;
    MessageBoxHandler m_previousBox;
};

using Ids = std::vector<std::string>;

} // namespace kw_c_point_table_test
using namespace kw_c_point_table_test;

TEST_F(PointTable, CreateMakesTheNineteenFieldsOtherReadersSee)
{
    CPointTable table;
    OpenNew(table);
    EXPECT_EQ(table.GetLayout(), 1);
    EXPECT_EQ(table.GetColumnCount(), 19);
    EXPECT_EQ(table.CountRecords(), 0);
    EXPECT_EQ(table.OpenList(), 1) << "an empty table makes an empty list";
    EXPECT_EQ(table.GoToRow(1), 0);
    table.Close();
    // The checks above have run by now, so a machine without the tool still tests the table
    // through the program's own eyes.
    if (::access("/usr/bin/dbfdump", X_OK) != 0)
        GTEST_SKIP() << "shapelib's dbfdump is not installed";
    std::string header;
    // The sed step turns a type such as "C/String" into "String" and passes a plain one unchanged.
    // The pipeline's status is that of sed, so a failure of dbfdump shows as a wrong header text
    // and not as a false result.
    ASSERT_TRUE(RunCommand(
        "dbfdump -h '" + File("job.dbf") + "' | grep '^Field' | sed 's/Type=.\\//Type=/'", header));
    // dbfdump names a field's kind as "String", "Integer" (no decimals) or
    // "Double".
    EXPECT_EQ(header,
        "Field 0: Type=String, Title=`NAME', Width=32, Decimals=0\n"
        "Field 1: Type=String, Title=`DESC', Width=32, Decimals=0\n"
        "Field 2: Type=Double, Title=`NORTH', Width=16, Decimals=6\n"
        "Field 3: Type=Double, Title=`EAST', Width=16, Decimals=6\n"
        "Field 4: Type=Double, Title=`ELEVATION', Width=16, Decimals=6\n"
        "Field 5: Type=String, Title=`CODE', Width=32, Decimals=0\n"
        "Field 6: Type=Integer, Title=`STATE', Width=4, Decimals=0\n"
        "Field 7: Type=String, Title=`PNTREF', Width=32, Decimals=0\n"
        "Field 8: Type=Integer, Title=`PNTGEO', Width=4, Decimals=0\n"
        "Field 9: Type=Integer, Title=`DTMATTRIB', Width=4, Decimals=0\n"
        "Field 10: Type=String, Title=`TIMESTAMP', Width=32, Decimals=0\n"
        "Field 11: Type=Integer, Title=`ROLE', Width=4, Decimals=0\n"
        "Field 12: Type=String, Title=`ID', Width=10, Decimals=0\n"
        "Field 13: Type=String, Title=`SURVORDER', Width=2, Decimals=0\n"
        "Field 14: Type=Integer, Title=`PNTSURV', Width=4, Decimals=0\n"
        "Field 15: Type=Integer, Title=`ZONENUMBER', Width=4, Decimals=0\n"
        "Field 16: Type=String, Title=`SURVHORD', Width=2, Decimals=0\n"
        "Field 17: Type=String, Title=`SURVVORD', Width=7, Decimals=0\n"
        "Field 18: Type=String, Title=`NOTE', Width=32, Decimals=0\n");
}

TEST_F(PointTable, PointsAreStoredRightAlignedAndReadByPythonDbf)
{
    {
        // The inner block ends the table object before the file is read from outside.
        CPointTable table;
        OpenNew(table);
        CCgPoint seven = Point("7", 5012.125, -12.5);
        seven.SetElevation(10.25);
        seven.SetCode(CString("FENCE"));
        seven.SetRole(2);
        ASSERT_EQ(table.Append(&seven), 1);
        CCgPoint a1 = Point("A1", 1.0, 2.0);
        a1.SetDesc(CString("<No Desc>"));
        // 0xB0 is the degree sign in a one-byte Western code page. Python prints it as UTF-8,
        // hence the two bytes C2 B0 in the expected output.
        a1.SetNote(CString("kerb \xb0"));
        ASSERT_EQ(table.Append(&a1), 1);
        ASSERT_EQ(table.Flush(), 1);
        // The desc still counts as set, but is empty: Append changes the point it is given and not
        // just the record.
        EXPECT_TRUE(a1.HasDesc());
        EXPECT_EQ(a1.GetDesc(), "") << "the point's own desc is emptied";
    }
    std::string bytes = ReadBytes(File("job.dbf"));
    // 32 + 19 * 32 + 1 header bytes, then the first record: the deletion
    // flag and NAME holding 31 blanks and "7".
    const size_t headerLen = 32 + 19 * 32 + 1;
    ASSERT_GT(bytes.size(), headerLen + 33);
    // The header takes 32 + 608 + 1 = 641 bytes, so the first record starts at offset 641. Its
    // first byte is a blank, which means not deleted.
    EXPECT_EQ(bytes.substr(headerLen, 33), " " + std::string(31, ' ') + "7");

    if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0)
        GTEST_SKIP() << "Python's dbf module is not installed";
    std::string script = File("read.py");
    std::ofstream(script)
        << "import dbf, sys\n"
           "t = dbf.Table(sys.argv[1]); t.open()\n"
           "for r in t:\n"
           "    print('[%s]|%s|%r|%r|%r|%s|%r|%s|%s' % (r.name, r.desc.strip(), r.north, r.east,"
           " r.elevation, r.code.strip(), r.role, r.note.strip(), dbf.is_deleted(r)))\n";
    std::string out;
    // The redirection brings a Python traceback into the output, where the failure message shows
    // it.
    ASSERT_TRUE(RunCommand("/usr/bin/python3 '" + script + "' '" + File("job.dbf") + "' 2>&1", out)) << out;
    // A1 was never given an elevation or a role. Python reads both as None, so an unset value is
    // stored as a blank field and not as 0.
    EXPECT_EQ(out,
        "[" + std::string(31, ' ')
            + "7]||5012.125|-12.5|10.25|FENCE|2||False\n"
              "["
            + std::string(30, ' ') + "A1]||1.0|2.0|None||None|kerb \xc2\xb0|False\n");
}

// A level shot's elevation a hair below zero, or minus zero, is stored as
// zero without a sign, as another reader of the table takes it; a true
// negative keeps its sign. The coordinates are kept at six places.
TEST_F(PointTable, CoordinatesThatShowAsZeroAreStoredWithoutASign)
{
    const std::vector<ValueAtPlaces> cases = ValuesNearZeroAt(6);
    {
        CPointTable table;
        OpenNew(table);
        for (size_t i = 0; i < cases.size(); ++i) {
            // Each value goes into north, east and elevation alike, so one record tests the three
            // coordinate fields.
            CCgPoint point = Point(std::to_string(i + 1).c_str(), cases[i].value, cases[i].value);
            point.SetElevation(cases[i].value);
            ASSERT_EQ(table.Append(&point), 1);
        }
        ASSERT_EQ(table.Flush(), 1);
    }
    if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0)
        GTEST_SKIP() << "Python's dbf module is not installed";
    // Python shows minus zero with its sign, so a sign stored on a zero
    // shows in what it prints.
    std::string script = File("signs.py");
    std::ofstream(script) << "import dbf, sys\n"
                             "t = dbf.Table(sys.argv[1]); t.open()\n"
                             "for r in t:\n"
                             "    print('%s %.6f %.6f %.6f' % (r.name.strip(), r.north, r.east, r.elevation))\n";
    std::string out;
    ASSERT_TRUE(RunCommand("/usr/bin/python3 '" + script + "' '" + File("job.dbf") + "' 2>&1", out)) << out;
    std::string expected;
    // Python lists the records in the order they were appended, which is the order of cases, so
    // the expected text can be built by the same count.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string shown = cases[i].shown;
        expected += std::to_string(i + 1) + " " + shown + " " + shown + " " + shown + "\n";
    }
    EXPECT_EQ(out, expected);
}

TEST_F(PointTable, IdsListShorterFirstThenInCharacterOrder)
{
    CPointTable table;
    OpenNew(table);
    // The IDs are appended out of order, so a walk that followed the file instead of the index
    // would fail.
    for (const char* id : { "100", "7", "A1", "10", "99", "9", "BB", "200" }) {
        CCgPoint point = Point(id);
        ASSERT_EQ(table.Append(&point), 1) << id;
    }
    table.Flush();
    EXPECT_EQ(WalkIds(table), (Ids { "7", "9", "10", "99", "A1", "BB", "100", "200" }));
    EXPECT_EQ(table.CountRecords(), 8);
    // Seek leaves the table standing on "99". One step on is "A1"; two steps back from there pass
    // "99" again and reach "10".
    EXPECT_EQ(table.Seek("99"), 1);
    EXPECT_EQ(table.Next(), 1);
    CCgPoint next;
    table.ReadRecord(&next);
    EXPECT_EQ(next.GetName(), "A1");
    EXPECT_EQ(table.Previous(), 1);
    EXPECT_EQ(table.Previous(), 1);
    table.ReadRecord(&next);
    EXPECT_EQ(next.GetName(), "10");
    // A miss returns 0 although "9" would be the next ID in the index.
    EXPECT_EQ(table.Seek("8"), 0);
    EXPECT_EQ(table.Seek("A"), 0) << "only an exact hit counts";
}

TEST_F(PointTable, DuplicateIdsAreRefusedAndATableHoldingThemOpensReadOnly)
{
    {
        CPointTable table;
        OpenNew(table);
        CCgPoint first = Point("12");
        ASSERT_EQ(table.Append(&first), 1);
        CCgPoint again = Point("12", 1.0, 1.0);
        // The ID alone decides; other coordinates do not make it another point.
        EXPECT_EQ(table.Append(&again), 0);
        table.Close();
    }
    // Written by a program without the unique rule.
    MakeTable(
        "twice.dbf", PointFields(false), { std::string(30, ' ') + "12", "5", std::string(30, ' ') + "12" });
    // Opened read-only, the damage and the way out named; nothing is
    // written after the check (the open put the left-aligned 5 right, as it
    // does in any table, before it).
    CPointTable table;
    EXPECT_EQ(table.Open(File("twice.dbf").c_str()), 1) << Engine().errorText();
    ASSERT_EQ(m_messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins.
    EXPECT_EQ(m_messages[0].rfind("Point database contains non-unique IDs.", 0), 0u) << m_messages[0];
    EXPECT_NE(m_messages[0].find("opened read-only"), std::string::npos) << m_messages[0];
    EXPECT_EQ(table.IsOpen(), 1);
    EXPECT_TRUE(table.IsReadOnly());
    CCgPoint more = Point("13");
    // The bytes are taken after the open, which has already moved the "5". From here on neither
    // the refused append, the walk nor the close may change them.
    const std::string opened = ReadBytes(File("twice.dbf"));
    EXPECT_EQ(table.Append(&more), 0);
    // Two records hold "12" but the index keeps one entry for an ID, so the walk meets it once.
    EXPECT_EQ(WalkIds(table), (Ids { "5", "12" }));
    table.Close();
    EXPECT_EQ(ReadBytes(File("twice.dbf")), opened);
}

TEST_F(PointTable, LayoutFollowsTheFieldsTheTableHas)
{
    MakeTable("gnss.dbf", PointFields(true), {});
    MakeTable("nonote.dbf", PointFields(false, "NOTE"), {});
    CPointTable table;
    // The layout is read from the fields found: 2 with the six GNSS fields, 1 for the 19 alone, 0
    // when no usable table is open.
    ASSERT_EQ(table.Open(File("gnss.dbf").c_str()), 1);
    EXPECT_EQ(table.GetLayout(), 2);
    CCgPoint point = Point("1");
    // The order is latitude, longitude, height, then their standard deviations in the same order.
    point.SetGnssData(51.123456789, -1.5, 80.25, 0.01, 0.02, 0.03);
    ASSERT_EQ(table.Append(&point), 1);
    ASSERT_EQ(table.Flush(), 1);
    ASSERT_EQ(table.Seek("1"), 1);
    CCgPoint back;
    table.ReadRecord(&back);
    EXPECT_TRUE(back.HasGnssData());
    // LAT keeps ten decimals, so the nine given here survive the way through the file.
    EXPECT_DOUBLE_EQ(back.GetLatitude(), 51.123456789);
    EXPECT_DOUBLE_EQ(back.GetLongitude(), -1.5);
    EXPECT_DOUBLE_EQ(back.GetHeight(), 80.25);
    EXPECT_DOUBLE_EQ(back.GetHeightStdDev(), 0.03);
    // Columns count from 1, so 20 is the first one after the 19 plain fields, which is LAT.
    EXPECT_EQ(table.GetColumnText(20), "51.1234567890");

    // A point without GNSS data leaves LAT blank and reads back without.
    CCgPoint plain = Point("2");
    ASSERT_EQ(table.Append(&plain), 1);
    ASSERT_EQ(table.Seek("2"), 1);
    CCgPoint plainBack;
    table.ReadRecord(&plainBack);
    EXPECT_FALSE(plainBack.HasGnssData());

    // The same object had the GNSS table open. A failed open leaves layout 0 and not the 2 from
    // before.
    EXPECT_EQ(table.Open(File("nonote.dbf").c_str()), 0);
    EXPECT_EQ(table.GetLayout(), 0);

    // The program's own table never carries GNSS values.
    CPointTable own;
    OpenNew(own);
    EXPECT_EQ(own.GetLayout(), 1);
    // The point still carries GNSS values; the append succeeds and leaves them out, as this table
    // has no column for them.
    ASSERT_EQ(own.Append(&point), 1);
    EXPECT_EQ(own.GetColumnName(20, nullptr), "");
}

// Another program's table: IDs left-aligned, one with blanks on both sides,
// and a left-aligned "5" beside a right-aligned one.
TEST_F(PointTable, LeftAlignedIdsAreRewrittenRightAlignedWhenTheTableOpens)
{
    const std::string right5 = std::string(31, ' ') + "5";
    MakeTable("left.dbf", PointFields(false), { "12", "9", "  7", right5, "5", "" });
    const size_t headerLen = 32 + 19 * 32 + 1;
    const size_t recordLen
        = 1 + 32 + 32 + 16 * 3 + 32 + 4 + 32 + 4 + 4 + 32 + 4 + 10 + 2 + 4 + 4 + 2 + 2 + 32;
    // Cuts the NAME field of a record, counted from 1, out of the file's bytes; the extra 1 skips
    // the deletion flag. With records of 281 bytes after a 641-byte header, the name of record 2
    // starts at 641 + 281 + 1 = 923.
    auto storedName = [&](const std::string& bytes, size_t rec) {
        return bytes.substr(headerLen + (rec - 1) * recordLen + 1, 32);
    };
    CPointTable table;
    ASSERT_EQ(table.Open(File("left.dbf").c_str()), 1);
    // On file as soon as the table is open, before any record is read.
    std::string bytes = ReadBytes(File("left.dbf"));
    EXPECT_EQ(storedName(bytes, 1), std::string(30, ' ') + "12");
    EXPECT_EQ(storedName(bytes, 2), std::string(31, ' ') + "9");
    EXPECT_EQ(storedName(bytes, 3), std::string(31, ' ') + "7");
    EXPECT_EQ(storedName(bytes, 4), right5);
    EXPECT_EQ(storedName(bytes, 5), "5" + std::string(31, ' ')) << "a second 5 would replace the first";
    EXPECT_EQ(storedName(bytes, 6), std::string(32, ' '));
    EXPECT_EQ(table.Seek("12"), 1);
    // The blank ID comes first. The "5" that could not be moved begins with a digit where the
    // others begin with blanks, so it sorts behind "12".
    EXPECT_EQ(WalkIds(table), (Ids { "", "5", "7", "9", "12", "5" }));
    table.Close();
    EXPECT_EQ(ReadBytes(File("left.dbf")), bytes) << "reading changed nothing more";
    EXPECT_TRUE(m_messages.empty());

    // A table that needs no repair is not written by an open.
    static int writes = 0;
    // The hook is asked at each file write, and returning false lets the write go on, so this only
    // counts. The lambda captures nothing, which is why the counter is static.
    SetFileFaultHook([](const std::string&) {
        ++writes;
        return false;
    });
    CPointTable again;
    ASSERT_EQ(again.Open(File("left.dbf").c_str()), 1);
    EXPECT_EQ(WalkIds(again), (Ids { "", "5", "7", "9", "12", "5" }));
    // Closed while the hook is still in place, so that a write made on closing would be counted
    // too.
    again.Close();
    SetFileFaultHook(nullptr);
    EXPECT_EQ(writes, 0);
}

TEST_F(PointTable, AnOpenRepairsALeftAlignedIdWhereverItStandsButNotADeletedOne)
{
    // Pads an ID to the 32 characters of NAME. It must not be longer than that, as the unsigned
    // difference would wrap.
    auto right = [](const char* id) { return std::string(32 - std::strlen(id), ' ') + id; };
    const size_t headerLen = 32 + 19 * 32 + 1;
    const size_t recordLen = 1 + 32 + 32 + 16 * 3 + 32 + 4 + 32 + 4 + 4 + 32 + 4 + 10 + 2 + 4 + 4 + 2 + 2 + 32;
    auto storedName = [&](const std::string& bytes, size_t rec) {
        return bytes.substr(headerLen + (rec - 1) * recordLen + 1, 32);
    };
    // Every ID right but the last record's.
    MakeTable("last.dbf", PointFields(false), { right("1"), right("2"), right("3"), "44" });
    CPointTable table;
    ASSERT_EQ(table.Open(File("last.dbf").c_str()), 1);
    // With the one left-aligned ID at the very end, an open that judged the table by its first
    // records would miss it.
    EXPECT_EQ(storedName(ReadBytes(File("last.dbf")), 4), right("44"));
    EXPECT_EQ(table.Seek("44"), 1);
    table.Close();

    // Every ID right but a deleted record's: outside the index, it stays as
    // it is, and the open writes nothing.
    MakeTable("deleted.dbf", PointFields(false), { right("1"), "2", right("3") });
    {
        Data4 data;
        ASSERT_EQ(data.open(Engine(), File("deleted.dbf").c_str()), r4success);
        ASSERT_EQ(data.go(2), r4success);
        // Deleting sets the record's flag but keeps its bytes in the file, so it is still record 2
        // when its name is read below.
        data.deleteRec();
        data.close();
    }
    static int writes = 0;
    // The static counter outlives the test body, so it is reset in case the test is run again in
    // the same process.
    writes = 0;
    SetFileFaultHook([](const std::string&) {
        ++writes;
        return false;
    });
    CPointTable other;
    ASSERT_EQ(other.Open(File("deleted.dbf").c_str()), 1);
    EXPECT_EQ(WalkIds(other), (Ids { "1", "3" }));
    other.Close();
    SetFileFaultHook(nullptr);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(storedName(ReadBytes(File("deleted.dbf")), 2), "2" + std::string(31, ' '));
}

TEST_F(PointTable, RecordsReadBackTheAttributesTheyHold)
{
    CPointTable table;
    OpenNew(table);
    CCgPoint full = Point("P1", 1234.5, -0.25);
    full.SetElevation(99.125);
    full.SetDesc(CString("Kerb"));
    full.SetCode(CString("KB"));
    full.SetState(3);
    full.SetPointGeometry(2);
    full.SetDTMAttribute(12);
    full.SetTimeStamp(CString("2010-05-06T14:03:09"));
    full.SetRole(7);
    full.SetOID(CString("OID-42"));
    full.SetSurveyOrder(CString("1A"));
    full.SetPntSurv(2);
    full.SetZoneNumber(33);
    full.SetSurveyHorizontalOrder(CString("H1"));
    full.SetSurveyVerticalOrder(CString("V2"));
    full.SetNote(CString("found iron pin"));
    ASSERT_EQ(table.Append(&full), 1);
    ASSERT_EQ(table.Flush(), 1);
    // Closing and opening again makes sure that the values read below come from the file and not
    // from a record still in memory.
    table.Close();
    ASSERT_EQ(table.Open(File("job.dbf").c_str()), 1);
    ASSERT_EQ(table.Seek("P1"), 1);
    CCgPoint back;
    ASSERT_EQ(table.ReadRecord(&back), 1);
    EXPECT_EQ(back.GetName(), "P1");
    EXPECT_DOUBLE_EQ(back.GetY(), 1234.5);
    EXPECT_DOUBLE_EQ(back.GetX(), -0.25);
    EXPECT_DOUBLE_EQ(back.GetZ(), 99.125);
    EXPECT_EQ(back.GetDesc(), "Kerb");
    EXPECT_EQ(back.GetCode(), "KB");
    EXPECT_EQ(back.GetState(), 3);
    EXPECT_EQ(back.GetPointGeometry(), 2);
    EXPECT_EQ(back.GetDTMAttribute(), 12);
    EXPECT_EQ(back.GetTimeStamp(), "2010-05-06T14:03:09");
    EXPECT_EQ(back.GetRole(), 7);
    EXPECT_EQ(back.GetOID(), "OID-42");
    EXPECT_EQ(back.GetSurveyOrder(), "1A");
    EXPECT_EQ(back.GetPntSurv(), 2);
    EXPECT_EQ(back.GetZoneNumber(), 33);
    EXPECT_EQ(back.GetSurveyHorizontalOrder(), "H1");
    EXPECT_EQ(back.GetSurveyVerticalOrder(), "V2");
    EXPECT_EQ(back.GetNote(), "found iron pin");
    // The reference was never set on the point, yet after reading it counts as present with an
    // empty text. A blank DESC or NOTE, by contrast, reads back as not set.
    EXPECT_TRUE(back.HasPntRef());
    EXPECT_EQ(back.GetPntRef(), "");
}

TEST_F(PointTable, BlankAndZeroFieldsReadAsThePointRulesSay)
{
    // A record holding only its NAME: STATE 0, PNTGEO 0, ROLE 0, blank
    // coordinates.
    MakeTable("bare.dbf", PointFields(false), { std::string(29, ' ') + "101" });
    CPointTable table;
    ASSERT_EQ(table.Open(File("bare.dbf").c_str()), 1);
    ASSERT_EQ(table.Seek("101"), 1);
    CCgPoint point;
    ASSERT_EQ(table.ReadRecord(&point), 1);
    EXPECT_TRUE(point.HasState());
    // Zero is treated field by field: a STATE of 0 is a value, a PNTGEO of 0 is read as 1, and a
    // ROLE of 0 means that no role is set.
    EXPECT_EQ(point.GetState(), 0);
    EXPECT_TRUE(point.HasPointGeometry());
    EXPECT_EQ(point.GetPointGeometry(), 1);
    EXPECT_FALSE(point.HasRole());
    EXPECT_FALSE(point.HasDTMAttribute());
    EXPECT_FALSE(point.HasPntSurv());
    EXPECT_FALSE(point.HasZoneNumber());
    EXPECT_FALSE(point.HasTimeStamp());
    EXPECT_DOUBLE_EQ(point.GetY(), 0.0);
    EXPECT_DOUBLE_EQ(point.GetX(), 0.0);
    // A blank elevation stays unknown, so it cannot be taken for a height of zero; blank north and
    // east do read as 0.
    EXPECT_EQ(point.GetZ(), cogo_no_value);
    EXPECT_FALSE(point.HasDesc());
    EXPECT_FALSE(point.HasNote());
}

TEST_F(PointTable, NoDescTextsAreStoredBlankAndReadEmpty)
{
    CPointTable table;
    OpenNew(table);
    CCgPoint point = Point("5");
    // Both spellings of the placeholder, with and without angle brackets, are treated as no text,
    // in the code field as well as in the description.
    point.SetDesc(CString("No Desc"));
    point.SetCode(CString("<No Desc>"));
    ASSERT_EQ(table.Append(&point), 1);
    EXPECT_EQ(point.GetDesc(), "");
    EXPECT_EQ(point.GetCode(), "");
    EXPECT_TRUE(point.HasDesc());
    ASSERT_EQ(table.Seek("5"), 1);
    // Column 2 is DESC and column 6 is CODE, counted from 1.
    EXPECT_EQ(table.GetColumnText(2), "");
    EXPECT_EQ(table.GetColumnText(6), "");
}

TEST_F(PointTable, DeletedPointsAreNeitherCountedNorFound)
{
    CPointTable table;
    OpenNew(table);
    for (const char* id : { "1", "2", "3" }) {
        CCgPoint point = Point(id);
        table.Append(&point);
    }
    ASSERT_EQ(table.Seek("2"), 1);
    // The deletion applies to the record the table stands on, so the Seek before it must have
    // succeeded.
    EXPECT_EQ(table.DeleteCurrent(), 1);
    ASSERT_EQ(table.Flush(), 1);
    EXPECT_EQ(table.CountRecords(), 2);
    EXPECT_EQ(table.Seek("2"), 0);
    EXPECT_EQ(WalkIds(table), (Ids { "1", "3" }));
    // The ID is free again.
    CCgPoint again = Point("2");
    // A deleted record keeps its ID in the file but not in the index, so the unique rule does not
    // stand in the way.
    EXPECT_EQ(table.Append(&again), 1);
}

namespace kw_c_point_table_test {

bool g_failTableWrites = false;

// Returning true makes the write fail. The path test limits this to the project's table, so that
// writes to other files go through even while the flag is set.
bool FailTableWrites(const std::string& osPath)
{
    return g_failTableWrites && osPath.find("job.dbf") != std::string::npos;
}

} // namespace kw_c_point_table_test
using namespace kw_c_point_table_test;

TEST_F(PointTable, AFailedCommitDropsTheRecordsPendingChanges)
{
    CPointTable table;
    OpenNew(table);
    CCgPoint point = Point("8", 10.0, 20.0);
    ASSERT_EQ(table.Append(&point), 1);
    ASSERT_EQ(table.Flush(), 1);
    // Write changes the record the table stands on, so the point is sought before the fault is
    // switched on.
    ASSERT_EQ(table.Seek("8"), 1);
    SetFileFaultHook(FailTableWrites);
    g_failTableWrites = true;
    point.SetY(99.0);
    EXPECT_EQ(table.Write(&point), 0);
    g_failTableWrites = false;
    SetFileFaultHook(nullptr);
    // Read without a new Seek, from the table still open: the 99.0 must be gone from the record in
    // memory.
    CCgPoint back;
    table.ReadRecord(&back);
    EXPECT_DOUBLE_EQ(back.GetY(), 10.0);
    // Writes work again by now, so a change still waiting in memory would reach the file on
    // closing and show after the next open.
    table.Close();
    ASSERT_EQ(table.Open(File("job.dbf").c_str()), 1);
    ASSERT_EQ(table.Seek("8"), 1);
    table.ReadRecord(&back);
    EXPECT_DOUBLE_EQ(back.GetY(), 10.0);

    // Writing one point over another's ID is refused the same way.
    CCgPoint nine = Point("9");
    ASSERT_EQ(table.Append(&nine), 1);
    ASSERT_EQ(table.Seek("9"), 1);
    nine.SetName(CString("8"));
    EXPECT_EQ(table.Write(&nine), 0);
    // The refused record keeps its old ID "9", and "8" is still there once.
    EXPECT_EQ(WalkIds(table), (Ids { "8", "9" }));
}

TEST_F(PointTable, ListViewSortsByAColumnAndGoesToRows)
{
    CPointTable table;
    OpenNew(table);
    const std::pair<const char*, double> points[]
        = { { "10", 5.0 }, { "2", 300.0 }, { "33", -1.5 }, { "4", 20.0 } };
    for (auto& p : points) {
        CCgPoint point = Point(p.first, p.second);
        table.Append(&point);
    }
    table.Flush();
    ASSERT_EQ(table.OpenList(), 1);
    CString alias;
    EXPECT_EQ(table.GetColumnName(1, &alias), "NAME");
    EXPECT_EQ(alias, "ALIAS");
    EXPECT_EQ(table.GetColumnName(3, nullptr), "NORTH");
    EXPECT_EQ(table.GetColumnName(0, nullptr), "");
    // Collects one column over the four rows. GetColumnText reads the record that GoToRow has gone
    // to, so the row must be chosen first.
    auto column = [&table](int k) {
        std::vector<std::string> texts;
        for (int row = 1; row <= 4; ++row) {
            EXPECT_EQ(table.GoToRow(row), 1) << row;
            texts.push_back(table.GetColumnText(k).str());
        }
        return texts;
    };
    EXPECT_EQ(column(1), (Ids { "2", "4", "10", "33" }));
    // The sign of the column number gives the direction: -1 sorts by NAME from the highest ID
    // down.
    ASSERT_EQ(table.SetSortColumn(-1), 1);
    EXPECT_EQ(column(1), (Ids { "33", "10", "4", "2" }));
    ASSERT_EQ(table.SetSortColumn(3), 1);
    EXPECT_EQ(column(1), (Ids { "33", "10", "4", "2" }));
    // The column is ordered by number, not by text, which would put "20.000000" before "5.000000".
    // The texts show the six decimals of the field.
    EXPECT_EQ(column(3), (Ids { "-1.500000", "5.000000", "20.000000", "300.000000" }));
    ASSERT_EQ(table.SetSortColumn(-3), 1);
    EXPECT_EQ(column(1), (Ids { "2", "4", "10", "33" }));
    ASSERT_EQ(table.SetSortColumn(1), 1);
    EXPECT_EQ(table.GoToRow(3), 1);
    EXPECT_EQ(table.GetColumnText(1), "10");
    EXPECT_EQ(table.GoToRow(1), 1);
    EXPECT_EQ(table.GetColumnText(1), "2");
    // The list has four rows, so row 5 is refused.
    EXPECT_EQ(table.GoToRow(5), 0);
}

TEST_F(PointTable, CellTextsAreShownByTheirField)
{
    // No table is opened here: the texts follow from the field's name and the raw value alone,
    // together with the unit settings made in SetUp.
    CPointTable table;
    struct Case {
        const char* field;
        const char* raw;
        const char* shown;
    };
    // A blank elevation stays blank and does not become "0.000m". Coded fields are shown by their
    // meaning, so the same raw "2" is "curve" under PNTGEO and "To Stake Out" under ROLE. The time
    // stamp has its T replaced by a blank.
    const Case cases[] = {
        { "NORTH", "1234.5", "1234.500m" },
        { "EAST", "-0.25", "-0.250m" },
        { "ELEVATION", "", "" },
        { "ELEVATION", "10", "10.000m" },
        { "STATE", "3", "existing" },
        { "PNTGEO", "2", "curve" },
        { "ROLE", "2", "To Stake Out" },
        { "ROLE", "7", "Control Point" },
        { "DTMATTRIB", "12", "Ground" },
        { "DTMATTRIB", "1", "Determine By Feature" },
        { "TIMESTAMP", "2010-05-06T14:03:09", "2010-05-06 14:03:09" },
        { "CODE", "FENCE", "FENCE" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.FormatCellText(c.field, c.raw), c.shown) << c.field << " " << c.raw;
    EXPECT_EQ(table.FormatName("12"), CString(std::string(30, ' ') + "12"));
}

TEST_F(PointTable, ADamagedTableOpensReadOnlyAndIsNeverReplaced)
{
    // The header claims a third record the file does not hold.
    const std::string bytes = TwoPointsCountedAsThree('\x1A');
    CPointTable table;

    ASSERT_EQ(table.Open(File("job.dbf").c_str()), 1);
    // Said once, at the open: what is wrong, what that means, what to do.
    ASSERT_EQ(m_messages.size(), 1u);
    const std::string& said = m_messages[0];
    EXPECT_NE(said.find("job.dbf\" is damaged"), std::string::npos) << said;
    EXPECT_NE(said.find("header counts 3 records"), std::string::npos) << said;
    EXPECT_NE(said.find("opened read-only"), std::string::npos) << said;
    EXPECT_NE(said.find("restore the file from a backup"), std::string::npos) << said;
    EXPECT_EQ(WalkIds(table), (Ids { "1", "2" }));
    CCgPoint more = Point("3");
    EXPECT_EQ(table.Append(&more), 0);
    table.Close();
    // Create refuses a file that is already there. Otherwise a project that took the damaged table
    // for a missing one would wipe the two points it still holds.
    EXPECT_EQ(table.Create(File("job.dbf").c_str()), 0);
    EXPECT_EQ(ReadBytes(File("job.dbf")), bytes);
}

// A full disk that took the header of an append but one byte of its
// record: the open puts the count right and says so, and the project goes
// on storing points.
TEST_F(PointTable, ATraceOfARefusedAppendIsMendedAndSaid)
{
    // The record's first byte over the end-of-file mark.
    TwoPointsCountedAsThree(' ');
    CPointTable table;

    // The blank in place of the end-of-file mark is the deletion flag with which a record starts.
    // That tells this file from the damaged one in the test before: here the count goes back to 2
    // and the table stays writable.
    ASSERT_EQ(table.Open(File("job.dbf").c_str()), 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("counted one point more than it holds"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[0].find("put right"), std::string::npos) << m_messages[0];
    EXPECT_EQ(WalkIds(table), (Ids { "1", "2" }));
    CCgPoint more = Point("3");
    ASSERT_EQ(table.Append(&more), 1);
    ASSERT_EQ(table.Flush(), 1);
    table.Close();
    // Emptied so that what the second open says can be judged by itself; the repair must have
    // reached the file and not be announced again.
    m_messages.clear();
    ASSERT_EQ(table.Open(File("job.dbf").c_str()), 1);
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    EXPECT_EQ(WalkIds(table), (Ids { "1", "2", "3" }));
}

// A damaged table written by another program keeps its left-aligned IDs:
// they read as they are, and nothing tries to write them.
TEST_F(PointTable, ADamagedTableKeepsItsLeftAlignedIdsAsTheyAre)
{
    MakeTable("left.dbf", PointFields(false), { "12", "9" });
    std::string bytes = ReadBytes(File("left.dbf"));
    bytes[4] = 4; // two records more than the file holds
    std::ofstream(File("left.dbf"), std::ios::binary | std::ios::trunc) << bytes;
    // MakeTable has switched the engine's messages off, so this has to come after it.
    Engine().errOff = 0; // any message of the engine's own would show
    CPointTable table;
    ASSERT_EQ(table.Open(File("left.dbf").c_str()), 1);
    // Compared from the left, "12" comes before "9" because '1' is the lower character;
    // right-aligned they would come the other way round.
    EXPECT_EQ(WalkIds(table), (Ids { "12", "9" }));
    table.Close();
    EXPECT_EQ(ReadBytes(File("left.dbf")), bytes);
    ASSERT_EQ(m_messages.size(), 1u) << "only the open says something";
    EXPECT_NE(m_messages[0].find("is damaged"), std::string::npos);
}

// A table as long as its header claims (2^31 - 1 records, a sparse file):
// refused with a message, never an abort.
TEST_F(PointTable, ATableTooLargeForMemoryIsRefusedWithAMessage)
{
    MakeTable("huge.dbf", PointFields(false), {});
    std::string header = ReadBytes(File("huge.dbf"));
    // The table has no records, so what is left is the bare header, and its size is the offset at
    // which the records begin.
    header.pop_back(); // the end-of-file mark
    const uint32_t count = 0x7FFFFFFF;
    // Writes the count into bytes 4 to 7, lowest byte first: FF FF FF 7F.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    std::ofstream(File("huge.dbf"), std::ios::binary | std::ios::trunc) << header;
    const uint64_t recordLen = 286;
    // Lengthening the file this way needs no disk space for the gap on a file system that supports
    // it. The product is about 614 thousand million bytes; it is computed in 64 bits because
    // recordLen is of that width, where 32 bits would overflow.
    if (::truncate(File("huge.dbf").c_str(), static_cast<off_t>(header.size() + count * recordLen + 1)) != 0)
        GTEST_SKIP() << "this file system holds no sparse file of that size";
    CPointTable table;
    // The failure must come back as a result, with the table left closed and one message that
    // names the number of records.
    EXPECT_EQ(table.Open(File("huge.dbf").c_str()), 0);
    EXPECT_EQ(table.IsOpen(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("huge.dbf\" cannot be opened: the table's 2147483647 records need "),
        std::string::npos)
        << m_messages[0];
    EXPECT_NE(m_messages[0].find("free memory"), std::string::npos) << m_messages[0];
}
