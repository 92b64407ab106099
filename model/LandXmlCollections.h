// The typed containers in which LandXML elements keep their children: a list
// in insertion order, a name map (exact, case-sensitive keys; callers give
// the walk order no meaning, though it follows the order of filing) and a
// map keyed by a TIN point's numeric id. Each comes in an owning flavour,
// which deletes its elements with itself, and a non-owning one (name
// indexes beside an owning list, the generic child list). Null entries are
// allowed and skipped by every walk.
//
// Collection elements are LandXML elements that are themselves such a
// container; their WriteXml writes every child and no tag of their own.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/HugePages.h"
#include "platform/base/Collections.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T, bool Owning = false> class CLandXmlElementList : public CPtrList {
public:
    CLandXmlElementList() = default;
    ~CLandXmlElementList()
    {
        if constexpr (Owning)
            DeleteAll();
    }

    static constexpr bool kOwnsElements = Owning;

    POSITION AddTail(T* element) { return CPtrList::AddTail(element); }
    POSITION AddHead(T* element) { return CPtrList::AddHead(element); }
    T* GetHead() const { return static_cast<T*>(CPtrList::GetHead()); }
    T* GetTail() const { return static_cast<T*>(CPtrList::GetTail()); }
    // The element at pos; pos moves on (null after the last).
    T* GetNext(POSITION& pos) const { return static_cast<T*>(CPtrList::GetNext(pos)); }
    T* GetAt(POSITION pos) const { return static_cast<T*>(CPtrList::GetAt(pos)); }

    // Each non-null element's own WriteXml, in list order.
    void WriteXml(CLandXmlWriter& writer) const
    {
        for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
            T* element = GetNext(pos);
            if (element != nullptr)
                element->WriteXml(writer);
        }
    }

    // Deletes every element and empties the list; the list stays usable.
    void DeleteAll()
    {
        for (POSITION pos = GetHeadPosition(); pos != nullptr;)
            delete GetNext(pos);
        RemoveAll();
    }
};

// The name table behind a name map: the entries in one array in the order
// they were filed, and an open-addressing index of small (hash, position)
// slots over it. Filing a new name touches one index slot and appends one
// entry; a point set read from a file holds hundreds of thousands of IDs.
template <class T> class LandXmlNameTable {
public:
    struct Entry {
        CString first; // the key
        T* second = nullptr; // the element
        uint32_t hash = 0;
    };
    using const_iterator = const Entry*;

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.data(); }
    const_iterator end() const { return m_entries.data() + m_entries.size(); }
    const Entry* At(size_t index) const { return index < m_entries.size() ? &m_entries[index] : nullptr; }
    size_t IndexOf(const Entry* entry) const { return static_cast<size_t>(entry - m_entries.data()); }

    // The entry of the key, or null.
    const Entry* Find(const CString& key) const
    {
        if (m_entries.empty())
            return nullptr;
        uint32_t hash = HashOf(key);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            uint64_t slot = m_slots[i];
            if (slot == 0)
                return nullptr;
            const Entry& entry = m_entries[Position(slot)];
            if (SlotHash(slot) == hash && entry.first == key)
                return &entry;
        }
    }
    // Reads the index slot where a look-up of the key begins (FetchSlot);
    // a caller that reads the slots of a run of keys one after the other
    // has their waits on memory overlap.
    void FetchKeySlot(const CString& key) const { FetchSlot(HashOf(key)); }
    // The entry of the key, appended (with a null element) when missing.
    Entry& FindOrAdd(const CString& key, bool& added)
    {
        uint32_t hash = HashOf(key);
        MakeRoomFor(1);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            uint64_t slot = m_slots[i];
            if (slot == 0) {
                m_slots[i] = MakeSlot(hash, m_entries.size());
                m_entries.push_back(Entry { key, nullptr, hash });
                added = true;
                return m_entries.back();
            }
            Entry& entry = m_entries[Position(slot)];
            if (SlotHash(slot) == hash && entry.first == key) {
                added = false;
                return entry;
            }
        }
    }
    // Appends `count` entries, made in order by make(i) as a (key, element)
    // pair, and indexes them. A key that the table held before, or that
    // came earlier in the run, keeps its first entry: replace(entry,
    // element) is called with that entry instead, as when FindOrAdd finds
    // a key. The entries are made in one pass that walks the elements in
    // order, then indexed in a second that reads the index's slots for a
    // group of entries at once, instead of waiting on memory key by key.
    template <class Make, class Replace> void AppendAll(size_t count, Make make, Replace replace)
    {
        size_t start = m_entries.size();
        if (m_entries.capacity() < start + count)
            m_entries.reserve(std::max(start + count, 2 * m_entries.capacity()));
        MakeRoomFor(count);
        for (size_t i = 0; i < count; ++i) {
            std::pair<CString, T*> made = make(i);
            uint32_t hash = HashOf(made.first);
            m_entries.push_back(Entry { std::move(made.first), made.second, hash });
        }
        constexpr size_t kGroup = 16;
        size_t end = m_entries.size();
        std::vector<size_t> repeated;
        for (size_t group = start; group < end; group += kGroup) {
            const size_t groupEnd = std::min(end, group + kGroup);
            // The slots of a group are read together first, so that their
            // waits on memory overlap.
            for (size_t position = group; position < groupEnd; ++position)
                FetchSlot(m_entries[position].hash);
            for (size_t position = group; position < groupEnd; ++position) {
                const Entry& entry = m_entries[position];
                for (size_t i = entry.hash & Mask();; i = (i + 1) & Mask()) {
                    uint64_t slot = m_slots[i];
                    if (slot == 0) {
                        m_slots[i] = MakeSlot(entry.hash, position);
                        break;
                    }
                    Entry& first = m_entries[Position(slot)];
                    if (SlotHash(slot) == entry.hash && first.first == entry.first) {
                        replace(first, entry.second);
                        repeated.push_back(position);
                        break;
                    }
                }
            }
        }
        if (repeated.empty())
            return;
        // The repeated keys' own entries go; the entries after them move
        // up, so the index is made again.
        size_t kept = start;
        auto next = repeated.begin();
        for (size_t position = start; position < end; ++position) {
            if (next != repeated.end() && *next == position) {
                ++next;
                continue;
            }
            if (kept != position)
                m_entries[kept] = std::move(m_entries[position]);
            ++kept;
        }
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(kept), m_entries.end());
        Reindex();
    }
    bool Remove(const CString& key)
    {
        const Entry* found = Find(key);
        if (found == nullptr)
            return false;
        size_t position = IndexOf(found);
        EraseSlot(SlotOf(position));
        // The last entry fills the gap; its slot follows it.
        size_t last = m_entries.size() - 1;
        if (position != last) {
            m_slots[SlotOf(last)] = MakeSlot(m_entries[last].hash, position);
            m_entries[position] = std::move(m_entries[last]);
        }
        m_entries.pop_back();
        return true;
    }
    void clear()
    {
        m_entries.clear();
        m_slots.clear();
    }
    void swap(LandXmlNameTable& other)
    {
        m_entries.swap(other.m_entries);
        m_slots.swap(other.m_slots);
    }
    void reserve(size_t count)
    {
        m_entries.reserve(count);
        if (count > m_entries.size())
            MakeRoomFor(count - m_entries.size());
    }

private:
    // Grows the index, not the entries, so that `more` keys can be added
    // without the index being rebuilt in between.
    void MakeRoomFor(size_t more)
    {
        size_t slots = m_slots.empty() ? 16 : m_slots.size();
        while ((m_entries.size() + more) * 4 > slots * 3)
            slots *= 2;
        if (slots != m_slots.size())
            Rebuild(slots);
    }

    static uint32_t HashOf(const CString& key)
    {
        size_t hash = std::hash<std::string_view>()(std::string_view(key.str()));
        return static_cast<uint32_t>(hash ^ (hash >> 32));
    }
    // Reads the index slot where the search for a key of that hash begins,
    // so that a look-up a little later finds it in the cache. The index of
    // a large table lies far beyond the cache (and its addresses beyond the
    // address cache, where a prefetch hint was found to be dropped): slots
    // read one after the other have their waits on memory overlap, where
    // filing key by key waits for each one.
    void FetchSlot(uint32_t hash) const
    {
        if (!m_slots.empty())
            (void)*static_cast<const volatile uint64_t*>(&m_slots[hash & Mask()]);
    }

    // A slot holds the hash in its upper half and the position + 1 in its
    // lower half; 0 is a free slot.
    static uint64_t MakeSlot(uint32_t hash, size_t position)
    {
        return (static_cast<uint64_t>(hash) << 32) | static_cast<uint64_t>(position + 1);
    }
    static uint32_t SlotHash(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
    static size_t Position(uint64_t slot) { return static_cast<size_t>(slot & 0xFFFFFFFFu) - 1; }
    size_t Mask() const { return m_slots.size() - 1; }

    size_t SlotOf(size_t position) const
    {
        for (size_t i = m_entries[position].hash & Mask();; i = (i + 1) & Mask())
            if (m_slots[i] != 0 && Position(m_slots[i]) == position)
                return i;
    }
    // Backward-shift deletion keeps every probe run unbroken.
    void EraseSlot(size_t hole)
    {
        for (size_t i = (hole + 1) & Mask(); m_slots[i] != 0; i = (i + 1) & Mask()) {
            size_t home = SlotHash(m_slots[i]) & Mask();
            // The slot may move into the hole unless its home lies
            // (cyclically) after the hole and at or before it.
            bool between = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (!between) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = 0;
    }
    // A new index of `slots` slots (a power of two, room for every entry),
    // made from the old one, which holds every entry once: walked in order,
    // it fills the new index in nearly increasing order rather than at
    // random.
    void Rebuild(size_t slots)
    {
        SlotArray old(slots, 0);
        old.swap(m_slots);
        for (uint64_t slot : old) {
            if (slot == 0)
                continue;
            size_t i = SlotHash(slot) & Mask();
            while (m_slots[i] != 0)
                i = (i + 1) & Mask();
            m_slots[i] = slot;
        }
    }

    // Every entry indexed again at its position, in the slots there are.
    void Reindex()
    {
        std::fill(m_slots.begin(), m_slots.end(), uint64_t(0));
        for (size_t position = 0; position < m_entries.size(); ++position) {
            size_t i = m_entries[position].hash & Mask();
            while (m_slots[i] != 0)
                i = (i + 1) & Mask();
            m_slots[i] = MakeSlot(m_entries[position].hash, position);
        }
    }

    // A large table's arrays are mapped straight from the kernel and given
    // back to it whole when the table goes (see HugePages.h).
    using SlotArray = std::vector<uint64_t, HugePageAllocator<uint64_t>>;
    std::vector<Entry, HugePageAllocator<Entry>> m_entries;
    SlotArray m_slots; // a power of two in size, at most three quarters used
};

template <class T, bool Owning = false> class CLandXmlElementMap {
public:
    using Map = LandXmlNameTable<T>;

    CLandXmlElementMap() = default;
    CLandXmlElementMap(const CLandXmlElementMap&) = delete;
    CLandXmlElementMap& operator=(const CLandXmlElementMap&) = delete;
    ~CLandXmlElementMap()
    {
        if constexpr (Owning)
            DeleteAll();
    }

    static constexpr bool kOwnsElements = Owning;

    int GetCount() const { return static_cast<int>(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }
    bool Lookup(const CString& key, T*& value) const
    {
        auto* entry = m_map.Find(key);
        if (entry == nullptr)
            return false;
        value = entry->second;
        return true;
    }
    // Reads from memory what a look-up of the key reads first (see
    // LandXmlNameTable::FetchKeySlot).
    void FetchKeySlot(const CString& key) const { m_map.FetchKeySlot(key); }
    // The element filed under the key, or null.
    T* Find(const CString& key) const
    {
        auto* entry = m_map.Find(key);
        return entry == nullptr ? nullptr : entry->second;
    }
    // Files the element under the key. An owning map deletes a different
    // element that the key held, so that no element is left without an
    // owner. True when the key held a different element.
    bool SetAt(const CString& key, T* value)
    {
        ++m_changes;
        bool added = false;
        auto& entry = m_map.FindOrAdd(key, added);
        const bool replaced = !added && entry.second != value;
        Assign(entry, added, value);
        return replaced;
    }
    // Files each of `count` elements under keyOf(element), in order, as
    // SetAt would one by one, but faster (see LandXmlNameTable::AppendAll);
    // each key is made and hashed once.
    template <class KeyOf> void SetAll(T* const* elements, size_t count, KeyOf keyOf)
    {
        ++m_changes;
        m_map.AppendAll(
            count, [&](size_t i) { return std::pair<CString, T*>(keyOf(elements[i]), elements[i]); },
            [](typename Map::Entry& entry, T* element) { Assign(entry, false, element); });
    }
    // The same with the keys made beforehand: keys[i] (moved from) files
    // elements[i]. A caller that notes each key while its element is at
    // hand spares the walk over elements long out of the cache.
    void SetAll(T* const* elements, CString* keys, size_t count)
    {
        ++m_changes;
        m_map.AppendAll(
            count, [&](size_t i) { return std::pair<CString, T*>(std::move(keys[i]), elements[i]); },
            [](typename Map::Entry& entry, T* element) { Assign(entry, false, element); });
    }
    // The key's place in the walk order, or -1.
    int IndexOf(const CString& key) const
    {
        auto* entry = m_map.Find(key);
        return entry == nullptr ? -1 : static_cast<int>(m_map.IndexOf(entry));
    }
    // Forgets the key; the element is not deleted.
    bool RemoveKey(const CString& key)
    {
        ++m_changes;
        return m_map.Remove(key);
    }
    // Forgets every key; no element is deleted.
    void RemoveAll()
    {
        ++m_changes;
        m_map.clear();
    }
    // Counts every call that may have changed which element a key holds
    // (SetAt, SetAll, RemoveKey, RemoveAll, DeleteAll), so that what is
    // kept beside the map can tell whether it still describes the map.
    uint64_t GetChangeCount() const { return m_changes; }
    void Reserve(size_t count) { m_map.reserve(count); }

    // MFC-style walk: pos is the entry to return next, null at the end.
    // The walk follows the order in which the keys were first filed (a
    // removal moves the last entry into the gap).
    POSITION GetStartPosition() const { return ToPosition(0); }
    void GetNextAssoc(POSITION& pos, CString& key, T*& value) const
    {
        size_t index = reinterpret_cast<uintptr_t>(pos) - 1;
        const auto* entry = m_map.At(index);
        key = entry->first;
        value = entry->second;
        pos = ToPosition(index + 1);
    }

    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

    // Each non-null element's own WriteXml, in the map's walk order. Each
    // element's bytes are fetched from memory a few elements ahead: a large
    // map's elements lie far beyond the cache, and writing a point takes
    // less time than fetching it.
    void WriteXml(CLandXmlWriter& writer) const
    {
        constexpr size_t kAhead = 16;
        const auto* entries = m_map.begin();
        size_t count = m_map.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count && entries[i + kAhead].second != nullptr) {
                const auto* bytes = reinterpret_cast<const char*>(entries[i + kAhead].second);
                for (size_t offset = 0; offset < sizeof(T); offset += 64)
                    __builtin_prefetch(bytes + offset);
            }
            if (entries[i].second != nullptr)
                entries[i].second->WriteXml(writer);
        }
    }

    // Deletes every element and empties the map.
    void DeleteAll()
    {
        ++m_changes;
        Map map;
        map.swap(m_map);
        for (const auto& entry : map)
            delete entry.second;
    }

private:
    // An owning map deletes a different element that the entry held, so
    // that no element is left without an owner.
    static void Assign(typename Map::Entry& entry, bool added, T* value)
    {
        if (added || entry.second == value) {
            entry.second = value;
            return;
        }
        T* old = entry.second;
        entry.second = value;
        if constexpr (Owning)
            delete old;
    }

    POSITION ToPosition(size_t index) const
    {
        return index < m_map.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 1)) : nullptr;
    }

    Map m_map;
    uint64_t m_changes = 0;
};

// Keyed by the whole numeric id of a TIN point: ids above 65535 keep their
// own entries.
template <class T, bool Owning = true> class CLandXmlIdMap {
public:
    using Map = std::unordered_map<uint32_t, T*>;

    CLandXmlIdMap() = default;
    CLandXmlIdMap(const CLandXmlIdMap&) = delete;
    CLandXmlIdMap& operator=(const CLandXmlIdMap&) = delete;
    ~CLandXmlIdMap()
    {
        if constexpr (Owning)
            DeleteAll();
    }

    int GetCount() const { return static_cast<int>(m_map.size()); }
    T* Find(uint32_t key) const
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }
    // An owning map deletes a different element that the key held.
    void SetAt(uint32_t key, T* value)
    {
        auto [it, inserted] = m_map.try_emplace(key, value);
        if (inserted || it->second == value)
            return;
        T* old = it->second;
        it->second = value;
        if constexpr (Owning)
            delete old;
    }
    bool RemoveKey(uint32_t key) { return m_map.erase(key) > 0; }
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

    void WriteXml(CLandXmlWriter& writer) const
    {
        for (const auto& entry : m_map)
            if (entry.second != nullptr)
                entry.second->WriteXml(writer);
    }
    void DeleteAll()
    {
        Map map;
        map.swap(m_map);
        for (auto& entry : map)
            delete entry.second;
    }

private:
    Map m_map;
};

// A LandXML element that is a list of children.
template <class T, bool Owning>
class CLandXmlListElement : public CLandXmlElement, public CLandXmlElementList<T, Owning> {
public:
    explicit CLandXmlListElement(CLandXmlElement* parent = nullptr)
        : CLandXmlElement(parent)
    {
    }

    void WriteXml(CLandXmlWriter& writer) override { CLandXmlElementList<T, Owning>::WriteXml(writer); }
};

// A LandXML element that is a name map of children.
template <class T, bool Owning>
class CLandXmlMapElement : public CLandXmlElement, public CLandXmlElementMap<T, Owning> {
public:
    explicit CLandXmlMapElement(CLandXmlElement* parent = nullptr)
        : CLandXmlElement(parent)
    {
    }

    void WriteXml(CLandXmlWriter& writer) override { CLandXmlElementMap<T, Owning>::WriteXml(writer); }
};
