// The total-station observation record of the COGO library and its
// reduction by plane trigonometry (no earth curvature or refraction).
#pragma once

struct cogo_obs_rec {
    double horizontal_angle; // circle reading, decimal degrees
    double zenith_angle;     // decimal degrees; above 180 is face two
    double slope_distance;   // library linear unit
    double target_height;    // library linear unit
};
