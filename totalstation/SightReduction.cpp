/*
 * Converts between a zenith angle with a slope distance and a horizontal distance with a height
 * difference. SightReduce holds the only copy of the correction formula, and both inverse
 * functions iterate on it, so the two directions agree. The reading functions add the validity
 * checks, the change from degrees to radians and the instrument's own setting. A radius of 0
 * switches the correction off throughout.
 */
#include "totalstation/SightReduction.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>

namespace {

// Earth radius (metres) and refraction coefficient of the correction.
constexpr double kSightEarthRadiusMetres = 6370000.0;
constexpr double kSightRefraction = 0.14;

} // namespace

double SightCurvatureRadius(int on)
{
    if (on != 1)
        return 0.0;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetUnitsSettings() == nullptr)
        return kSightEarthRadiusMetres;
    // The radius must be in the same unit as the slope distances, because the correction divides
    // one by the other.
    return app->GetUnitsSettings()->ConvertDistance(kSightEarthRadiusMetres, CUnitsSettings::kUnitMetre, 0);
}

double SightCurvatureRadius()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->GetInstrument() != nullptr
        ? SightCurvatureRadius(app->GetInstrument()->GetEarthCurvature())
        : 0.0;
}

void SightReduce(double zenithRadians, double slope, double radius, double* horizontal, double* height)
{
    double h = std::sin(zenithRadians) * slope;
    double v = slope * std::cos(zenithRadians);
    if (radius > 0.0) {
        h += std::sin(zenithRadians) * slope * (std::cos(zenithRadians) * slope * (kSightRefraction - 2.0) / (2.0 * radius));
        // A level sight gains height: at 90 degrees, with a slope of 1000 and a radius of 6370000,
        // this adds 1000 * 1000 * 0.86 / 12740000, about 0.0675. The sine enters twice, so both
        // faces get the same sign.
        v += std::sin(zenithRadians) * slope * (slope * std::sin(zenithRadians) * (1.0 - kSightRefraction) / (2.0 * radius));
    }
    if (horizontal != nullptr)
        *horizontal = h;
    if (height != nullptr)
        *height = v;
}

double SightSlopeForHorizontal(double zenithRadians, double horizontal, double radius)
{
    // The size of the sine: on face 2 it is negative, and a typed or
    // projected distance is a length either way.
    const double sine = std::fabs(std::sin(zenithRadians));
    // A vertical sight has no horizontal part to divide by. The negated comparison also catches a
    // NaN sine.
    if (!(sine > 1e-12) || !std::isfinite(horizontal))
        return cogo_no_value;
    // At a zenith angle of 30 degrees, 50 horizontal gives 50 / 0.5 = 100, which is final when the
    // radius is 0.
    double slope = horizontal / sine;
    // The correction is a few parts in a million of the distance: the
    // refinement settles at once.
    for (int i = 0; i < 20 && radius > 0.0; ++i) {
        double h = 0.0;
        SightReduce(zenithRadians, slope, radius, &h, nullptr);
        h = std::fabs(h);
        if (!(h > 0.0))
            return cogo_no_value;
        // Scales the slope by the ratio of the wanted distance to the one it reduces to.
        const double next = slope * horizontal / h;
        const bool settled = std::fabs(next - slope) < 1e-12 * std::fabs(slope);
        slope = next;
        if (settled)
            break;
    }
    return std::isfinite(slope) ? slope : cogo_no_value;
}

void SightReduceReading(const cogo_obs_rec& reading, double* horizontal, double* height)
{
    double h = cogo_no_value, v = cogo_no_value;
    if (cogo_is_valid(reading.zenith_angle) && cogo_is_valid(reading.slope_distance)
        && std::isfinite(reading.zenith_angle) && std::isfinite(reading.slope_distance)) {
        SightReduce(reading.zenith_angle * M_PI / 180.0, reading.slope_distance, SightCurvatureRadius(), &h, &v);
        h = std::fabs(h);
    }
    if (horizontal != nullptr)
        *horizontal = h;
    if (height != nullptr)
        *height = v;
}

double SightHorizontalDistance(const cogo_obs_rec& reading)
{
    double h = cogo_no_value;
    SightReduceReading(reading, &h, nullptr);
    return h;
}

double SightHeightDifference(const cogo_obs_rec& reading)
{
    double v = cogo_no_value;
    SightReduceReading(reading, nullptr, &v);
    return v;
}

bool SightFromDistances(double horizontal, double height, double radius, double* slope, double* zenithDegrees)
{
    if (!(horizontal > 0.0) || !std::isfinite(height) || slope == nullptr || zenithDegrees == nullptr)
        return false;
    double aimH = horizontal, aimV = height;
    double s = std::hypot(aimH, aimV);
    // With the horizontal part first, the angle is measured from the zenith: 100 and 100 give 45
    // degrees, and a height of 0 gives 90.
    double z = std::atan2(aimH, aimV);
    for (int i = 0; i < 50 && radius > 0.0; ++i) {
        double h = 0.0, v = 0.0;
        SightReduce(z, s, radius, &h, &v);
        const double dh = horizontal - h, dv = height - v;
        if (std::fabs(dh) < 1e-10 && std::fabs(dv) < 1e-10)
            break;
        // The miss is added to the aim, not to the wanted values. For 1000 horizontal, height 0
        // and a radius of 6370000, the first pass lands about 0.0675 high, so the next one aims
        // that much lower.
        aimH += dh;
        aimV += dv;
        s = std::hypot(aimH, aimV);
        z = std::atan2(aimH, aimV);
    }
    // The outputs are written only after this check, so a false result leaves the caller's values
    // unchanged.
    if (!std::isfinite(s) || !std::isfinite(z))
        return false;
    *slope = s;
    *zenithDegrees = z * 180.0 / M_PI;
    return true;
}
