/*
 * Runs the bar of map view buttons: a click reaches OnCommand, RunCommand changes the view or the
 * bar's own state, and UpdateButtons brings the pressed look back in line. PressedState works out
 * that look for both the direct update and the idle update. The desktop layout is one long row,
 * the handheld layout two pages switched by IdMore. Picking a point spans two calls: RunCommand
 * notes what the point is for, and PointChosen later finds the bar again through g_instance. Setup
 * has to run once the window exists; until then painting lays out nothing and keys go to the base
 * class.
 */
#include "shell/ViewControlDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "platform/scene/Scene.h"
#include "platform/win/Resources.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "totalstation/CT2Setup.h"
#include "ui/PopupMenuOnScreen.h"

#include <algorithm>
#include <utility>

namespace {

// The bar constructed last, or null once that bar is gone.
CViewControlDlg* g_instance = nullptr;

// What the point chooser was last opened for: its answer is the view target
// or the reference grid's origin.
enum class ViewControlPick { ViewTarget, GridOrigin };
// Set right before each opening of the chooser, since the callback receives only a code and a
// point.
ViewControlPick g_viewControlPick = ViewControlPick::ViewTarget;

// Button controls in the order of the members (one member no control uses).
const UINT kControls[19] = { CViewControlDlg::IdMore, CViewControlDlg::IdPan, CViewControlDlg::IdExtents,
    CViewControlDlg::IdZoomWindow, CViewControlDlg::IdZoom, CViewControlDlg::IdPrevious, 0,
    CViewControlDlg::IdProjectData, CViewControlDlg::Id3D, CViewControlDlg::IdHelp, CViewControlDlg::IdPointLabels,
    CViewControlDlg::IdObservation, CViewControlDlg::IdLayers, CViewControlDlg::IdSurfaces,
    CViewControlDlg::IdViewTarget, CViewControlDlg::IdHorzGrid, CViewControlDlg::IdVertGrid,
    CViewControlDlg::IdPlanarView, CViewControlDlg::Id3DSettings };

// Puts the buttons in a row, 18 wide at steps of 19. LayOut replaces these positions later; what
// lasts is the choice of ids, because Setup skips a button whose control the template does not
// hold.
DialogTemplate MakeTemplate(UINT id, std::initializer_list<UINT> buttons, int width)
{
    DialogTemplate t;
    t.id = id;
    t.cx = width;
    t.cy = 20;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    int x = 1;
    for (UINT button : buttons) {
        t.AddItem("Button", "", button, x, 1, 18, 18, BS_OWNERDRAW);
        x += 19;
    }
    return t;
}

DialogTemplate MakeDesktopTemplate()
{
    using V = CViewControlDlg;
    return MakeTemplate(V::IDD_DESKTOP,
        { V::IdExtents, V::IdZoom, V::IdZoomWindow, V::IdPan, V::Id3D, V::IdProjectData, V::IdHorzGrid, V::IdVertGrid,
            V::Id3DSettings, V::IdPlanarView, V::IdViewTarget, V::IdMore, V::IdHelp, V::IdPointLabels, V::IdPrevious,
            V::IdObservation, V::IdLayers, V::IdSurfaces },
        498);
}
// Leaves out the view target, both grids, the planar view and the 3D settings, so the members for
// those five buttons never get a window in this layout.
DialogTemplate MakeHandheldTemplate()
{
    using V = CViewControlDlg;
    return MakeTemplate(V::IDD_HANDHELD,
        { V::IdExtents, V::IdZoom, V::IdZoomWindow, V::IdPan, V::Id3D, V::IdProjectData, V::IdMore, V::IdPrevious,
            V::IdHelp, V::IdPointLabels, V::IdObservation, V::IdLayers, V::IdSurfaces },
        261);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDesktopTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeHandheldTemplate);

// The buttons' icons: short drawn labels. The view target (633) and the 3D
// settings (589) show the map tools' pictures.
struct IconLabel {
    // The icon's id as used in Setup's table, not the id of a control.
    UINT id;
    const char* text;
};
// 516 is the one entry that Setup's table does not name: ApplyPage puts it on IdMore while the
// second page is showing.
const IconLabel kIconLabels[] = { { 2653, ">>" }, { 516, "<<" }, { 690, "[ ]" }, { 683, "+/-" }, { 689, "[+]" },
    { 402, "<->" }, { 2799, "<-" }, { 692, "Data" }, { 716, "3D" }, { 3033, "Ab" }, { 3034, "Lyr" },
    { 3035, "Srf" }, { 592, "?" }, { 424, "Obs" } };

// The index is a template argument because the paint function receives only the device context and
// the size. Each label thus gets a function of its own that knows its text.
template <int Index>
void PaintLabel(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->SetBkMode(TRANSPARENT);
    cdc->SetTextColor(RGB(20, 40, 110));
    CRect r(0, 0, width, height);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    cdc->DrawText(kIconLabels[Index].text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The fold over the comma operator makes one registration for each index, here 0 to 13 for the 14
// labels.
template <int... I>
void RegisterLabels(std::integer_sequence<int, I...>)
{
    (RegisterIconResource(kIconLabels[I].id, 32, 32, PaintLabel<I>), ...);
}

void RegisterViewControlIcons()
{
    // The initialiser of a static local runs once, however many bars are set up. The returned true
    // exists only to give it a value.
    static const bool done = [] {
        RegisterLabels(std::make_integer_sequence<int, sizeof kIconLabels / sizeof kIconLabels[0]>());
        // The 3D settings button (589) and the view target (633) have the
        // one picture the map tool bars, the main menu's "Settings" and the
        // point pick buttons show too.
        RegisterMapToolIcons();
        return true;
    }();
    (void)done;
}

// Can be null, so callers test the result before using it.
CKestrelwickView* ProjectView()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetMainFrame()->GetProjectView() : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CViewControlDlg, CXGToolbar)

BEGIN_MESSAGE_MAP(CViewControlDlg, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdMore, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdExtents, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdZoom, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdZoomWindow, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdPan, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdPrevious, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdProjectData, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::Id3D, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdHelp, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdPointLabels, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdObservation, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdLayers, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdSurfaces, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdViewTarget, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdHorzGrid, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdVertGrid, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::IdPlanarView, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CViewControlDlg::Id3DSettings, OnUpdateButton)
END_MESSAGE_MAP()

CViewControlDlg::CViewControlDlg()
{
    g_instance = this;
}

CViewControlDlg::~CViewControlDlg()
{
    // An older bar destroyed after a newer one was made must not clear the newer one's entry.
    if (g_instance == this)
        g_instance = nullptr;
}

CViewControlDlg* CViewControlDlg::GetInstance()
{
    return g_instance;
}

bool CViewControlDlg::IsDesktop()
{
    CKestrelwickApp* app = GetApp();
    // Without an application object the desktop layout is assumed.
    return app == nullptr || app->IsDesktopLayout();
}

// The position in kControls is also the position in m_buttons, so the two must keep the same order
// and length. Id 0 is refused because it would otherwise match the unused slot at index 6. An
// unknown id gives null.
CToolButton* CViewControlDlg::GetButton(UINT id)
{
    for (int i = 0; i < 19; ++i)
        if (kControls[i] == id && id != 0)
            return &m_buttons[i];
    return nullptr;
}

void CViewControlDlg::Setup()
{
    // Too early a call changes nothing and can be repeated; a second call after success would
    // subclass the same windows again and is turned away.
    if (m_setUp != 0 || GetSafeHwnd() == nullptr)
        return;
    // Done before the loop below hands the icon ids to Configure.
    RegisterViewControlIcons();
    const bool desktop = IsDesktop();
    struct ButtonInfo {
        UINT id;
        UINT icon;
        UINT tip;
        const char* tipText;
        BOOL toggle;
    };
    // One table serves both layouts. Icon 0 marks the three buttons that get a text after the loop
    // instead. Id3D has two tips because it does two things: it turns the view on the desktop and
    // opens another bar on the handheld.
    const ButtonInfo buttons[] = {
        { IdMore, 2653, 26269, "Show More View Controls", FALSE },
        { IdExtents, 690, 26252, "Zoom Map Extents", FALSE },
        { IdZoom, 683, 26253, "Zoom +/-", TRUE },
        { IdZoomWindow, 689, 26254, "Zoom Window", TRUE },
        { IdPan, 402, 26255, "Pan View", TRUE },
        { IdPrevious, 2799, 26270, "Previous View", FALSE },
        { IdProjectData, 692, 26256, "Show/Hide All Project Data", TRUE },
        { Id3D, 716, desktop ? 26257u : 26258u, desktop ? "Rotate View in 3D" : "Advanced View toolbar", TRUE },
        { IdPointLabels, 3033, 26271, "Point Label Visibility", FALSE },
        { IdLayers, 3034, 26273, "Layer Manager", FALSE },
        { IdSurfaces, 3035, 26274, "Surface Manager", FALSE },
        { IdHelp, 592, 26272, "Toolbar Help", FALSE },
        { IdObservation, 424, 26283, "Toggle Observation View", TRUE },
        { IdHorzGrid, 0, 26259, "Display planar reference grid", TRUE },
        { IdVertGrid, 0, 26261, "Display vertical reference grid", TRUE },
        { IdViewTarget, 633, 26263, "Set View Target on Selected Point", FALSE },
        { Id3DSettings, 589, 26264, "3D View Settings", FALSE },
        { IdPlanarView, 0, 26265, "Sectional View", FALSE },
    };
    for (const ButtonInfo& info : buttons) {
        CToolButton* button = GetButton(info.id);
        if (GetDlgItem(info.id) == nullptr)
            continue;
        button->SubclassDlgItem(info.id, this);
        button->Configure(this, info.id, info.icon, LoadStr(info.tip, info.tipText), info.toggle, FALSE, 0, FALSE);
    }
    // A member without a window returns a null handle, which is how the handheld layout passes
    // over these three captions.
    if (CToolButton* button = GetButton(IdHorzGrid); button->GetSafeHwnd() != nullptr)
        button->SetWindowText(LoadStr(26260, "Horz Grid"));
    if (CToolButton* button = GetButton(IdVertGrid); button->GetSafeHwnd() != nullptr)
        button->SetWindowText(LoadStr(26262, "Vert Grid"));
    if (CToolButton* button = GetButton(IdPlanarView); button->GetSafeHwnd() != nullptr)
        button->SetWindowText(LoadStr(26266, "Planar View"));
    // Comes after the subclassing, since it shows and hides the buttons through their handles.
    ApplyPage();
    // OnPaint and PreTranslateMessage both wait for this flag.
    m_setUp = 1;
    m_rearrange = 1;
    UpdateButtons();
}

void CViewControlDlg::ApplyPage()
{
    if (IsDesktop())
        return;
    // Entry i of one list occupies the same place as entry i of the other, matching the pairs in
    // LayOut: pan and point labels, for instance, are both at index 4. IdMore is in neither list,
    // so it stays visible on both pages.
    const UINT first[] = { IdObservation, IdExtents, IdZoom, IdZoomWindow, IdPan, IdPrevious };
    const UINT second[] = { IdProjectData, Id3D, IdLayers, IdSurfaces, IdPointLabels, IdHelp };
    for (int i = 0; i < 6; ++i) {
        if (CToolButton* button = GetButton(first[i]); button->GetSafeHwnd() != nullptr)
            button->ShowWindow(m_page == 0 ? SW_SHOW : SW_HIDE);
        if (CToolButton* button = GetButton(second[i]); button->GetSafeHwnd() != nullptr)
            button->ShowWindow(m_page == 1 ? SW_SHOW : SW_HIDE);
    }
    if (CToolButton* more = GetButton(IdMore); more->GetSafeHwnd() != nullptr) {
        // The icon points to where a press leads: ">>" on the first page, "<<" on the second.
        more->SetIconId(m_page == 0 ? 2653 : 516);
        more->Invalidate();
    }
}

// Sets the state where the button's own command toggles it, so asking for the current state does
// nothing.
void CViewControlDlg::SetNormalDisplay(int state)
{
    if (state == m_normalDisplay)
        return;
    m_normalDisplay = state;
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->ShowProjectData(state, 1);
    UpdateButtons();
}

// Gives 1 for pressed, 0 for released and -1 for a plain push button, which has no state to keep.
int CViewControlDlg::PressedState(UINT id) const
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    switch (id) {
    case IdZoom: return m_mouseMode == MouseZoom ? 1 : 0;
    case IdZoomWindow: return m_mouseMode == MouseZoomWindow ? 1 : 0;
    case IdPan: return m_mouseMode == MousePan ? 1 : 0;
    // Inverted: the button is down while the project data is hidden.
    case IdProjectData: return m_normalDisplay == 0 ? 1 : 0;
    case Id3D:
        if (IsDesktop())
            return m_button3D != 0 ? 1 : 0;
        // On the handheld this button stands for the bar that is tool-bar mode 13, so the frame's
        // mode decides here and not m_button3D.
        return frame != nullptr && frame->GetToolbarMode() == 13 ? 1 : 0;
    case IdObservation: return frame != nullptr && frame->IsObsToolbarShown() != 0 ? 1 : 0;
    case IdHorzGrid: return frame != nullptr && frame->Get3DSettings()->IsPlanarShown() != 0 ? 1 : 0;
    case IdVertGrid: return frame != nullptr && frame->Get3DSettings()->IsVerticalShown() != 0 ? 1 : 0;
    default: return -1;
    }
}

void CViewControlDlg::UpdateButtons()
{
    // The two grid buttons are left out: their own commands set them, and OnUpdateButton follows
    // them at idle time.
    for (UINT id : { IdZoom, IdZoomWindow, IdPan, IdProjectData, Id3D, IdObservation }) {
        CToolButton* button = GetButton(id);
        const BOOL checked = PressedState(id) == 1 ? TRUE : FALSE;
        if (button->GetSafeHwnd() != nullptr && button->GetCheck() != checked)
            button->SetCheck(checked, TRUE);
    }
}

// The commands arrive through OnCommand, so the idle update would grey every
// button without a state handler: each is enabled here and its pressed
// state kept in step with what it switches.
void CViewControlDlg::OnUpdateButton(CCmdUI* ui)
{
    BOOL enabled = TRUE;
    if (ui->m_nID == IdVertGrid || ui->m_nID == IdPlanarView) {
        // Both need a setup: occupied and backsight points that differ.
        CKestrelwickApp* app = GetApp();
        const cogo_job_rec* job = app != nullptr ? app->GetJobSettings() : nullptr;
        // Without a job there is no setup either, so both buttons are disabled then too.
        enabled = job != nullptr && job->occupied_point.link != job->backsight_point.link ? TRUE : FALSE;
    }
    const int pressed = PressedState(ui->m_nID);
    CToolButton* button = GetButton(ui->m_nID);
    // A result of -1 is passed over, so push buttons never get a check mark.
    if (pressed >= 0 && button != nullptr && button->GetSafeHwnd() != nullptr
        && button->GetCheck() != (pressed == 1 ? TRUE : FALSE))
        ui->SetCheck(pressed);
    ui->Enable(enabled);
}

void CViewControlDlg::ToggleMouseMode(int mode)
{
    CKestrelwickView* view = ProjectView();
    // Pressing the active mode ends it. With pan active, another pan press gives MouseNone and
    // SetPanMode(0), while a zoom press gives MouseZoom and SetZoomMode(1).
    const int next = m_mouseMode == mode ? MouseNone : mode;
    m_mouseMode = next;
    if (view != nullptr) {
        // Goes by the mode pressed and not by next, so the setter that started a mode is also the
        // one that ends it.
        switch (mode) {
        case MouseZoom: view->SetZoomMode(next == mode ? 1 : 0); break;
        case MouseZoomWindow: view->SetZoomBoxMode(next == mode ? 1 : 0); break;
        // Stands for pan, the only other mode the callers pass in.
        default: view->SetPanMode(next == mode ? 1 : 0); break;
        }
        // Ending a mode returns to the orbit of the 3D view.
        if (next == MouseNone && m_view3D != 0)
            view->SetView3D(1);
    }
    ApplyPage();
    UpdateButtons();
}

// Answers for both uses of the chooser. A grid origin is taken whenever a point comes with the
// call, while the view target is set only on code 2382. With other codes the pick listener is
// cleared first.
void CViewControlDlg::PointChosen(int code, CCgPoint* point)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CMainFrame* frame = app->GetMainFrame();
    if (code != 2382)
        frame->ClearPickListener();
    const bool origin = g_viewControlPick == ViewControlPick::GridOrigin;
    if (origin && point != nullptr) {
        cogo_point_rec record;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
        frame->Get3DSettings()->SetOriginPoint(record);
    }
    // Closes the chooser before anything else opens: for an origin, the grid settings below run
    // modally and return only when they are closed.
    frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    // Looked up here because the bar may have been destroyed while the chooser was open.
    CViewControlDlg* controls = GetInstance();
    if (controls == nullptr)
        return;
    // Picked or not, the grid settings come back for the origin.
    if (origin)
        controls->RunCommand(Id3DSettings);
    else if (code == 2382)
        controls->SetViewTarget(point);
}

void CViewControlDlg::SetViewTarget(CCgPoint* point)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (point == nullptr || view == nullptr)
        return;
    CNDCModel* model = app->GetMapModel();
    // The new marker is added with the same 7, so the marker of the previous target goes away
    // first.
    model->ClearMarkers(7);
    // The marker first: on an empty map it is what places the model's
    // origin, and the target is converted with that origin.
    model->AddImageMarkerAtCgPoint(point, 1448, 7, 0, nullptr, 1);
    cogo_point_rec record {};
    point->ToCogoPoint(&record);
    // The camera is set inside the view's open scene segment. If that cannot be opened, the camera
    // keeps its target and there is nothing to close.
    if (scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey) {
        // East goes to x, north to y and elevation to z, each converted from job to model
        // coordinates.
        scene_set_camera_target(model->ToLocalX(record.east), model->ToLocalY(record.north),
            model->ToLocalZ(record.elevation));
        scene_close_segment();
    }
    // Needed even when the segment did not open, since the marker has changed by then.
    view->Update(0);
}

std::vector<int> CViewControlDlg::HelpMenuEntries() const
{
    CKestrelwickApp* app = GetApp();
    // The numbers are both the menu's command ids and the indices into the texts of
    // ShowToolbarHelpMenu. They start at 1 because 0 is what a dismissed menu returns. The list is
    // 1, 3, 4, with 2 in between while the instrument tool bar is shown.
    std::vector<int> entries { 1 };
    if (app != nullptr && app->GetMainFrame()->IsInstrumentToolbarShown() != 0)
        entries.push_back(2);
    entries.push_back(3);
    entries.push_back(4);
    return entries;
}

void CViewControlDlg::RunHelpEntry(int entry)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CMainFrame* frame = app->GetMainFrame();
    const int type = app->GetInstrumentType();
    switch (entry) {
    case 1: frame->ShowToolbarHelp(0); break;
    // The instrument type picks the page: 2 and 3 lead to page 1, while 4, 16 and 32 lead to page
    // 2. With other types the entry opens nothing.
    case 2:
        if (type == 2 || type == 3)
            frame->ShowToolbarHelp(1);
        else if (type == 4 || type == 16 || type == 32)
            frame->ShowToolbarHelp(2);
        break;
    // Tool-bar mode 13, for example, asks for page 113. The offset keeps these pages apart from 0,
    // 1 and 2 above.
    case 3: frame->ShowToolbarHelp(100 + frame->GetToolbarMode()); break;
    // Both the Cancel entry, 4, and a dismissed menu, 0, end here.
    default: break;
    }
}

void CViewControlDlg::ShowToolbarHelpMenu()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const char* texts[] = { "", "Top Toolbar", "Side Toolbar", "Bottom Toolbar", "Cancel" };
    const UINT ids[] = { 0, 26275, 26276, 26277, 26278 };
    for (int entry : HelpMenuEntries()) {
        if (entry == 4)
            menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
        menu.AppendMenu(MF_STRING, static_cast<UINT>(entry), LoadStr(ids[entry], texts[entry]));
    }
    CRect button;
    GetButton(IdHelp)->GetWindowRect(&button);
    // TPM_RETURNCMD hands the choice back as the result instead of sending a command, so the entry
    // numbers never arrive in OnCommand. The menu's right edge lines up with the button's.
    const int chosen = static_cast<int>(
        TrackPopupMenuOnScreen(menu, TPM_RIGHTALIGN | TPM_RETURNCMD, button.right, button.bottom, this));
    RunHelpEntry(chosen);
}

int CViewControlDlg::IsButtonChecked(UINT id)
{
    CToolButton* button = GetButton(id);
    // A button without a window counts as not checked.
    return button != nullptr && button->GetSafeHwnd() != nullptr && button->GetCheck() ? 1 : 0;
}

void CViewControlDlg::ShowVerticalGridByButton()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    C3DSettingsDlg* grid = app->GetMainFrame()->Get3DSettings();
    // The button's own check is taken as the wish, and the grid's answer then decides what the
    // button shows.
    grid->ShowVerticalGrid(IsButtonChecked(IdVertGrid));
    // A grid that could not stand shows its button released at once.
    if (CToolButton* button = GetButton(IdVertGrid); button->GetSafeHwnd() != nullptr)
        button->SetCheck(grid->IsVerticalShown() != 0, TRUE);
}

// Also called without a click: PointChosen uses it to bring back the grid settings. Once the
// application is found, each command ends in UpdateButtons, so the cases need not set the pressed
// look of the mode buttons themselves.
void CViewControlDlg::RunCommand(UINT id)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CMainFrame* frame = app->GetMainFrame();
    CKestrelwickView* view = ProjectView();
    switch (id) {
    case IdMore:
        m_page = m_page == 0 ? 1 : 0;
        ApplyPage();
        break;
    case IdExtents:
        if (view != nullptr)
            view->SetPlanView();
        m_mouseMode = MouseNone;
        // Cleared along with the mouse mode; otherwise the end of a later zoom or pan would switch
        // the orbit on again in ToggleMouseMode.
        m_view3D = 0;
        ApplyPage();
        break;
    case IdZoom: ToggleMouseMode(MouseZoom); break;
    case IdZoomWindow: ToggleMouseMode(MouseZoomWindow); break;
    case IdPan: ToggleMouseMode(MousePan); break;
    case IdPrevious:
        if (view != nullptr)
            view->SaveOrRestoreCamera(0);
        break;
    case IdProjectData:
        m_normalDisplay = m_normalDisplay != 0 ? 0 : 1;
        if (app->GetMapView() != nullptr) {
            app->GetMapView()->ShowProjectData(m_normalDisplay, 1);
            app->GetMapView()->Update(0);
        }
        break;
    case Id3D:
        if (IsDesktop()) {
            m_button3D = m_button3D != 0 ? 0 : 1;
            // Turning 3D on makes orbit the mouse mode in place of zoom or pan. Turning it off
            // drops only orbit, so a zoom or pan chosen meanwhile goes on.
            if (m_button3D != 0) {
                m_view3D = 1;
                m_mouseMode = MouseOrbit;
            } else {
                m_view3D = 0;
                if (m_mouseMode == MouseOrbit)
                    m_mouseMode = MouseNone;
            }
            if (view != nullptr)
                view->SetView3D(m_button3D);
        } else {
            // Opens the bar of mode 13, or closes it when that mode is already showing.
            frame->Show3DCtrlBar(frame->GetToolbarMode() != 13 ? 1 : 0);
        }
        break;
    case IdPointLabels: app->ShowOptions(3); break;
    case IdLayers: CLayerManagerDlg::Show(0); break;
    case IdSurfaces: {
        CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
        manager->ShowModeless(1);
        manager->Refresh();
        break;
    }
    case IdHelp: ShowToolbarHelpMenu(); break;
    case IdObservation: frame->ShowObsToolbar(frame->IsObsToolbarShown() == 0 ? 1 : 0); break;
    case IdViewTarget:
        g_viewControlPick = ViewControlPick::ViewTarget;
        frame->ShowPointChooser(1, LoadStr(26268, "Enter/Pick View Target"), CString(), PointChosen, 1, nullptr);
        break;
    case IdHorzGrid: {
        // The one map grid is the main frame's.
        C3DSettingsDlg* grid = frame->Get3DSettings();
        // Toggles from the grid's state and not the button's, then sets the button from what the
        // grid reports afterwards.
        grid->ShowPlanarGrid(grid->IsPlanarShown() != 0 ? 0 : 1);
        GetButton(IdHorzGrid)->SetCheck(grid->IsPlanarShown() != 0, TRUE);
        break;
    }
    case IdVertGrid: ShowVerticalGridByButton(); break;
    case IdPlanarView: {
        CNDCView* map = app->GetMapView();
        const cogo_job_rec* job = app->GetJobSettings();
        CSetupManager* setups = app->GetSetupManager();
        // A missing manager, a missing current setup and a setup without coordinates all end as a
        // null station, which the test below handles in one go.
        CT2Setup* setup = setups != nullptr ? setups->GetCurrentSetup() : nullptr;
        // Without a station there is nowhere to look from.
        const cogo_point_rec* station = setup != nullptr ? setup->GetStationCoords() : nullptr;
        if (map == nullptr || job == nullptr || station == nullptr)
            break;
        map->SetSectionalCamera(
            &job->occupied_point, &job->backsight_point, station, frame->Get3DSettings()->GetVerticalGridHeight());
        // Goes by the button again, so the vertical grid appears with the new camera only if its
        // button is down.
        ShowVerticalGridByButton();
        map->Update(0);
        break;
    }
    case Id3DSettings: {
        C3DSettingsDlg* grid = frame->Get3DSettings();
        // IDOK shows the grids anew as their buttons stand. kPickOrigin opens the point chooser,
        // whose answer leads back to this dialog through PointChosen. Other results change
        // nothing.
        const int result = grid->DoModal();
        if (result == IDOK) {
            grid->ShowPlanarGrid(IsButtonChecked(IdHorzGrid));
            ShowVerticalGridByButton();
        } else if (result == C3DSettingsDlg::kPickOrigin) {
            g_viewControlPick = ViewControlPick::GridOrigin;
            frame->ShowPointChooser(
                1, LoadStr(26267, "Enter/Pick Grid Origin"), CString(), PointChosen, 1, nullptr);
        }
        break;
    }
    default: break;
    }
    UpdateButtons();
}

BOOL CViewControlDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // BN_CLICKED is 0, as is the high word of a menu command, so the id must also belong to one of
    // this bar's buttons.
    if (HIWORD(wParam) == BN_CLICKED && GetButton(id) != nullptr) {
        RunCommand(id);
        return TRUE;
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

BOOL CViewControlDlg::PreTranslateMessage(MSG* msg)
{
    if (m_setUp == 0 || msg->message != WM_KEYDOWN || m_mouseMode == MouseNone)
        return CXGToolbar::PreTranslateMessage(msg);
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    const int key = static_cast<int>(msg->wParam);
    int dx = 0;
    int dy = 0;
    switch (key) {
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    case VK_RIGHT: dx = -1; break;
    case VK_LEFT: dx = 1; break;
    default: break;
    }
    if (key == VK_ESCAPE) {
        // Toggling the active mode ends it. Orbit is kept out because ToggleMouseMode would treat
        // it as pan in its default case.
        if (m_mouseMode != MouseOrbit)
            ToggleMouseMode(m_mouseMode);
    } else if ((dx != 0 || dy != 0) && view != nullptr) {
        // In zoom mode Up has dy -1 and calls ZoomStep(1), Down calls ZoomStep(0), and Left and
        // Right pass on to PanSteps. Window zoom matches no branch, so the arrows do nothing
        // there.
        if (m_mouseMode == MouseOrbit)
            view->OrbitSteps(dx, dy);
        else if (m_mouseMode == MouseZoom && dy != 0)
            view->ZoomStep(dy < 0 ? 1 : 0);
        else if (m_mouseMode == MousePan || m_mouseMode == MouseZoom)
            view->PanSteps(dx, dy);
        // Each step redraws the map itself: a second redraw of an unchanged
        // map would draw it whole again after a pan moved its picture.
    }
    // While a mouse mode is on, key presses stop here even when they moved nothing.
    return TRUE;
}

void CViewControlDlg::LayOut()
{
    CRect client;
    GetClientRect(&client);
    const bool desktop = IsDesktop();
    // The handheld's seven columns are IdMore and six shared places. A client 240 wide gives 240 /
    // 7 - 1 = 33 for a button and a step of 34.
    const int columns = desktop ? 18 : 7;
    const int width = std::min(static_cast<int>(client.Width()) / columns - 1, 60);
    const int height = client.Height() - 1;
    int x = client.left + 1;
    auto place = [&](UINT id, int right) {
        if (CToolButton* button = GetButton(id); button->GetSafeHwnd() != nullptr)
            button->MoveWindow(x, client.top + 1, right - x, height);
    };
    if (desktop) {
        // All the other buttons fit in one row here, so there is no page to switch.
        if (CToolButton* more = GetButton(IdMore); more->GetSafeHwnd() != nullptr)
            more->ShowWindow(SW_HIDE);
        const UINT order[] = { IdObservation, IdExtents, IdZoom, IdZoomWindow, IdPan, IdPrevious, IdProjectData, Id3D,
            IdViewTarget, IdHorzGrid, IdVertGrid, IdPlanarView, Id3DSettings, IdLayers, IdSurfaces, IdPointLabels,
            IdHelp };
        for (UINT id : order) {
            place(id, x + width);
            x += width + 1;
        }
        return;
    }
    place(IdMore, x + width);
    x += width + 1;
    const UINT pairs[6][2] = { { IdObservation, IdProjectData }, { IdExtents, Id3D }, { IdZoom, IdLayers },
        { IdZoomWindow, IdSurfaces }, { IdPan, IdPointLabels }, { IdPrevious, IdHelp } };
    for (int i = 0; i < 6; ++i) {
        // The last place runs to the edge and takes up what the division left over: in a client
        // 240 wide it goes from 205 to 239.
        const int right = i == 5 ? client.right - 1 : x + width;
        // Both buttons of a pair get the same rectangle; ApplyPage lets only one of them show.
        place(pairs[i][0], right);
        place(pairs[i][1], right);
        x += width + 1;
    }
}

void CViewControlDlg::OnPaint()
{
    // Setup asks for the arrangement and the first paint after it carries it out, once.
    if (m_setUp != 0 && m_rearrange != 0) {
        m_rearrange = 0;
        LayOut();
    }
    // Not drawn with, but needed: its constructor calls BeginPaint, which marks the window as
    // painted. Without that, WM_PAINT would keep coming.
    CPaintDC dc(this);
}
