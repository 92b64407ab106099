// Point/figure template files (".tpl", CPointTemplate::ReadFile): any bytes
// read as a template. A refused file leaves the template empty with a
// reason; a file read is written (which must succeed: everything the reader
// takes can be written), read back with nothing skipped, and gives the same
// points (IDs, codes, coordinates to the file's 4 decimals) and the same
// figures (node IDs); written and read once more it is the same template,
// node types included, and the same text.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "exchange/CPointTemplate.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TemplateProject {
    CKestrelwickApp app;
    CPointDatabase points;
};

TemplateProject& TheTemplateProject()
{
    static TemplateProject project;
    static bool ready = false;
    if (!ready) {
        project.app.SetPointDatabase(&project.points);
        // Lettered IDs reach more of the reader; numeric projects only
        // refuse more of them.
        project.app.SetAlphanumericIds(1);
        ready = true;
    }
    return project;
}

std::string Coordinate(double value)
{
    // As the file writes it: a value that shows as zero carries no sign.
    char text[400];
    std::snprintf(text, sizeof text, "%.4f", cogo_shown_value(value, 4));
    return text;
}

// The template as text: points with their coordinates to 4 decimals (or
// exactly) and figures with node IDs (and types).
std::string Describe(const CPointTemplate& t, bool exact)
{
    std::string out;
    for (const CTemplateEntry& e : t.GetEntries()) {
        if (e.kind == CTemplateEntry::KindPoint) {
            const CCgPoint* p = e.point;
            out += "P " + p->GetName().str() + "|" + p->GetCode().str() + "|";
            if (exact) {
                char text[100];
                std::snprintf(text, sizeof text, "%a %a %a", p->GetY(), p->GetX(), p->GetZ());
                out += text;
            } else {
                out += Coordinate(p->GetY()) + " " + Coordinate(p->GetX()) + " "
                    + (cogo_is_valid(p->GetZ()) ? Coordinate(p->GetZ()) : std::string("-"));
            }
            out += e.origin != 0 ? " origin\n" : "\n";
            continue;
        }
        out += "F";
        for (const FigureNode* n = e.figure->first_node; n != nullptr; n = n->next) {
            out += std::string(" ") + n->point.id;
            if (exact)
                out += ":" + std::to_string(n->node_type);
        }
        out += "\n";
    }
    return out;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(tpl_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    TheTemplateProject();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(tpl_fuzz)(const uint8_t* data, size_t size)
{
    TheTemplateProject();
    const std::string input(reinterpret_cast<const char*>(data), size);
    CPointTemplate first(1);
    if (first.ReadText(input) != 1) {
        if (first.GetCount() != 0 || first.GetLastError().IsEmpty())
            kwfuzz::Fail("a refused template keeps entries or gives no reason");
        return 0;
    }
    std::string written;
    if (!first.FormatText(written))
        kwfuzz::Fail("a template read could not be written");
    CPointTemplate second(1);
    if (second.ReadText(written) != 1 || !second.GetSkippedLines().empty())
        kwfuzz::Fail("a written template does not read back whole");
    if (Describe(first, false) != Describe(second, false))
        kwfuzz::Fail("a written template reads back other points or figures");
    std::string again;
    if (!second.FormatText(again))
        kwfuzz::Fail("a template read back could not be written");
    CPointTemplate third(1);
    if (third.ReadText(again) != 1)
        kwfuzz::Fail("a template written twice does not read back");
    std::string last;
    third.FormatText(last);
    if (Describe(second, true) != Describe(third, true) || again != last)
        kwfuzz::Fail("a template written and read back is not the same template");
    return 0;
}
