/*
 * Works out the internal radio's port from the controller kind in the application's settings; kind
 * 8 counts only when one of two program paths exists on the device. Nothing is cached here, so
 * each question asks the settings again.
 */
#include "totalstation/T2ControllerRadio.h"

#include "foundation/UnitsSettings.h"
#include "shell/KestrelwickApp.h"

int T2ControllerKind()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetUnitsSettings()->GetControllerKind() : 0;
}

int T2HasPackEnable()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    CUnitsSettings* units = app->GetUnitsSettings();
    return units->FileExists("\\SystemCF\\PackEnable\\PackEnable.exe") == 1
            || units->FileExists("\\SystemCF\\Utilities\\PackEnable.exe") == 1
        ? 1
        : 0;
}

int T2InternalRadioPort()
{
    switch (T2ControllerKind()) {
    case 5:
        return 2;
    case 6:
    case 7:
        return 3;
    case 8:
        return T2HasPackEnable() == 1 ? 2 : 0;
    default:
        return 0;
    }
}

int T2IsPoweredRadioPort(int port)
{
    const int kind = T2ControllerKind();
    if (kind == 6 || kind == 7)
        return port == 3 ? 1 : 0;
    if (kind == 8)
        return port == 2 && T2HasPackEnable() == 1 ? 1 : 0;
    // Kind 5 ends here too: it has a radio port but not a powered one.
    return 0;
}
