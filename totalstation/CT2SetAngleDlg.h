// The Set Angle dialog that turns the instrument or sets its horizontal
// angle. The instrument dialogs complete it; until then it closes at once.
#pragma once

#include "platform/base/WinTypes.h"

class CT2SetAngleDlg {
public:
    int DoModal() { return IDCANCEL; }
};
