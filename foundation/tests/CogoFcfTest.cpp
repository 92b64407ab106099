#include "foundation/cogo_fcf.h"

#include "MessageBoxRecorder.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kw_cogo_fcf_test {

std::string Fixture(const char* name)
{
    return std::string(KW_TESTDATA) + "/fcf/" + name;
}

CString FcfTempFolder()
{
    char pattern[] = "/tmp/kwfcf-XXXXXX";
    return CString(::mkdtemp(pattern));
}

std::string ReadFcfText(const CString& path)
{
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

void WriteFcfText(const CString& path, const std::string& content)
{
    ASSERT_TRUE(WriteFileAtomic(path, content));
}

// Names of the list, head to tail.
std::string Names()
{
    std::string names;
    for (const fcf_feature_rec* e = cogo_fcf_first(); e != nullptr; e = e->next)
        names += std::string(names.empty() ? "" : ",") + e->name;
    return names;
}

class FeatureCodeFile : public ::testing::Test {
protected:
    void SetUp() override { cogo_fcf_free(); }
    void TearDown() override { cogo_fcf_free(); }

    MessageBoxRecorder boxes;
};

} // namespace kw_cogo_fcf_test
using namespace kw_cogo_fcf_test;

TEST_F(FeatureCodeFile, ReadsEveryFieldOfAVersion2File)
{
    ASSERT_EQ(cogo_fcf_load(Fixture("three_codes_v2.fcf").c_str()), 3);
    EXPECT_EQ(cogo_fcf_count(), 3);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Names(), "FENCE,MH,TREE");
    EXPECT_EQ(std::string(cogo_fcf_file_name()), Fixture("three_codes_v2.fcf"));

    const fcf_feature_rec* e = cogo_fcf_first();
    EXPECT_STREQ(e->num, "1");
    EXPECT_STREQ(e->summary, "Fence line along "); // 30 characters in the file, 17 kept
    EXPECT_EQ(std::strlen(e->summary), 17u);
    EXPECT_STREQ(e->point_level, "IDS");
    EXPECT_FLOAT_EQ(e->point_size, 1.0f);
    EXPECT_EQ(e->point_color, 3);
    EXPECT_EQ(e->point_weight, 1);
    EXPECT_FLOAT_EQ(e->point_dx, 0.5f);
    EXPECT_FLOAT_EQ(e->point_dy, -0.5f);
    EXPECT_STREQ(e->symbol_level, "POINTS");
    EXPECT_FLOAT_EQ(e->symbol_size, 0.5f);
    EXPECT_EQ(e->symbol_color, 2);
    EXPECT_EQ(e->symbol_weight, 1);
    EXPECT_STREQ(e->symbol_font, "STANDARD");
    EXPECT_STREQ(e->symbol_marker, "+");
    EXPECT_EQ(e->line_status, 'y');
    EXPECT_STREQ(e->line_level, "LINES");
    EXPECT_EQ(e->line_color, 3);
    EXPECT_EQ(e->line_weight, 2);
    EXPECT_STREQ(e->line_style, "DASHED");
    EXPECT_STREQ(e->desc_level, "DESC");
    EXPECT_FLOAT_EQ(e->desc_size, 1.0f);
    EXPECT_EQ(e->desc_color, 7);
    EXPECT_EQ(e->desc_weight, 0);
    EXPECT_STREQ(e->desc_font, "STANDARD");
    EXPECT_STREQ(e->desc_justification, "LEFT");
    EXPECT_FLOAT_EQ(e->desc_dx, 0.2f);
    EXPECT_FLOAT_EQ(e->desc_dy, 0.3f);
    EXPECT_FLOAT_EQ(e->desc_angle, 45.0f);
    EXPECT_STREQ(e->elev_level, "ELEVTXT"); // carriage return not part of the text
    EXPECT_EQ(e->prev, nullptr);

    // A symbol line of five values leaves the marker empty.
    const fcf_feature_rec* mh = e->next;
    EXPECT_STREQ(mh->symbol_font, "ROMANS");
    EXPECT_STREQ(mh->symbol_marker, "");
    EXPECT_STREQ(mh->line_style, "CONT");

    // A two-word marker is joined with one blank; a line line of four values
    // has no style; the last line without a line end completes the code.
    const fcf_feature_rec* tree = mh->next;
    EXPECT_EQ(tree->prev, mh);
    EXPECT_EQ(tree->next, nullptr);
    EXPECT_STREQ(tree->symbol_marker, "TREE MARK");
    EXPECT_EQ(tree->line_status, 'N');
    EXPECT_STREQ(tree->line_level, "VEG");
    EXPECT_STREQ(tree->line_style, "");
    EXPECT_FLOAT_EQ(tree->desc_angle, 90.0f);
    EXPECT_STREQ(tree->elev_level, "ELEV2");
}

TEST_F(FeatureCodeFile, ReadsVersion1FilesWithAndWithoutHeader)
{
    // No header, line feeds alone, six lines a code, closed by "EOF".
    ASSERT_EQ(cogo_fcf_load(Fixture("two_codes_v1.fcf").c_str()), 2);
    EXPECT_EQ(Names(), "CURB,WALL");
    EXPECT_STREQ(cogo_fcf_first()->next->symbol_marker, "X");
    EXPECT_STREQ(cogo_fcf_first()->elev_level, "");

    ASSERT_EQ(cogo_fcf_load(Fixture("v1_with_header.fcf").c_str()), 1);
    EXPECT_EQ(Names(), "HEDGE");
    EXPECT_EQ(cogo_fcf_first()->line_status, 'y');
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FeatureCodeFile, Version1WithoutEofEndsInTheFileErrorAndKeepsTheCodesRead)
{
    EXPECT_EQ(cogo_fcf_load(Fixture("v1_without_eof.fcf").c_str()), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The block that found the end has an empty first line.
    EXPECT_EQ(boxes.boxes[0].text, "Feature File error in feature; \nLine:  ");
    EXPECT_EQ(Names(), "CURB");
    EXPECT_EQ(cogo_fcf_count(), 1);
}

TEST_F(FeatureCodeFile, ALineThatDoesNotScanStopsWithTheFeaturesFirstLine)
{
    EXPECT_EQ(cogo_fcf_load(Fixture("short_point_line.fcf").c_str()), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Feature File error in feature; 7 CURB\nLine:  IDS 1.0 3 1 0.5");
    EXPECT_EQ(boxes.beeps.size(), 1u);
    // What was read before the error stays, and the count says so.
    EXPECT_EQ(Names(), "FENCE");
    EXPECT_EQ(cogo_fcf_count(), 1);
}

TEST_F(FeatureCodeFile, ATruncatedFileEndsInTheFileError)
{
    EXPECT_EQ(cogo_fcf_load(Fixture("truncated.fcf").c_str()), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Feature File error in feature; 2 MH\nLine:  SYMS 0.5 1");
    EXPECT_EQ(Names(), "FENCE");
}

TEST_F(FeatureCodeFile, BinaryJunkIsAFileErrorNotACrash)
{
    EXPECT_EQ(cogo_fcf_load(Fixture("binary_junk.fcf").c_str()), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(cogo_fcf_count(), 0);
    EXPECT_EQ(cogo_fcf_first(), nullptr);
}

TEST_F(FeatureCodeFile, OverLongLinesAndTokensAreCutToTheirFields)
{
    ASSERT_EQ(cogo_fcf_load(Fixture("long_lines.fcf").c_str()), 2);
    EXPECT_TRUE(boxes.boxes.empty());
    const fcf_feature_rec* e = cogo_fcf_first();
    EXPECT_EQ(std::string(e->name), std::string(32, 'N'));
    EXPECT_EQ(std::string(e->summary), std::string(17, 'S'));
    EXPECT_EQ(std::string(e->point_level), std::string(19, 'L'));
    EXPECT_FLOAT_EQ(e->point_size, 1.0f); // the field after the cut one is intact
    EXPECT_EQ(std::string(e->symbol_font), std::string(18, 'F'));
    EXPECT_EQ(std::string(e->symbol_marker), std::string(15, 'A') + " " + std::string(4, 'B'));
    EXPECT_EQ(std::string(e->elev_level), std::string(19, 'E'));
    EXPECT_EQ(e->line_status, 'y');
    // The 200-character summary line did not spill into the next line.
    ASSERT_NE(e->next, nullptr);
    EXPECT_STREQ(e->next->name, "MH");
    EXPECT_STREQ(e->next->summary, "Manhole");
}

// Found by fuzzing: a first marker word of 19 characters took the joining
// blank as the field's last character, which a save turned into a lost
// blank. The second word joins only when some of it fits.
TEST_F(FeatureCodeFile, AMarkerWordThatFillsTheFieldSurvivesASave)
{
    const std::string fixture = std::string(KW_TESTDATA) + "/fuzz/fcf_marker_fills_field.fcf";
    // The second block does not scan; the first code stays in the list.
    EXPECT_EQ(cogo_fcf_load(fixture.c_str()), 0);
    ASSERT_EQ(cogo_fcf_count(), 1);
    EXPECT_EQ(std::string(cogo_fcf_first()->symbol_marker), std::string(19, '&'));

    CString path = PathJoin(FcfTempFolder(), "marker.fcf");
    ASSERT_EQ(cogo_fcf_save(path), 1);
    ASSERT_EQ(cogo_fcf_load(path), 1);
    EXPECT_EQ(std::string(cogo_fcf_first()->symbol_marker), std::string(19, '&'));
    // 18 characters leave room for one of the second word.
    WriteFcfText(path,
        "FCF Version 2.0\n1 A\n\nP 1.0 1 1 0.0 0.0\nS 1.0 1 1 F " + std::string(18, 'M')
            + " XY\ny L 1 1\nD 1.0 1 1 F J 0.0 0.0 0.0\nE\n");
    ASSERT_EQ(cogo_fcf_load(path), 1);
    EXPECT_EQ(std::string(cogo_fcf_first()->symbol_marker), std::string(18, 'M') + " X");
}

TEST_F(FeatureCodeFile, HeaderVersionDecidesTheBlockSize)
{
    CString dir = FcfTempFolder();
    const std::string block6 = "5 PIT\r\nPit\r\nIDS 1.0 1 0 0.0 0.0\r\nSYMS 0.5 1 1 ROMANS O\r\n"
                               "n UTIL 6 1 CONT\r\nDESC 1.0 7 0 STANDARD LEFT 0.0 0.0 0.0\r\n";
    struct Case {
        const char* header;
        const char* tail;
        int expected;
        const char* elevation;
    } cases[] = {
        { "FCF Version 0.9\r\n", "eof\r\n", 1, "" }, // up to "1.0" as text: six lines
        { "FCF Version 1.0\r\n", "EOF\r\n", 1, "" },
        { "FCF Version 1.5\r\n", "HIGH\r\n", 1, "HIGH" }, // above "1.0": seven lines
        { "FCF Version 2.0\r\n", "HIGH\r\n", 1, "HIGH" },
        { "FCF   Version\t2.0\r\n", "HIGH\r\n", 1, "HIGH" }, // blanks between the words may vary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        CString path = PathJoin(dir, "v.fcf");
        WriteFcfText(path, std::string(c.header) + block6 + c.tail);
        ASSERT_EQ(cogo_fcf_load(path), c.expected);
        EXPECT_STREQ(cogo_fcf_first()->name, "PIT");
        EXPECT_STREQ(cogo_fcf_first()->elev_level, c.elevation);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FeatureCodeFile, FindsTheFileWhateverTheCaseOfItsName)
{
    CString dir = FcfTempFolder();
    std::string content;
    ASSERT_TRUE(ReadWholeFile(Fixture("v1_with_header.fcf").c_str(), content));
    WriteFcfText(PathJoin(dir, "job1.fcf"), content);
    EXPECT_EQ(cogo_fcf_load(PathJoin(dir, "JOB1.FCF")), 1);
    EXPECT_EQ(std::string(cogo_fcf_file_name()), std::string(PathJoin(dir, "job1.fcf")));
}

TEST_F(FeatureCodeFile, MissingFileOrEmptyPathLoadsNothingAndSaysNothing)
{
    cogo_fcf_insert(nullptr, nullptr);
    // An empty path leaves the list alone.
    EXPECT_EQ(cogo_fcf_load(""), 0);
    EXPECT_EQ(cogo_fcf_load(nullptr), 0);
    EXPECT_EQ(cogo_fcf_count(), 1);
    // A missing file replaces it with nothing.
    EXPECT_EQ(cogo_fcf_load("/nonexistent/kw/none.fcf"), 0);
    EXPECT_EQ(cogo_fcf_count(), 0);
    EXPECT_EQ(cogo_fcf_first(), nullptr);
    // A folder is not a file.
    EXPECT_EQ(cogo_fcf_load(FcfTempFolder()), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FeatureCodeFile, SavesVersion2WithCrLfAndOneDecimal)
{
    fcf_feature_rec* e = cogo_fcf_insert(nullptr, nullptr);
    std::strcpy(e->num, "12");
    std::strcpy(e->name, "FENCE");
    std::strcpy(e->summary, "Fence line");
    std::strcpy(e->point_level, "IDS");
    e->point_size = 1.26f;
    e->point_color = 3;
    e->point_weight = -1;
    e->point_dx = -0.44f;
    e->point_dy = 0.0f;
    std::strcpy(e->symbol_level, "POINTS");
    e->symbol_size = 0.5f;
    e->symbol_color = 2;
    e->symbol_weight = 1;
    std::strcpy(e->symbol_font, "STANDARD");
    std::strcpy(e->symbol_marker, "TREE MARK");
    e->line_status = 'y';
    std::strcpy(e->line_level, "LINES");
    e->line_color = 3;
    e->line_weight = 2;
    std::strcpy(e->line_style, "DASHED");
    std::strcpy(e->desc_level, "DESC");
    e->desc_size = 2.0f;
    e->desc_color = 7;
    e->desc_weight = 0;
    std::strcpy(e->desc_font, "ROMANS");
    std::strcpy(e->desc_justification, "LEFT");
    e->desc_dx = 0.15f; // 0.1500000059604645 as a float: rounds up
    e->desc_dy = 0.3f;
    e->desc_angle = 45.0f;
    std::strcpy(e->elev_level, "ELEVTXT");

    CString path = PathJoin(FcfTempFolder(), "out.fcf");
    ASSERT_EQ(cogo_fcf_save(path), 1);
    EXPECT_EQ(ReadFcfText(path),
        "FCF Version 2.0\r\n"
        "12 FENCE\r\n"
        "Fence line\r\n"
        "IDS 1.3 3 -1 -0.4 0.0\r\n"
        "POINTS 0.5 2 1 STANDARD TREE MARK\r\n"
        "y LINES 3 2 DASHED\r\n"
        "DESC 2.0 7 0 ROMANS LEFT 0.2 0.3 45.0\r\n"
        "ELEVTXT\r\n");
}

// An offset or angle that shows zero at one decimal is saved without a
// sign; a true negative keeps it.
TEST_F(FeatureCodeFile, SavedValuesThatShowZeroCarryNoSign)
{
    ASSERT_EQ(cogo_fcf_load(Fixture("three_codes_v2.fcf").c_str()), 3);
    fcf_feature_rec* e = cogo_fcf_first();
    e->point_dx = -0.04f;
    e->point_dy = -0.06f;
    e->desc_dx = -0.0f;
    e->desc_dy = -0.04f;
    e->desc_angle = -0.04f;
    CString path = PathJoin(FcfTempFolder(), "zero.fcf");
    ASSERT_EQ(cogo_fcf_save(path), 1);
    const std::string text = ReadFcfText(path);
    EXPECT_EQ(text.find("-0.0"), std::string::npos) << text;
    EXPECT_NE(text.find(" 0.0 -0.1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 0.0 0.0 0.0\r\n"), std::string::npos) << text;
}

TEST_F(FeatureCodeFile, SavingThenLoadingKeepsTextsAndRoundsToOneDecimal)
{
    ASSERT_EQ(cogo_fcf_load(Fixture("three_codes_v2.fcf").c_str()), 3);
    cogo_fcf_first()->point_dx = 0.26f;
    cogo_fcf_first()->desc_angle = 12.34f;
    CString path = PathJoin(FcfTempFolder(), "round.fcf");
    ASSERT_EQ(cogo_fcf_save(path), 1);

    ASSERT_EQ(cogo_fcf_load(path), 3);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Names(), "FENCE,MH,TREE");
    const fcf_feature_rec* e = cogo_fcf_first();
    EXPECT_STREQ(e->summary, "Fence line along ");
    EXPECT_FLOAT_EQ(e->point_dx, 0.3f);
    EXPECT_FLOAT_EQ(e->desc_angle, 12.3f);
    EXPECT_STREQ(e->desc_justification, "LEFT");
    const fcf_feature_rec* tree = e->next->next;
    EXPECT_STREQ(tree->symbol_marker, "TREE MARK");
    EXPECT_STREQ(tree->line_style, "");
    EXPECT_STREQ(tree->elev_level, "ELEV2");
    EXPECT_STREQ(e->next->symbol_marker, "");
}

TEST_F(FeatureCodeFile, AFreshDefaultEntrySavesToAFileThatLoadsAgain)
{
    // A new entry has empty levels, fonts and justification and no line
    // status; written as they stand, its lines would not scan again.
    cogo_fcf_insert(nullptr, nullptr);
    CString path = PathJoin(FcfTempFolder(), "new.fcf");
    ASSERT_EQ(cogo_fcf_save(path), 1);
    EXPECT_EQ(ReadFcfText(path),
        "FCF Version 2.0\r\n"
        "0 NEW\r\n"
        "\r\n"
        "0 1.0 0 0 0.0 0.0\r\n"
        "0 0.5 0 0 0 \r\n"
        "n 0 0 0 \r\n"
        "0 1.0 0 0 0 0 0.0 0.0 0.0\r\n"
        "\r\n");
    ASSERT_EQ(cogo_fcf_load(path), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_STREQ(cogo_fcf_first()->name, "NEW");
    EXPECT_STREQ(cogo_fcf_first()->summary, "");
}

namespace kw_cogo_fcf_test {
bool FailEveryWrite(const std::string&)
{
    return true;
}
} // namespace kw_cogo_fcf_test
using namespace kw_cogo_fcf_test;

TEST_F(FeatureCodeFile, SaveRefusesEmptyPathOrListAndKeepsTheOldFileOnFailure)
{
    CString dir = FcfTempFolder();
    CString path = PathJoin(dir, "keep.fcf");
    WriteFcfText(path, "old content");
    EXPECT_EQ(cogo_fcf_save(path), 0); // empty list
    EXPECT_EQ(ReadFcfText(path), "old content");

    cogo_fcf_insert(nullptr, nullptr);
    EXPECT_EQ(cogo_fcf_save(""), 0);
    EXPECT_EQ(cogo_fcf_save(nullptr), 0);
    EXPECT_EQ(cogo_fcf_save(PathJoin(dir, "no/such/folder/x.fcf")), 0);

    SetFileFaultHook(FailEveryWrite);
    EXPECT_EQ(cogo_fcf_save(path), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadFcfText(path), "old content");

    // A file of the same name in another case is the one replaced.
    EXPECT_EQ(cogo_fcf_save(PathJoin(dir, "KEEP.FCF")), 1);
    EXPECT_EQ(ReadFcfText(path).substr(0, 17), "FCF Version 2.0\r\n");
    EXPECT_FALSE(FileExists(PathJoin(dir, "KEEP.FCF")));
}

TEST_F(FeatureCodeFile, FindIgnoresCaseAndKeepsTheCurrentIndex)
{
    ASSERT_EQ(cogo_fcf_load(Fixture("three_codes_v2.fcf").c_str()), 3);
    EXPECT_STREQ(cogo_fcf_find("tree")->name, "TREE");
    EXPECT_EQ(cogo_fcf_index(), 2);
    EXPECT_STREQ(cogo_fcf_find("Mh")->name, "MH");
    EXPECT_EQ(cogo_fcf_index(), 1);
    // An empty name gives the head and leaves the index alone.
    EXPECT_STREQ(cogo_fcf_find("")->name, "FENCE");
    EXPECT_STREQ(cogo_fcf_find(nullptr)->name, "FENCE");
    EXPECT_EQ(cogo_fcf_index(), 1);
    // Not found: no entry and index 0; the "or first" form gives the head.
    EXPECT_EQ(cogo_fcf_find("GATE"), nullptr);
    EXPECT_EQ(cogo_fcf_index(), 0);
    EXPECT_STREQ(cogo_fcf_find_or_first("GATE")->name, "FENCE");
    EXPECT_STREQ(cogo_fcf_find_or_first("fence")->name, "FENCE");
    cogo_fcf_find("TREE");
    EXPECT_STREQ(cogo_fcf_first()->name, "FENCE");
    EXPECT_EQ(cogo_fcf_index(), 0);

    cogo_fcf_free();
    EXPECT_EQ(cogo_fcf_find(""), nullptr);
    EXPECT_EQ(cogo_fcf_find_or_first("X"), nullptr);
}

TEST_F(FeatureCodeFile, InsertMakesDefaultEntriesAndCopiesTheOneBefore)
{
    fcf_feature_rec* first = cogo_fcf_insert(nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cogo_fcf_count(), 1);
    EXPECT_EQ(cogo_fcf_index(), 0);
    EXPECT_STREQ(first->num, "0");
    EXPECT_STREQ(first->name, "NEW");
    EXPECT_STREQ(first->summary, "");
    EXPECT_FLOAT_EQ(first->point_size, 1.0f);
    EXPECT_FLOAT_EQ(first->symbol_size, 0.5f);
    EXPECT_FLOAT_EQ(first->desc_size, 1.0f);
    EXPECT_EQ(first->display_switch[0], 1);
    EXPECT_EQ(first->display_switch[1], 1);
    EXPECT_EQ(first->no_dtm, 0);
    EXPECT_EQ(first->zone_number, 0);
    EXPECT_EQ(first->line_status, '\0');

    std::strcpy(first->name, "FENCE");
    std::strcpy(first->summary, "Fence");
    std::strcpy(first->line_level, "LINES");
    first->symbol_size = 2.0f;
    first->line_color = 9;
    first->no_dtm = 1;
    first->display_switch[0] = 0;
    fcf_feature_rec* copy = cogo_fcf_insert(first, nullptr);
    EXPECT_EQ(cogo_fcf_index(), 1);
    EXPECT_STREQ(copy->name, "NEW");
    EXPECT_STREQ(copy->summary, "");
    EXPECT_STREQ(copy->line_level, "LINES");
    EXPECT_EQ(copy->line_color, 9);
    EXPECT_EQ(copy->no_dtm, 1);
    EXPECT_FLOAT_EQ(copy->symbol_size, 0.5f);
    EXPECT_EQ(copy->display_switch[0], 1);
    EXPECT_EQ(copy->prev, first);
    EXPECT_EQ(first->next, copy);

    // A given entry is linked as it is; at the head when there is no `after`.
    auto* own = static_cast<fcf_feature_rec*>(std::calloc(1, sizeof(fcf_feature_rec)));
    std::strcpy(own->name, "OWN");
    EXPECT_EQ(cogo_fcf_insert(nullptr, own), own);
    EXPECT_EQ(cogo_fcf_index(), 0);
    EXPECT_EQ(Names(), "OWN,FENCE,NEW");
    EXPECT_EQ(own->prev, nullptr);
    EXPECT_EQ(first->prev, own);
    EXPECT_EQ(cogo_fcf_count(), 3);

    // Inserting in the middle keeps both links of both neighbours.
    fcf_feature_rec* middle = cogo_fcf_insert(own, nullptr);
    EXPECT_EQ(Names(), "OWN,NEW,FENCE,NEW");
    EXPECT_EQ(middle->next, first);
    EXPECT_EQ(first->prev, middle);
    EXPECT_EQ(cogo_fcf_count(), 4);
}

TEST_F(FeatureCodeFile, RemoveAnswersTheNeighbourAndKeepsTheLinks)
{
    fcf_feature_rec* a = cogo_fcf_insert(nullptr, nullptr);
    std::strcpy(a->name, "A");
    fcf_feature_rec* b = cogo_fcf_insert(a, nullptr);
    std::strcpy(b->name, "B");
    fcf_feature_rec* c = cogo_fcf_insert(b, nullptr);
    std::strcpy(c->name, "C");
    ASSERT_EQ(Names(), "A,B,C");

    // The head: its successor becomes the head and is answered.
    EXPECT_EQ(cogo_fcf_remove(a), b);
    EXPECT_EQ(cogo_fcf_first(), b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(cogo_fcf_count(), 2);

    // The tail: the new tail is answered, and the index moves back.
    cogo_fcf_find("C");
    EXPECT_EQ(cogo_fcf_index(), 1);
    EXPECT_EQ(cogo_fcf_remove(c), b);
    EXPECT_EQ(cogo_fcf_index(), 0);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(Names(), "B");

    // Inserting after the new tail appends, so the tail was kept right.
    fcf_feature_rec* d = cogo_fcf_insert(b, nullptr);
    EXPECT_EQ(d->next, nullptr);
    EXPECT_EQ(Names(), "B,NEW");

    EXPECT_EQ(cogo_fcf_remove(nullptr), nullptr);
    EXPECT_EQ(cogo_fcf_remove(d), b);
    EXPECT_EQ(cogo_fcf_remove(b), nullptr);
    EXPECT_EQ(cogo_fcf_count(), 0);
    EXPECT_EQ(cogo_fcf_first(), nullptr);
    // The list works again after being emptied.
    cogo_fcf_insert(nullptr, nullptr);
    EXPECT_EQ(Names(), "NEW");
}

TEST_F(FeatureCodeFile, FreeEmptiesTheListAndForgetsTheFile)
{
    ASSERT_EQ(cogo_fcf_load(Fixture("three_codes_v2.fcf").c_str()), 3);
    cogo_fcf_find("TREE");
    cogo_fcf_free();
    EXPECT_EQ(cogo_fcf_count(), 0);
    EXPECT_EQ(cogo_fcf_index(), 0);
    EXPECT_EQ(cogo_fcf_first(), nullptr);
    EXPECT_STREQ(cogo_fcf_file_name(), "");
}
