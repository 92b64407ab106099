// The records of an open table in memory, byte for byte as the file holds
// them. They are kept in blocks of about a megabyte, so that a large table
// never asks for its whole record area in one allocation, and a record once
// placed never moves (appends add blocks; nothing is copied).
//
// The operations that make room (load, append) throw std::bad_alloc when the
// memory is not there; the table catches it and refuses what it was doing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class DbfRecords {
public:
    DbfRecords() = default;
    DbfRecords(DbfRecords&&) noexcept = default;
    DbfRecords& operator=(DbfRecords&&) noexcept = default;
    DbfRecords(const DbfRecords&) = delete;
    DbfRecords& operator=(const DbfRecords&) = delete;

    // Empties the store and sets the record length (at least 1 byte).
    void reset(size_t recordLen);
    size_t recordLen() const { return m_recordLen; }
    uint32_t count() const { return m_count; }
    // The records a block holds (a power of two).
    uint32_t recordsPerBlock() const { return static_cast<uint32_t>(m_mask + 1); }
    // The bytes a store of `count` records of `recordLen` bytes allocates.
    static uint64_t bytesFor(uint64_t count, size_t recordLen);

    // Record `rec`, counted from 1; it must be held.
    const char* at(uint32_t rec) const
    {
        size_t i = static_cast<size_t>(rec - 1);
        return m_blocks[i >> m_shift].get() + (i & m_mask) * m_recordLen;
    }
    char* at(uint32_t rec)
    {
        size_t i = static_cast<size_t>(rec - 1);
        return m_blocks[i >> m_shift].get() + (i & m_mask) * m_recordLen;
    }

    // Grows the store to `count` records; the new ones are uninitialised.
    // Fill them block by block with blockOf.
    void grow(uint32_t count);
    // The records held from `first` on, as far as they lie in one block:
    // its start and the number of records in it (for reading the file
    // into the store a block at a time).
    char* blockOf(uint32_t first, uint32_t& records);
    void append(const char* record);
    // Keeps the first `count` records (appends taken back); the blocks
    // stay for the next appends.
    void shrink(uint32_t count)
    {
        if (count < m_count)
            m_count = count;
    }

private:
    size_t m_recordLen = 1;
    unsigned m_shift = 0; // records per block = 1 << m_shift
    size_t m_mask = 0;
    uint32_t m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
};
