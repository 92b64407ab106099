// The Topcon driver against a fake GRIL receiver on a pseudo-terminal: where
// it differs from the Javad driver (initial commands, polls by solution,
// the link set-up's ports, radios and lists) and the failures it reports.
#include "gnss/CTopconReceiver.h"
#include "DriverProbe.h"
#include "GrilTestRig.h"

#include "platform/sync/SyncClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kw_c_topcon_receiver_test {

using Rig = griltest::Rig<CTopconReceiver>;
using griltest::Eventually;
using griltest::Navpos;

// At the end of a test, whatever the rig still waits for runs out at once.
struct SkipWaitsAtEnd {
    ManualClock& clock;
    ~SkipWaitsAtEnd() { clock.SetSkipWaits(true); }
};

const char kNp[] = "out,/cur/term,/msg/jps/NP:0.2::1";
const char kAb[] = "out,/cur/term,/msg/jps/AB:0.2::1";

TEST(CTopconReceiverTest, ConnectsWithItsOwnInitialCommands)
{
    Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pos/sys,{on,on}"));
    EXPECT_FALSE(rig.fake.Has("%ack%set,/par/nmea/gp,off"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/ref/ant/offs,{0,0,0}"));
    EXPECT_LT(rig.fake.IndexOf("%ack%set,/par/pos/sys,{on,on}"), rig.fake.IndexOf("%ack%set,/par/pos/datum/cur,W84"));
    EXPECT_EQ(rig.driver.IsGlonassEnabled(), 1);
    EXPECT_EQ(rig.driver.GetLinkInfoMask(), 111);
    EXPECT_EQ(rig.driver.CanResetFilter(), 0);
    EXPECT_EQ(rig.driver.RequestSourceTable(0), 0);
    EXPECT_EQ(rig.driver.SelectMountpoint("NEAR", 2, 1), 0);
}

template <class AnyRig>
int Polls(AnyRig& rig, const char* poll)
{
    int n = 0;
    rig.device.Locked([&] { n = rig.fake.Count(poll); });
    return n;
}

TEST(CTopconReceiverTest, BaselineAndCovarianceArePolledOnlyForRtk)
{
    // The poll's period passes on a manual clock; every exchange of a pass
    // ends by its answer.
    ManualClock clock(TickCountMs());
    griltest::Rig<DriverProbe<CTopconReceiver>> rig;
    SkipWaitsAtEnd skip { clock };
    rig.device.Locked([&] { rig.fake.navpos = Navpos("0", "R"); });
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_EQ(rig.driver.GetLastSolutionType(), 2);
    // The clock moves on in small steps until a pass sends `poll`; the
    // time then. It stands still while a command waits for its answer, so
    // that an answer under load still ends its wait and takes no time.
    auto nextPass = [&](const char* poll) -> uint64_t {
        const int before = Polls(rig, poll);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Polls(rig, poll) <= before) {
            if (std::chrono::steady_clock::now() >= end)
                return 0;
            if (rig.driver.Pending().empty())
                clock.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return clock.Now();
    };
    // Connected: only the position is polled; its RTK answer starts the
    // baseline poll with the next pass, a period later, without the monitor
    // waiting for the poll thread (which waits for this very answer).
    const uint64_t first = nextPass(kNp);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(Eventually([&] { return rig.driver.GetLastSolutionType() == 32768; }));
    const uint64_t baseline = nextPass(kAb);
    ASSERT_NE(baseline, 0u);
    EXPECT_LT(baseline - first, 1800u);
    EXPECT_TRUE(rig.WaitFor("AP:0.2::1"));

    // Autonomous again: only the position.
    rig.device.Locked([&] { rig.fake.navpos = Navpos("0", "A"); });
    ASSERT_NE(nextPass(kNp), 0u);
    ASSERT_TRUE(Eventually([&] { return rig.driver.GetLastSolutionType() == 8; }));
    ASSERT_NE(nextPass(kNp), 0u); // the pass whose list was in hand at the switch
    const int ab = Polls(rig, kAb);
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_NE(nextPass(kNp), 0u);
    EXPECT_EQ(Polls(rig, kAb), ab);
}

TEST(CTopconReceiverTest, PortLettersAndRoverList)
{
    const struct {
        int port;
        const char* letter;
    } ports[] = { { 0, "a" }, { 1, "b" }, { 2, "c" }, { 3, "d" } };
    Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.Profile();
    p.CorrectionMode = 4;
    p.RadioModel = 512;
    p.CorrectionType = 8;
    p.CorrectionBaud = 19200;
    for (const auto& c : ports) {
        p.CorrectionPort = c.port;
        rig.device.Locked([&] { rig.fake.ClearCommands(); });
        ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_STREQ(rig.driver.GetPortLetter(), c.letter);
        rig.device.Locked([&] {
            const std::string l = c.letter;
            EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/" + l + "/rate,19200")) << l;
            EXPECT_TRUE(rig.fake.Has("%ack%dm,dev/ser/" + l)) << l;
            EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pos/pd/port,/dev/ser/" + l)) << l;
            // RTCM 3 has no input mode here.
            EXPECT_FALSE(rig.fake.Has("%ack%set,/par/dev/ser/" + l + "/imode,rtcm3")) << l;
        });
    }
    rig.device.Locked([&] {
        EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pos/cd/maxage,1"));
        EXPECT_FALSE(rig.fake.Has("%ack%set,/par/pos/cd/port,any"));
        EXPECT_FALSE(rig.fake.Has("%ack%set,/par/pos/mode/pf,on"));
        EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pwr/switch,{y,y,y}"));
    });
    p.CorrectionType = 11;
    ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    rig.device.Locked([&] { EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/d/imode,cmr")); });
    // Releasing the link returns the port to commands.
    EXPECT_EQ(rig.driver.DisconnectLink(), 1);
    rig.device.Locked([&] { EXPECT_GE(rig.fake.Count("%ack%set,/par/dev/ser/d/imode,cmd"), 1); });
}

TEST(CTopconReceiverTest, DigitalUhfRadioIsSetWithoutHandshake)
{
    Rig rig;
    fakeradio::DigitalUhf radio;
    radio.linkMap = true;
    rig.Behind(radio);
    GnssProfile& p = rig.ConnectRadioLink(4096, 1);
    p.CorrectionFlow = 2;
    RadioRecord record;
    InitRadioRecord(record);
    rig.driver.SetJobArgument(3, &record);
    ASSERT_EQ(rig.driver.ConfigureLink(3, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(record.ChannelCount, 5);
    record.CurrentChannel = 1; // the entry on 410 006 250 Hz
    rig.driver.SetJobArgument(4, &record);
    rig.device.Locked([&] { rig.fake.ClearCommands(); });
    ASSERT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 2);
    rig.device.Locked([&] {
        const int off = rig.fake.IndexOf("%ack%set,/par/dev/ser/b/rtscts,off");
        const int echo = rig.fake.IndexOf("%ack%set,/par/dev/ser/b/echo,/cur/term");
        const int back = rig.fake.IndexOf("%ack%set,/par/dev/ser/b/echo,/dev/null");
        EXPECT_GE(off, 0);
        EXPECT_LT(off, echo);
        // Restored from the flow setting after the pass-through.
        EXPECT_EQ(rig.fake.Count("%ack%set,/par/dev/ser/b/rtscts,on"), 2);
        int restored = -1;
        const std::vector<std::string> commands = rig.fake.Commands();
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i] == "%ack%set,/par/dev/ser/b/rtscts,on")
                restored = static_cast<int>(i);
        EXPECT_GT(restored, back);
    });
}

TEST(CTopconReceiverTest, TopconFhRadioIsWrittenForEveryOperation)
{
    Rig rig;
    fakeradio::TopconFh radio;
    rig.Behind(radio);
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.Profile();
    p.CorrectionMode = 4;
    p.RadioModel = 256;
    p.RadioChannel = 4;
    p.CorrectionPort = 0;
    p.CorrectionType = 7;
    ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.lines; }),
        (std::vector<std::string> { "+++", "%%set,modem/fh/type,1", "%%set,modem/fh/base,4", "ato" }));
    rig.device.Locked([&] { EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/a/imode,rtcm")); });
    rig.device.Locked([&] { radio.lines.clear(); });
    ASSERT_EQ(rig.driver.ConfigureLink(2, 0, 51.5, -0.125, 20.0, 3), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.lines.at(1); }), "%%set,modem/fh/type,2");
}

TEST(CTopconReceiverTest, RefusedCommandFailsTheSetUp)
{
    // Every command is answered (a refusal too): the clock stands still
    // until the test moves it to the poll's next second.
    ManualClock clock(TickCountMs());
    Rig rig;
    SkipWaitsAtEnd skip { clock };
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.Profile();
    p.CorrectionMode = 4;
    p.RadioModel = 512;
    p.CorrectionType = 7;
    rig.device.Locked([&] {
        rig.fake.refuse = [](const std::string& line) { return line.find("/stops,") != std::string::npos; };
        rig.fake.ClearCommands();
    });
    rig.driver.SetLinkJob(1, 0);
    EXPECT_EQ(rig.driver.RunJob(2), 0);
    rig.device.Locked([&] { EXPECT_FALSE(rig.fake.Has("%ack%set,/par/rtcm/rover/ver,v2.3")); });
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 0);
    // The position poll goes again at its next second.
    clock.Advance(1000);
    EXPECT_TRUE(Eventually([&] { return Polls(rig, kNp) > 0; }));
}

TEST(CTopconReceiverTest, ReferenceSendsPositionWithoutReferencePoint)
{
    Rig rig;
    GnssProfile& p = rig.ConnectRadioLink(512, 0);
    p.CorrectionType = 7;
    p.CorrectionRTCMVersion = 6;
    ASSERT_EQ(rig.driver.ConfigureLink(2, 0, -33.25, 151.5, 10.0, 12), 1);
    char position[120];
    snprintf(position, sizeof position, "{W84,S33d15m00.00000s,E151d30m00.00000s,%+.3f}",
        10.0 + rig.store.GetAntennaHeight(1));
    rig.device.Locked([&] {
        EXPECT_TRUE(rig.fake.Has(std::string("%ack%set,/par/ref/pos/gps/geo,") + position));
        EXPECT_TRUE(rig.fake.Has(std::string("%ack%set,/par/ref/pos/glo/geo,") + position));
        EXPECT_FALSE(rig.fake.Has(std::string("%ack%set,/par/ref/arp/gps/geo,") + position));
        EXPECT_TRUE(rig.fake.Has("%ack%em,/dev/ser/a,rtcm{/1:1,/31:1,/3:15}"));
        EXPECT_TRUE(rig.fake.Has("%ack%set,/par/cmr/base/stid,12"));
    });
}

// The reference position in degrees, minutes and seconds: the seconds
// rounded to the five decimals sent, carrying into the minutes, and a
// position that shows zero on the north, east and plus side.
TEST(CTopconReceiverTest, AReferenceAtZeroIsNorthEastAndTheSecondsCarry)
{
    Rig rig;
    GnssProfile& p = rig.ConnectRadioLink(512, 0);
    p.CorrectionType = 7;
    p.CorrectionRTCMVersion = 6;
    const double longitude = 151.5 + 59.999996 / 3600.0;
    ASSERT_EQ(
        rig.driver.ConfigureLink(2, 0, -1e-10, longitude, -0.0004 - rig.store.GetAntennaHeight(1), 12), 1);
    rig.device.Locked([&] {
        EXPECT_TRUE(
            rig.fake.Has("%ack%set,/par/ref/pos/gps/geo,{W84,N0d0m00.00000s,E151d31m00.00000s,+0.000}"));
    });
}

} // namespace kw_c_topcon_receiver_test
using namespace kw_c_topcon_receiver_test;
