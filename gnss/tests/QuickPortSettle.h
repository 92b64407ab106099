// Included by the test programs that open ports on pseudo-terminals: a
// pseudo-terminal has no line to settle, so their ports open and change
// their settings without the pause real adapters need
// (CGPSSerial::SetSettleMs); and the fake devices on them need none of the
// pauses a real receiver or modem does (guard times, restarts), so those
// are off too (SetDevicePauses). A test of a pause itself sets its own.
#pragma once

#include "gnss/CGPSSerial.h"
#include "platform/sync/DevicePauses.h"

namespace serialtest {

inline const bool kPortsOpenWithoutSettling = [] {
    CGPSSerial::SetSettleMs(0);
    SetDevicePauses(false);
    return true;
}();

} // namespace serialtest
