// Opening a project of 100,000 points, 50,000 figure nodes and a raw file of
// 1,000,000 records through the project document (settings, review
// answered at once, point table, figures, automap file, raw file scanned in
// mode 1 as at every open, settings written back), against the sum of its
// two large parts measured alone in the same run: the point table's load
// into a new collection and the raw file's open-and-process.
//
// Goal: the open within 1.2 times that sum ("x_parts"), and under 3 s.
// The open also loads the 50,000 figure nodes, which that sum leaves out;
// "x_parts_and_figures" sets the open against the three parts together.
//
// The map view is made on no window: the scene is built, nothing painted.
// The suite's smoke run (SmokeRun.h) opens a project a tenth of
// the size, which shows the same faults.
#include "PointTableBenchSupport.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "records/CFigureDatabase.h"
#include "records/CProjectReviewDlg.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

bool SmallRun()
{
    return kwbench::SmokeRun();
}

const int kPoints = SmallRun() ? 10000 : 100000;
const int kFigures = SmallRun() ? 50 : 500;
constexpr int kNodesPerFigure = 100;
const int kRecords = SmallRun() ? 100000 : 1000000;

// The review as a surveyor who keeps every file presses Continue.
class ContinuingDoc : public CKestrelwickDoc {
protected:
    int RunReview(CProjectReviewDlg&) override { return IDOK; }
};

struct Project {
    Project()
    {
        char pattern[] = "/tmp/kw-open-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        data = std::string(pattern) + "/";
        AttachResourceTable();
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDNO; });
        app = std::make_unique<CKestrelwickApp>();
        app->SetAppDirectory(CString(data.c_str()));
        app->SetDataPath(CString(data.c_str()));
        app->CreateMapView(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        doc = std::make_unique<ContinuingDoc>();
        app->SetProjectDoc(doc.get());
        if (doc->CreateProject(CString((data + "BENCH/").c_str())) != 1)
            std::abort();
        folder = data + "BENCH/";
        FillPoints();
        FillFigures();
        FillRawFile();
        doc->OnNewDocument();
    }
    ~Project()
    {
        doc.reset();
        app->GetDbfContext()->Close();
        app.reset();
        std::error_code error;
        std::filesystem::remove_all(data, error);
    }

    void FillPoints() { StoreBenchGridPoints(doc->m_pointDatabase, kPoints); }

    // 500 figures (50 in the smoke run) of 100 nodes over the points,
    // written in one batch.
    void FillFigures()
    {
        CFigureDatabase& figures = doc->m_figureDatabase;
        for (int f = 0; f < kFigures; ++f) {
            FigureRecord* figure = figures.NewFigure();
            figure->number = static_cast<int16_t>(f + 1);
            figure->created = 1;
            FigureNode* last = nullptr;
            for (int n = 0; n < kNodesPerFigure; ++n) {
                auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
                char id[16];
                std::snprintf(id, sizeof id, "%d", 1 + (f * kNodesPerFigure + n) % kPoints);
                cogo_point_init(&node->point);
                doc->m_pointDatabase.FindPoint(id)->ToCogoPoint(&node->point);
                node->figure = figure;
                node->previous = last;
                (last != nullptr ? last->next : figure->first_node) = node;
                last = node;
            }
            figure->node_count = kNodesPerFigure;
            figures.AddFigure(figure, false);
        }
        figures.Save();
    }

    // A day of setups, side shots, stored points and notes.
    void FillRawFile()
    {
        CStringArray lines;
        CString line;
        for (int i = 0; i < kRecords; ++i) {
            const int station = i / 1000;
            if (i % 1000 == 0)
                line.Format("BK,OP%d,BP%d,BS%d.30000,BC0.00000", station, station + 1, i % 360);
            else if (i % 10 == 2)
                line.Format("SP,PN%d,N %.4f,E %.4f,EL%.4f,--CP", 200000 + i, 5000.0 + i * 0.001,
                    1000.0 + i * 0.002, 100.0 + (i % 97) * 0.01);
            else if (i % 10 == 3)
                line.Format("--Note %d", i);
            else
                line.Format("SS,OP%d,FP%d,AR%d.%02d%02d0,ZE%d.%02d000,SD%.4f,--TREE", station, 200000 + i, i % 360,
                    i % 60, (i / 7) % 60, 85 + i % 10, i % 60, 10.0 + (i % 5000) * 0.01);
            lines.Add(line);
        }
        app->GetRawFile()->RewriteWithBackup(&lines);
        // The backup the rewrite kept is not part of the project's files.
        std::filesystem::remove(std::string(CRawFile::MakeBackupName(CString((folder + "BENCH.raw").c_str()), 1)));
    }

    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<ContinuingDoc> doc;
    std::string data;
    std::string folder;
};

Project& TheProject()
{
    static Project project;
    return project;
}

double g_pointLoad = 0.0;
double g_rawProcess = 0.0;
double g_figureLoad = 0.0;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PointTableLoad(benchmark::State& state)
{
    Project& project = TheProject();
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        points->CreateDisplay("BENCH");
        points->OpenOrCreate((project.folder + "BENCH.dbf").c_str());
        points->LoadFromTable();
        benchmark::DoNotOptimize(points->GetPointCount());
        points.reset();
        total += Seconds(start);
    }
    g_pointLoad = total / static_cast<double>(state.iterations());
}

void BM_RawFileProcess(benchmark::State& state)
{
    Project& project = TheProject();
    CRawFile* raw = project.app->GetRawFile();
    raw->SetEncrypted(0);
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raw->OpenAndProcess(CString((project.folder + "BENCH.raw").c_str()), 1));
        total += Seconds(start);
    }
    g_rawProcess = total / static_cast<double>(state.iterations());
}

void BM_FigureLoad(benchmark::State& state)
{
    Project& project = TheProject();
    // The figures draw over the project's points, as at an open.
    if (!project.doc->OnOpenDocument(CString(project.folder.c_str()))) {
        state.SkipWithError("the project did not open");
        return;
    }
    const CString base((project.folder + "BENCH").c_str());
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CFigureDatabase figures;
        figures.Open(&project.doc->m_pointDatabase, base);
        benchmark::DoNotOptimize(figures.GetFigureCount());
        total += Seconds(start);
    }
    project.doc->OnNewDocument();
    g_figureLoad = total / static_cast<double>(state.iterations());
}

void BM_OpenProject(benchmark::State& state)
{
    Project& project = TheProject();
    const CString path((project.folder).c_str());
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const BOOL opened = project.doc->OnOpenDocument(path);
        total += Seconds(start);
        if (!opened) {
            state.SkipWithError("the project did not open");
            break;
        }
        state.counters["points"] = project.doc->m_pointDatabase.GetPointCount();
        state.counters["figures"] = project.doc->m_figureDatabase.GetFigureCount();
        if (project.doc->m_pointDatabase.GetPointCount() < kPoints
            || project.doc->m_figureDatabase.GetFigureCount() < kFigures) {
            state.SkipWithError("the project opened without all its points and figures");
            break;
        }
        state.PauseTiming();
        project.doc->OnNewDocument();
        state.ResumeTiming();
    }
    const double open = total / static_cast<double>(state.iterations());
    state.counters["seconds"] = open;
    if (g_pointLoad + g_rawProcess > 0.0)
        state.counters["x_parts"] = open / (g_pointLoad + g_rawProcess);
    if (g_pointLoad + g_rawProcess + g_figureLoad > 0.0)
        state.counters["x_parts_and_figures"] = open / (g_pointLoad + g_rawProcess + g_figureLoad);
}

} // namespace

BENCHMARK(BM_PointTableLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawFileProcess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FigureLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3);
