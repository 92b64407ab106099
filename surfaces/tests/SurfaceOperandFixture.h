// Named surfaces for the arithmetic, draping, volume and statistics tests:
// registered surfaces built from points (triangulated or not), planes and
// grids.
#pragma once

#include "SurfaceEngineFixture.h"
#include "surfaces/engine/surf_drape.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/lf_settings_volume.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

class SurfaceOperandFixture : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        drape_reset();
        lf_volume_area_end();
        LoadMessages();
        // The settings' defaults (factors of 1, `bmethod` 1 and the rest).
        lf_settings_reset();
    }
    void TearDown() override
    {
        drape_reset();
        lf_volume_area_end();
        SurfaceEngineFixture::TearDown();
    }

    // Registers a surface of these points, triangulated unless `tin` is off.
    static surf* AddSurface(const char* name, const std::vector<lf_point>& points, bool tin = true)
    {
        return AddBuilt(name, points, [&] {
            if (tin) {
                EXPECT_EQ(retin(), 0) << name;
            }
        });
    }
    // Registers a surface of these points built with one breakline.
    static surf* AddWithBreakline(
        const char* name, const std::vector<lf_point>& points, const std::vector<lf_point>& breakline)
    {
        return AddBuilt(name, points, [&] {
            lf_state.pending_brk = { { 0, breakline } };
            EXPECT_EQ(tin_build_brk(), 0) << name;
        });
    }
    // A surface of these points, `build` run on it while it is current.
    static surf* AddBuilt(
        const char* name, const std::vector<lf_point>& points, const std::function<void()>& build)
    {
        surf record {};
        record.name = strdup(name);
        record.np = record.npi = static_cast<uint32_t>(points.size());
        record.point
            = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * std::max<size_t>(1, points.size())));
        std::copy(points.begin(), points.end(), record.point);
        surf_extents(&record);
        surf* saved = csrf;
        csrf = &record;
        build();
        csrf = saved;
        tin_lowest_neighbours_free();
        return surf_insert(&record, name);
    }
    // Registers a grid-only surface of nc x nr cells of `size` from (x0, y0).
    static surf* AddGrid(const char* name, int nc, int nr, double x0, double y0, double size,
        const std::function<float(double, double)>& f)
    {
        surf record {};
        record.name = strdup(name);
        record.cellcnt = { nc, nr };
        record.cellsize = { size, size };
        record.gmin = { x0, y0, 0 };
        record.gmax = { x0 + nc * size, y0 + nr * size, 0 };
        record.min = record.gmin;
        record.max = record.gmax;
        record.grid = static_cast<float*>(std::malloc(sizeof(float) * (nc + 1) * (nr + 1)));
        for (int r = 0; r <= nr; ++r)
            for (int c = 0; c <= nc; ++c)
                record.grid[r * (nc + 1) + c] = f(x0 + c * size, y0 + r * size);
        surf_grid_extents(&record);
        return surf_insert(&record, name);
    }
    // Points of z = f(x, y): the four corners of [x0, x0 + w]^2 and n more
    // at random inside.
    static std::vector<lf_point> Sampled(size_t n, double x0, double y0, double w, unsigned seed,
        const std::function<double(double, double)>& f)
    {
        std::vector<lf_point> out;
        for (auto [dx, dy] : { std::pair { 0.0, 0.0 }, { w, 0.0 }, { 0.0, w }, { w, w } })
            out.push_back({ x0 + dx, y0 + dy, f(x0 + dx, y0 + dy) });
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> u(0.0, w);
        for (size_t i = 0; i < n; ++i) {
            const double x = x0 + u(random), y = y0 + u(random);
            out.push_back({ x, y, f(x, y) });
        }
        return out;
    }
};
