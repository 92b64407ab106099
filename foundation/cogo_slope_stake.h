// Slope staking of the COGO library: from a design hinge point, a side and
// the cut and fill gradients, each new ground shot along the cross-section
// gives the catch point where the design slope meets the ground (the line
// through the last two shots). One slope-staking state for the whole program.
//
// Distances are ground values in the library's linear unit; gradients are
// rise per unit of horizontal run (a very large value stands for vertical):
// the one unit of slopes here, which `cogo_slope_gradient_from_ratio` and
// `cogo_slope_gradient_from_percent` make from a crew's X:1 setting and a
// design's percent grade.
#pragma once

struct cogo_point_rec;

// The gradient of a slope given as X:1 (horizontal run per unit of rise, the
// crew's staking settings); a ratio of 0 is a vertical face. A negative
// ratio gives a negative gradient.
double cogo_slope_gradient_from_ratio(double run_per_rise);

// The gradient of a slope given as a percent grade (a road template's cut
// and fill slopes): 50 % is 0.5, a 2:1 slope.
double cogo_slope_gradient_from_percent(double percent);

// The X of X:1 for a gradient, as slope stake records and the section view
// show a slope.
double cogo_slope_ratio_from_gradient(double gradient);

// Back to the inactive state: no hinge, previous shot or catch point.
void cogo_slope_stake_reset();

// Starts slope staking from `hinge` (copied) on `side` (+1 right, -1 left)
// along `direction` (azimuth from the hinge outward). A hinge of side 0 (one
// on the centre line, a ditch staked from its flow line) has no side of its
// own: `direction` is the right normal, and each shot stakes the side it
// lies on. Ignored when the hinge is missing. The previous ground shot is
// kept when the hinge stays within 0.1 of the last one.
//
// The catch point is the first crossing of a slope with the ground going
// out from the hinge (the ground being the line through the last two
// shots): the cut slope where the ground at the hinge lies above the
// hinge, the fill slope where below. Shots are placed by their distance
// from the hinge, negative for one across the hinge from the staking side.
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
