// The cipher on any buffer, as the enciphered raw file hands it records read
// from disk: deciphering any bytes with any key and mode must not fail
// beyond the documented length errors, and enciphering the result must give
// the bytes back. The '~' padding of text records is undone on what was
// deciphered.
// The first byte gives the key length, the second the mode; the key follows,
// then the buffer.
// fuzz-options: -max_len=1024
#include "FuzzSupport.h"

#include "foundation/Blowfish.h"

#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(blowfish_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t keyLength = data[0] % 64;
    const int mode = data[1] % 4;
    data += 2;
    size -= 2;
    if (keyLength > size)
        return 0;
    const std::vector<unsigned char> key(data, data + keyLength);
    std::vector<unsigned char> buffer(data + keyLength, data + size);

    CBlowfish::SBlock chain { 0x01234567u, 0x89ABCDEFu };
    try {
        CBlowfish cipher(key.data(), key.size(), chain);
        if (key.empty())
            kwfuzz::Fail("an empty key was taken");
        const bool usable = !buffer.empty() && buffer.size() % 8 == 0;
        const std::vector<unsigned char> original = buffer;
        try {
            cipher.Decrypt(buffer.data(), buffer.size(), mode);
            if (!usable)
                kwfuzz::Fail("a buffer of a wrong length was deciphered");
        } catch (const std::invalid_argument&) {
            if (usable)
                kwfuzz::Fail("a buffer of a right length was refused");
            if (buffer != original)
                kwfuzz::Fail("a refused buffer was changed");
            return 0;
        }
        std::vector<unsigned char> text = buffer;
        cipher.Encrypt(buffer.data(), buffer.size(), mode);
        if (buffer != original)
            kwfuzz::Fail("deciphering and enciphering did not give the bytes back");

        // A deciphered text record: its padding removed, then padded again.
        text.push_back('\0');
        int length
            = CBlowfish::Unpad(reinterpret_cast<char*>(text.data()), static_cast<int>(text.size() - 1));
        if (length < 0 || static_cast<size_t>(length) >= text.size())
            kwfuzz::Fail("an unpadded record is longer than it was");
        std::vector<char> record(static_cast<size_t>(length) + 9, '\0');
        std::memcpy(record.data(), text.data(), static_cast<size_t>(length));
        record[static_cast<size_t>(length)] = '\0';
        int padded = CBlowfish::Pad(record.data(), static_cast<int>(std::strlen(record.data())));
        if (padded % 8 != 0 || static_cast<size_t>(padded) > record.size())
            kwfuzz::Fail("a padded record does not fill whole blocks within its buffer");
    } catch (const std::invalid_argument&) {
        if (!key.empty())
            kwfuzz::Fail("a key of a right length was refused");
    }
    return 0;
}
