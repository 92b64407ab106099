// The project's points at scale: loading a 100,000-point project (table into
// the collection), storing 10,000 points one by one through the point
// database (each store flushes the table), importing 50,000 points into a
// 50,000-point project (each with the duplicate check) and finding the
// nearest of 100,000 points.
//
// The load draws every point's marker on the map in its feature code's style
// (the map view is made on no window: the scene is built, nothing is
// painted).
//
// Goals: load under 1 s; a store under 2 ms including the flush (the
// store's counters split its wall time into the disk syncs and the rest,
// for a disk that is slow to sync); the import
// under 2 s; a nearest-point search under 1 ms.
//
// Where a load of 100,000 points goes (about 0.25-0.3 s here, some 3 times
// shapelib reading the same table; dbf_point_table_bench measures the
// table's own open and ordered read at about shapelib's speed): of the
// samples in the load, the table's open is 15%; turning each record into a
// point (its nine texts trimmed and copied, its numbers parsed) about 50%;
// making the point objects (the slab pool's pages touched for the first
// time) 20%; drawing each marker in its code's style 20%, a third of
// it looking up the "No Desc" text once per point. Freeing the previous
// project's points, also timed here, adds some 15% on top. The texts that
// have no resource entry are no longer logged line by line (the log keeps
// nothing): with the resource table attached, as in the program, that
// alone took half the load.
//
// The suite's smoke run (SmokeRun.h) works on a tenth of the points and
// stores 200 one by one: building the projects and the synced stores take
// most of its time, and a tenth shows the same faults.
#include "SmokeRun.h"
#include "SyncCost.h"
#include "PointTableBenchSupport.h"

#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The large project's points, and its half for the import.
const int kLargePoints = kwbench::FullOrSmoke(100000, 10000);

// A project folder in /tmp with the app, the front and the collection.
struct Project {
    Project()
    {
        char pattern[] = "/tmp/kw-points-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        folder += "/";
        // The texts as the program has them (without the table every text
        // looked up is logged as missing, which a real load never does).
        AttachResourceTable();
        app.SetProjectFolder(CString(folder.c_str()));
        app.SetPointDatabase(&db);
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDNO; });
        app.CreateMapView(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        Open();
    }
    ~Project()
    {
        db.AttachCollection(nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        points.reset();
        app.SetPointDatabase(nullptr);
        app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    void Open()
    {
        db.AttachCollection(nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        points.reset();
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        points->CreateDisplay("job");
        points->SetDisplayed();
        points->SetVisible();
        theLandXmlDocument.SetProjectPoints(points.get());
        points->OpenOrCreate((folder + "job.dbf").c_str());
        points->LoadFromTable();
        db.AttachCollection(points.get());
    }
    // Points 1..count on a 1 m grid (rows of 1000), stored in one batch.
    void Fill(int count)
    {
        StoreBenchGridPoints(db, count);
    }

    CKestrelwickApp app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;
    std::string folder;
};

void BM_LoadProject100k(benchmark::State& state)
{
    Project project;
    project.Fill(kLargePoints);
    for (auto _ : state) {
        project.Open();
        benchmark::DoNotOptimize(project.db.GetPointCount());
    }
    state.counters["points"] = project.db.GetPointCount();
    int markers = 0;
    for (const auto& entry : project.points->GetPointMap())
        markers += entry.second != nullptr && entry.second->GetSegmentKey() != 0 ? 1 : 0;
    state.counters["markers"] = markers;
}
BENCHMARK(BM_LoadProject100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each store waits for the disk (the table's record and header synced), as
// in the field; the counters say how much of the wall time that is.
void BM_StoreOneByOne(benchmark::State& state)
{
    Project project;
    int next = 1;
    SyncCost syncs;
    syncs.Start();
    for (auto _ : state) {
        cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "%d", next);
        rec.north = next;
        rec.east = next;
        ++next;
        benchmark::DoNotOptimize(project.db.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 1));
    }
    syncs.Stop();
    syncs.Report(state, static_cast<double>(state.iterations()));
    if (project.db.GetPointCount() != next - 1)
        state.SkipWithError("not every point was stored");
}
BENCHMARK(BM_StoreOneByOne)->Unit(benchmark::kMicrosecond)->Iterations(kwbench::FullOrSmoke(10000, 200));

void BM_Import50kInto50k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        project->Fill(kLargePoints / 2);
        CPointDatabase::ResetDuplicatePointAnswer();
        project->app.GetSetupManager()->SetNextPointIdText("100001");
        state.ResumeTiming();
        project->points->SetAutoFlush(0);
        // Half land on stored points (stored anyway after "No"), half on
        // free places.
        for (int i = 1; i <= kLargePoints / 2; ++i) {
            cogo_point_rec rec {};
            rec.north = 5000.0 + (i / 1000) + (i % 2 == 0 ? 0.0 : 0.5);
            rec.east = 1000.0 + (i % 1000);
            rec.elevation = 100.0;
            project->db.StoreImportedPoint(&rec, 0, nullptr);
        }
        project->points->SetAutoFlush(1);
        state.PauseTiming();
        state.counters["points"] = project->db.GetPointCount();
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Import50kInto50k)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fixed query points, each 0.3 m north and 0.2 m west of a stored point
// spread over the whole grid: the search always runs inside the data (a
// point drifting off it measures a different search each run), and the
// stored point is the answer, checked on every search.
void BM_NearestIn100k(benchmark::State& state)
{
    Project project;
    project.Fill(kLargePoints);
    struct Query {
        double north;
        double east;
        const CCgPoint* nearest;
    };
    std::vector<Query> queries;
    for (int k = 0; k < 64; ++k) {
        const int row = (k * 37) % (kLargePoints / 1000); // points row * 1000 + column, at north 5000 + row
        const int column = 1 + (k * 151) % 999; // and east 1000 + column
        const std::string id = std::to_string(row * 1000 + column);
        queries.push_back({ 5000.0 + row + 0.3, 1000.0 + column - 0.2, project.db.FindPoint(id.c_str()) });
        if (queries.back().nearest == nullptr) {
            state.SkipWithError("a query's stored point is missing");
            return;
        }
    }
    size_t next = 0;
    long wrong = 0;
    for (auto _ : state) {
        const Query& q = queries[next];
        next = (next + 1) % queries.size();
        const CCgPoint* found = project.db.FindNearestPoint(q.north, q.east, 0);
        wrong += found != q.nearest ? 1 : 0;
    }
    if (wrong != 0)
        state.SkipWithError("a search did not find the stored point nearest its query");
}
BENCHMARK(BM_NearestIn100k)->Unit(benchmark::kMicrosecond);

} // namespace
