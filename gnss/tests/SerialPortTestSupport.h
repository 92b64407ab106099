// Helpers of the serial port tests: the test thread owns the ports, and
// waits for their messages in real time whatever clock the port follows.
#pragma once

#include "gnss/CGPSSerial.h"
#include "gnss/tests/QuickPortSettle.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "platform/sync/SyncEvent.h"
#include "platform/win/ThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace serialtest {

// The next message any port posted to this thread, read from `port`.
inline bool NextMessage(CGPSSerial& port, std::string* text, int timeoutMs = 5000, LPARAM* tag = nullptr)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[CGPSSerial::kSlotSize + 1];
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_REMOVE)) {
            int length = 0;
            if (port.ReadMessage(buffer, &length, static_cast<int>(msg.wParam))) {
                text->assign(buffer, static_cast<size_t>(length));
                if (tag)
                    *tag = msg.lParam;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// True when no message arrives for `ms` milliseconds of real time.
inline bool Quiet(CGPSSerial& port, int ms)
{
    std::string text;
    return !NextMessage(port, &text, ms);
}

// A port number of its own for each fake in a test program.
inline int NextPortNumber()
{
    static std::atomic<int> next { 40 };
    return ++next;
}

// The calling thread as the owner of a new port: notices that ports of
// earlier tests left in its queue (a reader runs ahead of its owner) are
// dropped, so that none is taken for one of the new port.
inline DWORD FreshOwner()
{
    EnsureThreadQueue();
    DrainThreadMessages(CGPSSerial::MessageId());
    return GetCurrentThreadId();
}

// Opens `port` on `fake` for the calling thread (byte reader unless told).
inline int OpenOn(CGPSSerial& port, FakeSerialDevice& fake, int tag = 0, int readerKind = 0)
{
    const DWORD owner = FreshOwner();
    int number = NextPortNumber();
    fake.RegisterAs(number);
    return port.Open(owner, number, 9600, 8, 1, 0, readerKind, 0, tag);
}

// A trace file in a folder of this test's own, removed with it: test
// programs run side by side (CI's shards, other checkouts on the machine),
// and a trace file at a fixed place in the temporary folder is one they
// share, which one removes while another writes it.
class PrivateTraceFile {
public:
    explicit PrivateTraceFile(const char* name)
    {
        char pattern[] = "/tmp/kw_trace_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        if (made != nullptr)
            m_folder = made;
        m_path = m_folder + "/" + name;
    }
    ~PrivateTraceFile()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    PrivateTraceFile(const PrivateTraceFile&) = delete;
    PrivateTraceFile& operator=(const PrivateTraceFile&) = delete;
    const std::string& Path() const { return m_path; }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace serialtest
