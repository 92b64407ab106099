// The raw files dialog: the rows of the receiver's files, deleting one or
// all of them, what the model forbids, names that must not reach a delete
// command, and a receiver that cannot list its files.
#include "GnssInfoTestSupport.h"

#include "gnssui/CGPSDlgRawFiles.h"
#include "ui/ToolButton.h"

namespace kw_cgps_dlg_raw_files_test {

// The texts come through the program's string table.
using RawFilesRows = GnssInfoTest;

TEST_F(RawFilesRows, SizesDatesAndTimes)
{
    // A size of -1 means unknown and leaves the cell blank, while 0 and even -20 are printed as
    // numbers. Dates of 1980 and earlier count as no date, and then the time is blank too. Month
    // 13 and day 45 do not make a date missing.
    struct Case {
        int size;
        int year, month, day;
        const char* sizeText;
        bool dated;
    } cases[] = {
        { 1024, 2026, 5, 17, "1024 KB", true },
        { -1, 2026, 5, 17, "", true },
        { 0, 1979, 1, 1, "0 KB", false },
        { 7, 1980, 12, 31, "7 KB", false },
        { 7, 0, 0, 0, "7 KB", false },
        { -20, 2031, 13, 45, "-20 KB", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        CGnssFile file;
        file.Name = "F";
        file.SizeKb = c.size;
        file.Time.Set(c.year, c.month, c.day, 8, 4, 9);
        EXPECT_EQ(std::string(CGPSDlgRawFiles::CellText(file, 1)), c.sizeText);
        // Here column 2 is checked just for being blank or not; the date's text is compared once,
        // for the odd date below.
        EXPECT_EQ(CGPSDlgRawFiles::CellText(file, 2).IsEmpty(), !c.dated);
        EXPECT_EQ(std::string(CGPSDlgRawFiles::CellText(file, 3)), c.dated ? "08:04:09" : "");
    }
    // A date no calendar knows is shown as the receiver gave it.
    CGnssFile odd;
    odd.Time.Set(2031, 13, 45, 0, 0, 0);
    EXPECT_EQ(std::string(CGPSDlgRawFiles::CellText(odd, 2)), "2031-13-45");
}

TEST_F(RawFilesRows, NamesThatMayNotReachADeleteCommand)
{
    // DeleteNameProblem returns the reason for a refusal, so an empty text means the name may be
    // sent. Blanks inside a name are allowed.
    for (const char* ok : { "SITE01.m00", "log_2026-05-17", "a b" })
        EXPECT_TRUE(CGPSDlgRawFiles::DeleteNameProblem(ok).IsEmpty()) << ok;
    // The empty name, path and drive separators, quotes, control characters up to 0x7F and the
    // wildcards are all refused. A line break matters because it could end one command and begin
    // another.
    for (const char* bad : { "", "../x", "a/b", "a\\b", "C:x", "a\"b", "it's", "a\rb", "a\nrm", "x\x7F", "*", "SITE?.m00" })
        EXPECT_FALSE(CGPSDlgRawFiles::DeleteNameProblem(bad).IsEmpty()) << bad;
}

// Fixture with three files on a connected receiver. Run opens the dialog, lets the list arrive and
// then acts on it; the receiver records each delete as the name, an @ and the file's index from 0,
// and the message boxes are recorded beside it.
class RawFilesTest : public GnssInfoTest {
protected:
    void SetUp() override
    {
        GnssInfoTest::SetUp();
        receiver = ConnectInfo();
        UseModel("Topcon HiPer", kGnssRover);
        // The -1 stands for a size the receiver did not give, so the tests also meet a row with a
        // blank size.
        receiver->SetFiles({ { "SITE01.m00", 1024 }, { "SITE02.m00", -1 }, { "BASE.m00", 20 } });
    }
    int Run(const std::function<void(CGPSDlgRawFiles&)>& step)
    {
        CGPSDlgRawFiles dlg;
        // Outlives `dlg` in the queued step. It is tested first there, because after DoModal the
        // dialog object must not be asked anything.
        auto finished = std::make_shared<bool>(false);
        RunSteps({ [&, finished] {
            // The list comes as an answer from the receiver, so the grid can be relied on after
            // this wait.
            SettleQueries();
            // The dialog may have ended itself already.
            if (*finished || !::IsWindow(dlg.GetSafeHwnd()) || !dlg.ContinueModal())
                return;
            step(dlg);
            // The step may have led the dialog to end itself; Close is for one still running.
            if (::IsWindow(dlg.GetSafeHwnd()) && dlg.ContinueModal())
                Close(dlg);
        } });
        const int answer = dlg.DoModal();
        *finished = true;
        return answer;
    }
    // Marks the whole row, columns 0 to 3. Row 0 is the heading, so the first file is row 1.
    void Select(CGPSDlgRawFiles& d, int row) { d.GetGrid().SetSelectedRange(row, 0, row, 3); }
    // Sends the command straight to the dialog and then waits for the receiver's answers, so a
    // deletion and the new list are complete before the step goes on.
    void Click(CGPSDlgRawFiles& d, UINT id)
    {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        SettleQueries();
    }
    InfoReceiver* receiver = nullptr;
};

TEST_F(RawFilesTest, ListsTheFilesAndDeletesTheHighlightedOne)
{
    std::vector<std::string> names, sizes, afterNo;
    Run([&](CGPSDlgRawFiles& d) {
        names = Column(d.GetGrid(), 0);
        sizes = Column(d.GetGrid(), 1);
        // Nothing is highlighted yet, which gives the first of the three boxes: the hint, the
        // question answered No, the question answered Yes.
        Click(d, IDOK);
        Select(d, 2);
        boxes.answerYes = false;
        Click(d, IDOK);
        boxes.answerYes = true;
        Click(d, IDOK);
    });
    EXPECT_EQ(names, (std::vector<std::string> { "Filename", "SITE01.m00", "SITE02.m00", "BASE.m00" }));
    EXPECT_EQ(sizes, (std::vector<std::string> { "Size", "1024 KB", "", "20 KB" }));
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Please highlight a file to delete.");
    EXPECT_EQ(boxes.shown[0].caption, "Raw GPS Data Logging");
    EXPECT_EQ(boxes.shown[1].text, "Delete the file SITE02.m00?");
    // No deleted nothing and did not read the list again; Yes did both.
    EXPECT_EQ(receiver->deleted, std::vector<std::string> { "SITE02.m00@1" });
    // One query for opening the dialog and one after the deletion that was confirmed.
    EXPECT_EQ(receiver->fileListQueries.load(), 2);
}

TEST_F(RawFilesTest, DeleteAllIsRefusedWhileLoggingAndAskedOtherwise)
{
    Profile().RawLoggingActive = 1;
    Run([&](CGPSDlgRawFiles& d) { Click(d, CXGDialog::IdButton3); });
    // Exactly one box: the refusal comes in place of the question, not after it.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Cannot clear logged files from memory while logging is in progress.");
    EXPECT_TRUE(receiver->deleted.empty());

    Profile().RawLoggingActive = 0;
    boxes.shown.clear();
    boxes.answerYes = false;
    Run([&](CGPSDlgRawFiles& d) { Click(d, CXGDialog::IdButton3); });
    EXPECT_TRUE(receiver->deleted.empty());
    boxes.answerYes = true;
    Run([&](CGPSDlgRawFiles& d) { Click(d, CXGDialog::IdButton3); });
    EXPECT_EQ(boxes.shown.back().text, "Clear all logged files from memory?");
    // Deleting all goes out as the name "*" with index -1. That is why a single file listed under
    // this name has to be refused.
    EXPECT_EQ(receiver->deleted, std::vector<std::string> { "*@-1" });
}

TEST_F(RawFilesTest, HostileAndHugeNamesAreShownButNotDeleted)
{
    const std::string longName(200, 'L');
    receiver->SetFiles({ { "../../etc/passwd", 1 }, { "a\"; rm *", 2 }, { longName, 3 } });
    // The refused names come first and the long one last, so a refusal must also leave the dialog
    // working for the next file.
    Run([&](CGPSDlgRawFiles& d) {
        Select(d, 1);
        Click(d, IDOK);
        Select(d, 2);
        Click(d, IDOK);
        // The grid holds all 200 characters, and the delete below sends them uncut.
        EXPECT_EQ(std::string(d.GetGrid().GetItemText(3, 0)), longName);
        Select(d, 3);
        Click(d, IDOK);
    });
    EXPECT_EQ(receiver->deleted, std::vector<std::string> { longName + "@2" });
    // The boxes come in the order of the clicks: a separator in the first name, a quote in the
    // second.
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[0].text.find("separator"), std::string::npos);
    EXPECT_NE(boxes.shown[1].text.find("quote"), std::string::npos);
}

// A receiver that lists a file as "*" (a garbled line) must not have every
// file deleted when the surveyor deletes that one.
TEST_F(RawFilesTest, AFileListedAsAWildcardDeletesNothing)
{
    receiver->SetFiles({ { "*", 1 }, { "SITE01.m00", 2 } });
    Run([&](CGPSDlgRawFiles& d) {
        Select(d, 1);
        Click(d, IDOK);
    });
    EXPECT_TRUE(receiver->deleted.empty());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(boxes.shown[0].text.find("wildcard"), std::string::npos);
}

TEST_F(RawFilesTest, ModelWithoutDeletionDisablesTheButtons)
{
    UseModel("Leica SR530", kGnssRover);
    // Both start as true, so the test fails if the step never runs.
    bool deleteFile = true, deleteAll = true;
    Run([&](CGPSDlgRawFiles& d) {
        deleteFile = d.GetButton1()->IsWindowEnabled() != 0;
        deleteAll = d.GetButton3()->IsWindowEnabled() != 0;
    });
    EXPECT_FALSE(deleteFile);
    EXPECT_FALSE(deleteAll);
}

TEST_F(RawFilesTest, AListTheReceiverCannotGiveClosesTheDialog)
{
    // The dialog ends by itself (a stall would end it with -1).
    receiver->fileListAnswer = 0;
    {
        // Run is not used here, because its step would close the dialog and hide whether it had
        // ended by itself.
        CGPSDlgRawFiles dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "Could not access the GPS file list.");
    // The second half has no receiver at all and must end in the same way as a receiver that
    // refuses the list.
    app->GetGnssController()->Disconnect();
    boxes.shown.clear();
    {
        CGPSDlgRawFiles dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "Could not access the GPS file list.");
}

TEST_F(RawFilesTest, RendersForEveryScreen)
{
    const char* names[] = { "fixed", "float", "nosolution" };
    const int types[] = { 32768, 2048, 2 };
    for (int i = 0; i < 3; ++i) {
        // Set before the dialog is built; types[i] belongs to the picture called names[i].
        receiver->Feed([&](CGnssData& d) { d.GetSolution()->Type = types[i]; });
        RenderInside<CGPSDlgRawFiles>(
            std::string("rawfiles_") + names[i], [this] { SettleQueries(); },
            [](CGPSDlgRawFiles& d) { d.GetGrid().SetSelectedRange(1, 0, 1, 3); });
    }
}

} // namespace kw_cgps_dlg_raw_files_test
using namespace kw_cgps_dlg_raw_files_test;
