// A multi-GNSS epoch as a receiver of today
// sends it (GPS, GLONASS, Galileo, BeiDou under GB or BD, QZSS; one GSA
// per system with its system ID) through drivers other than the generic
// and Hemisphere ones, with the sentences' own fields as the reference.
#include "DriverProbe.h"
#include "MultiGnssEpoch.h"
#include "NmeaTestSupport.h"
#include "gnss/CGnssData.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/GrilReplyParser.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gnss_drivers_every_system_test {

using multignss::ExpectTheEpochsSatellites;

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
    // What a publish hands on: the satellites as they stand.
    void GrilPublish(int) override
    {
        replyState = 0;
        ++publishes;
        published.Copy(*data.GetSatList(), false);
    }
    int publishes = 0;
    CGnssSatList published;
    bool GrilPendingIs(const char*) override { return false; }
    double GrilAntennaHeight() override { return 0.0; }
};

} // namespace gnss_drivers_every_system_test
using namespace gnss_drivers_every_system_test;

// NovAtel OEM3 takes GSA and GSV whenever they come: every system of the
// epoch reaches its sky list apart from the others, under either BeiDou
// talker, on two epochs running.
TEST(DriversKeepEverySystem, TheOem3DriverKeepsEverySystemOfAModernEpoch)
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
// and 13 used do not mark GPS 5 and 13), under either BeiDou talker. In
// the second epoch (GPS 18 has set) every group is published with the
// whole sky, the groups not read again yet as the first epoch gave them.
TEST(DriversKeepEverySystem, TheGrilParserKeepsEverySystemOfAModernEpoch)
{
    for (const char* beidou : { "GB", "BD" }) {
        SCOPED_TRACE(beidou);
        GrilReplyParser parser(false);
        GrilProbeHost host;
        for (bool gps18Set : { false, true }) {
            SCOPED_TRACE(gps18Set ? "second epoch" : "first epoch");
            for (const std::string& s : multignss::Epoch(beidou, gps18Set)) {
                host.replyState = 2;
                const int published = host.publishes;
                parser.Parse(s.c_str(), static_cast<int>(s.size()), host);
                if (gps18Set && host.publishes > published) {
                    SCOPED_TRACE(testing::Message() << "after " << s);
                    ExpectTheEpochsSatellites(host.published, true);
                }
            }
            ExpectTheEpochsSatellites(*host.data.GetSatList(), gps18Set);
        }
    }
}

// The epoch in the extended numbering of NMEA 4.0 receivers (one GN GSA
// naming every system, Galileo from 301, BeiDou from 201 and 401, QZSS
// under QZ from 193) reaches every driver sharing the NMEA epoch as the
// same satellites, each marked used as the GSA says.
TEST(DriversKeepEverySystem, ExtendedNumbersNameTheSameSatellitesInEveryDriver)
{
    {
        CGnssProfileStore store;
        DriverProbe<CNovatelOem3Receiver> d(&store);
        for (const std::string& s : multignss::ExtendedEpoch())
            d.Feed(s);
        SCOPED_TRACE("NovAtel OEM3");
        ExpectTheEpochsSatellites(*d.Record().GetSatList());
    }
    {
        GrilReplyParser parser(false);
        GrilProbeHost host;
        for (const std::string& s : multignss::ExtendedEpoch()) {
            host.replyState = 2;
            parser.Parse(s.c_str(), static_cast<int>(s.size()), host);
        }
        SCOPED_TRACE("GRIL");
        ExpectTheEpochsSatellites(*host.data.GetSatList());
    }
    {
        CGnssProfileStore store;
        DriverProbe<CNmeaReceiver> d(&store);
        for (const std::string& s : multignss::ExtendedEpoch())
            d.Feed(s);
        SCOPED_TRACE("NMEA");
        ExpectTheEpochsSatellites(*d.Record().GetSatList());
        EXPECT_EQ(d.Record().GetSatList()->SatellitesUsed, 10);
    }
}
