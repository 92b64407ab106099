// Elementary plane geometry of the COGO library: horizontal distance,
// azimuth, the angle at a point, laying a point out by bearing and distance,
// and coincidence. Angles are decimal degrees, azimuths clockwise from grid
// north; the rounded degree/radian constants are used on purpose so that
// results agree with the rest of the library.
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"

#include "foundation/cogo_values.h"

#include <cmath>

namespace {

double RadiansToDegrees(double radians)
{
    return radians / cogo_pi * 180.0;
}

} // namespace

// Horizontal distance between the two records; with the scale factor option
// on, the grid distance is divided by the combined factor (grid to ground).
// Positions are not tested: callers test first. A missing record gives the
// no-value mark.
double cogo_distance(const cogo_point_rec* a, const cogo_point_rec* b)
{
    if (a == nullptr || b == nullptr)
        return cogo_no_value;
    double dE = b->east - a->east;
    double dN = b->north - a->north;
    return cogo_grid_to_ground(std::sqrt(dE * dE + dN * dN));
}

// Azimuth from a to b in [0, 360); exactly 0 for coincident points. A missing
// record or position gives the no-value mark.
double cogo_azimuth(const cogo_point_rec* a, const cogo_point_rec* b)
{
    if (!cogo_point_has_position(a) || !cogo_point_has_position(b))
        return cogo_no_value;
    double dN = b->north - a->north;
    double dE = b->east - a->east;
    double azimuth;
    if (dN != 0.0)
        azimuth = RadiansToDegrees(std::atan(dE / dN));
    else if (dE > 0.0)
        azimuth = 90.0;
    else if (dE < 0.0)
        azimuth = -90.0;
    else
        return 0.0;
    if (dN < 0.0)
        azimuth += 180.0;
    else if (dE < 0.0)
        azimuth += 360.0;
    // Just west of north, -tiny + 360 rounds to exactly 360: that is north.
    if (azimuth >= 360.0)
        azimuth = 0.0;
    return azimuth + 0.0;
}

// Clockwise angle at `at` from the direction to `back` to the direction to
// `ahead`, in [-180, 180); the no-value mark when two of the points coincide
// or one has no position.
double cogo_angle_right(const cogo_point_rec* back, const cogo_point_rec* at, const cogo_point_rec* ahead)
{
    if (!cogo_point_has_position(back) || !cogo_point_has_position(at) || !cogo_point_has_position(ahead))
        return cogo_no_value;
    if (cogo_same_point(back, at) == 1 || cogo_same_point(at, ahead) == 1)
        return cogo_no_value;
    double d = cogo_azimuth(at, ahead) - cogo_azimuth(at, back);
    if (d <= -180.0)
        return d + 360.0;
    if (d >= 180.0)
        return d - 360.0;
    return d;
}

// Lays `out` at a ground distance along an azimuth from `from` (scaled to
// grid when the option is on) and carries `from`'s elevation when it has
// one. Only east, north and elevation of `out` change. 0 when `out` is
// missing; when `from` has no position or either value is not set, `out`'s
// position becomes unset and the result is 0.
int cogo_point_by_bearing(const cogo_point_rec* from, double azimuth, double distance, cogo_point_rec* out)
{
    if (out == nullptr)
        return 0;
    if (!cogo_point_has_position(from) || !cogo_is_valid(azimuth) || !cogo_is_valid(distance)) {
        out->east = cogo_no_value;
        out->north = cogo_no_value;
        return 0;
    }
    double radians = cogo_normalize_azimuth(azimuth) * cogo_deg_to_rad;
    double grid = cogo_ground_to_grid(distance);
    double dE = std::sin(radians) * grid;
    double dN = std::cos(radians) * grid;
    double east = from->east + dE;
    double north = from->north + dN;
    if (cogo_is_valid(from->elevation))
        out->elevation = from->elevation;
    out->east = east;
    out->north = north;
    return 1;
}

int cogo_point_by_bearing_ptr(
    const cogo_point_rec* from, const double* azimuth, const double* distance, cogo_point_rec* out)
{
    if (out == nullptr)
        return 0;
    if (azimuth == nullptr || distance == nullptr) {
        int32_t link = out->link;
        cogo_point_init(out);
        out->link = link;
        return 1;
    }
    return cogo_point_by_bearing(from, *azimuth, *distance, out);
}

int cogo_same_point(const cogo_point_rec* a, const cogo_point_rec* b)
{
    if (!cogo_point_has_position(a))
        return -1;
    if (!cogo_point_has_position(b))
        return -2;
    return cogo_distance(a, b) < 0.00005 ? 1 : 0;
}
