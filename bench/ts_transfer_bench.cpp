// The total-station transfer over a pseudo-terminal: a scripted "SET
// Advanced" answers each command with an ACK after the wire time of the
// command and the reply at 9600 baud (960 bytes/s; a pseudo-terminal does
// not pace, so the device waits that long). Measured: send to accepted
// reply, and what is left after the wire time (goal: under 2 ms); then the
// instrument reader thread's CPU while the link is idle (goal: near 0).
//
// The suite's smoke run (SmokeRun.h) sends 20 commands in place of 200 and
// idles half a second in place of two: each command waits out its wire
// time, and a tenth shows the same faults.
#include "SmokePorts.h"
#include "SmokeRun.h"

#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr double kBytesPerSecond = 960.0;

double ThreadCpuSeconds(DWORD tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long ns = 0;
    in >> ns;
    return static_cast<double>(ns) / 1e9;
}

struct Connected {
    CKestrelwickApp app;
    FakeSerialDevice fake;
    CT2Instrument instrument;
    std::string folder;

    bool Open(int replyDelayMs)
    {
        folder = (std::filesystem::temp_directory_path() / ("kw_ts_bench_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        SetApplicationFolder(folder.c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
        instrument.SetShowWaitWindows(0);
        fake.RegisterAs(88);
        if (instrument.SelectModel(0x40002, 1) != 1)
            return false;
        T2PortSettings& port = instrument.GetCurrentProfile().Ports[0];
        port.port = 88;
        instrument.GetCurrentProfile().Ports[1].port = 0;
        fake.Answer(std::string(1, '\0'), "\x06");
        fake.Answer("\n", "\x06", replyDelayMs);
        return instrument.Connect() == 1;
    }
    ~Connected()
    {
        instrument.Disconnect();
        std::filesystem::remove_all(folder);
    }
};

void BM_SendToAcceptedReply(benchmark::State& state)
{
    const char command[] = "Ea\r\n";
    const double wireMs = 1000.0 * (static_cast<double>(sizeof command - 1) + 1.0) / kBytesPerSecond;
    Connected link;
    if (!link.Open(static_cast<int>(std::lround(wireMs)))) {
        state.SkipWithError("the instrument did not connect");
        return;
    }
    double totalMs = 0.0;
    int count = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int ok = link.instrument.SendCommand(command, 0, '\n', 2, 0, nullptr, "", "", 1);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++count;
        if (ok != 1) {
            state.SkipWithError("a reply was not accepted");
            return;
        }
    }
    state.counters["wire_ms"] = wireMs;
    state.counters["send_to_reply_ms"] = totalMs / count;
    state.counters["overhead_ms"] = totalMs / count - std::lround(wireMs);
}
BENCHMARK(BM_SendToAcceptedReply)
    ->Iterations(kwbench::FullOrSmoke(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReaderThreadIdle(benchmark::State& state)
{
    Connected link;
    if (!link.Open(0)) {
        state.SkipWithError("the instrument did not connect");
        return;
    }
    DWORD reader = link.instrument.GetReaderThreadId();
    for (auto _ : state) {
        double cpu0 = ThreadCpuSeconds(reader);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(kwbench::FullOrSmoke(2000, 500)));
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["reader_idle_cpu_pct"] = 100.0 * (ThreadCpuSeconds(reader) - cpu0) / wall;
    }
}
BENCHMARK(BM_ReaderThreadIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
