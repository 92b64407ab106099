// Surface files on any bytes: every stored name is listed and read; a read
// either fails with the registry as it was or places the surface, and a
// surface placed is written, read back and written again to the same bytes.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "SurfaceFuzzSupport.h"
#include "surfaces/engine/lfb.h"

#include <string>
#include <vector>

namespace {

int LfbFuzzNamed()
{
    int count = 0;
    for (const surf* s = surf_root.next; s != nullptr; s = s->next)
        ++count;
    return count;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(lfb_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(lfb_fuzz)(const uint8_t* data, size_t size)
{
    SurfaceFuzzReset();
    const std::string input = kwfuzz::WriteInput("in.lfb", data, size);
    cad_resbuf* list = lfb_list(input.c_str());
    std::vector<std::string> names;
    cad_rblist(list, names);
    lfb_list_free(list);
    const std::string once = kwfuzz::TempPath("once.lfb");
    const std::string twice = kwfuzz::TempPath("twice.lfb");
    for (const std::string& name : names) {
        const int before = LfbFuzzNamed();
        if (lfb_read_named(input.c_str(), name.c_str()) == 0) {
            if (LfbFuzzNamed() != before)
                kwfuzz::Fail("a failed read changed the registry");
            continue;
        }
        surf* placed = name == "." ? &surf_root : surf_find(name.c_str());
        if (placed == nullptr)
            kwfuzz::Fail("a surface read is not in the registry");
        const char* key = placed->name != nullptr ? placed->name : ".";
        const std::string kept = key;
        if (lfb_write(kept.c_str(), once.c_str(), 0, nullptr) != 0)
            kwfuzz::Fail("a surface read could not be written");
        if (lfb_read_named(once.c_str(), kept.c_str()) != 1)
            kwfuzz::Fail("a surface written could not be read back");
        if (lfb_write(kept.c_str(), twice.c_str(), 0, nullptr) != 0 || SurfaceFuzzRead(once) != SurfaceFuzzRead(twice))
            kwfuzz::Fail("a surface read back wrote different bytes");
    }
    kwfuzz::ExpectFileUnchanged(input, data, size);
    kwfuzz::RemoveTemp("once.lfb");
    kwfuzz::RemoveTemp("twice.lfb");
    SurfaceFuzzReset();
    return 0;
}
