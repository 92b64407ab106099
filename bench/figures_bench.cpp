// The figures database: loading a table of 50,000 figure nodes (500 figures
// of 100 nodes over 10,000 stored points) at project load, and adding 1,000
// points one by one to a single figure, each written through to the table
// and flushed as in the field. The baseline is a walk of the same table's
// rows through the DBF engine alone, in this process.
//
// Both draw on the map: every segment is one piece of map geometry (the map
// view is made on no window, so the scene is built and nothing is painted).
//
// A line of continuous topography grows past 100,000 nodes: one point
// stored into a figure of 100,000 nodes, as the crew waits for it (the node
// linked, its row written and synced, its segment drawn).
//
// Goals: the load and the 1,000 additions each under 1 s; a store into the
// figure of 100,000 nodes under 2 ms. Each addition waits for the disk to
// sync the table, as in the field; the counters of the additions split
// their wall time into those syncs and the rest.
#include "SyncCost.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "records/CFigureTable.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The suite's smoke run (SmokeRun.h) takes a tenth of the
// figures and of the added points: each added point is two syncs of the
// table, which a busy disk makes seconds, and a tenth shows the same faults.
constexpr int kPoints = 10000;
const int kFigures = kwbench::FullOrSmoke(500, 50);
constexpr int kNodesPerFigure = 100;
const int kAdded = kwbench::FullOrSmoke(1000, 100);

struct Project {
    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> points;
    CKestrelwickDoc document;

    Project()
    {
        char pattern[] = "/tmp/kw-figbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        app = std::make_unique<CKestrelwickApp>();
        points = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(points.get());
        document.SetProjectName("BENCH");
        app->SetProjectDoc(&document);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        app->GetJobSettings()->figure_number = 1;
        app->CreateMapView(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        for (int i = 1; i <= kPoints + kAdded; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", i);
            CCgPoint* point = points->AddPoint(std::make_unique<CCgPoint>(CString(id)));
            point->SetX(1000.0 + i * 0.5);
            point->SetY(5000.0 + (i % 97) * 0.25);
            point->SetZ(100.0);
        }
    }
    ~Project()
    {
        app.reset();
        points.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    CString Base() const { return CString((folder + "/BENCH").c_str()); }

    cogo_point_rec Record(int i) const
    {
        char id[16];
        std::snprintf(id, sizeof id, "%d", i);
        cogo_point_rec record;
        cogo_point_init(&record);
        points->FindPoint(id)->ToCogoPoint(&record);
        return record;
    }

    // A figure of straight nodes over the stored points from 1 + `offset`
    // on (round again after the last), linked into the database unsaved.
    FigureRecord* AddLine(CFigureDatabase& figures, int number, int nodes, int offset, bool draw) const
    {
        FigureRecord* figure = figures.NewFigure();
        figure->number = static_cast<int16_t>(number);
        figure->created = 1;
        FigureNode* last = nullptr;
        for (int n = 0; n < nodes; ++n) {
            const cogo_point_rec record = Record(1 + (offset + n) % kPoints);
            FigureNode* node = CFigureDatabase::NewNode(&record, FigureNodeStraight);
            node->figure = figure;
            node->previous = last;
            (last != nullptr ? last->next : figure->first_node) = node;
            last = node;
        }
        figure->node_count = nodes;
        return figures.AddFigure(figure, draw);
    }

    // The table of 50,000 nodes, written in one batch.
    void MakeTable()
    {
        CFigureDatabase figures;
        figures.Open(points.get(), Base());
        for (int f = 0; f < kFigures; ++f)
            AddLine(figures, f + 1, kNodesPerFigure, f * kNodesPerFigure, false);
        figures.Save();
    }
};

void BM_LoadFiftyThousandNodes(benchmark::State& state)
{
    Project project;
    project.MakeTable();
    CFigureDatabase figures;
    for (auto _ : state) {
        figures.Open(project.points.get(), project.Base());
        benchmark::DoNotOptimize(figures.GetFigureCount());
    }
    int nodes = 0, drawn = 0;
    for (FigureRecord* figure = figures.GetFirstFigure(); figure != nullptr; figure = figure->next) {
        nodes += figure->node_count;
        for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            drawn += node->map_key != 0 ? 1 : 0;
    }
    state.counters["nodes"] = nodes;
    state.counters["segments drawn"] = drawn;
}
BENCHMARK(BM_LoadFiftyThousandNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the same rows walked and read through the table object alone.
void BM_BaselineReadRows(benchmark::State& state)
{
    Project project;
    project.MakeTable();
    CFigureTable table;
    table.Open(project.Base() + "_figures.dbf");
    for (auto _ : state) {
        int rows = 0;
        FigureRow row;
        for (bool more = table.First(); more; more = table.Next()) {
            table.ReadRow(row);
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BaselineReadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddThousandPointsToOneFigure(benchmark::State& state)
{
    Project project;
    project.MakeTable();
    SyncCost syncs;
    for (auto _ : state) {
        state.PauseTiming();
        CFigureDatabase figures;
        figures.Open(project.points.get(), project.Base());
        cogo_point_rec first = project.Record(kPoints + 1);
        FigureRecord* figure = figures.AddPointToFigure(&first, LineCommandStraight, nullptr, nullptr, 0, 0);
        state.ResumeTiming();
        syncs.Start();
        for (int i = 2; i <= kAdded; ++i) {
            cogo_point_rec record = project.Record(kPoints + i);
            figures.AddPointToFigure(&record, LineCommandStraight, nullptr, figure, 0, 0);
        }
        syncs.Stop();
        state.PauseTiming();
        state.counters["nodes"] = figure->node_count;
        if (figure->node_count != kAdded)
            state.SkipWithError("not every point was added to the figure");
        figures.DeleteFigure(figure, true);
        state.ResumeTiming();
    }
    syncs.Report(state, static_cast<double>(state.iterations()) * (kAdded - 1));
}
BENCHMARK(BM_AddThousandPointsToOneFigure)->Unit(benchmark::kMillisecond)->Iterations(2);

// The figure of 100,000 nodes is written in one batch before the timing;
// each iteration stores one more point into it through AddPointToFigure.
void BM_StoreIntoAHundredThousandNodeFigure(benchmark::State& state)
{
    const int nodes = kwbench::FullOrSmoke(100000, 40000);
    Project project;
    CFigureDatabase figures;
    figures.Open(project.points.get(), project.Base());
    FigureRecord* figure = project.AddLine(figures, 1, nodes, 0, true);
    figures.Save();
    // Two points taken in turn, so that no store repeats the last one.
    const cogo_point_rec stored[2] = { project.Record(kPoints + 1), project.Record(kPoints + 2) };
    SyncCost syncs;
    int added = 0;
    for (auto _ : state) {
        syncs.Start();
        FigureRecord* result
            = figures.AddPointToFigure(&stored[added % 2], LineCommandStraight, nullptr, figure, 0, 0);
        syncs.Stop();
        if (result != figure) {
            state.SkipWithError("the figure refused the point");
            break;
        }
        ++added;
    }
    // Every store reached the figure under a number of its own, and the
    // table holds a row for each node.
    const FigureNode* end = CFigureDatabase::GetLastNode(figure);
    state.counters["nodes"] = figure->node_count;
    if (figure->node_count != nodes + added || end == nullptr || end->node_number != nodes + added
        || figures.GetTable().CountRows() != nodes + added)
        state.SkipWithError("not every point was stored into the figure under its own number");
    syncs.Report(state, static_cast<double>(added));
}
BENCHMARK(BM_StoreIntoAHundredThousandNodeFigure)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
