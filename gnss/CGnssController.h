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
#include "platform/sync/SyncThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CWnd;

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
    // The display name of a solution type: the long name when `longForm`
    // is not 0, else the short one.
    static CString GetSolutionName(int solutionType, int longForm);
    // The code written into GNSS raw records (the GM field).
    static int GetRawSolutionCode(int solutionType);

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
    void SetMeasureWindow(CWnd* window) { m_measureWindow = window; }
    void SetAverageWindow(CWnd* window) { m_averageWindow = window; }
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
    // Automatic recording's step for one update, on the controller thread.
    void AutoRecordStep();
    int GetDopMode() const { return m_dopMode; }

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
    std::atomic<CWnd*> m_measureWindow { nullptr };
    std::atomic<CWnd*> m_averageWindow { nullptr };
    std::atomic<int> m_followPosition { 0 };
    std::atomic<int> m_measuring { 0 };
    std::atomic<int> m_autoRecording { 0 };
    SyncThread m_thread;
    SyncEvent m_threadReady { true, false };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_updates { 0 };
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

    // Speed and course derived between positions (controller thread).
    uint64_t m_lastFixTick = 0;
    cogo_point_rec m_lastFixPoint {};

    // The latest position for the user-interface thread; shared with the
    // work posted there, which may run after a disconnection.
    struct PendingPosition;
    std::shared_ptr<PendingPosition> m_pending;
};
