// The connection-time commands (communication tests, initialisation,
// shutdown) and the status thread's polls. These are the shares the
// connection and the status thread reach; the command routines of the
// instrument (levelling, tracking, turning) complete them.
#include "totalstation/CT2Instrument.h"

#include "gnss/CGPSSerial.h"
#include "foundation/LoadStr.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/WinLayer.h"
#include "shell/MessageDlg.h"

#include <cstdio>

void CT2Instrument::SetDevicePauses(int on) { ::SetDevicePauses(on != 0); }

DWORD CT2Instrument::DevicePauseMs(double seconds)
{
    return seconds > 0.0 ? ::DevicePauseMs(static_cast<DWORD>(seconds * 1000.0)) : 0;
}

int CT2Instrument::SendSlot(const T2Command& command, int timeout, int port)
{
    if (command.length == 0)
        return 0;
    int length = command.length > 0 ? command.length : 0;
    return port == 1 ? SendCommandRc(command.text, length, m_model.separator, timeout, 0, nullptr, CString(),
                           CString(), command.length == -1 && command.text[0] == '\0' ? 0 : 1)
                     : SendCommand(command.text, length, m_model.separator, timeout, 0, nullptr, CString(),
                           CString(), command.length == -1 && command.text[0] == '\0' ? 0 : 1);
}

int CT2Instrument::RunCommTest(const T2TestCommand& test, int port)
{
    CGPSSerial& serial = port == 1 ? *m_rcPort : *m_instrumentPort;
    SleepMs(DevicePauseMs(test.preDelay));
    if (test.breakSeconds > 0.0) {
        serial.SetBreak(1);
        SleepMs(DevicePauseMs(test.breakSeconds));
        serial.SetBreak(0);
        SleepMs(DevicePauseMs(0.5));
    }
    // The instrument port's radio link comes up before the test command;
    // the 5600 Robot's modem is set up once the instrument answered.
    if (port == 0 && StartRadio() != 1)
        return 0;
    if (test.length == 0)
        return port == 0 ? SetUpRadioModem() : 1;
    int attempts = test.attempts > 0 ? test.attempts : 1;
    int result = 0;
    for (int i = 0; i < attempts && result == 0; ++i)
        result = SendSlot(test, 0, port);
    if (port == 0 && result == 1)
        result = SetUpRadioModem();
    return result;
}

int CT2Instrument::TestCommunication() { return RunCommTest(m_model.CommTest, 0); }

int CT2Instrument::TestRcCommunication() { return RunCommTest(m_model.RcCommTest, 1); }

int CT2Instrument::InitializeInstrument()
{
    if (m_model.Init.length != 0)
        SendSlot(m_model.Init, 0, 0);
    const int mode = m_currentProfile.EDMMode >= 0 && m_currentProfile.EDMMode < 10 ? m_currentProfile.EDMMode : 0;
    SetTracking(m_model.EdmModes[mode].length == -1 && IsSetupComplete() == 1 ? 1 : 0, 1);
    SelectEdmMode(mode);
    ZeroPrismConstant(1);
    SetAtr(0);
    SetLaserPointer(0);
    SetGuideLight(0);
    if (m_model.code == 0x80001)
        RobotHandshake();
    return ConfigureRadio();
}

void CT2Instrument::SetRobotHandshake(const char* rule) { m_robotHandshake = rule != nullptr ? rule : ""; }

bool CT2Instrument::RobotHandshakeResponse(double challenge, double* response) const
{
    unsigned multiplier = 0, addend = 0, mask = 0;
    char tail = '\0';
    if (m_robotHandshake.IsEmpty()
        || std::sscanf(static_cast<const char*>(m_robotHandshake), "%u,%u,%u%c", &multiplier, &addend, &mask, &tail)
            != 3)
        return false;
    const unsigned c = static_cast<unsigned>(challenge) & 0xFFFFu;
    *response = static_cast<double>(((c * multiplier + addend) ^ mask) & 0xFFFFu);
    return true;
}

int CT2Instrument::RobotHandshake()
{
    // The rule's constants are the instrument owner's setting; without
    // them the exchange counts as unanswered.
    const char eot[2] = { 0x04, 0 };
    int answered = 0;
    if (!m_robotHandshake.IsEmpty()) {
        m_slopeDist = -99999999.0;
        // Neither the challenge nor the response reaches the communication
        // trace: the challenge is only known once it has been received.
        m_instrumentPort->SetTraceMasked(true);
        answered = SendCommand("RG,127\x04", 0, 0x04, 4, 0, nullptr, CString(), CString(), 1);
    }
    double response = 0.0;
    if (answered != 1 || !RobotHandshakeResponse(m_slopeDist, &response)) {
        m_instrumentPort->SetTraceMasked(false);
        m_model.TiltRead.length = 0;
        if (m_robotHandshake.IsEmpty()) {
            CMessageDlg box(LoadStr(65500, "Total Station"));
            box.ShowOk("Remote control of the 5600 Robot needs its handshake rule (setting \"RobotHandshake\" "
                       "of section \"INSTRUMENT\").");
        }
        return 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "WG,127=%.0f%s", response, eot);
    // The response never reaches the communication trace.
    char secret[32];
    std::snprintf(secret, sizeof secret, "%.0f", response);
    m_instrumentPort->AddTraceSecret(secret);
    SendCommand(text, 0, 0x04, 0, 0, nullptr, CString(), CString(), 1);
    m_instrumentPort->SetTraceMasked(false);
    SendCommand("WA,157=1\x04", 0, 0x04, 0, 0, nullptr, CString(), CString(), 1);
    // The radio-robot command set: the instrument sends by itself.
    SetCommandText(m_model.AngleRead, "Angle");
    m_model.AngleRead.length = -1;
    SetCommandText(m_model.Distance, "Distance");
    m_model.Distance.length = -1;
    SetCommandText(m_model.TrackingStop, "PV,3=0\x04RD,8\x04");
    SetCommandText(m_model.TrackingStart, "PV,3=1\x04RD,8\x04");
    SetCommandText(m_model.LockOff, "PV,15=0\x04RD,8\x04");
    SetCommandText(m_model.LockOn, "PV,15=1\x04PV,15=5\x04RD,8\x04");
    m_model.TrackingRead.length = -1;
    m_model.StatusPoll.length = -1;
    return 1;
}

int CT2Instrument::ConfigureRadio()
{
    if (m_model.code != 0x80001 || m_currentProfile.Radio.RadioConnection != 1)
        return 1;
    char text[64];
    const T2RadioSettings& radio = m_currentProfile.Radio;
    SendCommand("PV,16=1\x04", 0, 0x04, 3, 1, nullptr, CString(), CString(), 1);
    std::snprintf(text, sizeof text, "WX,67=%d\x04", radio.RadioChannel);
    SendCommand(text, 0, 0x04, 0, 1, nullptr, CString(), CString(), 1);
    std::snprintf(text, sizeof text, "WX,51=%d\x04", radio.RadioAddressRemote);
    SendCommand(text, 0, 0x04, 0, 1, nullptr, CString(), CString(), 1);
    std::snprintf(text, sizeof text, "WX,52=%d\x04", radio.RadioAddressStation);
    SendCommand(text, 0, 0x04, 0, 1, nullptr, CString(), CString(), 1);
    SendCommand("PV,16=0\x04", 0, 0x04, 3, 1, nullptr, CString(), CString(), 1);
    return 1;
}

void CT2Instrument::InitializeRc()
{
    if (m_model.RcInit.length != 0 && m_rcPort->IsOpen())
        SendSlot(m_model.RcInit, 0, 1);
}

void CT2Instrument::SendShutdown()
{
    if (m_model.Shutdown.length != 0 && m_instrumentPort->IsOpen())
        SendSlot(m_model.Shutdown, 0, 0);
    if (m_model.RcShutdown.length != 0 && m_rcPort->IsOpen())
        SendSlot(m_model.RcShutdown, 0, 1);
}

int CT2Instrument::SetLevelMode(int mode)
{
    switch (mode) {
    case 1:
        if (!HasTiltRead())
            return 0;
        m_tiltLength = 0.0;
        m_tiltCross = 0.0;
        if (m_model.LevelStart.length != 0)
            SendSlot(m_model.LevelStart, 0, 0);
        m_levelMode.store(1);
        return 1;
    case 2:
        m_levelMode.store(0);
        if (m_model.LevelStop.length != 0)
            SendSlot(m_model.LevelStop, 0, 0);
        return 1;
    case 3:
        m_levelMode.store(0);
        if (!CanLevel())
            return 0;
        if (SendSlot(m_model.AutoLevel, m_model.AutoLevel.timeout, 0) != 1 || m_tiltOk == 0)
            return 0;
        return 1;
    default:
        return 0;
    }
}

void CT2Instrument::PollLevel()
{
    int read = 0;
    if (m_model.TiltRead.length >= 1)
        read = SendSlot(m_model.TiltRead, 0, 0);
    else if (m_model.TiltRead.length == -1)
        read = 1;
    if (read == 1)
        if (CWnd* dialog = m_levelDialog)
            if (HWND hwnd = dialog->GetSafeHwnd())
                if (::IsWindowEnabled(hwnd))
                    ::PostMessage(hwnd, ObservationMessage(), 0, 0);
}

void CT2Instrument::PollStatus()
{
    int polled = 0;
    if (m_model.StatusPoll.length >= 1)
        polled = SendSlot(m_model.StatusPoll, 0, 0);
    else if (m_model.StatusPoll.length == -1)
        polled = 1;
    if (polled == 1 && m_connected.load() == 1)
        PostRefresh();
}

void CT2Instrument::GetTilt(T2Tilt* tilt) const
{
    if (tilt == nullptr)
        return;
    tilt->notLevel = m_measureStatus == 1 ? 0 : 1;
    tilt->reserved = 0;
    tilt->length = m_tiltLength;
    tilt->cross = m_tiltCross;
}

void CT2Instrument::ReadInstrumentInfo(
    CString* model, CString* serial, CString* version, CString* version2, CString* battery)
{
    if (m_model.InstrumentInfo.length == 0)
        return;
    m_infoModel = m_infoSerial = m_infoVersion = m_infoVersion2 = m_infoBattery = CString();
    const int length = m_model.InstrumentInfo.length > 0 ? m_model.InstrumentInfo.length : 0;
    int read = SendCommand(m_model.InstrumentInfo.text, length, m_model.separator, m_model.InstrumentInfo.timeout, 1,
        nullptr, CString(), CString(), 1);
    CString* outs[5] = { model, serial, version, version2, battery };
    const CString* values[5] = { &m_infoModel, &m_infoSerial, &m_infoVersion, &m_infoVersion2, &m_infoBattery };
    for (int i = 0; i < 5; ++i)
        if (outs[i] != nullptr)
            *outs[i] = read == 1 ? *values[i] : CString();
}
