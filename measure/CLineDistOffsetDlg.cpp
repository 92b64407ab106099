/*
 * Computes a point from two shots on a line and three offsets measured from the first: along the
 * line, square to it and in height. Each offset is kept as a size in m_offsets and a sign of 1 or
 * -1 in m_sides, both indexed horizontal, perpendicular, elevation; the boxes change the size and
 * the side buttons the sign. SetObservation files the shots, and UpdateControls writes the state
 * back to the window and, when asked, moves to the next row. OnStorePoint reads the boxes once
 * more, lets Solve find the point and starts afresh after storing.
 */
#include "measure/CLineDistOffsetDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "measure/MeasureModeSupport.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace {

DialogTemplate MakeLineDistOffsetTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CLineDistOffsetDlg::IDD);
    t.cx = 181;
    t.cy = 140;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static",
        "Highlight a point on the line and press the measure button to record an observation. All offsets are "
        "respect to Point 1.",
        CLineDistOffsetDlg::IdText, 4, 16, 173, 20, SS_LEFT);
    t.AddItem("MFCGridCtrl", "", CLineDistOffsetDlg::IdGrid, 1, 38, 179, 40, WS_CHILD | WS_TABSTOP | WS_BORDER);
    // The rows stand 17 units apart from y = 80, so the third ends at 114 + 14 = 128 of the
    // dialog's 140. The button texts are only a start; UpdateControls replaces them according to
    // the sides.
    const struct {
        const char* text;
        UINT button;
        UINT box;
    } rows[] = { { "Horz Offset Right", CLineDistOffsetDlg::IdHorizontalSide, CLineDistOffsetDlg::IdHorizontal },
        { "Perp Offset Out", CLineDistOffsetDlg::IdPerpendicularSide, CLineDistOffsetDlg::IdPerpendicular },
        { "Elev Offset Up", CLineDistOffsetDlg::IdElevationSide, CLineDistOffsetDlg::IdElevation } };
    int y = 80;
    for (const auto& row : rows) {
        t.AddItem("Button", row.text, row.button, 4, y, 110, 14, BS_PUSHBUTTON | WS_TABSTOP);
        t.AddItem("Edit", "", row.box, 118, y, 59, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        y += 17;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLineDistOffsetTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CLineDistOffsetDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CLineDistOffsetDlg::IdGrid, OnGridClick)
ON_BN_CLICKED(CLineDistOffsetDlg::IdStore, OnStorePoint)
ON_EN_KILLFOCUS(CLineDistOffsetDlg::IdHorizontal, OnHorizontalChanged)
ON_EN_KILLFOCUS(CLineDistOffsetDlg::IdPerpendicular, OnPerpendicularChanged)
ON_EN_KILLFOCUS(CLineDistOffsetDlg::IdElevation, OnElevationChanged)
ON_BN_CLICKED(CLineDistOffsetDlg::IdHorizontalSide, OnHorizontalSide)
ON_BN_CLICKED(CLineDistOffsetDlg::IdPerpendicularSide, OnPerpendicularSide)
ON_BN_CLICKED(CLineDistOffsetDlg::IdElevationSide, OnElevationSide)
END_MESSAGE_MAP()

CLineDistOffsetDlg::CLineDistOffsetDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetObservation(nullptr, 1);
}

CLineDistOffsetDlg::~CLineDistOffsetDlg() = default;

// Carries plain text only. ReadOffset and UpdateControls convert it, because distances go through
// the unit settings.
void CLineDistOffsetDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdElevation, m_elevationText);
    DDX_Text(dx, IdHorizontal, m_horizontalText);
    DDX_Text(dx, IdPerpendicular, m_perpendicularText);
}

bool CLineDistOffsetDlg::IsSlotObserved(int slot) const
{
    return measuremode::HasValue(m_table.observations[slot].slope_distance);
}

// A side of 1 means right of point 1, away from the instrument and up, matching the texts
// UpdateControls picks.
void CLineDistOffsetDlg::ResetOffsets()
{
    for (int i = 0; i < 3; ++i) {
        m_offsets[i] = 0.0;
        m_sides[i] = 1.0;
    }
}

// Only a reset clears the offsets. A null observation, which steps the slot back, and a new shot
// both leave typed offsets alone.
void CLineDistOffsetDlg::SetObservation(const cogo_obs_rec* observation, int reset)
{
    if (reset == 1) {
        m_currentSlot = -1;
        m_table.Reset();
        ResetOffsets();
        return;
    }
    if (observation == nullptr) {
        --m_currentSlot;
        return;
    }
    if (m_currentSlot < 0 || m_currentSlot >= kSlots)
        m_currentSlot = 0;
    // Without its distance the slot counts as not observed, which keeps Store disabled.
    if (m_table.Observe(m_currentSlot, *observation) != 1)
        m_table.observations[m_currentSlot].slope_distance = cogo_no_value;
}

BOOL CLineDistOffsetDlg::OnInitDialog()
{
    const CString names[kSlots] = { LoadStr(22815, "Line - Pnt 1"), LoadStr(22816, "Line - Pnt 2") };
    measuremode::OpenLineMethodDialog(this, m_grid,
        { LoadStr(22802, "Line - Distance Offset"), LoadStr(22803, "Measure"), LoadStr(22804, "Store Pnt"),
            "Line_-_Distance_Offset.htm", 22809 },
        names, kSlots);
    m_perpendicularBox.SubclassDlgItem(IdPerpendicular, this);
    m_horizontalBox.SubclassDlgItem(IdHorizontal, this);
    m_elevationBox.SubclassDlgItem(IdElevation, this);
    m_perpendicularButton.SubclassDlgItem(IdPerpendicularSide, this);
    m_horizontalButton.SubclassDlgItem(IdHorizontalSide, this);
    m_elevationButton.SubclassDlgItem(IdElevationSide, this);
    m_horizontalButton.Configure(
        this, IdHorizontalSide, 0, LoadStr(22806, "Horizontal Offset"), FALSE, FALSE, 0, FALSE);
    m_perpendicularButton.Configure(
        this, IdPerpendicularSide, 0, LoadStr(22807, "Perpendicular Offset"), FALSE, FALSE, 0, FALSE);
    m_elevationButton.Configure(
        this, IdElevationSide, 0, LoadStr(22808, "Elevation Offset"), FALSE, FALSE, 0, FALSE);
    for (CPointIdEdit* box : { &m_perpendicularBox, &m_horizontalBox, &m_elevationBox })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    UpdateControls(1);
    measuremode::ClearMapGraphics();
    // The window has just been created with its controls at their template places, so the downward
    // move in OnPaint is due again.
    m_controlsMoved = 0;
    m_layoutPending = 1;
    return TRUE;
}

// With 1 it moves to the next row and redraws the grid; with 0 it refreshes only the offset
// buttons and boxes, so editing an offset does not change which point is measured next. All three
// boxes are rewritten from m_offsets, so text not yet read by ReadOffset would be lost.
void CLineDistOffsetDlg::UpdateControls(int withGrid)
{
    // The next row is chosen whether or not the window is open.
    if (withGrid == 1)
        m_currentSlot = m_table.Next(m_currentSlot);
    if (GetSafeHwnd() == nullptr)
        return;
    m_horizontalButton.SetWindowText(m_sides[0] != 1.0 ? LoadStr(22818, "Horz Offset Left of Pnt 1")
                                                       : LoadStr(22817, "Horz Offset Right of Pnt 1"));
    m_perpendicularButton.SetWindowText(m_sides[1] != 1.0 ? LoadStr(22820, "Perp Offset Towards Inst")
                                                          : LoadStr(22819, "Perp Offset Away From Inst"));
    m_elevationButton.SetWindowText(
        m_sides[2] != 1.0 ? LoadStr(22822, "Elev Offset Down") : LoadStr(22821, "Elev Offset Up"));
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr) {
        m_horizontalText = units->FormatDistance(m_offsets[0], 0, 0, 0, -1);
        m_perpendicularText = units->FormatDistance(m_offsets[1], 0, 0, 0, -1);
        m_elevationText = units->FormatDistance(m_offsets[2], 0, 0, 0, -1);
    }
    UpdateData(FALSE);
    if (withGrid != 1)
        return;
    const int observed = m_table.ShowRows(m_grid, m_currentSlot, [this](int i) { return IsSlotObserved(i); });
    if (CToolButton* store = GetButton3())
        store->EnableWindow(observed == kSlots ? TRUE : FALSE);
}

// Takes one box into m_offsets. Typing -2.5 while the button says Right stores 2.5 and leaves the
// side at right.
void CLineDistOffsetDlg::ReadOffset(int which, UINT id)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // A box left unedited shows the offset rounded to the display
    // precision: the offset stays as it was typed.
    if (units != nullptr
        && !CPointIdEdit::IsEdited(GetDlgItem(id), units->FormatDistance(m_offsets[which], 0, 0, 0, -1)))
        return;
    // Fetches the texts of all three boxes, but only the one named by id is converted.
    UpdateData(TRUE);
    const CString& text = id == IdHorizontal ? m_horizontalText : id == IdPerpendicular ? m_perpendicularText
                                                                                        : m_elevationText;
    const double value = units != nullptr ? units->ParseDistance(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
    // An empty box reads 0; text that is no distance keeps the value the box
    // had (the parser has said why). The side buttons alone give the sign.
    if (measuremode::HasValue(value))
        m_offsets[which] = std::fabs(value);
}

// Called before a side is flipped and before storing, so that text still being typed in any box
// counts and is not overwritten by UpdateControls.
void CLineDistOffsetDlg::ReadAllOffsets()
{
    ReadOffset(0, IdHorizontal);
    ReadOffset(1, IdPerpendicular);
    ReadOffset(2, IdElevation);
}

void CLineDistOffsetDlg::OnHorizontalChanged()
{
    ReadOffset(0, IdHorizontal);
    UpdateControls(0);
}

void CLineDistOffsetDlg::OnPerpendicularChanged()
{
    ReadOffset(1, IdPerpendicular);
    UpdateControls(0);
}

void CLineDistOffsetDlg::OnElevationChanged()
{
    ReadOffset(2, IdElevation);
    UpdateControls(0);
}

// The boxes are read before the sign flips. The size stays, so an offset of 2 to the right becomes
// 2 to the left, and pressing again brings it back.
void CLineDistOffsetDlg::OnHorizontalSide()
{
    ReadAllOffsets();
    m_sides[0] = -m_sides[0];
    UpdateControls(0);
}

void CLineDistOffsetDlg::OnPerpendicularSide()
{
    ReadAllOffsets();
    m_sides[1] = -m_sides[1];
    UpdateControls(0);
}

void CLineDistOffsetDlg::OnElevationSide()
{
    ReadAllOffsets();
    m_sides[2] = -m_sides[2];
    UpdateControls(0);
}

// Arranges the window when it is first painted or when asked to. A wide screen leaves the offset
// controls where the template put them; otherwise they move down to make room for the taller grid.
void CLineDistOffsetDlg::OnPaint()
{
    if ((m_layoutPending == 1 || IsArrangeRequested()) && GetSafeHwnd() != nullptr) {
        const bool wide = measuremode::IsWideScreen();
        if (wide) {
            measuremode::LayOutTextAndGrid(this, IdText, m_grid, 2, 27, 30, 78);
        } else {
            measuremode::LayOutTextAndGrid(this, IdText, m_grid, 5, 40, 50, 80);
            // The move is relative to the present position, so it may happen once per window: a
            // second pass would put the controls 52 pixels down instead of 26.
            if (m_controlsMoved == 0) {
                for (UINT id : { IdHorizontalSide, IdPerpendicularSide, IdElevationSide, IdHorizontal,
                         IdPerpendicular, IdElevation }) {
                    if (CWnd* control = GetDlgItem(id)) {
                        CRect r;
                        control->GetWindowRect(&r);
                        // GetWindowRect gives screen coordinates, while SetWindowPos places a
                        // child in those of its parent.
                        ScreenToClient(&r);
                        control->SetWindowPos(nullptr, r.left, r.top + 26, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    }
                }
                m_controlsMoved = 1;
            }
        }
        m_layoutPending = 0;
    }
    CXGDialog::OnPaint();
}

void CLineDistOffsetDlg::OnGridClick(NMHDR* notify, LRESULT* result)
{
    measuremode::TakeGridClick(m_grid, notify, kSlots, &m_currentSlot, result);
}

void CLineDistOffsetDlg::OnOK()
{
    // Any slot other than 1 asks for point 1.
    measuremode::SetMapPrompt(LoadStr(22823, "Measure ")
        + (m_currentSlot == 1 ? LoadStr(22825, "Pnt 2 on Line") : LoadStr(22824, "Pnt 1 on Line")));
    measuremode::DrawLinePoints(
        IsSlotObserved(0) ? &m_table.points[0] : nullptr, IsSlotObserved(1) ? &m_table.points[1] : nullptr);
    CXGDialog::OnOK();
}

void CLineDistOffsetDlg::OnCancel()
{
    SetObservation(nullptr, 1);
    CXGDialog::OnCancel();
}

// Right and left are meant as seen from the instrument, so the order of the two circle readings
// decides which way along the line is right. Take p1 at north 100, east 0 and p2 at north 100,
// east 10, seen from the south. Offsets of 2 right and 3 away go along azimuth 90 to east 2, then
// along azimuth 0 to north 103.
int CLineDistOffsetDlg::Solve(const cogo_point_rec& p1, const cogo_point_rec& p2, double angle1, double angle2,
    const double offsets[3], const double sides[3], cogo_point_rec* solution)
{
    cogo_point_init(solution);
    if (measuremode::SamePlace(p1, p2))
        return 0;
    // Tells whether point 2 lies to the right of point 1 for someone at the instrument.
    const bool clockwise = cogo_angle_difference(angle1, angle2) >= 0.0;
    double along = cogo_azimuth(&p1, &p2);
    // After this, along points to the chosen side. It runs from p1 to p2 when p2 lies on that side
    // and the other way when it does not.
    if ((clockwise && sides[0] != 1.0) || (!clockwise && sides[0] == 1.0))
        along = cogo_azimuth(&p2, &p1);
    cogo_point_rec step;
    cogo_point_init(&step);
    if (cogo_point_by_bearing(&p1, along, offsets[0], &step) != 1)
        return 0;
    // Away from the instrument is a quarter turn left of a direction pointing right, and a quarter
    // turn right of one pointing left. With along 90 and Right that is 0; with along 270 and Left
    // it is 360, the same direction. A side of -1 turns it round towards the instrument.
    const double cross = along + sides[1] * (sides[0] == 1.0 ? -90.0 : 90.0);
    if (cogo_point_by_bearing(&step, cogo_normalize_azimuth(cross), offsets[1], solution) != 1)
        return 0;
    const double grade = measuremode::LineElevation(p1, p2, *solution);
    // The height offset is applied to the line's own elevation: a grade of 50 with 0.5 down gives
    // 49.5. Without a grade the point gets no elevation, not one made of the offset alone.
    solution->elevation = measuremode::HasValue(grade) ? grade + offsets[2] * sides[2] : cogo_no_value;
    return 1;
}

// Reads the boxes only while there is a window, then returns silently unless both points are
// observed.
void CLineDistOffsetDlg::OnStorePoint()
{
    if (GetSafeHwnd() != nullptr)
        ReadAllOffsets();
    for (int i = 0; i < kSlots; ++i)
        if (!IsSlotObserved(i))
            return;
    cogo_point_rec solution;
    // Which way the line runs from the instrument is told by the two circle
    // readings in their face-1 forms: shots on different faces would
    // otherwise compare half a turn apart.
    cogo_obs_rec first = m_table.observations[0];
    cogo_obs_rec second = m_table.observations[1];
    // Copies are turned, so the notes still show the readings as they were taken.
    cogo_obs_to_face_one(&first);
    cogo_obs_to_face_one(&second);
    if (Solve(m_table.points[0], m_table.points[1], first.horizontal_angle, second.horizontal_angle, m_offsets, m_sides,
            &solution)
        != 1) {
        measuremode::ShowFailure(GetCaption(),
            LoadStr(26300, "The two points of the line are at the same place. Please review the observations"));
        return;
    }
    const int stored
        = measuremode::StoreSolution(&solution, LoadStr(22826, "Line - Distance Offset"), [this](CRawFile* raw) {
              for (int i = 0; i < kSlots; ++i) {
                  CString label;
                  label.Format("Pnt %d of Line", i + 1);
                  raw->WriteNote(measuremode::ObservationNote(m_table.instrumentHeights[i], m_table.observations[i], label));
              }
              const struct {
                  UINT id;
                  const char* format;
              } notes[3] = { { 22827, "Horizontal Offset: %.3f" }, { 22828, "Perpendicular Offset: %.3f" },
                  { 22829, "Elevation Offset: %.3f" } };
              for (int i = 0; i < 3; ++i) {
                  CString note;
                  // The note carries the side as a sign: 2 to the left is written as -2.000.
                  note.Format(LoadFormatStr(notes[i].id, notes[i].format),
                      cogo_shown_value(m_offsets[i] * m_sides[i], 3));
                  raw->WriteNote(note);
              }
          });
    if (stored != 1)
        return;
    // Clears offsets and sides along with the shots, so the next line starts from zero; after a
    // failed store all of them stay.
    SetObservation(nullptr, 1);
    UpdateControls(1);
}
