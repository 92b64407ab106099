// CGPSSerial: the program's one serial-port layer. The GNSS controller owns
// one port for the receiver, the total station two. A port opens "COMn"
// with the owner's line settings and runs a reader thread that cuts the
// received bytes into messages by a framing mode (SerialMessageCutter) and
// hands each one to the owner thread through a ring of 150 slots and the
// thread message "CGPSSerial_Message" (wParam the slot, lParam the owner's
// tag); the owner answers each with ReadMessage. The port writes commands
// with configurable delays, keeps an optional communication trace, and in
// GNSS demo mode replays a recorded NMEA file paced by its ZDA sentences.
//
// Threads never outlive the port: the reader wakes from its wait on this
// port's stop signal and Close joins it; the destructor closes a port
// still open.
#pragma once

#include "gnss/SerialMessageCutter.h"
#include "gnss/SerialTrace.h"
#include "platform/serial/SerialPort.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/WinLayer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

class CGPSSerial : public CWnd {
public:
    static constexpr int kSlots = 150;
    static constexpr int kSlotSize = 2000;
    // The reader waits this long for the owner to free the slot of its next
    // message.
    static constexpr DWORD kHandOffWaitMs = 1000;
    // Close waits this long for the reader.
    static constexpr DWORD kCloseWaitMs = 6000;

    CGPSSerial();
    ~CGPSSerial() override;

    // The registered thread message "CGPSSerial_Message".
    static UINT MessageId();

    // Opening a port and changing its line settings leave the line this
    // long (on the sync clock) before and again after the settings are
    // applied: adapters lose what is sent while they settle. 500 ms unless
    // set; tests on a pseudo-terminal, which has nothing to settle, set 0.
    static void SetSettleMs(DWORD ms);
    static DWORD SettleMs();

    // 1 open and reading; 4 the port cannot be opened (missing, in use,
    // already open, or a replay runs); 8 the line cannot be configured (the
    // port stays open with no reader: the owner closes it).
    int Open(DWORD ownerThreadId, int portNumber, int baudRate, int dataBits, int stopBits, int parity,
        int readerKind, int keepLineControl, int messageTag);
    // 1 when the replay of `path` started; 0 when a port or a replay is open
    // or the file cannot be read.
    int OpenDemo(DWORD ownerThreadId, const CString& path, int messageTag);
    // 1; 0 when the reader did not end within 6 s (everything is closed all
    // the same).
    int Close();
    int IsOpen() const { return m_port.IsOpen() ? 1 : 0; }
    int Reconfigure(int baudRate, int dataBits, int stopBits, int parity);

    int SetFramingMode(int mode);
    int GetFramingMode() const { return m_mode.load(); }
    // Keeps at most 7 characters; answers the bytes copied with the zero.
    int SetTerminators(const char* text);
    int GetTerminators(char* buffer) const;
    void SetBreak(int on);

    // Writes `length` bytes of `text` (in modes 1, 2 and 32, 0 stands for
    // the text's own length) after pre + write delay seconds, then waits
    // post (+ write delay with the after flag) seconds. Nonzero when the
    // bytes were written. The caller's text is never changed.
    int Write(const char* text, double preDelay, double postDelay, int length);
    // A request paired with its answer by order is sent in three steps: the
    // write delay (the rest the device needs) is waited first, then what
    // came before is discarded (DiscardReceived), then the request is
    // written at once, so that nothing arriving during the rest can be taken
    // for its answer. RestBeforeWrite waits the delay; WriteRested writes
    // `length` bytes of `text` without it (and without the after flag's
    // wait, which belongs to the rested write). Nonzero when written.
    void RestBeforeWrite();
    int WriteRested(const char* text, int length);
    // Copies slot `slot` out (with a zero after it; `buffer` holds 2000
    // bytes) and frees it. 0 when no port or replay is open or the slot is
    // free, and when DiscardReceived came after the message's first byte
    // (the slot is freed all the same). `generation`, when given, gets the
    // discard count the message belongs to (see IsCurrent).
    int ReadMessage(char* buffer, int* length, int slot, uint32_t* generation = nullptr);

    // Refuses damaged lines (SerialMessageCutter::Settings::lineControls):
    // with `on`, a terminated line holding a byte other than printable
    // ASCII, CR, LF, a terminator or one of `controls` (at most 7) comes as
    // "COM_DAMAGED_LINE". Off unless set.
    void SetLineControls(bool on, const char* controls);
    // Drops everything received so far: what waits in the device, the line
    // being collected and messages not yet read. An owner that pairs replies
    // with its requests by order calls it before it sends a new request, so
    // that an answer to an earlier one cannot be taken for it.
    void DiscardReceived();
    // Whether a message read with `generation` came after the last discard.
    bool IsCurrent(uint32_t generation) const { return generation == m_discards.load(); }

    void SetInactivityCheck(int on) { m_inactivityCheck.store(on); }
    int IsInactivityCheckOn() const { return m_inactivityCheck.load(); }
    void SetInactivitySeconds(int seconds) { m_inactivitySeconds.store(seconds); }
    int GetInactivitySeconds() const { return m_inactivitySeconds.load(); }
    void SetTracePath(const CString& path) { m_trace.SetPath(path); }
    void SetWriteDelay(double seconds, int after);
    // Registers a secret text (in each form it is sent in) that no trace
    // line may show.
    void AddTraceSecret(const CString& text) { m_trace.AddSecret(text); }
    void ClearTraceSecrets() { m_trace.ClearSecrets(); }
    void SetTraceMasked(bool masked) { m_trace.SetMasked(masked); }

    // The reader thread's id while it runs (for measuring its CPU time).
    DWORD GetReaderThreadId() const { return m_reader.GetThreadId(); }

    int HasBluetooth() const { return 0; }
    int SearchBluetooth(char* names, char* a, char* b, char* c, int count) { return 0; }
    void ShutdownBluetooth() { }

private:
    struct Slot {
        char text[kSlotSize + 1];
        int length;
        uint32_t generation;
    };

    int Configure(bool open, int portNumber, int baudRate, int dataBits, int stopBits, int parity,
        int keepLineControl);
    void ReaderLoop(bool blockReader);
    // The block reader's cutting of `count` bytes read at `now`; false when
    // the port is being stopped.
    bool CutBlocks(const unsigned char* bytes, size_t count, uint64_t now, SerialMessageCutter::Settings& settings,
        char* terminators);
    void ReplayLoop();
    // Puts a message into the slot at the write index and hands it off.
    // False when the port is being stopped.
    bool HandOff(const char* text, int length, bool traceIt);
    // Waits, at most kHandOffWaitMs, until the owner has read `slot`; false
    // when the port is being stopped.
    bool AwaitFreeSlot(int slot);
    SerialMessageCutter::Settings CurrentSettings(char* terminators) const;
    bool IsTracedMode() const;
    void WaitSeconds(double seconds);

    SerialPort m_port;
    std::unique_ptr<Slot[]> m_slots;
    std::mutex m_slotLock;
    int m_writeIndex = 0;
    int m_messageTag = 0;
    DWORD m_ownerThread = 0;

    SyncThread m_reader;
    SyncThread m_replay;
    SyncEvent m_stop { false, false }; // "ThreadRxStop"
    SyncEvent m_handOff { true, false }; // "PostContinue"
    std::atomic<bool> m_replaying { false };
    FILE* m_demoFile = nullptr;

    std::atomic<int> m_mode { 1 };
    std::atomic<int> m_inactivityCheck { 1 };
    std::atomic<int> m_inactivitySeconds { 4 };
    mutable std::mutex m_settingsLock;
    char m_terminators[8] = "\r";
    bool m_checkLines = false;
    char m_lineControls[8] = "";
    // Counts DiscardReceived; the reader's copy is the count its line in
    // collection belongs to.
    std::atomic<uint32_t> m_discards { 0 };
    uint32_t m_readerDiscards = 0;
    // The reader's check before it cuts newly read bytes: drops the line
    // collected before the discards `discards` counts (read before the read
    // that got the bytes), and tags what follows with that count.
    void DropIfDiscarded(uint32_t discards);
    // Writes (and traces) the bytes without any delay.
    int WriteNow(const char* text, int length);
    // The write delay in seconds, and whether it is waited after the write
    // as well, read together under the settings lock.
    struct WriteDelaySetting {
        double seconds = 0.0;
        bool after = false;
    };
    WriteDelaySetting GetWriteDelay() const;
    double m_writeDelay = 0.0;
    int m_writeDelayAfter = 0;

    int m_portNumber = 0, m_baudRate = 0, m_dataBits = 0, m_stopBits = 0, m_parity = 0, m_handshake = 0;
    SerialTrace m_trace;
    SerialMessageCutter m_cutter;
};
