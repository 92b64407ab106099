// The tolerance set the field tests measure against: the first set made the
// active one, asking for RTK fixed with at least 5 satellites, a PDOP up to
// 10 and any reference station.
#pragma once

#include "gnssui/CGnssProfileStore.h"

inline GnssTolerance& UseRtkFixedTolerance(GnssProfile& profile)
{
    profile.Tolerance = 0;
    GnssTolerance& t = profile.Tolerances[0];
    t.Solution = 4096;
    t.SVs = 5;
    t.PDOP = 10.0;
    t.RefID = 0;
    return t;
}
