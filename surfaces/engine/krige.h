// The kriging grid: every grid node in a TIN triangle estimated by ordinary
// kriging from the points within `rings` rings of TIN neighbours of that
// triangle, the system solved once per triangle.
#pragma once

#include <cstdint>
#include <vector>

// Fills csrf's grid by kriging; leaves it without a grid on failure.
void krige_grid();
// γ(h) of the current variogram model.
double variogram(double h);
// Sets the model's derived parameter from `range`, `sill` and `nugget`.
void variogram_prepare();
// Every point's TIN neighbours, lower and higher; false (after message 16)
// when the surface has no points.
bool full_neighbours(std::vector<std::vector<uint32_t>>& lists);
// Inverts in place the symmetric matrix held as its packed lower triangle
// (row i holds i + 1 entries); answers its determinant, 0 when a pivot is
// zero or denormal.
double krige_solve(double* matrix, int size);
