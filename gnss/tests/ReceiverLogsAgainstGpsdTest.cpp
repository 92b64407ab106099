// Real receivers' logs of every structure (excerpts of gpsd's regression
// logs in testdata/gnss, each with gpsd's own decoding in its .chk file) fed
// sentence by sentence to the drivers that share the NMEA epoch. At the end
// of each epoch what a driver publishes is held against gpsd's last reports
// of that epoch: position, ellipsoidal height where the receiver sent a
// geoid separation, fix type, HDOP, time and date, the sky list, the
// satellites marked used and the count of satellites in use.
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "DriverProbe.h"
#include "NmeaTalkerSystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace receiver_logs_against_gpsd_test {

using Satellite = std::pair<int, int>; // system as NMEA 4.10 numbers it, number

std::string TestdataPath(const std::string& name)
{
    return std::string(KW_TESTDATA) + "/gnss/" + name;
}

std::vector<std::string> Fields(const std::string& sentence)
{
    std::vector<std::string> out;
    const std::string body = sentence.substr(0, sentence.find('*'));
    size_t begin = 0;
    for (;;) {
        const size_t comma = body.find(',', begin);
        out.push_back(body.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos)
            break;
        begin = comma + 1;
    }
    return out;
}

// The number a gpsd report gives for `key`; false when it gives none.
bool Number(const std::string& json, const std::string& key, double& value)
{
    const std::string tag = "\"" + key + "\":";
    const size_t at = json.find(tag);
    if (at == std::string::npos)
        return false;
    value = std::strtod(json.c_str() + at + tag.size(), nullptr);
    return true;
}

std::string Text(const std::string& json, const std::string& key)
{
    const std::string tag = "\"" + key + "\":\"";
    const size_t at = json.find(tag);
    if (at == std::string::npos)
        return std::string();
    const size_t end = json.find('"', at + tag.size());
    return json.substr(at + tag.size(), end - at - tag.size());
}

// gpsd's satellites of a sky report, as this program numbers them: GPS and
// the SBAS satellites GPS talkers list are GPS, GLONASS keeps NMEA's 65-96,
// every other system its own numbers. Signals of one satellite are one
// satellite.
struct GpsdSky {
    std::set<Satellite> listed; // those whose place in the sky is known
    std::set<Satellite> used;
};

GpsdSky SkyOf(const std::string& json)
{
    GpsdSky sky;
    static const std::regex satellite("\\{\"PRN\":([0-9]+),\"gnssid\":([0-9]+),\"svid\":([0-9]+)([^}]*)\\}");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), satellite); it != std::sregex_iterator(); ++it) {
        const int prn = std::stoi((*it)[1]);
        const int gnssid = std::stoi((*it)[2]);
        const int svid = std::stoi((*it)[3]);
        const std::string rest = (*it)[4];
        if (prn == 0 || svid == 0)
            continue;
        Satellite s;
        switch (gnssid) {
        case 0: s = { 1, svid }; break;
        case 1: s = { 1, prn }; break;
        case 2: s = { 3, svid }; break;
        case 3: s = { 4, svid }; break;
        case 5: s = { 5, svid }; break;
        case 6: s = { 2, 64 + svid }; break;
        case 7: s = { 6, svid }; break;
        default: continue;
        }
        if (rest.find("\"used\":true") != std::string::npos)
            sky.used.insert(s);
        if (rest.find("\"el\":") != std::string::npos && rest.find("\"az\":") != std::string::npos)
            sky.listed.insert(s);
    }
    return sky;
}

// The sentences of a log excerpt and, for each, gpsd's reports after it
// (none where gpsd's lexer dropped the sentence).
struct Replay {
    bool fromStart = false; // the excerpt begins where the log does
    std::vector<std::string> sentences;
    std::vector<std::vector<std::string>> reports;
};

Replay LoadReplay(const std::string& name)
{
    Replay r;
    std::ifstream log(TestdataPath(name)), chk(TestdataPath(name + ".chk"));
    EXPECT_TRUE(log && chk) << name;
    std::string line;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            r.sentences.push_back(line);
        else if (r.sentences.empty() && line.find("(its sentences 1-") != std::string::npos)
            r.fromStart = true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> decoded;
    while (std::getline(chk, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '{') {
            if (!decoded.empty())
                decoded.back().second.push_back(line);
        } else {
            decoded.push_back({ line, {} });
        }
    }
    size_t next = 0;
    for (const std::string& s : r.sentences) {
        if (next < decoded.size() && decoded[next].first == s)
            r.reports.push_back(decoded[next++].second);
        else
            r.reports.emplace_back();
    }
    EXPECT_EQ(next, decoded.size()) << name << ": every sentence gpsd decoded is in the log";
    return r;
}

// The time of day of a sentence that carries one; empty for the others.
std::string TimeOfDay(const std::vector<std::string>& f)
{
    const std::string kind = f[0].size() == 6 && f[0][0] == '$' ? f[0].substr(3) : std::string();
    if ((kind == "GGA" || kind == "GNS" || kind == "RMC" || kind == "ZDA") && f.size() > 1)
        return f[1];
    return std::string();
}

bool IsGnTalker(const std::string& name)
{
    return name.size() == 6 && name.compare(1, 2, "GN") == 0;
}

// gpsd's fix (mode, status) as this program's solution type.
int TypeOf(const std::string& tpv, int ggaQuality)
{
    double mode = 0, status = 1;
    Number(tpv, "mode", mode);
    Number(tpv, "status", status);
    if (mode < 2)
        return 2;
    switch (static_cast<int>(status)) {
    case 1: return 8;
    case 2: return ggaQuality == 9 ? 64 : 32;
    case 3: return 32768;
    case 4: return 2048;
    default: return 2;
    }
}

// Seconds of the day of a GGA's time text ("132819.60") or of the time of
// day in gpsd's report time ("2020-03-18T13:28:19.600Z"); -1 when none.
double SecondOfDay(const std::string& text)
{
    if (text.size() >= 20 && text[10] == 'T')
        return std::stod(text.substr(11, 2)) * 3600 + std::stod(text.substr(14, 2)) * 60 + std::stod(text.substr(17));
    if (text.size() >= 6)
        return std::stod(text.substr(0, 2)) * 3600 + std::stod(text.substr(2, 2)) * 60 + std::stod(text.substr(4));
    return -1;
}

// The receiver's own counts of satellites in use, as its position
// sentences of one time of day give them.
struct Counts {
    std::string time;
    int whole = -1; // a GN GGA's or GNS's
    std::map<std::string, int> talkers; // a system's own GGA or GNS
    int Solution() const { return nmeatest::PositionCount(whole, talkers); }
};

struct LogCase {
    const char* name;
    const char* file;
    int positions; // gpsd's position reports compared
    int skies; // gpsd's sky reports compared
};

template <class Driver>
void CheckLog(const LogCase& c)
{
    const Replay replay = LoadReplay(c.file);
    ASSERT_FALSE(replay.sentences.empty());
    CGnssProfileStore store;
    DriverProbe<Driver> driver(&store);
    const double antenna = store.GetAntennaHeight(1);
    Counts counts;
    std::string ggaTime;
    int ggaQuality = -1;
    bool separationSent = false, dateSent = false, ggaDated = false;
    int positions = 0, skies = 0, times = 0;
    std::string lastTime;
    // The systems whose GSV groups came from their first message, and those
    // whose group the log began within (before any first message).
    std::set<int> begun, joinedWithin;
    for (size_t i = 0; i < replay.sentences.size(); ++i) {
        const std::string& line = replay.sentences[i];
        const std::vector<std::string> f = Fields(line);
        driver.Parse(line);
        if (replay.reports[i].empty() && CheckNmeaChecksum(line.c_str()) != 1)
            continue;
        // Where gpsd had read the log before the excerpt, its satellites
        // are ours once a whole epoch has come.
        if (!TimeOfDay(f).empty() && TimeOfDay(f) != lastTime) {
            lastTime = TimeOfDay(f);
            ++times;
        }
        SCOPED_TRACE(testing::Message() << c.file << ": " << line);
        const std::string kind = f[0].size() == 6 ? f[0].substr(3) : std::string();
        if (kind == "GSV" && f.size() > 2 && !f[2].empty()) {
            const int system = nmeatest::SystemOfTalker(f[0].substr(1, 2));
            if (std::stoi(f[2]) == 1) {
                begun.insert(system);
                joinedWithin.erase(system);
            } else if (begun.count(system) == 0) {
                joinedWithin.insert(system);
            }
        }
        if (kind == "RMC" || kind == "ZDA")
            dateSent = true;
        if (kind == "GGA" && f.size() > 12) {
            ggaTime = f[1];
            ggaDated = dateSent;
            ggaQuality = f[6].empty() ? 0 : std::stoi(f[6]);
            separationSent = !f[11].empty();
        }
        if ((kind == "GGA" || kind == "GNS") && f.size() > 7) {
            if (f[1] != counts.time) {
                counts = Counts {};
                counts.time = f[1];
            }
            if (!f[7].empty()) {
                const int count = std::stoi(f[7]);
                if (IsGnTalker(f[0]))
                    counts.whole = std::max(counts.whole, count);
                else
                    counts.talkers[f[0].substr(1, 2)] = std::max(counts.talkers[f[0].substr(1, 2)], count);
            }
        }
        CGnssData data;
        ASSERT_EQ(driver.GetPublishedData(data), 1);
        const CGnssSolution& s = *data.GetSolution();
        CGnssSatList& list = *data.GetSatList();
        double value = 0;
        for (const std::string& report : replay.reports[i]) {
            if (report.find("\"class\":\"TPV\"") != std::string::npos && ggaQuality >= 0) {
                // A report of the epoch of our last GGA: its own, or one
                // whose time of day is that GGA's.
                const std::string time = Text(report, "time");
                if (kind != "GGA" && (time.empty() || std::fabs(SecondOfDay(time) - SecondOfDay(ggaTime)) > 0.0005))
                    continue;
                ++positions;
                EXPECT_EQ(s.Type, TypeOf(report, ggaQuality)) << report;
                if (Number(report, "lat", value)) {
                    EXPECT_NEAR(s.Latitude, value, 2e-9);
                }
                if (Number(report, "lon", value)) {
                    EXPECT_NEAR(s.Longitude, value, 2e-9);
                }
                if (separationSent && Number(report, "altHAE", value)) {
                    EXPECT_NEAR(s.Height + antenna, value, 0.0011);
                    EXPECT_EQ(s.HeightAboveGeoid, 0);
                }
                if (!time.empty() && ggaDated) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", s.Time.Year, s.Time.Month,
                        s.Time.Day, s.Time.Hour, s.Time.Minute, s.Time.Second);
                    EXPECT_EQ(std::string(text), time.substr(0, 19));
                }
            }
            if (report.find("\"class\":\"SKY\"") == std::string::npos)
                continue;
            if ((kind == "GGA" || kind == "GSA") && Number(report, "hdop", value)) {
                EXPECT_NEAR(list.Hdop, value, 0.0051) << "HDOP";
            }
            if (report.find("\"satellites\":") == std::string::npos || (times < 3 && !replay.fromStart))
                continue;
            ++skies;
            GpsdSky sky = SkyOf(report);
            // A system whose group the log began within is left out until
            // its next group: gpsd lists the part, the drivers none of it.
            for (auto* part : { &sky.listed, &sky.used })
                for (auto it = part->begin(); it != part->end();)
                    it = joinedWithin.count(it->first) != 0 ? part->erase(it) : std::next(it);
            std::set<Satellite> listed, used;
            for (int k = 0; k < list.GetCount(); ++k) {
                const CGnssSatellite* sat = list.GetAt(k);
                EXPECT_TRUE(listed.insert({ sat->System, sat->Prn }).second)
                    << "twice: " << sat->System << "/" << sat->Prn;
                if (sat->Used != 0)
                    used.insert({ sat->System, sat->Prn });
            }
            // The sky list is whole once the epoch's last group came: the
            // receiver's next sentence is no GSV. gpsd shows the systems of
            // this epoch's groups; a receiver that sends a system's groups
            // every other epoch keeps that system's last ones in our list.
            const bool last = i + 1 >= replay.sentences.size() || replay.sentences[i + 1].find("GSV,") != 3;
            std::set<int> systems;
            for (const Satellite& g : sky.listed)
                systems.insert(g.first);
            std::set<Satellite> ofTheseSystems;
            for (const Satellite& l : listed)
                if (systems.count(l.first) != 0)
                    ofTheseSystems.insert(l);
            if (last) {
                EXPECT_EQ(ofTheseSystems, sky.listed) << "the sky list";
            } else {
                EXPECT_TRUE(std::includes(
                    sky.listed.begin(), sky.listed.end(), ofTheseSystems.begin(), ofTheseSystems.end()))
                    << "the sky list so far";
            }
            std::set<Satellite> usedOfTheseSystems, usedListed;
            for (const Satellite& u : used)
                if (systems.count(u.first) != 0)
                    usedOfTheseSystems.insert(u);
            for (const Satellite& u : sky.used)
                if (ofTheseSystems.count(u) != 0)
                    usedListed.insert(u);
            EXPECT_EQ(usedOfTheseSystems, usedListed) << "the satellites marked used";
            // Once the epoch's sky is whole: never fewer than the receiver's
            // own count, nor than gpsd marks used (gpsd marks only the
            // satellites of the groups it has seen).
            if (last) {
                EXPECT_GE(list.SatellitesUsed, counts.Solution()) << "the satellites in use";
                EXPECT_GE(list.SatellitesUsed, static_cast<int>(sky.used.size())) << "the satellites in use";
            }
        }
    }
    EXPECT_EQ(positions, c.positions) << c.file;
    EXPECT_EQ(skies, c.skies) << c.file;
}

class ReceiverLogsAgainstGpsd : public ::testing::TestWithParam<LogCase> {};

TEST_P(ReceiverLogsAgainstGpsd, TheGenericDriverDecodesAsGpsd)
{
    CheckLog<CNmeaReceiver>(GetParam());
}

TEST_P(ReceiverLogsAgainstGpsd, TheHemisphereDriverDecodesAsGpsd)
{
    CheckLog<CHemisphereReceiver>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Receivers, ReceiverLogsAgainstGpsd,
    ::testing::Values(
        // 10 Hz, GN and GP GGAs in turn, DGPS then RTK fixed (quality 4).
        LogCase { "TrimbleRtk", "gpsd-trimble-rtk.log", 27, 0 },
        // RTK float, a GGA count stopped at 12 beside GSAs naming 25, a
        // BeiDou signal "B" (hexadecimal) that is no group of its own.
        LogCase { "ZedF9r", "gpsd-zed-f9r.log", 0, 9 },
        LogCase { "UnicoreUm621", "gpsd-unicore-um621.log", 6, 7 },
        // A GP GGA counting every system, QZSS under QZ, BeiDou under BD
        // from 201, Galileo from 101.
        LogCase { "QuectelLc79d", "gpsd-quectel-lc79d.log", 5, 14 },
        LogCase { "QuectelLc79d1", "gpsd-quectel-lc79d-1.log", 58, 15 },
        // A GN GSA without a system ID numbering BeiDou from 201.
        LogCase { "BeidouGb", "gpsd-beidou-gb.log", 5, 2 },
        // QZSS 193 under QZ.
        LogCase { "TelitSl869", "gpsd-telit-sl869.log", 55, 31 },
        // RTK float, a GP GGA beside GN GSAs of every system.
        LogCase { "SkytraqPx1172rh", "gpsd-skytraq-px1172rh.log", 9, 6 },
        // Galileo from 301, GP and GA groups every other epoch.
        LogCase { "JlMicroJlt", "gpsd-jl-micro-jlt.log", 26, 3 },
        // BeiDou under Quectel's PQ with its system ID: its GSA names one
        // satellite more than the GNS counts.
        LogCase { "QuectelEg25g2", "gpsd-quectel-eg25-g-2.log", 28, 11 },
        LogCase { "Ch4711", "gpsd-ch-4711.log", 36, 3 },
        // GLONASS by its numbers under the GP talker; a date that jumps.
        LogCase { "Geos1m", "gpsd-geos-1m.log", 30, 9 },
        LogCase { "F9pHpnmea", "gpsd-f9p-hpnmea.log", 33, 6 }),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

} // namespace receiver_logs_against_gpsd_test
