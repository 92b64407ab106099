// CGridCellCombo: a cell kind that offers a fixed list of options. Editing
// such a cell (a click on it, F2, Enter or a typed letter) drops a list at
// the cell; choosing an option ends the edit with GVN_ENDLABELEDIT carrying
// the option's text, Escape or a click elsewhere ends it with the text the
// cell had (last key VK_ESCAPE, so the grid keeps the cell as it was).
//
// CInPlaceList: the drop-down list the kind opens in the cell.
#pragma once

#include "platform/grid/GridCell.h"

#include <initializer_list>
#include <vector>

class CGridCellCombo : public CGridCellKind {
public:
    explicit CGridCellCombo(std::vector<CString> options);
    CGridCellCombo(std::initializer_list<CString> options);

    const std::vector<CString>& GetOptions() const { return m_options; }

    CWnd* CreateEditor(CWnd* grid, const CRect& rect, DWORD style, UINT id, int row, int col,
        const CString& text, UINT firstKey) const override;
    // A drop-down arrow at the cell's right edge while the cell can be edited.
    void DrawMark(CDC* dc, const CRect& cell, CRect& text, bool editable, const GV_ITEM& item) const override;
    bool EditsOnClick() const override { return true; }

private:
    std::vector<CString> m_options;
};

class CInPlaceList : public CComboBox {
    DECLARE_DYNAMIC(CInPlaceList)
public:
    // The list opens dropped at once; a printable first key picks the first
    // option that starts with it, as typing in a dropped list does.
    CInPlaceList(CWnd* grid, const CRect& rect, UINT id, int row, int col,
        const std::vector<CString>& options, const CString& text, UINT firstKey);
    ~CInPlaceList() override = default;

    void EndEdit();
    UINT GetLastKey() const { return m_nLastKey; }

    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnDestroy();
    afx_msg void OnSelEndOk();
    afx_msg void OnSelEndCancel();
    afx_msg void OnCloseUp();

protected:
    void PostNcDestroy() override;

    int m_nRow;
    int m_nCol;
    CString m_sInitText;
    UINT m_nLastKey = 0;
    bool m_bChosen = false;
    bool m_bEnding = false;

    DECLARE_MESSAGE_MAP()
};
