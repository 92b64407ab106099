#include "gnss/CGnssReceiver.h"

#include "gnss/NmeaFields.h"

#include <chrono>
#include <cstring>

CGnssReceiver::CGnssReceiver(CGnssProfileStore* store)
    : ProfileStore(store)
{
}

CGnssReceiver::~CGnssReceiver() = default;

void CGnssReceiver::Publish(int postNotice, int markAnswered)
{
    if (DataMutex.try_lock_for(std::chrono::milliseconds(100))) {
        Published.Copy(Working);
        DataMutex.unlock();
        if (postNotice == 1)
            ++Notices;
    }
    if (markAnswered == 1)
        ReplyState = 0;
}

int CGnssReceiver::GetPublishedData(CGnssData& destination)
{
    if (!DataMutex.try_lock_for(std::chrono::milliseconds(100)))
        return 0;
    destination.Copy(Published);
    DataMutex.unlock();
    return 1;
}

int CGnssReceiver::ParseGsvGsa(const char* sentence)
{
    CString name;
    if (!GetField(sentence, 1, name))
        return 0;
    if (name == "$GPGSV") {
        int inView = 0, messages = 0, number = 0;
        if (CountFields(sentence) <= 3 || !GetFieldInt(sentence, 4, inView) || !GetFieldInt(sentence, 2, messages)
            || !GetFieldInt(sentence, 3, number))
            return 0;
        if (number == 1)
            SatAccumulator.ClearEntries();
        for (int i = 0; i < 4; ++i) {
            CGnssSatellite s;
            double snr = 0;
            if (!GetFieldInt(sentence, 5 + 4 * i, s.Prn) || !GetFieldInt(sentence, 6 + 4 * i, s.Elevation)
                || !GetFieldInt(sentence, 7 + 4 * i, s.Azimuth))
                continue;
            if (GetFieldDouble(sentence, 8 + 4 * i, snr))
                s.Snr = snr;
            SatAccumulator.Add(s);
        }
        if (number != messages)
            return 0;
        for (int prn : GsaList)
            SatAccumulator.SetUsed(prn, 1);
        Working.GetSatList()->Copy(SatAccumulator, true);
        Publish(0, 1);
        return 1;
    }
    if (name == "$GPGSA") {
        GsaList.clear();
        for (int f = 4; f <= 15; ++f) {
            int prn = 0;
            if (GetFieldInt(sentence, f, prn))
                GsaList.push_back(prn);
        }
        CGnssSatList* sats = Working.GetSatList();
        GetFieldDouble(sentence, 16, sats->Pdop);
        GetFieldDouble(sentence, 17, sats->Hdop);
        GetFieldDouble(sentence, 18, sats->Vdop);
        sats->SatellitesUsed = static_cast<int>(GsaList.size());
        Publish(0, 1);
        return 1;
    }
    return 0;
}
