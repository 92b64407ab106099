// Construction, model selection, and connecting and disconnecting the
// instrument.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "gnss/CGPSSerial.h"
#include "measure/CObsToolbar.h"
#include "platform/base/PathUtil.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2CfgMiscDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2LevelDlg.h"
#include "ui/ProgressWindow.h"

#include <cmath>
#include <cstring>

namespace {

// Disconnect's waits.
constexpr DWORD kStatusThreadWaitMs = 6000;
// Both limits cover only Disconnect's first wait on each thread. CloseHandles then joins without a
// limit, so a thread that overruns delays the disconnect and is not left behind.
constexpr DWORD kReaderThreadWaitMs = 3000;

void ShowConnectionError(int id, const char* text, const char* helpTopic)
{
    CMessageDlg box(LoadStr(65500, "Total Station"));
    if (helpTopic != nullptr)
        box.SetHelpTopic(helpTopic);
    box.ShowContinue(LoadStr(id, text));
}

// Steps the progress window and lets it pump; 0 when it was cancelled.
int StepProgress(CProgressWindow& progress)
{
    // The pump comes before the question: a click on Cancel waits in the message queue and would
    // go unseen if IsCancelled were asked first.
    progress.StepIt();
    progress.PumpMessages();
    return progress.IsCancelled() ? 0 : 1;
}

} // namespace

void T2ReaderThread(CT2Instrument* instrument) { instrument->ReaderLoop(); }
void T2StatusThread(CT2Instrument* instrument) { instrument->StatusLoop(); }

// Both ports are made here but opened only in Connect, so Disconnect can close them without a null
// check even when nothing was ever opened.
CT2Instrument::CT2Instrument()
    : m_instrumentPort(std::make_unique<CGPSSerial>())
    , m_rcPort(std::make_unique<CGPSSerial>())
    , m_trackMutex(NamedMutex::Open("MutexForTrackData"))
{
    cogo_point_init(&m_trackedPoint);
    cogo_point_init(&m_lastObservedPoint);
    m_model = T2ModelTable()[0];
    ResetProfileDefaults();
}

CT2Instrument::~CT2Instrument()
{
    // The application disconnects before exit; threads still running here
    // are stopped so that none outlives the object.
    if (m_readerThread || m_statusThread)
        Disconnect();
    FreeProfiles();
}

// Returns 1 when the model was set and 0 for a code that is not in the table. An unknown code
// leaves the connection, the model and the profile as they were, because the connection ends only
// after a match. After a change of model the caller has to connect again.
int CT2Instrument::SelectModel(uint32_t code, int withDefaults)
{
    // The reader and status threads work from the model: a connection to
    // the instrument of the old model ends before the model changes under
    // them.
    auto endConnection = [this] {
        if (m_readerThread || m_statusThread)
            Disconnect();
    };
    // Instrument type 3 is the demo: it ignores the code and takes the first table entry. The
    // profile keeps its MakeAndModel, so the real instrument's choice is not overwritten.
    if (GetAppInstrumentType() == 3) {
        endConnection();
        m_modelIndex = 0;
        m_model = T2ModelTable()[0];
        return 1;
    }
    for (int i = 0; i < kT2ModelCount; ++i) {
        if (T2ModelTable()[i].code != code)
            continue;
        endConnection();
        m_modelIndex = i;
        m_model = T2ModelTable()[i];
        m_currentProfile.MakeAndModel = static_cast<int>(code);
        // Only the value 1 resets the EDM mode, guide light level and search mode; otherwise the
        // profile keeps what the crew chose. The search mode also reaches the RC line: code
        // 0x20001 gets 4096, for which Connect opens the RC port at 9600 baud.
        if (withDefaults == 1) {
            m_currentProfile.EDMMode = 0;
            m_currentProfile.EGLLevel = 3;
            int search = 0;
            if (code == 0x10001)
                search = 64;
            else if (code == 0x10002 || code == 0x20008 || code == 0x80001)
                search = 32;
            else if (code == 0x20001)
                search = 4096;
            else if (code == 0x40001)
                search = 2048;
            m_currentProfile.Search.SearchMode = search;
        }
        return 1;
    }
    return 0;
}

CString CT2Instrument::GetModelName(uint32_t code)
{
    for (int i = 0; i < kT2ModelCount; ++i)
        if (T2ModelTable()[i].code == code)
            return CString(T2ModelTable()[i].name);
    return CString();
}

// Takes the make's bit alone, not a whole model code: 0x20000 gives "Topcon", while 0x20001
// matches no entry and gives an empty string.
CString CT2Instrument::GetMakeName(uint32_t makeBit)
{
    static const struct {
        uint32_t bit;
        int id;
        const char* name;
    } makes[] = { { 0x10000, 25525, "Leica" }, { 0x20000, 25530, "Topcon" }, { 0x40000, 25528, "Sokkia" },
        { 0x80000, 25531, "Trimble" }, { 0x100000, 25527, "Pentax" }, { 0x200000, 25524, "Geodimeter" },
        { 0x400000, 25526, "Nikon" }, { 0x800000, 25532, "Zeiss" }, { 0x1000000, 25540, "Laser Technology" },
        { 0x2000000, 25529, "South" }, { 0x4000000, 25545, "FOIF" } };
    for (const auto& make : makes)
        if (make.bit == makeBit)
            return LoadStr(make.id, make.name);
    return CString();
}

// Finds the smallest code above the given one within the same make, that is, with equal upper 16
// bits, so the table need not be sorted. 0x20001 can lead to 0x20008 but not to 0x40001. When the
// make has no higher code the result is 0xFFFFFFFF, which a caller stepping through the models
// must test for.
uint32_t CT2Instrument::GetNextModelCode(uint32_t code)
{
    uint32_t next = 0xFFFFFFFFu;
    for (int i = 0; i < kT2ModelCount; ++i) {
        uint32_t candidate = T2ModelTable()[i].code;
        if ((candidate & 0xFFFF0000u) == (code & 0xFFFF0000u) && candidate > code && candidate < next)
            next = candidate;
    }
    return next;
}

void CT2Instrument::GetRadioSettings(int* connection, int* channel, int* station, int* remote) const
{
    const T2RadioSettings& radio = m_currentProfile.Radio;
    // A caller passes null for each setting it does not want.
    if (connection)
        *connection = radio.RadioConnection;
    if (channel)
        *channel = radio.RadioChannel;
    if (station)
        *station = radio.RadioAddressStation;
    if (remote)
        *remote = radio.RadioAddressRemote;
}

// The RC port counts as separate when its number is not 0 and differs from the instrument's,
// except that two ports of -1 also count as separate. Ports 3 and 4 give 1, 3 and 3 give 0, 3 and
// 0 give 0, -1 and -1 give 1. Models other than 0x20001 always give 0.
int CT2Instrument::UsesRcPort(const T2Profile& profile)
{
    const int port1 = profile.Ports[0].port;
    const int port2 = profile.Ports[1].port;
    return profile.MakeAndModel == 0x20001 && port2 != 0 && (port2 != port1 || (port1 == -1 && port2 == -1)) ? 1 : 0;
}

// Overwrites the first occurrence in place, and only with a text of equal length, so the command's
// length and its terminator stay where they are. A two-character pattern with a one-character
// replacement leaves the buffer unchanged. The search ends at the first zero byte.
void CT2Instrument::ReplaceInCommand(char* buffer, const char* pattern, const char* replacement)
{
    if (buffer == nullptr || pattern == nullptr || replacement == nullptr)
        return;
    size_t length = std::strlen(pattern);
    if (length == 0 || length != std::strlen(replacement))
        return;
    if (char* at = std::strstr(buffer, pattern))
        std::memcpy(at, replacement, length);
}

// Returns 1 when connected and 0 on failure, on cancel or when a connection already exists. Once
// the reader thread is started a failure must not return early: it sets result to 0, the later
// steps skip themselves, and the single Disconnect near the end takes down whatever was built.
int CT2Instrument::Connect()
{
    // A second connect leaves the live connection alone.
    if (m_readerThread || m_readerStop || m_statusThread || m_statusStop)
        return 0;

    m_connected.store(0);
    m_connectState = 0;
    m_wentInactive = false;
    m_portDead.store(false);
    m_rcPortDead.store(false);
    ClearLineDoubt();
    // Copied afresh from the table, so anything changed in the working copy during an earlier
    // connection is dropped.
    m_model = T2ModelTable()[m_modelIndex];
    // The target heights the crew set last are the profile's: they come
    // back with every connection (a reopened project, a new start), so that
    // no shot is stored with a prism height of 0 by mistake. A height the
    // profile never had keeps the one in use.
    const double profileHeights[3]
        = { m_currentProfile.TargetHeightIR, m_currentProfile.TargetHeightRL, m_currentProfile.TargetHeightTemp };
    // Kinds 1, 2 and 3 are the IR, reflectorless and temporary heights, in the order of the array
    // above.
    for (int kind = 1; kind <= 3; ++kind)
        if (cogo_is_valid(profileHeights[kind - 1]) && std::isfinite(profileHeights[kind - 1]))
            SetObservation(profileHeights[kind - 1], kind);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->GetObsToolbar()->SetLayout(1);
    // The demo needs no port, event or thread. As none is made, the guard at the top does not
    // refuse a repeated connect here.
    if (GetAppInstrumentType() == 3) {
        m_connected.store(1);
        return 1;
    }

    if (!m_waitWindow) {
        m_waitWindow = std::make_unique<CProgressWindow>(nullptr, "", 0, 1);
        m_waitWindow->Hide();
    }
    CProgressWindow progress(AfxGetMainWnd(), LoadStr(65515, "Connecting Instrument"), 0, 1);
    progress.SetRange(0, 4, 1);
    progress.Show();

    int result = 1;
    m_sendMutex = NamedMutex::Open("MutexForSendingData");
    m_responseEvent = std::make_unique<SyncEvent>(false, false);
    m_readerStop = std::make_unique<SyncEvent>(false, false);
    m_readerThread = std::make_unique<SyncThread>();
    {
        // The ports post to the reader's queue, so it must exist before
        // they open.
        SyncEvent queueReady(true, false);
        // The thread uses queueReady by reference from this stack frame, so the wait below must
        // stay: without it the block could end while the thread still needs the event, and the
        // ports could open before the queue exists. If the start failed nobody would set the
        // event, hence no wait in that case.
        bool started = m_readerThread->Start([this, &queueReady] {
            EnsureThreadQueue();
            queueReady.Set();
            T2ReaderThread(this);
        });
        if (started) {
            queueReady.Wait(kWaitForever);
            m_readerThreadId = m_readerThread->GetThreadId();
        } else {
            result = 0;
        }
    }

    m_instrumentPort->SetTracePath(ApplicationFolder() + "/TraceTS.txt");
    // The Bluetooth PIN never reaches the communication trace.
    m_instrumentPort->ClearTraceSecrets();
    if (m_currentProfile.Ports[0].BluetoothPIN[0] != '\0')
        m_instrumentPort->AddTraceSecret(m_currentProfile.Ports[0].BluetoothPIN);

    const T2PortSettings& port1 = m_currentProfile.Ports[0];
    const T2PortSettings& port2 = m_currentProfile.Ports[1];
    m_instrumentPort->SetFramingMode(m_model.framingMode);
    // The model's rest before each write is a pause the instrument needs,
    // which no answer ends (on both ports).
    const double writeDelay = DevicePauseMs(m_model.writeDelay) / 1000.0;
    // DevicePauseMs gives milliseconds and the port is handed seconds, so a pause of 50 ms arrives
    // as 0.05.
    m_instrumentPort->SetWriteDelay(writeDelay, 0);
    m_instrumentPort->SetTerminators(m_model.terminators);
    m_instrumentPort->SetLineControls(true, LineControls(m_model.code));
    // Two seconds beyond the model's own time-out, so that an instrument using its full time is
    // not taken for inactive: a time-out of 5 gives 7.
    m_instrumentPort->SetInactivitySeconds(m_model.timeout + 2);
    // The inactivity check stays off during the connection tests. It is switched on at the end,
    // and only for models with a status poll, whose regular requests make silence meaningful.
    m_instrumentPort->SetInactivityCheck(0);
    if (result == 1 && m_instrumentPort->Open(m_readerThreadId, port1.port, port1.baud, port1.dataBits, port1.stopBits,
            port1.parity, 0, 0, 0)
        != 1) {
        m_instrumentPort->Close();
        result = 0;
        ShowConnectionError(65501, "Invalid communication settings for instrument. Port may already be in use.",
            nullptr);
    }
    // The step is taken after a failure too. A cancel follows the same way out as an error, only
    // without an error box.
    if (StepProgress(progress) == 0)
        result = 0;

    if (result == 1) {
        progress.SetMessage("%s", static_cast<const char*>(LoadStr(65400, "Testing communication")));
        if (TestCommunication() != 1) {
            result = 0;
            ShowConnectionError(65503, "No communication with instrument. Check settings, cables and power.",
                "no_communication.htm");
        }
        if (StepProgress(progress) == 0)
            result = 0;
    }

    if (result == 1 && UsesRcPort(m_currentProfile)) {
        progress.SetMessage("%s", static_cast<const char*>(LoadStr(65363, "Testing RC communication")));
        int baud = port2.baud, dataBits = port2.dataBits, stopBits = port2.stopBits, parity = port2.parity;
        int framing = m_model.framingMode;
        // Search modes 1024 and 4096 fix the line settings and the framing, whatever the profile
        // says: a profile with 38400 baud still opens at 4800 under 1024 and at 9600 under 4096.
        // In the other modes the profile's second port and the model's framing apply.
        if (m_currentProfile.Search.SearchMode == 1024) {
            baud = 4800, dataBits = 8, stopBits = 1, parity = 0, framing = 2;
        } else if (m_currentProfile.Search.SearchMode == 4096) {
            baud = 9600, dataBits = 8, stopBits = 1, parity = 0, framing = 2;
        }
        m_rcPort->SetFramingMode(framing);
        m_rcPort->SetWriteDelay(writeDelay, 0);
        m_rcPort->SetTerminators(m_model.terminators);
        m_rcPort->SetLineControls(true, LineControls(m_model.code));
        m_rcPort->SetInactivitySeconds(m_model.timeout + 2);
        m_rcPort->SetInactivityCheck(0);
        // This port posts to the same reader thread as the instrument port; the last argument is 1
        // here and 0 there.
        if (m_rcPort->Open(m_readerThreadId, port2.port, baud, dataBits, stopBits, parity, 0, 0, 1) != 1) {
            m_rcPort->Close();
            result = 0;
            ShowConnectionError(64913, "Invalid communication settings for RC port. Port may already be in use.",
                nullptr);
        }
        StepProgress(progress);
        if (result == 1 && TestRcCommunication() != 1) {
            result = 0;
            ShowConnectionError(65007, "No communication with RC device. Check settings, cables and power.",
                "no_communication.htm");
        }
        if (StepProgress(progress) == 0)
            result = 0;
    }

    if (result == 1) {
        // Set before the initializing, not after it. A cancel at the next step still takes it
        // back, because result 0 ends in Disconnect, which stores 0.
        m_connected.store(1);
        progress.SetMessage("%s", static_cast<const char*>(LoadStr(65380, "Initializing states")));
        InitializeInstrument();
        InitializeRc();
        if (CMainFrame* frame = GetAppMainFrame())
            frame->GetInstrumentToolbar()->Reset();
        if (StepProgress(progress) == 0)
            result = 0;
    }

    // Only a model with something to poll, or a motorised one, gets a status thread. It starts
    // after the tests and the initializing, so its polls do not compete with them for the line.
    if (result == 1
        && (m_model.StatusPoll.length != 0 || m_model.TiltRead.length != 0 || m_model.TrackedPointRead.length != 0
            || m_model.motorised == 1)) {
        m_statusStop = std::make_unique<SyncEvent>(false, false);
        m_statusThread = std::make_unique<SyncThread>();
        m_statusThread->Start([this] { T2StatusThread(this); });
        if (m_model.StatusPoll.length != 0)
            m_instrumentPort->SetInactivityCheck(1);
    }

    progress.Hide();
    if (result == 0) {
        Disconnect();
        return 0;
    }

    if (HasTiltRead()) {
        CT2LevelDlg level(AfxGetMainWnd());
        // The dialog lives on this stack frame, so the pointer has to be withdrawn as soon as
        // DoModal returns; left in place it would point to a destroyed object.
        SetLevelDialog(&level);
        level.DoModal();
        SetLevelDialog(nullptr);
    } else if (CanLevel()) {
        SetLevelMode(3);
    }
    return result;
}

// The order matters. The shutdown commands need open ports and a running reader, the status thread
// uses the ports and so ends before they close, and the reader ends last because the ports post to
// its queue. The null checks let Connect call this after getting only part of the way.
void CT2Instrument::Disconnect()
{
    SendShutdown();

    if (m_statusThread) {
        // Asked to stop, the status thread finishes the pass under way and
        // begins no other; its transfers end normally (at once on a dead
        // port). The send mutex is not held here: a pass waiting for it
        // would otherwise wait out its retries before the thread could end.
        m_statusStop->Set();
        m_statusThread->Join(kStatusThreadWaitMs);
    }

    m_instrumentPort->Close();
    m_rcPort->Close();

    if (m_readerThread) {
        m_readerStop->Set();
        m_readerThread->Join(kReaderThreadWaitMs);
    }
    CloseHandles();
    m_connected.store(0);
    m_lockState.store(0);
}

// Signals and joins again, this time without a limit, so it may block until a transfer has run
// out. Without threads it only releases what is there.
void CT2Instrument::CloseHandles()
{
    // No thread runs on past its handle: the threads end on their stop
    // events (the status thread's sends end at their time-outs).
    if (m_statusThread) {
        m_statusStop->Set();
        m_statusThread->Join(kWaitForever);
    }
    if (m_readerThread) {
        m_readerStop->Set();
        m_readerThread->Join(kWaitForever);
    }
    // Released only after both joins, since a running thread may still use the events and the send
    // mutex. The empty handles are also what lets the next Connect past its guard.
    m_readerThread.reset();
    m_readerStop.reset();
    m_readerThreadId = 0;
    m_statusThread.reset();
    m_statusStop.reset();
    m_responseEvent.reset();
    m_sendMutex.reset();
}
