// Surface arithmetic: a new surface from a first surface A and either a
// second surface B or a number, always built into the root surface ".".
// This system uses one operation, subtraction (code 2), for the volume's
// difference surface. Also the crossings of a segment with the boundary
// list, used by the shadow search of the triangle colouring.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstdint>

// The one operation this system carries.
constexpr int ARITH_SUBTRACT = 2;
// Operand kind: a second operand (a surface or a number) is required.
constexpr int ARITH_SECOND_REQUIRED = 2;

// Code 2: z - x, or -z without a second value. 0 with *out set, or 1 for a
// code it lacks.
int value_op(int code, bool has_second, double z, double x, double* out);
// A op B (or op v with `use_number`) into the root; 0, or 1 when nothing
// was produced (the root is then empty) or a step failed (the root as it
// was).
int surf_arith(int code, int kind, surf* a, surf* b, bool use_number, double v);
// A's points against B (or v) into `result` (filled from a copy of A); the
// number of points produced, or -1 when the operation failed.
long arith_points(int code, surf* result, const surf* a, surf* b, int kind, bool use_number, double v);
// A's grid nodes against B (or v): a new node array (malloc) with A's
// frame, or null when it failed or produced no value.
float* arith_grid(int code, const surf* a, surf* b, int kind, bool use_number, double v);

// The boundary list that seg_crossings tests against: a closed outline.
void arith_boundary_set(const lf_point* points, int count);
// Crossings of segment p-q with the boundary list's edges, each with the
// edge's elevation there, sorted from p toward q into *out (malloc, the
// caller frees it); the count, or 0 and no array.
int seg_crossings(const lf_point& p, const lf_point& q, lf_point** out);
