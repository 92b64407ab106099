// Helpers of the instrument tests: an application, a temporary application
// folder, and an instrument whose profile points at a scripted device.
#pragma once

#include "gnss/tests/QuickPortSettle.h"
#include "totalstation/tests/LevelDialogOnConnect.h"
#include "platform/base/PathUtil.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"
#include "platform/win/UiDriver.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2LevelDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace t2test {

// The fake instrument needs no time to wake, lock on or reset its radio:
// the instrument's own pauses are off in the instrument tests (a test of a
// pause switches them on).
inline const bool kDevicePausesOff = [] {
    CT2Instrument::SetDevicePauses(0);
    return true;
}();

// Another thread holding the tracked copy ("MutexForTrackData") from
// construction until destruction, past every parser's wait.
class TrackedCopyHeld {
public:
    TrackedCopyHeld()
        : m_track(NamedMutex::Open("MutexForTrackData"))
        , m_holder([this] {
            m_track->Lock(kWaitForever);
            m_held = true;
            while (!m_release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_track->Unlock();
        })
    {
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TrackedCopyHeld()
    {
        m_release = true;
        m_holder.join();
    }
    TrackedCopyHeld(const TrackedCopyHeld&) = delete;
    TrackedCopyHeld& operator=(const TrackedCopyHeld&) = delete;

private:
    std::shared_ptr<NamedMutex> m_track;
    std::atomic<bool> m_held { false };
    std::atomic<bool> m_release { false };
    std::thread m_holder;
};

// A port number of its own for each fake.
inline int NextPortNumber()
{
    static int next = 60;
    return ++next;
}

inline int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Waits (real time) until `fake` has received `part` `count` times.
inline bool WaitForCount(const FakeSerialDevice& fake, const std::string& part, int count, int timeoutMs = 3000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (CountOf(fake.Received(), part) < count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits (real time) until `condition` holds.
template <class F>
bool WaitUntil(F condition, int timeoutMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/kw_t2_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::string command = "rm -rf '" + m_path + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Points the current profile's instrument port at `fake` and selects `code`.
// The transaction id of the last GeoCOM request of procedure `rpc` in
// `sent` ("" when none).
inline std::string LastTransaction(const std::string& sent, const std::string& rpc)
{
    const std::string head = "%R1Q," + rpc + ",";
    const size_t at = sent.rfind(head);
    if (at == std::string::npos)
        return {};
    const size_t from = at + head.size();
    const size_t colon = sent.find(':', from);
    return colon == std::string::npos ? std::string() : sent.substr(from, colon - from);
}

// A GeoCOM instrument echoes the transaction id of the request it answers:
// a scripted reply written with the procedure number in its place
// ("%R1P,0,2108:...") gets the id of the last request of that procedure;
// no value while that request has not come whole.
inline std::optional<std::string> ShapeGeoComReply(const std::string& received, const std::string& reply)
{
    const std::string head = "%R1P,0,";
    if (reply.compare(0, head.size(), head) != 0)
        return reply;
    const size_t colon = reply.find(':', head.size());
    if (colon == std::string::npos)
        return reply;
    const std::string rpc = reply.substr(head.size(), colon - head.size());
    const size_t request = received.rfind("%R1Q," + rpc + ",");
    if (request != std::string::npos && received.find('\n', request) == std::string::npos)
        return std::nullopt;
    const std::string id = LastTransaction(received, rpc);
    return id.empty() ? reply : head + id + reply.substr(colon);
}

inline std::string EchoGeoComTransaction(const std::string& received, const std::string& reply)
{
    return ShapeGeoComReply(received, reply).value_or(reply);
}

// What the program sent to a GeoCOM instrument with every request's
// transaction id written as its procedure number, as the model table
// writes the requests.
inline std::string GeoComAsTabled(const std::string& sent)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t request = sent.find("%R1Q,", at);
        if (request == std::string::npos)
            break;
        const size_t rpcFrom = request + 5;
        const size_t comma = sent.find(',', rpcFrom);
        const size_t colon = sent.find(':', rpcFrom);
        if (comma == std::string::npos || colon == std::string::npos || comma > colon) {
            out += sent.substr(at, rpcFrom - at);
            at = rpcFrom;
            continue;
        }
        out += sent.substr(at, comma + 1 - at) + sent.substr(rpcFrom, comma - rpcFrom);
        at = colon;
    }
    return out + sent.substr(at);
}

inline bool IsGeoComCode(uint32_t code) { return code == 0x10001 || code == 0x10010; }

inline void AimAt(CT2Instrument& instrument, FakeSerialDevice& fake, uint32_t code)
{
    if (IsGeoComCode(code))
        fake.SetReplyShaper(ShapeGeoComReply);
    int number = NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(instrument.SelectModel(code, 1), 1);
    T2PortSettings& port = instrument.GetCurrentProfile().Ports[0];
    port.port = number;
    port.baud = 9600;
    port.dataBits = 8;
    port.stopBits = 1;
    port.parity = 0;
    instrument.GetCurrentProfile().Ports[1].port = 0;
}

} // namespace t2test
