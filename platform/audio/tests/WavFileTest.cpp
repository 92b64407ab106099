// WAV files checked against Python's own wave module (an independent
// reader and writer), and playback through ALSA's "null" device, which
// every ALSA installation has and which needs no sound card.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/base/FileIo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kw_wav_file_test {

class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw_wav_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        AudioDevice::SetDeviceName("default");
        std::filesystem::remove_all(m_folder);
    }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

    // Runs a Python snippet; its standard output.
    static std::string Python(const std::string& script)
    {
        std::string out;
        FILE* pipe = ::popen(("/usr/bin/python3 -c '" + script + "'").c_str(), "r");
        if (pipe == nullptr)
            return out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
        return out;
    }

    std::string m_folder;
};

TEST_F(WavFileTest, VoiceNoteLayoutReadsBackInPythonsWaveModule)
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < 1001; ++i) // an odd count needs the pad byte
        samples.push_back(static_cast<uint8_t>(i % 256));
    ASSERT_TRUE(WriteWavFile(Path("PNT12.wav").c_str(), WavFormat(), samples));
    const std::string out = Python("import wave; w = wave.open(\"" + Path("PNT12.wav")
        + "\"); d = w.readframes(w.getnframes()); "
          "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes(), sum(d))");
    long sum = 0;
    for (uint8_t s : samples)
        sum += s;
    EXPECT_EQ(out, "1 11025 1 1001 " + std::to_string(sum) + "\n");
}

TEST_F(WavFileTest, ReadsWhatPythonWritesWithExtraChunks)
{
    // A stereo 16-bit file with a LIST chunk before the data, as recorders
    // of other programs write it.
    const std::string script = "import wave, struct; w = wave.open(\"" + Path("in.wav")
        + "\", \"wb\"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050); "
          "w.writeframes(struct.pack(\"<6h\", 1, -1, 300, -300, 32767, -32768)); w.close(); "
          "b = open(\"" + Path("in.wav") + "\", \"rb\").read(); "
          "extra = b\"LIST\" + struct.pack(\"<I\", 3) + b\"abc\\0\"; "
          "b = b[:36] + extra + b[36:]; b = b[:4] + struct.pack(\"<I\", len(b) - 8) + b[8:]; "
          "open(\"" + Path("in.wav") + "\", \"wb\").write(b)";
    Python(script);
    WavData data;
    std::string error;
    ASSERT_TRUE(ReadWavFile(Path("in.wav").c_str(), data, error)) << error;
    EXPECT_EQ(data.format.channels, 2);
    EXPECT_EQ(data.format.sampleRate, 22050);
    EXPECT_EQ(data.format.bitsPerSample, 16);
    ASSERT_EQ(data.samples.size(), 12u);
    EXPECT_EQ(data.samples[0], 1);
    EXPECT_EQ(data.samples[2], 0xFF);
    EXPECT_EQ(data.samples[3], 0xFF);
}

TEST_F(WavFileTest, DamagedFilesAreRefusedWithAReason)
{
    const std::string good = MakeWavBytes(WavFormat(), std::vector<uint8_t>(100, 128));
    std::string compressed = good;
    compressed[20] = 2; // ADPCM
    std::string truncated = good.substr(0, 60);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        { "empty", "", "not a RIFF WAVE file" },
        { "text", "hello there, not a sound at all", "not a RIFF WAVE file" },
        { "compressed", compressed, "samples are not PCM" },
        { "truncated", truncated, "chunk \"data\" runs past the end of the file" },
        { "no data", good.substr(0, 36), "no data chunk" },
    };
    for (const auto& c : cases) {
        WavData data;
        std::string error;
        EXPECT_FALSE(ParseWavBytes(c.bytes, data, error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
}

TEST_F(WavFileTest, PlaysThroughTheNullDeviceAndSaysWhenThereIsNone)
{
    ASSERT_TRUE(WriteWavFile(Path("a.wav").c_str(), WavFormat(), std::vector<uint8_t>(1103, 128)));
    std::string error;
    AudioDevice::SetDeviceName("null");
    EXPECT_TRUE(AudioDevice::Play(Path("a.wav").c_str(), error)) << error;

    AudioDevice::SetDeviceName("kw_no_such_device");
    EXPECT_FALSE(AudioDevice::Play(Path("a.wav").c_str(), error));
    EXPECT_EQ(error, "No sound device is available.");
    EXPECT_FALSE(AudioDevice::Record(Path("b.wav").c_str(), 100, error));
    EXPECT_FALSE(std::filesystem::exists(Path("b.wav")));

    // A file that is no sound is refused before any device is opened.
    ASSERT_TRUE(WriteFileAtomic(Path("c.wav").c_str(), "not a sound"));
    AudioDevice::SetDeviceName("null");
    EXPECT_FALSE(AudioDevice::Play(Path("c.wav").c_str(), error));
    EXPECT_EQ(error, "The voice note cannot be played: not a RIFF WAVE file.");
}

TEST_F(WavFileTest, RecordsFromTheNullDeviceIntoAVoiceNoteFile)
{
    AudioDevice::SetDeviceName("null");
    std::string error;
    ASSERT_TRUE(AudioDevice::Record(Path("r.wav").c_str(), 200, error)) << error;
    const std::string out = Python("import wave; w = wave.open(\"" + Path("r.wav")
        + "\"); print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())");
    EXPECT_EQ(out, "1 11025 1 2205\n");
}

} // namespace kw_wav_file_test
using namespace kw_wav_file_test;
