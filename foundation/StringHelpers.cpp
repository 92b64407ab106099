/*
 * Copies and joins C strings in buffers whose size is never passed in, so the caller must provide
 * the room, and converts CString to and from plain text.
 */
#include "foundation/StringHelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

void CopyString(char* destination, const char* source)
{
    // memmove allows the two texts to overlap, as when one is shifted within its own buffer.
    std::memmove(destination, source, std::strlen(source) + 1);
}

void CopyStringChecked(char* destination, const char* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    CopyString(destination, source);
}

void BuildPath(char* out, const char* drive, const char* folder, const char* name, const char* extension)
{
    if (out == nullptr)
        return;
    auto given = [](const char* part) { return part != nullptr && *part != '\0'; };

    // Built apart from `out`, since the parts may point into it.
    std::string path;
    if (given(drive)) {
        // Only the first character counts, so "C" and "C:" both give "C:"; no separator follows,
        // so folder "Jobs" makes "C:Jobs\".
        path += drive[0];
        path += ':';
    }
    if (given(folder)) {
        path += folder;
        if (path.back() != '\\' && path.back() != '/')
            path += '\\';
    }
    if (given(name))
        path += name;
    if (given(extension)) {
        if (extension[0] != '.')
            path += '.';
        path += extension;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
}

int CStringToInt(const CString& text)
{
    return std::atoi(text.c_str());
}

void CStringToChars(const CString& text, char* out)
{
    // The extra byte is the terminating NUL, which GetLength() leaves out.
    std::memcpy(out, text.c_str(), static_cast<size_t>(text.GetLength()) + 1);
}

void CharsToCString(const char* text, CString& out)
{
    out = text != nullptr ? text : "";
}
