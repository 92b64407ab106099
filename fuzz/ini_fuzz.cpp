// INI files: the whole file loaded section by section, single sections found
// by name, and the typed queries on what was loaded.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "foundation/cogo_ini.h"

#include <string>

namespace {

// The name of the first section line of the input, as a caller would ask
// for it; empty when there is none.
std::string FirstSectionName(const std::string& text)
{
    size_t open = text[0] == '[' ? 0 : text.find("\n[");
    if (open == std::string::npos)
        return std::string();
    open += text[open] == '[' ? 1 : 2;
    size_t close = text.find_first_of("]\r\n", open);
    return text.substr(open, close == std::string::npos ? std::string::npos : close - open);
}

void Query(const char* section)
{
    for (const char* key : { "Name", "Units", "A", "K", "" }) {
        cogo_ini_get(section, key);
        cogo_ini_get_copy(section, key);
        cogo_ini_get_int(section, key);
        cogo_ini_get_double(section, key);
        cogo_ini_get_bool(section, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.ini", data, size);
    const std::string text = kwfuzz::AsText(data, size);
    const std::string first = text.empty() ? std::string() : FirstSectionName(text);

    // Everything, as the settings of a project are loaded.
    cogo_ini_set_file(path.c_str());
    if (cogo_ini_open_read()) {
        cogo_ini_load_all();
        cogo_ini_close();
    }
    Query(first.c_str());
    Query("Settings");
    cogo_ini_free();

    // One section at a time, as an instrument profile is loaded; then again,
    // with the section already in memory.
    cogo_ini_set_file(path.c_str());
    if (cogo_ini_open_read()) {
        cogo_ini_load_section(first.c_str());
        cogo_ini_load_section("Settings");
        cogo_ini_load_existing_section(first.c_str());
        cogo_ini_close();
    }
    Query(first.c_str());
    cogo_ini_free();

    kwfuzz::ExpectFileUnchanged(path, data, size);
    return 0;
}
