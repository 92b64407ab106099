// The surface record and the registry of the surface library. Every surface
// the library knows is one `surf`; the registry is a static root record "."
// heading a singly linked list of named surfaces, and exactly one surface is
// current (`csrf`). The record's field order and widths are also its file
// form, so they stay as declared.
//
// The library's state is process-global and used from the main thread only.
#pragma once

#include <cstdint>
#include <cstring>

// The library's no-value float (bit pattern 0xFF000000): grid cells without
// a value and the minimum z of an empty extent.
inline float lf_nodata_float()
{
    const uint32_t bits = 0xFF000000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
#define NODATA_F (lf_nodata_float())

// One point: x east, y north, z elevation.
struct lf_point {
    double x;
    double y;
    double z;
};

// Slopes of a TIN node (16 bytes in the surface file).
struct lf_der {
    float zx;
    float zy;
    int16_t zz;
    int16_t zxx;
    int16_t zxy;
    int16_t zyy;
};

// Twelve floats: slopes (degrees), plan and surface areas, positive and
// negative volumes of the TIN, then the same six of the grid. A planarea of
// 0 marks its group as not computed yet.
struct lf_stat {
    float mnslope;
    float mxslope;
    float planarea;
    float surfarea;
    float pvolume;
    float nvolume;
    float g_mnslope;
    float g_mxslope;
    float g_planarea;
    float g_surfarea;
    float g_pvolume;
    float g_nvolume;
};

// One triangle's record: its position in `line`, its visibility bits and a
// reference to owner data.
struct lf_own {
    int32_t tri;
    uint32_t flag;
    uint32_t odat;
};

struct lf_xy_double {
    double x;
    double y;
};

struct lf_xy_int {
    int32_t x;
    int32_t y;
};

struct surf {
    char* name; // upper case, 1 to 31 characters; null for the root
    char* desc;
    char* layer;
    uint32_t flags;
    lf_point min;
    lf_point max;
    lf_point gmin;
    lf_point gmax;
    uint32_t npi;
    uint32_t np;
    uint32_t nt;
    lf_xy_double cellsize;
    lf_xy_int cellcnt;
    lf_point* point;
    uint32_t* seq;
    uint32_t* linex;
    uint32_t* line;
    unsigned char* bmap;
    uint32_t nbp;
    uint32_t* bline;
    uint32_t nb;
    uint32_t* blinex;
    lf_der* der;
    float* grid;
    lf_stat* stat;
    void* ops;
    lf_own* own;
    void* odat;
    surf* tgrid;
    surf* nxtprt;
    surf* next; // registry link, not owned
    // Where stored faces give a plan position more than one height (a
    // wall, a kerb, a point stored twice): each triangle record's own
    // corner heights, three a record (its apex, then the two nodes of its
    // pair); null otherwise. A surface file keeps them in a block of its
    // own that older readers pass over.
    double* face_z;
};

// Flag bits of surf::flags.
enum : uint32_t {
    SURF_GRID_STD = 0x00000001u,
    SURF_GRID_KRIGE = 0x00000002u,
    SURF_GRID_TREND = 0x00000004u,
    SURF_GRID_FITTED = 0x00000010u,
    SURF_LONG_MARKS = 0x00000020u,
    SURF_CHANGED = 0x00001000u,
    SURF_TGRID_CURRENT = 0x00002000u,
    SURF_OWN_VISIBILITY = 0x00004000u,
    // The TIN is the faces a file stored (hull triangles that are no face
    // hidden): it is never triangulated again, and each face is its plane.
    SURF_FACES_KEPT = 0x00008000u,
    SURF_SAVE_MARKS = 0xF0000000u,
};

// Characters kept of the name last made current.
constexpr int LF_CURNAME_KEPT = 25;

extern surf surf_root;
extern surf* csrf;

surf* surf_find(const char* name);
surf* surf_find_prev(const char* name);
// Makes a surface current: the name given (null: the current name), or with
// `ask` the answer to a prompt. The name is upper-cased before the look-up.
// 0, or -1 when cancelled or not found.
int surf_set_current(const char* name, int ask);
const char* surf_name_ok(const char* name);
void surf_free(surf* s);
void surf_free_derived(surf* s);
int surf_copy(surf* destination, const surf* source, const char* name);
// Gives `destination` what surf_copy would, then empties `source` as
// surf_free would (its registry link kept), without copying the arrays: they
// change hands. 0 when the name cannot be had (nothing moved).
int surf_move(surf* destination, surf* source, const char* name);
void surf_extents(surf* s);
// The grid's height range and the changed mark: the part of surf_extents
// that does not depend on the points.
void surf_grid_extents(surf* s);
// Takes `p` into the extents: the first point of an empty surface sets all
// six; a value below a minimum moves it, else one above the maximum.
void surf_extents_widen(surf* s, const lf_point& p, bool first);
uint32_t surf_file_size(const surf* s);
void surf_strip(surf* s, uint16_t mask);
surf* surf_insert(surf* copy, const char* name);
void surf_unlink(surf* s);
void surf_replace_named(const char* name);
int dup_block(void** destination, const void* source, size_t size);

// The grid's node count, (cellcnt.x+1) x (cellcnt.y+1); 0 without a grid.
size_t surf_grid_nodes(const surf* s);
// Frees every named surface and empties the root (library start).
void surf_registry_reset();
