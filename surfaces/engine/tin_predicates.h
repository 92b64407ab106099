// Exact-sign geometric tests of the triangulation. Each answers the sign of
// its determinant as if computed without rounding: a fast floating-point
// value is used when its error bound proves the sign, and otherwise the
// determinant is evaluated exactly in expansion arithmetic. Survey
// coordinates (E 500000, N 5000000) with sub-millimetre spacing would
// otherwise give wrong signs and crossing or missing triangles.
#pragma once

#include "surfaces/engine/lf_surf.h"

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 collinear.
int tin_orient(const lf_point& a, const lf_point& b, const lf_point& c);
// > 0 when d lies strictly inside the circle through a, b, c (counter-
// clockwise), < 0 outside, 0 on it.
int tin_incircle(const lf_point& a, const lf_point& b, const lf_point& c, const lf_point& d);
