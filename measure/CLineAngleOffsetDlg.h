// "Line - Angle Offset": two points observed on a line (a wall), then the
// angles alone to the wanted point on it (a corner that holds no prism); the
// point where the sight crosses the line is stored with the line's grade.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "measure/MeasureModeSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CLineAngleOffsetDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2655, IdText = 2653, IdGrid = 1150, IdStore = 2624 };
    enum { kSlots = 3 };

    explicit CLineAngleOffsetDlg(CWnd* parent = nullptr);
    ~CLineAngleOffsetDlg() override;

    void SetObservation(const cogo_obs_rec* observation, int reset);
    void UpdateGrid();

    int GetCurrentSlot() const { return m_currentSlot; }
    bool IsSlotObserved(int slot) const;
    CGridCtrl& GetGrid() { return m_grid; }

    // Where the sight from the station along `sightAzimuth` crosses the line
    // through p1 and p2, with the line's grade; 0 for a sight parallel to
    // the line, a line crossed only behind the instrument or line points in
    // one place.
    static int Solve(const cogo_point_rec& p1, const cogo_point_rec& p2, const cogo_point_rec& station,
        double sightAzimuth, cogo_point_rec* solution);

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
