/*
 * Edits an entry spiral, a curve and an exit spiral as one chain, on private copies of the three
 * elements. Edit makes and resets the copies, and Compute solves them in order, redraws the
 * preview and refills the grid. A finished cell edit goes through OnEndEdit to ApplyEntry and then
 * back to Compute, so the grid shows what the copies hold. OnOK solves once more before it copies
 * the results into the caller's elements, while OnCancel leaves those as they were. Both end in
 * Close, which drops the copies and returns to the calling dialog. The window and its grid must
 * exist before Edit, or Compute does nothing.
 */
#include "roadui/CSpiralCurveSpiralDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

namespace {

// The template carries only an id and a size, because the one control, the grid, is created in
// OnInitDialog.
DialogTemplate MakeSpiralCurveSpiralTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CSpiralCurveSpiralDlg::IDD);
    t.cx = 155;
    t.cy = 142;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSpiralCurveSpiralTemplate);

// The order must match the Row enum, because ShowGroup fills its values, and ApplyEntry picks its
// case, by row index. The flag is true for the five rows that ApplyEntry accepts; the others are
// results or the fixed TS. A new input row needs a change in all these places.
const road_editor::ValueRow kGroupRows[CSpiralCurveSpiralDlg::RowCount] = {
    { 24234, "Curve Direction", true },
    { 24235, "Spiral In Length", true },
    { 24236, "Spiral Out Length", true },
    { 24237, "Curve Radius", true },
    { 24238, "Curve Length", true },
    { 24239, "TS Station", false },
    { 24240, "TS Northing", false },
    { 24241, "TS Easting", false },
    { 24242, "TS Tangent", false },
    { 24243, "SC Station", false },
    { 24244, "SC Northing", false },
    { 24245, "SC Easting", false },
    { 24246, "CS Station", false },
    { 24247, "CS Northing", false },
    { 24248, "CS Easting", false },
    { 24249, "ST Station", false },
    { 24250, "ST Northing", false },
    { 24251, "ST Easting", false },
    { 24252, "ST Tangent", false },
};

// Puts one image marker on the map at the point. A null point gets no marker.
void GroupMarker(CNDCModel* model, const CLandXmlPoint* point, int bitmap, int type)
{
    if (point == nullptr)
        return;
    cogo_point_rec record {};
    point->GetCogoXyz(&record);
    model->AddImageMarker(&record, bitmap, type, 0, nullptr, 1);
}

} // namespace

IMPLEMENT_DYNAMIC(CSpiralCurveSpiralDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSpiralCurveSpiralDlg, CXGDialog)
ON_NOTIFY(NM_CLICK, CSpiralCurveSpiralDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CSpiralCurveSpiralDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSpiralCurveSpiralDlg::CSpiralCurveSpiralDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    road_editor::RegisterRoadEditorPictures();
}

CSpiralCurveSpiralDlg::~CSpiralCurveSpiralDlg()
{
    // The window goes while this object is still whole: the grid and the copies are destroyed only
    // after this body, so messages sent during DestroyWindow still find them.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSpiralCurveSpiralDlg::OnInitDialog()
{
    SetCaption(LoadStr(24233, "Spiral-Curve-Spiral Editor"));
    CXGDialog::OnInitDialog();
    m_grid = std::make_unique<CGridCtrl>();
    // The rectangle is only a placeholder; the first paint after a rebuild gives the grid its real
    // place.
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    return TRUE;
}

void CSpiralCurveSpiralDlg::Edit(
    CSpiral* spiralIn, CCurve* curve, CSpiral* spiralOut, CAlignment* road, CAlignEditorDlg* returnTo)
{
    if (curve == nullptr || spiralIn == nullptr || spiralOut == nullptr)
        return;
    // These pointers are borrowed, not owned. The three elements must outlive the edit, since OnOK
    // writes through them and Close hands the first one on.
    m_spiralIn = spiralIn;
    m_curve = curve;
    m_spiralOut = spiralOut;
    m_returnTo = returnTo;
    m_spiralInWork = std::make_unique<CSpiral>(*spiralIn);
    m_curveWork = std::make_unique<CCurve>(*curve);
    m_spiralOutWork = std::make_unique<CSpiral>(*spiralOut);

    // The entry spiral runs from an infinite radius down to that of the curve. The zero end radius
    // stands for "not given yet" until the user types one. The spiral lengths are not reset, so
    // they stay as copied from the elements.
    m_spiralInWork->SetRot(CSpiral::kClockwise);
    m_spiralInWork->SetRadiusStartInfinite(true);
    m_spiralInWork->SetRadiusStart(0.0);
    m_spiralInWork->SetRadiusEndInfinite(false);
    m_spiralInWork->SetRadiusEnd(0.0);
    m_spiralInWork->SetSolveMode(CSpiral::kSolveFromStart);
    m_curveWork->SetRot(CCurve::kClockwise);
    m_curveWork->SetRadius(0.0);
    m_curveWork->SetLength(0.0);
    m_curveWork->SetSolveMode(CCurve::kDefaultSolveMode);
    // The exit spiral mirrors the entry: it starts at the curve's radius and ends infinite.
    m_spiralOutWork->SetRot(CSpiral::kClockwise);
    m_spiralOutWork->SetRadiusStartInfinite(false);
    m_spiralOutWork->SetRadiusStart(0.0);
    m_spiralOutWork->SetRadiusEndInfinite(true);
    m_spiralOutWork->SetRadiusEnd(0.0);
    m_spiralOutWork->SetSolveMode(CSpiral::kSolveFromStart);
    Compute(1);
}

// Tells an unfinished group from a wrong one, so that Compute reports an error only for the
// latter. Testing the curve's radius is enough, since ApplyEntry gives both spirals the same
// value. The copies must exist.
bool CSpiralCurveSpiralDlg::InputsGiven() const
{
    return m_spiralInWork->GetLength() > 0.0 && m_spiralOutWork->GetLength() > 0.0
        && m_curveWork->GetRadius() > 0.0 && m_curveWork->GetLength() > 0.0;
}

int CSpiralCurveSpiralDlg::Solve()
{
    // Each element needs the solved end of the one before it, so the order is fixed and the first
    // failure stops the chain. With the TS at station 1000 and lengths 50, 120 and 50, the curve
    // starts at 1050, the exit spiral at 1170, and the group ends at 1220.
    if (m_spiralInWork->Solve() != 1)
        return 0;
    m_curveWork->SetStaStart(m_spiralInWork->GetStaStart() + m_spiralInWork->GetLength());
    // Rechaining passes on both the end point and the end direction, so that the curve leaves the
    // spiral without a gap or a kink.
    if (m_curveWork->RechainFrom(m_spiralInWork->GetEnd(), m_spiralInWork->GetDirEnd(), 1) != 1
        || m_curveWork->Solve() != 1)
        return 0;
    m_spiralOutWork->SetStaStart(m_curveWork->GetStaStart() + m_curveWork->GetLength());
    if (m_spiralOutWork->RechainFrom(m_curveWork->GetEnd(), m_curveWork->GetDirEnd(), 1) != 1)
        return 0;
    return m_spiralOutWork->Solve() == 1 ? 1 : 0;
}

int CSpiralCurveSpiralDlg::Compute(int rebuild)
{
    // The three copies are created and dropped together, so testing one of them covers all.
    if (m_grid == nullptr || m_curveWork == nullptr)
        return 0;
    if (rebuild != 0) {
        road_editor::BuildValueGrid(m_grid.get(), kGroupRows, RowCount, 150, 18);
        m_arrange = 1;
    }
    // Kept in a member because ShowGroup reads it to decide whether the derived rows have values.
    m_solved = Solve();
    if (m_solved == 1)
        Preview(0);
    else if (InputsGiven())
        ShowSolveError();
    // Until the lengths and the radius are given the group cannot solve;
    // that is no error to report, and the derived rows stay empty.
    ShowGroup();
    return m_solved;
}

void CSpiralCurveSpiralDlg::ShowGroup()
{
    using namespace road_editor;
    // The strings start empty, so a row that is not filled below shows as blank.
    CString values[RowCount];
    const CSpiral& in = *m_spiralInWork;
    const CCurve& curve = *m_curveWork;
    const CSpiral& out = *m_spiralOutWork;
    values[RowDirection] = in.GetRot() == CSpiral::kCounterClockwise ? LoadStr(24255, "Left") : LoadStr(24254, "Right");
    // The lengths and the radius on the ground; the road holds them on the
    // grid.
    values[RowSpiralInLength] = Length(m_spiralInWork->GetLength());
    values[RowSpiralOutLength] = Length(m_spiralOutWork->GetLength());
    values[RowRadius] = Length(curve.GetRadius());
    values[RowCurveLength] = Length(m_curveWork->GetLength());
    values[RowTSStation] = Station(in.GetStaStart());
    if (const CStart* ts = in.GetStart()) {
        values[RowTSNorthing] = Distance(ts->GetNorthing());
        values[RowTSEasting] = Distance(ts->GetEasting());
    }
    values[RowTSTangent] = Direction(in.GetDirStart());
    // The SC, CS and ST points come out of the solve. Their pointers are used without a null test,
    // so this block must stay behind the check.
    if (m_solved == 1) {
        values[RowSCStation] = Station(curve.GetStaStart());
        values[RowSCNorthing] = Distance(curve.GetStart()->GetNorthing());
        values[RowSCEasting] = Distance(curve.GetStart()->GetEasting());
        values[RowCSStation] = Station(out.GetStaStart());
        values[RowCSNorthing] = Distance(out.GetStart()->GetNorthing());
        values[RowCSEasting] = Distance(out.GetStart()->GetEasting());
        // No end station is stored; it is the start plus the length, such as 1170 + 50 = 1220.
        values[RowSTStation] = Station(out.GetStaStart() + m_spiralOutWork->GetLength());
        values[RowSTNorthing] = Distance(out.GetEnd()->GetNorthing());
        values[RowSTEasting] = Distance(out.GetEnd()->GetEasting());
        values[RowSTTangent] = Direction(out.GetDirEnd());
    }
    ShowValues(m_grid.get(), kGroupRows, values, RowCount);
}

void CSpiralCurveSpiralDlg::ApplyEntry(int row, const CString& text)
{
    if (m_curveWork == nullptr)
        return;
    if (row == RowDirection) {
        // A text not recognised as a right turn counts as left. All three elements get the same
        // rotation, since the group bends one way.
        const bool cw = road_editor::IsRightTurn(text, 24256);
        m_spiralInWork->SetRot(cw ? CSpiral::kClockwise : CSpiral::kCounterClockwise);
        m_curveWork->SetRot(cw ? CCurve::kClockwise : CCurve::kCounterClockwise);
        m_spiralOutWork->SetRot(cw ? CSpiral::kClockwise : CSpiral::kCounterClockwise);
        return;
    }
    // Every value typed here is a length or the radius, on the ground.
    double value = 0.0;
    // Text that does not parse changes nothing, and the Compute that follows puts the old value
    // back in the cell.
    if (!road_editor::ParseTypedLength(text, &value))
        return;
    switch (row) {
    case RowSpiralInLength: m_spiralInWork->SetLength(value); break;
    case RowSpiralOutLength: m_spiralOutWork->SetLength(value); break;
    case RowCurveLength: m_curveWork->SetLength(value); break;
    case RowRadius:
        // One radius: where the entry spiral ends, the curve, and where the
        // exit spiral starts.
        m_spiralInWork->SetRadiusEnd(value);
        m_curveWork->SetRadius(value);
        m_spiralOutWork->SetRadiusStart(value);
        break;
    default: break;
    }
}

void CSpiralCurveSpiralDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (m_grid != nullptr)
        road_editor::TapValueCell(m_grid.get(), header);
}

void CSpiralCurveSpiralDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    *result = -1;
    // The result is already -1 here, so the grid drops the typed text on every path and shows only
    // what ShowGroup writes.
    if (info->item.col != 1)
        return;
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    ApplyEntry(info->item.row, info->item.strText);
    Compute(0);
}

void CSpiralCurveSpiralDlg::Preview(int erase)
{
    bool drawn = false;
    if (road_editor::OpenSelectedSegment()) {
        if (erase == 0 && m_curveWork != nullptr) {
            scene_set_color_by_index("geometry", 1);
            m_spiralInWork->Draw();
            // The arc alone decides whether the group counts as drawn and gets its markers.
            drawn = m_curveWork->DrawArc() != kSceneNoKey;
            m_spiralOutWork->Draw();
        }
        road_editor::CloseSelectedSegment();
    }
    CNDCModel* model = GetAppMapView() != nullptr ? GetAppMapModel() : nullptr;
    if (model == nullptr)
        return;
    // Types 7 to 10 are the four markers set below. Clearing them first keeps old ones from piling
    // up, and is all that happens to them when erasing.
    for (int type = 7; type <= 10; ++type)
        model->ClearMarkers(type);
    if (drawn) {
        GroupMarker(model, m_spiralInWork->GetStart(), 1443, 7);
        GroupMarker(model, m_curveWork->GetStart(), 521, 9);
        GroupMarker(model, m_curveWork->GetEnd(), 521, 10);
        GroupMarker(model, m_spiralOutWork->GetEnd(), 1445, 8);
    }
    GetAppMapView()->Update(0);
}

void CSpiralCurveSpiralDlg::ShowSolveError()
{
    CMessageDlg(GetCaption(), this)
        .ShowContinue(
            LoadStr(24253, "An error occured in the spiral computations, please confirm the input parameters."));
}

void CSpiralCurveSpiralDlg::OnOK()
{
    // A group that does not solve is never written into the alignment.
    if (m_curveWork != nullptr && Solve() != 1) {
        ShowSolveError();
        return;
    }
    if (m_curveWork != nullptr) {
        // Copies the contents into the existing elements, so pointers to them held elsewhere stay
        // valid.
        m_curve->CopyFrom(*m_curveWork);
        m_spiralIn->CopyFrom(*m_spiralInWork);
        m_spiralOut->CopyFrom(*m_spiralOutWork);
    }
    Close();
}

void CSpiralCurveSpiralDlg::OnCancel()
{
    Close();
}

// Shared by OK and Cancel. OnOK must copy its results before this call, because the working copies
// are freed here and the calling dialog is told of the change at the end.
void CSpiralCurveSpiralDlg::Close()
{
    Preview(1);
    m_spiralInWork.reset();
    m_curveWork.reset();
    m_spiralOutWork.reset();
    HideModeless();
    if (m_returnTo != nullptr) {
        m_returnTo->ShowModeless(1);
        m_returnTo->ElementChanged(m_spiralIn);
    }
}

void CSpiralCurveSpiralDlg::OnPaint()
{
    // Layout waits for a paint because it needs the window and the rebuilt grid. The flag limits
    // it to once per rebuild.
    if (m_arrange == 1 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        road_editor::LayOutGrid(this, m_grid.get());
        m_arrange = 0;
    }
    // Default passes WM_PAINT on to the window procedure, which validates the window; otherwise
    // Windows would keep sending the message.
    Default();
}
