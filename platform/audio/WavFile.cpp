/*
 * Converts between PCM samples in memory and the bytes of a RIFF WAVE file. Writing builds the
 * header and samples as one string and hands it over to be stored in one step. Reading loads the
 * whole file, then walks its chunks until the first data chunk, which must come after a format
 * chunk. Parse errors are phrases without a capital or full stop, because AudioDevice::Play sets
 * them inside its own sentence.
 */
#include "platform/audio/WavFile.h"

#include "platform/base/FileIo.h"

namespace {

// Low byte first whatever the machine's byte order: 11025 (0x2B11) becomes 11 2B 00 00.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Starts from the highest byte. The caller must make sure that four bytes exist at `at`.
uint32_t GetU32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    // Without the cast, a byte of 0x80 or more could be sign-extended and spoil the higher bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return v;
}

uint16_t GetU16(const std::string& in, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}

} // namespace

std::string MakeWavBytes(const WavFormat& format, const std::vector<uint8_t>& samples)
{
    const uint32_t blockAlign = static_cast<uint32_t>(format.channels * ((format.bitsPerSample + 7) / 8));
    const uint32_t dataSize = static_cast<uint32_t>(samples.size());
    const uint32_t pad = dataSize & 1;
    std::string out;
    out.reserve(44 + samples.size() + pad);
    out += "RIFF";
    // Counts everything after these first 8 bytes, pad included, while the data chunk's own size
    // leaves the pad out. With 5 sample bytes the pad is 1, this field is 42 and the file is 50
    // bytes long.
    PutU32(out, 36 + dataSize + pad);
    out += "WAVE";
    out += "fmt ";
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, static_cast<uint16_t>(format.channels));
    PutU32(out, static_cast<uint32_t>(format.sampleRate));
    PutU32(out, static_cast<uint32_t>(format.sampleRate) * blockAlign);
    PutU16(out, static_cast<uint16_t>(blockAlign));
    PutU16(out, static_cast<uint16_t>(format.bitsPerSample));
    out += "data";
    PutU32(out, dataSize);
    out.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    if (pad != 0)
        out.push_back('\0');
    return out;
}

bool ParseWavBytes(const std::string& bytes, WavData& data, std::string& error)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint64_t size = GetU32(bytes, at + 4);
        const size_t body = at + 8;
        // Checked before any field of the chunk is read; the 64-bit size keeps the sum from
        // wrapping.
        if (body + size > bytes.size()) {
            error = "chunk \"" + id + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            if (GetU16(bytes, body) != 1) {
                error = "samples are not PCM";
                return false;
            }
            data.format.channels = GetU16(bytes, body + 2);
            data.format.sampleRate = static_cast<int>(GetU32(bytes, body + 4));
            data.format.bitsPerSample = GetU16(bytes, body + 14);
            // Play divides by a frame size made from channels and bits, so neither may be zero.
            if (data.format.channels < 1 || data.format.sampleRate < 1 || data.format.bitsPerSample < 1) {
                error = "format chunk holds no usable layout";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            data.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
            return true;
        }
        // Skips chunks not needed here, and the pad byte after an odd size: a 5-byte chunk with
        // its body at 20 puts the next header at 26.
        at = body + static_cast<size_t>(size) + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool WriteWavFile(const CString& path, const WavFormat& format, const std::vector<uint8_t>& samples)
{
    return WriteFileAtomic(path, MakeWavBytes(format, samples));
}

bool ReadWavFile(const CString& path, WavData& data, std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        error = "the file cannot be read";
        return false;
    }
    return ParseWavBytes(bytes, data, error);
}
