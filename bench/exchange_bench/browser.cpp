// The points database browser on a project table of 100,000 points, each
// step as the surveyor makes it:
//
// - open: the browser made, filled in manage mode, shown and painted;
// - sort: a click on the northing heading (the table re-sorted by the DBF
//   engine) and the paint after it;
// - select 10,000 rows: "Find" with the range 1-10000, every row of the
//   table tested and the matching ones selected.
//
// Baseline in the same run: CCgPoints::FillGrid alone on a bare grid over
// the same table ("vs_fill" is each step's time against it). The goal:
// every step under 0.5 s. Measured on a shared virtual machine: open 7 ms,
// sort 24 ms, select 96 ms (Find read every record in full before it went
// by the row's ID: 610 ms); FillGrid alone 4 ms. Making the table takes
// most of the run's few seconds.
#include "KeptForRun.h"
#include "PointTableBenchSupport.h"
#include "exchange/CCgPointDBFDlg.h"
#include "measure/CFindPointDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace browser_bench {

constexpr int kBrowserPoints = 100000;
constexpr int kBrowserSelected = 10000;
int PointCount()
{
    return kBrowserPoints;
}
int SelectCount()
{
    return kBrowserSelected;
}

// A project table of `count` points in a folder of its own, opened as the
// project's point database; message boxes are answered OK.
struct BrowserProject {
    CKestrelwickApp app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;
    std::string folder;
    MessageBoxHandler previousBox;

    explicit BrowserProject(int count)
    {
        UiUseHeadless(1024, 768);
        AttachResourceTable();
        app.SetLayout(1947);
        app.SetEmulatedScreenSize(640, 480);
        char pattern[] = "/tmp/kw-browserbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        app.SetProjectFolder(CString((folder + "/").c_str()));
        app.SetPointDatabase(&db);
        previousBox = SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDOK; });
        points = std::make_unique<CCgPoints>();
        points->OpenOrCreate((folder + "/bench.dbf").c_str());
        AppendBenchPoints(points->GetPointTable(), count);
        points->LoadFromTable();
        db.AttachCollection(points.get());
        theLandXmlDocument.SetProjectPoints(points.get());
    }
};

// One project for the whole run: the table takes longer to make than
// every step together. It is never destroyed: at exit the window layer it
// would close is gone already; only its folder is removed then.
BrowserProject& Project()
{
    static BrowserProject* project = [] {
        auto* made = MakeKeptForRun<BrowserProject>(PointCount());
        static const std::string folder = made->folder;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
        return made;
    }();
    return *project;
}

// The seconds of one FillGrid on a bare grid over the project's table.
double FillSeconds()
{
    static double seconds = [] {
        BrowserProject& project = Project();
        CWnd host;
        host.CreateEx(
            0, AfxRegisterWndClass(0), "fill", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
        CGridCtrl grid;
        grid.Create(CRect(0, 0, 640, 480), &host, 1150);
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            project.points->FillGrid(&grid, 0);
            best = std::min(
                best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        CCgPoints::ReleaseGrid(&grid);
        host.DestroyWindow();
        return best;
    }();
    return seconds;
}

void ReportAgainstFill(benchmark::State& state, double seconds)
{
    state.counters["s_per_step"] = seconds;
    state.counters["vs_fill"] = seconds / FillSeconds();
}

void BM_Baseline_FillGridAlone(benchmark::State& state)
{
    BrowserProject& project = Project();
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "fill", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
    CGridCtrl grid;
    grid.Create(CRect(0, 0, 640, 480), &host, 1150);
    for (auto _ : state)
        project.points->FillGrid(&grid, 0);
    if (grid.GetRowCount() != PointCount() + 1)
        state.SkipWithError("the grid does not list every point");
    CCgPoints::ReleaseGrid(&grid);
    host.DestroyWindow();
}
BENCHMARK(BM_Baseline_FillGridAlone)->Unit(benchmark::kMillisecond);

void BM_BrowserOpen(benchmark::State& state)
{
    Project();
    FillSeconds();
    double total = 0.0;
    int rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CCgPointDBFDlg browser(nullptr);
        browser.SetMode(CCgPointDBFDlg::ModeManage);
        browser.ShowModeless(1);
        UiPumpUntilIdle();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rows = browser.GetGrid().GetRowCount();
        state.PauseTiming();
        browser.CloseModeless();
        UiPumpUntilIdle();
        state.ResumeTiming();
    }
    if (rows != PointCount() + 1)
        state.SkipWithError("the browser does not list every point");
    ReportAgainstFill(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);

// A browser shown for the steps after opening.
struct OpenBrowser {
    CCgPointDBFDlg browser { nullptr };
    OpenBrowser()
    {
        browser.SetMode(CCgPointDBFDlg::ModeManage);
        browser.ShowModeless(1);
        UiPumpUntilIdle();
    }
    ~OpenBrowser()
    {
        browser.CloseModeless();
        UiPumpUntilIdle();
    }
};

void BM_BrowserSortByNorthing(benchmark::State& state)
{
    Project();
    FillSeconds();
    OpenBrowser open;
    CGridCtrl& grid = open.browser.GetGrid();
    RECT heading {};
    grid.GetCellRect(0, 1, &heading);
    double total = 0.0;
    int sorted = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Up, then down: each click sorts the table anew.
        UiClick(grid.GetSafeHwnd(), (heading.left + heading.right) / 2, (heading.top + heading.bottom) / 2);
        UiPumpUntilIdle();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int key = Project().points->GetSortKey();
        sorted += key == 3 || key == -3 ? 1 : 0;
        // Two clicks in a row on one heading must not make a double click.
        state.PauseTiming();
        UiAdvanceClock(1000);
        state.ResumeTiming();
    }
    if (sorted != static_cast<int>(state.iterations()))
        state.SkipWithError("the heading click did not sort by the northing");
    ReportAgainstFill(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BrowserSortByNorthing)->Unit(benchmark::kMillisecond);

void BM_BrowserFindSelectsRows(benchmark::State& state)
{
    Project();
    FillSeconds();
    OpenBrowser open;
    CKestrelwickApp* app = GetApp();
    char range[32];
    std::snprintf(range, sizeof range, "1-%d", SelectCount());
    const std::string wanted = range;
    double total = 0.0;
    bool allFound = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        UiQueueIdleAction([wanted] {
            auto* find = dynamic_cast<CFindPointDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (find == nullptr)
                return;
            find->SetDlgItemText(CFindPointDlg::IDC_RANGE, wanted.c_str());
            find->SendMessage(WM_COMMAND, IDOK, 0);
        });
        open.browser.SendMessage(WM_COMMAND, MAKEWPARAM(CCgPointDBFDlg::IdFind, BN_CLICKED), 0);
        UiPumpUntilIdle();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allFound = allFound && app->GetFindPointDlg()->GetFoundCount() == SelectCount()
            && open.browser.GetSelectedRowCount() >= SelectCount();
    }
    if (!allFound)
        state.SkipWithError("Find did not select the rows of the range");
    ReportAgainstFill(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BrowserFindSelectsRows)->Unit(benchmark::kMillisecond);

} // namespace browser_bench
