/*
 * Reads typed values out of the INI module by section and key, and gathers a sentence for each
 * value it has to turn down. The readers parse the entry's text strictly, test it against the
 * caller's limits and pass refusals through Note to Add, which keeps the lines in order without
 * repeats. Text joins those lines into one message. The path is used only in that message: lookups
 * go to whatever the INI module holds, so the file must be loaded first.
 */
#include "foundation/SettingsFileCheck.h"

#include "foundation/cogo_ini.h"
#include "foundation/cogo_values.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

CSettingsFileCheck::CSettingsFileCheck(const CString& path)
    : m_path(path)
{
}

namespace {

// What a missing decimal reads as (cogo_ini_get_double), and what the
// writers put down for a value never set.
constexpr double kNoValue = -99999999.0;

// The whole text as a whole number that an int holds.
bool ParseWhole(const char* text, int* number)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale value would refuse a good
    // number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // "12x" stops at the x and is refused. "3000000000" is caught by errno where long has 32 bits,
    // and by the INT_MAX test where it has 64.
    if (end == text || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *number = static_cast<int>(parsed);
    return true;
}

// The whole text as a finite number.
bool ParseReal(const char* text, double* number)
{
    char* end = nullptr;
    *number = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan" and turns an overflow into infinity; isfinite refuses
    // all three.
    return end != text && *end == '\0' && std::isfinite(*number);
}

} // namespace

bool CSettingsFileCheck::Int(const char* section, const char* key, bool (*usable)(int), int fallback, int* value)
{
    const char* text = cogo_ini_get(section, key);
    if (text[0] == '\0')
        return false;
    int number = 0;
    // *value is written only on success, so a caller's preset default survives a refusal; IntValue
    // depends on this.
    if (ParseWhole(text, &number) && (usable == nullptr || usable(number))) {
        *value = number;
        return true;
    }
    CString kept;
    kept.Format("%d", fallback);
    Note(section, key, text, kept);
    return false;
}

bool CSettingsFileCheck::Real(const char* section, const char* key, double low, double high, double fallback,
    double* value)
{
    const char* text = cogo_ini_get(section, key);
    if (text[0] == '\0')
        return false;
    double number = 0.0;
    const bool finite = ParseReal(text, &number);
    // The no-value mark is a value never set, written back as it was read:
    // the entry counts as missing.
    if (finite && number == kNoValue)
        return false;
    // Both limits are inclusive.
    if (finite && number >= low && number <= high) {
        *value = number;
        return true;
    }
    Note(section, key, text, fallback == kNoValue ? CString("no value") : CString(cogo_exact_text(fallback, 0).text));
    return false;
}

int CSettingsFileCheck::IntValue(const char* section, const char* key, bool (*usable)(int), int fallback, int absent)
{
    const char* text = cogo_ini_get(section, key);
    int value = absent;
    // What a missing entry reads as is what a save writes back for it.
    if (text[0] == '\0' || (ParseWhole(text, &value) && value == absent))
        return absent;
    value = fallback;
    Int(section, key, usable, fallback, &value);
    return value;
}

double CSettingsFileCheck::RealValue(const char* section, const char* key, double low, double high, double fallback,
    double absent)
{
    const char* text = cogo_ini_get(section, key);
    double value = absent;
    if (text[0] == '\0' || (ParseReal(text, &value) && (value == kNoValue || value == absent)))
        return absent;
    // ParseReal may have overwritten value even when it failed, so the fallback is set again
    // before Real runs.
    value = fallback;
    Real(section, key, low, high, fallback, &value);
    return value;
}

bool CSettingsFileCheck::Choice(const char* section, const char* key, const std::vector<CString>& choices,
    const CString& fallback, CString* value)
{
    const CString text = cogo_ini_get(section, key);
    if (text.IsEmpty())
        return false;
    for (const CString& choice : choices) {
        if (choice == text) {
            *value = text;
            return true;
        }
    }
    Note(section, key, text, fallback);
    return false;
}

void CSettingsFileCheck::Note(const char* section, const char* key, const CString& value, const CString& fallback)
{
    CString line;
    line.Format("[%s] %s=%s cannot be used; %s is used in its place.", section, key, value.c_str(), fallback.c_str());
    Add(line);
}

void CSettingsFileCheck::Note(const char* key, const CString& value, const CString& fallback)
{
    CString line;
    line.Format("%s=%s cannot be used; %s is used in its place.", key, value.c_str(), fallback.c_str());
    Add(line);
}

void CSettingsFileCheck::Add(const CString& line)
{
    // Whole sentences are compared, so one entry noted with two different fallbacks gives two
    // lines.
    for (const CString& held : m_lines)
        if (held == line)
            return;
    m_lines.push_back(line);
}

void CSettingsFileCheck::NoteLongLines()
{
    if (m_longLinesNoted)
        return;
    // Set even when the list is empty, so a call made before the file is loaded would use up the
    // only pass.
    m_longLinesNoted = true;
    for (const cogo_text_long_line& skipped : cogo_ini_long_lines()) {
        CString line;
        line.Format("Line %d (\"%s...\") is longer than the program reads and was skipped; the next save of "
                    "the file leaves it out.", skipped.number,
            skipped.start.c_str());
        Add(line);
    }
}

CString CSettingsFileCheck::Text() const
{
    // The introduction is built even with no lines held, so ask IsClean first.
    CString text = "The settings file \"" + m_path
        + "\" holds entries the program cannot use. The rest of the file is read as it stands:";
    for (const CString& line : m_lines)
        text += "\r\n" + line;
    return text;
}
