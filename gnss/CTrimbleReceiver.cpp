// The Trimble receivers' packets: identification, application files
// (antenna, elevation mask, dynamics, output records, the correction port
// and the reference station), status, memory, files, logging, occupations
// and the correction link. The parser is in CTrimbleReceiverParser.cpp.
#include "gnss/CTrimbleReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/DevicePauses.h"

#include <cstdio>
#include <cstring>

namespace {

// These marks frame what BuildPacket makes; the parser's file keeps its own copies of the same two
// values, so both must change together.
constexpr unsigned char kStx = 0x02;
constexpr unsigned char kEtx = 0x03;
constexpr double kPi = 3.1415926535898;

// Writes the eight bytes highest first, the order the parser's BeDouble reads back. Shifting the
// integer copy gives the same bytes on a host of either byte order: 1.0 goes out as 3F F0 and six
// zeros.
void PutDouble(unsigned char* at, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
}

// High byte first, so 1000 becomes 03 E8; bits above the sixteenth are dropped.
void Put16(unsigned char* at, unsigned value)
{
    at[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

// The rate as the correction port record of ConfigureLink codes it. A rate without a case gives 0,
// and the record is sent with that.
int BaudCode(int baud)
{
    switch (baud) {
    case 2400:
        return 1;
    case 4800:
        return 2;
    case 19200:
        return 4;
    case 38400:
        return 5;
    case 57600:
        return 6;
    case 115200:
        return 7;
    default:
        return 0;
    }
}

// An index outside 0 to 2 falls back to the first set. The reference points into the profile
// passed in and must not outlive it.
const GnssTolerance& ActiveTolerance(const GnssProfile& profile)
{
    return profile.Tolerances[profile.Tolerance >= 0 && profile.Tolerance < 3 ? profile.Tolerance : 0];
}

} // namespace

CTrimbleReceiver::CTrimbleReceiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

CTrimbleReceiver::~CTrimbleReceiver()
{
    // The parser writes into this class's reassembly buffer and flags, which are gone once the
    // base destructor runs, so the monitor has to stop here.
    StopMonitor();
}

// With no data and no header, type 0x6F gives 02 00 6F 00 6F 03: the length is 0 and the checksum
// is the sum of status, type and length.
std::vector<unsigned char> CTrimbleReceiver::BuildPacket(
    int type, const unsigned char* data, size_t length, bool header)
{
    static const unsigned char kHeader[7] = { 0, 0, 0, 3, 0, 1, 0 };
    const size_t n = length + (header ? sizeof kHeader : 0);
    // The length byte covers the header too, so at most 248 data bytes fit behind it. SendPacket
    // reports the empty result as a refusal without sending anything.
    if (n > 255)
        return {};
    std::vector<unsigned char> packet;
    packet.reserve(n + 6);
    packet.push_back(kStx);
    packet.push_back(0);
    packet.push_back(static_cast<unsigned char>(type));
    packet.push_back(static_cast<unsigned char>(n));
    if (header)
        packet.insert(packet.end(), kHeader, kHeader + sizeof kHeader);
    if (length > 0)
        packet.insert(packet.end(), data, data + length);
    // The sum skips STX and is taken before the checksum and ETX are added; ParseMessage sums the
    // same span of a reply.
    unsigned sum = 0;
    for (size_t i = 1; i < packet.size(); ++i)
        sum += packet[i];
    packet.push_back(static_cast<unsigned char>(sum & 0xFF));
    packet.push_back(kEtx);
    return packet;
}

// The fields overlap and the writing order decides who wins. The name fills bytes 0 to 54 and is
// repeated from 59; the description comes last and lies over the end of that copy. "ROAD" lands on
// bytes 83 to 86, while 28 characters cover the second name completely, since 87 - 28 is 59.
// Nothing is zero terminated.
void CTrimbleReceiver::BuildOccupation(const char* pointName, const char* description, unsigned char record[87])
{
    const char* name = pointName ? pointName : "";
    const char* text = description ? description : "";
    memset(record, 0, 87);
    memset(record, ' ', 55);
    const size_t nameLength = strlen(name);
    memcpy(record, name, nameLength < 55 ? nameLength : 55);
    record[58] = 0x56;
    // The second copy of the name runs from byte 59 to the end at most,
    // padded with blanks to eight characters.
    memset(record + 59, ' ', 8);
    memcpy(record + 59, name, nameLength < 28 ? nameLength : 28);
    // The description ends at byte 86; what does not fit is cut.
    size_t textLength = strlen(text);
    if (textLength > 28)
        textLength = 28;
    memcpy(record + 87 - textLength, text, textLength);
}

// The single path by which this class sends its packets. Plain requests pass length 0 and leave
// the record at kNoRecord, so they go out without data.
int CTrimbleReceiver::SendPacket(int type, const unsigned char* data, size_t length, bool header, int record)
{
    unsigned char output[10];
    if (length == 0 && record != kNoRecord) {
        // The same ten bytes as one entry in StartOutput. The port is the one the parser took from
        // a 0x6E packet, and 0 until such a packet has come.
        const unsigned char out[10] = { 7, 8, 10, static_cast<unsigned char>(ReceiverPort.load()), 3, 0,
            static_cast<unsigned char>(record), 0, 0, 0 };
        memcpy(output, out, sizeof output);
        data = output;
        length = sizeof output;
    }
    std::vector<unsigned char> packet = BuildPacket(type, data, length, header);
    if (packet.empty())
        return 1;
    // Three tries for a packet that got no answer; a NAK ends them at once.
    int result = 2;
    // Starting from 2 lets the first try run without a pause; at worst there are three sends with
    // two pauses between them.
    for (int attempt = 0; attempt < 3 && result == 2; ++attempt) {
        if (attempt > 0)
            DevicePause(1000);
        // The size is passed along because the status byte after STX is already zero, so the
        // packet cannot be measured as a string.
        result = SendAndWait(reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()), -1, 1, 0);
    }
    return result;
}

// The port must cut replies at ETX before the first request goes out, and the output is stopped so
// that its pages do not mix with the reply.
int CTrimbleReceiver::Identify()
{
    Port->SetFramingMode(8);
    Port->SetTerminators("\x03");
    StopOutput();
    return SendPacket(0x6F, nullptr, 0, false) == 0 ? 1 : 0;
}

// The answers to the single steps are not looked at, so 1 does not mean that the receiver took
// every setting. The solution output is left stopped; StartOutput turns it on.
int CTrimbleReceiver::Initialize()
{
    PreparePortForSetUp(8);
    Port->SetTerminators("\x03");
    StopOutput();
    SetDynamics(1, 1);
    SetAntenna();
    ApplyElevationMask();
    Port->SetInactivityCheck(1);
    return 1;
}

// An application file record starts with its type and the count of bytes that follow: 12 here, in
// an array of 14. The count must follow any change of the array, here and in the other records.
// The parser subtracts the antenna height from the positions it reads.
int CTrimbleReceiver::SetAntenna()
{
    // The receiver is told the height is 0: the program reduces heights.
    const unsigned char record[14] = { 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF };
    SendApplicationFile(record, sizeof record);
    return 1;
}

int CTrimbleReceiver::ApplyElevationMask()
{
    const int mask = ActiveTolerance(ProfileStore->GetProfile()).SVMask;
    const unsigned char record[8] = { 1, 6, static_cast<unsigned char>(mask), 0, 0xFF, 0, 0, 0 };
    if (SendApplicationFile(record, sizeof record) != 0)
        return 0;
    // Stored only after the receiver accepted it, so a refused mask leaves the former value in
    // place.
    ElevationMask = mask;
    return 1;
}

int CTrimbleReceiver::QueryStatus()
{
    int failures = SendPacket(0x06, nullptr, 0, false) != 0;
    // Sent even when the first request failed; both must be answered for a result of 1.
    failures += SendPacket(0x08, nullptr, 0, false) != 0;
    return failures == 0 ? 1 : 0;
}

// Nine output records go as one application file, 90 bytes and the 7 of the header. The first,
// number 0, is byte for byte what StopOutput sends alone, so it belongs ahead of the others.
int CTrimbleReceiver::StartOutput()
{
    static const int kRecords[9] = { 0, 1, 6, 8, 9, 11, 12, 14, 2 };
    unsigned char records[90];
    for (int i = 0; i < 9; ++i) {
        const unsigned char out[10] = { 7, 8, 10, static_cast<unsigned char>(ReceiverPort.load()), 3, 0,
            static_cast<unsigned char>(kRecords[i]), 0, 0, 0 };
        memcpy(records + 10 * i, out, sizeof out);
    }
    return SendApplicationFile(records, sizeof records) == 0 ? 1 : 0;
}

// Length 0 with record 0 makes SendPacket build the output record itself; without the last
// argument the application file would be empty.
int CTrimbleReceiver::StopOutput() { return SendPacket(0x64, nullptr, 0, true, 0) == 0 ? 1 : 0; }

// The byte sent is the reverse of the argument: 0 for kinematic, 1 for anything else. The result
// is 0 in all cases, so callers cannot learn of a refusal from it.
int CTrimbleReceiver::SetDynamics(int kinematic, int apply)
{
    if (apply == 1) {
        const unsigned char record[3] = { 10, 1, static_cast<unsigned char>(kinematic == 1 ? 0 : 1) };
        SendApplicationFile(record, sizeof record);
    }
    return 0;
}

int CTrimbleReceiver::PowerOff()
{
    const unsigned char data = 0;
    return SendPacket(0x5A, &data, 1, false) == 0 ? 1 : 0;
}

int CTrimbleReceiver::QueryMemory() { return SendPacket(0x4A, nullptr, 0, false) == 0 ? 1 : 0; }

int CTrimbleReceiver::QueryFileList()
{
    const unsigned char data[2] = { 0x01, 0x00 };
    return SendPacket(0x9C, data, sizeof data, false) == 0 ? 1 : 0;
}

// Asks for a new listing first. When that fails the buffer is not written, so the caller must
// check the result before using it.
int CTrimbleReceiver::QueryLogFileName(char* buffer)
{
    int result = QueryFileList();
    if (result == 1)
        CopyCurrentFileName(buffer);
    return result;
}

// The name argument is not used: the last eight bytes go out as blanks. The interval has sixteen
// bits, so 65535 is the largest that can be expressed.
int CTrimbleReceiver::StartLogging(const char*, int intervalMs)
{
    unsigned char data[33] = {};
    data[0] = 0x06;
    data[1] = 0x01;
    data[4] = static_cast<unsigned char>(ActiveTolerance(ProfileStore->GetProfile()).SVMask);
    Put16(data + 5, static_cast<unsigned>(intervalMs) & 0xFFFF);
    data[23] = 0x01;
    memset(data + 25, ' ', 8);
    int result = SendPacket(0x4C, data, sizeof data, false);
    // The wait comes after a refusal as well; the result is only looked at afterwards.
    DevicePause(2000);
    return result == 0 ? 1 : 0;
}

int CTrimbleReceiver::StopLogging()
{
    const unsigned char data = 0;
    return SendPacket(0x4D, &data, 1, false) == 0 ? 1 : 0;
}

// Only action 1 sends anything; any other returns 0. The record is sent even if the packet before
// it failed, and the dynamics setting that follows does not count in the result.
int CTrimbleReceiver::MarkOccupation(int action, const char* pointId, const char* text)
{
    if (action != 1)
        return 0;
    unsigned char record[87];
    BuildOccupation(pointId, text, record);
    int failures = SendPacket(0x01, nullptr, 0, false) != 0;
    failures += SendPacket(0x03, record, sizeof record, false) != 0;
    SetDynamics(1, 1);
    return failures == 0 ? 1 : 0;
}

// "*" deletes what the last published listing holds and does not ask for a new one; an empty list
// gives 1. Any other name must have exactly 12 characters.
int CTrimbleReceiver::DeleteFiles(const char* fileName, int)
{
    if (fileName != nullptr && strcmp(fileName, "*") == 0) {
        // The list as last published, read under the data lock: the
        // parser may be rewriting the working one.
        CGnssData copy;
        if (GetPublishedData(copy) != 1)
            return 0;
        CGnssFileList* files = copy.GetFileList();
        int failures = 0;
        for (int i = 0; i < files->GetCount(); ++i) {
            // The receiver gets 12 bytes per name: a shorter one is filled up with zeros, a longer
            // one is cut. A refused file does not stop the rest.
            unsigned char name[12] = {};
            const CString& text = files->GetAt(i)->Name;
            memcpy(name, static_cast<const char*>(text), text.GetLength() < 12 ? text.GetLength() : 12);
            failures += SendPacket(0xA0, name, sizeof name, false) != 0;
        }
        return failures == 0 ? 1 : 0;
    }
    if (fileName == nullptr || strlen(fileName) != 12)
        return 0;
    return SendPacket(0xA0, reinterpret_cast<const unsigned char*>(fileName), 12, false) == 0 ? 1 : 0;
}

// Works from the outside in: output off, old link off, port line, radio, then the rover's input
// (mode 1) or the station and its messages (mode 2). Later steps are sent even when an earlier one
// was refused; the refusals are only added up.
int CTrimbleReceiver::ConfigureLink(int mode, int, double latitude, double longitude, double height, int referenceId)
{
    const GnssProfile& profile = ProfileStore->GetProfile();
    Port->SetInactivityCheck(0);
    StopOutput();
    // Called before the count starts, so a refusal here does not fail the set-up.
    DisconnectLink();
    // Every answer counts: a set-up the receiver refused is not a link.
    int failures = 0;
    if (profile.CorrectionMode != 1) {
        const unsigned char line[8] = { 2, 6, static_cast<unsigned char>(profile.CorrectionPort),
            static_cast<unsigned char>(BaudCode(profile.CorrectionBaud)),
            static_cast<unsigned char>(profile.CorrectionParity),
            static_cast<unsigned char>(profile.CorrectionFlow == 2 ? 1 : 0), 0, 0x72 };
        failures += SendApplicationFile(line, sizeof line) != 0;
        if (profile.CorrectionMode == 4 && profile.RadioModel == 1024) {
            // The channel command stands between two 0x84 packets and must stay there. The first
            // names the correction port and the receiver port, each plus 0x81, so port 1 is sent
            // as 0x82.
            const unsigned char ports[2] = { static_cast<unsigned char>(profile.CorrectionPort + 0x81),
                static_cast<unsigned char>(ReceiverPort.load() + 0x81) };
            const unsigned char channel[2] = { 0x0E, static_cast<unsigned char>(profile.RadioChannel) };
            const unsigned char done[2] = { 0x04, 0x04 };
            failures += SendPacket(0x84, ports, sizeof ports, false) != 0;
            failures += SendPacket(0x77, channel, sizeof channel, false) != 0;
            failures += SendPacket(0x84, done, sizeof done, false) != 0;
        }
        if (mode == 1) {
            const int reference = ActiveTolerance(profile).RefID;
            unsigned char input[8] = { 16, 6, 0x00, 0x01, 0x86, 0xA0, 0, 0 }; // 100000
            // Reference 0 is sent as all ones, here and in the filter record. Otherwise this
            // record takes sixteen bits and the filter the low byte: 300 gives 01 2C here and 2C
            // there.
            Put16(input + 6, reference == 0 ? 0xFFFF : static_cast<unsigned>(reference) & 0xFFFF);
            const unsigned char filter[5] = { 25, 3, static_cast<unsigned char>(reference == 0 ? 0xFF : reference & 0xFF), 0,
                0 };
            failures += SendApplicationFile(input, sizeof input) != 0;
            failures += SendApplicationFile(filter, sizeof filter) != 0;
        } else if (mode == 2) {
            unsigned char station[39] = { 3, 37 };
            // The buffer limits the number to eight characters, which fill bytes 4 to 11 and end
            // right before the latitude at 12. Unused bytes stay zero.
            char id[9];
            snprintf(id, sizeof id, "%d", referenceId);
            memcpy(station + 4, id, strlen(id));
            // Angles go out in radians, 45 degrees as about 0.7854. The antenna height is added to
            // the height, the reverse of what the parser does with received positions.
            PutDouble(station + 12, latitude * kPi / 180.0);
            PutDouble(station + 20, longitude * kPi / 180.0);
            PutDouble(station + 28, height + ProfileStore->GetAntennaHeight(1));
            // The number in these last three bytes comes from the profile; the referenceId
            // argument is used only for the text above.
            Put16(station + 36, static_cast<unsigned>(profile.ReferenceID) & 0xFFFF);
            station[38] = static_cast<unsigned char>(profile.ReferenceID & 0xFF);
            failures += SendApplicationFile(station, sizeof station) != 0;
            DevicePause(2000);
            unsigned char output[10] = { 7, 8, 0, static_cast<unsigned char>(profile.CorrectionPort), 3, 0, 0, 0, 0, 0 };
            bool known = true;
            // Bytes 2 and 6 choose the message. For type 7 the version gives 0x12 for 6, 0x13 for
            // 7 and 0x11 otherwise. A type without a case sends no output record and adds no
            // failure.
            switch (profile.CorrectionType) {
            case 7:
                output[2] = 3;
                output[6] = static_cast<unsigned char>(0x10
                    + (profile.CorrectionRTCMVersion == 6       ? 2
                            : profile.CorrectionRTCMVersion == 7 ? 3
                                                                 : 1));
                break;
            case 11:
                output[2] = 2;
                output[6] = 2;
                break;
            case 12:
                output[2] = 2;
                output[6] = 0;
                break;
            default:
                known = false;
                break;
            }
            if (known)
                failures += SendApplicationFile(output, sizeof output) != 0;
        }
    }
    DevicePause(2000);
    // Restarts the output stopped at the top, whatever the steps before it gave; its own result is
    // not counted.
    StartOutput();
    Port->SetInactivityCheck(1);
    LinkConfigured = 1;
    return failures == 0 ? 1 : 0;
}

// Switches off both message kinds ConfigureLink can start, 3 and 2 in the third byte, without
// knowing which was running. Byte 4 is 0 here where ConfigureLink sends 3. The port is read from
// the profile at the time of the call.
int CTrimbleReceiver::DisconnectLink()
{
    const int port = ProfileStore->GetProfile().CorrectionPort;
    const unsigned char rtcm[10] = { 7, 8, 3, static_cast<unsigned char>(port), 0, 0, 3, 0, 0, 0 };
    const unsigned char cmr[10] = { 7, 8, 2, static_cast<unsigned char>(port), 0, 0, 0, 0, 0, 0 };
    int failures = SendApplicationFile(rtcm, sizeof rtcm) != 0;
    failures += SendApplicationFile(cmr, sizeof cmr) != 0;
    LinkConfigured = 0;
    return failures == 0 ? 1 : 0;
}
