#include "gnss/CGPSSerial.h"

#include "foundation/LoadStr.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cstring>

namespace {

const char kComDead[] = "COM_DEAD";

// Copies at most 7 characters of `text` (none for null) with a zero after
// them; answers how many.
int CopyShortText(char (&out)[8], const char* text)
{
    int n = 0;
    if (text != nullptr)
        while (n < 7 && text[n] != '\0') {
            out[n] = text[n];
            ++n;
        }
    out[n] = '\0';
    return n;
}
const char kOverrunBuffer[] = "COM_OVERRUN_BUFFER";

std::atomic<DWORD> g_settleMs { 500 };

} // namespace

CGPSSerial::CGPSSerial()
    : m_slots(new Slot[kSlots])
{
    for (int i = 0; i < kSlots; ++i) {
        m_slots[i].text[0] = 0;
        m_slots[i].length = -1;
        m_slots[i].generation = 0;
    }
}

CGPSSerial::~CGPSSerial()
{
    // Owners close first; a port left open is closed here so that no
    // thread runs on into a port that is gone.
    Close();
}

void CGPSSerial::SetSettleMs(DWORD ms) { g_settleMs.store(ms); }

DWORD CGPSSerial::SettleMs() { return g_settleMs.load(); }

UINT CGPSSerial::MessageId()
{
    static const UINT id = RegisterWindowMessage("CGPSSerial_Message");
    return id;
}

SerialMessageCutter::Settings CGPSSerial::CurrentSettings(char* terminators) const
{
    // The caller's buffer holds the terminators, then the line controls.
    bool checkLines = false;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        std::memcpy(terminators, m_terminators, sizeof m_terminators);
        std::memcpy(terminators + sizeof m_terminators, m_lineControls, sizeof m_lineControls);
        checkLines = m_checkLines;
    }
    SerialMessageCutter::Settings s;
    s.lineControls = checkLines ? terminators + sizeof m_terminators : nullptr;
    s.mode = m_mode.load();
    s.terminators = terminators;
    s.inactivityCheck = m_inactivityCheck.load() != 0;
    s.inactivitySeconds = m_inactivitySeconds.load();
    return s;
}

bool CGPSSerial::IsTracedMode() const
{
    int mode = m_mode.load();
    return mode == 1 || mode == 2 || mode == 32;
}

void CGPSSerial::WaitSeconds(double seconds)
{
    if (seconds <= 0)
        return;
    SleepMs(static_cast<DWORD>(seconds * 1000.0));
}

int CGPSSerial::Configure(
    bool open, int portNumber, int baudRate, int dataBits, int stopBits, int parity, int keepLineControl)
{
    if (open) {
        if (m_replaying.load() || m_port.IsOpen())
            return 4;
        if (m_port.Open(ComDevicePath(portNumber)) != SerialPort::Opened)
            return 4;
    }
    SleepMs(SettleMs());
    SerialLineSettings s;
    s.baudRate = baudRate;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.parity = parity;
    s.handshake = 0;
    int result = 1;
    if (!m_port.Configure(s, keepLineControl != 0))
        result = 8;
    else if (!keepLineControl && !m_port.Purge())
        result = 8;
    m_portNumber = portNumber;
    m_baudRate = baudRate;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    m_parity = parity;
    m_handshake = 0;
    m_trace.SetPortSettings(portNumber, baudRate, dataBits, parity, stopBits);
    SleepMs(SettleMs());
    return result;
}

int CGPSSerial::Open(DWORD ownerThreadId, int portNumber, int baudRate, int dataBits, int stopBits, int parity,
    int readerKind, int keepLineControl, int messageTag)
{
    int result = Configure(true, portNumber, baudRate, dataBits, stopBits, parity, keepLineControl);
    if (result != 1)
        return result;
    if (SerialTrace::TraceLogSetting() == 1) {
        CKestrelwickApp* app = GetApp();
        int type = app ? app->GetInstrumentType() : 0;
        CString notice = LoadStr(27087, "Communication trace enabled.");
        if (type == 4 || type == 16) {
            app->UpdateWaitDialog(notice);
            m_trace.Start(true);
            SleepMs(2000);
        } else {
            m_trace.Start(true);
            CMessageDlg box(LoadStr(21958, "Kestrelwick"));
            box.ShowContinue(notice);
        }
    }
    m_messageTag = messageTag;
    m_ownerThread = ownerThreadId;
    {
        std::lock_guard<std::mutex> lock(m_slotLock);
        for (int i = 0; i < kSlots; ++i) {
            m_slots[i].text[0] = 0;
            m_slots[i].length = -1;
        }
    }
    m_readerDiscards = m_discards.load();
    m_writeIndex = 0;
    m_stop.Reset();
    m_handOff.Reset();
    // The activity clock starts now, before the reader runs.
    m_cutter.Start(TickCountMs());
    if (readerKind == 0 || readerKind == 1) {
        bool block = readerKind == 1;
        m_reader.Start([this, block] { ReaderLoop(block); }, ThreadPriority::BelowNormal);
    }
    return 1;
}

int CGPSSerial::Reconfigure(int baudRate, int dataBits, int stopBits, int parity)
{
    if (!m_port.IsOpen())
        return 8;
    return Configure(false, m_portNumber, baudRate, dataBits, stopBits, parity, 0);
}

int CGPSSerial::Close()
{
    SetTerminators("\r");
    if (!m_port.IsOpen() && !m_replaying.load())
        return 1;
    int result = 1;
    if (m_port.IsOpen()) {
        m_stop.Set();
        m_port.Interrupt();
        if (!m_reader.Join(kCloseWaitMs)) {
            result = 0;
            // Every wait of the reader ends on the stop signal, so it ends;
            // the port is not closed under it.
            m_reader.Join(kWaitForever);
        }
        m_port.Close();
    }
    if (m_replaying.load()) {
        m_stop.Set();
        m_replay.Join(kWaitForever);
        if (m_demoFile != nullptr)
            std::fclose(m_demoFile);
        m_demoFile = nullptr;
        m_replaying.store(false);
    }
    m_trace.Close();
    m_stop.Reset();
    return result;
}

int CGPSSerial::SetFramingMode(int mode)
{
    m_mode.store(mode);
    return m_port.IsOpen() ? 1 : 0;
}

int CGPSSerial::SetTerminators(const char* text)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return CopyShortText(m_terminators, text) + 1;
}

int CGPSSerial::GetTerminators(char* buffer) const
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    int n = static_cast<int>(std::strlen(m_terminators)) + 1;
    std::memcpy(buffer, m_terminators, static_cast<size_t>(n));
    return n;
}

void CGPSSerial::SetLineControls(bool on, const char* controls)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_checkLines = on;
    CopyShortText(m_lineControls, controls);
}

void CGPSSerial::DiscardReceived()
{
    if (m_port.IsOpen())
        m_port.DropInput();
    m_discards.fetch_add(1);
}

void CGPSSerial::DropIfDiscarded(uint32_t discards)
{
    if (discards == m_readerDiscards)
        return;
    m_cutter.DropLine();
    m_readerDiscards = discards;
}

void CGPSSerial::SetBreak(int on)
{
    if (m_port.IsOpen())
        m_port.SetBreak(on == 1);
}

void CGPSSerial::SetWriteDelay(double seconds, int after)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_writeDelay = seconds;
    m_writeDelayAfter = after;
}

int CGPSSerial::Write(const char* text, double preDelay, double postDelay, int length)
{
    if (!m_port.IsOpen())
        return 0;
    const WriteDelaySetting delay = GetWriteDelay();
    if (preDelay > 0 || delay.seconds > 0)
        WaitSeconds(preDelay + delay.seconds);
    const int result = WriteNow(text, length);
    if (postDelay > 0 || (delay.seconds > 0 && delay.after))
        WaitSeconds(postDelay + delay.seconds);
    return result;
}

CGPSSerial::WriteDelaySetting CGPSSerial::GetWriteDelay() const
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return { m_writeDelay, m_writeDelayAfter == 1 };
}

int CGPSSerial::WriteNow(const char* text, int length)
{
    bool textMode = IsTracedMode();
    if (textMode && length == 0 && text != nullptr)
        length = static_cast<int>(std::strlen(text));
    int result = 0;
    if (length > 0 && text != nullptr) {
        result = m_port.Write(text, static_cast<size_t>(length)) ? 1 : 0;
        if (textMode)
            m_trace.Line("TX", text, static_cast<size_t>(length), true);
    }
    return result;
}

void CGPSSerial::RestBeforeWrite()
{
    const double delay = GetWriteDelay().seconds;
    if (m_port.IsOpen() && delay > 0)
        WaitSeconds(delay);
}

int CGPSSerial::WriteRested(const char* text, int length)
{
    if (!m_port.IsOpen())
        return 0;
    const WriteDelaySetting delay = GetWriteDelay();
    const int result = WriteNow(text, length);
    if (delay.seconds > 0 && delay.after)
        WaitSeconds(delay.seconds);
    return result;
}

int CGPSSerial::ReadMessage(char* buffer, int* length, int slot, uint32_t* generation)
{
    if (!m_port.IsOpen() && !m_replaying.load())
        return 0;
    if (slot < 0 || slot >= kSlots || buffer == nullptr)
        return 0;
    {
        // The reader may be overwriting this very slot (owner 150 behind):
        // the copy is whole, the old message or the new.
        std::lock_guard<std::mutex> lock(m_slotLock);
        Slot& s = m_slots[slot];
        if (s.length < 0)
            return 0;
        if (s.generation != m_discards.load() && std::strncmp(s.text, "COM_", 4) != 0) {
            // Received before the owner's last discard: dropped unread (the
            // port's own reports, a lost device among them, stay).
            s.text[0] = 0;
            s.length = -1;
            m_handOff.Set();
            return 0;
        }
        if (generation != nullptr)
            *generation = s.generation;
        std::memcpy(buffer, s.text, static_cast<size_t>(s.length));
        buffer[s.length] = '\0';
        if (length != nullptr)
            *length = s.length;
        s.text[0] = 0;
        s.length = -1;
    }
    m_handOff.Set();
    return 1;
}

bool CGPSSerial::HandOff(const char* text, int length, bool traceIt)
{
    int slot = m_writeIndex;
    if (length > kSlotSize - 1)
        length = kSlotSize - 1;
    {
        std::lock_guard<std::mutex> lock(m_slotLock);
        Slot& s = m_slots[slot];
        if (s.length >= 0) {
            text = kOverrunBuffer;
            length = static_cast<int>(sizeof kOverrunBuffer - 1);
        }
        std::memcpy(s.text, text, static_cast<size_t>(length));
        s.text[length] = '\0';
        s.length = length;
        s.generation = m_readerDiscards;
    }
    if (traceIt && IsTracedMode())
        m_trace.Line("RX", text, static_cast<size_t>(length), m_port.IsOpen());
    PostThreadMessage(m_ownerThread, MessageId(), static_cast<WPARAM>(slot), static_cast<LPARAM>(m_messageTag));
    m_writeIndex = slot + 1 >= kSlots ? 0 : slot + 1;
    return AwaitFreeSlot(m_writeIndex);
}

bool CGPSSerial::AwaitFreeSlot(int slot)
{
    // The owner answers every notice with ReadMessage, which sets the
    // hand-off event. The reader runs ahead of the owner through the ring
    // and waits (at most a second) only while the slot of its next message
    // is still unread: waiting for the answer to every message would cost
    // two thread switches a message, many times what reading costs, and
    // keep the owner from taking a burst in one go. An owner that has not
    // freed the slot within the second gets "COM_OVERRUN_BUFFER" there.
    const uint64_t deadline = DeadlineAfter(kHandOffWaitMs);
    for (;;) {
        m_handOff.Reset();
        {
            std::lock_guard<std::mutex> lock(m_slotLock);
            if (m_slots[slot].length < 0)
                return true;
        }
        const uint64_t now = TickCountMs();
        if (now >= deadline)
            return true;
        SyncEvent* events[2] = { &m_handOff, &m_stop };
        const int woke = WaitForAnyEvent(events, 2, static_cast<DWORD>(deadline - now));
        if (woke == 1)
            return false;
        if (woke < 0)
            return true;
    }
}

void CGPSSerial::ReaderLoop(bool blockReader)
{
    char terminators[16];
    // What waits is read in one call: a call per few bytes costs more than
    // the cutting. The block reader cuts it in pieces of kBlockRead bytes,
    // as if each had come by a read of its own.
    unsigned char buffer[4096];
    for (;;) {
        if (m_stop.TryTake())
            return;
        SerialMessageCutter::Settings s = CurrentSettings(terminators);
        if (blockReader && m_cutter.HasUnscannedBytes()) {
            SerialMessageCutter::Output out = m_cutter.BlockCycle(nullptr, 0, TickCountMs(), s);
            if (out.IsMessage() && !HandOff(out.text, out.length, true))
                return;
            continue;
        }
        int slice = RealWaitSliceMs(m_cutter.NextDeadline(blockReader, s));
        // Settings may change while the reader waits; they take effect
        // within this time even when no byte comes.
        if (slice < 0 || slice > 250)
            slice = 250;
        SerialPort::WaitResult woke = m_port.WaitReadable(slice);
        // The trace's kept lines go to the file about once a second.
        m_trace.Tick();
        if (woke == SerialPort::Interrupted)
            continue;
        // The bytes count as received when the wait saw them.
        uint64_t now = TickCountMs();
        size_t count = 0;
        bool dead = false;
        // What a read gets belongs to the discards made before it: a discard
        // that comes after the read, while its bytes are being cut, finds
        // them already taken from the device and too early for the request
        // that follows it, so their messages keep the count before it (the
        // owner drops them unread). Bytes that arrive between this count and
        // the read count as earlier too; they can only precede the request
        // that the discard goes before.
        const uint32_t discardsAtRead = m_discards.load();
        if (woke == SerialPort::Readable || woke == SerialPort::HungUp) {
            SerialPort::ReadState state = m_port.Read(buffer, sizeof buffer, &count);
            dead = state == SerialPort::Dead || (woke == SerialPort::HungUp && count == 0);
        }
        if (dead) {
            HandOff(kComDead, static_cast<int>(sizeof kComDead - 1), true);
            return;
        }
        // Settings as they are now, not as they were before the wait.
        s = CurrentSettings(terminators);
        DropIfDiscarded(discardsAtRead);
        if (blockReader) {
            if (!CutBlocks(buffer, count, now, s, terminators))
                return;
            continue;
        }
        if (count == 0) {
            SerialMessageCutter::Output out = m_cutter.ByteCycle(nullptr, now, s);
            if (out.IsMessage() && !HandOff(out.text, out.length, true))
                return;
            continue;
        }
        for (size_t i = 0; i < count; ++i) {
            SerialMessageCutter::Output out = m_cutter.ByteCycle(&buffer[i], now, s);
            if (!out.IsMessage())
                continue;
            if (!HandOff(out.text, out.length, true))
                return;
            // A setting the owner changed on a message applies to the bytes
            // after it, also those read with it.
            s = CurrentSettings(terminators);
        }
    }
}

bool CGPSSerial::CutBlocks(const unsigned char* bytes, size_t count, uint64_t now,
    SerialMessageCutter::Settings& settings, char* terminators)
{
    // Each piece of kBlockRead bytes goes through the cycles that a read of
    // that piece would have had: one with the bytes, then one more for each
    // further message they complete.
    size_t from = 0;
    do {
        const size_t n = std::min<size_t>(count - from, SerialMessageCutter::kBlockRead);
        SerialMessageCutter::Output out = m_cutter.BlockCycle(bytes + from, n, now, settings);
        from += n;
        for (;;) {
            if (out.IsMessage()) {
                if (!HandOff(out.text, out.length, true))
                    return false;
                // A setting the owner changed on a message applies to the
                // bytes after it.
                settings = CurrentSettings(terminators);
            }
            if (!m_cutter.HasUnscannedBytes())
                break;
            out = m_cutter.BlockCycle(nullptr, 0, now, settings);
        }
    } while (from < count);
    return true;
}
