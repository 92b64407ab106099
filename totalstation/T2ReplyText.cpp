// The text operations the reply parsers and command builders share: fields
// of separated replies, fixed columns, strict numbers and the Topcon-style
// check digits. Texts of 2000 characters or more are refused.
#include "totalstation/CT2Instrument.h"

#include "gnss/NmeaFields.h"
#include "totalstation/T2ReplyCommon.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

using namespace t2reply;

namespace {

// The text's length, or -1 for a text that is missing or too long (never
// reading past the limit).
int CheckedLength(const char* text)
{
    if (text == nullptr)
        return -1;
    size_t n = strnlen(text, kMaxReplyText);
    return n >= kMaxReplyText ? -1 : static_cast<int>(n);
}

} // namespace

namespace t2reply {

bool StrictNumber(const char* text, size_t length, double* out)
{
    // A number is an optional sign, digits with at most one point, and at
    // least one digit: anything else ("-", ".", "12.3.4", "12-345") is a
    // damaged field and fails as a whole, never as its leading part.
    // Plain short decimals are gathered as a whole number of up to 2^53
    // and a count of decimals, and dividing the two exact values rounds
    // once, to the same double the full reader gives; longer ones are left
    // to the full reader.
    static constexpr double kPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
        1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    if (length == 0)
        return false;
    const char* p = text;
    const char* end = text + length;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    unsigned long long whole = 0;
    int digits = 0;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++digits)
        whole = whole * 10 + static_cast<unsigned>(*p - '0');
    int decimals = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++decimals)
            whole = whole * 10 + static_cast<unsigned>(*p - '0');
        digits += decimals;
    }
    if (p != end || digits == 0)
        return false;
    if (digits <= 18 && whole <= (1ULL << 53) && decimals <= 22) {
        const double value = decimals > 0 ? static_cast<double>(whole) / kPowers[decimals] : static_cast<double>(whole);
        *out = negative ? -value : value;
        return true;
    }
    *out = LeadingDouble(text, length);
    return true;
}

ReplyFields::ReplyFields(const char* text, size_t length, char separator)
    : m_text(text)
    , m_separator(separator)
{
    if (text == nullptr || length == 0 || length >= kMaxReplyText)
        return;
    m_length = static_cast<int>(length);
    m_start[0] = 0;
    // Eight characters at a time: the separators of a word of the text are
    // found as bits of one mask, so the loop branches once per word and
    // once per separator instead of at every character. The tail shorter
    // than a word is read character by character, never past the text.
    int count = 1;
    auto record = [&](int i) {
        if (count <= kStored)
            m_start[count] = static_cast<unsigned short>(i + 1);
        ++count;
    };
    int i = 0;
    // (The bit order of the mask is the byte order of a little-endian word.)
    for (; std::endian::native == std::endian::little && i + 8 <= m_length; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text + i, sizeof word);
        uint64_t found = BytesEqual(word, separator);
        while (found != 0) {
            record(i + (std::countr_zero(found) >> 3));
            found &= found - 1;
        }
    }
    for (; i < m_length; ++i)
        if (text[i] == separator)
            record(i);
    if (count <= kStored)
        m_start[count] = static_cast<unsigned short>(m_length + 1);
    m_count = count;
}

bool ReplyFields::FarSpan(int n, const char** begin, size_t* size) const
{
    int from = m_start[kStored];
    for (int field = kStored; field < n; ++field) {
        while (m_text[from] != m_separator)
            ++from;
        ++from;
    }
    int to = from;
    while (to < m_length && m_text[to] != m_separator)
        ++to;
    *begin = m_text + from;
    *size = static_cast<size_t>(to - from);
    return true;
}

bool ReplyFields::Is(int n, const char* literal) const
{
    const char* begin = nullptr;
    size_t size = 0;
    return Span(n, &begin, &size) && std::string_view(begin, size) == std::string_view(literal);
}

bool ReplyFields::Number(int n, double* out) const
{
    const char* begin = nullptr;
    size_t size = 0;
    return Span(n, &begin, &size) && StrictNumber(begin, size, out);
}

bool ReplyFields::Int(int n, int* out) const
{
    double value = 0.0;
    // A value beyond the int range is refused rather than wrapped.
    if (!Number(n, &value) || value <= -2147483649.0 || value >= 2147483648.0)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool ReplyFields::Packed(int n, double* degrees) const
{
    const char* begin = nullptr;
    size_t size = 0;
    return Span(n, &begin, &size) && PackedTextToDegrees(begin, size, degrees);
}

bool ReplyFields::Copy(int n, char* out) const
{
    const char* begin = nullptr;
    size_t size = 0;
    if (out == nullptr || !Span(n, &begin, &size))
        return false;
    std::memcpy(out, begin, size);
    out[size] = '\0';
    return true;
}

} // namespace t2reply

int CT2Instrument::CountFields(const char* text, char separator) { return ReplyFields(text, separator).Count(); }

int CT2Instrument::GetField(const char* text, char separator, int n, char* out)
{
    return ReplyFields(text, separator).Copy(n, out) ? 1 : 0;
}

int CT2Instrument::GetFieldDouble(const char* text, char separator, int n, double* out)
{
    return out != nullptr && ReplyFields(text, separator).Number(n, out) ? 1 : 0;
}

int CT2Instrument::GetFieldInt(const char* text, char separator, int n, int* out)
{
    return out != nullptr && ReplyFields(text, separator).Int(n, out) ? 1 : 0;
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
        || !StrictNumber(text + start, static_cast<size_t>(end - start + 1), &value))
        return 0;
    *out = value;
    return 1;
}

void CT2Instrument::AppendBcc(char* text)
{
    int total = CheckedLength(text);
    if (total < 0 || total + 4 >= static_cast<int>(kMaxReplyText))
        return;
    unsigned char bcc = 0;
    for (int i = 0; i < total; ++i)
        bcc ^= static_cast<unsigned char>(text[i]);
    std::snprintf(text + total, 5, "%03d\x03", bcc);
}
