// The COGO library's current geometry element and stationing along it.
//
// Degrees turn into radians with the library's rounded factor
// 0.01745329251994 and back by dividing by the same factor, so that stations
// agree with the rest of the library (and with stored survey data computed
// by it). Distances come from cogo_distance and points are placed with
// cogo_point_by_bearing, so with the combined scale factor on, stations and
// offsets are ground values and points are placed on the grid.
#include "foundation/cogo_element.h"

#include "foundation/cogo_arc3.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spiral.h"
#include "foundation/cogo_values.h"

#include <cmath>
#include <cstdio>

namespace {

enum ElementType { kLine = 0, kArcByCentre = 1, kArc3Pt = 2, kSpiralCurveSpiral = 3 };

// Below this an element has no length and a stretch cannot be interpolated
// over; the same tolerance as the library's coincidence test.
constexpr double kNoLength = 0.00005;

struct ElementState {
    int type = kLine;
    int long_way = 0;
    double start_station = 0.0;
    // P1 to P5 by the element's type (see the header); not owned.
    const cogo_point_rec* p[5] = {};
    // The point on the arc of a three-point element; not owned.
    const cogo_point_rec* middle = nullptr;
    // The computed centre of a three-point arc; P3 then refers to it.
    cogo_point_rec centre {};
    const cogo_point_rec* previous = nullptr;
    const cogo_point_rec* next = nullptr;
    double length = 0.0;
    double spiral_length = 0.0;
    double radius = 0.0;
    int turn = 0;
    double end_station = 0.0;
    double middle_station = 0.0;
};

ElementState cogo_current_element;

double ToDegrees(double radians)
{
    return radians / cogo_deg_to_rad;
}

bool HasPosition(const cogo_point_rec* point)
{
    return cogo_point_has_position(point) != 0;
}

// Linear elevation over a stretch of length `length` at `x` from its start,
// from z0 to z1, not clamped beyond the ends. The no-value mark when the
// value is needed from an unset end or over a stretch of no length.
double InterpolateElevation(double z0, double z1, double length, double x)
{
    if (std::fabs(x) < 0.0001)
        return z0;
    if (std::fabs(x - length) < 0.0001)
        return z1;
    if (!cogo_is_valid(z0) || !cogo_is_valid(z1) || std::fabs(length) < kNoLength)
        return cogo_no_value;
    return z0 + (z1 - z0) * x / length;
}

// Lays `out` out from `base` at `along` toward `direction` and `across` to
// its right: the rule shared by the line element and the base-line local
// coordinates.
int PlaceByAlongAcross(
    const cogo_point_rec* base, double direction, double along, double across, cogo_point_rec* out)
{
    double base_direction = along >= 0.0 ? direction : direction + 180.0;
    double t;
    if (along != 0.0)
        t = ToDegrees(std::atan(across / along));
    else
        t = across > 0.0 ? 90.0 : -90.0;
    return cogo_point_by_bearing(base, base_direction + t, std::sqrt(along * along + across * across), out);
}

// East and north of the point at distance s from the start of a circular
// arc from q about the element's centre, offset to the right by `offset`.
void ArcPoint(const cogo_point_rec* q, double s, double offset, cogo_point_rec* out)
{
    const ElementState& e = cogo_current_element;
    if (e.radius == 0.0) {
        out->east = q->east;
        out->north = q->north;
        out->elevation = q->elevation;
        return;
    }
    double azimuth = cogo_azimuth(e.p[2], q) + e.turn * ToDegrees((s - e.spiral_length) / e.radius);
    cogo_point_by_bearing(e.p[2], azimuth, e.radius - e.turn * offset, out);
}

// Elevation at distance s from the start on the circular arc from q to end.
double ArcElevation(const cogo_point_rec* q, const cogo_point_rec* end, double s)
{
    const ElementState& e = cogo_current_element;
    double station = e.start_station + s;
    if (e.middle != nullptr) {
        if (station >= e.middle_station)
            return InterpolateElevation(e.middle->elevation, end->elevation, e.end_station - e.middle_station,
                station - e.middle_station);
        return InterpolateElevation(q->elevation, e.middle->elevation, e.middle_station - e.start_station, s);
    }
    return InterpolateElevation(q->elevation, end->elevation, e.length, s - e.spiral_length);
}

double LineElevation(double s)
{
    const ElementState& e = cogo_current_element;
    const cogo_point_rec* start = e.p[0];
    const cogo_point_rec* end = e.p[4];
    if (e.middle != nullptr) {
        double to_middle = e.middle_station - e.start_station;
        if (e.start_station + s >= e.middle_station)
            return InterpolateElevation(
                e.middle->elevation, end->elevation, e.length - to_middle, s - to_middle);
        return InterpolateElevation(start->elevation, e.middle->elevation, to_middle, s);
    }
    return InterpolateElevation(start->elevation, end->elevation, e.length, s);
}

void LineStationOffset(const cogo_point_rec* point, double* station, double* offset)
{
    const ElementState& e = cogo_current_element;
    double d = cogo_distance(e.p[0], point);
    double a = (cogo_azimuth(e.p[0], point) - cogo_azimuth(e.p[0], e.p[4])) * cogo_deg_to_rad;
    *station = e.start_station + d * std::cos(a);
    *offset = d * std::sin(a);
}

// Station and offset against the circular arc from q to end about the
// element's centre; a point off the arc's ends takes the station of the
// nearer end's side, beyond the end or before the start.
void ArcStationOffset(const cogo_point_rec* q, const cogo_point_rec* end, const cogo_point_rec* point,
    double* station, double* offset)
{
    const ElementState& e = cogo_current_element;
    const cogo_point_rec* centre = e.p[2];
    double arc_start = e.start_station + e.spiral_length;
    if (cogo_same_point(centre, point) != 0) {
        *station = arc_start;
        *offset = e.turn * e.radius;
        return;
    }
    if (cogo_same_point(q, point) != 0) {
        *station = arc_start;
        *offset = 0.0;
        return;
    }
    if (cogo_same_point(end, point) != 0) {
        *station = arc_start + e.length;
        *offset = 0.0;
        return;
    }
    double w = cogo_normalize_azimuth(cogo_azimuth(centre, point) - cogo_azimuth(centre, q));
    // A point on the start radial lies at the arc's start for either turn;
    // only angles beyond it are counted the other way round for a left turn.
    if (e.turn < 0 && w > 0.0)
        w = 360.0 - w;
    *station = arc_start + w * cogo_deg_to_rad * e.radius;
    *offset = (e.radius - cogo_distance(point, centre)) * e.turn;
    // Stations run on around the circle, so a point a rounding behind the
    // start radial (the two azimuths a few units apart in their last place)
    // would come out a whole circumference on: angles in the back half of
    // the gap between the arc's end and its start are counted backwards
    // from the start instead.
    if (e.radius > 0.0) {
        double circumference = cogo_two_pi * e.radius;
        double gap = circumference - e.length;
        if (*station - arc_start > e.length + gap / 2.0)
            *station -= circumference;
    }
}

// Station and offset on a spiral-curve-spiral: against the circular part
// first, then against the spiral on whose side that station falls. False
// when a spiral search gives no answer.
bool SpiralCurveSpiralStationOffset(const cogo_point_rec* point, double* station, double* offset)
{
    const ElementState& e = cogo_current_element;
    ArcStationOffset(e.p[1], e.p[3], point, station, offset);
    double ls = e.spiral_length;
    if (*station >= e.start_station + ls && *station <= e.start_station + ls + e.length)
        return true;
    bool entry = *station < e.start_station + ls;
    double distance = cogo_no_value;
    double across = cogo_no_value;
    cogo_spiral_station_offset(entry ? 1 : 0, point, &distance, &across);
    // A search that does not converge leaves its outputs unset: the point
    // then has no station on this element.
    if (!cogo_is_valid(distance) || !cogo_is_valid(across))
        return false;
    *station = entry ? e.start_station + distance : e.start_station + ls + e.length + distance;
    *offset = across;
    return true;
}

// Station of the three-point element's middle point on the solved arc or
// the fallback line.
double MiddleStation()
{
    const ElementState& e = cogo_current_element;
    double station = e.start_station;
    double offset = 0.0;
    if (e.type == kArcByCentre)
        ArcStationOffset(e.p[0], e.p[4], e.middle, &station, &offset);
    else
        LineStationOffset(e.middle, &station, &offset);
    return station;
}

bool SetUpThreePointArc()
{
    ElementState& e = cogo_current_element;
    e.middle = e.p[2];
    e.spiral_length = 0.0;
    cogo_point_init(&e.centre);
    double radius = 0.0;
    double length = 0.0;
    int side = 0;
    int long_way = 0;
    if (cogo_arc_3pt(0, e.p[0], e.middle, e.p[4], &e.centre) == 1
        && cogo_arc_3pt_info(&radius, &length, &side, &long_way) == 1) {
        e.type = kArcByCentre;
        e.p[2] = &e.centre;
        e.radius = radius;
        e.length = length;
        e.turn = side;
        e.long_way = long_way;
    } else {
        // Collinear points: the element is the straight line from the start
        // to the end, and its elevations still pass through the middle point.
        if (cogo_same_point(e.p[0], e.p[4]) != 0)
            return false;
        e.type = kLine;
        e.length = cogo_distance(e.p[0], e.p[4]);
        e.turn = 1;
        e.radius = cogo_no_value;
    }
    if (std::fabs(e.length) < kNoLength)
        return false;
    e.end_station = e.start_station + e.length;
    e.middle_station = MiddleStation();
    return true;
}

bool SetUp()
{
    ElementState& e = cogo_current_element;
    switch (e.type) {
    case kLine:
        // A line between coincident points has no direction.
        if (cogo_same_point(e.p[0], e.p[4]) != 0)
            return false;
        e.length = cogo_distance(e.p[0], e.p[4]);
        e.spiral_length = 0.0;
        return true;
    case kArcByCentre: {
        if (!HasPosition(e.p[2]) || cogo_same_point(e.p[0], e.p[2]) != 0
            || cogo_same_point(e.p[2], e.p[4]) != 0)
            return false;
        e.radius = cogo_distance(e.p[0], e.p[2]);
        double arc = e.long_way ? cogo_arc_length_long(e.p[0], e.p[2], e.p[4])
                                : cogo_arc_length(e.p[0], e.p[2], e.p[4]);
        e.length = std::fabs(arc);
        e.spiral_length = 0.0;
        e.turn = cogo_arc_by_centre_turn(e.p[0], e.p[2], e.p[4], e.long_way);
        // The short way from a point back to itself is no arc at all, and
        // the long way round it has no side to turn to.
        return e.length >= kNoLength && e.turn != 0;
    }
    case kArc3Pt:
        if (!HasPosition(e.p[2]))
            return false;
        return SetUpThreePointArc();
    case kSpiralCurveSpiral: {
        if (!HasPosition(e.p[1]) || !HasPosition(e.p[2]) || !HasPosition(e.p[3]))
            return false;
        if (cogo_scs_setup_from_points(e.p[0], e.p[1], e.p[2], e.p[3], e.p[4]) != 1)
            return false;
        double ls = 0.0;
        double lc = 0.0;
        cogo_scs_lengths(&ls, &lc);
        e.spiral_length = ls;
        e.length = lc;
        e.radius = cogo_distance(e.p[1], e.p[2]);
        e.turn = cogo_angle_turn_sign(e.p[1], e.p[2], e.p[3]);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int cogo_element_setup(int type, int long_way, double start_station, const cogo_point_rec* p1,
    const cogo_point_rec* p2, const cogo_point_rec* p3, const cogo_point_rec* p4, const cogo_point_rec* p5)
{
    ElementState& e = cogo_current_element;
    e.type = type;
    e.long_way = long_way;
    e.start_station = start_station;
    e.p[0] = p1;
    e.p[1] = p2;
    e.p[2] = p3;
    e.p[3] = p4;
    e.p[4] = p5;
    e.middle = nullptr;
    e.previous = nullptr;
    e.next = nullptr;
    // A failed set-up leaves no element to query: the start point reference
    // is what the queries look at.
    if (!HasPosition(p1) || !HasPosition(p5) || !cogo_is_valid(start_station) || !SetUp()) {
        e.p[0] = nullptr;
        return 0;
    }
    e.end_station = e.start_station + e.length + 2.0 * e.spiral_length;
    return 1;
}

void cogo_element_set_neighbours(const cogo_point_rec* previous, const cogo_point_rec* next)
{
    cogo_current_element.previous = previous;
    cogo_current_element.next = next;
}

int cogo_element_point_at(double station, double offset, cogo_point_rec* out)
{
    const ElementState& e = cogo_current_element;
    if (e.p[0] == nullptr || out == nullptr)
        return 0;
    if (!cogo_is_valid(station) || !cogo_is_valid(offset)) {
        out->east = cogo_no_value;
        out->north = cogo_no_value;
        out->elevation = cogo_no_value;
        return 0;
    }
    double s = station - e.start_station;
    switch (e.type) {
    case kLine:
        PlaceByAlongAcross(e.p[0], cogo_azimuth(e.p[0], e.p[4]), s, offset, out);
        out->elevation = LineElevation(s);
        break;
    case kArcByCentre:
        ArcPoint(e.p[0], s, offset, out);
        out->elevation = ArcElevation(e.p[0], e.p[4], s);
        break;
    case kSpiralCurveSpiral: {
        double ls = e.spiral_length;
        if (s < ls - 0.00001) {
            cogo_spiral_point_at(1, s, offset, out);
            out->elevation = InterpolateElevation(e.p[0]->elevation, e.p[1]->elevation, ls, s);
        } else if (s < ls + e.length - 0.0000001) {
            ArcPoint(e.p[1], s, offset, out);
            out->elevation = ArcElevation(e.p[1], e.p[3], s);
        } else {
            double distance = s - ls - e.length;
            cogo_spiral_point_at(0, distance, offset, out);
            out->elevation = InterpolateElevation(e.p[3]->elevation, e.p[4]->elevation, ls, distance);
        }
        break;
    }
    default:
        return 0;
    }
    return 1;
}

bool cogo_element_station_offset(const cogo_point_rec* point, double* station, double* offset)
{
    const ElementState& e = cogo_current_element;
    if (e.p[0] == nullptr || !HasPosition(point))
        return false;
    double s = 0.0;
    double o = 0.0;
    switch (e.type) {
    case kLine:
        LineStationOffset(point, &s, &o);
        break;
    case kArcByCentre:
        ArcStationOffset(e.p[0], e.p[4], point, &s, &o);
        break;
    case kSpiralCurveSpiral:
        if (!SpiralCurveSpiralStationOffset(point, &s, &o))
            return false;
        break;
    default:
        return false;
    }
    if (station != nullptr)
        *station = s;
    if (offset != nullptr)
        *offset = o;

    // The range of a line that meets a neighbouring line ends on the bisector
    // of the joint, so that a point near the joint belongs to one of them.
    double lower = e.start_station - 0.001;
    if (e.previous != nullptr && e.type == kLine && HasPosition(e.previous)) {
        double h = cogo_angle_difference(cogo_azimuth(e.previous, e.p[0]), cogo_azimuth(e.p[0], e.p[4]));
        lower += std::tan(h / 2.0 * cogo_deg_to_rad) * o;
    }
    double upper = e.end_station + 0.001;
    if (e.next != nullptr && e.type == kLine && HasPosition(e.next)) {
        double k = cogo_angle_difference(cogo_azimuth(e.p[0], e.p[4]), cogo_azimuth(e.p[4], e.next));
        upper -= std::tan(k / 2.0 * cogo_deg_to_rad) * o;
    }
    return lower < s && s < upper;
}

double cogo_element_end_station()
{
    return cogo_current_element.end_station;
}

double cogo_element_radius()
{
    return cogo_current_element.radius;
}

int cogo_element_turn()
{
    return cogo_current_element.turn;
}

double cogo_element_length()
{
    return cogo_current_element.length;
}

double cogo_element_total_length()
{
    return cogo_current_element.length + 2.0 * cogo_current_element.spiral_length;
}

void cogo_element_reset()
{
    cogo_current_element = ElementState {};
}

double cogo_arc_length(const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end)
{
    double angle = cogo_angle_right(start, centre, end);
    if (!cogo_is_valid(angle))
        return 0.0;
    return cogo_distance(start, centre) * angle * cogo_deg_to_rad;
}

double cogo_arc_length_long(
    const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end)
{
    double angle = cogo_angle_right(start, centre, end);
    if (!cogo_is_valid(angle))
        return 0.0;
    double radians = angle * cogo_deg_to_rad;
    radians = radians >= 0.0 ? radians - cogo_two_pi : radians + cogo_two_pi;
    return cogo_distance(start, centre) * radians;
}

int cogo_angle_turn_sign(const cogo_point_rec* p, const cogo_point_rec* q, const cogo_point_rec* r)
{
    double angle = cogo_angle_right(p, q, r);
    if (angle > 0.0)
        return 1;
    if (angle < 0.0)
        return -1;
    return 0;
}

int cogo_arc_by_centre_turn(
    const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end, int long_way)
{
    if (cogo_same_point(start, centre) != 0 || cogo_same_point(centre, end) != 0)
        return 0;
    const double angle = cogo_angle_right(start, centre, end);
    if (!cogo_is_valid(angle) || angle == 0.0)
        return 0;
    const int shortWay = angle > 0.0 ? 1 : -1;
    return long_way != 0 ? -shortWay : shortWay;
}

int cogo_point_from_local(double along, double across, const cogo_point_rec* base,
    const cogo_point_rec* toward, cogo_point_rec* out)
{
    if (out == nullptr)
        return 0;
    if (!cogo_is_valid(along) || !cogo_is_valid(across) || !HasPosition(base) || !HasPosition(toward)) {
        out->east = cogo_no_value;
        out->north = cogo_no_value;
        return 0;
    }
    PlaceByAlongAcross(base, cogo_azimuth(base, toward), along, across, out);
    return 1;
}

void cogo_local_of_point(const cogo_point_rec* base, const cogo_point_rec* toward,
    const cogo_point_rec* point, double* along, double* across)
{
    double a_along = cogo_no_value;
    double a_across = cogo_no_value;
    if (HasPosition(base) && HasPosition(toward) && HasPosition(point)) {
        double a = (cogo_azimuth(base, point) - cogo_azimuth(base, toward)) * cogo_deg_to_rad;
        double d = cogo_distance(base, point);
        a_along = d * std::cos(a);
        a_across = d * std::sin(a);
    }
    if (along != nullptr)
        *along = a_along;
    if (across != nullptr)
        *across = a_across;
}

void cogo_station_text(double station, char* buffer)
{
    if (buffer == nullptr)
        return;
    buffer[0] = '\0';
    if (!cogo_is_valid(station))
        return;
    double m = std::fabs(station);
    if (m < 0.001) {
        std::snprintf(buffer, 32, "0+00.00");
        return;
    }
    int sign = static_cast<int>(std::floor(station / m + 0.1));
    int hundreds = static_cast<int>(std::floor(m / 100.0));
    int units = static_cast<int>(std::floor(m)) - 100 * hundreds;
    int hundredths = static_cast<int>((m - std::floor(m) + 0.005) / 0.01);
    if (hundredths >= 100) {
        hundredths = 0;
        ++units;
        if (units >= 100) {
            units = 0;
            ++hundreds;
        }
    }
    std::snprintf(buffer, 32, sign < 0 ? "-%d+%02d.%02d" : "%d+%02d.%02d", hundreds, units, hundredths);
    cogo_drop_sign_of_zero(buffer);
}
