// Newer systems and casters' records: NMEA 4.11 epochs
// with QZSS and NavIC (system IDs 5 and 6, numbers shared with GPS), a
// satellite heard on its second signal only, and sourcetable records with
// "*" and quoted identifiers in forms casters write.
#include "gnss/CGnssData.h"
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "DriverProbe.h"
#include "gnssui/CGnssProfileStore.h"
#include "NmeaTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace gnss_newer_systems_test {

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

} // namespace gnss_newer_systems_test
using namespace gnss_newer_systems_test;

// Used flags by system and number: GPS 2 is seen but not used (QZSS 2 and
// NavIC 2... are other satellites), QZSS 3 is not used though GPS 3 and
// NavIC 3 are; the count is the GGA's; GPS 5, heard on L5 only, is listed.
TEST(NewerSystemsAndSourceRecords, QzssAndNavicAreKeptApartFromGpsOfTheSameNumber)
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
TEST(NewerSystemsAndSourceRecords, SourceRecordsWithStarsAndQuotedIdentifiers)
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

// The Hemisphere driver shares the sky list: the same NMEA 4.11 epochs,
// each closed by its GST, give the same satellites in use and used flags
// (QZSS under GQ and NavIC under GI, talkers it once dropped).
TEST(NewerSystemsAndSourceRecords, TheHemisphereDriverKeepsEachSystemsSatellitesApart)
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

// BeiDou under its older talker BD and under GB, through the Hemisphere
// driver: BD's satellites are BeiDou's, apart from GPS satellites of the
// same numbers, and its GGA and ZDA are read like any other talker's.
TEST(NewerSystemsAndSourceRecords, BeidouUnderEitherTalkerReachesTheHemisphereSkyList)
{
    for (const char* talker : { "BD", "GB" }) {
        SCOPED_TRACE(talker);
        const std::string t(talker);
        CGnssProfileStore store;
        DriverProbe<CHemisphereReceiver> d(&store);
        d.Feed(Sentence("$" + t + "ZDA,120000.00,15,06,2031,00,00"));
        d.Feed(Sentence("$" + t + "GGA,120000.00,5230.0000000,N,01324.0000000,E,1,05,0.9,100.000,M,39.6,M,,"));
        d.Feed(Sentence("$GPGSA,A,3,03,07,,,,,,,,,,,1.6,0.9,1.3,1"));
        d.Feed(Sentence("$" + t + "GSA,A,3,03,11,14,,,,,,,,,,1.6,0.9,1.3,4"));
        d.Feed(Sentence("$GPGSV,1,1,02,03,40,100,45,07,50,200,44,1"));
        d.Feed(Sentence("$" + t + "GSV,1,1,04,03,60,120,42,11,45,220,40,14,30,320,39,07,10,30,30,1"));
        d.Feed(Sentence("$GPGST,120000.00,0.9,0.01,0.01,0,0.012,0.011,0.02"));
        auto data = d.Data();
        EXPECT_EQ(data->GetSolution()->Time, (CGnssTime { 2031, 6, 15, 12, 0, 0 }));
        EXPECT_NEAR(data->GetSolution()->Latitude, 52.5, 1e-12);
        CGnssSatList& list = const_cast<CGnssSatList&>(*data->GetSatList());
        EXPECT_EQ(list.SatellitesUsed, 5);
        const struct {
            int system, prn, used;
        } expected[] = {
            { kGnssSystemGps, 3, 1 }, { kGnssSystemGps, 7, 1 }, { kGnssSystemBeidou, 3, 1 },
            { kGnssSystemBeidou, 11, 1 }, { kGnssSystemBeidou, 14, 1 }, { kGnssSystemBeidou, 7, 0 },
        };
        EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(expected)));
        for (const auto& e : expected) {
            const CGnssSatellite* s = list.Find(e.system, e.prn);
            ASSERT_NE(s, nullptr) << "system " << e.system << " satellite " << e.prn;
            EXPECT_EQ(s->Used, e.used) << "system " << e.system << " satellite " << e.prn;
        }
    }
}
