// The DXF writer of CDxfFile: the project as a minimal R12 drawing (a
// HEADER with the point display mode and size, one LAYER table, the
// ENTITIES), written whole through a temporary file or not at all.
#include "exchange/CDxfFile.h"

#include "exchange/CrLfText.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spline.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlRootCollections.h"
#include "model/MissingElevations.h"
#include "platform/base/AtomicFileWriter.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/lf_data_entry.h"
#include "ui/ProgressWindow.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// Records gather in memory and go to the file in pieces of this size.
constexpr size_t kDxfChunk = 1 << 20;

// The file's text: records are formatted with "\n" and each line end goes
// out as CR LF, as a Windows text file.
class DxfOutput {
public:
    explicit DxfOutput(AtomicFileWriter& file) : m_file(file) { m_text.reserve(kDxfChunk + 4096); }

    void Put(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        AppendFormattedCrLf(m_text, format, args);
        va_end(args);
        if (m_text.size() >= kDxfChunk)
            Flush();
    }
    // Bytes that already end their lines in CR LF.
    void PutRaw(const char* bytes, size_t length)
    {
        m_text.append(bytes, length);
        if (m_text.size() >= kDxfChunk)
            Flush();
    }
    bool Flush()
    {
        const bool ok = m_file.Append(m_text);
        m_text.clear();
        return ok;
    }

private:
    AtomicFileWriter& m_file;
    std::string m_text;
};

CString WithCrLf(const char* text)
{
    std::string out;
    AppendCrLf(out, text, std::strlen(text));
    return CString(out.c_str());
}

// The feature code whose name equals `text` ignoring case; an empty text
// names the first code. The list's current entry is left alone: an export
// must not change the code the crew is working with.
const fcf_feature_rec* FeatureCodeOf(const char* text)
{
    const fcf_feature_rec* first = cogo_fcf_first();
    if (text == nullptr || *text == '\0')
        return first;
    for (const fcf_feature_rec* code = first; code != nullptr; code = code->next)
        if (strcasecmp(code->name, text) == 0)
            return code;
    return nullptr;
}

// Layer and colours of a point's description or a figure's code.
struct DxfStyle {
    const char* layer = "DEFAULT";
    int symbolColour = 0;
    int lineColour = 0;
};

DxfStyle StyleOf(const char* text)
{
    DxfStyle style;
    const fcf_feature_rec* code = FeatureCodeOf(text);
    if (code == nullptr)
        return style;
    if (text != nullptr && *text != '\0' && code->line_level[0] != '\0')
        style.layer = code->line_level;
    style.symbolColour = code->symbol_color;
    style.lineColour = code->line_color;
    return style;
}

// A value as a "%f" group writes it: one that shows zero is written without
// its sign ("-0.000000" reads as a value a hair off).
double Group(double value)
{
    return cogo_shown_value(value, 6);
}

// The elevation group (30) of a position, line end included. DXF has no
// mark for a missing elevation: a position without one is written without
// its group, never at the no-value mark (a CAD program places it at 0, and
// the export's message names the points). Every entity of the writer
// takes its elevation from here.
struct ElevationGroup {
    char text[64] = "";
};

ElevationGroup ElevationGroupOf(double elevation)
{
    ElevationGroup group;
    if (cogo_is_valid(elevation))
        std::snprintf(group.text, sizeof group.text, " 30\n%f\n", Group(elevation));
    return group;
}

// The layers of the table that the feature codes bring: switched on, with
// a name that holds neither a blank nor a period.
bool IsTableLayer(const fcf_feature_rec& code)
{
    if (code.display_switch[0] == 0 || code.line_level[0] == '\0')
        return false;
    for (const char* c = code.line_level; *c != '\0'; ++c)
        if (*c == ' ' || *c == '.')
            return false;
    return true;
}

class FigureVertices {
public:
    FigureVertices(DxfOutput& out, const DxfStyle& style, int viewRes, CMissingElevations& missing)
        : m_out(out), m_style(style), m_viewRes(viewRes), m_missing(missing)
    {
    }

    void Vertex(double east, double north, double elevation)
    {
        m_out.Put(" 0\nVERTEX\n 8\n%s\n 10\n%f\n 20\n%f\n%s 62\n%d\n 70\n%d\n", m_style.layer, Group(east),
            Group(north), ElevationGroupOf(elevation).text, m_style.lineColour, 32);
    }
    void Vertex(const cogo_point_rec& p)
    {
        m_missing.Has(p.id, p.elevation);
        Vertex(p.east, p.north, p.elevation);
    }

    // Walks the nodes from the first; each node's own handling writes its
    // point, an arc's start writes the arc's inner vertices and the walk
    // goes on at the arc's end.
    void Walk(const FigureNode* first)
    {
        for (const FigureNode* p = first; p != nullptr;) {
            const FigureNode* before = p->previous;
            const FigureNode* next = p->next;
            const FigureNode* end = next != nullptr ? next->next : nullptr;
            int type = p->node_type;
            if (type == FigureNodeStraight && before != nullptr && before->node_type == FigureNodeSpline)
                type = FigureNodeSpline;
            if (next != nullptr && IsArcNode(next->node_type))
                type = FigureNodeArcCentre;
            if (type == FigureNodeStraight) {
                Vertex(p->point);
                p = next;
            } else if (type == FigureNodeArcCentre) {
                if (next != nullptr && end != nullptr && IsArcNode(next->node_type)) {
                    Arc(*p, *next, *end);
                    p = end;
                } else {
                    p = next;
                }
            } else if (type == FigureNodeSpline) {
                // A figure begun as a spline starts at its first point; each
                // later spline node brings the curve from the node before.
                if (before != nullptr)
                    Spline(*before, *p);
                Vertex(p->point);
                p = next;
            } else {
                p = next;
            }
        }
    }

private:
    static bool IsArcNode(int type)
    {
        return type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor || type == FigureNodeOnArc;
    }

    // One vertex per degree of arc (with the library's rounded 2 pi) from the start, short of the end (the
    // end node writes itself).
    void Arc(const FigureNode& start, const FigureNode& middle, const FigureNode& end)
    {
        const int set = middle.node_type == FigureNodeOnArc
            ? cogo_element_setup(2, 0, 0.0, &start.point, nullptr, &middle.point, nullptr, &end.point)
            : cogo_element_setup(1, middle.node_type == FigureNodeArcCentreMajor ? 1 : 0, 0.0, &start.point,
                  nullptr, &middle.point, nullptr, &end.point);
        const double radius = cogo_element_radius();
        if (set != 1 || !cogo_is_valid(radius) || radius <= 0.0)
            return;
        const double step = radius * cogo_two_pi / 360.0;
        const double length = cogo_element_total_length();
        // A station that reaches the end but for rounding (a sweep of whole
        // degrees) would repeat the end node's vertex.
        const double last = length - step * 1e-6;
        cogo_point_rec at = start.point;
        for (long k = 0;; ++k) {
            const double station = static_cast<double>(k) * step;
            if (!(station < last))
                break;
            if (cogo_element_point_at(station, 0.0, &at) == 1)
                Vertex(at);
        }
    }

    // The smooth curve from `from` to `to`, its first point (`from` itself,
    // which its own node wrote) dropped; `to` writes itself.
    void Spline(const FigureNode& from, const FigureNode& to)
    {
        const cogo_point_rec* tangentBefore
            = from.node_type == FigureNodeSpline && from.previous != nullptr ? &from.previous->point : nullptr;
        const cogo_point_rec* tangentAfter
            = to.node_type == FigureNodeSpline && to.next != nullptr ? &to.next->point : nullptr;
        if (cogo_spline_begin(tangentBefore, &from.point, &to.point, tangentAfter, m_viewRes) <= 0)
            return;
        double east = 0.0, north = 0.0, elevation = 0.0;
        bool first = true;
        while (cogo_spline_next(&east, &north, &elevation) == 1) {
            if (first) {
                first = false;
                continue;
            }
            Vertex(east, north, elevation);
        }
    }

    DxfOutput& m_out;
    const DxfStyle& m_style;
    int m_viewRes;
    CMissingElevations& m_missing;
};

// A text label's height as the file carries it: the number the typed text
// starts with, since readers refuse a group 40 value such as "0.5m".
double LabelHeightOf(CString text)
{
    text.TrimLeft();
    const CString number = text.SpanIncluding("0123456789.-");
    if (number.FindOneOf("0123456789") < 0)
        return 0.2;
    return CUnitsSettings::ParseLeadingNumber(number);
}

CString HeightText(double height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", height);
    return CString(text);
}

const char* LayerOr(const CString& layer, const char* fallback)
{
    return layer.IsEmpty() ? fallback : layer.c_str();
}

} // namespace

int CDxfFile::Write(DxfWriteOptions options)
{
    m_missingElevations.Empty();
    AtomicFileWriter file;
    if (!file.Open(options.path))
        return 0;
    CMissingElevations missing;
    DxfOutput out(file);
    CKestrelwickApp* app = GetApp();

    const double height = LabelHeightOf(options.textHeight);
    const CString heightText = HeightText(height);
    const char* idLayer = LayerOr(options.idLayer, "PNT_ID");
    const char* elevationLayer = LayerOr(options.elevationLayer, "PNT_ELEV");
    const char* descriptionLayer = LayerOr(options.descriptionLayer, "PNT_DESC");
    const char* noteLayer = LayerOr(options.noteLayer, "PNT_NOTE");
    const bool points = options.exportPoints == 1;

    out.Put(" 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n%s\n 0\nENDSEC\n", heightText.c_str());

    out.Put(" 0\nSECTION\n 2\nTABLES\n 0\nTABLE\n 2\nLAYER\n");
    const char* layerFormat = " 0\nLAYER\n 2\n%s\n 70\n0\n 62\n7\n 6\nCONTINUOUS\n";
    out.Put(layerFormat, "DEFAULT");
    if (points && options.pointIds == 1)
        out.Put(layerFormat, idLayer);
    if (points && options.elevations == 1)
        out.Put(layerFormat, elevationLayer);
    if (points && options.notes == 1)
        out.Put(layerFormat, noteLayer);
    if (points && options.descriptions == 1)
        out.Put(layerFormat, descriptionLayer);
    for (const fcf_feature_rec* code = cogo_fcf_first(); code != nullptr; code = code->next)
        if (IsTableLayer(*code))
            out.Put(layerFormat, code->line_level);
    if (options.exportContours == 1)
        out.Put(layerFormat, "CONTOUR");
    out.Put(" 0\nENDTAB\n 0\nENDSEC\n");

    out.Put(" 0\nSECTION\n 2\nENTITIES\n");

    CProgressWindow progress(AfxGetMainWnd(), LoadStr(28191, "Saving DXF"));

    CPointDatabase* database = GetAppPointDatabase();
    CCgPoints* collection = database != nullptr ? database->GetCollection() : nullptr;
    if (points && collection != nullptr) {
        const CCgPoints::PointMap& map = collection->GetPointMap();
        progress.SetMessage("%s", LoadStr(28192, "Points Data").c_str());
        progress.SetRange(0, static_cast<int>(map.GetCount()), 1);
        const double labelStep = 1.25 * height;
        CString key;
        CCgPoint* point = nullptr;
        for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
            map.GetNextAssoc(pos, key, point);
            progress.StepIt();
            if (point == nullptr)
                continue;
            // The point's description is its code (what the crew typed when
            // storing it), else its LandXML description.
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            // A point with no plan position has no place in a drawing.
            if (!cogo_point_has_position(&record))
                continue;
            const char* description = record.code;
            const char* note = record.note;
            const double east = Group(record.east);
            const double north = Group(record.north);
            const bool hasElevation = missing.Has(record.id, record.elevation);
            const double z = hasElevation ? Group(record.elevation) : 0.0;
            const ElevationGroup zGroup = ElevationGroupOf(record.elevation);
            const DxfStyle style = StyleOf(description);
            out.Put(" 0\nPOINT\n 8\n%s\n 10\n%f\n 20\n%f\n%s 62\n%d\n", style.layer, east, north, zGroup.text,
                style.symbolColour);
            const double x = Group(east + height / 4.0);
            double y = north;
            if (options.pointIds == 1) {
                out.Put(" 0\nTEXT\n 1\n%s\n 8\n%s\n10\n%f\n 20\n%f\n%s 40\n %s\n", record.id, idLayer, x, y,
                    zGroup.text, heightText.c_str());
                y = Group(y - labelStep);
            }
            const char* textFormat = " 0\nTEXT\n 1\n%s\n 8\n%s\n 10\n%f\n 20\n%f\n%s 40\n %s\n";
            if (options.descriptions == 1 && description[0] != '\0') {
                out.Put(textFormat, description, descriptionLayer, x, y, zGroup.text, heightText.c_str());
                y = Group(y - labelStep);
            }
            // A point without elevation has no elevation to label.
            if (options.elevations == 1 && hasElevation) {
                char label[64];
                std::snprintf(label, sizeof label, "%.3f", cogo_shown_value(z, 3));
                out.Put(textFormat, label, elevationLayer, x, y, zGroup.text, heightText.c_str());
                y = Group(y - labelStep);
            }
            if (options.notes == 1 && note[0] != '\0') {
                out.Put(textFormat, note, noteLayer, x, y, zGroup.text, heightText.c_str());
                y -= labelStep;
            }
        }
    }

    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (options.exportLines == 1 && figures != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(figures->GetLock());
        progress.SetMessage("%s", LoadStr(28195, "Line Data").c_str());
        progress.SetRange(0, figures->GetFigureCount(), 1);
        const int viewRes = app->GetViewRes();
        for (const FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
            progress.StepIt();
            if (CFigureDatabase::CountNodes(figure) < 2)
                continue;
            const char* code = figure->code != nullptr ? figure->code->name : figure->code_name;
            const DxfStyle style = StyleOf(code);
            out.Put(" 0\nPOLYLINE\n 8\n%s\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 62\n%d\n 66\n1\n 70\n8\n", style.layer,
                style.lineColour);
            FigureVertices vertices(out, style, viewRes, missing);
            vertices.Walk(figure->first_node);
            out.Put(" 0\nSEQEND\n 8\n%s\n 62\n%d\n", style.layer, style.lineColour);
        }
    }

    bool written = true;
    if (options.exportContours == 1) {
        progress.SetMessage("%s", LoadStr(28196, "Contour Data").c_str());
        progress.SetRange(0, 1, 1);
        CNDCModel* model = GetAppMapModel();
        const double originX = model != nullptr ? model->GetOriginX() : 0.0;
        const double originY = model != nullptr ? model->GetOriginY() : 0.0;
        const double originZ = model != nullptr ? model->GetOriginZ() : 0.0;
        const CString head
            = WithCrLf(" 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n%f\n 66\n1\n 70\n0\n");
        const CString end = WithCrLf(" 0\nSEQEND\n 8\nCONTOUR\n");
        const CString vertex = WithCrLf(" 0\nVERTEX\n 8\nCONTOUR\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n0\n");
        CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection();
        CString key;
        CLandXmlElement* element = nullptr;
        for (POSITION pos = sets != nullptr ? sets->GetStartPosition() : nullptr; pos != nullptr;) {
            sets->GetNextAssoc(pos, key, element);
            auto* set = dynamic_cast<CSurfaces*>(element);
            if (set == nullptr)
                continue;
            CString name;
            CSurface* surface = nullptr;
            for (POSITION at = set->GetSurfaceMap().GetStartPosition(); at != nullptr;) {
                set->GetSurfaceMap().GetNextAssoc(at, name, surface);
                if (surface == nullptr || !surface->IsLinesVisible())
                    continue;
                // The library writes into a stream in memory; its text joins
                // the file's through the same whole-or-nothing write.
                char* text = nullptr;
                size_t length = 0;
                FILE* stream = open_memstream(&text, &length);
                if (stream == nullptr) {
                    written = false;
                    continue;
                }
                lf_set_dxf_contour_output(stream, head.c_str(), end.c_str(), vertex.c_str());
                // The library knows a surface by its name without dots and
                // blanks.
                lf_draw_contours(surface->GetLibraryName().c_str(), 0, originX, originY, originZ, 1);
                lf_set_dxf_contour_output(nullptr, "", "", "");
                if (std::fclose(stream) != 0)
                    written = false;
                else
                    out.PutRaw(text, length);
                std::free(text);
            }
        }
        progress.StepIt();
    }

    const char* tail = " 0\r\nENDSEC\r\n 0\r\nEOF";
    out.PutRaw(tail, std::strlen(tail));
    written = out.Flush() && written;
    progress.Hide();
    progress.DestroyWindow();
    if (!written || !file.Commit()) {
        file.Abandon();
        return 0;
    }
    m_missingElevations = missing.Text(
        LoadStr(0, "The drawing holds them without an elevation: a CAD program places them at 0."));
    return 1;
}
