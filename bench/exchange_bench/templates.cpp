// Point/figure templates of 1,000 points and 200 figures (five nodes each:
// a straight run, an arc by centre and a spline pair).
//
// Reading: CPointTemplate::ReadFile of the ".tpl" file (the points and
// figures made), against a plain read of the same file into memory in the
// same run ("vs_file_read": the ratio of the two).
// Placing: CPointTemplate::Transform of the read template onto an insert
// point with a rotation (every point and node moved).
// Inserting: CPointTemplate::Insert into a project of 1,000 points with the
// map drawn on (no window): 999 points stored under the next IDs and the
// 200 figures built from them.
// Each checks that it did its work (points, nodes, stored points, figures).
#include "exchange/CPointTemplate.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kTemplatePoints = 1000;
constexpr int kTemplateFigures = 200;
constexpr int kProjectPoints = 1000;

struct TemplateProject {
    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> points;
    std::unique_ptr<CFigureDatabase> figures;
    CKestrelwickDoc document;

    TemplateProject()
    {
        AttachResourceTable();
        char pattern[] = "/tmp/kw-tplbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        app = std::make_unique<CKestrelwickApp>();
        app->SetAlphanumericIds(1);
        document.SetProjectName("BENCH");
        app->SetProjectDoc(&document);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        app->GetJobSettings()->figure_number = 1;
        app->CreateMapView(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        Reset();
        WriteTemplate();
    }
    ~TemplateProject()
    {
        figures.reset();
        app.reset();
        points.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // A fresh project of 1,000 points (1 to 1000) and no figures; the next
    // point ID is 2000.
    void Reset()
    {
        figures.reset();
        points = std::make_unique<CPointDatabase>();
        points->GetCollection()->SetMemoryStore(true);
        app->SetPointDatabase(points.get());
        figures = std::make_unique<CFigureDatabase>();
        app->SetFigureDatabase(figures.get());
        figures->Open(points.get(), CString());
        for (int i = 1; i <= kProjectPoints; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", i);
            CCgPoint* point = points->AddPoint(std::make_unique<CCgPoint>(CString(id)));
            point->SetX(1000.0 + i);
            point->SetY(5000.0 + (i % 50));
            point->SetZ(100.0);
        }
        app->GetSetupManager()->SetNextPointIdText(CString("2000"), 0);
    }
    CString Path() const { return CString((folder + "/site.tpl").c_str()); }

    void WriteTemplate()
    {
        std::string text = "Points_Start\r\n";
        for (int i = 0; i < kTemplatePoints; ++i) {
            char line[120];
            std::snprintf(line, sizeof line, "  Point,T%d,%.4f,%.4f,%.4f,%s\r\n", i, 200.0 + (i / 40) * 5.0,
                300.0 + (i % 40) * 5.0, 10.0 + i * 0.001, i % 3 == 0 ? "MH" : "");
            text += line;
        }
        text += "Points_End\r\n\r\nFigures_Start\r\n";
        for (int f = 0; f < kTemplateFigures; ++f) {
            // Start, arc start, centre (5 west of the arc start), arc end
            // (5 south of the centre), a spline node.
            const int a = (f * 5) % kTemplatePoints;
            char nodes[300];
            std::snprintf(nodes, sizeof nodes,
                "  Figure_Start\r\n    Node,T%d,Tangent\r\n    Node,T%d,Tangent\r\n    Node,T%d,Arc-CW\r\n"
                "    Node,T%d,Tangent\r\n    Node,T%d,Spline\r\n  Figure_End\r\n",
                (a + 80) % kTemplatePoints, (a + 41) % kTemplatePoints, (a + 40) % kTemplatePoints, a,
                (a + 3) % kTemplatePoints);
            text += nodes;
        }
        text += "Figures_End\r\n\r\n";
        if (!WriteFileAtomic(Path(), text))
            std::abort();
    }
};

int TemplateNodes(const CPointTemplate& t)
{
    int nodes = 0;
    for (const CTemplateEntry& entry : t.GetEntries())
        if (entry.kind == CTemplateEntry::KindFigure)
            nodes += CFigureDatabase::CountNodes(entry.figure);
    return nodes;
}

void BM_TemplateRead(benchmark::State& state)
{
    TemplateProject project;
    CPointTemplate t(1);
    double readSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (t.ReadFile(project.Path()) != 1) {
            state.SkipWithError(t.GetLastError().c_str());
            return;
        }
        const auto read = std::chrono::steady_clock::now();
        std::string text;
        ReadWholeFile(project.Path(), text);
        benchmark::DoNotOptimize(text.data());
        const auto end = std::chrono::steady_clock::now();
        readSeconds += std::chrono::duration<double>(read - start).count();
        plainSeconds += std::chrono::duration<double>(end - read).count();
    }
    state.counters["points"] = t.GetPointCount();
    state.counters["nodes"] = TemplateNodes(t);
    state.counters["vs_file_read"] = plainSeconds > 0.0 ? readSeconds / plainSeconds : 0.0;
    if (t.GetPointCount() != kTemplatePoints || TemplateNodes(t) != 5 * kTemplateFigures
        || !t.GetSkippedLines().empty())
        state.SkipWithError("the template was not read whole");
}
BENCHMARK(BM_TemplateRead)->Unit(benchmark::kMillisecond);

void BM_TemplatePlace(benchmark::State& state)
{
    TemplateProject project;
    CPointTemplate t(1);
    if (t.ReadFile(project.Path()) != 1) {
        state.SkipWithError("the template could not be read");
        return;
    }
    CCgPoint* insert = project.points->FindPoint("500");
    double rotation = 0.0;
    for (auto _ : state) {
        rotation += 1.0;
        t.Transform(insert, rotation);
    }
    // The origin (the first point) is on the insert point.
    const CCgPoint* origin = t.FindPoint("T0");
    if (std::fabs(origin->GetX() - insert->GetX()) > 1e-9 || std::fabs(origin->GetY() - insert->GetY()) > 1e-9)
        state.SkipWithError("the template was not placed");
    state.counters["points"] = t.GetPointCount();
}
BENCHMARK(BM_TemplatePlace)->Unit(benchmark::kMillisecond);

void BM_TemplateInsert(benchmark::State& state)
{
    TemplateProject project;
    for (auto _ : state) {
        state.PauseTiming();
        project.Reset();
        CPointTemplate t(1);
        if (t.ReadFile(project.Path()) != 1) {
            state.SkipWithError("the template could not be read");
            return;
        }
        CCgPoint* insert = project.points->FindPoint("500");
        t.Transform(insert, 30.0);
        state.ResumeTiming();
        const int stored = t.Insert(insert);
        state.PauseTiming();
        state.counters["stored"] = stored;
        state.counters["figures"] = project.figures->GetFigureCount();
        if (stored != kTemplatePoints - 1 || project.figures->GetFigureCount() != kTemplateFigures
            || project.points->GetPointCount() != kProjectPoints + kTemplatePoints - 1)
            state.SkipWithError("the template was not stored whole");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
