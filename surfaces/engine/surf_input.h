// Points and breaklines into a named surface. Input always works on the
// working slot "."; a named surface is copied in and out with COPy, the
// former content of "." kept meanwhile under a temporary name.
#pragma once

#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_surf.h"

#include <cstdint>

// Keeps the working slot's content while a named surface is filled.
extern const char* const LF_INPUT_TEMP_NAME;

// One breakline vertex as handed over (28 bytes, packed): code 1 starts a
// new breakline.
#pragma pack(push, 1)
struct lf_brk_record {
    int32_t code;
    double x;
    double y;
    double z;
};
#pragma pack(pop)
static_assert(sizeof(lf_brk_record) == 28);

// Adds `count` points to the surface `name` (null: asked for, which this
// system does not do, so nothing happens). `replace` empties the surface
// first; `make_current` leaves it current. 0, or nonzero when cancelled or
// refused.
int lf_add_points(const char* name, int replace, int make_current, long count, const lf_point* points);
// The same for breakline vertices, which are triangulated into the surface.
int lf_add_breaklines(const char* name, int replace, int make_current, long count, const lf_brk_record* records);

// Appends an empty pending breakline; 0, or -1 when out of memory.
int pending_brk_start(int flags);
// Transforms and filters a vertex and appends it to the last pending
// breakline; 0, or -1 when out of memory or when no breakline was started.
int pending_brk_vertex(double x, double y, double z);
// Transforms, filters and appends one point to the working slot.
void surf_add_point(const lf_point* point);
// The object coordinate system of an entity from its extrusion direction
// (group 210): a row-major 3 x 3 matrix whose columns are the object axes,
// valid until the next call; null without a usable direction.
const double* ocs_from_extrusion(const cad_resbuf* entity);
