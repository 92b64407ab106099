// A thread that is always joined: its owner waits for it with a time limit
// and, whatever that wait gave, the object never lets the thread run on
// past its own destruction (the destructor joins). Threads carry the kernel
// thread id that PostThreadMessage takes.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/sync/SyncEvent.h"

#include <functional>
#include <thread>

// The calling thread's id, as PostThreadMessage and the window layer use it.
DWORD GetCurrentThreadId();

enum class ThreadPriority { Normal, BelowNormal, Lowest };

// Sets the calling thread's scheduling priority (a nice value for this
// thread only); false when the system refused.
bool SetCurrentThreadPriority(ThreadPriority priority);

class SyncThread {
public:
    SyncThread();
    ~SyncThread();
    SyncThread(const SyncThread&) = delete;
    SyncThread& operator=(const SyncThread&) = delete;

    // Starts `body` at `priority`; false when a thread already runs or was
    // not yet joined. The thread id is known when Start returns.
    bool Start(std::function<void()> body, ThreadPriority priority = ThreadPriority::Normal);
    // Waits at most `timeoutMs` for the thread to end; true when it ended
    // and was joined (also when none was started).
    bool Join(DWORD timeoutMs);
    bool IsStarted() const { return m_thread.joinable(); }
    bool HasEnded() const { return m_ended.IsSet(); }
    DWORD GetThreadId() const { return m_threadId; }

private:
    std::thread m_thread;
    SyncEvent m_ended { true, false };
    DWORD m_threadId = 0;
};
