// Road templates at staking speed.
//
// Sections from a template: CGradeSurface::BuildCrossSection at 1,000
// stations along a straight road of 10 km on a rising profile, the template
// holding 10 zones a side (each zone with a width, a slope and a cut/fill
// modifier). Every section must hold its 21 points (10 zone edges a side
// and the centre). "ms_per_station" is the time of one section; the goal:
// under 0.2 ms a station.
//
// Drawing: CZones::Draw of both sides along the whole 10 km road, in 3D
// with faces on, into the scene database alone (no view renders it: the
// map's sink is the segment tree). Every zone must hold its 2,000 faces
// (one per 5 m). "ms_per_draw" is the time of drawing both sides once.
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "platform/base/ResourceText.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kTemplateRoadLength = 10000.0;
constexpr int kTemplateZonesPerSide = 10;
constexpr int kTemplateStations = 1000;

// One side's zones as LandXML text.
std::string TemplateSideXml(const char* side)
{
    std::string text = std::string("<Zones side=\"") + side + "\">";
    char zone[1024];
    for (int priority = 1; priority <= kTemplateZonesPerSide; ++priority) {
        const double width = 0.5 + 0.25 * priority;
        std::snprintf(zone, sizeof zone,
            "<Zone priority=\"%d\" category=\"road_surface\" staStart=\"0\" staEnd=\"%g\" startWidth=\"%g\" "
            "endWidth=\"%g\" startVertValue=\"-2\" startVertType=\"slope\" endVertValue=\"-3\" "
            "endVertType=\"slope\">"
            "<ZoneWidth staStart=\"%g\" staEnd=\"%g\" startWidth=\"%g\" endWidth=\"%g\"/>"
            "<ZoneSlope staStart=\"%g\" staEnd=\"%g\" startVertValue=\"0.02\" startVertType=\"vertDistance\" "
            "endVertValue=\"4\" endVertType=\"slope\"/>"
            "<ZoneCutFill staStart=\"0\" staEnd=\"%g\" cutSlope=\"50\" fillSlope=\"33\"/></Zone>",
            priority, kTemplateRoadLength, width, width + 1.0, 1000.0 * priority, 1000.0 * priority + 500.0,
            width, width + 0.5, 2000.0, 3000.0, kTemplateRoadLength);
        text += zone;
    }
    return text + "</Zones>";
}

// The road and its template, read once into the document; the document is
// read again at the start of each benchmark, since others empty it.
struct TemplateRoadFile {
    TemplateRoadFile()
    {
        AttachResourceTable();
        folder = "/tmp/kw-template-bench-" + std::to_string(::getpid());
        const std::string command = "mkdir -p " + folder;
        if (std::system(command.c_str()) != 0)
            std::abort();
        path = folder + "/road.xml";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            std::abort();
        std::fprintf(out,
            "<LandXML><Alignments name=\"Bench\"><Alignment name=\"Road\" length=\"%g\" staStart=\"0\">"
            "<CoordGeom><Line><Start>5000 1000</Start><End>%g 1000</End></Line></CoordGeom>"
            "<Profile name=\"P\"><ProfAlign name=\"Design\"><PVI>0 100</PVI><PVI>%g "
            "%g</PVI></ProfAlign></Profile>"
            "</Alignment></Alignments><GradeModel name=\"M\"><GradeSurface name=\"T\" alignmentRef=\"Road\" "
            "surfaceType=\"finalSurface\">",
            kTemplateRoadLength, 5000.0 + kTemplateRoadLength, kTemplateRoadLength,
            100.0 + 0.02 * kTemplateRoadLength);
        std::fputs((TemplateSideXml("left") + TemplateSideXml("right")).c_str(), out);
        std::fputs("</GradeSurface></GradeModel></LandXML>", out);
        std::fclose(out);
    }
    ~TemplateRoadFile()
    {
        const std::string command = "rm -rf " + folder;
        if (std::system(command.c_str()) != 0) { }
    }
    // Reads the file into a fresh document; the road's template with the
    // road's profile chosen, or null.
    CGradeSurface* Load()
    {
        theLandXmlDocument.BuildDisplay(false);
        CLandXmlReader reader;
        if (reader.ReadFile(CString(path), &theLandXmlDocument) != 1)
            return nullptr;
        CAlignment* road = theLandXmlDocument.FindAlignment("Road");
        if (road == nullptr)
            return nullptr;
        CProfile* profile = road->GetProfiles().Find("P");
        road->GetRoadSettings().profile
            = profile != nullptr ? profile->GetProfAligns().Find("Design") : nullptr;
        return FindRoadTemplate("Road", "T");
    }
    std::unique_ptr<CKestrelwickApp> app = std::make_unique<CKestrelwickApp>();
    std::string folder;
    std::string path;
};

TemplateRoadFile& TheTemplateRoad()
{
    static TemplateRoadFile file;
    return file;
}

void BM_BuildCrossSection(benchmark::State& state)
{
    CGradeSurface* surface = TheTemplateRoad().Load();
    if (surface == nullptr) {
        state.SkipWithError("the road and its template were not read");
        return;
    }
    const double step = kTemplateRoadLength / kTemplateStations;
    int64_t pairs = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTemplateStations; ++i) {
            // Each section is released when the next replaces it.
            CTemplateSection section = surface->BuildCrossSection(i * step + 0.5, false);
            pairs += section ? section->GetVertexCount() : 0;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const int64_t wanted = state.iterations() * kTemplateStations * (2 * kTemplateZonesPerSide + 1);
    if (pairs != wanted)
        state.SkipWithError("a section lacks points");
    state.counters["ms_per_station"]
        = seconds / static_cast<double>(state.iterations() * kTemplateStations) * 1e3;
    theLandXmlDocument.BuildDisplay(false);
}
BENCHMARK(BM_BuildCrossSection)->Unit(benchmark::kMillisecond)->Iterations(5);

// The faces in a zone's segment.
int TemplateFacesOf(const CZone* zone)
{
    if (zone->GetSegmentKey() == 0 || scene_open_segment_by_key(zone->GetSegmentKey()) == kSceneNoKey)
        return 0;
    int faces = 0;
    scene_begin_contents_search(".", "geometry");
    std::string type;
    SceneKey key = kSceneNoKey;
    while (scene_find_contents(&type, &key))
        if (type == "polygon")
            ++faces;
    scene_end_contents_search();
    scene_close_segment();
    return faces;
}

void BM_ZonesDraw(benchmark::State& state)
{
    CGradeSurface* surface = TheTemplateRoad().Load();
    CAlignment* road = theLandXmlDocument.FindAlignment("Road");
    if (surface == nullptr || road == nullptr) {
        state.SkipWithError("the road and its template were not read");
        return;
    }
    CZones* sides[2] = { surface->FindSide(CZones::kSideLeft), surface->FindSide(CZones::kSideRight) };
    bool allFaces = true;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (CZones* side : sides)
            side->Draw(road, true, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (CZones* side : sides)
            for (CZone* zone : side->OrderedZones())
                allFaces = allFaces && TemplateFacesOf(zone) == static_cast<int>(kTemplateRoadLength / 5.0);
        state.ResumeTiming();
    }
    if (!allFaces)
        state.SkipWithError("a zone lacks faces");
    state.counters["ms_per_draw"] = seconds / static_cast<double>(state.iterations()) * 1e3;
    theLandXmlDocument.BuildDisplay(false);
}
BENCHMARK(BM_ZonesDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
