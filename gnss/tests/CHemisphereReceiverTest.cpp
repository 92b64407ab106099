// The Hemisphere driver: its replies and sentences line by line, gpsd's
// Hemisphere log replayed, and a scripted receiver on a pseudo-terminal.
#include "gnss/CHemisphereReceiver.h"
#include "DriverProbe.h"
#include "NmeaTestSupport.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace kw_c_hemisphere_receiver_test {

using nmeatest::WithChecksum;

using HemisphereProbe = DriverProbe<CHemisphereReceiver>;

// A bare "$>" answers only a command that sets something. A query such as "$JI", or "$JFREQ"
// without arguments, goes on waiting for its own data line, while "$JFREQ,1551489,1200" is content
// with the prompt. "$JOFFX" shows that a longer name does not pass for "$JOFF", and the reboot
// text answers "$JAPP,2" alone.
TEST(HemisphereReceiverTest, RepliesAnswerOnlyTheirCommands)
{
    CGnssProfileStore store;
    HemisphereProbe d(&store);
    struct Case {
        const char* pending;
        const char* line;
        int result;
    } cases[] = {
        { "$JOFF\r\n", "$>", 1 },
        { "$JNP,7\r\n", "$>", 1 },
        { "$JMASK,10\r\n", "$>", 1 },
        { "$JASC,GPGGA,1\r\n", "$>", 1 },
        { "$JDIFF,WAAS\r\n", "$>", 1 },
        { "$JFREQ,1551489,1200\r\n", "$>", 1 },
        { "$JI\r\n", "$>", 0 },
        { "$JFREQ\r\n", "$>", 0 },
        { "$JOFFX\r\n", "$>", 0 },
        { "$JAPP,2\r\n", "$> Rebooting to Application 2", 1 },
        { "$JOFF\r\n", "$> Rebooting to Application 2", 0 },
        { "$JI\r\n", "$>JI,311335,1,7,26102005,01/01/1900,01/01/3000,6.3Aa02,44", 1 },
    };
    for (const Case& c : cases) {
        // The pending command is set anew for each case, so no case depends on the one before. The
        // driver itself is shared, which leaves the data of the last line, the "$>JI" reply, for
        // the checks after the loop.
        d.SetPending(c.pending);
        EXPECT_EQ(d.Feed(c.line), c.result) << c.pending << " / " << c.line;
        // The state falls to 0 when the line answers the command and is 2 as long as it has not.
        EXPECT_EQ(d.GetReplyState(), c.result == 1 ? 0 : 2) << c.pending << " / " << c.line;
    }
    auto data = d.Data();
    // Counted after "JI", the fields 1, 3, 4, 7 and 8 land in Sensor[0] to Sensor[4]. The first
    // one, 311335, is also kept as the serial number of the L-band record.
    EXPECT_STREQ(data->GetStatus()->Sensor[0], "311335");
    EXPECT_STREQ(data->GetStatus()->Sensor[1], "7");
    EXPECT_STREQ(data->GetStatus()->Sensor[2], "26102005");
    EXPECT_STREQ(data->GetStatus()->Sensor[3], "6.3Aa02");
    EXPECT_STREQ(data->GetStatus()->Sensor[4], "44");
    EXPECT_STREQ(data->GetLband()->SerialNumber, "311335");
}

TEST(HemisphereReceiverTest, ApplicationsBeamAndSubscription)
{
    CGnssProfileStore store;
    store.GetProfile().CorrectionMode = 32;
    HemisphereProbe d(&store);
    // -1 means that the receiver has not yet told its application numbers.
    EXPECT_EQ(d.GetWaasApplication(), -1);
    // The two names come first and their numbers follow in the same order, so WAAS is 1 and LBAND
    // is 2. The application named first is the running one, hence the current number 1.
    EXPECT_EQ(d.Feed("$>JAPP,WAAS,LBAND,1,2"), 1);
    EXPECT_EQ(d.GetCurrentApplication(), 1);
    EXPECT_EQ(d.GetWaasApplication(), 1);
    EXPECT_EQ(d.GetLbandApplication(), 2);
    // Missing fields still answer, and change nothing.
    EXPECT_EQ(d.Feed("$>JAPP,WAAS"), 1);
    EXPECT_EQ(d.GetLbandApplication(), 2);

    EXPECT_EQ(d.Feed("$>JLBEAM,Sent 1551.4890,Used 1551.4890,Baud 1200,Geo -101,Beam 3"), 1);
    EXPECT_EQ(d.Feed("$>JOMS,Active,3,HP,OK,xx,12/31/2026"), 1);
    EXPECT_EQ(d.Feed("$>JT,DGPS"), 1);
    auto data = d.Data();
    // The reply gives the frequencies in MHz and the record holds Hz: 1551.4890 becomes
    // 1551489000.
    EXPECT_DOUBLE_EQ(data->GetLband()->FrequencySet, 1551489000.0);
    EXPECT_DOUBLE_EQ(data->GetLband()->FrequencyMeasured, 1551489000.0);
    EXPECT_EQ(data->GetLband()->DataRate, 1200);
    EXPECT_DOUBLE_EQ(data->GetLband()->LockTime, -1.0);
    CGnssTime expiry;
    // The subscription reply writes its date month first, so 12/31/2026 is 31 December.
    expiry.Set(2026, 12, 31, 0, 0, 0);
    EXPECT_TRUE(data->GetLband()->VbsExpiry == expiry);
    EXPECT_STREQ(data->GetLband()->Service, "OmniSTAR");
    EXPECT_STREQ(data->GetLband()->VbsSubscription, "Active");
    EXPECT_STREQ(data->GetStatus()->Sensor[5], "DGPS");
}

TEST(HemisphereReceiverTest, Rd1GivesTheDataQuality)
{
    // The cases 20 and 21 pin the edge between "Excellent Data" and "Good Data": 20 still belongs
    // to the better class. An empty field gives "Error" instead of a quality, and the signal level
    // behind it is read all the same.
    struct Case {
        const char* field6;
        const char* text;
        double signal;
    } cases[] = {
        { "7", "Excellent Data", 42.5 },
        { "20", "Excellent Data", 42.5 },
        { "21", "Good Data", 42.5 },
        { "101", "Poor Data", 42.5 },
        { "500", "No Lock", 42.5 },
        { "", "Error", 42.5 },
    };
    for (const Case& c : cases) {
        // A fresh driver for each case keeps a text from being left over; the first two cases
        // expect the same one and could otherwise not be told apart.
        CGnssProfileStore store;
        HemisphereProbe d(&store);
        EXPECT_EQ(d.Feed(WithChecksum(std::string("$RD1,12345,1234,1551489,1551489,") + c.field6 + ",42.5,0,0")), 0);
        auto data = d.Data();
        EXPECT_STREQ(data->GetLband()->TrackingStatus, c.text) << c.field6;
        EXPECT_DOUBLE_EQ(data->GetLband()->SignalLevel, c.signal);
    }
}

TEST(HemisphereReceiverTest, GstClosesTheEpochAndGgaAloneDoesNot)
{
    CGnssProfileStore store;
    GnssProfile& p = store.GetProfile();
    p.AntennaHeight = 1.5;
    // With the antenna offsets at zero only the antenna height of 1.5 enters the height below:
    // 545.4 + 46.9 - 1.5 = 590.8.
    p.AntennaARPHorz = p.AntennaARPVert = p.AntennaAPCL1 = 0;
    HemisphereProbe d(&store);
    EXPECT_EQ(d.Feed(WithChecksum("$GPZDA,193913.00,07,09,2018,00,00")), 0);
    EXPECT_EQ(d.Feed(WithChecksum("$GPGGA,193913.00,4807.0380,N,01131.0000,E,2,08,0.9,545.4,M,46.9,M,3.0,0120")), 0);
    EXPECT_EQ(d.GetNoticeCount(), 0);
    auto data = d.Data();
    // The sentence packs degrees and minutes together: 4807.0380 is 48 degrees and 7.0380 minutes,
    // and 48 + 7.0380 / 60 = 48.1173.
    EXPECT_NEAR(data->GetSolution()->Latitude, 48.1173, 1e-9);
    EXPECT_NEAR(data->GetSolution()->Height, 545.4 + 46.9 - 1.5, 1e-9);
    // GGA quality 2 becomes type 32; the tests below feed quality 4 and expect 32768.
    EXPECT_EQ(data->GetSolution()->Type, 32);
    EXPECT_DOUBLE_EQ(data->GetSolution()->SigmaLatitude, 99.0); // not from the HDOP
    CGnssTime t;
    // GGA carries only the time of day. The date comes from the ZDA sentence fed before it, which
    // writes day 07 before month 09.
    t.Set(2018, 9, 7, 19, 39, 13);
    EXPECT_TRUE(data->GetSolution()->Time == t);
    EXPECT_STREQ(data->GetLink()->ReferenceId, "0120");

    // The last three fields are the deviations of latitude, longitude and height. They replace the
    // 99.0 held since the GGA, and only now is the epoch announced.
    EXPECT_EQ(d.Feed(WithChecksum("$GPGST,193913.00,1.2,0.8,0.5,45.0,0.012,0.015,0.030")), 0);
    EXPECT_EQ(d.GetNoticeCount(), 1);
    data = d.Data();
    EXPECT_DOUBLE_EQ(data->GetSolution()->SigmaLatitude, 0.012);
    EXPECT_DOUBLE_EQ(data->GetSolution()->SigmaHeight, 0.030);

    EXPECT_EQ(d.Feed(WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K")), 0);
    data = d.Data();
    EXPECT_DOUBLE_EQ(data->GetSolution()->Course, 54.7);
    // The speed is taken from the km/h field and kept in metres per second, 10.2 / 3.6 = 2.833.
    // The 5.5 knots of the same sentence would give about 2.829 and miss the tolerance.
    EXPECT_NEAR(data->GetSolution()->Speed, 10.2 / 3.6, 1e-12);
    // A wrong checksum drops the sentence.
    std::string bad = WithChecksum("$GPGST,193914.00,1.2,0.8,0.5,45.0,9.0,9.0,9.0");
    // Swapping the last checksum digit for '0', or for '1' where it is '0' already, makes it wrong
    // whatever its value was.
    bad.back() = bad.back() == '0' ? '1' : '0';
    EXPECT_EQ(d.Feed(bad), 0);
    EXPECT_EQ(d.GetNoticeCount(), 1);
    EXPECT_EQ(d.GetBadChecksumCount(), 1);
}

TEST(HemisphereReceiverTest, RandomBytesChangeNothing)
{
    CGnssProfileStore store;
    HemisphereProbe d(&store);
    // One good fix comes first, so that the checks at the end have a position and a type which the
    // noise could spoil.
    d.Feed(WithChecksum("$GPGGA,193913.00,4807.0380,N,01131.0000,E,4,08,0.9,545.4,M,46.9,M,1.0,0120"));
    unsigned seed = 5;
    for (int i = 0; i < 2000; ++i) {
        // A quarter of the lines carry a GGA header and a quarter a "$>JAPP" one, to get past the
        // first look at the name; the other half stay raw.
        std::string line = RandomLine(seed);
        if (i % 4 == 0)
            line = "$GPGGA," + line;
        else if (i % 4 == 1)
            line = "$>JAPP," + line;
        d.SetPending(i % 2 ? "$JI\r\n" : "$JOFF\r\n");
        d.Feed(line);
    }
    auto data = d.Data();
    EXPECT_EQ(data->GetSolution()->Type, 32768);
    EXPECT_NEAR(data->GetSolution()->Latitude, 48.1173, 1e-9);
}

// gpsd's log of a Hemisphere receiver without a fix: no position, no crash.
TEST(HemisphereReceiverTest, GpsdHemisphereLogGivesNoPosition)
{
    CGnssProfileStore store;
    HemisphereProbe d(&store);
    std::ifstream log(std::string(KW_TESTDATA) + "/gnss/hemi.log");
    ASSERT_TRUE(log.good());
    std::string line;
    int sentences = 0;
    while (std::getline(log, line)) {
        // The test for an empty line comes first because line[0] is looked at next.
        if (line.empty() || line[0] != '$')
            continue;
        ++sentences;
        d.Feed(line);
    }
    // Without this count a log with hardly any sentences would pass the checks below without
    // proving anything.
    EXPECT_GT(sentences, 50);
    EXPECT_EQ(d.GetBadChecksumCount(), 0);
    auto data = d.Data();
    EXPECT_EQ(data->GetSolution()->Type, 2);
    EXPECT_EQ(data->GetSolution()->Latitude, 0.0);
    EXPECT_EQ(data->GetSolution()->Longitude, 0.0);
    EXPECT_EQ(d.GetNoticeCount(), 0);
}

} // namespace kw_c_hemisphere_receiver_test
using namespace kw_c_hemisphere_receiver_test;

#include "PacedClock.h"
#include "PtyDriverRig.h"

#include <chrono>
#include <thread>

namespace kw_c_hemisphere_receiver_test {

// A Hemisphere receiver that runs its WAAS application (1) and has the
// L-band one (2), answers its "$J" commands and streams an epoch when GGA
// output is switched on.
void HemisphereAnswers(const std::string& line, ScriptedLineDevice& device)
{
    // The whole-line matches stand before the prefix ones, and the general "$J" branch comes last;
    // placed earlier, it would answer the queries with a bare prompt.
    if (line == "$JI") {
        device.Send("$>JI,311335,1,7,26102005,01/01/1900,01/01/3000,6.3Aa02,44\r\n");
    } else if (line == "$JT") {
        device.Send("$>JT,DGPS\r\n");
    } else if (line == "$JAPP") {
        device.Send("$>JAPP,WAAS,LBAND,1,2\r\n");
    } else if (line.compare(0, 6, "$JAPP,") == 0) {
        device.Send("$> Rebooting to Application " + line.substr(6) + "\r\n");
    } else if (line == "$JFREQ") {
        device.Send("$>JLBEAM,Sent 1551.4890,Used 1551.4890,Baud 1200,Geo -101,Beam 3\r\n");
    } else if (line == "$JOMS") {
        device.Send("$>JOMS,Active,3,HP,OK,xx,12/31/2026\r\n");
    } else if (line == "$JASC,GPGGA,1") {
        // The prompt goes out first to release the waiting command, then ZDA for the date, GGA for
        // the position and GST last, since GST closes the epoch.
        device.Send("$>\r\n" + WithChecksum("$GPZDA,193913.00,07,09,2018,00,00") + "\r\n"
            + WithChecksum("$GPGGA,193913.00,4807.0380,N,01131.0000,E,4,08,0.9,545.4,M,46.9,M,1.0,0120") + "\r\n"
            + WithChecksum("$GPGST,193913.00,1.2,0.8,0.5,45.0,0.012,0.015,0.030") + "\r\n");
    } else if (line.compare(0, 2, "$J") == 0) {
        device.Send("$>\r\n");
    }
}

TEST(HemisphereReceiverPtyTest, ConnectsStreamsAndSelectsTheCorrectionSource)
{
    PtyDriverRig<CHemisphereReceiver> rig(HemisphereAnswers);
    ASSERT_EQ(rig.driver.Connect(), 1) << rig.driver.GetErrorText().c_str();
    EXPECT_TRUE(SentInOrder(rig.Sent(),
        { "$JOFF", "$JMASK,10", "$JNP,7", "$JOFF", "$JASC,D1,1", "$JASC,GPZDA,1", "$JASC,GPGSA,1", "$JASC,GPGSV,1",
            "$JASC,GPVTG,1", "$JASC,GPGST,1", "$JASC,GPGGA,1" }));
    EXPECT_EQ(rig.driver.GetElevationMask(), 10);
    // A mask outside 0 to 60 is not sent and the last one stands.
    rig.store.GetProfile().Tolerances[0].SVMask = 61;
    // The call still answers 1: a mask that is left out does not count as a failure.
    EXPECT_EQ(rig.driver.ApplyElevationMask(), 1);
    EXPECT_FALSE(rig.device.Received("$JMASK,61"));
    EXPECT_EQ(rig.driver.GetElevationMask(), 10);
    // The epoch arrives on its own after the connection, so the test waits for its notice, up to
    // 300 times 10 ms or about three seconds.
    for (int i = 0; i < 300 && rig.driver.GetNoticeCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(rig.driver.GetNoticeCount(), 1);
    auto data = rig.Data();
    EXPECT_EQ(data->GetSolution()->Type, 32768);
    EXPECT_DOUBLE_EQ(data->GetSolution()->SigmaHeight, 0.030);

    EXPECT_EQ(rig.driver.QueryStatus(), 1);
    EXPECT_EQ(rig.driver.QueryReference(), 1);
    data = rig.Data();
    EXPECT_STREQ(data->GetStatus()->Sensor[5], "DGPS");
    EXPECT_DOUBLE_EQ(data->GetLband()->FrequencySet, 1551489000.0);

    // OmniSTAR: the L-band application, then the L-band source.
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 32;
    // The lines of the connection are forgotten here; its "$JOFF" and "$JASC,GPGGA,1" could
    // otherwise satisfy the check below.
    rig.device.ClearLines();
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // The reply to "$JAPP" names 1 as running and 2 as the L-band application, so "$JAPP,2"
    // follows. Output is switched off before this and on again at the end.
    EXPECT_TRUE(SentInOrder(rig.Sent(), { "$JOFF", "$JAPP", "$JAPP,2", "$JDIFF,LBAND", "$JASC,GPGGA,1" }));
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 1);

    // The beam is read into the radio record, and written back in kHz.
    RadioRecord record;
    InitRadioRecord(record);
    rig.driver.SetJobArgument(3, &record);
    EXPECT_EQ(rig.driver.ConfigureLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(record.CurrentFrequency, 1551489000.0);
    EXPECT_EQ(record.BitRate, 1200);
    record.CurrentFrequency = 1557845000.0;
    rig.driver.SetJobArgument(4, &record);
    EXPECT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 1);
    // 1557845000 Hz goes out as 1557845; the rate of 1200 is the one read into the record just
    // before.
    EXPECT_TRUE(rig.device.Received("$JFREQ,1557845,1200"));

    // SBAS with WAAS the current application: no switch.
    p.CorrectionMode = 16;
    // The scripted device still reports WAAS as running although "$JAPP,2" was sent earlier, and
    // the driver asks again instead of relying on its last switch.
    rig.device.ClearLines();
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    const std::vector<std::string> sent = rig.Sent();
    EXPECT_TRUE(SentInOrder(sent, { "$JAPP", "$JDIFF,WAAS" }));
    // The comma tells a switch from the query: "$JAPP" alone is one character short of the prefix
    // and does not match.
    for (const std::string& line : sent)
        EXPECT_NE(line.compare(0, 6, "$JAPP,"), 0) << line;
    EXPECT_EQ(rig.driver.DisconnectLink(), 1);
    EXPECT_TRUE(rig.device.Received("$JDIFF,NONE"));
}

TEST(HemisphereReceiverPtyTest, WithoutApplicationNumbersNoSourceIsSelected)
{
    // The clock keeps real time but for the wait no answer ends.
    pacedclock::PacedClock clock;
    // Everything but the question for the application numbers is answered, so the connection
    // succeeds and only the choice of the source fails.
    PtyDriverRig<DriverProbe<CHemisphereReceiver>> rig([](const std::string& line, ScriptedLineDevice& device) {
        if (line != "$JAPP")
            HemisphereAnswers(line, device);
    });
    ASSERT_EQ(rig.driver.Connect(), 1);
    rig.store.GetProfile().CorrectionMode = 16;
    rig.device.ClearLines();
    // This has to be set before the call, which does not return until its wait has ended. The
    // clock runs ahead only while "$JAPP" is pending, so the commands that do get answers keep
    // their full time.
    clock.RunAheadWhile([&rig] { return rig.driver.PendingStartsWith("$JAPP"); });
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    // The condition refers to the rig, which is destroyed before the clock, so it is taken out
    // once the call is over.
    clock.RunAheadWhile(nullptr);
    EXPECT_TRUE(rig.device.Received("$JAPP"));
    EXPECT_FALSE(rig.device.Received("$JDIFF,WAAS"));
}

} // namespace kw_c_hemisphere_receiver_test
using namespace kw_c_hemisphere_receiver_test;
