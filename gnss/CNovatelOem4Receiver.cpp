/*
 * Drives a receiver that streams its logs, keeps raw files, and reaches a radio or GSM modem
 * through its correction port. Commands return 0 when answered, and most methods turn that into 1
 * for success. ConfigureLink picks CorrectionPortName, which the modem and NTRIP methods then rely
 * on. Packets for the modem leave as hex inside "sendhex", and its replies come back through a
 * pass-through log that is switched on before the exchange and off after it. A modem's error text
 * is handed over under a lock by TakeModemError. Link changes stop the output first and start it
 * again at the end.
 */
#include "gnss/CNovatelOem4Receiver.h"

#include "foundation/ShowMessageBox.h"
#include "gnss/CGPSSerial.h"
#include "gnss/ModemCommandPacket.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* ParityLetter(int parity)
{
    // A value other than 1 or 2 means no parity; HandshakeWord treats its values the same way.
    return parity == 1 ? "o" : parity == 2 ? "e" : "n";
}

const char* HandshakeWord(int flow)
{
    return flow == 1 ? "xon" : flow == 2 ? "cts" : "n";
}

// A profile's port text as a decimal number (0 when it is none).
int PortNumber(const char* text)
{
    // Reading stops at the first character that is not a digit, so "2101x" gives 2101.
    return atoi(text);
}

const char kBadFileName[] = "The file name holds a double quote or a control character and is not sent to the "
                            "receiver.";
const char kBadModemText[] = "The user name, password, access point or address holds a comma, a double quote or a "
                             "control character and is not sent to the modem.";
const char kBadMountpoint[] = "The mount point holds more than letters, digits, \"-\", \"_\" and \".\", or the user "
                              "name, password or caster address a comma, a double quote or a control character: "
                              "nothing is sent to the modem.";

} // namespace

CNovatelOem4Receiver::CNovatelOem4Receiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

CNovatelOem4Receiver::~CNovatelOem4Receiver()
{
    // This comes before the object's own part is destroyed: afterwards a virtual call would end in
    // the base class and the members would no longer exist.
    StopMonitor();
}

// ---- sending ---------------------------------------------------------------

int CNovatelOem4Receiver::SendPacket(const modem_packet& packet, int timeoutSeconds)
{
    // Each byte takes two characters, so a packet has to stay below 1000 bytes. One that cannot be
    // written as hex gives 2 and nothing is sent.
    char hex[2000];
    if (modem_packet_hex(&packet, hex, sizeof hex) == 0)
        return 2;
    // What passes through from now on answers this packet: a caster's
    // table read for an earlier one is over. No packet is pending, so the
    // parser reads no pass-through log now.
    SourceTable.Start();
    // The kept tail goes with the old table, so that a piece of an earlier reply is not joined to
    // the start of the next.
    PassEscapeTail.clear();
    // The number is the count of bytes, not of hex characters: "2B2B2B" goes with 3.
    return SendCommandLine(timeoutSeconds, "sendhex %s %d %s", CorrectionPortName, modem_packet_size(&packet), hex);
}

std::string CNovatelOem4Receiver::TakeModemError()
{
    // The swap hands out the text and empties the store in one step. Callers use it twice: before
    // a packet to drop an old text, and after a failure to fetch the one that belongs to it.
    std::lock_guard<std::mutex> lock(ModemErrorLock);
    std::string error;
    error.swap(ModemError);
    return error;
}

void CNovatelOem4Receiver::SendDisconnectPacket(int tries)
{
    modem_packet packet {};
    modem_packet_disconnect(&packet);
    // It stops at the first packet that is answered, and the outcome is not reported. Four tries
    // with a limit of 5 s each can take about 20 s.
    for (int i = 0; i < tries; ++i)
        if (SendPacket(packet, 5) == 0)
            break;
    modem_packet_release(&packet);
}

void CNovatelOem4Receiver::RegisterPacketSecret(const char* secret)
{
    if (Port == nullptr || secret == nullptr || *secret == 0)
        return;
    CString hex;
    // Packets travel as hex, so the plain text alone would not match what is sent. The secret "ab"
    // is registered as "ab" and as "6162". Bytes are read unsigned so that one above 7F still
    // gives two digits.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(secret); *p; ++p) {
        char two[3];
        snprintf(two, sizeof two, "%02x", *p);
        hex += two;
    }
    Port->AddTraceSecret(secret);
    Port->AddTraceSecret(hex);
}

// ---- the slots -------------------------------------------------------------

int CNovatelOem4Receiver::Identify()
{
    if (Port != nullptr)
        Port->SetFramingMode(1);
    return SendCommand("log versiona once") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::Initialize()
{
    // The port is prepared and the logs on it are stopped before any setting is sent. The method
    // returns 1 whatever the commands gave and leaves the logs stopped.
    PreparePortForSetUp(1);
    StopOutput();
    // "fix none" releases a position that SetUpCorrectionOutput fixed, so a former base can
    // compute its own position again.
    for (const char* command : { "interfacemode novatel novatel on", "datum wgs84", "dynamics foot", "magvar auto",
             "posave off", "unlockoutall", "fix none", "undulation user 0", "nmeatalker auto" })
        SendCommand(command);
    SetAntenna();
    ApplyElevationMask();
    QueryStatus();
    SetDynamics(1, 1);
    SetGlonass(1);
    if (Port != nullptr)
        Port->SetInactivityCheck(1);
    return 1;
}

int CNovatelOem4Receiver::SetAntenna()
{
    SendCommand("rtkantenna l1pc disable");
    return 1;
}

int CNovatelOem4Receiver::ApplyElevationMask()
{
    if (ProfileStore == nullptr)
        return 1;
    const int mask = ActiveToleranceSet().SVMask;
    // Three commands take the same angle: the general cut-off, the one for GLONASS and the one for
    // RTK.
    int failed = SendCommandLine(-1, "ecutoff %d", mask);
    failed += SendCommandLine(-1, "gloecutoff %d", mask);
    failed += SendCommandLine(-1, "rtkelevmask user %d", mask);
    // The mask is remembered only when the receiver took all three; the return value does not show
    // the difference.
    if (failed == 0)
        ElevationMask = mask;
    return 1;
}

int CNovatelOem4Receiver::QueryStatus()
{
    // The results are added up, so a query that fails does not keep the later ones from being
    // sent.
    int failed = SendCommand("log rxhwlevelsa once");
    failed += SendCommand("log rxstatusa once");
    failed += SendCommand("log versiona once");
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::QueryReference()
{
    int failed = SendCommand("log refstationa");
    failed += SendCommand("log portstatsa once");
    unsigned modes = ProfileStore != nullptr ? ProfileStore->GetCurrentProfile()->Model.CorrectionModes : 0;
    // The two bits, 32 and 256, have the values of the OmniStar and CDGPS correction modes in
    // ConfigureLink. The L-band logs are asked for only when the model has one of them.
    if ((modes & 0x20) != 0 || (modes & 0x100) != 0) {
        failed += SendCommand("log lbandinfoa once");
        failed += SendCommand("log lbandstata once");
        failed += SendCommand("log hpdebuga once");
    }
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::QuerySatellites()
{
    int failed = SendCommand("log gpgsa once");
    failed += SendCommand("log gpgsv once");
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::StartOutput()
{
    // These three logs stream once a second until StopOutput. Their results are not counted.
    SendCommand("log psrdopa ontime 1.0");
    SendCommand("log bslnxyza ontime 1.0");
    SendCommand("log bestposa ontime 1.0");
    return 1;
}

int CNovatelOem4Receiver::StopOutput()
{
    // "thisport" limits this to the port the commands use. Logs that feed the correction port go
    // on until DisconnectLink names that port.
    return SendCommand("unlogall thisport") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::SetDynamics(int dynamic, int apply)
{
    // Any other `apply` sends nothing and gives 0.
    if (apply != 1)
        return 0;
    return SendCommand(dynamic == 1 ? "rtkdynamics dynamic" : "rtkdynamics static") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::SetStaticInit(int state)
{
    return SendCommand(state == 1 ? "hpstaticinit disable" : "hpstaticinit enable") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::SetGlonass(int on)
{
    // With 1 the channels return to automatic assignment; otherwise the GLONASS channels are set
    // idle. GlonassOn notes the last request, whether it was answered or not.
    int result = SendCommand(on == 1 ? "unassignall" : "assignall glol1l2 idle");
    GlonassOn = on;
    return result == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::ResetReceiver()
{
    return SendCommand("reset") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::ClearCorrectionMode()
{
    return SendCommand("interfacemode all novatel novatel on") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::PowerOff()
{
    return SendCommand("softpower now") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::QueryMemory()
{
    return SendCommand("log filechannela once") == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::QueryFileList()
{
    // The streams are silent while the directory comes in, which gets 15 s. They start again even
    // when the listing failed.
    StopOutput();
    int result = SendCommand("log direnta once", 15);
    StartOutput();
    return result == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::QueryLogFileName(char* buffer)
{
    // The query goes first so that its answer is in before CurrentLogFile is read. The buffer must
    // hold 100 characters; a longer name is cut to 99. If the query fails, the name known so far
    // is still copied and the result is 0.
    int result = QueryMemory();
    if (buffer != nullptr)
        snprintf(buffer, 100, "%s", CurrentLogFile.c_str());
    return result;
}

// ---- raw logging -----------------------------------------------------------

int CNovatelOem4Receiver::StartLogging(const char* fileName, int intervalMs)
{
    const double antenna = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    // The name is sent between double quotes, so a quote inside it would end the argument early.
    // It is checked before the first command, which leaves a running log untouched when the name
    // is refused.
    if (fileName == nullptr || !IsCommandSafe(fileName, "\""))
        return Refuse(kBadFileName);
    // Logging counts as started only when the receiver took every command.
    int failed = SendCommandLine(-1, "groupuse stop %s", kLogGroup);
    failed += SendCommand("group clear");
    failed += SendCommandLine(-1, "grouplog add %s file almanacb onchanged 0.0", kLogGroup);
    failed += SendCommandLine(-1, "grouplog add %s file ionutcb onchanged 0.0", kLogGroup);
    failed += SendCommandLine(-1, "grouplog add %s file bestposb onchanged 30.0", kLogGroup);
    // The interval is given in milliseconds and sent in seconds: 500 becomes "0.500".
    failed += SendCommandLine(-1, "grouplog add %s file rangecmpb ontime %.3f", kLogGroup, intervalMs / 1000.0);
    failed += SendCommandLine(-1, "grouplog add %s file rawephemb onchanged 0.0", kLogGroup);
    failed += SendCommandLine(-1, "groupecutoff set %s 0", kLogGroup);
    failed += SendCommandLine(-1, "groupantheight set %s %.3f", kLogGroup, antenna);
    failed += SendCommandLine(-1, "groupantsn clear %s", kLogGroup);
    failed += SendCommandLine(-1, "groupsitename clear %s", kLogGroup);
    failed += SendCommandLine(-1, "groupmode set %s kinematic", kLogGroup);
    failed += SendCommandLine(-1, "groupposave clear %s", kLogGroup);
    // The file is opened last, once the group's logs and its antenna height are in place.
    failed += SendCommandLine(-1, "groupuse start %s file \"%s\"", kLogGroup, fileName);
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::StopLogging()
{
    // The size has to match the 100 characters that QueryLogFileName writes.
    char name[100] = {};
    QueryLogFileName(name);
    // This name came from the receiver, yet it goes back inside quotes and gets the same check as
    // a typed one.
    if (!IsCommandSafe(name, "\""))
        return Refuse(kBadFileName);
    return SendCommandLine(-1, "logfile close \"%s\"", name) == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::MarkOccupation(int action, const char* siteName, const char* /*text*/)
{
    // With no raw file open there is nothing to mark, which counts as success.
    if (ProfileStore == nullptr || ProfileStore->GetProfile().RawLoggingActive != 1)
        return 1;
    int failed = 0;
    if (action == 0) {
        // An open site is cancelled first. There may be none, so the result is not counted. The
        // new site is called "temp" until action 1 gives the real name.
        SendCommand("site cancel");
        failed += SendCommand("site enter temp");
    } else if (action == 1 && siteName != nullptr) {
        // A site name is a word of the command: one that would split or end
        // it is not sent.
        if (!IsCommandSafe(siteName, ",\" "))
            return 0;
        // Name, antenna height and antenna type are corrected while the site is still open; "site
        // leave" closes it and therefore comes last.
        failed += SendCommandLine(-1, "siteupdatename set %s", siteName);
        failed += SendCommandLine(-1, "siteupdateantheight set %.3f", ProfileStore->GetAntennaHeight(1));
        failed += SendCommand("siteupdateanttype clear");
        SendCommand("site leave");
    }
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::DeleteFiles(const char* fileName, int /*unused*/)
{
    if (fileName == nullptr)
        return 0;
    // A lone "*" deletes every file and is compared before the name check.
    if (strcmp(fileName, "*") == 0)
        return SendCommand("del all") == 0 ? 1 : 0;
    if (!IsCommandSafe(fileName, "\"")) {
        ShowMessageBox(nullptr, kBadFileName, "Raw Files", MB_OK | MB_ICONEXCLAMATION);
        return Refuse(kBadFileName);
    }
    return SendCommandLine(-1, "del file \"%s\"", fileName) == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::SeedPosition(const double* seed)
{
    if (seed == nullptr)
        return 0;
    // The caller's record keeps the raised height.
    double* record = const_cast<double*>(seed);
    // The array must hold six values. The antenna height goes onto the third so that the seed
    // describes the antenna and not the mark below it.
    record[2] += ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    return SendCommandLine(-1, "hpseed set %.11f %.11f %.4f %.4f %.4f %.4f wgs84 user",
               ShownValue(record[0], 11), ShownValue(record[1], 11), ShownValue(record[2], 4),
               ShownValue(record[3], 4), ShownValue(record[4], 4), ShownValue(record[5], 4))
            == 0
        ? 1
        : 0;
}

// ---- the correction link ---------------------------------------------------

void CNovatelOem4Receiver::SetCorrectionPortName(int correctionPort)
{
    // The index is the profile's port value, so 3 gives "xcom2". A value outside 0 to 4 leaves the
    // former name in place.
    static const char* const kNames[] = { "com1", "com2", "aux", "xcom2", "xcom3" };
    if (correctionPort >= 0 && correctionPort <= 4)
        snprintf(CorrectionPortName, sizeof CorrectionPortName, "%s", kNames[correctionPort]);
}

void CNovatelOem4Receiver::SetUpCorrectionInput()
{
    // Needs a profile store and a port name that is already set. The results are not counted, so
    // callers do not learn of a failure here.
    for (const char* command :
        { "dgpstimeout 10", "rtktimeout 10", "rtksolution auto", "rtkbaseline unknown", "rtkdynamics dynamic" })
        SendCommand(command);
    const GnssProfile& p = ProfileStore->GetProfile();
    char filter[16];
    const int referenceId = ActiveToleranceSet().RefID;
    // Station 0 accepts any reference; station 7 gives the filter "7". Sixteen characters hold any
    // int.
    if (referenceId == 0)
        snprintf(filter, sizeof filter, "any");
    else
        snprintf(filter, sizeof filter, "%d", referenceId);
    const char* port = CorrectionPortName;
    switch (p.CorrectionType) {
    case 7:
        SendCommandLine(-1, "dgpsrxid rtcm \"%s\"", filter);
        // The first word after the port is what it receives, the second what it sends: here RTCM
        // comes in and receiver commands remain the output side.
        SendCommandLine(-1, "interfacemode %s rtcm novatel", port);
        SendCommand("rtksource rtcm any");
        SendCommand("psrdiffsource rtcm any");
        break;
    case 8:
        // Type 8 reads RTCM version 3 for the RTK solution, while the station filter and the
        // code-differential source keep the name "rtcm".
        SendCommandLine(-1, "dgpsrxid rtcm \"%s\"", filter);
        SendCommandLine(-1, "interfacemode %s rtcmv3 novatel", port);
        SendCommand("rtksource rtcmv3 any");
        SendCommand("psrdiffsource rtcm any");
        break;
    // Types 11 and 12 differ only in what a base sends; a rover reads both as CMR.
    case 11:
    case 12:
        SendCommandLine(-1, "dgpsrxid cmr \"%s\"", filter);
        SendCommandLine(-1, "interfacemode %s cmr none", port);
        SendCommand("rtksource cmr any");
        SendCommand("psrdiffsource cmr any");
        break;
    default:
        break;
    }
}

int CNovatelOem4Receiver::SetUpCorrectionOutput(double latitude, double longitude, double height, int referenceId)
{
    const GnssProfile& p = ProfileStore->GetProfile();
    // The output messages' results are not counted, but a position the
    // receiver refused is: the base would broadcast the one it had.
    const int failed
        = SendCommandLine(-1, "fix position %.10lf %.10lf %.3lf", ShownValue(latitude, 10),
              ShownValue(longitude, 10), ShownValue(height + ProfileStore->GetAntennaHeight(1), 3))
        != 0;
    const char* port = CorrectionPortName;
    switch (p.CorrectionType) {
    case 7:
        // For a base the direction turns round: nothing is read on the port and RTCM goes out.
        // "off" keeps prompts and replies out of the correction stream.
        SendCommandLine(-1, "interfacemode %s none rtcm off", port);
        SendCommandLine(-1, "dgpstxid rtcm \"%d\"", referenceId);
        SendCommandLine(-1, "log %s rtcm3 ontime 15.0", port);
        SendCommandLine(-1, "log %s rtcm22 ontime 15.0", port);
        // Version 5 adds 1819, version 6 adds 1, version 7 adds both, each once a second beside
        // the slower two above.
        if (p.CorrectionRTCMVersion == 5) {
            SendCommandLine(-1, "log %s rtcm1819 ontime 1.0", port);
        } else if (p.CorrectionRTCMVersion == 6) {
            SendCommandLine(-1, "log %s rtcm1 ontime 1.0", port);
        } else if (p.CorrectionRTCMVersion == 7) {
            SendCommandLine(-1, "log %s rtcm1 ontime 1.0", port);
            SendCommandLine(-1, "log %s rtcm1819 ontime 1.0", port);
        }
        break;
    case 8:
        SendCommandLine(-1, "interfacemode %s none rtcmv3 off", port);
        SendCommandLine(-1, "dgpstxid rtcm \"%d\"", referenceId);
        // The station position (1006) goes out every 10 s, the GPS and GLONASS observations (1004
        // and 1012) every second.
        SendCommandLine(-1, "log %s rtcm1006 ontime 10", port);
        SendCommandLine(-1, "log %s rtcm1004 ontime 1", port);
        SendCommandLine(-1, "log %s rtcm1012 ontime 1", port);
        break;
    case 11:
        SendCommandLine(-1, "interfacemode %s none cmr off", port);
        SendCommandLine(-1, "dgpstxid cmr \"%d\"", referenceId);
        SendCommandLine(-1, "log %s cmrobs ontime 1.0", port);
        SendCommandLine(-1, "log %s cmrref ontime 10.0", port);
        SendCommandLine(-1, "log %s cmrdesc ontime 10.0", port);
        break;
    // Type 12 differs from type 11 in its station data: "cmrplus" each second replaces "cmrref"
    // and "cmrdesc" every 10 s.
    case 12:
        SendCommandLine(-1, "interfacemode %s none cmr off", port);
        SendCommandLine(-1, "dgpstxid cmr \"%d\"", referenceId);
        SendCommandLine(-1, "log %s cmrobs ontime 1.0", port);
        SendCommandLine(-1, "log %s cmrplus ontime 1.0", port);
        break;
    default:
        break;
    }
    return failed;
}

int CNovatelOem4Receiver::SetUpGsmModem()
{
    GnssProfile& p = ProfileStore->GetProfile();
    ShowJobStep("Configuring GSM modem");
    int failed = SendCommand("appcontrol USERGPIO 1 0");
    // An earlier connection is closed first. The result is ignored, since there may have been
    // none.
    SendDisconnectPacket(4);
    // Texts that would split the modem's fields are refused before any
    // packet carries them.
    const bool gprs = p.MobileMode == 4;
    const bool ntrip = p.MobileMode == 8;
    // The address and names of the mode that is not in use are replaced by an empty text, so
    // leftovers in the profile do not block the chosen mode.
    for (const char* text : { static_cast<const char*>(p.InternetUsername), static_cast<const char*>(p.InternetPassword),
             static_cast<const char*>(p.InternetAPN), gprs ? p.GPRSIPAddress : "",
             gprs ? p.GPRSID1 : "", gprs ? p.GPRSID2 : "", ntrip ? p.NTRIPIPAddress : "" })
        if (!IsCommandSafe(text, ",\"")) {
            Refuse(kBadModemText);
            return failed + 1;
        }
    // The secrets are registered before the first packet that carries them is sent.
    RegisterPacketSecret(p.InternetPassword);
    if (gprs)
        RegisterPacketSecret(p.GPRSID2);
    modem_packet packet {};
    // An error text from the disconnect packets is dropped, so that one found below belongs to the
    // access point.
    TakeModemError();
    // A packet that cannot be built gives 2, the same result as one that SendPacket cannot turn
    // into hex; both take the failure path.
    int bearer = modem_packet_gprs_bearer(&packet, p.InternetUsername, p.InternetPassword, p.InternetAPN) == 1
        ? SendPacket(packet, 30)
        : 2;
    if (bearer != 0) {
        // The network's refusal of the access point, in the modem's words.
        const std::string said = TakeModemError();
        if (!said.empty()) {
            CString text;
            text.Format("The modem could not open the internet connection through the access point (APN) \"%s\": %s",
                static_cast<const char*>(p.InternetAPN), said.c_str());
            Refuse(text);
        }
        modem_packet_release(&packet);
        return failed + 1;
    }
    // This sends whatever `packet` holds, so the connect packet has to be built first. The && in
    // the two calls below keeps that order and skips the sending when building failed.
    auto connected = [&](const char* address, const char* port) {
        if (SendPacket(packet, 30) == 0)
            return true;
        const std::string said = TakeModemError();
        if (!said.empty()) {
            CString text;
            text.Format("The modem could not connect to %s:%s: %s", address, port, said.c_str());
            Refuse(text);
        }
        return false;
    };
    if (gprs) {
        ShowJobStep("Connecting to internet");
        if (modem_packet_tcp_connect(&packet, p.GPRSID1, p.GPRSID2, p.GPRSIPAddress, PortNumber(p.GPRSPort)) == 1
            && connected(p.GPRSIPAddress, p.GPRSPort)) {
            // A network set in the profile gets the rover's position through the port every 5 s.
            if (p.GPRSNetwork > 0)
                SendCommandLine(-1, "log %s gpgga ontime 5", CorrectionPortName);
            Working.GetLink()->LinkStatus = "Connected to internet";
            Publish(0, 0);
        }
    } else if (ntrip) {
        ShowJobStep("Connecting to internet");
        if (modem_packet_socket(&packet, p.NTRIPIPAddress, PortNumber(p.NTRIPPort)) == 1
            && connected(p.NTRIPIPAddress, p.NTRIPPort)) {
            Working.GetLink()->LinkStatus = "Connected to internet";
            Publish(0, 0);
        }
    }
    modem_packet_release(&packet);
    return failed;
}

int CNovatelOem4Receiver::SetUpCorrectionPort(int mode, RadioRecord* record)
{
    GnssProfile& p = ProfileStore->GetProfile();
    const char* port = CorrectionPortName;
    // The port's supply is switched on first, and the radio or modem gets 2 s to start before it
    // is addressed.
    SendCommandLine(-1, "comvout %s on", port);
    DevicePause(2000);
    // Port com2 at 9600 baud with no parity, 8 data bits, 1 stop bit and no handshake gives "com
    // com2 9600 n 8 1 n off on".
    int failed = SendCommandLine(-1, "com %s %d %s %d %d %s off on", port, p.CorrectionBaud,
        ParityLetter(p.CorrectionParity), p.CorrectionDataBits, p.CorrectionStopBits, HandshakeWord(p.CorrectionFlow));
    failed += SendCommandLine(-1, "interfacemode %s novatel novatel", port);
    // What the device on the port replies now arrives as a log. The "unlog" at the end switches
    // this off again in each correction mode.
    failed += SendCommandLine(-1, "log pass%sa onnew", port);
    if (p.CorrectionMode == 4) {
        ShowJobStep("Configuring radio modem");
        if (p.RadioModel == 4 || p.RadioModel == 16384) {
            // "+++" to the radio, then three frames whose bytes add up to 256.
            SendCommandLine(2, "sendhex %s 3 2B2B2B", port);
            // The last byte completes the sum: channel 20 gives 01 03 14 E8, and 1 + 3 + 20 + 232
            // = 256. These frames wait by their own time limits, and their results are not
            // counted.
            SendCommandLine(4, "sendhex %s 4 0103%02X%02X", port, p.RadioChannel & 0xFF, (252 - p.RadioChannel) & 0xFF);
            SendCommandLine(4, "sendhex %s 3 011EE1", port);
            SendCommandLine(4, "sendhex %s 4 011D00E2", port);
        } else if (p.RadioModel == 32) {
            char prefix[32];
            snprintf(prefix, sizeof prefix, "send %s ", port);
            // Mode 3 reads the radio's settings into the record and mode 4 writes the record to
            // the radio. In other modes this model is left as it is.
            if (mode == 3) {
                ShowJobStep("Retrieving modem information");
                failed += QueryRadio(32, prefix, record) == 1 ? 0 : 1;
            } else if (mode == 4) {
                ShowJobStep("Configuring modem information");
                // Without a record, zeros are passed on. A fraction in the frequency is cut off,
                // not rounded.
                const int frequency = record != nullptr ? static_cast<int>(record->CurrentFrequency) : 0;
                const int power = record != nullptr ? record->Power : 0;
                failed += SetRadio(32, prefix, mode, frequency, 0, power, nullptr) == 1 ? 0 : 1;
            }
        }
    } else if (p.CorrectionMode == 8) {
        failed += SetUpGsmModem();
    }
    SendCommandLine(-1, "unlog pass%sa", port);
    return failed;
}

int CNovatelOem4Receiver::ConfigureLink(
    int mode, int /*data*/, double latitude, double longitude, double height, int referenceId)
{
    StopOutput();
    // This runs before SetCorrectionPortName on purpose: the name still belongs to the last link,
    // so that port is cleaned up even when the profile now names another.
    DisconnectLink();
    if (Port != nullptr)
        Port->SetInactivityCheck(0);
    int failed = 0;
    if (ProfileStore != nullptr && ProfileStore->GetProfile().CorrectionMode != 1) {
        GnssProfile& p = ProfileStore->GetProfile();
        RadioRecord* record = GetLinkRecord();
        SetCorrectionPortName(p.CorrectionPort);
        switch (p.CorrectionMode) {
        case 32:
            ShowJobStep("Configuring OmniStar");
            // The two bits are independent: OmniStarMode 6 turns both sources on, and 4 only the
            // RTK one.
            SendCommand((p.OmniStarMode & 4) != 0 ? "rtksource omnistar" : "rtksource none");
            SendCommand((p.OmniStarMode & 2) != 0 ? "psrdiffsource omnistar" : "psrdiffsource none");
            SendCommand("hpstaticinit disable");
            if (mode == 3 && record != nullptr) {
                ShowJobStep("Retrieving frequency");
                SendCommand("log lbandinfoa once");
                // The answer to the log is read from the published data, so the query has to come
                // before the copy. The bit rate is not read from it but set to 1200.
                CGnssData published;
                if (GetPublishedData(published) == 1)
                    record->CurrentFrequency = published.GetLband()->FrequencySet;
                record->BitRate = 1200;
            } else if (mode == 4 && record != nullptr) {
                ShowJobStep("Configuring frequency");
                SendCommandLine(-1, "assignlband omnistar %.0f %d", record->CurrentFrequency, record->BitRate);
            }
            break;
        case 256:
            ShowJobStep("Configuring CDGPS");
            // The frequency is multiplied by 1000 and cut to a whole number: 1547.5 is sent as
            // 1547500.
            SendCommandLine(-1, "assignlband cdgps %d %d", static_cast<int>(p.RadioFrequency * 1000), p.RadioRate);
            SendCommand("psrdiffsource cdgps");
            break;
        case 2:
        case 4:
        case 8:
            failed += SetUpCorrectionPort(mode, record);
            // Corrections are turned on only when the port, and the modem behind it, were set up
            // without a failure. Mode 1 makes a rover and mode 2 a base; modes 3 and 4 end with
            // the radio.
            if (failed == 0 && mode == 1)
                SetUpCorrectionInput();
            else if (failed == 0 && mode == 2)
                failed += SetUpCorrectionOutput(latitude, longitude, height, referenceId);
            break;
        default:
            break;
        }
    }
    StartOutput();
    if (Port != nullptr)
        Port->SetInactivityCheck(1);
    // DisconnectLink cleared this above; it is set again even after failures, which only the
    // return value shows.
    LinkConfigured = 1;
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::DisconnectLink()
{
    int failed = SendCommand("rtksource none");
    failed += SendCommand("psrdiffsource none");
    // Until a port has been chosen, only the two correction sources are turned off.
    if (CorrectionPortName[0] != 0) {
        // The order matters: the logs end first, then the port goes back to receiver commands, and
        // its supply is cut last. The result of the last step is not counted.
        failed += SendCommandLine(-1, "unlogall %s", CorrectionPortName);
        failed += SendCommandLine(-1, "interfacemode %s novatel novatel on", CorrectionPortName);
        SendCommandLine(-1, "comvout %s off", CorrectionPortName);
    }
    // The text of the former connection is cleared and published at once, so that it does not
    // outlast the link.
    Working.GetLink()->LinkStatus = "";
    Publish(0, 1);
    LinkConfigured = 0;
    return failed == 0 ? 1 : 0;
}

// ---- NTRIP through the internal modem -----------------------------------------

int CNovatelOem4Receiver::RequestSourceTable(int /*request*/)
{
    // The port name comes from ConfigureLink, so a link has to have been set up before a table can
    // be asked for.
    if (CorrectionPortName[0] == 0 || ProfileStore == nullptr)
        return 0;
    const GnssProfile& p = ProfileStore->GetProfile();
    // No packet is pending: the parser reads no pass-through log now.
    SourceTable.Start();
    PassEscapeTail.clear();
    // The regular logs pause during the exchange and start again at the end, also after a failure.
    StopOutput();
    const char* port = CorrectionPortName;
    int failed = SendCommandLine(30, "interfacemode %s novatel novatel", port);
    failed += SendCommandLine(-1, "log pass%sa onnew", port);
    modem_packet packet {};
    if (IsCommandSafe(p.NTRIPIPAddress, ",\"")
        && modem_packet_socket(&packet, p.NTRIPIPAddress, PortNumber(p.NTRIPPort)) == 1) {
        // One packet object is refilled for three steps: open the socket, the type 27 packet, then
        // the request. Only the request's result is counted.
        SendPacket(packet, 30);
        modem_packet_type27(&packet);
        SendPacket(packet, 0);
        // Asking for "/" and not for a mount point makes the caster send its source table. The
        // empty line at the end closes the HTTP header.
        static const char kRequest[] = "GET / HTTP/1.0\r\n"
                                       "User-Agent: NTRIP Bramblecote\r\n"
                                       "Accept: */*\r\n"
                                       "Connection: close\r\n\r\n";
        // The size is reduced by one so that the string's terminating zero is not sent.
        modem_packet_data(&packet, kRequest, static_cast<int>(sizeof kRequest - 1));
        failed += SendPacket(packet, 30);
    } else {
        Refuse(kBadMountpoint);
        failed += 1;
    }
    modem_packet_release(&packet);
    failed += SendCommandLine(-1, "unlog pass%sa", port);
    // The correction input is set up again, because the port was switched to receiver commands for
    // the request.
    SetUpCorrectionInput();
    StartOutput();
    return failed == 0 ? 1 : 0;
}

int CNovatelOem4Receiver::SelectMountpoint(const char* mountpoint, int /*formatClass*/, int ggaFlag)
{
    if (ProfileStore == nullptr)
        return 0;
    const GnssProfile& p = ProfileStore->GetProfile();
    // Null and the empty name mean the same: leave the current mount point.
    const char* name = mountpoint != nullptr ? mountpoint : "";
    // Outside text never changes what the modem is told: names and
    // credentials that would split its fields are refused before anything
    // is sent.
    if (*name != 0 && !IsMountpointName(name))
        return Refuse(kBadMountpoint);
    for (const char* text : { p.NTRIPUsername, p.NTRIPPassword, p.NTRIPIPAddress })
        if (!IsCommandSafe(text, ",\""))
            return Refuse(kBadMountpoint);
    StopOutput();
    const char* port = CorrectionPortName;
    int failed = SendCommandLine(30, "interfacemode %s novatel novatel", port);
    failed += SendCommandLine(-1, "log pass%sa onnew", port);
    if (*name != 0) {
        // The password is registered before the connect packet carries it, and the old error text
        // is dropped so that a new one belongs to this attempt.
        RegisterPacketSecret(p.NTRIPPassword);
        modem_packet packet {};
        TakeModemError();
        if (modem_packet_ntrip_connect(&packet, p.NTRIPUsername, p.NTRIPPassword, p.NTRIPIPAddress,
                PortNumber(p.NTRIPPort), name, ggaFlag != 0 ? 1 : 0)
            == 1) {
            if (SendPacket(packet, 30) != 0) {
                ++failed;
                // The caster's refusal (a wrong password answers 401) or
                // the modem's own, as they gave it.
                const std::string said = TakeModemError();
                // A caster's refusal is worded first; if there was none, the modem's own text is
                // shown. When both are empty the failure is only counted.
                CString text = CasterRefusalText(said, name);
                if (text.IsEmpty() && !said.empty())
                    text.Format("The modem could not reach the mount point \"%s\": %s", name, said.c_str());
                if (!text.IsEmpty())
                    Refuse(text);
            }
        } else {
            failed += 1;
        }
        modem_packet_release(&packet);
        failed += SendCommandLine(-1, "unlog pass%sa", port);
        // The pass-through log must be off and every step answered before the port is given over
        // to corrections.
        if (failed == 0) {
            // The caster gets the rover's position every 5 s, which a network needs to compute
            // corrections for that place.
            if (ggaFlag == 1)
                failed += SendCommandLine(-1, "log %s gpgga ontime 5", port);
            SetUpCorrectionInput();
        }
    } else {
        // Leaving a mount point sends up to five disconnect packets, then ends the pass-through
        // log and the positions that an earlier choice had started.
        SendDisconnectPacket(5);
        failed += SendCommandLine(-1, "unlog pass%sa", port);
        failed += SendCommandLine(-1, "unlog %s gpgga", port);
    }
    StartOutput();
    return failed == 0 ? 1 : 0;
}
