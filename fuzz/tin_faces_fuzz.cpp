// A TIN built from stored faces on fuzzed points and faces: points of any
// values (repeats, collinear runs, survey-sized offsets, raw doubles), faces
// naming any of them in either turn, repeated, overlapping, flat or hidden.
// The build fails with a message or gives a valid triangulation (every
// triangle counter-clockwise, no edge used twice the same way, the hull
// covered) of the points it was given, no point added, in which the faces
// kept and shown are exactly the shown triangles, each one of the faces.
// Input: a flag byte (bit 0: survey offset, bit 1: raw doubles), a point
// count, the points, then faces (three point numbers and a hidden flag).
// fuzz-options: -max_len=2048
#include "FuzzSupport.h"
#include "TinFuzzSupport.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_faces.h"
#include "surfaces/engine/tin_predicates.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using TinFacesFuzzKey = std::array<std::pair<double, double>, 3>;

TinFacesFuzzKey TinFacesFuzzSorted(const lf_point& a, const lf_point& b, const lf_point& c)
{
    TinFacesFuzzKey key { std::pair { a.x, a.y }, std::pair { b.x, b.y }, std::pair { c.x, c.y } };
    std::sort(key.begin(), key.end());
    return key;
}

void TinFacesFuzzCheck(const surf* s, size_t given, const std::set<TinFacesFuzzKey>& faces, const lf_face_report& report)
{
    if (s->linex == nullptr || s->own == nullptr)
        kwfuzz::Fail("a build that succeeded left no TIN");
    if (s->np > given)
        kwfuzz::Fail("the TIN holds points it was not given");
    size_t shown = 0;
    TinFuzzCheckTriangulation(s, [&](uint32_t i, uint32_t k) {
        if (tin_triangle_hidden(s, i, k))
            return;
        ++shown;
        const lf_point* p = s->point;
        if (!faces.count(TinFacesFuzzSorted(p[i], p[s->line[k - 1]], p[s->line[k]])))
            kwfuzz::Fail("a shown triangle is none of the faces");
    });
    if (shown != report.kept)
        kwfuzz::Fail("the faces kept are not the triangles shown");
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(tin_faces_fuzz)(const uint8_t* data, size_t size)
{
    static const bool quiet = (kwfuzz::QuietMessageBoxes(), true);
    (void)quiet;
    FuzzedDataProvider in(data, size);
    bool raw = false;
    double offset = 0;
    const std::vector<lf_point> points = TinFuzzPoints(in, 16, 0.5, raw, offset);
    std::vector<lf_face> faces;
    std::set<TinFacesFuzzKey> shown_faces;
    while (!points.empty() && in.remaining_bytes() > 0 && faces.size() < 200) {
        lf_face face {};
        for (lf_point& corner : face.corner)
            corner = points[in.ConsumeIntegralInRange<size_t>(0, points.size() - 1)];
        face.hidden = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        faces.push_back(face);
        if (!face.hidden)
            shown_faces.insert(TinFacesFuzzSorted(face.corner[0], face.corner[1], face.corner[2]));
    }
    lf_opt = lf_options {};
    TinFuzzUseRoot(points);
    lf_face_report report;
    if (tin_build_faces(faces.data(), faces.size(), &report) == 0 && surf_root.np >= 3) {
        TinFacesFuzzCheck(&surf_root, points.size(), shown_faces, report);
        // An elevation at a face's centroid stays in its triangle's range.
        lf_opt.dorder = 2;
        for (const lf_face& f : faces) {
            lf_point at { (f.corner[0].x + f.corner[1].x + f.corner[2].x) / 3,
                (f.corner[0].y + f.corner[1].y + f.corner[2].y) / 3, 0 };
            if (!surf_elev_at(&at))
                continue;
            double low = HUGE_VAL, high = -HUGE_VAL;
            for (uint32_t node : lf_state.tri_node) {
                low = std::min(low, surf_root.point[node].z);
                high = std::max(high, surf_root.point[node].z);
            }
            if (!(at.z >= low && at.z <= high))
                kwfuzz::Fail("an elevation outside its triangle's range");
        }
    }
    surf_free(&surf_root);
    surf_root = surf {};
    lf_state = lf_engine_state();
    return 0;
}
