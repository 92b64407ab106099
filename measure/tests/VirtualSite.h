// The field day scenes' virtual site: the true positions of a station, its
// backsight and 21 targets, and what the fake total station reads to any of
// them from any station (no noise: angles to the second, distances to the
// millimetre), with the circle turned by an orientation offset and in
// either face.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace fieldday {

constexpr double kDegree = M_PI / 180.0;

struct SitePoint {
    std::string id;
    double north, east, elevation;
};

struct Site {
    SitePoint station { "1", 5000.0, 1000.0, 100.0 };
    SitePoint backsight { "2", 5100.0, 1000.0, 101.0 };
    double instrumentHeight = 1.55;
    std::vector<SitePoint> targets;
    Site()
    {
        for (int i = 0; i < 21; ++i) {
            const double azimuth = (10.0 + 17.0 * i) * kDegree;
            const double distance = 20.0 + 3.7 * i;
            targets.push_back({ std::to_string(100 + i), station.north + distance * std::cos(azimuth),
                station.east + distance * std::sin(azimuth), 98.0 + 0.3 * i });
        }
    }
};

// The fake's reply (distance in millimetres, zenith and horizontal angle as
// DDDMMSS) for a prism `prism` above the target, seen from `station` with
// the instrument `instrumentHeight` above it; the circle reads the grid
// azimuth plus `circleOffset` degrees, in face 2 when asked.
inline std::string ReadingFrom(const SitePoint& station, double instrumentHeight, const SitePoint& target, double prism,
    double circleOffset = 0.0, bool face2 = false)
{
    const double dn = target.north - station.north;
    const double de = target.east - station.east;
    const double dz = target.elevation + prism - (station.elevation + instrumentHeight);
    const double horizontal = std::hypot(dn, de);
    const double slope = std::hypot(horizontal, dz);
    double circle = std::atan2(de, dn) / kDegree + circleOffset;
    double zenith = std::atan2(horizontal, dz) / kDegree;
    if (face2) {
        circle += 180.0;
        zenith = 360.0 - zenith;
    }
    circle = std::fmod(circle, 360.0);
    if (circle < 0)
        circle += 360.0;
    auto dms = [](double degrees) {
        long long seconds = std::llround(degrees * 3600.0);
        char text[16];
        std::snprintf(text, sizeof text, "%03lld%02lld%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
        return std::string(text);
    };
    char reply[64];
    std::snprintf(reply, sizeof reply, "?%09lldm%s+%s\r\n", std::llround(slope * 1000.0), dms(zenith).c_str(),
        dms(circle).c_str());
    return reply;
}

// What a perfect instrument on the site's station reads, the circle
// oriented to grid north.
inline std::string Reading(const Site& site, const SitePoint& target, double prism)
{
    return ReadingFrom(site.station, site.instrumentHeight, target, prism);
}

} // namespace fieldday
