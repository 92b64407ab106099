/*
 * Runs a two-page dialog over the control pairs held by the parameters dialog. The list page shows
 * use flags and residuals; the other page edits one pair through working copies that reach the
 * pair on OK. m_mode selects the page and decides what the focus, OK and Cancel handlers do, while
 * m_pair points at the pair being worked on. After a pair is stored, residuals are recomputed, the
 * list is refilled and a flag is set that makes closing write the pairs to the raw file. Picking a
 * point on the map leaves the dialog hidden until a static callback brings it back.
 */
#include "coordsys/CLTPairsDlg.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/DataExchange.h"
#include "platform/win/ImageList.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <cmath>
#include <cstring>

namespace {

// The dialog that the point chooser's callback reaches.
CLTPairsDlg* g_pairsDialog = nullptr;

constexpr int kChooserPicked = 2382;
// Search limit passed to FindNearestPoint when the edit page looks for a control point to suggest.
constexpr double kNearestWithin = 50.0;

// North, east, elevation: the same index order as m_edited, m_coordinateTexts, m_coordinateBoxes
// and m_handOver, so one loop index serves them all.
const UINT kCoordinateIds[3] = { CLTPairsDlg::IdNorth, CLTPairsDlg::IdEast, CLTPairsDlg::IdElevation };
// SetPage shows one of these two lists and hides the other. A new control must be added to the
// list of its page, or it stays visible on both.
const UINT kListControls[] = { CLTPairsDlg::IdCalculate, CLTPairsDlg::IdEdit, CLTPairsDlg::IdAdd,
    CLTPairsDlg::IdNoScale, CLTPairsDlg::IdNoSlopes, CLTPairsDlg::IdGrid };
const UINT kEditControls[] = { CLTPairsDlg::IdPointLabel, CLTPairsDlg::IdPointId, CLTPairsDlg::IdHorizontal,
    CLTPairsDlg::IdVertical, CLTPairsDlg::IdSelectPoint, CLTPairsDlg::IdGroup, CLTPairsDlg::IdNorthLabel,
    CLTPairsDlg::IdNorth, CLTPairsDlg::IdEastLabel, CLTPairsDlg::IdEast, CLTPairsDlg::IdElevationLabel,
    CLTPairsDlg::IdElevation };

// The two pages overlap here, for example Calculate and the Control Point label both sit in the
// top left corner. SetPage separates them and LayOut gives the real positions. The grid is missing
// from the template because OnInitDialog creates it, and the push buttons get their texts there
// too.
DialogTemplate MakePairsTemplate()
{
    DialogTemplate t;
    t.id = CLTPairsDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Button", "", CLTPairsDlg::IdCalculate, 1, 1, 52, 16, push);
    t.AddItem("Button", "", CLTPairsDlg::IdEdit, 54, 1, 52, 16, push);
    t.AddItem("Button", "", CLTPairsDlg::IdAdd, 107, 1, 52, 16, push);
    t.AddItem("Button", "Do not calculate scale", CLTPairsDlg::IdNoScale, 4, 20, 150, 9, check);
    t.AddItem("Button", "Do not calculate vertical slopes", CLTPairsDlg::IdNoSlopes, 4, 30, 150, 9, check);
    t.AddItem("Static", "Control Point", CLTPairsDlg::IdPointLabel, 4, 4, 50, 10, SS_LEFT);
    t.AddItem("Edit", "", CLTPairsDlg::IdPointId, 56, 2, 100, 14, edit);
    t.AddItem("Button", "Horizontal", CLTPairsDlg::IdHorizontal, 4, 20, 70, 10, check);
    t.AddItem("Button", "Vertical", CLTPairsDlg::IdVertical, 80, 20, 70, 10, check);
    t.AddItem("Button", "", CLTPairsDlg::IdSelectPoint, 4, 32, 152, 16, push);
    t.AddItem("Button", "Local Coordinates", CLTPairsDlg::IdGroup, 2, 50, 156, 60, BS_GROUPBOX);
    t.AddItem("Static", "Northing", CLTPairsDlg::IdNorthLabel, 6, 62, 46, 10, SS_LEFT);
    t.AddItem("Edit", "", CLTPairsDlg::IdNorth, 56, 60, 96, 14, edit);
    t.AddItem("Static", "Easting", CLTPairsDlg::IdEastLabel, 6, 78, 46, 10, SS_LEFT);
    t.AddItem("Edit", "", CLTPairsDlg::IdEast, 56, 76, 96, 14, edit);
    t.AddItem("Static", "Elevation", CLTPairsDlg::IdElevationLabel, 6, 94, 46, 10, SS_LEFT);
    t.AddItem("Edit", "", CLTPairsDlg::IdElevation, 56, 92, 96, 14, edit);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePairsTemplate);

// The owner of the pairs and of the transformation. The callers use the result without a null
// check, so the parameters dialog must exist before this one is opened.
CLTParamDlg* Engine()
{
    return GetApp()->GetLTParamDlg();
}

// Returns null for an empty ID as well as for an unknown one, so callers treat both as no valid
// control point.
CCgPoint* FindPoint(const CString& id)
{
    CPointDatabase* database = GetApp()->GetPointDatabase();
    return database != nullptr && !id.IsEmpty() ? database->FindPoint(id) : nullptr;
}

// Residuals smaller than the last shown decimal show as 0, never as -0.000.
CString Residual(double value)
{
    CString text;
    text.Format("%.3f", cogo_shown_value(value, 3));
    return text;
}

} // namespace

// The three coordinate boxes share one handler that receives the control ID. Their IDs are not
// consecutive (1885, 766, 1284), so each gets a range of one.
IMPLEMENT_DYNAMIC(CLTPairsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CLTPairsDlg, CXGDialog)
ON_BN_CLICKED(CLTPairsDlg::IdCalculate, OnCalculate)
ON_BN_CLICKED(CLTPairsDlg::IdEdit, OnEditControl)
ON_BN_CLICKED(CLTPairsDlg::IdAdd, OnAddControl)
ON_BN_CLICKED(CLTPairsDlg::IdSelectPoint, OnSelectPoint)
ON_EN_KILLFOCUS(CLTPairsDlg::IdPointId, OnLeaveId)
ON_CONTROL_RANGE(EN_KILLFOCUS, CLTPairsDlg::IdNorth, CLTPairsDlg::IdNorth, OnLeaveCoordinate)
ON_CONTROL_RANGE(EN_KILLFOCUS, CLTPairsDlg::IdEast, CLTPairsDlg::IdEast, OnLeaveCoordinate)
ON_CONTROL_RANGE(EN_KILLFOCUS, CLTPairsDlg::IdElevation, CLTPairsDlg::IdElevation, OnLeaveCoordinate)
ON_NOTIFY(NM_DBLCLK, CLTPairsDlg::IdGrid, OnGridDoubleClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLTPairsDlg::CLTPairsDlg()
    : CXGDialog(IDD, nullptr)
{
    // The chooser's callback is static and receives no dialog, so it finds the instance here.
    g_pairsDialog = this;
}

CLTPairsDlg::~CLTPairsDlg()
{
    // Cleared only when it still points to this object, so that destroying one instance does not
    // cut off another that registered later.
    if (g_pairsDialog == this)
        g_pairsDialog = nullptr;
    // The window goes while the members still exist: the subclassed boxes, buttons and grid are
    // destroyed only after this body ends.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void CLTPairsDlg::DoDataExchange(CDataExchange* dx)
{
    // Coordinates travel as text only. UpdateData(TRUE) leaves m_edited as it was;
    // OnLeaveCoordinate is where typed text becomes a number.
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IdNoScale, m_noScale);
    DDX_Check(dx, IdNoSlopes, m_noSlopes);
    DDX_Check(dx, IdHorizontal, m_horizontal);
    DDX_Check(dx, IdVertical, m_vertical);
    DDX_Text(dx, IdPointId, m_pointId);
    for (int i = 0; i < 3; ++i)
        DDX_Text(dx, kCoordinateIds[i], m_coordinateTexts[i]);
}

BOOL CLTPairsDlg::OnInitDialog()
{
    SetCaption(LoadStr(22974, "GPS Local Transformation"));
    SetButtonLayout(1);
    SetHelpTopic("transformation_setup.htm");
    CXGDialog::OnInitDialog();

    struct Button {
        UINT id, textId;
        const char* text;
    };
    const Button buttons[4] = {
        { IdCalculate, 22975, "Calculate Parameters" },
        { IdEdit, 22976, "Edit Control Point" },
        { IdAdd, 22977, "Add Control Point" },
        { IdSelectPoint, 22978, "Select Point for Local Coordinates" },
    };
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = std::make_unique<CToolButton>();
        m_buttons[i]->SubclassDlgItem(buttons[i].id, this);
        m_buttons[i]->SetWindowText(LoadStr(buttons[i].textId, buttons[i].text));
        m_buttons[i]->Configure(this, buttons[i].id, 0, "", FALSE, FALSE, 13, FALSE);
    }
    m_idBox.SubclassDlgItem(IdPointId, this);
    m_idBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointNew | CPointIdEdit::ActionPointList
            | CPointIdEdit::ActionPointMap,
        nullptr);
    // A control point ID holds at most 32 characters: no more can be typed.
    m_idBox.LimitText(sizeof(cogo_point_rec::id) - 1);
    for (int i = 0; i < 3; ++i) {
        m_coordinateBoxes[i].SubclassDlgItem(kCoordinateIds[i], this);
        m_coordinateBoxes[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }

    m_grid = std::make_unique<CGridCtrl>();
    // The size is a placeholder; LayOut stretches the grid over the space below the check boxes.
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    m_grid->SetEditable(FALSE);
    m_grid->SetListMode(TRUE);
    m_grid->SetSingleRowSelection(TRUE);
    m_grid->SetColumnCount(6);
    m_grid->SetRowCount(1);
    // Row 0 holds the headers, so pair i stands in row i + 1 throughout.
    m_grid->SetFixedRowCount(1);
    const char* headers[6] = { "Ctrl Pnt", "Horz", "Vert", "dN", "dE", "dH" };
    for (int col = 0; col < 6; ++col)
        m_grid->SetItemText(0, col, LoadStr(22979 + col, headers[col]));
    CCgPoints::RegisterRowIcons();
    m_images = std::make_unique<CImageList>();
    // The kImage constants index into this list. If it cannot be created the grid simply has no
    // image list, and the residual texts still appear.
    if (m_images->Create(430, 16, 0, RGB(255, 255, 255)))
        m_grid->SetImageList(m_images.get());
    SetPage(0);
    return TRUE;
}

// With addNew 1, the list page is set up first and the add page then opens over it, so OK or
// Cancel there leads back to a filled list.
void CLTPairsDlg::Open(int addNew, double north, double east, double elevation)
{
    Engine()->RecomputeResiduals();
    FillList();
    if (m_grid != nullptr) {
        // Gives the ID, use and dN columns a minimum width after FillList has fitted them to their
        // contents: 30 becomes 42, while 60 stays.
        for (int col = 0; col < 4; ++col)
            if (m_grid->GetColumnWidth(col) < 42)
                m_grid->SetColumnWidth(col, 42);
    }
    SetPage(0);
    if (addNew == 1) {
        m_handOver[0] = north;
        m_handOver[1] = east;
        m_handOver[2] = elevation;
        // OnAddControl is also a button handler and takes no arguments, so the position is passed
        // through members and this flag.
        m_handedOver = 1;
        OnAddControl();
    }
}

// Rebuilds the rows from the engine's pairs. Open, OnCalculate and OnOK call RecomputeResiduals
// first, and a new caller should keep that order.
void CLTPairsDlg::FillList()
{
    // The grid does not exist until OnInitDialog has run.
    if (m_grid == nullptr)
        return;
    CLTParamDlg* engine = Engine();
    const auto& pairs = engine->GetPairs();
    m_grid->SetRowCount(static_cast<int>(pairs.size()) + 1);
    for (size_t i = 0; i < pairs.size(); ++i) {
        LTControlPair* pair = pairs[i].get();
        const int row = static_cast<int>(i) + 1;
        m_grid->SetItemText(row, 0, pair->control_point.id);
        // The row keeps a plain pointer to a pair the engine owns, and OnEditControl reads it
        // back. Refill the list whenever pairs are added or removed, or a row may point to the
        // wrong pair or a deleted one.
        m_grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(pair));
        if (pair->valid == 1) {
            // The use codes are 1 for neither, 2 for vertical only, 3 for horizontal only and 4
            // for both. A pair with use 3 therefore gets the used image under Horz and the unused
            // one under Vert.
            m_grid->SetItemImage(row, 1, pair->use == 3 || pair->use == 4 ? kImageUsed : kImageUnused);
            m_grid->SetItemImage(row, 2, pair->use == 2 || pair->use == 4 ? kImageUsed : kImageUnused);
            double east = 0, north = 0, elevation = 0;
            // Transform takes pointers, so it works on copies and the stored position cannot
            // change. Its arguments run east, north, elevation, unlike the north-first arrays of
            // this dialog.
            double sourceEast = pair->source_east, sourceNorth = pair->source_north;
            double sourceElevation = pair->source_elevation;
            engine->Transform(&sourceEast, &sourceNorth, &sourceElevation, &east, &north, &elevation);
            // Residuals are transformed minus control: a position landing at north 100.012 for a
            // control point at 100.000 shows 0.012.
            m_grid->SetItemText(row, 3, Residual(north - pair->control_point.north));
            m_grid->SetItemText(row, 4, Residual(east - pair->control_point.east));
            m_grid->SetItemText(row, 5, Residual(elevation - pair->control_point.elevation));
        } else {
            m_grid->SetItemImage(row, 1, kImageInvalid);
            m_grid->SetItemImage(row, 2, kImageInvalid);
            m_grid->SetItemText(row, 3, LoadStr(22987, "Invalid"));
            m_grid->SetItemText(row, 4, LoadStr(22988, "Invalid"));
            m_grid->SetItemText(row, 5, LoadStr(22989, "Invalid"));
        }
    }
    m_grid->AutoSizeColumns();
    m_grid->Invalidate();
}

void CLTPairsDlg::SetPage(int mode)
{
    // Set before anything is hidden. Hiding the focused box makes it lose the focus, and the
    // handlers look at m_mode to ignore that on the way back to the list. It is also kept when
    // there is no window yet.
    m_mode = mode;
    if (GetSafeHwnd() == nullptr)
        return;
    for (UINT id : kListControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(mode == 0 ? SW_SHOW : SW_HIDE);
    for (UINT id : kEditControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(mode == 0 ? SW_HIDE : SW_SHOW);
    if (mode == 0) {
        SetButtonLayout(2);
        SetButton2(m_textClose);
    } else {
        SetButtonLayout(1);
        SetButton1(m_textOk);
        SetButton2(m_textCancel);
        // The ID can be typed only for a new pair; an existing pair keeps its control point and
        // only its position and use change.
        m_idBox.EnableWindow(mode == 2 ? TRUE : FALSE);
        m_idBox.SetFocus();
    }
    // The list page has its Close button only.
    if (CToolButton* ok = GetButton1())
        ok->ShowWindow(mode == 0 ? SW_HIDE : SW_SHOW);
    RefreshButtons();
    // The controls of the new page are placed at paint time: OnPaint runs LayOut when m_rearrange
    // is 1.
    RequestArrange();
    Invalidate();
}

// Writes the members out to the page. The closing UpdateData(FALSE) overwrites every exchanged
// control, so a caller with the page open must first read it with UpdateData(TRUE), or typed text
// and check marks are lost.
void CLTPairsDlg::RefreshEditPage()
{
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    for (int i = 0; i < 3; ++i)
        m_coordinateTexts[i] = units->FormatDistance(m_edited[i], 0, 0, 0, -1);
    // The project point nearest to where the position lands is offered as
    // the control point.
    cogo_point_rec query;
    cogo_point_init(&query);
    double east = m_edited[1], north = m_edited[0], elevation = m_edited[2];
    // Both horizontal coordinates are needed to place the point; a missing elevation does not
    // prevent a suggestion.
    if (east != cogo_no_value && north != cogo_no_value) {
        Engine()->Transform(&east, &north, &elevation, &query.east, &query.north, &query.elevation);
        cogo_point_rec nearest;
        Engine()->FindNearestPoint(&nearest, &query, kNearestWithin);
        m_suggestedId = nearest.id;
    } else {
        m_suggestedId.Empty();
    }
    // The suggestion goes to the box as its default text and does not change m_pointId.
    m_idBox.SetDefaultText(m_suggestedId);
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CLTPairsDlg::Report(const CString& text)
{
    CMessageDlg(GetCaption(), this).ShowOk(text);
}

void CLTPairsDlg::OnLeaveId()
{
    // Only a pair being added takes an ID; the box also loses the focus
    // when the page changes back to the list.
    if (m_mode != 2)
        return;
    UpdateData(TRUE);
    m_pointId.Trim();
    // An ID that is not in the project is cleared without a message; only a duplicate is reported.
    if (FindPoint(m_pointId) != nullptr) {
        for (const auto& pair : Engine()->GetPairs()) {
            // Skips the pair being worked on. A pair being added joins the engine's list only in
            // OnOK, so it cannot clash with itself here.
            if (pair.get() != m_pair && m_pointId.Compare(pair->control_point.id) == 0) {
                Report(LoadStr(22990, "The use of an already selected control point is not permitted."));
                m_pointId.Empty();
                SetDlgItemText(IdPointId, m_pointId);
                m_idBox.SetFocus();
                break;
            }
        }
    } else {
        m_pointId.Empty();
    }
    SetDlgItemText(IdPointId, m_pointId);
    RefreshEditPage();
}

void CLTPairsDlg::OnLeaveCoordinate(UINT id)
{
    if (m_mode == 0)
        return;
    UpdateData(TRUE);
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    for (int i = 0; i < 3; ++i) {
        // Only the box that was left is parsed; the other two coordinates keep their full
        // precision.
        if (kCoordinateIds[i] != id)
            continue;
        // The box shows the coordinate rounded: left unedited, the pair
        // keeps the position it was given.
        if (!CPointIdEdit::IsEdited(
                GetDlgItem(static_cast<int>(id)), units->FormatDistance(m_edited[i], 0, 0, 0, -1)))
            continue;
        CString text = m_coordinateTexts[i];
        text.Trim();
        // An emptied box means no value rather than zero. If a box shows 12.35 for 12.3456,
        // leaving it untouched keeps 12.3456, while typing 12.35 stores 12.35.
        m_edited[i] = text.IsEmpty() ? cogo_no_value : units->ParseDistance(text, 0, 0);
    }
    // Reformats the typed value and looks up the suggestion again, since the position may have
    // moved.
    RefreshEditPage();
}

// The list is refilled before the solver's message appears, so the new residuals are already in
// place behind it.
void CLTPairsDlg::OnCalculate()
{
    UpdateData(TRUE);
    CLTParamDlg* engine = Engine();
    engine->SolveParameters(m_noScale, m_noSlopes);
    engine->RecomputeResiduals();
    FillList();
    if (!engine->GetSolveMessage().IsEmpty())
        Report(engine->GetSolveMessage());
}

void CLTPairsDlg::OnEditControl()
{
    const int row = m_grid != nullptr ? m_grid->GetFocusCell().row : -1;
    // Rejects the header row and a missing grid or focus. With no pairs the header is the only
    // row, so this message appears as well.
    if (row <= 0 || row >= m_grid->GetRowCount()) {
        Report(LoadStr(22991,
            "Select a control point row prior to pressing the Edit Control button or double click the desired row "
            "to edit."));
        return;
    }
    m_pair = reinterpret_cast<LTControlPair*>(m_grid->GetItemData(row, 0));
    m_pointId = m_pair->control_point.id;
    // The page works on copies; the pair itself is untouched until StorePair, which is why Cancel
    // has nothing to undo.
    m_edited[0] = m_pair->source_north;
    m_edited[1] = m_pair->source_east;
    m_edited[2] = m_pair->source_elevation;
    m_horizontal = m_pair->use == 3 || m_pair->use == 4 ? 1 : 0;
    m_vertical = m_pair->use == 2 || m_pair->use == 4 ? 1 : 0;
    RefreshEditPage();
    SetPage(1);
}

void CLTPairsDlg::OnGridDoubleClick(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    // The row comes from the grid's focus cell, not from the notification.
    OnEditControl();
}

void CLTPairsDlg::OnAddControl()
{
    // The new pair belongs to this dialog until OnOK hands it to the engine; Cancel on the add
    // page deletes it.
    m_newPair = std::make_unique<LTControlPair>();
    cogo_point_init(&m_newPair->control_point);
    // Used both ways, in agreement with the two check boxes set below.
    m_newPair->use = 4;
    m_newPair->valid = 0;
    for (int i = 0; i < 3; ++i)
        m_edited[i] = m_handedOver == 1 ? m_handOver[i] : cogo_no_value;
    // The position handed over counts once; the next press of Add starts with empty coordinates.
    m_handedOver = 0;
    m_pair = m_newPair.get();
    m_pointId = m_pair->control_point.id;
    m_horizontal = 1;
    m_vertical = 1;
    RefreshEditPage();
    SetPage(2);
}

void CLTPairsDlg::OnSelectPoint()
{
    // Saves the typed ID and check marks in the members, because OnPointPicked ends in a refresh
    // that writes the members back to the page.
    UpdateData(TRUE);
    // Without the map's chooser the dialog stays where it is.
    CMainFrame* frame = GetApp()->GetMainFrame();
    if (frame == nullptr || frame->GetSafeHwnd() == nullptr)
        return;
    HideModeless();
    frame->ShowPointChooser(1, LoadStr(22992, "Select Local Point"), CString(), &CLTPairsDlg::OnPointPicked, 0,
        nullptr);
}

// Runs for a cancelled choice too: the chooser is closed and the dialog shown again whatever the
// code. m_mode does not change meanwhile, so the user returns to the same page with the
// coordinates replaced only if a point was picked.
void CLTPairsDlg::OnPointPicked(int code, CCgPoint* point)
{
    CLTPairsDlg* dialog = g_pairsDialog;
    if (CMainFrame* frame = GetApp()->GetMainFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    if (dialog == nullptr)
        return;
    if (code == kChooserPicked && point != nullptr) {
        // Y is north and X is east. The values are copied and the point is not kept.
        dialog->m_edited[0] = point->GetY();
        dialog->m_edited[1] = point->GetX();
        dialog->m_edited[2] = point->GetZ();
        dialog->RefreshEditPage();
    }
    dialog->ShowModeless(1);
}

void CLTPairsDlg::StorePair()
{
    m_pair->source_north = m_edited[0];
    m_pair->source_east = m_edited[1];
    m_pair->source_elevation = m_edited[2];
    // Packs the check boxes into the use code that FillList and OnEditControl unpack: horizontal
    // alone gives 3, vertical alone 2, both 4, neither 1.
    m_pair->use = m_horizontal ? (m_vertical ? 4 : 3) : (m_vertical ? 2 : 1);
}

void CLTPairsDlg::OnOK()
{
    // The list page has no OK button, but the Enter key can still arrive here; it must not close
    // the dialog.
    if (m_mode == 0)
        return;
    UpdateData(TRUE);
    if (m_mode == 2) {
        m_pointId.Trim();
        // Repeats the checks of OnLeaveId, because OK can arrive while the ID box still has the
        // focus. On failure the add page stays open and the new pair is kept.
        if (FindPoint(m_pointId) == nullptr)
            m_pointId.Empty();
        if (m_pointId.IsEmpty()) {
            SetDlgItemText(IdPointId, m_pointId);
            Report(LoadStr(22993, "The control point must have a valid point ID."));
            return;
        }
        for (const auto& pair : Engine()->GetPairs()) {
            if (m_pointId.Compare(pair->control_point.id) == 0) {
                Report(LoadStr(22990, "The use of an already selected control point is not permitted."));
                return;
            }
        }
        // Copies the ID into the fixed array, cut to its size if need be and always terminated.
        std::snprintf(m_newPair->control_point.id, sizeof m_newPair->control_point.id, "%s", m_pointId.c_str());
        // Must come before the release: m_pair and m_newPair are the same object here, and the
        // pair should be complete when the engine receives it.
        StorePair();
        // Ownership passes to the engine. m_newPair is null afterwards, so a later Cancel cannot
        // delete the pair.
        Engine()->AddPair(m_newPair.release());
    } else {
        StorePair();
    }
    m_pair = nullptr;
    Engine()->RecomputeResiduals();
    // Set only when a pair is stored; calculating parameters alone does not cause a write on
    // closing.
    m_pairsChanged = 1;
    FillList();
    SetPage(0);
}

void CLTPairsDlg::WritePairs()
{
    CLTParamDlg* engine = Engine();
    // The message does not stop the writing; the pairs are recorded either way.
    if (engine->IsChanged() == 0)
        Report(LoadStr(22994, "Local transformation parameters have not been calculated."));
    CRawFile* raw = GetApp()->GetRawFile();
    raw->WriteNote(LoadStr(22995, "Calibration Points"));
    // Every pair that has a measured position is recorded, valid or not: a
    // pair whose control point is gone must come back from the raw file as
    // the invalid pair it is, not vanish.
    for (const auto& pair : engine->GetPairs()) {
        // A missing elevation alone does not keep a pair out.
        if (pair->source_north == cogo_no_value || pair->source_east == cogo_no_value)
            continue;
        raw->WriteLocalizationPair(pair.get());
        raw->WriteLocalizationPoint(pair.get());
    }
    // Closing again without storing another pair writes nothing more.
    m_pairsChanged = 0;
}

// Serves both pages: on the edit page it drops the changes and returns to the list, on the list
// page it closes the dialog.
void CLTPairsDlg::OnCancel()
{
    if (m_mode == 2)
        m_newPair.reset();
    if (m_mode != 0) {
        m_pair = nullptr;
        SetPage(0);
        return;
    }
    if (m_pairsChanged == 1)
        WritePairs();
    // The window is only hidden, since the same object is opened again later.
    HideModeless();
    CLTParamDlg* parameters = Engine();
    parameters->ShowModeless(1);
    parameters->Refresh();
}

void CLTPairsDlg::OnPaint()
{
    // LayOut ends by invalidating the window, which brings another paint; clearing the flag keeps
    // that paint from arranging everything again.
    if (m_rearrange == 1) {
        LayOut();
        m_rearrange = 0;
    }
    Default();
}

void CLTPairsDlg::LayOut()
{
    CRect body;
    GetClientRect(&body);
    ArrangeFrame(body);
    auto place = [this](UINT id, int x, int y, int width, int height) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(x, y, width, height);
    };
    if (m_mode == 0) {
        // Three buttons share the width with gaps of one, and the last takes the rounding
        // remainder. A body 240 wide gives 78, 78 and 80.
        const int width = (body.Width() - 1) / 3 - 1;
        const UINT top[3] = { IdCalculate, IdEdit, IdAdd };
        for (int i = 0; i < 3; ++i) {
            const int x = body.left + 1 + i * (width + 1);
            place(top[i], x, body.top + 2, i == 2 ? body.right - 1 - x : width, 30);
        }
        place(IdNoScale, body.left + 6, body.top + 2 + 32, body.Width() - 12, 14);
        place(IdNoSlopes, body.left + 6, body.top + 2 + 32 + 15, body.Width() - 12, 14);
        if (m_grid != nullptr) {
            // Starts below the button row and the two check box rows, 64 under the top, and fills
            // the rest.
            const int y = body.top + 2 + 32 + 15 + 15;
            m_grid->MoveWindow(body.left + 1, y, body.Width() - 2, body.bottom - 1 - y);
            m_grid->AutoSizeColumns();
        }
    } else {
        const int x = body.left + 4;
        const int width = body.Width() - 8;
        // Labels take two fifths of the width, at most 90: a width of 200 gives 80, and 300 gives
        // 90 instead of 120.
        const int label = std::min(90, width * 2 / 5);
        int y = body.top + 3;
        place(IdPointLabel, x, y + 3, label - 2, 14);
        m_idBox.MoveWindow(x + label, y, width - label, 20);
        y += 23;
        place(IdHorizontal, x, y, width / 2 - 2, 16);
        place(IdVertical, x + width / 2, y, width / 2, 16);
        y += 19;
        place(IdSelectPoint, x, y, width, 26);
        y += 29;
        // The frame is 85 high: 16 for its caption and 23 for each of the three coordinate rows
        // placed inside it below.
        place(IdGroup, body.left + 1, y, body.Width() - 2, 16 + 3 * 23);
        y += 16;
        const UINT labels[3] = { IdNorthLabel, IdEastLabel, IdElevationLabel };
        for (int i = 0; i < 3; ++i) {
            place(labels[i], x + 2, y + 3, label - 4, 14);
            m_coordinateBoxes[i].MoveWindow(x + label, y, width - label - 2, 20);
            y += 23;
        }
    }
    Invalidate();
}
