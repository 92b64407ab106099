/*
 * Turns tab-separated dictionary text into lookup tables and keeps one such dictionary current for
 * the process. Parse collects systems and groups line by line, then resolves aliases, and indexes
 * systems by group last. SetFolder parses a file and swaps the result in under g_currentLock,
 * raising g_generation, which caches compare with the number they stored. Pointers handed out by a
 * dictionary last only while its holder keeps the shared copy.
 */
#include "platform/csmap/CsDictionary.h"

#include "platform/base/TextCodec.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

std::mutex g_currentLock;
std::shared_ptr<const CsDictionary> g_current;
// Starts at 1 so that a cache whose stored generation is still 0 counts as stale at its first
// lookup.
std::atomic<uint64_t> g_generation { 1 };

// Empty fields are kept, so "a\t\tb" gives three fields and Parse can rely on exact counts. The
// views point into the caller's text.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// strtod needs a terminated string, hence the copy. Text such as "12.5x" stops short of the end
// and is refused; *value is written only on success.
bool ParseDegrees(std::string_view text, double limit, double* value)
{
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || errno != 0 || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    *value = v;
    return true;
}

bool Printable(std::string_view text)
{
    // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : text)
        if (c < 0x20)
            return false;
    return true;
}

// SystemsOf returns a reference, so an unknown group needs an empty list that outlives the call.
const std::vector<const CsSystem*> kNoSystems;

} // namespace

std::shared_ptr<CsDictionary> CsDictionary::Parse(std::string_view text, const std::string& folder)
{
    auto dictionary = std::make_shared<CsDictionary>();
    dictionary->m_folder = folder;
    if (!dictionary->m_folder.empty() && dictionary->m_folder.back() != '/')
        dictionary->m_folder += '/';
    std::vector<std::pair<std::string, std::string>> aliases;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this passes text.size(), which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string_view> f = SplitTabs(line);
        bool ok = false;
        if (f[0] == "GROUP" && f.size() == 3 && !f[1].empty() && Printable(f[1]) && Printable(f[2])) {
            // A repeated group key leaves ok false: the first description stays and the line
            // counts as skipped.
            if (dictionary->FindGroup(f[1]) == nullptr) {
                dictionary->m_groups.push_back({ std::string(f[1]), Utf8ToCp1252(f[2]) });
                ok = true;
            }
        } else if (f[0] == "SYS" && (f.size() == 12 || (f.size() == 13 && (f[12] == "DATUM" || f[12] == "ELLIPSOID")))
            && !f[1].empty() && !f[2].empty() && !f[11].empty()) {
            CsSystem s;
            ok = true;
            for (size_t i = 1; i < f.size() && ok; ++i)
                ok = Printable(f[i]);
            // West may exceed east, for an area across the antimeridian, so only south and north
            // are checked for order.
            ok = ok && ParseDegrees(f[7], 360.0, &s.west) && ParseDegrees(f[8], 90.0, &s.south)
                && ParseDegrees(f[9], 360.0, &s.east) && ParseDegrees(f[10], 90.0, &s.north) && s.south <= s.north;
            if (ok && dictionary->m_byKey.count(f[1]) == 0) {
                s.key = f[1];
                s.group = f[2];
                s.unit = f[3];
                s.projection = f[4];
                s.reference = Utf8ToCp1252(f[5]);
                s.description = Utf8ToCp1252(f[6]);
                s.definition = f[11];
                // An optional last field tells what the reference name names.
                s.ellipsoidReference = f.size() == 13 && f[12] == "ELLIPSOID";
                // The index is taken before the push, so size() is the place the system is about
                // to get. An index survives the vector's growth; a pointer would not.
                dictionary->m_byKey.emplace(s.key, dictionary->m_systems.size());
                dictionary->m_systems.push_back(std::move(s));
            } else {
                ok = false;
            }
        } else if (f[0] == "ALIAS" && f.size() == 3 && !f[1].empty() && !f[2].empty() && Printable(f[1])) {
            aliases.emplace_back(std::string(f[1]), std::string(f[2]));
            ok = true;
        }
        if (!ok)
            ++dictionary->m_skipped;
    }
    // Aliases resolve once every system is known; one naming nothing is junk.
    for (const auto& [alias, key] : aliases) {
        // The map already holds aliases resolved earlier, so an alias may name another alias only
        // if that one comes before it.
        auto target = dictionary->m_byKey.find(key);
        if (target == dictionary->m_byKey.end() || dictionary->m_byKey.count(alias) != 0) {
            ++dictionary->m_skipped;
            continue;
        }
        dictionary->m_byKey.emplace(alias, target->second);
    }
    for (const CsSystem& s : dictionary->m_systems) {
        if (dictionary->FindGroup(s.group) == nullptr)
            dictionary->m_groups.push_back({ s.group, s.group });
        // These pointers lead into m_systems, so nothing may be added to it after this loop.
        dictionary->m_byGroup[s.group].push_back(&s);
    }
    return dictionary;
}

bool CsDictionary::SetFolder(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    std::ifstream in(path + kFileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    // Parsing happens before the lock is taken, so readers of the current dictionary do not wait
    // for it.
    std::shared_ptr<const CsDictionary> dictionary = Parse(text.str(), path);
    if (dictionary->SystemCount() == 0)
        return false;
    std::lock_guard lock(g_currentLock);
    g_current = std::move(dictionary);
    // A reader takes the generation first and the dictionary second. If a swap falls between, it
    // holds the new dictionary under the old number and merely reloads at its next check.
    ++g_generation;
    return true;
}

std::shared_ptr<const CsDictionary> CsDictionary::Current()
{
    std::lock_guard lock(g_currentLock);
    return g_current;
}

void CsDictionary::Clear()
{
    std::lock_guard lock(g_currentLock);
    g_current.reset();
    ++g_generation;
}

uint64_t CsDictionary::Generation() { return g_generation.load(std::memory_order_acquire); }

const CsSystem* CsDictionary::Find(std::string_view key) const
{
    auto found = m_byKey.find(key);
    return found == m_byKey.end() ? nullptr : &m_systems[found->second];
}

const CsGroup* CsDictionary::GroupAt(int index) const
{
    // The range is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < GroupCount() ? &m_groups[static_cast<size_t>(index)] : nullptr;
}

const CsGroup* CsDictionary::FindGroup(std::string_view key) const
{
    for (const CsGroup& group : m_groups)
        if (group.key == key)
            return &group;
    return nullptr;
}

const std::vector<const CsSystem*>& CsDictionary::SystemsOf(std::string_view groupKey) const
{
    auto found = m_byGroup.find(groupKey);
    return found == m_byGroup.end() ? kNoSystems : found->second;
}
