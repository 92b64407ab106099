// The .dbf file itself: what the engine writes other readers read, what
// other writers wrote the engine reads, and a damaged or half-written file
// opens as far as it is sound without being changed.
#include "platform/base/FileIo.h"
#include "platform/base/tests/FileFaults.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/base/tests/ValuesShownAsZero.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Index4.h"

#include "DbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using dbftest::ReadBytes;
using dbftest::TempFolder;
using dbftest::WriteBytes;

namespace kw_dbf_file_test {

const FIELD4INFO kSurveyFields[] = {
    { "NAME", 'C', 32, 0 },
    { "NORTH", 'N', 16, 6 },
    { "DONE", 'L', 1, 0 },
    { "SURVEYED", 'D', 8, 0 },
    { "COUNT", 'N', 4, 0 },
    { nullptr, 0, 0, 0 },
};
// 1 + 32 + 16 + 1 + 8 + 4
constexpr int kSurveyRecordLen = 62;
// 32 + 5 * 32 + 1
constexpr int kSurveyHeaderLen = 193;

struct SurveyRow {
    const char* name;
    double north;
    const char* done;
    const char* surveyed;
    long count;
};

// Writes a table of the survey fields with these rows; returns the path.
std::string MakeSurveyTable(const TempFolder& folder, const char* file, const std::vector<SurveyRow>& rows)
{
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    std::string path = folder.file(file);
    EXPECT_EQ(data.create(cb, path.c_str(), kSurveyFields), r4success);
    Field4 name(data, "NAME"), north(data, "NORTH"), done(data, "DONE"), surveyed(data, "SURVEYED"),
        count(data, "COUNT");
    for (const SurveyRow& row : rows) {
        EXPECT_EQ(data.appendStart(), r4success);
        EXPECT_EQ(name.assign(row.name), r4success);
        EXPECT_EQ(north.assignDouble(row.north), r4success);
        EXPECT_EQ(done.assign(row.done), r4success);
        EXPECT_EQ(surveyed.assign(row.surveyed), r4success);
        EXPECT_EQ(count.assignLong(row.count), r4success);
        EXPECT_EQ(data.append(), r4success);
    }
    EXPECT_EQ(data.close(), r4success);
    return path;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// dbfdump -r -m: "Record: n" then "FIELD: value" lines, "(DELETED)" after a
// deleted record's fields.
std::vector<std::map<std::string, std::string>> DumpRecords(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> records;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("Record:", 0) == 0) {
            records.emplace_back();
        } else if (line == "(DELETED)" && !records.empty()) {
            records.back()["(DELETED)"] = "yes";
        } else if (!records.empty()) {
            size_t colon = line.find(": ");
            if (colon != std::string::npos)
                records.back()[line.substr(0, colon)] = Trimmed(line.substr(colon + 2));
        }
    }
    return records;
}

unsigned U32At(const std::string& bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8)
        | (static_cast<unsigned char>(bytes[at + 2]) << 16)
        | (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

void PutU32(std::string& bytes, size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutU16(std::string& bytes, size_t at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

const std::vector<SurveyRow> kThreeRows = {
    { "P1", 12.5, "T", "20100506", 3 },
    { "Kerb\xb0", -0.125, "F", "", -7 },
    { "X", 1000000.0, "?", "19991231", 0 },
};

} // namespace kw_dbf_file_test
using namespace kw_dbf_file_test;

// Opens a table in a context that shows no message boxes.
static int OpenQuiet(Code4& cb, Data4& data, const char* path)
{
    dbftest::Quiet(cb);
    return data.open(cb, path);
}

// Opens the table for writing with every change synced, as the program's
// tables are.
static void OpenSynced(Code4& cb, Data4& data, const std::string& path)
{
    cb.fileFlush = 1;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
}

// Each test has a folder of its own; most start from the survey table of
// three rows written in it.
class DbfFile : public ::testing::Test {
protected:
    std::string SurveyTable() const { return MakeSurveyTable(folder, "survey.dbf", kThreeRows); }

    // The survey table with its third record marked deleted.
    std::string SurveyTableWithThirdDeleted() const
    {
        const std::string path = SurveyTable();
        Code4 cb;
        Data4 data;
        EXPECT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
        EXPECT_EQ(data.go(3), r4success);
        data.deleteRec();
        EXPECT_EQ(data.flush(), r4success);
        return path;
    }

    TempFolder folder;
};

TEST_F(DbfFile, HeaderIsFoxProFormWithoutIndexClaim)
{
    const std::string path = SurveyTable();
    std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kSurveyHeaderLen + 3 * kSurveyRecordLen + 1));
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03); // FoxPro/dBASE table without memo
    EXPECT_EQ(U32At(bytes, 4), 3u); // record count
    EXPECT_EQ(
        static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8), kSurveyHeaderLen);
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8),
        kSurveyRecordLen);
    EXPECT_EQ(bytes[28], 0); // no structural index claimed
    EXPECT_EQ(bytes[29], 3); // Windows-1252
    EXPECT_EQ(bytes[kSurveyHeaderLen - 1], '\x0D');
    EXPECT_EQ(bytes.back(), '\x1A');
    // The first record, byte for byte: flag, NAME padded, NORTH right-aligned.
    std::string first = bytes.substr(kSurveyHeaderLen, kSurveyRecordLen);
    EXPECT_EQ(first, " P1" + std::string(30, ' ') + "       12.500000" + "T" + "20100506" + "   3");
}

TEST_F(DbfFile, WrittenTableReadsBackInDbfdump)
{
    if (!dbftest::HaveProgram("dbfdump"))
        GTEST_SKIP() << "shapelib's dbfdump is not installed";
    const std::string path = SurveyTableWithThirdDeleted();
    std::string header;
    ASSERT_TRUE(dbftest::Run("dbfdump -h '" + path + "' 2>&1 | grep '^Field'", header));
    EXPECT_EQ(header,
        "Field 0: Type=C/String, Title=`NAME', Width=32, Decimals=0\n"
        "Field 1: Type=N/Double, Title=`NORTH', Width=16, Decimals=6\n"
        // dbfdump names only its string, integer and double kinds; it shows
        // the same for a table Python's dbf module writes.
        "Field 2: Type=L/Double, Title=`DONE', Width=1, Decimals=0\n"
        "Field 3: Type=D/Double, Title=`SURVEYED', Width=8, Decimals=0\n"
        "Field 4: Type=N/Integer, Title=`COUNT', Width=4, Decimals=0\n");
    std::string dump;
    ASSERT_TRUE(dbftest::Run("dbfdump -r -m '" + path + "'", dump));
    auto records = DumpRecords(dump);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["NAME"], "P1");
    EXPECT_EQ(records[0]["NORTH"], "12.500000");
    EXPECT_EQ(records[0]["DONE"], "T");
    EXPECT_EQ(records[0]["SURVEYED"], "20100506");
    EXPECT_EQ(records[0]["COUNT"], "3");
    EXPECT_EQ(records[1]["NAME"], "Kerb\xb0");
    EXPECT_EQ(records[1]["NORTH"], "-0.125000");
    EXPECT_EQ(records[1]["COUNT"], "-7");
    EXPECT_EQ(records[1].count("(DELETED)"), 0u);
    EXPECT_EQ(records[2]["NORTH"], "1000000.000000");
    EXPECT_EQ(records[2]["(DELETED)"], "yes");
}

// A value that shows as zero at its field's decimals is written without a
// sign, through a double or a whole number; a true negative keeps it.
TEST_F(DbfFile, NumbersThatShowAsZeroAreWrittenWithoutASign)
{
    if (!dbftest::HaveProgram("dbfdump"))
        GTEST_SKIP() << "shapelib's dbfdump is not installed";
    // A field for each number of places, named by it: D0, D2, ...
    std::vector<std::string> names;
    std::vector<FIELD4INFO> fields;
    for (const ValueAtPlaces& c : ValuesNearZero()) {
        const std::string name = "D" + std::to_string(c.places);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    for (const std::string& name : names) {
        const int places = std::stoi(name.substr(1));
        fields.push_back({ name.c_str(), 'N', places + 8, places });
    }
    fields.push_back({ nullptr, 0, 0, 0 });
    const std::string path = folder.file("signs.dbf");
    {
        Code4 cb;
        dbftest::Quiet(cb);
        Data4 data;
        ASSERT_EQ(data.create(cb, path.c_str(), fields.data()), r4success);
        for (const ValueAtPlaces& c : ValuesNearZero()) {
            data.appendStart();
            Field4 field(data, ("D" + std::to_string(c.places)).c_str());
            ASSERT_EQ(field.assignDouble(c.value), r4success) << c.value;
            ASSERT_EQ(data.append(), r4success);
        }
        data.close();
    }
    std::string dump;
    ASSERT_TRUE(dbftest::Run("dbfdump -r -m '" + path + "'", dump));
    const auto records = DumpRecords(dump);
    ASSERT_EQ(records.size(), ValuesNearZero().size());
    for (size_t i = 0; i < records.size(); ++i) {
        const ValueAtPlaces& c = ValuesNearZero()[i];
        EXPECT_EQ(records[i].at("D" + std::to_string(c.places)), c.shown) << c.places << " " << c.value;
    }
}

TEST_F(DbfFile, WrittenTableReadsBackInPythonDbf)
{
    if (!dbftest::HavePythonDbf())
        GTEST_SKIP() << "Python's dbf module is not installed";
    const std::string path = SurveyTableWithThirdDeleted();
    std::string script = folder.file("read.py");
    WriteBytes(script,
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1]); t.open()\n"
        "print(t.codepage.name if hasattr(t.codepage, 'name') else t.codepage)\n"
        "for r in t:\n"
        "    d = r.surveyed\n"
        "    print('%s|%r|%r|%s|%r|%s' % (r.name.rstrip(), r.north, r.done, d.isoformat() if d else 'None',"
        " r.count, dbf.is_deleted(r)))\n");
    std::string out;
    ASSERT_TRUE(dbftest::Run("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1", out)) << out;
    EXPECT_EQ(out,
        "cp1252\n"
        "P1|12.5|True|2010-05-06|3|False\n"
        "Kerb\xc2\xb0|-0.125|False|None|-7|False\n"
        "X|1000000.0|None|1999-12-31|0|True\n");
}

TEST_F(DbfFile, ReadsTableWrittenByPythonDbf)
{
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    ASSERT_EQ(data.open(cb, KW_TESTDATA "/dbf/python_dbf_survey"), r4success) << cb.errorText();
    EXPECT_EQ(data.recCount(), 4);
    Field4 name(data, "name"), north(data, "NORTH"), done(data, "DONE"), surveyed(data, "SURVEYED"),
        count(data, "COUNT");
    ASSERT_TRUE(name.isValid() && north.isValid() && done.isValid() && surveyed.isValid() && count.isValid());
    EXPECT_EQ(north.type(), 'N');
    EXPECT_EQ(north.decimals(), 6);
    struct Expected {
        const char* name;
        double north;
        bool done;
        const char* surveyed;
        long count;
        bool deleted;
    };
    const Expected rows[] = {
        { "P100", 5012.125, true, "20100506", 3, false },
        { "Kerb \xb0 top", -12.5, false, "19991231", -7, false },
        { "Gone", 1.0, true, "20200102", 0, true },
        { "12", 0.000001, false, "        ", 9999, false },
    };
    ASSERT_EQ(data.top(), r4success);
    for (const Expected& row : rows) {
        EXPECT_EQ(Trimmed(name.str()), row.name);
        EXPECT_DOUBLE_EQ(north.getDouble(), row.north);
        EXPECT_EQ(done.isTrue(), row.done);
        EXPECT_EQ(std::string(surveyed.str()), row.surveyed);
        EXPECT_EQ(count.getLong(), row.count);
        EXPECT_EQ(data.deleted(), row.deleted);
        data.skip();
    }
    EXPECT_TRUE(data.eof());
    EXPECT_EQ(cb.errorCode(), 0);
}

TEST_F(DbfFile, ReadsTableWrittenByShapelib)
{
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    ASSERT_EQ(data.open(cb, KW_TESTDATA "/dbf/shapelib_points.dbf"), r4success) << cb.errorText();
    Field4 name(data, "NAME"), code(data, "CODE"), north(data, "NORTH"), role(data, "ROLE");
    TAG4INFO tags[]
        = { { "NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    // Left-aligned IDs sort as text: 10, 7, 9.
    Index4 index;
    ASSERT_EQ(index.create(data, tags), r4success);
    ASSERT_EQ(data.select("NAME_TAG"), r4success);
    const char* names[] = { "10", "7", "9" };
    const double norths[] = { -0.25, 1234.5, 99999.123456 };
    const long roles[] = { 0, 1, 7 };
    data.top();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Trimmed(name.str()), names[i]);
        EXPECT_DOUBLE_EQ(north.getDouble(), norths[i]);
        EXPECT_EQ(role.getLong(), roles[i]);
        data.skip();
    }
    EXPECT_TRUE(data.eof());
    EXPECT_EQ(data.check(), r4success);
}

TEST_F(DbfFile, CreateRefusesToReplaceAFileUnlessSafetyIsOff)
{
    const std::string path = SurveyTable();
    std::string before = ReadBytes(path);
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    EXPECT_EQ(data.create(cb, path.c_str(), kSurveyFields), e4create);
    EXPECT_FALSE(data.isValid());
    EXPECT_EQ(ReadBytes(path), before);
    cb.safety = 0;
    ASSERT_EQ(data.create(cb, path.c_str(), kSurveyFields), r4success);
    EXPECT_EQ(data.recCount(), 0);
}

TEST_F(DbfFile, CreateRefusesFieldListsItCannotWrite)
{
    struct Case {
        FIELD4INFO field;
    };
    const Case cases[] = {
        { { "NAME", 'M', 10, 0 } }, // memo fields are not made
        { { "NAME", 'C', 0, 0 } },
        { { "NAME", 'C', 255, 0 } },
        { { "NORTH", 'N', 21, 0 } },
        { { "NORTH", 'N', 4, 3 } }, // no room for "0." and three decimals
        { { "DONE", 'L', 2, 0 } },
        { { "SURVEYED", 'D', 6, 0 } },
        { { "ELEVENCHARS", 'C', 4, 0 } },
        { { "1ST", 'C', 4, 0 } },
        { { "", 'C', 4, 0 } },
    };
    for (const Case& c : cases) {
        Code4 cb;
        dbftest::Quiet(cb);
        Data4 data;
        FIELD4INFO fields[] = { c.field, { nullptr, 0, 0, 0 } };
        EXPECT_EQ(data.create(cb, folder.file("bad.dbf").c_str(), fields), e4info)
            << c.field.name << c.field.type;
        EXPECT_NE(access(folder.file("bad.dbf").c_str(), F_OK), 0) << "nothing is left behind";
    }
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    FIELD4INFO twice[] = { { "A", 'C', 1, 0 }, { "a", 'N', 2, 0 }, { nullptr, 0, 0, 0 } };
    EXPECT_EQ(data.create(cb, folder.file("bad.dbf").c_str(), twice), e4info);
}

TEST_F(DbfFile, OpenFailureShowsTheEngineMessageOnlyWhenAsked)
{
    dbftest::MessageRecorder messages;
    Code4 cb;
    Data4 data;
    cb.errOpen = 0;
    EXPECT_EQ(data.open(cb, folder.file("missing").c_str()), e4open);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_NE(cb.errorText().find("missing.dbf"), std::string::npos) << "the default extension is added";
    cb.errOpen = 1;
    EXPECT_EQ(data.open(cb, folder.file("missing").c_str()), e4open);
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(DbfFile, HandlesSeeTheirTableClosedThroughItsAlias)
{
    const std::string path = SurveyTable();
    Code4 cb;
    Data4 data;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
    EXPECT_STREQ(data.alias(), "SURVEY");
    data.alias("Alias");
    EXPECT_STREQ(data.alias(), "ALIAS");
    Field4 name(data, "NAME");
    data.top();
    EXPECT_EQ(Trimmed(name.str()), "P1");

    Data4 found = cb.data("alias");
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.close(), r4success);
    EXPECT_FALSE(data.isValid());
    EXPECT_FALSE(cb.data("ALIAS").isValid());
    EXPECT_EQ(name.len(), 0u);
    EXPECT_STREQ(name.str(), "");
    EXPECT_EQ(name.assign("P2"), e4closed);
    EXPECT_EQ(data.top(), e4closed);
}

TEST_F(DbfFile, DenyWriteKeepsOtherWritersOut)
{
    const std::string path = SurveyTable();
    Code4 owner;
    dbftest::Quiet(owner);
    owner.accessMode = OPEN4DENY_WRITE;
    Data4 held;
    ASSERT_EQ(held.open(owner, path.c_str()), r4success);

    Code4 other;
    Data4 writer;
    EXPECT_EQ(OpenQuiet(other, writer, path.c_str()), e4inUse);
    EXPECT_NE(other.errorText().find("open in another program"), std::string::npos) << other.errorText();
    other.readOnly = 1;
    Data4 reader;
    EXPECT_EQ(reader.open(other, path.c_str()), r4success);
    EXPECT_EQ(reader.recCount(), 3);
    reader.close();

    // A second program that denies writing cannot start while we write.
    held.close();
    owner.accessMode = OPEN4DENY_NONE;
    ASSERT_EQ(held.open(owner, path.c_str()), r4success);
    other.readOnly = 0;
    other.accessMode = OPEN4DENY_WRITE;
    EXPECT_EQ(writer.open(other, path.c_str()), e4inUse);
    held.close();
    EXPECT_EQ(writer.open(other, path.c_str()), r4success);
}

TEST_F(DbfFile, TruncatedFilesOpenWithTheirWholeRecordsAndStayUnchanged)
{
    const std::string path = SurveyTable();
    std::string full = ReadBytes(path);
    std::string cutPath = folder.file("cut.dbf");
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::string bytes = full.substr(0, cut);
        WriteBytes(cutPath, bytes);
        Code4 cb;
        Data4 data;
        int rc = OpenQuiet(cb, data, cutPath.c_str());
        if (cut < static_cast<size_t>(kSurveyHeaderLen)) {
            // A header cut short: at most the fields whose descriptors are
            // whole, read-only and without records.
            EXPECT_TRUE(rc == e4data || rc == r4damaged) << cut << " " << rc;
            if (rc == r4damaged) {
                EXPECT_EQ(data.recCount(), 0);
                EXPECT_TRUE(data.readOnly());
            }
        } else if (cut == full.size() - 1) {
            EXPECT_EQ(rc, r4success) << "only the end-of-file mark is missing";
            EXPECT_EQ(data.recCount(), 3);
        } else if ((cut - kSurveyHeaderLen) / kSurveyRecordLen == 2 && (cut - kSurveyHeaderLen) % kSurveyRecordLen != 0) {
            // The trace of an append refused part way: the open mends it
            // (ATraceOfARefusedAppendIsMendedByTheOpen).
            EXPECT_EQ(rc, r4mended) << cut;
            EXPECT_EQ(data.recCount(), 2);
            data.close();
            continue;
        } else {
            long whole = static_cast<long>((cut - kSurveyHeaderLen) / kSurveyRecordLen);
            EXPECT_EQ(rc, r4damaged) << cut;
            EXPECT_EQ(data.recCount(), whole) << cut;
            EXPECT_NE(cb.errorText().find("header counts 3 records"), std::string::npos) << cb.errorText();
            EXPECT_TRUE(data.readOnly());
            if (whole > 0) {
                Field4 name(data, "NAME");
                data.top();
                EXPECT_EQ(Trimmed(name.str()), "P1");
                name.assign("CHANGED");
                EXPECT_EQ(data.flush(), e4readOnly);
                EXPECT_EQ(Trimmed(name.str()), "P1") << "the change was dropped";
            }
            EXPECT_EQ(data.appendStart(), e4readOnly);
            EXPECT_EQ(data.pack(), e4readOnly);
        }
        data.close();
        EXPECT_EQ(ReadBytes(cutPath), bytes) << "the file is never changed, cut at " << cut;
    }
}

TEST_F(DbfFile, DamagedHeadersOpenAsFarAsTheyAreSound)
{
    const std::string path = SurveyTable();
    const std::string full = ReadBytes(path);
    struct Case {
        const char* what;
        void (*damage)(std::string&);
        int rc;
        const char* textPart;
        const char* missingField; // null: every field is there
    };
    const Case cases[] = {
        { "unknown field type", [](std::string& b) { b[32 + 32 * 2 + 11] = 'M'; }, r4damaged,
            "unknown type 'M'", nullptr },
        { "record length too long", [](std::string& b) { PutU16(b, 10, kSurveyRecordLen + 1); }, r4damaged,
            "fill 62 bytes of a record but the header gives 63", nullptr },
        { "record length too short", [](std::string& b) { PutU16(b, 10, kSurveyRecordLen - 4); }, r4damaged,
            "field COUNT ends at byte 62", "COUNT" },
        { "header length beyond the file", [](std::string& b) { PutU16(b, 8, 4000); }, r4damaged,
            "header is 4000 bytes long", nullptr },
        { "record count beyond the end", [](std::string& b) { PutU32(b, 4, 10); }, r4damaged,
            "header counts 10 records but the file holds only 3", nullptr },
        { "logical field two bytes wide",
            [](std::string& b) {
                b[32 + 32 * 2 + 16] = 2;
                PutU16(b, 10, kSurveyRecordLen + 1);
            },
            r4damaged, "impossible width", nullptr },
        { "header length below one field", [](std::string& b) { PutU16(b, 8, 40); }, e4data,
            "not a DBF table", nullptr },
        { "record length of one byte", [](std::string& b) { PutU16(b, 10, 1); }, e4data, "not a DBF table",
            nullptr },
    };
    std::string damagedPath = folder.file("damaged.dbf");
    for (const Case& c : cases) {
        std::string bytes = full;
        c.damage(bytes);
        WriteBytes(damagedPath, bytes);
        Code4 cb;
        Data4 data;
        EXPECT_EQ(OpenQuiet(cb, data, damagedPath.c_str()), c.rc) << c.what;
        EXPECT_NE(cb.errorText().find(c.textPart), std::string::npos) << c.what << ": " << cb.errorText();
        if (c.rc == r4damaged) {
            EXPECT_TRUE(data.readOnly()) << c.what;
            Field4 name(data, "NAME");
            EXPECT_TRUE(name.isValid()) << c.what;
            Field4 missing;
            if (c.missingField != nullptr) {
                EXPECT_EQ(missing.init(data, c.missingField), -1) << c.what;
            }
            if (data.top() == r4success) {
                EXPECT_EQ(Trimmed(name.str()), "P1") << c.what;
            }
            EXPECT_EQ(data.appendStart(), e4readOnly) << c.what;
        }
        data.close();
        EXPECT_EQ(ReadBytes(damagedPath), bytes) << c.what << ": the file is never changed";
    }
}

TEST_F(DbfFile, UnknownFieldTypeReadsAsTextAndRefusesValues)
{
    const std::string path = SurveyTable();
    std::string bytes = ReadBytes(path);
    bytes[32 + 32 * 1 + 11] = 'B'; // NORTH becomes a type the engine does not know
    WriteBytes(path, bytes);
    Code4 cb;
    Data4 data;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4damaged);
    Field4 north(data, "NORTH");
    ASSERT_TRUE(north.isValid());
    data.top();
    EXPECT_STREQ(north.str(), "       12.500000");
    EXPECT_EQ(north.assign("1"), e4fieldType);
}

TEST_F(DbfFile, NonNumericTextInANumericFieldReadsAsZeroAndSaysWhere)
{
    const std::string path = SurveyTable();
    std::string bytes = ReadBytes(path);
    // NORTH of record 2 holds text.
    bytes.replace(kSurveyHeaderLen + kSurveyRecordLen + 1 + 32, 16, "    12abc       ");
    WriteBytes(path, bytes);
    Code4 cb;
    Data4 data;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
    Field4 north(data, "NORTH");
    data.go(1);
    EXPECT_DOUBLE_EQ(north.getDouble(), 12.5);
    EXPECT_EQ(cb.errorCode(), 0);
    data.go(2);
    EXPECT_DOUBLE_EQ(north.getDouble(), 0.0);
    EXPECT_EQ(north.getLong(), 0);
    EXPECT_EQ(cb.errorCode(), e4value);
    EXPECT_NE(cb.errorText().find("field NORTH of record 2 holds '    12abc       '"), std::string::npos)
        << cb.errorText();
}

TEST_F(DbfFile, BytesOfAnAppendThatNeverCommittedAreIgnoredThenReplaced)
{
    const std::string path = SurveyTable();
    std::string bytes = ReadBytes(path);
    // A fourth record written without the header that counts it (a crash
    // between the two writes), then a few bytes of a fifth.
    bytes.pop_back();
    bytes += " P4" + std::string(kSurveyRecordLen - 3, ' ') + " P5";
    WriteBytes(path, bytes);
    {
        Code4 cb;
        Data4 data;
        ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4recovered);
        EXPECT_NE(cb.errorText().find("never committed"), std::string::npos) << cb.errorText();
        EXPECT_EQ(data.recCount(), 3);
        EXPECT_FALSE(data.readOnly());
        Field4 name(data, "NAME");
        ASSERT_EQ(data.appendStart(), r4success);
        name.assign("NEW");
        ASSERT_EQ(data.append(), r4success);
        ASSERT_EQ(data.flush(), r4success);
    }
    Code4 cb;
    Data4 data;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
    EXPECT_EQ(data.recCount(), 4);
    Field4 name(data, "NAME");
    data.go(4);
    EXPECT_EQ(Trimmed(name.str()), "NEW");
    // The uncommitted bytes were taken off before the new record.
    std::string after = ReadBytes(path);
    EXPECT_EQ(U32At(after, 4), 4u);
    EXPECT_EQ(after.size(), static_cast<size_t>(kSurveyHeaderLen + 4 * kSurveyRecordLen + 1));
    EXPECT_EQ(after.back(), '\x1A');
}

namespace kw_dbf_file_test {

bool g_failWrites = false;

bool FailDbfWrites(const std::string& osPath)
{
    return g_failWrites && osPath.size() > 4 && osPath.compare(osPath.size() - 4, 4, ".dbf") == 0;
}

struct FaultHook {
    FaultHook() { SetFileFaultHook(FailDbfWrites); }
    ~FaultHook()
    {
        g_failWrites = false;
        SetFileFaultHook(nullptr);
    }
};

} // namespace kw_dbf_file_test
using namespace kw_dbf_file_test;

TEST_F(DbfFile, FailedFlushDropsThePendingChangesAndLeavesTheFileWhole)
{
    const std::string path = SurveyTable();
    std::string before = ReadBytes(path);
    FaultHook hook;
    Code4 cb;
    Data4 data;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
    Field4 name(data, "NAME");
    data.go(2);
    name.assign("CHANGED");
    g_failWrites = true;
    EXPECT_EQ(data.flush(), e4write);
    EXPECT_EQ(Trimmed(name.str()), "Kerb\xb0") << "the record was read again";

    EXPECT_EQ(data.appendStart(), r4success);
    name.assign("NEVER");
    EXPECT_EQ(data.append(), e4write);
    EXPECT_EQ(data.recCount(), 3);
    EXPECT_EQ(data.pack(), e4write);
    g_failWrites = false;
    data.close();
    EXPECT_EQ(ReadBytes(path), before);
}

// Killed at any moment, also inside a batch whose appends are not synced
// one by one, the writer leaves a table that counts only whole records.
TEST_F(DbfFile, KilledWriterLeavesATableThatOpensWithWholeCommittedRecords)
{
    std::string path = MakeSurveyTable(folder, "survey.dbf", {});
    for (int run = 0; run < 6; ++run) {
        int delayMs = (run % 3 == 0) ? 5 : (run % 3 == 1) ? 20 : 60;
        bool batch = run >= 3;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Code4 cb;
            dbftest::Quiet(cb);
            cb.fileFlush = 1;
            Data4 data;
            if (data.open(cb, path.c_str()) < 0)
                _exit(2);
            Field4 name(data, "NAME"), count(data, "COUNT");
            if (batch)
                data.beginBatch();
            for (long i = data.recCount() + 1;; ++i) {
                data.appendStart();
                name.assign(std::to_string(i).c_str());
                count.assignLong(i % 10000);
                data.append();
                if (i % 7 == 0)
                    data.flush();
            }
        }
        // Once the writer is under way (the file has grown by a few records),
        // let it run a little and kill it wherever it is.
        size_t start = ReadBytes(path).size();
        for (int wait = 0; wait < 5000 && ReadBytes(path).size() < start + 5 * kSurveyRecordLen; ++wait)
            usleep(1000);
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        Code4 cb;
        Data4 data;
        int rc = OpenQuiet(cb, data, path.c_str());
        EXPECT_TRUE(rc == r4success || rc == r4recovered) << rc << " " << cb.errorText() << " batch " << batch;
        EXPECT_FALSE(data.readOnly());
        Field4 name(data, "NAME"), count(data, "COUNT");
        long n = 0;
        for (int r = data.top(); r == r4success; r = data.skip()) {
            ++n;
            ASSERT_EQ(Trimmed(name.str()), std::to_string(n)) << "record " << n;
            ASSERT_EQ(count.getLong(), n % 10000);
        }
        EXPECT_EQ(n, data.recCount());
        EXPECT_GT(n, 0);
    }
}

namespace dbf_file_batch_test {

// The writes that reach a .dbf file, counted through the fault hook every
// write of the engine asks first.
int g_dbfWrites = 0;

bool CountDbfWrites(const std::string& osPath)
{
    if (osPath.size() > 4 && osPath.compare(osPath.size() - 4, 4, ".dbf") == 0)
        ++g_dbfWrites;
    return false;
}

// The record count the header on file gives.
uint32_t CountOnFile(const std::string& path) { return U32At(ReadBytes(path), 4); }

} // namespace dbf_file_batch_test

// Inside a batch an append writes nothing: the records reach the file
// together when the outer batch ends (one write for them, one for the end
// mark), then the header that counts them all, once; the table's own count
// is right all along.
TEST_F(DbfFile, BatchOfAppendsWritesTheHeaderOnceAtItsEnd)
{
    using namespace dbf_file_batch_test;
    for (int writeThrough : { 0, 1 }) {
        SCOPED_TRACE(writeThrough);
        std::string path = MakeSurveyTable(folder, writeThrough != 0 ? "through.dbf" : "survey.dbf", kThreeRows);
        Code4 cb;
        dbftest::Quiet(cb);
        cb.fileFlush = writeThrough;
        Data4 data;
        ASSERT_EQ(data.open(cb, path.c_str()), r4success);
        Field4 name(data, "NAME");
        const long before = data.recCount();
        const uint32_t before_on_file = CountOnFile(path);
        g_dbfWrites = 0;
        SetFileFaultHook(CountDbfWrites);
        ASSERT_EQ(data.beginBatch(), r4success);
        ASSERT_EQ(data.beginBatch(), r4success); // nested: only the outer end commits
        for (int i = 1; i <= 50; ++i) {
            ASSERT_EQ(data.appendStart(), r4success);
            name.assign(("B" + std::to_string(i)).c_str());
            ASSERT_EQ(data.append(), r4success);
            ASSERT_EQ(data.recCount(), before + i);
        }
        EXPECT_EQ(g_dbfWrites, 0) << "nothing written inside the batch";
        EXPECT_EQ(CountOnFile(path), before_on_file) << "the header on file is not rewritten inside the batch";
        EXPECT_EQ(data.endBatch(), r4success);
        EXPECT_EQ(g_dbfWrites, 0) << "an inner end writes nothing";
        EXPECT_EQ(data.endBatch(), r4success);
        SetFileFaultHook(nullptr);
        EXPECT_EQ(g_dbfWrites, 3) << "the records, the end mark and the header, once each, at the end of the batch";
        EXPECT_EQ(CountOnFile(path), static_cast<uint32_t>(before + 50));
        EXPECT_EQ(data.endBatch(), r4success) << "an end without a batch is harmless";
        // Outside a batch an append counts on file at once.
        ASSERT_EQ(data.appendStart(), r4success);
        name.assign("AFTER");
        ASSERT_EQ(data.append(), r4success);
        EXPECT_EQ(CountOnFile(path), static_cast<uint32_t>(before + 51));
        data.close();

        Code4 other;
        Data4 reread;
        ASSERT_EQ(OpenQuiet(other, reread, path.c_str()), r4success) << other.errorText();
        EXPECT_EQ(reread.recCount(), before + 51);
        Field4 again(reread, "NAME");
        reread.go(before + 50);
        EXPECT_EQ(Trimmed(again.str()), "B50");
    }
}

// A batch larger than a block of the table's store, with one of its records
// written over and a flush asked for on the way: the file holds every record
// once, in order, each as the table holds it, with the end mark after the
// last and a header that counts them all.
TEST_F(DbfFile, ABatchAcrossBlocksWithAChangeOnTheWayReachesTheFileInOrder)
{
    using namespace dbf_file_batch_test;
    std::string path = MakeSurveyTable(folder, "big.dbf", kThreeRows);
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    ASSERT_EQ(data.open(cb, path.c_str()), r4success);
    Field4 name(data, "NAME"), count(data, "COUNT");
    const long n = 40000; // three blocks of 62-byte records
    const long changed = 3 + 100;
    auto nameOf = [changed](long rec) { return rec == changed ? std::string("CHANGED") : "R" + std::to_string(rec); };
    ASSERT_EQ(data.beginBatch(), r4success);
    for (long i = 1; i <= n; ++i) {
        ASSERT_EQ(data.appendStart(), r4success);
        name.assign(("R" + std::to_string(3 + i)).c_str());
        count.assignLong((3 + i) % 10000);
        ASSERT_EQ(data.append(), r4success);
        if (i == n / 2) {
            ASSERT_EQ(data.go(changed), r4success);
            name.assign("CHANGED");
            ASSERT_EQ(data.flush(), r4success);
            EXPECT_EQ(CountOnFile(path), static_cast<uint32_t>(3 + n / 2)) << "the flush on the way counts what is written";
        }
    }
    ASSERT_EQ(data.endBatch(), r4success);
    ASSERT_EQ(data.close(), r4success);

    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kSurveyHeaderLen + (3 + n) * kSurveyRecordLen + 1));
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(U32At(bytes, 4), static_cast<unsigned>(3 + n));
    Code4 other;
    Data4 reread;
    ASSERT_EQ(OpenQuiet(other, reread, path.c_str()), r4success) << other.errorText();
    Field4 again(reread, "NAME"), number(reread, "COUNT");
    for (long rec = 4; rec <= 3 + n; ++rec) {
        ASSERT_EQ(reread.go(rec), r4success);
        ASSERT_EQ(Trimmed(again.str()), nameOf(rec)) << rec;
        ASSERT_EQ(number.getLong(), rec % 10000) << rec;
    }
}

// A table closed inside a batch (the program stopped mid-import) still
// counts every append it wrote.
TEST_F(DbfFile, TableClosedInsideABatchCountsItsAppends)
{
    const std::string path = SurveyTable();
    {
        Code4 cb;
        Data4 data;
        ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
        Field4 name(data, "NAME");
        data.beginBatch();
        for (int i = 1; i <= 7; ++i) {
            data.appendStart();
            name.assign(("C" + std::to_string(i)).c_str());
            ASSERT_EQ(data.append(), r4success);
        }
        EXPECT_EQ(data.close(), r4success);
    }
    Code4 other;
    Data4 reread;
    ASSERT_EQ(OpenQuiet(other, reread, path.c_str()), r4success) << other.errorText();
    EXPECT_EQ(reread.recCount(), 10);
}

TEST_F(DbfFile, AnyHeaderByteSetToAnExtremeNeverCrashesAnOpen)
{
    const std::string path = SurveyTable();
    const std::string full = ReadBytes(path);
    std::string bentPath = folder.file("bent.dbf");
    TAG4INFO tags[] = { { "NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0 },
        { "NORTH_TAG", "STR(NORTH,16,6) + UPPER(NAME)", nullptr, 0, 0 },
        { nullptr, nullptr, nullptr, 0, 0 } };
    for (int at = 0; at < kSurveyHeaderLen; ++at) {
        for (char value : { '\0', '\xFF', 'M' }) {
            std::string bytes = full;
            bytes[at] = value;
            WriteBytes(bentPath, bytes);
            Code4 cb;
            Data4 data;
            if (OpenQuiet(cb, data, bentPath.c_str()) < 0)
                continue;
            Index4 index;
            if (index.create(data, tags) == r4success)
                data.select("NAME_TAG");
            long n = 0;
            for (int rc = data.top(); rc == r4success; rc = data.skip())
                for (int j = 1; j <= data.numFields(); ++j)
                    n += static_cast<long>(std::strlen(data.field(j).str()) + data.field(j).getLong() * 0);
            data.check();
            data.close();
            EXPECT_GE(n, 0);
            EXPECT_EQ(ReadBytes(bentPath), bytes) << "byte " << at;
        }
    }
}

// A rewrite of many records keeps them in memory until its end, then writes
// them; when that write fails, what the file holds stands.
TEST_F(DbfFile, RewriteWritesItsRecordsAtItsEndOrNotAtAll)
{
    const std::string path = SurveyTable();
    const std::string before = ReadBytes(path);
    FaultHook hook;
    Code4 cb;
    Data4 data;
    ASSERT_EQ(OpenQuiet(cb, data, path.c_str()), r4success);
    Field4 name(data, "NAME");
    ASSERT_EQ(data.beginRewrite(), r4success);
    data.go(3);
    name.assign("THIRD");
    data.go(1);
    name.assign("FIRST");
    data.go(2);
    EXPECT_EQ(ReadBytes(path), before) << "nothing written before the end";
    data.go(1);
    EXPECT_EQ(Trimmed(name.str()), "FIRST") << "the table reads what it will write";
    ASSERT_EQ(data.endRewrite(), r4success);
    std::string after = ReadBytes(path);
    auto nameAt = [&](const std::string& bytes, int rec) {
        return Trimmed(bytes.substr(kSurveyHeaderLen + static_cast<size_t>(rec - 1) * kSurveyRecordLen + 1, 32));
    };
    EXPECT_EQ(nameAt(after, 1), "FIRST");
    EXPECT_EQ(nameAt(after, 2), "Kerb\xb0");
    EXPECT_EQ(nameAt(after, 3), "THIRD");

    ASSERT_EQ(data.beginRewrite(), r4success);
    data.go(2);
    name.assign("LOST");
    data.go(3);
    name.assign("LOST TOO");
    g_failWrites = true;
    EXPECT_EQ(data.endRewrite(), e4write);
    g_failWrites = false;
    data.go(2);
    EXPECT_EQ(Trimmed(name.str()), "Kerb\xb0") << "read back from the file";
    data.go(3);
    EXPECT_EQ(Trimmed(name.str()), "THIRD");
    data.close();
    EXPECT_EQ(ReadBytes(path), after);
}

namespace dbf_full_disk_test {

// The names of the records as the file holds them, read by a fresh open.
std::vector<std::string> NamesOnFile(const std::string& path, long* headerCount = nullptr)
{
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    std::vector<std::string> names;
    EXPECT_EQ(data.open(cb, path.c_str()), r4success) << cb.errorText();
    Field4 name(data, "NAME");
    for (int r = data.top(); r == r4success; r = data.skip())
        names.push_back(Trimmed(name.str()));
    if (headerCount != nullptr)
        *headerCount = data.recCount();
    return names;
}

} // namespace dbf_full_disk_test

// An append the full disk refuses at any of its writes leaves every record
// before it as it was, also after the next move or flush (which once wrote
// the refused values over the record current before it), and the next
// append, with room again, goes in after them.
TEST_F(DbfFile, AnAppendRefusedByAFullDiskLeavesTheRecordsBeforeItAndTheNextAppendWorks)
{
    using dbf_full_disk_test::NamesOnFile;
    struct Case {
        int nth; // the append's write that fails: 1 the record, 2 the header
        bool writeThrough;
        bool moveFirst; // a move between the refusal and the next append
    };
    const Case cases[] = {
        { 1, true, false },
        { 2, true, false },
        { 1, false, true },
        { 2, false, true },
        { 2, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("write " + std::to_string(c.nth) + (c.writeThrough ? " write-through" : "")
            + (c.moveFirst ? " moved" : ""));
        TempFolder caseFolder;
        std::string path = MakeSurveyTable(caseFolder, "points.dbf", {});
        Code4 cb;
        dbftest::Quiet(cb);
        cb.fileFlush = c.writeThrough ? 1 : 0;
        Data4 data;
        ASSERT_EQ(data.open(cb, path.c_str()), r4success);
        Field4 name(data, "NAME");
        std::vector<std::string> kept;
        for (int i = 7; i <= 18; ++i) {
            ASSERT_EQ(data.appendStart(), r4success);
            name.assign(std::to_string(i).c_str());
            ASSERT_EQ(data.append(), r4success);
            kept.push_back(std::to_string(i));
        }
        {
            FullDiskOnWrite full(c.nth, ".dbf");
            ASSERT_EQ(data.appendStart(), r4success);
            name.assign("19");
            EXPECT_EQ(data.append(), e4write);
            EXPECT_TRUE(full.Fired());
            EXPECT_NE(cb.errorText().find("No space left on device"), std::string::npos) << cb.errorText();
        }
        EXPECT_EQ(data.recCount(), 12);
        EXPECT_EQ(Trimmed(name.str()), "18") << "the record current before the append is current again";
        if (c.moveFirst) {
            EXPECT_EQ(data.top(), r4success);
            EXPECT_EQ(data.bottom(), r4success);
        }
        EXPECT_EQ(data.flush(), r4success);
        EXPECT_EQ(NamesOnFile(path), kept) << "a refused append changes no record before it";

        ASSERT_EQ(data.appendStart(), r4success);
        name.assign("19");
        ASSERT_EQ(data.append(), r4success) << cb.errorText();
        kept.push_back("19");
        ASSERT_EQ(data.close(), r4success);
        long count = 0;
        EXPECT_EQ(NamesOnFile(path, &count), kept);
        EXPECT_EQ(count, 13);
        EXPECT_EQ(ReadBytes(path).size(), static_cast<size_t>(kSurveyHeaderLen + 13 * kSurveyRecordLen + 1))
            << "the file ends with its last record and the end-of-file mark";
    }
}

// A changed record whose flush the full disk refuses at either of its
// writes (the record, then the header that dates the change) is as it was,
// in the file and for the handles, as a refused append adds nothing; with
// room again the next flush writes the change.
TEST_F(DbfFile, AChangedRecordWhoseFlushTheDiskRefusesStaysAsItWas)
{
    using dbf_full_disk_test::NamesOnFile;
    for (const int nth : { 1, 2 }) {
        for (const bool writeThrough : { false, true }) {
            SCOPED_TRACE("write " + std::to_string(nth) + (writeThrough ? " write-through" : ""));
            TempFolder caseFolder;
            const std::string path = MakeSurveyTable(caseFolder, "survey.dbf", kThreeRows);
            const std::string before = ReadBytes(path);
            Code4 cb;
            dbftest::Quiet(cb);
            cb.fileFlush = writeThrough ? 1 : 0;
            Data4 data;
            ASSERT_EQ(data.open(cb, path.c_str()), r4success);
            Field4 name(data, "NAME");
            ASSERT_EQ(data.go(2), r4success);
            name.assign("CHANGED");
            {
                FullDiskOnWrite full(nth, ".dbf");
                EXPECT_EQ(data.flush(), e4write);
                EXPECT_TRUE(full.Fired());
                EXPECT_NE(cb.errorText().find("No space left on device"), std::string::npos)
                    << cb.errorText();
            }
            EXPECT_EQ(Trimmed(name.str()), "Kerb\xb0") << "the current record";
            EXPECT_EQ(ReadBytes(path), before) << "a refused flush changed the file";
            ASSERT_EQ(data.top(), r4success);
            ASSERT_EQ(data.go(2), r4success);
            EXPECT_EQ(Trimmed(name.str()), "Kerb\xb0") << "the record read again";
            EXPECT_EQ(NamesOnFile(path), (std::vector<std::string> { "P1", "Kerb\xb0", "X" }));

            name.assign("CHANGED");
            EXPECT_EQ(data.flush(), r4success) << cb.errorText();
            ASSERT_EQ(data.close(), r4success);
            EXPECT_EQ(NamesOnFile(path), (std::vector<std::string> { "P1", "CHANGED", "X" }));
        }
    }
}

// An append committed as the point table commits one (write-through: the
// record, its sync, the header, its sync, then a flush), and a batch of
// three appends ended at once, with each file operation of the action
// failing in turn: once, for good, or as a write that puts down half its
// bytes. Afterwards the file holds exactly the records acknowledged (an
// append and commit that answered success, or one the engine says stands
// because it could not be taken back), its header counts them, and the
// next append with the disk well again goes in after them.
TEST_F(DbfFile, ACommitTheFileRefusesAtAnyStepTakesItsAppendsBackWhole)
{
    using dbf_full_disk_test::NamesOnFile;
    using Mode = FailingFileOp::Mode;
    struct Action {
        const char* name;
        int appends; // appended in one batch when more than one
    };
    const Action actions[] = { { "one append", 1 }, { "a batch of three", 3 } };
    // The action on an open table; the names of the records acknowledged.
    // An append refused within a batch is passed by; the batch's end commits
    // the others, or none of them.
    auto act = [](Data4& data, Field4& name, const Action& a, int first) {
        std::vector<std::string> acknowledged;
        if (a.appends > 1)
            data.beginBatch();
        for (int i = 0; i < a.appends; ++i) {
            const std::string id = std::to_string(first + i);
            if (data.appendStart() != r4success)
                continue;
            name.assign(id.c_str());
            if (data.append() == r4success || data.failureStands())
                acknowledged.push_back(id);
        }
        const int committed = a.appends > 1 ? data.endBatch() : data.flush();
        if (committed != r4success && !data.failureStands())
            acknowledged.clear();
        return acknowledged;
    };
    for (const Action& a : actions) {
        // How many operations of each kind the action makes.
        std::map<FileOp, int> made;
        {
            TempFolder caseFolder;
            const std::string path = MakeSurveyTable(caseFolder, "points.dbf", {});
            Code4 cb;
            Data4 data;
            ASSERT_NO_FATAL_FAILURE(OpenSynced(cb, data, path));
            Field4 name(data, "NAME");
            FailingFileOp counting = FailingFileOp::Counting(".dbf");
            ASSERT_EQ(act(data, name, a, 19).size(), static_cast<size_t>(a.appends));
            for (FileOp kind : { FileOp::Write, FileOp::Sync, FileOp::Truncate, FileOp::Close })
                made[kind] = counting.Count(kind);
        }
        ASSERT_GE(made[FileOp::Sync], 1);
        for (FileOp kind : { FileOp::Write, FileOp::Sync }) {
            for (Mode mode : { Mode::Once, Mode::Sticky, Mode::Half }) {
                if (mode == Mode::Half && kind != FileOp::Write)
                    continue;
                for (int nth = 1; nth <= made[kind]; ++nth) {
                    SCOPED_TRACE(std::string(a.name) + ", " + FailingFileOp::KindName(kind) + " "
                        + std::to_string(nth) + " fails " + FailingFileOp::ModeName(mode));
                    TempFolder caseFolder;
                    const std::string path = MakeSurveyTable(caseFolder, "points.dbf", {});
                    Code4 cb;
                    Data4 data;
                    ASSERT_NO_FATAL_FAILURE(OpenSynced(cb, data, path));
                    Field4 name(data, "NAME");
                    std::vector<std::string> kept;
                    for (int i = 7; i <= 18; ++i) {
                        ASSERT_EQ(data.appendStart(), r4success);
                        name.assign(std::to_string(i).c_str());
                        ASSERT_EQ(data.append(), r4success);
                        kept.push_back(std::to_string(i));
                    }
                    std::vector<std::string> acknowledged;
                    {
                        FailingFileOp fault(kind, nth, mode, EIO, ".dbf");
                        acknowledged = act(data, name, a, 19);
                        EXPECT_TRUE(fault.Fired());
                    }
                    kept.insert(kept.end(), acknowledged.begin(), acknowledged.end());
                    EXPECT_EQ(data.recCount(), static_cast<long>(kept.size())) << "the table as the handle sees it";
                    long count = 0;
                    EXPECT_EQ(NamesOnFile(path, &count), kept);
                    EXPECT_EQ(count, static_cast<long>(kept.size()));
                    // The disk well again: the next append goes in after them.
                    ASSERT_EQ(data.appendStart(), r4success);
                    name.assign("30");
                    ASSERT_EQ(data.append(), r4success) << cb.errorText();
                    ASSERT_EQ(data.flush(), r4success) << cb.errorText();
                    kept.push_back("30");
                    ASSERT_EQ(data.close(), r4success);
                    EXPECT_EQ(NamesOnFile(path, &count), kept);
                    EXPECT_EQ(ReadBytes(path).size(),
                        static_cast<size_t>(kSurveyHeaderLen + count * kSurveyRecordLen + 1))
                        << "the file ends with its last record and the end-of-file mark";
                }
            }
        }
    }
}

// A table whose file is deleted (or replaced) while it is open takes no
// write into the nameless file: each is refused with the reason.
TEST_F(DbfFile, ATableWhoseFileWasDeletedWhileOpenRefusesWritesAndSaysWhy)
{
    std::string path = MakeSurveyTable(folder, "points.dbf", kThreeRows);
    Code4 cb;
    Data4 data;
    ASSERT_NO_FATAL_FAILURE(OpenSynced(cb, data, path));
    Field4 name(data, "NAME");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(data.appendStart(), r4success);
    name.assign("LOST");
    EXPECT_EQ(data.append(), e4write);
    EXPECT_NE(cb.errorText().find("deleted or replaced"), std::string::npos) << cb.errorText();
    EXPECT_EQ(data.recCount(), 3);
    ASSERT_EQ(data.go(2), r4success);
    name.assign("CHANGED");
    EXPECT_EQ(data.flush(), e4write);
    EXPECT_NE(cb.errorText().find("deleted or replaced"), std::string::npos) << cb.errorText();

    // Replaced by another file of its name: the same.
    data.close();
    path = MakeSurveyTable(folder, "other.dbf", kThreeRows);
    ASSERT_EQ(data.open(cb, path.c_str()), r4success);
    Field4 other(data, "NAME");
    const std::string replacement = MakeSurveyTable(folder, "replacement.dbf", {});
    ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
    ASSERT_EQ(data.appendStart(), r4success);
    other.assign("LOST");
    EXPECT_EQ(data.append(), e4write);
    data.close();
    EXPECT_TRUE(dbf_full_disk_test::NamesOnFile(path).empty()) << "the file now of that name is not written";
}

TEST_F(DbfFile, ATraceOfARefusedAppendIsMendedByTheOpen)
{
    // The header counts a fourth record of which only `stray` bytes reached
    // the disk (a full disk that took the header but not the record): the
    // whole records are the table, the count is put right on the disk, and
    // the next append lands right after the third record. A kill during
    // the mend leaves the trace itself or the plain uncommitted bytes,
    // which open as well.
    const std::string whole = ReadBytes(MakeSurveyTable(folder, "whole.dbf", kThreeRows));
    const size_t records = kSurveyHeaderLen + 3 * kSurveyRecordLen;
    for (size_t stray : { size_t { 1 }, size_t { 2 }, static_cast<size_t>(kSurveyRecordLen) - 1 }) {
        SCOPED_TRACE(stray);
        std::string trace = whole.substr(0, records) + std::string(stray, ' ');
        PutU32(trace, 4, 4);
        std::string mended = trace;
        PutU32(mended, 4, 3);
        for (int kill = 0; kill < 2; ++kill) {
            const std::string& start = kill == 0 ? trace : mended;
            const std::string path = folder.file("trace.dbf");
            WriteBytes(path, start);
            Code4 cb;
            dbftest::Quiet(cb);
            cb.fileFlush = 1;
            Data4 data;
            const int rc = data.open(cb, path.c_str());
            if (kill == 0)
                EXPECT_EQ(rc, r4mended) << cb.errorText();
            else
                EXPECT_TRUE(rc == r4recovered || (stray == 1 && rc == r4success)) << rc << cb.errorText();
            EXPECT_FALSE(data.readOnly());
            EXPECT_EQ(data.recCount(), 3);
            EXPECT_EQ(U32At(ReadBytes(path), 4), 3u) << "the count on the disk is put right by the open";
            if (rc == r4mended) {
                EXPECT_NE(cb.errorText().find("count was put right"), std::string::npos) << cb.errorText();
            }
            Field4 name(data, "NAME");
            ASSERT_EQ(data.appendStart(), r4success);
            name.assign("P4");
            ASSERT_EQ(data.append(), r4success) << cb.errorText();
            data.close();
            const std::string after = ReadBytes(path);
            ASSERT_EQ(after.size(), records + kSurveyRecordLen + 1);
            EXPECT_EQ(after.substr(0, kSurveyHeaderLen).substr(32), whole.substr(32, kSurveyHeaderLen - 32));
            EXPECT_EQ(after.substr(kSurveyHeaderLen, 3 * kSurveyRecordLen),
                whole.substr(kSurveyHeaderLen, 3 * kSurveyRecordLen));
            EXPECT_EQ(U32At(after, 4), 4u);
            ASSERT_EQ(data.open(cb, path.c_str()), r4success) << cb.errorText();
            Field4 reread(data, "NAME");
            data.go(4);
            EXPECT_EQ(Trimmed(reread.str()), "P4");
            data.close();
        }
    }
}

TEST_F(DbfFile, ATableWhoseFileWasWrittenOverInPlaceRefusesWritesAndLeavesItAlone)
{
    // Another program writes over the open table's file in place (the same
    // file, an older copy copied over it, or a few records added): the
    // engine's count and the file no longer agree, and a record written at
    // the engine's place would land past the file's end with a gap of
    // zeros. Every write is refused, with the reason, and the file stays
    // as the other program left it.
    const std::string older = ReadBytes(MakeSurveyTable(folder, "older.dbf", { kThreeRows[0] }));
    std::string changed = ReadBytes(MakeSurveyTable(folder, "same.dbf", kThreeRows));
    changed[1] = static_cast<char>(changed[1] == 99 ? 98 : 99); // another date, same size
    const std::string headerOnly = changed;
    const std::string longer = ReadBytes(MakeSurveyTable(folder, "longer.dbf",
        { kThreeRows[0], kThreeRows[1], kThreeRows[2], kThreeRows[0] }));
    int round = 0;
    for (const std::string* over : { &older, &headerOnly, &longer }) {
        SCOPED_TRACE(over == &older ? "older copy" : over == &headerOnly ? "header only" : "longer");
        const std::string file = "points" + std::to_string(++round) + ".dbf";
        const std::string path = MakeSurveyTable(folder, file.c_str(), kThreeRows);
        Code4 cb;
        Data4 data;
        ASSERT_NO_FATAL_FAILURE(OpenSynced(cb, data, path));
        Field4 name(data, "NAME");
        {
            std::ofstream copy(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
            copy << *over;
        }
        ASSERT_EQ(data.appendStart(), r4success);
        name.assign("LOST");
        EXPECT_EQ(data.append(), e4write);
        EXPECT_NE(cb.errorText().find("changed by another program"), std::string::npos) << cb.errorText();
        ASSERT_EQ(data.go(2), r4success);
        name.assign("CHANGED");
        EXPECT_EQ(data.flush(), e4write);
        ASSERT_EQ(data.go(1), r4success);
        data.deleteRec();
        EXPECT_EQ(data.flush(), e4write);
        data.close();
        EXPECT_EQ(ReadBytes(path), *over) << "the other program's file is left as it is";
    }
}
