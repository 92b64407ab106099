// What a reader of a settings or profile file found it cannot use: entries
// whose values lie outside what the program can work with (a unit code it
// does not know, a precision no list offers) and lines the INI reader passed
// over for their length. Each such entry keeps its default, and the crew is
// told in one message which keys of which file were replaced, so that a
// damaged file neither goes unnoticed nor blanks the lists and coordinates
// that depend on it.
//
// Readers take their entries through it (after the file is loaded into the
// INI module) and show its text once at the end.
#pragma once

#include "platform/base/CString.h"

#include <vector>

class CSettingsFileCheck {
public:
    explicit CSettingsFileCheck(const CString& path);

    // The entry's integer, when the entry is there and `usable` takes it:
    // true with *value. An entry that is no whole number or that `usable`
    // refuses is noted with the default it keeps (`fallback`), and false.
    // A missing or empty entry: false, nothing noted.
    bool Int(const char* section, const char* key, bool (*usable)(int), int fallback, int* value);
    // The entry's text when the entry is there and is one of `choices`
    // (exactly): true with *value; another text is noted with `fallback`.
    bool Choice(const char* section, const char* key, const std::vector<CString>& choices,
        const CString& fallback, CString* value);
    // Notes an entry the reader checked itself: it keeps `fallback`.
    void Note(const char* section, const char* key, const CString& value, const CString& fallback);
    // Notes the lines the INI reader passed over for their length since it
    // last opened the file.
    void NoteLongLines();

    bool IsClean() const { return m_lines.empty(); }
    // The message: the file, then one line per entry or line. Readers show
    // it once the INI module is free again (a box runs other work).
    CString Text() const;

private:
    CString m_path;
    std::vector<CString> m_lines;
};
