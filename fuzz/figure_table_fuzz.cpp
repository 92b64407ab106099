// The figures table ("<project>_figures.dbf"): any bytes found as the
// project's figures table, opened and loaded by the figures database into
// figures of the project's points (points "1" to "40" exist).
// Loading only reads, with the one repair the table's design makes in place:
// a NODE_ID stored left-justified by an older program is written again
// right-justified (and the header's date of last update with it). Any other
// change to the file is a finding, as is a figure whose nodes do not link
// up or whose node count is wrong.
// fuzz-options: -max_len=4096
#include "FigureFuzzProject.h"
#include "FuzzSupport.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "records/CFigureDatabase.h"
#include "records/CFigureTable.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// Where NODE_ID lies in a record, by an independent walk of the field
// descriptors: false when the header names no such field.
bool NodeIdField(const uint8_t* data, size_t size, size_t& offset, size_t& width)
{
    if (size < 32)
        return false;
    const size_t headerLen = kwfuzz::LittleU16(data + 8);
    size_t at = 32;
    size_t place = 1;
    while (at + 32 <= headerLen && at + 32 <= size && data[at] != 0x0D) {
        const uint8_t* d = data + at;
        size_t len = d[16];
        if ((d[11] == 'C' || d[11] == 'c') && d[17] != 0)
            len += static_cast<size_t>(d[17]) * 256;
        if (::strncasecmp(reinterpret_cast<const char*>(d), "NODE_ID", 8) == 0) {
            offset = place;
            width = len;
            return true;
        }
        place += len;
        at += 32;
    }
    return false;
}

// The file as loading may leave it: the same bytes, except NODE_ID fields
// rewritten right-justified and, with them, the main header as the engine
// writes it: the date of last update (bytes 1 to 3), the reserved bytes 12
// to 27, 30 and 31 as zeros and no index claimed (bit 0 of byte 28).
void ExpectOnlyRepairs(const std::string& path, const uint8_t* data, size_t size)
{
    std::string now;
    if (!ReadWholeFile(CString(path.c_str()), now))
        kwfuzz::Fail("the figures table was removed by loading it");
    if (now.size() != size)
        kwfuzz::Fail("loading the figures table changed its length");
    const auto* after = reinterpret_cast<const uint8_t*>(now.data());
    if (size == 0 || std::memcmp(after, data, size) == 0)
        return;
    size_t fieldOffset = 0;
    size_t width = 0;
    if (size < 12 || !NodeIdField(data, size, fieldOffset, width))
        kwfuzz::Fail("loading the figures table changed a table without a NODE_ID field");
    const size_t headerLen = kwfuzz::LittleU16(data + 8);
    const size_t recordLen = kwfuzz::LittleU16(data + 10);
    const size_t records = kwfuzz::LittleU32(data + 4);
    for (size_t i = 0; i < size; ++i) {
        if (after[i] == data[i] || (i >= 1 && i <= 3) || (i >= 12 && i <= 27 && after[i] == 0)
            || (i == 28 && after[i] == (data[i] & 0xFE)) || (i >= 30 && i <= 31 && after[i] == 0))
            continue;
        if (i < headerLen || recordLen == 0)
            kwfuzz::Fail("loading the figures table changed its header");
        const size_t record = (i - headerLen) / recordLen;
        const size_t inRecord = (i - headerLen) % recordLen;
        if (record >= records || inRecord < fieldOffset || inRecord >= fieldOffset + width)
            kwfuzz::Fail("loading the figures table changed bytes other than a NODE_ID");
        // The whole field: the old text (without trailing blanks) as it
        // stood, right-justified.
        const size_t start = headerLen + record * recordLen + fieldOffset;
        std::string old(reinterpret_cast<const char*>(data + start), width);
        std::string fresh(now, start, width);
        while (!old.empty() && old.back() == ' ')
            old.pop_back();
        if (old.size() < width)
            old.insert(0, width - old.size(), ' ');
        if (fresh != old)
            kwfuzz::Fail("a NODE_ID repaired on loading is not its old text right-justified");
        i = start + width - 1;
    }
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(figure_table_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    kwfuzz::TheFigureProject();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(figure_table_fuzz)(const uint8_t* data, size_t size)
{
    kwfuzz::FigureProject& project = kwfuzz::TheFigureProject();
    const std::string path = kwfuzz::WriteInput("JOB_figures.dbf", data, size);
    const std::string base = kwfuzz::TempPath("JOB");
    {
        CFigureDatabase figures;
        project.app.SetFigureDatabase(&figures);
        figures.Open(&project.points, CString(base.c_str()));
        int count = 0;
        for (const FigureRecord* figure = figures.GetFirstFigure(); figure != nullptr;
             figure = figure->next) {
            if (++count > static_cast<int>(size))
                kwfuzz::Fail("more figures than the table has bytes");
            int nodes = 0;
            const FigureNode* previous = nullptr;
            for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
                if (node->previous != previous || node->figure != figure)
                    kwfuzz::Fail("a loaded figure's nodes do not link up");
                if (project.points.FindPoint(node->point.id) == nullptr)
                    kwfuzz::Fail("a loaded node names a point that does not exist");
                previous = node;
                if (++nodes > figure->node_count)
                    break;
            }
            if (nodes != figure->node_count)
                kwfuzz::Fail("a loaded figure's node count is not its number of nodes");
        }
        if (count != figures.GetFigureCount())
            kwfuzz::Fail("the figure count is not the number of figures");
        figures.GetTable().Close();
        project.app.SetFigureDatabase(nullptr);
    }
    project.app.GetDbfContext()->GetCode4().closeAll();
    ExpectOnlyRepairs(path, data, size);
    cogo_fcf_free();
    return 0;
}
