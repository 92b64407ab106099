/*
 * Keeps an ordered list of lines, curves, spirals and chains and converts between it and the
 * figures of the project. AddFromFigure turns a figure's linked nodes into elements; StoreAsFigure
 * goes the other way, taking the plain records that GetElements makes of lines and curves and
 * storing their points one by one. An arc's turning direction is worked out on the way in, and on
 * the way out it becomes a flag for the long way round. Order in the list matters throughout,
 * since elements are written, copied and stationed in that order.
 */
#include "roads/CCoordGeom.h"

#include "foundation/cogo_arc3.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlWriter.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlRootCollections.h"
#include "model/LandXmlValueWriters.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The index of "CoordGeom" in the reader's table of names.
constexpr int32_t kCoordGeomType = 21;

void CGeomElementList::AddTail(CGeomElement* element)
{
    // The list becomes the owner of the bare pointer, so it must be a fresh object that no other
    // shared pointer holds; one that is already shared goes in through InsertAt.
    m_elements.emplace_back(element);
}

CGeomElement* CGeomElementList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_elements[static_cast<size_t>(index)].get() : nullptr;
}

void CGeomElementList::InsertAt(int index, std::shared_ptr<CGeomElement> element)
{
    // A negative index means the end, and one past the end is cut back to it: with three elements,
    // -1 and 7 both insert at 3.
    const size_t at = index < 0 ? m_elements.size() : std::min(static_cast<size_t>(index), m_elements.size());
    m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
}

std::shared_ptr<CGeomElement> CGeomElementList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Moved out before the slot is erased, so the element lives on with the caller, who can hand
    // it back to InsertAt.
    std::shared_ptr<CGeomElement> element = std::move(m_elements[static_cast<size_t>(index)]);
    m_elements.erase(m_elements.begin() + index);
    return element;
}

int CGeomElementList::IndexOf(const CGeomElement* element) const
{
    // Compares addresses, not content, so a copy with equal geometry is not found.
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].get() == element)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<CGeomElement> CGeomElementList::Share(int index) const
{
    // Gives the caller a share in the element, which then outlives its removal from the list; the
    // bare pointer from GetAt does not ensure that.
    return index >= 0 && index < GetCount() ? m_elements[static_cast<size_t>(index)] : nullptr;
}

void CGeomElementList::WriteXml(CLandXmlWriter& writer) const
{
    for (const auto& element : m_elements)
        if (element != nullptr)
            element->WriteXml(writer);
}

CCoordGeom::CCoordGeom(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kCoordGeomType);
    SetFlags(5);
}

CCoordGeom::~CCoordGeom() = default;

void CCoordGeom::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<CoordGeom");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    m_geometry.WriteXml(writer);
    writer.Write("</CoordGeom>");
}

void CCoordGeom::GetDescription(CString& text)
{
    // The geometry has no description of its own and passes the request to its holder; without a
    // parent the text stays as it was.
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
}

void CCoordGeom::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // An alignment's or plan feature's geometry shows in a segment of its
    // own under its holder's; a parcel draws its boundary itself.
    if (IsDisplayRequested() && GetSegmentKey() == 0 && dynamic_cast<CCoordgeomCollection*>(GetParent()) != nullptr)
        CreateDisplaySegment(m_name.value);
}

void CCoordGeom::EndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested())
        SetDisplayed();
}

void CCoordGeom::CopyFrom(const CCoordGeom& other)
{
    // Without this test the list would be emptied below before it could be copied from.
    if (&other == this)
        return;
    if (other.m_desc.has)
        m_desc = other.m_desc;
    if (other.m_name.has)
        m_name = other.m_name;
    if (other.m_state.has)
        m_state = other.m_state;
    m_geometry.RemoveAll();
    for (const auto& element : other.m_geometry) {
        CGeomElement* copy = nullptr;
        // The elements are copied by kind, since the list holds them only by their base class. An
        // empty slot or an element of some other kind matches no cast and is left out of the copy.
        if (auto* chain = dynamic_cast<const CChain*>(element.get())) {
            auto* made = new CChain();
            made->CopyFrom(*chain);
            copy = made;
        } else if (auto* spiral = dynamic_cast<const CSpiral*>(element.get())) {
            copy = new CSpiral(*spiral);
        } else if (auto* curve = dynamic_cast<const CCurve*>(element.get())) {
            copy = new CCurve(*curve);
        } else if (auto* line = dynamic_cast<const CLine*>(element.get())) {
            copy = new CLine(*line);
        }
        if (copy == nullptr)
            continue;
        // Must come after the copying, because CChain::CopyFrom has just taken over the parent of
        // the chain it copied.
        copy->SetParent(this);
        m_geometry.AddTail(copy);
    }
}

double CCoordGeom::GetLength() const
{
    double total = 0.0;
    for (const auto& element : m_geometry)
        if (element != nullptr)
            total += element->StationingLength();
    return total;
}

// Asks the nearest alignment above for the station at the end of the last element, passing the
// element count: with two elements in the list, the end of the second. The answer is 0.0 when the
// list is empty or no alignment holds this geometry.
double CCoordGeom::StationAtListEnd() const
{
    if (m_geometry.IsEmpty())
        return 0.0;
    for (const CLandXmlElement* holder = GetParent(); holder != nullptr; holder = holder->GetParent())
        if (const auto* alignment = dynamic_cast<const CAlignment*>(holder))
            return alignment->StationAtElementEnd(m_geometry.GetCount());
    return 0.0;
}

void CCoordGeom::AddLine(const cogo_point_rec& a, const cogo_point_rec& b)
{
    auto* line = new CLine(this);
    line->SetFromPoints(&a, &b);
    // Has to be asked before the line joins the list: the end of the list is still the end of the
    // element before it, which is where this line starts.
    line->SetStaStart(StationAtListEnd());
    m_geometry.AddTail(line);
}

void CCoordGeom::AddArcByCentre(
    const cogo_point_rec& s, const cogo_point_rec& c, const cogo_point_rec& e, bool major)
{
    // The figure's own rule for the turning sense, a half circle included.
    const int turn = cogo_arc_by_centre_turn(&s, &c, &e, major ? 1 : 0);
    // A positive turn is clockwise. When the library gives 0, the short way is taken as clockwise
    // and the long way as counter-clockwise.
    const bool clockwise = turn != 0 ? turn > 0 : !major;
    auto* curve = new CCurve(this);
    curve->SetFromPoints(&s, &c, &e, clockwise ? 1 : 0);
    m_geometry.AddTail(curve);
}

void CCoordGeom::AddArcThroughPoint(const cogo_point_rec& s, const cogo_point_rec& t, const cogo_point_rec& e)
{
    cogo_point_rec centre = s;
    // Without a centre there is no arc to make, and the list stays unchanged.
    if (cogo_arc_3pt(0, &s, &t, &e, &centre) == 0)
        return;
    // Three comparisons vote on the turning sense, one at each corner of the triangle; two or more
    // mean counter-clockwise. Azimuths jump at north, but north can lie inside the angle at no
    // more than one corner, so at most one vote is turned round. For the east and north pairs
    // (0,0), (-1,1), (1,1) the azimuths at the start are 315 and 45 degrees, which counts one; the
    // other two corners count none, and 1 is below 2, so the arc is clockwise.
    int r = 0;
    if (cogo_azimuth(&s, &t) > cogo_azimuth(&s, &e))
        ++r;
    if (cogo_azimuth(&e, &t) < cogo_azimuth(&e, &s))
        ++r;
    if (cogo_azimuth(&t, &s) < cogo_azimuth(&t, &e))
        ++r;
    auto* curve = new CCurve(this);
    curve->SetFromPoints(&s, &centre, &e, r < 2 ? 1 : 0);
    m_geometry.AddTail(curve);
}

// Looks at each node together with the one after it and appends an element for the pair; the list
// is not cleared first. The nodes straight, centre, straight, straight give one arc over the first
// three and one line from the third to the fourth.
int CCoordGeom::AddFromFigure(const FigureNode* first, int* splineRuns)
{
    int runs = 0;
    for (const FigureNode* p = first; p != nullptr; p = p->next) {
        const FigureNode* r = p->next;
        // A piece can start only at a straight or spline node, and the last node starts none.
        if ((p->node_type != FigureNodeStraight && p->node_type != FigureNodeSpline) || r == nullptr)
            continue;
        switch (r->node_type) {
        // A run is counted at the step from another kind of node into a spline node. Straight,
        // spline, spline, straight thus adds three lines and counts one run.
        case FigureNodeSpline:
            // A spline run becomes lines through its nodes, so that no gap
            // (and no short station) is left where the run was.
            if (p->node_type != FigureNodeSpline)
                ++runs;
            AddLine(p->point, r->point);
            break;
        case FigureNodeStraight:
            AddLine(p->point, r->point);
            break;
        case FigureNodeArcCentre:
        case FigureNodeArcCentreMajor:
            // The node after the centre is the arc's end. When the figure stops at the centre
            // there is no end, and a line to that last node is added instead.
            if (r->next != nullptr)
                AddArcByCentre(p->point, r->point, r->next->point, r->node_type == FigureNodeArcCentreMajor);
            else
                AddLine(p->point, r->point);
            // Steps onto the arc node, so the loop's own step reaches the arc's end, which then
            // starts the next piece.
            p = r;
            break;
        case FigureNodeOnArc:
            if (r->next != nullptr)
                AddArcThroughPoint(p->point, r->point, r->next->point);
            else
                AddLine(p->point, r->point);
            p = r;
            break;
        default:
            break;
        }
    }
    if (splineRuns != nullptr)
        *splineRuns = runs;
    return 0;
}

namespace {

// Sets the plan position only; the elevation stays as the new point has it.
template <class Point> Point* NewPoint(double north, double east)
{
    auto* point = new Point();
    point->SetNorthing(north);
    point->SetEasting(east);
    return point;
}

bool HasPlace(const CLandXmlPoint* point)
{
    // A point can be present without usable coordinates, so both are tested along with the
    // pointer.
    return point != nullptr && cogo_is_valid(point->GetNorthing()) && cogo_is_valid(point->GetEasting());
}

} // namespace

// Unlike the form that takes records, this one carries no elevations and gives the line no start
// station.
void CCoordGeom::AddLine(double startNorth, double startEast, double endNorth, double endEast)
{
    auto* line = new CLine(this);
    line->SetStart(NewPoint<CStart>(startNorth, startEast));
    line->SetEnd(NewPoint<CEnd>(endNorth, endEast));
    m_geometry.AddTail(line);
}

void CCoordGeom::AddCurve(double startNorth, double startEast, double centerNorth, double centerEast,
    double endNorth, double endEast, bool major)
{
    auto* curve = new CCurve(this);
    curve->SetStart(NewPoint<CStart>(startNorth, startEast));
    curve->SetCenter(NewPoint<CCenter>(centerNorth, centerEast));
    curve->SetEnd(NewPoint<CEnd>(endNorth, endEast));
    // The short way's direction, turned round for the long way.
    const bool shortIsCounterClockwise = curve->GetEffectiveRotation() == CCurve::kCounterClockwise;
    // The direction was asked for above while none had been set, so it is that of the short way.
    // The comparison turns it round only for the long way: a counter-clockwise short way stays so
    // for a minor arc and becomes clockwise for a major one.
    curve->SetRot(shortIsCounterClockwise != major ? CCurve::kCounterClockwise : CCurve::kClockwise);
    m_geometry.AddTail(curve);
}

// Reduces the list to plain coordinates. Only lines and curves whose points all have a plan
// position come through, so the result can be shorter than the list and its indexes need not
// match.
std::vector<CCoordGeom::Element> CCoordGeom::GetElements() const
{
    std::vector<Element> elements;
    auto place = [](const CLandXmlPoint* point, double& north, double& east, double& elevation) {
        north = point->GetNorthing();
        east = point->GetEasting();
        elevation = point->GetElevation();
    };
    for (const auto& held : m_geometry) {
        CGeomElement* item = held.get();
        Element element;
        if (auto* line = dynamic_cast<CLine*>(item)) {
            if (!HasPlace(line->GetStart()) || !HasPlace(line->GetEnd()))
                continue;
            place(line->GetStart(), element.startNorth, element.startEast, element.startElevation);
            place(line->GetEnd(), element.endNorth, element.endEast, element.endElevation);
        } else if (auto* curve = dynamic_cast<CCurve*>(item)) {
            if (!HasPlace(curve->GetStart()) || !HasPlace(curve->GetCenter())
                || !HasPlace(curve->GetEnd()))
                continue;
            element.curve = true;
            place(curve->GetStart(), element.startNorth, element.startEast, element.startElevation);
            place(curve->GetCenter(), element.centerNorth, element.centerEast, element.centerElevation);
            place(curve->GetEnd(), element.endNorth, element.endEast, element.endElevation);
            // The sweep in the curve's direction decides the long way.
            const double from = std::atan2(
                element.startNorth - element.centerNorth, element.startEast - element.centerEast);
            const double to
                = std::atan2(element.endNorth - element.centerNorth, element.endEast - element.centerEast);
            // The angles run counter-clockwise from east. Their difference lies between -2 pi and
            // 2 pi, and adding 4 pi keeps it positive, since fmod would keep a minus sign. A start
            // due north and an end due east of the centre give 0 - 90 + 720 = 630, so 270 degrees
            // counter-clockwise. A clockwise curve therefore sweeps 90 and is minor, a
            // counter-clockwise one is major.
            double counterClockwise = std::fmod(to - from + 4.0 * M_PI, 2.0 * M_PI);
            const double sweep = curve->GetEffectiveRotation() == CCurve::kCounterClockwise
                ? counterClockwise
                : 2.0 * M_PI - counterClockwise;
            element.major = sweep > M_PI;
        } else {
            continue;
        }
        elements.push_back(element);
    }
    return elements;
}

namespace {

// Stores one point and answers the ID the figure refers to it by: the new
// point's, or the existing point's when the user chose to ignore points at
// an occupied position. Empty when storing failed. A new point is taken in
// the action and its record kept for the raw file.
CString StoreOne(CPointDatabase* points, double north, double east, double elevation,
    CPointStoreAction& action, std::vector<cogo_point_rec>& stored)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    record.north = north;
    record.east = east;
    record.elevation = elevation;
    // Cleared so that a value other than 0 after the call shows that a new point was made.
    record.link = 0;
    if (points->StoreImportedPoint(&record, 0, nullptr) != 1)
        return CString();
    if (record.link != 0) {
        action.TakeNewPoint(record.id);
        // Copied only now, when the record carries the ID the new point was given.
        stored.push_back(record);
        return CString(record.id);
    }
    int32_t link = 0;
    // Takes east before north, the reverse of this function's own order.
    if (points->GetCollection()->FindPointByCoordinates(east, north, elevation, &link))
        if (CCgPoint* existing = points->FromHandle(link))
            return existing->GetName();
    return CString();
}

} // namespace

// Stores the points of all lines and curves and, unless only points are wanted, joins them into
// one new figure. The result is 1 only when every point was stored and the raw file records were
// written.
int CCoordGeom::StoreAsFigure(int pointsOnly)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (points == nullptr)
        return 0;
    CPointDatabase::ResetDuplicatePointAnswer();
    CFigureDatabase* figures = app->GetFigureDatabase();
    FigureRecord* figure = nullptr;
    // The points go into the raw file as every stored point does, so that
    // a project rebuilt from it has them; all of them or none.
    CPointStoreAction action;
    action.Begin();
    std::vector<cogo_point_rec> stored;
    bool havePrevious = false;
    double previousNorth = 0.0;
    double previousEast = 0.0;
    // Stores one point and then appends it to the figure. The figure is still null at the first
    // point; the one the database returns is kept and passed in for all later points.
    auto add = [&](double north, double east, double elevation, int command, int major) -> bool {
        const CString id = StoreOne(points, north, east, elevation, action, stored);
        if (id.IsEmpty())
            return false;
        if (pointsOnly == 0 && figures != nullptr) {
            // Read back by ID, so that an existing point used in place of a new one enters the
            // figure with its own data.
            CCgPoint* point = points->FindPoint(id);
            if (point == nullptr)
                return false;
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            FigureRecord* result
                = figures->AddPointToFigure(&record, command, app->GetCurrentFeatureCode(), figure, 0, major);
            if (figure == nullptr && result != nullptr) {
                figure = result;
                action.TakeMadeFigure(figure->number);
            }
        }
        return true;
    };
    bool whole = true;
    for (const Element& element : GetElements()) {
        // An element that starts where the last one ended shares that point: lines A-B and B-C
        // store three points, not four. After a gap the new start is stored too and goes into the
        // same figure.
        const bool repeat = havePrevious && std::hypot(element.startNorth - previousNorth,
                                                 element.startEast - previousEast) < 0.00001;
        if (!repeat
            && !add(element.startNorth, element.startEast, element.startElevation, LineCommandStraight, 0)) {
            whole = false;
            break;
        }
        // The centre goes in between start and end, the same order in which AddFromFigure reads an
        // arc.
        if (element.curve
            && !add(element.centerNorth, element.centerEast, element.centerElevation, LineCommandArcByCentre,
                element.major ? 1 : 0)) {
            whole = false;
            break;
        }
        if (!add(element.endNorth, element.endEast, element.endElevation, LineCommandStraight, 0)) {
            whole = false;
            break;
        }
        havePrevious = true;
        previousNorth = element.endNorth;
        previousEast = element.endEast;
    }
    // A point refused part way ends the figure there, with what was stored.
    if (action.WriteRecords([&stored](CRawFile* raw) {
            // Holds new points only; an existing point that was used again is not written a second
            // time.
            for (const cogo_point_rec& record : stored)
                raw->WriteStoredPoint(&record, 0);
        })
        != 1)
        return 0;
    // Tested after the writing, so the points stored before a refusal have their records even
    // though the caller gets 0.
    if (!whole)
        return 0;
    // The figure is closed only once it is complete.
    if (figure != nullptr && figures != nullptr)
        figures->SetFigureActive(figure, false);
    return 1;
}

void CCoordGeom::Draw(bool withChains)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapModel() == nullptr)
        return;
    for (const auto& element : m_geometry) {
        // With chains left out, a chain falls through to the casts below, matches none of them and
        // is not drawn.
        if (auto* chain = dynamic_cast<CChain*>(element.get()); chain != nullptr && withChains)
            chain->Draw();
        else if (auto* spiral = dynamic_cast<CSpiral*>(element.get()))
            spiral->Draw();
        else if (auto* curve = dynamic_cast<CCurve*>(element.get()))
            curve->DrawArc();
        else if (auto* line = dynamic_cast<CLine*>(element.get()))
            line->Draw();
    }
}
