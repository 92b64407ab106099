// Sending commands to a scripted "SET Advanced" on a pseudo-terminal: the
// send mutex, retries, parts, the pause character, resends under a
// caption, the inactivity report, and replies the parsers must ignore.
#include "T2TestSupport.h"

#include "gnss/CGPSSerial.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace t2test;

namespace kw_ct2_instrument_transfer_test {

class T2Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
        boxes.Install(0);
        instrument.SetShowWaitWindows(0);
        AimAt(instrument, fake, 0x40002);
        fake.Answer(std::string(1, '\0'), "\x06");
        fake.Answer("C\r\n", "\x06");
        fake.Answer("B\r\n", "\x06");
        fake.Answer("/C 0\r\n", "\x06");
        fake.Answer("*GLOFF\r\n", "\x06");
        ASSERT_EQ(instrument.Connect(), 1);
        ASSERT_TRUE(fake.WaitUntilTaken(2000));
        already = fake.Received().size();
    }
    void TearDown() override
    {
        instrument.Disconnect();
        boxes.Restore();
    }
    // What the device received since the connection was made.
    std::string Sent() const { return fake.Received().substr(already); }
    int Send(const char* text, int timeout, const CString& caption = CString())
    {
        return instrument.SendCommand(text, 0, '\n', timeout, 1, &cancelled, caption, "", 1);
    }

    TempFolder folder;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    FakeSerialDevice fake;
    CT2Instrument instrument;
    size_t already = 0;
    int cancelled = -1;
};

TEST_F(T2Transfer, AnAnsweredCommandSucceedsOnce)
{
    fake.Answer("X\r\n", "\x06", 50);
    EXPECT_EQ(Send("X\r\n", 2), 1);
    EXPECT_EQ(Sent(), "X\r\n");
    EXPECT_STREQ(instrument.GetLastCommand(), "");
}

// The command part pending is written by the sending thread and read by
// the parsers on the reader thread; many quick transfers put the two side
// by side. Under ThreadSanitizer (a build with -fsanitize=thread) this
// shows whether they share it under a lock.
TEST_F(T2Transfer, SenderAndReaderShareThePendingCommandUnderALock)
{
    for (int i = 0; i < 10; ++i)
        fake.Answer("Q" + std::to_string(i) + "\r\n", "\x06");
    std::atomic<bool> done { false };
    // A second reader of the pending command: what a window shows.
    std::thread watcher([&] {
        while (!done.load())
            (void)instrument.GetLastCommand();
    });
    int answered = 0;
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 10; ++i)
            answered += Send(("Q" + std::to_string(i) + "\r\n").c_str(), 2);
    done = true;
    watcher.join();
    EXPECT_EQ(answered, 200);
    EXPECT_STREQ(instrument.GetLastCommand(), "");
}

TEST_F(T2Transfer, ASendMutexHeldElsewhereSendsNothing)
{
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::thread other([&] {
        auto mutex = NamedMutex::Open("MutexForSendingData");
        mutex->Lock(kWaitForever);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex->Unlock();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fake.Answer("X\r\n", "\x06");
    {
        // The wait for the port runs out on a clock moved to its end.
        ManualClock clock;
        clock.SetSkipWaits(true);
        const uint64_t start = clock.Now();
        EXPECT_EQ(Send("X\r\n", 1), 0);
        EXPECT_GE(clock.Now() - start, 2000u);
    }
    release = true;
    other.join();
    EXPECT_EQ(Sent(), "");
}

TEST_F(T2Transfer, EverySilentRetryWaitsItsFullTimeout)
{
    instrument.GetModel().retries = 3;
    ManualClock clock;
    clock.SetSkipWaits(true);
    uint64_t start = clock.Now();
    EXPECT_EQ(Send("Q\r\n", 0), 0);
    EXPECT_TRUE(WaitForCount(fake, "Q\r\n", 3));
    EXPECT_EQ(Sent(), "Q\r\nQ\r\nQ\r\n");
    // The model's own time-out of 2 s, three times.
    EXPECT_GE(clock.Now() - start, 6000u);
    EXPECT_LT(clock.Now() - start, 8000u);
}

TEST_F(T2Transfer, EachPartIsSentAndAwaitedAndAllMustBeAnswered)
{
    fake.Answer("A\n", "\x06");
    fake.Answer("B\n", "\x06");
    fake.Answer("F\n", "\x06");
    fake.Answer("G\n", "\x06");
    fake.Answer("H\n", "\x06");
    fake.Answer("D\nE\n", "\x06");
    // The third part stays silent: the command fails.
    EXPECT_EQ(Send("A\nB\nC\n", 1), 0);
    EXPECT_EQ(Sent(), "A\nB\nC\n");
    EXPECT_EQ(Send("F\nG\nH\n", 1), 1);
    EXPECT_EQ(Sent(), "A\nB\nC\nF\nG\nH\n");
    // A separator of 0 sends the text whole.
    EXPECT_EQ(instrument.SendCommand("D\nE\n", 0, '\0', 1, 0, nullptr, "", "", 1), 1);
    EXPECT_EQ(Sent(), "A\nB\nC\nF\nG\nH\nD\nE\n");
    // An empty text has no parts: nothing is sent.
    EXPECT_EQ(Send("", 1), 0);
    EXPECT_EQ(Sent(), "A\nB\nC\nF\nG\nH\nD\nE\n");
}

TEST_F(T2Transfer, ThePauseCharacterSleepsInsteadOfSending)
{
    instrument.GetModel().pauseCharacter = '~';
    instrument.GetModel().pause = 300;
    fake.Answer("X\r\n", "\x06");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send("~\nX\r\n", 1), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(Sent(), "X\r\n");
}

TEST_F(T2Transfer, UnderACaptionTheDistanceIsResentEverySecond)
{
    std::strcpy(instrument.GetModel().Distance.text, "D\r\n");
    instrument.GetModel().Distance.repeat = 1;
    {
        ManualClock clock;
        clock.SetSkipWaits(true);
        EXPECT_EQ(Send("D\r\n", 3, "Measuring"), 0);
        EXPECT_EQ(cancelled, 0);
        EXPECT_TRUE(WaitForCount(fake, "D\r\n", 4));
        EXPECT_EQ(Sent(), "D\r\nD\r\nD\r\nD\r\n");
    }
    // Answered in the second second: sent twice.
    already = fake.Received().size();
    fake.Answer("D\r\n", "\x06", 1500);
    EXPECT_EQ(Send("D\r\n", 3, "Measuring"), 1);
    EXPECT_EQ(Sent(), "D\r\nD\r\n");
}

TEST_F(T2Transfer, SearchAndTurnAreResentEveryOtherSecond)
{
    std::strcpy(instrument.GetModel().Search.text, "S\r\n");
    instrument.GetModel().Search.repeat = 1;
    ManualClock clock;
    clock.SetSkipWaits(true);
    EXPECT_EQ(Send("S\r\n", 4, "Searching"), 0);
    EXPECT_TRUE(WaitForCount(fake, "S\r\n", 3));
    EXPECT_EQ(Sent(), "S\r\nS\r\nS\r\n");
}

TEST_F(T2Transfer, ALongerTimeoutSwitchesTheInactivityReportOffForTheTransfer)
{
    CGPSSerial& port = instrument.GetInstrumentPort();
    port.SetInactivityCheck(1);
    fake.Answer("L\r\n", "\x06", 400);
    std::atomic<int> during { -1 };
    std::thread watcher([&] {
        WaitForCount(fake, "L\r\n", 1);
        during = port.IsInactivityCheckOn();
    });
    EXPECT_EQ(Send("L\r\n", 5), 1);
    watcher.join();
    EXPECT_EQ(during.load(), 0);
    EXPECT_EQ(port.IsInactivityCheckOn(), 1);

    // The model's own time-out leaves it on.
    fake.Answer("M\r\n", "\x06", 400);
    std::thread watcher2([&] {
        WaitForCount(fake, "M\r\n", 1);
        during = port.IsInactivityCheckOn();
    });
    EXPECT_EQ(Send("M\r\n", 2), 1);
    watcher2.join();
    EXPECT_EQ(during.load(), 1);
    port.SetInactivityCheck(0);
}

TEST_F(T2Transfer, NoiseAndOverlongLinesBetweenRepliesChangeNothing)
{
    fake.Send("\x01\x02garbage\xff\r" + std::string(2500, 'Z') + "\r");
    ASSERT_TRUE(fake.WaitUntilTaken(2000));
    fake.Answer("X\r\n", "\x06");
    EXPECT_EQ(Send("X\r\n", 2), 1);
    EXPECT_EQ(instrument.IsConnected(), 1);
}

TEST(T2Dispatch, OnlyAnAckAnswersAndOnlyForModelsWithAParser)
{
    CKestrelwickApp app;
    app.SetInstrumentType(2);
    CT2Instrument instrument;
    const struct {
        uint32_t code;
        std::string line;
        int answers;
    } cases[] = {
        { 0x40002, "\x06", 1 },
        { 0x40002, "\r\n\x06", 1 },
        { 0x40002, "\x15", 0 }, // NAK
        { 0x40002, "0123,45", 0 }, // a reply to another command
        { 0x40002, "", 0 },
        { 0x40001, "\x06", 1 },
        { 0x4000001, "\x06", 1 },
        { 0x1, "\x06", 0 }, // "Manual"
        { 0x80000000, "\x06", 0 }, // "ELTA (Old Style)"
    };
    for (const auto& c : cases) {
        ASSERT_EQ(instrument.SelectModel(c.code, 0), 1);
        char line[2001] = "";
        std::memcpy(line, c.line.data(), c.line.size());
        EXPECT_EQ(instrument.ParseResponse(line, static_cast<int>(c.line.size()), 0), c.answers)
            << std::hex << c.code << " " << c.line;
    }
}

TEST(T2StatusPeriod, FiveHundredMillisecondsFromEachPassStartAndNoSleepAfterAnOverrun)
{
    const struct {
        uint64_t start, now;
        DWORD wait;
    } cases[] = { { 1000, 1000, 500 }, { 1000, 1120, 380 }, { 1000, 1499, 1 }, { 1000, 1500, 0 },
        { 1000, 4000, 0 }, { 1000, 900, 500 } };
    for (const auto& c : cases)
        EXPECT_EQ(CT2Instrument::NextStatusWait(c.start, c.now), c.wait) << c.start << " " << c.now;
}

} // namespace kw_ct2_instrument_transfer_test
using namespace kw_ct2_instrument_transfer_test;

namespace kw_ct2_instrument_transfer_test {

// With wait windows, Escape in the window stops the wait: the command
// fails at once, not after its time-out, and says it was cancelled.
TEST_F(T2Transfer, EscapeInTheWaitWindowStopsTheWait)
{
    instrument.SetShowWaitWindows(1);
    HWND anyWindow = FindWindow(nullptr, "");
    ASSERT_NE(anyWindow, nullptr);
    ::PostMessage(anyWindow, WM_CHAR, VK_ESCAPE, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send("W\r\n", 10, "Measuring"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(Sent(), "W\r\n");

    // Without the window the same wait cannot be cancelled.
    instrument.SetShowWaitWindows(0);
    ::PostMessage(anyWindow, WM_CHAR, VK_ESCAPE, 0);
    fake.Answer("V\r\n", "\x06", 1200);
    EXPECT_EQ(Send("V\r\n", 3, "Measuring"), 1);
    EXPECT_EQ(cancelled, 0);
}

} // namespace kw_ct2_instrument_transfer_test
using namespace kw_ct2_instrument_transfer_test;

namespace kw_ct2_instrument_transfer_test {

// A NAK or a reply to another command ends no wait: the sender waits out
// its time-out and tries again.
TEST_F(T2Transfer, RepliesThatAnswerNothingLeadToRetries)
{
    instrument.GetModel().retries = 2;
    const struct {
        const char* command;
        const char* reply;
    } cases[] = { { "N\r\n", "\x15" }, { "Y\r\n", "0123,45\r" } };
    StillPastUnanswered clock(instrument, fake, { "N\r\n", "Y\r\n" });
    for (const auto& c : cases) {
        already = fake.Received().size();
        fake.Answer(c.command, c.reply);
        EXPECT_EQ(Send(c.command, 1), 0) << c.command;
        EXPECT_EQ(Sent(), std::string(c.command) + c.command);
    }
    EXPECT_EQ(instrument.IsConnected(), 1);
}

} // namespace kw_ct2_instrument_transfer_test
using namespace kw_ct2_instrument_transfer_test;

namespace kw_ct2_instrument_transfer_test {

// The wait window lives as long as its wait: however the wait ends (an
// answer before the window was due, an answer after it came, the time-out),
// no window is left standing to eat the crew's next tap.
TEST_F(T2Transfer, AWaitLeavesNoWindowBehind)
{
    instrument.SetShowWaitWindows(1);
    const HWND wait = FindWindow(nullptr, "");
    ASSERT_NE(wait, nullptr);
    struct Case {
        const char* what;
        const char* command;
        int answerAfterMs; // negative: never
        const char* caption;
        int result;
    };
    const Case cases[] = {
        { "quiet wait answered at once", "Q\r\n", 0, "", 1 },
        { "named wait answered", "M\r\n", 300, "Measuring", 1 },
        { "named wait run out", "U\r\n", -1, "Measuring", 0 },
    };
    for (const Case& c : cases) {
        if (c.answerAfterMs >= 0)
            fake.Answer(c.command, "\x06", c.answerAfterMs);
        std::optional<StillPastUnanswered> clock;
        if (c.answerAfterMs < 0)
            clock.emplace(instrument, fake, std::vector<std::string> { c.command });
        EXPECT_EQ(Send(c.command, 2, c.caption), c.result) << c.what;
        UiPumpUntilIdle();
        EXPECT_FALSE(::IsWindowVisible(wait)) << c.what << ": the wait window is left standing";
    }
}

} // namespace kw_ct2_instrument_transfer_test
using namespace kw_ct2_instrument_transfer_test;
