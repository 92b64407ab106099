// The six figures of a surface's TIN and grid: measured at every size, a
// flat TIN, a plane's slope, area and volume, a vertical face, and a grid
// cell with a corner that has no value.
#include "SurfaceOperandFixture.h"
#include "surfaces/engine/surf_stats.h"

namespace kw_surface_statistics_test {

// Checks the slopes, areas and volumes that surface_statistics stores in a surface's stat, on
// shapes whose figures can be worked out by hand. The function takes no argument and works on
// csrf, so Measure makes the surface current first and then returns a reference into that
// surface's own stat. The shapes come from the fixture's helpers, except the upright face, whose
// point and line arrays are written out directly.
class SurfaceStatisticsTest : public SurfaceOperandFixture {
protected:
    static const lf_stat& Measure(surf* s)
    {
        csrf = s;
        tin_lowest_neighbours_free();
        surface_statistics();
        EXPECT_NE(s->stat, nullptr);
        return *s->stat;
    }
};

TEST_F(SurfaceStatisticsTest, TinsAreMeasuredAtEverySize)
{
    for (size_t total : { 6999u, 7000u }) {
        SCOPED_TRACE(total);
        // Sampled yields four points more than it is asked for, so 6995 and 6996 give the two
        // totals.
        surf* s = AddSurface(total == 6999 ? "SMALL" : "LARGE",
            Sampled(total - 4, 0, 0, 100, 31, [](double x, double) { return x / 10; }));
        ASSERT_EQ(s->np, total);
        const lf_stat& stat = Measure(s);
        // The square is 100 x 100, so 10000 in plan. Heights run from 0 to 10 with a mean of 5,
        // which makes the volume 50000. The slope is atan(0.1), about 5.71 degrees.
        EXPECT_NEAR(stat.planarea, 10000, 0.05);
        EXPECT_NEAR(stat.pvolume, 50000, 0.5);
        EXPECT_NEAR(stat.mnslope, std::atan(0.1) * 57.29577951308232, 1e-3);
        EXPECT_NEAR(stat.mxslope, stat.mnslope, 1e-3);
    }
}

TEST_F(SurfaceStatisticsTest, PlanesAndTheirFigures)
{
    // TILT crosses zero at x = 5. Each half is 5 x 10 with a mean height of 2.5, so 125 lies above
    // and 125 below, the latter kept as a negative figure. RAMP has a mean height of 5 over 100,
    // hence 500.
    struct Case {
        const char* name;
        std::function<double(double, double)> f;
        double slope, surface, positive, negative;
    } cases[] = {
        { "FLAT", [](double, double) { return 0.0; }, 0, 100, 0, 0 },
        { "RAMP", [](double x, double) { return x; }, 45, 100 * std::sqrt(2.0), 500, 0 },
        { "TILT", [](double x, double) { return x - 5; }, 45, 100 * std::sqrt(2.0), 125, -125 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lf_stat& stat = Measure(AddSurface(c.name, Sampled(20, 0, 0, 10, 32, c.f)));
        EXPECT_NEAR(stat.mnslope, c.slope, 1e-4);
        EXPECT_NEAR(stat.mxslope, c.slope, 1e-4);
        EXPECT_NEAR(stat.planarea, 100, 1e-4);
        EXPECT_NEAR(stat.surfarea, c.surface, 1e-3);
        EXPECT_NEAR(stat.pvolume, c.positive, 1e-3);
        EXPECT_NEAR(stat.nvolume, c.negative, 1e-3);
    }
}

TEST_F(SurfaceStatisticsTest, AVerticalFaceHasASlopeOfNinetyDegrees)
{
    // Triangle (2, 0, 1) stands upright over the x axis next to a flat one.
    surf* s = AddSurface("WALL", {}, false);
    const lf_point points[4] = { { 0, 0, 0 }, { 2, 0, 0 }, { 1, 0, 5 }, { 1, 3, 0 } };
    std::free(s->point);
    s->point = static_cast<lf_point*>(std::malloc(sizeof points));
    std::memcpy(s->point, points, sizeof points);
    s->np = s->npi = 4;
    // linex[i] is where point i's entries in line end, and they begin where the previous point's
    // end. Point 2 has entries 1 and 2, its neighbours 0 and 1. Each edge is stored once, under
    // its higher point: 1-0, 2-0, 2-1, 3-0 and 3-1, which close two triangles.
    const uint32_t linex[4] = { 0, 1, 3, 5 };
    const uint32_t line[5] = { 0, 0, 1, 0, 1 };
    s->linex = static_cast<uint32_t*>(std::malloc(sizeof linex));
    s->line = static_cast<uint32_t*>(std::malloc(sizeof line));
    std::memcpy(s->linex, linex, sizeof linex);
    std::memcpy(s->line, line, sizeof line);
    s->nt = 2;
    // The points were replaced by hand, so the extents have to be worked out again before
    // measuring.
    surf_extents(s);
    const lf_stat& stat = Measure(s);
    EXPECT_NEAR(stat.mxslope, 90, 1e-9);
    EXPECT_NEAR(stat.mnslope, 0, 1e-9);
    // Only the flat triangle counts: base 2, height 3, area 3.
    EXPECT_NEAR(stat.planarea, 3, 1e-6) << "the upright face has no plan area";
}

TEST_F(SurfaceStatisticsTest, GridCellsWithAMissingCornerAddNothing)
{
    // Two cells of 2 x 2; the second has a corner without a value.
    surf* s = AddGrid(
        "GRID", 2, 1, 0, 0, 2, [](double x, double y) { return x == 4 && y == 2 ? NODATA_F : 3.0f; });
    const lf_stat& stat = Measure(s);
    // Node (4, 2) belongs to the second cell only. The first adds 2 x 2 = 4 of area and, at height
    // 3, a volume of 12.
    EXPECT_EQ(stat.g_planarea, 4);
    EXPECT_NEAR(stat.g_surfarea, 4, 1e-6);
    EXPECT_NEAR(stat.g_pvolume, 12, 1e-6);
    EXPECT_EQ(stat.g_mxslope, 0);
    EXPECT_EQ(stat.planarea, 0) << "no TIN";
}

TEST_F(SurfaceStatisticsTest, FiguresOnceComputedAreKept)
{
    surf* s = AddSurface("RAMP", Sampled(10, 0, 0, 10, 33, [](double x, double) { return x; }));
    Measure(s);
    // A planted wrong value: if it survives the next call, nothing was computed again.
    s->stat->pvolume = 1;
    EXPECT_EQ(Measure(s).pvolume, 1);
    // A plan area of zero marks the figures as not yet computed, so the next call replaces the
    // planted 1 with the true 500.
    s->stat->planarea = 0;
    EXPECT_NEAR(Measure(s).pvolume, 500, 1e-3);
}

} // namespace kw_surface_statistics_test
using namespace kw_surface_statistics_test;
