// A Trimble receiver for the tests: the big-endian fields, packets and GSOF
// output pages it sends, and the answers of a receiver on a scripted port
// (its identification naming the port the data collector is on, an ACK to
// every application file).
#pragma once

#include "gnss/CTrimbleReceiver.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trimbletest {

using Bytes = std::vector<unsigned char>;

inline void Be(Bytes& b, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void BeDouble(Bytes& b, double v)
{
    uint64_t bits;
    memcpy(&bits, &v, 8);
    Be(b, bits, 8);
}

inline void BeFloat(Bytes& b, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    Be(b, bits, 4);
}

inline Bytes Packet(int type, const Bytes& data)
{
    return CTrimbleReceiver::BuildPacket(type, data.data(), data.size(), false);
}

inline std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// One output page: transmission, page, last page, then the records.
inline Bytes Page(int page, int last, const Bytes& records)
{
    Bytes data = { 1, static_cast<unsigned char>(page), static_cast<unsigned char>(last) };
    data.insert(data.end(), records.begin(), records.end());
    return Packet(0x40, data);
}

inline Bytes PositionRecord(double latitude, double longitude, double height)
{
    Bytes r = { 2, 24 };
    BeDouble(r, latitude * M_PI / 180.0);
    BeDouble(r, longitude * M_PI / 180.0);
    BeDouble(r, height);
    return r;
}

// The GSOF time record of 13 Nov 2008, 00:00:00.5 GPS time.
inline Bytes TimeRecord()
{
    Bytes time = { 1, 10 };
    Be(time, 345600500, 4);
    Be(time, 1505, 2);
    time.insert(time.end(), { 14, 1, 7, 0 });
    return time;
}

// A receiver whose data collector is on its port `receiverPort`: it names
// that port when identified and acknowledges every application file.
inline void AnswerAsAReceiver(FakeSerialDevice& fake, int receiverPort)
{
    const Bytes identity = { 'x', ',', 'y', ',', 'z', ',', static_cast<unsigned char>('0' + receiverPort) };
    fake.Answer(std::string("\x02\x00\x6f\x00\x6f\x03", 6), Str(Packet(0x6E, identity)));
    fake.Answer(std::string("\x02\x00\x64", 3), "\x06");
}

} // namespace trimbletest
