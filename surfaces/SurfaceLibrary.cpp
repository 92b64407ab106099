/*
 * Stores points by surface name over a registry of surfaces. Adding a point finds the surface or
 * inserts an empty one, makes room in its array, then writes the point and marks the surface
 * changed. The readers look the name up afresh on each call and keep no pointer between calls.
 */
#include "surfaces/SurfaceLibrary.h"

#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_surf.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const surf* FindNamed(const char* name)
{
    if (name == nullptr || std::strcmp(name, ".") == 0)
        return nullptr;
    return surf_find(name);
}

// The point array holds 16 points, then grows by doubling: a new block is
// needed when the count is 0, or 16 or more and a power of two.
bool GrowPoints(surf* s)
{
    // No capacity is stored: it is inferred from the count, so code that fills a point array must
    // allocate in the same steps. Counts 17 to 31 need nothing; at 32 the block grows to 64.
    const uint32_t count = s->npi;
    const bool full = count == 0 || (count >= 16 && (count & (count - 1)) == 0);
    if (!full)
        return true;
    const size_t capacity = count == 0 ? 16 : static_cast<size_t>(count) * 2;
    // The result goes to its own pointer because a failed realloc leaves the old block alive,
    // still owned by the surface.
    void* grown = std::realloc(s->point, capacity * sizeof(lf_point));
    if (grown == nullptr)
        return false;
    s->point = static_cast<lf_point*>(grown);
    return true;
}

} // namespace

int lf_add_point_to_surface(const char* name, double east, double north, double elevation)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0)
        return 0;
    surf* s = surf_find(name);
    if (s == nullptr) {
        std::string upper = name;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        surf made {};
        made.name = strdup(upper.c_str());
        if (made.name == nullptr || (s = surf_insert(&made, upper.c_str())) == nullptr) {
            surf_free(&made);
            lf_no_memory();
            return 0;
        }
    }
    // If this fails, a surface made just above stays registered with no points.
    if (!GrowPoints(s)) {
        lf_no_memory();
        return 0;
    }
    s->point[s->npi++] = { east, north, elevation };
    s->flags |= SURF_CHANGED;
    return 1;
}

size_t lf_surface_point_count(const char* name)
{
    const surf* s = FindNamed(name);
    return s != nullptr ? s->npi : 0;
}

int lf_get_surface_point(const char* name, size_t index, double* east, double* north, double* elevation)
{
    const surf* s = FindNamed(name);
    if (s == nullptr || index >= s->npi)
        return 0;
    const lf_point& p = s->point[index];
    if (east != nullptr)
        *east = p.x;
    if (north != nullptr)
        *north = p.y;
    if (elevation != nullptr)
        *elevation = p.z;
    return 1;
}

void lf_clear_surfaces()
{
    surf_registry_reset();
}
