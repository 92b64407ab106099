#include "foundation/SettingsFileCheck.h"

#include "foundation/cogo_ini.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

CSettingsFileCheck::CSettingsFileCheck(const CString& path)
    : m_path(path)
{
}

bool CSettingsFileCheck::Int(const char* section, const char* key, bool (*usable)(int), int fallback, int* value)
{
    const char* text = cogo_ini_get(section, key);
    if (text[0] == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    const bool whole = end != text && *end == '\0' && errno == 0 && number >= INT_MIN && number <= INT_MAX;
    if (whole && (usable == nullptr || usable(static_cast<int>(number)))) {
        *value = static_cast<int>(number);
        return true;
    }
    CString kept;
    kept.Format("%d", fallback);
    Note(section, key, text, kept);
    return false;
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
    m_lines.push_back(line);
}

void CSettingsFileCheck::NoteLongLines()
{
    for (const cogo_text_long_line& skipped : cogo_ini_long_lines()) {
        CString line;
        line.Format("Line %d (\"%s...\") is longer than the program reads and was skipped; the next save of "
                    "the file leaves it out.", skipped.number,
            skipped.start.c_str());
        m_lines.push_back(line);
    }
}

CString CSettingsFileCheck::Text() const
{
    CString text = "The settings file \"" + m_path
        + "\" holds entries the program cannot use. The rest of the file is read as it stands:";
    for (const CString& line : m_lines)
        text += "\r\n" + line;
    return text;
}
