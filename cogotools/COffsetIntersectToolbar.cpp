#include "cogotools/COffsetIntersectToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_intersect.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNCREATE(COffsetIntersectToolbar, CXGToolbar)

namespace {

// The tool the point chooser's plain callback reaches, and which point the
// open chooser delivers.
COffsetIntersectToolbar* g_offsetIntersectTool = nullptr;
int g_offsetIntersectTarget = 1;

// The column labels stand once, above the first row, and serve both rows. Layout gives every
// control its final place.
DialogTemplate MakeOffsetIntersectToolbarTemplate()
{
    using B = COffsetIntersectToolbar;
    DialogTemplate t;
    t.id = B::IDD;
    t.cx = 200;
    t.cy = 40;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Button", "", B::IDC_PICK1, 1, 1, 26, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Pnt", B::IDC_POINT_LABEL, 29, 1, 26, 8, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_POINT1, 29, 9, 26, 11, edit);
    t.AddItem("Static", "Angle/Dir", B::IDC_DIRECTION_LABEL, 57, 1, 52, 8, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_DIRECTION1, 57, 9, 52, 11, edit);
    t.AddItem("Static", "Offset", B::IDC_OFFSET_LABEL, 111, 1, 52, 8, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_OFFSET1, 111, 9, 52, 11, edit);
    t.AddItem("Button", "", B::IDC_STORE, 170, 1, 28, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", B::IDC_PICK2, 1, 21, 26, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Edit", "", B::IDC_POINT2, 29, 27, 26, 11, edit);
    t.AddItem("Edit", "", B::IDC_DIRECTION2, 57, 27, 52, 11, edit);
    t.AddItem("Edit", "", B::IDC_OFFSET2, 111, 27, 52, 11, edit);
    t.AddItem("Button", "", B::IDC_CLOSE, 170, 21, 28, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOffsetIntersectToolbarTemplate);

// The tool takes the point first; then the chooser is dismissed and pick mode switched off for
// every answer, whether or not it brought a point.
void OffsetIntersectChooserCallback(int code, CCgPoint* point)
{
    if (code == CMainFrame::PickNoticeCode && point != nullptr && g_offsetIntersectTool != nullptr)
        g_offsetIntersectTool->OnPointChosen(point);
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 1, nullptr);
        if (CKestrelwickView* view = frame->GetProjectView())
            view->SetPickMode(0);
    }
}

// The stored directions are in display form, made by AzimuthForDisplay in OnDirectionLeave. The
// same call here leads back to an azimuth, as it does where the two forms differ by half a turn:
// 30 would be kept as 210 and come back as 30. Without unit settings the value is used as it
// stands.
double offsetIntersectAzimuth(double direction)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    return units != nullptr ? units->AzimuthForDisplay(direction) : direction;
}

} // namespace

BEGIN_MESSAGE_MAP(COffsetIntersectToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(COffsetIntersectToolbar::IDC_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(COffsetIntersectToolbar::IDC_PICK1, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(COffsetIntersectToolbar::IDC_PICK2, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(COffsetIntersectToolbar::IDC_CLOSE, OnUpdateAlways)
END_MESSAGE_MAP()

COffsetIntersectToolbar::COffsetIntersectToolbar() : CLandXmlElement(nullptr)
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_point1);
    cogo_point_init(&m_point2);
    cogo_point_init(&m_solution);
    g_offsetIntersectTool = this;
}

COffsetIntersectToolbar::~COffsetIntersectToolbar()
{
    // Only the tool that still owns the pointer clears it, since a newer one may have taken it
    // over. A chooser answer that comes later then finds null and is dropped.
    if (g_offsetIntersectTool == this)
        g_offsetIntersectTool = nullptr;
}

void COffsetIntersectToolbar::Activate()
{
    // An opening drops the old solution but keeps the points, directions and offsets, so the
    // Refresh below solves again from whatever is still set.
    cogo_point_init(&m_solution);
    m_solutionValid = 0;
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_configured == 0) {
        struct Button {
            CToolButton* button;
            UINT id;
            UINT icon;
            const char* tip;
            UINT tipId;
        };
        const Button buttons[] = {
            {&m_pick1, IDC_PICK1, 633, "Enter/Pick 1st Point", 29970},
            {&m_pick2, IDC_PICK2, 633, "Enter/Pick 2nd Point", 29971},
            {&m_store, IDC_STORE, 594, "Store Solution Point", 29972},
            {&m_close, IDC_CLOSE, 595, "Close Traverse/Intersect Tool", 29973},
        };
        for (const Button& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            b.button->Configure(this, b.id, b.icon, LoadStr(b.tipId, b.tip).c_str(), FALSE, FALSE, 0, FALSE);
            b.button->SetIconId(b.icon);
        }
        m_point1Box.SubclassDlgItem(IDC_POINT1, this);
        m_direction1Box.SubclassDlgItem(IDC_DIRECTION1, this);
        m_offset1Box.SubclassDlgItem(IDC_OFFSET1, this);
        m_point2Box.SubclassDlgItem(IDC_POINT2, this);
        m_direction2Box.SubclassDlgItem(IDC_DIRECTION2, this);
        m_offset2Box.SubclassDlgItem(IDC_OFFSET2, this);
        m_pointLabel.SubclassDlgItem(IDC_POINT_LABEL, this);
        m_directionLabel.SubclassDlgItem(IDC_DIRECTION_LABEL, this);
        m_offsetLabel.SubclassDlgItem(IDC_OFFSET_LABEL, this);
        m_defaultControl = &m_store;
        m_enterCommand = IDC_STORE;
        m_escapeCommand = IDC_CLOSE;
        // WriteBoxes, ReadBoxes and the leave handlers do nothing until this is 1, because their
        // controls have no window before. It must therefore be set before Refresh runs.
        m_configured = 1;
    }
    m_keyboardHandling = 1;
    m_needLayout = 1;
    Refresh();
    Invalidate();
}

void COffsetIntersectToolbar::Refresh()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // An input whose flag is 0 shows as empty, even if its variable still holds an old number.
    m_texts[0] = m_point1Set != 0 ? cogotool::PointId(m_point1) : CString();
    m_texts[3] = m_point2Set != 0 ? cogotool::PointId(m_point2) : CString();
    m_texts[1] = m_direction1Set != 0 && units != nullptr ? units->FormatAngle(m_direction1, 1, 0, 0, -1) : CString();
    m_texts[4] = m_direction2Set != 0 && units != nullptr ? units->FormatAngle(m_direction2, 1, 0, 0, -1) : CString();
    m_texts[2] = m_offset1Set != 0 && units != nullptr ? units->FormatDistance(m_offset1, 0, 0, 0, -1) : CString();
    m_texts[5] = m_offset2Set != 0 && units != nullptr ? units->FormatDistance(m_offset2, 0, 0, 0, -1) : CString();
    WriteBoxes();
    // The 0 asks for a full redraw and a new solution; OnClose passes 1 to clear only.
    UpdateMap(0);
}

void COffsetIntersectToolbar::WriteBoxes()
{
    if (m_configured == 0)
        return;
    // The order has to match m_texts, since box i is paired with text i, here and in ReadBoxes.
    CPointIdEdit* boxes[6] = {&m_point1Box, &m_direction1Box, &m_offset1Box, &m_point2Box, &m_direction2Box,
        &m_offset2Box};
    for (int i = 0; i < 6; ++i)
        cogotool::WriteValueBox(*boxes[i], m_texts[i]);
}

// Reads all six boxes although the caller parses only one. The Refresh that follows a leave builds
// the texts anew from the stored values.
void COffsetIntersectToolbar::ReadBoxes()
{
    if (m_configured == 0)
        return;
    CPointIdEdit* boxes[6] = {&m_point1Box, &m_direction1Box, &m_offset1Box, &m_point2Box, &m_direction2Box,
        &m_offset2Box};
    for (int i = 0; i < 6; ++i)
        m_texts[i] = cogotool::BoxText(*boxes[i]);
}

void COffsetIntersectToolbar::DrawOffsetLine(const cogo_point_rec* point, double azimuth, double offset, int group)
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr || point == nullptr || !cogo_point_has_position(point))
        return;
    cogo_point_rec foot;
    cogo_point_init(&foot);
    // Adding 90 puts a positive offset to the right of the direction and a negative one to the
    // left. From east 500, north 200 with azimuth 0 and offset 10, the foot is (510, 200) and the
    // end of the drawn line is (510, 1200).
    cogo_point_by_bearing(point, azimuth + 90.0, cogo_is_valid(offset) ? offset : 0.0, &foot);
    cogo_point_rec end = foot;
    const double radians = azimuth * M_PI / 180.0;
    // East takes the sine and north the cosine because an azimuth runs clockwise from north. The
    // 1000 sets only how far the line is drawn.
    end.east = foot.east + 1000.0 * std::sin(radians);
    end.north = foot.north + 1000.0 * std::cos(radians);
    model->AddConstructionLine(&foot, &end, 5, 1, group);
    // This second line joins the foot to the point and so shows the offset itself.
    model->AddConstructionLine(&foot, point, 5, 1, group);
}

void COffsetIntersectToolbar::UpdateMap(int clearOnly)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        // Marker types 0, 1 and 2 are the first point, the second point and the solution, as added
        // below.
        for (int type = 0; type <= 2; ++type)
            model->ClearMarkers(type);
        // Groups 1 and 2 hold the lines that DrawOffsetLine adds for the two inputs; lines in
        // other groups are left alone.
        model->ClearConstructionLines(1);
        model->ClearConstructionLines(2);
    }
    if (clearOnly == 0) {
        // Converted once here, so that the drawn lines and the solved ones use the same azimuths.
        const double azimuth1 = offsetIntersectAzimuth(m_direction1);
        const double azimuth2 = offsetIntersectAzimuth(m_direction2);
        if (m_point1Set != 0 && model != nullptr) {
            model->AddImageMarker(&m_point1, 521, 0, 1, nullptr, 1);
            if (m_direction1Set != 0 && m_offset1Set != 0)
                DrawOffsetLine(&m_point1, azimuth1, m_offset1, 1);
        }
        if (m_point2Set != 0 && model != nullptr) {
            model->AddImageMarker(&m_point2, 521, 1, 1, nullptr, 1);
            if (m_direction2Set != 0 && m_offset2Set != 0)
                DrawOffsetLine(&m_point2, azimuth2, m_offset2, 2);
        }
        // Cleared before the test, so that a missing input or a result other than 1 leaves no
        // earlier solution open for storing.
        m_solutionValid = 0;
        if (m_point1Set != 0 && m_point2Set != 0 && m_direction1Set != 0 && m_direction2Set != 0
            && m_offset1Set != 0 && m_offset2Set != 0
            && cogo_intersect_offset(&m_solution, &m_point1, azimuth1, m_offset1, &m_point2, azimuth2, m_offset2)
                == 1) {
            // The crossing of two plan lines has no elevation of its own.
            m_solution.elevation = cogo_no_value;
            m_solutionValid = 1;
            if (model != nullptr)
                model->AddImageMarker(&m_solution, 1443, 2, 0, nullptr, 1);
        }
    }
    // Comes after the solving, because the store button's state is read from m_solutionValid.
    UpdateButtons();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void COffsetIntersectToolbar::OnPointLeave(int line)
{
    if (m_keyboardHandling == 0 || m_configured == 0)
        return;
    ReadBoxes();
    const CString& text = m_texts[line == 1 ? 0 : 3];
    cogo_point_rec& record = line == 1 ? m_point1 : m_point2;
    int& set = line == 1 ? m_point1Set : m_point2Set;
    CPointDatabase* database = GetAppPointDatabase();
    CCgPoint* point = database != nullptr && !text.IsEmpty() ? database->FindPoint(text.c_str()) : nullptr;
    if (point != nullptr) {
        cogo_point_init(&record);
        point->FillCogoPoint(&record);
        set = 1;
        Refresh();
        // Once a point is found, entry goes on to the direction of the same line, wherever the
        // focus was heading.
        GetDirectionBox(line).SetFocus();
        return;
    }
    // An empty text, an unknown name or a missing database all end here: the line loses its point,
    // and Refresh empties the box.
    set = 0;
    Refresh();
}

void COffsetIntersectToolbar::OnDirectionLeave(int line)
{
    if (m_keyboardHandling == 0 || m_configured == 0)
        return;
    double& direction = line == 1 ? m_direction1 : m_direction2;
    int& set = line == 1 ? m_direction1Set : m_direction2Set;
    // The box shows the direction rounded: left unedited, it keeps its digits.
    if (set != 0 && !(line == 1 ? m_direction1Box : m_direction2Box).IsEditedFrom(m_texts[line == 1 ? 1 : 4])) {
        Refresh();
        return;
    }
    // This has to wait until the edit test above is done. It overwrites m_texts, and a box
    // compared with its own text would count as unedited.
    ReadBoxes();
    const CString text = m_texts[line == 1 ? 1 : 4];
    CUnitsSettings* units = GetAppUnitsSettings();
    // Unset first, so that an empty or unreadable text leaves the line without a direction. The
    // old number stays in the variable, but the flag keeps it out of use.
    set = 0;
    if (!text.IsEmpty() && units != nullptr) {
        // Kept as the project shows directions; a typed quadrant bearing
        // is the same direction under every direction type.
        const double azimuth = units->ParseDirection(text);
        // An invalid result skips the conversion, so that the test below still recognises it.
        const double parsed = cogo_is_valid(azimuth) ? units->AzimuthForDisplay(azimuth) : azimuth;
        // The direction keeps every digit typed, whatever the precision it
        // is shown with.
        if (cogo_is_valid(parsed)) {
            direction = parsed;
            set = 1;
        }
    }
    Refresh();
}

void COffsetIntersectToolbar::OnOffsetLeave(int line)
{
    if (m_keyboardHandling == 0 || m_configured == 0)
        return;
    double& offset = line == 1 ? m_offset1 : m_offset2;
    int& set = line == 1 ? m_offset1Set : m_offset2Set;
    if (set != 0 && !(line == 1 ? m_offset1Box : m_offset2Box).IsEditedFrom(m_texts[line == 1 ? 2 : 5])) {
        Refresh();
        return;
    }
    // As with the direction, the texts may be read only after the edit test, which needs the text
    // that Refresh last wrote.
    ReadBoxes();
    const CString text = m_texts[line == 1 ? 2 : 5];
    CUnitsSettings* units = GetAppUnitsSettings();
    // An empty or unreadable text (after the parser's message) is no offset:
    // it must not count as entered and be drawn as 0.
    offset = text.IsEmpty() || units == nullptr ? 0.0 : units->ParseDistance(text, 0, 0);
    if (!cogo_is_valid(offset))
        offset = 0.0;
    // Zero doubles as the mark for no entry: 2.5 sets the flag, while 0, an empty text and an
    // unreadable one clear it. Without the flag UpdateMap neither draws the offset line nor
    // solves.
    set = offset != 0.0 ? 1 : 0;
    Refresh();
}

void COffsetIntersectToolbar::OnPick(int line)
{
    // The callback is handed neither the line nor the tool, so both must be in place before the
    // chooser opens.
    g_offsetIntersectTarget = line;
    g_offsetIntersectTool = this;
    ReadBoxes();
    // Read from the box, so the chooser starts with the text on screen, even if it names no known
    // point.
    const CString start = m_texts[line == 1 ? 0 : 3];
    // The old point is given up at once. The line has none until the chooser delivers one or a
    // known name is entered in the box.
    cogo_point_init(line == 1 ? &m_point1 : &m_point2);
    (line == 1 ? m_point1Set : m_point2Set) = 0;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(1,
            line == 1 ? LoadStr(29970, "Enter/Pick 1st Point") : LoadStr(29971, "Enter/Pick 2nd Point"), start,
            &OffsetIntersectChooserCallback, 1, nullptr);
}

void COffsetIntersectToolbar::OnPointChosen(CCgPoint* point)
{
    if (point == nullptr)
        return;
    const int line = g_offsetIntersectTarget == 2 ? 2 : 1;
    cogo_point_rec& record = line == 1 ? m_point1 : m_point2;
    cogo_point_init(&record);
    point->FillCogoPoint(&record);
    (line == 1 ? m_point1Set : m_point2Set) = 1;
    Refresh();
    // Moving the focus can set off the leave handler of the box that had it, so the record and its
    // flag are settled before this.
    if (m_configured != 0)
        GetDirectionBox(line).SetFocus();
    WriteBoxes();
}

void COffsetIntersectToolbar::OnNotify(UINT code, void*, WPARAM, LPARAM)
{
    // A pick notice only rewrites the boxes from m_texts; the point itself arrives through
    // OnPointChosen.
    if (code == CMainFrame::PickNoticeCode)
        WriteBoxes();
    else if (code == 2472)
        OnClose();
}

void COffsetIntersectToolbar::OnStore()
{
    if (m_solutionValid == 0)
        return;
    CDlgEditPnts dialog(nullptr);
    // Link, status and id are emptied for each store, so that storing the same solution again
    // starts as a new point without an id, whatever the earlier dialog left in the record.
    m_solution.link = 0;
    m_solution.status = 0;
    std::memset(m_solution.id, 0, sizeof m_solution.id);
    if (dialog.StorePoint(&m_solution, CDlgEditPnts::FlagCalculated, nullptr, nullptr, CString()) == IDOK)
        dialog.WriteStoredRecord(&m_solution);
}

void COffsetIntersectToolbar::OnClose()
{
    // The 1 removes the markers and lines without drawing or solving again, so nothing of the tool
    // stays on the map after it closes.
    UpdateMap(1);
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowOffsetIntersectToolbar(0);
        frame->PostCommand(CMainFrame::CmdReopenMenu);
    }
}

// The button state and the command handlers both ask here, so storing is offered exactly while the
// last solution is valid.
int COffsetIntersectToolbar::IsCommandEnabled(UINT id) const
{
    return id == IDC_STORE ? m_solutionValid : 1;
}

void COffsetIntersectToolbar::UpdateButtons()
{
    if (m_configured == 0)
        return;
    cogotool::EnableKeepingFocus(m_store, IsCommandEnabled(IDC_STORE));
}

void COffsetIntersectToolbar::OnUpdateStore(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(IDC_STORE));
}

void COffsetIntersectToolbar::OnUpdateAlways(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

BOOL COffsetIntersectToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Leaving a box is handled and then still passed to the base class, whereas a handled click
    // below ends with TRUE.
    if (code == EN_KILLFOCUS) {
        switch (id) {
        case IDC_POINT1: OnPointLeave(1); break;
        case IDC_POINT2: OnPointLeave(2); break;
        case IDC_DIRECTION1: OnDirectionLeave(1); break;
        case IDC_DIRECTION2: OnDirectionLeave(2); break;
        case IDC_OFFSET1: OnOffsetLeave(1); break;
        case IDC_OFFSET2: OnOffsetLeave(2); break;
        default: break;
        }
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    // BN_CLICKED is itself 0, so button clicks and menu commands with these ids take the same
    // path.
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_PICK1: OnPick(1); return TRUE;
        case IDC_PICK2: OnPick(2); return TRUE;
        case IDC_STORE: OnStore(); return TRUE;
        case IDC_CLOSE: OnClose(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void COffsetIntersectToolbar::OnPaint()
{
    // Needed on every paint, since it validates the window; otherwise WM_PAINT would be sent again
    // and again.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_keyboardHandling != 0 && m_configured != 0)
        Layout();
}

void COffsetIntersectToolbar::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int left = client.left;
    const int top = client.top;
    const int bottom = client.bottom;
    // At a client width of 400, u is 56. The columns start at 1, 58, 115 and 228, the direction
    // and offset boxes are 112 wide, and the right-hand buttons start at 343, just past the offset
    // boxes, which end at 340.
    const int u = width / 7 - 1;
    const int h = static_cast<int>(client.Height()) / 2 - 1;
    // Keeps the boxes between 8 and 22 pixels high. A client height of 80 gives h = 39 and 25 cut
    // to 22; a height of 40 gives h = 19 and 5 raised to 8.
    const int boxHeight = std::max(std::min(h - 14, 22), 8);
    m_pick1.MoveWindow(left + 1, top + 1, u, h);
    // The lower row is measured from the bottom edge, so spare pixels fall between the rows.
    m_pick2.MoveWindow(left + 1, bottom - 1 - h, u, h);
    const int c2 = left + u + 2;
    m_pointLabel.MoveWindow(c2, top, u, 13);
    m_point1Box.MoveWindow(c2, top + 15, u, boxHeight);
    m_point2Box.MoveWindow(c2, bottom - 1 - boxHeight, u, boxHeight);
    const int c3 = left + 2 * u + 3;
    m_directionLabel.MoveWindow(c3, top, 2 * u, 13);
    m_direction1Box.MoveWindow(c3, top + 15, 2 * u, boxHeight);
    m_direction2Box.MoveWindow(c3, bottom - 1 - boxHeight, 2 * u, boxHeight);
    const int c4 = c3 + 2 * u + 1;
    m_offsetLabel.MoveWindow(c4, top, 2 * u, 13);
    m_offset1Box.MoveWindow(c4, top + 15, 2 * u, boxHeight);
    m_offset2Box.MoveWindow(c4, bottom - 1 - boxHeight, 2 * u, boxHeight);
    const int right = left + width;
    m_store.MoveWindow(right - 1 - u, top + 1, u, h);
    m_close.MoveWindow(right - 1 - u, bottom - 1 - h, u, h);
    // Tab order: the first line's boxes, then the second's.
    CWnd* order[6] = {&m_point1Box, &m_direction1Box, &m_offset1Box, &m_point2Box, &m_direction2Box, &m_offset2Box};
    // Each box is put directly behind the one before it in the Z order, which the Tab key follows.
    // The flags leave place and size as set above.
    for (int i = 1; i < 6; ++i)
        order[i]->SetWindowPos(order[i - 1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    for (CPointIdEdit* box : {&m_point1Box, &m_direction1Box, &m_offset1Box, &m_point2Box, &m_direction2Box,
             &m_offset2Box})
        box->SetActions(CPointIdEdit::ActionKeyPad, this);
    // This belongs to every layout, not only the first, so a rearrangement also brings the focus
    // back to the first point box.
    m_point1Box.SetFocus();
}
