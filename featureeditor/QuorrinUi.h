// What Quorrin's windows share: the question and error boxes, the list
// grids' settings, and help.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/WinLayer.h"

#include <initializer_list>

class CGridCtrl;

// A question box titled "Quorrin" with Yes and No for a question whose Yes
// deletes or exits; true for Yes. It opens on No, so Enter keeps things.
bool AskBeforeLosing(CWnd* owner, const CString& text);
// An error box titled with the dialog's caption; then the control gets the
// focus (the dialog stays open).
void ShowDialogError(CDialog* dialog, const CString& text, int controlId);

// Takes over a dialog's grid control with the settings every list grid of
// the program shares (cells not editable, the header row fixed, rows and
// columns not resizable, whole rows selected one at a time by a click, the
// focus cell neither tracked nor framed) and the columns' titles and widths
// in pixels; the last column fills the rest of the grid's width.
struct GridColumn {
    const char* title;
    int width;
};
void SetUpListGrid(CGridCtrl& grid, CWnd* dialog, int id, std::initializer_list<GridColumn> columns);
// Widens the last column to fill the rest of the grid's width.
void ExpandLastColumn(CGridCtrl& grid);
// The data row of the grid's focus cell (0 for the first data row), -1
// when none.
int GetFocusDataRow(const CGridCtrl& grid);
// Makes the data row the focus cell, scrolls it into view and selects the
// whole row.
void SelectDataRow(CGridCtrl& grid, int dataRow);

// A dialog whose F1 opens the help at the topic of the control that has
// the focus, and whose lists follow the keys: the highlighted row is the
// chosen one and Enter takes it.
class CQuorrinDialog : public CDialog {
public:
    CQuorrinDialog(UINT templateId, CWnd* parent)
        : CDialog(templateId, parent)
    {
    }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
};

// The help file: the program's own file name with ".htm", in the program's
// folder.
CString QuorrinHelpFile();
// Opens the help file at its contents (topic 0) or at a control's topic;
// a missing help file is said in a box.
void OpenQuorrinHelp(CWnd* owner, UINT topic);
