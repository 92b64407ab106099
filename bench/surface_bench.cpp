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
// the same look-up on TINs of 10,000 to 1,000,000 points against CGAL's
// locate from a bucket grid's hint (goal: within 3 times at every size),
// and the kriging grid of 5,000 points.
//
// Contours at 1 m of a 1000 x 1000 node grid against gdal_contour on the
// same grid as an AAIGrid file (goal: within 2 times); writing and reading
// a surface file of 1,000,000 points against a plain fwrite and fread of
// the same bytes (goal: within 2 times); and the input of 100,000 points
// in blocks of 1,000 through the named-surface input, whose copies in and
// out of the working slot per block make it grow with n^2 / 1000.
//
// The data entry points: feeding 100,000 points and 2,000 figures of five
// vertices through the point and breakline blocks, then the TIN shell
// arrays and 1 m contours written as DXF text; and one more point into a
// 50,000-point surface with the shell built again for the redraw (goal:
// under 50 ms).
//
// The volume between a survey and a design of roads, 100,000 stored faces
// each, against CGAL's constrained Delaunay triangulation of both surfaces'
// face edges with their crossings inserted by exact constructions, summed
// by the closed formula for the positive part of a linear function (goal:
// within 3 times, the volumes the same to 1e-9); and the statistics of a
// 1,000,000-point TIN.
//
// The program's side: a LandXML TIN of 1,000,000 points (its faces the
// Delaunay triangulation of its points, as surveying software writes them)
// read, loaded into the library with its faces kept and shown on the map
// as a shell with 1 m contours, against a bare expat parse of the same file
// (goal: within 5 times; each pair in fresh processes of their own, the
// counters read_s, load_and_show_s and expat_s from the last pair); the
// same with one point moved so that two faces fold (the load sets the
// faulty faces apart and says so), and a file with a design's structure
// (a concave outline, gaps, faces that are not Delaunay's), both within 5
// times too; 1 m contours of a 10,000-point TIN against
// matplotlib's tricontour of the same triangles (goal: within 2 times); and a project of 100,000 stored points with 2,000
// figures from its points to the point-database surface's contours on the
// map. In the suite's smoke run (SmokeRun.h) these two take
// 10,000 and 5,000 points, every other case a tenth to a fiftieth of its
// points (the same work and checks on less ground), and the LandXML TINs
// one pair of fresh processes each in place of nine;
// KW_SURFACE_BENCH_TIN_POINTS sets the LandXML TIN's point count.
//
// Each measured run is paired with a baseline run just before it;
// "vs_baseline" is the median of the pairs' ratios.
#include "CgalReference.h"
#include "ExpatBaseline.h"
#include "FreshProcess.h"
#include "MapBenchSupport.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlRootCollections.h"
#include "records/CFigureDatabase.h"
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/lf_settings_volume.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"
#include "surfaces/engine/contour.h"
#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/engine/surf_input.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/surf_stats.h"
#include "surfaces/engine/surf_volume.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_faces.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/lf_data_entry.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <random>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

bool SmallRun()
{
    return kwbench::SmokeRun();
}

// A case's size: the full one, or in the smoke run a `divisor`-th of it
// (the same work on fewer points shows the same faults).
size_t Sized(size_t full, size_t divisor)
{
    return SmallRun() ? full / divisor : full;
}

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
    const std::vector<lf_point> points = RandomPoints(Sized(1000000, 50), 1);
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
    const std::vector<lf_point> points = RandomPoints(Sized(100000, 10), 2);
    const int breaklines = static_cast<int>(Sized(1000, 10));
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    lf_opt.autocycles = 6;
    for (auto _ : state) {
        state.PauseTiming();
        UseSurfacePoints(points);
        lf_state.pending_brk.clear();
        for (int b = 0; b < breaklines; ++b) {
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

// The look-up at 100,000 random positions on a TIN of `count` random
// points, linear in the triangle found, against CGAL's locate (from a
// bucket grid's hint, about four vertices a cell, with `hinted`) and its
// linear interpolation.
void LookupsAgainstCgal(benchmark::State& state, size_t count, bool hinted)
{
    const std::vector<lf_point> points = RandomPoints(count, 4);
    const cgal_locator cgal(cgal_points(points));
    UseSurfacePoints(points);
    if (retin() != 0)
        state.SkipWithError("no TIN");
    const int16_t dorder = lf_opt.dorder, drbase = lf_opt.drbase;
    lf_opt.dorder = 0;
    lf_opt.drbase = 0;
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    std::vector<lf_point> queries(Sized(100000, 10));
    for (lf_point& q : queries)
        q = { 500000 + u(random), 400000 + u(random), 0 };
    const auto theirs_at = [&](const lf_point& q, double& z) {
        return hinted ? cgal.interpolate_hinted(q.x, q.y, z) : cgal.interpolate(q.x, q.y, z);
    };
    // Both made ready: CGAL's hints, our index.
    double warm = 0;
    theirs_at(queries[0], warm);
    lf_point first = queries[0];
    surf_elev_at(&first);
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double sum = 0;
        int found = 0;
        for (const lf_point& q : queries) {
            double z;
            if (theirs_at(q, z)) {
                sum += z;
                ++found;
            }
        }
        const double theirs = Seconds(start);
        start = std::chrono::steady_clock::now();
        int ours_found = 0;
        double ours_sum = 0;
        for (lf_point q : queries)
            if (surf_elev_at(&q)) {
                ours_sum += q.z;
                ++ours_found;
            }
        const double ours = Seconds(start);
        benchmark::DoNotOptimize(sum + ours_sum);
        if (ours_found != found || found == 0 || std::fabs(ours_sum - sum) > 1e-6 * std::fabs(sum))
            state.SkipWithError("the look-ups disagree");
        state.counters[hinted ? "cgal_hinted_locate_us" : "cgal_locate_us"] = theirs / double(queries.size()) * 1e6;
        state.counters["ours_us"] = ours / double(queries.size()) * 1e6;
        ratios.push_back(ours / theirs);
    }
    lf_opt.dorder = dorder;
    lf_opt.drbase = drbase;
    Median(state, ratios);
}

void BM_ElevationAgainstCgal(benchmark::State& state)
{
    LookupsAgainstCgal(state, Sized(100000, 10), false);
}
BENCHMARK(BM_ElevationAgainstCgal)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same on TINs of 10,000 to 1,000,000 points against the hinted
// locate, which costs the same at every size, as ours must (goal: within 3
// times).
void BM_ElevationAgainstHintedCgalLocate(benchmark::State& state)
{
    LookupsAgainstCgal(state, Sized(static_cast<size_t>(state.range(0)), 50), true);
}
BENCHMARK(BM_ElevationAgainstHintedCgalLocate)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);



void BM_KrigingGrid(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(Sized(5000, 5), 6);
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

void BM_GridContoursAgainstGdal(benchmark::State& state)
{
    // cells: 1000 x 1000 nodes (200 x 200 in the smoke run)
    const int n = static_cast<int>(Sized(1000, 5)) - 1;
    auto value = [](int c, int r) { return 100 + 110 * std::sin(c * 0.006) * std::cos(r * 0.005) + 0.0137; };
    std::string asc = "ncols " + std::to_string(n + 1) + "\nnrows " + std::to_string(n + 1)
        + "\nxllcenter 0\nyllcenter 0\ncellsize 1\n";
    char text[32];
    for (int r = n; r >= 0; --r) {
        for (int c = 0; c <= n; ++c) {
            std::snprintf(text, sizeof text, "%.9g ", double(static_cast<float>(value(c, r))));
            asc += text;
        }
        asc += "\n";
    }
    const std::string folder = TheFolder().folder;
    WriteFileAtomic(CString((folder + "/c.asc").c_str()), asc);
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::string command = "gdal_contour -q -a ELEV -i 1 '" + folder + "/c.asc' '" + folder
            + "/c_out.csv' -f CSV >/dev/null 2>&1";
        std::remove((folder + "/c_out.csv").c_str());
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gdal_contour failed");
        const double gdal = Seconds(start);

        surf_registry_reset();
        surf* s = csrf;
        s->cellcnt = { n, n };
        s->cellsize = { 1, 1 };
        s->gmin = { 0, 0, 0 };
        s->gmax = { double(n), double(n), 0 };
        s->grid = static_cast<float*>(std::malloc(sizeof(float) * (n + 1) * (n + 1)));
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c <= n; ++c)
                s->grid[r * (n + 1) + c] = static_cast<float>(value(c, r));
        lf_opt.interval = 1;
        lf_state.pen.output = 1;
        lf_state.pen.dxf.clear();
        start = std::chrono::steady_clock::now();
        contour_output(0, 1);
        const double ours = Seconds(start);
        if (lf_state.pen.dxf.size() < static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1))
            state.SkipWithError("too few contour records");
        state.counters["gdal_s"] = gdal;
        state.counters["ours_s"] = ours;
        ratios.push_back(ours / gdal);
        lf_state.pen.dxf.clear();
        lf_state.pen.dxf.shrink_to_fit();
    }
    Median(state, ratios);
}
BENCHMARK(BM_GridContoursAgainstGdal)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SurfaceFileAgainstPlainIo(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(Sized(1000000, 50), 7);
    const std::string folder = TheFolder().folder;
    const std::string path = folder + "/big.lfb", plain = folder + "/plain.bin";
    std::vector<double> write_ratios, read_ratios;
    for (auto _ : state) {
        surf_registry_reset();
        UseSurfacePoints(points);
        auto start = std::chrono::steady_clock::now();
        if (lfb_write(".", path.c_str(), 0, nullptr) != 0)
            state.SkipWithError("the write failed");
        const double write_ours = Seconds(start);
        std::string bytes;
        ReadWholeFile(CString(path.c_str()), bytes);
        start = std::chrono::steady_clock::now();
        FILE* out = std::fopen(plain.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
        ::fsync(::fileno(out));
        std::fclose(out);
        const double write_plain = Seconds(start);

        surf_registry_reset();
        start = std::chrono::steady_clock::now();
        if (lfb_read_named(path.c_str(), ".") != 1 || surf_root.np != points.size())
            state.SkipWithError("the read failed");
        const double read_ours = Seconds(start);
        start = std::chrono::steady_clock::now();
        std::string back(bytes.size(), '\0');
        FILE* in = std::fopen(plain.c_str(), "rb");
        if (std::fread(back.data(), 1, back.size(), in) != back.size())
            state.SkipWithError("the plain read failed");
        std::fclose(in);
        const double read_plain = Seconds(start);
        write_ratios.push_back(write_ours / write_plain);
        read_ratios.push_back(read_ours / read_plain);
        state.counters["write_s"] = write_ours;
        state.counters["read_s"] = read_ours;
    }
    std::sort(write_ratios.begin(), write_ratios.end());
    std::sort(read_ratios.begin(), read_ratios.end());
    state.counters["write_vs_fwrite"] = write_ratios[write_ratios.size() / 2];
    state.counters["read_vs_fread"] = read_ratios[read_ratios.size() / 2];
}
BENCHMARK(BM_SurfaceFileAgainstPlainIo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PointInputInBlocks(benchmark::State& state)
{
    const std::vector<lf_point> points = RandomPoints(Sized(100000, 10), 8);
    for (auto _ : state) {
        surf_registry_reset();
        for (size_t i = 0; i < points.size(); i += 1000)
            lf_add_points("INPUT", 0, 0, 1000, points.data() + i);
        const surf* s = surf_find("INPUT");
        if (s == nullptr || s->np != points.size())
            state.SkipWithError("the points did not all arrive");
    }
}
BENCHMARK(BM_PointInputInBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

// Points fed to `name` through the point blocks.
void FeedPoints(const char* name, const std::vector<lf_point>& points)
{
    lf_begin_points(name);
    for (const lf_point& p : points)
        lf_add_point(p.x, p.y, p.z);
    lf_end_points();
}

void BM_FeedShellAndContours(benchmark::State& state)
{
    // Rolling ground from 10 to 90 m, so that the contours are a site's,
    // not the noise of random heights.
    auto ground = [](double x, double y) {
        return 50 + 40 * std::sin((x - 500000) / 1100) * std::cos((y - 400000) / 1300);
    };
    std::vector<lf_point> points = RandomPoints(Sized(100000, 10), 9);
    for (lf_point& p : points)
        p.z = ground(p.x, p.y);
    std::mt19937_64 random(10);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    std::vector<lf_brk_record> figures;
    for (size_t f = 0; f < Sized(2000, 10); ++f) {
        double x = 500000 + u(random), y = 400000 + u(random);
        for (int k = 0; k < 5; ++k) {
            figures.push_back({ k == 0 ? 1 : 0, x, y, ground(x, y) });
            x = std::clamp(x + u(random) / 100 - 50, 500000.0, 510000.0);
            y = std::clamp(y + u(random) / 100 - 50, 400000.0, 410000.0);
        }
    }
    const std::string path = TheFolder().folder + "/contours.dxf";
    lf_opt.cmethod = 0;
    lf_opt.autocycles = 6;
    for (auto _ : state) {
        surf_registry_reset();
        auto start = std::chrono::steady_clock::now();
        FeedPoints("FEED", points);
        state.counters["feed_points_s"] = Seconds(start);
        lf_begin_breaklines("FEED");
        for (const lf_brk_record& r : figures)
            lf_add_breakline_vertex(r.code, r.x, r.y, r.z);
        lf_end_breaklines();
        const double feed = Seconds(start);
        start = std::chrono::steady_clock::now();
        if (lf_build_tin_shell("FEED") != 1)
            state.SkipWithError("no shell");
        int vertices = 0, length = 0;
        const float* xyz = nullptr;
        const int* faces = nullptr;
        lf_get_shell_arrays(&vertices, &xyz, &length, &faces);
        if (vertices < static_cast<int>(points.size()) || length < 4 * static_cast<int>(points.size()))
            state.SkipWithError("the shell is short");
        const double shell = Seconds(start);
        start = std::chrono::steady_clock::now();
        FILE* out = std::fopen(path.c_str(), "wb");
        lf_opt.interval = 1;
        lf_set_dxf_contour_output(out, "0\nPOLYLINE\n8\nCONTOUR\n38\n%f\n", "0\nSEQEND\n",
            "0\nVERTEX\n10\n%f\n20\n%f\n30\n%f\n");
        if (out == nullptr || lf_draw_contours("FEED", 0, 0, 0, 0, 1) != 1)
            state.SkipWithError("the contours failed");
        const long bytes = out != nullptr ? std::ftell(out) : 0;
        if (out != nullptr)
            std::fclose(out);
        lf_set_dxf_contour_output(nullptr, "", "", "");
        if (bytes < 10 * static_cast<long>(points.size()))
            state.SkipWithError("too little contour output");
        state.counters["feed_s"] = feed;
        state.counters["shell_s"] = shell;
        state.counters["contours_s"] = Seconds(start);
        state.counters["breaklines"] = surf_find("FEED") != nullptr ? surf_find("FEED")->nb : 0;
    }
}
BENCHMARK(BM_FeedShellAndContours)->Unit(benchmark::kSecond)->Iterations(1);

void BM_AddSinglePointWithRedraw(benchmark::State& state)
{
    surf_registry_reset();
    lf_opt.cmethod = 0;
    FeedPoints("STORE", RandomPoints(Sized(50000, 10), 11));
    if (lf_build_display_shell("STORE") != 1)
        state.SkipWithError("no shell");
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    for (auto _ : state) {
        const uint32_t before = surf_find("STORE")->np;
        lf_add_single_point("STORE", 500000 + u(random), 400000 + u(random), 50);
        int vertices = 0, length = 0;
        const float* xyz = nullptr;
        const int* faces = nullptr;
        if (lf_build_display_shell("STORE") != 1)
            state.SkipWithError("no shell");
        lf_get_shell_arrays(&vertices, &xyz, &length, &faces);
        if (surf_find("STORE")->np != before + 1 || vertices != int(before + 1))
            state.SkipWithError("the point did not arrive");
    }
}
BENCHMARK(BM_AddSinglePointWithRedraw)->Unit(benchmark::kMillisecond)->Iterations(20);

// A surface of stored faces: its points and three corners a face.
struct StoredFaces {
    std::vector<lf_point> points;
    std::vector<uint32_t> corners;
    std::vector<cgal_triangle_z> Triangles() const
    {
        std::vector<cgal_triangle_z> out;
        out.reserve(corners.size() / 3);
        for (size_t f = 0; f + 2 < corners.size(); f += 3) {
            cgal_triangle_z t;
            for (size_t k = 0; k < 3; ++k) {
                const lf_point& p = points[corners[f + k]];
                t[k] = { p.x, p.y, p.z };
            }
            out.push_back(t);
        }
        return out;
    }
};

void RegisterFaces(const char* name, const StoredFaces& faces)
{
    surf record {};
    record.name = strdup(name);
    record.np = record.npi = static_cast<uint32_t>(faces.points.size());
    record.point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * faces.points.size()));
    std::copy(faces.points.begin(), faces.points.end(), record.point);
    surf_extents(&record);
    csrf = &record;
    lf_face_report report;
    tin_build_faces_indexed(faces.points.data(), faces.points.size(), faces.corners.data(), nullptr,
        faces.corners.size() / 3, &report);
    csrf = &surf_root;
    tin_lowest_neighbours_free();
    surf_insert(&record, name);
}

double SurveyGround(double x, double y)
{
    x -= 500000, y -= 400000;
    return 100 + 0.01 * x + 0.004 * y + 4 * std::sin(x / 130) * std::cos(y / 170) + 0.5 * std::sin(x * y / 9000);
}

// A survey of natural relief: a lattice of `cells` x `cells` cells of 5 m,
// its inner points shaken, two faces a cell.
StoredFaces Survey(int cells)
{
    StoredFaces s;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const bool inner = c > 0 && r > 0 && c < cells && r < cells;
            const double x = 500000 + 5.0 * c + (inner ? 1.2 * std::sin(7.1 * c + 3.3 * r) : 0);
            const double y = 400000 + 5.0 * r + (inner ? 1.2 * std::cos(5.7 * c - 2.9 * r) : 0);
            s.points.push_back({ x, y, SurveyGround(x, y) });
        }
    auto id = [cells](int c, int r) { return uint32_t(r * (cells + 1) + c); };
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c)
            for (uint32_t v : { id(c, r), id(c + 1, r), id(c, r + 1), id(c + 1, r), id(c + 1, r + 1), id(c, r + 1) })
                s.corners.push_back(v);
    return s;
}

// Roads as a designer's program writes them: cross sections every 2 m
// square to a winding centre line, 20 offsets each (carriageway with
// crossfall, verges, 1:2 batters to 25 m), each section joined to the
// next; one road for every 200 m of the survey's width, each running its
// length.
StoredFaces Roads(int cells)
{
    StoredFaces s;
    const double length = 5.0 * cells;
    const int roads = std::max(1, cells / 40);
    const double offsets[] = { -25, -20, -15, -10, -7, -5.5, -4.5, -3.5, -1.75, 0, 1.75, 3.5, 4.5, 5.5, 7, 10, 12.5,
        15, 20, 25 };
    const int across = static_cast<int>(std::size(offsets));
    for (int road = 0; road < roads; ++road) {
        const double middle = length * (road + 0.5) / roads;
        auto centre = [&](double x) { return 400000 + middle + 30 * std::sin(x / 90 + road); };
        auto slope = [&](double x) { return 30 * std::cos(x / 90 + road) / 90; };
        const uint32_t first = static_cast<uint32_t>(s.points.size());
        int sections = 0;
        for (double t = 30; t <= length - 30; t += 2, ++sections) {
            const double cx = 500000 + t, cy = centre(t);
            const double n = std::hypot(slope(t), 1.0), nx = -slope(t) / n, ny = 1 / n;
            const double level = SurveyGround(cx, cy) + 1.5 * std::sin(t / 110 + road);
            for (double o : offsets) {
                const double a = std::fabs(o), x = cx + o * nx, y = cy + o * ny;
                double z = level - 0.02 * std::min(a, 3.5) - (a > 3.5 ? 0.05 : 0);
                if (a > 4.5)
                    z += (SurveyGround(x, y) > z ? 1 : -1) * (a - 4.5) / 2;
                s.points.push_back({ x, y, z });
            }
        }
        for (int k = 0; k + 1 < sections; ++k)
            for (int j = 0; j + 1 < across; ++j) {
                const uint32_t a = first + uint32_t(k * across + j), b = a + 1, c = a + uint32_t(across), d = c + 1;
                for (uint32_t v : { a, c, d, a, d, b })
                    s.corners.push_back(v);
            }
    }
    return s;
}

void BM_VolumeBetweenSurfacesAgainstCgalOverlay(benchmark::State& state)
{
    TheFolder();
    lf_settings_reset();
    surf_registry_reset();
    // 224 x 224 cells and five roads: 100,352 and 100,700 faces.
    const int cells = SmallRun() ? 45 : 224;
    const StoredFaces survey = Survey(cells), roads = Roads(cells);
    RegisterFaces("SURVEY", survey);
    RegisterFaces("ROADS", roads);
    const std::vector<cgal_triangle_z> upper = survey.Triangles(), lower = roads.Triangles();
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const reference_volumes reference = cgal_overlay_volumes(upper, lower);
        const double theirs = Seconds(start);
        double positive = 0, negative = 0, area = 0;
        start = std::chrono::steady_clock::now();
        const int answer = vol_surface("SURVEY", "ROADS", 0.0, &positive, &negative, nullptr, nullptr, &area);
        const double ours = Seconds(start);
        const double scale = reference.positive - reference.negative;
        if (answer != 1 || std::fabs(positive - reference.positive) > 1e-9 * scale
            || std::fabs(negative - reference.negative) > 1e-9 * scale
            || std::fabs(area - reference.area) > 1e-9 * reference.area)
            state.SkipWithError("the volumes disagree");
        state.counters["faces_first"] = double(upper.size());
        state.counters["faces_second"] = double(lower.size());
        state.counters["positive"] = positive;
        state.counters["reference_positive"] = reference.positive;
        state.counters["negative"] = negative;
        state.counters["reference_negative"] = reference.negative;
        state.counters["cgal_overlay_s"] = theirs;
        state.counters["ours_s"] = ours;
        ratios.push_back(ours / theirs);
    }
    Median(state, ratios);
    surf_registry_reset();
}
BENCHMARK(BM_VolumeBetweenSurfacesAgainstCgalOverlay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatisticsOfAMillionPointTin(benchmark::State& state)
{
    lf_settings_reset();
    UseSurfacePoints(RandomPoints(Sized(1000000, 50), 14));
    if (retin() != 0)
        state.SkipWithError("no TIN");
    for (auto _ : state) {
        if (csrf->stat != nullptr)
            csrf->stat->planarea = 0;
        surface_statistics();
        if (csrf->stat == nullptr || !(csrf->stat->planarea > 9.9e7))
            state.SkipWithError("the statistics were not computed");
        state.counters["triangles"] = csrf->nt;
    }
    surf_free(&surf_root);
}
BENCHMARK(BM_StatisticsOfAMillionPointTin)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// The LandXML TIN's point count: KW_SURFACE_BENCH_TIN_POINTS when given
// (to measure the sizes between), else the smoke run's or the full one.
int TinPointCount()
{
    if (const char* given = std::getenv("KW_SURFACE_BENCH_TIN_POINTS"))
        if (const int count = std::atoi(given); count >= 3)
            return count;
    return SmallRun() ? 10000 : 1000000;
}

// Rolling ground, so that the contours are a site's, not noise.
double RollingGround(double x, double y)
{
    return 50 + 40 * std::sin((x - 500000) / 1100) * std::cos((y - 400000) / 1300);
}

// What the LandXML TIN's file holds.
enum class TinFile {
    // Random points over 10 km, their Delaunay triangulation as the faces
    // (as surveying software writes a TIN): they cover their hull.
    Delaunay,
    // The same with one point moved over an edge of one of its faces into
    // the face beyond: the two fold over each other, and the point's faces
    // beside them reach over the one beyond.
    Folded,
    // A design's structure: a jittered lattice's cells split by diagonals
    // picked with no regard to Delaunay's rule, a concave outline (a bay
    // cut into one side, a winding edge) and gaps (a hundred round pads
    // without faces). Only points that faces name are listed.
    Design,
};

// A LandXML file of one TIN surface "Bench Ground" of about `count`
// points; its path and the number of its faces.
std::pair<std::string, size_t> WriteTinFile(int count, TinFile kind)
{
    std::mt19937_64 random(21);
    std::vector<lf_point> points;
    std::vector<std::array<uint32_t, 3>> faces;
    if (kind == TinFile::Design) {
        const int side = std::max(3, static_cast<int>(std::ceil(std::sqrt(count / 0.8))));
        const double step = 10000.0 / side;
        std::uniform_real_distribution<double> jitter(-0.15 * step, 0.15 * step);
        for (int r = 0; r <= side; ++r)
            for (int c = 0; c <= side; ++c)
                points.push_back({ 500000 + c * step + jitter(random), 400000 + r * step + jitter(random), 0 });
        auto keep = [&](int c, int r) {
            const double x = (c + 0.5) * step, y = (r + 0.5) * step;
            if (x > 6000 && y > 3500 && y < 6500)
                return false; // the bay
            if (y > 9200 + 400 * std::sin(x / 900))
                return false; // the winding edge
            const double px = std::fmod(x, 1000) - 500, py = std::fmod(y, 1000) - 500;
            return px * px + py * py > 120 * 120; // a pad
        };
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                if (!keep(c, r))
                    continue;
                const uint32_t a = static_cast<uint32_t>(r * (side + 1) + c), b = a + 1;
                const uint32_t d = a + static_cast<uint32_t>(side + 1), e = d + 1;
                if (((static_cast<uint32_t>(c) * 73856093u) ^ (static_cast<uint32_t>(r) * 19349663u)) & 4u) {
                    faces.push_back({ a, b, e });
                    faces.push_back({ a, e, d });
                } else {
                    faces.push_back({ a, b, d });
                    faces.push_back({ b, e, d });
                }
            }
    } else {
        std::uniform_real_distribution<double> u(0.0, 10000.0);
        std::vector<cgal_xy> plan;
        std::map<std::pair<double, double>, uint32_t> idOf;
        for (int i = 0; i < count; ++i) {
            const double x = 500000 + u(random), y = 400000 + u(random);
            if (!idOf.emplace(std::make_pair(x, y), static_cast<uint32_t>(points.size())).second)
                continue;
            plan.push_back({ x, y });
            points.push_back({ x, y, 0 });
        }
        for (const cgal_triangle& t : cgal_delaunay(plan))
            faces.push_back({ idOf[{ t[0].x, t[0].y }], idOf[{ t[1].x, t[1].y }], idOf[{ t[2].x, t[2].y }] });
    }
    if (kind == TinFile::Folded) {
        // The point nearest the middle, the first face round it P-A-B, and
        // Q the far corner of the face across A-B: P goes a fifth of the
        // way from A-B's middle towards Q.
        uint32_t p = 0;
        auto off = [&](uint32_t i) { return std::hypot(points[i].x - 505000, points[i].y - 405000); };
        for (uint32_t i = 1; i < points.size(); ++i)
            if (off(i) < off(p))
                p = i;
        size_t pab = 0;
        while (std::find(faces[pab].begin(), faces[pab].end(), p) == faces[pab].end())
            ++pab;
        const auto& f = faces[pab];
        const size_t k = static_cast<size_t>(std::find(f.begin(), f.end(), p) - f.begin());
        const uint32_t a = f[(k + 1) % 3], b = f[(k + 2) % 3];
        uint32_t q = p;
        for (size_t g = 0; g < faces.size() && q == p; ++g)
            if (g != pab && std::count(faces[g].begin(), faces[g].end(), a) + std::count(faces[g].begin(), faces[g].end(), b) == 2)
                for (uint32_t corner : faces[g])
                    if (corner != a && corner != b)
                        q = corner;
        const double mx = (points[a].x + points[b].x) / 2, my = (points[a].y + points[b].y) / 2;
        points[p].x = mx + 0.2 * (points[q].x - mx);
        points[p].y = my + 0.2 * (points[q].y - my);
    }
    std::vector<char> named(points.size(), 0);
    for (const auto& f : faces)
        for (uint32_t corner : f)
            named[corner] = 1;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.2\"><Surfaces "
                      "name=\"Bench\"><Surface name=\"Bench Ground\"><Definition surfType=\"TIN\"><Pnts>\n";
    xml.reserve(points.size() * 48 + faces.size() * 32);
    char line[160];
    for (size_t i = 0; i < points.size(); ++i)
        if (named[i]) {
            const lf_point& at = points[i];
            std::snprintf(line, sizeof line, "<P id=\"%zu\">%.3f %.3f %.3f</P>\n", i + 1, at.y, at.x,
                RollingGround(at.x, at.y));
            xml += line;
        }
    xml += "</Pnts><Faces>\n";
    for (const auto& f : faces) {
        std::snprintf(line, sizeof line, "<F>%u %u %u</F>\n", f[0] + 1, f[1] + 1, f[2] + 1);
        xml += line;
    }
    xml += "</Faces></Definition></Surface></Surfaces></LandXML>\n";
    const std::string path = TheFolder().folder + "/tin.xml";
    WriteFileAtomic(CString(path.c_str()), xml);
    return { path, faces.size() };
}

// The program's map on a headless window, the library started.
struct BenchProgram {
    std::unique_ptr<CKestrelwickApp> app = std::make_unique<CKestrelwickApp>();
    HWND window = CreateBenchMapWindow("KwSurfaceBenchMap", 320, 240);
    CNDCView* view = MakeBenchMapReady(app.get(), window);

    BenchProgram()
    {
        TheFolder();
        lf_start();
        lf_set_contour_interval(1.0);
        app->SetSurfacePreserveTin(1);
        app->SetSurfaceColours(1);
    }
    ~BenchProgram()
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        app->DestroyMapView();
        UiDestroyAllWindows();
        surf_registry_reset();
    }
    // Redraws the map and paints it into its window.
    void Paint()
    {
        view->Update(1);
        UiPumpUntilIdle();
    }
};

// Each pair runs in fresh processes of its own (the expat parse, then the
// read with its load and show), as a user's first open of the file meets
// it: nine pairs, the expat parse timed before and after the load and show,
// "vs_baseline" their median, with the lowest and highest ratio beside it
// (a shared machine's speed swings by half within a run). The load must keep every
// face as a shown triangle, but for the few a fold sets apart (and then
// say so in its message; the other files bring no message at all).
void TinShownAgainstExpat(benchmark::State& state, TinFile kind)
{
    const int count = TinPointCount();
    const auto [path, faces] = WriteTinFile(count, kind);
    BenchProgram program;
    std::vector<double> ratios;
    auto expat = [&path, &state] {
        return RunInFreshProcess([&path, &state] {
            FreshResult result;
            const long faults = PageFaultsSoFar();
            result.seconds = expat_baseline::ExpatParseSeconds(path, state);
            result.pageFaults = PageFaultsSoFar() - faults;
            return result;
        });
    };
    for (auto _ : state) {
        const FreshResult baseline = expat();
        const FreshResult shown = RunInFreshProcess([&path, &program, kind, faces = faces] {
            FreshResult result;
            auto fail = [&result](const std::string& why) {
                std::snprintf(result.error, sizeof result.error, "%s", why.c_str());
                return result;
            };
            std::string boxes;
            SetMessageBoxHandler([&boxes](HWND, const CString& text, const CString&, UINT) {
                boxes += std::string(text.str()) + " ";
                return static_cast<int>(IDOK);
            });
            theLandXmlDocument.BuildDisplay(false);
            const long faults = PageFaultsSoFar();
            auto start = std::chrono::steady_clock::now();
            CLandXmlReader reader;
            if (reader.ReadFile(CString(path.c_str()), &theLandXmlDocument) != 1)
                return fail("the file was not read");
            const double read = Seconds(start);
            auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Bench"));
            CSurface* surface = set != nullptr ? set->GetSurfaceMap().Find("Bench Ground") : nullptr;
            if (surface == nullptr)
                return fail("no surface read");
            surface->SetMode(CSurface::kModeSolid, true);
            surface->SetMode(CSurface::kModeContours, true);
            if (surface->UpdateDisplay(0) != 1 || surface->IsLoaded() != 1)
                return fail("the surface did not load");
            program.Paint();
            result.seconds = Seconds(start);
            result.pageFaults = PageFaultsSoFar() - faults;
            const surf* held = surf_find("BENCHGROUND");
            if (held == nullptr || held->nt == 0 || held->own == nullptr)
                return fail("the library holds no TIN");
            size_t triangles = 0;
            for (uint32_t t = 0; t < held->nt; ++t)
                triangles += (held->own[t].flag & 1u) == 0 ? 1 : 0;
            const bool folded = kind == TinFile::Folded;
            if (triangles > faces || triangles + (folded ? 8 : 0) < faces)
                return fail("shown triangles " + std::to_string(triangles) + " of " + std::to_string(faces) + " faces");
            if (folded != (boxes.find("stored faces were left out") != std::string::npos)
                || (!folded && !boxes.empty()))
                return fail("the load's message: \"" + boxes.substr(0, 100) + "\"");
            result.count = static_cast<long>(held->np);
            result.extra = std::lround(read * 1e6);
            return result;
        });
        // The baseline is parsed again after the load: the pair's baseline
        // is the mean of the two, so that a machine whose speed drifts
        // during the pair does not tilt its ratio.
        const FreshResult after = expat();
        if (baseline.error[0] != 0 || shown.error[0] != 0 || after.error[0] != 0) {
            state.SkipWithError(shown.error[0] != 0 ? shown.error : baseline.error[0] != 0 ? baseline.error : after.error);
            return;
        }
        const double expatSeconds = (baseline.seconds + after.seconds) / 2;
        if (shown.count < static_cast<long>(kind == TinFile::Design ? count * 0.7 : count * 0.99)) {
            state.SkipWithError("the library lacks the points");
            return;
        }
        state.counters["points"] = static_cast<double>(shown.count);
        state.counters["read_s"] = static_cast<double>(shown.extra) / 1e6;
        state.counters["load_and_show_s"] = shown.seconds - static_cast<double>(shown.extra) / 1e6;
        state.counters["expat_s"] = expatSeconds;
        state.counters["page_faults"] = static_cast<double>(shown.pageFaults);
        state.counters["expat_page_faults"] = static_cast<double>(baseline.pageFaults);
        ratios.push_back(shown.seconds / expatSeconds);
    }
    Median(state, ratios);
    if (!ratios.empty()) {
        state.counters["vs_baseline_low"] = ratios.front();
        state.counters["vs_baseline_high"] = ratios.back();
    }
}

void BM_LandXmlTinShownAgainstExpat(benchmark::State& state)
{
    TinShownAgainstExpat(state, TinFile::Delaunay);
}
BENCHMARK(BM_LandXmlTinShownAgainstExpat)->Unit(benchmark::kSecond)->Iterations(kwbench::FullOrSmoke(9, 1));

void BM_LandXmlTinWithAFoldShownAgainstExpat(benchmark::State& state)
{
    TinShownAgainstExpat(state, TinFile::Folded);
}
BENCHMARK(BM_LandXmlTinWithAFoldShownAgainstExpat)->Unit(benchmark::kSecond)->Iterations(kwbench::FullOrSmoke(9, 1));

void BM_LandXmlDesignTinShownAgainstExpat(benchmark::State& state)
{
    TinShownAgainstExpat(state, TinFile::Design);
}
BENCHMARK(BM_LandXmlDesignTinShownAgainstExpat)->Unit(benchmark::kSecond)->Iterations(kwbench::FullOrSmoke(9, 1));

// Contours at 1 m of a TIN of 10,000 random points on rolling ground,
// traced through the pen, against matplotlib's tricontour of the
// same triangles at the same levels in the same run (goal: within 2
// times), both on the map ("vs_baseline") and written as the DXF export's
// text to a file ("dxf_vs_matplotlib"). The interpreter is KW_MATPLOTLIB_PYTHON, else /usr/bin/python3;
// only its tricontour call is timed, and the bare contour generator beside
// it is reported as well.
void BM_TinContoursAgainstMatplotlib(benchmark::State& state)
{
    std::vector<lf_point> points = RandomPoints(10000, 31);
    for (lf_point& p : points)
        p.z = RollingGround(p.x, p.y);
    UseSurfacePoints(points);
    if (retin() != 0) {
        state.SkipWithError("no TIN");
        return;
    }
    const surf* s = csrf;
    const std::string folder = TheFolder().folder;
    {
        std::string text;
        char line[128];
        for (uint32_t i = 0; i < s->np; ++i) {
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", s->point[i].x, s->point[i].y, s->point[i].z);
            text += line;
        }
        WriteFileAtomic(CString((folder + "/contour_points.txt").c_str()), text);
        text.clear();
        for (uint32_t i = 1; i < s->np; ++i)
            for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k) {
                std::snprintf(line, sizeof line, "%u %u %u\n", i, s->line[k - 1], s->line[k]);
                text += line;
            }
        WriteFileAtomic(CString((folder + "/contour_triangles.txt").c_str()), text);
    }
    std::vector<double> levels;
    std::vector<int> colours;
    lf_opt.interval = 1.0;
    if (!contour_levels(s->min.z, s->max.z, levels, colours)) {
        state.SkipWithError("no levels");
        return;
    }
    const std::string script = folder + "/tricontour.py";
    WriteFileAtomic(CString(script.c_str()),
        std::string("import sys, time\n"
                    "import numpy as np\n"
                    "import matplotlib\n"
                    "matplotlib.use('Agg')\n"
                    "import matplotlib.pyplot as plt\n"
                    "import matplotlib.tri as mtri\n"
                    "p = np.loadtxt(sys.argv[1])\n"
                    "t = np.loadtxt(sys.argv[2], dtype=np.int64)\n"
                    "levels = np.arange(")
            + std::to_string(levels.front()) + ", " + std::to_string(levels.back() + 0.5)
            + ", 1.0)\n"
              "tri = mtri.Triangulation(p[:, 0], p[:, 1], t)\n"
              "best = 1e9\n"
              "for _ in range(3):\n"
              "    fig, ax = plt.subplots()\n"
              "    start = time.perf_counter()\n"
              "    ax.tricontour(tri, p[:, 2], levels=levels)\n"
              "    best = min(best, time.perf_counter() - start)\n"
              "    plt.close(fig)\n"
              "from matplotlib import _tri\n"
              "bare = 1e9\n"
              "for _ in range(3):\n"
              "    start = time.perf_counter()\n"
              "    generator = _tri.TriContourGenerator(tri.get_cpp_triangulation(), p[:, 2])\n"
              "    pieces = sum(len(generator.create_contour(level)[0]) for level in levels)\n"
              "    bare = min(bare, time.perf_counter() - start)\n"
              "print(best, bare, pieces)\n");
    const char* python = std::getenv("KW_MATPLOTLIB_PYTHON");
    const std::string command = std::string(python != nullptr ? python : "/usr/bin/python3") + " '" + script + "' '"
        + folder + "/contour_points.txt' '" + folder + "/contour_triangles.txt'";
    lf_state.pen.mode = 2;
    lf_state.pen.output = 1;
    lf_state.pen.dxf_head = "B %.17g\n";
    lf_state.pen.dxf_vertex = "%.17g %.17g %.17g\n";
    lf_state.pen.dxf_end = "E\n";
    std::vector<double> ratios;
    for (auto _ : state) {
        double theirs = 0, bare = 0;
        long pieces = 0;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf %lf %ld", &theirs, &bare, &pieces) != 3)
                theirs = 0;
            ::pclose(pipe);
        }
        if (!(theirs > 0)) {
            state.SkipWithError("matplotlib's tricontour did not run (KW_MATPLOTLIB_PYTHON)");
            break;
        }
        // Once into text, to count what is traced; then timed as the map
        // takes it, polyline by polyline through the pen (here with no map
        // to ink into), as matplotlib's time is its paths without drawing.
        lf_state.pen.output = 1;
        lf_state.pen.dxf.clear();
        contour_output(0, 0);
        size_t lines = 0;
        for (size_t at = lf_state.pen.dxf.find("B "); at != std::string::npos; at = lf_state.pen.dxf.find("B ", at + 1))
            ++lines;
        lf_state.pen.output = 0;
        double ours = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            contour_output(0, 0);
            ours = std::min(ours, Seconds(start));
        }
        if (lines == 0) {
            state.SkipWithError("no contour traced");
            break;
        }
        // The same contours written as DXF text, as the DXF export writes
        // them: its POLYLINE, VERTEX and SEQEND texts (CR LF line ends), the
        // text made in memory and written to a file whole.
        const std::string dxfPath = folder + "/contours.dxf";
        lf_state.pen.dxf_head = " 0\r\nPOLYLINE\r\n 8\r\nCONTOUR\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n%f\r\n 66\r\n1\r\n 70\r\n0\r\n";
        lf_state.pen.dxf_vertex
            = " 0\r\nVERTEX\r\n 8\r\nCONTOUR\r\n 10\r\n%f\r\n 20\r\n%f\r\n 30\r\n%f\r\n 70\r\n0\r\n";
        lf_state.pen.dxf_end = " 0\r\nSEQEND\r\n 8\r\nCONTOUR\r\n";
        lf_state.pen.output = 1;
        double dxf = 1e9;
        size_t dxfBytes = 0, dxfPolylines = 0;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            lf_state.pen.dxf.clear();
            contour_output(0, 0);
            FILE* out = std::fopen(dxfPath.c_str(), "wb");
            const bool written = out != nullptr
                && std::fwrite(lf_state.pen.dxf.data(), 1, lf_state.pen.dxf.size(), out) == lf_state.pen.dxf.size();
            if (out != nullptr)
                std::fclose(out);
            dxf = std::min(dxf, Seconds(start));
            dxfBytes = written ? lf_state.pen.dxf.size() : 0;
        }
        for (size_t at = lf_state.pen.dxf.find("POLYLINE"); at != std::string::npos;
             at = lf_state.pen.dxf.find("POLYLINE", at + 1))
            ++dxfPolylines;
        lf_state.pen.dxf.clear();
        if (dxfBytes == 0 || dxfPolylines != lines) {
            state.SkipWithError("the contours were not written as DXF text, one POLYLINE for each");
            break;
        }
        // Restored for the next iteration's count of what is traced.
        lf_state.pen.dxf_head = "B %.17g\n";
        lf_state.pen.dxf_vertex = "%.17g %.17g %.17g\n";
        lf_state.pen.dxf_end = "E\n";
        state.counters["dxf_ms"] = dxf * 1e3;
        state.counters["dxf_vs_matplotlib"] = dxf / theirs;
        state.counters["dxf_mb"] = static_cast<double>(dxfBytes) / 1e6;
        state.counters["levels"] = static_cast<double>(levels.size());
        state.counters["polylines"] = static_cast<double>(lines);
        state.counters["matplotlib_pieces"] = static_cast<double>(pieces);
        state.counters["ours_ms"] = ours * 1e3;
        state.counters["matplotlib_tricontour_ms"] = theirs * 1e3;
        state.counters["matplotlib_generator_ms"] = bare * 1e3;
        ratios.push_back(ours / theirs);
    }
    lf_state.pen = lf_pen_state();
    Median(state, ratios);
}
BENCHMARK(BM_TinContoursAgainstMatplotlib)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProjectPointsToContoursOnTheMap(benchmark::State& state)
{
    const int count = SmallRun() ? 5000 : 100000;
    const int figureCount = SmallRun() ? 100 : 2000;
    BenchProgram program;
    CCgPoints points;
    theLandXmlDocument.BuildDisplay(false);
    theLandXmlDocument.SetProjectPoints(&points);
    CPointDatabase database;
    database.AttachCollection(&points);
    program.app->SetPointDatabase(&database);
    // Points a survey would store: rows of shots about 30 m apart over
    // 10 km, so that consecutive points are neighbours.
    std::mt19937_64 random(33);
    std::uniform_real_distribution<double> jitter(-5.0, 5.0);
    const int perRow = static_cast<int>(std::sqrt(static_cast<double>(count)));
    const double spacing = 10000.0 / perRow;
    for (int i = 1; i <= count; ++i) {
        const double x = 500000 + ((i - 1) % perRow) * spacing + jitter(random);
        const double y = 400000 + ((i - 1) / perRow) * spacing + jitter(random);
        CCgPoint* point = database.AddPoint(std::make_unique<CCgPoint>(CString(std::to_string(i).c_str())));
        point->SetX(x);
        point->SetY(y);
        point->SetZ(RollingGround(x, y));
    }
    // 2,000 figures of five consecutive stored points each (a kerb or a
    // fence along a row).
    CFigureDatabase figures;
    figures.Open(&database, CString((TheFolder().folder + "/FIGS").c_str()));
    for (int f = 0; f < figureCount; ++f) {
        FigureRecord* figure = figures.NewFigure();
        figure->number = static_cast<int16_t>(f + 1);
        figure->created = 1;
        FigureNode* last = nullptr;
        for (int n = 0; n < 5; ++n) {
            auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
            // Spread over the project, each within one row.
            int start = 1 + f * (count / figureCount);
            if ((start - 1) % perRow + 4 >= perRow)
                start -= 4;
            database.FindPoint(std::to_string(start + n).c_str())->ToCogoPoint(&node->point);
            node->figure = figure;
            node->previous = last;
            (last != nullptr ? last->next : figure->first_node) = node;
            last = node;
        }
        figure->node_count = 5;
        figures.AddFigure(figure, false);
    }
    program.app->SetFigureDatabase(&figures);
    auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("User Surfaces"));
    CSurface* surface = set != nullptr ? set->GetSurfaceMap().Find("Point Database") : nullptr;
    if (surface == nullptr) {
        state.SkipWithError("no point-database surface");
        return;
    }
    surface->SetMode(CSurface::kModeContours, true);
    for (auto _ : state) {
        if (surface->UpdateDisplay(1) != 1) {
            state.SkipWithError("the surface did not load");
            break;
        }
        program.Paint();
    }
    const surf* held = surf_find("POINTDATABASE");
    if (held == nullptr || held->npi < static_cast<uint32_t>(count) || held->nb == 0)
        state.SkipWithError("the points or figures did not reach the library");
    else {
        state.counters["points"] = held->npi;
        state.counters["breaklines"] = held->nb;
    }
    surface->SetMode(CSurface::kModeContours, false);
    surface->UpdateDisplay(0);
    program.app->SetFigureDatabase(nullptr);
    program.app->SetPointDatabase(nullptr);
}
BENCHMARK(BM_ProjectPointsToContoursOnTheMap)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
