// The TIN build with breaklines on fuzzed coordinates: points and breaklines
// of any values (NaN, infinities, 1e300, survey-sized offsets, repeats,
// collinear runs) either fail with a message or give a valid triangulation
// of their hull in which every breakline piece is an edge.
// Input: a flag byte (bit 0: survey offset, bit 1: raw doubles), a point
// count, the points, then breaklines (vertex count, closed flag, vertices).
// fuzz-options: -max_len=2048
#include "FuzzSupport.h"
#include "TinFuzzSupport.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_predicates.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

bool TinFuzzIsEdge(const surf* s, uint32_t a, uint32_t b)
{
    if (a == b)
        return true;
    const uint32_t high = std::max(a, b), low = std::min(a, b);
    for (uint32_t k = s->linex[high - 1]; k < s->linex[high]; ++k)
        if (s->line[k] == low)
            return true;
    return false;
}

void TinFuzzCheck(const surf* s)
{
    TinFuzzCheckTriangulation(s, [](uint32_t, uint32_t) {});
    // The pass limit may end enforcement with segments still crossed.
    if (lf_state.densify_cut_short)
        return;
    const double tol2 = lf_state.brk_tol * lf_state.brk_tol;
    for (uint32_t b = 0; b < s->nb; ++b) {
        const uint32_t end = b + 1 < s->nb ? s->blinex[b + 1] : s->nbp;
        for (uint32_t k = s->blinex[b]; k + 1 < end; ++k) {
            const lf_point& p = s->point[s->bline[k]];
            const lf_point& q = s->point[s->bline[k + 1]];
            const double length2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
            if (length2 > 4 * tol2 && !TinFuzzIsEdge(s, s->bline[k], s->bline[k + 1]))
                kwfuzz::Fail("a breakline piece is not an edge");
        }
    }
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(tin_fuzz)(const uint8_t* data, size_t size)
{
    static const bool quiet = (kwfuzz::QuietMessageBoxes(), true);
    (void)quiet;
    FuzzedDataProvider in(data, size);
    bool raw = false;
    double offset = 0;
    const std::vector<lf_point> points = TinFuzzPoints(in, 64, 0.25, raw, offset);
    lf_opt = lf_options {};
    lf_opt.autocycles = 30;
    TinFuzzUseRoot(points);
    while (in.remaining_bytes() > 0 && lf_state.pending_brk.size() < 8) {
        lf_pending_brk line { in.ConsumeBool() ? 1 : 0, {} };
        const int vertices = in.ConsumeIntegralInRange<int>(0, 6);
        for (int k = 0; k < vertices && in.remaining_bytes() > 0; ++k) {
            const double x = TinFuzzCoordinate(in, raw, offset, 64, 0.25);
            const double y = TinFuzzCoordinate(in, raw, offset, 64, 0.25);
            line.vertex.push_back({ x, y, 5.0 });
        }
        lf_state.pending_brk.push_back(line);
    }
    if (tin_build_brk() == 0 && surf_root.np >= 3)
        TinFuzzCheck(&surf_root);
    lf_state.pending_brk.clear();
    surf_free(&surf_root);
    surf_root = surf {};
    lf_state.lowest_neighbour.clear();
    return 0;
}
