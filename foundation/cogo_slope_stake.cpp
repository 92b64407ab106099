// Slope staking catch point of the COGO library.
//
// The catch is solved in the cross-section plane: x is the signed horizontal
// distance from the hinge (positive on the staking side), y the elevation,
// and directions in that plane are azimuths with 0 up and 90 toward +x, so
// that the library's bearing-bearing intersection solves it.
#include "foundation/cogo_slope_stake.h"

#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

struct SlopeStakeState {
    cogo_point_rec hinge {};
    cogo_point_rec previous {};
    cogo_point_rec catch_point {};
    int side = 0;
    int active = 0;
    double direction = 0.0;
    double cut_gradient = 0.0;
    double fill_gradient = 0.0;
    int cut = 0;
};

SlopeStakeState cogo_slope_stake_state;

bool HasPosition(const cogo_point_rec* point)
{
    return cogo_point_has_position(point) != 0;
}

cogo_point_rec PlanePoint(double x, double y)
{
    cogo_point_rec point;
    cogo_point_init(&point);
    point.east = x;
    point.north = y;
    return point;
}

// Crossing of the line through `a` along `azimuth_a` with the line through
// `b` along `azimuth_b` in the cross-section plane; x unset when none.
cogo_point_rec PlaneCrossing(
    const cogo_point_rec& a, double azimuth_a, const cogo_point_rec& b, double azimuth_b)
{
    cogo_point_rec crossing;
    cogo_point_rec unused;
    cogo_point_init(&crossing);
    cogo_point_init(&unused);
    if (cogo_intersect(&a, &b, 1, &crossing, &unused, azimuth_a, azimuth_b) != 1)
        cogo_point_init(&crossing);
    return crossing;
}

// Solves the catch point with the ground line through the previous shot and
// `ground`. True with the catch point and cut flag set; false with the
// catch point without position.
bool SolveCatch(const cogo_point_rec& ground)
{
    SlopeStakeState& s = cogo_slope_stake_state;
    // A shot or hinge without elevation has no place in the cross-section.
    if (!HasPosition(&s.hinge) || !HasPosition(&ground) || !cogo_is_valid(s.hinge.elevation)
        || !cogo_is_valid(ground.elevation) || std::isnan(s.cut_gradient) || std::isnan(s.fill_gradient)) {
        cogo_point_init(&s.catch_point);
        return false;
    }
    if (!HasPosition(&s.previous))
        s.previous = ground;

    const cogo_point_rec hinge = PlanePoint(0.0, s.hinge.elevation);
    const cogo_point_rec a = PlanePoint(cogo_distance(&s.hinge, &s.previous) * s.side, s.previous.elevation);
    const cogo_point_rec b = PlanePoint(cogo_distance(&s.hinge, &ground) * s.side, ground.elevation);

    double cut_angle = std::atan(s.cut_gradient) / cogo_deg_to_rad;
    double fill_angle = std::atan(s.fill_gradient) / cogo_deg_to_rad;
    double cut_azimuth = s.side >= 0 ? 90.0 - cut_angle : 270.0 + cut_angle;
    double fill_azimuth = s.side >= 0 ? 90.0 + fill_angle : 270.0 - fill_angle;
    // Two shots at one offset say nothing about the ground's slope: take it
    // as level.
    double ground_azimuth;
    if (std::fabs(a.east - b.east) < 0.01)
        ground_azimuth = s.side == 1 ? 90.0 : 270.0;
    else
        ground_azimuth = cogo_azimuth(&a, &b);

    // The ground line runs on indefinitely through the last two shots; a cut
    // solution on the staking side wins over a fill solution.
    cogo_point_rec on_cut = PlaneCrossing(a, ground_azimuth, hinge, cut_azimuth);
    cogo_point_rec on_fill = PlaneCrossing(a, ground_azimuth, hinge, fill_azimuth);
    const cogo_point_rec* solution = nullptr;
    if (cogo_is_valid(on_cut.east) && s.side * on_cut.east > 0.0) {
        solution = &on_cut;
        s.cut = 1;
    } else if (cogo_is_valid(on_fill.east) && s.side * on_fill.east > 0.0) {
        solution = &on_fill;
        s.cut = 0;
    }
    cogo_point_init(&s.catch_point);
    if (solution == nullptr)
        return false;
    cogo_point_by_bearing(&s.hinge, s.direction, std::fabs(solution->east), &s.catch_point);
    s.catch_point.elevation = solution->north;
    return HasPosition(&s.catch_point);
}

} // namespace

void cogo_slope_stake_reset()
{
    SlopeStakeState& s = cogo_slope_stake_state;
    s = SlopeStakeState {};
    cogo_point_init(&s.hinge);
    cogo_point_init(&s.previous);
    cogo_point_init(&s.catch_point);
}

void cogo_slope_stake_begin(
    int side, const cogo_point_rec* hinge, double direction, double cut_gradient, double fill_gradient)
{
    SlopeStakeState& s = cogo_slope_stake_state;
    if (side == 0 || hinge == nullptr)
        return;
    // A restarted slope staking at the same hinge goes on from the last
    // ground shot.
    if (!HasPosition(&s.hinge) || !HasPosition(hinge) || cogo_distance(&s.hinge, hinge) > 0.1)
        cogo_point_init(&s.previous);
    s.hinge = *hinge;
    s.side = side > 0 ? 1 : -1;
    s.direction = direction;
    s.cut_gradient = cut_gradient;
    s.fill_gradient = fill_gradient;
    s.active = 1;
    const cogo_point_rec last_catch = s.catch_point;
    if (!SolveCatch(last_catch))
        s.catch_point.east = cogo_no_value;
}

int cogo_slope_stake_add_shot(const cogo_point_rec* ground)
{
    SlopeStakeState& s = cogo_slope_stake_state;
    // A shot that cannot be placed in the cross-section is ignored, so that
    // it does not replace the last good ground shot.
    if (!HasPosition(ground) || !cogo_is_valid(ground->elevation))
        return 0;
    double closest = 0.25;
    cogo_convert_length(2, &closest);
    if (HasPosition(&s.previous) && cogo_distance(&s.previous, ground) < closest)
        return 1;
    int result = 0;
    if (s.active)
        result = SolveCatch(*ground) ? 1 : 0;
    bool same_as_previous = HasPosition(&s.previous) && cogo_distance(&s.previous, ground) < 0.01
        && std::fabs(s.previous.elevation - ground->elevation) < 0.01;
    if (!same_as_previous)
        s.previous = *ground;
    return result;
}

int cogo_slope_stake_catch_point(cogo_point_rec* out)
{
    const SlopeStakeState& s = cogo_slope_stake_state;
    if (!s.active || !HasPosition(&s.catch_point))
        return 0;
    if (out != nullptr) {
        out->east = s.catch_point.east;
        out->north = s.catch_point.north;
        out->elevation = s.catch_point.elevation;
    }
    return 1;
}

int cogo_slope_stake_is_cut()
{
    return cogo_slope_stake_state.cut;
}

double cogo_slope_stake_cut_fill(const cogo_point_rec* point)
{
    const SlopeStakeState& s = cogo_slope_stake_state;
    if (!s.active || !HasPosition(&s.catch_point) || !HasPosition(point) || !cogo_is_valid(point->elevation))
        return cogo_no_value;
    double a = cogo_distance(&s.catch_point, &s.hinge);
    if (a < 0.0001)
        return 0.0;
    double design = s.hinge.elevation
        + cogo_distance(point, &s.hinge) * (s.catch_point.elevation - s.hinge.elevation) / a;
    return design - point->elevation;
}
