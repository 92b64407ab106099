/*
 * Keeps the record of receiver data: resets it, copies it whole or in part, looks entries up, and
 * turns GPS week time, voltages and sourcetable lines into stored fields. CGnssData owns the
 * parts. Some of its accessors mark their part as changed; CopyChangedTo passes on the marked
 * parts together with the solution and satellites and then clears the marks, while Copy takes
 * everything. Sourcetable and file entries are separate heap objects that a copy reuses, whereas
 * satellites are values inside a vector. An entry filled by ReadRecord gets its format class when
 * it is added to a table.
 */
#include "gnss/CGnssData.h"

#include "gnss/NmeaFields.h"
#include "platform/base/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

// ---- CGnssTime ---------------------------------------------------------------

void CGnssTime::Set(int year, int month, int day, int hour, int minute, int second)
{
    Year = year;
    Month = month;
    Day = day;
    Hour = hour;
    Minute = minute;
    Second = second;
}

// Adds up whole seconds since 1970 and lets gmtime_r split them into calendar fields. Week 2000
// with 0 seconds is 14000 days after 1980-01-06, which gives 2018-05-06 00:00:00. The sum is
// formed in long long because week x 604800 leaves the 32-bit range from week 3551 on.
void CGnssTime::SetFromGpsTime(int week, double secondsOfWeek)
{
    // 1980-01-06 is 3657 days after 1970-01-01; UTC calendar arithmetic.
    long long total = 3657LL * 86400 + static_cast<long long>(week) * 604800
        + static_cast<long long>(std::floor(secondsOfWeek));
    std::time_t t = static_cast<std::time_t>(total);
    std::tm utc {};
    gmtime_r(&t, &utc);
    Set(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

bool CGnssTime::operator==(const CGnssTime& o) const
{
    return Year == o.Year && Month == o.Month && Day == o.Day && Hour == o.Hour && Minute == o.Minute
        && Second == o.Second;
}

// ---- CGnssStatus -------------------------------------------------------------

void CGnssStatus::SetVolts(int slot, double volts)
{
    // Written on every status line: no printf machinery. The tenths are
    // the whole number nearest to ten times the value, a tie going to the
    // even one, as printf rounds; fma gives the exact sign of the value's
    // distance from a half-tenth, so the guess from the rounded product is
    // corrected where it was wrong.
    const double size = std::fabs(volts);
    // Below 1e14 the tenths stay within 1e15, where a double still holds halves exactly, so tenths
    // + 0.5 and tenths - 0.5 carry no error. NaN and infinity fail this test and go to to_chars
    // with the larger values.
    if (size < 1e14) {
        const double tenths = std::nearbyint(size * 10.0);
        const double above = std::fma(size, 10.0, -(tenths + 0.5));
        const double below = std::fma(size, 10.0, -(tenths - 0.5));
        long long whole = static_cast<long long>(tenths);
        const bool odd = (whole & 1) != 0;
        // The double for 0.05 lies slightly above 0.05, but its product rounds to 0.5 and
        // nearbyint gives 0; `above` is then positive and the result is "0.1V". 12.25 is a true
        // tie: 122 is even and stays, giving "12.2V".
        if (above > 0 || (above == 0 && odd))
            ++whole;
        else if (below < 0 || (below == 0 && odd))
            --whole;
        char text[32];
        char* end = text + sizeof text;
        // The text is built from its last character backwards, because the digits come out lowest
        // first.
        char* p = end;
        *--p = 'V';
        *--p = static_cast<char>('0' + whole % 10);
        *--p = '.';
        long long rest = whole / 10;
        // The body runs at least once, so a value under one volt still gets its 0 before the
        // point.
        do {
            *--p = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        // The sign bit, not a comparison with 0, decides: -0.04 becomes "-0.0V", as printf writes
        // it.
        if (std::signbit(volts))
            *--p = '-';
        Power[slot] = std::string_view(p, static_cast<size_t>(end - p));
        return;
    }
    // The widest double has 309 digits before the point.
    char text[400];
    // One byte is held back for the 'V'. to_chars writes no terminator, so the length is taken
    // from end.ptr.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, volts, std::chars_format::fixed, 1);
    *end.ptr = 'V';
    Power[slot] = std::string_view(text, static_cast<size_t>(end.ptr + 1 - text));
}

namespace {

// Makes `to` a deep copy of `from`, assigning into the entries `to`
// already holds and allocating only for the ones it lacks.
template <class T>
void CopyEntries(std::vector<std::unique_ptr<T>>& to, const std::vector<std::unique_ptr<T>>& from)
{
    // The surplus goes first, so that every index left in `to` also exists in `from`. With 5
    // entries held and 3 in the source, two are freed and three assigned; with 3 held and 5 in the
    // source, three are assigned and two made. No entry of either list may be null.
    if (to.size() > from.size())
        to.resize(from.size());
    for (size_t i = 0; i < to.size(); ++i)
        *to[i] = *from[i];
    to.reserve(from.size());
    for (size_t i = to.size(); i < from.size(); ++i)
        to.push_back(std::make_unique<T>(*from[i]));
}

} // namespace

// ---- CGnssSatList ------------------------------------------------------------

void CGnssSatList::Reset()
{
    Pdop = Hdop = Vdop = 0;
    SatellitesUsed = 0;
    m_entries.clear();
}

int CGnssSatList::Copy(const CGnssSatList& source, bool entriesOnly)
{
    if (&source == this)
        return GetCount();
    if (!entriesOnly) {
        Pdop = source.Pdop;
        Hdop = source.Hdop;
        Vdop = source.Vdop;
        SatellitesUsed = source.SatellitesUsed;
    }
    // The entries are values: a copy reuses this list's room.
    m_entries = source.m_entries;
    return source.GetCount();
}

void CGnssSatList::ClearEntries()
{
    m_entries.clear();
}

void CGnssSatList::Add(const CGnssSatellite& entry)
{
    m_entries.push_back(entry);
}

// The pointer aims into the vector's own storage: adding, copying, sorting or clearing can move or
// end the entry behind it, so it is fetched again after any of these.
CGnssSatellite* CGnssSatList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return const_cast<CGnssSatellite*>(&m_entries[static_cast<size_t>(index)]);
}

void CGnssSatList::ClearUsed()
{
    for (auto& e : m_entries)
        e.Used = 0;
}

void CGnssSatList::SetUsed(int prn, int used)
{
    for (auto& e : m_entries)
        if (e.Prn == prn)
            e.Used = used;
}

CGnssSatellite* CGnssSatList::Find(int system, int prn)
{
    for (auto& e : m_entries)
        if (e.System == system && e.Prn == prn)
            return &e;
    return nullptr;
}

// The sort is stable: satellites of different systems that share a number keep their order.
void CGnssSatList::SortByPrn()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [](const CGnssSatellite& a, const CGnssSatellite& b) { return a.Prn < b.Prn; });
}

// ---- sourcetable -------------------------------------------------------------

int CNtripSource::ClassifyFormat(const CString& format)
{
    int cls = 0;
    if (format.Find("CMR") >= 0)
        cls = 3;
    if (format.Find("RTCM 2") >= 0 || format.Find("RTCM2") >= 0)
        cls = 1;
    if (format.Find("RTCM 3") >= 0 || format.Find("RTCM3") >= 0)
        cls = 2;
    return cls;
}

void CNtripSource::SetCasterMountpoint(std::string_view bytes)
{
    CasterMountpoint = CString(bytes);
    Mountpoint = CString(Utf8ToCp1252(bytes));
}

// Splits the record in one pass into fields numbered from 1, so field n is in fields[n - 1]. The
// members are assigned only after all checks have passed, which is what leaves the entry unchanged
// on failure. FormatClass is not touched here; CNtripSourceTable::Add derives it.
bool CNtripSource::ReadRecord(const char* record, size_t length)
{
    if (record == nullptr)
        return false;
    while (length > 0 && (record[length - 1] == '\r' || record[length - 1] == '\n'))
        --length;
    if (length < 4 || memcmp(record, "STR;", 4) != 0)
        return false;
    // The fields from the mountpoint (2) to the solution (13).
    constexpr int kRead = 13;
    std::string fields[kRead];
    int count = 2; // the field being read, from 1 ("STR")
    bool quoted = false; // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    std::string* field = &fields[1];
    // The loop runs one step past the end, where a made-up ';' closes the last field. In a record
    // of twelve fields that step raises count to 13 with field 13 empty, and the check below
    // refuses it.
    for (size_t i = 4; i <= length; ++i) {
        const char c = i < length ? record[i] : ';';
        if (quoted) {
            // Looks one character ahead to tell a doubled quote from a closing one: "a""b" in
            // quotes reads as a"b.
            if (c == '"' && i + 1 < length && record[i + 1] == '"') {
                *field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                *field += c;
            }
            continue;
        }
        if (c == ';') {
            if (++count > kRead)
                break;
            field = &fields[count - 1];
            // Reset for each field. It outlasts the closing quote, so a field opens a quoted part
            // once at most and keeps its commas to the end.
            wasQuoted = false;
        } else if (c == '"' && field->empty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else {
            *field += c == ',' && !wasQuoted ? ' ' : c;
        }
    }
    // A record that ends inside a quote, or before its solution, was cut.
    if (quoted || count < kRead || fields[kRead - 1].empty())
        return false;
    auto text = [&](int n) { return CString(Utf8ToCp1252(fields[n - 1])); };
    auto real = [&](int n) { return LeadingDouble(fields[n - 1].data(), fields[n - 1].size()); };
    auto whole = [&](int n) { return LeadingInt(fields[n - 1].data(), fields[n - 1].size()); };
    SetCasterMountpoint(fields[1]);
    Identifier = text(3);
    Format = text(4);
    FormatDetails = text(5);
    Carrier = whole(6);
    NavSystem = text(7);
    Network = text(8);
    Country = text(9);
    Latitude = real(10);
    Longitude = real(11);
    Nmea = whole(12);
    Solution = whole(13);
    return true;
}

int CNtripSourceTable::Copy(const CNtripSourceTable& source)
{
    if (&source == this)
        return GetCount();
    // The entries come classified: copying them as they stand, into the
    // entries this table already has, keeps a publish linear in the
    // table's size.
    CopyEntries(m_entries, source.m_entries);
    m_unusable = source.m_unusable;
    return GetCount();
}

// Each entry is its own heap object, so the pointer survives later calls of Add. It ends with
// Clear, or with a Copy from a shorter table.
CNtripSource* CNtripSourceTable::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

void CNtripSourceTable::Add(const CNtripSource& entry)
{
    // A format's class depends on that entry alone.
    m_entries.push_back(std::make_unique<CNtripSource>(entry));
    m_entries.back()->FormatClass = CNtripSource::ClassifyFormat(entry.Format);
}

void CNtripSourceTable::Update(const CNtripSource& entry)
{
    for (auto& e : m_entries) {
        if (e->Mountpoint != entry.Mountpoint)
            continue;
        // Assigning the whole entry would also replace the names, including the caster's bytes,
        // which the comparison above does not look at. They are set aside here and put back
        // afterwards.
        const CString shown = e->Mountpoint, caster = e->CasterMountpoint;
        *e = entry;
        e->Mountpoint = shown;
        e->CasterMountpoint = caster;
        e->FormatClass = CNtripSource::ClassifyFormat(e->Format);
    }
}

void CNtripSourceTable::Classify()
{
    for (auto& e : m_entries)
        e->FormatClass = CNtripSource::ClassifyFormat(e->Format);
}

// ---- CGnssFileList -----------------------------------------------------------

void CGnssFileList::Reset()
{
    MemoryTotal = -1;
    MemoryFree = -1;
    m_entries.clear();
}

void CGnssFileList::Copy(const CGnssFileList& source)
{
    if (&source == this)
        return;
    MemoryTotal = source.MemoryTotal;
    MemoryFree = source.MemoryFree;
    CopyEntries(m_entries, source.m_entries);
}

void CGnssFileList::Add(const CGnssFile& entry)
{
    m_entries.push_back(std::make_unique<CGnssFile>(entry));
}

CGnssFile* CGnssFileList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

// A name that matches no entry leaves the list without a current file.
void CGnssFileList::SetCurrent(const CString& name)
{
    for (auto& e : m_entries)
        e->Current = e->Name.CompareNoCase(name) == 0 ? 1 : 0;
}

void CGnssFileList::GetCurrentName(CString& name) const
{
    // Emptied first, so that the caller's old text does not pass for a current file when there is
    // none.
    name.Empty();
    for (const auto& e : m_entries)
        if (e->Current == 1)
            name = e->Name;
}

// ---- CGnssData ---------------------------------------------------------------

CGnssData::CGnssData() = default;

CGnssData::~CGnssData() = default;

void CGnssData::Reset()
{
    m_solution = CGnssSolution();
    m_link = CGnssLink();
    m_status = CGnssStatus();
    m_satellites.Reset();
    m_sourceTable.Reset();
    m_files.Reset();
    m_lband.Reset();
    UpdateKind = 1;
    // Marks everything, so that the next CopyChangedTo carries the emptied parts over as well.
    m_changed = kAllParts;
}

void CGnssData::Copy(const CGnssData& source)
{
    if (&source == this)
        return;
    // Every member is assigned whole, so no reset is needed first; texts
    // and lists keep their room and a publish allocates nothing once the
    // record has held data of that size.
    m_solution = source.m_solution;
    m_link = source.m_link;
    m_status = source.m_status;
    UpdateKind = source.UpdateKind;
    m_satellites.Copy(source.m_satellites, false);
    m_sourceTable.Copy(source.m_sourceTable);
    m_files.Copy(source.m_files);
    m_lband.Copy(source.m_lband);
    m_changed = kAllParts;
}

// The marks are cleared whichever record was filled, so all calls must name the same destination;
// a second one would miss parts already delivered to the first. After GetLink alone the mask is 1,
// and the link goes across with the solution and the satellites while the other texts and lists
// stay.
void CGnssData::CopyChangedTo(CGnssData& destination)
{
    if (&destination == this)
        return;
    destination.m_solution = m_solution;
    destination.m_satellites.Copy(m_satellites, false);
    destination.UpdateKind = UpdateKind;
    if ((m_changed & kLinkPart) != 0)
        destination.m_link = m_link;
    if ((m_changed & kStatusPart) != 0)
        destination.m_status = m_status;
    if ((m_changed & kSourceTablePart) != 0)
        destination.m_sourceTable.Copy(m_sourceTable);
    if ((m_changed & kFilesPart) != 0)
        destination.m_files.Copy(m_files);
    if ((m_changed & kLbandPart) != 0)
        destination.m_lband.Copy(m_lband);
    m_changed = 0;
}

// Latitude, longitude, height and the satellite entries keep their last values; only type 2 tells
// a reader that the position no longer holds.
void CGnssData::ClearSolution()
{
    m_solution.Type = 2;
    m_satellites.Pdop = 0;
    m_satellites.Hdop = 0;
    m_satellites.Vdop = 0;
    m_satellites.SatellitesUsed = 0;
}

void CGnssData::DemoteStaleSolution(int requiredType, double ageLimit)
{
    switch (requiredType) {
    case 32:
    case 128:
    case 2048:
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        break;
    default:
        return;
    }
    // The limit itself still passes: with ageLimit 30, an age of 30 keeps the type and 31 makes it
    // 16. A link that never reported an age stands at 99 and so counts as stale under any lower
    // limit. Type 2 is kept, since no solution must not turn into a solution without link.
    if (m_link.DataAge > ageLimit && m_solution.Type != 2)
        m_solution.Type = 16;
}
