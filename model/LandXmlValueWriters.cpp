#include "model/LandXmlValueWriters.h"

#include "model/CLandXmlWriter.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Fixed notation with eight decimals, rounded from the exact binary value
// (to nearest, ties to even) as printf's "%.8lf" rounds, without the locale
// and printf's overhead: a save formats three numbers per point. Values
// below 1e15 in magnitude are done in integer arithmetic; others go to
// to_chars, which gives the same digits more slowly.
size_t FormatFixed8(double value, char* buffer, size_t size)
{
    char* p = buffer;
    double magnitude = std::fabs(value);
    if (magnitude < 1e15) {
        if (std::signbit(value))
            *p++ = '-';
        uint64_t whole = static_cast<uint64_t>(magnitude);
        double fraction = magnitude - static_cast<double>(whole); // exact
        uint64_t decimals = 0;
        auto raw = std::bit_cast<uint64_t>(fraction);
        int biased = static_cast<int>((raw >> 52) & 0x7FF);
        if (biased != 0) { // zero, or too small to reach the eighth decimal
            // fraction = bits / 2^shift with the 53 significant bits.
            uint64_t bits = (raw & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
            int shift = 1075 - biased; // at least 53, as the fraction is below 1
            if (shift < 120) {
                unsigned __int128 scaled = static_cast<unsigned __int128>(bits) * 100000000u;
                auto quotient = static_cast<uint64_t>(scaled >> shift);
                unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
                unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
                if (rest > half || (rest == half && (quotient & 1) != 0))
                    ++quotient;
                decimals = quotient;
            }
            // (A fraction below 2^-67 rounds to 0.)
            if (decimals == 100000000u) {
                ++whole;
                decimals = 0;
            }
        }
        auto result = std::to_chars(p, buffer + size, whole);
        p = result.ptr;
        *p++ = '.';
        // Eight decimals, two at a time.
        auto part = static_cast<uint32_t>(decimals);
        for (int i = 6; i >= 0; i -= 2) {
            uint32_t pair = part % 100;
            part /= 100;
            p[i] = static_cast<char>('0' + pair / 10);
            p[i + 1] = static_cast<char>('0' + pair % 10);
        }
        p += 8;
        *p++ = ' ';
        return static_cast<size_t>(p - buffer);
    }
    auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::fixed, 8);
    if (result.ec != std::errc())
        return 0;
    *result.ptr = ' ';
    return static_cast<size_t>(result.ptr - buffer) + 1;
}

} // namespace

void WriteXmlText(const CString& text, CLandXmlWriter& writer)
{
    if (text.IsEmpty())
        return;
    writer.WriteValue(text.str());
}

void WriteXmlAttribute(const char* name, const CString& value, CLandXmlWriter& writer)
{
    // " name=\"" as one piece: a save writes millions of them.
    char head[64];
    size_t length = std::strlen(name);
    if (length + 3 <= sizeof head) {
        head[0] = ' ';
        std::memcpy(head + 1, name, length);
        head[length + 1] = '=';
        head[length + 2] = '"';
        writer.Write(std::string_view(head, length + 3));
    } else {
        writer.Write(" ");
        writer.Write(name);
        writer.Write("=\"");
    }
    WriteXmlText(value, writer);
    writer.Write("\"");
}

void WriteXmlDouble(double value, CLandXmlWriter& writer)
{
    // 309 integer digits, a sign, a point, eight decimals and the blank.
    char buffer[340];
    size_t length = FormatFixed8(value, buffer, sizeof buffer);
    writer.Write(std::string_view(buffer, length));
}

CString FormatXmlDouble(double value)
{
    char buffer[340];
    size_t length = FormatFixed8(value, buffer, sizeof buffer);
    return CString(std::string_view(buffer, length));
}

void WriteXmlInt(int value, CLandXmlWriter& writer)
{
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = ' ';
    writer.Write(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer) + 1));
}

void WriteXmlBool(bool value, CLandXmlWriter& writer)
{
    writer.Write(value ? "true" : "false");
}
