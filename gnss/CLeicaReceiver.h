// The driver of Leica receivers (the 1200 series, GPS900, SmartRover and
// the SR500 series). Commands are NMEA-style "$PLEIQ" queries and "$PLEIS"
// settings; the receiver answers with "$PLEIR" sentences, an
// acknowledgement or a data reply. Position and correction status are
// polled once a second.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <atomic>
#include <mutex>

class NmeaFieldSplit;

class CLeicaReceiver : public CGnssReceiver {
public:
    // The model flags come from the receiver model's display name: "SR5"
    // and "GPS900".
    CLeicaReceiver(CGnssProfileStore* store, int sr500, int gps900);
    ~CLeicaReceiver() override;

    int IsSr500() const { return m_sr500; }
    int IsGps900() const { return m_gps900; }

    int Identify() override;
    int Initialize() override;
    int SetAntenna() override;
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override;
    int QuerySatellites() override;
    int StartOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetGlonass(int on) override;
    int IsGlonassEnabled() override { return GlonassAvailable; }
    int ClearCorrectionMode() override;
    int PowerOff() override;
    int QueryMemory() override;
    int QueryFileList() override;
    int QueryLogFileName(char* buffer) override;
    int StartLogging(const char* fileName, int intervalMs) override;
    int StopLogging() override;
    int MarkOccupation(int action, const char* pointId, const char* text) override;
    int DeleteFiles(const char* fileName, int unused) override;
    int CanRetrieveMountpointDetails() override { return 1; }
    int RequestSourceTable(int request) override;
    int SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag) override;
    int CanConfigureLink() override { return 1; }
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Data format, age, quality, status and the reference position.
    int GetLinkInfoMask() override { return 93; }
    int ParseMessage(const char* message, int length) override;

    // Field 5 of the last position reply; kept for the whole program.
    static std::atomic<int> PreviousTpvField5;

    // An angle as the receiver takes it: signed whole degrees, then the
    // minutes of the absolute value zero-padded to 13 characters with 10
    // decimals (-33.5 gives "-3330.0000000000").
    static CString AngleText(double degrees);
    // The model name of an identification reply's model code.
    static const char* ModelName(int code);

    const char* GetPortCode() const { return PortCode; }
    const char* GetStationIdText() const { return StationIdText; }

private:
    // Appends the checksum and sends; 0 answered, 1 rejected, 2 no answer.
    int SendCommand(const char* command, const char* expected = "", int timeoutSeconds = -1);
    int SendFormatted(const char* format, ...);
    // The DCT command: sent again while the receiver rejects it, at most
    // five sends in all; the last result.
    int SendDeviceConnect(const char* command);
    int ConfigureRadio(int mode, const CString& position);
    int ConfigureMobileModem(int mode, const CString& position);
    void WorkOutFormats(int mode);

    // The parser's parts.
    void ParsePosition(const NmeaFieldSplit& f);
    // False when the reply gives no count.
    bool ParseSatellites(const NmeaFieldSplit& f);
    void ParseCorrectionStatus(const NmeaFieldSplit& f);
    void ParseLinkMessage(const NmeaFieldSplit& f);
    void ParseIdentification(const NmeaFieldSplit& f);
    void ParseFilePage(const NmeaFieldSplit& f);

    int m_sr500;
    int m_gps900;

protected:
    // The text the link message must hold for the command being sent.
    std::mutex m_expectedLock;
    char ExpectedReply[64] = {};

private:
    int GlonassAvailable = 0;
    char PortCode[5] = {};
    char FormatCode[5] = {};
    char VersionCode[5] = {};
    char FormatOption[5] = {};
    char MessageList[32] = {};
    char StationIdText[32] = {};
    int SourceIndex = 0;
    std::atomic<int> MorePages { 0 };
    std::atomic<int> FilesReceived { 0 };
};
