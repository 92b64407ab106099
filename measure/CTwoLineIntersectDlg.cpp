/*
 * Gathers four observed points, two on each of two lines, and stores the point where the lines
 * cross. SetObservation files an observation under m_currentSlot in m_table, UpdateGrid moves that
 * slot on and shows the rows, and OnOK closes the dialog for the next measurement. The table and
 * the slot are members, so they outlast the window between measurements; cancelling or a
 * successful store empties them. OnStorePoint needs all four slots filled before it hands the
 * points to Solve.
 */
#include "measure/CTwoLineIntersectDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_values.h"
#include "measure/MeasureModeSupport.h"
#include "records/CRawFile.h"

namespace {

DialogTemplate MakeTwoLineIntersectTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CTwoLineIntersectDlg::IDD);
    t.cx = 155;
    t.cy = 86;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Highlight a point and press the measure button to record an observation.",
        CTwoLineIntersectDlg::IdText, 4, 16, 147, 20, SS_LEFT);
    t.AddItem("MFCGridCtrl", "", CTwoLineIntersectDlg::IdGrid, 1, 38, 153, 46, WS_CHILD | WS_TABSTOP | WS_BORDER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTwoLineIntersectTemplate);

CString TwoLineSlotName(int slot)
{
    switch (slot) {
    case 0: return LoadStr(22897, "Line 1 - Pnt 1");
    case 1: return LoadStr(22898, "Line 1 - Pnt 2");
    case 2: return LoadStr(22899, "Line 2 - Pnt 1");
    default: return LoadStr(22900, "Line 2 - Pnt 2");
    }
}

CString TwoLinePromptEnd(int slot)
{
    switch (slot) {
    case 0: return LoadStr(22902, "Pnt 1 on Line 1");
    case 1: return LoadStr(22903, "Pnt 2 on Line 1");
    case 2: return LoadStr(22904, "Pnt 1 on Line 2");
    default: return LoadStr(22905, "Pnt 2 on Line 2");
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CTwoLineIntersectDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CTwoLineIntersectDlg::IdGrid, OnGridClick)
ON_BN_CLICKED(CTwoLineIntersectDlg::IdStore, OnStorePoint)
END_MESSAGE_MAP()

CTwoLineIntersectDlg::CTwoLineIntersectDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetObservation(nullptr, 1);
}

CTwoLineIntersectDlg::~CTwoLineIntersectDlg() = default;

void CTwoLineIntersectDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

bool CTwoLineIntersectDlg::IsSlotObserved(int slot) const
{
    // The slope distance doubles as the mark of a filled row, which is why SetObservation blanks
    // it when no point could be worked out.
    return measuremode::HasValue(m_table.observations[slot].slope_distance);
}

void CTwoLineIntersectDlg::SetObservation(const cogo_obs_rec* observation, int reset)
{
    // Reset is tested before the null check: the constructor, OnCancel and OnStorePoint pass null
    // together with reset 1 and need the rows emptied, not the slot moved back.
    if (reset == 1) {
        m_currentSlot = -1;
        m_table.Reset();
        return;
    }
    if (observation == nullptr) {
        // The next opening advances the highlight: step back so it lands on
        // the same row.
        --m_currentSlot;
        return;
    }
    // A reset leaves the slot at -1, so an observation that arrives before UpdateGrid has chosen a
    // row goes into slot 0.
    if (m_currentSlot < 0 || m_currentSlot >= kSlots)
        m_currentSlot = 0;
    // A slot counts only with a point: an observation without angles or
    // without a distance leaves its row empty.
    if (m_table.Observe(m_currentSlot, *observation) != 1)
        m_table.observations[m_currentSlot].slope_distance = cogo_no_value;
}

BOOL CTwoLineIntersectDlg::OnInitDialog()
{
    CString names[kSlots];
    for (int i = 0; i < kSlots; ++i)
        names[i] = TwoLineSlotName(i);
    measuremode::OpenLineMethodDialog(this, m_grid,
        { LoadStr(22887, "Two Line Intersection"), LoadStr(22888, "Measure"), LoadStr(22889, "Store Pnt"),
            "Two_Line_Intersection.htm", 22891 },
        names, kSlots);
    UpdateGrid();
    measuremode::ClearMapGraphics();
    // Makes the first OnPaint lay out the text and grid; it then clears the flag, so later paints
    // skip the work unless an arrange is requested.
    m_layoutPending = 1;
    return TRUE;
}

void CTwoLineIntersectDlg::UpdateGrid()
{
    // This can move the current slot, so the method is more than a redraw. The step back in
    // SetObservation relies on it.
    m_currentSlot = m_table.Next(m_currentSlot);
    const int observed = m_table.ShowRows(m_grid, m_currentSlot, [this](int i) { return IsSlotObserved(i); });
    if (CToolButton* store = GetButton3())
        store->EnableWindow(observed == kSlots ? TRUE : FALSE);
}

void CTwoLineIntersectDlg::OnPaint()
{
    if (m_layoutPending == 1 || IsArrangeRequested()) {
        measuremode::LayOutTextAndGrid(this, IdText, m_grid, 10, 40, 50, 120);
        m_layoutPending = 0;
    }
    CXGDialog::OnPaint();
}

void CTwoLineIntersectDlg::OnGridClick(NMHDR* notify, LRESULT* result)
{
    measuremode::TakeGridClick(m_grid, notify, kSlots, &m_currentSlot, result);
}

void CTwoLineIntersectDlg::OnOK()
{
    measuremode::SetMapPrompt(LoadStr(22901, "Measure ") + TwoLinePromptEnd(m_currentSlot));
    for (int line = 0; line < 2; ++line) {
        const int a = 2 * line;
        measuremode::DrawLinePoints(IsSlotObserved(a) ? &m_table.points[a] : nullptr,
            IsSlotObserved(a + 1) ? &m_table.points[a + 1] : nullptr);
    }
    CXGDialog::OnOK();
}

void CTwoLineIntersectDlg::OnCancel()
{
    SetObservation(nullptr, 1);
    CXGDialog::OnCancel();
}

void CTwoLineIntersectDlg::OnStorePoint()
{
    for (int i = 0; i < kSlots; ++i)
        if (!IsSlotObserved(i))
            return;
    const CString failure = LoadStr(
        22907, "Unable to solve the intersecting point of the two lines. Please review the observations");
    cogo_point_rec solution;
    // A failed solve returns with the rows untouched, so a single doubtful point can be measured
    // again.
    if (Solve(m_table.points, &solution) != 1) {
        measuremode::ShowFailure(GetCaption(), failure);
        return;
    }
    const int stored = measuremode::StoreSolution(
        &solution, LoadStr(22906, "Two Line Intersection"), [this](CRawFile* raw) {
            for (int i = 0; i < kSlots; ++i) {
                CString label;
                label.Format("Pnt %d of Line %d", i % 2 + 1, i / 2 + 1);
                raw->WriteNote(measuremode::ObservationNote(m_table.instrumentHeights[i], m_table.observations[i], label));
            }
        });
    // The rows are emptied only once the point is stored; otherwise the four observations stay for
    // another try.
    if (stored != 1)
        return;
    SetObservation(nullptr, 1);
    UpdateGrid();
}

int CTwoLineIntersectDlg::Solve(const cogo_point_rec points[kSlots], cogo_point_rec* solution)
{
    // Initialised first, so that an early return leaves no old coordinates in the caller's point.
    cogo_point_init(solution);
    // A line whose two points stand in one place has no direction.
    if (measuremode::SamePlace(points[0], points[1]) || measuremode::SamePlace(points[2], points[3]))
        return 0;
    const double a1 = cogo_azimuth(&points[0], &points[1]);
    // The second line starts from point 3 in the cogo_intersect call, so its azimuth is taken from
    // 3 towards 2. Base point and azimuth have to be changed together.
    const double a2 = cogo_azimuth(&points[3], &points[2]);
    cogo_point_rec second;
    cogo_point_init(&second);
    if (cogo_intersect(&points[0], &points[3], 1, solution, &second, a1, a2) != 1
        || !measuremode::HasValue(solution->north) || !measuremode::HasValue(solution->east)) {
        cogo_point_init(solution);
        return 0;
    }
    const double z1 = measuremode::LineElevation(points[0], points[1], *solution);
    const double z2 = measuremode::LineElevation(points[2], points[3], *solution);
    // Grades of 100.0 and 100.4 give the corner 100.2. If only one line yields a grade, that one
    // is used alone. If neither does, z2 carries the missing value through and the solve still
    // succeeds, with a horizontal position only.
    if (measuremode::HasValue(z1) && measuremode::HasValue(z2))
        solution->elevation = (z1 + z2) / 2.0;
    else
        solution->elevation = measuremode::HasValue(z1) ? z1 : z2;
    return 1;
}
