// The triangles a surface's TIN shows (those its visibility does not hide)
// as faces, and a triangle as its corners' plan positions in sorted order,
// which names it whatever corner it starts from.
#pragma once

#include "FaceCorners.h"

#include "surfaces/engine/lf_globals.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using PlanTriangle = std::array<std::pair<double, double>, 3>;

inline PlanTriangle PlanTriangleOf(const Corner& a, const Corner& b, const Corner& c)
{
    PlanTriangle key { { { a.x, a.y }, { b.x, b.y }, { c.x, c.y } } };
    std::sort(key.begin(), key.end());
    return key;
}

inline std::vector<Face> ShownFacesOf(const surf* s)
{
    std::vector<Face> shown;
    uint32_t t = 0;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k, ++t) {
            if (s->own != nullptr && (s->own[t].flag & 1u) != 0)
                continue;
            const lf_point& a = s->point[i];
            const lf_point& b = s->point[s->line[k - 1]];
            const lf_point& c = s->point[s->line[k]];
            shown.push_back({ Corner { a.x, a.y, a.z }, Corner { b.x, b.y, b.z }, Corner { c.x, c.y, c.z } });
        }
    return shown;
}
