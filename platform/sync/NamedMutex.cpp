/*
 * Recursive mutexes owned by a thread, found through a process-wide table of weak references, so a
 * name leads to one object while some caller keeps its shared_ptr. An inner std::mutex guards
 * owner and depth and is held only briefly; a thread that must wait sleeps on the condition
 * variable in slices the sync clock gives, and the last Unlock wakes one waiter.
 */
#include "platform/sync/NamedMutex.h"

#include "platform/sync/SyncThread.h"

#include <chrono>
#include <map>
#include <string>

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::weak_ptr<NamedMutex>>& Registry()
{
    static std::map<std::string, std::weak_ptr<NamedMutex>> names;
    return names;
}

} // namespace

std::shared_ptr<NamedMutex> NamedMutex::Open(const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::make_shared<NamedMutex>();
    std::lock_guard<std::mutex> lock(RegistryMutex());
    std::weak_ptr<NamedMutex>& slot = Registry()[name];
    std::shared_ptr<NamedMutex> mutex = slot.lock();
    // The slot is new or its mutex has died; either way the name starts afresh, unlocked.
    if (!mutex) {
        mutex = std::make_shared<NamedMutex>();
        slot = mutex;
    }
    return mutex;
}

bool NamedMutex::Lock(DWORD timeoutMs)
{
    DWORD self = GetCurrentThreadId();
    // The clock is read only when the mutex is held by another thread: a
    // free mutex costs no clock read.
    uint64_t deadline = 0;
    bool waited = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Tested before the time on each pass, so Lock(0) still takes a free mutex.
        if (m_depth == 0 || m_owner == self) {
            m_owner = self;
            ++m_depth;
            return true;
        }
        if (!waited) {
            deadline = DeadlineAfter(timeoutMs);
            waited = true;
        }
        int slice = RealWaitSliceMs(deadline);
        if (slice == 0)
            return false;
        if (slice < 0)
            m_cv.wait(lock);
        else
            m_cv.wait_for(lock, std::chrono::milliseconds(slice));
    }
}

bool NamedMutex::Unlock()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_depth == 0 || m_owner != GetCurrentThreadId())
            return false;
        if (--m_depth > 0)
            return true;
        m_owner = 0;
    }
    m_cv.notify_one();
    return true;
}

bool NamedMutex::IsHeldByCaller() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_depth > 0 && m_owner == GetCurrentThreadId();
}
