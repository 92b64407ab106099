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
#include <string>
#include <string_view>

namespace {

const char* const kFieldBookUnits[] = { "UNIT FOOT DMS\n", "UNIT USFOOT DMS\n", "UNIT METER DMS\n" };

// A field book line is split into words at blanks, a text in double quotes
// being one word in which a backslash takes the character after it as it
// stands. A text is written so that the reader gets it back whole: in
// double quotes, with a double quote or backslash within behind a
// backslash.
std::string QuotedText(std::string_view text)
{
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    out += '"';
    return out;
}

// A word (a point ID, a figure's code, the job's name) as it stands, or
// quoted as a text when it would not read back as one word.
std::string Word(std::string_view text)
{
    if (text.empty() || text.find_first_of(" \t\"'\\!") != std::string_view::npos)
        return QuotedText(text);
    return std::string(text);
}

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
    Line("JOB %s ! DT%s TM%s\n", Word(projectName.c_str()).c_str(), date, time);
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
            std::string description = record.code;
            if (record.note[0] != '\0')
                description += std::string(" ") + record.note;
            const std::string id = Word(record.id);
            const std::string text = QuotedText(description);
            // A point without elevation goes without its elevation field,
            // never at the no-value mark.
            if (cogo_is_valid(record.elevation))
                Line("NE SS %s %.6f %.6f %.6f %s\n", id.c_str(), ShownValue(record.north, 6),
                    ShownValue(record.east, 6), ShownValue(record.elevation, 6), text.c_str());
            else
                Line("NE SS %s %.6f %.6f %s\n", id.c_str(), ShownValue(record.north, 6),
                    ShownValue(record.east, 6), text.c_str());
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
    std::string name = code != nullptr ? code : "";
    if (figure.sequence != 0)
        name += std::to_string(figure.sequence);
    const std::string figureName = Word(name);
    auto edge = [&](const char* word) { Line("%s %s\n", word, figureName.c_str()); };
    auto pt = [this](const FigureNode* node) { Line("PT %s\n", Word(node->point.id).c_str()); };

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
