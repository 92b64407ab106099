// Fields and checksums of receiver messages: the field splitter every
// driver's parser uses (commas, semicolons and the asterisk separate;
// braces and double quotes group) and the NMEA 0183 checksum.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>
#include <cstdint>

// One message split into its fields once, without copying it: parsers that
// read many fields of the same message ask this instead of splitting again
// for each field. The text must outlive the split. Numbers are read by the
// C library's leading-number rules (a leading number, 0 when none) in the
// "C" locale whatever the process's locale.
class NmeaFieldSplit {
public:
    NmeaFieldSplit(const char* text, size_t length);
    explicit NmeaFieldSplit(const char* text);

    // 0 for an empty text, else 1 plus the separators that count.
    int Count() const { return m_count; }
    // The fields before the checksum: Count less the field after an
    // asterisk when the text has one.
    int DataCount() const;
    // Field n (from 1) without its enclosing braces; false when it is
    // missing or empty. Asked for every field read: inline.
    bool Span(int n, const char*& begin, size_t& size) const
    {
        if (n < 1 || n > m_count || n > kStored)
            return SpanBeyondStored(n, begin, size);
        const char* b = m_text + m_begin[n - 1];
        const char* e = m_text + m_end[n - 1];
        if (b == e)
            return false;
        if (e - b >= 2 && *b == '{' && e[-1] == '}') {
            ++b;
            --e;
        }
        begin = b;
        size = static_cast<size_t>(e - b);
        return true;
    }
    // True when field n is exactly `literal`.
    bool Is(int n, const char* literal) const;
    int Get(int n, CString& field) const;
    int GetDouble(int n, double& value) const;
    int GetInt(int n, int& value) const;

private:
    bool SpanBeyondStored(int n, const char*& begin, size_t& size) const;

    static constexpr int kStored = 48;
    const char* m_text;
    size_t m_length;
    int m_count = 0;
    uint32_t m_begin[kStored];
    uint32_t m_end[kStored];
};

// Field n (from 1) of a text without its enclosing braces, found without
// splitting the rest of the text; false when it is missing or empty.
bool FieldSpan(const char* text, size_t length, int n, const char*& begin, size_t& size);

// 0 for an empty text, else 1 plus the separators that count.
int CountFields(const char* text);
// Field n (from 1) without its enclosing braces; 1 when present and not
// empty, else 0 and `field` unchanged.
int GetField(const char* text, int n, CString& field);
int GetFieldDouble(const char* text, int n, double& value);
int GetFieldInt(const char* text, int n, int& value);
int GetFieldLong(const char* text, int n, int& value);

// The C library's leading-number rules on a span (leading blanks, a sign,
// the digits that follow; 0 when no number begins there), locale-free.
double LeadingDouble(const char* begin, size_t size);
int LeadingInt(const char* begin, size_t size);

// True when the two letters after a sentence's "$" are a
// satellite-navigation talker: GPS alone (GP), several systems combined
// (GN), GLONASS (GL), Galileo (GA), BeiDou (GB, and BD as older BeiDou
// receivers call it), QZSS (GQ, and QZ as older receivers call it) or NavIC
// (GI). Every driver and the sky
// list tell such sentences from the rest by this one rule.
bool IsGnssTalker(char first, char second);
// True when a receiver's line `text` begins with `prefix`.
bool LineStartsWith(const char* text, const char* prefix);

// True when `name` (a sentence's first field, "$GNGGA") is the sentence
// `kind` ("GGA") of a satellite-navigation talker (IsGnssTalker). A
// multi-constellation receiver sends its position under GN.
bool IsGnssSentence(const char* name, size_t size, const char* kind);

// Appends "*hh\r\n" (the XOR of the characters after the "$") to the text
// in a buffer of `capacity` bytes; 0 and the text unchanged when it would
// not fit.
int AppendNmeaChecksum(char* text, size_t capacity);

// The verdict on a received sentence, the one gpsd's packet lexer gives:
// -1 refused (a character outside printable ASCII, or a "*" followed at the
// end by upper-case hexadecimal digits whose first two are not the XOR of
// the characters between the "$" and the "*"), 1 the checksum matches,
// 0 the sentence carries no checksum (nothing or something other than
// upper-case hexadecimal digits follows its last "*"). Trailing blanks and
// line ends are ignored.
int CheckNmeaChecksum(const char* sentence);
int CheckNmeaChecksum(const char* sentence, size_t length);
