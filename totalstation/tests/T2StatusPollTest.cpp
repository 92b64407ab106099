// The status thread's poll and the user's shot share one port: a robotic
// GeoCOM whose status poll goes unanswered holds the port for the model's
// whole time-out, pass after pass. A shot taken meanwhile waits for the
// poll in hand only, loses no try to it, and no further poll goes out
// until the shot is done. Program time runs on the manual clock.
#include "T2FakeInstrument.h"

#include "ui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace t2test;

namespace kw_t2_status_poll_test {

class T2StatusPoll : public T2FakeFixture { };

TEST_F(T2StatusPoll, AShotNeitherWaitsBehindNorLosesItsTryToASilentPoll)
{
    ManualClock clock;
    ClockDriver driver(clock, 10);
    AimAt(instrument, fake, 0x10001);
    AnswerGeoComRobot(fake, "%R1P,0,9029:0\r\n", { 6021, 2107 });
    fake.Answer("%R1Q,2107,", "%R1P,0,2107:0," + RadiansText(123.4) + "," + RadiansText(91.2) + "\r\n");
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    ASSERT_EQ(instrument.IsStatusThreadRunning(), 1);

    // A poll is under way: it holds the port for 7 s unanswered.
    const size_t from = fake.Received().size();
    ASSERT_TRUE(fake.WaitForReceivedAfter(from, "%R1Q,6021,", 5000));

    // Angles only: the lock is released (one try) and the angles read (one
    // try), each after the poll in hand and before any other.
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 2), 1) << instrument.GetLastError() << " " << Printable(fake.Received());
    EXPECT_NEAR(obs.horizontal_angle, 123.4, 1e-9);
    EXPECT_NEAR(obs.zenith_angle, 91.2, 1e-9);
    const std::string sent = GeoComAsTabled(fake.Received().substr(from));
    const size_t angles = sent.find("%R1Q,2107,");
    ASSERT_NE(angles, std::string::npos);
    // The poll in hand, and at most one that had begun as the shot did.
    EXPECT_LE(CountOf(sent.substr(0, angles), "%R1Q,6021,"), 2) << Printable(sent);
    EXPECT_NE(sent.find("%R1Q,18007,18007:0"), std::string::npos) << Printable(sent);
    instrument.Disconnect();
}

// A send mutex held by anyone else (the GNSS driver shares it) still costs
// a try for each wait that runs out, as before: only the poll's own
// transfer is waited out for free.
TEST_F(T2StatusPoll, AnotherHolderOfThePortStillCostsTries)
{
    ManualClock clock;
    ClockDriver driver(clock, 10);
    AimAt(instrument, fake, 0x10001);
    AnswerGeoComRobot(fake);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    // The status thread reads the model in its passes: paused while the
    // retries change.
    instrument.SetStatusPaused(1);
    instrument.GetModel().retries = 2;

    // The other holder lets go 10 s on: a sender that waited on for free
    // would send then.
    std::atomic<bool> held { false };
    const uint64_t start = clock.Now();
    std::thread other([&] {
        auto mutex = NamedMutex::Open("MutexForSendingData");
        mutex->Lock(kWaitForever);
        held = true;
        while (clock.Now() < start + 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex->Unlock();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t from = fake.Received().size();
    EXPECT_EQ(instrument.SendCommand("%R1Q,5008,5008:\r\n", 0, '\n', 0, 0, nullptr, CString(), CString(), 1), 0);
    const uint64_t waited = clock.Now() - start;
    other.join();
    // Two tries of 2 s each for the port, nothing sent.
    EXPECT_GE(waited, 4000u);
    EXPECT_LT(waited, 10000u);
    EXPECT_EQ(fake.Received().substr(from).find("%R1Q,5008,"), std::string::npos);
    instrument.Disconnect();
}

// The robotic bar's lock label follows each status reply: the reply is
// read on the instrument's threads, which have no main window of their
// own, and each one wakes the application's main window, whose idle update
// shows the lock.
TEST_F(T2StatusPoll, EachStatusReplyWakesTheMainWindow)
{
    CProgressWindow main(nullptr, "Main", 0, 0);
    ASSERT_NE(main.GetSafeHwnd(), nullptr);
    CWnd* const was = app.m_pMainWnd;
    app.m_pMainWnd = &main;
    AimAt(instrument, fake, 0x10001);
    fake.Answer("%R1Q,6021,", "%R1P,0,6021:0,1\r\n");
    AnswerGeoComRobot(fake);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    ASSERT_EQ(instrument.IsStatusThreadRunning(), 1);
    MSG msg {};
    while (::PeekMessage(&msg, main.GetSafeHwnd(), WM_MOVE, WM_MOVE, PM_REMOVE)) {
    }
    EXPECT_TRUE(WaitUntil([&] { return instrument.IsTracking() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return ::PeekMessage(&msg, main.GetSafeHwnd(), WM_MOVE, WM_MOVE, PM_REMOVE) != FALSE; }))
        << "no status reply reached the main window";
    instrument.Disconnect();
    app.m_pMainWnd = was;
}

} // namespace kw_t2_status_poll_test
