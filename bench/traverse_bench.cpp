// Control surveys: opening the traverse definition, which re-reads the raw
// file, on raw files of 10,000 and 100,000 records against the scan (mode
// 1) of the same file in the same run (goal: within 1.2 times the scan;
// reported as "x_scan"); and a resection solve of 50 observations (goal:
// under 1 ms).
#include "measure/CResectionSolver.h"
#include "measure/CSetupManager.h"
#include "measure/CTraverseDefDlg.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// One program run's project with a raw file of each size: a traverse that
// moves on every 20 records, with side shots, notes and height changes
// between its legs.
struct TraverseProject {
    // One object owns the program, its point database and its document, since the app is handed
    // plain pointers to the last two. The destructor resets the app itself: left to member order,
    // it would be destroyed last and outlive both.
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    CKestrelwickDoc document;
    std::string folder;
    std::map<int, CString> files;

    // Writes both raw files up front, so that no benchmark pays for making its input. The resource
    // table and the headless window driver are set up before the app is constructed.
    TraverseProject()
    {
        AttachResourceTable();
        UiUseHeadless(800, 600);
        app = std::make_unique<CKestrelwickApp>();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        document.SetProjectName("BENCH");
        app->SetProjectDoc(&document);
        char pattern[] = "/tmp/kw-traverse-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        for (int records : { 10000, 100000 }) {
            CStringArray lines;
            CString line;
            // Point 2 lies 100 due north of point 1, so the first backsight (azimuth 0, distance
            // 100) agrees with the coordinates of the two control points.
            lines.Add("MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0");
            lines.Add("SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP");
            lines.Add("SP,PN2,N 1100.0000,E 1000.0000,EL100.0000,--CP");
            lines.Add("LS,HI1.500,HR1.500");
            lines.Add("OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP");
            lines.Add("BK,OP1,BP2,BS0.00000,BC0.00000");
            lines.Add("BR,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000");
            int station = 1;
            int previous = 2;
            // Side shots are numbered from a million up so that they never meet a station number:
            // the larger file has 5,263 legs, and its stations stay far below that.
            int sideShot = 1000000;
            // A pass adds 19 lines, and the test runs only between passes, so a file ends slightly
            // over its nominal size: 7 opening lines and 526 passes give 10,001 lines for 10,000.
            while (lines.GetSize() < records) {
                // The first leg goes from 1 to 10, because point 2 is already the opening
                // backsight; from there the stations count up by one.
                const int next = station == 1 ? 10 : station + 1;
                for (int s = 0; s < 15; ++s) {
                    line.Format("SS,OP%d,FP%d,AR%d.00000,ZE90.00000,SD%.4f,--TREE", station, sideShot++, (s * 23) % 360,
                        5.0 + s);
                    lines.Add(line);
                }
                lines.Add("--Note: crew moved on");
                // The angle varies from 90 to 96 with the station number, so the legs differ:
                // station 10 gives 10 % 7 = 3 and turns 93.
                line.Format("TR,OP%d,FP%d,AR%d.00000,ZE90.00000,SD100.0000,--TRAV", station, next, 90 + (station % 7));
                lines.Add(line);
                previous = station;
                station = next;
                line.Format("BK,OP%d,BP%d,BS0.00000,BC0.00000", station, previous);
                lines.Add(line);
                lines.Add("LS,HI1.500,HR1.500");
            }
            const CString path = CString((folder + "/t" + std::to_string(records) + ".raw").c_str());
            CRawFile* raw = app->GetRawFile();
            raw->SetEncrypted(0);
            // RewriteWithBackup is given no path, so the file has to be opened under its name
            // first; the second call then processes the lines just written.
            raw->OpenAndProcess(path, 1);
            raw->RewriteWithBackup(&lines);
            raw->OpenAndProcess(path, 2);
            // Kept under the nominal record count, which is the argument the benchmarks are
            // registered with and look the path up by.
            files[records] = path;
        }
    }

    ~TraverseProject()
    {
        app.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

// Built on the first call and shared from then on. The benchmarks call it ahead of their timed
// loops, so writing the files is not measured.
TraverseProject& TheTraverseProject()
{
    static TraverseProject project;
    return project;
}

// Mean seconds of one scan by record count: BM_ScanRawFile writes it and BM_OpenTraverseDefinition
// divides by it.
std::map<int, double> g_scanSeconds;

void BM_ScanRawFile(benchmark::State& state)
{
    TraverseProject& project = TheTraverseProject();
    const int records = static_cast<int>(state.range(0));
    CRawFile* raw = project.app->GetRawFile();
    raw->OpenAndProcess(project.files[records], 1);
    // The time is also summed by hand, because the mean is needed as a plain number for the ratio
    // and not just in the library's report.
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int result = raw->Process(CRawFile::kModeScan, CString(), 0);
        benchmark::DoNotOptimize(result);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A scan that skipped records has done less than the full work, so its time would be no fair
    // base for the ratio.
    if (raw->GetSkippedCount() != 0)
        state.SkipWithError("records were skipped");
    g_scanSeconds[records] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_OpenTraverseDefinition(benchmark::State& state)
{
    TraverseProject& project = TheTraverseProject();
    const int records = static_cast<int>(state.range(0));
    CRawFile* raw = project.app->GetRawFile();
    raw->OpenAndProcess(project.files[records], 1);
    CTraverseDefDlg* definition = project.app->GetSetupManager()->GetTraverseDefinitionDlg();
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // DoModal does not return until the dialog ends, so the action that ends it is queued
        // beforehand; without it the loop would hang on its first pass.
        UiQueueIdleAction([definition] { definition->EndDialog(IDCANCEL); });
        int result = definition->DoModal();
        benchmark::DoNotOptimize(result);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The traverse runs through the whole file: a node for every leg.
    if (definition->GetNodeCount() < records / 25)
        state.SkipWithError("the traverse was not rebuilt");
    // If the scan of this size has not run, as under a filter that leaves it out, the map yields
    // 0.0 and the check below leaves the x_scan counter out.
    const double seconds = total / static_cast<double>(state.iterations());
    if (g_scanSeconds[records] > 0.0)
        state.counters["x_scan"] = seconds / g_scanSeconds[records];
    state.SetItemsProcessed(state.iterations() * records);
}

// 25 known points around a station, each observed twice with a distance.
void BM_ResectionSolve50(benchmark::State& state)
{
    constexpr double kPi = 3.14159265358979323846;
    std::vector<std::unique_ptr<CCgPoint>> points;
    CResectionSolver solver;
    // The points go once round the station at 14.4 degree steps (25 x 14.4 = 360), at distances
    // growing from 50 to 218.
    for (int i = 0; i < 25; ++i) {
        const double azimuth = i * 14.4;
        const double distance = 50.0 + 7.0 * i;
        auto point = std::make_unique<CCgPoint>(CString(std::to_string(i + 1).c_str()));
        point->SetEasting(5000.0 + distance * std::sin(azimuth * kPi / 180.0));
        point->SetNorthing(3000.0 + distance * std::cos(azimuth * kPi / 180.0));
        point->SetElevation(100.0);
        // Every direction is turned by 20 degrees, so the solver has to find the orientation too;
        // fmod brings 345.6 + 20 back to 5.6. The second round differs by 0.0003 in angle and
        // 0.002 in distance, which leaves small residuals to adjust.
        for (int round = 0; round < 2; ++round)
            solver.AddObservation(point.get(), std::fmod(azimuth + 20.0 + round * 0.0003, 360.0), 90.0,
                distance + round * 0.002, 1.5);
        // The vector may move its pointers as it grows but not the points, so the addresses given
        // to the solver stay valid until the function returns.
        points.push_back(std::move(point));
    }
    solver.SetInstrumentHeight(1.5);
    for (auto _ : state) {
        int valid = solver.Solve();
        benchmark::DoNotOptimize(valid);
    }
    // Checked after the timed loop: a fast solve counts only if it finds the station the
    // observations were made from, east 5000 and north 3000, to within 0.01.
    cogo_point_rec station;
    solver.GetStationRecord(&station);
    if (solver.IsValid() != 1 || std::fabs(station.east - 5000.0) > 0.01 || std::fabs(station.north - 3000.0) > 0.01)
        state.SkipWithError("the resection did not solve the station");
}

} // namespace

// Benchmarks run in the order they are registered, so both scan sizes come before the openings
// that are compared with them.
BENCHMARK(BM_ScanRawFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTraverseDefinition)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResectionSolve50)->Unit(benchmark::kMicrosecond);
