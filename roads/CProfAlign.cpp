/*
 * Computes elevations, high and low points, station conflicts and drawings of a road's vertical
 * alignment from an ordered list of grade breaks and curves. An elevation query finds the two
 * usable elements around a distance (FindBracketOn), then ElevationOn chooses a parabola, a circle
 * or the straight grade; the plot and the 3D line sample their points through it. Elements carry
 * stations, but grades and curves are worked out in distances along the alignment, which is found
 * by climbing the parent links. The element list keeps an array beside its linked list, and the
 * two must hold the same order. The search for extrema keeps its position in the object, so
 * ResetExtremumSearch comes before a NextExtremum loop.
 */
#include "roads/CProfAlign.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/dp_geometry.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "platform/base/NumberText.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kProfAlignTypeId = 38;
constexpr int kGenericCollectionTypeId = 67;
constexpr uint32_t kProfAlignFlags = 0x0004;
// The four vertical types must stay consecutive, because IsVertical tests them as a range.
constexpr int kPviType = 40;
constexpr int kParaCurveType = 41;
constexpr int kUnsymParaCurveType = 42;
constexpr int kCircCurveType = 43;
// Lets a query just outside the profile still find a pair: with the last element at distance 100,
// x = 100.005 is answered and x = 100.02 is not.
constexpr double kBracketTolerance = 0.01;
// Two elements closer together than this have no grade, which keeps GradeOver from dividing by
// almost nothing.
constexpr double kSameDistance = 0.00001;
constexpr double kProfNoValue = -99999999.0;

bool IsVertical(const CLandXmlElement* element)
{
    if (element == nullptr)
        return false;
    int type = element->GetTypeId();
    return type >= kPviType && type <= kCircCurveType;
}

// Anything at or below the mark counts as missing, so the test does not depend on an exact match.
bool IsNone(double value)
{
    return value <= kProfNoValue;
}

// A vertical element with a station and an elevation.
bool IsUsable(const CLandXmlElement* element)
{
    return IsVertical(element) && !IsNone(static_cast<const CCoordElement*>(element)->GetRawNorthing())
        && !IsNone(static_cast<const CCoordElement*>(element)->GetRawElevation());
}

// The cast in this and the next two helpers is unchecked: test the type id before calling them.
double CurveLength(const CLandXmlElement* element)
{
    return static_cast<const CParaCurve*>(element)->GetLength();
}

double LengthIn(const CLandXmlElement* element)
{
    return static_cast<const CUnsymParaCurve*>(element)->GetLengthIn();
}

double LengthOut(const CLandXmlElement* element)
{
    return static_cast<const CUnsymParaCurve*>(element)->GetLengthOut();
}

// Half a circular curve's length, for the room it needs beside its
// neighbours (its own length when the file gives one).
double CircHalfLength(const CLandXmlElement* element)
{
    const auto* circ = static_cast<const CCircCurve*>(element);
    return circ->HasLength() && circ->GetLength() > 0.0 ? circ->GetLength() / 2.0 : 0.0;
}

// The circle of radius r tangent to the grade g1 (angle a1) ending at the
// PVI (dv, zv) and to the grade g2 leaving it: its tangent points' distances
// and its centre; below the curve at a crest, above it at a sag.
struct VerticalCircle {
    double start = 0.0;
    double end = 0.0;
    double cx = 0.0;
    double cz = 0.0;
    double radius = 0.0;
    bool crest = false;
};

bool MakeVerticalCircle(VerticalCircle& c, double dv, double zv, double radius, double g1, double g2)
{
    if (!(radius > 0.0) || !std::isfinite(radius) || g1 <= kProfNoValue || g2 <= kProfNoValue)
        return false;
    const double a1 = std::atan(g1);
    const double a2 = std::atan(g2);
    const double delta = a2 - a1;
    if (std::fabs(delta) < 1e-12)
        return false;
    // The tangent length is measured along the slope, so the cosine and sine of each grade's angle
    // turn it into distance and height.
    const double tangent = radius * std::tan(std::fabs(delta) / 2.0);
    const double xs = dv - tangent * std::cos(a1);
    const double zs = zv - tangent * std::sin(a1);
    c.start = xs;
    c.end = dv + tangent * std::cos(a2);
    c.crest = delta < 0.0;
    c.radius = radius;
    // The centre lies on the normal of the first grade at the curve's start.
    const double side = c.crest ? 1.0 : -1.0;
    c.cx = xs + side * radius * std::sin(a1);
    c.cz = zs - side * radius * std::cos(a1);
    return true;
}

// How far an element's curve reaches before and after its PVI.
double ReachBefore(const CLandXmlElement* element)
{
    // Parabola lengths are horizontal and the symmetric one is split evenly at its PVI: a length
    // of 80 reaches 40 to each side.
    if (element->GetTypeId() == kParaCurveType)
        return CurveLength(element) / 2.0;
    if (element->GetTypeId() == kUnsymParaCurveType)
        return LengthIn(element);
    if (element->GetTypeId() == kCircCurveType)
        return CircHalfLength(element);
    return 0.0;
}

double ReachAfter(const CLandXmlElement* element)
{
    if (element->GetTypeId() == kParaCurveType)
        return CurveLength(element) / 2.0;
    if (element->GetTypeId() == kUnsymParaCurveType)
        return LengthOut(element);
    if (element->GetTypeId() == kCircCurveType)
        return CircHalfLength(element);
    return 0.0;
}

// The grade from (da, a) to (db, b), as GradeBetween computes it.
double GradeOver(const CLandXmlElement* a, double da, const CLandXmlElement* b, double db)
{
    if (std::fabs(db - da) < kSameDistance)
        return kProfNoValue;
    // Elevation 100 at distance 50 and 103 at distance 150 give 0.03: grades here are plain
    // ratios, not percent.
    return (CProfAlign::GetElementElevation(b) - CProfAlign::GetElementElevation(a)) / (db - da);
}

// The index of the next usable element from `from` on, or the count.
size_t NextUsable(const std::vector<CLandXmlElement*>& order, size_t from)
{
    while (from < order.size() && !IsUsable(order[from]))
        ++from;
    return from;
}

// A station's distance along the alignment: the alignment's own
// conversion, done here without a call when there are no station
// equations (the same arithmetic then).
struct DistanceOf {
    // Keeps a reference to the alignment and a copy of its start station, so it is meant to live
    // only as long as one search.
    explicit DistanceOf(const CAlignment& owner)
        : alignment(owner)
        , plain(!owner.HasStationEquations())
        , start(owner.GetStaStart())
    {
    }
    // With a start station of 1000 and no equations, station 1250 lies at distance 250.
    double operator()(double station) const { return plain ? station - start : alignment.StationToDistance(station); }
    const CAlignment& alignment;
    bool plain;
    double start;
};

// The caller takes over the new element. The type id picks the class, since each class has its own
// CopyFrom.
CLandXmlElement* NewCopyOf(const CLandXmlElement* source, CLandXmlElement* parent)
{
    switch (source->GetTypeId()) {
    case kPviType: {
        auto* copy = new CPVI(parent);
        copy->CopyFrom(*static_cast<const CPVI*>(source));
        return copy;
    }
    case kParaCurveType: {
        auto* copy = new CParaCurve(parent);
        copy->CopyFrom(*static_cast<const CParaCurve*>(source));
        return copy;
    }
    case kUnsymParaCurveType: {
        auto* copy = new CUnsymParaCurve(parent);
        copy->CopyFrom(*static_cast<const CUnsymParaCurve*>(source));
        return copy;
    }
    case kCircCurveType: {
        auto* copy = new CCircCurve(parent);
        copy->CopyFrom(*static_cast<const CCircCurve*>(source));
        return copy;
    }
    default:
        // Other types are not copied, and CProfAlign::CopyFrom then leaves them out of its list.
        return nullptr;
    }
}

} // namespace

// The overrides below keep m_order equal to the linked list, so that searches can run over a plain
// array. Changes at either end adjust the array directly; changes in the middle rebuild it, which
// costs a walk over the whole list.
CVerticalElementCollection::CVerticalElementCollection()
{
    SetTypeId(kGenericCollectionTypeId);
}

void CVerticalElementCollection::WriteXml(CLandXmlWriter& writer)
{
    List::WriteXml(writer);
}

POSITION CVerticalElementCollection::AddTail(CLandXmlElement* element)
{
    m_order.push_back(element);
    return List::AddTail(element);
}

POSITION CVerticalElementCollection::AddHead(CLandXmlElement* element)
{
    m_order.insert(m_order.begin(), element);
    return List::AddHead(element);
}

POSITION CVerticalElementCollection::InsertBefore(POSITION pos, CLandXmlElement* element)
{
    POSITION added = List::InsertBefore(pos, element);
    // A POSITION gives no array index, so the order is read back from the list, and only after the
    // list itself has changed.
    Reindex();
    return added;
}

POSITION CVerticalElementCollection::InsertAfter(POSITION pos, CLandXmlElement* element)
{
    POSITION added = List::InsertAfter(pos, element);
    Reindex();
    return added;
}

void CVerticalElementCollection::SetAt(POSITION pos, CLandXmlElement* element)
{
    List::SetAt(pos, element);
    Reindex();
}

CLandXmlElement* CVerticalElementCollection::RemoveHead()
{
    // Erasing from an empty vector is undefined, hence the test.
    if (!m_order.empty())
        m_order.erase(m_order.begin());
    return static_cast<CLandXmlElement*>(List::RemoveHead());
}

CLandXmlElement* CVerticalElementCollection::RemoveTail()
{
    if (!m_order.empty())
        m_order.pop_back();
    return static_cast<CLandXmlElement*>(List::RemoveTail());
}

void CVerticalElementCollection::RemoveAt(POSITION pos)
{
    List::RemoveAt(pos);
    Reindex();
}

void CVerticalElementCollection::RemoveAll()
{
    m_order.clear();
    List::RemoveAll();
}

void CVerticalElementCollection::DeleteAll()
{
    // The array goes first, so that it never holds pointers to deleted elements.
    m_order.clear();
    List::DeleteAll();
}

void CVerticalElementCollection::Reindex()
{
    m_order.clear();
    m_order.reserve(static_cast<size_t>(GetCount()));
    for (POSITION pos = GetHeadPosition(); pos != nullptr;)
        m_order.push_back(GetNext(pos));
}

CProfAlign::CProfAlign(CLandXmlElement* parent)
    : m_elements(new CVerticalElementCollection)
    , m_spare(new CLandXmlElementList<CLandXmlElement>)
{
    SetParent(parent);
    SetTypeId(kProfAlignTypeId);
    SetFlags(kProfAlignFlags);
}

CProfAlign::~CProfAlign()
{
    delete m_elements;
    delete m_spare;
}

void CProfAlign::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<ProfAlign");
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    m_elements->WriteXml(writer);
    writer.Write("</ProfAlign>");
}

// The owner's description goes in first, so the text reads from the outer element to the inner
// one.
void CProfAlign::GetDescription(CString& text)
{
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
    text += LoadStr(28024, "ProfAlign: ");
    text += m_name.value;
}

void CProfAlign::ReadAttributes(LandXmlAttributesList attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // The segment takes the profile's name, so "name" must have been read by now.
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        CreateDisplaySegment(m_name.value);
}

void CProfAlign::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    // Drawing waits for the end tag because the elements are read between the two tags; at the
    // start tag there would be nothing to draw.
    if (IsDisplayRequested() && !IsDisplayBuilt()) {
        Draw3D();
        SetDisplayed();
    }
}

// Attributes the source does not set keep their present value, while the elements are replaced as
// a whole. The display segment stays this object's own.
void CProfAlign::CopyFrom(const CProfAlign& source)
{
    // Copying onto itself would delete the elements before they could be read.
    if (&source == this)
        return;
    if (source.m_desc.has)
        m_desc.Set(source.m_desc.value);
    if (source.m_name.has)
        m_name.Set(source.m_name.value);
    if (source.m_state.has)
        m_state.Set(source.m_state.value);
    m_elements->DeleteAll();
    for (POSITION pos = source.m_elements->GetHeadPosition(); pos != nullptr;) {
        CLandXmlElement* copy = NewCopyOf(source.m_elements->GetNext(pos), m_elements);
        if (copy != nullptr)
            m_elements->AddTail(copy);
    }
}

// The alignment is the fourth element up: the parent, two more links in the loop and a last step
// in the return. A shorter chain, or another type at that place, gives null, and the caller then
// has no distances to work with.
CAlignment* CProfAlign::GetAlignment() const
{
    CLandXmlElement* owner = GetParent();
    for (int link = 0; link < 2 && owner != nullptr; ++link)
        owner = owner->GetParent();
    return owner != nullptr ? dynamic_cast<CAlignment*>(owner->GetParent()) : nullptr;
}

double CProfAlign::StationToDistance(double station) const
{
    const CAlignment* alignment = GetAlignment();
    return alignment != nullptr ? alignment->StationToDistance(station) : kNoValue;
}

// Vertical elements keep their station in the northing of the coordinate they derive from.
double CProfAlign::GetElementStation(const CLandXmlElement* element)
{
    return IsVertical(element) ? static_cast<const CCoordElement*>(element)->GetRawNorthing() : kNoValue;
}

double CProfAlign::GetElementElevation(const CLandXmlElement* element)
{
    return IsVertical(element) ? static_cast<const CCoordElement*>(element)->GetRawElevation() : kNoValue;
}

// Works with distances, not raw stations, because a station equation makes the difference of two
// stations unequal to the length between them.
double CProfAlign::GradeBetween(const CLandXmlElement* a, const CLandXmlElement* b) const
{
    return GradeOver(a, StationToDistance(GetElementStation(a)), b, StationToDistance(GetElementStation(b)));
}

// Builds a new array on each call; the pointers in it still belong to the profile. Curve
// neighbours are taken from this array, so an element without a station or elevation is passed
// over and does not break a grade.
std::vector<CLandXmlElement*> CProfAlign::UsableElements() const
{
    std::vector<CLandXmlElement*> usable;
    usable.reserve(m_elements->GetOrder().size());
    for (CLandXmlElement* element : m_elements->GetOrder())
        if (IsUsable(element))
            usable.push_back(element);
    return usable;
}

// x is a distance from the alignment's start. The first pair that encloses it wins: with elements
// at 0, 100 and 200, x = 150 gives left 100, right 200, before 0 and no after, while x = 100 is
// answered by the pair 0 and 100.
bool CProfAlign::FindBracketOn(const CAlignment& alignment, double x, Bracket& bracket) const
{
    // One pass over the elements' array, converting each station once; the
    // loop stays small so that the elements' loads overlap.
    const std::vector<CLandXmlElement*>& order = m_elements->GetOrder();
    const DistanceOf distanceOf(alignment);
    CLandXmlElement* previous = nullptr;
    CLandXmlElement* current = nullptr;
    double previousDistance = 0.0;
    double currentDistance = 0.0;
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i) {
        CLandXmlElement* element = order[i];
        if (!IsUsable(element))
            continue;
        const double distance = distanceOf(GetElementStation(element));
        // The far end first: it fails for every pair before the bracket.
        if (x <= distance + kBracketTolerance && current != nullptr && currentDistance - kBracketTolerance <= x) {
            bracket.before = previous;
            bracket.dBefore = previousDistance;
            bracket.left = current;
            bracket.dLeft = currentDistance;
            bracket.right = element;
            bracket.dRight = distance;
            // The element after the pair supplies the outgoing grade for a curve at the right end.
            // It is looked up only once the pair is known.
            const size_t next = NextUsable(order, i + 1);
            bracket.after = next < count ? order[next] : nullptr;
            if (bracket.after != nullptr)
                bracket.dAfter = distanceOf(GetElementStation(bracket.after));
            return true;
        }
        // Moves the window on by one usable element; the one that drops out of the pair becomes
        // "before" for the next.
        previous = current;
        previousDistance = currentDistance;
        current = element;
        currentDistance = distance;
    }
    return false;
}

// When nothing is found, before and after are null but left and right keep what the caller had in
// them, so test the result before using those two.
int CProfAlign::FindBracket(double x, CLandXmlElement** before, CLandXmlElement** left, CLandXmlElement** right,
    CLandXmlElement** after) const
{
    *before = nullptr;
    *after = nullptr;
    const CAlignment* alignment = GetAlignment();
    Bracket bracket;
    if (alignment == nullptr || !FindBracketOn(*alignment, x, bracket))
        return 0;
    *before = bracket.before;
    *left = bracket.left;
    *right = bracket.right;
    *after = bracket.after;
    return 1;
}

// Despite the name, x is a distance along the alignment, as StationToDistance gives it, not a
// station.
int CProfAlign::ElevationAtStation(double* elevation, double x) const
{
    const CAlignment* alignment = GetAlignment();
    return alignment != nullptr ? ElevationOn(*alignment, elevation, x) : 0;
}

// Asks in turn whether x lies on the parabola of the right element, on that of the left one, on
// either circle, and last on the straight grade. Taking the alignment as an argument spares
// callers in a loop the climb through the parents.
int CProfAlign::ElevationOn(const CAlignment& alignment, double* elevation, double x) const
{
    Bracket b;
    if (!FindBracketOn(alignment, x, b))
        return 0;
    const CLandXmlElement* left = b.left;
    const CLandXmlElement* right = b.right;
    const double dl = b.dLeft;
    const double dr = b.dRight;
    const double zl = GetElementElevation(left);
    const double zr = GetElementElevation(right);
    double z = 0.0;
    int computed = 0;
    // A parabola that cannot be computed (a neighbour missing) gives no
    // elevation; it does not fall back to the grade line.
    bool onParabola = true;
    // The curve reaches back half its length from its PVI: at distance 200 with length 80, x = 170
    // is on it (40 > 30) and x = 150 is not (40 < 50).
    if (right->GetTypeId() == kParaCurveType && CurveLength(right) / 2.0 > dr - x) {
        // The curve at the right end needs the grade beyond it, hence the element after the pair.
        // For a curve at the left end the element before plays that part.
        computed = b.after != nullptr
            && SymParabolaElevation(&z, x, dr, zr, CurveLength(right), GradeOver(left, dl, right, dr),
                GradeOver(right, dr, b.after, b.dAfter));
    } else if (left->GetTypeId() == kParaCurveType && CurveLength(left) / 2.0 > x - dl) {
        computed = b.before != nullptr
            && SymParabolaElevation(&z, x, dl, zl, CurveLength(left), GradeOver(b.before, b.dBefore, left, dl),
                GradeOver(left, dl, right, dr));
    } else if (right->GetTypeId() == kUnsymParaCurveType && LengthIn(right) > dr - x) {
        computed = b.after != nullptr
            && UnsymParabolaElevation(&z, x, dr, zr, LengthIn(right), LengthOut(right),
                GradeOver(left, dl, right, dr), GradeOver(right, dr, b.after, b.dAfter));
    } else if (left->GetTypeId() == kUnsymParaCurveType && LengthOut(left) > x - dl) {
        computed = b.before != nullptr
            && UnsymParabolaElevation(&z, x, dl, zl, LengthIn(left), LengthOut(left),
                GradeOver(b.before, b.dBefore, left, dl), GradeOver(left, dl, right, dr));
    } else {
        onParabola = false;
    }
    // A circular curve follows its circle between its tangent points; on
    // the grades beyond them (and without a circle) the grade line holds.
    if (!onParabola && right->GetTypeId() == kCircCurveType && b.after != nullptr) {
        // Unlike a parabola, a circle is not tested for reach first: its tangent points follow
        // from radius and grades, and CircularCurveElevation refuses an x outside them.
        const double g1 = GradeOver(left, dl, right, dr);
        const double g2 = GradeOver(right, dr, b.after, b.dAfter);
        computed = CircularCurveElevation(&z, x, dr, zr, CircularCurveRadius(right, g1, g2), g1, g2);
    }
    // The left circle gets its turn only when the right one did not cover x.
    if (!onParabola && !computed && left->GetTypeId() == kCircCurveType && b.before != nullptr) {
        const double g1 = GradeOver(b.before, b.dBefore, left, dl);
        const double g2 = GradeOver(left, dl, right, dr);
        computed = CircularCurveElevation(&z, x, dl, zl, CircularCurveRadius(left, g1, g2), g1, g2);
    }
    if (!onParabola && !computed) {
        double grade = GradeOver(left, dl, right, dr);
        if (!IsNone(grade)) {
            z = zl + grade * (x - dl);
            computed = 1;
        }
    }
    // Reached for a parabola that lacks a neighbour or a length, or for two elements at
    // practically the same distance.
    if (!computed)
        return 0;
    // A null pointer is allowed for callers that only ask whether there is an elevation.
    if (elevation != nullptr)
        *elevation = z;
    return 1;
}

// Starts at the elevation where the curve leaves the first grade and adds the parabola over s, the
// distance from that point. Example: PVI at 100 with elevation 50, length 80, grades 0.03 and
// -0.02: at x = 100, s is 40 and z is 48.8 + 1.2 - 0.5 = 49.5. The range of x is not tested here;
// the caller has done so.
int CProfAlign::SymParabolaElevation(double* z, double x, double dv, double zv, double length, double g1, double g2)
{
    if (IsNone(g1) || IsNone(g2) || length == 0.0)
        return 0;
    double s = x - (dv - length / 2.0);
    *z = zv - g1 * length / 2.0 + g1 * s + (g2 - g1) / (2.0 * length) * s * s;
    return 1;
}

// Treats the curve as two symmetric parabolas that meet at the PVI with a common grade gm.
// Example: PVI at 100 with elevation 50, lengths 40 and 60, grades 0.03 and -0.02: zIn and zOut
// are both 49.4, so gm is 0 and both halves give 49.4 at the PVI.
int CProfAlign::UnsymParabolaElevation(
    double* z, double x, double dv, double zv, double lengthIn, double lengthOut, double g1, double g2)
{
    if (IsNone(g1) || IsNone(g2) || lengthIn == 0.0 || lengthOut == 0.0)
        return 0;
    // The elevations halfway along each tangent; each serves as the PVI of its own half.
    double zIn = zv - g1 * lengthIn / 2.0;
    double zOut = zv + g2 * lengthOut / 2.0;
    double gm = (zOut - zIn) / ((dv + lengthOut / 2.0) - (dv - lengthIn / 2.0));
    if (x < dv)
        return SymParabolaElevation(z, x, dv - lengthIn / 2.0, zIn, lengthIn, g1, gm);
    return SymParabolaElevation(z, x, dv + lengthOut / 2.0, zOut, lengthOut, gm, g2);
}

// A stated radius takes precedence over the length. Otherwise the radius is the length divided by
// the angle between the grades: length 60 with grades 0.03 and -0.03 gives about 1000.3. The
// answer 0 means no circle, and MakeVerticalCircle refuses it.
double CProfAlign::CircularCurveRadius(const CLandXmlElement* circCurve, double g1, double g2)
{
    const auto* circ = dynamic_cast<const CCircCurve*>(circCurve);
    if (circ == nullptr)
        return 0.0;
    // Some programs sign the radius by crest or sag; the grades say which.
    if (circ->HasRadius() && std::isfinite(circ->GetRadius()) && circ->GetRadius() != 0.0)
        return std::fabs(circ->GetRadius());
    if (!circ->HasLength() || !(circ->GetLength() > 0.0) || IsNone(g1) || IsNone(g2))
        return 0.0;
    const double delta = std::fabs(std::atan(g2) - std::atan(g1));
    return delta > 1e-12 ? circ->GetLength() / delta : 0.0;
}

int CProfAlign::CircularCurveElevation(double* z, double x, double dv, double zv, double radius, double g1, double g2)
{
    VerticalCircle c;
    // Beyond the tangent points the answer is 0, which sends ElevationOn on to the grade line.
    if (!MakeVerticalCircle(c, dv, zv, radius, g1, g2) || x < c.start || x > c.end)
        return 0;
    const double dx = x - c.cx;
    // Rounding can push the difference slightly below zero, and its root would then be no number.
    // The root added gives the upper half of the circle for a crest, subtracted the lower half for
    // a sag.
    const double rise = std::sqrt(std::max(0.0, c.radius * c.radius - dx * dx));
    *z = c.crest ? c.cz + rise : c.cz - rise;
    return 1;
}

int CProfAlign::CircularCurveVertex(
    double* station, double* elevation, double s, double z, double radius, double g1, double g2)
{
    VerticalCircle c;
    // A circle is level straight above or below its centre, and that point counts only if it lies
    // on the arc. Otherwise the outputs are left untouched, which NextExtremum relies on.
    if (!MakeVerticalCircle(c, s, z, radius, g1, g2) || c.cx < c.start || c.cx > c.end)
        return 0;
    *station = c.cx;
    *elevation = c.crest ? c.cz + c.radius : c.cz - c.radius;
    return 1;
}

int CProfAlign::SymParabolaVertex(
    double* station, double* elevation, double s, double z, double length, double g1, double g2)
{
    // Equal grades make a straight line, which has no vertex and would divide by zero below.
    if (IsNone(g1) || IsNone(g2) || length == 0.0 || g2 == g1)
        return 0;
    double r = (g2 - g1) / (2.0 * length);
    // The distance from the curve's start at which the slope reaches zero. With PVI 100 at
    // elevation 50, length 80 and grades 0.03 and -0.02 it is 48, so the vertex lies at 108 with
    // elevation 49.52. Nothing holds it inside the curve; grades of opposite sign do that.
    double offset = -g1 / (2.0 * r);
    *station = s - length / 2.0 + offset;
    *elevation = z - length / 2.0 * g1 + r * offset * offset + g1 * offset;
    return 1;
}

// Looks for the level point in both halves and keeps the better one. Example: PVI at 100 with
// elevation 50, lengths 40 and 60, grades 0.03 and -0.01 give gm = 0.006. The first half would
// level out at 50 and is held to 40, the second levels out 22.5 past the PVI, so the vertex is at
// 122.5.
int CProfAlign::UnsymParabolaVertex(double* station, double* elevation, double s, double z, double lengthIn,
    double lengthOut, double g1, double g2)
{
    if (IsNone(g1) || IsNone(g2) || lengthIn == 0.0 || lengthOut == 0.0)
        return 0;
    double zIn = z - g1 * lengthIn / 2.0;
    double zOut = z + g2 * lengthOut / 2.0;
    double gm = (zOut - zIn) / ((s + lengthOut / 2.0) - (s - lengthIn / 2.0));
    // A straight piece (equal grades) has no vertex: its end stands in.
    double r1 = (gm - g1) / (2.0 * lengthIn);
    double s1 = r1 != 0.0 ? -g1 / (2.0 * r1) : lengthIn;
    // A level point past the PVI belongs to the other half, so this half offers its end instead;
    // the second half likewise offers its start.
    if (s1 > lengthIn)
        s1 = lengthIn;
    double station1 = s - lengthIn + s1;
    double elevation1 = (zIn - g1 * lengthIn / 2.0) + r1 * s1 * s1 + g1 * s1;
    double r2 = (g2 - gm) / (2.0 * lengthOut);
    double s2 = r2 != 0.0 ? -gm / (2.0 * r2) : 0.0;
    if (s2 < 0.0)
        s2 = 0.0;
    double station2 = s + s2;
    double elevation2 = (zOut - gm * lengthOut / 2.0) + r2 * s2 * s2 + gm * s2;
    // Falling grades (g1 > g2) make a crest, where the higher candidate wins; at a sag it is the
    // lower one.
    bool first = g1 > g2 ? elevation1 > elevation2 : elevation1 < elevation2;
    *station = first ? station1 : station2;
    *elevation = first ? elevation1 : elevation2;
    return 1;
}

// Also used by ComputeExtents, so computing extents in the middle of a search sets that search
// back to the start.
int CProfAlign::ResetExtremumSearch()
{
    m_searchPosition = 0;
    return UsableElements().empty() ? 0 : 1;
}

// Gives one extremum per call in list order, and 0 when there are no more. The position is an
// index into an array built anew each time, so the elements must not change between calls. kind is
// 1 for a high point and 0 for a low one.
int CProfAlign::NextExtremum(double* station, double* elevation, int* kind)
{
    std::vector<CLandXmlElement*> usable = UsableElements();
    const int count = static_cast<int>(usable.size());
    if (count < 2)
        return 0;
    while (m_searchPosition < count) {
        // Advanced before any test, so that an element skipped with continue is not looked at
        // again.
        const int i = m_searchPosition++;
        CLandXmlElement* element = usable[static_cast<size_t>(i)];
        double s = GetElementStation(element);
        double z = GetElementElevation(element);
        // Both ends of the profile are reported whatever the grades do, and their kind comes from
        // the single neighbour.
        if (i == 0 || i == count - 1) {
            double neighbour = GetElementElevation(usable[static_cast<size_t>(i == 0 ? 1 : i - 1)]);
            *station = s;
            *elevation = z;
            *kind = neighbour < z ? 1 : 0;
            return 1;
        }
        CLandXmlElement* before = usable[static_cast<size_t>(i - 1)];
        CLandXmlElement* after = usable[static_cast<size_t>(i + 1)];
        double zp = GetElementElevation(before);
        double zn = GetElementElevation(after);
        int found;
        // Both neighbours on the same side in height mean that the grades change sign here, which
        // is what puts a curve's vertex within the curve.
        if (zp < z && zn < z)
            found = 1;
        else if (zp > z && zn > z)
            found = 0;
        else
            continue;
        double g1 = GradeBetween(before, element);
        double g2 = GradeBetween(element, after);
        // Set to the grade break beforehand; a PVI, or a circular curve without a vertex, keeps
        // it.
        double vs = s;
        double vz = z;
        if (element->GetTypeId() == kParaCurveType) {
            if (!SymParabolaVertex(&vs, &vz, s, z, CurveLength(element), g1, g2))
                continue;
        } else if (element->GetTypeId() == kUnsymParaCurveType) {
            if (!UnsymParabolaVertex(&vs, &vz, s, z, LengthIn(element), LengthOut(element), g1, g2))
                continue;
        } else if (element->GetTypeId() == kCircCurveType) {
            // Without a circle, the grade break itself.
            CircularCurveVertex(&vs, &vz, s, z, CircularCurveRadius(element, g1, g2), g1, g2);
        }
        // A PVI is a grade break: the break itself.
        *station = vs;
        *elevation = vz;
        *kind = found;
        return 1;
    }
    return 0;
}

// Answers the first element whose station does not increase or whose curve runs into a
// neighbour's, or null. An element is blamed for trouble on either side of it, so the real cause
// may be the one after it.
CLandXmlElement* CProfAlign::FindStationConflict() const
{
    std::vector<CLandXmlElement*> usable = UsableElements();
    const size_t count = usable.size();
    // The loop below needs a neighbour on each side, so two elements are handled apart, by station
    // order alone.
    if (count == 2) {
        // Two elements whose stations run backwards give no grade line.
        if (GetElementStation(usable[1]) <= GetElementStation(usable[0]))
            return usable[1];
        return nullptr;
    }
    for (size_t i = 1; i + 1 < count; ++i) {
        const CLandXmlElement* p = usable[i - 1];
        CLandXmlElement* e = usable[i];
        const CLandXmlElement* n = usable[i + 1];
        double sp = GetElementStation(p);
        double se = GetElementStation(e);
        double sn = GetElementStation(n);
        // Curves may touch but not overlap. With PVIs at 100 and 180 and lengths 80 and 100, the
        // second curve starts at 130 while the first ends at 140, which is a conflict.
        if (se <= sp || sn <= se || se - ReachBefore(e) < sp + ReachAfter(p)
            || sn - ReachBefore(n) < se + ReachAfter(e))
            return e;
    }
    return nullptr;
}

// Gives an empty text when there is no conflict. Otherwise it repeats the comparison pair by pair,
// because FindStationConflict tells which element is concerned but not why.
CString CProfAlign::DescribeStationConflict() const
{
    const CLandXmlElement* conflict = FindStationConflict();
    if (conflict == nullptr)
        return CString();
    const std::vector<CLandXmlElement*> usable = UsableElements();
    const auto at = std::find(usable.begin(), usable.end(), conflict);
    const size_t i = static_cast<size_t>(at - usable.begin());
    CString text;
    // Each pair the conflict stands in, the one before it first.
    for (size_t first : { i - 1, i }) {
        // The index is unsigned, so i - 1 wraps to a huge value when i is 0; that pair does not
        // exist.
        if (i == 0 && first == i - 1)
            continue;
        if (first + 1 >= usable.size())
            break;
        const CLandXmlElement* a = usable[first];
        const CLandXmlElement* b = usable[first + 1];
        const double sa = GetElementStation(a);
        const double sb = GetElementStation(b);
        if (sb <= sa) {
            text.Format("the element at station %.3f lies %.3f back from the one before it (station %.3f)",
                ShownValue(sb, 3), sa - sb, ShownValue(sa, 3));
            return text;
        }
        // Positive when the first curve ends past the start of the second: with PVIs at 100 and
        // 180 and lengths 80 and 100 it is 140 - 130 = 10.
        const double overlap = sa + ReachAfter(a) - (sb - ReachBefore(b));
        if (overlap > 0.0) {
            text.Format("the curves at stations %.3f and %.3f overlap by %.3f", ShownValue(sa, 3),
                ShownValue(sb, 3), overlap);
            return text;
        }
    }
    return CString("its elements' stations conflict");
}

void CProfAlign::ComputeExtents()
{
    // Inverted start values, which any real point replaces. With fewer than two usable elements
    // nothing is reported, and they stay as they are.
    m_minElevation = 99999999.0;
    m_minStation = 99999999.0;
    m_maxElevation = -99999999.0;
    m_maxStation = -99999999.0;
    if (!ResetExtremumSearch())
        return;
    double station = 0.0;
    double elevation = 0.0;
    int kind = 0;
    // Curves enter with their vertex and not with their PVI, which lies off the curve. The
    // reported ends bring in the first and last station.
    while (NextExtremum(&station, &elevation, &kind)) {
        if (elevation > m_maxElevation)
            m_maxElevation = elevation;
        if (elevation < m_minElevation)
            m_minElevation = elevation;
        if (station > m_maxStation)
            m_maxStation = station;
        if (station < m_minStation)
            m_minStation = station;
    }
}

int CProfAlign::PointOnProfile(double d, cogo_point_rec* point) const
{
    const CAlignment* alignment = GetAlignment();
    return alignment != nullptr ? PointOnProfileOn(*alignment, d, point) : 0;
}

int CProfAlign::PointOnProfileOn(const CAlignment& alignment, double d, cogo_point_rec* point) const
{
    // Written as a negation so that a value that is no number is refused as well.
    if (!(d >= 0.0 && d <= alignment.GetLength()))
        return 0;
    cogo_point_rec plan;
    cogo_point_init(&plan);
    double z = 0.0;
    // The plan position is asked for by station and the elevation by distance, so d is converted
    // for the first call only.
    if (!alignment.PointAtStation(&plan, alignment.DistanceToStation(d), 0.0, 0) || !ElevationOn(alignment, &z, d))
        return 0;
    // The caller's point is written only when both parts succeeded.
    plan.elevation = z;
    *point = plan;
    return 1;
}

// a and b are stations, and each sample is converted to a distance. A reversed span yields only
// the point at b, too little for a line, so nothing is drawn when two curves overlap.
void CProfAlign::DrawPlotSpan(double a, double b, double vscale) const
{
    if (std::fabs(b - a) < 0.0001)
        return;
    constexpr int kPlotSteps = 48;
    const double step = (b - a) / kPlotSteps;
    std::vector<float> points;
    points.reserve(3 * (kPlotSteps + 2));
    auto add = [&](double station) {
        double z = 0.0;
        if (!ElevationAtStation(&z, StationToDistance(station)))
            return;
        points.push_back(static_cast<float>(station));
        points.push_back(static_cast<float>(z * vscale));
        points.push_back(0.0f);
    };
    // Stops short of b, and b is then added exactly, so that neighbouring spans meet without a gap
    // from rounding.
    for (int i = 0; i <= kPlotSteps && a + i * step < b; ++i)
        add(a + i * step);
    add(b);
    // Six floats are two points, the least that makes a line. Samples without an elevation were
    // left out, and the line runs straight across them.
    if (points.size() >= 6)
        scene_insert_polyline(static_cast<int>(points.size() / 3), points.data());
}

void CProfAlign::DrawProfilePlot(double vscale)
{
    // Must come before the axes are drawn, which take their length and base from the extents.
    ComputeExtents();
    m_verticalScale = vscale;
    std::vector<CLandXmlElement*> usable = UsableElements();
    if (usable.size() < 2)
        return;
    for (size_t i = 0; i + 1 < usable.size(); ++i) {
        const CLandXmlElement* a = usable[i];
        const CLandXmlElement* b = usable[i + 1];
        const double sa = GetElementStation(a);
        if (a->GetTypeId() == kParaCurveType || a->GetTypeId() == kUnsymParaCurveType)
            DrawPlotSpan(sa - ReachBefore(a), sa + ReachAfter(a), vscale);
        // From the end of one element's curve to the start of the next one's; for a PVI both
        // reaches are 0, so the span begins or ends at the PVI itself.
        DrawPlotSpan(sa + ReachAfter(a), GetElementStation(b) - ReachBefore(b), vscale);
    }
    CKestrelwickApp* app = GetApp();
    if (scene_open_segment("axis") == kSceneNoKey)
        return;
    scene_set_color_by_index("lines", app != nullptr ? app->GetForegroundColor() : 0);
    // The horizontal axis lies at the lowest elevation, scaled like the profile, and the vertical
    // one rises from its left end.
    const double base = m_minElevation * vscale;
    scene_insert_line(m_minStation, base, 0.0, m_maxStation, base, 0.0);
    scene_insert_line(m_minStation, base, 0.0, m_minStation, m_maxElevation * vscale, 0.0);
    scene_close_segment();
}

// Works in distances, not stations. Draw3D has already made sure of the app and its map model, and
// passes at least one step.
void CProfAlign::Draw3DRange(const CAlignment& alignment, double a, double b, int steps) const
{
    if (std::fabs(b - a) < 0.001)
        return;
    CNDCModel* model = GetApp()->GetMapModel();
    model->RestartInk();
    const double step = (b - a) / steps;
    cogo_point_rec point;
    for (int i = 0; i <= steps && a + i * step < b; ++i)
        if (PointOnProfileOn(alignment, a + i * step, &point))
            model->InkCogoPoint(&point, 1);
    // The end point is added by itself for an exact finish; a point off the alignment or without
    // an elevation is left out.
    if (PointOnProfileOn(alignment, b, &point))
        model->InkCogoPoint(&point, 1);
}

void CProfAlign::Draw3D()
{
    std::vector<CLandXmlElement*> usable = UsableElements();
    const CAlignment* alignment = GetAlignment();
    CKestrelwickApp* app = GetApp();
    if (usable.size() < 2 || alignment == nullptr || app == nullptr || app->GetMapModel() == nullptr)
        return;
    if (GetSegmentKey() == 0)
        CreateDisplaySegment(m_name.value);
    // Creating the segment may have failed, and without an open segment the drawing would end up
    // elsewhere.
    if (GetSegmentKey() == 0 || scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return;
    // Empties the segment first, so that drawing again replaces the old line and does not add to
    // it.
    dp_flush_contents(".", "geometry");
    scene_set_selectability("everything=off");
    CNDCModel* model = app->GetMapModel();
    // At least one step, since the range is divided by it.
    const int steps = app->GetViewRes() < 1 ? 1 : app->GetViewRes();
    const double length = alignment->GetLength();
    for (size_t i = 0; i + 1 < usable.size(); ++i) {
        const CLandXmlElement* a = usable[i];
        const CLandXmlElement* b = usable[i + 1];
        // Curve reaches are lengths, so they are applied to the distance and not to the station,
        // which may jump at an equation.
        const double da = alignment->StationToDistance(GetElementStation(a));
        if (a->GetTypeId() == kParaCurveType || a->GetTypeId() == kUnsymParaCurveType)
            Draw3DRange(*alignment, da - ReachBefore(a), da + ReachAfter(a), steps);
        const double t0 = da + ReachAfter(a);
        double t1 = alignment->StationToDistance(GetElementStation(b)) - ReachBefore(b);
        // A profile may run on past the end of its alignment, where PointOnProfileOn gives
        // nothing; cutting the run here lets the line and its marker finish at the end.
        if (t1 > length)
            t1 = length;
        Draw3DRange(*alignment, t0, t1, steps);
        cogo_point_rec point;
        // Markers stand at both ends of the run between two elements: where a curve ends or
        // begins, or at the PVI itself.
        if (PointOnProfileOn(*alignment, t0, &point))
            model->InsertMarkerAtCogoPoint(&point);
        if (PointOnProfileOn(*alignment, t1, &point))
            model->InsertMarkerAtCogoPoint(&point);
    }
    // Pairs with the opening above; the loop has no early return that could leave the segment
    // open.
    scene_close_segment();
}
