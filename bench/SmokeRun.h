// The suite runs every benchmark once as a test (bench/CMakeLists.txt,
// `ctest -L bench`) with KW_BENCH_SMOKE set. That run only shows that a
// benchmark still does the work it asserts, so it builds smaller data, makes
// fewer runs and paces shorter streams; its figures mean nothing. Without
// the variable every benchmark measures at its full size.
#pragma once

#include <cstdlib>

namespace kwbench {

inline bool SmokeRun()
{
    static const bool smoke = std::getenv("KW_BENCH_SMOKE") != nullptr;
    return smoke;
}

// `full` when measuring, `smoke` in the suite's smoke run.
template <class T>
T FullOrSmoke(T full, T smoke)
{
    return SmokeRun() ? smoke : full;
}

} // namespace kwbench
