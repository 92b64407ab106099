// Events (auto- and manual-reset) and the waits on them: for one event, for
// the first of several, and for the first of several or a message in the
// calling thread's queue (the queue that PostThreadMessage fills). Every
// time-out is in milliseconds on the sync clock (SyncClock.h).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/sync/SyncClock.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct SyncWaiter;

class SyncEvent {
public:
    // An auto-reset event lets one wait through per Set and is then reset;
    // a manual-reset event stays set until Reset.
    SyncEvent(bool manualReset, bool initiallySet);
    ~SyncEvent();
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was (or became) set within the time.
    bool Wait(DWORD timeoutMs);

    // For the waits below: takes the set state as a wait through it would.
    bool TryTake();
    void AddWaiter(const std::shared_ptr<SyncWaiter>& waiter);
    void RemoveWaiter(const SyncWaiter* waiter);

private:
    mutable std::mutex m_mutex;
    bool m_manualReset;
    bool m_set;
    // Shared: a waiter that gave up may be gone before a Set that saw it
    // has woken it.
    std::vector<std::shared_ptr<SyncWaiter>> m_waiters;
};

// The index of the first of `events` that is set (taking it), or -1 when the
// time ran out.
int WaitForAnyEvent(SyncEvent* const* events, int count, DWORD timeoutMs);

// As WaitForAnyEvent, but also ends when a message waits in the calling
// thread's queue: then the result is `count` and the message is left there.
// Makes the calling thread's queue when it has none.
int WaitForEventOrMessage(SyncEvent* const* events, int count, DWORD timeoutMs);

// Takes every message `messageId` out of the calling thread's queue and
// answers how many there were.
int DrainThreadMessages(UINT messageId);
