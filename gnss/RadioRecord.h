// The settings of the radio modem that carries the correction link, as the
// driver reads them from the radio and writes them back. Callers keep
// records of their own and exchange them with the driver.
#pragma once

struct RadioChannel {
    char Name[32];
    double Frequency; // Hz
};

struct RadioRecord {
    static constexpr int kMaxChannels = 60;
    int Family; // radio family code of the last read or write
    int ChannelCount; // -1 while the current frequency is being read
    int CurrentChannel; // index into Channels; -1 none
    RadioChannel Channels[kMaxChannels];
    double CurrentFrequency; // Hz
    int PowerMin; // mW
    int PowerMax;
    int Power;
    int Protocol;
    int Modulation;
    int Scrambling;
    int SettingA; // two further radio settings (squelch, repeater)
    int SettingB;
    int BitRate; // data rate, bits per second
};

// Family 1, every count, index, power and frequency 0, no channel names.
void InitRadioRecord(RadioRecord& record);
// Every field, the channel names and frequencies one by one.
void CopyRadioRecord(RadioRecord& destination, const RadioRecord& source);
