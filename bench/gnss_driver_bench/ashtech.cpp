// The Ashtech/Thales parser on the replies of one poll cycle (accuracy,
// position sentence, baseline, position reply) and a satellite reply,
// against a bare field split of the same lines in the same run: the goal
// is within 5 times.
#include "BareSplit.h"
#include "RecordCount.h"

#include "gnss/CAshtechReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> Replies()
{
    std::vector<std::string> out;
    for (const char* body : { "$GPGST,101530.50,0.5,0.1,0.2,30,0.012,0.015,0.031",
             "$GPGGA,101530.50,3330.0000,S,15130.0000,E,4,09,1.1,45.2,M,20.0,M,1.5,0123" }) {
        char buffer[200];
        snprintf(buffer, sizeof buffer, "%s", body);
        AppendNmeaChecksum(buffer, sizeof buffer);
        std::string line(buffer);
        out.push_back(line.substr(0, line.size() - 2));
    }
    out.push_back("$PASHR,VEC,0,9,1,1000.5,-200.25,30.0,0.01,0.02,0.03,0.4,0.5,0.6");
    out.push_back("$PASHR,POS,3,09,101530.50,3330.0000,S,15130.0000,E,45.250,,123.4,10.0,,1.9,1.1,1.5");
    out.push_back("$PASHR,SAT,4,05,120,45,44.5,U,12,300,10,30.0,-,130,200,35,38.0,U,17,80,60,41.0,U");
    return out;
}

void BM_AshtechReplies(benchmark::State& state)
{
    CGnssProfileStore store;
    CAshtechReceiver receiver(&store);
    const std::vector<std::string> replies = Replies();
    RecordCount records;
    for (auto _ : state)
        for (const std::string& r : replies)
            benchmark::DoNotOptimize(records.Add(receiver.ParseMessage(r.data(), static_cast<int>(r.size()))));
    records.Expect(state, 5);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}
BENCHMARK(BM_AshtechReplies);

void BM_AshtechBareSplit(benchmark::State& state)
{
    const std::vector<std::string> replies = Replies();
    for (auto _ : state)
        for (const std::string& r : replies)
            benchmark::DoNotOptimize(BareFieldSplit(r.data(), r.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}
BENCHMARK(BM_AshtechBareSplit);

} // namespace
