// The points database grid over a project table of 100,000 points: filling
// the grid, painting one screen (each visible cell read from its table
// row), scrolling to the end and painting, and sorting by a coordinate
// column through the DBF engine.
//
// Baseline in the same process: painting one screen of the same grid over
// a table of 20 points (a screen of the large table should cost about the
// same, since rows off screen are never read).
//
// The suite's smoke run (SmokeRun.h) builds its tables of 10,000 points:
// building four tables of 100,000 is most of its time, and 10,000 rows are
// still many screens, which shows the same faults.

#include "GridBenchSupport.h"
#include "SmokeRun.h"
#include "PointTableBenchSupport.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/ResourceText.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A project of `count` points in a temporary folder, its grid in a window.
struct Project {
    CKestrelwickApp app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;
    CWnd host;
    CGridCtrl grid;
    std::string folder;

    explicit Project(int count)
    {
        UiUseHeadless(1024, 768);
        AttachResourceTable();
        char pattern[] = "/tmp/kw-listbench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        app.SetPointDatabase(&db);
        points = std::make_unique<CCgPoints>();
        points->OpenOrCreate((folder + "/bench.dbf").c_str());
        AppendBenchPoints(points->GetPointTable(), count);
        points->LoadFromTable();
        db.AttachCollection(points.get());
        host.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
        grid.Create(CRect(0, 0, 800, 600), &host, 1150);
        points->FillGrid(&grid, 0);
    }
    ~Project()
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        db.AttachCollection(nullptr);
        points.reset();
        app.SetPointDatabase(nullptr);
        app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
};

const int kPoints = kwbench::FullOrSmoke(100000, 10000);

void PaintScreen(benchmark::State& state, int count)
{
    Project project(count);
    CClientDC dc(&project.grid);
    project.grid.ResetCallbackCount();
    for (auto _ : state)
        project.grid.OnDraw(&dc);
    state.counters["cells_asked"]
        = static_cast<double>(project.grid.GetCallbackCount()) / static_cast<double>(state.iterations());
    ExpectCellsAsked(state, project.grid);
}

void BM_PointListPaintScreen_100k(benchmark::State& state)
{
    PaintScreen(state, kPoints);
}
BENCHMARK(BM_PointListPaintScreen_100k)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PointListPaintScreen_20(benchmark::State& state)
{
    PaintScreen(state, 20);
}
BENCHMARK(BM_Baseline_PointListPaintScreen_20)->Unit(benchmark::kMicrosecond);

void BM_PointListScrollToEndAndPaint_100k(benchmark::State& state)
{
    Project project(kPoints);
    CClientDC dc(&project.grid);
    project.grid.ResetCallbackCount();
    bool end = false;
    for (auto _ : state) {
        project.grid.SendMessage(WM_VSCROLL, end ? SB_TOP : SB_BOTTOM, 0);
        end = !end;
        project.grid.OnDraw(&dc);
    }
    ExpectCellsAsked(state, project.grid);
}
BENCHMARK(BM_PointListScrollToEndAndPaint_100k)->Unit(benchmark::kMicrosecond);

void BM_PointListFill_100k(benchmark::State& state)
{
    Project project(kPoints);
    for (auto _ : state)
        project.points->FillGrid(&project.grid, 0);
    // A row for every point under the header row.
    if (project.grid.GetRowCount() != kPoints + 1)
        state.SkipWithError("the grid does not list every point");
}
BENCHMARK(BM_PointListFill_100k)->Unit(benchmark::kMillisecond);

void BM_PointListSortByNorthAndPaint_100k(benchmark::State& state)
{
    Project project(kPoints);
    CClientDC dc(&project.grid);
    project.grid.ResetCallbackCount();
    for (auto _ : state) {
        // Northing up, then down: each click sorts the table anew.
        project.points->OnGridHeaderClick(&project.grid, 0, 1);
        project.grid.OnDraw(&dc);
    }
    ExpectCellsAsked(state, project.grid);
}
BENCHMARK(BM_PointListSortByNorthAndPaint_100k)->Unit(benchmark::kMillisecond);

} // namespace
