// Receivers one step further: a multi-GNSS epoch as a receiver of today
// sends it (GPS, GLONASS, Galileo, BeiDou under GB or BD, QZSS; one GSA
// per system with its system ID) through drivers other than the generic
// and Hemisphere ones, with the sentences' own fields as the reference;
// and RMC's two-digit years across midnight.
#include "DriverProbe.h"
#include "MultiGnssEpoch.h"
#include "NmeaTestSupport.h"
#include "gnss/CGnssData.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/GrilReplyParser.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gnss_review_step3_test {

using multignss::ExpectTheEpochsSatellites;

std::string Checked(const std::string& body)
{
    return nmeatest::WithChecksum(body);
}

std::vector<std::string> MultiGnssEpoch(const std::string& beidou)
{
    return multignss::Epoch(beidou);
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
