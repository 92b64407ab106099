// The automap file (the project's comma-separated feature code styles):
// loaded into the library and the feature code list, saved and loaded
// again. The file is only read; what a save writes must load back to the
// same header and the same line for every code, and every entry must be
// found by its code and tied to a record of the code list.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "foundation/cogo_fcf.h"
#include "model/CAutomapLibrary.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <map>
#include <string>

namespace {

CKestrelwickApp* AutomapApp()
{
    static CKestrelwickApp app;
    return &app;
}

// Every entry by its code: its line.
std::map<std::string, std::string> Entries(const CAutomapLibrary& library)
{
    std::map<std::string, std::string> entries;
    int records = 0;
    for (const fcf_feature_rec* e = cogo_fcf_first(); e != nullptr; e = e->next)
        ++records;
    if (records != cogo_fcf_count())
        kwfuzz::Fail("the feature code count differs from the list");
    for (const fcf_feature_rec* e = cogo_fcf_first(); e != nullptr; e = e->next) {
        CAutomapEntry* entry = library.FindEntry(CString(e->name));
        if (entry == nullptr)
            kwfuzz::Fail("a code read from the automap file has no entry");
        entries[std::string(e->name)] = entry->GetCsvLine().str();
    }
    if (static_cast<int>(entries.size()) != library.GetEntryCount())
        kwfuzz::Fail("the library holds entries that no code of the list names");
    return entries;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(automap_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    AutomapApp();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(automap_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("codes.csv", data, size);
    {
        CAutomapLibrary library;
        int count = library.Load(path.c_str());
        kwfuzz::ExpectFileUnchanged(path, data, size);
        if (count < 0)
            kwfuzz::Fail("an automap file that exists was not read");
        const std::map<std::string, std::string> first = Entries(library);
        const std::string header = library.GetHeader().str();

        const std::string copy = kwfuzz::TempPath("saved.csv");
        if (library.SaveCsv(copy.c_str()) != 1)
            kwfuzz::Fail("a loaded automap library could not be saved");
        CAutomapLibrary again;
        if (again.Load(copy.c_str()) < 0)
            kwfuzz::Fail("a saved automap file could not be read");
        if (again.GetHeader().str() != header || Entries(again) != first)
            kwfuzz::Fail("a saved automap file does not load back the same");
        kwfuzz::RemoveTemp("saved.csv");
        again.Clear();
        library.Clear();
    }
    cogo_fcf_free();
    return 0;
}
