// The Leica driver: its reply parser on "$PLEIR" sentences, and its
// commands against a scripted receiver on a pseudo-terminal.
#include "gnss/CLeicaReceiver.h"
#include "DriverProbe.h"
#include "FakeLeica.h"
#include "NmeaTestSupport.h"
#include "PacedClock.h"
#include "ReceiverOnPortSupport.h"
#include "SerialPortTestSupport.h"
#include "gnssui/CGnssProfileStore.h"

#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <sstream>
#include <fstream>

#include <cmath>
#include <string>
#include <vector>

namespace kw_c_leica_receiver_test {

// Opens the parser, the expected reply text and the working record to the tests, so a sentence can
// be parsed on the test's own thread with no port or monitor running.
class TestLeica : public CLeicaReceiver {
public:
    using CLeicaReceiver::CLeicaReceiver;
    int Parse(const std::string& line) { return ParseMessage(line.data(), static_cast<int>(line.size())); }
    // Sets the text that a later "MSG" reply is compared with. The lock is taken because the
    // buffer is shared with whatever else holds m_expectedLock, and a text longer than the buffer
    // is cut by snprintf rather than written past its end.
    void Expect(const char* text)
    {
        std::lock_guard<std::mutex> lock(m_expectedLock);
        snprintf(ExpectedReply, sizeof ExpectedReply, "%s", text);
    }
    // The record the parser writes into, not the published copy. Tests keep pointers into it
    // across several Parse calls, so they see each new reply without fetching the record again.
    CGnssData& Data() { return Working; }
};

// A TPV reply of 27 fields with the fields the test names.
std::string Tpv(const char* field5, const char* field8, const char* field10, const char* hdop = "0.9",
    const char* vdop = "1.4", const char* satellites = "12")
{
    char line[400];
    // Fields are counted from one with "$PLEIR" as field 1, so field5 comes right after the date
    // (field 3) and the time (field 4). The format must keep exactly 27 fields: the parser does
    // not take a reply with another count as a position.
    snprintf(line, sizeof line,
        "$PLEIR,TPV,150309,101530.00,%s,0,0,%s,0,%s,0,0,4916.4500,-12305.1234,110.500,0.010,0.012,0.020,10,45.5,%s,%s,0,"
        "0,0,%s,0",
        field5, field8, field10, hdop, vdop, satellites);
    return line;
}

// Parser tests without a port. The store is declared before the driver because the driver is built
// with its address.
class LeicaParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This value is static and outlives each driver, so it would carry over from the test
        // before. Being above 1750, 9999 makes the next position reply read as no solution, which
        // gives every test the same start.
        CLeicaReceiver::PreviousTpvField5 = 9999;
        store.GetProfile().AntennaHeight = 1.5;
    }
    CGnssProfileStore store;
    TestLeica leica { &store, 0, 0 };
};

TEST_F(LeicaParser, PositionReplies)
{
    const double antenna = store.GetAntennaHeight(1);
    // The first reply of the program reports no solution whatever field 8 says.
    EXPECT_EQ(leica.Parse(Tpv("20", "2", "0")), 1);
    // The pointer is read again after each later Parse, so the checks below all look at the same
    // record as it changes.
    CGnssSolution* s = leica.Data().GetSolution();
    EXPECT_EQ(s->Type, 2);
    EXPECT_EQ(leica.Data().GetSatList()->SatellitesUsed, 12);
    // Field 8 against the solution type it must give. Several codes share a type, for example "1"
    // and "253" both give 32, and "4" falls to 2, the type for no solution.
    struct Case {
        const char* kind;
        int type;
    } cases[] = { { "0", 2 }, { "1", 32 }, { "253", 32 }, { "2", 32768 }, { "254", 32768 }, { "3", 8 }, { "255", 8 },
        { "4", 2 } };
    // The loop can see real types at once because the reply parsed before it had 20 in field 5,
    // which lifts the start value of 9999.
    for (const Case& c : cases) {
        leica.Parse(Tpv("20", c.kind, "0"));
        EXPECT_EQ(s->Type, c.type) << c.kind;
    }
    // Angles arrive as degrees and minutes run together: 4916.4500 is 49 degrees and 16.45
    // minutes, and 49 + 16.45 / 60 = 49.2741667.
    EXPECT_NEAR(s->Latitude, 49.2741667, 1e-7);
    EXPECT_NEAR(s->Longitude, -(123 + 5.1234 / 60), 1e-9);
    // The reply's 110.500 is the height of the antenna; the record holds the height of the point
    // below it, so the antenna height is taken off.
    EXPECT_DOUBLE_EQ(s->Height, 110.5 - antenna);
    EXPECT_DOUBLE_EQ(s->AntennaHeight, antenna);
    // The reply gives speed in knots: 10 knots times 0.514444 is 5.1444444 metres per second.
    EXPECT_NEAR(s->Speed, 5.1444444, 1e-7);
    EXPECT_DOUBLE_EQ(s->Course, 45.5);
    EXPECT_DOUBLE_EQ(s->SigmaHeight, 0.020);
    // The date field is day, month, year: 150309 is 15 March 2009.
    EXPECT_EQ(s->Time, (CGnssTime { 2009, 3, 15, 10, 15, 30 }));
    // The reply carries no PDOP, so it is worked out from the other two: the root of 0.9 squared
    // plus 1.4 squared, about 1.664.
    EXPECT_NEAR(leica.Data().GetSatList()->Pdop, std::sqrt(0.81 + 1.96), 1e-12);

    // Field 5 above 1750 gives no solution, and so does the reply after it.
    leica.Parse(Tpv("1800", "2", "0"));
    EXPECT_EQ(s->Type, 2);
    leica.Parse(Tpv("20", "2", "0"));
    EXPECT_EQ(s->Type, 2);
    // A fix needs both this reply and the one before it to have a low field 5. The reply before
    // this one had 20, so the type comes back here and not one reply earlier.
    leica.Parse(Tpv("20", "2", "0"));
    EXPECT_EQ(s->Type, 32768);

    // No position and no DOPs: PDOP from two 99s.
    leica.Parse(Tpv("20", "2", "1", "", "", ""));
    EXPECT_EQ(s->Type, 2);
    EXPECT_EQ(leica.Data().GetSatList()->SatellitesUsed, 0);
    // Each empty DOP counts as 99, and the root of 99 squared plus 99 squared is 140.0071.
    EXPECT_NEAR(leica.Data().GetSatList()->Pdop, 140.0071, 1e-4);

    // Another field count is not a position.
    EXPECT_EQ(leica.Parse(Tpv("20", "2", "0") + ",extra"), 0);
    EXPECT_EQ(leica.Parse("$PLEIR,ACK,TPV,4"), 1);
    EXPECT_EQ(s->Type, 2);
}

TEST_F(LeicaParser, AcknowledgementsAndLinkMessages)
{
    // An acknowledgement leaves reply state 0 for code 0 and 1 for anything else, an empty code
    // included. The "$GPX" row shows that the sentence is taken as an acknowledgement even without
    // the "$PLEIR" header.
    struct Case {
        const char* line;
        int state;
    } acks[] = { { "$PLEIR,ACK,STP,0", 0 }, { "$PLEIR,ACK,STP,3", 1 }, { "$PLEIR,ACK,STP,", 1 }, { "$GPX,ACK,CUT,0", 0 } };
    for (const Case& c : acks) {
        // State 2 is neither of the two results, so a line that left the state alone could not
        // pass for an answer.
        leica.SetReplyState(2);
        EXPECT_EQ(leica.Parse(c.line), 1) << c.line;
        EXPECT_EQ(leica.GetReplyState(), c.state) << c.line;
    }
    // The expected text is in lower case and the reply in capitals: the comparison ignores case,
    // while the link status keeps the receiver's own spelling.
    leica.Expect("connected to the internet");
    EXPECT_EQ(leica.Parse("$PLEIR,MSG,0,1,0,0,NOW CONNECTED TO THE INTERNET"), 1);
    EXPECT_EQ(leica.GetReplyState(), 0);
    EXPECT_STREQ(leica.Data().GetLink()->LinkStatus, "NOW CONNECTED TO THE INTERNET");
    leica.Parse("$PLEIR,MSG,0,1,0,0,Dialling");
    EXPECT_EQ(leica.GetReplyState(), 1);
    // With 0 in the fourth field the message's text is not kept: the status is cleared although
    // the sentence carries "old".
    leica.Parse("$PLEIR,MSG,0,0,0,0,old");
    EXPECT_EQ(leica.GetReplyState(), 1);
    EXPECT_STREQ(leica.Data().GetLink()->LinkStatus, "");
    leica.Expect("");
    leica.Parse("$PLEIR,MSG,0,0");
    EXPECT_EQ(leica.GetReplyState(), 0);

    // A wrong checksum drops the line; none at all is accepted.
    std::string good = nmeatest::WithChecksum("$PLEIR,ACK,CUT,0");
    std::string bad = good;
    // Changes the last checksum digit to one that surely differs: '0' becomes '1' and any other
    // digit becomes '0'.
    bad.back() = bad.back() == '0' ? '1' : '0';
    leica.SetReplyState(2);
    EXPECT_EQ(leica.Parse(bad), 0);
    // The state still being 2 shows that the line was dropped before its acknowledgement was read;
    // the same line with the right checksum sets it to 0 below.
    EXPECT_EQ(leica.GetReplyState(), 2);
    EXPECT_EQ(leica.Parse(good), 1);
    EXPECT_EQ(leica.GetReplyState(), 0);
}

TEST_F(LeicaParser, PowerCorrectionsAndReference)
{
    // The three levels cover the special cases: -1 is no battery, 7 is tenths and shows as 70%,
    // and 11 lies above the scale and shows as an error.
    EXPECT_EQ(leica.Parse("$PLEIR,BAT,0,-1,7,11,0,0,0,0"), 1);
    CGnssStatus* status = leica.Data().GetStatus();
    EXPECT_STREQ(status->Power[0], "None");
    EXPECT_STREQ(status->Power[1], "70%");
    EXPECT_STREQ(status->Power[2], "Error");
    // This sentence has six fields where the accepted one above has ten, so it is refused instead
    // of being read in part.
    EXPECT_EQ(leica.Parse("$PLEIR,BAT,0,5,5,5"), 0);

    struct Case {
        const char* format;
        const char* text;
    } formats[] = { { "3", "Leica" }, { "22", "RTCM" }, { "24", "Unknown" }, { "16", "CMR" }, { "5", "RTCM" } };
    CGnssLink* link = leica.Data().GetLink();
    for (const Case& c : formats) {
        leica.Parse(std::string("$PLEIR,RTD,1,0,0,2500,9950,1,") + c.format);
        EXPECT_STREQ(link->DataFormat, c.text) << c.format;
    }
    // The age arrives in thousandths and the quality in hundredths: 2500 becomes 2.5, and 9950
    // becomes 99 because the fraction of 99.5 is dropped.
    EXPECT_DOUBLE_EQ(link->DataAge, 2.5);
    EXPECT_EQ(link->DataQuality, 99);
    // With 0 in the third field no corrections are arriving. The age and format in the same
    // sentence are then ignored: the age goes to 99 and the format is emptied, so old values do
    // not linger.
    leica.Parse("$PLEIR,RTD,0,0,0,2500,9950,1,3");
    EXPECT_DOUBLE_EQ(link->DataAge, 99.0);
    EXPECT_STREQ(link->DataFormat, "");

    leica.Parse("$PLEIR,RTP,0,0,0,-3330.0000,15130.0000,45.25");
    // The sign covers degrees and minutes together: -3330.0000 is -(33 + 30 / 60) = -33.5.
    EXPECT_DOUBLE_EQ(link->ReferenceLatitude, -33.5);
    EXPECT_DOUBLE_EQ(link->ReferenceLongitude, 151.5);
    EXPECT_DOUBLE_EQ(link->ReferenceHeight, 45.25);
}

TEST_F(LeicaParser, IdentificationVersionsByModel)
{
    // After the count come groups of three: a slot number and two version numbers. Slot 0 goes to
    // Sensor[2]. For this model the pair 10,2 is shown second number first, as "2.10".
    leica.Parse("$PLEIR,INF,10,123456,5,1,0,10,2");
    CGnssStatus* status = leica.Data().GetStatus();
    EXPECT_STREQ(status->Sensor[0], "GX1230");
    EXPECT_STREQ(status->Sensor[1], "123456");
    EXPECT_STREQ(status->Sensor[2], "2.10");
    // The same pair 10,2 reads differently by slot on this model: slot 0 gives "10.02" in
    // Sensor[2], while slot 2 gives "2.10" in Sensor[4]. The number after the point is padded to
    // two digits.
    leica.Parse("$PLEIR,INF,2,99,5,2,0,10,2,2,10,2");
    EXPECT_STREQ(status->Sensor[0], "SR530");
    EXPECT_STREQ(status->Sensor[2], "10.02");
    EXPECT_STREQ(status->Sensor[4], "2.10");
    leica.Parse("$PLEIR,INF,77,1,12,0,1");
    EXPECT_STREQ(status->Sensor[0], "Unknown");
    EXPECT_EQ(leica.IsGlonassEnabled(), 1);
    // A count beyond the fields present reads nothing past them.
    leica.Parse("$PLEIR,INF,2,99,5,200,1,3,4");
    // The sentence claims 200 groups but holds one, for slot 1 with 3,4. That one is still stored,
    // as "3.04" in Sensor[3].
    EXPECT_STREQ(status->Sensor[3], "3.04");
    EXPECT_STREQ(CLeicaReceiver::ModelName(34), "RX900CSC");
}

TEST_F(LeicaParser, SatellitesSourcetableMemoryAndFiles)
{
    // The count is followed by groups of four fields, the satellite number first. The last field
    // decides use: 7 marks a used satellite, 3 one that is only tracked.
    EXPECT_EQ(leica.Parse("$PLEIR,SVP,0,0,3,5,120,45,7,12,300,10,3,130,200,35,7"), 1);
    CGnssSatList* sats = leica.Data().GetSatList();
    ASSERT_EQ(sats->GetCount(), 3);
    EXPECT_EQ(sats->GetAt(0)->Prn, 5);
    EXPECT_EQ(sats->GetAt(0)->Used, 1);
    EXPECT_EQ(sats->GetAt(1)->Used, 0);
    EXPECT_EQ(sats->GetAt(2)->Prn, 130); // in the receiver's order
    // Nine satellites are claimed but one group is present, so the list ends with one. The three
    // from the sentence before are gone: each sentence replaces the list.
    EXPECT_EQ(leica.Parse("$PLEIR,SVP,0,0,9,5,120,45,7"), 1);
    EXPECT_EQ(sats->GetCount(), 1);
    EXPECT_EQ(leica.Parse("$PLEIR,SVP,0,0"), 0);

    // Sentence 103 creates one entry per mountpoint name, and each 104 then fills the entry whose
    // name matches exactly. The 103 therefore has to be parsed first.
    leica.Parse("$PLEIR,NET,103,2,MNT1,CMR_X");
    leica.Parse("$PLEIR,NET,104,MNT1,Berlin,RTCM 3.2,1004(1),x,1,y,2,GPS+GLO,KW,DEU,52.5,13.4,0");
    leica.Parse("$PLEIR,NET,104,cmr_x,Other,CMR,,x,1,y,1,GPS,KW,DEU,50,8,1");
    CNtripSourceTable* table = leica.Data().GetSourceTable();
    ASSERT_EQ(table->GetCount(), 2);
    EXPECT_STREQ(table->GetAt(0)->Identifier, "Berlin");
    EXPECT_EQ(table->GetAt(0)->Carrier, 2);
    EXPECT_EQ(table->GetAt(0)->Nmea, 1);
    EXPECT_DOUBLE_EQ(table->GetAt(0)->Latitude, 52.5);
    EXPECT_STREQ(table->GetAt(1)->Identifier, ""); // "cmr_x" is another mountpoint

    CGnssFileList* files = leica.Data().GetFileList();
    // "MEM" gives the used amount before the total, so the free memory is 1000 - 300 = 700.
    leica.Parse("$PLEIR,MEM,0,0,0,0,300,1000,0");
    EXPECT_EQ(files->MemoryTotal, 1000);
    EXPECT_EQ(files->MemoryFree, 700);
    // "MST" has the two numbers the other way round, total first and then used: 64000 - 1000 =
    // 63000 free.
    leica.Parse("$PLEIR,MST,7,1,2,3,4,64000,1000");
    EXPECT_EQ(files->MemoryTotal, 64000);
    EXPECT_EQ(files->MemoryFree, 63000);
    // Without the size fields the total becomes -1 for unknown, instead of keeping the 64000 of
    // the sentence before.
    leica.Parse("$PLEIR,MST,3,1,2");
    EXPECT_EQ(files->MemoryTotal, -1);

    // Each file takes eleven fields here: name, size, date, time, the flag for the file being
    // logged, and six more. The second entry has no extension and no date, so it stays in the list
    // with an empty name.
    leica.Parse("$PLEIR,DIR,0,2,x,LOG0001.m00,2500,150309,101530,1,a,b,c,d,e,f,NOEXT,999,,,0,a,b,c,d,e,f");
    ASSERT_EQ(files->GetCount(), 2);
    EXPECT_STREQ(files->GetAt(0)->Name, "LOG0001");
    // Sizes are whole kilobytes rounded down, so 2500 bytes count as 2.
    EXPECT_EQ(files->GetAt(0)->SizeKb, 2);
    EXPECT_EQ(files->GetAt(0)->Current, 1);
    EXPECT_EQ(files->GetAt(0)->Time, (CGnssTime { 2009, 3, 15, 10, 15, 30 }));
    EXPECT_STREQ(files->GetAt(1)->Name, "");
    // A later page adds; a page with no files empties the list.
    leica.Parse("$PLEIR,DIR,1,1,x,LOG0002.m00,1000,150309,101530,0");
    // Two files came from the first page and one from this one. Its entry stops after the flag,
    // without the six further fields, and is still accepted.
    EXPECT_EQ(files->GetCount(), 3);
    leica.Parse("$PLEIR,DIR,1,0");
    EXPECT_EQ(files->GetCount(), 0);
}

TEST(LeicaAngleText, DegreesThenZeroPaddedMinutes)
{
    EXPECT_STREQ(CLeicaReceiver::AngleText(-33.5), "-3330.0000000000");
    // The minutes need two digits before the point: 5.1 is 5 degrees and 6 minutes, and without
    // the zero "56.0" would read as 56 minutes.
    EXPECT_STREQ(CLeicaReceiver::AngleText(5.1), "506.0000000000");
    EXPECT_STREQ(CLeicaReceiver::AngleText(151.5), "15130.0000000000");
    EXPECT_STREQ(CLeicaReceiver::AngleText(-0.25), "-015.0000000000");
    // An angle that shows zero has no sign; a true negative keeps it.
    EXPECT_STREQ(CLeicaReceiver::AngleText(-1e-13), "000.0000000000");
    EXPECT_STREQ(CLeicaReceiver::AngleText(-0.0), "000.0000000000");
    // The sign depends on what is shown, not on the value: 1e-11 degrees is 6e-10 minutes and
    // still fills the tenth decimal, while 1e-13 is 6e-12 and rounds to zero.
    EXPECT_STREQ(CLeicaReceiver::AngleText(-1e-11), "-000.0000000006");
}

// No result is compared here. The test passes when every line is parsed without a crash, so an
// overrun shows best when it runs under a memory checker.
TEST_F(LeicaParser, HostileLinesOverrunNothing)
{
    std::string many = "$PLEIR,SVP,0,0,100000";
    for (int i = 0; i < 300; ++i)
        many += ",1";
    leica.Parse(many);
    leica.Parse("$PLEIR,DIR,0,0,100000,a.b");
    leica.Parse("$PLEIR,NET,103,9999999");
    leica.Parse("$PLEIR,INF,3,1,5,99999");
    leica.Parse(std::string(2000, ','));
    // Two names and 25 commas make 27 fields, the count of a real position reply, so this line
    // gets past the count check with every value empty.
    leica.Parse("$PLEIR,TPV" + std::string(25, ','));
    SUCCEED();
}

// ---- the driver against a scripted receiver --------------------------------------

class LeicaOnPort : public ::testing::Test {
protected:
    // The driver with its monitor, the port not yet open.
    void Create(int sr500, int gps900)
    {
        // For tests that call Connect themselves, since Connect opens the port. Start below is for
        // tests that need a port already open and send commands directly.
        receiver = std::make_unique<DriverProbe<CLeicaReceiver>>(&store, sr500, gps900);
        receiver->SetPort(&port);
        ASSERT_TRUE(receiver->StartMonitor());
    }
    void Start(int sr500, int gps900)
    {
        receiver = std::make_unique<DriverProbe<CLeicaReceiver>>(&store, sr500, gps900);
        ASSERT_TRUE(serialtest::OpenDriverOn(*receiver, port, fake, 115200, 1));
    }
    void SetUp() override
    {
        // The common profile is a radio link. Ports are counted from zero here but from one in the
        // commands, so CorrectionPort 1 appears as 2 in "$PLEIS,DPM", and RadioChannel 3 ends the
        // "$PLEIS,DCT" command.
        GnssProfile& p = store.GetProfile();
        p.CorrectionMode = 4;
        p.CorrectionPort = 1;
        p.CorrectionType = 8;
        p.RadioModel = 4;
        p.RadioChannel = 3;
        p.Tolerance = 0;
        p.Tolerances[0].RefID = 0;
    }
    static std::string Line(const char* command) { return leicatest::Line(command); }
    // Tests register their own answers and refusals first and call this last, so that only the
    // remaining commands get a plain acknowledgement.
    void AcknowledgeTheRest() { leicatest::AcknowledgeTheRest(fake); }
    // The commands the receiver got, their checksums cut.
    std::vector<std::string> Lines() const { return serialtest::ReceivedLines(fake.Received(), true); }
    bool Sent(const std::string& line) const { return serialtest::HasLine(Lines(), line); }
    // Counts from the start of the test and by prefix only, so commands with different later
    // fields add up. Tests that reuse a command compare with an earlier count.
    int CountSent(const std::string& prefix) const { return serialtest::CountStartingWith(Lines(), prefix); }
    void TearDown() override
    {
        // The poll is stopped before its port closes, and the monitor ends last. A test may have
        // done some of these steps already or never created the driver, hence the checks for null.
        if (receiver)
            receiver->StopStatusPoll();
        port.Close();
        if (receiver)
            receiver->StopMonitor();
    }

    // Members are destroyed in reverse order: the driver goes first, while the port and the store
    // whose addresses it was given still exist.
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CGPSSerial port;
    std::unique_ptr<DriverProbe<CLeicaReceiver>> receiver;
};

TEST_F(LeicaOnPort, RoverStationTextsByModel)
{
    Start(1, 0);
    AcknowledgeTheRest();
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // RefID 0 accepts any reference station. This model writes that as 65534 and the others as
    // 65535, and both station fields of the RTK command below carry it.
    EXPECT_STREQ(receiver->GetStationIdText(), "65534");
    EXPECT_TRUE(Sent("$PLEIS,NET,100,2,0,0"));
    // This model wants a bar before the device name and a space inside "Pacific Crest"; the other
    // models get "PacificCrest PDL" without the bar.
    EXPECT_TRUE(Sent("$PLEIS,DPM,101,|Pacific Crest PDL,2"));
    EXPECT_TRUE(Sent("$PLEIS,RTK,1,13,2,65534,65534,0,0,4,1"));
    EXPECT_TRUE(Sent("$PLEIS,DCT,2,|Pacific Crest PDL,1,3"));
    EXPECT_EQ(receiver->IsLinkConfigured(), 1);

    store.GetProfile().Tolerances[0].RefID = 17;
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_STREQ(receiver->GetStationIdText(), "17");
}

TEST_F(LeicaOnPort, AGps900NamesPortZeroOnlyInItsRtkCommand)
{
    Start(0, 1);
    AcknowledgeTheRest();
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_STREQ(receiver->GetStationIdText(), "65535");
    EXPECT_TRUE(Sent("$PLEIS,RTK,1,13,0,65535,65535,0,0,4,1"));
    EXPECT_TRUE(Sent("$PLEIS,NET,100,2,0,0"));
    EXPECT_TRUE(Sent("$PLEIS,DPM,101,PacificCrest PDL,2"));
    EXPECT_TRUE(Sent("$PLEIS,DCT,2,PacificCrest PDL,1,3"));
}

TEST_F(LeicaOnPort, ReferenceStations)
{
    Start(0, 0);
    AcknowledgeTheRest();
    GnssProfile& p = store.GetProfile();
    // No link: nothing worked out or sent, and no position command.
    p.CorrectionMode = 1;
    EXPECT_EQ(receiver->ConfigureLink(2, 0, -33.5, 151.5, 20.0, 7), 1);
    EXPECT_EQ(CountSent("$PLEIS,POB"), 0);
    EXPECT_EQ(CountSent("$PLEIS,RTK"), 0);
    // Another source: the position command only.
    p.CorrectionMode = 2;
    EXPECT_EQ(receiver->ConfigureLink(2, 0, -33.5, 151.5, 20.0, 7), 1);
    EXPECT_EQ(CountSent("$PLEIS,POB"), 1);
    EXPECT_EQ(CountSent("$PLEIS,RTK"), 0);
    // A radio reference sends its position text and its own station ID.
    p.CorrectionMode = 4;
    p.AntennaHeight = 0;
    EXPECT_EQ(receiver->ConfigureLink(2, 0, -33.5, 151.5, 20.0, 7), 1);
    // The command carries the height of the antenna, so its height is added to the 20.0 of the
    // point, the reverse of what the parser does with a position reply. The store is asked for it
    // because its answer need not be the profile's 0.
    const double height = 20.0 + store.GetAntennaHeight(1);
    char expected[200];
    snprintf(expected, sizeof expected, "$PLEIS,RTK,0,13,2,7,7,0,0,4,-3330.0000000000,15130.0000000000,%.3f,3,4,12,14,0",
        height);
    EXPECT_TRUE(Sent(expected)) << expected;
    // GPRS and NTRIP are for rovers: a reference fails with no link command.
    p.CorrectionMode = 8;
    // MobileMode 4 is GPRS. The count of "$PLEIS,DPM" is taken just before the call, because the
    // radio set-up above has already sent some.
    p.MobileMode = 4;
    const int before = CountSent("$PLEIS,DPM");
    EXPECT_EQ(receiver->ConfigureLink(2, 0, -33.5, 151.5, 20.0, 7), 0);
    EXPECT_EQ(CountSent("$PLEIS,DPM"), before);
}

// The caster's or GPRS server's address and port are fields of "$PLEIS,PRT":
// text that would add fields is refused before any internet command.
TEST_F(LeicaOnPort, AnAddressOrPortThatWouldAddFieldsIsRefused)
{
    Start(0, 0);
    AcknowledgeTheRest();
    GnssProfile& p = store.GetProfile();
    p.CorrectionMode = 8;
    // Each row breaks the sentence in its own way: a comma would add fields, a "$" would begin a
    // new sentence, and a line end would cut this one short.
    const struct {
        int mobileMode;
        const char* address;
        const char* port;
    } bad[] = { { 8, "caster.example,2101,0*00", "2101" }, { 8, "caster.example", "2101,0" },
        { 4, "10.0.0.1$PLEIS", "9000" }, { 4, "10.0.0.1", "9000\r\n" } };
    for (const auto& b : bad) {
        serialtest::SetLinkServer(p, b.mobileMode, b.address, b.port);
        EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 0) << b.address << " " << b.port;
        EXPECT_STREQ(receiver->GetErrorText(),
            "The server's address or port holds a character that cannot be sent to the receiver.");
    }
    EXPECT_EQ(CountSent("$PLEIS,PRT"), 0);
    EXPECT_EQ(CountSent("$PLEIS,DPM"), 0);
}

// The GPRS link job: the server's password (the second GPRS identifier)
// never reaches the trace.
TEST_F(LeicaOnPort, TheGprsPasswordNeverReachesTheTrace)
{
    // The trace switch belongs to the application object, so it has to exist and be switched on
    // before the port starts tracing.
    CKestrelwickApp app;
    app.SetTraceLog(1);
    const serialtest::PrivateTraceFile traceFile("trace.txt");
    const std::string& path = traceFile.Path();
    Start(0, 0);
    port.SetTracePath(path.c_str());
    AcknowledgeTheRest();
    GnssProfile& p = store.GetProfile();
    p.CorrectionMode = 8;
    p.MobileMode = 4;
    GnssSetText(p.GPRSIPAddress, "10.0.0.1");
    GnssSetText(p.GPRSPort, "9000");
    GnssSetText(p.GPRSID1, "gprsuser");
    GnssSetText(p.GPRSID2, "GprsSecret77");
    // ConfigureLink is called directly here, without the job around it, so the passwords have to
    // be registered by hand before the first command that holds one.
    receiver->RegisterTraceSecrets(); // as the link job does
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(CountSent("$PLEIS,RTK,11"), 1);
    // The port is closed before the file is read, so that the trace is complete.
    port.Close();
    std::ifstream in(path);
    std::stringstream trace;
    trace << in.rdbuf();
    std::remove(path.c_str());
    // Finding the masked text proves that the command was traced at all; the check for the missing
    // password would also pass on an empty trace.
    EXPECT_NE(trace.str().find("gprsuser,****"), std::string::npos) << trace.str();
    EXPECT_EQ(trace.str().find("GprsSecret77"), std::string::npos) << trace.str();
    // The driver's threads reach the application: they end before it goes.
    receiver->StopStatusPoll();
    receiver->StopMonitor();
}

TEST_F(LeicaOnPort, ARadioTheReceiverRefusesIsTriedFiveTimesAndFails)
{
    Start(0, 0);
    // Any code but 0 is a refusal, so this command fails on each attempt while the rest of the
    // set-up is acknowledged.
    fake.Answer(Line("$PLEIS,DCT,2,PacificCrest PDL,1,3"), "$PLEIR,ACK,DCT,5\r\n");
    AcknowledgeTheRest();
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(CountSent("$PLEIS,DCT"), 5);
}

// So does a dial-up call the receiver refuses; the other commands of a
// dial-up set-up are not counted.
TEST_F(LeicaOnPort, ADialUpCallTheReceiverRefusesFailsTheSetUp)
{
    Start(0, 0);
    GnssProfile& p = store.GetProfile();
    p.CorrectionMode = 8;
    p.MobileMode = 2;
    p.MobileModel = 52;
    GnssSetText(p.MobileDialNumber, "0123456");
    // The device command is refused throughout the test, in the successful part too, which shows
    // that only the call itself decides the result.
    fake.Answer(Line("$PLEIS,DPM,101,Nokia Phone,2"), "$PLEIR,ACK,DPM,5\r\n");
    fake.Answer(Line("$PLEIS,DCT,2,Nokia Phone,2,0123456,0,0,0,0,1"), "$PLEIR,ACK,DCT,5\r\n");
    AcknowledgeTheRest();
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(CountSent("$PLEIS,DCT"), 5);

    // The refusal was registered for the first number's exact command. With another number the
    // call is acknowledged at once, so the count rises from 5 to 6.
    GnssSetText(p.MobileDialNumber, "0123457");
    EXPECT_EQ(receiver->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(CountSent("$PLEIS,DCT"), 6);
}

// A receiver whose every page says another follows ends the listing as a
// failure after 100 pages, instead of keeping the wait dialog open forever.
TEST_F(LeicaOnPort, AFileListThatNeverEndsIsCutOff)
{
    Start(0, 0);
    fake.Answer(Line("$PLEIQ,DIR,0,200,1,54,0,DBX\\|.m00"), "$PLEIR,DIR,0,1,x,A.m00,2000,150309,101530,0\r\n");
    // The first request ends its counters with 0 and the following ones with 1. Both answers carry
    // 0 after "DIR", which means more pages follow, so the driver would go on asking.
    fake.Answer(Line("$PLEIQ,DIR,0,200,1,54,1,DBX\\|.m00"), "$PLEIR,DIR,0,1,x,B.m00,2000,150309,101530,0\r\n");
    EXPECT_EQ(receiver->QueryFileList(), 0);
    EXPECT_EQ(CountSent("$PLEIQ,DIR,"), 100);
}

TEST_F(LeicaOnPort, LoggingDeletesAndTheFileList)
{
    Start(0, 0);
    fake.Answer(Line("$PLEIQ,DIR,0,200,1,54,0,DBX\\|.m00"), "$PLEIR,DIR,0,1,x,A.m00,2000,150309,101530,0\r\n");
    fake.Answer(Line("$PLEIQ,DIR,0,200,1,54,1,DBX\\|.m00"), "$PLEIR,DIR,1,1,x,B.m00,3000,150309,101530,1\r\n");
    AcknowledgeTheRest();
    store.GetProfile().AntennaHeight = 0;
    EXPECT_EQ(receiver->StartLogging("SITE01", 1000), 1);
    char expected[100];
    snprintf(expected, sizeof expected, "$PLEIS,LOG,4,4,10,1,0,SITE01,,%.3f,0", store.GetAntennaHeight(1));
    EXPECT_TRUE(Sent(expected)) << expected;
    // 1000 has a rate the receiver knows and fills the first two fields with 4. An interval of 750
    // has none: the fields are left empty and logging still starts.
    EXPECT_EQ(receiver->StartLogging("SITE02", 750), 1);
    snprintf(expected, sizeof expected, "$PLEIS,LOG,,,10,1,0,SITE02,,%.3f,0", store.GetAntennaHeight(1));
    EXPECT_TRUE(Sent(expected)) << expected;

    // A lone "*" deletes everything and goes out as the receiver's own wildcard "|". A plain name
    // keeps its text and gets the wildcard only for its extension.
    EXPECT_EQ(receiver->DeleteFiles("*", 0), 1);
    EXPECT_TRUE(Sent("$PLEIS,DEL,1,200,0,DBX\\|.|"));
    EXPECT_EQ(receiver->DeleteFiles("ABC", 0), 1);
    EXPECT_TRUE(Sent("$PLEIS,DEL,1,200,0,DBX\\ABC.|"));
    const size_t before = Lines().size();
    // The star counts only when it stands alone: "A*" is refused just like a comma, a path or an
    // empty name. The unchanged line count below shows that nothing was sent for them.
    for (const char* name : { "A,B", "..\\X", "A*", "" })
        EXPECT_EQ(receiver->DeleteFiles(name, 0), 0) << name;
    EXPECT_EQ(Lines().size(), before);

    // The first page says that more follow and the second, with 1 after "DIR", ends the list, so
    // exactly one request of each kind goes out.
    EXPECT_EQ(receiver->QueryFileList(), 1);
    EXPECT_EQ(CountSent("$PLEIQ,DIR,0,200,1,54,0,"), 1);
    EXPECT_EQ(CountSent("$PLEIQ,DIR,0,200,1,54,1,"), 1);
    char name[100];
    EXPECT_EQ(receiver->QueryLogFileName(name), 1);
    // The second page flags B.m00 as the file being logged, so its name is the one reported,
    // without the extension.
    EXPECT_STREQ(name, "B");
}

TEST_F(LeicaOnPort, InitialisationAndGlonass)
{
    // Ports in the profile count from zero, so 3 becomes "$PLEIS,RPP,4" during initialisation.
    store.GetProfile().GNSSPort = 3;
    Start(1, 0);
    fake.Answer(Line("$PLEIS,CFG,64,0"), "$PLEIR,ACK,CFG,2\r\n");
    AcknowledgeTheRest();
    EXPECT_EQ(receiver->Identify(), 1);
    EXPECT_EQ(receiver->Initialize(), 1);
    EXPECT_TRUE(Sent("$PLEIS,RPP,4"));
    // This model gets no "CNF" command; the connection test further down expects one for a driver
    // created with both model flags 0.
    EXPECT_EQ(CountSent("$PLEIS,CNF"), 0);
    EXPECT_EQ(receiver->SetGlonass(0), 0);
    EXPECT_EQ(receiver->IsGlonassOn(), 0);
}

TEST_F(LeicaOnPort, TheMountpointAndPasswordsStayFields)
{
    GnssProfile& p = store.GetProfile();
    snprintf(p.NTRIPUsername, sizeof p.NTRIPUsername, "user");
    snprintf(p.NTRIPPassword, sizeof p.NTRIPPassword, "secret");
    Start(0, 0);
    AcknowledgeTheRest();
    EXPECT_EQ(receiver->SelectMountpoint("MNT1", 0, 0), 1);
    // The command takes the password before the user name.
    EXPECT_TRUE(Sent("$PLEIS,NET,102,5,2,0,MNT1,secret,user"));
    const size_t before = Lines().size();
    EXPECT_EQ(receiver->SelectMountpoint("MNT1,x,y", 0, 0), 0);
    snprintf(p.NTRIPPassword, sizeof p.NTRIPPassword, "se,cret");
    EXPECT_EQ(receiver->SelectMountpoint("MNT1", 0, 0), 0);
    // The refusals happen before anything is written: the line count is the same after a bad
    // mountpoint and after a password with a comma.
    EXPECT_EQ(Lines().size(), before);
}

// ---- the whole connection through the driver base --------------------------------

TEST_F(LeicaOnPort, ConnectsAtTheProfilesRateAndItsPollsFillThePublishedRecord)
{
    // The polls' periods pass on a manual clock the test moves; every
    // exchange ends by its answer.
    ManualClock clock(TickCountMs());
    Create(0, 0);
    serialtest::PointProfileAt(store, fake, 38400);
    store.GetProfile().AntennaHeight = 0;
    // The port fixture does not reset this static value, so a test that counts on a first reply
    // without a solution has to do it itself.
    CLeicaReceiver::PreviousTpvField5 = 9999;
    leicatest::AnswerAsAReceiver(fake, leicatest::PositionReply("2"));
    ASSERT_EQ(receiver->Connect(), 1) << static_cast<const char*>(receiver->GetErrorText());
    EXPECT_TRUE(Sent("$PLEIS,CNF,Marlowen"));
    EXPECT_TRUE(Sent("$PLEIS,STP,0,0"));
    EXPECT_TRUE(Sent("$PLEIS,CFG,64,1"));
    // The first position reply reports no solution; the next ones the fix.
    EXPECT_TRUE(serialtest::MoveClockUntil(clock, [&] {
        CGnssData d;
        return receiver->GetPublishedData(d) == 1 && d.GetSolution()->Type == 32768;
    }));
    CGnssData data;
    ASSERT_EQ(receiver->GetPublishedData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, 49.2741667, 1e-7);
    EXPECT_NEAR(data.GetSolution()->Longitude, -(123 + 5.1234 / 60), 1e-9);
    EXPECT_EQ(data.GetSatList()->SatellitesUsed, 12);
    EXPECT_DOUBLE_EQ(data.GetLink()->DataAge, 2.5);
    EXPECT_STREQ(data.GetLink()->DataFormat, "Leica");
    EXPECT_STREQ(data.GetStatus()->Power[1], "70%");
    // Two requests of each kind show that the polls repeat and are not sent just once on
    // connecting.
    EXPECT_TRUE(serialtest::MoveClockUntil(clock, [&] { return CountSent("$PLEIQ,TPV,0,200,0") >= 2; }));
    EXPECT_TRUE(serialtest::MoveClockUntil(clock, [&] { return CountSent("$PLEIQ,RTD,0,200") >= 2; }));
    // What is left to wait for runs out at once.
    clock.SetSkipWaits(true);
}

TEST_F(LeicaOnPort, AReceiverUnpluggedDuringADeleteFailsAtOnce)
{
    Start(0, 0);
    // The delete goes unanswered: the cable is pulled while it waits.
    const auto started = std::chrono::steady_clock::now();
    {
        serialtest::HangUpOn unplug(fake, "$PLEIS,DEL,");
        EXPECT_EQ(receiver->DeleteFiles("ABC", 0), 0);
    }
    // The device is gone by now, so this query has to fail at once too; its time is included in
    // the limit below.
    EXPECT_EQ(receiver->QueryFileList(), 0);
    // Nothing waits out the reply time-outs of a receiver that is gone.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// Adds what the link job and a failed connection need beyond the port: an application object, a
// headless user interface and message boxes that answer themselves, so that no box waits for a
// user.
class LeicaJobOnPort : public LeicaOnPort {
protected:
    void SetUp() override
    {
        LeicaOnPort::SetUp();
        UiUseHeadless(1024, 768);
        UiSetManualClock(false);
        UiSetStallTimeout(60000);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        boxes.Install(IDOK);
    }
    void TearDown() override
    {
        // The base class ends the driver's threads first, because they reach the application that
        // is destroyed a few lines later.
        LeicaOnPort::TearDown();
        boxes.Restore();
        app.reset();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
    std::unique_ptr<CKestrelwickApp> app;
    ScriptedMessageBoxes boxes;
};

TEST_F(LeicaJobOnPort, AReceiverAtAnotherRateDoesNotConnect)
{
    Create(0, 0);
    serialtest::PointProfileAt(store, fake, 38400);
    // The helper has just set the profile to the receiver's 38400. This puts it at 9600, so the
    // port opens but no answer can be read.
    store.GetProfile().Baud = 9600;
    AcknowledgeTheRest();
    {
        // The clock keeps real time but for the wait no answer ends.
        pacedclock::PacedClock clock;
        clock.RunAheadWhile([this] { return receiver->PendingStartsWith("$PLEIQ,BAT"); });
        EXPECT_EQ(receiver->Connect(), 0);
    }
    // The first request did go out, so the connection failed for want of an answer and not because
    // the port did not open.
    EXPECT_TRUE(Sent("$PLEIQ,BAT,0,200"));
    EXPECT_STREQ(receiver->GetErrorText(), "No communication with instrument. Check settings, cables and power.");
}

TEST_F(LeicaJobOnPort, AReceiverUnpluggedDuringTheRadioSetUpFailsTheJobWithItsText)
{
    Start(0, 0);
    // The cable is pulled while the radio's device command waits for its
    // answer.
    fake.Answer("$PLEIS,DPM,101", "$PLEIR,ACK,DPM,0\r\n", 3000);
    AcknowledgeTheRest();
    receiver->SetLinkJob(1, 0);
    const auto started = std::chrono::steady_clock::now();
    {
        serialtest::HangUpOn unplug(fake, "$PLEIS,DPM,101");
        EXPECT_EQ(receiver->RunJob(2), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    // Exactly one box: the failure is reported once for the whole job, not again for each step
    // that follows.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].caption, "Connecting Modem");
    EXPECT_STREQ(boxes.shown[0].text, "Modem initialization failed. Please try again.");
    EXPECT_EQ(CountSent("$PLEIS,DCT"), 0);
}

TEST_F(LeicaOnPort, NoiseLongLinesAndSplitRepliesThroughThePort)
{
    Start(0, 0);
    CLeicaReceiver::PreviousTpvField5 = 9999;
    // The line end after each piece of noise lets the next line start afresh.
    fake.Send(serialtest::RandomBytes(3000, 7) + "\r\n");
    fake.Send("$PLEIR,TPV," + std::string(1990, '7') + "\r\n");
    fake.Send("$PLEIR,TPV" + std::string(2000, ',') + "\r\n");
    fake.Send(std::string(2000, 'x') + "\r\n");
    // Only 15 fields, so this is not taken as a position although its start looks like one.
    fake.Send("$PLEIR,TPV,150309,101530.00,20,0,0,2,0,0,0,0,abc,,110.500\r\n");
    ASSERT_TRUE(fake.WaitUntilTaken(5000));
    // The wait above covers only the bytes leaving the device. The pause gives the monitor thread
    // time to parse them before the record is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CGnssData data;
    ASSERT_EQ(receiver->GetPublishedData(data), 1);
    EXPECT_EQ(data.GetSolution()->Latitude, 0.0);
    EXPECT_EQ(data.GetSatList()->SatellitesUsed, 0);

    // A reply cut inside its fields and its line end reads as a whole.
    const std::string tpv = leicatest::PositionReply("2");
    // The reply is sent twice because the first one after the reset value of 9999 counts as no
    // solution; the second brings the fix.
    for (int i = 0; i < 2; ++i)
        serialtest::SendInPieces(fake, tpv, { 3, 40, 41, tpv.size() - 1 });
    EXPECT_TRUE(serialtest::WaitForPublished(*receiver, [](CGnssData& d) { return d.GetSolution()->Type == 32768; }));
    ASSERT_EQ(receiver->GetPublishedData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, 49.2741667, 1e-7);
    EXPECT_EQ(data.GetSatList()->SatellitesUsed, 12);
}

} // namespace kw_c_leica_receiver_test
using namespace kw_c_leica_receiver_test;
