// Helpers of the tests that drive a whole receiver driver against a fake on
// a pseudo-terminal: the profile pointed at the fake, the published record
// awaited, and the cable pulled when the receiver has heard a command.
#pragma once

#include "gnss/CGnssData.h"
#include "gnss/CGnssReceiver.h"
#include "SerialPortTestSupport.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace serialtest {

// A rover profile whose port is `fake` at `baud`; the fake answers only at
// that rate, so a connection at any other fails.
inline void PointProfileAt(CGnssProfileStore& store, FakeSerialDevice& fake, int baud)
{
    const int number = NextPortNumber();
    fake.RegisterAs(number);
    fake.SetLineSpeed(baud);
    GnssProfile& p = store.GetProfile();
    p.GNSSMode = kGnssRover;
    p.Port = number;
    p.Baud = baud;
}

// The link's server: the NTRIP caster (mobile mode 8) or the GPRS server
// (any other mode) at `address` and `port`.
inline void SetLinkServer(GnssProfile& p, int mobileMode, const char* address, const char* port)
{
    p.MobileMode = mobileMode;
    char* addressField = mobileMode == 8 ? p.NTRIPIPAddress : p.GPRSIPAddress;
    char* portField = mobileMode == 8 ? p.NTRIPPort : p.GPRSPort;
    snprintf(addressField, sizeof p.NTRIPIPAddress, "%s", address);
    snprintf(portField, sizeof p.NTRIPPort, "%s", port);
}

// The driver's monitor started and its port opened on `fake` (under a new
// number) at `baud` with the make's framing mode; false when either failed.
inline bool OpenDriverOn(CGnssReceiver& receiver, CGPSSerial& port, FakeSerialDevice& fake, int baud, int framing)
{
    receiver.SetPort(&port);
    if (!receiver.StartMonitor())
        return false;
    const int number = NextPortNumber();
    fake.RegisterAs(number);
    if (port.Open(receiver.GetMonitorThreadId(), number, baud, 8, 1, 0, 0, 0, 0) != 1)
        return false;
    port.SetFramingMode(framing);
    return true;
}

// The CR LF lines of what a device received, in order; with
// `dropChecksum` each is cut at its last "*".
inline std::vector<std::string> ReceivedLines(const std::string& received, bool dropChecksum = false)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = received.find("\r\n", from)) != std::string::npos; from = at + 2) {
        std::string line = received.substr(from, at - from);
        const size_t star = dropChecksum ? line.rfind('*') : std::string::npos;
        lines.push_back(star == std::string::npos ? line : line.substr(0, star));
    }
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Waits (real time) until the driver's published record passes `test`.
inline bool WaitForPublished(
    CGnssReceiver& receiver, const std::function<bool(CGnssData&)>& test, int timeoutMs = 8000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    CGnssData data;
    while (std::chrono::steady_clock::now() < end) {
        if (receiver.GetPublishedData(data) == 1 && test(data))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Moves `clock` on 10 ms each real millisecond until `done` holds (false
// after `timeoutMs` of real time): the periods of the polls pass ten times
// as fast, while each step stays far shorter than an exchange's time-out,
// so that an answer still ends its wait.
inline bool MoveClockUntil(ManualClock& clock, const std::function<bool()>& done, int timeoutMs = 8000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pulls the cable as soon as the device has received `command`; joined by
// its destructor.
class HangUpOn {
public:
    HangUpOn(FakeSerialDevice& fake, std::string command)
        : m_thread([&fake, command] {
            if (fake.WaitForReceived(command, 20000))
                fake.HangUp();
        })
    {
    }
    ~HangUpOn() { m_thread.join(); }
    HangUpOn(const HangUpOn&) = delete;
    HangUpOn& operator=(const HangUpOn&) = delete;

private:
    std::thread m_thread;
};

} // namespace serialtest

namespace serialtest {

// Bytes of any value, the same for the same seed.
inline std::string RandomBytes(size_t count, unsigned seed)
{
    std::string bytes(count, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Sends `bytes` in pieces cut at `cuts` (offsets), a little apart, as a
// receiver whose reply is split by its own buffers.
inline void SendInPieces(FakeSerialDevice& fake, const std::string& bytes, std::initializer_list<size_t> cuts)
{
    size_t from = 0;
    for (size_t cut : cuts) {
        if (cut <= from || cut >= bytes.size())
            continue;
        fake.Send(bytes.substr(from, cut - from));
        fake.WaitUntilTaken(2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        from = cut;
    }
    fake.Send(bytes.substr(from));
}

} // namespace serialtest
