// The check every make's parser benchmark makes after its timed loop: a
// parser that rejects its input (a changed format, a checksum the fixture
// gets wrong) runs faster than one that reads it, so a pass that completed
// fewer records than its messages hold measured nothing. A reply counts
// when ParseMessage says it completed one; a streamed epoch (sentences or
// blocks that ParseMessage answers with 0) counts when the pass filled in
// the receiver's position.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

class RecordCount {
public:
    // Counts one ParseMessage result (1: a reply or record was completed)
    // and hands it back for the benchmark to keep.
    int Add(int parsed)
    {
        if (parsed == 1)
            ++m_completed;
        return parsed;
    }
    // Counts a streamed epoch whose pass filled in the position.
    void AddSolution(bool filled)
    {
        if (filled)
            ++m_completed;
    }
    // Fails the benchmark unless every pass completed `perPass` records.
    void Expect(benchmark::State& state, int64_t perPass) const
    {
        const int64_t passes = static_cast<int64_t>(state.iterations());
        state.counters["records_per_pass"] = passes > 0 ? static_cast<double>(m_completed) / static_cast<double>(passes) : 0.0;
        if (passes == 0 || m_completed != passes * perPass) {
            const std::string message = "a parse produced no record: " + std::to_string(m_completed) + " records in "
                + std::to_string(passes) + " passes, " + std::to_string(perPass) + " expected in each";
            state.SkipWithError(message.c_str());
        }
    }

private:
    int64_t m_completed = 0;
};

// A make's driver with its working position open to the benchmark: cleared
// before a pass, looked at after it.
template <class Driver> class SolutionProbe : public Driver {
public:
    using Driver::Driver;
    void ForgetPosition() { this->Working.GetSolution()->Latitude = 0.0; }
    bool HasPosition() { return this->Working.GetSolution()->Latitude != 0.0; }
};
