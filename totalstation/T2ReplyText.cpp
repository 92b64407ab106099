// The text operations the reply parsers and command builders share: fields
// of separated replies, fixed columns, strict numbers and the Topcon-style
// check digits. Texts of 2000 characters or more are refused.
#include "totalstation/CT2Instrument.h"

#include "gnss/NmeaFields.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxText = 2000;

// The text's length, or -1 for a text that is missing or too long (never
// reading past the limit).
int CheckedLength(const char* text)
{
    if (text == nullptr)
        return -1;
    size_t n = strnlen(text, kMaxText);
    return n >= kMaxText ? -1 : static_cast<int>(n);
}

// Where field n starts and how long it is; false when there is no field n.
bool FindField(const char* text, char separator, int n, int* start, int* length)
{
    int total = CheckedLength(text);
    if (total <= 0 || n < 0)
        return false;
    // Replies' fields are short: one pass over the characters beats a
    // library search per field.
    int from = 0;
    for (int field = 0; field < n; ++field) {
        while (from < total && text[from] != separator)
            ++from;
        if (from == total)
            return false;
        ++from;
    }
    int to = from;
    while (to < total && text[to] != separator)
        ++to;
    *start = from;
    *length = to - from;
    return true;
}

// A number made only of digits, point and signs, read as a decimal.
bool StrictNumber(const char* text, int length, double* out)
{
    if (length <= 0)
        return false;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'))
            return false;
    }
    // Read in place by the C library's leading-number rules ("1.2.3" is
    // 1.2, "+-1" is 0), whatever the process's locale.
    *out = LeadingDouble(text, static_cast<size_t>(length));
    return true;
}

} // namespace

int CT2Instrument::CountFields(const char* text, char separator)
{
    int total = CheckedLength(text);
    if (total <= 0)
        return 0;
    int count = 1;
    for (int i = 0; i < total; ++i)
        if (text[i] == separator)
            ++count;
    return count;
}

int CT2Instrument::GetField(const char* text, char separator, int n, char* out)
{
    int start = 0, length = 0;
    if (out == nullptr || !FindField(text, separator, n, &start, &length))
        return 0;
    std::memcpy(out, text + start, static_cast<size_t>(length));
    out[length] = '\0';
    return 1;
}

int CT2Instrument::GetFieldDouble(const char* text, char separator, int n, double* out)
{
    int start = 0, length = 0;
    double value = 0.0;
    if (out == nullptr || !FindField(text, separator, n, &start, &length) || !StrictNumber(text + start, length, &value))
        return 0;
    *out = value;
    return 1;
}

int CT2Instrument::GetFieldInt(const char* text, char separator, int n, int* out)
{
    double value = 0.0;
    // A value beyond the int range is refused rather than wrapped.
    if (out == nullptr || GetFieldDouble(text, separator, n, &value) != 1 || value <= -2147483649.0
        || value >= 2147483648.0)
        return 0;
    *out = static_cast<int>(value);
    return 1;
}

int CT2Instrument::GetSubstring(const char* text, int start, int end, char* out)
{
    int total = CheckedLength(text);
    if (out == nullptr || total < 0 || start < 0 || end < start || end >= total)
        return 0;
    int length = end - start + 1;
    std::memcpy(out, text + start, static_cast<size_t>(length));
    out[length] = '\0';
    return 1;
}

int CT2Instrument::GetSubstringDouble(const char* text, int start, int end, double* out)
{
    int total = CheckedLength(text);
    double value = 0.0;
    if (out == nullptr || total < 0 || start < 0 || end < start || end >= total
        || !StrictNumber(text + start, end - start + 1, &value))
        return 0;
    *out = value;
    return 1;
}

void CT2Instrument::AppendBcc(char* text)
{
    int total = CheckedLength(text);
    if (total < 0 || total + 4 >= static_cast<int>(kMaxText))
        return;
    unsigned char bcc = 0;
    for (int i = 0; i < total; ++i)
        bcc ^= static_cast<unsigned char>(text[i]);
    std::snprintf(text + total, 5, "%03d\x03", bcc);
}
