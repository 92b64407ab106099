// The boundary polygon the library clips its work to, the tests whether a
// point or a piece lies inside it, the hiding of triangles outside it, the
// boundary of a TIN's hull, and the small numeric routines shared by the
// library (dense linear solver, trend-surface basis, tidy interval).
#pragma once

#include "surfaces/engine/lf_globals.h"

// Crossing code of the ray from (px, py) towards +x with the edge from
// `start` to `end` (the start's bulge makes it an arc): 0 none; 4 or 1 when
// the edge goes upward past py with the crossing at/right of or left of the
// point, 8 or 2 when it goes downward.
int edge_crossing(const lf_bvertex& start, const lf_bvertex& end, double px, double py);
// 1 inside the current boundary polygon, 0 outside (always outside for an
// empty polygon).
int point_in_boundary(const lf_point* point);
// 1 when the piece (one to four points; null for the ones not given) counts
// as inside by the `bmethod` setting; always 1 with the clip switch off.
int piece_in_boundary(const lf_point* p1, const lf_point* p2, const lf_point* p3, const lf_point* p4);
// Makes the current boundary polygon; `closed` 1 for a closed one.
void boundary_set(const lf_bvertex* vertices, int count, int closed);
int own_build(surf* s);
// Whether a surface hides any triangle of its TIN (stored faces that do not
// cover the hull, or a boundary clip).
bool own_hides_triangles(const surf* s);
// Hides each triangle of `result` whose centroid lies on no visible
// triangle of `a` or of `b` (either may be null): a triangulation of points
// taken from surfaces that hide triangles bridges the gaps between their
// faces, where the surfaces do not exist. Nothing is hidden when neither
// hides a triangle.
void own_hide_outside(surf* result, surf* a, surf* b);
int own_clip();
int hull_boundary(surf* s);
// Solves the n x n system (row after row in `matrix`) in place; the solution
// replaces `rhs`. Answers the determinant, 0 for a singular matrix.
double lin_solve(double* matrix, double* rhs, int n);
// The terms after the constant 1 of a trend surface at (x, y) for the
// `torder` and `ttype` settings; answers their count. trend_basis_count
// gives the count alone, for sizing `out`.
int trend_basis(double x, double y, double* out);
int trend_basis_count();
// The automatic contour step near `value` (2, 2.5, 5 or 10 times a power
// of ten); sets the minor divisions (5 or 4).
double tidy_interval(double value);

double lf_sqr(double value);
void lf_case_swap(char* text);
int lf_starts_number(const char* text);
int lf_number_char(int c);
void lf_copy_point(lf_point* to, const lf_point* from);
// (a + ib)(c + id) into (re, im).
void lf_cmul(double a, double b, double c, double d, double* re, double* im);
