// Small helpers the coordinate system dialogs share.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

class CCoordSysConverter;

// The application's conversion service, or null without an application.
CCoordSysConverter* AppConverter();
// The desktop template on the desktop layout, else the hand-held one.
UINT TemplateForLayout(UINT handHeld, UINT desktop);
// Copies a name into a fixed buffer, cut to fit and always terminated.
void CopyName(char* buffer, size_t size, const char* text);
