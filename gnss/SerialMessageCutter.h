// How the serial port's reader cuts received bytes into messages: the
// framing modes of the byte reader, the terminator scan of the block reader,
// the idle flush and the inactivity reports. Times come in as arguments, so
// every rule is exact and testable without a clock or a device; the port's
// reader thread feeds it what it reads and hands off what comes out.
#pragma once

#include <cstddef>
#include <cstdint>

class SerialMessageCutter {
public:
    static constexpr int kMessageSize = 2000;
    static constexpr int kBlockRead = 16;
    // A message completes after this much silence (terminator text empty).
    static constexpr uint64_t kIdleFlushMs = 500;
    // ... or when it holds more than this many bytes.
    static constexpr int kIdleFlushBytes = 200;

    // The owner's settings, read again at every cycle.
    struct Settings {
        int mode = 1;
        const char* terminators = "\r";
        bool inactivityCheck = true;
        int inactivitySeconds = 4;
        // Null: a line keeps what the framing takes (mode 1 its printable
        // bytes and its well-formed UTF-8 characters, the text a caster
        // sends in its sourcetable). Otherwise a terminated line (modes 1
        // and 2, and the text lines of mode 32) that held a byte other than
        // printable ASCII, a well-formed UTF-8 character, CR, LF, a
        // terminator or one of these control bytes is damaged: it comes out
        // as the report kDamagedLine, never as a shortened line.
        const char* lineControls = nullptr;
    };

    // What a damaged line is handed off as.
    static constexpr const char* kDamagedLine = "COM_DAMAGED_LINE";

    // What a cycle gave: nothing, or a text to hand off. Report texts are
    // the port's own ("COM_INACTIVE 8", "COM_OVERRUN_MESSAGE").
    struct Output {
        const char* text = nullptr;
        int length = 0;
        bool IsMessage() const { return text != nullptr; }
    };

    // Empties everything; the activity clock starts at `now`.
    void Start(uint64_t now);

    // Byte reader: one cycle with the received byte (or none).
    Output ByteCycle(const unsigned char* byte, uint64_t now, const Settings& settings);

    // Block reader: takes up to kBlockRead bytes read in one go (or none
    // with `count` 0). One cycle completes at most one message; while
    // HasUnscannedBytes, the reader runs further cycles with no new bytes
    // before it reads again, so two terminators in one read give two
    // messages.
    Output BlockCycle(const unsigned char* bytes, size_t count, uint64_t now, const Settings& settings);
    bool HasUnscannedBytes() const { return m_scanFrom < m_accFill; }

    // The clock time at which a cycle without bytes may give something (an
    // idle flush or an inactivity report); UINT64_MAX when nothing is due.
    uint64_t NextDeadline(bool blockReader, const Settings& settings) const;

    // Drops the message being collected and the bytes not yet scanned
    // (what came before the owner's discard).
    void DropLine();

    // For the byte reader's tests: the message being collected.
    int PendingLength() const { return m_length; }

private:
    Output Complete(uint64_t now);
    Output Report(uint64_t now);
    Output Inactivity(uint64_t now, const Settings& settings, bool discardPartial);
    void AddByte(unsigned char b, uint64_t now, const Settings& settings, bool* complete);
    // The byte reader's UTF-8 characters in text lines: true when `b` was
    // taken as (part of) one, or as a stray byte of 0x80 and above.
    bool AddUtf8Byte(unsigned char b, const Settings& settings);
    // The character begun and not finished is noise.
    void DropUnfinishedCharacter(const Settings& settings);
    Output Damaged(uint64_t now);

    unsigned char m_message[kMessageSize + 1] = {};
    int m_length = 0;
    // After an overrun of a terminated line: the rest of that line is
    // dropped up to its terminator, so that the next line arrives whole.
    bool m_dropping = false;
    bool m_binary = false; // mode 32 after "$@"
    // The line being collected held a byte its protocol does not allow.
    bool m_damaged = false;
    // A UTF-8 character being collected: where it began in the message and
    // the continuation bytes it still needs (0: none begun).
    int m_utf8Start = 0;
    int m_utf8Need = 0;
    uint64_t m_lastByteMs = 0;
    uint64_t m_activityMs = 0;
    uint64_t m_reportedMs = 0; // R: the silence at the last report
    char m_report[32] = {};

    unsigned char m_acc[kMessageSize + 1] = {};
    size_t m_accFill = 0;
    size_t m_scanFrom = 0;
};
