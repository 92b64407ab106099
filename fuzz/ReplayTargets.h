// The fuzz targets linked into the replay program, each by its entry points
// (KW_FUZZ_TEST_ONE_INPUT and KW_FUZZ_INITIALIZE in FuzzSupport.h name them
// after the target, so that all fit in one program).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kwfuzz {

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    // Null where the target has no initializer.
    int (*initialize)(int* argc, char*** argv);
};

// Ends with an entry whose name is null; made by the build.
extern const ReplayTarget kReplayTargets[];

} // namespace kwfuzz
