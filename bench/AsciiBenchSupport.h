// What the ASCII import benchmarks share: the points they import (point i
// of a fixed pattern), the Standard-layout file of the first `count` of
// them, and the plain C++ read of such a file (getline, the fields split at
// commas, the numbers by strtod) that the imports are timed against.
#pragma once

#include "exchange/AsciiCoordinateFile.h"
#include "foundation/cogo_point.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <vector>

// Seconds of the steady clock since `start`.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline cogo_point_rec AsciiBenchRecord(int i)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    std::snprintf(record.id, sizeof record.id, "PT%d", i);
    std::snprintf(record.code, sizeof record.code, "%s", i % 3 == 0 ? "FENCE" : "TREE");
    if (i % 5 == 0)
        std::snprintf(record.note, sizeof record.note, "note %d", i);
    record.north = 5000000.0 + i * 0.125;
    record.east = 300000.0 + (i % 1000) * 1.5;
    record.elevation = 100.0 + (i % 97) * 0.01;
    return record;
}

// A Standard file of the first `count` points.
inline void WriteAsciiBenchFile(const std::string& path, int count)
{
    AsciiCoordinateFormat format;
    std::string text;
    for (int i = 0; i < count; ++i)
        AppendAsciiCoordinateLine(text, AsciiBenchRecord(i), nullptr, format, 3);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// A plain C++ read of the same rows: getline, the fields split at commas,
// the numbers by strtod, the texts copied, each row kept as a record.
inline size_t PlainAsciiRead(const std::string& path, std::vector<cogo_point_rec>& records)
{
    records.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while (file != nullptr && (length = ::getline(&buffer, &capacity, file)) > 0) {
        cogo_point_rec record;
        cogo_point_init(&record);
        char* fields[5] = {};
        int count = 0;
        char* p = buffer;
        fields[count++] = p;
        for (; *p != '\0' && *p != '\r' && *p != '\n'; ++p)
            if (*p == ',' && count < 5) {
                *p = '\0';
                fields[count++] = p + 1;
            }
        *p = '\0';
        if (count < 5)
            continue;
        std::snprintf(record.id, sizeof record.id, "%s", fields[0]);
        record.north = std::strtod(fields[1], nullptr);
        record.east = std::strtod(fields[2], nullptr);
        record.elevation = std::strtod(fields[3], nullptr);
        std::snprintf(record.code, sizeof record.code, "%s", fields[4]);
        records.push_back(record);
    }
    std::free(buffer);
    if (file != nullptr)
        std::fclose(file);
    return records.size();
}
