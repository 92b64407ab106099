// The GNSS buttons of the instrument tool bar as the controller serves them:
// their captions and states, the GNSS menu behind the settings button, the
// measure command (GPS Measurement for a rover, the reference position set-up
// for a reference receiver), centring and following the position on the map,
// and automatic recording, which stores a point whenever the conversion
// service takes an epoch.
#include "gnss/CGnssController.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssData.h"
#include "gnssui/CGPSDlgDatumInfo.h"
#include "gnssui/CGPSDlgInfo.h"
#include "gnssui/CGPSDlgLinkInfo.h"
#include "gnssui/CGPSDlgMeasure.h"
#include "gnssui/CGPSDlgRawLogging.h"
#include "gnssui/CGPSDlgRefAverage.h"
#include "gnssui/CGPSDlgRefPosition.h"
#include "mapview/CNDCView.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "platform/sync/SyncClock.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"

#include <cmath>
#include <cstring>

namespace {

// A second click on the centre button within this time follows the position.
constexpr uint64_t kDoubleClickMs = 750;

// Null without an application object or before there is a main frame, so callers test the result
// before touching a button.
CT2DialogBar* Toolbar()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->GetMainFrame() != nullptr ? app->GetMainFrame()->GetInstrumentToolbar() : nullptr;
}

// The target unit 0 stands for the project's distance unit, as in the conversions of
// StoreAutoRecordedPoint. Without an application object there are no unit settings and the value
// comes back unchanged, still in metres.
double MetresToProject(double metres)
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetUnitsSettings()->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0)
                          : metres;
}

// Clears the whole field, then copies at most size - 1 characters, so the text always ends in a
// zero and a longer one is cut: with size 8, "ABCDEFGHIJ" becomes "ABCDEFG". The size must be at
// least 1, because size - 1 would wrap round for 0.
void CopyId(char* destination, size_t size, const char* text)
{
    std::memset(destination, 0, size);
    std::strncpy(destination, text, size - 1);
}

} // namespace

// ------------------------------------------------------------ captions

CString CGnssController::GetDopCaption()
{
    CString caption = LoadStr(26474, "DOP");
    CGnssData data;
    // The plain "DOP" caption also stands when the driver's record was busy for this one call, not
    // just without a connection.
    if (m_active != 1 || GetData(data) != 1)
        return caption;
    static const char kLetters[3] = { 'P', 'H', 'V' };
    // A mode outside 0 to 2 counts as 0, which keeps the index inside kLetters and makes the
    // letter agree with the value chosen below.
    const int mode = m_dopMode >= 0 && m_dopMode <= 2 ? m_dopMode : 0;
    const char letter = kLetters[mode];
    const CGnssSatList* sats = data.GetSatList();
    const double value = mode == 0 ? sats->Pdop : mode == 1 ? sats->Hdop : sats->Vdop;
    // Exactly 0.0 is taken as "no value" and gives, for instance, "P N/A" instead of a
    // perfect-looking figure.
    if (value == 0.0) {
        caption.Format(LoadFormatStr(26475, "%c N/A"), letter);
        return caption;
    }
    CKestrelwickApp* app = GetApp();
    const bool portrait = app != nullptr && !app->IsLandscape();
    // One flag sets both the decimals given to cogo_shown_value and the format string, so the two
    // must change together. A value of 2.3 keeps one decimal ("P 2.3" in landscape, "PDOP" above
    // "2.3" in portrait), while 14.0 is shown as "P 14".
    const bool large = value >= 10.0;
    const double shown = cogo_shown_value(value, large ? 0 : 1);
    if (portrait)
        caption.Format(large ? "%cDOP\n%.0f" : "%cDOP\n%.1f", letter, shown);
    else
        caption.Format(large ? "%c %.0f" : "%c %.1f", letter, shown);
    return caption;
}

// Steps 0, 1, 2 and back to 0, the order of kLetters in GetDopCaption: P, H, V. A fourth mode
// would need the divisor, the letters and the choice of value there changed together.
void CGnssController::CycleDopMode() { m_dopMode = (m_dopMode + 1) % 3; }

CString CGnssController::GetSatellitesCaption()
{
    // "0" is also the answer without a connection or when the record could not be read, so the
    // caption alone does not tell these cases from a receiver that uses no satellites.
    CString caption = "0";
    CGnssData data;
    if (m_active == 1 && GetData(data) == 1)
        caption.Format("%d", data.GetSatList()->SatellitesUsed);
    return caption;
}

// The text is chosen in a fixed order: empty without a record, then the reason automatic recording
// held back an epoch, then "Start Reference" for a reference receiver with a usable solution, and
// otherwise the short name of the solution type.
CString CGnssController::GetMeasureCaption()
{
    CGnssData data;
    if (m_active != 1 || GetData(data) != 1)
        return CString();
    const GnssProfile& profile = m_profileStore.GetProfile();
    CGnssSolution* s = data.GetSolution();
    if (GetReceiver() != nullptr) {
        // While recording automatically an epoch held back says why here,
        // where the crew looks while walking.
        if (m_autoRecording == 1) {
            const CString hold = GetAutoRecordHold();
            if (!hold.IsEmpty())
                return hold;
        }
        // The active tolerance set supplies the solution it asks for, with set 0 standing in for
        // an index out of range. The demotion works on the record fetched for this call and has to
        // come before the type is read below, so that the caption reflects the age of the
        // corrections.
        const int set = profile.Tolerance >= 0 && profile.Tolerance <= 2 ? profile.Tolerance : 0;
        data.DemoteStaleSolution(profile.Tolerances[set].Solution, GetCorrectionAgeLimit());
    } else {
        s->Type = 1;
    }
    // Types from 8 upwards count as usable, the same boundary as in CanMeasure. The wording
    // matches Measure, which opens the reference position menu for this kind of profile.
    if (s->Type > 7 && profile.GNSSMode == kGnssReference)
        return LoadStr(26473, "Start Reference");
    return GetSolutionName(s->Type, 0);
}

// Answers 0 only when a record was actually read and its solution type is below 8. Without a
// connection, or when the record is busy, the answer is 1.
int CGnssController::CanMeasure()
{
    CGnssData data;
    if (m_active == 1 && GetData(data) == 1 && data.GetSolution()->Type < 8)
        return 0;
    return 1;
}

// ------------------------------------------------------------ centre

void CGnssController::CentreCommand()
{
    const uint64_t now = TickCountMs();
    CT2DialogBar* bar = Toolbar();
    // Zero means no click yet, so the first click can never count as a second one. Clicks at 1000
    // and 1600 ms are 600 ms apart and start following; at 1000 and 1800 ms both merely centre the
    // map. The first click of a fast pair has by then already run the other branch, so the map is
    // centred before following begins.
    if (m_lastCentreClick != 0 && now - m_lastCentreClick < kDoubleClickMs) {
        m_followPosition = 1;
        if (bar != nullptr)
            bar->SetCentreChecked(1);
    } else {
        m_followPosition = 0;
        CentreMapOnPosition();
        CKestrelwickApp* app = GetApp();
        if (CNDCView* view = app != nullptr ? app->GetMapView() : nullptr)
            view->ClearHud();
        if (bar != nullptr)
            bar->SetCentreChecked(0);
    }
    // Stored after either branch, so each click opens a new 750 ms window: a quick third click is
    // measured from the second and keeps following on.
    m_lastCentreClick = now;
}

// ------------------------------------------------------------ measure

void CGnssController::Measure(int measureMode)
{
    // A press without an active connection leaves by this same exit, so the code below can rely on
    // a connection that was active on entry.
    if (m_autoRecording == 1 || m_active != 1) {
        // Pressing measure while points are recorded automatically stops it.
        SetAutoRecord(0);
        return;
    }
    const int kind = m_profileStore.GetProfile().GNSSMode;
    if (kind == kGnssRover || kind == kGnssDemo) {
        auto dialog = std::make_unique<CGPSDlgMeasure>(nullptr);
        // The controller thread forwards updates to this window, so it is registered before the
        // dialog runs and must be withdrawn before the dialog is destroyed.
        SetMeasureWindow(dialog.get());
        m_measuring = 1;
        dialog->Run(measureMode);
        // The dialog may have started automatic recording.
        m_measuring = m_autoRecording.load();
        // The order matters: the switch goes off first, then SetMeasureWindow waits on the window
        // lock for an update still being forwarded, and only then is the dialog deleted. Deleting
        // it earlier could leave the controller thread using a dead window.
        EnableMeasureUpdates(0);
        SetMeasureWindow(nullptr);
        dialog.reset();
    } else if (kind == kGnssReference) {
        ChooseReferencePosition();
    }
}

void CGnssController::ChooseReferencePosition()
{
    CMenuDlg menu;
    menu.SetCaption(LoadStr(26476, "Select Reference Position Method"));
    menu.SetHelpTopic("Reference_Receiver_Position.htm");
    menu.AddEntry(LoadStr(26477, "Use Known Geodetic Position"), 0, -1);
    menu.AddEntry(LoadStr(26478, "Use Averaged Geodetic Position"), 1, -1);
    menu.AddEntry(LoadStr(26479, "Local Transformation to Point"), 2, -1);
    if (menu.Run(0) != CMenuDlg::Picked)
        return;
    const int picked = menu.GetPickedIndex();
    // The picked index is the number given to AddEntry. Both dialogs are modeless and belong to
    // the controller: they are created at first use and opened again afterwards, so they outlive
    // this call.
    if (picked == 0) {
        if (!m_refPositionDialog)
            m_refPositionDialog = std::make_unique<CGPSDlgRefPosition>(nullptr);
        m_refPositionDialog->ShowModeless(1);
        m_refPositionDialog->Open();
    } else if (picked == 1 || picked == 2) {
        if (!m_averageDialog) {
            m_averageDialog = std::make_unique<CGPSDlgRefAverage>(nullptr);
            // Registered once, when the dialog is created, and left in place because the dialog is
            // kept. Updates reach it only while the averaging switch is on.
            SetAverageWindow(m_averageDialog.get());
        }
        m_averageDialog->ShowModeless(1);
        // One dialog serves both averaging entries; the argument 1 selects the local
        // transformation to a point, 0 the averaged geodetic position.
        m_averageDialog->Open(picked == 2 ? 1 : 0);
    }
}

// ------------------------------------------------------------ GNSS menu

void CGnssController::ShowGnssMenu()
{
    // Without a live link, whatever is left of the connection is taken down before the instrument
    // selection opens, so a new choice does not start beside old threads. Nothing below runs in
    // that case.
    if (m_active != 1 || IsConnected() == 0) {
        Disconnect();
        CInstrumentSelectDlg selection;
        selection.DoModal();
        return;
    }
    GnssProfile& profile = m_profileStore.GetProfile();
    const GnssModelRow& model = m_profileStore.GetCurrentProfile()->Model;
    const int kind = profile.GNSSMode;
    const bool roverLike = kind == kGnssRover || kind == kGnssDemo;
    CGnssReceiver* receiver = GetReceiver();

    CMenuDlg menu;
    menu.SetCaption(LoadStr(26430, "Instrument Settings"));
    menu.SetHelpTopic("select_gps_task.htm");
    menu.SetTwoColumns(1);
    // The second argument is the entry's identity, not its place: this entry comes first but is
    // handled by case 9. Entries can therefore be left out or moved freely, as long as each number
    // keeps matching its case in the switch.
    menu.AddEntry(LoadStr(26437, "Sensor Configure"), 9, -1);
    menu.AddEntry(LoadStr(26467, "Sensor Information"), 0, -1);
    if (receiver != nullptr && receiver->CanConfigureLink() == 1)
        menu.AddEntry(LoadStr(26431, "Link Configure"), 8, -1);
    if (kind != kGnssReference)
        menu.AddEntry(LoadStr(26469, "Link Information"), 1, -1);
    menu.AddEntry(LoadStr(26470, "Position Information"), 2, -1);
    if (roverLike) {
        menu.AddEntry(LoadStr(26472, "Antenna Height"), 10, -1);
        const int set = profile.Tolerance >= 0 && profile.Tolerance <= 2 ? profile.Tolerance : 0;
        CString tolerance;
        tolerance.Format(LoadFormatStr(26432, "Tolerance:\n[%s]"), profile.Tolerances[set].Desc);
        menu.AddEntry(tolerance, 3, -1);
    }
    if (model.RawLogging != 0)
        menu.AddEntry(LoadStr(26433, "Raw Data Logging"), 4, -1);
    if (receiver != nullptr && receiver->CanResetFilter() == 1 && kind != kGnssReference)
        menu.AddEntry("Reset RTK Filters", 12, -1);
    // The OmniStarMode test looks at a single bit, so other bits may be set as well: 6 passes, 3
    // does not. Correction mode 32 is required in addition.
    if (profile.CorrectionMode == 32 && (profile.OmniStarMode & 4) != 0) {
        menu.AddEntry(LoadStr(26434, "Seed Position"), 5, -1);
        if (m_staticInitNext == 1)
            menu.AddEntry(LoadStr(26435, "Start Static Init"), 6, -1);
        else
            menu.AddEntry(LoadStr(26436, "End Static Init"), 7, -1);
    }
    menu.AddEntry(LoadStr(25694, "Instrument Disconnect"), 11, -1);
    if (menu.Run(0) != CMenuDlg::Picked)
        return;

    CKestrelwickApp* app = GetApp();
    switch (menu.GetPickedIndex()) {
    case 0: {
        CGPSDlgInfo dialog;
        dialog.DoModal();
        break;
    }
    case 1: {
        CGPSDlgLinkInfo dialog;
        dialog.DoModal();
        break;
    }
    case 2: {
        CGPSDlgDatumInfo dialog;
        dialog.DoModal();
        break;
    }
    case 3:
        m_profileStore.SelectActiveTolerance();
        break;
    case 4: {
        CGPSDlgRawLogging dialog;
        dialog.DoModal();
        break;
    }
    case 5: {
        CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
        CCgPoint* point = nullptr;
        // Cancelling the selection, or a selection that yields no point, leaves the receiver
        // unseeded. Past this test the application object is known to exist, because the database
        // came from it.
        if (database == nullptr
            || database->GetCollection()->SelectPoint(point, 1, LoadStr(26439, "Select GPS Seed Point")) != 1
            || point == nullptr)
            break;
        CUnitsSettings* units = app->GetUnitsSettings();
        // The reverse of MetresToProject: stored heights and deviations are in the project unit,
        // while the seed is passed in metres. Latitude and longitude go through unconverted, and
        // the array order is position first, then the three deviations.
        auto toMetres = [units](double value) { return units->ConvertDistance(value, 0, CUnitsSettings::kUnitMetre); };
        const double seed[6] = { point->GetLatitude(), point->GetLongitude(), toMetres(point->GetHeight()),
            toMetres(point->GetLatitudeStdDev()), toMetres(point->GetLongitudeStdDev()),
            toMetres(point->GetHeightStdDev()) };
        // The driver is fetched again instead of using the pointer taken before the menu, since
        // the menu and the point selection have run in between.
        if (CGnssReceiver* live = GetReceiver())
            live->SeedPosition(seed);
        break;
    }
    case 6:
    case 7:
        // The start and end entries share this step. Flipping the flag makes the next menu offer
        // the other entry.
        m_staticInitNext = 1 - m_staticInitNext;
        if (CGnssReceiver* live = GetReceiver())
            live->SetStaticInit(m_staticInitNext);
        break;
    case 8:
        m_profileStore.EditLinkConfig();
        break;
    case 9:
        m_profileStore.ShowProfileMenu();
        break;
    case 10:
        // The dialog, then the profile fitted to its model and saved.
        m_profileStore.EditAntennaHeight();
        break;
    case 11:
        Disconnect();
        break;
    case 12:
        if (CGnssReceiver* live = GetReceiver())
            live->ResetFilter();
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ storing

int CGnssController::StoreGnssPoint(
    cogo_point_rec* point, int replace, const std::function<void(CRawFile*)>& records)
{
    return CSetupManager::StoreMeasuredPoint(point, replace, 0, records);
}

// Suited to the `records` callback of StoreGnssPoint, so that the records stand or fall with the
// point. It writes to the application's raw file and does nothing when there is none.
void CGnssController::WriteGnssShotRecords(const cogo_point_rec* point, CGnssData& record, const GnssShot& shot)
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    if (raw == nullptr)
        return;
    const CGnssProfileStore* store = app->GetGnssController()->GetProfileStore();
    const CGnssSolution* s = record.GetSolution();
    RawGnssEpoch epoch {};
    // Packs the time as hhmmss with the fraction kept: 14:05:09.5 becomes 140000 + 500 + 9.5 =
    // 140509.5.
    epoch.time = s->Time.Hour * 10000.0 + s->Time.Minute * 100.0 + s->Time.Second;
    epoch.latitude = shot.latitude;
    epoch.longitude = shot.longitude;
    epoch.height = MetresToProject(shot.height);
    epoch.sdNorth = MetresToProject(shot.sigmaNorth);
    epoch.sdEast = MetresToProject(shot.sigmaEast);
    epoch.sdVertical = MetresToProject(shot.sigmaHeight);
    epoch.hdop = shot.hdop;
    epoch.vdop = shot.vdop;
    epoch.solutionCode = GetRawSolutionCode(shot.solutionType);
    RawGnssVector vector {};
    vector.dx = MetresToProject(s->Baseline[0]);
    vector.dy = MetresToProject(s->Baseline[1]);
    vector.dz = MetresToProject(s->Baseline[2]);
    // XX, XY, XZ, YY, YZ, ZZ of the matrix held row by row.
    const int terms[6] = { 0, 1, 2, 4, 5, 8 };
    // An element's index is 3 * row + column, so YZ is 3 * 1 + 2 = 5. Elements 3, 6 and 7 lie
    // below the diagonal and are not copied.
    for (int i = 0; i < 6; ++i)
        vector.covariance[i] = MetresToProject(s->VectorMatrix[terms[i]]);
    vector.satellites = shot.satellites;
    RawGnssOffset offset {};
    // The caller supplies the offset in degrees and the project unit already, so unlike the
    // lengths above it must not be converted again.
    offset.azimuth = shot.offsetDirection;
    offset.zenithAngle = shot.offsetZenith;
    offset.slopeDistance = shot.offsetDistance;
    // A note before the shot's records: readers of older raw files pass
    // over notes, and the height's origin stays with the point.
    if (shot.separationByProgram != 0)
        raw->WriteNote(CString(GeoidByProgramNote()));
    raw->WriteGnssShot(point, MetresToProject(store->GetAntennaHeight(1)),
        MetresToProject(store->GetAntennaHeight(0)), epoch, vector, offset, shot.staked);
    // The point is read back from the database by its ID, so it has to be in the store before this
    // runs; if it is not found, no edit is written. The edit must follow the shot's records, as it
    // is what carries the replacement through processing.
    if (shot.replaced != 0)
        if (CPointDatabase* database = app->GetPointDatabase())
            if (const CCgPoint* stored = database->FindPoint(point->id))
                raw->WriteEditedPoint(stored);
}

// ------------------------------------------------------------ automatic recording

void CGnssController::AutoRecordStep()
{
    // Held by a shared pointer because the posted work runs later on another thread, after this
    // function has returned.
    auto data = std::make_shared<CGnssData>();
    if (GetData(*data) != 1)
        return;
    double north = 0, east = 0, elevation = 0;
    CString status;
    const int due = m_converter.CheckAutoRecordEpoch(*data, &north, &east, &elevation, &status);
    {
        // The controller thread writes this text while GetMeasureCaption reads it for the tool
        // bar, hence the lock, which is released before any work is posted. An epoch not held back
        // clears the text, so an old reason does not linger.
        std::lock_guard<std::mutex> lock(m_autoRecordHoldLock);
        m_autoRecordHold = m_converter.IsAutoRecordEpochHeldBack() ? status : CString();
    }
    if (due != 1)
        return;
    // The point, the raw file, the figures and the map are the user-interface
    // thread's: the epoch is stored there.
    std::shared_ptr<CGnssController*> self = m_self;
    // Everything is captured by value. The shared holder outlives the controller and then contains
    // null, so work that runs late does nothing. Without a map view the post fails and this epoch
    // is dropped.
    PostToUi([self, data, north, east, elevation] {
        if (CGnssController* controller = *self)
            controller->StoreAutoRecordedPoint(north, east, elevation, *data);
    });
}

void CGnssController::StopAutoRecordingFor(const std::vector<MessageBoxCollector::Said>& said)
{
    // Recording is switched off before the message opens, so epochs already posted find it off in
    // StoreAutoRecordedPoint and are dropped instead of failing one after another.
    SetAutoRecord(0);
    CString caption = LoadStr(26517, "Auto Recording");
    CString text;
    for (const MessageBoxCollector::Said& box : said) {
        // The first box supplies the caption and all the texts are joined: boxes "Disk"/"A" and
        // "Table"/"B" give the caption "Disk" and the lines A and B, followed by the stop notice.
        if (text.IsEmpty() && !box.caption.IsEmpty())
            caption = box.caption;
        text += box.text;
        text += "\n";
    }
    if (text.IsEmpty())
        text = LoadStr(0, "The point could not be stored.") + "\n";
    text += LoadStr(0, "Automatic recording has stopped.");
    CMessageDlg(caption).ShowOk(text);
}

void CGnssController::StoreAutoRecordedPoint(double north, double east, double elevation, CGnssData& record)
{
    CKestrelwickApp* app = GetApp();
    // Recording may have been stopped between the posting of this work and its run; such an epoch
    // is not stored.
    if (app == nullptr || m_autoRecording != 1)
        return;
    CSetupManager* setup = app->GetSetupManager();
    cogo_point_rec point;
    cogo_point_init(&point);
    // A point ID already in use is not replaced: the next free ID is taken.
    CString id;
    setup->GetCurrentPointIdText(id);
    CPointDatabase* database = app->GetPointDatabase();
    // Setting the used ID as the last one moves the set-up on, and the current ID is then read
    // again.
    if (database != nullptr && database->PointIdExists(id)) {
        setup->SetNextPointIdText(id);
        setup->GetCurrentPointIdText(id);
    }
    CopyId(point.id, sizeof point.id, id.c_str());
    const CString description = app->GetCurrentDescription();
    CopyId(point.code, sizeof point.code, description.c_str());
    CUnitsSettings* units = app->GetUnitsSettings();
    // The conversion service delivers metres. They are brought to the project unit first, because
    // the local transformation below works on the point's own coordinates in that unit.
    point.east = units->ConvertDistance(east, CUnitsSettings::kUnitMetre, 0);
    point.north = units->ConvertDistance(north, CUnitsSettings::kUnitMetre, 0);
    point.elevation = units->ConvertDistance(elevation, CUnitsSettings::kUnitMetre, 0);
    if (CLTParamDlg* transformation = app->GetLTParamDlg())
        transformation->Transform(&point.east, &point.north, &point.elevation, nullptr, nullptr, nullptr);
    const CGnssSolution* s = record.GetSolution();
    const CGnssSatList* sats = record.GetSatList();
    // Position and precision stay in degrees and metres here; WriteGnssShotRecords converts them.
    // The offset, staked and replaced fields keep their defaults: no offset distance, not staked,
    // and nothing replaced, in line with the 0 passed to the store.
    GnssShot shot;
    shot.latitude = s->Latitude;
    shot.longitude = s->Longitude;
    shot.height = s->Height;
    shot.sigmaNorth = s->SigmaLatitude;
    shot.sigmaEast = s->SigmaLongitude;
    shot.sigmaHeight = s->SigmaHeight;
    shot.satellites = sats->SatellitesUsed;
    shot.hdop = sats->Hdop;
    shot.vdop = sats->Vdop;
    shot.solutionType = s->Type;
    shot.separationByProgram = s->SeparationByProgram;
    // A refused point leaves no trace: no occupation, no raw records, the
    // same point ID. It also ends the run: the next epoch would meet the same
    // full disk or lost file, and a box an epoch would come back after every
    // OK. What the table or the put-back said is said once, with the stop.
    std::vector<MessageBoxCollector::Said> said;
    int stored = 0;
    {
        // The collector lives only for the store call, and its contents are copied out before it
        // goes, so the messages can be shown afterwards.
        MessageBoxCollector boxes;
        stored = StoreGnssPoint(&point, 0, [&](CRawFile*) { WriteGnssShotRecords(&point, record, shot); });
        said = boxes.GetSaid();
    }
    // Both 0 (refused by the point table) and -1 (put back) end the run, and the return comes
    // before the point ID is advanced.
    if (stored != 1) {
        StopAutoRecordingFor(said);
        return;
    }
    // Stored all the same: what was said along the way still reaches the crew.
    for (const MessageBoxCollector::Said& box : said)
        CMessageDlg(box.caption).ShowOk(box.text);
    setup->SetNextPointIdText(point.id);
    if (CGnssReceiver* receiver = GetReceiver()) {
        receiver->MarkOccupation(0, point.id, point.code);
        receiver->MarkOccupation(1, point.id, point.code);
    }
    // While the position is followed, each update re-centres the map anyway, so the new point
    // needs an explicit redraw only when following is off.
    if (m_followPosition == 0)
        if (CNDCView* view = app->GetMapView())
            view->Update(0);
    app->Beep();
}
