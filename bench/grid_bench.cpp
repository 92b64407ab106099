// The grid control over point-list sized data: painting one screen of a
// 100,000-row virtual grid (the owner's callback answers each visible
// cell), scrolling to the end and painting again, and sorting 100,000 stored
// rows by a point-ID column with the program's numeric comparator.
//
// Baselines in the same process: a paint of a 20-row grid of the same
// shape (a screen of a 100,000-row grid should cost the same, since rows
// off screen are never touched), and std::stable_sort of the same 100,000
// IDs as std::string in their own order, run just before each grid sort
// (BM_SortPointIds_100k prints the median of the pairs' ratios as
// "vs_baseline"). The grid's sort with the text comparison and a
// std::stable_sort through the grid's cells with that same comparison show
// what the sort itself costs apart from the comparator.
//
// Goal: the point-ID sort (BM_SortPointIds_100k) within 3 times the
// standard library's stable sort of the same keys; measured 1.5-1.7 times
// in three runs at a load average of 22 on 8 cores. The grid reads each
// row's ID once into a key laid side by side with the others (the keys
// CompareGridNumbers carries), so that a comparison parses nothing and
// earlier sorts (which leave the rows scattered in memory) cost nothing in
// cache misses.

#include "GridBenchSupport.h"

#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "ui/GridExtensions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 6;

BOOL CALLBACK PointCallback(GV_DISPINFO* info, LPARAM)
{
    int row = info->item.row;
    int col = info->item.col;
    if (row == 0)
        info->item.strText.Format("Column %d", col);
    else if (col == 0)
        info->item.strText.Format("%d", row);
    else
        info->item.strText.Format("%d.%03d", 5000 + row * 3 + col, (row * 7 + col) % 1000);
    info->item.nState |= GVIS_READONLY;
    if (!(info->item.nState & GVIS_FIXED))
        info->item.crBkClr = (row % 2) ? RGB(0xF0, 0xF0, 0xF0) : RGB(0xFF, 0xFF, 0xFF);
    return TRUE;
}

struct Screen {
    CWnd host;
    CGridCtrl grid;
    explicit Screen(int rows)
    {
        UiUseHeadless(1024, 768);
        host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Bench", WS_POPUP | WS_VISIBLE,
            CRect(0, 0, 800, 600), nullptr, 0);
        grid.Create(CRect(0, 0, 800, 600), &host, 1150);
        grid.SetVirtualMode(TRUE);
        grid.SetCallbackFunc(&PointCallback, 0);
        grid.SetColumnCount(kCols);
        grid.SetRowCount(rows + 1);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetListMode(TRUE);
        for (int c = 0; c < kCols; ++c)
            grid.SetColumnWidth(c, 120);
        UiPumpUntilIdle();
    }
    ~Screen()
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
};

void PaintScreen(benchmark::State& state, int rows)
{
    Screen screen(rows);
    CClientDC dc(&screen.grid);
    for (auto _ : state) {
        screen.grid.OnDraw(&dc);
        benchmark::ClobberMemory();
    }
    state.counters["cells_asked"] = static_cast<double>(screen.grid.GetCallbackCount()) / state.iterations();
    ExpectCellsAsked(state, screen.grid);
}

void BM_PaintVirtualScreen_100k(benchmark::State& state)
{
    PaintScreen(state, kRows);
}
BENCHMARK(BM_PaintVirtualScreen_100k)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PaintVirtualScreen_20(benchmark::State& state)
{
    PaintScreen(state, 20);
}
BENCHMARK(BM_Baseline_PaintVirtualScreen_20)->Unit(benchmark::kMicrosecond);

void BM_ScrollToEndAndPaint_100k(benchmark::State& state)
{
    Screen screen(kRows);
    screen.grid.SetFocus();
    CClientDC dc(&screen.grid);
    bool end = false;
    for (auto _ : state) {
        screen.grid.SendMessage(WM_VSCROLL, end ? SB_TOP : SB_BOTTOM, 0);
        end = !end;
        screen.grid.OnDraw(&dc);
    }
    ExpectCellsAsked(state, screen.grid);
}
BENCHMARK(BM_ScrollToEndAndPaint_100k)->Unit(benchmark::kMicrosecond);

std::vector<std::string> PointIds()
{
    // Mostly numeric IDs in shuffled order, some with letters or leading
    // zeros, as a surveyor's point list has.
    std::vector<std::string> ids;
    ids.reserve(kRows);
    unsigned s = 12345;
    for (int i = 0; i < kRows; ++i) {
        s = s * 1103515245u + 12345u;
        unsigned v = (s >> 8) % 200000;
        char buf[32];
        if (v % 10 == 0)
            std::snprintf(buf, sizeof buf, "CP%u", v);
        else if (v % 17 == 0)
            std::snprintf(buf, sizeof buf, "0%u", v);
        else
            std::snprintf(buf, sizeof buf, "%u", v);
        ids.emplace_back(buf);
    }
    return ids;
}

// The bare baseline the goal names: std::stable_sort of the same texts as
// std::string in their own order.
double StableSortStringsSeconds(const std::vector<std::string>& ids)
{
    std::vector<std::string> copy = ids;
    const auto start = std::chrono::steady_clock::now();
    std::stable_sort(copy.begin(), copy.end());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(copy.data());
    return seconds;
}

// Each grid sort is paired with the bare sort run just before it;
// "vs_baseline" is the median of the pairs' ratios.
void BM_SortPointIds_100k(benchmark::State& state)
{
    std::vector<std::string> ids = PointIds();
    CGridCtrl grid(kRows + 1, 2, 1, 0);
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i)
            grid.SetItemText(i + 1, 0, ids[static_cast<size_t>(i)].c_str());
        const double baseline = StableSortStringsSeconds(ids);
        const auto start = std::chrono::steady_clock::now();
        grid.SortItems(&CompareGridNumbers, 0, TRUE);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / baseline);
    }
    // The sort did its work: the IDs stand in the comparator's order.
    for (int row = 2; row <= kRows; ++row)
        if (CompareGridNumbers(reinterpret_cast<LPARAM>(grid.GetCell(row - 1, 0)),
                reinterpret_cast<LPARAM>(grid.GetCell(row, 0)), 0)
            > 0) {
            state.SkipWithError("the rows are not in point-ID order");
            return;
        }
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_SortPointIds_100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The grid's sort with the plain text comparison, to set against the
// standard library's sort of the same texts below.
void BM_SortPointIdsAsText_100k(benchmark::State& state)
{
    std::vector<std::string> ids = PointIds();
    CGridCtrl grid(kRows + 1, 2, 1, 0);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kRows; ++i)
            grid.SetItemText(i + 1, 0, ids[static_cast<size_t>(i)].c_str());
        state.ResumeTiming();
        grid.SortItems(&CompareGridText, 0, TRUE);
    }
}
BENCHMARK(BM_SortPointIdsAsText_100k)->Unit(benchmark::kMillisecond);

void BM_Baseline_StableSortStrings_100k(benchmark::State& state)
{
    std::vector<std::string> ids = PointIds();
    // The same comparison through CGridCell, so only the sort differs.
    std::vector<CGridCell> cells(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        cells[i].SetText(ids[i].c_str());
    std::vector<const CGridCell*> rows(cells.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < cells.size(); ++i)
            rows[i] = &cells[i];
        state.ResumeTiming();
        // Safe for std::stable_sort: plain text order is a strict weak ordering.
        std::stable_sort(rows.begin(), rows.end(), [](const CGridCell* a, const CGridCell* b) {
            return CompareGridText(reinterpret_cast<LPARAM>(a), reinterpret_cast<LPARAM>(b), 0) < 0;
        });
    }
}
BENCHMARK(BM_Baseline_StableSortStrings_100k)->Unit(benchmark::kMillisecond);

} // namespace
