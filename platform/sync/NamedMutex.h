// Mutexes shared by name inside the process ("MutexForSendingData" is one
// mutex for the total-station and GNSS drivers alike). A mutex belongs to
// the thread that locked it and may be locked again by that thread; it
// lives while anyone holds it.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/sync/SyncClock.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class NamedMutex {
public:
    // The mutex of that name, made on first use; an empty or null name
    // makes a mutex of its own.
    static std::shared_ptr<NamedMutex> Open(const char* name);

    NamedMutex() = default;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when the calling thread holds it within the time.
    bool Lock(DWORD timeoutMs);
    // Releases one lock of the calling thread; false when it held none.
    bool Unlock();
    bool IsHeldByCaller() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    DWORD m_owner = 0;
    int m_depth = 0;
};

// Holds a named mutex for a scope when it was obtained in time.
class NamedMutexLock {
public:
    NamedMutexLock(NamedMutex* mutex, DWORD timeoutMs)
        : m_mutex(mutex)
        , m_held(mutex != nullptr && mutex->Lock(timeoutMs))
    {
    }
    ~NamedMutexLock()
    {
        if (m_held)
            m_mutex->Unlock();
    }
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;
    bool IsHeld() const { return m_held; }

private:
    NamedMutex* m_mutex;
    bool m_held;
};
