// The stake bar at position rate.
//
// Point staking: CStakeBar::UpdatePosition (solution, the observation bar's
// texts, the guidance drawing on the map) for positions around a design
// point, against the bare distance and along/offset computation of the
// same positions in the same run ("vs_bare"). The goal: under 1 ms a
// position ("ms_per_position").
//
// Line staking: the same on lines of 10, 1,000 and 10,000 segments (a
// zigzag of 10 m segments), against the bare station and offset of the
// position on the line in the same run. The goal: under 20 ms a position
// at 10,000 segments.
//
// GNSS rate: 600 positions (20 Hz for 30 s) handed to the map view's
// position update, each drawn on the user-interface thread; "worst_ms" is
// the longest the thread was busy with one, which must stay under 50 ms.
#include "MapBenchSupport.h"

#include "foundation/cogo_along_offset.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/LandXmlRootCollections.h"
#include "model/CPointDatabase.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

cogo_point_rec PlanPoint(double north, double east, double elevation)
{
    cogo_point_rec point;
    cogo_point_init(&point);
    point.north = north;
    point.east = east;
    point.elevation = elevation;
    return point;
}

// One application, map and stake bar for the whole run.
struct StakeScene {
    StakeScene()
    {
        app = std::make_unique<CKestrelwickApp>();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        HWND window = CreateBenchMapWindow("KwStakeBench", 640, 480);
        view = MakeBenchMapReady(app.get(), window);
        app->SetInstrumentType(16);
        app->SetStakeRefMode(0);
        host.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
        // The frame's bar: the map view hands positions to it.
        bar = app->GetMainFrame()->GetStakeBar();
        bar->Create(&host, CStakeBar::IDD, CBRS_BOTTOM, CStakeBar::IDD);
        std::mt19937 random(54);
        std::uniform_real_distribution<double> around(-20.0, 20.0);
        for (int i = 0; i < 1000; ++i)
            positions.push_back(PlanPoint(5000.0 + around(random), 1000.0 + around(random), 100.0 + around(random) / 20.0));
    }

    // A zigzag of `segments` lines of 10 m each, eastward from (E 1000,
    // N 5000).
    std::unique_ptr<CAlignment> MakeLine(int segments)
    {
        auto line = std::make_unique<CAlignment>();
        line->SetStaStart(0.0);
        line->SetLength(10.0 * segments);
        auto* geometry = new CCoordGeom(line->GetCoordGeomCollection());
        line->GetCoordGeomCollection()->AddTail(geometry);
        cogo_point_rec from = PlanPoint(5000.0, 1000.0, 100.0);
        for (int i = 0; i < segments; ++i) {
            cogo_point_rec to = PlanPoint(5000.0 + (i % 2 == 0 ? 6.0 : -6.0), from.east + 8.0, 100.0);
            auto* element = new CLine(geometry);
            element->SetFromPoints(&from, &to);
            geometry->GetGeometry().AddTail(element);
            from = to;
        }
        return line;
    }

    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    CNDCView* view = nullptr;
    CWnd host;
    CStakeBar* bar = nullptr;
    std::vector<cogo_point_rec> positions;
};

StakeScene& Scene()
{
    static StakeScene scene;
    return scene;
}

// The time of one staked position and its ratio to the bare computation.
void ReportPerPosition(benchmark::State& state, double staked, double bare, long positions)
{
    if (positions <= 0)
        return;
    state.counters["ms_per_position"] = 1000.0 * staked / static_cast<double>(positions);
    state.counters["vs_bare"] = bare > 0.0 ? staked / bare : 0.0;
}

template <class F> double SecondsOf(F work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PointStakingPosition(benchmark::State& state)
{
    StakeScene& s = Scene();
    const cogo_point_rec design = PlanPoint(5000.0, 1000.0, 100.0);
    s.bar->StartPointStaking(&design, nullptr, 0, 0, 0.0, 0.0);
    s.bar->OnSettled();
    size_t i = 0;
    double staked = 0.0, bare = 0.0;
    long positions = 0;
    for (auto _ : state) {
        const cogo_point_rec& p = s.positions[i++ % s.positions.size()];
        const int before = s.bar->GetShownPage().count;
        staked += SecondsOf([&] { s.bar->UpdatePosition(p.north, p.east, p.elevation, 0.0, 0.0); });
        if (s.bar->GetShownPage().count != before + 1 || !cogo_is_valid(s.bar->GetDistance())) {
            state.SkipWithError("the position gave no solution");
            break;
        }
        bare += SecondsOf([&] {
            cogo_point_rec reference = p;
            reference.north = std::fabs(2.0 * p.north);
            double along = 0.0, offset = 0.0;
            benchmark::DoNotOptimize(cogo_distance(&p, &design));
            cogo_along_offset(&p, &reference, &design, &along, &offset);
            benchmark::DoNotOptimize(along + offset);
        });
        ++positions;
    }
    s.bar->CloseStaking();
    ReportPerPosition(state, staked, bare, positions);
}
BENCHMARK(BM_PointStakingPosition)->UseRealTime();

void BM_LineStakingPosition(benchmark::State& state)
{
    StakeScene& s = Scene();
    const int segments = static_cast<int>(state.range(0));
    std::unique_ptr<CAlignment> line = s.MakeLine(segments);
    s.bar->StartLineStaking(line.get(), 0, 0);
    s.bar->OnSettled();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(0.0, 8.0 * segments);
    std::uniform_real_distribution<double> across(-15.0, 15.0);
    double staked = 0.0, bare = 0.0;
    long positions = 0;
    for (auto _ : state) {
        const cogo_point_rec p = PlanPoint(5000.0 + across(random), 1000.0 + along(random), 100.0);
        const int before = s.bar->GetShownPage().count;
        staked += SecondsOf([&] { s.bar->UpdatePosition(p.north, p.east, p.elevation, 0.0, 0.0); });
        if (s.bar->GetShownPage().count != before + 1) {
            state.SkipWithError("the position gave no solution");
            break;
        }
        bare += SecondsOf([&] {
            double station = 0.0, offset = 0.0;
            line->StationOffsetAtPoint(&station, &offset, &p, 0);
            benchmark::DoNotOptimize(station + offset);
        });
        ++positions;
    }
    s.bar->CloseStaking();
    ReportPerPosition(state, staked, bare, positions);
}
BENCHMARK(BM_LineStakingPosition)->Arg(10)->Arg(1000)->Arg(10000)->UseRealTime();

void BM_GnssPositionsAt20Hz(benchmark::State& state)
{
    StakeScene& s = Scene();
    const cogo_point_rec design = PlanPoint(5000.0, 1000.0, 100.0);
    double worst = 0.0;
    for (auto _ : state) {
        s.bar->StartPointStaking(&design, nullptr, 0, 0, 0.0, 0.0);
        s.bar->OnSettled();
        const int before = s.bar->GetShownPage().count;
        for (int i = 0; i < 600; ++i) {
            const cogo_point_rec& p = s.positions[static_cast<size_t>(i) % s.positions.size()];
            worst = std::max(worst, SecondsOf([&] {
                s.view->UpdateCurrentPosition(p.north, p.east, p.elevation, 0.5, 90.0);
                UiPumpUntilIdle();
            }));
        }
        if (s.bar->GetShownPage().count < before + 600) {
            state.SkipWithError("positions did not reach the stake bar");
            break;
        }
        s.bar->CloseStaking();
    }
    state.counters["worst_ms"] = 1000.0 * worst;
    // A sanitizer's build runs several times slower than the program the
    // crew runs: its worst position says nothing about their wait.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (worst > 0.050)
        state.SkipWithError("the user-interface thread was busy over 50 ms with one position");
#endif
}
BENCHMARK(BM_GnssPositionsAt20Hz)->Iterations(1)->UseRealTime();

} // namespace
