// One proposed station setup and how well its backsight fits the known
// points. The setup manager and both orientation dialogs each keep their own
// copy; it is handed between them whole.
#pragma once

#include "foundation/cogo_obs.h"
#include "totalstation/CT2Setup.h"

struct OrientationRecord {
    // 0 backsight point, 1 backsight direction (an azimuth without a point).
    int backsightKind = 1;
    CT2Setup setup;
    // 0 "Set to Direction", 1 "Set to Zero", 2 "Do Not Modify".
    int plateMode = 0;
    // The check values hold -99999999.0 when they cannot be computed;
    // distances in the project unit.
    double calculatedDistance = -99999999.0;
    double distanceError = -99999999.0;
    double calculatedElevation = -99999999.0;
    double elevationError = -99999999.0;
    double heightDifference = -99999999.0;
    // 1 when this setup continues the last traverse leg.
    int reciprocationPossible = 0;
    int reciprocate = 0;
    // The last traverse foresight with a reciprocal zenith angle and slope
    // distance.
    cogo_obs_rec reciprocalObservation { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
};
