// The GRIL reply parser on reply lines as Javad and Topcon receivers send
// them, through a host that records what the parser asked of its driver.
#include "gnss/CGnssData.h"
#include "gnss/GrilReplyParser.h"
#include "gnss/RadioRecord.h"

#include "GrilTestRig.h"
#include "NtripTableSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace kw_gril_reply_parser_test {

using griltest::Navpos;

// Feeds single reply lines to the GRIL parser and checks three results: the return value (1 when
// the line was taken, 0 when not), the reply state and the decoded data. Feed sets the state to 2,
// for waiting, and calls Parse, which calls back into this host; 0 then means answered and 1
// refused. A test sets `pending` to the command being waited for, as the parser asks for it before
// it takes some replies. The parser's constructor argument is true for a Topcon receiver and false
// for a Javad one.
struct TestHost : GrilHost {
    CGnssData data;
    int replyState = 2;
    int publishes = 0;
    int notices = 0;
    std::string pending;
    RadioRecord* radio = nullptr;
    std::vector<std::string> steps;
    std::vector<int> types;

    int GrilSend(const char*, int, int) override { return 0; }
    CGnssData& GrilWorking() override { return data; }
    void GrilSetReplyState(int state) override { replyState = state; }
    void GrilPublish(int postNotice) override
    {
        // Publishing also ends the wait, so a reply state of 0 can come from here or from
        // GrilSetReplyState. A test that must tell the two apart looks at `publishes` as well.
        ++publishes;
        notices += postNotice;
        replyState = 0;
    }
    // The whole text has to match, line end included. That is why the GSA and GSV tests add "\n\r"
    // to the query before they set it as pending.
    bool GrilPendingIs(const char* command) override { return pending == command; }
    // Not zero, so that a test can see the antenna height being taken off: a received height of
    // 101.5 becomes 100.0.
    double GrilAntennaHeight() override { return 1.5; }
    RadioRecord* GrilRadioRecord() override { return radio; }
    void GrilSolutionType(int type) override { types.push_back(type); }
    void GrilShowStep(const char* text) override { steps.push_back(text); }
};

int Feed(GrilReplyParser& parser, TestHost& host, const std::string& line)
{
    // Without this reset, a state left by the line before would pass for the result of this one. A
    // 2 after the call means that the parser did not touch the state.
    host.replyState = 2;
    return parser.Parse(line.c_str(), static_cast<int>(line.size()), host);
}

// "RE" answers with state 0, while "ER" and the unknown prefix "XY" both refuse with state 1. The
// last case is not taken at all, so its state is still the 2 that Feed set.
TEST(GrilReplyParserTest, AcknowledgementsAnswerAndRefusalsRefuse)
{
    struct Case {
        const char* line;
        int handled;
        int state;
    } cases[] = {
        { "RE005%ack%", 1, 0 },
        { "ER005%ack%", 1, 1 },
        { "XY005%ack%", 1, 1 },
        // An error that carries text after the identifier is not this reply.
        { "ER00B%ack%{12,bad}", 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GrilReplyParser parser(false);
        TestHost host;
        EXPECT_EQ(Feed(parser, host, c.line), c.handled);
        EXPECT_EQ(host.replyState, c.state);
    }
}

// A line that ends in a comma is unfinished: the parser keeps it in ReplyBuffer and returns 0. The
// next line is joined to it, giving "/par/dev/blk/a={size=2048,free=1024}", and only then is the
// reply handled and the buffer emptied.
TEST(GrilReplyParserTest, ReplySplitOverTwoLinesIsReadAsOne)
{
    GrilReplyParser parser(false);
    TestHost host;
    EXPECT_EQ(Feed(parser, host, "RE01F%req%/par/dev/blk/a={size=2048,"), 0);
    EXPECT_FALSE(parser.ReplyBuffer.empty());
    // The second line's "RE", three length characters and "%req%" go.
    EXPECT_EQ(Feed(parser, host, "RE00F%req%free=1024}"), 1);
    EXPECT_TRUE(parser.ReplyBuffer.empty());
    // The sizes arrive in bytes and are stored in thousands: 2048 reads as 2 and 1024 as 1.
    EXPECT_EQ(host.data.GetFileList()->MemoryTotal, 2);
    EXPECT_EQ(host.data.GetFileList()->MemoryFree, 1);
}

TEST(GrilReplyParserTest, NavigationPositionFillsTheSolution)
{
    GrilReplyParser parser(false);
    TestHost host;
    // The parser takes a position only while the position poll is the one being waited for; the
    // covariance step further down shows the other case.
    host.pending = kGrilPollPosition;
    EXPECT_EQ(Feed(parser, host, Navpos("0", "R")), 1);
    // Both pointers are read again after later lines, so they must go on showing the host's
    // working data as the parser changes it.
    const CGnssSolution* sol = host.data.GetSolution();
    const CGnssSatList* sats = host.data.GetSatList();
    EXPECT_EQ(sol->Type, 32768);
    // The line carries the satellite counts as {8,6}, and the total is their sum.
    EXPECT_EQ(sats->SatellitesUsed, 14);
    EXPECT_DOUBLE_EQ(sol->Latitude, 51.5);
    EXPECT_DOUBLE_EQ(sol->Longitude, -0.125);
    // 101.5 in the line less the host's antenna height of 1.5.
    EXPECT_DOUBLE_EQ(sol->Height, 100.0);
    EXPECT_DOUBLE_EQ(sol->AntennaHeight, 1.5);
    EXPECT_DOUBLE_EQ(sats->Hdop, 0.9);
    EXPECT_DOUBLE_EQ(sats->Vdop, 1.2);
    // The line has no PDOP. It is worked out from the other two as the root of 0.9² + 1.2² = 2.25,
    // which is 1.5, and the tolerance allows for rounding.
    EXPECT_NEAR(sats->Pdop, 1.5, 1e-12);
    // The line gives one horizontal sigma, 0.012, which goes to latitude and longitude alike;
    // 0.025 is the vertical one.
    EXPECT_DOUBLE_EQ(sol->SigmaLatitude, 0.012);
    EXPECT_DOUBLE_EQ(sol->SigmaLongitude, 0.012);
    EXPECT_DOUBLE_EQ(sol->SigmaHeight, 0.025);
    // The line's 36.0 is divided by 3.6, from kilometres per hour to metres per second.
    EXPECT_NEAR(sol->Speed, 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(sol->Course, 45.5);
    EXPECT_DOUBLE_EQ(host.data.GetLink()->DataAge, 1.0);
    EXPECT_EQ(sol->Time.Hour, 12);
    EXPECT_EQ(sol->Time.Minute, 34);
    EXPECT_EQ(sol->Time.Second, 56);
    EXPECT_EQ(host.notices, 1);

    // Waiting for the covariance, a position changes nothing.
    host.pending = kGrilPollCovariance;
    // The letter "A" would give type 8, so the 32768 that remains shows that nothing of this line
    // was stored.
    EXPECT_EQ(Feed(parser, host, Navpos("0", "A")), 0);
    EXPECT_EQ(sol->Type, 32768);

    // A failed solution is still published with its notice.
    host.pending = kGrilPollPosition;
    // Status 1 outranks the letter: "R" alone would give 32768, but the type becomes 2. The Javad
    // parser sets the PDOP to 0 here, where the Topcon one sets 99.
    EXPECT_EQ(Feed(parser, host, Navpos("1", "R")), 1);
    EXPECT_EQ(sol->Type, 2);
    EXPECT_EQ(sats->Pdop, 0.0);
    EXPECT_EQ(host.notices, 2);
}

// "C" and "D" share type 32, and a letter the parser does not know, such as "X", gives 2, the same
// type as a failed solution.
TEST(GrilReplyParserTest, LettersGiveSolutionTypes)
{
    const struct {
        const char* letter;
        int type;
    } cases[] = { { "A", 8 }, { "C", 32 }, { "D", 32 }, { "F", 2048 }, { "R", 32768 }, { "X", 2 } };
    for (const auto& c : cases) {
        GrilReplyParser parser(false);
        TestHost host;
        host.pending = kGrilPollPosition;
        Feed(parser, host, Navpos("0", c.letter));
        EXPECT_EQ(host.data.GetSolution()->Type, c.type) << c.letter;
    }
}

// The line still carries {8,6}, 0.9 and 1.2, but with status 1 the Topcon parser ignores them and
// stores no satellites and 99 for each DOP.
TEST(GrilReplyParserTest, TopconFailedSolutionShowsNoDops)
{
    GrilReplyParser parser(true);
    TestHost host;
    host.pending = kGrilPollPosition;
    EXPECT_EQ(Feed(parser, host, Navpos("1", "R")), 1);
    EXPECT_EQ(host.data.GetSolution()->Type, 2);
    EXPECT_EQ(host.data.GetSatList()->SatellitesUsed, 0);
    EXPECT_EQ(host.data.GetSatList()->Pdop, 99.0);
    EXPECT_EQ(host.data.GetSatList()->Hdop, 99.0);
    EXPECT_EQ(host.data.GetSatList()->Vdop, 99.0);
}

// ParseTime takes the time text, the date text and the Topcon flag. With the flag set, a time of
// five characters is not read and the computer's local time stands in for it.
TEST(GrilReplyParserTest, TopconShortTimeFieldKeepsTheClock)
{
    CGnssTime t;
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    GrilReplyParser::ParseTime(t, "01020", "", true);
    // The clock's time of day (within the minute the test may cross).
    const int clock = local.tm_hour * 60 + local.tm_min;
    const int got = t.Hour * 60 + t.Minute;
    // Both times are compared as minutes of the day. The remainder covers midnight: a clock read
    // at 23:59 is 1439, and one minute later (1439 + 1) % 1440 is 0.
    EXPECT_TRUE(got == clock || got == (clock + 1) % 1440) << got << " " << clock;
    // Without the Topcon flag the same text is read two characters at a time: "01", "02" and a
    // last "0", which gives 1:02:00.
    GrilReplyParser::ParseTime(t, "01020", "", false);
    EXPECT_EQ(t.Hour, 1);
    EXPECT_EQ(t.Minute, 2);
    EXPECT_EQ(t.Second, 0);
    // The date text has the day first, then the month and a two-digit year that counts from 2000,
    // so "311224" is 31 December 2024.
    GrilReplyParser::ParseTime(t, "235959", "311224", false);
    EXPECT_EQ(t.Year, 2024);
    EXPECT_EQ(t.Month, 12);
    EXPECT_EQ(t.Day, 31);
}

TEST(GrilReplyParserTest, BaselineAndCovarianceOnlyWhenValid)
{
    GrilReplyParser parser(false);
    TestHost host;
    host.pending = kGrilPollBaseline;
    EXPECT_EQ(Feed(parser, host, "AB041,BASLIN,1,123456,V,0,10.5,-20.25,3.125"), 1);
    const double* b = host.data.GetSolution()->Baseline;
    EXPECT_EQ(b[0], 10.5);
    EXPECT_EQ(b[1], -20.25);
    EXPECT_EQ(b[2], 3.125);
    // The flag "I" in place of "V" marks an invalid baseline. The reply still counts as answered,
    // but the stored vector goes to zero, so the 10.5 from the line before does not stay behind.
    EXPECT_EQ(Feed(parser, host, "AB041,BASLIN,1,123456,I,0,10.5,-20.25,3.125"), 1);
    EXPECT_EQ(b[0], 0.0);

    host.pending = kGrilPollCovariance;
    EXPECT_EQ(Feed(parser, host, "AP041,POSCOV,1,123456,V,0,1,2,3,0,4,5,0,6"), 1);
    const double* m = host.data.GetSolution()->VectorMatrix;
    // The first three values, 1, 2 and 3, are the diagonal. After a skipped 0 come 4 and 5 for the
    // rest of the first row, and after another 0 the 6 between second and third. Each of these is
    // stored on both sides of the diagonal, as the matrix is symmetric.
    const double expected[9] = { 1, 4, 5, 4, 2, 6, 5, 6, 3 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
}

// The GSA says which satellites are used and the GSV which are in view; `Used` is the two put
// together by system and number. Satellite 35 has to be filed under the same number from both
// sentences, or it would show as unused.
TEST(GrilReplyParserTest, SbasSatelliteMatchesInGsaAndGsv)
{
    GrilReplyParser parser(false);
    TestHost host;
    host.pending = std::string(kGrilQueryGsa) + "\n\r";
    EXPECT_EQ(Feed(parser, host, "$GPGSA,A,3,05,35,12,,,,,,,,,,1.8,0.9,1.5*3A"), 1);
    EXPECT_EQ(host.replyState, 0);
    host.pending = std::string(kGrilQueryGsv) + "\n\r";
    EXPECT_EQ(Feed(parser, host, "$GPGSV,1,1,03,05,40,100,45,35,30,200,40,20,10,300,*7A"), 1);
    CGnssSatList* list = host.data.GetSatList();
    // The list follows the GSV: satellite 12 stands only in the GSA and gets no entry.
    ASSERT_EQ(list->GetCount(), 3);
    ASSERT_NE(list->Find(kGnssSystemGps, 35), nullptr);
    EXPECT_EQ(list->Find(kGnssSystemGps, 35)->Used, 1);
    ASSERT_NE(list->Find(kGnssSystemGps, 20), nullptr);
    EXPECT_EQ(list->Find(kGnssSystemGps, 20)->Used, 0);
    // The signal field of satellite 20 is empty in the GSV, which reads as 0.
    EXPECT_EQ(list->Find(kGnssSystemGps, 20)->Snr, 0.0);
}

// Two GN GSAs without a system field: the numbers say the system, and
// every GSV group that completes is published with the sky so far.
TEST(GrilReplyParserTest, TwoSystemGsaAndGroupsMarkEachSystemsSatellites)
{
    GrilReplyParser parser(false);
    TestHost host;
    // The first sentence of each reply answers its command; the rest are
    // read without ending the next command's wait.
    host.pending = std::string(kGrilQueryGsa) + "\n\r";
    EXPECT_EQ(Feed(parser, host, "$GNGSA,A,3,05,12,,,,,,,,,,,1.8,0.9,1.5*3A"), 1);
    host.pending = std::string(kGrilQueryGsv) + "\n\r";
    EXPECT_EQ(Feed(parser, host, "$GNGSA,A,3,70,71,,,,,,,,,,,1.8,0.9,1.5*3A"), 0);
    // Counted after both GSA sentences, so that the difference below comes from the two GSV groups
    // alone.
    const int before = host.publishes;
    EXPECT_EQ(Feed(parser, host, "$GPGSV,1,1,02,05,40,100,45,12,30,200,40*7A"), 1);
    host.pending = "%req%print,/par/dev/blk/a\n\r";
    // The return value is 0 because another command is pending, yet the group is stored and
    // published. Handled and used are two separate things here.
    EXPECT_EQ(Feed(parser, host, "$GLGSV,1,1,02,70,40,100,45,80,30,200,40*7A"), 0);
    EXPECT_EQ(host.publishes, before + 2);
    CGnssSatList* list = host.data.GetSatList();
    ASSERT_EQ(list->GetCount(), 4);
    const struct {
        int system, prn, used;
    } cases[] = {
        { kGnssSystemGps, 5, 1 },
        { kGnssSystemGps, 12, 1 },
        { kGnssSystemGlonass, 70, 1 },
        { kGnssSystemGlonass, 80, 0 },
    };
    for (const auto& c : cases) {
        const CGnssSatellite* s = list->Find(c.system, c.prn);
        ASSERT_NE(s, nullptr) << c.prn;
        EXPECT_EQ(s->Used, c.used) << c.prn;
    }
}

TEST(GrilReplyParserTest, DataLinkTakesTheFreshestLink)
{
    // Within the braces the parts are split by "@": the second is the format letter, the third the
    // reference identifier, the fourth the age, the fifth the message count and the last the
    // quality. The second and third links are both 1.0 old, and the earlier of the two wins.
    const std::string three = "DL071,DLINK,3,{1@R@0001@2.0@10@0@90},{2@T@0002@1.0@20@0@80},{3@C@0003@1.0@30@0@70}";
    {
        GrilReplyParser parser(false);
        TestHost host;
        EXPECT_EQ(Feed(parser, host, three), 1);
        const CGnssLink* link = host.data.GetLink();
        EXPECT_STREQ(link->DataFormat.c_str(), "RTCM 3");
        EXPECT_STREQ(link->ReferenceId.c_str(), "0002");
        EXPECT_EQ(link->DataCount, 20);
        EXPECT_EQ(link->DataQuality, 80);
        EXPECT_EQ(Feed(parser, host, "DL00A,DLINK,0"), 1);
        EXPECT_STREQ(link->DataFormat.c_str(), "None");
        EXPECT_STREQ(link->ReferenceId.c_str(), "");
        EXPECT_EQ(link->DataAge, 99.0);
        EXPECT_EQ(link->DataCount, 0);
    }
    {
        // Topcon has no RTCM 3 letter and no reference identifier.
        GrilReplyParser parser(true);
        TestHost host;
        // A marker value: it must survive both lines below, which shows that the Topcon parser
        // leaves the field alone instead of clearing it.
        host.data.GetLink()->ReferenceId = "kept";
        EXPECT_EQ(Feed(parser, host, three), 1);
        EXPECT_STREQ(host.data.GetLink()->DataFormat.c_str(), "Unknown");
        EXPECT_STREQ(host.data.GetLink()->ReferenceId.c_str(), "kept");
        Feed(parser, host, "DL00A,DLINK,0");
        EXPECT_STREQ(host.data.GetLink()->ReferenceId.c_str(), "kept");
    }
}

TEST(GrilReplyParserTest, StatusOptionsReferenceAndMemory)
{
    GrilReplyParser parser(false);
    TestHost host;
    EXPECT_EQ(Feed(parser, host, "RE030%req%/par/pwr={ext=12.34,bat={a=7.91,b=8.05}}"), 1);
    const CGnssStatus* status = host.data.GetStatus();
    // Batteries a and b come first and the external supply last, whatever their order in the
    // reply. The voltages are rounded to one decimal, so 7.91 becomes "7.9V".
    EXPECT_STREQ(status->Power[0].c_str(), "7.9V");
    EXPECT_STREQ(status->Power[1].c_str(), "8.1V");
    EXPECT_STREQ(status->Power[2].c_str(), "12.3V");
    EXPECT_EQ(Feed(parser, host, "RE040%req%/par/rcv={id=ID77,sn=SN123,model=TRIUMPH,ver={main=\"3.6.2\",boot=1}}"), 1);
    EXPECT_STREQ(status->Sensor[0].c_str(), "SN123");
    EXPECT_STREQ(status->Sensor[1].c_str(), "TRIUMPH");
    EXPECT_STREQ(status->Sensor[2].c_str(), "3.6.2");
    EXPECT_EQ(parser.GlonassOption, 0);
    // Only the `cur` value inside the _GLO group counts. Neither the 1 of _GPS nor the `max=1`
    // beside it may switch the option on.
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/opts={_GPS={cur=1},_GLO={cur=0,max=1}}"), 1);
    EXPECT_EQ(parser.GlonassOption, 0);
    Feed(parser, host, "RE020%req%/par/opts={_GPS={cur=1},_GLO={cur=1,max=1}}");
    EXPECT_EQ(parser.GlonassOption, 1);
    EXPECT_EQ(Feed(parser, host,
                  "RE050%req%/par/pos/pd/ref/pos/geo={W84,S33d15m00.000000s,E151d30m00.000000s,+45.125}"),
        1);
    // 33 degrees and 15 minutes are 33.25, and the "S" makes the value negative.
    EXPECT_DOUBLE_EQ(host.data.GetLink()->ReferenceLatitude, -33.25);
    EXPECT_DOUBLE_EQ(host.data.GetLink()->ReferenceLongitude, 151.5);
    EXPECT_DOUBLE_EQ(host.data.GetLink()->ReferenceHeight, 45.125);
    // A receiver without a reference position sends UNDEF, which must clear the earlier values and
    // not leave the old position standing.
    Feed(parser, host, "RE050%req%/par/pos/pd/ref/pos/geo={UNDEF}");
    EXPECT_EQ(host.data.GetLink()->ReferenceLatitude, 0.0);
}

TEST(GrilReplyParserTest, FileListAndCurrentFile)
{
    GrilReplyParser parser(false);
    TestHost host;
    EXPECT_EQ(Feed(parser, host,
                  "RE060%req%/log={a.jps={2000,2024Y05M06D07h08m09s},b.jps={4096000,2024Y05M07D10h11m12s}}"),
        1);
    const CGnssFileList* files = host.data.GetFileList();
    ASSERT_EQ(files->GetCount(), 2);
    EXPECT_STREQ(files->GetAt(0)->Name.c_str(), "a.jps");
    EXPECT_EQ(files->GetAt(0)->SizeKb, 2); // 2000 bytes: divided by 1000
    // 4096000 divided by 1000; a divisor of 1024 would give 4000.
    EXPECT_EQ(files->GetAt(1)->SizeKb, 4096);
    EXPECT_EQ(files->GetAt(1)->Time, (CGnssTime { 2024, 5, 7, 10, 11, 12 }));
    // The reply gives the full path, while the list keeps the name without its folder.
    EXPECT_EQ(Feed(parser, host, "RE015%req%/cur/log=/log/b.jps"), 1);
    CString current;
    files->GetCurrentName(current);
    EXPECT_STREQ(current.c_str(), "b.jps");
}

TEST(GrilReplyParserTest, ReplyNamesAreFoundBehindManyOtherRequestMarks)
{
    // The request marks of a line are looked up once and only the first
    // few kept: a reply name standing behind more of them is still found
    // where it stands, and one that is not there is not.
    GrilReplyParser parser(false);
    TestHost host;
    // Parser and host are shared by all rounds, so each round uses a file name of its own, from
    // "0.jps" to "20.jps". A current name left by the round before could then not pass for this
    // one.
    for (int marks : { 0, 1, 7, 8, 9, 20 }) {
        SCOPED_TRACE(marks);
        std::string others;
        for (int i = 0; i < marks; ++i)
            others += "%req%/x";
        const std::string name = std::to_string(marks) + ".jps";
        CGnssFile file;
        file.Name = name.c_str();
        host.data.GetFileList()->Add(file);
        EXPECT_EQ(Feed(parser, host, "RE015" + others + "%req%/cur/log=/log/" + name), 1);
        CString current;
        host.data.GetFileList()->GetCurrentName(current);
        EXPECT_STREQ(current.c_str(), name.c_str());
        // One letter short of "/cur/log", so it must not be taken for that reply.
        EXPECT_EQ(Feed(parser, host, "RE015" + others + "%req%/cur/lo=/log/none.jps"), 0);
    }
}

TEST(GrilReplyParserTest, InternalModemSettingsFillTheRadioRecord)
{
    RadioRecord record;
    InitRadioRecord(record);
    GrilReplyParser parser(false);
    TestHost host;
    // Without a record being read, the replies are not taken.
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/modem/c/uhf/link/pwr=27"), 0);
    host.radio = &record;
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/modem/c/uhf/link/pwr=27"), 1);
    // The receiver gives dBm and the record holds milliwatts: 10 to the power of 27/10.
    EXPECT_EQ(record.Power, 501); // 501.187 mW
    EXPECT_EQ(record.PowerMin, 100);
    EXPECT_EQ(record.PowerMax, 1000);
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/modem/c/uhf/link/freq=445125000"), 1);
    EXPECT_EQ(record.CurrentFrequency, 445125000.0);
    const struct {
        const char* name;
        // "other" stands last on purpose for the check: the code must fall from 13 back to 0, so
        // an unknown name does not keep the protocol read before it.
        int code;
    } protocols[] = { { "simrx", 1 }, { "simtx", 2 }, { "trmrx", 7 }, { "trmtx", 8 }, { "tmorx", 12 },
        { "tmotx", 13 }, { "other", 0 } };
    for (const auto& p : protocols) {
        Feed(parser, host, std::string("RE020%req%/par/modem/c/uhf/link/prot=") + p.name);
        EXPECT_EQ(record.Protocol, p.code) << p.name;
    }
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/modem/c/uhf/link/protst/trm/scr=1"), 1);
    EXPECT_EQ(record.Scrambling, 1);
}

// The word after "req-" names the state being waited for. Each line is taken, but the wait ends
// with 0 only if the reported state is that one; otherwise the state is 1. "connecting" does not
// count as "connected".
TEST(GrilReplyParserTest, StatePollsAnswerOnlyInTheNamedState)
{
    const struct {
        const char* line;
        int state;
    } cases[] = {
        { "RE020%req-off%/par/modem/c/state=off", 0 },
        { "RE020%req-ready%/par/modem/c/state=off", 1 },
        { "RE020%req-ready%/par/modem/c/state=ready", 0 },
        { "RE020%req-connect%/par/modem/c/state=connect", 0 },
        { "RE020%req-detect%/par/modem/c/state=detect", 0 },
        { "RE020%req-connected%/par/net/tcpcl/state=connected", 0 },
        { "RE020%req-connected%/par/net/tcpcl/state=connecting", 1 },
        { "RE020%req-off%/par/net/tcpcl/state=off", 0 },
    };
    for (const auto& c : cases) {
        GrilReplyParser parser(false);
        TestHost host;
        EXPECT_EQ(Feed(parser, host, c.line), 1) << c.line;
        EXPECT_EQ(host.replyState, c.state) << c.line;
        // The host's GrilPublish would set the state to 0 too, so this proves that the 0 came from
        // the state comparison.
        EXPECT_EQ(host.publishes, 0);
    }
    GrilReplyParser parser(false);
    TestHost host;
    // While the modem is still on its way to "connect", the states in between are shown to the
    // user as steps, in the order they arrive.
    Feed(parser, host, "RE020%req-connect%/par/modem/c/state=detect");
    Feed(parser, host, "RE020%req-connect%/par/modem/c/state=registration in progress");
    EXPECT_EQ(host.steps, (std::vector<std::string> { "Searching for GSM modem", "Registering GSM modem" }));
    // Topcon receivers have no modem: the line is ignored.
    GrilReplyParser topcon(true);
    EXPECT_EQ(Feed(topcon, host, "RE020%req-off%/par/modem/c/state=off"), 0);
}

TEST(GrilReplyParserTest, SourcetableCompletesAtItsEnd)
{
    GrilReplyParser parser(false);
    TestHost host;
    // An entry from an earlier table, which the SOURCETABLE header must remove before new records
    // are added.
    host.data.GetSourceTable()->Add(CNtripSource());
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/net/tcpcl/ntrip/table=SOURCETABLE 200 OK"), 0);
    EXPECT_EQ(host.data.GetSourceTable()->GetCount(), 0);
    // A record returns 0 because the table is still open; only ENDSOURCETABLE ends the reply. The
    // comma inside the format details is stored as a space.
    EXPECT_EQ(Feed(parser, host,
                  "RE080%req%/par/net/tcpcl/ntrip/table=STR;MOUNT1;Sydney;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;"
                  "NET;AUS;-33.87;151.21;1;0"),
        0);
    EXPECT_EQ(Feed(parser, host, "RE020%req%/par/net/tcpcl/ntrip/table=ENDSOURCETABLE"), 1);
    ASSERT_EQ(host.data.GetSourceTable()->GetCount(), 1);
    const CNtripSource* s = host.data.GetSourceTable()->GetAt(0);
    EXPECT_STREQ(s->Mountpoint.c_str(), "MOUNT1");
    EXPECT_STREQ(s->FormatDetails.c_str(), "1004(1) 1006(10)");
    EXPECT_EQ(s->Carrier, 2);
    EXPECT_DOUBLE_EQ(s->Latitude, -33.87);
    EXPECT_EQ(s->Nmea, 1);
    // The quotes around the receiver's text are dropped and "Errors: " is put in front of it.
    Feed(parser, host, "RE020%req%/par/net/tcpcl/error=\"401 Unauthorized\"");
    EXPECT_STREQ(host.data.GetLink()->LinkStatus.c_str(), "Errors: 401 Unauthorized");
}

TEST(GrilReplyParserTest, TheTableIsTheCastersOwnWithoutARecordCutOff)
{
    GrilReplyParser parser(false);
    TestHost host;
    const std::string reply = "RE080%req%/par/net/tcpcl/ntrip/table=";
    Feed(parser, host, reply + "SOURCETABLE 200 OK");
    for (const std::string& record : ntripsample::Records())
        EXPECT_EQ(Feed(parser, host, reply + record), 0) << record;
    EXPECT_EQ(Feed(parser, host, reply + "ENDSOURCETABLE"), 1);
    ntripsample::ExpectTheWholeRecords(*host.data.GetSourceTable());
    // One record of the sample cannot be used. It is counted here, though its line returned 0 like
    // the others.
    EXPECT_EQ(host.data.GetSourceTable()->GetUnusableCount(), 1);
}

TEST(GrilReplyParserTest, DegreesFromGrilText)
{
    const struct {
        const char* text;
        double degrees;
    } cases[] = { { "N51d30m00.000000s", 51.5 }, { "S33d15m00.00000s", -33.25 }, { "W0d07m30s", -0.125 },
        { "E151o30'00\"", 151.5 }, { "N51d30m", 0.0 }, { "", 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR(GrilReplyParser::ParseDegrees(c.text), c.degrees, 1e-12) << c.text;
}

TEST(GrilReplyParserTest, BadInputNeverOverrunsOrHangs)
{
    GrilReplyParser parser(false);
    TestHost host;
    host.pending = kGrilPollPosition;
    // The fixed seed gives the same 2000 lines in each run, so a failure can be repeated. Lengths
    // run from 0 to 299 and no character is zero.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string line(random() % 300, ' ');
        for (char& c : line)
            c = static_cast<char>(random() % 255 + 1);
        Feed(parser, host, line);
    }
    // Truncated and non-numeric positions leave what they cannot read.
    host.data.GetSolution()->Latitude = 10;
    Feed(parser, host, "NP0A1,NAVPOS,1,123456.00,0,R,{8");
    EXPECT_EQ(host.data.GetSolution()->Latitude, 10.0);
    Feed(parser, host, "NP0A1,NAVPOS,1,ab,0,R,{x,y},0,north,west,high");
    EXPECT_EQ(host.data.GetSolution()->Latitude, 0.0); // an unreadable angle reads 0
    // A receiver that only ever sends lines ending in a comma.
    const std::string piece(1999, 'x');
    // Twenty lines of 2000 characters would add up to 40000 if each were joined to the last, so
    // the parser has to give up the kept text at some point.
    for (int i = 0; i < 20; ++i)
        Feed(parser, host, piece + ",");
    EXPECT_LT(parser.ReplyBuffer.size(), 10000u);
    Feed(parser, host, std::string(2000, '{'));
    Feed(parser, host, "DL00A,DLINK,40000");
    // The stated count must not drive the loop: the reading ends with the one link present, whose
    // letter "R" gives the format checked next.
    Feed(parser, host, "DL00A,DLINK,2000000000,{1@R@0001@2.0@10@0@90}"); // no hang
    EXPECT_STREQ(host.data.GetLink()->DataFormat.c_str(), "RTCM");
    Feed(parser, host, "RE0FF%req%/log={" + std::string(1990, ',') + "}");
    SUCCEED();
}

} // namespace kw_gril_reply_parser_test
using namespace kw_gril_reply_parser_test;
