#include "foundation/cogo_ini.h"

#include "foundation/cogo_files.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw_cogo_ini_test {

// Each test works in a fresh folder and leaves the module state empty.
class IniFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kwini-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        SetFileFaultHook(nullptr);
        cogo_ini_free();
        std::error_code ignored;
        std::filesystem::remove_all(OsPath(m_folder), ignored);
    }

    CString PathOf(const char* name) const { return PathJoin(m_folder, name); }

    // Writes `content` as the file `name` and chooses it.
    CString Given(const char* name, const std::string& content)
    {
        CString path = PathOf(name);
        EXPECT_TRUE(WriteFileAtomic(path, content));
        cogo_ini_set_file(path);
        return path;
    }

    static std::string Contents(const CString& path)
    {
        std::string content;
        if (!ReadWholeFile(path, content))
            return "<missing>";
        return content;
    }

    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        DIR* dir = ::opendir(OsPath(m_folder).c_str());
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
        return names;
    }

    // Loads the whole chosen file and closes it.
    static void LoadAll()
    {
        ASSERT_EQ(cogo_ini_open_read(), 1);
        ASSERT_EQ(cogo_ini_load_all(), 1);
        cogo_ini_close();
    }

    // Writes every section to the chosen file.
    static int SaveAll()
    {
        if (!cogo_ini_open_write())
            return 0;
        int written = cogo_ini_write_all();
        int closed = cogo_ini_close();
        return written && closed;
    }

    CString m_folder;
};

bool FailEveryIniWrite(const std::string&)
{
    return true;
}

} // namespace kw_cogo_ini_test
using namespace kw_cogo_ini_test;

TEST_F(IniFile, SectionNamesIgnoreCaseButKeysDoNot)
{
    Given("a.ini", "[Settings]\r\nDataPath=C:\\x\r\n");
    LoadAll();
    EXPECT_STREQ(cogo_ini_get("SETTINGS", "DataPath"), "C:\\x");
    EXPECT_STREQ(cogo_ini_get("settings", "datapath"), "");
    EXPECT_STREQ(cogo_ini_get("Other", "DataPath"), "");
    // The first spelling is the one kept and written.
    cogo_ini_set("SETTINGS", "Units", "1");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(PathOf("a.ini")), "[Settings]\r\nDataPath=C:\\x\r\nUnits=1\r\n\r\n");
}

TEST_F(IniFile, RepeatedKeyKeepsTheLaterValueAtTheFirstPlace)
{
    Given("a.ini", "[S]\nA=1\nB=5\nA=2\n");
    LoadAll();
    EXPECT_STREQ(cogo_ini_get("S", "A"), "2");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(PathOf("a.ini")), "[S]\r\nA=2\r\nB=5\r\n\r\n");
}

TEST_F(IniFile, BooleansReadAsTheConventionSays)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        { "yes", 1 },
        { "On", 1 },
        { "ok", 1 },
        { "TRUE", 1 },
        { "OKAY", 1 },
        { "NOT OKAY", 1 },
        { "okay", 0 },
        { "NO", 0 },
        { "1", 0 },
        { "YES ", 1 }, // trailing blank trimmed by the reader
        { "", -1 },
    };
    std::string text = "[B]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "K" + std::to_string(i) + "=" + cases[i].value + "\n";
    Given("b.ini", text);
    LoadAll();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cogo_ini_get_bool("B", ("K" + std::to_string(i)).c_str()), cases[i].expected)
            << '"' << cases[i].value << '"';
    EXPECT_EQ(cogo_ini_get_bool("B", "Missing"), -1);
    EXPECT_EQ(cogo_ini_get_bool("NoSuchSection", "K0"), -1);
}

TEST_F(IniFile, NumbersAndTheirMissingValues)
{
    Given("n.ini", "[N]\nI=42\nLead=12abc\nNeg=-7\nBig=99999999999\nX=2.5\nE=\nText=abc\n");
    LoadAll();
    EXPECT_EQ(cogo_ini_get_int("N", "I"), 42);
    EXPECT_EQ(cogo_ini_get_int("N", "Lead"), 12);
    EXPECT_EQ(cogo_ini_get_int("N", "Neg"), -7);
    EXPECT_EQ(cogo_ini_get_int("N", "Big"), 2147483647);
    EXPECT_EQ(cogo_ini_get_int("N", "Missing"), 0);
    EXPECT_EQ(cogo_ini_get_int("N", "E"), 0);
    EXPECT_DOUBLE_EQ(cogo_ini_get_double("N", "X"), 2.5);
    EXPECT_DOUBLE_EQ(cogo_ini_get_double("N", "Text"), 0.0);
    EXPECT_DOUBLE_EQ(cogo_ini_get_double("N", "Missing"), -99999999.0);
    EXPECT_DOUBLE_EQ(cogo_ini_get_double("N", "E"), -99999999.0);
    EXPECT_DOUBLE_EQ(cogo_ini_get_double("Nope", "X"), -99999999.0);
}

TEST_F(IniFile, SettersWriteTheirTexts)
{
    cogo_ini_set_file(PathOf("w.ini"));
    EXPECT_EQ(cogo_ini_set("W", "Key", nullptr), 1);
    EXPECT_EQ(cogo_ini_set_double("W", "Scale", 2.5), 1);
    EXPECT_EQ(cogo_ini_set_double("W", "Tiny", -0.0000004), 1);
    EXPECT_EQ(cogo_ini_set_int("W", "Count", -12), 1);
    EXPECT_EQ(cogo_ini_set_bool("W", "On", 7), 1);
    EXPECT_EQ(cogo_ini_set_bool("W", "Off", 0), 1);
    EXPECT_EQ(cogo_ini_set_copy("W", "Text", "a b"), 1);
    EXPECT_EQ(cogo_ini_set(nullptr, "K", "v"), 0);
    EXPECT_EQ(cogo_ini_set("W", nullptr, "v"), 0);
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(PathOf("w.ini")),
        "[W]\r\nKey=\r\nScale=2.500000\r\nTiny=-0.0000004\r\nCount=-12\r\n"
        "On=YES\r\nOff=NO\r\nText=a b\r\n\r\n");
}

// A real goes through the file and comes back as the same double: the
// reference position to the last bit, not to six decimals (4.8 cm).
TEST_F(IniFile, RealsReadBackExactlyAndSixDecimalFilesStillRead)
{
    const double values[] = { 48.19881429488, 16.36594252286, 183.4567, 0.1 + 0.2, 1.0 / 3.0, -1e-9, 0.99960012345,
        5339876.54321987, -99999999.0, 1e-300 };
    const CString path = PathOf("exact.ini");
    cogo_ini_set_file(path);
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_EQ(cogo_ini_set_double("R", ("V" + std::to_string(i)).c_str(), values[i]), 1);
    ASSERT_EQ(SaveAll(), 1);
    cogo_ini_free();
    cogo_ini_set_file(path);
    ASSERT_EQ(cogo_ini_open_read(), 1);
    cogo_ini_load_all();
    cogo_ini_close();
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(cogo_ini_get_double("R", ("V" + std::to_string(i)).c_str()), values[i]) << i;
    cogo_ini_free();

    Given("old.ini", "[R]\r\nLat=48.198814\r\nLon=16.365943\r\nHgt=183.456700\r\n");
    ASSERT_EQ(cogo_ini_open_read(), 1);
    cogo_ini_load_all();
    cogo_ini_close();
    EXPECT_EQ(cogo_ini_get_double("R", "Lat"), 48.198814);
    EXPECT_EQ(cogo_ini_get_double("R", "Lon"), 16.365943);
    EXPECT_EQ(cogo_ini_get_double("R", "Hgt"), 183.4567);
}

// A password may begin or end with blanks: they survive the round trip,
// as does a value that is itself in double quotes.
TEST_F(IniFile, ValuesKeepTheirBlanksAndQuotesThroughTheFile)
{
    const CString path = PathOf("p.ini");
    cogo_ini_set_file(path);
    const char* values[] = { "secret  ", "  secret", "\tpw\t", "\"quoted\"", "a b", "", "\"", " " };
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        ASSERT_EQ(cogo_ini_set("P", ("Key" + std::to_string(i)).c_str(), values[i]), 1) << i;
    ASSERT_EQ(SaveAll(), 1);
    cogo_ini_free();
    cogo_ini_set_file(path);
    LoadAll();
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
        const char* read = cogo_ini_get("P", ("Key" + std::to_string(i)).c_str());
        ASSERT_NE(read, nullptr) << i;
        EXPECT_STREQ(read, values[i]) << i;
    }
}

// A line end in a value would make its rest a line of its own: refused,
// and the old value stays.
TEST_F(IniFile, TheWriterRefusesLineEndsInAValue)
{
    const CString path = PathOf("n.ini");
    cogo_ini_set_file(path);
    ASSERT_EQ(cogo_ini_set("N", "Password", "old"), 1);
    EXPECT_EQ(cogo_ini_set("N", "Password", "x\r\n[Other]\r\nKey=1"), 0);
    EXPECT_EQ(cogo_ini_set("N", "Password", "x\ny"), 0);
    EXPECT_EQ(cogo_ini_set("N", "Password", "x\ry"), 0);
    EXPECT_EQ(cogo_ini_set("N", "Pass\nword", "x"), 0);
    // A refused value into a section not there yet leaves no empty section.
    EXPECT_EQ(cogo_ini_set("Fresh", "Password", "x\ry"), 0);
    EXPECT_STREQ(cogo_ini_get("N", "Password"), "old");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(path), "[N]\r\nPassword=old\r\n\r\n");
}

TEST_F(IniFile, NewSectionGoesLastFollowedByAnEmptyLine)
{
    CString path = Given("s.ini", "[First]\nA=1\n[Second]\nB=2\n");
    LoadAll();
    cogo_ini_set("Third", "C", "3");
    cogo_ini_set("first", "A", "9");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(path), "[First]\r\nA=9\r\n\r\n[Second]\r\nB=2\r\n\r\n[Third]\r\nC=3\r\n\r\n");
}

TEST_F(IniFile, RewriteDropsCommentsAndBlanksAndKeepsOrder)
{
    CString path = Given("c.ini",
        "; header comment\r\n"
        "[Job]\r\n"
        "Name=North\r\n"
        "\r\n"
        "; about units\r\n"
        "Units=2\r\n"
        "  ; indented stays\r\n"
        "Free text line\r\n"
        "x;y=1\r\n"
        "Quoted=\"a b\"\r\n"
        "[Gps]\r\n"
        "Port=COM1\r\n");
    LoadAll();
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(path),
        "[Job]\r\nName=North\r\nUnits=2\r\n; indented stays\r\nFree text line\r\n"
        "x;y=1\r\nQuoted=a b\r\n\r\n[Gps]\r\nPort=COM1\r\n\r\n");
}

TEST_F(IniFile, BlankBeforeEqualsIsReplacedButNotFound)
{
    Given("k.ini", "[K]\nA =1\nAB=2\nNote\n");
    LoadAll();
    EXPECT_STREQ(cogo_ini_get("K", "A"), "");
    EXPECT_STREQ(cogo_ini_get("K", "AB"), "2");
    cogo_ini_set("K", "A", "3");
    EXPECT_STREQ(cogo_ini_get("K", "A"), "3");
    EXPECT_STREQ(cogo_ini_get("K", "AB"), "2");
    cogo_ini_set("K", "Note", "x");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(PathOf("k.ini")), "[K]\r\nA=3\r\nAB=2\r\nNote\r\nNote=x\r\n\r\n");
}

// Which entry a line replaces: the first whose text begins with the line's
// key followed by '=' or a blank, whatever came in between; an entry that no
// longer begins so is left alone, and so is one whose key only begins with
// the line's. The same whether the section is small enough to be walked or
// large enough to be indexed (filler keys first).
TEST_F(IniFile, ALineReplacesTheFirstEntryItsKeyBegins)
{
    struct Case {
        const char* file;
        const char* written;
    };
    const Case cases[] = {
        { "a b\na=1\n", "a=1\r\n" },
        { "a b=1\na=2\n", "a=2\r\n" },
        { "a=1\na b=2\na b=3\n", "a=1\r\na b=3\r\n" },
        { "a b\na=1\na b=2\n", "a=1\r\na b=2\r\n" },
        { "a b c=1\na b=2\na=3\n", "a=3\r\n" },
        { "x a=1\nx=2\nx a=3\n", "x=2\r\nx a=3\r\n" },
        { "ab=1\na=2\nab=3\n", "ab=3\r\na=2\r\n" },
        { "=1\nx=2\n=3\n", "=3\r\nx=2\r\n" },
        { "k;x=1\nk=2\nk;x=3\n", "k;x=1\r\nk=2\r\nk;x=3\r\n" },
        { "a=1\nb=2\na=3\nb=4\nc\nc=5\n", "a=3\r\nb=4\r\nc\r\nc=5\r\n" },
    };
    for (int fillers : { 0, 40 }) {
        std::string read, written;
        for (int i = 0; i < fillers; ++i) {
            read += "filler" + std::to_string(i) + "=" + std::to_string(i) + "\n";
            written += "filler" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
        }
        for (const Case& c : cases) {
            cogo_ini_free();
            CString path = Given("r.ini", "[R]\n" + read + c.file);
            LoadAll();
            ASSERT_EQ(SaveAll(), 1);
            EXPECT_EQ(Contents(path), "[R]\r\n" + written + c.written + "\r\n") << c.file << fillers;
        }
    }
}

TEST_F(IniFile, ManySectionsAndKeysKeepTheirOrderAndLatestValues)
{
    std::string file;
    for (int s = 0; s < 300; ++s) {
        file += "[Sec" + std::to_string(s) + "]\n";
        for (int k = 0; k < 30; ++k)
            file += "K" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\n";
    }
    // The same sections again, in another case, with new values for the
    // even keys: they stay where they stood.
    for (int s = 299; s >= 0; --s) {
        file += "[SEC" + std::to_string(s) + "]\n";
        for (int k = 0; k < 30; k += 2)
            file += "K" + std::to_string(k) + "=new" + std::to_string(s) + "\n";
    }
    CString path = Given("m.ini", file);
    LoadAll();
    std::string expected;
    for (int s = 0; s < 300; ++s) {
        expected += "[Sec" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 30; ++k)
            expected += "K" + std::to_string(k) + "="
                + (k % 2 == 0 ? "new" + std::to_string(s) : std::to_string(s * 100 + k)) + "\r\n";
        expected += "\r\n";
    }
    EXPECT_STREQ(cogo_ini_get("sec150", "K3"), "15003");
    EXPECT_STREQ(cogo_ini_get("SEC150", "K4"), "new150");
    EXPECT_STREQ(cogo_ini_get("Sec150", "K30"), "");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(path), expected);
}

TEST_F(IniFile, LoadSectionTakesOnlyTheNamedSection)
{
    Given("p.ini", "[Profile10]\nX=10\n[Other]\nY=1\n[profile1]\nX=1\n");
    ASSERT_EQ(cogo_ini_open_read(), 1);
    EXPECT_EQ(cogo_ini_load_existing_section("Other"), 0); // not in memory yet
    EXPECT_EQ(cogo_ini_load_section("Profile1"), 1);
    EXPECT_EQ(cogo_ini_load_section("Missing"), 1);
    EXPECT_EQ(cogo_ini_load_existing_section("Other"), 0);
    cogo_ini_close();
    EXPECT_STREQ(cogo_ini_get("Profile1", "X"), "1");
    EXPECT_STREQ(cogo_ini_get("Other", "Y"), "");
    EXPECT_EQ(cogo_ini_find_section("Missing"), 1);
    EXPECT_EQ(cogo_ini_find_section("Other"), 0);
    // The section keeps the caller's spelling, and a missing one is empty.
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(PathOf("p.ini")), "[Profile1]\r\nX=1\r\n\r\n[Missing]\r\n\r\n");
}

TEST_F(IniFile, ReadingASectionAgainRefreshesIt)
{
    Given("r.ini", "[A]\nV=1\nW=2\n[B]\nV=5\n");
    LoadAll();
    cogo_ini_set("A", "V", "changed");
    cogo_ini_set("A", "New", "kept");
    ASSERT_EQ(cogo_ini_open_read(), 1);
    // A lies before the reader's position after B: found from the start.
    EXPECT_EQ(cogo_ini_load_existing_section("B"), 1);
    EXPECT_EQ(cogo_ini_load_existing_section("A"), 1);
    cogo_ini_close();
    EXPECT_STREQ(cogo_ini_get("A", "V"), "1");
    EXPECT_STREQ(cogo_ini_get("A", "New"), "kept");
}

TEST_F(IniFile, LoadingAndWritingNeedAnOpenFile)
{
    cogo_ini_set_file(PathOf("none.ini"));
    EXPECT_EQ(cogo_ini_load_all(), 0);
    EXPECT_EQ(cogo_ini_load_section("A"), 0);
    EXPECT_EQ(cogo_ini_open_read(), 0);
    EXPECT_EQ(cogo_ini_load_all(), 0);
    cogo_ini_set("A", "K", "v");
    EXPECT_EQ(cogo_ini_write_all(), 0);
    EXPECT_EQ(cogo_ini_write_section("A"), 0);
    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_write_section("Unknown"), 0);
    EXPECT_EQ(cogo_ini_write_section("a"), 1);
    EXPECT_EQ(cogo_ini_close(), 1);
    EXPECT_EQ(Contents(PathOf("none.ini")), "[A]\r\nK=v\r\n\r\n");
    cogo_ini_free();
    cogo_ini_set_file(PathOf("none.ini"));
    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_write_all(), 0); // nothing in memory
    EXPECT_EQ(cogo_ini_close(), 1);
    EXPECT_EQ(Contents(PathOf("none.ini")), ""); // writing starts the file anew
    cogo_ini_set_file(PathOf("no-folder/x.ini"));
    EXPECT_EQ(cogo_ini_open_write(), 0);
}

TEST_F(IniFile, OnlyTheSectionsWrittenSurvive)
{
    CString path = Given("o.ini", "[A]\nK=1\n[B]\nK=2\n[C]\nK=3\n");
    LoadAll();
    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_write_section("C"), 1);
    EXPECT_EQ(cogo_ini_write_section("A"), 1);
    // Until the write ends the old file is whole.
    EXPECT_EQ(Contents(path), "[A]\nK=1\n[B]\nK=2\n[C]\nK=3\n");
    EXPECT_EQ(cogo_ini_close(), 1);
    EXPECT_EQ(Contents(path), "[C]\r\nK=3\r\n\r\n[A]\r\nK=1\r\n\r\n");
}

TEST_F(IniFile, FailedSaveLeavesTheOldFileAndSaysSo)
{
    const std::string old = "[Job]\r\nName=North\r\n; kept comment\r\n";
    CString path = Given("f.ini", old);
    LoadAll();
    cogo_ini_set("Job", "Name", "South");
    SetFileFaultHook(FailEveryIniWrite);

    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_write_all(), 0);
    EXPECT_EQ(cogo_ini_close(), 0);
    EXPECT_EQ(Contents(path), old);

    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_write_section("Job"), 1);
    EXPECT_EQ(cogo_ini_close(), 0);
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(FolderNames(), std::set<std::string> { "f.ini" }); // no temporary file left

    // The sections are still in memory: the save succeeds once the disk does.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(path), "[Job]\r\nName=South\r\n\r\n");
}

TEST_F(IniFile, SaveFailingOnlyAtWriteAllIsRetriedAtClose)
{
    CString path = Given("g.ini", "[A]\nK=1\n");
    LoadAll();
    SetFileFaultHook(FailEveryIniWrite);
    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_write_all(), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(cogo_ini_close(), 1);
    EXPECT_EQ(Contents(path), "[A]\r\nK=1\r\n\r\n");
}

TEST_F(IniFile, PrivateFileIsOwnerOnly)
{
    struct stat st { };
    cogo_ini_set_file(PathOf("secret.ini"));
    cogo_ini_set("Ntrip", "Password", "pw");
    ASSERT_EQ(cogo_ini_open_write(1), 1);
    EXPECT_EQ(cogo_ini_write_all(), 1);
    EXPECT_EQ(cogo_ini_close(), 1);
    ASSERT_EQ(::stat(OsPath(PathOf("secret.ini")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file that was open to others is closed to them when rewritten
    // privately; an ordinary rewrite keeps the mode it has.
    CString shared = Given("shared.ini", "[A]\nK=1\n");
    ::chmod(OsPath(shared).c_str(), 0644);
    LoadAll();
    ASSERT_EQ(cogo_ini_open_write(), 1);
    EXPECT_EQ(cogo_ini_close(), 1);
    ASSERT_EQ(::stat(OsPath(shared).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(cogo_ini_open_write(1), 1);
    EXPECT_EQ(cogo_ini_write_all(), 1);
    EXPECT_EQ(cogo_ini_close(), 1);
    ASSERT_EQ(::stat(OsPath(shared).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IniFile, FailedPrivateSaveCreatesNothing)
{
    cogo_ini_set_file(PathOf("secret.ini"));
    cogo_ini_set("Ntrip", "Password", "pw");
    SetFileFaultHook(FailEveryIniWrite);
    ASSERT_EQ(cogo_ini_open_write(1), 1);
    EXPECT_EQ(cogo_ini_write_all(), 0);
    EXPECT_EQ(cogo_ini_close(), 0);
    EXPECT_EQ(FolderNames(), std::set<std::string> {});
}

// A save killed at the moment the writer starts (the fault hook is the
// writer's first step) must leave nothing behind: no settings file, empty
// or otherwise, that a later start would read as one without settings.
TEST_F(IniFile, FirstPrivateSaveKilledBeforeItsWriteLeavesNoFile)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cogo_ini_set_file(PathOf("secret.ini"));
        cogo_ini_set("Ntrip", "Password", "pw");
        SetFileFaultHook([](const std::string&) {
            ::kill(::getpid(), SIGKILL);
            return true;
        });
        cogo_ini_open_write(1);
        cogo_ini_write_all();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(FolderNames(), std::set<std::string> {});
}

TEST_F(IniFile, FileIsFoundWhateverTheCaseOfItsName)
{
    CString upper = PathOf("BRAMCOT.INI");
    ASSERT_TRUE(WriteFileAtomic(upper, "[Main]\r\nLanguage=English\r\n"));
    cogo_ini_set_file(PathOf("Bramcot.ini"));
    LoadAll();
    EXPECT_STREQ(cogo_ini_get("Main", "Language"), "English");
    cogo_ini_set("Main", "Language", "Deutsch");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(FolderNames(), std::set<std::string> { "BRAMCOT.INI" });
    EXPECT_EQ(Contents(upper), "[Main]\r\nLanguage=Deutsch\r\n\r\n");
}

TEST_F(IniFile, SharedSettingsFileIsTheDefault)
{
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(OsPath(m_folder).c_str()), 0);
    // The data folder is the current one unless that cannot be written.
    char* dataPath = cogo_data_path("Bramcot.ini");
    bool inCurrentFolder = dataPath != nullptr && std::string(dataPath) == "Bramcot.ini";
    std::free(dataPath);
    if (!inCurrentFolder) {
        ASSERT_EQ(::chdir(previous), 0);
        GTEST_SKIP() << "the data folder is not the current folder";
    }
    cogo_ini_set_file(nullptr);
    cogo_ini_set("Main", "Units", "1");
    int saved = SaveAll();
    cogo_ini_free(); // no name chosen: open_read falls back to the default as well
    cogo_ini_set_file("");
    int opened = cogo_ini_open_read();
    int loaded = cogo_ini_load_all();
    cogo_ini_close();
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(FolderNames(), std::set<std::string> { "Bramcot.ini" });
    EXPECT_STREQ(cogo_ini_get("Main", "Units"), "1");
}

TEST_F(IniFile, LfAndCrLfFilesLoadAlike)
{
    Given("lf.ini", "[A]\nK=1\nL=\"x\"\n[B]\nM=2\n");
    LoadAll();
    ASSERT_EQ(SaveAll(), 1);
    std::string fromLf = Contents(PathOf("lf.ini"));
    cogo_ini_free();
    Given("crlf.ini", "[A]\r\nK=1\r\nL=\"x\"\r\n[B]\r\nM=2\r\n");
    LoadAll();
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(PathOf("crlf.ini")), fromLf);
    EXPECT_EQ(fromLf, "[A]\r\nK=1\r\nL=x\r\n\r\n[B]\r\nM=2\r\n\r\n");
}

TEST_F(IniFile, Windows1252TextPassesThroughUnchanged)
{
    CString path = Given("t.ini", "[M\xe9tres]\nDeg=\xb0\nArea=m\xb2\n");
    LoadAll();
    EXPECT_STREQ(cogo_ini_get("M\xc9TRES", "Deg"), ""); // only ASCII letters fold
    EXPECT_STREQ(cogo_ini_get("M\xe9TRES", "Deg"), "\xb0");
    ASSERT_EQ(SaveAll(), 1);
    EXPECT_EQ(Contents(path), "[M\xe9tres]\r\nDeg=\xb0\r\nArea=m\xb2\r\n\r\n");
}

TEST_F(IniFile, DamagedFileLoadsWhatItCan)
{
    const char junk[] = "Orphan=1\n" // before any section
                        "[Good]\n"
                        "A=1\n"
                        "\0\0\0\xff\xfe binary\n" // starts with NUL bytes
                        "B=2\0tail\n" // NUL inside a line
                        "\r\r\n"
                        "[Half\n" // no closing mark
                        "C=3\n";
    std::string content(junk, sizeof junk - 1);
    content += "[Long]\nV=" + std::string(2500, 'v') + "\nW=4\n";
    content += "[Empty]"; // the last line, a section without entries or line end
    Given("d.ini", content);
    LoadAll();
    EXPECT_STREQ(cogo_ini_get("Good", "A"), "1");
    EXPECT_STREQ(cogo_ini_get("Good", "B"), "2");
    EXPECT_STREQ(cogo_ini_get("Good", "Orphan"), "");
    EXPECT_STREQ(cogo_ini_get("Hal", "C"), "3");
    EXPECT_EQ(cogo_ini_find_section("Empty"), 1);
    // A line too long to read whole is passed over and named, never cut
    // into a value and a line of its own.
    EXPECT_STREQ(cogo_ini_get("Long", "V"), "");
    EXPECT_STREQ(cogo_ini_get("Long", "W"), "4");
    ASSERT_EQ(cogo_ini_long_lines().size(), 1u);
    EXPECT_EQ(cogo_ini_long_lines()[0].number, 10);
    ASSERT_EQ(SaveAll(), 1);
}

// A line of up to 1999 characters (its line end not counted) is read whole;
// a longer one is passed over, named by its number and first characters,
// and the lines after it are read as they stand.
TEST_F(IniFile, ALineLongerThanTheReaderTakesIsSkippedAndTheRestRead)
{
    struct Case {
        size_t length; // of the long line, "Path=" included
        const char* end; // line ends of the file
        bool last; // the long line ends the file without a line end
        bool skipped;
    };
    const Case cases[] = {
        { 1998, "\n", false, false },
        { 1999, "\n", false, false },
        { 1999, "\r\n", false, false },
        { 1999, "\n", true, false },
        { 2000, "\n", false, true },
        { 2000, "\r\n", false, true },
        { 2000, "\n", true, true },
        { 100000, "\r\n", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (std::string(c.end) == "\n" ? " LF" : " CR LF")
            + (c.last ? " at the end" : ""));
        const std::string value(c.length - 5, 'p');
        const std::string e = c.end;
        std::string content = "[SETTINGS]" + e + "DataPath=/srv/jobs" + e;
        if (c.last)
            content += "[PORTS]" + e + "COM1=/dev/ttyUSB0" + e + "[SETTINGS]" + e + "Path=" + value;
        else
            content += "Path=" + value + e + "[PORTS]" + e + "COM1=/dev/ttyUSB0" + e;
        Given("long.ini", content);
        LoadAll();
        EXPECT_STREQ(cogo_ini_get("SETTINGS", "DataPath"), "/srv/jobs");
        EXPECT_STREQ(cogo_ini_get("PORTS", "COM1"), "/dev/ttyUSB0");
        EXPECT_EQ(std::string(cogo_ini_get("SETTINGS", "Path")), c.skipped ? std::string() : value);
        if (c.skipped) {
            ASSERT_EQ(cogo_ini_long_lines().size(), 1u);
            EXPECT_EQ(cogo_ini_long_lines()[0].number, c.last ? 6 : 3);
            EXPECT_EQ(cogo_ini_long_lines()[0].start, "Path=" + std::string(35, 'p'));
        } else {
            EXPECT_TRUE(cogo_ini_long_lines().empty());
        }
        // A section looked for again reads the file from its start: the
        // line is named once.
        ASSERT_EQ(cogo_ini_open_read(), 1);
        EXPECT_EQ(cogo_ini_load_section("PORTS"), 1);
        EXPECT_EQ(cogo_ini_load_section("SETTINGS"), 1);
        EXPECT_EQ(cogo_ini_long_lines().size(), c.skipped ? 1u : 0u);
        cogo_ini_free();
    }
}

TEST_F(IniFile, FileOfJunkAndEmptyFileLoadNothing)
{
    std::string noise;
    for (int i = 0; i < 5000; ++i)
        noise += static_cast<char>((i * 37 + 11) % 256 == '[' ? 'x' : (i * 37 + 11) % 256);
    for (const std::string& content : { noise, std::string() }) {
        Given("j.ini", content);
        LoadAll();
        EXPECT_EQ(cogo_ini_find_section("anything"), 0);
        cogo_ini_free();
    }
}

TEST_F(IniFile, CopiesHoldAtMost999Characters)
{
    std::string value(1200, 'q');
    cogo_ini_set("S", "Long", value.c_str());
    EXPECT_EQ(std::string(cogo_ini_get("S", "Long")), value);
    EXPECT_EQ(std::string(cogo_ini_get_copy("S", "Long")), std::string(999, 'q'));
    const char* first = cogo_ini_get_copy("S", "Long");
    EXPECT_STREQ(cogo_ini_get_copy("S", "Missing"), "");
    EXPECT_STREQ(first, ""); // one buffer, overwritten by the next call
    cogo_ini_set_copy("S", "Cut", value.c_str());
    EXPECT_EQ(std::string(cogo_ini_get("S", "Cut")), std::string(999, 'q'));
}

TEST_F(IniFile, ARemovedSectionIsLeftOutOfTheRewrite)
{
    CString path = Given("remove.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
    ASSERT_EQ(cogo_ini_open_read(), 1);
    ASSERT_EQ(cogo_ini_load_all(), 1);
    cogo_ini_close();
    EXPECT_EQ(cogo_ini_remove_section("b"), 1);
    EXPECT_EQ(cogo_ini_remove_section("B"), 0);
    EXPECT_EQ(cogo_ini_remove_section("C"), 1);
    EXPECT_EQ(cogo_ini_find_section("C"), 0);
    // A section added afterwards goes to the end of what is left.
    cogo_ini_set_int("D", "w", 4);
    ASSERT_EQ(cogo_ini_open_write(), 1);
    ASSERT_EQ(cogo_ini_write_all(), 1);
    ASSERT_EQ(cogo_ini_close(), 1);
    EXPECT_EQ(Contents(path), "[A]\r\nx=1\r\n\r\n[D]\r\nw=4\r\n\r\n");
}
