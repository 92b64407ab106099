// Geometry elements and stationing of the COGO library: one current element
// (a line, an arc by its centre, an arc through three points or a
// spiral-curve-spiral) with the point at a station and offset and the
// station and offset of a point; the arc lengths, turn sign and base-line
// local coordinates shared with the spirals and the three-point arc; and the
// station text.
//
// Angles are decimal degrees, azimuths clockwise from grid north. Stations,
// lengths and offsets are ground values in the library's linear unit (the
// combined scale factor applies through cogo_distance and
// cogo_point_by_bearing). Offsets are positive to the right of the direction
// of increasing station; a turn of +1 is a right (clockwise) curve, -1 left.
#pragma once

struct cogo_point_rec;

// Makes the program's one current element of type 0 line, 1 arc by centre,
// 2 arc through three points or 3 spiral-curve-spiral. The records are referred to, not
// copied: the caller keeps them alive and unchanged while it queries.
//   line:               p1 start, p5 end
//   arc by centre:      p1 start (PC), p3 centre, p5 end (PT); long_way for
//                       the arc of more than half a circle
//   three-point arc:    p1 start, p3 a point on the arc, p5 end; becomes an
//                       arc by centre, or a line when the points are collinear
//   spiral-curve-spiral p1 TS, p2 SC, p3 centre, p4 CS, p5 ST
// Unused records may be null. Every set-up clears the neighbours. Returns 1,
// or 0 when a record the type needs is missing or has no position, the
// start station is unset, the element has no length or no radius, an arc
// has no side to turn to, the spiral-curve-spiral cannot be set up, or the
// type is unknown; nothing is left to query then.
int cogo_element_setup(int type, int long_way, double start_station, const cogo_point_rec* p1,
    const cogo_point_rec* p2, const cogo_point_rec* p3, const cogo_point_rec* p4, const cogo_point_rec* p5);

// Start point of the element before and end point of the element after the
// current line (either may be null); their joints split the station ranges
// of a chain of lines on the bisectors.
void cogo_element_set_neighbours(const cogo_point_rec* previous, const cogo_point_rec* next);

// Writes east, north and elevation of the point at a station and offset
// (stations outside the element extend it). The elevation is interpolated
// between the end points' elevations (unset when one of them is unset).
// 1, or 0 when no element is set up or `out` is missing; with an unset
// station or offset the output's position is unset and the result is 0.
int cogo_element_point_at(double station, double offset, cogo_point_rec* out);

// Station and offset of a point on the current element (outputs may be
// null). True when the station lies within the element's range (with 0.001
// of tolerance and the bisectors at the joints of neighbouring lines). False
// with the outputs untouched when no element is set up, the point has no
// position or a spiral search fails.
bool cogo_element_station_offset(const cogo_point_rec* point, double* station, double* offset);

double cogo_element_end_station();
double cogo_element_radius();
int cogo_element_turn();
// Line or arc length; for a spiral-curve-spiral the circular arc alone.
double cogo_element_length();
// Length including both spirals.
double cogo_element_total_length();

// Puts the current element back to its program-start state (type line, no
// points, zero values); tests call it between cases.
void cogo_element_reset();

// Signed length of the arc about `centre` from `start` to the radial of
// `end`, the short way (positive clockwise); 0 when two points coincide or
// one has no position.
double cogo_arc_length(const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end);
// The same arc the long way round (opposite sign to the short way).
double cogo_arc_length_long(
    const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end);

// Sign of the clockwise angle at q from p to r: +1, -1, or 0 when exactly
// 0; -1 when two of the points coincide.
int cogo_angle_turn_sign(const cogo_point_rec* p, const cogo_point_rec* q, const cogo_point_rec* r);
// The way an arc about `centre` turns from `start` to `end`: +1 clockwise,
// -1 counter-clockwise, 0 when it has no side (the end on the start's radial
// or two points coincide). The short way turns as the angle at the centre
// does, the long way the other way. An exact half circle has no short way of
// its own; it takes the sign of the angle at the centre as the library
// computes it, and this one rule places it for the element, the area sums,
// the drawing and every file that names an arc's turning sense.
int cogo_arc_by_centre_turn(
    const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end, int long_way);

// Lays `out` out from `base` at `along` in the direction of `toward` and
// `across` to the right of it. Only east, north and elevation of `out`
// change (the elevation becomes the base's when that is set). 1; 0 when
// `out` is missing or a value or point is unset (then `out` has no position).
int cogo_point_from_local(double along, double across, const cogo_point_rec* base,
    const cogo_point_rec* toward, cogo_point_rec* out);

// Local coordinates of `point` against the line from `base` toward
// `toward`: along the line and across it (positive right). Each output is
// written when given; both become the no-value mark when a point is missing
// or has no position.
void cogo_local_of_point(const cogo_point_rec* base, const cogo_point_rec* toward,
    const cogo_point_rec* point, double* along, double* across);

// Station text in the 100-unit form "12+34.57" ("-2+50.50" below zero,
// "0+00.00" within 0.001 of zero); empty for an unset value. The buffer holds
// at least 32 bytes.
void cogo_station_text(double station, char* buffer);
