// The driver of NovAtel receivers of the OEM3 generation, through their
// ASCII command language. The receiver is polled, not streamed: the status
// poll asks once a cycle for ZDA, GSA, SPHA, RTKOA and PRTKA, and each
// answer fills the record. Commands are answered by the port's prompt
// ("com1>" or "com2>"); queries by the log they ask for. The correction
// link runs on com1 or com2: radio modems, RTCM or CMR input for a rover,
// RTCM or CMR output at a fixed position for a reference station.
//
// A log whose checksum is wrong is dropped whole.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <atomic>

class NmeaFieldSplit;

class CNovatelOem3Receiver : public CGnssReceiver {
public:
    explicit CNovatelOem3Receiver(CGnssProfileStore* store);
    ~CNovatelOem3Receiver() override;

    int Identify() override;
    int Initialize() override;
    int SetAntenna() override { return 1; }
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override;
    int QuerySatellites() override;
    // Hands the five queries to the status poll.
    int StartOutput() override;
    int StopOutput() override;
    int SetDynamics(int dynamic, int apply) override;
    int ResetReceiver() override;
    int ClearCorrectionMode() override;
    int PowerOff() override;
    int CanConfigureLink() override { return 1; }
    // 1 only when every command of the set-up was answered.
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Data format, count and age, identification and reference position.
    int GetLinkInfoMask() override { return 103; }
    int ParseMessage(const char* message, int length) override;

    // "com1" or "com2" after the port's prompt was seen, else "".
    const char* GetPromptPortName() const;

private:
    // One command with CR LF, one try; 0 answered by the prompt or its log.
    int SendCommand(const char* text) { return SendCommandLine(-1, "%s", text); }
    // 1 when the line was the log a query asked for.
    int ParseLog(const NmeaFieldSplit& f);
    void ParsePrtka(const NmeaFieldSplit& f);

    int m_lastRtcmCount = 0;
    std::atomic<int> m_promptPort { 0 }; // 1 or 2: the port whose prompt came last
    char m_correctionPort[5] = {};
};
