// The Total Station Joystick dialog that turns a robotic instrument by
// hand. The instrument dialogs complete it; until then it closes at once.
#pragma once

#include "platform/base/WinTypes.h"

class CT2JoystickDlg {
public:
    int DoModal() { return IDCANCEL; }
};
