/*
 * Compares a measured position with a known point, shows the differences and logs them to the raw
 * file. RunCheck keeps the caller's pointers in members and runs the dialog; OnInitDialog turns
 * them into display strings, which DoDataExchange carries to the controls. Both closing handlers
 * pass through WriteCheckNote, which reuses those strings, so the log repeats what the screen
 * showed. The caller's records are read again at closing and must stay alive until RunCheck
 * returns.
 */
#include "measure/CDlgCheckShot.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>

namespace {

DialogTemplate MakeCheckShotTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgCheckShot::IDD);
    t.cx = 178;
    t.cy = 120;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // Labels with fixed text carry no ID. The three delta labels and three axis labels need one
    // because DoDataExchange replaces their text with the axis names from the units settings.
    const UINT none = static_cast<UINT>(-1);
    // Compact rows: both groups fit above the buttons on a 240-pixel
    // screen.
    t.AddItem("Button", "Check Point", none, 4, 12, 170, 65, BS_GROUPBOX);
    const struct {
        const char* label;
        UINT labelId;
        UINT valueId;
    } rows[] = { { "Identifier:", none, CDlgCheckShot::IdIdentifier },
        { "Description:", none, CDlgCheckShot::IdDescription },
        { "Delta Northing:", CDlgCheckShot::IdDeltaLabel1, CDlgCheckShot::IdDelta1 },
        { "Delta Easting:", CDlgCheckShot::IdDeltaLabel2, CDlgCheckShot::IdDelta2 },
        { "Delta Elevation:", CDlgCheckShot::IdDeltaLabel3, CDlgCheckShot::IdDelta3 },
        { "Delta Horizontal:", none, CDlgCheckShot::IdDeltaHorizontal } };
    // Six rows of 9 units starting at 20 end at 74, inside the group box that ends at 77 (12 +
    // 65). A seventh row would run over its frame.
    int y = 20;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, row.labelId, 8, y, 70, 9, SS_LEFT);
        t.AddItem("Static", "", row.valueId, 80, y, 90, 9, SS_LEFT);
        y += 9;
    }
    t.AddItem("Button", "Observed Point", none, 4, 78, 170, 37, BS_GROUPBOX);
    const struct {
        const char* label;
        UINT labelId;
        UINT valueId;
    } observed[] = { { "Northing:", CDlgCheckShot::IdAxisLabel1, CDlgCheckShot::IdObserved1 },
        { "Easting:", CDlgCheckShot::IdAxisLabel2, CDlgCheckShot::IdObserved2 },
        { "Elevation:", CDlgCheckShot::IdAxisLabel3, CDlgCheckShot::IdObserved3 } };
    // Three rows from 86 end at 113; the second group box ends at 115 (78 + 37).
    y = 86;
    for (const auto& row : observed) {
        t.AddItem("Static", row.label, row.labelId, 8, y, 70, 9, SS_LEFT);
        t.AddItem("Static", "", row.valueId, 80, y, 90, 9, SS_LEFT);
        y += 9;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCheckShotTemplate);

} // namespace

CDlgCheckShot::CDlgCheckShot(CSetupManager* owner, CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_owner(owner)
{
}

CDlgCheckShot::~CDlgCheckShot() = default;

// Clearing m_noteWritten here lets one object run several checks and log each of them once.
int CDlgCheckShot::RunCheck(
    const cogo_point_rec* checkPoint, const cogo_obs_rec* observation, const cogo_point_rec* observedPoint)
{
    m_checkPoint = checkPoint;
    m_observation = observation;
    m_givenObservedPoint = observedPoint;
    m_noteWritten = 0;
    return static_cast<int>(DoModal());
}

// Without an owner the known point is null: the dialog still opens, but without deltas, and
// WriteCheckNote logs nothing.
int CDlgCheckShot::RunCheck(const cogo_obs_rec* observation, const cogo_point_rec* observedPoint)
{
    return RunCheck(m_owner != nullptr ? m_owner->GetCheckPoint() : nullptr, observation, observedPoint);
}

void CDlgCheckShot::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdDelta1, m_deltaText[0]);
    DDX_Text(dx, IdDelta2, m_deltaText[1]);
    DDX_Text(dx, IdDelta3, m_deltaText[2]);
    DDX_Text(dx, IdDeltaHorizontal, m_deltaHorizontalText);
    DDX_Text(dx, IdObserved1, m_observedText[0]);
    DDX_Text(dx, IdObserved2, m_observedText[1]);
    DDX_Text(dx, IdObserved3, m_observedText[2]);
    DDX_Text(dx, IdDeltaLabel1, m_deltaLabel[0]);
    DDX_Text(dx, IdDeltaLabel2, m_deltaLabel[1]);
    DDX_Text(dx, IdDeltaLabel3, m_deltaLabel[2]);
    DDX_Text(dx, IdAxisLabel1, m_axisLabel[0]);
    DDX_Text(dx, IdAxisLabel2, m_axisLabel[1]);
    DDX_Text(dx, IdAxisLabel3, m_axisLabel[2]);
    DDX_Text(dx, IdDescription, m_descriptionText);
    DDX_Text(dx, IdIdentifier, m_identifierText);
}

BOOL CDlgCheckShot::OnInitDialog()
{
    SetCaption(LoadStr(21196, "Check Point"));
    SetButtonLayout(1);
    SetButton1(LoadStr(21197, "Store Point"));
    SetButton2(m_textClose);
    SetHelpTopic("check_shot.htm");
    CXGDialog::OnInitDialog();

    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = GetAppUnitsSettings();
    cogo_point_init(&m_observedPoint);
    m_observationText.Empty();
    // A given position wins over the observation. With neither, m_observedPoint stays as
    // cogo_point_init left it.
    if (m_observation == nullptr || m_givenObservedPoint != nullptr) {
        if (m_givenObservedPoint != nullptr)
            m_observedPoint = *m_givenObservedPoint;
    } else if (app != nullptr && units != nullptr) {
        const cogo_obs_rec& o = *m_observation;
        app->GetInstrument()->ComputeObservedPoint(
            o.horizontal_angle, o.zenith_angle, o.slope_distance, o.target_height, &m_observedPoint, 0, nullptr);
        auto angle = [&](double value) { return units->FormatAngle(value, 0, 0, 0, -1); };
        // An invalid distance gives an empty text instead of a formatted number.
        auto distance = [&](double value) {
            return cogo_is_valid(value) ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
        };
        m_observationText = LoadStr(21206, "HA ") + angle(o.horizontal_angle) + LoadStr(21207, " VA ")
            + angle(o.zenith_angle) + LoadStr(21208, " SD ") + distance(o.slope_distance) + LoadStr(21209, " HR ")
            + distance(o.target_height);
    }
    if (units == nullptr || m_checkPoint == nullptr) {
        UpdateData(FALSE);
        return TRUE;
    }
    for (int i = 0; i < 3; ++i) {
        m_axisLabel[i] = units->GetAxisLabel(i, 1, 1, -1);
        m_deltaLabel[i] = LoadStr(21202, "Delta ") + m_axisLabel[i];
    }
    m_identifierText = m_checkPoint->id;
    m_descriptionText = m_checkPoint->code;

    // Known minus measured: a known northing of 100.000 against a measured 99.980 gives +0.020, so
    // a positive delta means the known point lies further north.
    const double dN = m_checkPoint->north - m_observedPoint.north;
    const double dE = m_checkPoint->east - m_observedPoint.east;
    // A missing elevation on either side gives no elevation delta; the
    // horizontal deltas still stand.
    const bool hasElevation
        = cogo_is_valid(m_checkPoint->elevation) != 0 && cogo_is_valid(m_observedPoint.elevation) != 0;
    // The zero only fills the third slot for SetCoordinate; its text is replaced by "N/A" below.
    const double dZ = hasElevation ? m_checkPoint->elevation - m_observedPoint.elevation : 0.0;
    // The units object holds one current coordinate, and FormatCoordinate reads from it. The
    // deltas must be formatted before SetCoordinateFromRecord loads the measured point in their
    // place.
    units->SetCoordinate(dN, dE, dZ);
    for (int i = 0; i < 3; ++i)
        m_deltaText[i] = units->FormatCoordinate(i, 0, 0, -1);
    if (!hasElevation)
        m_deltaText[2] = LoadStr(21220, "N/A");
    // Deltas of 0.03 and 0.04 give 0.05; the elevation has no part in it.
    m_deltaHorizontalText = units->FormatDistance(std::sqrt(dN * dN + dE * dE), 0, 0, 0, -1);
    units->SetCoordinateFromRecord(&m_observedPoint);
    for (int i = 0; i < 3; ++i)
        m_observedText[i] = units->FormatCoordinate(i, 0, 0, -1);
    UpdateData(FALSE);
    return TRUE;
}

// The note is written before the base handler ends the dialog. The flag test skips it when
// WriteCheckNote, which is public, has already run.
void CDlgCheckShot::OnOK()
{
    if (m_noteWritten == 0)
        WriteCheckNote();
    CXGDialog::OnOK();
}

void CDlgCheckShot::OnCancel()
{
    if (m_noteWritten == 0)
        WriteCheckNote();
    CXGDialog::OnCancel();
}

// The flag is set before the checks, so it means the note was dealt with, not that lines reached
// the raw file: a missing raw file, units object or known point also leaves it at 1.
void CDlgCheckShot::WriteCheckNote()
{
    m_noteWritten = 1;
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (raw == nullptr || units == nullptr || m_checkPoint == nullptr)
        return;
    raw->WriteNote(LoadStr(21210, "Check Point"));
    raw->WriteNote(LoadStr(21211, "  Check Point ID:           ") + m_checkPoint->id);
    const UINT deltaIds[3] = { 21212, 21213, 21214 };
    // The label is padded to 13 so the values line up: the 15-character prefix plus 13 makes 28,
    // the length of the "dHorizontal" heading. The observed rows reach the same column with 17
    // plus 11.
    for (int i = 0; i < 3; ++i)
        raw->WriteNote(LoadStr(deltaIds[i], "  Check Point d") + units->GetAxisLabel(i, 1, 1, 13) + m_deltaText[i]);
    raw->WriteNote(LoadStr(21215, "  Check Point dHorizontal:  ") + m_deltaHorizontalText);
    // m_observationText is built only when the position was computed from the observation, so a
    // given position logs no observed values.
    if (m_observation != nullptr && m_givenObservedPoint == nullptr)
        raw->WriteNote(LoadStr(21216, "  Observed Values:          ") + m_observationText);
    const UINT observedIds[3] = { 21217, 21218, 21219 };
    for (int i = 0; i < 3; ++i)
        raw->WriteNote(
            LoadStr(observedIds[i], "  Observed Point ") + units->GetAxisLabel(i, 1, 1, 11) + m_observedText[i]);
}
