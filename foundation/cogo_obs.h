// The total-station observation record of the COGO library and its
// reduction by plane trigonometry (no earth curvature or refraction).
#pragma once

struct cogo_obs_rec {
    double horizontal_angle; // circle reading, decimal degrees
    double zenith_angle; // decimal degrees; above 180 is face two
    double slope_distance; // library linear unit
    double target_height; // library linear unit
};

struct cogo_point_rec;

// Height difference (S cos z) and horizontal distance (|S sin z|) of a
// zenith angle z (degrees) and slope distance S; both 0 for |S| < 0.0001.
// Either output may be null. Unset inputs give unset outputs.
void cogo_obs_reduce(
    double* height_difference, double* horizontal_distance, double zenith_angle, double slope_distance);
double cogo_obs_horizontal_distance(const cogo_obs_rec* obs);
// From the instrument's axis to the target point on the line of sight.
double cogo_obs_vertical_difference(const cogo_obs_rec* obs);
// A face-two reading (zenith above 180) rewritten as its face-one
// equivalent: circle reading turned by 180, zenith 360 minus it. A face-one
// reading is left as it is. A setup's backsight observation is kept in this
// form, because point computation takes its circle reading as the reference.
void cogo_obs_to_face_one(cogo_obs_rec* obs);

// The point an observation from `station` lands on. The azimuth of the
// sight is reverse(reference_azimuth) - reference_reading + the circle
// reading (so 180 and 0 take the reading as the azimuth), reversed for a
// face-two zenith angle. Elevation = instrument height + station elevation +
// height difference - target height, unset when any of those is unset.
// 1, or 0 when a record is missing or the position cannot be formed.
int cogo_obs_to_point(const cogo_obs_rec* obs, double reference_azimuth, double reference_reading,
    const cogo_point_rec* station, double instrument_height, cogo_point_rec* out);

// Slope distance and zenith angle whose reduction gives back the horizontal
// distance (within 0.0000001) and height difference (within 0.000001);
// refined at most 200 times. |H| < 0.001 gives slope 0 and zenith 90.
// Returns 1 when the refinement met its tolerances, 0 when it stopped at its
// limit or an input is unset (outputs then the best values found, or unset).
int cogo_obs_from_distances(
    double* slope_distance, double* zenith_angle, double horizontal_distance, double height_difference);

// The observation a target point would give from a station whose backsight
// at `backsight_azimuth` reads `backsight_reading` on the circle. Without
// both elevations the sight is taken horizontal (zenith 90).
void cogo_observation_to_point(cogo_obs_rec* out, double backsight_reading, double backsight_azimuth,
    const cogo_point_rec* station, double instrument_height, double target_height,
    const cogo_point_rec* target);

// Triangle from sides p and q and their included angle G (degrees): angle P
// opposite p (from -90 to 90: the caller adds 180 where it comes out
// negative), third side t, angle Q = 180 - P - G opposite q. 1, or 0 when p, G or q is
// below 0.001 or not set. Any output may be null.
int cogo_triangle_sas(
    double p, double included_angle, double q, double* angle_p, double* third_side, double* angle_q);
