// The clock the fake-instrument tests stand on stands still while an answer
// is on its way, however long it takes, and runs a wait out once its answer
// can no longer come, as a real instrument's time would: a late answer run
// into the request's own leaves the program waiting for nothing.
#include "T2FakeInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace t2test;

namespace kw_t2_still_clock_test {

const std::string kEot = "\x04";

class T2StillClock : public T2FakeFixture {
protected:
    // The 5600 Robot on its radio modem, with its handshake rule: the
    // connection ends in the instrument's command set, on EOT-ended lines,
    // after the modem's set-up on CR-ended ones.
    void AnswerAsRobot()
    {
        AimAt(instrument, fake, 0x80001);
        instrument.GetCurrentProfile().Radio.RadioConnection = 2;
        instrument.SetRobotHandshake("3,7,0");
        fake.Answer("?\r\n", ">\r");
        fake.Answer("RG,127" + kEot, "127=12345" + kEot);
        fake.Answer("WA,157=1" + kEot, "40" + kEot);
        fake.Answer("AT", "0.6\r");
    }

    // Runs `call`; were it still waiting after 10 s of real time, the clock
    // is pushed on until it returns and `stuck` is set, so that a wait that
    // would stand for ever fails the test instead of hanging it.
    template <class F>
    int WithinRealTime(F call)
    {
        std::atomic<bool> done { false };
        std::thread watchdog([&] {
            if (WaitUntil([&] { return done.load(); }, 10000))
                return;
            stuck = true;
            while (!done.load()) {
                clock.Advance(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const int result = call();
        done = true;
        watchdog.join();
        return result;
    }

    // Connects as the crew does: the level dialog connecting opens is
    // closed.
    int Connect()
    {
        if (instrument.HasTiltRead())
            CloseLevelDialogOnConnect();
        return WithinRealTime([&] { return instrument.Connect(); });
    }

    ManualClock clock;
    std::atomic<bool> stuck { false };
};

// The modem's answer to its last command comes late, after the port went
// over to EOT-ended lines and the instrument's first command went out: it
// runs into that command's answer, and the one line answers nothing. The
// wait runs out and connecting goes on.
TEST_F(T2StillClock, AWaitWhoseAnswerASpoiltLineTookRunsOut)
{
    AnswerAsRobot();
    fake.Answer(kEot, "240" + kEot);
    fake.SendOnArrival("PV,17=1" + kEot, "0.6\r");
    StillPastUnanswered still(clock, instrument, fake, { "+++" });
    EXPECT_EQ(Connect(), 1);
    EXPECT_FALSE(stuck.load());
    // The commands after the spoilt answer went out and were answered.
    EXPECT_NE(fake.Received().find("PV,4=5#2#1000" + kEot), std::string::npos) << Printable(fake.Received());
    EXPECT_NE(fake.Received().find("WA,157=1" + kEot), std::string::npos) << Printable(fake.Received());
}

// An answer that takes far longer than the clock's patience with an idle
// line still ends its wait: while it is on its way the clock stands still.
TEST_F(T2StillClock, AnAnswerOnItsWayEndsItsWaitHoweverLongItTakes)
{
    AnswerAsRobot();
    fake.Answer("RG,13" + kEot, "13=4" + kEot, 1500);
    fake.Answer(kEot, "240" + kEot);
    StillPastUnanswered still(clock, instrument, fake, { "+++" });
    ASSERT_EQ(Connect(), 1);
    const uint64_t before = clock.Now();
    EXPECT_EQ(WithinRealTime([&] {
        return instrument.SendCommand(("RG,13" + kEot).c_str(), 0, 0x04, 0, 0, nullptr, "", "", 1);
    }),
        1);
    EXPECT_FALSE(stuck.load());
    // Less than the instrument's one-second time-out went by.
    EXPECT_LT(clock.Now() - before, 1000u);
}

} // namespace kw_t2_still_clock_test
