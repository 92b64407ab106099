// Receivers one step further: a multi-GNSS epoch as a receiver of today
// sends it (GPS, GLONASS, Galileo, BeiDou under GB or BD, QZSS; one GSA
// per system with its system ID) through drivers other than the generic
// and Hemisphere ones, with the sentences' own fields as the reference;
// and RMC's two-digit years across midnight.
#include "DriverProbe.h"
#include "NmeaTestSupport.h"
#include "gnss/CGnssData.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/GrilReplyParser.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace gnss_review_step3_test {

std::string Checked(const std::string& body)
{
    return nmeatest::WithChecksum(body);
}

// One epoch of a dual-frequency rover at Berlin. `beidou` is the talker of
// the BeiDou GSV (GB, or BD as older firmware writes it).
std::vector<std::string> MultiGnssEpoch(const std::string& beidou)
{
    return {
        Checked("$GNGSA,A,3,05,13,15,,,,,,,,,,1.10,0.60,0.92,1"), // GPS 5, 13, 15
        Checked("$GNGSA,A,3,67,68,,,,,,,,,,,1.10,0.60,0.92,2"), // GLONASS 67, 68
        Checked("$GNGSA,A,3,05,13,,,,,,,,,,,1.10,0.60,0.92,3"), // Galileo 5, 13
        Checked("$GNGSA,A,3,13,15,,,,,,,,,,,1.10,0.60,0.92,4"), // BeiDou 13, 15
        Checked("$GNGSA,A,3,02,,,,,,,,,,,,1.10,0.60,0.92,5"), // QZSS 2
        Checked("$GPGSV,1,1,04,05,45,100,44,13,60,200,46,15,30,300,40,18,10,050,30,1"),
        Checked("$GLGSV,1,1,02,67,50,080,42,68,35,160,41,1"),
        Checked("$GAGSV,1,1,03,05,40,110,43,13,55,210,45,21,12,020,28,7"),
        Checked("$" + beidou + "GSV,1,1,03,13,70,250,47,15,25,330,39,05,05,090,22,1"),
        Checked("$GQGSV,1,1,01,02,75,180,48,1"),
    };
}

// What the epoch's sentences say: each satellite by system and number,
// used when its system's GSA lists it, with the GSV's SNR.
struct Seen {
    int system, prn, used, snr;
};
const Seen kSeen[] = {
    { kGnssSystemGps, 5, 1, 44 },
    { kGnssSystemGps, 13, 1, 46 },
    { kGnssSystemGps, 15, 1, 40 },
    { kGnssSystemGps, 18, 0, 30 },
    { kGnssSystemGlonass, 67, 1, 42 },
    { kGnssSystemGlonass, 68, 1, 41 },
    { kGnssSystemGalileo, 5, 1, 43 },
    { kGnssSystemGalileo, 13, 1, 45 },
    { kGnssSystemGalileo, 21, 0, 28 },
    { kGnssSystemBeidou, 13, 1, 47 },
    { kGnssSystemBeidou, 15, 1, 39 },
    { kGnssSystemBeidou, 5, 0, 22 },
    { kGnssSystemQzss, 2, 1, 48 },
};

void ExpectTheEpochsSatellites(const CGnssSatList& constList)
{
    CGnssSatList& list = const_cast<CGnssSatList&>(constList);
    EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(kSeen)));
    for (const Seen& e : kSeen) {
        const CGnssSatellite* s = list.Find(e.system, e.prn);
        ASSERT_NE(s, nullptr) << "system " << e.system << " satellite " << e.prn;
        EXPECT_EQ(s->Used, e.used) << "system " << e.system << " satellite " << e.prn;
        EXPECT_EQ(static_cast<int>(s->Snr), e.snr) << "system " << e.system << " satellite " << e.prn;
    }
}

struct GrilProbeHost : GrilHost {
    CGnssData data;
    int replyState = 2;
    int GrilSend(const char*, int, int) override { return 0; }
    CGnssData& GrilWorking() override { return data; }
    void GrilSetReplyState(int state) override { replyState = state; }
    void GrilPublish(int) override { replyState = 0; }
    bool GrilPendingIs(const char*) override { return false; }
    double GrilAntennaHeight() override { return 0.0; }
};

} // namespace gnss_review_step3_test
using namespace gnss_review_step3_test;

// NovAtel OEM3 takes GSA and GSV whenever they come: every system of the
// epoch reaches its sky list apart from the others, under either BeiDou
// talker, on two epochs running.
TEST(GnssReviewStep3, TheOem3DriverKeepsEverySystemOfAModernEpoch)
{
    for (const char* beidou : { "GB", "BD" }) {
        SCOPED_TRACE(beidou);
        CGnssProfileStore store;
        DriverProbe<CNovatelOem3Receiver> d(&store);
        for (int epoch = 0; epoch < 2; ++epoch) {
            SCOPED_TRACE(epoch);
            for (const std::string& s : MultiGnssEpoch(beidou))
                d.Feed(s);
            ExpectTheEpochsSatellites(*d.Record().GetSatList());
        }
    }
}

// The GRIL driver (Javad, Topcon) asks its receiver for GSA and GSV: every
// system of the epoch reaches its sky list apart from the others (Galileo 5
// and 13 used do not mark GPS 5 and 13), under either BeiDou talker.
TEST(GnssReviewStep3, TheGrilParserKeepsEverySystemOfAModernEpoch)
{
    for (const char* beidou : { "GB", "BD" }) {
        SCOPED_TRACE(beidou);
        GrilReplyParser parser(false);
        GrilProbeHost host;
        for (const std::string& s : MultiGnssEpoch(beidou)) {
            host.replyState = 2;
            parser.Parse(s.c_str(), static_cast<int>(s.size()), host);
        }
        ExpectTheEpochsSatellites(*host.data.GetSatList());
    }
}

// RMC gives two digits of the year (2000-2099). Past midnight, with no
// new RMC yet, the GGA's date moves on by the calendar: a leap day in 2000,
// none in 2001 or 2100... within the century the two digits can name.
TEST(GnssReviewStep3, RmcDatesMoveOnAtMidnightByTheCalendar)
{
    const struct {
        const char* date; // RMC ddmmyy
        CGnssTime expected;
    } cases[] = {
        { "280200", { 2000, 2, 29, 0, 0, 1 } },
        { "280201", { 2001, 3, 1, 0, 0, 1 } },
        { "280296", { 2096, 2, 29, 0, 0, 1 } },
        { "311226", { 2027, 1, 1, 0, 0, 1 } },
        { "300626", { 2026, 7, 1, 0, 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        nmeatest::NmeaDriver d;
        d.Feed(Checked(std::string("$GPRMC,235959.00,A,4807.038,N,01131.000,E,0.0,0.0,") + c.date + ",,"));
        d.Feed(Checked("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        d.Feed(Checked("$GPGGA,000001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.expected);
    }
}

// An RMC dated 311299 is 31 December 2099; the GGA one second past midnight
// is on 1 January 2100, not 2000 (the day after cannot be written back in
// two digits).
TEST(GnssReviewStep3, RmcDateMovesOnPastTheLastDayOfTheCentury)
{
    nmeatest::NmeaDriver d;
    d.Feed(Checked("$GPRMC,235959.00,A,4807.038,N,01131.000,E,0.0,0.0,311299,,"));
    d.Feed(Checked("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(d.Solution().Time, (CGnssTime { 2099, 12, 31, 23, 59, 59 }));
    d.Feed(Checked("$GPGGA,000001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(d.Solution().Time, (CGnssTime { 2100, 1, 1, 0, 0, 1 }));
}
