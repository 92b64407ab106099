// The COGO tools' work that grows with the data: an inverse chain of 1,000
// courses entered one by one through the inverse tool bar (each course's
// report formatted and appended to the COGO history, the chain sketched on
// the map), and 100,000 traverse/intersect solutions through the tool's own
// computation against bare cogo_intersect calls on the same inputs, in the
// same run.
//
// Goals: the 1,000-course chain under 1 s in all, the history 1,000 reports
// long (work linear in the courses); the tool's solutions within 2 times
// the bare intersections.
//
// The tools on lines and areas: rotate/translate/scale of 100,000 points of
// a point table against storing the same points straight into the table in
// the same run (goal within 2 times; the table flushed once per pass);
// the area tool's parallel method on a 200-node figure whose closing side
// must move 1 km (goal under 1 s); the area of a 100,000-node figure.
#include "MapBenchSupport.h"
#include "PointTableBenchSupport.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CInverseToolbar.h"
#include "cogotools/CPatternToolbar.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTraverseToolbar.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "shell/DbfContext.h"
#include "shell/MessageDlg.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "platform/scene/SceneSegments.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCourses = 1000;
constexpr int kSolutions = 100000;

struct CogoProject {
    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> points;
    CKestrelwickDoc document;
    CWnd frame;

    CogoProject()
    {
        char pattern[] = "/tmp/kw-cogobench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        app = std::make_unique<CKestrelwickApp>();
        points = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(points.get());
        document.SetProjectName("BENCH");
        app->SetProjectDoc(&document);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return static_cast<int>(IDOK); });
        // The tool bars live on a headless frame; the map view is made on no
        // window, so the sketches are built in the scene and nothing is
        // painted (the map's own benchmarks measure painting).
        HWND window = CreateBenchMapWindow("KwCogoBench", 640, 480);
        MakeBenchMapReady(app.get(), window);
        app->DestroyMapView();
        app->CreateMapView(nullptr);
        frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        app->GetMainFrame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
        // A zigzag of points, every one with an elevation.
        for (int i = 0; i <= kCourses; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "P%d", i);
            CCgPoint* point = points->AddPoint(std::make_unique<CCgPoint>(CString(id)));
            point->SetX(10.0 * i);
            point->SetY(i % 2 == 0 ? 0.0 : 7.5);
            point->SetZ(100.0 + 0.1 * i);
        }
    }

    ~CogoProject()
    {
        app->DestroyMapView();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        app.reset();
        points.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // The pieces drawn in the inverse tool's sketch.
    int SketchPieces() const
    {
        CNDCView* view = app->GetMapView();
        if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
            return -1;
        const SceneKey sketch = scene_find_segment("workarea/sketch/inversetoolbar");
        scene_close_segment();
        if (sketch == kSceneNoKey || scene_open_segment_by_key(sketch) == kSceneNoKey)
            return -1;
        const int pieces = scene_show_existence("segments");
        scene_close_segment();
        return pieces;
    }

    int HistoryReports() const
    {
        std::ifstream in(folder + "/CogoCalcs.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        int n = 0;
        for (size_t at = all.find("INVERSE\r\n"); at != std::string::npos; at = all.find("INVERSE\r\n", at + 1))
            ++n;
        return n;
    }
};

void BM_InverseChainThroughTheTool(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<CogoProject>();
        CMainFrame* frame = project->app->GetMainFrame();
        frame->ShowInverseToolbar(1, nullptr, nullptr, 0);
        UiPumpUntilIdle();
        CInverseToolbar* bar = frame->GetInverseToolbar();
        state.ResumeTiming();

        bar->GetBox(0).SetWindowText("P0");
        bar->OnBoxLeave(0);
        for (int i = 1; i <= kCourses; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "P%d", i);
            bar->GetBox(1).SetWindowText(id);
            bar->OnBoxLeave(1);
        }

        state.PauseTiming();
        const int reports = project->HistoryReports();
        const int pieces = project->SketchPieces();
        if (bar->GetCourseCount() != static_cast<size_t>(kCourses) || reports != kCourses || pieces < kCourses) {
            state.SkipWithError("the chain, its history or its sketch is not 1,000 courses long");
            return;
        }
        state.counters["courses"] = static_cast<double>(bar->GetCourseCount());
        state.counters["history reports"] = reports;
        state.counters["sketch pieces"] = pieces;
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InverseChainThroughTheTool)->Unit(benchmark::kMillisecond)->Iterations(2);

struct SolveCase {
    int method;
    cogo_point_rec first, second;
    double direction1, direction2, distance1, distance2;
};

std::vector<SolveCase> MakeSolveCases()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0), azimuth(0.0, 360.0), length(100.0, 2000.0);
    const int methods[3] = {CTraverseToolbar::MethodDirectionDirection, CTraverseToolbar::MethodDirectionDistance,
        CTraverseToolbar::MethodDistanceDistance};
    std::vector<SolveCase> cases(kSolutions);
    for (int i = 0; i < kSolutions; ++i) {
        SolveCase& c = cases[i];
        c.method = methods[i % 3];
        for (cogo_point_rec* p : {&c.first, &c.second}) {
            cogo_point_init(p);
            p->east = coord(rng);
            p->north = coord(rng);
            p->elevation = 50.0;
        }
        c.direction1 = azimuth(rng);
        c.direction2 = azimuth(rng);
        c.distance1 = length(rng);
        c.distance2 = length(rng);
    }
    return cases;
}

// The bare library call a method makes.
int BareIntersect(const SolveCase& c, cogo_point_rec* a, cogo_point_rec* b)
{
    switch (c.method) {
    case CTraverseToolbar::MethodDirectionDirection:
        return cogo_intersect(&c.first, &c.second, 1, a, b, c.direction1, c.direction2);
    case CTraverseToolbar::MethodDirectionDistance:
        return cogo_intersect(&c.first, &c.second, 2, a, b, c.direction1, c.distance2);
    default:
        return cogo_intersect(&c.first, &c.second, 3, a, b, c.distance1, c.distance2);
    }
}

void BM_TraverseSolutionsAgainstBareIntersect(benchmark::State& state)
{
    cogo_point_reset_settings();
    const std::vector<SolveCase> cases = MakeSolveCases();
    using Clock = std::chrono::steady_clock;
    double toolSeconds = 0.0, bareSeconds = 0.0;
    for (auto _ : state) {
        int toolSolved = 0, bareSolved = 0;
        double check = 0.0;
        cogo_point_rec a, b, s;
        const auto t0 = Clock::now();
        for (const SolveCase& c : cases) {
            cogo_point_init(&s);
            if (CTraverseToolbar::SolveMethod(c.method, c.first, c.second, c.direction1, c.direction2, c.distance1,
                    c.distance2, &a, &b, &s)
                > 0) {
                ++toolSolved;
                check += a.east;
            }
        }
        const auto t1 = Clock::now();
        for (const SolveCase& c : cases) {
            cogo_point_init(&a);
            cogo_point_init(&b);
            if (BareIntersect(c, &a, &b) > 0) {
                ++bareSolved;
                check -= a.east;
            }
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(check);
        toolSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        if (toolSolved != bareSolved || toolSolved == 0 || std::fabs(check) > 1e-3) {
            state.SkipWithError("the tool and the library do not solve the same cases alike");
            return;
        }
        state.counters["solved"] = toolSolved;
    }
    state.counters["tool/bare"] = bareSeconds > 0.0 ? toolSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_TraverseSolutionsAgainstBareIntersect)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the tools on lines and areas -----------------------------------------------------------

// The suite's smoke run (SmokeRun.h) works on 5,000 points
// and nodes in place of 100,000: filling the table and selecting the figure,
// which are not measured, take most of a minute each at full size.
int LargeCount()
{
    static const int count = kwbench::FullOrSmoke(100000, 5000);
    return count;
}
int RtsPoints() { return LargeCount(); }

// A project whose points live in a point table, with the dialogs on a
// headless screen and no map view (the figure tools draw nothing then).
struct TableProject {
    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;

    TableProject()
    {
        char pattern[] = "/tmp/kw-cogobench-table-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = std::string(pattern) + "/";
        app = std::make_unique<CKestrelwickApp>();
        app->SetProjectFolder(CString(folder.c_str()));
        app->SetPointDatabase(&db);
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return static_cast<int>(IDYES); });
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        theLandXmlDocument.SetProjectPoints(points.get());
        points->OpenOrCreate((folder + "job.dbf").c_str());
        points->LoadFromTable();
        db.AttachCollection(points.get());
        UiUseHeadless(640, 480);
    }
    ~TableProject()
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        db.AttachCollection(nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        points.reset();
        app->SetPointDatabase(nullptr);
        app->GetDbfContext()->Close();
        app.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    void Fill(int count)
    {
        StoreBenchGridPoints(db, count);
    }
};

// A box typed into and left, as the dialog reads it.
void LeaveBox(CWnd& dialog, CPointIdEdit& box, UINT id, const char* text)
{
    box.SetWindowText(text);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
}

void BM_RotateTranslateScaleAgainstTableStore(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<TableProject>();
        const int count = RtsPoints();
        project->Fill(count);
        CRotateTranslateScaleDlg* dialog = project->app->GetRotateTranslateScaleDlg();
        dialog->Begin(nullptr);
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        LeaveBox(*dialog, dialog->GetBox(CRotateTranslateScaleDlg::IdAxis1), CRotateTranslateScaleDlg::IdAxis1, "5");
        UiQueueIdleAction([] {
            if (CWnd* ask = CWnd::GetActiveWindow()) {
                ask->SetDlgItemText(CMessageDlg::IDC_TEXT, ("1-" + std::to_string(RtsPoints())).c_str());
                ask->SendMessage(WM_COMMAND, IDOK, 0);
            }
        });
        state.ResumeTiming();

        const auto rtsStart = Clock::now();
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        const double rtsSeconds = std::chrono::duration<double>(Clock::now() - rtsStart).count();

        // The same points stored straight into the table, one flush.
        const auto storeStart = Clock::now();
        CCgPoints::PointMap& map = project->points->GetPointMap();
        project->points->SetAutoFlush(0);
        for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
            CString id;
            CCgPoint* point = nullptr;
            map.GetNextAssoc(pos, id, point);
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            record.east -= 5.0;
            project->db.StorePoint(&record, 1, 1, point->GetRole(), point->GetDTMAttribute(), point->GetPntSurv(), 0, 0,
                0, 0);
        }
        project->points->SetAutoFlush(1);
        const double storeSeconds = std::chrono::duration<double>(Clock::now() - storeStart).count();

        state.PauseTiming();
        CCgPoint* last = project->db.FindPoint(std::to_string(count).c_str());
        if (dialog->GetRestoreCount() != count || last == nullptr || std::fabs(last->GetX() - 1000.0) > 1e-9) {
            state.SkipWithError("the run did not move and put back every point");
            return;
        }
        state.counters["points"] = dialog->GetRestoreCount();
        state.counters["rts s"] = rtsSeconds;
        state.counters["store s"] = storeSeconds;
        state.counters["rts/store"] = storeSeconds > 0.0 ? rtsSeconds / storeSeconds : 0.0;
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RotateTranslateScaleAgainstTableStore)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- point patterns ----------------------------------------------------------------------

// Inserting a pattern of 10,000 offsets through the tool bar against storing
// the same points straight into the point table, in the same run: what the
// tool adds (placing, the next free ID) beside the table's own cost. The
// suite's smoke run inserts 1,000.
void BM_PatternInsertAgainstTableStore(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int count = kwbench::FullOrSmoke(10000, 1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<TableProject>();
        project->Fill(1);
        CWnd frame;
        frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        CMainFrame* mainFrame = project->app->GetMainFrame();
        mainFrame->CreateToolBars(&frame);
        const std::string path = project->folder + "bolts.pattern";
        {
            std::ofstream out(path, std::ios::binary);
            out << "Point pattern version=1\r\n";
            for (int i = 0; i < count; ++i)
                out << (i % 100) * 0.5 << "," << (i / 100) * 0.5 << "\r\n";
        }
        mainFrame->ShowPatternToolbar(1, CString(path.c_str()));
        UiPumpUntilIdle();
        auto* bar = static_cast<CPatternToolbar*>(mainFrame->GetBar(CMainFrame::BarPattern));
        LeaveBox(*bar, bar->GetInsertBox(), CPatternToolbar::IdInsertPoint, "1");
        if (bar->GetInsertPoint() == nullptr || bar->GetPatternPoints().size() != static_cast<size_t>(count)) {
            state.SkipWithError("the pattern or its insert point did not load");
            return;
        }
        const int before = project->points->GetPointMap().GetCount();
        state.ResumeTiming();

        const auto insertStart = Clock::now();
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(CPatternToolbar::IdInsertPattern, BN_CLICKED), 0);
        const double insertSeconds = std::chrono::duration<double>(Clock::now() - insertStart).count();

        // The same placed points stored straight into the table.
        const auto storeStart = Clock::now();
        for (int i = 0; i < count; ++i) {
            cogo_point_rec record;
            cogo_point_init(&record);
            std::snprintf(record.id, sizeof record.id, "S%d", i);
            record.east = 1001.0 + (i % 100) * 0.5;
            record.north = 5000.0 + (i / 100) * 0.5;
            record.elevation = 100.0;
            project->db.StorePoint(&record, 0, 1, cogo_role_user_entered(), cogo_dtm_attribute_null(), 1, 0, 0, 0, 1);
        }
        const double storeSeconds = std::chrono::duration<double>(Clock::now() - storeStart).count();

        state.PauseTiming();
        const int stored = project->points->GetPointMap().GetCount() - before;
        if (stored != 2 * count) {
            state.SkipWithError("the pattern or the baseline did not store every point");
            return;
        }
        state.counters["points"] = count;
        state.counters["insert s"] = insertSeconds;
        state.counters["store s"] = storeSeconds;
        state.counters["insert/store"] = storeSeconds > 0.0 ? insertSeconds / storeSeconds : 0.0;
        mainFrame->ShowPatternToolbar(0, CString());
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatternInsertAgainstTableStore)->Unit(benchmark::kMillisecond)->Iterations(1);

cogo_point_rec AreaCorner(double east, double north)
{
    cogo_point_rec p;
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    p.elevation = 0.0;
    return p;
}

void BM_ParallelMethodMovingOneKilometre(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<TableProject>();
        CAreaCalcDlg* dialog = project->app->GetAreaCalcDlg();
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        // (0,0) to (2000,0), a zigzag up x = 2000 in 196 nodes, (2000,100)
        // and back to (0,100): 200 nodes, about 2,000 by 100.
        std::vector<cogo_point_rec> corners = { AreaCorner(0, 0), AreaCorner(2000, 0) };
        for (int i = 1; i <= 196; ++i)
            corners.push_back(AreaCorner(2000 + (i % 2) * 0.5, 100.0 * i / 197));
        corners.push_back(AreaCorner(2000, 100));
        corners.push_back(AreaCorner(0, 100));
        for (const cogo_point_rec& corner : corners)
            dialog->AddSelection(&corner, nullptr, nullptr, 0);
        dialog->ComputeArea(false);
        // Half the area: the north-south closing side moves 1 km east.
        char wanted[32];
        std::snprintf(wanted, sizeof wanted, "%.3f", dialog->GetArea() - 1000.0 * 100.0);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IdPageDetermine, BN_CLICKED), 0);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IdParallelMethod, BN_CLICKED), 0);
        LeaveBox(*dialog, dialog->GetWantedBox(), CAreaCalcDlg::IdWanted, wanted);
        LeaveBox(*dialog, dialog->GetDirectionBox(), CAreaCalcDlg::IdDirection, "0");
        state.ResumeTiming();

        const int solved = dialog->Calculate();

        state.PauseTiming();
        if (solved != 1 || std::fabs(dialog->GetSolutionA().east - 1000.0) > 0.01) {
            state.SkipWithError("the parallel method did not find the side 1 km along");
            return;
        }
        state.counters["nodes"] = dialog->GetNodeCount();
        state.counters["trials"] = static_cast<double>(dialog->GetLastTrialCount());
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParallelMethodMovingOneKilometre)->Unit(benchmark::kMillisecond)->Iterations(3);

// The figure's sides on the map: the polylines in the work area's
// construction lines.
int ConstructionPolylines(CKestrelwickApp& app)
{
    CNDCView* view = app.GetMapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return -1;
    const SceneKey lines = scene_find_segment("workarea/constructionlines");
    scene_close_segment();
    if (lines == kSceneNoKey || scene_open_segment_by_key(lines) == kSceneNoKey)
        return -1;
    const int count = scene_show_existence("polylines");
    scene_close_segment();
    return count;
}

// The figure built node by node as the area define bar builds it, drawn
// on the map as it grows (each node draws its side, the closing side and
// the end markers; "add_nodes_s"), then its area.
void BM_AreaOfAHundredThousandNodes(benchmark::State& state)
{
    auto project = std::make_unique<TableProject>();
    project->app->CreateMapView(nullptr);
    CAreaCalcDlg* dialog = project->app->GetAreaCalcDlg();
    // A regular polygon of 100,000 corners, radius 1,000.
    const int kNodes = LargeCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kNodes; ++i) {
        const double a = 2.0 * M_PI * i / kNodes;
        const cogo_point_rec corner = AreaCorner(1000.0 * std::sin(a), 1000.0 * std::cos(a));
        dialog->AddSelection(&corner, nullptr, nullptr, 0);
    }
    const double addSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every side and the closing one drawn.
    const int drawn = ConstructionPolylines(*project->app);
    if (drawn != kNodes) {
        state.SkipWithError("the figure's sides are not all on the map");
        return;
    }
    state.counters["add_nodes_s"] = addSeconds;
    state.counters["sides_drawn"] = drawn;
    double area = 0.0;
    for (auto _ : state) {
        area = dialog->ComputeArea(true);
        // Read-only: the read-write form loses the value it is given under
        // GCC's undefined-behaviour sanitizer, and the check below reads it.
        benchmark::DoNotOptimize(std::as_const(area));
    }
    const double expected = 0.5 * kNodes * 1000.0 * 1000.0 * std::sin(2.0 * M_PI / kNodes);
    if (std::fabs(area - expected) > 1e-3)
        state.SkipWithError("the area is not the polygon's");
    state.counters["nodes"] = dialog->GetNodeCount();
    state.counters["area"] = area;
}
BENCHMARK(BM_AreaOfAHundredThousandNodes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

