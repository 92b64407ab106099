// The point note dialog (note length, picture file and buttons) and the job
// information page (the eight notes written when anything changed).
#include "platform/base/PathUtil.h"
#include "records/CNoteDlg.h"
#include "records/CPageProjJob.h"
#include "records/tests/RawFileFixture.h"

namespace kw_point_note_and_job_test {

// Calls the dialog's methods directly without showing a window, so the rules for note, picture and
// buttons are tested apart from focus and clicks. SetUp points the application at the test folder
// and gives the dialog point 1005, whose ID names both the caption and the picture file.
class PointNote : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        app->SetProjectFolder(PathOf(""));
        point = Point("1005", 100.0, 200.0, 10.0);
        std::snprintf(point.note, sizeof point.note, "%s", "fence corner");
        dialog.SetPoint(&point);
    }

    // Declared before the dialog that is given its address, so it is destroyed after it.
    cogo_point_rec point {};
    // Constructed with the fixture object, before SetUp runs, so it gets its point only at the end
    // of SetUp.
    CNoteDlg dialog;
};

TEST_F(PointNote, TakesTheNoteAndNamesTheCaption)
{
    EXPECT_STREQ(dialog.GetPointId(), "1005");
    EXPECT_STREQ(dialog.GetNote(), "fence corner");
    EXPECT_STREQ(dialog.GetCaption(), "Note for Point 1005");
}

TEST_F(PointNote, LeavingTheBoxKeepsAtMost31Characters)
{
    struct Case {
        std::string typed;
        std::string kept;
    };
    // 31 characters are the longest text kept whole; 32 lose the last one. The empty text comes
    // last and has to replace the 31 characters left by the case before, as one dialog serves the
    // whole table.
    const Case cases[] = {
        { "short", "short" },
        { std::string(31, 'a'), std::string(31, 'a') },
        { std::string(32, 'b'), std::string(31, 'b') },
        { "", "" },
    };
    for (const Case& c : cases) {
        dialog.TakeNoteText(CString(c.typed));
        EXPECT_EQ(dialog.GetNote().str(), c.kept);
    }
}

TEST_F(PointNote, ThePictureIsThePointIdInTheProjectFolder)
{
    EXPECT_STREQ(dialog.GetPicturePath(), PathOf("1005.jpg"));

    // Camera flag off (the start-up value): neither picture button shows.
    NoteAttachmentStates states = dialog.UpdateAttachmentButtons();
    // One check for three flags: it fails as soon as one of them is set.
    EXPECT_FALSE(states.cameraVisible || states.deletePictureVisible || states.voiceEnabled);

    app->SetHasCamera(1);
    // The states are worked out anew at each call, so the same dialog follows first the changed
    // camera flag and then the file written below.
    states = dialog.UpdateAttachmentButtons();
    EXPECT_TRUE(states.cameraVisible && states.cameraEnabled);
    EXPECT_FALSE(states.deletePictureEnabled);

    WriteBytes(PathOf("1005.jpg"), "jpeg");
    states = dialog.UpdateAttachmentButtons();
    EXPECT_FALSE(states.cameraEnabled);
    EXPECT_TRUE(states.deletePictureEnabled);
}

TEST_F(PointNote, DeletingThePictureAsksFirst)
{
    WriteBytes(PathOf("1005.jpg"), "jpeg");
    {
        // Lives only inside this block, so its "no" is out of the way before the recorder
        // answering "yes" is made.
        MessageBoxRecorder no(IDNO);
        dialog.OnDeletePicture();
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_STREQ(no.boxes[0].text, "Delete picture?");
        EXPECT_STREQ(no.boxes[0].caption, "Note for Point 1005");
    }
    EXPECT_TRUE(FileExists(PathOf("1005.jpg")));
    MessageBoxRecorder yes(IDYES);
    dialog.OnDeletePicture();
    EXPECT_FALSE(FileExists(PathOf("1005.jpg")));
}

TEST_F(PointNote, APointIdThatIsNoFileNameTouchesNoFile)
{
    WriteBytes(PathOf("victim.jpg"), "keep me");
    // A parent folder, a separator and a control character. The hex escape ends at the y, which is
    // no hex digit, so the last ID has three characters.
    for (const char* id : { "../victim", "a/b", "x\x01y" }) {
        cogo_point_rec bad = Point(id, 0.0, 0.0, 0.0);
        CNoteDlg note;
        note.SetPoint(&bad);
        EXPECT_STREQ(note.GetPicturePath(), "") << id;
        MessageBoxRecorder yes(IDYES);
        note.OnDeletePicture();
        // A box still appears, but it is not the delete question, so the "yes" waiting here
        // confirms nothing.
        EXPECT_EQ(yes.boxes.size(), 1u);
        EXPECT_EQ(yes.boxes[0].text.Find("Delete picture?"), -1);
        // Even with a camera both buttons stay disabled, as the picture path is empty.
        app->SetHasCamera(1);
        NoteAttachmentStates states = note.UpdateAttachmentButtons();
        EXPECT_FALSE(states.cameraEnabled || states.deletePictureEnabled);
    }
    EXPECT_TRUE(FileExists(PathOf("victim.jpg")));
}

using JobInformation = RawFileFixture;

TEST_F(JobInformation, AChangeWritesAllEightNotesInOrder)
{
    CString path = UseRawFile("job.raw");
    const char* values[] = { "Ann, Bo", "T2", "SN77", "20", "1013", "5", "", "wind" };
    for (int i = 0; i < cogo_job_text_count; ++i)
        std::snprintf(job->job_text[i], sizeof job->job_text[i], "%s", values[i]);

    CPageProjJob page;
    page.LoadFrom(job);
    // Changes the page only; the job keeps "20" until StoreInto.
    page.SetText(cogo_job_temperature, "22");
    // Returns the number of notes written: one changed value writes eight, the empty note 1 among
    // them.
    EXPECT_EQ(page.StoreInto(job, raw), 8);
    std::vector<std::string> expected = { "--Crew:            Ann, Bo", "--Instrument Name: T2",
        "--Instrument SN:   SN77", "--Temperature:     22", "--Pressure:        1013", "--PPM:             5",
        "--Note 1:          ", "--Note 2:          wind" };
    EXPECT_EQ(Lines(path), expected);
    EXPECT_STREQ(job->job_text[cogo_job_temperature], "22");

    // OK without a change writes nothing.
    CPageProjJob again;
    // Loaded from the job that now holds "22", so page and job agree and the file stays at eight
    // lines.
    again.LoadFrom(job);
    EXPECT_EQ(again.StoreInto(job, raw), 0);
    EXPECT_EQ(Lines(path).size(), 8u);
}

TEST_F(JobInformation, TextsHoldAtMost64Characters)
{
    CPageProjJob page;
    page.SetText(cogo_job_note1, CString(std::string(80, 'n')));
    EXPECT_EQ(page.GetText(cogo_job_note1).GetLength(), 64);
    // Without a raw file no note can be written, but the text still has to reach the job.
    page.StoreInto(job, nullptr);
    EXPECT_EQ(std::string(job->job_text[cogo_job_note1]), std::string(64, 'n'));
    EXPECT_EQ(CPageProjJob::GetControlId(cogo_job_note2), 806u);
    EXPECT_STREQ(CPageProjJob::GetLabel(cogo_job_ppm), "PPM");
    EXPECT_STREQ(CPageProjJob::GetShownCaption(), "Job Information");
}

} // namespace kw_point_note_and_job_test
using namespace kw_point_note_and_job_test;
