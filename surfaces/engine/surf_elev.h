// Elevation at a plan position on the current surface: the TIN (linear or
// blended with the nodes' slopes), the grid (orders 0 to 4) or the gridded
// TIN, as the `drbase` setting says. Also the per-point lowest-neighbour
// array that the look-ups and the breakline enforcement share; every switch
// of the current surface and every free of a surface discards it.
#pragma once

#include "surfaces/engine/lf_surf.h"

// Sets point->z (`meshbase` when nothing is found); true when the position
// lies on the current surface.
bool surf_elev_at(lf_point* point);
bool drapetin(lf_point* point);
bool grid_elev_at(lf_point* point);
// The heights at `x`, a position on the edge a-b of csrf's TIN, of the two
// shown triangles beside the edge: `before` the one on the side of `from`,
// `after` the other's (at a wall they differ). False unless both sides
// have one.
bool tin_edge_sides(uint32_t a, uint32_t b, const lf_point& x, const lf_point& from, double* before, double* after);
// Whether `query` lies in triangle (apex, line[position - 1],
// line[position]) of csrf, edges included; the triangle is kept for
// tin_triangle_interp.
bool tin_point_in_triangle(uint32_t apex, uint32_t position, const lf_point* query);
// The record (in `own`, which must exist) of the triangle ending at
// `position` of node `apex`, or UINT32_MAX when it has none.
uint32_t tin_triangle_record(const surf* s, uint32_t apex, uint32_t position);
// Whether that triangle is hidden (flag bit 1 of its record).
bool tin_triangle_hidden(const surf* s, uint32_t apex, uint32_t position);
// The elevation in the last triangle found, by `dorder` and `border`.
double tin_triangle_interp();
// Builds the lowest-neighbour array of csrf's TIN: for each point the
// smallest number in its lower-neighbour list (its own number when the list
// is empty).
void tin_lowest_neighbours();
// Drops the lowest-neighbour array.
void tin_lowest_neighbours_free();
// Forgets that the missing TIN or grid of `s` was shown (its parts were
// rebuilt or it was freed).
void surf_elev_forget(const surf* s);
