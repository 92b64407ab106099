// The sectioned text reader on its own: any buffer size, comment and section
// mark, walked the way the INI files and the other section readers walk a
// file (section names, entries, searches forward and around the end).
// The last bytes of the input choose the reader's settings; the rest is the
// file.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "foundation/cogo_text_reader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(text_reader_fuzz)(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int bufferSize = in.ConsumeIntegralInRange<int>(-1, 300);
    const char comment = in.ConsumeBool() ? in.ConsumeIntegral<char>() : 0;
    const char section = in.ConsumeBool() ? in.ConsumeIntegral<char>() : 0;
    const std::string content = in.ConsumeRemainingBytesAsString();
    const std::string path
        = kwfuzz::WriteInput("input.txt", reinterpret_cast<const uint8_t*>(content.data()), content.size());

    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        kwfuzz::Fail("cannot open the input");
    cogo_text_attach(bufferSize, comment, section, file);

    // Every section with its entries, as a whole file is loaded.
    char name[64];
    std::string firstName;
    while (cogo_text_read_section_name(name, sizeof name)) {
        if (firstName.empty())
            firstName = name;
        char* entry = nullptr;
        while (cogo_text_read_entry(&entry))
            std::free(entry);
    }
    // Searches from the end: found through the second pass from the start.
    if (!firstName.empty()) {
        cogo_text_find_section(firstName.c_str(), 1);
        cogo_text_find_section(firstName.c_str(), 0);
        char* entry = nullptr;
        if (cogo_text_read_entry(&entry))
            std::free(entry);
    }
    cogo_text_find_section("Settings", 1);
    cogo_text_find_section("", 0);
    while (cogo_text_read_line()) { }
    cogo_text_detach();

    kwfuzz::ExpectFileUnchanged(path, reinterpret_cast<const uint8_t*>(content.data()), content.size());
    return 0;
}
