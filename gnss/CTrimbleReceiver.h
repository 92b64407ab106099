// The driver of Trimble receivers through Trimble's binary data collector
// packets: settings go as application files, the receiver answers with an
// ACK or NAK byte or a reply packet, and the solution arrives once a second
// as GSOF records in multi-page output packets.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CTrimbleReceiver : public CGnssReceiver {
public:
    static constexpr int kReassemblySize = 2000;
    static constexpr int kNoRecord = 0xFF;

    explicit CTrimbleReceiver(CGnssProfileStore* store);
    ~CTrimbleReceiver() override;

    int Identify() override;
    int Initialize() override;
    int SetAntenna() override;
    int ApplyElevationMask() override;
    int QueryStatus() override;
    int QueryReference() override { return 1; }
    int QuerySatellites() override { return 1; }
    int StartOutput() override;
    int StopOutput() override;
    int SetDynamics(int kinematic, int apply) override;
    int PowerOff() override;
    int QueryMemory() override;
    int QueryFileList() override;
    int QueryLogFileName(char* buffer) override;
    int StartLogging(const char* fileName, int intervalMs) override;
    int StopLogging() override;
    int MarkOccupation(int action, const char* pointId, const char* text) override;
    int DeleteFiles(const char* fileName, int unused) override;
    int CanConfigureLink() override { return 1; }
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Status and data age.
    int GetLinkInfoMask() override { return 20; }
    int ParseMessage(const char* message, int length) override;

    // The bytes of a packet: STX, status 0, type, length, the data (after
    // the application file header when asked), checksum, ETX. Empty when
    // the data would not fit the length byte.
    static std::vector<unsigned char> BuildPacket(int type, const unsigned char* data, size_t length, bool header);
    // The 87 bytes of an occupation record.
    static void BuildOccupation(const char* pointName, const char* description, unsigned char record[87]);
    int GetReceiverPort() const { return ReceiverPort; }

private:
    // 0 answered, 1 refused, 2 no answer. With length 0 and a record number
    // other than kNoRecord the data is the output record of that GSOF record.
    int SendPacket(int type, const unsigned char* data, size_t length, bool header, int record = kNoRecord);
    int SendApplicationFile(const unsigned char* records, size_t length)
    {
        return SendPacket(0x64, records, length, true);
    }

    void ParseOutputPage(const unsigned char* packet, size_t dataLength);
    void ParseGsof(const unsigned char* records, size_t length);
    int ParseFilePage(const unsigned char* packet, size_t dataLength);

    std::atomic<int> ReceiverPort { 0 };
    unsigned char Reassembly[kReassemblySize] = {};
    int ReassemblyFill = 0;
    bool ReassemblyOverrun = false;
    bool FileListOpen = false;
};
