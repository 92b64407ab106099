/*
 * Keeps three heights per triangle record in `face_z`, indexed by record times three plus corner,
 * so neighbouring triangles can meet at a node at different heights. Reading falls back to the
 * nodes' heights. Setting replaces the whole array, then widens the surface's height range.
 */
#include "surfaces/engine/tin_face_heights.h"

#include "surfaces/engine/surf_elev.h"

#include <algorithm>
#include <cstdlib>

void tin_triangle_corners(const surf* s, uint32_t apex, uint32_t position, lf_point corner[3])
{
    corner[0] = s->point[apex];
    corner[1] = s->point[s->line[position - 1]];
    corner[2] = s->point[s->line[position]];
    if (s->face_z == nullptr || s->own == nullptr)
        return;
    // Plan positions stay the nodes'; with no record found, so do the heights.
    const uint32_t t = tin_triangle_record(s, apex, position);
    if (t == UINT32_MAX)
        return;
    for (int j = 0; j < 3; ++j)
        corner[j].z = s->face_z[size_t(t) * 3 + size_t(j)];
}

double tin_triangle_corner_z(const surf* s, uint32_t apex, uint32_t position, int j)
{
    lf_point corner[3];
    tin_triangle_corners(s, apex, position, corner);
    return corner[j].z;
}

std::vector<double> tin_face_heights_get(const surf* s)
{
    std::vector<double> heights;
    if (s->linex == nullptr || s->line == nullptr)
        return heights;
    heights.reserve(size_t(s->nt) * 3);
    // A node's list of n neighbours gives n - 1 triangles: with entries 4 to 6, k runs over 5 and
    // 6.
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k) {
            lf_point corner[3];
            tin_triangle_corners(s, i, k, corner);
            for (const lf_point& c : corner)
                heights.push_back(c.z);
        }
    return heights;
}

bool tin_face_heights_set(surf* s, const std::vector<double>& heights)
{
    std::free(s->face_z);
    s->face_z = nullptr;
    // The old heights are already gone here, so a missing TIN or a wrong count leaves the surface
    // on node heights and still answers true.
    if (s->linex == nullptr || s->line == nullptr || s->own == nullptr || heights.size() != size_t(s->nt) * 3)
        return true;
    // Only a surface whose triangles differ from their nodes keeps them.
    bool own = false;
    // Counts triangles in the same walk as `tin_face_heights_get`, so its result can be passed
    // back unchanged.
    size_t t = 0;
    for (uint32_t i = 1; i < s->np && !own; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i] && !own; ++k, ++t) {
            const uint32_t nodes[3] = { i, s->line[k - 1], s->line[k] };
            // The comparison is exact; one differing corner keeps the heights of all triangles.
            for (int j = 0; j < 3; ++j)
                own = own || heights[t * 3 + size_t(j)] != s->point[nodes[j]].z;
        }
    if (!own)
        return true;
    s->face_z = static_cast<double*>(std::malloc(sizeof(double) * heights.size()));
    if (s->face_z == nullptr)
        return false;
    std::copy(heights.begin(), heights.end(), s->face_z);
    tin_face_heights_extents(s);
    return true;
}

void tin_face_heights_extents(surf* s)
{
    if (s->face_z == nullptr)
        return;
    // Only widens the range, so dropping heights later does not narrow it.
    for (size_t k = 0; k < size_t(s->nt) * 3; ++k) {
        const double z = s->face_z[k];
        if (z < s->min.z)
            s->min.z = z;
        if (z > s->max.z)
            s->max.z = z;
    }
}
