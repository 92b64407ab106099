/*
 * Checks the Blowfish cipher class from two independent sides: fixed published vectors, and
 * nettle's block function with the chaining modes rebuilt around it. Small helpers turn hex into
 * bytes and back and run the in-place calls on copies, so a test can compare whole results in one
 * line. The cipher is built from a key and a chain, and its calls then take a buffer, a length and
 * a mode. Later tests cover the edges: long keys, unknown modes, refused lengths, and the tilde
 * padding that brings text to whole 8-byte blocks before it is enciphered.
 */
#include "foundation/Blowfish.h"

#include <gtest/gtest.h>
#include <nettle/blowfish.h>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kw_blowfish_test {

using Bytes = std::vector<unsigned char>;

// Takes two digits at a time, so "4EF9" gives the bytes 4E and F9. A last odd digit is dropped,
// and std::stoul throws where a pair does not start with a hex digit.
Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    // Comparing i + 1 with the size, rather than i with size() - 1, keeps an empty string from
    // wrapping the unsigned subtraction.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes upper-case digits, high half of the byte first. The expected strings must therefore be
// upper case too, as they are compared as text.
std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

// The default chain suits the ECB tests, where no block depends on it. Tests of CBC and CFB pass
// their own.
CBlowfish MakeCipher(const Bytes& key, CBlowfish::SBlock chain = {})
{
    return CBlowfish(key.data(), key.size(), chain);
}

// The buffer comes in by value, so the in-place Encrypt works on a copy and the caller's plain
// text can be used again for the next mode. The cipher is const here, which means these helpers
// compile only while Encrypt and Decrypt are const members.
Bytes Enciphered(const CBlowfish& cipher, Bytes buffer, int mode)
{
    cipher.Encrypt(buffer.data(), buffer.size(), mode);
    return buffer;
}

Bytes Deciphered(const CBlowfish& cipher, Bytes buffer, int mode)
{
    cipher.Decrypt(buffer.data(), buffer.size(), mode);
    return buffer;
}

// Turns an exception into its text so that a test can compare it directly. An action that ends
// normally yields "nothing thrown", which matches no expected message. Something thrown that does
// not derive from std::exception passes through to the test framework.
std::string ThrownBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "nothing thrown";
}

// The modes built around nettle's block function, as an independent
// reference: the chain is the initialisation vector as 8 big-endian bytes.
class NettleReference {
public:
    // The key is expanded once here and the initialisation vector is copied, so neither argument
    // has to outlive the constructor.
    NettleReference(const Bytes& key, const Bytes& iv)
        : m_iv(iv)
    {
        blowfish_set_key(&m_ctx, key.size(), key.data());
    }

    // The length of the plain text must be a multiple of 8: the loop steps by whole blocks and
    // would index past the end on a partial one.
    Bytes Encrypt(const Bytes& plain, int mode) const
    {
        Bytes out(plain.size());
        // The chain is a local copy of the vector, so each call starts from the same state, which
        // is also what ChainStartsAfreshOnEveryCall expects of the cipher under test.
        Bytes chain = m_iv;
        for (size_t i = 0; i < plain.size(); i += 8) {
            unsigned char block[8];
            if (mode == CBlowfish::CBC) {
                // CBC mixes the chain into the plain text before the block function runs; the
                // cipher block just written then becomes the chain for the next one.
                for (int j = 0; j < 8; ++j)
                    block[j] = plain[i + j] ^ chain[j];
                blowfish_encrypt(&m_ctx, 8, &out[i], block);
                chain.assign(&out[i], &out[i] + 8);
            } else if (mode == CBlowfish::CFB) {
                // CFB runs the block function on the chain, not on the text, and XORs the result
                // over the plain text. The chain then moves on to the cipher text, as in CBC.
                blowfish_encrypt(&m_ctx, 8, block, chain.data());
                for (int j = 0; j < 8; ++j)
                    out[i + j] = plain[i + j] ^ block[j];
                chain.assign(&out[i], &out[i] + 8);
            } else {
                // Any mode other than CBC and CFB ends here, with each block enciphered on its own
                // and the chain left unused.
                blowfish_encrypt(&m_ctx, 8, &out[i], &plain[i]);
            }
        }
        return out;
    }

private:
    // Holds the expanded key, which Encrypt only reads, so one reference object can serve several
    // modes in turn.
    blowfish_ctx m_ctx;
    Bytes m_iv;
};

} // namespace kw_blowfish_test
using namespace kw_blowfish_test;

// The published ECB test vectors of the cipher (key, plain text, cipher text).
TEST(Blowfish, PublishedEcbVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
        { "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A" },
        { "3000000000000000", "1000000000000001", "7D856F9A613063F2" },
        { "1111111111111111", "1111111111111111", "2466DD878B963C9D" },
        { "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096" },
        { "1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7" },
        { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
        { "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D" },
        { "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B" },
        { "0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0" },
        { "07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4" },
        { "3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB" },
        { "04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A" },
        { "0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918" },
        { "0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98" },
        { "43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5" },
        { "07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79" },
        { "04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3" },
        { "37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969" },
        { "1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B" },
        { "584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E" },
        { "025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD" },
        { "49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019" },
        { "4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3" },
        { "49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5" },
        { "018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778" },
        { "1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201" },
        { "0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2" },
        { "1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE" },
        { "E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D" },
        { "0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4" },
        { "FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC" },
        { "0123456789ABCDEF", "0000000000000000", "245946885754369A" },
        { "FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A" },
    };
    for (const Case& c : cases) {
        // One object does both directions, so the decipher check also shows that enciphering left
        // the key tables as they were.
        CBlowfish cipher = MakeCipher(FromHex(c.key));
        EXPECT_EQ(ToHex(Enciphered(cipher, FromHex(c.plain), CBlowfish::ECB)), c.cipher) << c.key;
        EXPECT_EQ(ToHex(Deciphered(cipher, FromHex(c.cipher), CBlowfish::ECB)), c.plain) << c.key;
    }
}

// The published variable-key-length vectors: the first n bytes of one key,
// the plain text FEDCBA9876543210. Keys shorter than the 72 bytes of the
// P-array are read cyclically, down to a single byte.
TEST(Blowfish, PublishedKeyLengthVectors)
{
    // The key has 24 bytes and the table below 24 entries. The loop is bounded by the key, so the
    // two must keep the same length; entry n - 1 belongs to the first n bytes.
    const Bytes fullKey = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* const ciphers[] = {
        "F9AD597C49DB005E",
        "E91D21C1D961A6D6",
        "E9C2B70A1BC65CF3",
        "BE1E639408640F05",
        "B39E44481BDB1E6E",
        "9457AA83B1928C0D",
        "8BB77032F960629D",
        "E87A244E2CC85E82",
        "15750E7A4F4EC577",
        "122BA70B3AB64AE0",
        "3A833C9AFFC537F6",
        "9409DA87A90F6BF2",
        "884F80625060B8B4",
        "1F85031C19E11968",
        "79D9373A714CA34F",
        "93142887EE3BE15C",
        "03429E838CE2D14B",
        "A4299E27469FF67B",
        "AFD5AED1C1BC96A8",
        "10851C0E3858DA9F",
        "E6F51ED79B9DB21F",
        "64A6E14AFD36B46F",
        "80C7D7D45A5479AD",
        "05044B62FA52D080",
    };
    for (size_t n = 1; n <= fullKey.size(); ++n) {
        // The pointer is to the whole key and only n limits it. Reading even one byte beyond n
        // would change the cipher text and miss the vector.
        CBlowfish cipher(fullKey.data(), n);
        EXPECT_EQ(ToHex(Enciphered(cipher, FromHex("FEDCBA9876543210"), CBlowfish::ECB)), ciphers[n - 1])
            << n;
    }
}

// The published chaining-mode vectors: key 0123456789ABCDEFF0E1D2C3B4A59687,
// chain FEDCBA9876543210, the text "7654321 Now is the time for " with its
// NUL, filled up with NULs to 32 bytes.
TEST(Blowfish, PublishedChainingVectors)
{
    const Bytes key = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
    // The chain is two 32-bit words with the high byte first: 0xFEDCBA98 stands for the bytes FE
    // DC BA 98, followed by 76 54 32 10.
    const CBlowfish::SBlock chain { 0xFEDCBA98, 0x76543210 };
    Bytes plain(32, 0);
    // Copies the 28 characters without their NUL; the zero fill supplies it as byte 29, and three
    // more zeros reach 32, a multiple of 8.
    std::memcpy(plain.data(), "7654321 Now is the time for ", 28);
    CBlowfish cipher = MakeCipher(key, chain);

    const std::string cbc = "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC";
    EXPECT_EQ(ToHex(Enciphered(cipher, plain, CBlowfish::CBC)), cbc);
    EXPECT_EQ(Deciphered(cipher, FromHex(cbc), CBlowfish::CBC), plain);

    // The published 64-bit CFB text covers the 29 bytes of the text and its NUL.
    const std::string cfb29 = "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3";
    // Compares 58 hex digits, which are 29 bytes. In CFB the XOR works byte by byte, so the three
    // fill bytes at the end cannot alter the cipher bytes before them in the same block.
    EXPECT_EQ(ToHex(Enciphered(cipher, plain, CBlowfish::CFB)).substr(0, cfb29.size()), cfb29);
    // The round trip uses the full 32 bytes, because 29 is not a length Decrypt accepts.
    EXPECT_EQ(Deciphered(cipher, Enciphered(cipher, plain, CBlowfish::CFB), CBlowfish::CFB), plain);
}

// Random keys, chains and buffers in each mode against nettle's block
// function with the modes built around it in the test.
TEST(Blowfish, AgreesWithNettleInEveryMode)
{
    // A fixed seed makes a failing trial repeatable: the standard defines the sequence of mt19937
    // exactly.
    std::mt19937 random(20240611);
    auto randomBytes = [&](size_t n) {
        Bytes bytes(n);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        return bytes;
    };
    for (int trial = 0; trial < 200; ++trial) {
        // Gives key lengths from 1 to 56, the longest that still counts in full according to the
        // long-key test below.
        Bytes key = randomBytes(1 + random() % 56);
        Bytes iv = randomBytes(8);
        // Gives 1 to 32 whole blocks, so 8 to 256 bytes, since partial blocks are refused.
        Bytes plain = randomBytes(8 * (1 + random() % 32));
        // Packs the vector high byte first, so iv bytes 01 02 03 04 become 0x01020304 and both
        // sides start from the same chain. Widening to uint32_t before the shift keeps a byte of
        // 0x80 or more out of the sign bit of an int.
        CBlowfish::SBlock chain { (uint32_t(iv[0]) << 24) | (uint32_t(iv[1]) << 16) | (uint32_t(iv[2]) << 8)
                | iv[3],
            (uint32_t(iv[4]) << 24) | (uint32_t(iv[5]) << 16) | (uint32_t(iv[6]) << 8) | iv[7] };
        CBlowfish cipher = MakeCipher(key, chain);
        NettleReference reference(key, iv);
        for (int mode : { CBlowfish::ECB, CBlowfish::CBC, CBlowfish::CFB }) {
            Bytes enciphered = Enciphered(cipher, plain, mode);
            // ASSERT ends the test at the first mismatch, so that one fault does not report itself
            // in up to 600 combinations of trial and mode.
            ASSERT_EQ(enciphered, reference.Encrypt(plain, mode)) << "trial " << trial << " mode " << mode;
            ASSERT_EQ(Deciphered(cipher, enciphered, mode), plain) << "trial " << trial << " mode " << mode;
        }
    }
}

TEST(Blowfish, OfALongKeyOnlyTheFirst56BytesCount)
{
    // The eight surplus bytes must differ from the ones a cyclic read would put in their place.
    // Byte 56 is 7 * 56 + 1 = 393, stored as 137, while wrapping to byte 0 gives 1, so using the
    // surplus would change the key schedule.
    Bytes key(64);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(7 * i + 1);
    const Bytes first56(key.begin(), key.begin() + 56);
    const Bytes plain = FromHex("0011223344556677");
    // The zero vector merely fills the constructor's argument; ECB does not read it.
    NettleReference reference(first56, Bytes(8, 0));
    EXPECT_EQ(Enciphered(MakeCipher(key), plain, CBlowfish::ECB), reference.Encrypt(plain, CBlowfish::ECB));
    EXPECT_EQ(Enciphered(MakeCipher(key), plain, CBlowfish::ECB),
        Enciphered(MakeCipher(first56), plain, CBlowfish::ECB));
}

TEST(Blowfish, ChainStartsAfreshOnEveryCall)
{
    const Bytes key = FromHex("0123456789ABCDEF");
    const Bytes first = FromHex("0011223344556677");
    const Bytes second = FromHex("8899AABBCCDDEEFF");
    for (int mode : { CBlowfish::CBC, CBlowfish::CFB }) {
        CBlowfish used = MakeCipher(key, { 1, 2 });
        // The result is dropped on purpose: the call is there to move any chain the object might
        // carry over. If it did carry one, the second text would be chained to the first and
        // differ from the fresh object's result.
        Enciphered(used, first, mode);
        CBlowfish fresh = MakeCipher(key, { 1, 2 });
        EXPECT_EQ(Enciphered(used, second, mode), Enciphered(fresh, second, mode)) << mode;
    }
}

TEST(Blowfish, AnUnknownModeWorksAsEcb)
{
    // Key and texts are a pair from PublishedEcbVectors, so the ECB result is known without asking
    // the cipher for it.
    CBlowfish cipher = MakeCipher(FromHex("FEDCBA9876543210"));
    EXPECT_EQ(ToHex(Enciphered(cipher, FromHex("0123456789ABCDEF"), 7)), "0ACEAB0FC6A0A28D");
    EXPECT_EQ(ToHex(Deciphered(cipher, FromHex("0ACEAB0FC6A0A28D"), -1)), "0123456789ABCDEF");
}

TEST(Blowfish, SeparateInputAndOutputBuffers)
{
    CBlowfish cipher = MakeCipher(FromHex("0123456789ABCDEF"), { 5, 6 });
    // Two blocks are the least that show chaining, because the second depends on the cipher text
    // of the first.
    const Bytes plain = FromHex("00112233445566778899AABBCCDDEEFF");
    for (int mode : { CBlowfish::ECB, CBlowfish::CBC, CBlowfish::CFB }) {
        Bytes out(plain.size()), back(plain.size());
        cipher.Encrypt(plain.data(), out.data(), plain.size(), mode);
        // The in-place overload, checked against vectors above, serves as the reference for the
        // two-buffer one.
        EXPECT_EQ(out, Enciphered(cipher, plain, mode));
        cipher.Decrypt(out.data(), back.data(), out.size(), mode);
        EXPECT_EQ(back, plain);
    }
}

TEST(Blowfish, RefusesAnEmptyKeyAndPartialBlocks)
{
    const unsigned char key[] = { 'k' };
    // The two calls separate the conditions: first a real pointer with length 0, then a null
    // pointer with a usable length.
    EXPECT_EQ(ThrownBy([&] { CBlowfish(key, 0); }), "Incorrect key length");
    EXPECT_EQ(ThrownBy([&] { CBlowfish(nullptr, 8); }), "Incorrect key length");

    CBlowfish cipher(key, 1);
    // Covers nothing at all, less than a block, and one or two blocks with a remainder. The
    // 24-byte buffer has room for the longest of these even rounded up to a block.
    for (size_t length : { size_t(0), size_t(7), size_t(12), size_t(17) }) {
        Bytes buffer(24, 0xAB);
        for (int mode : { CBlowfish::ECB, CBlowfish::CBC, CBlowfish::CFB }) {
            EXPECT_EQ(
                ThrownBy([&] { cipher.Encrypt(buffer.data(), length, mode); }), "Incorrect buffer length");
            EXPECT_EQ(
                ThrownBy([&] { cipher.Decrypt(buffer.data(), length, mode); }), "Incorrect buffer length");
        }
        // The length has to be checked before the first write. With length 12, a late check would
        // already have changed the first 8 bytes.
        EXPECT_EQ(buffer, Bytes(24, 0xAB)) << "untouched after length " << length;
    }
    // Length 8 is valid by itself, so the message can come only from the null pointer.
    EXPECT_EQ(ThrownBy([&] { cipher.Encrypt(nullptr, 8); }), "Incorrect buffer length");
}

// The result is the next multiple of 8 strictly above the length: 5 gives 8, but 8 gives 16. A
// text that already fills its blocks thus gains a further block, which carries its NUL.
TEST(Blowfish, PadAppendsTildesUpToTheNextBlock)
{
    struct Case {
        const char* text;
        int result;
        const char* padded;
    };
    const Case cases[] = {
        { "12345", 8, "12345~~~" },
        { "1234567", 8, "1234567~" },
        { "12345678", 16, "12345678" }, // nothing appended; text, NUL and 7 more bytes are enciphered
        { "", 8, "" },
        { "123456789", 16, "123456789~~~~~~~" },
    };
    for (const Case& c : cases) {
        char buffer[32];
        // Filling with 'X' shows that Pad writes its own terminator. For "12345" the tildes cover
        // the old NUL at index 5, and a new one is needed at index 8, so the buffer must have room
        // for the result plus one.
        std::memset(buffer, 'X', sizeof buffer);
        std::strcpy(buffer, c.text);
        int length = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(CBlowfish::Pad(buffer, length), c.result) << c.text;
        EXPECT_STREQ(buffer, c.padded);
    }
}

// Walks back from the given length over tildes, ends the text there and returns the new length.
// "P100,1~~" with length 8 stops at the '1' and gives 6.
TEST(Blowfish, UnpadRemovesTrailingTildesOnly)
{
    struct Case {
        const char* buffer;
        int length;
        int result;
        const char* text;
    };
    const Case cases[] = {
        { "P100,1~~", 8, 6, "P100,1" }, { "a~b~~~~~", 8, 3, "a~b" }, // a '~' inside the text stays
        { "~~~~~~~~", 8, 0, "" }, // stops at the start
        { "12345678", 8, 8, "12345678" }, { "ab~~~~~~", 4, 2, "ab" }, // only the given length is looked at
    };
    for (const Case& c : cases) {
        // The zero fill ends the full 8-character case whether or not Unpad writes a terminator
        // behind it.
        char buffer[16] = {};
        std::memcpy(buffer, c.buffer, 8);
        EXPECT_EQ(CBlowfish::Unpad(buffer, c.length), c.result) << c.buffer;
        EXPECT_STREQ(buffer, c.text) << c.buffer;
    }
}

// The order matters: Pad first, since it sets a length that Encrypt accepts, and Unpad last, once
// the text is readable again. The 38-character record grows to 40, while "12345678" and the empty
// text gain no tildes and are ended by the NUL inside their last block.
TEST(Blowfish, PaddedTextSurvivesTheRoundTrip)
{
    CBlowfish cipher = MakeCipher(FromHex("0123456789ABCDEF"), { 0x12345678, 0x9ABCDEF0 });
    for (const char* text : { "PT,100,5000.000,2000.000,100.000,FENCE", "12345678", "" }) {
        char buffer[64];
        // Zeros behind the text give the bytes that Pad leaves alone a defined value, and none of
        // them can be taken for a tilde by Unpad.
        std::memset(buffer, 0, sizeof buffer);
        std::strcpy(buffer, text);
        int length = CBlowfish::Pad(buffer, static_cast<int>(std::strlen(text)));
        unsigned char record[64] = {};
        CBlowfish::CopyToRecord(buffer, record, length);
        cipher.Encrypt(record, static_cast<size_t>(length), CBlowfish::CBC);
        cipher.Decrypt(record, static_cast<size_t>(length), CBlowfish::CBC);
        char back[64];
        CBlowfish::CopyFromBuffer(record, back, length);
        CBlowfish::Unpad(back, length);
        EXPECT_STREQ(back, text);
    }
}

// Both copies fill n + 1 bytes, so the destination needs one more than the length passed. With n =
// 3 four bytes change and the fifth keeps its marker.
TEST(Blowfish, CopiesTakeTheByteAtPositionNToo)
{
    const unsigned char source[] = { 'A', 'B', 'C', 0, 'Z' };
    char text[5] = { 'x', 'x', 'x', 'x', 'x' };
    CBlowfish::CopyFromBuffer(source, text, 3);
    // The explicit length of 5 lets the comparison reach past the embedded NUL; without it both
    // strings would end at "ABC" and the marker behind would go unchecked.
    EXPECT_EQ(std::string(text, 5), std::string("ABC\0x", 5));

    unsigned char record[5] = { 'y', 'y', 'y', 'y', 'y' };
    CBlowfish::CopyToRecord("PQ", record, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 5), std::string("PQ\0yy", 5));
}
