// Helpers of the NovAtel tests: ASCII logs with their CRC-32, and the
// driver fed line by line.
#pragma once

#include "DriverProbe.h"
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

using Oem4Probe = DriverProbe<CNovatelOem4Receiver>;

} // namespace novateltest
