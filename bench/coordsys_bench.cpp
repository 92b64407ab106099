// Coordinate conversion and the GNSS epoch path. Goals: GeodeticToGrid
// within 2 times bare proj_trans on the same transformation (measured side
// by side in this run: the ellipsoidal case is that pair; with a geoid the
// service also interpolates the geoid height); one GNSS epoch through GeodeticToGrid, the local
// transformation and CheckMeasureEpoch with a full averaging window under
// 1 ms; the solver with 3, 50 and 500 pairs; the list of the largest group.

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/cogo_job.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/csmap/CsDictionary.h"
#include "platform/win/Controls.h"
#include "platform/win/UiDriver.h"
#include "platform/win/Wnd.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// The program's application folder holds "mapping/" after a build.
struct Service {
    Service()
    {
        // The application folder and resource table are set before the application object is
        // constructed, and the converter is fetched only once the application exists, because its
        // GNSS controller hands it out.
        SetApplicationFolder(KW_APP_FOLDER);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        converter = app->GetGnssController()->GetConverter();
        // The && stops at the first failure, so SetSystems runs only when Open returned 1. A
        // failure is kept in ready rather than reported here, and the benchmarks that convert or
        // list systems test it and skip.
        ready = converter->Open("Benchmark") == 1 && converter->SetSystems("EPSG:32633", "egm96_15.gtx") == 1;
    }
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    // Not owned here: the pointer comes from the controller of app and is of use only as long as
    // app lives.
    CCoordSysConverter* converter = nullptr;
    bool ready = false;
};

Service& TheService()
{
    // Built on the first call and then shared, so the systems chosen by one benchmark are still
    // set when the next one starts. That is why each conversion benchmark calls SetSystems itself.
    static Service service;
    return service;
}

// Positions spread over zone 33 north.
double Latitude(int64_t i) { return 45.0 + (i % 1000) * 0.01; }
// Runs from 12.5 to 17.48 degrees. 997 and 1000 have no common factor, so a latitude and longitude
// pair returns only after 997,000 steps: at i = 1000 the latitude is back at 45.0 but the
// longitude is 12.515.
double Longitude(int64_t i) { return 12.5 + (i % 997) * 0.005; }

void BM_ProjTransBaseline(benchmark::State& state)
{
    PJ_CONTEXT* context = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:32633", nullptr);
    // EPSG:4326 has latitude first; the normalized copy takes longitude first, which is the order
    // proj_coord gets below. The copy is a separate object, so both it and raw have to be
    // destroyed, and before their context.
    PJ* pj = proj_normalize_for_visualization(context, raw);
    int64_t i = 0;
    for (auto _ : state) {
        PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(Longitude(i), Latitude(i), 100.0, 0.0));
        benchmark::DoNotOptimize(c);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(context);
}
BENCHMARK(BM_ProjTransBaseline);

void BM_GeodeticToGridEllipsoidal(benchmark::State& state)
{
    Service& s = TheService();
    // Chosen outside the loop, so that the cost of setting up the systems is not timed. ready is
    // tested first, so a service that failed to open is not asked again.
    if (!s.ready || s.converter->SetSystems("EPSG:32633", "Ellipsoidal") != 1) {
        state.SkipWithError("no coordinate system dictionary");
        return;
    }
    int64_t i = 0;
    double north, east, elevation;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.converter->GeodeticToGrid(Latitude(i), Longitude(i), 100.0, &north, &east, &elevation));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeodeticToGridEllipsoidal);

void BM_GeodeticToGridWithGeoid(benchmark::State& state)
{
    Service& s = TheService();
    if (!s.ready || s.converter->SetSystems("EPSG:32633", "egm96_15.gtx") != 1) {
        state.SkipWithError("no coordinate system dictionary");
        return;
    }
    int64_t i = 0;
    double north, east, elevation;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.converter->GeodeticToGrid(Latitude(i), Longitude(i), 100.0, &north, &east, &elevation));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeodeticToGridWithGeoid);

// One epoch as the GNSS side handles it: to the grid, through the local
// transformation, and tested and averaged with a full window of 15 epochs.
void BM_OneGnssEpoch(benchmark::State& state)
{
    Service& s = TheService();
    if (!s.ready || s.converter->SetSystems("EPSG:32633", "egm96_15.gtx") != 1) {
        state.SkipWithError("no coordinate system dictionary");
        return;
    }
    CLTParamDlg* engine = s.app->GetLTParamDlg();
    engine->Reset();
    LTParameters* p = engine->GetParameters();
    p->rotation = 0.3;
    p->scale = 1.00002;
    p->translation_east = 12.0;
    CGnssData data;
    // A reference into data: the latitude written in the timed loop is therefore what
    // CheckMeasureEpoch sees.
    CGnssSolution& solution = *data.GetSolution();
    solution.Latitude = 52.5;
    solution.Longitude = 13.4;
    solution.Height = 100.0;
    solution.SigmaLatitude = solution.SigmaLongitude = 0.01;
    solution.SigmaHeight = 0.02;
    solution.Type = 32768;
    data.GetLink()->DataAge = 1.0;
    data.GetSatList()->Pdop = 1.5;
    data.GetSatList()->SatellitesUsed = 12;
    DWORD tick = 1000;
    s.converter->SetClock([&tick] { return tick; });
    s.converter->SetAcceptance(32768, 5, 4.0, 0, 0.05, 0.08, 0, 1000000);
    CGnssMeasurement measurement;
    // Fills the window before the clock starts, so the first timed epoch already averages over a
    // full one.
    for (int i = 0; i < 15; ++i)
        s.converter->CheckMeasureEpoch(data, &measurement);
    int64_t i = 0;
    for (auto _ : state) {
        // Ten latitudes in turn, 1e-8 degrees or about 1.1 mm apart: i = 13 gives 52.50000003. The
        // epochs differ, yet stay within about a centimetre.
        solution.Latitude = 52.5 + (i % 10) * 1e-8;
        double north, east, elevation;
        s.converter->GeodeticToGrid(solution.Latitude, solution.Longitude, solution.Height, &north, &east, &elevation);
        // Transform takes east before north, the reverse of GeodeticToGrid. All are pointers to
        // double, so the compiler would not notice a swap.
        engine->Transform(&east, &north, &elevation, nullptr, nullptr, nullptr);
        // Works from data, not from the grid coordinates computed just above.
        benchmark::DoNotOptimize(s.converter->CheckMeasureEpoch(data, &measurement));
        tick += 1000;
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneGnssEpoch)->Unit(benchmark::kMicrosecond);

void BM_SolveParameters(benchmark::State& state)
{
    Service& s = TheService();
    const int count = static_cast<int>(state.range(0));
    // The function runs once for each count and may be repeated by the library, always with IDs
    // from 1, so each run starts with an empty database. The assignment destroys the previous one,
    // so the application must be given the new pointer before anything uses it.
    s.database = std::make_unique<CPointDatabase>();
    s.app->SetPointDatabase(s.database.get());
    CLTParamDlg* engine = s.app->GetLTParamDlg();
    engine->Reset();
    char id[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(id, sizeof id, "%d", i + 1);
        // Scatters the points without a random generator: i = 1 gives e = 392517 and n = 5818915.
        // Since 101 and 97 are coprime, no position repeats within 500 pairs.
        double e = 391000.0 + 37.0 * ((i * 7919) % 101), n = 5817000.0 + 29.0 * ((i * 104729) % 97) + i % 5;
        auto point = std::make_unique<CCgPoint>(CString(id));
        // X is east and Y north. Both come from one rotation and a scale of about 1.00004, so the
        // pairs fit horizontally except for rounding: i = 1 gives X = 2536.13483 and Y =
        // 3899.81085.
        point->SetX(1000.0 + (e - 391000.0) * 0.99999 + 0.01 * (n - 5817000.0));
        point->SetY(2000.0 + (n - 5817000.0) * 0.99999 - 0.01 * (e - 391000.0));
        // Against the source height of 99.5 the difference varies from 0.500 to 0.506, so the
        // heights do not fit exactly.
        point->SetZ(100.0 + i % 7 * 0.001);
        s.database->AddPoint(std::move(point));
        engine->SetPairSource(id, n, e, 99.5);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->SolveParameters(0, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SolveParameters)->Arg(3)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The largest group of the dictionary into a combo box.
void BM_ListSystemsOfTheLargestGroup(benchmark::State& state)
{
    Service& s = TheService();
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    if (!s.ready || dictionary == nullptr) {
        state.SkipWithError("no coordinate system dictionary");
        return;
    }
    int largest = 0;
    size_t size = 0;
    for (int g = 0; g < dictionary->GroupCount(); ++g) {
        size_t n = dictionary->SystemsOf(dictionary->GroupAt(g)->key).size();
        // Strictly greater, so the first of equally large groups wins; with no systems at all,
        // group 0 is listed.
        if (n > size) {
            size = n;
            largest = g;
        }
    }
    UiUseHeadless(640, 480);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    CComboBox combo;
    combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &host, 1);
    for (auto _ : state)
        s.converter->ListSystems(&combo, largest, nullptr);
    state.counters["systems"] = static_cast<double>(size);
    // Called while host and combo are still in scope, so their windows go before the C++ objects
    // do.
    UiDestroyAllWindows();
}
BENCHMARK(BM_ListSystemsOfTheLargestGroup)->Unit(benchmark::kMillisecond);

} // namespace
