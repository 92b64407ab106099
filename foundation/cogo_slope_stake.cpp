// Slope staking catch point of the COGO library.
//
// The catch is solved in the cross-section plane: x is the signed horizontal
// distance from the hinge (positive on the staking side), y the elevation.
#include "foundation/cogo_slope_stake.h"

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

// The gradient that stands for a vertical face.
constexpr double kVerticalGradient = 99999999999.0;

bool HasPosition(const cogo_point_rec* point)
{
    return cogo_point_has_position(point) != 0;
}

// Signed horizontal distance of `point` from the hinge along the
// cross-section: positive where it lies on the side `outward` points to,
// negative across the hinge.
double OutwardDistance(const cogo_point_rec& hinge, const cogo_point_rec& point, double outward)
{
    const double distance = cogo_distance(&hinge, &point);
    if (distance == 0.0)
        return 0.0;
    const double across = std::cos((cogo_azimuth(&hinge, &point) - outward) * cogo_deg_to_rad);
    return across < 0.0 ? -distance : distance;
}

// Solves the catch point with the ground line through the previous shot and
// `ground`. True with the catch point and cut flag set; false with the
// catch point without position.
//
// The cross-section plane has x the distance out from the hinge on the
// staking side and y the elevation. The ground is the line through the last
// two shots; the cut slope rises from the hinge and the fill slope falls.
// The catch point is the first crossing of a slope with the ground going
// out from the hinge: on the cut slope where the ground at the hinge lies
// above it, on the fill slope where below. A crossing farther out, or one
// behind the hinge, is no catch point.
bool SolveCatch(const cogo_point_rec& ground)
{
    SlopeStakeState& s = cogo_slope_stake_state;
    cogo_point_init(&s.catch_point);
    // A shot or hinge without elevation has no place in the cross-section.
    if (!HasPosition(&s.hinge) || !HasPosition(&ground) || !cogo_is_valid(s.hinge.elevation)
        || !cogo_is_valid(ground.elevation) || std::isnan(s.cut_gradient) || std::isnan(s.fill_gradient))
        return false;
    if (!HasPosition(&s.previous))
        s.previous = ground;

    // A hinge without a side (on the centre line) stakes toward the shot.
    double outward = s.direction;
    if (s.side == 0 && OutwardDistance(s.hinge, ground, s.direction) < 0.0)
        outward = cogo_normalize_azimuth(s.direction + 180.0);
    const double ax = OutwardDistance(s.hinge, s.previous, outward);
    const double bx = OutwardDistance(s.hinge, ground, outward);
    const double h = s.hinge.elevation;

    // Two shots at one offset say nothing about the ground's slope: take it
    // as level through the earlier one.
    double rise = 0.0;
    if (std::fabs(ax - bx) >= 0.01)
        rise = (ground.elevation - s.previous.elevation) / (bx - ax);
    const double at_hinge = s.previous.elevation - rise * ax;

    // Ground through the hinge meets the design at the hinge, whatever its
    // slope. The shots' distances carry rounding, so the ground's height at
    // the hinge comes out a little above or below it: taken as it stands,
    // ground rising steeper than the cut would then miss the cut slope, and
    // the cut or fill of a gentler ground would follow the rounding.
    double on_hinge = 0.000001;
    cogo_convert_length(2, &on_hinge);
    if (std::fabs(at_hinge - h) < on_hinge) {
        s.cut = rise >= 0.0 ? 1 : 0;
        s.catch_point.east = s.hinge.east;
        s.catch_point.north = s.hinge.north;
        s.catch_point.elevation = h;
        return HasPosition(&s.catch_point);
    }

    // Distances out to each slope's crossing with the ground; none where
    // they run parallel.
    auto crossing = [](double gap, double closing) {
        return closing != 0.0 ? gap / closing : -1.0;
    };
    const double cut_out = crossing(at_hinge - h, s.cut_gradient - rise);
    const double fill_out = crossing(h - at_hinge, s.fill_gradient + rise);
    const bool cut_ok = std::isfinite(cut_out) && cut_out >= 0.0;
    const bool fill_ok = std::isfinite(fill_out) && fill_out >= 0.0;
    if (!cut_ok && !fill_ok)
        return false;
    bool on_cut;
    if (cut_ok && fill_ok)
        on_cut = cut_out < fill_out || (cut_out == fill_out && rise >= 0.0);
    else
        on_cut = cut_ok;
    const double out = on_cut ? cut_out : fill_out;
    s.cut = on_cut ? 1 : 0;
    cogo_point_by_bearing(&s.hinge, outward, out, &s.catch_point);
    s.catch_point.elevation = on_cut ? h + s.cut_gradient * out : h - s.fill_gradient * out;
    return HasPosition(&s.catch_point);
}

} // namespace

double cogo_slope_gradient_from_ratio(double run_per_rise)
{
    return run_per_rise != 0.0 ? 1.0 / run_per_rise : kVerticalGradient;
}

double cogo_slope_gradient_from_percent(double percent)
{
    return percent / 100.0;
}

double cogo_slope_ratio_from_gradient(double gradient)
{
    // A level slope has no X:1; it is never a staking slope.
    return gradient != 0.0 ? 1.0 / gradient : 0.0;
}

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
    if (hinge == nullptr)
        return;
    // A restarted slope staking at the same hinge goes on from the last
    // ground shot.
    if (!HasPosition(&s.hinge) || !HasPosition(hinge) || cogo_distance(&s.hinge, hinge) > 0.1)
        cogo_point_init(&s.previous);
    s.hinge = *hinge;
    s.side = side > 0 ? 1 : side < 0 ? -1 : 0;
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
