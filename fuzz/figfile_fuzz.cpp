// The legacy figure file (".fig", ".kw2"): the layout check and the
// conversion of the older element size on opening, every figure read, and a
// figure read appended and read back.
// The file must be left as it was unless it is the older variant, which is
// rewritten whole; what is read must be the figures that are not deleted.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "foundation/LegacyFigureFile.h"
#include "foundation/cogo_figure.h"

#include <cstring>
#include <string>

namespace {

// An independent walk of the layout: the number of figures not deleted when
// the records fit `elementSize`, else -1.
long LiveFigures(const uint8_t* data, size_t size, size_t elementSize)
{
    size_t pos = 0;
    long live = 0;
    while (size - pos >= 85) {
        uint32_t flags = static_cast<uint32_t>(data[pos + 81]) | (static_cast<uint32_t>(data[pos + 82]) << 8)
            | (static_cast<uint32_t>(data[pos + 83]) << 16) | (static_cast<uint32_t>(data[pos + 84]) << 24);
        if ((flags & 1u) == 0)
            ++live;
        pos += 85 + static_cast<size_t>(flags >> 16) * elementSize;
        if (pos > size)
            return -1;
    }
    return pos == size ? live : -1;
}

bool SameFigure(const cogo_figure_rec& a, const cogo_figure_rec& b)
{
    if (a.number != b.number || a.second_value != b.second_value || std::strcmp(a.name, b.name) != 0
        || std::memcmp(&a.start_station, &b.start_station, sizeof(double)) != 0
        || std::strcmp(a.feature_code, b.feature_code) != 0 || (a.flags & ~0xFC00u) != (b.flags & ~0xFC00u))
        return false;
    for (int i = 0; i < cogo_figure_element_count(&a); ++i) {
        const cogo_figure_element_rec& x = a.elements[i];
        const cogo_figure_element_rec& y = b.elements[i];
        if (x.type != y.type || x.flags != y.flags
            || std::memcmp(&x.start_station, &y.start_station, sizeof(double)) != 0
            || std::memcmp(x.point_link, y.point_link, sizeof x.point_link) != 0)
            return false;
        for (int k = 0; k < 5; ++k)
            if (std::strcmp(x.point_id[k], y.point_id[k]) != 0)
                return false;
    }
    return true;
}

// Reads every figure; keeps the first in `first` (when given) and the last
// in `last` (when given), frees the others. The number read.
long ReadAll(cogo_figure_rec* first, cogo_figure_rec* last)
{
    long read = 0;
    if (!cogo_figfile_begin_read())
        return -1;
    for (;;) {
        cogo_figure_rec figure {};
        if (!cogo_figfile_read_next(&figure))
            break;
        if (cogo_figure_element_count(&figure) > 0 && figure.elements == nullptr)
            kwfuzz::Fail("a figure read with elements has none");
        if (read == 0 && first != nullptr) {
            *first = figure;
        } else if (last != nullptr) {
            cogo_figure_rec_free(last);
            *last = figure;
        } else {
            cogo_figure_rec_free(&figure);
        }
        ++read;
    }
    cogo_figfile_end_read();
    return read;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(figfile_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(figfile_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.kw2", data, size);
    const long current = LiveFigures(data, size, cogo_figfile_element_size);
    const long older = current < 0 ? LiveFigures(data, size, cogo_figfile_old_element_size) : -1;
    const int keepOpen = static_cast<int>(size & 1);

    int opened = cogo_figfile_open(path.c_str(), keepOpen);
    if (older < 0)
        kwfuzz::ExpectFileUnchanged(path, data, size);
    if (opened != (current >= 0 || older >= 0 ? 1 : 0))
        kwfuzz::Fail("the figure file was refused or taken against its layout");
    if (!opened) {
        cogo_figfile_reset_state();
        return 0;
    }

    cogo_figure_rec first {};
    long read = ReadAll(&first, nullptr);
    if (read != (current >= 0 ? current : older))
        kwfuzz::Fail("the figures read are not the figures of the file that are not deleted");

    if (read > 0 && first.number >= 1) {
        if (cogo_figfile_append(&first) != 1)
            kwfuzz::Fail("a figure read could not be appended");
        cogo_figure_rec last {};
        if (ReadAll(nullptr, &last) != read + 1 || !SameFigure(first, last))
            kwfuzz::Fail("an appended figure does not read back the same");
        cogo_figure_rec_free(&last);
    }
    cogo_figure_rec_free(&first);
    cogo_figfile_reset_state();
    return 0;
}
