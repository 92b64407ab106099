// Contour lines of the current surface as polylines through the pen: of
// the grid (marching squares, with the library's saddle rule), of the TIN
// or of the gridded TIN, at levels from the contour interval or from a
// level file, coloured by the contour colour settings.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <vector>

// Contours the current surface by `method` (0 TIN, 1 grid, 2 gridded TIN,
// 3 automatic) in pen mode 2. `closed` closes grid contours into polygons
// along the edge of the grid's valued area, round the part at or above
// their level.
void contour_output(int closed, int method);
// Sets closed-polygon mode for `grid_contour_level` called on its own
// (`contour_output` sets it for its run and clears it after).
void contour_closed_polygons(bool on);
// The levels for the z range [low, high], and their colours (0: the pen's
// colour), by the settings; false after a message when there are none.
bool contour_levels(double low, double high, std::vector<double>& levels, std::vector<int>& colours);
// Traces every contour of one level through the grid, and through the TIN.
void grid_contour_level(double level);
void tin_contour_level(const surf* s, double level);
