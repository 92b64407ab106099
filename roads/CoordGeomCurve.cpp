/*
 * Models a circular arc of an alignment as four owned points (start, centre, end and PI) plus
 * optional attributes that each carry a mark for being set. Attributes are read first; when the
 * element ends, the arc is solved from its points, the values the file gave are put back and a
 * requested display is built. Solve() goes by m_solveMode to know which parts are given, so
 * methods that need another mode swap it in and restore it afterwards. Position queries set up the
 * cogo library's current element and must use it before anything solves again.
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
#include "roads/GeomAttribute.h"
#include "roads/RoadGridGeometry.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <iterator>
#include <cstring>

namespace {

// The type id of "Curve": its index in the reader's table of names.
constexpr int32_t kCurveTypeId = 18;
// The degree-to-radian factor of the arc's mid-point.
constexpr double kCurveArcDegToRad = 0.017453292519943334;

// The caller owns the returned point. The record must not be null, as it is read without a test.
template <class Point> Point* NewCurvePointFrom(const cogo_point_rec* record)
{
    auto* point = new Point();
    point->SetEasting(record->east);
    point->SetNorthing(record->north);
    point->SetElevation(record->elevation);
    point->SetName(CString(record->id));
    return point;
}

} // namespace

CCurve::CCurve(CLandXmlElement* parent)
{
    Reset();
    SetParent(parent);
    // Reset() leaves the solve mode alone, so a new curve gets its mode here; a copied one takes
    // it from its source in CopyAttributes().
    m_solveMode = kDefaultSolveMode;
}

CCurve::CCurve(const CCurve& other)
{
    Reset();
    CopyAttributes(other);
    SetParent(other.GetParent());
    CopyPointsFrom(other);
}

// The curve owns its four points, so a pointer given to a setter must not be deleted or shared
// elsewhere.
CCurve::~CCurve()
{
    delete m_start;
    delete m_center;
    delete m_end;
    delete m_pi;
}

// Clears the points and the marked attributes, but not the solve mode, the two degrees of curve or
// the chord direction. CopyAttributes() overwrites those four without condition.
void CCurve::Reset()
{
    SetStart(nullptr);
    SetCenter(nullptr);
    SetEnd(nullptr);
    SetPI(nullptr);
    m_rot = {};
    m_desc = {};
    m_name = {};
    m_oid = {};
    m_state = {};
    m_crvType = {};
    m_dirStart = {};
    m_dirEnd = {};
    m_delta = {};
    m_external = {};
    m_chord = {};
    m_midOrd = {};
    m_length = {};
    m_radius = {};
    m_staStart = {};
    m_tangent = {};
    SetTypeId(kCurveTypeId);
}

// Copies only the attributes that are set in the source; one the source lacks keeps its present
// value here, which is why callers run Reset() first. The OID is not carried over.
void CCurve::CopyAttributes(const CCurve& other)
{
    m_solveMode = other.m_solveMode;
    m_degreeArc = other.m_degreeArc;
    m_degreeChord = other.m_degreeChord;
    m_chordDirection = other.m_chordDirection;
    if (other.HasName())
        SetName(other.GetName());
    if (other.HasChord())
        SetChord(other.GetChord());
    if (other.HasCrvType())
        SetCrvType(other.GetCrvType());
    if (other.HasDelta())
        SetDelta(other.GetDelta());
    if (other.HasDesc())
        SetDesc(other.GetDesc());
    if (other.HasDirEnd())
        SetDirEnd(other.GetDirEnd());
    if (other.HasDirStart())
        SetDirStart(other.GetDirStart());
    if (other.HasExternal())
        SetExternal(other.GetExternal());
    // The field is read directly because GetLength() is not const and would solve the source curve
    // when its length is unset.
    if (other.m_length.has)
        SetLength(other.m_length.value);
    if (other.HasMidOrd())
        SetMidOrd(other.GetMidOrd());
    if (other.HasRadius())
        SetRadius(other.GetRadius());
    if (other.HasRot())
        SetRot(other.GetRot());
    if (other.HasStaStart())
        SetStaStart(other.GetStaStart());
    if (other.HasState())
        SetState(other.GetState());
    if (other.HasTangent())
        SetTangent(other.GetTangent());
}

// Each curve deletes its own points, so the copy needs separate objects and must not take over the
// source's pointers.
void CCurve::CopyPointsFrom(const CCurve& other)
{
    SetStart(ResolvedGeomPointCopy(other.m_start));
    SetEnd(ResolvedGeomPointCopy(other.m_end));
    SetPI(ResolvedGeomPointCopy(other.m_pi));
    SetCenter(ResolvedGeomPointCopy(other.m_center));
}

void CCurve::CopyFrom(const CCurve& other)
{
    // Without this test, copying a curve onto itself would lose everything in Reset() before it
    // could be copied.
    if (this == &other)
        return;
    Reset();
    CopyAttributes(other);
    SetParent(other.GetParent());
    CopyPointsFrom(other);
}

void CCurve::SetStart(CStart* start)
{
    ReplaceGeomPoint(m_start, start);
}

void CCurve::SetCenter(CCenter* center)
{
    ReplaceGeomPoint(m_center, center);
}

void CCurve::SetEnd(CEnd* end)
{
    ReplaceGeomPoint(m_end, end);
}

void CCurve::SetPI(CPI* pi)
{
    ReplaceGeomPoint(m_pi, pi);
}

// A stored rotation wins. Otherwise the shorter way round the centre from start to end decides,
// and counterclockwise is the answer when a point is missing.
CCurve::Rotation CCurve::GetEffectiveRotation() const
{
    if (m_rot.has && (m_rot.value == kClockwise || m_rot.value == kCounterClockwise))
        return static_cast<Rotation>(m_rot.value);
    cogo_point_rec s, c, e;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_center, &c) || !GeomPointRecord(m_end, &e))
        return kCounterClockwise;
    // These angles run counterclockwise from east, unlike azimuths. The remainder folds their
    // difference into -180 to 180 degrees: from 170 to -170 is -340, which folds to 20 and so
    // gives counterclockwise.
    const double from = std::atan2(s.north - c.north, s.east - c.east);
    const double to = std::atan2(e.north - c.north, e.east - c.east);
    return std::remainder(to - from, 2.0 * M_PI) >= 0.0 ? kCounterClockwise : kClockwise;
}

void CCurve::CreatePoints()
{
    SetStart(NewGeomPointAtOrigin<CStart>());
    SetCenter(NewGeomPointAtOrigin<CCenter>());
    SetPI(NewGeomPointAtOrigin<CPI>());
    SetEnd(NewGeomPointAtOrigin<CEnd>());
    SetStaStart(0.0);
    SetRot(kClockwise);
}

// The PI made by CreatePoints() stays at the origin until a solve moves it; it has to exist,
// because PlacePI() moves a PI but does not create one. Nothing is solved here. Any clockwise
// value other than 1 means counterclockwise.
void CCurve::SetFromPoints(
    const cogo_point_rec* start, const cogo_point_rec* center, const cogo_point_rec* end, int clockwise)
{
    CreatePoints();
    SetStart(NewCurvePointFrom<CStart>(start));
    SetEnd(NewCurvePointFrom<CEnd>(end));
    SetCenter(NewCurvePointFrom<CCenter>(center));
    SetRot(clockwise == 1 ? kClockwise : kCounterClockwise);
}

// A set length is returned as it stands. Otherwise the curve is solved from its points, which also
// rewrites radius, delta, chord, tangent and both directions, so this getter can change the curve.
// If the solve fails, the stored value is returned unchanged.
double CCurve::GetLength()
{
    const RoadGridGeometry grid;
    if (m_length.has)
        return m_length.value;
    SolveFromPoints();
    return m_length.value;
}

// Fills the three records and makes this arc the library's current element. False means that a
// point gave no record or that the library refused the arc.
bool CCurve::SetUpCogoArc(cogo_point_rec* s, cogo_point_rec* c, cogo_point_rec* e) const
{
    if (!GeomPointRecord(m_start, s) || !GeomPointRecord(m_center, c) || !GeomPointRecord(m_end, e))
        return false;
    // The turn sign tells which way is the shorter one from start to end. When it differs from the
    // stored rotation, the arc runs the long way round, and the second argument below becomes 1.
    const int turn = cogo_angle_turn_sign(s, c, e);
    const int rotation = m_rot.value == kClockwise ? 1 : -1;
    return cogo_element_setup(1, turn != rotation ? 1 : 0, 0.0, s, nullptr, c, nullptr, e) != 0;
}

// Returns 1 only when a point was found and the distance is no more than 0.001 past the arc's end.
// On a length of 100, 100.0005 gives 1 and 100.002 gives 0, yet in both cases the point has been
// filled in.
int CCurve::PointAt(cogo_point_rec* point, double distance, double offset)
{
    const RoadGridGeometry grid;
    cogo_point_rec s, c, e;
    if (point == nullptr || !SetUpCogoArc(&s, &c, &e))
        return 0;
    // The library works on a copy, so a failed call leaves the caller's point untouched and a good
    // one changes nothing but its coordinates.
    cogo_point_rec result = *point;
    if (cogo_element_point_at(distance, offset, &result) == 0)
        return 0;
    point->east = result.east;
    point->north = result.north;
    point->elevation = result.elevation;
    // The set-up above is the library's one current element; the length may
    // solve (and set up) again, so it is asked last.
    return distance < GetLength() + 0.001 ? 1 : 0;
}

int CCurve::DistanceOffsetOf(double* distance, double* offset, double easting, double northing)
{
    const RoadGridGeometry grid;
    // The records are declared outside the lambda so that they outlive the set-up and last for the
    // whole query.
    cogo_point_rec s, c, e;
    return ElementDistanceOffset(
        easting, northing, [&] { return SetUpCogoArc(&s, &c, &e); }, distance, offset);
}

// Intersects the line through origin with the full circle, whose radius is the distance from
// centre to start. The end point is not consulted, so a result may lie off the arc. The return
// value is 2 or 0, not a count taken from the library.
int CCurve::IntersectBearing(
    const cogo_point_rec* origin, double bearing, cogo_point_rec* first, cogo_point_rec* second)
{
    const RoadGridGeometry grid;
    cogo_point_rec s, c;
    if (origin == nullptr || first == nullptr || second == nullptr || m_start == nullptr || m_center == nullptr)
        return 0;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_center, &c))
        return 0;
    const double radius = cogo_distance(&c, &s);
    return cogo_intersect(&c, origin, 4, first, second, radius, bearing) == 0 ? 0 : 2;
}

// Moves the start and solves again in the default mode. Start and direction must be in place
// before Solve(), which reads them from the curve. Returns 1 when the solve succeeded.
int CCurve::RechainFrom(const CLandXmlPoint* point, double dir, int calculateDirections)
{
    const RoadGridGeometry grid;
    if (point == nullptr || m_start == nullptr)
        return 0;
    MoveGeomPointTo(m_start, point);
    if (calculateDirections == 1)
        SetDirStart(dir);
    const int mode = m_solveMode;
    m_solveMode = kDefaultSolveMode;
    const int result = Solve();
    m_solveMode = mode;
    return result;
}

// Solves in the mode that measures radius, chord and delta between the points; centre and end stay
// put, while the PI may move or, for a half circle, be dropped. With the centre at the origin,
// start 100 north, end 100 east and clockwise rotation, it gives radius 100, delta 90, chord
// 141.42, dirStart 90 and dirEnd 180.
int CCurve::SolveFromPoints()
{
    const RoadGridGeometry grid;
    const int mode = m_solveMode;
    m_solveMode = kGivenStart | kGivenCenter | kGivenEnd | kGivenRot;
    const int result = Solve();
    m_solveMode = mode;
    return result;
}

// Returns a chain of start, centre and end nodes that the caller owns, or null when a point or a
// node could not be had.
FigureNode* CCurve::MakeFigureNodes() const
{
    if (m_start == nullptr || m_center == nullptr || m_end == nullptr)
        return nullptr;
    cogo_point_rec s, c, e;
    GeomPointRecord(m_start, &s);
    GeomPointRecord(m_center, &c);
    GeomPointRecord(m_end, &e);
    // An arc of more than half a circle is the long way about its centre:
    // a minor-arc centre would draw the other arc.
    const int rotation = m_rot.value == kClockwise ? 1 : -1;
    const int turn = cogo_angle_turn_sign(&s, &c, &e);
    // For a clockwise arc of 270 degrees the shorter way is counterclockwise, so turn is -1
    // against a rotation of 1 and the arc is major. A turn of 0 has no shorter way and takes the
    // plain kind.
    const bool major = turn != 0 && turn != rotation;
    FigureNode* nodes[3] = {
        CFigureDatabase::NewNode(nullptr, FigureNodeStraight),
        CFigureDatabase::NewNode(nullptr, major ? FigureNodeArcCentreMajor : FigureNodeArcCentre),
        CFigureDatabase::NewNode(nullptr, FigureNodeStraight),
    };
    // All three nodes are requested before the test, so the loop may meet nulls, which free
    // ignores.
    if (nodes[0] == nullptr || nodes[1] == nullptr || nodes[2] == nullptr) {
        for (FigureNode* node : nodes)
            std::free(node);
        return nullptr;
    }
    const cogo_point_rec* places[3] = { &s, &c, &e };
    for (int i = 0; i < 3; ++i) {
        nodes[i]->point.east = places[i]->east;
        nodes[i]->point.north = places[i]->north;
        nodes[i]->point.elevation = places[i]->elevation;
    }
    nodes[0]->next = nodes[1];
    nodes[1]->next = nodes[2];
    return nodes[0];
}

// Draws the arc through its start, its middle and its end, and returns the scene key, or
// kSceneNoKey when there is nothing to draw.
int32_t CCurve::DrawArc()
{
    const RoadGridGeometry grid;
    cogo_point_rec s, c, e;
    if (!GeomPointRecord(m_start, &s) || !GeomPointRecord(m_center, &c) || !GeomPointRecord(m_end, &e))
        return kSceneNoKey;
    const double chord = cogo_distance(&s, &e);
    const double chordAzimuth = cogo_azimuth(&s, &e);
    double delta = 0.0;
    double middleAzimuth = 0.0;
    if (m_rot.value == kClockwise) {
        delta = cogo_normalize_azimuth(cogo_angle_difference(cogo_azimuth(&c, &s), cogo_azimuth(&c, &e)));
        // The chord from the start to the arc's middle spans half of delta, so it leaves the long
        // chord at a quarter of delta, on the side the arc bulges to.
        middleAzimuth = chordAzimuth - delta / 4.0;
    } else if (m_rot.value == kCounterClockwise) {
        delta = cogo_normalize_azimuth(cogo_angle_difference(cogo_azimuth(&c, &e), cogo_azimuth(&c, &s)));
        middleAzimuth = chordAzimuth + delta / 4.0;
    }
    // An end on the centre leaves no radius to draw with.
    if ((e.east == c.east && e.north == c.north) || !cogo_is_valid(delta))
        return kSceneNoKey;
    cogo_point_rec m = s;
    // Half the long chord is the projection of the line to the middle, hence the division by the
    // cosine. For radius 100, delta 90 and chord 141.42 that is 70.71 / cos 22.5 = 76.54. It holds
    // for major arcs too, since a quarter of a delta below 360 stays under 90 degrees.
    if (cogo_point_by_bearing(&s, middleAzimuth, (chord / 2.0) / std::cos(delta / 4.0 * kCurveArcDegToRad), &m) == 0)
        return kSceneNoKey;
    if (m.east == s.east && m.north == s.north)
        return kSceneNoKey;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapModel() == nullptr)
        return kSceneNoKey;
    CNDCModel* model = app->GetMapModel();
    // Flat at the model's own height.
    s.elevation = m.elevation = e.elevation = model->GetOriginZ();
    return model->InsertArcThroughRecords(&s, &m, &e);
}

void CCurve::BuildDisplay()
{
    const RoadGridGeometry grid;
    // The segment is opened last, so a curve lacking a point leaves none open. Past this line it
    // must be closed again, whether or not DrawArc() inserted anything.
    if (!HasAllPoints() || !OpenOwnSegment())
        return;
    DrawArc();
    scene_close_segment();
}

void CCurve::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomEnum(attributes, "rot", m_rot, ParseRotationType);
    ReadGeomEnum(attributes, "crvType", m_crvType, ParseCurveType);
    ReadGeomDouble(attributes, "chord", m_chord);
    ReadGeomDouble(attributes, "delta", m_delta);
    ReadGeomDouble(attributes, "dirEnd", m_dirEnd);
    ReadGeomDouble(attributes, "dirStart", m_dirStart);
    ReadGeomDouble(attributes, "external", m_external);
    ReadGeomDouble(attributes, "length", m_length);
    ReadGeomDouble(attributes, "midOrd", m_midOrd);
    ReadGeomDouble(attributes, "radius", m_radius);
    ReadGeomDouble(attributes, "staStart", m_staStart);
    ReadGeomDouble(attributes, "tangent", m_tangent);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "OID", m_oid);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // The display is only requested here; the points arrive as child elements later, so
    // OnEndElement() builds it.
    RequestDisplaySegment();
}

void CCurve::OnEndElement()
{
    MarkLoadedIfRequested();
    // A curve that does not solve keeps what it was read with. One that
    // solves from its points fills in only what the file left out: a value
    // the file gave is written back as read, not as recomputed from its
    // rounded points.
    GeomValue<double>* const given[] = { &m_dirStart, &m_dirEnd, &m_delta, &m_chord, &m_length, &m_radius,
        &m_tangent };
    GeomValue<double> read[std::size(given)];
    for (size_t i = 0; i < std::size(given); ++i)
        read[i] = *given[i];
    // The result may be ignored, because a failed solve changes nothing. External and midOrd need
    // no saving above, as the solver does not write them.
    SolveFromPoints();
    for (size_t i = 0; i < std::size(given); ++i)
        if (read[i].has)
            *given[i] = read[i];
    if (TakeDisplayRequest())
        BuildDisplay();
}

// Writes the stored fields rather than going through GetLength(), so saving does not set off a
// solve. Points that are null are left out.
void CCurve::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Curve");
    WriteGeomEnum("rot", m_rot, WriteRotationType, writer);
    WriteGeomDouble("chord", m_chord, writer);
    WriteGeomEnum("crvType", m_crvType, WriteCurveType, writer);
    WriteGeomDouble("delta", m_delta, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomDouble("dirEnd", m_dirEnd, writer);
    WriteGeomDouble("dirStart", m_dirStart, writer);
    WriteGeomDouble("external", m_external, writer);
    WriteGeomDouble("length", m_length, writer);
    WriteGeomDouble("midOrd", m_midOrd, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomDouble("radius", m_radius, writer);
    WriteGeomDouble("staStart", m_staStart, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    WriteGeomDouble("tangent", m_tangent, writer);
    WriteGeomText("oID", m_oid, writer);
    writer.Write(">");
    if (m_start != nullptr)
        m_start->WriteXml(writer);
    if (m_center != nullptr)
        m_center->WriteXml(writer);
    if (m_end != nullptr)
        m_end->WriteXml(writer);
    if (m_pi != nullptr)
        m_pi->WriteXml(writer);
    writer.Write("</Curve>");
}

// The parent adds its text first, so the description reads from the outer element inwards.
void CCurve::GetDescription(CString& text)
{
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
    text += LoadStr(27732, "Curve");
}
