// GRIL replies per second through the Javad and Topcon drivers' ParseMessage
// (each with the command it answers pending, so that positions, baselines
// and covariances are read and published) against a bare field split of the
// same lines in the same run; the goal is within 5 times.
#include "BareSplit.h"
#include "RecordCount.h"

#include "gnss/CJavadReceiver.h"
#include "gnss/CTopconReceiver.h"
#include "gnss/GrilReplyParser.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Reply {
    const char* pending; // the command the line answers
    std::string line;
};

std::vector<Reply> Replies()
{
    return {
        { kGrilPollPosition,
            "NP0A1,NAVPOS,1,123456.00,0,R,{8,6},0,\"N51d30m00.123456s\",\"W0d07m30.654321s\",101.500,0,0,0.9,1.2,"
            "0.012,0.025,36.0,0,45.5,0,0,0,0,0,1.0" },
        { kGrilPollBaseline, "AB041,BASLIN,1,123456,V,0,1234.5678,-2345.6789,345.6789" },
        { kGrilPollCovariance, "AP041,POSCOV,1,123456,V,0,0.0001,0.0002,0.0003,0,0.00001,0.00002,0,0.00003" },
        { "out,/cur/term,/msg/jps/DL:0\n\r", "DL071,DLINK,2,{1@R@0001@2.0@10@0@90},{2@T@0002@1.0@20@0@80}" },
        { "out,/cur/term,/msg/nmea/GSV:0\n\r", "$GPGSV,2,1,08,05,40,100,45,12,30,200,40,20,10,300,35,25,60,45,48*7A" },
        { "%ack%set,/par/pos/elm,10\n\r", "RE005%ack%" },
        { "%req%print,/par/pwr:on\n\r", "RE030%req%/par/pwr={ext=12.34,bat={a=7.91,b=8.05}}" },
    };
}

// The driver with the command a reply answers pending, as the sender leaves
// it while it waits.
template <class Driver>
class Pending : public Driver {
public:
    explicit Pending(CGnssProfileStore* store)
        : Driver(store)
    {
    }
    void Set(const char* command)
    {
        std::lock_guard<std::mutex> lock(this->LastCommandLock);
        memcpy(this->LastCommand, command, strlen(command) + 1);
    }
};

template <class Driver>
void ParseReplies(benchmark::State& state)
{
    CGnssProfileStore store;
    Pending<Driver> driver(&store);
    const std::vector<Reply> replies = Replies();
    RecordCount records;
    for (auto _ : state)
        for (const Reply& r : replies) {
            driver.Set(r.pending);
            benchmark::DoNotOptimize(records.Add(driver.ParseMessage(r.line.c_str(), static_cast<int>(r.line.size()))));
        }
    records.Expect(state, 6);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}

void BM_JavadParseMessage(benchmark::State& state)
{
    ParseReplies<CJavadReceiver>(state);
}
BENCHMARK(BM_JavadParseMessage);

void BM_TopconParseMessage(benchmark::State& state)
{
    ParseReplies<CTopconReceiver>(state);
}
BENCHMARK(BM_TopconParseMessage);

void BM_GrilBareFieldSplit(benchmark::State& state)
{
    const std::vector<Reply> replies = Replies();
    for (auto _ : state)
        for (const Reply& r : replies)
            benchmark::DoNotOptimize(BareFieldSplit(r.line.c_str(), r.line.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}
BENCHMARK(BM_GrilBareFieldSplit);

} // namespace
