// Surface statistics: minimum and maximum slope, plan and surface area and
// the volumes above and below elevation 0, of a surface's TIN and of its
// grid, kept in the surface's statistics block. Figures once computed stay
// until their plan area is reset to 0.
#pragma once

// Computes the missing figures of the current surface and of its gridded
// TIN, at every size.
void surface_statistics();
// Entries 0 to 5 of the current surface's TIN; entries 6 to 11 of its grid.
void tin_statistics();
void grid_statistics();
double len3(double dx, double dy, double dz);
