// Drawing the current surface's TIN: temporary vectors, line entities or a
// polyface mesh through the host emulation, or, for the program's own 3D
// view, a face list and a colour list that the program draws as a shell.
// Every triangle is coloured by the colour method; hidden triangles and
// triangles of colour 0 are left out.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <array>
#include <cstdint>
#include <vector>

// A list that the drawing appends to: `used` entries of `entries` hold
// data; it grows by 100 entries whenever fewer than 5 are free.
struct lf_int_list {
    std::vector<int32_t> entries;
    size_t used = 0;
};
// The face list (3 and the three node numbers per triangle) and the colour
// list (one colour per face) of the last build.
lf_int_list& tin_face_list();
lf_int_list& tin_colour_list();
// The vertices the face list numbers past the surface's nodes: where a
// triangle's own height at a corner is not its node's (beside a wall), the
// corner is a vertex of its own, numbered from the node count on.
std::vector<lf_point>& tin_face_vertices();

// Drawing mode: 1 temporary vectors, 2 entities (and the face lists).
void tin_draw_mode_set(int mode);
int tin_draw_mode();
// Sets the drawing mode to temporary vectors; RTNORM.
int draw_mode_vectors();
// The library's hidden-bits mask, tested against each triangle record's
// visibility bits. It starts with the bit the library sets on the
// triangles it hides itself (off stored faces, outside a boundary), so
// that what is drawn is what the surface's numbers cover.
constexpr uint32_t kTinHiddenBySurface = 1u;
void tin_hidden_mask_set(uint32_t mask);

// Makes the surface current and draws it: mode 1 vectors, mode 2 faces;
// another mode shows "Error 206LSUBVX".
void tin_show(const char* name, int mode);
// Triangulates the current surface when it has no TIN, then empties the
// face and colour lists and draws it.
void tin_draw_current(const char* kind, const char* edge);
// Draws the TIN as `kind` ("3DFACE", "LINE", "PFACE") with `edge` edges
// ("All": no edge bookkeeping, "Inside": outline edges only, "Breaklines":
// edges joining breakline nodes that are no breakline segment hidden,
// anything else: edges drawn once only with the `avoid` setting); 0.
int tin_draw(const char* kind, const char* edge);
// 1 when nodes a and b both lie on breaklines and a-b is no segment of a
// breakline.
int brk_edge_free(uint32_t a, uint32_t b);
// The current drawing colour: the program draws in its own colours, so
// this does nothing; 0.
int set_colour(int colour);

// The polyface mesh of the current surface as `tin_draw` hands it to the
// host: the vertices used by visible triangles (a corner at a height of
// its own one more), then per face the three vertex numbers (from 1),
// negative for an edge drawn hidden.
struct lf_polyface {
    std::vector<lf_point> vertices;
    std::vector<std::array<int32_t, 3>> faces;
};
lf_polyface tin_polyface(const char* edge);
