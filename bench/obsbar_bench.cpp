// The observation status bar under GNSS load. Goals: with GNSS solutions at
// 20 Hz and total-station status polls every 500 ms for 30 s (each from its
// own thread), every post is shown or merged into a later one, and a probe
// posted to the user-interface thread is answered within 50 ms; the
// producer's cost per solution (the bar's ShowGnssSolution on the
// producing thread: keeping the solution and the post; the page shown is
// formatted, with the grid conversion when it is the grid page, when the
// user-interface thread shows it) within 2 times a bare GeodeticToGrid,
// measured side by side in this run on the same converter and coordinate
// system. "show_us" is the user-interface thread's showing of the batch's
// last solution on the grid page (ShowPage: the dearest page, its
// conversion included, and the controls filled), to set beside "bare_us".
//
// The suite's smoke run (SmokeRun.h) paces 1 s instead of 30: its
// producers are paced in real time, and one second shows the same faults.

#include "coordsys/CCoordSysConverter.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "measure/CObsToolbar.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Harness {
    Harness()
    {
        SetApplicationFolder(KW_APP_FOLDER);
        AttachResourceTable();
        UiUseHeadless(1024, 768);
        app = std::make_unique<CKestrelwickApp>();
        app->SetLayout(1947);
        app->m_nThreadID = GetCurrentThreadId();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        controller = app->GetGnssController();
        converter = controller->GetConverter();
        ready = converter->Open("Benchmark") == 1 && converter->SetSystems("EPSG:32633", "egm96_15.gtx") == 1;
        frame = new CFrameWnd; // deletes itself when destroyed
        frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480));
        app->m_pMainWnd = frame;
        app->GetMainFrame()->CreateToolBars(frame);
        bar = app->GetMainFrame()->GetObsToolbar();
        app->GetMainFrame()->ShowObsToolbar(1);
        UiPumpUntilIdle();
    }
    ~Harness()
    {
        app->m_pMainWnd = nullptr;
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
    static void Fill(CGnssData& data, int64_t i)
    {
        CGnssSolution* s = data.GetSolution();
        s->Type = 32768;
        s->Latitude = 52.5 + (i % 1000) * 1e-6;
        s->Longitude = 13.4 + (i % 997) * 1e-6;
        s->Height = 80.0;
        s->SigmaLatitude = 0.01;
        s->SigmaLongitude = 0.012;
        s->SigmaHeight = 0.02;
        s->Speed = 1.2;
        s->Course = 45.0;
        s->Time.Set(2026, 12, 15, 10, static_cast<int>(i / 1200 % 60), static_cast<int>(i / 20 % 60));
        data.GetSatList()->Pdop = 1.4;
    }
    // The shown texts are the current page of the tables: nothing posted
    // is left unshown.
    bool ShowsItsTables() const
    {
        const int page = bar->GetCurrentPage();
        for (int row = 0; row < 3; ++row)
            if (bar->GetShownValue(row) != bar->GetPageValue(page, row)
                || bar->GetShownLabel(row) != bar->GetPageLabel(page, row))
                return false;
        return true;
    }

    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    CGnssController* controller = nullptr;
    CCoordSysConverter* converter = nullptr;
    CFrameWnd* frame = nullptr;
    CObsToolbar* bar = nullptr;
    bool ready = false;
};

// Made by the first benchmark and torn down by main while the window layer
// still stands.
std::unique_ptr<Harness> g_obsHarness;

Harness& Shared()
{
    if (!g_obsHarness)
        g_obsHarness = std::make_unique<Harness>();
    return *g_obsHarness;
}

constexpr int kBatch = 500;

// Per solution, on a producer thread as the GNSS controller runs it: the
// bar's whole producer side, and the bare conversion it contains.
void BM_ProducerCostAgainstGeodeticToGrid(benchmark::State& state)
{
    Harness& h = Shared();
    if (!h.ready) {
        state.SkipWithError("no coordinate system dictionary");
        return;
    }
    double producerSeconds = 0, bareSeconds = 0, showSeconds = 0;
    int64_t solutions = 0;
    int shows = 0;
    const int before = h.bar->GetGnssShowCount();
    for (auto _ : state) {
        double producer = 0, bare = 0;
        std::thread worker([&] {
            CGnssData data;
            double north, east, elevation;
            // The conversion service makes its transformation once per
            // thread: neither side pays that here.
            h.converter->GeodeticToGrid(52.5, 13.4, 80.0, &north, &east, &elevation);
            auto start = Clock::now();
            for (int64_t i = 0; i < kBatch; ++i) {
                Harness::Fill(data, solutions + i);
                h.bar->ShowGnssSolution(&data, h.controller);
            }
            producer = std::chrono::duration<double>(Clock::now() - start).count();
            start = Clock::now();
            for (int64_t i = 0; i < kBatch; ++i) {
                Harness::Fill(data, solutions + i);
                const CGnssSolution* s = data.GetSolution();
                benchmark::DoNotOptimize(
                    h.converter->GeodeticToGrid(s->Latitude, s->Longitude, s->Height, &north, &east, &elevation));
            }
            bare = std::chrono::duration<double>(Clock::now() - start).count();
        });
        worker.join();
        state.SetIterationTime(producer);
        producerSeconds += producer;
        bareSeconds += bare;
        solutions += kBatch;
        // The user on the grid page: the update that shows the batch's
        // last solution formats that page alone and fills the controls.
        const auto start = Clock::now();
        h.bar->ShowPage(1);
        showSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++shows;
        UiPumpUntilIdle();
    }
    state.SetItemsProcessed(solutions);
    if (solutions > 0) {
        state.counters["producer_us"] = producerSeconds / solutions * 1e6;
        state.counters["bare_us"] = bareSeconds / solutions * 1e6;
        state.counters["ratio"] = bareSeconds > 0 ? producerSeconds / bareSeconds : 0.0;
        state.counters["show_us"] = showSeconds / shows * 1e6;
    }
    if (h.bar->GetGnssShowCount() - before != solutions)
        state.SkipWithError("the bar did not take every solution");
    else if (h.bar->GetPageValue(1, 0) == "Invalid")
        state.SkipWithError("the grid page was not converted: the producer skipped the conversion");
    else if (!h.ShowsItsTables())
        state.SkipWithError("a post was left unshown");
}
BENCHMARK(BM_ProducerCostAgainstGeodeticToGrid)->UseManualTime()->Unit(benchmark::kMicrosecond);

double PacedSeconds()
{
    return kwbench::FullOrSmoke(30.0, 1.0);
}

// 20 Hz solutions and 2 Hz status polls in real time, a probe every 100 ms;
// the user-interface thread runs its queue meanwhile.
void BM_TwentyHzWithStatusPolls(benchmark::State& state)
{
    Harness& h = Shared();
    if (!h.ready) {
        state.SkipWithError("no coordinate system dictionary");
        return;
    }
    const double seconds = PacedSeconds();
    const DWORD ui = GetCurrentThreadId();
    double worstProbeMs = 0;
    int probesPosted = 0;
    std::atomic<int> probesAnswered { 0 };
    int solutions = 0, polls = 0;
    for (auto _ : state) {
        const int solutionsBefore = h.bar->GetGnssShowCount();
        const int pollsBefore = h.bar->GetShownCount();
        const int updatesBefore = h.bar->GetUpdatesShown();
        std::atomic<bool> stop { false };
        std::mutex worstLock;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        std::thread gnss([&] {
            CGnssData data;
            auto next = Clock::now();
            for (int64_t i = 0; Clock::now() < end; ++i) {
                Harness::Fill(data, i);
                h.bar->ShowGnssSolution(&data, h.controller);
                next += std::chrono::milliseconds(50);
                std::this_thread::sleep_until(next);
            }
        });
        std::thread status([&] {
            auto next = Clock::now();
            for (int i = 0; Clock::now() < end; ++i) {
                const double angle = i * 0.5;
                h.bar->ShowObservation(angle, 90.0, -99999999.0, 1.5, angle, 90.0, 25.0 + i, 1.5);
                next += std::chrono::milliseconds(500);
                std::this_thread::sleep_until(next);
            }
        });
        std::thread probe([&] {
            auto next = Clock::now();
            while (Clock::now() < end) {
                const auto posted = Clock::now();
                if (PostThreadWork(ui, [posted, &probesAnswered, &worstProbeMs, &worstLock] {
                        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
                        std::lock_guard<std::mutex> lock(worstLock);
                        worstProbeMs = std::max(worstProbeMs, ms);
                        ++probesAnswered;
                    }))
                    ++probesPosted;
                next += std::chrono::milliseconds(100);
                std::this_thread::sleep_until(next);
            }
            stop = true;
        });
        while (!stop.load())
            UiPumpFor(5);
        gnss.join();
        status.join();
        probe.join();
        UiPumpUntilIdle();
        solutions = h.bar->GetGnssShowCount() - solutionsBefore;
        polls = h.bar->GetShownCount() - pollsBefore;
        state.counters["updates_shown"] = h.bar->GetUpdatesShown() - updatesBefore;
    }
    state.counters["solutions"] = solutions;
    state.counters["status_polls"] = polls;
    state.counters["worst_probe_ms"] = worstProbeMs;
    if (solutions < static_cast<int>(seconds * 20 * 0.8) || polls < 1)
        state.SkipWithError("the producers did not run at their rates");
    else if (probesAnswered.load() != probesPosted || probesPosted == 0)
        state.SkipWithError("a probe was never answered");
    else if (!h.ShowsItsTables())
        state.SkipWithError("a post was left unshown");
}
BENCHMARK(BM_TwentyHzWithStatusPolls)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_obsHarness.reset();
    benchmark::Shutdown();
    return 0;
}
