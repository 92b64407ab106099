// The Javad receiver's correction link: the receiver port corrections come
// in or go out on, the radio behind it or the internal UHF modem, or the
// internal GSM modem with its TCP or NTRIP client; then the rover's use of
// the corrections or the reference station's position and messages. The
// same entry point reads and writes the radio's settings for the Radio
// dialog.
#include "gnss/CJavadReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/GrilCommands.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>
#include <cstring>

namespace {

// The scrambling parameter of a radio protocol code; null for none.
const char* ScramblingPath(int protocol)
{
    // The receive and transmit codes of a pair share one parameter: 7 and 8 both give "trm", which
    // becomes ".../protst/trm/scr".
    switch (protocol) {
    case 1:
    case 2:
        return "sim";
    case 7:
    case 8:
        return "trm";
    case 12:
    case 13:
        return "tmo";
    default:
        return nullptr;
    }
}

const char* ProtocolName(int protocol)
{
    // Here the two codes of a pair differ, 7 giving "trmrx" and 8 "trmtx". On null the caller
    // leaves the modem's protocol as it is.
    switch (protocol) {
    case 1:
        return "simrx";
    case 2:
        return "simtx";
    case 7:
        return "trmrx";
    case 8:
        return "trmtx";
    case 12:
        return "tmorx";
    case 13:
        return "tmotx";
    default:
        return nullptr;
    }
}

} // namespace

int CJavadReceiver::ConfigureLink(int mode, int, double latitude, double longitude, double height, int referenceId)
{
    // This early return comes before anything is sent, so LinkConfigured keeps its value.
    if (Port == nullptr || ProfileStore == nullptr)
        return 0;
    // The old link is taken down before the paths change: DisconnectLink resets the input named by
    // InputPath, which still holds the previous set-up's port at this point.
    StopOutput();
    DisconnectLink();
    Port->SetInactivityCheck(0);
    // Whatever PINs and passwords the profile now holds never reach a trace.
    RegisterTraceSecrets();
    const GnssProfile& p = ProfileStore->GetProfile();
    ::RadioRecord* record = GetLinkRecord();
    // Failures add up in sum, and each later stage runs only while it is 0. Correction mode 1
    // skips the whole block and so reports success.
    int sum = 0;
    if (p.CorrectionMode != 1) {
        // Port 1 gives "dev/ser/b", port 2 "dev/ser/d" and any other value "dev/ser/a".
        const char* letter = p.CorrectionPort == 1 ? "b" : p.CorrectionPort == 2 ? "d" : "a";
        snprintf(PortPath, sizeof PortPath, "dev/ser/%s", letter);
        snprintf(InputPath, sizeof InputPath, "dev/ser/%s", letter);
        if (p.CorrectionPort != 2) {
            sum += ConfigurePort(PortPath);
        }
        const bool radioModel = p.RadioModel == 2 || p.RadioModel == 8 || p.RadioModel == 8192;
        if (p.CorrectionMode == 4 && sum == 0 && radioModel) {
            // Model 8192 is the internal modem only on port 2. On another port it is handled as an
            // external radio of family 2048.
            if (p.RadioModel == 8192 && p.CorrectionPort == 2) {
                sum += InternalModemRadio(mode, record);
            } else {
                const int family = p.RadioModel == 8192 ? 2048 : p.RadioModel;
                sum += SetSerialEcho(1, letter);
                if (sum == 0)
                    sum += ReadOrWriteRadio(family, mode, record);
                // The echo is switched off whether or not the radio answered, so a failed radio
                // job does not leave the port echoing; this result counts too.
                sum += SetSerialEcho(0, letter);
            }
        } else if (p.CorrectionMode == 8) {
            GsmModem(sum);
        }
        // Modes 3 and 4 only read or write the radio and are finished here. For a GSM link
        // InputPath is now the TCP client, so RoverSteps sets the input mode there and not on the
        // serial port.
        if (sum == 0 && mode == 1)
            RoverSteps();
        else if (sum == 0 && mode == 2)
            sum += ReferenceStation(PortPath, latitude, longitude, height, referenceId, true);
    }
    StartOutput();
    Port->SetInactivityCheck(1);
    // Set in every case: a failed job is followed by DisconnectLink.
    LinkConfigured = 1;
    return sum == 0 ? 1 : 0;
}

int CJavadReceiver::InternalModemRadio(int operation, ::RadioRecord* record)
{
    // The result is a count of failures, so the 1 returned for a missing record means failure,
    // unlike the 1 of ConfigureLink.
    int sum = 0;
    if (operation == 3) {
        if (record == nullptr)
            return 1;
        ShowJobStep("Retrieving modem information");
        // GrilRadioRecord hands out this pointer, so it is set before the first query and cleared
        // after the last. Outside this span it gives null, and the caller's record is not held
        // beyond the job.
        RadioRecord = record;
        sum += SendCommand("%req%print,/par/modem/c/uhf/link/freq:on");
        sum += SendCommand("%req%print,/par/modem/c/uhf/link/pwr:on");
        sum += SendCommand("%req%print,/par/modem/c/uhf/link/prot:on");
        // The parameter's path depends on the protocol, so this query follows the protocol's own;
        // a protocol without scrambling skips it.
        if (const char* scrambling = ScramblingPath(record->Protocol))
            sum += GrilSendf(*this, -1, 1, "%%req%%print,/par/modem/c/uhf/link/protst/%s/scr:on", scrambling);
        RadioRecord = nullptr;
    } else if (operation == 4) {
        if (record == nullptr)
            return 1;
        ShowJobStep("Configuring modem information");
        // The modem is switched off before its settings are written.
        SetModemPower(0);
        GrilSendf(*this, -1, 1, "%%ack%%set,/par/modem/c/uhf/link/freq,%.0f", record->CurrentFrequency);
        GrilSendf(*this, -1, 1, "%%ack%%set,/par/modem/c/uhf/link/pwr,%d", GrilPowerDbm(record->Power));
        // A code without a name sends neither protocol nor scrambling. Code 13 sends "tmotx" and
        // then sets "protst/tmo/scr".
        if (const char* protocol = ProtocolName(record->Protocol))
            GrilSendf(*this, -1, 1, "%%ack%%set,/par/modem/c/uhf/link/prot,%s", protocol);
        if (const char* scrambling = ScramblingPath(record->Protocol))
            GrilSendf(*this, -1, 1, "%%ack%%set,/par/modem/c/uhf/link/protst/%s/scr,%d", scrambling,
                record->Scrambling);
        // The modem stays off; the next rover or reference set-up powers it.
    } else if (operation == 1 || operation == 2) {
        ShowJobStep("Powering radio modem");
        SetModemPower(1);
    }
    return sum;
}

void CJavadReceiver::GsmModem(int& sum)
{
    // The caller's running total comes in by reference. If the serial port already failed, the
    // modem is still set up, but the check after the error query returns before any server or
    // caster setting.
    const GnssProfile& p = ProfileStore->GetProfile();
    ShowJobStep("Configuring GSM modem");
    snprintf(InputPath, sizeof InputPath, "dev/tcpcl/a");
    SendCommand("%ack%set,/par/net/tcpcl/mode,off");
    SendCommand("%ack%set,/par/modem/c/type,gsm");
    // Profile texts go into the commands only when they cannot change them.
    auto setText = [&](const char* what, const char* format, const char* text) {
        // A refused text counts as one failure and its command is not sent, while the remaining
        // settings still go out.
        if (!TextFits(what, text, kGrilRefusedInSecret)) {
            ++sum;
            return;
        }
        GrilSendf(*this, -1, 1, format, text);
    };
    setText("internet user name", "%%ack%%set,/par/net/ppp/gprs/user,%s", p.InternetUsername);
    setText("internet password", "%%ack%%set,/par/net/ppp/gprs/passwd,%s", p.InternetPassword);
    setText("access point name", "%%ack%%set,/par/net/ppp/gprs/pdp/apn,%s", p.InternetAPN);
    if (p.GSMPIN[0] != 0)
        setText("SIM PIN", "%%ack%%set,/par/modem/c/pin,\"%s\"", p.GSMPIN);
    // A modem that is already connected is not restarted. Otherwise it must report "off" before
    // gprs mode is set, and then "connect"; each missed state adds to sum.
    if (SendCommand("%req-connect%print,/par/modem/c/state:on") != 0) {
        SendCommand("%ack%set,/par/modem/c/mode,off");
        sum += SendCommand("%req-off%print,/par/modem/c/state:on", -1, 25);
        SendCommand("%ack%set,/par/modem/c/mode,gprs");
        sum += SendCommand("%req-connect%print,/par/modem/c/state:on", -1, 75);
    }
    SendCommand("%req%print,/par/modem/c/err:on");
    if (sum != 0)
        return;
    // Mode 4 connects to the server here. Mode 8 only stores the caster's address and login and
    // leaves the client off; SelectMountpoint later sets the mountpoint and switches to ntrip
    // mode.
    if (p.MobileMode == 4) {
        SendCommand("%ack%set,/par/net/tcpcl/mode,off");
        sum += SendCommand("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
        setText("server address", "%%ack%%set,/par/net/tcpcl/rcv/addr,%s", p.GPRSIPAddress);
        setText("server port", "%%ack%%set,/par/net/tcpcl/rcv/port,%s", p.GPRSPort);
        SendCommand("%ack%set,/par/net/tcpcl/rcv/login,\"\"");
        SendCommand("%ack%set,/par/net/tcpcl/rcv/passwd,\"\"");
        SendCommand("%ack%set,/par/net/tcpcl/rcv/raw,on");
        ShowJobStep("Connecting to GPRS service");
        SendCommand("%ack%set,/par/net/tcpcl/mode,rcv");
        sum += SendCommand("%req-connected%print,/par/net/tcpcl/state:on", -1, 30);
    } else if (p.MobileMode == 8) {
        SendCommand("%ack%set,/par/net/tcpcl/mode,off");
        sum += SendCommand("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
        setText("caster address", "%%ack%%set,/par/net/tcpcl/ntrip/addr,%s", p.NTRIPIPAddress);
        setText("caster port", "%%ack%%set,/par/net/tcpcl/ntrip/port,%s", p.NTRIPPort);
        setText("NTRIP user name", "%%ack%%set,/par/net/tcpcl/ntrip/user,\"%s\"", p.NTRIPUsername);
        setText("NTRIP password", "%%ack%%set,/par/net/tcpcl/ntrip/passwd,\"%s\"", p.NTRIPPassword);
    }
    SendCommand("%req%print,/par/net/tcpcl/error:on");
}

void CJavadReceiver::RoverSteps()
{
    const GnssProfile& p = ProfileStore->GetProfile();
    ShowJobStep("Configuring correction data");
    // InputPath must be final by now: the serial port from ConfigureLink, or "dev/tcpcl/a" once
    // GsmModem has run.
    GrilRoverList(*this, false, "");
    GrilRoverModes(*this, WantsCodeDifferential(), true);
    GrilInputMode(*this, InputPath, p.CorrectionType, true);
}

int CJavadReceiver::DisconnectLink()
{
    // All commands are sent even after a failure. With InputPath "dev/ser/b" the last one is
    // "%ack%set,/par/dev/ser/b/imode,cmd", which returns the port to command input; before the
    // first set-up the path is empty and it is left out.
    int sum = SendCommand("%ack%set,/par/base/mode/,off");
    sum += SendCommand("%ack%set,/par/rover/mode/,off");
    if (InputPath[0] != 0)
        sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/%s/imode,cmd", InputPath);
    LinkConfigured = 0;
    return sum == 0 ? 1 : 0;
}

int CJavadReceiver::SetModemPower(int on)
{
    // A modem that already reports "ready" is not cycled. Otherwise it goes through "off" to uhf
    // mode, and the result is 0 only if both states were confirmed. Any value but 1 switches it
    // off.
    if (on == 1) {
        if (SendCommand("%req-ready%print,/par/modem/c/state:on") == 0)
            return 0;
        SendCommand("%ack%set,/par/modem/c/mode,off");
        int sum = SendCommand("%req-off%print,/par/modem/c/state:on", -1, 25);
        SendCommand("%ack%set,/par/modem/c/mode,uhf");
        sum += SendCommand("%req-ready%print,/par/modem/c/state:on", -1, 25);
        return sum;
    }
    SendCommand("%ack%set,/par/modem/c/mode,off");
    return SendCommand("%req-off%print,/par/modem/c/state:on", -1, 25);
}
