#include "gnss/NmeaSkyList.h"

#include "gnss/NmeaFields.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kNotATalker = -1;
constexpr int kGsaSlots = 12; // satellite fields of one GSA

// The value of a field of one hexadecimal digit; 0 for any other field.
int HexDigit(const NmeaFieldSplit& f, int n)
{
    const char* text = nullptr;
    size_t size = 0;
    if (!f.Span(n, text, size) || size != 1 || !std::isxdigit(static_cast<unsigned char>(*text)))
        return 0;
    return *text <= '9' ? *text - '0' : std::toupper(static_cast<unsigned char>(*text)) - 'A' + 10;
}

} // namespace

int NmeaSkyList::SystemOfTalker(char first, char second)
{
    // Quectel sends its BeiDou and QZSS satellites as PQGSV and PQGSA, each
    // with its system ID.
    if (first == 'P' && second == 'Q')
        return kGnssSystemUnknown;
    if (!IsGnssTalker(first, second))
        return kNotATalker;
    if (first == 'B')
        return kGnssSystemBeidou; // BD
    if (first == 'Q')
        return kGnssSystemQzss; // QZ
    switch (second) {
    case 'P': return kGnssSystemGps;
    case 'L': return kGnssSystemGlonass;
    case 'A': return kGnssSystemGalileo;
    case 'B': return kGnssSystemBeidou;
    case 'Q': return kGnssSystemQzss;
    case 'I': return kGnssSystemNavic;
    case 'N': return kGnssSystemUnknown; // combined: the numbers say
    default: return kNotATalker;
    }
}

int NmeaSkyList::SystemOfNumber(int prn)
{
    if ((prn >= 1 && prn <= 64) || (prn >= 120 && prn <= 158))
        return kGnssSystemGps; // GPS, and SBAS as GPS talkers list it
    if (prn >= 65 && prn <= 96)
        return kGnssSystemGlonass;
    if (prn >= 193 && prn <= 200)
        return kGnssSystemQzss;
    // SiRF's BeiDou numbers (201 on) meet the extended QZSS ones only past
    // QZSS's satellites in orbit.
    if ((prn >= 201 && prn <= 263) || (prn >= 401 && prn <= 463))
        return kGnssSystemBeidou;
    if (prn >= 301 && prn <= 336)
        return kGnssSystemGalileo;
    return kGnssSystemUnknown;
}

NmeaSkyList::Satellite NmeaSkyList::Identify(int system, int prn)
{
    switch (system) {
    case kGnssSystemGalileo:
        // Quectel numbers Galileo from 101, Jackson Labs and the extended
        // numbering from 301.
        if (prn >= 101 && prn <= 136)
            return { system, prn - 100 };
        if (prn >= 301 && prn <= 336)
            return { system, prn - 300 };
        return { system, prn };
    case kGnssSystemBeidou:
        // SiRF and Quectel number BeiDou from 201, the extended numbering
        // from 401.
        if (prn >= 201 && prn <= 263)
            return { system, prn - 200 };
        if (prn >= 401 && prn <= 463)
            return { system, prn - 400 };
        return { system, prn };
    case kGnssSystemQzss:
        return { system, prn >= 193 && prn <= 202 ? prn - 192 : prn };
    case kGnssSystemGps:
        // Older receivers list every system under GP by its extended
        // number (GLONASS 65-96, QZSS 193 on).
        if ((prn >= 1 && prn <= 64) || (prn >= 120 && prn <= 158) || SystemOfNumber(prn) == kGnssSystemUnknown)
            return { system, prn };
        return Identify(SystemOfNumber(prn), prn);
    case kGnssSystemUnknown: {
        const int of = SystemOfNumber(prn);
        return of == kGnssSystemUnknown ? Satellite { of, prn } : Identify(of, prn);
    }
    default:
        return { system, prn };
    }
}

NmeaSkyList::Result NmeaSkyList::Read(const NmeaFieldSplit& f, CGnssSatList& record)
{
    const char* name = nullptr;
    size_t size = 0;
    if (!f.Span(1, name, size) || size != 6 || name[0] != '$')
        return kNotSatellites;
    const int talker = SystemOfTalker(name[1], name[2]);
    if (talker == kNotATalker)
        return kNotSatellites;
    if (std::memcmp(name + 3, "GSV", 3) == 0)
        return ReadGsv(f, talker, record);
    if (std::memcmp(name + 3, "GSA", 3) == 0)
        return ReadGsa(f, talker, record);
    // A position or a time comes once an epoch, before or after its GSAs,
    // never between them.
    static const char* const kEpochSentences[] = { "GGA", "GNS", "RMC", "GLL", "ZDA", "VTG", "GST" };
    for (const char* kind : kEpochSentences)
        if (std::memcmp(name + 3, kind, 3) == 0) {
            CloseGsas(record);
            m_timesSeen = true;
        }
    return kNotSatellites;
}

void NmeaSkyList::ReadSolutionCount(const NmeaFieldSplit& f, int countField, CGnssSatList& record)
{
    const char* name = nullptr;
    size_t size = 0;
    if (!f.Span(1, name, size) || size != 6 || name[0] != '$')
        return;
    const int talker = SystemOfTalker(name[1], name[2]);
    if (talker == kNotATalker)
        return;
    CloseGsas(record);
    m_timesSeen = true;
    const char* time = nullptr;
    size_t timeSize = 0;
    const std::string epoch = f.Span(2, time, timeSize) ? std::string(time, timeSize) : std::string();
    // A sentence is known by its talker and its kind (GGA, GNS).
    const std::pair<int, int> sentence(talker, name[3] * 65536 + name[4] * 256 + name[5]);
    // A new time of day is a new epoch; so is a sentence the epoch has
    // already counted (a stream without times, a receiver that repeats one).
    if (epoch != m_countTime
        || std::find(m_countedSentences.begin(), m_countedSentences.end(), sentence) != m_countedSentences.end()) {
        m_countTime = epoch;
        m_countedSentences.clear();
        m_wholeCount = -1;
        m_systemCounts.clear();
    }
    m_countedSentences.push_back(sentence);
    int count = 0;
    if (f.GetInt(countField, count) && count >= 0) {
        auto counted = std::find_if(m_systemCounts.begin(), m_systemCounts.end(),
            [talker](const std::pair<int, int>& c) { return c.first == talker; });
        if (talker == kGnssSystemUnknown)
            m_wholeCount = std::max(m_wholeCount, count);
        else if (counted != m_systemCounts.end())
            counted->second = std::max(counted->second, count);
        else
            m_systemCounts.emplace_back(talker, count);
    }
    SetCount(record);
}

void NmeaSkyList::TakeWholeCount(bool given, int count, CGnssSatList& record)
{
    // The GSAs this record closes are its epoch's. A receiver whose GSAs
    // answer a query sends them seldom: they stand for the records after
    // while the record's own count stays as it was with them, and no
    // longer once it changes (satellites lost or gained since), or a count
    // of the moment the satellites were last asked for would stand for good.
    const bool ownGsas = m_gsasSinceRecord;
    m_gsasSinceRecord = false;
    CloseGsas(record);
    m_timesSeen = true;
    m_countTime.clear();
    m_countedSentences.clear();
    m_systemCounts.clear();
    m_wholeCount = given && count >= 0 ? count : -1;
    if (ownGsas) {
        m_gsasCount = m_wholeCount;
        m_gsasLapsed = false;
    } else if (m_wholeCount >= 0 && m_wholeCount != m_gsasCount) {
        m_gsasLapsed = true;
    }
    SetCount(record);
}

int NmeaSkyList::SolutionCount() const
{
    int count = m_wholeCount;
    if (count < 0 && !m_systemCounts.empty()) {
        count = 0;
        for (const auto& c : m_systemCounts)
            count += c.second;
    }
    return m_gsasLapsed ? count : std::max(count, UsedCount());
}

void NmeaSkyList::SetCount(CGnssSatList& record) const
{
    const int count = SolutionCount();
    if (count >= 0)
        record.SatellitesUsed = count;
}

NmeaSkyList::Result NmeaSkyList::ReadGsv(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record)
{
    int inView = 0, messages = 0, number = 0;
    if (f.Count() <= 3 || !f.GetInt(4, inView) || !f.GetInt(2, messages) || !f.GetInt(3, number))
        return kNotSatellites;
    // NMEA 4.10 ends a GSV with its signal: one field after the groups of
    // four, one hexadecimal digit (NMEA 4.11: BeiDou's B2I is "B").
    // Quectel's PQGSV adds the system ID after it.
    const int satelliteFields = f.DataCount() - 4;
    const int trailing = satelliteFields > 0 ? satelliteFields % 4 : 0;
    const int signal = trailing == 1 || trailing == 2 ? HexDigit(f, 4 + satelliteFields - trailing + 1) : 0;
    if (trailing == 2 && talkerSystem == kGnssSystemUnknown) {
        const int given = HexDigit(f, f.DataCount());
        if (given > 0)
            talkerSystem = given;
    }
    // The satellites come after the epoch's GSAs, never between them.
    if (!m_gsas.empty())
        CloseGsas(record);
    if (number == 1) {
        size_t at = FindGroup(talkerSystem, signal);
        // A group that is already in the epoch begins the next one.
        if (at < m_groups.size() && m_groups[at].sent) {
            BeginSkyEpoch();
            at = FindGroup(talkerSystem, signal);
        }
        if (at == m_groups.size())
            m_groups.push_back(Group { talkerSystem, signal, {}, false });
        m_groups[at].sent = true;
        m_group = at;
        m_groupSystem = talkerSystem;
        m_groupMessages = messages;
        m_groupNext = 2;
        m_reading.clear();
    } else {
        // A later message of the group being read: the same system and
        // count of messages, whatever signal it names (some receivers give
        // a group's messages different signals, or only the last one). A
        // message lost on the way leaves out its own satellites only. A
        // group whose first message the stream never gave (joined within
        // it, or lost) gives none: its part would stand as the group. So
        // does one that never gets to its last message.
        const bool continues = m_groupNext > 0 && number >= m_groupNext && number <= messages
            && m_groupSystem == talkerSystem && m_groupMessages == messages;
        if (!continues) {
            m_groupNext = 0;
            // The group was sent in this epoch all the same: its first
            // message next time begins the next epoch.
            const size_t at = FindGroup(talkerSystem, signal);
            if (at == m_groups.size())
                m_groups.push_back(Group { talkerSystem, signal, {}, true });
            else
                m_groups[at].sent = true;
            return kGsvPart;
        }
        m_groupNext = number + 1;
    }
    // The satellites' groups of four, before the signal and system fields;
    // never the checksum.
    const int groups = std::min(4, trailing == 1 || trailing == 2 ? satelliteFields / 4 : (satelliteFields + 3) / 4);
    for (int i = 0; i < groups; ++i) {
        CGnssSatellite s;
        double snr = 0;
        if (!f.GetInt(5 + 4 * i, s.Prn) || !f.GetInt(6 + 4 * i, s.Elevation) || !f.GetInt(7 + 4 * i, s.Azimuth))
            continue;
        if (f.GetDouble(8 + 4 * i, snr))
            s.Snr = snr;
        const Satellite id = Identify(talkerSystem, s.Prn);
        s.System = id.system;
        s.Prn = id.prn;
        m_reading.push_back(s);
    }
    if (number != messages)
        return kGsvPart;
    m_groupNext = 0;
    if (m_group < m_groups.size())
        m_groups[m_group].satellites.swap(m_reading);
    m_reading.clear();
    ComposeSky();
    MarkUsed(m_sky);
    record.Copy(m_sky, true);
    return kGsvComplete;
}

size_t NmeaSkyList::FindGroup(int system, int signal) const
{
    return static_cast<size_t>(
        std::find_if(m_groups.begin(), m_groups.end(),
            [system, signal](const Group& g) { return g.system == system && g.signal == signal; })
        - m_groups.begin());
}

void NmeaSkyList::BeginSkyEpoch()
{
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(), [](const Group& g) { return !g.sent; }),
        m_groups.end());
    for (Group& g : m_groups)
        g.sent = false;
}

void NmeaSkyList::ComposeSky()
{
    m_sky.ClearEntries();
    for (const Group& g : m_groups)
        for (const CGnssSatellite& s : g.satellites) {
            // A satellite seen on a second signal is the same satellite:
            // its first signal's strength stands unless that one had none.
            if (CGnssSatellite* known = m_sky.Find(s.System, s.Prn)) {
                known->Elevation = s.Elevation;
                known->Azimuth = s.Azimuth;
                if (known->Snr == 0)
                    known->Snr = s.Snr;
                continue;
            }
            m_sky.Add(s);
        }
}

NmeaSkyList::Result NmeaSkyList::ReadGsa(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record)
{
    // NMEA 4.10 and 4.11 name the system after the VDOP.
    // A system's own talker says the system; a GN one's system is its
    // number (a whole number: some receivers add a DOP there).
    int system = talkerSystem;
    const char* id = nullptr;
    size_t idSize = 0;
    if (talkerSystem == kGnssSystemUnknown && f.DataCount() >= 19 && f.Span(19, id, idSize) && idSize <= 2
        && std::all_of(id, id + idSize, [](char c) { return c >= '0' && c <= '9'; })) {
        const int given = LeadingInt(id, idSize);
        if (given > 0)
            system = given;
    }
    std::vector<Satellite> listed;
    for (int n = 4; n < 4 + kGsaSlots; ++n) {
        int prn = 0;
        if (f.GetInt(n, prn))
            listed.push_back(Identify(system, prn));
    }
    const int key = system != kGnssSystemUnknown ? system : (listed.empty() ? 0 : listed.front().system);
    if (m_gsasClosed) {
        m_gsasClosed = false;
        BeginGsaEpoch();
    } else if (!m_timesSeen && key != kGnssSystemUnknown) {
        auto same
            = std::find_if(m_gsas.rbegin(), m_gsas.rend(), [key](const Gsa& g) { return g.system == key; });
        // The second GSA of a system with more than twelve in use.
        const bool continues = same != m_gsas.rend() && same->listed.size() == static_cast<size_t>(kGsaSlots)
            && std::none_of(listed.begin(), listed.end(),
                [this](const Satellite& s) { return Names(m_used, s.system, s.prn); });
        if (!continues) {
            // A system already in the epoch begins the next epoch, unless
            // the GSAs since its last one tell that another system begins
            // a run; one not yet in it begins the next epoch when it is the
            // one that begins a run. A system that comes again is learnt
            // from each time: an epoch in which the receiver used one
            // system alone must not leave its system as the run's start
            // for good.
            if (same != m_gsas.rend() ? !KeepRunFromItsStart(key) : key == m_runStart)
                BeginGsaEpoch();
        }
    }
    m_gsas.push_back(Gsa { key, listed });
    m_gsasSinceRecord = true;
    m_gsasLapsed = false;
    CollectUsed();
    f.GetDouble(16, record.Pdop);
    f.GetDouble(17, record.Hdop);
    f.GetDouble(18, record.Vdop);
    SetCount(record);
    MarkUsed(record);
    MarkUsed(m_sky);
    return kGsa;
}

bool NmeaSkyList::KeepRunFromItsStart(int system)
{
    // The GSAs since this system's last one are one whole run.
    const auto last
        = std::find_if(m_gsas.rbegin(), m_gsas.rend(), [system](const Gsa& g) { return g.system == system; });
    int first = system;
    for (auto g = m_gsas.rbegin(); g != std::next(last); ++g)
        if (g->system != kGnssSystemUnknown)
            first = std::min(first, g->system);
    m_runStart = first;
    if (first == system)
        return false;
    // The run that is under way began at the first system's last GSA (the
    // first of two where it took two).
    auto begins
        = std::find_if(m_gsas.rbegin(), m_gsas.rend(), [first](const Gsa& g) { return g.system == first; });
    auto from = std::prev(begins.base());
    while (from != m_gsas.begin() && std::prev(from)->system == first
        && std::prev(from)->listed.size() == static_cast<size_t>(kGsaSlots))
        --from;
    // What went before is the end of the run before, which stands for its
    // systems until they come again.
    m_before.assign(m_gsas.begin(), from);
    m_gsas.erase(m_gsas.begin(), from);
    return true;
}

void NmeaSkyList::BeginGsaEpoch()
{
    m_before.swap(m_gsas);
    m_gsas.clear();
}

void NmeaSkyList::CloseGsas(CGnssSatList& record)
{
    const bool wasOpen = !m_gsasClosed;
    m_gsasClosed = true;
    if (!wasOpen || m_gsas.empty())
        return;
    // The epoch before's GSAs no longer stand: a satellite that left the
    // solution is no longer in use.
    CollectUsed();
    SetCount(record);
    MarkUsed(record);
    MarkUsed(m_sky);
}

void NmeaSkyList::CollectUsed()
{
    m_used.clear();
    for (const Gsa& g : m_gsas)
        for (const Satellite& s : g.listed)
            if (!Names(m_used, s.system, s.prn))
                m_used.push_back(s);
    m_shown = m_used;
    if (m_gsasClosed)
        return;
    // Until the run closes, the epoch before's GSAs stand from the one
    // after the last that the epoch has sent again on: the same system's
    // first, second... GSA of the epoch (a band, or a system's second
    // twelve) takes its place, and one the epoch passed over (a system
    // the receiver no longer sends) is gone. Receivers send their GSAs in
    // the same order every epoch.
    std::vector<int> seen; // systems of the epoch before's GSAs gone through
    size_t from = 0;
    for (size_t i = 0; i < m_before.size(); ++i) {
        const int system = m_before[i].system;
        const auto nth = std::count(seen.begin(), seen.end(), system);
        seen.push_back(system);
        const auto again = std::count_if(
            m_gsas.begin(), m_gsas.end(), [system](const Gsa& now) { return now.system == system; });
        if (again > nth)
            from = i + 1;
    }
    for (size_t i = from; i < m_before.size(); ++i)
        for (const Satellite& s : m_before[i].listed)
            if (!Names(m_shown, s.system, s.prn))
                m_shown.push_back(s);
}

int NmeaSkyList::UsedCount() const
{
    return m_gsas.empty() ? -1 : static_cast<int>(m_shown.size());
}

bool NmeaSkyList::Names(const std::vector<Satellite>& set, int system, int prn)
{
    return std::any_of(set.begin(), set.end(), [system, prn](const Satellite& u) {
        return u.prn == prn
            && (u.system == system || u.system == kGnssSystemUnknown || system == kGnssSystemUnknown);
    });
}

void NmeaSkyList::MarkUsed(CGnssSatList& list) const
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CGnssSatellite* s = list.GetAt(i);
        s->Used = Names(m_shown, s->System, s->Prn) ? 1 : 0;
    }
}
