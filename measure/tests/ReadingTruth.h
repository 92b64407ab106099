// What a perfect total station reads on a survey day, made from the site's
// truth: plane trigonometry on the ground (grid distance / factor) plus the
// earth curvature and refraction correction dh = H V (k - 2) / (2 R),
// dv = H^2 (1 - k) / (2 R) with R 6370 km in the project's unit and k 0.14,
// inverted by Newton's method. Shared by the tests that take such readings
// one step beyond the tools.
#pragma once

#include "measure/tests/MeasureTestSupport.h"

#include <cmath>

namespace reading_truth {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRefraction = 0.14;
constexpr double kEarthMetres = 6370000.0;

struct Place {
    const char* id;
    double north, east, elevation;
};

struct Sighting {
    double ha, za, sd;
};

// The project's units and settings for a day, and how long its unit is.
struct Day {
    const char* name;
    int unit;
    double metres; // of one project unit
    double factor;
    bool curvature;
    bool face2;
    int angleUnit;
    int direction; // 0 north azimuth, 1 south azimuth, 2 bearings
};

// Horizontal distance and height difference of a face-1 zenith (degrees)
// and slope distance, with the correction when `radius` is above 0.
inline void Forward(double zenith, double slope, double radius, double* h, double* v)
{
    const double s = std::sin(zenith * kPi / 180.0), c = std::cos(zenith * kPi / 180.0);
    *h = slope * s;
    *v = slope * c;
    if (radius > 0.0) {
        *h += slope * s * slope * c * (kRefraction - 2.0) / (2.0 * radius);
        *v += slope * s * slope * s * (1.0 - kRefraction) / (2.0 * radius);
    }
}

// The face-1 zenith and slope distance whose reduction is (h, v): Newton's
// method with a difference Jacobian.
inline void Inverse(double h, double v, double radius, double* zenith, double* slope)
{
    double z = std::atan2(h, v) * 180.0 / kPi, s = std::hypot(h, v);
    for (int i = 0; i < 40; ++i) {
        double fh = 0, fv = 0;
        Forward(z, s, radius, &fh, &fv);
        fh -= h;
        fv -= v;
        if (std::fabs(fh) < 1e-12 && std::fabs(fv) < 1e-12)
            break;
        const double dz = 1e-7, ds = 1e-6;
        double zh = 0, zv = 0, sh = 0, sv = 0;
        Forward(z + dz, s, radius, &zh, &zv);
        Forward(z, s + ds, radius, &sh, &sv);
        const double a = (zh - h - fh) / dz, b = (sh - h - fh) / ds;
        const double c = (zv - v - fv) / dz, d = (sv - v - fv) / ds;
        const double det = a * d - b * c;
        z -= (d * fh - b * fv) / det;
        s -= (a * fv - c * fh) / det;
    }
    *zenith = z;
    *slope = s;
}

inline double Azimuth(const Place& from, const Place& to)
{
    const double a = std::atan2(to.east - from.east, to.north - from.north) * 180.0 / kPi;
    return a < 0.0 ? a + 360.0 : a;
}

inline double Radius(const Day& d)
{
    return d.curvature ? kEarthMetres / d.metres : 0.0;
}

// What a perfect instrument on `station` (instrument height `ih`) reads to
// a prism `hr` above `target`, the circle reading the grid azimuth plus
// `circleOffset`, on the day's face unless `face` says otherwise.
inline Sighting Sight(const Day& d, const Place& station, double ih, const Place& target, double hr, double circleOffset,
    int face = 0)
{
    const double ground = std::hypot(target.north - station.north, target.east - station.east) / d.factor;
    const double rise = target.elevation + hr - station.elevation - ih;
    Sighting s {};
    Inverse(ground, rise, Radius(d), &s.za, &s.sd);
    s.ha = std::fmod(Azimuth(station, target) + circleOffset + 720.0, 360.0);
    if (face == 2 || (face == 0 && d.face2)) {
        s.ha = std::fmod(s.ha + 180.0, 360.0);
        s.za = 360.0 - s.za;
    }
    return s;
}

// The place `length` away from `from` on the grid azimuth (degrees).
inline Place Along(const Place& from, const char* id, double azimuth, double length, double elevation)
{
    return { id, from.north + length * std::cos(azimuth * kPi / 180.0),
        from.east + length * std::sin(azimuth * kPi / 180.0), elevation };
}

// A fixture (MeasureFixture or one made from it) that sets the project up
// for a survey day and puts the shipped settings back after the test.
template <class Base> class ReadingDayFixture : public Base {
protected:
    void TearDown() override
    {
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
        this->instrument->SetEarthCurvature(0);
        this->units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
        this->units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 0);
        this->units->SetDirectionType(0, 0);
        Base::TearDown();
    }
    void Use(const Day& d)
    {
        day = d;
        this->units->SetDistanceUnits(d.unit, 0);
        this->units->SetAngleUnit(d.angleUnit, 0);
        this->units->SetDirectionType(d.direction, 0);
        this->job->scale_factor = d.factor;
        cogo_set_scale_factor(d.factor);
        cogo_set_scale_factor_option(d.factor != 1.0 ? 1 : 0);
        this->instrument->SetEarthCurvature(d.curvature ? 1 : 0);
    }
    // A millimetre in the project's unit.
    double Mm() const { return 0.001 / day.metres; }

    Day day { "metres", CUnitsSettings::kUnitMetre, 1.0, 1.0, false, false, CUnitsSettings::kUnitDegMinSec, 0 };
};

} // namespace reading_truth
