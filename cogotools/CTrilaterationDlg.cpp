/*
 * Finds new points from distances measured from two known baseline points, by intersecting the two
 * circles and taking the candidate on the chosen side. Adding creates an observation in a small
 * dialog, measuring fills the distances of the selected grid row, and saving computes the
 * position, sends it through the store dialog and writes a raw note. The list owns the
 * observations; m_current is a plain pointer into it that steers the highlight and receives the
 * measured distance. Start sets up the grid and has to run once the window exists. A saved
 * observation can no longer be measured, switched or saved again.
 */
#include "cogotools/CTrilaterationDlg.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CManualDistDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointIdSeq.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"

#include <cmath>
#include <cstring>

namespace {

// Builds both orientations with the same control ids, so one set of handlers and subclass calls
// serves either. The button columns fit their widths: in landscape they start at 4, 55, 106 and
// 157 and end at 206 of 212, in portrait they start at 2, 41, 80 and 119 and end at 157 of 160.
DialogTemplate MakeTrilaterationTemplate(UINT id, bool landscape)
{
    using D = CTrilaterationDlg;
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = landscape ? 212 : 160;
    t.cy = landscape ? 140 : 200;
    // Landscape: the two point boxes and the four buttons in two rows;
    // portrait: the boxes framed as the observation baseline.
    const int top = landscape ? 15 : 21;
    const int boxWidth = landscape ? 50 : 44;
    const int secondX = landscape ? 92 : 80;
    if (!landscape)
        t.AddItem("Button", "Observation Baseline", 0xFFFF, 2, 12, 156, 30, BS_GROUPBOX);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Point 1", 0xFFFF, landscape ? 4 : 6, top + 1, 26, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdPoint1, landscape ? 36 : 32, top, boxWidth, 12, edit);
    t.AddItem("Static", "Point 2", 0xFFFF, secondX, top + 1, 26, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdPoint2, secondX + (landscape ? 32 : 28), top, boxWidth, 12, edit);
    // Ids and texts are matched by position, so both arrays must be changed together.
    const UINT buttons[4] = { D::IdAddPoint, D::IdSavePoint, D::IdSwitchSide, D::IdMapView };
    const char* texts[4] = { "Add Point", "Save Point", "Switch Side", "Map View" };
    for (int i = 0; i < 4; ++i) {
        const int x = landscape ? 4 + i * 51 : 2 + i * 39;
        t.AddItem("Button", texts[i], buttons[i], x, landscape ? 31 : 44, landscape ? 49 : 38, landscape ? 13 : 12,
            BS_OWNERDRAW | WS_TABSTOP);
    }
    // The size given here is provisional; OnPaint fits the grid to the window.
    t.AddItem("MFCGridCtrl", "", D::IdGrid, 1, 60, 150, 60, WS_CHILD | WS_TABSTOP | WS_BORDER);
    return t;
}
DialogTemplate MakeTrilaterationPortrait() { return MakeTrilaterationTemplate(CTrilaterationDlg::IDD, false); }
DialogTemplate MakeTrilaterationLandscape() { return MakeTrilaterationTemplate(CTrilaterationDlg::IddLandscape, true); }
KW_REGISTER_DIALOG_TEMPLATE(MakeTrilaterationPortrait);
KW_REGISTER_DIALOG_TEMPLATE(MakeTrilaterationLandscape);

DialogTemplate MakeTrilatPointTemplate()
{
    using D = CTrilatPointDlg;
    DialogTemplate t = MakeEmptyDialogTemplate(D::IDD);
    t.cx = 150;
    t.cy = 100;
    t.AddItem("Static", "Point ID", 0xFFFF, 4, 18, 44, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdPointId, 50, 17, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Description", 0xFFFF, 4, 34, 44, 10, SS_LEFT);
    t.AddItem("Button", "", D::IdDescription, 50, 32, 80, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Baseline Side", 0xFFFF, 4, 52, 60, 10, SS_LEFT);
    // WS_GROUP on the first button puts Left and Right in one group, so that choosing one clears
    // the other.
    t.AddItem("Button", "Left", D::IdLeft, 10, 64, 50, 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Right", D::IdRight, 70, 64, 50, 12, BS_AUTORADIOBUTTON);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTrilatPointTemplate);

CUnitsSettings* TrilatUnits() { return GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr; }

// Evaluated while the dialog is constructed, so the template follows the orientation at that
// moment. Without an application object it is the portrait one.
UINT TrilatTemplateId()
{
    return GetApp() != nullptr && GetApp()->IsLandscape() ? CTrilaterationDlg::IddLandscape : CTrilaterationDlg::IDD;
}

constexpr int kTrilatPointActions = 312;

} // namespace

// ---- Add Trilateration Point ------------------------------------------------

BEGIN_MESSAGE_MAP(CTrilatPointDlg, CXGDialog)
ON_EN_KILLFOCUS(CTrilatPointDlg::IdPointId, OnKillFocusPointId)
ON_BN_CLICKED(CTrilatPointDlg::IdDescription, OnDescription)
ON_BN_CLICKED(CTrilatPointDlg::IdLeft, OnLeft)
ON_BN_CLICKED(CTrilatPointDlg::IdRight, OnRight)
END_MESSAGE_MAP()

CTrilatPointDlg::CTrilatPointDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CTrilatPointDlg::~CTrilatPointDlg() = default;

// The fill comes last because it writes to the two controls subclassed just before. Left and Right
// stay plain radio buttons.
BOOL CTrilatPointDlg::OnInitDialog()
{
    SetCaption(LoadStr(26304, "Add Trilateration Point"));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_description.SubclassDlgItem(IdDescription, this);
    m_description.Configure(this, IdDescription, 0, "Select description from a list", FALSE, FALSE, 0, FALSE);
    m_idBox.SubclassDlgItem(IdPointId, this);
    m_idBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    ShowObservation();
    return TRUE;
}

// Copies the record into the controls and does nothing while the record or the window is missing.
// OnAddPoint hands over the record before DoModal, so the first fill happens through OnInitDialog.
void CTrilatPointDlg::ShowObservation()
{
    if (m_observation == nullptr || GetSafeHwnd() == nullptr)
        return;
    m_idBox.SetWindowText(m_observation->point.id);
    const CString description = m_observation->point.code;
    // "No Desc" is display text. The record's code stays empty, and OnDescription starts from that
    // code and not from the button's text.
    m_description.SetWindowText(description.IsEmpty() ? CString(LoadStr(26305, "No Desc")) : description);
    // Side 1 is right; other values show as left, the same reading that ComputePoint and FillGrid
    // use.
    CheckRadioButton(IdLeft, IdRight, m_observation->side == 1 ? IdRight : IdLeft);
}

// Edits go straight into the record, without a copy to fall back on. Cancelling is still harmless,
// because OnAddPoint then drops the whole record.
void CTrilatPointDlg::OnKillFocusPointId()
{
    if (m_observation == nullptr)
        return;
    CString id;
    m_idBox.GetWindowText(id);
    id.Trim();
    CUnitsSettings::StringToBuffer(id, m_observation->point.id, sizeof(m_observation->point.id));
}

void CTrilatPointDlg::OnDescription()
{
    if (m_observation == nullptr)
        return;
    CString description = m_observation->point.code;
    if (GetApp() != nullptr && GetApp()->ChooseDescriptionCode(description))
        CUnitsSettings::StringToBuffer(description, m_observation->point.code, sizeof(m_observation->point.code));
    // This rewrites the ID box from the record as well, so a typed ID must already have been
    // stored by its focus handler.
    ShowObservation();
}

// Stores the side at once, so OnOK has nothing to collect from the radio buttons.
void CTrilatPointDlg::OnLeft()
{
    if (m_observation != nullptr)
        m_observation->side = 0;
}

void CTrilatPointDlg::OnRight()
{
    if (m_observation != nullptr)
        m_observation->side = 1;
}

void CTrilatPointDlg::OnOK()
{
    // The ID typed last counts even when OK is pressed from the box.
    OnKillFocusPointId();
    // The ID was trimmed when it was stored, so one made of blanks is refused too. Returning
    // before the base call keeps the dialog open.
    if (m_observation != nullptr && m_observation->point.id[0] == '\0') {
        CMessageDlg(GetCaption(), this).ShowOk(LoadStr(26306, "Enter a point ID."));
        return;
    }
    CXGDialog::OnOK();
}

// ---- Trilateration --------------------------------------------------------

BEGIN_MESSAGE_MAP(CTrilaterationDlg, CXGDialog)
ON_EN_KILLFOCUS(CTrilaterationDlg::IdPoint1, OnKillFocusPoint1)
ON_EN_KILLFOCUS(CTrilaterationDlg::IdPoint2, OnKillFocusPoint2)
ON_BN_CLICKED(CTrilaterationDlg::IdAddPoint, OnAddPoint)
ON_BN_CLICKED(CTrilaterationDlg::IdSavePoint, OnSavePoint)
ON_BN_CLICKED(CTrilaterationDlg::IdSwitchSide, OnSwitchSide)
ON_BN_CLICKED(CTrilaterationDlg::IdMapView, OnMapView)
ON_BN_CLICKED(CXGDialog::IdButton3, OnMeasureFromPnt2)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTrilaterationDlg::CTrilaterationDlg(CWnd* parent)
    : CXGDialog(TrilatTemplateId(), parent)
{
}

// The window goes before the boxes whose losing the focus it handles.
CTrilaterationDlg::~CTrilaterationDlg()
{
    DestroyWindow();
}

// The first button arrives at OnOK and measures from point 1, the third at OnMeasureFromPnt2, and
// the second closes. Captions and handlers have to be kept in step.
BOOL CTrilaterationDlg::OnInitDialog()
{
    SetCaption(LoadStr(26303, "Trilateration"));
    SetButtonLayout(3);
    SetButton1(LoadStr(26307, "Measure From Pnt1"));
    SetButton3(LoadStr(26308, "Measure From Pnt2"));
    SetButton2(m_textClose);
    SetBodyWindow(&m_grid);
    SetHelpTopic("Trilateration.htm");
    CXGDialog::OnInitDialog();
    m_point1Box.SubclassDlgItem(IdPoint1, this);
    m_point2Box.SubclassDlgItem(IdPoint2, this);
    m_point1Box.SetActions(kTrilatPointActions, nullptr);
    m_point2Box.SetActions(kTrilatPointActions, nullptr);
    struct {
        CToolButton* button;
        UINT id;
        const char* tip;
    } const buttons[4] = {
        { &m_addButton, IdAddPoint, "Add a point observation record" },
        { &m_saveButton, IdSavePoint, "Save a point observation record" },
        { &m_switchButton, IdSwitchSide, "Switch baseline side of point" },
        { &m_mapButton, IdMapView, "Full screen map view" },
    };
    // The tool buttons are ordinary template controls until they are subclassed here; their ids
    // are the ones in the message map.
    for (const auto& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, b.id, 0, b.tip, FALSE, FALSE, 0, FALSE);
    }
    m_firstPaint = 1;
    RequestArrange();
    return TRUE;
}

// Prepares the tool for use. If observations are left from before, the user decides whether they
// go; with an answer other than 1 the list, both baseline points and the current record remain,
// and the grid is filled from them again.
void CTrilaterationDlg::Start()
{
    if (!m_observations.empty()
        && CMessageDlg(GetCaption(), this).AskBeforeLosing(LoadStr(26309, "Reset existing trilateration observations?"))
            == 1) {
        // The baseline points are let go but not deleted, since the dialog does not own them.
        // Index -1 means that no distance is awaited.
        m_point1 = nullptr;
        m_point2 = nullptr;
        m_current = nullptr;
        m_distanceIndex = -1;
        m_point1Box.SetWindowText("");
        m_point2Box.SetWindowText("");
        DeleteAllObservations();
    }
    if (m_grid.GetSafeHwnd() != nullptr) {
        m_grid.DeleteAllItems();
        m_grid.SetColumnCount(5);
        // Row 0 holds the headers, so observation i is shown in row i + 1. FillGrid and
        // SelectedObservation both depend on this offset.
        m_grid.SetRowCount(1);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(0);
        m_grid.SetEditable(FALSE);
        m_grid.SetListMode(TRUE);
        m_grid.SetSingleRowSelection(TRUE);
        m_grid.SetHeaderSort(FALSE);
        const char* headers[5] = { "New Pnt", "Pnt 1 Dist", "Pnt 2 Dist", "Side", "Saved" };
        const UINT ids[5] = { 26310, 26311, 26312, 26313, 26314 };
        const int widths[5] = { 70, 70, 70, 50, 50 };
        for (int c = 0; c < 5; ++c) {
            m_grid.SetItemText(0, c, LoadStr(ids[c], headers[c]));
            m_grid.SetColumnWidth(c, widths[c]);
        }
    }
    FillGrid();
}

// The current pointer is cleared along with the list, because clearing the list destroys the
// record it points to.
void CTrilaterationDlg::DeleteAllObservations()
{
    m_current = nullptr;
    m_observations.clear();
}

// Rewrites the grid from the list and highlights the current record. Call it after a change to an
// observation; the grid keeps no data of its own.
void CTrilaterationDlg::FillGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    CUnitsSettings* units = TrilatUnits();
    m_grid.SetRowCount(static_cast<int>(m_observations.size()) + 1);
    int currentRow = -1;
    for (size_t i = 0; i < m_observations.size(); ++i) {
        const TrilatObservation& o = *m_observations[i];
        const int row = static_cast<int>(i) + 1;
        m_grid.SetItemText(row, 0, o.point.id);
        const double distances[2] = { o.distanceFrom1, o.distanceFrom2 };
        for (int d = 0; d < 2; ++d) {
            // An unmeasured distance gives an empty cell, so the marker value does not appear as a
            // number.
            m_grid.SetItemText(row, 1 + d,
                distances[d] == cogo_no_value || units == nullptr ? CString()
                                                                  : units->FormatDistance(distances[d], 0, 0, 0, -1));
        }
        m_grid.SetItemText(row, 3, o.side == 1 ? LoadStr(26315, "Right") : LoadStr(26316, "Left"));
        m_grid.SetItemText(row, 4, o.saved ? LoadStr(26317, "Yes") : LoadStr(26318, "No"));
        // Compared by address, since two records might carry the same ID. With no current record
        // nothing matches and no row is highlighted.
        if (&o == m_current)
            currentRow = row;
    }
    if (currentRow > 0)
        m_grid.HighlightRow(currentRow);
    m_grid.Invalidate();
}

// Translates the grid's selection into a record. The header row and rows beyond the list answer
// null, which the callers must expect. The pointer stays valid until the list is cleared.
TrilatObservation* CTrilaterationDlg::SelectedObservation() const
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return nullptr;
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid())
        return nullptr;
    const int row = range.GetMinRow();
    if (row < 1 || row > static_cast<int>(m_observations.size()))
        return nullptr;
    return m_observations[static_cast<size_t>(row - 1)].get();
}

// Suggests the ID for a new record: the setup manager's current ID for an empty list, otherwise
// the next one after the last record that is not in the list. Stored points are not consulted
// here.
CString CTrilaterationDlg::NextPointId() const
{
    CString id;
    if (m_observations.empty()) {
        if (CKestrelwickApp* app = GetApp())
            if (CSetupManager* setup = app->GetSetupManager())
                setup->GetCurrentPointIdText(id);
        return id;
    }
    id = m_observations.back()->point.id;
    const CPointIdSeq sequence;
    // Bounded: a list of n records can hold at most n of the IDs tried.
    for (size_t tries = 0; tries <= m_observations.size(); ++tries) {
        // NextId changes id in place, so another round moves on from the ID just found to be
        // taken.
        sequence.NextId(id);
        bool taken = false;
        for (const auto& o : m_observations)
            if (std::strcmp(o->point.id, id) == 0)
                taken = true;
        if (!taken)
            break;
    }
    return id;
}

// Answers 1 and fills the position, or 0 with the output untouched. With point 1 at north 0, east
// 0, point 2 at east 100 and distances of 60 and 80, the circles cross at east (10000 + 3600 -
// 6400) / 200 = 36 and north 48 or -48. The side selects between the two.
int CTrilaterationDlg::ComputePoint(const TrilatObservation& observation, cogo_point_rec* out) const
{
    if (m_point1 == nullptr || m_point2 == nullptr || m_point1 == m_point2)
        return 0;
    // Both distances have to be measured. The marker value must not reach the intersection as a
    // radius.
    if (observation.distanceFrom1 == cogo_no_value || observation.distanceFrom2 == cogo_no_value)
        return 0;
    cogo_point_rec p1;
    cogo_point_rec p2;
    BaselineRecords(&p1, &p2);
    cogo_point_rec first;
    cogo_point_rec second;
    cogo_point_init(&first);
    cogo_point_init(&second);
    if (cogo_intersect(&p1, &p2, 3, &first, &second, observation.distanceFrom1, observation.distanceFrom2) == 0)
        return 0;
    // Right takes the first intersection and Left the second, so the result depends on which
    // baseline point is point 1.
    const cogo_point_rec& chosen = observation.side == 1 ? first : second;
    // Just the coordinates are copied, because OnSavePoint passes the record's own point and its
    // ID and code must survive. The intersection is plane, so the elevation is taken from point 1.
    out->east = chosen.east;
    out->north = chosen.north;
    out->elevation = p1.elevation;
    return 1;
}

// Both records are initialised first, so a point not chosen yields an initialised record and not
// random contents. The callers test the pointers themselves before relying on the coordinates.
void CTrilaterationDlg::BaselineRecords(cogo_point_rec* p1, cogo_point_rec* p2) const
{
    cogo_point_init(p1);
    cogo_point_init(p2);
    if (m_point1 != nullptr)
        m_point1->FillCogoPoint(p1);
    if (m_point2 != nullptr)
        m_point2->FillCogoPoint(p2);
}

// Explains why ComputePoint failed. The tests go from missing input to bad geometry, so the user
// is told of the first thing to put right.
CString CTrilaterationDlg::NoPointText(const TrilatObservation& observation) const
{
    if (m_point1 == nullptr || m_point2 == nullptr)
        return LoadStr(0, "Choose both baseline points first.");
    if (observation.distanceFrom1 == cogo_no_value || observation.distanceFrom2 == cogo_no_value)
        return LoadStr(0, "Measure the distances from both baseline points first.");
    cogo_point_rec p1;
    cogo_point_rec p2;
    BaselineRecords(&p1, &p2);
    // Two different points may share one position, which the pointer comparison alone would not
    // notice.
    if (m_point1 == m_point2 || cogo_same_point(&p1, &p2) != 0)
        return LoadStr(0, "The baseline points are in one place: choose two points apart.");
    // What remains are circles that do not cross. Radii of 40 and 50 around points 100 apart, for
    // example, leave a gap of 10 between them.
    const double miss = cogo_circles_miss(&p1, &p2, observation.distanceFrom1, observation.distanceFrom2);
    CUnitsSettings* units = GetAppUnitsSettings();
    CString text;
    text.Format(LoadFormatStr(0, "The distances do not meet: they miss each other by %s. Check the distances and the baseline points.").c_str(),
        units != nullptr ? units->FormatDistance(miss, 0, 0, 0, -1).c_str() : "");
    return text;
}

// Stores the distance by the current record and index and not by a pointer from the caller. After
// a reset there is no current record, and the value is dropped.
void CTrilaterationDlg::SetMeasuredDistance(double distance)
{
    if (m_current == nullptr)
        return;
    if (m_distanceIndex == 0)
        m_current->distanceFrom1 = distance;
    else if (m_distanceIndex == 1)
        m_current->distanceFrom2 = distance;
}

// Serves both baseline boxes through references to the box and its point. A known ID replaces the
// point. An unknown one gives a message and clears it, while an empty box clears it silently. The
// observations keep their distances and are computed against the new baseline.
void CTrilaterationDlg::ChooseBaselinePoint(CPointIdEdit& box, CCgPoint*& point)
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetNormalDisplay(1);
    CString text;
    box.GetWindowText(text);
    text.Trim();
    CUnitsSettings* units = TrilatUnits();
    CCgPoint* found = point;
    if (units != nullptr && !text.IsEmpty() && units->LookupPoint(text, &found, 0) && found != nullptr) {
        point = found;
    } else {
        if (!text.IsEmpty())
            CMessageDlg(GetCaption(), this).ShowOk(LoadStr(26319, "Invalid point selected."));
        // The old point must not stay in use behind an empty box; without it ComputePoint answers
        // 0.
        point = nullptr;
        box.SetWindowText("");
        box.SetActions(kTrilatPointActions, nullptr);
    }
    // Drawn in both cases, so markers and circles of a replaced or cleared point disappear.
    DrawMap(0);
}

void CTrilaterationDlg::OnKillFocusPoint1() { ChooseBaselinePoint(m_point1Box, m_point1); }

void CTrilaterationDlg::OnKillFocusPoint2() { ChooseBaselinePoint(m_point2Box, m_point2); }

// The record joins the list only if the dialog ends with OK; after a cancel it is destroyed with
// the function. Its side and description become the defaults for the next one.
void CTrilaterationDlg::OnAddPoint()
{
    auto record = std::make_unique<TrilatObservation>();
    cogo_point_init(&record->point);
    CUnitsSettings::StringToBuffer(NextPointId(), record->point.id, sizeof(record->point.id));
    if (CKestrelwickApp* app = GetApp())
        CUnitsSettings::StringToBuffer(app->GetCurrentDescription(), record->point.code, sizeof(record->point.code));
    // Marked as unmeasured explicitly, since 0 would pass for a distance.
    record->distanceFrom1 = cogo_no_value;
    record->distanceFrom2 = cogo_no_value;
    record->side = m_defaultSide;
    record->saved = 0;
    CTrilatPointDlg dialog(this);
    dialog.SetObservation(record.get());
    if (dialog.DoModal() == IDOK) {
        m_defaultSide = record->side;
        if (CKestrelwickApp* app = GetApp())
            app->SetCurrentDescription(record->point.code);
        // Taken before the move empties the local pointer. The record itself stays where it is,
        // and a growing list moves just the owning pointers, so m_current remains good.
        m_current = record.get();
        m_observations.push_back(std::move(record));
    }
    FillGrid();
    // The last row is the newest record. More than one row means that there is something below the
    // header.
    if (m_grid.GetSafeHwnd() != nullptr && m_grid.GetRowCount() > 1)
        m_grid.EnsureVisible(m_grid.GetRowCount() - 1, 0);
}

// Index 0 measures from point 1 and index 1 from point 2. The record and index are noted in
// members before the dialog runs, because SetMeasuredDistance finds its target there afterwards.
void CTrilaterationDlg::Measure(int index)
{
    TrilatObservation* record = SelectedObservation();
    // A saved record has already been stored as a point and noted with its distances, so they are
    // not changed afterwards.
    if (record == nullptr || record->saved)
        return;
    m_current = record;
    m_distanceIndex = index;
    CManualDistDlg dialog(this);
    dialog.SetCaption(LoadStr(26320, "Measure Distance"));
    // The circles are intersected in plan, so the dialog is set not to use a slope distance and
    // not to offer the choice.
    dialog.SetUseSlopeDistance(0);
    dialog.SetShowSlopeChoice(0);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog may have outlived a reset of the list (the tool reopened
    // from the map): the distance then belongs to no record.
    SetMeasuredDistance(dialog.GetDistance());
    FillGrid();
    DrawMap(0);
}

// The base handler is left out on purpose: it would end the dialog, and this button is for
// measuring.
void CTrilaterationDlg::OnOK() { Measure(0); }

void CTrilaterationDlg::OnMeasureFromPnt2() { Measure(1); }

void CTrilaterationDlg::OnSwitchSide()
{
    TrilatObservation* record = SelectedObservation();
    if (record == nullptr || record->saved)
        return;
    // Swaps 0 and 1. It depends on the side having no other values.
    record->side = 1 - record->side;
    m_current = record;
    FillGrid();
}

// Computes, stores, writes the note and marks the record as saved, in that order. A failure or
// cancel on the way leaves it unsaved and still open for measuring or another save.
void CTrilaterationDlg::OnSavePoint()
{
    TrilatObservation* record = SelectedObservation();
    if (record == nullptr || record->saved)
        return;
    // The result goes into the record's own point, which already carries the ID and description
    // for the store dialog.
    if (!ComputePoint(*record, &record->point)) {
        CMessageDlg(GetCaption(), this).ShowOk(NoPointText(*record));
        return;
    }
    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(&record->point, CDlgEditPnts::FlagMeasured | CDlgEditPnts::FlagKeepId
                | CDlgEditPnts::FlagCompact, nullptr, nullptr, GetCaption())
        != IDOK)
        return;
    // Makes the stored row the one that FillGrid highlights.
    m_current = record;
    {
        cogo_point_rec p1;
        cogo_point_rec p2;
        BaselineRecords(&p1, &p2);
        CString note;
        // The note keeps the measurements behind the point. Distances of 60 and 80 from points 1
        // and 2 read "Trilateration: PN1,HD60.0000 PN2,HD80.0000 Right". They are written as
        // stored, with four decimals, and not in the display format.
        note.Format("Trilateration: PN%s,HD%.4f PN%s,HD%.4f %s", static_cast<const char*>(cogotool::PointId(p1)),
            record->distanceFrom1, static_cast<const char*>(cogotool::PointId(p2)), record->distanceFrom2,
            record->side == 1 ? "Right" : "Left");
        // A store put back stays open in the list, to be saved again.
        if (dialog.WriteStoredRecord(&record->point, [&](CRawFile* raw) { raw->WriteNote(note); }) == 1)
            record->saved = 1;
    }
    FillGrid();
}

// Shows the construction on the full map. The dialog is hidden and hands itself to the close-view
// bar, while the observations stay in memory.
void CTrilaterationDlg::OnMapView()
{
    CMainFrame* frame = GetAppMainFrame();
    if (frame != nullptr)
        frame->SetNormalDisplay(0);
    // Drawn while the grid is still in view, as its selection decides which circles appear.
    DrawMap(0);
    HideModeless();
    if (frame != nullptr)
        frame->ShowCloseViewBar(1, this);
}

// Closing asks first if a record is still unsaved; an empty list counts as saved and closes at
// once. The list is not cleared here, so Start can offer to keep it.
void CTrilaterationDlg::OnCancel()
{
    bool allSaved = true;
    for (const auto& o : m_observations)
        if (!o->saved)
            allSaved = false;
    if (!allSaved
        && CMessageDlg(GetCaption(), this)
                .AskBeforeLosing(LoadStr(26321, "Exit the trilateration routine without saving all points?"))
            != 1)
        return;
    if (CMainFrame* frame = GetAppMainFrame()) {
        if (CT2DialogBar* bar = frame->GetInstrumentBar())
            bar->RestoreMeasureMode();
        frame->SetNormalDisplay(1);
    }
    // Takes the tool's lines and markers off the map, which would otherwise stay behind after the
    // dialog is gone.
    DrawMap(1);
    HideModeless();
}

// Clears and then draws afresh, so repeated calls do not pile up lines. A value other than 0 for
// clearOnly stops after the clearing.
void CTrilaterationDlg::DrawMap(int clearOnly)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearConstructionLines(0);
        model->ClearConstructionLines(1);
        // The numbers 0, 1 and 2 come back below for the markers of point 1, point 2 and the
        // computed point. A further kind of marker would need this loop extended.
        for (int type = 0; type <= 2; ++type)
            model->ClearMarkers(type);
    }
    if (!clearOnly && model != nullptr) {
        constexpr int kDashed = 1;
        if (m_point1 != nullptr)
            model->AddImageMarkerAtCgPoint(m_point1, 2742, 0, 1, nullptr, 1);
        if (m_point2 != nullptr)
            model->AddImageMarkerAtCgPoint(m_point2, 2743, 1, 1, nullptr, 1);
        cogo_point_rec p1;
        cogo_point_rec p2;
        BaselineRecords(&p1, &p2);
        if (m_point1 != nullptr && m_point2 != nullptr && m_point1 != m_point2)
            model->AddConstructionLine(&p1, &p2, 1, kDashed, 0);
        // A full circle is two arcs between the points due west and due
        // east of the centre, the short way and the long way round.
        const auto drawCircle = [model](const cogo_point_rec& centre, double radius) {
            // An unmeasured, zero, negative or infinite radius has no circle to draw.
            if (radius == cogo_no_value || !(radius > 0.0) || !std::isfinite(radius))
                return;
            cogo_point_rec west = centre;
            cogo_point_rec east = centre;
            // For a centre at east 100 and a radius of 40, the arc ends lie at east 60 and 140,
            // with the centre's north unchanged.
            west.east -= radius;
            east.east += radius;
            model->AddConstructionArc(&west, &centre, &east, 0, 5, kDashed, 1);
            model->AddConstructionArc(&west, &centre, &east, 1, 5, kDashed, 1);
        };
        // Circles and computed point belong to the selected row; without a selection just the
        // baseline and its markers are shown.
        if (const TrilatObservation* record = SelectedObservation()) {
            if (m_point1 != nullptr)
                drawCircle(p1, record->distanceFrom1);
            if (m_point2 != nullptr)
                drawCircle(p2, record->distanceFrom2);
            // Works on a copy, so drawing does not alter the record. If the circles do not meet,
            // the point is left out and the gap between them can be seen.
            cogo_point_rec computed = record->point;
            if (ComputePoint(*record, &computed))
                model->AddImageMarker(&computed, 521, 2, 1, nullptr, 1);
        }
    }
    // The view is refreshed after a mere clearing too, or the old drawing would remain on the
    // screen.
    if (CNDCView* view = GetAppMapView())
        view->Update(1);
}

// Arranges the controls when that is due and leaves the painting itself to the base class.
void CTrilaterationDlg::OnPaint()
{
    if (m_firstPaint != 0 || m_rearrange != 0) {
        m_firstPaint = 0;
        m_rearrange = 0;
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        const int top = GetApp() != nullptr && GetApp()->IsLandscape() ? 70 : 79;
        // The grid takes the space under the buttons, from 70 pixels down in landscape or 79 in
        // portrait. In a portrait client area of 240 by 320 it becomes 238 wide and 320 - 79 - 2 =
        // 239 high, ending 2 pixels above the bottom.
        if (m_grid.GetSafeHwnd() != nullptr)
            m_grid.MoveWindow(client.left + 1, client.top + top, client.Width() - 2, client.Height() - top - 2);
    }
    CXGDialog::OnPaint();
}
