// SBF blocks as a receiver sends them, built field by field for the tests,
// with a CRC computed here bit by bit: an independent check of the
// driver's table-driven one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sbftest {

// CRC-16-CCITT bit by bit: an independent check of the table-driven one.
inline uint16_t BitwiseCrc(const unsigned char* bytes, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// An SBF block under construction: fields written at their offsets.
class Block {
public:
    Block(int number, size_t size)
        : m_bytes(size, 0)
    {
        m_bytes[0] = '$';
        m_bytes[1] = '@';
        U2(4, static_cast<uint16_t>(number));
        U2(6, static_cast<uint16_t>(size));
    }
    Block& U1(size_t at, uint8_t v)
    {
        m_bytes[at] = v;
        return *this;
    }
    Block& U2(size_t at, uint16_t v)
    {
        m_bytes[at] = static_cast<unsigned char>(v & 0xFF);
        m_bytes[at + 1] = static_cast<unsigned char>(v >> 8);
        return *this;
    }
    Block& U4(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
        return *this;
    }
    Block& F4(size_t at, float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        return U4(at, bits);
    }
    Block& F8(size_t at, double v)
    {
        uint64_t bits;
        memcpy(&bits, &v, 8);
        U4(at, static_cast<uint32_t>(bits));
        return U4(at + 4, static_cast<uint32_t>(bits >> 32));
    }
    Block& Text(size_t at, const char* text)
    {
        memcpy(&m_bytes[at], text, strlen(text));
        return *this;
    }
    // The bytes with their CRC in place.
    std::string Bytes() const
    {
        std::vector<unsigned char> b = m_bytes;
        uint16_t crc = BitwiseCrc(b.data() + 4, b.size() - 4);
        b[2] = static_cast<unsigned char>(crc & 0xFF);
        b[3] = static_cast<unsigned char>(crc >> 8);
        return std::string(b.begin(), b.end());
    }

private:
    std::vector<unsigned char> m_bytes;
};

} // namespace sbftest
