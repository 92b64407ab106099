// The fuzz targets linked into the replay program, each by its entry points
// (the build renames a target's LLVMFuzzerTestOneInput and
// LLVMFuzzerInitialize after the target, so that all fit in one program).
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
