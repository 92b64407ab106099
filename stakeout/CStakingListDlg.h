// The Staking List dialog: the ordered list of design points to stake out.
// It fills a grid from the project's staking list (the points' stake
// orders) and every button works on the list and refills the grid. One
// object, made by the application on first use and kept for the run.
#pragma once

#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CCgPoint;

class CStakingListDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2161,
        IdGrid = 1150,
        IdFindPoints = 1873,
        IdSelectPoint = 1990,
        IdRemovePoints = 1721,
        IdRemoveAll = 1602,
        IdMoveUp = 1993,
        IdMoveDown = 1994,
        IdStakePoint = 1995,
        IdSortById = 1151,
        IdSortByPath = 1152,
    };
    // The map chooser's answer with a point.
    static constexpr int kPointPicked = 2382;

    CStakingListDlg();
    ~CStakingListDlg() override;

    // The dialog that asked for the list (none from the menu); the grid is
    // filled anew.
    void SetRequester(CXGDialog* requester);
    CXGDialog* GetRequester() const { return m_requester; }
    CGridCtrl& GetGrid() { return m_grid; }
    void InitGrid();
    void UpdateButtons();

    // What the map chooser hands back to the dialog.
    static void OnPointPicked(int code, CCgPoint* point);

    BOOL OnInitDialog() override;

protected:
    void OnCancel() override;
    afx_msg void OnFindPoints();
    afx_msg void OnSelectPoint();
    afx_msg void OnRemovePoints();
    afx_msg void OnRemoveAll();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnStakePoint();
    afx_msg void OnSortById();
    afx_msg void OnSortByPath();
    afx_msg void OnGridClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The selected data row when exactly one is selected; -1 otherwise.
    int SingleSelectedRow() const;
    void Move(int up);
    // The grid over the body, under it the sort row and two button rows.
    void ArrangeControls(const CRect& body);
    void Refresh();

    CGridCtrl m_grid;
    static constexpr int kToolCount = 9;
    CToolButton m_tools[kToolCount];
    CImageList m_images;
    CXGDialog* m_requester = nullptr;
};
