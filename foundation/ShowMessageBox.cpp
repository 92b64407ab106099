#include "foundation/ShowMessageBox.h"

#include "platform/base/MessageBox.h"

namespace {

// The application's own box is titled with the application's name.
const char* const kApplicationTitle = "Kestrelwick";

} // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    CString message = text != nullptr ? text : "";
    if (owner == nullptr) {
        // The program has no main window yet (the window layer makes it), so
        // there is no active window to own the box.
        PlatformMessageBox(nullptr, message, kApplicationTitle, MB_OK);
        return IDOK;
    }
    return PlatformMessageBox(owner, message, caption != nullptr ? caption : "", style);
}
