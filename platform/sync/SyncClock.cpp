#include "platform/sync/SyncClock.h"

#include <chrono>
#include <climits>
#include <thread>

namespace {

std::atomic<ManualClock*> g_manual { nullptr };
// How many threads are reading the manual clock now: a clock that goes
// away waits until none is, so no thread reads it after it is gone.
std::atomic<int> g_manualReaders { 0 };

// Counts the holder as a reader of the manual clock for its life.
class ManualReader {
public:
    ManualReader() { g_manualReaders.fetch_add(1); }
    ~ManualReader() { g_manualReaders.fetch_sub(1); }
    ManualReader(const ManualReader&) = delete;
    ManualReader& operator=(const ManualReader&) = delete;
    ManualClock* Clock() const { return g_manual.load(); }
};

// A manual clock is not watched: waiters look at it again this often.
constexpr int kManualSliceMs = 2;

uint64_t SteadyMs()
{
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

} // namespace

uint64_t TickCountMs()
{
    const ManualReader reader;
    if (ManualClock* manual = reader.Clock())
        return manual->Now();
    return SteadyMs() + 1000000;
}

uint64_t DeadlineAfter(DWORD timeoutMs)
{
    if (timeoutMs == kWaitForever)
        return UINT64_MAX;
    return TickCountMs() + timeoutMs;
}

int RealWaitSliceMs(uint64_t deadline)
{
    const ManualReader reader;
    ManualClock* manual = reader.Clock();
    uint64_t now = manual ? manual->Now() : TickCountMs();
    if (deadline != UINT64_MAX && now >= deadline)
        return 0;
    if (manual) {
        if (manual->SkipsWaits() && deadline != UINT64_MAX) {
            manual->MoveTo(deadline);
            return 0;
        }
        return kManualSliceMs;
    }
    if (deadline == UINT64_MAX)
        return -1;
    uint64_t rest = deadline - now;
    return rest > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(rest);
}

ManualClock::ManualClock(uint64_t startMs)
    : m_now(startMs)
{
    g_manual.store(this);
}

ManualClock::~ManualClock()
{
    ManualClock* self = this;
    g_manual.compare_exchange_strong(self, nullptr);
    // A thread that took the clock before it was taken away ends its read.
    while (g_manualReaders.load() != 0)
        std::this_thread::yield();
}

void ManualClock::MoveTo(uint64_t ms)
{
    uint64_t now = m_now.load();
    while (now < ms && !m_now.compare_exchange_weak(now, ms)) {
    }
}

ManualClock* CurrentManualClock()
{
    return g_manual.load();
}

void SleepMs(DWORD ms)
{
    uint64_t deadline = DeadlineAfter(ms);
    for (;;) {
        int slice = RealWaitSliceMs(deadline);
        if (slice == 0)
            return;
        if (slice < 0)
            slice = 1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
}
