// The Ashtech/Thales driver: its parser on "$PASHR" replies and NMEA
// sentences, and its commands against a scripted receiver on a
// pseudo-terminal.
#include "DriverProbe.h"
#include "FakeAshtech.h"
#include "gnss/CAshtechReceiver.h"
#include "NmeaTestSupport.h"
#include "NtripTableSample.h"
#include "PacedClock.h"
#include "ReceiverOnPortSupport.h"
#include "SerialPortTestSupport.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/tests/TestFiles.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kw_c_ashtech_receiver_test {

using TestAshtech = DriverProbe<CAshtechReceiver>;

// Feeds lines straight to the driver's Parse, with no port or thread involved. The driver is built
// on a pointer to store, so store is declared first: it is constructed before the driver and
// destroyed after it.
class AshtechParser : public ::testing::Test {
protected:
    CGnssProfileStore store;
    TestAshtech ashtech { &store };
};

TEST_F(AshtechParser, AcknowledgementsWaitForTheirOwnRepliesWhereTheyMust)
{
    // handled is what Parse returns for the reply, and state is what GetReplyState gives
    // afterwards: 0 for a command that is done, 1 for one refused, 2 for one still waiting. A
    // plain ACK ends "GLO,ON" but not "NTR,LOD", which stays at 2 until "NTR,OK" or "NTR,FAIL"
    // arrives. "MTP,OFF" is done on its ACK, whereas "MTP,MNT1" waits on.
    struct Case {
        const char* pending;
        const char* reply;
        int handled;
        int state;
    } cases[] = {
        { "$PASHS,GLO,ON\r\n", "$PASHR,ACK*3D", 1, 0 },
        { "$PASHS,GLO,ON\r\n", "$PASHR,NAK*30", 1, 1 },
        { "$PASHS,NTR,LOD\r\n", "$PASHR,ACK*3D", 0, 2 },
        { "$PASHS,NTR,LOD\r\n", "$PASHR,NTR,OK", 1, 0 },
        { "$PASHS,NTR,LOD\r\n", "$PASHR,NTR,FAIL", 1, 1 },
        { "$PASHS,MDM,INI\r\n", "$PASHR,ACK*3D", 0, 2 },
        { "$PASHS,MDM,INI\r\n", "$PASHR,MDM,INI,OK", 1, 0 },
        { "$PASHS,MDM,INI\r\n", "$PASHR,MDM,INI,FAIL", 1, 1 },
        { "$PASHS,NTR,MTP,OFF\r\n", "$PASHR,ACK*3D", 1, 0 },
        { "$PASHS,NTR,MTP,MNT1\r\n", "$PASHR,ACK*3D", 0, 2 },
        { "$PASHQ,OPTION\r\n", "$PASHR,OPTION,S,GLONASS", 1, 0 },
        { "$PASHQ,RDP,PAR,A\r\n", "$PASHR,RDP,PAR,A,PDL,3", 1, 0 },
        { "$PASHQ,PWR\r\n", "$PASHR,PWR,1,2,3,4", 0, 2 },
    };
    // One parser serves all rows, so a new pending command has to start from a fresh state: the
    // second row leaves 1, and the third expects 2 although its reply is not handled.
    for (const Case& c : cases) {
        ashtech.SetPending(c.pending);
        EXPECT_EQ(ashtech.Parse(c.reply), c.handled) << c.pending << c.reply;
        EXPECT_EQ(ashtech.GetReplyState(), c.state) << c.pending << c.reply;
    }
    // Checked after the last row, so the flag also has to survive the replies that came after the
    // one that set it.
    EXPECT_EQ(ashtech.IsGlonassEnabled(), 1);
}

TEST_F(AshtechParser, PositionBaselineAccuracyAndAge)
{
    store.GetProfile().AntennaHeight = 0;
    // The expected heights are worked out from the store's own value instead of assuming that a
    // profile height of 0 means no offset.
    const double antenna = store.GetAntennaHeight(1);
    // Angles come as degrees and minutes run together: 3330.0000,S is 33 degrees and 30 minutes,
    // so -(33 + 30/60) = -33.5, and 15130.0000,E is 151.5.
    EXPECT_EQ(ashtech.Parse("$PASHR,POS,3,09,101530.50,3330.0000,S,15130.0000,E,45.250,,123.4,10.0,,1.9,1.1,1.5"), 1);
    CGnssSolution* s = ashtech.Record().GetSolution();
    EXPECT_EQ(s->Type, 32768);
    EXPECT_DOUBLE_EQ(s->Latitude, -33.5);
    EXPECT_DOUBLE_EQ(s->Longitude, 151.5);
    // The receiver reports the height of the antenna, and the solution holds the point below it,
    // so the antenna height is taken off. ConfigureLink adds it back when it sends a reference
    // position.
    EXPECT_DOUBLE_EQ(s->Height, 45.25 - antenna);
    // Speed arrives in knots and is stored in metres per second: 10.0 * 1852 / 3600 = 5.1444444.
    EXPECT_NEAR(s->Speed, 5.1444444, 1e-7);
    EXPECT_DOUBLE_EQ(s->Course, 123.4);
    EXPECT_EQ(s->Time.Hour, 10);
    EXPECT_EQ(s->Time.Second, 30);
    EXPECT_EQ(ashtech.Record().GetSatList()->SatellitesUsed, 9);
    // The sentence ends in three DOP values, 1.9, 1.1 and 1.5, and the last of them is the
    // vertical one.
    EXPECT_DOUBLE_EQ(ashtech.Record().GetSatList()->Vdop, 1.5);
    // Maps the mode field to the solution type. Modes 2 and 7 share a type, and an empty mode
    // gives 2, the type that also stands for no solution below.
    struct Case {
        const char* mode;
        int type;
    } modes[] = { { "0", 8 }, { "1", 32 }, { "2", 2048 }, { "7", 2048 }, { "", 2 } };
    for (const Case& c : modes) {
        // This shorter sentence stops after the height. The missing course, speed and DOP fields
        // must not keep the mode from being taken over.
        ashtech.Parse(std::string("$PASHR,POS,") + c.mode + ",09,101530.50,3330.0000,S,15130.0000,E,45.250");
        EXPECT_EQ(s->Type, c.type) << c.mode;
    }
    // A position without its hemisphere is no solution.
    ashtech.Parse("$PASHR,POS,3,09,101530.50,3330.0000,,15130.0000,E,45.250");
    // The loop's last row had already left 2 here. The check still tells something, because mode 3
    // would have changed the type to 32768 had the sentence been accepted.
    EXPECT_EQ(s->Type, 2);

    // After the three baseline components come the three diagonal terms of the matrix, then the
    // three terms off the diagonal.
    ashtech.Parse("$PASHR,VEC,0,9,1,1000.5,-200.25,30.0,0.01,0.02,0.03,0.4,0.5,0.6");
    EXPECT_DOUBLE_EQ(s->Baseline[1], -200.25);
    // The full symmetric 3 by 3 matrix, row by row. Each term off the diagonal lands in two
    // places: 0.4 at 1 and 3, 0.5 at 2 and 6, 0.6 at 5 and 7.
    const double expected[9] = { 0.01, 0.4, 0.5, 0.4, 0.02, 0.6, 0.5, 0.6, 0.03 };
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(s->VectorMatrix[i], expected[i]) << i;

    // The NMEA sentences here carry a checksum, while the $PASHR lines above are accepted without
    // one.
    ashtech.Parse(nmeatest::WithChecksum("$GPGST,101530.50,0.5,0.1,0.2,30,0.012,0.015,0.031"));
    EXPECT_DOUBLE_EQ(s->SigmaHeight, 0.031);
    ashtech.Parse(nmeatest::WithChecksum("$GPGGA,101530.50,3330.0000,S,15130.0000,E,4,09,1.1,45.2,M,20.0,M,0,0123"));
    // An age of 0 in a differential fix is not stored as perfectly fresh data but as 99.0. The 1.5
    // in the next sentence goes through unchanged.
    EXPECT_DOUBLE_EQ(ashtech.Record().GetLink()->DataAge, 99.0);
    // The station identifier is kept as text, so its leading zero survives.
    EXPECT_STREQ(ashtech.Record().GetLink()->ReferenceId, "0123");
    ashtech.Parse(nmeatest::WithChecksum("$GPGGA,101530.50,3330.0000,S,15130.0000,E,4,09,1.1,45.2,M,20.0,M,1.5,0123"));
    EXPECT_DOUBLE_EQ(ashtech.Record().GetLink()->DataAge, 1.5);
    std::string bad = nmeatest::WithChecksum("$GPGST,101530.50,0.5,0.1,0.2,30,9,9,9");
    // Changes the last checksum digit to one that surely differs: a 0 becomes 1, anything else
    // becomes 0.
    bad.back() = bad.back() == '0' ? '1' : '0';
    EXPECT_EQ(ashtech.Parse(bad), 0);
    // A sentence with a wrong checksum must leave the record alone: the sigma is still 0.031, not
    // the 9 it carried.
    EXPECT_DOUBLE_EQ(s->SigmaHeight, 0.031);
}

TEST_F(AshtechParser, SatellitesPowerIdentityAndReference)
{
    // The count is followed by groups of five fields. The first is the PRN, the fourth the SNR and
    // the fifth the flag, where U means used and a dash not used.
    ashtech.Parse("$PASHR,SAT,3,05,120,45,44.5,U,12,300,10,30.0,-,130,200,35,38.0,U");
    CGnssSatList* sats = ashtech.Record().GetSatList();
    ASSERT_EQ(sats->GetCount(), 3);
    EXPECT_EQ(sats->GetAt(0)->Prn, 5);
    EXPECT_DOUBLE_EQ(sats->GetAt(0)->Snr, 44.5);
    EXPECT_EQ(sats->GetAt(0)->Used, 1);
    EXPECT_EQ(sats->GetAt(1)->Used, 0);
    // A count of zero is a valid report and empties the list, so satellites from the previous
    // report do not linger.
    ashtech.Parse("$PASHR,SAT,0");
    EXPECT_EQ(sats->GetCount(), 0);
    // The sentence announces 40 satellites but holds one group. The list follows the groups
    // present, so a wrong count cannot add entries or read past the end.
    ashtech.Parse("$PASHR,SAT,40,05,120,45,44.5,U");
    EXPECT_EQ(sats->GetCount(), 1);

    // The charge is the fifth field after PWR. When it is empty, as in the next reply, the sixth
    // field is shown instead as an external voltage with two decimals.
    ashtech.Parse("$PASHR,PWR,a,b,c,d,87");
    EXPECT_STREQ(ashtech.Record().GetStatus()->Power[0], "87%");
    ashtech.Parse("$PASHR,PWR,a,b,c,d,,12.345");
    EXPECT_STREQ(ashtech.Record().GetStatus()->Power[0], "12.35V (Ext)");
    ashtech.Parse("$PASHR,RID,PM,30,UA00,1234,x,ProMark3");
    EXPECT_STREQ(ashtech.Record().GetStatus()->Sensor[0], "ProMark3");
    EXPECT_STREQ(ashtech.Record().GetStatus()->Sensor[1], "UA00");
    // The base station's position belongs to the link, not to the rover's solution, and its height
    // is stored as sent.
    ashtech.Parse("$PASHR,CPD,POS,3330.0000,S,15130.0000,E,40.125");
    EXPECT_DOUBLE_EQ(ashtech.Record().GetLink()->ReferenceLatitude, -33.5);
    EXPECT_DOUBLE_EQ(ashtech.Record().GetLink()->ReferenceHeight, 40.125);
}

TEST_F(AshtechParser, TheSourcetableCompletesAtItsEnd)
{
    // The pending query is what ties the following lines together: they carry no $PASHR prefix,
    // and Parse returns 0 for them until the closing line completes the command.
    ashtech.SetPending("$PASHQ,NTR,TBL\r\n");
    EXPECT_EQ(ashtech.Parse("$PASHR,NTR,TBL"), 0);
    EXPECT_EQ(ashtech.Parse("SOURCETABLE 200 OK"), 0);
    EXPECT_EQ(ashtech.Parse("STR;MNT1;Berlin, Mitte;RTCM 3.2;1004(1);2;GPS;KW;DEU;52.50;13.40;1;0;t;none;B;N;0;"), 0);
    EXPECT_EQ(ashtech.Parse("CAS;caster;2101;x;y;0;DEU;52;13"), 0);
    EXPECT_EQ(ashtech.Parse("STR;CMR_X;X;CMR+;;1;GPS;KW;DEU;50.0;8.0;0;1;a;none;N;N;0;"), 0);
    EXPECT_EQ(ashtech.Parse("ENDSOURCETABLE"), 1);
    EXPECT_EQ(ashtech.GetReplyState(), 0);
    CGnssData data;
    ASSERT_EQ(ashtech.GetPublishedData(data), 1);
    // Only the two STR records count as mountpoints. The CAS record between them is passed over
    // without ending the table.
    ASSERT_EQ(data.GetSourceTable()->GetCount(), 2);
    // The comma inside the name becomes a space, which together with the space after it makes two.
    EXPECT_STREQ(data.GetSourceTable()->GetAt(0)->Identifier, "Berlin  Mitte");
    EXPECT_EQ(data.GetSourceTable()->GetAt(0)->Nmea, 1);
    EXPECT_EQ(data.GetSourceTable()->GetAt(1)->FormatClass, 3);
}

TEST_F(AshtechParser, TheTableIsTheCastersOwnWithoutARecordCutOff)
{
    ashtech.SetPending("$PASHQ,NTR,TBL\r\n");
    ashtech.Parse("$PASHR,NTR,TBL");
    ashtech.Parse("SOURCETABLE 200 OK");
    // A record must not finish the command, whatever its length or content, or the rest of the
    // table would be lost.
    for (const std::string& record : ntripsample::Records())
        EXPECT_EQ(ashtech.Parse(record), 0) << record;
    EXPECT_EQ(ashtech.Parse("ENDSOURCETABLE"), 1);
    CGnssData data;
    ASSERT_EQ(ashtech.GetPublishedData(data), 1);
    ntripsample::ExpectTheWholeRecords(*data.GetSourceTable());
}

TEST_F(AshtechParser, FilesAndTheirGpsTimes)
{
    ashtech.Parse("$PASHR,FLS,2048,3");
    EXPECT_EQ(ashtech.GetFileCount(), 3);
    EXPECT_EQ(ashtech.Record().GetFileList()->GetCount(), 0); // not listing: memory and count only
    // The count is capped at 99, although the receiver reports 150 files.
    ashtech.Parse("$PASHR,FLS,2048,150");
    EXPECT_EQ(ashtech.GetFileCount(), 99);
    EXPECT_EQ(ashtech.Record().GetFileList()->MemoryFree, 2048);
}

// ---- the driver against a scripted receiver --------------------------------------

class AshtechOnPort : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies can take an open port
    // for granted. TearDown runs all the same.
    void SetUp() override
    {
        ASSERT_TRUE(serialtest::OpenDriverOn(receiver, port, fake, 115200, 1));
    }
    // Polling stops before the port it uses is closed, and the monitor is stopped last. All of
    // this happens before the members are destroyed, while the objects those parts work with still
    // exist.
    void TearDown() override
    {
        receiver.StopStatusPoll();
        port.Close();
        receiver.StopMonitor();
    }
    // For tests that only care about what was sent. Replies that need particular content are
    // scripted beside it with fake.Answer.
    void AcknowledgeTheRest() { ashtechtest::AcknowledgeTheRest(fake); }
    std::vector<std::string> Lines() const { return serialtest::ReceivedLines(fake.Received()); }
    bool Sent(const std::string& line) const { return serialtest::HasLine(Lines(), line); }
    // Counts by prefix, so "$PASHQ,FLS," takes in the query for the count as well as those for the
    // single files.
    int CountSent(const std::string& prefix) const { return serialtest::CountStartingWith(Lines(), prefix); }

    // Members are destroyed in reverse order: the port goes first, then the driver, then the store
    // it points to, and the fake device last.
    FakeSerialDevice fake;
    CGnssProfileStore store;
    DriverProbe<CAshtechReceiver> receiver { &store };
    CGPSSerial port;
};

TEST_F(AshtechOnPort, AReferenceOnPortAWithItsPositionAndRtcm3)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionPort = 0;
    p.CorrectionBaud = 14400;
    p.CorrectionFlow = 2;
    p.CorrectionMode = 2;
    p.CorrectionType = 8;
    p.AntennaHeight = 0;
    AcknowledgeTheRest();
    EXPECT_EQ(receiver.ConfigureLink(2, 0, -33.5, 151.5, 20.0, 12), 1);
    // The profile's rate of 14400 goes out as the code 5, and its flow setting of 2 as the CTS
    // command that follows.
    EXPECT_TRUE(Sent("$PASHS,PRT,A,5"));
    EXPECT_TRUE(Sent("$PASHS,CTS,A,ON"));
    char position[100];
    // Minutes are written with ten decimals and the height with three. The antenna height is added
    // to the 20.0 passed in, the reverse of what the parser does with a received position.
    snprintf(position, sizeof position, "$PASHS,POS,3330.0000000000,S,15130.0000000000,E,%.3f",
        20.0 + store.GetAntennaHeight(1));
    EXPECT_TRUE(Sent(position)) << position;
    EXPECT_TRUE(Sent("$PASHS,STI,12"));
    EXPECT_TRUE(Sent("$PASHS,BAS,A,RT3"));
    EXPECT_TRUE(Sent("$PASHS,RTC,TYP,1033,30"));
    EXPECT_EQ(receiver.IsLinkConfigured(), 1);
    // A position that shows zero is on the equator and the prime meridian,
    // at a height without a sign.
    EXPECT_EQ(receiver.ConfigureLink(2, 0, -1e-13, -0.0, -0.0004 - store.GetAntennaHeight(1), 12), 1);
    // The antenna height cancels out and leaves -0.0004, which three decimals would print as
    // -0.000. The sign has to be judged after rounding, for the height as for both angles.
    EXPECT_TRUE(Sent("$PASHS,POS,000.0000000000,N,000.0000000000,E,0.000"));
}

TEST(AshtechAngleText, TheHemisphereIsTheSignOfTheValueWritten)
{
    // The text has ten decimals of a minute. -1e-13 degrees is -6e-12 minutes, which prints as
    // zero and so takes the positive letter. -1e-11 degrees is -6e-10 minutes, which still shows
    // as a 6 in the last place and keeps its S.
    const struct {
        double degrees;
        const char* text;
    } cases[] = { { -33.5, "3330.0000000000,S" }, { 151.5, "15130.0000000000,N" },
        { -1e-13, "000.0000000000,N" }, { -0.0, "000.0000000000,N" }, { -1e-11, "000.0000000006,S" } };
    for (const auto& c : cases)
        EXPECT_STREQ(CAshtechReceiver::AngleText(c.degrees, 'N', 'S'), c.text) << c.degrees;
}

TEST_F(AshtechOnPort, TheFileListAsksForAtMost99Files)
{
    // The reply gives the free memory, then the number of files, here more than the driver will
    // list.
    fake.Answer("$PASHQ,FLS,0\r\n", "$PASHR,FLS,4096,150\r\n");
    AcknowledgeTheRest();
    EXPECT_EQ(receiver.QueryFileList(), 1);
    // One query for the count and 99 for the files, numbered 0 to 98. "$PASHQ,FLS,0" is therefore
    // sent twice.
    EXPECT_EQ(CountSent("$PASHQ,FLS,"), 100);
    EXPECT_TRUE(Sent("$PASHQ,FLS,98"));
    EXPECT_FALSE(Sent("$PASHQ,FLS,99"));
}

TEST_F(AshtechOnPort, AReceiverFallingSilentEndsTheFileList)
{
    // The remaining commands are deliberately not acknowledged in this test, so the memory command
    // needs its own answer or the listing would stall before it reached the files.
    fake.Answer("$PASHS,MEM,0\r\n", "$PASHR,ACK*3D\r\n");
    fake.Answer("$PASHQ,FLS,0\r\n", "$PASHR,FLS,4096,60\r\n");
    fake.Answer("$PASHQ,FLS,1\r\n", "$PASHR,FLS,4096,60,x,SITE01,150531230,250\r\n");
    {
        // The clock keeps real time but for the wait no answer ends: the
        // list ends there, not after a wait for every file left.
        pacedclock::PacedClock clock;
        clock.RunAheadWhile([this] { return receiver.PendingStartsWith("$PASHQ,FLS,2"); });
        // A list cut short is reported as a failure, even though two file queries were answered.
        EXPECT_EQ(receiver.QueryFileList(), 0);
    }
    // The count, then files 0 and 1, then 2 unanswered: 3 is never asked.
    EXPECT_EQ(CountSent("$PASHQ,FLS,"), 4);
    EXPECT_FALSE(Sent("$PASHQ,FLS,3"));
}

TEST_F(AshtechOnPort, AListedFileTakesItsGpsWeekTime)
{
    // Week 1505 began on Sunday 2008-11-09; day 3 at 12:30 is the Tuesday.
    fake.Answer("$PASHQ,FLS,0\r\n", "$PASHR,FLS,4096,1,x,SITE01,150531230,250\r\n");
    AcknowledgeTheRest();
    // The same query asks for the count and then for the first file, so one scripted reply serves
    // both: the 1 is the count, and the fields behind it describe the file.
    EXPECT_EQ(receiver.QueryFileList(), 1);
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    ASSERT_EQ(data.GetFileList()->GetCount(), 1);
    const CGnssFile* file = data.GetFileList()->GetAt(0);
    EXPECT_STREQ(file->Name, "SITE01");
    EXPECT_EQ(file->SizeKb, 250);
    // The digits 150531230 split into week 1505, day 3 and 12:30. Days count from 1 on Sunday, so
    // the date is the 9th plus two days.
    EXPECT_EQ(file->Time, (CGnssTime { 2008, 11, 11, 12, 30, 0 }));
    EXPECT_EQ(data.GetFileList()->MemoryFree, 4096);
}

TEST_F(AshtechOnPort, LoggingNamesAndMountpoints)
{
    AcknowledgeTheRest();
    EXPECT_EQ(receiver.StartLogging("AB", 1000), 1);
    // A short site name is padded on the left to four characters. The eight characters of LONGNAME
    // below go out whole.
    EXPECT_TRUE(Sent("$PASHS,SIT,  AB"));
    // The interval is given in milliseconds and sent in seconds: 1000 becomes 1.000000, and 500
    // becomes 0.500000.
    EXPECT_TRUE(Sent("$PASHS,ATM,MES,M,ON,1.000000"));
    EXPECT_EQ(receiver.StartLogging("LONGNAME", 500), 1);
    EXPECT_TRUE(Sent("$PASHS,SIT,LONGNAME"));
    EXPECT_TRUE(Sent("$PASHS,ATM,NAV,M,ON,0.500000"));
    // Refused names must send nothing at all. A comma would add a field to the command, and a line
    // break would end it and start another, here a reset.
    const size_t before = Lines().size();
    EXPECT_EQ(receiver.StartLogging("A,REC,N", 1000), 0);
    EXPECT_EQ(receiver.SelectMountpoint("MNT1\r\n$PASHS,RST", 0, 1), 0);
    EXPECT_EQ(Lines().size(), before);
    // The star stands for all files and is sent as 999, whatever index is passed with it. A real
    // name uses the index, 3.
    EXPECT_EQ(receiver.DeleteFiles("*", 3), 1);
    EXPECT_TRUE(Sent("$PASHS,FIL,D,999"));
    EXPECT_EQ(receiver.DeleteFiles("SITE01", 3), 1);
    EXPECT_TRUE(Sent("$PASHS,FIL,D,3"));
}

TEST_F(AshtechOnPort, APasswordWithACommaIsRefusedBeforeTheModemIsTouched)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionPort = 1;
    p.CorrectionMode = 8;
    p.MobileMode = 8;
    snprintf(p.NTRIPPassword, sizeof p.NTRIPPassword, "pa,ss");
    AcknowledgeTheRest();
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    // The password is needed only late in the set-up, but it has to be checked first, or the modem
    // would be left half configured.
    EXPECT_EQ(CountSent("$PASHS,MDM"), 0);
    snprintf(p.NTRIPPassword, sizeof p.NTRIPPassword, "pass");
    snprintf(p.NTRIPIPAddress, sizeof p.NTRIPIPAddress, "127.0.0.1");
    snprintf(p.NTRIPPort, sizeof p.NTRIPPort, "2101");
    snprintf(p.NTRIPUsername, sizeof p.NTRIPUsername, "user");
    // The modem start is not done on a plain ACK. Without this reply of its own the command would
    // go on waiting.
    fake.Answer("$PASHS,MDM,INI\r\n", "$PASHR,MDM,INI,OK\r\n");
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(Sent("$PASHS,NTR,PAR,ADD,127.0.0.1,PRT,2101,LGN,user,PWD,pass,TYP,0"));
}

// The caster's or GPRS server's address and port are fields of the modem
// commands: text that would add fields is refused before the modem is
// touched ("caster.example,LGN,other,PWD,x" would name another login).
TEST_F(AshtechOnPort, AnAddressOrPortThatWouldAddFieldsIsRefused)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionPort = 1;
    p.CorrectionMode = 8;
    AcknowledgeTheRest();
    // Mobile mode 8 uses the caster's address and port, mode 4 those of the GPRS server. The rows
    // cover a comma, a dollar sign, a space, a star, a letter in a port number and an empty
    // address, which gets the same error text.
    const struct {
        int mobileMode;
        const char* address;
        const char* port;
    } bad[] = { { 8, "caster.example,LGN,other,PWD,x", "2101" }, { 8, "caster.example", "2101,LGN,x" },
        { 8, "caster$example", "2101" }, { 8, "caster.example", "21 01" }, { 4, "10.0.0.1*00", "9000" },
        { 4, "10.0.0.1", "90a0" }, { 4, "", "9000" } };
    for (const auto& b : bad) {
        serialtest::SetLinkServer(p, b.mobileMode, b.address, b.port);
        EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 0) << b.address << " " << b.port;
        EXPECT_STREQ(receiver.GetErrorText(),
            "The server's address or port holds a character that cannot be sent to the receiver.");
    }
    // Checked once after the loop, so it covers all rows: not one of them got as far as a modem,
    // caster or direct connection command.
    EXPECT_EQ(CountSent("$PASHS,MDM"), 0);
    EXPECT_EQ(CountSent("$PASHS,NTR"), 0);
    EXPECT_EQ(CountSent("$PASHS,DIP"), 0);
}

// ---- the whole connection through the driver base --------------------------------

TEST_F(AshtechOnPort, ConnectsAtTheProfilesRateAndItsPollsFillThePublishedRecord)
{
    // The polls' periods pass on a manual clock the test moves; every
    // exchange ends by its answer.
    ManualClock clock(TickCountMs());
    // SetUp has already opened the port. Connect opens it again by itself, at the rate the profile
    // names.
    port.Close();
    serialtest::PointProfileAt(store, fake, 19200);
    store.GetProfile().AntennaHeight = 0;
    const double antenna = store.GetAntennaHeight(1);
    ashtechtest::AnswerAsAReceiver(fake);
    ASSERT_EQ(receiver.Connect(), 1) << static_cast<const char*>(receiver.GetErrorText());
    EXPECT_TRUE(Sent("$PASHS,CPD,MOD,ROV,0"));
    EXPECT_TRUE(Sent("$PASHS,GLO,ON"));
    // The four values come from different sentences: the type from POS, the sigma from GST, the
    // age from GGA and the baseline from VEC. A record published in between holds only some of
    // them, so the wait asks for them together before the values are compared.
    EXPECT_TRUE(serialtest::MoveClockUntil(clock, [&] {
        CGnssData d;
        return receiver.GetPublishedData(d) == 1 && d.GetSolution()->Type == 32768 && d.GetSolution()->SigmaHeight > 0
            && d.GetLink()->DataAge == 1.5 && d.GetSolution()->Baseline[1] != 0;
    }));
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    const CGnssSolution* s = data.GetSolution();
    EXPECT_DOUBLE_EQ(s->Latitude, -33.5);
    EXPECT_DOUBLE_EQ(s->Longitude, 151.5);
    EXPECT_DOUBLE_EQ(s->Height, 45.25 - antenna);
    EXPECT_DOUBLE_EQ(s->SigmaHeight, 0.031);
    EXPECT_DOUBLE_EQ(s->Baseline[1], -200.25);
    EXPECT_STREQ(data.GetLink()->ReferenceId, "0123");
    EXPECT_STREQ(data.GetStatus()->Power[0], "87%");
    // What is left to wait for runs out at once.
    clock.SetSkipWaits(true);
}

TEST_F(AshtechOnPort, AReceiverUnpluggedDuringADeleteOrALinkSetUpFailsAtOnce)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionPort = 0;
    p.CorrectionBaud = 14400;
    p.CorrectionMode = 4;
    p.CorrectionType = 8;
    // The cable is pulled while the port's rate command waits for its
    // answer.
    fake.Answer("$PASHS,PRT,A", "$PASHR,ACK*3D\r\n", 3000);
    AcknowledgeTheRest();
    // The same delete succeeds while the cable is in, which shows that its failure further down
    // comes from the lost connection.
    EXPECT_EQ(receiver.DeleteFiles("SITE01", 3), 1);
    const auto started = std::chrono::steady_clock::now();
    {
        serialtest::HangUpOn unplug(fake, "$PASHS,PRT,A");
        EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    }
    EXPECT_EQ(receiver.DeleteFiles("SITE01", 3), 0);
    EXPECT_EQ(receiver.QueryFileList(), 0);
    // The limit covers the link set-up, the delete and the file list together, so none of them may
    // sit out a series of timeouts on a dead port.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

// The GPRS server's password (the second identifier) travels after "PWD,"
// like the internet password: the trace shows neither.
TEST_F(AshtechOnPort, TheGprsPasswordsNeverReachTheTrace)
{
    CKestrelwickApp app;
    app.SetTraceLog(1);
    const serialtest::PrivateTraceFile traceFile("trace.txt");
    const std::string& path = traceFile.Path();
    port.SetTracePath(path.c_str());
    GnssProfile& p = store.GetProfile();
    p.CorrectionPort = 1;
    p.CorrectionMode = 8;
    p.MobileMode = 4;
    GnssSetText(p.InternetAPN, "internet");
    GnssSetText(p.InternetUsername, "web");
    GnssSetText(p.InternetPassword, "netPw5");
    GnssSetText(p.GPRSIPAddress, "10.0.0.1");
    GnssSetText(p.GPRSPort, "9000");
    GnssSetText(p.GPRSID1, "rover7");
    GnssSetText(p.GPRSID2, "gprsPw9");
    receiver.RegisterTraceSecrets(); // as the link job does
    fake.Answer("$PASHS,MDM,INI\r\n", "$PASHR,MDM,INI,OK\r\n");
    AcknowledgeTheRest();
    ASSERT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // The receiver still has to get the real password. Only the copy written to the trace is
    // masked.
    EXPECT_TRUE(Sent("$PASHS,DIP,RIP,10.0.0.1,PRT,9000,LGN,rover7,PWD,gprsPw9"));
    port.Close();
    // The application object goes with this body, before TearDown: the
    // monitor thread, which asks it for the main window, ends first.
    receiver.StopMonitor();
    const std::string trace = ReadBytes(path);
    std::remove(path.c_str());
    // This also proves that the command was traced at all: the two checks below would pass on an
    // empty file. The login name stays readable, and only the password is replaced.
    EXPECT_NE(trace.find("LGN,rover7,PWD,****"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("gprsPw9"), std::string::npos);
    EXPECT_EQ(trace.find("netPw5"), std::string::npos);
}

TEST_F(AshtechOnPort, NoiseLongLinesAndSplitRepliesThroughThePort)
{
    fake.Send(serialtest::RandomBytes(3000, 11) + "\r\n");
    // Overlong lines follow the noise: one with a single field of 1990 digits, then one made up of
    // 2000 empty fields.
    fake.Send("$PASHR,POS,3,09," + std::string(1990, '5') + "\r\n");
    fake.Send("$PASHR,POS" + std::string(2000, ',') + "\r\n");
    fake.Send("$PASHR,POS,3,xx,101530.50,33a0.0000,S,,E\r\n");
    // Both sentences break off early: the vector has no components, and the satellite report
    // announces 12 but ends after the first PRN.
    fake.Send("$PASHR,VEC,0,9\r\n$PASHR,SAT,12,05\r\n");
    ASSERT_TRUE(fake.WaitUntilTaken(5000));
    // Bytes taken from the device are not yet parsed, so the driver gets a moment to work through
    // them before the record is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    // Latitude and baseline still hold zero, so no piece of the damaged sentences reached the
    // published solution.
    EXPECT_EQ(data.GetSolution()->Latitude, 0.0);
    EXPECT_EQ(data.GetSolution()->Baseline[0], 0.0);

    const std::string pos = "$PASHR,POS,3,09,101530.50,3330.0000,S,15130.0000,E,45.250,,123.4,10.0,,1.9,1.1,1.5\r\n";
    // The cuts fall after the dollar sign, on both sides of the decimal point in the time, and
    // between the carriage return and the line feed. The reader has to keep a partial line from
    // one read to the next, and to have recovered from the noise before it.
    serialtest::SendInPieces(fake, pos, { 1, 22, 23, pos.size() - 1 });
    EXPECT_TRUE(serialtest::WaitForPublished(receiver, [](CGnssData& d) { return d.GetSolution()->Type == 32768; }));
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_DOUBLE_EQ(data.GetSolution()->Latitude, -33.5);
    EXPECT_DOUBLE_EQ(data.GetSolution()->Longitude, 151.5);
}

} // namespace kw_c_ashtech_receiver_test
using namespace kw_c_ashtech_receiver_test;
