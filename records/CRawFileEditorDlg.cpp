/*
 * Runs the raw file editor: a dialog that lists the records of the raw file in a virtual grid,
 * shows the selected one in a text box and on the map, and lets the user change, insert or append
 * one record at a time. Loading has the raw file hand over its lines and keeps a snapshot of the
 * file they came from. Each edit handler stores a target row, a starting text and a mode before
 * BeginEdit unlocks the box. OnSaveChanges then validates the text, compares the file with the
 * snapshot, asks the user and rewrites the file, and EndEdit returns to browsing. While m_editing
 * is set, the handlers for selecting, reprocessing, switching the map and closing do nothing or
 * are disabled.
 */
#include "records/CRawFileEditorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "measure/CSetupManager.h"
#include "platform/scene/Scene.h"
#include "platform/win/Resources.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Setup.h"

#include <cstring>
#include <string>

namespace {

// Both layouts hold the same controls; the layout in OnPaint places them.
DialogTemplate MakeEditorTemplate(UINT id)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 212;
    t.cy = 148;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    auto add = [&](const char* cls, UINT control, int x, int y, int cx, int cy, DWORD style) {
        t.AddItem(cls, "", control, x, y, cx, cy, style);
    };
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    add("Button", CRawFileEditorDlg::IDC_EDIT_RECORD, 1, 14, 52, 20, button);
    add("Button", CRawFileEditorDlg::IDC_INSERT_LS, 54, 14, 52, 20, button);
    add("Button", CRawFileEditorDlg::IDC_INSERT_NOTE, 107, 14, 52, 20, button);
    add("Button", CRawFileEditorDlg::IDC_APPEND_NOTE, 160, 14, 51, 20, button);
    // These two buttons take the same strip as the four above. GetButtonStates never asks for both
    // groups at once, so the overlap is not seen.
    add("Button", CRawFileEditorDlg::IDC_SAVE_CHANGES, 1, 14, 105, 20, button);
    add("Button", CRawFileEditorDlg::IDC_UNDO_CHANGES, 107, 14, 104, 20, button);
    add("Edit", CRawFileEditorDlg::IDC_RECORD, 1, 35, 208, 21,
        WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP);
    add("Static", CRawFileEditorDlg::IDC_MAP_AREA, 1, 57, 208, 68, SS_LEFT);
    add(GRIDCTRL_CLASSNAME, CRawFileEditorDlg::IDC_GRID, 1, 57, 208, 68,
        WS_BORDER | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL);
    return t;
}

DialogTemplate MakeDesktopEditorTemplate()
{
    return MakeEditorTemplate(CRawFileEditorDlg::IDD_DESKTOP);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDesktopEditorTemplate);

DialogTemplate MakeHandHeldEditorTemplate()
{
    return MakeEditorTemplate(CRawFileEditorDlg::IDD_HANDHELD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeHandHeldEditorTemplate);

// Without an application object the desktop layout is assumed. The constructor needs this answer
// to choose a template before any window exists, which is why it is a free function.
bool DesktopLayout()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsDesktopLayout();
}

// The record types that re-coordination interprets; an edit of any other
// type is not checked beyond what the interpreter passes.
constexpr const char* kCheckedTypes[]
    = { "MO", "SP", "OC", "GS", "AP", "BK", "LS", "HA", "VA", "CT", "RP", "SS", "TR", "EP", "CS", "SK", "GK" };

// Compares only the leading characters and respects case: "LS,HI0.000" starts with "LS", and so
// would "LSX". A text shorter than the prefix does not match.
bool StartsWith(const CString& text, const char* prefix)
{
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// A note that starts with "--" matches none of the types, so editing one brings up the message in
// OnEditRecord.
bool IsCheckedType(const CString& line)
{
    for (const char* type : kCheckedTypes)
        if (StartsWith(line, type))
            return true;
    return false;
}

// The breaks are removed and not replaced by a space, so "AB\r\nCD" becomes "ABCD". One record is
// one line of the file; a break left inside would split it in two.
CString WithoutLineBreaks(CString text)
{
    text.Remove('\r');
    text.Remove('\n');
    return text;
}

} // namespace

// The grid callback is static and finds its editor through this pointer. OnInitDialog sets it, and
// the destructor clears it.
CRawFileEditorDlg* CRawFileEditorDlg::s_editor = nullptr;

BEGIN_MESSAGE_MAP(CRawFileEditorDlg, CXGDialog)
ON_NOTIFY(NM_CLICK, CRawFileEditorDlg::IDC_GRID, OnGridClick)
ON_BN_CLICKED(CRawFileEditorDlg::IDC_EDIT_RECORD, OnEditRecord)
ON_BN_CLICKED(CRawFileEditorDlg::IDC_INSERT_LS, OnInsertLsRecord)
ON_BN_CLICKED(CRawFileEditorDlg::IDC_INSERT_NOTE, OnInsertNote)
ON_BN_CLICKED(CRawFileEditorDlg::IDC_APPEND_NOTE, OnAppendNote)
ON_BN_CLICKED(CRawFileEditorDlg::IDC_SAVE_CHANGES, OnSaveChanges)
ON_BN_CLICKED(CRawFileEditorDlg::IDC_UNDO_CHANGES, OnUndoChanges)
// The record box answers EN_UPDATE itself; the change that follows it
// reaches the editor.
ON_EN_UPDATE(CRawFileEditorDlg::IDC_RECORD, OnRecordTextUpdate)
ON_EN_CHANGE(CRawFileEditorDlg::IDC_RECORD, OnRecordTextUpdate)
ON_COMMAND(CRawFileEditorDlg::IDC_REPROCESS, OnReprocessFile)
ON_COMMAND(CRawFileEditorDlg::ID_CLOSE_COMMAND, OnCloseCommand)
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
END_MESSAGE_MAP()

CRawFileEditorDlg::CRawFileEditorDlg()
    : CXGDialog(DesktopLayout() ? IDD_DESKTOP : IDD_HANDHELD, nullptr)
{
}

// The pointer is cleared only if it still names this object, so destroying an older editor does
// not disconnect one that has registered since.
CRawFileEditorDlg::~CRawFileEditorDlg()
{
    if (s_editor == this)
        s_editor = nullptr;
}

bool CRawFileEditorDlg::IsDesktop() const
{
    return DesktopLayout();
}

// Without an application object the answer is portrait.
bool CRawFileEditorDlg::IsLandscape() const
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape();
}

// The result can be null, when there is no application or it has no raw file, so callers test it
// before use.
CRawFile* CRawFileEditorDlg::RawFile()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetRawFile() : nullptr;
}

CString CRawFileEditorDlg::GetCaption() const
{
    return LoadStr(24087, "Raw File Editor");
}

// ------------------------------------------------------------------ lines

int CRawFileEditorDlg::AddLine(std::string_view line)
{
    // The reader ends a line with one line feed; a CR before it is a byte
    // of the line (the file's own CR LF was taken as the line end).
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    // Lines are added at the end in the order they arrive, so an index in m_lines is also the grid
    // row and the row number an edit works with.
    return m_lines.Add(CString(line));
}

// An index outside the list gives an empty string instead of an error, so callers may pass -1, the
// value m_selectedRow has when nothing is selected.
CString CRawFileEditorDlg::GetLine(int index) const
{
    if (index < 0 || index >= GetLineCount())
        return CString();
    return m_lines.GetAt(index);
}

// ----------------------------------------------------- loading, selection

void CRawFileEditorDlg::ReloadLines()
{
    // The list must be emptied first, because AddLine only appends and a second load would
    // otherwise double the records. The snapshot is reset with it, so lines and snapshot describe
    // the same state of the file; it stays at its default if there is no raw file or processing
    // fails.
    m_lines.RemoveAll();
    m_loaded = RawFileSnapshot();
    CRawFile* raw = RawFile();
    if (raw == nullptr)
        return;
    // Processing hands every record to the program's one editor.
    if (raw->Process(CRawFile::kModeEditorLoad, CString(), 1))
        m_loaded = raw->GetEditorLoadSnapshot();
}

void CRawFileEditorDlg::ConfigureGrid()
{
    // The grid keeps no cells: it asks for the rows it draws, so the lines
    // are the one copy of the records however long the file is.
    m_grid.SetVirtualMode(TRUE);
    // In virtual mode the text of each drawn row comes from this callback, which reads m_lines.
    // The row count starts at 0 below and gets its real value in ShowLinesInGrid.
    m_grid.SetCallbackFunc(&CRawFileEditorDlg::GridTextCallback, 0);
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(1);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.ResetSelectedRange();
    m_grid.EnableSelection(TRUE);
    // The one column is made wider than the window so that long records can be read by scrolling
    // sideways.
    m_grid.SetColumnWidth(0, IsDesktop() ? 1600 : 1024);
}

void CRawFileEditorDlg::ShowLinesInGrid(bool selectLast)
{
    if (!HasWindow())
        return;
    // The row count is set before the highlight, since a row just added does not exist for the
    // grid until then. A request for the last row goes before m_selectedRow; with neither, the
    // highlight is removed.
    m_grid.SetRowCount(GetLineCount());
    if (selectLast && GetLineCount() > 0) {
        const int last = GetLineCount() - 1;
        m_grid.HighlightRow(last);
    } else if (m_selectedRow >= 0) {
        m_grid.HighlightRow(m_selectedRow);
    } else {
        m_grid.ResetSelectedRange();
    }
    m_grid.Refresh();
}

// Also works without a window: the lines, the selection and the flags are set in any case, and
// only the steps that touch controls are skipped.
void CRawFileEditorDlg::LoadRawFile()
{
    if (HasWindow())
        ConfigureGrid();
    UpdateButtons();
    // The current point id is put aside before the file is processed. OnCancel hands it back as
    // the next point id when the editor closes.
    if (CKestrelwickApp* app = GetApp())
        app->GetSetupManager()->GetCurrentPointIdText(m_savedPointId);
    ReloadLines();
    // Starts on the newest record. For an empty file this gives 0 - 1 = -1, which means no
    // selection.
    m_selectedRow = GetLineCount() - 1;
    m_recordReadOnly = true;
    m_mapShown = false;
    // The scrolling is left to LayOut, because the grid has its final size only there.
    m_scrollToEndPending = true;
    if (HasWindow()) {
        RequestArrange();
        ShowLinesInGrid(true);
        m_grid.SetFocus();
        m_recordBox.SetReadOnly(TRUE);
        // Moves of the window are remembered from now on.
        m_initialised = 1;
        RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ShowSelectedRecord();
    if (HasWindow())
        UpdateWindow();
}

// A row outside the list becomes -1. During an edit the grid is left alone; the edit itself is not
// affected, as it works with m_row, which was fixed when it began.
void CRawFileEditorDlg::SetSelectedRow(int row)
{
    m_selectedRow = row >= 0 && row < GetLineCount() ? row : -1;
    if (HasWindow() && !m_editing)
        ShowLinesInGrid(false);
}

// Only a selection of exactly one row counts. If the range covers rows 3 to 5, or is not valid,
// m_selectedRow becomes -1 and the edit handlers that need a row do nothing.
void CRawFileEditorDlg::TakeGridSelection()
{
    if (!HasWindow())
        return;
    CCellRange range = m_grid.GetSelectedCellRange();
    const bool oneRow = range.IsValid() && range.GetMinRow() == range.GetMaxRow();
    m_selectedRow = oneRow && range.GetMinRow() < GetLineCount() ? range.GetMinRow() : -1;
}

// This overwrites m_recordText, so it must not run while the user is typing: the grid is disabled
// during an edit, the key handler tests m_editing, and EndEdit clears the flag before calling.
// With no row selected the text and the map stay as they are and only the buttons are refreshed.
void CRawFileEditorDlg::ShowSelectedRecord()
{
    if (m_selectedRow >= 0 && m_selectedRow < GetLineCount()) {
        m_recordText = GetLine(m_selectedRow);
        ShowRecordInBox();
        // The setup the record was measured from is drawn with it on the map.
        m_backsightRecord = FindBacksightRecord(m_selectedRow);
        DrawRecordOnMap();
    }
    UpdateButtons();
}

// UpdateData(FALSE) runs DoDataExchange, which copies m_recordText into the box.
void CRawFileEditorDlg::ShowRecordInBox()
{
    if (HasWindow())
        UpdateData(FALSE);
}

// Searches upwards from the row, the row itself included, for the nearest "BK" line. With such
// lines at rows 2 and 9, row 7 gives the text of row 2. A row past the end is treated as the last
// one; if none is found the result is empty.
CString CRawFileEditorDlg::FindBacksightRecord(int row) const
{
    if (row >= GetLineCount())
        row = GetLineCount() - 1;
    for (int i = row; i >= 0; --i)
        if (StartsWith(m_lines.GetAt(i), "BK"))
            return m_lines.GetAt(i);
    return CString();
}

// The colours are packed with red in the low byte, then green, then blue, so the tint for odd rows
// is a pale blue: red 245, green 245, blue 255.
DWORD CRawFileEditorDlg::GetRowBackground(int row)
{
    constexpr DWORD kWhite = 255u | (255u << 8) | (255u << 16);
    constexpr DWORD kTint = 245u | (245u << 8) | (255u << 16);
    return row % 2 == 0 ? kWhite : kTint;
}

// ---------------------------------------------------------------- editing

void CRawFileEditorDlg::BeginEdit(Mode mode)
{
    // The caller must already have set m_row, m_recordText and m_noteLine, since the box is filled
    // from m_recordText here and the save uses the other two.
    m_editing = true;
    m_mode = mode;
    // TakeRecordText ignores what the box reports as long as this flag is set, so it has to be
    // cleared before the user can type.
    m_recordReadOnly = false;
    if (HasWindow()) {
        UpdateData(FALSE);
        m_recordBox.SetReadOnly(FALSE);
    }
    UpdateButtons();
    if (HasWindow()) {
        m_recordBox.SetFocus();
        // An empty selection at the end of the text puts the caret there, so typing continues the
        // record and does not replace it.
        m_recordBox.SetSel(m_recordText.GetLength(), m_recordText.GetLength());
    }
}

// Every edit finishes here: after a save, an undo, the answer No, or a file changed from outside.
// It writes nothing. The mode is reset to None, so anything that depends on it must be done before
// this call.
void CRawFileEditorDlg::EndEdit()
{
    m_recordReadOnly = true;
    if (HasWindow())
        m_recordBox.SetReadOnly(TRUE);
    // Emptied in case no row is selected: ShowSelectedRecord then loads no text, and the
    // ShowRecordInBox at the end clears what was typed from the box.
    m_recordText.Empty();
    m_editing = false;
    m_mode = Mode::None;
    if (HasWindow())
        ShowLinesInGrid(false);
    ShowSelectedRecord();
    ShowRecordInBox();
}

void CRawFileEditorDlg::OnEditRecord()
{
    if (m_editing || m_selectedRow < 0 || m_selectedRow >= GetLineCount())
        return;
    // The target row is kept apart from the selection, so a later change of m_selectedRow cannot
    // direct the save to another record.
    m_row = m_selectedRow;
    m_recordText = GetLine(m_row);
    // This only informs the user; the edit goes on after the message.
    if (!IsCheckedType(m_recordText)) {
        CMessageDlg box(GetCaption());
        box.ShowContinue(LoadStr(24109,
            "Kestrelwick does not use this record type in the re-coordination process, therefore this "
            "record will not be validated when saving to the raw file."));
    }
    // The note names the record as it was, cut where the two would not fit
    // one record: a longer line would be no record of its own.
    m_noteLine = CRawFile::FitToRecord(LoadStr(24110, "--Edited Next Line: ") + GetLine(m_row));
    BeginEdit(Mode::Edit);
}

void CRawFileEditorDlg::OnInsertLsRecord()
{
    if (m_editing || m_selectedRow < 0 || m_selectedRow >= GetLineCount())
        return;
    m_row = m_selectedRow;
    // This text is used only if no "LS" line stands at or above the row. Otherwise the nearest one
    // is copied as a starting point: with such lines at rows 4 and 10 and row 8 selected, the text
    // of row 4 is offered.
    m_recordText = "LS,HI0.000,HR0.000";
    for (int i = m_row; i >= 0; --i) {
        if (StartsWith(m_lines.GetAt(i), "LS")) {
            m_recordText = m_lines.GetAt(i);
            break;
        }
    }
    m_noteLine = LoadStr(24111, "--Inserted LS Next Line");
    BeginEdit(Mode::InsertLs);
}

void CRawFileEditorDlg::OnInsertNote()
{
    if (m_editing || m_selectedRow < 0 || m_selectedRow >= GetLineCount())
        return;
    // The note will take this row's place and push the selected record down by one. It needs no
    // explaining line, so m_noteLine stays empty.
    m_row = m_selectedRow;
    m_recordText.Empty();
    m_noteLine.Empty();
    BeginEdit(Mode::InsertNote);
}

void CRawFileEditorDlg::OnAppendNote()
{
    if (m_editing)
        return;
    // One past the last row, so no selection is needed and a note can also be appended to an empty
    // file.
    m_row = GetLineCount();
    m_recordText.Empty();
    m_noteLine.Empty();
    BeginEdit(Mode::AppendNote);
}

// All typed text reaches m_recordText through here, so a locked box cannot change it and no line
// break gets in.
void CRawFileEditorDlg::TakeRecordText(const CString& text)
{
    if (m_recordReadOnly)
        return;
    m_recordText = WithoutLineBreaks(text);
}

// The box is multi-line, so Enter or pasted text can bring in line breaks. They are taken out at
// once and the caret is put back where the user had it. If setting the cleaned text causes another
// notification, that call finds no breaks and takes the short way out.
void CRawFileEditorDlg::OnRecordTextUpdate()
{
    if (!HasWindow())
        return;
    int start = 0;
    int end = 0;
    m_recordBox.GetSel(start, end);
    CString text;
    m_recordBox.GetWindowText(text);
    if (text.Find('\r') < 0 && text.Find('\n') < 0) {
        TakeRecordText(text);
        return;
    }
    const bool caretAtEnd = end >= text.GetLength();
    // The breaks before the caret move it back by as many characters.
    const int removedBefore = end - WithoutLineBreaks(text.Left(end)).GetLength();
    CString single = WithoutLineBreaks(text);
    m_recordBox.SetWindowText(single);
    TakeRecordText(single);
    if (caretAtEnd)
        m_recordBox.SetSel(single.GetLength(), single.GetLength());
    else
        m_recordBox.SetSel(start - removedBefore < 0 ? 0 : start - removedBefore, end - removedBefore);
}

// Notes get the leading "--" if the user left it out: "check" becomes "--check", "--check" stays
// as it is, and an empty note becomes "--". Other modes pass the text on without its line breaks
// only.
CString CRawFileEditorDlg::PrepareRecord() const
{
    CString record = WithoutLineBreaks(m_recordText);
    if ((m_mode == Mode::InsertNote || m_mode == Mode::AppendNote) && !StartsWith(record, "--"))
        record = "--" + record;
    return record;
}

// Changes only the list it is given, not m_lines. For an edit at row 5, the record is replaced at
// 5 and then the note inserted at 5, so the note ends at 5 and the record at 6. The record must be
// placed first; after the note went in, m_row would name the note.
void CRawFileEditorDlg::ApplyEdit(const CString& record, CStringArray& lines) const
{
    switch (m_mode) {
    case Mode::InsertLs:
    case Mode::InsertNote:
        lines.InsertAt(m_row, record);
        break;
    case Mode::AppendNote:
        lines.Add(record);
        break;
    case Mode::Edit:
        lines.SetAt(m_row, record);
        break;
    case Mode::None:
        return;
    }
    // The note stands directly before the new or changed record.
    if (m_mode == Mode::Edit || m_mode == Mode::InsertLs)
        lines.InsertAt(m_row, m_noteLine);
}

// Reads the file again after it changed under an open edit. Returns true if the edit stays open,
// to be checked and saved once more, and false if it was dropped.
bool CRawFileEditorDlg::HandleChangedFile(int state)
{
    CMessageDlg box(GetCaption());
    ReloadLines();
    if (HasWindow()) {
        m_grid.SetRowCount(GetLineCount());
        m_grid.Refresh();
    }
    // An appended note belongs at the new end: if the list grew from 10 to 12 lines, the row moves
    // from 10 to 12.
    if (m_mode == Mode::AppendNote)
        m_row = GetLineCount();
    // Equality is allowed because an appended note has its row one past the last line. If the row
    // no longer fits the list that was read, the edit is dropped even though the file is reported
    // as grown.
    if (state == CRawFile::kFileGrown && m_row <= GetLineCount()) {
        // Records are only ever appended, so the edit's row still names the
        // same record; the user sees the new records before saving.
        box.ShowContinue("New records were written to the raw file while the editor was open. They are now "
                         "in the list. Please check the edit and save again.");
        return true;
    }
    box.ShowContinue("The raw file was changed outside the editor since it was loaded. The edit was not "
                     "saved; the file has been read again.");
    // The list may now be shorter, so the selection is moved to its last line, or to -1 if the
    // list is empty, before EndEdit shows the selected record.
    if (m_selectedRow >= GetLineCount())
        m_selectedRow = GetLineCount() - 1;
    EndEdit();
    return false;
}

void CRawFileEditorDlg::OnSaveChanges()
{
    if (!m_editing)
        return;
    CRawFile* raw = RawFile();
    if (raw == nullptr)
        return;
    // The text is read from the box once more, so the save uses what is on the screen even if the
    // last change was not reported.
    if (HasWindow()) {
        CString typed;
        m_recordBox.GetWindowText(typed);
        TakeRecordText(typed);
    }
    CMessageDlg box(GetCaption(), HasWindow() ? this : nullptr);
    CString record = PrepareRecord();

    // A longer text would be cut when written: refuse it, keeping the edit.
    if (record.GetLength() > CRawFileReader::kMaxRecordLength) {
        CString message;
        message.Format("The record is %d characters long; a raw record holds at most %d. Please shorten "
                       "it or select the Undo button.",
            record.GetLength(), CRawFileReader::kMaxRecordLength);
        box.ShowContinue(message);
        if (HasWindow())
            m_recordBox.SetFocus();
        return;
    }

    // The interpreter gets a writable copy, so whatever it does to the buffer, the text that is
    // saved remains the one in record.
    std::string buffer = record.str();
    if (!raw->InterpretRecord(buffer.data(), nullptr)) {
        box.ShowContinue(LoadStr(24107,
            "The edited record does not validate for the prescribed structure. Please correct the record or "
            "select the Undo button."));
        if (HasWindow())
            m_recordBox.SetFocus();
        return;
    }

    // Checked before the question, so the user is not asked to confirm an edit made against an
    // outdated list. The rewrite receives the same snapshot, because the file can still change
    // while the question is open.
    int state = raw->CompareWithSnapshot(m_loaded);
    if (state != CRawFile::kFileUnchanged) {
        HandleChangedFile(state);
        return;
    }

    // Rows count from 0 in the code and from 1 for the user: m_row 5 is shown as row 6.
    CString question;
    question.Format(
        LoadFormatStr(24108, "Raw file edited at row %d.\r\nPress Yes to Save changes, No to cancel changes"),
        m_row + 1);
    // Yes rewrites the raw file, the day's record of what was measured (and
    // an edited observation then recomputes points over the stored ones);
    // No only drops the one line being typed. The box opens on No, so a
    // stray Enter never changes the raw file.
    if (!box.AskBeforeLosing(question)) {
        EndEdit();
        return;
    }

    // The edit is applied to a copy. If the rewrite is refused or fails, m_lines still matches
    // m_loaded and the user can try again without the change being applied twice.
    CStringArray lines = m_lines;
    ApplyEdit(record, lines);
    RawFileSnapshot written;
    int result = raw->RewriteWithBackup(&lines, &m_loaded, &written);
    if (result == CRawFile::kRewriteStale) {
        // A record arrived while the question was open.
        HandleChangedFile(raw->CompareWithSnapshot(m_loaded));
        return;
    }
    if (result != 1) {
        // The raw file has told the user; the edit stays so nothing typed
        // is lost.
        return;
    }
    // Lines and snapshot are replaced together. With the old snapshot left in place, the next save
    // would take this editor's own write for a change from outside.
    m_lines = lines;
    m_loaded = written;
    // Added notes do not call for new coordinates, so the two note modes leave the flag as it was.
    if (m_mode == Mode::Edit || m_mode == Mode::InsertLs)
        m_reprocessNeeded = true;
    // An appended note becomes the selected row. In the other modes the row number stays, so after
    // an edit at row 5 the selection is on the note inserted there, with the changed record below
    // it.
    if (m_mode == Mode::AppendNote)
        m_selectedRow = GetLineCount() - 1;
    if (HasWindow()) {
        // The grid has to know the new row count before it can scroll to an appended row.
        m_grid.SetRowCount(GetLineCount());
        if (m_mode == Mode::AppendNote)
            m_grid.EnsureVisible(m_selectedRow, 0);
    }
    EndEdit();
}

// Drops only the text being typed. A change that was already saved is in the raw file and is not
// taken back.
void CRawFileEditorDlg::OnUndoChanges()
{
    EndEdit();
}

// Not available during an edit. OnSaveChanges sets the flag that enables the button, and it is
// cleared here until the next change that affects coordinates.
void CRawFileEditorDlg::OnReprocessFile()
{
    if (m_editing)
        return;
    if (CRawFile* raw = RawFile())
        raw->Process(CRawFile::kModeRecomputeUpdate, CString(), 1);
    m_reprocessNeeded = false;
    UpdateButtons();
}

// OK does not close the dialog, as the base handler is not called: it switches between the record
// box and the map.
void CRawFileEditorDlg::OnOK()
{
    if (m_editing)
        return;
    m_mapShown = !m_mapShown;
    // This only asks for a new arrangement; LayOut runs in OnPaint. The RedrawWindow below forces
    // that paint at once, so the switch is seen without delay.
    RequestArrange();
    UpdateButtons();
    if (HasWindow())
        RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

// An open edit must be saved or undone first. The window is then hidden and not destroyed, so the
// lines, the selection and the map marks are cleared by hand.
void CRawFileEditorDlg::OnCancel()
{
    if (m_editing)
        return;
    m_lines.RemoveAll();
    m_selectedRow = -1;
    m_recordText.Empty();
    if (HasWindow())
        m_grid.SetRowCount(0);
    ClearMapMarks();
    if (CKestrelwickApp* app = GetApp())
        app->GetSetupManager()->SetNextPointIdText(m_savedPointId);
    if (GetSafeHwnd() != nullptr) {
        HideModeless();
        // Posted and not sent, so this handler finishes before the main window acts on the
        // command.
        if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
            main->PostMessage(WM_COMMAND, ID_MAIN_MENU, 0);
    }
}

void CRawFileEditorDlg::OnCloseCommand()
{
    ClearMapMarks();
    m_initialised = 0;
}

// Clears only the marker type and line group the editor draws with; marks of other types and
// groups on the map are left alone.
void CRawFileEditorDlg::ClearMapMarks()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapView() == nullptr)
        return;
    app->GetMapModel()->ClearMarkers(kMarkerType);
    app->GetMapModel()->ClearConstructionLines(kLineGroup);
    app->GetSetupManager()->DrawSetup(nullptr);
}

void CRawFileEditorDlg::DrawRecordOnMap()
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = RawFile();
    if (app == nullptr || raw == nullptr || app->GetMapView() == nullptr)
        return;
    CNDCModel* model = app->GetMapModel();
    CNDCView* view = app->GetMapView();
    // The shown shot carries the map's one marker picture for a selected
    // location; the map's pictures register it.
    RegisterMapToolIcons();
    // The marks of the record shown before go first, so a record without points leaves none of
    // them behind.
    model->ClearMarkers(kMarkerType);
    model->ClearConstructionLines(kLineGroup);

    cogo_point_rec backsight;
    cogo_point_rec occupied;
    cogo_point_rec observed;
    cogo_point_rec traverse;
    double azimuth = 0.0;
    const CString record = GetLine(m_selectedRow);
    int found = raw->GetRecordPoints(
        record, m_backsightRecord, &backsight, &azimuth, &occupied, &observed, &traverse);
    // If the record gives no points together with its backsight record, it is tried once more on
    // its own.
    if (!found)
        found = raw->GetRecordPoints(record, "", &backsight, &azimuth, &occupied, &observed, &traverse);
    if (found) {
        CT2Setup setup;
        setup.SetStationPoint(occupied.id);
        setup.SetBacksightPoint(backsight.id);
        setup.SetBacksightAzimuth(azimuth);
        setup.SetInstrumentHeight(0.0);
        app->GetSetupManager()->DrawSetup(&setup);

        // A line needs both ends. Without a position for the occupied point, the markers are still
        // set but no lines are drawn.
        const bool occupiedPlaced = cogo_point_has_position(&occupied) != 0;
        struct {
            cogo_point_rec* point;
            int color;
        } shots[] = { { &observed, 3 }, { &traverse, 1 } };
        for (auto& shot : shots) {
            if (!cogo_point_has_position(shot.point))
                continue;
            model->AddImageMarker(shot.point, kMarkerBitmap, kMarkerType, 1, nullptr, 1);
            if (occupiedPlaced)
                model->AddConstructionLine(&occupied, shot.point, shot.color, 0, kLineGroup);
        }
        if (!IsDesktop()) {
            // The last applicable centring stands.
            const bool observedPlaced = cogo_point_has_position(&observed) != 0;
            const bool traversePlaced = cogo_point_has_position(&traverse) != 0;
            // A later call replaces an earlier one: if both the observed and the traverse point
            // are placed, the map ends centred on the traverse point. The occupied point is used
            // only when neither is.
            if (occupiedPlaced && !observedPlaced && !traversePlaced)
                view->CenterOn(&occupied, 0);
            if (observedPlaced)
                view->CenterOn(&observed, 0);
            if (traversePlaced)
                view->CenterOn(&traverse, 0);
        }
    }
    view->Update(0);
}

// Makes the small map inside the dialog, on the hand-held layout only. A key other than -1 means
// it already exists, so a second call does nothing.
void CRawFileEditorDlg::CreateMapWindow()
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    CWnd* area = GetDlgItem(IDC_MAP_AREA);
    if (IsDesktop() || view == nullptr || area == nullptr || m_mapWindowKey != -1)
        return;
    const SceneKey key = view->CreatePreviewWindowSegment(area->GetSafeHwnd());
    if (key == kSceneNoKey)
        return;
    // The window shows the main view's map, markers and lines included.
    if (scene_open_segment_by_key(key) != kSceneNoKey) {
        scene_set_handedness("right");
        scene_include_segment_by_key(view->GetSceneKey());
        scene_close_segment();
    }
    m_mapWindowKey = key;
}

void CRawFileEditorDlg::RedrawMapWindow()
{
    CKestrelwickApp* app = GetApp();
    if (m_mapWindowKey != -1 && app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->ForceRedraw(m_mapWindowKey);
}

// Brings the controls into line with GetButtonStates. It has to run after each change of
// m_editing, m_mapShown or m_reprocessNeeded, since nothing else shows, hides or enables these
// buttons.
void CRawFileEditorDlg::UpdateButtons()
{
    if (!HasWindow())
        return;
    const RawEditorButtonStates states = GetButtonStates();
    SetButton1(states.mapButtonText);
    SetButton3(LoadStr(24104, "Reprocess File"));
    SetButton3Tooltip(LoadStr(24105, "Re-Coordinate Raw File"));
    SetButton2(m_textClose, IconCancel);
    RefreshButtons();

    // The table holds references, so the loop works on the dialog's own buttons and not on copies.
    struct {
        CToolButton& button;
        bool visible;
        bool enabled;
    } tools[] = {
        { m_editButton, states.editVisible, true },
        { m_insertLsButton, states.insertLsVisible, true },
        { m_insertNoteButton, states.insertNoteVisible, true },
        { m_appendNoteButton, states.appendNoteVisible, true },
        { m_saveButton, states.saveVisible, states.saveEnabled },
        { m_undoButton, states.undoVisible, states.undoEnabled },
    };
    for (auto& tool : tools) {
        tool.button.ShowWindow(tool.visible ? SW_SHOW : SW_HIDE);
        tool.button.EnableWindow(tool.enabled ? TRUE : FALSE);
    }
    m_grid.EnableWindow(states.gridEnabled ? TRUE : FALSE);
    if (CToolButton* map = GetButton1())
        map->EnableWindow(states.mapButtonEnabled ? TRUE : FALSE);
    if (CToolButton* close = GetButton2())
        close->EnableWindow(states.closeEnabled ? TRUE : FALSE);
    if (CToolButton* reprocess = GetButton3())
        reprocess->EnableWindow(states.reprocessEnabled ? TRUE : FALSE);
}

// Works out the states from three flags without touching a window. During an edit, save and undo
// are visible and enabled, the four buttons that start an edit are hidden, and the grid, map,
// close and reprocess controls are disabled, which leaves saving or undoing as the ways out.
RawEditorButtonStates CRawFileEditorDlg::GetButtonStates() const
{
    RawEditorButtonStates states;
    states.mapButtonText = m_mapShown ? LoadStr(24102, "Hide Map") : LoadStr(24103, "Show Map");
    // With the map shown the tool buttons keep the default visibility of the struct, because the
    // map layout has no place for them.
    if (!m_mapShown) {
        states.saveVisible = states.undoVisible = m_editing;
        states.editVisible = states.insertLsVisible = states.insertNoteVisible = states.appendNoteVisible
            = !m_editing;
    }
    states.saveEnabled = states.undoEnabled = m_editing;
    states.gridEnabled = states.mapButtonEnabled = states.closeEnabled = !m_editing;
    states.reprocessEnabled = m_reprocessNeeded && !m_editing;
    return states;
}

// ----------------------------------------------------------------- window

BOOL CRawFileEditorDlg::OnInitDialog()
{
    // The flag is raised again only after the controls are attached and s_editor is set, so
    // UpdateButtons is called after it.
    m_windowReady = false;
    SetCaption(GetCaption());
    SetButtonLayout(3);
    SetButton1(LoadStr(24103, "Show Map"));
    SetButton2(m_textClose, IconCancel);
    SetButton3(LoadStr(24104, "Reprocess File"));
    SetButton3Tooltip(LoadStr(24105, "Re-Coordinate Raw File"));
    SetBodyWindow(&m_grid);
    SetHelpTopic("raw_file_editor.htm");
    CXGDialog::OnInitDialog();

    // A landscape window has room for the longer captions on the two note buttons.
    const bool landscape = IsLandscape();
    struct {
        CToolButton& button;
        UINT id;
        CString text;
        CString tooltip;
    } tools[] = {
        { m_editButton, IDC_EDIT_RECORD, LoadStr(24093, "Edit Record"), LoadStr(24092, "Edit Highlighted Record") },
        { m_insertLsButton, IDC_INSERT_LS, LoadStr(24095, "Insert LS Record"), LoadStr(24094, "Insert HI/HR Record") },
        { m_insertNoteButton, IDC_INSERT_NOTE,
            landscape ? LoadStr(24098, "Insert Note Record") : LoadStr(24100, "Insert Note"),
            LoadStr(24096, "Insert Note record") },
        { m_appendNoteButton, IDC_APPEND_NOTE,
            landscape ? LoadStr(24099, "Append Note Record") : LoadStr(24101, "Append Note"),
            LoadStr(24097, "Append Note Record") },
        { m_saveButton, IDC_SAVE_CHANGES, LoadStr(24089, "Save Changes"), LoadStr(24088, "Save Edits to Raw File") },
        { m_undoButton, IDC_UNDO_CHANGES, LoadStr(24091, "Undo Changes"), LoadStr(24090, "Undo Edits to Raw File") },
    };
    for (auto& tool : tools) {
        // The button object has no window until this call, so the configuration and the caption
        // must follow it.
        tool.button.SubclassDlgItem(tool.id, this);
        tool.button.Configure(this, tool.id, 0, tool.tooltip, FALSE, TRUE, 13, FALSE);
        tool.button.SetWindowText(tool.text);
    }

    m_recordBox.SubclassDlgItem(IDC_RECORD, this);
    m_recordBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // The box takes no more than one raw record holds.
    m_recordBox.SetLimitText(CRawFileReader::kMaxRecordLength);
    m_recordBox.SetReadOnly(TRUE);

    CreateMapWindow();
    s_editor = this;
    m_windowReady = true;
    UpdateButtons();
    // FALSE tells Windows not to set the focus itself; LoadRawFile gives it to the grid.
    return FALSE;
}

void CRawFileEditorDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_RECORD, m_recordText);
    // Needed only when text comes from the box, which is multi-line and can hold breaks.
    if (dx->m_bSaveAndValidate)
        m_recordText = WithoutLineBreaks(m_recordText);
}

BOOL CRawFileEditorDlg::PreTranslateMessage(MSG* msg)
{
    // Acts on the release of the key, after the grid has handled the press and moved its
    // selection. A key held down sends many presses but one release, so the record and the map are
    // updated once. The message still goes on to the base class.
    if (msg->message == WM_KEYUP && !m_editing && HasWindow()
        && (msg->wParam == VK_UP || msg->wParam == VK_DOWN || msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT)) {
        TakeGridSelection();
        ShowSelectedRecord();
    }
    return CXGDialog::PreTranslateMessage(msg);
}

LRESULT CRawFileEditorDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handler does not ask which control sent the message. Windows also sends it for a
    // read-only edit box, so painting the locked record box redraws the map as well.
    if (message == WM_CTLCOLORSTATIC) {
        // The map area is a static control: when it is painted the map over
        // it is drawn again (without a map window, the whole map).
        CKestrelwickApp* app = GetApp();
        if (app != nullptr && app->GetMapView() != nullptr)
            app->GetMapView()->ForceRedraw(m_mapWindowKey != -1 ? m_mapWindowKey : kSceneNoKey);
    }
    return CXGDialog::DefWindowProc(message, wParam, lParam);
}

BOOL CRawFileEditorDlg::DestroyWindow()
{
    // Lowered before the windows go, so a handler that runs during the destruction already finds
    // it false.
    m_windowReady = false;
    return CXGDialog::DestroyWindow();
}

void CRawFileEditorDlg::OnGridClick(NMHDR*, LRESULT* result)
{
    TakeGridSelection();
    ShowSelectedRecord();
    if (result != nullptr)
        *result = 0;
}

void CRawFileEditorDlg::OnLButtonDblClk(UINT, CPoint point)
{
    CWnd* area = GetDlgItem(IDC_MAP_AREA);
    // The area is a static control without SS_NOTIFY, which lets the mouse through, so the double
    // click arrives at the dialog and has to be compared with the area's rectangle.
    if (m_mapWindowKey != -1 && !IsDesktop() && area != nullptr) {
        CRect rect;
        area->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while the click comes in client coordinates.
        ScreenToClient(&rect);
        // The border does not count: for an area from 10 to 110, x must be between 11 and 108.
        const bool inside
            = point.x > rect.left && point.x < rect.right - 1 && point.y > rect.top && point.y < rect.bottom - 1;
        if (inside) {
            // The full map, with a bar that brings the editor back.
            HideModeless();
            if (CKestrelwickApp* app = GetApp())
                app->GetMainFrame()->ShowCloseViewBar(1, this);
        }
    }
    Default();
}

// Called by the grid for the rows it draws. Rows can be asked for while the list is being emptied
// or reloaded, so a row outside it leaves the cell as the grid prepared it.
BOOL CALLBACK CRawFileEditorDlg::GridTextCallback(GV_DISPINFO* info, LPARAM)
{
    CRawFileEditorDlg* editor = s_editor;
    if (info == nullptr || editor == nullptr)
        return TRUE;
    const int row = info->item.row;
    if (row < 0 || row >= editor->GetLineCount())
        return TRUE;
    // The grid scrolls the one wide column itself, so a long record is read
    // by scrolling sideways; the cell holds the whole line.
    info->item.strText = editor->GetLine(row);
    info->item.crBkClr = GetRowBackground(row);
    return TRUE;
}

void CRawFileEditorDlg::OnPaint()
{
    // The controls are placed before the standard painting, so they are drawn in their new
    // positions. The map comes last, so that it is not painted over.
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr)
        LayOut();
    Default();
    RedrawMapWindow();
}

void CRawFileEditorDlg::LayOut()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    const int w = client.Width();
    const int h = client.Height();
    const int x0 = client.left + 1;
    const int y0 = client.top + 1;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    CWnd* mapArea = GetDlgItem(IDC_MAP_AREA);

    if (m_mapShown) {
        // Landscape puts grid and map side by side, portrait one above the other. In portrait with
        // a client height of 200 from 0, the grid covers 1 to 101 and the map starts at 102 with a
        // height of 200 - 1 - 100 - 3 = 96.
        if (IsLandscape()) {
            m_grid.SetWindowPos(nullptr, x0, y0, w / 2, h - 2, flags);
            if (mapArea != nullptr)
                mapArea->SetWindowPos(nullptr, x0 + w / 2 + 2, y0, w / 2 - 4, h - 2, flags);
        } else {
            m_grid.SetWindowPos(nullptr, x0, y0, w - 1, h / 2, flags);
            if (mapArea != nullptr)
                mapArea->SetWindowPos(nullptr, x0, y0 + h / 2 + 1, w - 1, client.bottom - y0 - h / 2 - 3, flags);
        }
        if (mapArea != nullptr)
            mapArea->ShowWindow(SW_SHOW);
        m_recordBox.ShowWindow(SW_HIDE);
    } else {
        if (mapArea != nullptr)
            mapArea->ShowWindow(SW_HIDE);
        const int quarter = w / 4;
        m_editButton.SetWindowPos(nullptr, x0, y0, quarter - 1, 32, flags);
        m_insertLsButton.SetWindowPos(nullptr, x0 + quarter, y0, quarter - 1, 32, flags);
        m_insertNoteButton.SetWindowPos(nullptr, x0 + 2 * quarter, y0, quarter - 1, 32, flags);
        // The last button takes what the division by four leaves over. For a width of 243 a
        // quarter is 60, so it starts at 181 and is 243 - 1 - 181 = 61 wide, while the others are
        // 59.
        const int appendX = x0 + 3 * quarter;
        m_appendNoteButton.SetWindowPos(nullptr, appendX, y0, client.right - 1 - appendX, 32, flags);
        m_saveButton.SetWindowPos(nullptr, x0, y0, w / 2 - 1, 32, flags);
        const int undoX = x0 + w / 2;
        m_undoButton.SetWindowPos(nullptr, undoX, y0, client.right - 1 - undoX, 32, flags);
        // The box starts 33 below the top and is 34 high, so the grid begins at 33 + 34 = 67.
        // These numbers must be changed together.
        m_recordBox.SetWindowPos(nullptr, x0, y0 + 33, w - 4, 34, flags);
        m_recordBox.ShowWindow(SW_SHOW);
        m_grid.SetWindowPos(nullptr, x0, y0 + 67, w - 2, client.bottom - (y0 + 67), flags);
    }

    // Done once after a load: the newest record is brought into view, and the sideways scroll goes
    // to the right end and back, so it finishes at the start of the records.
    if (m_scrollToEndPending) {
        if (GetLineCount() > 0)
            m_grid.EnsureVisible(GetLineCount() - 1, 0);
        m_grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
        m_grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
        m_scrollToEndPending = false;
    } else if (m_selectedRow >= 0 && m_selectedRow < GetLineCount()) {
        // The grid may have shrunk (the map shown below it): the selected
        // record stays in sight.
        m_grid.EnsureVisible(m_selectedRow, 0);
    }
    // The arrangement is done, so later paints need not repeat it until it is requested again.
    m_rearrange = 0;
}

// ------------------------------------------------------- note, no editor

int CRawFileEditorDlg::RunRawNoteDlg()
{
    // Needs no open editor. Returns 0 if the user cancels or there is no raw file, and otherwise
    // what WriteNote returns.
    CMessageDlg box(LoadStr(24113, "Raw File Note"));
    box.SetHelpTopic("Raw_File_Comment.htm");
    // The entry takes no more than a note record holds.
    if (!box.AskText(LoadStr(24112, "Enter note to store in raw data file:"), CString(), kMaxNoteTextLength))
        return 0;
    return StoreRawNote(box.GetText());
}

int CRawFileEditorDlg::StoreRawNote(const CString& text)
{
    CRawFile* raw = RawFile();
    if (raw == nullptr)
        return 0;
    // The breaks go first, so they do not count towards the length. A longer text is cut to the
    // limit and the user is told, which matters for callers that do not come through the limited
    // entry box. The "--" that PrepareRecord puts before notes is not added here.
    CString note = WithoutLineBreaks(text);
    if (note.GetLength() > kMaxNoteTextLength) {
        note = note.Left(kMaxNoteTextLength);
        CString message;
        message.Format("The note is longer than a raw record can hold; only its first %d characters were "
                       "stored.",
            kMaxNoteTextLength);
        CMessageDlg box(LoadStr(24113, "Raw File Note"));
        box.ShowOk(message);
    }
    return raw->WriteNote(note);
}
