// Preparing the points of the current surface for its TIN: the library's
// point order, the coordinate tolerance, and sorting with duplicate removal
// that keeps breakline vertex indices and node marks consistent.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstddef>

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
