// Spiral-curve-spiral and single clothoids of the COGO library.
//
// The clothoid is evaluated by its whole series in the turned angle, exact
// to the last digits for any spiral angle. The degree of curve uses the arc definition
// with the constant 5729.578 (100 x 180 / pi, rounded as the library has
// always stored it), and degrees turn into radians with the library's
// rounded factor 0.01745329251994.
#include "foundation/cogo_spiral.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

constexpr double kDegreeOfCurveConstant = 5729.578;
// The search for the distance and offset of a point stops when both
// coordinates agree within this, or gives up after this many steps.
constexpr double kSearchTolerance = 0.005;
constexpr int kSearchLimit = 100;
// Below this a radius cannot carry a curve.
constexpr double kNoRadius = 0.00005;

enum SpiralState { kNone = 0, kSpiralCurveSpiral = 1, kEntrySpiral = 2, kExitSpiral = 3 };

struct SpiralStateRec {
    int state = kNone;
    cogo_point_rec ts {};
    cogo_point_rec sc {};
    cogo_point_rec centre {};
    cogo_point_rec cs {};
    cogo_point_rec st {};
    cogo_point_rec pi {};
    double back_direction = 0.0;
    double ahead_direction = 0.0;
    double ls = 0.0;
    double lc = 0.0;
    double deflection = 0.0;
    int turn = 0;
    double spiral_angle = 0.0;
    double spiral_angle_radians = 0.0;
    double degree_of_curve = 0.0;
    double radius = 0.0;
};

SpiralStateRec cogo_spiral_state;

bool SpiralHasPosition(const cogo_point_rec* point)
{
    return cogo_point_has_position(point) != 0;
}

// The angle between the tangents in [0, 180] and the side the curve turns
// to, from the back direction (PI toward TS) and the ahead direction (PI
// toward ST).
void DeflectionAndTurn(double back_direction, double ahead_direction)
{
    SpiralStateRec& s = cogo_spiral_state;
    double w = cogo_normalize_azimuth(ahead_direction - cogo_reverse_azimuth(back_direction));
    if (w > 180.0) {
        s.turn = -1;
        s.deflection = 360.0 - w;
    } else {
        s.turn = 1;
        s.deflection = w;
    }
}

// The crossing of the line through `a` along `azimuth_a` with the line
// through `b` along `azimuth_b`; no position when they do not cross.
cogo_point_rec TangentCrossing(
    const cogo_point_rec* a, double azimuth_a, const cogo_point_rec* b, double azimuth_b)
{
    cogo_point_rec crossing;
    cogo_point_rec unused;
    cogo_point_init(&crossing);
    cogo_point_init(&unused);
    if (cogo_intersect(a, b, 1, &crossing, &unused, azimuth_a, azimuth_b) != 1)
        cogo_point_init(&crossing);
    return crossing;
}

cogo_point_rec PlaceFrom(const cogo_point_rec* from, double azimuth, double distance)
{
    cogo_point_rec out;
    cogo_point_init(&out);
    cogo_point_by_bearing(from, azimuth, distance, &out);
    return out;
}

// A point on the tangent at the spiral's tangent end (the TS of the entry
// spiral, the ST of the exit spiral), ahead of that end toward the curve.
// The local frame of the spiral runs along it. Taken from the tangent's own
// direction rather than toward the PI of the tangents: a single spiral that
// turns far enough has the PI of its synthetic curve behind its start.
cogo_point_rec TangentAhead(int entry)
{
    const SpiralStateRec& s = cogo_spiral_state;
    return PlaceFrom(entry ? &s.ts : &s.st,
        cogo_reverse_azimuth(entry ? s.back_direction : s.ahead_direction), 100.0);
}

// The spiral-curve-spiral's values from its PI, tangent directions, degree
// of curve and spiral length (checked by the caller).
void StoreCurve(const cogo_point_rec* pi, double back_direction, double ahead_direction, double degree_of_curve,
    double spiral_length)
{
    SpiralStateRec& s = cogo_spiral_state;
    s.pi = *pi;
    s.back_direction = back_direction;
    s.ahead_direction = ahead_direction;
    s.degree_of_curve = degree_of_curve;
    s.ls = spiral_length;
    s.spiral_angle = spiral_length * degree_of_curve / 200.0;
    DeflectionAndTurn(back_direction, ahead_direction);
    s.radius = kDegreeOfCurveConstant / degree_of_curve;
    s.lc = (s.deflection - 2.0 * s.spiral_angle) * 100.0 / degree_of_curve;
    s.spiral_angle_radians = s.spiral_angle * cogo_deg_to_rad;
}

} // namespace

int cogo_scs_setup(const cogo_point_rec* pi, double back_direction, double ahead_direction,
    double degree_of_curve, double spiral_length)
{
    SpiralStateRec& s = cogo_spiral_state;
    s.state = kNone;
    if (!cogo_is_valid(degree_of_curve) || degree_of_curve < 0.0001 || !SpiralHasPosition(pi)
        || !cogo_is_valid(back_direction) || !cogo_is_valid(ahead_direction) || !cogo_is_valid(spiral_length)
        || spiral_length < 0.0)
        return 0;
    // On the raw values: tangents on top of each other, or in one line.
    if (std::fabs(back_direction - ahead_direction) < 0.0001
        || std::fabs(back_direction - cogo_reverse_azimuth(ahead_direction)) < 0.0001)
        return 0;
    StoreCurve(pi, back_direction, ahead_direction, degree_of_curve, spiral_length);
    s.state = kSpiralCurveSpiral;
    return 1;
}

int cogo_scs_setup_from_points(const cogo_point_rec* ts, const cogo_point_rec* sc,
    const cogo_point_rec* centre, const cogo_point_rec* cs, const cogo_point_rec* st)
{
    SpiralStateRec& s = cogo_spiral_state;
    s.state = kNone;
    if (!SpiralHasPosition(ts) || !SpiralHasPosition(sc) || !SpiralHasPosition(centre)
        || !SpiralHasPosition(cs) || !SpiralHasPosition(st))
        return 0;
    // SC and CS on one radial (or on the centre) leave the side of the turn
    // unknown.
    s.turn = cogo_angle_turn_sign(sc, centre, cs);
    if (s.turn == 0 || cogo_same_point(sc, centre) != 0 || cogo_same_point(cs, centre) != 0)
        return 0;
    // The chord from the SC back to the TS lies two thirds of the spiral
    // angle off the tangent at the SC, and the tangent at the TS one third
    // off the chord.
    double back_tangent_at_sc = cogo_azimuth(centre, sc) - s.turn * 90.0;
    s.spiral_angle = 1.5 * std::fabs(cogo_angle_difference(back_tangent_at_sc, cogo_azimuth(sc, ts)));
    double back_direction = cogo_azimuth(sc, ts) - s.turn * s.spiral_angle / 3.0;
    double ahead_direction = cogo_azimuth(cs, st) + s.turn * s.spiral_angle / 3.0;
    cogo_point_rec pi = TangentCrossing(ts, back_direction, st, ahead_direction);
    DeflectionAndTurn(back_direction, ahead_direction);
    s.radius = cogo_distance(centre, cs);
    if (s.radius < kNoRadius)
        return 0;
    s.degree_of_curve = kDegreeOfCurveConstant / s.radius;
    double spiral_length = 2.0 * s.radius * s.spiral_angle * cogo_deg_to_rad;
    s.ts = *ts;
    s.sc = *sc;
    s.centre = *centre;
    s.cs = *cs;
    s.st = *st;
    if (cogo_scs_setup(&pi, back_direction, ahead_direction, s.degree_of_curve, spiral_length) != 1)
        return 0;
    // Spirals that turn more than the tangents do would overlap: no figure.
    if (s.lc < -0.0001) {
        s.state = kNone;
        return 0;
    }
    return 1;
}

int cogo_spiral_setup(const cogo_point_rec* start, const cogo_point_rec* pi, const cogo_point_rec* end,
    double length, int start_on_tangent, double radius_start, int end_on_tangent, double radius_end,
    int clockwise, int clothoid)
{
    SpiralStateRec& s = cogo_spiral_state;
    s.state = kNone;
    if (start == nullptr || pi == nullptr || end == nullptr)
        return 0;
    if ((start_on_tangent && end_on_tangent) || clothoid != 1 || (!start_on_tangent && !end_on_tangent))
        return 0;
    const bool entry = start_on_tangent != 0;
    const int result = entry ? kEntrySpiral : kExitSpiral;
    const double radius = entry ? radius_end : radius_start;
    // Points without position, a spiral of no length or a curve without a
    // radius give no spiral: say so rather than leave nothing set up behind
    // a success.
    if (!SpiralHasPosition(start) || !SpiralHasPosition(pi) || !SpiralHasPosition(end)
        || !cogo_is_valid(length) || length < kNoRadius || !cogo_is_valid(radius) || radius < kNoRadius)
        return 0;
    // A PI on either end leaves that end's tangent without a direction.
    if (cogo_same_point(pi, start) != 0 || cogo_same_point(pi, end) != 0)
        return 0;

    // The single spiral becomes one half of a synthetic spiral-curve-spiral
    // with a circular arc of 10 degrees; only that half is used afterwards.
    const double c = clockwise ? 90.0 : -90.0;
    const double d = clockwise ? 10.0 : -10.0;
    double back_direction;
    double ahead_direction;
    if (entry) {
        s.ts = *start;
        s.sc = *end;
        double f = cogo_azimuth(pi, &s.sc) + c;
        s.centre = PlaceFrom(&s.sc, f, radius);
        double e = f + 180.0 + d;
        s.cs = PlaceFrom(&s.centre, e, radius);
        ahead_direction = e + c;
        // The ST lies round the centre from the CS by the angle the spiral
        // spans; only the line through it matters (for the PI's crossing).
        double a = cogo_angle_difference(cogo_azimuth(&s.centre, &s.ts), cogo_azimuth(&s.centre, &s.sc));
        s.st = PlaceFrom(&s.centre, clockwise ? e + a : e - a, cogo_distance(&s.centre, &s.ts));
        back_direction = cogo_azimuth(pi, &s.ts);
    } else {
        s.cs = *start;
        s.st = *end;
        double f = cogo_azimuth(pi, &s.cs) - c;
        s.centre = PlaceFrom(&s.cs, f, radius);
        double e = f + 180.0 - d;
        s.sc = PlaceFrom(&s.centre, e, radius);
        back_direction = e - c;
        double a = cogo_angle_difference(cogo_azimuth(&s.centre, &s.st), cogo_azimuth(&s.centre, &s.cs));
        s.ts = PlaceFrom(&s.centre, clockwise ? e + a : e - a, cogo_distance(&s.centre, &s.st));
        ahead_direction = cogo_azimuth(pi, &s.st);
    }
    // Only the spiral's tangent end and its tangent's direction locate it;
    // the PI of the synthetic curve is kept where its tangents cross. That
    // curve turns twice the spiral angle and more: where that passes half a
    // circle its tangents cross behind the spiral or run parallel, and seem
    // to turn the other way. The spiral turns the way it was given.
    const double degree_of_curve = kDegreeOfCurveConstant / radius;
    cogo_point_rec crossing = TangentCrossing(&s.ts, back_direction, &s.st, ahead_direction);
    if (!SpiralHasPosition(&crossing))
        crossing = *pi;
    StoreCurve(&crossing, back_direction, ahead_direction, degree_of_curve, length);
    s.turn = clockwise ? 1 : -1;
    s.state = result;
    return result;
}

double cogo_scs_lengths(double* spiral_length, double* arc_length)
{
    const SpiralStateRec& s = cogo_spiral_state;
    if (s.state == kNone) {
        if (spiral_length != nullptr)
            *spiral_length = cogo_no_value;
        if (arc_length != nullptr)
            *arc_length = cogo_no_value;
        return cogo_no_value;
    }
    if (spiral_length != nullptr)
        *spiral_length = s.ls;
    if (arc_length != nullptr)
        *arc_length = s.lc;
    return 2.0 * s.ls + s.lc;
}

void cogo_clothoid_xy(double length, double angle, double* x, double* y)
{
    // The clothoid's series in the turned angle t, summed until its terms
    // no longer count: x = l sum (-1)^n t^2n / ((4n+1)(2n)!), y = l sum
    // (-1)^n t^(2n+1) / ((4n+3)(2n+1)!). Its first four terms alone leave a
    // spiral that turns much beyond two radians metres off.
    double sum_x = 0.0;
    double sum_y = 0.0;
    double power = 1.0; // t^k / k!
    const double t2 = angle * angle;
    for (int n = 0; n < 200; ++n) {
        const double sign = n % 2 == 0 ? 1.0 : -1.0;
        const double term_x = sign * power / (4.0 * n + 1.0);
        power *= angle / (2.0 * n + 1.0);
        const double term_y = sign * power / (4.0 * n + 3.0);
        power *= angle / (2.0 * n + 2.0);
        sum_x += term_x;
        sum_y += term_y;
        if (std::fabs(term_x) <= 1e-17 * std::fabs(sum_x) && std::fabs(term_y) <= 1e-17 * std::fabs(sum_y)
            && n > 1)
            break;
        if (t2 == 0.0)
            break;
    }
    if (x != nullptr)
        *x = length * sum_x;
    if (y != nullptr)
        *y = length * sum_y;
}

int cogo_spiral_point_at(int entry, double distance, double offset, cogo_point_rec* out)
{
    const SpiralStateRec& s = cogo_spiral_state;
    if (s.state == kNone || out == nullptr)
        return 0;
    if (!cogo_is_valid(distance) || !cogo_is_valid(offset)) {
        out->east = cogo_no_value;
        out->north = cogo_no_value;
        return 0;
    }
    const cogo_point_rec* base = &s.ts;
    int k = 1;
    double tangent = s.back_direction;
    if (!entry) {
        // The exit spiral is the entry spiral run backwards from the ST.
        base = &s.st;
        k = -1;
        tangent = s.ahead_direction;
        offset = -offset;
        distance = s.ls - distance;
    }
    // With no spiral length the spiral is the tangent itself.
    double ratio = s.ls > 0.0 ? distance / s.ls : 0.0;
    double t = s.spiral_angle_radians * ratio * ratio;
    double x = 0.0;
    double y = 0.0;
    cogo_clothoid_xy(distance, t, &x, &y);
    cogo_point_rec on_spiral = *out;
    const cogo_point_rec ahead = TangentAhead(entry);
    if (cogo_point_from_local(x, k * s.turn * y, base, &ahead, &on_spiral) != 1) {
        out->east = cogo_no_value;
        out->north = cogo_no_value;
        return 0;
    }
    if (offset != 0.0) {
        double azimuth = tangent - 90.0 + t / cogo_deg_to_rad * s.turn * k;
        cogo_point_by_bearing(&on_spiral, azimuth, offset, out);
    } else {
        out->east = on_spiral.east;
        out->north = on_spiral.north;
    }
    return 1;
}

int cogo_spiral_point(double distance, double offset, cogo_point_rec* out)
{
    switch (cogo_spiral_state.state) {
    case kEntrySpiral:
        return cogo_spiral_point_at(1, distance, offset, out);
    case kExitSpiral:
        return cogo_spiral_point_at(0, distance, offset, out);
    default:
        return 0;
    }
}

int cogo_spiral_station_offset(int entry, const cogo_point_rec* point, double* distance, double* offset)
{
    const SpiralStateRec& s = cogo_spiral_state;
    if (s.state == kNone || !SpiralHasPosition(point)) {
        if (distance != nullptr)
            *distance = cogo_no_value;
        if (offset != nullptr)
            *offset = cogo_no_value;
        return 0;
    }
    // Behind the spiral's start (before the TS, or beyond the ST) the point
    // is measured against the tangent.
    double along = 0.0;
    double across = 0.0;
    const cogo_point_rec ahead = TangentAhead(entry);
    cogo_local_of_point(entry ? &s.ts : &s.st, &ahead, point, &along, &across);
    if (along < 0.0) {
        if (distance != nullptr)
            *distance = entry ? along : s.ls - along;
        if (offset != nullptr)
            *offset = entry ? across : -across;
        return 0;
    }

    // Fixed-point search against the spiral's chord: move the estimate by
    // the difference between the point's chord coordinates and those of the
    // estimate's point.
    const cogo_point_rec* chord_start = entry ? &s.ts : &s.cs;
    const cogo_point_rec* chord_end = entry ? &s.sc : &s.st;
    double target_along = 0.0;
    double target_across = 0.0;
    cogo_local_of_point(chord_start, chord_end, point, &target_along, &target_across);
    double estimate_distance = target_along;
    double estimate_offset = target_across;
    double estimate_along = target_along;
    double estimate_across = target_across;
    for (int step = 1;; ++step) {
        estimate_distance += target_along - estimate_along;
        estimate_offset += target_across - estimate_across;
        cogo_point_rec estimate;
        cogo_point_init(&estimate);
        if (cogo_spiral_point_at(entry, estimate_distance, estimate_offset, &estimate) != 1)
            return 0;
        cogo_local_of_point(chord_start, chord_end, &estimate, &estimate_along, &estimate_across);
        if (!cogo_is_valid(estimate_along) || !cogo_is_valid(estimate_across))
            return 0;
        if (std::fabs(target_along - estimate_along) < kSearchTolerance
            && std::fabs(target_across - estimate_across) < kSearchTolerance)
            break;
        if (step >= kSearchLimit)
            return 0;
    }
    if (distance != nullptr)
        *distance = estimate_distance;
    if (offset != nullptr)
        *offset = estimate_offset;
    return 1;
}

void cogo_spiral_reset()
{
    cogo_spiral_state = SpiralStateRec {};
}
