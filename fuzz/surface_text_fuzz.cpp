// The surface library's three text readers on any bytes: the message file,
// a colour list and the configuration file "lf.qcf". A configuration file
// that was loaded is written, read and written again: the two files written
// must be the same, and so must the settings read from them.
// fuzz-options: -max_len=16384
#include "FuzzSupport.h"
#include "SurfaceFuzzSupport.h"

#include "platform/base/FileIo.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/cls_colour.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SurfaceFuzzValues()
{
    std::vector<std::string> values;
    for (const lf_setting* s = lf_settings; s->keyword != nullptr; ++s)
        values.push_back(lf_setting_value_text(*s));
    return values;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(surface_text_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(surface_text_fuzz)(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    SurfaceFuzzReset();

    // The message file: every number answers some text.
    lf_msg_parse(bytes, size);
    for (int number : { -1, 0, 1, 196, 394, 1564, lf_msg_count() })
        if (lf_msg(number) == nullptr)
            kwfuzz::Fail("a message number gave no text");

    // A colour list: every class gets a colour from 1 to 255.
    cls_parse(bytes, size);
    for (int i = 1; i <= 255; ++i)
        if (cls_colour(i) < 1 || cls_colour(i) > 255)
            kwfuzz::Fail("a colour class outside 1 to 255");

    // The configuration file, with the shipped messages.
    for (const lf_support_file& file : lf_support_files())
        if (std::strcmp(file.name, "msgfile.qlb") == 0)
            lf_msg_parse(file.bytes, file.size);
    const std::string input = kwfuzz::WriteInput("lf.qcf", data, size);
    cad_set_support_folder(input.substr(0, input.rfind('/')).c_str());
    lf_settings_reset();
    if (lf_settings_read("lf.qcf") != 0)
        kwfuzz::Fail("an existing lf.qcf could not be read");
    kwfuzz::ExpectFileUnchanged(input, data, size);
    const std::string out = kwfuzz::TempPath("written.qcf");
    if (lf_settings_write(out.c_str()) != 0)
        kwfuzz::Fail("the settings could not be written");
    const std::string first = SurfaceFuzzRead(out);
    kwfuzz::WriteInput("lf.qcf", reinterpret_cast<const uint8_t*>(first.data()), first.size());
    lf_settings_reset();
    lf_settings_read("lf.qcf");
    const std::vector<std::string> once = SurfaceFuzzValues();
    lf_settings_write(out.c_str());
    const std::string second = SurfaceFuzzRead(out);
    if (second != first)
        kwfuzz::Fail("settings written, read and written again differ");
    kwfuzz::WriteInput("lf.qcf", reinterpret_cast<const uint8_t*>(second.data()), second.size());
    lf_settings_reset();
    lf_settings_read("lf.qcf");
    if (SurfaceFuzzValues() != once)
        kwfuzz::Fail("settings read back from the file written differ");

    kwfuzz::RemoveTemp("lf.qcf");
    kwfuzz::RemoveTemp("written.qcf");
    SurfaceFuzzReset();
    return 0;
}
