// The driver of Hemisphere receivers, through their "$J" command language:
// commands are answered by lines that begin "$>", the receiver streams the
// NMEA sentences the driver switches on and its "$RD1" L-band diagnostics.
// Besides the position it fills the identification texts and the L-band
// block, and it selects the receiver application that provides the wanted
// correction source (WAAS or L-band).
//
// A sentence whose checksum is wrong is dropped whole.
#pragma once

#include "gnss/CGnssReceiver.h"
#include "gnss/CNmeaReceiver.h"

#include <cstddef>

class NmeaFieldSplit;

class CHemisphereReceiver : public CGnssReceiver {
public:
    explicit CHemisphereReceiver(CGnssProfileStore* store);
    ~CHemisphereReceiver() override;

    int Identify() override;
    int Initialize() override;
    int SetAntenna() override { return 1; }
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override;
    int QuerySatellites() override { return 1; }
    int StartOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int ClearCorrectionMode() override { return 1; }
    int PowerOff() override { return 1; }
    int CanConfigureLink() override { return 1; }
    // Modes 1 and 2 select the correction source; 3 reads and 4 writes the
    // L-band frequency of the job's radio record.
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Data age, status and reference identification.
    int GetLinkInfoMask() override { return 52; }
    int ParseMessage(const char* message, int length) override;

    // The application numbers from the receiver's answer to "$JAPP"; -1
    // until it answered.
    int GetCurrentApplication() const { return m_currentApp; }
    int GetWaasApplication() const { return m_waasApp; }
    int GetLbandApplication() const { return m_lbandApp; }

private:
    // One command with CR LF, one try; 0 answered.
    int SendCommand(const char* text, int timeoutSeconds = -1) { return SendCommandLine(timeoutSeconds, "%s", text); }
    // Switches to `application` when it is known and not current, waits
    // for the restart and sends `correction`; 0 when all was answered.
    int SelectApplication(int application, const char* correction);
    int ParseReply(const char* text, size_t length, const char* pending);
    void ParseSentence(const NmeaFieldSplit& f);

    char m_lastDate[CNmeaReceiver::kDateRoom] = {}; // the latest RMC's or ZDA's date text
    size_t m_lastDateLength = 0;
    CNmeaReceiver::GgaDay m_ggaDay;
    int m_currentApp = -1;
    int m_lbandApp = -1;
    int m_waasApp = -1;
    int m_autodiffApp = -1;
    int m_locdiffApp = -1;
    int m_rtkbasApp = -1;
};
