// The view controls: the strip of buttons along the top of the map that
// change how the map is looked at (extents, zoom, zoom window, pan,
// previous view, project data shown or greyed, 3D, layers, surfaces, point
// labels, tool-bar help, the observation bar). On the desktop it is one row;
// on a data collector seven places, a "more" button and two pages of six
// buttons. It also owns whether the project data shows in its own colours.
#pragma once

#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <vector>

class CCgPoint;

class CViewControlDlg : public CXGToolbar {
    DECLARE_DYNCREATE(CViewControlDlg)
public:
    enum : UINT { IDD_DESKTOP = 2642, IDD_HANDHELD = 2065 };
    enum : UINT {
        IdMore = 1739,
        IdExtents = 2816,
        IdZoom = 2817,
        IdZoomWindow = 2818,
        IdPan = 2819,
        IdPrevious = 1188,
        IdProjectData = 1186,
        Id3D = 2820,
        IdHelp = 23,
        IdPointLabels = 3025,
        IdObservation = 1156,
        IdLayers = 24,
        IdSurfaces = 25,
        IdViewTarget = 1211,
        IdHorzGrid = 1793,
        IdVertGrid = 59,
        IdPlanarView = 67,
        Id3DSettings = 1209
    };
    // Mouse modes.
    enum : int { MouseNone = 0, MouseZoom = 1, MouseZoomWindow = 2, MousePan = 6, MouseOrbit = 12 };

    CViewControlDlg();
    ~CViewControlDlg() override;
    CViewControlDlg(const CViewControlDlg&) = delete;
    CViewControlDlg& operator=(const CViewControlDlg&) = delete;

    // The one instance (for the point chooser's answer), or none.
    static CViewControlDlg* GetInstance();

    // Once, after the window is made: buttons, tooltips, the first page.
    void Setup();
    int IsSetUp() const { return m_setUp; }
    // Project data in its own colours (1) or greyed (0).
    void SetNormalDisplay(int state);
    int GetNormalDisplay() const { return m_normalDisplay; }
    void SetMouseMode(int mode) { m_mouseMode = mode; }
    int GetMouseMode() const { return m_mouseMode; }
    int IsView3D() const { return m_view3D; }
    void SetView3D(int on) { m_view3D = on; }
    int GetPage() const { return m_page; }
    // Data collectors: shows the buttons of the current page.
    void ApplyPage();
    // Runs a button's command as its click would.
    void RunCommand(UINT id);
    CToolButton* GetButton(UINT id);
    // The point chooser's answer for the view target: 2382 with the chosen
    // point, any other code without one.
    static void PointChosen(int code, CCgPoint* point);
    // Aims the map's camera at the point and marks it (type 7 marker).
    void SetViewTarget(CCgPoint* point);
    // The tool-bar help menu: its entries (1 top, 2 side, 3 bottom, 4
    // cancel; the side bar only while the instrument bar shows) and what
    // an entry does.
    std::vector<int> HelpMenuEntries() const;
    void RunHelpEntry(int entry);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg void OnUpdateButton(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    // 1 pressed, 0 released for a toggle; -1 for a plain button.
    int PressedState(UINT id) const;
    void ToggleMouseMode(int mode);
    // 1 while the button exists and shows pressed.
    int IsButtonChecked(UINT id);
    // The vertical grid shown or removed as its button shows.
    void ShowVerticalGridByButton();
    void UpdateButtons();
    void ShowToolbarHelpMenu();
    void LayOut();
    static bool IsDesktop();

    CToolButton m_buttons[19];
    int m_mouseMode = MouseNone;
    int m_view3D = 0;
    int m_normalDisplay = 1;
    int m_setUp = 0;
    int m_button3D = 0;
    int m_page = 0;
};
