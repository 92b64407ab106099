// The heights a TIN's triangles hold of their own. Stored faces may give
// one plan position more than one height (a wall or a kerb: the faces on
// its two sides meet in plan but not in height, and the vertical face
// between them has no plan area). The TIN keeps one node at the position;
// each triangle keeps its own corner heights (`surf::face_z`), so every
// face is its file's plane and the vertical faces add nothing. On such a
// line two triangles hold a position: an elevation there is the higher.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstdint>
#include <vector>

// The corners of the triangle ending at `position` of node `apex` (apex,
// line[position - 1], line[position]), with the triangle's own heights.
void tin_triangle_corners(const surf* s, uint32_t apex, uint32_t position, lf_point corner[3]);
// The same triangle's height at its corner `j` (0 the apex).
double tin_triangle_corner_z(const surf* s, uint32_t apex, uint32_t position, int j);
// Sets the triangles' own heights from `heights` (three a record, in the
// records' order), or drops them when every one is its node's height.
// False when memory ran out (the heights then dropped).
bool tin_face_heights_set(surf* s, const std::vector<double>& heights);
// Each record's three heights as the triangles hold them now (the nodes'
// heights where the surface keeps none of its own).
std::vector<double> tin_face_heights_get(const surf* s);
// Widens the surface's height range over the triangles' own heights.
void tin_face_heights_extents(surf* s);
