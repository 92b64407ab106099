// The 3D control bar: orbit the scene, switch the planar and vertical
// reference grids, set the view target on a point, open the map grid
// settings, look along the setup line in a sectional view, and close the 3D
// controls. The main frame's one copy is shown in its 3D mode.
#pragma once

#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CCgPoint;

class C3DCtrlBar : public CXGToolbar {
    DECLARE_DYNCREATE(C3DCtrlBar)
public:
    enum : UINT {
        IDD = 2830,
        IDC_ORBIT = 1794,
        IDC_PLANAR_GRID = 1793,
        IDC_VERTICAL_GRID = 59,
        IDC_VIEW_TARGET = 1211,
        IDC_SETTINGS = 1209,
        IDC_SECTIONAL = 67,
        IDC_DUAL = 70,
        IDC_CLOSE = 52,
    };
    // What the point chooser's answer is for.
    enum { PickViewTarget = 1, PickGridOrigin = 2 };
    // The map's mouse mode that orbits the scene.
    static constexpr int kOrbitMode = 12;
    // The marker type of the view target.
    static constexpr int kTargetMarker = 7;

    C3DCtrlBar();
    ~C3DCtrlBar() override;

    // Each opening: buttons set up the first time, keys on, a new layout.
    void Setup();
    // The point chooser's answer (code 2382 with a point, else none).
    static void OnPointPicked(int code, CCgPoint* point);
    // Targets the camera on the point and marks it (marker type 7).
    void SetViewTarget(CCgPoint* point);

    void OnOrbit();
    void OnPlanarGrid();
    void OnVerticalGrid();
    void OnSectionalView();
    void OnSettings();
    void OnViewTarget();
    void OnClose();
    // Enables the buttons and keeps the orbit check on the map's mode.
    void UpdateButtons();

    const CString& GetTargetName() const { return m_targetName; }
    static int GetPickPurpose();
    CToolButton& GetButton(UINT id);
    // The button's check (check-box buttons).
    int IsChecked(UINT id);

protected:
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();

    CToolButton m_orbit, m_planar, m_vertical, m_target, m_settings, m_sectional, m_dual, m_close;
    CString m_targetName;
    int m_layoutPending = 1;
};
