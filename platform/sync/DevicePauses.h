// The pauses a device on a port needs that no answer ends: a modem's guard
// time around its escape, time to restart into another application or to
// take a setting, a rest between bursts of requests. They are waited on the
// sync clock while pauses are on, as they are unless set; test programs
// whose far end is a fake device, which needs none, switch them off for the
// process (a test of a pause itself switches them on).
#pragma once

#include "platform/base/WinTypes.h"

void SetDevicePauses(bool on);
bool DevicePausesOn();
// `ms` of such a pause, or 0 while pauses are off.
DWORD DevicePauseMs(DWORD ms);
// Waits `ms` of such a pause (nothing while pauses are off).
void DevicePause(DWORD ms);
