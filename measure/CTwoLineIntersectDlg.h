// "Two Line Intersection": two points observed on each of two lines (two
// walls of a building, say); the corner where the lines meet is stored with
// the mean of the grades the two lines carry to it. The dialog closes for
// each measurement and the setup manager reopens it with the observation,
// which fills the highlighted row.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "measure/MeasureModeSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CTwoLineIntersectDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2652, IdText = 2653, IdGrid = 1150, IdStore = 2624 };
    enum { kSlots = 4 };

    explicit CTwoLineIntersectDlg(CWnd* parent = nullptr);
    ~CTwoLineIntersectDlg() override;

    // Reset 1 empties the rows; an observation fills the current row; none
    // (the surveyor returns without measuring) keeps the row highlighted.
    void SetObservation(const cogo_obs_rec* observation, int reset);
    void UpdateGrid();

    int GetCurrentSlot() const { return m_currentSlot; }
    bool IsSlotObserved(int slot) const;
    const cogo_point_rec& GetSlotPoint(int slot) const { return m_table.points[slot]; }
    CGridCtrl& GetGrid() { return m_grid; }

    // The corner of the lines through points 0-1 and 2-3 with the mean of
    // the two lines' grades there; 0 for parallel lines or a line whose
    // points stand in one place.
    static int Solve(const cogo_point_rec points[kSlots], cogo_point_rec* solution);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnStorePoint();
    DECLARE_MESSAGE_MAP()

private:
    CGridCtrl m_grid;
    measuremode::ObservationSlots m_table { kSlots };
    int m_currentSlot = -1;
    int m_layoutPending = 0;
};
