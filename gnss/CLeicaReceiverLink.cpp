// The Leica receivers' correction link: radio modems, dial-up and GPRS
// modems and NTRIP casters, for rovers and reference stations; the NTRIP
// sourcetable with its mountpoint details, and the choice of mountpoint.
#include "gnss/CLeicaReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"

#include <cstdio>
#include <cstring>

namespace {

// One correction format as the receiver's command fields. The texts go into commands unchanged, so
// messages, a list with commas, fills several fields.
struct Formats {
    const char* format;
    const char* messages;
    const char* option;
    const char* version;
};

// One row ties the profile's modem number to the device name for the DPM, NET and DCT commands and
// the code for DCT.
struct MobileModem {
    int model;
    const char* device;
    const char* code;
};

const MobileModem kModems[] = {
    { 0, "USER", "2" },
    { 9, "Siemens MC45", "2" },
    { 12, "MultiTechVerizon", "17" },
    { 13, "MultiTech Bell", "17" },
    { 14, "Siemens MC75", "2" },
    { 15, "MultiTech AllTel", "17" },
    { 50, "AirLink CDMA", "17" },
    { 51, "Motorola Phone", "2" },
    { 52, "Nokia Phone", "2" },
    { 53, "Sony Ericsson", "2" },
};

// A code from a table of values, or `fallback`.
const char* CodeOf(int value, std::initializer_list<std::pair<int, const char*>> table, const char* fallback)
{
    // The first match wins. The returned text is a string literal, so it outlives the temporary
    // table passed in.
    for (const auto& [key, code] : table)
        if (key == value)
            return code;
    return fallback;
}

// The text is cut to fit and always terminated; the code members hold four characters, and the
// longest code used here has two.
void Copy(char* destination, size_t size, const char* text) { snprintf(destination, size, "%s", text); }

// A user name or password is a field of a "$PLEIS" command: a comma, a
// checksum mark or a control character in it would change the command.
bool IsFieldSafe(const char* text) { return CGnssReceiver::IsCommandSafe(text, ",*$"); }

} // namespace

// Fills FormatCode, MessageList, FormatOption and VersionCode from the profile's correction type.
// ConfigureLink calls it before building any command, and SelectMountpoint later reuses the stored
// codes, so they must stay valid between the two calls.
void CLeicaReceiver::WorkOutFormats(int mode)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    // This matters only when no row is chosen below; otherwise the row's version, which is the
    // same for each type, replaces it.
    Copy(VersionCode, sizeof VersionCode, profile.CorrectionType == 7 ? "3" : profile.CorrectionType == 8 ? "4" : "0");
    const Formats* row = nullptr;
    static const Formats kRtcm2Rtk = { "7", "0,12,0,4,0", "6", "3" };
    static const Formats kRtcm3 = { "13", "4,12,14,0", "6", "4" };
    static const Formats kCmrPlus = { "12", "0,4", "0", "0" };
    static const Formats kLeica = { "0", "0,0,0,12,15,4,0", "0", "0" };
    static const Formats kNone = { "", "", "", "0" };
    // A rover uses one row for type 7 whatever its content, and types 11 and 12 share the CMR+
    // row. A reference station has to choose what it sends, so it splits type 7 by content and
    // gives type 11 its own row.
    if (mode == 1) {
        switch (profile.CorrectionType) {
        case 7:
            row = &kRtcm2Rtk;
            break;
        case 8:
            row = &kRtcm3;
            break;
        case 11:
        case 12:
            row = &kCmrPlus;
            break;
        case 13:
            row = &kLeica;
            break;
        default:
            row = &kNone;
            break;
        }
    } else {
        // These tables are static because row still points at one of them after this block has
        // ended.
        static const Formats kRtcm2Dgps = { "3", "12,4,14,10", "6", "3" };
        static const Formats kRtcm2Both = { "10", "0,12,0,4,0,4,14,10", "6", "3" };
        static const Formats kCmr = { "9", "0,12,15,4", "0", "0" };
        switch (profile.CorrectionType) {
        case 7:
            // Another content keeps the earlier codes and lists no messages.
            row = profile.CorrectionRTCMVersion == 5 ? &kRtcm2Rtk
                : profile.CorrectionRTCMVersion == 6 ? &kRtcm2Dgps
                : profile.CorrectionRTCMVersion == 7 ? &kRtcm2Both
                                                      : nullptr;
            if (row == nullptr)
                MessageList[0] = 0;
            break;
        case 8:
            row = &kRtcm3;
            break;
        case 11:
            row = &kCmr;
            break;
        case 12:
            row = &kCmrPlus;
            break;
        case 13:
            row = &kLeica;
            break;
        default:
            row = &kNone;
            break;
        }
    }
    // A reference with type 7 and content 6, for example, stores format "3", messages
    // "12,4,14,10", option "6" and version "3".
    if (row != nullptr) {
        Copy(FormatCode, sizeof FormatCode, row->format);
        Copy(MessageList, sizeof MessageList, row->messages);
        Copy(FormatOption, sizeof FormatOption, row->option);
        Copy(VersionCode, sizeof VersionCode, row->version);
    }
}

int CLeicaReceiver::SendDeviceConnect(const char* command)
{
    char line[2000];
    Copy(line, sizeof line, command);
    // The checksum is added once, before the loop, so each repeat sends the same line. If it
    // cannot be added, nothing is sent and the result is 2.
    if (AppendNmeaChecksum(line, sizeof line) != 1)
        return 2;
    // Starting at 1 lets the first send happen. Only a rejection repeats: answers 1, 1, 0 take
    // three sends and give 0, while a missing answer (2) ends the loop at once.
    int result = 1;
    for (int send = 0; send < 5 && result == 1; ++send)
        result = SendAndWait(line, 0, 10, 1, 1000);
    return result;
}

int CLeicaReceiver::ConfigureRadio(int mode, const CString& position)
{
    // Returns the number of commands that failed. All of them are sent even after a failure, and
    // the DCT command, which names the channel, goes last.
    const GnssProfile& profile = ProfileStore->GetProfile();
    ShowJobStep("Configuring radio modem");
    const char* device = "";
    switch (profile.RadioModel) {
    case 16384:
        device = m_sr500 ? "|Pacific Crest RFM96W" : "PacificCrest RFM";
        break;
    case 4:
        device = m_sr500 ? "|Pacific Crest PDL" : "PacificCrest PDL";
        break;
    case 64:
        device = "|Satelline 3AS";
        break;
    case 128:
        device = "Intuicom 1200 DL";
        break;
    default:
        break;
    }
    // On a GPS900 only the RTK command takes port "0"; the NET, DPM and DCT commands keep the real
    // port code.
    const char* rtkPort = m_gps900 ? "0" : PortCode;
    // Each answer counts: a radio the receiver refused is not a link.
    int failures = SendFormatted("$PLEIS,NET,100,%s,0,0", PortCode) != 0;
    failures += SendFormatted("$PLEIS,DPM,101,%s,%s", device, PortCode) != 0;
    // Both forms carry the station ID twice. They differ in the field after RTK, 1 for a rover and
    // 0 for a reference, and at the end, where the reference adds its position and message list.
    if (mode == 1)
        failures += SendFormatted("$PLEIS,RTK,1,%s,%s,%s,%s,0,0,%s,1", FormatCode, rtkPort, StationIdText,
                        StationIdText, VersionCode)
            != 0;
    else
        failures += SendFormatted("$PLEIS,RTK,0,%s,%s,%s,%s,0,0,%s,%s", FormatCode, rtkPort, StationIdText,
                        StationIdText, VersionCode, static_cast<const char*>(position))
            != 0;
    char dct[200];
    snprintf(dct, sizeof dct, "$PLEIS,DCT,%s,%s,1,%d", PortCode, device, profile.RadioChannel);
    failures += SendDeviceConnect(dct) != 0;
    return failures;
}

int CLeicaReceiver::ConfigureMobileModem(int mode, const CString& position)
{
    // Returns a count of failures, 0 for success. Refuse reports failure in the style of methods
    // that return 1 for success, so the + 1 turns a refusal into a failure that ConfigureLink
    // counts.
    const GnssProfile& profile = ProfileStore->GetProfile();
    ShowJobStep("Configuring mobile modem");
    const char* device = "";
    const char* modemCode = "";
    // A model missing from the table leaves both texts empty, and the commands then carry empty
    // fields.
    for (const MobileModem& modem : kModems)
        if (modem.model == profile.MobileModel) {
            device = modem.device;
            modemCode = modem.code;
        }
    switch (profile.MobileMode) {
    case 2: {
        SendFormatted("$PLEIS,NET,100,%s,0,0", PortCode);
        SendFormatted("$PLEIS,DPM,101,%s,%s", device, PortCode);
        if (mode == 1) {
            SendFormatted("$PLEIS,RTK,1,%s,%s,%s,,0,0,%s,1", FormatCode, PortCode, StationIdText, VersionCode);
            // The number is dialled by the receiver: it stays one field.
            if (!IsFieldSafe(profile.MobileDialNumber))
                return Refuse("The dial number holds a character that cannot be sent to the receiver.") + 1;
            // The profile's numbers are not the receiver's codes: data rate 7 is sent as "3" and 8
            // as "5". A value outside a table gives an empty field, which keeps the later fields
            // in place.
            const char* protocol = CodeOf(profile.GSMProtocol, { { 0, "0" }, { 1, "1" }, { 2, "2" } }, "");
            const char* rate = CodeOf(profile.GSMDataRate,
                { { 0, "0" }, { 5, "1" }, { 6, "2" }, { 7, "3" }, { 8, "5" }, { 9, "7" }, { 10, "8" }, { 11, "9" } }, "");
            const char* element = CodeOf(profile.GSMElement, { { 0, "0" }, { 1, "1" } }, "");
            char dct[300];
            // With port code "2", a Siemens MC75, number 5550100, protocol 1, data rate 7 and
            // element 0 this gives "$PLEIS,DCT,2,Siemens MC75,2,5550100,1,0,3,0,1".
            snprintf(dct, sizeof dct, "$PLEIS,DCT,%s,%s,%s,%s,%s,0,%s,%s,1", PortCode, device, modemCode,
                profile.MobileDialNumber, protocol, rate, element);
            // The call is the link: a receiver that refused it five times
            // has none.
            return SendDeviceConnect(dct) != 0;
        }
        // A position the receiver refused is counted: the base would
        // broadcast the one it had.
        return SendFormatted("$PLEIS,RTK,0,%s,%s,%s,,0,0,%s,%s", FormatCode, PortCode, StationIdText, VersionCode,
                   static_cast<const char*>(position))
            != 0;
    }
    case 4:
    case 8: {
        // Internet links are for rovers only.
        if (mode != 1)
            return 1;
        const bool ntrip = profile.MobileMode == 8;
        // All texts are checked before the first modem command, so a refusal leaves no half-made
        // set-up. The NTRIP login is checked for a plain TCP link too, so a bad character there
        // refuses both kinds.
        for (const char* text : { profile.InternetUsername, profile.InternetPassword, profile.NTRIPUsername,
                 profile.NTRIPPassword, profile.InternetAPN })
            if (!IsFieldSafe(text))
                return Refuse("A user name or password holds a character that cannot be sent to the receiver.") + 1;
        if (ntrip ? !IsHostAndPortSafe(profile.NTRIPIPAddress, profile.NTRIPPort)
                  : !IsHostAndPortSafe(profile.GPRSIPAddress, profile.GPRSPort))
            return Refuse(HostOrPortRefusedText()) + 1;
        if (!ntrip && (!IsFieldSafe(profile.GPRSID1) || !IsFieldSafe(profile.GPRSID2)))
            return Refuse("A user name or password holds a character that cannot be sent to the receiver.") + 1;
        int failures = SendFormatted("$PLEIS,DPM,112,%s,%s", device, PortCode) != 0;
        failures += SendFormatted("$PLEIS,NET,100,%s,1,0,%s,%s", PortCode, profile.InternetUsername,
                        profile.InternetPassword)
            != 0;
        SendFormatted("$PLEIS,NET,101,%s,1,0,,,%s,0,0", device, profile.InternetAPN);
        if (ntrip) {
            // "temp" holds the mountpoint's place until SelectMountpoint sends the same command
            // with the real name. The password comes before the user name here, the reverse of the
            // NET,100 command above.
            failures += SendFormatted("$PLEIS,NET,102,5,2,0,temp,%s,%s", profile.NTRIPPassword, profile.NTRIPUsername)
                != 0;
            failures += SendFormatted("$PLEIS,PRT,5,2,0,%s,%s,0", profile.NTRIPIPAddress, profile.NTRIPPort) != 0;
        } else {
            // Networks are renumbered as well: 1 becomes "4" and 4 becomes "1".
            const char* network = CodeOf(
                profile.GPRSNetwork, { { 0, "0" }, { 1, "4" }, { 2, "5" }, { 3, "6" }, { 4, "1" }, { 5, "2" } }, "");
            // The identifier is either the single field "0" or three fields: IDs "A" and "B" give
            // "1,A,B". One filled ID is enough for the long form.
            CString identifier("0");
            if (profile.GPRSID1[0] || profile.GPRSID2[0])
                identifier.Format("1,%s,%s", profile.GPRSID1, profile.GPRSID2);
            failures += SendFormatted("$PLEIS,NET,102,5,0,0") != 0;
            failures += SendFormatted("$PLEIS,PRT,5,2,0,%s,%s,0", profile.GPRSIPAddress, profile.GPRSPort) != 0;
            // A plain TCP link gets its RTK settings and is switched on here. For NTRIP both steps
            // wait for SelectMountpoint, since the mountpoint is not chosen yet.
            failures += SendFormatted("$PLEIS,RTK,11,%s,5,%s,,0,%s,%s,1,%s,%s,0", FormatCode, StationIdText,
                            FormatOption, VersionCode, network, static_cast<const char*>(identifier))
                != 0;
            failures += SendFormatted("$PLEIS,CTL,128,1") != 0;
        }
        // The expected text makes this query wait for a link message that contains it, with a
        // timeout of 30 seconds; the outcome is not added to failures.
        SendCommand("$PLEIQ,MSG,0,200,0", "connected to the internet", 30);
        return failures;
    }
    default:
        return 0;
    }
}

int CLeicaReceiver::ConfigureLink(int mode, int, double latitude, double longitude, double height, int referenceId)
{
    // Polling stops and the inactivity check is off while the link is set up; both come back at
    // the end whatever failed. Codes, station ID and position text must be ready before
    // ConfigureRadio or ConfigureMobileModem runs, because both build their commands from them.
    const GnssProfile& profile = ProfileStore->GetProfile();
    Port->SetInactivityCheck(0);
    StopOutput();
    int failures = 0;
    if (profile.CorrectionMode != 1) {
        // Port 0 has code "1" and port 4 code "13". A port outside the table keeps the code of the
        // last set-up.
        const char* port = CodeOf(profile.CorrectionPort,
            { { 0, "1" }, { 1, "2" }, { 2, "3" }, { 3, "4" }, { 4, "13" }, { 5, "9" }, { 6, "10" }, { 7, "11" } }, nullptr);
        if (port != nullptr)
            Copy(PortCode, sizeof PortCode, port);
        WorkOutFormats(mode);
        if (mode == 1) {
            // A tolerance index outside 0 to 2 falls back to set 0, which keeps the array access
            // in range.
            int set = profile.Tolerance >= 0 && profile.Tolerance < 3 ? profile.Tolerance : 0;
            int reference = profile.Tolerances[set].RefID;
            // A reference ID of 0 is not sent as "0" but as a fixed number that depends on the
            // model.
            if (reference == 0)
                Copy(StationIdText, sizeof StationIdText, m_sr500 ? "65534" : "65535");
            else
                snprintf(StationIdText, sizeof StationIdText, "%d", reference);
        } else {
            snprintf(StationIdText, sizeof StationIdText, "%d", referenceId);
        }
        CString position;
        // With latitude -33.5, longitude 151.25, a height of 100 plus an antenna height of 2 and
        // type 8, the text is "-3330.0000000000,15115.0000000000,102.000,3,4,12,14,0". The casts
        // are needed because Format takes plain C strings for %s.
        position.Format("%s,%s,%.3lf,3,%s", static_cast<const char*>(AngleText(latitude)),
            static_cast<const char*>(AngleText(longitude)),
            ShownValue(height + ProfileStore->GetAntennaHeight(1), 3), MessageList);
        if (profile.CorrectionMode == 4)
            failures += ConfigureRadio(mode, position);
        else if (profile.CorrectionMode == 8)
            failures += ConfigureMobileModem(mode, position);
        // Sent only for a reference station whose radio or modem set-up had no failure.
        if (mode == 2 && failures == 0)
            SendCommand("$PLEIS,POB");
    }
    StartOutput();
    Port->SetInactivityCheck(1);
    // Set after a failure too, since some of the commands may already have taken effect.
    LinkConfigured = 1;
    return failures == 0 ? 1 : 0;
}

int CLeicaReceiver::DisconnectLink()
{
    // The result rests on this command alone: SetDynamics returns 1 in this class, and the port's
    // release below is not counted. PortCode is empty until ConfigureLink has stored a port, so
    // there may be nothing to release.
    int result = SendCommand("$PLEIS,RTK,2") == 0 ? 1 : 0;
    result &= SetDynamics(1, 1);
    if (PortCode[0]) {
        char command[40];
        snprintf(command, sizeof command, "$PLEIS,NET,100,%s,0,0", PortCode);
        SendCommand(command, "", 20);
    }
    LinkConfigured = 0;
    return result;
}

int CLeicaReceiver::RequestSourceTable(int request)
{
    StopOutput();
    int result = 0;
    // The first query brings the sourcetable. Only request 1 goes on to ask for the details of
    // each mountpoint; if no published data can be had, the table alone still counts as success.
    if (SendCommand("$PLEIQ,NET,0,200,103", "", 20) == 0) {
        result = 1;
        CGnssData copy;
        if (request == 1 && GetPublishedData(copy) == 1) {
            CNtripSourceTable* table = copy.GetSourceTable();
            // The count is fixed before the loop and taken from the local copy. SourceIndex is a
            // member, so the class's other methods can tell which entry is being asked for.
            const int count = table->GetCount();
            // Cancel keeps the details received so far.
            for (SourceIndex = 0; SourceIndex < count && result == 1 && !IsJobCancelled(); ++SourceIndex) {
                // The pause falls before entries 10, 20, 30 and so on. It comes ahead of the name
                // check, so a skipped name at such an index still pauses.
                if (SourceIndex >= 10 && SourceIndex % 10 == 0)
                    DevicePause(3000);
                const char* mountpoint = table->GetAt(SourceIndex)->CasterMountpoint;
                // A name from the caster that would change the query is skipped.
                if (!IsMountpointName(mountpoint))
                    continue;
                CString step;
                step.Format("Requesting mountpoint details (%d of %d)", SourceIndex + 1, count);
                ShowJobStep(step);
                char command[200];
                snprintf(command, sizeof command, "$PLEIQ,NET,0,200,104,%s", mountpoint);
                // One unanswered details query ends the loop and fails the request, whereas a
                // skipped name or a cancel leaves result at 1.
                if (SendCommand(command, "", 20) != 0)
                    result = 0;
            }
        }
    }
    StartOutput();
    return result;
}

int CLeicaReceiver::SelectMountpoint(const char* mountpoint, int, int)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    // An empty name only sends the switch-off and reports whether it was answered.
    if (mountpoint == nullptr || *mountpoint == 0)
        return SendCommand("$PLEIS,CTL,128,0") == 0 ? 1 : 0;
    if (!IsMountpointName(mountpoint))
        return Refuse("The mountpoint's name cannot be sent to the receiver.");
    if (!IsFieldSafe(profile.NTRIPPassword) || !IsFieldSafe(profile.NTRIPUsername))
        return Refuse("A user name or password holds a character that cannot be sent to the receiver.");
    // The link is switched off, given its mountpoint and RTK settings, and switched on last. Any
    // failure returns at once, so the link is not switched on with only part of its settings.
    if (SendCommand("$PLEIS,CTL,128,0") != 0)
        return 0;
    if (SendFormatted("$PLEIS,NET,102,5,2,0,%s,%s,%s", mountpoint, profile.NTRIPPassword, profile.NTRIPUsername) != 0)
        return 0;
    // The format codes and station ID are those of the last ConfigureLink, so that call must come
    // first.
    if (SendFormatted("$PLEIS,RTK,11,%s,5,%s,,0,%s,%s,1,1,0,0", FormatCode, StationIdText, FormatOption, VersionCode)
        != 0)
        return 0;
    return SendCommand("$PLEIS,CTL,128,1") == 0 ? 1 : 0;
}
