// "Line - Perpendicular Point": two points observed on a line, and a third
// point observed or taken from the point database; the foot of the
// perpendicular from the third point onto the line is stored with the
// line's grade.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "measure/MeasureModeSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CCgPoint;

class CLinePerpPointDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2656, IdText = 2653, IdGrid = 1150, IdSelect = 1151, IdPointId = 2654, IdStore = 2624 };
    enum { kSlots = 3 };
    // The modal result of "Select Perpendicular Pnt".
    enum { kResultSelect = 3 };

    explicit CLinePerpPointDlg(CWnd* parent = nullptr);
    ~CLinePerpPointDlg() override;

    // Reset 1 empties the rows; an observation fills the current row and
    // moves to the next; a point (from the chooser) becomes the third point.
    void SetObservation(const cogo_obs_rec* observation, const CCgPoint* point, int reset);
    void UpdateGrid();

    int GetCurrentSlot() const { return m_currentSlot; }
    bool IsSlotObserved(int slot) const;
    // The perpendicular point is there: observed, or from the database.
    bool HasThirdPoint() const;
    const cogo_point_rec& GetThirdPoint() const { return m_table.points[2]; }
    CGridCtrl& GetGrid() { return m_grid; }

    // The foot of the perpendicular from p3 onto the line through p1 and
    // p2, with the line's grade; 0 when p1 and p2 stand in one place.
    static int Solve(
        const cogo_point_rec& p1, const cogo_point_rec& p2, const cogo_point_rec& p3, cogo_point_rec* solution);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnStorePoint();
    afx_msg void OnPointIdChanged();
    afx_msg void OnSelectPoint();
    DECLARE_MESSAGE_MAP()

private:
    void ShowLine();

    CPointIdEdit m_pointIdBox;
    CToolButton m_selectButton;
    CString m_pointIdText;
    CGridCtrl m_grid;
    measuremode::ObservationSlots m_table { kSlots };
    int m_currentSlot = 0;
    int m_controlsMoved = 0;
    int m_layoutPending = 0;
};
