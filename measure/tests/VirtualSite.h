// The field day scenes' virtual site: the true positions of a station, its
// backsight and 21 targets, and what the fake total station reads to any of
// them from any station (no noise: angles to the second, distances to the
// millimetre), with the circle turned by an orientation offset and in
// either face.
#pragma once

#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>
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
        char text[48];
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

// The conditions a field day runs under: the project's combined scale
// factor (the site's coordinates are on the grid, the instrument measures
// on the ground: grid distance / factor), the earth curvature and
// refraction correction, the face the shots are taken on, and the spread
// of the instrument's readings (uniform within +- the given seconds and
// metres, from a fixed seed).
struct Conditions {
    const char* name;
    double scaleFactor;
    bool curvature;
    bool face2;
    double angleNoiseSeconds;
    double distanceNoise;
    // How far a stored point may lie from the site's truth.
    double truthTolerance;
    // The program's settings as they ship: scale factor 1 and no
    // correction, face 1, perfect readings.
    bool Exact() const
    {
        return scaleFactor == 1.0 && !curvature && !face2 && angleNoiseSeconds == 0.0 && distanceNoise == 0.0;
    }
};

inline constexpr Conditions kFieldConditions[] = {
    { "Exact", 1.0, false, false, 0.0, 0.0, 0.001 },
    { "ScaleFactor", 0.9996, false, false, 0.0, 0.0, 0.001 },
    { "CurvatureFaceTwo", 1.0, true, true, 0.0, 0.0, 0.001 },
    { "ScaleCurvatureFaceTwoNoise", 0.9996, true, true, 3.0, 0.003, 0.012 },
};

// For the test names of a parameterised scene, and its messages.
inline std::string ConditionsName(const Conditions& c)
{
    return c.name;
}
inline void PrintTo(const Conditions& c, std::ostream* os)
{
    *os << c.name;
}

// Earth radius and refraction coefficient of the curvature and refraction
// correction, as surveyors use them.
constexpr double kEarthRadius = 6370000.0;
constexpr double kRefractionCoefficient = 0.14;

// One reading as the instrument gives it (rounded to the second and the
// millimetre) and the fake's reply carrying it.
struct Observation {
    double horizontal, zenith, slope; // degrees, degrees, metres
    std::string reply;
};

// Horizontal distance (signed: negative on face 2) and height difference
// of a reading, with the curvature and refraction correction when on.
inline void ReduceSight(double zenithDegrees, double slope, bool curvature, double* horizontal, double* vertical)
{
    const double z = zenithDegrees * kDegree;
    *horizontal = slope * std::sin(z);
    *vertical = slope * std::cos(z);
    if (curvature) {
        const double h = slope * std::sin(z);
        *horizontal += h * slope * std::cos(z) * (kRefractionCoefficient - 2.0) / (2.0 * kEarthRadius);
        *vertical += h * h * (1.0 - kRefractionCoefficient) / (2.0 * kEarthRadius);
    }
}

// The instrument of a field day under its conditions: what it reads to a
// point of the site, and where the site says a reading lands.
class SiteInstrument {
public:
    explicit SiteInstrument(const Conditions& conditions, unsigned seed = 83)
        : m_conditions(conditions)
        , m_random(seed)
    {
    }
    const Conditions& conditions() const { return m_conditions; }

    // Which face a reading is taken on.
    enum class Face { AsConditionsSay, One, Two };

    // The reading of a prism `prism` above `target` from `station` with the
    // instrument `instrumentHeight` above it, the circle reading the grid
    // azimuth plus `circleOffset`; on the face the conditions say unless
    // `face` names one.
    Observation Observe(const SitePoint& station, double instrumentHeight, const SitePoint& target, double prism,
        double circleOffset = 0.0, Face face = Face::AsConditionsSay)
    {
        const Observation sight = Sight(station, instrumentHeight, target, prism, circleOffset, face);
        const long long circleSeconds = std::llround(sight.horizontal * 3600.0) % (360LL * 3600LL);
        const long long zenithSeconds = std::llround(sight.zenith * 3600.0);
        const long long millimetres = std::llround(sight.slope * 1000.0);
        auto dms = [](long long seconds) {
            char text[48];
            std::snprintf(text, sizeof text, "%03lld%02lld%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
            return std::string(text);
        };
        char reply[64];
        std::snprintf(reply, sizeof reply, "?%09lldm%s+%s\r\n", millimetres, dms(zenithSeconds).c_str(),
            dms(circleSeconds).c_str());
        return { circleSeconds / 3600.0, zenithSeconds / 3600.0, millimetres / 1000.0, reply };
    }

    // The same reading before the instrument rounds it (no reply text):
    // for instruments that answer with more digits.
    Observation Sight(const SitePoint& station, double instrumentHeight, const SitePoint& target, double prism,
        double circleOffset = 0.0, Face face = Face::AsConditionsSay)
    {
        const double dn = target.north - station.north;
        const double de = target.east - station.east;
        const double ground = std::hypot(dn, de) / m_conditions.scaleFactor;
        const double rise = target.elevation + prism - (station.elevation + instrumentHeight);
        // The slope distance and zenith angle whose reduction gives the
        // ground distance and the rise.
        double slope = std::hypot(ground, rise);
        double zenith = std::atan2(ground, rise) / kDegree;
        double aimH = ground, aimV = rise;
        for (int i = 0; i < 8 && m_conditions.curvature; ++i) {
            double h = 0.0, v = 0.0;
            ReduceSight(zenith, slope, true, &h, &v);
            aimH += ground - h;
            aimV += rise - v;
            slope = std::hypot(aimH, aimV);
            zenith = std::atan2(aimH, aimV) / kDegree;
        }
        double circle = std::atan2(de, dn) / kDegree + circleOffset;
        circle += Noise(m_conditions.angleNoiseSeconds / 3600.0);
        zenith += Noise(m_conditions.angleNoiseSeconds / 3600.0);
        slope += Noise(m_conditions.distanceNoise);
        if (face == Face::Two || (face == Face::AsConditionsSay && m_conditions.face2)) {
            circle += 180.0;
            zenith = 360.0 - zenith;
        }
        circle = std::fmod(circle, 360.0);
        if (circle < 0)
            circle += 360.0;
        return { circle, zenith, slope, std::string() };
    }

    // Where a reading lands, worked here from the station, the circle's
    // offset from grid north and the conditions: the reduction (with the
    // correction when on), the ground distance taken to the grid.
    SitePoint Land(const SitePoint& station, double instrumentHeight, const Observation& o, double prism,
        double circleOffset = 0.0) const
    {
        double h = 0.0, v = 0.0;
        ReduceSight(o.zenith, o.slope, m_conditions.curvature, &h, &v);
        double azimuth = o.horizontal - circleOffset;
        if (h < 0.0) {
            h = -h;
            azimuth += 180.0;
        }
        const double grid = h * m_conditions.scaleFactor;
        return { "", station.north + grid * std::cos(azimuth * kDegree), station.east + grid * std::sin(azimuth * kDegree),
            station.elevation + instrumentHeight + v - prism };
    }

private:
    double Noise(double size)
    {
        if (size == 0.0)
            return 0.0;
        return std::uniform_real_distribution<double>(-size, size)(m_random);
    }

    Conditions m_conditions;
    std::mt19937 m_random;
};

} // namespace fieldday
