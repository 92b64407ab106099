/*
 * Turns messages that brought no position into one reason to show. Classify derives a cause from a
 * received line; Message stamps that cause and opens a stretch without a position if none is open;
 * Position ends the stretch. Current picks from the stamps once the stretch has lasted long
 * enough, and Text words the result.
 */
#include "gnss/NoPositionWatch.h"

#include "gnss/NmeaFields.h"

#include <cstring>

void NoPositionWatch::Start()
{
    m_dataSince = 0;
    for (std::atomic<uint64_t>& seen : m_seen)
        seen = 0;
}

void NoPositionWatch::Position()
{
    m_dataSince = 0;
}

void NoPositionWatch::Message(Cause cause, uint64_t now)
{
    // 0 stands for "not since": a clock that reads 0 counts as 1.
    const uint64_t at = now == 0 ? 1 : now;
    uint64_t none = 0;
    // Only the first message after a position sets the start; were it moved by later ones, steady
    // data would never reach kQuietMs.
    m_dataSince.compare_exchange_strong(none, at);
    if (cause > None && cause < kCauses)
        m_seen[cause] = at;
}

NoPositionWatch::Cause NoPositionWatch::Current(uint64_t now) const
{
    const uint64_t since = m_dataSince.load();
    // now < since comes before the unsigned subtraction, which would wrap. With since 10000, 14999
    // gives None and 15000 goes on.
    if (since == 0 || now < since || now - since < kQuietMs)
        return None;
    for (int c = kCauses - 1; c > None; --c) {
        const uint64_t seen = m_seen[c].load();
        // Position leaves m_seen as it is, so seen >= since drops causes older than this stretch,
        // and those never seen (0).
        if (seen >= since && seen <= now && now - seen <= kQuietMs)
            return static_cast<Cause>(c);
    }
    return None;
}

const char* NoPositionWatch::Text(Cause cause)
{
    switch (cause) {
    case NoPositionOutput:
        return "No position output";
    case DamagedData:
        return "Damaged data";
    case ChecksumErrors:
        return "Checksum errors";
    case MarkedInvalid:
        return "Position marked invalid";
    case UnreadablePosition:
        return "Unreadable position";
    case NoFix:
        return "No fix";
    default:
        return "";
    }
}

NoPositionWatch::Cause NoPositionWatch::Classify(const char* text, size_t length)
{
    const NmeaFieldSplit f(text, length);
    const char* name = nullptr;
    size_t nameSize = 0;
    if (!f.Span(1, name, nameSize))
        return NoPositionOutput;
    const char* field = nullptr;
    size_t size = 0;
    if (IsGnssSentence(name, nameSize, "GGA")) {
        // Fix quality: field 7; empty counts as 0.
        if (!f.Span(7, field, size) || (size == 1 && field[0] == '0'))
            return NoFix;
        return UnreadablePosition;
    }
    if (IsGnssSentence(name, nameSize, "GNS")) {
        // One mode letter per system in field 7; N for each is no fix.
        if (!f.Span(7, field, size))
            return NoFix;
        // One other letter is enough: NNA gives UnreadablePosition, NNN gives NoFix.
        for (size_t i = 0; i < size; ++i)
            if (field[i] != 'N')
                return UnreadablePosition;
        return NoFix;
    }
    if (IsGnssSentence(name, nameSize, "RMC"))
        return f.Is(3, "V") ? MarkedInvalid : NoPositionOutput;
    if (IsGnssSentence(name, nameSize, "GLL"))
        return f.Is(7, "V") ? MarkedInvalid : NoPositionOutput;
    return NoPositionOutput;
}
