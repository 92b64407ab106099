/*
 * Puts a radio settings record into a known state, or copies one over another field by field, so a
 * field added to the struct needs its own line in the copy.
 */
#include "gnss/RadioRecord.h"

#include <cstring>

void InitRadioRecord(RadioRecord& record)
{
    // Relies on the record holding only plain numbers and char arrays.
    std::memset(&record, 0, sizeof record);
    record.Family = 1;
}

void CopyRadioRecord(RadioRecord& destination, const RadioRecord& source)
{
    // memcpy must not be given overlapping memory.
    if (&destination == &source)
        return;
    destination.Family = source.Family;
    destination.ChannelCount = source.ChannelCount;
    destination.CurrentChannel = source.CurrentChannel;
    // Copies all 60 slots whatever ChannelCount says, so a count of -1 does no harm.
    for (int i = 0; i < RadioRecord::kMaxChannels; ++i) {
        std::memcpy(destination.Channels[i].Name, source.Channels[i].Name, sizeof destination.Channels[i].Name);
        // A name filling all 32 bytes keeps its first 31.
        destination.Channels[i].Name[sizeof destination.Channels[i].Name - 1] = 0;
        destination.Channels[i].Frequency = source.Channels[i].Frequency;
    }
    destination.CurrentFrequency = source.CurrentFrequency;
    destination.PowerMin = source.PowerMin;
    destination.PowerMax = source.PowerMax;
    destination.Power = source.Power;
    destination.Protocol = source.Protocol;
    destination.Modulation = source.Modulation;
    destination.Scrambling = source.Scrambling;
    destination.SettingA = source.SettingA;
    destination.SettingB = source.SettingB;
    destination.BitRate = source.BitRate;
}
