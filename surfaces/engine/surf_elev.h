// Elevation at a plan position on the current surface. What stands so far
// is the per-point lowest-neighbour array that the look-ups build for
// `csrf`, which every switch of the current surface and every free of a
// surface discards.
#pragma once

// Drops the lowest-neighbour array.
void tin_lowest_neighbours_free();
