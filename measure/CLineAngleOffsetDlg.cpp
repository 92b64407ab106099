/*
 * Turns three shots into one stored point: two with distance fix a line, and the third gives a
 * direction to cross with it. The table holds the shots, and m_currentSlot says which one is to be
 * measured. OnOK announces that slot on the map and the toolbar, SetObservation files a shot in
 * it, and UpdateGrid moves on and enables Store once all three are there. Storing or cancelling
 * empties the table for a new set.
 */
#include "measure/CLineAngleOffsetDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "measure/MeasureModeSupport.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Setup.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeLineAngleOffsetTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CLineAngleOffsetDlg::IDD);
    t.cx = 155;
    t.cy = 86;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Highlight a point and press the measure button to record an observation.",
        CLineAngleOffsetDlg::IdText, 4, 16, 147, 20, SS_LEFT);
    t.AddItem("MFCGridCtrl", "", CLineAngleOffsetDlg::IdGrid, 1, 38, 153, 46, WS_CHILD | WS_TABSTOP | WS_BORDER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLineAngleOffsetTemplate);

CString LineAngleSlotName(int slot)
{
    switch (slot) {
    case 0: return LoadStr(22673, "Line - Pnt 1");
    case 1: return LoadStr(22674, "Line - Pnt 2");
    default: return LoadStr(22675, "Angle Offset");
    }
}

CString LineAnglePromptEnd(int slot)
{
    switch (slot) {
    case 0: return LoadStr(22677, "Pnt 1 on Line");
    case 1: return LoadStr(22678, "Pnt 2 on Line");
    default: return LoadStr(22679, "Angle Offset on Line");
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CLineAngleOffsetDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CLineAngleOffsetDlg::IdGrid, OnGridClick)
ON_BN_CLICKED(CLineAngleOffsetDlg::IdStore, OnStorePoint)
END_MESSAGE_MAP()

CLineAngleOffsetDlg::CLineAngleOffsetDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetObservation(nullptr, 1);
}

CLineAngleOffsetDlg::~CLineAngleOffsetDlg() = default;

void CLineAngleOffsetDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

// UpdateGrid, OnOK and OnStorePoint all ask here, so SetObservation can reopen a slot by clearing
// the one value tested for it.
bool CLineAngleOffsetDlg::IsSlotObserved(int slot) const
{
    // The line points need their distance; the offset direction only its
    // angles.
    if (slot == 2)
        return measuremode::HasValue(m_table.observations[2].horizontal_angle);
    return measuremode::HasValue(m_table.observations[slot].slope_distance);
}

// Does one of three things: reset 1 empties the table and puts the slot at -1; a null observation
// steps the slot back by one and keeps the shots; anything else is filed in the current slot.
void CLineAngleOffsetDlg::SetObservation(const cogo_obs_rec* observation, int reset)
{
    if (reset == 1) {
        m_currentSlot = -1;
        m_table.Reset();
        return;
    }
    if (observation == nullptr) {
        --m_currentSlot;
        return;
    }
    // After a reset the slot is -1, so the first shot lands in slot 0 even if UpdateGrid has not
    // chosen a row.
    if (m_currentSlot < 0 || m_currentSlot >= kSlots)
        m_currentSlot = 0;
    cogo_obs_rec& slot = m_table.observations[m_currentSlot];
    // A shot lacking either angle wipes the slot, so that an earlier shot in it is not taken for
    // the new one.
    if (!measuremode::HasValue(observation->horizontal_angle) || !measuremode::HasValue(observation->zenith_angle)) {
        slot.horizontal_angle = slot.zenith_angle = slot.slope_distance = cogo_no_value;
        return;
    }
    if (m_currentSlot < 2) {
        if (m_table.Observe(m_currentSlot, *observation) != 1)
            slot.slope_distance = cogo_no_value;
    } else {
        // The offset direction needs its angles only.
        slot = *observation;
        // This slot bypasses Observe, so its instrument height is recorded here; the note written
        // on storing reads it.
        m_table.instrumentHeights[2] = measuremode::CurrentInstrumentHeight();
    }
}

BOOL CLineAngleOffsetDlg::OnInitDialog()
{
    CString names[kSlots];
    for (int i = 0; i < kSlots; ++i)
        names[i] = LineAngleSlotName(i);
    measuremode::OpenLineMethodDialog(this, m_grid,
        { LoadStr(22663, "Line - Angle Offset"), LoadStr(22664, "Measure"), LoadStr(22665, "Store Pnt"),
            "Line_-_Angle_Offset.htm", 22667 },
        names, kSlots);
    UpdateGrid();
    measuremode::ClearMapGraphics();
    // Leaves the arranging of text and grid to the first OnPaint.
    m_layoutPending = 1;
    return TRUE;
}

void CLineAngleOffsetDlg::UpdateGrid()
{
    // The slot moves before the rows are shown, so the grid is drawn with the new slot as the
    // current one.
    m_currentSlot = m_table.Next(m_currentSlot);
    const int observed = m_table.ShowRows(m_grid, m_currentSlot, [this](int i) { return IsSlotObserved(i); });
    if (CToolButton* store = GetButton3())
        store->EnableWindow(observed == kSlots ? TRUE : FALSE);
}

void CLineAngleOffsetDlg::OnPaint()
{
    if (m_layoutPending == 1 || IsArrangeRequested()) {
        measuremode::LayOutTextAndGrid(this, IdText, m_grid, 10, 40, 50, 100);
        m_layoutPending = 0;
    }
    CXGDialog::OnPaint();
}

void CLineAngleOffsetDlg::OnGridClick(NMHDR* notify, LRESULT* result)
{
    measuremode::TakeGridClick(m_grid, notify, kSlots, &m_currentSlot, result);
}

void CLineAngleOffsetDlg::OnOK()
{
    measuremode::SetMapPrompt(LoadStr(22676, "Measure ") + LineAnglePromptEnd(m_currentSlot));
    // The third shot is taken with angles only, since it may aim at a corner where no prism can
    // stand.
    if (CMainFrame* frame = GetAppMainFrame())
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->SetLineAngleOffsetMeasureKind(
                m_currentSlot == 2 ? CT2DialogBar::MethodAnglesOnly : CT2DialogBar::MethodAngleDistance);
    measuremode::DrawLinePoints(
        IsSlotObserved(0) ? &m_table.points[0] : nullptr, IsSlotObserved(1) ? &m_table.points[1] : nullptr);
    CXGDialog::OnOK();
}

void CLineAngleOffsetDlg::OnCancel()
{
    SetObservation(nullptr, 1);
    CXGDialog::OnCancel();
}

// Needs all three slots and returns silently otherwise. The sight's azimuth is worked out first,
// then Solve crosses it with the line, and the result is stored together with notes of the shots
// behind it.
void CLineAngleOffsetDlg::OnStorePoint()
{
    CKestrelwickApp* app = GetApp();
    for (int i = 0; i < kSlots; ++i)
        if (!IsSlotObserved(i))
            return;
    if (app == nullptr)
        return;
    const CString failure = LoadStr(
        22681, "Unable to solve the intersecting point of the two lines. Please review the observations");
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    const cogo_point_rec* station = setup->GetStationCoords();
    cogo_point_rec solution;
    // The offset direction is the face-1 circle reading: on face 2 the
    // circle reads half a turn round from where the telescope points.
    cogo_obs_rec offsetShot = m_table.observations[2];
    // Only the local copy is turned to face 1; the notes below record the shot as it was taken.
    cogo_obs_to_face_one(&offsetShot);
    // The backsight azimuth minus its circle reading is the turn between circle and north. With a
    // backsight azimuth of 100, a reference reading of 20 and an offset reading of 50, the sight
    // runs at 100 - 20 + 50 = 130 degrees.
    const double sight = cogo_normalize_azimuth(
        setup->GetBacksightAzimuth() - setup->GetReferences().horizontal_angle + offsetShot.horizontal_angle);
    if (station == nullptr || Solve(m_table.points[0], m_table.points[1], *station, sight, &solution) != 1) {
        measuremode::ShowFailure(GetCaption(), failure);
        return;
    }
    const int stored
        = measuremode::StoreSolution(&solution, LoadStr(22680, "Line - Angle Offset"), [this](CRawFile* raw) {
              for (int i = 0; i < kSlots; ++i) {
                  const bool withDistance = measuremode::HasValue(m_table.observations[i].slope_distance);
                  CString label;
                  if (withDistance)
                      label.Format("Pnt %d of Line", i + 1);
                  else
                      label = "Angle Offset";
                  raw->WriteNote(
                      measuremode::ObservationNote(m_table.instrumentHeights[i], m_table.observations[i], label, withDistance));
              }
          });
    // When nothing was stored, the shots stay in the table and Store can be pressed again.
    if (stored != 1)
        return;
    SetObservation(nullptr, 1);
    UpdateGrid();
}

// Works on its arguments alone. With p1 at north 100, east 0, p2 at north 100, east 100 and the
// station at north 0, east 50, a sight of 0 meets the line at north 100, east 50. A sight of 180
// has the same crossing behind it and gives 0. Points in one place are refused first, as they give
// the line no azimuth.
int CLineAngleOffsetDlg::Solve(const cogo_point_rec& p1, const cogo_point_rec& p2, const cogo_point_rec& station,
    double sightAzimuth, cogo_point_rec* solution)
{
    cogo_point_init(solution);
    if (measuremode::SamePlace(p1, p2))
        return 0;
    cogo_point_rec second;
    cogo_point_init(&second);
    // The line's crossing with the sight's whole line may lie behind the
    // instrument: the telescope then points away from the line.
    if (cogo_intersect(&p1, &station, 1, solution, &second, cogo_azimuth(&p1, &p2), sightAzimuth) != 1
        || !measuremode::HasValue(solution->north) || !measuremode::HasValue(solution->east)
        || !measuremode::LiesAheadOnSight(station, sightAzimuth, *solution)) {
        // Clears the crossing already written, so a caller does not get a rejected point along
        // with the 0.
        cogo_point_init(solution);
        return 0;
    }
    solution->elevation = measuremode::LineElevation(p1, p2, *solution);
    return 1;
}
