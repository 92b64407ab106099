// One epoch of a multi-GNSS rover as receivers of today send it: GPS,
// GLONASS, Galileo, BeiDou (under GB, or BD as older firmware writes it)
// and QZSS; one GSA per system with its system ID (NMEA 4.10/4.11) and
// one GSV group per system with its signal. Satellite numbers 5, 13 and 15
// stand in several systems, so a driver that mixes the systems up shows
// it. The expectation is read off the sentences' own fields.
#pragma once

#include "NmeaTestSupport.h"
#include "gnss/CGnssData.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace multignss {

// The GSAs of the epoch, one per system.
inline std::vector<std::string> Gsas()
{
    using nmeatest::WithChecksum;
    return {
        WithChecksum("$GNGSA,A,3,05,13,15,,,,,,,,,,1.10,0.60,0.92,1"), // GPS 5, 13, 15
        WithChecksum("$GNGSA,A,3,67,68,,,,,,,,,,,1.10,0.60,0.92,2"), // GLONASS 67, 68
        WithChecksum("$GNGSA,A,3,05,13,,,,,,,,,,,1.10,0.60,0.92,3"), // Galileo 5, 13
        WithChecksum("$GNGSA,A,3,13,15,,,,,,,,,,,1.10,0.60,0.92,4"), // BeiDou 13, 15
        WithChecksum("$GNGSA,A,3,02,,,,,,,,,,,,1.10,0.60,0.92,5"), // QZSS 2
    };
}

// The GSV groups of the epoch. `beidou` is the BeiDou talker; with
// `gps18Set` GPS 18 has gone below the horizon.
inline std::vector<std::string> Gsvs(const std::string& beidou, bool gps18Set = false)
{
    using nmeatest::WithChecksum;
    return {
        gps18Set ? WithChecksum("$GPGSV,1,1,03,05,45,100,44,13,60,200,46,15,30,300,40,1")
                 : WithChecksum("$GPGSV,1,1,04,05,45,100,44,13,60,200,46,15,30,300,40,18,10,050,30,1"),
        WithChecksum("$GLGSV,1,1,02,67,50,080,42,68,35,160,41,1"),
        WithChecksum("$GAGSV,1,1,03,05,40,110,43,13,55,210,45,21,12,020,28,7"),
        WithChecksum("$" + beidou + "GSV,1,1,03,13,70,250,47,15,25,330,39,05,05,090,22,1"),
        WithChecksum("$GQGSV,1,1,01,02,75,180,48,1"),
    };
}

// The whole epoch: the GSAs, then the GSV groups.
inline std::vector<std::string> Epoch(const std::string& beidou, bool gps18Set = false)
{
    std::vector<std::string> all = Gsas();
    for (std::string& s : Gsvs(beidou, gps18Set))
        all.push_back(s);
    return all;
}

// The same epoch as a receiver of NMEA 4.0 and before sends it: one GN GSA
// without a system ID naming every system's satellites by the extended
// numbers (GLONASS 65-96, Galileo 301 on, BeiDou 401 on, QZSS 193 on), and
// GSV groups without a signal whose own numbering is the receiver's
// (Galileo from 301, BeiDou from 201 as SiRF numbers it, QZSS under QZ
// from 193).
inline std::vector<std::string> ExtendedEpoch()
{
    using nmeatest::WithChecksum;
    return {
        WithChecksum("$GNGSA,A,3,05,13,15,67,68,305,313,413,415,194,,,1.10,0.60,0.92"),
        WithChecksum("$GPGSV,1,1,04,05,45,100,44,13,60,200,46,15,30,300,40,18,10,050,30"),
        WithChecksum("$GLGSV,1,1,02,67,50,080,42,68,35,160,41"),
        WithChecksum("$GAGSV,1,1,03,305,40,110,43,313,55,210,45,321,12,020,28"),
        WithChecksum("$GBGSV,1,1,03,213,70,250,47,215,25,330,39,205,05,090,22"),
        WithChecksum("$QZGSV,1,1,01,194,75,180,48"),
    };
}

// What the sentences say: each satellite by system and number, used when
// its system's GSA lists it, with the GSV's SNR.
struct Seen {
    int system, prn, used, snr;
};
inline constexpr Seen kSeen[] = {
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

// The list holds exactly the epoch's satellites (without GPS 18 when it
// has set), each with its own used flag and SNR.
inline void ExpectTheEpochsSatellites(const CGnssSatList& constList, bool gps18Set = false)
{
    CGnssSatList& list = const_cast<CGnssSatList&>(constList);
    EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(kSeen)) - (gps18Set ? 1 : 0));
    for (const Seen& e : kSeen) {
        const CGnssSatellite* s = list.Find(e.system, e.prn);
        if (gps18Set && e.system == kGnssSystemGps && e.prn == 18) {
            EXPECT_EQ(s, nullptr) << "GPS 18 has set";
            continue;
        }
        ASSERT_NE(s, nullptr) << "system " << e.system << " satellite " << e.prn;
        EXPECT_EQ(s->Used, e.used) << "system " << e.system << " satellite " << e.prn;
        EXPECT_EQ(static_cast<int>(s->Snr), e.snr) << "system " << e.system << " satellite " << e.prn;
    }
}

// A driver's two-command satellite query answered with the epoch, as the
// sender meets it (`Probe` is a DriverProbe): the first GSA answers the
// GSA query, the other GSAs come while the GSV query waits and must not
// answer it, the first complete group answers the GSV query, and the
// groups after it come while the next command (`next`) waits and leave
// its reply alone. Then the published list holds the epoch. With
// `afterAnEpoch` (an epoch was read before this one) the list published
// after every group holds the whole sky: the groups read again and the
// others' last readings, never only the systems read so far.
template <class Probe>
void AnswerTheQueryWithTheEpoch(Probe& d, const char* gsaQuery, const char* gsvQuery, const char* next,
    const std::string& beidou, bool gps18Set = false, bool afterAnEpoch = false)
{
    const std::vector<std::string> gsas = Gsas();
    const std::vector<std::string> gsvs = Gsvs(beidou, gps18Set);
    d.SetPending(gsaQuery);
    EXPECT_EQ(d.Feed(gsas[0]), 1) << "the first GSA answers the GSA query";
    EXPECT_EQ(d.GetReplyState(), 0);
    d.SetPending(gsvQuery);
    for (size_t i = 1; i < gsas.size(); ++i) {
        EXPECT_EQ(d.Feed(gsas[i]), 0) << gsas[i];
        EXPECT_EQ(d.GetReplyState(), 2) << gsas[i];
    }
    EXPECT_EQ(d.Feed(gsvs[0]), 1) << "the first complete group answers the GSV query";
    EXPECT_EQ(d.GetReplyState(), 0);
    d.SetPending(next);
    for (size_t i = 0; i < gsvs.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(d.Feed(gsvs[i]), 0) << gsvs[i];
            EXPECT_EQ(d.GetReplyState(), 2) << gsvs[i];
        }
        if (afterAnEpoch) {
            SCOPED_TRACE(testing::Message() << "after " << gsvs[i]);
            ExpectTheEpochsSatellites(*d.Data()->GetSatList(), gps18Set);
        }
    }
    ExpectTheEpochsSatellites(*d.Data()->GetSatList(), gps18Set);
}

} // namespace multignss
