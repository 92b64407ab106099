// CGridCellCheck: a cell kind that is a check box. The cell shows a box,
// ticked while its state holds GVIS_CHECKED (CGridCtrl::SetCheck and
// GetCheck). On an editable cell a click anywhere in the cell, or the space
// bar while the cell has the focus, flips the tick; the grid then tells its
// parent with GVN_ENDLABELEDIT as for an edited cell (the item's state
// holds the new tick, its lParam the key: VK_LBUTTON or VK_SPACE). A
// read-only cell, or a cell of a grid that is not editable, shows its box
// greyed and does not change. The box stands in the middle of a cell
// without text, else at its left with the text after it.
#pragma once

#include "platform/grid/GridCell.h"

class CGridCellCheck : public CGridCellKind {
public:
    // The side of the box in pixels.
    static constexpr int kBoxSize = 13;

    // A check cell has no editor.
    CWnd* CreateEditor(CWnd* grid, const CRect& rect, DWORD style, UINT id, int row, int col,
        const CString& text, UINT firstKey) const override;
    void DrawMark(CDC* dc, const CRect& cell, CRect& text, bool editable, const GV_ITEM& item) const override;
    int MarkWidth() const override { return kBoxSize + 2; }
    bool IsCheck() const override { return true; }

    // Where the box of a cell with these values is drawn.
    static CRect BoxRect(const CRect& cell, const GV_ITEM& item);
};
