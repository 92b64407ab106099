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
    std::strncpy(buffer, text != nullptr ? text : "", size - 1);
    buffer[size - 1] = '\0';
}
