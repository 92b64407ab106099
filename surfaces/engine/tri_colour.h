// Triangle colouring: the colour method chosen by the `howcolor` and
// `slmeth` settings, the value of a TIN triangle by that method (elevation,
// slope, aspect, lighting, cast shadows) and its colour through the colour
// classes of the current colour list.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstdint>

// Sets the colour method number from the `howcolor` text: 0 none, 1
// elevation, 2 slope, 3 slope in the unit of `slmeth`, 4 aspect, 5 to 7
// lighting and other-surface methods, 8 shadows.
void colour_method_from_name();
int colour_method();

// The class index (1 to 255) of a value against the value range `cminv`
// to `cmaxv` in `ncolors` equal classes from `startcol`.
int class_of_value(double value);
// The colour of the current surface's triangle made by node `node` and the
// two entries of its neighbour list that end at `position`; -1 with no
// colour method, 0 for a triangle that gets no colour.
int tri_colour(uint32_t node, uint32_t position);
// Colour by another surface's elevation: no surface is named for it here,
// so always 0.
int surface_colour_at(const lf_point* point);
// The shadow search: whether the slope line from `start` in the plan
// direction (dx, dy), rising by `rise` (side 2) or falling by `fall` (side
// 1) per unit of plan length, meets the current surface before the ray
// leaves the TIN's hull; side 3 rises when the surface lies above the
// start. The meeting point goes to `hit`.
bool ray_hits_surface(const lf_point& start, double dx, double dy, double rise, double fall, lf_point* hit,
    int side, double step);
// Starts the colour legend when `uselegend` is on: it asks the emulated
// input for its corners, which answers nothing, so nothing is drawn.
void colour_legend_start();
