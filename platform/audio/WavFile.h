// PCM WAV files: the RIFF header with its "fmt " and "data" chunks around
// the samples. Voice notes are mono, 11025 samples a second, 8 bits a
// sample (unsigned, 128 is silence); reading takes any PCM layout and says
// what it found.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <string>
#include <vector>

struct WavFormat {
    int channels = 1;
    int sampleRate = 11025;
    int bitsPerSample = 8;
};

struct WavData {
    WavFormat format;
    // The sample bytes as stored (interleaved, little-endian).
    std::vector<uint8_t> samples;
};

// The whole file's bytes for the samples in the format.
std::string MakeWavBytes(const WavFormat& format, const std::vector<uint8_t>& samples);
// Parses a WAV file's bytes. False, with the reason in `error`, when it is
// not a RIFF WAVE file of PCM samples or a chunk runs past the end.
bool ParseWavBytes(const std::string& bytes, WavData& data, std::string& error);

// Writes the file in one step (crash-safe).
bool WriteWavFile(const CString& path, const WavFormat& format, const std::vector<uint8_t>& samples);
bool ReadWavFile(const CString& path, WavData& data, std::string& error);
