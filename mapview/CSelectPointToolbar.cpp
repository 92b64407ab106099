/*
 * Runs one choice of a point, from Open to OnAccept or OnClose. A map pick (OnNotify), the list, a
 * newly stored point and typing in the ID box all set m_pointId and then call Refresh, which
 * settles m_selected, the shown values, the map marker and the state of the buttons. All but
 * typing then go through QuickAccept, which may finish the choice at once. Accepting and closing
 * first undo what Open did to the display and the map message, then report through the callback
 * or, without one, call the main frame. A point made from a DXF marker is owned by m_foreignPoint
 * for as long as it is selected.
 */
#include "mapview/CSelectPointToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/ViewControlDlg.h"
#include "surfaces/CDxfLayers.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CSelectPointToolbar, CXGToolbar)

namespace {

// The destructor and ShowSelectionMarker must use the same name, or a marker drawn by one would
// not be cleared by the other.
constexpr const char* kSelectPointSketch = "selectpointtoolbar";

DialogTemplate MakeSelectPointTemplate()
{
    DialogTemplate t;
    t.id = CSelectPointToolbar::IDD;
    t.cx = 184;
    t.cy = 54;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Point ID", 0xFFFF, 2, 3, 32, 9, SS_LEFT);
    t.AddItem("Edit", "", CSelectPointToolbar::IDC_POINT_ID, 34, 1, 54, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Quick Select", CSelectPointToolbar::IDC_QUICK_SELECT, 2, 16, 80, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    // The three axis captions are only starting text: Refresh replaces them with the labels from
    // the units settings.
    t.AddItem("Static", "North:", CSelectPointToolbar::IDC_LABEL_AXIS0, 92, 1, 26, 8, SS_LEFT);
    t.AddItem("Static", "East:", CSelectPointToolbar::IDC_LABEL_AXIS1, 92, 9, 26, 8, SS_LEFT);
    t.AddItem("Static", "Elev:", CSelectPointToolbar::IDC_LABEL_AXIS2, 92, 17, 26, 8, SS_LEFT);
    t.AddItem("Static", "Desc:", 0xFFFF, 92, 25, 26, 8, SS_LEFT);
    t.AddItem("Static", "", CSelectPointToolbar::IDC_VALUE1, 118, 1, 64, 8, SS_LEFT);
    t.AddItem("Static", "", CSelectPointToolbar::IDC_VALUE2, 118, 9, 64, 8, SS_LEFT);
    t.AddItem("Static", "", CSelectPointToolbar::IDC_VALUE3, 118, 17, 64, 8, SS_LEFT);
    t.AddItem("Static", "", CSelectPointToolbar::IDC_DESCRIPTION, 118, 25, 64, 8, SS_LEFT);
    t.AddItem("Button", "Select", CSelectPointToolbar::IDC_ACCEPT, 1, 35, 45, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "List", CSelectPointToolbar::IDC_LIST, 47, 35, 45, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "New", CSelectPointToolbar::IDC_NEW, 93, 35, 45, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Cancel", CSelectPointToolbar::IDC_CLOSE, 139, 35, 44, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSelectPointTemplate);

// Compares addresses, not names: a LandXML point named 12 is still foreign when the project has
// its own, different point 12.
bool isProjectPoint(const CCgPoint* point)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    return point != nullptr && database != nullptr && database->FindPoint(point->GetName().c_str()) == point;
}

// Stores the record through the store point dialog as a new point and
// writes its raw record; the stored point, or none.
CCgPoint* storeNewPoint(cogo_point_rec* record)
{
    CDlgEditPnts dialog(nullptr);
    // Gives none both when the dialog is cancelled and when the raw record is not written, so
    // callers see a point only after both steps succeeded.
    if (dialog.StorePoint(record, CDlgEditPnts::FlagUserEntered, nullptr, nullptr, CString()) != IDOK)
        return nullptr;
    // A store over an existing ID writes the edit record, which a rebuild
    // replays over the point it replaced.
    if (dialog.WriteStoredRecord(record) != 1)
        return nullptr;
    return dialog.GetStoredPoint();
}

} // namespace

BEGIN_MESSAGE_MAP(CSelectPointToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CSelectPointToolbar::IDC_ACCEPT, OnUpdateAccept)
ON_UPDATE_COMMAND_UI(CSelectPointToolbar::IDC_CLOSE, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CSelectPointToolbar::IDC_LIST, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CSelectPointToolbar::IDC_NEW, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

CSelectPointToolbar::CSelectPointToolbar() : CLandXmlElement(nullptr)
{
    RegisterMapToolIcons();
}

CSelectPointToolbar::~CSelectPointToolbar()
{
    // The marker belongs to the map model, so it would stay on the map after the bar is gone.
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMapModel() != nullptr)
        app->GetMapModel()->ClearSketch(kSelectPointSketch);
}

void CSelectPointToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Text(dx, IDC_POINT_ID, m_pointId);
    DDX_Text(dx, IDC_DESCRIPTION, m_description);
    DDX_Text(dx, IDC_VALUE1, m_values[0]);
    DDX_Text(dx, IDC_VALUE2, m_values[1]);
    DDX_Text(dx, IDC_VALUE3, m_values[2]);
    DDX_Check(dx, IDC_QUICK_SELECT, m_quickSelect);
    DDX_Text(dx, IDC_LABEL_AXIS0, m_axisLabels[0]);
    DDX_Text(dx, IDC_LABEL_AXIS1, m_axisLabels[1]);
    DDX_Text(dx, IDC_LABEL_AXIS2, m_axisLabels[2]);
}

void CSelectPointToolbar::SetHud(const CString& text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text.c_str(), 0);
}

void CSelectPointToolbar::ForgetProject()
{
    // The caller waiting for a point was the closing project's.
    m_callback = nullptr;
    // The selection may point into the closing project's data and must not outlive it.
    m_selected = nullptr;
    m_foreignPoint.reset();
    m_pointId = m_startText = m_description = CString();
    for (CString& value : m_values)
        value = CString();
}

// Starts with no selection, so Refresh has to look up the start text; if it names a point, Accept
// is available at once. Quick Select is not reset and carries over from one choice to the next.
void CSelectPointToolbar::Open(const CString& prompt, const CString& startText, Callback callback, int saveFirst)
{
    SetHud(prompt);
    m_saveFirst = saveFirst;
    m_prompt = prompt;
    m_pointId = startText;
    m_startText = startText;
    m_callback = callback;
    m_selected = nullptr;
    m_foreignPoint.reset();
    // The buttons are set up on the first open (the bar lives for the run).
    if (GetSafeHwnd() && !m_accept.GetSafeHwnd()) {
        // Orientation is read on the first open only. In landscape Accept gets icon 594, otherwise
        // 0; New gets 0 either way.
        const bool icons = GetApp() != nullptr && GetApp()->IsLandscape();
        struct Setup {
            CToolButton* button;
            UINT id;
            UINT icon;
            CString tip;
        };
        const Setup buttons[] = {
            {&m_accept, IDC_ACCEPT, 594, LoadStr(23797, "Accept Selection and Continue")},
            {&m_close, IDC_CLOSE, 595, LoadStr(23799, "Close Point Bar")},
            {&m_list, IDC_LIST, 394, LoadStr(23802, "Choose from List")},
            {&m_new, IDC_NEW, 0, LoadStr(23804, "Define a New Point")},
        };
        for (const Setup& b : buttons) {
            // A control must be subclassed only once. The handle this gives m_accept marks the
            // setup as done, and UpdateButtons and OnPaint test it too before they touch the
            // buttons.
            b.button->SubclassDlgItem(b.id, this);
            const UINT icon = icons ? b.icon : 0;
            b.button->Configure(this, b.id, icon, b.tip.c_str(), FALSE, FALSE, 0, FALSE);
            b.button->SetIconId(icon);
        }
        m_pointIdBox.SubclassDlgItem(IDC_POINT_ID, this);
        m_pointIdBox.SetActions(CPointIdEdit::ActionKeyPad, this);
        m_defaultControl = &m_accept;
        m_enterCommand = IDC_ACCEPT;
        m_escapeCommand = IDC_CLOSE;
    }
    // OnPaint does not call Layout until this is set.
    m_keyboardHandling = 1;
    // Project points show in their own colours while the user picks.
    if (CViewControlDlg* controls = CViewControlDlg::GetInstance()) {
        // Must be read before the next line changes it, or RestoreDisplay would put back 1
        // whatever the user had.
        m_savedDisplay = controls->GetNormalDisplay();
        controls->SetNormalDisplay(1);
    }
    // Keeps the current pick mode and changes only the listener, so that picks arrive in OnNotify.
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(frame->GetPickMode(), this);
    Refresh();
    if (GetSafeHwnd()) {
        m_pointIdBox.SetFocus();
        BringWindowToTop();
    }
}

// Takes m_pointId as input and makes m_selected agree with it. Callers set the ID first; an empty
// ID or one that is not found clears the selection and the values.
void CSelectPointToolbar::Refresh()
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    for (int axis = 0; axis < 3; ++axis)
        m_axisLabels[axis] = units != nullptr ? units->GetAxisLabel(axis, 0, 1, -1) : CString();
    CCgPoint* point = m_selected;
    // A selection that already bears this ID is kept without a lookup. This matters for a foreign
    // point used without storing: the lookup might miss it, or find another point with the same
    // ID.
    bool resolved = point != nullptr && point->GetName() == m_pointId;
    if (!resolved && units != nullptr && !m_pointId.IsEmpty()) {
        point = nullptr;
        resolved = units->LookupPoint(m_pointId, &point, 0) == 1 && point != nullptr;
    }
    if (resolved) {
        // The owned DXF point is freed only when a different point has been resolved; freeing it
        // while it is the selection would leave m_selected dangling.
        if (point != m_foreignPoint.get())
            m_foreignPoint.reset();
        m_selected = point;
        ShowSelectionMarker(point);
        if (units != nullptr) {
            // FormatCoordinate takes no point: it formats the coordinate loaded here, so this call
            // has to come first.
            units->SetCoordinateFromPoint(point);
            for (int axis = 0; axis < 3; ++axis)
                m_values[axis] = units->FormatCoordinate(axis, 0, 0, -1);
        }
        m_description = point->GetDesc();
    } else {
        // A typed ID that names no point chooses nothing: Accept must not
        // deliver the point chosen before under another ID.
        m_selected = nullptr;
        m_foreignPoint.reset();
        ShowSelectionMarker(nullptr);
        for (CString& value : m_values)
            value = CString();
        m_description = CString();
    }
    if (GetSafeHwnd())
        UpdateData(FALSE);
    UpdateButtons();
}

void CSelectPointToolbar::ShowSelectionMarker(const CCgPoint* point)
{
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    // Clearing first keeps a single marker on the map; with a null point this is all that happens,
    // and the view is still updated so that the old marker disappears.
    model->ClearSketch(kSelectPointSketch);
    if (point != nullptr) {
        const SceneKey sketch = model->ResetSketch(kSelectPointSketch);
        model->InsertSketchMarkerAtCgPoint(sketch, point, 1, "(*)", 4, 1, 2);
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CSelectPointToolbar::UpdateButtons()
{
    if (!GetSafeHwnd() || !m_accept.GetSafeHwnd())
        return;
    // Edits in the ID box lead here through Refresh. If changing the buttons' state moves the
    // focus away from the box, it is put back so that typing can go on.
    const bool boxHadFocus = ::GetFocus() == m_pointIdBox.GetSafeHwnd();
    m_accept.EnableWindow(m_selected != nullptr);
    m_list.EnableWindow(TRUE);
    m_new.EnableWindow(TRUE);
    m_close.EnableWindow(TRUE);
    if (boxHadFocus && ::GetFocus() != m_pointIdBox.GetSafeHwnd())
        m_pointIdBox.SetFocus();
}

// Returns the point to select, or null when nothing usable was picked, the user declined or
// storing failed. The key is used only for a DXF layer, where it tells which marker to turn into a
// point.
CCgPoint* CSelectPointToolbar::ConfirmForeignPoint(CLandXmlElement* element, int32_t key)
{
    if (element == nullptr)
        return nullptr;
    CCgPoint* foreign = nullptr;
    CString question;
    auto* dxf = dynamic_cast<CDxfAttach*>(element);
    if (dxf != nullptr) {
        m_foreignPoint.reset(dxf->MakePointFromMarker(key));
        foreign = m_foreignPoint.get();
        question = LoadStr(23810, "In order to utilize the selected DXF point, it must be saved to the points "
                                  "database. Save the selected point to the points database?");
    } else {
        auto* point = dynamic_cast<CCgPoint*>(element);
        // An element that is no point gives null here, and a project point goes back without a
        // question.
        if (point == nullptr || isProjectPoint(point))
            return point;
        foreign = point;
        question = LoadStr(23812, "In order to utilize the selected LandXML point, it must be saved to the "
                                  "points database. Save the selected point to the points database?");
    }
    // Without the save rule the foreign point itself is the answer; one made from DXF stays alive
    // in m_foreignPoint.
    if (foreign == nullptr || m_saveFirst != 1)
        return foreign;
    if (CMessageDlg(m_prompt).AskYesNo(question) != 1) {
        m_foreignPoint.reset();
        return nullptr;
    }
    cogo_point_rec record;
    cogo_point_init(&record);
    foreign->ToCogoPoint(&record);
    record.link = 0;
    CCgPoint* stored = storeNewPoint(&record);
    // The record already holds a copy of the foreign point's data, and the stored point takes its
    // place.
    m_foreignPoint.reset();
    return stored;
}

void CSelectPointToolbar::OnNotify(UINT code, void* object, WPARAM word1, LPARAM)
{
    if (code != kCodeAccepted)
        return;
    // The sender must pass the address as a CLandXmlElement pointer: a void pointer made from
    // another base or a derived type could point elsewhere in the object.
    m_selected = ConfirmForeignPoint(static_cast<CLandXmlElement*>(object), static_cast<int32_t>(word1));
    // Taking the ID from the selection makes the name test in Refresh succeed, so an unstored
    // foreign point stays selected.
    m_pointId = m_selected != nullptr ? m_selected->GetName() : CString();
    Refresh();
    if (m_selected != nullptr)
        QuickAccept();
}

void CSelectPointToolbar::QuickAccept()
{
    // Fetches the check box state, but also reads back every other bound field, the point ID
    // included. Call this after Refresh, when the box already shows the chosen ID.
    if (GetSafeHwnd())
        UpdateData(TRUE);
    if (m_quickSelect == 1 && m_selected != nullptr)
        OnAccept();
}

void CSelectPointToolbar::OnList()
{
    CMainFrame* frame = GetAppMainFrame();
    CCgPoint* point = frame != nullptr ? frame->PickPointFromDatabase() : nullptr;
    // Leaving the list without a choice keeps the current selection.
    if (point == nullptr)
        return;
    m_pointId = point->GetName();
    Refresh();
    QuickAccept();
}

void CSelectPointToolbar::OnNew()
{
    cogo_point_rec record;
    cogo_point_init(&record);
    CCgPoint* stored = storeNewPoint(&record);
    // A cancelled or failed store leaves the earlier choice as it was.
    if (stored == nullptr)
        return;
    m_pointId = stored->GetName();
    Refresh();
    QuickAccept();
}

// Accept only with a point chosen, as UpdateButtons leaves it.
void CSelectPointToolbar::OnUpdateAccept(CCmdUI* ui)
{
    ui->Enable(m_selected != nullptr);
}

void CSelectPointToolbar::OnUpdateAlwaysEnabled(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

void CSelectPointToolbar::OnPointIdChanged()
{
    CString text;
    m_pointIdBox.GetTextWithoutHint(text);
    // Refresh writes the ID back to the box, which can raise EN_CHANGE again; this test ends that
    // loop and saves a lookup when the box is left unchanged.
    if (text == m_pointId)
        return;
    m_pointId = text;
    // Typing never accepts, whatever Quick Select says.
    Refresh();
}

void CSelectPointToolbar::OnAccept()
{
    if (m_selected == nullptr)
        return;
    // The display, marker and message are put back before the callback runs, because a callback
    // may call Open for the next point, and a later cleanup would wipe out the new prompt and
    // marker.
    RestoreDisplay();
    ShowSelectionMarker(nullptr);
    SetHud(CString());
    if (CKestrelwickApp* app = GetApp())
        app->Beep();
    if (m_callback != nullptr) {
        m_callback(kCodeAccepted, m_selected);
        return;
    }
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 1, nullptr);
}

void CSelectPointToolbar::OnClose()
{
    // Dropped first, so that GetResultText falls back to the start text.
    m_selected = nullptr;
    m_foreignPoint.reset();
    RestoreDisplay();
    ShowSelectionMarker(nullptr);
    SetHud(CString());
    if (m_callback != nullptr) {
        m_callback(kCodeClosed, nullptr);
        return;
    }
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 1, nullptr);
}

void CSelectPointToolbar::RestoreDisplay()
{
    if (CViewControlDlg* controls = CViewControlDlg::GetInstance())
        controls->SetNormalDisplay(m_savedDisplay);
}

void CSelectPointToolbar::SetQuickSelect(int on)
{
    // Both the member and the check box must change: QuickAccept reads the box over the member, so
    // a value set only here would be lost.
    m_quickSelect = on;
    if (GetSafeHwnd())
        CheckDlgButton(IDC_QUICK_SELECT, on ? BST_CHECKED : BST_UNCHECKED);
}

// Opened with 101 and accepted on 205, this gives 205; after Close it gives 101.
CString CSelectPointToolbar::GetResultText() const
{
    return m_selected != nullptr ? m_selected->GetName() : m_startText;
}

BOOL CSelectPointToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_POINT_ID) {
        if (code == EN_CHANGE || code == EN_KILLFOCUS)
            OnPointIdChanged();
        return TRUE;
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_ACCEPT: OnAccept(); return TRUE;
        case IDC_CLOSE: OnClose(); return TRUE;
        case IDC_LIST: OnList(); return TRUE;
        case IDC_NEW: OnNew(); return TRUE;
        // Only records the new state; a point already selected is not accepted until the next
        // pick, list choice or new point.
        case IDC_QUICK_SELECT: UpdateData(TRUE); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CSelectPointToolbar::OnPaint()
{
    // Constructed even when nothing is drawn, since it validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if ((m_layoutPending || m_rearrange) && m_keyboardHandling && GetSafeHwnd() && m_accept.GetSafeHwnd())
        Layout();
}

void CSelectPointToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // Widths are in pixels and capped at 400. With a client width of 320, w is 79 and the buttons
    // start at 1, 81, 161 and 241.
    const int width = std::min(client.Width(), 400);
    const int right = client.left + width;
    const int w = width / 4 - 1;
    const int top = client.bottom - 33;
    int x = client.left + 1;
    for (CToolButton* button : {&m_accept, &m_list, &m_new}) {
        button->MoveWindow(x, top, w, 32);
        x += w + 1;
    }
    // Close takes what is left of the row, including the remainder of the division: 78 pixels at a
    // width of 320, and at least 1 in a very narrow bar.
    m_close.MoveWindow(x, top, std::max(right - 1 - x, 1), 32);
    m_layoutPending = 0;
    m_rearrange = 0;
}
