// The figures database on a disk that refuses writes: the input is a run of
// edits (points added to figures with every line command, new figures,
// figures finished and made active, converted to splines and back,
// reversed, split, segments, figures and points deleted, points renamed
// in the figures), each
// made with the figures table working or refusing every write (the file
// fault hook, as a full disk). Whatever the table refused must not be kept
// in memory: at checkpoints, and at the end, the figures in memory must be
// exactly those that a reload of the table gives (numbers, status, node IDs
// and types in order). A figure whose nodes do not link up is a finding too.
//
// Each step is three bytes: the operation (bit 7: the disk refuses writes
// during it; with bit 6 as well, only after the first few writes, so that
// the table holds part of the edit), then two arguments.
// fuzz-options: -max_len=600
#include "FigureFuzzProject.h"
#include "FuzzSupport.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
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
#include <map>
#include <memory>
#include <string>

namespace {

bool g_diskFull = false;
int g_writesLeft = 0; // writes the table still takes once the disk is full

bool RefuseTableWrites(const std::string& path)
{
    return g_diskFull && path.find("_figures.dbf") != std::string::npos && g_writesLeft-- <= 0;
}

// The figures by number: status, then each node's ID and type in order.
std::string Describe(const CFigureDatabase& figures)
{
    std::map<int, std::string> byNumber;
    for (const FigureRecord* figure = figures.GetFirstFigure(); figure != nullptr; figure = figure->next) {
        std::string text = "status " + std::to_string(figure->status) + ":";
        int nodes = 0;
        const FigureNode* previous = nullptr;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
            if (node->previous != previous || node->figure != figure)
                kwfuzz::Fail("a figure's nodes do not link up");
            text += " ";
            text += node->point.id;
            text += "/" + std::to_string(node->node_type);
            previous = node;
            ++nodes;
        }
        if (nodes != figure->node_count)
            kwfuzz::Fail("a figure's node count is not its number of nodes");
        if (nodes == 0)
            continue; // a figure without nodes has no rows, by design
        if (byNumber.count(figure->number) != 0)
            kwfuzz::Fail("two figures share a number");
        byNumber[figure->number] = text;
    }
    std::string all;
    for (const auto& [number, text] : byNumber)
        all += std::to_string(number) + " " + text + "\n";
    return all;
}

void ExpectTableHoldsMemory(CFigureDatabase& figures, const std::string& base)
{
    g_diskFull = false;
    const std::string inMemory = Describe(figures);
    figures.Open(&kwfuzz::TheFigureProject().points, CString(base.c_str()));
    if (Describe(figures) != inMemory) {
        std::fprintf(stderr, "in memory:\n%s\nfrom the table:\n%s\n", inMemory.c_str(), Describe(figures).c_str());
        kwfuzz::Fail("the figures in memory are not the figures in the table");
    }
}

FigureRecord* NthFigure(const CFigureDatabase& figures, int n)
{
    FigureRecord* figure = figures.GetFirstFigure();
    for (int i = 0; figure != nullptr && i < n; ++i)
        figure = figure->next;
    return figure;
}

FigureNode* NthNode(const FigureRecord* figure, int n)
{
    FigureNode* node = figure != nullptr ? figure->first_node : nullptr;
    for (int i = 0; node != nullptr && i < n; ++i)
        node = node->next;
    return node;
}

std::string PointId(int a)
{
    return std::to_string(a % kwfuzz::kFigureProjectPoints + 1);
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(figure_table_fault_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    kwfuzz::TheFigureProject();
    SetFileFaultHook(RefuseTableWrites);
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(figure_table_fault_fuzz)(const uint8_t* data, size_t size)
{
    static const int kCommands[]
        = { LineCommandStraight, LineCommandSpline, LineCommandArcThroughPoint, LineCommandArcByCentre };
    kwfuzz::FigureProject& project = kwfuzz::TheFigureProject();
    kwfuzz::RemoveTemp("JOB_figures.dbf");
    const std::string base = kwfuzz::TempPath("JOB");
    project.app.GetJobSettings()->figure_number = 1;
    {
        CFigureDatabase figures;
        project.app.SetFigureDatabase(&figures);
        figures.Open(&project.points, CString(base.c_str()));
        for (size_t at = 0; at + 3 <= size; at += 3) {
            const int op = data[at] & 0x3F;
            const int a = data[at + 1];
            const int b = data[at + 2];
            g_diskFull = (data[at] & 0x80) != 0;
            g_writesLeft = (data[at] & 0x40) != 0 ? 1 + (a >> 5) : 0;
            FigureRecord* figure = NthFigure(figures, b >> 2);
            switch (op % 12) {
            case 0:
            case 1: {
                CCgPoint* point = project.points.FindPoint(CString(PointId(a).c_str()));
                cogo_point_rec record;
                cogo_point_init(&record);
                point->ToCogoPoint(&record);
                figures.AddPointToFigure(&record, kCommands[b & 3], nullptr, figure, 0, (a >> 6) & 1);
                break;
            }
            case 2:
                figures.SetFigureActive(figure, (a & 1) != 0);
                break;
            case 3:
                figures.ConvertFigureToSplines(figure);
                break;
            case 4:
                figures.ConvertFigureToLines(figure);
                break;
            case 5:
                ExpectTableHoldsMemory(figures, base);
                break;
            case 6:
                if (figure != nullptr)
                    figures.ReverseFigure(figure, NthNode(figure, a & 7));
                break;
            case 7:
                // A split at the first node would leave a figure of none.
                if (FigureNode* node = NthNode(figure, a & 7); node != nullptr && node->previous != nullptr)
                    figures.SplitFigure(node);
                break;
            case 8:
                figures.DeleteSegment(NthNode(figure, a & 7));
                break;
            case 9:
                figures.DeleteFigure(figure, true);
                break;
            case 10:
                figures.DeletePointFromFigures(PointId(a).c_str());
                break;
            case 11:
                // To another stored point, so that the table's rows still
                // name points a reload finds.
                figures.RenamePointInFigures(PointId(a).c_str(), PointId(b).c_str(), nullptr);
                break;
            }
        }
        ExpectTableHoldsMemory(figures, base);
        figures.GetTable().Close();
        project.app.SetFigureDatabase(nullptr);
    }
    g_diskFull = false;
    project.app.GetDbfContext()->GetCode4().closeAll();
    kwfuzz::RemoveTemp("JOB_figures.dbf");
    cogo_fcf_free();
    return 0;
}
