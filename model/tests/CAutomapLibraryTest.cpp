// The automap library: reading the columns of an automap file into feature
// code records, the entries' lines, the editor's changes and the save.
#include "model/CAutomapLibrary.h"

#include "foundation/cogo_fcf.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_c_automap_library_test {

class AutomapLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw-automap-XXXXXX";
        m_folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        AttachResourceTable();
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return IDOK;
        });
    }
    void TearDown() override
    {
        m_library.Clear();
        cogo_fcf_free();
        SetMessageBoxHandler(m_previousBox);
        DetachResourceTable();
        std::string command = "rm -rf '" + m_folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    std::string Write(const std::string& content)
    {
        std::string path = m_folder + "/codes.csv";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static std::string Commas(int n) { return std::string(static_cast<size_t>(n), ','); }

    CKestrelwickApp m_app;
    CAutomapLibrary m_library;
    std::string m_folder;
    std::vector<std::string> m_messages;
    MessageBoxHandler m_previousBox;
};

} // namespace kw_c_automap_library_test
using namespace kw_c_automap_library_test;

TEST_F(AutomapLibrary, ShortLineTakesTheDefaultsAndSavesWithThirtyOneCommas)
{
    std::string path = Write("Code,Summary\r\nFENCE,Boundary fence\r\n");
    ASSERT_EQ(m_library.Load(path.c_str()), 1);
    CAutomapEntry* entry = m_library.FindEntry("FENCE");
    ASSERT_NE(entry, nullptr);
    fcf_feature_rec* record = entry->GetFeatureRecord();
    EXPECT_STREQ(record->summary, "Boundary fence");
    EXPECT_EQ(record->line_status, 'n');
    EXPECT_STREQ(record->line_level, "0");
    EXPECT_EQ(record->symbol_weight, 2);
    EXPECT_STREQ(CAutomapEntry::GetSymbolGlyph(record->symbol_weight), "+");
    EXPECT_EQ(record->symbol_color, 0);
    EXPECT_FLOAT_EQ(record->symbol_size, 0.2f);
    EXPECT_STREQ(record->num, "1");
    ASSERT_EQ(m_library.SaveCsv(nullptr), 1);
    EXPECT_EQ(Read(path), "Code,Summary\r\nFENCE,Boundary fence" + Commas(30) + "\r\n");
}

// Every code's style segment, counted under the style library.
int StyleSegmentCount()
{
    int count = 0;
    scene_begin_contents_search("?style library/featurecodes", "segments");
    std::string type;
    SceneKey key = 0;
    while (scene_find_contents(&type, &key))
        ++count;
    scene_end_contents_search();
    return count;
}

TEST_F(AutomapLibrary, BlankCodesGetNoStyleSegmentAndReloadsLeaveTheSceneAsItWas)
{
    std::string path = Write("Code,Summary\r\nCURB,Kerb\r\n,No code\r\n   ,Blanks\r\n\"  \",Quoted blanks\r\n"
                             "\" \",Quoted blank\r\nFENCE,Fence\r\n");
    ASSERT_EQ(m_library.Load(path.c_str()), 6);
    const int segments = StyleSegmentCount();
    const SceneKey curb = m_library.FindEntry("CURB")->GetFeatureRecord()->style_key;
    EXPECT_NE(curb, 0);
    int blank = 0;
    for (fcf_feature_rec* record = cogo_fcf_first(); record != nullptr; record = record->next) {
        if (record->name[0] == '\0') {
            ++blank;
            EXPECT_EQ(record->style_key, 0);
        }
    }
    EXPECT_EQ(blank, 4);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(m_library.Load(path.c_str()), 6);
    EXPECT_EQ(StyleSegmentCount(), segments);
    EXPECT_EQ(m_library.FindEntry("CURB")->GetFeatureRecord()->style_key, curb);
}

TEST_F(AutomapLibrary, PointSizeColumnReadsFourCharacters)
{
    std::string line = "TREE" + Commas(21) + "1.25" + Commas(10);
    std::string path = Write("H\r\n" + line + "\r\n");
    ASSERT_EQ(m_library.Load(path.c_str()), 1);
    CAutomapEntry* entry = m_library.FindEntry("TREE");
    EXPECT_FLOAT_EQ(entry->GetFeatureRecord()->symbol_size, 1.25f);
    m_library.EditPointSize(entry, 2.0f);
    EXPECT_EQ(CAutomapLibrary::ReadColumn(entry->GetCsvLine(), 22, 99), "2.000000");
    EXPECT_EQ(CAutomapLibrary::ReadColumn(entry->GetCsvLine(), 22, 4), "2.00");
    // A refused size changes nothing and saves nothing.
    std::string saved = Read(path);
    m_library.EditPointSize(entry, 12.0f);
    EXPECT_EQ(Read(path), saved);
    EXPECT_FLOAT_EQ(entry->GetFeatureRecord()->symbol_size, 2.0f);

    struct Case {
        const char* column;
        float size;
    } cases[] = { { "1.2345", 1.23f }, { "2.000000", 2.0f }, { "abc", 0.0f }, { "", 0.2f } };
    for (const Case& c : cases) {
        m_library.Clear();
        cogo_fcf_free();
        path = Write("H\r\nP" + Commas(21) + c.column + Commas(10) + "\r\n");
        ASSERT_EQ(m_library.Load(path.c_str()), 1);
        EXPECT_FLOAT_EQ(m_library.FindEntry("P")->GetFeatureRecord()->symbol_size, c.size) << c.column;
    }
}

TEST_F(AutomapLibrary, AMissingPointSizeIsTheLayoutsDefault)
{
    struct Case {
        int layout;
        float size;
    } cases[] = { { 1947, 0.2f }, { 1815, 0.5f } }; // desktop, hand-held
    for (const Case& c : cases) {
        m_app.SetLayout(c.layout);
        m_library.Clear();
        cogo_fcf_free();
        std::string path = Write("H\r\nP,Pole\r\nQ" + Commas(21) + " " + Commas(10) + "\r\n");
        ASSERT_EQ(m_library.Load(path.c_str()), 2);
        EXPECT_FLOAT_EQ(m_library.FindEntry("P")->GetFeatureRecord()->symbol_size, c.size) << c.layout;
        EXPECT_FLOAT_EQ(m_library.FindEntry("Q")->GetFeatureRecord()->symbol_size, c.size) << c.layout;
    }
}

TEST_F(AutomapLibrary, SymbolOutsideTheTableDrawsAsTenButKeepsTheTypedColumn)
{
    std::string path = Write("H\r\nMH\r\n");
    ASSERT_EQ(m_library.Load(path.c_str()), 1);
    CAutomapEntry* entry = m_library.FindEntry("MH");
    m_library.EditPointSymbol(entry, 40);
    EXPECT_EQ(entry->GetFeatureRecord()->symbol_weight, 10);
    EXPECT_STREQ(CAutomapEntry::GetSymbolGlyph(10), "[]");
    EXPECT_EQ(CAutomapLibrary::ReadColumn(entry->GetCsvLine(), 21, 4), "40");
}

TEST_F(AutomapLibrary, GetEntryRefusesCodesThatWouldBreakTheLine)
{
    EXPECT_EQ(m_library.GetEntry(""), nullptr);
    EXPECT_EQ(m_library.GetEntry("A,B"), nullptr);
    EXPECT_EQ(m_library.GetEntry("A\"B"), nullptr);
    CAutomapEntry* entry = m_library.GetEntry("A/B");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetCode(), "A/B");
    EXPECT_EQ(entry->GetCsvLine(), CString(("A/B" + Commas(31)).c_str()));
    EXPECT_EQ(m_library.GetEntry("A/B"), entry);
}

// A code made for a description reads back from the saved file exactly as
// it was made, or is not made at all (the description box then says why).
TEST_F(AutomapLibrary, ACodeMadeReadsBackExactlyOrIsRefused)
{
    const std::string longest(32, 'L');
    const std::string tooLong(33, 'L');
    struct Case {
        std::string code;
        bool made;
    };
    const Case cases[] = {
        { " FENCE", false },
        { "FENCE ", false },
        { " ", false },
        { "A\tB", false },
        { "(null)", false },
        { tooLong, false },
        { "A B", true },
        { "K\xC9RB", true }, // a Windows-1252 letter
        { longest, true },
        { "A/B", true },
    };
    for (const Case& c : cases) {
        m_library.Clear();
        cogo_fcf_free();
        const std::string path = Write("H\r\n");
        ASSERT_EQ(m_library.Load(path.c_str()), 0) << c.code;
        const CString code(c.code.c_str());
        EXPECT_EQ(CAutomapLibrary::CodeProblem(code).IsEmpty(), c.made) << "'" << c.code << "'";
        CAutomapEntry* entry = m_library.GetEntry(code);
        EXPECT_EQ(entry != nullptr, c.made) << "'" << c.code << "'";
        if (entry == nullptr)
            continue;
        ASSERT_EQ(m_library.SaveCsv(nullptr), 1);
        m_library.Clear();
        cogo_fcf_free();
        ASSERT_EQ(m_library.Load(path.c_str()), 1) << c.code;
        CAutomapEntry* again = m_library.FindEntry(code);
        ASSERT_NE(again, nullptr) << "'" << c.code << "' read back as another code";
        EXPECT_EQ(again->GetCode(), code);
        EXPECT_STREQ(again->GetFeatureRecord()->name, c.code.c_str());
    }
}

TEST_F(AutomapLibrary, ACodeDefinedAgainKeepsItsFirstDefinitionEverywhereAndEveryLineIsSaved)
{
    // CL is a line code on layer KERB; its second line (any case) would make
    // it a point code on layer OTHER.
    const std::string first = "CL,\"first\"" + Commas(10) + "1,KERB" + Commas(19);
    const std::string second = "cl,  \"second\"  " + Commas(10) + "0,OTHER" + Commas(19);
    const std::string fence = "FENCE,Fence" + Commas(30);
    const std::string blank = ",No code" + Commas(30);
    std::string path = Write("H\r\n" + first + "\r\n" + fence + "\r\n" + blank + "\r\n" + second + "\r\n"
        + blank + "\r\n");
    ASSERT_EQ(m_library.Load(path.c_str()), 4);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("CL (lines 2 and 5)"), std::string::npos) << m_messages[0];
    // The empty code is no code the crew typed: it is not named.
    EXPECT_EQ(m_messages[0].find("lines 4 and 6"), std::string::npos) << m_messages[0];
    EXPECT_EQ(m_library.GetEntryCount(), 3);
    // The coding bar, the line mode and the layer read the feature code
    // list; the map style is the entry's record: all of them the first line.
    fcf_feature_rec* found = cogo_fcf_find("cl");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, m_library.FindEntry("CL")->GetFeatureRecord());
    EXPECT_STREQ(found->summary, "first");
    EXPECT_EQ(found->line_status, 'y');
    EXPECT_STREQ(found->line_level, "KERB");
    int named = 0;
    for (fcf_feature_rec* record = cogo_fcf_first(); record != nullptr; record = record->next)
        named += CString(record->name).CompareNoCase("CL") == 0 ? 1 : 0;
    EXPECT_EQ(named, 1);
    // An edit saves from the library: every line it did not change stays.
    m_library.EditPointColour(m_library.FindEntry("FENCE"), 3);
    std::string saved = Read(path);
    for (const std::string& line : { first, second, blank })
        EXPECT_NE(saved.find(line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(saved.find(blank + "\r\n"), saved.rfind(blank + "\r\n") - (blank.size() + 2)) << saved;
    EXPECT_LT(saved.find(first), saved.find(second));
    // Read again, the file gives the same definition and names the same line.
    m_messages.clear();
    ASSERT_EQ(m_library.Load(path.c_str()), 4) << saved;
    EXPECT_STREQ(cogo_fcf_find("CL")->line_level, "KERB");
    ASSERT_EQ(m_messages.size(), 1u);
    // Saved in code order: the two lines without a code, then CL twice.
    EXPECT_NE(m_messages[0].find("CL (lines 4 and 5)"), std::string::npos) << m_messages[0];
}

TEST_F(AutomapLibrary, UnquotedCommasShiftColumnsAndLongLinesStayWhole)
{
    // Quotes do not protect commas: the summary ends at the comma, and its
    // leading quote takes the last character with it.
    std::string path
        = Write("H\r\nWALL,\"brick, red\"" + Commas(18) + "5\r\n" + "LONG," + std::string(600, 'x') + "\r\n");
    int count = m_library.Load(path.c_str());
    // The 605-character line is one line: its tail makes no code of its own.
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(m_library.FindEntry("WALL")->GetFeatureRecord()->summary, "bric");
    EXPECT_EQ(m_library.FindEntry("WALL")->GetFeatureRecord()->symbol_weight, 5);
}

TEST_F(AutomapLibrary, MissingFileSaysSoAndKeepsTheList)
{
    EXPECT_EQ(m_library.Load((m_folder + "/none.csv").c_str()), -1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Error opening Automap library (.csv)");
}

TEST_F(AutomapLibrary, SaveToAnUnwritablePlaceSaysSo)
{
    EXPECT_EQ(m_library.SaveCsv((m_folder + "/no/such/folder/x.csv").c_str()), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
        "Error opening Automap file (.csv)\n" + m_folder
            + "/no/such/folder/x.csv could not be written: No such file or directory. No file was made.");
}

// An edit saved onto a full disk says which file and why and leaves the file
// as it was; the change stays in the library, and the next save, with room
// again, writes it with the next change.
TEST_F(AutomapLibrary, AnEditOnAFullDiskSaysWhyAndTheNextSaveWritesIt)
{
    const std::string path = Write("Code,Summary\r\nFENCE,Boundary fence\r\nOAK,Tree\r\n");
    ASSERT_EQ(m_library.Load(path.c_str()), 2);
    const std::string before = Read(path);
    {
        FullDiskOnWrite full(1, "codes.csv");
        m_library.EditSummary(m_library.FindEntry("FENCE"), "Post and wire");
        EXPECT_TRUE(full.Fired());
    }
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
        "Error opening Automap file (.csv)\n" + path
            + " could not be written: No space left on device. The file holds what it held before the save.");
    EXPECT_EQ(Read(path), before);
    m_messages.clear();
    m_library.EditSummary(m_library.FindEntry("OAK"), "Oak tree");
    EXPECT_TRUE(m_messages.empty());
    const std::string after = Read(path);
    EXPECT_NE(after.find("FENCE,Post and wire,"), std::string::npos) << after;
    EXPECT_NE(after.find("OAK,Oak tree,"), std::string::npos) << after;
}

TEST(AutomapColumns, AccentedLettersStayInTheColumnAndControlBytesEndIt)
{
    struct Case {
        const char* line;
        int column;
        const char* expected;
    } cases[] = {
        {"CL,Cl\xf4ture b\xe9ton,x", 2, "Cl\xf4ture b\xe9ton"}, // Windows-1252 ô and é
        {"TR,\xc9rable\tnote", 2, "\xc9rable"},                 // a tab ends the column
        {"TR,  \"quoted\"  ,x", 2, "quoted"},
        {"TR,(null),x", 2, ""},
        {"TR", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAutomapLibrary::ReadColumn(c.line, c.column, 64), c.expected) << c.line;
}

// Codes another program wrote, in quotes or not: each reads back as the file
// holds it, or makes no code and is named at the load; the file keeps every
// line as it was through a save, and a load of the saved file gives the same
// codes again.
TEST_F(AutomapLibrary, ALoadedCodeReadsAsTheFileHoldsItOrIsNamedAndKept)
{
    struct Case {
        std::string column;
        const char* code; // the code made, or null when refused
        const char* reason;
    };
    const Case cases[] = {
        { "\"KERB  A\"", "KERB  A", nullptr },
        { "  \"OAK TREE\"  ", "OAK TREE", nullptr },
        { "ELM  TREE", "ELM  TREE", nullptr },
        { "\" ASH TREE \"", nullptr, "an automap code cannot start or end with a blank" },
        { "\"YEW TREE", nullptr, "its quotes do not close around it" },
        { "\"FIR\" TREE", nullptr, "its quotes do not close around it" },
        { "\"A\tB\"", nullptr, "an automap code cannot hold a comma, a double quote or a control character" },
        { "\"" + std::string(33, 'Q') + "\"", nullptr, "an automap code holds at most 32 characters" },
    };
    std::string text = "H\r\n";
    for (const Case& c : cases)
        text += c.column + ",Sum" + Commas(30) + "\r\n";
    const std::string path = Write(text);
    ASSERT_EQ(m_library.Load(path.c_str()), 3);
    ASSERT_EQ(m_messages.size(), 1u);
    int line = 1;
    for (const Case& c : cases) {
        ++line;
        SCOPED_TRACE(c.column);
        if (c.code != nullptr) {
            ASSERT_NE(m_library.FindEntry(c.code), nullptr);
            EXPECT_STREQ(cogo_fcf_find(c.code)->name, c.code);
            continue;
        }
        std::string trimmed = c.column;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        EXPECT_NE(
            m_messages[0].find("\n" + trimmed + " (line " + std::to_string(line) + ": " + c.reason + ")"),
            std::string::npos)
            << m_messages[0];
    }
    int records = 0;
    for (fcf_feature_rec* record = cogo_fcf_first(); record != nullptr; record = record->next)
        ++records;
    EXPECT_EQ(records, 3) << "a refused line makes no code";

    ASSERT_EQ(m_library.SaveCsv(nullptr), 1);
    const std::string saved = Read(path);
    for (const Case& c : cases)
        EXPECT_NE(saved.find(c.column + ",Sum" + Commas(30) + "\r\n"), std::string::npos) << c.column;
    m_library.Clear();
    cogo_fcf_free();
    m_messages.clear();
    ASSERT_EQ(m_library.Load(path.c_str()), 3);
    for (const Case& c : cases)
        if (c.code != nullptr) {
            EXPECT_NE(m_library.FindEntry(c.code), nullptr) << c.code;
        }
    ASSERT_EQ(m_messages.size(), 1u) << "the saved file names the same lines";
}
