// The raw file editor as the crew uses it: opened modeless, rows picked by
// click and arrow keys, edits started and saved through the buttons, the
// record box that keeps one line and no more than a record holds, the map
// area, closing and the note prompt. Pictures: raw_editor_*.png.
#include "mapview/tests/MapTestSupport.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "platform/scene/Scene.h"
#include "platform/base/PathUtil.h"
#include "records/CRawFileEditorDlg.h"
#include "records/tests/WindowFixture.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <set>

namespace kw_raw_file_editor_window_test {

// Tests address these records by zero-based grid row: row 2 is the LS record and row 5 the last
// one. The strings carry no line end; Open adds CR LF to each.
const std::vector<std::string> kSixWindow
    = { "JB,NMFIELDDAY", "--first", "LS,HI1.500,HR2.000", "--second", "--third", "--fifth row" };

// The helpers work on the window behind `editor`, which is null until Open has run, so a test
// calls Open before Box, Item, ClickRow or Type.
class RawFileEditorWindow : public WindowFixture {
protected:
    // Writes the raw file, then shows and loads the editor as the program's
    // command does.
    CString Open(const std::vector<std::string>& records, const char* name = "edit.raw")
    {
        std::string bytes;
        for (const std::string& record : records)
            bytes += record + "\r\n";
        // The bytes must be on disk before UseRawFile opens that name: it keeps a file that exists
        // and would otherwise start an empty one.
        WriteBytes(PathOf(name), bytes);
        CString path = UseRawFile(name);
        editor = app->GetMainFrame()->GetRawFileEditor();
        editor->ShowModeless(1);
        editor->LoadRawFile();
        UiPumpUntilIdle();
        // Boxes recorded while opening are dropped, so a later check that `shown` holds one entry
        // counts only what the test itself caused.
        shown.clear();
        return path;
    }

    HWND Box() { return editor->GetRecordBox().GetSafeHwnd(); }
    CString BoxText() { return TextOf(Box()); }
    // Asks the window's own style bit rather than the editor's state, so it tells whether the box
    // would really take typing.
    bool BoxReadOnly() { return (editor->GetRecordBox().GetStyle() & ES_READONLY) != 0; }
    CWnd* Item(UINT id) { return editor->GetDlgItem(id); }

    // Finds the row's cell on screen and clicks 10 pixels in from its left edge, halfway down. A
    // failed ASSERT here leaves only this helper: the test is marked failed but runs on with the
    // old selection.
    void ClickRow(int row)
    {
        CRect cell;
        ASSERT_TRUE(editor->GetGrid().GetCellRect(row, 0, &cell));
        UiClick(editor->GetGrid().GetSafeHwnd(), cell.left + 10, cell.CenterPoint().y);
        UiPumpUntilIdle();
    }

    // Replaces the record box's text as typing over a selection would.
    void Type(const char* text)
    {
        // SetSel(0, -1) selects the whole text, so ReplaceSel swaps all of it. With an empty
        // selection it would insert at the caret instead, which the line break test makes use of.
        editor->GetRecordBox().SetSel(0, -1);
        editor->GetRecordBox().ReplaceSel(text);
        UiPumpUntilIdle();
    }

    // Not owned here. Each Open fetches it again, which matters where a test replaces `app`: the
    // pointer got through the former one must not be used.
    CRawFileEditorDlg* editor = nullptr;
};

TEST_F(RawFileEditorWindow, OpensOnTheLastRecordReadOnly)
{
    struct Case {
        bool handHeld;
        const char* picture;
    };
    for (Case c : { Case { true, "raw_editor_handheld.png" }, Case { false, "raw_editor_desktop.png" } }) {
        // The old application goes before the new one is built. Assigning the make_unique result
        // alone would construct the second while the first was still alive.
        app.reset();
        app = std::make_unique<CKestrelwickApp>();
        // A new application knows neither the database nor the document, so the wiring is
        // repeated, and `raw` is fetched again because it pointed into the old one.
        app->SetPointDatabase(database.get());
        app->SetProjectDoc(&document);
        raw = app->GetRawFile();
        // The desktop form is what a new application gives here, so only the hand-held pass sets
        // anything, and it does so before the window opens.
        if (c.handHeld)
            UseHandHeld();
        Open(kSixWindow, c.handHeld ? "hand.raw" : "desk.raw");
        SCOPED_TRACE(c.picture);

        EXPECT_EQ(editor->GetGrid().GetRowCount(), 6);
        EXPECT_EQ(editor->GetGrid().GetColumnCount(), 1);
        // Without a header row, grid row n is record n of the file counted from zero, which
        // ClickRow and the row checks rely on.
        EXPECT_EQ(editor->GetGrid().GetFixedRowCount(), 0);
        EXPECT_EQ(editor->GetGrid().GetColumnWidth(0), c.handHeld ? 1024 : 1600);
        EXPECT_EQ(editor->GetGrid().GetFocusCell().row, 5);
        EXPECT_STREQ(BoxText(), "--fifth row");
        EXPECT_TRUE(BoxReadOnly());
        for (UINT id : { 1015u, 1017u, 2714u, 2715u })
            EXPECT_TRUE(Visible(Item(id))) << id;
        // 1601 and 2384 are Save and Undo, which appear while a record is being edited; 2611 is
        // the map area, which waits for Show Map.
        EXPECT_FALSE(Visible(Item(1601)));
        EXPECT_FALSE(Visible(Item(2384)));
        EXPECT_FALSE(Visible(Item(2611)));
        EXPECT_STREQ(TextOf(Item(2714)->GetSafeHwnd()), "Insert Note Record"); // landscape: the long text
        EXPECT_STREQ(TextOf(editor->GetButton1()->GetSafeHwnd()), "Show Map");
        EXPECT_STREQ(TextOf(editor->GetButton2()->GetSafeHwnd()), "Close");
        EXPECT_STREQ(TextOf(editor->GetButton3()->GetSafeHwnd()), "Reprocess File");
        EXPECT_FALSE(Enabled(editor->GetButton3()));
        EXPECT_STREQ(editor->CXGDialog::GetCaption(), "Raw File Editor");
        EXPECT_TRUE(UiRenderWindowToPng(editor->GetSafeHwnd(), PicturePath(c.picture).c_str()));
        // The windows go while the application that supplied the editor still exists; the next
        // pass begins by destroying it.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

TEST_F(RawFileEditorWindow, PortraitTakesTheShortNoteTexts)
{
    // The argument is the landscape flag, so false means portrait; left out, it means landscape.
    UseHandHeld(false);
    Open(kSixWindow);
    EXPECT_STREQ(TextOf(Item(2714)->GetSafeHwnd()), "Insert Note");
    EXPECT_STREQ(TextOf(Item(2715)->GetSafeHwnd()), "Append Note");
    EXPECT_TRUE(UiRenderWindowToPng(editor->GetSafeHwnd(), PicturePath("raw_editor_portrait.png").c_str()));
}

TEST_F(RawFileEditorWindow, AClickOrAnArrowKeyShowsThatRecord)
{
    UseHandHeld();
    Open(kSixWindow);
    ClickRow(2);
    EXPECT_EQ(editor->GetSelectedRow(), 2);
    EXPECT_STREQ(BoxText(), "LS,HI1.500,HR2.000");

    // The key press names no window and goes to whichever has the focus, so the grid is given it
    // first. Up then moves from row 2 to row 1.
    editor->GetGrid().SetFocus();
    UiKeyPress(VK_UP);
    UiPumpUntilIdle();
    EXPECT_EQ(editor->GetSelectedRow(), 1);
    EXPECT_STREQ(BoxText(), "--first");
}

TEST_F(RawFileEditorWindow, AnEditSavedThroughTheButtonsWritesNoteRecordAndBackup)
{
    UseHandHeld();
    CString path = Open(kSixWindow);
    // Read before the edit, because the backup is compared with the whole file as it stood then.
    const std::string original = Content(path);
    ClickRow(2);
    Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);

    // While editing: Save and Undo instead of the four, the grid and the
    // bottom buttons held.
    EXPECT_FALSE(BoxReadOnly());
    EXPECT_TRUE(Visible(Item(1601)) && Visible(Item(2384)));
    EXPECT_FALSE(Visible(Item(1015)) || Visible(Item(2715)));
    EXPECT_FALSE(Enabled(&editor->GetGrid()));
    EXPECT_FALSE(Enabled(editor->GetButton1()) || Enabled(editor->GetButton2()));
    // Starting an edit moves the focus into the box, so the crew can type without tapping it
    // first.
    EXPECT_EQ(::GetFocus(), Box());
    EXPECT_TRUE(UiRenderWindowToPng(editor->GetSafeHwnd(), PicturePath("raw_editor_editing.png").c_str()));

    Type("LS,HI1.600,HR2.000");
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    ASSERT_EQ(shown.size(), 1u);
    // The question counts rows from one: grid row 2 is "row 3" to the crew. No answer is queued
    // here, so the box gets the default reply, which is Yes.
    EXPECT_EQ(shown[0].text, "Raw file edited at row 3.\r\nPress Yes to Save changes, No to cancel changes");
    EXPECT_EQ(shown[0].caption, "Raw File Editor");

    // The old record is kept as a note directly in front of the changed one. One line is replaced
    // by two, so six records become seven and the later ones move down by one.
    std::vector<std::string> expected = { "JB,NMFIELDDAY", "--first", "--Edited Next Line: LS,HI1.500,HR2.000",
        "LS,HI1.600,HR2.000", "--second", "--third", "--fifth row" };
    EXPECT_EQ(Lines(path), expected);
    EXPECT_EQ(Content(PathOf("edit_bak1.raw")), original);
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 7);
    EXPECT_TRUE(BoxReadOnly());
    EXPECT_TRUE(Enabled(&editor->GetGrid()));
    EXPECT_TRUE(Enabled(editor->GetButton3())); // reprocess offered after an edit
}

// Covers both ways out of an edit without saving: Undo, and No to the save question. Each ends the
// edit and leaves the file as it was.
TEST_F(RawFileEditorWindow, UndoAbandonsTheEditAndNoWritesNothing)
{
    UseHandHeld();
    CString path = Open(kSixWindow);
    const std::string before = Content(path);
    ClickRow(3);
    Press(editor, CRawFileEditorDlg::IDC_INSERT_NOTE);
    Type("not wanted");
    Press(editor, CRawFileEditorDlg::IDC_UNDO_CHANGES);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_STREQ(BoxText(), "--second");

    ClickRow(3);
    Press(editor, CRawFileEditorDlg::IDC_INSERT_NOTE);
    Type("declined");
    // Queues No for the next box in place of the default Yes.
    answers = { IDNO };
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(Content(path), before);
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 6);
    // Asking is not enough to make a backup; after No there is none.
    EXPECT_FALSE(FileExists(PathOf("edit_bak1.raw")));
}

// The save question rewrites the raw file on Yes: the real box opens on No,
// so Enter on it keeps the file as it was (and no backup is made).
TEST_F(RawFileEditorWindow, EnterOnTheSaveQuestionKeepsTheRawFile)
{
    UseHandHeld(false);
    CString path = Open(kSixWindow);
    const std::string before = Content(path);
    ClickRow(2);
    Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);
    Type("LS,HI9.999,HR2.000");
    // The box as drawn, not a script: the key must meet its buttons.
    boxes.Restore();
    // Passing null takes the installed handler out and returns it. Both results are kept so that
    // they can be put back after the press.
    MessageBoxHandler script = SetMessageBoxHandler(nullptr);
    MessageBoxHandler presenter = SetMessageBoxPresenter(nullptr);
    InstallMessageDlgPresenter();
    CString asked;
    CString focused;
    // Has to be set up before Save is pressed: the question is modal, so Press comes back only
    // after this callback has closed it. The strings it fills are captured by reference and
    // outlive the box.
    WhenDialogWith(CMessageDlg::IDC_PROMPT, [&](HWND question) {
        // The message may stand in either the short prompt or the long text control, so the two
        // are read as one string.
        asked = TextOf(::GetDlgItem(question, CMessageDlg::IDC_PROMPT))
            + TextOf(::GetDlgItem(question, CMessageDlg::IDC_LONG_TEXT));
        // The focus is read before the key is sent, because Enter closes the box and its buttons
        // go with it.
        focused = TextOf(::GetFocus());
        UiKeyPress(VK_RETURN);
    });
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    // Put back in the reverse order of removal: handler and presenter first, then the recorder,
    // which was the first to be taken out.
    SetMessageBoxHandler(std::move(script));
    SetMessageBoxPresenter(std::move(presenter));
    boxes.Install(IDYES);
    EXPECT_NE(asked.Find("Press Yes to Save changes"), -1) << asked;
    EXPECT_STREQ(focused, "No");
    EXPECT_EQ(Content(path), before);
    EXPECT_FALSE(FileExists(PathOf("edit_bak1.raw")));
    EXPECT_FALSE(editor->IsEditing());
}

TEST_F(RawFileEditorWindow, LineBreaksPastedIntoTheBoxLeaveOneLine)
{
    UseHandHeld();
    Open(kSixWindow);
    Press(editor, CRawFileEditorDlg::IDC_APPEND_NOTE);
    editor->GetRecordBox().ReplaceSel("one\r\ntwo\nthree");
    UiPumpUntilIdle();
    EXPECT_STREQ(BoxText(), "onetwothree");
    int start = 0;
    int end = 0;
    editor->GetRecordBox().GetSel(start, end);
    // 3 + 3 + 5 characters are left once the breaks are gone.
    EXPECT_EQ(end, 11); // the caret stays at the end
    EXPECT_STREQ(editor->GetRecordText(), "onetwothree");

    // A break pasted in the middle keeps the caret after the pasted text.
    editor->GetRecordBox().SetSel(3, 3);
    editor->GetRecordBox().ReplaceSel("\r\nX");
    UiPumpUntilIdle();
    EXPECT_STREQ(BoxText(), "oneXtwothree");
    editor->GetRecordBox().GetSel(start, end);
    // The paste is three characters long, but only X stays, so the caret goes from 3 to 4; neither
    // 6, which would count the removed break, nor 11, the old end.
    EXPECT_EQ(end, 4);
}

TEST_F(RawFileEditorWindow, ANoteLongerThanARecordIsRefusedVisibly)
{
    UseHandHeld();
    CString path = Open(kSixWindow);
    const std::string before = Content(path);
    Press(editor, CRawFileEditorDlg::IDC_APPEND_NOTE);
    // This limit governs what is typed or pasted into the box, so the 1100 characters that follow
    // are cut to 1023.
    EXPECT_EQ(editor->GetRecordBox().GetLimitText(), 1023u);
    Type(std::string(1100, 'n').c_str());
    EXPECT_EQ(BoxText().GetLength(), 1023);

    // With its hyphens the note no longer fits: refused, the edit stays.
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    // The two hyphens that make the text a note count as well: 1023 + 2 = 1025. The refusal is the
    // only box shown, so the save question was not asked.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("1025 characters long; a raw record holds at most 1023"), -1);
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_EQ(Content(path), before);

    // The longest note that fits: 1021 characters and two hyphens make exactly 1023.
    Type(std::string(1021, 'n').c_str());
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    EXPECT_EQ(Lines(path).back(), "--" + std::string(1021, 'n'));
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 7);
    // The appended note is the new last row, and the selection moves to it.
    EXPECT_EQ(editor->GetGrid().GetFocusCell().row, 6);
}

// A line longer than a record (the crew's long note, whose part past a
// record's length reads like a point record) is one row, shown whole, and
// goes back into the file as it was when another edit is saved, as does a
// line of bytes that are not text; the reprocess offered after the edit
// takes no point from them.
TEST_F(RawFileEditorWindow, ALineLongerThanARecordStaysOneLine)
{
    UseHandHeld();
    // Two hyphens and 1021 letters fill exactly 1023 characters, so the SP text begins just where
    // a reader that cut lines at a record's length would start a new record.
    const std::string longNote = "--" + std::string(1021, 'n') + "SP,PN666,N 5.0000,E 5.0000,EL5.0000,--TAIL";
    // The zero byte hides a second point record from code that treats the line as a C string. The
    // closing CR, followed by the CR LF that Open adds, must stay part of the line.
    const char junkBytes[] = "--bin\x01\0SP,PN667,N 5.0000,E 5.0000,EL5.0000\r";
    // The length is given because building from the pointer alone would stop at the inner zero
    // byte. The 1 taken off is the literal's own terminator.
    const std::string junk(junkBytes, sizeof junkBytes - 1);
    const std::vector<std::string> records = { "JB,NMFIELDDAY", longNote, junk, "LS,HI1.500,HR2.000", "--after" };
    CString path = Open(records);
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 5);
    ClickRow(1);
    // The limit on typed text does not cut what the editor itself puts in the box.
    EXPECT_EQ(BoxText().str(), longNote);

    ClickRow(3);
    Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);
    Type("LS,HI1.600,HR2.000");
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    const std::vector<std::string> expected = { "JB,NMFIELDDAY", longNote, junk,
        "--Edited Next Line: LS,HI1.500,HR2.000", "LS,HI1.600,HR2.000", "--after" };
    EXPECT_EQ(Lines(path), expected);
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 6);

    ASSERT_TRUE(Enabled(editor->GetButton3()));
    UiClickCenter(editor->GetButton3()->GetSafeHwnd());
    UiPumpUntilIdle();
    // 666 and 667 occur only in the tail of the long note and behind the zero byte, so finding
    // either point would mean that its line had been split.
    EXPECT_EQ(database->FindPoint("666"), nullptr);
    EXPECT_EQ(database->FindPoint("667"), nullptr);
    EXPECT_EQ(Lines(path), expected);
}

// The note an edit writes names the record as it was, cut to one record
// ("...") where the two would not fit one; the long line itself is saved
// only once shortened, and the refusal says why.
TEST_F(RawFileEditorWindow, TheNoteOfAnEditStaysOneRecord)
{
    UseHandHeld();
    // 1012 characters fit a record, but the 20 of "--Edited Next Line: " in front make 1032, so
    // the note of this edit has to be cut.
    const std::string nearlyFull = "--" + std::string(1010, 'm');
    const std::string longNote = "--" + std::string(1100, 'n');
    CString path = Open({ "JB,NMFIELDDAY", nearlyFull, longNote });
    const std::string before = Content(path);

    ClickRow(2);
    Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);
    // Saved without typing, so the box still holds the 1102 characters that were loaded; the
    // length is checked again on saving.
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().text.Find("1102 characters long; a raw record holds at most 1023"), -1);
    EXPECT_EQ(Content(path), before);
    // The refusal leaves the edit open and the grid disabled, so without this Undo the click on
    // row 1 would have no effect.
    Press(editor, CRawFileEditorDlg::IDC_UNDO_CHANGES);

    ClickRow(1);
    Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);
    Type("--shortened");
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    const std::string note = "--Edited Next Line: " + nearlyFull;
    const std::vector<std::string> expected
        = { "JB,NMFIELDDAY", note.substr(0, 1020) + "...", "--shortened", longNote };
    EXPECT_EQ(Lines(path), expected);
}

TEST_F(RawFileEditorWindow, RecordsWrittenWhileTheEditorIsOpenAreKept)
{
    UseHandHeld();
    CString path = Open(kSixWindow);
    ClickRow(2);
    Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);
    Type("LS,HI1.550,HR2.000");
    // A measurement stores a point while the crew edits.
    raw->WriteNote("measured while open");
    // The first Save finds that the file has grown. It writes no edit, loads the new record into
    // the grid and leaves the edit open with its typed text.
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("New records were written"), -1);
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 7);
    EXPECT_STREQ(BoxText(), "LS,HI1.550,HR2.000");

    // With the grid up to date the second Save goes through. Seven records and the note of the
    // edit make eight, and the late record stays last.
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    std::vector<std::string> expected = { "JB,NMFIELDDAY", "--first", "--Edited Next Line: LS,HI1.500,HR2.000",
        "LS,HI1.550,HR2.000", "--second", "--third", "--fifth row", "--measured while open" };
    EXPECT_EQ(Lines(path), expected);
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 8);
}

TEST_F(RawFileEditorWindow, TheLayoutFollowsTheMapButton)
{
    struct Case {
        bool landscape;
    };
    for (Case c : { Case { true }, Case { false } }) {
        SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
        UseHandHeld(c.landscape);
        Open(kSixWindow, c.landscape ? "wide.raw" : "tall.raw");
        const HWND dlg = editor->GetSafeHwnd();
        CRect client;
        editor->GetClientRect(&client);
        const int w = client.Width();
        // The working area is the client height less 20 pixels at the top and 32 for the bottom
        // buttons, so it ends at 20 + h.
        const int h = client.Height() - 20 - 32;
        const int x0 = 1;
        const int y0 = 21;

        // Map hidden: the button row, the record box, the grid below.
        EXPECT_EQ(RectIn(Item(1015)->GetSafeHwnd(), dlg), CRect(x0, y0, x0 + w / 4 - 1, y0 + 32));
        EXPECT_EQ(RectIn(Item(2714)->GetSafeHwnd(), dlg).left, x0 + 2 * (w / 4));
        // The right edge is fixed at w - 1 rather than built from quarters, so the last button
        // takes up what w / 4 rounds off.
        EXPECT_EQ(RectIn(Item(2715)->GetSafeHwnd(), dlg).right, w - 1);
        EXPECT_EQ(RectIn(Box(), dlg), CRect(x0, y0 + 33, x0 + w - 4, y0 + 67));
        const int bottom = 20 + h; // above the bottom buttons
        // A rectangle's bottom edge is exclusive, so the grid may start where the box ends:
        // buttons from 21 to 53, box from 54 to 88, grid from 88.
        EXPECT_EQ(RectIn(editor->GetGrid().GetSafeHwnd(), dlg), CRect(x0, y0 + 67, x0 + w - 2, bottom));

        UiClickCenter(editor->GetButton1()->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_TRUE(editor->IsMapShown());
        EXPECT_STREQ(TextOf(editor->GetButton1()->GetSafeHwnd()), "Hide Map");
        EXPECT_TRUE(Visible(Item(2611)));
        EXPECT_FALSE(Visible(editor->GetDlgItem(CRawFileEditorDlg::IDC_RECORD)));
        for (UINT id : { 1015u, 1017u, 2714u, 2715u, 1601u, 2384u })
            EXPECT_FALSE(Visible(Item(id))) << id;
        const CRect grid = RectIn(editor->GetGrid().GetSafeHwnd(), dlg);
        const CRect map = RectIn(Item(2611)->GetSafeHwnd(), dlg);
        if (c.landscape) {
            // Side by side, each about half the width. With w = 320 the grid spans 1 to 161 and
            // the map 163 to 319.
            EXPECT_EQ(grid, CRect(x0, y0, x0 + w / 2, y0 + h - 2));
            EXPECT_EQ(map, CRect(x0 + w / 2 + 2, y0, x0 + w / 2 + 2 + w / 2 - 4, y0 + h - 2));
        } else {
            EXPECT_EQ(grid, CRect(x0, y0, x0 + w - 1, y0 + h / 2));
            EXPECT_EQ(map.top, y0 + h / 2 + 1);
            // The terms cancel to bottom - 2, so the map ends two pixels above the bottom buttons
            // whatever h is.
            EXPECT_EQ(map.bottom, y0 + h / 2 + 1 + bottom - y0 - h / 2 - 3);
        }
        // The selected last record is whole in the smaller grid, above its
        // scroll bar.
        CGridCtrl& g = editor->GetGrid();
        EXPECT_EQ(g.GetFocusCell().row, 5);
        CRect cell, inside;
        ASSERT_TRUE(g.GetCellRect(5, 0, &cell));
        g.GetClientRect(&inside);
        EXPECT_GE(cell.top, inside.top);
        EXPECT_LE(cell.bottom, inside.bottom);
        EXPECT_TRUE(UiRenderWindowToPng(
            dlg, PicturePath(c.landscape ? "raw_editor_map.png" : "raw_editor_map_portrait.png").c_str()));

        UiClickCenter(editor->GetButton1()->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_FALSE(editor->IsMapShown());
        EXPECT_TRUE(Visible(Item(1015)));
        // Destroyed so that the next pass opens the editor afresh in the other orientation.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

TEST_F(RawFileEditorWindow, CloseHidesRestoresThePointIdAndKeepsTheReprocessOffer)
{
    UseHandHeld();
    Open(kSixWindow);
    // The point ID when the editor is shown comes back when it closes.
    app->GetSetupManager()->SetNextPointIdText("1001");
    // Loaded again because Open had already run when the ID became 1001; this load makes 1001 the
    // one to restore.
    editor->LoadRawFile();
    UiPumpUntilIdle();
    ClickRow(2);
    Press(editor, CRawFileEditorDlg::IDC_INSERT_LS);
    EXPECT_STREQ(BoxText(), "LS,HI1.500,HR2.000");
    Type("LS,HI1.700,HR2.000");
    Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
    ASSERT_TRUE(Enabled(editor->GetButton3()));

    // The ID changes while the editor is open, so the check after closing can tell a restored 1001
    // from a value merely left alone.
    app->GetSetupManager()->SetNextPointIdText("2040");
    UiClickCenter(editor->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(Visible(editor));
    // Closing hides the window and empties its lines, so showing it again needs another
    // LoadRawFile.
    EXPECT_EQ(editor->GetLineCount(), 0);
    CString current;
    app->GetSetupManager()->GetCurrentPointIdText(current);
    EXPECT_STREQ(current, "1001");

    editor->ShowModeless(1);
    editor->LoadRawFile();
    UiPumpUntilIdle();
    EXPECT_TRUE(Visible(editor));
    // The insertion added two lines to the six, where an edit adds one.
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 8);
    EXPECT_TRUE(Enabled(editor->GetButton3()));
    UiClickCenter(editor->GetButton3()->GetSafeHwnd());
    UiPumpUntilIdle();
    // Reprocessing settles the edit: the flag that outlived the closing is cleared and the button
    // is disabled again.
    EXPECT_FALSE(editor->IsReprocessNeeded());
    EXPECT_FALSE(Enabled(editor->GetButton3()));
}

TEST_F(RawFileEditorWindow, OddRowsAreTinted)
{
    UseHandHeld();
    Open(kSixWindow);
    CGridCtrl& grid = editor->GetGrid();
    // The last rows are scrolled into view; row 5 is selected.
    CRect even;
    CRect odd;
    ASSERT_TRUE(grid.GetCellRect(4, 0, &even));
    ASSERT_TRUE(grid.GetCellRect(3, 0, &odd));
    const HWND hwnd = grid.GetSafeHwnd();
    // The pixel at x = 200 must be background and not text, which holds because rows 3 and 4 have
    // short records. Row 5 would show the selection's colour.
    EXPECT_EQ(UiRenderedPixel(hwnd, 200, even.CenterPoint().y), RGB(255, 255, 255));
    EXPECT_EQ(UiRenderedPixel(hwnd, 200, odd.CenterPoint().y), RGB(245, 245, 255));
}

TEST_F(RawFileEditorWindow, TheNotePromptWritesANoteWithoutTheEditorWindow)
{
    CString path = UseRawFile("note.raw");
    CRawFileEditorDlg* noteEditor = app->GetMainFrame()->GetRawFileEditor();
    UINT limit = 0;
    std::string caption;
    WhenDialogWith(CMessageDlg::IDC_TEXT, [&](HWND dlg) {
        limit = static_cast<UINT>(::SendMessage(::GetDlgItem(dlg, CMessageDlg::IDC_TEXT), EM_GETLIMITTEXT, 0, 0));
        // 0xFFFF is -1 as a 16-bit ID, the usual one for static text, so this finds the prompt's
        // label.
        caption = std::string(TextOf(::GetDlgItem(dlg, 0xFFFF)));
        UiRenderWindowToPng(dlg, PicturePath("raw_note_prompt.png").c_str());
        ::SetDlgItemText(dlg, CMessageDlg::IDC_TEXT, "crew changed");
        UiClickCenter(::GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(noteEditor->RunRawNoteDlg(), 1);
    EXPECT_EQ(Lines(path), std::vector<std::string> { "--crew changed" });
    EXPECT_EQ(limit, static_cast<UINT>(CRawFileEditorDlg::kMaxNoteTextLength));
    EXPECT_EQ(caption, "Raw File Note");
    // The prompt is a dialog of its own; the editor's window was not created for it.
    EXPECT_EQ(noteEditor->GetSafeHwnd(), nullptr);

    WhenDialogWith(CMessageDlg::IDC_TEXT, [](HWND dlg) {
        ::SetDlgItemText(dlg, CMessageDlg::IDC_TEXT, "not stored");
        UiClickCenter(::GetDlgItem(dlg, IDCANCEL));
    });
    // Cancel returns 0 and leaves the file with the one note from before.
    EXPECT_EQ(noteEditor->RunRawNoteDlg(), 0);
    EXPECT_EQ(Lines(path).size(), 1u);
}

} // namespace kw_raw_file_editor_window_test
using namespace kw_raw_file_editor_window_test;

namespace kw_raw_file_editor_window_test {

// The editor beside a map: a project view window with the map view on it
// and three stored points, the setup and a shot between them.
class RawFileEditorMap : public RawFileEditorWindow {
protected:
    void SetUp() override
    {
        // The base comes first, since the map view and the stored points need its application and
        // database.
        RawFileEditorWindow::SetUp();
        WNDCLASS wc {};
        wc.lpfnWndProc = MapTestWindowProc;
        wc.lpszClassName = "KwRawEditorMapView";
        // The result is not checked: a class name that is already registered still serves
        // CreateWindowEx.
        RegisterClass(&wc);
        HWND window = CreateWindowEx(0, "KwRawEditorMapView", "map", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
            nullptr, nullptr, nullptr, nullptr);
        MakeCodingBarWindow(app.get(), window);
        app->SetReady(1);
        view = app->CreateMapView(window);
        Store(Point("1", 1000.0, 1000.0, 100.0));
        Store(Point("2", 1100.0, 1000.0, 100.0));
        Store(Point("10", 1000.0, 1010.0, 99.5));
    }

    void TearDown() override
    {
        // The view goes first, while the application that made it still exists; `view` must not be
        // used after this.
        app->DestroyMapView();
        RawFileEditorWindow::TearDown();
    }

    // Items in a segment of the map's work area ("markers/6").
    int WorkareaItems(const char* segment)
    {
        // Returns -1 when the view's own segment cannot be opened, and 0 when the named one is
        // missing or empty. A check for 0 therefore also proves that the map is there.
        if (scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
            return -1;
        int count = 0;
        if (scene_open_segment((std::string("workarea/") + segment).c_str()) != kSceneNoKey) {
            count = scene_show_existence("everything");
            // Segments nest, so each one opened is closed again, the inner first. One left open
            // would make the next relative path start in the wrong place.
            scene_close_segment();
        }
        scene_close_segment();
        return count;
    }

    // The shot agrees with the stored points: from 1 with the backsight to 2 due north, 90 degrees
    // right and 10 level lead to 10, which lies 10 east of 1.
    const std::vector<std::string> kShots = { "BK,OP1,BP2,BS0.00000,BC0.00000",
        "SS,OP1,FP10,AR90.00000,ZE90.00000,SD10.0000,--A", "--note" };
    CNDCView* view = nullptr;
};

TEST_F(RawFileEditorMap, TheSelectedShotIsMarkedAndANoteClearsTheMarks)
{
    UseHandHeld();
    Open(kShots);
    ClickRow(1);
    EXPECT_NE(editor->GetMapWindowKey(), -1);
    EXPECT_GT(WorkareaItems("markers/6"), 0);
    EXPECT_GT(WorkareaItems("constructionlines/98"), 0);
    EXPECT_GT(WorkareaItems("constructionlines/97"), 0); // the setup 1 to 2

    ClickRow(2);
    EXPECT_EQ(WorkareaItems("markers/6"), 0);
    EXPECT_EQ(WorkareaItems("constructionlines/98"), 0);

    // The shot is selected again because the note had cleared the marks, and the check after
    // closing needs marks to be removed.
    ClickRow(1);
    UiClickCenter(editor->GetButton1()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(editor->GetSafeHwnd(), PicturePath("raw_editor_map_marks.png").c_str()));
    UiClickCenter(editor->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(WorkareaItems("markers/6"), 0); // closing takes the marks away
}

// Distinct colours over the map area as painted; a blank area has one.
size_t ColoursIn(HWND area)
{
    CRect rect;
    ::GetClientRect(area, &rect);
    std::set<COLORREF> colours;
    // Samples every second pixel in both directions, a quarter of the area; a vertical line one
    // pixel wide on an odd column would be missed.
    for (int y = 0; y < rect.Height(); y += 2)
        for (int x = 0; x < rect.Width(); x += 2)
            colours.insert(UiRenderedPixel(area, x, y));
    return colours.size();
}

TEST_F(RawFileEditorMap, TheMapAreaShowsTheMap)
{
    UseHandHeld();
    Open(kShots);
    ClickRow(1);
    UiClickCenter(editor->GetButton1()->GetSafeHwnd());
    UiPumpUntilIdle();
    const HWND area = Item(CRawFileEditorDlg::IDC_MAP_AREA)->GetSafeHwnd();
    ASSERT_TRUE(Visible(Item(CRawFileEditorDlg::IDC_MAP_AREA)));

    // The main map's redraw paints the area too.
    view->Update(1);
    EXPECT_GT(ColoursIn(area), 1u);
    EXPECT_TRUE(UiRenderWindowToPng(editor->GetSafeHwnd(), PicturePath("raw_editor_map_area.png").c_str()));

    // The area painting on its own, with no map redraw, shows the map again.
    ::InvalidateRect(area, nullptr, TRUE);
    ::UpdateWindow(area);
    // UpdateWindow paints before it returns, so these colours come from the area's own painting.
    EXPECT_GT(ColoursIn(area), 1u);
    EXPECT_TRUE(view->PaintPreviewWindow(area));
    // Only a window set up to show the map is painted; for another one, here the editor itself,
    // the call reports false.
    EXPECT_FALSE(view->PaintPreviewWindow(editor->GetSafeHwnd()));
}

TEST_F(RawFileEditorMap, AWindowSegmentWhoseWindowIsGoneIsDropped)
{
    UseHandHeld();
    Open(kShots);
    // The key is kept from before the window is destroyed, so that its status can still be asked
    // for afterwards.
    const SceneKey key = editor->GetMapWindowKey();
    ASSERT_NE(key, -1);
    const HWND area = Item(CRawFileEditorDlg::IDC_MAP_AREA)->GetSafeHwnd();
    ::DestroyWindow(area);
    view->Update(1); // must not paint into a window that is gone
    EXPECT_EQ(scene_show_key_status(key), "invalid");
    EXPECT_FALSE(view->PaintPreviewWindow(area));
}

TEST_F(RawFileEditorMap, TheDesktopEditorMarksTheMainMapOnly)
{
    Open(kShots);
    // -1 means that the editor has no map window of its own; the marks still go into the main
    // map's work area.
    EXPECT_EQ(editor->GetMapWindowKey(), -1);
    ClickRow(1);
    EXPECT_GT(WorkareaItems("markers/6"), 0);
}

TEST_F(RawFileEditorMap, ADoubleClickOnTheMapAreaOpensTheFullMap)
{
    UseHandHeld();
    Open(kShots);
    ASSERT_NE(editor->GetMapWindowKey(), -1);
    UiClickCenter(editor->GetButton1()->GetSafeHwnd());
    UiPumpUntilIdle();
    // Taken relative to the editor, because the double click is sent to the editor and carries its
    // client coordinates.
    const CRect area = RectIn(Item(CRawFileEditorDlg::IDC_MAP_AREA)->GetSafeHwnd(), editor->GetSafeHwnd());

    // On the area's edge nothing happens; inside, the full map replaces it.
    editor->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(area.left, area.top + 5));
    UiPumpUntilIdle();
    EXPECT_TRUE(Visible(editor));
    editor->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(area.left + 5, area.top + 5));
    UiPumpUntilIdle();
    EXPECT_FALSE(Visible(editor));
    // The main frame remembers which dialog gave way to the full map, and closing the bar brings
    // that one back.
    EXPECT_EQ(app->GetMainFrame()->GetCloseViewDialog(), editor);

    app->GetMainFrame()->CloseCloseViewBar();
    UiPumpUntilIdle();
    EXPECT_TRUE(Visible(editor));
}

} // namespace kw_raw_file_editor_window_test
using namespace kw_raw_file_editor_window_test;
