// The satellites in use, their count and the sky list of more receivers'
// logs, through every driver that reads NMEA GSV and GSA sentences, and of
// streams cut and resumed. The reference is read off the sentences here:
// an epoch's satellites in use are the union of its GSAs, its count the GN
// GGA's or GNS's where sent, else its systems' own GGAs added, never fewer
// than the GSAs name; the sky holds every GSV group as last read whole.
#include "DriverProbe.h"
#include "NmeaTestSupport.h"
#include "gnss/CAltusReceiver.h"
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace othersats {

using Sat = std::pair<int, int>; // (system, number as the record keeps it)
using SatSet = std::set<Sat>;

// ---- the reference -------------------------------------------------------

std::vector<std::string> Fields(const std::string& sentence)
{
    std::string body = sentence.substr(0, sentence.find('*'));
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t comma = body.find(',', at);
        out.push_back(body.substr(at, comma - at));
        if (comma == std::string::npos)
            return out;
        at = comma + 1;
    }
}

bool Number(const std::string& s, int& value)
{
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(s);
    return true;
}

// A field of one hexadecimal digit (a signal or system ID); 0 for any other.
int HexDigit(const std::string& s)
{
    return s.size() == 1 && std::isxdigit(static_cast<unsigned char>(s[0])) ? std::stoi(s, nullptr, 16) : 0;
}

// The system a talker names; 0 for a combined one (GN, PQ).
int TalkerSystem(const std::string& name)
{
    const std::string t = name.substr(1, 2);
    static const std::map<std::string, int> kTalkers
        = { { "GP", kGnssSystemGps }, { "GL", kGnssSystemGlonass }, { "GA", kGnssSystemGalileo },
              { "GB", kGnssSystemBeidou }, { "BD", kGnssSystemBeidou }, { "GQ", kGnssSystemQzss },
              { "QZ", kGnssSystemQzss }, { "GI", kGnssSystemNavic } };
    auto it = kTalkers.find(t);
    return it == kTalkers.end() ? 0 : it->second;
}

// A satellite as the record keeps it: GLONASS by 65-96, every other system
// from 1 within itself, SBAS with the GPS satellites under its NMEA number.
Sat Satellite(int system, int n)
{
    if (system == 0 || (system == kGnssSystemGps && n > 64 && !(n >= 120 && n <= 158))) {
        if (n >= 65 && n <= 96)
            return { kGnssSystemGlonass, n };
        if (n >= 193 && n <= 200)
            return { kGnssSystemQzss, n - 192 };
        if (n >= 201 && n <= 263)
            return { kGnssSystemBeidou, n - 200 };
        if (n >= 401 && n <= 463)
            return { kGnssSystemBeidou, n - 400 };
        if (n >= 301 && n <= 336)
            return { kGnssSystemGalileo, n - 300 };
        return { kGnssSystemGps, n };
    }
    if (system == kGnssSystemGalileo && n > 100)
        return { system, n > 300 ? n - 300 : n - 100 };
    if (system == kGnssSystemBeidou && n > 200)
        return { system, n > 400 ? n - 400 : n - 200 };
    if (system == kGnssSystemQzss && n >= 193)
        return { system, n - 192 };
    return { system, n };
}

struct Truth {
    int count = -1; // -1: nothing in the epoch tells it
    SatSet used;
    SatSet sky;
};

// One epoch: its sentences, from one that matches the log's epoch start to
// the next.
using Epoch = std::vector<std::string>;

// The sentences of a log of testdata/gnss, without their line ends.
std::vector<std::string> Sentences(const char* log)
{
    std::vector<std::string> out;
    const std::string bytes = nmeatest::LogBytes(log);
    for (size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = bytes.substr(at, end - at);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

bool IsGsa(const std::string& sentence)
{
    return sentence.compare(3, 3, "GSA") == 0;
}

// The epochs of a log. An excerpt that ends within an epoch, before its
// GSAs, leaves that epoch out.
std::vector<Epoch> Epochs(const std::vector<std::string>& sentences, const std::string& begins)
{
    const std::regex start(begins);
    std::vector<Epoch> epochs;
    for (const std::string& s : sentences) {
        if (epochs.empty() || std::regex_search(s, start, std::regex_constants::match_continuous))
            epochs.emplace_back();
        epochs.back().push_back(s);
    }
    auto hasGsa = [](const Epoch& e) { return std::any_of(e.begin(), e.end(), IsGsa); };
    if (epochs.size() > 1 && !hasGsa(epochs.back()) && hasGsa(epochs[epochs.size() - 2]))
        epochs.pop_back();
    return epochs;
}

// Whether the epoch tells where its GSAs end: a sentence of a position, a
// time or the sky comes after them. A receiver that ends its epoch with
// its GSAs tells it with the next epoch's first sentence.
bool GsasClosedWithin(const Epoch& epoch)
{
    auto lastGsa = std::find_if(epoch.rbegin(), epoch.rend(), IsGsa);
    for (auto s = epoch.rbegin(); s != lastGsa; ++s) {
        const std::string kind = s->substr(3, 3);
        for (const char* k : { "GGA", "GNS", "RMC", "GLL", "ZDA", "VTG", "GST", "GSV" })
            if (kind == k && (*s)[1] != 'P')
                return true;
    }
    return lastGsa == epoch.rend();
}

// The truth at the end of each epoch. GSV groups, known by system and
// signal, stand as last read whole (first message to last).
std::vector<Truth> Reference(const std::vector<Epoch>& epochs)
{
    std::map<std::pair<int, int>, SatSet> groups;
    std::pair<int, int> reading { -1, -1 };
    int next = 0;
    SatSet part;
    std::vector<Truth> truths;
    for (const Epoch& epoch : epochs) {
        Truth t;
        int whole = -1;
        std::map<int, int> systems;
        for (const std::string& s : epoch) {
            const std::vector<std::string> f = Fields(s);
            const std::string kind = f[0].substr(3);
            const int talker = TalkerSystem(f[0]);
            const bool combined = f[0].compare(1, 2, "GN") == 0 || f[0].compare(1, 2, "PQ") == 0;
            if (kind == "GSA" && f.size() >= 18) {
                int system = talker, id = 0;
                if (combined && f.size() >= 19 && Number(f[18], id))
                    system = id;
                for (int i = 3; i < 15; ++i)
                    if (int n = 0; Number(f[i], n))
                        t.used.insert(Satellite(system, n));
            } else if ((kind == "GGA" || kind == "GNS") && f.size() > 7) {
                if (int n = 0; Number(f[7], n)) {
                    if (combined)
                        whole = std::max(whole, n);
                    else
                        systems[talker] = std::max(systems[talker], n);
                }
            } else if (kind == "GSV" && f.size() >= 4) {
                int messages = 0, number = 0;
                Number(f[1], messages);
                Number(f[2], number);
                const int after = static_cast<int>(f.size()) - 4;
                int system = talker, signal = 0;
                if (after % 4 == 1 || after % 4 == 2)
                    signal = HexDigit(f[4 + after - after % 4]);
                if (after % 4 == 2 && combined)
                    system = HexDigit(f.back());
                if (number == 1) {
                    reading = { system, signal };
                    next = 1;
                    part.clear();
                }
                if (next == 0 || number < next || reading.first != system)
                    continue;
                next = number + 1;
                const int satelliteFields = after % 4 == 1 || after % 4 == 2 ? after - after % 4 : after;
                for (int i = 0; i + 2 < satelliteFields && i < 16; i += 4) {
                    int n = 0, el = 0, az = 0;
                    if (Number(f[4 + i], n) && Number(f[5 + i], el) && Number(f[6 + i], az))
                        part.insert(Satellite(system, n));
                }
                if (number == messages) {
                    groups[reading] = part;
                    next = 0;
                }
            }
        }
        for (const auto& g : groups)
            t.sky.insert(g.second.begin(), g.second.end());
        int count = whole;
        if (count < 0 && !systems.empty()) {
            count = 0;
            for (const auto& c : systems)
                count += c.second;
        }
        if (count >= 0 || !t.used.empty())
            t.count = std::max(count, static_cast<int>(t.used.size()));
        truths.push_back(t);
    }
    return truths;
}

// ---- the drivers -----------------------------------------------------------

// What a driver shows: its count, its sky and the satellites marked in use.
struct Shown {
    int count = 0;
    SatSet sky;
    SatSet used;
};

Shown Show(const CGnssSatList& list)
{
    Shown s;
    s.count = list.SatellitesUsed;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CGnssSatellite* e = list.GetAt(i);
        s.sky.insert({ e->System, e->Prn });
        if (e->Used)
            s.used.insert({ e->System, e->Prn });
    }
    return s;
}

enum class Make { kNmea, kHemisphere, kAltus, kNovatelOem4 };

const char* MakeName(Make m)
{
    switch (m) {
    case Make::kNmea:
        return "NMEA";
    case Make::kHemisphere:
        return "Hemisphere";
    case Make::kAltus:
        return "Altus";
    default:
        return "NovAtel OEM4";
    }
}

// A driver with the test in the port's place.
class AnyDriver {
public:
    explicit AnyDriver(Make make)
        : m_make(make)
    {
        switch (make) {
        case Make::kNmea:
            m_nmea = std::make_unique<DriverProbe<CNmeaReceiver>>(&m_store);
            break;
        case Make::kHemisphere:
            m_hemi = std::make_unique<DriverProbe<CHemisphereReceiver>>(&m_store);
            break;
        case Make::kAltus:
            m_altus = std::make_unique<DriverProbe<CAltusReceiver>>(&m_store);
            break;
        case Make::kNovatelOem4:
            m_oem4 = std::make_unique<DriverProbe<CNovatelOem4Receiver>>(&m_store);
            break;
        }
    }
    void Feed(const std::string& line)
    {
        if (m_nmea)
            m_nmea->Parse(line);
        else if (m_hemi)
            m_hemi->Parse(line);
        else if (m_altus)
            m_altus->Parse(line);
        else
            m_oem4->Parse(line);
    }
    // The working record: the makes with a position record of their own
    // publish the satellites with it.
    Shown Working()
    {
        CGnssData& d = m_nmea ? m_nmea->Record()
            : m_hemi          ? m_hemi->Record()
            : m_altus         ? m_altus->Record()
                              : m_oem4->Record();
        return Show(*d.GetSatList());
    }
    // What the interface is shown; the NMEA makes publish every sentence.
    Shown Published()
    {
        std::unique_ptr<CGnssData> d = m_nmea ? m_nmea->Data() : m_hemi->Data();
        return Show(*d->GetSatList());
    }
    bool PublishesSentences() const { return m_nmea || m_hemi; }
    bool SatellitesAlone() const { return m_altus || m_oem4; }
    // The makes whose positions are their own records take no count from a
    // GGA or GNS: the GSAs count.
    bool CountsGga() const { return m_make == Make::kNmea || m_make == Make::kHemisphere; }

private:
    Make m_make;
    CGnssProfileStore m_store;
    std::unique_ptr<DriverProbe<CNmeaReceiver>> m_nmea;
    std::unique_ptr<DriverProbe<CHemisphereReceiver>> m_hemi;
    std::unique_ptr<DriverProbe<CAltusReceiver>> m_altus;
    std::unique_ptr<DriverProbe<CNovatelOem4Receiver>> m_oem4;
};

std::string Names(const SatSet& set)
{
    std::string s;
    for (const Sat& x : set)
        s += std::to_string(x.first) + ":" + std::to_string(x.second) + " ";
    return s;
}

SatSet Common(const SatSet& a, const SatSet& b)
{
    SatSet c;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(c, c.begin()));
    return c;
}

bool Holds(const SatSet& whole, const SatSet& part)
{
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

void ExpectCount(const Shown& shown, const Truth& t, bool countsGga, const std::string& where)
{
    const int count = countsGga ? t.count : static_cast<int>(t.used.size());
    if (t.count >= 0) {
        EXPECT_EQ(shown.count, count) << where;
    }
}

void ExpectSky(const Shown& shown, const Truth& t, const std::string& where)
{
    EXPECT_EQ(Names(shown.sky), Names(t.sky)) << where;
    EXPECT_EQ(Names(shown.used), Names(Common(t.used, t.sky))) << where;
}

// ---- the logs ----------------------------------------------------------------

struct Log {
    const char* file;
    const char* epochBegins; // the sentence that begins an epoch
};

const Log kLogs[] = {
    { "gpsd-unicore-um621.log", "\\$GNRMC" },
    { "gpsd-skytraq-px1172rh.log", "\\$GPGGA" },
    { "gpsd-telit-sl869.log", "\\$GPRMC" },
    { "gpsd-beidou-gb.log", "\\$GNRMC" },
    { "gpsd-jl-micro-jlt.log", "\\$GNRMC" },
    { "gpsd-zed-f9r.log", "\\$GNRMC" },
    { "gpsd-geos-1m.log", "\\$GPGSA" },
    { "gpsd-trimble-rtk.log", "\\$G.GGA" },
    { "gpsd-ch-4711.log", "\\$G.GGA" },
    { "gpsd-quectel-lc79d.log", "\\$GPGGA" },
    { "gpsd-quectel-lc79d-1.log", "\\$GPGSV,\\d,1," },
    { "gpsd-quectel-eg25-g-2.log", "\\$GPGGA" },
    { "gpsd-f9p-hpnmea.log", "\\$GNRMC" },
    { "hemi.log", "\\$GPHDT" },
};

const Make kMakes[] = { Make::kNmea, Make::kHemisphere, Make::kAltus, Make::kNovatelOem4 };

// Feeds `epochs` to `driver`, checking each epoch's end against `truths`
// from epoch `checkFrom` on, and between the sentences of the epochs after
// it that the interface is never shown part of the solution or of the sky.
void FeedAndCheck(AnyDriver& driver, const std::vector<Epoch>& stream, const std::vector<Truth>& truths,
    size_t checkFrom, const std::string& what)
{
    // What the driver is handed: the Altus and NovAtel drivers read the
    // GSA and GSV sentences their queries ask for, and no others.
    std::vector<Epoch> epochs = stream;
    if (driver.SatellitesAlone())
        for (Epoch& e : epochs)
            e.erase(std::remove_if(e.begin(), e.end(),
                        [](const std::string& s) {
                            return s.compare(3, 3, "GSA") != 0 && s.compare(3, 3, "GSV") != 0;
                        }),
                e.end());
    // The epoch whose sky and satellites in use are checked once the next
    // sentence has closed its GSAs, and that sentence's epoch.
    size_t closesLate = epochs.size();
    for (size_t e = 0; e < epochs.size(); ++e) {
        for (size_t i = 0; i < epochs[e].size(); ++i) {
            driver.Feed(epochs[e][i]);
            if (closesLate < e) {
                ExpectSky(driver.Working(), truths[closesLate],
                    what + ", epoch " + std::to_string(closesLate + 1) + " closed by " + epochs[e][i]);
                closesLate = epochs.size();
            }
            if (e <= checkFrom || !driver.PublishesSentences())
                continue;
            const Truth& before = truths[e - 1];
            const Truth& now = truths[e];
            const Shown shown = driver.Published();
            const std::string where = what + ", epoch " + std::to_string(e + 1) + ", after " + epochs[e][i];
            // Never part of the solution: at least the satellites both
            // epochs' GSAs name, else the smaller of their counts.
            const int floor = !before.used.empty() && !now.used.empty()
                ? static_cast<int>(Common(before.used, now.used).size())
                : std::min(before.count, now.count);
            if (before.count >= 0 && now.count >= 0) {
                EXPECT_GE(shown.count, floor) << where;
            }
            EXPECT_TRUE(Holds(shown.sky, Common(before.sky, now.sky)))
                << where << ": shown " << Names(shown.sky) << "of " << Names(Common(before.sky, now.sky));
            const SatSet stillUsed = Common(Common(before.used, now.used), Common(before.sky, now.sky));
            EXPECT_TRUE(Holds(shown.used, stillUsed))
                << where << ": in use " << Names(shown.used) << "of " << Names(stillUsed);
        }
        if (e < checkFrom)
            continue;
        const std::string where = what + ", end of epoch " + std::to_string(e + 1);
        ExpectCount(driver.Working(), truths[e], driver.CountsGga(), where);
        // A GSA that comes next begins the next epoch's run: nothing but
        // the epoch's end tells where a stream of GSAs alone ends its run.
        const std::string* next = nullptr;
        for (size_t n = e + 1; n < epochs.size() && next == nullptr; ++n)
            if (!epochs[n].empty())
                next = &epochs[n].front();
        if (GsasClosedWithin(epochs[e]) || next == nullptr || IsGsa(*next))
            ExpectSky(driver.Working(), truths[e], where);
        else
            closesLate = e;
    }
}

TEST(SatellitesOfOtherReceivers, EachEpochOfEachLogThroughEveryNmeaDriver)
{
    for (const Log& log : kLogs) {
        const std::vector<Epoch> epochs = Epochs(Sentences(log.file), log.epochBegins);
        ASSERT_GE(epochs.size(), 1u) << log.file;
        const std::vector<Truth> truths = Reference(epochs);
        for (Make make : kMakes) {
            AnyDriver driver(make);
            FeedAndCheck(driver, epochs, truths, 0, std::string(log.file) + " through " + MakeName(make));
        }
    }
}

// A stream of GSAs alone (a receiver's answers to GSA queries, or one that
// sends no position) whose solution falls to one system for an epoch, then
// loses its fix: the epoch that named no satellite shows none in use once a
// GSV follows, not the GLONASS ones of two epochs before.
TEST(SatellitesOfOtherReceivers, GsasAloneFollowTheSolutionAfterAnEpochOfOneSystem)
{
    using nmeatest::WithChecksum;
    const std::string gps = WithChecksum("$GNGSA,A,2,19,27,,,,,,,,,,,02.1,01.8,00.9");
    const std::string glonass = WithChecksum("$GNGSA,A,2,67,84,83,75,,,,,,,,,02.1,01.8,00.9");
    const std::vector<std::string> stream = { gps, glonass, // GPS and GLONASS
        WithChecksum("$GLGSA,A,2,67,84,83,75,,,,,,,,,02.5,02.3,01.0"), // GLONASS alone
        gps, glonass, gps, glonass, // GPS and GLONASS again
        WithChecksum("$GPGSA,A,1,,,,,,,,,,,,,00.0,00.0,00.0"), // no fix
        WithChecksum("$GPGSV,1,1,02,19,58,270,,27,13,055,"),
        WithChecksum("$GLGSV,1,1,02,67,72,050,,84,17,325,22") };
    for (Make make : kMakes) {
        AnyDriver driver(make);
        for (const std::string& s : stream)
            driver.Feed(s);
        const Shown shown = driver.Working();
        EXPECT_EQ(shown.count, 0) << MakeName(make);
        EXPECT_EQ(Names(shown.used), "") << MakeName(make);
        EXPECT_EQ(Names(shown.sky), "1:19 1:27 2:67 2:84 ") << MakeName(make);
    }
}

// ---- streams cut and resumed ---------------------------------------------------

// Where a stretch of the stream is lost: from the `fromNth` sentence (0 the
// first) matching `from` in epoch `fromEpoch` to, not including, the
// `toNth` matching `to` in epoch `toEpoch`.
struct Cut {
    const char* name;
    size_t fromEpoch;
    const char* from;
    int fromNth;
    size_t toEpoch;
    const char* to;
    int toNth;
};

const Cut kCuts[] = {
    // Lost from the second message of a GSV group to the second of one
    // two epochs later: the stream resumes within a group.
    { "mid-GSV group to mid-GSV group", 1, "\\$..GSV,\\d,2,", 0, 3, "\\$..GSV,\\d,2,", 1 },
    // Lost from an epoch's second GSA to the next epoch's third.
    { "mid-run of GSAs to mid-run of GSAs", 1, "\\$..GSA", 1, 2, "\\$..GSA", 2 },
    // From a GSV group's middle to the next epoch's GSAs.
    { "mid-GSV group to mid-run of GSAs", 1, "\\$..GSV,\\d,2,", 0, 2, "\\$..GSA", 1 },
    // A whole epoch lost.
    { "a whole epoch", 2, "\\$", 0, 3, "\\$", 0 },
};

// The logs whose every epoch sends every GSV group and GSA: after a cut,
// each whole epoch is the uncut stream's.
const Log kWholeEpochLogs[] = {
    { "gpsd-telit-sl869.log", "\\$GPRMC" },
    { "gpsd-quectel-lc79d-1.log", "\\$GPGSV,\\d,1," },
    { "gpsd-f9p-hpnmea.log", "\\$GNRMC" },
    { "gpsd-geos-1m.log", "\\$GPGSA" },
};

// The place of the `nth` sentence matching `pattern` in an epoch; its size
// when there is none.
size_t Find(const Epoch& epoch, const char* pattern, int nth)
{
    const std::regex re(pattern);
    for (size_t i = 0; i < epoch.size(); ++i)
        if (std::regex_search(epoch[i], re, std::regex_constants::match_continuous) && nth-- == 0)
            return i;
    return epoch.size();
}

TEST(SatellitesOfOtherReceivers, FirstWholeEpochAfterACutIsRight)
{
    for (const Log& log : kWholeEpochLogs) {
        const std::vector<Epoch> epochs = Epochs(Sentences(log.file), log.epochBegins);
        ASSERT_GE(epochs.size(), 5u) << log.file;
        const std::vector<Truth> truths = Reference(epochs);
        for (const Cut& cut : kCuts) {
            const size_t from = Find(epochs[cut.fromEpoch], cut.from, cut.fromNth);
            const size_t to = Find(epochs[cut.toEpoch], cut.to, cut.toNth);
            if (from == epochs[cut.fromEpoch].size() || to == epochs[cut.toEpoch].size())
                continue; // the log has no such place (one GSA, one-message groups)
            // The stream as received: the epochs up to the cut whole, the
            // cut one's start, the resumed one's rest, then the rest whole.
            std::vector<Epoch> cutEpochs(epochs.begin(), epochs.begin() + static_cast<long>(cut.fromEpoch));
            Epoch joined(
                epochs[cut.fromEpoch].begin(), epochs[cut.fromEpoch].begin() + static_cast<long>(from));
            joined.insert(
                joined.end(), epochs[cut.toEpoch].begin() + static_cast<long>(to), epochs[cut.toEpoch].end());
            cutEpochs.push_back(joined);
            cutEpochs.insert(
                cutEpochs.end(), epochs.begin() + static_cast<long>(cut.toEpoch) + 1, epochs.end());
            // Their truths: the uncut stream's, the joined epoch's unchecked.
            std::vector<Truth> cutTruths(truths.begin(), truths.begin() + static_cast<long>(cut.fromEpoch));
            cutTruths.push_back(truths[cut.toEpoch]);
            cutTruths.insert(
                cutTruths.end(), truths.begin() + static_cast<long>(cut.toEpoch) + 1, truths.end());
            // A stream cut at an epoch's start resumes with a whole epoch.
            const size_t firstWhole = from == 0 && to == 0 ? cut.fromEpoch : cut.fromEpoch + 1;
            for (Make make : kMakes) {
                AnyDriver driver(make);
                // The epochs before the cut are checked by the test above;
                // the first whole one after it and every later one here,
                // with what is shown between the sentences of the later ones.
                FeedAndCheck(driver, cutEpochs, cutTruths, firstWhole,
                    std::string(log.file) + " cut " + cut.name + " through " + MakeName(make));
            }
        }
    }
}

// The logs whose every epoch sends every GSV group and GSA, joined at any
// sentence of their second epoch: from the next epoch on, each is the
// whole stream's.
TEST(SatellitesOfOtherReceivers, EveryEpochAfterJoiningAnywhereIsRight)
{
    const Log logs[] = {
        { "gpsd-telit-sl869.log", "\\$GPRMC" },
        { "gpsd-quectel-lc79d-1.log", "\\$GPGSV,\\d,1," },
        { "gpsd-quectel-eg25-g-2.log", "\\$GPGGA" },
        { "satellites-telit-pls83-w.log", "\\$GPGGA" },
        { "satellites-furuno-gt88.log", "\\$GNRMC" },
        { "satellites-teseo-liv4f.log", "\\$GNRMC" },
        { "satellites-zed-f9p-joined.log", "\\$GNGLL" },
    };
    for (const Log& log : logs) {
        const std::vector<Epoch> epochs = Epochs(Sentences(log.file), log.epochBegins);
        ASSERT_GE(epochs.size(), 3u) << log.file;
        const std::vector<Truth> truths = Reference(epochs);
        for (size_t at = 0; at < epochs[1].size(); ++at) {
            std::vector<Epoch> joined(1, Epoch(epochs[1].begin() + static_cast<long>(at), epochs[1].end()));
            joined.insert(joined.end(), epochs.begin() + 2, epochs.end());
            const std::vector<Truth> joinedTruths(truths.begin() + 1, truths.end());
            for (Make make : kMakes) {
                AnyDriver driver(make);
                // GSAs per band through the GSA and GSV queries: below.
                if (driver.SatellitesAlone() && std::string(log.file) == "satellites-teseo-liv4f.log")
                    continue;
                FeedAndCheck(driver, joined, joinedTruths, at == 0 ? 0 : 1,
                    std::string(log.file) + " joined at " + epochs[1][at] + " through " + MakeName(make));
            }
        }
    }
}

} // namespace othersats
