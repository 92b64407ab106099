// The application's free-memory check, asked by long loads before they go
// on (raw file processing, figure and table loads, layers).
#include "shell/KestrelwickApp.h"

#include "foundation/LoadStr.h"
#include "shell/MessageDlg.h"

#include <sys/sysinfo.h>

namespace {

// Available physical memory in KB.
double freeMemoryKb()
{
    struct sysinfo info { };
    if (::sysinfo(&info) != 0)
        return 0.0;
    return static_cast<double>(info.freeram + info.bufferram) * info.mem_unit / 1024.0;
}

} // namespace

int CKestrelwickApp::CheckFreeMemory(double limitKb, int ask)
{
    if (!m_memoryTesting)
        return 1;
    if (freeMemoryKb() >= limitKb)
        return 1;
    if (ask == 1) {
        CString text;
        text.Format(LoadStr(22026,
                        "The amount of available free memory has been reduced to a critical level (%.0fKB). "
                        "Continuing may cause inconsistent program behaviour."),
            limitKb);
        CMessageDlg box(LoadStr(22027, "Memory Warning"));
        box.ShowContinue(text, LoadStr(22029, "Continue testing memory?"));
    }
    return 0;
}
