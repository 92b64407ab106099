#include "gnss/SerialMessageCutter.h"

#include "platform/base/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char STX = 0x02;
constexpr unsigned char ETX = 0x03;
constexpr unsigned char ACK = 0x06;
constexpr unsigned char NAK = 0x15;

const char kOverrunMessage[] = "COM_OVERRUN_MESSAGE";

bool Printable(unsigned char b)
{
    return b >= 0x20 && b <= 0x7F;
}

// The byte reader looks at the first four terminator characters.
bool IsLineTerminator(unsigned char b, const char* terminators)
{
    for (int i = 0; i < 4 && terminators[i] != '\0'; ++i)
        if (static_cast<unsigned char>(terminators[i]) == b)
            return true;
    return false;
}

// The block reader takes every character of the terminator text.
bool IsBlockTerminator(unsigned char b, const char* terminators)
{
    return b != 0 && terminators[0] != '\0' && std::strchr(terminators, static_cast<char>(b)) != nullptr;
}

// Whether a terminated line may hold `b` when the owner refuses damaged
// lines: printable ASCII, CR and LF (which frame lines around the
// terminator), the terminators and the protocol's own control bytes.
bool AllowedInLine(unsigned char b, const SerialMessageCutter::Settings& s)
{
    if ((b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n')
        return true;
    if (b == 0)
        return false;
    return std::strchr(s.terminators, static_cast<char>(b)) != nullptr
        || std::strchr(s.lineControls, static_cast<char>(b)) != nullptr;
}

// Whether the byte reader looks for UTF-8 characters: in lines (modes 1 and
// 2) and in the text lines of mode 32.
bool IsTextFraming(const SerialMessageCutter::Settings& s, bool binary)
{
    return s.mode == 1 || s.mode == 2 || (s.mode == 32 && !binary);
}

// Lines (modes 1 and 2) end at a terminator; the other modes' messages do
// not, and an overrun there drops nothing beyond the message.
bool IsTerminatedLineMode(const SerialMessageCutter::Settings& s)
{
    return (s.mode == 1 || s.mode == 2) && s.terminators[0] != '\0';
}

// Lines are checked in modes 1 and 2, and so are the text lines of mode 32
// (its binary messages after "$@" carry their own length and checksum).
bool ChecksDamage(const SerialMessageCutter::Settings& s)
{
    return s.lineControls != nullptr && (IsTerminatedLineMode(s) || s.mode == 32);
}

} // namespace

void SerialMessageCutter::Start(uint64_t now)
{
    m_length = 0;
    m_utf8Need = 0;
    m_dropping = false;
    m_binary = false;
    m_damaged = false;
    m_lastByteMs = now;
    m_activityMs = now;
    m_reportedMs = 0;
    m_accFill = 0;
    m_scanFrom = 0;
}

void SerialMessageCutter::DropLine()
{
    m_length = 0;
    m_utf8Need = 0;
    m_binary = false;
    m_damaged = false;
    m_accFill = 0;
    m_scanFrom = 0;
}

SerialMessageCutter::Output SerialMessageCutter::Damaged(uint64_t now)
{
    m_damaged = false;
    m_activityMs = now;
    m_reportedMs = 0;
    Output out;
    out.text = kDamagedLine;
    out.length = static_cast<int>(std::strlen(kDamagedLine));
    return out;
}

SerialMessageCutter::Output SerialMessageCutter::Complete(uint64_t now)
{
    if (m_damaged) {
        m_length = 0;
        m_binary = false;
        return Damaged(now);
    }
    Output out;
    if (m_length >= kMessageSize) {
        out.text = kOverrunMessage;
        out.length = static_cast<int>(sizeof kOverrunMessage - 1);
    } else if (m_length > 0) {
        m_message[m_length] = 0;
        out.text = reinterpret_cast<const char*>(m_message);
        out.length = m_length;
    }
    m_activityMs = now;
    m_reportedMs = 0;
    m_length = 0;
    m_binary = false;
    m_utf8Need = 0;
    return out;
}

SerialMessageCutter::Output SerialMessageCutter::Inactivity(
    uint64_t now, const Settings& settings, bool discardPartial)
{
    // A period of 0 or less would report at every cycle: it counts as off.
    if (!settings.inactivityCheck || settings.inactivitySeconds <= 0) {
        m_activityMs = now;
        m_reportedMs = 0;
        return Output {};
    }
    uint64_t silence = now > m_activityMs ? now - m_activityMs : 0;
    if (silence - m_reportedMs < static_cast<uint64_t>(settings.inactivitySeconds) * 1000 || silence < m_reportedMs)
        return Output {};
    m_reportedMs = silence;
    int n = std::snprintf(m_report, sizeof m_report, "COM_INACTIVE %d", static_cast<int>(silence / 1000));
    if (discardPartial) {
        m_length = 0;
        m_utf8Need = 0;
        m_binary = false;
        m_damaged = false;
    }
    Output out;
    out.text = m_report;
    out.length = n;
    return out;
}

void SerialMessageCutter::DropUnfinishedCharacter(const Settings& s)
{
    if (m_utf8Need == 0)
        return;
    m_utf8Need = 0;
    if (ChecksDamage(s))
        m_damaged = true;
    // Mode 2 keeps every byte; the other text framings drop the noise.
    if (s.mode != 2)
        m_length = m_utf8Start;
}

bool SerialMessageCutter::AddUtf8Byte(unsigned char b, const Settings& s)
{
    if (b < 0x80) {
        DropUnfinishedCharacter(s);
        return false;
    }
    if (m_utf8Need > 0 && (b & 0xC0) == 0x80) {
        m_message[m_length++] = b;
        if (--m_utf8Need == 0) {
            const auto length = static_cast<size_t>(m_length - m_utf8Start);
            const std::string_view character(reinterpret_cast<const char*>(m_message + m_utf8Start), length);
            if (Utf8CharacterLength(character) != length) {
                m_utf8Need = 1; // an overlong form or a surrogate: noise
                DropUnfinishedCharacter(s);
            }
        }
        return true;
    }
    DropUnfinishedCharacter(s);
    if (const int need = Utf8Continuations(b); need > 0) {
        m_utf8Start = m_length;
        m_utf8Need = need;
        m_message[m_length++] = b;
        return true;
    }
    // A byte that starts no character.
    if (ChecksDamage(s))
        m_damaged = true;
    if (s.mode == 2)
        m_message[m_length++] = b;
    return true;
}

void SerialMessageCutter::AddByte(unsigned char b, uint64_t now, const Settings& s, bool* complete)
{
    m_lastByteMs = now;
    if (m_dropping) {
        // The overrun line's tail goes, its terminator with it.
        if (!IsTerminatedLineMode(s) || IsLineTerminator(b, s.terminators))
            m_dropping = false;
        if (IsTerminatedLineMode(s)) {
            m_activityMs = now;
            return;
        }
    }
    if (IsTextFraming(s, m_binary) && AddUtf8Byte(b, s))
        return;
    if (ChecksDamage(s) && !(s.mode == 32 && m_binary) && !AllowedInLine(b, s))
        m_damaged = true;
    switch (s.mode) {
    case 1:
        if (Printable(b))
            m_message[m_length++] = b;
        if (IsLineTerminator(b, s.terminators))
            *complete = true;
        break;
    case 2:
        m_message[m_length++] = b;
        if (IsLineTerminator(b, s.terminators))
            *complete = true;
        break;
    case 4:
        m_message[m_length++] = b;
        *complete = true;
        break;
    case 8:
        if (m_length == 0) {
            if (b == ACK || b == NAK) {
                m_message[m_length++] = b;
                *complete = true;
            } else if (b == STX) {
                m_message[m_length++] = b;
            }
            break;
        }
        m_message[m_length++] = b;
        if (b == ETX && m_length - 1 >= 5) {
            // The length byte counts the data between the header (STX and
            // three bytes, then one more) and the ETX, modulo 256.
            int index = m_length - 1;
            int counted = (index - 5) % 256;
            int declared = m_message[3];
            if (counted == declared)
                *complete = true;
            else if (counted > declared)
                m_length = 0; // a frame that lies about its length goes
        }
        break;
    case 32:
        if (m_binary) {
            m_message[m_length++] = b;
            if (m_length >= 8 && m_length == (m_message[6] | (m_message[7] << 8)))
                *complete = true;
            break;
        }
        if (Printable(b))
            m_message[m_length++] = b;
        if (m_length == 2 && m_message[0] == '$' && m_message[1] == '@')
            m_binary = true;
        else if (b == '\r' || b == '>')
            *complete = true;
        break;
    default:
        break;
    }
}

SerialMessageCutter::Output SerialMessageCutter::ByteCycle(
    const unsigned char* byte, uint64_t now, const Settings& s)
{
    bool complete = false;
    if (byte != nullptr)
        AddByte(*byte, now, s, &complete);
    if (!complete && s.terminators[0] == '\0' && m_length > 0) {
        if (now - m_lastByteMs > kIdleFlushMs || m_length > kIdleFlushBytes)
            complete = true;
    }
    if (m_length >= kMessageSize) {
        complete = true;
        // Unless the byte that filled it ended the line, the line goes on.
        m_dropping = IsTerminatedLineMode(s) && !(byte != nullptr && IsLineTerminator(*byte, s.terminators));
    }
    if (complete) {
        // A line ended in mid-character lost bytes; an overrun stays one.
        if (m_length < kMessageSize)
            DropUnfinishedCharacter(s);
        Output out = Complete(now);
        if (out.IsMessage())
            return out;
    }
    return Inactivity(now, s, true);
}

SerialMessageCutter::Output SerialMessageCutter::BlockCycle(
    const unsigned char* bytes, size_t count, uint64_t now, const Settings& s)
{
    for (size_t i = 0; i < count && m_accFill < static_cast<size_t>(kMessageSize); ++i)
        m_acc[m_accFill++] = bytes[i];
    if (m_dropping) {
        // The overrun line's tail goes up to its terminator, which opens
        // the next message as every terminator does.
        size_t end = 0;
        while (end < m_accFill && !IsBlockTerminator(m_acc[end], s.terminators))
            ++end;
        if (end == m_accFill && s.terminators[0] != '\0') {
            m_accFill = 0;
            m_scanFrom = 0;
            if (count > 0) {
                m_activityMs = now;
                m_reportedMs = 0;
            }
            return Inactivity(now, s, false);
        }
        std::memmove(m_acc, m_acc + end, m_accFill - end);
        m_accFill -= end;
        m_scanFrom = m_accFill > 0 ? 1 : 0;
        m_dropping = false;
    }
    size_t t = m_accFill;
    for (size_t i = m_scanFrom; i < m_accFill; ++i) {
        if (IsBlockTerminator(m_acc[i], s.terminators)) {
            t = i;
            break;
        }
    }
    if (t < m_accFill) {
        int n = 0;
        for (size_t i = 0; i < t; ++i) {
            if (m_acc[i] >= 0x80) {
                // A well-formed UTF-8 character is text; any other byte of
                // 0x80 and above is noise.
                const std::string_view rest(reinterpret_cast<const char*>(m_acc + i), t - i);
                const size_t length = Utf8CharacterLength(rest);
                if (length == 0 && ChecksDamage(s))
                    m_damaged = true;
                for (size_t k = 0; k < length; ++k)
                    m_message[n++] = m_acc[i + k];
                i += length > 0 ? length - 1 : 0;
                continue;
            }
            if (ChecksDamage(s) && !AllowedInLine(m_acc[i], s))
                m_damaged = true;
            if (Printable(m_acc[i]))
                m_message[n++] = m_acc[i];
        }
        m_message[n] = 0;
        std::memmove(m_acc, m_acc + t, m_accFill - t);
        m_accFill -= t;
        // The terminator opens the next message; look on after it.
        m_scanFrom = 1;
        if (m_damaged)
            return Damaged(now);
        m_activityMs = now;
        m_reportedMs = 0;
        Output out;
        out.text = reinterpret_cast<const char*>(m_message);
        out.length = n;
        return out;
    }
    m_scanFrom = m_accFill;
    if (m_accFill + kBlockRead >= static_cast<size_t>(kMessageSize)) {
        // A line too long for a message: reported as the byte reader
        // reports it, and the rest of the line is dropped.
        m_accFill = 0;
        m_scanFrom = 0;
        m_dropping = s.terminators[0] != '\0';
        m_activityMs = now;
        m_reportedMs = 0;
        Output out;
        out.text = kOverrunMessage;
        out.length = static_cast<int>(sizeof kOverrunMessage - 1);
        return out;
    }
    return Inactivity(now, s, false);
}

uint64_t SerialMessageCutter::NextDeadline(bool blockReader, const Settings& s) const
{
    uint64_t due = UINT64_MAX;
    if (!blockReader && s.terminators[0] == '\0' && m_length > 0)
        due = m_lastByteMs + kIdleFlushMs + 1;
    if (s.inactivityCheck && s.inactivitySeconds > 0) {
        uint64_t report = m_activityMs + m_reportedMs + static_cast<uint64_t>(s.inactivitySeconds) * 1000;
        if (report < due)
            due = report;
    }
    return due;
}
