// The template editor's redraw after a station change.
//
// A road of 2 km with a template of 20 zones a side (each zone widened by
// a modifier over its own 100 m) is open in the template editor on the
// desktop layout with the section view shown and the zone modifiers
// viewed. One change is what moving the station slider does: the slider's
// end of scroll at a new station, the section drawn in the preview (and the
// section line on the main map), the zone grid refilled with the values
// there, and the dialog painted. The goal: under 30 ms a change.
//
// The changes are checked: the station taken, every zone of the side
// listed, and the section framed across both sides' zones.
#include "MapBenchSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "roads/CAlignment.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kEditorZonesPerSide = 20;
constexpr double kEditorRoadLength = 2000.0;

std::string EditorSideXml(const char* side)
{
    std::string text = std::string("<Zones side=\"") + side + "\">";
    char zone[600];
    for (int i = 1; i <= kEditorZonesPerSide; ++i) {
        std::snprintf(zone, sizeof zone,
            "<Zone name=\"Z%d\" priority=\"%d\" staStart=\"0\" staEnd=\"%g\" startWidth=\"1\" "
            "endWidth=\"1.5\" "
            "startVertValue=\"-2\" startVertType=\"slope\" endVertValue=\"-3\" endVertType=\"slope\">"
            "<ZoneWidth staStart=\"%g\" staEnd=\"%g\" startWidth=\"1\" endWidth=\"2\"/></Zone>",
            i, 1000 * i, kEditorRoadLength, 100.0 * (i - 1), 100.0 * i);
        text += zone;
    }
    return text + "</Zones>";
}

struct TemplateEditorBench {
    TemplateEditorBench()
    {
        app = std::make_unique<CKestrelwickApp>();
        app->SetLayout(CKestrelwickApp::kLayoutDesktop);
        app->SetLandscape(true);
        window = CreateBenchMapWindow("KwTemplateEditorBench", 640, 480);
        MakeBenchMapReady(app.get(), window);
        char pattern[] = "/tmp/kw-template-editor-bench-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            folder = pattern;
    }
    ~TemplateEditorBench()
    {
        editor.reset();
        theLandXmlDocument.ClearLandXmlData();
        app->DestroyMapView();
        UiDestroyAllWindows();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    // Reads the road and its template; the road with its profile and
    // template chosen, or null.
    CAlignment* Load()
    {
        if (folder.empty())
            return nullptr;
        const std::string path = folder + "/road.xml";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return nullptr;
        std::fprintf(out,
            "<LandXML><Alignments name=\"Bench\"><Alignment name=\"Road\" length=\"%g\" staStart=\"0\">"
            "<CoordGeom><Line><Start>5000 1000</Start><End>%g 1000</End></Line></CoordGeom>"
            "<Profile name=\"P\"><ProfAlign name=\"Design\"><PVI>0 100</PVI><PVI>%g 110</PVI></ProfAlign>"
            "</Profile></Alignment></Alignments><GradeModel name=\"M\"><GradeSurface name=\"Wide\" "
            "alignmentRef=\"Road\" surfaceType=\"finalSurface\">%s%s</GradeSurface></GradeModel></LandXML>",
            kEditorRoadLength, 5000.0 + kEditorRoadLength, kEditorRoadLength, EditorSideXml("left").c_str(),
            EditorSideXml("right").c_str());
        std::fclose(out);
        CLandXmlReader reader;
        if (reader.ReadFile(CString(path.c_str()), &theLandXmlDocument) != 1)
            return nullptr;
        CAlignment* road = theLandXmlDocument.FindAlignment("Road");
        if (road == nullptr || road->GetProfiles().Find("P") == nullptr)
            return nullptr;
        road->GetRoadSettings().profile = road->GetProfiles().Find("P")->GetProfAligns().Find("Design");
        road->GetRoadSettings().gradeSurface = FindRoadTemplate("Road", "Wide");
        return road->GetRoadSettings().gradeSurface != nullptr ? road : nullptr;
    }

    std::unique_ptr<CKestrelwickApp> app;
    HWND window = nullptr;
    std::string folder;
    std::unique_ptr<CGradeModelEditorDlg> editor;
};

void BM_TemplateEditorStationChange(benchmark::State& state)
{
    TemplateEditorBench bench;
    CAlignment* road = bench.Load();
    if (road == nullptr) {
        state.SkipWithError("the road and its template were not read");
        return;
    }
    bench.editor = std::make_unique<CGradeModelEditorDlg>();
    CGradeModelEditorDlg& editor = *bench.editor;
    editor.ShowModeless(1);
    UiPumpUntilIdle();
    editor.MoveWindow(0, 0, 640, 480);
    editor.GetToolButton(CGradeModelEditorDlg::IdSectionView)->SetCheck(1);
    editor.SetTemplate(road, nullptr);
    UiPumpUntilIdle();
    auto* viewModifiers = static_cast<CButton*>(editor.GetDlgItem(CGradeModelEditorDlg::IdViewModifiers));
    viewModifiers->SetCheck(1);
    editor.OnViewModifiers();
    UiPumpUntilIdle();
    const LPARAM slider = reinterpret_cast<LPARAM>(editor.GetSlider()->GetSafeHwnd());

    int station = 0;
    for (auto _ : state) {
        // Across the road in steps that land in a new zone's modifier.
        station = (station + 130) % static_cast<int>(kEditorRoadLength);
        editor.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, station), slider);
        editor.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), slider);
        editor.UpdateWindow();
        UiPumpUntilIdle();
    }

    if (editor.GetStation() != station)
        state.SkipWithError("the station was not taken");
    if (editor.GetGrid()->GetRowCount() != kEditorZonesPerSide + 1)
        state.SkipWithError("the zones were not listed");
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    editor.GetFrame(&minX, &maxX, &minY, &maxY);
    // Twenty zones of at least 1 m each side.
    if (maxX - minX < 2.0 * kEditorZonesPerSide)
        state.SkipWithError("the section was not drawn");
    editor.HideModeless();
}
BENCHMARK(BM_TemplateEditorStationChange)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
