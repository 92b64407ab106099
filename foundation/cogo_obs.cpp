// Reduction of total-station observations by plane trigonometry (no earth
// curvature or refraction): slope distance and zenith angle to horizontal
// distance and height difference, an observation to a point and back, and
// the triangle from two sides and their included angle. Angles are decimal
// degrees, converted with the library's rounded degree factor.
#include "foundation/cogo_obs.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

double ObsRadians(double degrees)
{
    return degrees * cogo_deg_to_rad;
}
double ObsDegrees(double radians)
{
    return radians / cogo_pi * 180.0;
}

// Below this the slope distance is taken as no measurement at all.
constexpr double kMinSlopeDistance = 0.0001;
// Refinement of the zenith angle in cogo_obs_from_distances.
constexpr double kHeightTolerance = 0.000001;
constexpr double kHorizontalTolerance = 0.0000001;
constexpr int kMaxRefinements = 200;

} // namespace

void cogo_obs_reduce(
    double* height_difference, double* horizontal_distance, double zenith_angle, double slope_distance)
{
    double v;
    double h;
    if (!cogo_is_valid(zenith_angle) || !cogo_is_valid(slope_distance)) {
        v = cogo_no_value;
        h = cogo_no_value;
    } else if (std::fabs(slope_distance) < kMinSlopeDistance) {
        v = 0.0;
        h = 0.0;
    } else {
        double z = ObsRadians(zenith_angle);
        v = slope_distance * std::cos(z);
        h = std::fabs(slope_distance * std::sin(z));
    }
    if (height_difference != nullptr)
        *height_difference = v;
    if (horizontal_distance != nullptr)
        *horizontal_distance = h;
}

double cogo_obs_horizontal_distance(const cogo_obs_rec* obs)
{
    if (obs == nullptr)
        return cogo_no_value;
    double h;
    cogo_obs_reduce(nullptr, &h, obs->zenith_angle, obs->slope_distance);
    return h;
}

double cogo_obs_vertical_difference(const cogo_obs_rec* obs)
{
    if (obs == nullptr)
        return cogo_no_value;
    double v;
    cogo_obs_reduce(&v, nullptr, obs->zenith_angle, obs->slope_distance);
    return v;
}

int cogo_obs_to_point(const cogo_obs_rec* obs, double reference_azimuth, double reference_reading,
    const cogo_point_rec* station, double instrument_height, cogo_point_rec* out)
{
    if (obs == nullptr || station == nullptr || out == nullptr)
        return 0;
    double v;
    double h;
    cogo_obs_reduce(&v, &h, obs->zenith_angle, obs->slope_distance);
    // Every angle must be set: the no-value mark plus or minus a few degrees
    // would otherwise pass for a real direction.
    double azimuth = cogo_no_value;
    if (cogo_is_valid(reference_azimuth) && cogo_is_valid(reference_reading)
        && cogo_is_valid(obs->horizontal_angle)) {
        azimuth = cogo_normalize_azimuth(
            cogo_reverse_azimuth(reference_azimuth) - reference_reading + obs->horizontal_angle);
        if (obs->zenith_angle > 180.0)
            azimuth = cogo_reverse_azimuth(azimuth);
    }
    if (!cogo_point_by_bearing(station, azimuth, h, out)) {
        out->elevation = cogo_no_value;
        return 0;
    }
    if (cogo_is_valid(instrument_height) && cogo_is_valid(station->elevation) && cogo_is_valid(v)
        && cogo_is_valid(obs->target_height))
        out->elevation = instrument_height + station->elevation + v - obs->target_height;
    else
        out->elevation = cogo_no_value;
    return 1;
}

int cogo_obs_from_distances(
    double* slope_distance, double* zenith_angle, double horizontal_distance, double height_difference)
{
    double slope = cogo_no_value;
    double zenith = cogo_no_value;
    int converged = 0;
    if (cogo_is_valid(horizontal_distance) && cogo_is_valid(height_difference)) {
        if (std::fabs(horizontal_distance) < 0.001) {
            slope = 0.0;
            zenith = 90.0;
            converged = 1;
        } else {
            // The rounded degree factor makes the first estimate miss by a
            // hair; a few corrections bring it within the tolerances. A
            // negative horizontal distance can never be met (the reduction
            // gives its absolute value), so the refinement is bounded.
            zenith = 90.0 + ObsDegrees(std::atan(-height_difference / horizontal_distance));
            slope = horizontal_distance / std::sin(ObsRadians(zenith));
            for (int i = 0; i <= kMaxRefinements; ++i) {
                double v;
                double h;
                cogo_obs_reduce(&v, &h, zenith, slope);
                if (std::fabs(v - height_difference) < kHeightTolerance
                    && std::fabs(h - horizontal_distance) < kHorizontalTolerance) {
                    converged = 1;
                    break;
                }
                if (i == kMaxRefinements)
                    break;
                double next_zenith
                    = zenith + ObsDegrees(std::atan((v - height_difference) / horizontal_distance));
                double next_slope = horizontal_distance / std::sin(ObsRadians(next_zenith));
                if (!std::isfinite(next_zenith) || !std::isfinite(next_slope))
                    break;
                zenith = next_zenith;
                slope = next_slope;
            }
            if (!std::isfinite(slope) || !std::isfinite(zenith)) {
                slope = cogo_no_value;
                zenith = cogo_no_value;
                converged = 0;
            }
        }
    }
    if (slope_distance != nullptr)
        *slope_distance = slope;
    if (zenith_angle != nullptr)
        *zenith_angle = zenith;
    return converged;
}

void cogo_observation_to_point(cogo_obs_rec* out, double backsight_reading, double backsight_azimuth,
    const cogo_point_rec* station, double instrument_height, double target_height,
    const cogo_point_rec* target)
{
    if (out == nullptr)
        return;
    out->target_height = target_height;
    if (!cogo_point_has_position(station) || !cogo_point_has_position(target)) {
        out->horizontal_angle = cogo_no_value;
        out->zenith_angle = cogo_no_value;
        out->slope_distance = cogo_no_value;
        return;
    }
    double turn = cogo_angle_difference(backsight_azimuth, cogo_azimuth(station, target));
    out->horizontal_angle = (cogo_is_valid(turn) && cogo_is_valid(backsight_reading))
        ? cogo_normalize_azimuth(backsight_reading + turn)
        : cogo_no_value;
    double h = cogo_distance(station, target);
    // Without both elevations and both heights the sight can only be taken
    // as horizontal.
    if (cogo_is_valid(station->elevation) && cogo_is_valid(target->elevation)
        && cogo_is_valid(instrument_height) && cogo_is_valid(target_height) && h > 0.0001) {
        double rise = target->elevation - station->elevation + target_height - instrument_height;
        out->zenith_angle = 90.0 - ObsDegrees(std::atan(rise / h));
        out->slope_distance = h / std::sin(ObsRadians(out->zenith_angle));
    } else {
        out->zenith_angle = 90.0;
        out->slope_distance = h;
    }
}

int cogo_triangle_sas(
    double p, double included_angle, double q, double* angle_p, double* third_side, double* angle_q)
{
    // The comparisons are written so that NaN is refused too.
    if (!(p >= 0.001) || !(included_angle >= 0.001) || !(q >= 0.001) || !cogo_is_valid(p)
        || !cogo_is_valid(included_angle) || !cogo_is_valid(q))
        return 0;
    double g = ObsRadians(included_angle);
    double across = p * std::sin(g);
    double f = q - p * std::cos(g);
    // With f = 0 the angle is a right angle; atan of the infinite quotient
    // gives it, but 0/0 (a flat triangle) has no angle at all.
    if (f == 0.0 && across == 0.0)
        return 0;
    double P = ObsDegrees(std::atan(across / f));
    double t = std::sqrt(f * f + across * across);
    double Q = 180.0 - P - included_angle;
    if (angle_p != nullptr)
        *angle_p = P;
    if (third_side != nullptr)
        *third_side = t;
    if (angle_q != nullptr)
        *angle_q = Q;
    return 1;
}

void cogo_obs_to_face_one(cogo_obs_rec* obs)
{
    if (obs == nullptr || !cogo_is_valid(obs->zenith_angle) || obs->zenith_angle <= 180.0)
        return;
    if (cogo_is_valid(obs->horizontal_angle))
        obs->horizontal_angle = cogo_normalize_azimuth(obs->horizontal_angle - 180.0);
    obs->zenith_angle = cogo_normalize_azimuth(360.0 - obs->zenith_angle);
}
