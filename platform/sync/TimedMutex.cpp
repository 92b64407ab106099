/*
 * The lock is a flag under an inner mutex that is held only for moments. Waiters sleep until the
 * flag clears and set it again before letting the inner mutex go, so one of them wins.
 */
#include "platform/sync/TimedMutex.h"

void TimedMutex::lock()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_released.wait(guard, [this] { return !m_locked; });
    m_locked = true;
}

bool TimedMutex::try_lock()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_locked)
        return false;
    m_locked = true;
    return true;
}

bool TimedMutex::TryLockFor(std::chrono::nanoseconds time)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_released.wait_for(guard, time, [this] { return !m_locked; }))
        return false;
    m_locked = true;
    return true;
}

void TimedMutex::unlock()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_locked = false;
    }
    m_released.notify_one();
}
