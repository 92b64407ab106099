/*
 * Collects the points for a perpendicular foot over several runs of one modal dialog and stores
 * the computed point. SetObservation puts a shot into the current slot of m_table, or a chosen
 * database point into slot 2, and UpdateGrid shows the rows and enables storing once all three
 * points are there. OnOK and OnSelectPoint close the window without emptying m_table, so the same
 * object can be filled further and opened again. OnStorePoint passes the three points to Solve,
 * stores the result with raw file notes, and then empties the table for the next line.
 */
#include "measure/CLinePerpPointDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_values.h"
#include "measure/MeasureModeSupport.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

namespace {

// The template holds no store button; UpdateGrid gets that one from the base dialog through
// GetButton3.
DialogTemplate MakeLinePerpPointTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CLinePerpPointDlg::IDD);
    t.cx = 214;
    t.cy = 154;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static",
        "Highlight a point and press the measure button to record an observation. The perpendicular point can "
        "either be observed or selected from the points database.",
        CLinePerpPointDlg::IdText, 4, 16, 206, 28, SS_LEFT);
    t.AddItem("MFCGridCtrl", "", CLinePerpPointDlg::IdGrid, 1, 46, 212, 62, WS_CHILD | WS_TABSTOP | WS_BORDER);
    t.AddItem("Button", "Select Perpendicular Pnt", CLinePerpPointDlg::IdSelect, 4, 112, 96, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", CLinePerpPointDlg::IdPointId, 104, 112, 56, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLinePerpPointTemplate);

// Slots 0 and 1 are the line points; any other value gets the perpendicular wording. OnOK puts
// "Measure " in front, so slot 1 gives "Measure Pnt 2 on Line".
CString PerpSlotPromptEnd(int slot)
{
    switch (slot) {
    case 0: return LoadStr(22945, "Pnt 1 on Line");
    case 1: return LoadStr(22946, "Pnt 2 on Line");
    default: return LoadStr(22947, "Perpendicular Pnt");
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CLinePerpPointDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CLinePerpPointDlg::IdGrid, OnGridClick)
ON_BN_CLICKED(CLinePerpPointDlg::IdStore, OnStorePoint)
ON_BN_CLICKED(CLinePerpPointDlg::IdSelect, OnSelectPoint)
ON_EN_KILLFOCUS(CLinePerpPointDlg::IdPointId, OnPointIdChanged)
END_MESSAGE_MAP()

CLinePerpPointDlg::CLinePerpPointDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetObservation(nullptr, nullptr, 1);
}

CLinePerpPointDlg::~CLinePerpPointDlg() = default;

void CLinePerpPointDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdPointId, m_pointIdText);
}

// A slot counts as observed only when both angles and the slope distance have values. The index is
// not checked, so it must lie from 0 to kSlots - 1.
bool CLinePerpPointDlg::IsSlotObserved(int slot) const
{
    const cogo_obs_rec& o = m_table.observations[slot];
    return measuremode::HasValue(o.horizontal_angle) && measuremode::HasValue(o.zenith_angle)
        && measuremode::HasValue(o.slope_distance);
}

bool CLinePerpPointDlg::HasThirdPoint() const
{
    // A database point needs both an ID and a north value. A failed lookup leaves neither test to
    // an old point, because OnPointIdChanged initialises the point first.
    return IsSlotObserved(2) || (m_table.points[2].id[0] != '\0' && measuremode::HasValue(m_table.points[2].north));
}

void CLinePerpPointDlg::SetObservation(const cogo_obs_rec* observation, const CCgPoint* point, int reset)
{
    // Clearing these three values is enough to make IsSlotObserved report the row as empty.
    auto unset = [](cogo_obs_rec& o) { o.horizontal_angle = o.zenith_angle = o.slope_distance = cogo_no_value; };
    // A reset wins over the other two arguments, which are then ignored.
    if (reset == 1) {
        m_currentSlot = 0;
        m_table.Reset();
        return;
    }
    if (observation != nullptr) {
        if (m_currentSlot < 0 || m_currentSlot >= kSlots)
            m_currentSlot = 0;
        if (m_table.Observe(m_currentSlot, *observation) != 1) {
            // Not accepted: the row stays selected and empty, and a point
            // taken from the database stays.
            unset(m_table.observations[m_currentSlot]);
            return;
        }
        m_currentSlot = m_table.Next(m_currentSlot);
        return;
    }
    if (point != nullptr) {
        // The point is initialised before the copy so that nothing of the former third point can
        // remain. The observation is then cleared, because UpdateGrid and OnStorePoint both prefer
        // an observation to the database point.
        cogo_point_init(&m_table.points[2]);
        point->ToCogoPoint(&m_table.points[2]);
        unset(m_table.observations[2]);
    }
}

BOOL CLinePerpPointDlg::OnInitDialog()
{
    const CString names[kSlots]
        = { LoadStr(22941, "Line - Pnt 1"), LoadStr(22942, "Line - Pnt 2"), LoadStr(22943, "Perp Pnt") };
    measuremode::OpenLineMethodDialog(this, m_grid,
        { LoadStr(22930, "Line - Perpendicular Point"), LoadStr(22931, "Measure"), LoadStr(22932, "Store Pnt"),
            "Line_-_Perpendicular_Point.htm", 22935 },
        names, kSlots);
    m_pointIdBox.SubclassDlgItem(IdPointId, this);
    m_selectButton.SubclassDlgItem(IdSelect, this);
    m_selectButton.Configure(this, IdSelect, 633, LoadStr(22934, "Select Perpendicular Point"), FALSE, FALSE, 0, FALSE);
    m_pointIdBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    UpdateGrid();
    measuremode::ClearMapGraphics();
    // Each opening creates the controls at their template positions again, so the one-time shift
    // in OnPaint has to be allowed anew.
    m_controlsMoved = 0;
    m_layoutPending = 1;
    return TRUE;
}

void CLinePerpPointDlg::UpdateGrid()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // The database point is counted separately from the observed rows. The ID text is left empty
    // when slot 2 is observed, so the third point never counts twice: two observed line points and
    // a database ID give 2 + 1 = 3, which enables the store button.
    int present = m_table.ShowRows(m_grid, m_currentSlot, [this](int i) { return IsSlotObserved(i); });
    m_pointIdText = IsSlotObserved(2) ? CString() : CString(m_table.points[2].id);
    if (!m_pointIdText.IsEmpty())
        ++present;
    UpdateData(FALSE);
    if (CToolButton* store = GetButton3())
        store->EnableWindow(present == kSlots ? TRUE : FALSE);
}

// Rebuilds the third slot from the typed ID alone. An empty or unknown ID leaves an initialised
// point, so UpdateGrid clears the box and disables storing.
void CLinePerpPointDlg::OnPointIdChanged()
{
    UpdateData(TRUE);
    CString id = m_pointIdText;
    id.Trim();
    CPointDatabase* points = GetAppPointDatabase();
    CCgPoint* found = points != nullptr && !id.IsEmpty() ? points->FindPoint(id.c_str()) : nullptr;
    cogo_point_init(&m_table.points[2]);
    if (found != nullptr)
        found->ToCogoPoint(&m_table.points[2]);
    m_table.observations[2].horizontal_angle = m_table.observations[2].zenith_angle = m_table.observations[2].slope_distance = cogo_no_value;
    UpdateGrid();
}

void CLinePerpPointDlg::ShowLine()
{
    const bool first = measuremode::HasValue(m_table.observations[0].slope_distance);
    const bool second = measuremode::HasValue(m_table.observations[1].slope_distance);
    // A null pointer stands for a line point that has not been measured yet.
    measuremode::DrawLinePoints(first ? &m_table.points[0] : nullptr, second ? &m_table.points[1] : nullptr);
}

void CLinePerpPointDlg::OnSelectPoint()
{
    ShowLine();
    // The separate result tells the caller to let the user choose a point, which comes back
    // through SetObservation. The line observations stay in m_table meanwhile.
    EndDialog(kResultSelect);
}

void CLinePerpPointDlg::OnPaint()
{
    if ((m_layoutPending == 1 || IsArrangeRequested()) && GetSafeHwnd() != nullptr) {
        if (measuremode::IsWideScreen()) {
            measuremode::LayOutTextAndGrid(this, IdText, m_grid, 5, 40, 50, 99);
        } else {
            measuremode::LayOutTextAndGrid(this, IdText, m_grid, 5, 60, 65, 99);
            // The shift is relative to where the controls stand, so it may run only once per
            // window. A second arrangement would otherwise move a control from 200 to 220 and then
            // to 240.
            if (m_controlsMoved == 0) {
                for (UINT id : { IdSelect, IdPointId }) {
                    if (CWnd* control = GetDlgItem(id)) {
                        CRect r;
                        control->GetWindowRect(&r);
                        ScreenToClient(&r);
                        control->SetWindowPos(nullptr, r.left, r.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    }
                }
                m_controlsMoved = 1;
            }
        }
        m_layoutPending = 0;
    }
    CXGDialog::OnPaint();
}

void CLinePerpPointDlg::OnGridClick(NMHDR* notify, LRESULT* result)
{
    measuremode::TakeGridClick(m_grid, notify, kSlots, &m_currentSlot, result);
}

void CLinePerpPointDlg::OnOK()
{
    measuremode::SetMapPrompt(LoadStr(22944, "Measure ") + PerpSlotPromptEnd(m_currentSlot));
    ShowLine();
    CXGDialog::OnOK();
}

void CLinePerpPointDlg::OnCancel()
{
    SetObservation(nullptr, nullptr, 1);
    CXGDialog::OnCancel();
}

void CLinePerpPointDlg::OnStorePoint()
{
    // The same three points that enable the button are checked again before anything is solved or
    // written.
    if (!IsSlotObserved(0) || !IsSlotObserved(1) || !HasThirdPoint())
        return;
    const CString failure = LoadStr(
        22951, "Unable to solve the intersecting point of the two lines. Please review the observations");
    cogo_point_rec solution;
    if (Solve(m_table.points[0], m_table.points[1], m_table.points[2], &solution) != 1) {
        measuremode::ShowFailure(GetCaption(), failure);
        return;
    }
    const int stored
        = measuremode::StoreSolution(&solution, LoadStr(22948, "Line - Perpendicular Point"), [this](CRawFile* raw) {
              for (int i = 0; i < kSlots; ++i) {
                  CString label;
                  if (i < 2)
                      label.Format(LoadFormatStr(22949, "Pnt %d of Line"), i + 1);
                  else
                      label = LoadStr(22950, "Perpendicular Pnt");
                  // Slots 0 and 1 were checked above, so only the third point can take the other
                  // branch: without a shot to note, its database coordinates are written instead.
                  if (measuremode::HasValue(m_table.observations[i].slope_distance)) {
                      raw->WriteNote(measuremode::ObservationNote(m_table.instrumentHeights[i], m_table.observations[i], label));
                  } else {
                      const cogo_point_rec& p = m_table.points[i];
                      CString note;
                      note.Format("SP,PN%s,N %.4f,E %.4f,EL%.4f,--%s", p.id, cogo_shown_value(p.north, 4),
                          cogo_shown_value(p.east, 4), cogo_shown_value(p.elevation, 4), label.c_str());
                      raw->WriteNote(note);
                  }
              }
          });
    // A point that was not stored keeps its observations, so the user can try again without
    // measuring anew.
    if (stored != 1)
        return;
    SetObservation(nullptr, nullptr, 1);
    UpdateGrid();
}

// Intersects the line through p1 with a line through p3 at right angles to it. With p1 at N 0 E 0,
// p2 at N 0 E 100 and p3 at N 30 E 40, the azimuths are 90 and 180 and the foot is N 0 E 40.
int CLinePerpPointDlg::Solve(
    const cogo_point_rec& p1, const cogo_point_rec& p2, const cogo_point_rec& p3, cogo_point_rec* solution)
{
    cogo_point_init(solution);
    // Two points in one place give no direction for the line.
    if (measuremode::SamePlace(p1, p2))
        return 0;
    const double a = cogo_azimuth(&p1, &p2);
    int found = 0;
    if (measuremode::SamePlace(p1, p3)) {
        // The third point on the first line point is its own foot.
        solution->north = p1.north;
        solution->east = p1.east;
        std::snprintf(solution->code, sizeof solution->code, "%s", "Inter Pt");
        found = 1;
    } else {
        cogo_point_rec second;
        cogo_point_init(&second);
        found = cogo_intersect(&p1, &p3, 1, solution, &second, a, cogo_normalize_azimuth(a + 90.0));
    }
    // The solution is cleared on failure so that the caller never gets half a point.
    if (found != 1 || !measuremode::HasValue(solution->north) || !measuremode::HasValue(solution->east)) {
        cogo_point_init(solution);
        return 0;
    }
    // The grade is taken at the foot, so its north and east must be known first.
    solution->elevation = measuremode::LineElevation(p1, p2, *solution);
    return 1;
}
