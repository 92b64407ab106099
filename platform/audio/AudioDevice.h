// Playback and recording of PCM WAV files through ALSA. Where the machine
// has no sound device the operations answer false with a message that says
// so; nothing is played or recorded then.
//
// Both run to completion on the calling thread (a voice note lasts
// seconds).
#pragma once

#include "platform/base/CString.h"

#include <string>

class AudioDevice {
public:
    // The ALSA device used ("default" unless set; "null" plays to nowhere,
    // which the tests use).
    static void SetDeviceName(const std::string& name);
    static std::string GetDeviceName();

    // Plays the file. False with the reason in `error` when the file is not
    // a PCM WAV file or no sound device can be opened.
    static bool Play(const CString& path, std::string& error);
    // Records `milliseconds` of sound into the file (mono, 11025 Hz,
    // 8 bits), written in one step. False with the reason when no capture
    // device can be opened or the file cannot be written; the file is then
    // not made.
    static bool Record(const CString& path, int milliseconds, std::string& error);
};
