// The map view at field scale, on a full-HD window: a full redraw of 100,000
// coded points (labels by their density rule) and 10,000 figures with the
// north arrow and scale bar on; a pick under the cursor; one pan and one zoom
// step (each with its redraw: a pan moves the window's kept picture and
// draws what came into view); and spline figures drawn at every view
// resolution step. Goals: redraw under 100 ms, pick under 5 ms, a pan or
// zoom step under 50 ms.
//
// Baseline in the same run: the scene kit rendering the same window segment
// straight into a cairo surface, without the map view's guards, labels,
// overlay and window copy.

#include "KeptForRun.h"
#include "MapBenchSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/NDCPickOperators.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/ResourceText.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/Scene.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinApi.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/TopoToolbar1.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPoints = 100000;
constexpr int kFigures = 10000;

struct Lcg {
    uint64_t state = 4242;
    double next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    }
};

// One project for every benchmark: 100,000 points of four codes over a
// 2 km square at survey coordinates, 10,000 two- and three-vertex figure
// lines, the plan view fitted with the overlay drawn.
struct MapProject {
    MapProject()
    {
        window = CreateBenchMapWindow("KwMapBench", kWidth, kHeight);
        app = std::make_unique<CKestrelwickApp>();
        // A full-HD screen is the desktop layout (its smaller markers).
        app->SetLayout(1947);
        view = MakeBenchMapReady(app.get(), window);
        model = app->GetMapModel();
        theLandXmlDocument.BuildDisplay(false);
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        points->CreateDisplay("JOB");
        points->SetDisplayed();
        points->SetVisible();
        theLandXmlDocument.SetProjectPoints(points.get());
        database.AttachCollection(points.get());
        Lcg random;
        static const char* codes[] = { "TREE", "MH", "FENCE", "CURB" };
        for (int i = 0; i < kPoints; ++i) {
            auto* point = new CCgPoint(points.get());
            char id[16];
            std::snprintf(id, sizeof id, "%d", i + 1);
            point->SetName(id);
            point->SetX(612000 + random.next() * 2000);
            point->SetY(5410000 + random.next() * 2000);
            point->SetZ(50 + random.next() * 20);
            point->SetCode(codes[i % 4]);
            points->AddToMap(point);
            point->DrawStyled();
        }
        scene_open_segment_by_key(model->GetModelKey());
        scene_open_segment("figures");
        scene_set_color_by_index("lines", 1);
        for (int i = 0; i < kFigures; ++i) {
            const double x = 612000 + random.next() * 2000, y = 5410000 + random.next() * 2000;
            model->RestartInk();
            model->InkPoint(x, y, 55, 1);
            model->InkPoint(x + 8, y + 3, 55, 1);
            model->InkPoint(x + 12, y - 4, 55, 1);
        }
        scene_close_segment();
        scene_close_segment();
        view->SetViewDirection(2);
        view->SetMapOrientation(0, "N 0\xB0");
        view->Update(1);
    }

    HWND window = nullptr;
    std::unique_ptr<CKestrelwickApp> app;
    CNDCView* view = nullptr;
    CNDCModel* model = nullptr;
    CPointDatabase database;
    std::unique_ptr<CCgPoints> points;
};

// Kept to the end of the run: its windows belong to the window layer, which
// is gone by the time static objects are destroyed.
MapProject& project()
{
    static MapProject* p = MakeKeptForRun<MapProject>();
    return *p;
}

// Each timed redraw, pan or zoom must have drawn the map: a benchmark of
// redraws the view refused would time nothing.
bool ReadyToDraw(benchmark::State& state, MapProject& p)
{
    p.app->SetReady(1);
    if (p.app->IsReady() != 1) {
        state.SkipWithError("the application is not ready: the map would not draw");
        return false;
    }
    return true;
}

// Every redraw of the view brings the kit's display up to date.
std::uint64_t g_displayUpdates = 0;

std::uint64_t CountRedraws()
{
    scene_set_display_handler([] { ++g_displayUpdates; });
    return g_displayUpdates;
}

void ExpectRedraws(benchmark::State& state, MapProject&, std::uint64_t before)
{
    const std::uint64_t drawn = g_displayUpdates - before;
    scene_set_display_handler(nullptr);
    state.counters["redraws"] = static_cast<double>(drawn);
    if (drawn < static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a timed step did not redraw the map");
}

void BM_SceneRenderBaseline(benchmark::State& state)
{
    MapProject& p = project();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        scene_render(p.view->GetViewKey(), cr, kWidth, kHeight);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_SceneRenderBaseline)->Unit(benchmark::kMillisecond);

void BM_MapRedrawWithDecorations(benchmark::State& state)
{
    MapProject& p = project();
    if (!ReadyToDraw(state, p))
        return;
    const std::uint64_t before = CountRedraws();
    for (auto _ : state)
        p.view->Update(1);
    ExpectRedraws(state, p, before);
}
BENCHMARK(BM_MapRedrawWithDecorations)->Unit(benchmark::kMillisecond);

void BM_MapPickUnderCursor(benchmark::State& state)
{
    MapProject& p = project();
    auto* op = new CNDCOpSelectAperture(p.view, 4);
    p.view->SetCurrentOperator(op);
    p.app->SetReady(0); // the redraw after the pick is not part of it
    // The pick at the cursor: the kit's selection and its resolution to a
    // point; with no screen position there is no chooser popup to wait for.
    auto pick = [&p, op](int x) {
        HEventInfo event(p.view);
        event.SetPoint(HEventLeftButtonDown, x, kHeight / 2, HEventFlagLeftButton);
        op->HOpSelectAperture::OnLButtonDown(event);
        CLandXmlElement* element = p.view->PickElement(p.view->GetSelection(), nullptr);
        p.view->ClearSelection();
        return element;
    };
    // Cursor positions along the window's middle row where a point lies
    // within the aperture (found outside the timing): every timed pick then
    // resolves a point, as a surveyor's tap on a point does.
    std::vector<int> columns;
    for (int x = 300; x < 1600; x += 7)
        if (pick(x) != nullptr)
            columns.push_back(x);
    if (columns.empty()) {
        p.app->SetReady(1);
        p.view->SetCurrentOperator(nullptr);
        state.SkipWithError("no point lies under the window's middle row");
        return;
    }
    size_t next = 0;
    long picked = 0;
    for (auto _ : state) {
        CLandXmlElement* element = pick(columns[next++ % columns.size()]);
        benchmark::DoNotOptimize(element);
        picked += element != nullptr ? 1 : 0;
    }
    p.app->SetReady(1);
    p.view->SetCurrentOperator(nullptr);
    state.counters["picked"] = static_cast<double>(picked);
    // A pick that finds no point resolves nothing and measures little.
    if (picked < static_cast<long>(state.iterations()))
        state.SkipWithError("a pick found no point under the cursor");
}
BENCHMARK(BM_MapPickUnderCursor)->Unit(benchmark::kMillisecond);

void BM_MapPanStep(benchmark::State& state)
{
    MapProject& p = project();
    if (!ReadyToDraw(state, p))
        return;
    const std::uint64_t before = CountRedraws();
    int direction = 1;
    long moved = 0;
    for (auto _ : state) {
        p.view->PanSteps(direction, 0);
        direction = -direction;
        moved += p.view->LastRedrawMovedPicture() ? 1 : 0;
    }
    // Steps that moved the kept picture and drew only what came into view
    // (the rest were drawn whole).
    state.counters["moved"] = static_cast<double>(moved);
    ExpectRedraws(state, p, before);
}
BENCHMARK(BM_MapPanStep)->Unit(benchmark::kMillisecond);

void BM_MapZoomStep(benchmark::State& state)
{
    MapProject& p = project();
    if (!ReadyToDraw(state, p))
        return;
    const std::uint64_t before = CountRedraws();
    int direction = 1;
    for (auto _ : state) {
        p.view->ZoomStep(direction);
        direction = direction == 1 ? -1 : 1;
    }
    ExpectRedraws(state, p, before);
}
BENCHMARK(BM_MapZoomStep)->Unit(benchmark::kMillisecond);

// A spline figure of 200 nodes drawn at a view resolution (steps a span).
void BM_SplineFigureAtViewRes(benchmark::State& state)
{
    MapProject& p = project();
    p.app->SetViewRes(static_cast<int>(state.range(0)));
    std::vector<FigureNode> nodes(200);
    FigureRecord figure {};
    figure.first_node = nodes.data();
    figure.node_count = static_cast<int32_t>(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        FigureNode& n = nodes[i];
        n = FigureNode {};
        cogo_point_init(&n.point);
        n.point.east = 612000 + i * 5.0;
        n.point.north = 5410000 + ((i % 2) ? 4.0 : -4.0);
        n.point.elevation = 50;
        n.node_type = i == 0 ? FigureNodeStraight : FigureNodeSpline;
        n.figure = &figure;
        n.previous = i > 0 ? &nodes[i - 1] : nullptr;
        n.next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    }
    const SceneKey segment = scene_open_segment("/include library/bench spline");
    scene_close_segment();
    SceneKey drawn = kSceneNoKey;
    for (auto _ : state) {
        scene_open_segment_by_key(segment);
        scene_flush_contents(".", "geometry");
        drawn = p.model->InsertSplineSegment(&nodes[0]);
        // Read-only: the read-write form loses the value it is given under
        // GCC's undefined-behaviour sanitizer, and the check below reads it.
        benchmark::DoNotOptimize(std::as_const(drawn));
        scene_close_segment();
    }
    p.app->SetViewRes(256);
    if (drawn == kSceneNoKey)
        state.SkipWithError("the spline figure was not drawn");
}
BENCHMARK(BM_SplineFigureAtViewRes)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)
    ->Unit(benchmark::kMillisecond);

} // namespace
