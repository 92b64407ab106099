// The gridded TIN: a lattice of nodes draped on the current surface's TIN,
// with its breakline vertices and hull points, kept as the surface's
// `tgrid` sub-surface.
#pragma once

// Builds the lattice surface of csrf into the work record; 0, or 1.
int gtin_build();
// Builds it and attaches it to csrf as `tgrid` (flag 0x2000).
void gtin_attach();
// Makes the named surface current, attaches its gridded TIN when it has
// none, and draws the gridded TIN's faces.
void gtin_show_faces(const char* name);
