// The one GNSS object of the program. This is the share that the raw file
// and its processing reach today (solution names and raw codes, the profile
// store and the conversion service it holds); connecting a receiver and the
// controller thread complete it with the GNSS subsystem. Until then no
// receiver driver exists, so the controller is never connected.
#pragma once

#include "coordsys/CCoordSysConverter.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/CString.h"

class CGnssController {
public:
    CGnssController();
    virtual ~CGnssController();
    CGnssController(const CGnssController&) = delete;
    CGnssController& operator=(const CGnssController&) = delete;

    // 1 while a receiver driver exists and its data arrives.
    int IsConnected() const { return 0; }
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
    // Ends the receiver connection and the controller thread (no-op while
    // none runs).
    void Disconnect() { }

private:
    int m_autoStartStats = 0;
    int m_autoStartStore = 0;
    CGnssProfileStore m_profileStore;
    CCoordSysConverter m_converter;
};
