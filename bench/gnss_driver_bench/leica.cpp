// The Leica parser on the replies of one poll cycle and a satellite query
// (each with its checksum checked) against a bare field split of the same
// lines in the same run: the goal is within 5 times.
#include "BareSplit.h"
#include "RecordCount.h"

#include "gnss/CLeicaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> Replies()
{
    const char* bodies[] = {
        "$PLEIR,TPV,150309,101530.00,20,0,0,2,0,0,0,0,4916.4500,-12305.1234,110.500,0.010,0.012,0.020,10,45.5,0.9,1.4,0,0,"
        "0,12,0",
        "$PLEIR,RTD,1,0,0,2500,9950,1,13",
        "$PLEIR,ACK,STP,0",
        "$PLEIR,SVP,0,0,6,5,120,45,7,12,300,10,3,130,200,35,7,17,80,60,7,28,200,30,7,6,10,20,3",
    };
    std::vector<std::string> out;
    for (const char* body : bodies) {
        char buffer[400];
        snprintf(buffer, sizeof buffer, "%s", body);
        AppendNmeaChecksum(buffer, sizeof buffer);
        std::string line(buffer);
        out.push_back(line.substr(0, line.size() - 2));
    }
    return out;
}

void BM_LeicaReplies(benchmark::State& state)
{
    CGnssProfileStore store;
    CLeicaReceiver receiver(&store, 0, 0);
    CLeicaReceiver::PreviousTpvField5 = 20;
    const std::vector<std::string> replies = Replies();
    RecordCount records;
    for (auto _ : state)
        for (const std::string& r : replies)
            benchmark::DoNotOptimize(records.Add(receiver.ParseMessage(r.data(), static_cast<int>(r.size()))));
    records.Expect(state, 3);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}
BENCHMARK(BM_LeicaReplies);

void BM_LeicaBareSplit(benchmark::State& state)
{
    const std::vector<std::string> replies = Replies();
    for (auto _ : state)
        for (const std::string& r : replies)
            benchmark::DoNotOptimize(BareFieldSplit(r.data(), r.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}
BENCHMARK(BM_LeicaBareSplit);

} // namespace
