// Choosing what to stake at scale, each against a plain loop over the same
// coordinates in the same run:
// - Sort By Shortest Path of 10,000 listed points pressed in the Staking
//   List dialog (the orders saved with the table flushed once, the grid
//   refilled) against a bare nearest-neighbour walk (goal: within 3 times);
// - Next in the Point Staking dialog with a role filter that only the last
//   of 100,000 points meets, and the nearest point of that role (goal:
//   under 10 ms each);
// - Find Point Records for the staking list over 100,000 points with an ID
//   range and a window, run in its dialog, against a bare scan of the
//   points with the same tests (goal: within 2 times).
//
// The suite's smoke run (SmokeRun.h) sorts 2,000 points and searches
// projects of 10,000: building the projects and the bare walk, whose cost
// grows with the square of the points, are most of its time, and the
// smaller ones show the same faults.
#include "foundation/cogo_point.h"
#include "foundation/cogo_range.h"
#include "measure/CFindPointDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/CStakingList.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "stakeout/CStakingListDlg.h"
#include "stakeout/CStkPntDlg.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The points sorted by the shortest path, and those of the large project.
const int kSortCount = kwbench::FullOrSmoke(10000, 2000);
const int kLargeCount = kwbench::FullOrSmoke(100000, 10000);

// A project of `count` points in /tmp, scattered by a fixed sequence, every
// point of role 1 (measured) unless told otherwise.
struct StakingProject {
    explicit StakingProject(int count)
    {
        char pattern[] = "/tmp/kw-staking-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        folder += "/";
        AttachResourceTable();
        UiUseHeadless(800, 600);
        app.SetProjectFolder(CString(folder.c_str()));
        app.SetPointDatabase(&db);
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDOK; });
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        theLandXmlDocument.SetProjectPoints(points.get());
        points->OpenOrCreate((folder + "job.dbf").c_str());
        points->LoadFromTable();
        db.AttachCollection(points.get());
        points->SetAutoFlush(0);
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<double>((seed >> 8) % 100000) / 10.0;
        };
        for (int i = 1; i <= count; ++i) {
            cogo_point_rec rec {};
            std::snprintf(rec.id, sizeof rec.id, "%d", i);
            rec.north = 5000.0 + next();
            rec.east = 1000.0 + next();
            rec.elevation = 100.0;
            db.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 0);
        }
        points->SetAutoFlush(1);
    }
    ~StakingProject()
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        db.AttachCollection(nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        points.reset();
        app.SetPointDatabase(nullptr);
        app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    CCgPoint* Find(int i) const
    {
        char id[16];
        std::snprintf(id, sizeof id, "%d", i);
        return db.FindPoint(id);
    }

    CKestrelwickApp app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;
    std::string folder;
};

// The walk the dialog's sort must match in cost: from the first point
// always to the nearest one left.
double NearestNeighbourWalk(const std::vector<double>& north, const std::vector<double>& east)
{
    const size_t n = north.size();
    std::vector<char> taken(n, 0);
    size_t current = 0;
    taken[0] = 1;
    double length = 0.0;
    for (size_t step = 1; step < n; ++step) {
        size_t best = n;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < n; ++i) {
            if (taken[i])
                continue;
            const double d = std::hypot(north[i] - north[current], east[i] - east[current]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        taken[best] = 1;
        length += bestDistance;
        current = best;
    }
    return length;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SortByShortestPath10k(benchmark::State& state)
{
    const int kCount = kSortCount;
    StakingProject project(kCount);
    std::vector<double> north, east;
    project.points->SetAutoFlush(0);
    for (int i = 1; i <= kCount; ++i) {
        CCgPoint* point = project.Find(i);
        point->SetStakeOrder(i);
        point->SetRole(CStakingList::kRoleToStakeOut);
        project.points->SavePoint(point);
        north.push_back(point->GetY());
        east.push_back(point->GetX());
    }
    project.points->SetAutoFlush(1);
    project.app.ShowStakingList(nullptr);
    CStakingListDlg* dialog = project.app.GetStakingListDlg();
    CGridCtrl& grid = dialog->GetGrid();
    double dialogSeconds = 0.0, bareSeconds = 0.0, walk = 0.0;
    for (auto _ : state) {
        grid.SetSelectedRange(1, 0, 1, 3);
        auto start = std::chrono::steady_clock::now();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CStakingListDlg::IdSortByPath, BN_CLICKED),
            reinterpret_cast<LPARAM>(dialog->GetDlgItem(CStakingListDlg::IdSortByPath)->GetSafeHwnd()));
        dialogSeconds += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        walk = NearestNeighbourWalk(north, east);
        bareSeconds += SecondsSince(start);
        benchmark::DoNotOptimize(walk);
    }
    // Every listed point got an order of 1 to n, each once.
    std::vector<char> seen(kCount + 1, 0);
    for (int i = 1; i <= kCount; ++i) {
        const int order = project.Find(i)->GetStakeOrder();
        if (order < 1 || order > kCount || seen[order]++)
            state.SkipWithError("the sort did not number every point once");
    }
    if (grid.GetRowCount() != kCount + 1)
        state.SkipWithError("the grid lost rows");
    state.counters["dialog_s"] = dialogSeconds / static_cast<double>(state.iterations());
    state.counters["bare_s"] = bareSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = bareSeconds > 0.0 ? dialogSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_SortByShortestPath10k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NextWithRoleFilter100k(benchmark::State& state)
{
    StakingProject project(kLargeCount);
    // Only the last point in ID order has role 4 (user entered): Next walks
    // the whole project.
    CCgPoint* last = project.Find(kLargeCount - 1);
    last->SetRole(4);
    CStkPntDlg dialog;
    dialog.ShowModeless(1);
    auto* filter = static_cast<CComboBox*>(dialog.GetDlgItem(CStkPntDlg::IdRoleFilter));
    filter->SetCurSel(4);
    cogo_point_rec first;
    cogo_point_init(&first);
    project.Find(1)->ToCogoPoint(&first);
    for (auto _ : state) {
        state.PauseTiming();
        dialog.SetDesignPoint(&first);
        state.ResumeTiming();
        dialog.OnNext();
    }
    if (std::string(dialog.GetDesignPoint().id) != std::to_string(kLargeCount - 1))
        state.SkipWithError("Next did not reach the one point of the role");
}
BENCHMARK(BM_NextWithRoleFilter100k)->Unit(benchmark::kMillisecond);

void BM_NearestWithRoleFilter100k(benchmark::State& state)
{
    StakingProject project(kLargeCount);
    project.Find(4321)->SetRole(4);
    CCgPoint* found = nullptr;
    double north = 5000.0;
    for (auto _ : state) {
        found = project.db.FindNearestPoint(north, 1000.0, 4);
        north += 0.001;
        // Read-only: the read-write form loses the value it is given under
        // GCC's undefined-behaviour sanitizer, and the check below reads it.
        benchmark::DoNotOptimize(std::as_const(found));
    }
    if (found == nullptr || found->GetName() != "4321")
        state.SkipWithError("the nearest point of the role was not found");
}
BENCHMARK(BM_NearestWithRoleFilter100k)->Unit(benchmark::kMillisecond);

void BM_FindPointRecords100k(benchmark::State& state)
{
    StakingProject project(kLargeCount);
    // IDs 1 to 50000 inside a 500 m square of the 10 km site: some hundred
    // points join the list.
    const char* range = "1-50000";
    const double northMin = 5000.0, northMax = 5500.0, eastMin = 1000.0, eastMax = 1500.0;
    CFindPointDlg dialog;
    double dialogSeconds = 0.0, bareSeconds = 0.0;
    int found = 0, bare = 0;
    for (auto _ : state) {
        dialog.SetSearchTarget(CFindPointDlg::FindTargetStakingList, nullptr, 1);
        UiQueueIdleAction([&] {
            dialog.GetDlgItem(CFindPointDlg::IDC_RANGE)->SetWindowText(range);
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", northMin);
            dialog.GetDlgItem(CFindPointDlg::IDC_FIRST_MIN)->SetWindowText(text);
            std::snprintf(text, sizeof text, "%.1f", northMax);
            dialog.GetDlgItem(CFindPointDlg::IDC_FIRST_MAX)->SetWindowText(text);
            std::snprintf(text, sizeof text, "%.1f", eastMin);
            dialog.GetDlgItem(CFindPointDlg::IDC_SECOND_MIN)->SetWindowText(text);
            std::snprintf(text, sizeof text, "%.1f", eastMax);
            dialog.GetDlgItem(CFindPointDlg::IDC_SECOND_MAX)->SetWindowText(text);
            dialog.GetButton1()->SendMessage(BM_CLICK);
        });
        // The bare scan first: the dialog puts what it finds in the list.
        auto start = std::chrono::steady_clock::now();
        cogo_range_parse(0, range);
        bare = 0;
        for (const auto& entry : project.points->GetPointMap()) {
            const CCgPoint* point = entry.second;
            if (point != nullptr && point->GetStakeOrder() == 0 && cogo_range_contains(point->GetName()) != 0
                && point->GetY() >= northMin && point->GetY() <= northMax && point->GetX() >= eastMin
                && point->GetX() <= eastMax)
                ++bare;
        }
        bareSeconds += SecondsSince(start);

        start = std::chrono::steady_clock::now();
        dialog.DoModal();
        dialogSeconds += SecondsSince(start);
        found = dialog.GetFoundCount();

        // The next run starts from the same project: the found points leave
        // the list again (in memory; the table is written by the next run).
        state.PauseTiming();
        for (const auto& entry : project.points->GetPointMap())
            if (entry.second != nullptr && entry.second->GetStakeOrder() != 0) {
                entry.second->SetStakeOrder(0);
                entry.second->SetRole(1);
            }
        state.ResumeTiming();
    }
    if (found == 0 || found != bare)
        state.SkipWithError("the dialog and the bare scan found different points");
    state.counters["found"] = found;
    state.counters["dialog_s"] = dialogSeconds / static_cast<double>(state.iterations());
    state.counters["bare_s"] = bareSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = bareSeconds > 0.0 ? dialogSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_FindPointRecords100k)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
