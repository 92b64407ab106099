// Quorrin's feature list file: opening and saving a list of 2,000 features
// with 20 attributes each (every kind), against the field program's reader
// (CFeatureList::Parse) on the same file in the same run.
//
// Each Quorrin run is paired with a field-reader run just before it;
// "vs_field_reader" is the median of the pairs' ratios. The goal: within 2
// times the field reader, and under 0.2 s. Saving includes the sync and
// rename that make it crash-safe.
#include "featureeditor/FeatureListFile.h"
#include "records/CFeatureList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The list comes from loop indexes alone, so every run writes the same content. Within a feature,
// a % 4 steps through four kind values, five attributes each.
quorrin::FeatureList MakeList()
{
    using quorrin::AttributeItem;
    using quorrin::AttributeKind;
    using quorrin::FeatureItem;
    quorrin::FeatureList list;
    for (int f = 0; f < 2000; ++f) {
        FeatureItem feature;
        feature.description.Format("Feature number %d", f + 1);
        feature.databaseFile.Format("FEATURE%04d", f + 1);
        for (int a = 0; a < 20; ++a) {
            AttributeItem item = AttributeItem::MakeNew(static_cast<AttributeKind>(a % 4));
            item.description.Format("Attribute %d of %d", a + 1, f + 1);
            // Derived from the description, so the description must be set first.
            item.databaseField = quorrin::MakeDatabaseField(item.description);
            // Steps by 3 while the kind steps by 4, so the first twelve attributes already pair
            // every entry type with every kind value.
            item.entryType = a % 3;
            switch (item.Kind()) {
            case AttributeKind::Numeric:
                item.Numeric() = { -100.0, 1000.0 + a, a % 7, 12.345 };
                break;
            case AttributeKind::Text:
                item.Text() = { 40, "default text" };
                break;
            case AttributeKind::Menu:
                for (int k = 0; k < 6; ++k) {
                    CString text;
                    text.Format("Choice %d", k + 1);
                    // Only the third choice, "Choice 3", carries the true flag.
                    item.Menu().push_back({ text, k == 2 });
                }
                break;
            case AttributeKind::TrueFalse:
                item.TrueFalse().defaultValue = a % 2 == 0;
                break;
            }
            feature.attributes.push_back(item);
        }
        list.push_back(feature);
    }
    return list;
}

// Owns the two files for the life of the process. The process id in the names keeps concurrent
// runs apart, and the separate save target leaves the file that both readers parse unchanged.
struct BenchFiles {
    BenchFiles()
    {
        list = MakeList();
        path = CString("/tmp/kw-quorrin-bench-" + std::to_string(::getpid()) + ".fea");
        saved = CString("/tmp/kw-quorrin-bench-" + std::to_string(::getpid()) + "-saved.fea");
        if (!quorrin::SaveFeatureListFile(path, list))
            std::abort();
    }
    ~BenchFiles()
    {
        ::unlink(path.c_str());
        ::unlink(saved.c_str());
    }
    quorrin::FeatureList list;
    CString path;
    CString saved;
};

BenchFiles& Files()
{
    // Built on the first call from any benchmark; the destructor removes both files at normal
    // exit.
    static BenchFiles files;
    return files;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Aborts unless all 2,000 features were read, since a partial parse would give a baseline that is
// too short. The time is taken before the list is destroyed, so freeing it is not counted.
double FieldReaderSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    CFeatureList list;
    if (list.Parse(Files().path) != 1 || list.GetFeatureCount() != 2000)
        std::abort();
    return Seconds(start);
}

// Runs `work` paired with the field reader; the median ratio as a counter.
template <class Work> void Paired(benchmark::State& state, Work work)
{
    std::vector<double> ratios;
    for (auto _ : state) {
        // Keeps the baseline parse out of the time the library reports; the ratio uses its own
        // clock readings.
        state.PauseTiming();
        const double baseline = FieldReaderSeconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        work(state);
        // Covers everything inside work, including the freeing of lists it creates.
        ratios.push_back(Seconds(start) / baseline);
    }
    std::sort(ratios.begin(), ratios.end());
    // With ten ratios this picks index 5, the sixth smallest, so one disturbed pair hardly moves
    // the result. The check avoids indexing an empty vector.
    if (!ratios.empty())
        state.counters["vs_field_reader"] = ratios[ratios.size() / 2];
}

void BM_FieldReaderParse(benchmark::State& state)
{
    for (auto _ : state)
        FieldReaderSeconds();
}
BENCHMARK(BM_FieldReaderParse)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QuorrinOpen(benchmark::State& state)
{
    // Each pass loads into a new list. After an error the lambda still runs to its end; the loop
    // in Paired then stops.
    Paired(state, [](benchmark::State& s) {
        quorrin::FeatureList list;
        if (!quorrin::LoadFeatureListFile(Files().path, list) || list.size() != 2000)
            s.SkipWithError("the list did not open");
        benchmark::DoNotOptimize(list.data());
    });
}
BENCHMARK(BM_QuorrinOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QuorrinSave(benchmark::State& state)
{
    // Saves the list kept in memory, so no reading is in the time.
    Paired(state, [](benchmark::State& s) {
        if (!quorrin::SaveFeatureListFile(Files().saved, Files().list))
            s.SkipWithError("the list was not saved");
    });
}
BENCHMARK(BM_QuorrinSave)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QuorrinOpenAndSave(benchmark::State& state)
{
    // The save runs only if the load succeeded, and writes the list just read. The baseline is
    // still a single parse, so the ratio sets both steps against it.
    Paired(state, [](benchmark::State& s) {
        quorrin::FeatureList list;
        if (!quorrin::LoadFeatureListFile(Files().path, list)
            || !quorrin::SaveFeatureListFile(Files().saved, list))
            s.SkipWithError("the list did not open and save");
    });
}
BENCHMARK(BM_QuorrinOpenAndSave)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
