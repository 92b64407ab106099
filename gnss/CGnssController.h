// The one GNSS object of the program: the profile store, the conversion
// service, the receiver's serial port and, while connected, the driver of
// the profile's make. Its controller thread takes each update of the driver
// once (a burst of notices is one update) and checks the position against
// the projection once per connection. Disconnecting stops the driver's
// threads and the controller thread and joins them before anything is
// deleted.
#pragma once

#include "coordsys/CCoordSysConverter.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/CString.h"
#include "platform/sync/SyncThread.h"

#include <atomic>
#include <memory>
#include <mutex>

class CGnssController {
public:
    CGnssController();
    virtual ~CGnssController();
    CGnssController(const CGnssController&) = delete;
    CGnssController& operator=(const CGnssController&) = delete;

    // The registered thread message "G2_Message".
    static UINT UpdateMessageId();

    // Connects the receiver of the current profile: 1 connected, 0 failed
    // (GetErrorText() says why).
    int Connect();
    // Always 1; stops and joins every thread of the connection.
    int Disconnect();
    // 1 when a driver of the current model's make exists and connected.
    int CreateReceiver(DWORD controllerThreadId);
    void DeleteReceiver();
    // 0 without a driver; else the driver's published record (0 when its
    // data mutex stayed busy for 100 ms).
    int GetData(CGnssData& destination);
    // 0 without a driver; else the driver's link state.
    int IsConnected() const;
    CGnssReceiver* GetReceiver() { return m_receiver.get(); }
    GnssProfile& GetProfile() { return m_profileStore.GetProfile(); }
    CGPSSerial* GetPort() { return &m_port; }
    const CString& GetErrorText() const { return m_errorText; }
    // The projection warning of this connection, for the tool bar; empty
    // when none was given.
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
private:
    bool StartThread();
    void StopThread();
    void ThreadLoop();
    void HandleUpdate();

    int m_autoStartStats = 0;
    int m_autoStartStore = 0;
    CGnssProfileStore m_profileStore;
    CCoordSysConverter m_converter;
    CGPSSerial m_port;
    std::unique_ptr<CGnssReceiver> m_receiver;
    std::atomic<int> m_active { 0 };
    int m_projectionWarned = 0;
    SyncThread m_thread;
    SyncEvent m_threadReady { true, false };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_updates { 0 };
    CString m_errorText;
    mutable std::mutex m_warningLock;
    CString m_projectionWarning;
};
