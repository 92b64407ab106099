// The surface library: the points each named surface is built from. This is
// the share the point database reaches today (adding a stored point to the
// current surface), over the library's registry of surfaces; the surfaces
// subsystem completes it with triangulation, contours and the surfaces'
// files.
#pragma once

#include <cstddef>

// Adds one point to the named surface (made empty on first use, its name
// upper-cased as the registry keeps names); 1, or 0 for a missing name or
// when memory runs out.
int lf_add_point_to_surface(const char* name, double east, double north, double elevation);
// The number of points of the named surface (0 for an unknown one), and
// point `index` of it: 1 and its coordinates, or 0 outside the surface.
// Names are compared without regard to case.
size_t lf_surface_point_count(const char* name);
int lf_get_surface_point(const char* name, size_t index, double* east, double* north, double* elevation);
// Forgets every surface.
void lf_clear_surfaces();
