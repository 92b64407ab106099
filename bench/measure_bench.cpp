// Storing total-station observations as the field does it: an automatic
// side shot from the fake instrument's reply (over a pseudo-terminal) to
// the stored point, its SS record on the disk, its node in a growing figure
// and the map redrawn, in projects of 1,000, 10,000 and 100,000 points.
// The baseline is the bare Measure round trip on the same pty in the same
// run; the figure the goal names is the time added to it (goal: under 30
// ms, and not growing with the project).
//
// Second: the next free point ID computed from the start of the ID range
// over a project whose IDs 1 to 100,000 are taken (goal: under 50 ms).
//
// The suite's smoke run (SmokeRun.h) stores 20 side shots a project in
// place of 200: each shot stores, records and redraws as the 200th does,
// and 20 show the same faults.
#include "MapBenchSupport.h"
#include "SmokePorts.h"
#include "SmokeRun.h"

#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Project {
    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> points;
    std::unique_ptr<CFigureDatabase> figures;
    FakeSerialDevice fake;
    CNDCView* view = nullptr;

    bool Open(int pointCount)
    {
        folder = (std::filesystem::temp_directory_path() / ("kw_measure_bench_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        SetApplicationFolder(folder.c_str());
        static HWND window = CreateBenchMapWindow("MeasureBenchMap", 640, 480);
        app = std::make_unique<CKestrelwickApp>();
        points = std::make_unique<CPointDatabase>();
        figures = std::make_unique<CFigureDatabase>();
        app->SetPointDatabase(points.get());
        app->SetFigureDatabase(figures.get());
        app->SetProjectFolder(CString((folder + "/").c_str()));
        app->SetPointIdRangeMax(999999);
        view = MakeBenchMapReady(app.get(), window);
        for (int i = 1; i <= pointCount; ++i) {
            auto point = std::make_unique<CCgPoint>(CString(std::to_string(i).c_str()));
            point->SetX(1000.0 + (i % 317));
            point->SetY(5000.0 + (i % 293));
            point->SetZ(100.0);
            points->AddPoint(std::move(point));
        }
        if (!app->GetRawFile()->OpenAndProcess(CString((folder + "/job.raw").c_str()), CRawFile::kModeScan))
            return false;
        // The station and its backsight.
        cogo_point_rec station;
        cogo_point_init(&station);
        std::snprintf(station.id, sizeof station.id, "%s", "STN");
        station.north = 5000.0;
        station.east = 1000.0;
        station.elevation = 100.0;
        cogo_point_rec backsight = station;
        std::snprintf(backsight.id, sizeof backsight.id, "%s", "BS");
        backsight.north = 5100.0;
        app->SetAlphanumericIds(1);
        if (points->StorePoint(&station, 1, 0, 7, 0, 0, 1, 0, 0, 0) != 1
            || points->StorePoint(&backsight, 1, 0, 7, 0, 0, 1, 0, 0, 0) != 1)
            return false;
        app->SetAlphanumericIds(0);
        CT2Instrument* instrument = app->GetInstrument();
        app->SetInstrumentType(2);
        instrument->SetShowWaitWindows(0);
        instrument->SetObservation(1.5, 4);
        instrument->SetObservation(1.5, 1);
        CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
        setup->SetStationPoint("STN");
        setup->SetBacksightPoint("BS");
        setup->SetBacksightAzimuth(0.0);
        setup->SetInstrumentHeight(1.5);
        setup->SetReferences({ 0.0, 90.0, 100.0, 1.5 });
        if (setup->IsComplete(1) != 1)
            return false;
        // The South instrument measures with one command; the reply is the
        // same reading each time.
        fake.RegisterAs(89);
        if (instrument->SelectModel(0x2000001, 1) != 1)
            return false;
        instrument->GetCurrentProfile().Ports[0].port = 89;
        instrument->GetCurrentProfile().Ports[1].port = 0;
        fake.Answer("C067\x03\r\n", "?000045678m0881234+0453000\r\n");
        fake.Answer("Z", "006\r\n");
        if (instrument->Connect() != 1)
            return false;
        app->GetSetupManager()->SetNextPointId(std::to_string(pointCount + 1).c_str(), 1);
        app->SetLineMode(2332);
        return true;
    }
    ~Project()
    {
        if (app) {
            app->GetInstrument()->Disconnect();
            app->SetFigureDatabase(nullptr);
            figures.reset();
            app->SetPointDatabase(nullptr);
            app.reset();
        }
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_AutoSideShot(benchmark::State& state)
{
    Project project;
    if (!project.Open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the project or the instrument did not open");
        return;
    }
    CT2Instrument* instrument = project.app->GetInstrument();
    CSetupManager* setup = project.app->GetSetupManager();
    // The bare round trip first, on the same pty.
    double bareMs = 0.0;
    constexpr int kBare = 50;
    for (int i = 0; i < kBare; ++i) {
        cogo_obs_rec obs {};
        auto start = std::chrono::steady_clock::now();
        if (instrument->Measure(&obs, 1) != 1) {
            state.SkipWithError("a bare measurement failed");
            return;
        }
        bareMs += MsSince(start);
    }
    bareMs /= kBare;
    double shotMs = 0.0;
    int shots = 0;
    for (auto _ : state) {
        cogo_obs_rec obs {};
        auto start = std::chrono::steady_clock::now();
        if (instrument->Measure(&obs, 1) != 1 || setup->StoreSideshotAuto(&obs) != 1) {
            state.SkipWithError("a side shot was not stored");
            return;
        }
        project.view->Update(0);
        UiPumpUntilIdle();
        shotMs += MsSince(start);
        ++shots;
    }
    FigureRecord* figure = project.figures->GetCurrentFigure();
    state.counters["bare_measure_ms"] = bareMs;
    state.counters["side_shot_ms"] = shotMs / shots;
    state.counters["added_ms"] = shotMs / shots - bareMs;
    state.counters["figure_nodes"] = figure != nullptr ? CFigureDatabase::CountNodes(figure) : 0;
}
BENCHMARK(BM_AutoSideShot)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(kwbench::FullOrSmoke(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ResetPointIdOverTakenIds(benchmark::State& state)
{
    CKestrelwickApp app;
    CPointDatabase points;
    app.SetPointDatabase(&points);
    for (int i = 1; i <= 100000; ++i)
        points.AddPoint(std::make_unique<CCgPoint>(CString(std::to_string(i).c_str())));
    CSetupManager setup;
    for (auto _ : state) {
        setup.ResetPointId();
        CString id;
        setup.GetCurrentPointIdText(id);
        if (id != "100001") {
            state.SkipWithError("the next free ID is not 100001");
            return;
        }
    }
    app.SetPointDatabase(nullptr);
}
BENCHMARK(BM_ResetPointIdOverTakenIds)->Unit(benchmark::kMillisecond);

} // namespace
