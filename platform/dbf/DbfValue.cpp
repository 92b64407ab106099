#include "platform/dbf/DbfValue.h"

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
    if (text[i] == '+' || text[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < last && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < last && text[i] == '.') {
        ++i;
        while (i < last && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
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
    char buffer[400];
    int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, dec, value);
    if (n <= 0 || n > width)
        return false;
    out.assign(buffer, static_cast<size_t>(n));
    return true;
}

bool FormatDbfLong(long value, int width, std::string& out)
{
    out.clear();
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
    if (n <= 0 || n > width)
        return false;
    out.assign(buffer, static_cast<size_t>(n));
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
