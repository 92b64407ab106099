// Loading a large settings file (cogo_ini_open_read, cogo_ini_load_all and
// freeing it again) against reading the same file's lines with fgets, run in
// the same process. Three files of about 10 MB: 250,000 keys in one section,
// 131,072 sections of two keys each, and 520,000 sections of one key each.
//
// Each load is paired with a line read run just before it; "vs_baseline" is
// the median of the pairs' ratios (a shared machine's speed drifts over
// seconds, and a pair sees the same speed). The goal: a 10 MB file loads in
// well under a second.
#include "foundation/cogo_ini.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Files {
    Files()
    {
        folder = "/tmp/kw-ini-bench-" + std::to_string(::getpid());
        std::string command = "mkdir -p " + folder;
        if (std::system(command.c_str()) != 0)
            std::abort();
        keys = folder + "/keys.ini";
        FILE* out = std::fopen(keys.c_str(), "wb");
        std::fputs("[Settings]\r\n", out);
        for (int i = 0; i < 250000; ++i)
            std::fprintf(out, "Key%07d=value of the key number %d\r\n", i, i);
        std::fclose(out);
        sections = folder + "/sections.ini";
        out = std::fopen(sections.c_str(), "wb");
        for (int i = 0; i < 131072; ++i)
            std::fprintf(out, "[Receiver profile %06d]\r\nPort=COM%d\r\nBaud rate=%d\r\n\r\n", i, i % 9,
                9600 * (1 + i % 12));
        std::fclose(out);
        oneKeySections = folder + "/one_key_sections.ini";
        out = std::fopen(oneKeySections.c_str(), "wb");
        for (int i = 0; i < 520000; ++i)
            std::fprintf(out, "[Point %06d]\r\nCode=%d\r\n", i, i % 97);
        std::fclose(out);
    }
    ~Files()
    {
        std::string command = "rm -rf " + folder;
        if (std::system(command.c_str()) != 0) { }
    }
    std::string folder;
    std::string keys;
    std::string sections;
    std::string oneKeySections;
};

Files& TheFiles()
{
    static Files files;
    return files;
}

double ReadLinesSeconds(const std::string& path)
{
    auto start = std::chrono::steady_clock::now();
    FILE* file = std::fopen(path.c_str(), "rb");
    char line[2000];
    size_t count = 0;
    while (std::fgets(line, sizeof line, file) != nullptr)
        ++count;
    std::fclose(file);
    benchmark::DoNotOptimize(count);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LoadPaired(benchmark::State& state, const std::string& path, const char* section, const char* key)
{
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        // Read twice, the second counted: the first pays for the memory that
        // freeing the last load handed back (the allocator tidies it on the
        // next request).
        ReadLinesSeconds(path);
        const double baseline = ReadLinesSeconds(path);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        cogo_ini_set_file(path.c_str());
        if (cogo_ini_open_read() != 1 || cogo_ini_load_all() != 1)
            state.SkipWithError("load failed");
        cogo_ini_close();
        const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ratios.push_back(run / baseline);
        state.PauseTiming();
        if (cogo_ini_get(section, key)[0] == '\0')
            state.SkipWithError("a key is missing");
        cogo_ini_free(); // outside the timing
        state.ResumeTiming();
    }
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
}

void BM_ReadLinesBaselineKeys(benchmark::State& state)
{
    for (auto _ : state)
        ReadLinesSeconds(TheFiles().keys);
}
BENCHMARK(BM_ReadLinesBaselineKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadManyKeys(benchmark::State& state)
{
    LoadPaired(state, TheFiles().keys, "settings", "Key0249999");
}
BENCHMARK(BM_LoadManyKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadLinesBaselineSections(benchmark::State& state)
{
    for (auto _ : state)
        ReadLinesSeconds(TheFiles().sections);
}
BENCHMARK(BM_ReadLinesBaselineSections)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadManySections(benchmark::State& state)
{
    LoadPaired(state, TheFiles().sections, "RECEIVER PROFILE 131071", "Baud rate");
}
BENCHMARK(BM_LoadManySections)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadLinesBaselineOneKeySections(benchmark::State& state)
{
    for (auto _ : state)
        ReadLinesSeconds(TheFiles().oneKeySections);
}
BENCHMARK(BM_ReadLinesBaselineOneKeySections)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadManyOneKeySections(benchmark::State& state)
{
    LoadPaired(state, TheFiles().oneKeySections, "POINT 519999", "Code");
}
BENCHMARK(BM_LoadManyOneKeySections)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
