// The surface library's entry points for the five settings the program
// shows (contour interval, grid size, gridded TIN, maximum TIN side,
// minimum elevation), the whole-surface and boundary volumes, and the
// surface information. Every setter writes the library's "lf.qcf" at once;
// the volume and information calls select their surfaces by name.
#pragma once

#include "platform/base/CString.h"

double lf_get_contour_interval();
// At least 0.001 is kept and written; a smaller value is refused with a
// warning. Below -998 the surfaces are listed first.
void lf_set_contour_interval(double interval);
// The x grid size; x and y that differ are warned about and made equal.
double lf_get_grid_size();
// 0 written, 1 not.
int lf_set_grid_size(double size);
int lf_get_gridded_tin();
// The previous state: 1 on, 0 off.
int lf_set_gridded_tin(int on);
// The maximum side when the limit is on, else 0.0.
double lf_get_max_tin_side();
void lf_set_max_tin_side(double side);
double lf_get_min_elevation();
int lf_set_min_elevation(double elevation);

// Volumes: 1 when the run ran to its end; 0 after a message saying why.
// Outputs may be null.
int lf_volume_surfaces(const char* firstName, const char* secondName, double datum, double* positive,
    double* negative, double* net, double* thickness, double* area);
int lf_volume_area_begin(const char* firstName, const char* secondName, double datum);
int lf_volume_area_add(double northing, double easting, double elevation);
int lf_volume_area_compute(double* positive, double* negative, double* net, double* thickness, double* area);
int lf_volume_area_end();
// The vertices the next area volume is computed from (x east, y north, z).
int lf_volume_area_count();

// The six statistics of lf_surface_info, in their order.
struct lf_surface_stats {
    float minSlope;
    float maxSlope;
    float planArea;
    float surfaceArea;
    float positiveVolume;
    float negativeVolume;
};

// Extents, counts, statistics, description and surface-file size of the
// named surface; 1, or 0 when it is not available.
int lf_surface_info(const char* name, double* minX, double* minY, double* minZ, double* maxX, double* maxY,
    double* maxZ, long* points, long* breaklines, long* triangles, lf_surface_stats* stats,
    CString* description, long* size);
