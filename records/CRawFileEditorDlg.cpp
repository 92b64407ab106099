#include "records/CRawFileEditorDlg.h"

#include "foundation/LoadStr.h"
#include "measure/CSetupManager.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>
#include <string>

namespace {

// The record types that re-coordination interprets; an edit of any other
// type is not checked beyond what the interpreter passes.
constexpr const char* kCheckedTypes[]
    = { "MO", "SP", "OC", "GS", "AP", "BK", "LS", "HA", "VA", "CT", "RP", "SS", "TR", "EP", "CS" };

bool StartsWith(const CString& text, const char* prefix)
{
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool IsCheckedType(const CString& line)
{
    for (const char* type : kCheckedTypes)
        if (StartsWith(line, type))
            return true;
    return false;
}

CString WithoutLineBreaks(CString text)
{
    text.Remove('\r');
    text.Remove('\n');
    return text;
}

} // namespace

CRawFileEditorDlg::CRawFileEditorDlg() = default;

CRawFileEditorDlg::~CRawFileEditorDlg() = default;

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

int CRawFileEditorDlg::AddLine(const char* line)
{
    if (line == nullptr)
        return -1;
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return m_lines.Add(CString(line, static_cast<int>(n)));
}

CString CRawFileEditorDlg::GetLine(int index) const
{
    if (index < 0 || index >= GetLineCount())
        return CString();
    return m_lines.GetAt(index);
}

// ----------------------------------------------------- loading, selection

void CRawFileEditorDlg::ReloadLines()
{
    m_lines.RemoveAll();
    m_loaded = RawFileSnapshot();
    CRawFile* raw = RawFile();
    if (raw == nullptr)
        return;
    // Processing hands every record to the program's one editor.
    if (raw->Process(CRawFile::kModeEditorLoad, CString(), 1))
        m_loaded = raw->GetEditorLoadSnapshot();
}

void CRawFileEditorDlg::LoadRawFile()
{
    if (CKestrelwickApp* app = GetApp())
        app->GetSetupManager()->GetCurrentPointIdText(m_savedPointId);
    ReloadLines();
    m_selectedRow = GetLineCount() - 1;
    m_recordReadOnly = true;
    m_mapShown = false;
    m_scrollToEndPending = true;
    ShowSelectedRecord();
}

void CRawFileEditorDlg::SetSelectedRow(int row)
{
    m_selectedRow = row >= 0 && row < GetLineCount() ? row : -1;
}

void CRawFileEditorDlg::ShowSelectedRecord()
{
    if (m_selectedRow < 0 || m_selectedRow >= GetLineCount())
        return;
    m_recordText = GetLine(m_selectedRow);
    // The setup the record was measured from is drawn with it on the map.
    m_backsightRecord = FindBacksightRecord(m_selectedRow);
}

CString CRawFileEditorDlg::FindBacksightRecord(int row) const
{
    if (row >= GetLineCount())
        row = GetLineCount() - 1;
    for (int i = row; i >= 0; --i)
        if (StartsWith(m_lines.GetAt(i), "BK"))
            return m_lines.GetAt(i);
    return CString();
}

DWORD CRawFileEditorDlg::GetRowBackground(int row)
{
    constexpr DWORD kWhite = 255u | (255u << 8) | (255u << 16);
    constexpr DWORD kTint = 245u | (245u << 8) | (255u << 16);
    return row % 2 == 0 ? kWhite : kTint;
}

// ---------------------------------------------------------------- editing

void CRawFileEditorDlg::BeginEdit(Mode mode)
{
    m_editing = true;
    m_mode = mode;
    m_recordReadOnly = false;
}

void CRawFileEditorDlg::EndEdit()
{
    m_recordReadOnly = true;
    m_recordText.Empty();
    m_editing = false;
    m_mode = Mode::None;
    ShowSelectedRecord();
}

void CRawFileEditorDlg::OnEditRecord()
{
    if (m_editing || m_selectedRow < 0 || m_selectedRow >= GetLineCount())
        return;
    m_row = m_selectedRow;
    m_recordText = GetLine(m_row);
    if (!IsCheckedType(m_recordText)) {
        CMessageDlg box(GetCaption());
        box.ShowContinue(LoadStr(24109,
            "Kestrelwick does not use this record type in the re-coordination process, therefore this "
            "record will not be validated when saving to the raw file."));
    }
    m_noteLine = LoadStr(24110, "--Edited Next Line: ") + GetLine(m_row);
    BeginEdit(Mode::Edit);
}

void CRawFileEditorDlg::OnInsertLsRecord()
{
    if (m_editing || m_selectedRow < 0 || m_selectedRow >= GetLineCount())
        return;
    m_row = m_selectedRow;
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
    m_row = m_selectedRow;
    m_recordText.Empty();
    m_noteLine.Empty();
    BeginEdit(Mode::InsertNote);
}

void CRawFileEditorDlg::OnAppendNote()
{
    if (m_editing)
        return;
    m_row = GetLineCount();
    m_recordText.Empty();
    m_noteLine.Empty();
    BeginEdit(Mode::AppendNote);
}

void CRawFileEditorDlg::OnRecordTextUpdate(const CString& text)
{
    if (m_recordReadOnly)
        return;
    m_recordText = WithoutLineBreaks(text);
}

CString CRawFileEditorDlg::PrepareRecord() const
{
    CString record = WithoutLineBreaks(m_recordText);
    if ((m_mode == Mode::InsertNote || m_mode == Mode::AppendNote) && !StartsWith(record, "--"))
        record = "--" + record;
    return record;
}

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

bool CRawFileEditorDlg::HandleChangedFile(int state)
{
    CMessageDlg box(GetCaption());
    ReloadLines();
    if (m_mode == Mode::AppendNote)
        m_row = GetLineCount();
    if (state == CRawFile::kFileGrown && m_row <= GetLineCount()) {
        // Records are only ever appended, so the edit's row still names the
        // same record; the user sees the new records before saving.
        box.ShowContinue("New records were written to the raw file while the editor was open. They are now "
                         "in the list. Please check the edit and save again.");
        return true;
    }
    box.ShowContinue("The raw file was changed outside the editor since it was loaded. The edit was not "
                     "saved; the file has been read again.");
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
    CMessageDlg box(GetCaption());
    CString record = PrepareRecord();

    // A longer text would be cut when written: refuse it, keeping the edit.
    if (record.GetLength() > CRawFileReader::kMaxRecordLength) {
        CString message;
        message.Format("The record is %d characters long; a raw record holds at most %d. Please shorten "
                       "it or select the Undo button.",
            record.GetLength(), CRawFileReader::kMaxRecordLength);
        box.ShowContinue(message);
        return;
    }

    std::string buffer = record.str();
    if (!raw->InterpretRecord(buffer.data(), nullptr)) {
        box.ShowContinue(LoadStr(24107,
            "The edited record does not validate for the prescribed structure. Please correct the record or "
            "select the Undo button."));
        return;
    }

    int state = raw->CompareWithSnapshot(m_loaded);
    if (state != CRawFile::kFileUnchanged) {
        HandleChangedFile(state);
        return;
    }

    CString question;
    question.Format(
        LoadStr(24108, "Raw file edited at row %d.\r\nPress Yes to Save changes, No to cancel changes"),
        m_row + 1);
    if (!box.AskYesNo(question)) {
        EndEdit();
        return;
    }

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
    m_lines = lines;
    m_loaded = written;
    if (m_mode == Mode::Edit || m_mode == Mode::InsertLs)
        m_reprocessNeeded = true;
    if (m_mode == Mode::AppendNote)
        m_selectedRow = GetLineCount() - 1;
    EndEdit();
}

void CRawFileEditorDlg::OnUndoChanges()
{
    EndEdit();
}

void CRawFileEditorDlg::OnReprocessFile()
{
    if (m_editing)
        return;
    if (CRawFile* raw = RawFile())
        raw->Process(CRawFile::kModeRecomputeUpdate, CString(), 1);
    m_reprocessNeeded = false;
}

void CRawFileEditorDlg::OnOK()
{
    if (m_editing)
        return;
    m_mapShown = !m_mapShown;
}

void CRawFileEditorDlg::OnCancel()
{
    if (m_editing)
        return;
    m_lines.RemoveAll();
    m_selectedRow = -1;
    m_recordText.Empty();
    if (CKestrelwickApp* app = GetApp())
        app->GetSetupManager()->SetNextPointIdText(m_savedPointId);
}

RawEditorButtonStates CRawFileEditorDlg::GetButtonStates() const
{
    RawEditorButtonStates states;
    states.mapButtonText = m_mapShown ? LoadStr(24102, "Hide Map") : LoadStr(24103, "Show Map");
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

// ------------------------------------------------------- note, no editor

int CRawFileEditorDlg::StoreRawNote(const CString& text)
{
    CRawFile* raw = RawFile();
    if (raw == nullptr)
        return 0;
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
