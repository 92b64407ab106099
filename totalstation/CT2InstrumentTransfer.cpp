// Sending commands under the shared send mutex, the reader thread that
// hands every received line to the model family's parser, and the status
// thread that polls robotic models.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "gnss/CGPSSerial.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kSendMutexWaitMs = 2000;
// The status thread's rate: two passes a second.
constexpr double kStatusRate = 2.0;
constexpr int kBufferSize = 2000;
// A wait nobody named shows its window once it lasts this long.
constexpr uint64_t kQuietWaitMs = 1000;

// Drops the keyboard and mouse input that came during a wait, except what
// goes to the wait window; Escape anywhere presses its Cancel.
void DropInputDuringWait(CProgressWindow& window)
{
    const HWND wait = window.GetSafeHwnd();
    const UINT ranges[2][2] = { { WM_KEYFIRST, WM_KEYLAST }, { WM_MOUSEFIRST, WM_MOUSELAST } };
    MSG msg {};
    for (const auto& range : ranges) {
        while (::PeekMessage(&msg, nullptr, range[0], range[1], PM_REMOVE)) {
            if (wait == nullptr)
                continue;
            // The key itself, wherever the focus is: untranslated, a key
            // on another window would make no character.
            const bool escape = (msg.message == WM_CHAR || msg.message == WM_KEYDOWN) && msg.wParam == VK_ESCAPE;
            if (escape) {
                ::PostMessage(wait, WM_COMMAND, MAKEWPARAM(CProgressWindow::IdCancel, BN_CLICKED), 0);
                continue;
            }
            if ((msg.hwnd == wait || ::IsChild(wait, msg.hwnd)) && window.IsWindowVisible()) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
}

// Counts one holder for its life.
class ScopedCount {
public:
    explicit ScopedCount(std::atomic<int>* count) : m_count(count)
    {
        if (m_count != nullptr)
            m_count->fetch_add(1);
    }
    ~ScopedCount()
    {
        if (m_count != nullptr)
            m_count->fetch_sub(1);
    }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    std::atomic<int>* m_count;
};

} // namespace

int CT2Instrument::SendCommand(const char* text, int length, char separator, int timeout, int cancellable,
    int* cancelled, const CString& caption, const CString& message, int send)
{
    return SendOn(0, m_model.retries, text, length, separator, timeout, cancellable, cancelled, caption, message,
        send);
}

int CT2Instrument::SendCommandRc(const char* text, int length, char separator, int timeout, int cancellable,
    int* cancelled, const CString& caption, const CString& message, int send)
{
    return SendOn(1, m_model.retries, text, length, separator, timeout, cancellable, cancelled, caption, message,
        send);
}

int CT2Instrument::SendOn(int port, int attempts, const char* text, int length, char separator, int timeout,
    int cancellable, int* cancelled, const CString& caption, const CString& message, int send)
{
    if (attempts < 1)
        attempts = 1;
    const bool background = IsStatusThread();
    // Counted for the whole send, retries included: the poll does not slip
    // in between two attempts of the user's command.
    ScopedCount foreground(background ? nullptr : &m_foregroundSends);
    int result = 0;
    while (attempts >= 1 && result == 0) {
        if (background) {
            if (m_foregroundSends.load() > 0)
                break;
            if (m_sendMutex && m_sendMutex->Lock(kSendMutexWaitMs)) {
                // A user's command that began waiting meanwhile goes first.
                if (m_foregroundSends.load() > 0) {
                    m_sendMutex->Unlock();
                    break;
                }
                m_statusHoldsPort.store(true);
                result = TransferCommand(text, length, separator, timeout, cancellable, cancelled, caption, message,
                    send, port);
                // Released before the mark is cleared: a user's command
                // whose wait ends in between has either the port or the
                // mark, never neither.
                m_sendMutex->Unlock();
                m_statusHoldsPort.store(false);
            }
        } else if (LockPortForUser(kSendMutexWaitMs)) {
            result = TransferCommand(text, length, separator, timeout, cancellable, cancelled, caption, message,
                send, port);
            m_sendMutex->Unlock();
        }
        --attempts;
    }
    return result;
}

bool CT2Instrument::IsStatusThread() const
{
    const DWORD status = m_statusThreadId.load();
    return status != 0 && status == GetCurrentThreadId();
}

bool CT2Instrument::LockPortForUser(DWORD timeoutMs)
{
    if (!m_sendMutex)
        return false;
    // While this waits the status thread takes the port no more; the one
    // transfer it has in hand ends within its own time-out.
    ScopedCount waiting(&m_foregroundSends);
    for (;;) {
        const bool pollHadPort = m_statusHoldsPort.load();
        if (m_sendMutex->Lock(timeoutMs))
            return true;
        if (!pollHadPort && !m_statusHoldsPort.load())
            return false;
    }
}

int CT2Instrument::TransferCommand(const char* text, int length, char separator, int timeout, int cancellable,
    int* cancelled, const CString& caption, const CString& message, int send, int portIndex)
{
    if (text == nullptr || m_responseEvent == nullptr)
        return 0;
    CGPSSerial& port = portIndex == 1 ? *m_rcPort : *m_instrumentPort;
    const std::atomic<bool>& portDead = portIndex == 1 ? m_rcPortDead : m_portDead;
    if (timeout == 0)
        timeout = m_model.timeout;
    const int inactivityWas = m_instrumentPort->IsInactivityCheckOn();
    if (timeout > m_model.timeout)
        m_instrumentPort->SetInactivityCheck(0);

    // Texts of the transfer buffer's size and more are cut to it.
    const size_t textLength = std::min(std::strlen(text), static_cast<size_t>(kBufferSize - 1));
    int parts = 1;
    if (separator != '\0' && length != 1) {
        parts = static_cast<int>(std::count(text, text + textLength, separator));
        if (parts == 0) {
            if (textLength == 0)
                return 0;
            parts = 1;
        }
    }

    bool anyAnswered = false;
    bool allAnswered = true;
    const char* from = text;
    for (int i = 0; i < parts; ++i) {
        char part[kBufferSize];
        int partLength = 0;
        if (parts == 1) {
            // A length beyond the text sends the bytes after its end too
            // (an empty text of length 1 is one zero byte).
            size_t n = std::min(std::max(textLength, static_cast<size_t>(std::max(length, 0))),
                static_cast<size_t>(kBufferSize - 1));
            std::memcpy(part, text, n);
            part[n] = '\0';
            partLength = std::min(length, static_cast<int>(n));
        } else {
            const char* end = std::find(from, text + textLength, separator);
            size_t n = std::min(static_cast<size_t>(end - from), static_cast<size_t>(kBufferSize - 2));
            std::memcpy(part, from, n);
            part[n] = separator;
            part[n + 1] = '\0';
            from = end < text + textLength ? end + 1 : end;
        }
        // The part as the model table has it, for the resends below.
        char asTabled[kBufferSize];
        std::memcpy(asTabled, part, std::strlen(part) + 1);
        const bool pause = m_model.pauseCharacter != '\0' && part[0] == m_model.pauseCharacter;
        // Whether a late answer of the part's kind may still come, to be
        // read as this part's answer.
        const bool inDoubt = !pause && !IsStatusThread() && IsLineInDoubt(portIndex, asTabled);
        if (send == 1 && !pause) {
            // A GeoCOM request carries an id of its own, which only its
            // answer carries back.
            if (IsGeoComModel() && StampTransaction(part, sizeof part, NextTransaction()) && parts == 1)
                partLength = static_cast<int>(std::strlen(part));
            // What arrived before this request answers an earlier one, and
            // so does what arrives during the rest the instrument needs
            // before it: the rest comes before the discard.
            port.RestBeforeWrite();
            port.DiscardReceived();
        }
        {
            std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
            std::memcpy(m_lastCommand, part, std::strlen(part) + 1);
        }
        m_responseEvent->Reset();
        m_waitPort.store(portIndex);
        if (portDead.load()) {
            // Nothing answers a dead port: no write, no wait.
            std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
            m_lastCommand[0] = '\0';
            allAnswered = false;
            break;
        }

        bool answered = false;
        bool waited = true;
        bool waitCancelled = false;
        // The crew's wait window, shown from the wait for the answer through
        // the quiet that confirms it.
        CProgressWindow* window = nullptr;
        bool shown = false;
        const auto showWindow = [&](uint64_t elapsed) {
            // Reset shows the window: it comes only when the wait is long
            // enough to be shown.
            window->Reset();
            window->SetTitle(caption.IsEmpty() ? LoadStr(65500, "Total Station") : caption);
            window->SetPos(0);
            window->SetRange(0, timeout, 1);
            window->SetPos(static_cast<int>(elapsed / 1000));
            CString text = message.IsEmpty() ? CString() : message + "\r\n";
            text += LoadStr(65516, "Please wait...");
            window->SetMessage("%s", static_cast<const char*>(text));
            // What was queued before the window came is handled first; from
            // then on input goes to the window only.
            window->PumpMessages(1);
            window->Show();
            window->SetForegroundWindow();
            shown = true;
        };
        // The window's Cancel, after what the crew typed or tapped meanwhile
        // is dropped: it is not kept for the windows that open after the wait.
        const auto cancelPressed = [&] {
            DropInputDuringWait(*window);
            window->PumpMessages(1);
            return window->IsCancelled();
        };
        if (pause) {
            SleepMs(static_cast<DWORD>(std::max(m_model.pause, 0)));
            waited = false; // a pause awaits no reply
        } else {
            if (send == 1)
                port.WriteRested(part, partLength);
            const bool userWait = m_showWaitWindows == 1 && !IsStatusThread() && IsUserInterfaceThread();
            if (caption.IsEmpty() && !userWait) {
                answered = m_responseEvent->Wait(static_cast<DWORD>(timeout) * 1000u);
            } else {
                // Every wait of the crew's shows the wait window with Cancel:
                // one the caller named at once, any other once it lasts.
                window = userWait ? m_waitWindow.get() : nullptr;
                const uint64_t showAfter = caption.IsEmpty() ? kQuietWaitMs : 0;
                if (cancelled != nullptr)
                    *cancelled = 0;
                const uint64_t limit = static_cast<uint64_t>(std::max(timeout, 0)) * 1000u;
                const uint64_t start = TickCountMs();
                uint64_t nextSecond = 1000;
                for (;;) {
                    uint64_t elapsed = TickCountMs() - start;
                    if (window != nullptr && !shown && elapsed >= showAfter)
                        showWindow(elapsed);
                    if (elapsed >= limit)
                        break;
                    // The window answers its Cancel within a tenth of a
                    // second; the resends come at each whole second. A
                    // resend already due (the clock moved on since the last
                    // look) is a slice of nothing, never a slice that wraps
                    // round to a wait without end.
                    const uint64_t sliceEnd
                        = std::max(elapsed, std::min(limit, window != nullptr ? elapsed + 100 : nextSecond));
                    const bool set = m_responseEvent->Wait(static_cast<DWORD>(sliceEnd - elapsed));
                    if (shown && cancelPressed()) {
                        if (cancelled != nullptr)
                            *cancelled = 1;
                        answered = set;
                        waitCancelled = !set;
                        break;
                    }
                    if (set) {
                        answered = true;
                        break;
                    }
                    elapsed = TickCountMs() - start;
                    while (elapsed >= nextSecond && nextSecond <= limit) {
                        nextSecond += 1000;
                        if (std::strcmp(asTabled, m_model.Distance.text) == 0 && m_model.Distance.repeat == 1) {
                            port.Write(part, 0.0, 0.0, partLength);
                        } else if ((std::strcmp(asTabled, m_model.Search.text) == 0 && m_model.Search.repeat == 1)
                            || (std::strcmp(asTabled, m_model.Turn.text) == 0 && m_model.Turn.repeat == 1)) {
                            if (m_resendNow)
                                port.Write(part, 0.0, 0.0, partLength);
                            m_resendNow = !m_resendNow;
                        }
                        if (shown)
                            window->StepIt();
                    }
                }
            }
        }
        // The part stays pending while the answer is confirmed, so that the
        // request's own answer after a late one is read as its answer. The
        // crew sees this wait as the rest of the one before and can cancel
        // it: the reading then stays unconfirmed and the shot fails.
        if (waited && answered && inDoubt && !portDead.load()) {
            const uint64_t quietStart = TickCountMs();
            answered = AwaitQuietAfterAnswer(portIndex, asTabled,
                static_cast<uint64_t>(std::max(timeout, 1)) * 1000u, [&] {
                    if (window == nullptr)
                        return false;
                    if (!shown)
                        showWindow(TickCountMs() - quietStart);
                    if (!cancelPressed())
                        return false;
                    if (cancelled != nullptr)
                        *cancelled = 1;
                    return true;
                });
        }
        // However the wait ended, its window is gone with it.
        if (window != nullptr) {
            window->Hide();
            window->SetTitle("");
        }
        if (waited && !answered && !portDead.load())
            DoubtLine(portIndex, asTabled);
        {
            std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
            m_lastCommand[0] = '\0';
        }
        // The port died during the wait: what ended it was no answer.
        if (portDead.load())
            answered = false;
        // A command whose part failed keeps that part's reason: a later
        // part's answer (a turn's closing command after the turn itself
        // ran out of time) does not make the failure's message "not
        // carried out".
        if (waited && !IsStatusThread() && allAnswered)
            m_waitEnd.store(answered ? T2WaitEnd::Answered
                    : waitCancelled      ? T2WaitEnd::Cancelled
                    : portDead.load()    ? T2WaitEnd::LinkLost
                                         : T2WaitEnd::TimedOut);
        if (waited) {
            anyAnswered = anyAnswered || answered;
            allAnswered = allAnswered && answered;
        }
    }
    if (m_instrumentPort->IsInactivityCheckOn() != inactivityWas)
        m_instrumentPort->SetInactivityCheck(inactivityWas);
    // A command succeeds only when every part it waited for was answered.
    return anyAnswered && allAnswered ? 1 : 0;
}

void CT2Instrument::PostRefresh()
{
    // Called on the reader and status threads, which have no main window
    // of their own: the application's is woken, whose idle update then
    // shows the instrument's state (the lock label with each status reply).
    if (CKestrelwickApp* app = GetApp())
        app->PostToMainWindow(WM_MOVE, 0, 0);
}

void CT2Instrument::ReaderLoop()
{
    SyncEvent* stop = m_readerStop.get();
    char buffer[kBufferSize + 1];
    for (;;) {
        int woke = WaitForEventOrMessage(&stop, 1, kWaitForever);
        if (woke == 0)
            return;
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            continue;
        // Other messages are dropped: left in the queue they would end
        // every wait at once.
        if (msg.message != CGPSSerial::MessageId())
            continue;
        int port = static_cast<int>(msg.lParam);
        CGPSSerial& from = port == 1 ? *m_rcPort : *m_instrumentPort;
        int length = 0;
        uint32_t generation = 0;
        // A message received before the port's last discard is dropped here.
        if (!from.ReadMessage(buffer, &length, static_cast<int>(msg.wParam), &generation))
            continue;
        buffer[std::min(std::max(length, 0), kBufferSize)] = '\0';
        // Every line the instrument sends breaks the quiet that trusts the
        // line again after a wait ran out; the port's own reports do not.
        if (std::strncmp(buffer, "COM_DEAD", 8) != 0 && std::strncmp(buffer, "COM_INACTIVE", 12) != 0)
            m_lastHeard[port == 1 ? 1 : 0].store(TickCountMs());
        // A line that held a byte its protocol does not allow answers
        // nothing: read with the byte gone, a distance could lose digits.
        if (std::strcmp(buffer, SerialMessageCutter::kDamagedLine) == 0)
            continue;
        const bool dead = std::strncmp(buffer, "COM_DEAD", 8) == 0;
        if (port == 1 && (dead || std::strncmp(buffer, "COM_INACTIVE", 12) == 0)) {
            // The remote control's port: the instrument is still there on
            // its own port. Only a wait for the RC ends, and later RC
            // sends are skipped.
            if (dead) {
                m_rcPortDead.store(true);
                if (m_responseEvent && m_waitPort.load() == 1)
                    m_responseEvent->Set();
            }
            continue;
        }
        if (dead || std::strncmp(buffer, "COM_INACTIVE", 12) == 0) {
            if (m_connected.load() == 1) {
                m_connected.store(0);
                m_lockState.store(0);
                m_wentInactive = true;
                PostRefresh();
            }
            if (dead) {
                // The pending wait ends now and later sends are skipped. The
                // connection is marked lost first: a caller whose command
                // failed asks at once whether the line is gone.
                m_portDead.store(true);
                if (m_responseEvent)
                    m_responseEvent->Set();
            }
            continue;
        }
        if (m_connected.load() == 0 && m_wentInactive) {
            m_connected.store(1);
            PostRefresh();
        }
        // ParseResponse holds the pending command still for the whole parse.
        // A sender discards what came before its request and then sets the
        // request pending: a message read before the discard but parsed
        // after it would be taken for the new request, so whether it is
        // still current is asked under the same lock.
        std::unique_lock<std::recursive_mutex> pending(m_lastCommandLock);
        if (!from.IsCurrent(generation))
            continue;
        const int lockBefore = m_lockState.load();
        const int answered = ParseResponse(buffer, length, port);
        pending.unlock();
        // A reply that changed the lock shows at once, awaited or not.
        if (answered != 1 && m_lockState.load() != lockBefore)
            PostRefresh();
        if (answered == 1) {
            if (m_responseEvent)
                m_responseEvent->Set();
            PostRefresh();
        }
    }
}

DWORD CT2Instrument::NextStatusWait(uint64_t passStart, uint64_t now)
{
    const uint64_t period = static_cast<uint64_t>(1000.0 / kStatusRate);
    uint64_t spent = now >= passStart ? now - passStart : 0;
    return spent >= period ? 0 : static_cast<DWORD>(period - spent);
}

void CT2Instrument::StatusLoop()
{
    m_statusThreadId.store(GetCurrentThreadId());
    DWORD wait = 0;
    for (;;) {
        if (m_statusStop->Wait(wait)) {
            m_statusThreadId.store(0);
            return;
        }
        uint64_t start = TickCountMs();
        // A pass while the user's command waits for the port is skipped.
        std::unique_lock<std::mutex> pass(m_statusPassLock);
        if (m_statusPaused.load() == 0 && m_foregroundSends.load() == 0) {
            if (m_levelMode.load() == 1) {
                PollLevel();
            } else {
                PollStatus();
                if (PollTracking() == 0)
                    ReadTrackedPoint();
                if (m_joystickHorz != 0.0 || m_joystickVert != 0.0)
                    TurnBy(m_joystickHorz, m_joystickVert, 1);
            }
        }
        pass.unlock();
        m_statusPasses.fetch_add(1);
        wait = NextStatusWait(start, TickCountMs());
    }
}

void CT2Instrument::SetStatusPaused(int paused)
{
    m_statusPaused.store(paused);
    if (paused != 0 && m_statusThreadId.load() != GetCurrentThreadId()) {
        std::lock_guard<std::mutex> passEnded(m_statusPassLock);
    }
}

CString CT2Instrument::GetLastCommand() const
{
    std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
    return CString(m_lastCommand);
}

int CT2Instrument::ParseResponse(char* line, int length, int port)
{
    // The parsers pair the reply with the command part pending, which the
    // sending thread changes: it holds still while the reply is read.
    std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
    switch (m_model.code) {
    case 0x10001:
    case 0x10010:
        return ParseGeoComReply(line, length);
    case 0x10002:
        return ParseGsiReply(line, length);
    case 0x10004:
        return ParseGsi8Reply(line, length);
    case 0x10008:
        return ParseDistoReply(line, length);
    case 0x1000002:
        return ParseImpulseReply(line, length);
    case 0x40001:
        return ParseSrxReply(line, length);
    case 0x40002:
        return ParseSetReply(line, length);
    case 0x40004:
    case 0x1000001:
        return ParseAngleStream(line, length);
    case 0x4000001:
        return ParseFoifReply(line, length);
    case 0x200001:
    case 0x200002:
    case 0x200004:
    case 0x200008:
        return ParseGeodimeterReply(line, length);
    case 0x80001:
        return Parse5600RobotReply(line, length);
    case 0x80002:
        return Parse5600Reply(line, length);
    case 0x100001:
        return ParsePentaxReply(line, length);
    case 0x20001:
    case 0x20008:
        return ParseTopconRoboticReply(line, length, port);
    case 0x20002:
    case 0x20004:
        return ParseTopconReply(line, length);
    case 0x2000001:
        return ParseSouthReply(line, length);
    case 0x400001:
    case 0x400002:
        return ParseNikonReply(line, length);
    case 0x800001:
    case 0x800002:
        return ParseEltaReply(line, length);
    default:
        return 0;
    }
}
