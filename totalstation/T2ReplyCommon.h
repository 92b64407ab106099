// Small pieces the reply families share: cleaning a framed line, strict
// numbers of a column range, and the unit factors of the conventions
// (angles to degrees, distances to metres).
#pragma once

#include "foundation/cogo_point.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace t2reply {

constexpr double kUnset = -99999999.0;
constexpr double kGonToDegrees = 0.9;
constexpr double kMilToDegrees = 0.05625;
constexpr double kRadiansToDegrees = 57.295779513082195;
constexpr double kFoot = 0.3048;
constexpr double kUsFoot = 0.3048006096012192;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kEot = 0x04;
constexpr char kEtx = 0x03;
constexpr char kStx = 0x02;

// 0x80 in every byte of the word that equals `c`, 0 in every other byte
// (exact: no borrow runs from one byte into the next).
inline uint64_t BytesEqual(uint64_t word, char c)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Every `from` among the first `n` characters becomes `to`, and every
// `from2` becomes `to2` (by default no second pair). Eight characters at a
// time where the byte order allows (each byte equal to `from` has `from`
// XOR `to` applied), so no branch depends on the text.
inline void ReplaceBytes(char* text, size_t n, char from, char to, char from2 = '\0', char to2 = '\0')
{
    const uint64_t change = static_cast<unsigned char>(from ^ to);
    const uint64_t change2 = static_cast<unsigned char>(from2 ^ to2);
    size_t i = 0;
    for (; std::endian::native == std::endian::little && i + 8 <= n; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text + i, sizeof word);
        word ^= (BytesEqual(word, from) >> 7) * change | (BytesEqual(word, from2) >> 7) * change2;
        std::memcpy(text + i, &word, sizeof word);
    }
    for (; i < n; ++i) {
        if (text[i] == from)
            text[i] = to;
        else if (text[i] == from2)
            text[i] = to2;
    }
}

// Drops leading CR and LF characters, cuts at the first LF and the first
// CR and, with `blanksToCommas`, turns every blank into a comma. Returns the
// new length. Never reads past the text's zero byte.
inline int CleanLine(char* line, bool blanksToCommas)
{
    size_t from = 0;
    while (line[from] == '\r' || line[from] == '\n')
        ++from;
    const size_t n = std::strcspn(line + from, "\r\n");
    if (from > 0)
        std::memmove(line, line + from, n);
    line[n] = '\0';
    if (blanksToCommas)
        ReplaceBytes(line, n, ' ', ',');
    return static_cast<int>(n);
}

// Degrees, minutes and seconds of a sexagesimal field composed by the one
// rule every reader shares (cogo_dms_parts_to_degrees); false, leaving
// `out` alone, when the minutes or seconds are 60 or more.
inline bool DmsDegrees(double degrees, double minutes, double seconds, double* out)
{
    const double value = cogo_dms_parts_to_degrees(degrees, minutes, seconds);
    if (value == kUnset)
        return false;
    *out = value;
    return true;
}

// A number read from a reply as an int: cut to the int range (a reply may
// hold any digits), 0 for a NaN.
inline int ToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A packed DDD.MMSS value as the reply wrote it, in degrees: whole degrees
// folded into one turn, two digits of minutes, two of seconds, then
// decimals of seconds (a single remaining digit counts as tens). Read from
// the `length` characters of the text, so no binary rounding enters; false
// for anything but an optional sign, digits and one point, and for minutes
// or seconds of 60 or more.
inline bool PackedTextToDegrees(const char* text, size_t length, double* degrees)
{
    const char* p = text;
    const char* end = text + length;
    double sign = 1.0;
    if (p < end && (*p == '-' || *p == '+')) {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    // Whole degrees gathered as an integer: up to 15 digits every partial
    // sum is exact in a double, so this is the value a double sum gives;
    // a longer run is summed in doubles, rounding as it goes.
    const char* first = p;
    uint64_t wholeDigits = 0;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p)
        wholeDigits = wholeDigits * 10 + static_cast<unsigned>(*p - '0');
    bool any = p > first;
    double whole = static_cast<double>(static_cast<int64_t>(wholeDigits));
    if (p - first > 15) {
        whole = 0.0;
        for (const char* q = first; q < p; ++q)
            whole = whole * 10.0 + (*q - '0');
    }
    int minutes = 0, seconds = 0;
    double fraction = 0.0;
    if (p < end && *p == '.') {
        ++p;
        if (end - p == 4 && static_cast<unsigned>(p[0] - '0') < 10 && static_cast<unsigned>(p[1] - '0') < 10
            && static_cast<unsigned>(p[2] - '0') < 10 && static_cast<unsigned>(p[3] - '0') < 10) {
            // The common reply: exactly four decimals, read without a loop
            // (and without an array kept in memory).
            minutes = (p[0] - '0') * 10 + (p[1] - '0');
            seconds = (p[2] - '0') * 10 + (p[3] - '0');
            p = end;
            any = true;
        } else {
            int d[4] = { 0, 0, 0, 0 };
            int k = 0;
            for (; k < 4 && p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++k)
                d[k] = *p - '0';
            any = any || k > 0;
            double scale = 0.1;
            for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, scale *= 0.1)
                fraction += (*p - '0') * scale;
            minutes = d[0] * 10 + d[1];
            seconds = d[2] * 10 + d[3];
        }
    }
    if (p != end || !any)
        return false;
    if (whole >= 360.0)
        whole = std::fmod(whole, 360.0);
    double magnitude = 0.0;
    if (!DmsDegrees(whole, minutes, seconds + fraction, &magnitude))
        return false;
    *degrees = sign * magnitude;
    return true;
}

// A number of an optional sign, digits with at most one point and at least
// one digit, read in place as a decimal; false for anything else (a lone
// sign or point, a second point or sign, a blank, an exponent, a unit
// letter), so a damaged field never reads as its leading part.
bool StrictNumber(const char* text, size_t length, double* out);

// The longest text a reply field is read from: a text of this many
// characters or more has no fields.
constexpr size_t kMaxReplyText = 2000;

// A reply split once at its separators and read in place: a parser asks
// for its fields by number without finding, measuring or copying the reply
// again. Field 0 is the first. The text must outlive the split.
class ReplyFields {
public:
    // The text up to its zero byte.
    ReplyFields(const char* text, char separator)
        : ReplyFields(text, text != nullptr ? strnlen(text, kMaxReplyText) : 0, separator)
    {
    }
    // The first `length` characters of the text.
    ReplyFields(const char* text, size_t length, char separator);

    // 0 for an empty or refused text, else 1 plus its separators.
    int Count() const { return m_count; }
    // Where field n starts and how many characters it has; false when there
    // is no field n.
    bool Span(int n, const char** begin, size_t* size) const
    {
        if (n < 0 || n >= m_count)
            return false;
        if (n >= kStored)
            return FarSpan(n, begin, size);
        *begin = m_text + m_start[n];
        *size = static_cast<size_t>(m_start[n + 1] - m_start[n] - 1);
        return true;
    }
    // True when field n is exactly `literal`.
    bool Is(int n, const char* literal) const;
    // Field n as a strict number (see StrictNumber).
    bool Number(int n, double* out) const;
    // Field n as a strict number within the int range, its fraction cut.
    bool Int(int n, int* out) const;
    // Field n as Int, or 0 when it is missing or not a number.
    int IntOrZero(int n) const
    {
        int value = 0;
        Int(n, &value);
        return value;
    }
    // Field n as a packed DDD.MMSS text (see PackedTextToDegrees).
    bool Packed(int n, double* degrees) const;
    // Field n copied with a zero byte into `out` (room for kMaxReplyText
    // bytes).
    bool Copy(int n, char* out) const;

private:
    bool FarSpan(int n, const char** begin, size_t* size) const;

    static constexpr int kStored = 32;
    const char* m_text;
    int m_length = 0;
    int m_count = 0;
    char m_separator;
    // Where the first kStored fields start, then where the next one starts
    // (one past the end of the text after the last field); fields beyond
    // are found from the last stored start.
    unsigned short m_start[kStored + 1];
};

// The first `c` among `size` characters, or null: replies' fields are
// short, so a plain loop beats a library call.
inline const char* Find(const char* text, size_t size, char c)
{
    for (size_t i = 0; i < size; ++i)
        if (text[i] == c)
            return text + i;
    return nullptr;
}

// Whether the text begins with the prefix; stops at the first difference
// (so at the text's zero byte) without measuring either.
inline bool StartsWith(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

// Digits only (no sign, point or blank) in [start, end] of a text of
// `length`; false when the range runs past the text.
inline bool DigitsAt(const char* text, int length, int start, int end, long long* out)
{
    if (start < 0 || end < start || end >= length)
        return false;
    long long value = 0;
    for (int i = start; i <= end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *out = value;
    return true;
}

} // namespace t2reply
