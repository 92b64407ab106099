// Earthwork volumes by the prism method: the difference surface (first
// surface minus second surface, or minus a datum) is built in the root
// surface, and the vertical prisms between its triangles and the zero
// plane are summed, triangles that cross zero split at it and a boundary
// cutting them where it crosses them. Between two surfaces the volume is
// summed over the overlay of both surfaces' faces instead (each face of
// the first cut by the faces of the second it overlaps), where the
// difference is linear on every piece: a difference surface triangulated
// anew from both surfaces' points would not keep either surface's faces.
// A run answers 1 only when it ran to its end; a run that stops answers 0
// and says why.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <string>

// Whole surface: kind 0 (first alone, against 0) for an empty second name
// and a datum of exactly 0, kind 1 (against the datum) for another datum,
// kind 2 against the second surface. The five outputs may be null.
int vol_surface(const char* first_name, const char* second_name, double datum, double* positive,
    double* negative, double* net, double* thickness, double* area);
// Inside one boundary of `count` (x, y, z) vertices, closed by repeating
// the first.
int vol_area(const lf_point* vertices, int count, const char* first_name, const char* second_name,
    double datum, double* positive, double* negative, double* net, double* thickness, double* area);
// The set-up of the work surface: 0, or 1 on failure. Between two
// surfaces a difference surface that cannot be made is no failure: the
// volume is summed over the overlay of their faces.
int vol_setup();
// Set-up and the prism sum without a boundary; 1, or 0 when it stopped.
int vol_run(double* positive, double* negative, double* net, double* thickness, double* area);
// The prism sum over the current (work) surface with an optional boundary;
// 1, or 0 when it stopped.
int vol_tin(const lf_point* boundary, int count, double* positive, double* negative, double* net,
    double* thickness, double* area);
// Why the last run answered 0 (empty after a run that ran to its end).
const std::string& vol_failure();

// Triangle operations on (x, y, z) triples.
lf_point tri_centroid(const lf_point t[3]);
double tri_plan_area(const lf_point t[3]);
// Signed plan area times the mean height.
double tri_prism(const lf_point t[3]);
// Splits at the zero plane into `parts`: 0 (no split), 2 or 3 triangles.
int tri_split_zero(const lf_point t[3], lf_point parts[3][3]);
// Positive (>= 0) and negative (<= 0) volume of one triangle; answers their
// sum. The signed mode gives an unsplit triangle's volume by its sign, the
// unsigned mode by whether all three z are at or above 0.
double prism_volume(const lf_point t[3], bool signed_mode, double* positive, double* negative);
// A cell of four corners (row by row: A, B, C, D) as two triangles along
// its shorter diagonal, in the unsigned mode.
double quad_volume(const lf_point q[4], double* positive, double* negative);

// A value with the "LUPREC" decimals (4 when the host gives none): "%.*e"
// for magnitudes above 1e9 or below 0.001, else "%.*f". `text` holds 340.
void luprec_format(char* text, double value);
// A volume times the volume factor, as luprec_format writes it.
void vol_format(double value, char* text);
