// The program-wide coordinate conversion service (held by the GNSS
// controller). This is the share that raw file processing reaches today:
// the geodetic work itself joins with the coordinate systems subsystem, and
// until then the service has no coordinate system dictionary, so opening it
// answers 0 and every conversion answers 4 (failure) with a message saying
// so.
#pragma once

#include "platform/base/CString.h"

class CCoordSysConverter {
public:
    // Result codes of the conversions.
    enum { kConverted = 1, kOutsideRange = 2, kFailed = 4 };

    CCoordSysConverter();
    virtual ~CCoordSysConverter();
    CCoordSysConverter(const CCoordSysConverter&) = delete;
    CCoordSysConverter& operator=(const CCoordSysConverter&) = delete;

    // Opens the coordinate system dictionaries; 1 on success. `caption`
    // titles the messages of a failure.
    int Open(const CString& caption);
    // Sets the project's horizontal and vertical systems (the application's
    // two names) into the service; 1 on success.
    int UseProjectSystems(int showDialogOnFailure);
    // WGS84 latitude and longitude (decimal degrees) and ellipsoidal height
    // (metres) to the project grid (metres); any output may be null.
    int GeodeticToGrid(
        double latitude, double longitude, double height, double* north, double* east, double* elevation);
    // The text of the last conversion failure.
    const CString& GetLastMessage() const { return m_lastMessage; }

private:
    CString m_horizontalSystem;
    CString m_verticalSystem;
    CString m_lastMessage;
};
