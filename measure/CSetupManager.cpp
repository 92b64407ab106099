/*
 * Keeps the station setup and the ID for the next point, draws the setup on the map, and turns
 * measured observations into stored points with raw-file records. A shot needs a complete setup
 * first: ComputeShotPoint refuses without one, then the point is stored either directly through
 * StoreMeasuredPoint or through the CDlgEditPnts dialog in StoreObservation. Both ways write the
 * shot through WriteShotRecords, which takes the occupied point from m_currentSetup. The current
 * point ID is shared with the GNSS thread, so it is read and changed under m_pointIdLock, and it
 * is advanced only once a point has been stored under it.
 */
#include "measure/CSetupManager.h"
#include "measure/CMultiSetObsDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CTraverseDefDlg.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/win/Resources.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/TopoToolbar1.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The point record holds 32 characters of an ID.
constexpr int kSetupIdLength = 32;

// The shortest ray drawn along a backsight azimuth, in metres.
constexpr double kShortestRayMetres = 20.0;

// Dotted ("....") construction lines in colour index 8.
constexpr int kSetupLineColour = 8;
constexpr int kSetupLinePattern = 2;

// Instrument types of a GNSS receiver: rover, reference, demo.
bool IsGnssInstrumentType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

CSetupManager* g_programSetupManager = nullptr;

// The occupied point: an instrument's circle with cross hairs; the
// backsight point: a flag's triangle. White is left for the map.
void PaintOccupiedPoint(HDC dc, int width, int height)
{
    // For the 16 by 16 bitmap the circle is bounded by 2 and 14 and the hairs cross at 8. LineTo
    // leaves out its end pixel, so drawing to the full width or height still ends inside the
    // bitmap.
    RECT all { 0, 0, width, height };
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 160));
    // The previous pen is kept because GDI cannot delete a pen that is still selected; it is
    // selected back before DeleteObject. The null brush leaves the circle unfilled, so the white
    // ground stays visible in it.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Ellipse(dc, 2, 2, width - 2, height - 2);
    ::MoveToEx(dc, width / 2, 0, nullptr);
    ::LineTo(dc, width / 2, height);
    ::MoveToEx(dc, 0, height / 2, nullptr);
    ::LineTo(dc, width, height / 2);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void PaintBacksightPoint(HDC dc, int width, int height)
{
    RECT all { 0, 0, width, height };
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    // At 13 by 13 the corners are (6, 1), (11, 11) and (1, 11), and the last line returns to (6,
    // 1) to close the triangle.
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(160, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, width / 2, 1, nullptr);
    ::LineTo(dc, width - 2, height - 2);
    ::LineTo(dc, 1, height - 2);
    ::LineTo(dc, width / 2, 1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void ShowIncompleteSetup()
{
    CMessageDlg box(LoadStr(25989, "Incomplete Occupied Data"));
    box.ShowOk(LoadStr(25990, "Before making an observation you must establish a setup record."));
}

} // namespace

CSetupManager::CSetupManager()
    : m_currentSetup(std::make_unique<CT2Setup>())
    , m_secondSetup(std::make_unique<CT2Setup>())
{
    // The manager built last becomes the program's one. The global pointer does not own it.
    g_programSetupManager = this;
}

CSetupManager::~CSetupManager()
{
    // Clears the pointer only if it still names this object, so destroying an older manager does
    // not unregister a newer one.
    if (g_programSetupManager == this)
        g_programSetupManager = nullptr;
}

CSetupManager* CSetupManager::GetProgramSetupManager()
{
    return g_programSetupManager;
}

// Empties the job settings and the current setup and makes this manager the program's one again.
// The second setup and the current point ID are left as they are; ResetPointId handles the ID.
void CSetupManager::Reset()
{
    if (CKestrelwickApp* app = GetApp())
        cogo_job_settings_clear(app->GetJobSettings());
    m_currentSetup->Clear();
    g_programSetupManager = this;
}

CTraverseDefDlg* CSetupManager::GetTraverseDefinitionDlg()
{
    // Built at the first request and kept for the manager's lifetime. The caller gets a pointer it
    // must not delete.
    if (!m_traverseDefinition)
        m_traverseDefinition = std::make_unique<CTraverseDefDlg>();
    return m_traverseDefinition.get();
}

// ---- point IDs ------------------------------------------------------------------------------

void CSetupManager::SetNextPointId(const char* id, int quiet)
{
    // Always hands the ID to the coding bar; quiet only chooses mode 2, which passes the bar's
    // no-refresh flag.
    AdvancePointId(id, quiet != 0 ? 2 : 1);
}

void CSetupManager::SetNextPointIdText(const CString& id, int notify)
{
    // With notify 0 the ID advances but the coding bar is not told.
    AdvancePointId(id.c_str(), notify != 0 ? 1 : 0);
}

void CSetupManager::ResetPointId()
{
    {
        // The inner block ends the lock before AdvancePointId takes the same mutex; std::mutex is
        // not recursive, so holding it across the call would block the thread on itself.
        std::lock_guard<std::mutex> lock(m_pointIdLock);
        m_currentPointId.Empty();
    }
    AdvancePointId("", 1);
}

// Picks the next ID in three steps: the given text, else the current ID, else the lower end of the
// ID range. The database then moves the choice on to a free ID. With no text, no current ID and a
// range minimum of 0, the search starts at "1".
void CSetupManager::AdvancePointId(const char* id, int barMode)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CString next;
    {
        // One lock over reading and advancing: the GNSS thread stores
        // points under the same current ID.
        std::lock_guard<std::mutex> lock(m_pointIdLock);
        // Cut to 32 characters before the checks, so the text that is checked is the text that is
        // kept.
        CString candidate = CString(id != nullptr ? id : "").Left(kSetupIdLength);
        // An ID the point-ID rule refuses, or one that cannot stand in a raw
        // record, never becomes the next one.
        if (!candidate.IsEmpty()
            && ((points != nullptr && points->IsValidPointId(candidate) == 0)
                || CDlgEditPnts::IsRawRecordSafe(candidate) == 0))
            candidate.Empty();
        // A refused ID lands here too: it falls back to the current ID and advances from there,
        // without telling the caller.
        if (candidate.IsEmpty())
            candidate = m_currentPointId;
        if (candidate.IsEmpty() && app != nullptr)
            candidate.Format("%d", std::max(1, app->GetPointIdRangeMin()));
        if (points != nullptr)
            points->NextFreePointId(candidate);
        m_currentPointId = candidate;
        next = candidate;
    }
    // Called after the lock is released, with a copy of the ID, so the coding bar may ask for the
    // current ID without blocking.
    GiveIdToCodingBar(next, barMode);
}

void CSetupManager::GiveIdToCodingBar(const CString& id, int barMode)
{
    CKestrelwickApp* app = GetApp();
    if (barMode == 0 || app == nullptr)
        return;
    // Mode 0 has already returned, mode 1 lets the bar refresh and mode 2 suppresses it.
    const int noRefresh = barMode == 2 ? 1 : 0;
    CNDCView* view = GetAppMapView();
    // The posted lambda holds the ID by value because the caller's string may be gone when it
    // runs, and it asks for the application again for the same reason.
    if (view != nullptr && !view->IsUiThread()) {
        // The coding bar is a window of the user-interface thread.
        view->Post([id, noRefresh] {
            if (CKestrelwickApp* a = GetApp())
                a->GetTopoToolbar1()->SetPointIdText(id, noRefresh);
        });
        return;
    }
    app->GetTopoToolbar1()->SetPointIdText(id, noRefresh);
}

void CSetupManager::GetCurrentPointIdText(CString& id) const
{
    std::lock_guard<std::mutex> lock(m_pointIdLock);
    id = m_currentPointId;
}

// The buffer must hold at least 33 characters: 32 of the ID and the terminator. A null buffer is
// ignored.
void CSetupManager::GetCurrentPointId(char* buffer) const
{
    if (buffer == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_pointIdLock);
    std::strncpy(buffer, m_currentPointId, kSetupIdLength);
    // strncpy writes no terminator when the ID fills all 32 characters, so it is set here.
    buffer[kSetupIdLength] = '\0';
}

// Alphanumeric IDs have no range and always pass. Otherwise the leading number counts, without its
// fraction, and both limits are included: with a range of 1 to 100, "100.7" gives 100 and passes,
// while "A5" gives 0 and fails. In numeric mode id must not be null.
int CSetupManager::IsInsideIdRange(const char* id) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetAlphanumericIds() != 0)
        return 1;
    const long long value = static_cast<long long>(std::strtod(id, nullptr));
    return value >= app->GetPointIdRangeMin() && value <= app->GetPointIdRangeMax() ? 1 : 0;
}

// ---- setup ----------------------------------------------------------------------------------

int CSetupManager::CheckSetup(int informOnly)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    if (IsGnssInstrumentType(app->GetInstrumentType()))
        return 1;
    if (app->GetInstrument()->IsSetupComplete() == 1)
        return 1;
    if (informOnly != 0) {
        ShowIncompleteSetup();
        return 0;
    }
    CMessageDlg box(LoadStr(25989, "Incomplete Occupied Data"));
    if (box.AskYesNo(LoadStr(25990,
            "Before making an observation you must establish a setup record.\r\nPress Yes to setup now."))
        != 1)
        return 0;
    Orientation(0, nullptr, nullptr, nullptr, nullptr);
    // Asked again after the orientation, because the crew can leave it without completing the
    // setup.
    return app->GetInstrument()->IsSetupComplete() == 1 ? 1 : 0;
}

// Gives the length at which a ray from the station meets the edge of the map extents, but at least
// 20 m expressed in the unit of the coordinates. It finds the edge by comparing the azimuth with
// those of the four corners.
double CSetupManager::SetupRayLength(double north, double east, double azimuth, int validExtents,
    double minNorth, double maxNorth, double minEast, double maxEast)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    const double shortest = units != nullptr
        ? units->ConvertDistance(kShortestRayMetres, CUnitsSettings::kUnitMetre, 0)
        : kShortestRayMetres;
    // The strict comparisons also reject a station lying on an edge. Strictly inside, the corner
    // azimuths fall in separate quadrants and rise in the order north-east, south-east,
    // south-west, north-west, which the tests below depend on.
    const bool inside = validExtents != 0 && north > minNorth && north < maxNorth && east > minEast && east < maxEast;
    if (!inside)
        return shortest;
    // East comes first in atan2, so the angle runs clockwise from north: a point due east gives
    // 90.
    auto azimuthTo = [&](double n, double e) { return cogo_normalize_azimuth(std::atan2(e - east, n - north) * 180.0 / M_PI); };
    const double a = cogo_normalize_azimuth(azimuth);
    const double r = a * M_PI / 180.0;
    const double northEast = azimuthTo(maxNorth, maxEast);
    const double southEast = azimuthTo(minNorth, maxEast);
    const double southWest = azimuthTo(minNorth, minEast);
    const double northWest = azimuthTo(maxNorth, minEast);
    // With the station at 50, 50 and extents of 0 to 100 both ways, the corners lie at 45, 135,
    // 225 and 315. Azimuth 90 meets the east edge at 50 / sin 90 = 50. Azimuth 350 or 10 matches
    // none of the first three cases and takes the north edge, so the last branch covers the
    // passage through 0.
    double length;
    if (northEast <= a && a < southEast)
        length = (maxEast - east) / std::sin(r);
    else if (southEast <= a && a < southWest)
        length = std::fabs((north - minNorth) / std::cos(r));
    else if (southWest <= a && a < northWest)
        length = std::fabs((east - minEast) / std::sin(r));
    else
        length = (maxNorth - north) / std::cos(r);
    // A station close to an edge would get a ray too short to see, so the minimum wins: 5 m to the
    // edge still draws 20 m. The same fallback catches a division that gave no finite length.
    return std::isfinite(length) && length > shortest ? length : shortest;
}

void CSetupManager::RegisterSetupBitmaps()
{
    // The initialiser of a function-local static runs once, even with several threads, so later
    // drawings skip the registration.
    static const bool registered = [] {
        RegisterBitmapResource(kOccupiedPointBitmap, 16, 16, &PaintOccupiedPoint);
        RegisterBitmapResource(kBacksightPointBitmap, 13, 13, &PaintBacksightPoint);
        return true;
    }();
    (void)registered;
}

// Draws the given setup, or the current one for null. The old lines go first, so a setup without
// positions leaves the map empty of them. Two known points are joined by a line; a station with
// only a backsight azimuth gets a ray in that direction.
void CSetupManager::DrawSetup(CT2Setup* setup)
{
    CNDCView* view = GetAppMapView();
    CNDCModel* model = GetAppMapModel();
    if (view == nullptr || model == nullptr)
        return;
    // Each drawing replaces the previous one.
    model->ClearConstructionLines(kSetupLineGroup);
    RegisterSetupBitmaps();
    if (setup == nullptr)
        setup = GetCurrentSetup();
    const cogo_point_rec* station = setup->GetStationCoords();
    const cogo_point_rec* backsight = setup->GetBacksightCoords();
    const bool hasStation = station != nullptr && cogo_point_has_position(station);
    const bool hasBacksight = backsight != nullptr && cogo_point_has_position(backsight);
    if (hasStation)
        model->AddConstructionImage(station, kOccupiedPointBitmap, kSetupLineGroup);
    if (hasBacksight)
        model->AddConstructionImage(backsight, kBacksightPointBitmap, kSetupLineGroup);
    if (hasStation && hasBacksight) {
        model->AddConstructionLine(station, backsight, kSetupLineColour, kSetupLinePattern, kSetupLineGroup);
    } else if (hasStation && setup->GetBacksightAzimuth() != cogo_no_value) {
        const double azimuth = setup->GetBacksightAzimuth();
        LayerExtents extents {};
        CLayerManagerDlg::GetLayerExtents(&extents);
        const double length = SetupRayLength(station->north, station->east, azimuth, extents.valid,
            extents.minNorth, extents.maxNorth, extents.minEast, extents.maxEast);
        // The end starts as a copy of the station and is moved by cosine in north and sine in
        // east: azimuth 90 and length 50 add 50 to east and nothing to north. ID and link are
        // cleared so that it does not carry the station's identity.
        cogo_point_rec end = *station;
        const double radians = azimuth * M_PI / 180.0;
        end.north += length * std::cos(radians);
        end.east += length * std::sin(radians);
        end.id[0] = '\0';
        end.link = 0;
        model->AddConstructionLine(station, &end, kSetupLineColour, kSetupLinePattern, kSetupLineGroup);
    }
    view->Update(0);
}

// ---- storing observations -------------------------------------------------------------------

void CSetupManager::WriteShotRecords(const cogo_point_rec* stored, const cogo_obs_rec* observation, int sideShot)
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app->GetRawFile();
    cogo_point_rec occupied;
    cogo_point_init(&occupied);
    if (const cogo_point_rec* station = m_currentSetup->GetStationCoords())
        occupied = *station;
    CString note;
    note.Format(LoadFormatStr(25991, "The point %s is stored; its observation is not in the raw file."), stored->id);
    // The note names this point, so it is set just for these writes and emptied at the end;
    // otherwise a later failure elsewhere would report the wrong point.
    raw->SetWriteFailureNote(note);
    if (sideShot != 0) {
        raw->WriteSideShot(&occupied, stored, observation);
    } else {
        raw->WriteTraverseShot(&occupied, stored, observation, 1);
        cogo_traverse_block& block = app->GetJobSettings()->traverse;
        CUnitsSettings* units = app->GetUnitsSettings();
        // The instrument keeps its height in metres, while the traverse block takes it in the unit
        // of the coordinates.
        block.last_instrument_height
            = units->ConvertDistance(app->GetInstrument()->GetObservation(4), CUnitsSettings::kUnitMetre, 0);
        block.last_backsight_azimuth = m_currentSetup->GetBacksightAzimuth();
        block.last_backsight_observation = m_currentSetup->GetReferences();
        if (const cogo_point_rec* backsight = m_currentSetup->GetBacksightCoords())
            block.last_backsight_point = *backsight;
        else
            cogo_point_init(&block.last_backsight_point);
        block.last_occupied = occupied;
        block.last_foresight = *stored;
        block.last_traverse_observation = *observation;
        // The control points are emptied, so those of an earlier traverse shot do not stay beside
        // the new occupied point and foresight.
        cogo_point_init(&block.occupy_control_point);
        cogo_point_init(&block.foresight_control_point);
    }
    raw->SetWriteFailureNote(CString());
}

// Resets the point before computing, so the caller must fill in ID and code afterwards. Anything
// but 1 means there are no coordinates to store.
int CSetupManager::ComputeShotPoint(const cogo_obs_rec* observation, cogo_point_rec* point)
{
    CT2Instrument* instrument = GetApp()->GetInstrument();
    // Nothing is stored without a complete setup: the SS and TR records name
    // the occupied point and the coordinates come from it.
    if (instrument->IsSetupComplete() != 1) {
        ShowIncompleteSetup();
        return 0;
    }
    cogo_point_init(point);
    return instrument->ComputeObservedPoint(observation->horizontal_angle, observation->zenith_angle,
        observation->slope_distance, observation->target_height, point, 1, nullptr);
}

void CSetupManager::CentreOnIfTracking(const cogo_point_rec* point)
{
    if (CMainFrame* frame = GetAppMainFrame())
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar(); bar != nullptr && bar->IsTrackingOn())
            if (CNDCView* view = GetAppMapView())
                view->CenterOn(point, 0);
}

// Stores a side shot under the current ID without the edit dialog. The range and description
// checks come before the store, so a refused shot leaves the database, the raw file and the point
// ID as they were.
int CSetupManager::StoreSideshotAuto(cogo_obs_rec* observation)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (observation == nullptr || points == nullptr)
        return 0;
    cogo_point_rec point;
    if (ComputeShotPoint(observation, &point) != 1)
        return 0;
    GetCurrentPointId(point.id);

    if (IsInsideIdRange(point.id) == 0) {
        CString text;
        text.Format(LoadFormatStr(25986,
                        "Point %s is outside of the user definable range of IDs and will not be saved. (Minimum = "
                        "%d, Maximum = %d)"),
            point.id, app->GetPointIdRangeMin(), app->GetPointIdRangeMax());
        CMessageDlg box(LoadStr(25987, "Point Storage"));
        box.ShowContinue(text);
        return 0;
    }
    const CString description = app->GetCurrentDescription();
    if (CDlgEditPnts::IsRawRecordSafe(description) == 0 || description.Find('"') >= 0) {
        CMessageDlg box(LoadStr(25987, "Point Storage"));
        box.ShowOk(LoadStr(21263, "An invalid character has been used for the description."));
        return 0;
    }
    std::strncpy(point.code, description.c_str(), sizeof point.code - 1);
    CRawFile::ClearNoDescription(&point);

    // Set before the store so the job already names the current figure when the records are
    // written; StoreMeasuredPoint sets it again if the point goes into a figure.
    cogo_job_rec* job = app->GetJobSettings();
    CFigureDatabase* figures = app->GetFigureDatabase();
    if (figures != nullptr && figures->GetCurrentFigure() != nullptr)
        job->figure_number = figures->GetCurrentFigure()->number;
    // The shot's records reach the raw file with the point, or the point,
    // its node and the point ID are put back (and the crew told why).
    if (StoreMeasuredPoint(&point, 1, 1, [&](CRawFile*) { WriteShotRecords(&point, observation, 1); }) != 1)
        return 0;

    CentreOnIfTracking(&point);
    return 1;
}

// Stores the point, advances the ID, extends the current figure if a line is being drawn, then
// writes the records. Returns 1 when all is done, 0 when the point was not stored and -1 when the
// records could not be written.
int CSetupManager::StoreMeasuredPoint(
    cogo_point_rec* point, int replace, int moveId, const std::function<void(CRawFile*)>& records)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (point == nullptr || database == nullptr)
        return 0;
    fcf_feature_rec* code = app->GetCurrentFeatureCode();
    const int dtm = code != nullptr && code->no_dtm != 0 ? 2 : 12;
    // Read once, because ending an arc below may change the application's line mode while this
    // store still has to use the old one.
    const int lineMode = app->GetLineMode();
    CPointStoreAction action;
    action.Begin();
    // Taken before StorePoint, since with replace set the store may overwrite a point of the same
    // ID and its former state is needed to put it back.
    action.TakePoint(*database, point->id);
    if (database->StorePoint(point, replace, 1, cogo_role_measured(), dtm, 0, 1, 0, lineMode, 1) != 1)
        return 0;
    // Advanced after the store, so the search for a free ID already finds this one in use.
    if (moveId != 0)
        app->GetSetupManager()->SetNextPointId(point->id, 0);
    CFigureDatabase* figures = app->GetFigureDatabase();
    if (figures != nullptr
        && (lineMode == LineCommandStraight || lineMode == LineCommandSpline || lineMode == LineCommandArcThroughPoint)) {
        FigureRecord* current = figures->GetCurrentFigure();
        // The last node before the call tells afterwards what AddPointToFigure did: a different
        // figure was made, a node was added to the current one, or neither. Only what was really
        // added is noted for putting back.
        FigureNode* lastBefore = current != nullptr ? CFigureDatabase::GetLastNode(current) : nullptr;
        if (FigureRecord* figure = figures->AddPointToFigure(point, lineMode, code, current, 0, 0)) {
            if (figure != current)
                action.TakeMadeFigure(figure->number);
            else if (CFigureDatabase::GetLastNode(figure) != lastBefore)
                action.TakeAddedNode(figure->number, CFigureDatabase::GetLastNode(figure));
            app->GetJobSettings()->figure_number = figure->number;
            figures->SetCurrentFigure(figure->number);
        }
        // An arc through a point takes one point; the line goes on straight.
        if (lineMode == LineCommandArcThroughPoint)
            app->EndArcAfterItsPoint();
    }
    return action.WriteRecords(records) == 1 ? 1 : -1;
}

// Stores an observation through the edit dialog, where the crew may change the point or cancel. An
// empty id means the current point ID. The outputs stored and storedPoint may be null, and are
// filled only if the dialog is accepted.
int CSetupManager::StoreObservation(
    cogo_obs_rec* observation, int kind, const CString& id, cogo_point_rec* stored, CCgPoint** storedPoint)
{
    CKestrelwickApp* app = GetApp();
    if (observation == nullptr || app == nullptr || app->GetPointDatabase() == nullptr)
        return 0;
    CT2Instrument* instrument = app->GetInstrument();
    cogo_point_rec point;
    if (ComputeShotPoint(observation, &point) != 1)
        return 0;
    // Kept because the dialog works on the observation itself and may change its target height;
    // the comparison after the store needs the old value.
    const double targetHeight = observation->target_height;
    const CString description = app->GetCurrentDescription();
    std::strncpy(point.code, description.c_str(), sizeof point.code - 1);
    if (!id.IsEmpty())
        std::strncpy(point.id, id.Left(kSetupIdLength).c_str(), kSetupIdLength);
    else
        GetCurrentPointId(point.id);
    int flags = CDlgEditPnts::FlagMeasured | CDlgEditPnts::FlagKeepId;
    if (kind == 2007 || kind == 2009)
        flags |= CDlgEditPnts::FlagObsHeightDisabled;

    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(&point, flags, observation, nullptr, CString()) != IDOK)
        return 0;
    const int sideShot = dialog.IsStoreAsSideShot();
    // Copied after the dialog has closed, so the caller sees the point as the dialog left it.
    if (stored != nullptr)
        *stored = point;
    if (storedPoint != nullptr)
        *storedPoint = dialog.GetStoredPoint();

    cogo_job_rec* job = app->GetJobSettings();
    // Set before the records are written, because WriteStakeRecords reads the observation from the
    // job settings.
    job->observation_kind = kind;
    job->latest_observation = *observation;
    // The observation's records reach the raw file together, or the store
    // is put back (and the crew told why).
    const int written = dialog.WriteStoreRecords([&](CRawFile* raw) {
        // The records special to the kind come first and the shot itself last. A kind not named
        // here writes only the shot.
        if (kind == 2006 || kind == 2007 || kind == 2008 || kind == 2009)
            raw->WriteStakeRecords(job);
        else if (kind == 2015)
            raw->WriteNote(LoadStr(25985, "Manual Distance Observation"));
        // Kind 2005: the multi-set observation dialog writes its own records.
        if (kind == 2005 && m_multiSetObsDlg != nullptr)
            m_multiSetObsDlg->WriteRawRecords(point);
        WriteShotRecords(&point, observation, sideShot);
    });
    if (written != 1) {
        // The outputs were filled before the records were tried, so they are emptied again; the
        // caller must not keep a point that has been put back.
        if (stored != nullptr)
            cogo_point_init(stored);
        if (storedPoint != nullptr)
            *storedPoint = nullptr;
        return 0;
    }

    // A height corrected in the dialog is passed on to the instrument, converted to metres, so
    // that the next shot uses it. This waits until the records are written, so a failed store does
    // not change the instrument.
    if (observation->target_height != targetHeight) {
        CUnitsSettings* units = app->GetUnitsSettings();
        instrument->SetObservation(
            units->ConvertDistance(observation->target_height, 0, CUnitsSettings::kUnitMetre),
            instrument->GetTargetHeightMode());
    }
    CentreOnIfTracking(&point);
    return 1;
}
