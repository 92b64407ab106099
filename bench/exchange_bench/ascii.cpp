// ASCII coordinate files at scale: importing 1,000,000 points (Standard
// layout, comma) into a project's points, and exporting 1,000,000 points.
//
// The import is timed in the same run against two baselines: a plain C++
// read of the same rows (getline, strtod) into records, and storing those
// records straight through the point database's StorePoint (storing
// alone), and the import's own reading and parsing is timed without
// storing. Goals: the import within 2x the plain read ("vs_plain");
// reading and parsing under half the store's time, parse / store < 0.5
// ("parse_share", never negative: both are times of their own). Each part
// runs twice per iteration and the second run counts, so that no part
// alone pays for a cold heap.
// The export is timed against a bare formatted write of the same lines to a
// plain file ("vs_bare").
//
// The import with "Write SP record to raw file" on (the dialog's default)
// is timed against the same import without raw records: 100,000 points,
// goal within 2x ("vs_without").
//
// The points live in the point database's own in-memory collection: the
// comparison is of the file's handling against the store, not of the disk.
//
// Measured, runs alternated with the code before at a load of 2-3: the
// import 0.57-1.05 s against 1.53-1.89 s, "vs_plain" 1.17, 1.69, 2.03
// against 3.15, 4.53, 3.66 (the plain read itself moves between 0.34 and
// 0.52 s from run to run). What the import still spends is mostly the
// kernel's fresh pages for a million points and the name index's memory.
// A prefetch hint for the index made no difference (it is dropped where
// the address misses the address cache); plain loads of a batch's index
// places, one after the other, do overlap. A thread of the point pool's
// own that faulted the next slab's pages in ahead took the page faults
// off the import's thread but made it no faster: the slabs' mapping and
// unmapping then flush the importing thread's address cache as well.
// The suite's smoke run (SmokeRun.h) uses 20,000 points: a million in and
// out take minutes, and 20,000 show the same faults.
#include "AsciiBenchSupport.h"

#include "exchange/AsciiCoordinateFile.h"
#include "exchange/CExportCoordsDlg.h"
#include "exchange/CImportCoordsDlg.h"
#include "foundation/cogo_point.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int AsciiPointCount()
{
    static const int count = kwbench::FullOrSmoke(1000000, 20000);
    return count;
}

// An application with lettered IDs allowed, quiet boxes and a folder in
// /tmp that holds the files.
struct AsciiProject {
    AsciiProject()
    {
        char pattern[] = "/tmp/kw-ascii-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        folder += "/";
        AttachResourceTable();
        app.SetAppDirectory(CString(folder.c_str()));
        app.SetProjectFolder(CString(folder.c_str()));
        app.SetAlphanumericIds(1);
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDNO; });
        Fresh();
    }
    ~AsciiProject()
    {
        app.SetPointDatabase(nullptr);
        database.reset();
        std::string command = "rm -rf '" + folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    void Fresh()
    {
        app.SetPointDatabase(nullptr);
        database = std::make_unique<CPointDatabase>();
        app.SetPointDatabase(database.get());
    }
    std::string folder;
    CKestrelwickApp app;
    std::unique_ptr<CPointDatabase> database;
};

// The same file for every run.
const std::string& ImportFile(AsciiProject& project)
{
    static std::string path;
    if (path.empty()) {
        path = project.folder + "import.csv";
        WriteAsciiBenchFile(path, AsciiPointCount());
    }
    return path;
}

void BM_AsciiImport(benchmark::State& state)
{
    AsciiProject project;
    const std::string& path = ImportFile(project);
    const int count = AsciiPointCount();
    double plain = 0, parse = 0, store = 0, import = 0;
    for (auto _ : state) {
        // Each part runs twice and the second run counts, so that none of
        // them is the one that meets a cold heap (which made the import
        // come out faster than its own store).
        std::vector<cogo_point_rec> records;
        size_t read = 0, parsed = 0;
        int stored = 0, imported = 0;
        double plainRun = 0, parseRun = 0, storeRun = 0, importRun = 0;
        for (int round = 0; round < 2; ++round) {
            // The plain read: getline and strtod.
            auto start = std::chrono::steady_clock::now();
            read = PlainAsciiRead(path, records);
            plainRun = SecondsSince(start);

            // The import's own reading and parsing, storing nothing.
            start = std::chrono::steady_clock::now();
            AsciiLineReader reader;
            AsciiCoordinateFormat format;
            AsciiCoordinateLine line;
            std::string text;
            parsed = 0;
            if (reader.Open(CString(path.c_str())))
                while (reader.Next(text)) {
                    ParseAsciiCoordinateLine(text, format, line);
                    parsed += line.bad ? 0 : 1;
                }
            parseRun = SecondsSince(start);

            // Storing alone: the records read plainly.
            project.Fresh();
            start = std::chrono::steady_clock::now();
            stored = 0;
            for (cogo_point_rec& record : records)
                stored += project.database->StorePoint(&record, 0, 0, 6, 1, 0, 0, 0, 0, 0);
            storeRun = SecondsSince(start);

            // The import: reading, parsing and storing.
            project.Fresh();
            start = std::chrono::steady_clock::now();
            CImportCoordsDlg dialog;
            dialog.SetInputPath(CString(path.c_str()));
            dialog.SetWriteRawRecords(0);
            imported = dialog.ReadCoordinateFile();
            importRun = SecondsSince(start);
        }
        plain += plainRun;
        parse += parseRun;
        store += storeRun;
        import += importRun;
        if (read != static_cast<size_t>(count) || parsed != static_cast<size_t>(count) || stored != count || imported != count
            || project.database->GetPointCount() != count) {
            state.SkipWithError("not every point was stored");
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["plain_read_s"] = plain / runs;
    state.counters["store_s"] = store / runs;
    state.counters["import_s"] = import / runs;
    state.counters["parse_s"] = parse / runs;
    state.counters["vs_plain"] = plain > 0 ? import / plain : 0;
    // What the import's reading and parsing cost against storing, each
    // timed on its own (the difference import - store came out negative
    // whenever the import's store ran faster than the store of records
    // held in a vector of a million).
    state.counters["parse_share"] = store > 0 ? parse / store : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_AsciiImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The raw-record import's file: 100,000 points (5,000 in the smoke run).
int RawImportPointCount()
{
    return kwbench::FullOrSmoke(100000, 5000);
}

void BM_AsciiImportWithRawRecords(benchmark::State& state)
{
    AsciiProject project;
    const int count = RawImportPointCount();
    const std::string path = project.folder + "raw-import.csv";
    WriteAsciiBenchFile(path, count);
    const std::string rawPath = project.folder + "bench.raw";
    CRawFile* raw = project.app.GetRawFile();
    double without = 0, with = 0;
    for (auto _ : state) {
        int imported[2] = { 0, 0 };
        for (int writeRaw : { 0, 1 }) {
            project.Fresh();
            std::remove(rawPath.c_str());
            if (!raw->OpenAndProcess(CString(rawPath.c_str()), CRawFile::kModeScan)) {
                state.SkipWithError("the raw file cannot be made");
                return;
            }
            raw->Close();
            const auto start = std::chrono::steady_clock::now();
            CImportCoordsDlg dialog;
            dialog.SetInputPath(CString(path.c_str()));
            dialog.SetWriteRawRecords(writeRaw);
            imported[writeRaw] = dialog.ReadCoordinateFile();
            (writeRaw == 1 ? with : without) += SecondsSince(start);
        }
        // Every point stored, and with raw records every one recorded.
        std::FILE* file = std::fopen(rawPath.c_str(), "rb");
        long records = 0;
        char line[1100];
        while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr)
            records += std::strncmp(line, "SP,", 3) == 0;
        if (file != nullptr)
            std::fclose(file);
        if (imported[0] != count || imported[1] != count || records != count) {
            state.SkipWithError("not every point was stored and recorded");
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["without_s"] = without / runs;
    state.counters["with_raw_s"] = with / runs;
    state.counters["vs_without"] = without > 0 ? with / without : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_AsciiImportWithRawRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_AsciiExport(benchmark::State& state)
{
    AsciiProject project;
    const int count = AsciiPointCount();
    for (int i = 0; i < count; ++i) {
        cogo_point_rec record = AsciiBenchRecord(i);
        project.database->StorePoint(&record, 0, 0, 6, 1, 0, 0, 0, 0, 0);
    }
    const std::string path = project.folder + "export.csv";
    const std::string barePath = project.folder + "bare.csv";
    double bare = 0, exported = 0;
    for (auto _ : state) {
        // The same lines formatted and written plainly.
        auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(barePath.c_str(), "wb");
        for (int i = 0; file != nullptr && i < count; ++i) {
            const cogo_point_rec record = AsciiBenchRecord(i);
            if (record.note[0] != '\0')
                std::fprintf(file, "%s,%.3f,%.3f,%.3f,%s:%s\r\n", record.id, record.north, record.east,
                    record.elevation, record.code, record.note);
            else
                std::fprintf(file, "%s,%.3f,%.3f,%.3f,%s\r\n", record.id, record.north, record.east,
                    record.elevation, record.code);
        }
        if (file != nullptr) {
            std::fflush(file);
            ::fsync(::fileno(file));
            std::fclose(file);
        }
        bare += SecondsSince(start);

        start = std::chrono::steady_clock::now();
        CExportCoordsDlg dialog;
        dialog.SetOutputPath(CString(path.c_str()));
        const int written = dialog.WriteCoordinateFile();
        exported += SecondsSince(start);
        if (written != count) {
            state.SkipWithError("not every point was written");
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["bare_s"] = bare / runs;
    state.counters["export_s"] = exported / runs;
    state.counters["vs_bare"] = bare > 0 ? exported / bare : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_AsciiExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
