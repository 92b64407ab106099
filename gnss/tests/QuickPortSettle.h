// Included by the test programs that open ports on pseudo-terminals: a
// pseudo-terminal has no line to settle, so their ports open and change
// their settings without the pause real adapters need
// (CGPSSerial::SetSettleMs). A test of the pause itself sets its own.
#pragma once

#include "gnss/CGPSSerial.h"

namespace serialtest {

inline const bool kPortsOpenWithoutSettling = [] {
    CGPSSerial::SetSettleMs(0);
    return true;
}();

} // namespace serialtest
