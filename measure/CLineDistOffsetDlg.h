// "Line - Distance Offset": two points observed on a line; the stored point
// lies from point 1 a typed distance along the line (to the right or left of
// point 1 as the instrument sees it), a typed distance across it (away from
// or towards the instrument) and a typed height above or below the line's
// grade.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "measure/MeasureModeSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CLineDistOffsetDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2654,
        IdText = 2653,
        IdGrid = 1150,
        IdStore = 2624,
        IdHorizontalSide = 1153,
        IdPerpendicularSide = 1152,
        IdElevationSide = 1151,
        IdHorizontal = 746,
        IdPerpendicular = 745,
        IdElevation = 1284
    };
    enum { kSlots = 2 };

    explicit CLineDistOffsetDlg(CWnd* parent = nullptr);
    ~CLineDistOffsetDlg() override;

    void SetObservation(const cogo_obs_rec* observation, int reset);
    // The side captions and offsets; with `withGrid` 1 also the rows.
    void UpdateControls(int withGrid);

    int GetCurrentSlot() const { return m_currentSlot; }
    bool IsSlotObserved(int slot) const;
    // 0 horizontal, 1 perpendicular, 2 elevation.
    double GetOffset(int which) const { return m_offsets[which]; }
    double GetSide(int which) const { return m_sides[which]; }
    CGridCtrl& GetGrid() { return m_grid; }

    // The solution from the two line points, the two horizontal angles
    // (which side of P1 is the instrument's right), the offsets (never
    // negative) and sides (+1 right / away / up, -1 left / towards / down).
    // 0 when the line points stand in one place.
    static int Solve(const cogo_point_rec& p1, const cogo_point_rec& p2, double angle1, double angle2,
        const double offsets[3], const double sides[3], cogo_point_rec* solution);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnStorePoint();
    afx_msg void OnHorizontalChanged();
    afx_msg void OnPerpendicularChanged();
    afx_msg void OnElevationChanged();
    afx_msg void OnHorizontalSide();
    afx_msg void OnPerpendicularSide();
    afx_msg void OnElevationSide();
    DECLARE_MESSAGE_MAP()

private:
    void ReadOffset(int which, UINT id);
    // What the boxes show now, before a button redraws them.
    void ReadAllOffsets();
    void ResetOffsets();

    CPointIdEdit m_perpendicularBox;
    CPointIdEdit m_horizontalBox;
    CPointIdEdit m_elevationBox;
    CToolButton m_perpendicularButton;
    CToolButton m_horizontalButton;
    CToolButton m_elevationButton;
    CString m_elevationText;
    CString m_horizontalText;
    CString m_perpendicularText;
    CGridCtrl m_grid;
    double m_offsets[3] = { 0.0, 0.0, 0.0 };
    double m_sides[3] = { 1.0, 1.0, 1.0 };
    measuremode::ObservationSlots m_table { kSlots };
    int m_currentSlot = -1;
    int m_controlsMoved = 0;
    int m_layoutPending = 0;
};
