#include "gnss/CGnssReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinLayer.h"

#include <chrono>
#include <cstring>

CGnssReceiver::CGnssReceiver(CGnssProfileStore* store)
    : ProfileStore(store)
{
}

CGnssReceiver::~CGnssReceiver()
{
    StopMonitor();
}

bool CGnssReceiver::StartMonitor()
{
    if (MonitorThread.IsStarted())
        return false;
    MonitorStop = false;
    MonitorReady.Reset();
    if (!MonitorThread.Start([this] { MonitorLoop(); }))
        return false;
    // The port may post as soon as it is opened: the queue must exist.
    MonitorReady.Wait(0xFFFFFFFF);
    return true;
}

void CGnssReceiver::StopMonitor()
{
    if (!MonitorThread.IsStarted())
        return;
    MonitorStop = true;
    WakeThreadQueue(MonitorThread.GetThreadId());
    if (!MonitorThread.Join(12000))
        MonitorThread.Join(0xFFFFFFFF); // never delete a driver under its thread
}

void CGnssReceiver::MonitorLoop()
{
    EnsureThreadQueue();
    MonitorReady.Set();
    std::vector<char> text(CGPSSerial::kSlotSize + 1);
    for (;;) {
        int woke = WaitThreadQueue(1000, [this] { return MonitorStop.load(); });
        if (woke == 2 || MonitorStop)
            return;
        MSG msg;
        while (!MonitorStop
            && PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_REMOVE)) {
            int length = 0;
            if (Port == nullptr || !Port->ReadMessage(text.data(), &length, static_cast<int>(msg.wParam)))
                continue;
            HandleMessage(text.data(), length);
        }
    }
}

void CGnssReceiver::HandleMessage(const char* text, int length)
{
    // A silent port and a lost device both mean the receiver is gone until
    // data comes again; after a lost device no inactivity report follows.
    if (strncmp(text, "COM_INACTIVE", 12) == 0 || strcmp(text, "COM_DEAD") == 0) {
        LinkAlive = 0;
        return;
    }
    LinkAlive = 1;
    ReplyState = 2;
    if (ReceiverMode == 1 && ParseMessage(text, length) == 1)
        ResponseEvent.Set();
}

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
