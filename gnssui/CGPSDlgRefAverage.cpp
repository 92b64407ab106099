/*
 * Averages the positions arriving from the receiver and makes the mean the reference position.
 * Open prepares the dialog for each use and turns the updates on; OnGnssUpdate then adds each
 * accepted epoch to the sums, and RefreshDisplay shows the mean. OnOK keeps the mean in the
 * profile, stores it as a point if wanted, writes the base position and configures the receiver.
 * In local point mode it also pairs the mean with a known project point and solves the local
 * transformation from it. The dialog is hidden when done, not destroyed, so state left in the
 * members must be reset by Open.
 */
#include "gnssui/CGPSDlgRefAverage.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGnssMeasurement.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "gnssui/GnssReferenceSupport.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/sync/SyncClock.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>
#include <iterator>

namespace {

const UINT g_gnssUpdate = CGnssController::UpdateMessageId();

// Both orientations share one set of controls and differ in the frame and the length of the height
// label. The positions given here are provisional, since OnPaint arranges the rows again.
DialogTemplate MakeRefAverageTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Button", "Average Geodetic Position", CGPSDlgRefAverage::IDC_AVERAGE_GROUP, 2, 2, 160, 60,
        BS_GROUPBOX);
    t.AddItem("Static", "Latitude", CGPSDlgRefAverage::IDC_LATITUDE_LABEL, 5, 14, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_LATITUDE, 70, 12, 90, 13, edit);
    t.AddItem("Static", "Longitude", CGPSDlgRefAverage::IDC_LONGITUDE_LABEL, 5, 28, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_LONGITUDE, 70, 26, 90, 13, edit);
    t.AddItem("Static", landscape ? "Ellipsoidal Height" : "Ellipsoidal Hgt",
        CGPSDlgRefAverage::IDC_HEIGHT_LABEL, 5, 42, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_HEIGHT, 70, 40, 90, 13, edit);
    t.AddItem("Button", "Modify Antenna Height", CGPSDlgRefAverage::IDC_ANTENNA_HEIGHT, 5, 56, 155, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Local Transformation Point", CGPSDlgRefAverage::IDC_LOCAL_GROUP, 2, 72, 160, 60,
        BS_GROUPBOX);
    t.AddItem("Static", "Point ID", CGPSDlgRefAverage::IDC_POINT_ID_LABEL, 5, 84, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_POINT_ID, 70, 82, 90, 13, edit);
    t.AddItem("Static", "Northing", CGPSDlgRefAverage::IDC_NORTHING_LABEL, 5, 98, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_NORTHING, 70, 96, 90, 13, edit);
    t.AddItem("Static", "Easting", CGPSDlgRefAverage::IDC_EASTING_LABEL, 5, 112, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_EASTING, 70, 110, 90, 13, edit);
    t.AddItem("Static", "Elevation", CGPSDlgRefAverage::IDC_ELEVATION_LABEL, 5, 126, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefAverage::IDC_ELEVATION, 70, 124, 90, 13, edit);
    t.AddItem("Static", "", CGPSDlgRefAverage::IDC_STATUS, 5, 140, 155, 16, SS_LEFT);
    return t;
}
DialogTemplate MakeRefAverageLandscape()
{
    return MakeRefAverageTemplate(CGPSDlgRefAverage::IDD_LANDSCAPE, true);
}
DialogTemplate MakeRefAveragePortrait()
{
    return MakeRefAverageTemplate(CGPSDlgRefAverage::IDD_PORTRAIT, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRefAverageLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeRefAveragePortrait);

// The average beside the local point on a wide screen, one below the other
// on a narrow one; the status line under both.
const GnssDialogRow kAverageRows[] = {
    { CGPSDlgRefAverage::IDC_AVERAGE_GROUP, 0 },
    { CGPSDlgRefAverage::IDC_LATITUDE_LABEL, CGPSDlgRefAverage::IDC_LATITUDE },
    { CGPSDlgRefAverage::IDC_LONGITUDE_LABEL, CGPSDlgRefAverage::IDC_LONGITUDE },
    { CGPSDlgRefAverage::IDC_HEIGHT_LABEL, CGPSDlgRefAverage::IDC_HEIGHT },
    { 0, CGPSDlgRefAverage::IDC_ANTENNA_HEIGHT },
};
// Used with kAverageRows in the side by side layout only. The stacked layout has its own table,
// kRefAverageRows, so a control added to one layout must be added to the other as well.
const GnssDialogRow kLocalRows[] = {
    { CGPSDlgRefAverage::IDC_LOCAL_GROUP, 0 },
    { CGPSDlgRefAverage::IDC_POINT_ID_LABEL, CGPSDlgRefAverage::IDC_POINT_ID },
    { CGPSDlgRefAverage::IDC_NORTHING_LABEL, CGPSDlgRefAverage::IDC_NORTHING },
    { CGPSDlgRefAverage::IDC_EASTING_LABEL, CGPSDlgRefAverage::IDC_EASTING },
    { CGPSDlgRefAverage::IDC_ELEVATION_LABEL, CGPSDlgRefAverage::IDC_ELEVATION },
};
// The rows of both groups in one column, with the status line last. A 0 stands for a missing label
// or field, as for the antenna button, which has no label.
const GnssDialogRow kRefAverageRows[] = {
    { CGPSDlgRefAverage::IDC_AVERAGE_GROUP, 0 },
    { CGPSDlgRefAverage::IDC_LATITUDE_LABEL, CGPSDlgRefAverage::IDC_LATITUDE },
    { CGPSDlgRefAverage::IDC_LONGITUDE_LABEL, CGPSDlgRefAverage::IDC_LONGITUDE },
    { CGPSDlgRefAverage::IDC_HEIGHT_LABEL, CGPSDlgRefAverage::IDC_HEIGHT },
    { 0, CGPSDlgRefAverage::IDC_ANTENNA_HEIGHT },
    { CGPSDlgRefAverage::IDC_LOCAL_GROUP, 0 },
    { CGPSDlgRefAverage::IDC_POINT_ID_LABEL, CGPSDlgRefAverage::IDC_POINT_ID },
    { CGPSDlgRefAverage::IDC_NORTHING_LABEL, CGPSDlgRefAverage::IDC_NORTHING },
    { CGPSDlgRefAverage::IDC_EASTING_LABEL, CGPSDlgRefAverage::IDC_EASTING },
    { CGPSDlgRefAverage::IDC_ELEVATION_LABEL, CGPSDlgRefAverage::IDC_ELEVATION },
    { 0, CGPSDlgRefAverage::IDC_STATUS },
};
const GnssDialogRow kStatusRow[] = { { 0, CGPSDlgRefAverage::IDC_STATUS } };
// The controls Open shows or hides as one group. A new control of the local point belongs here
// too, or it would stay visible when the mode is off.
const UINT kLocalIds[] = { CGPSDlgRefAverage::IDC_POINT_ID, CGPSDlgRefAverage::IDC_NORTHING,
    CGPSDlgRefAverage::IDC_EASTING, CGPSDlgRefAverage::IDC_ELEVATION, CGPSDlgRefAverage::IDC_LOCAL_GROUP,
    CGPSDlgRefAverage::IDC_POINT_ID_LABEL, CGPSDlgRefAverage::IDC_NORTHING_LABEL,
    CGPSDlgRefAverage::IDC_EASTING_LABEL, CGPSDlgRefAverage::IDC_ELEVATION_LABEL };

// The texts of the record's ID field.
CString IdOf(const cogo_point_rec& point) { return CString(point.id, static_cast<int>(strnlen(point.id, sizeof point.id))); }

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRefAverage, CXGDialog)
ON_REGISTERED_MESSAGE(g_gnssUpdate, OnGnssUpdate)
ON_COMMAND(CXGDialog::IdButton3, ResetAverage)
ON_BN_CLICKED(CGPSDlgRefAverage::IDC_ANTENNA_HEIGHT, OnModifyAntennaHeight)
ON_EN_KILLFOCUS(CGPSDlgRefAverage::IDC_POINT_ID, OnPointIdKillFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgRefAverage::CGPSDlgRefAverage(CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
    // The record gets a defined content at once, because RefreshDisplay and OnOK read its ID and
    // coordinates even if no point was ever chosen.
    cogo_point_init(&m_localPoint);
}

CGPSDlgRefAverage::~CGPSDlgRefAverage() = default;

// UpdateData moves all these texts together, in one direction. Code that sets a member must
// therefore not read from the controls before writing, or the new text is lost; RefreshDisplay
// keeps that order.
void CGPSDlgRefAverage::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_POINT_ID, m_pointIdEdit);
    DDX_Text(dx, IDC_LATITUDE, m_latitudeText);
    DDX_Text(dx, IDC_LONGITUDE, m_longitudeText);
    DDX_Text(dx, IDC_HEIGHT, m_heightText);
    DDX_Text(dx, IDC_POINT_ID, m_pointIdText);
    DDX_Text(dx, IDC_NORTHING, m_northingText);
    DDX_Text(dx, IDC_EASTING, m_eastingText);
    DDX_Text(dx, IDC_ELEVATION, m_elevationText);
    DDX_Text(dx, IDC_STATUS, m_statusLine);
}

BOOL CGPSDlgRefAverage::OnInitDialog()
{
    SetCaption(LoadStr(26926, "Reference Position"));
    SetButtonLayout(3);
    SetButton1(LoadStr(26927, "Set Position"));
    SetButton3(LoadStr(26928, "Reset Average"));
    SetHelpTopic("Reference_Receiver_Position.htm");
    CXGDialog::OnInitDialog();
    m_antennaHeightButton.SubclassDlgItem(IDC_ANTENNA_HEIGHT, this);
    m_antennaHeightButton.Configure(this, IDC_ANTENNA_HEIGHT, 0, "", FALSE, FALSE, 13, FALSE);
    // The coordinates are results, either of the averaging or of the point lookup, so only the
    // point ID can be typed.
    for (UINT id : { IDC_LATITUDE, IDC_LONGITUDE, IDC_HEIGHT, IDC_NORTHING, IDC_EASTING, IDC_ELEVATION })
        GetDlgItem(id)->EnableWindow(FALSE);
    m_pointIdEdit.EnableWindow(TRUE);
    // One character less than the record's ID field leaves room for the terminating zero.
    m_pointIdEdit.SetLimitText(sizeof m_localPoint.id - 1);
    m_pointIdEdit.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointMap
            | CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew,
        nullptr);
    // The controller is fetched only here, so the methods that can run without it test for null
    // first.
    m_controller = GnssUiController();
    return TRUE;
}

void CGPSDlgRefAverage::Open(int localPointMode)
{
    m_localPointMode = localPointMode;
    // GetDlgItem is tested for each control, so one that does not exist is passed over. The new
    // visibility changes the layout, hence the request to arrange below.
    for (UINT id : kLocalIds)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(localPointMode == 1 ? SW_SHOW : SW_HIDE);
    RequestArrange();
    Invalidate();
    // A local transformation already derived would conflict with this one.
    CKestrelwickApp* app = GetApp();
    // A nonzero origin_east is taken as the sign that a localization exists. The question comes
    // before anything is reset or averaging is turned on, and any answer but 1 closes the dialog
    // through OnCancel.
    if (app != nullptr && app->GetJobSettings()->localization.origin_east != 0.0) {
        CMessageDlg box(GetCaption(), this);
        if (box.AskBeforeLosing(LoadStr(26929,
                "This method of establishing the reference position will conflict with a previously established "
                "reference position and derived local transformation parameters. Continuing will require special "
                "considerations. Would you like to continue?"))
            != 1) {
            OnCancel();
            return;
        }
    }
    // Dropping the old point and status comes before ResetAverage, which does not clear either of
    // them itself.
    cogo_point_init(&m_localPoint);
    m_statusText.Empty();
    ResetAverage();
    if (m_controller != nullptr)
        m_controller->EnableAverageUpdates(1);
    // ResetAverage has just refreshed with 1 and so read the old typed texts back; refreshing with
    // 0 replaces them with those of the fresh record.
    RefreshDisplay(0);
}

// Clears the count, sums and means together, since each mean is derived from the other two, and
// restarts the clock for the minutes shown. It can run before the window exists; the display is
// then left alone.
void CGPSDlgRefAverage::ResetAverage()
{
    m_epochCount = 0;
    m_sumLatitude = m_sumLongitude = m_sumHeight = 0.0;
    m_meanLatitude = m_meanLongitude = m_meanHeight = 0.0;
    m_startTick = TickCountMs();
    if (GetSafeHwnd() != nullptr)
        RefreshDisplay(1);
}

LRESULT CGPSDlgRefAverage::OnGnssUpdate(WPARAM, LPARAM)
{
    // The data are copied into m_data first, so the checks and the sums below work on the same
    // epoch.
    if (m_controller == nullptr || m_controller->GetData(m_data) != 1)
        return 0;
    // Each epoch is judged on its own: an autonomous position or better with
    // the first set's satellites and PDOP, convertible to the grid.
    const GnssTolerance& first = m_controller->GetProfile().Tolerances[0];
    CCoordSysConverter* converter = m_controller->GetConverter();
    // The criteria are set anew for each epoch because the converter belongs to the controller,
    // and a tolerance changed in the profile then counts from the next epoch.
    converter->SetAcceptance(8, first.SVs, first.PDOP, 0, 1000.0, 1000.0, 1, 1);
    CGnssMeasurement test;
    // Both conditions must hold before an epoch counts. A refused one leaves the sums, the count
    // and the mean as they were, so averaging resumes with the next good epoch.
    const bool accepted = converter->CheckMeasureEpoch(m_data, &test) == 1 && m_data.UpdateKind == 1;
    if (accepted) {
        const CGnssSolution* s = m_data.GetSolution();
        ++m_epochCount;
        m_sumLatitude += s->Latitude;
        m_sumLongitude += s->Longitude;
        m_sumHeight += s->Height;
        // The mean is worked out from the full sums each time. Heights of 100.0, 100.2 and 100.4
        // sum to 300.6, which over 3 epochs gives 100.2.
        m_meanLatitude = m_sumLatitude / m_epochCount;
        m_meanLongitude = m_sumLongitude / m_epochCount;
        m_meanHeight = m_sumHeight / m_epochCount;
        // Whole seconds since the last reset, including the time in which epochs were refused: 95
        // seconds are shown as 1.6 minutes.
        const uint64_t seconds = (TickCountMs() - m_startTick) / 1000;
        m_statusText.Format(LoadFormatStr(26932, "Averaging %d position epochs over %0.1f minutes."), m_epochCount,
            static_cast<double>(seconds) / 60.0);
    } else {
        m_statusText = LoadStr(26933, "Averaging stopped. ") + test.StatusText + ".";
    }
    // The 1 keeps a point ID that is being typed while epochs arrive.
    RefreshDisplay(1);
    return 0;
}

// Writes the members to the controls. With keepTyped at 0 the local point's texts come from
// m_localPoint; otherwise they are first read from the controls, so that writing everything back
// does not disturb what was typed.
void CGPSDlgRefAverage::RefreshDisplay(int keepTyped)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // The position can be set only once at least one epoch has been counted; OnOK makes the same
    // test. This happens before the units are needed, so it works without them.
    if (CWnd* button = GetButton1())
        button->EnableWindow(m_epochCount != 0 ? TRUE : FALSE);
    CUnitsSettings* units = GnssUiUnits();
    if (units == nullptr)
        return;
    if (keepTyped == 0) {
        auto project = [units](double value) { return units->FormatDistance(value, 0, 0, 0, -1); };
        m_northingText = project(m_localPoint.north);
        m_eastingText = project(m_localPoint.east);
        m_elevationText = project(m_localPoint.elevation);
        m_pointIdText = IdOf(m_localPoint);
    } else {
        // This read also brings in the old status and mean texts, so it must come before they are
        // set below.
        UpdateData(TRUE);
    }
    m_statusLine = m_statusText;
    // A mean of 0 stands for no mean yet, as ResetAverage leaves it, and empties the three fields.
    if (m_meanLatitude != 0.0 && m_meanLongitude != 0.0) {
        m_latitudeText
            = units->FormatAngle(m_meanLatitude, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitLatitude, -1);
        m_longitudeText
            = units->FormatAngle(m_meanLongitude, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitLongitude, -1);
        // The ellipsoidal height is shown in metres, whereas the local point above uses the
        // project's distance format.
        m_heightText = units->FormatDistance(m_meanHeight, 0, CUnitsSettings::kUnitMetre, 0, -1);
    } else {
        m_latitudeText.Empty();
        m_longitudeText.Empty();
        m_heightText.Empty();
    }
    UpdateData(FALSE);
}

void CGPSDlgRefAverage::OnPointIdKillFocus()
{
    UpdateData(TRUE);
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    // Blanks around the typed ID are removed before the search. Without a match the point stays as
    // freshly initialised, and RefreshDisplay(0) replaces the typed text with that record's ID, so
    // the dialog never shows an ID it has no point for.
    CCgPoint* point = database != nullptr ? database->FindPoint(m_pointIdText.Trim()) : nullptr;
    cogo_point_init(&m_localPoint);
    if (point != nullptr)
        point->FillCogoPoint(&m_localPoint);
    RefreshDisplay(0);
}

void CGPSDlgRefAverage::OnModifyAntennaHeight()
{
    if (CGnssProfileStore* store = GnssUiProfileStore())
        store->EditAntennaHeight();
    // Epochs taken with the old antenna height are discarded.
    ResetAverage();
}

void CGPSDlgRefAverage::ShowStatus(const CString& text)
{
    // The member is set along with the control so that a later transfer keeps the text. The redraw
    // is forced because the receiver is configured right after this, before the window would
    // otherwise be painted.
    m_statusLine = text;
    SetDlgItemText(IDC_STATUS, text);
    RedrawWindow();
}

// Converts the mean to project coordinates in point and returns false, after telling the crew,
// when that fails. The caller must have checked m_controller, which is used here without a test.
bool CGPSDlgRefAverage::MeanToGrid(cogo_point_rec* point)
{
    cogo_point_init(point);
    CUnitsSettings* units = GnssUiUnits();
    double north = 0, east = 0, elevation = 0;
    CCoordSysConverter* converter = m_controller->GetConverter();
    // The converter answers 4 when the position has no grid coordinates. The units are tested
    // first, so the conversion is not tried without them.
    if (units == nullptr
        || converter->GeodeticToGrid(m_meanLatitude, m_meanLongitude, m_meanHeight, &north, &east, &elevation) == 4) {
        CString text;
        text.Format("The averaged position cannot be converted to the project's coordinate system, so it cannot be "
                    "stored as a point.\n\n%s",
            converter->GetLastMessage().c_str());
        CMessageDlg(GetCaption(), this).ShowContinue(text);
        return false;
    }
    // The grid values come in metres and are stored in the project's unit. If that unit were the
    // international foot, 30.48 would become 100.
    point->north = units->ConvertDistance(north, CUnitsSettings::kUnitMetre, 0);
    point->east = units->ConvertDistance(east, CUnitsSettings::kUnitMetre, 0);
    point->elevation = units->ConvertDistance(elevation, CUnitsSettings::kUnitMetre, 0);
    return true;
}

// Lets the crew store the mean as a point and then writes its raw records through the callback.
// Returns 1 when both succeeded, 0 when the store dialog was not confirmed and -1 when the records
// could not be written; OnOK treats the last two differently.
int CGPSDlgRefAverage::StoreMean(cogo_point_rec* point, UINT captionId, const char* caption,
    const std::function<void(CRawFile*)>& records)
{
    CDlgEditPnts store;
    if (store.StorePoint(point, CDlgEditPnts::FlagMeasured, nullptr, nullptr, LoadStr(captionId, caption)) != IDOK)
        return 0;
    if (store.WriteStoreRecords(records) != 1)
        return -1;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    // The point is looked up again by its ID to attach the geodetic position, since the store
    // dialog works on the plain record. The height is converted from metres first, as in
    // MeanToGrid.
    if (CCgPoint* stored = database != nullptr ? database->FindPoint(point->id) : nullptr)
        stored->SetGnssData(m_meanLatitude, m_meanLongitude,
            app->GetUnitsSettings()->ConvertDistance(m_meanHeight, CUnitsSettings::kUnitMetre, 0), 0, 0, 0);
    return 1;
}

void CGPSDlgRefAverage::OnOK()
{
    CKestrelwickApp* app = GetApp();
    if (m_controller == nullptr || app == nullptr || m_epochCount == 0)
        return;
    CMessageDlg box(GetCaption(), this);
    GnssProfile& profile = m_controller->GetProfile();
    CRawFile* raw = app->GetRawFile();

    if (m_localPointMode == 1) {
        // An empty ID means that no point was found or chosen. The test comes before anything is
        // changed, so averaging simply continues after the message.
        if (m_localPoint.id[0] == '\0') {
            box.ShowContinue(LoadStr(26944, "A valid local point must be selected."));
            return;
        }
        // Without a grid position there is no control pair: averaging goes
        // on.
        cogo_point_rec point;
        if (!MeanToGrid(&point))
            return;
        // Updates stop before the message and store dialogs open. Their message loops could
        // otherwise bring new epochs, and the mean would shift between the profile, the point and
        // the raw records.
        m_controller->EnableAverageUpdates(0);
        profile.ReferenceLatitude = m_meanLatitude;
        profile.ReferenceLongitude = m_meanLongitude;
        profile.ReferenceHeight = m_meanHeight;
        app->SaveSettings();
        box.ShowContinue(
            LoadStr(26940, "The averaged geodetic position must now be saved to the points database."));
        // The measured coordinates are copied before the store dialog receives point by address,
        // so the control pair keeps the averaged position even if the record is changed there.
        const cogo_point_rec measured = point;
        LTControlPair pair {};
        pair.control_point = m_localPoint;
        // The pair sets the averaged position as the source against the known local point as
        // control. Both are in the project's unit, as MeanToGrid has converted the first.
        pair.source_north = measured.north;
        pair.source_east = measured.east;
        pair.source_elevation = measured.elevation;
        pair.use = 4;
        pair.valid = 1;
        // The point, its base position and the control pair reach the raw
        // file together; a store put back leaves the mean for another try.
        if (StoreMean(&point, 26941, "Reference Position", [&](CRawFile* records) {
                GnssWriteBasePosition(&point, m_meanLatitude, m_meanLongitude, m_meanHeight);
                records->WriteLocalizationPair(&pair);
                records->WriteLocalizationPoint(&pair);
            })
            != 1)
            return;
        if (raw != nullptr)
            raw->Process(1, CString(), 1);
        CLTParamDlg* transformation = app->GetLTParamDlg();
        // The pair must be in the raw file before the parameters are solved. The scale factors are
        // then computed at the averaged position and handed over as a note before the parameters
        // are recorded.
        transformation->SolveParameters(0, 0);
        const CString factors = transformation->ComputeScaleFactors(m_meanLatitude, m_meanLongitude, m_meanHeight);
        // Parameters the raw file cannot take give way to the ones it holds
        // (the crew is told); the receiver is set up either way.
        transformation->SetPendingNote(factors);
        transformation->RecordParameters();
        ShowStatus(LoadStr(26942, "Configuring GPS receiver."));
    } else {
        m_controller->EnableAverageUpdates(0);
        profile.ReferenceLatitude = m_meanLatitude;
        profile.ReferenceLongitude = m_meanLongitude;
        profile.ReferenceHeight = m_meanHeight;
        app->SaveSettings();
        // A mean the grid cannot take is no point; the base position is
        // still written and the receiver configured.
        cogo_point_rec point;
        int stored = 0;
        // The question appears only if the grid conversion worked. If it failed or the crew
        // declines, stored stays 0.
        if (MeanToGrid(&point)
            && box.AskYesNo(LoadStr(26935, "Save the averaged geodetic position to the points database?")) == 1)
            stored = StoreMean(&point, 26936, "Reference Position", [&](CRawFile*) {
                GnssWriteBasePosition(&point, m_meanLatitude, m_meanLongitude, m_meanHeight);
            });
        // A store put back leaves the mean for another try (the crew was
        // told why).
        if (stored == -1)
            return;
        // A base position is written in this case too, with no point attached. When stored is 1,
        // the callback above has already written it with the point.
        if (stored == 0)
            GnssWriteBasePosition(nullptr, m_meanLatitude, m_meanLongitude, m_meanHeight);
        ShowStatus(LoadStr(26938, "Configuring GPS receiver."));
    }
    // Both modes end here, after the profile holds the new reference and the settings are saved.
    // The dialog is hidden only when the configuration call has returned.
    GnssConfigureReference(GetCaption(), this);
    HideModeless();
}

void CGPSDlgRefAverage::OnCancel()
{
    // Updates are turned off because the dialog is only hidden and would otherwise go on averaging
    // in the background.
    if (m_controller != nullptr)
        m_controller->EnableAverageUpdates(0);
    HideModeless();
}

void CGPSDlgRefAverage::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        // The two columns need both a wide body and the local point. With its group hidden, the
        // single column is used on a wide screen as well.
        if (m_localPointMode == 1 && body.Width() > body.Height()) {
            const int statusHeight = 34;
            // The body is halved above a status strip of 34. For a body of 640 by 400, the left
            // column runs from 0 to 320, the right from 320 to 640, both down to 366.
            CRect left(body.left, body.top, body.CenterPoint().x, body.bottom - statusHeight);
            CRect right(left.right, body.top, body.right, left.bottom);
            ArrangeGnssRows(this, left, kAverageRows, std::size(kAverageRows), 36);
            ArrangeGnssRows(this, right, kLocalRows, std::size(kLocalRows), 36);
            ArrangeGnssRows(this, CRect(body.left, left.bottom, body.right, body.bottom), kStatusRow, 1, 0);
            // The group boxes are fitted after the rows are placed, because each reaches down to
            // the last control of its group, whose position is known only then.
            FitGnssGroupBox(this, IDC_AVERAGE_GROUP, IDC_ANTENNA_HEIGHT, left.left + 1, left.right - 1);
            FitGnssGroupBox(this, IDC_LOCAL_GROUP, IDC_ELEVATION, right.left + 1, right.right - 1);
        } else {
            ArrangeGnssRows(this, body, kRefAverageRows, std::size(kRefAverageRows), 40);
            FitGnssGroupBox(this, IDC_AVERAGE_GROUP, IDC_ANTENNA_HEIGHT, body.left + 1, body.right - 1);
            if (m_localPointMode == 1)
                FitGnssGroupBox(this, IDC_LOCAL_GROUP, IDC_ELEVATION, body.left + 1, body.right - 1);
        }
    }
    Default();
}
