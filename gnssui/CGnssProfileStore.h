// The GNSS profiles. This is the share that the raw file's GNSS writers
// reach today: the current profile's tolerance sets and the tolerance note;
// the profile list, the settings file and the menus complete it with the
// GNSS configuration subsystem.
#pragma once

#include "platform/base/CString.h"

// One acceptance tolerance set.
struct GnssTolerance {
    int Observations; // epochs to collect
    int Solution; // lowest accepted solution type (one solution type bit)
    int SVs; // least number of satellites
    int SVMask; // satellite elevation mask, degrees
    double PDOP; // largest PDOP
    int RefID; // required reference station (0 any)
    double StdDevHorz; // largest standard deviations, metres
    double StdDevVert;
    int Time; // occupation time, seconds
};

// The share of one receiver profile the tolerance note and the epoch
// acceptance read.
struct GnssProfile {
    int Tolerance; // the active tolerance set, 0 to 2
    GnssTolerance Tolerances[3];
    int Omnistar[10]; // L-band station settings ("Omnistar01" to "Omnistar10")
};

class CGnssProfileStore {
public:
    CGnssProfileStore();
    virtual ~CGnssProfileStore();
    CGnssProfileStore(const CGnssProfileStore&) = delete;
    CGnssProfileStore& operator=(const CGnssProfileStore&) = delete;

    // The current profile.
    GnssProfile& GetProfile() { return m_profile; }

    // Writes the active tolerance set to the raw file as the note
    // "GPS Tolerance: Sol=...,Elev=...,PDOP=...,SVs=...,RefID=...,HRMS=...,
    // VRMS=...,Obs=...,Time=..." (the standard deviations in the project's
    // length unit) when its text differs from the last one written.
    void WriteToleranceNote();

    // The GNSS profiles in the shared settings file; the profile list
    // completes them. Their sections stay in the file as they are.
    void LoadProfiles() { }
    void SaveProfiles() { }

private:
    GnssProfile m_profile;
    CString m_lastToleranceNote;
};
