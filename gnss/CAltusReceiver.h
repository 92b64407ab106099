// The driver of the Altus APS-3 receiver. The receiver takes ASCII commands
// (set..., get..., exe..., lst...), each answered by a reply and the prompt
// of its port ("COM3>"), and sends SBF blocks and NMEA sentences. The data
// collector sits on the receiver's COM3; COM1 leads to the internal power
// controller and COM2 to the GSM modem or radio, which the driver reaches
// by joining COM3 to them with the receiver's data connections DC1 and DC2.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <atomic>
#include <memory>

class CCoordSysConverter;
class NmeaFieldSplit;
struct SbfBlock;

class CAltusReceiver : public CGnssReceiver {
public:
    explicit CAltusReceiver(CGnssProfileStore* store);
    ~CAltusReceiver() override;

    int Identify() override;
    int Initialize() override;
    int SetAntenna() override;
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override { return 1; }
    int QuerySatellites() override;
    int StartOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetGlonass(int on) override;
    int IsGlonassEnabled() override { return 1; }
    int ClearCorrectionMode() override { return StopOutput(); }
    int QueryMemory() override { return QueryFileList(); }
    int QueryFileList() override;
    int QueryLogFileName(char* buffer) override;
    // Rates of 100 ms to 60 s the receiver knows; any other rate is refused
    // (0) without a command.
    int StartLogging(const char* fileName, int intervalMs) override;
    int StopLogging() override;
    int MarkOccupation(int action, const char* pointId, const char* text) override;
    int DeleteFiles(const char* fileName, int unused) override;
    int ResetFilter() override;
    int CanResetFilter() override { return 1; }
    int RequestSourceTable(int request) override;
    int SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag) override;
    int CanConfigureLink() override { return 1; }
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Every row but the data quality.
    int GetLinkInfoMask() override { return 119; }
    int ParseMessage(const char* message, int length) override;

    // The last signal quality the GSM modem reported (99: no signal); kept
    // for the whole program, as the modem is.
    static std::atomic<int> LastSignalQuality;

    // For the tests: what the parser keeps between messages.
    int GetUsedCount() const { return UsedCount; }
    int GetUsedPrn(int index) const { return index >= 0 && index < kMaxUsed ? UsedPrns[index] : 0; }
    int GetCorrectionCount() const { return CorrectionCount; }
    const char* GetCorrectionPortName() const { return CorrectionPortName; }
    const char* GetSavedTracking() const { return SavedTracking; }
    const char* GetSavedPortMode(int port, int output) const { return SavedPortModes[port - 1][output]; }
    const double* GetLastPosition() const { return LastPosition; }

private:
    static constexpr int kMaxUsed = 50;
    // How the caster refused the last request, as the monitor thread read
    // its answer: 0 not refused, 1 a sourcetable (the caster has no such
    // mountpoint), 2 user name or password refused (401), 3 the caster hung
    // up before its answer was complete ("NO CARRIER").
    std::atomic<int> CasterRefusal { 0 };
    // 1 once the caster's answer to the request waiting is complete (the
    // sourcetable's end, the stream's start or a refusal): a hang-up after
    // it fails nothing.
    std::atomic<int> CasterAnswered { 0 };
    static constexpr int kModeSize = 50;

    // A command with CR LF appended: 0 answered, 1 refused, 2 no answer.
    int SendCommand(const char* command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);
    int SetGpio(int pattern);
    int ModemPower(int on);
    int ConnectModemPort(int on);
    void ConfigureRoverCorrections();
    // The exchange with the power controller behind COM1; the number of
    // commands that failed.
    int PowerControllerExchange(const char* const* lines, int count);
    // 0 when the GSM modem answered in command mode.
    int ModemCommandMode();
    // Joins COM3 to the modem and opens a TCP connection to the caster; the
    // number of failures.
    int ConnectToCaster();
    int RestorePort(int port, const char* fallbackInput, const char* fallbackOutput);
    int ConfigureGsmModem();
    void SendReferenceCorrections(int referenceId);

    // The parser's parts.
    void ParseSbf(const SbfBlock& block);
    void ParsePvtGeodetic(const SbfBlock& block);
    int ParseText(char* text, int length);
    // A GSA or GSV sentence in `text`: 1 when it answered the pending
    // command, 0 when not, -1 when the text holds none.
    int ParseSatellites(const char* text, int length, const char* pending);
    void ParseBattery(const NmeaFieldSplit& f, int index, const char* format);
    int ParseModemReply(const char* message, const char* pending);
    CCoordSysConverter* Converter();

    int CommandErrorFlag = 2;
    int UsedPrns[kMaxUsed] = {};
    int UsedCount = 0;
    int CorrectionCount = 0;
    char CorrectionPortName[5] = {};
    char SavedPortModes[3][2][kModeSize] = {};
    char SavedTracking[kModeSize] = {};
    char SavedNamingType[kModeSize] = {};
    char SavedNamingFile[kModeSize] = {};
    double LastPosition[3] = { 0, 0, 0 };
    // The conversion service when the program has none (tests, tools).
    std::unique_ptr<CCoordSysConverter> m_ownConverter;
};
