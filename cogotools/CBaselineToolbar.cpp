/*
 * Computes a point at a distance along, and an offset from, the line between two stored points,
 * and previews it on the map. Point IDs are kept as text and looked up again for each computation,
 * while distance and offset are kept as numbers and formatted into their boxes. Gaining focus in a
 * point box starts map picking for that box; leaving a box validates it and redraws through
 * Compute. ComputeOffsetPoint is the shared core: the preview, the Store button's state and the
 * store itself all depend on its result. Setup must attach the controls before the boxes can be
 * read or written.
 */
#include "cogotools/CBaselineToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "model/CLandXmlPoint.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CBaselineToolbar, CXGToolbar)

namespace {

DialogTemplate MakeBaselineToolbarTemplate()
{
    using B = CBaselineToolbar;
    DialogTemplate t;
    t.id = B::IDD;
    t.cx = 200;
    t.cy = 30;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Pnt 1", B::IDC_POINT1_LABEL, 1, 3, 26, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_POINT1, 28, 1, 20, 12, edit);
    t.AddItem("Static", "Distance", B::IDC_DISTANCE_LABEL, 50, 3, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_DISTANCE, 89, 1, 46, 12, edit);
    // WS_GROUP opens the radio group here, and no later control starts another, so Right belongs
    // to it although Store and other controls lie between them.
    t.AddItem("Button", "Left", B::IDC_LEFT, 137, 2, 30, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Store", B::IDC_STORE, 168, 1, 31, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Pnt 2", B::IDC_POINT2_LABEL, 1, 18, 26, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_POINT2, 28, 16, 20, 12, edit);
    t.AddItem("Static", "Offset", B::IDC_OFFSET_LABEL, 50, 18, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_OFFSET, 89, 16, 46, 12, edit);
    t.AddItem("Button", "Right", B::IDC_RIGHT, 137, 17, 30, 10, BS_AUTORADIOBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Close", B::IDC_CLOSE, 168, 16, 31, 13, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeBaselineToolbarTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CBaselineToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CBaselineToolbar::IDC_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(CBaselineToolbar::IDC_CLOSE, OnUpdateClose)
END_MESSAGE_MAP()

CBaselineToolbar::CBaselineToolbar() : CLandXmlElement(nullptr)
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_point1);
    cogo_point_init(&m_point2);
}

// The frame keeps a raw pointer to its pick listener, so the bar withdraws itself before it is
// destroyed. It does so only when it is the current listener, to leave another tool's registration
// alone.
CBaselineToolbar::~CBaselineToolbar()
{
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetPickListener() == this)
        frame->SetPickListener(1, nullptr);
}

void CBaselineToolbar::Setup()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_initialised == 0) {
        m_point1Box.SubclassDlgItem(IDC_POINT1, this);
        m_point2Box.SubclassDlgItem(IDC_POINT2, this);
        m_distanceBox.SubclassDlgItem(IDC_DISTANCE, this);
        m_offsetBox.SubclassDlgItem(IDC_OFFSET, this);
        // The order matters to Layout, which puts labels 0 and 2 in the first row and 1 and 3 in
        // the second.
        const UINT labels[4] = {IDC_POINT1_LABEL, IDC_POINT2_LABEL, IDC_DISTANCE_LABEL, IDC_OFFSET_LABEL};
        for (int i = 0; i < 4; ++i)
            m_labels[i].SubclassDlgItem(labels[i], this);
        m_left.SubclassDlgItem(IDC_LEFT, this);
        m_right.SubclassDlgItem(IDC_RIGHT, this);
        m_store.SubclassDlgItem(IDC_STORE, this);
        m_store.Configure(this, IDC_STORE, 0, LoadStr(29960, "Store Point").c_str(), FALSE, FALSE, 0, FALSE);
        m_close.SubclassDlgItem(IDC_CLOSE, this);
        m_close.Configure(this, IDC_CLOSE, 0, LoadStr(29961, "Close Baseline Tool").c_str(), FALSE, FALSE, 0, FALSE);
        m_defaultControl = &m_store;
        m_enterCommand = IDC_STORE;
        m_escapeCommand = IDC_CLOSE;
        // Left is the starting side, and because this runs only on the first Setup, a later
        // opening keeps the side last chosen.
        m_left.SetCheck(BST_CHECKED);
        m_right.SetCheck(BST_UNCHECKED);
        m_initialised = 1;
    }
    m_keyboardHandling = 1;
    WriteBoxes();
    Compute(0);
    m_needLayout = 1;
    Invalidate();
}

// Before the radio button has a window this gives 0, which counts as right.
int CBaselineToolbar::IsLeft() const
{
    return m_left.GetSafeHwnd() != nullptr && m_left.GetCheck() == BST_CHECKED ? 1 : 0;
}

// Refreshes the texts only; the numbers m_distance and m_offset change in OnValueLeave.
void CBaselineToolbar::ReadBoxes()
{
    if (m_initialised == 0)
        return;
    m_point1Text = cogotool::BoxText(m_point1Box);
    m_point2Text = cogotool::BoxText(m_point2Box);
    m_distanceText = cogotool::BoxText(m_distanceBox);
    m_offsetText = cogotool::BoxText(m_offsetBox);
}

// Distance and offset texts are made anew from the numbers, so typed text not yet converted by
// OnValueLeave is replaced. Point IDs are written back as they stand.
void CBaselineToolbar::WriteBoxes()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr) {
        m_distanceText = units->FormatDistance(m_distance, 0, 0, 0, -1);
        m_offsetText = units->FormatDistance(m_offset, 0, 0, 0, -1);
    }
    if (m_initialised == 0)
        return;
    cogotool::WriteValueBox(m_point1Box, m_point1Text);
    cogotool::WriteValueBox(m_point2Box, m_point2Text);
    cogotool::WriteValueBox(m_distanceBox, m_distanceText);
    cogotool::WriteValueBox(m_offsetBox, m_offsetText);
}

// Looks both IDs up again, so m_point1 and m_point2 hold current coordinates after a success.
// Equal IDs are refused because they define no direction. The result is 1 or 0, and the output
// points are meant for use only after a 1.
int CBaselineToolbar::ComputeOffsetPoint(cogo_point_rec* point, cogo_point_rec* foot)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || m_point1Text.IsEmpty() || m_point1Text == m_point2Text
        || units->LookupPointRecord(m_point1Text, &m_point1, 0) != 1
        || units->LookupPointRecord(m_point2Text, &m_point2, 0) != 1)
        return 0;
    // A point is only as good as its inputs: a distance or offset without
    // a value computes nothing (it would put the point at the no-value mark).
    if (!cogo_is_valid(m_distance) || !cogo_is_valid(m_offset))
        return 0;
    // Left offsets are negative and right ones positive: 2.5 on the left is passed as -2.5. A
    // negative entry therefore lands on the opposite side, as -2.5 with Left becomes +2.5.
    const double sign = IsLeft() ? -1.0 : 1.0;
    // No element is handed from this call to the next ones, so the point calculations below rely
    // on this setup having just run.
    if (cogo_element_setup(0, 0, 0.0, &m_point1, nullptr, nullptr, nullptr, &m_point2) != 1)
        return 0;
    if (cogo_element_point_at(m_distance, sign * m_offset, point) != 1)
        return 0;
    // The foot is the same distance along the baseline with offset 0, so the line from point to
    // foot shows the offset.
    if (foot != nullptr && cogo_element_point_at(m_distance, 0.0, foot) != 1)
        return 0;
    return 1;
}

// Old marks are cleared first, so redrawing never piles them up. Each known baseline point is
// marked even when the other is missing, which gives a partial preview while the boxes are being
// filled.
void CBaselineToolbar::Compute(int closing)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearConstructionLines(0);
        model->ClearConstructionLines(1);
        for (int type = 0; type <= 2; ++type)
            model->ClearMarkers(type);
    }
    if (closing == 0 && model != nullptr) {
        CUnitsSettings* units = GetAppUnitsSettings();
        const bool first = units != nullptr && units->LookupPointRecord(m_point1Text, &m_point1, 0) == 1;
        const bool second = units != nullptr && units->LookupPointRecord(m_point2Text, &m_point2, 0) == 1;
        if (first)
            model->AddImageMarker(&m_point1, 2742, 0, 1, nullptr, 1);
        if (second)
            model->AddImageMarker(&m_point2, 2743, 1, 1, nullptr, 1);
        if (first && second)
            model->AddConstructionLine(&m_point1, &m_point2, 1, 1, 0);
        cogo_point_rec point, foot;
        cogo_point_init(&point);
        cogo_point_init(&foot);
        // Needs more than the baseline itself: with both points known but no valid distance, the
        // markers and baseline are still drawn without the offset point.
        if (cogo_is_valid(m_distance) && cogo_is_valid(m_offset) && ComputeOffsetPoint(&point, &foot) == 1) {
            model->AddImageMarker(&point, 521, 2, 1, nullptr, 1);
            model->AddConstructionLine(&point, &foot, 5, 1, 1);
        }
    }
    UpdateButtons();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CBaselineToolbar::StopPicking()
{
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

void CBaselineToolbar::OnPointFocus(int box)
{
    if (m_initialised == 0)
        return;
    // Remembered so that OnNotify knows which box a later pick fills.
    m_pickTarget = box;
    cogotool::SetMapMessage(
        box == 1 ? LoadStr(29962, "Select Pnt 1").c_str() : LoadStr(29963, "Select Pnt 2").c_str());
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(2, this);
}

// Checks the ID just entered and redraws. Picking is left on, because a click on the map may
// itself take the focus from the box.
void CBaselineToolbar::OnPointLeave(int box)
{
    if (m_initialised == 0)
        return;
    ReadBoxes();
    CString& text = box == 1 ? m_point1Text : m_point2Text;
    cogo_point_rec& record = box == 1 ? m_point1 : m_point2;
    if (!text.IsEmpty()) {
        CUnitsSettings* units = GetAppUnitsSettings();
        if (units == nullptr || units->LookupPointRecord(text, &record, 1) != 1) {
            // An unknown ID empties both record and box, so no coordinates of an earlier point
            // remain behind it.
            cogo_point_init(&record);
            text = CString();
            WriteBoxes();
        }
    }
    Compute(0);
}

// A value box takes no map points, so picking ends here; the text is selected so that typing
// replaces it.
void CBaselineToolbar::OnValueFocus(int box)
{
    StopPicking();
    (box == 1 ? m_distanceBox : m_offsetBox).SetSel(0, -1);
}

void CBaselineToolbar::OnValueLeave(int box)
{
    if (m_initialised == 0)
        return;
    // The box shows its value rounded: left unedited, the value keeps its
    // digits.
    ReadBoxes();
    // The value is written back formatted, so an unreadable text empties.
    double& value = box == 1 ? m_distance : m_offset;
    CUnitsSettings* units = GetAppUnitsSettings();
    // The text for the present value must be made before the value is replaced, since it is what
    // tells an untouched box from an edited one.
    const CString shown = units != nullptr ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
    value = cogotool::ReadValueBox(box == 1 ? m_distanceBox : m_offsetBox, false, value, shown);
    WriteBoxes();
    Compute(0);
}

void CBaselineToolbar::OnSide()
{
    StopPicking();
    Compute(0);
}

// Computes the point afresh instead of reusing the preview, then lets the user confirm it in the
// store dialog. Nothing is written to the raw file unless that dialog ends with IDOK.
void CBaselineToolbar::OnStore()
{
    StopPicking();
    ReadBoxes();
    cogo_point_rec point;
    cogo_point_init(&point);
    if (ComputeOffsetPoint(&point, nullptr) != 1)
        return;
    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(&point, CDlgEditPnts::FlagMeasured, nullptr, nullptr, LoadStr(29964, "Baseline Offset"))
        != IDOK)
        return;
    CString note;
    // Writes the two point IDs, the distance and the signed offset with four decimals. For
    // distance 12.5 and offset 2.5 on the left, the end reads OL12.5000,LR-2.5000, with the same
    // sign rule as in ComputeOffsetPoint.
    note.Format("Baseline Offset: PA%s,PB%s,OL%.4f,LR%.4f", cogotool::PointId(m_point1).c_str(),
        cogotool::PointId(m_point2).c_str(), cogo_shown_value(m_distance, 4),
        cogo_shown_value(IsLeft() ? -m_offset : m_offset, 4));
    dialog.WriteStoredRecord(&point, [&](CRawFile* raw) { raw->WriteNote(note); });
    // Back to the distance with its text selected, ready for the next point on the same baseline.
    m_distanceBox.SetFocus();
    m_distanceBox.SetSel(0, -1);
}

void CBaselineToolbar::OnClose()
{
    StopPicking();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowBaselineToolbar(0);
    // Argument 1 removes the construction from the map without drawing it again.
    Compute(1);
}

void CBaselineToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr || m_initialised == 0)
        return;
    // Picked elements that are not points are ignored, and so are picks made before a point box
    // has ever had the focus.
    auto* point = dynamic_cast<CLandXmlPoint*>(static_cast<CLandXmlElement*>(object));
    if (point == nullptr || (m_pickTarget != 1 && m_pickTarget != 2))
        return;
    const int target = m_pickTarget;
    (target == 1 ? m_point1Text : m_point2Text) = point->GetName();
    // The ID must be in the box before OnPointLeave runs, because that method reads the boxes
    // again and would otherwise restore the old text.
    WriteBoxes();
    StopPicking();
    OnPointLeave(target);
    CWnd& box = GetPointBox(target);
    // Tab order follows the template, so a pick for Pnt 1 leads to the distance box and one for
    // Pnt 2 to the offset box.
    if (CWnd* next = GetNextDlgTabItem(&box, FALSE))
        next->SetFocus();
}

// Store is enabled by a trial run of the real computation, so button and action cannot disagree.
// That run refreshes m_point1 and m_point2, which is why the method is not const.
int CBaselineToolbar::IsCommandEnabled(UINT id)
{
    if (id != IDC_STORE)
        return 1;
    // Both points stored and different, and a distance and an offset that
    // have values.
    cogo_point_rec point;
    cogo_point_init(&point);
    return ComputeOffsetPoint(&point, nullptr);
}

void CBaselineToolbar::UpdateButtons()
{
    if (m_initialised == 0)
        return;
    cogotool::EnableKeepingFocus(m_store, IsCommandEnabled(IDC_STORE));
}

void CBaselineToolbar::OnUpdateStore(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(IDC_STORE));
}

void CBaselineToolbar::OnUpdateClose(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

BOOL CBaselineToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_POINT1 || id == IDC_POINT2) {
        const int box = id == IDC_POINT1 ? 1 : 2;
        if (code == EN_SETFOCUS)
            OnPointFocus(box);
        else if (code == EN_KILLFOCUS)
            OnPointLeave(box);
        // The base class still receives the edit notifications after they are handled here.
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (id == IDC_DISTANCE || id == IDC_OFFSET) {
        const int box = id == IDC_DISTANCE ? 1 : 2;
        if (code == EN_SETFOCUS)
            OnValueFocus(box);
        else if (code == EN_KILLFOCUS)
            OnValueLeave(box);
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_LEFT:
        // The automatic radio buttons have already changed their checks when the click arrives, so
        // only the drawing has to follow.
        case IDC_RIGHT: OnSide(); return TRUE;
        case IDC_STORE: OnStore(); return TRUE;
        case IDC_CLOSE: OnClose(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CBaselineToolbar::OnPaint()
{
    CPaintDC dc(this);
    // While the bar is hidden the flag stays set, and the layout is done at a paint once it is
    // visible.
    if ((m_needLayout != 0 || m_rearrange != 0) && m_initialised != 0 && IsWindowVisible())
        Layout();
}

// Arranges two rows of six columns, at most 400 pixels wide. At client width 400 in portrait the
// columns start at 1, 57, 97, 177, 273 and 349, which leaves 50 pixels for Store and Close.
// Landscape narrows the third and fifth columns to 60, so the last starts at 313 and is 86 wide.
void CBaselineToolbar::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    // Three pixels go to the top, middle and bottom gaps: a height of 63 gives rows of 30, at y 1
    // and 32.
    const int rowHeight = (static_cast<int>(client.Height()) - 3) / 2;
    const bool landscape = GetApp() != nullptr && GetApp()->IsLandscape();
    const double shares[5] = {0.14, 0.10, landscape ? 0.15 : 0.20, 0.24, landscape ? 0.15 : 0.19};
    int columns[6];
    int x = client.left + 1;
    for (int i = 0; i < 5; ++i) {
        columns[i] = x;
        x += static_cast<int>(width * shares[i]) - 1 + 1;
    }
    columns[5] = x;
    const int lastWidth = std::max(client.left + width - 1 - x, 1);
    CWnd* rows[2][6] = {
        {&m_labels[0], &m_point1Box, &m_labels[2], &m_distanceBox, &m_left, &m_store},
        {&m_labels[1], &m_point2Box, &m_labels[3], &m_offsetBox, &m_right, &m_close},
    };
    for (int row = 0; row < 2; ++row) {
        const int y = client.top + 1 + row * (rowHeight + 1);
        for (int c = 0; c < 6; ++c) {
            const int w = c < 5 ? static_cast<int>(width * shares[c]) - 1 : lastWidth;
            const bool label = c == 0 || c == 2;
            // Labels and point boxes sit 2 pixels in from top and bottom, so a row of 30 gives
            // them a height of 26.
            const int inset = label || c == 1 ? 2 : 0;
            // Sizes are held to at least 1, so a very small window cannot produce zero or negative
            // ones.
            rows[row][c]->MoveWindow(columns[c], y + inset, std::max(w, 1), std::max(rowHeight - 2 * inset, 1));
        }
    }
    m_point1Box.SetActions(CPointIdEdit::ActionKeyPad, this);
    m_point2Box.SetActions(CPointIdEdit::ActionKeyPad, this);
    const int distanceActions
        = CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionObservation | CPointIdEdit::ActionInverseDistance;
    m_distanceBox.SetActions(distanceActions, this);
    m_offsetBox.SetActions(distanceActions, this);
}
