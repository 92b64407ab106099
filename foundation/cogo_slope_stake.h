// Slope staking of the COGO library: from a design hinge point, a side and
// the cut and fill gradients, each new ground shot along the cross-section
// gives the catch point where the design slope meets the ground (the line
// through the last two shots). One slope-staking state for the whole program.
//
// Distances are ground values in the library's linear unit; gradients are
// rise per unit of horizontal run (a very large value stands for vertical).
#pragma once

struct cogo_point_rec;

// Back to the inactive state: no hinge, previous shot or catch point.
void cogo_slope_stake_reset();

// Starts slope staking from `hinge` (copied) on `side` (+1 right, -1 left)
// along `direction` (azimuth from the hinge outward). Ignored when the side
// is 0 or the hinge is missing. The previous ground shot is kept when the
// hinge stays within 0.1 of the last one.
void cogo_slope_stake_begin(
    int side, const cogo_point_rec* hinge, double direction, double cut_gradient, double fill_gradient);

// Takes a ground shot. 1 when a catch point is known after it, or when the
// shot lies closer than 0.25 m to the previous one (ignored); 0 when
// inactive, when no catch point is found, or when the shot is missing or has
// no position or elevation (ignored).
int cogo_slope_stake_add_shot(const cogo_point_rec* ground);

// Writes the catch point's east, north and elevation into `out` when given.
// 1, or 0 when inactive or without a catch point.
int cogo_slope_stake_catch_point(cogo_point_rec* out);

// 1 when the catch point lies on the cut slope, 0 on the fill slope.
int cogo_slope_stake_is_cut();

// Design elevation at the point's distance from the hinge minus the point's
// elevation (positive when the design lies above the point); 0 when the
// catch point is at the hinge; the no-value mark when inactive, without a
// catch point, or when the point is missing or has no position or elevation.
double cogo_slope_stake_cut_fill(const cogo_point_rec* point);
