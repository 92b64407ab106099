/*
 * Holds a set of survey points and figures as a template, moves between it and a line-based text
 * file, and places it in the project. Each point entry pairs the original point with a working
 * copy: Transform computes the copy from the original, and DrawPreview and Insert use the copy,
 * while writing and origin lookup use the original. Figure nodes refer to points by ID. A typical
 * run is ReadFile, Transform, DrawPreview, then Insert, with SetOrigin able to pick another origin
 * once the preview has given the points their keys. The ownership flag decides whether entries are
 * deleted with the template and whether Transform and Insert do anything. Failed reads and writes
 * leave their reason in m_error; skipped lines and refused IDs are listed separately.
 */
#include "exchange/CPointTemplate.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCUpdateLock.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kTemplateMaxIdLength = 32;
// Written in place of an unknown elevation, because the reader skips a point line whose elevation
// field is empty.
constexpr double kTemplateNoElevation = -99999999.0;

bool IsTemplateBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimTemplateBlanks(std::string_view text)
{
    while (!text.empty() && IsTemplateBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTemplateBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The fields of a line split at every comma; blanks around a field are
// dropped and a field in braces loses them. An empty field is absent.
std::vector<std::string> SplitTemplateFields(std::string_view line)
{
    // Empty fields stay in the result as empty strings, so callers can rely on fixed positions.
    // The line "Point, 12 ,{ A }" gives "Point", "12" and " A ": outer blanks go first, then one
    // pair of braces, and blanks inside the braces survive.
    std::vector<std::string> fields;
    for (;;) {
        const size_t comma = line.find(',');
        std::string_view field = TrimTemplateBlanks(line.substr(0, comma));
        if (field.size() >= 2 && field.front() == '{' && field.back() == '}')
            field = field.substr(1, field.size() - 2);
        fields.emplace_back(field);
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    return fields;
}

// A field as the reader will take it back: braces around a text that has
// blanks at an end or braces of its own.
std::string QuoteTemplateField(const std::string& field)
{
    // The reader strips exactly one pair of braces, so a text that already has a pair needs a
    // second one: "{A}" is written as "{{A}}" and comes back as "{A}". Without braces, " A" would
    // come back as "A".
    const bool needsBraces = !field.empty()
        && (IsTemplateBlank(field.front()) || IsTemplateBlank(field.back())
            || (field.front() == '{' && field.back() == '}'));
    return needsBraces ? "{" + field + "}" : field;
}

// A text the file can hold as one field: no comma (the reader splits at
// every one) and no control character.
bool IsWritableTemplateField(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == ',' || (static_cast<unsigned char>(*c) < 0x20 && *c != '\t'))
            return false;
    return true;
}

// A whole field as a finite number (no locale, no trailing text).
bool ParseTemplateNumber(const std::string& field, double* value)
{
    const char* first = field.data();
    const char* last = field.data() + field.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, *value);
    // The end check refuses "12.5m", where parsing stops at the "m". The finite check is needed
    // because from_chars also accepts "inf" and "nan".
    return result.ec == std::errc() && result.ptr == last && std::isfinite(*value);
}

std::string FormatTemplateNumber(double value)
{
    // With "%.4f" the largest double has 309 digits before the point; sign, point, four decimals
    // and terminator still fit in 400 bytes.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.4f", cogo_shown_value(value, 4));
    return buffer;
}

// Gives the word for a node in the file. Minor and major arcs have no words of their own: only the
// turning sense is written, and ReadText works out the size of the arc again from that sense and
// the two neighbouring nodes.
const char* TemplateNodeWord(const FigureNode* node)
{
    switch (node->node_type) {
    case FigureNodeSpline: return "Spline";
    case FigureNodeOnArc: return "Arc-Pnt";
    case FigureNodeArcCentre:
    case FigureNodeArcCentreMajor: {
        const int major = node->node_type == FigureNodeArcCentreMajor ? 1 : 0;
        // A centre at either end of a figure lacks a start or an end point, so no turning sense
        // can be computed and a fixed word is used. The reader has no neighbour to test either and
        // leaves the node as FigureNodeArcCentre.
        if (node->previous == nullptr || node->next == nullptr)
            return "Arc-CW";
        const cogo_point_rec* start = &node->previous->point;
        const cogo_point_rec* end = &node->next->point;
        int ccw = CFigureDatabase::GetArcDirectionFromMidPoint(start, &node->point, end, major);
        // The reader decides minor or major from the turning sense alone; a
        // half circle (or an arc the element service cannot set up) takes
        // the sense that reads back as the same arc.
        if (CFigureDatabase::GetArcDirection(start, &node->point, end, ccw) != major
            && CFigureDatabase::GetArcDirection(start, &node->point, end, 1 - ccw) == major)
            ccw = 1 - ccw;
        return ccw != 0 ? "Arc-CCW" : "Arc-CW";
    }
    default: return "Tangent";
    }
}

// Both arc-centre types give the same command. Insert passes the difference between minor and
// major to AddPointToFigure as a separate argument.
int TemplateLineCommand(int nodeType)
{
    switch (nodeType) {
    case FigureNodeArcCentre:
    case FigureNodeArcCentreMajor: return LineCommandArcByCentre;
    case FigureNodeOnArc: return LineCommandArcThroughPoint;
    case FigureNodeSpline: return LineCommandSpline;
    default: return LineCommandStraight;
    }
}

CString TemplateLineNote(int line, const char* what)
{
    CString text;
    text.Format(LoadFormatStr(0, "Line %d: %s"), line, what);
    return text;
}

// An ID for a message: long ones are cut.
CString ShownTemplateId(const std::string& id)
{
    // An ID of 40 characters is shown whole; one of 41 becomes its first 40 characters and three
    // dots.
    if (id.size() <= 40)
        return CString(id);
    std::string shown(id, 0, 40);
    shown.append("...");
    return CString(shown);
}

} // namespace

// With a nonzero flag the template deletes the points and figures it holds; with zero they belong
// to someone else and are merely listed. ReadText switches the flag on, because it creates its own
// objects.
CPointTemplate::CPointTemplate(int ownsObjects) : m_owns(ownsObjects) {}

// Maps a point's name to its position in m_entries, so the result holds only until entries are
// added, removed or reordered. The keys come from the original points, so the names Insert gives
// the working copies do not enter the index.
std::unordered_map<std::string, size_t> CPointTemplate::IndexPointNames() const
{
    // The first entry of a name wins, as FindPoint answers.
    std::unordered_map<std::string, size_t> index;
    index.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind == CTemplateEntry::KindPoint)
            index.emplace(m_entries[i].point->GetName().str(), i);
    return index;
}

CPointTemplate::~CPointTemplate()
{
    Clear();
}

void CPointTemplate::FreeFigure(FigureRecord* figure)
{
    // A template's own figure is not linked into the project and was never
    // drawn with keys of its own: its nodes and the record are freed here
    // (the figures database's blocks are freed with std::free).
    if (figure == nullptr)
        return;
    for (FigureNode* node = figure->first_node; node != nullptr;) {
        // The link has to be read before the node that holds it is freed.
        FigureNode* next = node->next;
        std::free(node);
        node = next;
    }
    std::free(figure);
}

// Empties the template and deletes the entries' objects if they are owned. The ownership flag
// itself stays as it was, so it must still describe the present entries when this runs.
void CPointTemplate::Clear()
{
    if (m_owns != 0) {
        for (CTemplateEntry& entry : m_entries) {
            if (entry.kind == CTemplateEntry::KindFigure) {
                FreeFigure(entry.figure);
                continue;
            }
            // AddPoint lets both pointers name the same object when no separate copy is given; the
            // comparison keeps that object from being deleted twice.
            if (entry.workingCopy != entry.point)
                delete entry.workingCopy;
            delete entry.point;
        }
    }
    m_entries.clear();
}

// Adds a point unless this very object is already listed; the test compares addresses, not names.
// An owned point listed twice would be deleted twice by Clear. A repeated call changes nothing in
// the existing entry, its origin mark included.
void CPointTemplate::AddPoint(CCgPoint* point, CCgPoint* workingCopy, int origin)
{
    if (point == nullptr)
        return;
    for (const CTemplateEntry& entry : m_entries)
        if (entry.kind == CTemplateEntry::KindPoint && entry.point == point)
            return;
    CTemplateEntry entry;
    entry.kind = CTemplateEntry::KindPoint;
    entry.point = point;
    entry.workingCopy = workingCopy != nullptr ? workingCopy : point;
    entry.origin = origin != 0 ? 1 : 0;
    m_entries.push_back(entry);
}

// From here on an owning template frees the figure, so ReadText forgets its own pointer right
// after the call. As with points, the duplicate test is by address and prevents a double free.
void CPointTemplate::AddFigure(FigureRecord* figure)
{
    if (figure == nullptr)
        return;
    for (const CTemplateEntry& entry : m_entries)
        if (entry.kind == CTemplateEntry::KindFigure && entry.figure == figure)
            return;
    CTemplateEntry entry;
    entry.kind = CTemplateEntry::KindFigure;
    entry.figure = figure;
    m_entries.push_back(entry);
}

int CPointTemplate::GetPointCount() const
{
    int count = 0;
    for (const CTemplateEntry& entry : m_entries)
        if (entry.kind == CTemplateEntry::KindPoint)
            ++count;
    return count;
}

void CPointTemplate::Fail(const CString& reason)
{
    m_error = reason;
}

// ---- the file ---------------------------------------------------------------------------------

bool CPointTemplate::FormatText(std::string& text)
{
    // Builds the whole file in memory, points first and figures second. On false, the text may be
    // partly filled and must not be used; m_error then says which point or node stopped it.
    text.clear();
    text += "Points_Start\r\n";
    for (const CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindPoint)
            continue;
        const CCgPoint* point = entry.point;
        const CString name = point->GetName();
        const CString code = point->GetCode();
        // Commas and control characters cannot be quoted: the reader splits at commas even inside
        // braces and refuses a file with stray control characters. One such ID or code therefore
        // stops the whole export instead of producing a file that reads back differently.
        if (name.IsEmpty() || !IsWritableTemplateField(name) || !IsWritableTemplateField(code)) {
            CString reason;
            reason.Format(LoadFormatStr(0, "Point %s cannot be written to a template: its ID or code holds a comma."),
                static_cast<const char*>(name));
            Fail(reason);
            return false;
        }
        // NaN or infinity would be printed as a word, and ParseTemplateNumber would then refuse
        // the whole file on reading.
        if (!std::isfinite(point->GetY()) || !std::isfinite(point->GetX())) {
            CString reason;
            reason.Format(LoadFormatStr(0, "Point %s has no position."), static_cast<const char*>(name));
            Fail(reason);
            return false;
        }
        const double elevation = cogo_is_valid(point->GetZ()) && std::isfinite(point->GetZ()) ? point->GetZ()
                                                                                              : kTemplateNoElevation;
        text += "  Point," + QuoteTemplateField(name.str()) + "," + FormatTemplateNumber(point->GetY()) + ","
            + FormatTemplateNumber(point->GetX()) + "," + FormatTemplateNumber(elevation) + ","
            + QuoteTemplateField(code.str()) + "\r\n";
    }
    text += "Points_End\r\n\r\nFigures_Start\r\n";
    for (const CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindFigure)
            continue;
        text += "  Figure_Start\r\n";
        for (const FigureNode* node = entry.figure->first_node; node != nullptr; node = node->next) {
            // The ID sits in a fixed-size array, so the length is bounded by the array and does
            // not depend on a terminator being there.
            const std::string id(node->point.id, strnlen(node->point.id, sizeof node->point.id));
            if (id.empty() || !IsWritableTemplateField(id.c_str())) {
                CString reason;
                reason.Format(LoadFormatStr(0, "A node of point %s cannot be written to a template."), id.c_str());
                Fail(reason);
                return false;
            }
            text += "    Node," + QuoteTemplateField(id) + "," + TemplateNodeWord(node) + "\r\n";
        }
        text += "  Figure_End\r\n";
    }
    text += "Figures_End\r\n\r\n";
    return true;
}

// The text is complete before the disk is touched, so a template that cannot be formatted leaves
// an existing file at this path as it was. Returns 1 on success and 0 with m_error set.
int CPointTemplate::WriteFile(const CString& path)
{
    m_error.Empty();
    std::string text;
    if (!FormatText(text))
        return 0;
    if (!WriteFileAtomic(path, text)) {
        Fail("The template file " + UnsavedFileText(path));
        return 0;
    }
    return 1;
}

int CPointTemplate::ReadFile(const CString& path)
{
    // The template is emptied before the file is opened, so a failed open also leaves it empty.
    // ReadText clears again because it can be called on its own.
    Clear();
    m_error.Empty();
    m_skipped.clear();
    std::string text;
    if (!ReadWholeFile(path, text)) {
        CString reason;
        reason.Format(LoadFormatStr(0, "The template file could not be opened:\n%s"), static_cast<const char*>(path));
        Fail(reason);
        return 0;
    }
    return ReadText(text);
}

// Reads the text line by line, with flags for the section it is in. A line with missing fields, a
// repeated point ID or a node of an unknown point is skipped with a note in m_skipped. A bad ID, a
// bad number, an overlong code or an unfinished section refuses the file: the result is 0 and the
// template is empty. Unknown keywords, and points or nodes outside their sections, are passed over
// without a note.
int CPointTemplate::ReadText(const std::string& text)
{
    // This must come before m_owns is set to 1: entries held until now may belong to the project,
    // and Clear would delete them if the flag were already on.
    Clear();
    m_error.Empty();
    m_skipped.clear();
    // What is read lives only in the template.
    m_owns = 1;
    FigureRecord* figure = nullptr;
    auto dropFigure = [&] {
        FreeFigure(figure);
        figure = nullptr;
    };
    // Whatever goes wrong, the template is left empty: nothing of a file
    // that is not a template is kept.
    auto refuse = [&](const CString& reason) {
        // A figure still being read is not in m_entries yet, so Clear would miss it; it has to be
        // freed separately.
        dropFigure();
        Clear();
        Fail(reason);
        return 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A carriage return counts as a line end only before a line feed or as the last byte.
        // "\r\n" passes, while a lone "\r" between two letters refuses the file, as does a zero
        // byte.
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] == '\n'));
        if (c < 0x20 && c != '\t' && !lineEnd)
            return refuse(LoadStr(0, "The file is not a template file."));
    }
    CPointDatabase* database = GetAppPointDatabase();

    bool inPoints = false, inFigures = false, inFigure = false;
    bool firstPoint = true;
    // The working copies by name, for the nodes.
    std::unordered_map<std::string, CCgPoint*> readNames;
    FigureNode* previous = nullptr;
    // An arc centre waits here until the next node is read, because minor or major can be decided
    // only once the arc's end point is known. The turning sense from its word is kept beside it.
    FigureNode* pendingArc = nullptr;
    int pendingCounterClockwise = 0;

    size_t at = 0;
    int lineNumber = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        // For a last line without a line feed this lands one past the end of the text, which ends
        // the loop after that line has been handled.
        at = end + 1;
        ++lineNumber;
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The keyword is what stands before the first comma, without blanks. Indentation and
        // letter case therefore do not matter.
        const std::string_view keyword = TrimTemplateBlanks(line.substr(0, line.find(',')));
        const CString key(keyword);
        if (key.CompareNoCase("Points_Start") == 0) {
            inPoints = true;
        } else if (key.CompareNoCase("Points_End") == 0) {
            inPoints = false;
        } else if (key.CompareNoCase("Figures_Start") == 0) {
            inFigures = true;
        } else if (key.CompareNoCase("Figures_End") == 0) {
            inFigures = false;
        } else if (key.CompareNoCase("Figure_Start") == 0) {
            if (figure != nullptr) {
                return refuse(TemplateLineNote(lineNumber, "a figure starts before the one before it ends."));
            }
            // A zero-filled record as the figures database makes one; it is
            // never linked into the project.
            figure = static_cast<FigureRecord*>(std::calloc(1, sizeof(FigureRecord)));
            if (figure == nullptr)
                return refuse(LoadStr(0, "There is not enough memory for the template."));
            // Nodes must not link back into the figure before, nor may an arc centre left over
            // from it be completed by this figure's first node.
            previous = nullptr;
            pendingArc = nullptr;
            inFigure = true;
        } else if (key.CompareNoCase("Figure_End") == 0) {
            if (figure != nullptr) {
                AddFigure(figure);
                figure = nullptr;
            }
            previous = nullptr;
            pendingArc = nullptr;
            inFigure = false;
        } else if (key.CompareNoCase("Point") == 0 && inPoints) {
            const std::vector<std::string> fields = SplitTemplateFields(line);
            // Field 0 is the keyword, 1 the ID, 2 the northing, 3 the easting and 4 the elevation;
            // a code in field 5 is optional.
            if (fields.size() < 5 || fields[1].empty() || fields[2].empty() || fields[3].empty()
                || fields[4].empty()) {
                m_skipped.push_back(TemplateLineNote(lineNumber, "a point needs an ID, northing, easting and elevation."));
                continue;
            }
            const std::string& id = fields[1];
            const bool validId = id.size() <= kTemplateMaxIdLength
                && (database == nullptr || database->IsValidPointId(id.c_str()) == 1);
            if (!validId) {
                if (database != nullptr) {
                    CString message, hint, detail;
                    database->GetLastError(message, hint, detail);
                }
                CString reason;
                reason.Format(LoadFormatStr(0, "Line %d: \"%s\" is not a valid point ID."), lineNumber,
                    static_cast<const char*>(ShownTemplateId(id)));
                return refuse(reason);
            }
            double northing = 0.0, easting = 0.0, elevation = 0.0;
            if (!ParseTemplateNumber(fields[2], &northing) || !ParseTemplateNumber(fields[3], &easting)
                || !ParseTemplateNumber(fields[4], &elevation)) {
                return refuse(TemplateLineNote(lineNumber, "a coordinate is not a number."));
            }
            // One byte of the record's code array is kept for the terminator.
            const size_t codeRoom = sizeof(cogo_point_rec::code) - 1;
            if (fields.size() > 5 && fields[5].size() > codeRoom) {
                CString reason;
                reason.Format(LoadFormatStr(0, "Line %d: the code is longer than %d characters."), lineNumber,
                    static_cast<int>(codeRoom));
                return refuse(reason);
            }
            // The first point of an ID stays. This test follows the checks of ID, numbers and
            // code, so a repeated line with a bad coordinate still refuses the file instead of
            // being skipped.
            if (readNames.count(id) != 0) {
                m_skipped.push_back(TemplateLineNote(lineNumber, "a point of this ID is in the template already."));
                continue;
            }
            // Two objects are made for each point: this one keeps the file's coordinates, the copy
            // is the one that gets moved. The first point accepted becomes the origin; skipped
            // lines before it do not count.
            auto* point = new CCgPoint(CString(id));
            point->SetY(northing);
            point->SetX(easting);
            point->SetZ(cogo_is_valid(elevation) ? elevation : cogo_no_value);
            if (fields.size() > 5 && !fields[5].empty())
                point->SetCode(CString(fields[5]));
            auto* copy = new CCgPoint(CString(id));
            copy->CopyFrom(*point);
            AddPoint(point, copy, firstPoint ? 1 : 0);
            readNames.emplace(id, copy);
            firstPoint = false;
        } else if (key.CompareNoCase("Node") == 0 && inFigure && inFigures && figure != nullptr) {
            const std::vector<std::string> fields = SplitTemplateFields(line);
            if (fields.size() < 3 || fields[1].empty() || fields[2].empty()) {
                m_skipped.push_back(TemplateLineNote(lineNumber, "a node needs a point ID and a node type."));
                continue;
            }
            // A node line has no coordinates, so they come from the point already read under that
            // ID. A node that precedes its point's line in the file is skipped with a note.
            const auto named = readNames.find(fields[1]);
            CCgPoint* point = named != readNames.end() ? named->second : nullptr;
            if (point == nullptr) {
                CString note;
                note.Format(LoadFormatStr(0, "Line %d: the node's point %s is not in the template."), lineNumber,
                    static_cast<const char*>(ShownTemplateId(fields[1])));
                m_skipped.push_back(note);
                continue;
            }
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            // This node is the end point the waiting arc centre needed. The centre starts as
            // FigureNodeArcCentre and becomes major if GetArcDirection answers 1 for its turning
            // sense. This runs before the new node can start waiting itself, so two centres in a
            // row do not overwrite each other.
            if (pendingArc != nullptr) {
                if (pendingArc->previous != nullptr
                    && CFigureDatabase::GetArcDirection(
                           &pendingArc->previous->point, &pendingArc->point, &record, pendingCounterClockwise)
                        == 1)
                    pendingArc->node_type = FigureNodeArcCentreMajor;
                pendingArc = nullptr;
            }
            const CString word(fields[2]);
            int type = FigureNodeStraight;
            bool arc = false;
            if (word.CompareNoCase("Spline") == 0) {
                type = FigureNodeSpline;
            } else if (word.CompareNoCase("Arc-Pnt") == 0) {
                type = FigureNodeOnArc;
            } else if (word.CompareNoCase("Arc-CW") == 0 || word.CompareNoCase("Arc-CCW") == 0) {
                type = FigureNodeArcCentre;
                arc = true;
                pendingCounterClockwise = word.CompareNoCase("Arc-CCW") == 0 ? 1 : 0;
            }
            // Any other word (a file of a later version, a typing slip)
            // makes a straight node.
            FigureNode* node = CFigureDatabase::NewNode(&record, type);
            if (node == nullptr) {
                return refuse(LoadStr(0, "There is not enough memory for the template."));
            }
            node->figure = figure;
            node->previous = previous;
            if (previous != nullptr)
                previous->next = node;
            else
                figure->first_node = node;
            // The count is raised first, so node numbers start at 1.
            ++figure->node_count;
            node->node_number = figure->node_count;
            previous = node;
            if (arc)
                pendingArc = node;
        }
    }
    // Each opened section must have been closed again. Text without any section passes this test
    // and gives an empty template with result 1.
    if (figure != nullptr || inFigure || inPoints || inFigures)
        return refuse(LoadStr(0, "The template file is cut short: it ends inside a section."));
    // The points before the figures, each in file order, as the writer
    // writes them: a file with a figure before its points (or points after
    // a figure) reads the same as the file written from it.
    std::stable_partition(m_entries.begin(), m_entries.end(),
        [](const CTemplateEntry& entry) { return entry.kind == CTemplateEntry::KindPoint; });
    return 1;
}

// ---- placing and storing ---------------------------------------------------------------------

CCgPoint* CPointTemplate::FindPoint(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The search goes by the original's name, but the answer is the working copy, whose position
    // Transform may have changed and whose name Insert may have replaced.
    for (const CTemplateEntry& entry : m_entries)
        if (entry.kind == CTemplateEntry::KindPoint && entry.point->GetName().Compare(name) == 0)
            return entry.workingCopy;
    return nullptr;
}

// Reports the origin from the original point, so an earlier Transform does not affect it. Outputs
// passed as null are skipped, and the elevation may be cogo_no_value. Returns 0 and leaves the
// outputs alone when no point is marked.
int CPointTemplate::GetOrigin(double* northing, double* easting, double* elevation) const
{
    for (const CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindPoint || entry.origin == 0)
            continue;
        if (northing != nullptr)
            *northing = entry.point->GetY();
        if (easting != nullptr)
            *easting = entry.point->GetX();
        if (elevation != nullptr)
            *elevation = entry.point->GetZ();
        return 1;
    }
    return 0;
}

// Marks the point whose preview marker has this key, so DrawPreview must have run first to fill
// the keys. A key of 0, or one that matches no marker, leaves the template without an origin, and
// Transform then does nothing.
void CPointTemplate::SetOrigin(int32_t key)
{
    for (CTemplateEntry& entry : m_entries)
        if (entry.kind == CTemplateEntry::KindPoint)
            entry.origin = key != 0 && entry.previewKey == key ? 1 : 0;
}

// Rotates the template about its origin by an angle in degrees and moves the origin onto the
// insertion point. The result is always computed from the original points, so repeated calls do
// not add up and a new angle replaces the one before.
void CPointTemplate::Transform(const CCgPoint* insertPoint, double rotation)
{
    // Only a template's own copies move: an export template's entries are
    // the project's points.
    if (m_owns == 0 || insertPoint == nullptr)
        return;
    double originNorth = 0.0, originEast = 0.0, originElevation = 0.0;
    if (!GetOrigin(&originNorth, &originEast, &originElevation))
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    const double radians = units != nullptr
        ? units->ConvertAngle(rotation, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians)
        : rotation * cogo_deg_to_rad;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double insertElevation = insertPoint->GetZ();
    // An elevation difference needs both elevations; without one the
    // template's own elevations stay.
    const bool shift = cogo_is_valid(insertElevation) && cogo_is_valid(originElevation);
    // With the insertion point at 105 and the origin at 100, dz is 5 and a point at 98 is placed
    // at 103.
    const double dz = shift ? insertElevation - originElevation : 0.0;
    for (CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindPoint)
            continue;
        const double n = entry.point->GetY() - originNorth;
        const double e = entry.point->GetX() - originEast;
        // A positive angle turns north towards east. At 90 degrees the cosine is 0 and the sine 1,
        // so a point 10 north of the origin ends up 10 east of the insertion point.
        entry.workingCopy->SetY(n * c - e * s + insertPoint->GetY());
        entry.workingCopy->SetX(n * s + e * c + insertPoint->GetX());
        const double z = entry.point->GetZ();
        entry.workingCopy->SetZ(cogo_is_valid(z) ? z + dz : cogo_no_value);
    }
    // Figure nodes hold their own copies of the point data and would stay at the old place; they
    // are refreshed from the moved points. A node whose ID is not found keeps its data.
    const std::unordered_map<std::string, size_t> names = IndexPointNames();
    for (CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindFigure)
            continue;
        for (FigureNode* node = entry.figure->first_node; node != nullptr; node = node->next) {
            const auto found = names.find(std::string(node->point.id, strnlen(node->point.id, sizeof node->point.id)));
            if (found != names.end())
                m_entries[found->second].workingCopy->ToCogoPoint(&node->point);
        }
    }
}

// Stores the working copies in the project and then builds the figures from the stored points.
// Returns the number of points stored, 0 when a precondition is not met, or -1 when the raw
// records could not be written. A point the database refuses is left out by itself and its ID put
// in m_refused; the others go on.
int CPointTemplate::Insert(CCgPoint* insertPoint)
{
    m_refused.clear();
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = GetAppPointDatabase();
    CSetupManager* setup = app != nullptr ? app->GetSetupManager() : nullptr;
    if (m_owns == 0 || insertPoint == nullptr || database == nullptr || setup == nullptr)
        return 0;
    // The template's points are stored all or none: when their raw records
    // cannot be written, every point of it is taken back and the crew told
    // why.
    CPointStoreAction action;
    action.Begin();
    std::vector<cogo_point_rec> records;
    // The IDs the template's points were stored under, by entry.
    std::vector<CString> storedIds(m_entries.size());
    {
        CNDCUpdateLock lock;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            CTemplateEntry& entry = m_entries[i];
            // The origin is not stored, because it coincides with the insertion point, which takes
            // its place in the figures.
            if (entry.kind != CTemplateEntry::KindPoint || entry.origin != 0)
                continue;
            cogo_point_rec record;
            cogo_point_init(&record);
            entry.workingCopy->ToCogoPoint(&record);
            record.link = 0;
            char id[40] = "";
            // Points are stored under the setup manager's current ID, not under the name they have
            // in the template.
            setup->GetCurrentPointId(id);
            CUnitsSettings::StringToBuffer(id, record.id, sizeof record.id);
            // Never over a stored point: a refused store is told to the user.
            action.TakePoint(*database, record.id);
            if (database->StorePoint(
                    &record, 0, 1, cogo_role_user_entered(), cogo_dtm_attribute_null(), 1, 0, 0, 0, 1)
                == 1) {
                storedIds[i] = id;
                records.push_back(record);
            } else {
                // The point was handed to the action before the store was tried. A refused one has
                // to be dropped again, so that the action covers only points this run stored.
                action.ForgetLastPoint();
                m_refused.push_back(CString(id));
            }
            // Runs after a refused store as well, before the next entry asks for its ID.
            setup->SetNextPointId(id, 0);
        }
    }
    if (action.WriteRecords([&records](CRawFile* raw) {
            for (const cogo_point_rec& record : records)
                raw->WriteStorePoint(&record);
        })
        != 1) {
        // The points have been taken back, so the refusals no longer matter to the caller. The
        // working copies are renamed only after this check and still have their former names here.
        m_refused.clear();
        return -1;
    }
    CNDCUpdateLock lock;
    const int stored = static_cast<int>(records.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!storedIds[i].IsEmpty())
            m_entries[i].workingCopy->SetName(storedIds[i]);
    CFigureDatabase* figures = GetAppFigureDatabase();
    if (figures == nullptr)
        return stored;
    // The app pointer cannot be null here: the setup manager was obtained through it and was
    // checked at the top.
    fcf_feature_rec* code = app->GetCurrentFeatureCode();
    const std::unordered_map<std::string, size_t> names = IndexPointNames();
    for (const CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindFigure)
            continue;
        struct Placed {
            cogo_point_rec record;
            int type;
        };
        // The nodes are gathered before a figure is made, so that one with too few usable nodes is
        // never begun.
        std::vector<Placed> nodes;
        for (const FigureNode* node = entry.figure->first_node; node != nullptr; node = node->next) {
            const std::string id(node->point.id, strnlen(node->point.id, sizeof node->point.id));
            Placed placed {};
            cogo_point_init(&placed.record);
            placed.type = node->node_type;
            const auto found = names.find(id);
            // The entry count serves as the "not found" index, one past the last valid position.
            const size_t index = found != names.end() ? found->second : m_entries.size();
            if (index < m_entries.size() && m_entries[index].origin == 0) {
                // Only points that were stored carry figures.
                if (storedIds[index].IsEmpty() || !database->GetPointRecord(&placed.record, storedIds[index]))
                    continue;
            } else {
                insertPoint->ToCogoPoint(&placed.record);
            }
            nodes.push_back(placed);
        }
        // A line needs two points. A three-node figure with two refused points has one node left
        // and is not created.
        if (nodes.size() < 2)
            continue;
        // Null on the first call, then the figure returned by the call before, so that the nodes
        // follow one another in the same figure.
        FigureRecord* made = nullptr;
        for (Placed& placed : nodes) {
            FigureRecord* result = figures->AddPointToFigure(&placed.record, TemplateLineCommand(placed.type), code,
                made, 0, placed.type == FigureNodeArcCentreMajor ? 1 : 0);
            if (result == nullptr)
                break;
            made = result;
        }
    }
    return stored;
}

// Draws the working copies, so Transform must run first for the preview to show the new position.
// Each marker's key is kept in its entry for SetOrigin to match. Templates that own their points
// are drawn in a different colour from those listing project points. Without a figures database
// the markers are still drawn.
void CPointTemplate::DrawPreview(int32_t segment)
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return;
    const int colour = m_owns != 0 ? 3 : 1;
    for (CTemplateEntry& entry : m_entries)
        if (entry.kind == CTemplateEntry::KindPoint)
            entry.previewKey = model->InsertSketchMarkerAtCgPoint(segment, entry.workingCopy, colour, "(*)", 3, 0, 0);
    CFigureDatabase* figures = GetAppFigureDatabase();
    if (figures == nullptr)
        return;
    for (CTemplateEntry& entry : m_entries) {
        if (entry.kind != CTemplateEntry::KindFigure)
            continue;
        const SceneKey styled = model->CreateStyledSubsegment(segment, colour, "----", 1);
        figures->DrawFigure(entry.figure, styled, false);
    }
}
