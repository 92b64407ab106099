// What a benchmark keeps on purpose to the end of the run: a project made
// once for every case, a map window no case destroys. They are never
// destroyed, because at exit the window layer their windows, fonts and
// drawing surfaces belong to is gone already; without that layer's tables
// nothing points at those pieces any more, and LeakSanitizer would report
// them. Under the sanitizer build what is made inside a keep is marked as
// kept (LeakSanitizer's disabled scope); every other allocation of the run
// is still checked.
#pragma once

#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define KW_BENCH_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KW_BENCH_LEAK_CHECK 1
#endif
#endif

#ifdef KW_BENCH_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

// While one lives, what this thread allocates is kept to the end of the run.
class KeptForRun {
public:
    KeptForRun() = default;
    KeptForRun(const KeptForRun&) = delete;
    KeptForRun& operator=(const KeptForRun&) = delete;

private:
#ifdef KW_BENCH_LEAK_CHECK
    __lsan::ScopedDisabler m_kept;
#endif
};

// Makes an object that stays until the process ends.
template <class T, class... Args>
T* MakeKeptForRun(Args&&... args)
{
    [[maybe_unused]] KeptForRun kept;
    return new T(std::forward<Args>(args)...);
}
