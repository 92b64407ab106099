// CInPlaceEdit: the grid's own in-place editor, used when the program has
// installed none. It edits one cell in the cell's rectangle and ends on
// Enter, Tab, Escape (text restored), an arrow or page key (when editing
// was started from the keyboard) or the loss of the focus; it then sends
// GVN_ENDLABELEDIT (GV_DISPINFO: row, column, text, last key as lParam)
// to the grid and closes itself.
#pragma once

#include "platform/grid/GridCell.h"

// What every in-place editor does when its edit ends: sends the grid (its
// parent) GVN_ENDLABELEDIT with the cell, the text and the last key, then
// closes itself from the queue.
void SendGridEndEdit(CWnd* editor, int row, int col, const CString& text, UINT lastKey);

class CInPlaceEdit : public CEdit {
    DECLARE_DYNAMIC(CInPlaceEdit)
public:
    CInPlaceEdit(CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int col, const CString& text,
        UINT firstKey);
    ~CInPlaceEdit() override = default;

    void EndEdit();
    UINT GetLastKey() const { return m_nLastChar; }

    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg UINT OnGetDlgCode();

protected:
    void PostNcDestroy() override;

    int m_nRow;
    int m_nCol;
    CString m_sInitText;
    UINT m_nLastChar = 0;
    BOOL m_bExitOnArrows;
    bool m_bEnding = false;

    DECLARE_MESSAGE_MAP()
};
