// Language resource files ("id<TAB>text", UTF-8): loaded into the string
// table, whose texts are then looked up.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "platform/base/ResourceText.h"

#include <cstdlib>
#include <string>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(resource_text_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("Res.txt", data, size);
    if (!LoadResourceFile(path.c_str()))
        kwfuzz::Fail("a resource file that exists could not be loaded");
    kwfuzz::ExpectFileUnchanged(path, data, size);
    // The ids the file names, read the way the loader reads them.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t line = 0; line < text.size();) {
        char* end = nullptr;
        unsigned long id = std::strtoul(text.c_str() + line, &end, 10);
        FindResourceText(static_cast<UINT>(id));
        size_t next = text.find('\n', line);
        if (next == std::string::npos)
            break;
        line = next + 1;
    }
    ClearResourceTexts();
    DetachResourceTable();
    return 0;
}
