#include "foundation/LoadStr.h"

#include "foundation/ResourceLog.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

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
