// What the disk syncs cost a benchmark whose work syncs on every call (a
// point stored, a node added to a figure): every fdatasync of the program
// goes through this counter, which times it, so the benchmark can say how
// much of its wall time the disk took and how much the work itself.
//
// Include it in exactly one file of a benchmark program: it defines the
// program's fdatasync, which the program's own code (the DBF engine linked
// into it) calls instead of the C library's.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <sys/syscall.h>
#include <unistd.h>

struct SyncTally {
    std::atomic<std::uint64_t> calls { 0 };
    std::atomic<std::uint64_t> nanoseconds { 0 };
};

inline SyncTally& Syncs()
{
    static SyncTally tally;
    return tally;
}

extern "C" int fdatasync(int fd)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = static_cast<int>(::syscall(SYS_fdatasync, fd));
    const auto spent = std::chrono::steady_clock::now() - start;
    Syncs().calls += 1;
    Syncs().nanoseconds += static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
    return result;
}

// The syncs of the timed stretches (each between Start and Stop) per
// operation, as counters: "syncs_per_op", "sync_us_per_op" (the disk's part
// of the wall time), "wall_us_per_op" and "wall_us_without_sync_per_op"
// (the work's part).
class SyncCost {
public:
    void Start()
    {
        m_calls = Syncs().calls;
        m_nanoseconds = Syncs().nanoseconds;
        m_start = std::chrono::steady_clock::now();
    }
    void Stop()
    {
        m_wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        m_syncCalls += static_cast<double>(Syncs().calls - m_calls);
        m_syncSeconds += static_cast<double>(Syncs().nanoseconds - m_nanoseconds) * 1e-9;
    }
    template <class State> void Report(State& state, double operations) const
    {
        if (operations <= 0)
            return;
        state.counters["syncs_per_op"] = m_syncCalls / operations;
        state.counters["sync_us_per_op"] = m_syncSeconds * 1e6 / operations;
        state.counters["wall_us_per_op"] = m_wall * 1e6 / operations;
        state.counters["wall_us_without_sync_per_op"] = (m_wall - m_syncSeconds) * 1e6 / operations;
    }

private:
    std::uint64_t m_calls = 0;
    std::uint64_t m_nanoseconds = 0;
    std::chrono::steady_clock::time_point m_start;
    double m_wall = 0.0;
    double m_syncCalls = 0.0;
    double m_syncSeconds = 0.0;
};
