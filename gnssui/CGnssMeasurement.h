// The result record of one GNSS occupation: the average, its precision, a
// quality summary of the averaged epochs and the status text of the latest
// test. The conversion service fills it at every epoch; the GPS measurement
// dialogs show it and the raw records are written from it.
#pragma once

#include "platform/base/CString.h"

class CGnssMeasurement {
public:
    virtual ~CGnssMeasurement() = default;
    int EpochCount = 0;
    double Latitude = 0.0; // WGS84 degrees
    double Longitude = 0.0;
    double Height = 0.0; // ellipsoidal, metres
    double SigmaLatitude = 99.0; // of the average: north, east, height, metres
    double SigmaLongitude = 99.0;
    double SigmaHeight = 99.0;
    double GridNorth = 0.0; // the average on the project grid, metres
    double GridEast = 0.0;
    double GridElevation = 0.0;
    double AntennaHeight = 0.0;
    int HeightReduced = 1;
    double MaxHdop = 99.0;
    double MaxVdop = 99.0;
    int MinSatellitesUsed = 0;
    int LowestSolutionType = 2;
    // 1 when an averaged epoch's height took the program's geoid separation
    // (the receiver gave none).
    int SeparationByProgram = 0;
    CString StatusText;
};
