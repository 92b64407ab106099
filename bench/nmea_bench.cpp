// Sentences per second through the NMEA make's parser (which also
// publishes each GGA, GSA and completed GSV group) against a bare comma
// split of the same sentences in the same run; the goal is within 5 times.
// Publishing with a sourcetable of 0, 500 and 5,000 entries shows how the
// copy grows with the table (the goal: linearly).
#include "gnss/CGnssData.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Sentences()
{
    std::vector<std::string> out;
    const char* bodies[] = {
        "$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000",
        "$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5",
        "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A",
        "$GPGSV,3,1,12,17,72,207,32,28,59,095,31,06,35,347,25,01,29,132,23",
        "$GPGSV,3,2,12,30,23,011,29,20,17,069,20,26,09,293,23,13,07,304,10",
        "$GPGSV,3,3,12,11,12,132,04,08,38,008,,02,35,348,,03,14,091,",
        "$GPVTG,181.39,T,,M,0.69,N,1.28,K",
        "$GPZDA,030719.00,31,12,2014,00,00",
    };
    for (const char* body : bodies) {
        char buffer[200];
        snprintf(buffer, sizeof buffer, "%s", body);
        AppendNmeaChecksum(buffer, sizeof buffer);
        std::string s(buffer);
        out.push_back(s.substr(0, s.size() - 2));
    }
    return out;
}

void BM_ParseAndPublish(benchmark::State& state)
{
    CGnssProfileStore store;
    CNmeaReceiver receiver(&store);
    const std::vector<std::string> sentences = Sentences();
    for (auto _ : state)
        for (const std::string& s : sentences)
            benchmark::DoNotOptimize(receiver.ParseMessage(s.c_str(), static_cast<int>(s.size())));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sentences.size()));
    // Sentences dropped at their checksum would be timed as parsed.
    CGnssData published;
    if (receiver.GetBadChecksumCount() != 0 || receiver.GetPublishedData(published) != 1
        || published.GetSolution()->Latitude >= -37.0)
        state.SkipWithError("the sentences were not parsed and published");
}
BENCHMARK(BM_ParseAndPublish);

void BM_BareCommaSplit(benchmark::State& state)
{
    const std::vector<std::string> sentences = Sentences();
    std::vector<std::string> fields;
    for (auto _ : state) {
        for (const std::string& s : sentences) {
            fields.clear();
            size_t start = 0;
            for (size_t i = 0; i <= s.size(); ++i)
                if (i == s.size() || s[i] == ',') {
                    fields.emplace_back(s, start, i - start);
                    start = i + 1;
                }
            benchmark::DoNotOptimize(fields.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sentences.size()));
}
BENCHMARK(BM_BareCommaSplit);

// One publish and one read of the record, with a sourcetable of that size.
void BM_CopyWithSourcetable(benchmark::State& state)
{
    CGnssData working, published, reader;
    for (int i = 0; i < state.range(0); ++i) {
        CNtripSource source;
        source.Mountpoint.Format("MOUNT%d", i);
        source.Format = "RTCM 3.2";
        working.GetSourceTable()->Add(source);
    }
    for (auto _ : state) {
        published.Copy(working);
        reader.Copy(published);
        benchmark::DoNotOptimize(reader.GetSourceTable()->GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopyWithSourcetable)->Arg(0)->Arg(500)->Arg(5000);

} // namespace
