#include "gnss/CJavadReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/GrilCommands.h"
#include "gnssui/CGnssProfileStore.h"
#include "shell/KestrelwickApp.h"
#include "platform/win/Wnd.h"

#include <cstdio>
#include <cstring>

CJavadReceiver::CJavadReceiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

CJavadReceiver::~CJavadReceiver()
{
    // No reply may reach the parser of an object that is going.
    StopMonitor();
}

int CJavadReceiver::SendCommand(const char* text, int wait, int attempts, int pauseMs)
{
    if (IsDeviceLost())
        return 2;
    char line[2000];
    snprintf(line, sizeof line - 2, "%s", text);
    strcat(line, "\n\r");
    return SendAndWait(line, 0, wait, attempts, pauseMs);
}

void CJavadReceiver::ShowStep(const char* text)
{
    if (CKestrelwickApp* app = GetApp())
        app->UpdateWaitDialog(text);
}

int CJavadReceiver::TextFits(const char* what, const char* text, const char* refused)
{
    if (GrilTextFits(text, refused))
        return 1;
    // The text itself may be a secret: only what it is is named.
    Refusal.Format("The %s holds a character that cannot be sent to the receiver (a quote, a comma, a separator "
                   "or a control character).",
        what);
    ShowStep(Refusal);
    return 0;
}

bool CJavadReceiver::GrilPendingIs(const char* command)
{
    std::lock_guard<std::mutex> lock(LastCommandLock);
    return strcmp(LastCommand, command) == 0;
}

double CJavadReceiver::GrilAntennaHeight()
{
    return ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
}

int CJavadReceiver::ParseMessage(const char* message, int length)
{
    return Replies.Parse(message, length, *this);
}

// ---- connection and set-up ---------------------------------------------------

int CJavadReceiver::Identify()
{
    Port->SetFramingMode(1);
    return GrilIdentify(*this);
}

int CJavadReceiver::Initialize()
{
    Port->SetInactivityCheck(0);
    Port->SetWriteDelay(0.0, 0);
    Port->SetInactivitySeconds(5);
    Port->SetFramingMode(1);
    Port->SetTerminators("\r\n");
    StopOutput();
    GrilInitialCommands(*this, false);
    SetGlonass(1);
    SetDynamics(1, 1);
    SetAntenna();
    ApplyElevationMask();
    Port->SetInactivityCheck(1);
    return 1;
}

int CJavadReceiver::SetAntenna()
{
    const double phaseCentre = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    const double referencePoint = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(2) : 0.0;
    GrilSendf(*this, -1, 1, "%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", phaseCentre);
    GrilSendf(*this, -1, 1, "%%ack%%set,/par/ref/ant/arpoffs,{0,0,%.3f}", referencePoint);
    return 1;
}

int CJavadReceiver::ApplyElevationMask()
{
    if (ProfileStore != nullptr) {
        const GnssProfile& p = ProfileStore->GetProfile();
        const int set = p.Tolerance >= 0 && p.Tolerance < 3 ? p.Tolerance : 0;
        SetElevationMask(p.Tolerances[set].SVMask);
    }
    return 1;
}

int CJavadReceiver::SetElevationMask(int mask)
{
    if (GrilSetElevationMask(*this, mask) != 1)
        return 0;
    ElevationMask = mask;
    return 1;
}

// ---- queries -----------------------------------------------------------------

int CJavadReceiver::QueryStatus()
{
    return GrilQueryStatus(*this);
}

int CJavadReceiver::QueryReference()
{
    return GrilQueryReference(*this);
}

int CJavadReceiver::QuerySatellites()
{
    Replies.GsaCycle = 0;
    return GrilQuerySatellites(*this);
}

int CJavadReceiver::StartOutput()
{
    const char* const commands[8] = { kGrilPollBaseline, kGrilPollCovariance, kGrilPollPosition };
    const int lengths[8] = { static_cast<int>(strlen(kGrilPollBaseline)),
        static_cast<int>(strlen(kGrilPollCovariance)), static_cast<int>(strlen(kGrilPollPosition)) };
    SetPollCommands(commands, lengths, -1);
    return 1;
}

int CJavadReceiver::StopOutput()
{
    SetPollCommands(nullptr, nullptr, -1);
    return GrilStopTerminalOutput(*this);
}

// ---- settings ------------------------------------------------------------------

int CJavadReceiver::SetDynamics(int dynamic, int apply)
{
    return GrilSetDynamics(*this, dynamic, apply);
}

int CJavadReceiver::SetGlonass(int on)
{
    const int result = GrilSetGlonass(*this, on);
    GlonassOn = on;
    return result;
}

int CJavadReceiver::ResetReceiver()
{
    return GrilResetReceiver(*this);
}

int CJavadReceiver::ClearCorrectionMode()
{
    return GrilClearCorrectionMode(*this);
}

int CJavadReceiver::PowerOff()
{
    return GrilPowerOff(*this);
}

int CJavadReceiver::ResetFilter()
{
    const int a = SendCommand("%ack%set,/par/pos/filt/reset,on") == 0;
    const int b = SendCommand("%ack%set,/par/pos/pd/reset,on") == 0;
    return a && b ? 1 : 0;
}

// ---- memory, files and raw logging -------------------------------------------------

int CJavadReceiver::QueryMemory()
{
    return GrilQueryMemory(*this);
}

int CJavadReceiver::QueryFileList()
{
    return GrilQueryFileList(*this);
}

int CJavadReceiver::QueryLogFileName(char* buffer)
{
    const int result = QueryFileList();
    if (result == 1) {
        CGnssData copy;
        if (GetPublishedData(copy)) {
            CString name;
            copy.GetFileList()->GetCurrentName(name);
            snprintf(buffer, 100, "%s", name.c_str());
        }
    }
    return result;
}

int CJavadReceiver::StartLogging(const char* fileName, int intervalMs)
{
    if (!TextFits("file name", fileName, kGrilRefusedInName))
        return 0;
    return GrilStartLogging(*this, fileName, intervalMs);
}

int CJavadReceiver::StopLogging()
{
    return GrilStopLogging(*this);
}

int CJavadReceiver::DeleteFiles(const char* fileName, int)
{
    Refusal.Empty();
    const int result = GrilDeleteFiles(*this, fileName, Refusal);
    if (!Refusal.IsEmpty() && GetApp() != nullptr)
        AfxMessageBox(Refusal);
    return result;
}

// ---- NTRIP -------------------------------------------------------------------------

int CJavadReceiver::RequestSourceTable(int)
{
    StopOutput();
    const int table = SendCommand("%req%print,/par/net/tcpcl/ntrip/table:on", 30);
    SendCommand("%req%print,/par/net/tcpcl/error:on");
    StartOutput();
    return table == 0 ? 1 : 0;
}

int CJavadReceiver::SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag)
{
    const char* name = mountpoint != nullptr ? mountpoint : "";
    if (!TextFits("mountpoint", name, kGrilRefusedInName))
        return 0;
    StopOutput();
    int sum = 0;
    SendCommand("%ack%set,/par/net/tcpcl/mode,off");
    sum += SendCommand("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
    if (*name != 0) {
        SendCommand(ggaFlag == 1 ? "%ack%set,/par/net/tcpcl/ntrip/nmea,10" : "%ack%set,/par/net/tcpcl/ntrip/nmea,-1");
        GrilSendf(*this, -1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/mountpt,%s", name);
        SendCommand("%ack%set,/par/net/tcpcl/mode,ntrip");
        sum += SendCommand("%req-connected%print,/par/net/tcpcl/state:on", -1, 30);
        if (sum == 0) {
            static const char* const kInputModes[] = { nullptr, "%ack%set,/par/dev/tcpcl/a/imode,rtcm",
                "%ack%set,/par/dev/tcpcl/a/imode,rtcm3", "%ack%set,/par/dev/tcpcl/a/imode,cmr" };
            if (formatClass >= 1 && formatClass <= 3)
                SendCommand(kInputModes[formatClass]);
        }
    }
    SendCommand("%req%print,/par/net/tcpcl/error:on");
    StartOutput();
    return sum == 0 ? 1 : 0;
}
