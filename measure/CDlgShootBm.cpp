/*
 * Works out a new elevation for the occupied station from a sight to a benchmark and, once
 * confirmed, stores it. The benchmark record, observation and instrument height are borrowed
 * through SetBenchmark, so edits go straight into the caller's data. Refresh is the centre: it
 * derives the result from the current values and rewrites every control. The edit handlers fetch
 * the texts, update one value and call Refresh. OnOK repeats the reading, then checks, asks,
 * stores the point and writes the raw records, and it closes the dialog only if all of that
 * succeeds.
 */
#include "measure/CDlgShootBm.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>

namespace {

DialogTemplate MakeShootBenchmarkTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgShootBm::IDD);
    t.cx = 134;
    t.cy = 139;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT none = static_cast<UINT>(-1);
    t.AddItem("Button", "Benchmark Method", none, 4, 14, 126, 22, BS_GROUPBOX);
    // WS_GROUP on the first radio button starts the group that the second one joins. Their ids
    // must stay consecutive, because Refresh passes them to CheckRadioButton as a range.
    t.AddItem("Button", "Elevation", CDlgShootBm::IdMethodElevation, 10, 23, 55, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Point", CDlgShootBm::IdMethodPoint, 70, 23, 55, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Static", "BM Elevation", none, 4, 42, 50, 10, SS_LEFT);
    t.AddItem("Edit", "", CDlgShootBm::IdElevation, 58, 40, 72, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "BM Point", CDlgShootBm::IdPickPoint, 4, 55, 50, 13, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", CDlgShootBm::IdPointId, 58, 56, 72, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "HI", none, 4, 74, 12, 10, SS_LEFT);
    t.AddItem("Edit", "", CDlgShootBm::IdInstrumentHeight, 18, 72, 46, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "HT", none, 68, 74, 12, 10, SS_LEFT);
    t.AddItem("Edit", "", CDlgShootBm::IdTargetHeight, 82, 72, 48, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    const struct {
        const char* label;
        UINT id;
    } rows[] = { { "New Occupy Elevation:", CDlgShootBm::IdNewElevation },
        { "Old Occupy Elevation:", CDlgShootBm::IdOldElevation },
        { "Elevation Difference:", CDlgShootBm::IdDifference } };
    // The result rows fall at y = 90, 102 and 114. Their value fields start empty and are filled
    // by Refresh through their ids.
    int y = 90;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, none, 4, y, 78, 10, SS_LEFT);
        t.AddItem("Static", "", row.id, 84, y, 46, 10, SS_LEFT);
        y += 12;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeShootBenchmarkTemplate);

// Gives null when the application, its setup manager or the current setup is absent, so callers
// have to test the result.
CT2Setup* BenchmarkSetup()
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* manager = app != nullptr ? app->GetSetupManager() : nullptr;
    return manager != nullptr ? manager->GetCurrentSetup() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgShootBm, CXGDialog)
ON_BN_CLICKED(CDlgShootBm::IdMethodElevation, OnMethodElevation)
ON_BN_CLICKED(CDlgShootBm::IdMethodPoint, OnMethodPoint)
ON_BN_CLICKED(CDlgShootBm::IdPickPoint, OnPickPoint)
ON_EN_KILLFOCUS(CDlgShootBm::IdInstrumentHeight, OnInstrumentHeightChanged)
ON_EN_KILLFOCUS(CDlgShootBm::IdTargetHeight, OnTargetHeightChanged)
ON_EN_KILLFOCUS(CDlgShootBm::IdElevation, OnElevationChanged)
ON_EN_KILLFOCUS(CDlgShootBm::IdPointId, OnPointIdChanged)
END_MESSAGE_MAP()

CDlgShootBm::CDlgShootBm(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDlgShootBm::~CDlgShootBm() = default;

void CDlgShootBm::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdDifference, m_differenceText);
    DDX_Text(dx, IdNewElevation, m_newElevationText);
    DDX_Text(dx, IdOldElevation, m_oldElevationText);
    DDX_Text(dx, IdInstrumentHeight, m_instrumentHeightText);
    DDX_Text(dx, IdTargetHeight, m_targetHeightText);
    DDX_Text(dx, IdPointId, m_pointIdText);
    DDX_Text(dx, IdElevation, m_elevationText);
}

BOOL CDlgShootBm::OnInitDialog()
{
    SetCaption(LoadStr(21678, "Benchmark Measurement"));
    SetButton1(LoadStr(21679, "Set Elevation"));
    SetHelpTopic("measure_benchmark.htm");
    CXGDialog::OnInitDialog();
    m_pointIdBox.SubclassDlgItem(IdPointId, this);
    m_elevationBox.SubclassDlgItem(IdElevation, this);
    m_targetHeightBox.SubclassDlgItem(IdTargetHeight, this);
    m_instrumentHeightBox.SubclassDlgItem(IdInstrumentHeight, this);
    for (CPointIdEdit* box : { &m_pointIdBox, &m_elevationBox, &m_targetHeightBox, &m_instrumentHeightBox })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_pickButton.SubclassDlgItem(IdPickPoint, this);
    m_pickButton.Configure(this, IdPickPoint, 633, LoadStr(21680, "Enter/Pick BM Point"), FALSE, FALSE, 0, FALSE);
    // A benchmark point that is already set, for example after a pick on the map, opens the dialog
    // in point mode; otherwise the elevation is typed.
    m_method = HasBenchmarkPoint() ? 0 : 1;
    // Typed mode starts at 0. In point mode the Refresh below replaces this with the point's own
    // elevation.
    m_benchmarkElevation = 0.0;
    Refresh();
    return TRUE;
}

// Either a link or a non-empty id is enough for the record to count as a point.
bool CDlgShootBm::HasBenchmarkPoint() const
{
    return m_benchmarkPoint != nullptr && (m_benchmarkPoint->link != 0 || m_benchmarkPoint->id[0] != '\0');
}

// Recomputes everything from the members and overwrites all the texts, so a handler must read any
// pending edit before calling it.
void CDlgShootBm::Refresh()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // An unset or non-finite value shows as an empty box, not as a number.
    auto distance = [&](double value) {
        return cogo_is_valid(value) != 0 && std::isfinite(value) ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
    };
    CheckRadioButton(IdMethodElevation, IdMethodPoint, m_method == 1 ? IdMethodElevation : IdMethodPoint);
    const bool byPoint = m_method == 0;
    m_pickButton.EnableWindow(byPoint ? TRUE : FALSE);
    m_pointIdBox.EnableWindow(byPoint ? TRUE : FALSE);
    m_elevationBox.EnableWindow(byPoint ? FALSE : TRUE);
    const bool hasPoint = HasBenchmarkPoint();
    if (byPoint) {
        m_pointIdText = hasPoint ? CString(m_benchmarkPoint->id) : CString();
        // The point's elevation is copied into the member that typed mode also uses. Switching to
        // typed mode therefore starts from the point's elevation, and switching back replaces
        // whatever was typed.
        if (hasPoint)
            m_benchmarkElevation = m_benchmarkPoint->elevation;
        m_elevationText = hasPoint ? distance(m_benchmarkElevation) : CString();
    } else {
        m_pointIdText.Empty();
        m_elevationText = distance(m_benchmarkElevation);
    }
    // The button depends only on having a benchmark source. Whether an elevation can really be
    // computed is tested in OnOK, which can then explain the problem.
    if (CWnd* ok = GetButton1())
        ok->EnableWindow(!byPoint || hasPoint ? TRUE : FALSE);
    m_instrumentHeightText = m_instrumentHeight != nullptr ? distance(*m_instrumentHeight) : CString();
    m_targetHeightText = m_observation != nullptr ? distance(m_observation->target_height) : CString();

    // The benchmark's elevation plus the target height, less the observed
    // height difference and the instrument height. Any missing part (no
    // distance, no elevation) leaves no result.
    // The height difference as a point is computed from the reading (earth
    // curvature and refraction when on), or the station would carry the
    // correction's error into every point measured from it.
    const double vertical = m_observation != nullptr ? SightHeightDifference(*m_observation) : cogo_no_value;
    // A null observation or instrument height enters the list as an unset value. That makes
    // `complete` false, so the formula below never dereferences a null pointer.
    const double heights[] = { m_benchmarkElevation, vertical,
        m_observation != nullptr ? m_observation->target_height : cogo_no_value,
        m_instrumentHeight != nullptr ? *m_instrumentHeight : cogo_no_value };
    bool complete = true;
    for (double h : heights)
        complete = complete && cogo_is_valid(h) != 0 && std::isfinite(h);
    // With a benchmark at 100.000, target height 1.500, height difference 2.000 and instrument
    // height 1.600, the station comes out at 101.500 - 2.000 - 1.600 = 97.900.
    m_newElevation = complete ? (m_benchmarkElevation + m_observation->target_height) - vertical - *m_instrumentHeight
                              : cogo_no_value;
    CT2Setup* setup = BenchmarkSetup();
    CCgPoint* occupied = setup != nullptr ? setup->GetStationPoint() : nullptr;
    const double oldElevation = occupied != nullptr ? occupied->GetZ() : cogo_no_value;
    m_newElevationText = distance(m_newElevation);
    m_oldElevationText = distance(oldElevation);
    // New minus old, so a positive figure means the station rises: 97.900 against an old 97.850
    // gives 0.050.
    m_differenceText = cogo_is_valid(m_newElevation) && cogo_is_valid(oldElevation)
        ? distance(m_newElevation - oldElevation)
        : CString();
    // Without a point, m_benchmarkElevation may still hold a number left from typed mode, and
    // results based on it would mislead, so the three fields are blanked.
    if (byPoint && !hasPoint) {
        m_newElevationText.Empty();
        m_oldElevationText.Empty();
        m_differenceText.Empty();
    }
    UpdateData(FALSE);
}

bool CDlgShootBm::ReadDistance(const CString& text, double* value) const
{
    // Without unit settings the text is read as a plain leading number.
    CUnitsSettings* units = GetAppUnitsSettings();
    const double parsed
        = units != nullptr ? units->ParseDistance(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
    if (!std::isfinite(parsed) || cogo_is_valid(parsed) == 0)
        return false;
    *value = parsed;
    return true;
}

void CDlgShootBm::ReadEditedDistance(UINT id, const CString& text, double* value) const
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // Rebuilds the text Refresh put in the box. The format arguments have to match those in
    // Refresh, or an untouched box would look edited and its rounded text would replace the full
    // value.
    const CString shown = units != nullptr && cogo_is_valid(*value) != 0 && std::isfinite(*value)
        ? units->FormatDistance(*value, 0, 0, 0, -1)
        : CString();
    // The result of ReadDistance is ignored on purpose: unreadable text leaves the value alone,
    // and the caller's Refresh then shows the old one again.
    if (CPointIdEdit::IsEdited(GetDlgItem(static_cast<int>(id)), shown))
        ReadDistance(text, value);
}

void CDlgShootBm::OnMethodElevation()
{
    m_method = 1;
    Refresh();
}

void CDlgShootBm::OnMethodPoint()
{
    m_method = 0;
    Refresh();
}

// Ends the run without going through OnOK, so nothing is stored or recorded. Height edits already
// written through the borrowed pointers remain.
void CDlgShootBm::OnPickPoint()
{
    EndDialog(kResultPickPoint);
}

// The new height goes directly into the caller's variable, so it stays changed even if the dialog
// is cancelled later.
void CDlgShootBm::OnInstrumentHeightChanged()
{
    UpdateData(TRUE);
    if (m_instrumentHeight != nullptr)
        ReadEditedDistance(IdInstrumentHeight, m_instrumentHeightText, m_instrumentHeight);
    Refresh();
}

void CDlgShootBm::OnTargetHeightChanged()
{
    UpdateData(TRUE);
    if (m_observation != nullptr)
        ReadEditedDistance(IdTargetHeight, m_targetHeightText, &m_observation->target_height);
    Refresh();
}

void CDlgShootBm::OnElevationChanged()
{
    UpdateData(TRUE);
    // In point mode the elevation belongs to the stored point, so the box is not read.
    if (m_method == 1)
        ReadEditedDistance(IdElevation, m_elevationText, &m_benchmarkElevation);
    Refresh();
}

// Replaces the caller's benchmark record with the stored point of the typed id. An emptied box
// resets the record and the elevation, and an unchanged id leaves the record as it is.
void CDlgShootBm::OnPointIdChanged()
{
    UpdateData(TRUE);
    if (m_benchmarkPoint == nullptr || m_method != 0)
        return;
    m_pointIdText.Trim();
    if (m_pointIdText.IsEmpty()) {
        cogo_point_init(m_benchmarkPoint);
        m_benchmarkElevation = 0.0;
    } else if (m_pointIdText != CString(m_benchmarkPoint->id)) {
        CPointDatabase* database = GetAppPointDatabase();
        CCgPoint* point = database != nullptr ? database->FindPoint(m_pointIdText.c_str()) : nullptr;
        // The reset comes before the lookup result is used, so an unknown id does not leave the
        // previous point's data in the record.
        cogo_point_init(m_benchmarkPoint);
        if (point != nullptr)
            point->ToCogoPoint(m_benchmarkPoint);
    }
    Refresh();
}

void CDlgShootBm::OnOK()
{
    // The boxes' last edits count even when the focus never left them.
    UpdateData(TRUE);
    if (m_instrumentHeight != nullptr)
        ReadEditedDistance(IdInstrumentHeight, m_instrumentHeightText, m_instrumentHeight);
    if (m_observation != nullptr)
        ReadEditedDistance(IdTargetHeight, m_targetHeightText, &m_observation->target_height);
    if (m_method == 1)
        ReadEditedDistance(IdElevation, m_elevationText, &m_benchmarkElevation);
    // Brings m_newElevation up to date with the edits just read; the checks and the store below
    // rely on it.
    Refresh();

    CKestrelwickApp* app = GetApp();
    CT2Setup* setup = BenchmarkSetup();
    CCgPoint* occupied = setup != nullptr ? setup->GetStationPoint() : nullptr;
    const CString title = GetCaption();
    if (app == nullptr || occupied == nullptr) {
        CMessageDlg(title).ShowOk(LoadStr(21682, "The instrument does not occupy a point."));
        return;
    }
    if (cogo_is_valid(m_newElevation) == 0) {
        CMessageDlg(title).ShowOk(LoadStr(21683,
            "No elevation can be computed: the benchmark needs an elevation and the observation a distance."));
        return;
    }
    // Any answer other than 1 returns to the open dialog with nothing stored.
    if (CMessageDlg(title).AskBeforeLosing(LoadStr(21681, "Update occupied point with new elevation?")) != 1)
        return;

    cogo_point_rec* station = setup->GetStationCoords();
    // Works on a copy, so the setup's own coordinates are not altered here if a later step fails.
    // Everything except the elevation is carried over from the station.
    cogo_point_rec record {};
    if (station != nullptr)
        record = *station;
    record.elevation = m_newElevation;
    // The station's new elevation and its records are all or nothing: when
    // the raw file cannot take them the station keeps its elevation (the
    // crew is told why) and the page stays open.
    CPointDatabase* database = app->GetPointDatabase();
    if (station == nullptr || database == nullptr)
        return;
    CPointStoreAction action;
    action.Begin();
    // The point is handed to the action before StorePoint runs, while it still has its old
    // elevation.
    action.TakePoint(*occupied);
    // The database refused (a control point) and has said why: nothing is
    // recorded.
    if (database->StorePoint(&record, 1, 1, occupied->GetRole(), occupied->GetDTMAttribute(), occupied->GetPntSurv(),
            0, 0, 0, 0)
        != 1)
        return;
    // The heights are written first, since the remote elevation after them was computed with them.
    // The last two records both carry the new elevation through `record`.
    const int written = action.WriteRecords([&](CRawFile* raw) {
        raw->WriteInstrumentHeights(m_instrumentHeight != nullptr ? *m_instrumentHeight : 0.0,
            m_observation != nullptr ? m_observation->target_height : 0.0, 0);
        raw->WriteRemoteElevation(&record, m_observation, m_benchmarkElevation);
        // The crew's edit of the station: a rebuild replays it over the
        // point whatever it was (a plain store record never replaces an
        // observed point).
        raw->WriteStoredPoint(&record, 1);
    });
    // The dialog closes with OK only when the point was stored and its records were written.
    if (written != 1)
        return;
    CXGDialog::OnOK();
}
