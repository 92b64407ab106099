#include "gnss/NmeaSkyList.h"

#include "gnss/NmeaFields.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNotATalker = -1;
constexpr int kGsaSlots = 12; // satellite fields of one GSA

} // namespace

int NmeaSkyList::SystemOfTalker(char first, char second)
{
    if (!IsGnssTalker(first, second))
        return kNotATalker;
    if (first == 'B')
        return kGnssSystemBeidou; // BD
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
    if (prn >= 193 && prn <= 202)
        return kGnssSystemQzss;
    if (prn >= 301 && prn <= 336)
        return kGnssSystemGalileo;
    if (prn >= 401 && prn <= 437)
        return kGnssSystemBeidou;
    return kGnssSystemUnknown;
}

NmeaSkyList::Result NmeaSkyList::Read(const NmeaFieldSplit& f, CGnssSatList& record, bool solutionGivesCount)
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
        return ReadGsa(f, talker, record, solutionGivesCount);
    return kNotSatellites;
}

NmeaSkyList::Result NmeaSkyList::ReadGsv(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record)
{
    int inView = 0, messages = 0, number = 0;
    if (f.Count() <= 3 || !f.GetInt(4, inView) || !f.GetInt(2, messages) || !f.GetInt(3, number))
        return kNotSatellites;
    // NMEA 4.10 ends a GSV with its signal: one field after the groups of
    // four.
    const int satelliteFields = f.DataCount() - 4;
    int signal = 0;
    if (satelliteFields > 0 && satelliteFields % 4 == 1)
        f.GetInt(f.DataCount(), signal);
    const std::pair<int, int> group(talkerSystem, signal);
    if (number == 1) {
        // A group that is already in the list begins the next epoch.
        if (std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end()) {
            m_groups.clear();
            m_sky.ClearEntries();
        }
        m_groups.push_back(group);
    }
    for (int i = 0; i < 4; ++i) {
        CGnssSatellite s;
        double snr = 0;
        if (!f.GetInt(5 + 4 * i, s.Prn) || !f.GetInt(6 + 4 * i, s.Elevation) || !f.GetInt(7 + 4 * i, s.Azimuth))
            continue;
        if (f.GetDouble(8 + 4 * i, snr))
            s.Snr = snr;
        s.System = talkerSystem != kGnssSystemUnknown ? talkerSystem : SystemOfNumber(s.Prn);
        // A satellite seen on a second signal is the same satellite: its
        // first signal's strength stands unless that one had none.
        if (CGnssSatellite* known = m_sky.Find(s.System, s.Prn)) {
            known->Elevation = s.Elevation;
            known->Azimuth = s.Azimuth;
            if (known->Snr == 0)
                known->Snr = s.Snr;
            continue;
        }
        m_sky.Add(s);
    }
    if (number != messages)
        return kGsvPart;
    MarkUsed(m_sky);
    record.Copy(m_sky, true);
    return kGsvComplete;
}

NmeaSkyList::Result NmeaSkyList::ReadGsa(
    const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record, bool solutionGivesCount)
{
    // NMEA 4.10 and 4.11 name the system after the VDOP.
    int system = talkerSystem;
    int given = 0;
    if (f.DataCount() >= 19 && f.GetInt(19, given) && given > 0)
        system = given;
    std::vector<Satellite> listed;
    for (int n = 4; n < 4 + kGsaSlots; ++n) {
        int prn = 0;
        if (f.GetInt(n, prn))
            listed.push_back({ system != kGnssSystemUnknown ? system : SystemOfNumber(prn), prn });
    }
    const int key = system != kGnssSystemUnknown ? system : (listed.empty() ? 0 : listed.front().system);
    if (key != kGnssSystemUnknown) {
        auto same = std::find_if(
            m_gsaSystems.rbegin(), m_gsaSystems.rend(), [key](const std::pair<int, int>& g) { return g.first == key; });
        if (same != m_gsaSystems.rend()) {
            const bool continues = same->second == kGsaSlots
                && std::none_of(listed.begin(), listed.end(),
                    [this](const Satellite& s) { return IsUsed(s.system, s.prn); });
            if (!continues) {
                m_used.clear();
                m_gsaSystems.clear();
            }
        }
    }
    for (const Satellite& s : listed)
        if (!IsUsed(s.system, s.prn))
            m_used.push_back(s);
    m_gsaSystems.emplace_back(key, static_cast<int>(listed.size()));
    f.GetDouble(16, record.Pdop);
    f.GetDouble(17, record.Hdop);
    f.GetDouble(18, record.Vdop);
    if (!solutionGivesCount)
        record.SatellitesUsed = static_cast<int>(m_used.size());
    MarkUsed(record);
    MarkUsed(m_sky);
    return kGsa;
}

int NmeaSkyList::UsedCount() const
{
    return m_gsaSystems.empty() ? -1 : static_cast<int>(m_used.size());
}

bool NmeaSkyList::IsUsed(int system, int prn) const
{
    return std::any_of(m_used.begin(), m_used.end(), [system, prn](const Satellite& u) {
        return u.prn == prn
            && (u.system == system || u.system == kGnssSystemUnknown || system == kGnssSystemUnknown);
    });
}

void NmeaSkyList::MarkUsed(CGnssSatList& list) const
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CGnssSatellite* s = list.GetAt(i);
        s->Used = IsUsed(s->System, s->Prn) ? 1 : 0;
    }
}
