/*
 * Shows how well a backsight agrees with the known points and lets the user choose the plate
 * setting and reciprocation. Everything shown comes from m_orientation, whose setup and errors
 * must be filled in before the dialog opens, because nothing here computes them. Refresh turns
 * that record into texts, marks errors at or over the instrument's limits, and withdraws
 * reciprocation where it is not allowed. The handlers write the user's choices straight back into
 * the same record, so it is also where the caller finds them.
 */
#include "measure/COrientResultDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "measure/MeasureLayout.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/SightReduction.h"
#include "ui/ToolButton.h"

#include <cmath>

namespace {

DialogTemplate MakeOrientResultTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    // Taken before cx is narrowed below: the dialog keeps the full width it was given, while the
    // controls are laid out within 206 or 156 units.
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT none = static_cast<UINT>(-1);
    const bool landscape = id == COrientResultDlg::IDD_LANDSCAPE;
    // The controls keep to what a hand-held screen shows: across in
    // portrait, two columns under the observation in landscape.
    cx = landscape ? 206 : 156;
    // In landscape two columns share the width: (206 - 12) / 2 = 97 each, the second starting at
    // 105 and ending at 202. In portrait the single column is 148 wide.
    const int column = landscape ? (cx - 12) / 2 : cx - 8;
    int y = 16;
    t.AddItem("Button", "Backsight Observations", none, 4, y, cx - 8, 38, BS_GROUPBOX);
    t.AddItem("Static", "", COrientResultDlg::IdObservation, 10, y + 9, cx - 20, 27, SS_LEFT);
    y += 40;
    // The frame must hold four rows and the check box. In portrait the rows start at 65 and step
    // by 11, so the box runs from 109 to 119 inside a frame ending at 120; landscape steps by 10
    // and ends at 116.
    const int errorsHeight = landscape ? 60 : 64;
    t.AddItem("Button", "Backsight Errors", none, 4, y, column, errorsHeight, BS_GROUPBOX);
    const struct {
        const char* label;
        UINT id;
    } rows[] = { { "Calc Horz Dist", COrientResultDlg::IdCalculatedDistance },
        { landscape ? "Error" : "Dist Error", COrientResultDlg::IdDistanceError },
        { "Calc Elev", COrientResultDlg::IdCalculatedElevation },
        { landscape ? "Error" : "Elev Error", COrientResultDlg::IdElevationError } };
    const int labelWidth = 52;
    int ry = y + 9;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, none, 10, ry, labelWidth, 10, SS_LEFT);
        t.AddItem("Static", "", row.id, 12 + labelWidth, ry, column - labelWidth - 10, 10, SS_LEFT);
        ry += landscape ? 10 : 11;
    }
    t.AddItem("Button", "Reciprocate Traverse", COrientResultDlg::IdReciprocate, 10, ry, column - 12, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    // Landscape puts the plate group beside the errors at the same height; portrait puts it below
    // them with a gap of 2.
    const int px = landscape ? 8 + column : 4;
    const int py = landscape ? y : y + errorsHeight + 2;
    t.AddItem("Button", "Plate Setting", none, px, py, column, 40, BS_GROUPBOX);
    t.AddItem("ComboBox", "", COrientResultDlg::IdPlateList, px + 6, py + 10, column - 12, 60,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "", COrientResultDlg::IdPlateValue, px + 6, py + 26, column - 12, 10, SS_LEFT);
    return t;
}
DialogTemplate MakeOrientResultPortrait()
{
    return MakeOrientResultTemplate(COrientResultDlg::IDD, 250, 245);
}
DialogTemplate MakeOrientResultLandscape()
{
    return MakeOrientResultTemplate(COrientResultDlg::IDD_LANDSCAPE, 250, 205);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOrientResultPortrait);
KW_REGISTER_DIALOG_TEMPLATE(MakeOrientResultLandscape);

bool ResultHasValue(double value)
{
    // Rejects the no-value mark as well as infinities and NaN, so that only a real error is
    // compared with a limit.
    return value != cogo_no_value && std::isfinite(value);
}

} // namespace

BEGIN_MESSAGE_MAP(COrientResultDlg, CXGDialog)
ON_CBN_SELCHANGE(COrientResultDlg::IdPlateList, OnPlateChanged)
ON_BN_CLICKED(COrientResultDlg::IdObserveAgain, OnObserveAgain)
ON_BN_CLICKED(COrientResultDlg::IdReciprocate, OnReciprocate)
END_MESSAGE_MAP()

COrientResultDlg::COrientResultDlg(CWnd* parent)
    : CXGDialog(GetAppLayoutTemplate(COrientResultDlg::IDD, COrientResultDlg::IDD_LANDSCAPE), parent)
{
}

COrientResultDlg::~COrientResultDlg() = default;

BOOL COrientResultDlg::OnInitDialog()
{
    SetCaption(LoadStr(28719, "Orientation Result"));
    SetHelpTopic("Backsight_Summary.htm");
    SetButtonLayout(3);
    SetButton1(LoadStr(28720, "Accept"));
    SetButton3(LoadStr(28721, "Observe Again"));
    CXGDialog::OnInitDialog();
    // The labels must be attached before Refresh runs, because MarkRed sets their weight and
    // colour through these objects.
    m_elevationErrorLabel.SubclassDlgItem(IdElevationError, this);
    m_distanceErrorLabel.SubclassDlgItem(IdDistanceError, this);
    m_reciprocateBox.SubclassDlgItem(IdReciprocate, this);
    m_plateList.SubclassDlgItem(IdPlateList, this);
    m_plateList.ResetContent();
    // The number stored with each entry is the plate mode itself. Refresh selects by that number
    // and OnPlateChanged reads it back, so the order of the entries can change but the numbers
    // cannot.
    m_plateList.AddItem(LoadStr(28722, "Set to Direction"), 0);
    m_plateList.AddItem(LoadStr(28723, "Set to Zero"), 1);
    m_plateList.AddItem(LoadStr(28724, "Do Not Modify"), 2);
    CKestrelwickApp* app = GetApp();
    // An instrument whose circle cannot be set leaves only "Do Not Modify". The mode is
    // overwritten in the record too, so the caller is not handed a setting that cannot be carried
    // out.
    if (app != nullptr && app->GetInstrument()->CanSetHorizontalAngle() == 0) {
        m_orientation.plateMode = 2;
        m_plateList.EnableWindow(FALSE);
    }
    Refresh();
    // Enter accepts the backsight: Observe Again discards it and only a
    // deliberate press may do that.
    if (CWnd* accept = GetButton1(); accept != nullptr && accept->GetSafeHwnd() != nullptr)
        accept->SetFocus();
    // FALSE tells the dialog manager to leave the focus where it was just set; TRUE would move it
    // to the first control.
    return FALSE;
}

void COrientResultDlg::MarkRed(CColorStatic& label)
{
    // Nothing here takes the red off again, which fits errors that stay the same while the dialog
    // is open. Refresh may therefore mark a label repeatedly without harm.
    label.SetBold(TRUE);
    label.SetTextColor(RGB(255, 0, 0));
}

void COrientResultDlg::Refresh()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    CT2Instrument* instrument = app->GetInstrument();
    CT2Setup& s = m_orientation.setup;
    const cogo_obs_rec o = s.GetReferences();
    auto angle = [&](double value) { return units->FormatAngle(value, 0, 0, 0, -1); };
    auto distance = [&](double value) { return units->FormatDistance(value, 0, 0, 0, -1); };

    // A backsight may be angles only. The line with slope and horizontal distance is then left
    // out, and the distance comparison below stays at "N/A".
    const bool hasDistance = o.slope_distance != cogo_no_value;
    m_observationText = LoadStr(28725, "HA ") + angle(o.horizontal_angle) + LoadStr(28726, "  VA ")
        + angle(o.zenith_angle) + '\n';
    if (hasDistance)
        m_observationText += LoadStr(28727, "SD ") + distance(o.slope_distance) + LoadStr(28728, "  HD ")
            + distance(SightHorizontalDistance(o)) + '\n';
    m_observationText += LoadStr(28729, "HI ") + distance(s.GetInstrumentHeight()) + LoadStr(28730, "  HT ")
        + distance(o.target_height);

    // All four results start as "N/A", and a branch below replaces only those it has the data for.
    m_calculatedDistanceText = m_distanceErrorText = m_calculatedElevationText = m_elevationErrorText = "N/A";
    CCgPoint* station = s.GetStationPoint();
    CCgPoint* backsight = s.GetBacksightPoint();
    const bool bothPoints = station != nullptr && backsight != nullptr;
    // The distance check needs a measured distance and both points; the elevation texts further
    // down need only the points.
    if (bothPoints && hasDistance) {
        m_calculatedDistanceText = distance(m_orientation.calculatedDistance);
        m_distanceErrorText = distance(m_orientation.distanceError);
        // The limit is held in metres and is converted to the unit of the error before the two are
        // compared. The sign of the error does not matter, and an error exactly at the limit is
        // already marked.
        const double tolerance
            = units->ConvertDistance(instrument->GetMeasureLimit(6), CUnitsSettings::kUnitMetre, 0);
        if (ResultHasValue(m_orientation.distanceError) && std::fabs(m_orientation.distanceError) >= tolerance)
            MarkRed(m_distanceErrorLabel);
    }
    if (bothPoints) {
        m_calculatedElevationText = distance(m_orientation.calculatedElevation);
        m_elevationErrorText = distance(m_orientation.elevationError);
        if (ResultHasValue(m_orientation.elevationError)) {
            // The elevation error is judged as an angle seen from the station, so the same error
            // weighs more on a short sight. An error of 0.01 over 100 is about 20.6 seconds; over
            // 10 it is about 206. Both lengths must be in the same unit, since only their ratio
            // counts.
            const double d = station->DistanceTo(backsight, 0);
            const double seconds
                = std::fabs(std::atan(m_orientation.elevationError / d) * 180.0 / 3.1415926535898 * 3600.0);
            if (seconds >= instrument->GetMeasureLimit(5))
                MarkRed(m_elevationErrorLabel);
        }
    }

    CSetupManager* manager = app->GetSetupManager();
    // Both flags must be 1: the setup manager's setting and the possibility recorded for this
    // orientation. Without a setup manager reciprocation is off.
    const int allowed = manager != nullptr ? (manager->GetTraverseReciprocate() & m_orientation.reciprocationPossible) : 0;
    if (allowed == 1) {
        m_reciprocateBox.EnableWindow(TRUE);
        m_reciprocateCheck = m_orientation.reciprocate;
    } else {
        m_reciprocateBox.EnableWindow(FALSE);
        m_reciprocateCheck = 0;
        // A choice that is no longer allowed is cleared in the record as well, not just hidden
        // behind a disabled box.
        m_orientation.reciprocate = 0;
    }
    m_plateList.SelectValue(m_orientation.plateMode, 1);
    // The value starts at 0 and mode 1 leaves it there. Mode 0 shows the backsight azimuth in its
    // display form, and mode 2 shows the circle reading as observed.
    double plate = 0.0;
    if (m_orientation.plateMode == 0)
        plate = units->AzimuthForDisplay(s.GetBacksightAzimuth());
    else if (m_orientation.plateMode == 2)
        plate = o.horizontal_angle;
    m_plateValueText = units->FormatAngle(plate, 1, 0, 0, -1);

    SetDlgItemText(IdObservation, m_observationText);
    SetDlgItemText(IdPlateValue, m_plateValueText);
    SetDlgItemText(IdDistanceError, m_distanceErrorText);
    SetDlgItemText(IdElevationError, m_elevationErrorText);
    SetDlgItemText(IdCalculatedDistance, m_calculatedDistanceText);
    SetDlgItemText(IdCalculatedElevation, m_calculatedElevationText);
    // Done last because the checks above may have changed the state that the box has to show.
    CheckDlgButton(IdReciprocate, m_reciprocateCheck != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void COrientResultDlg::OnPlateChanged()
{
    // The mode goes into the record first, since Refresh reads it from there both to select the
    // entry and to work out the plate value.
    m_orientation.plateMode = m_plateList.GetSelectedValue();
    Refresh();
}

void COrientResultDlg::OnObserveAgain()
{
    // Ends with its own result code and leaves the record as it is; acting on the request is up to
    // the caller.
    EndDialog(ResultObserveAgain);
}

void COrientResultDlg::OnReciprocate()
{
    // An automatic check box has already changed state when its click arrives, so this reads the
    // new state. Storing it at once keeps the tick when a later plate change runs Refresh.
    m_reciprocateCheck = IsDlgButtonChecked(IdReciprocate) == BST_CHECKED ? 1 : 0;
    m_orientation.reciprocate = m_reciprocateCheck;
}
