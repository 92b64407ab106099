// Intersection solvers of the COGO library: bearing and distance
// intersections of two known points, tangents to a circle, offset lines and
// the two-point resection. Work is in the grid plane: given distances are
// ground distances, scaled to grid with the library's combined scale factor.
#pragma once

struct cogo_point_rec;
struct cogo_obs_rec;

// Intersections from the known points p1 and p2; value1/value2 by mode:
//   1 azimuth from p1, azimuth from p2     one solution (the line crossing)
//   2 azimuth from p1, distance from p2    two solutions
//   3 distance from p1, distance from p2   two solutions
//   4 distance from p1, azimuth from p2    two solutions
//   5 radius about p1 (value2 unused)      the tangent points from p2
// Both solutions start with east, north and elevation unset; a solution
// gets elevation 0 and the code "Inter Pt". Returns the number of solutions
// (1 or 2), 0 when there is none.
// Figures that touch (circles whose radii add up to the distance between
// their centres or differ by it, a ray tangent to the circle, a point on the
// circle in mode 5) give both solutions at the one point where they touch,
// however the last digits of the figures round: a gap or an overlap within
// rounding of the figure's size is no gap. A zero distance is a circle of
// no size, which touches the other circle where it passes through its centre.
int cogo_intersect(const cogo_point_rec* p1, const cogo_point_rec* p2, int mode, cogo_point_rec* first,
    cogo_point_rec* second, double value1, double value2);

// Figures that touch in exact arithmetic (circles whose radii add up to the
// distance between their centres, a line tangent to a circle, a point on a
// circle) come out of floating point a hair apart or a hair overlapping,
// depending on the last digits of the coordinates and lengths. The one rule
// every intersection follows: a gap or an overlap no larger than this, for a
// figure whose largest coordinate (absolute) is `coordinate` and whose
// largest length is `length`, is rounding, and the figures touch where they
// would in exact arithmetic.
double cogo_touch_tolerance(double coordinate, double length);

// How far (ground) the circles of ground radii r1 about p1 and r2 about p2
// (mode 3) miss each other: 0 when they meet or touch, or when there is no
// pair of circles to speak of (a point without position, a value unset, the
// two centres in one place).
double cogo_circles_miss(const cogo_point_rec* p1, const cogo_point_rec* p2, double r1, double r2);

// Crossing of the line through p1 along azimuth1 moved offset1 to its right
// with the line through p2 along azimuth2 moved offset2 (an unset offset is
// 0). A non-empty code of `result` is kept. 1, or 0 when there is none.
int cogo_intersect_offset(cogo_point_rec* result, const cogo_point_rec* p1, double azimuth1, double offset1,
    const cogo_point_rec* p2, double azimuth2, double offset2);

// Locates the instrument from observation 1 to station 1 and observation 2
// to station 2. position_choice: 1 the solution from station 1, 2 from
// station 2, else their mean; elevation_choice likewise for the elevation.
// Outputs (each may be null): azimuth station 1 -> 2, the known distance
// between the stations, the distance the observations imply, half the
// difference of the two elevation estimates (unset without both station
// elevations). 1, or 0 when the triangle cannot be solved.
int cogo_two_point_resection(cogo_point_rec* result, double* azimuth, double* known_distance,
    double* computed_distance, double* half_height_difference, const cogo_obs_rec* obs1,
    const cogo_obs_rec* obs2, const cogo_point_rec* station1, const cogo_point_rec* station2,
    int position_choice, int elevation_choice);
