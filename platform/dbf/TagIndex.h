// One tag of a table, kept in memory: the key of every record, which records
// pass the filter, and those records in key order (equal keys in record
// order). Built from the records when the index is made and kept up to date
// as records are appended and changed.
#pragma once

#include "platform/dbf/DbfRecords.h"
#include "platform/dbf/Expr4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TagIndex {
public:
    TagIndex(std::string name, std::unique_ptr<Expr4> key, std::unique_ptr<Expr4> filter, int unique);

    const std::string& name() const { return m_name; }
    const Expr4& keyExpr() const { return *m_key; }
    int keyLen() const { return m_keyLen; }
    char keyType() const { return m_key->type(); }
    int unique() const { return m_unique; }
    void setUnique(int code) { m_unique = code; }
    // Set when the table's index is closed: handles to the tag see it gone.
    bool removed() const { return m_removed; }
    void markRemoved() { m_removed = true; }

    // Builds from every record held. A record whose key a unique tag
    // already holds (from a lower record) is left out. Throws
    // std::bad_alloc when memory runs out (the tag is then empty).
    void build(const DbfRecords& records);

    size_t size() const { return m_order.size(); }
    uint32_t recordAt(size_t position) const { return m_order[position]; }
    bool isMember(uint32_t rec) const { return rec >= 1 && rec <= m_member.size() && m_member[rec - 1] != 0; }
    const unsigned char* keyOf(uint32_t rec) const
    {
        return m_keys.data() + static_cast<size_t>(rec - 1) * m_keyLen;
    }

    // The position of `rec` in key order when it is a member; otherwise the
    // position where it would be, with `member` false.
    size_t positionOf(uint32_t rec, bool& member) const;
    // The first position whose key begins with (or sorts after) the `len`
    // bytes of `key`; `len` may be shorter than the key (a partial key).
    size_t lowerBound(const unsigned char* key, size_t len) const;
    bool keyStartsWith(size_t position, const unsigned char* key, size_t len) const;

    // What the record image would give: whether it passes the filter and its
    // key.
    bool evaluate(const char* record, unsigned char* key) const;
    // True when a record other than `rec` holds this key in the tag.
    bool holdsKeyOfAnother(const unsigned char* key, uint32_t rec) const;

    // Brings record `rec` (1-based; may be one past the known records) in
    // line with its record image.
    void update(uint32_t rec, const char* record);
    // Forgets the records after the first `count` (appends taken back).
    void truncate(uint32_t count);

    // Checks the tag against the records: 0 when it agrees with them,
    // r4unique when a unique tag has two records of one key (or left one
    // out for that reason), e4index when it disagrees.
    int check(const DbfRecords& records) const;

private:
    // Sorts m_order by key, equal keys in record order.
    void sortOrder();
    bool less(uint32_t a, const unsigned char* keyB, uint32_t b) const;
    void removeEntry(uint32_t rec);
    void insertEntry(uint32_t rec);

    std::string m_name;
    std::unique_ptr<Expr4> m_key;
    std::unique_ptr<Expr4> m_filter; // null: every record
    int m_unique = 0;
    int m_keyLen = 0;
    bool m_removed = false;
    // Built and not updated since (so it agrees with the records), and
    // whether the build left a record out for its key.
    bool m_fresh = false;
    bool m_leftOut = false;
    std::vector<unsigned char> m_keys;
    std::vector<unsigned char> m_member;
    std::vector<uint32_t> m_order;
};
