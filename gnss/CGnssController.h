// The one GNSS object of the program: the profile store, the conversion
// service, the receiver's serial port and, while connected, the driver of
// the profile's make. Its controller thread takes each update of the driver
// once (a burst of notices is one update), checks the position against the
// projection once per connection, forwards the update to the measuring
// windows and turns the position into project coordinates for the map, the
// stake bar and the observation bar. The thread changes no map segment and
// calls no window: that work is posted to the user-interface thread through
// the map view, the latest position replacing one not yet shown.
// Disconnecting stops the driver's threads and the controller thread and
// joins them before anything is deleted.
#pragma once

#include "coordsys/CCoordSysConverter.h"
#include "foundation/cogo_point.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"
#include "platform/sync/SyncThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CRawFile;
class CGPSDlgRefAverage;
class CGPSDlgRefPosition;
class CWnd;
struct RawGnssOffset;

class CGnssController {
public:
    CGnssController();
    virtual ~CGnssController();
    CGnssController(const CGnssController&) = delete;
    CGnssController& operator=(const CGnssController&) = delete;

    // The registered thread message "G2_Message".
    static UINT UpdateMessageId();

    // Connects the receiver of the current profile: 1 connected, 0 failed
    // (GetErrorText() says why; job 1 has shown it).
    int Connect();
    // Always 1; stops and joins every thread of the connection.
    int Disconnect();
    // 1 when a driver of the current model's make exists and connected.
    int CreateReceiver(DWORD controllerThreadId);
    // The driver of the model's make identifier (compared exactly and
    // case-sensitively); none for a make without a driver.
    static std::unique_ptr<CGnssReceiver> NewDriverForMake(const GnssModelRow& model, CGnssProfileStore* store);
    void DeleteReceiver();
    // Takes a driver that is already connected as the controller's own
    // (0 while another one is there).
    int AttachReceiver(std::unique_ptr<CGnssReceiver> driver);
    // 0 without a driver; else the driver's published record (0 when its
    // data mutex stayed busy for 100 ms).
    int GetData(CGnssData& destination);
    // 0 without a driver; else the driver's link state.
    int IsConnected() const;
    // Why the receiver gives no position while its data arrives (a short
    // text for the status line); empty without a driver, while positions
    // come or while the link is down. Any thread.
    CString GetNoPositionText() const;
    CGnssReceiver* GetReceiver() { return m_receiver.get(); }
    // Runs `query` on the driver on the controller's query thread, one
    // query at a time in the order queued, and hands its answer to `done`
    // on that thread (0 without a driver: `query` is then not called). A
    // receiver may take seconds to answer, so windows ask through here and
    // stay responsive. Deleting the driver waits for a query running on it.
    void QueueReceiverQuery(std::function<int(CGnssReceiver&)> query, std::function<void(int)> done);
    // Queries queued or running.
    int GetPendingQueryCount() const;
    GnssProfile& GetProfile() { return m_profileStore.GetProfile(); }
    CGPSSerial* GetPort() { return &m_port; }
    const CString& GetErrorText() const { return m_errorText; }
    // The projection warning of this connection; empty when none was given.
    CString GetProjectionWarning() const;
    // Updates the controller thread handled since the connection.
    int GetUpdateCount() const { return m_updates.load(); }
    // The controller thread's look, at every wake, at why no position
    // comes: a change goes to the observation bar.
    void ShowWhyNoPosition();
    // The display name of a solution type: the long name when `longForm`
    // is not 0, else the short one.
    static CString GetSolutionName(int solutionType, int longForm);
    // The code written into GNSS raw records (the GM field).
    static int GetRawSolutionCode(int solutionType);
    // The one limit on the age of differential corrections (seconds, the
    // "GPSCorrectionTimeOut" setting) and the one test against it: the
    // measure button's solution, GPS Measurement, reference averaging and
    // automatic recording all judge a link by these.
    static double GetCorrectionAgeLimit();
    static bool CorrectionsTooOld(const CGnssLink& link);

    CGnssProfileStore* GetProfileStore() { return &m_profileStore; }
    CCoordSysConverter* GetConverter() { return &m_converter; }

    // Statistics and storing start automatically (GPSAutoStats,
    // GPSAutoStore).
    int GetAutoStartStats() const { return m_autoStartStats; }
    void SetAutoStartStats(int on) { m_autoStartStats = on; }
    int GetAutoStartStore() const { return m_autoStartStore; }
    void SetAutoStartStore(int on) { m_autoStartStore = on; }

    // ---- the measuring windows ----
    // "G2_Message" (0, 0) goes to the measuring window while its switch is
    // on, and to the averaging window while its switch is on.
    void EnableMeasureUpdates(int on) { m_measureUpdates = on; }
    void EnableAverageUpdates(int on) { m_averageUpdates = on; }
    // A window is dropped only once no update is being forwarded to it.
    void SetMeasureWindow(CWnd* window)
    {
        std::lock_guard<std::mutex> lock(m_windowLock);
        m_measureWindow = window;
    }
    void SetAverageWindow(CWnd* window)
    {
        std::lock_guard<std::mutex> lock(m_windowLock);
        m_averageWindow = window;
    }
    CWnd* GetMeasureWindow() const { return m_measureWindow; }
    CWnd* GetAverageWindow() const { return m_averageWindow; }

    // ---- following, measuring and automatic recording ----
    // 1: the map is re-centred on every position.
    void SetFollowPosition(int on) { m_followPosition = on; }
    int IsFollowingPosition() const { return m_followPosition; }
    int IsMeasuring() const { return m_measuring; }
    void SetMeasuring(int on) { m_measuring = on; }
    // On 0 measuring ends too.
    void SetAutoRecord(int on);
    int IsAutoRecording() const { return m_autoRecording; }
    // Why automatic recording held back the latest epoch ("No Link", "High
    // PDOP", ...); empty when it was stored or is waiting for its interval.
    CString GetAutoRecordHold() const;
    // Automatic recording's step for one update, on the controller thread:
    // an epoch the conversion service takes is stored as a point by work
    // posted to the user-interface thread.
    void AutoRecordStep();
    int GetDopMode() const { return m_dopMode; }

    // ---- the instrument tool bar's GNSS buttons ----
    // Settings (1372): the GNSS menu, or the instrument selection without a
    // live receiver.
    void ShowGnssMenu();
    // DOP (1371): the caption, and the next of PDOP, HDOP and VDOP.
    CString GetDopCaption();
    void CycleDopMode();
    // Satellites (1393): the satellites used.
    CString GetSatellitesCaption();
    // Centre (1381): a click centres the map once and stops following; a
    // second click within 750 ms follows the position.
    void CentreCommand();
    // Measure (2264): the caption, whether a usable position allows it, and
    // the measurement of the profile's kind with the tool bar's mode.
    CString GetMeasureCaption();
    int CanMeasure();
    void Measure(int measureMode);
    // The reference position menu: known, averaged, or a local point.
    void ChooseReferencePosition();
    // 1: the GNSS menu offers "Start Static Init", 0 "End Static Init".
    int GetStaticInitNext() const { return m_staticInitNext; }
    CGPSDlgRefPosition* GetRefPositionDialog() const { return m_refPositionDialog.get(); }
    CGPSDlgRefAverage* GetAverageDialog() const { return m_averageDialog.get(); }

    // ---- storing GNSS points (user-interface thread) ----
    // Stores a measured point as automatic storing does: DTM attribute
    // Ground, or Do not Include for a feature code kept out of surfaces;
    // the current line mode; with a line mode on the point joins the
    // current figure. `records` writes the point's raw records: they reach
    // the raw file together or the store is put back whole (the point, its
    // node, the point ID). 1 stored, 0 refused by the point table, -1 put
    // back because the raw file refused the records (each said why).
    static int StoreGnssPoint(
        cogo_point_rec* point, int replace, const std::function<void(CRawFile*)>& records = {});
    // What a stored GNSS point's raw records hold besides the receiver's
    // record: the position and its precision (degrees; metres), the quality
    // summary, the offset (direction and zenith angle in degrees, slope
    // distance in the project unit) and whether the point was staked.
    struct GnssShot {
        double latitude = 0, longitude = 0, height = 0;
        double sigmaNorth = 0, sigmaEast = 0, sigmaHeight = 0;
        int satellites = 0;
        double hdop = 0, vdop = 0;
        int solutionType = 2;
        // 1 when the height took the program's geoid separation.
        int separationByProgram = 0;
        double offsetDirection = 0, offsetZenith = 90.0, offsetDistance = 0;
        int staked = 0;
        // 1 when the store replaced a point of the same ID.
        int replaced = 0;
    };
    // The GNSS raw records of a stored point (AH, EP, BL, CV, GO, GS or
    // GK): the epoch time, baseline and covariance from `record`, lengths
    // in the project's unit. A point that replaced one of its ID follows as
    // the crew's edit: processing lets a GNSS record replace no observed
    // point.
    static void WriteGnssShotRecords(const cogo_point_rec* point, CGnssData& record, const GnssShot& shot);
    // The note of a shot whose height took the program's geoid separation.
    static const char* GeoidByProgramNote()
    {
        return "GNSS Height: receiver sent no geoid separation, the program's geoid model gave it";
    }

    // ---- positions ----
    // The record's position in project coordinates for the map (and so the
    // stake bar) and the observation bar; speed and course are derived from
    // the previous position when the receiver reported neither.
    void PositionUpdate(CGnssData& record);
    // Centres the map on the current position (unless the satellite plot
    // is open).
    void CentreMapOnPosition();
    // Latitude, longitude and height to grid coordinates in the project's
    // distance unit with the local transformation applied; the conversion
    // service's result (1, 2 or 4; on 4 nothing is written).
    int ToProjectGrid(const CGnssSolution& solution, double* north, double* east, double* elevation);

private:
    bool StartThread(DWORD* threadId);
    void StopThread();
    void ThreadLoop();
    void HandleUpdate();
    // Work for the user-interface thread: run there at the map view's next
    // update; false (and dropped) without a map view.
    static bool PostToUi(std::function<void()> work);

    int m_autoStartStats = 0;
    int m_autoStartStore = 0;
    CGnssProfileStore m_profileStore;
    CCoordSysConverter m_converter;
    CGPSSerial m_port;
    std::unique_ptr<CGnssReceiver> m_receiver;
    // Guards the driver pointer between its readers on the controller
    // thread and its deletion on the main thread.
    mutable std::mutex m_receiverLock;
    std::atomic<int> m_active { 0 };
    int m_projectionWarned = 0;
    int m_dopMode = 0;
    std::atomic<int> m_measureUpdates { 0 };
    std::atomic<int> m_averageUpdates { 0 };
    std::mutex m_windowLock; // the two windows while an update is forwarded
    std::atomic<CWnd*> m_measureWindow { nullptr };
    std::atomic<CWnd*> m_averageWindow { nullptr };
    std::atomic<int> m_followPosition { 0 };
    std::atomic<int> m_measuring { 0 };
    std::atomic<int> m_autoRecording { 0 };
    SyncThread m_thread;
    SyncEvent m_threadReady { true, false };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_updates { 0 };
    // The reason for no position the observation bar was last given
    // (controller thread).
    CString m_noPositionShown;
    CString m_errorText;
    // The query thread and its queue; m_queryRunLock is held while a query
    // runs on the driver.
    struct ReceiverQuery {
        std::function<int(CGnssReceiver&)> query;
        std::function<void(int)> done;
    };
    void QueryLoop();
    void StopQueryThread();
    std::mutex m_queryRunLock;
    mutable std::mutex m_queryLock;
    std::condition_variable m_queryWake;
    std::deque<ReceiverQuery> m_queries;
    int m_queryRunning = 0;
    bool m_queryStop = false;
    SyncThread m_queryThread;
    mutable std::mutex m_warningLock;
    CString m_projectionWarning;

    // The automatic recording's point of one epoch, on the user-interface
    // thread. The first store refused ends the run, with one message.
    void StoreAutoRecordedPoint(double north, double east, double elevation, CGnssData& record);
    // Ends the run after a refused store, saying once what was said.
    void StopAutoRecordingFor(const std::vector<MessageBoxCollector::Said>& said);
    mutable std::mutex m_autoRecordHoldLock;
    CString m_autoRecordHold;

    int m_staticInitNext = 1;
    uint64_t m_lastCentreClick = 0;
    std::unique_ptr<CGPSDlgRefPosition> m_refPositionDialog;
    std::unique_ptr<CGPSDlgRefAverage> m_averageDialog;
    // Work posted to the user-interface thread finds the controller through
    // this; emptied when the controller goes.
    std::shared_ptr<CGnssController*> m_self;

    // Speed and course derived between positions (controller thread).
    uint64_t m_lastFixTick = 0;
    cogo_point_rec m_lastFixPoint {};

    // The latest position for the user-interface thread; shared with the
    // work posted there, which may run after a disconnection.
    struct PendingPosition;
    std::shared_ptr<PendingPosition> m_pending;
};
