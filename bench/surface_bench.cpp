// The surface library's start (message file, "lf.qcf" and the colour list
// read and built into their tables) against reading the three files' bytes
// in the same run, and one setter's rewrite of "lf.qcf" (written to a
// temporary file, synced and renamed) against writing and syncing the same
// bytes in place. Goals: the start under 20 ms, the rewrite under 10 ms.
//
// The TIN: `retin` of 1,000,000 random points against CGAL's Delaunay
// triangulation of the same points (goal: within 2 times), `tin_build_brk`
// of 100,000 points with 1,000 breaklines, `surf_elev_at` at 100,000
// positions against CGAL's locate and interpolate (goal: within 2 times),
// and the kriging grid of 5,000 points.
//
// Each measured run is paired with a baseline run just before it;
// "vs_baseline" is the median of the pairs' ratios.
#include "CgalReference.h"
#include "platform/base/FileIo.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"
#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_retin.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct SupportFolder {
    SupportFolder()
    {
        folder = "/tmp/kw-surface-bench-" + std::to_string(::getpid());
        if (std::system(("mkdir -p " + folder).c_str()) != 0)
            std::abort();
        for (const lf_support_file& file : lf_support_files())
            WriteFileAtomic(CString((folder + "/" + file.name).c_str()), std::string(file.bytes, file.size));
        cad_set_support_folder(folder.c_str());
    }
    ~SupportFolder()
    {
        if (std::system(("rm -rf " + folder).c_str()) != 0) { }
    }
    std::string folder;
};

SupportFolder& TheFolder()
{
    static SupportFolder folder;
    return folder;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ReadThreeFilesSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    size_t total = 0;
    for (const char* name : { "/msgfile.qlb", "/lf.qcf", "/stdlf.cls" }) {
        std::string bytes;
        ReadWholeFile(CString((TheFolder().folder + name).c_str()), bytes);
        total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
    return Seconds(start);
}

double WriteInPlaceSeconds(const std::string& path, const std::string& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::write(fd, bytes.data(), bytes.size()) < 0) { }
        ::fsync(fd);
        ::close(fd);
    }
    return Seconds(start);
}

void Median(benchmark::State& state, std::vector<double>& ratios)
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
}

void BM_ReadSupportFilesBaseline(benchmark::State& state)
{
    TheFolder();
    for (auto _ : state)
        ReadThreeFilesSeconds();
}
BENCHMARK(BM_ReadSupportFilesBaseline)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LibraryStart(benchmark::State& state)
{
    TheFolder();
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double baseline = ReadThreeFilesSeconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (lf_start() != 1 || lf_opt.cmapfile[0] == '\0')
            state.SkipWithError("the library did not start with its colour list");
        ratios.push_back(Seconds(start) / baseline);
    }
    Median(state, ratios);
}
BENCHMARK(BM_LibraryStart)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SettingRewrite(benchmark::State& state)
{
    TheFolder();
    if (lf_start() != 1)
        state.SkipWithError("the library did not start");
    const std::string path = lf_state.lf_config_path;
    std::string bytes;
    ReadWholeFile(CString(path.c_str()), bytes);
    const std::string plain = TheFolder().folder + "/plain.qcf";
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double baseline = WriteInPlaceSeconds(plain, bytes);
        lf_opt.interval = lf_opt.interval == 2.5 ? 5 : 2.5;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (lf_settings_write(path.c_str()) != 0)
            state.SkipWithError("the rewrite failed");
        ratios.push_back(Seconds(start) / baseline);
    }
    Median(state, ratios);
}
BENCHMARK(BM_SettingRewrite)->Unit(benchmark::kMillisecond)->Iterations(50);

std::vector<lf_point> RandomPoints(size_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    std::vector<lf_point> out(n);
    for (lf_point& p : out)
        p = { 500000 + u(random), 400000 + u(random), u(random) / 100 };
    return out;
}

void UseSurfacePoints(const std::vector<lf_point>& points)
{
    surf_free(&surf_root);
    csrf = &surf_root;
    csrf->npi = csrf->np = static_cast<uint32_t>(points.size());
    csrf->point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * points.size()));
    std::copy(points.begin(), points.end(), csrf->point);
    surf_extents(csrf);
}

void BM_RetinAgainstCgal(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(1000000, 1);
    std::vector<cgal_xy> plan;
    for (const lf_point& p : points)
        plan.push_back({ p.x, p.y });
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const size_t faces = cgal_triangulate(plan);
        const double cgal = Seconds(start);
        UseSurfacePoints(points);
        start = std::chrono::steady_clock::now();
        if (retin() != 0 || csrf->nt == 0)
            state.SkipWithError("no TIN");
        const double ours = Seconds(start);
        if (csrf->nt + 0 == 0 || faces == 0)
            state.SkipWithError("no triangles");
        state.counters["cgal_s"] = cgal;
        state.counters["retin_s"] = ours;
        ratios.push_back(ours / cgal);
    }
    Median(state, ratios);
}
BENCHMARK(BM_RetinAgainstCgal)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TinBuildWithBreaklines(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(100000, 2);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    lf_opt.autocycles = 6;
    for (auto _ : state) {
        state.PauseTiming();
        UseSurfacePoints(points);
        lf_state.pending_brk.clear();
        for (int b = 0; b < 1000; ++b) {
            lf_pending_brk line { 0, {} };
            double x = 500000 + u(random), y = 400000 + u(random);
            for (int k = 0; k < 5; ++k) {
                line.vertex.push_back({ x, y, 10 });
                x = std::clamp(x + u(random) / 50 - 100, 500000.0, 510000.0);
                y = std::clamp(y + u(random) / 50 - 100, 400000.0, 410000.0);
            }
            lf_state.pending_brk.push_back(line);
        }
        state.ResumeTiming();
        if (tin_build_brk() != 0)
            state.SkipWithError("the build failed");
        state.counters["points_after"] = csrf->np;
    }
}
BENCHMARK(BM_TinBuildWithBreaklines)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ElevationAgainstCgal(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(100000, 4);
    std::vector<std::array<double, 3>> reference;
    for (const lf_point& p : points)
        reference.push_back({ p.x, p.y, p.z });
    const cgal_locator cgal(reference);
    UseSurfacePoints(points);
    if (retin() != 0)
        state.SkipWithError("no TIN");
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    std::vector<lf_point> queries(100000);
    for (lf_point& q : queries)
        q = { 500000 + u(random), 400000 + u(random), 0 };
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double sum = 0;
        int found = 0;
        for (const lf_point& q : queries) {
            double z;
            if (cgal.interpolate(q.x, q.y, z)) {
                sum += z;
                ++found;
            }
        }
        const double theirs = Seconds(start);
        start = std::chrono::steady_clock::now();
        int ours_found = 0;
        for (lf_point q : queries)
            if (surf_elev_at(&q)) {
                sum += q.z;
                ++ours_found;
            }
        const double ours = Seconds(start);
        benchmark::DoNotOptimize(sum);
        if (ours_found != found || found == 0)
            state.SkipWithError("the look-ups disagree");
        state.counters["cgal_s"] = theirs;
        state.counters["ours_s"] = ours;
        ratios.push_back(ours / theirs);
    }
    Median(state, ratios);
}
BENCHMARK(BM_ElevationAgainstCgal)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KrigingGrid(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(5000, 6);
    lf_opt.gmethod = 2;
    lf_opt.rings = 4;
    lf_opt.cellfac = 1;
    lf_opt.cellmin = 0;
    lf_opt.cellmax = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        UseSurfacePoints(points);
        if (retin() != 0)
            state.SkipWithError("no TIN");
        state.ResumeTiming();
        grid_build();
        if (csrf->grid == nullptr)
            state.SkipWithError("no grid");
    }
}
BENCHMARK(BM_KrigingGrid)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
