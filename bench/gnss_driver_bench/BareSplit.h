// The baseline every make's parser is measured against: a bare split of the
// same bytes into fields, with nothing read from them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

// Splits `line` at `separator` and touches every field's first byte; the
// count of fields is returned so that the compiler keeps the work.
inline int BareFieldSplit(const char* line, size_t length, char separator = ',')
{
    int fields = 1;
    const char* start = line;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == separator) {
            benchmark::DoNotOptimize(*start);
            start = line + i + 1;
            ++fields;
        }
    }
    return fields;
}
