// Lines from a receiver through the NovAtel OEM4/OEM5, NovAtel OEM3 and
// Hemisphere parsers. The first byte chooses the make, the command waiting
// for its reply, and whether NovAtel logs get their right CRC-32 appended
// (so that the log readers behind the check are reached); the rest is split
// at line ends as the port hands lines over. Nothing may read or write
// outside a buffer, and a published position and its DOPs must be numbers.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnssui/CGnssProfileStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

const char* const kNovatelPending[] = { "", "log versiona once\r\n", "sendhex com2 20 bb883311\r\n", "log gpgsv once\r\n",
    "log direnta once\r\n", "log prtka,once\r\n", "$JI\r\n", "$JOFF\r\n" };

template <class Driver>
class Fed : public Driver {
public:
    using Driver::Driver;
    void Pending(const char* command)
    {
        std::lock_guard<std::mutex> lock(this->LastCommandLock);
        snprintf(this->LastCommand, sizeof this->LastCommand, "%s", command);
    }
};

template <class Driver>
void Feed(const std::string& text, const char* pending, bool crc)
{
    static CGnssProfileStore store;
    Fed<Driver> receiver(&store);
    receiver.Pending(pending);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (crc && line.size() > 1 && line[0] == '#') {
            char tail[12];
            snprintf(tail, sizeof tail, "*%08x", NovatelCrc32(line.data() + 1, line.size() - 1));
            line += tail;
        }
        receiver.ParseMessage(line.c_str(), static_cast<int>(line.size()));
        start = end + 1;
    }
    CGnssData published;
    receiver.GetPublishedData(published);
    const CGnssSolution* s = published.GetSolution();
    const CGnssSatList* sats = published.GetSatList();
    if (std::isnan(s->Latitude) || std::isnan(s->Longitude) || std::isnan(s->Height) || std::isnan(sats->Vdop))
        std::abort();
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(novatel_hemisphere_fuzz)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* pending = kNovatelPending[(choice >> 2) & 7];
    const bool crc = (choice & 0x20) != 0;
    switch (choice & 3) {
    case 0:
    case 3:
        Feed<CNovatelOem4Receiver>(text, pending, crc);
        break;
    case 1:
        Feed<CNovatelOem3Receiver>(text, pending, crc);
        break;
    default:
        Feed<CHemisphereReceiver>(text, pending, crc);
        break;
    }
    return 0;
}
