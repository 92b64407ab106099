// Voice note files (WAV) as another program or a damaged card may leave
// them: any bytes are read; a file taken has a usable layout, and its
// samples written again read back the same.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "platform/audio/WavFile.h"

#include <string>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(wav_fuzz)(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WavData wav;
    std::string error;
    if (!ParseWavBytes(bytes, wav, error)) {
        if (error.empty())
            kwfuzz::Fail("a refused WAV file without its reason");
        return 0;
    }
    if (wav.format.channels < 1 || wav.format.sampleRate < 1 || wav.format.bitsPerSample < 1)
        kwfuzz::Fail("a WAV file taken without a usable layout");
    if (wav.samples.size() > size)
        kwfuzz::Fail("more samples than bytes read");
    WavData again;
    if (!ParseWavBytes(MakeWavBytes(wav.format, wav.samples), again, error) || again.samples != wav.samples)
        kwfuzz::Fail("a WAV file written again does not read back");
    return 0;
}
