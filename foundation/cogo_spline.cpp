// Catmull-Rom spline segment: for t in [0, 1) each coordinate is
// 0.5 (2 P1 + (P2 - P0) t + (2 P0 - 5 P1 + 4 P2 - P3) t^2
//      + (3 P1 - P0 - 3 P2 + P3) t^3).
#include "foundation/cogo_spline.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <climits>
#include <cmath>

namespace {

struct Control {
    double east = 0.0;
    double north = 0.0;
    double elevation = 0.0;
};

struct Segment {
    Control p[4];
    // Whether both ends have an elevation: a curve between a height and no
    // height has none, rather than one that swings through the no-value mark.
    bool hasElevation = false;
    int steps = 0;
    int next = 0;
};

Segment g_spline;

Control FromRecord(const cogo_point_rec& rec)
{
    return Control { rec.east, rec.north, rec.elevation };
}

// A neighbour that shapes the curve: one without an elevation lends the
// curve the elevation of the end it stands beside, as a missing neighbour
// does.
Control Neighbour(const cogo_point_rec& rec, const cogo_point_rec& end)
{
    Control c = FromRecord(rec);
    if (!cogo_is_valid(c.elevation))
        c.elevation = end.elevation;
    return c;
}

// `through` mirrored to the far side of `pivot`, at the pivot's elevation.
Control Mirror(const cogo_point_rec& through, const cogo_point_rec& pivot)
{
    cogo_point_rec out = pivot;
    cogo_point_by_bearing(&pivot, cogo_azimuth(&through, &pivot), cogo_distance(&through, &pivot), &out);
    return Control { out.east, out.north, pivot.elevation };
}

double CatmullRom(double p0, double p1, double p2, double p3, double t)
{
    return 0.5
        * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
            + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
}

} // namespace

int cogo_spline_begin(const cogo_point_rec* p0, const cogo_point_rec* p1, const cogo_point_rec* p2,
    const cogo_point_rec* p3, double x)
{
    g_spline = Segment {};
    if (!cogo_point_has_position(p1) || !cogo_point_has_position(p2))
        return 0;
    const double d = cogo_distance(p1, p2);
    if (!(d > 0.0) || !(x > 0.0) || !std::isfinite(d) || !std::isfinite(x))
        return 0;
    // A whole number of segments gives x + 1 steps up to the rounding of
    // d / (d / x); a spacing gives one step per spacing and one more.
    const double count = x > 1.0 ? d / (d / x) + 1.0 : d / x + 1.0;
    if (!(count < static_cast<double>(INT_MAX)))
        return 0;

    g_spline.p[0] = cogo_point_has_position(p0) ? Neighbour(*p0, *p1) : Mirror(*p2, *p1);
    g_spline.p[1] = FromRecord(*p1);
    g_spline.p[2] = FromRecord(*p2);
    g_spline.p[3] = cogo_point_has_position(p3) ? Neighbour(*p3, *p2) : Mirror(*p1, *p2);
    g_spline.hasElevation = cogo_is_valid(p1->elevation) && cogo_is_valid(p2->elevation);
    g_spline.steps = static_cast<int>(count);
    g_spline.next = 0;
    return g_spline.steps;
}

int cogo_spline_next(double* east, double* north, double* elevation)
{
    if (g_spline.next >= g_spline.steps)
        return 0;
    const double t = static_cast<double>(g_spline.next) / g_spline.steps;
    const Control* p = g_spline.p;
    if (east != nullptr)
        *east = CatmullRom(p[0].east, p[1].east, p[2].east, p[3].east, t);
    if (north != nullptr)
        *north = CatmullRom(p[0].north, p[1].north, p[2].north, p[3].north, t);
    if (elevation != nullptr && !g_spline.hasElevation)
        *elevation = cogo_no_value;
    else if (elevation != nullptr)
        *elevation = CatmullRom(p[0].elevation, p[1].elevation, p[2].elevation, p[3].elevation, t);
    ++g_spline.next;
    return 1;
}

void cogo_spline_reset_state()
{
    g_spline = Segment {};
}
