#include "gnss/SbfBlock.h"

#include <array>
#include <cstring>

namespace {

using CrcTable = std::array<uint16_t, 256>;

// Advances a CRC state by one zero byte.
constexpr uint16_t AddZeroByte(uint16_t crc, const CrcTable& one)
{
    return static_cast<uint16_t>((crc << 8) ^ one[crc >> 8]);
}

// Table k holds the CRC, from a zero state, of a byte followed by k zero
// bytes. The CRC is linear, so four bytes at once are the XOR of four
// independent look-ups: the state's two bytes with the first two data
// bytes, then the other two.
constexpr std::array<CrcTable, 4> MakeCrcTables()
{
    std::array<CrcTable, 4> tables {};
    for (unsigned n = 0; n < 256; ++n) {
        uint16_t crc = static_cast<uint16_t>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        tables[0][n] = crc;
    }
    for (int k = 1; k < 4; ++k)
        for (unsigned n = 0; n < 256; ++n)
            tables[k][n] = AddZeroByte(tables[k - 1][n], tables[0]);
    return tables;
}

constexpr std::array<CrcTable, 4> kSbfCrc = MakeCrcTables();

} // namespace

uint16_t SbfCrc(const unsigned char* bytes, size_t length)
{
    uint16_t crc = 0;
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
        crc = static_cast<uint16_t>(kSbfCrc[3][(crc >> 8) ^ bytes[i]]
            ^ kSbfCrc[2][(crc & 0xFF) ^ bytes[i + 1]] ^ kSbfCrc[1][bytes[i + 2]] ^ kSbfCrc[0][bytes[i + 3]]);
    for (; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kSbfCrc[0][((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

bool SbfBlock::IsValid() const
{
    if (data == nullptr || size < 8 || data[0] != '$' || data[1] != '@')
        return false;
    if (U2(6) != size)
        return false;
    return SbfCrc(data + 4, size - 4) == U2(2);
}

uint16_t SbfBlock::U2(size_t offset) const
{
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

uint32_t SbfBlock::U4(size_t offset) const
{
    return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8)
        | (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
}

float SbfBlock::F4(size_t offset) const
{
    uint32_t bits = U4(offset);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

double SbfBlock::F8(size_t offset) const
{
    uint64_t bits = static_cast<uint64_t>(U4(offset)) | (static_cast<uint64_t>(U4(offset + 4)) << 32);
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}
