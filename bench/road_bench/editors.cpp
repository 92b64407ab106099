// Opening the Road Editor on a big road.
//
// A road of 1,000 lines with a vertical alignment of 500 PVIs and a
// template of 20 zones a side is bound to the shown Road Editor
// (CAlignSettings::SetRoad, as the staking controller's OpenRoadEditor
// does): the road loaded, the profile, template, cross-section and surface
// lists filled, the fields shown, the road drawn in the map's work area,
// what Cancel puts back remembered, and the editor painted. The goal: under
// 100 ms an opening.
//
// The openings are checked: the profile and the template listed and
// chosen, the length shown and the road drawn.
#include "MapBenchSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "mapview/CNDCView.h"
#include "platform/scene/Scene.h"
#include "platform/win/UiDriver.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"
#include "roads/CZone.h"
#include "roads/CZones.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignSettings.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct RoadEditorOpenBench {
    RoadEditorOpenBench()
    {
        app = std::make_unique<CKestrelwickApp>();
        window = CreateBenchMapWindow("KwRoadEditorOpenBench", 640, 480);
        MakeBenchMapReady(app.get(), window);
    }
    ~RoadEditorOpenBench()
    {
        theLandXmlDocument.GetGradeModelCollection()->DeleteAll();
        app->DestroyMapView();
        UiDestroyAllWindows();
    }
    std::unique_ptr<CKestrelwickApp> app;
    HWND window = nullptr;
};

// 1,000 lines of 10 m turning north and east in turn, from station 1000.
void BuildBigRoad(CAlignment& road)
{
    road.SetName("Big Road");
    road.SetStaStart(1000.0);
    auto* start = new CStart();
    start->SetEasting(0.0);
    start->SetNorthing(0.0);
    road.SetStartPoint(start);
    auto* geometry = new CCoordGeom(road.GetCoordGeomCollection());
    road.GetCoordGeomCollection()->AddTail(geometry);
    for (int i = 0; i < 1000; ++i) {
        auto* line = new CLine(geometry);
        line->CreatePoints();
        line->SetDir(i % 2 == 0 ? 0.0 : 90.0);
        line->SetLength(10.0);
        geometry->GetGeometry().AddTail(line);
    }
    road.RechainElements(nullptr);
    road.SetLength(10000.0);
    // 500 PVIs every 20 m, rising and falling.
    auto* profile = new CProfile(&road.GetProfiles());
    profile->SetName("Design");
    road.GetProfiles().SetAt("Design", profile);
    auto* align = new CProfAlign(&profile->GetProfAligns());
    align->SetName("Design");
    profile->GetProfAligns().SetAt("Design", align);
    for (int i = 0; i < 500; ++i) {
        auto* pvi = new CPVI(align);
        pvi->SetRawNorthing(1000.0 + 20.0 * i);
        pvi->SetRawElevation(100.0 + (i % 2 == 0 ? 0.0 : 0.4));
        align->GetElements().AddTail(pvi);
    }
    // A template of 20 zones a side, 1 m each at -2 %.
    CGradeModelCollection* models = theLandXmlDocument.GetGradeModelCollection();
    auto* model = new CGradeModel(models);
    model->SetName("Urban");
    models->AddTail(model);
    auto* surface = new CGradeSurface(model);
    surface->SetName("Twenty Zones");
    surface->SetAlignmentRef("Big Road");
    model->GetGradeSurfaceMap().SetAt("Twenty Zones", surface);
    for (int side : { CZones::kSideLeft, CZones::kSideRight }) {
        auto* zones = new CZones(&surface->GetZonesCollection());
        zones->SetSide(side);
        surface->GetZonesCollection().AddTail(zones);
        for (int z = 0; z < 20; ++z) {
            auto* zone = new CZone(&zones->GetZoneCollection());
            zone->SetPriority(1000 * (z + 1));
            zone->SetStaStart(1000.0);
            zone->SetStaEnd(11000.0);
            zone->SetStartWidth(1.0);
            zone->SetEndWidth(1.0);
            zone->SetStartVertValue(-2.0);
            zone->SetEndVertValue(-2.0);
            zones->GetZoneCollection().AddTail(zone);
        }
    }
}

void BM_OpenRoadEditor(benchmark::State& state)
{
    RoadEditorOpenBench bench;
    CAlignment road;
    BuildBigRoad(road);
    CAlignSettings editor;
    editor.ShowModeless(1);
    UiPumpUntilIdle();
    for (auto _ : state) {
        editor.SetRoad(&road);
        editor.UpdateWindow();
        UiPumpUntilIdle();
    }
    CComboBox* profiles = editor.GetList(CAlignSettings::IdProfileList);
    CComboBox* templates = editor.GetList(CAlignSettings::IdTemplateList);
    if (profiles->GetCount() != 1 || profiles->GetCurSel() != 0)
        state.SkipWithError("the profile was not listed");
    if (templates->GetCount() != 1 || templates->GetCurSel() != 0 || editor.HasTemplates() != 1)
        state.SkipWithError("the template was not listed");
    if (editor.GetEdit(CAlignSettings::IdLength)->GetWindowTextString().IsEmpty())
        state.SkipWithError("the length was not shown");
    // The road in the map's work area.
    int drawn = 0;
    if (scene_open_segment_by_key(GetAppMapView()->GetSceneKey()) != kSceneNoKey) {
        const SceneKey alignment = scene_find_segment("workarea/alignment");
        scene_close_segment();
        if (alignment != kSceneNoKey && scene_open_segment_by_key(alignment) != kSceneNoKey) {
            drawn = scene_show_existence("geometry");
            scene_close_segment();
        }
    }
    if (drawn == 0)
        state.SkipWithError("the road was not drawn");
    editor.HideModeless();
}
BENCHMARK(BM_OpenRoadEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
