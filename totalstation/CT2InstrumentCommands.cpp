// The connection-time commands (communication tests, initialisation,
// shutdown) and the status thread's polls. These are the shares the
// connection and the status thread reach; the command routines of the
// instrument (levelling, tracking, turning) complete them.
#include "totalstation/CT2Instrument.h"

#include "gnss/CGPSSerial.h"
#include "platform/sync/SyncClock.h"

namespace {

DWORD Milliseconds(double seconds) { return seconds > 0.0 ? static_cast<DWORD>(seconds * 1000.0) : 0; }

} // namespace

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
    if (test.preDelay > 0.0)
        SleepMs(Milliseconds(test.preDelay));
    if (test.breakSeconds > 0.0) {
        serial.SetBreak(1);
        SleepMs(Milliseconds(test.breakSeconds));
        serial.SetBreak(0);
        SleepMs(500);
    }
    if (test.length == 0)
        return 1;
    int attempts = test.attempts > 0 ? test.attempts : 1;
    int result = 0;
    for (int i = 0; i < attempts && result == 0; ++i)
        result = SendSlot(test, 0, port);
    return result;
}

int CT2Instrument::TestCommunication() { return RunCommTest(m_model.CommTest, 0); }

int CT2Instrument::TestRcCommunication() { return RunCommTest(m_model.RcCommTest, 1); }

int CT2Instrument::InitializeInstrument()
{
    if (m_model.Init.length != 0)
        SendSlot(m_model.Init, 0, 0);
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
        if (CanLevel())
            return SendSlot(m_model.AutoLevel, m_model.AutoLevel.timeout, 0);
        return 0;
    default:
        return 0;
    }
}

void CT2Instrument::PollLevel()
{
    if (m_model.TiltRead.length != 0)
        SendSlot(m_model.TiltRead, 0, 0);
}

void CT2Instrument::PollStatus()
{
    if (m_model.StatusPoll.length > 0)
        SendSlot(m_model.StatusPoll, 0, 0);
}

int CT2Instrument::PollTracking() { return 1; }

void CT2Instrument::ReadTrackedPoint() { }

int CT2Instrument::TurnBy(double horizontal, double vertical, int relative) { return 0; }
