/*
 * Every request for a pause passes through one process-wide atomic switch, on at start, which
 * either keeps its length or makes it 0.
 */
#include "platform/sync/DevicePauses.h"

#include "platform/sync/SyncClock.h"

#include <atomic>

namespace {

std::atomic<bool> g_devicePauses { true };

} // namespace

void SetDevicePauses(bool on) { g_devicePauses.store(on); }

bool DevicePausesOn() { return g_devicePauses.load(); }

DWORD DevicePauseMs(DWORD ms) { return g_devicePauses.load() ? ms : 0; }

void DevicePause(DWORD ms)
{
    if (DWORD wait = DevicePauseMs(ms); wait > 0)
        SleepMs(wait);
}
