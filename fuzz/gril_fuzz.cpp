// Lines from a Javad or Topcon receiver through the GRIL reply parser (the
// continuation of split replies, acknowledgements, positions, baselines,
// covariances, satellites, links, status, files, the internal radio, modem
// and network client states, the sourcetable): the first byte chooses the
// make, the rest is split at line ends as the port hands it over, with the
// poll commands pending in turn. Nothing may read or write outside a buffer,
// the split-reply buffer stays bounded, and a published position is a
// number.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "gnss/CGnssData.h"
#include "gnss/GrilReplyParser.h"
#include "gnss/RadioRecord.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Host : GrilHost {
    CGnssData data;
    RadioRecord radio {};
    const char* pending = kGrilPollPosition;
    int GrilSend(const char*, int, int) override { return 0; }
    CGnssData& GrilWorking() override { return data; }
    void GrilSetReplyState(int) override { }
    void GrilPublish(int) override { }
    bool GrilPendingIs(const char* command) override { return std::string(command) == pending; }
    double GrilAntennaHeight() override { return 1.5; }
    RadioRecord* GrilRadioRecord() override { return &radio; }
};

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(gril_fuzz)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    GrilReplyParser parser((data[0] & 1) != 0);
    Host host;
    InitRadioRecord(host.radio);
    const char* const polls[] = { kGrilPollPosition, kGrilPollBaseline, kGrilPollCovariance };
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t start = 0;
    int n = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        host.pending = polls[n++ % 3];
        parser.Parse(line.c_str(), static_cast<int>(line.size()), host);
        if (parser.ReplyBuffer.size() > 10000)
            std::abort();
        start = end + 1;
    }
    const CGnssSolution* s = host.data.GetSolution();
    if (std::isnan(s->Latitude) || std::isnan(s->Longitude))
        std::abort();
    return 0;
}
