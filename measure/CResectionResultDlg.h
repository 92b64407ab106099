// The observations of a free-station resection with their errors against
// the current solution. Ticking or unticking a flag's check cell (a tap or
// the space bar) switches an observation in or out of the horizontal or
// vertical solution, or makes it the backsight (one at most), and solves
// again.
#pragma once

#include "platform/base/CString.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

#include <memory>

class CResectionSolver;

class CResectionResultDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2973, IdGrid = 1150, IdInfo = 2799 };
    enum { ColPoint = 0, ColBacksight = 1, ColUseH = 2, ColUseV = 3, ColHA = 4, ColHD = 5, ColVD = 6 };

    explicit CResectionResultDlg(CWnd* parent = nullptr);
    ~CResectionResultDlg() override;

    // Runs the dialog modally on the solver's observations.
    virtual INT_PTR DoModalWith(CResectionSolver* solver);
    // Solves again and shows every observation.
    void Refresh();
    // A flag cell of the grid was ticked or unticked: the observation of
    // the row takes the cell's check state; other columns do nothing.
    void FlagChanged(int row, int column);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    CGridCtrl& GetGrid() { return m_grid; }
    CString GetInfoText() const { return m_infoText; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnGridCheck(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CStatic m_info;
    CString m_infoText;
    CResectionSolver* m_solver = nullptr;
    CGridCtrl m_grid;
    std::shared_ptr<const CGridCellKind> m_checkKind;
};
