// One timer tick of the Position Information and Link Information dialogs
// while the receiver's record holds a 5,000-entry NTRIP sourcetable: each
// tick takes its own copy of the whole record (the sourcetable with it).
// Goal: a tick under 20 ms.
//
// Baseline in the same run: a bare copy of the same record, which every
// tick pays before it shows anything.

#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGPSDlgDatumInfo.h"
#include "gnssui/CGPSDlgLinkInfo.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kSources = 5000;

// A connected receiver whose record the harness fills; it answers every
// query at once.
class BenchReceiver : public CGnssReceiver {
public:
    using CGnssReceiver::CGnssReceiver;
    int ParseMessage(const char*, int) override { return 0; }
    void Fill()
    {
        CGnssSolution* s = Working.GetSolution();
        s->Type = 32768;
        s->Latitude = 52.5;
        s->Longitude = 13.4;
        s->Height = 80.0;
        s->SigmaLatitude = 0.01;
        s->SigmaLongitude = 0.012;
        s->SigmaHeight = 0.02;
        s->Baseline[0] = 1200.0;
        s->Baseline[1] = -300.0;
        s->Baseline[2] = 45.0;
        s->Time.Set(2026, 12, 15, 10, 0, 0);
        Working.GetSatList()->Pdop = 1.4;
        Working.GetSatList()->SatellitesUsed = 14;
        CGnssLink* link = Working.GetLink();
        link->DataFormat = "RTCM 3";
        link->DataAge = 1.0;
        link->DataQuality = 97;
        link->ReferenceId = "0042";
        link->ReferenceLatitude = 52.4;
        link->ReferenceLongitude = 13.3;
        link->ReferenceHeight = 60.0;
        for (int i = 0; i < kSources; ++i) {
            CNtripSource source;
            source.Mountpoint = ("MOUNT" + std::to_string(i)).c_str();
            source.Identifier = "Benchmark caster entry";
            source.Format = "RTCM 3.2";
            source.FormatDetails = "1004(1),1005(10),1012(1),1033(10)";
            source.Carrier = 2;
            source.NavSystem = "GPS+GLO+GAL";
            source.Network = "KW";
            source.Country = "DEU";
            source.Latitude = 47.0 + i % 8;
            source.Longitude = 6.0 + i % 9;
            source.Nmea = 1;
            Working.GetSourceTable()->Add(source);
        }
        Publish(0, 0);
    }
};

struct Harness {
    Harness()
    {
        UiUseHeadless(1024, 768);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        app->SetLayout(1947);
        controller = app->GetGnssController();
        CGnssProfileStore* store = controller->GetProfileStore();
        store->SetDefaults();
        store->GetProfile().CorrectionMode = 4; // a radio link: the correction view
        auto driver = std::make_unique<BenchReceiver>(store);
        driver->Fill();
        controller->AttachReceiver(std::move(driver));
        // The dialogs take the controller when they are made.
        position = std::make_unique<CGPSDlgDatumInfo>();
        link = std::make_unique<CGPSDlgLinkInfo>();
        position->ShowModeless(0);
        link->ShowModeless(0);
        UiPumpUntilIdle();
    }
    ~Harness()
    {
        position->DestroyWindow();
        link->DestroyWindow();
        controller->Disconnect();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
    std::unique_ptr<CKestrelwickApp> app;
    CGnssController* controller = nullptr;
    std::unique_ptr<CGPSDlgDatumInfo> position;
    std::unique_ptr<CGPSDlgLinkInfo> link;
};

// Made by the first benchmark and torn down by main while the window layer
// still stands: the calling thread's message queue is one of the thread's
// own objects, which exit destroys before any static one.
std::unique_ptr<Harness> g_harness;

Harness& Shared()
{
    if (!g_harness)
        g_harness = std::make_unique<Harness>();
    return *g_harness;
}

void BM_RecordCopy(benchmark::State& state)
{
    Harness& h = Shared();
    CGnssData copy;
    for (auto _ : state) {
        if (h.controller->GetData(copy) != 1) {
            state.SkipWithError("the controller has no record to copy");
            return;
        }
        benchmark::DoNotOptimize(copy.GetSourceTable()->GetCount());
    }
}
BENCHMARK(BM_RecordCopy)->Unit(benchmark::kMillisecond);

void BM_PositionInformationTick(benchmark::State& state)
{
    Harness& h = Shared();
    for (auto _ : state)
        h.position->UpdateValues();
    // A tick without the controller's record returns before it shows
    // anything.
    CGridCtrl& grid = h.position->GetGrid();
    int shown = 0;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        shown += grid.GetItemText(row, 1).IsEmpty() ? 0 : 1;
    state.counters["values"] = shown;
    if (shown == 0)
        state.SkipWithError("the position dialog shows no values: the tick did nothing");
}
BENCHMARK(BM_PositionInformationTick)->Unit(benchmark::kMillisecond);

void BM_LinkInformationTick(benchmark::State& state)
{
    Harness& h = Shared();
    h.link->UpdateValues(); // the first tick makes the rows
    for (auto _ : state)
        h.link->UpdateValues();
    state.counters["rows"] = h.link->GetGrid().GetRowCount();
    if (h.link->GetGrid().GetRowCount() <= 1)
        state.SkipWithError("the link dialog shows no rows: the tick did nothing");
}
BENCHMARK(BM_LinkInformationTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_harness.reset();
    benchmark::Shutdown();
    return 0;
}
