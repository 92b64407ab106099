// CSettingsTreeList: the scrolling window of the property tree that paints
// the rows and turns mouse, keyboard and scroll input into the control's
// selection, expansion, editing and column-divider operations. It is the
// parent of every in-place editor.
#pragma once

#include "platform/win/WinLayer.h"

class CSettingsTree;
class CSettingsTreeItem;

class CSettingsTreeList : public CWnd {
    DECLARE_DYNAMIC(CSettingsTreeList)
public:
    enum : UINT { ControlId = 30000 };

    CSettingsTreeList() = default;
    ~CSettingsTreeList() override;

    BOOL Create(CSettingsTree* owner, const RECT& rect);
    // The range from the shown rows' heights; re-applies the column split.
    void UpdateScrollRange();
    // Lays the rows out into the control's display list without drawing.
    void LayOut();
    // The item under a point of the client area and the hit code.
    CSettingsTreeItem* HitTest(CPoint point, int* code) const;
    BOOL IsDragging() const { return m_dragging; }
    // Enter in a row's editor has taken its value: the next row shown that
    // takes a value (no category, not read-only) gets the focus and opens,
    // so the options are typed down row by row as a form's boxes are.
    // After the last such row the focus stays where it is.
    void MoveOnFrom(CSettingsTreeItem* item);
    int GetDragX() const { return m_dragX; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    friend class CSettingsTree;
    // Scrolls as WM_VSCROLL does (the list takes the focus first).
    void Scroll(UINT code, int position);
    // Shows the rows from `offset` (kept within the range) on.
    void ScrollToOffset(int offset);
    void Paint(CDC& dc, const CRect& client);
    // Lays out (and with a DC draws) every top-level row.
    void DrawRows(CDC* dc, const CRect& client);
    void ToggleExpansion(CSettingsTreeItem* item, bool expand);
    // Drops the focus of an item that is no longer shown.
    void CheckFocus();
    // Moves the keyboard focus to target (null: stays) and selects it.
    void MoveFocus(CSettingsTreeItem* target);
    // Deselects every item; false when a handler deleted `keep`.
    bool DeselectAll(CSettingsTreeItem* keep);
    void ActivateFocused();
    // Space: a category opens or closes, a check box turns over, any
    // other row opens its editor.
    void ToggleFocused();
    // Tab (from a category) and Escape belong to the dialog around the
    // control: the next control, or its Cancel.
    void PassToDialog(UINT key);
    void ApplyToAll(void (CSettingsTreeItem::*hook)());
    BOOL ControlEnabled() const;

    CSettingsTree* m_owner = nullptr;
    BOOL m_dragging = FALSE;
    HCURSOR m_dividerCursor = nullptr;
    HCURSOR m_handCursor = nullptr;
    int m_dragX = -1;
};
