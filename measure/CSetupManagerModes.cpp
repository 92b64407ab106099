// The step machines of the measure modes: each dialog mode is started when
// the mode is chosen and continued with every observation the instrument
// tool bar hands over; the dialogs are kept for the program's life so that
// what they collected survives their closing for a measurement. Also the
// multi-set routine, the vertical plane definition and its projection.
#include "measure/CSetupManager.h"

#include "cogotools/CTrilaterationDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCView.h"
#include "measure/CAngleOffsetDlg.h"
#include "measure/CLineAngleOffsetDlg.h"
#include "measure/CLineDistOffsetDlg.h"
#include "measure/CLinePerpPointDlg.h"
#include "measure/CMultiSetListDlg.h"
#include "measure/COccupyRoomDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/CTwoLineIntersectDlg.h"
#include "measure/CVertPlaneDlg.h"
#include "measure/MeasureModeSupport.h"
#include "measure/OrientationRecord.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CTapeLayoutDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>
#include <cstring>

namespace {

// The point chooser's answer for a pick.
constexpr int kModesPickCode = 2382;
// The instrument tool bar's measure command.
constexpr UINT kModesMeasureCommand = 2587;
// A sight this close to the zenith (degrees) meets no vertical plane.
constexpr double kSteepestPlaneSight = 0.1;

CT2DialogBar* ModesToolbar()
{
    CMainFrame* frame = GetAppMainFrame();
    return frame != nullptr ? frame->GetInstrumentToolbar() : nullptr;
}

// Used where a mode was cancelled or could not be entered, so that the tool bar does not stay in a
// mode whose dialog has gone.
void RestoreModesToolbar()
{
    if (CT2DialogBar* bar = ModesToolbar())
        bar->RestoreMeasureMode();
}

void OpenModesChooser(const CString& prompt, CMainFrame::PointChosenCallback callback)
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(1, prompt, CString(), callback, 0, nullptr);
}

void CloseModesChooser()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
}

// Either mark is enough: a point with a link but no ID still counts, and so does one with only an
// ID.
bool IsPlanePointDefined(const cogo_point_rec& point)
{
    return point.link != 0 || point.id[0] != '\0';
}

} // namespace

// Each dialog is made by its getter on first use and owned here. Both angle offset modes share
// angleOffset, so starting one of them resets what the other collected.
struct CSetupManager::ModeDialogs {
    std::unique_ptr<CAngleOffsetDlg> angleOffset;
    std::unique_ptr<CTwoLineIntersectDlg> twoLine;
    std::unique_ptr<CLineAngleOffsetDlg> lineAngle;
    std::unique_ptr<CLineDistOffsetDlg> lineDistance;
    std::unique_ptr<CLinePerpPointDlg> linePerpendicular;
    std::unique_ptr<COccupyRoomDlg> occupyRoom;
    std::unique_ptr<CMultiSetListDlg> multiSetList;
    std::unique_ptr<CTrilaterationDlg> trilateration;
    std::unique_ptr<CTapeLayoutDlg> tapeLayout;
    // The vertical plane point a pick goes to: 1 the first, 2 the second.
    int planePointWanted = 0;
};

// The dialog classes are only declared in the header; their destructors have to be visible where
// this struct is deleted.
void CSetupManager::ModeDialogsDeleter::operator()(ModeDialogs* dialogs) const
{
    delete dialogs;
}

// Calling this creates the struct. Code that only wants to know whether a dialog exists has to
// test m_modeDialogs or the member, not call a getter.
CSetupManager::ModeDialogs& CSetupManager::Modes()
{
    if (!m_modeDialogs)
        m_modeDialogs.reset(new ModeDialogs);
    return *m_modeDialogs;
}

// Serves the horizontal and the vertical mode; the second argument of SetObservation tells the
// dialog which of them is running.
CAngleOffsetDlg* CSetupManager::GetAngleOffsetDlg()
{
    if (!Modes().angleOffset)
        Modes().angleOffset = std::make_unique<CAngleOffsetDlg>(nullptr);
    return Modes().angleOffset.get();
}

CTwoLineIntersectDlg* CSetupManager::GetTwoLineIntersectDlg()
{
    if (!Modes().twoLine)
        Modes().twoLine = std::make_unique<CTwoLineIntersectDlg>(nullptr);
    return Modes().twoLine.get();
}

CLineAngleOffsetDlg* CSetupManager::GetLineAngleOffsetDlg()
{
    if (!Modes().lineAngle)
        Modes().lineAngle = std::make_unique<CLineAngleOffsetDlg>(nullptr);
    return Modes().lineAngle.get();
}

CLineDistOffsetDlg* CSetupManager::GetLineDistOffsetDlg()
{
    if (!Modes().lineDistance)
        Modes().lineDistance = std::make_unique<CLineDistOffsetDlg>(nullptr);
    return Modes().lineDistance.get();
}

CLinePerpPointDlg* CSetupManager::GetLinePerpPointDlg()
{
    if (!Modes().linePerpendicular)
        Modes().linePerpendicular = std::make_unique<CLinePerpPointDlg>(nullptr);
    return Modes().linePerpendicular.get();
}

COccupyRoomDlg* CSetupManager::GetOccupyRoomDlg()
{
    if (!Modes().occupyRoom)
        Modes().occupyRoom = std::make_unique<COccupyRoomDlg>(nullptr);
    return Modes().occupyRoom.get();
}

CMultiSetListDlg* CSetupManager::GetMultiSetListDlg()
{
    if (!Modes().multiSetList)
        Modes().multiSetList = std::make_unique<CMultiSetListDlg>(nullptr);
    return Modes().multiSetList.get();
}

// Only makes and returns the dialog; showing it is left to the caller. The pointer must not be
// kept over a project's closing, because ForgetProjectTools destroys the dialog.
CTapeLayoutDlg* CSetupManager::StartTapeLayout()
{
    if (!Modes().tapeLayout)
        Modes().tapeLayout = std::make_unique<CTapeLayoutDlg>();
    return Modes().tapeLayout.get();
}

void CSetupManager::ForgetProjectTools()
{
    // With no dialog made yet there is nothing to drop, and calling Modes here would create the
    // struct for nothing.
    if (!m_modeDialogs)
        return;
    Modes().tapeLayout.reset();
    Modes().trilateration.reset();
}

CTrilaterationDlg* CSetupManager::GetTrilaterationDlg()
{
    if (!Modes().trilateration)
        Modes().trilateration = std::make_unique<CTrilaterationDlg>(nullptr);
    return Modes().trilateration.get();
}

// The dialog held before is destroyed at once, so pointers to it from GetOccupyRoomDlg end here.
// Passing an empty pointer makes the next getter call build a standard dialog. The two setters
// below work the same way.
void CSetupManager::SetOccupyRoomDlg(std::unique_ptr<COccupyRoomDlg> dialog)
{
    Modes().occupyRoom = std::move(dialog);
}

void CSetupManager::SetMultiSetListDlg(std::unique_ptr<CMultiSetListDlg> dialog)
{
    Modes().multiSetList = std::move(dialog);
}

void CSetupManager::SetTrilaterationDlg(std::unique_ptr<CTrilaterationDlg> dialog)
{
    Modes().trilateration = std::move(dialog);
}

void CSetupManager::PostMeasureCommand()
{
    CT2DialogBar* bar = ModesToolbar();
    // Posted rather than sent, so the measurement starts from the message loop after the present
    // handler has returned, not inside it. A tool bar without a window is skipped.
    if (bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->PostMessage(WM_COMMAND, kModesMeasureCommand, 0);
}

// The Start methods pass this result on to their caller, which learns from 0 that the mode was not
// entered. The Continue methods ignore it, as the mode is already running.
int CSetupManager::ActOnModeResult(int result)
{
    if (result == IDCANCEL) {
        RestoreModesToolbar();
        return 0;
    }
    // Any result but Cancel counts as a close to measure here, so a dialog with other buttons has
    // to handle them before calling this, as RunPerpendicularDialog does.
    if (m_quickMeasureMode == 1)
        PostMeasureCommand();
    return 1;
}

// ---- angle offsets ----------------------------------------------------------------------------

int CSetupManager::StartHorizontalAngleOffset()
{
    CAngleOffsetDlg* dialog = GetAngleOffsetDlg();
    // The second argument picks the offset, 0 horizontal and 1 vertical; the third is 1 to begin
    // afresh and 0 to go on with what the dialog holds.
    dialog->SetObservation(nullptr, 0, 1);
    return ActOnModeResult(dialog->DoModal());
}

int CSetupManager::StartVerticalAngleOffset()
{
    CAngleOffsetDlg* dialog = GetAngleOffsetDlg();
    dialog->SetObservation(nullptr, 1, 1);
    return ActOnModeResult(dialog->DoModal());
}

void CSetupManager::ContinueHorizontalAngleOffset(cogo_obs_rec* observation)
{
    CAngleOffsetDlg* dialog = GetAngleOffsetDlg();
    // The dialog keeps its earlier observations between the calls, so this one is added to them.
    // It runs again after every observation until the crew finishes or cancels.
    dialog->SetObservation(observation, 0, 0);
    ActOnModeResult(dialog->DoModal());
}

void CSetupManager::ContinueVerticalAngleOffset(cogo_obs_rec* observation)
{
    // Only the dialog the mode's start made: without it there is no mode.
    if (!Modes().angleOffset)
        return;
    // Taken directly, since the getter would make a new, empty dialog. The horizontal start fills
    // the same member, so the test above shows that an angle offset dialog exists, not which mode
    // made it.
    CAngleOffsetDlg* dialog = Modes().angleOffset.get();
    dialog->SetObservation(observation, 1, 0);
    ActOnModeResult(dialog->DoModal());
}

// ---- line methods -----------------------------------------------------------------------------

int CSetupManager::StartTwoLineIntersection()
{
    CTwoLineIntersectDlg* dialog = GetTwoLineIntersectDlg();
    // The line modes follow the pattern of the angle offsets, without the offset kind: no
    // observation and 1 to begin, the observation and 0 to continue.
    dialog->SetObservation(nullptr, 1);
    return ActOnModeResult(dialog->DoModal());
}

void CSetupManager::ContinueTwoLineIntersection(cogo_obs_rec* observation)
{
    CTwoLineIntersectDlg* dialog = GetTwoLineIntersectDlg();
    dialog->SetObservation(observation, 0);
    ActOnModeResult(dialog->DoModal());
}

int CSetupManager::StartLineAngleOffset()
{
    CLineAngleOffsetDlg* dialog = GetLineAngleOffsetDlg();
    dialog->SetObservation(nullptr, 1);
    return ActOnModeResult(dialog->DoModal());
}

void CSetupManager::ContinueLineAngleOffset(cogo_obs_rec* observation)
{
    CLineAngleOffsetDlg* dialog = GetLineAngleOffsetDlg();
    dialog->SetObservation(observation, 0);
    ActOnModeResult(dialog->DoModal());
}

int CSetupManager::StartLineDistanceOffset()
{
    CLineDistOffsetDlg* dialog = GetLineDistOffsetDlg();
    dialog->SetObservation(nullptr, 1);
    return ActOnModeResult(dialog->DoModal());
}

void CSetupManager::ContinueLineDistanceOffset(cogo_obs_rec* observation)
{
    CLineDistOffsetDlg* dialog = GetLineDistOffsetDlg();
    dialog->SetObservation(observation, 0);
    ActOnModeResult(dialog->DoModal());
}

int CSetupManager::RunPerpendicularDialog(int fromStart)
{
    const int result = GetLinePerpPointDlg()->DoModal();
    // The pick button closes the dialog without ending the mode. Handling it before
    // ActOnModeResult keeps QuickMeasureMode from posting a measurement while the chooser is open.
    if (result == CLinePerpPointDlg::kResultSelect) {
        OpenModesChooser(fromStart != 0 ? LoadStr(25983, "Select Perpendicular Pnt")
                                        : LoadStr(25984, "Select Perpendicular Pnt"),
            &CSetupManager::OnPerpendicularPointPicked);
        // Reports the mode as running, because the dialog comes back through
        // OnPerpendicularPointPicked; a 0 would tell the caller of the start that the crew had
        // cancelled.
        return 1;
    }
    return ActOnModeResult(result);
}

int CSetupManager::StartLinePerpendicularPoint()
{
    GetLinePerpPointDlg()->SetObservation(nullptr, nullptr, 1);
    return RunPerpendicularDialog(1);
}

void CSetupManager::ContinueLinePerpendicularPoint(cogo_obs_rec* observation, int)
{
    ContinuePerpendicularWithPoint(observation, nullptr);
}

// A measurement arrives with an observation and no point, a pick with a point and no observation.
// When both are null, as after a cancelled pick, the dialog just opens again.
void CSetupManager::ContinuePerpendicularWithPoint(cogo_obs_rec* observation, CCgPoint* point)
{
    GetLinePerpPointDlg()->SetObservation(observation, point, 0);
    RunPerpendicularDialog(0);
}

// The chooser is closed before the dialog runs, since the dialog is modal and would otherwise open
// with the chooser still showing.
void CSetupManager::OnPerpendicularPointPicked(int code, CCgPoint* point)
{
    CSetupManager* manager = GetProgramSetupManager();
    CloseModesChooser();
    if (manager != nullptr)
        manager->ContinuePerpendicularWithPoint(nullptr, code == kModesPickCode ? point : nullptr);
}

// ---- occupy room and trilateration ------------------------------------------------------------

void CSetupManager::StartOccupyRoom()
{
    COccupyRoomDlg* dialog = GetOccupyRoomDlg();
    // No observation and 1 empty the dialog of the previous room before it is shown.
    dialog->AddObservation(nullptr, 1);
    if (dialog->DoModal() == IDCANCEL) {
        RestoreModesToolbar();
        return;
    }
    // The room's observations come in mode 19; the measure command is never
    // posted for them.
    if (CT2DialogBar* bar = ModesToolbar())
        bar->SetMeasureMode(19);
}

void CSetupManager::ContinueOccupyRoom(cogo_obs_rec* observation)
{
    COccupyRoomDlg* dialog = GetOccupyRoomDlg();
    // Any result but 1 means that the dialog still lacks an observation. Mode 19 then stays set
    // and the next measurement comes here again.
    if (dialog->AddObservation(observation, 0) != 1)
        return;
    if (dialog->DoModal() == IDCANCEL)
        RestoreModesToolbar();
}

void CSetupManager::StartTrilateration()
{
    CTrilaterationDlg* dialog = GetTrilaterationDlg();
    // The call returns while the dialog is still on the screen, so the dialog has to be owned by
    // the mode dialogs and cannot be a local object.
    dialog->ShowModeless(1);
    dialog->Start();
}

// ---- multi-set --------------------------------------------------------------------------------

void CSetupManager::MultiSet(int step, cogo_obs_rec* observation)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // Fetched for every step, so the list exists even when a step returns early. The points and
    // observations gathered so far live in it, not in this method.
    CMultiSetListDlg* list = GetMultiSetListDlg();
    CNDCView* view = GetAppMapView();
    switch (step) {
    case 0: {
        if (app->GetInstrument()->IsSetupComplete() == 1) {
            CMessageDlg box(LoadStr(26007, "Multi-Set Setup"));
            if (box.AskYesNo(LoadStr(26008, "Apply the current orientation observation to the Multi-Set data set?"))
                == 1) {
                // Reuses the orientation in force: its backsight becomes the first point of the
                // list and its reference readings that point's first observation. A setup without
                // a backsight point gives an empty ID.
                CCgPoint* backsight = m_currentSetup->GetBacksightPoint();
                const CString id = backsight != nullptr ? CString(backsight->GetName()) : CString();
                list->BeginSets(id);
                list->AddObservation(id, m_currentSetup->GetReferences());
                // The sets get their own reference setup, held apart from the current one, which
                // this routine does not replace.
                m_secondSetup->CopyFrom(*m_currentSetup);
                MultiSet(3, nullptr);
                return;
            }
        }
        // Reached with an incomplete setup or after No. The routine goes on in step 1 once that
        // orientation is accepted.
        Orientation(1, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    case 1: {
        if (!m_orientation)
            return;
        // Takes the open dialog's values into the working record first, because the cancel step
        // that follows ends that dialog.
        if (m_orientSetupDlg)
            *m_orientation = m_orientSetupDlg->GetOrientation();
        // Cancelling is how the orientation ends here: its result goes to the second setup below
        // and is not applied as the current setup.
        Orientation(3, nullptr, nullptr, nullptr, nullptr);
        m_secondSetup->CopyFrom(m_orientation->setup);
        DrawSetup(&m_orientation->setup);
        CCgPoint* backsight = m_orientation->setup.GetBacksightPoint();
        // In contrast to step 0, only the backsight's ID goes to the list here; no observation is
        // added with it.
        list->BeginSets(backsight != nullptr ? CString(backsight->GetName()) : CString());
        MultiSet(3, nullptr);
        return;
    }
    case 2: {
        if (view != nullptr)
            view->SetHudText("", 0);
        const CString id = list->GetMeasurePointId();
        // Without a point to measure the observation has nowhere to go; the
        // mode menu's "Return to MultiSet List" opens the list again.
        if (observation == nullptr || id.IsEmpty())
            return;
        list->AddObservation(id, *observation);
        // Opens the list again after each observation. Steps 2 and 3 alternate this way, once for
        // each measurement, and the calls do not pile up because step 3 returns as soon as it has
        // set the mode.
        MultiSet(3, nullptr);
        return;
    }
    case 3: {
        CT2DialogBar* bar = ModesToolbar();
        // Measure leaves the routine running: the tool bar waits in mode 3, and the observation
        // comes back as step 2. Any other result ends the routine below.
        if (list->DoModal() == CMultiSetListDlg::kResultMeasure) {
            if (bar != nullptr)
                bar->SetMeasureMode(3);
            if (view != nullptr) {
                CString prompt;
                prompt.Format(LoadFormatStr(25982, "Measure Point %s"), list->GetMeasurePointId().c_str());
                view->SetHudText(prompt, 0);
            }
            return;
        }
        // Step 1 may have drawn the multi-set setup; null brings back the drawing of the current
        // one.
        DrawSetup(nullptr);
        if (bar != nullptr)
            bar->RestoreMeasureMode();
        if (view != nullptr) {
            view->SetHudText("", 0);
            view->Update(0);
        }
        return;
    }
    default: return;
    }
}

// ---- vertical plane ---------------------------------------------------------------------------

void CSetupManager::StartVerticalPlane()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    int result = 0;
    {
        // The inner block destroys the dialog before its result is acted on, so it is gone when
        // the chooser opens. A new one can be made each time because picked points are kept in the
        // job settings.
        CVertPlaneDlg dialog(nullptr);
        result = dialog.DoModal();
    }
    const cogo_job_rec* job = app->GetJobSettings();
    switch (result) {
    case IDOK: {
        // Read after the dialog has closed, so the test below sees the points as they stand now.
        const cogo_point_rec& a = job->plane_point_a;
        const cogo_point_rec& b = job->plane_point_b;
        // One point twice (or two at one place) defines no plane.
        const bool defined = IsPlanePointDefined(a) && IsPlanePointDefined(b) && std::strcmp(a.id, b.id) != 0
            && !measuremode::SamePlace(a, b);
        // With fewer than two usable points OK behaves like Cancel and the earlier mode returns,
        // so mode 10 is not entered from here without a plane to project on.
        if (CT2DialogBar* bar = ModesToolbar()) {
            if (defined)
                bar->SetMeasureMode(10);
            else
                bar->RestoreMeasureMode();
        }
        return;
    }
    case CVertPlaneDlg::kResultFirst:
        // Remembered here because the chooser's callback gets only the code and the point, not
        // which button asked.
        Modes().planePointWanted = 1;
        OpenModesChooser(LoadStr(25978, "Enter/Pick First Pnt"), &CSetupManager::OnVerticalPlanePointPicked);
        return;
    case CVertPlaneDlg::kResultSecond:
        Modes().planePointWanted = 2;
        OpenModesChooser(LoadStr(25979, "Enter/Pick Second Pnt"), &CSetupManager::OnVerticalPlanePointPicked);
        return;
    default: RestoreModesToolbar(); return;
    }
}

void CSetupManager::OnVerticalPlanePointPicked(int code, CCgPoint* point)
{
    CSetupManager* manager = GetProgramSetupManager();
    CKestrelwickApp* app = GetApp();
    CloseModesChooser();
    if (manager == nullptr || app == nullptr)
        return;
    if (code == kModesPickCode && point != nullptr) {
        cogo_job_rec* job = app->GetJobSettings();
        // A wanted value other than 2 goes to the first point.
        cogo_point_rec& target = manager->Modes().planePointWanted == 2 ? job->plane_point_b : job->plane_point_a;
        cogo_point_init(&target);
        point->ToCogoPoint(&target);
    }
    // Also runs after a cancelled pick, with the points unchanged. Dialog and chooser take turns
    // until the crew chooses OK or leaves the dialog.
    manager->StartVerticalPlane();
}

bool CSetupManager::ProjectOnVerticalPlane(cogo_obs_rec* observation)
{
    CKestrelwickApp* app = GetApp();
    if (observation == nullptr || app == nullptr || !measuremode::HasValue(observation->horizontal_angle)
        || !measuremode::HasValue(observation->zenith_angle))
        return false;
    // A face two reading is worked as its face one equivalent.
    const bool faceTwo = observation->zenith_angle >= 180.0;
    // A face two reading of zenith 275 and circle 200 becomes zenith 85 and circle 380. The circle
    // may pass 360 here, as the sight azimuth is normalised below.
    const double zenith = faceTwo ? 360.0 - observation->zenith_angle : observation->zenith_angle;
    const double circle = faceTwo ? observation->horizontal_angle + 180.0 : observation->horizontal_angle;
    // Written as negated comparisons so that a value that is not a number is refused too. The
    // limit holds at both ends: above 179.9 degrees the sight is as good as straight down and also
    // has no usable crossing.
    if (!(zenith > kSteepestPlaneSight) || !(zenith < 180.0 - kSteepestPlaneSight))
        return false;
    const cogo_job_rec* job = app->GetJobSettings();
    const cogo_point_rec& a = job->plane_point_a;
    const cogo_point_rec& b = job->plane_point_b;
    // Without station coordinates there is no start for the sight line, and two plane points in
    // one place give no direction for the plane.
    const cogo_point_rec* station = m_currentSetup->GetStationCoords();
    if (station == nullptr || !IsPlanePointDefined(a) || !IsPlanePointDefined(b) || measuremode::SamePlace(a, b))
        return false;
    // A vertical plane is a straight line in plan, so its heights do not matter: it is enough to
    // cross the line through both points with the sight in north and east.
    const double planeAzimuth = cogo_azimuth(&a, &b);
    // The circle is turned into an azimuth by its difference from the backsight reading. With a
    // backsight azimuth of 30, a reference reading of 10 and a circle of 380, the sum is 400,
    // which is azimuth 40.
    const double sight = cogo_normalize_azimuth(
        m_currentSetup->GetBacksightAzimuth() + circle - m_currentSetup->GetReferences().horizontal_angle);
    cogo_point_rec crossing;
    cogo_point_rec unused;
    cogo_point_init(&crossing);
    cogo_point_init(&unused);
    // Crosses the line through the first plane point with the line through the station. Parallel
    // lines have no crossing and end here; the second result record is only there because the call
    // takes one.
    if (cogo_intersect(&a, station, 1, &crossing, &unused, planeAzimuth, sight) != 1
        || !measuremode::HasValue(crossing.north) || !measuremode::HasValue(crossing.east))
        return false;
    // The plane behind the instrument is not where the telescope points.
    if (!measuremode::LiesAheadOnSight(*station, sight, crossing))
        return false;
    // cogo_distance already gives the ground distance (grid over the
    // combined scale factor), which is what the instrument would measure.
    // The zenith angle read stays: the slope distance is the one whose
    // reduction at it gives that distance, so the height comes from the
    // same reduction as a measured point's (earth curvature and refraction
    // when on) rather than from a plane VD = HD / tan z that lacks it.
    const double horizontal = cogo_distance(station, &crossing);
    // The zenith angle goes in as radians. With 60 degrees and a horizontal distance of 10,
    // leaving curvature and refraction aside, the slope distance is 10 / sin 60, about 11.547.
    const double slope = SightSlopeForHorizontal(zenith * M_PI / 180.0, horizontal, SightCurvatureRadius());
    if (!measuremode::HasValue(slope) || !(slope > 0.0))
        return false;
    // The observation is written only here, after the last test, so every refusal above returns it
    // unchanged. The angles stay as read, and a face two reading remains one.
    observation->slope_distance = slope;
    // The sight itself meets the plane and no prism stands there, so a target height left from an
    // earlier shot would shift the point's elevation.
    observation->target_height = 0.0;
    return true;
}
