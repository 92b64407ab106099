// The driver of Javad receivers, which speak the GRIL text command language:
// every command is a text line ("%ack%set,/par/pos/mode/cur,sp",
// "%req%print,/par/rcv:on") whose reply echoes the identifier between the
// percent signs. Nothing is streamed: position, baseline and covariance are
// polled once a second, everything else is asked for, and the parser reads
// the single replies. The driver also sets up the correction link (a
// receiver port with a radio behind it, the internal UHF modem, or the
// internal GSM modem with a TCP or NTRIP client) and reads and writes the
// radio's settings for the Radio dialog.
#pragma once

#include "gnss/CGnssReceiver.h"
#include "gnss/GrilReplyParser.h"

class CJavadReceiver : public CGnssReceiver, private GrilHost {
public:
    explicit CJavadReceiver(CGnssProfileStore* store);
    ~CJavadReceiver() override;

    int Identify() override;
    int Initialize() override;
    int SetAntenna() override;
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override;
    int QuerySatellites() override;
    int StartOutput() override;
    int StopOutput() override;
    int SetDynamics(int dynamic, int apply) override;
    int SetGlonass(int on) override;
    int IsGlonassEnabled() override { return Replies.GlonassOption; }
    int ResetReceiver() override;
    int ClearCorrectionMode() override;
    int PowerOff() override;
    int QueryMemory() override;
    int QueryFileList() override;
    int QueryLogFileName(char* buffer) override;
    int StartLogging(const char* fileName, int intervalMs) override;
    int StopLogging() override;
    int DeleteFiles(const char* fileName, int unused) override;
    int ResetFilter() override;
    int CanResetFilter() override { return 1; }
    int CanRetrieveMountpointDetails() override { return 0; }
    int RequestSourceTable(int request) override;
    int SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag) override;
    int CanConfigureLink() override { return 1; }
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    int GetLinkInfoMask() override { return 127; }
    int ParseMessage(const char* message, int length) override;

    // Sends a command line with "\n\r" appended: the reply wait in seconds
    // (-1 the default, 0 none), attempts and the pause between them. 0 when
    // the parser acknowledged it; nothing is sent to a lost device (2).
    int SendCommand(const char* text, int wait = -1, int attempts = 1, int pauseMs = 1000);
    // 1 when all three mask commands were answered (the mask is then kept).
    int SetElevationMask(int mask);
    // Pass-through to the device on the serial port `letter`; on gives the
    // sum of the results (0 all answered), off 0.
    int SetSerialEcho(int on, const char* letter);
    // Switches the internal UHF modem on or off; 0 when it reached the state.
    int SetModemPower(int on);

    // The reason the last file name, mountpoint or text of the profile was
    // refused before a command carried it.
    const CString& GetRefusal() const { return Refusal; }
    const char* GetPortPath() const { return PortPath; }
    const char* GetInputPath() const { return InputPath; }

protected:
    // Shows a step of the running job in the wait dialog.
    static void ShowStep(const char* text);
    // Refuses outside text that would change a command: the reason is kept,
    // shown in the wait dialog, and 0 returned.
    int TextFits(const char* what, const char* text, const char* refused);

    // GrilHost
    int GrilSend(const char* text, int wait, int attempts) override { return SendCommand(text, wait, attempts); }
    CGnssData& GrilWorking() override { return Working; }
    void GrilSetReplyState(int state) override { ReplyState = state; }
    void GrilPublish(int postNotice) override { Publish(postNotice, 1); }
    bool GrilPendingIs(const char* command) override;
    double GrilAntennaHeight() override;
    ::RadioRecord* GrilRadioRecord() override { return RadioRecord; }
    void GrilShowStep(const char* text) override { ShowStep(text); }

    GrilReplyParser Replies { false };
    char PortPath[50] = {}; // the correction port, "dev/ser/a" ...
    char InputPath[50] = {}; // whose input mode the link set-up switched
    ::RadioRecord* RadioRecord = nullptr; // while the internal modem is read
    CString Refusal;

private:
    void RoverSteps();
    void ReferenceSteps(double latitude, double longitude, double height, int stationId);
    int InternalModemRadio(int operation, ::RadioRecord* record);
    int GsmModem(int& sum);
};
