// Helpers of the instrument tests: an application, a temporary application
// folder, and an instrument whose profile points at a scripted device.
#pragma once

#include "gnss/tests/PacedClock.h"
#include "gnss/tests/QuickPortSettle.h"
#include "totalstation/tests/GeoComTransactions.h"
#include "totalstation/tests/LevelDialogOnConnect.h"
#include "platform/base/PathUtil.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"
#include "platform/win/UiDriver.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2LevelDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace t2test {

// The fake instrument needs no time to wake, lock on or reset its radio:
// the instrument's own pauses are off in the instrument tests (a test of a
// pause switches them on).
inline const bool kDevicePausesOff = [] {
    CT2Instrument::SetDevicePauses(0);
    return true;
}();

// Another thread holding the tracked copy ("MutexForTrackData") from
// construction until destruction, past every parser's wait.
class TrackedCopyHeld {
public:
    TrackedCopyHeld()
        : m_track(NamedMutex::Open("MutexForTrackData"))
        , m_holder([this] {
            m_track->Lock(kWaitForever);
            m_held = true;
            while (!m_release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_track->Unlock();
        })
    {
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TrackedCopyHeld()
    {
        m_release = true;
        m_holder.join();
    }
    TrackedCopyHeld(const TrackedCopyHeld&) = delete;
    TrackedCopyHeld& operator=(const TrackedCopyHeld&) = delete;

private:
    std::shared_ptr<NamedMutex> m_track;
    std::atomic<bool> m_held { false };
    std::atomic<bool> m_release { false };
    std::thread m_holder;
};

// A port number of its own for each fake.
inline int NextPortNumber()
{
    static int next = 60;
    return ++next;
}

inline int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Waits (real time) until `fake` has received `part` `count` times.
inline bool WaitForCount(const FakeSerialDevice& fake, const std::string& part, int count, int timeoutMs = 3000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (CountOf(fake.Received(), part) < count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits (real time) until `condition` holds.
template <class F>
bool WaitUntil(F condition, int timeoutMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Moves a manual clock on only while `step` gives a step (milliseconds of
// the clock each real millisecond); otherwise the clock stands still, so
// that no wait an answer ends can run out however slowly the machine
// runs. Asked about once a real millisecond, on the driver's own thread.
class ClockStepped {
public:
    ClockStepped(ManualClock& clock, std::function<uint64_t()> step)
        : m_thread([this, &clock, step = std::move(step)] {
            while (!m_stop) {
                if (const uint64_t ms = step())
                    clock.Advance(ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    ~ClockStepped()
    {
        m_stop = true;
        m_thread.join();
    }
    ClockStepped(const ClockStepped&) = delete;
    ClockStepped& operator=(const ClockStepped&) = delete;

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// A manual clock that stands still but while `instrument` waits for one of
// `commands` (the part it has pending begins with it), which no answer of
// the fake ends: that wait runs out at once; while it waits for quiet
// after an answer (after an earlier wait ran out) with all the fake sent
// read: that quiet passes; and while it waits for an answer that can no
// longer come: a real instrument's time never stands still, so that wait
// runs out too. Every other wait ends by its answer alone.
// Constructed after the instrument, so that it goes first.
class StillPastUnanswered {
public:
    StillPastUnanswered(const CT2Instrument& instrument, const FakeSerialDevice& fake, std::vector<std::string> commands)
        : m_own(std::in_place)
        , m_driver(*m_own, Step(instrument, fake, std::move(commands)))
    {
    }
    // The same on a manual clock the test keeps.
    StillPastUnanswered(ManualClock& clock, const CT2Instrument& instrument, const FakeSerialDevice& fake,
        std::vector<std::string> commands)
        : m_driver(clock, Step(instrument, fake, std::move(commands)))
    {
    }
    StillPastUnanswered(const StillPastUnanswered&) = delete;
    StillPastUnanswered& operator=(const StillPastUnanswered&) = delete;

private:
    static std::function<uint64_t()> Step(
        const CT2Instrument& instrument, const FakeSerialDevice& fake, std::vector<std::string> commands)
    {
        return [&instrument, &fake, commands = std::move(commands), idle = Idle {}]() mutable -> uint64_t {
            const std::string pending(static_cast<const char*>(instrument.GetLastCommand()));
            const bool unanswered = !pending.empty() && std::any_of(commands.begin(), commands.end(), [&](const std::string& c) {
                return pending.compare(0, c.size(), c) == 0;
            });
            if (unanswered)
                return pacedclock::PacedClock::kAheadStepMs;
            const bool taken = fake.WaitUntilTaken(0);
            if (instrument.IsAwaitingQuiet() == 1 && taken)
                return 20;
            return idle.LongEnough(pending, fake.Received().size(), taken) ? pacedclock::PacedClock::kAheadStepMs : 0;
        };
    }

    // Whether the program has waited, with nothing more on its way, for an
    // answer that can no longer come: the same part pending all along, the
    // fake having heard nothing more since and having nothing left to send
    // (a delayed answer still counts as on its way), all it sent read, for
    // longer than any answer the fake sent needs to be handled. A late
    // answer that spoilt the request's own (run into one line with it)
    // leaves such a wait; so does an answer lost on the way.
    struct Idle {
        static constexpr auto kSettle = std::chrono::milliseconds(300);

        bool LongEnough(const std::string& pending, size_t heard, bool taken)
        {
            const auto now = std::chrono::steady_clock::now();
            if (pending.empty() || !taken || pending != m_pending || heard != m_heard) {
                m_pending = taken ? pending : std::string();
                m_heard = heard;
                m_since = now;
                return false;
            }
            return now - m_since >= kSettle;
        }

    private:
        std::string m_pending;
        size_t m_heard = 0;
        std::chrono::steady_clock::time_point m_since {};
    };

    std::optional<ManualClock> m_own;
    ClockStepped m_driver; // last: started once the clock stands
};

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/kw_t2_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::string command = "rm -rf '" + m_path + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline bool IsGeoComCode(uint32_t code) { return code == 0x10001 || code == 0x10010; }

// Points the current profile's instrument port at `fake` and selects `code`.
inline void AimAt(CT2Instrument& instrument, FakeSerialDevice& fake, uint32_t code)
{
    if (IsGeoComCode(code))
        fake.SetReplyShaper(ShapeGeoComReply);
    int number = NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(instrument.SelectModel(code, 1), 1);
    T2PortSettings& port = instrument.GetCurrentProfile().Ports[0];
    port.port = number;
    port.baud = 9600;
    port.dataBits = 8;
    port.stopBits = 1;
    port.parity = 0;
    instrument.GetCurrentProfile().Ports[1].port = 0;
}

} // namespace t2test
