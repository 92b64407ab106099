// The Trimble driver: its packets, the GSOF pages and reply packets it
// reads, and its exchanges with a scripted receiver on a pseudo-terminal.
#include "gnss/CTrimbleReceiver.h"
#include "FakeTrimble.h"
#include "ReceiverOnPortSupport.h"
#include "SerialPortTestSupport.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kw_c_trimble_receiver_test {

using trimbletest::Be;
using trimbletest::BeDouble;
using trimbletest::BeFloat;
using trimbletest::Bytes;
using trimbletest::Packet;
using trimbletest::Page;
using trimbletest::PositionRecord;

// Opens the parser to the tests: one whole packet goes in as bytes, with no port or thread, and
// the data the parser fills can be read and preset directly.
class TestTrimble : public CTrimbleReceiver {
public:
    using CTrimbleReceiver::CTrimbleReceiver;
    // The length goes along with the pointer because packets hold zero bytes, which would end a C
    // string early.
    int Parse(const Bytes& b) { return ParseMessage(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())); }
    // This is the data still being filled in. What a window would see is the published copy from
    // GetPublishedData, so a test must pick the one it means.
    CGnssData& Data() { return Working; }
};

// Pins the layout of a packet byte by byte. The length 0x11 is 17: seven bytes of block header and
// the ten of output. The checksum is the sum of all bytes from the one after STX to the last data
// byte, modulo 256: 0x64 + 0x11 + 3 + 1 + 7 + 8 + 10 + 2 + 3 = 151 = 0x97.
TEST(TrimblePacket, StopOutputForPortTwoIsTheKnownBytes)
{
    const unsigned char output[10] = { 7, 8, 10, 2, 3, 0, 0, 0, 0, 0 };
    Bytes packet = CTrimbleReceiver::BuildPacket(0x64, output, sizeof output, true);
    const Bytes expected = { 0x02, 0x00, 0x64, 0x11, 0, 0, 0, 3, 0, 1, 0, 7, 8, 0x0A, 2, 3, 0, 0, 0, 0, 0, 0x97, 0x03 };
    EXPECT_EQ(packet, expected);
    // The length is a single byte. 250 data bytes and the seven of the block header make 257,
    // above 255, so an empty packet comes back instead of a length that has wrapped round.
    Bytes big(250);
    EXPECT_TRUE(CTrimbleReceiver::BuildPacket(0x64, big.data(), big.size(), true).empty());
}

TEST(TrimblePacket, TheOccupationRecordKeepsWithinItsBytes)
{
    // The record has fixed places and is exactly 87 bytes, so the text at offset 82 has room for
    // five characters and ends on the last byte, 86.
    unsigned char record[87];
    CTrimbleReceiver::BuildOccupation("PT7", "STAKE", record);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 5), "PT7  ");
    // The name is filled up with blanks as far as byte 54; the zero in byte 55 must stay whatever
    // the name's length.
    EXPECT_EQ(record[54], ' ');
    EXPECT_EQ(record[55], 0);
    EXPECT_EQ(record[58], 0x56);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 59), 8), "PT7     ");
    EXPECT_EQ(record[67], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 82), 5), "STAKE");
    // Both texts are longer than the whole record. A copy without a limit would put 'N' into bytes
    // 55 and 58 or write past the array; byte 86 shows that the text is cut and still fills its
    // place.
    std::string longName(300, 'N'), longText(300, 'T');
    CTrimbleReceiver::BuildOccupation(longName.c_str(), longText.c_str(), record);
    EXPECT_EQ(record[55], 0);
    EXPECT_EQ(record[58], 0x56);
    EXPECT_EQ(record[86], 'T');
}

// Each test gets a new store and a new receiver, so no reply state or data passes from one test to
// the next.
class TrimbleParser : public ::testing::Test {
protected:
    // Declared before the receiver, which is given its address: it has to be built first and
    // destroyed last.
    CGnssProfileStore store;
    TestTrimble trimble { &store };
};

// The reply state tells a waiting command how it went: 0 after an ACK or a reply that was read, 1
// after a NAK. The data age follows what the receiver says of its corrections, 99 without them and
// 0 with them.
TEST_F(TrimbleParser, AckNakAndDataAge)
{
    // Preset to another value, so that the 99 below must come from the ACK.
    trimble.Data().GetLink()->DataAge = 0.0;
    EXPECT_EQ(trimble.Parse({ 0x06 }), 1);
    EXPECT_EQ(trimble.GetReplyState(), 0);
    EXPECT_DOUBLE_EQ(trimble.Data().GetLink()->DataAge, 99.0);
    EXPECT_EQ(trimble.Parse({ 0x15 }), 1);
    EXPECT_EQ(trimble.GetReplyState(), 1);

    // With no data the packet is six bytes: STX, status, type, length, checksum, ETX. The checksum
    // is therefore byte 4 and has to be worked out anew once the status byte changes: 0x40 + 0x77
    // = 0xB7.
    Bytes reply = Packet(0x77, {});
    reply[1] = 0x40; // the receiver has corrections
    reply[4] = static_cast<unsigned char>((0x40 + 0x77) & 0xFF);
    EXPECT_EQ(trimble.Parse(reply), 1);
    EXPECT_EQ(trimble.GetReplyState(), 0);
    EXPECT_DOUBLE_EQ(trimble.Data().GetLink()->DataAge, 0.0);
}

// Each case spoils one thing in an otherwise good packet, so each check of the parser is met
// alone. A dropped packet must return 0 and leave the reply state as it was, or line noise could
// end a command's wait.
TEST_F(TrimbleParser, APacketThatDisagreesWithItsBytesIsDropped)
{
    Bytes good = Packet(0x6E, Bytes { 'A', ',', 'B', ',', '3', ',', '2' });
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "checksum", good },
        { "etx", good },
        { "length", good },
        { "short", Bytes(good.begin(), good.begin() + 5) },
    };
    // The last two bytes of a packet are its checksum and its ETX, hence the second from the end
    // here and the last one below.
    cases[0].bytes[good.size() - 2] ^= 1;
    cases[1].bytes.back() = 0x04;
    // The packet has seven data bytes; a length of 9 points past its real end.
    cases[2].bytes[3] = 9;
    // Neither 0 nor 1, the values that answers set, so any change by a bad packet shows.
    trimble.SetReplyState(2);
    for (const Case& c : cases) {
        EXPECT_EQ(trimble.Parse(c.bytes), 0) << c.what;
        EXPECT_EQ(trimble.GetReplyState(), 2) << c.what;
    }
    EXPECT_EQ(trimble.Parse(good), 1);
    // The port is the last of the four fields separated by commas, the 2, not the 3 before it.
    EXPECT_EQ(trimble.GetReceiverPort(), 2);
    EXPECT_EQ(trimble.GetReplyState(), 0);
    // An unknown type refuses but keeps the command waiting.
    EXPECT_EQ(trimble.Parse(Packet(0x55, {})), 0);
    // The good packet had left 0, so this 1 comes from the unknown type; it is the same state a
    // NAK leaves.
    EXPECT_EQ(trimble.GetReplyState(), 1);
}

// One packet of each reply type with fields at fixed places. The texts have no separators, so a
// field moved by one character would change the values read after it.
TEST_F(TrimbleParser, ReplyPackets)
{
    // Two fields of eight characters and three of five. The last three are hundredths: "00250"
    // reads as 2.50, "01234" as 12.34 and "10000" as 100.00.
    Bytes id;
    for (const char* text : { "5700    ", "02201234", "00250", "01234", "10000" })
        id.insert(id.end(), text, text + strlen(text));
    EXPECT_EQ(trimble.Parse(Packet(0x07, id)), 1);
    CGnssStatus* status = trimble.Data().GetStatus();
    EXPECT_STREQ(status->Sensor[0], "5700    ");
    EXPECT_STREQ(status->Sensor[1], "02201234");
    EXPECT_STREQ(status->Sensor[2], "2.50");
    EXPECT_STREQ(status->Sensor[3], "12.34");
    EXPECT_STREQ(status->Sensor[4], "100.00");
    // Blanks around the numbers are skipped: the first field gives 12 satellites, the second the
    // 87 that is shown with a percent sign.
    EXPECT_EQ(trimble.Parse(Packet(0x09, Bytes { ' ', ' ', '1', '2', ' ', ' ', ' ', '8', '7', ' ' })), 1);
    EXPECT_EQ(trimble.Data().GetSatList()->SatellitesUsed, 12);
    EXPECT_STREQ(status->Power[0], "87%");
    // Seconds of the GPS week, then the week. Week 1505 begins on Sunday 9 November 2008, and
    // 345600 seconds are four days, which gives 13 November at midnight; no leap seconds are taken
    // off.
    Bytes time = { '3', '4', '5', '6', '0', '0', ' ', '1', '5', '0', '5' };
    EXPECT_EQ(trimble.Parse(Packet(0x15, time)), 1);
    EXPECT_EQ(trimble.Data().GetSolution()->Time, (CGnssTime { 2008, 11, 13, 0, 0, 0 }));
    Bytes memory(32, 0);
    // Index 29 of the data is byte 33 of the packet, after the four header bytes. The two bytes
    // 0x40 0x00 are 16384, high byte first, and with 25 % used, 75 % of that, 12288, is free.
    memory[29] = 0x40; // 16384 KB at offset 33
    memory[30] = 0x00;
    memory[31] = 25; // 25 % used
    EXPECT_EQ(trimble.Parse(Packet(0x4B, memory)), 1);
    EXPECT_EQ(trimble.Data().GetFileList()->MemoryTotal, 16384);
    EXPECT_EQ(trimble.Data().GetFileList()->MemoryFree, 12288);
    // A reply too short for its fields reads nothing.
    EXPECT_EQ(trimble.Parse(Packet(0x4B, Bytes(3, 0))), 0);
}

// The update notice goes once the whole transmission is read, whatever
// place the position record has in it: what a window reads at the notice
// (the satellites in use and their marks, the DOPs, the sigmas) is the
// epoch's, never the epoch before's.
TEST_F(TrimbleParser, TheNoticeShowsTheWholeTransmissionWhateverItsRecordsOrder)
{
    // An epoch: its time record counts `used`, the satellites record marks
    // the first `used` of 16 in use, the DOPs and sigmas scale with `k`.
    auto epoch = [](int used, float k, bool positionFirst) {
        // A record is its type, its length and then the data: four bytes of milliseconds, two of
        // the week and four more make the 10.
        Bytes time = { 1, 10 };
        Be(time, 345600500, 4);
        Be(time, 1505, 2);
        time.insert(time.end(), { static_cast<unsigned char>(used), 1, 7, 0 });
        // One byte for the count and eight for each of 16 satellites make the length 129.
        Bytes sats = { 14, 129, 16 };
        for (int i = 0; i < 16; ++i) {
            sats.insert(sats.end(), { static_cast<unsigned char>(i + 1), static_cast<unsigned char>(i < used ? 0x40 : 0),
                                        0, 45 });
            Be(sats, 300, 2);
            sats.insert(sats.end(), { 180, 0 });
        }
        Bytes dops = { 9, 16 };
        for (float v : { 1.8f, 0.9f, 1.5f, 0.7f })
            BeFloat(dops, v * k);
        // Nine floats take 36 bytes, while the record's length is 38. The resize to 40, type and
        // length included, adds the two missing bytes as zeros; without them the next record would
        // be read two bytes off.
        Bytes sigma = { 12, 38 };
        for (int i = 0; i < 9; ++i)
            BeFloat(sigma, 0.01f * k * static_cast<float>(i + 1));
        sigma.resize(40);
        const Bytes position = PositionRecord(52.5, -1.25, 101.5);
        // Numbered order (time, position, DOPs, sigmas, satellites), or the
        // position last as the driver asks for its records.
        Bytes records = time;
        for (const Bytes* r : positionFirst ? std::vector<const Bytes*> { &position, &dops, &sigma, &sats }
                                            : std::vector<const Bytes*> { &dops, &sigma, &sats, &position })
            records.insert(records.end(), r->begin(), r->end());
        return Page(0, 0, records);
    };
    for (bool positionFirst : { true, false }) {
        SCOPED_TRACE(positionFirst ? "records in numbered order" : "position last");
        // A new store and receiver for each order, so that the second run can't pass on data left
        // by the first.
        CGnssProfileStore otherStore;
        TestTrimble receiver(&otherStore);
        struct Epoch {
            int used;
            float k;
        };
        // Neighbouring epochs differ in both numbers, and the count falls and then rises, so any
        // value left from the epoch before fails a check.
        for (const Epoch e : { Epoch { 14, 1.0f }, Epoch { 6, 2.0f }, Epoch { 11, 1.5f } }) {
            SCOPED_TRACE(e.used);
            const int notices = receiver.GetNoticeCount();
            receiver.Parse(epoch(e.used, e.k, positionFirst));
            // Exactly one notice for a transmission, not one for each record in it.
            ASSERT_EQ(receiver.GetNoticeCount(), notices + 1);
            CGnssData shown;
            ASSERT_EQ(receiver.GetPublishedData(shown), 1);
            CGnssSatList& sats = *shown.GetSatList();
            EXPECT_EQ(sats.SatellitesUsed, e.used);
            ASSERT_EQ(sats.GetCount(), 16);
            int marked = 0;
            for (int i = 0; i < sats.GetCount(); ++i)
                marked += sats.GetAt(i)->Used;
            // The count comes from the time record and the marks from the satellites record, so
            // the two agree only when both records are from the same epoch.
            EXPECT_EQ(marked, e.used);
            EXPECT_FLOAT_EQ(static_cast<float>(sats.Hdop), 0.9f * e.k);
            EXPECT_FLOAT_EQ(static_cast<float>(shown.GetSolution()->SigmaLatitude), 0.02f * e.k);
            EXPECT_EQ(shown.GetSolution()->Type, 32768);
        }
    }
}

TEST_F(TrimbleParser, GsofPagesGiveTheSolution)
{
    store.GetProfile().AntennaHeight = 0;
    // Asked of the store rather than taken as zero, because the expected height below is the
    // position record's height less this value.
    const double antenna = store.GetAntennaHeight(1);
    Bytes time = trimbletest::TimeRecord();
    Bytes sats = { 14, 129, 16 };
    for (int i = 0; i < 16; ++i) {
        // The elevation is a signed byte: -5 is sent as 251 and must come back as -5. Every second
        // satellite is marked used, eight in all, while the time record counts 14, so the count
        // below can't come from the marks.
        sats.insert(sats.end(), { static_cast<unsigned char>(i + 1), static_cast<unsigned char>(i % 2 ? 0x40 : 0), 0,
                                    static_cast<unsigned char>(static_cast<signed char>(i == 3 ? -5 : 45)) });
        Be(sats, 300, 2);
        sats.insert(sats.end(), { 180, 0 });
    }
    Bytes dops = { 9, 16 };
    for (float v : { 1.8f, 0.9f, 1.5f, 0.7f })
        BeFloat(dops, v);
    Bytes sigma = { 12, 38 };
    for (int i = 0; i < 9; ++i)
        BeFloat(sigma, 0.01f * static_cast<float>(i + 1));
    sigma.resize(40);
    // One flag byte and three floats make the length 13. The second float is the direction in
    // radians, so a quarter turn must read as a course of 90 degrees.
    Bytes velocity = { 8, 13, 0 };
    BeFloat(velocity, 2.5f);
    BeFloat(velocity, static_cast<float>(M_PI / 2));
    BeFloat(velocity, 0.0f);
    Bytes records = time;
    records.insert(records.end(), sats.begin(), sats.end());
    records.insert(records.end(), dops.begin(), dops.end());
    records.insert(records.end(), sigma.begin(), sigma.end());
    records.insert(records.end(), velocity.begin(), velocity.end());
    Bytes position = PositionRecord(52.5, -1.25, 101.5);
    records.insert(records.end(), position.begin(), position.end());

    // Two pages: nothing is read until the last.
    const size_t half = 120;
    // The cut at 120 bytes falls inside the satellites record, which is why pages must be joined
    // before their records are read. Page takes the page's number and that of the last page, both
    // counted from 0.
    EXPECT_EQ(trimble.Parse(Page(0, 1, Bytes(records.begin(), records.begin() + half))), 0);
    EXPECT_EQ(trimble.Data().GetSatList()->GetCount(), 0);
    // The return value is 0 even though the transmission is complete and read: streamed pages
    // answer no command, so they must not pass for a reply. The result is checked through the
    // published data.
    EXPECT_EQ(trimble.Parse(Page(1, 1, Bytes(records.begin() + half, records.end()))), 0);
    CGnssData data;
    ASSERT_EQ(trimble.GetPublishedData(data), 1);
    CGnssSolution* s = data.GetSolution();
    EXPECT_EQ(s->Type, 32768);
    EXPECT_EQ(data.GetSatList()->SatellitesUsed, 14);
    EXPECT_EQ(s->Time, (CGnssTime { 2008, 11, 13, 0, 0, 0 }));
    ASSERT_EQ(data.GetSatList()->GetCount(), 16);
    EXPECT_EQ(data.GetSatList()->GetAt(3)->Elevation, -5);
    EXPECT_EQ(data.GetSatList()->GetAt(1)->Used, 1);
    // The strength is sent in quarters: 180 gives 45.0.
    EXPECT_DOUBLE_EQ(data.GetSatList()->GetAt(0)->Snr, 45.0);
    EXPECT_FLOAT_EQ(static_cast<float>(data.GetSatList()->Hdop), 0.9f);
    EXPECT_FLOAT_EQ(static_cast<float>(s->SigmaLatitude), 0.02f);
    EXPECT_FLOAT_EQ(static_cast<float>(s->SigmaLongitude), 0.03f);
    EXPECT_FLOAT_EQ(static_cast<float>(s->SigmaHeight), 0.05f);
    EXPECT_NEAR(s->Course, 90.0, 1e-4);
    EXPECT_NEAR(s->Latitude, 52.5, 1e-12);
    EXPECT_NEAR(s->Longitude, -1.25, 1e-12);
    // The record's height less the antenna height, so the solution is for the point below the
    // antenna.
    EXPECT_DOUBLE_EQ(s->Height, 101.5 - antenna);

    // No position flag: no solution, no satellites used.
    time[9] = 0;
    EXPECT_EQ(trimble.Parse(Page(0, 0, time)), 0);
    EXPECT_EQ(trimble.Data().GetSolution()->Type, 2);
    // The record's own count byte is unchanged; the missing position flag alone makes the count
    // zero.
    EXPECT_EQ(trimble.Data().GetSatList()->SatellitesUsed, 0);
}

TEST_F(TrimbleParser, LengthsAreNeverTrusted)
{
    // A record longer than the collected bytes ends the reading there.
    Bytes records = PositionRecord(10, 20, 30);
    // Claims 200 data bytes but brings one. The position record before it is complete and must
    // still count.
    Bytes liar = { 14, 200, 30 };
    records.insert(records.end(), liar.begin(), liar.end());
    trimble.Parse(Page(0, 0, records));
    EXPECT_NEAR(trimble.Data().GetSolution()->Latitude, 10, 1e-9);
    // A satellite count beyond its record's length reads what fits.
    Bytes sats = { 14, 9, 200, 1, 0x40, 0, 45, 0, 10, 160, 0 };
    // A length of 9 holds the count byte and one satellite of eight bytes, whatever the count of
    // 200 says.
    trimble.Parse(Page(0, 0, sats));
    EXPECT_EQ(trimble.Data().GetSatList()->GetCount(), 1);
    // Pages that would overrun the buffer: the transmission is dropped.
    Bytes filler(240, 0);
    // An unknown type whose length of 238 fills the 240 bytes exactly, so each page is well formed
    // and nothing but the total, 2160 bytes in nine pages, is too much.
    filler[0] = 99;
    filler[1] = 238;
    for (int page = 0; page < 9; ++page)
        trimble.Parse(Page(page, 9, filler));
    // The last page carries a sound position. It belongs to the dropped transmission, so the
    // latitude must stay at 10.
    trimble.Parse(Page(9, 9, PositionRecord(1, 2, 3)));
    EXPECT_NEAR(trimble.Data().GetSolution()->Latitude, 10, 1e-9);
    // The next transmission is read again.
    trimble.Parse(Page(0, 0, PositionRecord(1, 2, 3)));
    EXPECT_NEAR(trimble.Data().GetSolution()->Latitude, 1, 1e-9);
}

// One entry of a file-list page.
Bytes FileEntry(const char* name, int current, uint32_t size, uint32_t seconds)
{
    // Every entry takes 31 bytes, by which the parser steps through a page. Bytes not set here
    // stay zero.
    Bytes e(31, 0);
    e[0] = static_cast<unsigned char>(current);
    // Exactly 12 characters without an ending zero: a shorter name would make this read past its
    // end.
    memcpy(&e[1], name, 12);
    for (int i = 0; i < 4; ++i) {
        // High byte first: 2500 is sent as 0, 0, 9, 196.
        e[15 + i] = static_cast<unsigned char>(size >> (24 - 8 * i));
        e[19 + i] = static_cast<unsigned char>(seconds >> (24 - 8 * i));
    }
    return e;
}

// The list is collected over several packets. Parse returns 0 while more pages are to come and 1
// with the last, which is what ends the command's wait.
TEST_F(TrimbleParser, FileListPages)
{
    auto entry = FileEntry;
    // The first byte of a page says whether more follow: 0x80 here, 0 on the last page.
    Bytes first = { 0x80 };
    for (const Bytes& e : { entry("SITE0010A.T0", 0, 2500, 86400), entry("SITE00100D00", 0, 1, 1) })
        first.insert(first.end(), e.begin(), e.end());
    EXPECT_EQ(trimble.Parse(Packet(0x9D, first)), 0);
    Bytes last = { 0x00 };
    Bytes e = entry("SITE0011A.T0", 1, 999, 0);
    last.insert(last.end(), e.begin(), e.end());
    EXPECT_EQ(trimble.Parse(Packet(0x9D, last)), 1);
    CGnssFileList* files = trimble.Data().GetFileList();
    // Three entries were sent; SITE00100D00 is left out of the list.
    ASSERT_EQ(files->GetCount(), 2);
    EXPECT_STREQ(files->GetAt(0)->Name, "SITE0010A.T0");
    // Sizes are cut to whole KB, not rounded up: 2500 bytes show as 2, and the 999 of the other
    // file as 0.
    EXPECT_EQ(files->GetAt(0)->SizeKb, 2);
    // The time is in seconds from 6 January 1980, so 86400, one day, is the 7th.
    EXPECT_EQ(files->GetAt(0)->Time, (CGnssTime { 1980, 1, 7, 0, 0, 0 }));
    EXPECT_EQ(files->GetAt(1)->Current, 1);
    EXPECT_EQ(files->GetAt(1)->SizeKb, 0);
}

// ---- the driver against a scripted receiver --------------------------------------

class TrimbleOnPort : public ::testing::Test {
protected:
    // Opens the port directly instead of through Connect, so a test can try one exchange without
    // the whole start-up. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(serialtest::OpenDriverOn(receiver, port, fake, 38400, 8));
        // Reads end at ETX, a packet's last byte. The value 3 can also stand inside a packet, so
        // the end of a read alone doesn't prove the end of a packet.
        port.SetTerminators("\x03");
    }
    void TearDown() override
    {
        // The poll stops before the port closes under it, and the monitor has ended before the
        // members are destroyed.
        receiver.StopStatusPoll();
        port.Close();
        receiver.StopMonitor();
    }
    static std::string Str(const Bytes& b) { return trimbletest::Str(b); }

    FakeSerialDevice fake;
    CGnssProfileStore store;
    CTrimbleReceiver receiver { &store };
    CGPSSerial port;
};

// Identify has to come first: StopOutput puts the port number learned there into its packet, as
// the fourth byte of the output block.
TEST_F(TrimbleOnPort, IdentifyLearnsThePortAndOutputUsesIt)
{
    trimbletest::AnswerAsAReceiver(fake, 2);
    EXPECT_EQ(receiver.Identify(), 1);
    EXPECT_EQ(receiver.GetReceiverPort(), 2);
    EXPECT_EQ(receiver.StopOutput(), 1);
    const unsigned char output[10] = { 7, 8, 10, 2, 3, 0, 0, 0, 0, 0 };
    Bytes stop = CTrimbleReceiver::BuildPacket(0x64, output, sizeof output, true);
    EXPECT_NE(fake.Received().find(Str(stop)), std::string::npos);
}

TEST_F(TrimbleOnPort, TheCorrectionPortsLineSettings)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionMode = 4;
    p.CorrectionBaud = 9600;
    p.CorrectionPort = 1;
    // The length is given because the prefix holds a zero byte, at which a plain literal would
    // end. Every packet of type 0x64 gets an ACK.
    fake.Answer(std::string("\x02\x00\x64", 3), "\x06");
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // Baud 9600 is code 0 in the port's line settings.
    const unsigned char line[8] = { 2, 6, 1, 0, 0, 0, 0, 0x72 };
    EXPECT_NE(fake.Received().find(Str(CTrimbleReceiver::BuildPacket(0x64, line, sizeof line, true))), std::string::npos);
    EXPECT_EQ(receiver.IsLinkConfigured(), 1);
}

TEST_F(TrimbleOnPort, ALinkTheReceiverRefusesIsNotReportedAsSet)
{
    store.GetProfile().CorrectionMode = 4;
    // The same prefix as for a link that succeeds, but answered with a NAK.
    fake.Answer(std::string("\x02\x00\x64", 3), "\x15");
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    // A NAK ends a packet's tries at once: each application file went once.
    const unsigned char line[8] = { 2, 6, 0, 0, 0, 0, 0, 0x72 };
    const std::string settings = Str(CTrimbleReceiver::BuildPacket(0x64, line, sizeof line, true));
    const std::string all = fake.Received();
    // The first and the last place found are the same when there is no second copy.
    EXPECT_EQ(all.find(settings), all.rfind(settings));
}

// ---- the whole connection through the driver base --------------------------------

TEST_F(TrimbleOnPort, ConnectsStreamsGsofPagesListsAndDeletesFiles)
{
    // SetUp has opened the port already; Connect is to open it itself from the profile, which is
    // pointed at the fake next.
    port.Close();
    serialtest::PointProfileAt(store, fake, 38400);
    store.GetProfile().AntennaHeight = 0;
    const double antenna = store.GetAntennaHeight(1);
    trimbletest::AnswerAsAReceiver(fake, 3);
    ASSERT_EQ(receiver.Connect(), 1) << static_cast<const char*>(receiver.GetErrorText());
    EXPECT_EQ(receiver.GetReceiverPort(), 3);
    // The output of the nine records goes to the port the receiver named.
    const unsigned char first[10] = { 7, 8, 10, 3, 3, 0, 0, 0, 0, 0 };
    const std::string all = fake.Received();
    // The output block with 3 as its fourth byte, so Connect has used the port from the receiver's
    // answer. The search is for the block alone, whatever header is around it.
    EXPECT_NE(all.find(std::string(reinterpret_cast<const char*>(first), sizeof first)), std::string::npos);

    // The receiver streams its pages: position on the second page only.
    const Bytes time = trimbletest::TimeRecord();
    // Both pages go out in one write, so the reader has to part them. They are read on another
    // thread, hence the wait for published data.
    fake.Send(Str(Page(0, 1, time)) + Str(Page(1, 1, PositionRecord(52.5, -1.25, 101.5))));
    EXPECT_TRUE(serialtest::WaitForPublished(receiver, [](CGnssData& d) { return d.GetSolution()->Type == 32768; }));
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, 52.5, 1e-12);
    EXPECT_NEAR(data.GetSolution()->Longitude, -1.25, 1e-12);
    EXPECT_DOUBLE_EQ(data.GetSolution()->Height, 101.5 - antenna);
    EXPECT_EQ(data.GetSolution()->Time, (CGnssTime { 2008, 11, 13, 0, 0, 0 }));

    // The file list comes in two pages; "*" deletes every file listed.
    Bytes page0 = { 0x80 };
    Bytes e = FileEntry("SITE0010A.T0", 0, 2500, 86400);
    page0.insert(page0.end(), e.begin(), e.end());
    Bytes page1 = { 0x00 };
    e = FileEntry("SITE0011A.T0", 1, 999, 0);
    page1.insert(page1.end(), e.begin(), e.end());
    // One command is answered by two packets; the query must go on reading after the first, whose
    // 0x80 says that more follow.
    fake.Answer(std::string("\x02\x00\x9c", 3), Str(Packet(0x9D, page0)) + Str(Packet(0x9D, page1)));
    fake.Answer(std::string("\x02\x00\xa0", 3), "\x06");
    ASSERT_EQ(receiver.QueryFileList(), 1);
    char name[100];
    EXPECT_EQ(receiver.QueryLogFileName(name), 1);
    // The file sent with its current byte set is the one being logged.
    EXPECT_STREQ(name, "SITE0011A.T0");
    EXPECT_EQ(receiver.DeleteFiles("*", 0), 1);
    for (const char* file : { "SITE0010A.T0", "SITE0011A.T0" })
        EXPECT_NE(fake.Received().find(Str(CTrimbleReceiver::BuildPacket(0xA0,
                      reinterpret_cast<const unsigned char*>(file), 12, false))),
            std::string::npos)
            << file;

    // Unplugged during a delete: the delete fails without waiting out its
    // time-outs (two files, three tries each: 30 s of them); only the
    // pauses between a packet's tries remain.
    const auto started = std::chrono::steady_clock::now();
    fake.HangUp();
    EXPECT_EQ(receiver.DeleteFiles("*", 0), 0);
    // Without the early end the six tries would take five seconds each. Ten seconds leaves room
    // for the pauses and is still far below those 30.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Sends damaged input first and a good page last, so it shows both that no false position is taken
// and that the reader finds its way back afterwards.
TEST_F(TrimbleOnPort, NoiseBadPacketsAndSplitPagesThroughThePort)
{
    const Bytes time = trimbletest::TimeRecord();
    Bytes records = time;
    const Bytes position = PositionRecord(52.5, -1.25, 101.5);
    records.insert(records.end(), position.begin(), position.end());
    const std::string good = Str(Page(0, 0, records));
    // A wrong checksum, length or ETX, and a record running past its page,
    // each with a position the receiver must not take.
    Bytes wrong = Page(0, 0, records);
    // Three copies of the same good packet, each then damaged in one place.
    std::string checksum = Str(wrong), length = checksum, etx = checksum;
    checksum[checksum.size() - 2] ^= 1;
    length[3] = static_cast<char>(length[3] + 7);
    etx.back() = 0x04;
    Bytes overrun = time;
    // The record's length of 200 runs past the page, but a real position follows it. The packet
    // around it has a right checksum, so the check on the record's length is what must stop it.
    overrun.insert(overrun.end(), { 2, 200 });
    overrun.insert(overrun.end(), position.begin() + 2, position.end());
    fake.Send(serialtest::RandomBytes(3000, 5));
    // The leading ETX closes whatever the random bytes left unfinished, so that the first damaged
    // packet is met from its start.
    fake.Send(std::string(1, '\x03') + checksum + length + etx + "\x03" + Str(Page(0, 0, overrun)));
    // A long run of start bytes with no packet in it, which the reader must get through without
    // losing the later page.
    fake.Send(std::string(2100, '\x02') + "\x03");
    ASSERT_TRUE(fake.WaitUntilTaken(5000));
    // That nothing was taken can't be waited for as an event, so the reader gets a fixed time to
    // work through the bytes it has received.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_NE(data.GetSolution()->Type, 32768);
    EXPECT_EQ(data.GetSolution()->Latitude, 0.0);

    // The cuts fall after the start byte, after the four header bytes, within the data and just
    // before the ETX, the places where a reader could take a part for the whole.
    serialtest::SendInPieces(fake, good, { 1, 4, 17, good.size() - 1 });
    EXPECT_TRUE(serialtest::WaitForPublished(receiver, [](CGnssData& d) { return d.GetSolution()->Type == 32768; }));
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, 52.5, 1e-12);
}

} // namespace kw_c_trimble_receiver_test
using namespace kw_c_trimble_receiver_test;
