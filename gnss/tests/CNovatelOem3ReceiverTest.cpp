// The NovAtel OEM3 driver: its logs and prompts line by line.
#include "gnss/CNovatelOem3Receiver.h"
#include "DriverProbe.h"
#include "FakeNovatelOem3.h"
#include "NmeaTestSupport.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace kw_c_novatel_oem3_receiver_test {

using nmeatest::WithChecksum;
using Oem3Probe = DriverProbe<CNovatelOem3Receiver>;

using oem3test::Prtka;

// Each row feeds one PRTKA log to a fresh driver, so no row can pass on what an earlier one left.
// With solution 0, 7 satellites and position 4, the type is 32768 for rtk 0 or 1 and 2048 for rtk
// 2. Only 3 satellites, or a solution of 1, bring the same position down to 2. The other position
// values give types of their own, and the unlisted 9 ends at 2 like a missing solution.
TEST(NovatelOem3ReceiverTest, PrtkaGivesTheSolutionType)
{
    struct Case {
        int solution, satellites, rtk, position, type;
    } cases[] = {
        { 0, 7, 0, 4, 32768 },
        { 0, 7, 1, 4, 32768 },
        { 0, 7, 2, 4, 2048 },
        { 0, 3, 0, 4, 2 },
        { 1, 7, 0, 4, 2 },
        { 0, 7, 0, 1, 8 },
        { 0, 7, 0, 2, 32 },
        { 0, 7, 0, 3, 2048 },
        { 0, 7, 0, 5, 64 },
        { 0, 7, 0, 9, 2 },
    };
    for (const Case& c : cases) {
        CGnssProfileStore store;
        GnssProfile& p = store.GetProfile();
        // The expected height of 1062.952 is 2.0 below 1064.952, the height in the PRTKA line
        // written out in the next test. The antenna offsets are zeroed so that this 2.0 is the
        // whole difference.
        p.AntennaHeight = 2.0;
        p.AntennaARPHorz = p.AntennaARPVert = p.AntennaAPCL1 = 0;
        Oem3Probe d(&store);
        // The query has to be pending before the log is fed: the next test feeds the same log
        // without one and gets 0.
        d.SetPending("log prtka,once\r\n");
        EXPECT_EQ(d.Feed(Prtka(c.solution, c.satellites, c.rtk, c.position)), 1);
        EXPECT_EQ(d.GetNoticeCount(), 1);
        auto data = d.Data();
        // Failures below are labelled position * 100 + rtk, so position 4 with rtk 2 shows as 402.
        // Rows that differ only in solution or satellites share the label 400.
        SCOPED_TRACE(c.position * 100 + c.rtk);
        EXPECT_EQ(data->GetSolution()->Type, c.type);
        EXPECT_NEAR(data->GetSolution()->Height, 1062.952, 1e-9);
        EXPECT_DOUBLE_EQ(data->GetSolution()->SigmaLongitude, 0.011);
        EXPECT_DOUBLE_EQ(data->GetLink()->DataAge, 1.5);
        EXPECT_STREQ(data->GetLink()->ReferenceId, "119");
    }
}

TEST(NovatelOem3ReceiverTest, PromptsAnswerCommandsButNotQueries)
{
    CGnssProfileStore store;
    Oem3Probe d(&store);
    d.SetPending("log prtka,once\r\n");
    // A prompt does not answer a pending log query, so Feed gives 0, yet the port name in it is
    // still taken.
    EXPECT_EQ(d.Feed("com1>"), 0);
    EXPECT_STREQ(d.GetPromptPortName(), "com1");
    EXPECT_EQ(d.GetReplyState(), 2);
    d.SetPending("unfix\r\n");
    // For a plain command the prompt itself is the answer, so Feed gives 1 and the reply state
    // returns to 0. The port name is kept in lower case, COM2 becoming com2.
    EXPECT_EQ(d.Feed("COM2>"), 1);
    EXPECT_EQ(d.GetReplyState(), 0);
    EXPECT_STREQ(d.GetPromptPortName(), "com2");
    // Logs outside a query are not read; GSA always is.
    EXPECT_EQ(d.Feed(Prtka(0, 7, 0, 4)), 0);
    EXPECT_EQ(d.GetNoticeCount(), 0);
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,0.9,1.5")), 1);
    // A PRTKA of 20 fields is ignored; so is one with a wrong checksum.
    d.SetPending("log prtka,once\r\n");
    // The checksum of this line is right, so only its number of fields can make the driver pass it
    // over.
    std::string shortLog = WithChecksum(
        "$PRTKA,1419,340033.00,1.5,7,8,5,51.1,-114.0,1064.952,-16.27,61,0.010,0.011,0.020,0,0,4,0");
    EXPECT_EQ(d.Feed(shortLog), 0);
    std::string bad = Prtka(0, 7, 0, 4);
    // The swap always gives a different character: '0' becomes '1' and anything else becomes '0'.
    bad.back() = bad.back() == '0' ? '1' : '0';
    EXPECT_EQ(d.Feed(bad), 0);
    EXPECT_EQ(d.GetNoticeCount(), 0);
    // Only the altered log is counted; the short one had a valid checksum and must not add to
    // this.
    EXPECT_EQ(d.GetBadChecksumCount(), 1);
}

TEST(NovatelOem3ReceiverTest, RandomBytesChangeNothing)
{
    CGnssProfileStore store;
    Oem3Probe d(&store);
    d.SetPending("log prtka,once\r\n");
    // A good log goes in first so that the record holds known values. Without it the checks at the
    // end could not tell an untouched record from one that was never filled.
    d.Feed(Prtka(0, 7, 0, 4));
    unsigned seed = 11;
    for (int i = 0; i < 2000; ++i) {
        std::string line = RandomLine(seed);
        if (i % 3 == 0)
            line = "$PRTKA," + line;
        d.SetPending(i % 2 ? "log prtka,once\r\n" : "unfix\r\n");
        d.Feed(line);
    }
    auto data = d.Data();
    EXPECT_EQ(data->GetSolution()->Type, 32768);
    EXPECT_NEAR(data->GetSolution()->Latitude, 51.11636418888, 1e-12);
}

TEST(NovatelOem3ReceiverTest, StatusLinkAndTimeLogs)
{
    CGnssProfileStore store;
    Oem3Probe d(&store);
    d.SetPending("battery\r\n");
    // The two readings are in thousandths of a volt and are shown with one decimal: 12345 becomes
    // "12.3V" and 7500 becomes "7.5V".
    EXPECT_EQ(d.Feed(WithChecksum("$BATA,A,12345,7500")), 1);
    d.SetPending("log vera,once\r\n");
    // Of the version text only the last word, "4.50Sx1", is kept. PSNA is then accepted with no
    // new query set, so the first answer does not shut out the second.
    EXPECT_EQ(d.Feed(WithChecksum("$VERA,1,2,OEM-3 SW 4.50Sx1")), 1);
    EXPECT_EQ(d.Feed(WithChecksum("$PSNA,1,2,SGL123")), 1);
    d.SetPending("log spha,once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$SPHA,1419,340033.00,0.25,123.5,0.01,0")), 1);
    auto data = d.Data();
    EXPECT_STREQ(data->GetStatus()->Power[0], "12.3V");
    EXPECT_STREQ(data->GetStatus()->Power[1], "7.5V");
    EXPECT_EQ(data->GetStatus()->StatusFlag, 0);
    EXPECT_STREQ(data->GetStatus()->Sensor[1], "4.50Sx1");
    EXPECT_STREQ(data->GetStatus()->Sensor[0], "SGL123");
    EXPECT_DOUBLE_EQ(data->GetSolution()->Speed, 0.25);
    EXPECT_DOUBLE_EQ(data->GetSolution()->Course, 123.5);

    // Two CDSA logs with the same RTCM count report the CMR count.
    std::string fields;
    // Counting "$CDSA" as field 1, these twenty zeros fill fields 3 to 22. That puts the RTCM
    // count, 40, in field 23 and the CMR count, 17 and then 18, in field 29.
    for (int i = 3; i <= 22; ++i)
        fields += ",0";
    d.SetPending("log cdsa,once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$CDSA" + std::string(",1") + fields + ",40,0,0,0,0,0,17")), 1);
    data = d.Data();
    EXPECT_EQ(data->GetLink()->DataCount, 40);
    EXPECT_STREQ(data->GetLink()->DataFormat, "RTCM");
    // The RTCM count is 40 again while the CMR count has moved from 17 to 18, so the link now
    // reports 18 and CMR. The order of the two logs matters, since the choice rests on the count
    // before.
    EXPECT_EQ(d.Feed(WithChecksum("$CDSA" + std::string(",1") + fields + ",40,0,0,0,0,0,18")), 1);
    data = d.Data();
    EXPECT_EQ(data->GetLink()->DataCount, 18);
    EXPECT_STREQ(data->GetLink()->DataFormat, "CMR");

    // RPSA at zero clears the reference position.
    d.Record().GetLink()->ReferenceLatitude = 51.0;
    d.SetPending("log rpsa,once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$RPSA,1419,340033.00,0.000,0.000,0.000,119")), 1);
    EXPECT_EQ(d.Data()->GetLink()->ReferenceLatitude, 0.0);

    // ZDA: a one-digit day; an impossible month takes today's.
    d.SetPending("log gpzda,once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$GPZDA,201530.00,4,07,2010,00,00")), 1);
    CGnssTime t;
    t.Set(2010, 7, 4, 20, 15, 30);
    EXPECT_TRUE(d.Data()->GetSolution()->Time == t);
    EXPECT_EQ(d.Feed(WithChecksum("$GPZDA,201530.00,04,13,2010,00,00")), 1);
    time_t now = time(nullptr);
    struct tm today {};
    // The replacement month is the local one, and tm_mon counts from 0, hence the 1 added below.
    // The year still comes from the log.
    localtime_r(&now, &today);
    EXPECT_EQ(d.Data()->GetSolution()->Time.Month, today.tm_mon + 1);
    EXPECT_EQ(d.Data()->GetSolution()->Time.Year, 2010);
}

} // namespace kw_c_novatel_oem3_receiver_test
using namespace kw_c_novatel_oem3_receiver_test;

#include "PacedClock.h"
#include "PtyDriverRig.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace kw_c_novatel_oem3_receiver_test {

using oem3test::Oem3Answers;

TEST(NovatelOem3ReceiverPtyTest, ConnectsAndIsPolled)
{
    PtyDriverRig<CNovatelOem3Receiver> rig(Oem3Answers {});
    ASSERT_EQ(rig.driver.Connect(), 1) << rig.driver.GetErrorText().c_str();
    EXPECT_TRUE(SentInOrder(rig.Sent(),
        { "log vera,once", "unlogall ", "unfix", "sleep off", "datum wgs84", "dynamics foot", "magvar auto",
            "resethealthall", "undulation 0", "ecutoff 10", "rtkmode elev_mask 10", "battery", "pversion",
            "log vera,once", "log prtka,once" }));
    EXPECT_STREQ(rig.driver.GetPromptPortName(), "com1");
    // The status poll asks and the answers fill the record.
    EXPECT_TRUE(rig.device.fake.WaitForReceived("log spha,once\r\nlog rtkoa,once\r\nlog prtka,once\r\n", 10000));
    // The poll having been received does not mean its answers have been read, so this waits up to
    // 3 s (300 times 10 ms) for the speed from SPHA.
    for (int i = 0; i < 300 && rig.Data()->GetSolution()->Speed != 0.25; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto data = rig.Data();
    EXPECT_EQ(data->GetSolution()->Type, 32768);
    EXPECT_DOUBLE_EQ(data->GetSolution()->Speed, 0.25);
    EXPECT_DOUBLE_EQ(data->GetSolution()->Baseline[1], -2.5);
    EXPECT_DOUBLE_EQ(data->GetSolution()->VectorMatrix[8], 0.0004);
    EXPECT_STREQ(data->GetStatus()->Power[0], "12.3V");
    EXPECT_STREQ(data->GetStatus()->Sensor[1], "4.50Sx1");
    // Stopping the output takes the queries away and names the prompt's port.
    EXPECT_EQ(rig.driver.StopOutput(), 1);
    EXPECT_TRUE(rig.device.Received("unlogall com1"));
}

TEST(NovatelOem3ReceiverPtyTest, ReferenceAndRoverLinks)
{
    PtyDriverRig<CNovatelOem3Receiver> rig(Oem3Answers {});
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    // Port 1 stands for com2 here and port 0, further down, for com1. Type 7 leads to the RTCM
    // logs and type 11 to CMR.
    p.CorrectionMode = 2;
    p.CorrectionPort = 1;
    p.CorrectionType = 7;
    p.CorrectionRTCMVersion = 7;
    // The lines sent while connecting are dropped, so that they cannot stand in for commands
    // expected of the link set-up.
    rig.device.ClearLines();
    // The height sent is that of the antenna: 1049.0 plus the store's 2.000 gives 1051.000.
    EXPECT_EQ(rig.driver.ConfigureLink(2, 0, 51.1, -114.2, 1049.0, 119), 1);
    EXPECT_TRUE(SentInOrder(rig.Sent(),
        { "com2 9600,n,8,1,n,off,on", "fix position 51.1000000000,-114.2000000000,1051.000,119,0", "rtcmrule 6cr",
            "rtkmode rtcmver 2.2", "log com2,rtcm3,ontime,15.0", "log com2,rtcm22,ontime,15.0",
            "log com2,rtcm1,ontime,1.0", "log com2,rtcm1819,ontime,1.0" }));
    // A position that shows zero is sent without a sign.
    rig.device.ClearLines();
    // Taking the antenna height off beforehand leaves -0.0004 once the driver adds it. With three
    // decimals that would print as -0.000, and the latitude and longitude would keep their signs
    // in the same way.
    EXPECT_EQ(rig.driver.ConfigureLink(2, 0, -1e-11, -0.0, -0.0004 - rig.store.GetAntennaHeight(1), 119), 1);
    EXPECT_TRUE(SentInOrder(rig.Sent(), { "fix position 0.0000000000,0.0000000000,0.000,119,0" }));

    p.CorrectionMode = 4;
    p.RadioModel = 16;
    p.RadioFrequency = 464.5;
    p.CorrectionPort = 0;
    p.CorrectionType = 11;
    p.Tolerances[0].RefID = 12;
    rig.device.ClearLines();
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(SentInOrder(rig.Sent(),
        { "com1 9600,n,8,1,n,off,on", "accept com1 none", "send com1 SL&F=464.50000", "send com1 SL**>",
            "accept com1 commands", "dgpstimeout 30", "rtkmode default", "rtkmode enable", "rtkmode kinematic",
            "rtkmode fixed", "setdgpsid 12", "accept com1,cmr" }));
    EXPECT_EQ(rig.driver.DisconnectLink(), 1);
    EXPECT_TRUE(SentInOrder(rig.Sent(), { "accept com1 none", "unlogall com1" }));
}

// Failure is not reported as success: an unanswered command fails the
// set-up.
TEST(NovatelOem3ReceiverPtyTest, AnUnansweredSetUpCommandFailsTheLink)
{
    // The clock keeps real time but for the wait no answer ends.
    pacedclock::PacedClock clock;
    PtyDriverRig<DriverProbe<CNovatelOem3Receiver>> rig(Oem3Answers { "fix position" });
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 2;
    p.CorrectionPort = 0;
    p.CorrectionType = 11;
    // The clock runs ahead only while "fix position" is the pending command, so the other
    // exchanges keep their normal timing. This must be in place before the set-up starts.
    clock.RunAheadWhile([&rig] { return rig.driver.PendingStartsWith("fix position"); });
    EXPECT_EQ(rig.driver.ConfigureLink(2, 0, 51.1, -114.2, 1049.0, 119), 0);
    // The condition refers to rig, which is destroyed before clock because it was declared later.
    // Clearing it here keeps the clock from calling into a rig that is gone.
    clock.RunAheadWhile(nullptr);
    const std::vector<std::string> sent = rig.Sent();
    // rfind with position 0 matches only at the start of the line, so this is a test for a prefix.
    EXPECT_TRUE(std::any_of(
        sent.begin(), sent.end(), [](const std::string& line) { return line.rfind("fix position ", 0) == 0; }));
    // The set-up goes on after the unanswered command and still sends the later ones; the failure
    // shows in the result of 0.
    EXPECT_TRUE(rig.device.Received("log com1,cmrobs,ontime,1.0"));
}

} // namespace kw_c_novatel_oem3_receiver_test
using namespace kw_c_novatel_oem3_receiver_test;
