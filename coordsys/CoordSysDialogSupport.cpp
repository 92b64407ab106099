#include "coordsys/CoordSysDialogSupport.h"

#include "gnss/CGnssController.h"
#include "shell/KestrelwickApp.h"

#include <cstring>

CCoordSysConverter* AppConverter()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetGnssController()->GetConverter() : nullptr;
}

UINT TemplateForLayout(UINT handHeld, UINT desktop)
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsDesktopLayout() ? desktop : handHeld;
}

void CopyName(char* buffer, size_t size, const char* text)
{
    if (buffer == nullptr || size == 0)
        return;
    // A name cut short would name another system or file: one that does not
    // fit leaves the buffer empty (nothing chosen).
    const char* name = text != nullptr ? text : "";
    const size_t length = std::strlen(name);
    if (length >= size) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, name, length + 1);
}
