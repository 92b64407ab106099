// The COGO library's three-point arc: the centre of the circle through a
// start point (PC), a point on the arc (POC) and an end point (PT), and the
// radius, length, turning side and long-way flag of the last arc solved.
//
// Plane geometry in the library's linear unit; azimuths in decimal degrees
// clockwise from grid north. With the combined scale factor option on,
// distances (radius, length) are ground values and the centre is placed on
// the grid.
#pragma once

struct cogo_point_rec;

// Solves the centre of the arc from `pc` through `poc` to `pt` into
// `centre` (east, north and elevation; its other fields are kept). A PT
// within 0.0005 of the PC is a full circle with the POC opposite the PC.
// Returns 1 when a centre was found. On failure (coincident points, points
// on one line, a point without position or a missing record) the centre's
// east, north and elevation become the no-value mark, no arc is remembered
// and the result is 0; with `messages` 1 the error box says why.
int cogo_arc_3pt(int messages, const cogo_point_rec* pc, const cogo_point_rec* poc, const cogo_point_rec* pt,
    cogo_point_rec* centre);

// The last arc solved by cogo_arc_3pt: radius and length (ground, library
// linear unit), turning side (+1 clockwise, -1 counter-clockwise) and the
// long-way flag (1 when the arc runs more than half a circle). Each output
// may be null. Returns 1, or 0 with the outputs untouched when no arc is
// remembered or the POC lies within 0.0001 of the chord.
int cogo_arc_3pt_info(double* radius, double* length, int* side, int* long_way);

// Forgets the last arc; tests call it between cases.
void cogo_arc_3pt_reset_state();
