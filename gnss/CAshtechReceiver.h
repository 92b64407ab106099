// The driver of Ashtech and Thales receivers: "$PASHS" settings and
// "$PASHQ" queries, answered by "$PASHR" replies beside standard NMEA
// sentences. Position, baseline, accuracy and correction age are polled.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <atomic>

class NmeaFieldSplit;

class CAshtechReceiver : public CGnssReceiver {
public:
    explicit CAshtechReceiver(CGnssProfileStore* store);
    ~CAshtechReceiver() override;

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
    int IsGlonassEnabled() override { return m_optionS; }
    int ResetReceiver() override;
    int ClearCorrectionMode() override;
    int PowerOff() override;
    int QueryMemory() override;
    int QueryFileList() override;
    int QueryLogFileName(char* buffer) override;
    int StartLogging(const char* fileName, int intervalMs) override;
    int StopLogging() override;
    int MarkOccupation(int action, const char* pointId, const char* text) override;
    int DeleteFiles(const char* fileName, int index) override;
    int ResetFilter() override;
    int CanResetFilter() override { return 1; }
    int RequestSourceTable(int request) override;
    int SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag) override;
    int CanConfigureLink() override { return 1; }
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Data age, status, reference identification and position.
    int GetLinkInfoMask() override { return 116; }
    int ParseMessage(const char* message, int length) override;

    // The baud code of the "$PASHS,PRT" command (5 for a rate it lacks).
    static int BaudCode(int baud);
    // "%.0lf%013.10lf,%c" of an angle: whole degrees and decimal minutes of
    // its absolute value, then the hemisphere letter.
    static CString AngleText(double degrees, char positive, char negative);
    int GetFileCount() const { return m_fileCount; }

private:
    // One command with CR LF, one try; 0 answered, 1 refused, 2 no answer.
    int SendCommand(const char* command, int timeoutSeconds = -1)
    {
        return SendCommandLine(timeoutSeconds, "%s", command);
    }
    int ConfigureRadio(const char* port);
    void SendReferenceCorrections(const char* port, int stationId);
    int ConfigureModem();

    void ParsePosition(const NmeaFieldSplit& f);
    void ParseVector(const NmeaFieldSplit& f);
    void ParseSatellites(const NmeaFieldSplit& f);
    void ParseFiles(const NmeaFieldSplit& f);

    std::atomic<int> m_optionS { 0 };
    std::atomic<int> m_fileCount { 0 };
    std::atomic<int> m_listingIndex { -1 };
};
