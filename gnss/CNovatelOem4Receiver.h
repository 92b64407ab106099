// The driver of NovAtel receivers of the OEM4 and OEM5 generations (and
// the products built on them), speaking NovAtel's ASCII command language:
// one command per line, answered "<OK" or "<ERROR", ASCII logs ("#NAME,
// header;data*crc32") and NMEA sentences. Position, DOP and baseline
// stream at 1 Hz; status, satellites, reference station, L-band and files
// are asked for once. The correction link runs through one of the
// receiver's ports: radio modems, the internal GSM modem (GPRS and NTRIP
// through binary modem packets, answered in pass-through logs), OmniSTAR
// and CDGPS. Raw data is logged into the receiver's memory under one log
// group.
//
// A log whose CRC-32 or a sentence whose checksum does not match is
// dropped whole: nothing of it reaches the record.
#pragma once

#include "gnss/CGnssReceiver.h"
#include "gnss/NtripSourceTableReader.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

struct modem_packet;
class NmeaFieldSplit;

// NovAtel's CRC-32 of a log's text between "#" and "*" (polynomial
// 0xEDB88320, no initial or final inversion).
uint32_t NovatelCrc32(const char* text, size_t length);
// The verdict on an ASCII log line (from its "#"): 1 when eight
// hexadecimal digits after the last "*" carry its CRC-32, else 0.
int CheckNovatelCrc(const char* line, size_t length);

class CNovatelOem4Receiver : public CGnssReceiver {
public:
    // The log group that raw logging fills.
    static constexpr const char* kLogGroup = "kestrelwick";

    explicit CNovatelOem4Receiver(CGnssProfileStore* store);
    ~CNovatelOem4Receiver() override;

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
    int SetStaticInit(int state) override;
    int SetGlonass(int on) override;
    int IsGlonassEnabled() override { return GlonassCapable; }
    int ResetReceiver() override;
    int ClearCorrectionMode() override;
    int PowerOff() override;
    int QueryMemory() override;
    int QueryFileList() override;
    int QueryLogFileName(char* buffer) override;
    // 1 only when the receiver took every command of the log group; a file
    // name holding a double quote or a control character is refused.
    int StartLogging(const char* fileName, int intervalMs) override;
    int StopLogging() override;
    int MarkOccupation(int action, const char* siteName, const char* text) override;
    // "*" deletes every file; any other name one file. A name holding a
    // double quote or a control character is refused with a message.
    int DeleteFiles(const char* fileName, int unused) override;
    // Raises the caller's seed height by the antenna height, then sends it.
    int SeedPosition(const double* seed) override;
    int AcceptsSeedPosition() const override { return 1; }
    int RequestSourceTable(int request) override;
    // A mount point of more than letters, digits, "-", "_" and ".", and
    // credentials or an address holding a comma, a double quote or a
    // control character, are refused with a message.
    int SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag) override;
    int CanConfigureLink() override { return 1; }
    // Modes 1 rover, 2 reference, 3 read and 4 write the radio or L-band
    // settings of the job's radio record.
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Every row but Data Quality.
    int GetLinkInfoMask() override { return 119; }
    int ParseMessage(const char* message, int length) override;

    const char* GetCorrectionPortName() const { return CorrectionPortName; }
    const std::string& GetCurrentLogFile() const { return CurrentLogFile; }

private:
    // One command with CR LF, one try; 0 answered, 1 refused, 2 no answer.
    int SendCommand(const char* text, int timeoutSeconds = -1) { return SendCommandLine(timeoutSeconds, "%s", text); }
    // "sendhex <port> <bytes> <hex>" with the packet.
    int SendPacket(const modem_packet& packet, int timeoutSeconds);
    // The disconnect packet until it is answered, at most `tries` times.
    void SendDisconnectPacket(int tries);
    void SetCorrectionPortName(int correctionPort);
    void SetUpCorrectionInput();
    // The reference position and the correction output; 1 when the
    // receiver refused the position.
    int SetUpCorrectionOutput(double latitude, double longitude, double height, int referenceId);
    // Sets up the serial correction port; the failures counted.
    int SetUpCorrectionPort(int mode, RadioRecord* record);
    int SetUpGsmModem();
    // Registers a secret's hexadecimal form (as a packet carries it) with
    // the port's trace, beside its plain form.
    void RegisterPacketSecret(const char* secret);

    // ---- the log parser ----
    // The line is the parser's buffer, header cut; `header` is read first.
    void ParseBestPos(const std::string& header);
    void ParsePsrDop(const NmeaFieldSplit& f);
    void ParseBaseline(const NmeaFieldSplit& f);
    // A GSA or GSV sentence: true when it answered the pending command.
    bool ParseSatellites(const char* sentence, size_t size, const std::string& pending);
    int ParseVersion(const NmeaFieldSplit& f);
    void ParsePortStats(const NmeaFieldSplit& f);
    void ParseRefStation(const NmeaFieldSplit& f);
    void ParseLbandInfo(const NmeaFieldSplit& f);
    void ParseLbandStat(const NmeaFieldSplit& f);
    void ParseFileChannel(const NmeaFieldSplit& f);
    int ParseDirEntry(const NmeaFieldSplit& f, int remaining);
    int ParsePassThrough(const std::string& line, const NmeaFieldSplit& f);
    // The caster's bytes of a pass-through log's data: the receiver writes
    // a byte as \xhh and a backslash as \\; an escape the log cut
    // off waits for the next log.
    std::string UnescapePass(const std::string& payload);

    char CorrectionPortName[8] = "aux";
    std::string PassText;
    // The modem's last answer that reported an error (its own words, or a
    // caster's status it passed on), for the job's message; read on the job
    // thread, written by the parser.
    std::string ModemError;
    std::mutex ModemErrorLock;
    std::string TakeModemError();
    // The caster's answer to the sourcetable request, put together from
    // the pass-through logs however they cut it.
    NtripSourceTableReader SourceTable;
    std::string PassEscapeTail;
    std::string CurrentLogFile;
    int GlonassCapable = 0;
    // The parser's line, pending command and header, kept between lines.
    std::string m_line;
    std::string m_pending;
    std::string m_header;
    // A file listing starts afresh with its first entry.
    bool FileListDone = true;
};
