/*
 * Runs a GNSS connection from choosing the driver to showing its positions. Connect starts the
 * controller thread, then creates the driver, which gets that thread's id; Disconnect takes the
 * two down in the opposite order. The controller thread wakes on the update message, fetches the
 * driver's latest record through GetData, and passes it to the measuring windows, auto recording,
 * the map and the observation bar. Map work and the projection warning are queued to the map view
 * through PostToUi. The driver pointer is guarded by m_receiverLock, and m_queryRunLock keeps a
 * query and the removal of the driver apart.
 */
#include "gnss/CGnssController.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnss/CAltusReceiver.h"
#include "gnss/CAshtechReceiver.h"
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CJavadReceiver.h"
#include "gnss/CLeicaReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnss/CTopconReceiver.h"
#include "gnss/CTrimbleReceiver.h"
#include "gnssui/CGPSDlgRawLogging.h"
#include "gnssui/CGPSDlgRefAverage.h"
#include "gnssui/CGPSDlgRefPosition.h"
#include "coordsys/CLTParamDlg.h"
#include "mapview/CNDCView.h"
#include "measure/CObsToolbar.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/CmdTarget.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinLayer.h"
#include "platform/win/Wnd.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"

#include <cstring>

// The latest position on its way to the map, shared by the controller thread and the queued work.
// Both hold it through a shared_ptr, so work that runs after the controller is gone still has a
// valid record. `posted` is true from the moment work is to be queued until that work has copied
// the values; `toMap` is 0 when there is no position fit to draw.
struct CGnssController::PendingPosition {
    std::mutex lock;
    bool posted = false;
    int toMap = 0;
    double north = 0, east = 0, elevation = 0, speed = 0, course = 0;
};

// Picks the driver class by an exact, case-sensitive match of the model's make. An unknown make
// gives null, which CreateReceiver turns into a failed connection, so a new make needs its line
// here as well as its row in the model table.
std::unique_ptr<CGnssReceiver> CGnssController::NewDriverForMake(const GnssModelRow& model, CGnssProfileStore* store)
{
    const char* make = model.Make;
    if (strcmp(make, "Javad") == 0)
        return std::make_unique<CJavadReceiver>(store);
    if (strcmp(make, "Novatel_OEM3") == 0)
        return std::make_unique<CNovatelOem3Receiver>(store);
    if (strcmp(make, "Novatel_OEM4") == 0 || strcmp(make, "Novatel_OEM5") == 0)
        return std::make_unique<CNovatelOem4Receiver>(store);
    if (strcmp(make, "Topcon") == 0)
        return std::make_unique<CTopconReceiver>(store);
    if (strcmp(make, "Ashtech") == 0 || strcmp(make, "Thales") == 0)
        return std::make_unique<CAshtechReceiver>(store);
    if (strcmp(make, "Trimble") == 0)
        return std::make_unique<CTrimbleReceiver>(store);
    if (strcmp(make, "Altus_APS3") == 0)
        return std::make_unique<CAltusReceiver>(store);
    // Leica models share one driver, told apart by pieces of the model name: a name containing
    // "SR5" passes 1, 0, one containing "GPS900" passes 0, 1, and one with neither passes 0, 0.
    if (strcmp(make, "Leica") == 0)
        return std::make_unique<CLeicaReceiver>(
            store, strstr(model.Name, "SR5") != nullptr ? 1 : 0, strstr(model.Name, "GPS900") != nullptr ? 1 : 0);
    if (strcmp(make, "NMEA") == 0)
        return std::make_unique<CNmeaReceiver>(store);
    if (strcmp(make, "Hemisphere") == 0)
        return std::make_unique<CHemisphereReceiver>(store);
    return nullptr;
}

namespace {

// Null when there is no application object, so callers test the result before using it.
CT2DialogBar* InstrumentToolbar()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetMainFrame()->GetInstrumentToolbar() : nullptr;
}

} // namespace

CGnssController::CGnssController()
    : m_self(std::make_shared<CGnssController*>(this))
    , m_pending(std::make_shared<PendingPosition>())
{
}

// The order matters: m_self is cleared first so that holders of a copy find null, and the query
// thread ends before the driver it works on is deleted. The controller thread may go last, because
// GetData answers 0 once the driver is gone.
CGnssController::~CGnssController()
{
    *m_self = nullptr;
    StopQueryThread();
    DeleteReceiver();
    StopThread();
}

UINT CGnssController::UpdateMessageId()
{
    static const UINT id = RegisterWindowMessage("G2_Message");
    return id;
}

// Returns 1 when connected; otherwise 0, with the thread stopped. A driver that fails leaves its
// reason in m_errorText. State of an earlier connection is reset first, so the projection is
// checked again and no speed is derived from an old fix.
int CGnssController::Connect()
{
    m_errorText.Empty();
    if (m_converter.Open(LoadStr(26429, "GPS Connect")) == 1)
        m_converter.UseProjectSystems(1);
    m_active = 0;
    m_projectionWarned = 0;
    m_dopMode = 0;
    m_lastFixTick = 0;
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        m_projectionWarning.Empty();
    }
    m_profileStore.SelectModelByName();
    DWORD threadId = 0;
    // The thread comes first because the driver is given its id. Updates that arrive while the
    // driver is still being set up are dropped by HandleUpdate, since m_active is still 0.
    if (StartThread(&threadId))
        m_active = CreateReceiver(threadId);
    if (m_active == 1) {
        m_profileStore.ClearToleranceNote();
        if (m_profileStore.GetProfile().GNSSMode == kGnssReference && GetApp() != nullptr) {
            CMessageDlg box(LoadStr(26418, "GPS Setup"));
            if (m_profileStore.GetCurrentProfile()->Model.RawLogging != 0
                && box.AskYesNo("Initialize raw data logging of GPS data?") == 1) {
                CGPSDlgRawLogging logging;
                logging.DoModal();
            }
            box.ShowOk(LoadStr(26419,
                "Press the measure button at any time to configure the reference receiver with a position and to "
                "enable the transimission of corrections."));
        }
    } else {
        // The failing paths of CreateReceiver leave no driver behind, so just the thread remains
        // to be stopped.
        StopThread();
    }
    CGnssReceiver::PostToolbarRefresh();
    return m_active.load();
}

// Answers 1 even when nothing was connected, so calling it twice does no harm.
int CGnssController::Disconnect()
{
    if (m_active != 1)
        return 1;
    CWaitCursor wait;
    // Commands go to the receiver only while the link is alive; the link is dropped in rover mode
    // alone. This has to come before DeleteReceiver, which closes the port.
    if (m_receiver && IsConnected()) {
        m_receiver->StopOutput();
        if (m_profileStore.GetProfile().GNSSMode == kGnssRover)
            m_receiver->DisconnectLink();
    }
    m_measuring = 0;
    m_autoRecording = 0;
    // Cleared before the teardown, so that an update handled in the meantime finds m_active at 0
    // and stops early.
    m_active = 0;
    DeleteReceiver();
    StopThread();
    CGnssReceiver::PostToolbarRefresh();
    return 1;
}

// Builds the driver for the current profile, hands it the store, port and thread id, and runs its
// connect job. Returns 1 on success; on 0 no driver is left.
int CGnssController::CreateReceiver(DWORD controllerThreadId)
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr)
        app->GetMainFrame()->GetObsToolbar()->SetLayout(3);
    if (m_receiver) {
        // A second connection over a live one ends both.
        if (CT2DialogBar* bar = InstrumentToolbar())
            bar->Reset();
        DeleteReceiver();
        return 0;
    }
    const GnssModelRow& model = m_profileStore.GetCurrentProfile()->Model;
    {
        // Other threads test and read m_receiver under this lock, so the pointer is also set under
        // it.
        std::lock_guard<std::mutex> lock(m_receiverLock);
        m_receiver = NewDriverForMake(model, &m_profileStore);
    }
    if (!m_receiver) {
        m_errorText = LoadStr(65503, "No communication with instrument. Check settings, cables and power.");
        if (CT2DialogBar* bar = InstrumentToolbar())
            bar->Reset();
        return 0;
    }
    // Only the NMEA make reads its port with the block reader and keeps the
    // line control.
    const int lineKind = strcmp(model.Make, "NMEA") == 0 ? 1 : 0;
    m_receiver->SetProfileStore(&m_profileStore);
    m_receiver->SetPort(&m_port);
    m_receiver->SetSerialReaderKind(lineKind);
    m_receiver->SetSerialKeepLineControl(lineKind);
    m_receiver->SetControllerThreadId(controllerThreadId);
    // The settings above are in place before the monitor and the job start, because both work on
    // the driver from here on.
    m_receiver->StartMonitor();
    const int result = m_receiver->RunJob(1);
    if (CT2DialogBar* bar = InstrumentToolbar())
        bar->Reset();
    if (result != 1) {
        // The text is copied out before DeleteReceiver destroys the driver that holds it.
        m_errorText = m_receiver->GetErrorText();
        DeleteReceiver();
        return 0;
    }
    if (m_receiver->CanConfigureLink() == 1 && m_profileStore.GetProfile().GNSSMode == kGnssRover)
        m_profileStore.EditLinkConfig();
    return 1;
}

// Takes over a driver built elsewhere and marks the connection active, without starting the
// controller thread, the monitor or a job. Returns 0 for a null driver or when one is already in
// place; a refused driver is destroyed with the parameter.
int CGnssController::AttachReceiver(std::unique_ptr<CGnssReceiver> driver)
{
    {
        std::lock_guard<std::mutex> lock(m_receiverLock);
        if (m_receiver || !driver)
            return 0;
        m_receiver = std::move(driver);
    }
    m_active = 1;
    return 1;
}

// Takes the driver down in steps: wait for a running query, stop the status poll, close the port,
// join the monitor, then destroy. The locks are taken in the order m_queryRunLock, then
// m_receiverLock, so code holding m_receiverLock must not wait for the other.
void CGnssController::DeleteReceiver()
{
    if (!m_receiver)
        return;
    // A query running on the driver ends first: its port is not closed and
    // its threads not stopped under a command it is writing or waiting on.
    // No query starts on the driver after this.
    std::lock_guard<std::mutex> running(m_queryRunLock);
    m_receiver->StopStatusPoll();
    m_port.SetInactivityCheck(0);
    m_port.Close();
    m_port.ShutdownBluetooth();
    // The monitor thread is joined before the driver goes; its destructor
    // joins a job still running. The controller thread may be reading the
    // driver: it goes only once that read is over.
    m_receiver->StopMonitor();
    // The pointer is moved out under the lock but destroyed after it is released. Readers then see
    // no driver at once and are not held up while the destructor joins a job.
    std::unique_ptr<CGnssReceiver> going;
    {
        std::lock_guard<std::mutex> lock(m_receiverLock);
        going = std::move(m_receiver);
    }
    going.reset();
}

// Fills `destination` with the driver's published record and returns 1, or 0 when there is no
// driver or no record. The geoid work comes after the lock is released, so it does not delay
// others who need the driver.
int CGnssController::GetData(CGnssData& destination)
{
    {
        std::lock_guard<std::mutex> lock(m_receiverLock);
        if (!m_receiver || m_receiver->GetPublishedData(destination) != 1)
            return 0;
    }
    // A height the receiver gave above its geoid becomes ellipsoidal
    // through the project's geoid; without one it stays marked as it is.
    CGnssSolution* solution = destination.GetSolution();
    double separation = 0.0;
    if (solution->HeightAboveGeoid == 1
        && m_converter.GeoidSeparation(solution->Latitude, solution->Longitude, &separation) == 1) {
        // With a height of 50.0 above the geoid and a separation of 30.0, the ellipsoidal height
        // becomes 80.0. Clearing HeightAboveGeoid keeps the separation from being added a second
        // time to this record.
        solution->Height += separation;
        solution->HeightAboveGeoid = 0;
        solution->SeparationByProgram = 1;
    }
    return 1;
}

// A driver can be present while its link is dead, so this is a different question from m_active.
// The mutex is not recursive: neither this nor GetData may be called with m_receiverLock held.
int CGnssController::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_receiverLock);
    return m_receiver ? m_receiver->IsLinkAlive() : 0;
}

CString CGnssController::GetNoPositionText() const
{
    std::lock_guard<std::mutex> lock(m_receiverLock);
    if (!m_receiver)
        return CString();
    return CString(NoPositionWatch::Text(m_receiver->GetNoPositionCause()));
}

// Tells the observation bar why no position comes, but only when the text differs from the last
// one. An empty text is passed on too, which is how an earlier reason is replaced once positions
// return or the connection ends.
void CGnssController::ShowWhyNoPosition()
{
    const CString why = m_active == 1 ? GetNoPositionText() : CString();
    if (why == m_noPositionShown)
        return;
    m_noPositionShown = why;
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
        app->GetMainFrame()->GetObsToolbar()->ShowGnssNoPosition(why);
}

CString CGnssController::GetProjectionWarning() const
{
    std::lock_guard<std::mutex> lock(m_warningLock);
    return m_projectionWarning;
}

// Switching off also ends a measurement in progress. The hold text is emptied either way, so a
// reason from an earlier run does not linger.
void CGnssController::SetAutoRecord(int on)
{
    m_autoRecording = on;
    if (on == 0)
        m_measuring = 0;
    std::lock_guard<std::mutex> lock(m_autoRecordHoldLock);
    m_autoRecordHold.Empty();
}

CString CGnssController::GetAutoRecordHold() const
{
    std::lock_guard<std::mutex> lock(m_autoRecordHoldLock);
    return m_autoRecordHold;
}

double CGnssController::GetCorrectionAgeLimit()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetGpsCorrectionTimeout() : 2.0;
}

bool CGnssController::CorrectionsTooOld(const CGnssLink& link) { return link.DataAge > GetCorrectionAgeLimit(); }

// Starts the controller thread unless it already runs, and gives its id in both cases. The update
// count restarts only with a new thread.
bool CGnssController::StartThread(DWORD* threadId)
{
    if (!m_thread.IsStarted()) {
        m_stop = false;
        m_updates = 0;
        m_threadReady.Reset();
        if (!m_thread.Start([this] { ThreadLoop(); }))
            return false;
        // Waits until the thread has its message queue, because a message posted to a thread
        // without one is lost.
        m_threadReady.Wait(kWaitForever);
    }
    if (threadId != nullptr)
        *threadId = m_thread.GetThreadId();
    return true;
}

// Call it from another thread, since it joins the controller thread. m_stop is set before the
// wake-up, so the woken wait finds it already true.
void CGnssController::StopThread()
{
    if (!m_thread.IsStarted())
        return;
    m_stop = true;
    WakeThreadQueue(m_thread.GetThreadId());
    if (!m_thread.Join(6000))
        m_thread.Join(kWaitForever); // the thread reads the driver: never left running
}

void CGnssController::ThreadLoop()
{
    EnsureThreadQueue();
    m_threadReady.Set();
    for (;;) {
        // Data that brings no update says, after a while, why not: the
        // reason is looked at whenever a second passes without an update.
        // A clock moved by hand is followed every few milliseconds instead,
        // so that the look comes as soon as the clock has moved.
        const int slice = CurrentManualClock() != nullptr ? 2 : 1000;
        WaitThreadQueue(slice, [this] { return m_stop.load(); });
        if (m_stop)
            return;
        MSG msg;
        // Nothing arrived within the slice, or the wait ended for another reason: no update is
        // handled, but the reason for having no position is refreshed.
        if (!PeekMessage(&msg, nullptr, UpdateMessageId(), UpdateMessageId(), PM_REMOVE)) {
            ShowWhyNoPosition();
            continue;
        }
        // A burst of notices is one update.
        while (PeekMessage(&msg, nullptr, UpdateMessageId(), UpdateMessageId(), PM_REMOVE)) {
        }
        // One call is enough for several notices because it reads the latest published record, not
        // something carried by the message.
        HandleUpdate();
        ShowWhyNoPosition();
    }
}

// Handles one update on the controller thread. Records other than kind 1, and those arriving while
// the connection is not active, are ignored and not counted.
void CGnssController::HandleUpdate()
{
    CGnssData data;
    if (GetData(data) != 1 || m_active != 1 || data.UpdateKind != 1)
        return;
    ++m_updates;
    CGnssSolution* s = data.GetSolution();
    // The projection is checked once per connection, on the first record that has a solution (type
    // 2 means none).
    if (m_projectionWarned == 0 && s->Type != 2) {
        double north = 0, east = 0, elevation = 0;
        int result = m_converter.GeodeticToGrid(s->Latitude, s->Longitude, s->Height, &north, &east, &elevation);
        CString warning;
        // The range message is for a position outside the range only; a
        // failure, or a result that does not convert back, says what it is.
        if (result == 4 || (result == 2 && m_converter.LastConversionDidNotClose()))
            warning = m_converter.GetLastMessage();
        else if (result == 2)
            warning = LoadStr(26446,
                "Warning! The current GPS position does not fall within the range of the selected map "
                "projection. Please select another coordinate system if necessary.");
        if (!warning.IsEmpty()) {
            {
                std::lock_guard<std::mutex> lock(m_warningLock);
                m_projectionWarning = warning;
            }
            // The tool bar shows it on the user-interface thread.
            PostToUi([warning] {
                if (CT2DialogBar* bar = InstrumentToolbar())
                    bar->PostCoordinateSystemWarning(warning);
            });
        }
        // Set whatever the check found, so that neither a good result nor a warning is repeated
        // with each update. Connect clears it.
        m_projectionWarned = 1;
    }
    // The measuring windows read the record themselves.
    const UINT message = UpdateMessageId();
    // Held while the window pointers are read and posted to. PostMessage does not wait for the
    // window, so the lock is short, and it is released before auto recording starts its longer
    // work.
    std::unique_lock<std::mutex> windows(m_windowLock);
    if (CWnd* window = m_measureWindow.load(); window != nullptr && m_measureUpdates == 1)
        if (HWND hwnd = window->GetSafeHwnd())
            ::PostMessage(hwnd, message, 0, 0);
    if (CWnd* window = m_averageWindow.load(); window != nullptr && m_averageUpdates == 1)
        if (HWND hwnd = window->GetSafeHwnd())
            ::PostMessage(hwnd, message, 0, 0);
    windows.unlock();
    if (m_autoRecording == 1)
        AutoRecordStep();
    // Read again because Disconnect may have cleared it on another thread since the check at the
    // top.
    if (m_active == 1) {
        if (m_followPosition == 1)
            CentreMapOnPosition();
        PositionUpdate(data);
        // The observation bar formats the solution (with the speed and
        // course just derived) on this thread and posts its own update,
        // after the map's work for this position.
        if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
            app->GetMainFrame()->GetObsToolbar()->ShowGnssSolution(&data, this);
    }
    CGnssReceiver::PostToolbarRefresh();
}

// Converts a solution to project coordinates: grid metres first, then the program's distance unit,
// then the local transformation. On result 4 the outputs are left untouched; other results,
// including 2 for out of range, still deliver coordinates, so callers test for 4.
int CGnssController::ToProjectGrid(const CGnssSolution& solution, double* north, double* east, double* elevation)
{
    double n = 0, e = 0, h = 0;
    int result = m_converter.GeodeticToGrid(solution.Latitude, solution.Longitude, solution.Height, &n, &e, &h);
    if (result == 4)
        return result;
    if (CKestrelwickApp* app = GetApp()) {
        CUnitsSettings* units = app->GetUnitsSettings();
        n = units->ConvertDistance(n, CUnitsSettings::kUnitMetre, 0);
        e = units->ConvertDistance(e, CUnitsSettings::kUnitMetre, 0);
        h = units->ConvertDistance(h, CUnitsSettings::kUnitMetre, 0);
        // Runs after the unit conversion, so its parameters apply to converted values. Note that
        // it takes east before north.
        if (CLTParamDlg* transformation = app->GetLTParamDlg())
            transformation->Transform(&e, &n, &h, nullptr, nullptr, nullptr);
    }
    *north = n;
    *east = e;
    *elevation = h;
    return result;
}

// Completes the record's speed and course in place, which the observation bar then shows, and
// leaves the position for the map. At most one piece of map work is queued at a time, so a slow
// user interface skips positions and does not fall behind.
void CGnssController::PositionUpdate(CGnssData& record)
{
    CGnssSolution* s = record.GetSolution();
    double speed = s->Speed, course = s->Course;
    double north = 0, east = 0, elevation = 0;
    const int result = ToProjectGrid(*s, &north, &east, &elevation);
    // No solution means no movement. The last fix is kept, so the next derived speed covers the
    // whole gap: 20 m between fixes 5 s apart gives 4 m/s, even with records without a solution in
    // between.
    if (s->Type == 2) {
        speed = 0;
        course = 0;
    } else if (speed == -99.0 && course == -99.0) {
        // Neither came from the receiver: both follow from the previous
        // position, in metres.
        cogo_point_rec here {};
        cogo_point_init(&here);
        double metres[3] = { north, east, elevation };
        if (CKestrelwickApp* app = GetApp())
            for (double& v : metres)
                v = app->GetUnitsSettings()->ConvertDistance(v, 0, CUnitsSettings::kUnitMetre);
        here.north = metres[0];
        here.east = metres[1];
        here.elevation = metres[2];
        const uint64_t now = TickCountMs();
        speed = 0;
        course = 0;
        // Zero means there is no earlier fix in this connection; the first one therefore gets
        // speed and course 0 and just sets the starting point.
        if (m_lastFixTick != 0) {
            course = cogo_azimuth(&m_lastFixPoint, &here);
            const double seconds = static_cast<double>(now - m_lastFixTick) / 1000.0;
            // Moving 3 m in 2000 ms gives 3 / 2.0 = 1.5 m/s. Two fixes on the same clock tick give
            // 0 instead of a division by zero.
            speed = seconds > 0 ? cogo_distance(&m_lastFixPoint, &here) / seconds : 0.0;
        }
        m_lastFixTick = now;
        m_lastFixPoint = here;
    }
    s->Speed = speed;
    s->Course = course;

    // The user-interface thread shows the latest position; one not yet
    // shown there is replaced.
    std::shared_ptr<PendingPosition> pending = m_pending;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(pending->lock);
        // A record without a usable position also replaces a waiting one, so the map is then not
        // moved at all.
        pending->toMap = s->Type > 2 && result != 4 ? 1 : 0;
        pending->north = north;
        pending->east = east;
        pending->elevation = elevation;
        pending->speed = speed;
        pending->course = course;
        // If three positions arrive before the user-interface thread runs, the first queues the
        // work, the other two overwrite the values, and the map shows the third.
        post = !pending->posted;
        pending->posted = true;
    }
    if (!post)
        return;
    const bool posted = PostToUi([pending] {
        PendingPosition fix;
        {
            std::lock_guard<std::mutex> lock(pending->lock);
            // Cleared under the same lock that covers the copy: a position stored afterwards
            // queues new work, where clearing it later could leave that position unshown.
            pending->posted = false;
            fix.toMap = pending->toMap;
            fix.north = pending->north;
            fix.east = pending->east;
            fix.elevation = pending->elevation;
            fix.speed = pending->speed;
            fix.course = pending->course;
        }
        CKestrelwickApp* app = GetApp();
        if (app == nullptr)
            return;
        // The map passes the position on to the stake bar.
        if (fix.toMap == 1)
            if (CNDCView* view = app->GetMapView())
                view->UpdateCurrentPosition(fix.north, fix.east, fix.elevation, fix.speed, fix.course);
    });
    if (!posted) {
        // Without a map nothing will run the work: the next position posts
        // again.
        std::lock_guard<std::mutex> lock(pending->lock);
        pending->posted = false;
    }
}

// Reads the record afresh and centres the map on it, unless there is no solution or the conversion
// fails. The target is captured by value because this method returns before the queued work runs.
void CGnssController::CentreMapOnPosition()
{
    CGnssData data;
    if (GetData(data) != 1 || data.UpdateKind != 1 || data.GetSolution()->Type <= 2)
        return;
    cogo_point_rec target {};
    cogo_point_init(&target);
    if (ToProjectGrid(*data.GetSolution(), &target.north, &target.east, &target.elevation) == 4)
        return;
    PostToUi([target] {
        // Not while the satellite plot is open over the map.
        CT2DialogBar* bar = InstrumentToolbar();
        if (bar != nullptr && bar->IsSatellitesChecked() == 1)
            return;
        CKestrelwickApp* app = GetApp();
        if (CNDCView* view = app != nullptr ? app->GetMapView() : nullptr)
            view->CenterOn(&target, 0);
    });
}

// Queues work on the map view. Without an application or a map it returns false and the work is
// dropped, so a caller that keeps state about queued work must undo it, as PositionUpdate does.
bool CGnssController::PostToUi(std::function<void()> work)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr)
        return false;
    view->Post(std::move(work));
    return true;
}

// Names a solution type for display. The values are powers of two but are compared whole, not as
// flags, so a combination such as 24 gives "No Data". `longForm` makes a difference for types 2
// and 8 only.
CString CGnssController::GetSolutionName(int solutionType, int longForm)
{
    bool full = longForm != 0;
    switch (solutionType) {
    case 2:
        return full ? LoadStr(26447, "No Solution") : LoadStr(26449, "No Sol");
    case 8:
        return full ? LoadStr(26444, "Autonomous") : LoadStr(26450, "Auton");
    case 16:
        return LoadStr(26451, "No Link");
    case 32:
        return LoadStr(26457, "DGPS");
    case 64:
        return LoadStr(26452, "SBAS");
    case 128:
        return LoadStr(26453, "Landstar");
    case 256:
        return LoadStr(26454, "CDGPS");
    case 512:
        return LoadStr(26455, "OmniVBS");
    case 1024:
        return LoadStr(26456, "OmniHP");
    case 2048:
        return LoadStr(26458, "RTK Float");
    // Four different types share the one name for a fixed solution; GetRawSolutionCode groups the
    // same four under 4.
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return LoadStr(26459, "RTK Fixed");
    default:
        return LoadStr(26448, "No Data");
    }
}

// Reduces the solution types to a smaller set of codes: 2048 gives 3 and 8192 gives 4, for
// example. Type 2 and unknown values give 0, so the result cannot be turned back into a type.
int CGnssController::GetRawSolutionCode(int solutionType)
{
    switch (solutionType) {
    case 8:
    case 16:
        return 2;
    case 32:
    case 128:
    case 256:
    case 512:
        return 6;
    case 64:
        return 7;
    case 1024:
    case 2048:
        return 3;
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return 4;
    default:
        return 0;
    }
}
