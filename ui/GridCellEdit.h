// CGridCellEdit: the program's in-place editor of a grid cell. It is a
// point-ID edit box, so that point picking and the key pad work inside
// grid cells. The grid creates it with new when a cell is edited; it
// reports the result to the grid (GVN_ENDLABELEDIT: row, column, text,
// last key) when it loses the focus, then closes and deletes itself.
#pragma once

#include "platform/grid/GridCell.h"
#include "ui/PointIdEdit.h"

class CGridCellEdit : public CPointIdEdit {
    DECLARE_DYNAMIC(CGridCellEdit)
public:
    // firstKey: 1 (the left mouse button) when editing starts from a
    // click, else the key that started it.
    CGridCellEdit(CWnd* parent, CRect& rect, DWORD style, UINT id, int row, int column, CString initialText,
        UINT firstKey);
    ~CGridCellEdit() override;

    // Reports the result to the grid and closes the editor.
    void EndEdit();
    // Marks the editor as filled from the key pad: the Enter key-down that
    // the key pad posts then ends the edit.
    void SetKeyPadDone() { m_bKeyPadDone = 1; }
    int GetLastKey() const { return m_nLastChar; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);

protected:
    void PostNcDestroy() override;
    void ReturnFocusToGrid();

    int m_nRow;
    int m_nColumn;
    CString m_sInitText;
    int m_nLastChar = 0;
    int m_bExitOnArrows;
    CRect m_Rect;
    int m_bEndAfterClick = 0;
    int m_bKeyPadDone = 0;

    DECLARE_MESSAGE_MAP()
};
