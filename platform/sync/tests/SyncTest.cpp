// Events, waits for an event or a thread message on the window layer's
// queue, named mutexes with timed waits, joined threads and the clock.
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/SyncEvent.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kw_sync_test {

TEST(SyncEventTest, AutoResetLetsOneWaitThroughManualStaysSet)
{
    SyncEvent autoEvent(false, true);
    // Takes the initial set state, which is why the same call on the next line fails.
    EXPECT_TRUE(autoEvent.Wait(0));
    EXPECT_FALSE(autoEvent.Wait(0));
    SyncEvent manual(true, false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

TEST(SyncEventTest, WaitForAnyWakesOnASetFromAnotherThread)
{
    SyncEvent a(false, false);
    SyncEvent b(false, false);
    SyncEvent* both[] = { &a, &b };
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Set();
    });
    // The result is b's index. The ten seconds are only a cap: the Set after about 20 ms ends the
    // wait.
    EXPECT_EQ(WaitForAnyEvent(both, 2, 10000), 1);
    setter.join();
    EXPECT_FALSE(b.IsSet()); // taken
    a.Set();
    b.Set();
    // With both set, a at index 0 is taken and b stays set, so the next call answers 1.
    EXPECT_EQ(WaitForAnyEvent(both, 2, 0), 0); // the first set one
    EXPECT_EQ(WaitForAnyEvent(both, 2, 0), 1);
}

TEST(SyncEventTest, TimedWaitsFollowTheManualClock)
{
    ManualClock clock;
    SyncEvent e(false, false);
    std::atomic<int> result { 99 };
    std::thread waiter([&] {
        SyncEvent* one[] = { &e };
        result = WaitForAnyEvent(one, 1, 1000);
    });
    // Gives the waiter real time to fix its deadline at 1001000, the clock's start of 1000000 plus
    // 1000, before the clock is moved.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 99); // real time alone does not end it
    // Now 1000999, one millisecond short of the deadline, so the wait must still be running after
    // the pause; the Advance(1) below reaches it.
    clock.Advance(999);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 99);
    clock.Advance(1);
    waiter.join();
    EXPECT_EQ(result.load(), -1);

    clock.SetSkipWaits(true);
    uint64_t before = TickCountMs();
    // The clock jumps straight to the deadline, so exactly 250 ms pass on it and no real sleep
    // happens.
    SleepMs(250);
    EXPECT_EQ(TickCountMs() - before, 250u);
}

TEST(SyncEventTest, WaitForEventOrThreadMessage)
{
    EnsureThreadQueue();
    DWORD self = GetCurrentThreadId();
    EXPECT_EQ(self, GetUiThreadId()); // one id for both layers
    UINT id = RegisterWindowMessage("SyncTest_Message");
    SyncEvent e(false, false);
    SyncEvent* one[] = { &e };
    EXPECT_EQ(WaitForEventOrMessage(one, 1, 0), -1);

    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(PostThreadMessage(self, id, 5, 6));
    });
    // Here 1 is the count of events, meaning a message came, not an index. The wait leaves the
    // message in the queue, so PeekMessage below can still fetch it with its parameters.
    EXPECT_EQ(WaitForEventOrMessage(one, 1, 10000), 1);
    poster.join();
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, id, id, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 6);

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.Set();
    });
    // The queue is empty again, so the 0 can only come from the event at index 0.
    EXPECT_EQ(WaitForEventOrMessage(one, 1, 10000), 0);
    setter.join();

    // Draining by id leaves other messages.
    UINT other = RegisterWindowMessage("SyncTest_Other");
    for (int i = 0; i < 4; ++i)
        PostThreadMessage(self, id, static_cast<WPARAM>(i), 0);
    PostThreadMessage(self, other, 0, 0);
    EXPECT_EQ(DrainThreadMessages(id), 4);
    EXPECT_EQ(DrainThreadMessages(id), 0);
    EXPECT_EQ(DrainThreadMessages(other), 1);
}

TEST(NamedMutexTest, OneMutexPerNameWithTimedWaits)
{
    std::shared_ptr<NamedMutex> send = NamedMutex::Open("MutexForSendingData");
    std::shared_ptr<NamedMutex> again = NamedMutex::Open("MutexForSendingData");
    EXPECT_EQ(send.get(), again.get());
    // Names are compared with their case, so this one is another mutex.
    EXPECT_NE(send.get(), NamedMutex::Open("mutexforsendingdata").get());
    // Both temporaries live until the whole expression ends, so the second cannot reuse the first
    // one's address and pass for the same mutex.
    EXPECT_NE(NamedMutex::Open("").get(), NamedMutex::Open("").get());

    ASSERT_TRUE(send->Lock(0));
    EXPECT_TRUE(send->Lock(0)); // the owner again
    std::atomic<int> other { -1 };
    // The main thread holds two locks, so this wait runs its 50 ms and fails.
    std::thread t([&] { other = again->Lock(50) ? 1 : 0; });
    t.join();
    EXPECT_EQ(other.load(), 0);
    // Depth goes from 2 to 1: the call succeeds, yet the mutex stays with this thread.
    EXPECT_TRUE(send->Unlock());
    EXPECT_TRUE(send->IsHeldByCaller());
    std::thread waiter([&] {
        other = again->Lock(10000) ? 1 : 0;
        again->Unlock();
    });
    // Lets the waiter block first, so the final Unlock has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(send->Unlock());
    waiter.join();
    EXPECT_EQ(other.load(), 1);
    EXPECT_FALSE(send->Unlock()); // not held
}

TEST(SyncThreadTest, JoinWithATimeLimitAndTheThreadId)
{
    // Declared before the thread object and so destroyed after it: the joining destructor runs
    // while the body can still use both.
    SyncEvent go(true, false);
    std::atomic<DWORD> seen { 0 };
    SyncThread t;
    ASSERT_TRUE(t.Start([&] {
        seen = GetCurrentThreadId();
        go.Wait(kWaitForever);
    }, ThreadPriority::BelowNormal));
    EXPECT_NE(t.GetThreadId(), 0u);
    EXPECT_FALSE(t.Start([] {}));
    // The body is blocked on `go`, so this must time out, and the thread stays joinable for the
    // second Join.
    EXPECT_FALSE(t.Join(20));
    go.Set();
    EXPECT_TRUE(t.Join(10000));
    EXPECT_EQ(seen.load(), t.GetThreadId());
    EXPECT_TRUE(t.HasEnded());
    EXPECT_TRUE(t.Start([] {})); // again after the join
    EXPECT_TRUE(t.Join(10000));
}

} // namespace kw_sync_test
using namespace kw_sync_test;
