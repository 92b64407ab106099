// Total-station replies: replies per second through ParseResponse for each
// reply family, against a bare field split of the same lines in the same
// run (goal: within 3 times the split); then one Measure round trip over a
// pseudo-terminal with a FlexLine (GeoCOM) that answers after the wire time
// of the command and the reply at 9600 baud (goal: wire time plus under
// 5 ms).
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/tests/GeoComTransactions.h"
#include "totalstation/tests/LevelDialogOnConnect.h"

#include "SmokePorts.h"
#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kBytesPerSecond = 960.0;

struct Reply {
    const char* pending;
    const char* line;
};

struct Family {
    const char* name;
    uint32_t code;
    std::vector<Reply> replies;
};

const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
        { "sokkia", 0x40001,
            { { "Ea\r\n", "Ea,0,0,0,0,12.345,90.3000,123.4530\r" }, { "Ee\r\n", "Ee,0,0,0,0,90.3000,123.4530,0.0010,0.0020\r" },
                { "", "*ST,5,80,45.3000,90.0000,10.000" } } },
        { "geocom", 0x10001,
            { { "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0.5,1.5707963267949,12.345" },
                { "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,0.5,1.5707963267949" },
                { "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,1" } } },
        { "gsi", 0x10002,
            { { "GET/M/WI21\r\n", "*21.324+0000000012345300" }, { "GET/M/WI22\r\n", "*22.324+0000000009030000" },
                { "GET/M/WI31\r\n", "*31..00+0000000000012345" } } },
        { "labels", 0x200001, { { "RG\r\n", "7=123.4530\r\n8=90.3000\r\n9=100.000\r\n\x04" }, { "RG,7\r\n", "7=10.0000\x04" } } },
        { "topcon", 0x20001,
            { { "C32066\x03", "Q10000000+20000000000000000000g 0000000" },
                { "C12064\x03", "Q0000123450009030000+12345300d00000000" } } },
        { "nikon", 0x400001,
            { { "\x01" "CT\x02?HAN\x03R\x04\r\n", "X HA:012345300X" }, { "DISTANCE", "X SD:12345 Y ZX" } } },
    };
    return families;
}

struct App {
    App()
    {
        AttachResourceTable();
        app.SetInstrumentType(2);
    }
    CKestrelwickApp app;
};

// The baseline: the line copied and split at its separators into fields,
// each field's end found, nothing converted.
int BareFieldSplit(const Reply& r, char* buffer)
{
    size_t n = std::strlen(r.line);
    std::memcpy(buffer, r.line, n + 1);
    benchmark::DoNotOptimize(std::strcmp(r.pending, buffer));
    int fields = 1;
    for (const char* p = buffer; *p != '\0'; ++p)
        if (*p == ',' || *p == ' ' || *p == '=' || *p == ':')
            ++fields;
    return fields;
}

void BM_ParseResponse(benchmark::State& state)
{
    App app;
    const Family& family = Families()[static_cast<size_t>(state.range(0))];
    CT2Instrument instrument;
    instrument.SelectModel(family.code, 0);
    char buffer[2001];
    // The work is done: the family's measurement replies answer their
    // commands.
    int answered = 0;
    for (const Reply& r : family.replies) {
        instrument.SetPendingCommand(r.pending);
        std::strcpy(buffer, r.line);
        answered += instrument.ParseResponse(buffer, static_cast<int>(std::strlen(r.line)), 0) == 1;
    }
    if (answered == 0) {
        state.SkipWithError("no reply of the family was parsed");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const Reply& r = family.replies[i++ % family.replies.size()];
        instrument.SetPendingCommand(r.pending);
        size_t n = std::strlen(r.line);
        std::memcpy(buffer, r.line, n + 1);
        benchmark::DoNotOptimize(instrument.ParseResponse(buffer, static_cast<int>(n), 0));
    }
    // The same number of lines through the bare split, timed in this run:
    // "x_bare_split" is the parser's time over the split's (goal 3).
    const size_t count = static_cast<size_t>(state.iterations());
    auto splitStart = std::chrono::steady_clock::now();
    for (size_t k = 0; k < count; ++k)
        benchmark::DoNotOptimize(BareFieldSplit(family.replies[k % family.replies.size()], buffer));
    const double splitNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - splitStart).count();
    auto parseStart = std::chrono::steady_clock::now();
    for (size_t k = 0; k < count; ++k) {
        const Reply& r = family.replies[k % family.replies.size()];
        instrument.SetPendingCommand(r.pending);
        size_t n = std::strlen(r.line);
        std::memcpy(buffer, r.line, n + 1);
        benchmark::DoNotOptimize(instrument.ParseResponse(buffer, static_cast<int>(n), 0));
    }
    const double parseNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - parseStart).count();
    state.counters["x_bare_split"] = splitNs > 0 ? parseNs / splitNs : 0.0;
    state.SetLabel(family.name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseResponse)->DenseRange(0, 5);

void BM_BareFieldSplit(benchmark::State& state)
{
    const Family& family = Families()[static_cast<size_t>(state.range(0))];
    char buffer[2001];
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BareFieldSplit(family.replies[i++ % family.replies.size()], buffer));
    state.SetLabel(family.name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareFieldSplit)->DenseRange(0, 5);

void BM_MeasureRoundTrip(benchmark::State& state)
{
    App app;
    const std::string folder
        = (std::filesystem::temp_directory_path() / ("kw_ts_reply_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    SetApplicationFolder(folder.c_str());
    FakeSerialDevice fake;
    CT2Instrument instrument;
    instrument.SetShowWaitWindows(0);
    fake.RegisterAs(89);
    // The instrument answers each request under the id it was sent with.
    fake.SetReplyShaper(t2test::ShapeGeoComReply);
    instrument.SelectModel(0x10010, 1);
    instrument.GetCurrentProfile().Ports[0].port = 89;
    instrument.GetCurrentProfile().Ports[1].port = 0;
    for (int rpc : { 111, 0, 2024, 109, 5004, 17008, 1004, 1059 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    const std::string command = "%R1Q,2107,2107:1\r\n";
    const std::string reply = "%R1P,0,2107:0,2.153736243188,1.591740277583\r\n";
    const double wireMs = 1000.0 * static_cast<double>(command.size() + reply.size()) / kBytesPerSecond;
    fake.Answer("%R1Q,2107,", reply, static_cast<int>(std::lround(wireMs)));
    // The crew closes the level dialog the tilt-reading model opens.
    t2test::CloseLevelDialogOnConnect();
    if (instrument.Connect() != 1) {
        state.SkipWithError("the instrument did not connect");
        return;
    }
    double totalMs = 0.0;
    int count = 0;
    for (auto _ : state) {
        cogo_obs_rec obs {};
        auto start = std::chrono::steady_clock::now();
        int ok = instrument.Measure(&obs, 2);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++count;
        if (ok != 1) {
            state.SkipWithError("the measurement failed");
            break;
        }
    }
    instrument.Disconnect();
    std::filesystem::remove_all(folder);
    state.counters["wire_ms"] = wireMs;
    state.counters["round_trip_ms"] = count > 0 ? totalMs / count : 0.0;
    state.counters["overhead_ms"] = count > 0 ? totalMs / count - std::lround(wireMs) : 0.0;
}
// Each round trip waits out the wire time; the suite's smoke run
// (SmokeRun.h) makes 5 of the 100, which show the same faults.
BENCHMARK(BM_MeasureRoundTrip)
    ->Iterations(kwbench::FullOrSmoke(100, 5))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
