/*
 * Reads typed text with strtoll and strtod, then bounds what they return.
 */
#include "totalstation/T2TypedNumber.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

int T2TypedInt(const CString& text)
{
    errno = 0;
    // strtoll saturates at the long long range, so a 20-digit number still ends at INT_MAX.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double T2TypedNumber(const CString& text)
{
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}
