/*
 * Lets the crew say how a traverse closes, and keeps the node list that the traverse report
 * measures and balances. Collection has an order: BeginCollection resets the project's traverse
 * block, StartTraverse opens a list at the current setup, and AddNode extends it. On opening, the
 * dialog has the raw file scanned, fills empty controls with nearby stored points and runs the
 * handler of the current method. The method handlers and the edit boxes end in ApplyControls,
 * which settles block and screen together. A map pick closes the dialog with a result code, on
 * which CSetupManager runs the point chooser and opens the dialog again.
 */
#include "measure/CTraverseDefDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "measure/CTraverseReportDlg.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Setup.h"
#include "ui/PointIdEdit.h"

#include <cstring>

namespace {

// The distance within which a stored point is proposed as the control
// point of a traverse end, in metres.
constexpr double kTraverseProposalMetres = 3.0;
// A point record's ID holds 32 characters.
constexpr int kTraverseIdLength = 32;

// The traverse is drawn in a construction group of its own: clearing it
// leaves the other construction lines alone (group 0 would also take the
// station setup's symbols off the map).
constexpr int kTraverseLineGroup = 96;

// Compact rows: the whole body stays above the bottom button bar on the
// smallest screens. On a wide screen each compare button has its box
// beside it; on a narrow one the box goes under the button.
DialogTemplate MakeTraverseDefTemplateFor(UINT id, bool narrow)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = narrow ? 150 : 212;
    t.cy = narrow ? 160 : 120;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const int right = narrow ? 146 : 208;
    t.AddItem("Button", "Foresight Method", static_cast<UINT>(-1), 4, 13, right - 4, 40, BS_GROUPBOX);
    t.AddItem("Button", "Occupy point closes traverse", CTraverseDefDlg::IdOccupyCloses, 10, 22, right - 14, 9,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Foresight point closes traverse", CTraverseDefDlg::IdForesightCloses, 10, 32, right - 14, 9,
        BS_AUTORADIOBUTTON);
    t.AddItem("Button", "Foresight closes to direction", CTraverseDefDlg::IdDirectionCloses, 10, 42, right - 14, 9,
        BS_AUTORADIOBUTTON);
    // On the wide layout the first compare button is at y 65 with its box beside it at 66. On the
    // narrow one the box drops to 81, clear of the 14-unit button, which then takes the whole row.
    const int buttonWidth = narrow ? right - 6 : 104;
    const int boxLeft = narrow ? 6 : 114;
    const int boxDown = narrow ? 16 : 1;
    int y = 56;
    t.AddItem("Static", "Foresight currently at point.", CTraverseDefDlg::IdForesightStatus, 6, y, right - 6, 8, SS_LEFT);
    y += 9;
    t.AddItem("Button", "Foresight Compare Pnt", CTraverseDefDlg::IdForesightPick, 6, y, buttonWidth, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", CTraverseDefDlg::IdForesightControl, boxLeft, y + boxDown, right - boxLeft, 12,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    // The bearing label and box lie on the same spot as the foresight button and box, so
    // ShowMethodControls must keep just one of the two pairs visible.
    t.AddItem("Static", "Foresight Bearing", CTraverseDefDlg::IdBearingLabel, 6, y + 3, buttonWidth, 8, SS_LEFT);
    t.AddItem("Edit", "", CTraverseDefDlg::IdBearing, boxLeft, y + boxDown, right - boxLeft, 12,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    y += narrow ? 32 : 17;
    t.AddItem("Static", "Occupy currently at point.", CTraverseDefDlg::IdOccupyStatus, 6, y, right - 6, 8, SS_LEFT);
    y += 9;
    t.AddItem("Button", "Occupy Compare Pnt", CTraverseDefDlg::IdOccupyPick, 6, y, buttonWidth, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", CTraverseDefDlg::IdOccupyControl, boxLeft, y + boxDown, right - boxLeft, 12,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}

DialogTemplate MakeTraverseDefTemplate() { return MakeTraverseDefTemplateFor(CTraverseDefDlg::IDD, false); }
DialogTemplate MakeTraverseDefNarrowTemplate()
{
    return MakeTraverseDefTemplateFor(CTraverseDefDlg::IddNarrow, true);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTraverseDefTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeTraverseDefNarrowTemplate);

// Without a running program the wide layout is taken. The constructor passes this ID to the base
// class, so the layout is fixed when the object is made and a later turn of the screen does not
// change it.
UINT TraverseDefTemplateId()
{
    return GetApp() != nullptr && !GetApp()->IsLandscape() ? CTraverseDefDlg::IddNarrow : CTraverseDefDlg::IDD;
}


} // namespace

BEGIN_MESSAGE_MAP(CTraverseDefDlg, CXGDialog)
ON_BN_CLICKED(CTraverseDefDlg::IdForesightPick, OnPickForesight)
ON_BN_CLICKED(CTraverseDefDlg::IdOccupyPick, OnPickOccupy)
ON_BN_CLICKED(CTraverseDefDlg::IdOccupyCloses, OnOccupyCloses)
ON_BN_CLICKED(CTraverseDefDlg::IdForesightCloses, OnForesightCloses)
ON_BN_CLICKED(CTraverseDefDlg::IdDirectionCloses, OnDirectionCloses)
ON_EN_KILLFOCUS(CTraverseDefDlg::IdForesightControl, OnControlKillFocus)
ON_EN_KILLFOCUS(CTraverseDefDlg::IdOccupyControl, OnControlKillFocus)
ON_EN_KILLFOCUS(CTraverseDefDlg::IdBearing, OnControlKillFocus)
END_MESSAGE_MAP()

CTraverseDefDlg::CTraverseDefDlg()
    : CXGDialog(TraverseDefTemplateId(), nullptr)
{
}

CTraverseDefDlg::~CTraverseDefDlg() = default;

// The pointer leads into the program's job settings, not to a copy: what is written through it is
// what the report reads. The caller does not own it.
cogo_traverse_block* CTraverseDefDlg::GetTraverseBlock()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? &app->GetJobSettings()->traverse : nullptr;
}

// Only the block is reset here. The node list stays until StartTraverse clears it, and the closing
// method and control bearing are left as they are.
void CTraverseDefDlg::BeginCollection()
{
    cogo_traverse_block* block = GetTraverseBlock();
    if (block == nullptr)
        return;
    block->traverse_count = 0;
    cogo_point_init(&block->start_station);
    cogo_point_init(&block->start_backsight);
    cogo_point_init(&block->last_occupied);
    cogo_point_init(&block->last_foresight);
    // A later pass leaves the controls alone, since by then they may hold the crew's choice.
    if (m_collectionCount == 0) {
        cogo_point_init(&block->occupy_control_point);
        cogo_point_init(&block->foresight_control_point);
        m_collectionCount = 1;
    }
}

void CTraverseDefDlg::StartTraverse()
{
    // Clearing comes before the checks, so that a missing or incomplete setup leaves no nodes of
    // an earlier traverse behind.
    m_nodes.clear();
    CKestrelwickApp* app = GetApp();
    cogo_traverse_block* block = GetTraverseBlock();
    if (app == nullptr || block == nullptr)
        return;
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    if (setup->IsComplete(1) != 1)
        return;
    cogo_point_rec* station = setup->GetStationCoords();
    if (station == nullptr)
        return;
    block->start_station = *station;
    cogo_point_rec* backsight = setup->GetBacksightCoords();
    if (backsight != nullptr)
        block->start_backsight = *backsight;
    else
        cogo_point_init(&block->start_backsight);
    // The start station counts as the last occupied one from the outset. OnInitDialog takes a
    // linked last_occupied as the sign that there is a traverse to report.
    block->last_occupied = block->start_station;
    block->total_length = 0.0;
    block->segment_count = 0;
    ++block->traverse_count;
    // A backsight with neither link nor ID adds no node, so the start station may be at index 0 or
    // 1. Code that walks the list must find it by its type 1, not by its index.
    if (block->start_backsight.link != 0 || block->start_backsight.id[0] != '\0')
        AddNode(&block->start_backsight, nullptr, 0);
    AddNode(&block->start_station, nullptr, 1);
}

// The record is copied into a local node before the list grows, so the pointers need to be valid
// only during the call.
void CTraverseDefDlg::AddNode(const cogo_point_rec* point, const cogo_obs_rec* observation, int type)
{
    TraverseNode node {};
    if (point != nullptr)
        node.point = *point;
    else
        cogo_point_init(&node.point);
    // An absent observation is stored as unset values, because zeros would pass for measured
    // angles and distances.
    if (observation != nullptr)
        node.observation = *observation;
    else
        node.observation = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
    node.type = type;
    m_nodes.push_back(node);
}

// Only the block changes, not the screen. After a pick CSetupManager opens the dialog again, and
// OnInitDialog then shows the new control from the block.
void CTraverseDefDlg::SetControlPoints(const cogo_point_rec* occupy, const cogo_point_rec* foresight)
{
    cogo_traverse_block* block = GetTraverseBlock();
    if (block == nullptr)
        return;
    if (occupy != nullptr)
        block->occupy_control_point = *occupy;
    if (foresight != nullptr)
        block->foresight_control_point = *foresight;
}

// Scans the whole database and measures to each point that has a position, skipping the one named
// like the reference. On equal distances the earlier point wins, and a point exactly at the limit
// is still accepted. With a limit of 3.0 and points at 4.2, 1.5 and 1.5, the second is returned.
// The limit must be in the unit of the stored coordinates.
cogo_point_rec CTraverseDefDlg::FindNearestPoint(const cogo_point_rec& reference, double limit)
{
    cogo_point_rec result;
    cogo_point_init(&result);
    CPointDatabase* database = GetAppPointDatabase();
    // Without a position of its own the reference is near nothing.
    if (database == nullptr || !cogo_point_has_position(&reference))
        return result;
    CCgPoint* nearest = nullptr;
    double nearestDistance = 0.0;
    cogo_point_rec candidate;
    for (int i = 0; i < database->GetPointCount(); ++i) {
        CCgPoint* point = database->GetPointAt(i);
        if (point == nullptr || std::strcmp(point->GetName(), reference.id) == 0)
            continue;
        cogo_point_init(&candidate);
        point->FillCogoPoint(&candidate);
        if (!cogo_point_has_position(&candidate))
            continue;
        const double distance = cogo_distance(&candidate, &reference);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = point;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr || nearestDistance > limit)
        return result;
    nearest->FillCogoPoint(&result);
    return result;
}

void CTraverseDefDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdOccupyStatus, m_occupyStatus);
    DDX_Text(dx, IdForesightStatus, m_foresightStatus);
    DDX_Text(dx, IdForesightControl, m_foresightControlText);
    DDX_Text(dx, IdOccupyControl, m_occupyControlText);
    DDX_Text(dx, IdBearing, m_bearingText);
}

BOOL CTraverseDefDlg::OnInitDialog()
{
    SetCaption(LoadStr(25915, "Traverse Definition"));
    SetButtonLayout(1);
    SetButton1(LoadStr(25916, "View Report"));
    SetHelpTopic("traverse_report.htm");
    CXGDialog::OnInitDialog();
    m_foresightPick.SubclassDlgItem(IdForesightPick, this);
    m_foresightPick.Configure(this, 0, 633, LoadStr(25919, "Enter/Pick Foresight Point"), FALSE, FALSE, 0, FALSE);
    m_occupyPick.SubclassDlgItem(IdOccupyPick, this);
    m_occupyPick.Configure(this, 0, 633, LoadStr(25918, "Enter/Pick Occupy Point"), FALSE, FALSE, 0, FALSE);
    for (CPointIdEdit* box : { &m_bearingBox, &m_occupyBox, &m_foresightBox }) {
        const UINT id = box == &m_bearingBox ? IdBearing : (box == &m_occupyBox ? IdOccupyControl : IdForesightControl);
        box->SubclassDlgItem(id, this);
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }

    CKestrelwickApp* app = GetApp();
    // A box that loses focus during the scan must not reach OnControlKillFocus. On a reopened
    // dialog m_block is already set while the boxes may still hold old texts, and these would
    // overwrite the IDs in the block, a freshly picked one included.
    m_ignoreEdits = 1;
    if (app != nullptr)
        app->GetRawFile()->Process(CRawFile::kModeScan, CString(), 0);
    m_ignoreEdits = 0;
    m_block = GetTraverseBlock();
    if (m_block == nullptr)
        return TRUE;
    cogo_traverse_block& block = *m_block;

    const bool traversed = !IsEmptyRecord(block.last_occupied);
    if (traversed) {
        m_occupyStatus.Format(LoadFormatStr(25920, "Last traverse occupy at %s."), block.last_occupied.id);
        m_foresightStatus.Format(LoadFormatStr(25921, "Last traverse foresight at %s."), block.last_foresight.id);
    } else {
        m_occupyStatus.Empty();
        m_foresightStatus.Empty();
    }
    if (CWnd* view = GetButton1())
        view->EnableWindow(traversed ? TRUE : FALSE);

    CUnitsSettings* units = GetAppUnitsSettings();
    const double proposal = units != nullptr
        ? units->ConvertDistance(kTraverseProposalMetres, CUnitsSettings::kUnitMetre, 0)
        : kTraverseProposalMetres;
    // Proposals fill empty controls only, so a picked or typed point is never replaced. When the
    // method is closing to a direction, the foresight proposal made here is emptied again by
    // ApplyControls.
    if (IsEmptyRecord(block.foresight_control_point))
        block.foresight_control_point = FindNearestPoint(block.last_foresight, proposal);
    if (IsEmptyRecord(block.occupy_control_point))
        block.occupy_control_point = FindNearestPoint(block.last_occupied, proposal);

    m_foresightControlText = block.foresight_control_point.id;
    m_occupyControlText = block.occupy_control_point.id;
    m_bearingText = units != nullptr ? units->FormatDirection(block.control_bearing) : CString();
    UpdateData(FALSE);
    // Running the handler does more than mark the radio button: it also sets the closing method,
    // shows the right controls and refreshes them. m_method outlives the modal run, so the choice
    // is still there after a map pick.
    switch (m_method) {
    case 1: OnForesightCloses(); break;
    case 2: OnDirectionCloses(); break;
    default: OnOccupyCloses(); break;
    }
    return TRUE;
}

void CTraverseDefDlg::ShowMethodControls(bool bearing)
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (UINT id : { IdBearingLabel, IdBearing })
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(bearing ? SW_SHOW : SW_HIDE);
    for (UINT id : { IdForesightControl, IdForesightPick })
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(bearing ? SW_HIDE : SW_SHOW);
}

void CTraverseDefDlg::OnOccupyCloses()
{
    m_method = 0;
    if (m_block != nullptr)
        m_block->closing_method = 4;
    ShowMethodControls(false);
    ApplyControls();
}

void CTraverseDefDlg::OnForesightCloses()
{
    m_method = 1;
    if (m_block != nullptr)
        m_block->closing_method = 5;
    ShowMethodControls(false);
    ApplyControls();
}

// The closing method is 4 here as in OnOccupyCloses, so that field alone does not tell the two
// apart. The difference lies in m_method and in the foresight control, which ApplyControls empties
// for this method so that the report names the bearing instead.
void CTraverseDefDlg::OnDirectionCloses()
{
    m_method = 2;
    if (m_block != nullptr)
        m_block->closing_method = 4;
    ShowMethodControls(true);
    ApplyControls();
}

// Serves all three edit boxes, so each loss of focus takes over both IDs and the bearing,
// whichever box was left.
void CTraverseDefDlg::OnControlKillFocus()
{
    if (m_ignoreEdits == 1 || m_block == nullptr)
        return;
    UpdateData(TRUE);
    // A point record holds 32 characters of ID; a longer one would be cut
    // to the ID of some other point.
    for (const CString* text : { &m_foresightControlText, &m_occupyControlText }) {
        if (text->GetLength() > kTraverseIdLength) {
            CMessageDlg box(GetCaption(), this);
            box.ShowOk("A point ID has at most 32 characters.");
            // Both texts go back to the block's IDs, so a valid change in the other box is dropped
            // too.
            m_foresightControlText = m_block->foresight_control_point.id;
            m_occupyControlText = m_block->occupy_control_point.id;
            UpdateData(FALSE);
            return;
        }
    }
    // Only the ID is replaced at this point; the rest of the record still belongs to the previous
    // point. ApplyControls must follow, as it looks the ID up and refills or empties the whole
    // record.
    std::snprintf(m_block->foresight_control_point.id, sizeof m_block->foresight_control_point.id, "%s",
        static_cast<const char*>(m_foresightControlText));
    std::snprintf(m_block->occupy_control_point.id, sizeof m_block->occupy_control_point.id, "%s",
        static_cast<const char*>(m_occupyControlText));
    // The bearing box shows the bearing rounded: left unedited, the bearing
    // stays as it was typed.
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr
        && CPointIdEdit::IsEdited(GetDlgItem(IdBearing), units->FormatDirection(m_block->control_bearing))) {
        // Text that does not parse leaves the old bearing in place, and ApplyControls then writes
        // that one back to the box.
        const double bearing = units->ParseDirection(m_bearingText);
        if (cogo_is_valid(bearing))
            m_block->control_bearing = bearing;
    }
    ApplyControls();
}

// Brings the block and the screen into agreement. Each control is looked up by its ID: a stored
// point refills the record with its current data, an unknown ID empties it. For the two point
// methods the bearing then follows from the controls: an occupy control at north 0, east 0 and a
// foresight control at north 100, east 100 give 45 degrees. A typed bearing is therefore kept only
// while one of the controls is missing.
void CTraverseDefDlg::ApplyControls()
{
    if (m_block == nullptr)
        return;
    cogo_traverse_block& block = *m_block;
    if (GetSafeHwnd() != nullptr)
        CheckRadioButton(IdOccupyCloses, IdDirectionCloses,
            m_method == 1 ? IdForesightCloses : (m_method == 2 ? IdDirectionCloses : IdOccupyCloses));
    CPointDatabase* database = GetAppPointDatabase();
    CCgPoint* foresight = database != nullptr ? database->FindPoint(block.foresight_control_point.id) : nullptr;
    if (foresight == nullptr || m_method == 2)
        cogo_point_init(&block.foresight_control_point);
    else
        foresight->FillCogoPoint(&block.foresight_control_point);
    m_foresightControlText = block.foresight_control_point.id;
    CCgPoint* occupy = database != nullptr ? database->FindPoint(block.occupy_control_point.id) : nullptr;
    if (occupy == nullptr)
        cogo_point_init(&block.occupy_control_point);
    else
        occupy->FillCogoPoint(&block.occupy_control_point);
    m_occupyControlText = block.occupy_control_point.id;
    // The bearing between the two controls; with one of them missing there
    // is no bearing to take, and the one the crew gave stays.
    if ((m_method == 0 || m_method == 1) && cogo_point_has_position(&block.occupy_control_point)
        && cogo_point_has_position(&block.foresight_control_point))
        block.control_bearing = cogo_azimuth(&block.occupy_control_point, &block.foresight_control_point);
    CUnitsSettings* units = GetAppUnitsSettings();
    m_bearingText = units != nullptr ? units->FormatDirection(block.control_bearing) : CString();
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

// Joins the nodes in list order, a start backsight included, and then runs a last line to the
// foresight, which may not be a node yet. With a single node only that last line is drawn.
void CTraverseDefDlg::DrawTraverse()
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr || m_nodes.empty())
        return;
    for (std::size_t i = 1; i < m_nodes.size(); ++i)
        model->AddConstructionLine(&m_nodes[i - 1].point, &m_nodes[i].point, 5, 1, kTraverseLineGroup);
    if (m_block != nullptr && cogo_point_has_position(&m_block->last_foresight))
        model->AddConstructionLine(&m_nodes.back().point, &m_block->last_foresight, 5, 1, kTraverseLineGroup);
}

void CTraverseDefDlg::ClearDrawing()
{
    if (CNDCModel* model = GetAppMapModel())
        model->ClearConstructionLines(kTraverseLineGroup);
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// The lines are drawn before the dialog closes so that the crew sees the traverse while picking.
// They stay on the map until OnCancel clears them.
void CTraverseDefDlg::OnPickForesight()
{
    DrawTraverse();
    EndDialog(kResultPickForesight);
}

void CTraverseDefDlg::OnPickOccupy()
{
    DrawTraverse();
    EndDialog(kResultPickOccupy);
}

// The base class is not called, so the definition stays open behind the report. The report works
// on this object's own list and leaves its closing nodes in it.
void CTraverseDefDlg::OnOK()
{
    CTraverseReportDlg report;
    report.SetNodeList(&m_nodes);
    report.DoModal();
}

void CTraverseDefDlg::OnCancel()
{
    ClearDrawing();
    CXGDialog::OnCancel();
}
