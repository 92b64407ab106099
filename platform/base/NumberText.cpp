#include "platform/base/NumberText.h"

#include "platform/base/CString.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void DropSignOfZero(char* text)
{
    if (text == nullptr || std::strchr(text, '-') == nullptr || std::strpbrk(text, "123456789") != nullptr)
        return;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (*in != '-')
            *out++ = *in;
    *out = '\0';
}

void DropSignOfZero(CString& text)
{
    DropSignOfZero(text.GetBuffer());
    text.ReleaseBuffer();
}

bool TakeSignOfShownValue(CString& text)
{
    DropSignOfZero(text);
    if (text.IsEmpty() || text.GetAt(0) != '-')
        return false;
    text.Delete(0);
    return true;
}

double ShownValue(double value, int decimals)
{
    if (!std::isfinite(value) || value > 0.0)
        return value;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    DropSignOfZero(text);
    return text[0] == '-' ? value : 0.0;
}

std::string FixedText(double value, int decimals)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, ShownValue(value, decimals));
    return text;
}

size_t FixedTextLength(double value, int decimals)
{
    const int dec = decimals < 0 ? 0 : decimals;
    const double magnitude = std::fabs(value);
    // Rounding to `dec` decimals moves the value by half a unit of its last
    // decimal at most; the digits before the point are those of every value
    // that near, unless a power of ten lies within reach (with room for the
    // rounding of the comparison itself).
    if (std::isfinite(value) && dec <= 15 && magnitude >= 1.0 && magnitude < 1e15) {
        static constexpr double kPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
            1e13, 1e14, 1e15 };
        static constexpr double kHalfUnits[] = { 5e-1, 5e-2, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10,
            5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16 };
        int digits = 1;
        while (digits < 15 && magnitude >= kPowers[digits])
            ++digits;
        const double reach = kHalfUnits[dec] + magnitude * 1e-12;
        if (magnitude - reach >= kPowers[digits - 1] && magnitude + reach < kPowers[digits])
            return (value < 0 ? 1 : 0) + static_cast<size_t>(digits) + (dec > 0 ? static_cast<size_t>(dec) + 1 : 0);
    }
    return FixedText(value, decimals).size();
}
