// The raw file editor's model: loading, the four edits, validation, the
// save question, backups, and above all that a save never loses records
// another writer appended while the editor was open.
#include "platform/base/PathUtil.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "records/CRawFileEditorDlg.h"
#include "records/tests/RawFileFixture.h"
#include "shell/MainFrame.h"

#include <deque>
#include <functional>

namespace kw_raw_file_editor_test {

// Calls the raw file editor's handlers directly and compares its rows and the bytes on disk
// afterwards. LoadFile writes a file, makes it the one in use and loads it. An edit then runs in a
// fixed order: select a row, start an edit, insert or append, pass the text to TakeRecordText, and
// finish with OnSaveChanges or OnUndoChanges. The editor belongs to the main frame, so its rows
// are cleared before and after each test. Its message boxes are scripted through `boxes`, and the
// inherited `raw` plays the other writer.
class RawFileEditor : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        // Available only once the base fixture has set up the app and its main frame.
        editor = app->GetMainFrame()->GetRawFileEditor();
        editor->RemoveAllLines();
        // Boxes are answered from `answers` (Yes when it runs out); each
        // box may run `onBox` first, as another thread's writer would.
        boxes.Install(IDYES);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base fixture, and with it the editor, is
        // still there.
        boxes.Restore();
        editor->RemoveAllLines();
        RawFileFixture::TearDown();
    }

    // A raw file holding `records`, loaded into the editor.
    CString LoadFile(const std::vector<std::string>& records, const char* name = "edit.raw")
    {
        // Each record ends in CR LF, the last one too. No records give an empty file.
        std::string bytes;
        for (const std::string& record : records)
            bytes += record + "\r\n";
        WriteBytes(PathOf(name), bytes);
        CString path = UseRawFile(name);
        // The editor loads whichever file is in use, so UseRawFile has to come first.
        editor->LoadRawFile();
        // Tests count boxes from here on, so whatever loading raised is dropped.
        shown.clear();
        return path;
    }

    CRawFileEditorDlg* editor = nullptr;
    ScriptedMessageBoxes boxes;
    // This and the next two are references into `boxes`: assigning to `answers` or `onBox` changes
    // the script itself, not a copy.
    std::vector<ScriptedMessageBoxes::Box>& shown = boxes.shown;
    std::deque<int>& answers = boxes.answers;
    std::function<void()>& onBox = boxes.onBox;
};

// Rows count from 0: the job record is row 0, the only LS record is row 2 and the rest are notes.
// Many tests rely on these positions.
const std::vector<std::string> kSix
    = { "JB,NMFIELDDAY", "--first", "LS,HI1.500,HR2.000", "--second", "--third", "--fifth row" };

TEST_F(RawFileEditor, LoadsEveryRecordAndSelectsTheLast)
{
    LoadFile(kSix);
    ASSERT_EQ(editor->GetLineCount(), 6);
    EXPECT_STREQ(editor->GetLine(2), "LS,HI1.500,HR2.000");
    EXPECT_EQ(editor->GetSelectedRow(), 5);
    EXPECT_STREQ(editor->GetRecordText(), "--fifth row");
    EXPECT_TRUE(editor->IsRecordReadOnly());
    EXPECT_TRUE(editor->IsScrollToEndPending());
    EXPECT_FALSE(editor->IsMapShown());
}

TEST_F(RawFileEditor, EditingRowFiveWritesTheNoteTheRecordAndABackup)
{
    CString path = LoadFile({ "JB,NMFIELDDAY", "--a", "--b", "--c", "--d", "LS,HI1.500,HR2.000", "--g" });
    std::string original = Content(path);
    // Row 5 is the LS record. The question calls it row 6 because the text for the user counts
    // from 1.
    editor->SetSelectedRow(5);
    editor->OnEditRecord();
    ASSERT_TRUE(editor->IsEditing());
    editor->TakeRecordText("LS,HI1.600,HR2.000");
    editor->OnSaveChanges();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(
        shown[0].text, "Raw file edited at row 6.\r\nPress Yes to Save changes, No to cancel changes");
    EXPECT_STREQ(shown[0].caption, "Raw File Editor");
    // Yes rewrites the raw file: the box opens on No.
    EXPECT_EQ(shown[0].style & 0x0F, static_cast<UINT>(MB_YESNO));
    EXPECT_NE(shown[0].style & MB_DEFBUTTON2, 0u);
    EXPECT_FALSE(editor->IsEditing());
    // The old record is not dropped but kept as a note in front of the new one. Seven records thus
    // become eight, and the new LS record moves from row 5 to row 6.
    std::vector<std::string> expected = { "JB,NMFIELDDAY", "--a", "--b", "--c", "--d",
        "--Edited Next Line: LS,HI1.500,HR2.000", "LS,HI1.600,HR2.000", "--g" };
    EXPECT_EQ(Lines(path), expected);
    ASSERT_EQ(editor->GetLineCount(), 8);
    EXPECT_STREQ(editor->GetLine(6), "LS,HI1.600,HR2.000");
    // The backup is the whole file as it stood before the save, byte for byte.
    EXPECT_EQ(Content(CRawFile::MakeBackupName(path, 1)), original);
    EXPECT_TRUE(FileExists(PathOf("edit_bak1.raw")));

    // The next save keeps the first backup and makes the second.
    std::string afterFirst = Content(path);
    editor->OnAppendNote();
    editor->TakeRecordText("closing note");
    editor->OnSaveChanges();
    EXPECT_EQ(Content(PathOf("edit_bak1.raw")), original);
    EXPECT_EQ(Content(PathOf("edit_bak2.raw")), afterFirst);
    EXPECT_EQ(Lines(path).back(), "--closing note");
}

TEST_F(RawFileEditor, InsertLsProposesTheNearestLsAboveOrAZeroRecord)
{
    CString path = LoadFile(kSix);
    // Only JB and a note are at or above row 1. The LS record at row 2 lies below and does not
    // count, so the zero record is proposed.
    editor->SetSelectedRow(1);
    editor->OnInsertLsRecord();
    EXPECT_STREQ(editor->GetRecordText(), "LS,HI0.000,HR0.000");
    // Ends the first insertion, so that the next one starts from the viewing state.
    editor->OnUndoChanges();

    // Searching up from row 4 passes the note at row 3 and finds the LS record at row 2.
    editor->SetSelectedRow(4);
    editor->OnInsertLsRecord();
    EXPECT_STREQ(editor->GetRecordText(), "LS,HI1.500,HR2.000");
    editor->TakeRecordText("LS,HI1.700,HR2.000");
    editor->OnSaveChanges();
    // Two lines go in before the selected row, the marking note and then the record, which moves
    // "--third" from row 4 to row 6.
    std::vector<std::string> expected = { "JB,NMFIELDDAY", "--first", "LS,HI1.500,HR2.000", "--second",
        "--Inserted LS Next Line", "LS,HI1.700,HR2.000", "--third", "--fifth row" };
    EXPECT_EQ(Lines(path), expected);
    EXPECT_TRUE(editor->IsReprocessNeeded());
}

TEST_F(RawFileEditor, NotesGetTheirHyphensOnce)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (Case c :
        { Case { "plain words", "--plain words" }, Case { "--already a note", "--already a note" } }) {
        // Loading again writes the file afresh, so the second case does not see the first one's
        // note.
        CString path = LoadFile(kSix);
        editor->SetSelectedRow(1);
        editor->OnInsertNote();
        editor->TakeRecordText(c.typed);
        editor->OnSaveChanges();
        // An inserted note takes the selected row, 1, and pushes "--first" down to 2.
        EXPECT_EQ(Lines(path)[1], c.stored) << c.typed;
        EXPECT_EQ(Lines(path)[2], "--first");
        EXPECT_FALSE(editor->IsReprocessNeeded());
    }
}

TEST_F(RawFileEditor, PastedLineBreaksLeaveOneLine)
{
    LoadFile(kSix);
    editor->OnAppendNote();
    // Covers CR LF, a lone LF and a lone CR. Records are divided by line breaks, so a break kept
    // inside one would split it in two on disk.
    editor->TakeRecordText("one\r\ntwo\nthree\r");
    EXPECT_STREQ(editor->GetRecordText(), "onetwothree");
}

TEST_F(RawFileEditor, AnsweringNoChangesNothingAndEndsTheEdit)
{
    CString path = LoadFile(kSix);
    std::string before = Content(path);
    editor->SetSelectedRow(2);
    editor->OnEditRecord();
    editor->TakeRecordText("LS,HI9.000,HR2.000");
    // Needed because the boxes are otherwise answered with Yes.
    answers = { IDNO };
    editor->OnSaveChanges();
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(Content(path), before);
    EXPECT_EQ(editor->GetLineCount(), 6);
    // A backup is made only when a save really writes.
    EXPECT_FALSE(FileExists(PathOf("edit_bak1.raw")));
    EXPECT_FALSE(editor->IsReprocessNeeded());
}

TEST_F(RawFileEditor, AnInvalidRecordIsRefusedAndTheEditStays)
{
    CString path = LoadFile(kSix);
    std::string before = Content(path);
    editor->SetSelectedRow(2);
    editor->OnEditRecord();
    editor->TakeRecordText("LS,HIabc,HR2.000");
    editor->OnSaveChanges();
    // The single box is the refusal. Validation comes before the save question, which is never
    // reached.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("does not validate for the prescribed structure"), -1);
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_EQ(Content(path), before);
}

TEST_F(RawFileEditor, EditingAnUncheckedTypeWarnsAndGoesOn)
{
    LoadFile(kSix);
    // JB records are not checked. The warning comes when the edit starts, not when it is saved,
    // and the edit goes on after it.
    editor->SetSelectedRow(0);
    editor->OnEditRecord();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("will not be validated"), -1);
    EXPECT_TRUE(editor->IsEditing());
    // The note is built from the old text as the edit begins, before anything is typed over it.
    EXPECT_STREQ(editor->GetNoteLine(), "--Edited Next Line: JB,NMFIELDDAY");
}

TEST_F(RawFileEditor, ARecordLongerThanARawRecordIsRefused)
{
    CString path = LoadFile(kSix);
    std::string before = Content(path);
    editor->OnAppendNote();
    // The two hyphens count as well: 1022 + 2 = 1024, one more than a record may hold.
    editor->TakeRecordText(CString(std::string(1022, 'n')));
    editor->OnSaveChanges();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("1024 characters long; a raw record holds at most 1023"), -1);
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_EQ(Content(path), before);

    // 1021 characters and the hyphens fit exactly.
    editor->TakeRecordText(CString(std::string(1021, 'n')));
    editor->OnSaveChanges();
    EXPECT_EQ(Lines(path).back(), "--" + std::string(1021, 'n'));
}

TEST_F(RawFileEditor, RecordsWrittenWhileTheEditorIsOpenAreNeverLost)
{
    CString path = LoadFile(kSix);
    // The GNSS thread stores a point while the crew edits.
    raw->WriteNote("gnss while open");
    // The editor still holds six rows while the file now has seven records.
    editor->SetSelectedRow(2);
    editor->OnEditRecord();
    editor->TakeRecordText("LS,HI1.550,HR2.000");
    editor->OnSaveChanges();

    // The file is re-read and the user asked to look again; nothing written.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("New records were written"), -1);
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_FALSE(FileExists(PathOf("edit_bak1.raw")));
    ASSERT_EQ(editor->GetLineCount(), 7);
    EXPECT_STREQ(editor->GetLine(6), "--gnss while open");
    // Reading the file again refreshes the rows but must leave the typed text alone.
    EXPECT_STREQ(editor->GetRecordText(), "LS,HI1.550,HR2.000");

    // Saved again, both the edit and the new record are in the file.
    editor->OnSaveChanges();
    std::vector<std::string> expected
        = { "JB,NMFIELDDAY", "--first", "--Edited Next Line: LS,HI1.500,HR2.000", "LS,HI1.550,HR2.000",
              "--second", "--third", "--fifth row", "--gnss while open" };
    EXPECT_EQ(Lines(path), expected);
}

TEST_F(RawFileEditor, ARecordArrivingDuringTheQuestionIsNotOverwritten)
{
    CString path = LoadFile(kSix);
    editor->OnAppendNote();
    editor->TakeRecordText("crew note");
    // While the Yes/No box is up, another writer appends a record.
    onBox = [this] {
        onBox = nullptr;
        raw->WriteNote("stored meanwhile");
    };
    // The file is compared once more after Yes. A check made only before the question would miss
    // this record and write over it.
    editor->OnSaveChanges();
    std::vector<std::string> afterRefusal = kSix;
    afterRefusal.push_back("--stored meanwhile");
    EXPECT_EQ(Lines(path), afterRefusal);
    EXPECT_FALSE(FileExists(PathOf("edit_bak1.raw")));
    EXPECT_TRUE(editor->IsEditing());
    // With the arrived record the file fills rows 0 to 6, so the appended note is now meant for
    // row 7.
    EXPECT_EQ(editor->GetRow(), 7);

    // The note now goes after the record that arrived.
    editor->OnSaveChanges();
    afterRefusal.push_back("--crew note");
    EXPECT_EQ(Lines(path), afterRefusal);
}

TEST_F(RawFileEditor, AFileChangedOutsideTheEditorEndsTheEditUnsaved)
{
    CString path = LoadFile(kSix);
    // Unlike an appended record, this replaces what was loaded. The old rows no longer match the
    // start of the file, so the edit has no place to go and is ended.
    WriteBytes(path, "--someone else's file\r\n");
    editor->SetSelectedRow(3);
    editor->OnInsertNote();
    editor->TakeRecordText("lost?");
    editor->OnSaveChanges();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("changed outside the editor"), -1);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(Content(path), "--someone else's file\r\n");
    ASSERT_EQ(editor->GetLineCount(), 1);
}

TEST_F(RawFileEditor, AnEmptyFileTakesAnAppendedNote)
{
    CString path = LoadFile({});
    EXPECT_EQ(editor->GetLineCount(), 0);
    editor->SetSelectedRow(0);
    // With no rows there is nothing to edit, so the call must leave the editor in the viewing
    // state.
    editor->OnEditRecord();
    EXPECT_FALSE(editor->IsEditing());
    editor->OnAppendNote();
    editor->TakeRecordText("first words");
    editor->OnSaveChanges();
    EXPECT_EQ(Lines(path), std::vector<std::string> { "--first words" });
    EXPECT_EQ(editor->GetSelectedRow(), 0);
}

TEST_F(RawFileEditor, AnEncipheredFileStaysEnciphered)
{
    WriteBytes(PathOf("secret.rae"), "");
    UseRawFile("secret.rae", true);
    // Written through the raw file itself, so the first record is already enciphered when the
    // editor loads it.
    raw->WriteNote("one");
    editor->LoadRawFile();
    editor->OnAppendNote();
    editor->TakeRecordText("two");
    editor->OnSaveChanges();
    // The new note must not be readable in the bytes on disk.
    EXPECT_EQ(Content(PathOf("secret.rae")).find("--two"), std::string::npos);
    // The rows are dropped first, so the two counted below can only have come from the file.
    editor->RemoveAllLines();
    editor->LoadRawFile();
    ASSERT_EQ(editor->GetLineCount(), 2);
    EXPECT_STREQ(editor->GetLine(1), "--two");
}

TEST_F(RawFileEditor, ReprocessIsOfferedOnlyAfterASavedEditOrLs)
{
    LoadFile(kSix);
    EXPECT_FALSE(editor->GetButtonStates().reprocessEnabled);
    editor->OnAppendNote();
    editor->TakeRecordText("note");
    editor->OnSaveChanges();
    // A note carries no measurement, so saving one leaves nothing to reprocess.
    EXPECT_FALSE(editor->GetButtonStates().reprocessEnabled);

    editor->SetSelectedRow(2);
    editor->OnEditRecord();
    EXPECT_FALSE(editor->GetButtonStates().reprocessEnabled); // never while editing
    editor->TakeRecordText("LS,HI1.400,HR2.000");
    editor->OnSaveChanges();
    EXPECT_TRUE(editor->GetButtonStates().reprocessEnabled);

    // Closing and reopening keeps it.
    editor->OnCancel();
    EXPECT_EQ(editor->GetLineCount(), 0);
    editor->LoadRawFile();
    EXPECT_TRUE(editor->GetButtonStates().reprocessEnabled);
    editor->OnReprocessFile();
    EXPECT_FALSE(editor->GetButtonStates().reprocessEnabled);
}

TEST_F(RawFileEditor, ButtonsFollowEditingAndTheMap)
{
    LoadFile(kSix);
    RawEditorButtonStates viewing = editor->GetButtonStates();
    EXPECT_TRUE(viewing.editVisible && viewing.appendNoteVisible && viewing.gridEnabled);
    EXPECT_FALSE(viewing.saveVisible || viewing.saveEnabled);
    EXPECT_STREQ(viewing.mapButtonText, "Show Map");

    editor->OnAppendNote();
    RawEditorButtonStates editing = editor->GetButtonStates();
    EXPECT_TRUE(editing.saveVisible && editing.undoVisible && editing.saveEnabled);
    // While an edit is open, the grid, Close and the map button are all off, so the row cannot
    // change under it and it has to end by saving or undoing.
    EXPECT_FALSE(
        editing.editVisible || editing.gridEnabled || editing.closeEnabled || editing.mapButtonEnabled);
    editor->OnUndoChanges();
    EXPECT_FALSE(editor->IsEditing());
    // Undo puts back the text of the selected record, here the last one.
    EXPECT_STREQ(editor->GetRecordText(), "--fifth row");

    // OnOK switches to the map here instead of closing the editor.
    editor->OnOK();
    RawEditorButtonStates map = editor->GetButtonStates();
    EXPECT_STREQ(map.mapButtonText, "Hide Map");
    EXPECT_FALSE(map.editVisible || map.insertLsVisible || map.saveVisible || map.undoVisible);
}

TEST_F(RawFileEditor, RowsAlternateWhiteAndTint)
{
    EXPECT_EQ(CRawFileEditorDlg::GetRowBackground(0), 0xFFFFFFu);
    // A COLORREF keeps red in the lowest byte and blue in the third, so the FF at the front is the
    // blue part.
    EXPECT_EQ(CRawFileEditorDlg::GetRowBackground(1), 0xFFF5F5u); // RGB 245, 245, 255
    EXPECT_EQ(CRawFileEditorDlg::GetRowBackground(4), 0xFFFFFFu);
}

TEST_F(RawFileEditor, TheBacksightIsTheNearestBkAbove)
{
    LoadFile({ "BK,OP1,BP2", "SS,OP1,FP3", "BK,OP4,BP5", "SS,OP4,FP6" });
    EXPECT_STREQ(editor->FindBacksightRecord(1), "BK,OP1,BP2");
    EXPECT_STREQ(editor->FindBacksightRecord(3), "BK,OP4,BP5");
    // The search begins with the given row itself: row 2 is a BK record and is its own answer, not
    // the one at row 0.
    EXPECT_STREQ(editor->FindBacksightRecord(2), "BK,OP4,BP5");
    LoadFile({ "--no setup" });
    EXPECT_STREQ(editor->FindBacksightRecord(0), "");
}

TEST_F(RawFileEditor, TheNoteWithoutTheEditorIsCutVisiblyWhenTooLong)
{
    // The editor loads nothing here; StoreRawNote works on the file in use.
    CString path = UseRawFile("note.raw");
    EXPECT_EQ(editor->StoreRawNote("morning check"), 1);
    EXPECT_TRUE(shown.empty());
    // Of the 1500 characters 1021 are kept, which with the two hyphens makes a full record of
    // 1023. The result is still 1, so only the box tells of the cut.
    EXPECT_EQ(editor->StoreRawNote(CString(std::string(1500, 'x'))), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("only its first 1021 characters were stored"), -1);
    EXPECT_STREQ(shown[0].caption, "Raw File Note");
    std::vector<std::string> expected = { "--morning check", "--" + std::string(1021, 'x') };
    EXPECT_EQ(Lines(path), expected);
}

} // namespace kw_raw_file_editor_test
using namespace kw_raw_file_editor_test;
