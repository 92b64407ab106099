/*
 * Reads the drawing as pairs of lines, a group code and its value, and turns them into calls on
 * the draw target. ReadGroup leaves the current pair in shared members, and the section, table and
 * entity readers act on those. An entity's groups are collected between two groups of code 0, so
 * it is drawn when the next one begins. A polyline spans several entities: its vertices gather
 * until SEQEND, where the whole is drawn. A false answer from a reading step travels up through
 * the callers and ends the read as failed.
 */
#include "exchange/DxfReader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::size_t kLongestKeptLine = 4096;
constexpr double kPi = 3.14159265358979323846;
// An elevation of exactly this value means "none" in some writers.
constexpr double kNoElevation = -999999.0;
// Replaces an empty name both in the layer table and in an entity's group 8, so nameless layers
// meet under one name.
constexpr const char* kNoName = "NO_NAME";
// No survey coordinate is this far from the datum's origin; a value beyond it
// is a damaged or foreign number, and drawing it would wreck the map's frame.
constexpr double kLargestCoordinate = 1e9;
constexpr const char* kBadCoordinate = " (bad coordinate)";

enum class ValueClass { Text, Integer, Real, None };

// The group code alone decides how the value line is parsed: 8 gives text, 62 an integer and 210 a
// real.
ValueClass ClassOf(int code)
{
    if ((code >= 0 && code <= 9) || (code >= 1000 && code <= 1009))
        return ValueClass::Text;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 175) || (code >= 1060 && code <= 1079))
        return ValueClass::Integer;
    if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239) ||
        (code >= 1010 && code <= 1059))
        return ValueClass::Real;
    // ReadGroup passes over pairs of this class, so a comment group 999 before a section does not
    // upset the structure checks.
    return ValueClass::None;
}

// A decimal integer with leading blanks and a sign allowed; no number reads
// as 0 and a number beyond an int is held at the int's range.
int ParseInteger(const std::string& line)
{
    errno = 0;
    const long long value = std::strtoll(line.c_str(), nullptr, 10);
    // strtoll stops at the long long limits on overflow, so even a number of thirty digits ends in
    // one of these two clamps.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// ReadLine splits at the line feed alone, so a CR LF file leaves a carriage return here;
// untrimmed, "EOF" or "ENDSEC" would not compare equal. Leading blanks stay.
void TrimRight(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                       text[end - 1] == '\n' || text[end - 1] == '\v' || text[end - 1] == '\f'))
        --end;
    text.resize(end);
}

// Angle 0 points along x and angles grow counter-clockwise: centre (10, 5), radius 2 and 90
// degrees give (10, 7). The centre's z is carried over.
DxfPoint OnCircle(const DxfPoint& centre, double radius, double degrees)
{
    const double radians = degrees * kPi / 180.0;
    return DxfPoint{centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians), centre.z};
}

// The three points of an arc from angle a1 counter-clockwise to a2 (degrees)
// by the reader's rules; false when the arc is too small to draw.
bool ArcPoints(const DxfPoint& centre, double radius, double a1, double a2, DxfPoint out[3])
{
    // Written as a negated comparison, the radius test also refuses a radius that is not a number.
    if (a1 == a2 || std::fabs(a1 - a2) < 0.1 || !(radius >= 0.0001))
        return false;
    // Keeps the middle point on the arc when it passes 0 degrees: 350 to 10 becomes 350 to 370,
    // with its middle at 360 rather than 180.
    if (a1 > a2)
        a2 += 360.0;
    out[0] = OnCircle(centre, radius, a1);
    out[1] = OnCircle(centre, radius, (a1 + a2) / 2.0);
    out[2] = OnCircle(centre, radius, a2);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y))
            return false;
    return true;
}

// The remainder of the difference by 360 is near zero for 0 to 360 as well as 90 to 450; the
// tolerance absorbs rounding. Two equal angles do not count as a circle.
bool IsFullCircle(double a1, double a2)
{
    return a1 != a2 && std::fabs(std::remainder(a2 - a1, 360.0)) < 1e-9;
}

// A comparison with a value that is not a number is false, so such points are refused too; exactly
// 1e9 still passes.
bool Usable(const DxfPoint& p)
{
    return std::fabs(p.x) <= kLargestCoordinate && std::fabs(p.y) <= kLargestCoordinate &&
           std::fabs(p.z) <= kLargestCoordinate;
}

DxfPoint Cross(const DxfPoint& a, const DxfPoint& b)
{
    return DxfPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// On failure the vector stays unchanged. Zero, infinite and not-a-number lengths are refused
// before the division.
bool Normalise(DxfPoint& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    v = DxfPoint{v.x / length, v.y / length, v.z / length};
    return true;
}

}  // namespace

DxfObjectFrame::DxfObjectFrame(const DxfPoint& extrusion)
{
    DxfPoint normal = extrusion;
    if (!Normalise(normal) || (normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0))
        return;  // the world's own axes
    // The arbitrary axis algorithm: the object's x axis is the world's y or
    // z axis crossed with the extrusion, whichever is not near it.
    constexpr double kNearPole = 1.0 / 64.0;
    const DxfPoint worldY{0.0, 1.0, 0.0}, worldZ{0.0, 0.0, 1.0};
    // Keeps the two crossed vectors from being nearly parallel, which would leave an x axis of
    // almost no length. For the extrusion (0, 0, -1) the y axis is used, giving x axis (-1, 0, 0)
    // and y axis (0, 1, 0).
    DxfPoint xAxis = std::fabs(normal.x) < kNearPole && std::fabs(normal.y) < kNearPole ? Cross(worldY, normal)
                                                                                          : Cross(worldZ, normal);
    DxfPoint yAxis = Cross(normal, xAxis);
    if (!Normalise(xAxis) || !Normalise(yAxis))
        return;
    // Cleared after both axes proved usable, so a failure above leaves the frame returning points
    // unchanged.
    m_world = false;
    m_x = xAxis;
    m_y = yAxis;
    m_z = normal;
}

// Adds up the three axes weighted by the point's coordinates. With the extrusion (0, 0, -1), the
// object point (5, 2, 0) becomes (-5, 2, 0).
DxfPoint DxfObjectFrame::ToWorld(const DxfPoint& p) const
{
    if (m_world)
        return p;
    return DxfPoint{p.x * m_x.x + p.y * m_y.x + p.z * m_z.x, p.x * m_x.y + p.y * m_y.y + p.z * m_z.y,
                    p.x * m_x.z + p.y * m_y.z + p.z * m_z.z};
}

CDxfReader::CDxfReader(DxfDrawTarget& target, int defaultColour) : m_target(target), m_defaultColour(defaultColour) {}

// Returns false at the end of the file or on a cancel, and callers treat both alike. A last line
// without a line feed still counts as a line, and so does an empty one.
bool CDxfReader::ReadLine(std::string& line)
{
    line.clear();
    // getc_unlocked takes no lock on the stream, so no other thread may use the file during the
    // read.
    int ch = getc_unlocked(m_file);
    if (ch == EOF)
        return false;
    std::uint64_t length = 0;
    while (ch != EOF && ch != '\n') {
        // Characters past the limit are dropped but still consumed and counted, so code and value
        // lines stay paired and the byte count stays right.
        if (line.size() < kLongestKeptLine)
            line.push_back(static_cast<char>(ch));
        ++length;
        ch = getc_unlocked(m_file);
    }
    m_bytesRead += length + (ch == '\n' ? 1 : 0);
    ++m_lines;
    // The mask lets the callback run once in 1024 lines.
    if (m_progress && (m_lines & 0x3FF) == 0 && !m_progress(m_bytesRead))
        return false;
    return true;
}

// Unlike ReadGroup, this leaves the current group's members alone and hands back codes of any
// class, with the value as text.
bool CDxfReader::ReadRawPair(int& code, std::string& value)
{
    std::string line;
    if (!ReadLine(line) || !ReadLine(value))
        return false;
    code = ParseInteger(line);
    TrimRight(value);
    return true;
}

// A pair sets the member of its own class; the other value members keep what earlier groups left,
// so callers must check m_code before using one.
bool CDxfReader::ReadGroup()
{
    std::string codeLine, value;
    for (;;) {
        if (!ReadLine(codeLine) || !ReadLine(value))
            return false;
        m_code = ParseInteger(codeLine);
        switch (ClassOf(m_code)) {
        case ValueClass::Text:
            TrimRight(value);
            m_string = value;
            return true;
        case ValueClass::Integer:
            m_int = ParseInteger(value);
            return true;
        case ValueClass::Real: {
            char* end = nullptr;
            // strtod stops at the first character it cannot use, so "12.5x" reads as 12.5; when it
            // finds no number it leaves end at the start of the text.
            const double number = std::strtod(value.c_str(), &end);
            // A value that is no finite number keeps the group's last one
            // and is marked, so that a coordinate read so is not drawn.
            m_realValid = end != value.c_str() && std::isfinite(number);
            if (m_realValid)
                m_real = number;
            return true;
        }
        case ValueClass::None:
            // Leaves the switch, not the loop, so the next pair is read.
            break;
        }
    }
}

// The reader can be used again, since the results of an earlier read are cleared first. The file
// is read from its current position and stays open for the caller to close.
bool CDxfReader::Read(std::FILE* file)
{
    m_file = file;
    m_bytesRead = 0;
    m_lines = 0;
    m_layers.clear();
    m_skipped.clear();
    m_vertices.clear();
    m_inPolyline = false;
    m_polylineBad = false;
    m_kind = Kind::None;
    bool ok = false;
    for (;;) {
        if (!ReadGroup() || m_code != 0)
            break;
        if (m_string == "SECTION") {
            if (!ReadSection())
                break;
        } else {
            ok = m_string == "EOF";
            break;
        }
    }
    // Reports the final byte count; the answer is ignored because nothing is left to cancel.
    if (ok && m_progress)
        m_progress(m_bytesRead);
    m_file = nullptr;
    return ok;
}

bool CDxfReader::ReadSection()
{
    if (!ReadGroup() || m_code != 2)
        return false;
    if (m_string == "TABLES")
        return ReadTables();
    // ReadEntities handles the current group before it reads another, so the first one must be
    // fetched here.
    if (m_string == "ENTITIES")
        return ReadGroup() && ReadEntities();
    return SkipSection();  // HEADER, CLASSES, BLOCKS, OBJECTS and any other
}

// Works on raw pairs so that the skipped content needs no number parsing. The end of the file
// before ENDSEC is a failure.
bool CDxfReader::SkipSection()
{
    int code = 0;
    std::string value;
    while (ReadRawPair(code, value))
        if (code == 0 && value == "ENDSEC")
            return true;
    return false;
}

bool CDxfReader::ReadTables()
{
    bool afterTable = false;
    for (;;) {
        if (!ReadGroup() || m_code != 0)
            return false;
        if (m_string == "ENDSEC")
            break;
        if (m_string == "TABLE") {
            if (!ReadTable())
                return false;
            afterTable = true;
        } else if (!afterTable) {
            return false;
        }
    }
    // Layers are handed over once the section has ended properly, so a section that breaks off
    // defines none.
    for (const DxfLayerEntry& entry : m_layers)
        m_target.DefineLayer(entry);
    return true;
}

bool CDxfReader::ReadTable()
{
    if (!ReadGroup() || m_code != 2)
        return false;
    const bool layerTable = m_string == "LAYER";
    // An entry that lacks a group keeps the value of the entry before it.
    DxfLayerEntry entry;
    // These values serve the first entry, which has none before it. If layer "A" has colour 3 and
    // the next entry lacks group 62, that one gets 3 too.
    entry.colour = m_defaultColour;
    entry.name = kNoName;
    bool inEntries = false;
    for (;;) {
        if (!ReadGroup())
            return false;
        // A group 0 ends the entry before it, so the entry is stored here and not when its own
        // name is read.
        if (m_code == 0) {
            if (layerTable && inEntries)
                m_layers.push_back(entry);
            if (m_string == "ENDTAB")
                return true;
            if (m_string == "LAYER")
                inEntries = true;
            continue;
        }
        // Passes over the groups of other tables and the layer table's own header groups ahead of
        // its first entry; a header's group 70 would otherwise end up in the flags.
        if (!layerTable || !inEntries)
            continue;
        switch (m_code) {
        case 2: entry.name = m_string.empty() ? kNoName : m_string; break;
        case 6: entry.linetype = m_string; break;
        case 70: entry.flags = m_int; break;
        case 62: entry.colour = m_int; break;
        default: break;
        }
    }
}

// On entry the section's first group must already be current.
bool CDxfReader::ReadEntities()
{
    for (;;) {
        if (m_code == 0) {
            // Must run before the ENDSEC test, or the section's last entity would be lost. At the
            // first group there is nothing collected and the call does nothing.
            CompleteEntity();
            if (m_string == "ENDSEC")
                return true;
            StartEntity(m_string);
        } else {
            TakeEntityGroup();
        }
        if (!ReadGroup())
            return false;
    }
}

void CDxfReader::CountSkipped(const std::string& name)
{
    ++m_skipped[name.empty() ? kNoName : name];
}

void CDxfReader::StartEntity(const std::string& name)
{
    static const struct { const char* name; Kind kind; } kKinds[] = {
        {"LINE", Kind::Line}, {"POINT", Kind::Point}, {"CIRCLE", Kind::Circle}, {"ARC", Kind::Arc},
        {"TEXT", Kind::Text}, {"TRACE", Kind::Trace}, {"3DFACE", Kind::Face3D}, {"SHAPE", Kind::Shape},
        {"POLYLINE", Kind::Polyline}, {"VERTEX", Kind::Vertex}, {"SEQEND", Kind::Seqend},
    };
    m_kind = Kind::Skipped;
    m_kindName = name;
    for (const auto& k : kKinds)
        if (name == k.name)
            m_kind = k.kind;
    // These kinds are counted at their name, before group 67 can be read, so paper space ones are
    // counted as well. The three known ones go on to be collected, but CompleteEntity draws
    // nothing for them.
    if (m_kind == Kind::Skipped || m_kind == Kind::Trace || m_kind == Kind::Face3D || m_kind == Kind::Shape) {
        CountSkipped(name);
        if (m_kind == Kind::Skipped)
            return;
    }
    // A file may leave out groups, so each collected entity starts from defaults instead of the
    // values of the one before.
    for (DxfPoint& p : m_points)
        p = DxfPoint();
    m_bulge = 0.0;
    m_radius = 0.0;
    m_angle1 = m_angle2 = 0.0;
    m_colour = 256;
    m_paperSpace = false;
    m_flags = 0;
    m_text.clear();
    m_extrusion = DxfPoint{0.0, 0.0, 1.0};
    m_badCoordinate = false;
    if (m_kind == Kind::Polyline) {
        m_vertices.clear();
        m_polylineFlags = 0;
        m_polylineBad = false;
        m_inPolyline = true;
    }
}

// Stores one group of the current entity. Nothing is drawn yet, because groups may come in any
// order.
void CDxfReader::TakeEntityGroup()
{
    if (m_kind == Kind::None)
        return;
    // Passed on at once, even for skipped kinds; drawing waits for the next group 0, so the layer
    // is selected by then.
    if (m_code == 8) {
        m_target.SelectLayer(m_string.empty() ? kNoName : m_string);
        return;
    }
    if (m_kind == Kind::Skipped)
        return;
    // A coordinate that is no number, not finite or beyond any survey's
    // reach leaves its entity undrawn.
    const bool coordinate = (m_code >= 10 && m_code <= 18) || (m_code >= 20 && m_code <= 28) ||
                            (m_code >= 30 && m_code <= 38);
    // The validity flag is needed because after an unreadable value m_real still holds the number
    // of an earlier group, which may look fine.
    if (coordinate && (!m_realValid || std::fabs(m_real) > kLargestCoordinate))
        m_badCoordinate = true;
    switch (m_code) {
    case 62: m_colour = m_int; break;
    case 67: if (m_int == 1) m_paperSpace = true; break;
    case 10: m_points[0].x = m_real; break;
    case 20: m_points[0].y = m_real; break;
    // Both groups write the same z, so the later one in the file wins. The "none" elevation
    // becomes 0.
    case 30:
    case 38: m_points[0].z = m_real == kNoElevation ? 0.0 : m_real; break;
    // The last digit picks the point: groups 12, 22 and 32 fill x, y and z of m_points[2].
    case 11: case 12: case 13: m_points[m_code - 10].x = m_real; break;
    case 21: case 22: case 23: m_points[m_code - 20].y = m_real; break;
    case 31: case 32: case 33: m_points[m_code - 30].z = m_real; break;
    case 40: m_radius = m_real; break;
    case 42: m_bulge = m_real; break;
    case 50: m_angle1 = m_real; break;
    case 51: m_angle2 = m_real; break;
    case 1: m_text = m_string; break;
    case 70: m_flags = m_int; break;
    case 210: m_extrusion.x = m_real; break;
    case 220: m_extrusion.y = m_real; break;
    case 230: m_extrusion.z = m_real; break;
    default: break;
    }
}

// Finishes the entity collected so far: a vertex is stored, a polyline's header saved, a SEQEND
// draws the polyline, and the other kinds are drawn or dropped.
void CDxfReader::CompleteEntity()
{
    const Kind kind = m_kind;
    // Cleared first so that an entity is not completed twice when another ENTITIES section
    // follows.
    m_kind = Kind::None;
    if (kind == Kind::Vertex) {
        // A vertex outside a polyline is dropped; one bad coordinate inside marks the whole
        // polyline as bad.
        if (m_inPolyline) {
            m_vertices.push_back(Vertex{m_points[0], m_bulge});
            m_polylineBad = m_polylineBad || m_badCoordinate;
        }
        return;
    }
    // Reached when the first VERTEX begins. The header values must be saved now, because
    // StartEntity resets the flags and extrusion for each vertex.
    if (kind == Kind::Polyline) {
        m_polylineFlags = m_flags;
        m_polylineFrame = DxfObjectFrame(m_extrusion);
        m_polylineBad = m_badCoordinate;
        return;
    }
    // This is the one place that draws polylines, so one without its SEQEND is not drawn.
    if (kind == Kind::Seqend) {
        if (m_inPolyline && !m_paperSpace) {
            if (m_polylineBad || m_badCoordinate)
                CountSkipped(std::string("POLYLINE") + kBadCoordinate);
            else
                DrawPolylineVertices();
        }
        m_inPolyline = false;
        m_vertices.clear();
        return;
    }
    if (m_paperSpace || kind == Kind::None || kind == Kind::Skipped)
        return;
    // Kinds that are not drawn were already counted in StartEntity; leaving them out here avoids
    // counting them twice.
    const bool drawable = kind == Kind::Line || kind == Kind::Point || kind == Kind::Circle || kind == Kind::Arc ||
                          kind == Kind::Text;
    if (drawable && m_badCoordinate) {
        CountSkipped(m_kindName + kBadCoordinate);
        return;
    }
    // Circles, arcs and texts lie in the plane of their extrusion; lines and
    // points are given in world coordinates.
    const DxfObjectFrame frame(m_extrusion);
    switch (kind) {
    case Kind::Line: {
        const double dx = m_points[1].x - m_points[0].x, dy = m_points[1].y - m_points[0].y,
                     dz = m_points[1].z - m_points[0].z;
        // The length includes z, so a vertical line is kept. A line shorter than 0.01 is dropped
        // without being counted.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.01)
            m_target.DrawPolyline(m_colour, {m_points[0], m_points[1]});
        break;
    }
    case Kind::Point:
        m_target.DrawMarker(m_colour, m_points[0]);
        break;
    case Kind::Circle:
        if (m_radius >= 0.0001)
            DrawCircleAround(frame, m_points[0], m_radius);
        break;
    case Kind::Arc:
        // An arc from an angle round to the same angle is the whole circle.
        if (m_radius >= 0.0001 && IsFullCircle(m_angle1, m_angle2))
            DrawCircleAround(frame, m_points[0], m_radius);
        else
            DrawArcByAngles(frame, m_points[0], m_radius, m_angle1, m_angle2);
        break;
    case Kind::Text:
        m_target.DrawText(frame.ToWorld(m_points[0]), ReplaceControlCodes(m_text.empty() ? "?" : m_text));
        break;
    default:
        break;
    }
}

// Takes the points at 0, 90 and 180 degrees in the object plane and then turns them into world
// coordinates.
void CDxfReader::DrawCircleAround(const DxfObjectFrame& frame, const DxfPoint& centre, double radius)
{
    const DxfPoint p[3] = {frame.ToWorld(OnCircle(centre, radius, 0.0)), frame.ToWorld(OnCircle(centre, radius, 90.0)),
                           frame.ToWorld(OnCircle(centre, radius, 180.0))};
    // A centre within the limit is not enough: x 990000000 with radius 20000000 reaches
    // 1010000000, beyond 1e9.
    if (!Usable(p[0]) || !Usable(p[1]) || !Usable(p[2])) {
        CountSkipped(m_kindName + kBadCoordinate);
        return;
    }
    m_target.DrawCircle(m_colour, p[0], p[1], p[2]);
}

// True means the arc was dealt with, either drawn or counted as bad; false means ArcPoints refused
// it and nothing was counted.
bool CDxfReader::DrawArcByAngles(const DxfObjectFrame& frame, const DxfPoint& centre, double radius, double a1,
                                 double a2, bool reversed)
{
    DxfPoint p[3];
    if (!ArcPoints(centre, radius, a1, a2, p))
        return false;
    for (DxfPoint& point : p)
        point = frame.ToWorld(point);
    if (!Usable(p[0]) || !Usable(p[1]) || !Usable(p[2])) {
        CountSkipped(m_kindName + kBadCoordinate);
        return true;
    }
    // Swaps the ends so the arc runs from a2 to a1; the middle point serves both directions.
    if (reversed)
        std::swap(p[0], p[2]);
    m_target.DrawArc(m_colour, p[0], p[1], p[2]);
    return true;
}

void CDxfReader::DrawPolylineVertices()
{
    const int flags = m_polylineFlags;
    bool closed = false;
    // Bit 1 is tested first, so flags of 9 give a closed polyline, and the frame below still sees
    // bit 8 and takes the vertices as world coordinates.
    if (flags & 1)
        closed = true;
    else if (flags & 8)
        closed = false;
    else if (flags & (16 | 64)) {
        CountSkipped(flags & 16 ? "POLYLINE (polygon mesh)" : "POLYLINE (polyface mesh)");
        return;
    }
    // A 3D polyline's vertices are world coordinates; a 2D polyline's lie in
    // the plane of its extrusion.
    const DxfObjectFrame frame = (flags & 8) ? DxfObjectFrame() : m_polylineFrame;
    std::vector<Vertex> vertices = std::move(m_vertices);
    m_vertices.clear();
    // Repeating the first vertex adds the closing segment, which uses the last vertex's bulge:
    // four vertices become five and give four segments. The copy's own bulge is not used.
    if (closed && vertices.size() > 2)
        vertices.push_back(vertices.front());
    if (vertices.size() < 2)
        return;
    // Collects consecutive straight segments as one polyline. It is flushed before an arc so that
    // the pieces reach the target in order.
    std::vector<DxfPoint> run;
    auto flush = [&] {
        if (run.size() >= 2)
            m_target.DrawPolyline(m_colour, run);
        run.clear();
    };
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const DxfPoint& p1 = vertices[i].point;
        const DxfPoint& p2 = vertices[i + 1].point;
        const double b = vertices[i].bulge;
        if (b != 0.0) {
            // The bulge is the tangent of a quarter of the included angle, so f is the cotangent
            // of half of it. From (0, 0) to (10, 0) with bulge 1, f is 0, the centre (5, 0) and
            // the radius 5. The angles are 180 and 0, so the arc passes through (5, -5); bulge -1
            // passes through (5, 5).
            const double f = (1.0 / b - b) / 2.0;
            const DxfPoint centre{(p1.x + p2.x - f * (p2.y - p1.y)) / 2.0, (p1.y + p2.y + f * (p2.x - p1.x)) / 2.0, 0.0};
            const double radius = std::hypot(centre.x - p1.x, centre.y - p1.y);
            // A tiny bulge can make 1 / b infinite; the segment is then drawn straight.
            if (std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius)) {
                const double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x) * 180.0 / kPi;
                const double a2 = std::atan2(p2.y - centre.y, p2.x - centre.x) * 180.0 / kPi;
                // Clockwise from P1 to P2 is counter-clockwise from P2 to P1.
                DxfPoint arc[3];
                // Tried before the flush, so a segment that turns out straight can still join the
                // current run.
                if (b > 0 ? ArcPoints(centre, radius, a1, a2, arc) : ArcPoints(centre, radius, a2, a1, arc)) {
                    flush();
                    DrawArcByAngles(frame, centre, radius, b > 0 ? a1 : a2, b > 0 ? a2 : a1, b < 0);
                    continue;
                }
            }
            // A bulge too small for an arc (an included angle under a tenth
            // of a degree) is a straight segment, never a gap.
        }
        // The run is empty at the start and after an arc, so the segment brings its first point;
        // otherwise p1 is already the run's last point.
        if (run.empty())
            run.push_back(frame.ToWorld(p1));
        run.push_back(frame.ToWorld(p2));
    }
    flush();
}

std::string CDxfReader::ReplaceControlCodes(const std::string& text)
{
    static const struct { const char* code; const char* by; } kCodes[] = {
        {"%%d", "\xB0"}, {"%%D", "\xB0"}, {"%%c", "\xD8"}, {"%%C", "\xD8"}, {"%%p", "\xB1"},
        {"%%P", "\xB1"}, {"%%o", ""}, {"%%O", ""}, {"%%u", ""}, {"%%U", ""},
    };
    // The table's order decides, not the text's: in "%%c20 %%d" the degree code is found first, it
    // alone is replaced, and "%%c" stays.
    for (const auto& c : kCodes) {
        if (text.find(c.code) == std::string::npos)
            continue;
        std::string out;
        std::size_t at = 0;
        // The step of 3 is the length of each code in the table. The search runs on the original
        // text, so replacements are not searched again.
        for (std::size_t found; (found = text.find(c.code, at)) != std::string::npos; at = found + 3)
            out.append(text, at, found - at).append(c.by);
        out.append(text, at, std::string::npos);
        return out;
    }
    return text;
}

std::string CDxfReader::SkippedSummary() const
{
    if (m_skipped.empty())
        return {};
    std::string text = "Entities not drawn:";
    bool first = true;
    // The map is sorted, so the names appear in alphabetical order, not in that of the file.
    for (const auto& [name, count] : m_skipped) {
        text += first ? " " : ", ";
        text += std::to_string(count) + " " + name;
        first = false;
    }
    return text + ".";
}
