/*
 * Threads block here until an event is set, a message arrives or the sync clock reaches a
 * deadline. A wait first tries to take an event; failing that, it registers a shared SyncWaiter
 * with each event and loops: check the events, ask the clock for a slice, sleep. Set marks the
 * event and then wakes the registered waiters, but a wake-up is only a hint: the set state is
 * claimed through TryTake, so a woken thread that finds nothing sleeps again.
 */
#include "platform/sync/SyncEvent.h"

#include "platform/win/ThreadQueue.h"
#include "platform/win/WinApi.h"

#include <algorithm>
#include <chrono>

// Someone blocked in one of the waits below. A thread that also waits for
// its message queue blocks on the queue itself and is woken through it.
struct SyncWaiter {
    std::mutex mutex;
    std::condition_variable cv;
    // Written under `mutex` and tested by the sleeper under the same lock, so a notification sent
    // just before the sleep begins is not lost.
    bool notified = false;
    DWORD queueThread = 0;

    void Notify()
    {
        if (queueThread != 0) {
            WakeThreadQueue(queueThread);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            notified = true;
        }
        cv.notify_all();
    }
};

SyncEvent::SyncEvent(bool manualReset, bool initiallySet)
    : m_manualReset(manualReset)
    , m_set(initiallySet)
{
}

SyncEvent::~SyncEvent() = default;

void SyncEvent::Set()
{
    std::vector<std::shared_ptr<SyncWaiter>> waiters;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        // The copied pointers keep each waiter alive until it is notified, even if its wait
        // returns and deregisters meanwhile.
        waiters = m_waiters;
    }
    // Outside the event's lock: a queue waiter checks events while it holds
    // its queue's lock, so the two locks are only ever taken in that order.
    for (const auto& w : waiters)
        w->Notify();
}

void SyncEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool SyncEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool SyncEvent::TryTake()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_set)
        return false;
    // Test and reset share one lock, so when a Set wakes several waiters of an auto-reset event,
    // one takes it and the others go on waiting.
    if (!m_manualReset)
        m_set = false;
    return true;
}

void SyncEvent::AddWaiter(const std::shared_ptr<SyncWaiter>& waiter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiters.push_back(waiter);
}

void SyncEvent::RemoveWaiter(const SyncWaiter* waiter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiters.erase(std::remove_if(m_waiters.begin(), m_waiters.end(),
                        [&](const std::shared_ptr<SyncWaiter>& w) { return w.get() == waiter; }),
        m_waiters.end());
}

bool SyncEvent::Wait(DWORD timeoutMs)
{
    SyncEvent* self = this;
    return WaitForAnyEvent(&self, 1, timeoutMs) == 0;
}

namespace {

int TakeFirst(SyncEvent* const* events, int count)
{
    // The lowest index wins and the scan stops there, leaving later set events untouched for the
    // next wait. Null entries are skipped but keep their index.
    for (int i = 0; i < count; ++i)
        if (events[i] != nullptr && events[i]->TryTake())
            return i;
    return -1;
}

// Deregisters on every way out of a wait. It keeps the caller's array by pointer, so array and
// events must outlast the wait.
class Registration {
public:
    Registration(SyncEvent* const* events, int count, const std::shared_ptr<SyncWaiter>& waiter)
        : m_events(events)
        , m_count(count)
        , m_waiter(waiter)
    {
        for (int i = 0; i < count; ++i)
            if (events[i] != nullptr)
                events[i]->AddWaiter(waiter);
    }
    ~Registration()
    {
        for (int i = 0; i < m_count; ++i)
            if (m_events[i] != nullptr)
                m_events[i]->RemoveWaiter(m_waiter.get());
    }

private:
    SyncEvent* const* m_events;
    int m_count;
    std::shared_ptr<SyncWaiter> m_waiter;
};

} // namespace

int WaitForAnyEvent(SyncEvent* const* events, int count, DWORD timeoutMs)
{
    // Already set: no waiter to register (the common case of a busy hand-off).
    int ready = TakeFirst(events, count);
    if (ready >= 0 || timeoutMs == 0)
        return ready;
    uint64_t deadline = DeadlineAfter(timeoutMs);
    auto shared = std::make_shared<SyncWaiter>();
    SyncWaiter& waiter = *shared;
    Registration reg(events, count, shared);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(waiter.mutex);
            // Cleared before the events are checked: a Set after the check leaves the flag true
            // and the sleep ends at once. Clearing it after the check could wipe out that Set and
            // leave the thread asleep beside a set event.
            waiter.notified = false;
        }
        int taken = TakeFirst(events, count);
        if (taken >= 0)
            return taken;
        int slice = RealWaitSliceMs(deadline);
        if (slice == 0)
            return -1;
        std::unique_lock<std::mutex> lock(waiter.mutex);
        if (slice < 0)
            waiter.cv.wait(lock, [&] { return waiter.notified; });
        else
            waiter.cv.wait_for(lock, std::chrono::milliseconds(slice), [&] { return waiter.notified; });
    }
}

int WaitForEventOrMessage(SyncEvent* const* events, int count, DWORD timeoutMs)
{
    EnsureThreadQueue();
    uint64_t deadline = DeadlineAfter(timeoutMs);
    auto shared = std::make_shared<SyncWaiter>();
    // From here Notify wakes the queue instead of the condition variable, so the queue has to
    // exist before the waiter is registered.
    shared->queueThread = static_cast<DWORD>(GetUiThreadId());
    Registration reg(events, count, shared);
    int taken = -1;
    auto ready = [&] {
        taken = TakeFirst(events, count);
        return taken >= 0;
    };
    for (;;) {
        int slice = RealWaitSliceMs(deadline);
        // A wait without end still looks up now and then; every wake-up
        // arrives through the queue, so this costs nothing.
        int r = WaitThreadQueue(slice < 0 ? 60000 : slice, ready);
        if (r == 2)
            return taken;
        if (r == 1)
            return count;
        // Tested after the queue wait, so even a time-out of 0 looks once at events and messages
        // before giving up.
        if (slice == 0)
            return -1;
    }
}

int DrainThreadMessages(UINT messageId)
{
    int n = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, messageId, messageId, PM_REMOVE))
        ++n;
    return n;
}
