// What the TIN fuzz targets share: their points read from the input, put
// into the root surface, and the check that a TIN is a valid triangulation
// of its points' hull.
#pragma once

#include "FuzzSupport.h"

#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/tin_predicates.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

// A coordinate: a raw double (with `raw`, half the time), else one of the
// `range` steps of `step` either side of the offset.
inline double TinFuzzCoordinate(FuzzedDataProvider& in, bool raw, double offset, int range, double step)
{
    if (raw && in.ConsumeBool())
        return in.ConsumeFloatingPoint<double>();
    return offset + in.ConsumeIntegralInRange<int>(-range, range) * step;
}

// A flag byte (bit 0: a survey-sized offset, bit 1: raw doubles), a point
// count up to 60 and the points, their z whole numbers to 20.
inline std::vector<lf_point> TinFuzzPoints(FuzzedDataProvider& in, int range, double step, bool& raw, double& offset)
{
    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    offset = (flags & 1) ? 500000.0 : 0.0;
    raw = (flags & 2) != 0;
    const int count = in.ConsumeIntegralInRange<int>(0, 60);
    std::vector<lf_point> points;
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const double x = TinFuzzCoordinate(in, raw, offset, range, step);
        const double y = TinFuzzCoordinate(in, raw, offset, range, step);
        points.push_back({ x, y, in.ConsumeIntegralInRange<int>(0, 20) * 1.0 });
    }
    return points;
}

// The root surface, current, holding these points and nothing else.
inline void TinFuzzUseRoot(const std::vector<lf_point>& points)
{
    csrf = &surf_root;
    surf_free(&surf_root);
    surf_root = surf {};
    surf_root.npi = surf_root.np = static_cast<uint32_t>(points.size());
    surf_root.point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * (points.size() + 1)));
    std::copy(points.begin(), points.end(), surf_root.point);
    surf_extents(&surf_root);
}

// Every triangle counter-clockwise, every directed edge used once (no
// triangle overlaps another) and, without holes, 2n - 2 - h triangles, h
// the edges on the boundary; `visit(apex, position)` sees each triangle.
template <class Visit>
void TinFuzzCheckTriangulation(const surf* s, Visit visit)
{
    if (s->linex == nullptr)
        kwfuzz::Fail("a build that succeeded left no TIN");
    std::set<std::pair<uint32_t, uint32_t>> directed;
    uint32_t triangles = 0;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k) {
            const uint32_t a = s->line[k - 1], b = s->line[k];
            if (tin_orient(s->point[i], s->point[a], s->point[b]) <= 0)
                kwfuzz::Fail("a triangle is not counter-clockwise");
            for (auto edge : { std::pair { i, a }, std::pair { a, b }, std::pair { b, i } })
                if (!directed.insert(edge).second)
                    kwfuzz::Fail("two triangles overlap along an edge");
            visit(i, k);
            ++triangles;
        }
    uint32_t boundary = 0;
    for (const auto& [from, to] : directed)
        if (!directed.count({ to, from }))
            ++boundary;
    if (triangles != 2 * s->np - 2 - boundary)
        kwfuzz::Fail("the triangles do not cover the hull");
}
