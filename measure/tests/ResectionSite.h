// The resection tests' site: four control points around a free station
// at E 5000 N 3000 EL 100, and the readings an instrument there gives.
#pragma once

#include <cmath>

namespace resection_site {

constexpr double kPi = 3.14159265358979323846;

struct Known {
    const char* name;
    double e, n, z;
};

inline constexpr Known kControl[] = {
    { "11", 5120.0, 3210.0, 104.2 },
    { "12", 5260.0, 2880.0, 98.7 },
    { "13", 4830.0, 2790.0, 101.3 },
    { "14", 4790.0, 3150.0, 99.1 },
};
constexpr double kStationE = 5000.0, kStationN = 3000.0, kStationZ = 100.0;
constexpr double kHeightI = 1.52, kHeightR = 1.8;
// The circle's zero points at azimuth 37.25.
constexpr double kCircleZero = 37.25;

struct Reading {
    double HA, ZA, SD;
};

inline double Azimuth(double e0, double n0, double e, double n)
{
    double a = std::atan2(e - e0, n - n0) * 180.0 / kPi;
    return a < 0 ? a + 360.0 : a;
}

// The reading an instrument at the station gives of a control point; the
// coordinates are on a grid whose combined scale factor is `factor`, so
// the instrument measures the grid distance divided by it.
inline Reading ExactReading(const Known& k, bool face2 = false, double factor = 1.0)
{
    double h = std::hypot(k.e - kStationE, k.n - kStationN) / factor;
    double v = (k.z + kHeightR) - (kStationZ + kHeightI);
    double ha = std::fmod(Azimuth(kStationE, kStationN, k.e, k.n) - kCircleZero + 360.0, 360.0);
    double za = std::atan2(h, v) * 180.0 / kPi;
    if (face2) {
        ha = std::fmod(ha + 180.0, 360.0);
        za = 360.0 - za;
    }
    return { ha, za, std::hypot(h, v) };
}

} // namespace resection_site
