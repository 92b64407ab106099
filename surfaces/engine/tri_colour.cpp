/*
 * Picks a display colour for a TIN triangle from its height, slope, aspect or lighting, and traces
 * sloping rays against the current surface. colour_method_from_name turns the option text into a
 * number kept in lf_state, and tri_colour switches on that number for a triangle, so the
 * conversion has to run again after howcolor or slmeth changes. Values become class indices, which
 * are wrapped into 1 to 255 before cls_colour turns them into colours. The lighting methods also
 * call ray_hits_surface, which borrows the global boundary and the drbase option and restores both
 * before returning.
 */
#include "surfaces/engine/tri_colour.h"

#include "surfaces/engine/cls_colour.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_face_heights.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

void colour_method_from_name()
{
    // The names are compared without regard to case against the message texts. A name that matches
    // none of them leaves method 0, the same as an empty one.
    const char* name = lf_opt.howcolor;
    auto is = [name](int message) { return strcasecmp(name, lf_msg(message)) == 0; };
    int method = 0;
    if (name[0] == '\0' || is(367))
        method = 0;
    else if (is(497))
        method = 1;
    else if (is(498))
        method = strcasecmp(lf_opt.slmeth, lf_msg(536)) == 0 ? 3 : 2;
    else if (is(499))
        method = 4;
    else if (is(500))
        method = 5;
    else if (is(501))
        method = 6;
    else if (is(502))
        method = 7;
    else if (is(562))
        method = 8;
    lf_state.colour_method = method;
}

int colour_method()
{
    return lf_state.colour_method;
}

namespace {

// A class index brought into 1 to 255: above wraps round, 0 and below count
// back from 255.
int TriClassWrap(long long index)
{
    // The index cycles through 255 values because 0 is not a class: 256 becomes 1 and 510 becomes
    // 255, while 0 becomes 255 and -1 becomes 254.
    if (index >= 256)
        return static_cast<int>((index - 1) % 255 + 1);
    if (index <= 0)
        return static_cast<int>(index % 255 + 255);
    return static_cast<int>(index);
}

int TriDefaultColour() { return cls_colour(TriClassWrap(lf_opt.blnkcolor)); }

// A class index from a real value, kept finite before it becomes an integer.
long long TriTrunc(double value)
{
    // The negated comparison also catches NaN, which ends up at the negative limit. Converting
    // such values straight to an integer would be undefined.
    if (!(std::fabs(value) < 1e15))
        return value > 0 ? 1000000000000000LL : -1000000000000000LL;
    return static_cast<long long>(value);
}

// Whether the light reaches the point: false when the slope line towards
// the light meets the surface on the light's side.
bool TriInShadow(const lf_point& centroid, const double light[3])
{
    // A result of true means that the slope line does meet the surface on the light's side, so the
    // point is in shadow. A vertical light has no plan direction to follow and returns false.
    const double h = std::hypot(light[0], light[1]);
    if (!(h > 0))
        return false;
    const surf* s = csrf;
    // The step is 1/200 of the surface's width plus height. The start is lifted by 1 % of the
    // height's magnitude because ray_hits_surface gives up when the start lies exactly on the
    // ground.
    const double step = 0.005 * ((s->max.x - s->min.x) + (s->max.y - s->min.y));
    const lf_point start { centroid.x, centroid.y, centroid.z + 0.01 * std::fabs(centroid.z) };
    const double grade = std::fabs(light[2]) / h;
    lf_point hit {};
    if (!ray_hits_surface(start, light[0] / h, light[1] / h, grade, grade, &hit, light[2] >= 0 ? 2 : 1, step))
        return false;
    return (hit.x - centroid.x) * light[0] + (hit.y - centroid.y) * light[1] > 0;
}

} // namespace

int class_of_value(double value)
{
    const int classes = lf_opt.ncolors, first = lf_opt.startcol;
    long long index = lf_opt.blnkcolor;
    // Values above cmaxv get the class just past the last one; values at or below cminv, and NaN,
    // get the first.
    if (value > lf_opt.cmaxv) {
        index = static_cast<long long>(classes) + first;
    } else if (!(value > lf_opt.cminv)) {
        index = first;
    } else if (classes > 0) {
        // Each class excludes its lower limit and includes its upper one. With 4 classes from 10
        // over 0 to 8, the step is 2, so 2 gives 10, 5 gives 12 and 8 gives 13, while 9 was given
        // 14 above. The blnkcolor index stays when there are no classes or rounding leaves the
        // value in none of them.
        const double step = (lf_opt.cmaxv - lf_opt.cminv) / classes;
        for (int i = 0; i < classes; ++i) {
            const double lower = lf_opt.cminv + i * step, upper = lf_opt.cminv + (i + 1) * step;
            if (value > lower && value <= upper) {
                index = static_cast<long long>(first) + i;
                break;
            }
        }
    }
    return TriClassWrap(index);
}

int surface_colour_at(const lf_point*)
{
    return 0;
}

int tri_colour(uint32_t node, uint32_t position)
{
    // The result -1 says that no colouring method is chosen, while 0 stands for a triangle that
    // cannot be looked up. Position 0 is refused because a triangle is formed by line[position -
    // 1] and line[position].
    const int method = lf_state.colour_method;
    if (method == 0)
        return -1;
    const surf* s = csrf;
    if (s == nullptr || s->point == nullptr || s->line == nullptr || position == 0)
        return 0;
    // The triangle's own heights: a face beside a wall is coloured as the
    // face it is.
    lf_point corner[3];
    tin_triangle_corners(s, node, position, corner);
    const lf_point& p1 = corner[0];
    const lf_point& p2 = corner[1];
    const lf_point& p3 = corner[2];
    const double ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
    const double bx = p3.x - p1.x, by = p3.y - p1.y, bz = p3.z - p1.z;
    // The cross product of two edges is normal to the face and not of unit length; its plan part
    // over its z part is the slope.
    const double n[3] = { ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx };
    const lf_point centroid { (p1.x + p2.x + p3.x) / 3, (p1.y + p2.y + p3.y) / 3, (p1.z + p2.z + p3.z) / 3 };
    const int classes = lf_opt.ncolors, first = lf_opt.startcol;
    const double plan = std::hypot(n[0], n[1]);
    auto colour_of_index = [](long long index) { return cls_colour(TriClassWrap(index)); };
    switch (method) {
    case 1: {
        if (lf_opt.usecrange)
            return cls_colour(class_of_value(centroid.z));
        // A height halfway up the range with 10 classes from 5 gives 0.5 * 10 + 5 = 10. A flat
        // surface uses ratio 0, which avoids dividing by zero. An index that wraps past 255 to
        // below the first class is raised to that class.
        const double range = s->max.z - s->min.z;
        const double ratio = range > 0 ? (centroid.z - s->min.z) / range : 0.0;
        long long index = TriTrunc(ratio * classes + first);
        if (index > 255)
            index = (index - 1) % 255 + 1;
        if (index < first)
            index = first;
        return colour_of_index(index);
    }
    case 2:
        // This method classes the slope as a ratio of rise to run, with 1e10 standing in for a
        // nearly vertical face; the next one uses the angle in radians. With either, cminv and
        // cmaxv must be in the same unit.
        return cls_colour(class_of_value(std::fabs(n[2]) < 1e-10 ? 1e10 : plan / std::fabs(n[2])));
    case 3:
        return cls_colour(class_of_value(std::atan2(plan, std::fabs(n[2]))));
    case 4: {
        // A level face has no aspect. Otherwise the angle is held in units of pi from 0 up to 2,
        // so 0.5 points along +y, and with 8 classes it gives first + 2.
        if (plan == 0)
            return TriDefaultColour();
        double aspect = std::atan2(n[1], n[0]) / M_PI;
        if (aspect < 0)
            aspect += 2;
        if (lf_opt.usecrange)
            return cls_colour(class_of_value(aspect));
        return colour_of_index(first + TriTrunc(classes * aspect / 2));
    }
    case 7:
        return surface_colour_at(&centroid);
    case 5:
    case 6:
    case 8: {
        double v[3];
        // Method 5 takes the direction from each centroid to the view point, so it varies over the
        // surface; methods 6 and 8 share one direction, from target to view point.
        if (method == 5) {
            v[0] = lf_opt.viewpnt[0] - centroid.x;
            v[1] = lf_opt.viewpnt[1] - centroid.y;
            v[2] = lf_opt.viewpnt[2] - centroid.z;
        } else {
            for (int i = 0; i < 3; ++i)
                v[i] = lf_opt.viewpnt[i] - lf_opt.targetpnt[i];
        }
        double light = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
        // Method 8 colours the faces that methods 5 and 6 leave at the default, those whose normal
        // points away from v, and flips the sign so that the classing below sees a positive value.
        if (method == 8) {
            if (light > 0)
                return TriDefaultColour();
            light = -light;
        } else {
            if (method == 6 && lf_opt.onearth != 0 && v[2] < 0)
                return TriDefaultColour();
            if (light < 0)
                return TriDefaultColour();
        }
        // A triangle without area or a zero direction also gives 0, so it leaves here before the
        // division by both lengths.
        if (light == 0)
            return TriDefaultColour();
        int colour;
        if (classes < 2) {
            colour = colour_of_index(first);
        } else {
            // The cosine of the angle between normal and direction, above 0 and at most about 1:
            // with 10 classes, 0.5 gives first + 5.
            const double c = light / (std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
                                         * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
            if (lf_opt.usecrange) {
                const int index = class_of_value(c);
                // class_of_value has already wrapped its result, so an index that passed 255 can
                // fall outside the class range and then takes the default colour.
                colour = index < first || index > first + classes ? TriDefaultColour() : cls_colour(index);
            } else {
                colour = colour_of_index(TriTrunc(classes * c) + first);
            }
        }
        // Shadow works the opposite way for method 8: there only shadowed faces keep their class
        // colour.
        const bool shadow = TriInShadow(centroid, v);
        if (method == 8)
            return shadow ? colour : TriDefaultColour();
        return shadow ? TriDefaultColour() : colour;
    }
    default:
        return 0;
    }
}

namespace {

// Where the ray from (x, y) in the plan direction (dx, dy) first leaves the
// current boundary polygon: its distance, at most `length`.
double TriRayExit(double x, double y, double dx, double dy, double length)
{
    // The direction must have unit length for t to be a distance. From (0, 0) along (1, 0), the
    // edge (5, -1) to (5, 1) gives t = 5 and u = 0.5. Parallel edges are skipped, and an empty
    // polygon returns the length unchanged.
    const std::vector<lf_bvertex>& polygon = lf_state.boundary;
    double best = length;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const lf_bvertex& a = polygon[i];
        const lf_bvertex& b = polygon[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double denominator = dx * ey - dy * ex;
        if (denominator == 0)
            continue;
        // Ray: (x, y) + t (dx, dy); edge: a + u e.
        const double t = ((a.x - x) * ey - (a.y - y) * ex) / denominator;
        const double u = ((a.x - x) * dy - (a.y - y) * dx) / denominator;
        // The start lies inside, so the nearest crossing ahead is where
        // the ray first leaves.
        if (t > 0 && u >= 0 && u <= 1 && t < best)
            best = t;
    }
    return best;
}

} // namespace

bool ray_hits_surface(const lf_point& start, double dx, double dy, double rise, double fall, lf_point* hit,
    int side, double step)
{
    surf* s = csrf;
    if (s == nullptr || (dx == 0 && dy == 0) || !(step > 0))
        return false;
    // The start must lie over the surface and off the ground, since the search looks for a change
    // of sign in the height gap and needs a non-zero gap to begin with.
    lf_point ground { start.x, start.y, 0 };
    if (!surf_elev_at(&ground) || ground.z == start.z)
        return false;
    // Side 2 climbs at rise, side 3 climbs only when the ground is above the start, and other
    // values descend. Fall is given as a positive number and negated here.
    const bool up = side == 2 || (side == 3 && ground.z > start.z);
    const double grade = up ? rise : -fall;
    const double norm = std::hypot(dx, dy);
    dx /= norm;
    dy /= norm;
    // The search is limited by the TIN's hull, made the boundary for the
    // moment; the library's boundary state is put back after.
    const auto kept_boundary = lf_state.boundary;
    // From here on there must be no return before the saved values are put back, or later code
    // would work with the hull as its boundary or with drbase at 0.
    const int kept_closed = lf_state.boundary_closed;
    const unsigned char kept_clip = lf_state.boundary_clip, kept_on_edge = lf_state.boundary_on_edge;
    const int16_t kept_drbase = lf_opt.drbase;
    lf_opt.drbase = 0;
    // Width plus height is never less than the diagonal of the extents, so this length reaches
    // across the surface even if the hull cannot be made.
    double length = 1.01 * ((s->max.x - s->min.x) + (s->max.y - s->min.y));
    if (hull_boundary(s) == 0)
        length = TriRayExit(start.x, start.y, dx, dy, length);
    lf_state.boundary = kept_boundary;
    lf_state.boundary_closed = kept_closed;
    lf_state.boundary_clip = kept_clip;
    lf_state.boundary_on_edge = kept_on_edge;
    bool found = false;
    if (length >= step) {
        // Stretches the step so that a whole number of them ends at the exit: length 10 with step
        // 3 gives three steps of 3.33. The test above keeps the divisor from being 0.
        double distance_step = length / std::floor(length / step);
        for (int restart = 0; restart <= 10 && !found; ++restart) {
            // A step cut down by restarts is still walked over the whole
            // length, within a bound that keeps the search finite.
            const long steps = static_cast<long>(std::min(std::floor(length / distance_step + 1e-9), 200000.0));
            double previous_d = 0, previous_gap = ground.z - start.z;
            bool restarted = false;
            for (long j = 1; j <= steps; ++j) {
                const double d = j * distance_step;
                lf_point at { start.x + dx * d, start.y + dy * d, 0 };
                if ((lf_opt.debug & 15) != 0) {
                    const double from[3] = { start.x + dx * previous_d, start.y + dy * previous_d, start.z };
                    const double to[3] = { at.x, at.y, start.z };
                    cad_grdraw(from, to, static_cast<int>((20 + 10 * j - 1) % 240 + 1), 0);
                }
                if (!surf_elev_at(&at)) {
                    // Leaving the surface on the very first step may only mean that the step is
                    // too long near an edge, so it is cut to a fortieth and the walk starts again,
                    // at most 10 times. Leaving it later ends the search.
                    if (j == 1 && restart < 10) {
                        distance_step *= 0.025;
                        restarted = true;
                    }
                    break;
                }
                // The surface profile and the slope line in the ray's
                // vertical plane: they meet where their gap changes sign.
                const double gap = at.z - (start.z + grade * d);
                if ((gap >= 0) != (previous_gap >= 0) || gap == 0) {
                    // Linear interpolation between the two samples: gaps of 2 at distance 10 and
                    // -1 at distance 20 give t = 2/3 and a meeting at about 16.67. The hit's
                    // height is taken from the slope line, not from the surface.
                    const double t = previous_gap == gap ? 1.0 : previous_gap / (previous_gap - gap);
                    const double meet = previous_d + t * (d - previous_d);
                    if (hit != nullptr)
                        *hit = { start.x + dx * meet, start.y + dy * meet, start.z + grade * meet };
                    found = true;
                    break;
                }
                previous_d = d;
                previous_gap = gap;
            }
            if (!restarted)
                break;
        }
    }
    lf_opt.drbase = kept_drbase;
    return found;
}

void colour_legend_start()
{
    if (!lf_opt.uselegend)
        return;
    cad_printf(lf_msg(595));
    double corner[3] = { 0, 0, 0 };
    // The emulated input answers nothing: the legend stops at its first
    // question.
    if (cad_getpoint(nullptr, lf_msg(596), corner) != RTNORM)
        return;
    // The opposite corner is asked for only once the first is known, because the first is passed
    // along as its base point.
    cad_getcorner(corner, lf_msg(597), corner);
}
