// What the reply families share: the acknowledgement, the tracked copy
// under "MutexForTrackData", the project unit of distances whose reply does
// not name one, the pairing tests against the pending command and the
// removal of features the instrument turned out to lack.
#include "totalstation/CT2Instrument.h"

#include "foundation/UnitsSettings.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/T2ReplyCommon.h"

#include <cstdio>
#include <cstring>

using namespace t2reply;

namespace {

constexpr DWORD kTrackMutexWaitMs = 500;

} // namespace

int CT2Instrument::ParseAcknowledgement(const char* line, int length) const
{
    // Nothing pending is not tested: a command of one zero byte leaves
    // LastCommand empty, and an unasked ACK ends no later wait, since the
    // sender resets the response event before every send.
    if (line == nullptr || length < 1)
        return 0;
    // Line framing may leave a CR or LF before the reply.
    int i = 0;
    while (i < length && (line[i] == '\r' || line[i] == '\n'))
        ++i;
    return i < length && line[i] == kAck ? 1 : 0;
}

void CT2Instrument::SetPendingCommand(const char* command)
{
    std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
    const size_t n = command != nullptr ? strnlen(command, sizeof m_lastCommand - 1) : 0;
    if (n > 0)
        std::memcpy(m_lastCommand, command, n);
    m_lastCommand[n] = '\0';
}

bool CT2Instrument::PendingIs(const char* exact) const
{
    // The texts compared are short: a plain walk beats a library call.
    size_t i = 0;
    for (; exact[i] != '\0'; ++i)
        if (m_lastCommand[i] != exact[i])
            return false;
    return m_lastCommand[i] == '\0';
}

bool CT2Instrument::PendingStarts(const char* prefix) const { return StartsWith(m_lastCommand, prefix); }

void CT2Instrument::StoreTrackedTriple(double horizontal, double zenith, double slope, int setUpdated)
{
    // When another thread holds the tracked copy longer, this copy is
    // skipped; the current values stand.
    NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
    if (!lock.IsHeld())
        return;
    m_trackHorzAngle = horizontal;
    m_trackVertAngle = zenith;
    m_trackSlopeDist = slope;
    if (setUpdated == 1)
        m_trackUpdated = 1;
}

void CT2Instrument::StoreTrackedCopy(int setUpdated)
{
    StoreTrackedTriple(m_horzAngle, m_vertAngle, m_slopeDist, setUpdated);
}

void CT2Instrument::StoreTrackedAngles(double horizontal, double zenith)
{
    NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
    if (!lock.IsHeld())
        return;
    m_trackHorzAngle = horizontal;
    m_trackVertAngle = zenith;
}

void CT2Instrument::StoreTrackedSlope(double slope)
{
    NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
    if (!lock.IsHeld())
        return;
    m_trackSlopeDist = slope;
}

bool CT2Instrument::GetTracked(double* horizontal, double* zenith, double* slope, int* updated) const
{
    NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
    if (!lock.IsHeld())
        return false;
    if (horizontal)
        *horizontal = m_trackHorzAngle;
    if (zenith)
        *zenith = m_trackVertAngle;
    if (slope)
        *slope = m_trackSlopeDist;
    if (updated)
        *updated = m_trackUpdated;
    return true;
}

double CT2Instrument::ProjectToMetres(double value) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return value;
    return app->GetUnitsSettings()->ConvertDistance(value, 0, CUnitsSettings::kUnitMetre);
}

double CT2Instrument::MetresToProject(double value) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || value == kUnset)
        return value;
    return app->GetUnitsSettings()->ConvertDistance(value, CUnitsSettings::kUnitMetre, 0);
}

void CT2Instrument::SetCommandText(T2Command& command, const char* text)
{
    std::snprintf(command.text, sizeof command.text, "%s", text);
    command.length = static_cast<int>(std::strlen(command.text));
}

void CT2Instrument::RemoveGuideLight()
{
    m_model.GuideLightOff.length = 0;
    m_model.GuideLightLow.length = 0;
    m_model.GuideLightMedium.length = 0;
    m_model.GuideLightHigh.length = 0;
}

void CT2Instrument::RemoveLaserPointer()
{
    m_model.LaserOff.length = 0;
    m_model.LaserOn.length = 0;
}

void CT2Instrument::RemoveAtr()
{
    m_model.AtrOff.length = 0;
    m_model.AtrOn.length = 0;
}

const char* CT2Instrument::LineControls(uint32_t code)
{
    // ASCII's transmission controls, by the families whose replies hold
    // them; every other family's replies are printable text.
    switch (code) {
    case 0x20001:
    case 0x20008:
    case 0x20002:
    case 0x20004:
    case 0x2000001:
        // Topcon-style: STX opens a remote-control frame, ACK and NAK
        // answer commands, ETX ends every frame.
        return "\x02\x03\x06\x15";
    case 0x400001:
    case 0x400002:
        // Nikon: SOH and STX open a frame, ETX and EOT close it.
        return "\x01\x02\x03\x04\x06\x15";
    case 0x40001:
    case 0x40002:
    case 0x40004:
    case 0x1000001:
    case 0x4000001:
        // Sokkia-style: ACK and NAK answer commands.
        return "\x06\x15";
    case 0x200001:
    case 0x200002:
    case 0x200004:
    case 0x200008:
    case 0x80001:
    case 0x80002:
    case 0x100001:
        // Geodimeter, 5600 and Pentax: EOT and ETX end replies.
        return "\x03\x04\x06\x15";
    default:
        return "";
    }
}
