// The feature code library document: loading automap files (header only,
// quoted fields, over-long lines), the display lists, adding and deleting
// codes, and an edit saved and read back.
#include "records/CEdFcfDoc.h"

#include "foundation/cogo_fcf.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "model/CAutomapLibrary.h"
#include "platform/base/ResourceText.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_feature_code_doc_test {

// Opens feature code files copied into a temporary folder and checks what the document, the
// automap library and the scene then hold. A file goes through OnOpenDocument into the list of
// fcf_feature_rec records, which the cogo_fcf functions count and free without being given a
// document. That list is therefore shared by the documents of a test and has to be freed between
// tests. The field reader and the sort comparisons that work on single strings are tested on their
// own, without the fixture.
class FeatureCodeDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachResourceTable();
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kw-fcfdoc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // The document goes first, while the records it refers to still exist; only then is the
        // shared list freed, so the next test starts with none.
        doc.reset();
        cogo_fcf_free();
        std::error_code error;
        // With an error code passed in, a failed removal does not throw out of the teardown.
        std::filesystem::remove_all(folder, error);
    }
    // A fixture copied into the test's folder under `name`.
    std::string Copy(const char* fixture, const std::string& name)
    {
        std::string target = folder + "/" + name;
        // copy_file throws when the target already exists, so a test that reuses a name must
        // remove the earlier copy first.
        std::filesystem::copy_file(std::string(KW_TESTDATA) + "/features/" + fixture, target);
        return target;
    }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps line ends as they are on disk, which the byte comparison of two saves
        // needs. A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Members are built in this order and destroyed in reverse, so the application exists before
    // the document and outlives it.
    CKestrelwickApp app;
    MessageBoxRecorder boxes;
    std::string folder;
    std::unique_ptr<CEdFcfDoc> doc = std::make_unique<CEdFcfDoc>();
};

} // namespace kw_feature_code_doc_test
using namespace kw_feature_code_doc_test;

TEST_F(FeatureCodeDoc, HeaderOnlyFileHoldsOnlyTheNoCodeRecord)
{
    std::string path = Copy("header_only_automap.csv", "Job_automap.csv");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc->GetAutomapMode(), 1);
    ASSERT_EQ(doc->GetNameCount(), 1);
    EXPECT_EQ(doc->GetNameList()[0], "No Desc");
    EXPECT_EQ(cogo_fcf_count(), 1);
    EXPECT_EQ(doc->GetFirstCode(), doc->GetNoCodeRecord());
    EXPECT_STREQ(doc->GetNoCodeRecord()->summary, "No Desc");
    EXPECT_EQ(doc->GetNoCodeRecord()->line_status, 'N');
    // The no-code record comes from the load and not from the file, yet it does not count as an
    // edit.
    EXPECT_FALSE(doc->IsModified());
}

namespace kw_feature_code_doc_test {

// The colours a segment resolves its kinds to, as red, green, blue.
struct Colours {
    // Three components each, copied out of the attribute arrays so that whole colours compare in
    // one step.
    std::vector<float> markers, edges, faces;
};
Colours ResolvedColours(SceneKey key)
{
    SceneNetAttributes net;
    EXPECT_TRUE(scene_show_net_attributes(1, &key, &net));
    return { { net.markerColor, net.markerColor + 3 }, { net.edgeColor, net.edgeColor + 3 },
        { net.faceColor, net.faceColor + 3 } };
}
// What a colour index resolves to, through a segment of the test's own.
std::vector<float> IndexColour(int index)
{
    // The colour applies to the segment open at the time, so it is set between open and close. The
    // segment is deleted once its colour has been read, leaving nothing behind in the style
    // library.
    const SceneKey key = scene_open_segment("?style library/test-colour");
    scene_set_color_by_index("markers", index);
    scene_close_segment();
    std::vector<float> colour = ResolvedColours(key).markers;
    scene_delete_by_key(key);
    return colour;
}

} // namespace kw_feature_code_doc_test
using namespace kw_feature_code_doc_test;

TEST_F(FeatureCodeDoc, TheNoCodeRecordFollowsTheLayoutAndTheMapColours)
{
    // The size follows the layout alone, 0.5 for 1815 and 0.2 for 1947. The colour index follows
    // the background alone, 0 on white and 255 otherwise.
    struct Case {
        int layout; // 1947 desktop, 1815 hand-held
        int whiteBackground;
        int mono;
        float size;
        int foreground;
    } cases[] = {
        { 1947, 1, 0, 0.2f, 0 },
        { 1815, 1, 0, 0.5f, 0 },
        { 1815, 0, 0, 0.5f, 255 },
        { 1947, 0, 1, 0.2f, 255 },
    };
    for (const Case& c : cases) {
        app.SetLayout(c.layout);
        app.SetWhiteBackground(c.whiteBackground);
        app.SetMonoDisplay(c.mono);
        // The settings are in place before the document is made and opened, so the load sees this
        // case's values. The assignment destroys the previous document only after the new one is
        // built.
        doc = std::make_unique<CEdFcfDoc>();
        // Without this, the segment found below could be the one the previous case left, with that
        // case's size and colours.
        scene_delete_segment("?style library/featurecodes/nocode");
        ASSERT_TRUE(doc->OnOpenDocument(Copy("header_only_automap.csv", "J.csv").c_str()));
        // Frees the name for the next case, whose Copy would otherwise throw on the existing
        // J.csv.
        std::filesystem::remove(folder + "/J.csv");
        fcf_feature_rec* none = doc->GetNoCodeRecord();
        ASSERT_NE(none, nullptr);
        EXPECT_FLOAT_EQ(none->symbol_size, c.size) << c.layout;
        EXPECT_EQ(none->symbol_color, c.foreground) << c.whiteBackground;

        const SceneKey key = scene_find_segment("?style library/featurecodes/nocode");
        ASSERT_NE(key, kSceneNoKey);
        EXPECT_EQ(none->style_key, key);
        SceneNetAttributes net;
        ASSERT_TRUE(scene_show_net_attributes(1, &key, &net));
        EXPECT_EQ(net.markerSymbol, "+");
        // The float size widens to double here: 0.2f becomes about 0.200000003, so a marker size
        // held as the double 0.2 would not match.
        EXPECT_DOUBLE_EQ(net.markerSize, c.size);
        EXPECT_EQ(net.textAlignment, "**|");
        const Colours colours = ResolvedColours(key);
        // Both sides are compared as resolved red, green and blue, because the attributes report
        // colours and not the index they were set by.
        const std::vector<float> foreground = IndexColour(c.foreground);
        EXPECT_EQ(colours.markers, foreground);
        EXPECT_EQ(colours.edges, foreground);
        // Faces take the foreground only in the one-colour display.
        EXPECT_EQ(colours.faces, c.mono == 1 ? foreground : IndexColour(127)) << c.mono;
    }
}

TEST_F(FeatureCodeDoc, CodesLoadInFileOrderBehindTheNoCodeRecord)
{
    std::string path = Copy("codes_automap.csv", "Job_automap.csv");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    // FN, TREE and the over-long LONGNOTE line: three codes, no fake fourth.
    EXPECT_EQ(cogo_fcf_count(), 4);
    fcf_feature_rec* first = doc->GetFirstCode();
    ASSERT_EQ(first, doc->GetNoCodeRecord());
    fcf_feature_rec* fn = first->next;
    ASSERT_NE(fn, nullptr);
    EXPECT_STREQ(fn->name, "FN");
    EXPECT_STREQ(fn->num, "1");
    EXPECT_STREQ(fn->summary, "Fence");
    // The case of the letter matters: codes from the file carry 'y' or 'n', while the no-code
    // record carries a capital 'N'.
    EXPECT_EQ(fn->line_status, 'y');
    EXPECT_EQ(fn->feature_flag, 0); // LINES 1: straight lines
    EXPECT_STREQ(fn->line_level, "FENCES");
    EXPECT_EQ(fn->line_color, 3);
    EXPECT_EQ(fn->symbol_weight, 4);
    EXPECT_FLOAT_EQ(fn->symbol_size, 1.25f);
    EXPECT_EQ(fn->symbol_color, 5);
    EXPECT_EQ(fn->no_dtm, 1);
    fcf_feature_rec* tree = fn->next;
    EXPECT_STREQ(tree->name, "TREE");
    EXPECT_STREQ(tree->summary, "Oak tree"); // the quotes are dropped
    EXPECT_EQ(tree->line_status, 'n');
    EXPECT_STREQ(tree->line_level, "VEG");
    EXPECT_STREQ(tree->next->name, "LONGNOTE");
    // The chain ends here, which agrees with the count of 4: the no-code record and three codes.
    EXPECT_EQ(tree->next->next, nullptr);
    // The name list: "No Desc" first, then the codes ignoring case.
    ASSERT_EQ(doc->GetNameCount(), 4);
    // The file order is FN, TREE, LONGNOTE. Only this display list is sorted, so LONGNOTE moves
    // ahead of TREE here while the record chain keeps the file order.
    EXPECT_EQ(doc->GetNameList()[0], "No Desc");
    EXPECT_EQ(doc->GetNameList()[1], "FN,Fence");
    EXPECT_EQ(doc->GetNameList()[2], "LONGNOTE,Long");
    EXPECT_EQ(doc->GetNameList()[3], "TREE,Oak tree");
}

TEST_F(FeatureCodeDoc, EditSavedUnderTheRealNameAndReadBackIdentically)
{
    // A mixed-case name on a case-sensitive file system: the saves go to
    // this file, not to an upper-cased twin.
    std::string path = Copy("codes_automap.csv", "Site_automap.csv");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    CAutomapLibrary* library = doc->GetAutomapLibrary();
    // No save call follows: the edit itself writes the file, which is why the bytes read next
    // already hold colour 7.
    library->EditLineColour(library->FindEntry("TREE"), 7);
    EXPECT_FALSE(std::filesystem::exists(folder + "/SITE_AUTOMAP.CSV"));
    std::string saved = Read(path);
    EXPECT_NE(saved.find(std::string(600, 'x')), std::string::npos); // the long line survives whole

    auto again = std::make_unique<CEdFcfDoc>();
    // The first document is gone before the second one loads, so its destruction cannot disturb
    // the newly loaded records. The count of 4 below shows that the codes were not loaded twice.
    doc.reset();
    ASSERT_TRUE(again->OnOpenDocument(path.c_str()));
    EXPECT_EQ(again->GetAutomapLibrary()->FindEntry("TREE")->GetFeatureRecord()->line_color, 7);
    EXPECT_EQ(cogo_fcf_count(), 4);
    // Saving again without a change writes the same bytes.
    again->GetAutomapLibrary()->SaveCsv(nullptr);
    EXPECT_EQ(Read(path), saved);
}

TEST_F(FeatureCodeDoc, MissingAutomapFileFailsWithTheMessageAndKeepsTheList)
{
    std::string path = Copy("codes_automap.csv", "Job_automap.csv");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    // The failed open must leave the shared list as it was, so the count is taken before it and
    // compared after the message.
    int before = cogo_fcf_count();
    EXPECT_FALSE(doc->OnOpenDocument((folder + "/none.csv").c_str()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error opening Automap library (.csv)");
    EXPECT_EQ(cogo_fcf_count(), before);
}

TEST_F(FeatureCodeDoc, AddCodeGoesRightAfterTheNoCodeRecord)
{
    std::string path = Copy("codes_automap.csv", "Job_automap.csv");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    fcf_feature_rec* added = doc->AddCode("BM");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(doc->GetFirstCode()->next, added);
    EXPECT_STREQ(added->name, "BM");
    // A new code starts with its own name as the line level.
    EXPECT_STREQ(added->line_level, "BM");
    EXPECT_EQ(added->line_status, 'n');
    EXPECT_TRUE(doc->IsModified());
    // The list is up to date without a separate refresh. With no summary, the entry is the bare
    // name, with no comma after it.
    EXPECT_EQ(doc->GetNameList()[1], "BM");
}

TEST_F(FeatureCodeDoc, DeleteCodeNeverEmptiesTheList)
{
    ASSERT_TRUE(doc->OnOpenDocument(Copy("header_only_automap.csv", "J_automap.csv").c_str()));
    // The first code is the no-code record and here also the only one, so the deletion is refused
    // with 0.
    EXPECT_EQ(doc->DeleteCode(doc->GetFirstCode()), 0);
    fcf_feature_rec* added = doc->AddCode("BM");
    EXPECT_EQ(doc->DeleteCode(added), 1);
    EXPECT_EQ(cogo_fcf_count(), 1);
}

TEST_F(FeatureCodeDoc, FcfNameAnywhereInAnyCaseLoadsTheFcfFormat)
{
    // A name holding ".fcf" that is no file: the .FCF loader answers 0 and
    // the document still opens with the no-code record.
    EXPECT_TRUE(doc->OnOpenDocument((folder + "/codes.fcf.bak").c_str()));
    EXPECT_EQ(doc->GetAutomapMode(), 0);
    EXPECT_EQ(doc->GetNumberCount(), 1);
    EXPECT_EQ(doc->GetNameCount(), 1);
}

TEST(ReadCsvField, Cases)
{
    struct Case {
        const char* line;
        // The most bytes kept: "0.125" at width 4 gives "0.12", cut and not rounded.
        int width;
        // Counted from 0. An index past the last field gives an empty text.
        int index;
        const char* expected;
    } cases[] = {
        { "FN,Fence,x", 64, 0, "FN" },
        { "FN, Fence ,x", 18, 1, "Fence" },
        { "FN,\"brick, red\",x", 18, 1, "bric" }, // quotes do not protect commas
        { "FN,\"Oak\",x", 18, 1, "Oak" },
        { "FN,0.125", 4, 1, "0.12" },
        { "FN,(null),x", 18, 1, "" },
        { "FN,Caf\xE9,x", 18, 1, "Caf\xE9" }, // bytes from 0x80 up belong to the field
        { "FN,Fence\n", 18, 1, "Fence" },
        { "FN", 99, 11, "" }, // beyond the last field
        { "A very long description text,x", 18, 0, "A very long descri" },
    };
    // In the brick row the field ends at the first comma, as a quote and "brick"; taking one
    // character off each end leaves "bric". The same step turns the quoted Oak into Oak.
    for (const Case& c : cases) {
        CString out;
        EXPECT_STREQ(ReadCsvField(out, c.line, c.width, c.index), c.expected) << c.line;
    }
}

TEST(CodeSorting, NumbersByLeadingIntegerNamesWithNoDescFirst)
{
    // There is no fixture here, so the test makes the application and then attaches the table, in
    // the fixture's order.
    CKestrelwickApp app; // texts come through the application's resources
    AttachResourceTable();
    // As text "10 A" would come first; as numbers 9 is below 10. Whatever follows the number is
    // ignored, so "7" equals "7 Z".
    EXPECT_LT(CompareCodeNumbers("9 X", "10 A"), 0);
    EXPECT_EQ(CompareCodeNumbers("7", "7 Z"), 0);
    EXPECT_LT(CompareCodeNames("No Desc", "AAA"), 0);
    EXPECT_LT(CompareCodeNames("fence", "FN"), 0); // e before n, case ignored
    // A plain byte comparison would give the opposite sign, since capital T comes before small f.
    EXPECT_GT(CompareCodeNames("TREE,Oak", "fn,Fence"), 0);
    EXPECT_EQ(CompareCodeNames("fn", "FN"), 0);
    // Codes are cut to 32 characters, so 40 become 32.
    EXPECT_EQ(TruncateCode(CString(std::string(40, 'C').c_str())).GetLength(), 32);
}
