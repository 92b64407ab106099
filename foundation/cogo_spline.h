// The COGO library's spline segment: a Catmull-Rom curve (east, north and
// elevation) from P1 to P2, shaped by the neighbouring points P0 before and
// P3 after, stepped out at even parameter intervals to densify smooth line
// work. One segment at a time (module-wide state).
#pragma once

struct cogo_point_rec;

// Sets up the segment from `p1` to `p2`. `p0` and `p3` may be null (or
// without position): a missing P0 is P2 mirrored through P1 (with P1's
// elevation), a missing P3 is P1 mirrored through P2 (with P2's elevation);
// a P0 or P3 without an elevation lends the curve its end's elevation in
// the same way. The curve has no elevation (the no-value mark) unless P1
// and P2 both have one: heights are only ever interpolated between heights.
// `x` above 1 is a number of segments (about x + 1 steps); otherwise it is
// a spacing in the library's linear unit (distance / x + 1 steps). Returns
// the number of steps; 0 (nothing to step) when `p1` or `p2` is missing or
// has no position, the two coincide, `x` is not above 0, or the step count
// would not fit an int.
int cogo_spline_begin(const cogo_point_rec* p0, const cogo_point_rec* p1, const cogo_point_rec* p2,
    const cogo_point_rec* p3, double x);

// Writes the next point of the segment (each output may be null) and
// returns 1; 0 when all steps are done. The first point is P1; P2 itself is
// not returned (the next segment starts with it).
int cogo_spline_next(double* east, double* north, double* elevation);

// Forgets the segment; tests call it between cases.
void cogo_spline_reset_state();
