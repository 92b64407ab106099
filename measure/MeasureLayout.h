// The dialog template of the screen form the program runs in: the
// landscape one in the landscape layouts, else the portrait one.
#pragma once

#include "shell/KestrelwickApp.h"

inline UINT GetAppLayoutTemplate(UINT portrait, UINT landscape)
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape() ? landscape : portrait;
}
