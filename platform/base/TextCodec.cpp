/*
 * Converts between Windows-1252 bytes and UTF-8, one character at a time, with the code point as
 * the step between. Utf8CharacterLength decides what counts as a character; a byte it rejects is
 * carried over alone, so malformed input never stops a conversion. The kept-apart pair adds an
 * escape for what Windows-1252 lacks, and both directions and NeedsKeepingApart rely on
 * KeptApartEscapeLength for what an escape is, so they must change together. The functions share
 * only the constant table.
 */
#include "TextCodec.h"

#include <cstdio>

namespace {

// 0x80..0x9F of Windows-1252; unassigned slots keep their C1 value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte takes the bits above the low six: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29,
        // that is C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Cp1252ToCodePoint(unsigned char ch)
{
    if (ch >= 0x80 && ch < 0xA0)
        return kHigh[ch - 0x80];
    return ch;
}

int CodePointToCp1252(char32_t cp)
{
    // Code points 0x80 to 0x9F must go through the table, since most of those bytes stand for
    // other characters: U+0081 is found at slot 1, but U+0080 is in no slot and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

int Utf8Continuations(unsigned char lead)
{
    // C0, C1 and F5 upwards announce nothing: they could only begin overlong forms or code points
    // beyond Unicode.
    return (lead >= 0xF0 && lead < 0xF5) ? 3 : (lead >= 0xE0 && lead < 0xF0) ? 2 : (lead >= 0xC2 && lead < 0xE0) ? 1 : 0;
}

size_t Utf8CharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto c = static_cast<unsigned char>(text[0]);
    const auto extra = static_cast<size_t>(Utf8Continuations(c));
    // The lead byte counts in the size, so a three-byte character cut to two bytes has extra 2 >=
    // 2 and is refused before text[k] could read past the end.
    if (extra == 0 || extra >= text.size())
        return 0;
    // The shift leaves the lead byte's payload: mask 0x1F for one continuation byte, 0x0F for two,
    // 0x07 for three.
    char32_t cp = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(text[k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // An overlong form (a NUL or '/' in disguise), a surrogate or a code
    // point beyond Unicode is malformed too.
    static constexpr char32_t kLeast[4] = { 0, 0x80, 0x800, 0x10000 };
    // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, and is refused.
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = Utf8CharacterLength(text.substr(i));
        // A length of 0 means an ASCII byte as well as a malformed one; both are copied unchanged,
        // and the scan resumes at the very next byte.
        if (n == 0) {
            out += text[i];
            ++i;
            continue;
        }
        auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = c & (0x3F >> (n - 1));
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        int b = CodePointToCp1252(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += n;
    }
    return out;
}

namespace {

// The code point of the well-formed UTF-8 character of `length` bytes that
// starts `text`.
char32_t DecodeUtf8(std::string_view text, size_t length)
{
    auto c = static_cast<unsigned char>(text[0]);
    char32_t cp = c & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return cp;
}

void AppendEscape(std::string& out, char32_t cp)
{
    // Room for the longest result: three characters, eight digits, the semicolon and the
    // terminating zero make 13.
    char escape[16];
    std::snprintf(escape, sizeof escape, "&#x%X;", static_cast<unsigned>(cp));
    out += escape;
}

// Whether an escape of this code point is one the kept-apart rule makes.
bool IsKeptApartCodePoint(char32_t cp)
{
    return cp == '&' || (cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && CodePointToCp1252(cp) < 0);
}

} // namespace

size_t KeptApartEscapeLength(std::string_view text, char32_t& cp)
{
    if (text.size() < 5 || text[0] != '&' || text[1] != '#' || text[2] != 'x')
        return 0;
    // At most seven digits are read (indexes 3 to 9), which is 28 bits, so the value cannot
    // overflow.
    char32_t value = 0;
    size_t i = 3;
    // Upper-case digits only, without leading zeros: the one spelling the
    // rule makes, so that any other spelling stays text as it stands.
    for (; i < text.size() && i < 10; ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9')
            value = value * 16 + static_cast<char32_t>(ch - '0');
        else if (ch >= 'A' && ch <= 'F')
            value = value * 16 + static_cast<char32_t>(ch - 'A' + 10);
        else
            break;
    }
    // Reading stops at the first character that is no digit or after seven digits; either way a
    // semicolon must stand there. "&#x41;" is refused because Windows-1252 holds 'A'.
    if (i == 3 || i >= text.size() || text[i] != ';' || text[3] == '0' || !IsKeptApartCodePoint(value))
        return 0;
    cp = value;
    return i + 1;
}

bool NeedsKeepingApart(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            char32_t cp = 0;
            if (KeptApartEscapeLength(text.substr(i), cp) != 0)
                return true;
        } else if (c >= 0x80) {
            const size_t n = Utf8CharacterLength(text.substr(i));
            if (n != 0 && CodePointToCp1252(DecodeUtf8(text.substr(i), n)) < 0)
                return true;
            // Skips the continuation bytes; the loop's own step covers the last one. A malformed
            // byte moves on by one and never asks for an escape.
            if (n != 0)
                i += n - 1;
        }
    }
    return false;
}

std::string Utf8ToCp1252KeptApart(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            // A text that reads as an escape already is kept as itself.
            char32_t cp = 0;
            // Only the '&' is replaced and the rest follows as plain text: "&#x416;" becomes
            // "&#x26;#x416;", which reads back as the seven characters it was.
            if (KeptApartEscapeLength(text.substr(i), cp) != 0)
                AppendEscape(out, '&');
            else
                out += '&';
            ++i;
            continue;
        }
        const size_t n = c >= 0x80 ? Utf8CharacterLength(text.substr(i)) : 0;
        if (n == 0) {
            out += text[i];
            ++i;
            continue;
        }
        const char32_t cp = DecodeUtf8(text.substr(i), n);
        const int b = CodePointToCp1252(cp);
        if (b < 0)
            AppendEscape(out, cp);
        else
            out += static_cast<char>(b);
        i += n;
    }
    return out;
}

std::string Cp1252KeptApartToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        // The scan jumps past a decoded escape and does not read its result again, so an '&' that
        // came from "&#x26;" cannot join the text after it into a second escape.
        const size_t escape = text[i] == '&' ? KeptApartEscapeLength(text.substr(i), cp) : 0;
        if (escape != 0) {
            AppendUtf8(out, cp);
            i += escape;
        } else {
            AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(text[i])));
            ++i;
        }
    }
    return out;
}
