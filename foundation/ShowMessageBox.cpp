#include "foundation/ShowMessageBox.h"

#include "platform/base/MessageBox.h"
#include "platform/win/WinApi.h"
#include "platform/win/Wnd.h"

namespace {

// The application's own box is titled with the application's name.
const char* const kApplicationTitle = "Kestrelwick";

} // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    CString message = text != nullptr ? text : "";
    if (owner == nullptr) {
        CWnd* mainWindow = AfxGetMainWnd();
        if (mainWindow == nullptr || mainWindow->GetSafeHwnd() == nullptr) {
            // Before the main window exists there is no window to own the
            // box: the application's own box stands in, with its OK button.
            PlatformMessageBox(nullptr, message, kApplicationTitle, MB_OK);
            return IDOK;
        }
        owner = ::GetActiveWindow();
    }
    const int answer = PlatformMessageBox(owner, message, caption != nullptr ? caption : "", style);
    // The box leaves a hole in its owner until the owner's next paint.
    if (owner != nullptr && ::IsWindow(owner))
        ::UpdateWindow(owner);
    return answer;
}
