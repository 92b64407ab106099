// The Altus APS-3's correction link and the devices behind its other ports:
// the power controller on COM1, the GSM modem or radio on COM2, reached by
// joining COM3 to them; the rover and reference set-ups and NTRIP through
// the modem, whose request the program writes itself.
#include "gnss/CAltusReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <cstring>

namespace {

// Used for COM3 and COM1 when their earlier input mode is unknown: taking commands keeps the port
// usable. COM2 falls back to "none" instead.
const char kPortModeFallbackInput[] = "CMD";

// Gives null for a rate outside the list, for example 14400; ConfigureLink then refuses the link
// before any port setting is sent.
const char* BaudText(int baud)
{
    switch (baud) {
    case 1200:
        return "baud1200";
    case 2400:
        return "baud2400";
    case 4800:
        return "baud4800";
    case 9600:
        return "baud9600";
    case 19200:
        return "baud19200";
    case 38400:
        return "baud38400";
    case 57600:
        return "baud57600";
    case 115200:
        return "baud115200";
    case 230400:
        return "baud230400";
    case 460800:
        return "baud460800";
    default:
        return nullptr;
    }
}

// The profile has to be written back to the store before the application saves its settings, or
// the save would miss the change. Without an application object only the store is updated.
void SaveProgramSettings(CGnssProfileStore* store)
{
    store->WriteBackCurrent();
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}

} // namespace

// Each pattern is one row of levels for GP1 to GP3: pattern 1 sets GP1 low and the other two high.
// A pattern outside 0 to 2 sends nothing and still returns 1, which ConfigureLink uses by passing
// -1 for "leave the pins alone".
int CAltusReceiver::SetGpio(int pattern)
{
    static const char* const kLevels[3][3] = {
        { "LevelHigh", "LevelLow", "LevelLow" },
        { "LevelLow", "LevelHigh", "LevelHigh" },
        { "LevelHigh", "LevelHigh", "LevelHigh" },
    };
    if (pattern < 0 || pattern > 2)
        return 1;
    int failures = 0;
    for (int pin = 0; pin < 3; ++pin)
        failures += SendCommandLine(-1, "setGPIOFunctionality, GP%d, Output, none, %s", pin + 1, kLevels[pattern][pin]) != 0;
    return failures == 0 ? 1 : 0;
}

// Takes ports 1 to 3 only, as the number indexes the saved modes. The saved pair is used only if
// both input and output are known; half a pair would mix old and fallback modes. The result is the
// command's own, 0 for success, unlike the methods here that return 1.
int CAltusReceiver::RestorePort(int port, const char* fallbackInput, const char* fallbackOutput)
{
    const char* input = SavedPortModes[port - 1][0];
    const char* output = SavedPortModes[port - 1][1];
    if (input[0] && output[0])
        return SendCommandLine(-1, "setDataInOut, COM%d, %s, %s", port, input, output);
    return SendCommandLine(-1, "setDataInOut, COM%d, %s, %s", port, fallbackInput, fallbackOutput);
}

// The port modes are queried first because RestorePort needs them at the end. A failing step does
// not end the exchange: leaving early would keep COM3 joined to the controller, and later receiver
// commands would go there.
int CAltusReceiver::PowerControllerExchange(const char* const* lines, int count)
{
    int failures = SendCommand("getDataInOut, COM1") != 0;
    failures += SendCommand("getDataInOut, COM3") != 0;
    // The two ports use the connections crosswise: what comes in on COM1 goes through DC1 out of
    // COM3, and what comes in on COM3 goes through DC2 out of COM1. COM3 has to be switched last,
    // since afterwards the receiver no longer takes commands from it.
    failures += SendCommand("setDataInOut, COM1, DC1, DC2") != 0;
    failures += SendCommand("setDataInOut, COM3, DC2, DC1") != 0;

    // The controller answers lines ended by a line feed.
    Port->SetFramingMode(1);
    char saved[8] = {};
    // The terminators in use are kept and put back after the loop, because the receiver's replies
    // are not framed like the controller's.
    Port->GetTerminators(saved);
    Port->SetTerminators("\n");
    for (int i = 0; i < count; ++i)
        failures += SendAndWait(lines[i], 0, 1, 1, 1000) != 0;
    Port->SetTerminators(saved);
    Port->SetFramingMode(32);

    // Has to come before the ports are restored: until COM3 is back in command mode, a
    // setDataInOut would be passed on to the controller. It gets three tries, as everything after
    // it depends on it.
    failures += SendCommand("SSSSSSSSSS", -1, 3) != 0;
    failures += RestorePort(3, kPortModeFallbackInput, "SBF+NMEA") != 0;
    failures += RestorePort(1, kPortModeFallbackInput, "SBF+NMEA") != 0;
    return failures;
}

int CAltusReceiver::ModemPower(int on)
{
    const char* line[] = { on ? "#PSPO,1\n" : "#PSPO,0\n" };
    return PowerControllerExchange(line, 1) == 0 ? 1 : 0;
}

// Each call with 1 needs a later call with 0, on failure paths as well, or COM3 stays joined to
// the modem and receiver commands end up there. Joining queries both ports' modes first, so that
// parting can restore them; COM3 is again switched last.
int CAltusReceiver::ConnectModemPort(int on)
{
    int failures = 0;
    if (on) {
        failures += SendCommand("getDataInOut, COM2") != 0;
        failures += SendCommand("getDataInOut, COM3") != 0;
        failures += SendCommand("setDataInOut, COM2, CMD, SBF+NMEA") != 0;
        failures += SendCommand("setDataInOut, COM2, DC1, DC2") != 0;
        failures += SendCommand("setDataInOut, COM3, DC2, DC1") != 0;
    } else {
        failures += SendCommand("SSSSSSSSSS", -1, 3) != 0;
        failures += RestorePort(3, kPortModeFallbackInput, "SBF+NMEA") != 0;
        failures += RestorePort(2, "none", "none") != 0;
    }
    return failures == 0 ? 1 : 0;
}

// The modem may still be in a data connection, where it takes commands for data. The escape
// sequence goes out without CR LF after a pause, and its own result is ignored, because "ate0" is
// the real test: it switches the echo off and shows that commands are answered. After five failed
// rounds the last error code is returned.
int CAltusReceiver::ModemCommandMode()
{
    int result = 2;
    for (int attempt = 0; attempt < 5; ++attempt) {
        DevicePause(500);
        SendAndWait("+++", 3, 3, 1, 1000);
        result = SendCommand("ate0", 1);
        if (result == 0)
            break;
    }
    return result;
}

// Uses the port name ConfigureLink has chosen. A correction type without a case leaves the input
// at "none", so the port takes no corrections. NMEA stays enabled as the port's output, which the
// GGA sentences sent to a caster or server need.
void CAltusReceiver::ConfigureRoverCorrections()
{
    const char* input = "none";
    switch (ProfileStore->GetProfile().CorrectionType) {
    case 7:
        SendCommand("setRTCMv2Usage, all");
        input = "RTCMv2";
        break;
    case 8:
        SendCommand("setRTCMv3Usage, all");
        input = "RTCMv3";
        break;
    case 11:
    case 12:
        SendCommand("setCMRv2Usage, all");
        input = "CMRv2";
        break;
    default:
        break;
    }
    SendCommandLine(-1, "setDataInOut, %s, %s, NMEA", CorrectionPortName, input);
    // Allowing the weaker solutions beside RTK keeps positions coming when corrections are late or
    // missing.
    SendCommand("setPVTMode, Rover, StandAlone+DGPS+RTKFloat+RTKFixed");
    SendCommand("setDiffCorrUsage, LowLatency, 20, auto, 0");
}

// Returns a failure count, so 0 is success. The texts are checked before any pin, power or port is
// touched, so a refused profile leaves the hardware as it was. The receiver is then joined to the
// modem, the modem brought online and, for mobile mode 4, connected to the server. The way out
// always parts the ports.
int CAltusReceiver::ConfigureGsmModem()
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    // The PIN, APN, user and password go into quoted modem commands.
    for (const char* text : { profile.GSMPIN, profile.InternetAPN, profile.InternetUsername, profile.InternetPassword })
        if (!IsCommandSafe(text, "\""))
            return Refuse("The modem settings hold a character that cannot be sent to the modem.") + 1;
    // The server's address and port go into the modem's open command, the
    // identifiers into a sentence of their own.
    if (profile.MobileMode == 4) {
        if (!IsHostAndPortSafe(profile.GPRSIPAddress, profile.GPRSPort))
            return Refuse(HostOrPortRefusedText()) + 1;
        for (const char* text : { profile.GPRSID1, profile.GPRSID2 })
            if (!IsCommandSafe(text, ",\"$*"))
                return Refuse("The modem settings hold a character that cannot be sent to the modem.") + 1;
    }

    SetGpio(2);
    SetGpio(1);
    ModemPower(1);
    ConnectModemPort(1);
    ShowJobStep("Configuring GSM modem");
    int s = ModemCommandMode();
    bool ggaOutput = false;
    if (s == 0) {
        // Neither this result nor that of "at*e2ipa=0,1" counts. The latter takes down an earlier
        // internet session, and there may be none.
        SendCommandLine(-1, "at+cpin=\"%s\"", profile.GSMPIN);
        s += SendCommand("at*e2est=2") != 0;
        s += SendCommand("at*e2ips=2,8,2,1020,1,64") != 0;
        SendCommand("at*e2ipa=0,1");
        s += SendCommandLine(-1, "at+cgdcont=1,\"ipv4\",\"%s\"", profile.InternetAPN) != 0;
        s += SendCommandLine(-1, "at*enad=1,\"GPRS 1\",\"%s\",\"%s\",1", profile.InternetUsername, profile.InternetPassword)
            != 0;
        // The waiting steps are entered only if nothing has failed so far, which spares the user
        // long waits with a modem that is not set up. The signal gets up to 20 tries, a second
        // apart, to appear.
        if (s == 0) {
            ShowJobStep("Waiting for signal");
            s += SendCommand("at+csq", -1, 20, 1000) != 0;
        }
        if (s == 0) {
            ShowJobStep("Connecting to internet");
            s += SendCommand("at*e2ipa=1,1", 15, 5) != 0;
        }
        if (s == 0 && profile.MobileMode == 4) {
            // Closes a connection left open from before; the result is ignored because there may
            // be none.
            SendCommand("at*e2ipc");
            ShowJobStep("Connecting to GPRS service");
            char command[200];
            snprintf(command, sizeof command, "at*e2ipo=1,\"%s\",%s", profile.GPRSIPAddress, profile.GPRSPort);
            // With 30 tries of 15 seconds, an unanswered open command can hold the caller for 450
            // seconds, pauses not counted.
            int connected = SendCommand(command, 15, 30);
            s += connected != 0;
            if (connected == 0 && profile.GPRSNetwork > 0) {
                char id[200];
                snprintf(id, sizeof id, "$GPUID,%s,%s", profile.GPRSID1, profile.GPRSID2);
                // The identification is sent only when its checksum could be added. It is written
                // straight to the port, as it is meant for the server behind the modem and no
                // reply is waited for, and it goes out twice with a second between.
                if (AppendNmeaChecksum(id, sizeof id) == 1) {
                    Port->Write(id, 0, 0, 0);
                    DevicePause(1000);
                    Port->Write(id, 0, 0, 0);
                }
                // Only noted here: COM3 still leads to the modem, so the receiver could not take
                // the NMEA command now.
                ggaOutput = true;
            }
        }
    }
    if (profile.MobileMode == 4 || profile.MobileMode == 8) {
        Working.GetLink()->LinkStatus = s == 0 ? "Connected to internet" : CString();
        Publish(0, 1);
    }
    // Reached on success and failure alike. The GGA command below has to follow it, because only
    // then do commands reach the receiver again.
    ConnectModemPort(0);
    if (ggaOutput)
        SendCommand("setNMEAOutput, Stream8, COM2, GGA, sec5");
    return s;
}

// Sends the intervals first, then the station number and the port's mode, and last the list of
// messages, so the stream starts with its settings in place. A correction type or RTCM version
// without a case sends nothing.
void CAltusReceiver::SendReferenceCorrections(int referenceId)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    const char* p = CorrectionPortName;
    // Shared by the three RTCM 2 versions. Version 5 sends the raw observations (18 and 19),
    // version 6 the ready corrections (1) and version 7 both, so only version 6 leaves out the
    // observation interval.
    auto rtcm2Common = [&](bool observations) {
        SendCommand("setRTCMv2Interval, RTCM1, 1");
        SendCommand("setRTCMv2Interval, RTCM3, 15");
        SendCommand("setRTCMv2Interval, RTCM16, 15");
        SendCommand("setRTCMv2Interval, RTCM22, 15");
        SendCommand("setRTCMv2Interval, RTCM23|24, 30");
        if (observations)
            SendCommand("setRTCMv2IntervalObs, RTCM18|19, 1");
        SendCommandLine(-1, "setRTCMv2Formatting, %d", referenceId);
        SendCommandLine(-1, "setDataInOut, %s, none, RTCMv2", p);
    };
    switch (profile.CorrectionType) {
    case 7:
        switch (profile.CorrectionRTCMVersion) {
        case 5:
            rtcm2Common(true);
            SendCommandLine(-1, "setRTCMv2Output, %s, RTCM3+RTCM18|19+RTCM22+RTCM23|24", p);
            break;
        case 6:
            rtcm2Common(false);
            SendCommandLine(-1, "setRTCMv2Output, %s, RTCM1+RTCM3+RTCM22+RTCM23|24", p);
            break;
        case 7:
            rtcm2Common(true);
            SendCommandLine(-1, "setRTCMv2Output, %s, RTCM1+RTCM3+RTCM18|19+RTCM22+RTCM23|24", p);
            break;
        default:
            break;
        }
        break;
    case 8:
        // The observations (1004 for GPS, 1012 for GLONASS) go out each second, the station
        // position and antenna messages every 15 seconds, as they hardly change.
        SendCommand("setRTCMv3Interval, RTCM1003|4, 1");
        SendCommand("setRTCMv3Interval, RTCM1005|6, 15");
        SendCommand("setRTCMv3Interval, RTCM1007|8, 15");
        SendCommand("setRTCMv3Interval, RTCM1011|12, 1");
        SendCommandLine(-1, "setRTCMv3Formatting, %d", referenceId);
        SendCommandLine(-1, "setDataInOut, %s, none, RTCMv3", p);
        SendCommandLine(-1, "setRTCMv3Output, %s, RTCM1004+RTCM1006+RTCM1008+RTCM1012", p);
        break;
    case 11:
        SendCommand("setCMRv2Interval, CMR0, 1");
        SendCommand("setCMRv2Interval, CMR1, 1");
        SendCommand("setCMRv2Interval, CMR3, 1");
        SendCommandLine(-1, "setCMRv2Formatting, %d", referenceId);
        SendCommandLine(-1, "setDataInOut, %s, none, CMRv2", p);
        SendCommandLine(-1, "setCMRv2Output, %s, CMR0+CMR1+CMR3", p);
        break;
    default:
        break;
    }
}

// Modes 1 and 2 set up a rover and a reference, mode 3 reads the radio and mode 4 writes it. The
// steps share the failure count s: the device is set up only if the port settings were accepted,
// and the corrections only if the device step succeeded. The inactivity check is off meanwhile,
// because the output is stopped and COM3 may be joined to another device.
int CAltusReceiver::ConfigureLink(int mode, int, double latitude, double longitude, double height, int referenceId)
{
    GnssProfile& profile = ProfileStore->GetProfile();
    RadioRecord* record = GetLinkRecord();
    Port->SetInactivityCheck(0);
    // Has to run before a new port name is chosen, since it resets the port named by the previous
    // set-up. It ends by starting the output, which is why the output is stopped again after it.
    DisconnectLink();
    StopOutput();

    if (profile.CorrectionPort == 0)
        snprintf(CorrectionPortName, sizeof CorrectionPortName, "COM3");
    else if (profile.CorrectionPort == 1 || profile.CorrectionPort == 2)
        snprintf(CorrectionPortName, sizeof CorrectionPortName, "COM2");

    const char* baud = BaudText(profile.CorrectionBaud);
    const char* flow = profile.CorrectionFlow == 2 ? "RTS|CTS" : "none";
    // The forced values are also written into the profile and saved: a profile with 9600 on port 2
    // and correction mode 8 holds 115200 from here on.
    if (profile.CorrectionPort == 2 && (profile.CorrectionMode == 4 || profile.CorrectionMode == 8)) {
        // The internal modem and radio run at 115200 without handshake.
        baud = "baud115200";
        flow = "none";
        profile.CorrectionBaud = 115200;
        profile.CorrectionFlow = 0;
        SaveProgramSettings(ProfileStore);
    }
    int s = 0;
    if (baud == nullptr) {
        s = Refuse("The correction port's baud rate is not one the receiver takes.") + 1;
    } else {
        s = SendCommandLine(-1, "setCOMSettings, %s, %s, bits8, No, bit1, %s", CorrectionPortName, baud, flow) != 0;
    }

    if (s == 0) {
        switch (profile.CorrectionMode) {
        case 2:
            SetGpio(2);
            break;
        case 4: {
            int family = profile.RadioModel;
            // Radios of other families are not set up through COM2; leaving here keeps s at 0, so
            // the link itself can still be configured.
            if (family != 2 && family != 8 && family != 2048)
                break;
            SetGpio(2);
            // Port 1 selects pattern 2 and port 2 pattern 0; for another port the -1 makes SetGpio
            // do nothing.
            if (family == 2048)
                SetGpio(profile.CorrectionPort == 1 ? 2 : profile.CorrectionPort == 2 ? 0 : -1);
            ConnectModemPort(1);
            if (mode == 3) {
                ShowJobStep("Retrieving modem information");
                s += QueryRadio(family, nullptr, record) != 1;
            } else if (mode == 4 && record != nullptr) {
                ShowJobStep("Configuring modem information");
                int result = 0;
                // The families differ in what selects the channel: 2 and 2048 take the record's
                // channel and protocol, 8 takes the frequency as a whole number and gets no
                // record. Only a result of 1 is success.
                if (family == 2) {
                    result = SetRadio(2, nullptr, 0, record->CurrentChannel, record->Protocol, 0, record);
                } else if (family == 8) {
                    result = SetRadio(8, nullptr, 0, static_cast<int>(record->CurrentFrequency), 0, record->Power, nullptr);
                } else {
                    // The radio service takes the index of the record's channel.
                    result = SetRadio(2048, nullptr, 0, record->CurrentChannel, record->Protocol, record->Power, record);
                }
                s += result != 1;
            } else if (mode == 4) {
                // Writing without a record fails, as there are no values to send.
                s += 1;
            }
            // Runs after a failed radio step too, so that the receiver can be addressed again
            // below.
            ConnectModemPort(0);
            break;
        }
        case 8:
            s += ConfigureGsmModem();
            break;
        default:
            break;
        }
    }

    if (s == 0) {
        if (mode == 1) {
            ShowJobStep("Configuring correction data");
            ConfigureRoverCorrections();
        } else if (mode == 2) {
            // The height passed in is that of the mark, and the antenna height is added for the
            // receiver: a mark at 100.000 with an antenna height of 2.000 is sent as 102.000.
            ShowJobStep("Configuring correction data");
            // The correction messages are not counted, but a position the
            // receiver refused is: the base would broadcast the one it had.
            s += SendCommandLine(-1, "setStaticPosGeodetic, Geodetic1, %.8f, %.8f, %.3f, WGS84",
                     ShownValue(latitude, 8), ShownValue(longitude, 8),
                     ShownValue(height + ProfileStore->GetAntennaHeight(1), 3))
                != 0;
            // Static mode refers to the position slot Geodetic1, so it has to follow the command
            // that fills the slot.
            s += SendCommand("setPVTMode, Static, , Geodetic1") != 0;
            SendReferenceCorrections(referenceId);
        }
    }
    // Failed set-ups come through here as well, since the output and the inactivity check were
    // switched off at the start and would otherwise stay off.
    StartOutput();
    Port->SetInactivityCheck(1);
    LinkConfigured = 1;
    return s == 0 ? 1 : 0;
}

// Only the command that resets the correction port decides the result; with no port chosen yet
// there is nothing to reset and it returns 1. The output is running again on return, so a caller
// that needs a quiet port must stop it itself.
int CAltusReceiver::DisconnectLink()
{
    StopOutput();
    SendCommand("setNMEAOutput, Stream8, none, none, off");
    ModemPower(0);
    int result = 0;
    if (CorrectionPortName[0])
        result = SendCommandLine(-1, "setDataInOut, %s, CMD, SBF+NMEA", CorrectionPortName);
    Working.GetLink()->LinkStatus.Empty();
    Publish(0, 1);
    StartOutput();
    LinkConfigured = 0;
    return result == 0 ? 1 : 0;
}

// Leaves the output stopped and COM3 joined to the modem, even after a failure: the caller sends
// its request through that connection and must then call ConnectModemPort(0) and StartOutput. It
// neither powers the modem nor brings it online, which ConfigureGsmModem does. The callers check
// address and port beforehand.
int CAltusReceiver::ConnectToCaster()
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    StopOutput();
    ConnectModemPort(1);
    int failures = ModemCommandMode() != 0;
    if (failures == 0) {
        SendCommand("at*e2ipc");
        char command[200];
        snprintf(command, sizeof command, "at*e2ipo=1,\"%s\",%s", profile.NTRIPIPAddress, profile.NTRIPPort);
        failures += SendCommand(command, 15, 30) != 0;
    }
    return failures;
}

int CAltusReceiver::RequestSourceTable(int)
{
    // The caster's address and port go into the modem's open command.
    const GnssProfile& caster = ProfileStore->GetProfile();
    if (!IsHostAndPortSafe(caster.NTRIPIPAddress, caster.NTRIPPort))
        return Refuse(HostOrPortRefusedText());
    int failures = ConnectToCaster();
    if (failures == 0) {
        // Both flags are cleared right before the request goes out, because the monitor thread
        // sets them while the answer arrives; a value left from an earlier request would be read
        // as this one's outcome.
        CasterRefusal = 0;
        CasterAnswered = 0;
        // The text ends after its last header line: the CR LF that SendCommand appends forms the
        // empty line that closes an HTTP request.
        failures += SendCommand("GET / HTTP/1.0\r\n"
                                "User-Agent: NTRIP Bramblecote\r\n"
                                "Accept: */*\r\n"
                                "Connection: close\r\n",
                        20, 1)
            != 0;
        // The entries that came whole stay in the record, but an unfinished
        // table is not offered as the caster's table.
        if (failures != 0 && CasterRefusal.load() == 3)
            Refuse("The caster closed the connection before the end of its sourcetable.");
    }
    ConnectModemPort(0);
    StartOutput();
    return failures == 0 ? 1 : 0;
}

// Asks the caster for the stream first and changes the profile and the receiver's correction input
// only once the request is accepted. The name and the address are checked before the modem is
// touched.
int CAltusReceiver::SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag)
{
    // The name goes only into the request line sent through the modem, not
    // into a receiver command: what a path segment carries is safe there.
    if (!IsRequestPathSegment(mountpoint))
        return Refuse("The mountpoint's name cannot be sent to the caster.");
    GnssProfile& profile = ProfileStore->GetProfile();
    if (!IsHostAndPortSafe(profile.NTRIPIPAddress, profile.NTRIPPort))
        return Refuse(HostOrPortRefusedText());
    int failures = ConnectToCaster();
    if (failures == 0) {
        CString credentials;
        // Basic authentication takes user name and password joined by a colon and Base64 encoded:
        // "a" and "b" become "a:b" and then "YTpi".
        credentials.Format("%s:%s", profile.NTRIPUsername, profile.NTRIPPassword);
        char encoded[200];
        EncodeBase64(credentials, encoded, sizeof encoded);
        char request[600];
        snprintf(request, sizeof request,
            "GET /%s HTTP/1.0\r\n"
            "User-Agent: NTRIP Bramblecote\r\n"
            "Authorization: Basic %s\r\n"
            "Accept: */*\r\n"
            "Connection: close\r\n",
            mountpoint, encoded);
        CasterRefusal = 0;
        CasterAnswered = 0;
        // Sent once with 20 seconds to answer, since a repeated request would go into a connection
        // that is already streaming or closed. A failure without a refusal code gets no message of
        // its own here.
        failures += SendCommand(request, 20, 1) != 0;
        if (failures != 0 && CasterRefusal.load() == 1) {
            CString text;
            text.Format("The caster has no mountpoint \"%s\".", mountpoint);
            Refuse(text);
        } else if (failures != 0 && CasterRefusal.load() == 2) {
            Refuse(CasterRefusedLoginText());
        } else if (failures != 0 && CasterRefusal.load() == 3) {
            Refuse("The caster closed the connection before answering.");
        }
    }
    // Has to come before ConfigureRoverCorrections, whose commands are for the receiver and not
    // for the modem.
    ConnectModemPort(0);
    // A refused request changes nothing on the receiver nor in the
    // profile: its corrections input stays as it was.
    if (failures == 0) {
        // Class 2, for example, picks entry 1 and stores type 8, from which
        // ConfigureRoverCorrections then selects RTCMv3. A class outside 1 to 3 keeps the
        // profile's type.
        if (formatClass >= 1 && formatClass <= 3) {
            static const int kTypes[] = { 7, 8, 11 };
            profile.CorrectionType = kTypes[formatClass - 1];
            SaveProgramSettings(ProfileStore);
        }
        ConfigureRoverCorrections();
    }
    StartOutput();
    // A caster that computes corrections for the rover's place needs its position, so GGA goes out
    // through COM2 every five seconds when asked for. Its result does not change the outcome.
    if (failures == 0 && ggaFlag == 1)
        SendCommand("setNMEAOutput, Stream8, COM2, GGA, sec5");
    return failures == 0 ? 1 : 0;
}
