// The point table with 100,000 points: making it, opening it again (the
// index is built in memory on every open), reading every record in ID order
// and seeking random IDs. The baseline is shapelib's DBF reader reading the
// same file in record order in this process.
//
// Goals: the open and the ordered read together (the open builds the
// index) within 1.5 times shapelib's read of every field of every record
// (the counter "vs_shapelib" of BM_OpenAndReadInNameTagOrder), and an open
// under 0.5 s; BM_FirstOpenAndReadInFreshProcess measures both as a user
// meets them, the first open of a fresh process against shapelib's first
// read in another ("vs_shapelib", "open_ms"). Measured 0.7-1.4 times on a
// loaded machine (medians about 1.0), the open 40-60 ms: the open reads the
// file a megabyte at a time, sorts the index on the eight bytes where the
// keys differ, and takes the sort as its own check; a walk steps on from
// where it stands; fixed-decimal numbers are read without strtod.
//
// A table written by another program (IDs left-aligned, 500,000 points):
// its first open rewrites the IDs right-aligned; goal within 1.5 times an
// open of the same table once repaired (the counter "vs_repaired" of
// BM_FirstOpenOfForeign500k). Each open includes reading every record into
// a point in ID order, as a project load does.
//
// A whole project load (points_bench, BM_LoadProject100k) costs more than
// this table's open and read: each record becomes a point object (its
// texts and rare fields), goes into the ID map, gets its feature code and
// a handle, and has its marker drawn into the map's scene; the table's part
// is the open and read measured here.
#include "FreshProcess.h"

#include "model/CCgPoint.h"
#include "model/CPointTable.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPoints = 100000;

struct Setup {
    Setup()
    {
        char pattern[] = "/tmp/kw-dbf-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        path = folder + "/bench.dbf";
        std::mt19937 random(12345);
        for (int i = 1; i <= kPoints; ++i)
            ids.push_back(std::to_string(i));
        // Appended in shuffled order, so that the ID order is not the
        // record order.
        appendOrder = ids;
        std::shuffle(appendOrder.begin(), appendOrder.end(), random);
        seekOrder = ids;
        std::shuffle(seekOrder.begin(), seekOrder.end(), random);
    }
    ~Setup()
    {
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
    CKestrelwickApp app;
    std::string folder;
    std::string path;
    std::vector<std::string> ids;
    std::vector<std::string> appendOrder;
    std::vector<std::string> seekOrder;
    double shapelibSeconds = 0.0;
};

Setup& Bench()
{
    static Setup setup;
    return setup;
}

// Writes the table through the engine (the program's import path with the
// per-point flush switched off: one sync at the end).
void MakeTable(Code4& cb, const std::string& path, const std::vector<std::string>& ids)
{
    ::unlink(path.c_str());
    cb.errOpen = cb.errCreate = 0;
    cb.errOff = 1;
    cb.safety = 0;
    cb.fileFlush = 0;
    cb.accessMode = OPEN4DENY_NONE;
    TAG4INFO tags[]
        = { { "NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    Data4 data;
    if (data.create(cb, path.c_str(), CPointTable::Fields(), tags) != r4success) {
        std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), cb.errorText().c_str());
        std::exit(1);
    }
    Field4 name(data, "NAME"), north(data, "NORTH"), east(data, "EAST"), elevation(data, "ELEVATION"),
        code(data, "CODE"), state(data, "STATE"), geometry(data, "PNTGEO"), stamp(data, "TIMESTAMP"),
        role(data, "ROLE"), note(data, "NOTE");
    char text[40];
    for (size_t i = 0; i < ids.size(); ++i) {
        data.appendStart();
        std::snprintf(text, sizeof text, "%32s", ids[i].c_str());
        name.assign(text);
        north.assignDouble(5000000.0 + static_cast<double>(i) * 0.731);
        east.assignDouble(300000.0 + static_cast<double>(i % 977) * 1.25);
        elevation.assignDouble(100.0 + static_cast<double>(i % 311) * 0.01);
        code.assign(i % 3 == 0 ? "FENCE" : "TREE");
        state.assignLong(3);
        geometry.assignLong(1);
        stamp.assign("2024-05-06T14:03:09");
        role.assignLong(1);
        note.assign(i % 10 == 0 ? "checked" : "");
        data.append();
    }
    data.flush();
    data.close();
    cb.safety = 1;
}

void EnsureTable()
{
    Setup& s = Bench();
    if (::access(s.path.c_str(), F_OK) != 0)
        MakeTable(s.app.GetDbfContext()->GetCode4(), s.path, s.appendOrder);
}

// shapelib's reader over every field of every record, in record order.
long ShapelibRead(const std::string& path)
{
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    if (dbf == nullptr)
        return -1;
    int fields = DBFGetFieldCount(dbf);
    int records = DBFGetRecordCount(dbf);
    std::vector<DBFFieldType> types(static_cast<size_t>(fields));
    for (int j = 0; j < fields; ++j)
        types[static_cast<size_t>(j)] = DBFGetFieldInfo(dbf, j, nullptr, nullptr, nullptr);
    long work = 0;
    double sum = 0.0;
    for (int r = 0; r < records; ++r) {
        for (int j = 0; j < fields; ++j) {
            if (types[static_cast<size_t>(j)] == FTString) {
                const char* text = DBFReadStringAttribute(dbf, r, j);
                work += text != nullptr ? static_cast<long>(text[0]) : 0;
            } else {
                sum += DBFReadDoubleAttribute(dbf, r, j);
            }
        }
    }
    DBFClose(dbf);
    benchmark::DoNotOptimize(sum);
    return work + records;
}

// Our engine over every field of every record, in NAME_TAG order.
long EngineReadInNameOrder(Data4& data)
{
    int fields = data.numFields();
    std::vector<Field4> bound;
    std::vector<bool> text;
    for (int j = 1; j <= fields; ++j) {
        bound.push_back(data.field(j));
        text.push_back(bound.back().type() == 'C');
    }
    long work = 0;
    long records = 0;
    double sum = 0.0;
    for (int rc = data.top(); rc == r4success; rc = data.skip(1)) {
        ++records;
        for (size_t j = 0; j < bound.size(); ++j) {
            if (text[j])
                work += static_cast<long>(bound[j].str()[0]);
            else
                sum += bound[j].getDouble();
        }
    }
    benchmark::DoNotOptimize(sum);
    return work + records;
}

void BM_MakeTable(benchmark::State& state)
{
    Setup& s = Bench();
    std::string path = s.folder + "/made.dbf";
    for (auto _ : state)
        MakeTable(s.app.GetDbfContext()->GetCode4(), path, s.appendOrder);
    ::unlink(path.c_str());
    state.counters["points"] = kPoints;
}

void BM_ShapelibRead(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapelibRead(s.path));
    state.counters["points"] = kPoints;
}

void BM_OpenPointTable(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    CPointTable table;
    for (auto _ : state) {
        if (table.Open(s.path.c_str()) != 1)
            state.SkipWithError("the point table does not open");
    }
    table.Close();
    state.counters["points"] = kPoints;
}

void BM_ReadInNameTagOrder(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    // The baseline, measured here in this process: the best of five reads.
    if (s.shapelibSeconds == 0.0) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            auto start = std::chrono::steady_clock::now();
            ShapelibRead(s.path);
            best = std::min(
                best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        s.shapelibSeconds = best;
    }
    CPointTable table;
    if (table.Open(s.path.c_str()) != 1) {
        state.SkipWithError("the point table does not open");
        return;
    }
    Data4 data = s.app.GetDbfContext()->GetCode4().data("Alias");
    double best = 1e9;
    long count = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        count = EngineReadInNameOrder(data);
        best
            = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(count);
    }
    table.Close();
    state.counters["vs_shapelib"] = best / s.shapelibSeconds;
    state.counters["shapelib_ms"] = s.shapelibSeconds * 1000.0;
}

void BM_OpenAndReadInNameTagOrder(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    if (s.shapelibSeconds == 0.0) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            auto start = std::chrono::steady_clock::now();
            ShapelibRead(s.path);
            best = std::min(
                best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        s.shapelibSeconds = best;
    }
    double best = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CPointTable table;
        if (table.Open(s.path.c_str()) != 1) {
            state.SkipWithError("the point table does not open");
            return;
        }
        Data4 data = s.app.GetDbfContext()->GetCode4().data("Alias");
        benchmark::DoNotOptimize(EngineReadInNameOrder(data));
        best
            = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        table.Close();
        state.ResumeTiming();
    }
    state.counters["vs_shapelib"] = best / s.shapelibSeconds;
    state.counters["shapelib_ms"] = s.shapelibSeconds * 1000.0;
}

// The open and the ordered read as a surveyor meets them: the first in a
// fresh process, paired with shapelib's read in a fresh process of its own
// run just before it; "vs_shapelib" is the median of the pairs' ratios and
// "open_ms" the median of the opens alone.
void BM_FirstOpenAndReadInFreshProcess(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    std::vector<double> ratios;
    std::vector<double> opens;
    for (auto _ : state) {
        const FreshResult baseline = RunInFreshProcess([&s] {
            FreshResult result;
            const auto start = std::chrono::steady_clock::now();
            result.count = ShapelibRead(s.path);
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return result;
        });
        const FreshResult ours = RunInFreshProcess([&s] {
            FreshResult result;
            const auto start = std::chrono::steady_clock::now();
            CPointTable table;
            if (table.Open(s.path.c_str()) != 1) {
                std::snprintf(result.error, sizeof result.error, "the point table does not open");
                return result;
            }
            const auto opened = std::chrono::steady_clock::now();
            Data4 data = s.app.GetDbfContext()->GetCode4().data("Alias");
            result.count = EngineReadInNameOrder(data);
            const auto end = std::chrono::steady_clock::now();
            result.seconds = std::chrono::duration<double>(end - start).count();
            result.extra = static_cast<long>(std::chrono::duration<double>(opened - start).count() * 1e6);
            return result;
        });
        if (baseline.error[0] != 0 || ours.error[0] != 0) {
            state.SkipWithError(ours.error[0] != 0 ? ours.error : baseline.error);
            return;
        }
        // Both read every record: the count includes the record count.
        if (ours.count < kPoints || baseline.count < kPoints) {
            state.SkipWithError("a read did not reach every record");
            return;
        }
        state.SetIterationTime(ours.seconds);
        ratios.push_back(ours.seconds / baseline.seconds);
        opens.push_back(static_cast<double>(ours.extra) / 1000.0);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(opens.begin(), opens.end());
    state.counters["vs_shapelib"] = ratios[ratios.size() / 2];
    state.counters["open_ms"] = opens[opens.size() / 2];
}
BENCHMARK(BM_FirstOpenAndReadInFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The large tables: one written as another program writes it (no index,
// IDs left-aligned), kept untouched, and a working copy of it.
constexpr int kForeignPoints = 500000;

struct ForeignTables {
    ForeignTables()
    {
        Setup& s = Bench();
        pristine = s.folder + "/foreign-pristine.dbf";
        work = s.folder + "/foreign.dbf";
        Code4& cb = s.app.GetDbfContext()->GetCode4();
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        cb.safety = 0;
        cb.fileFlush = 0;
        cb.accessMode = OPEN4DENY_NONE;
        Data4 data;
        if (data.create(cb, pristine.c_str(), CPointTable::Fields()) != r4success) {
            std::fprintf(stderr, "cannot create %s\n", pristine.c_str());
            std::exit(1);
        }
        Field4 name(data, "NAME"), north(data, "NORTH"), east(data, "EAST"), elevation(data, "ELEVATION"),
            code(data, "CODE");
        std::mt19937 random(777);
        std::vector<int> order(kForeignPoints);
        for (int i = 0; i < kForeignPoints; ++i)
            order[static_cast<size_t>(i)] = i + 1;
        std::shuffle(order.begin(), order.end(), random);
        data.beginBatch();
        for (int i = 0; i < kForeignPoints; ++i) {
            data.appendStart();
            name.assign(std::to_string(order[static_cast<size_t>(i)]).c_str()); // left-aligned
            north.assignDouble(5000000.0 + i * 0.731);
            east.assignDouble(300000.0 + (i % 977) * 1.25);
            elevation.assignDouble(100.0 + (i % 311) * 0.01);
            code.assign(i % 3 == 0 ? "FENCE" : "TREE");
            data.append();
        }
        data.endBatch();
        data.close();
        cb.safety = 1;
    }
    ~ForeignTables()
    {
        ::unlink(pristine.c_str());
        ::unlink(work.c_str());
    }
    void Restore() const
    {
        std::string command = "cp '" + pristine + "' '" + work + "'";
        if (std::system(command.c_str()) != 0)
            std::exit(1);
    }
    std::string pristine;
    std::string work;
    double repairedSeconds = 0.0;
};

ForeignTables& Foreign()
{
    static ForeignTables tables;
    return tables;
}

// Opens the table and reads every record into a point in ID order.
long OpenAndLoad(const std::string& path)
{
    CPointTable table;
    if (table.Open(path.c_str()) != 1)
        return -1;
    long n = 0;
    for (int found = table.GoTop(); found == 1; found = table.Next()) {
        CCgPoint point;
        table.ReadRecord(&point);
        ++n;
    }
    table.Close();
    return n;
}

void BM_OpenOfRepaired500k(benchmark::State& state)
{
    ForeignTables& f = Foreign();
    f.Restore();
    OpenAndLoad(f.work); // repairs it
    double best = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (OpenAndLoad(f.work) != kForeignPoints)
            state.SkipWithError("the table does not load whole");
        best
            = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    f.repairedSeconds = best;
}

void BM_FirstOpenOfForeign500k(benchmark::State& state)
{
    ForeignTables& f = Foreign();
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        if (OpenAndLoad(f.work) != kForeignPoints)
            state.SkipWithError("the table does not load whole");
        best
            = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (f.repairedSeconds > 0.0)
        state.counters["vs_repaired"] = best / f.repairedSeconds;
}

void BM_ReadPointsInNameTagOrder(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    CPointTable table;
    if (table.Open(s.path.c_str()) != 1) {
        state.SkipWithError("the point table does not open");
        return;
    }
    for (auto _ : state) {
        long n = 0;
        for (int found = table.GoTop(); found == 1; found = table.Next()) {
            CCgPoint point;
            table.ReadRecord(&point);
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    table.Close();
    state.counters["points"] = kPoints;
}

void BM_SeekRandomIds(benchmark::State& state)
{
    EnsureTable();
    Setup& s = Bench();
    CPointTable table;
    if (table.Open(s.path.c_str()) != 1) {
        state.SkipWithError("the point table does not open");
        return;
    }
    for (auto _ : state) {
        long found = 0;
        for (const std::string& id : s.seekOrder)
            found += table.Seek(id.c_str());
        if (found != kPoints)
            state.SkipWithError("an ID was not found");
    }
    table.Close();
    state.counters["seeks"] = kPoints;
}

} // namespace

BENCHMARK(BM_MakeTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapelibRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPointTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInNameTagOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadInNameTagOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOfRepaired500k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstOpenOfForeign500k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPointsInNameTagOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekRandomIds)->Unit(benchmark::kMillisecond);
