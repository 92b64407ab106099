// The scene kit under map-sized loads: inserting and reading back a million
// markers and polylines, drawing 100,000 survey points and 10,000 lines to a
// full-HD surface, picking in that scene, and inking through the
// double-precision layer. Goals: a full redraw of 100,000 points under 100 ms
// on one core, a pick under 5 ms.
//
// Baseline in the same process: plain cairo filling 100,000 small squares
// into the same surface, the least any cairo-based drawing of that many
// points costs.

#include "mapview/dp_geometry.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A small deterministic generator, so every run draws the same scene.
struct Lcg {
    uint64_t state = 12345;
    double next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    }
};

// The plan view of a map: world units are pixels, the origin at the centre.
SceneKey makeWindow()
{
    SceneKey window = scene_open_segment("/driver/bench/window0");
    scene_set_handedness("right");
    scene_set_color("windows=white");
    scene_set_visibility("lights=off");
    scene_set_selectability("everything=off, geometry=on");
    scene_set_heuristics("related selection limit=5");
    SceneCamera c;
    c.position[2] = 1000;
    c.width = kWidth;
    c.height = kHeight;
    scene_set_camera(c);
    scene_close_segment();
    scene_set_window_extent(window, kWidth, kHeight);
    return window;
}

void addMarkers(int count, Lcg& random)
{
    scene_open_segment("/driver/bench/window0/points");
    scene_set_marker_symbol("+");
    scene_set_marker_size(0.2);
    scene_set_color("markers=red");
    for (int i = 0; i < count; ++i)
        scene_insert_marker((random.next() - 0.5) * kWidth, (random.next() - 0.5) * kHeight, 0);
    scene_close_segment();
}

void addPolylines(int count, Lcg& random)
{
    scene_open_segment("/driver/bench/window0/lines");
    scene_set_color("lines=blue");
    float points[30];
    for (int i = 0; i < count; ++i) {
        double x = (random.next() - 0.5) * kWidth, y = (random.next() - 0.5) * kHeight;
        for (int k = 0; k < 10; ++k) {
            points[k * 3] = static_cast<float>(x + k * 6.0);
            points[k * 3 + 1] = static_cast<float>(y + (k % 2) * 5.0);
            points[k * 3 + 2] = 0.0f;
        }
        scene_insert_polyline(10, points);
    }
    scene_close_segment();
}

struct Canvas {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // Pixels of the last drawing in the colour: a render that drew nothing
    // leaves none in the geometry's colours.
    long PixelsOf(uint32_t rgb)
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        long count = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < kWidth; ++x)
                count += (row[x] & 0xFFFFFF) == rgb;
        }
        return count;
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void BM_InsertMarkers(benchmark::State& state)
{
    long failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene_reset_system();
        scene_open_segment("/points");
        state.ResumeTiming();
        for (int64_t i = 0; i < state.range(0); ++i)
            failed += scene_insert_marker(static_cast<double>(i), 2.0 * i, 0.0) == kSceneNoKey;
        scene_close_segment();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (failed != 0)
        state.SkipWithError("an insert made no marker");
}
BENCHMARK(BM_InsertMarkers)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LookUpMarkers(benchmark::State& state)
{
    scene_reset_system();
    scene_open_segment("/points");
    std::vector<SceneKey> keys(static_cast<size_t>(state.range(0)));
    for (auto& k : keys)
        k = scene_insert_marker(1.0, 2.0, 3.0);
    scene_close_segment();
    for (auto _ : state) {
        float sum = 0.0f;
        for (SceneKey k : keys) {
            float x;
            scene_show_marker(k, &x, nullptr, nullptr);
            sum += x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LookUpMarkers)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_InsertPolylines(benchmark::State& state)
{
    float points[12] = { 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0 };
    long failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene_reset_system();
        scene_open_segment("/lines");
        state.ResumeTiming();
        for (int64_t i = 0; i < state.range(0); ++i)
            failed += scene_insert_polyline(4, points) == kSceneNoKey;
        scene_close_segment();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (failed != 0)
        state.SkipWithError("an insert made no polyline");
}
BENCHMARK(BM_InsertPolylines)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LookUpPolylines(benchmark::State& state)
{
    scene_reset_system();
    scene_open_segment("/lines");
    float points[12] = { 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0 };
    std::vector<SceneKey> keys(static_cast<size_t>(state.range(0)));
    for (auto& k : keys)
        k = scene_insert_polyline(4, points);
    scene_close_segment();
    float out[12];
    for (auto _ : state) {
        int total = 0;
        for (SceneKey k : keys) {
            int n = 0;
            scene_show_polyline(k, &n, out);
            total += n;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LookUpPolylines)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BaselineCairoSquares(benchmark::State& state)
{
    Canvas canvas;
    Lcg random;
    std::vector<double> xy(200000);
    for (double& v : xy)
        v = random.next();
    for (auto _ : state) {
        cairo_set_source_rgb(canvas.cr, 1, 1, 1);
        cairo_paint(canvas.cr);
        cairo_set_source_rgb(canvas.cr, 1, 0, 0);
        for (size_t i = 0; i < xy.size(); i += 2)
            cairo_rectangle(canvas.cr, xy[i] * kWidth, xy[i + 1] * kHeight, 2, 2);
        cairo_fill(canvas.cr);
        cairo_surface_flush(canvas.surface);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BaselineCairoSquares)->Unit(benchmark::kMillisecond);

// The goal: 100,000 points redrawn in under 100 ms.
void BM_RenderMarkers(benchmark::State& state)
{
    scene_reset_system();
    SceneKey window = makeWindow();
    Lcg random;
    addMarkers(100000, random);
    Canvas canvas;
    for (auto _ : state)
        scene_render(window, canvas.cr, kWidth, kHeight);
    state.SetItemsProcessed(state.iterations() * 100000);
    if (canvas.PixelsOf(0xFF0000) == 0)
        state.SkipWithError("the render drew no marker");
}
BENCHMARK(BM_RenderMarkers)->Unit(benchmark::kMillisecond);

void BM_RenderMarkersAndPolylines(benchmark::State& state)
{
    scene_reset_system();
    SceneKey window = makeWindow();
    Lcg random;
    addMarkers(100000, random);
    addPolylines(10000, random);
    Canvas canvas;
    for (auto _ : state)
        scene_render(window, canvas.cr, kWidth, kHeight);
    state.SetItemsProcessed(state.iterations() * 110000);
    if (canvas.PixelsOf(0xFF0000) == 0 || canvas.PixelsOf(0x0000FF) == 0)
        state.SkipWithError("the render drew no marker or no line");
}
BENCHMARK(BM_RenderMarkersAndPolylines)->Unit(benchmark::kMillisecond);

// The goal: a pick in that scene under 5 ms.
void BM_PickAtPoint(benchmark::State& state)
{
    scene_reset_system();
    SceneKey window = makeWindow();
    Lcg random;
    addMarkers(100000, random);
    addPolylines(10000, random);
    int found = 0;
    for (auto _ : state) {
        found = scene_compute_selection_by_point(window, 0.1, -0.2);
        // Read-only: the read-write form loses the value it is given under
        // GCC's undefined-behaviour sanitizer, and the check below reads it.
        benchmark::DoNotOptimize(std::as_const(found));
    }
    state.counters["found"] = found;
    if (found == 0)
        state.SkipWithError("the pick found nothing");
}
BENCHMARK(BM_PickAtPoint)->Unit(benchmark::kMillisecond);

// Inking a long line through the double-precision layer: the copy grows by
// doubling, so the time per point stays flat as the line grows.
void BM_DpInkPoints(benchmark::State& state)
{
    long failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene_open_segment("/ink");
        scene_restart_ink();
        state.ResumeTiming();
        for (int64_t i = 0; i < state.range(0); ++i)
            failed += dp_insert_ink(".", 500000.0 + i, 4000000.0 + i, 10.0) == kSceneNoKey;
        state.PauseTiming();
        scene_close_segment();
        dp_delete_segment("/ink");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (failed != 0)
        state.SkipWithError("a point was not inked");
}
BENCHMARK(BM_DpInkPoints)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
