// The one conversion of a length between the ground and the grid, which
// every tool goes through: a length on the ground (typed, measured, a
// station counted along a line) lies on the grid times the combined scale
// factor, and a length taken from grid coordinates is shown on the ground
// divided by it (the factor is 1 while its option is off;
// cogo_get_scale_factor). An area goes by the square of the factor. The
// no-value mark passes through unchanged.
#pragma once

double cogo_ground_to_grid(double ground);
double cogo_grid_to_ground(double grid);
double cogo_grid_area_to_ground(double gridArea);
