/*
 * Lets a thread sleep until its queue holds something or a caller's condition is met, and lets
 * other threads wake it or hand it functions. PostThreadWork stores the function and a marker
 * message under the target's lock, then wakes the thread; RunThreadWork takes the stored functions
 * out and runs them. WaitThreadQueue returns 2 for the condition, 1 for queued input and 0 for a
 * timeout.
 */
#include "platform/win/ThreadQueue.h"

#include "platform/win/impl/Core.h"

#include <chrono>

using namespace winimpl;

void EnsureThreadQueue()
{
    CurrentThreadShared();
}

int WaitThreadQueue(int sliceMs, const std::function<bool()>& ready)
{
    ThreadState& ts = CurrentThread();
    std::unique_lock<std::mutex> lock(ts.mutex);
    auto pending = [&] { return !ts.posted.empty() || !ts.sent.empty() || ts.quitPosted; };
    int result = 0;
    // The condition runs with the queue's lock held, so it must not take that lock.
    auto done = [&] {
        if (ready && ready()) {
            result = 2;
            return true;
        }
        if (pending()) {
            result = 1;
            return true;
        }
        return false;
    };
    if (sliceMs <= 0) {
        done();
        return result;
    }
    ts.cv.wait_for(lock, std::chrono::milliseconds(sliceMs), done);
    return result;
}

bool WakeThreadQueue(DWORD threadId)
{
    std::shared_ptr<ThreadState> ts = FindThread(threadId);
    if (!ts)
        return false;
    {
        // Taking the lock orders this wake after a waiter's check.
        std::lock_guard<std::mutex> lock(ts->mutex);
    }
    ts->cv.notify_all();
    return true;
}

UINT winimpl::ThreadWorkMessage()
{
    static const UINT message = RegisterWindowMessage("KwThreadWork");
    return message;
}

void winimpl::RunThreadWork(ThreadState& ts)
{
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(ts.mutex);
        // Swapped out so that items run unlocked and can post further work.
        work.swap(ts.work);
    }
    for (auto& item : work)
        item();
}

bool PostThreadWork(DWORD threadId, std::function<void()> work)
{
    if (!work)
        return false;
    std::shared_ptr<ThreadState> ts = FindThread(threadId);
    if (!ts)
        return false;
    MSG m {};
    m.message = ThreadWorkMessage();
    m.time = static_cast<DWORD>(NowMs());
    {
        std::lock_guard<std::mutex> lock(ts->mutex);
        if (!ts->alive)
            return false;
        ts->work.push_back(std::move(work));
        ts->posted.push_back(m);
    }
    WakeThread(*ts);
    return true;
}
