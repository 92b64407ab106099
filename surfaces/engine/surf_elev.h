// Elevation at a plan position on the current surface, and the per-point
// lowest-neighbour array that the look-ups and the breakline enforcement
// share; every switch of the current surface and every free of a surface
// discards the array.
#pragma once

// Builds the lowest-neighbour array of csrf's TIN: for each point the
// smallest number in its lower-neighbour list (its own number when the list
// is empty).
void tin_lowest_neighbours();
// Drops the lowest-neighbour array.
void tin_lowest_neighbours_free();
