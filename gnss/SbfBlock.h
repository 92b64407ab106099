// One block of Septentrio's binary format (SBF) as the port cut it: "$@",
// the CRC, the ID (block number and revision), the length of the whole
// block, then the block's body. Fields are little-endian and read only
// within the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16-CCITT (polynomial 0x1021, start value 0, no reflection, no final
// XOR), the check SBF carries over the block from its ID to its end.
uint16_t SbfCrc(const unsigned char* bytes, size_t length);

struct SbfBlock {
    const unsigned char* data = nullptr;
    size_t size = 0;

    // True for a block whose sync, length field and CRC agree with the
    // bytes received.
    bool IsValid() const;
    int Number() const { return U2(4) & 0x1FFF; }
    // True when `count` bytes from `offset` lie within the block.
    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    // Readers of a field that lies within the block (check with Has).
    uint8_t U1(size_t offset) const { return data[offset]; }
    uint16_t U2(size_t offset) const;
    int16_t I2(size_t offset) const { return static_cast<int16_t>(U2(offset)); }
    uint32_t U4(size_t offset) const;
    float F4(size_t offset) const;
    double F8(size_t offset) const;
};
