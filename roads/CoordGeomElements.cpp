/*
 * Models a straight alignment element between an owned start and end point, with a length and
 * direction that are either given or measured from the points. A measured length is stored without
 * its mark and so follows the points, while a measured direction is marked as set and stays fixed.
 * When the element has been read, the direction is taken again from the points and a requested
 * display is built. Rechaining works the other way round: it moves the start and places the end
 * from length and direction, so both must be fixed before the move.
 */
#include "roads/CoordGeomElements.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "platform/scene/Scene.h"
#include "records/CFigureDatabase.h"
#include "roads/CoordGeomPoints.h"
#include "roads/RoadGridGeometry.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace {

// The type id of "Line": its index in the reader's table of names.
constexpr int32_t kLineTypeId = 19;

// The truncated degree-to-radian factor that moves a line's end point; kept
// as the field program has it, so that end points match its files.
constexpr double kLineEndDegToRad = 0.01745329251994;

// The line's point takes a copy of the other's (made when missing), or goes
// when the other has none.
template <class Point> void CopyLinePoint(Point*& mine, const Point* theirs)
{
    if (theirs == nullptr) {
        // The cast gives the null the point's own type, matching the pointer it replaces.
        ReplaceGeomPoint(mine, static_cast<Point*>(nullptr));
        return;
    }
    if (mine == nullptr)
        mine = new Point();
    // The qualified call copies just the CLandXmlPoint part and reuses an existing object, so
    // pointers to this line's point stay valid.
    mine->CLandXmlPoint::operator=(*theirs);
}

} // namespace

CLine::CLine(CLandXmlElement* parent)
{
    ResetFields();
    SetParent(parent);
    SetTypeId(kLineTypeId);
}

// CopyFrom() carries over neither the type id nor the parent, so both are set here.
CLine::CLine(const CLine& other)
{
    SetTypeId(kLineTypeId);
    CopyFrom(other);
    SetParent(other.GetParent());
}

CLine& CLine::operator=(const CLine& other)
{
    if (this != &other) {
        // CopyFrom() skips attributes the source lacks, so old values must be cleared first. The
        // points need no clearing, because CopyLinePoint() replaces or removes them.
        ResetFields();
        CopyFrom(other);
        SetParent(other.GetParent());
    }
    return *this;
}

CLine::~CLine()
{
    delete m_start;
    delete m_end;
}

// Leaves the points alone. The direction holds kNoValue while unset, and GetDir() returns just
// that when the points give no direction.
void CLine::ResetFields()
{
    m_desc = {};
    m_name = {};
    m_oid = {};
    m_state = {};
    m_length = {};
    m_staStart = { kNoValue, false };
    m_dir = { kNoValue, false };
}

// The line takes ownership of the point and deletes it in its destructor.
void CLine::SetStart(CStart* start)
{
    ReplaceGeomPoint(m_start, start);
}

void CLine::SetEnd(CEnd* end)
{
    ReplaceGeomPoint(m_end, end);
}

// Copies the set attributes and both points. The OID, the children and the parent are left to the
// caller.
void CLine::CopyFrom(const CLine& other)
{
    if (this == &other)
        return;
    if (other.HasDesc())
        SetDesc(other.GetDesc());
    if (other.HasName())
        SetName(other.GetName());
    // Direction and length are read as fields because their getters are not const and may measure
    // and store.
    if (other.m_dir.has)
        SetDir(other.m_dir.value);
    if (other.HasStaStart())
        SetStaStart(other.GetStaStart());
    if (other.HasState())
        SetState(other.GetState());
    if (other.m_length.has)
        SetLength(other.m_length.value);
    CopyLinePoint(m_start, other.m_start);
    CopyLinePoint(m_end, other.m_end);
}

void CLine::CreatePoints()
{
    SetStart(new CStart());
    SetEnd(new CEnd());
}

// Both records must be non-null. The points are put in place before the getters at the end run,
// since those measure between them.
void CLine::SetFromPoints(const cogo_point_rec* a, const cogo_point_rec* b)
{
    const RoadGridGeometry grid;
    auto* start = new CStart();
    start->SetEasting(a->east);
    start->SetNorthing(a->north);
    start->SetElevation(a->elevation);
    auto* end = new CEnd();
    end->SetEasting(b->east);
    end->SetNorthing(b->north);
    end->SetElevation(b->elevation);
    SetStart(start);
    SetEnd(end);
    SetStaStart(0.0);
    // Called for their effect: each stores what it measures when no value is set yet.
    GetDir();
    GetLength();
}

// Returns a given length, or else the distance between the points. Missing or coincident points
// leave the stored value as it was.
double CLine::GetLength()
{
    const RoadGridGeometry grid;
    if (m_length.has)
        return m_length.value;
    cogo_point_rec s, e;
    if (GeomPointRecord(m_start, &s) && GeomPointRecord(m_end, &e) && cogo_same_point(&s, &e) == 0) {
        const double distance = cogo_distance(&s, &e);
        // The mark stays off, so the next call measures again and the length follows any point
        // that has moved.
        if (std::isfinite(distance))
            m_length.value = distance;
    }
    return m_length.value;
}

// Unlike the length, a measured direction is stored as set: later calls return it even after a
// point has moved, until SetDir() or SetDirFromPoints() replaces it.
double CLine::GetDir()
{
    const RoadGridGeometry grid;
    if (m_dir.has)
        return m_dir.value;
    cogo_point_rec s, e;
    if (GeomPointRecord(m_start, &s) && GeomPointRecord(m_end, &e) && cogo_same_point(&s, &e) == 0)
        m_dir.Set(cogo_azimuth(&s, &e));
    return m_dir.value;
}

// Refreshes the values of length and direction but leaves their marks alone, so a given value
// stays given with a new number and an unset one stays unset.
void CLine::UpdateFromPoints()
{
    const RoadGridGeometry grid;
    cogo_point_rec s, e;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_end, &e))
        return;
    const double distance = cogo_distance(&s, &e);
    const double azimuth = cogo_azimuth(&s, &e);
    if (std::isfinite(distance))
        m_length.value = distance;
    if (cogo_is_valid(azimuth))
        m_dir.value = azimuth;
}

// Replaces even a direction that was given, and marks it as set.
void CLine::SetDirFromPoints()
{
    const RoadGridGeometry grid;
    cogo_point_rec s, e;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_end, &e))
        return;
    const double azimuth = cogo_azimuth(&s, &e);
    // Coincident points have no direction between them.
    if (cogo_same_point(&s, &e) == 0 && cogo_is_valid(azimuth))
        SetDir(azimuth);
}

// Places the end from start, direction and length; its elevation is not touched. A length or
// direction that is not set is measured from the present points first.
void CLine::ComputeEndPoint()
{
    const RoadGridGeometry grid;
    if (m_start == nullptr || m_end == nullptr)
        return;
    const double length = GetLength();
    const double dir = GetDir();
    if (length == kNoValue || !cogo_is_valid(dir) || !cogo_is_valid(m_start->GetNorthing())
        || !cogo_is_valid(m_start->GetEasting()))
        return;
    // Directions are azimuths, clockwise from north, so the cosine goes with north and the sine
    // with east. A length of 100 at 30 degrees moves the end 86.60 north and 50 east.
    const double north = m_start->GetNorthing() + length * std::cos(dir * kLineEndDegToRad);
    const double east = m_start->GetEasting() + length * std::sin(dir * kLineEndDegToRad);
    // Both coordinates are tested before either is stored, so the end cannot be left half moved.
    if (!std::isfinite(north) || !std::isfinite(east))
        return;
    m_end->SetNorthing(north);
    m_end->SetEasting(east);
}

// Finds the point at a distance along the line and an offset to its side, positive to the right.
// Unlike the curve's version it does not test the distance against the length, so points before
// the start or past the end also return 1.
int CLine::PointAt(cogo_point_rec* point, double distance, double offset)
{
    const RoadGridGeometry grid;
    cogo_point_rec s, e;
    if (point == nullptr || !GeomPointRecord(m_start, &s) || !GeomPointRecord(m_end, &e))
        return 0;
    if (!std::isfinite(distance) || !std::isfinite(offset))
        return 0;
    // Coincident points fall back on the stored direction and, failing that, on north.
    double azimuth = cogo_same_point(&s, &e) == 0 ? cogo_azimuth(&s, &e) : GetDir();
    if (!cogo_is_valid(azimuth))
        azimuth = 0.0;
    // Distance and offset become one bearing and one slant length. Heading north, distance 30 and
    // offset 40 give a turn of 53.13 and a length of 50. With distance -30 the bearing is 180 and
    // the turn -53.13, which still ends 40 to the east.
    const double bearing = distance >= 0.0 ? azimuth : azimuth + 180.0;
    double turn;
    // A zero distance would divide by zero, so the turn is square to the line. With a zero offset
    // as well the slant length is 0 and the turn has no effect.
    if (distance != 0.0)
        turn = std::atan(offset / distance) / cogo_deg_to_rad;
    else
        turn = offset > 0.0 ? 90.0 : -90.0;
    cogo_point_rec result = s;
    if (cogo_point_by_bearing(&s, bearing + turn, std::sqrt(distance * distance + offset * offset), &result) == 0)
        return 0;
    point->east = result.east;
    point->north = result.north;
    // The grade from start to end; a line without length keeps the start's
    // elevation (there is no grade to run on).
    const double horizontal = cogo_distance(&s, &e);
    // The grade runs on beyond both ends. From elevation 10 to 12 over 100, distance 25 gives 10.5
    // and distance 150 gives 13.
    if (cogo_is_valid(s.elevation) && cogo_is_valid(e.elevation) && horizontal > 0.0)
        point->elevation = s.elevation + distance / horizontal * (e.elevation - s.elevation);
    else
        point->elevation = s.elevation;
    return 1;
}

int CLine::DistanceOffsetOf(double* distance, double* offset, double easting, double northing)
{
    const RoadGridGeometry grid;
    cogo_point_rec s, e;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_end, &e))
        return 0;
    return ElementDistanceOffset(
        easting, northing,
        [&] { return cogo_element_setup(0, 0, 0.0, &s, nullptr, nullptr, nullptr, &e) != 0; }, distance, offset);
}

// Returns 1 when the bearing line meets this line between its ends, otherwise 0. The crossing is
// written to first even when it lies beyond an end. Second may be null; spare then takes its
// place.
int CLine::IntersectBearing(
    const cogo_point_rec* from, double bearing, cogo_point_rec* first, cogo_point_rec* second)
{
    const RoadGridGeometry grid;
    cogo_point_rec s, e;
    if (from == nullptr || first == nullptr || !GeomPointRecord(m_start, &s) || !GeomPointRecord(m_end, &e))
        return 0;
    cogo_point_rec spare;
    if (cogo_intersect(from, &s, 1, first, second != nullptr ? second : &spare, bearing, cogo_azimuth(&s, &e))
        == 0)
        return 0;
    auto plain = [](const cogo_point_rec& a, const cogo_point_rec& b) {
        return std::hypot(a.east - b.east, a.north - b.north);
    };
    // The crossing lies on the line's extension, so the two part distances add up to the whole
    // only between the ends. An overshoot of x adds 2x, so the slack of 0.0001 allows about
    // 0.00005 past either end.
    return plain(s, e) + 0.0001 >= plain(s, *first) + plain(*first, e) ? 1 : 0;
}

void CLine::RechainFrom(const CLandXmlPoint* point, double dir, int calculateDirections)
{
    const RoadGridGeometry grid;
    if (point == nullptr || m_start == nullptr || m_end == nullptr)
        return;
    // A line without a length attribute measures itself between its points:
    // its length is taken before the start moves, or the move would change
    // it (and every station after it). Its direction is fixed the same way.
    const bool hadLength = m_length.has;
    if (!hadLength)
        SetLength(GetLength());
    // Called to store the direction while the old start is still in place; otherwise
    // ComputeEndPoint() would measure from the new start to the old end.
    GetDir();
    MoveGeomPointTo(m_start, point);
    if (calculateDirections == 1)
        SetDir(dir);
    // A line from east 0 to east 100 whose start moves to east 50, north 20 ends at east 150,
    // north 20, with its length still 100.
    ComputeEndPoint();
    // The length was set only to survive the move; clearing it lets the line measure itself again.
    if (!hadLength)
        ClearLength();
}

// Returns the start node linked to the end node; the caller owns both. Null means that a point or
// a node was missing.
FigureNode* CLine::MakeFigureNodes() const
{
    cogo_point_rec s, e;
    if (m_start == nullptr || m_end == nullptr)
        return nullptr;
    GeomPointRecord(m_start, &s);
    GeomPointRecord(m_end, &e);
    FigureNode* first = CFigureDatabase::NewNode(nullptr, FigureNodeStraight);
    FigureNode* second = CFigureDatabase::NewNode(nullptr, FigureNodeStraight);
    // One request may have succeeded, so both are freed; free ignores a null.
    if (first == nullptr || second == nullptr) {
        std::free(first);
        std::free(second);
        return nullptr;
    }
    // Every field but the position stays zero, as in a node read from the
    // figures table.
    first->point.east = s.east;
    first->point.north = s.north;
    first->point.elevation = s.elevation;
    second->point.east = e.east;
    second->point.north = e.north;
    second->point.elevation = e.elevation;
    first->next = second;
    return first;
}

// Inserts into the segment that is open at the time, so BuildDisplay() opens one first. Coincident
// points draw nothing.
void CLine::Draw()
{
    const RoadGridGeometry grid;
    cogo_point_rec s, e;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_end, &e) || cogo_same_point(&s, &e) != 0)
        return;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapModel() == nullptr)
        return;
    app->GetMapModel()->InsertLineBetween(&s, &e, 1);
}

void CLine::BuildDisplay()
{
    // The segment is opened only after both points are known to exist, so an early return leaves
    // none open.
    if (m_start == nullptr || m_end == nullptr || !OpenOwnSegment())
        return;
    scene_set_text_alignment("<^");
    Draw();
    scene_close_segment();
}

void CLine::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "OID", m_oid);
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomDouble(attributes, "length", m_length);
    ReadGeomDouble(attributes, "dir", m_dir);
    ReadGeomDouble(attributes, "staStart", m_staStart);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // Only a request: the end points are read after the attributes, so drawing waits for
    // OnEndElement().
    RequestDisplaySegment();
}

void CLine::OnEndElement()
{
    MarkLoadedIfRequested();
    // The points decide the direction; a "dir" that disagrees gives way.
    SetDirFromPoints();
    if (TakeDisplayRequest())
        BuildDisplay();
}

// Writes the stored fields without calling the measuring getters, so saving does not change the
// line. The two points are members of their own and come before the other children.
void CLine::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Line");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomDouble("dir", m_dir, writer);
    WriteGeomDouble("length", m_length, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomDouble("staStart", m_staStart, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    WriteGeomText("oID", m_oid, writer);
    writer.Write(">");
    if (m_start != nullptr)
        m_start->WriteXml(writer);
    if (m_end != nullptr)
        m_end->WriteXml(writer);
    m_children.WriteXml(writer);
    writer.Write("</Line>");
}

void CLine::GetDescription(CString& text)
{
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
    CString own;
    own.Format(LoadFormatStr(27895, "Line %.3lf"), GetLength());
    text += own;
}
