// Helpers of the NovAtel tests: ASCII logs with their CRC-32, and a driver
// whose pending command the test sets, so that the parser can be fed line
// by line without a port.
#pragma once

#include "gnss/CNovatelOem4Receiver.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace novateltest {

// "#NAME,header;data" with "*crc32" appended.
inline std::string Log(const std::string& body)
{
    char crc[12];
    snprintf(crc, sizeof crc, "*%08x", NovatelCrc32(body.data() + 1, body.size() - 1));
    return body + crc;
}

// The driver with the test in the sender's place.
class Oem4Probe : public CNovatelOem4Receiver {
public:
    explicit Oem4Probe(CGnssProfileStore* store)
        : CNovatelOem4Receiver(store)
    {
    }
    void SetPending(const char* command)
    {
        std::lock_guard<std::mutex> lock(LastCommandLock);
        snprintf(LastCommand, sizeof LastCommand, "%s", command);
    }
    // As the monitor thread hands a line over: no reply yet, then the parser.
    int Feed(const std::string& line)
    {
        SetReplyState(2);
        return ParseMessage(line.c_str(), static_cast<int>(line.size()));
    }
    CGnssData& Record() { return Working; }
};

} // namespace novateltest
