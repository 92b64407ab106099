/*
 * Shows the observations of one multi-set point with their spread and mean, lets the crew switch
 * readings in or out, and then stores the mean as a point or, for the backsight set, reciprocates
 * the traverse leg. SetSets must come first, because the caption of the first button and
 * everything shown depend on the two set pointers. Each change passes through Refresh, which
 * recomputes the statistics and the trial orientation, then rebuilds the text, the button state
 * and the grid from them. Storing lends the mean backsight to the current setup and takes it back
 * if the store fails.
 */
#include "measure/CMultiSetObsDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "platform/grid/GridCellCheck.h"
#include "platform/win/DataExchange.h"
#include "platform/win/DialogTemplate.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "ui/ToolButton.h"

#include <cmath>

namespace {

// The sizes are only starting values: OnPaint moves the statistics box and the grid to fit the
// client area. The edit control must be multiline, since the statistics text is built from several
// lines.
DialogTemplate MakeMultiSetObsTemplate()
{
    DialogTemplate t;
    t.id = CMultiSetObsDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Edit", "", CMultiSetObsDlg::IdStatistics, 2, 2, 156, 40,
        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CMultiSetObsDlg::IdGrid, 2, 44, 156, 100, WS_TABSTOP | WS_BORDER);
    // Labels the template carries; the statistics text says it all.
    t.AddItem("Static", "Point:", 1801, 2, 2, 30, 8, SS_LEFT);
    t.AddItem("Static", "Average:", 1803, 2, 12, 30, 8, SS_LEFT);
    t.AddItem("Static", "Std Dev:", 1807, 2, 22, 30, 8, SS_LEFT);
    t.AddItem("Static", "BS-FS Angle:", 1806, 2, 32, 40, 8, SS_LEFT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMultiSetObsTemplate);

// An exact comparison is right here because cogo_no_value is a marker that is assigned, not a
// computed result. Zero therefore counts as a real reading.
bool MsIsSet(double value)
{
    return value != cogo_no_value;
}

CT2Instrument* MsInstrument()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetInstrument() : nullptr;
}

CSetupManager* MsManager()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetSetupManager() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CMultiSetObsDlg, CXGDialog)
ON_NOTIFY(GVN_ENDLABELEDIT, CMultiSetObsDlg::IdGrid, OnGridCheck)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMultiSetObsDlg::CMultiSetObsDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_checkKind(std::make_shared<CGridCellCheck>())
{
}

CMultiSetObsDlg::~CMultiSetObsDlg() = default;

// Keeps plain pointers, so both sets must outlive their use here. Passing the same pointer twice
// marks the shown set as the backsight, which is how the rest of the dialog tells the two cases
// apart.
void CMultiSetObsDlg::SetSets(MultiSetPointSet* shown, MultiSetPointSet* backsight)
{
    m_shown = shown;
    m_backsight = backsight;
}

void CMultiSetObsDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdStatistics, m_statisticsText);
}

BOOL CMultiSetObsDlg::OnInitDialog()
{
    SetCaption(LoadStr(23242, "MultiSet Observations"));
    SetButtonLayout(1);
    const bool backsight = m_shown != nullptr && m_shown == m_backsight;
    SetButton1(backsight ? LoadStr(23262, "Reciprocate") : LoadStr(23244, "Store Pnt"));
    SetHelpTopic("measurement_mode_muti_set.htm");
    CXGDialog::OnInitDialog();
    // The controls are attached after the base OnInitDialog, when their windows exist. Refresh
    // tests these window handles before it touches the box or the grid.
    m_statisticsBox.SubclassDlgItem(IdStatistics, this);
    m_grid.SubclassDlgItem(IdGrid, this);
    // Only the Use check cells change.
    m_grid.SetEditable(TRUE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetColumnCount(5);
    m_grid.SetFixedRowCount(1);
    const CString headers[5] = { LoadStr(23245, "Use"), LoadStr(23246, "Face"), LoadStr(23247, "dHA"),
        LoadStr(23248, "dVA"), LoadStr(23249, "dSD") };
    const int widths[5] = { 42, 42, 75, 75, 75 };
    for (int c = 0; c < 5; ++c) {
        m_grid.SetItemText(0, c, headers[c]);
        m_grid.SetColumnWidth(c, widths[c]);
    }
    // Comes after the columns are set up, because FillGrid writes into columns 0 to 4. The button
    // captions are also in place before Refresh enables or disables the first one.
    Refresh();
    RequestArrange();
    return TRUE;
}

// Computes the set's own figures, then rebuilds the trial orientation from the mean backsight.
// Without a manager or a backsight set, m_orientation keeps what it held before.
void CMultiSetObsDlg::ComputeStatistics(MultiSetPointSet* set)
{
    if (set == nullptr)
        return;
    set->ComputeStatistics();
    CSetupManager* manager = MsManager();
    if (manager == nullptr || m_backsight == nullptr)
        return;
    // Works on a copy of the second setup, so trying out the mean backsight does not change the
    // setup held by the manager. CanReciprocate, BuildStatisticsText and StorePoint read the
    // result from m_orientation.
    m_orientation.setup.CopyFrom(*manager->GetSecondSetup());
    m_orientation.setup.SetReferences(m_backsight->mean);
    manager->ComputeBacksightCheck(&m_orientation);
}

// Returns 1 only for a shown backsight set with both mean angles, a complete trial setup, a check
// that allows reciprocation, a leg not yet reciprocated, and the manager's option switched on. It
// relies on m_orientation, so ComputeStatistics has to run first. Testing m_shown for null and for
// equality first also guards the use of m_backsight.
int CMultiSetObsDlg::CanReciprocate()
{
    CSetupManager* manager = MsManager();
    return m_shown != nullptr && m_shown == m_backsight && MsIsSet(m_backsight->mean.horizontal_angle)
            && MsIsSet(m_backsight->mean.zenith_angle) && m_orientation.setup.IsComplete(0) == 1
            && m_orientation.reciprocationPossible == 1 && m_backsight->reciprocated == 0 && manager != nullptr
            && manager->GetTraverseReciprocate() == 1
        ? 1
        : 0;
}

// Builds the text from figures already computed; it calculates no means itself. The formatting
// helpers return empty text when no units settings are available.
CString CMultiSetObsDlg::BuildStatisticsText()
{
    CString text;
    if (m_shown == nullptr)
        return text;
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    auto angle = [&](double value, int precision) {
        return units != nullptr ? units->FormatAngle(value, 0, 0, 0, precision) : CString();
    };
    auto distance = [&](double value) {
        return units != nullptr ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
    };
    text.Format(LoadFormatStr(23251, "%s Point:  %s     F1-%d  F2-%d"), m_shown->type.c_str(),
        m_shown->pointId.c_str(), m_shown->face1Count, m_shown->face2Count);
    const cogo_obs_rec& mean = m_shown->mean;
    // Only the two angles decide whether there are enough observations. A missing mean distance
    // does not stop the remaining lines from being built.
    if (!MsIsSet(mean.horizontal_angle) || !MsIsSet(mean.zenith_angle)) {
        text += LoadStr(23256, "\r\r\nInsufficient Observations");
        return text;
    }
    // The spread shows one decimal more than the angles themselves.
    int precision = units != nullptr ? units->GetAnglePrecision(0) : 0;
    // A negative precision stands for the default and must be resolved before one is added.
    // Otherwise -1 would become 0 decimals instead of one more than the default.
    if (units != nullptr && precision < 0)
        precision = units->DefaultAnglePrecision(0);
    CString part;
    part.Format(LoadFormatStr(23253, "\r\r\nStd Dev:  HA %s VA %s SD %s"),
        angle(m_shown->stdDevHA, precision + 1).c_str(), angle(m_shown->stdDevZA, precision + 1).c_str(),
        distance(m_shown->stdDevSD).c_str());
    text += part;
    part.Format(LoadFormatStr(23252, "\r\r\nAverage:  HA %s VA %s SD %s"), angle(mean.horizontal_angle, -1).c_str(),
        angle(mean.zenith_angle, -1).c_str(), distance(mean.slope_distance).c_str());
    text += part;
    if (m_shown != m_backsight && m_backsight != nullptr) {
        CString value;
        // A backsight set without counted readings gets a message in place of an angle. If
        // readings exist but a mean angle is missing, the value stays empty.
        if (m_backsight->face1Count + m_backsight->face2Count <= 0) {
            value = LoadStr(23254, "No BS observations");
        } else {
            // The angle turned clockwise from the backsight to the foresight,
            // as the crew turns it: folded into half a circle, a foresight
            // at 270 would read as one at 90. A turn just short of a whole
            // one that shows as a whole one is none.
            if (MsIsSet(m_backsight->mean.horizontal_angle) && MsIsSet(mean.horizontal_angle)) {
                // With the backsight at 350 and the foresight at 10, the difference of -340
                // normalizes to a turn of 20.
                double turned = cogo_normalize_azimuth(mean.horizontal_angle - m_backsight->mean.horizontal_angle);
                // Compares the formatted texts, so the limit follows the display precision. At
                // whole seconds, a turn of 359.99999 leaves 0.00001 degrees, or 0.036 seconds,
                // which reads the same as zero, so the turn becomes 0.
                if (angle(360.0 - turned, -1) == angle(0.0, -1))
                    turned = 0.0;
                value = angle(turned, -1);
            }
        }
        part.Format(LoadFormatStr(23255, "\r\r\nBS-FS Angle:  %s"), value.c_str());
        text += part;
    }
    if (CanReciprocate() == 1) {
        part.Format(LoadFormatStr(23263, "\r\r\nElevation Error: %s"), distance(m_orientation.elevationError).c_str());
        text += part;
    }
    return text;
}

// Brings everything on display into line with the sets' present use flags. The backsight is
// computed first because the angle between the sets and the trial orientation need its mean; when
// it is also the shown set, it is computed once.
void CMultiSetObsDlg::Refresh()
{
    ComputeStatistics(m_backsight);
    if (m_shown != m_backsight)
        ComputeStatistics(m_shown);
    m_statisticsText = BuildStatisticsText();
    if (m_statisticsBox.GetSafeHwnd() != nullptr)
        m_statisticsBox.SetWindowText(m_statisticsText);
    // A foresight can be stored once, and needs both mean angles and a mean distance. This is
    // stricter than the text, which appears without a distance. OnOK tests the same flag.
    if (m_shown == nullptr)
        m_firstButtonEnabled = 0;
    else if (m_shown == m_backsight)
        m_firstButtonEnabled = CanReciprocate();
    else
        m_firstButtonEnabled = m_shown->saved == 0 && MsIsSet(m_shown->mean.horizontal_angle)
                && MsIsSet(m_shown->mean.zenith_angle) && MsIsSet(m_shown->mean.slope_distance)
            ? 1
            : 0;
    if (CWnd* button = GetButton1(); button != nullptr && button->GetSafeHwnd() != nullptr)
        button->EnableWindow(m_firstButtonEnabled ? TRUE : FALSE);
    FillGrid();
}

void CMultiSetObsDlg::FillGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr || m_shown == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    // One row more than the observations, for the fixed header in row 0.
    m_grid.SetRowCount(static_cast<int>(m_shown->observations.size()) + 1);
    const cogo_obs_rec& mean = m_shown->mean;
    int row = 1;
    for (const auto& o : m_shown->observations) {
        if (!o)
            continue;
        CString face;
        // Faces are held from 0, so a stored 0 shows as 1 and a stored 1 as 2.
        face.Format("%d", o->face + 1);
        m_grid.SetCellKind(row, 0, m_checkKind);
        m_grid.SetCheck(row, 0, o->use == 1);
        // The grid as a whole is editable for the sake of the Use checks, so the other four
        // columns have to be locked cell by cell.
        for (int column = 1; column < 5; ++column)
            if (!(m_grid.GetItemState(row, column) & GVIS_READONLY))
                m_grid.SetItemState(row, column, GVIS_READONLY);
        m_grid.SetItemText(row, 1, face);
        // Gives the N/A text when the mean or the reading lacks this angle, so the no-value marker
        // never enters the subtraction. Readings switched out of use are listed too, against the
        // same mean.
        auto angleDiff = [&](double meanValue, double value, UINT naId, const char* na) {
            if (!MsIsSet(meanValue) || !MsIsSet(value) || units == nullptr)
                return CString(LoadStr(naId, na));
            return units->FormatAngle(cogo_angle_difference(meanValue, value), 0, 0, 0, -1);
        };
        m_grid.SetItemText(row, 2, angleDiff(mean.horizontal_angle, o->obs.horizontal_angle, 23257, "N/A"));
        m_grid.SetItemText(row, 3, angleDiff(mean.zenith_angle, o->obs.zenith_angle, 23258, "N/A"));
        // The distance column is mean minus reading, the opposite of the angles.
        if (MsIsSet(mean.slope_distance) && MsIsSet(o->obs.slope_distance) && units != nullptr)
            m_grid.SetItemText(row, 4, units->FormatDistance(mean.slope_distance - o->obs.slope_distance, 0, 0, 0, -1));
        else
            m_grid.SetItemText(row, 4, LoadStr(23259, "N/A"));
        ++row;
    }
    m_grid.Invalidate();
}

// Row 0 is the header, so grid row 3 becomes observation index 2. The Refresh carries the change
// through to the mean, the spread and the button.
void CMultiSetObsDlg::SetRowUse(int row, int use)
{
    if (m_shown == nullptr || row < 1)
        return;
    m_shown->SetUse(row - 1, use);
    Refresh();
}

// Takes the new state from the grid cell, then hands it to SetRowUse, which rebuilds the rows.
// Notifications from other columns or from the header row are ignored.
void CMultiSetObsDlg::OnGridCheck(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    const int row = info->item.row;
    // The upper bound matters because the row is used as a vector index just below; row 1 is index
    // 0.
    if (m_shown == nullptr || info->item.col != 0 || row < 1 || row > static_cast<int>(m_shown->observations.size()))
        return;
    if (m_shown->observations[static_cast<size_t>(row - 1)])
        SetRowUse(row, m_grid.GetCheck(row, 0) ? 1 : 0);
}

// Does not call the base handler, so the dialog stays open unless StorePoint ends it. The flag set
// by the last Refresh decides whether the command does anything.
void CMultiSetObsDlg::OnOK()
{
    if (m_shown == nullptr || m_firstButtonEnabled == 0)
        return;
    if (m_shown == m_backsight)
        Reciprocate();
    else
        StorePoint();
}

// Ends with the same result as a successful store, so the modal result does not tell the two
// apart; the set's saved flag does.
void CMultiSetObsDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CMultiSetObsDlg::Reciprocate()
{
    CSetupManager* manager = MsManager();
    if (manager == nullptr || CanReciprocate() != 1)
        return;
    // A leg the raw file refused was put back (the crew was told why): it
    // can be reciprocated again.
    if (manager->ReciprocateTraverse(&m_orientation) != 1)
        return;
    // Setting this before Refresh makes CanReciprocate return 0, which disables the button and
    // keeps the same leg from being reciprocated twice.
    m_backsight->reciprocated = 1;
    Refresh();
}

// Checks first, then changes the current setup, stores, and puts the setup back if nothing was
// written. All early returns come before the first change, so they need no undoing.
void CMultiSetObsDlg::StorePoint()
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* manager = MsManager();
    CT2Instrument* instrument = MsInstrument();
    if (app == nullptr || manager == nullptr || instrument == nullptr || m_backsight == nullptr)
        return;
    Refresh();
    if (!MsIsSet(m_backsight->mean.horizontal_angle)) {
        CMessageDlg box(GetCaption());
        box.ShowContinue(LoadStr(23260, "Must have at least one observation to the backsight."));
        return;
    }
    // The deviations are in degrees and are passed in seconds: 0.002 degrees becomes 7.2. Any
    // answer but 1 stops the store while the setup is still untouched.
    if (instrument->CheckTolerance(GetCaption(), m_shown->stdDevHA * 3600.0, m_shown->stdDevZA * 3600.0,
            m_shown->stdDevSD)
        != 1)
        return;
    CT2Setup* current = manager->GetCurrentSetup();
    CT2Setup* second = manager->GetSecondSetup();
    // The setup takes the mean backsight for the store; a store that wrote
    // nothing (cancelled, or put back when the raw file refused its
    // records) leaves the setup the raw file records.
    const CT2Setup formerSetup = *current;
    const double formerHeight = instrument->GetObservation(4);
    // With a complete trial orientation, the current setup is rebuilt from the second setup's
    // points, azimuth and height. Otherwise only its backsight references are replaced.
    if (m_orientation.setup.IsComplete(0) == 1) {
        CCgPoint* station = second->GetStationPoint();
        CCgPoint* backsightPoint = second->GetBacksightPoint();
        const CString stationId = station != nullptr ? CString(station->GetName()) : CString();
        const CString backsightId = backsightPoint != nullptr ? CString(backsightPoint->GetName()) : CString();
        current->Clear();
        current->SetStationPoint(stationId);
        current->SetBacksightPoint(backsightId);
        current->SetBacksightAzimuth(second->GetBacksightAzimuth());
        current->SetReferences(m_backsight->mean);
        current->SetInstrumentHeight(second->GetInstrumentHeight());
        // The instrument takes its height in metres, so the setup's value is converted from the
        // project's length unit.
        instrument->SetObservation(
            app->GetUnitsSettings()->ConvertDistance(second->GetInstrumentHeight(), 0, CUnitsSettings::kUnitMetre), 4);
    } else {
        current->SetReferences(m_backsight->mean);
    }
    // Set only around StoreObservation, so the manager can reach this dialog and its sets while
    // the store is running.
    manager->SetMultiSetObsDlg(this);
    // A copy is handed over, so anything the store writes into it leaves the set's own mean alone.
    cogo_obs_rec mean = m_shown->mean;
    CCgPoint* stored = nullptr;
    cogo_point_rec record {};
    const int result = manager->StoreObservation(&mean, 2005, m_shown->pointId, &record, &stored);
    // The manager must not call back into this dialog once it is gone.
    manager->SetMultiSetObsDlg(nullptr);
    if (result == 1) {
        m_shown->saved = 1;
        m_shown->measurable = 0;
        // The point may have been stored under another name than the one asked for, so the set
        // takes over the final one.
        m_shown->pointId = stored != nullptr ? CString(stored->GetName()) : CString(record.id);
        Refresh();
        EndDialog(IDCANCEL);
        return;
    }
    *current = formerSetup;
    // The height was also given to the instrument, outside the setup object, so restoring the
    // setup alone would leave the two in disagreement.
    instrument->SetObservation(formerHeight, 4);
    Refresh();
}

// Writes the note with the spread first, then the heights, the occupied point with its backsight,
// and last the single readings. It uses the current setup, which StorePoint has already filled
// with the mean backsight.
void CMultiSetObsDlg::WriteRawRecords(const cogo_point_rec& stored)
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* manager = MsManager();
    CT2Instrument* instrument = MsInstrument();
    if (app == nullptr || manager == nullptr || instrument == nullptr || m_shown == nullptr || m_backsight == nullptr)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    CRawFile* raw = app->GetRawFile();
    if (raw == nullptr)
        return;
    // A deviation equal to its tolerance is within it.
    const CString exceeded = " Tolerance Exceeded";
    auto mark = [&](double tolerance, double deviation) { return tolerance < deviation ? exceeded : CString(); };
    // The limit is in metres while the deviation is in the project's length unit, so it is
    // converted before the two are compared.
    const double distanceTolerance
        = units->ConvertDistance(instrument->GetMeasureLimit(6), CUnitsSettings::kUnitMetre, units->GetLengthUnit(0));
    CString note;
    note.Format("MultiSet (StdDev HA:%s%s VA:%s%s SD:%s%s)",
        units->FormatAngle(m_shown->stdDevHA, 0, 0, 0, -1).c_str(),
        mark(instrument->GetMeasureLimit(4) / 3600.0, m_shown->stdDevHA).c_str(),
        units->FormatAngle(m_shown->stdDevZA, 0, 0, 0, -1).c_str(),
        mark(instrument->GetMeasureLimit(5) / 3600.0, m_shown->stdDevZA).c_str(),
        units->FormatDistance(m_shown->stdDevSD, 0, 0, 0, -1).c_str(), mark(distanceTolerance, m_shown->stdDevSD).c_str());
    raw->WriteNote(note);
    raw->WriteInstrumentHeights(manager->GetSecondSetup()->GetInstrumentHeight(), m_shown->mean.target_height, 1);
    CT2Setup* current = manager->GetCurrentSetup();
    cogo_point_rec occupied {};
    if (const cogo_point_rec* p = current->GetStationCoords())
        occupied = *p;
    cogo_point_rec backsight {};
    const cogo_point_rec* b = current->GetBacksightCoords();
    if (b != nullptr)
        backsight = *b;
    // A backsight known only by its azimuth has no coordinates; the writer then gets a null
    // pointer rather than a point at zero.
    const cogo_point_rec* backsightRecord = b != nullptr ? &backsight : nullptr;
    const cogo_obs_rec reference = current->GetReferences();
    raw->WriteOccupyBacksight(&occupied, backsightRecord, current->GetBacksightAzimuth(), reference.horizontal_angle,
        reference.zenith_angle, reference.slope_distance, reference.target_height, 0);
    // Backsight readings go ahead of the foresight ones, and readings switched out of use leave no
    // record, in keeping with the note's statistics.
    for (const auto& o : m_backsight->observations) {
        if (o && o->use == 1) {
            const cogo_obs_rec reading = ToRawReading(*o);
            raw->WriteBacksightReading(&occupied, backsightRecord, &reading);
        }
    }
    for (const auto& o : m_shown->observations) {
        if (o && o->use == 1) {
            const cogo_obs_rec reading = ToRawReading(*o);
            raw->WriteForesightReading(&occupied, &stored, &reading);
        }
    }
}

// The layout is done here on request, when the window has its real size, and not on each paint.
void CMultiSetObsDlg::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        // Clearing the request keeps later paints from moving the controls again.
        m_rearrange = 0;
        if (m_statisticsBox.GetSafeHwnd() != nullptr) {
            m_statisticsBox.MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, 80, TRUE);
            m_statisticsBox.SetReadOnly(TRUE);
        }
        if (m_grid.GetSafeHwnd() != nullptr) {
            // The grid starts below the 80-pixel statistics box with a one-pixel gap: for a client
            // top of 0, at 82.
            const int top = client.top + 1 + 80 + 1;
            m_grid.MoveWindow(client.left + 1, top, client.Width() - 2, client.bottom - 1 - top, TRUE);
            m_grid.ShowWindow(SW_SHOW);
            int used = 0;
            for (int c = 0; c < 4; ++c)
                used += m_grid.GetColumnWidth(c);
            // The last column takes the width left over. With the initial columns adding up to
            // 234, a client width of 320 leaves 80, which replaces 75; a width of 300 leaves 60,
            // so the column stays at 75.
            const int last = client.Width() - 2 - used - 4;
            if (last > m_grid.GetColumnWidth(4))
                m_grid.SetColumnWidth(4, last);
        }
        // These labels lie under the statistics box and would otherwise overlap it.
        for (const UINT id : { 1801u, 1803u, 1807u, 1806u })
            if (CWnd* label = GetDlgItem(id))
                label->ShowWindow(SW_HIDE);
    }
    // Passes the message on for the normal painting, which also validates the window; without
    // that, Windows would keep sending paint messages.
    Default();
}
