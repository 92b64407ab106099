#include "platform/dbf/TagIndex.h"

#include "platform/dbf/Code4.h"

#include <algorithm>
#include <cstring>
#include <new>

TagIndex::TagIndex(std::string name, std::unique_ptr<Expr4> key, std::unique_ptr<Expr4> filter, int unique)
    : m_name(std::move(name))
    , m_key(std::move(key))
    , m_filter(std::move(filter))
    , m_unique(unique)
    , m_keyLen(m_key->keyLen())
{
}

bool TagIndex::evaluate(const char* record, unsigned char* key) const
{
    m_key->evalKey(record, key);
    return m_filter == nullptr || m_filter->evalLogical(record);
}

void TagIndex::build(const DbfRecords& records)
{
    uint32_t count = records.count();
    m_fresh = false;
    m_keys.clear();
    m_member.clear();
    m_order.clear();
    try {
        m_keys.assign(static_cast<size_t>(count) * m_keyLen, 0);
        m_member.assign(count, 0);
        m_order.reserve(count);
    } catch (const std::bad_alloc&) {
        m_keys = {};
        m_member = {};
        m_order = {};
        throw;
    }
    // The records are read in file order, a few ahead asked for before
    // they are needed: a large table's records are far beyond the caches.
    constexpr uint32_t kAhead = 8;
    for (uint32_t rec = 1; rec <= count; ++rec) {
        if (rec + kAhead <= count)
            __builtin_prefetch(records.at(rec + kAhead));
        const char* record = records.at(rec);
        if (evaluate(record, m_keys.data() + static_cast<size_t>(rec - 1) * m_keyLen)) {
            m_member[rec - 1] = 1;
            m_order.push_back(rec);
        }
    }
    sortOrder();
    m_fresh = true;
    m_leftOut = false;
    if (m_unique != 0 && m_order.size() > 1) {
        // Keep the first record of every key (the lowest record number, as
        // the sort is stable) and leave the others out.
        size_t kept = 1;
        for (size_t i = 1; i < m_order.size(); ++i) {
            if (std::memcmp(keyOf(m_order[i]), keyOf(m_order[kept - 1]), static_cast<size_t>(m_keyLen))
                == 0) {
                m_member[m_order[i] - 1] = 0;
                m_leftOut = true;
            } else {
                m_order[kept++] = m_order[i];
            }
        }
        m_order.resize(kept);
    }
}

void TagIndex::sortOrder()
{
    const size_t len = static_cast<size_t>(m_keyLen);
    if (m_order.size() < 2 || len == 0)
        return;
    // A table appended in ID order (the usual one) is in key order already:
    // one look at each neighbouring pair, and nothing to sort.
    bool sorted = true;
    for (size_t i = 1; i < m_order.size() && sorted; ++i)
        sorted = std::memcmp(keyOf(m_order[i - 1]), keyOf(m_order[i]), len) <= 0;
    if (sorted)
        return;
    // The keys of a table mostly share their first bytes (right-aligned
    // IDs begin with blanks): the eight bytes from the first one where any
    // two keys differ, read as one big-endian number, order almost every
    // pair without going back to the keys.
    const unsigned char* first = keyOf(m_order[0]);
    size_t common = len;
    for (uint32_t rec : m_order) {
        const unsigned char* key = keyOf(rec);
        size_t i = 0;
        while (i < common && key[i] == first[i])
            ++i;
        common = i;
        if (common == 0)
            break;
    }
    struct Entry {
        uint64_t word;
        uint32_t rec;
    };
    const size_t n = m_order.size();
    std::vector<Entry> entries(n);
    // How many words have each value of each of their bytes, for a radix
    // sort on the words: a byte that all share needs no pass.
    std::vector<uint32_t> counts(8 * 256, 0);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* key = keyOf(m_order[i]);
        uint64_t word = 0;
        for (size_t b = common; b < common + 8; ++b)
            word = (word << 8) | (b < len ? key[b] : 0);
        entries[i] = { word, m_order[i] };
        for (unsigned byte = 0; byte < 8; ++byte)
            ++counts[byte * 256 + ((word >> (8 * byte)) & 0xFF)];
    }
    // Least significant byte first; each pass is stable, so words that are
    // equal keep the record order.
    std::vector<Entry> other(n);
    for (unsigned byte = 0; byte < 8; ++byte) {
        uint32_t* count = counts.data() + byte * 256;
        if (std::find(count, count + 256, static_cast<uint32_t>(n)) != count + 256)
            continue;
        uint32_t at = 0;
        for (unsigned v = 0; v < 256; ++v) {
            const uint32_t here = count[v];
            count[v] = at;
            at += here;
        }
        const unsigned shift = 8 * byte;
        for (const Entry& e : entries)
            other[count[(e.word >> shift) & 0xFF]++] = e;
        entries.swap(other);
    }
    // Keys longer than the word: a run of one word is ordered by the rest
    // of its keys, equal keys still in record order.
    const size_t restAt = common + 8 < len ? common + 8 : len;
    if (restAt < len) {
        for (size_t i = 0; i < n;) {
            size_t end = i + 1;
            while (end < n && entries[end].word == entries[i].word)
                ++end;
            if (end - i > 1) {
                std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(i),
                    entries.begin() + static_cast<std::ptrdiff_t>(end), [this, restAt, len](const Entry& a, const Entry& b) {
                        return std::memcmp(keyOf(a.rec) + restAt, keyOf(b.rec) + restAt, len - restAt) < 0;
                    });
            }
            i = end;
        }
    }
    for (size_t i = 0; i < n; ++i)
        m_order[i] = entries[i].rec;
}

bool TagIndex::less(uint32_t a, const unsigned char* keyB, uint32_t b) const
{
    int c = std::memcmp(keyOf(a), keyB, static_cast<size_t>(m_keyLen));
    return c < 0 || (c == 0 && a < b);
}

size_t TagIndex::positionOf(uint32_t rec, bool& member) const
{
    member = isMember(rec);
    if (rec < 1 || rec > m_member.size())
        return m_order.size();
    const unsigned char* key = keyOf(rec);
    auto it = std::lower_bound(m_order.begin(), m_order.end(), rec,
        [this, key](uint32_t entry, uint32_t r) { return less(entry, key, r); });
    return static_cast<size_t>(it - m_order.begin());
}

size_t TagIndex::lowerBound(const unsigned char* key, size_t len) const
{
    size_t n = std::min(len, static_cast<size_t>(m_keyLen));
    auto it = std::lower_bound(m_order.begin(), m_order.end(), key,
        [this, n](uint32_t entry, const unsigned char* k) { return std::memcmp(keyOf(entry), k, n) < 0; });
    return static_cast<size_t>(it - m_order.begin());
}

bool TagIndex::keyStartsWith(size_t position, const unsigned char* key, size_t len) const
{
    if (position >= m_order.size() || len > static_cast<size_t>(m_keyLen))
        return false;
    return std::memcmp(keyOf(m_order[position]), key, len) == 0;
}

bool TagIndex::holdsKeyOfAnother(const unsigned char* key, uint32_t rec) const
{
    for (size_t i = lowerBound(key, static_cast<size_t>(m_keyLen)); i < m_order.size(); ++i) {
        if (std::memcmp(keyOf(m_order[i]), key, static_cast<size_t>(m_keyLen)) != 0)
            return false;
        if (m_order[i] != rec)
            return true;
    }
    return false;
}

void TagIndex::removeEntry(uint32_t rec)
{
    bool member = false;
    size_t at = positionOf(rec, member);
    if (member)
        m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(at));
    m_member[rec - 1] = 0;
}

void TagIndex::insertEntry(uint32_t rec)
{
    bool member = false;
    size_t at = positionOf(rec, member);
    if (!member)
        m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(at), rec);
    m_member[rec - 1] = 1;
}

void TagIndex::update(uint32_t rec, const char* record)
{
    m_fresh = false;
    if (rec > m_member.size()) {
        m_keys.resize(static_cast<size_t>(rec) * m_keyLen, 0);
        m_member.resize(rec, 0);
    }
    std::vector<unsigned char> key(static_cast<size_t>(m_keyLen));
    bool passes = evaluate(record, key.data());
    bool same = std::memcmp(key.data(), keyOf(rec), key.size()) == 0;
    if (same && passes == isMember(rec))
        return;
    removeEntry(rec);
    std::memcpy(m_keys.data() + static_cast<size_t>(rec - 1) * m_keyLen, key.data(), key.size());
    // The caller has refused a duplicate of a unique key before writing.
    if (passes)
        insertEntry(rec);
}

void TagIndex::truncate(uint32_t count)
{
    if (count >= m_member.size())
        return;
    m_fresh = false;
    // The records taken back are the last ones: a pass over the order
    // drops them without searching for each.
    std::erase_if(m_order, [count](uint32_t rec) { return rec > count; });
    m_member.resize(count);
    m_keys.resize(static_cast<size_t>(count) * m_keyLen);
}

int TagIndex::check(const DbfRecords& records) const
{
    uint32_t count = records.count();
    // Built from these records and not changed since: it agrees with them.
    if (m_fresh && m_member.size() == count)
        return m_leftOut ? r4unique : r4success;
    if (m_member.size() != count)
        return e4index;
    std::vector<unsigned char> key(static_cast<size_t>(m_keyLen));
    size_t passing = 0;
    for (uint32_t rec = 1; rec <= count; ++rec) {
        const char* record = records.at(rec);
        bool passes = evaluate(record, key.data());
        if (std::memcmp(key.data(), keyOf(rec), key.size()) != 0)
            return e4index;
        if (passes)
            ++passing;
        else if (isMember(rec))
            return e4index;
    }
    for (size_t i = 1; i < m_order.size(); ++i) {
        int c = std::memcmp(keyOf(m_order[i - 1]), keyOf(m_order[i]), static_cast<size_t>(m_keyLen));
        if (c > 0 || (c == 0 && m_order[i - 1] > m_order[i]))
            return e4index;
        if (c == 0 && m_unique != 0)
            return r4unique;
    }
    if (m_unique != 0 && passing != m_order.size())
        return r4unique;
    if (passing != m_order.size())
        return e4index;
    return r4success;
}
