#include "exchange/CFieldBookExport.h"

#include "exchange/CrLfText.h"
#include "platform/base/NumberText.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"
#include "platform/base/FileIo.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

const char* const kFieldBookUnits[] = { "UNIT FOOT DMS\n", "UNIT USFOOT DMS\n", "UNIT METER DMS\n" };

} // namespace

CFieldBookExport::CFieldBookExport() = default;

CFieldBookExport::~CFieldBookExport() = default;

// One command; its line feeds go out as CR LF, as a Windows text file.
void CFieldBookExport::Line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormattedCrLf(m_text, format, args);
    va_end(args);
}

int CFieldBookExport::Export(const CString& path, const CString& projectName)
{
    m_text.clear();
    CKestrelwickApp* app = GetApp();
    const std::time_t now = m_time != static_cast<std::time_t>(-1) ? m_time : std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    Line("JOB %s ! DT%s TM%s\n", projectName.c_str(), date, time);
    const cogo_job_rec* job = app != nullptr ? app->GetJobSettings() : nullptr;
    const int unit = job != nullptr ? job->linear_unit_index : 2;
    if (unit >= 0 && unit <= 2)
        Line("%s", kFieldBookUnits[unit]);
    Line("SCALE FACTOR %.6lf\n", job != nullptr ? job->scale_factor : 1.0);
    Line("EDM OFFSET 0.0000\nHORIZ ANGLE RIGHT\nVERT ANGLE ZENITH\n");

    // Points in the order of the point table.
    CPointDatabase* database = GetAppPointDatabase();
    CCgPoints* collection = database != nullptr ? database->GetCollection() : nullptr;
    if (collection != nullptr && collection->HasOpenTable()) {
        CPointTable& table = collection->GetPointTable();
        for (int found = table.GoTop(); found == 1;) {
            CCgPoint listed;
            table.ReadRecord(&listed);
            found = table.Next();
            const CCgPoint* point = database->FindPoint(listed.GetName());
            if (point == nullptr)
                continue;
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            if (!cogo_point_has_position(&record))
                continue;
            const char* noteGap = record.note[0] != '\0' ? " " : "";
            // A point without elevation goes without its elevation field,
            // never at the no-value mark.
            if (cogo_is_valid(record.elevation))
                Line("NE SS %s %.6f %.6f %.6f \"%s%s%s\"\n", record.id, ShownValue(record.north, 6),
                    ShownValue(record.east, 6), ShownValue(record.elevation, 6), record.code, noteGap,
                    record.note);
            else
                Line("NE SS %s %.6f %.6f \"%s%s%s\"\n", record.id, ShownValue(record.north, 6),
                    ShownValue(record.east, 6), record.code, noteGap, record.note);
        }
    }

    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (figures != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(figures->GetLock());
        for (const FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next)
            if (figure->first_node != nullptr)
                WriteFigure(*figure);
    }

    const bool written = WriteFileAtomic(path, m_text);
    m_text.clear();
    return written ? 1 : 0;
}

void CFieldBookExport::WriteFigure(const FigureRecord& figure)
{
    const char* code = figure.code != nullptr ? figure.code->name : figure.code_name;
    auto edge = [&](const char* word) {
        if (figure.sequence != 0)
            Line("%s %s%d\n", word, code, figure.sequence);
        else
            Line("%s %s\n", word, code);
    };
    auto pt = [this](const FigureNode* node) { Line("PT %s\n", node->point.id); };

    edge("BEG");
    // A figure begun as a spline is a smooth curve from its first point.
    bool spline = figure.first_node != nullptr && figure.first_node->node_type == FigureNodeSpline
        && figure.first_node->next != nullptr;
    if (spline)
        Line("MCS\n");
    for (const FigureNode* p = figure.first_node; p != nullptr;) {
        const FigureNode* next = p->next;
        if (p->node_type != FigureNodeStraight && p->node_type != FigureNodeSpline) {
            p = next;
            continue;
        }
        if (next == nullptr) {
            if (spline)
                pt(p);
            break;
        }
        if (p->node_type == FigureNodeSpline && next->node_type != FigureNodeSpline) {
            pt(p);
            pt(next);
            Line("MCE\n");
            spline = false;
        }
        switch (next->node_type) {
        case FigureNodeSpline:
            if (p->node_type != FigureNodeSpline) {
                Line("MCS\n");
                spline = true;
            }
            pt(p);
            p = next;
            break;
        case FigureNodeStraight:
            if (p->node_type != FigureNodeSpline) {
                pt(p);
                pt(next);
            }
            p = next;
            break;
        case FigureNodeArcCentre:
        case FigureNodeArcCentreMajor:
        case FigureNodeOnArc:
            if (next->next != nullptr) {
                if (next->node_type == FigureNodeOnArc)
                    Line("C3\n");
                pt(p);
                pt(next);
                pt(next->next);
                // The arc's middle node is passed over, so its end is next.
                p = next;
            } else {
                pt(p);
                pt(next);
                p = next->next;
            }
            break;
        default:
            p = next;
            break;
        }
    }
    if (spline)
        Line("MCE\n");
    edge("END");
}
