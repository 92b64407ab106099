// The Figure List: a grid of the project's figures (line number, active
// state, description, number of points, closed state) with commands to make
// a new figure, switch a figure between active and finished, close it,
// delete it and list the active figures only. OK returns the figure of the
// selected row. Run through CFigureDatabase::ChooseFigureFromList.
#pragma once

#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

struct FigureRecord;

class CFigureListDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2159,
        IDC_NEW = 1982,
        IDC_ACTIVE_ONLY = 1985,
        IDC_SWITCH_ACTIVE = 1983,
        IDC_DELETE = 1188,
        IDC_CLOSE_FIGURE = 1984,
        IDC_GRID = 1150,
    };
    enum { ColLine = 0, ColActive, ColDescription, ColPoints, ColClosed };

    explicit CFigureListDlg(CWnd* parent);
    ~CFigureListDlg() override;

    void SetShowAll(int showAll) { m_showAll = showAll; }
    int GetShowAll() const { return m_showAll; }
    FigureRecord* GetChosenFigure() const { return m_chosenFigure; }

    // Refills the grid; with `selectCurrent` the current figure's row is
    // selected and scrolled into view.
    void FillList(bool selectCurrent);
    // The description column's text of a figure.
    static CString FormatDescription(const FigureRecord* figure);

    CGridCtrl& GetGrid() { return m_grid; }
    CToolButton* GetButton(UINT id);
    // The figure of the first selected row, or none.
    FigureRecord* GetSelectedFigure() const;
    // The grid row that lists the figure, or -1.
    int FindRow(const FigureRecord* figure) const;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnActiveOnly();
    void OnNewFigure();
    void OnSwitchActive();
    void OnCloseFigure();
    void OnDeleteFigure();

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CToolButton m_newFigure;
    CToolButton m_activeOnly;
    CToolButton m_switchActive;
    CToolButton m_deleteFigure;
    CToolButton m_closeFigure;
    CGridCtrl m_grid;
    int m_showAll = 1;
    FigureRecord* m_chosenFigure = nullptr;
};
