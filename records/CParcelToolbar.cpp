/*
 * Runs the small tool that describes one parcel and outlines it on the map. SetParcel is the way
 * in: it stores the parcel, prepares the buttons, builds the text, redraws the map segment and
 * marks the layout as due, which OnPaint then carries out. Clicks come in through OnCommand and
 * either act on the stored parcel or close the tool through the main frame. The parcel is only
 * pointed to, not owned, so ForgetProject has to drop it before it goes away with its project.
 */
#include "records/CParcelToolbar.h"

#include "records/FigureToolIcons.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "model/CParcel.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneSegments.h"
#include "roads/CCoordGeom.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

namespace {

// The buttons are configured once in the program's run.
bool g_parcelButtonsUnconfigured = true;

DialogTemplate MakeParcelToolbarTemplate()
{
    DialogTemplate t;
    t.id = CParcelToolbar::IDD;
    t.cx = 200;
    t.cy = 44;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Info", CParcelToolbar::IDC_INFO_LABEL, 2, 2, 20, 9, SS_LEFT);
    t.AddItem("Static", "Selected Parcel Info", CParcelToolbar::IDC_INFO, 24, 2, 174, 18, SS_LEFT);
    t.AddItem("Button", "", CParcelToolbar::IDC_STAKEOUT, 1, 23, 48, 20, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CParcelToolbar::IDC_COORDINATE, 50, 23, 48, 20, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CParcelToolbar::IDC_LIST, 99, 23, 48, 20, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CParcelToolbar::IDC_CLOSE, 150, 23, 48, 20, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeParcelToolbarTemplate);

} // namespace

// Clicks are not mapped here; OnCommand routes them. A further button needs an update entry here,
// a case in OnCommand and one in GetButton.
BEGIN_MESSAGE_MAP(CParcelToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CParcelToolbar::IDC_COORDINATE, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CParcelToolbar::IDC_STAKEOUT, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CParcelToolbar::IDC_LIST, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CParcelToolbar::IDC_CLOSE, OnUpdateOwnState)
END_MESSAGE_MAP()

CParcelToolbar::CParcelToolbar()
{
    RegisterFigureToolIcons();
}

CParcelToolbar::~CParcelToolbar() = default;

// SetParcel uses the result without a null test, so each id in its button table must have a case
// here.
CToolButton* CParcelToolbar::GetButton(UINT id)
{
    switch (id) {
    case IDC_STAKEOUT: return &m_stakeout;
    case IDC_LIST: return &m_list;
    case IDC_CLOSE: return &m_close;
    case IDC_COORDINATE: return &m_coordinate;
    default: return nullptr;
    }
}

void CParcelToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Text(dx, IDC_INFO, m_infoText);
}

// Null is allowed: it leaves the bare label and an emptied map segment. The pointer is stored
// first because DrawBoundary reads the member, not the argument.
void CParcelToolbar::SetParcel(CParcel* parcel)
{
    m_parcel = parcel;
    // The flag outlives a single tool bar, so the second test catches a new window whose buttons
    // are not attached yet. Without a window nothing is configured and the flag stays as it was
    // for a later call.
    if ((g_parcelButtonsUnconfigured || m_list.GetSafeHwnd() == nullptr) && GetSafeHwnd()) {
        struct ButtonInfo {
            UINT id;
            UINT icon;
            UINT tooltipId;
            const char* tooltip;
        };
        const ButtonInfo buttons[] = {
            { IDC_LIST, 394, 23686, "Parcel manager" },
            { IDC_STAKEOUT, 637, 23687, "Stakeout Parcel Boundary" },
            { IDC_COORDINATE, 605, 23688, "Coordinate Parcel Boundary" },
            { IDC_CLOSE, 595, 23690, "Close Parcel Tool" },
        };
        for (const ButtonInfo& info : buttons) {
            CToolButton* button = GetButton(info.id);
            // A button that already has its window is configured again but not subclassed a second
            // time.
            if (button->GetSafeHwnd() == nullptr)
                button->SubclassDlgItem(info.id, this);
            button->Configure(this, info.id, info.icon, LoadStr(info.tooltipId, info.tooltip), FALSE, FALSE, 0, FALSE);
            button->SetWindowText(info.id == IDC_COORDINATE ? CString(LoadStr(23689, "Store")) : CString());
        }
        m_escapeCommand = IDC_CLOSE;
        g_parcelButtonsUnconfigured = false;
    }
    m_infoText = LoadStr(23691, "Parcel:");
    if (parcel != nullptr) {
        m_infoText += parcel->GetDesc();
        if (parcel->HasOwner())
            m_infoText += LoadStr(23692, "  Owner") + parcel->GetOwner();
    }
    DrawBoundary();
    if (GetSafeHwnd())
        UpdateData(FALSE);
    m_keyboardHandling = 1;
    // Makes the next OnPaint place the buttons again.
    m_layoutPending = 1;
}

// Resets the text without reading the old parcel.
void CParcelToolbar::ForgetProject()
{
    m_parcel = nullptr;
    m_infoText = LoadStr(23691, "Parcel:");
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CParcelToolbar::DrawBoundary()
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    // Opening the view's segment is part of the test: on failure nothing is open yet, so returning
    // here leaves no segment to close.
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return;
    scene_open_segment("workarea");
    scene_open_segment("stakeline");
    // The boundary stays until this segment is next emptied.
    dp_flush_contents(".", "everything");
    scene_set_color_by_index("geometry", 5);
    // With no parcel, or one without this kind of geometry, the segment stays empty, which removes
    // the boundary drawn before.
    if (m_parcel != nullptr)
        if (auto* geometry = dynamic_cast<CCoordGeom*>(m_parcel->GetCoordGeom()))
            geometry->Draw();
    // The three closes match the three opens above: stakeline, workarea, then the view's own
    // segment.
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();
    view->Update(0);
}

void CParcelToolbar::OnCoordinate()
{
    if (m_parcel == nullptr)
        return;
    CMessageDlg box(LoadStr(23693, "Coordinate Parcel Data"));
    // The answer goes straight to StoreAsFigure: yes stores points only, no asks for the figure
    // too.
    const int pointsOnly = box.AskYesNo(LoadStr(23694, "Coordinate Points Only?"));
    if (auto* geometry = dynamic_cast<CCoordGeom*>(m_parcel->GetCoordGeom()))
        geometry->StoreAsFigure(pointsOnly);
}

void CParcelToolbar::OnStakeout()
{
    // No staking starts: the command only closes the tool.
    OnCloseTool();
}

// The tool is closed before the manager opens, so the two are not up together.
void CParcelToolbar::OnList()
{
    OnCloseTool();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->OnParcels();
}

void CParcelToolbar::OnCloseTool()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowParcelToolbar(0, nullptr);
}

BOOL CParcelToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam means the command came from a menu or a key rather than from a control; both
    // kinds end in the same handlers.
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (LOWORD(wParam)) {
        case IDC_COORDINATE: OnCoordinate(); return TRUE;
        case IDC_STAKEOUT: OnStakeout(); return TRUE;
        case IDC_LIST: OnList(); return TRUE;
        case IDC_CLOSE: OnCloseTool(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CParcelToolbar::OnPaint()
{
    // Layout waits until SetParcel has run and the buttons have windows, and is then done once per
    // request rather than on each paint.
    if (m_layoutPending != 0 && m_keyboardHandling != 0 && m_list.GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        if (client.Width() > 400)
            client.right = client.left + 400;
        if (!client.IsRectEmpty()) {
            // For a client area 400 wide and 80 high, each button is 99 by 39 at y 40, with x at
            // 1, 101, 201 and, for Close, 300.
            const int width = client.Width() / 4 - 1;
            const int height = client.Height() / 2 - 1;
            const int y = client.top + client.Height() / 2;
            int x = client.left + 1;
            m_stakeout.MoveWindow(x, y, width, height, TRUE);
            x += width + 1;
            m_coordinate.MoveWindow(x, y, width, height, TRUE);
            x += width + 1;
            m_list.MoveWindow(x, y, width, height, TRUE);
            // Close is placed from the right edge, so the pixels lost in the division by four fall
            // between it and the list button.
            m_close.MoveWindow(client.right - 1 - width, y, width, height, TRUE);
            // Cleared only after a real placement; an empty client area leaves the request
            // standing for a later paint.
            m_layoutPending = 0;
        }
    }
    Default();
}
