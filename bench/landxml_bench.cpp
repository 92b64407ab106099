// LandXML read and write against plain baselines run in the same program:
// reading 500,000 CgPoints (a file of about 46 MB) against expat alone
// parsing the same bytes with empty handlers, and saving 100,000 points
// against a plain buffered write of the same bytes.
//
// Each measured benchmark reports "vs_baseline" (goal: 2 or less). The read
// is the first read of a fresh process into an application with its map
// (every point filed and drawn as a marker), as a surveyor opening a file
// meets it, and each is paired with a bare expat parse in a fresh process
// of its own; "vs_baseline" is the median of the pairs' ratios. The save is
// its fastest run divided by the baseline's fastest run; the fastest runs
// are the ones least disturbed by other work on the machine.
//
// Measured on a loaded virtual machine: the read 1.85-1.95 times expat
// (0.56-0.62 s); half of it is expat's own parse, a sixth the kernel
// handing out the model's fresh pages, and the rest making, naming and
// filing the points and drawing their markers. With the model's blocks in
// huge pages faulted in up front it was 1.8-7.5 times (a fresh huge page
// cost the host's backing at some 64 MB/s). The save 1.5-2.0 times the
// plain synced write.
//
// Measured again, three whole runs each: 1.94, 1.80, 2.22 at a load of 19
// on 8 cores; 2.00, 1.97, 1.98 at a load of 5. Of the read's samples
// expat's own parse is about half, the kernel handing out fresh pages a
// seventh, and the rest spread over filing, naming, attribute look-up,
// coordinates and markers at 2-5 % each. Two tries made no difference
// that reproduced: fetching each point ahead while the set is filed into
// its name map (the wait moved to the fetches themselves, and the name
// index still misses), and faulting each 2 MB block of points in at once
// with MADV_POPULATE_WRITE (the kernel's work per page stays the same).
//
// After the point's texts moved inside the point (no heap copy of a
// description), each pending point's name was noted while it was at hand
// and the name index's slots were read in groups of sixteen plain loads
// (a prefetch hint was found to be dropped on this machine where the
// address misses the address cache, so the earlier try could not help):
// 1.81, 1.66, 1.78 against 2.08, 1.94, 2.06 for the code before, runs
// alternated at a load of 2-3. The rest is as above: expat about half,
// fresh pages for the points, markers.
//
// With expat on a thread of its own (files from 1 MB on), copying each
// event into blocks that the reading thread replays into the model, the
// parse overlaps the building of the model: 1.45, 1.45, 1.54 against 2.02,
// 2.36, 1.92 for the same program with the parse on the reading thread
// (KW_LANDXML_PARSE_THREAD=0), runs alternated at a load of 2.
//
// A file of one long attribute (4, 8 and 15 MB, below the reader's limit
// of 16 MB for one value) is read to show that one token costs time in
// proportion to its length: "ms_per_MB" stays about the same from row to
// row (the parser used to scan an unfinished token again for every chunk,
// so that 32 MB took 47 s).
//
// The suite's smoke run (SmokeRun.h) reads a file of 50,000 points (some
// 5 MB, still parsed on its own thread) in two pairs: writing the 46 MB
// file and reading it in five pairs of fresh processes are most of its
// time, and a tenth of the points shows the same faults.
#include "ExpatBaseline.h"
#include "FreshProcess.h"
#include "SmokeRun.h"

#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "platform/base/ResourceText.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kReadPoints = kwbench::FullOrSmoke(500000, 50000);
constexpr int kWritePoints = 100000;

double g_plainWriteSeconds = 0.0; // file and folder synced, as the save does
double g_plainWriteNoSyncSeconds = 0.0;

struct Setup {
    Setup()
    {
        AttachResourceTable();
        folder = "/tmp/kw-landxml-bench-" + std::to_string(::getpid());
        std::string command = "mkdir -p " + folder;
        if (std::system(command.c_str()) != 0)
            std::abort();
        readFile = folder + "/points500k.xml";
        FILE* out = std::fopen(readFile.c_str(), "wb");
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.0\">\n"
                   "<CgPoints name=\"Bench\" desc=\"generated\">\n",
            out);
        for (int i = 1; i <= kReadPoints; ++i)
            std::fprintf(out,
                "<CgPoint name=\"%d\" code=\"EP%d\" desc=\"edge of pavement\" role=\"measured\">"
                "%.4f %.4f %.3f</CgPoint>\n",
                i, i % 50, 5000.0 + i * 0.0137, 1000.0 + i * 0.0091, 50.0 + (i % 1000) * 0.013);
        std::fputs("</CgPoints>\n</LandXML>\n", out);
        std::fclose(out);
    }
    ~Setup()
    {
        std::string command = "rm -rf " + folder;
        if (std::system(command.c_str()) != 0) { }
    }
    std::unique_ptr<CKestrelwickApp> app = std::make_unique<CKestrelwickApp>();
    std::string folder;
    std::string readFile;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

using expat_baseline::ExpatParseSeconds;

void BM_ExpatBaselineRead(benchmark::State& state)
{
    const std::string& path = TheSetup().readFile;
    for (auto _ : state)
        ExpatParseSeconds(path, state);
}
BENCHMARK(BM_ExpatBaselineRead)->Unit(benchmark::kMillisecond)->Iterations(kwbench::FullOrSmoke(5, 2));

// In the child: the read a user starts, into the document of an
// application with its map, so that every point is also drawn as a marker.
FreshResult FirstReadInThisProcess(const std::string& path)
{
    FreshResult result;
    CKestrelwickApp* app = TheSetup().app.get();
    app->CreateMapView(nullptr);
    theLandXmlDocument.BuildDisplay(false);
    const auto start = std::chrono::steady_clock::now();
    CLandXmlReader reader;
    const int read = reader.ReadFile(CString(path), &theLandXmlDocument);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (read != 1) {
        std::snprintf(result.error, sizeof result.error, "read failed");
        return result;
    }
    CCgPoints* set = theLandXmlDocument.GetCgPointsCollection()->Find("Bench");
    result.count = set != nullptr ? set->GetPointMap().GetCount() : 0;
    if (set != nullptr && set->GetSegmentKey() != 0 && scene_open_segment_by_key(set->GetSegmentKey()) != kSceneNoKey) {
        result.extra = scene_show_existence("markers");
        scene_close_segment();
    }
    return result;
}

// Each read runs as the first read of a fresh process and is paired with a
// bare expat parse in a fresh process of its own, run just before it;
// "vs_baseline" is the median of the pairs' ratios (the speed of a shared
// machine drifts over seconds, and a pair sees the same speed).
void BM_ReadLandXml(benchmark::State& state)
{
    const std::string& path = TheSetup().readFile;
    std::vector<double> ratios;
    double fastest = 0.0;
    for (auto _ : state) {
        const FreshResult baseline = RunInFreshProcess([&path, &state] {
            FreshResult result;
            result.seconds = ExpatParseSeconds(path, state);
            return result;
        });
        const FreshResult read = RunInFreshProcess([&path] { return FirstReadInThisProcess(path); });
        if (read.error[0] != 0 || baseline.error[0] != 0) {
            state.SkipWithError(read.error[0] != 0 ? read.error : baseline.error);
            return;
        }
        if (read.count != kReadPoints || read.extra != kReadPoints) {
            state.SkipWithError("the read did not file and draw every point");
            return;
        }
        state.SetIterationTime(read.seconds);
        ratios.push_back(read.seconds / baseline.seconds);
        if (fastest == 0.0 || read.seconds < fastest)
            fastest = read.seconds;
    }
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
    state.counters["fastest_s"] = fastest;
}
BENCHMARK(BM_ReadLandXml)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kwbench::FullOrSmoke(5, 2))
    ->UseManualTime();

struct WriteData {
    WriteData()
        : project(&theLandXmlDocument)
    {
        project.SetName("Bench");
        for (int i = 1; i <= kWritePoints; ++i) {
            auto* point = new CCgPoint(&project);
            CString name;
            name.Format("%d", i);
            point->SetName(name);
            point->SetCode("EP");
            point->SetDesc("edge of pavement");
            point->SetRole(1);
            point->SetNorthing(5000.0 + i * 0.0137);
            point->SetEasting(1000.0 + i * 0.0091);
            point->SetElevation(50.0 + (i % 1000) * 0.013);
            project.GetPointMap().SetAt(name, point);
        }
    }
    CCgPoints project;
};

WriteData& TheWriteData()
{
    static WriteData data;
    return data;
}

int Save(const std::string& path)
{
    theLandXmlDocument.SetProjectPoints(&TheWriteData().project);
    LandXmlSaveRequest request;
    request.fileName = CString(path);
    request.writeProjectPoints = 1;
    int result = theLandXmlDocument.SaveLandXmlFile(request);
    theLandXmlDocument.SetProjectPoints(nullptr);
    return result;
}

void BM_PlainBufferedWriteBaseline(benchmark::State& state)
{
    TheSetup();
    std::string saved = TheSetup().folder + "/reference.xml";
    Save(saved);
    std::string bytes;
    {
        FILE* in = std::fopen(saved.c_str(), "rb");
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    std::string path = TheSetup().folder + "/plain.xml";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
        // The save syncs the file before it replaces the old one, and then
        // the folder, so that the replacement itself survives a crash; the
        // baseline with 1 syncs the same two.
        if (state.range(0) == 1) {
            ::fsync(fileno(out));
            int folder = ::open(TheSetup().folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
        }
        std::fclose(out);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double& fastest = state.range(0) == 1 ? g_plainWriteSeconds : g_plainWriteNoSyncSeconds;
        if (fastest == 0.0 || seconds < fastest)
            fastest = seconds;
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlainBufferedWriteBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveLandXml(benchmark::State& state)
{
    std::string path = TheSetup().folder + "/saved.xml";
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (Save(path) != 1)
            state.SkipWithError("save failed");
        double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds == 0.0 || run < seconds)
            seconds = run;
    }
    if (g_plainWriteSeconds > 0.0)
        state.counters["vs_baseline"] = seconds / g_plainWriteSeconds;
    if (g_plainWriteNoSyncSeconds > 0.0)
        state.counters["vs_nosync"] = seconds / g_plainWriteNoSyncSeconds;
}
BENCHMARK(BM_SaveLandXml)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReadOneLongAttribute(benchmark::State& state)
{
    const size_t megabytes = static_cast<size_t>(state.range(0));
    const std::string path = TheSetup().folder + "/long_attribute.xml";
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fputs("<LandXML><CgPoints name=\"L\"><CgPoint name=\"1\" desc=\"", out);
        const std::string block(1 << 20, 'd');
        for (size_t i = 0; i < megabytes; ++i)
            std::fwrite(block.data(), 1, block.size(), out);
        std::fputs("\">1 2</CgPoint></CgPoints></LandXML>", out);
        std::fclose(out);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        theLandXmlDocument.BuildDisplay(false);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        CLandXmlReader reader;
        if (reader.ReadFile(CString(path), &theLandXmlDocument) != 1)
            state.SkipWithError("read failed");
        double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds == 0.0 || run < seconds)
            seconds = run;
    }
    state.counters["ms_per_MB"] = seconds * 1000.0 / static_cast<double>(megabytes);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadOneLongAttribute)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
