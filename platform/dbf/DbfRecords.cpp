/*
 * Stores fixed-length records in equal blocks of a power of two of records, so that a shift and a
 * mask find any record; reset fixes that layout, and grow and append build on it.
 */
#include "platform/dbf/DbfRecords.h"

#include <cstring>

namespace {

constexpr size_t kBlockBytes = size_t { 1 } << 20;

unsigned ShiftFor(size_t recordLen)
{
    // The largest power of two of records that fits a block (at least one).
    unsigned shift = 0;
    // Tests the next power each time: 100-byte records stop at shift 13, as 16384 of them would
    // pass the block size.
    while ((size_t { 2 } << shift) * recordLen <= kBlockBytes)
        ++shift;
    return shift;
}

} // namespace

void DbfRecords::reset(size_t recordLen)
{
    m_blocks.clear();
    m_count = 0;
    m_recordLen = recordLen > 0 ? recordLen : 1;
    m_shift = ShiftFor(m_recordLen);
    m_mask = (size_t { 1 } << m_shift) - 1;
}

uint64_t DbfRecords::bytesFor(uint64_t count, size_t recordLen)
{
    size_t len = recordLen > 0 ? recordLen : 1;
    uint64_t perBlock = uint64_t { 1 } << ShiftFor(len);
    uint64_t blocks = (count + perBlock - 1) / perBlock;
    return blocks * perBlock * len;
}

void DbfRecords::grow(uint32_t count)
{
    if (count <= m_count)
        return;
    size_t perBlock = m_mask + 1;
    size_t blocks = (static_cast<size_t>(count) + perBlock - 1) / perBlock;
    // Reserved first so that emplace_back need not reallocate, which could throw and leak the new
    // block.
    m_blocks.reserve(blocks);
    while (m_blocks.size() < blocks)
        m_blocks.emplace_back(new char[perBlock * m_recordLen]);
    m_count = count;
}

char* DbfRecords::blockOf(uint32_t first, uint32_t& records)
{
    size_t i = static_cast<size_t>(first - 1);
    // With 8192 records to a block and 10000 held, first = 8190 gives 3, the rest of its block.
    size_t inBlock = (m_mask + 1) - (i & m_mask);
    size_t left = static_cast<size_t>(m_count) - i;
    records = static_cast<uint32_t>(inBlock < left ? inBlock : left);
    return at(first);
}

void DbfRecords::append(const char* record)
{
    grow(m_count + 1);
    std::memcpy(at(m_count), record, m_recordLen);
}
