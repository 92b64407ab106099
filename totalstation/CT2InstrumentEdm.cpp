// EDM modes, the instrument's own prism constant, the laser pointer, the
// guide light and the FOIF RTS/OTS parameters.
#include "totalstation/CT2Instrument.h"

#include "platform/base/NumberText.h"
#include "platform/sync/SyncClock.h"

#include <cstdio>

int CT2Instrument::HasReflectorlessMode() const
{
    // Length 0 marks an unused slot, whose flag is ignored. A negative length counts as a mode
    // that exists.
    for (int i = 0; i < 10; ++i)
        if (m_model.EdmModes[i].length != 0 && m_model.EdmModes[i].reflectorless == 1)
            return 1;
    return 0;
}

CString CT2Instrument::GetEdmModeName(int mode) const
{
    if (mode < 0 || mode >= 10 || m_model.EdmModes[mode].length == 0)
        return CString();
    return CString(m_model.EdmModes[mode].longName);
}

CString CT2Instrument::GetEdmModeShortName(int mode) const
{
    if (mode < 0 || mode >= 10 || m_model.EdmModes[mode].length == 0)
        return CString();
    return CString(m_model.EdmModes[mode].shortName);
}

// Returns 0 and changes nothing for a mode the model lacks. Without a connection the choice is
// only stored in the profile, and nothing is sent.
int CT2Instrument::SelectEdmMode(int mode)
{
    if (mode < 0 || mode >= 10 || m_model.EdmModes[mode].length == 0)
        return 0;
    const bool reflectorless = IsReflectorlessMode(mode) == 1;
    // Height mode 3, the temporary height, survives a change of EDM mode, because the next Measure
    // has yet to use it. Otherwise 2 stands for reflectorless and 1 for prism.
    if (m_targetHeightMode != 3)
        m_targetHeightMode = reflectorless ? 2 : 1;
    const int current = m_currentProfile.EDMMode;
    // Lock, tracking and ATR work on a prism, so they stop when either the old or the new mode is
    // reflectorless. A change from one prism mode to another leaves them running.
    if ((IsReflectorlessMode(current) == 1 || reflectorless) && IsConnected() == 1 && CanTrack() == 1) {
        SetLock(0);
        SetTracking(0, 0);
        SetAtr(0);
    }
    if (IsConnected() == 1) {
        const T2Command& command = reflectorless ? m_model.ReflectorlessMode : m_model.PrismMode;
        if (command.length != 0)
            SendSlot(command, 0, 0);
    }
    m_currentProfile.EDMMode = mode;
    // Length -1 marks a mode whose shots Measure takes from the tracked values, so tracking has to
    // run for it.
    if (m_model.EdmModes[mode].length == -1 && IsConnected() == 1 && IsSetupComplete() == 1)
        SetTracking(1, 1);
    return 1;
}

// Measure adds the profile's prism offset itself, so a constant left in the instrument would count
// twice. A force of 1 sends the command regardless; 0, used before each distance, sends it only
// where the model does not limit it to connecting.
void CT2Instrument::ZeroPrismConstant(int force)
{
    if (m_model.PrismConstantZero.length == 0 || m_currentProfile.PrismOffsetApply != 1)
        return;
    if (force == 1 || (force == 0 && m_model.prismConstantAtConnectOnly == 0)) {
        SendSlot(m_model.PrismConstantZero, 0, 0);
        if (m_model.PrismConstantZero.settle > 0.0)
            SleepMs(DevicePauseMs(m_model.PrismConstantZero.settle));
    }
}

void CT2Instrument::SetLaserPointer(int on)
{
    // Both commands are required, so a pointer that could not be switched off again is not
    // switched on.
    if (m_model.LaserOff.length == 0 || m_model.LaserOn.length == 0)
        return;
    SendSlot(on == 1 ? m_model.LaserOn : m_model.LaserOff, 0, 0);
    m_laserPointerOn = on == 1 ? 1 : 0;
}

int CT2Instrument::HasGuideLight() const
{
    return m_model.GuideLightOff.length != 0 || m_model.GuideLightLow.length != 0
            || m_model.GuideLightMedium.length != 0 || m_model.GuideLightHigh.length != 0
        ? 1
        : 0;
}

void CT2Instrument::SetGuideLight(int on)
{
    if (m_model.GuideLightOff.length == 0)
        return;
    if (on == 1) {
        const T2Command* levels[3] = { &m_model.GuideLightLow, &m_model.GuideLightMedium, &m_model.GuideLightHigh };
        // Levels 1 to 3 pick low, medium and high. Any other level leaves the light and its flag
        // as they are.
        const int mode = m_currentProfile.EGLLevel;
        if (mode < 1 || mode > 3)
            return;
        if (levels[mode - 1]->length != 0)
            SendSlot(*levels[mode - 1], 0, 0);
        m_guideLightOn = 1;
        return;
    }
    SendSlot(m_model.GuideLightOff, 0, 0);
    m_guideLightOn = 0;
}

// Only stores the level; a light that is already on keeps its brightness until SetGuideLight(1)
// sends the new one. A level without a command is refused.
bool CT2Instrument::SetGuideLightMode(int mode)
{
    const T2Command* levels[3] = { &m_model.GuideLightLow, &m_model.GuideLightMedium, &m_model.GuideLightHigh };
    if (mode < 1 || mode > 3 || levels[mode - 1]->length == 0)
        return false;
    m_currentProfile.EGLLevel = mode;
    return true;
}

void CT2Instrument::SetFoifParameters(const T2FoifParameters& parameters)
{
    // Kept for every model, though only code 0x4000001 is sent the values.
    m_foif = parameters;
    if (m_model.code != 0x4000001)
        return;
    char text[128];
    // Sends whatever the shared buffer holds at that moment, so each text must go out before the
    // next one is formatted over it.
    auto send = [&] { SendCommand(text, 0, m_model.separator, 0, 1, nullptr, CString(), CString(), 1); };
    std::snprintf(text, sizeof text, "/De 0.000,0.000,%.0f,%.0f\r\n", ShownValue(parameters.temperature, 0),
        ShownValue(parameters.pressure, 0));
    send();
    std::snprintf(text, sizeof text, "/Dn 0,%d\r\n", parameters.p[0]);
    send();
    SleepMs(DevicePauseMs(0.5));
    std::snprintf(text, sizeof text, "/Dn 1,%d\r\n", parameters.p[2]);
    send();
    std::snprintf(text, sizeof text, "/Dn 3,%d\r\n", parameters.p[1]);
    send();
    std::snprintf(text, sizeof text, "/Dn 4,%d\r\n", parameters.p[3]);
    send();
    std::snprintf(text, sizeof text, "/Do 3,%d\r\n", parameters.p[4]);
    send();
}

T2FoifParameters CT2Instrument::ReadFoifParameters()
{
    if (m_model.code == 0x4000001)
        for (const char* query : { "De\r\n", "/Dm 0\r\n", "/Dm 1\r\n", "/Dm 3\r\n", "/Dm 4\r\n", "/Dp 3\r\n" })
            SendCommand(query, 0, m_model.separator, 0, 1, nullptr, CString(), CString(), 1);
    return m_foif;
}
