// The Altus APS-3 driver: its parser on SBF blocks and text, and its
// commands against a scripted receiver on a pseudo-terminal.
#include "DriverProbe.h"
#include "FakeAltus.h"
#include "MultiGnssEpoch.h"
#include "gnss/CAltusReceiver.h"
#include "gnss/SbfBlock.h"
#include "NmeaTestSupport.h"
#include "NtripTableSample.h"
#include "ReceiverOnPortSupport.h"
#include "SbfTestBlock.h"
#include "SerialPortTestSupport.h"
#include "gnssui/CGnssProfileStore.h"

#include "platform/base/tests/TestFiles.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kw_c_altus_receiver_test {

// A driver whose pending command the test sets, as the send service does.
using TestAltus = DriverProbe<CAltusReceiver>;

using sbftest::BitwiseCrc;
using sbftest::Block;

// The value put into a float or double field to mark it as having no value. The driver has to
// recognise it and store a fallback, never the number itself.
constexpr double kDoNotUse = -2e10;
using altustest::EndOfPvt;
using altustest::Pvt;

TEST(SbfBlockTest, TheCrcIsCcittFromZero)
{
    // The CRC-16/XMODEM check value, which Python's binascii.crc_hqx(b"123456789", 0) gives.
    const char* check = "123456789";
    // The length is given as 9 so that the string's terminating zero stays out of the sum.
    EXPECT_EQ(SbfCrc(reinterpret_cast<const unsigned char*>(check), 9), 0x31C3);
    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(SbfCrc(all, 256), 0x7E55); // binascii.crc_hqx(bytes(range(256)), 0)
    // Every length, so that the four-byte steps and the tail agree.
    unsigned seed = 11;
    // The bytes come from a fixed seed, so a length that fails will fail again on the next run
    // with the same data.
    unsigned char random[300];
    for (unsigned char& b : random) {
        // Unsigned arithmetic wraps at 32 bits by definition, which is what this generator needs.
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after a short
        // cycle.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    // The loop starts at 0 and includes the full 300, so the empty input and the whole buffer are
    // compared as well.
    for (size_t n = 0; n <= sizeof random; ++n)
        ASSERT_EQ(SbfCrc(random, n), BitwiseCrc(random, n)) << n;
}

TEST(SbfBlockTest, ABlockIsValidOnlyWhenSyncLengthAndCrcAgree)
{
    std::string good = Pvt(4, 52, 13, 100).Bytes();
    // The block points into the string and copies nothing, so it may be used only while the string
    // lives. Here it is gone before the lambda returns.
    auto valid = [](const std::string& bytes) {
        SbfBlock block;
        block.data = reinterpret_cast<const unsigned char*>(bytes.data());
        block.size = bytes.size();
        return block.IsValid();
    };
    EXPECT_TRUE(valid(good));
    std::string flipped = good;
    // Byte 20 lies behind the 8-byte header. Sync and length stay right, and only the CRC can tell
    // the change.
    flipped[20] ^= 1;
    EXPECT_FALSE(valid(flipped));
    EXPECT_FALSE(valid(good.substr(0, 90))); // shorter than its length field
    // The length field at offset 6 claims 65535 bytes while the block holds 96. The check has to
    // compare the claim with the size given before it sums that many bytes.
    std::string longer = Block(4007, 96).U2(6, 65535).Bytes();
    EXPECT_FALSE(valid(longer));
    // Seven bytes end in the middle of the length field at offsets 6 and 7, so the size must be
    // tested before the length is read.
    EXPECT_FALSE(valid(good.substr(0, 7)));
}

class AltusParser : public ::testing::Test {
protected:
    // Declared before the driver, which keeps a pointer to it; members are destroyed in reverse,
    // so the store also outlives the driver.
    CGnssProfileStore store;
    TestAltus altus { &store };
    CGnssData published;
    // Ends the epoch and fetches the result. What a PVT block stored is looked at in the published
    // copy, which the end-of-PVT block brings up to date. A failed ASSERT in here leaves only this
    // helper, and the test itself goes on.
    void Publish()
    {
        altus.Parse(EndOfPvt());
        ASSERT_EQ(altus.GetPublishedData(published), 1);
    }
};

TEST_F(AltusParser, PvtGeodeticGivesTypePositionSpeedCourseAndAge)
{
    struct Case {
        int mode;
        // The mapping is not one to one: modes 1 and 3 both give 8, and modes 0 and 7 both give 2.
        // 0x84 is mode 4 with the top bit set and must give the same 32768 as plain 4, so the
        // upper bit may not take part in the choice.
        int type;
    } cases[] = { { 0, 2 }, { 1, 8 }, { 3, 8 }, { 2, 32 }, { 4, 32768 }, { 5, 2048 }, { 6, 64 }, { 7, 2 }, { 0x84, 32768 } };
    for (const Case& c : cases) {
        EXPECT_EQ(altus.Parse(Pvt(c.mode, 52.5, -1.25, 101.5).Bytes()), 0) << c.mode;
        Publish();
        CGnssSolution* s = published.GetSolution();
        EXPECT_EQ(s->Type, c.type) << c.mode;
        // Mode 0 (no solution) still stores the position as sent.
        EXPECT_NEAR(s->Latitude, 52.5, 1e-9);
        EXPECT_NEAR(s->Longitude, -1.25, 1e-9);
        EXPECT_DOUBLE_EQ(s->Height, 101.5);
    }
    // Every case sent the same motion fields, so checking them once after the last case is enough.
    CGnssSolution* s = published.GetSolution();
    EXPECT_DOUBLE_EQ(s->Speed, 5.0);
    EXPECT_DOUBLE_EQ(s->Course, 123.5);
    EXPECT_DOUBLE_EQ(published.GetLink()->DataAge, 1.5);
    EXPECT_EQ(s->HeightReduced, 1);
    // Week 1505, 345600.5 s: Thursday 2008-11-13 00:00:00 (fractions dropped).
    EXPECT_EQ(s->Time, (CGnssTime { 2008, 11, 13, 0, 0, 0 }));
    EXPECT_NEAR(altus.GetLastPosition()[0], 52.5, 1e-9);

    Block unknown = Pvt(4, 52.5, -1.25, 101.5);
    // Each unknown field has its own fallback: the course becomes 0, the age 99 and the speed -99.
    // The age must not fall back to 0, which would read as a perfectly fresh correction.
    unknown.F4(56, static_cast<float>(kDoNotUse)).U2(78, 65535).F4(44, static_cast<float>(kDoNotUse));
    altus.Parse(unknown.Bytes());
    Publish();
    EXPECT_DOUBLE_EQ(published.GetSolution()->Course, 0.0);
    EXPECT_DOUBLE_EQ(published.GetLink()->DataAge, 99.0);
    EXPECT_DOUBLE_EQ(published.GetSolution()->Speed, -99.0);
}

TEST_F(AltusParser, ABlockThatFailsItsCrcOrIsCutShortChangesNothing)
{
    // A good block at latitude 10 comes first. The rejected blocks below carry latitude 52, so any
    // of them getting through would show.
    altus.Parse(Pvt(4, 10, 20, 30).Bytes());
    Publish();
    std::string bad = Pvt(4, 52, 13, 100).Bytes();
    // The flipped bit is in the latitude, whose eight bytes start at offset 16. The length is
    // still right, and only the CRC speaks against the block.
    bad[17] ^= 0x40;
    altus.Parse(bad);
    altus.Parse(Pvt(4, 52, 13, 100).Bytes().substr(0, 60));
    // The end-of-PVT block is accepted and publishes again, but with the position that was stored
    // before.
    Publish();
    EXPECT_NEAR(published.GetSolution()->Latitude, 10, 1e-9);
    // A block too short for its fields, with a correct CRC, is ignored too.
    altus.Parse(Block(4007, 40).Bytes());
    // The 40-byte block is whole and its CRC is right, but the fields the driver reads reach past
    // its end, such as the one at offset 56. The size needed for the fields is therefore a test of
    // its own.
    Publish();
    EXPECT_NEAR(published.GetSolution()->Latitude, 10, 1e-9);
}

TEST_F(AltusParser, CovariancesBaselineAndDops)
{
    Block cov(5906, 32);
    // The block carries variances and the solution holds their square roots: 0.0004 gives 0.02 and
    // 0.0009 gives 0.03. An unknown variance gives 0, not the root of a negative number.
    cov.F4(16, 0.0004f).F4(20, 0.0009f).F4(24, static_cast<float>(kDoNotUse));
    altus.Parse(cov.Bytes());
    Block cart(4044, 100);
    cart.F8(40, 1000.5).F8(48, -200.25).F8(56, 30.0);
    // The six values 0.5 to 3.0 are all different, so two of them swapped in the matrix would be
    // noticed. They arrive as XX, YY, ZZ, XY, XZ, YZ, which puts 2.0 and 2.5 beside the 0.5 in the
    // first row.
    for (int i = 0; i < 6; ++i)
        cart.F4(64 + 4 * i, 0.5f * (i + 1));
    // The DOPs are sent in hundredths: 180 is a PDOP of 1.8 and 95 an HDOP of 0.95.
    cart.U2(88, 180).U2(90, 95).U2(92, 150).U1(98, 14);
    altus.Parse(cart.Bytes());
    Publish();
    CGnssSolution* s = published.GetSolution();
    // The tolerance allows for the variances having been sent as 4-byte floats.
    EXPECT_NEAR(s->SigmaLatitude, 0.02, 1e-6);
    EXPECT_NEAR(s->SigmaLongitude, 0.03, 1e-6);
    EXPECT_DOUBLE_EQ(s->SigmaHeight, 0.0);
    EXPECT_DOUBLE_EQ(s->Baseline[0], 1000.5);
    EXPECT_DOUBLE_EQ(s->Baseline[1], -200.25);
    // XX, YY, ZZ on the diagonal; XY, XZ, YZ above it; below it untouched.
    const double expected[9] = { 0.5, 2.0, 2.5, 0, 1.0, 3.0, 0, 0, 1.5 };
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(s->VectorMatrix[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(published.GetSatList()->Pdop, 1.8);
    EXPECT_DOUBLE_EQ(published.GetSatList()->Hdop, 0.95);
    EXPECT_EQ(published.GetSatList()->SatellitesUsed, 14);

    // No baseline: the nine values are 0, the DOPs still stored.
    cart.F8(40, kDoNotUse).U1(98, 255).U2(88, 250);
    // Only the first baseline component is marked unknown, the other two and the six covariances
    // still hold their old numbers. One unknown component must clear the whole vector and its
    // matrix. A satellite count of 255 likewise means none and becomes 0.
    altus.Parse(cart.Bytes());
    Publish();
    // `s` was taken before this second epoch. It points into `published`, which is filled again in
    // place, so it shows the new values.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(s->Baseline[i], 0.0);
    for (double v : s->VectorMatrix)
        EXPECT_DOUBLE_EQ(v, 0.0);
    EXPECT_DOUBLE_EQ(published.GetSatList()->Pdop, 2.5);
    EXPECT_EQ(published.GetSatList()->SatellitesUsed, 0);
}

TEST_F(AltusParser, SatelliteBlocksAreReadOnlyWithinTheBlock)
{
    Block view(4012, 16 + 3 * 8);
    // Each row is the satellite number, the azimuth and the elevation, both angles in hundredths
    // of a degree. 12345 becomes 123 and 8999 becomes 89: the fraction is cut off, not rounded.
    const int sats[3][3] = { { 5, 12345, -250 }, { 40, 9000, 4599 }, { 120, 35999, 8999 } };
    // The elevation is signed but written through an unsigned field. Going through int16_t keeps
    // its bit pattern, so -250 is sent as 65286 and has to be read back as negative.
    for (int i = 0; i < 3; ++i)
        view.U1(16 + 8 * i, static_cast<uint8_t>(sats[i][0]))
            .U2(18 + 8 * i, static_cast<uint16_t>(sats[i][1]))
            .U2(20 + 8 * i, static_cast<uint16_t>(static_cast<int16_t>(sats[i][2])));
    // Offset 14 holds the number of sub-blocks and offset 15 the length of one. Both come from the
    // receiver and must be checked against the block before the loop over the satellites.
    view.U1(14, 3).U1(15, 8);
    altus.Parse(view.Bytes());
    Publish();
    CGnssSatList* list = published.GetSatList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetAt(0)->Azimuth, 123);
    EXPECT_EQ(list->GetAt(0)->Elevation, -2); // towards 0
    EXPECT_EQ(list->GetAt(1)->Prn, 40);
    EXPECT_EQ(list->GetAt(2)->Elevation, 89);

    // N x L past the block's end: the block is ignored, the list kept.
    view.U1(14, 4);
    // Four sub-blocks of 8 bytes would end at 16 + 32 = 48, past the 40 bytes of the block.
    altus.Parse(view.Bytes());
    view.U1(14, 3).U1(15, 4); // sub-blocks too short for their fields
    // Three times 4 bytes fits into the block, so the test against the block's end passes. The
    // sub-block length needs its own lower limit, or the elevation would be read from the next
    // satellite.
    altus.Parse(view.Bytes());
    Publish();
    EXPECT_EQ(published.GetSatList()->GetCount(), 3);

    Block used(4008, 16 + 4 * 2);
    // The satellite numbers sit 2 bytes apart, at offsets 16, 18, 20 and 22.
    used.U1(14, 4).U1(15, 2).U1(16, 5).U1(18, 62).U1(20, 40).U1(22, 7);
    altus.Parse(used.Bytes());
    EXPECT_EQ(altus.GetUsedCount(), 4);
    EXPECT_EQ(altus.GetUsedPrn(0), 5);
    // Number 62 is stored as 0 but keeps its place, so the count stays 4 and the satellites after
    // it keep their index.
    EXPECT_EQ(altus.GetUsedPrn(1), 0);
    EXPECT_EQ(altus.GetUsedPrn(3), 7);
    // 200 entries of 2 bytes would need 400 bytes and the block has 8 for them. The earlier list
    // of four must survive.
    used.U1(14, 200);
    altus.Parse(used.Bytes());
    EXPECT_EQ(altus.GetUsedCount(), 4);
}

TEST_F(AltusParser, CorrectionsAndTheReferenceStation)
{
    // Four blocks arrive, and each one counts, also the one with the unlisted mode 9. Mode 1 is
    // the last that names a format.
    for (int mode : { 2, 0, 1, 9 })
        altus.Parse(Block(5919, 16).U1(14, static_cast<uint8_t>(mode)).Bytes());
    Publish();
    EXPECT_EQ(published.GetLink()->DataCount, 4);
    EXPECT_EQ(altus.GetCorrectionCount(), 4);
    EXPECT_STREQ(published.GetLink()->DataFormat, "CMR"); // mode 9 leaves it

    // ECEF of 52 N 13 E 100 m by PROJ: echo "52 13 100" | cs2cs EPSG:4979 EPSG:4978
    Block base(5949, 48);
    // The byte at offset 17 selects the format, 8 for RTCM3 and 4 for CMR. The format was CMR
    // until now, so the change proves that this block sets it too.
    base.U2(14, 1234).U1(17, 8).F8(20, 3834167.6731).F8(28, 885187.3551).F8(36, 5002882.1466);
    altus.Parse(base.Bytes());
    Publish();
    CGnssLink* link = published.GetLink();
    EXPECT_STREQ(link->ReferenceId, "1234");
    EXPECT_STREQ(link->DataFormat, "RTCM3");
    // 1e-8 degree is about a millimetre on the ground, which matches the tolerance used for the
    // height.
    EXPECT_NEAR(link->ReferenceLatitude, 52.0, 1e-8);
    EXPECT_NEAR(link->ReferenceLongitude, 13.0, 1e-8);
    EXPECT_NEAR(link->ReferenceHeight, 100.0, 1e-3);

    // The Earth's centre is no position. Converting it would give a height thousands of kilometres
    // below the ground, so the reference is expected at 0, and the earlier 52 N must not remain.
    base.F8(20, 0).F8(28, 0).F8(36, 0).U1(17, 4);
    altus.Parse(base.Bytes());
    Publish();
    EXPECT_DOUBLE_EQ(published.GetLink()->ReferenceLatitude, 0.0);
    EXPECT_DOUBLE_EQ(published.GetLink()->ReferenceHeight, 0.0);
    EXPECT_STREQ(published.GetLink()->DataFormat, "CMR");
}

TEST_F(AltusParser, ReceiverSetupFillsTheSensorTexts)
{
    Block setup(5902, 224);
    // The texts start 20 bytes apart. The third fills its 20 bytes completely and so has no
    // terminating zero of its own; the reader has to stop at the field's width.
    setup.Text(156, "3011234").Text(176, "APS-3").Text(196, "01234567890123456789");
    altus.Parse(setup.Bytes());
    Publish();
    // The order of the sensor texts differs from the order in the block: the text at 176 comes
    // first, then the one at 196, then the one at 156.
    EXPECT_STREQ(published.GetStatus()->Sensor[0], "APS-3");
    EXPECT_STREQ(published.GetStatus()->Sensor[1], "01234567890123456789");
    EXPECT_STREQ(published.GetStatus()->Sensor[2], "3011234");
}

TEST_F(AltusParser, APromptEndsTheReplyWithItsHeadersVerdict)
{
    // Before any header the prompt fails the command.
    EXPECT_EQ(altus.Parse("COM3>"), 1);
    // State 2 means that no verdict has come yet, 0 is success and 1 is a refusal. The tests below
    // set it back to 2 before a reply so that an old verdict cannot pass for a new one.
    EXPECT_EQ(altus.GetReplyState(), 2);
    altus.Parse("$R: setPVTMode, Rover, all");
    // A body line returns 0: the reply is not over, although its header has already said how it
    // went.
    EXPECT_EQ(altus.Parse("  PVTMode, Rover, all"), 0);
    // The prompt returns 1 to end the wait and leaves the verdict as the "$R:" header set it.
    EXPECT_EQ(altus.Parse("COM3>"), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);
    altus.Parse("$R? setPVTMode: Argument 'Mode' is invalid!");
    EXPECT_EQ(altus.Parse("USB1>"), 1);
    EXPECT_EQ(altus.GetReplyState(), 1);
    altus.SetReplyState(2);
    EXPECT_EQ(altus.Parse("$R; exeNMEAOnce, COM3, GSA"), 0);
    // Without the closing ">" this is no prompt, so the command stays open and the state remains
    // 2.
    EXPECT_EQ(altus.Parse("COMX"), 0);
    EXPECT_EQ(altus.GetReplyState(), 2);
}

// The receiver's talker is GN: a satellite query is answered with one GSA
// per system and one GSV group per system. Every satellite keeps its
// system (Galileo 5 used does not mark GPS 5), under either BeiDou talker,
// on two epochs running (GPS 18 sets in the second, whose every group is
// published with the whole sky); only the first GSA and the first complete
// group answer their queries.
TEST_F(AltusParser, EverySystemOfAModernEpochAndWhatAnswersTheQuery)
{
    for (const char* beidou : { "GB", "BD" }) {
        SCOPED_TRACE(beidou);
        // Each talker gets a fresh driver, so satellites listed under the first name cannot
        // satisfy the checks for the second. The two epochs inside share one driver, because the
        // second has to replace what the first left.
        CGnssProfileStore otherStore;
        TestAltus d(&otherStore);
        for (bool gps18Set : { false, true }) {
            SCOPED_TRACE(gps18Set ? "second epoch" : "first epoch");
            multignss::AnswerTheQueryWithTheEpoch(d, "exeNMEAOnce, COM3, GSA\r\n", "exeNMEAOnce, COM3, GSV\r\n",
                "setSBFOutput, Stream6, none, none, off\r\n", beidou, gps18Set, gps18Set);
        }
    }
}

TEST_F(AltusParser, GpsAloneAndSbasSatellites)
{
    using nmeatest::WithChecksum;
    // GPS alone: the GSA answers its query, the last GSV the other; SBAS 40
    // is listed under its NMEA number as a GPS talker sends it.
    altus.SetPending("exeNMEAOnce, COM3, GSA\r\n");
    EXPECT_EQ(altus.Feed(WithChecksum("$GPGSA,A,3,05,40,12,,,,,,,,,,1.8,0.9,1.5")), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);
    altus.SetPending("exeNMEAOnce, COM3, GSV\r\n");
    // This is sentence 1 of 2. The group is incomplete, so the query stays open; sentence 2
    // returns 1.
    EXPECT_EQ(altus.Feed(WithChecksum("$GPGSV,2,1,05,05,45,120,44,40,30,200,,12,10,300,38,13,1,2,3")), 0);
    EXPECT_EQ(altus.Feed(WithChecksum("$GPGSV,2,2,05,15,10,300,38")), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);
    CGnssData data;
    // No end-of-PVT block is needed here, the satellites are published without one.
    ASSERT_EQ(altus.GetPublishedData(data), 1);
    CGnssSatList* list = data.GetSatList();
    // Four satellites in the first sentence and one in the second. Number 40 has an empty signal
    // field and is listed all the same.
    EXPECT_EQ(list->GetCount(), 5);
    // The GSA came before the GSV group, so the used marks have to be carried over to satellites
    // that are listed only later.
    for (int prn : { 5, 40, 12 }) {
        ASSERT_NE(list->Find(kGnssSystemGps, prn), nullptr) << prn;
        EXPECT_EQ(list->Find(kGnssSystemGps, prn)->Used, 1) << prn;
    }
    EXPECT_EQ(list->Find(kGnssSystemGps, 13)->Used, 0);
    EXPECT_DOUBLE_EQ(list->Find(kGnssSystemGps, 5)->Snr, 44.0);
    // A sentence whose checksum is wrong is dropped.
    std::string bad = WithChecksum("$GPGSA,A,3,07,,,,,,,,,,,,1.8,0.9,1.5");
    // The last checksum digit is replaced by one that is certainly different: a "0" becomes "1",
    // anything else becomes "0".
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    altus.SetPending("exeNMEAOnce, COM3, GSA\r\n");
    EXPECT_EQ(altus.Feed(bad), 0);
    // Reads the driver's own record, as nothing new was published. Had the bad sentence counted,
    // its only satellite 07 would have taken the mark from 5.
    EXPECT_EQ(altus.Record().GetSatList()->Find(kGnssSystemGps, 5)->Used, 1);
}

TEST_F(AltusParser, BatteriesAndTheModem)
{
    // The numbers are the full and the remaining charge, then the millivolts: 6000 of 8000 is 75%
    // and 7420 is shown as 7.4 V. The last number gives the state, where 1 is in use, 2 is stand
    // by and 0 is not present.
    altus.Parse("@BA,8000,6000,7420,0,1");
    altus.Parse("@BB,8000,2000,7100,0,2");
    EXPECT_EQ(altus.Parse("@BD,12500,0"), 1);
    altus.Parse("@BS,8000,4000,7000,0,1");
    CGnssStatus* status = altus.Record().GetStatus();
    EXPECT_STREQ(status->Power[0], "7.4 V (75%) In Use");
    EXPECT_STREQ(status->Power[1], "7.1 V (25%) Stand By");
    EXPECT_STREQ(status->Power[2], "7.0 V (%50) In Use");
    // "@BS" and "@BD" write to the same third text. With its last number at 1, "@BD" takes the
    // text over and shows a voltage without a charge.
    altus.Parse("@BD,12500,1");
    EXPECT_STREQ(status->Power[2], "12.5 V In Use");
    altus.Parse("@BA,8000,6000,7420,0,0");
    EXPECT_STREQ(status->Power[0], "Not Present");

    struct Case {
        const char* pending;
        const char* reply;
        int handled;
        // `handled` is what Parse returns, 1 when the line ends the pending command, and `state`
        // is the verdict left behind. The "OK" after "at+cpin" does neither: the command stays
        // open at 2.
        int state;
    } cases[] = {
        { "ate0\r\n", "OK", 1, 0 },
        { "at*e2ipo=1,\"1.2.3.4\",2101\r\n", "CONNECT", 1, 0 },
        { "at+cpin=\"1234\"\r\n", "OK", 0, 2 },
        { "at*e2ipa=1,1\r\n", "ERROR", 1, 1 },
        { "#PSPO,1\n", "@PS,1", 1, 0 },
    };
    for (const Case& c : cases) {
        altus.SetPending(c.pending);
        // Without this the verdict of the previous case would still stand, and a line that changes
        // nothing would appear to have succeeded.
        altus.SetReplyState(2);
        EXPECT_EQ(altus.Parse(c.reply), c.handled) << c.pending;
        EXPECT_EQ(altus.GetReplyState(), c.state) << c.pending;
    }
    // No signal (99) refuses "at+csq"; 17 accepts it.
    altus.SetPending("at+csq\r\n");
    // The quality line only stores its number. The "OK" that follows ends the command, and its
    // verdict depends on that number: 99 gives 1 and 17 gives 0.
    EXPECT_EQ(altus.Parse("+CSQ: 99,0"), 0);
    EXPECT_EQ(altus.Parse("OK"), 1);
    EXPECT_EQ(altus.GetReplyState(), 1);
    altus.Parse("+CSQ: 17,0");
    // The quality is a static atomic, one value for the class and not for this driver, so it also
    // outlives the test.
    EXPECT_EQ(CAltusReceiver::LastSignalQuality.load(), 17);
    EXPECT_EQ(altus.Parse("OK"), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);
}

TEST_F(AltusParser, TheCastersSourcetableAndAnswer)
{
    // The sourcetable request is pending, as when the driver asks for it.
    altus.SetPending("GET / HTTP/1.0\r\n");
    altus.SetReplyState(2);
    altus.Parse("SOURCETABLE 200 OK");
    // The comma in the name becomes a blank and the blank after it stays, hence the two blanks
    // expected in "Berlin  Mitte". The same happens to the comma in the format details.
    altus.Parse("STR;MNT1;Berlin, Mitte;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;KW;DEU;52.50;13.40;1;0;test;none;B;N;0;");
    // This record has the two flags the other way round from the first, 0 and 1 instead of 1 and
    // 0, so reading them in the wrong order would show. Its format details are empty, and the
    // fields after them must not move up.
    altus.Parse("STR;CMR_X;X;CMR+;;1;GPS;KW;DEU;50.0;8.0;0;1;a;none;N;N;0;");
    EXPECT_EQ(altus.Parse("ENDSOURCETABLE"), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);
    // The table is published without an end-of-PVT block, as a caster's answer has nothing to do
    // with an epoch.
    ASSERT_EQ(altus.GetPublishedData(published), 1);
    CNtripSourceTable* table = published.GetSourceTable();
    ASSERT_EQ(table->GetCount(), 2);
    EXPECT_STREQ(table->GetAt(0)->Mountpoint, "MNT1");
    EXPECT_STREQ(table->GetAt(0)->Identifier, "Berlin  Mitte");
    EXPECT_STREQ(table->GetAt(0)->FormatDetails, "1004(1) 1006(10)");
    EXPECT_EQ(table->GetAt(0)->FormatClass, 2);
    EXPECT_STREQ(table->GetAt(0)->NavSystem, "GPS+GLO");
    EXPECT_DOUBLE_EQ(table->GetAt(0)->Latitude, 52.5);
    EXPECT_EQ(table->GetAt(0)->Nmea, 1);
    EXPECT_EQ(table->GetAt(1)->Solution, 1);
    EXPECT_EQ(table->GetAt(1)->FormatClass, 3);
    altus.SetReplyState(2);
    EXPECT_EQ(altus.Parse("ICY 200 OK"), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);

    // A caster's refusal of the pending request fails it at once; the same
    // text with no request pending is no answer to anything.
    struct Case {
        const char* pending;
        const char* line;
        int handled, state;
    } refusals[] = {
        { "GET /MNT1 HTTP/1.0\r\n", "HTTP/1.0 401 Unauthorized", 1, 1 },
        { "GET /MNT9 HTTP/1.0\r\n", "HTTP/1.1 404 Not Found", 1, 1 },
        { "getReceiverCapabilities\r\n", "HTTP/1.0 401 Unauthorized", 0, 2 },
        // A sourcetable in answer to a mountpoint request: no such
        // mountpoint, and its end is no success.
        { "GET /NOPE HTTP/1.0\r\n", "SOURCETABLE 200 OK", 1, 1 },
        { "GET /NOPE HTTP/1.0\r\n", "ENDSOURCETABLE", 0, 2 },
    };
    // The same driver runs through all the cases, so the pending command and the state are both
    // set anew before each line.
    for (const Case& c : refusals) {
        altus.SetPending(c.pending);
        altus.SetReplyState(2);
        EXPECT_EQ(altus.Parse(c.line), c.handled) << c.line;
        EXPECT_EQ(altus.GetReplyState(), c.state) << c.line;
    }
}

// The modem's "NO CARRIER" before "ENDSOURCETABLE": the caster is gone and
// the request fails with it; the records that came whole are kept as the
// caster wrote them. After the table's end the same hang-up (the caster
// closes as asked) fails nothing.
TEST_F(AltusParser, ACasterThatHangsUpInMidTableEndsTheRequestThere)
{
    altus.SetPending("GET / HTTP/1.0\r\n");
    altus.SetReplyState(2);
    EXPECT_EQ(altus.Parse("SOURCETABLE 200 OK"), 0);
    // A record returns 0 whether it is whole or not; the request waits for the table's end or for
    // the hang-up.
    for (const std::string& record : ntripsample::Records())
        EXPECT_EQ(altus.Parse(record), 0) << record;
    EXPECT_EQ(altus.GetReplyState(), 2);
    EXPECT_EQ(altus.Parse("NO CARRIER"), 1);
    EXPECT_EQ(altus.GetReplyState(), 1);
    // The failed request still publishes its table, so the crew can choose from the records that
    // did arrive.
    ASSERT_EQ(altus.GetPublishedData(published), 1);
    ntripsample::ExpectTheWholeRecords(*published.GetSourceTable());

    // A new driver, so the table kept from the broken request cannot stand in for the one received
    // here.
    TestAltus whole { &store };
    whole.SetPending("GET / HTTP/1.0\r\n");
    whole.Parse("SOURCETABLE 200 OK");
    // These first two records are enough to satisfy the same check that the broken table passed.
    whole.Parse(ntripsample::Records()[0]);
    whole.Parse(ntripsample::Records()[1]);
    whole.SetReplyState(2);
    EXPECT_EQ(whole.Parse("ENDSOURCETABLE"), 1);
    EXPECT_EQ(whole.GetReplyState(), 0);
    // Back to 2, so that a hang-up wrongly taken as an answer would show as a change of state.
    whole.SetReplyState(2);
    EXPECT_EQ(whole.Parse("NO CARRIER"), 0);
    EXPECT_EQ(whole.GetReplyState(), 2);
    ASSERT_EQ(whole.GetPublishedData(published), 1);
    ntripsample::ExpectTheWholeRecords(*published.GetSourceTable());
    // A mountpoint request the caster hangs up on before its answer fails
    // the same way.
    TestAltus mountpoint { &store };
    // No sourcetable line comes first here: the hang-up alone must be enough to fail the request.
    mountpoint.SetPending("GET /MNT1 HTTP/1.0\r\n");
    mountpoint.SetReplyState(2);
    EXPECT_EQ(mountpoint.Parse("NO CARRIER"), 1);
    EXPECT_EQ(mountpoint.GetReplyState(), 1);
}

// The modem's words inside a caster's records ("ERROR FREE NET", a network
// called "NO CARRIER") are the caster's text: the sourcetable request goes
// on to the table's end and succeeds with every record, and the link stays.
// The modem's own results, at the start of their line (after the
// receiver's prompt too), still answer the command they answer.
TEST_F(AltusParser, TheModemsWordsInsideACastersRecordsAreTheCastersText)
{
    // Set so that losing it can be seen. A "NO CARRIER" taken for the modem's own would clear the
    // link, which is checked after the table's end.
    altus.SetLinkConfigured(1);
    altus.SetPending("GET / HTTP/1.0\r\n");
    altus.SetReplyState(2);
    const char* records[] = {
        "STR;EFN1;ERROR FREE NET;RTCM 3.2;1004(1);2;GPS;EFN;DEU;52.00;13.00;1;0;sNTRIP;none;B;N;0;",
        "STR;NOC1;NO CARRIER NET;RTCM 3.2;1004(1);2;GPS;NOC;DEU;51.00;12.00;0;0;sNTRIP;none;B;N;0;",
        "STR;CME1;Site +CME ERROR: 3;RTCM 3.2;1004(1);2;GPS;CME;DEU;50.00;11.00;0;0;sNTRIP;none;B;N;0;",
    };
    EXPECT_EQ(altus.Parse("SOURCETABLE 200 OK"), 0);
    // Even a header line of the caster may hold the word. It does not stand at the start of the
    // line, and so it is not the modem's.
    EXPECT_EQ(altus.Parse("Server: ERROR-free caster"), 0);
    for (const char* record : records)
        EXPECT_EQ(altus.Parse(record), 0) << record;
    EXPECT_EQ(altus.GetReplyState(), 2);
    EXPECT_EQ(altus.Parse("ENDSOURCETABLE"), 1);
    EXPECT_EQ(altus.GetReplyState(), 0);
    EXPECT_EQ(altus.IsLinkConfigured(), 1);
    ASSERT_EQ(altus.GetPublishedData(published), 1);
    const CNtripSourceTable& table = *published.GetSourceTable();
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_STREQ(table.GetAt(0)->Identifier, "ERROR FREE NET");
    EXPECT_STREQ(table.GetAt(1)->Identifier, "NO CARRIER NET");

    struct Case {
        const char* pending;
        const char* reply;
        // The first four replies are the modem's: leading blanks and a prompt in front do not hide
        // them. The last two are late records of a caster, whose "ERROR" and "CONNECT" must leave
        // the modem command open at 2.
        int handled, state;
    } results[] = {
        { "at*e2ipa=1,1\r\n", "ERROR", 1, 1 },
        { "at*e2ipa=1,1\r\n", "+CME ERROR: 3", 1, 1 },
        { "at*e2ipa=1,1\r\n", "COM3>ERROR", 1, 1 },
        { "at*e2ipa=1,1\r\n", "  OK", 1, 0 },
        { "at*e2ipa=1,1\r\n", "STR;X;ERROR FREE NET;RTCM 3.2;;2;GPS;X;DEU;50.0;8.0;0;0;a;none;N;N;0;", 0, 2 },
        { "at*e2ipo=1,\"1.2.3.4\",2101\r\n", "STR;X;CONNECT NET;RTCM 3.2;;2;GPS;X;DEU;50.0;8.0;0;0;a;none;N;N;0;", 0, 2 },
    };
    for (const Case& c : results) {
        altus.SetPending(c.pending);
        altus.SetReplyState(2);
        EXPECT_EQ(altus.Parse(c.reply), c.handled) << c.reply;
        EXPECT_EQ(altus.GetReplyState(), c.state) << c.reply;
    }
}

TEST_F(AltusParser, SavedSettingsDiskAndFiles)
{
    altus.SetPending("getDataInOut, COM2\r\n");
    // The line is split at its commas, so the blank after each comma stays with the value. The
    // first index is the port number, and the second picks the input or the output mode.
    altus.Parse("  DataInOut, COM2, CMD, SBF+NMEA");
    // Kept as the reply gives them, with their leading blank.
    EXPECT_STREQ(altus.GetSavedPortMode(2, 0), " CMD");
    EXPECT_STREQ(altus.GetSavedPortMode(2, 1), " SBF+NMEA");
    altus.SetPending("setSBFOutput, Stream6, none, none, off\r\n");
    // The same kind of line, but while another command is pending. It is not an answer to the
    // driver's question and must not be saved, so the text for COM3 stays empty.
    altus.Parse("  DataInOut, COM3, DC2, DC1");
    EXPECT_STREQ(altus.GetSavedPortMode(3, 0), "");
    altus.SetPending("getSatelliteTracking\r\n");
    altus.SetReplyState(2);
    // The line itself brings the verdict, before any prompt: Parse returns 0 because the reply
    // goes on, yet the state is already 0.
    EXPECT_EQ(altus.Parse("  SatelliteTracking, GPS+GLONASS"), 0);
    EXPECT_STREQ(altus.GetSavedTracking(), " GPS+GLONASS");
    EXPECT_EQ(altus.GetReplyState(), 0);

    // Sizes are sent in bytes and kept in units of 1024: 1048576 becomes 1024, and 524800, which
    // is 512.5, becomes 512.
    altus.Parse("<Disk DiskID=\"DSK1\" DiskSize=\"1048576\" FreeSpace=\"524800\">");
    altus.Parse("  <File Name=\"SITE01.sbf\" Size=\"20480\" Current=\"yes\"/>");
    // 2047 bytes is one short of 2 units and is cut down to 1.
    altus.Parse("  <File Name=\"SITE00.sbf\" Size=\"2047\" Current=\"no\"/>");
    altus.Parse("</Disk>");
    ASSERT_EQ(altus.GetPublishedData(published), 1);
    CGnssFileList* files = published.GetFileList();
    EXPECT_EQ(files->MemoryTotal, 1024);
    EXPECT_EQ(files->MemoryFree, 512);
    ASSERT_EQ(files->GetCount(), 2);
    EXPECT_STREQ(files->GetAt(0)->Name, "SITE01.sbf");
    EXPECT_EQ(files->GetAt(0)->SizeKb, 20);
    EXPECT_EQ(files->GetAt(0)->Current, 1);
    EXPECT_EQ(files->GetAt(1)->SizeKb, 1);
    EXPECT_EQ(files->GetAt(1)->Current, 0);
}

TEST_F(AltusParser, HostileMessagesChangeNothingAndOverrunNothing)
{
    // Longer than an ordinary line, and its "$" is followed by neither "@" nor "R", so it is
    // neither a block nor a reply.
    std::string junk(2500, 'A');
    junk[0] = '$';
    EXPECT_EQ(altus.Parse(junk), 0);
    EXPECT_EQ(altus.Parse(std::string("$@")), 0);
    // A complete 8-byte header and nothing else: the bytes A7 0F are block 4007, and the length
    // field claims 65535. The length is passed in, so the string holds exactly these 8 bytes.
    EXPECT_EQ(altus.Parse(std::string("$@\x01\x02\xa7\x0f\xff\xff", 8)), 0);
    // Three thousand empty fields, far more than a sourcetable record has, to show that the
    // splitting stops at its own limit.
    std::string many = "STR;" + std::string(3000, ';');
    altus.Parse(many);
    // This line and the two after it begin like known messages and end before their first value.
    altus.Parse("@BA,");
    altus.Parse("+CSQ:");
    altus.Parse("<File ");
    // The noise is the same on every run, so a crash can be repeated.
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) {
        std::string noise;
        for (int n = 0; n < 64; ++n) {
            seed = seed * 1103515245u + 12345u;
            noise += static_cast<char>(seed >> 16);
        }
        // Every second message gets the block's sync bytes in front. Pure noise would hardly ever
        // begin with them, and the block reader would go untried.
        if (i % 2 == 0)
            noise = "$@" + noise;
        altus.Parse(noise);
    }
    // There is no value to compare: getting here without a crash is the result.
    SUCCEED();
}

// ---- the driver against a scripted receiver --------------------------------------

class AltusOnPort : public ::testing::Test {
protected:
    // The profile is filled before any command is sent, since the driver builds its commands from
    // it. These are the settings of a rover; the tests change what they need before they configure
    // the link.
    void SetUp() override
    {
        GnssProfile& p = store.GetProfile();
        p.CorrectionMode = 4;
        p.CorrectionPort = 2;
        p.CorrectionBaud = 38400;
        p.CorrectionFlow = 2;
        p.CorrectionType = 8;
        p.RadioModel = 2;
        // The port is handed over before the monitor starts, because the monitor's thread works on
        // it. The monitor must run before Open, which needs its thread id.
        receiver.SetPort(&port);
        ASSERT_TRUE(receiver.StartMonitor());
        // Each test takes the next port number, so it never meets the device of an earlier one.
        number = serialtest::NextPortNumber();
        fake.RegisterAs(number);
    }
    // Kept out of SetUp so that a test can change the profile first, or let Connect open the port
    // itself.
    void Open()
    {
        ASSERT_EQ(port.Open(receiver.GetMonitorThreadId(), number, 115200, 8, 1, 0, 0, 0, 0), 1);
        port.SetFramingMode(32);
    }
    // The power controller answers its lines; every command line not
    // scripted otherwise is answered with success.
    void AnswerTheRest() { altustest::AnswerTheRest(fake); }
    // The commands the receiver got, in order, one a line.
    std::vector<std::string> Lines() const { return serialtest::ReceivedLines(fake.Received()); }
    bool Sent(const std::string& line) const { return serialtest::HasLine(Lines(), line); }
    ~AltusOnPort() override
    {
        // The order matters: first no new poll is sent, then the port closes, then the monitor
        // ends. It has to happen here, because `port` is declared last and so is destroyed before
        // the receiver that points to it.
        receiver.StopStatusPoll();
        port.Close();
        receiver.StopMonitor();
    }

    int number = 0;
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CAltusReceiver receiver { &store };
    CGPSSerial port;
};

TEST_F(AltusOnPort, IdentifyAsksForTheCapabilitiesAfterStoppingTheOutput)
{
    Open();
    // A full reply as the parser needs it: the header with the verdict, a body line, and the
    // prompt that ends the wait.
    fake.Answer("getReceiverCapabilities\r\n", "$R: getReceiverCapabilities\r\n  ReceiverCapabilities, APS3\r\nCOM3>");
    AnswerTheRest();
    EXPECT_EQ(receiver.Identify(), 1);
    // The output stopped at once: no break-out of a data connection.
    EXPECT_FALSE(Sent("SSSSSSSSSS"));
    EXPECT_TRUE(Sent("setSBFOutput, Stream6, none, none, off"));
}

TEST_F(AltusOnPort, IdentifyWinsBackAPortLeftInADataConnection)
{
    Open();
    // The refusal stands for a port whose input is not taken as commands. It makes the driver try
    // to break out.
    fake.Answer("setSBFOutput, Stream6, none, none, off\r\n", "$R? setSBFOutput: Invalid command!\r\nCOM3>");
    AnswerTheRest();
    EXPECT_EQ(receiver.Identify(), 1);
    std::vector<std::string> lines = Lines();
    // An ASSERT, since the lines below are read by index and a shorter list would be read past its
    // end.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "SSSSSSSSSS");
    // The port is set back to commands before the capabilities are asked for. In the other order
    // the question would go into the data connection and get no answer.
    EXPECT_EQ(lines[2], "setDataInOut, COM3, CMD, SBF+NMEA");
    EXPECT_EQ(lines[3], "getReceiverCapabilities");
}

TEST_F(AltusOnPort, LoggingRatesAndDeletes)
{
    Open();
    AnswerTheRest();
    // The interval is in milliseconds: 1000 becomes "sec1" and 60000 becomes "sec60".
    EXPECT_EQ(receiver.StartLogging("SITE01", 1000), 1);
    EXPECT_TRUE(Sent("setSBFOutput, Stream7, DSK1, Rinex+Support+PosCovGeodetic, sec1"));
    EXPECT_TRUE(Sent("setFileNaming, DSK1, FileName, SITE01"));
    EXPECT_TRUE(Sent("setMarkerParameters, \"SITE01\""));
    EXPECT_EQ(receiver.StartLogging("SITE02", 60000), 1);
    EXPECT_TRUE(Sent("setSBFOutput, Stream7, DSK1, Rinex+Support+PosCovGeodetic, sec60"));
    size_t before = Lines().size();
    // 50 ms is refused before anything is sent, as the unchanged number of lines shows.
    EXPECT_EQ(receiver.StartLogging("SITE03", 50), 0);
    // The name goes between quotes in the marker command. A quote inside it would end the text
    // early and turn the rest into further arguments.
    EXPECT_EQ(receiver.StartLogging("A\", all", 1000), 0);
    EXPECT_EQ(Lines().size(), before);

    // The asterisk is never sent as it is; the receiver's word for every file is "all".
    EXPECT_EQ(receiver.DeleteFiles("*", 0), 1);
    EXPECT_TRUE(Sent("exeRemoveFile, DSK1, all"));
    EXPECT_EQ(receiver.DeleteFiles("SITE01.sbf", 0), 1);
    EXPECT_TRUE(Sent("exeRemoveFile, DSK1, SITE01.sbf"));
    before = Lines().size();
    // The comma would add an argument, the line break would start a second command, "../b" holds a
    // path, and the empty name would leave the command without its file.
    for (const char* name : { "a, all", "x\r\nexeResetReceiver", "../b", "" })
        EXPECT_EQ(receiver.DeleteFiles(name, 0), 0) << name;
    EXPECT_EQ(Lines().size(), before);
    EXPECT_STREQ(receiver.GetErrorText(), "The file name cannot be sent to the receiver.");
}

TEST_F(AltusOnPort, ARadioOnTheInternalPortForces115200AndWritesItBack)
{
    Open();
    AnswerTheRest();
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // The profile asks for 38400 and a flow control, but the internal port gets 115200 and none.
    EXPECT_TRUE(Sent("setCOMSettings, COM2, baud115200, bits8, No, bit1, none"));
    // The forced values go back into the profile, so that it agrees with what the receiver was
    // told.
    EXPECT_EQ(store.GetProfile().CorrectionBaud, 115200);
    EXPECT_EQ(store.GetProfile().CorrectionFlow, 0);
    EXPECT_TRUE(Sent("setRTCMv3Usage, all"));
    EXPECT_TRUE(Sent("setDataInOut, COM2, RTCMv3, NMEA"));
    EXPECT_STREQ(receiver.GetCorrectionPortName(), "COM2");
    EXPECT_EQ(receiver.IsLinkConfigured(), 1);
}

TEST_F(AltusOnPort, ACmrPlusReferenceGetsItsPositionButNoCorrectionOutput)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionMode = 2;
    p.CorrectionPort = 0;
    p.CorrectionBaud = 38400;
    p.CorrectionType = 12;
    Open();
    AnswerTheRest();
    EXPECT_EQ(receiver.ConfigureLink(2, 0, -33.25, 151.5, 20.0, 7), 1);
    // On COM3 the profile's own baud rate and flow control are sent unchanged; forcing them
    // belongs to the internal port.
    EXPECT_TRUE(Sent("setCOMSettings, COM3, baud38400, bits8, No, bit1, RTS|CTS"));
    EXPECT_TRUE(Sent("setPVTMode, Static, , Geodetic1"));
    bool static_position = false, output = false;
    for (const std::string& line : Lines()) {
        // Only the start of the line is compared, up to the longitude, because the height that
        // follows also contains the antenna height.
        static_position |= line.rfind("setStaticPosGeodetic, Geodetic1, -33.25000000, 151.50000000, ", 0) == 0;
        // Either kind of command would mean that corrections are being sent out, and this type may
        // cause neither.
        output |= line.find("Output, COM3") != std::string::npos || line.find("Formatting") != std::string::npos;
    }
    EXPECT_TRUE(static_position);
    EXPECT_FALSE(output);
    // A position that shows zero is sent without a sign.
    EXPECT_EQ(receiver.ConfigureLink(2, 0, -1e-9, -0.0, -0.0004 - store.GetAntennaHeight(1), 7), 1);
    EXPECT_TRUE(Sent("setStaticPosGeodetic, Geodetic1, 0.00000000, 0.00000000, 0.000, WGS84"));

    p.CorrectionType = 8;
    // The same position with type 8 does send corrections. This shows that the type made the
    // difference above, and not the position or the port.
    EXPECT_EQ(receiver.ConfigureLink(2, 0, -33.25, 151.5, 20.0, 7), 1);
    EXPECT_TRUE(Sent("setRTCMv3Formatting, 7"));
    EXPECT_TRUE(Sent("setRTCMv3Output, COM3, RTCM1004+RTCM1006+RTCM1008+RTCM1012"));
}

TEST_F(AltusOnPort, AMountpointOfClassTwoSwitchesTheRoverToRtcm3)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionType = 7;
    p.CorrectionPort = 1;
    snprintf(p.NTRIPUsername, sizeof p.NTRIPUsername, "user");
    snprintf(p.NTRIPPassword, sizeof p.NTRIPPassword, "pass");
    snprintf(p.NTRIPIPAddress, sizeof p.NTRIPIPAddress, "127.0.0.1");
    snprintf(p.NTRIPPort, sizeof p.NTRIPPort, "2101");
    Open();
    fake.Answer("+++", "OK\r");
    // The modem's answers end in a bare carriage return, unlike the receiver's, and must be
    // recognised as lines too.
    fake.Answer("ate0\r\n", "OK\r");
    fake.Answer("at*e2ipo=1,\"127.0.0.1\",2101\r\n", "CONNECT\r");
    // user:pass in Base64.
    fake.Answer("GET /MNT1 HTTP/1.0\r\nUser-Agent: NTRIP Bramblecote\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"
                "Accept: */*\r\nConnection: close\r\n\r\n",
        "ICY 200 OK\r\n");
    AnswerTheRest();
    receiver.ConfigureLink(1, 0, 0, 0, 0, 0); // names the correction port
    EXPECT_EQ(receiver.SelectMountpoint("MNT1", 2, 0), 1);
    // Type 7 was set at the start. The mountpoint's class 2 changes it to 8, and the port's input
    // is switched to match.
    EXPECT_EQ(store.GetProfile().CorrectionType, 8);
    EXPECT_TRUE(Sent("setDataInOut, COM2, RTCMv3, NMEA"));
    size_t before = fake.Received().size();
    // The line breaks would end the request line early and add a header to it. The received bytes
    // are counted, not the lines, so that even part of a request would be noticed.
    EXPECT_EQ(receiver.SelectMountpoint("MNT1 HTTP/1.0\r\nHost: x", 2, 0), 0);
    EXPECT_EQ(fake.Received().size(), before);
}

// A caster's or GPRS server's address and port go into the modem's open
// command: one that would change it is refused, and the modem gets nothing.
TEST_F(AltusOnPort, AnAddressOrPortThatWouldChangeTheModemCommandIsRefused)
{
    GnssProfile& p = store.GetProfile();
    p.CorrectionType = 7;
    p.CorrectionPort = 1;
    Open();
    AnswerTheRest();
    receiver.ConfigureLink(1, 0, 0, 0, 0, 0); // names the correction port
    // In turn: a quote and a line break that start another command, a comma in the address, a
    // comma in the port, an empty port, a port of six digits, and an empty address.
    const struct {
        const char* address;
        const char* port;
    } bad[] = { { "127.0.0.1\",2101\r\nat*e2ipc", "2101" }, { "caster.example,LGN", "2101" },
        { "127.0.0.1", "2101,1" }, { "127.0.0.1", "" }, { "127.0.0.1", "210100" }, { "", "2101" } };
    for (const auto& b : bad) {
        snprintf(p.NTRIPIPAddress, sizeof p.NTRIPIPAddress, "%s", b.address);
        snprintf(p.NTRIPPort, sizeof p.NTRIPPort, "%s", b.port);
        // Counted again for each case, since configuring the link has already sent commands.
        const size_t before = fake.Received().size();
        EXPECT_EQ(receiver.SelectMountpoint("MNT1", 2, 0), 0) << b.address << " " << b.port;
        EXPECT_EQ(fake.Received().size(), before) << b.address << " " << b.port;
        EXPECT_STREQ(receiver.GetErrorText(),
            "The server's address or port holds a character that cannot be sent to the receiver.");
    }
    // GPRS: refused before the modem is powered or told anything.
    p.CorrectionMode = 8;
    p.MobileMode = 4;
    GnssSetText(p.GPRSIPAddress, "10.0.0.1\",9000\r\nat*e2ipc");
    GnssSetText(p.GPRSPort, "9000");
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    // This looks at everything received since the port was opened, so it covers the refused
    // addresses above as well.
    for (const std::string& line : Lines())
        EXPECT_NE(line.rfind("at", 0), 0u) << line;
    // Now the address is good and only the identifier is refused: its comma would shift the fields
    // of "$GPUID" and put the 7 where the password belongs.
    GnssSetText(p.GPRSIPAddress, "10.0.0.1");
    GnssSetText(p.GPRSID1, "rover,7");
    EXPECT_EQ(receiver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    for (const std::string& line : Lines())
        EXPECT_EQ(line.find("GPUID"), std::string::npos) << line;
}

// The GPRS link job: the server's password (the second GPRS identifier),
// sent in "$GPUID" after the modem connected, never reaches the trace.
TEST_F(AltusOnPort, TheGprsPasswordNeverReachesTheTrace)
{
    // The trace setting is read from the application, so one has to exist for as long as the
    // monitor runs.
    CKestrelwickApp app;
    app.SetTraceLog(1);
    GnssProfile& p = store.GetProfile();
    p.CorrectionType = 7;
    p.CorrectionPort = 1;
    p.CorrectionMode = 8;
    p.MobileMode = 4;
    p.GPRSNetwork = 1;
    GnssSetText(p.InternetAPN, "internet");
    GnssSetText(p.GPRSIPAddress, "10.0.0.1");
    GnssSetText(p.GPRSPort, "9000");
    GnssSetText(p.GPRSID1, "gprsuser");
    GnssSetText(p.GPRSID2, "GprsSecret77");
    Open();
    const serialtest::PrivateTraceFile traceFile("trace.txt");
    const std::string& path = traceFile.Path();
    port.SetTracePath(path.c_str());
    fake.Answer("+++", "OK\r");
    fake.Answer("at*e2ipo=1,\"10.0.0.1\",9000\r\n", "CONNECT\r");
    fake.Answer("at+csq\r\n", "+CSQ: 20,0\r\nOK\r");
    fake.Answer("at", "OK\r");
    AnswerTheRest();
    // The secrets must be known before the first line is sent. ConfigureLink is called directly
    // here, so the test has to register them itself.
    receiver.RegisterTraceSecrets(); // as the link job does
    receiver.ConfigureLink(1, 0, 0, 0, 0, 0);
    // Proves that the password really went out. Without this, its absence from the trace would
    // show nothing.
    ASSERT_TRUE(fake.WaitForReceived("$GPUID,gprsuser,GprsSecret77*", 5000)) << fake.Received();
    port.Close();
    // The monitor may still be handling the last lines, and it reads this
    // test's application, which ends with the test.
    receiver.StopMonitor();
    const std::string trace = ReadBytes(path);
    std::remove(path.c_str());
    // The masked line has to be there, which shows that the trace was running and that only the
    // password is hidden, not the user name.
    EXPECT_NE(trace.find("$GPUID,gprsuser,****"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("GprsSecret77"), std::string::npos) << trace;
}

// ---- the whole connection through the driver base --------------------------------

TEST_F(AltusOnPort, ConnectsPollsSbfSolutionsAndListsItsFiles)
{
    // The profile is pointed at the scripted device and Connect opens the port itself, so Open is
    // not called here.
    serialtest::PointProfileAt(store, fake, 115200);
    altustest::AnswerAsAReceiver(fake, 52.5, -1.25, 101.5);
    fake.Answer("lstDiskInfo, DSK1\r\n",
        "$R: lstDiskInfo, DSK1\r\n<Disk DiskID=\"DSK1\" DiskSize=\"1048576\" FreeSpace=\"524800\">\r\n"
        "  <File Name=\"SITE01.sbf\" Size=\"20480\" Current=\"yes\"/>\r\n</Disk>\r\nCOM3>");
    AnswerTheRest();
    ASSERT_EQ(receiver.Connect(), 1) << static_cast<const char*>(receiver.GetErrorText());
    EXPECT_TRUE(Sent("setPVTMode, Rover, all"));
    EXPECT_TRUE(Sent("setSBFOutput, Stream6, COM3, BaseStation+DiffCorrIn, Onchange"));
    // The solution arrives through the monitor's thread some time after Connect returns, hence the
    // wait before the values are read.
    EXPECT_TRUE(serialtest::WaitForPublished(receiver, [](CGnssData& d) { return d.GetSolution()->Type == 32768; }));
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, 52.5, 1e-9);
    EXPECT_NEAR(data.GetSolution()->Longitude, -1.25, 1e-9);
    EXPECT_DOUBLE_EQ(data.GetSolution()->Height, 101.5);
    EXPECT_DOUBLE_EQ(data.GetLink()->DataAge, 1.5);

    char name[100];
    // The name returned is that of the file marked as current in the disk listing.
    EXPECT_EQ(receiver.QueryLogFileName(name), 1);
    EXPECT_STREQ(name, "SITE01.sbf");
    // Fetched again, because `data` is a copy made before the disk listing came.
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_EQ(data.GetFileList()->MemoryTotal, 1024);

    // Unplugged during a delete: the delete fails without waiting out its
    // time-out.
    const auto started = std::chrono::steady_clock::now();
    // Both deletes together must end within the 4 seconds: the one that meets the hang-up and the
    // one started after it.
    fake.HangUp();
    EXPECT_EQ(receiver.DeleteFiles("SITE01.sbf", 0), 0);
    EXPECT_EQ(receiver.DeleteFiles("*", 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST_F(AltusOnPort, NoiseBadBlocksAndSplitBlocksThroughThePort)
{
    Open();
    // One bit of the latitude is changed, so only the CRC is wrong.
    std::string crc = Pvt(4, 10, 20, 30).Bytes();
    crc[20] ^= 0x10;
    Block huge = Pvt(4, 11, 21, 31);
    // A claim of 65535 bytes. If the framing waited for them all, it would swallow whatever
    // follows.
    huge.U2(6, 65535);
    fake.Send(serialtest::RandomBytes(3000, 3));
    // Each bad block is followed by an end-of-PVT block. Had it been accepted, its latitude of 10
    // or 11 would have been published.
    fake.Send(crc + EndOfPvt() + huge.Bytes() + EndOfPvt());
    fake.Send(std::string(2000, 'S') + "\r\n");
    ASSERT_TRUE(fake.WaitUntilTaken(5000));
    // The bytes being taken from the port does not mean that they have been parsed, so the monitor
    // gets time to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    // An exact comparison is right here, since no position may have been stored at all.
    EXPECT_EQ(data.GetSolution()->Latitude, 0.0);

    // A block cut inside its header and its fields reads as a whole.
    const std::string good = Pvt(4, 52.5, -1.25, 101.5).Bytes() + EndOfPvt();
    // The first piece is a single byte, so even the two sync bytes arrive apart. That this block
    // is read also shows that the framing has recovered from the noise and the false length before
    // it.
    serialtest::SendInPieces(fake, good, { 1, 5, 33, 97 });
    EXPECT_TRUE(serialtest::WaitForPublished(receiver, [](CGnssData& d) { return d.GetSolution()->Type == 32768; }));
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, 52.5, 1e-9);
}

} // namespace kw_c_altus_receiver_test
using namespace kw_c_altus_receiver_test;
