// The project review's decisions: file names shown, the encryption switch
// of the raw file name, new raw file names, taken-over files and the
// checks of Continue as a table of cases.
#include "platform/base/PathUtil.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "records/CProjectReviewDlg.h"
#include "records/tests/RawFileFixture.h"

#include <deque>

namespace kw_project_review_test {

// Drives the review's decisions without showing its window, with message boxes answered from a
// script. SetUp names the project "Site", which the caption, the proposed raw file name and
// Site_automap.csv build on, and gives the review the test folder.
class ProjectReview : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        document.SetProjectName("Site");
        folder = PathOf("");
        review.SetProjectFolder(folder);
        boxes.Install(IDYES);
    }
    void TearDown() override
    {
        // Taken out before the base fixture is torn down, in the reverse order of SetUp.
        boxes.Restore();
        RawFileFixture::TearDown();
    }
    // Creates a small file in the test folder and returns its path, for checks that need the file
    // to exist.
    CString Touch(const char* name)
    {
        WriteBytes(PathOf(name), "x\r\n");
        return PathOf(name);
    }

    CProjectReviewDlg review;
    CString folder;
    ScriptedMessageBoxes boxes;
    // These references are other names for the lists inside boxes, so boxes has to be declared
    // before them. Clearing shown or assigning answers changes the script itself.
    std::vector<ScriptedMessageBoxes::Box>& shown = boxes.shown;
    std::deque<int>& answers = boxes.answers;
};

TEST_F(ProjectReview, ShowsTheFileNamesAndItsCaption)
{
    // One path with slashes and one with backslashes: both count as separators when the file name
    // is taken.
    review.SetRawFilePath("/data/jobs/Site/Site.raw");
    review.SetAutomapPath("C:\\Templates\\roads.csv");
    EXPECT_STREQ(review.GetRawFileName(), "Site.raw");
    EXPECT_STREQ(review.GetAutomapName(), "roads.csv");
    EXPECT_STREQ(review.GetFeatureListName(), "");
    EXPECT_STREQ(CProjectReviewDlg::FileNameOf("plain.fea"), "plain.fea");
    EXPECT_STREQ(review.GetCaption(), "Project Review: Site");
}

// Ticking turns .raw into .rae in the file name, and unticking has to give back the very path the
// case began with.
TEST_F(ProjectReview, TheCheckBoxSwitchesOnlyTheFileNamesExtension)
{
    struct Case {
        const char* path;
        const char* ticked;
    };
    // Each .raw in the file name is switched, so a.raw.raw becomes a.rae.rae; an empty path stays
    // empty.
    const Case cases[] = {
        { "/jobs/Site/Site.raw", "/jobs/Site/Site.rae" },
        // A folder named like a raw file keeps its name.
        { "/jobs/old.raw/Site.raw", "/jobs/old.raw/Site.rae" },
        { "/jobs/Site/a.raw.raw", "/jobs/Site/a.rae.rae" },
        { "", "" },
    };
    for (const Case& c : cases) {
        review.SetRawFilePath(c.path);
        review.ApplyEncryptedChoice(1);
        EXPECT_STREQ(review.GetRawFilePath(), c.ticked) << c.path;
        EXPECT_EQ(review.GetEncrypted(), 1);
        review.ApplyEncryptedChoice(0);
        EXPECT_STREQ(review.GetRawFilePath(), c.path);
    }
}

TEST_F(ProjectReview, ANewRawFileIsNamedFromTheProjectAndTheClock)
{
    // 5 March 2011, 14:07:09 UTC (the fixture's zone).
    SetClockOverride(1299334029);
    CString proposal = review.MakeDefaultRawFileName();
    EXPECT_STREQ(proposal, "Site_2011-03-05_140709");

    struct Case {
        const char* answer;
        int encrypted;
        const char* name;
    };
    // An empty answer takes the proposal. An extension typed by the user gives way to the one the
    // encryption flag asks for, so field.txt becomes field.raw. In ".hidden" nothing stands before
    // the dot, so the proposal is used again.
    const Case cases[] = {
        { "", 0, "Site_2011-03-05_140709.raw" },
        { "", 1, "Site_2011-03-05_140709.rae" },
        { "field.txt", 0, "field.raw" },
        { "monday", 1, "monday.rae" },
        { ".hidden", 0, "Site_2011-03-05_140709.raw" },
    };
    for (const Case& c : cases) {
        CProjectReviewDlg dialog;
        dialog.SetProjectFolder(folder);
        dialog.SetEncrypted(c.encrypted);
        // Sets both point flags first, so that the zeros expected below show that choosing a new
        // file clears them.
        dialog.ChooseExistingRawFile("/elsewhere/x.raw", 1, 1);
        ASSERT_TRUE(dialog.ChooseNewRawFile(c.answer, proposal)) << c.answer;
        EXPECT_STREQ(dialog.GetRawFilePath(), folder + c.name);
        EXPECT_EQ(dialog.GetNewRawFile(), 1);
        EXPECT_EQ(dialog.GetGeneratePoints(), 0);
        EXPECT_EQ(dialog.GetOverwritePoints(), 0);
    }
}

TEST_F(ProjectReview, ANewRawFileNameCannotLeaveTheProjectFolder)
{
    review.SetRawFilePath("/jobs/Site/Site.raw");
    // A slash, a backslash and a control character: each is refused with one message, and both the
    // earlier path and the new-file flag stay as they were.
    for (const char* answer : { "sub/name", "up\\side", "tab\tname" }) {
        shown.clear();
        EXPECT_FALSE(review.ChooseNewRawFile(answer, "Site_x")) << answer;
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_STREQ(review.GetRawFilePath(), "/jobs/Site/Site.raw");
        EXPECT_EQ(review.GetNewRawFile(), 0);
    }
}

TEST_F(ProjectReview, TakingOverAFileSetsThePointFlags)
{
    review.ChooseExistingRawFile("/field/old.raw", 1, 1);
    EXPECT_EQ(review.GetGeneratePoints(), 1);
    EXPECT_EQ(review.GetOverwritePoints(), 1);
    EXPECT_EQ(review.GetNewRawFile(), 0);
    // Overwriting depends on generating: with generation 0 the overwrite flag ends at 0 although 1
    // is passed.
    review.ChooseExistingRawFile("/field/old.raw", 0, 1);
    EXPECT_EQ(review.GetGeneratePoints(), 0);
    EXPECT_EQ(review.GetOverwritePoints(), 0);
    review.ChooseAutomapTemplate("/t/roads.csv");
    EXPECT_EQ(review.GetCopyAutomap(), 1);
    review.ChooseNewAutomap();
    EXPECT_STREQ(review.GetAutomapPath(), "");
}

TEST_F(ProjectReview, ContinueChecksTheFilesInOrder)
{
    CString raw = Touch("Site.raw");
    CString automap = Touch("roads.csv");
    CString features = Touch("codes.fea");
    const CString missing = PathOf("missing.any");
    // The first four values index firstWords below, so their order must match it. None has no text
    // there and must be ruled out before the lookup.
    enum { Raw, Enc, Automap, Features, None };
    struct Case {
        const char* what;
        int choosable;
        int encrypted;
        int newRaw;
        CString rawPath;
        CString automapPath;
        CString featurePath;
        bool projectAutomap; // Site_automap.csv exists
        std::deque<int> answers;
        int result;
        int firstMessage; // which check spoke first
        bool featuresDropped;
    };
    // A missing raw file passes if a new one was named or the mode is open. A missing automap is
    // the other way round: it passes only with the mode fixed and Site_automap.csv present, and is
    // refused with the mode open even if that file exists. A missing feature list asks: yes drops
    // it and goes on, no stops.
    const Case cases[] = {
        { "all present", 0, 0, 0, raw, automap, features, false, {}, 1, None, false },
        { "missing raw file, mode fixed", 0, 0, 0, missing, automap, features, false, {}, 0, Raw, false },
        { "missing raw file, new file named", 0, 0, 1, missing, "", "", false, {}, 1, None, false },
        { "missing raw file, mode open", 1, 0, 0, missing, "", "", false, {}, 1, None, false },
        { "encryption accepted", 1, 1, 0, raw, "", "", false, { IDYES }, 1, Enc, false },
        { "encryption refused", 1, 1, 0, raw, "", "", false, { IDNO }, 0, Enc, false },
        { "encryption fixed asks nothing", 0, 1, 0, raw, "", "", false, {}, 1, None, false },
        { "empty automap passes", 0, 0, 0, raw, "", "", false, {}, 1, None, false },
        { "missing automap, own file exists", 0, 0, 0, raw, missing, "", true, {}, 1, None, false },
        { "missing automap, no own file", 0, 0, 0, raw, missing, "", false, {}, 0, Automap, false },
        { "missing automap, mode open", 1, 0, 0, raw, missing, "", true, {}, 0, Automap, false },
        { "missing feature list dropped", 0, 0, 0, raw, "", missing, false, { IDYES }, 1, Features, true },
        { "missing feature list kept", 0, 0, 0, raw, "", missing, false, { IDNO }, 0, Features, false },
    };
    const char* firstWords[] = { "Project contains an invalid raw data file", "Currently only Kestrelwick",
        "Project contains an invalid automap", "Project contains an invalid feature list" };
    for (const Case& c : cases) {
        // The cases share one folder, so the project's own automap is made or removed each time;
        // one left over would let "missing automap, no own file" pass.
        if (c.projectAutomap)
            Touch("Site_automap.csv");
        else
            DeleteFileAt(PathOf("Site_automap.csv"));
        CProjectReviewDlg dialog;
        dialog.SetProjectFolder(folder);
        dialog.SetEncryptionChoosable(c.choosable);
        dialog.SetEncrypted(c.encrypted);
        // Called for the new-file flag it sets. The path it makes is replaced by the case's own on
        // the next line, so the missing file is tested with the flag on.
        if (c.newRaw)
            dialog.ChooseNewRawFile("fresh", "unused");
        dialog.SetRawFilePath(c.rawPath);
        dialog.SetAutomapPath(c.automapPath);
        dialog.SetFeatureListPath(c.featurePath);
        // Cleared after the dialog is set up, so only the boxes of ValidateFiles are counted.
        shown.clear();
        answers = c.answers;
        EXPECT_EQ(dialog.ValidateFiles(), c.result) << c.what;
        if (c.firstMessage == None) {
            EXPECT_TRUE(shown.empty()) << c.what;
        } else {
            // Stops the test here if no box was shown, since the next line reads the first one.
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0].text.Find(firstWords[c.firstMessage]), 0) << c.what;
        }
        // The list is empty afterwards in two cases only: none was given, or the user agreed to
        // drop it. After a "no" the path is still there.
        EXPECT_EQ(dialog.GetFeatureListPath().IsEmpty(), c.featurePath.IsEmpty() || c.featuresDropped)
            << c.what;
        // A refused encryption leaves the box ticked.
        EXPECT_EQ(dialog.GetEncrypted(), c.encrypted);
    }
}

TEST_F(ProjectReview, TheEncryptionQuestionHasItsDoubleBlanks)
{
    review.SetEncryptionChoosable(1);
    review.SetEncrypted(1);
    // The file really exists and no automap or feature list is set, so the encryption question is
    // the only box to expect.
    review.SetRawFilePath(Touch("Site.rae"));
    answers = { IDYES };
    ASSERT_EQ(review.ValidateFiles(), 1);
    ASSERT_EQ(shown.size(), 1u);
    // Find gives -1 when the text is absent, so both double blanks must be in the message exactly
    // as written here.
    EXPECT_NE(shown[0].text.Find("raw files.  At the time"), -1);
    EXPECT_NE(shown[0].text.Find("encrypted raw files.  Future versions"), -1);
}

} // namespace kw_project_review_test
using namespace kw_project_review_test;
