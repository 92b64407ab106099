// What the drivers of receivers that speak the GRIL text command language
// (Javad and Topcon) share word for word: the command transport (a text
// line with "\n\r" appended, answered through the reply parser), the
// identification and start-up, the status, reference and satellite queries,
// the solution settings, raw logging and the receiver's files, and the
// serial pass-through to a radio. Each make adds its own polls, link set-up
// and differences.
#pragma once

#include "gnss/CGnssReceiver.h"
#include "gnss/GrilReplyParser.h"

class CGrilReceiver : public CGnssReceiver, protected GrilHost {
public:
    ~CGrilReceiver() override;

    int Identify() override;
    // Port settings, output stopped, the make's first commands, GLONASS on,
    // kinematic, antenna and elevation mask; 1.
    int Initialize() override;
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override;
    int QuerySatellites() override;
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
    // "*" deletes every file; a name that would change the command is
    // refused with a message and nothing is sent.
    int DeleteFiles(const char* fileName, int unused) override;
    int CanConfigureLink() override { return 1; }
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

protected:
    // `topcon`: the Topcon parser's rules, its first commands, and one
    // attempt for every command.
    CGrilReceiver(CGnssProfileStore* store, bool topcon);

    // Refuses outside text that would change a command: the reason becomes
    // the failed job's message (GetErrorText; the text itself is never
    // repeated, it may be a secret), and 0 is returned.
    int TextFits(const char* what, const char* text, const char* refused);
    // The active tolerance set's solution asks for code differential
    // positions (DGPS).
    bool WantsCodeDifferential() const;

    // The correction port's line settings ("dev/ser/a" ...); the sum of the
    // results.
    int ConfigurePort(const char* portPath);
    // Operation 3 reads the radio into `record`, 4 writes it; 0 done (also
    // for other operations), else 1.
    int ReadOrWriteRadio(int family, int operation, ::RadioRecord* record);
    // The reference station on `portPath`: its settings, identifier,
    // position (with `referencePoint` the reference point's too) and
    // correction output. Only the position is counted: the number of its
    // commands that failed (a base that refused it would broadcast the one
    // it had).
    int ReferenceStation(
        const char* portPath, double latitude, double longitude, double height, int stationId, bool referencePoint);
    static const char* FlowText(int flow);

    // GrilHost
    int GrilSend(const char* text, int wait, int attempts) override { return SendCommand(text, wait, attempts); }
    CGnssData& GrilWorking() override { return Working; }
    void GrilSetReplyState(int state) override { ReplyState = state; }
    void GrilPublish(int postNotice) override { Publish(postNotice, 1); }
    bool GrilPendingIs(const char* command) override { return LastCommandIs(command); }
    double GrilAntennaHeight() override;
    void GrilShowStep(const char* text) override { ShowJobStep(text); }

    GrilReplyParser Replies;

private:
    bool Topcon;
};
