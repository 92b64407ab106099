// Included by the benchmarks whose instruments answer on pseudo-terminals.
// A pseudo-terminal has no line to settle, and the fake device at its far
// end needs none of the pauses a real instrument does (a rest before the
// connection test, guard times): in the suite's smoke run (SmokeRun.h) the
// ports open without settling and those pauses are off, which saves some
// seconds a connection and leaves the work each benchmark checks the same.
// A measuring run keeps both, as the field has them.
#pragma once

#include "SmokeRun.h"

#include "gnss/CGPSSerial.h"
#include "platform/sync/DevicePauses.h"

namespace kwbench {

[[maybe_unused]] inline const bool kSmokePortsWithoutPauses = [] {
    if (SmokeRun()) {
        CGPSSerial::SetSettleMs(0);
        SetDevicePauses(false);
    }
    return true;
}();

} // namespace kwbench
