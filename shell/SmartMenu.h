// CSmartMenu: the grid-choice dialog. The caller prepares a grid (cells,
// headings, selection rules) and hands it over with an owner and a
// caption; the dialog shows it as its body between the caption strip and
// the bottom buttons and answers OK (1) or Cancel (2). A click on a cell is
// told to the owner; a double click on a data row chooses it as OK does.
#pragma once

#include "ui/XGDialog.h"

class CGridCtrl;
class CLandXmlElement;

class CSmartMenu : public CXGDialog {
public:
    enum : UINT { IDD = 520 };

    explicit CSmartMenu(CWnd* parent = nullptr);
    ~CSmartMenu() override;

    // Grid mode: the grid is not owned; it becomes a window of the dialog
    // while it runs. The owner (may be null) is told of every cell click;
    // `value` is kept for it.
    void SetGridMode(CLandXmlElement* owner, CGridCtrl* grid, const CString& caption, int value);
    CGridCtrl* GetGrid() const { return m_grid; }

    BOOL OnInitDialog() override;

    // 1: the columns are widened to fill the window.
    int m_stretchColumns = 1;
    // 1: every column is as wide as its widest text plus 24 pixels.
    int m_sizeColumnsToText = 0;
    // The row selected and scrolled into view at the start, or -1.
    int m_preselectedRow = -1;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void SizeColumnsToText();

    CLandXmlElement* m_owner = nullptr;
    CGridCtrl* m_grid = nullptr;
    int m_value = 0;
};
