// A make's driver with the test in the sender's place: the test sets the
// command waiting for its reply and hands lines to the parser as the
// monitor thread does, without a port.
#pragma once

#include "gnss/CGnssData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

// A line of random bytes (any byte, up to 300 of them), the next of a
// fixed sequence.
inline std::string RandomLine(unsigned& seed)
{
    seed = seed * 1103515245u + 12345u;
    const int n = static_cast<int>((seed >> 16) % 300);
    std::string line;
    for (int k = 0; k < n; ++k) {
        seed = seed * 1103515245u + 12345u;
        line += static_cast<char>((seed >> 16) & 0xFF);
    }
    return line;
}

template <class Driver>
class DriverProbe : public Driver {
public:
    using Driver::Driver;
    // The monitor thread, which calls the driver's virtual parser, ends
    // before any part of the probe goes.
    ~DriverProbe() override { this->StopMonitor(); }
    // As a job does before it runs.
    void ClearErrorText() { this->ErrorText.Empty(); }
    void SetPending(const char* command)
    {
        std::lock_guard<std::mutex> lock(this->LastCommandLock);
        snprintf(this->LastCommand, sizeof this->LastCommand, "%s", command);
    }
    // The command waiting for its reply; empty when none waits.
    std::string Pending()
    {
        std::lock_guard<std::mutex> lock(this->LastCommandLock);
        return std::string(this->LastCommand);
    }
    // True while the command waiting for its reply begins with `prefix`.
    bool PendingStartsWith(const std::string& prefix) { return Pending().compare(0, prefix.size(), prefix) == 0; }
    // The parser alone: the reply state stays as it is.
    int Parse(const std::string& line) { return this->ParseMessage(line.data(), static_cast<int>(line.size())); }
    // No reply yet, then the parser.
    int Feed(const std::string& line)
    {
        this->SetReplyState(2);
        return this->ParseMessage(line.c_str(), static_cast<int>(line.size()));
    }
    // The published record.
    std::unique_ptr<CGnssData> Data()
    {
        auto data = std::make_unique<CGnssData>();
        EXPECT_EQ(this->GetPublishedData(*data), 1);
        return data;
    }
    CGnssData& Record() { return this->Working; }
};
