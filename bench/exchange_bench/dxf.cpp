// DXF export of a large project: 100,000 points with all four labels and
// 2,000 figures of ten nodes with a centre-point arc each, written by
// CDxfFile::Write; then GDAL's `ogrinfo -so` summarises the file, its time
// reported beside the writer's (ogrinfo_ms against the writer's ms), and its
// feature count checked against what was written.
//
// The suite's smoke run (SmokeRun.h) exports 2,000 points and 100 figures:
// the export of 100,000 points with the reader's check of it takes minutes,
// and a few thousand show the same faults.
#include "exchange/CDxfFile.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/CommandOutput.h"
#include "platform/win/UiDriver.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CDxfLayers.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The counts feed the project, the counters and the expected feature total alike, so all three
// agree at either size.
int DxfPoints() { return kwbench::FullOrSmoke(100000, 2000); }
int DxfFigures() { return kwbench::FullOrSmoke(2000, 100); }
// The arc sits at fixed places, its centre at index 5 and its end at index 6, so a figure needs at
// least seven nodes to hold it whole.
constexpr int kDxfNodesPerFigure = 10;

// Builds the whole project in memory when constructed and holds it for one benchmark run. The app
// is given plain pointers to the two databases, which this struct owns; the folder receives the
// DXF file and goes with the struct.
struct DxfProject {
    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> points;
    std::unique_ptr<CFigureDatabase> figures;

    DxfProject()
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kw-dxfbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        UiUseHeadless();
        app = std::make_unique<CKestrelwickApp>();
        points = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(points.get());
        app->SetProjectFolder(CString((folder + "/").c_str()));
        theLandXmlDocument.BuildDisplay(false);
        // The feature list is shared by the whole process: it is emptied first so that only the
        // blank feature and CURB are in it.
        cogo_fcf_free();
        fcf_feature_rec* first = cogo_fcf_insert(nullptr, nullptr);
        std::snprintf(first->name, sizeof first->name, "%s", "");
        fcf_feature_rec* curb = cogo_fcf_insert(first, nullptr);
        std::snprintf(curb->name, sizeof curb->name, "%s", "CURB");
        std::snprintf(curb->line_level, sizeof curb->line_level, "%s", "CURBS");
        curb->symbol_color = 1;
        curb->line_color = 5;
        // IDs start at 1, which the node IDs of the figures below rely on.
        for (int i = 1; i <= DxfPoints(); ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", i);
            CCgPoint* point = points->AddPoint(std::make_unique<CCgPoint>(CString(id)));
            // Points lie on a half-unit grid, 1000 to a row: point 999 is at X 1499.5, Y 5000, and
            // point 1000 starts the next row at X 1000, Y 5000.5.
            point->SetX(1000.0 + (i % 1000) * 0.5);
            point->SetY(5000.0 + (i / 1000) * 0.5);
            point->SetZ(100.0 + (i % 7) * 0.1);
            point->SetCode("CURB");
            point->SetNote("CHECKED");
        }
        figures = std::make_unique<CFigureDatabase>();
        app->SetFigureDatabase(figures.get());
        for (int f = 0; f < DxfFigures(); ++f) {
            FigureRecord* figure = figures->NewFigure();
            figure->number = static_cast<int16_t>(f + 1);
            figure->code = curb;
            FigureNode* last = nullptr;
            for (int n = 0; n < kDxfNodesPerFigure; ++n) {
                // Zeroed memory leaves `next` null, so the last node ends the list without further
                // work.
                auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
                cogo_point_init(&node->point);
                // Figure 0 takes IDs 1 to 10 and figure 1999 takes 19991 to 20000, all within the
                // points made above. The coordinates are the node's own, not those of the point
                // with that ID.
                std::snprintf(node->point.id, sizeof node->point.id, "%d", 1 + f * kDxfNodesPerFigure + n);
                // Straight legs east, and a quarter circle of radius 5
                // from the fifth node about the sixth to the seventh.
                const double baseY = 6000.0 + f * 20.0;
                // For figure 0 the arc leaves (1040, 6000), turns about (1040, 6005) and ends at
                // (1045, 6005); the next node is at (1070, 6005).
                node->point.east = n == 5 ? 1040.0 : (n == 6 ? 1045.0 : 1000.0 + n * 10.0);
                node->point.north = n >= 5 ? baseY + 5.0 : baseY;
                node->point.elevation = 100.0;
                node->node_type = n == 5 ? FigureNodeArcCentre : FigureNodeStraight;
                node->figure = figure;
                node->previous = last;
                if (last != nullptr)
                    last->next = node;
                else
                    figure->first_node = node;
                last = node;
            }
            figure->node_count = kDxfNodesPerFigure;
            figures->AddFigure(figure, false);
        }
    }
    // The figures go before the feature list is freed, because each one's `code` points into it.
    ~DxfProject()
    {
        figures.reset();
        app.reset();
        points.reset();
        cogo_fcf_free();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

// Only the writes are timed by the loop. The size and the ogrinfo check come afterwards, on the
// file the last iteration left, since every iteration writes the same path.
void BM_DxfExportOfLabelledPointsAndFigures(benchmark::State& state)
{
    DxfProject project;
    DxfWriteOptions options;
    options.path = (project.folder + "/bench.dxf").c_str();
    options.exportPoints = options.exportLines = 1;
    // These four labels, with the point itself, make the five features per point counted below.
    options.pointIds = options.descriptions = options.elevations = options.notes = 1;
    options.textHeight = "0.2";
    CDxfFile& writer = theLandXmlDocument.GetDxfLayers()->GetDxfFile();
    for (auto _ : state) {
        if (writer.Write(options) != 1) {
            state.SkipWithError("the DXF file was not written");
            return;
        }
    }
    // Zeroed so that a failed stat reports 0 MB and not a stray number.
    struct stat status {};
    ::stat(options.path.c_str(), &status);
    state.counters["MB"] = static_cast<double>(status.st_size) / 1e6;
    state.counters["points"] = DxfPoints();
    state.counters["figures"] = DxfFigures();

    // Every point with four labels, and one polyline per figure.
    const long expected = 5L * DxfPoints() + DxfFigures();
    // Without ogrinfo the timings still stand; the label tells the reader that the content went
    // unchecked.
    if (std::system("ogrinfo --version >/dev/null 2>&1") != 0) {
        state.SetLabel("ogrinfo not installed: the file was not read back");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    // Errors are captured with the output, and `true` makes the shell end with status zero, so a
    // failed read shows up as a missing count with its message quoted.
    const std::string summary = CommandOutput("ogrinfo -ro -so -al '" + std::string(options.path) + "' 2>&1; true");
    const auto end = std::chrono::steady_clock::now();
    state.counters["ogrinfo_ms"] = std::chrono::duration<double, std::milli>(end - start).count();
    // At full size this is 5 * 100000 + 2000 = 502000, in the smoke run 10100.
    const std::string count = "Feature Count: " + std::to_string(expected);
    if (summary.find(count) == std::string::npos)
        state.SkipWithError(("ogrinfo did not read " + count + ": " + summary.substr(0, 300)).c_str());
}
BENCHMARK(BM_DxfExportOfLabelledPointsAndFigures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
