// Lines from a receiver through the NMEA make's parser (the field splitter,
// the checksum, GGA/VTG/RMC/ZDA and the GSV/GSA reader): the input is split
// at line ends into messages as the port hands them over. Nothing may read
// or write outside a buffer, a checksummed line must fit its buffer, and a
// published position must be a number.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(nmea_fuzz)(const uint8_t* data, size_t size)
{
    static CGnssProfileStore store;
    CNmeaReceiver receiver(&store);
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        receiver.ParseMessage(line.c_str(), static_cast<int>(line.size()));
        CheckNmeaChecksum(line.c_str());
        CountFields(line.c_str());
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%s", line.c_str());
        AppendNmeaChecksum(buffer, sizeof buffer);
        if (strnlen(buffer, sizeof buffer) >= sizeof buffer)
            std::abort();
        start = end + 1;
    }
    CGnssData published;
    receiver.GetPublishedData(published);
    const CGnssSolution* s = published.GetSolution();
    if (std::isnan(s->Latitude) || std::isnan(s->Longitude))
        std::abort();
    return 0;
}
