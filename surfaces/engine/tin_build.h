// Preparing the points of the current surface for its TIN: the library's
// point order, the coordinate tolerance, and sorting with duplicate removal
// that keeps breakline vertex indices and node marks consistent.
#pragma once

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_surf.h"

#include <cstddef>
#include <string>
#include <vector>

// The library's point order: y ascending, then x; 0 only when both equal.
int pt_compare_yx(const lf_point* a, const lf_point* b);
// A stable top-down merge sort of `count` elements of `size` bytes; when
// its scratch buffer cannot be had it falls back to qsort.
void stable_sort(void* array, size_t count, size_t size, int (*compare)(const void*, const void*));
// Recomputes `coord_tol` from the current surface's extents (or the pending
// breaklines); 0.
int coord_tolerance();
// Sorts csrf's points by pt_compare_yx and drops points at the place of an
// earlier one, remapping breakline vertex indices to the kept point; 0, or
// 1 on failure.
int pts_sort_dedupe();
// Node marks from the breakline lists: each breakline end adds 1 to its
// point's mark, each interior vertex 2, saturating at 3.
int brk_marks_update();

// Builds csrf's TIN with its breaklines: the pending breaklines cleaned and
// merged in, overlaps cut out, and every breakline segment made an edge;
// 0, or 1 on failure.
int tin_build_brk();
// Pending breaklines: vertices within `coord_tol` of an earlier vertex take
// its place, breaklines of fewer than 2 vertices go, closed ones are closed.
int brk_prepare();
// Appends the pending breaklines to csrf as points and vertex lists and
// merges points at one place; 0, or 1 when out of memory.
int brk_merge_input();
// Cuts collinear overlaps of breakline segments out of one of them; the
// number of overlaps found.
int brk_find_overlaps();
// Re-triangulates, inserting points where breakline segments are crossed by
// edges, until every segment is an edge or the pass limit is reached; 0, or
// -1 when no TIN could be built.
int brk_densify();
// Where breaklines (the surface's and the pending ones, numbered from 1 in
// that order) cross or touch at different heights, one line each (the
// first five, and how many more); empty when none do.
std::string brk_crossing_heights(const surf* s, const std::vector<lf_pending_brk>& pending);
// Replaces the pending breaklines by copies of the surface's breaklines; 0.
int brk_from_surface(const surf* s);
// Where the TIN edge h_edge-m_edge crosses the breakline segment from h of
// unit direction (ux, uy), length `length` and z rise `dz`; false when it
// does not cross strictly inside both.
bool edge_cross_brk(const lf_point& h_edge, const lf_point& m_edge, const lf_point& h, double ux, double uy,
    double length, double dz, lf_point& crossing);
// With `triwatch` on, hides every triangle of `s` with a side longer than
// `maxside`; a surface of stored faces is left as it is.
void tin_trim_long(surf* s);
// Shows every triangle of every surface again.
void tin_trim_reset();
