// Area traverse. The area is the sum of the trapezoids under each chord,
// (e2 - e1) x (n1 + n2) / 2, plus the circular segment between each arc and
// its chord, r^2 (t - sin t) / 2 for a sweep of t radians; its sign follows
// the walking direction (positive clockwise).
#include "foundation/cogo_area.h"

#include "foundation/cogo_arc3.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Traverse {
    cogo_point_rec first;
    cogo_point_rec previous;
    double area = 0.0;
    double perimeter = 0.0;
    // A point without position took part: the sums mean nothing, and the end
    // of the traverse says so instead of giving a number.
    bool broken = false;
    // The boundary as walked (east, north), arcs by points along them: the
    // end looks for sides that cross.
    std::vector<std::pair<double, double>> outline;
};

// Whether the traverse last ended crossed itself.
int g_crossed = 0;

Traverse StartState()
{
    Traverse t;
    cogo_point_init(&t.first);
    cogo_point_init(&t.previous);
    return t;
}

Traverse g_traverse = StartState();

void Outline(double east, double north)
{
    g_traverse.outline.emplace_back(east, north);
}

// Points along an arc about `c` from `p` (not taken) to `q` (taken),
// sweeping `sweep` radians, clockwise when positive: a chord at most every
// 1/16 of a half circle, so that the polygon follows the arc closely.
void OutlineArc(const cogo_point_rec& p, const cogo_point_rec& c, const cogo_point_rec& q, double sweep)
{
    const double r = std::hypot(p.east - c.east, p.north - c.north);
    const double start = std::atan2(p.east - c.east, p.north - c.north);
    const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (cogo_pi / 16.0))), 1, 32);
    for (int k = 1; k < steps; ++k) {
        const double azimuth = start + sweep * k / steps;
        Outline(c.east + r * std::sin(azimuth), c.north + r * std::cos(azimuth));
    }
    Outline(q.east, q.north);
}

// Which side of the line a-b the point c lies: +1, -1, or 0 within a
// tolerance of the sides' own size.
int SideOf(const std::pair<double, double>& a, const std::pair<double, double>& b, const std::pair<double, double>& c)
{
    const double ux = b.first - a.first, uy = b.second - a.second;
    const double vx = c.first - a.first, vy = c.second - a.second;
    const double cross = ux * vy - uy * vx;
    const double tolerance = 1e-12 * (std::fabs(ux) + std::fabs(uy)) * (std::fabs(vx) + std::fabs(vy));
    return cross > tolerance ? 1 : cross < -tolerance ? -1 : 0;
}

// Two sides of the closed outline cross: each has the other's ends on
// opposite sides of it. Sides that meet end to end, and sides touching or
// lying along each other, are not a crossing.
bool OutlineCrosses(const std::vector<std::pair<double, double>>& outline)
{
    const size_t n = outline.size();
    if (n < 4)
        return false;
    // Sides i run from point i to point i + 1; the last point is the first.
    const size_t sides = n - 1;
    for (size_t i = 0; i < sides; ++i)
        for (size_t j = i + 2; j < sides; ++j) {
            if (i == 0 && j == sides - 1)
                continue;
            const auto &a = outline[i], &b = outline[i + 1], &c = outline[j], &d = outline[j + 1];
            if (std::max(a.first, b.first) < std::min(c.first, d.first)
                || std::max(c.first, d.first) < std::min(a.first, b.first)
                || std::max(a.second, b.second) < std::min(c.second, d.second)
                || std::max(c.second, d.second) < std::min(a.second, b.second))
                continue;
            if (SideOf(a, b, c) * SideOf(a, b, d) < 0 && SideOf(c, d, a) * SideOf(c, d, b) < 0)
                return true;
        }
    return false;
}

double Trapezoid(const cogo_point_rec& p, const cogo_point_rec& q)
{
    return (q.east - p.east) * (p.north + q.north) / 2.0;
}

// Area between an arc of radius r sweeping t radians and its chord.
double Segment(double t, double r)
{
    return (t / 2.0 - std::sin(t) / 2.0) * r * r;
}

// The radius in grid units, as the sums are: the whole sum is turned into a
// ground area once at the end (cogo_distance would give a ground length).
double GridDistance(const cogo_point_rec& p, const cogo_point_rec& q)
{
    return std::hypot(q.east - p.east, q.north - p.north);
}

// The circular segment adds to a clockwise sum when the arc turns clockwise
// and is taken off when it turns counter-clockwise, so a figure gives one
// area whichever way it is walked. The turn is the element's (a half circle
// goes the way the element draws it); a whole circle counts as clockwise.
double SweepSign(const cogo_point_rec& p, const cogo_point_rec& c, const cogo_point_rec& q, bool long_way)
{
    const int turn = cogo_arc_by_centre_turn(&p, &c, &q, long_way ? 1 : 0);
    return turn < 0 ? -1.0 : 1.0;
}

bool Positioned(const cogo_point_rec* a, const cogo_point_rec* b)
{
    return cogo_point_has_position(a) && cogo_point_has_position(b);
}

int Closes(const cogo_point_rec* end)
{
    return cogo_same_point(end, &g_traverse.first) == 1 ? 1 : 0;
}

} // namespace

void cogo_area_begin(const cogo_point_rec* start)
{
    g_traverse = StartState();
    if (start != nullptr) {
        g_traverse.first = *start;
        g_traverse.previous = *start;
    }
    g_traverse.broken = !cogo_point_has_position(&g_traverse.first);
    if (!g_traverse.broken)
        Outline(g_traverse.first.east, g_traverse.first.north);
}

int cogo_area_add_point(const cogo_point_rec* next)
{
    if (next == nullptr)
        return 0;
    const cogo_point_rec q = *next;
    cogo_point_rec& p = g_traverse.previous;
    if (Positioned(&p, &q)) {
        g_traverse.area += Trapezoid(p, q);
        g_traverse.perimeter += cogo_distance(&q, &p);
        Outline(q.east, q.north);
    } else {
        g_traverse.broken = true;
    }
    p = q;
    return Closes(&q);
}

int cogo_area_add_arc(const cogo_point_rec* centre, const cogo_point_rec* end, int long_way)
{
    if (centre == nullptr || end == nullptr)
        return 0;
    cogo_point_rec& p = g_traverse.previous;
    // A centre on an end point gives no arc; the side still runs to the end,
    // straight, as the element draws it, and the figure keeps its corner.
    if (cogo_same_point(&p, centre) == 1 || cogo_same_point(centre, end) == 1)
        return cogo_area_add_point(end);
    const cogo_point_rec c = *centre;
    const cogo_point_rec q = *end;
    if (Positioned(&p, &c) && cogo_point_has_position(&q)) {
        double r = GridDistance(p, c);
        double turn = cogo_angle_right(&p, &c, &q);
        double t = std::fabs(turn * cogo_deg_to_rad);
        if (long_way == 1)
            t = cogo_two_pi - t;
        const double sign = SweepSign(p, c, q, long_way == 1);
        g_traverse.area += Trapezoid(p, q) + sign * Segment(t, r);
        OutlineArc(p, c, q, sign * t);
        double arc = long_way == 1 ? cogo_arc_length_long(&p, &c, &q) : cogo_arc_length(&p, &c, &q);
        g_traverse.perimeter += std::fabs(arc);
    } else {
        g_traverse.broken = true;
    }
    p = q;
    return Closes(&q);
}

int cogo_area_add_3pt_arc(const cogo_point_rec* on_arc, const cogo_point_rec* end)
{
    if (on_arc == nullptr || end == nullptr)
        return 0;
    cogo_point_rec& p = g_traverse.previous;
    cogo_point_rec c;
    cogo_point_init(&c);
    // An arc that cannot be solved (the point on it on or next to the chord)
    // is taken as the straight side the element draws for it.
    if (cogo_arc_3pt(0, &p, on_arc, end, &c) != 1)
        return cogo_area_add_point(end);
    const cogo_point_rec q = *end;
    int side = 0;
    int longWay = 0;
    if (cogo_arc_3pt_info(nullptr, nullptr, &side, &longWay) != 1) {
        side = 0;
        longWay = 0;
    }
    double r = GridDistance(p, c);
    double turn = cogo_angle_right(&p, &c, &q);
    if (!cogo_is_valid(turn))
        turn = 0.0;
    // The sweep turns the way the point on the arc says (clockwise when it
    // lies left of the chord). The angle at the centre cannot say it for a
    // half circle: exactly 180 degrees reads as -180 whichever way the arc
    // runs.
    double t = turn * cogo_deg_to_rad;
    if (side != 0)
        t = side * std::fabs(t);
    double arc = cogo_arc_length(&p, &c, &q);
    if (longWay == 1) {
        // The point on the arc lies beyond the half circle (or the arc closes
        // a whole circle): the sweep is the long way round.
        t = side * (cogo_two_pi - std::fabs(t));
        arc = cogo_arc_length_long(&p, &c, &q);
    }
    g_traverse.area += Trapezoid(p, q) + Segment(t, r);
    g_traverse.perimeter += std::fabs(arc);
    // A positive sweep adds to a clockwise sum: it turns clockwise.
    OutlineArc(p, c, q, t);
    p = q;
    return Closes(&q);
}

int cogo_area_end_ex(double* area, double* perimeter, int* orientation)
{
    const cogo_point_rec first = g_traverse.first;
    cogo_area_add_point(&first);
    const double sum = g_traverse.area;
    const double length = g_traverse.perimeter;
    const bool usable = !g_traverse.broken && std::isfinite(sum) && std::isfinite(length);
    g_crossed = usable && OutlineCrosses(g_traverse.outline) ? 1 : 0;
    if (usable) {
        if (orientation != nullptr)
            *orientation = sum >= 0.0 ? 1 : 0;
        if (area != nullptr)
            *area = cogo_grid_area_to_ground(std::fabs(sum));
        if (perimeter != nullptr)
            *perimeter = length;
    } else {
        if (area != nullptr)
            *area = cogo_no_value;
        if (perimeter != nullptr)
            *perimeter = cogo_no_value;
    }
    const cogo_point_rec restart = g_traverse.previous;
    cogo_area_begin(&restart);
    return usable ? 1 : 0;
}

int cogo_area_end(double* area, double* perimeter)
{
    return cogo_area_end_ex(area, perimeter, nullptr);
}

int cogo_area_crosses_itself()
{
    return g_crossed;
}

void cogo_area_reset_state()
{
    g_traverse = StartState();
    g_crossed = 0;
}
