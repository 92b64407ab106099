// The Leica receivers' commands: identification, initialisation under the
// program's own configuration set, status, satellites, the poll, logging
// and files. The correction link and NTRIP are in CLeicaReceiverLink.cpp,
// the parser in CLeicaReceiverParser.cpp.
#include "gnss/CLeicaReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

std::atomic<int> CLeicaReceiver::PreviousTpvField5 { 9999 };

namespace {

struct RateCode {
    int ms;
    const char* code;
};

const RateCode kRates[] = {
    { 50, "150" },
    { 100, "1" },
    { 200, "2" },
    { 500, "3" },
    { 1000, "4" },
    { 2000, "5" },
    { 5000, "8" },
    { 10000, "10" },
    { 15000, "12" },
    { 30000, "14" },
    { 60000, "15" },
};

// A poll command with its checksum, as the poll thread sends it.
int PollCommand(const char* body, char* buffer, size_t size)
{
    snprintf(buffer, size, "%s", body);
    AppendNmeaChecksum(buffer, size);
    return static_cast<int>(strlen(buffer));
}

} // namespace

CLeicaReceiver::CLeicaReceiver(CGnssProfileStore* store, int sr500, int gps900)
    : CGnssReceiver(store)
    , m_sr500(sr500)
    , m_gps900(gps900)
{
}

CLeicaReceiver::~CLeicaReceiver()
{
    StopMonitor();
}

CString CLeicaReceiver::AngleText(double degrees)
{
    double whole = std::trunc(degrees);
    double minutes = (std::fabs(degrees) - std::fabs(whole)) * 60.0;
    CString text;
    // trunc keeps the sign of an angle under one degree: -0.5 gives "-0";
    // an angle that shows as zero has none.
    text.Format("%.0f%013.10f", whole, minutes);
    DropSignOfZero(text);
    return text;
}

int CLeicaReceiver::SendCommand(const char* command, const char* expected, int timeoutSeconds)
{
    char line[2000];
    snprintf(line, sizeof line, "%s", command);
    if (AppendNmeaChecksum(line, sizeof line) != 1)
        return 2;
    {
        std::lock_guard<std::mutex> lock(m_expectedLock);
        snprintf(ExpectedReply, sizeof ExpectedReply, "%s", expected ? expected : "");
    }
    return SendAndWait(line, 0, timeoutSeconds, 1, 1000);
}

int CLeicaReceiver::SendFormatted(const char* format, ...)
{
    char command[1990];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(command, sizeof command, format, args);
    va_end(args);
    if (n < 0 || n >= static_cast<int>(sizeof command))
        return 2;
    return SendCommand(command);
}

int CLeicaReceiver::Identify()
{
    Port->SetFramingMode(1);
    return SendCommand("$PLEIQ,BAT,0,200") == 0 ? 1 : 0;
}

int CLeicaReceiver::Initialize()
{
    PreparePortForSetUp(1);
    if (m_sr500) {
        int port = ProfileStore->GetProfile().GNSSPort;
        const char* code = port == 1 ? "2" : port == 2 ? "3" : port == 3 ? "4" : "1";
        SendFormatted("$PLEIS,RPP,%s", code);
    }
    StopOutput();
    if (!m_sr500 && SendCommand("$PLEIS,CNF,Marlowen") != 0) {
        SendCommand("$PLEIS,SCC,1,Marlowen,Kestrelwick Bramblecote,Kestrelwick");
        SendCommand("$PLEIS,CNF,Marlowen");
    }
    SendCommand("$PLEIS,RTK,2");
    SendCommand("$PLEIS,POE,RTK,0,0");
    SendCommand("$PLEIS,PUR,4");
    SendCommand("$PLEIS,CFG,16,0");
    SetAntenna();
    ApplyElevationMask();
    QueryStatus();
    SetGlonass(1);
    Port->SetInactivityCheck(1);
    return 1;
}

int CLeicaReceiver::SetAntenna()
{
    // The antenna height is taken off the received heights, not sent.
    SendCommand("$PLEIS,ANT,0,AT502 Tripod,0,0,0,0,0,0,0,0,0");
    SendCommand("$PLEIS,ANT,0,Leica,Leica,0,0,0,0,0,0,0,0");
    SendCommand("$PLEIS,AHT,0,0,0");
    SendCommand("$PLEIS,AHT,2,0,0");
    return 1;
}

int CLeicaReceiver::ApplyElevationMask()
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    int set = profile.Tolerance >= 0 && profile.Tolerance < 3 ? profile.Tolerance : 0;
    int mask = profile.Tolerances[set].SVMask;
    if (SendFormatted("$PLEIS,CUT,%d", mask) == 0)
        ElevationMask = mask;
    return 1;
}

int CLeicaReceiver::QueryStatus()
{
    int failures = 0;
    for (const char* command : { "$PLEIQ,INF,0,200,0,5", "$PLEIQ,INF,0,200,2,5", "$PLEIQ,INF,0,200,2,12", "$PLEIQ,BAT,0,200" })
        failures += SendCommand(command) != 0;
    return failures == 0 ? 1 : 0;
}

int CLeicaReceiver::QueryReference()
{
    int failures = SendCommand("$PLEIQ,RTP,0,200,0") != 0;
    failures += SendCommand("$PLEIQ,MSG,0,200,0") != 0;
    return failures == 0 ? 1 : 0;
}

int CLeicaReceiver::QuerySatellites()
{
    return SendCommand(m_sr500 ? "$PLEIQ,SVP,0,200" : "$PLEIQ,SVP,0,200,0") == 0 ? 1 : 0;
}

int CLeicaReceiver::StartOutput()
{
    char status[40], position[40];
    const char* commands[8] = { status, position };
    int lengths[8] = { PollCommand("$PLEIQ,RTD,0,200", status, sizeof status),
        PollCommand("$PLEIQ,TPV,0,200,0", position, sizeof position) };
    SetPollCommands(commands, lengths, -1);
    return 1;
}

int CLeicaReceiver::StopOutput()
{
    ClearPollCommands();
    return SendCommand("$PLEIS,STP,0,0") == 0 ? 1 : 0;
}

int CLeicaReceiver::SetGlonass(int on)
{
    int result = SendCommand(on == 1 ? "$PLEIS,CFG,64,1" : "$PLEIS,CFG,64,0");
    GlonassOn = on;
    return result == 0 ? 1 : 0;
}

int CLeicaReceiver::ClearCorrectionMode()
{
    StopOutput();
    SendCommand("$PLEIS,RTK,2");
    SendCommand("$PLEIS,POE,RTK,0,0");
    if (PortCode[0]) {
        char command[40];
        snprintf(command, sizeof command, "$PLEIS,NET,100,%s,0,0", PortCode);
        SendCommand(command, "", 20);
    }
    return 1;
}

int CLeicaReceiver::PowerOff() { return SendCommand("$PLEIS,PWR,0") == 0 ? 1 : 0; }

int CLeicaReceiver::QueryMemory()
{
    SendCommand("$PLEIQ,MEM,0,200");
    SendCommand("$PLEIQ,MST,0,200");
    return 1;
}

int CLeicaReceiver::QueryFileList()
{
    MorePages = 1;
    FilesReceived = 0;
    int result = 1;
    int page = 0;
    // A receiver that never reports its last page is not asked forever:
    // 100 pages of 54 files are more than any receiver holds.
    constexpr int kMaxPages = 100;
    for (int asked = 0; MorePages.load() == 1; ++asked) {
        if (asked == kMaxPages) {
            MorePages = 0;
            result = 0;
            break;
        }
        char command[60];
        snprintf(command, sizeof command, "$PLEIQ,DIR,0,200,1,54,%d,DBX\\|.m00", page);
        if (SendCommand(command) != 0) {
            MorePages = 0;
            result = 0;
        } else {
            page = 1;
        }
    }
    return result;
}

int CLeicaReceiver::QueryLogFileName(char* buffer)
{
    int result = QueryFileList();
    if (result == 1)
        CopyCurrentFileName(buffer);
    return result;
}

int CLeicaReceiver::StartLogging(const char* fileName, int intervalMs)
{
    const char* rate = "";
    for (const RateCode& entry : kRates)
        if (entry.ms == intervalMs)
            rate = entry.code;
    // The name is a field of the command: a comma or a checksum mark in it
    // would change what the receiver is told.
    if (!IsCommandSafe(fileName, ",*$\\/|"))
        return 0;
    return SendFormatted("$PLEIS,LOG,%s,%s,10,1,0,%s,,%.3f,0", rate, rate, fileName, ProfileStore->GetAntennaHeight(1))
            == 0
        ? 1
        : 0;
}

int CLeicaReceiver::StopLogging() { return SendCommand("$PLEIS,LOG,0,0,0,1,0,,,0,0") == 0 ? 1 : 0; }

int CLeicaReceiver::MarkOccupation(int action, const char* pointId, const char*)
{
    if (ProfileStore->GetProfile().RawLoggingActive != 1 || action != 1)
        return 1;
    // A point ID that would add fields to the command is not sent.
    if (!IsCommandSafe(pointId, ",*$"))
        return 0;
    return SendFormatted("$PLEIS,POQ,1,%s,0,0", pointId) == 0 ? 1 : 0;
}

int CLeicaReceiver::DeleteFiles(const char* fileName, int)
{
    if (strcmp(fileName, "*") == 0)
        return SendCommand("$PLEIS,DEL,1,200,0,DBX\\|.|") == 0 ? 1 : 0;
    // The receiver's own name for a file: no folder, wildcard or field in it.
    if (!*fileName || !IsCommandSafe(fileName, ",*$\\/|.\""))
        return Refuse("The file name cannot be sent to the receiver.");
    return SendFormatted("$PLEIS,DEL,1,200,0,DBX\\%s.|", fileName) == 0 ? 1 : 0;
}
