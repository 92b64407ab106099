#include "platform/dbf/DbfValue.h"

#include "platform/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ParseDbfNumber(const char* text, size_t len, double& value)
{
    value = 0.0;
    size_t first = 0;
    while (first < len && text[first] == ' ')
        ++first;
    size_t last = len;
    while (last > first && text[last - 1] == ' ')
        --last;
    if (first == last)
        return true;
    // Check the form before converting: strtod would also take hex, "inf",
    // "nan" and text with a number in front.
    size_t i = first;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    size_t digits = 0;
    size_t fraction = 0;
    uint64_t mantissa = 0;
    while (i < last && text[i] >= '0' && text[i] <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
        ++i;
        ++digits;
    }
    if (i < last && text[i] == '.') {
        ++i;
        while (i < last && text[i] >= '0' && text[i] <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
            ++i;
            ++digits;
            ++fraction;
        }
    }
    if (digits == 0)
        return false;
    // The usual form of a field (at most 15 digits, no exponent) is exact
    // as a whole number, and so is a power of ten up to 1e22: their
    // quotient is the correctly rounded value, as strtod would give it.
    if (i == last && digits <= 15 && fraction <= 22) {
        static const double kPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
        double v = static_cast<double>(mantissa) / kPowers[fraction];
        value = negative ? -v : v;
        return true;
    }
    if (i < last && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < last && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < last && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != last)
        return false;
    char buffer[64];
    size_t n = last - first;
    if (n >= sizeof buffer)
        return false;
    std::memcpy(buffer, text + first, n);
    buffer[n] = '\0';
    double v = std::strtod(buffer, nullptr);
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool FormatDbfNumber(double value, int width, int dec, std::string& out)
{
    out.clear();
    if (!std::isfinite(value) || width <= 0 || dec < 0)
        return false;
    // Whole numbers without decimals (index keys of record and node numbers
    // above all) are written as integers: the same text, without the cost
    // of the floating-point formatter. A value that shows as zero is
    // written without a sign.
    if (value == 0.0)
        value = 0.0;
    if (dec == 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        const int length = static_cast<int>(result.ptr - digits);
        if (length > width)
            return false;
        out.assign(static_cast<size_t>(width - length), ' ');
        out.append(digits, static_cast<size_t>(length));
        return true;
    }
    // The exact decimal expansion, rounded as "%.*f" rounds it, without
    // the formatter's parsing of a format (an import writes three of these
    // for every point).
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, dec);
    if (result.ec != std::errc())
        return false;
    *result.ptr = '\0';
    DropSignOfZero(buffer);
    const int length = static_cast<int>(std::strlen(buffer));
    if (length > width)
        return false;
    out.assign(static_cast<size_t>(width - length), ' ');
    out.append(buffer, static_cast<size_t>(length));
    return true;
}

bool FormatDbfLong(long value, int width, std::string& out)
{
    out.clear();
    if (width <= 0)
        return false;
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(result.ptr - digits);
    if (length > width)
        return false;
    out.assign(static_cast<size_t>(width - length), ' ');
    out.append(digits, static_cast<size_t>(length));
    return true;
}

bool IsDbfTrue(char ch)
{
    return ch == 'T' || ch == 't' || ch == 'Y' || ch == 'y';
}

bool IsDbfLogicalByte(char ch)
{
    switch (ch) {
    case 'T':
    case 't':
    case 'F':
    case 'f':
    case 'Y':
    case 'y':
    case 'N':
    case 'n':
    case '?':
    case ' ':
        return true;
    default:
        return false;
    }
}

bool IsDbfDateText(const char* text, size_t len)
{
    if (len != 8)
        return false;
    bool blank = true;
    bool digits = true;
    for (size_t i = 0; i < len; ++i) {
        blank = blank && text[i] == ' ';
        digits = digits && text[i] >= '0' && text[i] <= '9';
    }
    return blank || digits;
}

void EncodeDbfNumberKey(double value, unsigned char out[8])
{
    if (value == 0.0 || !std::isfinite(value))
        value = 0.0; // one key for +0 and -0
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative numbers: all bits flipped (larger magnitude sorts first);
    // positive: the sign bit set, so that they follow every negative.
    if (bits & 0x8000000000000000ULL)
        bits = ~bits;
    else
        bits |= 0x8000000000000000ULL;
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>((bits >> (56 - 8 * i)) & 0xFF);
}
