// "Horizontal Angle Offset" and "Vertical Angle Offset": one angle
// observation to a point that holds no prism (a tree's centre, a wire) and
// one distance observation to a prism beside or below it. The horizontal
// mode carries the prism's distance onto the centre's line of sight; the
// vertical mode finds the point on the sight vertically above the prism.
// "Store Point" hands the derived observation to the setup manager.
#pragma once

#include "foundation/cogo_obs.h"
#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CAngleOffsetDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2657,
        IdGrid = 1150,
        IdObserveAngle = 1151,
        IdObserveDistance = 1157,
        IdStorePoint = 2837,
        IdSolution = 2799
    };

    explicit CAngleOffsetDlg(CWnd* parent = nullptr);
    ~CAngleOffsetDlg() override;

    // Sets the mode (0 horizontal, 1 vertical) first; reset 1 empties both
    // slots; an observation fills the current slot.
    void SetObservation(const cogo_obs_rec* observation, int mode, int reset);
    void UpdateSolution();

    int GetMode() const { return m_mode; }
    int GetCurrentSlot() const { return m_currentSlot; }
    const cogo_obs_rec& GetSlot(int slot) const { return m_slots[slot]; }
    const CString& GetSolutionText() const { return m_solutionText; }
    CGridCtrl& GetGrid() { return m_grid; }

    // The derived observation from the angle observation `angle` and the
    // distance observation `distance`; false when there is none (a missing
    // angle or distance, a sight straight up or down in the vertical mode).
    static bool OffsetObservation(int mode, const cogo_obs_rec& angle, const cogo_obs_rec& distance, cogo_obs_rec* out);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnObserveAngle();
    afx_msg void OnObserveDistance();
    afx_msg void OnStorePoint();
    DECLARE_MESSAGE_MAP()

private:
    void Observe(int slot);

    CStatic m_solutionStatic;
    CToolButton m_storeButton;
    CToolButton m_distanceButton;
    CToolButton m_angleButton;
    CString m_solutionText;
    int m_mode = 0;
    CGridCtrl m_grid;
    cogo_obs_rec m_slots[2];
    double m_instrumentHeights[2];
    int m_currentSlot = 0;
    int m_layoutPending = 0;
};
