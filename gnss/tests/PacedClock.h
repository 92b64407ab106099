// A manual clock that keeps the real clock's pace, and runs ahead only
// while the program waits for an answer the fake receiver never gives.
//
// A test of an unanswered command otherwise spends the command's whole
// time-out in real time. Skipping every wait is no cure where other
// commands are answered: a wait that is to end by its answer could run out
// before the answer crossed the pseudo-terminal. Here the clock follows real
// time (so every answered wait, pause and thread behaves as on the real
// clock, and an answer lost under load costs its time-out, not a hang), and
// moves on quickly only while `runAhead` holds: the waits that no answer
// will end run out at once.
#pragma once

#include "platform/sync/SyncClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pacedclock {

class PacedClock {
public:
    // Milliseconds the clock runs ahead each real millisecond while the
    // condition holds: a 5 s time-out passes in about 50 ms.
    static constexpr uint64_t kAheadStepMs = 100;

    PacedClock()
        : m_own(std::in_place, TickCountMs())
        , m_clock(*m_own)
        , m_mover([this] { Move(); })
    {
    }
    // Paces a manual clock the test already has (and keeps after this).
    explicit PacedClock(ManualClock& clock)
        : m_clock(clock)
        , m_mover([this] { Move(); })
    {
    }
    ~PacedClock()
    {
        m_stop = true;
        m_mover.join();
    }
    PacedClock(const PacedClock&) = delete;
    PacedClock& operator=(const PacedClock&) = delete;

    // While `runAhead` holds (asked about once a real millisecond, on the
    // clock's own thread), the clock runs ahead; empty: never.
    void RunAheadWhile(std::function<bool()> runAhead)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_runAhead = std::move(runAhead);
    }

    // While held the clock stands still: once Hold(true) returns it moves no
    // more until Hold(false), so a wait the program begins meanwhile cannot
    // end by time.
    void Hold(bool on)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_held = on;
    }

private:
    void Move()
    {
        auto last = std::chrono::steady_clock::now();
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Whole milliseconds; the rest is carried to the next round.
            const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - last);
            last += real;
            // The question is asked outside the lock: it may take the fake
            // device's lock, which a device's callback holds while it calls
            // Hold. The clock moves only if not held once it is answered.
            std::function<bool()> runAhead;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_held)
                    continue;
                runAhead = m_runAhead;
            }
            const bool ahead = runAhead && runAhead();
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_held)
                continue;
            m_clock.Advance(static_cast<uint64_t>(real.count()) + (ahead ? kAheadStepMs : 0));
        }
    }

    std::optional<ManualClock> m_own;
    ManualClock& m_clock;
    std::mutex m_lock;
    std::function<bool()> m_runAhead;
    bool m_held = false;
    std::atomic<bool> m_stop { false };
    std::thread m_mover; // last: started once the rest stands
};

} // namespace pacedclock
