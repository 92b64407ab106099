// A mutex whose lock can be tried for a time, made of a plain mutex and a
// condition variable. std::timed_mutex waits with pthread_mutex_clocklock,
// which ThreadSanitizer does not see: every lock taken that way looks like
// none to it, and the data the lock guards like a race. Waits through a
// condition variable it follows, so the thread checks stay meaningful.
// Meets the standard's TimedLockable (lock_guard, unique_lock).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    template <class Rep, class Period> bool try_lock_for(const std::chrono::duration<Rep, Period>& time)
    {
        return TryLockFor(std::chrono::duration_cast<std::chrono::nanoseconds>(time));
    }

private:
    bool TryLockFor(std::chrono::nanoseconds time);

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_locked = false;
};
