// The raw file editor: the project's raw file record by record, one row per
// record, where the crew reads the records and corrects them in the field.
// A line longer than a record (or holding bytes that are not text) is one
// row all the same, shown whole and written back as it was; it is saved
// edited only once it fits a record.
// From the selected row the user edits the record, inserts an LS record
// (instrument and target heights) or a note before it, or appends a note at
// the end. A change is checked against the record's structure, confirmed,
// then written back by rewriting the whole raw file after a backup copy.
//
// The editor is modeless: while it is open, measurement and the GNSS thread
// go on appending records to the raw file. A save therefore never rewrites
// the file from the copy the editor loaded when the file has grown since:
// it re-reads the file (the new records join the list, the edit stays
// open) and asks the user to look and save again. The final check and the
// rewrite happen under the raw file's lock, so nothing slips in between.
//
// The editor's state and decisions work with or without its window; once
// the window exists (ShowModeless) every change is shown in the grid, the
// record box and the buttons. There is one editor in the program
// (CMainFrame::GetRawFileEditor); it is modeless and kept for the run.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Collections.h"
#include "platform/grid/GridCtrl.h"
#include "records/CRawFile.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <cstdint>
#include <string_view>

// What the editor's buttons show (UpdateButtons).
struct RawEditorButtonStates {
    // The four tool buttons that start an edit, and Save and Undo.
    bool editVisible = false;
    bool insertLsVisible = false;
    bool insertNoteVisible = false;
    bool appendNoteVisible = false;
    bool saveVisible = false;
    bool undoVisible = false;
    bool saveEnabled = false;
    bool undoEnabled = false;
    // The grid, the map button (bottom 1), Close (bottom 2) and Reprocess
    // File (bottom 3).
    bool gridEnabled = false;
    bool mapButtonEnabled = false;
    bool closeEnabled = false;
    bool reprocessEnabled = false;
    CString mapButtonText;
};

class CRawFileEditorDlg : public CXGDialog {
public:
    // Control ids of the editor's template.
    enum {
        IDD_DESKTOP = 2638,
        IDD_HANDHELD = 2115,
        IDC_GRID = 1150,
        IDC_RECORD = 2023,
        IDC_MAP_AREA = 2611,
        IDC_EDIT_RECORD = 1015,
        IDC_INSERT_LS = 1017,
        IDC_INSERT_NOTE = 2714,
        IDC_APPEND_NOTE = 2715,
        IDC_SAVE_CHANGES = 1601,
        IDC_UNDO_CHANGES = 2384,
        IDC_REPROCESS = 2624,
        // The close command some window may send the editor.
        ID_CLOSE_COMMAND = 52,
        // Posted to the main frame when the editor closes: the main menu.
        ID_MAIN_MENU = 2589,
    };
    // A note record: "--" and its text in one raw record.
    static constexpr int kMaxNoteTextLength = CRawFileReader::kMaxRecordLength - 2;

    CRawFileEditorDlg();
    ~CRawFileEditorDlg() override;
    CRawFileEditorDlg(const CRawFileEditorDlg&) = delete;
    CRawFileEditorDlg& operator=(const CRawFileEditorDlg&) = delete;

    // --- The lines ---------------------------------------------------------

    // Appends one record as read, whole, without the line feed that ends
    // it; returns the new entry's position.
    int AddLine(std::string_view line);
    int GetLineCount() const { return m_lines.GetSize(); }
    // The line at `index`, empty outside the list.
    CString GetLine(int index) const;
    void RemoveAllLines() { m_lines.RemoveAll(); }

    // --- Loading and the selection -------------------------------------------

    // Reads the raw file into the list (processing in editor mode), keeps
    // the current point ID for the close, selects the last row and shows it.
    void LoadRawFile();
    // The row the grid has selected, -1 for none (or several).
    void SetSelectedRow(int row);
    int GetSelectedRow() const { return m_selectedRow; }
    // Shows the selected row's record in the record box and its setup and
    // shot on the map; then the buttons.
    void ShowSelectedRecord();
    // The nearest "BK" line at or above `row`, empty when there is none.
    CString FindBacksightRecord(int row) const;

    // The grid's cell text and background of a row (0x00BBGGRR): white on
    // even rows, RGB 245, 245, 255 on odd ones.
    CString GetRowText(int row) const { return GetLine(row); }
    static DWORD GetRowBackground(int row);
    // The grid's virtual-mode callback: the one editor's line and tint.
    static BOOL CALLBACK GridTextCallback(GV_DISPINFO* info, LPARAM lParam);

    // --- Editing -------------------------------------------------------------

    void OnEditRecord();
    void OnInsertLsRecord();
    void OnInsertNote();
    void OnAppendNote();
    // The record box changed (typed or pasted): line breaks are removed at
    // once, so the record stays one line. TakeRecordText is the same for a
    // text handed over directly.
    void OnRecordTextUpdate();
    void TakeRecordText(const CString& text);
    // Checks, confirms and writes the running edit.
    void OnSaveChanges();
    // Abandons the running edit (nothing written is undone).
    void OnUndoChanges();
    // Processes the raw file in mode 3 (every point computed again).
    void OnReprocessFile();
    // Bottom button 1: toggles the map area.
    void OnOK() override;
    // Bottom button 2: empties the list, gives the saved point ID back as
    // the next point ID and hides the editor.
    void OnCancel() override;
    // The close command: the map marks go and moves are no longer kept.
    void OnCloseCommand();
    // Removes the editor's marks from the map and draws the current setup.
    void ClearMapMarks();

    RawEditorButtonStates GetButtonStates() const;
    // Shows GetButtonStates on the window's buttons and bottom buttons.
    void UpdateButtons();

    // --- State (what the window shows) -------------------------------------

    const CString& GetRecordText() const { return m_recordText; }
    const CString& GetNoteLine() const { return m_noteLine; }
    int GetRow() const { return m_row; }
    bool IsEditing() const { return m_editing; }
    bool IsRecordReadOnly() const { return m_recordReadOnly; }
    bool IsReprocessNeeded() const { return m_reprocessNeeded; }
    bool IsMapShown() const { return m_mapShown; }
    bool IsScrollToEndPending() const { return m_scrollToEndPending; }
    const CString& GetSavedPointId() const { return m_savedPointId; }
    CString GetCaption() const;

    // --- The note without the editor -----------------------------------------

    // Asks for a note ("Raw File Note") and writes it to the raw file; the
    // editor's window need not exist. 1 when a note was written.
    int RunRawNoteDlg();
    // Writes the note the user entered in the "Raw File Note" prompt. A
    // note longer than a record can hold is cut to kMaxNoteTextLength
    // characters and the user is told so. 1 when written.
    int StoreRawNote(const CString& text);

    // --- The window ------------------------------------------------------------

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

    CGridCtrl& GetGrid() { return m_grid; }
    CPointIdEdit& GetRecordBox() { return m_recordBox; }
    // The one editor whose window is set up, or none.
    static CRawFileEditorDlg* GetActiveEditor() { return s_editor; }
    // The editor's own map window on the map area (hand-held layouts), or
    // -1 for none.
    int GetMapWindowKey() const { return m_mapWindowKey; }
    // The map marks of the shown record.
    enum { kMarkerType = 6, kLineGroup = 98, kMarkerBitmap = 1448 };

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    enum class Mode { None, Edit, InsertLs, InsertNote, AppendNote };

    // Reads the file into the list again, keeping the running edit.
    void ReloadLines();
    void BeginEdit(Mode mode);
    void EndEdit();
    bool HasWindow() const { return m_windowReady && GetSafeHwnd() != nullptr; }
    // The grid's selection, when it covers exactly one row, becomes the
    // selected row.
    void TakeGridSelection();
    // The grid shows the lines: row count, the selected row and a repaint.
    void ShowLinesInGrid(bool selectLast);
    void ConfigureGrid();
    void ShowRecordInBox();
    void DrawRecordOnMap();
    void CreateMapWindow();
    void RedrawMapWindow();
    void LayOut();
    bool IsDesktop() const;
    bool IsLandscape() const;
    // The record as it will be written: no line breaks, the note form.
    CString PrepareRecord() const;
    // The list with the running edit applied to it.
    void ApplyEdit(const CString& record, CStringArray& lines) const;
    // The file grew or changed since it was loaded: the list is re-read and
    // the user told; true when the edit can go on.
    bool HandleChangedFile(int state);
    static CRawFile* RawFile();

    CStringArray m_lines;
    CString m_recordText;
    CString m_noteLine;
    int m_row = -1;
    int m_selectedRow = -1;
    bool m_editing = false;
    Mode m_mode = Mode::None;
    bool m_recordReadOnly = true;
    bool m_reprocessNeeded = false;
    bool m_mapShown = false;
    bool m_scrollToEndPending = false;
    CString m_savedPointId;
    CString m_backsightRecord;
    // The file as the list was read from it.
    RawFileSnapshot m_loaded;

    CGridCtrl m_grid;
    CPointIdEdit m_recordBox;
    CToolButton m_editButton;
    CToolButton m_insertLsButton;
    CToolButton m_insertNoteButton;
    CToolButton m_appendNoteButton;
    CToolButton m_saveButton;
    CToolButton m_undoButton;

    int m_mapWindowKey = -1;
    // Set once OnInitDialog has attached every control.
    bool m_windowReady = false;

    static CRawFileEditorDlg* s_editor;
};
