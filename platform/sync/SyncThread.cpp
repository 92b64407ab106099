#include "platform/sync/SyncThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

DWORD GetCurrentThreadId()
{
    // A thread's id never changes: ask the kernel once per thread, since the
    // named mutexes ask at every lock and unlock.
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    int nice = 0;
    if (priority == ThreadPriority::BelowNormal)
        nice = 2;
    else if (priority == ThreadPriority::Lowest)
        nice = 19;
    // On Linux the "process" of setpriority with a thread id is that thread.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), nice) == 0;
}

SyncThread::SyncThread() = default;

SyncThread::~SyncThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool SyncThread::Start(std::function<void()> body, ThreadPriority priority)
{
    if (m_thread.joinable())
        return false;
    m_ended.Reset();
    SyncEvent started(true, false);
    DWORD id = 0;
    m_thread = std::thread([this, &started, &id, priority, body = std::move(body)] {
        id = GetCurrentThreadId();
        started.Set();
        if (priority != ThreadPriority::Normal)
            SetCurrentThreadPriority(priority);
        body();
        m_ended.Set();
    });
    started.Wait(kWaitForever);
    m_threadId = id;
    return true;
}

bool SyncThread::Join(DWORD timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    if (!m_ended.Wait(timeoutMs))
        return false;
    m_thread.join();
    return true;
}
