// Messages from a receiver through the parsers of the Altus, Leica,
// Ashtech/Thales and Trimble makes. The first byte picks the make; the rest
// is split at line feeds into messages as the port hands them over. Binary
// frames (SBF blocks, Trimble packets) get their length, checksum and end
// byte put right, so that what lies inside them reaches the parser. Nothing
// may read or write outside a buffer.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "gnss/CAltusReceiver.h"
#include "gnss/CAshtechReceiver.h"
#include "gnss/CLeicaReceiver.h"
#include "gnss/CTrimbleReceiver.h"
#include "gnss/SbfBlock.h"
#include "gnssui/CGnssProfileStore.h"

#include <memory>
#include <string>

namespace {

// An SBF block whose length field and CRC agree with its bytes.
void RepairSbf(std::string& m)
{
    if (m.size() < 8 || m[0] != '$' || m[1] != '@' || m.size() > 65535)
        return;
    m[6] = static_cast<char>(m.size() & 0xFF);
    m[7] = static_cast<char>(m.size() >> 8);
    uint16_t crc = SbfCrc(reinterpret_cast<const unsigned char*>(m.data()) + 4, m.size() - 4);
    m[2] = static_cast<char>(crc & 0xFF);
    m[3] = static_cast<char>(crc >> 8);
}

// A Trimble packet whose length, checksum and ETX agree with its bytes.
void RepairPacket(std::string& m)
{
    if (m.size() < 6 || m[0] != 0x02 || m.size() > 261)
        return;
    const size_t n = m.size() - 6;
    m[3] = static_cast<char>(n);
    unsigned sum = 0;
    for (size_t i = 1; i < n + 4; ++i)
        sum += static_cast<unsigned char>(m[i]);
    m[n + 4] = static_cast<char>(sum & 0xFF);
    m[n + 5] = 0x03;
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(gnss_make_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static CGnssProfileStore store;
    std::unique_ptr<CGnssReceiver> receiver;
    const int make = data[0] % 4;
    switch (make) {
    case 0:
        receiver = std::make_unique<CAltusReceiver>(&store);
        break;
    case 1:
        receiver = std::make_unique<CLeicaReceiver>(&store, data[0] & 4, data[0] & 8);
        break;
    case 2:
        receiver = std::make_unique<CAshtechReceiver>(&store);
        break;
    default:
        receiver = std::make_unique<CTrimbleReceiver>(&store);
        break;
    }
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string message = text.substr(start, end - start);
        if (make == 0)
            RepairSbf(message);
        if (make == 3)
            RepairPacket(message);
        if (!message.empty() && message.size() <= 2000)
            receiver->ParseMessage(message.data(), static_cast<int>(message.size()));
        start = end + 1;
    }
    CGnssData published;
    receiver->GetPublishedData(published);
    return 0;
}
