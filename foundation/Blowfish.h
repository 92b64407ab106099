// The Blowfish block cipher (64-bit blocks, 16 rounds, keys of 1 to 56
// bytes) over byte buffers enciphered in place, and the '~' padding that the
// enciphered raw file uses for its text records.
//
// Blocks are read from and written to bytes big-endian: the first byte of a
// block is the most significant byte of its left half. The chained modes
// start every call from the chain block given at construction, so a buffer
// enciphered in one call must be deciphered in one call.
#pragma once

#include <cstddef>
#include <cstdint>

class CBlowfish {
public:
    // Any other mode value works as ECB.
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };

    // The chain block of CBC and CFB (the initialisation vector) as two words.
    struct SBlock {
        uint32_t left;
        uint32_t right;
    };

    // Builds the key schedule. An empty (or null) key throws
    // std::invalid_argument("Incorrect key length"); of a key longer than 56
    // bytes only the first 56 are used.
    CBlowfish(const unsigned char* key, size_t keyLength, const SBlock& chain = SBlock { 0, 0 });

    // Encipher or decipher `length` bytes in place. A length of 0 or one that
    // is not a multiple of 8 (or a null buffer) throws
    // std::invalid_argument("Incorrect buffer length") and leaves the buffer
    // untouched.
    void Encrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Decrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    // The same from `input` into `output` (which may be the same buffer).
    void Encrypt(const unsigned char* input, unsigned char* output, size_t length, int mode = ECB) const;
    void Decrypt(const unsigned char* input, unsigned char* output, size_t length, int mode = ECB) const;

    // Appends '~' to the NUL-terminated `text` of `length` characters up to
    // the next multiple of 8 and returns the length to encipher. A length
    // that is already a multiple of 8 gets nothing appended and still
    // returns length + 8: the text, its NUL and the 7 bytes after it are
    // enciphered, so the buffer must hold length + 8 bytes either way.
    static int Pad(char* text, int length);
    // Turns the trailing '~' of a deciphered buffer into NULs; returns the
    // length without them.
    static int Unpad(char* buffer, int length);

    // Copy bytes 0 to n (n + 1 bytes, so a NUL at position n travels with
    // the text) between a deciphered buffer or a record and a text.
    static void CopyFromBuffer(const unsigned char* source, char* destination, int n);
    static void CopyToRecord(const char* source, unsigned char* destination, int n);

private:
    static constexpr size_t kMaxKeyLength = 56;

    uint32_t Round(uint32_t x) const;
    void EncipherBlock(SBlock& block) const;
    void DecipherBlock(SBlock& block) const;
    void Run(unsigned char* buffer, size_t length, int mode, bool encipher) const;

    // Never changed after construction: every chained call starts from it.
    SBlock m_chain;
    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
