// The Trimble parser on one second's GSOF output (time, position, baseline,
// velocity, DOPs, covariances, accuracies and twelve satellites in two
// pages, each checked and reassembled) against a bare copy of the same
// packets with their checksum summed (the least any packet reader does) in
// the same run: the goal is within 5 times.
#include "BareSplit.h"
#include "RecordCount.h"

#include "gnss/CTrimbleReceiver.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Records()
{
    Bytes r;
    auto record = [&r](int type, int length) {
        r.push_back(static_cast<unsigned char>(type));
        r.push_back(static_cast<unsigned char>(length));
        r.insert(r.end(), static_cast<size_t>(length), 0x3F);
    };
    record(1, 10);
    r[11] = 1; // position flag
    record(2, 24);
    record(6, 24);
    record(8, 13);
    record(9, 16);
    record(11, 28);
    record(12, 38);
    r.push_back(14);
    r.push_back(1 + 12 * 8);
    r.push_back(12);
    r.insert(r.end(), 12 * 8, 0x10);
    return r;
}

std::vector<Bytes> Pages()
{
    const Bytes records = Records();
    const size_t half = records.size() / 2;
    std::vector<Bytes> pages;
    for (int page = 0; page < 2; ++page) {
        Bytes data = { 1, static_cast<unsigned char>(page), 1 };
        data.insert(data.end(), records.begin() + (page == 0 ? 0 : half), page == 0 ? records.begin() + half : records.end());
        pages.push_back(CTrimbleReceiver::BuildPacket(0x40, data.data(), data.size(), false));
    }
    return pages;
}

void BM_TrimbleGsof(benchmark::State& state)
{
    CGnssProfileStore store;
    SolutionProbe<CTrimbleReceiver> receiver(&store);
    const std::vector<Bytes> pages = Pages();
    RecordCount records;
    for (auto _ : state) {
        receiver.ForgetPosition();
        for (const Bytes& p : pages)
            benchmark::DoNotOptimize(records.Add(receiver.ParseMessage(reinterpret_cast<const char*>(p.data()), static_cast<int>(p.size()))));
        records.AddSolution(receiver.HasPosition());
    }
    records.Expect(state, 1);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pages.size()));
}
BENCHMARK(BM_TrimbleGsof);

void BM_TrimbleBareCopy(benchmark::State& state)
{
    const std::vector<Bytes> pages = Pages();
    unsigned char copy[2001];
    for (auto _ : state)
        for (const Bytes& p : pages) {
            memcpy(copy, p.data(), p.size());
            unsigned sum = 0;
            for (size_t i = 1; i + 2 < p.size(); ++i)
                sum += copy[i];
            benchmark::DoNotOptimize(sum);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pages.size()));
}
BENCHMARK(BM_TrimbleBareCopy);

} // namespace
