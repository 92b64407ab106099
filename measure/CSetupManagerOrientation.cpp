// The orientation step machine of the setup manager: the proposed setup,
// the backsight check, the plate setting and the records of an applied
// orientation.
#include "measure/CSetupManager.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/OrientationRecord.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "records/RecordedSettingChange.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>
#include <cstring>

namespace {

// A plate reading that moved this much (either way) was not stable.
constexpr double kPlateStableDegrees = 0.02;
// The store/edit point flags of a stored backsight: measured, its own ID
// and description, side shot only.
constexpr int kBacksightStoreFlags = 1041;

// Every message box in this file, the setting change recorded by ApplyOrientation included, takes
// its title from here, so they all read alike.
CString OrientationTitle()
{
    return LoadStr(25954, "Total Station Orientation");
}

void ShowOrientationFailure(const CString& text)
{
    CMessageDlg box(OrientationTitle());
    box.ShowOk(text);
}

// The map prompt and the navigation arrow of the orientation.
void SetOrientationPrompt(const CString& text)
{
    // Without a map view the prompt is skipped and the step carries on. An empty text is how steps
    // 3 and 4 take the prompt away.
    if (CNDCView* view = GetAppMapView()) {
        view->SetHudText(text, 2);
        view->ClearNavigationArrow();
    }
}

CT2DialogBar* OrientationToolbar()
{
    CMainFrame* frame = GetAppMainFrame();
    return frame != nullptr ? frame->GetInstrumentToolbar() : nullptr;
}

CCgPoint* FindStoredPoint(const char* id)
{
    // A missing database, a null id and an empty id all give null, so callers can pass the id
    // fields of the traverse block unchecked even when no leg has been recorded.
    CPointDatabase* points = GetAppPointDatabase();
    if (points == nullptr || id == nullptr || id[0] == '\0')
        return nullptr;
    return points->FindPoint(id);
}

// A number counts only when it is neither the cogo_no_value marker nor NaN or infinite. The finite
// test matters because a failed computation could otherwise pass as a measured value.
bool HasValue(double value)
{
    return value != cogo_no_value && std::isfinite(value);
}

} // namespace

// Steps 0 and 1 propose a setup and open the dialog, 2 takes its answers and asks for the
// backsight, 3 abandons the orientation, and 4 checks and applies the reading. State passes
// between the calls in m_orientation. Step 4 calls this method again with 3 or 2 when the result
// is cancelled or has to be observed again. The two points are read only in steps 0 and 1, the
// record and observation only in step 4.
void CSetupManager::Orientation(
    int step, OrientationRecord* record, const cogo_obs_rec* observation, CCgPoint* occupied, CCgPoint* backsight)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // The record is made once and then reused, so what step 2 stored is still there when the
    // reading arrives in step 4.
    if (!m_orientation)
        m_orientation = std::make_unique<OrientationRecord>();
    OrientationRecord& working = *m_orientation;
    CT2Instrument* instrument = app->GetInstrument();

    switch (step) {
    case 0:
    case 1: {
        if (!instrument->IsConnected()) {
            ShowOrientationFailure(LoadStr(25944,
                "Unable to perform an orientation due to communication not having been established with the total "
                "station."));
            return;
        }
        // Steps 2 and 3 move the setup dialog here instead of destroying it, so it outlives the
        // call that retires it. The next start releases it.
        m_retiredSetupDlg.reset();
        if (!m_orientSetupDlg)
            m_orientSetupDlg = std::make_unique<COrientSetupDlg>(nullptr);
        CT2Setup& s = working.setup;
        s.Clear();
        s.SetStationPoint(occupied != nullptr ? occupied->GetName() : "");
        s.SetBacksightPoint(backsight != nullptr ? backsight->GetName() : "");
        s.SetInstrumentHeight(0.0);
        s.SetBacksightAzimuth(0.0);
        // Kind 1 is a bare direction and kind 0 a known point. The record starts as a direction
        // and changes below as soon as a backsight point is found; ApplyOrientation offers to
        // store the observed point only for kind 1.
        working.backsightKind = 1;
        working.reciprocationPossible = 0;
        CT2Setup* current = m_currentSetup.get();
        // Without a station from the caller, the setup in force is proposed again, with its
        // azimuth and instrument height.
        if (occupied == nullptr && current->GetStationPoint() != nullptr) {
            s.SetStationPoint(current->GetStationPoint()->GetName());
            s.SetBacksightAzimuth(current->GetBacksightAzimuth());
            // Observation 4 of the instrument holds the instrument height in metres, while the
            // setup keeps it in project units; ApplyOrientation converts the other way.
            s.SetInstrumentHeight(app->GetUnitsSettings()->ConvertDistance(
                instrument->GetObservation(4), CUnitsSettings::kUnitMetre, 0));
        }
        // The caller's backsight goes first, then that of the setup in force. If neither gives a
        // point, the kind stays 1.
        if (s.GetBacksightPoint() != nullptr) {
            working.backsightKind = 0;
        } else if (current->GetBacksightPoint() != nullptr) {
            s.SetBacksightPoint(current->GetBacksightPoint()->GetName());
            working.backsightKind = 0;
        }
        // Moving up the traverse: the last foresight becomes the station and
        // the last station the backsight.
        const cogo_traverse_block& block = app->GetJobSettings()->traverse;
        CCgPoint* lastOccupied = FindStoredPoint(block.last_occupied.id);
        CCgPoint* lastForesight = FindStoredPoint(block.last_foresight.id);
        if (s.GetStationPoint() != nullptr && lastOccupied != nullptr && lastForesight != nullptr
            && std::strcmp(s.GetStationPoint()->GetName(), block.last_occupied.id) == 0) {
            // For example, after a leg from point 1 to point 2, a proposal to stand on 1 becomes
            // station 2 with backsight 1. This replaces points given by the caller as well, and
            // both must still exist in the database.
            s.SetStationPoint(lastForesight->GetName());
            s.SetBacksightPoint(lastOccupied->GetName());
            working.backsightKind = 0;
        }
        if (CNDCView* view = GetAppMapView())
            view->ClearNavigationArrow();
        m_orientSetupDlg->SetOrientation(working);
        m_orientSetupDlg->SetMultiSetMode(step == 1 ? 1 : 0);
        // The dialog is modeless, so this step returns while it is still open. Its answers are
        // fetched in step 2.
        m_orientSetupDlg->ShowModeless(1);
        return;
    }
    case 2: {
        // When step 4 asks for another observation the dialog is already retired, and the record
        // keeps the values edited in the result dialog.
        if (m_orientSetupDlg) {
            working = m_orientSetupDlg->GetOrientation();
            m_retiredSetupDlg = std::move(m_orientSetupDlg);
        }
        CNDCUpdateLock lock;
        DrawSetup(&working.setup);
        SetOrientationPrompt(LoadStr(25953, "Observe Backsight"));
        if (CT2DialogBar* bar = OrientationToolbar())
            bar->SetMeasureMode(18);
        return;
    }
    case 3: {
        // If step 2 has already retired the dialog, this moves in a null pointer and so destroys
        // the retired one.
        m_retiredSetupDlg = std::move(m_orientSetupDlg);
        CNDCUpdateLock lock;
        DrawSetup(nullptr);
        SetOrientationPrompt(CString());
        return;
    }
    case 4: {
        {
            // The inner block releases the update lock before a message box or the modal result
            // dialog can open.
            CNDCUpdateLock lock;
            SetOrientationPrompt(CString());
            if (CT2DialogBar* bar = OrientationToolbar())
                bar->RestoreMeasureMode();
        }
        // A reading without angles (a garbled reply) cannot orient anything.
        if (observation != nullptr
            && (!std::isfinite(observation->horizontal_angle) || !std::isfinite(observation->zenith_angle)
                || observation->horizontal_angle == cogo_no_value || observation->zenith_angle == cogo_no_value)) {
            ShowOrientationFailure(LoadStr(25957,
                "A problem was encountered was trying to confirm the backsight plate reading. Please re-observe."));
            // Dropping the observation skips the check and the result dialog. The working record
            // is left as it was, so the backsight can be observed again.
            observation = nullptr;
        }
        if (observation != nullptr) {
            // A record from the caller replaces the kept one first, since the observation and the
            // check are then written into it.
            if (record != nullptr)
                working = *record;
            working.setup.SetReferences(*observation);
            ComputeBacksightCheck(&working);
            // The result dialog works on a copy, so its edits reach the working record only on OK
            // or when the backsight is to be observed again.
            OrientationRecord copy = working;
            const int result = RunOrientationResult(&copy);
            if (result == IDOK) {
                working = copy;
                ApplyOrientation();
            } else if (result == IDCANCEL) {
                Orientation(3, nullptr, nullptr, nullptr, nullptr);
            } else {
                // Any result other than OK and Cancel means observe again: the edits are kept and
                // step 2 prompts once more.
                working = copy;
                Orientation(2, nullptr, nullptr, nullptr, nullptr);
            }
        }
        DrawSetup(nullptr);
        return;
    }
    default:
        return;
    }
}

// Returns the dialog's result code and copies the edited record back unless it was cancelled.
int CSetupManager::RunOrientationResult(OrientationRecord* record)
{
    COrientResultDlg dialog(nullptr);
    dialog.SetOrientation(*record);
    const int result = static_cast<int>(dialog.DoModal());
    if (result != IDCANCEL)
        *record = dialog.GetOrientation();
    return result;
}

// Fills in the comparison between the observed backsight and the stored points. calculatedDistance
// comes from the coordinates, but calculatedElevation comes from the observation. Both errors are
// observed minus stored.
void CSetupManager::ComputeBacksightCheck(OrientationRecord* record)
{
    if (record == nullptr)
        return;
    // All results are cleared first, so a setup with only a direction returns with no values
    // rather than those of an earlier check.
    record->calculatedDistance = cogo_no_value;
    record->distanceError = cogo_no_value;
    record->calculatedElevation = cogo_no_value;
    record->elevationError = cogo_no_value;
    record->heightDifference = cogo_no_value;
    CT2Setup& s = record->setup;
    CCgPoint* station = s.GetStationPoint();
    CCgPoint* backsight = s.GetBacksightPoint();
    if (station == nullptr || backsight == nullptr)
        return;
    // A copy, because it is turned to face 1 below while the setup keeps the reading as observed.
    cogo_obs_rec o = s.GetReferences();
    const double distance = station->DistanceTo(backsight, 0);
    const double ih = s.GetInstrumentHeight();
    const bool hasDistance = o.slope_distance != cogo_no_value;
    // The reading is reduced as a point is computed from it (curvature and
    // refraction included when on): a perfect backsight checks out at 0.
    const double radius = SightCurvatureRadius();
    cogo_obs_to_face_one(&o);
    const double zenith = o.zenith_angle * M_PI / 180.0;
    if (hasDistance) {
        double horizontal = 0.0, height = 0.0;
        SightReduce(zenith, o.slope_distance, radius, &horizontal, &height);
        record->calculatedDistance = distance;
        // An observed horizontal distance of 100.02 against 100.00 between the points gives an
        // error of 0.02.
        record->distanceError = std::fabs(horizontal) - distance;
        // The reduction gives the rise from the instrument to the target. With a rise of 2.00, an
        // instrument height of 1.50 and a target height of 1.80, the ground difference is 1.70.
        record->heightDifference = height + ih - o.target_height;
    } else {
        // Angles only: the known distance carries the zenith angle, on
        // face 1 (on face 2 its tangent has the other sign).
        const double slope = SightSlopeForHorizontal(zenith, distance, radius);
        // Both distance fields stay without a value in this branch, since nothing was measured to
        // compare; only the height can be checked.
        double height = cogo_no_value;
        if (HasValue(slope))
            SightReduce(zenith, slope, radius, nullptr, &height);
        record->heightDifference = HasValue(height) ? height + ih - o.target_height : cogo_no_value;
    }
    if (HasValue(record->heightDifference) && HasValue(station->GetZ()) && HasValue(backsight->GetZ())) {
        // With the station at 100.00 and a difference of 1.70 the backsight comes out at 101.70.
        // If it is stored at 101.68, the error is 0.02.
        record->calculatedElevation = station->GetZ() + record->heightDifference;
        record->elevationError = record->calculatedElevation - backsight->GetZ();
    } else {
        // A point without an elevation (or a level zenith angle) gives no
        // elevation check rather than a meaningless one.
        record->heightDifference = HasValue(record->heightDifference) ? record->heightDifference : cogo_no_value;
    }

    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    const cogo_traverse_block& block = app->GetJobSettings()->traverse;
    // The setup continues the last leg only standing on its foresight and
    // sighting its station: the reciprocal takes this backsight's distance
    // and height difference as the leg's, so any other backsight would move
    // the foresight along the leg by the difference.
    if (block.last_foresight.id[0] != '\0' && strcasecmp(station->GetName(), block.last_foresight.id) == 0
        && block.last_occupied.id[0] != '\0' && strcasecmp(backsight->GetName(), block.last_occupied.id) == 0) {
        record->reciprocationPossible = 1;
        if (HasValue(record->heightDifference) && HasValue(record->elevationError)) {
            // Subtracting half the error gives the mean of the observed and the stored height
            // difference, seen from the foresight back to the station. Turning its sign and adding
            // target height minus instrument height gives the rise of the forward sight. With a
            // difference of -1.70, an error of 0.02, a target at 1.80 and an instrument at 1.50,
            // the mean is -1.71 and v is 2.01.
            const double v = (block.last_traverse_observation.target_height - block.last_instrument_height)
                - (record->heightDifference - record->elevationError / 2.0);
            // The reciprocal's zenith angle is a face-1 one: its circle
            // reading must be too, or a face-2 foresight would send the
            // recomputed point back through the station.
            cogo_obs_rec reciprocal = block.last_traverse_observation;
            cogo_obs_to_face_one(&reciprocal);
            double slope = 0.0, reciprocalZenith = 0.0;
            if (SightFromDistances(distance, v, radius, &slope, &reciprocalZenith)) {
                // Only the slope distance and the zenith angle are replaced. The horizontal angle
                // and target height remain those of the last traverse shot, turned to face 1.
                reciprocal.slope_distance = slope;
                reciprocal.zenith_angle = reciprocalZenith;
                record->reciprocalObservation = reciprocal;
            }
        }
    }
}

// Recomputes the last foresight from the averaged observation and records the leg again. A result
// of 1 also covers a leg that cannot be reciprocated, so the orientation goes on. Only records
// that were not written give 0, which stops ApplyOrientation.
int CSetupManager::ReciprocateTraverse(OrientationRecord* record)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || record == nullptr)
        return 1;
    cogo_traverse_block& block = app->GetJobSettings()->traverse;
    // The former setup is rebuilt from the traverse block in an object of its own, so the setup in
    // force is not touched.
    CT2Setup leg;
    leg.Clear();
    leg.SetStationPoint(block.last_occupied.id);
    leg.SetBacksightPoint(block.last_backsight_point.id);
    leg.SetBacksightAzimuth(block.last_backsight_azimuth);
    leg.UpdateBacksightAzimuth();
    leg.SetInstrumentHeight(block.last_instrument_height);
    leg.SetReferences(block.last_backsight_observation);
    const cogo_obs_rec& reciprocal = record->reciprocalObservation;
    if (leg.IsComplete(1) != 1 || !HasValue(reciprocal.slope_distance) || !HasValue(reciprocal.zenith_angle))
        return 1;
    // The new position is computed into a copy. The traverse block takes it over only after the
    // records are written.
    cogo_point_rec foresight = block.last_foresight;
    if (app->GetInstrument()->ComputeObservedPoint(reciprocal.horizontal_angle, reciprocal.zenith_angle,
            reciprocal.slope_distance, reciprocal.target_height, &foresight, 0, &leg)
        != 1)
        return 1;
    // A control point as the foresight keeps its position in the table (the
    // table said so), as it does in a rebuild: the leg is recorded all the
    // same. Any other foresight and the leg's records reach the raw file
    // together, or the foresight is put back as it was.
    CPointStoreAction action;
    action.Begin();
    // The point is taken before StorePoint changes it, as this is the state put back if the
    // records are refused.
    action.TakePoint(*app->GetPointDatabase(), foresight.id);
    if (app->GetPointDatabase()->StorePoint(&foresight, 1, 1, cogo_role_measured(), 0, 0, 1, 0, 0, 1) != 1)
        action.Forget();
    const int written = action.WriteRecords([&](CRawFile* raw) {
        raw->WriteNoteText("Reciprocate Traverse");
        raw->WriteInstrumentHeights(block.last_instrument_height, reciprocal.target_height, 1);
        const cogo_point_rec* occupied = leg.GetStationCoords();
        const cogo_point_rec* backsight = leg.GetBacksightCoords();
        const cogo_obs_rec bs = block.last_backsight_observation;
        raw->WriteOccupyBacksight(occupied, backsight, leg.GetBacksightAzimuth(), bs.horizontal_angle,
            bs.zenith_angle, bs.slope_distance, bs.target_height, 0);
        raw->WriteTraverseShot(occupied, &foresight, &reciprocal, 0);
    });
    if (written != 1)
        return 0;
    block.last_foresight = foresight;
    // The foresight has moved to the mean height, which takes up half of the disagreement: an
    // error of 0.02 before is 0.01 now.
    if (HasValue(record->elevationError))
        record->elevationError /= 2.0;
    return 1;
}

// Releases the instrument's lock before the backsight is observed and remembers whether it was
// tracking. ApplyOrientation reads that flag to start the search again afterwards.
void CSetupManager::PrepareBacksightObservation()
{
    // Cleared before the early returns, so an instrument left alone here does not start a search
    // because of an earlier orientation.
    m_trackingWasOn = 0;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CT2Instrument* instrument = app->GetInstrument();
    if (instrument->GetModelCode() == 0x20001 && instrument->GetCurrentProfile().Radio.RadioConnection == 3)
        return;
    if (instrument->IsTracking())
        m_trackingWasOn = 1;
    instrument->SetLock(0);
}

// The caller must already have put the new setup in force and sent its height to the instrument,
// passing in the former values. If the change is refused, both are put back and 0 is returned. The
// job's latest observation is left for the caller to restore.
int CSetupManager::RecordSetupChange(const CString& caption, const CT2Setup& former, double formerHeightMetres,
    const std::function<void(CRawFile*)>& records)
{
    if (ApplyRecordedSettingChange(caption, LoadStr(0, "Station setup"), records, nullptr) == 1)
        return 1;
    *m_currentSetup = former;
    if (CKestrelwickApp* app = GetApp())
        app->GetInstrument()->SetObservation(formerHeightMetres, 4);
    DrawSetup(nullptr);
    return 0;
}

// Works in a fixed order: reciprocate the last leg, set the plate, bring the reading to face 1,
// put the setup in force and record it, offer to store the backsight, then write the notes.
// Returns 1 once the orientation is in force and 0 when it stopped earlier.
int CSetupManager::ApplyOrientation()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !m_orientation)
        return 0;
    OrientationRecord& working = *m_orientation;
    CT2Instrument* instrument = app->GetInstrument();
    CUnitsSettings* units = app->GetUnitsSettings();
    // Every exit from here on goes through this, so the toolbar returns to the default measure
    // mode whether or not the orientation was applied.
    auto finish = [&](int applied) {
        if (CT2DialogBar* bar = OrientationToolbar())
            bar->SetMeasureMode(GetDefaultMeasureMode());
        return applied;
    };

    // A leg whose records the raw file refused is put back, and the
    // orientation goes no further (the crew was told why).
    if (working.reciprocate == 1 && ReciprocateTraverse(&working) != 1)
        return finish(0);

    cogo_obs_rec o = working.setup.GetReferences();
    // The plate is set only on a real total station whose model can set it.
    if (instrument->CanSetHorizontalAngle() && working.plateMode != 2 && app->GetInstrumentType() == 2) {
        // plateMode 2 leaves the plate alone, 0 sets it to the backsight azimuth, and any other
        // value sets it to zero. The fresh reading shows whether the instrument still points where
        // the backsight was observed: 45.00 against 45.01 passes, 45.00 against 45.03 does not.
        cogo_obs_rec check {};
        if (instrument->Measure(&check, 2) != 1 || !HasValue(check.horizontal_angle)) {
            ShowOrientationFailure(LoadStr(25957,
                "A problem was encountered was trying to confirm the backsight plate reading. Please re-observe."));
            return finish(0);
        }
        if (std::fabs(cogo_angle_difference(o.horizontal_angle, check.horizontal_angle)) >= kPlateStableDegrees) {
            ShowOrientationFailure(
                LoadStr(25956, "The instrument was not stable while adjusting the plate. Please re-observe."));
            return finish(0);
        }
        // The circle is set to the backsight direction as the crew reads it
        // (a south azimuth in such a project); the reduction takes the
        // difference of circle readings, so either reading orients alike.
        const double wanted
            = working.plateMode == 0 ? units->AzimuthForDisplay(working.setup.GetBacksightAzimuth()) : 0.0;
        if (instrument->SetHorizontalAngle(wanted) == 1) {
            o.horizontal_angle = wanted;
        } else {
            // A refused command may still have turned the plate, so it is read again. Within the
            // tolerance it counts as set, and the angle actually read is kept rather than the
            // wanted one.
            cogo_obs_rec again {};
            if (instrument->Measure(&again, 2) == 1 && HasValue(again.horizontal_angle)
                && std::fabs(cogo_angle_difference(wanted, again.horizontal_angle)) < kPlateStableDegrees) {
                o.horizontal_angle = again.horizontal_angle;
            } else {
                ShowOrientationFailure(LoadStr(25955,
                    "Unable to set the backsight plate reading to the user defined value. The plate reading has not "
                    "been modified and the backsight record reflects the change."));
                return finish(0);
            }
        }
        // The reference must hold the new circle reading. With the old one, every later angle
        // would be reduced against a plate position that no longer exists.
        working.setup.SetReferences(o);
    }

    // Face 2 is kept as its face 1 equivalent.
    if (o.zenith_angle > 180.0) {
        cogo_obs_to_face_one(&o);
        working.setup.SetReferences(o);
    }
    CT2Setup& s = working.setup;
    CT2Setup* current = m_currentSetup.get();
    // Setup, height and latest observation are saved before the first of them changes, since a
    // refused record has to bring all three back.
    const CT2Setup formerSetup = *current;
    const double formerHeight = instrument->GetObservation(4);
    const cogo_obs_rec formerLatest = app->GetJobSettings()->latest_observation;
    instrument->SetObservation(units->ConvertDistance(s.GetInstrumentHeight(), 0, CUnitsSettings::kUnitMetre), 4);
    app->GetJobSettings()->latest_observation = o;
    current->Clear();
    current->SetStationPoint(s.GetStationPoint() != nullptr ? s.GetStationPoint()->GetName() : "");
    current->SetBacksightPoint(s.GetBacksightPoint() != nullptr ? s.GetBacksightPoint()->GetName() : "");
    current->SetBacksightAzimuth(s.GetBacksightAzimuth());
    current->SetReferences(o);
    current->SetInstrumentHeight(s.GetInstrumentHeight());
    // The setup processing rebuilds is the one whose records the raw file
    // holds: a refused orientation leaves the former one in force.
    if (RecordSetupChange(OrientationTitle(), formerSetup, formerHeight,
            [](CRawFile* records) {
                records->WriteNoteText("Orientation");
                records->WriteSetupRecords();
            })
        != 1) {
        // RecordSetupChange has already restored the setup and the instrument height; the latest
        // observation is the part left to do here.
        app->GetJobSettings()->latest_observation = formerLatest;
        if (m_trackingWasOn)
            instrument->Search(1, nullptr);
        return finish(0);
    }
    CRawFile* raw = app->GetRawFile();

    int storedBacksight = 0;
    if (working.backsightKind == 1 && HasValue(o.slope_distance)) {
        CMessageDlg ask(OrientationTitle());
        if (ask.AskYesNo(LoadStr(26009, "Store the point observed at the backsight?")) == 1) {
            cogo_point_rec point;
            cogo_point_init(&point);
            GetCurrentPointId(point.id);
            if (instrument->ComputeObservedPoint(o.horizontal_angle, o.zenith_angle, o.slope_distance,
                    o.target_height, &point, 0, current)
                == 1) {
                // The dialog gets its own copy of the observation, and o takes it over only once
                // the point's records are written.
                cogo_obs_rec stored = o;
                CDlgEditPnts dialog(nullptr);
                if (dialog.StorePoint(&point, kBacksightStoreFlags, &stored, nullptr,
                        LoadStr(25958, "Store Backsight Point"))
                    == IDOK) {
                    // Both setups are about to name the new point, so both are saved and go back
                    // together if the records fail.
                    const CT2Setup formerWorking = s;
                    const CT2Setup formerCurrent = *current;
                    s.SetBacksightPoint(point.id);
                    current->SetBacksightPoint(point.id);
                    current->SetReferences(stored);
                    cogo_point_rec occupiedRecord = *current->GetStationCoords();
                    // The point's shot and the setup that sights it reach the
                    // raw file together, or the point is put back and the
                    // orientation stays on the direction.
                    if (dialog.WriteStoreRecords([&](CRawFile* records) {
                            records->WriteSideShot(&occupiedRecord, &point, &stored);
                            records->WriteSetupRecords();
                        })
                        == 1) {
                        storedBacksight = 1;
                        // From here on the notes report the observation as stored, and the
                        // instrument takes its target height.
                        o = stored;
                        instrument->SetObservation(
                            units->ConvertDistance(stored.target_height, 0, CUnitsSettings::kUnitMetre),
                            instrument->GetTargetHeightMode());
                    } else {
                        s = formerWorking;
                        *current = formerCurrent;
                    }
                }
            }
        }
    }

    raw->WriteNote(LoadStr(25959, "Orientation Notes"));
    CString line = LoadStr(25965, "  Observed Values:     ");
    line += LoadStr(25960, "HA ") + units->FormatAngle(o.horizontal_angle, 0, 0, 0, -1);
    line += LoadStr(25961, " VA ") + units->FormatAngle(o.zenith_angle, 0, 0, 0, -1);
    // An observation of angles only has no distances to report, so the line goes straight on to
    // the target height.
    if (HasValue(o.slope_distance)) {
        line += LoadStr(25962, " SD ") + units->FormatDistance(o.slope_distance, 0, 0, 0, -1);
        line += LoadStr(25963, " HD ") + units->FormatDistance(SightHorizontalDistance(o), 0, 0, 0, -1);
    }
    line += LoadStr(25964, " HR ") + units->FormatDistance(o.target_height, 0, 0, 0, -1);
    raw->WriteNote(line);
    // The stored case is tested first, because storing also gives the setup a backsight point and
    // it would otherwise read as a plain known point.
    CString reference = LoadStr(25969, "  Observed Reference:  ");
    if (storedBacksight)
        reference += LoadStr(25966, "Direction (Point Stored)");
    else if (s.GetBacksightPoint() != nullptr)
        reference += LoadStr(25968, "Point");
    else
        reference += LoadStr(25967, "Direction");
    raw->WriteNote(reference);
    // These two lines appear only when a distance was measured to a known backsight, as the check
    // sets no calculated distance otherwise.
    if (HasValue(working.calculatedDistance)) {
        raw->WriteNote(LoadStr(25970, "  Distance Calculated: ")
            + units->FormatDistance(working.calculatedDistance, 0, 0, 0, -1));
        raw->WriteNote(
            LoadStr(25971, "  Distance Error:      ") + units->FormatDistance(working.distanceError, 0, 0, 0, -1));
    }
    if (HasValue(working.calculatedElevation)) {
        raw->WriteNote(LoadStr(25972, "  BS Elevation:        ")
            + units->FormatDistance(working.calculatedElevation, 0, 0, 0, -1));
        // After a reciprocated leg this is the halved error, the part that remains against the
        // moved station.
        raw->WriteNote(LoadStr(25973, "  BS Elevation Error:  ")
            + units->FormatDistance(working.elevationError, 0, 0, 0, -1));
    }
    if (m_trackingWasOn)
        instrument->Search(1, nullptr);
    return finish(1);
}
