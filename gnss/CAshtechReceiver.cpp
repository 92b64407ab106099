// The Ashtech and Thales receivers' commands: set-up, the poll, logging,
// files, the NTRIP sourcetable and the correction link (external port,
// internal radio, GSM modem by IP or NTRIP). The parser is in
// CAshtechReceiverParser.cpp.
#include "gnss/CAshtechReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Texts that become fields of a "$PASHS" command: a comma, a quote or a
// line end in them would change the command.
bool IsFieldSafe(const char* text) { return CGnssReceiver::IsCommandSafe(text, ",\"*"); }

} // namespace

CAshtechReceiver::CAshtechReceiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

// StopMonitor has to run here and not be left to the base destructor: by then this class's members
// are destroyed and virtual calls no longer reach its methods.
CAshtechReceiver::~CAshtechReceiver()
{
    StopMonitor();
}

// The code is the rate's place in the table: 300 gives 0, 38400 gives 7, 115200 gives 9. A rate
// that is not listed gives 5, the same as 9600, so the caller cannot tell that it was replaced.
int CAshtechReceiver::BaudCode(int baud)
{
    static const int kRates[] = { 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 };
    for (int code = 0; code < 10; ++code)
        if (kRates[code] == baud)
            return code;
    return 5;
}

// Writes degrees and minutes run together, then the hemisphere: 45.5 becomes "4530.0000000000,N"
// when the letters are N and S. The minutes are padded to 13 characters, two digits before the
// point, so 5.05 degrees gives "503.0000000000" and the minutes can still be told from the
// degrees, which are not padded.
CString CAshtechReceiver::AngleText(double degrees, char positive, char negative)
{
    // The magnitude is split, not the signed value: floor of -33.25 would give -34. The minus goes
    // back in front of the finished text ("-3315.0000000000") so that the hemisphere is judged on
    // the digits as written.
    double magnitude = std::fabs(degrees);
    double whole = std::floor(magnitude);
    CString text;
    text.Format("%.0lf%013.10lf", whole, (magnitude - whole) * 60.0);
    if (degrees < 0)
        text.Insert(0, '-');
    // The hemisphere is the sign of the value written: an angle that shows
    // as zero is on the positive side.
    const bool below = TakeSignOfShownValue(text);
    return text + ',' + (below ? negative : positive);
}

// SendCommand returns 0 for success, while the public methods here return 1 for success and 0 for
// failure, hence the comparison. ConfigureRadio and ConfigureModem are the exceptions: they return
// a count of failures.
int CAshtechReceiver::Identify()
{
    Port->SetFramingMode(1);
    return SendCommand("$PASHQ,PWR") == 0 ? 1 : 0;
}

// The commands' results are not looked at and 1 is returned in any case, so a command the receiver
// refuses does not end the set-up. The poll is cleared at the start and not set again here;
// StartOutput does that.
int CAshtechReceiver::Initialize()
{
    PreparePortForSetUp(1);
    StopOutput();
    SendCommand("$PASHS,BEEP,OFF");
    SendCommand("$PASHS,CPD,MOD,ROV,0");
    SendCommand("$PASHQ,OPTION");
    SetDynamics(1, 1);
    SetGlonass(1);
    SetAntenna();
    ApplyElevationMask();
    QueryStatus();
    Port->SetInactivityCheck(1);
    return 1;
}

int CAshtechReceiver::SetAntenna()
{
    // The receiver reports the antenna; the program reduces the heights.
    SendCommand("$PASHS,ANR,OFF");
    // With a height of zero the receiver's own figures stay those of the antenna. ConfigureLink
    // relies on this when it adds the profile's antenna height to a base position.
    SendCommand("$PASHS,ANH,0,V");
    return 1;
}

int CAshtechReceiver::ApplyElevationMask()
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    // Only sets 0 to 2 are accepted as an index into Tolerances; any other value falls back to set
    // 0. The one mask is then sent to both settings.
    int set = profile.Tolerance >= 0 && profile.Tolerance < 3 ? profile.Tolerance : 0;
    int mask = profile.Tolerances[set].SVMask;
    SendCommandLine(-1, "$PASHS,ELM,%d", mask);
    SendCommandLine(-1, "$PASHS,PEM,%d", mask);
    return 1;
}

int CAshtechReceiver::QueryStatus()
{
    // Both queries are sent even when the first fails; the sum only decides the result.
    int failures = SendCommand("$PASHQ,PWR") != 0;
    failures += SendCommand("$PASHQ,RID") != 0;
    return failures == 0 ? 1 : 0;
}

int CAshtechReceiver::QueryReference() { return SendCommand("$PASHQ,CPD,POS") == 0 ? 1 : 0; }

int CAshtechReceiver::QuerySatellites() { return SendCommand("$PASHQ,SAT") == 0 ? 1 : 0; }

int CAshtechReceiver::StartOutput()
{
    // Poll texts carry their own line end, unlike those given to SendCommand, and their lengths
    // are stated separately: "$PASHQ,GST" is 10 characters, 12 with CR and LF. A changed text
    // needs its length changed too. The unused four places are null with length 0.
    static const char* const kPolls[4] = { "$PASHQ,GST\r\n", "$PASHQ,GGA\r\n", "$PASHQ,VEC\r\n", "$PASHQ,POS\r\n" };
    const char* commands[8] = { kPolls[0], kPolls[1], kPolls[2], kPolls[3] };
    int lengths[8] = { 12, 12, 12, 12 };
    SetPollCommands(commands, lengths, -1);
    return 1;
}

int CAshtechReceiver::StopOutput()
{
    ClearPollCommands();
    return 1;
}

int CAshtechReceiver::SetDynamics(int dynamic, int apply)
{
    // With `apply` other than 1 nothing is sent, and the 0 returned is the same as for a failed
    // command.
    if (apply != 1)
        return 0;
    return SendCommand(dynamic == 1 ? "$PASHS,DYN,8" : "$PASHS,DYN,1") == 0 ? 1 : 0;
}

int CAshtechReceiver::SetGlonass(int on)
{
    int result = SendCommand(on == 1 ? "$PASHS,GLO,ON" : "$PASHS,GLO,OFF");
    // This holds what was asked for, whether or not the receiver accepted it; only the return
    // value tells that.
    GlonassOn = on;
    return result == 0 ? 1 : 0;
}

int CAshtechReceiver::ResetReceiver() { return SendCommand("$PASHS,RST") == 0 ? 1 : 0; }

int CAshtechReceiver::ClearCorrectionMode()
{
    int failures = SendCommand("$PASHS,RTC,OFF") != 0;
    failures += SendCommand("$PASHS,CPD,MOD,OFF") != 0;
    return failures == 0 ? 1 : 0;
}

int CAshtechReceiver::PowerOff() { return SendCommand("$PASHS,PWR,OFF") == 0 ? 1 : 0; }

int CAshtechReceiver::QueryMemory()
{
    m_listingIndex = -1;
    int failures = SendCommand("$PASHS,MEM,0") != 0;
    failures += SendCommand("$PASHQ,FLS,0") != 0;
    return failures == 0 ? 1 : 0;
}

// Works in two passes. The first FLS query, sent with the index at -1, is there to learn the
// number of files; then each file is asked for by number with m_listingIndex naming it. With three
// files the receiver gets FLS,0 and then FLS,0, FLS,1 and FLS,2.
int CAshtechReceiver::QueryFileList()
{
    m_listingIndex = -1;
    // Cleared before the query, so that a query without an answer leaves no old count and the loop
    // below does not run.
    m_fileCount = 0;
    int failures = SendCommand("$PASHS,MEM,0") != 0;
    failures += SendCommand("$PASHQ,FLS,0") != 0;
    const int count = m_fileCount.load();
    for (int index = 0; index < count; ++index) {
        m_listingIndex = index;
        const int result = SendCommandLine(-1, "$PASHQ,FLS,%d", index);
        failures += result != 0;
        // A receiver that stopped answering is not asked for the rest, each
        // with its own time-out.
        if (result == 2)
            break;
    }
    // Reached after an early end of the loop too, so the index does not go on naming the last file
    // asked for.
    m_listingIndex = -1;
    return failures == 0 ? 1 : 0;
}

// The list is read afresh first, and the buffer is left untouched on failure. No size is passed,
// so the caller must give room for whatever CopyCurrentFileName writes.
int CAshtechReceiver::QueryLogFileName(char* buffer)
{
    if (QueryFileList() != 1 || SendCommand("$PASHQ,REC") != 0)
        return 0;
    CopyCurrentFileName(buffer);
    return 1;
}

// The name is checked before anything is sent. After that a failure does not stop the sequence: 0
// means that at least one command failed, not that nothing was started.
int CAshtechReceiver::StartLogging(const char* fileName, int intervalMs)
{
    if (!IsFieldSafe(fileName))
        return 0;
    // The receiver takes seconds: 500 ms is sent as "0.500000".
    const double seconds = intervalMs / 1000.0;
    int failures = SendCommand("$PASHS,ATM,ALL,M,OFF") != 0;
    failures += SendCommandLine(-1, "$PASHS,ATM,MES,M,ON,%lf", seconds) != 0;
    failures += SendCommandLine(-1, "$PASHS,ATM,NAV,M,ON,%lf", seconds) != 0;
    failures += SendCommand("$PASHS,ATM,PVT,M,ON,30") != 0;
    // The width of 4 pads a short name with blanks in front ("AB" becomes "  AB") but does not cut
    // a longer one.
    failures += SendCommandLine(-1, "$PASHS,SIT,%4s", fileName) != 0;
    failures += SendCommand("$PASHS,REC,Y") != 0;
    return failures == 0 ? 1 : 0;
}

int CAshtechReceiver::StopLogging()
{
    SendCommand("$PASHS,ATM,ALL,M,OFF");
    return SendCommand("$PASHS,REC,N") == 0 ? 1 : 0;
}

int CAshtechReceiver::MarkOccupation(int action, const char* pointId, const char* text)
{
    // Without raw logging, or for an action other than 0 and 1, there is nothing to mark, and that
    // counts as success.
    if (ProfileStore->GetProfile().RawLoggingActive != 1 || (action != 0 && action != 1))
        return 1;
    const char* id = pointId ? pointId : "";
    const char* description = text ? text : "";
    // The point's texts are the command's last fields: no field may be added.
    if (!IsFieldSafe(id) || !IsFieldSafe(description))
        return 0;
    int result = action == 0 ? SendCommandLine(-1, "$PASHS,OCC,0,0,%s,%s", id, description)
                             : SendCommandLine(-1, "$PASHS,OCC,2,1,%s,%s", id, description);
    return result == 0 ? 1 : 0;
}

// Only the name "*" matters, and it selects the command with 999. With any other name, or null,
// the file is chosen by `index` alone, which is sent unchecked.
int CAshtechReceiver::DeleteFiles(const char* fileName, int index)
{
    if (fileName != nullptr && strcmp(fileName, "*") == 0)
        return SendCommand("$PASHS,FIL,D,999") == 0 ? 1 : 0;
    return SendCommandLine(-1, "$PASHS,FIL,D,%d", index) == 0 ? 1 : 0;
}

int CAshtechReceiver::ResetFilter() { return SendCommand("$PASHS,CPD,RST") == 0 ? 1 : 0; }

int CAshtechReceiver::RequestSourceTable(int)
{
    // The poll is off while the table is fetched, and comes back at the end whether or not the
    // commands succeeded.
    StopOutput();
    int failures = SendCommand("$PASHS,NTR,MTP,OFF") != 0;
    failures += SendCommand("$PASHS,NTR,LOD") != 0;
    failures += SendCommand("$PASHQ,NTR,TBL") != 0;
    StartOutput();
    return failures == 0 ? 1 : 0;
}

// A null or empty name means no mountpoint: it is switched off together with the GGA output. An
// unusable name is refused before StopOutput, so the poll is still running after a refusal.
int CAshtechReceiver::SelectMountpoint(const char* mountpoint, int, int ggaFlag)
{
    const bool named = mountpoint != nullptr && *mountpoint != 0;
    if (named && !IsMountpointName(mountpoint))
        return Refuse("The mountpoint's name cannot be sent to the receiver.");
    StopOutput();
    int failures = 0;
    if (named) {
        int result = SendCommandLine(-1, "$PASHS,NTR,MTP,%s", mountpoint);
        failures += result != 0;
        // The GGA setting is touched only once the receiver has taken the mountpoint.
        if (result == 0)
            failures += SendCommand(ggaFlag == 1 ? "$PASHS,NME,GGA,E,ON,5" : "$PASHS,NME,GGA,E,OFF") != 0;
    } else {
        failures += SendCommand("$PASHS,NTR,MTP,OFF") != 0;
        failures += SendCommand("$PASHS,NME,GGA,E,OFF") != 0;
    }
    StartOutput();
    return failures == 0 ? 1 : 0;
}

// Returns the number of failures, which ConfigureLink adds to its own. A radio model other than
// the two known here returns 0 as well: nothing is configured, and the link set-up goes on.
int CAshtechReceiver::ConfigureRadio(const char* port)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    const char* kind = profile.RadioModel == 4 ? "PDL" : profile.RadioModel == 512 ? "MLG" : nullptr;
    if (kind == nullptr)
        return 0;
    ShowJobStep("Configuring radio modem");
    // Code 7 is 38400 in BaudCode's table. On port A this replaces the rate ConfigureLink has just
    // set from the profile.
    int s = SendCommandLine(-1, "$PASHS,PRT,%s,7", port) != 0;
    s += SendCommandLine(-1, "$PASHS,RDP,TYP,%s,%s", port, kind) != 0;
    s += SendCommand("$PASHS,RDP,ON", 10) != 0;
    if (profile.RadioModel == 4)
        s += SendCommandLine(-1, "$PASHQ,RDP,PAR,%s", port) != 0;
    // The channel is sent only when all the commands before it succeeded.
    if (s == 0) {
        char command[100];
        snprintf(command, sizeof command, "$PASHS,RDP,PAR,%s,%s,%d", port, kind, profile.RadioChannel);
        s += SendCommand(command, 30) != 0;
    }
    return s;
}

// Results are not counted here, so ConfigureLink can report success although one of these commands
// failed.
void CAshtechReceiver::SendReferenceCorrections(const char* port, int stationId)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    SendCommand("$PASHS,RTC,TYP,0");
    SendCommand("$PASHS,RTC,TYP,1000");
    SendCommandLine(-1, "$PASHS,STI,%d", stationId);
    const char* const* list = nullptr;
    const char* base = nullptr;
    // Each list ends with a null pointer, which is what stops the sending loop; a new list needs
    // it too.
    static const char* const kRtk[] = { "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,18,1", "$PASHS,RTC,TYP,22,30", nullptr };
    static const char* const kDgps[] = { "$PASHS,RTC,TYP,1,1", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,22,30", nullptr };
    static const char* const kBoth[] = { "$PASHS,RTC,TYP,1,1", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,18,1",
        "$PASHS,RTC,TYP,22,30", nullptr };
    static const char* const kRtcm3[] = { "$PASHS,RTC,TYP,1004,1", "$PASHS,RTC,TYP,1006,30", "$PASHS,RTC,TYP,1012,1",
        "$PASHS,RTC,TYP,1033,30", nullptr };
    static const char* const kCmr[] = { "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30", nullptr };
    static const char* const kCmrPlus[] = { "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30",
        "$PASHS,CMR,TYP,3,1", nullptr };
    switch (profile.CorrectionType) {
    case 7:
        base = "RT2";
        list = profile.CorrectionRTCMVersion == 5 ? kRtk
            : profile.CorrectionRTCMVersion == 6  ? kDgps
            : profile.CorrectionRTCMVersion == 7  ? kBoth
                                                  : nullptr;
        break;
    case 8:
        base = "RT3";
        list = kRtcm3;
        break;
    case 11:
        base = "CMR";
        list = kCmr;
        break;
    case 12:
        base = "CMP";
        list = kCmrPlus;
        break;
    default:
        break;
    }
    // Reached with no list for an unknown correction type, and for type 7 with a version other
    // than 5, 6 or 7. The old messages have been dealt with by then, but no BAS command is sent.
    if (list == nullptr)
        return;
    SendCommandLine(-1, "$PASHS,BAS,%s,%s", port, base);
    for (; *list; ++list)
        SendCommand(*list);
}

// Returns the number of failures, 0 also when the mode is neither 4 (direct IP) nor 8 (NTRIP).
// Each step runs only if those before it succeeded. Refuse's result gets 1 added because a refusal
// must count as a failure here.
int CAshtechReceiver::ConfigureModem()
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    if (profile.MobileMode != 4 && profile.MobileMode != 8)
        return 0;
    // All these texts are checked whichever mode is set, so an unusable NTRIP password stops a
    // direct IP link too. The address and port below are checked for the chosen mode only.
    for (const char* text : { profile.GSMPIN, profile.InternetAPN, profile.InternetUsername, profile.InternetPassword,
             profile.NTRIPUsername, profile.NTRIPPassword, profile.GPRSID1, profile.GPRSID2 })
        if (!IsFieldSafe(text))
            return Refuse("A modem setting holds a character that cannot be sent to the receiver.") + 1;
    if (profile.MobileMode == 4 ? !IsHostAndPortSafe(profile.GPRSIPAddress, profile.GPRSPort)
                                : !IsHostAndPortSafe(profile.NTRIPIPAddress, profile.NTRIPPort))
        return Refuse(HostOrPortRefusedText()) + 1;
    ShowJobStep("Powering GSM modem");
    int s = SendCommand("$PASHS,MDM,ON", 30) != 0;
    if (s == 0)
        s += SendCommandLine(-1, "$PASHS,MDM,PAR,PWR,MAN,PIN,%s,BND,%d,PTC,1,CBS,0,APN,%s,LGN,%s,PWD,%s,IPT,0",
                 profile.GSMPIN, profile.GSMBand, profile.InternetAPN, profile.InternetUsername,
                 profile.InternetPassword)
            != 0;
    if (s == 0) {
        ShowJobStep("Configuring GSM modem");
        s += SendCommand("$PASHS,MDM,INI", 60) != 0;
    }
    if (s == 0) {
        CString command;
        if (profile.MobileMode == 4) {
            command.Format("$PASHS,DIP,RIP,%s,PRT,%s", profile.GPRSIPAddress, profile.GPRSPort);
            // The login fields are optional and nested: a second identifier without a first is not
            // sent. The password is registered as a trace secret before the command that holds it
            // goes out.
            if (profile.GPRSID1[0]) {
                command.AppendFormat(",LGN,%s", profile.GPRSID1);
                if (profile.GPRSID2[0]) {
                    // The second GPRS identifier is the server's password
                    // here.
                    Port->AddTraceSecret(profile.GPRSID2);
                    command.AppendFormat(",PWD,%s", profile.GPRSID2);
                }
            }
        } else {
            command.Format("$PASHS,NTR,PAR,ADD,%s,PRT,%s,LGN,%s,PWD,%s,TYP,0", profile.NTRIPIPAddress,
                profile.NTRIPPort, profile.NTRIPUsername, profile.NTRIPPassword);
        }
        s += SendCommand(command) != 0;
    }
    return s;
}

// Sets up the port, the radio, the corrections and the modem in that order, each only if nothing
// has failed so far. Mode 2 makes the receiver a base at the given position; any other mode makes
// it a rover, and the position and station number go unused.
int CAshtechReceiver::ConfigureLink(int mode, int, double latitude, double longitude, double height, int referenceId)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    StopOutput();
    Port->SetInactivityCheck(0);
    const char* port = "";
    int s = 0;
    if (profile.CorrectionPort == 0) {
        port = "A";
        s += SendCommandLine(-1, "$PASHS,PRT,A,%d", BaudCode(profile.CorrectionBaud)) != 0;
        s += SendCommandLine(-1, "$PASHS,CTS,A,%s", profile.CorrectionFlow == 2 ? "ON" : "OFF") != 0;
    } else if (profile.CorrectionPort == 3 && profile.CorrectionMode == 4) {
        port = "D";
    }
    if (s == 0 && profile.CorrectionMode == 4)
        s += ConfigureRadio(port);
    if (s == 0) {
        ShowJobStep("Configuring correction data");
        if (mode == 2) {
            s += SendCommand("$PASHS,CPD,MOD,BAS,0") != 0;
            CString position;
            // The base position is the antenna's, so a height of 100 m with an antenna height of
            // 1.8 m is sent as 101.800. The casts are needed because Format takes variable
            // arguments; the temporary texts live until it returns.
            position.Format("$PASHS,POS,%s,%s,%.3lf", static_cast<const char*>(AngleText(latitude, 'N', 'S')),
                static_cast<const char*>(AngleText(longitude, 'E', 'W')),
                ShownValue(height + ProfileStore->GetAntennaHeight(1), 3));
            s += SendCommand(position) != 0;
            SendReferenceCorrections(port, referenceId);
        } else {
            for (const char* command : { "$PASHS,CPD,MOD,ROV,0", "$PASHS,CPD,FST,ON", "$PASHS,CPD,AFP,99.0", "$PASHS,CPD,REM,AUT" })
                s += SendCommand(command) != 0;
        }
    }
    if (s == 0 && profile.CorrectionMode == 8)
        s += ConfigureModem();
    // Polling, the inactivity check and LinkConfigured are set after a failure as well; only the
    // return value tells whether the link was set up.
    StartOutput();
    Port->SetInactivityCheck(1);
    LinkConfigured = 1;
    return s == 0 ? 1 : 0;
}

// Modem, radio and both kinds of corrections are switched off whichever the link used, and a
// failure does not skip the rest. LinkConfigured is cleared in any case.
int CAshtechReceiver::DisconnectLink()
{
    StopOutput();
    int failures = SendCommand("$PASHS,MDM,OFF", 30) != 0;
    failures += SendCommand("$PASHS,RDP,OFF", 30) != 0;
    failures += SendCommand("$PASHS,RTC,TYP,0") != 0;
    failures += SendCommand("$PASHS,RTC,TYP,1000") != 0;
    LinkConfigured = 0;
    StartOutput();
    return failures == 0 ? 1 : 0;
}
