/*
 * Routes button clicks to the view controls, the map view and the grid settings dialog, and keeps
 * the button states in step with the mouse mode and the job's setup. Setup prepares the bar at
 * each opening, and the first visible paint after it runs Layout. A click arrives in OnCommand,
 * which calls one handler by button id. Picking a point takes two steps: a handler stores the
 * purpose and shows the point chooser, and the static OnPointPicked later reads that purpose to
 * decide who gets the point. Setup line and setup state are read afresh from the application at
 * each use, so a missing object just turns an action into nothing.
 */
#include "mapview/C3DCtrlBar.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/ViewControlDlg.h"
#include "totalstation/CT2Setup.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(C3DCtrlBar, CXGToolbar)

namespace {

// The pick purpose outlives a use.
int g_pickPurpose = C3DCtrlBar::PickViewTarget;
// The bar that OnPointPicked talks to, since a static callback has no object of its own. The
// constructor sets it and the destructor clears it.
C3DCtrlBar* g_bar = nullptr;

DialogTemplate Make3DBarTemplate()
{
    DialogTemplate t;
    t.id = C3DCtrlBar::IDD;
    t.cx = 200;
    t.cy = 40;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const UINT ids[8] = {C3DCtrlBar::IDC_ORBIT, C3DCtrlBar::IDC_PLANAR_GRID, C3DCtrlBar::IDC_VERTICAL_GRID,
        C3DCtrlBar::IDC_SETTINGS, C3DCtrlBar::IDC_VIEW_TARGET, C3DCtrlBar::IDC_SECTIONAL, C3DCtrlBar::IDC_DUAL,
        C3DCtrlBar::IDC_CLOSE};
    // Four buttons to a row, placed by their order in ids. For i = 5 (IDC_SECTIONAL) x is 1 + 1 *
    // 50 = 51 and y is 1 + 1 * 20 = 21. Layout later moves the buttons to fit the real window.
    for (int i = 0; i < 8; ++i)
        t.AddItem("Button", "", ids[i], 1 + (i % 4) * 50, 1 + (i / 4) * 20, 48, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(Make3DBarTemplate);

CKestrelwickApp* app()
{
    return GetApp();
}

CKestrelwickView* projectView()
{
    return GetAppMainFrame() != nullptr ? GetAppMainFrame()->GetProjectView() : nullptr;
}

CViewControlDlg* viewControls()
{
    return CViewControlDlg::GetInstance();
}

// Gives 0 when there are no view controls. That is also the mode OnOrbit and OnClose set to stop
// orbiting, so callers can compare with kOrbitMode without a null check.
int mouseMode()
{
    return viewControls() != nullptr ? viewControls()->GetMouseMode() : 0;
}

C3DSettingsDlg* gridSettings()
{
    return GetAppMainFrame() != nullptr ? GetAppMainFrame()->Get3DSettings() : nullptr;
}

// A setup stands when the job's occupied and backsight points differ.
bool hasSetupLine()
{
    cogo_job_rec* job = app() != nullptr ? app()->GetJobSettings() : nullptr;
    return job != nullptr && job->occupied_point.link != job->backsight_point.link;
}

// A missing application, setup manager or current setup counts as not complete. A true result
// therefore also tells the caller that GetCurrentSetup had a setup to give, which OnSectionalView
// relies on.
bool setupComplete()
{
    CSetupManager* setup = app() != nullptr ? app()->GetSetupManager() : nullptr;
    CT2Setup* current = setup != nullptr ? setup->GetCurrentSetup() : nullptr;
    return current != nullptr && current->IsComplete(0) == 1;
}

} // namespace

// Clicks have no entries here, because OnCommand picks them out by id.
BEGIN_MESSAGE_MAP(C3DCtrlBar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_ORBIT, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_PLANAR_GRID, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_VERTICAL_GRID, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_VIEW_TARGET, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_SETTINGS, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_SECTIONAL, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_DUAL, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_CLOSE, OnUpdateOwnState)
END_MESSAGE_MAP()

C3DCtrlBar::C3DCtrlBar()
{
    RegisterMapToolIcons();
    g_bar = this;
}

C3DCtrlBar::~C3DCtrlBar()
{
    // Only the registered bar clears the pointer, so destroying an older bar leaves a newer one
    // registered.
    if (g_bar == this)
        g_bar = nullptr;
}

int C3DCtrlBar::GetPickPurpose()
{
    return g_pickPurpose;
}

// An id that is not in the list gives the close button, so callers must pass one of the bar's own
// ids.
CToolButton& C3DCtrlBar::GetButton(UINT id)
{
    switch (id) {
    case IDC_ORBIT: return m_orbit;
    case IDC_PLANAR_GRID: return m_planar;
    case IDC_VERTICAL_GRID: return m_vertical;
    case IDC_VIEW_TARGET: return m_target;
    case IDC_SETTINGS: return m_settings;
    case IDC_SECTIONAL: return m_sectional;
    case IDC_DUAL: return m_dual;
    default: return m_close;
    }
}

// Gives 0 for a button whose window does not exist yet, so it can be asked before Setup has run.
int C3DCtrlBar::IsChecked(UINT id)
{
    CToolButton& button = GetButton(id);
    return button.GetSafeHwnd() && button.GetCheck() ? 1 : 0;
}

void C3DCtrlBar::Setup()
{
    // The buttons are set up on the first opening (the bar lives for the run).
    if (GetSafeHwnd() && !m_orbit.GetSafeHwnd()) {
        struct Button {
            UINT id;
            UINT tip;
            const char* tipText;
            UINT icon;
            UINT text;
            const char* faceText;
            BOOL check;
        };
        // A button shows either an icon or a text: where the icon is 0 there is a face text, and
        // where the face text is null the window text is set empty. The check flag marks the three
        // buttons that stay pressed.
        const Button buttons[8] = {
            {IDC_ORBIT, 20000, "Orbit Scene using stylus/arrow keys", 691, 0, nullptr, TRUE},
            {IDC_PLANAR_GRID, 20001, "Display planar reference grid", 0, 20002, "Hz Grid", TRUE},
            {IDC_VERTICAL_GRID, 20003, "Display vertical reference grid", 0, 20004, "Vert Grid", TRUE},
            {IDC_VIEW_TARGET, 20005, "Set View Target on Selected Point", 633, 0, nullptr, FALSE},
            {IDC_SETTINGS, 20006, "3D View Settings", 589, 0, nullptr, FALSE},
            {IDC_SECTIONAL, 20007, "Sectional View", 0, 20008, "Planar View", FALSE},
            {IDC_DUAL, 20009, "Dual Views", 0, 20010, "Dual View", FALSE},
            {IDC_CLOSE, 20011, "Close 3D Controls", 595, 0, nullptr, FALSE},
        };
        for (const Button& b : buttons) {
            CToolButton& button = GetButton(b.id);
            // Subclassing needs the child window made from the dialog template, so the ids here
            // must match those in Make3DBarTemplate.
            if (!button.GetSafeHwnd())
                button.SubclassDlgItem(b.id, this);
            button.Configure(this, b.id, b.icon, LoadStr(b.tip, b.tipText).c_str(), b.check, FALSE, 0, FALSE);
            button.SetIconId(b.icon);
            button.SetWindowText(b.faceText != nullptr ? LoadStr(b.text, b.faceText) : CString());
        }
        m_dual.ShowWindow(SW_HIDE);
        m_escapeCommand = IDC_CLOSE;
    }
    m_keyboardHandling = 1;
    // The buttons are not moved here, as the bar may still be hidden. The flag makes OnPaint do it
    // once the window is visible.
    m_layoutPending = 1;
    UpdateButtons();
    if (GetSafeHwnd())
        Invalidate();
}

void C3DCtrlBar::UpdateButtons()
{
    if (!GetSafeHwnd() || !m_orbit.GetSafeHwnd())
        return;
    // The check follows the mouse mode and not the last click, so it goes off when another tool
    // has taken over the mouse.
    m_orbit.SetCheck(mouseMode() == kOrbitMode);
    const bool line = hasSetupLine();
    m_vertical.EnableWindow(line);
    // The sectional view needs more than the vertical grid does: besides two different points it
    // uses the station coordinates of a complete setup.
    m_sectional.EnableWindow(line && setupComplete());
}

void C3DCtrlBar::OnOrbit()
{
    const int checked = m_orbit.GetSafeHwnd() && m_orbit.GetCheck() ? 1 : 0;
    if (CViewControlDlg* controls = viewControls()) {
        controls->SetView3D(checked);
        // Switching off resets the mouse mode just when it is still orbiting. Another mode chosen
        // in the meantime is left alone.
        if (checked)
            controls->SetMouseMode(kOrbitMode);
        else if (controls->GetMouseMode() == kOrbitMode)
            controls->SetMouseMode(0);
    }
    if (CKestrelwickView* view = projectView())
        view->SetView3D(checked);
    UpdateButtons();
}

void C3DCtrlBar::OnPlanarGrid()
{
    if (C3DSettingsDlg* grid = gridSettings()) {
        CString error;
        // ShowPlanarGrid also gives 0 when hiding fails for want of a map. The second test limits
        // the correction to a button that is on.
        if (grid->ShowPlanarGrid(IsChecked(IDC_PLANAR_GRID), &error) == 0 && IsChecked(IDC_PLANAR_GRID)) {
            // The grid could not be built: the button says so by staying off.
            m_planar.SetCheck(FALSE);
        }
    }
}

void C3DCtrlBar::OnVerticalGrid()
{
    if (!hasSetupLine())
        return;
    if (C3DSettingsDlg* grid = gridSettings())
        if (grid->ShowVerticalGrid(IsChecked(IDC_VERTICAL_GRID)) == 0 && IsChecked(IDC_VERTICAL_GRID))
            m_vertical.SetCheck(FALSE);
}

void C3DCtrlBar::OnSectionalView()
{
    // These tests also guard the code below: hasSetupLine is true just when app() is not null, and
    // setupComplete just when there is a current setup, so both are used without another check.
    if (!hasSetupLine() || !setupComplete())
        return;
    CNDCView* view = GetAppMapView();
    CSetupManager* setup = app()->GetSetupManager();
    cogo_job_rec* job = app()->GetJobSettings();
    C3DSettingsDlg* grid = gridSettings();
    if (view == nullptr || setup == nullptr || job == nullptr || grid == nullptr)
        return;
    view->ViewFromPoint(&job->occupied_point, &job->backsight_point, setup->GetCurrentSetup()->GetStationCoords(),
        grid->GetVerticalGridHeight());
    // Draws the vertical grid again, or empties it, to match its button after the view has been
    // turned along the setup line.
    grid->ShowVerticalGrid(IsChecked(IDC_VERTICAL_GRID));
    view->Update(0);
}

void C3DCtrlBar::OnSettings()
{
    C3DSettingsDlg* grid = gridSettings();
    if (grid == nullptr)
        return;
    const int result = static_cast<int>(grid->DoModal());
    if (result == IDOK) {
        grid->ShowPlanarGrid(IsChecked(IDC_PLANAR_GRID));
        if (hasSetupLine())
            grid->ShowVerticalGrid(IsChecked(IDC_VERTICAL_GRID));
    } else if (result == C3DSettingsDlg::kPickOrigin) {
        // The purpose must be stored before the chooser opens, because OnPointPicked is given a
        // code and a point but not the reason for the pick. Its answer leads back into OnSettings,
        // so the dialog reopens after the pick.
        g_pickPurpose = PickGridOrigin;
        if (CMainFrame* f = GetAppMainFrame())
            f->ShowPointChooser(1, LoadStr(20012, "Enter/Pick Grid Origin"), CString(), &C3DCtrlBar::OnPointPicked, 1,
                nullptr);
    }
}

void C3DCtrlBar::OnViewTarget()
{
    g_pickPurpose = PickViewTarget;
    if (CMainFrame* f = GetAppMainFrame())
        f->ShowPointChooser(1, LoadStr(20013, "Enter/Pick View Target"), CString(), &C3DCtrlBar::OnPointPicked, 1,
            nullptr);
}

void C3DCtrlBar::OnPointPicked(int code, CCgPoint* point)
{
    CMainFrame* f = GetAppMainFrame();
    if (code != 2382 && f != nullptr)
        f->SetPickListener(1, nullptr);
    C3DSettingsDlg* grid = gridSettings();
    // The origin is handed over before OnSettings reopens the dialog below, since the dialog fills
    // its boxes as it opens. Without a point the dialog comes back with the origin it had.
    if (point != nullptr && g_pickPurpose == PickGridOrigin && grid != nullptr) {
        cogo_point_rec origin;
        cogo_point_init(&origin);
        point->ToCogoPoint(&origin);
        grid->SetOriginPoint(origin);
    }
    // The chooser is put away first, because OnSettings runs a modal dialog and does not return
    // until that is closed.
    if (f != nullptr)
        f->ShowPointChooser(0, CString(), CString(), nullptr, 1, nullptr);
    if (g_bar == nullptr)
        return;
    if (g_pickPurpose == PickGridOrigin)
        g_bar->OnSettings();
    else
        g_bar->SetViewTarget(point);
}

void C3DCtrlBar::SetViewTarget(CCgPoint* point)
{
    if (point == nullptr)
        return;
    CNDCModel* model = app() != nullptr ? app()->GetMapModel() : nullptr;
    CNDCView* view = GetAppMapView();
    if (model == nullptr || view == nullptr)
        return;
    // Removing the earlier marker keeps a single view target on the map.
    model->ClearMarkers(kTargetMarker);
    m_targetName = point->GetName();
    // The marker first: on an empty map it is what places the model's
    // origin, and the target is converted with that origin.
    model->AddImageMarkerAtCgPoint(point, kBitmapViewTarget, kTargetMarker, 0, nullptr, 1);
    double x = point->GetX(), y = point->GetY(), z = point->GetZ();
    // An elevation of -99999998.9 or less is replaced by 0, and so is NaN, because the test is
    // written as a negated comparison. This must come before ToLocal, or the shifted value would
    // place the camera target far off the map.
    if (!(z > -99999999.0 + 0.1))
        z = 0.0;
    model->ToLocal(&x, &y, &z);
    if (scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey) {
        scene_set_camera_target(x, y, z);
        scene_close_segment();
    }
    view->Update(0);
}

void C3DCtrlBar::OnClose()
{
    CViewControlDlg* controls = viewControls();
    if (controls != nullptr)
        controls->SetView3D(0);
    // The mode can equal kOrbitMode just when the view controls exist, so controls is not null
    // inside this block.
    if (mouseMode() == kOrbitMode) {
        controls->SetMouseMode(0);
        if (CKestrelwickView* view = projectView())
            view->SetView3D(0);
    }
    if (app() != nullptr && app()->GetMapModel() != nullptr)
        app()->GetMapModel()->ClearMarkers(kTargetMarker);
    if (m_orbit.GetSafeHwnd())
        m_orbit.SetCheck(FALSE);
    if (CMainFrame* f = GetAppMainFrame())
        f->Show3DCtrlBar(0);
}

BOOL C3DCtrlBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    // BN_CLICKED is itself 0, the code a menu command also carries, so both arrive here. Other
    // notifications go on to the base class.
    if (code == BN_CLICKED || code == 0) {
        switch (LOWORD(wParam)) {
        case IDC_ORBIT: OnOrbit(); return TRUE;
        case IDC_PLANAR_GRID: OnPlanarGrid(); return TRUE;
        case IDC_VERTICAL_GRID: OnVerticalGrid(); return TRUE;
        case IDC_VIEW_TARGET: OnViewTarget(); return TRUE;
        case IDC_SETTINGS: OnSettings(); return TRUE;
        case IDC_SECTIONAL: OnSectionalView(); return TRUE;
        case IDC_DUAL: return TRUE;
        case IDC_CLOSE: OnClose(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void C3DCtrlBar::OnPaint()
{
    // The paint DC must be made even though nothing is drawn with it: it validates the window, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if ((m_layoutPending || m_rearrange) && m_keyboardHandling && IsWindowVisible() && m_orbit.GetSafeHwnd())
        Layout();
}

void C3DCtrlBar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), 400);
    const int right = client.left + width;
    // With a client area of 240 by 50, unit is 240 / 4 - 1 = 59 and row is 50 / 2 - 1 = 24. The
    // top buttons start at x = 1, 61 and 121, and the settings button takes 181 to 239.
    const int unit = width / 4 - 1;
    const int row = client.Height() / 2 - 1;
    int x = client.left + 1;
    for (CToolButton* b : {&m_orbit, &m_planar, &m_vertical}) {
        b->MoveWindow(x, client.top + 1, unit, row);
        x += unit + 1;
    }
    m_settings.MoveWindow(x, client.top + 1, std::max(right - 1 - x, 1), row);
    const int bottom = client.top + row + 2;
    x = client.left + 1;
    m_target.MoveWindow(x, bottom, unit, row);
    x += unit + 1;
    // Spans two columns and the gap between them. With unit = 59 it is 119 wide from x = 61, so
    // the close button starts at 181, right under the settings button.
    m_sectional.MoveWindow(x, bottom, 2 * unit + 1, row);
    x += 2 * unit + 2;
    m_close.MoveWindow(x, bottom, std::max(right - 1 - x, 1), row);
    m_layoutPending = 0;
    m_rearrange = 0;
}
