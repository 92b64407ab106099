// The Topcon receiver's correction link: the receiver port, the radio behind
// it (Topcon FH, Pacific Crest, Satelline, Digital UHF), then the rover's use
// of the corrections or the reference station's position and messages. As
// with Javad receivers, a refused port or radio command fails the set-up and
// skips its later stages; the position output always restarts.
#include "gnss/CTopconReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/GrilCommands.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>

int CTopconReceiver::ConfigureLink(int mode, int, double latitude, double longitude, double height, int referenceId)
{
    if (Port == nullptr || ProfileStore == nullptr)
        return 0;
    StopOutput();
    DisconnectLink();
    Port->SetInactivityCheck(0);
    const GnssProfile& p = ProfileStore->GetProfile();
    int sum = 0;
    if (p.CorrectionMode != 1) {
        const char* letter = p.CorrectionPort == 1 ? "b" : p.CorrectionPort == 2 ? "c" : p.CorrectionPort == 3 ? "d" : "a";
        snprintf(PortLetter, sizeof PortLetter, "%s", letter);
        SendCommand("%ack%set,/par/pwr/slots,on");
        SendCommand("%ack%set,/par/pwr/switch,{y,y,y}");
        char portPath[16];
        snprintf(portPath, sizeof portPath, "dev/ser/%s", letter);
        sum += ConfigurePort(portPath);
        if (p.CorrectionMode == 4 && sum == 0)
            sum += RadioSteps(mode);
        if (sum == 0 && mode == 1)
            RoverSteps();
        else if (sum == 0 && mode == 2)
            sum += ReferenceStation(portPath, latitude, longitude, height, referenceId, false);
    }
    StartOutput();
    Port->SetInactivityCheck(1);
    LinkConfigured = 1;
    return sum == 0 ? 1 : 0;
}

int CTopconReceiver::RadioSteps(int operation)
{
    const GnssProfile& p = ProfileStore->GetProfile();
    const char* letter = PortLetter;
    ::RadioRecord* record = GetLinkRecord();
    ShowJobStep("Configuring radio modem");
    int sum = 0;
    // This radio is configured without handshake lines.
    if (p.RadioModel == 4096)
        sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/dev/ser/%s/rtscts,off", letter);
    sum += SetSerialEcho(1, letter);
    const bool table = p.RadioModel == 2 || p.RadioModel == 8 || p.RadioModel == 4096;
    if (sum == 0 && p.RadioModel == 256) {
        sum += SetRadio(256, "", operation, p.RadioChannel, 0, 0, nullptr) != 1;
    } else if (sum == 0 && table) {
        sum += ReadOrWriteRadio(p.RadioModel, operation, record);
    }
    SetSerialEcho(0, letter);
    if (p.RadioModel == 4096)
        sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/dev/ser/%s/rtscts,%s", letter, FlowText(p.CorrectionFlow));
    return sum;
}

void CTopconReceiver::RoverSteps()
{
    const GnssProfile& p = ProfileStore->GetProfile();
    ShowJobStep("Configuring correction data");
    GrilSendf(*this, -1, 1, "%%ack%%dm,dev/ser/%s\r\n", PortLetter);
    GrilRoverList(*this, true, PortLetter);
    GrilRoverModes(*this, WantsCodeDifferential(), false);
    char path[32];
    snprintf(path, sizeof path, "dev/ser/%s", PortLetter);
    GrilInputMode(*this, path, p.CorrectionType, false);
}

int CTopconReceiver::DisconnectLink()
{
    int sum = SendCommand("%ack%set,/par/base/mode/,off");
    sum += SendCommand("%ack%set,/par/rover/mode/,off");
    if (PortLetter[0] != 0)
        sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/dev/ser/%s/imode,cmd", PortLetter);
    LinkConfigured = 0;
    return sum == 0 ? 1 : 0;
}
