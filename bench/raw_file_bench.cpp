// Raw file processing (mode 1, the scan at project open) of a raw file of
// 1,000,000 records, plain and enciphered, against the baseline of reading
// the same plain file's lines in the same program. The goal is a scan
// within 3 times the plain line read; each benchmark reports its time as a
// multiple of the baseline ("x_line_read"). The enciphered scan also has
// the cost of deciphering alone beside it, which bounds it from below.
#include "foundation/Blowfish.h"
#include "foundation/UnitsSettings.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 1000000;

// One program run's project with the two raw files.
struct Project {
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    CKestrelwickDoc document;
    std::string folder;
    CString plain;
    CString enciphered;

    Project()
    {
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        document.SetProjectName("BENCH");
        app->SetProjectDoc(&document);
        char pattern[] = "/tmp/kw-raw-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        plain = CString((folder + "/bench.raw").c_str());
        enciphered = CString((folder + "/bench.rae").c_str());

        // A field day's mix: setups, side shots, stored points, time
        // stamps, height changes and notes.
        CStringArray lines;
        CString line;
        for (int i = 0; i < kRecords; ++i) {
            int station = i / 1000;
            switch (i % 1000 == 0 ? -1 : i % 10) {
            case -1:
                line.Format("BK,OP%d,BP%d,BS%d.30000,BC0.00000", station, station + 1, i % 360);
                break;
            case 0:
                line.Format("LS,HI1.%03d,HR1.800", i % 1000);
                break;
            case 1:
                line = "JB,NMBENCH,DT11-14-2023,TM22:13:20";
                break;
            case 2:
                line.Format("SP,PN%d,N %.4f,E %.4f,EL%.4f,--CP", 100000 + i, 5000.0 + i * 0.001,
                    1000.0 + i * 0.002, 100.0 + (i % 97) * 0.01);
                break;
            case 3:
                line.Format("--Note %d: crew changed the prism", i);
                break;
            default:
                line.Format("SS,OP%d,FP%d,AR%d.%02d%02d0,ZE%d.%02d000,SD%.4f,--TREE", station, 100000 + i,
                    i % 360, i % 60, (i / 7) % 60, 85 + i % 10, i % 60, 10.0 + (i % 5000) * 0.01);
                break;
            }
            lines.Add(line);
        }
        for (bool cipher : { false, true }) {
            CRawFile* raw = app->GetRawFile();
            raw->SetEncrypted(cipher ? 1 : 0);
            raw->OpenAndProcess(cipher ? enciphered : plain, 1);
            raw->RewriteWithBackup(&lines);
        }
    }

    ~Project()
    {
        app.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

Project& TheProject()
{
    static Project project;
    return project;
}

double g_baseline = 0.0;

void ReportAgainstBaseline(benchmark::State& state, double seconds)
{
    state.SetItemsProcessed(state.iterations() * kRecords);
    if (g_baseline > 0.0)
        state.counters["x_line_read"] = seconds / g_baseline;
}

void BM_ReadLinesPlain(benchmark::State& state)
{
    Project& project = TheProject();
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(project.plain, "rb");
        char buffer[1024];
        long lines = 0;
        while (std::fgets(buffer, sizeof buffer, file) != nullptr)
            ++lines;
        std::fclose(file);
        benchmark::DoNotOptimize(lines);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_baseline = total / static_cast<double>(state.iterations());
    ReportAgainstBaseline(state, g_baseline);
}

void Scan(benchmark::State& state, bool enciphered)
{
    Project& project = TheProject();
    CRawFile* raw = project.app->GetRawFile();
    raw->SetEncrypted(enciphered ? 1 : 0);
    raw->OpenAndProcess(enciphered ? project.enciphered : project.plain, 1);
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int result = raw->Process(CRawFile::kModeScan, CString(), 1);
        benchmark::DoNotOptimize(result);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (raw->GetSkippedCount() != 0)
        state.SkipWithError("records were skipped");
    ReportAgainstBaseline(state, total / static_cast<double>(state.iterations()));
}

// What deciphering alone costs: every unit of the enciphered file, read
// from memory and deciphered, nothing else. The enciphered scan cannot go
// below this.
void BM_DecipherUnitsOnly(benchmark::State& state)
{
    Project& project = TheProject();
    std::string bytes;
    ReadWholeFile(project.enciphered, bytes);
    const char* key = CRawFile::kDefaultCipherKey;
    CBlowfish cipher(reinterpret_cast<const unsigned char*>(key), std::strlen(key));
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        unsigned char block[1024];
        size_t at = 0;
        long units = 0;
        while (at + 2 <= bytes.size()) {
            size_t length
                = static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
            std::memcpy(block, bytes.data() + at + 2, length);
            cipher.Decrypt(block, length);
            benchmark::DoNotOptimize(block);
            at += 2 + length;
            ++units;
        }
        benchmark::DoNotOptimize(units);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportAgainstBaseline(state, total / static_cast<double>(state.iterations()));
}

void BM_ProcessScanPlain(benchmark::State& state)
{
    Scan(state, false);
}
void BM_ProcessScanEnciphered(benchmark::State& state)
{
    Scan(state, true);
}

} // namespace

BENCHMARK(BM_ReadLinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessScanPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherUnitsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessScanEnciphered)->Unit(benchmark::kMillisecond);
