// The satellites in use, the used set and the sky list of real receivers'
// epochs, each structure as today's receivers send it (excerpts of gpsd's
// regression logs in testdata/gnss): one GGA per constellation beside a GN
// GNS, a GN GGA counting 00, one GSA per system and signal band, a GGA of 17
// fields, a GGA count stopped at 12 and a stream joined in the middle of an
// epoch. Each epoch is fed line by line to the drivers that share the NMEA
// epoch (the generic NMEA make and Hemisphere); what each publishes once
// the epoch has ended, and the sky list after every GSV group, is held
// against what the test reads off the sentences, and the count also against
// the count read off by hand. The count and the used marks are held after
// every sentence the drivers publish on too: between an epoch's first GSA
// and its last they are a whole solution all the same.
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "DriverProbe.h"
#include "NmeaTalkerSystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace nmea_satellites_in_use_test {

using Satellite = std::pair<int, int>; // system (NMEA 4.10 numbering), number

// What one epoch's sentences say.
struct EpochTruth {
    std::string time;
    std::set<Satellite> used; // every GSA's satellites, whatever band
    bool gsaSent = false;
    // The satellites in use the last epoch with GSAs named: those that
    // stand until this epoch's first GSA.
    std::set<Satellite> usedBefore;
    const std::set<Satellite>& Used() const { return gsaSent ? used : usedBefore; }
    int wholeCount = -1; // the largest count of a GN GGA or GNS
    std::vector<std::pair<std::string, int>> talkerCounts; // a system's own GGA or GNS
    // The whole solution: a GN count, else the systems' counts added, and
    // never fewer than the GSAs name.
    int Count() const
    {
        return std::max(nmeatest::PositionCount(wholeCount, talkerCounts), static_cast<int>(used.size()));
    }
};

// The sky the GSV groups give, a group being a talker's (or, for Quectel's
// PQ, the named system's) satellites on one signal: every group as its
// last whole reading gave it. A receiver sends its GSVs every epoch or
// every few: a group stands until an epoch with GSVs has gone by without
// it (the receiver stopped sending it).
struct SkyTruth {
    struct Group {
        std::set<Satellite> satellites;
        int sent = 0; // the last epoch with GSVs that sent a message of it
    };
    std::map<std::pair<int, std::string>, Group> groups;
    int gsvEpoch = 0; // epochs with GSVs so far
    bool gsvThisEpoch = false;
    // The group being read: its key, its talker and count of messages, the
    // least number its next message may have (0: none) and what came.
    std::pair<int, std::string> key;
    std::string group;
    int next = 0;
    std::set<Satellite> reading;

    void NewEpoch() { gsvThisEpoch = false; }
    std::set<Satellite> Sky() const
    {
        std::set<Satellite> sky;
        for (const auto& g : groups)
            if (g.second.sent >= gsvEpoch - 1)
                sky.insert(g.second.satellites.begin(), g.second.satellites.end());
        return sky;
    }
};

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    const std::string body = line.substr(0, line.find('*'));
    std::stringstream in(body);
    std::string field;
    while (std::getline(in, field, ','))
        out.push_back(field);
    if (!body.empty() && body.back() == ',')
        out.emplace_back();
    return out;
}

bool ChecksumHolds(const std::string& line)
{
    const size_t star = line.rfind('*');
    if (star == std::string::npos)
        return true;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return line.compare(star + 1, 2, hex) == 0;
}

// A satellite of a sentence: a GN sentence's number tells GPS (1-64 with
// SBAS) from GLONASS (65-96); older BeiDou receivers number from 201,
// Quectel Galileo from 101.
Satellite SatelliteOf(int system, int number)
{
    if (system == 0)
        system = number >= 65 && number <= 96 ? 2 : 1;
    if (system == 4 && number > 200)
        number -= 200;
    if (system == 3 && number > 100)
        number -= 100;
    return { system, number };
}

// One GSA: its system (its talker's, or a GN one's system ID) and the
// satellites it lists.
struct GsaTruth {
    int system = 0;
    std::set<Satellite> listed;
};

GsaTruth ReadGsa(const std::vector<std::string>& f, int talkerSystem)
{
    GsaTruth gsa;
    gsa.system = talkerSystem;
    // A GN GSA names its system after the VDOP (a whole number).
    if (talkerSystem == 0 && f.size() > 18 && !f[18].empty() && f[18].find('.') == std::string::npos)
        gsa.system = std::stoi(f[18]);
    for (size_t i = 3; i < 15 && i < f.size(); ++i)
        if (!f[i].empty())
            gsa.listed.insert(SatelliteOf(gsa.system, std::stoi(f[i])));
    // A GN GSA without its system ID is its satellites' system.
    if (gsa.system == 0 && !gsa.listed.empty())
        gsa.system = gsa.listed.begin()->first;
    return gsa;
}

// The satellites in use as a driver publishes them at any moment: the
// epoch's GSAs read so far, and, until a sentence of a position or a time
// or a GSV closes the run, the epoch before's GSAs after the last of them
// that this epoch has sent again (a system's first, second... GSA of the
// epoch takes the place of the same one the epoch before; one the epoch
// passed over is no longer sent). The count is the whole solution's: the
// epoch's GN count, else its systems' counts added, as the position
// sentences read so far give it, and never fewer than those satellites.
struct PublishedTruth {
    std::vector<GsaTruth> before, now;
    bool closed = false;
    std::string countTime;
    std::set<std::string> counted; // the sentences the count's epoch counted
    int wholeCount = -1;
    std::map<std::string, int> talkerCounts;

    void Gsa(const GsaTruth& gsa, bool firstOfEpoch)
    {
        if (firstOfEpoch && !now.empty()) {
            before = now;
            now.clear();
        }
        if (firstOfEpoch)
            closed = false;
        now.push_back(gsa);
    }
    void Close()
    {
        if (!now.empty())
            closed = true;
    }
    void Count(const std::string& sentence, const std::string& time, const std::string& talker, int count)
    {
        if (time != countTime || counted.count(sentence) != 0) {
            countTime = time;
            counted.clear();
            wholeCount = -1;
            talkerCounts.clear();
        }
        counted.insert(sentence);
        if (count < 0)
            return;
        if (talker == "GN")
            wholeCount = std::max(wholeCount, count);
        else
            talkerCounts[talker] = std::max(talkerCounts[talker], count);
    }
    std::set<Satellite> Used() const
    {
        std::set<Satellite> used;
        for (const GsaTruth& g : now)
            used.insert(g.listed.begin(), g.listed.end());
        if (closed)
            return used;
        size_t from = 0;
        std::map<int, int> nth;
        for (size_t i = 0; i < before.size(); ++i) {
            const int n = nth[before[i].system]++;
            if (std::count_if(now.begin(), now.end(), [&](const GsaTruth& g) { return g.system == before[i].system; })
                > n)
                from = i + 1;
        }
        for (size_t i = from; i < before.size(); ++i)
            used.insert(before[i].listed.begin(), before[i].listed.end());
        return used;
    }
    // -1 before anything told it.
    int SatellitesUsed() const
    {
        const int count = nmeatest::PositionCount(wholeCount, talkerCounts);
        if (now.empty())
            return count;
        return std::max(count, static_cast<int>(Used().size()));
    }
};

std::vector<std::string> LogLines(const std::string& name)
{
    std::ifstream log(std::string(KW_TESTDATA) + "/gnss/" + name);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

// The time of day of a sentence that carries one; empty for the others.
std::string TimeOf(const std::vector<std::string>& f)
{
    const std::string kind = f[0].size() == 6 ? f[0].substr(3) : std::string();
    if ((kind == "GGA" || kind == "GNS" || kind == "RMC" || kind == "ZDA") && f.size() > 1)
        return f[1];
    if (kind == "GLL" && f.size() > 5)
        return f[5];
    return {};
}

// Reads one sentence into the epoch's truth and the sky's; true when it
// ended a GSV group.
bool Learn(const std::vector<std::string>& f, EpochTruth& epoch, SkyTruth& sky)
{
    if (f[0].size() != 6 || f[0][0] != '$')
        return false;
    const std::string talker = f[0].substr(1, 2);
    const std::string kind = f[0].substr(3);
    const int system = nmeatest::SystemOfTalker(talker);
    if (system < 0)
        return false;
    if (kind == "GSA") {
        epoch.gsaSent = true;
        const GsaTruth gsa = ReadGsa(f, system);
        epoch.used.insert(gsa.listed.begin(), gsa.listed.end());
    } else if (kind == "GSV") {
        if (f.size() < 4 || f[1].empty() || f[2].empty())
            return false;
        if (!sky.gsvThisEpoch)
            ++sky.gsvEpoch;
        sky.gsvThisEpoch = true;
        // After the groups of four: the signal (NMEA 4.10), and Quectel's
        // PQ names the system after it.
        const size_t after = (f.size() - 4) % 4;
        const std::string signal = after == 1 || after == 2 ? f[f.size() - after] : std::string();
        const int gsvSystem = talker == "PQ" ? std::stoi(f.back()) : system;
        // A group counts from its first message to its last (one lost
        // between leaves out its own satellites); a group whose first or
        // last message never came (the stream joined within it, or it was
        // lost) keeps what it gave before.
        const std::string group = f[0] + "/" + f[1];
        const int messages = std::stoi(f[1]);
        const int number = std::stoi(f[2]);
        if (number == 1) {
            sky.key = { gsvSystem, signal };
            sky.group = group;
            sky.next = 2;
            sky.reading.clear();
        } else if (sky.group != group || sky.next == 0 || number < sky.next) {
            sky.next = 0;
            sky.groups[{ gsvSystem, signal }].sent = sky.gsvEpoch;
            return false;
        } else {
            sky.next = number + 1;
        }
        sky.groups[sky.key].sent = sky.gsvEpoch;
        for (size_t i = 4; i + 2 < f.size(); i += 4)
            if (!f[i].empty() && !f[i + 1].empty() && !f[i + 2].empty())
                sky.reading.insert(SatelliteOf(gsvSystem, std::stoi(f[i])));
        if (number == messages) {
            sky.groups[sky.key].satellites = sky.reading;
            sky.next = 0;
            return true;
        }
    } else if ((kind == "GGA" || kind == "GNS") && f.size() > 7 && !f[7].empty()) {
        const int count = std::stoi(f[7]);
        if (system == 0) {
            epoch.wholeCount = std::max(epoch.wholeCount, count);
        } else {
            auto known = std::find_if(epoch.talkerCounts.begin(), epoch.talkerCounts.end(),
                [&](const auto& c) { return c.first == talker; });
            if (known == epoch.talkerCounts.end())
                epoch.talkerCounts.emplace_back(talker, count);
            else
                known->second = std::max(known->second, count);
        }
    }
    return false;
}

struct LogCase {
    const char* name;
    const char* file;
    // The whole solution's count of each epoch checked, read off the log by
    // hand (its GN GGA or GNS, or its GSAs where they name more).
    std::vector<int> counts;
    // An epoch is checked once a whole epoch came before it (the first may
    // have been joined in its middle), or from the join where the excerpt
    // shows what the join itself gives.
    int firstChecked = 2;
    // The sentences that begin so are left out from the log's second epoch
    // on: a receiver that stopped sending them.
    const char* stops = nullptr;
    // A stream that sends sentences of this kind alone ("GSA"), joined at
    // the first sentence that begins with `joinedAt`: the drivers get those
    // alone, from there on, and the test reads the epochs off the whole log
    // and what each epoch says off the sentences the drivers got.
    const char* alone = nullptr;
    const char* joinedAt = nullptr;
};

template <class Driver>
void CheckLog(const LogCase& c)
{
    CGnssProfileStore store;
    DriverProbe<Driver> driver(&store);
    const std::vector<std::string> lines = LogLines(c.file);
    ASSERT_FALSE(lines.empty()) << c.file;
    EpochTruth epoch;
    SkyTruth skyTruth;
    PublishedTruth published;
    int epochsBegun = 0;
    bool joined = false;
    std::vector<int> counts;
    // The sky list and the satellites marked used, as published.
    auto checkSky = [&](CGnssSatList& list) {
        std::set<Satellite> sky, used;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CGnssSatellite* s = list.GetAt(i);
            EXPECT_TRUE(sky.insert({ s->System, s->Prn }).second) << "twice: " << s->System << "/" << s->Prn;
            if (s->Used != 0)
                used.insert({ s->System, s->Prn });
        }
        const std::set<Satellite> truth = skyTruth.Sky();
        EXPECT_EQ(sky, truth) << "the sky list";
        std::set<Satellite> usedInSky;
        for (const Satellite& s : epoch.Used())
            if (truth.count(s) != 0)
                usedInSky.insert(s);
        EXPECT_EQ(used, usedInSky) << "the satellites marked used";
    };
    auto check = [&] {
        SCOPED_TRACE(testing::Message() << c.file << " epoch " << epoch.time);
        CGnssData data;
        ASSERT_EQ(driver.GetPublishedData(data), 1);
        CGnssSatList& list = *data.GetSatList();
        EXPECT_EQ(list.SatellitesUsed, epoch.Count());
        counts.push_back(list.SatellitesUsed);
        checkSky(list);
    };
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Fields(line);
        const std::string time = line[0] == '$' && ChecksumHolds(line) ? TimeOf(f) : std::string();
        if (!time.empty() && time != epoch.time) {
            if (epochsBegun >= c.firstChecked)
                check();
            ++epochsBegun;
            const std::set<Satellite> usedBefore = epoch.Used();
            epoch = EpochTruth {};
            epoch.time = time;
            epoch.usedBefore = usedBefore;
            skyTruth.NewEpoch();
        }
        if (c.joinedAt != nullptr && !joined) {
            if (line.rfind(c.joinedAt, 0) != 0)
                continue;
            joined = true;
        }
        if (c.stops != nullptr && epochsBegun >= 2 && line.rfind(c.stops, 0) == 0)
            continue;
        if (c.alone != nullptr && (f[0].size() != 6 || f[0].compare(3, 3, c.alone) != 0))
            continue;
        driver.Parse(line);
        if (line[0] != '$' || !ChecksumHolds(line))
            continue;
        const bool firstGsa = !epoch.gsaSent;
        // Every group that ends is published with the whole sky: the
        // groups of this epoch read so far, the others' last readings.
        const bool groupEnded = Learn(f, epoch, skyTruth);
        if (groupEnded) {
            SCOPED_TRACE(testing::Message() << c.file << " epoch " << epoch.time << " after " << line);
            CGnssData data;
            ASSERT_EQ(driver.GetPublishedData(data), 1);
            checkSky(*data.GetSatList());
        }
        if (f[0].size() != 6 || nmeatest::SystemOfTalker(f[0].substr(1, 2)) < 0)
            continue;
        const std::string kind = f[0].substr(3);
        // A GGA without a position is refused, its count too.
        const bool position = kind == "GGA" ? f.size() > 7 && !f[2].empty() && !f[4].empty() : kind == "GNS";
        if (kind == "GSA")
            published.Gsa(ReadGsa(f, nmeatest::SystemOfTalker(f[0].substr(1, 2))), firstGsa);
        else if (kind == "GSV" || kind == "GGA" || kind == "GNS" || kind == "RMC" || kind == "GLL" || kind == "ZDA"
            || kind == "VTG" || kind == "GST")
            published.Close();
        if (position)
            published.Count(f[0], f[1], f[0].substr(1, 2), f[7].empty() ? -1 : std::stoi(f[7]));
        // What the sentence published: the count and the used marks of a
        // whole solution.
        const bool publishes = kind == "GSA" || groupEnded || position || kind == "RMC" || kind == "ZDA"
            || kind == "VTG";
        if (!publishes || published.SatellitesUsed() < 0 || epochsBegun < c.firstChecked)
            continue;
        SCOPED_TRACE(testing::Message() << c.file << " epoch " << epoch.time << " after " << line);
        CGnssData data;
        ASSERT_EQ(driver.GetPublishedData(data), 1);
        const CGnssSatList& list = *data.GetSatList();
        EXPECT_EQ(list.SatellitesUsed, published.SatellitesUsed());
        const std::set<Satellite> used = published.Used();
        for (int i = 0; i < list.GetCount(); ++i) {
            const CGnssSatellite* s = list.GetAt(i);
            EXPECT_EQ(s->Used != 0, used.count({ s->System, s->Prn }) != 0) << "marked used: " << s->System
                                                                             << "/" << s->Prn;
        }
    }
    EXPECT_EQ(counts, c.counts) << c.file;
}

class NmeaSatellitesInUse : public ::testing::TestWithParam<LogCase> {};

TEST_P(NmeaSatellitesInUse, TheGenericDriverCountsTheWholeSolution)
{
    CheckLog<CNmeaReceiver>(GetParam());
}

TEST_P(NmeaSatellitesInUse, TheHemisphereDriverCountsTheWholeSolution)
{
    CheckLog<CHemisphereReceiver>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Receivers, NmeaSatellitesInUse,
    ::testing::Values(
        // GPGGA 05 and GAGGA 01 count their own systems; GNGNS and the
        // GSAs give 14.
        LogCase { "TelitPls83W", "satellites-telit-pls83-w.log", { 14, 14 } },
        // GPGGA and GLGGA: 8 + 2, then 9 + 2 and 10 + 5 as the GSAs name.
        LogCase { "SirfStarV", "satellites-sirfstarv.log", { 10, 11, 15 } },
        // GNGGA 00 beside GNGNS 11 and GSAs naming 11.
        LogCase { "FurunoGt88", "satellites-furuno-gt88.log", { 11, 10 } },
        // GSAs per system and band: 13, then 15, as its GNGGA says.
        LogCase { "TeseoLiv4f", "satellites-teseo-liv4f.log", { 15, 14 } },
        // GNGGA of 17 fields: none before the fix, then 5 and 7 (GPS and
        // BeiDou).
        LogCase { "SirfTrig", "satellites-sirf-trig.log", { 0, 0, 5, 7 } },
        // GNGGA stops at 12 while the GSAs name 20.
        LogCase { "ZedF9pJoined", "satellites-zed-f9p-joined.log", { 20, 20 } },
        // GPGGA 05 beside GNGNS 09.
        LogCase { "QuectelEg25g", "satellites-quectel-eg25-g.log", { 9, 9 } },
        // Joined at the second of GPS L1's three GSVs, after the epoch's
        // GGA and GSAs: the join's sky holds the groups that came whole
        // (no GPS but L5's two) and no count; then 15 and 14.
        LogCase { "TeseoLiv4fJoinedInAGsvGroup", "satellites-teseo-liv4f-joined-gsv.log", { 0, 15, 14 }, 0 },
        // Galileo's GSV group stops after the first epoch: Galileo stays in
        // the sky list for one epoch more, then goes.
        LogCase { "FurunoGt88GalileoGroupStops", "satellites-furuno-gt88.log", { 11, 10 }, 2, "$GAGSV" },
        // A GP GGA counting every system; BeiDou's group (a satellite
        // without its place) stops after the first epoch; Galileo from 101,
        // its group's signal on its last message alone.
        LogCase { "QuectelLc79dBeidouGroupStops", "gpsd-quectel-lc79d.log", { 19, 19 } },
        // A GLONASS L2 group every other epoch, its second message lost;
        // the GSAs name 31 beside a GN GGA stopped at 12.
        LogCase { "F9pGlonassL2EveryOtherEpoch", "gpsd-f9p-hpnmea.log", { 31, 31, 31, 31, 31 } },
        // GSAs alone (GN without a system ID), joined at GLONASS's: each
        // epoch's used set is its own from the first whole one on: 8 + 2,
        // 9 + 2, 10 + 5.
        LogCase { "SirfStarVGsasAloneJoinedAtGlonass", "satellites-sirfstarv.log", { 2, 10, 11, 15 }, 1,
            nullptr, "GSA", "$GNGSA,A,3,73,82" },
        // GSAs alone (GN with the system ID, six systems), joined at
        // Galileo's: 8 + 4 + 2, and 7 + 4 + 2 where GPS 31 drops out.
        LogCase { "QuectelLc79d1GsasAloneJoinedAtGalileo", "gpsd-quectel-lc79d-1.log", { 14, 14, 14, 13, 14, 13 },
            1, nullptr, "GSA", "$GNGSA,A,3,103" }),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// A GGA with a field after its reference station (SiRF-TriG: 17 fields)
// gives its position, fix and height as any GGA does.
TEST(NmeaSeventeenFieldGga, GivesItsPosition)
{
    CGnssProfileStore store;
    DriverProbe<CNmeaReceiver> driver(&store);
    const std::string gga = "$GNGGA,074157.799,3114.8902,N,12135.2443,E,1,07,1.1,192.9,M,8.3,M,,0000,1.8*70";
    ASSERT_EQ(driver.Parse(gga), 1);
    CGnssData data;
    ASSERT_EQ(driver.GetPublishedData(data), 1);
    const CGnssSolution& s = *data.GetSolution();
    EXPECT_NEAR(s.Latitude, 31 + 14.8902 / 60, 1e-12);
    EXPECT_NEAR(s.Longitude, 121 + 35.2443 / 60, 1e-12);
    EXPECT_NEAR(s.Height, 192.9 + 8.3 - store.GetAntennaHeight(1), 1e-9);
    EXPECT_EQ(s.Type, 8);
    EXPECT_EQ(s.HeightAboveGeoid, 0);
    EXPECT_EQ(data.GetLink()->ReferenceId, CString("0000"));
}

} // namespace nmea_satellites_in_use_test
