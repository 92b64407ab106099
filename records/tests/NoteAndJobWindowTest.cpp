// The point note dialog and the job information page as windows: what the
// boxes take, what leaving a box keeps, the attachment buttons, OK and
// Cancel, and the eight notes a changed page writes. Pictures:
// point_note.png, job_information.png.
#include "platform/base/PathUtil.h"
#include "records/CNoteDlg.h"
#include "records/CPageProjJob.h"
#include "records/tests/WindowFixture.h"

namespace kw_note_and_job_window_test {

// Puts a point with ID 1005 and the note "fence corner" in front of the real dialog window. Tests
// that look at boxes and buttons go through Open, which shows the window modeless so the test can
// act between messages; the OK test runs DoModal instead and scripts its input beforehand.
class PointNoteWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        UseHandHeld();
        // The dialog looks for pictures in the project folder, so it has to be the same folder
        // PathOf writes 1005.jpg to.
        app->SetProjectFolder(PathOf(""));
        point = Point("1005", 100.0, 200.0, 10.0);
        std::snprintf(point.note, sizeof point.note, "%s", "fence corner");
    }

    // The point goes in before the window is shown, and the pump lets pending messages finish so
    // that a test reads settled boxes.
    void Open(CNoteDlg& dialog)
    {
        dialog.SetPoint(&point);
        dialog.ShowModeless(1);
        UiPumpUntilIdle();
    }

    // Handed over by address, so it lives in the fixture and outlasts the dialogs, which are
    // locals of the tests.
    cogo_point_rec point {};
};

TEST_F(PointNoteWindow, ShowsTheNoteAndTheAttachmentButtons)
{
    CNoteDlg dialog;
    // Set before the window exists; the check box has to pick the flag up when it is created.
    dialog.SetContinueNote(1);
    Open(dialog);
    EXPECT_STREQ(TextOf(dialog.GetNoteBox().GetSafeHwnd()), "fence corner");
    // One more than the 31 characters that remain once the box is left.
    EXPECT_EQ(dialog.GetNoteBox().GetLimitText(), 32u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CNoteDlg::IDC_CONTINUE_NOTE), 1u);
    EXPECT_STREQ(dialog.CXGDialog::GetCaption(), "Note for Point 1005");
    // The voice-note buttons are there but record and play nothing; without
    // a camera neither picture button shows.
    for (UINT id : { 1723u, 1732u, 1333u, 1735u }) {
        EXPECT_TRUE(Visible(dialog.GetDlgItem(id))) << id;
        EXPECT_FALSE(Enabled(dialog.GetDlgItem(id))) << id;
    }
    EXPECT_STREQ(TextOf(dialog.GetDlgItem(1723)->GetSafeHwnd()), "Rec");
    EXPECT_FALSE(Visible(dialog.GetDlgItem(CNoteDlg::IDC_CAMERA)));
    EXPECT_FALSE(Visible(dialog.GetDlgItem(CNoteDlg::IDC_DELETE_PICTURE)));
    EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), PicturePath("point_note.png").c_str()));
}

TEST_F(PointNoteWindow, LeavingTheBoxKeeps31OfThe32TypedCharacters)
{
    CNoteDlg dialog;
    Open(dialog);
    CPointIdEdit& box = dialog.GetNoteBox();
    box.SetFocus();
    // Selects the whole text so that typing replaces it. Otherwise the 12 characters of "fence
    // corner" would take up part of the limit and mix with the typed ones.
    box.SetSel(0, -1);
    UiTypeText(std::string(35, 'w').c_str());
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(box.GetSafeHwnd()).GetLength(), 32); // the box takes 32

    // Moving the focus away is what cuts the text: 35 typed, 32 taken by the box, 31 left in both
    // the box and the dialog's note.
    dialog.GetDlgItem(CNoteDlg::IDC_CONTINUE_NOTE)->SetFocus();
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(box.GetSafeHwnd()).str(), std::string(31, 'w'));
    EXPECT_EQ(dialog.GetNote().str(), std::string(31, 'w'));
}

TEST_F(PointNoteWindow, OkHandsBackTheNoteAndTheFlag)
{
    CNoteDlg dialog;
    dialog.SetPoint(&point);
    // Registered before DoModal, which does not return until the dialog closes; the click on OK
    // inside the handler is what ends it.
    WhenDialogWith(CNoteDlg::IDC_NOTE, [](HWND dlg) {
        ::SetDlgItemText(dlg, CNoteDlg::IDC_NOTE, "gate post");
        ::CheckDlgButton(dlg, CNoteDlg::IDC_CONTINUE_NOTE, BST_CHECKED);
        UiClickCenter(::GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.GetNote(), "gate post");
    EXPECT_EQ(dialog.GetContinueNote(), 1);
}

TEST_F(PointNoteWindow, DeletePictureAsksAndThenOffersTheCamera)
{
    // Flag and picture file both have to be there before Open, because the button states are
    // checked straight after it.
    app->SetHasCamera(1);
    const CString picture = PathOf("1005.jpg");
    WriteBytes(picture, "jpeg");
    CNoteDlg dialog;
    Open(dialog);
    CWnd* camera = dialog.GetDlgItem(CNoteDlg::IDC_CAMERA);
    CWnd* remove = dialog.GetDlgItem(CNoteDlg::IDC_DELETE_PICTURE);
    EXPECT_TRUE(Visible(camera) && Visible(remove));
    EXPECT_FALSE(Enabled(camera));
    EXPECT_TRUE(Enabled(remove));

    // The one scripted answer refuses the first press, so the file stays. The second press has no
    // scripted answer and is expected to delete the picture.
    answers = { IDNO };
    Press(&dialog, CNoteDlg::IDC_DELETE_PICTURE);
    EXPECT_TRUE(FileExists(picture));
    Press(&dialog, CNoteDlg::IDC_DELETE_PICTURE);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Delete picture?");
    EXPECT_EQ(shown[1].caption, "Note for Point 1005");
    EXPECT_FALSE(FileExists(picture));
    // With the file gone the two buttons swap: a new picture can be taken and there is none left
    // to delete.
    EXPECT_TRUE(Enabled(camera));
    EXPECT_FALSE(Enabled(remove));
}

class JobPageWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        UseHandHeld();
        // The order must match the job text indexes: the fourth entry, "20", is what the tests
        // read back as cogo_job_temperature. The loop takes one entry for each index, so a new job
        // text needs an entry here too.
        const char* values[] = { "A. Crew", "TS-15", "SN 4411", "20", "1013", "0", "", "" };
        for (int i = 0; i < cogo_job_text_count; ++i)
            std::snprintf(job->job_text[i], sizeof job->job_text[i], "%s", values[i]);
    }
};

TEST_F(JobPageWindow, ChangingTheTemperatureNotesAllEightValues)
{
    CString path = UseRawFile("job.raw");
    std::string caption;
    WhenDialogWith(2630, [&](HWND dlg) {
        caption = std::string(TextOf(::GetDlgItem(dlg, 0xFFFF)));
        // Drawn before the temperature is changed, so the picture shows 20 and not 22.
        UiRenderWindowToPng(dlg, PicturePath("job_information.png").c_str());
        ::SetDlgItemText(dlg, 2630, "22");
        UiClickCenter(::GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(app->EditJobInformation(), 1);
    EXPECT_EQ(caption, "Job Information");
    // Labels are padded so that each value starts after 19 characters. The two empty notes are
    // written as well, with their padding and no value.
    std::vector<std::string> expected = { "--Crew:            A. Crew", "--Instrument Name: TS-15",
        "--Instrument SN:   SN 4411", "--Temperature:     22", "--Pressure:        1013", "--PPM:             0",
        "--Note 1:          ", "--Note 2:          " };
    EXPECT_EQ(Lines(path), expected);
    EXPECT_STREQ(job->job_text[cogo_job_temperature], "22");
}

TEST_F(JobPageWindow, OkWithoutAChangeAndCancelWriteNothing)
{
    CString path = UseRawFile("job.raw");
    WhenDialogWith(2630, [](HWND dlg) { UiClickCenter(::GetDlgItem(dlg, IDOK)); });
    // The result tells OK from Cancel, not whether anything was written: OK gives 1 even with
    // nothing changed.
    EXPECT_EQ(app->EditJobInformation(), 1);
    WhenDialogWith(2630, [](HWND dlg) {
        ::SetDlgItemText(dlg, 2630, "35");
        UiClickCenter(::GetDlgItem(dlg, IDCANCEL));
    });
    EXPECT_EQ(app->EditJobInformation(), 0);
    // Checked once after both runs, so neither the unchanged OK nor the cancelled 35 may have left
    // a line.
    EXPECT_TRUE(Lines(path).empty());
    EXPECT_STREQ(job->job_text[cogo_job_temperature], "20");
}

TEST_F(JobPageWindow, BoxesTake64CharactersAndEndTenPixelsFromTheEdge)
{
    CPageProjJob page;
    page.LoadFrom(job);
    page.ShowModeless(1);
    UiPumpUntilIdle();
    CRect client;
    page.GetClientRect(&client);
    for (int i = 0; i < cogo_job_text_count; ++i) {
        CPointIdEdit& box = page.GetBox(i);
        EXPECT_EQ(box.GetLimitText(), 64u) << i;
        EXPECT_EQ(RectIn(box.GetSafeHwnd(), page.GetSafeHwnd()).right, client.right - 10) << i;
    }
    CPointIdEdit& note = page.GetBox(cogo_job_note1);
    // Note 1 starts empty in this fixture, so nothing has to be selected before typing. Of the 70
    // characters 64 stay.
    note.SetFocus();
    UiTypeText(std::string(70, 'n').c_str());
    UiPumpUntilIdle();
    page.GetBox(cogo_job_note2).SetFocus(); // leaving the box takes its text
    UiPumpUntilIdle();
    EXPECT_EQ(page.GetText(cogo_job_note1).str(), std::string(64, 'n'));
}

} // namespace kw_note_and_job_window_test
using namespace kw_note_and_job_window_test;
