// The driver base's exchanges with the receiver: sending under the shared
// send mutex, the status poll, the connection procedure, the jobs that run
// behind the wait dialog and the raw logging bookkeeping.
#include "gnss/CGnssReceiver.h"

#include "foundation/LoadStr.h"
#include "gnss/CGPSSerial.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/PathUtil.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kPortInUse[] = "Invalid communication settings. Port may already be in use.";
const char kNoCommunication[] = "No communication with instrument. Check settings, cables and power.";
const char kModemFailed[] = "Modem initialization failed. Please try again.";

struct JobText {
    int titleId;
    const char* title;
    int stepId;
    const char* step;
    int failureId; // 0: the driver's error text (job 1) or none (job 3)
    const char* failure;
};

const JobText kJobs[6] = {
    { 26461, "Connecting Sensor", 26428, "Testing connection", 0, "" },
    { 26462, "Connecting Modem", 26463, "Configuring port", 26487, kModemFailed },
    { 26464, "Disconnecting Modem", 26465, "Closing devices", 0, "" },
    { 26466, "Modem Setup", 26463, "Configuring port", 26487, kModemFailed },
    { 26481, "NTRIP Caster", 26482, "Requesting sourcetable", 26488, "Unable to request sourcetable." },
    { 26481, "NTRIP Caster", 26483, "Selecting mountpoint", 26489, "Unable to request mountpoint." },
};

void WriteRawNote(const CString& note)
{
    if (CKestrelwickApp* app = GetApp())
        if (CRawFile* raw = app->GetRawFile())
            raw->WriteNote(note);
}

} // namespace

CString CGnssReceiver::CasterRefusalText(const std::string& answer, const char* mountpoint)
{
    const size_t at = answer.find("HTTP/1.");
    if (at == std::string::npos)
        return CString();
    const size_t end = answer.find_first_of("\r\n", at);
    const std::string status = answer.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t space = status.find(' ');
    const int code = space == std::string::npos ? 0 : std::atoi(status.c_str() + space + 1);
    CString text;
    if (code == 0 || code == 200)
        return text;
    if (code == 401)
        text = CasterRefusedLoginText();
    else if (code == 404)
        text.Format("The caster has no mountpoint \"%s\".", mountpoint != nullptr ? mountpoint : "");
    else
        text.Format("The caster refused the request: %s", status.c_str());
    return text;
}

void CGnssReceiver::ShowJobStep(const CString& text)
{
    if (CKestrelwickApp* app = GetApp())
        app->UpdateWaitDialog(text);
}

bool CGnssReceiver::IsJobCancelled()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsWaitCancelRequested();
}

// ---- sending -----------------------------------------------------------------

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
    ReplyVerdict = -1;
    // A command that could not be written to an open port (the receiver was
    // unplugged) gets no answer: nothing waits out its time-out.
    const bool written = Port->Write(command, 0, 0, static_cast<int>(n)) != 0 || Port->IsOpen() == 0;
    bool answered = written && ResponseEvent.Wait(static_cast<DWORD>(timeoutSeconds) * 1000);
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
        if (SendOnce(command, length, timeoutSeconds) == 1) {
            // The verdict of the reply that woke the sender, not of a line
            // parsed since.
            const int verdict = ReplyVerdict.load();
            result = verdict >= 0 ? verdict : ReplyState.load();
        }
        // The rest between tries gives the receiver time to reach the
        // state asked for; no answer ends it.
        if (attempt < tries && result != 0)
            DevicePause(static_cast<DWORD>(pauseMs));
    }
    SendMutex->Unlock();
    return result;
}

// ---- the connection procedure -------------------------------------------------

int CGnssReceiver::Connect()
{
    ErrorText.Empty();
    PositionWatch.Start();
    if (Port == nullptr || ProfileStore == nullptr) {
        ErrorText = "Unknown connection problem.";
        return 0;
    }
    Port->SetTracePath(ApplicationFolder() + "/TraceGPS.txt");
    Port->ClearTraceSecrets();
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
        Port->SetInactivityCheck(0);
        auto open = [&](int baud) {
            if (Port->Open(owner, profile.Port, baud, profile.DataBits, profile.StopBits, profile.Parity,
                    SerialReaderKind, SerialKeepLineControl, 0)
                == 1)
                return true;
            Port->Close();
            ErrorText = LoadStr(26490, kPortInUse);
            return false;
        };
        if (profile.Baud != 0 || profile.Port == -1) {
            if (open(profile.Baud)) {
                ShowJobStep(LoadStr(26428, "Testing connection"));
                result = Identify();
                if (result != 1)
                    ErrorText = LoadStr(65503, kNoCommunication);
            }
        } else {
            for (int baud : { 115200, 19200, 57600, 38400, 9600, 4800 }) {
                if (!open(baud))
                    break;
                CString step;
                step.Format(LoadFormatStr(26491, "Attempting connection at %d baud"), baud);
                ShowJobStep(step);
                if (Identify() == 1) {
                    // The rate found is kept, and the settings file
                    // written with it.
                    profile.Baud = baud;
                    ProfileStore->WriteBackCurrent();
                    if (CKestrelwickApp* app = GetApp())
                        app->SaveSettings();
                    result = 1;
                    break;
                }
                Port->Close();
            }
            if (result != 1 && ErrorText.IsEmpty())
                ErrorText = LoadStr(65503, kNoCommunication);
        }
        Port->SetInactivityCheck(1);
    }
    if (result == 1) {
        ShowJobStep(LoadStr(26438, "Initializing states"));
        result = Initialize();
        if (result == 1)
            StartOutput();
    }
    if (result != 1 && ErrorText.IsEmpty())
        ErrorText = "Unknown connection problem.";
    return result == 1 ? 1 : 0;
}


// ---- jobs --------------------------------------------------------------------

int CGnssReceiver::RunJob(int code)
{
    JobCode = code;
    // One job at a time: the wait dialog is modal, and a job whose dialog
    // was cancelled has ended before the next starts.
    JobThread.Join(kWaitForever);
    std::atomic<int> result { 0 };
    CKestrelwickApp* app = GetApp();
    auto work = [this, app, &result] {
        const int job = JobCode.load();
        int ok = 0;
        CString failure;
        if (job >= 2) {
            ErrorText.Empty();
            // The PINs and passwords may have been edited since the
            // connection (the NTRIP dialog): the job's commands carry the
            // new ones.
            RegisterTraceSecrets();
        }
        if (job >= 1 && job <= 6) {
            const JobText& text = kJobs[job - 1];
            switch (job) {
            case 1:
                ok = Connect();
                break;
            case 2:
            case 4:
                ok = ConfigureLink(LinkMode, LinkData, LinkLatitude, LinkLongitude, LinkHeight, LinkReferenceId);
                if (ok == 1) {
                    // The wait dialog's last texts stay a moment to be read;
                    // a job run without the application shows none.
                    ShowJobStep(LoadStr(26484, "Complete"));
                    if (app != nullptr)
                        SleepMs(1000);
                    if (LinkMode == 2) {
                        ShowJobStep(LoadStr(26485, "Data collector can be disconnected anytime."));
                        if (app != nullptr)
                            SleepMs(5000);
                    }
                } else {
                    DisconnectLink();
                }
                break;
            case 3:
                ok = DisconnectLink();
                break;
            case 5:
                ok = RequestSourceTable(SourceTableRequest);
                break;
            case 6:
                ok = SelectMountpoint(MountpointName, MountpointFormatClass, MountpointGgaFlag);
                break;
            }
            ok = ok == 1 ? 1 : 0;
            if (ok != 1)
                failure = job == 1 || !ErrorText.IsEmpty()
                    ? ErrorText
                    : (text.failureId != 0 ? LoadStr(text.failureId, text.failure) : CString());
        }
        result = ok;
        if (app != nullptr)
            app->FinishWaitDialog(ok, ok == 1 ? CString() : failure);
    };
    if (!JobThread.Start(work))
        return 0;
    int answer = 0;
    if (app != nullptr && code >= 1 && code <= 6) {
        const JobText& text = kJobs[code - 1];
        // Asking a caster for every mountpoint's details can take minutes:
        // that wait can be cancelled.
        const bool cancellable = code == 5 && SourceTableRequest == 1 && CanRetrieveMountpointDetails() == 1;
        answer = app->RunWithWaitDialog(
            LoadStr(text.titleId, text.title), LoadStr(text.stepId, text.step), cancellable);
    } else if (app != nullptr) {
        // A code without a job fails at once; its dialog has nothing to show.
        JobThread.Join(kWaitForever);
        return 0;
    }
    // The worker ends by itself; it is joined before the driver can go.
    JobThread.Join(kWaitForever);
    return app != nullptr ? (answer == 1 && result == 1 ? 1 : 0) : result.load();
}

// ---- the status poll -----------------------------------------------------------

bool CGnssReceiver::StartStatusPoll()
{
    if (PollThread.IsStarted())
        return false;
    PollStopping = false;
    PollStopEvent.Reset();
    return PollThread.Start([this] { PollLoop(); });
}

void CGnssReceiver::PollLoop()
{
    // The first pass comes one period after the commands were set, as the
    // commands of a connection are then sent and answered first.
    const double firstRate = PollRate.load();
    DWORD wait = static_cast<DWORD>(1000.0 / (firstRate > 0 ? firstRate : 1.0));
    std::vector<char> command(sizeof PollCommands[0]);
    for (;;) {
        if (PollStopEvent.Wait(wait) || PollStopping)
            return;
        const uint64_t started = TickCountMs();
        for (int i = 0; i < 8 && !PollStopping; ++i) {
            int length = 0, timeout = 2;
            {
                std::lock_guard<std::mutex> lock(PollLock);
                length = PollLengths[i];
                timeout = PollTimeout;
                if (length > 0)
                    memcpy(command.data(), PollCommands[i], sizeof PollCommands[i]);
            }
            if (length <= 0)
                continue;
            // What the replies bring the parser stores; the verdict is not used.
            SendAndWait(command.data(), length, timeout, 1, 1000);
            ++PollsSent;
        }
        const double rate = PollRate.load();
        const uint64_t period = static_cast<uint64_t>(1000.0 / (rate > 0 ? rate : 1.0));
        const uint64_t spent = TickCountMs() - started;
        wait = spent >= period ? 0 : static_cast<DWORD>(period - spent);
    }
}

void CGnssReceiver::SetPollCommands(const char* const commands[8], const int lengths[8], int timeoutSeconds)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!SendMutex->Lock(1000))
            continue;
        ReplacePollCommands(commands, lengths, timeoutSeconds);
        SendMutex->Unlock();
        return;
    }
}

void CGnssReceiver::ReplacePollCommands(const char* const commands[8], const int lengths[8], int timeoutSeconds)
{
    bool anything = false;
    {
        std::lock_guard<std::mutex> lock(PollLock);
        anything = StorePollCommands(commands, lengths, timeoutSeconds);
    }
    // Once stopped, the poll stays stopped.
    std::lock_guard<std::mutex> start(PollStartLock);
    if (anything && !PollStopping && !PollThread.IsStarted())
        StartStatusPoll();
}

bool CGnssReceiver::StorePollCommands(const char* const commands[8], const int lengths[8], int timeoutSeconds)
{
    bool anything = false;
    for (int i = 0; i < 8; ++i) {
        memset(PollCommands[i], 0, sizeof PollCommands[i]);
        int n = commands != nullptr && commands[i] != nullptr && lengths != nullptr ? lengths[i] : 0;
        if (n < 0)
            n = 0;
        // A command is kept within its place, as sending keeps it.
        if (n > static_cast<int>(sizeof PollCommands[i]) - 1)
            n = static_cast<int>(sizeof PollCommands[i]) - 1;
        if (n > 0)
            memcpy(PollCommands[i], commands[i], static_cast<size_t>(n));
        PollLengths[i] = n;
        anything = anything || n > 0;
    }
    PollTimeout = timeoutSeconds == -1 ? 2 : timeoutSeconds;
    return anything;
}

bool CGnssReceiver::LastCommandIs(const char* command)
{
    std::lock_guard<std::mutex> lock(LastCommandLock);
    return strcmp(LastCommand, command) == 0;
}

void CGnssReceiver::StopStatusPoll()
{
    {
        std::lock_guard<std::mutex> lock(PollLock);
        for (int i = 0; i < 8; ++i)
            PollLengths[i] = 0;
        PollTimeout = 0;
    }
    {
        std::lock_guard<std::mutex> start(PollStartLock);
        PollStopping = true;
    }
    if (!PollThread.IsStarted())
        return;
    // No polled command is in flight while the send mutex is held here; when
    // it cannot be had in 12 s the thread is still ended and joined, since
    // it looks at its stop between commands.
    const bool held = SendMutex->Lock(12000);
    PollStopEvent.Set();
    if (!PollThread.Join(6000))
        PollThread.Join(kWaitForever);
    if (held)
        SendMutex->Unlock();
}

// ---- raw logging -----------------------------------------------------------------

int CGnssReceiver::StartRawLogging(const char* fileName, int intervalMs)
{
    int result = StartLogging(fileName, intervalMs);
    if (result != 1) {
        LoggingState = 1;
        LogFileName.Empty();
        return result;
    }
    LoggingState = 2;
    LogFileName = fileName;
    CString note;
    note.Format("GNSS Raw Data Logging Started: File=%s,Rate=%dmSec", fileName, intervalMs);
    WriteRawNote(note);
    return result;
}

int CGnssReceiver::StopRawLogging()
{
    CString note;
    note.Format("GNSS Raw Data Logging Stopped: File=%s", LogFileName.c_str());
    WriteRawNote(note);
    LoggingState = 1;
    LogFileName.Empty();
    return StopLogging();
}

int CGnssReceiver::IsRawLogging()
{
    if (LoggingState == 0) {
        char name[100] = {};
        int answered = QueryLogFileName(name);
        name[sizeof name - 1] = 0;
        LoggingState = answered == 1 && name[0] != 0 ? 2 : 1;
    }
    return LoggingState == 2 ? 1 : 0;
}
