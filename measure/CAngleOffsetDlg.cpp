/*
 * Combines two total station readings, one used for its angles and one for its distance, into a
 * single derived observation, shows both with the solution, and stores the result. Each observe
 * button notes which slot is wanted, sets the instrument toolbar and leaves through the base OnOK;
 * SetObservation then fills the noted slot. The slots, the mode and the current slot are members,
 * so they outlast the window, and UpdateSolution can work with or without one. The display and the
 * store button both go through OffsetObservation, so what is stored follows the same rule as what
 * is shown.
 */
#include "measure/CAngleOffsetDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "measure/MeasureModeSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/SightReduction.h"

#include <algorithm>
#include <cmath>

namespace {

DialogTemplate MakeAngleOffsetTemplate()
{
    // These positions only give the controls a start; OnPaint places the grid, the text and the
    // buttons again from the real client size.
    DialogTemplate t = MakeEmptyDialogTemplate(CAngleOffsetDlg::IDD);
    t.cx = 156;
    t.cy = 168;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("MFCGridCtrl", "", CAngleOffsetDlg::IdGrid, 1, 16, 154, 72, WS_CHILD | WS_TABSTOP | WS_BORDER);
    t.AddItem("Static", "", CAngleOffsetDlg::IdSolution, 6, 92, 144, 30, SS_LEFT);
    t.AddItem("Button", "Observe Angle", CAngleOffsetDlg::IdObserveAngle, 2, 126, 50, 18, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Observe Distance", CAngleOffsetDlg::IdObserveDistance, 53, 126, 50, 18,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Store Point", CAngleOffsetDlg::IdStorePoint, 104, 126, 50, 18, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAngleOffsetTemplate);

// Says nothing about the distance: an angles-only reading passes here, and OffsetObservation
// checks the slope distance separately.
bool HasBothAngles(const cogo_obs_rec& o)
{
    return measuremode::HasValue(o.horizontal_angle) && measuremode::HasValue(o.zenith_angle);
}

} // namespace

BEGIN_MESSAGE_MAP(CAngleOffsetDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CAngleOffsetDlg::IdObserveAngle, OnObserveAngle)
ON_BN_CLICKED(CAngleOffsetDlg::IdObserveDistance, OnObserveDistance)
ON_BN_CLICKED(CAngleOffsetDlg::IdStorePoint, OnStorePoint)
END_MESSAGE_MAP()

CAngleOffsetDlg::CAngleOffsetDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // Reset 1 puts the no-value mark into both slots and both instrument heights. The heights have
    // no initializer of their own, so without this call they would hold indeterminate values.
    SetObservation(nullptr, 0, 1);
}

CAngleOffsetDlg::~CAngleOffsetDlg() = default;

void CAngleOffsetDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IdSolution, m_solutionStatic);
    // Carries m_solutionText to the static control; UpdateSolution sets the string first and then
    // calls UpdateData(FALSE) to show it.
    DDX_Text(dx, IdSolution, m_solutionText);
}

// Works on copies of the two shots and writes the result only on success, so a caller must not
// read it after false. Mode 0 takes the direction from the angle shot and the zenith angle and
// target height from the distance shot; any other mode takes them the other way round, with a
// target height of 0.
bool CAngleOffsetDlg::OffsetObservation(
    int mode, const cogo_obs_rec& angleShot, const cogo_obs_rec& distanceShot, cogo_obs_rec* out)
{
    // The distance observation must carry its distance: an angles-only
    // reading there gives no offset point.
    if (!HasBothAngles(angleShot) || !HasBothAngles(distanceShot)
        || !measuremode::HasValue(distanceShot.slope_distance) || !(distanceShot.slope_distance > 0.0))
        return false;
    // The two shots may be taken on different faces: both are worked as
    // their face-1 equivalents, so that their angles compare.
    cogo_obs_rec angle = angleShot;
    cogo_obs_rec distance = distanceShot;
    cogo_obs_to_face_one(&angle);
    cogo_obs_to_face_one(&distance);
    // The horizontal distance of the distance shot as a point is computed
    // from it (earth curvature and refraction when on); the offset reading
    // gets the slope distance whose reduction gives back the horizontal
    // distance it stands for.
    const double radius = SightCurvatureRadius();
    // Taken from the face-1 copy, so it agrees with the zenith angle used below. The same radius
    // rule must serve both this reduction and the way back to a slope distance.
    const double horizontal = SightHorizontalDistance(distance);
    cogo_obs_rec o;
    if (mode == 0) {
        // The offset point is the foot of the perpendicular from the prism onto the centre's line
        // of sight. With the prism 50 away and a turn of 30 degrees, the horizontal distance
        // becomes 50 * cos 30 = 43.30, and the point lies 25 from the prism in plan. The sign of
        // the turn does not matter to the cosine.
        const double turn = std::fabs(cogo_angle_difference(angle.horizontal_angle, distance.horizontal_angle));
        o.horizontal_angle = angle.horizontal_angle;
        o.zenith_angle = distance.zenith_angle;
        o.slope_distance = SightSlopeForHorizontal(
            distance.zenith_angle * cogo_deg_to_rad, horizontal * std::cos(turn * cogo_deg_to_rad), radius);
        o.target_height = distance.target_height;
    } else {
        // The sine goes to zero at zenith angles of 0 and 180 degrees, where no slope distance,
        // however long, reaches the prism's horizontal distance.
        const double sine = std::sin(angle.zenith_angle * cogo_deg_to_rad);
        // A sight straight up or down meets no point above the prism.
        if (std::fabs(sine) < 1e-9)
            return false;
        // The direction of the distance shot keeps the derived point on the prism's vertical, even
        // if the angle shot was aimed slightly to one side.
        o.horizontal_angle = distance.horizontal_angle;
        o.zenith_angle = angle.zenith_angle;
        o.slope_distance = SightSlopeForHorizontal(angle.zenith_angle * cogo_deg_to_rad, horizontal, radius);
        // The sight meets the wanted point itself, so there is no rod height to take off.
        o.target_height = 0.0;
    }
    // Also catches a horizontal turn beyond 90 degrees, whose negative cosine would put the point
    // behind the instrument. The negated comparison refuses a NaN as well.
    if (!std::isfinite(o.slope_distance) || !(o.slope_distance > 0.0))
        return false;
    *out = o;
    return true;
}

// The mode is taken over in every call, even one that resets or brings no observation. A reset
// returns before the observation is looked at, so an observation passed along with reset 1 is
// dropped. The current slot is left as it was.
void CAngleOffsetDlg::SetObservation(const cogo_obs_rec* observation, int mode, int reset)
{
    m_mode = mode;
    if (reset == 1) {
        for (int i = 0; i < 2; ++i) {
            m_slots[i].horizontal_angle = m_slots[i].zenith_angle = m_slots[i].slope_distance = cogo_no_value;
            m_slots[i].target_height = cogo_no_value;
            m_instrumentHeights[i] = cogo_no_value;
        }
        m_solutionText.Empty();
        return;
    }
    if (observation == nullptr)
        return;
    // Any current slot other than 1 counts as the angle slot, which keeps the index inside the
    // two-element arrays.
    const int slot = m_currentSlot == 1 ? 1 : 0;
    m_slots[slot] = *observation;
    // Kept per slot because the instrument height may change between the two readings; the grid
    // shows the one in force when each was taken.
    m_instrumentHeights[slot] = measuremode::CurrentInstrumentHeight();
}

BOOL CAngleOffsetDlg::OnInitDialog()
{
    SetCaption(m_mode == 0 ? LoadStr(20287, "Horizontal Angle Offset") : LoadStr(20288, "Vertical Angle Offset"));
    SetHelpTopic(m_mode == 0 ? "Measurement_Mode_Angle_Offset.htm" : "Measurement_Mode_Remote_Height.htm");
    SetButtonLayout(2);
    SetBodyWindow(&m_grid);
    CXGDialog::OnInitDialog();
    // SubclassDlgItem needs the child windows to exist, so it comes after the base OnInitDialog.
    m_storeButton.SubclassDlgItem(IdStorePoint, this);
    m_distanceButton.SubclassDlgItem(IdObserveDistance, this);
    m_angleButton.SubclassDlgItem(IdObserveAngle, this);
    for (auto* button : { &m_storeButton, &m_distanceButton, &m_angleButton })
        button->Configure(this, 0, 0, nullptr, FALSE, FALSE, 0, FALSE);
    m_grid.DeleteAllItems();
    // One heading row and five reading rows (HA, VA, SD, HR, HI); one label column, then slot 0 in
    // column 1 and slot 1 in column 2.
    m_grid.SetRowCount(6);
    m_grid.SetColumnCount(3);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetListMode(FALSE);
    const CString rows[5] = { LoadStr(20293, "HA"), LoadStr(20294, "VA"), LoadStr(20295, "SD"), LoadStr(20296, "HR"),
        LoadStr(20297, "HI") };
    for (int r = 0; r < 5; ++r)
        m_grid.SetItemText(r + 1, 0, rows[r]);
    m_grid.SetItemText(0, 1, m_mode == 0 ? LoadStr(20298, "Angle (Center)") : LoadStr(20299, "Angle (Height)"));
    m_grid.SetItemText(0, 2, LoadStr(20300, "Distance"));
    UpdateSolution();
    measuremode::SetMapPrompt(CString());
    // Placement waits for the first OnPaint, which clears this mark when it is done.
    m_layoutPending = 1;
    return TRUE;
}

// Fills the grid from the slots, solves the offset and sets the solution text and the store
// button. Without a window it still works out the text and touches no control, so it must be
// called again after a slot changes to bring the screen up to date.
void CAngleOffsetDlg::UpdateSolution()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    const bool open = GetSafeHwnd() != nullptr && m_grid.GetSafeHwnd() != nullptr;
    bool complete = true;
    for (int slot = 0; slot < 2; ++slot) {
        const cogo_obs_rec& o = m_slots[slot];
        const int column = slot + 1;
        if (!HasBothAngles(o)) {
            complete = false;
            if (open)
                for (int r = 1; r <= 5; ++r)
                    m_grid.SetItemText(r, column, "");
            continue;
        }
        if (!open || units == nullptr)
            continue;
        m_grid.SetItemText(1, column, units->FormatAngle(o.horizontal_angle, 0, 0, 0, -1));
        m_grid.SetItemText(2, column, units->FormatAngle(o.zenith_angle, 0, 0, 0, -1));
        // The angle slot's distance and target height take no part in the solution, so dashes
        // stand there whatever the reading holds.
        m_grid.SetItemText(3, column, slot == 1 ? units->FormatDistance(o.slope_distance, 0, 0, 0, -1) : CString("--"));
        m_grid.SetItemText(4, column, slot == 1 ? units->FormatDistance(o.target_height, 0, 0, 0, -1) : CString("--"));
        m_grid.SetItemText(5, column, units->FormatDistance(m_instrumentHeights[slot], 0, 0, 0, -1));
    }
    if (open)
        m_storeButton.EnableWindow(complete ? TRUE : FALSE);

    // The && chain stops at the first failure, so the offset and the points a and b may be read
    // only when solved is true. Both angles in both slots are not enough: a second reading without
    // a distance fills the grid but ends in "No Solution".
    cogo_obs_rec offset;
    cogo_point_rec a;
    cogo_point_rec b;
    double ignored = 0.0;
    const bool solved = complete && OffsetObservation(m_mode, m_slots[0], m_slots[1], &offset)
        && measuremode::ObservePoint(offset, &a, &ignored) == 1
        && measuremode::ObservePoint(m_slots[1], &b, &ignored) == 1;
    if (solved && units != nullptr) {
        if (m_mode == 0) {
            m_solutionText.Format(LoadFormatStr(20306, "Horizontal Distance: %s"),
                units->FormatDistance(cogo_distance(&a, &b), 0, 0, 0, -1).c_str());
        } else {
            // Positive when the sighted point is above the prism: 112.5 over 100 gives 12.5. If
            // either elevation is missing, the no-value mark goes to the formatter, as a
            // difference with the mark in it would look like a real height.
            const double height = measuremode::HasValue(a.elevation) && measuremode::HasValue(b.elevation)
                ? a.elevation - b.elevation
                : cogo_no_value;
            m_solutionText.Format(LoadFormatStr(20307, "Vertical Distance: %s"),
                units->FormatDistance(height, 0, 0, 0, -1).c_str());
        }
    } else {
        m_solutionText = LoadStr(20301, "No Solution");
    }
    if (open) {
        // Overrides the state set above from the angles alone: storing needs a full solution.
        m_storeButton.EnableWindow(solved ? TRUE : FALSE);
        UpdateData(FALSE);
    }
}

void CAngleOffsetDlg::OnPaint()
{
    // Layout runs before the base paints and only when asked for, so ordinary repaints move no
    // windows.
    if ((m_layoutPending == 1 || IsArrangeRequested()) && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        int gridHeight = 4;
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            gridHeight += m_grid.GetRowHeight(r);
        const int width = client.Width() - 2;
        m_grid.SetWindowPos(nullptr, client.left + 1, client.top + 1, width, gridHeight, flags);
        m_grid.SetColumnWidth(0, 40);
        // The two reading columns share what the label column and a margin of 4 leave: in a client
        // 240 wide, width is 238 and each gets (238 - 44) / 2 = 97. The lower limit of 10 keeps a
        // very narrow window from giving a negative width.
        m_grid.SetColumnWidth(1, std::max(10, (width - 44) / 2));
        m_grid.SetColumnWidth(2, std::max(10, (width - 44) / 2));
        const int buttonHeight = 28;
        const int buttonTop = client.bottom - buttonHeight - 2;
        const int textTop = client.top + 1 + gridHeight + 10;
        m_solutionStatic.SetWindowPos(
            nullptr, client.left + 10, textTop, client.Width() - 20, std::max(10, buttonTop - 4 - textTop), flags);
        // At a client width of 240 a third is 78, so the buttons start at 2, 80 and 158 from the
        // left and are 76 wide.
        const int third = (client.Width() - 4) / 3;
        CToolButton* buttons[3] = { &m_angleButton, &m_distanceButton, &m_storeButton };
        for (int i = 0; i < 3; ++i)
            buttons[i]->SetWindowPos(
                nullptr, client.left + 2 + i * third, buttonTop, third - 2, buttonHeight, flags);
        m_layoutPending = 0;
    }
    CXGDialog::OnPaint();
}

// The slot must be noted before the dialog goes, because SetObservation has no slot argument and
// relies on it. Slot 0 asks the toolbar for angles only and slot 1 for angles with distance, which
// the solution cannot do without.
void CAngleOffsetDlg::Observe(int slot)
{
    m_currentSlot = slot;
    if (CMainFrame* frame = GetAppMainFrame())
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->SetAngleOffsetMeasureKind(
                slot == 0 ? CT2DialogBar::MethodAnglesOnly : CT2DialogBar::MethodAngleDistance);
    if (slot == 1)
        measuremode::SetMapPrompt(LoadStr(20305, "Measure Distance"));
    else
        measuremode::SetMapPrompt(
            m_mode == 0 ? LoadStr(20303, "Measure Angle (Center)") : LoadStr(20304, "Measure Angle (Height)"));
    CXGDialog::OnOK();
}

void CAngleOffsetDlg::OnObserveAngle()
{
    Observe(0);
}

void CAngleOffsetDlg::OnObserveDistance()
{
    Observe(1);
}

void CAngleOffsetDlg::OnStorePoint()
{
    CKestrelwickApp* app = GetApp();
    cogo_obs_rec offset;
    // Solved again from the slots, not taken from the display, so nothing is stored when they give
    // no offset.
    if (app == nullptr || !OffsetObservation(m_mode, m_slots[0], m_slots[1], &offset))
        return;
    cogo_job_rec* job = app->GetJobSettings();
    // The job record gets the distance shot as it was read, before any change of face, and beside
    // it just the one angle that the mode takes from the other shot.
    job->offset_observation = m_slots[1];
    if (m_mode == 0)
        job->offset_horizontal_angle = m_slots[0].horizontal_angle;
    else
        job->offset_zenith_angle = m_slots[0].zenith_angle;
    // On any result but 1 both slots stay filled, so the user can try to store again without
    // measuring anew.
    if (app->GetSetupManager()->StoreObservation(&offset, m_mode == 0 ? 2006 : 2007, CString(), nullptr, nullptr)
        != 1)
        return;
    // Empties both slots but keeps the mode; the update after it blanks the grid and disables the
    // store button.
    SetObservation(nullptr, m_mode, 1);
    UpdateSolution();
}

void CAngleOffsetDlg::OnCancel()
{
    CXGDialog::OnCancel();
}
