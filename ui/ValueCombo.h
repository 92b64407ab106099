// CValueCombo: the combo box for choices that stand for numbers. Every item
// carries an integer value; dialogs select and read items by value. Its edit
// part, when it has one, is taken over by a point-ID edit box so that the
// key pad works on it, and it keeps its full dropped-down height so that
// moving or resizing never shrinks its list.
#pragma once

#include "platform/win/WinLayer.h"
#include "ui/PointIdEdit.h"

class CValueCombo : public CComboBox {
    DECLARE_DYNAMIC(CValueCombo)
public:
    CValueCombo() = default;
    ~CValueCombo() override = default;

    void AddItem(CString text, int value);
    // Selects the item of `value` (exact 1) or of the nearest value (exact
    // 0). A list of one item is always selected, and the parent is told
    // about it once. Answers the result of the selection message.
    int SelectValue(int value, int exact);
    // CB_ERR (-1) when nothing is selected.
    int GetSelectedValue() const;
    CString GetSelectedText() const;

    BOOL SetWindowPosFullHeight(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void MoveWindowFullHeight(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveToRect(LPRECT rect, BOOL repaint = TRUE);

    int GetFullHeight() const { return m_fullHeight; }
    CPointIdEdit& GetEdit() { return m_edit; }

    // The item scrolled to the top of the list when it drops down; -1 none.
    int m_topIndex = -1;

    void PreSubclassWindow() override;

protected:
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDestroy();
    afx_msg void OnDropDown();
    DECLARE_MESSAGE_MAP()

    CPointIdEdit m_edit;
    int m_announced = 0;
    int m_fullHeight = 0;
};
