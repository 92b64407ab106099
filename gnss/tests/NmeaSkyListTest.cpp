// Satellites in use and the sky list of a receiver's epoch bursts: one GSA
// per system (NMEA 4.10 and 4.11), GSV groups per system and per signal,
// GSAs before the GGA, an empty GSA for a system with none in use. Each
// burst is written from a description of the sky (system, number, place,
// strength, in use or not), which is also what the driver must give back.
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnss/NmeaSkyList.h"
#include "NmeaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace nmeaskylisttest {

struct SkySat {
    int system;
    int prn;
    int elevation, azimuth, snr;
    bool used;
};

enum class GsaForm {
    OneGp, // one $GPGSA, GPS only
    PerSystemWithId, // one $GNGSA per system, the system in its last field
    PerSystemWithIdAndEmptyQzss, // the same and an empty one for QZSS
    PerSystemWithoutId, // NMEA 4.0: one $GNGSA per system, numbers 65-96 for GLONASS
};

struct Burst {
    const char* name;
    GsaForm gsa;
    bool gsaBeforeGga;
    bool signals; // GSV groups end with their signal (NMEA 4.10)
    bool secondSignal; // every system's group again for a second signal
    bool ggaCounts; // the GGA's field 8 gives the count
};

const char* Talker(int system)
{
    switch (system) {
    case kGnssSystemGps: return "GP";
    case kGnssSystemGlonass: return "GL";
    case kGnssSystemGalileo: return "GA";
    case kGnssSystemBeidou: return "GB";
    default: return "GQ";
    }
}

std::string SkySentence(const std::string& body) { return nmeatest::WithChecksum(body); }

// The sentences of one epoch of `sky` in the burst's form.
std::vector<std::string> SkySentences(const Burst& burst, const std::vector<SkySat>& sky)
{
    std::vector<int> systems;
    for (const SkySat& s : sky)
        if (std::find(systems.begin(), systems.end(), s.system) == systems.end())
            systems.push_back(s.system);
    int used = 0;
    for (const SkySat& s : sky)
        used += s.used ? 1 : 0;

    char text[400];
    const std::string talker = burst.gsa == GsaForm::OneGp ? "GP" : "GN";
    std::snprintf(text, sizeof text, "$%sGGA,120000.00,5230.0000000,N,01324.0000000,E,4,%s,0.9,100.000,M,0.0,M,0.5,",
        talker.c_str(), burst.ggaCounts ? std::to_string(used).c_str() : "");
    const std::string gga = SkySentence(text);

    std::vector<std::string> gsas;
    auto gsa = [&](const std::string& name, const std::vector<int>& numbers, int id) {
        std::string body = "$" + name + ",A,3";
        for (size_t i = 0; i < 12; ++i)
            body += "," + (i < numbers.size() ? std::to_string(numbers[i]) : std::string());
        body += ",1.6,0.9,1.3";
        if (id > 0)
            body += "," + std::to_string(id);
        gsas.push_back(SkySentence(body));
    };
    for (int system : systems) {
        std::vector<int> numbers;
        for (const SkySat& s : sky)
            if (s.system == system && s.used)
                numbers.push_back(burst.gsa == GsaForm::PerSystemWithoutId && system == kGnssSystemGlonass ? s.prn + 64
                                                                                                            : s.prn);
        if (burst.gsa == GsaForm::OneGp)
            gsa("GPGSA", numbers, 0);
        else if (burst.gsa == GsaForm::PerSystemWithoutId)
            gsa("GNGSA", numbers, 0);
        else
            gsa("GNGSA", numbers, system);
    }
    if (burst.gsa == GsaForm::PerSystemWithIdAndEmptyQzss)
        gsa("GNGSA", {}, kGnssSystemQzss);

    std::vector<std::string> gsvs;
    const int signalCount = burst.secondSignal ? 2 : 1;
    for (int signal = 1; signal <= signalCount; ++signal) {
        for (int system : systems) {
            std::vector<SkySat> of;
            for (const SkySat& s : sky)
                if (s.system == system)
                    of.push_back(s);
            const int messages = static_cast<int>((of.size() + 3) / 4);
            for (int m = 0; m < messages; ++m) {
                std::string body = "$" + std::string(Talker(system)) + "GSV," + std::to_string(messages) + ","
                    + std::to_string(m + 1) + "," + std::to_string(of.size());
                for (size_t i = static_cast<size_t>(4 * m); i < of.size() && i < static_cast<size_t>(4 * m + 4); ++i) {
                    const int prn = burst.gsa == GsaForm::PerSystemWithoutId && system == kGnssSystemGlonass
                        ? of[i].prn + 64
                        : of[i].prn;
                    // The second signal is weaker.
                    std::snprintf(text, sizeof text, ",%02d,%02d,%03d,%02d", prn, of[i].elevation, of[i].azimuth,
                        of[i].snr - 6 * (signal - 1));
                    body += text;
                }
                if (burst.signals)
                    body += "," + std::to_string(signal == 1 ? 1 : 6);
                gsvs.push_back(SkySentence(body));
            }
        }
    }
    std::vector<std::string> out;
    if (!burst.gsaBeforeGga)
        out.push_back(gga);
    out.insert(out.end(), gsas.begin(), gsas.end());
    if (burst.gsaBeforeGga)
        out.push_back(gga);
    out.insert(out.end(), gsvs.begin(), gsvs.end());
    return out;
}

// A multi-system sky in which GPS, Galileo and BeiDou share numbers: GPS
// 20 is in use and BeiDou 20 is not, BeiDou 30 is in use and GPS 30 too.
std::vector<SkySat> MultiSystemSky()
{
    return {
        { 1, 2, 45, 120, 44, true }, { 1, 7, 30, 200, 41, true }, { 1, 8, 62, 80, 47, true },
        { 1, 12, 8, 310, 30, false }, { 1, 14, 55, 20, 45, true }, { 1, 20, 25, 250, 40, true },
        { 1, 29, 12, 150, 33, true }, { 1, 30, 70, 300, 46, true },
        { 2, 1, 40, 60, 42, true }, { 2, 8, 33, 170, 40, true }, { 2, 17, 5, 10, 28, false },
        { 3, 8, 50, 90, 44, true }, { 3, 13, 20, 220, 38, true }, { 3, 26, 65, 330, 46, true },
        { 3, 33, 9, 140, 31, false },
        { 4, 20, 15, 30, 35, false }, { 4, 30, 58, 190, 43, true },
    };
}

std::vector<SkySat> GpsSky()
{
    return {
        { 1, 2, 45, 120, 44, true }, { 1, 5, 30, 200, 41, true }, { 1, 7, 62, 80, 47, true },
        { 1, 9, 8, 310, 30, false }, { 1, 13, 55, 20, 45, true }, { 1, 20, 25, 250, 40, true },
        { 1, 29, 12, 150, 33, true }, { 1, 30, 70, 300, 46, true }, { 1, 51, 28, 160, 39, false },
    };
}

class NmeaSkyListBursts : public ::testing::TestWithParam<Burst> {};

TEST_P(NmeaSkyListBursts, EachEpochGivesItsSatellitesInUseAndItsSkyOnce)
{
    const Burst& burst = GetParam();
    nmeatest::NmeaDriver d;
    std::vector<SkySat> sky = burst.gsa == GsaForm::OneGp ? GpsSky() : MultiSystemSky();
    // NMEA 4.0 numbers tell GPS and GLONASS apart, not the later systems.
    if (burst.gsa == GsaForm::PerSystemWithoutId)
        sky.erase(std::remove_if(sky.begin(), sky.end(), [](const SkySat& s) { return s.system > kGnssSystemGlonass; }),
            sky.end());
    // Two epochs: the second has lost the first system's first satellite,
    // which must leave the list rather than stay from the epoch before.
    for (int epoch = 0; epoch < 2; ++epoch) {
        SCOPED_TRACE(testing::Message() << "epoch " << epoch + 1);
        if (epoch == 1)
            sky.erase(sky.begin());
        for (const std::string& s : SkySentences(burst, sky))
            ASSERT_GE(d.Feed(s), 0) << s;
        CGnssData data;
        ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
        const CGnssSatList& list = *data.GetSatList();
        int used = 0;
        for (const SkySat& s : sky)
            used += s.used ? 1 : 0;
        EXPECT_EQ(list.SatellitesUsed, used);
        ASSERT_EQ(list.GetCount(), static_cast<int>(sky.size()));
        for (const SkySat& s : sky) {
            const int prn = burst.gsa == GsaForm::PerSystemWithoutId && s.system == kGnssSystemGlonass ? s.prn + 64
                                                                                                         : s.prn;
            const CGnssSatellite* got = const_cast<CGnssSatList&>(list).Find(s.system, prn);
            ASSERT_NE(got, nullptr) << "system " << s.system << " satellite " << s.prn;
            EXPECT_EQ(got->Used, s.used ? 1 : 0) << "system " << s.system << " satellite " << s.prn;
            EXPECT_EQ(got->Elevation, s.elevation);
            EXPECT_EQ(got->Azimuth, s.azimuth);
            EXPECT_EQ(got->Snr, s.snr) << "the first signal's strength";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bursts, NmeaSkyListBursts,
    ::testing::Values(Burst { "OneGpGsa", GsaForm::OneGp, false, false, false, true },
        Burst { "FourGnGsas", GsaForm::PerSystemWithId, false, true, false, true },
        Burst { "FourGnGsasAndAnEmptyOne", GsaForm::PerSystemWithIdAndEmptyQzss, false, true, false, true },
        Burst { "GsasBeforeTheGga", GsaForm::PerSystemWithIdAndEmptyQzss, true, true, false, true },
        Burst { "PerSignalGsvGroups", GsaForm::PerSystemWithId, false, true, true, true },
        Burst { "GnGsasWithoutSystem", GsaForm::PerSystemWithoutId, false, false, false, true },
        Burst { "AGgaWithoutItsCount", GsaForm::PerSystemWithIdAndEmptyQzss, false, true, true, false }),
    [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

// A receiver whose GGA gave the count and then comes without it, after the
// epoch's GSAs: the count is the GSAs', not the one the last GGA gave (the
// first such epoch showed the old count, too few for a measurement).
TEST(NmeaSkyListTest, AGgaWithoutItsCountAfterOneWithItTakesTheGsasCount)
{
    nmeatest::NmeaDriver d;
    const Burst counted { "Counted", GsaForm::OneGp, false, false, false, true };
    const Burst uncounted { "Uncounted", GsaForm::PerSystemWithIdAndEmptyQzss, true, true, false, false };
    const std::vector<SkySat> gps = GpsSky();
    const std::vector<SkySat> multi = MultiSystemSky();
    for (const std::string& s : SkySentences(counted, gps))
        ASSERT_GE(d.Feed(s), 0) << s;
    for (const std::string& s : SkySentences(uncounted, multi))
        ASSERT_GE(d.Feed(s), 0) << s;
    CGnssData data;
    ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
    const long used = std::count_if(multi.begin(), multi.end(), [](const SkySat& s) { return s.used; });
    EXPECT_EQ(data.GetSatList()->SatellitesUsed, used);
}

// A GSV group counts from its first message: a stream joined at a group's
// second message gives none of that group's satellites and every other
// group's in full (the join once took the part as the epoch's sky); an
// epoch whose group lost its first message keeps that group's last whole
// reading (the epoch before's, which had set GPS 30), not the part.
TEST(NmeaSkyListTest, APartGsvGroupGivesNoneOfItsSatellites)
{
    const Burst burst { "FourGnGsas", GsaForm::PerSystemWithId, false, true, false, true };
    const std::vector<SkySat> sky = MultiSystemSky();
    std::vector<SkySat> before = sky;
    before.erase(std::find_if(before.begin(), before.end(),
        [](const SkySat& s) { return s.system == kGnssSystemGps && s.prn == 30; }));
    const std::vector<std::string> epoch = SkySentences(burst, sky);
    auto firstGpsGsv = std::find_if(
        epoch.begin(), epoch.end(), [](const std::string& s) { return s.rfind("$GPGSV,2,1,", 0) == 0; });
    ASSERT_NE(firstGpsGsv, epoch.end());
    ASSERT_EQ(firstGpsGsv[1].rfind("$GPGSV,2,2,", 0), 0u);
    const size_t first = static_cast<size_t>(firstGpsGsv - epoch.begin());

    const struct {
        const char* name;
        bool epochBefore;
        size_t dropped; // the sentence left out of the epoch that is checked
        size_t from; // where the epoch that is checked begins
    } cases[] = {
        { "joined at the group's second message", false, first, first },
        { "the group's first message lost", true, first, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nmeatest::NmeaDriver d;
        if (c.epochBefore) {
            for (const std::string& s : SkySentences(burst, before))
                ASSERT_GE(d.Feed(s), 0) << s;
        }
        for (size_t i = c.from; i < epoch.size(); ++i) {
            if (i == c.dropped)
                continue;
            ASSERT_GE(d.Feed(epoch[i]), 0) << epoch[i];
        }
        CGnssData data;
        ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
        CGnssSatList& list = *data.GetSatList();
        std::vector<int> gps, gpsBefore;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->System == kGnssSystemGps)
                gps.push_back(list.GetAt(i)->Prn);
        if (c.epochBefore)
            for (const SkySat& s : before)
                if (s.system == kGnssSystemGps)
                    gpsBefore.push_back(s.prn);
        std::sort(gps.begin(), gps.end());
        EXPECT_EQ(gps, gpsBefore);
        for (const SkySat& s : sky) {
            if (s.system == kGnssSystemGps)
                continue;
            EXPECT_NE(list.Find(s.system, s.prn), nullptr) << "system " << s.system << " satellite " << s.prn;
        }
    }
}

// A stream of GSAs alone, joined in the middle of an epoch's run: from the
// first whole run on, each epoch's used set is its own, not the end of one
// run joined to the start of the next. Each epoch's GSAs name other
// satellites, so a mixed set shows.
TEST(NmeaSkyListTest, GsasAloneJoinedMidRunGiveOneEpochsUsedSet)
{
    // One GSA of a run: its system, how many it lists, after how many of
    // the system's numbers (a system's second GSA), and whether the count
    // changes from epoch to epoch.
    struct Run {
        int system, count, after;
        bool varies;
        int Count(int epoch) const { return count + (varies ? (epoch + system) % 3 : 0); }
    };
    auto gsa = [](const Run& r, int epoch) {
        std::string body = "$GNGSA,A,3";
        const int base = (r.system == kGnssSystemGlonass ? 65 : 1) + r.after;
        for (int i = 0; i < 12; ++i)
            body += "," + (i < r.Count(epoch) ? std::to_string(base + i) : std::string());
        return SkySentence(body + ",1.2,0.7,1.0," + std::to_string(r.system));
    };
    const struct {
        const char* name;
        std::vector<Run> run; // one epoch's GSAs in the receiver's order
        size_t joinedAt; // the first GSA the stream gives
        std::vector<Run> later; // the run from the third epoch on (empty: the same)
    } cases[] = {
        { "joined at Galileo", { { 1, 8, 0, true }, { 2, 5, 0, true }, { 3, 6, 0, true }, { 4, 7, 0, true } },
            2, {} },
        { "joined at GPS's second GSA",
            { { 1, 12, 0, false }, { 1, 1, 12, true }, { 2, 5, 0, true }, { 3, 6, 0, true } }, 1, {} },
        { "joined at GLONASS's, then GPS's GSA stops",
            { { 1, 8, 0, true }, { 2, 5, 0, true }, { 3, 6, 0, true } }, 1,
            { { 2, 5, 0, true }, { 3, 6, 0, true } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nmeatest::NmeaDriver d;
        for (size_t i = c.joinedAt; i < c.run.size(); ++i)
            d.Feed(gsa(c.run[i], 0));
        for (int epoch = 1; epoch <= 4; ++epoch) {
            SCOPED_TRACE(testing::Message() << "epoch " << epoch);
            const std::vector<Run>& run = epoch >= 3 && !c.later.empty() ? c.later : c.run;
            int used = 0;
            for (const Run& r : run) {
                d.Feed(gsa(r, epoch));
                used += r.Count(epoch);
            }
            CGnssData data;
            ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
            EXPECT_EQ(data.GetSatList()->SatellitesUsed, used);
        }
    }
}

// A system with more than twelve satellites in use takes two GSAs: both
// belong to the epoch.
TEST(NmeaSkyListTest, ASystemWithMoreThanTwelveInUseTakesTwoGsas)
{
    nmeatest::NmeaDriver d;
    const std::string first = SkySentence("$GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.1,0.6,0.9,1");
    const std::string second = SkySentence("$GNGSA,A,3,13,14,,,,,,,,,,,1.1,0.6,0.9,1");
    const std::string glonass = SkySentence("$GNGSA,A,3,01,02,03,,,,,,,,,,1.1,0.6,0.9,2");
    for (int epoch = 0; epoch < 2; ++epoch) {
        d.Feed(first);
        d.Feed(second);
        d.Feed(glonass);
        CGnssData data;
        ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
        EXPECT_EQ(data.GetSatList()->SatellitesUsed, 17);
    }
}

// Between an epoch's first GSA and its last the satellites in use are a
// whole solution: a GSA of the epoch before stands until its own comes again
// or one that came after it does; a GSA the epoch passes over (a system, or
// a system's second twelve, that left the solution) goes then, and one the
// run ends without goes when the run closes. The GGAs count 00, so the count
// is the GSAs'.
TEST(NmeaSkyListTest, TheCountChangesSystemBySystemBetweenAnEpochsGsas)
{
    auto gga = [](int second) {
        return SkySentence(
            "$GNGGA,12000" + std::to_string(second) + ".00,5230.0000,N,01324.0000,E,1,00,0.9,100.0,M,0.0,M,,");
    };
    auto gsa = [](int system, int first, int count) {
        std::string body = "$GNGSA,A,3";
        for (int i = 0; i < 12; ++i)
            body += "," + (i < count ? std::to_string(first + i) : std::string());
        return SkySentence(body + ",1.2,0.7,1.0," + std::to_string(system));
    };
    const std::string zda = SkySentence("$GNZDA,120001.00,17,12,2026,00,00");
    const struct {
        const char* name;
        std::vector<std::string> before; // a whole epoch
        // The next epoch's sentences, each with the count after it.
        std::vector<std::pair<std::string, int>> epoch;
    } cases[] = {
        { "the last system's GSA stops: it goes when the run closes",
            { gga(0), gsa(1, 1, 5), gsa(2, 65, 3), gsa(3, 1, 2) },
            { { gga(1), 10 }, { gsa(1, 1, 4), 9 }, { gsa(2, 65, 3), 9 }, { zda, 7 } } },
        { "a system between stops: it goes when the next one comes",
            { gga(0), gsa(1, 1, 5), gsa(2, 65, 3), gsa(3, 1, 2) },
            { { gga(1), 10 }, { gsa(1, 1, 5), 10 }, { gsa(3, 1, 2), 7 }, { zda, 7 } } },
        { "GPS's second twelve stops",
            { gga(0), gsa(1, 1, 12), gsa(1, 13, 2), gsa(2, 65, 3) },
            { { gga(1), 17 }, { gsa(1, 1, 12), 17 }, { gsa(2, 65, 3), 15 }, { zda, 15 } } },
        { "a system comes in: it adds to the epoch before's",
            { gga(0), gsa(1, 1, 5), gsa(2, 65, 3) },
            { { gga(1), 8 }, { gsa(1, 1, 5), 8 }, { gsa(2, 65, 3), 8 }, { gsa(3, 1, 4), 12 }, { zda, 12 } } },
        { "one GSA per system and band",
            { gga(0), gsa(1, 1, 3), gsa(3, 1, 3), gsa(1, 1, 2), gsa(3, 4, 2) },
            { { gga(1), 8 }, { gsa(1, 1, 4), 9 }, { gsa(3, 1, 3), 9 }, { gsa(1, 1, 2), 9 }, { gsa(3, 4, 1), 8 },
                { zda, 8 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nmeatest::NmeaDriver d;
        for (const std::string& sentence : c.before)
            d.Feed(sentence);
        for (const auto& [sentence, count] : c.epoch) {
            d.Feed(sentence);
            CGnssData data;
            ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
            EXPECT_EQ(data.GetSatList()->SatellitesUsed, count) << "after " << sentence;
        }
    }
}

TEST(NmeaSkyListTest, NumbersOfCombinedSentencesTellTheirSystem)
{
    EXPECT_EQ(NmeaSkyList::SystemOfNumber(5), kGnssSystemGps);
    EXPECT_EQ(NmeaSkyList::SystemOfNumber(46), kGnssSystemGps); // SBAS
    EXPECT_EQ(NmeaSkyList::SystemOfNumber(70), kGnssSystemGlonass);
    EXPECT_EQ(NmeaSkyList::SystemOfNumber(305), kGnssSystemGalileo);
    EXPECT_EQ(NmeaSkyList::SystemOfNumber(420), kGnssSystemBeidou);
    EXPECT_EQ(NmeaSkyList::SystemOfNumber(195), kGnssSystemQzss);
    EXPECT_EQ(NmeaSkyList::SystemOfTalker('G', 'N'), kGnssSystemUnknown);
    EXPECT_EQ(NmeaSkyList::SystemOfTalker('B', 'D'), kGnssSystemBeidou);
    EXPECT_EQ(NmeaSkyList::SystemOfTalker('I', 'N'), -1);
    EXPECT_EQ(NmeaSkyList::SystemOfTalker('Q', 'Z'), kGnssSystemQzss);
}

// Each numbering receivers use names the same satellite: the system a
// talker or GSA names with its own or extended numbers, and the extended
// numbers alone under GN or GP (gpsd's reading of the same numbers).
TEST(NmeaSkyListTest, EveryNumberingNamesTheSameSatellite)
{
    const struct {
        int system, number, ownSystem, own;
    } cases[] = {
        { kGnssSystemGalileo, 5, kGnssSystemGalileo, 5 },
        { kGnssSystemGalileo, 105, kGnssSystemGalileo, 5 }, // Quectel
        { kGnssSystemGalileo, 305, kGnssSystemGalileo, 5 },
        { kGnssSystemBeidou, 205, kGnssSystemBeidou, 5 }, // SiRF, Quectel
        { kGnssSystemBeidou, 405, kGnssSystemBeidou, 5 },
        { kGnssSystemQzss, 2, kGnssSystemQzss, 2 },
        { kGnssSystemQzss, 194, kGnssSystemQzss, 2 },
        { kGnssSystemGlonass, 70, kGnssSystemGlonass, 70 },
        { kGnssSystemGps, 40, kGnssSystemGps, 40 }, // SBAS
        { kGnssSystemGps, 131, kGnssSystemGps, 131 }, // SBAS
        { kGnssSystemGps, 70, kGnssSystemGlonass, 70 },
        { kGnssSystemGps, 194, kGnssSystemQzss, 2 },
        { kGnssSystemUnknown, 5, kGnssSystemGps, 5 },
        { kGnssSystemUnknown, 70, kGnssSystemGlonass, 70 },
        { kGnssSystemUnknown, 205, kGnssSystemBeidou, 5 },
        { kGnssSystemUnknown, 305, kGnssSystemGalileo, 5 },
        { kGnssSystemUnknown, 405, kGnssSystemBeidou, 5 },
        { kGnssSystemUnknown, 194, kGnssSystemQzss, 2 },
    };
    for (const auto& c : cases) {
        const NmeaSkyList::Satellite s = NmeaSkyList::Identify(c.system, c.number);
        EXPECT_EQ(s.system, c.ownSystem) << c.system << "/" << c.number;
        EXPECT_EQ(s.prn, c.own) << c.system << "/" << c.number;
    }
}

} // namespace nmeaskylisttest
