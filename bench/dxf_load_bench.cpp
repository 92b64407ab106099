// Loading a DXF drawing of 100,000 entities (points, lines, arcs, texts and
// bulged polylines on 20 layers) into the map's DXF layers, against GDAL's
// "ogrinfo -so" of the same file run in the same benchmark. The load
// includes making the layer elements and drawing every entity into the map
// model. "vs_baseline" is the load's fastest time over ogrinfo's.
#include "exchange/CDxfFile.h"
#include "mapview/tests/MapTestSupport.h"
#include "model/CLandXmlDocument.h"
#include "surfaces/CDxfLayers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// With 100,000 entities the drawing fills a grid of 1,000 columns by 100 rows, and each of the 20
// layers gets 5,000 of them.
constexpr int kEntities = 100000;

std::string MakeDrawing()
{
    // The process id in the name keeps two benchmark processes running at once from writing the
    // same file.
    const std::string path = "/tmp/kw-dxf-bench-" + std::to_string(::getpid()) + ".dxf";
    FILE* out = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nENTITIES\n", out);
    for (int i = 0; i < kEntities; ++i) {
        const double x = 1000.0 + (i % 1000) * 1.5, y = 5000.0 + (i / 1000) * 1.5;
        // Because 5 divides 20, each layer holds a single kind of entity. For i = 2503, x is
        // 1754.5, y is 5003.0, the layer is L3 and the entity is the text P2503.
        const int layer = i % 20;
        switch (i % 5) {
        case 0:
            std::fprintf(out, "0\nPOINT\n8\nL%d\n10\n%.3f\n20\n%.3f\n30\n12.5\n", layer, x, y);
            break;
        case 1:
            std::fprintf(out, "0\nLINE\n8\nL%d\n10\n%.3f\n20\n%.3f\n30\n0\n11\n%.3f\n21\n%.3f\n31\n0\n", layer, x, y,
                         x + 1.0, y + 0.5);
            break;
        case 2:
            std::fprintf(out, "0\nARC\n8\nL%d\n62\n3\n10\n%.3f\n20\n%.3f\n40\n0.6\n50\n15\n51\n200\n", layer, x, y);
            break;
        case 3:
            std::fprintf(out, "0\nTEXT\n8\nL%d\n10\n%.3f\n20\n%.3f\n40\n0.2\n1\nP%d\n", layer, x, y, i);
            break;
        // Flag 70 = 1 closes the three-vertex outline. The bulge of 0.4 belongs to the second
        // vertex, so only the side from there to the third is an arc, of 4 * atan(0.4), about 87
        // degrees.
        default:
            std::fprintf(out,
                         "0\nPOLYLINE\n8\nL%d\n66\n1\n70\n1\n0\nVERTEX\n8\nL%d\n10\n%.3f\n20\n%.3f\n0\nVERTEX\n8\nL%d\n"
                         "10\n%.3f\n20\n%.3f\n42\n0.4\n0\nVERTEX\n8\nL%d\n10\n%.3f\n20\n%.3f\n0\nSEQEND\n8\nL%d\n",
                         layer, layer, x, y, layer, x + 1.0, y, layer, x + 1.0, y + 1.0, layer);
            break;
        }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", out);
    std::fclose(out);
    return path;
}

void BM_LoadDxfDrawing(benchmark::State& state)
{
    const std::string path = MakeDrawing();
    auto app = std::make_unique<CKestrelwickApp>();
    MapHarness map;
    map.Open(app.get());
    theLandXmlDocument.BuildDisplay(false);
    CDxfLayers* layers = theLandXmlDocument.GetDxfLayers();
    double fastest = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CString error;
        if (layers->GetDxfFile().Load(map.model, path.c_str(), &error) != 1)
            state.SkipWithError(error.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Zero stands for no time taken yet, so the first pass always sets it.
        if (fastest == 0.0 || seconds < fastest)
            fastest = seconds;
        // Emptying the layers stays out of both timings, and it lets each pass load into a map
        // without the previous pass's layers.
        state.PauseTiming();
        layers->RemoveAllLayers();
        state.ResumeTiming();
    }
    double baseline = 0.0;
    // Three runs match the benchmark's three iterations, so both sides report the best of three.
    // The time includes starting the shell and the ogrinfo process.
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // If ogrinfo is missing or fails on the first run, the baseline stays 0 and "vs_baseline"
        // is left out, which also avoids a division by zero.
        if (std::system(("ogrinfo -ro -so -al " + path + " >/dev/null 2>&1").c_str()) != 0)
            break;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (baseline == 0.0 || seconds < baseline)
            baseline = seconds;
    }
    state.counters["seconds"] = fastest;
    state.counters["ogrinfo_seconds"] = baseline;
    if (baseline > 0.0)
        state.counters["vs_baseline"] = fastest / baseline;
    map.Close(app.get());
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadDxfDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
