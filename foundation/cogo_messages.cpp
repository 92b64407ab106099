#include "cogo_messages.h"

#include "foundation/ShowMessageBox.h"
#include "platform/base/MessageBox.h"

#include <cstring>
#include <string>

namespace {

cogo_message_block g_block {};

void CopyInto(char (&dest)[256], const char* text)
{
    if (text == nullptr)
        text = "";
    std::strncpy(dest, text, sizeof dest - 1);
    dest[sizeof dest - 1] = '\0';
}

} // namespace

cogo_message_block* cogo_message()
{
    return &g_block;
}

void cogo_message_clear()
{
    g_block = cogo_message_block {};
}

void cogo_message_set(const char* text, const char* detail, const char* hint)
{
    CopyInto(g_block.text, text);
    CopyInto(g_block.detail, detail);
    CopyInto(g_block.hint, hint);
}

void cogo_error_beep()
{
    PlatformBeep(MB_ICONHAND);
}

void cogo_busy_cursor(int /*flag*/)
{
    // The cursor is loaded but never made current: no visible effect.
}

int cogo_error(const char* first, const char* second, const char* third)
{
    std::string message = first != nullptr ? first : "";
    for (const char* part : { second, third }) {
        if (part == nullptr || *part == '\0')
            continue;
        if (!message.empty())
            message += '\n';
        message += part;
    }
    if (message.empty())
        return 1;
    cogo_error_beep();
    // The library's caption is never set, so the title stays empty; the box
    // belongs to the program's active window.
    int answer = ShowMessageBox(nullptr, message.c_str(), "", MB_OK | MB_ICONHAND | MB_SETFOREGROUND);
    return answer == IDOK ? 1 : 0;
}
