// Spiral curves of the COGO library: a symmetric spiral-curve-spiral (entry
// clothoid TS to SC, circular arc SC to CS, exit clothoid CS to ST) between
// a back and an ahead tangent that meet at the PI, and single spirals set up
// as one half of such a figure. One spiral state for the whole program.
//
// Angles are decimal degrees, azimuths clockwise from grid north; offsets are
// positive to the right of the direction of travel; a turn of +1 is a right
// (clockwise) curve. The degree of curve D is the arc definition per 100
// units: D = 5729.578 / R. Distances along the entry spiral run from the TS,
// along the exit spiral from the CS (so distance Ls is the ST).
#pragma once

struct cogo_point_rec;

// The curve from the PI, the back direction (PI toward TS), the ahead
// direction (PI toward ST), the degree of curve and the spiral length; the
// key points are not computed. 1 when set up, 0 when refused (D below
// 0.0001, Ls negative, a value unset, the PI without position, or the
// tangents on top of each other or in a straight line).
int cogo_scs_setup(const cogo_point_rec* pi, double back_direction, double ahead_direction,
    double degree_of_curve, double spiral_length);

// The whole figure from its five key points (copied). As cogo_scs_setup;
// also 0 when a point is missing or has no position, the radius is zero, the
// turn cannot be told, or the spirals would overlap (negative arc length).
int cogo_scs_setup_from_points(const cogo_point_rec* ts, const cogo_point_rec* sc,
    const cogo_point_rec* centre, const cogo_point_rec* cs, const cogo_point_rec* st);

// A single clothoid from `start` to `end` with the PI of its tangents.
// Exactly one of the on-tangent flags is set: start_on_tangent for an entry
// spiral (the curve radius is radius_end), end_on_tangent for an exit spiral
// (the curve radius is radius_start); clothoid must be 1. Returns 2 for an
// entry spiral, 3 for an exit spiral, 0 when refused or when the spiral
// cannot be set up (then no spiral is set up).
int cogo_spiral_setup(const cogo_point_rec* start, const cogo_point_rec* pi, const cogo_point_rec* end,
    double length, int start_on_tangent, double radius_start, int end_on_tangent, double radius_end,
    int clockwise, int clothoid);

// 2 Ls + Lc, with Ls and Lc written to the outputs given; all the no-value
// mark when nothing is set up.
double cogo_scs_lengths(double* spiral_length, double* arc_length);

// East and north of the point at a distance and offset on the entry spiral
// (entry 1, distance from the TS) or the exit spiral (entry 0, distance from
// the CS). 1; 0 when nothing is set up, `out` is missing, or a value is unset
// (then `out` has no position).
int cogo_spiral_point_at(int entry, double distance, double offset, cogo_point_rec* out);

// The point on the single spiral of cogo_spiral_setup, the distance measured
// from its start point. 0 unless a single spiral is set up.
int cogo_spiral_point(double distance, double offset, cogo_point_rec* out);

// Distance and offset of a point on the entry (1) or exit (0) spiral
// (outputs may be null). 1 when found. 0 when the point lies behind the
// spiral's start (outputs: the distance and offset against the tangent), or
// the search does not converge within 100 steps (outputs untouched); with
// nothing set up or no point position, 0 and both outputs the no-value mark.
int cogo_spiral_station_offset(int entry, const cogo_point_rec* point, double* distance, double* offset);

// Local coordinates of the clothoid point at length l along it whose tangent
// has turned `angle` radians: x along the initial tangent, y across toward
// the turn (series to the seventh power of the angle). Outputs may be null.
void cogo_clothoid_xy(double length, double angle, double* x, double* y);

// Puts the spiral state back to its program-start state (nothing set up);
// tests call it between cases.
void cogo_spiral_reset();
