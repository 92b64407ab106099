// A point/figure template: a group of points and figures saved from one
// place of a project (a building outline, a manhole with its connections)
// and inserted elsewhere with a rotation.
//
// A template either owns its objects (read from a ".tpl" file: the points
// and figures exist only inside it until Insert) or only refers to the
// project's points and figures (being collected for export).
//
// The ".tpl" file is text, one item per line, CR LF line ends:
//   Points_Start
//     Point,<id>,<northing>,<easting>,<elevation>,<code>
//   Points_End
//   (empty line)
//   Figures_Start
//     Figure_Start
//       Node,<point id>,<Tangent|Spline|Arc-Pnt|Arc-CW|Arc-CCW>
//     Figure_End
//   Figures_End
//   (empty line)
// Coordinates have 4 decimals; -99999999.0000 is no elevation. Fields are
// split at every comma; a field in braces is taken without them.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CCgPoint;
struct FigureRecord;

struct CTemplateEntry {
    enum { KindPoint = 0, KindFigure = 1 };
    int kind = KindPoint;
    // Point entry: the point as read (or the project point picked for
    // export) and the copy the placement moves (the same object for export).
    CCgPoint* point = nullptr;
    CCgPoint* workingCopy = nullptr;
    FigureRecord* figure = nullptr;
    // The key of the entry's preview marker: picking it makes the origin.
    int32_t previewKey = 0;
    int origin = 0;
};

class CPointTemplate {
public:
    explicit CPointTemplate(int ownsObjects);
    virtual ~CPointTemplate();
    CPointTemplate(const CPointTemplate&) = delete;
    CPointTemplate& operator=(const CPointTemplate&) = delete;

    // Deletes every entry, and with them the points and figures the
    // template owns.
    void Clear();
    // Append an entry unless the object is in the list already.
    void AddPoint(CCgPoint* point, CCgPoint* workingCopy, int origin);
    void AddFigure(FigureRecord* figure);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    int GetPointCount() const;
    const std::vector<CTemplateEntry>& GetEntries() const { return m_entries; }
    int OwnsObjects() const { return m_owns; }

    // The file's whole text (CR LF lines). False, with the reason in
    // GetLastError, when a point's ID or code cannot be written (a comma
    // would split it into two fields).
    bool FormatText(std::string& text);
    // Writes the file whole (a crash cannot leave half of it): 1 when
    // written, else 0 with the reason in GetLastError.
    int WriteFile(const CString& path);
    // Clears the template and reads the file: 1 when it was read, 0 (the
    // template left empty, the reason in GetLastError) when it cannot be
    // opened or is no template file (binary bytes, cut short, a coordinate
    // that is no number, an ID the project's point-ID rule refuses).
    // Lines that only miss a field, and nodes that name no template point,
    // are skipped and noted in GetSkippedLines.
    int ReadFile(const CString& path);
    int ReadText(const std::string& text);
    const CString& GetLastError() const { return m_error; }
    const std::vector<CString>& GetSkippedLines() const { return m_skipped; }

    // The working copy of the first point entry whose point has exactly this
    // name; none when there is none.
    CCgPoint* FindPoint(const char* name) const;
    // The origin entry's point as read; 0 when no entry is the origin.
    int GetOrigin(double* northing, double* easting, double* elevation) const;
    // The point entry whose preview marker has this key becomes the origin;
    // every other loses the flag (a key of no marker leaves no origin).
    void SetOrigin(int32_t key);
    // Places the template: the origin onto the insert point, turned by the
    // rotation (decimal degrees, clockwise as azimuths turn) about it.
    // The elevations shift by the insert point's elevation less the
    // origin's only when both have one. Nothing happens without an origin.
    void Transform(const CCgPoint* insertPoint, double rotation);
    // Stores the placed points (all but the origin, which the insert point
    // stands for) under the next point IDs, never over a stored point, and
    // builds the figures from the points that were stored. Answers how
    // many points were stored; the IDs the point database refused are in
    // GetRefusedIds. The points are stored all or none: -1 when their raw
    // records could not be written, the points were taken back and the
    // crew told why.
    int Insert(CCgPoint* insertPoint);
    const std::vector<CString>& GetRefusedIds() const { return m_refused; }
    // Draws the entries into the sketch segment: markers at the working
    // copies, figures as dashed lines.
    void DrawPreview(int32_t segment);

private:
    void FreeFigure(FigureRecord* figure);
    // Point entries by the name of their point as read.
    std::unordered_map<std::string, size_t> IndexPointNames() const;
    void Fail(const CString& reason);

    std::vector<CTemplateEntry> m_entries;
    int m_owns = 0;
    CString m_error;
    std::vector<CString> m_skipped;
    std::vector<CString> m_refused;
};
