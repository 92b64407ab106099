// The NovAtel OEM4/OEM5 driver's reading of acknowledgements, ASCII logs,
// satellite sentences and pass-through logs, line by line.
#include "MultiGnssEpoch.h"
#include "NmeaTestSupport.h"
#include "NovatelTestSupport.h"
#include "NtripTableSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kw_novatel_log_parser_test {

using novateltest::Log;
using novateltest::Oem4Probe;
using nmeatest::WithChecksum;

const char kHeader[] = "COM1,0,78.5,FINESTEERING,1419,340033.000,00000040,6145,2724;";

std::string BestPos(const char* status, const char* type, double height, const char* age, const char* used)
{
    char body[400];
    snprintf(body, sizeof body,
        "#BESTPOSA,%s%s,%s,51.11636418888,-114.03832502118,%.3f,-16.2712,WGS84,0.0100,0.0110,0.0200,"
        "\"AAAA\",%s,0.000,12,%s,10,10,0,0,0,0",
        kHeader, status, type, height, age, used);
    return Log(body);
}

// An antenna measured to its phase centre: the height is the measured one.
void SetAntennaHeight(CGnssProfileStore& store, double height)
{
    GnssProfile& p = store.GetProfile();
    p.AntennaHeight = height;
    p.AntennaARPHorz = 0;
    p.AntennaARPVert = 0;
    p.AntennaAPCL1 = 0;
}

std::unique_ptr<CGnssData> Published(Oem4Probe& d)
{
    auto data = std::make_unique<CGnssData>();
    EXPECT_EQ(d.GetPublishedData(*data), 1);
    return data;
}

TEST(NovatelCrcTest, AgreesWithPythonZlib)
{
    // NovAtel's value is zlib.crc32(text, 0xFFFFFFFF) ^ 0xFFFFFFFF.
    const char* texts[] = { "", "a", "BESTPOSA,COM1,0,78.5,FINESTEERING,1419,340033.000,00000040,6145,2724;SOL_COMPUTED",
        "123456789", "PASSCOM2A,COM2,0,0.0,UNKNOWN,0,0.000,00000000,0000,0;16,SOURCETABLE 200 OK\\x0d\\x0a" };
    for (const char* text : texts) {
        std::string cmd = "/usr/bin/python3 -c 'import sys,zlib; "
                          "print(zlib.crc32(sys.argv[1].encode(\"latin-1\"), 0xFFFFFFFF) ^ 0xFFFFFFFF)' '";
        cmd += text;
        cmd += "'";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        unsigned long expected = 0;
        ASSERT_EQ(fscanf(p, "%lu", &expected), 1) << text;
        pclose(p);
        EXPECT_EQ(NovatelCrc32(text, strlen(text)), expected) << text;
    }
    EXPECT_EQ(CheckNovatelCrc("#A*00000000", 11), 0);
    const std::string good = Log("#A,B;C");
    EXPECT_EQ(CheckNovatelCrc(good.c_str(), good.size()), 1);
}

TEST(NovatelLogParserTest, AcknowledgementsCompleteOnlyTheirCommands)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    struct Case {
        const char* pending;
        const char* line;
        int result;
        int state;
    } cases[] = {
        { "rtkantenna l1pc disable\r\n", "<OK", 1, 0 },
        { "rtkantenna l1pc disable\r\n", "[COM1]<OK", 1, 0 },
        { "log versiona once\r\n", "<OK", 0, 2 },
        { "sendhex com2 20 bb883311...\r\n", "<OK", 0, 2 },
        { "", "<OK", 0, 2 },
        { "fix none\r\n", "<ERROR:Invalid Command", 1, 1 },
        { "log versiona once\r\n", "[COM1]<ERROR:Message ID not valid", 1, 1 },
    };
    for (const Case& c : cases) {
        d.SetPending(c.pending);
        EXPECT_EQ(d.Feed(c.line), c.result) << c.pending << " / " << c.line;
        EXPECT_EQ(d.GetReplyState(), c.state) << c.pending << " / " << c.line;
    }
    // The version log itself answers the query.
    d.SetPending("log versiona once\r\n");
    EXPECT_EQ(d.Feed(Log(std::string("#VERSIONA,") + kHeader
                  + "1,GPSCARD,\"OEM4G2-3151W\",\"SGL05360006\",\"OEM4G2-2.00-2T\",\"2.101\",\"1.000\","
                    "\"2006/Feb/28\",\"09:48:16\"")),
        1);
    EXPECT_EQ(d.GetReplyState(), 0);
    EXPECT_EQ(d.IsGlonassEnabled(), 1);
    EXPECT_STREQ(Published(d)->GetStatus()->Sensor[1], "2.101");
}

TEST(NovatelLogParserTest, BestPosStatusesTypesAndCounts)
{
    struct Case {
        const char* status;
        const char* type;
        const char* used;
        const char* age;
        int expected;
        double age_stored;
    } cases[] = {
        { "SOL_COMPUTED", "NARROW_INT", "10", "1.000", 32768, 1.0 },
        { "INTEGRITY_WARNING", "NARROW_INT", "10", "1.000", 32768, 1.0 },
        { "INSUFFICIENT_OBS", "NARROW_INT", "10", "1.000", 2, 1.0 },
        { "SOL_COMPUTED", "SINGLE", "10", "0.000", 8, 99.0 },
        { "SOL_COMPUTED", "FIXEDPOS", "10", "1.5", 8, 1.5 },
        { "SOL_COMPUTED", "PSRDIFF", "10", "1.0", 32, 1.0 },
        { "SOL_COMPUTED", "WAAS", "10", "1.0", 64, 1.0 },
        { "SOL_COMPUTED", "CDGPS", "10", "1.0", 256, 1.0 },
        { "SOL_COMPUTED", "OMNISTAR", "10", "1.0", 512, 1.0 },
        { "SOL_COMPUTED", "OMNISTAR_XP", "10", "1.0", 1024, 1.0 },
        { "SOL_COMPUTED", "L1_FLOAT", "10", "1.0", 2048, 1.0 },
        { "SOL_COMPUTED", "WIDE_INT", "10", "1.0", 32768, 1.0 },
        { "SOL_COMPUTED", "PROPAGATED", "10", "1.0", 2, 1.0 },
        { "SOL_COMPUTED", "NARROW_INT", "3", "1.0", 2, 1.0 },
    };
    for (const Case& c : cases) {
        CGnssProfileStore store;
        SetAntennaHeight(store, 2.0);
        Oem4Probe d(&store);
        d.SetPending("rtkantenna l1pc disable\r\n");
        const int notices = d.GetNoticeCount();
        // A position answers nothing, even after an acknowledgement.
        EXPECT_EQ(d.Feed(BestPos(c.status, c.type, 105.0, c.age, c.used)), 0);
        EXPECT_EQ(d.GetNoticeCount(), notices + 1);
        auto data = Published(d);
        SCOPED_TRACE(std::string(c.status) + " " + c.type + " " + c.used);
        EXPECT_EQ(data->GetSolution()->Type, c.expected);
        EXPECT_DOUBLE_EQ(data->GetLink()->DataAge, c.age_stored);
        EXPECT_NEAR(data->GetSolution()->Latitude, 51.11636418888, 1e-12);
        EXPECT_NEAR(data->GetSolution()->Longitude, -114.03832502118, 1e-12);
        EXPECT_STREQ(data->GetLink()->ReferenceId, "AAAA");
        EXPECT_DOUBLE_EQ(data->GetSolution()->SigmaLongitude, 0.011);
    }
}

TEST(NovatelLogParserTest, BestPosHeightTimeAndWrongCountsOrChecks)
{
    CGnssProfileStore store;
    SetAntennaHeight(store, 2.0);
    Oem4Probe d(&store);
    d.Feed(BestPos("SOL_COMPUTED", "NARROW_INT", 105.0, "1.0", "10"));
    auto data = Published(d);
    EXPECT_NEAR(data->GetSolution()->Height, 103.0, 1e-9);
    EXPECT_DOUBLE_EQ(data->GetSolution()->AntennaHeight, 2.0);
    EXPECT_EQ(data->GetSolution()->HeightReduced, 1);
    // Week 1419, 340033 s: 2007-03-21 22:27:13 (Python's datetime).
    CGnssTime expected;
    expected.Set(2007, 3, 21, 22, 27, 13);
    EXPECT_TRUE(data->GetSolution()->Time == expected);
    // A header whose week or second no receiver sends leaves the time.
    std::string strange = BestPos("SOL_COMPUTED", "NARROW_INT", 105.0, "1.0", "10");
    strange = strange.substr(0, strange.rfind('*'));
    strange.replace(strange.find("340033.000"), 10, "6.9414e+20");
    d.Feed(Log(strange));
    EXPECT_TRUE(Published(d)->GetSolution()->Time == expected);

    // 22 and 24 fields, a wrong CRC, no CRC: nothing of them is taken.
    std::string good = BestPos("SOL_COMPUTED", "SINGLE", 50.0, "1.0", "10");
    std::string body = good.substr(0, good.rfind('*'));
    std::string shortLog = Log(body.substr(0, body.rfind(',')));
    std::string longLog = Log(body + ",0");
    std::string badCrc = good;
    badCrc.back() = badCrc.back() == '0' ? '1' : '0';
    const int notices = d.GetNoticeCount();
    for (const std::string& line : { shortLog, longLog, badCrc, body }) {
        EXPECT_EQ(d.Feed(line), 0);
    }
    EXPECT_EQ(d.GetNoticeCount(), notices);
    EXPECT_EQ(d.GetBadChecksumCount(), 2);
    EXPECT_EQ(Published(d)->GetSolution()->Type, 32768);
}

TEST(NovatelLogParserTest, DopsBaselineStatusAndPower)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    std::string h = kHeader;
    d.Feed(Log("#PSRDOPA," + h + "1.9,1.5,0.9,1.3,0.8,5.0,2,14,22"));
    auto data = Published(d);
    EXPECT_DOUBLE_EQ(data->GetSatList()->Pdop, 1.5);
    EXPECT_DOUBLE_EQ(data->GetSatList()->Hdop, 0.9);
    EXPECT_NEAR(data->GetSatList()->Vdop, 1.2, 1e-12);
    // PDOP below HDOP: the vertical part is unknown, not a root of a
    // negative.
    d.Feed(Log("#PSRDOPA," + h + "1.9,0.8,0.9,1.3,0.8,5.0,2,14,22"));
    EXPECT_DOUBLE_EQ(Published(d)->GetSatList()->Vdop, 99.0);

    d.Feed(Log("#BSLNXYZA," + h + "SOL_COMPUTED,NARROW_INT,0.1,0.2,-0.3,0.01,0.02,0.03,\"AAAA\",12,12,12,12,0,01,0,33"));
    data = Published(d);
    EXPECT_DOUBLE_EQ(data->GetSolution()->Baseline[2], -0.3);
    EXPECT_DOUBLE_EQ(data->GetSolution()->VectorMatrix[4], 0.02);
    EXPECT_DOUBLE_EQ(data->GetSolution()->VectorMatrix[1], 0.0);

    d.SetPending("log rxstatusa once\r\n");
    EXPECT_EQ(d.Feed(Log("#RXSTATUSA," + h + "00000000,4,00001000,00000000,00000000,00000000,00001000,00000000,"
                    "00000000,00000000,00001800,00000000,00000000,00000000,00000000,00000000,00000000,00000000,"
                    "00000000,00000000")),
        1);
    EXPECT_EQ(Published(d)->GetStatus()->StatusFlag, 1);
    d.SetPending("log rxhwlevelsa once\r\n");
    EXPECT_EQ(d.Feed(Log("#RXHWLEVELSA," + h + "42.0,0.0,4.98,12.345,1.8,0.0,0.0,0.0,0.0,0")), 1);
    EXPECT_STREQ(Published(d)->GetStatus()->Power[0], "12.3V");
}

// GPS alone: the GSA answers the first query, the last GSV the second;
// SBAS 35 is listed under its NMEA number as a GPS talker sends it.
TEST(NovatelLogParserTest, GpsAloneAndSbasSatellites)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    d.SetPending("log gpgsa once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSA,A,3,05,35,12,,,,,,,,,,1.5,0.9,1.2")), 1);
    d.SetPending("log gpgsv once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSV,2,1,5,12,40,100,45,05,30,200,40,35,20,150,38,07,10,50,30")), 0);
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSV,2,2,5,02,60,300,48")), 1);
    auto data = Published(d);
    CGnssSatList* sats = data->GetSatList();
    EXPECT_EQ(sats->GetCount(), 5);
    const int prns[] = { 2, 5, 7, 12, 35 };
    const int used[] = { 0, 1, 0, 1, 1 };
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(sats->Find(kGnssSystemGps, prns[i]), nullptr) << prns[i];
        EXPECT_EQ(sats->Find(kGnssSystemGps, prns[i])->Used, used[i]) << prns[i];
    }
    // A GSA with a wrong checksum is dropped.
    std::string bad = WithChecksum("$GPGSA,A,3,01,,,,,,,,,,,,1.5,0.9,1.2");
    bad.back() = bad.back() == '0' ? '1' : '0';
    d.SetPending("log gpgsa once\r\n");
    EXPECT_EQ(d.Feed(bad), 0);
    EXPECT_EQ(d.Record().GetSatList()->Find(kGnssSystemGps, 5)->Used, 1);
}

// With "nmeatalker auto" the receiver answers with one GSA per system and
// one GSV group per system: every satellite keeps its system (Galileo 5
// used does not mark GPS 5), under either BeiDou talker, on two epochs
// running (GPS 18 sets in the second, whose every group is published with
// the whole sky); only the first GSA and the first complete group answer
// their queries.
TEST(NovatelLogParserTest, EverySystemOfAModernEpochAndWhatAnswersTheQuery)
{
    for (const char* beidou : { "GB", "BD" }) {
        SCOPED_TRACE(beidou);
        CGnssProfileStore store;
        Oem4Probe d(&store);
        for (bool gps18Set : { false, true }) {
            SCOPED_TRACE(gps18Set ? "second epoch" : "first epoch");
            multignss::AnswerTheQueryWithTheEpoch(
                d, "log gpgsa once\r\n", "log gpgsv once\r\n", "log psrdopa ontime 1.0\r\n", beidou, gps18Set,
                gps18Set);
        }
    }
}

// GSAs of a combined talker without a system ID (older firmware): the
// numbers tell the systems apart; a GPS system with more than twelve in
// use takes two GSAs, and GPS 1 used leaves GLONASS 1 (a GL talker's
// slot number) unused.
TEST(NovatelLogParserTest, CombinedGsasWithoutASystemId)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    d.SetPending("log gpgsa once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.5,0.9,1.2")), 1);
    d.SetPending("log gpgsv once\r\n");
    EXPECT_EQ(d.Feed(WithChecksum("$GNGSA,A,3,14,,,,,,,,,,,,1.5,0.9,1.2")), 0);
    EXPECT_EQ(d.Feed(WithChecksum("$GNGSA,A,3,70,66,,,,,,,,,,,1.5,0.9,1.2")), 0);
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSV,1,1,3,01,40,100,45,14,30,200,40,20,10,10,30")), 1);
    d.SetPending("");
    EXPECT_EQ(d.Feed(WithChecksum("$GLGSV,1,1,3,70,40,100,45,66,30,200,40,01,10,10,30")), 0);
    auto data = Published(d);
    CGnssSatList* sats = data->GetSatList();
    EXPECT_EQ(sats->GetCount(), 6);
    struct Expected {
        int system, prn, used;
    } const expected[] = {
        { kGnssSystemGps, 1, 1 },
        { kGnssSystemGps, 14, 1 },
        { kGnssSystemGps, 20, 0 },
        { kGnssSystemGlonass, 70, 1 },
        { kGnssSystemGlonass, 66, 1 },
        { kGnssSystemGlonass, 1, 0 },
    };
    for (const Expected& e : expected) {
        const CGnssSatellite* s = sats->Find(e.system, e.prn);
        ASSERT_NE(s, nullptr) << e.system << " " << e.prn;
        EXPECT_EQ(s->Used, e.used) << e.system << " " << e.prn;
    }
}

TEST(NovatelLogParserTest, LbandStatusTexts)
{
    struct Case {
        const char* tracking;
        const char* vbs;
        const char* hpSolution;
        const char* trackingText;
        const char* vbsText;
        const char* hpSolutionText;
    } cases[] = {
        { "0082", "0000", "0001", "Tracking - Locked", "No Errors", "Not Converged" },
        { "8082", "0003", "0010", "Error", "Expired", "Not Enabled" },
        { "0001", "8001", "0000", "Pull-in", "Updating", "Coverged" },
        { "0003", "0040", "0000", "", "No Position", "Coverged" },
        { "zz", "0080", "0000", "", "No Time", "Coverged" },
    };
    for (const Case& c : cases) {
        CGnssProfileStore store;
        store.GetProfile().CorrectionMode = 32;
        Oem4Probe d(&store);
        d.SetPending("log lbandstata once\r\n");
        char body[300];
        snprintf(body, sizeof body,
            "#LBANDSTATA,%s1557845500,43.3,0.0,%s,%s,%s,2200,2000,200,0000,%s,0,0,0,0,0,0,0,0,0,123", kHeader,
            "0.0", c.tracking, c.vbs, c.hpSolution);
        // The line puts 0.0 in the lock time: fields 4 and 5 are lock time
        // and a reserved field before the tracking status.
        std::string line = Log(body);
        EXPECT_EQ(d.Feed(line), 1);
        auto data = Published(d);
        SCOPED_TRACE(c.tracking);
        EXPECT_STREQ(data->GetLband()->TrackingStatus, c.trackingText);
        EXPECT_STREQ(data->GetLband()->VbsStatus, c.vbsText);
        EXPECT_STREQ(data->GetLband()->HpSolution, c.hpSolutionText);
        EXPECT_DOUBLE_EQ(data->GetLband()->FrequencyMeasured, 1557845500.0);
        EXPECT_EQ(data->GetLband()->HpProcessBytes, 123);
    }
    CGnssProfileStore store;
    store.GetProfile().CorrectionMode = 256;
    Oem4Probe d(&store);
    d.SetPending("log lbandinfoa once\r\n");
    EXPECT_EQ(d.Feed(Log(std::string("#LBANDINFOA,") + kHeader
                  + "1557845,1200,0,0,\"12345\",EXPIRED,0,0,EXPIRED,0,0")),
        1);
    auto data = Published(d);
    EXPECT_STREQ(data->GetLband()->Service, "CDGPS");
    EXPECT_DOUBLE_EQ(data->GetLband()->FrequencySet, 1557845000.0);
    EXPECT_EQ(data->GetLband()->DataRate, 1200);
}

TEST(NovatelLogParserTest, PortStatsMatchThePortIgnoringCase)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    std::string h = kHeader;
    // Before any link the correction port is "aux".
    std::string ports = "2,COM1,100,200,90,0,0,0,0,0,0,AUX,300,400,280,0,0,0,0,0,0";
    d.SetPending("log portstatsa once\r\n");
    EXPECT_EQ(d.Feed(Log("#PORTSTATSA," + h + ports)), 1);
    EXPECT_EQ(Published(d)->GetLink()->DataCount, 280);
}

TEST(NovatelLogParserTest, FilesAreListedAfreshAndTheCurrentOneMarked)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    std::string h = "COM1,%d,78.5,FINESTEERING,1419,340033.000,00000040,6145,2724;";
    auto header = [&](int remaining) {
        char text[100];
        snprintf(text, sizeof text, h.c_str(), remaining);
        return std::string(text);
    };
    d.SetPending("log filechannela once\r\n");
    EXPECT_EQ(d.Feed(Log("#FILECHANNELA," + header(0)
                  + "5242880,0,0,67108864,0,0,0,0,0,0,\"DAY2\"")),
        1);
    auto data = Published(d);
    EXPECT_EQ(data->GetFileList()->MemoryFree, 5120);
    EXPECT_EQ(data->GetFileList()->MemoryTotal, 65536);
    EXPECT_EQ(d.GetCurrentLogFile(), "DAY2");
    // Sizes no memory has are not taken.
    EXPECT_EQ(d.Feed(Log("#FILECHANNELA," + header(0) + "3e+302,0,0,-5,0,0,0,0,0,0,\"DAY2\"")), 1);
    EXPECT_EQ(Published(d)->GetFileList()->MemoryFree, 5120);
    EXPECT_EQ(Published(d)->GetFileList()->MemoryTotal, 65536);
    for (int pass = 0; pass < 2; ++pass) {
        d.SetPending("log direnta once\r\n");
        EXPECT_EQ(d.Feed(Log("#DIRENTA," + header(1) + "\"DAY1\",1048576,0,20240131,91502")), 0);
        EXPECT_EQ(d.Feed(Log("#DIRENTA," + header(0) + "\"day2\",2049,0,20240201,123456")), 1);
    }
    data = Published(d);
    CGnssFileList* files = data->GetFileList();
    ASSERT_EQ(files->GetCount(), 2);
    EXPECT_STREQ(files->GetAt(0)->Name, "DAY1");
    EXPECT_EQ(files->GetAt(0)->SizeKb, 1024);
    CGnssTime t;
    t.Set(2024, 1, 31, 9, 15, 2);
    EXPECT_TRUE(files->GetAt(0)->Time == t);
    EXPECT_EQ(files->GetAt(0)->Current, 0);
    EXPECT_EQ(files->GetAt(1)->SizeKb, 2);
    EXPECT_EQ(files->GetAt(1)->Current, 1);
}

std::string Pass(const std::string& data)
{
    int count = 0;
    for (size_t i = 0; i < data.size(); ++count)
        i += data.compare(i, 2, "\\x") == 0 ? 4 : 1;
    char head[120];
    snprintf(head, sizeof head, "#PASSCOM2A,COM2,0,0.0,UNKNOWN,0,0.000,00000000,0000,0;%d,", count);
    return Log(head + data);
}

TEST(NovatelLogParserTest, PassThroughRepliesCompleteOnlyAPacket)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    // A reply split over two logs still completes the bearer packet.
    d.SetPending("sendhex com2 68 bb883311\r\n");
    EXPECT_EQ(d.Feed("<OK"), 0);
    EXPECT_EQ(d.Feed(Pass("Setting GPRS Wireless bearer ")), 0);
    EXPECT_EQ(d.Feed(Pass("selection successful!")), 1);
    EXPECT_EQ(d.GetReplyState(), 0);
    // A modem error completes it with the error.
    EXPECT_EQ(d.Feed(Pass("Error 401 Unauthorized")), 1);
    EXPECT_EQ(d.GetReplyState(), 1);
    EXPECT_EQ(d.Feed(Pass("OK")), 1);
    EXPECT_EQ(d.GetReplyState(), 0);
    // Without a packet waiting pass-through data is not read.
    d.SetPending("log versiona once\r\n");
    EXPECT_EQ(d.Feed(Pass("OK")), 0);
    // A log cut in the middle (its count promises more) is not taken.
    d.SetPending("sendhex com2 20 bb883311\r\n");
    std::string cut = Pass("PACKET_TYPE_DISCONNECT successful.");
    cut = cut.substr(0, cut.find("successful"));
    EXPECT_EQ(d.Feed(cut), 0);
    std::string lying = "#PASSCOM2A,COM2,0,0.0,UNKNOWN,0,0.000,00000000,0000,0;99,PACKET_TYPE_DISCONNECT successful.";
    EXPECT_EQ(d.Feed(Log(lying)), 0);
}

TEST(NovatelLogParserTest, ASourceTableArrivesLineByLine)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    d.SetPending("sendhex com2 121 bb883311\r\n");
    const char* lines[] = {
        "SOURCETABLE 200 OK\\x0d\\x0a",
        "Server: caster\\x0d\\x0a",
        "STR;MNT1;Near;RTCM 3.2;1004(1),1005(10);2;GPS;KW;DEU;52.00;13.00;1;0;test;none;B;N;0;\\x0d\\x0a",
        "STR;MNT2;Far;CMR+;;2;GPS+GLO;KW;DEU;48.5;",
        "11.25;0;1;test;none;B;N;0;\\x0d\\x0a",
        "CAS;caster.example;2101;KW;none;0;DEU;52;13;\\x0d\\x0a",
    };
    for (const char* line : lines)
        EXPECT_EQ(d.Feed(Pass(line)), 0) << line;
    EXPECT_EQ(d.Feed(Pass("ENDSOURCETABLE\\x0d\\x0a")), 1);
    auto data = Published(d);
    CNtripSourceTable* table = data->GetSourceTable();
    ASSERT_EQ(table->GetCount(), 2);
    EXPECT_STREQ(table->GetAt(0)->Mountpoint, "MNT1");
    EXPECT_STREQ(table->GetAt(0)->Format, "RTCM 3.2");
    EXPECT_STREQ(table->GetAt(0)->FormatDetails, "1004(1) 1005(10)");
    EXPECT_EQ(table->GetAt(0)->FormatClass, 2);
    EXPECT_EQ(table->GetAt(0)->Nmea, 1);
    EXPECT_STREQ(table->GetAt(1)->Mountpoint, "MNT2");
    EXPECT_DOUBLE_EQ(table->GetAt(1)->Longitude, 11.25);
    EXPECT_EQ(table->GetAt(1)->Solution, 1);
    EXPECT_EQ(table->GetAt(1)->FormatClass, 3);
}

// The pass-through logs cut the caster's bytes wherever they arrived: a
// record over two logs, two records in one, the table's end split. Each
// whole record is read as the caster wrote it ("*" and quoted commas
// included) and the one the caster cut is not.
TEST(NovatelLogParserTest, TheCastersLinesArePutTogetherWhereverTheLogsCutThem)
{
    std::string stream = "SOURCETABLE 200 OK\r\nServer: caster\r\n\r\n";
    for (const std::string& record : ntripsample::Records())
        stream += record + "\r\n";
    stream += "ENDSOURCETABLE\r\n";
    for (size_t piece : { 20u, 33u, 80u }) {
        CGnssProfileStore store;
        Oem4Probe d(&store);
        d.SetPending("sendhex com2 121 bb883311\r\n");
        int completed = 0;
        for (size_t at = 0; at < stream.size(); at += piece) {
            std::string escaped;
            for (char c : stream.substr(at, piece))
                escaped += c == '\r' ? "\\x0d" : c == '\n' ? "\\x0a" : std::string(1, c);
            completed = d.Feed(Pass(escaped));
        }
        EXPECT_EQ(completed, 1) << piece;
        auto data = Published(d);
        SCOPED_TRACE(piece);
        ntripsample::ExpectTheWholeRecords(*data->GetSourceTable());
    }
}

// The receiver carries the caster's bytes in pass-through logs of whatever
// size arrived, each byte outside printable ASCII as an escape: cut at every
// byte position into two logs, the table (its start line, its UTF-8 and long
// records, its end) is read whole, and the record the caster cut off is
// counted as unusable.
TEST(NovatelLogParserTest, EveryCutOverTwoLogsFindsTheEndAndEveryRecord)
{
    std::string stream = "SOURCETABLE 200 OK\r\nServer: caster\r\n\r\n";
    for (const std::string& record : ntripsample::Records())
        stream += record + "\r\n";
    for (const std::string& record : ntripsample::WideRecords())
        stream += record + "\r\n";
    stream += "ENDSOURCETABLE\r\n";
    auto escaped = [](const std::string& bytes) {
        std::string text;
        for (unsigned char c : bytes) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            text += c == '\\' ? std::string("\\\\") : c < 32 || c > 126 ? std::string(hex) : std::string(1, char(c));
        }
        return text;
    };
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut << ": ..." << stream.substr(cut > 8 ? cut - 8 : 0, 16));
        CGnssProfileStore store;
        Oem4Probe d(&store);
        d.SetPending("sendhex com2 121 bb883311\r\n");
        EXPECT_EQ(d.Feed(Pass(escaped(stream.substr(0, cut)))), 0);
        ASSERT_EQ(d.Feed(Pass(escaped(stream.substr(cut)))), 1);
        auto data = Published(d);
        const CNtripSourceTable& table = *data->GetSourceTable();
        ASSERT_EQ(table.GetCount(), 4);
        EXPECT_STREQ(table.GetAt(0)->Identifier, "Bonn, Rhein; DE");
        EXPECT_STREQ(table.GetAt(1)->Mountpoint, "PLAIN");
        ntripsample::ExpectTheWideRecords(table, 2);
        EXPECT_EQ(table.GetUnusableCount(), 1);
    }
}

TEST(NovatelLogParserTest, RandomBytesChangeNothing)
{
    CGnssProfileStore store;
    Oem4Probe d(&store);
    d.Feed(BestPos("SOL_COMPUTED", "NARROW_INT", 105.0, "1.0", "10"));
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) {
        std::string line = RandomLine(seed);
        if (i % 3 == 0)
            line = "#BESTPOSA," + line;
        d.SetPending(i % 2 ? "sendhex com2 20 bb\r\n" : "log versiona once\r\n");
        d.Feed(line);
    }
    auto data = Published(d);
    EXPECT_EQ(data->GetSolution()->Type, 32768);
    EXPECT_NEAR(data->GetSolution()->Latitude, 51.11636418888, 1e-12);
}

} // namespace kw_novatel_log_parser_test
using namespace kw_novatel_log_parser_test;

namespace kw_novatel_log_parser_test {

// A caster's records may hold any of the words the modem answers with (an
// identifier "Error Free Net", a network "OK"): inside the caster's answer
// they are its text. Cut into logs line by line or anywhere, the table is
// read whole and completes the request at its end, with success; the
// modem's own answers to the packets before and after it still complete
// them.
TEST(NovatelLogParserTest, TheModemsWordsInsideACastersRecordsAreTheCastersText)
{
    const std::string records[] = {
        "STR;EFN1;Error Free Net;RTCM 3.2;1004(1);2;GPS;EFN;DEU;52.00;13.00;1;0;sNTRIP;none;B;N;0;",
        "STR;OKNET;OK;RTCM 3.2;1004(1);2;GPS;OK;USA;35.50;-97.50;0;0;sNTRIP;none;B;N;0;",
        "STR;TCP1;TCP Connection request succeeded!;CMR+;;2;GPS;KW;DEU;48.50;11.25;0;1;test;none;B;N;0;",
        "STR;BEAR;Setting GPRS Wireless bearer selection successful!;RTCM 3.2;;2;GPS;KW;DEU;48.00;11.00;0;0;x;none;B;N;0;",
        "STR;DISC;PACKET_TYPE_DISCONNECT successful.;RTCM 3.2;;2;GPS;KW;DEU;47.00;10.00;0;0;x;none;B;N;0;",
        "STR;SUCC;SuccessSuccessSuccessSuccess;RTCM 3.2;;2;GPS;KW;DEU;46.00;9.00;0;0;x;none;B;N;0;",
    };
    const char* identifiers[] = { "Error Free Net", "OK", "TCP Connection request succeeded!",
        "Setting GPRS Wireless bearer selection successful!", "PACKET_TYPE_DISCONNECT successful.",
        "SuccessSuccessSuccessSuccess" };
    std::string stream = "SOURCETABLE 200 OK\r\nServer: Error Free Caster\r\n\r\n";
    for (const std::string& record : records)
        stream += record + "\r\n";
    stream += "ENDSOURCETABLE\r\n";
    auto escaped = [](const std::string& bytes) {
        std::string text;
        for (char c : bytes)
            text += c == '\r' ? "\\x0d" : c == '\n' ? "\\x0a" : std::string(1, c);
        return text;
    };
    // 0: a log a line.
    for (size_t piece : { 0u, 1u, 7u, 20u, 61u }) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        CGnssProfileStore store;
        Oem4Probe d(&store);
        // The socket packet: the modem's answer completes it.
        d.SetPending("sendhex com2 45 bb883311\r\n");
        EXPECT_EQ(d.Feed(Pass("TCP Connection request succeeded!")), 1);
        EXPECT_EQ(d.GetReplyState(), 0);
        // The data packet: the caster's table.
        d.SetPending("sendhex com2 121 bb883311\r\n");
        std::vector<std::string> logs;
        for (size_t at = 0; at < stream.size();) {
            const size_t end = piece == 0 ? stream.find('\n', at) + 1 : std::min(stream.size(), at + piece);
            logs.push_back(stream.substr(at, end - at));
            at = end;
        }
        for (size_t i = 0; i + 1 < logs.size(); ++i)
            ASSERT_EQ(d.Feed(Pass(escaped(logs[i]))), 0) << "completed at log " << i << ": " << logs[i];
        EXPECT_EQ(d.Feed(Pass(escaped(logs.back()))), 1);
        EXPECT_EQ(d.GetReplyState(), 0);
        auto data = Published(d);
        const CNtripSourceTable& table = *data->GetSourceTable();
        ASSERT_EQ(table.GetCount(), static_cast<int>(std::size(identifiers)));
        for (int i = 0; i < table.GetCount(); ++i)
            EXPECT_STREQ(table.GetAt(i)->Identifier, identifiers[i]);
        // The next packet's refusal is the modem's again.
        d.SetPending("sendhex com2 90 bb883311\r\n");
        EXPECT_EQ(d.Feed(Pass("Error 401 Unauthorized")), 1);
        EXPECT_EQ(d.GetReplyState(), 1);
    }
}

} // namespace kw_novatel_log_parser_test
