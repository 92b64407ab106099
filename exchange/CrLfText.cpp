/*
 * Appends text to a string with a carriage return put before each line feed, either straight from
 * a buffer or after printf-style formatting.
 */
#include "exchange/CrLfText.h"

#include <cstdio>

void AppendCrLf(std::string& out, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
}

void AppendFormattedCrLf(std::string& out, const char* format, va_list args)
{
    char buffer[1024];
    va_list again;
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        AppendCrLf(out, buffer, static_cast<std::size_t>(length));
    } else if (length >= 0) {
        std::string large(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(large.data(), large.size(), format, again);
        AppendCrLf(out, large.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
}
