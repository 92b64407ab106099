// The surface library's entry points for putting data into a named surface
// and getting it out: points and breakline vertices fed in blocks, one more
// point for a built surface, the elevation at a plan position, the vertex,
// face and colour arrays from which the map draws a TIN as a shell, and the
// contour lines drawn into the map or written into a DXF file. Each entry
// point makes its surface current first and leaves it current.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Block capacities of the feeders (below 1: 100 points, 1000 vertices).
extern int lf_point_block;
extern int lf_breakline_block;

// Points into the surface `name`, handed over to it a block at a time.
int lf_begin_points(const char* name);
int lf_add_point(double x, double y, double z);
int lf_end_points();
// Breakline vertices (code 1 starts a breakline) into the surface `name`;
// a breakline is never split between two blocks. lf_add_breakline_vertex
// answers 1 when a block was handed over.
int lf_begin_breaklines(const char* name);
int lf_add_breakline_vertex(int code, double x, double y, double z);
int lf_end_breaklines();
// The stored faces of the surface `name`, whose points are in: a table of
// `placeCount` corner positions (x, y a place), three numbers into it a
// face (each corner is the surface's point at that place), and a hidden
// mark a face (null: none hidden). With `heights` (the height of each
// place), faces that name one plan position at two heights (a wall, a
// kerb) each keep their own. The faces become the surface's triangles; 1,
// or 0 when the surface is not available or no TIN could be built.
int lf_set_faces(const char* name, long placeCount, const double* places, long count, const uint32_t* corners,
    const unsigned char* hidden, const double* heights = nullptr);
// One more point for the surface, leaving the block capacity as it was.
int lf_add_single_point(const char* name, double x, double y, double z);

// The elevation of the surface at (x, y): 1 with `z` set when the position
// lies on it; 0 with z 0.0 outside it; 0 with `z` untouched when the
// surface is not available (a name that is neither loaded nor announced is
// reported once).
int lf_elevation_at(const char* name, double x, double y, double* z);

// Builds the display arrays of the surface: its TIN, or with the gridded
// TIN switch on its gridded TIN. 1, or 0 when it is not available.
int lf_build_display_shell(const char* name);
int lf_build_tin_shell(const char* name);
int lf_build_gridded_tin_shell(const char* name);
// The arrays of the last build, owned by the library until the next one:
// x, y, z per vertex; 3 and three vertex numbers per face; a colour per
// face.
void lf_get_shell_arrays(int* vertexCount, const float** vertices, int* faceListLength, const int** faceList);
// Hands the vertices and the face list of the last build over to the caller
// (the map keeps them) instead of their copies; the library then holds none.
// The face colours stay.
void lf_take_shell_arrays(std::vector<float>& vertices, std::vector<int32_t>& faceList);
void lf_get_face_colours(int* colourCount, const int** colours);

// Where contours go with output switch 1: the open file and the DXF texts
// of a polyline's head (its elevation), end and vertices (x, y, z).
void lf_set_dxf_contour_output(FILE* file, const char* headFormat, const char* endText, const char* vertexFormat);
// Contours of the surface (`closedPolygons` closes grid contours along the
// valued area's edge): switch 0 into the map's open drawing segment, less
// the origin; 1 into the DXF output. 1, or 0 when the surface is not
// available or the DXF output could not be written.
int lf_draw_contours(const char* name, int closedPolygons, double originX, double originY, double originZ,
    int outputSwitch);
