/*
 * Builds a Blowfish key schedule from a key, then enciphers or deciphers byte buffers in place,
 * eight bytes at a time. The constructor fills the P-array and S-boxes, which every later block
 * operation only reads. The public calls check their buffers and hand over to one shared loop,
 * which turns bytes into two words, applies the mode and writes the words back. The chain lives in
 * a local copy there, so calls on one object do not influence each other. The static helpers at
 * the end work on text and need no key.
 */
#include "foundation/Blowfish.h"

#include "foundation/BlowfishTables.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kBlockSize = 8;

CBlowfish::SBlock ReadBlock(const unsigned char* bytes)
{
    // The bytes are widened before shifting, because a byte of 0x80 or more shifted by 24 as an
    // int would reach the sign bit. Bytes 01 02 03 04 give 0x01020304.
    auto word = [](const unsigned char* b) {
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    };
    return { word(bytes), word(bytes + 4) };
}

void WriteBlock(const CBlowfish::SBlock& block, unsigned char* bytes)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(block.left >> (24 - 8 * i));
        bytes[4 + i] = static_cast<unsigned char>(block.right >> (24 - 8 * i));
    }
}

void XorInto(CBlowfish::SBlock& block, const CBlowfish::SBlock& with)
{
    block.left ^= with.left;
    block.right ^= with.right;
}

void CheckBuffer(const void* buffer, size_t length)
{
    if (buffer == nullptr || length == 0 || length % kBlockSize != 0)
        throw std::invalid_argument("Incorrect buffer length");
}

} // namespace

CBlowfish::CBlowfish(const unsigned char* key, size_t keyLength, const SBlock& chain)
    : m_chain(chain)
{
    if (key == nullptr || keyLength == 0)
        throw std::invalid_argument("Incorrect key length");
    if (keyLength > kMaxKeyLength)
        keyLength = kMaxKeyLength;

    std::memcpy(m_p, kBlowfishInitialP, sizeof m_p);
    std::memcpy(m_s, kBlowfishInitialS, sizeof m_s);

    // Each P word is XORed with the next four key bytes as a big-endian word;
    // the key is read cyclically, so a short key repeats.
    size_t k = 0;
    // k carries on from one word to the next: a three-byte key A B C gives ABCA, then BCAB, then
    // CABC.
    for (uint32_t& p : m_p) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = (word << 8) | key[k];
            k = (k + 1) % keyLength;
        }
        p ^= word;
    }

    // Encipher the zero block again and again with the schedule built so far,
    // replacing the P-array and then the S-boxes two words at a time.
    SBlock block { 0, 0 };
    for (size_t i = 0; i < 18; i += 2) {
        EncipherBlock(block);
        m_p[i] = block.left;
        m_p[i + 1] = block.right;
    }
    // The block runs on from the P-array loop and must not be reset: each pair is the encipherment
    // of the pair before it, under the entries already replaced.
    for (auto& box : m_s) {
        for (size_t i = 0; i < 256; i += 2) {
            EncipherBlock(block);
            box[i] = block.left;
            box[i + 1] = block.right;
        }
    }
}

uint32_t CBlowfish::Round(uint32_t x) const
{
    // Sums are modulo 2^32 by unsigned arithmetic.
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void CBlowfish::EncipherBlock(SBlock& block) const
{
    uint32_t left = block.left;
    uint32_t right = block.right;
    // Each pass does two rounds, with the halves changing roles instead of being swapped. The
    // crossed assignment after the loop puts them in their final order.
    for (int i = 0; i < 16; i += 2) {
        left ^= m_p[i];
        right ^= Round(left) ^ m_p[i + 1];
        left ^= Round(right);
    }
    block.left = right ^ m_p[17];
    block.right = left ^ m_p[16];
}

void CBlowfish::DecipherBlock(SBlock& block) const
{
    uint32_t left = block.left;
    uint32_t right = block.right;
    // The same network with the P entries taken backwards: 17 down to 2 in the loop, then 1 and 0
    // at the end. Round itself is never inverted.
    for (int i = 17; i > 1; i -= 2) {
        left ^= m_p[i];
        right ^= Round(left) ^ m_p[i - 1];
        left ^= Round(right);
    }
    block.left = right ^ m_p[0];
    block.right = left ^ m_p[1];
}

void CBlowfish::Run(unsigned char* buffer, size_t length, int mode, bool encipher) const
{
    SBlock chain = m_chain;
    for (size_t offset = 0; offset < length; offset += kBlockSize) {
        unsigned char* bytes = buffer + offset;
        SBlock block = ReadBlock(bytes);
        switch (mode) {
        case CBC:
            if (encipher) {
                XorInto(block, chain);
                EncipherBlock(block);
                chain = block;
            } else {
                // Kept before deciphering overwrites the block, since the next block is chained to
                // the ciphertext, not to the plain text.
                SBlock cipher = block;
                DecipherBlock(block);
                XorInto(block, chain);
                chain = cipher;
            }
            break;
        case CFB: {
            // 64-bit feedback: the keystream is the enciphered chain, and the
            // cipher block becomes the next chain in both directions.
            SBlock stream = chain;
            // CFB enciphers the chain even when deciphering; XOR with the same stream undoes
            // itself.
            EncipherBlock(stream);
            if (encipher) {
                XorInto(block, stream);
                chain = block;
            } else {
                chain = block;
                XorInto(block, stream);
            }
            break;
        }
        default:
            if (encipher)
                EncipherBlock(block);
            else
                DecipherBlock(block);
            break;
        }
        WriteBlock(block, bytes);
    }
}

void CBlowfish::Encrypt(unsigned char* buffer, size_t length, int mode) const
{
    CheckBuffer(buffer, length);
    Run(buffer, length, mode, true);
}

void CBlowfish::Decrypt(unsigned char* buffer, size_t length, int mode) const
{
    CheckBuffer(buffer, length);
    Run(buffer, length, mode, false);
}

void CBlowfish::Encrypt(const unsigned char* input, unsigned char* output, size_t length, int mode) const
{
    CheckBuffer(input, length);
    CheckBuffer(output, length);
    // Both buffers are checked before this copy, so a throw leaves the output unchanged; memmove
    // also allows them to overlap.
    std::memmove(output, input, length);
    Run(output, length, mode, true);
}

void CBlowfish::Decrypt(const unsigned char* input, unsigned char* output, size_t length, int mode) const
{
    CheckBuffer(input, length);
    CheckBuffer(output, length);
    std::memmove(output, input, length);
    Run(output, length, mode, false);
}

int CBlowfish::Pad(char* text, int length)
{
    // Length 5 gives 3, so "abcde" becomes "abcde~~~" and 8 is returned; length 8 gives 8 and
    // returns 16.
    int padding = static_cast<int>(kBlockSize) - length % static_cast<int>(kBlockSize);
    if (padding < static_cast<int>(kBlockSize)) {
        char* end = text + std::strlen(text);
        std::memset(end, '~', static_cast<size_t>(padding));
        end[padding] = '\0';
    }
    return length + padding;
}

int CBlowfish::Unpad(char* buffer, int length)
{
    // Testing length first keeps a buffer of nothing but '~' from being read before its start; it
    // returns 0.
    while (length > 0 && buffer[length - 1] == '~')
        buffer[--length] = '\0';
    return length;
}

void CBlowfish::CopyFromBuffer(const unsigned char* source, char* destination, int n)
{
    std::memcpy(destination, source, static_cast<size_t>(n) + 1);
}

void CBlowfish::CopyToRecord(const char* source, unsigned char* destination, int n)
{
    std::memcpy(destination, source, static_cast<size_t>(n) + 1);
}
