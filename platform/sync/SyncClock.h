// The clock every timed wait of the sync and serial layers reads: a steady
// millisecond count that tests can replace with a clock they move by hand,
// so that behaviour that depends on time (time-outs, idle flushes,
// inactivity reports) is tested without waiting and without racing.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>

// A wait without an end.
constexpr DWORD kWaitForever = 0xFFFFFFFFu;

// Milliseconds since an arbitrary start, never going back. Follows the
// manual clock while one is installed.
uint64_t TickCountMs();

// A deadline on that clock for a wait of `timeoutMs` from now
// (UINT64_MAX for kWaitForever).
uint64_t DeadlineAfter(DWORD timeoutMs);

// How long a waiter may block in real time before it reads the clock again,
// for a wait that ends at `deadline`: 0 when the deadline has passed, -1 for
// no end. With the real clock this is the rest of the wait; with a manual
// clock, which moves without notice, a short slice (or, when waits are
// skipped, 0 after moving the clock to the deadline).
int RealWaitSliceMs(uint64_t deadline);

// A clock moved by hand. While an object lives it is the clock of the
// process; the real clock returns when it is destroyed. One at a time.
class ManualClock {
public:
    explicit ManualClock(uint64_t startMs = 1000000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    uint64_t Now() const { return m_now.load(); }
    void Advance(uint64_t ms) { m_now.fetch_add(ms); }
    // With skipping on, a timed wait that would block moves the clock to its
    // own deadline at once (for tests that only need every wait to run out).
    void SetSkipWaits(bool on) { m_skipWaits.store(on); }
    bool SkipsWaits() const { return m_skipWaits.load(); }
    // Moves the clock forward to `ms` (never back).
    void MoveTo(uint64_t ms);

private:
    std::atomic<uint64_t> m_now;
    std::atomic<bool> m_skipWaits { false };
};

// The installed manual clock, or null.
ManualClock* CurrentManualClock();

// Sleeps `ms` milliseconds on the clock.
void SleepMs(DWORD ms);
