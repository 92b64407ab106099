// The file viewer on a cut sheet of 100,000 lines (the offset stake layout,
// about 6 MB), read into its table the way the viewer reads it (read, split
// into fields, empty fields made blank, and, in the second case, every
// number written with two decimals), against a bare line split of the same
// file in the same run: read it and cut it at line ends and commas into
// strings ("vs_line_split", the median of the pairs' ratios). The goal:
// within 3 times the split.
#include "exchange/FileViewerText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct ViewerReport {
    std::string path;
    size_t lines = 0;
    ViewerReport()
    {
        char pattern[] = "/tmp/kw-viewer-bench-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0)
            ::close(fd);
        path = pattern;
        std::string text = "Station,Offset,Offset Length,Cut(-)/Fill(+),Elevation,Grade,Description\r\n";
        lines = 100000;
        char line[160];
        for (size_t i = 1; i < lines; ++i) {
            std::snprintf(line, sizeof line, "%.4f,%s,%.4f,%.4f,%.4f,%.4f,%s\r\n", 100.0 + i * 0.5,
                i % 2 ? "Left" : "Right", 3.5 + (i % 7), (i % 13) * 0.0123 - 0.07, 100.0 + (i % 97) * 0.01,
                100.05 + (i % 89) * 0.01, i % 5 ? "EDGE" : "");
            text += line;
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    ~ViewerReport() { std::remove(path.c_str()); }
};

const ViewerReport& Report()
{
    static const ViewerReport report;
    return report;
}

// The baseline: the file read whole and cut into lines and fields.
size_t BareLineSplit(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<std::vector<std::string>> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end > pos && text[end - 1] == '\r' ? end - 1 : end;
        std::vector<std::string>& row = rows.emplace_back();
        size_t field = pos;
        for (;;) {
            size_t comma = text.find(',', field);
            if (comma == std::string::npos || comma > stop) {
                row.emplace_back(text, field, stop - field);
                break;
            }
            row.emplace_back(text, field, comma - field);
            field = comma + 1;
        }
        pos = end + 1;
    }
    return rows.size();
}

void ViewerAgainstSplit(benchmark::State& state, int decimals)
{
    const ViewerReport& report = Report();
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const size_t split = BareLineSplit(report.path);
        const double splitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        FileViewerTable table;
        const FileViewerError error = FileViewerReadTable(report.path.c_str(), ',', decimals, table);
        const double viewerSeconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (error != FileViewerError::None || table.rows.size() != report.lines || split != report.lines
            || table.columnCount != 7)
            state.SkipWithError("the report was not read whole");
        ratios.push_back(viewerSeconds / splitSeconds);
        benchmark::DoNotOptimize(table);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        state.counters["vs_line_split"] = ratios[ratios.size() / 2];
}

void BM_ViewerReportAsWritten(benchmark::State& state) { ViewerAgainstSplit(state, -1); }
void BM_ViewerReportTwoDecimals(benchmark::State& state) { ViewerAgainstSplit(state, 2); }
BENCHMARK(BM_ViewerReportAsWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerReportTwoDecimals)->Unit(benchmark::kMillisecond);

} // namespace
