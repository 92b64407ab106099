// The serial port under a receiver's stream. A scripted device writes NMEA
// lines at 115200 baud's byte rate (11,520 bytes/s: a pseudo-terminal does
// not pace, the device does) for 30 s in framing mode 1, with the trace off
// and on: every line must arrive with no "COM_OVERRUN_*" report, and the
// reader thread's CPU time is reported (goal: under 2% of a core, near 0
// while idle). Then the same bytes unpaced: CGPSSerial's messages per second
// against a bare read() loop on the same pseudo-terminal in the same run
// (goal: within 2 times; "x_bare_read" is the ratio of the rates). Both
// runs are made with the byte reader and with the block reader ("block").
//
// The suite's smoke run (SmokeRun.h) paces one second instead of 30, and
// idles a fifteenth of that before it (2 s before the full 30 s): a second
// of the stream shows the same faults.
#include "gnss/CGPSSerial.h"
#include "platform/base/ResourceText.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "platform/sync/SyncEvent.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/ThreadQueue.h"
#include "shell/KestrelwickApp.h"

#include "SmokePorts.h"
#include "SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBytesPerSecond = 11520;

int PacedSeconds()
{
    return kwbench::FullOrSmoke(30, 1);
}

// The idle period before the paced stream: 2 s for the full run, a
// fifteenth of the smoke run's.
std::chrono::milliseconds IdleTime(int pacedSeconds)
{
    return std::chrono::milliseconds(pacedSeconds >= 30 ? 2000 : pacedSeconds * 1000 / 15);
}

// NMEA lines of a receiver at 1 Hz and more: GGA, GSA, RMC, ZDA in turn.
std::string NmeaBytes(size_t atLeast, int* lines)
{
    std::string out;
    *lines = 0;
    for (int n = 0; out.size() < atLeast; ++n) {
        int s = n / 4;
        char line[128];
        switch (n % 4) {
        case 0:
            std::snprintf(line, sizeof line,
                "$GPGGA,%02d%02d%02d.00,4717.11399,N,00833.91590,E,4,12,0.8,499.6,M,48.0,M,1.0,0000*4A\r\n",
                s / 3600 % 24, s / 60 % 60, s % 60);
            break;
        case 1:
            std::snprintf(line, sizeof line, "$GPGSA,A,3,02,05,07,09,13,15,20,26,29,30,,,1.6,0.8,1.4*3B\r\n");
            break;
        case 2:
            std::snprintf(line, sizeof line,
                "$GPRMC,%02d%02d%02d.00,A,4717.11399,N,00833.91590,E,0.004,77.52,141226,,,R*6E\r\n", s / 3600 % 24,
                s / 60 % 60, s % 60);
            break;
        default:
            std::snprintf(line, sizeof line, "$GPZDA,%02d%02d%02d.00,14,12,2026,00,00*6F\r\n", s / 3600 % 24,
                s / 60 % 60, s % 60);
            break;
        }
        out += line;
        ++*lines;
    }
    return out;
}

// Nanoseconds a thread of this process spent on a processor.
double ThreadCpuSeconds(DWORD tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long ns = 0;
    in >> ns;
    return static_cast<double>(ns) / 1e9;
}

struct Tally {
    int lines = 0;
    int overruns = 0;
    int other = 0;
};

// The owner's side: takes every message the port hands over until `lines`
// lines came or nothing came for `quietMs`.
Tally Drain(CGPSSerial& port, int lines, int quietMs)
{
    Tally t;
    char buffer[CGPSSerial::kSlotSize + 1];
    auto last = std::chrono::steady_clock::now();
    while (t.lines < lines) {
        if (WaitForEventOrMessage(nullptr, 0, 100) < 0) {
            if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(quietMs))
                break;
            continue;
        }
        MSG msg;
        while (PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_REMOVE)) {
            int length = 0;
            if (!port.ReadMessage(buffer, &length, static_cast<int>(msg.wParam)))
                continue;
            last = std::chrono::steady_clock::now();
            if (buffer[0] == '$')
                ++t.lines;
            else if (std::strncmp(buffer, "COM_OVERRUN", 11) == 0)
                ++t.overruns;
            else
                ++t.other;
        }
    }
    return t;
}

// `readerKind` 0 the byte reader, 1 the block reader.
int OpenPort(CGPSSerial& port, FakeSerialDevice& fake, int readerKind)
{
    EnsureThreadQueue();
    // Notices an earlier run's port left (its reader ran ahead) are dropped.
    DrainThreadMessages(CGPSSerial::MessageId());
    fake.RegisterAs(77);
    port.SetInactivityCheck(0);
    port.SetFramingMode(1);
    return port.Open(GetCurrentThreadId(), 77, 115200, 8, 1, 0, readerKind, 0, 0);
}

void BM_PacedStream(benchmark::State& state)
{
    bool trace = state.range(0) != 0;
    const int readerKind = static_cast<int>(state.range(1));
    int seconds = PacedSeconds();
    CKestrelwickApp app;
    AttachResourceTable();
    app.SetInstrumentType(4);
    app.SetTraceLog(trace ? 1 : 0);
    std::string tracePath = (std::filesystem::temp_directory_path()
        / ("kw_serial_bench_" + std::to_string(getpid()) + ".txt"))
                                .string();
    int lines = 0;
    std::string bytes = NmeaBytes(static_cast<size_t>(kBytesPerSecond) * seconds, &lines);
    for (auto _ : state) {
        FakeSerialDevice fake;
        CGPSSerial port;
        port.SetTracePath(tracePath.c_str());
        if (OpenPort(port, fake, readerKind) != 1) {
            state.SkipWithError("the port did not open");
            return;
        }
        DWORD reader = port.GetReaderThreadId();
        // Idle first: a reader with nothing to read should cost nothing.
        double idle0 = ThreadCpuSeconds(reader);
        auto idleStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(IdleTime(seconds));
        double idleWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - idleStart).count();
        double idleCpu = ThreadCpuSeconds(reader) - idle0;

        double cpu0 = ThreadCpuSeconds(reader);
        auto start = std::chrono::steady_clock::now();
        fake.Stream(bytes, kBytesPerSecond);
        Tally t = Drain(port, lines, 3000);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = ThreadCpuSeconds(reader) - cpu0;
        port.Close();
        state.counters["lines_sent"] = lines;
        state.counters["lines_arrived"] = t.lines;
        state.counters["overruns"] = t.overruns;
        state.counters["reader_cpu_pct"] = 100.0 * cpu / wall;
        state.counters["idle_cpu_pct"] = 100.0 * idleCpu / idleWall;
        if (t.lines != lines || t.overruns != 0)
            state.SkipWithError("lines were lost or overrun");
    }
    std::remove(tracePath.c_str());
}
BENCHMARK(BM_PacedStream)
    ->ArgNames({ "trace", "block" })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 1 })
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_UnpacedAgainstBareRead(benchmark::State& state)
{
    const int readerKind = static_cast<int>(state.range(0));
    CKestrelwickApp app;
    int lines = 0;
    std::string bytes = NmeaBytes(static_cast<size_t>(kBytesPerSecond) * 30, &lines);
    for (auto _ : state) {
        // Baseline: a bare read() loop on the same kind of pseudo-terminal.
        double bareRate = 0;
        {
            FakeSerialDevice fake;
            SerialPort port;
            if (port.Open(fake.DevicePath()) != SerialPort::Opened || !port.Configure(SerialLineSettings {}, false)) {
                state.SkipWithError("no pseudo-terminal");
                return;
            }
            auto start = std::chrono::steady_clock::now();
            fake.Stream(bytes, 0);
            size_t got = 0;
            int seen = 0;
            char buffer[4096];
            while (got < bytes.size()) {
                if (port.WaitReadable(2000) != SerialPort::Readable)
                    break;
                size_t n = 0;
                if (port.Read(buffer, sizeof buffer, &n) != SerialPort::GotBytes)
                    continue;
                got += n;
                for (size_t i = 0; i < n; ++i)
                    seen += buffer[i] == '\n';
            }
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            bareRate = seen / wall;
        }
        FakeSerialDevice fake;
        CGPSSerial port;
        if (OpenPort(port, fake, readerKind) != 1) {
            state.SkipWithError("the port did not open");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        fake.Stream(bytes, 0);
        Tally t = Drain(port, lines, 3000);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        port.Close();
        double rate = t.lines / wall;
        state.counters["bare_read_lines_per_s"] = bareRate;
        state.counters["messages_per_s"] = rate;
        state.counters["x_bare_read"] = rate > 0 ? bareRate / rate : 0;
        state.counters["lines_arrived"] = t.lines;
        state.counters["lines_sent"] = lines;
        if (t.lines != lines || t.overruns != 0)
            state.SkipWithError("lines were lost or overrun");
    }
}
BENCHMARK(BM_UnpacedAgainstBareRead)
    ->ArgName("block")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
