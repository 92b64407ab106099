// The surface library's start (message file, "lf.qcf" and the colour list
// read and built into their tables) against reading the three files' bytes
// in the same run, and one setter's rewrite of "lf.qcf" (written to a
// temporary file, synced and renamed) against writing and syncing the same
// bytes in place. Goals: the start under 20 ms, the rewrite under 10 ms.
//
// Each measured run is paired with a baseline run just before it;
// "vs_baseline" is the median of the pairs' ratios.
#include "platform/base/FileIo.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct SupportFolder {
    SupportFolder()
    {
        folder = "/tmp/kw-surface-bench-" + std::to_string(::getpid());
        if (std::system(("mkdir -p " + folder).c_str()) != 0)
            std::abort();
        for (const lf_support_file& file : lf_support_files())
            WriteFileAtomic(CString((folder + "/" + file.name).c_str()), std::string(file.bytes, file.size));
        cad_set_support_folder(folder.c_str());
    }
    ~SupportFolder()
    {
        if (std::system(("rm -rf " + folder).c_str()) != 0) { }
    }
    std::string folder;
};

SupportFolder& TheFolder()
{
    static SupportFolder folder;
    return folder;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ReadThreeFilesSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    size_t total = 0;
    for (const char* name : { "/msgfile.qlb", "/lf.qcf", "/stdlf.cls" }) {
        std::string bytes;
        ReadWholeFile(CString((TheFolder().folder + name).c_str()), bytes);
        total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
    return Seconds(start);
}

double WriteInPlaceSeconds(const std::string& path, const std::string& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::write(fd, bytes.data(), bytes.size()) < 0) { }
        ::fsync(fd);
        ::close(fd);
    }
    return Seconds(start);
}

void Median(benchmark::State& state, std::vector<double>& ratios)
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
}

void BM_ReadSupportFilesBaseline(benchmark::State& state)
{
    TheFolder();
    for (auto _ : state)
        ReadThreeFilesSeconds();
}
BENCHMARK(BM_ReadSupportFilesBaseline)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LibraryStart(benchmark::State& state)
{
    TheFolder();
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double baseline = ReadThreeFilesSeconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (lf_start() != 1 || lf_opt.cmapfile[0] == '\0')
            state.SkipWithError("the library did not start with its colour list");
        ratios.push_back(Seconds(start) / baseline);
    }
    Median(state, ratios);
}
BENCHMARK(BM_LibraryStart)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SettingRewrite(benchmark::State& state)
{
    TheFolder();
    if (lf_start() != 1)
        state.SkipWithError("the library did not start");
    const std::string path = lf_state.lf_config_path;
    std::string bytes;
    ReadWholeFile(CString(path.c_str()), bytes);
    const std::string plain = TheFolder().folder + "/plain.qcf";
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double baseline = WriteInPlaceSeconds(plain, bytes);
        lf_opt.interval = lf_opt.interval == 2.5 ? 5 : 2.5;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (lf_settings_write(path.c_str()) != 0)
            state.SkipWithError("the rewrite failed");
        ratios.push_back(Seconds(start) / baseline);
    }
    Median(state, ratios);
}
BENCHMARK(BM_SettingRewrite)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
