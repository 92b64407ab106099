// What the controller reads when a receiver's update notice ("G2_Message")
// reaches it: the position the notice announces has already cleared the
// reason why no position came, so the bars never show a stale "No fix".
#include "gnss/CNmeaReceiver.h"
#include "NmeaTestSupport.h"
#include "ReceiverOnPortSupport.h"
#include "SerialPortTestSupport.h"
#include "gnss/NoPositionWatch.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/ThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kw_update_notice_shows_its_position_test {

using nmeatest::WithChecksum;

// An NMEA driver whose monitor thread, while holding is on, stops after
// each parse until the test lets it go: the notice is out, and whatever the
// monitor does after the parser has not happened yet.
class HeldAfterParse : public CNmeaReceiver {
public:
    using CNmeaReceiver::CNmeaReceiver;
    ~HeldAfterParse() override
    {
        LetGo();
        StopMonitor();
    }
    int ParseMessage(const char* message, int length) override
    {
        const int parsed = CNmeaReceiver::ParseMessage(message, length);
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return !m_holding; });
        return parsed;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_holding = true;
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_holding = false;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding = false;
};

class NoticeOnPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test thread is the controller: the notices come to its queue.
        EnsureThreadQueue();
        receiver.SetControllerThreadId(GetCurrentThreadId());
        ASSERT_TRUE(serialtest::OpenDriverOn(receiver, port, fake, 115200, 1));
    }
    void TearDown() override
    {
        receiver.LetGo();
        port.Close();
        receiver.StopMonitor();
    }
    // Sends a line and waits (real time) until the monitor thread took it.
    void SendAndWait(const std::string& line)
    {
        const int before = receiver.GetMessageCount();
        fake.Send(line + "\r\n");
        WaitForMessageAfter(before, line);
    }
    // Waits (real time) until the monitor thread has dealt with a message
    // more than `before`.
    void WaitForMessageAfter(int before, const std::string& line)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (receiver.GetMessageCount() == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(receiver.GetMessageCount(), before) << line;
    }
    // Takes the controller's queue's messages; true once a "G2_Message"
    // was among them (waits at most 8 s of real time).
    bool TakeNotice()
    {
        static const UINT notice = RegisterWindowMessage("G2_Message");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message == notice)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void DropQueue()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    ManualClock clock { TickCountMs() };
    FakeSerialDevice fake;
    CGnssProfileStore store;
    HeldAfterParse receiver { &store };
    CGPSSerial port;
};

TEST_F(NoticeOnPort, TheControllerSeesNoStaleReasonWhenAPositionFollowsASpellWithoutFix)
{
    // Each line that announces a position after a quiet spell of lines
    // that gave none, for every old reason the bars could go on showing.
    struct Spell {
        std::string quiet;
        NoPositionWatch::Cause cause;
        const char* position;
        // The next epoch's position.
        const char* next;
    };
    const Spell spells[] = {
        { WithChecksum("$GPGSV,1,1,01,05,40,083,46"), NoPositionWatch::NoPositionOutput,
            "$GPGGA,101530.00,3330.0000,S,15130.0000,E,1,09,1.1,45.2,M,20.0,M,,",
            "$GPGGA,101530.50,3330.0000,S,15130.0000,E,1,09,1.1,45.2,M,20.0,M,," },
        { WithChecksum("$GPGGA,101531.00,,,,,0,00,99.9,,M,,M,,"), NoPositionWatch::NoFix,
            "$GPGGA,101532.00,3330.0000,S,15130.0000,E,4,09,1.1,45.2,M,20.0,M,1.0,0012",
            "$GPGGA,101533.00,3330.0000,S,15130.0000,E,4,09,1.1,45.2,M,20.0,M,1.0,0012" },
        { WithChecksum("$GPRMC,101533.00,V,,,,,,,171226,,,N"), NoPositionWatch::MarkedInvalid,
            "$GNGGA,101534.00,3330.0000,S,15130.0000,E,2,12,0.9,45.2,M,20.0,M,,",
            "$GNGGA,101535.00,3330.0000,S,15130.0000,E,2,12,0.9,45.2,M,20.0,M,," },
        { "$GPGGA,101535.00,3330.0000,S,15130.0000,E,1,09,1.1,45.2,M,20.0,M,,*00",
            NoPositionWatch::ChecksumErrors, "$GPGGA,101536.00,3330.0000,S,15130.0000,E,1,09,1.1,45.2,M,20.0,M,,",
            "$GPGGA,101537.00,3330.0000,S,15130.0000,E,1,09,1.1,45.2,M,20.0,M,," },
    };
    for (const Spell& spell : spells) {
        SCOPED_TRACE(spell.position);
        // Six seconds of lines without a position: the reason shows.
        for (int second = 0; second < 6; ++second) {
            SendAndWait(spell.quiet);
            clock.Advance(1000);
        }
        SendAndWait(spell.quiet);
        ASSERT_EQ(receiver.GetNoPositionCause(), spell.cause);
        DropQueue();

        // The controller looks the moment the notice comes, while the
        // monitor thread has not yet gone on from the parser.
        receiver.Hold();
        const int before = receiver.GetMessageCount();
        fake.Send(WithChecksum(spell.position) + "\r\n");
        ASSERT_TRUE(TakeNotice());
        EXPECT_EQ(receiver.GetNoPositionCause(), NoPositionWatch::None);
        receiver.LetGo();
        WaitForMessageAfter(before, spell.position);
        const int notices = receiver.GetNoticeCount();
        // Positions keep coming: still no reason.
        clock.Advance(1000);
        SendAndWait(WithChecksum(spell.next));
        EXPECT_GT(receiver.GetNoticeCount(), notices);
        EXPECT_EQ(receiver.GetNoPositionCause(), NoPositionWatch::None);
        clock.Advance(1000);
    }
}

} // namespace kw_update_notice_shows_its_position_test
