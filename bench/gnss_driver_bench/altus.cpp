// The Altus APS-3's parser on one polled epoch (PVTGeodetic,
// PosCovGeodetic, PosCart and EndOfPVT, which publishes) and the text of a
// command reply and a satellite query, against a bare copy of the blocks
// and a bare field split of the lines in the same run: the goal is within
// 5 times.
#include "BareSplit.h"
#include "RecordCount.h"

#include "gnss/CAltusReceiver.h"
#include "gnss/tests/SbfTestBlock.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Epoch()
{
    return {
        // RTK fixed at 52.5 N, 13.0 E, 101.5 m.
        sbftest::Block(4007, 96)
            .U1(14, 4)
            .F8(16, 0.9162978572970231)
            .F8(24, 0.2268928027592628)
            .F8(32, 101.5)
            .Bytes(),
        sbftest::Block(5906, 56).Bytes(),
        sbftest::Block(4044, 104).Bytes(),
        sbftest::Block(5921, 16).Bytes(),
    };
}

const std::vector<std::string> kLines = {
    "$R: exeSBFOnce, COM3, PVTGeodetic+PosCovGeodetic+PosCart+EndOfPVT",
    "  SBFOnce, COM3, PVTGeodetic+PosCovGeodetic+PosCart+EndOfPVT",
    "COM3>",
    "$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33",
    "$GPGSV,2,1,06,17,72,207,32,28,59,095,31,06,35,347,25,01,29,132,23*7F",
    "$GPGSV,2,2,06,30,23,011,29,20,17,069,20*7F",
};

void BM_AltusEpoch(benchmark::State& state)
{
    CGnssProfileStore store;
    SolutionProbe<CAltusReceiver> receiver(&store);
    const std::vector<std::string> epoch = Epoch();
    RecordCount records;
    for (auto _ : state) {
        receiver.ForgetPosition();
        for (const std::string& m : epoch)
            benchmark::DoNotOptimize(records.Add(receiver.ParseMessage(m.data(), static_cast<int>(m.size()))));
        records.AddSolution(receiver.HasPosition());
        for (const std::string& m : kLines)
            benchmark::DoNotOptimize(records.Add(receiver.ParseMessage(m.data(), static_cast<int>(m.size()))));
    }
    records.Expect(state, 2);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(epoch.size() + kLines.size()));
}
BENCHMARK(BM_AltusEpoch);

void BM_AltusBareCopyAndSplit(benchmark::State& state)
{
    const std::vector<std::string> epoch = Epoch();
    char copy[2001];
    for (auto _ : state) {
        for (const std::string& m : epoch) {
            memcpy(copy, m.data(), m.size());
            benchmark::DoNotOptimize(copy);
        }
        for (const std::string& m : kLines)
            benchmark::DoNotOptimize(BareFieldSplit(m.data(), m.size()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(epoch.size() + kLines.size()));
}
BENCHMARK(BM_AltusBareCopyAndSplit);

} // namespace
