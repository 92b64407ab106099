#include "gnss/NmeaFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ';' || c == '*';
}

// Calls `visit(begin, end)` for each field until it answers false.
template <class Visit>
void SplitFields(const char* text, Visit visit)
{
    const char* begin = text;
    int braces = 0;
    bool quoted = false;
    for (const char* p = text;; ++p) {
        char c = *p;
        if (c == 0) {
            visit(begin, p);
            return;
        }
        if (braces == 0 && c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '{') {
            ++braces;
        } else if (!quoted && c == '}' && braces > 0) {
            --braces;
        } else if (braces == 0 && !quoted && IsSeparator(c)) {
            if (!visit(begin, p))
                return;
            begin = p + 1;
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int CountFields(const char* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    int n = 0;
    SplitFields(text, [&](const char*, const char*) {
        ++n;
        return true;
    });
    return n;
}

int GetField(const char* text, int n, CString& field)
{
    if (text == nullptr || n < 1)
        return 0;
    int index = 0;
    const char* begin = nullptr;
    const char* end = nullptr;
    SplitFields(text, [&](const char* b, const char* e) {
        if (++index < n)
            return true;
        begin = b;
        end = e;
        return false;
    });
    if (begin == nullptr || end == begin)
        return 0;
    if (end - begin >= 2 && *begin == '{' && end[-1] == '}') {
        ++begin;
        --end;
    }
    field = CString(begin, static_cast<int>(end - begin));
    return 1;
}

namespace {

// Field n converted by `convert` (the C library's leading-number rules).
template <class T, class Convert>
int GetFieldAs(const char* text, int n, T& value, Convert convert)
{
    CString field;
    if (!GetField(text, n, field))
        return 0;
    value = static_cast<T>(convert(field));
    return 1;
}

} // namespace

int GetFieldDouble(const char* text, int n, double& value)
{
    return GetFieldAs(text, n, value, [](const char* f) { return atof(f); });
}

int GetFieldInt(const char* text, int n, int& value)
{
    return GetFieldAs(text, n, value, [](const char* f) { return atoi(f); });
}

int GetFieldLong(const char* text, int n, int& value)
{
    return GetFieldAs(text, n, value, [](const char* f) { return atol(f); });
}

int AppendNmeaChecksum(char* text, size_t capacity)
{
    size_t length = strnlen(text, capacity);
    if (length + 6 > capacity)
        return 0;
    unsigned sum = 0;
    for (size_t i = 1; i < length; ++i)
        sum ^= static_cast<unsigned char>(text[i]);
    snprintf(text + length, capacity - length, "*%02X\r\n", sum & 0xFF);
    return 1;
}

int CheckNmeaChecksum(const char* sentence)
{
    const char* star = strrchr(sentence, '*');
    if (star == nullptr)
        return 0;
    const char* start = sentence;
    if (*start == '$' || *start == '!')
        ++start;
    unsigned sum = 0;
    for (const char* p = start; p < star; ++p)
        sum ^= static_cast<unsigned char>(*p);
    int high = HexDigit(star[1]);
    int low = high < 0 ? -1 : HexDigit(star[2]);
    if (low < 0)
        return -1;
    // Only line-end characters may follow the two digits.
    for (const char* p = star + 3; *p; ++p)
        if (*p != '\r' && *p != '\n')
            return -1;
    return static_cast<unsigned>(high * 16 + low) == (sum & 0xFF) ? 1 : -1;
}
