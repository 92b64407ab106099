// The parts of a GRIL receiver's correction link set-up that Javad and
// Topcon receivers share: the correction port's line settings, the radio
// read or written through the pass-through, and the reference station.
#include "gnss/CGrilReceiver.h"

#include "gnss/GrilCommands.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>

const char* CGrilReceiver::FlowText(int flow)
{
    return flow == 2 ? "on" : "off";
}

int CGrilReceiver::ConfigurePort(const char* portPath)
{
    const GnssProfile& p = ProfileStore->GetProfile();
    const char* parity = p.CorrectionParity == 1 ? "odd" : p.CorrectionParity == 2 ? "even" : "N";
    int sum = GrilSendf(*this, -1, 1, "%%ack%%set,/par/%s/rate,%d", portPath, p.CorrectionBaud);
    sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/%s/bits,%d", portPath, p.CorrectionDataBits);
    sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/%s/stops,%d", portPath, p.CorrectionStopBits);
    sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/%s/parity,%s", portPath, parity);
    sum += GrilSendf(*this, -1, 1, "%%ack%%set,/par/%s/rtscts,%s", portPath, FlowText(p.CorrectionFlow));
    return sum;
}

int CGrilReceiver::ReadOrWriteRadio(int family, int operation, ::RadioRecord* record)
{
    if (operation != 3 && operation != 4)
        return 0;
    if (record == nullptr)
        return 1; // nothing to read into or write from
    if (operation == 3) {
        ShowJobStep("Retrieving modem information");
        return QueryRadio(family, "", record) != 1;
    }
    ShowJobStep("Configuring modem information");
    // A Satelline radio is set by frequency; the others by the index of the
    // record's channel.
    if (family == 8)
        return SetRadio(8, "", operation, static_cast<int>(record->CurrentFrequency), 0, record->Power, nullptr) != 1;
    return SetRadio(family, "", operation, record->CurrentChannel, record->Protocol, family == 2 ? 0 : record->Power,
               record)
        != 1;
}

int CGrilReceiver::ReferenceStation(
    const char* portPath, double latitude, double longitude, double height, int stationId, bool referencePoint)
{
    const GnssProfile& p = ProfileStore->GetProfile();
    ShowJobStep("Configuring correction data");
    GrilSendf(*this, -1, 1, "%%ack%%dm,%s", portPath);
    GrilReferenceList(*this, stationId);
    const int failures
        = GrilReferencePosition(*this, latitude, longitude, height + ProfileStore->GetAntennaHeight(1), referencePoint);
    char target[60];
    snprintf(target, sizeof target, "/%s", portPath);
    GrilReferenceOutput(*this, target, p.CorrectionType, p.CorrectionRTCMVersion, !Topcon);
    return failures;
}
