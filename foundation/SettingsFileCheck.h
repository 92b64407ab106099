// What a reader of a settings or profile file found it cannot use: entries
// whose values lie outside what the program can work with (a unit code it
// does not know, a precision no list offers) and lines the INI reader passed
// over for their length. Each such entry keeps its default, and the crew is
// told in one message which keys of which file were replaced, so that a
// damaged file neither goes unnoticed nor blanks the lists and coordinates
// that depend on it.
//
// Readers take their entries through it (after the file is loaded into the
// INI module) and show its text once at the end. Readers of one file at one
// load (the program's settings, then the instrument and receiver profiles
// read from the same file) share one check, so that the crew gets one
// message: a line it holds already is not added again.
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
    // The same for a number with decimals: a finite number from `low` to
    // `high` (text and all: "1.5m" is refused). The INI module's no-value
    // mark (-99999999), which the writers put down for a value never set,
    // counts as a missing entry.
    bool Real(const char* section, const char* key, double low, double high, double fallback, double* value);
    // For readers that fill a record entry by entry: the entry's value when
    // usable, `fallback` (noted) when not, and `absent` when the entry is
    // missing or empty. An entry holding `absent` itself (or, for a
    // decimal, the no-value mark) reads as `absent`: it is what a save
    // writes back for a missing entry.
    int IntValue(const char* section, const char* key, bool (*usable)(int), int fallback, int absent);
    double RealValue(const char* section, const char* key, double low, double high, double fallback, double absent);
    // The entry's text when the entry is there and is one of `choices`
    // (exactly): true with *value; another text is noted with `fallback`.
    bool Choice(const char* section, const char* key, const std::vector<CString>& choices,
        const CString& fallback, CString* value);
    // Notes an entry the reader checked itself: it keeps `fallback`.
    void Note(const char* section, const char* key, const CString& value, const CString& fallback);
    // The same for a file of keywords without sections.
    void Note(const char* key, const CString& value, const CString& fallback);
    // Notes the lines the INI reader passed over for their length since it
    // last opened the file (once: the readers sharing the check open the
    // same file again).
    void NoteLongLines();

    bool IsClean() const { return m_lines.empty(); }
    // The message: the file, then one line per entry or line. Readers show
    // it once the INI module is free again (a box runs other work).
    CString Text() const;

private:
    void Add(const CString& line);

    CString m_path;
    std::vector<CString> m_lines;
    bool m_longLinesNoted = false;
};
