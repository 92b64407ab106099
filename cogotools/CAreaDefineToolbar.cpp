/*
 * Collects the corners and figure segments picked on the map and passes them to the dialog
 * returned by AreaDialog, which holds the growing figure. The bar itself keeps the selection mode,
 * the kind of the next point and at most one pending arc point. Map picks and typed IDs both go
 * through OnNotify, so they follow the same rules. Open attaches the controls on its first run,
 * and until then the methods that touch them return early. Button states are worked out from the
 * dialog's node count and the pending flag. OnClose takes any typed ID, then ends picking and
 * shows the result.
 */
#include "cogotools/CAreaDefineToolbar.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CAreaDefineToolbar, CXGToolbar)

namespace {

DialogTemplate MakeAreaDefineToolbarTemplate()
{
    using B = CAreaDefineToolbar;
    DialogTemplate t;
    t.id = B::IDD;
    t.cx = 200;
    t.cy = 22;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD button = BS_OWNERDRAW | WS_TABSTOP;
    t.AddItem("Button", "", B::IdDefine, 1, 1, 26, 20, button);
    // Shares its place with the point box and the three point-kind buttons: both sets start at x
    // 28. SetControls shows one set and hides the other, so a control added here must join one of
    // them.
    t.AddItem("Button", "", B::IdSwitchDirection, 28, 1, 60, 20, button);
    t.AddItem("Edit", "", B::IdPoint, 28, 5, 20, 11, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "", B::IdLine, 49, 1, 20, 20, button);
    t.AddItem("Button", "", B::IdRadiusArc, 70, 1, 20, 20, button);
    t.AddItem("Button", "", B::IdThreePointArc, 91, 1, 20, 20, button);
    t.AddItem("Button", "", B::IdRemove, 112, 1, 40, 20, button);
    t.AddItem("Button", "", B::IdClose, 153, 1, 40, 20, button);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAreaDefineToolbarTemplate);

CAreaCalcDlg* AreaDialog() { return GetApp() != nullptr ? GetApp()->GetAreaCalcDlg() : nullptr; }

// Without a dialog the count is 0, which keeps Remove and Switch Direction disabled.
int AreaNodeCount()
{
    CAreaCalcDlg* dialog = AreaDialog();
    return dialog != nullptr ? dialog->GetNodeCount() : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CAreaDefineToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdClose, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdDefine, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdRemove, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdLine, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdRadiusArc, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdThreePointArc, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CAreaDefineToolbar::IdSwitchDirection, OnUpdateButton)
END_MESSAGE_MAP()

CAreaDefineToolbar::CAreaDefineToolbar() : CLandXmlElement(nullptr)
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_pendingPoint);
}

// An ID with no case of its own, IdPoint included, yields the Switch Direction button, so pass
// button IDs here.
CToolButton& CAreaDefineToolbar::GetButton(UINT id)
{
    switch (id) {
    case IdClose: return m_close;
    case IdDefine: return m_define;
    case IdRemove: return m_remove;
    case IdLine: return m_line;
    case IdRadiusArc: return m_radiusArc;
    case IdThreePointArc: return m_threePointArc;
    default: return m_switch;
    }
}

// Does nothing without a window. Controls are subclassed on the first call alone, as the same
// window can be opened again; the typed text, pick listener, button states and layout are renewed
// on each call.
void CAreaDefineToolbar::Open()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_initialised == 0) {
        struct Button {
            CToolButton* button;
            UINT id;
            UINT icon;
            const char* label;
            const char* tip;
            UINT tipId;
            BOOL check;
        };
        const Button buttons[] = {
            { &m_close, IdClose, 595, "", "Close Area Define Tool", 30670, FALSE },
            { &m_define, IdDefine, 0, "Select\nPoint", "Switch Area Selection", 30671, FALSE },
            { &m_remove, IdRemove, 0, "Remove Previous", "Remove Previous Selection", 30672, FALSE },
            { &m_line, IdLine, 0, "Line", "Select Next Point", 30673, TRUE },
            { &m_radiusArc, IdRadiusArc, 0, "Rad\nArc", "Select Radius Point of Arc", 30674, TRUE },
            { &m_threePointArc, IdThreePointArc, 0, "3 Pnt\nArc", "Select Middle Point of Arc", 30675, TRUE },
            { &m_switch, IdSwitchDirection, 0, "Switch Direction", "Switch Segment Direction", 30676, FALSE },
        };
        for (const Button& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            b.button->Configure(this, b.id, b.icon, LoadStr(b.tipId, b.tip).c_str(), b.check, FALSE, 0, FALSE);
            // A button shows either an icon or a text label; icon 0 in the table selects the
            // label.
            if (b.icon != 0)
                b.button->SetIconId(b.icon);
            else
                b.button->SetWindowText(LoadStr(b.tipId + 10, b.label));
        }
        m_pointBox.SubclassDlgItem(IdPoint, this);
        m_pointBox.SetActions(CPointIdEdit::ActionKeyPad, this);
        m_pointBox.SetReturnIsOwnAction(true);
        m_escapeCommand = IdClose;
        // No Enter command is set for the bar; PreTranslateMessage handles Enter in the point box
        // itself.
        m_enterCommand = 0;
        m_initialised = 1;
    }
    m_keyboardHandling = 1;
    m_pointText.Empty();
    m_pointBox.SetWindowText("");
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(LoadStr(30677, "Define Area").c_str(), 0);
    RegisterPicks();
    SetControls();
    m_layout = 1;
    Invalidate();
}

// The listener mode must match m_selectionKind, because OnNotify casts the picked object by that
// field without checking its type. Call this after each change of the selection kind.
void CAreaDefineToolbar::RegisterPicks()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(m_selectionKind == SelectPoints ? 2 : 3, this);
}

void CAreaDefineToolbar::SetControls()
{
    if (m_initialised == 0)
        return;
    const int points = m_selectionKind == SelectPoints ? SW_SHOW : SW_HIDE;
    for (CWnd* control : std::initializer_list<CWnd*> { &m_pointBox, &m_line, &m_radiusArc, &m_threePointArc })
        control->ShowWindow(points);
    m_switch.ShowWindow(m_selectionKind == SelectLines ? SW_SHOW : SW_HIDE);
    // The kinds are 0 for a plain point, 1 for a radius point and 3 for a middle point on the arc;
    // the same numbers go to AddSelection.
    m_line.SetCheck(m_nextPointKind == 0 ? TRUE : FALSE);
    m_radiusArc.SetCheck(m_nextPointKind == 1 ? TRUE : FALSE);
    m_threePointArc.SetCheck(m_nextPointKind == 3 ? TRUE : FALSE);
    UpdateButtons();
}

// Clears the old marker, then draws the pending arc point again unless it is being dropped. The
// pending flag is reset even when there is no map model.
void CAreaDefineToolbar::MarkPending(bool dropping)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearMarkers(1);
        if (m_pending != 0 && !dropping)
            model->AddImageMarker(&m_pendingPoint, 1443, 1, 1, LoadStr(30678, "Arc").c_str(), 1);
    }
    if (dropping)
        m_pending = 0;
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CAreaDefineToolbar::DropPending()
{
    if (m_pending != 0)
        MarkPending(true);
    m_pending = 0;
}

// Takes one pick and adds it to the dialog's figure. In line mode the object is the node that
// starts a segment; in point mode it is a CCgPoint, which may have to wait as an arc point until
// the next pick.
void CAreaDefineToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr)
        return;
    CAreaCalcDlg* dialog = AreaDialog();
    if (dialog == nullptr)
        return;
    if (m_selectionKind == SelectLines) {
        const auto* start = static_cast<const FigureNode*>(object);
        const FigureNode* next = start->next;
        if (next == nullptr)
            return;
        if (next->node_type == FigureNodeStraight) {
            dialog->AddSelection(&start->point, &next->point, nullptr, 0);
        } else if (next->node_type == FigureNodeArcCentre || next->node_type == FigureNodeArcCentreMajor
            || next->node_type == FigureNodeOnArc) {
            // An arc takes three nodes: start, centre or on-arc point, and end. With nodes A, C, B
            // the call passes A, B, C and the type of C; without B there is no segment to add.
            if (next->next == nullptr)
                return;
            dialog->AddSelection(&start->point, &next->next->point, &next->point, next->node_type);
        }
        UpdateButtons();
        return;
    }
    cogo_point_rec picked;
    cogo_point_init(&picked);
    static_cast<const CCgPoint*>(object)->ToCogoPoint(&picked);
    // An arc point is held back instead of being added, and the kind returns to 0 so that the next
    // pick is the arc's end. For a radius arc, pick R is stored with kind 1, then pick E adds R
    // with kind 1 followed by E with kind 0.
    if (m_nextPointKind == 1 || m_nextPointKind == 3) {
        m_pendingPoint = picked;
        m_pendingKind = m_nextPointKind;
        m_pending = 1;
        m_nextPointKind = 0;
        MarkPending(false);
    } else if (m_pending != 0) {
        m_pending = 0;
        // The arc point goes in before the end point, since the dialog receives the corners in
        // figure order.
        const cogo_point_rec arcPoint = m_pendingPoint;
        dialog->AddSelection(&arcPoint, nullptr, nullptr, m_pendingKind);
        dialog->AddSelection(&picked, nullptr, nullptr, 0);
        MarkPending(true);
    } else {
        dialog->AddSelection(&picked, nullptr, nullptr, 0);
    }
    SetControls();
}

bool CAreaDefineToolbar::TakeTypedPoint()
{
    if (m_initialised == 0 || m_selectionKind != SelectPoints)
        return true;
    const CString id = cogotool::BoxText(m_pointBox);
    if (id.IsEmpty())
        return true;
    CCgPoint* point = nullptr;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr && units->LookupPoint(id, &point, 1) != 0 && point != nullptr) {
        // Sent as if picked on the map, so a typed ID can also serve as an arc point or complete a
        // pending arc.
        OnNotify(CMainFrame::PickNoticeCode, point, 0, 0);
        m_pointBox.SetWindowText("");
        return true;
    }
    // An unknown ID is said and stays in the box to be mended: the area
    // never goes on without a corner the crew gave.
    m_pointBox.SetFocus();
    m_pointBox.SetSel(0, -1);
    return false;
}

BOOL CAreaDefineToolbar::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_initialised != 0
        && ::GetFocus() == m_pointBox.GetSafeHwnd()) {
        // Enter is consumed whether or not the ID was found, so the base class does not act on it
        // as well.
        TakeTypedPoint();
        return TRUE;
    }
    return CXGToolbar::PreTranslateMessage(msg);
}

// A half-given arc does not survive the change of mode. The listener is registered again because
// the next pick delivers another type of object.
void CAreaDefineToolbar::OnSwitchSelection()
{
    m_selectionKind = m_selectionKind == SelectPoints ? SelectLines : SelectPoints;
    RegisterPicks();
    SetControls();
    DropPending();
    m_layout = 1;
    Invalidate();
}

void CAreaDefineToolbar::OnNextKind(int kind)
{
    m_nextPointKind = kind;
    SetControls();
}

void CAreaDefineToolbar::OnRemove()
{
    if (CAreaCalcDlg* dialog = AreaDialog())
        dialog->RemoveLastSelection();
    DropPending();
    UpdateButtons();
}

void CAreaDefineToolbar::OnSwitchDirection()
{
    if (CAreaCalcDlg* dialog = AreaDialog())
        dialog->SwitchDirection();
    UpdateButtons();
}

void CAreaDefineToolbar::OnClose()
{
    // An ID typed but not yet taken is a corner too; the area is shown only
    // with every corner the crew gave.
    if (!TakeTypedPoint()) {
        // OnCommand has already cleared the listener, so it is set again here to let picking go on
        // while the bar stays open.
        RegisterPicks();
        return;
    }
    SetControls();
    // An arc point still waiting for its end is discarded and does not enter the area.
    DropPending();
    // The bar goes first: closing it hands the keys to the coding bar, and
    // the calculator shown after it takes the activation and the keys back.
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ClearPickListener();
        frame->ShowAreaToolbar(0);
    }
    if (CAreaCalcDlg* dialog = AreaDialog()) {
        // The area is computed before the dialog appears, so it opens with current figures.
        dialog->ComputeArea(false);
        dialog->ShowModeless(1);
    }
}

// Remove needs one node and Switch Direction two. The arc buttons are off while an arc point is
// pending, as a second one would overwrite the first before its end was given.
int CAreaDefineToolbar::IsCommandEnabled(UINT id) const
{
    const int nodes = AreaNodeCount();
    switch (id) {
    case IdRemove: return nodes >= 1;
    case IdSwitchDirection: return nodes >= 2;
    case IdRadiusArc:
    case IdThreePointArc: return m_pending == 0;
    default: return 1;
    }
}

void CAreaDefineToolbar::UpdateButtons()
{
    if (m_initialised == 0)
        return;
    for (UINT id : { IdRemove, IdSwitchDirection, IdRadiusArc, IdThreePointArc })
        cogotool::EnableKeepingFocus(GetButton(id), IsCommandEnabled(id));
    // The close icon changes once the figure has three nodes, the fewest that can enclose an area
    // with straight sides.
    const UINT icon = AreaNodeCount() >= 3 ? 594 : 595;
    if (m_close.GetIconId() != icon) {
        m_close.SetIconId(icon);
        m_close.Invalidate();
    }
    const CString label = m_selectionKind == SelectPoints ? LoadStr(30681, "Select\nPoint")
                                                          : LoadStr(30682, "Select\nLine");
    CString current;
    m_define.GetWindowText(current);
    // Icon and label are set only when they differ, so repeated update calls do not repaint
    // unchanged buttons.
    if (current != label)
        m_define.SetWindowText(label);
}

void CAreaDefineToolbar::OnUpdateButton(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(ui->m_nID));
    // The dialog can change its node count without telling the bar, so these updates also refresh
    // the icon and label.
    if (ui->m_nID == IdClose || ui->m_nID == IdDefine)
        UpdateButtons();
}

BOOL CAreaDefineToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 0) {
        // Closing stops picks before OnClose runs.
        if (id != IdPoint)
            if (CMainFrame* frame = GetAppMainFrame())
                if (id == IdClose)
                    frame->ClearPickListener();
        switch (id) {
        case IdDefine: OnSwitchSelection(); return TRUE;
        case IdLine: OnNextKind(0); return TRUE;
        case IdRadiusArc: OnNextKind(1); return TRUE;
        case IdThreePointArc: OnNextKind(3); return TRUE;
        case IdRemove: OnRemove(); return TRUE;
        case IdSwitchDirection: OnSwitchDirection(); return TRUE;
        case IdClose: OnClose(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// Layout waits for a paint and runs only when flagged; the paint DC is created in either case,
// which validates the window.
void CAreaDefineToolbar::OnPaint()
{
    CPaintDC dc(this);
    if ((m_layout != 0 || m_rearrange != 0) && m_initialised != 0)
        Layout();
}

// Places the controls in one row, at most 400 pixels wide. At client width 400, u is 49: Define is
// 68 wide at x 1, the middle group starts at 70, Remove is 79 wide at 270, and Close takes the
// remaining 49 from 350. Switch Direction spans 4 * 49 + 3 = 199 pixels, exactly the four slots
// and three gaps of the controls it alternates with.
void CAreaDefineToolbar::Layout()
{
    m_layout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int u = width / 8 - 1;
    const int h = static_cast<int>(client.Height()) - 2;
    int x = client.left + 1;
    const int top = client.top + 1;
    const int defineWidth = static_cast<int>(u * 1.4);
    m_define.MoveWindow(x, top, defineWidth, h);
    x += defineWidth + 1;
    m_switch.MoveWindow(x, top, 4 * u + 3, h);
    m_pointBox.MoveWindow(x, top + 8, u, 18);
    m_line.MoveWindow(x + u + 1, top, u, h);
    m_radiusArc.MoveWindow(x + 2 * (u + 1), top, u, h);
    m_threePointArc.MoveWindow(x + 3 * (u + 1), top, u, h);
    x += 4 * u + 4;
    const int removeWidth = static_cast<int>(2 * u * 0.8 + 1);
    m_remove.MoveWindow(x, top, removeWidth, h);
    x += removeWidth + 1;
    m_close.MoveWindow(x, top, client.left + width - 1 - x, h);
}
