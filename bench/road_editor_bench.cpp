// The road editors at typing speed.
//
// Alignment edit: on a road of 1,000 lines, one edit as the alignment
// editor makes it when an element editor closes (ElementChanged): the
// elements after the edited one chained on, the element grid filled again
// and the alignment drawn again in the map's work area. The edited line is
// the first, so the whole road is rechained. The goal: under 50 ms an edit.
//
// Curve editor: one typed radius in "Radius - Delta Angle": the working
// curve solved, the 25 rows shown again and the arc drawn. The goal: under
// 5 ms a change.
//
// Each checks that the edit moved the road's end (or the curve's PT).
#include "MapBenchSupport.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCView.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/ResourceText.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/TopoToolbar1.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct EditorBench {
    EditorBench()
    {
        app = std::make_unique<CKestrelwickApp>();
        window = CreateBenchMapWindow("KwRoadEditorBench", 640, 480);
        MakeBenchMapReady(app.get(), window);
    }
    ~EditorBench()
    {
        app->DestroyMapView();
        UiDestroyAllWindows();
    }
    std::unique_ptr<CKestrelwickApp> app;
    HWND window = nullptr;
};

// A road of `count` lines of 10 m, heading alternately north and east.
void BuildRoad(CAlignment& road, int count)
{
    road.SetStaStart(1000.0);
    auto* start = new CStart();
    start->SetEasting(0.0);
    start->SetNorthing(0.0);
    road.SetStartPoint(start);
    auto* geometry = new CCoordGeom(road.GetCoordGeomCollection());
    road.GetCoordGeomCollection()->AddTail(geometry);
    for (int i = 0; i < count; ++i) {
        auto* line = new CLine(geometry);
        line->CreatePoints();
        line->SetDir(i % 2 == 0 ? 0.0 : 90.0);
        line->SetLength(10.0);
        geometry->GetGeometry().AddTail(line);
    }
}

void BM_AlignmentEditorEdit(benchmark::State& state)
{
    EditorBench bench;
    CAlignment road;
    BuildRoad(road, 1000);
    CAlignEditorDlg editor;
    editor.ShowModeless(1);
    editor.SetAlignment(&road);
    auto* first = static_cast<CLine*>(road.GetCoordGeom()->GetGeometry().GetAt(0));
    auto* last = static_cast<CLine*>(road.GetCoordGeom()->GetGeometry().GetAt(999));
    double length = 10.0;
    for (auto _ : state) {
        length = length == 10.0 ? 12.0 : 10.0;
        first->SetLength(length);
        first->ComputeEndPoint();
        editor.ElementChanged(first);
    }
    // The last line starts where the 999 before it end.
    const double expected = length + 499.0 * 10.0;
    if (std::fabs(last->GetStart()->GetNorthing() - expected) > 1e-6)
        state.SkipWithError("the road was not chained on");
    if (editor.GetGrid()->GetRowCount() != 1001)
        state.SkipWithError("the grid does not list the road");
}
BENCHMARK(BM_AlignmentEditorEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CurveEditorChange(benchmark::State& state)
{
    EditorBench bench;
    CCurve curve;
    curve.CreatePoints();
    curve.SetDirStart(0.0);
    curve.SetRadius(200.0);
    curve.SetDelta(30.0);
    curve.SetSolveMode(3097);
    CAlignEditorDlg owner;
    CCurveEditorDlg& editor = *owner.GetCurveEditor();
    editor.ShowModeless(1);
    editor.Edit(&curve, &owner);
    double radius = 200.0;
    for (auto _ : state) {
        radius = radius == 200.0 ? 250.0 : 200.0;
        editor.ApplyEntry(CCurveEditorDlg::RowRadius, radius == 200.0 ? "200" : "250");
        editor.Recompute(0);
    }
    // The PT of the last radius, turning right from north through 30 degrees.
    const double east = radius - radius * std::cos(30.0 * M_PI / 180.0);
    if (std::fabs(editor.GetWorkingCurve()->GetEnd()->GetEasting() - east) > 1e-6)
        state.SkipWithError("the curve was not solved");
}
BENCHMARK(BM_CurveEditorChange)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
