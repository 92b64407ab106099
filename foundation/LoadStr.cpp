#include "foundation/LoadStr.h"

#include "foundation/ResourceLog.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <cstring>
#include <string>

namespace {

// The Windows primary language id of English.
constexpr WORD kLanguageEnglish = 9;

const char* const kUnknownText = "???";

// Every fault of the lookup is logged as an error with LoadStr as source.
void LogError(int line, const CString& text)
{
    CResourceLog::SetSource("LoadStr", line)->Write(3, text);
}

} // namespace

LoadStr::LoadStr(UINT id, const CString& english)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !ResourceTableAttached()) {
        LogError(__LINE__, "Application resource handle doesn't exist yet!");
        CString::operator=(kUnknownText);
        return;
    }

    CString number;
    number.Format("%u", id);

    CString loaded;
    if (!loaded.LoadString(id)) {
        LogError(__LINE__, "Unknown resource string id : " + number);
        CString::operator=(english.IsEmpty() ? CString(kUnknownText) : english);
        return;
    }

    if (app->GetLanguage() == kLanguageEnglish && loaded != english) {
        // The literal in the code is the English text; a resource table that
        // disagrees with it is reported so that the table can be mended.
        LogError(__LINE__,
            "The string within the resource table does not match the compare string for ID : " + number);
        LogError(__LINE__, "-- String Table entry =  : " + loaded);
        LogError(__LINE__, "-- Comparison string  =  : " + english + "\n");
        CString::operator=(english);
        return;
    }
    CString::operator=(loaded);
}

CString FormatConversions(const CString& format)
{
    CString kinds;
    const std::string& text = format.str();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        // Flags, width, precision and length, then the conversion. A '*'
        // width or precision takes an int argument of its own.
        CString stars;
        while (j < text.size() && std::strchr("-+ #0123456789.hlLqjzt*", text[j]) != nullptr) {
            if (text[j] == '*')
                stars += "d";
            ++j;
        }
        kinds += stars;
        if (j >= text.size() || text[j] == 'n') {
            kinds += "?";
            break;
        }
        char kind = text[j];
        // The integer and the floating conversions take the same arguments.
        if (std::strchr("dicouxX", kind) != nullptr)
            kind = std::strchr("di", kind) != nullptr ? 'd' : 'u';
        else if (std::strchr("eEfFgGaA", kind) != nullptr)
            kind = 'f';
        kinds += CString(std::string(1, kind).c_str());
        // The length modifiers change the argument's size: they must match.
        for (size_t k = i + 1; k < j; ++k)
            if (std::strchr("hlLqjzt", text[k]) != nullptr)
                kinds += CString(std::string(1, text[k]).c_str());
        i = j;
    }
    return kinds;
}

CString LoadFormatStr(UINT id, const char* english)
{
    const CString text = LoadStr(id, english);
    if (FormatConversions(text) == FormatConversions(english))
        return text;
    LogError(__LINE__, "The resource text does not take the arguments of its format: " + text);
    return CString(english);
}
