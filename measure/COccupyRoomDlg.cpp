/*
 * Computes an instrument station in a local frame from two stored readings and typed origin
 * values, then stores it as the current setup. Readings arrive through AddObservation while the
 * dialog is closed, and typed values reach the members through OnBoxChanged, so both survive from
 * one run to the next. OnOK saves the boxes and ends the run so that the pair can be measured.
 * OnOccupy needs both distances: it passes the members to ComputeStation, stores the point,
 * replaces the setup and writes the raw records, in that order, so that each step can still be
 * abandoned.
 */
#include "measure/COccupyRoomDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "measure/MeasureModeSupport.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>

namespace {

DialogTemplate MakeOccupyRoomTemplate()
{
    // The labels share the id -1 because no code addresses them. The combo box height of 60 covers
    // the dropped list as well as the closed box, so it may reach past the dialog's own height of
    // 110.
    DialogTemplate t = MakeEmptyDialogTemplate(COccupyRoomDlg::IDD);
    t.cx = 140;
    t.cy = 110;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT none = static_cast<UINT>(-1);
    t.AddItem("Static", "Origin X:", none, 4, 18, 50, 10, SS_LEFT);
    t.AddItem("Edit", "", COccupyRoomDlg::IdX, 58, 16, 78, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Origin Y:", none, 4, 33, 50, 10, SS_LEFT);
    t.AddItem("Edit", "", COccupyRoomDlg::IdY, 58, 31, 78, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Origin Z:", none, 4, 48, 50, 10, SS_LEFT);
    t.AddItem("Edit", "", COccupyRoomDlg::IdZ, 58, 46, 78, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "HI:", none, 4, 63, 50, 10, SS_LEFT);
    t.AddItem("Edit", "", COccupyRoomDlg::IdInstrumentHeight, 58, 61, 78, 12,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Baseline Orientation", none, 4, 78, 132, 10, SS_LEFT);
    t.AddItem("ComboBox", "", COccupyRoomDlg::IdDirection, 4, 89, 132, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOccupyRoomTemplate);

// The order is the meaning: the index is stored as m_direction, and ComputeStation multiplies it
// by 90 degrees. The string ids in OnInitDialog and OnOccupy follow the same order, so an entry
// moved here must be moved there too.
const char* const kRoomDirections[4] = { "North", "East", "South", "West" };

} // namespace

// The four boxes share one kill-focus handler, which reads them all again, so it need not know
// which box lost the focus.
BEGIN_MESSAGE_MAP(COccupyRoomDlg, CXGDialog)
ON_BN_CLICKED(CXGDialog::IdButton3, OnOccupy)
ON_CBN_SELCHANGE(COccupyRoomDlg::IdDirection, OnDirectionChanged)
ON_EN_KILLFOCUS(COccupyRoomDlg::IdX, OnBoxChanged)
ON_EN_KILLFOCUS(COccupyRoomDlg::IdY, OnBoxChanged)
ON_EN_KILLFOCUS(COccupyRoomDlg::IdZ, OnBoxChanged)
ON_EN_KILLFOCUS(COccupyRoomDlg::IdInstrumentHeight, OnBoxChanged)
END_MESSAGE_MAP()

COccupyRoomDlg::COccupyRoomDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // The origin starts at zero so that a room can be occupied without typing coordinates. The
    // readings are marked as having no distance because HasBothDistances looks for that mark and
    // does not consult m_count.
    cogo_point_init(&m_origin);
    m_origin.east = m_origin.north = m_origin.elevation = 0.0;
    for (cogo_obs_rec& o : m_observations)
        o.slope_distance = cogo_no_value;
}

COccupyRoomDlg::~COccupyRoomDlg() = default;

int COccupyRoomDlg::AddObservation(const cogo_obs_rec* observation, int reset)
{
    // Reset is handled before the null test, so a caller may reset without an observation. It also
    // arms the question about an existing occupation again, which reopening the dialog does not
    // do.
    if (reset == 1) {
        for (cogo_obs_rec& o : m_observations)
            o.slope_distance = cogo_no_value;
        m_direction = 0;
        m_count = 0;
        m_askOccupation = 1;
        m_instrumentHeight = 0.0;
        cogo_point_init(&m_origin);
        m_origin.east = m_origin.north = m_origin.elevation = 0.0;
        return 0;
    }
    // A null observation stores nothing but returns 1, the same answer as a complete pair, so the
    // dialog can be opened before anything has been measured.
    if (observation == nullptr)
        return 1;
    // A third observation starts a new pair.
    if (m_count >= 2)
        m_count = 0;
    // The slot decides the role: index 0 is the sight to the origin, index 1 the sight to the
    // baseline point. Starting a new pair only moves the count back, so an old reading stays in
    // its slot until it is overwritten.
    m_observations[m_count++] = *observation;
    if (m_count == 1)
        measuremode::SetMapPrompt(LoadStr(23319, "Measure Pnt on Baseline"));
    return m_count > 1 ? 1 : 0;
}

void COccupyRoomDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdInstrumentHeight, m_instrumentHeightText);
    DDX_Text(dx, IdX, m_xText);
    DDX_Text(dx, IdY, m_yText);
    DDX_Text(dx, IdZ, m_zText);
}

bool COccupyRoomDlg::HasBothDistances() const
{
    return measuremode::HasValue(m_observations[0].slope_distance)
        && measuremode::HasValue(m_observations[1].slope_distance);
}

BOOL COccupyRoomDlg::OnInitDialog()
{
    SetCaption(LoadStr(23320, "Occupy Room"));
    SetButtonLayout(3);
    SetButton1(LoadStr(23321, "Measure Baseline"));
    SetButton3(LoadStr(23322, "Occupy Inst"));
    SetHelpTopic("Occupy_Room.htm");
    CXGDialog::OnInitDialog();
    CKestrelwickApp* app = GetApp();
    CSetupManager* manager = app != nullptr ? app->GetSetupManager() : nullptr;
    // The question is put once per reset. The flag is cleared before asking, so coming back after
    // a measurement does not ask again; answering anything but yes ends the dialog before its
    // controls are attached.
    if (manager != nullptr && m_askOccupation == 1 && manager->GetCurrentSetup()->IsComplete(1) == 1) {
        m_askOccupation = 0;
        CMessageDlg ask(GetCaption());
        if (ask.AskYesNo(LoadStr(23324,
                "This scene already contains an instrument occupation. Continue with room occupation?"))
            != 1) {
            EndDialog(IDCANCEL);
            return TRUE;
        }
    }
    // Cleared even when nothing was asked, so a setup completed between two runs of this dialog
    // does not raise the question halfway through.
    m_askOccupation = 0;
    m_zBox.SubclassDlgItem(IdZ, this);
    m_yBox.SubclassDlgItem(IdY, this);
    m_xBox.SubclassDlgItem(IdX, this);
    m_instrumentHeightBox.SubclassDlgItem(IdInstrumentHeight, this);
    for (CPointIdEdit* box : { &m_zBox, &m_yBox, &m_xBox, &m_instrumentHeightBox })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_directionBox.SubclassDlgItem(IdDirection, this);
    m_directionBox.ResetContent();
    const UINT ids[4] = { 23325, 23326, 23327, 23328 };
    for (int i = 0; i < 4; ++i)
        m_directionBox.AddString(LoadStr(ids[i], kRoomDirections[i]));
    // The list is rebuilt at each opening, so the selection is put back from m_direction, which
    // outlives the window.
    m_directionBox.SetCurSel(m_direction);
    // The button depends on the distances, not on the number of readings: a pair in which one
    // sight was angles only leaves it disabled.
    if (CWnd* occupy = GetButton3())
        occupy->EnableWindow(HasBothDistances() ? TRUE : FALSE);
    RefreshFields();
    measuremode::SetMapPrompt(CString());
    return TRUE;
}

void COccupyRoomDlg::RefreshFields()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // The same format arguments are used in OnBoxChanged to recognise an unedited box. If the two
    // differed, an untouched box would count as edited and its rounded text would replace the full
    // value.
    auto distance = [&](double value) { return units->FormatDistance(value, 0, 0, 0, -1); };
    m_instrumentHeightText = distance(m_instrumentHeight);
    m_xText = distance(m_origin.east);
    m_yText = distance(m_origin.north);
    m_zText = distance(m_origin.elevation);
    UpdateData(FALSE);
}

void COccupyRoomDlg::OnBoxChanged()
{
    // Fetches the window texts into the members first, because the table below refers to those
    // members and not to the controls.
    UpdateData(TRUE);
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    struct {
        UINT id;
        const CString& text;
        double* value;
    } boxes[] = { { IdInstrumentHeight, m_instrumentHeightText, &m_instrumentHeight },
        { IdX, m_xText, &m_origin.east }, { IdY, m_yText, &m_origin.north }, { IdZ, m_zText, &m_origin.elevation } };
    for (auto& box : boxes) {
        // A box left unedited shows its value rounded to the display
        // precision: the value stays as it was typed.
        const CString shown = units->FormatDistance(*box.value, 0, 0, 0, -1);
        if (!CPointIdEdit::IsEdited(GetDlgItem(static_cast<int>(box.id)), shown))
            continue;
        // Text that reads as no distance keeps the stored value (the parser
        // has said why).
        const double value = units->ParseDistance(box.text, 0, 0);
        if (measuremode::HasValue(value))
            *box.value = value;
    }
    // Writes every box again from the stored values, so accepted input appears in the standard
    // format and rejected text gives way to the value still in force.
    RefreshFields();
}

void COccupyRoomDlg::OnDirectionChanged()
{
    // GetCurSel gives -1 when nothing is selected; the former direction is then kept, and
    // m_direction stays a valid index into the four names.
    const int selected = m_directionBox.GetCurSel();
    if (selected >= 0 && selected < 4)
        m_direction = selected;
}

void COccupyRoomDlg::OnOK()
{
    // The boxes must be read while their window still exists; the values then wait in the members
    // for the next run.
    OnBoxChanged();
    measuremode::SetMapPrompt(LoadStr(23329, "Measure Pnt for Origin"));
    if (CMainFrame* frame = GetAppMainFrame())
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->SetMeasureMode(19);
    // The next reading must land in slot 0 as the sight to the origin. With a count left at 1 it
    // would be taken for the baseline point.
    m_count = 0;
    EndDialog(kResultMeasure);
}

// Solves the figure in a provisional frame whose north is the zero of the circle, then turns it
// about the origin until the baseline points the chosen way. The station record is written only
// after both checks have passed, so on 0 it is untouched. The station pointer is required;
// rotation and backsightAzimuth may be null.
int COccupyRoomDlg::ComputeStation(const cogo_point_rec& origin, const cogo_obs_rec& toOrigin,
    const cogo_obs_rec& toBaseline, int direction, double instrumentHeight, cogo_point_rec* station,
    double* rotation, double* backsightAzimuth)
{
    // Both readings count as face one: the circle readings are compared.
    cogo_obs_rec o0 = toOrigin;
    cogo_obs_rec o1 = toBaseline;
    cogo_obs_to_face_one(&o0);
    cogo_obs_to_face_one(&o1);
    if (!measuremode::HasValue(o0.slope_distance) || !measuremode::HasValue(o1.slope_distance))
        return 0;
    // Reduced as a point is computed from a reading (earth curvature and
    // refraction when on).
    const double hd0 = SightHorizontalDistance(o0);
    const double hd1 = SightHorizontalDistance(o1);
    cogo_point_rec provisional, baseline;
    cogo_point_init(&provisional);
    cogo_point_init(&baseline);
    // The origin is sighted from the station, so the station lies the same distance away in the
    // reverse direction. With the origin at 0,0, a reading of 0 and a distance of 10, the
    // provisional station is N -10, E 0; a baseline reading of 90 at 10 then gives N -10, E 10.
    cogo_point_by_bearing(&origin, cogo_reverse_azimuth(o0.horizontal_angle), hd0, &provisional);
    cogo_point_by_bearing(&provisional, o1.horizontal_angle, hd1, &baseline);
    // A baseline point on the origin gives the baseline no direction.
    if (std::hypot(baseline.north - origin.north, baseline.east - origin.east) < 0.0001)
        return 0;
    // In that example the provisional baseline runs at 135 degrees. East (1) asks for 90, so the
    // turn is -45, which is returned as a rotation of 315.
    const double b = cogo_azimuth(&origin, &baseline);
    const double j = 90.0 * (direction & 3) - b;
    cogo_point_init(station);
    // Turning about the origin keeps the typed coordinates fixed and moves only the station. In
    // the example the bearing is 180 - 45 = 135, which puts the station at N -7.071, E 7.071 and
    // the baseline point due east of the origin.
    cogo_point_by_bearing(&origin, cogo_reverse_azimuth(o0.horizontal_angle) + j, hd0, station);
    // Positive when the target is above the instrument, hence subtracted. Origin 100, target
    // height 1.5, difference 0.2 and instrument height 1.6 give a station elevation of 99.7.
    const double vertical = SightHeightDifference(o0);
    // The station's height comes from the origin's through both heights and
    // the sight; without any of them the station has none.
    station->elevation = measuremode::HasValue(origin.elevation) && measuremode::HasValue(o0.target_height)
            && measuremode::HasValue(vertical) && measuremode::HasValue(instrumentHeight)
        ? origin.elevation + o0.target_height - vertical - instrumentHeight
        : cogo_no_value;
    // The rotation is a direction like any other: within [0, 360).
    if (rotation != nullptr)
        *rotation = cogo_normalize_azimuth(j);
    if (backsightAzimuth != nullptr)
        *backsightAzimuth = cogo_azimuth(station, &origin);
    return 1;
}

void COccupyRoomDlg::OnOccupy()
{
    // Takes over what is still in the boxes, so the calculation uses the origin and height as they
    // now stand there.
    OnBoxChanged();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !HasBothDistances())
        return;
    cogo_point_rec station;
    double rotation = 0.0, azimuth = 0.0;
    if (ComputeStation(m_origin, m_observations[0], m_observations[1], m_direction, m_instrumentHeight, &station,
            &rotation, &azimuth)
        != 1) {
        measuremode::ShowFailure(GetCaption(),
            LoadStr(23337, "The origin and the baseline point stand in one place. Measure the baseline again."));
        return;
    }
    CSetupManager* manager = app->GetSetupManager();
    // The id is filled in after ComputeStation because that initialises the whole record.
    manager->GetCurrentPointId(station.id);
    CDlgEditPnts store(nullptr);
    // Nothing of the setup or the instrument has changed yet, so leaving the store dialog without
    // OK needs no undoing and this page stays open.
    if (store.StorePoint(&station, CDlgEditPnts::FlagMeasured, nullptr, nullptr,
            LoadStr(23334, "Store Occupy Point"))
        != IDOK)
        return;

    CUnitsSettings* units = app->GetUnitsSettings();
    CT2Instrument* instrument = app->GetInstrument();
    // The former height is kept for the failure path below. The instrument takes the height in
    // metres, while the setup gets it as typed.
    const double formerHeight = instrument->GetObservation(4);
    instrument->SetObservation(units->ConvertDistance(m_instrumentHeight, 0, CUnitsSettings::kUnitMetre), 4);
    // The setup keeps its backsight as a face-one reading: later points take
    // its circle reading as the reference.
    cogo_obs_rec backsight = m_observations[0];
    cogo_obs_to_face_one(&backsight);
    CT2Setup* current = manager->GetCurrentSetup();
    // A full copy, taken before Clear, since it is what a failed write puts back.
    const CT2Setup former = *current;
    current->Clear();
    current->SetStationPoint(station.id);
    current->SetBacksightAzimuth(azimuth);
    current->SetReferences(backsight);
    current->SetInstrumentHeight(m_instrumentHeight);

    // The station's setup records carry its position: they reach the raw
    // file with the notes, or the station is put back, the setup is what it
    // was and the page stays open to occupy again.
    const UINT nameIds[4] = { 23330, 23331, 23332, 23333 };
    // The setup is already filled when this runs, so the setup records describe the new station.
    // The notes quote both readings as they were measured, not the face-one copy.
    const int written = store.WriteStoreRecords([&](CRawFile* raw) {
        raw->WriteNote(LoadStr(23335, "Occupy Room"));
        raw->WriteNote(
            LoadStr(23336, "Baseline Direction: ") + LoadStr(nameIds[m_direction & 3], kRoomDirections[m_direction & 3]));
        CString origin;
        origin.Format("N %.4f,E %.4f,EL%.4f,--Origin Pnt", cogo_shown_value(m_origin.north, 4),
            cogo_shown_value(m_origin.east, 4), cogo_shown_value(m_origin.elevation, 4));
        raw->WriteNote(origin);
        raw->WriteNote(measuremode::ObservationNote(m_instrumentHeight, m_observations[0], "Pnt for Origin"));
        raw->WriteNote(measuremode::ObservationNote(m_instrumentHeight, m_observations[1], "Pnt on Baseline"));
        raw->WriteSetupRecords();
    });
    if (written != 1) {
        *current = former;
        instrument->SetObservation(formerHeight, 4);
        return;
    }
    manager->DrawSetup(nullptr);
    // Success closes with the same result as a declined question; only kResultMeasure tells the
    // caller that readings are wanted.
    EndDialog(IDCANCEL);
}
