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
// read in another ("vs_shapelib", "open_ms"). Measured 0.74-0.79 times on
// a loaded machine (load averages 5-7), the open 37-46 ms: the open reads
// the file a megabyte at a time, sorts the index on the eight bytes where
// the keys differ, and takes the sort as its own check; a walk steps on
// from where it stands and asks for its next record before it steps;
// fixed-decimal numbers are read without strtod.
//
// A table written by another program (IDs left-aligned, 500,000 points):
// its first open rewrites the IDs right-aligned; goal within 1.5 times an
// open of the same table once repaired (the counter "vs_repaired" of
// BM_FirstOpenOfForeign500k). Each open includes reading every record into
// a point in ID order, as a project load does. Measured 1.37-1.43.
//
// The open followed by look-ups by ID (BM_OpenAndLookUpIdsInFreshProcess,
// tables of 10,000, 100,000 and 1,000,000 points, the IDs appended in a
// shuffled order): the program's open of the point table (CPointTable::Open,
// which reads the records and makes NAME_TAG) and 10,000 look-ups, each a
// Seek of the ID and a ReadRecord of what it found, nine in ten IDs from
// the table (fixed seed) and the others absent. The baseline is shapelib
// (DBFOpen, DBFRead*Attribute) reading every field of every record into
// plain records, a std::unordered_map from ID to record, and the same
// look-ups through it. Every answer is checked on both sides against what
// the table was made with (a present ID found with its coordinates and
// code, an absent one not found). Each side runs in a fresh process of its
// own, in pairs; "vs_shapelib" is the median of the pairs' ratios, goal
// within 1.5 at every size ("open_ms" and "shapelib_ms" are the medians of
// the program's opens and of the baselines). Measured 0.75-0.78 at 10,000
// points, 0.29-0.32 at 100,000 and 0.24-0.26 at 1,000,000 (load averages
// 5-7): a table already in ID order is not sorted at open, another is
// radix-sorted on the eight bytes where its keys differ, the index build
// asks for the records ahead of need, an open that finds every ID
// right-aligned makes nothing more, and a look-up makes its key and reads
// the fields without formatting. The smoke run (SmokeRun.h) uses a
// hundredth of each table and 1,000 look-ups, and a tenth of the point table
// and a hundredth of the foreign one for the other cases.
//
// A whole project load (points_bench, BM_LoadProject100k) costs more than
// this table's open and read: each record becomes a point object (its
// texts and rare fields), goes into the ID map, gets its feature code and
// a handle, and has its marker drawn into the map's scene; the table's part
// is the open and read measured here.
#include "FreshProcess.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "ui/ProgressWindow.h"
#include "model/CPointTable.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unistd.h>
#include <vector>

namespace {

// The suite's smoke run (SmokeRun.h): every table smaller (a
// tenth of the point table, a hundredth of the others), the same work and
// checks.
bool SmallRun()
{
    return kwbench::SmokeRun();
}

const int kPoints = SmallRun() ? 10000 : 100000;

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
        for (const char* size : { "100", "1000", "10000", "100000", "1000000" })
            ::unlink((folder + "/lookup-" + size + ".dbf").c_str());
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

// What the table holds for the point with ID `n`: the look-ups check
// their answers against it.
struct ExpectedPoint {
    double north;
    double east;
    double elevation;
    const char* code;
};

ExpectedPoint ExpectedFor(long n)
{
    return { 5000000.0 + static_cast<double>(n) * 0.731, 300000.0 + static_cast<double>(n % 977) * 1.25,
        100.0 + static_cast<double>(n % 311) * 0.01, n % 3 == 0 ? "FENCE" : "TREE" };
}

// Writes the table through the engine (the program's import path with the
// per-point flush switched off: one sync at the end), the records in the
// order of `ids`. With `tags` the engine keeps NAME_TAG up to date through
// every append; without, the index is made by the next open, as it is on
// every open.
void MakeTable(Code4& cb, const std::string& path, const std::vector<std::string>& ids, bool tags = true)
{
    ::unlink(path.c_str());
    cb.errOpen = cb.errCreate = 0;
    cb.errOff = 1;
    cb.safety = 0;
    cb.fileFlush = 0;
    cb.accessMode = OPEN4DENY_NONE;
    TAG4INFO nameTag[]
        = { { "NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    Data4 data;
    if (data.create(cb, path.c_str(), CPointTable::Fields(), tags ? nameTag : nullptr) != r4success) {
        std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), cb.errorText().c_str());
        std::exit(1);
    }
    Field4 name(data, "NAME"), north(data, "NORTH"), east(data, "EAST"), elevation(data, "ELEVATION"),
        code(data, "CODE"), state(data, "STATE"), geometry(data, "PNTGEO"), stamp(data, "TIMESTAMP"),
        role(data, "ROLE"), note(data, "NOTE");
    char text[40];
    data.beginBatch();
    for (size_t i = 0; i < ids.size(); ++i) {
        const long n = std::atol(ids[i].c_str());
        const ExpectedPoint expected = ExpectedFor(n);
        data.appendStart();
        std::snprintf(text, sizeof text, "%32s", ids[i].c_str());
        name.assign(text);
        north.assignDouble(expected.north);
        east.assignDouble(expected.east);
        elevation.assignDouble(expected.elevation);
        code.assign(expected.code);
        state.assignLong(3);
        geometry.assignLong(1);
        stamp.assign("2024-05-06T14:03:09");
        role.assignLong(1);
        note.assign(i % 10 == 0 ? "checked" : "");
        data.append();
    }
    data.endBatch();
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

// The open followed by look-ups by ID. The suite's smoke run works on
// tables a hundredth of the size and 1,000 look-ups.
long LookUpTableSize(long points)
{
    return SmallRun() ? points / 100 : points;
}

// One table of `points` points a size, made on first use: the IDs 1 to
// `points` appended in a shuffled order, so that the ID order is not the
// record order.
const std::string& LookUpTable(long points)
{
    static std::map<long, std::string> made;
    auto it = made.find(points);
    if (it != made.end())
        return it->second;
    Setup& s = Bench();
    std::vector<std::string> order;
    order.reserve(static_cast<size_t>(points));
    for (long i = 1; i <= points; ++i)
        order.push_back(std::to_string(i));
    std::mt19937 random(2024);
    std::shuffle(order.begin(), order.end(), random);
    std::string path = s.folder + "/lookup-" + std::to_string(points) + ".dbf";
    // Made in a child of its own, so that the memory the making used is not
    // left in this process for the measured children to inherit.
    const FreshResult making = RunInFreshProcess([&] {
        MakeTable(s.app.GetDbfContext()->GetCode4(), path, order, false);
        return FreshResult {};
    });
    if (making.error[0] != 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), making.error);
        std::exit(1);
    }
    return made.emplace(points, path).first->second;
}

// The IDs looked up: nine in ten drawn from the table (fixed seed), the
// others IDs it does not hold (numbers past its last and texts).
std::vector<std::string> LookUpIds(long points)
{
    const int count = SmallRun() ? 1000 : 10000;
    std::mt19937 random(99);
    std::uniform_int_distribution<long> present(1, points);
    std::vector<std::string> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (i % 10 != 9)
            ids.push_back(std::to_string(present(random)));
        else if (i % 20 == 9)
            ids.push_back(std::to_string(points + 1 + i));
        else
            ids.push_back("X" + std::to_string(present(random)));
    }
    return ids;
}

bool IsPresent(const std::string& id, long points)
{
    if (id.empty() || id[0] < '0' || id[0] > '9')
        return false;
    const long n = std::atol(id.c_str());
    return n >= 1 && n <= points;
}

// Whether a found record holds what the table was made with for `id`.
bool MatchesExpected(
    const std::string& id, const char* name, double north, double east, double elevation, const char* code)
{
    const ExpectedPoint expected = ExpectedFor(std::atol(id.c_str()));
    // The numbers are stored with six decimals.
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    return id == name && near(north, expected.north) && near(east, expected.east)
        && near(elevation, expected.elevation) && std::strcmp(code, expected.code) == 0;
}

// A record as a shapelib reader holds it: every field of the point table.
struct PlainPoint {
    std::string text[10]; // NAME DESC CODE PNTREF TIMESTAMP ID SURVORDER SURVHORD SURVVORD NOTE
    double number[3] = {}; // NORTH EAST ELEVATION
    int whole[6] = {}; // STATE PNTGEO DTMATTRIB ROLE PNTSURV ZONENUMBER
};

// shapelib reading every field of every record into plain records and a
// hash index from ID to record, then the look-ups through the index.
FreshResult ShapelibOpenAndLookUp(const std::string& path, long points, const std::vector<std::string>& ids)
{
    FreshResult result;
    const auto start = std::chrono::steady_clock::now();
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    if (dbf == nullptr) {
        std::snprintf(result.error, sizeof result.error, "shapelib cannot open the table");
        return result;
    }
    static const char* const textNames[]
        = { "NAME", "DESC", "CODE", "PNTREF", "TIMESTAMP", "ID", "SURVORDER", "SURVHORD", "SURVVORD", "NOTE" };
    static const char* const numberNames[] = { "NORTH", "EAST", "ELEVATION" };
    static const char* const wholeNames[] = { "STATE", "PNTGEO", "DTMATTRIB", "ROLE", "PNTSURV", "ZONENUMBER" };
    int textFields[10];
    int numberFields[3];
    int wholeFields[6];
    for (int j = 0; j < 10; ++j)
        textFields[j] = DBFGetFieldIndex(dbf, textNames[j]);
    for (int j = 0; j < 3; ++j)
        numberFields[j] = DBFGetFieldIndex(dbf, numberNames[j]);
    for (int j = 0; j < 6; ++j)
        wholeFields[j] = DBFGetFieldIndex(dbf, wholeNames[j]);
    const int records = DBFGetRecordCount(dbf);
    std::vector<PlainPoint> table(static_cast<size_t>(records));
    std::unordered_map<std::string, size_t> byId;
    byId.reserve(static_cast<size_t>(records));
    for (int r = 0; r < records; ++r) {
        PlainPoint& point = table[static_cast<size_t>(r)];
        for (int j = 0; j < 10; ++j)
            point.text[j] = DBFReadStringAttribute(dbf, r, textFields[j]);
        for (int j = 0; j < 3; ++j)
            point.number[j] = DBFReadDoubleAttribute(dbf, r, numberFields[j]);
        for (int j = 0; j < 6; ++j)
            point.whole[j] = DBFReadIntegerAttribute(dbf, r, wholeFields[j]);
        if (!DBFIsRecordDeleted(dbf, r))
            byId.emplace(point.text[0], static_cast<size_t>(r));
    }
    DBFClose(dbf);
    for (const std::string& id : ids) {
        auto it = byId.find(id);
        if (it == byId.end()) {
            if (IsPresent(id, points)) {
                std::snprintf(result.error, sizeof result.error, "shapelib: point %s not found", id.c_str());
                return result;
            }
            continue;
        }
        const PlainPoint& point = table[it->second];
        if (!IsPresent(id, points)
            || !MatchesExpected(id, point.text[0].c_str(), point.number[0], point.number[1], point.number[2],
                point.text[2].c_str())) {
            std::snprintf(result.error, sizeof result.error, "shapelib: point %s is not as stored", id.c_str());
            return result;
        }
        ++result.count;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// The program's open of the point table and its look-ups: each ID sought
// in NAME_TAG and the record found read into a point.
FreshResult ProgramOpenAndLookUp(const std::string& path, long points, const std::vector<std::string>& ids)
{
    FreshResult result;
    const auto start = std::chrono::steady_clock::now();
    CPointTable table;
    if (table.Open(path.c_str()) != 1) {
        std::snprintf(result.error, sizeof result.error, "the point table does not open");
        return result;
    }
    const auto opened = std::chrono::steady_clock::now();
    for (const std::string& id : ids) {
        if (table.Seek(id.c_str()) != 1) {
            if (IsPresent(id, points)) {
                std::snprintf(result.error, sizeof result.error, "point %s not found", id.c_str());
                return result;
            }
            continue;
        }
        CCgPoint point;
        table.ReadRecord(&point);
        if (!IsPresent(id, points)
            || !MatchesExpected(
                id, point.GetName().c_str(), point.GetY(), point.GetX(), point.GetZ(), point.GetCode().c_str())) {
            std::snprintf(result.error, sizeof result.error, "point %s is not as stored", id.c_str());
            return result;
        }
        ++result.count;
    }
    const auto end = std::chrono::steady_clock::now();
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.extra = static_cast<long>(std::chrono::duration<double>(opened - start).count() * 1e6);
    return result;
}

// The project's open as the program makes it: the collection's
// OpenOrCreate and LoadFromTable (every record a point in the ID map),
// attached to the point database, and the look-ups through the database's
// FindPoint, each answer checked as above.
// A started program has its windows' fonts resolved (its main window and
// the start-up's dialogs) before a project is opened; a fresh process
// resolves them at its first window, the load's progress window, which
// costs some 100 ms here. That first window is made and closed before the
// clock starts; its time is reported as "first_window_ms".
FreshResult ProjectOpenAndLookUp(const std::string& path, long points, const std::vector<std::string>& ids)
{
    FreshResult result;
    const auto before = std::chrono::steady_clock::now();
    {
        CProgressWindow first(nullptr, "Loading Point Database", 0, 1);
        first.PumpMessages();
    }
    result.setupMicros = static_cast<long>(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count() * 1e6);
    const auto start = std::chrono::steady_clock::now();
    auto collection = std::make_unique<CCgPoints>(&theLandXmlDocument);
    if (collection->OpenOrCreate(path.c_str()) != 1) {
        std::snprintf(result.error, sizeof result.error, "the project's points do not open");
        return result;
    }
    collection->LoadFromTable();
    CPointDatabase database;
    database.AttachCollection(collection.get());
    const auto opened = std::chrono::steady_clock::now();
    for (const std::string& id : ids) {
        const CCgPoint* point = database.FindPoint(id.c_str());
        if (point == nullptr) {
            if (IsPresent(id, points)) {
                std::snprintf(result.error, sizeof result.error, "point %s not found in the project", id.c_str());
                break;
            }
            continue;
        }
        if (!IsPresent(id, points)
            || !MatchesExpected(
                id, point->GetName().c_str(), point->GetY(), point->GetX(), point->GetZ(), point->GetCode().c_str())) {
            std::snprintf(result.error, sizeof result.error, "point %s is not as stored", id.c_str());
            break;
        }
        ++result.count;
    }
    const auto end = std::chrono::steady_clock::now();
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.extra = static_cast<long>(std::chrono::duration<double>(opened - start).count() * 1e6);
    database.AttachCollection(nullptr);
    return result;
}

// The open and the look-ups as a surveyor meets them: each pair a fresh
// process for shapelib and one for the program; "vs_shapelib" is the
// median of the pairs' ratios, "open_ms" the median of the program's opens
// alone and "shapelib_ms" of the baselines.
template <class Program> void MeasureOpenAndLookUp(benchmark::State& state, Program program)
{
    const long points = LookUpTableSize(state.range(0));
    const std::string& path = LookUpTable(points);
    const std::vector<std::string> ids = LookUpIds(points);
    long present = 0;
    for (const std::string& id : ids)
        present += IsPresent(id, points) ? 1 : 0;
    std::vector<double> ratios;
    std::vector<double> opens;
    std::vector<double> baselines;
    std::vector<double> setups;
    for (auto _ : state) {
        const FreshResult baseline
            = RunInFreshProcess([&] { return ShapelibOpenAndLookUp(path, points, ids); });
        const FreshResult ours = RunInFreshProcess([&] { return program(path, points, ids); });
        if (baseline.error[0] != 0 || ours.error[0] != 0) {
            state.SkipWithError(ours.error[0] != 0 ? ours.error : baseline.error);
            return;
        }
        if (ours.count != present || baseline.count != present) {
            state.SkipWithError("a look-up's answer was missed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        ratios.push_back(ours.seconds / baseline.seconds);
        opens.push_back(static_cast<double>(ours.extra) / 1000.0);
        baselines.push_back(baseline.seconds * 1000.0);
        setups.push_back(static_cast<double>(ours.setupMicros) / 1000.0);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(opens.begin(), opens.end());
    std::sort(baselines.begin(), baselines.end());
    state.counters["vs_shapelib"] = ratios[ratios.size() / 2];
    state.counters["open_ms"] = opens[opens.size() / 2];
    state.counters["shapelib_ms"] = baselines[baselines.size() / 2];
    std::sort(setups.begin(), setups.end());
    if (setups.back() > 0)
        state.counters["first_window_ms"] = setups[setups.size() / 2];
    state.counters["points"] = static_cast<double>(points);
}

void BM_OpenAndLookUpIdsInFreshProcess(benchmark::State& state)
{
    MeasureOpenAndLookUp(state, ProgramOpenAndLookUp);
}
BENCHMARK(BM_OpenAndLookUpIdsInFreshProcess)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The user's path: the project's points opened and read as a project load
// does, then found by ID through the point database.
void BM_ProjectOpenAndFindPointInFreshProcess(benchmark::State& state)
{
    MeasureOpenAndLookUp(state, ProjectOpenAndLookUp);
}
BENCHMARK(BM_ProjectOpenAndFindPointInFreshProcess)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The large tables: one written as another program writes it (no index,
// IDs left-aligned), kept untouched, and a working copy of it.
const int kForeignPoints = SmallRun() ? 5000 : 500000;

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
