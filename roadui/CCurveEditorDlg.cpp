/*
 * Edits a road's curve, or works as a standalone curve calculator, by solving the curve again
 * after each change. Edit makes a working copy; a typed value, a picked point or a new mode goes
 * into that copy, and Recompute solves it, draws it and refills the grid through ShowCurve. The
 * bits of the mode say which parts are given, and so which rows may be typed. Lengths, radii and
 * degrees of curve are shown and typed on the ground but held on the grid. Only OnOK writes the
 * copy back to the source curve, and a null m_working means that no edit is in progress.
 */
#include "roadui/CCurveEditorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCellCombo.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ImageList.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/ValueCombo.h"

#include <cmath>

namespace {

// OnPaint sets the real place of the list. CBS_SORT orders it by text, so a mode has to be found
// by its word and not by its index in kCurveModes.
DialogTemplate MakeCurveEditorTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CCurveEditorDlg::IDD);
    t.cx = 156;
    t.cy = 150;
    t.AddItem("ComboBox", "", CCurveEditorDlg::IdMode, 1, 1, 154, 120,
        CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCurveEditorTemplate);

// One entry of the mode list. The word goes unchanged to SetSolveMode, and IsRowEditable tests its
// bits to see which parts are given.
struct CurveMode {
    UINT id;
    const char* text;
    int word;
};
const CurveMode kCurveModes[15] = {
    { 20851, "Radius - Delta Angle", 3097 },
    { 20852, "Radius - Chord Length", 2137 },
    { 20853, "Radius - Arc Length", 2105 },
    { 20854, "Degree of Curve (Arc) - Delta Angle", 3337 },
    { 20855, "Degree of Curve (Arc) - Chord Length", 2377 },
    { 20856, "Degree of Curve (Arc) - Arc Length", 2345 },
    { 20857, "Degree of Curve (Chord) - Delta Angle", 3593 },
    { 20858, "Degree of Curve (Chord) - Chord Length", 2633 },
    { 20859, "Degree of Curve (Chord) - Arc Length", 2601 },
    { 20860, "Delta Angle - Chord Length", 3145 },
    { 20861, "Delta Angle - Arc Length", 3113 },
    { 20862, "Point Center - Point PT", 15 },
    { 20863, "Point Center - Delta Angle", 3083 },
    { 20864, "Point Center - Chord Length", 2123 },
    { 20865, "Point Center - Arc Length", 2091 },
};

// When a row's value may be typed: a given bit of the mode word, or one of
// the fixed rules.
enum class Editable { Bit, Never, Always, Calculator };
// The label of a grid row and the rule for typing into it. The bit counts only under Editable::Bit
// and is 0 for the other rules.
struct CurveRow {
    UINT id;
    const char* text;
    Editable rule;
    int bit;
};
// Indexed by row number, so the order must follow the dialog's Row constants; an entry moved here
// alone would give rows the wrong label and rule. The three center rows share one bit, and so do
// the three PT rows, so each of these points is open to typing as a whole or not at all.
const CurveRow kCurveRows[CCurveEditorDlg::RowCount] = {
    { 20873, "Arc Direction", Editable::Bit, CCurve::kGivenRot },
    { 20874, "Arc Length", Editable::Bit, CCurve::kGivenLength },
    { 20875, "Arc Radius", Editable::Bit, CCurve::kGivenRadius },
    { 20876, "Arc Chord Length", Editable::Bit, CCurve::kGivenChord },
    { 20877, "Arc Chord Bear", Editable::Bit, CCurve::kGivenChordDirection },
    { 20878, "Arc Delta Angle", Editable::Bit, CCurve::kGivenDelta },
    { 20879, "Deg of Curve (arc)", Editable::Bit, CCurve::kGivenDegreeArc },
    { 20880, "Deg of Curve (chord)", Editable::Bit, CCurve::kGivenDegreeChord },
    { 20883, "Tangent Length", Editable::Never, 0 },
    { 20884, "Center ID", Editable::Bit, CCurve::kGivenCenter },
    { 20885, "Center Northing", Editable::Bit, CCurve::kGivenCenter },
    { 20886, "Center Easting", Editable::Bit, CCurve::kGivenCenter },
    { 20887, "PC ID", Editable::Calculator, 0 },
    { 20888, "PC Station", Editable::Never, 0 },
    { 20889, "PC Northing", Editable::Calculator, 0 },
    { 20890, "PC Easting", Editable::Calculator, 0 },
    { 20891, "PC Tangent", Editable::Always, 0 },
    { 20892, "PT ID", Editable::Bit, CCurve::kGivenEnd },
    { 20893, "PT Station", Editable::Never, 0 },
    { 20894, "PT Northing", Editable::Bit, CCurve::kGivenEnd },
    { 20895, "PT Easting", Editable::Bit, CCurve::kGivenEnd },
    { 20896, "PT Tangent", Editable::Never, 0 },
    { 20897, "PI Station", Editable::Never, 0 },
    { 20898, "PI Northing", Editable::Never, 0 },
    { 20899, "PI Easting", Editable::Never, 0 },
};

// Marks an actual pick; OnPointPicked takes any other code as no choice.
constexpr int kCurvePointPicked = 2382;

// A degree of curve typed for a radius on the ground, as the degree of
// that radius on the grid; and back. A degree without a radius (no value,
// or a chord degree of a radius under 50) stays as it is.
double DegreeOfMovedRadius(double degree, bool chord, double (*move)(double))
{
    if (!cogo_is_valid(degree) || !std::isfinite(degree) || degree == 0.0)
        return degree;
    // A degree of curve cannot be scaled like a length, so it is turned into its radius, moved,
    // and turned back. An arc degree is inversely proportional to the radius: if the move
    // multiplies the radius by 0.9996, a degree of 5 becomes 5 / 0.9996, about 5.002.
    const double moved = CCurve::DegreeOfRadius(move(CCurve::RadiusOfDegree(degree, chord)), chord);
    // A moved radius that has no degree gives a result that is not finite; it is passed on as no
    // value instead of as a number.
    return std::isfinite(moved) ? moved : cogo_no_value;
}

// Applied to typed degrees before they enter the curve; DegreeOnTheGround does the reverse for
// display.
double DegreeOnTheGrid(double ground, bool chord)
{
    return DegreeOfMovedRadius(ground, chord, cogo_ground_to_grid);
}

double DegreeOnTheGround(double grid, bool chord)
{
    return DegreeOfMovedRadius(grid, chord, cogo_grid_to_ground);
}

// Rows whose value is a point ID and not a number. A tap on their label can open the point
// chooser.
bool IsPointRow(int row)
{
    return row == CCurveEditorDlg::RowCenterId || row == CCurveEditorDlg::RowPCId || row == CCurveEditorDlg::RowPTId;
}

// The curve's point a point row or coordinate row stands for.
CLandXmlPoint* CurvePointOfRow(CCurve& curve, int row)
{
    // These range tests need the ID, northing and easting rows of a point to be numbered together,
    // with the ID first and the easting last. A row that belongs to no point gives null.
    if (row >= CCurveEditorDlg::RowCenterId && row <= CCurveEditorDlg::RowCenterEasting)
        return curve.GetCenter();
    if (row >= CCurveEditorDlg::RowPCId && row <= CCurveEditorDlg::RowPCEasting)
        return curve.GetStart();
    if (row >= CCurveEditorDlg::RowPTId && row <= CCurveEditorDlg::RowPTEasting)
        return curve.GetEnd();
    return nullptr;
}

// A null point gives a freshly initialised record, so a part that the curve lacks may be passed
// in.
cogo_point_rec RecordOf(const CLandXmlPoint* point)
{
    cogo_point_rec record {};
    cogo_point_init(&record);
    if (point != nullptr)
        point->GetCogoXyz(&record);
    return record;
}

} // namespace

// The editor constructed last, through which the static OnPointPicked finds its object.
CCurveEditorDlg* CCurveEditorDlg::s_instance = nullptr;

IMPLEMENT_DYNAMIC(CCurveEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCurveEditorDlg, CXGDialog)
ON_CBN_SELCHANGE(CCurveEditorDlg::IdMode, OnModeSelected)
ON_NOTIFY(NM_CLICK, CCurveEditorDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CCurveEditorDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCurveEditorDlg::CCurveEditorDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    road_editor::RegisterRoadEditorPictures();
    s_instance = this;
}

CCurveEditorDlg::~CCurveEditorDlg()
{
    // The window is destroyed while the list and grid objects attached to its child windows still
    // exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (s_instance == this)
        s_instance = nullptr;
}

BOOL CCurveEditorDlg::OnInitDialog()
{
    // This caption and layout hold until the first paint after Edit, when OnPaint sets them to
    // suit the calculator or a road's curve.
    SetCaption(LoadStr(20850, "Curve Editor"));
    SetButtonLayout(3);
    SetHelpTopic("curve_calculator.htm");
    CXGDialog::OnInitDialog();
    m_mode = std::make_unique<CValueCombo>();
    m_mode->SubclassDlgItem(IdMode, this);
    m_mode->ResetContent();
    for (const CurveMode& mode : kCurveModes)
        m_mode->AddItem(LoadStr(mode.id, mode.text), mode.word);
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    m_images = std::make_unique<CImageList>();
    CCgPoints::RegisterRowIcons();
    if (m_images->Create(CCgPoints::kRowIconBitmap, 16, 1, RGB(255, 255, 255)))
        m_grid->SetImageList(m_images.get());
    return TRUE;
}

// Starts an edit; a null curve leaves everything as it was. The source curve and the owner are
// borrowed and must stay valid until Close, which still uses both.
void CCurveEditorDlg::Edit(CCurve* curve, CAlignEditorDlg* owner)
{
    if (curve == nullptr)
        return;
    m_source = curve;
    m_owner = owner;
    // The IDs are kept only in this dialog and set by ApplyPointId, so those left from the
    // previous curve have to go.
    m_centerId.Empty();
    m_pcId.Empty();
    m_ptId.Empty();
    // Changes go into this copy, so Cancel has nothing to undo.
    m_working = std::make_unique<CCurve>(*curve);
    // Turns true at the first successful solve and stays so until the next Edit, even if a later
    // solve fails.
    m_solved = false;
    m_layoutPending = 1;
    Recompute(1);
}

// The Bit rule reads the mode from the working curve on each call, so a new mode takes effect at
// once. Under the Calculator rule the PC can be typed in the calculator but not for a road's
// curve.
bool CCurveEditorDlg::IsRowEditable(int row) const
{
    if (m_working == nullptr || row < 0 || row >= RowCount)
        return false;
    const CurveRow& r = kCurveRows[row];
    switch (r.rule) {
    case Editable::Never: return false;
    case Editable::Always: return true;
    case Editable::Calculator: return IsCalculator();
    case Editable::Bit: return (m_working->GetSolveMode() & r.bit) != 0;
    }
    return false;
}

// Solves the working curve and shows the outcome. A nonzero rebuild also sets up the rows and
// labels, which Edit asks for; later changes pass 0 and keep them. It does nothing until both the
// grid and a curve exist.
void CCurveEditorDlg::Recompute(int rebuild)
{
    if (m_grid == nullptr || m_working == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    const bool landscape = app != nullptr && app->IsLandscape();
    if (rebuild != 0) {
        m_grid->DeleteAllItems();
        m_grid->SetColumnCount(2);
        m_grid->SetRowCount(RowCount);
        m_grid->SetFixedRowCount(0);
        m_grid->SetFixedColumnCount(1);
        m_grid->SetColumnWidth(0, landscape ? 150 : 120);
        m_grid->SetEditable(TRUE);
        m_grid->SetListMode(FALSE);
        m_grid->SetHeaderSort(FALSE);
        m_grid->SetFixedRowSelection(FALSE);
        for (int row = 0; row < RowCount; ++row) {
            m_grid->SetRowHeight(row, 18);
            m_grid->SetItemText(row, 0, LoadStr(kCurveRows[row].id, kCurveRows[row].text));
        }
        // The narrower label column, 120 instead of 150, gets shorter labels for the two degree
        // rows.
        if (!landscape) {
            m_grid->SetItemText(RowDegreeArc, 0, LoadStr(20881, "Deg of Curve (a)"));
            m_grid->SetItemText(RowDegreeChord, 0, LoadStr(20882, "Deg of Curve (c)"));
        }
        for (int row : { RowCenterId, RowPCId, RowPTId })
            m_grid->SetItemImage(row, 0, 23);
        m_layoutPending = 1;
        if (GetSafeHwnd() != nullptr)
            Invalidate();
    }
    // After a failed solve the last preview stays on the map, and the grid is still filled below
    // so that the inputs can be corrected.
    if (m_working->Solve() == 1) {
        m_solved = true;
        DrawPreview(0);
    } else if (!(rebuild != 0 && IsCalculator())) {
        // The calculator opens with every part 0: nothing typed yet, so
        // nothing to report.
        ShowSolveError();
    }
    // Brings the list in line with the curve, which matters after Edit, when the mode comes from
    // the curve and not from the list.
    if (m_mode != nullptr)
        m_mode->SelectValue(m_working->GetSolveMode(), 1);
    // The arc direction is chosen from a list, never typed.
    m_grid->SetCellKind(RowDirection, 1,
        std::make_shared<CGridCellCombo>(
            std::initializer_list<CString> { LoadStr(20901, "Right"), LoadStr(20902, "Left") }));
    // Comes last because it also writes the text of the direction cell that was just replaced.
    ShowCurve();
}

void CCurveEditorDlg::ShowSolveError()
{
    CMessageDlg(GetCaption(), this)
        .ShowContinue(LoadStr(
            20900, "An error occured in the curvature computations, please confirm the input parameters."));
}

// Collects the texts of all rows first and writes them in one pass. A point that the curve lacks
// leaves its texts empty. The caller must make sure that there is a working curve.
void CCurveEditorDlg::ShowCurve()
{
    using namespace road_editor;
    CCurve& c = *m_working;
    CString values[RowCount];
    values[RowDirection] = c.GetRot() == CCurve::kCounterClockwise ? LoadStr(20902, "Left") : LoadStr(20901, "Right");
    // Lengths and the radius on the ground, and the degrees of curve of
    // that radius; the road holds them on the grid.
    values[RowLength] = Length(c.GetLength());
    values[RowRadius] = Length(c.GetRadius());
    values[RowChord] = Length(c.GetChord());
    values[RowChordBearing] = Direction(c.GetChordDirection());
    values[RowDelta] = Angle(c.GetDelta());
    values[RowDegreeArc] = Angle(DegreeOnTheGround(c.GetDegreeOfCurveArc(), false));
    values[RowDegreeChord] = Angle(DegreeOnTheGround(c.GetDegreeOfCurveChord(), true));
    // A half circle has no tangent length (nor a PI).
    values[RowTangent] = c.HasTangent() ? Length(c.GetTangent()) : CString();
    values[RowCenterId] = m_centerId;
    if (const CCenter* centre = c.GetCenter()) {
        values[RowCenterNorthing] = Distance(centre->GetNorthing());
        values[RowCenterEasting] = Distance(centre->GetEasting());
    }
    values[RowPCId] = m_pcId;
    values[RowPCStation] = Station(c.GetStaStart());
    if (const CStart* start = c.GetStart()) {
        values[RowPCNorthing] = Distance(start->GetNorthing());
        values[RowPCEasting] = Distance(start->GetEasting());
    }
    values[RowPCTangent] = Direction(c.GetDirStart());
    values[RowPTId] = m_ptId;
    // The calculator's curve stands alone: its stations run on the ground
    // from the PC, as the Station/Offset tool stations a line. A road's
    // curve is stationed by the road.
    const auto along = [&](double grid) { return IsCalculator() ? cogo_grid_to_ground(grid) : grid; };
    // The start station plus the arc length. From 1000 with a grid length of 200, a road's curve
    // ends at 1200; if those 200 were 200.08 on the ground, the calculator would show 1200.08.
    values[RowPTStation] = Station(c.GetStaStart() + along(c.GetLength()));
    if (const CEnd* end = c.GetEnd()) {
        values[RowPTNorthing] = Distance(end->GetNorthing());
        values[RowPTEasting] = Distance(end->GetEasting());
    }
    values[RowPTTangent] = Direction(c.GetDirEnd());
    if (const CPI* pi = c.GetPI()) {
        // The PI lies one tangent length beyond the PC, with the same ground or grid choice as for
        // the arc.
        values[RowPIStation] = Station(c.GetStaStart() + along(c.GetTangent()));
        values[RowPINorthing] = Distance(pi->GetNorthing());
        values[RowPIEasting] = Distance(pi->GetEasting());
    }
    for (int row = 0; row < RowCount; ++row) {
        // Until the curve has solved once its derived parts mean nothing
        // (a calculator starts with every part 0): only inputs are shown.
        const bool editable = IsRowEditable(row);
        m_grid->SetItemText(row, 1, m_solved || editable || row == RowDirection ? values[row] : CString());
        // A new mode can turn a row either way, so the state and colour are set again for every
        // row, not only for those that become read-only.
        if (editable) {
            m_grid->SetItemState(row, 1, 0);
            m_grid->SetItemBkColour(row, 1);
        } else {
            MarkReadOnly(m_grid.get(), row, 1);
        }
    }
    m_grid->Invalidate();
}

// In Windows a selection made by code sends no CBN_SELCHANGE, so the handler is called directly.
void CCurveEditorDlg::SelectMode(int modeWord)
{
    if (m_mode != nullptr)
        m_mode->SelectValue(modeWord, 1);
    OnModeSelected();
}

// Moves the mode from the list into the curve. Recompute then solves and, through ShowCurve, opens
// or locks the rows to match.
void CCurveEditorDlg::OnModeSelected()
{
    if (m_working == nullptr || m_mode == nullptr)
        return;
    m_working->SetSolveMode(m_mode->GetSelectedValue());
    Recompute(0);
}

void CCurveEditorDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    if (m_grid == nullptr || tap->iRow < 0 || tap->iRow >= RowCount)
        return;
    // A tap in the value column goes to the cell itself. A tap on a label counts only for an ID
    // row that may be typed at present, so the PC label does nothing for a road's curve.
    if (tap->iColumn == 1) {
        road_editor::TapValueCell(m_grid.get(), header);
        return;
    }
    if (tap->iColumn != 0 || !IsPointRow(tap->iRow) || !IsRowEditable(tap->iRow))
        return;
    // The chooser's answer carries only a code and a point, so the row it is meant for is
    // remembered here.
    m_pickRow = tap->iRow;
    const CString prompt = tap->iRow == RowCenterId ? LoadStr(20903, "Pick Center Pnt")
        : tap->iRow == RowPCId                      ? LoadStr(20904, "Pick PC Pnt")
                                                    : LoadStr(20905, "Pick PT Pnt");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(1, prompt, CString(), &CCurveEditorDlg::OnPointPicked, 0, nullptr);
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        HideModeless();
}

// Any answer closes the chooser, so one tap gives at most one point. The dialog is shown again
// even without a pick, because OnGridClick may have hidden it. After Close there is no working
// curve, and it stays hidden.
void CCurveEditorDlg::OnPointPicked(int code, CCgPoint* point)
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    CCurveEditorDlg* dialog = s_instance;
    if (dialog == nullptr || dialog->m_working == nullptr)
        return;
    if (code == kCurvePointPicked && point != nullptr && IsPointRow(dialog->m_pickRow)) {
        dialog->ApplyPointId(dialog->m_pickRow, point->GetName());
        dialog->Recompute(0);
    }
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        dialog->ShowModeless(1);
}

// Copies the coordinates of a stored point into the curve's point for this row. Only the values
// are taken, so moving the stored point later does not move the curve. It does not solve: its
// callers test m_working beforehand and call Recompute afterwards.
void CCurveEditorDlg::ApplyPointId(int row, const CString& text)
{
    // A reference, so that the member itself is changed below. Any row other than the center and
    // PC rows falls to the PT.
    CString& id = row == RowCenterId ? m_centerId : row == RowPCId ? m_pcId : m_ptId;
    CPointDatabase* points = GetAppPointDatabase();
    const CCgPoint* point = points != nullptr && !text.IsEmpty() ? points->FindPoint(text) : nullptr;
    CLandXmlPoint* target = CurvePointOfRow(*m_working, row);
    // Empty text, an unknown ID or a point lacking either coordinate is refused. The ID goes
    // blank, while the curve's point keeps the coordinates it had.
    if (point == nullptr || !cogo_is_valid(point->GetNorthing()) || !cogo_is_valid(point->GetEasting())) {
        id.Empty();
        CString message = row == RowPTId ? LoadStr(20911, "Point ID '")
            : row == RowPCId             ? LoadStr(20909, "Point ID '")
                                         : LoadStr(20907, "Point ID '");
        message += text;
        message += LoadStr(20908, "' is not a valid selection.");
        CMessageDlg(GetCaption(), this).ShowContinue(message);
        return;
    }
    // The point's own name is kept rather than the text that found it.
    id = point->GetName();
    if (target != nullptr) {
        target->SetNorthing(point->GetNorthing());
        target->SetEasting(point->GetEasting());
    }
}

// Puts one typed value into the working curve without solving; OnEndEdit calls Recompute next.
// Text that cannot be read leaves the curve unchanged.
void CCurveEditorDlg::ApplyEntry(int row, const CString& text)
{
    if (m_working == nullptr)
        return;
    CCurve& c = *m_working;
    // Direction and ID rows hold words, so they are dealt with before anything is read as a
    // number.
    if (row == RowDirection) {
        c.SetRot(road_editor::IsRightTurn(text, 20906) ? CCurve::kClockwise : CCurve::kCounterClockwise);
        return;
    }
    if (IsPointRow(row)) {
        ApplyPointId(row, text);
        return;
    }
    double value = 0.0;
    const bool angle = row == RowDelta || row == RowDegreeArc || row == RowDegreeChord;
    const bool direction = row == RowPCTangent || row == RowPTTangent;
    // Lengths and the radius are typed on the ground (and a degree of curve
    // names a radius on the ground); coordinates are grid values as typed.
    const bool length = row == RowLength || row == RowRadius || row == RowChord;
    // Each kind of value has its own parser, and what remains for the last one are the
    // coordinates. A length goes to its setter just as its parser returns it, whereas a degree
    // still has to pass through DegreeOnTheGrid.
    const bool read = direction ? road_editor::ParseTypedDirection(text, &value)
        : angle                 ? road_editor::ParseTypedAngle(text, &value)
        : length                ? road_editor::ParseTypedLength(text, &value)
                                : road_editor::ParseTypedDistance(text, &value);
    if (!read)
        return;
    switch (row) {
    case RowLength: c.SetLength(value); break;
    case RowRadius: c.SetRadius(value); break;
    case RowChord: c.SetChord(value); break;
    case RowDelta: c.SetDelta(value); break;
    case RowDegreeArc: c.SetDegreeOfCurveArc(DegreeOnTheGrid(value, false)); break;
    case RowDegreeChord: c.SetDegreeOfCurveChord(DegreeOnTheGrid(value, true)); break;
    case RowPCTangent: c.SetDirStart(value); break;
    case RowPTTangent: c.SetDirEnd(value); break;
    case RowCenterNorthing:
    case RowCenterEasting:
    case RowPCNorthing:
    case RowPCEasting:
    case RowPTNorthing:
    case RowPTEasting: {
        // Only the typed coordinate changes; the other keeps its value. The ID to clear is then
        // found by comparing row numbers, which needs the center rows before the PC rows and those
        // before the PT rows. RowPCNorthing lies past RowCenterEasting but not past RowPCEasting,
        // so it clears m_pcId.
        CLandXmlPoint* point = CurvePointOfRow(c, row);
        if (point == nullptr)
            break;
        const bool north = row == RowCenterNorthing || row == RowPCNorthing || row == RowPTNorthing;
        if (north)
            point->SetNorthing(value);
        else
            point->SetEasting(value);
        // Typed coordinates are the point's own: it is no longer that ID.
        (row <= RowCenterEasting ? m_centerId : row <= RowPCEasting ? m_pcId : m_ptId).Empty();
        break;
    }
    default: break;
    }
}

void CCurveEditorDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    *result = -1;
    if (info->item.col != 1)
        return;
    // Leaving a cell as it was must not read the displayed text back in as a new value, nor solve
    // again.
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    ApplyEntry(info->item.row, info->item.strText);
    // This also rewrites the cell: in the display format when the entry was taken, or with the old
    // value when it could not be read.
    Recompute(0);
}

// Draws the arc, its end markers and its two radii. A nonzero clear draws none of them and takes
// the old radii away, as Close needs. Markers and radii depend on whether the arc was really
// drawn, so they do not remain without it.
void CCurveEditorDlg::DrawPreview(int clear)
{
    bool drawn = false;
    if (road_editor::OpenSelectedSegment()) {
        if (clear == 0 && m_working != nullptr) {
            scene_set_color_by_index("geometry", 1);
            drawn = m_working->DrawArc() != kSceneNoKey;
        }
        road_editor::CloseSelectedSegment();
    }
    // The working curve is read only when the arc was drawn, which also proves that the pointer is
    // not null.
    road_editor::MarkElementEnds(
        7, 8, drawn, drawn ? m_working->GetStart() : nullptr, drawn ? m_working->GetEnd() : nullptr);
    CNDCModel* model = GetAppMapView() != nullptr ? GetAppMapModel() : nullptr;
    if (model == nullptr)
        return;
    // The old radii go first, or each solve would leave two more lines on the map.
    model->ClearConstructionLines(98);
    if (drawn) {
        // The radii to the PC and the PT.
        const cogo_point_rec centre = RecordOf(m_working->GetCenter());
        const cogo_point_rec pc = RecordOf(m_working->GetStart());
        const cogo_point_rec pt = RecordOf(m_working->GetEnd());
        model->AddConstructionLine(&centre, &pc, 3, 1, 98);
        model->AddConstructionLine(&centre, &pt, 3, 1, 98);
    }
    GetAppMapView()->Update(0);
}

// Offers the center or the PT of the solved curve to the point storing dialog. It solves again
// first, because the last Recompute may have failed and left parts that do not fit together.
void CCurveEditorDlg::StoreCurvePoint(bool centre)
{
    if (m_working == nullptr)
        return;
    // A curve that does not solve has no point worth storing.
    if (m_working->Solve() != 1) {
        ShowSolveError();
        return;
    }
    // Center and end are different classes, so one branch is cast to their common base to give the
    // expression a single type.
    cogo_point_rec record = RecordOf(centre ? static_cast<const CLandXmlPoint*>(m_working->GetCenter())
                                            : m_working->GetEnd());
    // The link, ID and note are blanked, so the new point starts with nothing but the curve
    // point's position data.
    record.link = 0;
    record.id[0] = '\0';
    record.note[0] = '\0';
    CDlgEditPnts dialog;
    // The record is written only when the dialog ends with IDOK; a cancelled one stores nothing.
    if (dialog.StorePoint(&record, CDlgEditPnts::FlagCalculated, nullptr, nullptr, CString()) == IDOK)
        dialog.WriteStoredRecord(&record);
}

void CCurveEditorDlg::OnOK()
{
    if (m_working == nullptr)
        return;
    // In the calculator this button stores the PT and leaves the dialog open, so the next curve
    // can be computed at once.
    if (IsCalculator()) {
        StoreCurvePoint(false);
        return;
    }
    // A curve that does not solve is never written into the alignment.
    if (m_working->Solve() != 1) {
        ShowSolveError();
        return;
    }
    // Copied before Close, which drops the working curve and then reports the source curve to the
    // owner.
    m_source->CopyFrom(*m_working);
    Close();
}

void CCurveEditorDlg::OnStoreCenter()
{
    if (IsCalculator())
        StoreCurvePoint(true);
}

// The Store Center button has no entry in the message map, so its click is caught here. Everything
// else goes on to the base class.
BOOL CCurveEditorDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdStoreCenter && HIWORD(wParam) == BN_CLICKED) {
        OnStoreCenter();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// The source curve has not been touched, so there is nothing to put back.
void CCurveEditorDlg::OnCancel()
{
    Close();
}

// Ends the edit for OnOK and OnCancel alike, so the owner is told of a change even when the source
// curve stayed the same.
void CCurveEditorDlg::Close()
{
    DrawPreview(1);
    // From here on, a late pick or edit finds no curve and returns without effect.
    m_working.reset();
    HideModeless();
    if (m_owner != nullptr) {
        m_owner->ShowModeless(1);
        m_owner->ElementChanged(m_source);
    } else if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) {
        // Posted and not sent, so the closing is finished before the main window acts on the
        // command.
        main->PostMessage(WM_COMMAND, kMainMenuCommand, 0);
    }
}

void CCurveEditorDlg::OnPaint()
{
    if (m_layoutPending == 1 && m_grid != nullptr && m_mode != nullptr && GetSafeHwnd() != nullptr) {
        // One dialog object can show a road's curve and later the calculator, so each case sets
        // the caption and button layout again after Edit.
        if (!IsCalculator()) {
            SetCaption(LoadStr(20870, "Curve Editor"));
            SetButtonLayout(1);
        } else {
            SetCaption(LoadStr(20866, "Curve Calculator"));
            SetButtonLayout(3);
            SetButton1(LoadStr(20867, "Store PT Pnt"), 0);
            SetButton3(LoadStr(20869, "Store Center Pnt"));
        }
        RefreshButtons();
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        CRect comboRect;
        // The height of the closed list places the grid, while the list itself is given its full
        // height for dropping down. With a closed height of 22 in an area 300 high, the grid
        // starts at 24, is 274 high and ends 2 above the bottom.
        m_mode->GetWindowRect(&comboRect);
        const int comboHeight = comboRect.Height();
        m_mode->MoveWindowFullHeight(client.left + 1, client.top + 2, client.Width() - 2, m_mode->GetFullHeight());
        m_grid->MoveWindow(
            client.left + 1, client.top + comboHeight + 2, client.Width() - 2, client.Height() - comboHeight - 4);
        m_grid->ExpandColumnsToFit(FALSE);
        // The layout is done once for each request; Recompute asks for the next one when it
        // rebuilds the grid.
        m_layoutPending = 0;
    }
    // The default handling validates the window; without it WM_PAINT would keep coming.
    Default();
}
