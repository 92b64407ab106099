// The satellites in use, the used set and the sky list of real receivers'
// epochs, each structure as today's receivers send it (excerpts of gpsd's
// regression logs in testdata/gnss): one GGA per constellation beside a GN
// GNS, a GN GGA counting 00, one GSA per system and signal band, a GGA of 17
// fields, a GGA count stopped at 12 and a stream joined in the middle of an
// epoch. Each epoch is fed line by line to the drivers that share the NMEA
// epoch (the generic NMEA make and Hemisphere); what each publishes once
// the epoch has ended is held against what the test reads off the epoch's
// own sentences, and the count also against the count read off by hand.
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "DriverProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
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
    std::set<Satellite> sky; // every GSV's satellites
    // A receiver sends its GSVs every few epochs: the sky list stands until
    // the next.
    bool skySent = false;
    // The GSV group being read: its talker and count of messages, and the
    // least number its next message may have (0: none).
    std::string group;
    int groupNext = 0;
    int wholeCount = -1; // the largest count of a GN GGA or GNS
    std::vector<std::pair<std::string, int>> talkerCounts; // a system's own GGA or GNS
    // The whole solution: a GN count, else the systems' counts added, and
    // never fewer than the GSAs name.
    int Count() const
    {
        int count = wholeCount;
        if (count < 0 && !talkerCounts.empty()) {
            count = 0;
            for (const auto& c : talkerCounts)
                count += c.second;
        }
        return std::max(count, static_cast<int>(used.size()));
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

// The system of a talker as NMEA 4.10 numbers it; 0 for GN, -1 for a
// talker of no satellite navigation system (a make's own sentences).
int SystemOf(const std::string& talker)
{
    if (talker == "GN")
        return 0;
    if (talker == "GP")
        return 1;
    if (talker == "GL")
        return 2;
    if (talker == "GA")
        return 3;
    if (talker == "GB" || talker == "BD")
        return 4;
    if (talker == "GQ" || talker == "QZ")
        return 5;
    // Quectel's BeiDou and QZSS sentences name their system in their last
    // field.
    if (talker == "PQ")
        return 0;
    return -1;
}

// A satellite of a sentence: a GN sentence's number tells GPS (1-64 with
// SBAS) from GLONASS (65-96); older BeiDou receivers number from 201.
Satellite SatelliteOf(int system, int number)
{
    if (system == 0)
        system = number >= 65 && number <= 96 ? 2 : 1;
    if (system == 4 && number > 200)
        number -= 200;
    return { system, number };
}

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

// Reads one sentence into the epoch's truth.
void Learn(const std::vector<std::string>& f, EpochTruth& epoch)
{
    if (f[0].size() != 6 || f[0][0] != '$')
        return;
    const std::string talker = f[0].substr(1, 2);
    const std::string kind = f[0].substr(3);
    const int system = SystemOf(talker);
    if (system < 0)
        return;
    if (kind == "GSA") {
        int gsaSystem = system;
        // A GN GSA names its system after the VDOP (a whole number).
        if (system == 0 && f.size() > 18 && !f[18].empty() && f[18].find('.') == std::string::npos)
            gsaSystem = std::stoi(f[18]);
        for (size_t i = 3; i < 15 && i < f.size(); ++i)
            if (!f[i].empty())
                epoch.used.insert(SatelliteOf(gsaSystem, std::stoi(f[i])));
    } else if (kind == "GSV") {
        if (f.size() < 4 || f[1].empty() || f[2].empty())
            return;
        if (!epoch.skySent)
            epoch.sky.clear();
        epoch.skySent = true;
        const int gsvSystem = talker == "PQ" ? std::stoi(f.back()) : system;
        // A group counts from its first message on (a later one lost
        // leaves out its own satellites); a group whose first message never
        // came (the stream joined within it) gives none.
        const std::string group = f[0] + "/" + f[1];
        const int messages = std::stoi(f[1]);
        const int number = std::stoi(f[2]);
        if (number == 1) {
            epoch.group = group;
            epoch.groupNext = 2;
        } else if (epoch.group != group || epoch.groupNext == 0 || number < epoch.groupNext) {
            epoch.groupNext = 0;
            return;
        } else {
            epoch.groupNext = number + 1;
        }
        if (number == messages)
            epoch.groupNext = 0;
        for (size_t i = 4; i + 2 < f.size(); i += 4)
            if (!f[i].empty() && !f[i + 1].empty() && !f[i + 2].empty())
                epoch.sky.insert(SatelliteOf(gsvSystem, std::stoi(f[i])));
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
};

template <class Driver>
void CheckLog(const LogCase& c)
{
    CGnssProfileStore store;
    DriverProbe<Driver> driver(&store);
    const std::vector<std::string> lines = LogLines(c.file);
    ASSERT_FALSE(lines.empty()) << c.file;
    EpochTruth epoch;
    int epochsBegun = 0;
    std::vector<int> counts;
    auto check = [&] {
        SCOPED_TRACE(testing::Message() << c.file << " epoch " << epoch.time);
        CGnssData data;
        ASSERT_EQ(driver.GetPublishedData(data), 1);
        CGnssSatList& list = *data.GetSatList();
        EXPECT_EQ(list.SatellitesUsed, epoch.Count());
        counts.push_back(list.SatellitesUsed);
        std::set<Satellite> sky, used;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CGnssSatellite* s = list.GetAt(i);
            EXPECT_TRUE(sky.insert({ s->System, s->Prn }).second) << "twice: " << s->System << "/" << s->Prn;
            if (s->Used != 0)
                used.insert({ s->System, s->Prn });
        }
        EXPECT_EQ(sky, epoch.sky) << "the epoch's sky list";
        std::set<Satellite> usedInSky;
        for (const Satellite& s : epoch.used)
            if (epoch.sky.count(s) != 0)
                usedInSky.insert(s);
        EXPECT_EQ(used, usedInSky) << "the satellites marked used";
    };
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Fields(line);
        const std::string time = line[0] == '$' && ChecksumHolds(line) ? TimeOf(f) : std::string();
        if (!time.empty() && time != epoch.time) {
            if (epochsBegun >= c.firstChecked)
                check();
            ++epochsBegun;
            const std::set<Satellite> sky = epoch.sky;
            epoch = EpochTruth {};
            epoch.time = time;
            epoch.sky = sky;
        }
        driver.Parse(line);
        if (line[0] == '$' && ChecksumHolds(line))
            Learn(f, epoch);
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
        LogCase { "TeseoLiv4fJoinedInAGsvGroup", "satellites-teseo-liv4f-joined-gsv.log", { 0, 15, 14 }, 0 }),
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
