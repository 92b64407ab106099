/*
 * Sends the samples of a WAV file to an ALSA device, and turns captured sound back into a WAV
 * file. Play reads and checks the whole file before it opens the device; Record opens the device
 * first and writes the file only once its buffer is full. Both get their handle from OpenPcm and
 * must close it themselves. The device name, guarded by the mutex, is the only state kept between
 * calls.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/WavFile.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_device = "default";

// Returns a copy taken under the lock, so the ALSA open that follows does not hold it.
std::string Device()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_device;
}

snd_pcm_format_t PcmFormat(int bits)
{
    switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

// Opens and configures the device; null with the reason when it cannot.
snd_pcm_t* OpenPcm(snd_pcm_stream_t stream, const WavFormat& format, std::string& error)
{
    const snd_pcm_format_t pcmFormat = PcmFormat(format.bitsPerSample);
    if (pcmFormat == SND_PCM_FORMAT_UNKNOWN) {
        error = "The sound has an unsupported sample size.";
        return nullptr;
    }
    snd_pcm_t* pcm = nullptr;
    const std::string name = Device();
    if (snd_pcm_open(&pcm, name.c_str(), stream, 0) < 0) {
        error = "No sound device is available.";
        return nullptr;
    }
    // The 1 lets ALSA resample a rate the hardware lacks; 500000 is the latency in microseconds,
    // half a second.
    if (snd_pcm_set_params(pcm, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(format.channels),
            static_cast<unsigned>(format.sampleRate), 1, 500000)
        < 0) {
        snd_pcm_close(pcm);
        error = "The sound device does not take this sound format.";
        return nullptr;
    }
    return pcm;
}

} // namespace

void AudioDevice::SetDeviceName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_device = name.empty() ? std::string("default") : name;
}

std::string AudioDevice::GetDeviceName()
{
    return Device();
}

bool AudioDevice::Play(const CString& path, std::string& error)
{
    WavData data;
    if (!ReadWavFile(path, data, error)) {
        error = "The voice note cannot be played: " + error + ".";
        return false;
    }
    snd_pcm_t* pcm = OpenPcm(SND_PCM_STREAM_PLAYBACK, data.format, error);
    if (pcm == nullptr)
        return false;
    // Bits round up to whole bytes: 16-bit stereo gives 4 bytes a frame, so 10 sample bytes make 2
    // frames and the odd 2 are not played.
    const size_t frameBytes = static_cast<size_t>(data.format.channels * ((data.format.bitsPerSample + 7) / 8));
    const snd_pcm_uframes_t frames = data.samples.size() / frameBytes;
    snd_pcm_uframes_t done = 0;
    bool ok = true;
    while (done < frames) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, data.samples.data() + done * frameBytes, frames - done);
        // A successful recovery returns 0, so `done` stays put and the loop tries the same frames
        // again.
        if (n < 0)
            n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0) {
            error = "The sound device stopped while playing.";
            ok = false;
            break;
        }
        done += static_cast<snd_pcm_uframes_t>(n);
    }
    // Closing at once would cut off sound still in the buffer.
    if (ok)
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return ok;
}

bool AudioDevice::Record(const CString& path, int milliseconds, std::string& error)
{
    const WavFormat format;
    snd_pcm_t* pcm = OpenPcm(SND_PCM_STREAM_CAPTURE, format, error);
    if (pcm == nullptr)
        return false;
    // A negative length counts as 0. Multiplying before dividing keeps precision: 500 ms at 11025
    // Hz is 5512 frames.
    const snd_pcm_uframes_t frames
        = static_cast<snd_pcm_uframes_t>(milliseconds > 0 ? milliseconds : 0) * format.sampleRate / 1000;
    // One byte per frame holds only while the default format is 8-bit mono; 128 is silence in
    // unsigned 8-bit sound.
    std::vector<uint8_t> samples(frames, 128);
    snd_pcm_uframes_t done = 0;
    bool ok = true;
    while (done < frames) {
        snd_pcm_sframes_t n = snd_pcm_readi(pcm, samples.data() + done, frames - done);
        if (n < 0)
            n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0) {
            error = "The sound device stopped while recording.";
            ok = false;
            break;
        }
        done += static_cast<snd_pcm_uframes_t>(n);
    }
    snd_pcm_close(pcm);
    if (!ok)
        return false;
    if (!WriteWavFile(path, format, samples)) {
        error = "The voice note cannot be written.";
        return false;
    }
    return true;
}
