#include "gnss/SbfBlock.h"

#include <array>
#include <cstring>

namespace {

// The CRC of each byte value, one table look-up a byte.
constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table {};
    for (unsigned n = 0; n < 256; ++n) {
        uint16_t crc = static_cast<uint16_t>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        table[n] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

} // namespace

uint16_t SbfCrc(const unsigned char* bytes, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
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
