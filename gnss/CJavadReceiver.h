// The driver of Javad receivers, which speak the GRIL text command language:
// every command is a text line ("%ack%set,/par/pos/mode/cur,sp",
// "%req%print,/par/rcv:on") whose reply echoes the identifier between the
// percent signs. Nothing is streamed: position, baseline and covariance are
// polled once a second, everything else is asked for, and the parser reads
// the single replies. The driver also sets up the correction link (a
// receiver port with a radio behind it, the internal UHF modem, or the
// internal GSM modem with a TCP or NTRIP client), reads and writes the
// radio's settings for the Radio dialog, and reaches NTRIP casters through
// the receiver's own network client.
#pragma once

#include "gnss/CGrilReceiver.h"

class CJavadReceiver : public CGrilReceiver {
public:
    explicit CJavadReceiver(CGnssProfileStore* store);
    ~CJavadReceiver() override;

    // Antenna offsets to the phase centre and the reference point.
    int SetAntenna() override;
    // Baseline, covariance and position, polled once a second.
    int StartOutput() override;
    int ResetFilter() override;
    int CanResetFilter() override { return 1; }
    int RequestSourceTable(int request) override;
    // A mountpoint that would change its command is refused.
    int SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag) override;
    // Operations 1 rover, 2 reference, 3 read and 4 write the radio (the
    // record set with SetJobArgument); 1 when every counted command was
    // answered.
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;

    // Switches the internal UHF modem on or off; 0 when it reached the state.
    int SetModemPower(int on);
    const char* GetPortPath() const { return PortPath; }
    const char* GetInputPath() const { return InputPath; }

private:
    ::RadioRecord* GrilRadioRecord() override { return RadioRecord; }
    void RoverSteps();
    int InternalModemRadio(int operation, ::RadioRecord* record);
    void GsmModem(int& sum);

    char PortPath[50] = {}; // the correction port, "dev/ser/a" ...
    char InputPath[50] = {}; // whose input mode the link set-up switched
    ::RadioRecord* RadioRecord = nullptr; // while the internal modem is read
};
