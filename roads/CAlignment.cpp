/*
 * Converts stations and offsets along a road centre line to plan points and back, and handles the
 * same line's re-chaining, map display and LandXML text. The calculations use the first CoordGeom:
 * a station becomes a distance through StationToDistance, element lengths are summed until one
 * holds it, and that element places the point. The reverse asks the elements for a foot and sends
 * the best distance through DistanceToStation. On reading, ReadAttributes comes before the child
 * elements and OnEndElement after them, since it may take the length from the geometry they built.
 */
#include "roads/CAlignment.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlReadUnits.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/Collections.h"
#include "platform/base/NumberText.h"
#include "platform/win/Controls.h"
#include "roads/CAlignments.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CProfile.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "shell/KestrelwickApp.h"
#include "stakeout/CStakeController.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands for a station, offset or azimuth that could not be computed. It is an ordinary finite
// number, so std::isfinite does not catch it and arithmetic carries it along: test for it, or for
// the return code where there is one, before using a result.
constexpr double kAlignmentNoValue = -99999999.0;
// A distance a rounding away from an element's end is at that end: a
// station at the road's length summed again after a re-read, a position
// exactly on the normal at a joint whose foot each element puts a hair
// outside itself.
constexpr double kEndSlack = 1e-6;

} // namespace

// The three collections are created here with this alignment as their parent, so the other methods
// use them without a null test. What can be absent is an entry inside them, such as the first
// CoordGeom.
CAlignment::CAlignment(CLandXmlElement* parent)
    : m_coordGeoms(std::make_unique<CCoordgeomCollection>(this))
    , m_profiles(std::make_unique<CProfileCollection>(this))
    , m_crossSects(std::make_unique<CCrossSects>(this))
{
    SetParent(parent);
    SetTypeId(kTypeId);
    SetFlags(0x805);
}

CAlignment::~CAlignment()
{
    // The start point is held by a plain pointer, unlike the collections, and has to be freed by
    // hand. Copying is deleted in the class because two alignments would otherwise free the same
    // point.
    delete m_start;
}

void CAlignment::SetStartPoint(CStart* start)
{
    ReplaceGeomPoint(m_start, start);
}

CCoordGeom* CAlignment::GetCoordGeom() const
{
    // The cast gives null when the head is of another kind, so a null answer means either an empty
    // collection or an unsuitable first entry. Callers have to test for it.
    return m_coordGeoms->IsEmpty() ? nullptr : dynamic_cast<CCoordGeom*>(m_coordGeoms->GetHead());
}

// A null set is allowed: the alignment then keeps its parent and is entered nowhere, but is still
// named, displayed and given a geometry.
void CAlignment::AttachToRoadSet(CAlignments* set, const CString& name)
{
    if (set != nullptr) {
        SetParent(set);
        set->Enter(name, this);
    }
    SetName(name);
    // The display comes before the new geometry because it passes the alignment's segment key to
    // the collection under which that geometry creates its own segment.
    CreateDisplay(name);
    auto* geometry = new CCoordGeom(m_coordGeoms.get());
    geometry->CreateDisplaySegment(nullptr);
    // The new geometry goes to the tail while GetCoordGeom answers the head, so it becomes the
    // geometry in use only when the collection was empty before.
    m_coordGeoms->AddTail(geometry);
    m_coordGeoms->MarkLoaded();
    m_coordGeoms->SetDisplayed();
}

// Works back from the last equation, and each one that applies lowers the station before the
// earlier ones are compared with it. With start station 1000, a grid factor of 1 and one equation
// back 1150 = ahead 2000, station 2100 loses 850, becomes 1250 and lies 250 along. The ahead
// station itself is not moved, as the comparison is strict.
double CAlignment::StationToDistance(double station) const
{
    for (auto it = m_equations.rbegin(); it != m_equations.rend(); ++it)
        if (it->ahead < station)
            station -= it->ahead - it->back;
    return (station - m_staStart.value) * m_gridPerStation;
}

double CAlignment::DistanceToStation(double distance) const
{
    // The division undoes the multiplication in StationToDistance, so the factor must not be zero;
    // SetGridPerStation replaces zero and negative factors by 1. With start station 1000 and back
    // 1150 = ahead 2000, a distance of 250 gives 1250 and then 2100.
    const double station = m_staStart.value + distance / m_gridPerStation;
    // Only the last equation whose back station lies below applies.
    for (auto it = m_equations.rbegin(); it != m_equations.rend(); ++it)
        if (it->back < station)
            return station + (it->ahead - it->back);
    return station;
}

double CAlignment::StationAtElementEnd(int n) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    // n counts from 1, so 0 is refused rather than answered with the start station. For lengths
    // 100 and 50 from station 1000 without equations, n = 2 gives 1150.
    if (geometry == nullptr || n < 1 || geometry->GetGeometry().GetCount() < n)
        return kAlignmentNoValue;
    double distance = 0.0;
    for (int i = 0; i < n; ++i)
        if (CGeomElement* element = geometry->GetGeometry().GetAt(i))
            distance += element->StationingLength();
    return DistanceToStation(distance);
}

int CAlignment::ElementIndexAtStation(double station) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    if (geometry == nullptr)
        return -1;
    const double distance = StationToDistance(station);
    // A station before the road, or at its start but for rounding, belongs to the first element.
    // This is answered before the list is looked at, so index 0 does not prove that an element
    // exists.
    if (distance < 0.0001)
        return 0;
    // The tolerance accumulates: each later window lies 0.001 further on.
    double s = 0.0;
    for (int i = 0; i < geometry->GetGeometry().GetCount(); ++i) {
        CGeomElement* element = geometry->GetGeometry().GetAt(i);
        const double length = element != nullptr ? element->StationingLength() : 0.0;
        // With lengths 100 and 50 the windows are (0, 100.001] and (100.001, 150.002]: distance
        // 100 at the joint gives index 0, 120 gives index 1, and 151 lies in none and gives -1.
        if (distance > s && distance <= s + length + 0.001)
            return i;
        s += length + 0.001;
    }
    return -1;
}

CGeomElement* CAlignment::ElementAt(int index) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    return geometry != nullptr ? geometry->GetGeometry().GetAt(index) : nullptr;
}

// Walks the elements in order, keeping in `start` the distance at which the current one begins,
// and lets the first that holds the station's distance compute the point. The result is that
// element's own answer, so a failure there is passed on and no later element is tried.
int CAlignment::PointAtStation(cogo_point_rec* point, double station, double offset, int strict) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    if (geometry == nullptr || point == nullptr)
        return 0;
    const double distance = StationToDistance(station);
    const CGeomElementList& elements = geometry->GetGeometry();
    const int last = elements.GetCount() - 1;
    double start = 0.0;
    int index = 0;
    for (const auto& element : elements) {
        if (element == nullptr)
            continue;
        const double length = element->StationingLength();
        // The first test is the only one in strict mode. The other two let the first element take
        // a distance before the road and the last one a distance beyond it: with lengths 100 and
        // 50, distance 160 is refused when strict, and otherwise lies 60 along the last element.
        const bool chosen = (start - kEndSlack <= distance && distance <= start + length + kEndSlack)
            || (strict == 0 && index == 0 && distance <= start + length)
            || (strict == 0 && index == last && distance >= start);
        if (chosen) {
            // Only a distance within the slack is pulled to the element's end. One further out is
            // a wanted extension and reaches the element unchanged, negative before the start or
            // longer than the element beyond its end.
            double along = distance - start;
            if (along < 0.0 && along >= -kEndSlack)
                along = 0.0;
            else if (along > length && along <= length + kEndSlack)
                along = length;
            return element->PointAt(point, along, offset);
        }
        start += length;
        ++index;
    }
    return 0;
}

// The tolerance is measured in distance along the geometry. For a road 123.4567 long from station
// 0, a typed 123.457 is beyond the end by 0.0003; a tolerance of 0.0005 turns it into the exact
// end station, so that a strict PointAtStation accepts it.
double CAlignment::StationAtEndWithin(double station, double tolerance) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    // A NaN or infinite station is handed back before any arithmetic, as it is when there is no
    // geometry to measure against.
    if (geometry == nullptr || !std::isfinite(station))
        return station;
    const double distance = StationToDistance(station);
    const double length = geometry->GetLength();
    if (distance < 0.0 && distance >= -tolerance)
        return DistanceToStation(0.0);
    if (distance > length && distance <= length + tolerance)
        return DistanceToStation(length);
    return station;
}

namespace {

// The start and end of a line, curve or spiral; false for other kinds (a
// chain's offset may come from a segment's circle beyond the segment, so
// no bound holds for it) and for an element missing a point.
bool AlignmentElementEnds(CGeomElement* element, cogo_point_rec* start, cogo_point_rec* end)
{
    if (auto* line = dynamic_cast<CLine*>(element))
        return GeomPointRecord(line->GetStart(), start) && GeomPointRecord(line->GetEnd(), end);
    if (auto* spiral = dynamic_cast<CSpiral*>(element))
        return GeomPointRecord(spiral->GetStart(), start) && GeomPointRecord(spiral->GetEnd(), end);
    if (auto* curve = dynamic_cast<CCurve*>(element))
        return GeomPointRecord(curve->GetStart(), start) && GeomPointRecord(curve->GetEnd(), end);
    return false;
}

} // namespace

int CAlignment::StationOffsetAtPoint(double* station, double* offset, const cogo_point_rec* point, int strict) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    if (geometry == nullptr || point == nullptr)
        return 0;
    const CGeomElementList& elements = geometry->GetGeometry();
    const int count = elements.GetCount();
    // Every element is a candidate with its distance along the alignment at
    // its start and a lower bound of |offset|: a point X of an element of
    // length L lies within s of its start and L - s of its end, so a foot
    // on the element is at least (|q - S| + |q - E| - L) / 2 from q. The
    // candidates are asked nearest bound first, and the search stops once
    // no bound can beat the best offset: a staking observation on a long
    // road asks a few elements, not all of them.
    struct Candidate {
        int index;
        double start;
        double length;
        double bound;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<size_t>(count));
    double start = 0.0;
    for (int i = 0; i < count; ++i) {
        CGeomElement* element = elements.GetAt(i);
        if (element == nullptr)
            continue;
        const double length = element->StationingLength();
        // A bound of 0 means that nothing is known, so the element is asked early and never
        // skipped. It stays 0 for chains, for elements lacking an end point and, when not strict,
        // for the first and last element.
        double bound = 0.0;
        cogo_point_rec s, e;
        // The first and last lines reach beyond their ends when not strict.
        const bool extends = strict == 0 && (i == 0 || i == count - 1);
        if (!extends && AlignmentElementEnds(element, &s, &e)) {
            // For a line from (0, 0) to (100, 0) and a point 30 beside its middle, both ends are
            // 58.31 away, which gives (116.62 - 100) / 2 = 8.31. That is below the true offset of
            // 30, as a lower bound must be.
            bound = (std::hypot(point->east - s.east, point->north - s.north)
                        + std::hypot(point->east - e.east, point->north - e.north) - length)
                / 2.0;
            // Rounding must never prune the element that wins.
            bound = std::max(0.0, bound - 1e-6);
        }
        candidates.push_back({ i, start, length, bound });
        start += length;
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.bound < b.bound || (a.bound == b.bound && a.index < b.index);
    });
    bool found = false;
    int bestIndex = -1;
    double bestDistance = kAlignmentNoValue;
    double bestOffset = kAlignmentNoValue;
    for (const Candidate& c : candidates) {
        // The sorted order is what allows stopping here, since later candidates have bounds at
        // least as large. An equal bound is still asked, because it may belong to an earlier
        // element with the same offset, which wins the tie.
        if (found && c.bound > std::fabs(bestOffset))
            break;
        CGeomElement* element = elements.GetAt(c.index);
        double along = 0.0;
        double across = 0.0;
        if (element->DistanceOffsetOf(&along, &across, point->east, point->north) != 1)
            continue;
        // This comes before the range test because that test has no slack of its own. On an
        // element 100 long, a foot at 100.0000004 becomes 100 and counts, while one at 100.00001
        // is left as it is.
        if (along < 0.0 && along >= -kEndSlack)
            along = 0.0;
        else if (along > c.length && along <= c.length + kEndSlack)
            along = c.length;
        const bool line = dynamic_cast<const CLine*>(element) != nullptr;
        // Beyond its end only a line counts, and only at the road's outer ends: the first line
        // backwards, the last one forwards. A first or last curve or spiral still needs the foot
        // on itself.
        const bool counts = (along >= 0.0 && along <= c.length)
            || (strict == 0 && line && c.index == 0 && along <= c.length)
            || (strict == 0 && line && c.index == count - 1 && along >= 0.0);
        if (!counts)
            continue;
        // The smaller |offset| wins; on a tie the earlier element.
        const double size = std::fabs(across);
        if (!found || size < std::fabs(bestOffset) || (size == std::fabs(bestOffset) && c.index < bestIndex)) {
            found = true;
            bestIndex = c.index;
            bestDistance = c.start + along;
            bestOffset = across;
        }
    }
    if (!found) {
        if (station != nullptr)
            *station = kAlignmentNoValue;
        if (offset != nullptr)
            *offset = kAlignmentNoValue;
        return 0;
    }
    if (station != nullptr)
        *station = DistanceToStation(bestDistance);
    if (offset != nullptr)
        *offset = bestOffset;
    return 1;
}

// Places both ends from the element's own values and measures how far they fall from the stored
// points. An empty text means agreement, but also that the check was impossible: no such element,
// a chain, a missing point or a failed placement.
CString CAlignment::DescribeElementDisagreement(int index) const
{
    CGeomElement* element = ElementAt(index);
    cogo_point_rec s, e;
    if (element == nullptr || !AlignmentElementEnds(element, &s, &e))
        return CString();
    const double length = element->StationingLength();
    cogo_point_rec a = s;
    cogo_point_rec b = e;
    if (element->PointAt(&a, 0.0, 0.0) != 1 || element->PointAt(&b, length, 0.0) != 1)
        return CString();
    const double startMiss = std::hypot(a.east - s.east, a.north - s.north);
    const double endMiss = std::hypot(b.east - e.east, b.north - e.north);
    // One millimetre in project units: 0.001 when the unit is the metre, about 0.0033 when it is a
    // foot of 0.3048 m. The sum in the next test is not finite if either miss is not, so one check
    // covers both.
    const double tolerance = 0.001 / ProjectMetresPerUnit();
    if (!std::isfinite(startMiss + endMiss) || std::max(startMiss, endMiss) <= tolerance)
        return CString();
    CString text;
    // A line is described by its lengths instead of by the misplaced end: length 100.05 between
    // points 100 apart reads as 0.050 more than its points are apart.
    if (dynamic_cast<const CLine*>(element) != nullptr) {
        const double apart = std::hypot(e.east - s.east, e.north - s.north);
        text.Format("its length %.3f is %.3f %s than its points are apart (%.3f)", length, std::fabs(length - apart),
            length > apart ? "more" : "less", apart);
        return text;
    }
    const bool spiral = dynamic_cast<const CSpiral*>(element) != nullptr;
    // Only the larger miss is reported, and the End is named when both are equal.
    const bool atEnd = endMiss >= startMiss;
    text.Format("its %s lies %.3f from where its %s place it", atEnd ? "End" : "Start", atEnd ? endMiss : startMiss,
        spiral ? "radii and length" : "radius and length");
    return text;
}

// Takes the direction from the centre line to a point 10 to its right, so a road heading north
// gives a normal pointing east. The 10 serves only to separate the two points. Both are asked for
// without strict, so stations beyond the road work where the end element can place them.
double CAlignment::NormalAzimuthAtStation(double station) const
{
    cogo_point_rec centre, side;
    cogo_point_init(&centre);
    cogo_point_init(&side);
    if (PointAtStation(&centre, station, 0.0, 0) != 1 || PointAtStation(&side, station, 10.0, 0) != 1)
        return kAlignmentNoValue;
    return cogo_azimuth(&centre, &side);
}

int CAlignment::IntersectBearing(
    const cogo_point_rec* from, double bearing, cogo_point_rec* first, cogo_point_rec* second) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    if (geometry == nullptr || from == nullptr || first == nullptr)
        return 0;
    // Elements are tried in road order, so the answer is the first one crossed along the road, not
    // the crossing nearest to `from`. Chains have no branch here and are passed over, as is an
    // empty entry.
    for (const auto& element : geometry->GetGeometry()) {
        cogo_point_rec crossings[2] = { *from, *from };
        int answer = 0;
        if (auto* spiral = dynamic_cast<CSpiral*>(element.get()))
            answer = spiral->IntersectBearing(from, bearing, &crossings[0], &crossings[1]);
        else if (auto* curve = dynamic_cast<CCurve*>(element.get()))
            answer = curve->IntersectBearing(from, bearing, &crossings[0], &crossings[1]);
        else if (auto* line = dynamic_cast<CLine*>(element.get()))
            answer = line->IntersectBearing(from, bearing, &crossings[0], &crossings[1]);
        if (answer <= 0)
            continue;
        // A crossing counts only where it lies on the element itself: a
        // curve's circle or a line's extension elsewhere is no answer.
        const double length = element->StationingLength();
        for (const cogo_point_rec& crossing : crossings) {
            double along = 0.0;
            double across = 0.0;
            if (element->DistanceOffsetOf(&along, &across, crossing.east, crossing.north) == 1 && along >= -0.001
                && along <= length + 0.001 && std::fabs(across) < 0.001) {
                *first = crossing;
                // The other crossing is handed over without the test that `first` passed, so it
                // may lie off the element.
                if (second != nullptr)
                    *second = crossings[&crossing == &crossings[0] ? 1 : 0];
                return answer;
            }
        }
    }
    return 0;
}

// Walks the whole geometry even when only its tail changes, because the station and the previous
// end have to be carried up to `from`. That element and those before it stay as they are. With
// start station 1000, lengths 100 and 50 and `from` the first element, the second one takes
// station 1100 and the answer is 1150. If `from` is not in the list, nothing is changed.
double CAlignment::RechainElements(const CGeomElement* from)
{
    const CCoordGeom* geometry = GetCoordGeom();
    double station = m_staStart.value;
    if (geometry == nullptr)
        return station;
    CKestrelwickApp* app = GetApp();
    const int calculate
        = app != nullptr && app->GetStakeController() != nullptr ? app->GetStakeController()->GetCalculateDirections() : 0;
    const CLandXmlPoint* beginning = m_start;
    // The previous element's end; a chain's end is its last project point,
    // held here while the next element takes it.
    const CLandXmlPoint* previousEnd = nullptr;
    double previousDirection = 0.0;
    bool processing = from == nullptr;
    for (const auto& held : geometry->GetGeometry()) {
        CGeomElement* element = held.get();
        auto rechain = [&](auto* kind, double ownDirection) {
            if (!processing)
                return;
            // An element with a predecessor gets that one's end and direction. The first has none,
            // so it starts at the point of beginning and is given its own direction.
            if (previousEnd != nullptr) {
                kind->RechainFrom(previousEnd, previousDirection, calculate);
            } else if (beginning != nullptr) {
                kind->RechainFrom(beginning, ownDirection, calculate);
                beginning = nullptr;
            }
            kind->SetStaStart(station);
        };
        if (auto* spiral = dynamic_cast<CSpiral*>(element)) {
            // The end and direction are read after the element was re-chained. Read earlier, they
            // would pass its old position on to the next one.
            rechain(spiral, spiral->GetDirStart());
            previousEnd = spiral->GetEnd();
            previousDirection = spiral->GetDirEnd();
        } else if (auto* curve = dynamic_cast<CCurve*>(element)) {
            rechain(curve, curve->GetDirStart());
            previousEnd = curve->GetEnd();
            previousDirection = curve->GetDirEnd();
        } else if (auto* line = dynamic_cast<CLine*>(element)) {
            rechain(line, line->GetDir());
            previousEnd = line->GetEnd();
            previousDirection = line->GetDir();
        } else if (auto* chain = dynamic_cast<CChain*>(element)) {
            // A chain stays on its project points but counts: the station
            // runs on by its length and the next element starts at its end.
            if (processing)
                chain->SetStaStart(station);
            if (CEnd* end = chain->GetEndPoint()) {
                previousEnd = end;
                previousDirection = chain->GetEndDirection();
            }
            // The beginning is used up by the chain, which starts on its own.
            beginning = nullptr;
        } else {
            // An entry of an unknown kind adds no length and leaves the previous end alone, but it
            // can still be the `from` after which the work starts.
            if (element == from)
                processing = true;
            continue;
        }
        // The length is added after re-chaining, so a length changed by it counts in the stations
        // that follow.
        station += element->StationingLength();
        if (element == from)
            processing = true;
    }
    return station;
}

CCrossSect* CAlignment::FindCrossSectAtStation(double station) const
{
    return m_crossSects->FindAtStation(station);
}

// Labels already in the caller's list stay and are counted: a list holding A, with sections
// labelled A and B, ends with A and B and the answer 2.
int CAlignment::ListCrossSectionSurfaces(CStringArray& labels) const
{
    if (m_crossSects->GetCrossSectList().empty())
        return 0;
    for (const auto& section : m_crossSects->GetCrossSectList())
        for (const auto& surface : section->GetSurfaces()) {
            const CString label = surface->GetLabel();
            bool known = false;
            for (int i = 0; i < labels.GetSize() && !known; ++i)
                known = labels[i] == label;
            if (!known)
                labels.Add(label);
        }
    return static_cast<int>(labels.GetSize());
}

void CAlignment::FillStationList(CComboBox& box, const CString* label) const
{
    box.ResetContent();
    CKestrelwickApp* app = GetApp();
    const CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    for (const auto& section : m_crossSects->GetCrossSectList()) {
        for (const auto& surface : section->GetSurfaces()) {
            // A section without a surface of this label gets no entry at all, so a position in the
            // box cannot serve as an index into the sections.
            if (label != nullptr && surface->GetLabel() != *label)
                continue;
            const CString text = units != nullptr ? units->FormatDistance(section->GetSta(), 1, 0, 0, -1) : CString();
            const int index = box.AddString(text);
            // The index returned by AddString is used because a sorted box may insert the text
            // elsewhere than at the end. The item data is a plain pointer to the section's
            // surface: refill the box once surfaces are removed.
            box.SetItemDataPtr(index, surface.get());
            break;
        }
    }
}

bool CAlignment::HasValidStart() const
{
    if (!m_staStart.has || m_start == nullptr)
        return false;
    // A reference takes precedence over the point's own coordinates. If it names a point that the
    // document lacks, the start is invalid even when coordinates are present.
    if (m_start->HasPntRef())
        return theLandXmlDocument.FindPoint(m_start->GetPntRef()) != nullptr;
    return cogo_is_valid(m_start->GetEasting()) && cogo_is_valid(m_start->GetNorthing());
}

void CAlignment::CreateDisplay(const CString& name)
{
    // The segment has to exist before its key is copied, so that the collection draws under the
    // alignment's segment.
    CreateDisplaySegment(name);
    m_coordGeoms->SetSegmentKey(GetSegmentKey());
    m_coordGeoms->SetDisplayed();
    m_coordGeoms->ShowLines();
    m_coordGeoms->ShowMarkers();
    m_coordGeoms->ShowText();
    m_coordGeoms->SetVisible();
}

void CAlignment::Display()
{
    if (GetSegmentKey() == 0)
        CreateDisplay(m_name.value);
    DrawGeometry();
}

void CAlignment::DrawGeometry() const
{
    if (CCoordGeom* geometry = GetCoordGeom())
        geometry->Draw(true);
}

void CAlignment::DrawStationLabels(int clearOnly) const
{
    const CCoordGeom* geometry = GetCoordGeom();
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    if (geometry == nullptr || model == nullptr)
        return;
    const CUnitsSettings* units = app->GetUnitsSettings();
    auto text = [&](double value, int style) {
        return units != nullptr ? units->FormatDistance(value, style, 0, 0, -1) : CString();
    };
    double station = m_staStart.value;
    // Clearing comes before the `clearOnly` test, so old labels go in both cases. Without a
    // geometry or a map the method has already returned and clears nothing.
    model->ClearMarkers(7);
    model->ClearMarkers(8);
    if (clearOnly != 0)
        return;
    cogo_point_rec at;
    if (GeomPointRecord(m_start, &at)) {
        at.elevation = model->GetOriginZ();
        model->AddImageMarker(&at, 1448, 7, 0, text(station, 1), 1);
    }
    for (const auto& element : geometry->GetGeometry()) {
        if (element == nullptr)
            continue;
        // The length is added before the point is looked up, so each label stands at the end of
        // its element: lengths 100 and 50 from station 1000 put labels at 1100 and 1150.
        station += element->StationingLength();
        cogo_point_init(&at);
        // A station with no point gets no label.
        if (PointAtStation(&at, station, 0.0, 0) != 1)
            continue;
        at.elevation = model->GetOriginZ();
        model->AddImageMarker(&at, 1443, 8, 0, text(station, 0), 1);
    }
}

void CAlignment::ReadAttributes(LandXmlAttributes attributes)
{
    // The reader names the alignment first, under the name it is entered
    // by (distinct within its set); the file's own then stands only for an
    // alignment not yet named.
    if (!m_name.has)
        ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomText(attributes, "oID", m_oid);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    ReadGeomDouble(attributes, "staStart", m_staStart);
    ReadGeomDouble(attributes, "length", m_length);
    // This follows the reading of the name because the segment is created under it. The key test
    // keeps an alignment that already has a segment from getting a second one.
    if (IsDisplayRequested() && GetSegmentKey() == 0) {
        CreateDisplay(m_name.value);
        SetVisible();
    }
}

void CAlignment::ReadStationEquation(LandXmlAttributes attributes)
{
    FileStationEquation equation;
    ReadGeomText(attributes, "desc", equation.desc);
    ReadGeomDouble(attributes, "staAhead", equation.staAhead);
    ReadGeomDouble(attributes, "staBack", equation.staBack);
    ReadGeomDouble(attributes, "staInternal", equation.staInternal);
    ReadGeomText(attributes, "staIncrement", equation.staIncrement);
    // File equations are kept in file order in a list of their own. StationToDistance and
    // DistanceToStation read only the other list, so nothing added here changes a computed
    // station.
    m_fileEquations.push_back(equation);
}

CString CAlignment::DescribeFileStationEquations() const
{
    CKestrelwickApp* app = GetApp();
    const CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    auto station = [&](const GeomValue<double>& value) {
        // A missing value shows as a question mark, so an equation without staBack reads "back ? =
        // ahead 2000.000". Without unit settings the numbers are given with three decimals.
        if (!value.has)
            return CString("?");
        if (units != nullptr)
            return units->FormatDistance(value.value, 1, 0, 0, -1);
        return CString(FixedText(value.value, 3));
    };
    CString text;
    for (const FileStationEquation& equation : m_fileEquations) {
        if (!text.IsEmpty())
            text += "; ";
        text += "back " + station(equation.staBack) + " = ahead " + station(equation.staAhead);
    }
    return text;
}

void CAlignment::OnEndElement()
{
    // The length attribute is optional: without it the alignment is as long
    // as its elements (read by now), not 0, which would leave the road
    // unstakeable.
    if (!m_length.has)
        if (const CCoordGeom* geometry = GetCoordGeom(); geometry != nullptr && geometry->GetLength() > 0.0)
            m_length.Set(geometry->GetLength());
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested())
        SetDisplayed();
    // The first alignment to finish reading becomes the current one for stakeout. Later ones find
    // the place taken and leave it, so a choice already made survives another load.
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetStakeController() != nullptr
        && app->GetStakeController()->GetCurrentAlignment() == nullptr)
        app->GetStakeController()->SetCurrentAlignment(this);
}

void CAlignment::WriteXml(CLandXmlWriter& writer)
{
    // The attributes have to be written before the ">" that closes the opening tag, and the child
    // elements after it. The file's station equations go between the geometry and the profiles;
    // those in the other list are not written.
    writer.Write("<Alignment");
    WriteGeomText("name", m_name, writer);
    WriteGeomDouble("length", m_length, writer);
    WriteGeomDouble("staStart", m_staStart, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("oID", m_oid, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    if (m_start != nullptr)
        m_start->WriteXml(writer);
    m_coordGeoms->WriteXml(writer);
    for (const FileStationEquation& equation : m_fileEquations) {
        writer.Write("<StaEquation");
        WriteGeomText("desc", equation.desc, writer);
        WriteGeomDouble("staAhead", equation.staAhead, writer);
        WriteGeomDouble("staBack", equation.staBack, writer);
        WriteGeomDouble("staInternal", equation.staInternal, writer);
        WriteGeomText("staIncrement", equation.staIncrement, writer);
        writer.Write("/>");
    }
    m_profiles->WriteXml(writer);
    // A "CrossSects" without a section is no valid LandXML: written only
    // with sections.
    if (m_crossSects->SavedSectionCount() > 0)
        m_crossSects->WriteXml(writer);
    writer.Write("</Alignment>");
}

// Appends to the text and does not clear it, so a caller can collect several descriptions. Without
// unit settings the labels appear with empty values.
void CAlignment::GetDescription(CString& text)
{
    CKestrelwickApp* app = GetApp();
    const CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    auto format = [&](double value, int style) {
        return units != nullptr ? units->FormatDistance(value, style, 0, 0, -1) : CString();
    };
    text += LoadStr(27417, "Alignment:");
    text += m_name.value;
    text += "  ";
    text += m_desc.value;
    text += "\r\n";
    text += LoadStr(27418, "Start Sta ");
    text += format(m_staStart.value, 1);
    text += LoadStr(27419, "  End Sta ");
    // The end station is the start station plus the length, with no station equation applied: 1000
    // and 150 give 1150.
    text += format(m_staStart.value + m_length.value, 1);
    text += "\r\n";
    text += LoadStr(27420, "Length ");
    text += format(m_length.value, 0);
}
