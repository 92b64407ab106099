/*
 * Drives a polled receiver with ASCII commands and turns its answers into the Working record.
 * Commands go out through SendCommand and SendCommandLine, where 0 means answered, while the
 * methods here return 1 for success. Each received line enters ParseMessage, which looks at the
 * pending LastCommand to decide whether a log or a bare port prompt counts as the answer; ParseLog
 * and ParsePrtka then fill the record and it is published. StopOutput has to come before a set-up
 * and StartOutput after a link set-up, so that polled queries do not mix with the commands. The
 * port learned from the prompt and the last RTCM count carry over from one line to the next.
 */
#include "gnss/CNovatelOem3Receiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/CGnssController.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

bool Contains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// The two-digit parts of a "hhmmss" time.
int TimePart(const char* text, size_t size, size_t at)
{
    // With "123519.00", at 2 reads "35". A text too short for both digits gives 0 and is not read
    // past its end.
    return size >= at + 2 ? LeadingInt(text + at, 2) : 0;
}

} // namespace

CNovatelOem3Receiver::CNovatelOem3Receiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

CNovatelOem3Receiver::~CNovatelOem3Receiver()
{
    // The monitor is stopped here and not left to the base: once this body ends, a virtual call no
    // longer reaches this class's ParseMessage and its members are gone.
    StopMonitor();
}

const char* CNovatelOem3Receiver::GetPromptPortName() const
{
    // The port is loaded once, so both comparisons see the same value even if the parser stores
    // another one meanwhile.
    const int port = m_promptPort.load();
    return port == 1 ? "com1" : port == 2 ? "com2" : "";
}

// ---- the slots ---------------------------------------------------------------

int CNovatelOem3Receiver::Identify()
{
    if (Port != nullptr)
        Port->SetFramingMode(1);
    // A bare prompt does not answer this. The command holds "log" and "once", so ParseMessage
    // treats it as a query and waits for a log that it can read.
    return SendCommand("log vera,once") == 0 ? 1 : 0;
}

int CNovatelOem3Receiver::Initialize()
{
    PreparePortForSetUp(1);
    // Polling and running logs end before the set-up commands go out; nothing here starts them
    // again.
    StopOutput();
    // The results are not counted, so one command without an answer does not stop the others.
    // "unfix" also releases a position that ConfigureLink fixed for a reference station.
    for (const char* command :
        { "unfix", "sleep off", "datum wgs84", "dynamics foot", "magvar auto", "resethealthall", "undulation 0" })
        SendCommand(command);
    SetAntenna();
    ApplyElevationMask();
    QueryStatus();
    SendCommand("log prtka,once");
    if (Port != nullptr)
        Port->SetInactivityCheck(1);
    return 1;
}

int CNovatelOem3Receiver::ApplyElevationMask()
{
    if (ProfileStore == nullptr)
        return 1;
    // The same angle goes to the tracking cut-off and to the RTK solution. The method reports 1
    // even when a command was not answered.
    const int mask = ActiveToleranceSet().SVMask;
    SendCommandLine(-1, "ecutoff %d", mask);
    SendCommandLine(-1, "rtkmode elev_mask %d", mask);
    return 1;
}

int CNovatelOem3Receiver::QueryStatus()
{
    // "battery" and "pversion" hold neither "log" nor "once", which is why ParseMessage has to
    // know these two by name as queries.
    SendCommand("battery");
    SendCommand("pversion");
    SendCommand("log vera,once");
    return 1;
}

int CNovatelOem3Receiver::QueryReference()
{
    SendCommand("log rpsa,once");
    SendCommand("log cdsa,once");
    return 1;
}

int CNovatelOem3Receiver::QuerySatellites()
{
    // ParseLog returns 0 for GSA and GSV lines; it is the ParseGsvGsa call at the end of
    // ParseMessage that makes them count as the answer.
    SendCommand("log gpgsa,once");
    SendCommand("log gpgsv,once");
    return 1;
}

int CNovatelOem3Receiver::StartOutput()
{
    // These texts bypass SendCommandLine, so they carry their own CR LF. Five of the eight places
    // are filled; the rest stay null with length 0.
    const char* commands[8] = { "log gpzda,once\r\n", "log gpgsa,once\r\n", "log spha,once\r\n", "log rtkoa,once\r\n",
        "log prtka,once\r\n" };
    int lengths[8] = {};
    // The bound must equal the number of texts above: a sixth round would hand strlen a null
    // pointer.
    for (int i = 0; i < 5; ++i)
        lengths[i] = static_cast<int>(strlen(commands[i]));
    SetPollCommands(commands, lengths, -1);
    return 1;
}

int CNovatelOem3Receiver::StopOutput()
{
    // The poll is emptied first, so that it does not ask for more logs once "unlogall" has gone
    // out. Until a prompt has been seen the port name is empty and the command names no port.
    ClearPollCommands();
    SendCommandLine(-1, "unlogall %s", GetPromptPortName());
    return 1;
}

int CNovatelOem3Receiver::SetDynamics(int dynamic, int apply)
{
    // With any other `apply` nothing is sent, and the result is still 1.
    if (apply == 1)
        SendCommand(dynamic == 1 ? "rtkmode kinematic" : "rtkmode static");
    return 1;
}

int CNovatelOem3Receiver::ResetReceiver()
{
    SendCommand("reset");
    return 1;
}

int CNovatelOem3Receiver::ClearCorrectionMode()
{
    SendCommand("unfix");
    return 1;
}

int CNovatelOem3Receiver::PowerOff()
{
    SendCommand("sleep");
    return 1;
}

// ---- the correction link ---------------------------------------------------------

int CNovatelOem3Receiver::ConfigureLink(
    int mode, int /*data*/, double latitude, double longitude, double height, int referenceId)
{
    StopOutput();
    // The radio pauses below add up to 16 s, so the inactivity check stays off until the output
    // runs again.
    if (Port != nullptr)
        Port->SetInactivityCheck(0);
    // A sum of results, not an exact count of commands: only zero or not zero matters at the end.
    int failed = 0;
    if (ProfileStore != nullptr) {
        const GnssProfile& p = ProfileStore->GetProfile();
        // Four letters and the end fill the five characters of m_correctionPort exactly. Any port
        // value but 1 means com1.
        snprintf(m_correctionPort, sizeof m_correctionPort, "%s", p.CorrectionPort == 1 ? "com2" : "com1");
        const char* port = m_correctionPort;
        // In mode 1 no command of the link is sent; only the output is stopped and restarted, and
        // the result is 1.
        if (p.CorrectionMode != 1) {
            const char* parity = p.CorrectionParity == 1 ? "o" : p.CorrectionParity == 2 ? "e" : "n";
            const char* flow = p.CorrectionFlow == 1 ? "xon" : p.CorrectionFlow == 2 ? "cts" : "n";
            // A profile with 9600 baud, no parity, 8 data bits, 1 stop bit and no handshake on
            // com2 gives "com2 9600,n,8,1,n,off,on".
            failed += SendCommandLine(-1, "%s %d,%s,%d,%d,%s,off,on", port, p.CorrectionBaud, parity, p.CorrectionDataBits,
                p.CorrectionStopBits, flow);
            if (p.CorrectionMode == 4) {
                // While the radio is being set up, its replies must not be read as receiver
                // commands. The "accept ... commands" after the radio branches undoes this.
                failed += SendCommandLine(-1, "accept %s none", port);
                if (p.RadioModel == 4 || p.RadioModel == 16384) {
                    // "+++" to the radio, then frames whose bytes add up to 256.
                    DevicePause(2000);
                    failed += SendCommandLine(-1, "sendhex %s 2B2B2B", port);
                    DevicePause(2000);
                    // The last byte makes the sum come out. Channel 5 gives 0103 05 F7: 1 + 3 + 5
                    // + 247 = 256. The masks keep both values to two hex digits.
                    failed += SendCommandLine(-1, 
                        "sendhex %s 0103%02X%02X", port, p.RadioChannel & 0xFF, (252 - p.RadioChannel) & 0xFF);
                    DevicePause(4000);
                    failed += SendCommandLine(-1, "sendhex %s 011EE1", port);
                    DevicePause(4000);
                    failed += SendCommandLine(-1, "sendhex %s 011D00E2", port);
                    DevicePause(4000);
                } else if (p.RadioModel == 16) {
                    // This radio takes plain text, so "send" is used in place of "sendhex", with a
                    // second's pause after each line.
                    failed += SendCommandLine(-1, "send %s SL&F=%.5lf", port, p.RadioFrequency);
                    DevicePause(1000);
                    failed += SendCommandLine(-1, "send %s SL**>", port);
                    DevicePause(1000);
                }
                failed += SendCommandLine(-1, "accept %s commands", port);
            }
            const GnssTolerance& t = ActiveToleranceSet();
            if (mode == 2) {
                // The given height is that of the mark; the receiver has to be fixed at its
                // antenna. A mark at 100.000 under an antenna height of 1.800 is sent as 101.800.
                // ParsePrtka does the reverse.
                failed += SendCommandLine(-1, "fix position %.10lf,%.10lf,%.3lf,%d,0",
                    ShownValue(latitude, 10), ShownValue(longitude, 10),
                    ShownValue(height + ProfileStore->GetAntennaHeight(1), 3), referenceId);
                if (p.CorrectionType == 7) {
                    failed += SendCommand("rtcmrule 6cr");
                    failed += SendCommand("rtkmode rtcmver 2.2");
                    failed += SendCommandLine(-1, "log %s,rtcm3,ontime,15.0", port);
                    failed += SendCommandLine(-1, "log %s,rtcm22,ontime,15.0", port);
                    // Version 5 sends 1819, version 6 sends 1, and version 7 sends both; the
                    // slower messages above go out in each case.
                    if (p.CorrectionRTCMVersion == 5 || p.CorrectionRTCMVersion == 7) {
                        if (p.CorrectionRTCMVersion == 7)
                            failed += SendCommandLine(-1, "log %s,rtcm1,ontime,1.0", port);
                        failed += SendCommandLine(-1, "log %s,rtcm1819,ontime,1.0", port);
                    } else if (p.CorrectionRTCMVersion == 6) {
                        failed += SendCommandLine(-1, "log %s,rtcm1,ontime,1.0", port);
                    }
                } else if (p.CorrectionType == 11) {
                    failed += SendCommandLine(-1, "log %s,cmrref,ontime,15.0", port);
                    failed += SendCommandLine(-1, "log %s,cmrobs,ontime,1.0", port);
                }
            } else {
                // Any mode other than 2 is set up as a rover.
                for (const char* command :
                    { "dgpstimeout 30", "rtkmode default", "rtkmode enable", "rtkmode kinematic", "rtkmode fixed" })
                    failed += SendCommand(command);
                // Reference 0 accepts corrections from any station; another number limits the
                // receiver to that station.
                if (t.RefID == 0)
                    failed += SendCommand("setdgpsid all");
                else
                    failed += SendCommandLine(-1, "setdgpsid %d", t.RefID);
                if (p.CorrectionType == 7) {
                    // The rule goes out with a second line end, as the
                    // receiver has always been sent it.
                    failed += SendCommand("rtcmrule 6cr\r\n");
                    failed += SendCommandLine(-1, "accept %s,rtcm", port);
                } else if (p.CorrectionType == 11) {
                    failed += SendCommandLine(-1, "accept %s,cmr", port);
                }
            }
        }
    }
    StartOutput();
    if (Port != nullptr)
        Port->SetInactivityCheck(1);
    // This is set whether or not commands failed; only the return value tells the two apart.
    LinkConfigured = 1;
    // Failure is not reported as success: every command counted.
    return failed == 0 ? 1 : 0;
}

int CNovatelOem3Receiver::DisconnectLink()
{
    // The port is taken from the profile again; without a profile store the name from the last
    // ConfigureLink is used.
    if (ProfileStore != nullptr)
        snprintf(m_correctionPort, sizeof m_correctionPort, "%s",
            ProfileStore->GetProfile().CorrectionPort == 1 ? "com2" : "com1");
    int failed = SendCommandLine(-1, "accept %s none", m_correctionPort);
    failed += SendCommandLine(-1, "unlogall %s", m_correctionPort);
    LinkConfigured = 0;
    return failed == 0 ? 1 : 0;
}

// ---- the parser -------------------------------------------------------------------

int CNovatelOem3Receiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr)
        return 0;
    // The size is bounded by both `length` and a terminating zero; a negative length gives an
    // empty line. Cutting the line end matters for the prompt test, which wants exactly five
    // characters.
    size_t size = strnlen(message, static_cast<size_t>(length > 0 ? length : 0));
    while (size > 0 && (message[size - 1] == '\r' || message[size - 1] == '\n'))
        --size;
    const NmeaFieldSplit f(message, size);
    const char* first = nullptr;
    size_t firstSize = 0;
    if (!f.Span(1, first, firstSize))
        return 0;
    // Only a negative result drops the line. A prompt carries no checksum and has to get past this
    // test.
    if (CheckNmeaChecksum(message, size) < 0) {
        ++BadChecksums;
        return 0;
    }
    const bool prompt = size == 5 && (strncasecmp(message, "com1>", 5) == 0 || strncasecmp(message, "com2>", 5) == 0);
    if (prompt)
        m_promptPort = memchr(message, '1', size) != nullptr ? 1 : 2;
    // The command is copied under its lock so that the lock is not held while the line is parsed.
    // One byte is kept back for the terminating zero.
    char pending[sizeof LastCommand];
    {
        std::lock_guard<std::mutex> lock(LastCommandLock);
        const size_t n = strnlen(LastCommand, sizeof LastCommand - 1);
        memcpy(pending, LastCommand, n);
        pending[n] = 0;
    }
    // "log vera,once" is a query and waits for its log. "unlogall com1" also holds "log" but not
    // "once", so the prompt answers it.
    const bool query = (Contains(pending, "log") && Contains(pending, "once")) || Contains(pending, "battery")
        || Contains(pending, "pversion");
    int result = 0;
    // A prompt that arrives during a query goes to ParseLog, which does not know it and returns 0,
    // so the query stays open.
    if (query) {
        result = ParseLog(f);
    } else if (prompt) {
        Publish(0, 1);
        result = 1;
    }
    // GSV and GSA are taken whenever they come.
    if ((IsGnssSentence(first, firstSize, "GSV") || IsGnssSentence(first, firstSize, "GSA")) && ParseGsvGsa(f) == 1)
        result = 1;
    return result;
}

int CNovatelOem3Receiver::ParseLog(const NmeaFieldSplit& f)
{
    CGnssSolution* sol = Working.GetSolution();
    CGnssLink* link = Working.GetLink();
    CGnssStatus* status = Working.GetStatus();
    const int count = f.Count();
    const char* name = nullptr;
    size_t size = 0;
    if (!f.Span(1, name, size))
        return 0;
    // The field has no terminating zero, so length and bytes are both compared; a longer name with
    // the same beginning does not match.
    auto is = [&](const char* log) { return strlen(log) == size && memcmp(name, log, size) == 0; };
    if (is("$PRTKA")) {
        // Field 1 is the log's name and is included in the count. The checks on the count reject a
        // line of another form before any of its fields is stored.
        if (count != 21)
            return 0;
        ParsePrtka(f);
        Publish(1, 1);
        return 1;
    }
    if (is("$SPHA")) {
        if (count != 8)
            return 0;
        f.GetDouble(4, sol->Speed);
        f.GetDouble(5, sol->Course);
    } else if (is("$RTKOA")) {
        if (count <= 30)
            return 0;
        // The baseline is read from fields 21 to 23 and the nine matrix values from fields 12 to
        // 20.
        for (int i = 0; i < 3; ++i)
            f.GetDouble(21 + i, sol->Baseline[i]);
        for (int i = 0; i < 9; ++i)
            f.GetDouble(12 + i, sol->VectorMatrix[i]);
    } else if (is("$BATA")) {
        if (count != 5)
            return 0;
        double millivolts = 0;
        // The log gives millivolts: 12400 is stored as 12.4.
        if (f.GetDouble(3, millivolts))
            status->SetVolts(0, millivolts / 1000);
        if (f.GetDouble(4, millivolts))
            status->SetVolts(1, millivolts / 1000);
        CString state;
        if (f.Get(2, state))
            status->StatusFlag = strcmp(state, "A") == 0 ? 0 : 1;
    } else if (is("$PSNA")) {
        if (count != 5)
            return 0;
        f.Get(4, status->Sensor[0]);
    } else if (is("$VERA")) {
        if (count != 5)
            return 0;
        CString version;
        if (f.Get(4, version)) {
            // "...SW x..." keeps what follows the software mark; a version
            // without the mark stands as it is.
            std::string text = version.c_str();
            const size_t mark = text.find("SW");
            // "A1 SW 7.5" becomes "7.5": the mark is at 3, and it goes together with the one
            // character behind it. A text that ends in "SW" becomes empty.
            if (mark != std::string::npos)
                text.erase(0, mark + 3 <= text.size() ? mark + 3 : text.size());
            status->Sensor[1] = text.c_str();
        }
    } else if (is("$PDCVERA")) {
        if (count != 6)
            return 0;
        f.Get(2, status->Sensor[2]);
    } else if (is("$RPSA")) {
        double x = 0, y = 0, z = 0;
        if (!f.GetDouble(4, x) || !f.GetDouble(5, y) || !f.GetDouble(6, z))
            return 0;
        // Three zeros are the Earth's centre, not a station, so zeros are stored without a
        // conversion. If there is no controller or the conversion fails, the former reference
        // position stays.
        if (x == 0 && y == 0 && z == 0) {
            link->ReferenceLatitude = link->ReferenceLongitude = link->ReferenceHeight = 0;
        } else {
            CKestrelwickApp* app = GetApp();
            CGnssController* controller = app != nullptr ? app->GetGnssController() : nullptr;
            double latitude = 0, longitude = 0, h = 0;
            if (controller != nullptr
                && controller->GetConverter()->EcefToGeodetic(x, y, z, &latitude, &longitude, &h) == 1) {
                link->ReferenceLatitude = latitude;
                link->ReferenceLongitude = longitude;
                link->ReferenceHeight = h;
            }
        }
    } else if (is("$CDSA")) {
        int rtcm = 0, cmr = 0;
        if (!f.GetInt(23, rtcm) || !f.GetInt(29, cmr))
            return 0;
        // The format follows from which counter moved. After a count of 40, a 41 is reported as
        // RTCM; if the next line still says 41, the CMR count is reported instead.
        if (rtcm == m_lastRtcmCount) {
            link->DataCount = cmr;
            link->DataFormat = "CMR";
        } else {
            link->DataCount = rtcm;
            link->DataFormat = "RTCM";
        }
        m_lastRtcmCount = rtcm;
    } else if (IsGnssSentence(name, size, "ZDA")) {
        const char *time = nullptr, *day = nullptr, *month = nullptr, *year = nullptr;
        size_t timeSize = 0, daySize = 0, monthSize = 0, yearSize = 0;
        if (!f.Span(2, time, timeSize) || !f.Span(3, day, daySize) || !f.Span(4, month, monthSize)
            || !f.Span(5, year, yearSize))
            return 0;
        // A four-digit year as given; two digits are 2000 to 2099.
        int y = yearSize == 4 ? LeadingInt(year, 4) : 2000 + LeadingInt(year, yearSize < 2 ? yearSize : 2);
        int m = LeadingInt(month, monthSize), d = LeadingInt(day, daySize);
        // An impossible date takes today's parts, as every NMEA date does.
        CNmeaReceiver::TodayForImpossible(y, m, d);
        sol->Time.Set(y, m, d, TimePart(time, timeSize, 0), TimePart(time, timeSize, 2), TimePart(time, timeSize, 4));
    } else {
        // GSA and GSV lines end here too, unpublished by this method; ParseMessage handles them
        // afterwards.
        return 0;
    }
    Publish(0, 1);
    return 1;
}

void CNovatelOem3Receiver::ParsePrtka(const NmeaFieldSplit& f)
{
    CGnssSolution* sol = Working.GetSolution();
    CGnssLink* link = Working.GetLink();
    CGnssSatList* sats = Working.GetSatList();
    f.GetDouble(4, link->DataAge);
    // The log counts the whole solution; the GSAs it follows may name more.
    int used = 0;
    // Whether the count was there is kept apart from its value, so that a missing field is not
    // taken for zero satellites. The test below then falls back on the satellite list.
    const bool given = f.GetInt(5, used) == 1;
    TakeWholeCount(given, used);
    f.GetDouble(8, sol->Latitude);
    f.GetDouble(9, sol->Longitude);
    const double antenna = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    // The antenna height is taken off only when a height was read; a height kept from an earlier
    // log is already reduced and would sink a second time.
    if (f.GetDouble(10, sol->Height))
        sol->Height -= antenna;
    sol->AntennaHeight = antenna;
    sol->HeightReduced = 1;
    f.GetDouble(13, sol->SigmaLatitude);
    f.GetDouble(14, sol->SigmaLongitude);
    f.GetDouble(15, sol->SigmaHeight);
    f.Get(20, link->ReferenceId);
    int solution = 0, rtk = 0, position = 0;
    // Without a solution status the former Type stays, though the position above has been stored.
    if (!f.GetInt(16, solution))
        return;
    // A status other than 0, or fewer than the four satellites that a position and clock need,
    // overrides what fields 17 and 18 say.
    if (solution != 0 || (given ? used : sats->SatellitesUsed) < 4) {
        sol->Type = 2;
        return;
    }
    if (!f.GetInt(17, rtk) || !f.GetInt(18, position))
        return;
    switch (position) {
    case 1:
        sol->Type = 8;
        break;
    case 2:
        sol->Type = 32;
        break;
    case 3:
        sol->Type = 2048;
        break;
    case 4:
        // Only position type 4 depends on field 17: 0 or 1 gives 32768, and another value the same
        // 2048 as position type 3.
        sol->Type = rtk == 0 || rtk == 1 ? 32768 : 2048;
        break;
    case 5:
        sol->Type = 64;
        break;
    default:
        sol->Type = 2;
        break;
    }
}
