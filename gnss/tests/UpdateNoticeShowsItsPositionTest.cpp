// What the controller reads when a receiver's update notice ("G2_Message")
// reaches it: the position the notice announces has already cleared the
// reason why no position came, so the bars never show a stale "No fix";
// and, for the makes whose own record announces the position, the
// satellites in use are those of the solution the record counts, not of
// the moment the satellites were last asked for.
#include "gnss/CNmeaReceiver.h"
#include "DriverProbe.h"
#include "MultiGnssEpoch.h"
#include "NmeaTestSupport.h"
#include "NovatelTestSupport.h"
#include "ReceiverOnPortSupport.h"
#include "SbfTestBlock.h"
#include "SerialPortTestSupport.h"
#include "gnss/CAltusReceiver.h"
#include "gnss/CJavadReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnss/GrilReplyParser.h"
#include "gnss/NoPositionWatch.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/ThreadQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// ---- the makes whose own record announces the position -------------------
//
// The Altus, NovAtel (OEM3, OEM4) and Javad drivers count the satellites in
// use with their own position record, whose notice every window reads (the
// status bar's count, GPS Info, the Satellite Plot, Auto Record and a
// measurement's tolerance check all read the published record), and mark
// them in use from the GSAs the receiver answers a satellite query with,
// one per system. The Satellite Plot asks every few seconds while it is
// open and never once it is closed: a count of the moment of the last
// query must not stand for the records after it once theirs has changed.

using Sat = std::pair<int, int>; // (system, number as the record keeps it)

// The satellites a GSA of NMEA 4.10 names, read off its fields: the system
// ID in the last field, GLONASS by 65-96, every other system from 1.
std::set<Sat> GsaSatellites(const std::string& sentence)
{
    std::vector<std::string> f;
    const std::string body = sentence.substr(0, sentence.find('*'));
    for (size_t at = 0;;) {
        const size_t comma = body.find(',', at);
        f.push_back(body.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    std::set<Sat> out;
    const int system = std::stoi(f.at(18));
    for (int i = 3; i < 15; ++i)
        if (!f.at(i).empty())
            out.insert({ system, std::stoi(f[i]) });
    return out;
}

// A driver as the sender meets it: the command waiting for its reply, then
// the parser, as the monitor thread calls it.
class Fed {
public:
    virtual ~Fed() = default;
    virtual void Pending(const std::string& command) = 0;
    virtual void Parse(const std::string& message) = 0;
    virtual CGnssReceiver& Receiver() = 0;
    virtual std::unique_ptr<CGnssData> Published() = 0;
};

template <class Driver>
class FedProbe : public Fed {
public:
    explicit FedProbe(CGnssProfileStore* store)
        : m_driver(store)
    {
    }
    void Pending(const std::string& command) override { m_driver.SetPending(command.c_str()); }
    void Parse(const std::string& message) override { m_driver.Feed(message); }
    CGnssReceiver& Receiver() override { return m_driver; }
    std::unique_ptr<CGnssData> Published() override { return m_driver.Data(); }

private:
    DriverProbe<Driver> m_driver;
};

// The commands and records of a make: its satellite query's two commands,
// and the messages of one position record counting `used` satellites (the
// last of them brings the notice), with the command they answer.
struct RecordMake {
    const char* name;
    std::function<std::unique_ptr<Fed>(CGnssProfileStore*)> make;
    std::string gsaQuery, gsvQuery, recordPending;
    std::function<std::vector<std::string>(int used)> record;
};

std::vector<RecordMake> RecordMakes()
{
    using nmeatest::WithChecksum;
    std::vector<RecordMake> makes;
    makes.push_back({ "Altus",
        [](CGnssProfileStore* s) { return std::make_unique<FedProbe<CAltusReceiver>>(s); },
        "exeNMEAOnce, COM3, GSA\r\n", "exeNMEAOnce, COM3, GSV\r\n",
        "exeSBFOnce, COM3, PVTGeodetic+PosCovGeodetic+PosCart+EndOfPVT\r\n", [](int used) {
            const double radian = 3.1415926535898 / 180.0;
            return std::vector<std::string> {
                // RTK fixed; no baseline; the solution's count.
                sbftest::Block(4007, 96).U1(14, 4).F8(16, -33.5 * radian).F8(24, 151.5 * radian).F8(32, 45.2).Bytes(),
                sbftest::Block(4044, 100).F8(40, -2e10).U1(98, static_cast<uint8_t>(used)).Bytes(),
                sbftest::Block(5921, 16).Bytes(),
            };
        } });
    makes.push_back({ "NovAtel OEM4",
        [](CGnssProfileStore* s) { return std::make_unique<FedProbe<CNovatelOem4Receiver>>(s); },
        "log gpgsa once\r\n", "log gpgsv once\r\n", "", [](int used) {
            char body[400];
            std::snprintf(body, sizeof body,
                "#BESTPOSA,COM1,0,78.5,FINESTEERING,1419,340033.000,00000040,6145,2724;SOL_COMPUTED,NARROW_INT,"
                "51.11636418888,-114.03832502118,1064.952,-16.2712,WGS84,0.0100,0.0110,0.0200,\"AAAA\",1.0,0.000,"
                "16,%d,10,10,0,0,0,0",
                used);
            return std::vector<std::string> { novateltest::Log(body) };
        } });
    makes.push_back({ "NovAtel OEM3",
        [](CGnssProfileStore* s) { return std::make_unique<FedProbe<CNovatelOem3Receiver>>(s); },
        "log gpgsa,once\r\n", "log gpgsv,once\r\n", "log prtka,once\r\n", [](int used) {
            char body[300];
            std::snprintf(body, sizeof body,
                "$PRTKA,1419,340033.00,1.5,%d,8,5,51.11636418888,-114.03832502118,1064.952,-16.27,61,0.010,0.011,"
                "0.020,0,0,4,0,119",
                used);
            return std::vector<std::string> { WithChecksum(body) };
        } });
    makes.push_back({ "Javad",
        [](CGnssProfileStore* s) { return std::make_unique<FedProbe<CJavadReceiver>>(s); },
        std::string(kGrilQueryGsa) + "\n\r", std::string(kGrilQueryGsv) + "\n\r", kGrilPollPosition,
        [](int used) {
            // The record counts two systems: GPS and GLONASS.
            char line[400];
            std::snprintf(line, sizeof line,
                "NP0A1,NAVPOS,1,123456.00,0,A,{%d,%d},0,\"S33d30m00.000000s\",\"E151d30m00.000000s\",45.200,0,0,"
                "0.9,1.2,0.012,0.025,0.0,0,0.0,0,0,0,0,0,1.0",
                used - used / 3, used / 3);
            return std::vector<std::string> { line };
        } });
    return makes;
}

// A stream's step: the satellite query answered with these GSAs (and the
// GSV groups of the sky), or a position record counting `used`.
struct Step {
    std::vector<std::string> gsas; // empty: a position record
    int used = 0;
};

std::vector<std::string> ElevenInUse()
{
    using nmeatest::WithChecksum;
    return {
        WithChecksum("$GNGSA,A,3,05,13,15,18,21,,,,,,,,1.10,0.60,0.92,1"),
        WithChecksum("$GNGSA,A,3,67,68,,,,,,,,,,,1.10,0.60,0.92,2"),
        WithChecksum("$GNGSA,A,3,05,13,,,,,,,,,,,1.10,0.60,0.92,3"),
        WithChecksum("$GNGSA,A,3,13,15,,,,,,,,,,,1.10,0.60,0.92,4"),
    };
}

std::vector<std::string> ThreeInUse()
{
    using nmeatest::WithChecksum;
    return {
        WithChecksum("$GNGSA,A,3,05,13,,,,,,,,,,,1.90,1.60,0.99,1"),
        WithChecksum("$GNGSA,A,3,67,,,,,,,,,,,,1.90,1.60,0.99,2"),
        WithChecksum("$GNGSA,A,3,,,,,,,,,,,,,1.90,1.60,0.99,3"),
        WithChecksum("$GNGSA,A,3,,,,,,,,,,,,,1.90,1.60,0.99,4"),
    };
}

Step Query(std::vector<std::string> gsas) { return Step { std::move(gsas), 0 }; }
Step Record(int used) { return Step { {}, used }; }

struct Stream {
    const char* name;
    std::vector<Step> steps;
};

TEST(NoticeOfAMakesOwnRecord, CountsTheSolutionTheRecordAnnouncesWhateverTheLastQueryCounted)
{
    const Stream streams[] = {
        // The record counts fewer than the GSAs name (a GGA-like count that
        // stops short, or two systems of four): the GSAs count while the
        // record's own count stays as it was with them.
        { "records keep their count after the query", { Query(ElevenInUse()), Record(8), Record(8), Record(8) } },
        // Satellites lost under trees after the Satellite Plot was closed:
        // the status bar and the tolerance check read the record's count.
        { "the count falls after the query",
            { Query(ElevenInUse()), Record(8), Record(6), Record(6), Record(8), Record(0) } },
        { "the count rises above the GSAs", { Query(ElevenInUse()), Record(11), Record(13) } },
        // The Satellite Plot opened again: the new answer counts again.
        { "a new query after the count fell",
            { Query(ElevenInUse()), Record(8), Record(5), Query(ThreeInUse()), Record(2), Record(2), Record(4),
                Query(ElevenInUse()), Record(9) } },
        { "a record before any query", { Record(7), Query(ElevenInUse()), Record(7) } },
    };
    const std::vector<std::string> sky = multignss::Gsvs("GB");
    for (const RecordMake& make : RecordMakes()) {
        for (const Stream& stream : streams) {
            SCOPED_TRACE(std::string(make.name) + ", " + stream.name);
            CGnssProfileStore store;
            std::unique_ptr<Fed> driver = make.make(&store);
            // The reference, read off the stream: the last answer's
            // satellites; whether a record has closed them; the count of
            // the record that did; whether a record's count has differed
            // from it since.
            std::set<Sat> used;
            bool answered = false, closed = false, lapsed = false;
            int countWithThem = -1;
            for (size_t n = 0; n < stream.steps.size(); ++n) {
                const Step& step = stream.steps[n];
                SCOPED_TRACE("step " + std::to_string(n + 1));
                if (!step.gsas.empty()) {
                    driver->Pending(make.gsaQuery);
                    for (const std::string& gsa : step.gsas)
                        driver->Parse(gsa);
                    driver->Pending(make.gsvQuery);
                    for (const std::string& gsv : sky)
                        driver->Parse(gsv);
                    driver->Pending("");
                    used.clear();
                    for (const std::string& gsa : step.gsas)
                        for (const Sat& s : GsaSatellites(gsa))
                            used.insert(s);
                    answered = true;
                    closed = false;
                    continue;
                }
                if (answered && !closed) {
                    closed = true;
                    lapsed = false;
                    countWithThem = step.used;
                } else if (step.used != countWithThem) {
                    lapsed = true;
                }
                const int count = answered && !lapsed ? std::max(step.used, static_cast<int>(used.size())) : step.used;

                const int notices = driver->Receiver().GetNoticeCount();
                driver->Pending(make.recordPending);
                for (const std::string& message : make.record(step.used))
                    driver->Parse(message);
                ASSERT_EQ(driver->Receiver().GetNoticeCount(), notices + 1) << "the record's notice";
                // What a window reads at the notice.
                const std::unique_ptr<CGnssData> shown = driver->Published();
                CGnssSatList& sats = *shown->GetSatList();
                EXPECT_EQ(sats.SatellitesUsed, count) << "a record counting " << step.used;
                for (int i = 0; i < sats.GetCount(); ++i) {
                    const CGnssSatellite& s = *sats.GetAt(i);
                    EXPECT_EQ(s.Used, used.count({ s.System, s.Prn }) ? 1 : 0)
                        << "system " << s.System << " satellite " << s.Prn;
                }
                if (answered) {
                    EXPECT_EQ(sats.GetCount(), 13) << "the sky of the last answer";
                }
            }
        }
    }
}

} // namespace kw_update_notice_shows_its_position_test
