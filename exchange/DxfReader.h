// Reading an ASCII DXF drawing: sections, the LAYER table and the entities
// LINE, POINT, CIRCLE, ARC, TEXT and POLYLINE (with VERTEX and SEQEND,
// bulges included), turned into the pieces a map draws: polylines, arcs and
// circles given by three points, markers and texts, each on a layer and in a
// colour. Every other entity is passed over and counted by its name, so the
// caller can say what was not drawn.
//
// Nothing in the file is trusted: there are no counts or lengths to follow,
// a line of any length is read (keeping its first 4096 characters), a
// number that is not one, or is not finite, reads as the rules below say,
// and the vertex list grows only with the file's own vertices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct DxfPoint {
    double x = 0.0, y = 0.0, z = 0.0;
};

// The plane an entity is drawn in, given by its extrusion direction (groups
// 210, 220, 230): object coordinates of circles, arcs, texts and 2D
// polylines are turned into world coordinates by DXF's arbitrary axis
// algorithm. The extrusion (0, 0, 1), or one that is no direction, leaves
// them as they are.
class DxfObjectFrame {
public:
    DxfObjectFrame() = default;
    explicit DxfObjectFrame(const DxfPoint& extrusion);
    DxfPoint ToWorld(const DxfPoint& objectPoint) const;

private:
    bool m_world = true;
    DxfPoint m_x, m_y, m_z;
};

// One entry of the LAYER table.
struct DxfLayerEntry {
    std::string name;
    std::string linetype;
    int flags = 0;
    int colour = 0;  // negative: the layer is off
};

// What the reader draws with. The reader names the layer before it draws on
// it; a colour of 256 means "by layer".
class DxfDrawTarget {
public:
    virtual ~DxfDrawTarget() = default;
    // After the TABLES section: each LAYER entry in file order.
    virtual void DefineLayer(const DxfLayerEntry& entry) = 0;
    // Group 8 of an entity (of any kind): the layer that entity is on.
    virtual void SelectLayer(const std::string& name) = 0;
    virtual void DrawPolyline(int colour, const std::vector<DxfPoint>& points) = 0;
    virtual void DrawArc(int colour, const DxfPoint& start, const DxfPoint& middle, const DxfPoint& end) = 0;
    virtual void DrawCircle(int colour, const DxfPoint& first, const DxfPoint& second, const DxfPoint& third) = 0;
    virtual void DrawMarker(int colour, const DxfPoint& point) = 0;
    // Texts take the layer's colour (the colour is not applied).
    virtual void DrawText(const DxfPoint& point, const std::string& text) = 0;
};

class CDxfReader {
public:
    // `defaultColour` is the first LAYER entry's colour when it has no
    // group 62.
    CDxfReader(DxfDrawTarget& target, int defaultColour);

    // Called as the reader moves through the file with the bytes read so
    // far; answering false cancels the read (a failure).
    void SetProgress(std::function<bool(std::uint64_t bytesRead)> progress) { m_progress = std::move(progress); }

    // Reads the whole file: true when it ended with the group 0 "EOF", false
    // on a structural failure (a group other than 0 where one is required, a
    // section without its name, the end of the file inside a section, table
    // or entity or before "EOF") or a cancel.
    bool Read(std::FILE* file);

    // Entities passed over (not drawn) by kind, e.g. "INSERT" -> 3; an
    // entity with a coordinate that is no number, not finite or beyond 1e9
    // is counted as e.g. "POINT (bad coordinate)".
    const std::map<std::string, int>& Skipped() const { return m_skipped; }
    // "Entities not drawn: 3 INSERT, 1 MTEXT." or empty when all were drawn.
    std::string SkippedSummary() const;

    // The TEXT control codes: the first of "%%d"/"%%D" (degree sign),
    // "%%c"/"%%C" (diameter), "%%p"/"%%P" (plus-minus), "%%o"/"%%O",
    // "%%u"/"%%U" (removed) that occurs is replaced wherever it occurs; the
    // signs are Windows-1252 bytes.
    static std::string ReplaceControlCodes(const std::string& text);

private:
    enum class Kind { None, Skipped, Line, Point, Circle, Arc, Text, Trace, Face3D, Shape, Polyline, Vertex, Seqend };
    struct Vertex {
        DxfPoint point;
        double bulge = 0.0;
    };

    bool ReadLine(std::string& line);
    bool ReadRawPair(int& code, std::string& value);
    bool ReadGroup();
    bool ReadSection();
    bool SkipSection();
    bool ReadTables();
    bool ReadTable();
    bool ReadEntities();
    void StartEntity(const std::string& name);
    void TakeEntityGroup();
    void CompleteEntity();
    void DrawCircleAround(const DxfObjectFrame& frame, const DxfPoint& centre, double radius);
    // False when the arc is too small to draw; `reversed` hands it over from
    // a2 to a1.
    bool DrawArcByAngles(const DxfObjectFrame& frame, const DxfPoint& centre, double radius, double a1, double a2,
                         bool reversed = false);
    void DrawPolylineVertices();
    void CountSkipped(const std::string& name);

    DxfDrawTarget& m_target;
    int m_defaultColour;
    std::function<bool(std::uint64_t)> m_progress;
    std::FILE* m_file = nullptr;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_lines = 0;

    // The current group.
    int m_code = 0;
    std::string m_string;
    int m_int = 0;
    double m_real = 0.0;
    bool m_realValid = true;  // the last real group's value line held a number

    std::vector<DxfLayerEntry> m_layers;
    std::map<std::string, int> m_skipped;

    // The entity being collected.
    Kind m_kind = Kind::None;
    std::string m_kindName;
    DxfPoint m_points[4];
    double m_bulge = 0.0;
    double m_radius = 0.0;
    double m_angle1 = 0.0, m_angle2 = 0.0;
    int m_colour = 256;
    bool m_paperSpace = false;
    int m_flags = 0;
    std::string m_text;
    DxfPoint m_extrusion{0.0, 0.0, 1.0};
    bool m_badCoordinate = false;

    // The polyline being collected.
    bool m_inPolyline = false;
    int m_polylineFlags = 0;
    DxfObjectFrame m_polylineFrame;
    bool m_polylineBad = false;
    std::vector<Vertex> m_vertices;
};
