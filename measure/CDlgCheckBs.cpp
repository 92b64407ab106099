/*
 * Compares a newly observed backsight with the reference reading and the point coordinates of the
 * current setup, and can make the new reading the setup's reference. OnInitDialog needs the
 * observation to be set beforehand and formats the whole comparison into text members. Both the
 * screen and the raw file note use those texts, so the note keeps the comparison as it stood
 * before an update. Two flags, for updated and for note written, link the update with the closing:
 * the first stops a second update, the second keeps OnCancel from repeating the note.
 */
#include "measure/CDlgCheckBs.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeCheckBacksightTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgCheckBs::IDD);
    t.cx = 176;
    t.cy = 141;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT none = static_cast<UINT>(-1);
    const struct {
        const char* label;
        UINT id;
    } rows[] = { { "Backsight Setup:", CDlgCheckBs::IdSetupAngle },
        { "Backsight Measured:", CDlgCheckBs::IdMeasuredAngle }, { "Backsight Error:", CDlgCheckBs::IdAngleError },
        { "Distance Calculated:", CDlgCheckBs::IdCalculatedDistance },
        { "Distance Measured:", CDlgCheckBs::IdMeasuredDistance },
        { "Distance Error:", CDlgCheckBs::IdDistanceError } };
    // Six rows, 12 units apart, run from y = 18 to 78, which leaves y at 90 and puts the button at
    // 94. The value fields start empty and are filled through DoDataExchange.
    int y = 18;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, none, 4, y, 74, 10, SS_LEFT);
        t.AddItem("Static", "", row.id, 80, y, 92, 10, SS_LEFT);
        y += 12;
    }
    t.AddItem("Button", "Update Backsight", CDlgCheckBs::IdUpdate, 4, y + 4, 150, 16, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCheckBacksightTemplate);

// Looks the setup up afresh for each use; null means that the application, its setup manager or a
// current setup is absent, so callers need one check.
CT2Setup* CheckBacksightSetup()
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* manager = app != nullptr ? app->GetSetupManager() : nullptr;
    return manager != nullptr ? manager->GetCurrentSetup() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgCheckBs, CXGDialog)
ON_BN_CLICKED(CDlgCheckBs::IdUpdate, OnUpdateBacksight)
END_MESSAGE_MAP()

CDlgCheckBs::CDlgCheckBs(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDlgCheckBs::~CDlgCheckBs() = default;

void CDlgCheckBs::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdAngleError, m_angleErrorText);
    DDX_Text(dx, IdMeasuredAngle, m_measuredAngleText);
    DDX_Text(dx, IdSetupAngle, m_setupAngleText);
    DDX_Text(dx, IdCalculatedDistance, m_calculatedDistanceText);
    DDX_Text(dx, IdDistanceError, m_distanceErrorText);
    DDX_Text(dx, IdMeasuredDistance, m_measuredDistanceText);
}

BOOL CDlgCheckBs::OnInitDialog()
{
    SetCaption(LoadStr(21154, "Check Backsight"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetHelpTopic("check_backsight.htm");
    CXGDialog::OnInitDialog();
    m_updateButton.SubclassDlgItem(IdUpdate, this);
    m_updateButton.Configure(this, IdUpdate, 0, nullptr, FALSE, FALSE, 0, FALSE);

    CUnitsSettings* units = GetAppUnitsSettings();
    CT2Setup* setup = CheckBacksightSetup();
    // With nothing to compare, the texts stay empty, and TRUE leaves the choice of focus to the
    // dialog manager.
    if (units == nullptr || setup == nullptr || m_observation == nullptr)
        return TRUE;
    auto angle = [&](double value) { return units->FormatAngle(value, 0, 0, 0, -1); };
    auto distance = [&](double value) { return units->FormatDistance(value, 0, 0, 0, -1); };
    const cogo_obs_rec& o = *m_observation;
    // An observation may hold angles alone; this flag then drops the SD part of the observation
    // line and turns the measured distance and its error into "N/A".
    const bool hasDistance = cogo_is_valid(o.slope_distance) != 0;

    m_observationText = LoadStr(21156, "HA ") + angle(o.horizontal_angle) + LoadStr(21157, " VA ")
        + angle(o.zenith_angle);
    if (hasDistance)
        m_observationText += LoadStr(21158, " SD ") + distance(o.slope_distance);
    m_observationText += LoadStr(21159, " HR ") + distance(o.target_height);

    // The setup holds its backsight as a face-one reading: a face-two check
    // is compared in its face-one form, or it would show half a circle of
    // error. The observation line above keeps what was read.
    cogo_obs_rec faceOne = o;
    // Works on a copy, so the caller's observation is unchanged. A face-two circle reading of 190
    // degrees corresponds to 10 on face one, so against a setup angle of 10 the error is 0 and not
    // 180.
    cogo_obs_to_face_one(&faceOne);
    const double setupAngle = setup->GetReferences().horizontal_angle;
    m_setupAngleText = angle(setupAngle);
    m_measuredAngleText = angle(faceOne.horizontal_angle);
    // If either angle is invalid the error stays blank, as no difference can be formed.
    m_angleErrorText = cogo_is_valid(setupAngle) && cogo_is_valid(faceOne.horizontal_angle)
        ? angle(cogo_angle_difference(setupAngle, faceOne.horizontal_angle))
        : CString();

    CCgPoint* occupied = setup->GetStationPoint();
    CCgPoint* backsight = setup->GetBacksightPoint();
    const bool hasPoints = occupied != nullptr && backsight != nullptr;
    // The 0.0 used here and for the measured distance is a filler that is not displayed: the two
    // flags select "N/A" in its place.
    const double calculated = hasPoints ? occupied->DistanceTo(backsight, 0) : 0.0;
    // Reduced as a point is computed from it (curvature and refraction when
    // on), so that a perfect backsight shows no distance error.
    const double measured = hasDistance ? SightHorizontalDistance(o) : 0.0;
    m_calculatedDistanceText = hasPoints ? distance(calculated) : CString(LoadStr(21160, "N/A"));
    m_measuredDistanceText = hasDistance ? distance(measured) : CString(LoadStr(21161, "N/A"));
    // Calculated minus measured: 100.00 against 99.98 shows 0.02, so a positive error means the
    // measurement came out short.
    m_distanceErrorText
        = hasPoints && hasDistance ? distance(calculated - measured) : CString(LoadStr(21162, "N/A"));
    UpdateData(FALSE);
    // Enter closes: "Update Backsight" changes the station setup, and only a
    // deliberate press may do that.
    if (CWnd* close = GetButton2())
        close->SetFocus();
    return FALSE;
}

void CDlgCheckBs::OnUpdateBacksight()
{
    CT2Setup* setup = CheckBacksightSetup();
    // Also ignores a repeated update, which would otherwise record the same setup change again.
    if (setup == nullptr || m_observation == nullptr || m_updated == 1)
        return;
    // The setup keeps its backsight as a face-one reading: later points take
    // its circle reading as the reference.
    cogo_obs_rec o = *m_observation;
    cogo_obs_to_face_one(&o);
    // SetReferences alters the live setup in place, so the copy of its former state must be taken
    // first; RecordSetupChange needs it.
    const CT2Setup former = *setup;
    setup->SetReferences(o);
    // The backsight processing rebuilds is the one the raw file holds: a
    // refused update leaves the former one in force (the crew is told).
    CKestrelwickApp* app = GetApp();
    // Any result other than 1 leaves the dialog as it was: the button stays usable, the updated
    // flag stays 0, and closing will write the note as "Not Updated".
    if (app != nullptr
        && app->GetSetupManager()->RecordSetupChange(GetCaption(), former, app->GetInstrument()->GetObservation(4),
               [](CRawFile* raw) { raw->WriteSetupRecords(); })
            != 1)
        return;
    m_updateButton.SetWindowText(LoadStr(21155, "Backsight Updated"));
    m_updateButton.EnableWindow(FALSE);
    // Must be set before WriteCheckNote, which takes the "Updated" wording from this flag.
    m_updated = 1;
    WriteCheckNote();
}

void CDlgCheckBs::OnCancel()
{
    // After a successful update the note is already in the raw file; this covers closing without
    // one.
    if (m_noteWritten == 0)
        WriteCheckNote();
    CXGDialog::OnCancel();
}

void CDlgCheckBs::WriteCheckNote()
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    // Set even when there is no raw file, so the note counts as dealt with and OnCancel does not
    // try again after an update.
    m_noteWritten = 1;
    if (raw == nullptr)
        return;
    const CString state = m_updated == 1 ? CString(LoadStr(21164, "Updated")) : CString(LoadStr(21163, "Not Updated"));
    // Apart from the state, the values are the texts made in OnInitDialog; after an update the
    // setup angle and error shown here are still those that led to it.
    const CString lines[] = { CString(LoadStr(21165, "Backsight Check")),
        LoadStr(21166, "  Observed Values:     ") + m_observationText, LoadStr(21167, "  Backsight State:     ") + state,
        LoadStr(21168, "  Backsight Setup:     ") + m_setupAngleText,
        LoadStr(21169, "  Backsight Measured:  ") + m_measuredAngleText,
        LoadStr(21170, "  Backsight Error:     ") + m_angleErrorText,
        LoadStr(21171, "  Distance Calculated: ") + m_calculatedDistanceText,
        LoadStr(21172, "  Distance Measured:   ") + m_measuredDistanceText,
        LoadStr(21173, "  Distance Error:      ") + m_distanceErrorText };
    for (const CString& line : lines)
        raw->WriteNote(line);
}
