#include "gnss/CGnssReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "shell/KestrelwickApp.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinLayer.h"

#include "platform/base/PathUtil.h"

#include <chrono>
#include <cstring>
#include <thread>

CGnssReceiver::CGnssReceiver(CGnssProfileStore* store)
    : ProfileStore(store)
    , SendMutex(NamedMutex::Open("MutexForSendingData"))
{
}

namespace {

void ShowStep(const CString& text)
{
    if (CKestrelwickApp* app = GetApp())
        app->UpdateWaitDialog(text);
}

const char kPortInUse[] = "Invalid communication settings. Port may already be in use.";
const char kNoCommunication[] = "No communication with instrument. Check settings, cables and power.";

} // namespace

int CGnssReceiver::SendOnce(const char* command, int length, int timeoutSeconds)
{
    if (Port == nullptr)
        return 0;
    int inactivity = Port->IsInactivityCheckOn();
    bool quietened = timeoutSeconds > Port->GetInactivitySeconds();
    if (quietened)
        Port->SetInactivityCheck(0);
    size_t n = length > 0 ? static_cast<size_t>(length) : strlen(command);
    {
        // Commands are kept to the buffer, whatever their length.
        std::lock_guard<std::mutex> lock(LastCommandLock);
        memset(LastCommand, 0, sizeof LastCommand);
        memcpy(LastCommand, command, n < sizeof LastCommand - 1 ? n : sizeof LastCommand - 1);
    }
    ResponseEvent.Reset();
    Port->Write(command, 0, 0, static_cast<int>(n));
    bool answered = ResponseEvent.Wait(static_cast<DWORD>(timeoutSeconds) * 1000);
    {
        std::lock_guard<std::mutex> lock(LastCommandLock);
        memset(LastCommand, 0, sizeof LastCommand);
    }
    if (quietened)
        Port->SetInactivityCheck(inactivity);
    return answered ? 1 : 0;
}

int CGnssReceiver::SendAndWait(const char* command, int length, int timeoutSeconds, int tries, int pauseMs)
{
    if (timeoutSeconds == -1)
        timeoutSeconds = DefaultTimeout;
    int result = 2;
    if (!SendMutex->Lock(2000))
        return 2;
    for (int attempt = 1; attempt <= tries && result != 0; ++attempt) {
        if (SendOnce(command, length, timeoutSeconds) == 1)
            result = ReplyState;
        if (attempt < tries && result != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    SendMutex->Unlock();
    return result;
}

void CGnssReceiver::EncodeBase64(const char* input, char* output, size_t capacity)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (capacity == 0)
        return;
    output[0] = 0;
    size_t n = strlen(input), out = 0;
    for (size_t i = 0; i < n; i += 3) {
        if (out + 4 >= capacity)
            break;
        unsigned a = static_cast<unsigned char>(input[i]);
        unsigned b = i + 1 < n ? static_cast<unsigned char>(input[i + 1]) : 0;
        unsigned c = i + 2 < n ? static_cast<unsigned char>(input[i + 2]) : 0;
        unsigned v = (a << 16) | (b << 8) | c;
        output[out++] = kAlphabet[(v >> 18) & 63];
        output[out++] = kAlphabet[(v >> 12) & 63];
        output[out++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        output[out++] = i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    output[out] = 0;
}

void CGnssReceiver::RegisterTraceSecrets()
{
    if (Port == nullptr || ProfileStore == nullptr)
        return;
    const GnssProfile& p = ProfileStore->GetProfile();
    Port->ClearTraceSecrets();
    for (const char* secret : { p.BluetoothPIN, p.GSMPIN, p.InternetPassword, p.NTRIPPassword })
        if (*secret)
            Port->AddTraceSecret(secret);
    if (*p.NTRIPPassword) {
        CString credentials;
        credentials.Format("%s:%s", p.NTRIPUsername, p.NTRIPPassword);
        char encoded[200];
        EncodeBase64(credentials, encoded, sizeof encoded);
        Port->AddTraceSecret(encoded);
    }
}

int CGnssReceiver::Connect()
{
    ErrorText.Empty();
    if (Port == nullptr || ProfileStore == nullptr) {
        ErrorText = "Unknown connection problem.";
        return 0;
    }
    Port->SetTracePath(ApplicationFolder() + "/TraceGPS.txt");
    RegisterTraceSecrets();
    GnssProfile& profile = ProfileStore->GetProfile();
    DWORD owner = GetMonitorThreadId();
    int result = 0;
    if (profile.GNSSMode == kGnssDemo) {
        if (!Port->OpenDemo(owner, ApplicationFolder() + "/DemoNMEA.txt", 0)) {
            ErrorText = "Unable to start GPS demo.";
            return 0;
        }
        result = 1;
    } else {
        int inactivity = Port->IsInactivityCheckOn();
        Port->SetInactivityCheck(0);
        auto open = [&](int baud) {
            if (Port->Open(owner, profile.Port, baud, profile.DataBits, profile.StopBits, profile.Parity,
                    SerialReaderKind, SerialKeepLineControl, 0)
                == 1)
                return true;
            Port->Close();
            ErrorText = kPortInUse;
            return false;
        };
        if (profile.Baud != 0 || profile.Port == -1) {
            if (open(profile.Baud)) {
                ShowStep("Testing connection");
                result = Identify();
                if (result != 1)
                    ErrorText = kNoCommunication;
            }
        } else {
            for (int baud : { 115200, 19200, 57600, 38400, 9600, 4800 }) {
                if (!open(baud))
                    break;
                CString step;
                step.Format("Attempting connection at %d baud", baud);
                ShowStep(step);
                if (Identify() == 1) {
                    // The rate found is kept; the settings writer saves it
                    // with the profiles.
                    profile.Baud = baud;
                    ProfileStore->WriteBackCurrent();
                    result = 1;
                    break;
                }
                Port->Close();
            }
            if (result != 1 && ErrorText.IsEmpty())
                ErrorText = kNoCommunication;
        }
        Port->SetInactivityCheck(inactivity);
    }
    if (result == 1) {
        ShowStep("Initializing states");
        result = Initialize();
        if (result == 1)
            StartOutput();
    }
    if (result != 1 && ErrorText.IsEmpty())
        ErrorText = "Unknown connection problem.";
    return result == 1 ? 1 : 0;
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
        if (postNotice == 1) {
            ++Notices;
            if (DWORD thread = ControllerThreadId.load())
                PostThreadMessage(thread, RegisterWindowMessage("G2_Message"), 0, 0);
        }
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
