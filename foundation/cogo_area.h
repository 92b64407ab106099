// The COGO library's area traverse: the enclosed area and the perimeter of a
// figure walked point by point, with straight sides, arc sides about a
// centre and arc sides through a point on the arc. One traverse at a time
// (module-wide state).
//
// Areas are in square units of the library's linear unit, perimeters in the
// linear unit. Coordinates are grid values: every term of the area sum
// (arc segments too) is a grid area, and the sum is divided by the square
// of the combined scale factor once; side lengths come from cogo_distance,
// which already gives ground distances.
#pragma once

struct cogo_point_rec;

// Starts a traverse at `start`: it becomes the first and the current point
// and the sums become 0.
void cogo_area_begin(const cogo_point_rec* start);

// Straight side from the current point to `next`, which becomes current.
// 1 when `next` is the first point again (the figure is closed), else 0.
int cogo_area_add_point(const cogo_point_rec* next);

// Arc side from the current point about `centre` to `end` (the long way
// round when `long_way` is 1, turning as cogo_arc_by_centre_turn says);
// `end` becomes current. When the centre coincides with the current point
// or with the end there is no arc, and the side is straight. 1 when the end
// closes the figure, else 0.
int cogo_area_add_arc(const cogo_point_rec* centre, const cogo_point_rec* end, int long_way);

// Arc side from the current point through `on_arc` to `end` (the long way
// round when the point on the arc lies beyond the half circle). When no arc
// can be solved through the three points (the point on the chord, or next
// to it) the side is straight. Returns as cogo_area_add_arc.
int cogo_area_add_3pt_arc(const cogo_point_rec* on_arc, const cogo_point_rec* end);

// Closes the figure with a straight side back to the first point and gives
// the area (always positive), the perimeter and the orientation (1 when the
// figure was walked clockwise, or has no area; 0 counter-clockwise). Each
// output may be null. The traverse then starts again at the first point.
// Returns 1; 0 when a point of the traverse had no position or a sum is not
// a number, in which case the area and perimeter outputs are the no-value
// mark and the orientation is untouched.
int cogo_area_end_ex(double* area, double* perimeter, int* orientation);
// cogo_area_end_ex without the orientation.
int cogo_area_end(double* area, double* perimeter);

// 1 when the figure of the traverse last ended crosses itself (two of its
// sides, arcs followed along their curve, cross each other), else 0. The
// area of such a figure is its loops added with their turns (a figure of
// eight gives about 0): no area of the ground it covers.
int cogo_area_crosses_itself();

// Puts the traverse back to its program-start state; tests call it between
// cases.
void cogo_area_reset_state();
