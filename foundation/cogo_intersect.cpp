// Intersection solvers of the COGO library. Positions are grid
// coordinates; given distances are ground distances and are scaled to grid
// by the combined scale factor before they are laid out. Angles are decimal
// degrees, azimuths clockwise from grid north.
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_intersect.h"

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>
#include <cstring>

namespace {

double Radians(double degrees)
{
    return degrees * cogo_deg_to_rad;
}
double Degrees(double radians)
{
    return radians / cogo_pi * 180.0;
}

// Bearings this close to parallel (or anti-parallel) have no crossing worth
// the name.
constexpr double kParallelTolerance = 1e-7;

void ClearPosition(cogo_point_rec* rec)
{
    rec->east = cogo_no_value;
    rec->north = cogo_no_value;
    rec->elevation = cogo_no_value;
}

void NameSolution(cogo_point_rec* rec)
{
    rec->elevation = 0.0;
    std::strcpy(rec->code, "Inter Pt");
}

// Adds a grid distance along an azimuth (no scale factor: the distance is
// already in grid).
void LayOutGrid(const cogo_point_rec* from, double azimuth, double grid_distance, cogo_point_rec* out)
{
    double radians = Radians(azimuth);
    out->east = from->east + std::sin(radians) * grid_distance;
    out->north = from->north + std::cos(radians) * grid_distance;
}

// Folds an angle in [0, 360) to the interior angle of a triangle.
double Interior(double angle)
{
    angle = cogo_normalize_azimuth(angle);
    return angle > 180.0 ? 360.0 - angle : angle;
}

int BearingBearing(const cogo_point_rec* p1, const cogo_point_rec* p2, double azimuth, double ground_distance,
    double a1, double a2, cogo_point_rec* first)
{
    if (!cogo_is_valid(a1) || !cogo_is_valid(a2))
        return 0;
    // Parallel when the bearings differ by nothing or a half turn; a
    // difference just below a full turn is "nothing" too.
    double spread = std::fabs(cogo_normalize_azimuth(a1 - a2));
    if (spread < kParallelTolerance || std::fabs(spread - 180.0) < kParallelTolerance
        || std::fabs(spread - 360.0) < kParallelTolerance)
        return 0;

    // Either ray may point away from the crossing: of the four ways of
    // taking them, the one whose triangle's angles close best to 180 is the
    // crossing. Stopping at the first within a tolerance is not enough: a ray
    // that grazes the other known point makes a thin triangle that closes
    // within any tolerance the wrong way round too, mirrored through P1.
    double back = cogo_reverse_azimuth(azimuth);
    double at_p2 = 0.0;
    double at_crossing = 0.0;
    bool ray1_reversed = false;
    double best = HUGE_VAL;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const bool reverse1 = attempt == 1 || attempt == 3;
        const bool reverse2 = attempt >= 2;
        double b1 = reverse1 ? a1 - 180.0 : a1;
        double b2 = reverse2 ? a2 - 180.0 : a2;
        double p1_angle = Interior(azimuth - b1);
        double p2_angle = Interior(b2 - back);
        double crossing_angle = Interior(b1 - b2);
        double deviation = std::fabs(p1_angle + p2_angle + crossing_angle - 180.0);
        if (deviation < best) {
            best = deviation;
            ray1_reversed = reverse1;
            at_p2 = p2_angle;
            at_crossing = crossing_angle;
        }
    }
    double sin_crossing = std::sin(Radians(at_crossing));
    if (sin_crossing == 0.0)
        return 0;
    // Law of sines, ground distance; laid out scaled to grid.
    double along = ground_distance * std::sin(Radians(at_p2)) / sin_crossing;
    double direction = ray1_reversed ? cogo_normalize_azimuth(a1 - 180.0) : a1;
    if (!cogo_point_by_bearing_ptr(p1, &direction, &along, first))
        return 0;
    return 1;
}

double Tolerance(const cogo_point_rec* a, const cogo_point_rec* b, double length1, double length2, double length3)
{
    double coordinate = 0.0;
    for (double v : { a->east, a->north, b->east, b->north })
        coordinate = std::fmax(coordinate, std::fabs(v));
    double length = 0.0;
    for (double v : { length1, length2, length3 })
        length = std::fmax(length, std::fabs(v));
    return cogo_touch_tolerance(coordinate, length);
}

// A value that is 0 in exact arithmetic when the figures touch: within the
// tolerance it is 0; below it the figures miss (false).
bool Settle(double& value, double tolerance)
{
    if (value < -tolerance)
        return false;
    if (std::fabs(value) <= tolerance)
        value = 0.0;
    return true;
}

// The circles of grid radii r1 about p1 and r2 about p2 (distinct points):
// where a crossing lies from p1, `along` the line to p2 and `across` it to
// the right (the other crossing is as far to the left). Where the circles
// touch, `across` is 0. False, with `miss` the grid distance by which the
// circles miss, when they do not meet.
bool CircleCircle(const cogo_point_rec* p1, const cogo_point_rec* p2, double r1, double r2, double* along,
    double* across, double* miss)
{
    *miss = 0.0;
    if (!(r1 >= 0.0) || !(r2 >= 0.0))
        return false;
    const double dE = p2->east - p1->east;
    const double dN = p2->north - p1->north;
    const double d = std::sqrt(dE * dE + dN * dN);
    // The half-angle form of the law of cosines: each factor is one of the
    // ways the circles can touch (apart, circle 2 inside 1, circle 1 inside
    // 2), formed from the lengths themselves so that it keeps its digits
    // where it is near 0; the cosine's quotient loses them exactly there.
    double apart = r1 + r2 - d;
    double inside1 = d + r1 - r2;
    double inside2 = d + r2 - r1;
    const double tolerance = Tolerance(p1, p2, r1, r2, d);
    const double worst = std::fmin(apart, std::fmin(inside1, inside2));
    if (!Settle(apart, tolerance) || !Settle(inside1, tolerance) || !Settle(inside2, tolerance)) {
        *miss = -worst;
        return false;
    }
    // tan(angle at p1 / 2) = y / x.
    const double x2 = (d + r1 + r2) * inside1;
    const double y2 = apart * inside2;
    const double sum = x2 + y2;
    if (!(sum > 0.0)) {
        *along = 0.0;
        *across = 0.0;
        return true;
    }
    *along = r1 * (x2 - y2) / sum;
    *across = r1 * 2.0 * std::sqrt(x2 * y2) / sum;
    return true;
}

// The crossings of the line from `origin` along `bearing` with the circle of
// grid radius `radius` about `centre`.
int LineCircle(const cogo_point_rec* origin, const cogo_point_rec* centre, double bearing, double radius,
    cogo_point_rec* first, cogo_point_rec* second)
{
    if (!(radius >= 0.0))
        return 0;
    const double dE = centre->east - origin->east;
    const double dN = centre->north - origin->north;
    const double sine = std::sin(Radians(bearing));
    const double cosine = std::cos(Radians(bearing));
    // Along the line to the foot of the perpendicular from the centre, and
    // the length of that perpendicular, from the coordinates themselves.
    const double m = dE * sine + dN * cosine;
    const double s = std::fabs(dE * cosine - dN * sine);
    double reach = radius - s;
    const double tolerance = Tolerance(origin, centre, radius, std::fabs(m), s);
    if (!Settle(reach, tolerance))
        return 0;
    const double r = std::sqrt(reach * (radius + s));
    LayOutGrid(origin, bearing, m + r, first);
    LayOutGrid(origin, bearing, m - r, second);
    return 2;
}

} // namespace

double cogo_touch_tolerance(double coordinate, double length)
{
    // Some thousands of units in the last place of the coordinates, and the
    // reach over the figure's lengths of a direction turned through the
    // library's rounded degree factor (some 1e-12 of a turn): rounding, far
    // below anything a crew measures.
    return 1e-12 * std::fmax(1.0, std::fabs(coordinate)) + 1e-11 * std::fabs(length);
}

int cogo_intersect(const cogo_point_rec* p1, const cogo_point_rec* p2, int mode, cogo_point_rec* first,
    cogo_point_rec* second, double value1, double value2)
{
    if (first == nullptr || p1 == nullptr || p2 == nullptr)
        return 0;
    // Work on copies: a caller may pass a known point as a solution record.
    cogo_point_rec known1 = *p1;
    cogo_point_rec known2 = *p2;
    p1 = &known1;
    p2 = &known2;
    cogo_point_rec scratch;
    if (second == nullptr)
        second = cogo_point_init(&scratch);
    ClearPosition(first);
    ClearPosition(second);
    // Without both positions no construction has a meaning.
    if (!cogo_point_has_position(p1) || !cogo_point_has_position(p2))
        return 0;

    double azimuth = cogo_azimuth(p1, p2);
    double ground = cogo_distance(p1, p2);
    int solutions = 0;

    switch (mode) {
    case 1:
        if (cogo_same_point(p1, p2) != 0) {
            *first = *p1;
            return 1;
        }
        solutions = BearingBearing(p1, p2, azimuth, ground, value1, value2, first);
        break;
    case 2:
        if (!cogo_is_valid(value1) || !cogo_is_valid(value2))
            return 0;
        solutions = LineCircle(p1, p2, value1, cogo_ground_to_grid(value2), first, second);
        break;
    case 3: {
        if (cogo_same_point(p1, p2) != 0 || !cogo_is_valid(value1) || !cogo_is_valid(value2))
            return 0;
        double along = 0.0;
        double across = 0.0;
        double miss = 0.0;
        if (!CircleCircle(p1, p2, cogo_ground_to_grid(value1), cogo_ground_to_grid(value2), &along, &across, &miss))
            return 0;
        // Laid out along the baseline's own components, so that a point on
        // the line between the two lies on it to the last digit.
        const double dE = p2->east - p1->east;
        const double dN = p2->north - p1->north;
        const double d = std::sqrt(dE * dE + dN * dN);
        first->east = p1->east + (along * dE + across * dN) / d;
        first->north = p1->north + (along * dN - across * dE) / d;
        second->east = p1->east + (along * dE - across * dN) / d;
        second->north = p1->north + (along * dN + across * dE) / d;
        solutions = 2;
        break;
    }
    case 4:
        if (!cogo_is_valid(value1) || !cogo_is_valid(value2))
            return 0;
        solutions = LineCircle(p2, p1, value2, cogo_ground_to_grid(value1), first, second);
        break;
    case 5: {
        if (!cogo_is_valid(value1) || !(value1 >= 0.0))
            return 0;
        const double radius = value1;
        const double reach = cogo_distance(p2, p1);
        // From a point on the circle both tangents touch it there.
        double outside = reach - radius;
        if (!Settle(outside, Tolerance(p1, p2, radius, reach, 0.0)) || !(reach > 0.0))
            return 0;
        const double alpha = outside == 0.0 ? 90.0 : Degrees(std::asin(radius / reach));
        double tangent = std::sqrt(outside * (reach + radius));
        const double toward = cogo_azimuth(p2, p1);
        double left = cogo_normalize_azimuth(toward + alpha);
        double right = cogo_normalize_azimuth(toward - alpha);
        cogo_point_by_bearing_ptr(p2, &left, &tangent, first);
        cogo_point_by_bearing_ptr(p2, &right, &tangent, second);
        solutions = 2;
        break;
    }
    default:
        return 0;
    }
    if (solutions == 0) {
        ClearPosition(first);
        ClearPosition(second);
        return 0;
    }
    NameSolution(first);
    NameSolution(second);
    return solutions;
}

int cogo_intersect_offset(cogo_point_rec* result, const cogo_point_rec* p1, double azimuth1, double offset1,
    const cogo_point_rec* p2, double azimuth2, double offset2)
{
    if (result == nullptr || !cogo_point_has_position(p1) || !cogo_point_has_position(p2)
        || !cogo_is_valid(azimuth1) || !cogo_is_valid(azimuth2))
        return 0;
    cogo_point_rec o1 = *p1;
    cogo_point_rec o2 = *p2;
    cogo_point_by_bearing(p1, azimuth1 + 90.0, cogo_is_valid(offset1) ? offset1 : 0.0, &o1);
    cogo_point_by_bearing(p2, azimuth2 + 90.0, cogo_is_valid(offset2) ? offset2 : 0.0, &o2);

    char saved[sizeof result->code];
    std::memcpy(saved, result->code, sizeof saved);
    saved[sizeof saved - 1] = '\0';
    cogo_point_rec unused;
    int solutions = cogo_intersect(&o1, &o2, 1, result, cogo_point_init(&unused), azimuth1, azimuth2);
    if (saved[0] != '\0')
        std::memcpy(result->code, saved, sizeof saved);
    return solutions;
}

int cogo_two_point_resection(cogo_point_rec* result, double* azimuth, double* known_distance,
    double* computed_distance, double* half_height_difference, const cogo_obs_rec* obs1,
    const cogo_obs_rec* obs2, const cogo_point_rec* station1, const cogo_point_rec* station2,
    int position_choice, int elevation_choice)
{
    if (obs1 == nullptr || obs2 == nullptr || !cogo_point_has_position(station1)
        || !cogo_point_has_position(station2) || !cogo_is_valid(obs1->horizontal_angle)
        || !cogo_is_valid(obs2->horizontal_angle))
        return 0;
    double h1 = cogo_obs_horizontal_distance(obs1);
    double h2 = cogo_obs_horizontal_distance(obs2);
    double known = cogo_distance(station1, station2);

    // Angle at the instrument between the two sights, and which way it turns.
    double spread = cogo_normalize_azimuth(obs2->horizontal_angle - obs1->horizontal_angle);
    double turn = 1.0;
    if (spread > 180.0) {
        turn = -1.0;
        spread = 360.0 - spread;
    }
    // The angle at station 1 lies opposite the sight to station 2, and the
    // angle at station 2 opposite the sight to station 1.
    double at_station1;
    double at_station2;
    double third_side;
    if (!cogo_triangle_sas(h2, spread, h1, &at_station1, &third_side, &at_station2))
        return 0;
    if (at_station1 < 0.0) {
        at_station1 += 180.0;
        at_station2 -= 180.0;
    } else if (at_station2 < 0.0) {
        at_station2 += 180.0;
        at_station1 -= 180.0;
    }

    // Instrument elevation from each station: the target's elevation less
    // the rise of the sight from the instrument to it.
    double v1 = cogo_obs_vertical_difference(obs1);
    double v2 = cogo_obs_vertical_difference(obs2);
    bool has1 = cogo_is_valid(station1->elevation) && cogo_is_valid(obs1->target_height) && cogo_is_valid(v1);
    bool has2 = cogo_is_valid(station2->elevation) && cogo_is_valid(obs2->target_height) && cogo_is_valid(v2);
    double z1 = has1 ? station1->elevation + obs1->target_height - v1 : cogo_no_value;
    double z2 = has2 ? station2->elevation + obs2->target_height - v2 : cogo_no_value;
    int source = has1 && has2 ? 3 : (has2 ? 2 : (has1 ? 1 : 0));

    double azimuth12 = cogo_azimuth(station1, station2);
    if (azimuth != nullptr)
        *azimuth = azimuth12;
    if (known_distance != nullptr)
        *known_distance = known;
    if (computed_distance != nullptr)
        *computed_distance = third_side;
    if (half_height_difference != nullptr)
        *half_height_difference = source == 3 ? (z1 - z2) / 2.0 : cogo_no_value;
    if (result == nullptr)
        return 1;

    // An elevation choice is honoured only where that station gave one.
    double elevation = cogo_no_value;
    if (source == 2 || (elevation_choice == 2 && has2))
        elevation = z2;
    else if (source == 1 || (elevation_choice == 1 && has1))
        elevation = z1;
    else if (source == 3)
        elevation = (z1 + z2) / 2.0;

    cogo_point_rec from1;
    cogo_point_rec from2;
    cogo_point_init(&from1);
    cogo_point_init(&from2);
    double direction1 = azimuth12 + turn * at_station1;
    double direction2 = cogo_azimuth(station2, station1) - turn * at_station2;
    if (!cogo_point_by_bearing(station1, direction1, h1, &from1)
        || !cogo_point_by_bearing(station2, direction2, h2, &from2))
        return 0;
    if (position_choice == 2) {
        result->east = from2.east;
        result->north = from2.north;
    } else if (position_choice == 1) {
        result->east = from1.east;
        result->north = from1.north;
    } else {
        result->east = (from1.east + from2.east) / 2.0;
        result->north = (from1.north + from2.north) / 2.0;
    }
    result->elevation = elevation;
    return 1;
}

double cogo_circles_miss(const cogo_point_rec* p1, const cogo_point_rec* p2, double r1, double r2)
{
    if (!cogo_point_has_position(p1) || !cogo_point_has_position(p2) || !cogo_is_valid(r1) || !cogo_is_valid(r2)
        || cogo_same_point(p1, p2) != 0)
        return 0.0;
    double along = 0.0;
    double across = 0.0;
    double miss = 0.0;
    if (CircleCircle(p1, p2, cogo_ground_to_grid(r1), cogo_ground_to_grid(r2), &along, &across, &miss))
        return 0.0;
    return cogo_grid_to_ground(miss);
}
