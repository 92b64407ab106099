// The Trimble receivers' replies: ACK and NAK bytes, reply packets
// (identification, status, time, position, memory, port, radio), the GSOF
// output pages and the file list pages. A packet whose length, checksum or
// ETX disagrees with its bytes is dropped; no field is read past the bytes
// received.
#include "gnss/CTrimbleReceiver.h"

#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/NumberText.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char kParserStx = 0x02;
constexpr unsigned char kParserEtx = 0x03;
constexpr unsigned char kAck = 0x06;

// Each byte is widened before the shift: a plain int would overflow for a first byte of 0x80 or
// more. 00 00 03 E8 gives 1000.
uint32_t Be32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8)
        | p[3];
}

unsigned Be16(const unsigned char* p) { return (static_cast<unsigned>(p[0]) << 8) | p[1]; }

// The counterpart of PutDouble. The bits are copied rather than cast, which also avoids reading a
// double from an unaligned address in the packet.
double BeDouble(const unsigned char* p)
{
    uint64_t bits = (static_cast<uint64_t>(Be32(p)) << 32) | Be32(p + 4);
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

float BeFloat(const unsigned char* p)
{
    uint32_t bits = Be32(p);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// The number at the start of a fixed-width text field.
double FieldNumber(const unsigned char* p, size_t width)
{
    // The fields follow each other without a zero between them, so the width must bound the
    // reading or digits of the next field would be taken in.
    return LeadingDouble(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), width));
}

// Ends at the first zero or at the full width; blanks that pad the field are kept.
CString FieldText(const unsigned char* p, size_t width)
{
    const char* text = reinterpret_cast<const char*>(p);
    return CString(text, static_cast<int>(strnlen(text, width)));
}

} // namespace

// Checks the frame, then writes the fields into Working by packet type. The result is 1 for an ACK
// or NAK, an answer or a position, and 0 for a dropped packet, an output page, a listing that
// still continues or an unknown type.
int CTrimbleReceiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr || length <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message);
    if (bytes[0] != kParserStx) {
        // A lone ACK or NAK: its second byte is the terminating zero, so
        // no correction data is flagged.
        Working.GetLink()->DataAge = 99.0;
        // Only the first byte is judged: whatever is neither STX nor ACK counts as a refusal.
        ReplyState = bytes[0] == kAck ? 0 : 1;
        return 1;
    }
    // STX, status, type, length, data, checksum, ETX: all must agree.
    if (length < 6)
        return 0;
    const size_t n = bytes[3];
    if (static_cast<size_t>(length) != n + 6 || bytes[n + 5] != kParserEtx)
        return 0;
    // Status through the last data byte, modulo 256, the span BuildPacket sums. For n = 0 that is
    // bytes 1 to 3, with the checksum at 4.
    unsigned sum = 0;
    for (size_t i = 1; i < n + 4; ++i)
        sum += bytes[i];
    if ((sum & 0xFF) != bytes[n + 4])
        return 0;

    // Bit 6 of the status byte is the only source of the data age here, so it takes just two
    // values, and each valid packet sets it anew.
    Working.GetLink()->DataAge = (bytes[1] & 0x40) ? 0.0 : 99.0;
    const size_t size = n + 4; // the bytes before the checksum
    // Offsets count from STX, so the data begins at 4. Testing the last field of a packet covers
    // those before it: has(30, 5) needs 31 data bytes.
    auto has = [size](size_t offset, size_t width) { return offset + width <= size; };
    auto answer = [this] {
        Publish(0, 1);
        return 1;
    };
    switch (bytes[2]) {
    case 0x07: {
        if (!has(30, 5))
            return 0;
        CGnssStatus* status = Working.GetStatus();
        status->Sensor[0] = FieldText(bytes + 4, 8);
        status->Sensor[1] = FieldText(bytes + 12, 8);
        // The three numbers are sent in hundredths: a field of "00482" becomes 4.82.
        for (int i = 0; i < 3; ++i)
            status->Sensor[2 + i] = FixedText(FieldNumber(bytes + 20 + 5 * i, 5) / 100.0, 2);
        return answer();
    }
    case 0x09: {
        if (!has(11, 3))
            return 0;
        Working.GetSatList()->SatellitesUsed = static_cast<int>(FieldNumber(bytes + 6, 2));
        Working.GetStatus()->Power[0].Format("%.0f%%", FieldNumber(bytes + 11, 3));
        return answer();
    }
    case 0x15: {
        if (!has(11, 4))
            return 0;
        GpsTimeToDate(Working.GetSolution()->Time, static_cast<int>(FieldNumber(bytes + 11, 4)), FieldNumber(bytes + 4, 7));
        return answer();
    }
    case 0x31: {
        if (!has(25, 8))
            return 0;
        CGnssSolution* solution = Working.GetSolution();
        // SetAntenna tells the receiver a height of 0, so the antenna height is taken off here;
        // HeightReduced marks that as done.
        const double antenna = ProfileStore ? ProfileStore->GetAntennaHeight(1) : 0.0;
        solution->Latitude = BeDouble(bytes + 9);
        solution->Longitude = BeDouble(bytes + 17);
        solution->Height = BeDouble(bytes + 25) - antenna;
        solution->AntennaHeight = antenna;
        solution->HeightReduced = 1;
        Publish(1, 1);
        return 1;
    }
    // Output pages come unasked and answer no command, so the result is 0 even when a page
    // completes a position.
    case 0x40:
        ParseOutputPage(bytes, n);
        return 0;
    case 0x4B: {
        if (!has(35, 1))
            return 0;
        CGnssFileList* files = Working.GetFileList();
        files->MemoryTotal = static_cast<int>(Be16(bytes + 33));
        // The byte is the percentage in use: a total of 8000 with 25 leaves 6000 free. Fractions
        // are cut off.
        files->MemoryFree = static_cast<int>(files->MemoryTotal * (1.0 - bytes[35] / 100.0));
        return answer();
    }
    case 0x6E: {
        // The length byte allows at most 255 data bytes, so the closing zero always fits.
        char text[256];
        memcpy(text, bytes + 4, n);
        text[n] = 0;
        int port = 0;
        if (GetFieldInt(text, 4, port)) {
            // Output records built from now on carry this port. If the field holds no number, the
            // former port stays and the reply counts as refused.
            ReceiverPort = port;
            ReplyState = 0;
        } else {
            ReplyState = 1;
        }
        return 1;
    }
    case 0x77:
        ReplyState = 0;
        return 1;
    case 0x9D:
        return ParseFilePage(bytes, n);
    default:
        ReplyState = 1;
        return 0;
    }
}

// Joins the pages of one transmission in the order they arrive, since a record may be split
// between two. The data starts with three bytes that are not records; page and last page number
// are the second and third, so 0 of 0 is a transmission in one page.
void CTrimbleReceiver::ParseOutputPage(const unsigned char* packet, size_t dataLength)
{
    if (dataLength < 3)
        return;
    const int page = packet[5];
    const int lastPage = packet[6];
    const size_t count = dataLength - 3;
    // A transmission that would overrun the buffer is dropped whole.
    if (ReassemblyFill + count > static_cast<size_t>(kReassemblySize)) {
        // With 1900 bytes collected, a page of 200 would pass the 2000. The flag also keeps out
        // later, smaller pages, which would otherwise be joined on after a gap.
        ReassemblyOverrun = true;
    } else if (!ReassemblyOverrun) {
        memcpy(Reassembly + ReassemblyFill, packet + 7, count);
        ReassemblyFill += static_cast<int>(count);
    }
    if (page != lastPage)
        return;
    if (!ReassemblyOverrun)
        ParseGsof(Reassembly, static_cast<size_t>(ReassemblyFill));
    // Done for dropped transmissions too, so that the next one starts from an empty buffer.
    ReassemblyFill = 0;
    ReassemblyOverrun = false;
}

// Walks records of type, length and data, with offsets counted from the type byte. A length of 10
// puts the next record 12 bytes on, so unknown types are stepped over and the loop always
// advances. A record too short for its fields leaves the former values in Working.
void CTrimbleReceiver::ParseGsof(const unsigned char* records, size_t length)
{
    CGnssSolution* solution = Working.GetSolution();
    CGnssSatList* sats = Working.GetSatList();
    const double antenna = ProfileStore ? ProfileStore->GetAntennaHeight(1) : 0.0;
    // The notice goes once the whole transmission is read: the records
    // after the position (DOPs, sigmas, satellites) are of the same epoch.
    bool position = false;
    size_t at = 0;
    while (at + 2 <= length) {
        const unsigned char* r = records + at;
        const size_t size = 2 + static_cast<size_t>(r[1]);
        // A record that runs past the collected bytes ends the reading.
        if (at + size > length)
            break;
        auto has = [size](size_t offset, size_t width) { return offset + width <= size; };
        switch (r[0]) {
        case 1:
            if (has(10, 1)) {
                // The time comes in milliseconds, and the integer division drops the fraction:
                // 123456789 becomes 123456.
                GpsTimeToDate(solution->Time, static_cast<int>(Be16(r + 6)), Be32(r + 2) / 1000);
                sats->SatellitesUsed = r[8];
                if (r[9] & 1) {
                    const int kind = r[10] & 7;
                    // The low three bits choose the type: 1, 3 and 7 have their own and the rest
                    // give 8. The Topcon driver treats 2048 and 32768 as RTK. Without bit 0 of the
                    // byte before, there is no solution and the satellite count just stored is
                    // cleared again.
                    solution->Type = kind == 1 ? 32 : kind == 3 ? 2048 : kind == 7 ? 32768 : 8;
                } else {
                    solution->Type = 2;
                    sats->SatellitesUsed = 0;
                }
            }
            break;
        case 2:
            if (has(18, 8)) {
                // Radians to degrees, the factor being 180 divided by pi: 0.7854 becomes about 45.
                solution->Latitude = BeDouble(r + 2) * 57.295779513082195;
                solution->Longitude = BeDouble(r + 10) * 57.295779513082195;
                solution->Height = BeDouble(r + 18) - antenna;
                solution->AntennaHeight = antenna;
                solution->HeightReduced = 1;
                position = true;
            }
            break;
        case 6:
            if (has(18, 8))
                for (int i = 0; i < 3; ++i)
                    solution->Baseline[i] = BeDouble(r + 2 + 8 * i);
            break;
        case 8:
            if (has(7, 4)) {
                solution->Speed = BeFloat(r + 3);
                solution->Course = BeFloat(r + 7) * 180.0 / 3.1415926535898;
            }
            break;
        case 9:
            if (has(10, 4)) {
                sats->Pdop = BeFloat(r + 2);
                sats->Hdop = BeFloat(r + 6);
                sats->Vdop = BeFloat(r + 10);
            }
            break;
        case 11:
            if (has(26, 4)) {
                const double xx = BeFloat(r + 6), xy = BeFloat(r + 10), xz = BeFloat(r + 14);
                const double yy = BeFloat(r + 18), yz = BeFloat(r + 22), zz = BeFloat(r + 26);
                // Six values are sent for a symmetric matrix, so the three outside the diagonal
                // are each written twice to fill all nine places.
                const double matrix[9] = { xx, xy, xz, xy, yy, yz, xz, yz, zz };
                memcpy(solution->VectorMatrix, matrix, sizeof matrix);
            }
            break;
        case 12:
            if (has(18, 4)) {
                solution->SigmaLatitude = BeFloat(r + 6);
                solution->SigmaLongitude = BeFloat(r + 10);
                // The four bytes at 14 lie between the longitude and height values and are not
                // used.
                solution->SigmaHeight = BeFloat(r + 18);
            }
            break;
        case 14:
            if (has(2, 1)) {
                const size_t count = r[2];
                sats->ClearEntries();
                // The count is not relied on alone: a record of 43 bytes that claims 12 satellites
                // yields five, because 3 + 8 * 5 is 43.
                for (size_t i = 0; i < count && has(3 + 8 * i, 8); ++i) {
                    const unsigned char* s = r + 3 + 8 * i;
                    CGnssSatellite satellite;
                    satellite.Prn = s[0];
                    satellite.Used = (s[1] & 0x40) ? 1 : 0;
                    // Elevation and azimuth are signed, so 0xFB is -5 and not 251. The signal
                    // strength comes in quarters: 180 is 45.0.
                    satellite.Elevation = static_cast<signed char>(s[3]);
                    satellite.Azimuth = static_cast<int16_t>(Be16(s + 4));
                    satellite.Snr = s[6] / 4.0;
                    sats->Add(satellite);
                }
            }
            break;
        default:
            break;
        }
        at += size;
    }
    if (position)
        Publish(1, 1);
}

// Reads one page of a listing; FileListOpen carries the state from page to page. The notice and
// the result 1 come only with the last page.
int CTrimbleReceiver::ParseFilePage(const unsigned char* packet, size_t dataLength)
{
    if (dataLength < 1)
        return 0;
    const int pageByte = packet[4];
    CGnssFileList* files = Working.GetFileList();
    // A listing spans the pages up to the one without bit 7: the first
    // page starts the list afresh, the others add to it.
    if (!FileListOpen) {
        files->Clear();
        FileListOpen = true;
    }
    // One byte precedes the entries of 31 bytes each, so 63 data bytes hold two. Bytes left over
    // at the end are ignored.
    const size_t entries = (dataLength - 1) / 31;
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* e = packet + 5 + 31 * i;
        const char* name = reinterpret_cast<const char*>(e + 1);
        // A 'D' as tenth or twelfth character keeps the file out of the list, and so out of reach
        // of DeleteFiles with "*".
        if (name[9] == 'D' || name[11] == 'D')
            continue;
        CGnssFile file;
        file.Name = CString(name, static_cast<int>(strnlen(name, 12)));
        // The division rounds down, so a file below 1000 bytes shows as 0.
        file.SizeKb = static_cast<int>(Be32(e + 15) / 1000);
        // The week is passed as 0 because the seconds alone carry the whole date.
        GpsTimeToDate(file.Time, 0, Be32(e + 19));
        file.Current = e[0] == 1 ? 1 : 0;
        files->Add(file);
    }
    if (pageByte & 0x80)
        return 0;
    FileListOpen = false;
    Publish(0, 1);
    return 1;
}
