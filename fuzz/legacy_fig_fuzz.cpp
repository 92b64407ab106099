// The oldest figure file layout (".fig"), read by the figures table's
// conversion: the layout check, then every figure read with its entries.
// The file is only ever read. A file the check passes must read to its
// clean end giving exactly the figures not marked deleted; no figure may
// claim more entries than the file holds, and a read must never allocate
// for entries the file does not have.
// fuzz-options: -max_len=4096 -malloc_limit_mb=8
#include "FuzzSupport.h"

#include "foundation/cogo_figure.h"
#include "records/LegacyFigFile.h"

#include <string>

namespace {

// An independent walk of the layout: the number of figures not marked
// deleted when the records end cleanly, else -1.
long LiveFigures(const uint8_t* data, size_t size)
{
    size_t pos = 0;
    long live = 0;
    while (pos < size) {
        if (size - pos < static_cast<size_t>(legacy_fig_header_size))
            return -1;
        uint32_t flags = kwfuzz::LittleU32(data + pos + 57);
        if ((flags & 1u) == 0)
            ++live;
        pos += legacy_fig_header_size + static_cast<size_t>(flags >> 16) * legacy_fig_entry_size;
        if (pos > size)
            return -1;
    }
    return live;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(legacy_fig_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(legacy_fig_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.fig", data, size);
    const long live = LiveFigures(data, size);
    const bool passes = legacy_fig_check(path.c_str());
    if (passes && live < 0)
        kwfuzz::Fail("the layout check passed a file that does not end cleanly");

    if (legacy_fig_open(path.c_str())) {
        long read = 0;
        cogo_figure_rec record {};
        while (legacy_fig_read(&record)) {
            ++read;
            const int count = cogo_figure_element_count(&record);
            if (static_cast<size_t>(count) * legacy_fig_entry_size > size)
                kwfuzz::Fail("a figure read claims more entries than the file holds");
            if (count > 0 && record.elements == nullptr)
                kwfuzz::Fail("a figure read with entries has none");
            cogo_figure_rec_free(&record);
        }
        legacy_fig_close();
        if (live >= 0 && read != live)
            kwfuzz::Fail("the figures read are not the figures of the file that are not deleted");
    } else {
        kwfuzz::Fail("an existing figure file did not open");
    }
    kwfuzz::ExpectFileUnchanged(path, data, size);
    return 0;
}
