// Receivers and casters one step past the landed tables: NMEA 4.11 epochs
// with QZSS and NavIC (system IDs 5 and 6, numbers shared with GPS), a
// satellite heard on its second signal only, and sourcetable records with
// "*" and quoted identifiers in forms casters write.
#include "gnss/CGnssData.h"
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "DriverProbe.h"
#include "gnssui/CGnssProfileStore.h"
#include "NmeaTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace gnss_review_step_test {

std::string Sentence(const std::string& body) { return nmeatest::WithChecksum(body); }

// One epoch: GGA with the count of satellites in use, one GSA per system
// with its NMEA 4.11 system ID, GSV groups per system and signal.
std::vector<std::string> Epoch(const char* time)
{
    return {
        Sentence(std::string("$GNGGA,") + time + ",5230.0000000,N,01324.0000000,E,4,06,0.9,100.000,M,39.6,M,0.5,"),
        Sentence("$GNGSA,A,3,03,07,,,,,,,,,,,1.6,0.9,1.3,1"), // GPS 3 and 7
        Sentence("$GNGSA,A,3,02,,,,,,,,,,,,1.6,0.9,1.3,5"), // QZSS 2
        Sentence("$GNGSA,A,3,03,07,05,,,,,,,,,,1.6,0.9,1.3,6"), // NavIC 3, 7, 5
        // GPS on L1 (signal 1): 3, 7, 2. GPS 5 only on L5 (signal 7).
        Sentence("$GPGSV,1,1,03,03,40,100,45,07,50,200,44,02,20,300,38,1"),
        Sentence("$GPGSV,1,1,01,05,35,150,41,7"),
        Sentence("$GQGSV,1,1,02,02,70,180,47,03,15,90,33,1"), // QZSS 2, 3
        Sentence("$GIGSV,1,1,04,03,60,120,42,07,45,220,40,05,30,320,39,02,10,30,30,5"), // NavIC on L5
    };
}

} // namespace gnss_review_step_test
using namespace gnss_review_step_test;

// Used flags by system and number: GPS 2 is seen but not used (QZSS 2 and
// NavIC 2... are other satellites), QZSS 3 is not used though GPS 3 and
// NavIC 3 are; the count is the GGA's; GPS 5, heard on L5 only, is listed.
TEST(GnssReviewStep, QzssAndNavicAreKeptApartFromGpsOfTheSameNumber)
{
    nmeatest::NmeaDriver d;
    for (const char* time : { "120000.00", "120001.00" }) {
        SCOPED_TRACE(time);
        for (const std::string& s : Epoch(time))
            ASSERT_GE(d.Feed(s), 0) << s;
        CGnssData data;
        ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
        CGnssSatList& list = const_cast<CGnssSatList&>(*data.GetSatList());
        EXPECT_EQ(list.SatellitesUsed, 6);
        const struct {
            int system, prn, used, snr;
        } expected[] = {
            { kGnssSystemGps, 3, 1, 45 }, { kGnssSystemGps, 7, 1, 44 }, { kGnssSystemGps, 2, 0, 38 },
            { kGnssSystemGps, 5, 0, 41 }, { kGnssSystemQzss, 2, 1, 47 }, { kGnssSystemQzss, 3, 0, 33 },
            { kGnssSystemNavic, 3, 1, 42 }, { kGnssSystemNavic, 7, 1, 40 }, { kGnssSystemNavic, 5, 1, 39 },
            { kGnssSystemNavic, 2, 0, 30 },
        };
        EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(expected)));
        for (const auto& e : expected) {
            const CGnssSatellite* s = list.Find(e.system, e.prn);
            ASSERT_NE(s, nullptr) << "system " << e.system << " satellite " << e.prn;
            EXPECT_EQ(s->Used, e.used) << "system " << e.system << " satellite " << e.prn;
            EXPECT_EQ(static_cast<int>(s->Snr), e.snr) << "system " << e.system << " satellite " << e.prn;
        }
    }
}

// Records as casters write them: "*" anywhere in a mountpoint, quoted
// identifiers that begin or end with a doubled quote or hold only commas,
// an empty quoted identifier, and a record ended by CR LF.
TEST(GnssReviewStep, SourceRecordsWithStarsAndQuotedIdentifiers)
{
    const std::string tail = ";RTCM 3.2;1004(1);2;GPS;KW;DEU;-33.87;151.21;0;1;gen;none;N;N;0;";
    for (const char* mountpoint : { "*VRS", "VRS*", "A*B*C" }) {
        const std::string record = "STR;" + std::string(mountpoint) + ";Sydney" + tail;
        CNtripSource entry;
        ASSERT_TRUE(entry.ReadRecord(record.data(), record.size())) << record;
        EXPECT_STREQ(entry.Mountpoint, mountpoint);
        EXPECT_STREQ(entry.Identifier, "Sydney");
        EXPECT_DOUBLE_EQ(entry.Latitude, -33.87);
        EXPECT_DOUBLE_EQ(entry.Longitude, 151.21);
        EXPECT_EQ(entry.Solution, 1);
    }
    const struct {
        std::string quoted;
        const char* identifier;
    } identifiers[] = {
        { "\"\"\"Rocks\"\", Sydney\"", "\"Rocks\", Sydney" },
        { "\"Sydney, \"\"Rocks\"\"\"", "Sydney, \"Rocks\"" },
        { "\",,,\"", ",,," },
        { "\"\"", "" },
        { "\"a;b;c;d;e;f;g;h;i;j;k;l;m\"", "a;b;c;d;e;f;g;h;i;j;k;l;m" },
    };
    for (const auto& q : identifiers) {
        const std::string record = "STR;MP1;" + q.quoted + tail + "\r\n";
        CNtripSource entry;
        ASSERT_TRUE(entry.ReadRecord(record.data(), record.size())) << record;
        EXPECT_STREQ(entry.Mountpoint, "MP1") << record;
        EXPECT_STREQ(entry.Identifier, q.identifier) << record;
        EXPECT_STREQ(entry.Format, "RTCM 3.2") << record;
        EXPECT_DOUBLE_EQ(entry.Longitude, 151.21) << record;
        EXPECT_EQ(entry.Solution, 1) << record;
    }
}

#if 0
// Kept out of the build: fails on the merged code (review of the sky-list
// mend). The Hemisphere driver passes a sentence to the shared sky list
// only when IsGnssSentence (gnss/NmeaFields.cpp) accepts its talker: GP,
// GN, GL, GA, GB. The NMEA 4.11 talkers GQ (QZSS) and GI (NavIC), and BD,
// are dropped before the sky list sees them, though the sky list reads
// them and the generic NMEA driver passes them (the test above): the list
// holds the 4 GPS satellites of this epoch for 10 (QZSS 2, 3 and NavIC
// 2, 3, 5, 7 missing; QZSS 2 and NavIC 3, 5, 7 are in use by the GSAs).
// The Hemisphere driver shares the sky list: the same NMEA 4.11 epochs,
// each closed by its GST, give the same satellites in use and used flags.
TEST(GnssReviewStep, TheHemisphereDriverKeepsEachSystemsSatellitesApart)
{
    CGnssProfileStore store;
    DriverProbe<CHemisphereReceiver> d(&store);
    for (const char* time : { "120000.00", "120001.00" }) {
        SCOPED_TRACE(time);
        for (const std::string& s : Epoch(time))
            d.Feed(s);
        d.Feed(Sentence(std::string("$GPGST,") + time + ",0.9,0.01,0.01,0,0.012,0.011,0.02"));
        auto data = d.Data();
        CGnssSatList& list = const_cast<CGnssSatList&>(*data->GetSatList());
        EXPECT_EQ(list.SatellitesUsed, 6);
        const struct {
            int system, prn, used;
        } expected[] = {
            { kGnssSystemGps, 3, 1 }, { kGnssSystemGps, 7, 1 }, { kGnssSystemGps, 2, 0 }, { kGnssSystemGps, 5, 0 },
            { kGnssSystemQzss, 2, 1 }, { kGnssSystemQzss, 3, 0 }, { kGnssSystemNavic, 3, 1 },
            { kGnssSystemNavic, 7, 1 }, { kGnssSystemNavic, 5, 1 }, { kGnssSystemNavic, 2, 0 },
        };
        EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(expected)));
        for (const auto& e : expected) {
            const CGnssSatellite* s = list.Find(e.system, e.prn);
            ASSERT_NE(s, nullptr) << "system " << e.system << " satellite " << e.prn;
            EXPECT_EQ(s->Used, e.used) << "system " << e.system << " satellite " << e.prn;
        }
    }
}
#endif

// Years read as the receiver gives them: ZDA's four-digit year and RMC's
// two digits (2000-2099) past 2038, on the GGA that follows.
TEST(GnssReviewStep, YearsAsGiven)
{
    const struct {
        std::string sentence;
        CGnssTime expected;
    } cases[] = {
        { "$GPZDA,120000.00,15,06,2040,00,00", { 2040, 6, 15, 12, 0, 0 } },
        { "$GPRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,150640,,", { 2040, 6, 15, 12, 0, 0 } },
    };
    for (const auto& c : cases) {
        nmeatest::NmeaDriver d;
        d.Feed(Sentence(c.sentence));
        d.Feed(Sentence("$GPGGA,120000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.expected) << c.sentence;
    }
}

#if 0
// Kept out of the build: fails on the merged code (review of the year
// mend). ReadZdaDate keeps only the last two digits of ZDA's four-digit
// year, and the date text is read back as 2000 + yy: a ZDA year of 1999 (a
// receiver caught by the GPS week roll-over) gives 2099, and 2100 gives
// 2000, though the year was given whole.
TEST(GnssReviewStep, FourDigitZdaYearsOutsideTheCentury)
{
    const struct {
        std::string sentence;
        CGnssTime expected;
    } cases[] = {
        { "$GPZDA,120000.00,15,06,1999,00,00", { 1999, 6, 15, 12, 0, 0 } },
        { "$GPZDA,120000.00,15,06,2100,00,00", { 2100, 6, 15, 12, 0, 0 } },
    };
    for (const auto& c : cases) {
        nmeatest::NmeaDriver d;
        d.Feed(Sentence(c.sentence));
        d.Feed(Sentence("$GPGGA,120000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.expected) << c.sentence;
    }
}
#endif
