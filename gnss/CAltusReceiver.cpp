// The Altus APS-3's commands: identification, set-up, output, status,
// satellites, logging and files. The correction link and the devices behind
// the receiver's other ports are in CAltusReceiverLink.cpp, the parser in
// CAltusReceiverParser.cpp.
#include "gnss/CAltusReceiver.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CoordSysDialogSupport.h"
#include "gnss/CGPSSerial.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"

#include <cstdio>
#include <cstring>

// Starts at the no-signal value, so a reader sees no signal until a modem has reported one. Being
// static, it is shared by all receiver objects and outlives each of them.
std::atomic<int> CAltusReceiver::LastSignalQuality { 99 };

namespace {

// Carries its own CR LF because it is handed to SetPollCommands as raw bytes and does not pass
// through SendCommand, which would append them.
const char kPollCommand[] = "exeSBFOnce, COM3, PVTGeodetic+PosCovGeodetic+PosCart+EndOfPVT\r\n";

struct IntervalText {
    int ms;
    const char* text;
};

// StartLogging looks for an exact match, so 5000 gives "sec5" while 3000 finds nothing and the
// logging is refused.
const IntervalText kIntervals[] = {
    { 100, "msec100" },
    { 200, "msec200" },
    { 500, "msec500" },
    { 1000, "sec1" },
    { 2000, "sec2" },
    { 5000, "sec5" },
    { 10000, "sec10" },
    { 15000, "sec15" },
    { 30000, "sec30" },
    { 60000, "sec60" },
};

} // namespace

CAltusReceiver::CAltusReceiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

// The monitor has to stop here and not in the base class: the members of this class, which the
// monitor thread's parsing uses, are gone before the base destructor runs.
CAltusReceiver::~CAltusReceiver()
{
    StopMonitor();
}

// The program's converter is asked for on each call and wins whenever there is one. The private
// one is created on first need, stays owned by this object and must not be deleted by the caller.
CCoordSysConverter* CAltusReceiver::Converter()
{
    if (CCoordSysConverter* converter = AppConverter())
        return converter;
    if (!m_ownConverter)
        m_ownConverter = std::make_unique<CCoordSysConverter>();
    return m_ownConverter.get();
}

// The buffer also has to hold CR LF and the terminating zero, so the longest command is 1997
// characters. A longer one is not sent in part: it returns 2, the same as no answer.
int CAltusReceiver::SendCommand(const char* command, int timeoutSeconds, int tries, int pauseMs)
{
    char line[2000];
    int n = snprintf(line, sizeof line, "%s\r\n", command);
    if (n < 0 || n >= static_cast<int>(sizeof line))
        return 2;
    return SendAndWait(line, n, timeoutSeconds, tries, pauseMs);
}

// StopOutput doubles as the probe: if the receiver does not accept it, the port is taken to be in
// a data connection. The two recovery commands wait one second each and their results are ignored,
// as the capabilities query at the end alone decides.
int CAltusReceiver::Identify()
{
    Port->SetFramingMode(32);
    DevicePause(2000);
    if (StopOutput() != 1) {
        // COM3 was left in a data connection: back to commands first.
        SendCommand("SSSSSSSSSS", 1);
        SendCommand("setDataInOut, COM3, CMD, SBF+NMEA", 1);
    }
    return SendCommand("getReceiverCapabilities") == 0 ? 1 : 0;
}

// The single results are not collected, so the return value of 1 does not prove that each setting
// was accepted. The inactivity check comes on last, which keeps QueryStatus from starting the
// output during the set-up.
int CAltusReceiver::Initialize()
{
    PollRate = 2.0;
    PreparePortForSetUp(32);
    SendCommand("setCOMSettings, COM1, baud2400, bits8, No, bit1, none");
    SendCommand("setDatainOut, COM1, CMD, SBF");
    SendCommand("setDataInOut, COM3, CMD, SBF+NMEA");
    StopOutput();
    SendCommand("setGeodeticDatum, WGS84");
    SendCommand("setPVTMode, Rover, all");
    SendCommand("setSatelliteUsage, GPS+GLONASS+GALILEO");
    // With a fixed undulation of 0 the receiver's height above the geoid equals its ellipsoidal
    // height, so no geoid model of its own enters the heights.
    SendCommand("setGeoidUndulation, manual, 0.0");
    SendCommand("setNMEATalkerID, GN");
    SetGlonass(1);
    SetAntenna();
    ApplyElevationMask();
    QueryStatus();
    Port->SetInactivityCheck(1);
    return 1;
}

int CAltusReceiver::SetAntenna()
{
    // With the offset set the receiver reports the ground mark.
    SendCommandLine(-1, "setAntennaOffset, MAIN ,0.0000 ,0.0000 , %.4f, \"APS_APS-3       NONE\", APS-3",
        ProfileStore->GetAntennaHeight(1));
    return 1;
}

// A tolerance index outside 0 to 2 falls back to the first set. ElevationMask changes only once
// the receiver has accepted the command, so it keeps the last accepted value after a failure.
int CAltusReceiver::ApplyElevationMask()
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    int set = profile.Tolerance >= 0 && profile.Tolerance < 3 ? profile.Tolerance : 0;
    int mask = profile.Tolerances[set].SVMask;
    if (SendCommandLine(-1, "setElevationMask, Tracking+PVT,%d", mask) == 0)
        ElevationMask = mask;
    return 1;
}

// Counts failures instead of stopping at the first, so one silent device does not keep the others
// from being asked. The output is stopped first because the power controller exchange takes COM3
// away from the receiver's commands for a while.
int CAltusReceiver::QueryStatus()
{
    int failures = StopOutput() == 1 ? 0 : 1;
    failures += SendCommand("exeSBFOnce, COM3, ReceiverSetup") != 0;
    static const char* const kLines[] = { "#BAFG\n", "#BBFG\n", "#BEFG\n" };
    failures += PowerControllerExchange(kLines, 3);
    // Inside Initialize the output starts later.
    if (Port->IsInactivityCheckOn())
        failures += StartOutput() == 1 ? 0 : 1;
    return failures == 0 ? 1 : 0;
}

int CAltusReceiver::QuerySatellites()
{
    StopOutput();
    SendCommand("exeNMEAOnce, COM3, GSA");
    SendCommand("exeNMEAOnce, COM3, GSV");
    StartOutput();
    return 1;
}

// Can be called while output is running, since it stops first. The position blocks are polled
// through the one filled entry of the command list; only the base station and correction blocks
// come unasked, on Stream6.
int CAltusReceiver::StartOutput()
{
    StopOutput();
    const char* commands[8] = { kPollCommand };
    int lengths[8] = { static_cast<int>(sizeof kPollCommand - 1) };
    SetPollCommands(commands, lengths, -1);
    SendCommand("setSBFOutput, Stream6, COM3, BaseStation+DiffCorrIn, Onchange");
    return 1;
}

// The poll commands are cleared even when the receiver does not answer, so nothing is polled while
// a caller uses the port for something else.
int CAltusReceiver::StopOutput()
{
    ClearPollCommands();
    return SendCommand("setSBFOutput, Stream6, none, none, off") == 0 ? 1 : 0;
}

int CAltusReceiver::SetGlonass(int on)
{
    int result = SendCommand(on == 1 ? "setSatelliteTracking, all" : "setSatelliteTracking, GPS+GALILEO+SBAS");
    GlonassOn = on;
    return result == 0 ? 1 : 0;
}

int CAltusReceiver::QueryFileList() { return SendCommand("lstDiskInfo, DSK1") == 0 ? 1 : 0; }

// The buffer is written only when the query succeeded; after a 0 the caller must not read a name
// from it.
int CAltusReceiver::QueryLogFileName(char* buffer)
{
    int result = QueryFileList();
    if (result == 1)
        CopyCurrentFileName(buffer);
    return result;
}

int CAltusReceiver::StartLogging(const char* fileName, int intervalMs)
{
    const char* interval = nullptr;
    for (const IntervalText& entry : kIntervals)
        if (entry.ms == intervalMs)
            interval = entry.text;
    // A rate the receiver has no interval for, or a name that would change
    // the commands it goes into, is refused before anything is sent.
    if (interval == nullptr || !IsCommandSafe(fileName, "\",;"))
        return 0;
    // The current naming has to be asked for before the next command replaces it: StopLogging puts
    // back the saved one.
    int failures = SendCommand("getFileNaming") != 0;
    failures += SendCommandLine(-1, "setFileNaming, DSK1, FileName, %s", fileName) != 0;
    failures += SendCommandLine(-1, "setMarkerParameters, \"%s\"", fileName) != 0;
    failures += SendCommandLine(-1, "setSBFOutput, Stream7, DSK1, Rinex+Support+PosCovGeodetic, %s", interval) != 0;
    failures += SendCommand("setObserverComment, \"ANTENNA;APS_APS-3       NONE;0.114;0.094\"") != 0;
    return failures == 0 ? 1 : 0;
}

int CAltusReceiver::StopLogging()
{
    int failures = SendCommand("setSBFOutput, Stream1, none, none, off") != 0;
    failures += SendCommand("setSBFOutput, Stream7, none, none, off") != 0;
    // The earlier naming is restored only when both its parts are known; otherwise the one set by
    // StartLogging stays.
    if (SavedNamingType[0] && SavedNamingFile[0])
        failures += SendCommandLine(-1, "setFileNaming, DSK1, %s, \"%s\"", SavedNamingType, SavedNamingFile) != 0;
    return failures == 0 ? 1 : 0;
}

// Action 0 writes the start of a point and action 1 its end; any other value sends nothing. The
// result is 1 in each case, so a refused comment is not reported.
int CAltusReceiver::MarkOccupation(int action, const char* pointId, const char* text)
{
    double antenna = ProfileStore->GetAntennaHeight(1);
    if (action == 0) {
        SendCommandLine(-1, "setObserverComment, \"BEGIN_POINT;;;%.3f\"", antenna);
        double x = 0, y = 0, z = 0;
        // The XYZ comment is left out when the last position cannot be converted, so that the
        // zeros set above never reach the log as coordinates.
        if (Converter()->GeodeticToEcef(LastPosition[0], LastPosition[1], LastPosition[2], &x, &y, &z)
            == CCoordSysConverter::kConverted)
            SendCommandLine(-1, "setObserverComment, \"XYZ;%.4f;%.4f;%.4f\"", ShownValue(x, 4),
                ShownValue(y, 4), ShownValue(z, 4));
    } else if (action == 1) {
        // The comment is quoted: a quote in the point's texts would end it.
        CString id(pointId ? pointId : ""), description(text ? text : "");
        id.Replace('"', '\'');
        description.Replace('"', '\'');
        SendCommandLine(-1, "setObserverComment, \"END_POINT;%s;%s;%.3f\"", static_cast<const char*>(id),
            static_cast<const char*>(description), antenna);
    }
    return 1;
}

// The name "*" has to be handled before the character check, which refuses an asterisk inside a
// name. An empty name is refused too. The name must not be null, as strcmp reads it first.
int CAltusReceiver::DeleteFiles(const char* fileName, int)
{
    if (strcmp(fileName, "*") == 0)
        return SendCommand("exeRemoveFile, DSK1, all") == 0 ? 1 : 0;
    if (!IsCommandSafe(fileName, "\",;/\\*") || !*fileName)
        return Refuse("The file name cannot be sent to the receiver.");
    return SendCommandLine(-1, "exeRemoveFile, DSK1, %s", fileName) == 0 ? 1 : 0;
}

// The tracking setting is queried just before it is switched off, so that the same selection can
// be sent back. Without a saved selection the switching is skipped, since nothing could turn the
// satellites on again.
int CAltusReceiver::ResetFilter()
{
    int failures = SendCommand("exeResetNavFilter, all") != 0;
    failures += SendCommand("getSatelliteTracking") != 0;
    if (failures == 0 && SavedTracking[0]) {
        // Tracking off and on again restarts every channel.
        failures += SendCommand("setSatelliteTracking, none") != 0;
        if (failures == 0)
            failures += SendCommandLine(-1, "setSatelliteTracking, %s", SavedTracking) != 0;
    }
    return failures == 0 ? 1 : 0;
}
