#include "model/LandXmlValueWriters.h"

#include "foundation/cogo_values.h"
#include "model/CLandXmlWriter.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 309 integer digits, a sign, a point, eight decimals and the blank, with
// room to spare.
constexpr size_t kFixed8Room = 340;

// Two decimal digits at a time.
constexpr char kDigitPairs[]
    = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";

void PutDigitPair(char* out, uint32_t pair)
{
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
}

// The eight decimals of the fraction bits / 2^shift (below 1), rounded
// from its exact value to nearest, ties to even; 10^8 when the fraction
// rounds up to a whole unit. bits is below 2^53, so bits * 10^8 fits in
// 80 bits.
uint64_t RoundedDecimals(uint64_t bits, int shift)
{
    unsigned __int128 scaled = static_cast<unsigned __int128>(bits) * 100000000u;
    if (shift < 64) {
        auto quotient = static_cast<uint64_t>(scaled >> shift);
        uint64_t rest = static_cast<uint64_t>(scaled) & ((uint64_t(1) << shift) - 1);
        uint64_t half = uint64_t(1) << (shift - 1);
        return rest > half || (rest == half && (quotient & 1) != 0) ? quotient + 1 : quotient;
    }
    if (shift > 80) // below half a unit of the eighth decimal
        return 0;
    auto quotient = static_cast<uint64_t>(scaled >> shift);
    unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    return rest > half || (rest == half && (quotient & 1) != 0) ? quotient + 1 : quotient;
}

// Fixed notation with eight decimals, rounded from the exact binary value
// (to nearest, ties to even) as printf's "%.8lf" rounds, without the locale
// and printf's overhead: a save formats three numbers per point. Values
// below 1e15 in magnitude are done in integer arithmetic on the binary
// significand; others go to to_chars, which gives the same digits more
// slowly.
size_t FormatFixed8(double value, char* buffer, size_t size)
{
    // A value a hair below zero is written 0.00000000, never with a sign.
    if (std::signbit(value) && value > -1.0)
        value = cogo_shown_value(value, 8);
    char* p = buffer;
    double magnitude = std::fabs(value);
    if (magnitude < 1e15) {
        if (std::signbit(value))
            *p++ = '-';
        uint64_t whole = 0;
        uint64_t decimals = 0;
        auto raw = std::bit_cast<uint64_t>(magnitude);
        int biased = static_cast<int>(raw >> 52);
        if (biased != 0) { // zero and subnormals are 0.00000000
            // magnitude = significand / 2^shift; below 1e15 (2^50) the
            // shift is at least 3.
            uint64_t significand = (raw & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
            int shift = 1075 - biased;
            uint64_t fraction = significand;
            if (shift < 64) {
                whole = significand >> shift;
                fraction = significand & ((uint64_t(1) << shift) - 1);
            }
            decimals = RoundedDecimals(fraction, shift);
            if (decimals == 100000000u) [[unlikely]] {
                ++whole;
                decimals = 0;
            }
        }
        auto result = std::to_chars(p, buffer + size, whole);
        p = result.ptr;
        *p++ = '.';
        // Eight decimals: two halves of four digits, two at a time.
        auto part = static_cast<uint32_t>(decimals);
        uint32_t high = part / 10000;
        uint32_t low = part % 10000;
        PutDigitPair(p, high / 100);
        PutDigitPair(p + 2, high % 100);
        PutDigitPair(p + 4, low / 100);
        PutDigitPair(p + 6, low % 100);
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
    writer.WriteAttribute(name, value.str());
}

void WriteXmlDouble(double value, CLandXmlWriter& writer)
{
    // Formatted in place: a save writes three numbers per point.
    if (char* out = writer.Reserve(kFixed8Room))
        writer.Commit(out + FormatFixed8(value, out, kFixed8Room));
}

CString FormatXmlDouble(double value)
{
    char buffer[kFixed8Room];
    size_t length = FormatFixed8(value, buffer, sizeof buffer);
    return CString(std::string_view(buffer, length));
}

void WriteXmlInt(int value, CLandXmlWriter& writer)
{
    // Eleven characters at most ("-2147483648") and the blank.
    constexpr size_t kRoom = 16;
    char* out = writer.Reserve(kRoom);
    if (out == nullptr)
        return;
    auto result = std::to_chars(out, out + kRoom - 1, value);
    *result.ptr = ' ';
    writer.Commit(result.ptr + 1);
}

void WriteXmlBool(bool value, CLandXmlWriter& writer)
{
    writer.Write(value ? "true" : "false");
}
