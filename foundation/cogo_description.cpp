#include "foundation/cogo_description.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The longest description the library reads.
constexpr size_t kLongest = 79;

void Put(char* out, const char* text, size_t length)
{
    if (out == nullptr)
        return;
    if (length > kLongest)
        length = kLongest;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

// Leading digits as an integer, as the C runtime reads them (optional blanks
// and sign first; no digits gives 0).
int LeadingInteger(const char* text)
{
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void cogo_split_description(
    const char* text, char code_separator, char line_separator, char* code, int* line, char* note)
{
    const char c = code_separator != '\0' ? code_separator : ':';
    const char l = line_separator != '\0' ? line_separator : '~';
    char copy[kLongest + 1] = "";
    if (text != nullptr)
        Put(copy, text, std::strlen(text));

    Put(code, "", 0);
    Put(note, "", 0);
    if (line != nullptr)
        *line = 0;

    const char* colon = std::strchr(copy, c);
    if (colon == nullptr) {
        Put(note, copy, std::strlen(copy));
        return;
    }
    Put(note, colon + 1, std::strlen(colon + 1));
    if (colon == copy)
        return;

    const size_t codeLength = static_cast<size_t>(colon - copy);
    const char* tilde = static_cast<const char*>(std::memchr(copy, l, codeLength));
    if (tilde == nullptr) {
        Put(code, copy, codeLength);
        return;
    }
    Put(code, copy, static_cast<size_t>(tilde - copy));
    // The line number is read from the code part only, never from the note.
    char number[kLongest + 1];
    Put(number, tilde + 1, static_cast<size_t>(colon - tilde - 1));
    if (line != nullptr)
        *line = LeadingInteger(number);
}
