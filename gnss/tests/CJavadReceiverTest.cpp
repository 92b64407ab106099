// The Javad driver against a fake GRIL receiver on a pseudo-terminal:
// connection, polled positions, queries, raw logging and files, the
// correction link set-ups through each radio family and the modems, and the
// Radio dialog's read and write.
#include "gnss/CJavadReceiver.h"
#include "DriverProbe.h"
#include "GrilTestRig.h"
#include "PacedClock.h"

#include "platform/sync/SyncClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace kw_c_javad_receiver_test {

using Rig = griltest::Rig<CJavadReceiver>;
using griltest::Eventually;
using griltest::Navpos;

const char kGlonassOn[] = "%ack%set,/par/lock/glo/fcn,{y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y}";

TEST(CJavadReceiverTest, ConnectsWithBaudSearchAndInitialises)
{
    // The search's tries at a rate the receiver does not hear end by their
    // time-out, which runs out on a manual clock moved while the port is at
    // such a rate; at the receiver's rate it stands still and every wait
    // ends by an answer.
    ManualClock clock(TickCountMs());
    Rig rig;
    rig.device.Locked([&] { rig.fake.baud = 19200; }); // the device's thread reads it
    rig.Profile().Baud = 0;
    rig.Profile().Tolerances[rig.Profile().Tolerance].SVMask = 12;
    std::atomic<bool> connected { false };
    std::thread mover([&] {
        while (!connected) {
            const int speed = rig.device.LineSpeed();
            if (speed != 0 && speed != 19200)
                clock.Advance(500);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = rig.driver.Connect();
    connected = true;
    mover.join();
    // What is left to wait for when the rig goes runs out at once.
    clock.SetSkipWaits(true);
    ASSERT_EQ(result, 1) << rig.driver.GetErrorText().c_str();
    EXPECT_EQ(rig.Profile().Baud, 19200);
    const FakeGrilReceiver& f = rig.fake;
    // In this order, after the output was stopped.
    const char* const order[] = { "%ack%dm,/cur/term", "%ack%set,/par/pos/minsnr,30", "%ack%set,/par/pos/mode/cur,sp",
        "%ack%set,/par/pos/sp/meas,ca", "%ack%set,/par/pos/datum/cur,W84", "%ack%set,/par/nmea/gp,off",
        "%req%print,/par/opts:on", kGlonassOn, "%ack%set,/par/pos/pd/dyn,1", "%ack%set,/par/pos/elm,12",
        "%ack%set,/par/out/elm/cur/log,12", "%ack%set,/par/out/elm/cur/term,12" };
    int last = -1;
    for (const char* line : order) {
        const int at = f.IndexOf(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    char offset[80];
    snprintf(offset, sizeof offset, "%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", rig.store.GetAntennaHeight(1));
    EXPECT_TRUE(f.Has(offset)) << offset;
    EXPECT_EQ(rig.driver.GetElevationMask(), 12);
    EXPECT_EQ(rig.driver.IsGlonassEnabled(), 1);
    EXPECT_EQ(rig.driver.IsGlonassOn(), 1);
    EXPECT_EQ(rig.port.GetFramingMode(), 1);
}

TEST(CJavadReceiverTest, PolledPositionsArePublishedOnceASecond)
{
    // The poll's seconds pass on a manual clock the test moves, and only
    // between passes: every exchange of a pass ends by its answer while the
    // clock stands still.
    ManualClock clock(TickCountMs());
    griltest::Rig<DriverProbe<CJavadReceiver>> rig;
    rig.device.Locked([&] { rig.fake.navpos = Navpos("0", "R"); });
    ASSERT_EQ(rig.driver.Connect(), 1);
    const uint64_t connected = clock.Now();
    const std::string position = "out,/cur/term,/msg/jps/NP:0.2::1";
    const std::string baseline = "out,/cur/term,/msg/jps/AB:0.2::1";
    auto betweenPasses = [&] {
        return rig.driver.Pending().empty() && rig.fake.Count(baseline) == rig.fake.Count(position);
    };
    std::vector<uint64_t> passes; // the clock when each pass's first poll came
    auto moveTo = [&](uint64_t target) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (clock.Now() < target && std::chrono::steady_clock::now() < end) {
            if (betweenPasses())
                clock.Advance(std::min<uint64_t>(10, target - clock.Now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (rig.fake.Count(baseline) > static_cast<int>(passes.size()))
                passes.push_back(clock.Now());
        }
        EXPECT_TRUE(Eventually(betweenPasses));
    };
    // Short of its second, the poll has not gone.
    moveTo(connected + 999);
    EXPECT_EQ(rig.fake.Count(position), 0);
    moveTo(connected + 3000);
    const int polls = rig.fake.Count(position);
    EXPECT_GE(polls, 2);
    EXPECT_LE(polls, 3);
    // Baseline and covariance are polled too, before each position, and
    // each pass comes a second after the one before (less the steps the
    // clock took while a pass was starting).
    EXPECT_EQ(rig.fake.Count(baseline), polls);
    for (size_t i = 1; i < passes.size(); ++i)
        EXPECT_GE(passes[i] - passes[i - 1], 800u) << i;
    EXPECT_GE(rig.driver.GetNoticeCount(), 2);
    CGnssData data;
    ASSERT_EQ(rig.driver.GetPublishedData(data), 1);
    EXPECT_EQ(data.GetSolution()->Type, 32768);
    EXPECT_EQ(data.GetSatList()->SatellitesUsed, 14);
    EXPECT_NEAR(data.GetSolution()->Speed, 10.0, 1e-9);
    EXPECT_NEAR(data.GetSolution()->Height, 101.5 - rig.store.GetAntennaHeight(1), 1e-9);
    // What is left to wait for when the rig goes runs out at once.
    clock.SetSkipWaits(true);
}

TEST(CJavadReceiverTest, QueriesFillStatusLinkSatellitesAndMemory)
{
    Rig rig;
    rig.device.Locked([&] {
        rig.fake.prints["/par/pwr"] = "{ext=12.34,bat={a=7.91,b=8.05}}";
        rig.fake.prints["/par/pos/pd/ref/pos/geo"] = "{W84,S33d15m00.000000s,E151d30m00.000000s,+45.125}";
        rig.fake.prints["/par/dev/blk/a"] = "{size=2048,free=1024}";
        rig.fake.dlink = "DL071,DLINK,3,{1@R@0001@2.0@10@0@90},{2@T@0002@1.0@20@0@80},{3@C@0003@1.0@30@0@70}";
        rig.fake.gsa = { "$GNGSA,A,3,05,35,,,,,,,,,,,1.8,0.9,1.5*00", "$GNGSA,A,3,70,,,,,,,,,,,,1.8,0.9,1.5*00" };
        rig.fake.gsv = { "$GPGSV,1,1,02,05,40,100,45,35,30,200,40*00", "$GLGSV,1,1,02,70,40,100,45,80,30,200,40*00" };
    });
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_EQ(rig.driver.QueryStatus(), 1);
    EXPECT_EQ(rig.driver.QueryReference(), 1);
    EXPECT_EQ(rig.driver.QuerySatellites(), 1);
    EXPECT_EQ(rig.driver.QueryMemory(), 1);
    CGnssData data;
    ASSERT_EQ(rig.driver.GetPublishedData(data), 1);
    EXPECT_STREQ(data.GetStatus()->Sensor[0].c_str(), "SN42");
    EXPECT_STREQ(data.GetStatus()->Power[2].c_str(), "12.3V");
    EXPECT_DOUBLE_EQ(data.GetLink()->ReferenceLatitude, -33.25);
    EXPECT_STREQ(data.GetLink()->DataFormat.c_str(), "RTCM 3");
    EXPECT_EQ(data.GetFileList()->MemoryTotal, 2);
    ASSERT_EQ(data.GetSatList()->GetCount(), 4);
    int used = 0;
    for (int i = 0; i < 4; ++i)
        used += data.GetSatList()->GetAt(i)->Used;
    EXPECT_EQ(used, 3);
}

TEST(CJavadReceiverTest, SettingsSendTheirCommands)
{
    Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_EQ(rig.driver.SetDynamics(2, 1), 1);
    EXPECT_EQ(rig.fake.Count("%ack%set,/par/pos/pd/dyn,0"), 1);
    const size_t before = rig.fake.Commands().size();
    EXPECT_EQ(rig.driver.SetDynamics(1, 0), 0);
    EXPECT_EQ(rig.fake.Commands().size(), before);
    EXPECT_EQ(rig.driver.SetGlonass(0), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/lock/glo/fcn,{n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n}"));
    EXPECT_EQ(rig.driver.IsGlonassOn(), 0);
    EXPECT_EQ(rig.driver.ResetFilter(), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pos/pd/reset,on"));
    // A refused mask keeps the mask the receiver has.
    rig.device.Locked([&] {
        rig.fake.refuse = [](const std::string& line) { return line.find("/par/out/elm/cur/log") != std::string::npos; };
    });
    const int mask = rig.driver.GetElevationMask();
    EXPECT_EQ(rig.driver.SetElevationMask(25), 0);
    EXPECT_EQ(rig.driver.GetElevationMask(), mask);
    EXPECT_EQ(rig.driver.GetReplyState(), 0); // the next answered command
}

TEST(CJavadReceiverTest, RawLoggingAndFiles)
{
    Rig rig;
    rig.device.Locked([&] {
        rig.fake.prints["/log"] = "{day1={2000,2024Y05M06D07h08m09s},day2={2048,2024Y05M07D10h11m12s}}";
        rig.fake.prints["/cur/log"] = "/log/day2";
    });
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_EQ(rig.driver.StartRawLogging("day2", 1000), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%create,/log/day2"));
    EXPECT_TRUE(rig.fake.Has("%ack%em,/cur/log,/msg/def:1.000000"));
    char name[100] = {};
    EXPECT_EQ(rig.driver.QueryLogFileName(name), 1);
    EXPECT_STREQ(name, "day2");
    CGnssData data;
    rig.driver.GetPublishedData(data);
    ASSERT_EQ(data.GetFileList()->GetCount(), 2);
    EXPECT_EQ(data.GetFileList()->GetAt(0)->SizeKb, 2);
    EXPECT_EQ(data.GetFileList()->GetAt(1)->SizeKb, 2);
    EXPECT_EQ(rig.driver.StopRawLogging(), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%dm,/cur/log"));

    EXPECT_EQ(rig.driver.DeleteFiles("*", 0), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%remove,/log/"));
    EXPECT_EQ(rig.driver.DeleteFiles("day1", 0), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%remove,day1"));
    // A name that would add to the command is refused and never sent.
    for (const char* bad : { "day1,/log/", "a\"b", "x;y", "c\rd" }) {
        EXPECT_EQ(rig.driver.DeleteFiles(bad, 0), 0) << bad;
        EXPECT_FALSE(rig.driver.GetErrorText().IsEmpty());
    }
    EXPECT_EQ(rig.device.Received().find("day1,/log/"), std::string::npos);
    EXPECT_EQ(rig.driver.StartRawLogging("a,b", 1000), 0);
    EXPECT_EQ(rig.device.Received().find("create,/log/a,b"), std::string::npos);
}

TEST(CJavadReceiverTest, NoLinkConfiguresNothingButReportsSuccess)
{
    Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    rig.Profile().CorrectionMode = 1;
    rig.fake.ClearCommands();
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 1);
    EXPECT_EQ(rig.fake.Commands(), (std::vector<std::string> { "%ack%dm,/cur/term", "%ack%set,/par/base/mode/,off",
                                     "%ack%set,/par/rover/mode/,off" }));
}

TEST(CJavadReceiverTest, RoverThroughPacificCrestRadioReadsWritesAndSetsUp)
{
    griltest::Rig<DriverProbe<CJavadReceiver>> rig;
    fakeradio::PacificCrest radio;
    rig.Behind(radio);
    // The radio answers nothing to its escape "+++", and its answers reach
    // the driver by the port's idle flush: those waits run out at once,
    // every other wait keeps real time.
    pacedclock::PacedClock clock;
    fakeradio::RunOutRadioSilences(clock, rig.device, rig.driver);
    GnssProfile& p = rig.ConnectRadioLink(2, 1);
    p.CorrectionBaud = 38400;
    p.CorrectionDataBits = 8;
    p.CorrectionStopBits = 1;
    p.CorrectionParity = 2;
    p.CorrectionFlow = 0;
    p.CorrectionType = 8;

    // The Radio dialog's read, then its write.
    RadioRecord record;
    InitRadioRecord(record);
    rig.driver.SetJobArgument(3, &record);
    ASSERT_EQ(rig.driver.RunJob(4), 1);
    EXPECT_EQ(record.ChannelCount, 4);
    EXPECT_EQ(record.CurrentChannel, 2);
    EXPECT_EQ(record.Protocol, 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/b/parity,even"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/b/echo,/cur/term"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/b/imode,cmd"));
    EXPECT_FALSE(rig.device.Locked([&] { return rig.fake.passThrough; }));
    record.CurrentChannel = 3;
    record.Protocol = 2;
    rig.driver.SetJobArgument(4, &record);
    ASSERT_EQ(rig.driver.RunJob(4), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 3);
    EXPECT_EQ(rig.device.Locked([&] { return radio.protocol; }), 2);

    // The rover link: port, radio untouched, rover list, input mode.
    rig.fake.ClearCommands();
    rig.driver.SetLinkJob(1, 0);
    ASSERT_EQ(rig.driver.RunJob(2), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/b/rate,38400"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/rtcm/rover/ver,v2.3"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pos/cd/maxage,10"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/pos/mode/pf,on"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/b/imode,rtcm3"));
    EXPECT_STREQ(rig.driver.GetInputPath(), "dev/ser/b");
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 1);
    // The position output runs again.
    rig.fake.ClearCommands();
    EXPECT_TRUE(rig.WaitFor("NP:0.2::1"));
    // Releasing the link returns the port to commands.
    rig.fake.ClearCommands();
    EXPECT_EQ(rig.driver.RunJob(3), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/ser/b/imode,cmd"));
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 0);
}

TEST(CJavadReceiverTest, SatellineRadioIsWrittenByFrequencyAndPower)
{
    griltest::Rig<DriverProbe<CJavadReceiver>> rig;
    fakeradio::Satelline radio;
    rig.Behind(radio);
    pacedclock::PacedClock clock;
    fakeradio::RunOutRadioSilences(clock, rig.device, rig.driver);
    rig.ConnectRadioLink(8, 0);
    RadioRecord record;
    InitRadioRecord(record);
    record.CurrentFrequency = 438250000.7;
    record.Power = 100;
    EXPECT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 0); // no record given
    rig.driver.SetJobArgument(4, &record);
    EXPECT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.megahertz; }), 438.25);
    EXPECT_EQ(rig.device.Locked([&] { return radio.power; }), 100);
}

TEST(CJavadReceiverTest, ExternalDigitalUhfRadioIsReadAndWrittenByChannel)
{
    Rig rig;
    fakeradio::DigitalUhf radio;
    rig.Behind(radio);
    rig.ConnectRadioLink(8192, 0);
    RadioRecord record;
    InitRadioRecord(record);
    rig.driver.SetJobArgument(3, &record);
    ASSERT_EQ(rig.driver.ConfigureLink(3, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(record.ChannelCount, 5);
    EXPECT_EQ(record.CurrentChannel, 2);
    // The dialog picks the fifth entry: the radio goes to its channel 5.
    record.CurrentChannel = 4;
    record.Power = 320;
    rig.driver.SetJobArgument(4, &record);
    ASSERT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 5);
    EXPECT_EQ(rig.device.Locked([&] { return radio.power; }), 320);
}

TEST(CJavadReceiverTest, InternalUhfModemSettingsAndRoverSetUp)
{
    Rig rig;
    rig.device.Locked([&] {
        rig.fake.prints["/par/modem/c/uhf/link/freq"] = "445125000";
        rig.fake.prints["/par/modem/c/uhf/link/pwr"] = "27";
        rig.fake.prints["/par/modem/c/uhf/link/prot"] = "trmrx";
        rig.fake.prints["/par/modem/c/uhf/link/protst/trm/scr"] = "1";
    });
    GnssProfile& p = rig.ConnectRadioLink(8192, 2);
    p.CorrectionType = 7;
    RadioRecord record;
    InitRadioRecord(record);
    rig.driver.SetJobArgument(3, &record);
    ASSERT_EQ(rig.driver.ConfigureLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(record.CurrentFrequency, 445125000.0);
    EXPECT_EQ(record.Power, 501);
    EXPECT_EQ(record.Protocol, 7);
    EXPECT_EQ(record.Scrambling, 1);

    struct {
        int milliwatts;
        int dbm;
    } powers[] = { { 500, 26 }, { 2000, 30 }, { 10, 15 } };
    for (const auto& c : powers) {
        record.Power = c.milliwatts;
        rig.fake.ClearCommands();
        ASSERT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 1);
        EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/uhf/link/pwr," + std::to_string(c.dbm))) << c.milliwatts;
    }
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/uhf/link/freq,445125000"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/uhf/link/prot,trmrx"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/uhf/link/protst/trm/scr,1"));
    EXPECT_EQ(rig.device.Locked([&] { return rig.fake.modemState; }), "off");

    // A rover: no port line settings, the modem switched to uhf, then the
    // rover's input on the internal port.
    rig.fake.ClearCommands();
    ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(rig.fake.Has("%ack%set,/par/dev/ser/d/rate,9600"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/mode,uhf"));
    EXPECT_GT(rig.fake.IndexOf("%ack%set,/par/dev/ser/d/imode,rtcm"),
        rig.fake.IndexOf("%req-ready%print,/par/modem/c/state:on"));
}

TEST(CJavadReceiverTest, ReferenceStationSendsPositionAndMessages)
{
    Rig rig;
    GnssProfile& p = rig.ConnectRadioLink(512, 0); // a radio this make does not configure
    p.CorrectionType = 7;
    p.CorrectionRTCMVersion = 5;
    ASSERT_EQ(rig.driver.ConfigureLink(2, 0, -33.25, 151.5, 10.0, 7), 1);
    char position[200];
    snprintf(position, sizeof position, "{W84,S33d15m00.00000s,E151d30m00.00000s,%+.3f}",
        10.0 + rig.store.GetAntennaHeight(1));
    for (const char* path : { "pos/gps", "pos/glo", "arp/gps", "arp/glo" })
        EXPECT_TRUE(rig.fake.Has(std::string("%ack%set,/par/ref/") + path + "/geo," + position)) << path;
    EXPECT_TRUE(rig.fake.Has("%ack%dm,dev/ser/a"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/rtcm/base/stid,7"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/cmr/base/desc,{\"7\",\"7\",\"7\"}"));
    EXPECT_TRUE(rig.fake.Has("%ack%em,/dev/ser/a,/msg/rtcm{/18:1,/19:1,/22:15,/3:15}"));
    // Type 9 sends no correction output.
    p.CorrectionType = 9;
    rig.fake.ClearCommands();
    ASSERT_EQ(rig.driver.ConfigureLink(2, 0, -33.25, 151.5, 10.0, 7), 1);
    for (const std::string& c : rig.fake.Commands())
        EXPECT_EQ(c.find("%ack%em,"), std::string::npos) << c;
}

TEST(CJavadReceiverTest, RefusedPortSettingSkipsTheLinkButRestartsOutput)
{
    // Every command is answered (a refusal too): the clock stands still
    // until the test moves it to the poll's next second.
    ManualClock clock(TickCountMs());
    Rig rig;
    fakeradio::PacificCrest radio;
    rig.Behind(radio);
    GnssProfile& p = rig.ConnectRadioLink(2, 0);
    p.CorrectionType = 8;
    rig.device.Locked([&] {
        rig.fake.refuse = [](const std::string& line) { return line.find("/rate,") != std::string::npos; };
    });
    rig.fake.ClearCommands();
    rig.driver.SetLinkJob(1, 0);
    EXPECT_EQ(rig.driver.RunJob(2), 0);
    EXPECT_FALSE(rig.fake.Has("%ack%set,/par/dev/ser/a/echo,/cur/term"));
    EXPECT_FALSE(rig.fake.Has("%ack%set,/par/rtcm/rover/ver,v2.3"));
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 0); // released after the failure
    // The position poll goes again at its next second.
    clock.Advance(1000);
    EXPECT_TRUE(Eventually([&] { return rig.fake.Has("out,/cur/term,/msg/jps/NP:0.2::1"); }));
    clock.SetSkipWaits(true);
}

TEST(CJavadReceiverTest, GsmModemWithNtripClient)
{
    Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.Profile();
    griltest::UseModemNtrip(p, "caster.example", "2101", "surveyor", "s3cret");
    GnssSetText(p.InternetAPN, "internet");
    GnssSetText(p.InternetUsername, "web");
    GnssSetText(p.InternetPassword, "pw1");

    // A modem that must find the network first.
    rig.device.Locked([&] { rig.fake.modemState = "off"; });
    rig.driver.SetLinkJob(1, 0);
    ASSERT_EQ(rig.driver.RunJob(2), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/mode,gprs"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/net/ppp/gprs/passwd,pw1"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/net/tcpcl/ntrip/passwd,\"s3cret\""));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/tcpcl/a/imode,rtcm3"));
    for (const std::string& c : rig.fake.Commands())
        EXPECT_EQ(c.find("/par/modem/c/pin"), std::string::npos) << "an empty PIN is not sent";
    EXPECT_GE(rig.fake.Count("%req-connect%print,/par/modem/c/state:on"), 3);

    // An already connected modem skips its set-up.
    rig.fake.ClearCommands();
    rig.device.Locked([&] { rig.fake.modemState = "connect"; });
    GnssSetText(p.GSMPIN, "1234");
    ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.fake.Count("%req-connect%print,/par/modem/c/state:on"), 1);
    EXPECT_FALSE(rig.fake.Has("%ack%set,/par/modem/c/mode,gprs"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/modem/c/pin,\"1234\""));

    // A password that would change its command is never sent.
    rig.fake.ClearCommands();
    GnssSetText(p.NTRIPPassword, "pa\"ss,x");
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(rig.device.Received().find("pa\"ss"), std::string::npos);
    EXPECT_FALSE(rig.driver.GetErrorText().IsEmpty());
    EXPECT_EQ(rig.driver.GetErrorText().Find("pa\"ss"), -1);
}

TEST(CJavadReceiverTest, MountpointAndSourcetable)
{
    Rig rig;
    rig.device.Locked([&] {
        rig.fake.prints["/par/net/tcpcl/ntrip/table"]
            = "SOURCETABLE 200 OK\nSTR;NEAR;Near;RTCM 3.2;1004(1);2;GPS;NET;AUS;-33.9;151.2;1;0\nENDSOURCETABLE";
    });
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_EQ(rig.driver.RequestSourceTable(0), 1);
    CGnssData data;
    rig.driver.GetPublishedData(data);
    ASSERT_EQ(data.GetSourceTable()->GetCount(), 1);
    EXPECT_STREQ(data.GetSourceTable()->GetAt(0)->Mountpoint.c_str(), "NEAR");

    EXPECT_EQ(rig.driver.SelectMountpoint("NEAR", 2, 1), 1);
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/net/tcpcl/ntrip/nmea,10"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/net/tcpcl/ntrip/mountpt,NEAR"));
    EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/tcpcl/a/imode,rtcm3"));
    for (const char* bad : { "NE,AR", "NE\"AR", "NE;AR", "NE\x01" }) {
        EXPECT_EQ(rig.driver.SelectMountpoint(bad, 2, 1), 0) << bad;
        EXPECT_EQ(rig.device.Received().find(std::string("mountpt,") + bad), std::string::npos);
    }
}

TEST(CJavadReceiverTest, UnpluggedDuringLinkSetUpFailsWithoutHanging)
{
    Rig rig;
    GnssProfile& p = rig.ConnectRadioLink(512, 0);
    p.CorrectionType = 8;
    PtyDevice* device = &rig.device;
    rig.device.Locked([&] {
        rig.fake.refuse = [device](const std::string& line) {
            if (line.find("/bits,") != std::string::npos)
                device->HangUp();
            return false;
        };
    });
    // The clock stands still: every wait of the set-up ends by an answer or
    // by the port's report of the lost device, none by running out its
    // time-out, however slowly the machine runs. Should one wait for its
    // time-out all the same, the watchdog lets every wait run out after a
    // minute, so that the test fails rather than hangs.
    ManualClock clock(TickCountMs());
    std::atomic<bool> ended { false }, rescued { false };
    std::thread watchdog([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!ended) {
            rescued = true;
            clock.SetSkipWaits(true);
        }
    });
    rig.driver.SetLinkJob(1, 0);
    const int result = rig.driver.RunJob(2);
    ended = true;
    watchdog.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(rescued) << "a wait of the link set-up ran out its time-out";
    // The lost device reaches the driver's state, however late its monitor
    // thread runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rig.driver.IsLinkAlive() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(rig.driver.IsLinkAlive(), 0);
    // What is left to wait for when the rig goes runs out at once.
    clock.SetSkipWaits(true);
}

} // namespace kw_c_javad_receiver_test
using namespace kw_c_javad_receiver_test;
