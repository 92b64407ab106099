// The baseline of the LandXML benchmarks: expat alone parsing a file with
// empty handlers, fed in the reader's chunk size, as the reader feeds it.
#pragma once

#include "model/CLandXmlReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace expat_baseline {

inline void EmptyStart(void*, const XML_Char*, const XML_Char**) { }
inline void EmptyEnd(void*, const XML_Char*) { }
inline void EmptyText(void*, const XML_Char*, int) { }

// The seconds of one parse of the whole file; a parse error (or a file
// that cannot be opened) is reported through the benchmark's state.
inline double ExpatParseSeconds(const std::string& path, benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        state.SkipWithError("the file to parse cannot be opened");
        return 0.0;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, EmptyStart, EmptyEnd);
    XML_SetCharacterDataHandler(parser, EmptyText);
    char buffer[CLandXmlReader::kChunkSize];
    for (;;) {
        size_t count = std::fread(buffer, 1, sizeof buffer, file);
        bool final = count < sizeof buffer;
        if (XML_Parse(parser, buffer, static_cast<int>(count), final) == XML_STATUS_ERROR)
            state.SkipWithError("parse error");
        if (final)
            break;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace expat_baseline
