// The controller's query thread: windows' receiver queries run there in
// order, off the caller's thread; without a driver they answer 0 without
// running; and a driver is never deleted while a query runs on it.
#include "gnss/CGnssController.h"

#include "SerialPortTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace kw_c_gnss_controller_queries_test {

// Kept outside the driver because it is read after the driver has been deleted.
std::atomic<bool> g_driverGone { false };

class QueriedReceiver : public CGnssReceiver {
public:
    explicit QueriedReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
        // Each new driver clears the flag, so an earlier test's deleted driver does not count.
        g_driverGone = false;
    }
    ~QueriedReceiver() override { g_driverGone = true; }
    int ParseMessage(const char*, int) override { return 0; }
    // Takes `slowMs`, then answers how many queries came before it.
    int QueryStatus() override
    {
        // Set before the sleep, so a test that sees it knows the query is under way and can act in
        // the middle of it. It is not cleared afterwards.
        running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
        // Read after the sleep, so it shows whether the driver was deleted while the query was
        // running.
        aliveAtEnd = !g_driverGone.load();
        threads.push_back(std::this_thread::get_id());
        // This query is already in the list, so the first one answers 1, the second 2, and the
        // answers show the order in which they ran.
        return static_cast<int>(threads.size());
    }
    std::atomic<int> slowMs { 0 };
    std::atomic<bool> running { false };
    std::atomic<bool> aliveAtEnd { false };
    // Written on the query thread without a lock. A test may read it once no query is pending.
    std::vector<std::thread::id> threads;
};

// Collects answers that may arrive on another thread, hence the lock. Tests read values directly
// only after the expected number of answers is in.
struct Answers {
    std::mutex lock;
    std::vector<int> values;
    void Add(int v)
    {
        std::lock_guard<std::mutex> guard(lock);
        values.push_back(v);
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> guard(lock);
        return values.size();
    }
};

// Polls up to 500 times, 10 ms apart, so it gives up after about five seconds and returns false
// rather than hanging the test.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(GnssControllerQueries, RunInOrderOffTheCallersThread)
{
    CGnssController controller;
    auto driver = std::make_unique<QueriedReceiver>(controller.GetProfileStore());
    QueriedReceiver* receiver = driver.get();
    ASSERT_EQ(controller.AttachReceiver(std::move(driver)), 1);
    Answers answers;
    for (int i = 0; i < 3; ++i)
        controller.QueueReceiverQuery(
            [](CGnssReceiver& r) { return r.QueryStatus(); }, [&answers](int a) { answers.Add(a); });
    // Waits for the queue to be empty as well as for the answers, because the driver's thread list
    // is read next without a lock.
    ASSERT_TRUE(WaitFor([&] { return answers.Size() == 3 && controller.GetPendingQueryCount() == 0; }));
    EXPECT_EQ(answers.values, (std::vector<int> { 1, 2, 3 }));
    ASSERT_EQ(receiver->threads.size(), 3u);
    EXPECT_NE(receiver->threads[0], std::this_thread::get_id());
    controller.Disconnect();
}

TEST(GnssControllerQueries, WithoutADriverTheAnswerIsZero)
{
    CGnssController controller;
    Answers answers;
    bool called = false;
    // The query is skipped but its answer callback still comes, so a window waiting for a result
    // is not left without one.
    controller.QueueReceiverQuery(
        [&called](CGnssReceiver&) {
            called = true;
            return 1;
        },
        [&answers](int a) { answers.Add(a); });
    ASSERT_TRUE(WaitFor([&] { return answers.Size() == 1; }));
    EXPECT_EQ(answers.values[0], 0);
    EXPECT_FALSE(called);
}

// Disconnecting while a slow query runs waits for it: the driver lives
// until the query is over.
TEST(GnssControllerQueries, DisconnectingWaitsForTheRunningQuery)
{
    CGnssController controller;
    auto driver = std::make_unique<QueriedReceiver>(controller.GetProfileStore());
    QueriedReceiver* receiver = driver.get();
    receiver->slowMs = 300;
    ASSERT_EQ(controller.AttachReceiver(std::move(driver)), 1);
    // A copy outside the driver: its own flag goes with it when Disconnect deletes it.
    std::atomic<bool> aliveAtEnd { false };
    Answers answers;
    controller.QueueReceiverQuery(
        [&aliveAtEnd](CGnssReceiver& r) {
            const int answer = r.QueryStatus();
            aliveAtEnd = static_cast<QueriedReceiver&>(r).aliveAtEnd.load();
            return answer;
        },
        [&answers](int a) { answers.Add(a); });
    // Disconnecting earlier could come before the query has started, and then there would be
    // nothing to wait for.
    ASSERT_TRUE(WaitFor([&] { return receiver->running.load(); }));
    controller.Disconnect();
    // The driver is gone by the time Disconnect returns, so receiver must not be used from here
    // on. The next check shows that it was still there when the query ended.
    EXPECT_TRUE(g_driverGone.load());
    EXPECT_TRUE(aliveAtEnd.load());
    // The answer may arrive after Disconnect has returned, so it is waited for. It is the query's
    // real result, 1, and not the 0 given without a driver.
    ASSERT_TRUE(WaitFor([&] { return answers.Size() == 1; }));
    EXPECT_EQ(answers.values[0], 1);
}

// The running query keeps its port until it ends: disconnecting does not
// close the port under a command being written or waiting for its reply.
TEST(GnssControllerQueries, TheRunningQueryKeepsItsPortOpenUntilItEnds)
{
    // Declared before the controller and so destroyed after it; the controller's port is opened on
    // this device.
    FakeSerialDevice fake;
    CGnssController controller;
    ASSERT_EQ(serialtest::OpenOn(*controller.GetPort(), fake), 1);
    auto driver = std::make_unique<QueriedReceiver>(controller.GetProfileStore());
    QueriedReceiver* receiver = driver.get();
    receiver->slowMs = 300;
    ASSERT_EQ(controller.AttachReceiver(std::move(driver)), 1);
    // -1 means the query did not reach its end, which keeps that case apart from a port found
    // closed (0).
    std::atomic<int> portOpenAtEnd { -1 };
    Answers answers;
    controller.QueueReceiverQuery(
        [&controller, &portOpenAtEnd](CGnssReceiver& r) {
            const int answer = r.QueryStatus();
            // Read inside the query, after its 300 ms, while Disconnect is already waiting on the
            // other thread.
            portOpenAtEnd = controller.GetPort()->IsOpen();
            return answer;
        },
        [&answers](int a) { answers.Add(a); });
    ASSERT_TRUE(WaitFor([&] { return receiver->running.load(); }));
    EXPECT_EQ(controller.Disconnect(), 1);
    EXPECT_EQ(portOpenAtEnd.load(), 1);
    EXPECT_EQ(controller.GetPort()->IsOpen(), 0);
    ASSERT_TRUE(WaitFor([&] { return answers.Size() == 1; }));
    // Takes the port's messages off this thread's queue, so that none is left over for a later
    // test.
    DrainThreadMessages(CGPSSerial::MessageId());
}

// A controller that goes with queries queued drops them and lets the
// running one end.
TEST(GnssControllerQueries, GoingWithQueriesQueued)
{
    // Declared outside the block, so it outlives the controller whose callbacks write to it.
    Answers answers;
    {
        CGnssController controller;
        auto driver = std::make_unique<QueriedReceiver>(controller.GetProfileStore());
        QueriedReceiver* receiver = driver.get();
        receiver->slowMs = 200;
        ASSERT_EQ(controller.AttachReceiver(std::move(driver)), 1);
        for (int i = 0; i < 5; ++i)
            controller.QueueReceiverQuery(
                [](CGnssReceiver& r) { return r.QueryStatus(); }, [&answers](int a) { answers.Add(a); });
        // The first query is running and the other four are still queued when the block ends and
        // the controller is destroyed.
        ASSERT_TRUE(WaitFor([&] { return receiver->running.load(); }));
    }
    // No wait is needed, since the controller is already gone. The running query delivered its
    // answer and the four queued ones were dropped without one.
    EXPECT_EQ(answers.Size(), 1u);
}

} // namespace kw_c_gnss_controller_queries_test
using namespace kw_c_gnss_controller_queries_test;
