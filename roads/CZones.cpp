/*
 * Turns one side's zones into geometry by walking them outward from the centre line in priority
 * order and adding up widths and slope-times-width rises. OrderedZones fixes that walk, and the
 * sums, the colouring, the faces, the editor profile and the section points are built on it. Draw
 * colours the zone segments first, then steps along the alignment's elements and joins successive
 * inner and outer edge points into four-cornered faces. PointAtStationOffset supplies the
 * centre-line design elevation, to which callers add a zone's vertical. Sums are positive on both
 * sides, and the drawing and section code flips the sign for a left side. No sum is cached, so a
 * changed zone shows at the next call.
 */
#include "roads/CZones.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_slope_stake.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CProfAlign.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/VerticalElements.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>

// -------------------------------------------------------- CZoneCollection

CZoneCollection::CZoneCollection(CLandXmlElement* parent)
    : CLandXmlListElement<CZone, true>(parent)
{
}

// ----------------------------------------------------------------- CZones

CZones::CZones(CLandXmlElement* parent)
    : CLandXmlElement(parent)
    , m_zones(std::make_unique<CZoneCollection>(this))
    , m_reserved(std::make_unique<CZoneCollection>(this))
{
    // ReadAttributes tests the display request before it creates a segment, so a side asks for
    // display from construction on.
    SetFlags(kDisplayRequested | kLoadRequested);
}

CZones::~CZones() = default;

// The attribute helpers have to run before the ">" is written, as it ends the start tag. Zones go
// out in list order, not in walking order, so reading the file back keeps which of two equal
// priorities comes first.
void CZones::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Zones");
    WriteZoneEnum("side", m_side, WriteSideType, writer);
    WriteZoneText("desc", m_desc, writer);
    WriteZoneText("name", m_name, writer);
    WriteZoneEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    if (!m_zones->IsEmpty())
        m_zones->WriteXml(writer);
    if (!m_reserved->IsEmpty())
        m_reserved->WriteXml(writer);
    writer.Write("</Zones>");
}

// The name is read before the segment is created because the segment takes it. A side that already
// has a segment key keeps that segment.
void CZones::ReadAttributes(LandXmlAttributes attributes)
{
    ReadZoneText(attributes, "name", m_name);
    ReadZoneText(attributes, "desc", m_desc);
    ReadZoneEnum(attributes, "state", m_state, ParseStateType);
    ReadZoneEnum(attributes, "side", m_side, ParseSideType);
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() == 0)
        CreateDisplaySegment(m_name);
}

// Both comparisons are strict on purpose: equals of the given priority are passed over, so a walk
// cannot stall, and a later equal never replaces an earlier one. With priorities 20, 10, 10, 0 in
// the list, NextZone(0) gives the first 10, NextZone(10) gives 20 and NextZone(20) gives null.
CZone* CZones::NextZone(int priority) const
{
    CZone* next = nullptr;
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZone* zone = m_zones->GetNext(pos);
        if (zone == nullptr || !zone->HasPriority() || zone->GetPriority() <= priority)
            continue;
        if (next == nullptr || zone->GetPriority() < next->GetPriority())
            next = zone;
    }
    return next;
}

// The pointers still belong to the zone list and go stale once a zone is deleted from it. The
// vector is built and sorted anew on each call, and OuterOffset and OuterVertical each make such a
// call.
std::vector<CZone*> CZones::OrderedZones() const
{
    std::vector<CZone*> order;
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZone* zone = m_zones->GetNext(pos);
        if (zone != nullptr && zone->HasPriority())
            order.push_back(zone);
    }
    // By priority, the first listed of equals kept (what NextZone walks).
    std::stable_sort(order.begin(), order.end(),
        [](const CZone* a, const CZone* b) { return a->GetPriority() < b->GetPriority(); });
    // std::unique drops only neighbouring equals and keeps the first of each run, so it depends on
    // the sort above, and on that sort being stable.
    order.erase(std::unique(order.begin(), order.end(),
                    [](const CZone* a, const CZone* b) { return a->GetPriority() == b->GetPriority(); }),
        order.end());
    return order;
}

// The zone is not const because SlopeAtStation is a non-const method. In the start-value mode the
// station is ignored. The slope is in percent, so callers divide by 100 when they turn it into a
// rise.
void CZones::ZoneWidthAndSlope(CZone* zone, double station, int mode, double* width, double* slope)
{
    if (mode == kModeAtStation) {
        *width = zone->WidthAtStation(station);
        *slope = zone->SlopeAtStation(station);
    } else {
        *width = zone->StartWidthValue();
        *slope = zone->StartSlopeValue();
    }
}

// Adds the widths of the zones inside this one, then its own. Widths of 3.5, 1.5 and 2.0 in
// walking order give outer offsets of 3.5, 5.0 and 7.0.
double CZones::OuterOffset(const CZone* zone, double station, int mode) const
{
    if (zone == nullptr)
        return 0.0;
    // Asks for the width alone rather than through ZoneWidthAndSlope, which would need a non-const
    // zone.
    auto width = [&](const CZone* z) {
        return mode == kModeAtStation ? z->WidthAtStation(station) : z->StartWidthValue();
    };
    double sum = 0.0;
    for (const CZone* reached : OrderedZones()) {
        // Stops before the zone itself is added, since its own width is added once after the loop.
        if (reached == zone || zone->GetPriority() < reached->GetPriority())
            break;
        sum += width(reached);
    }
    return sum + width(zone);
}

// Each zone reached adds slope times width over 100. A 3.5 wide zone at -2 percent falls 0.07 and
// a 1.5 wide one at -4 percent a further 0.06, so the second zone's outer edge lies at -0.13 and
// its inner edge at -0.07.
double CZones::OuterVertical(CZone* zone, double station, double* innerVertical, int mode) const
{
    // Set before the early return, so the caller reads 0 for a null zone or when no zone is
    // reached.
    if (innerVertical != nullptr)
        *innerVertical = 0.0;
    double sum = 0.0;
    if (zone == nullptr)
        return sum;
    for (CZone* reached : OrderedZones()) {
        if (zone->GetPriority() < reached->GetPriority())
            break;
        double width = 0.0;
        double slope = 0.0;
        ZoneWidthAndSlope(reached, station, mode, &width, &slope);
        // Taken before this zone's rise is added. Each pass overwrites it, so what remains is the
        // inner edge of the last zone reached.
        if (innerVertical != nullptr)
            *innerVertical = sum;
        sum += slope * width / 100.0;
        if (reached == zone)
            break;
    }
    return sum;
}

// Creates the segment of a participating zone that has none yet. Draw relies on this, as it skips
// zones without a segment key.
void CZones::SetZoneColors()
{
    CKestrelwickApp* app = GetApp();
    const int foreground = app != nullptr ? app->GetForegroundColor() : 0;
    int color = IsLeft() ? kLeftFirstColor : kRightFirstColor;
    for (CZone* zone : OrderedZones()) {
        if (zone->GetSegmentKey() == 0)
            zone->CreateDisplaySegment(zone->GetName());
        if (zone->GetSegmentKey() != 0 && scene_open_segment_by_key(zone->GetSegmentKey()) != kSceneNoKey) {
            scene_set_color_by_index("faces", color);
            scene_set_color_by_index("edges", foreground);
            scene_set_color_by_index("lines", 5);
            scene_close_segment();
        }
        // Counts up even when the segment could not be opened, so a zone's colour follows from its
        // place in the walk alone: the third zone on the left gets 25 whatever happened to the
        // first two.
        ++color;
    }
}

// Walks the whole list instead of OrderedZones, so a zone drawn earlier whose priority has since
// been cleared is emptied too. The segments themselves stay and can be drawn into again.
void CZones::ClearDisplay()
{
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZone* zone = m_zones->GetNext(pos);
        if (zone == nullptr || zone->GetSegmentKey() == 0)
            continue;
        if (scene_open_segment_by_key(zone->GetSegmentKey()) != kSceneNoKey) {
            scene_flush_contents(".", "geometry");
            scene_close_segment();
        }
    }
}

// The elevation returned is that of the centre line whatever the offset; the cross slope is left
// to the caller. The point is initialised before the checks that can fail, so it does not keep old
// values on a false return.
bool CZones::PointAtStationOffset(
    const CAlignment* alignment, double station, double offset, cogo_point_rec* point) const
{
    if (point == nullptr)
        return false;
    cogo_point_init(point);
    if (alignment == nullptr)
        return false;
    // A millimetre's slack at either end, as a station worked back from a
    // rounded one lies either side of the end; within it the end is taken.
    const double length = alignment->GetLength();
    // On a 100 long alignment, 100.0005 is accepted and pulled back to 100, while 100.002 is
    // refused. The first test is written as a negation so that a NaN distance is refused as well.
    const double along = alignment->StationToDistance(station);
    if (!(along >= -0.001) || along > length + 0.001)
        return false;
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined.
    const double distance = std::clamp(along, 0.0, std::max(length, 0.0));
    // The station is recomputed only when the clamp moved it, so a station within the alignment
    // goes on unrounded.
    if (distance != along)
        station = alignment->DistanceToStation(distance);
    double elevation = 0.0;
    // The road settings are the alignment's run-time choices; reading the
    // chosen profile changes nothing.
    auto* road = const_cast<CAlignment*>(alignment);
    // The cast gives null when no profile is chosen or it is of another type, and the elevation
    // then stays 0. The profile is asked by distance from the alignment's start, not by station.
    if (const auto* profile = dynamic_cast<const CProfAlign*>(road->GetRoadSettings().profile)) {
        double z = 0.0;
        if (profile->ElevationAtStation(&z, distance) == 1) {
            elevation = z;
        } else {
            // A profile that cannot answer here still gives its first
            // point's elevation, when it is set.
            auto& elements = const_cast<CProfAlign*>(profile)->GetElements();
            const CLandXmlElement* first = elements.IsEmpty() ? nullptr : elements.GetHead();
            if (dynamic_cast<const CPVI*>(first) != nullptr
                || dynamic_cast<const CParaCurve*>(first) != nullptr
                || dynamic_cast<const CUnsymParaCurve*>(first) != nullptr) {
                const double stored = CProfAlign::GetElementElevation(first);
                if (IsZoneValueSet(stored))
                    elevation = stored;
            }
        }
    }
    if (alignment->PointAtStation(point, station, offset, 0) != 1)
        return false;
    // Set after the placement so that the profile's elevation stands, whatever the placement wrote
    // there.
    point->elevation = elevation;
    return true;
}

namespace {

// The map model's local origin (0 without a map).
struct ZonesDrawOrigin {
    double east = 0.0, north = 0.0, elevation = 0.0;
};

// Draw subtracts this origin while the coordinates are still doubles. Cast to float first, a
// northing near 4,000,000 could only move in steps of 0.25.
ZonesDrawOrigin MapDrawOrigin()
{
    ZonesDrawOrigin origin;
    CKestrelwickApp* app = GetApp();
    if (CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr) {
        origin.east = model->GetOriginX();
        origin.north = model->GetOriginY();
        origin.elevation = model->GetOriginZ();
    }
    return origin;
}

} // namespace

// The side's own segment is closed again before SetZoneColors and the loop open the zones'
// segments by key. Each zone is then drawn on its own: a running station moves along the
// alignment's elements, and every stop places one inner and outer pair.
void CZones::Draw(CAlignment* alignment, bool in3d, bool facesOn)
{
    if (alignment == nullptr)
        return;
    if (GetSegmentKey() == 0)
        CreateDisplaySegment(m_name);
    if (GetSegmentKey() == 0 || scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return;
    scene_flush_contents(".", "geometry");
    scene_set_visibility("lines=on,edges=on");
    scene_set_visibility(facesOn ? "faces=on" : "faces=off");
    scene_set_color("edges=black");
    scene_close_segment();
    SetZoneColors();

    double step = kDrawStepMetres;
    if (CKestrelwickApp* app = GetApp())
        if (CUnitsSettings* units = app->GetUnitsSettings())
            step = units->ConvertDistance(kDrawStepMetres, CUnitsSettings::kUnitMetre, 0);
    // The step loops would still end with a bad step, but each arc or element would shrink to a
    // single face; falling back to 5 keeps the curves divided.
    if (!(step > 0.0) || !std::isfinite(step))
        step = kDrawStepMetres;
    const ZonesDrawOrigin origin = MapDrawOrigin();
    const double alignmentEnd = alignment->DistanceToStation(alignment->GetLength());
    const double alignmentStart = alignment->DistanceToStation(0.0);
    const CCoordGeom* geometry = alignment->GetCoordGeom();
    const int elementCount = geometry != nullptr ? geometry->GetGeometry().GetCount() : 0;

    for (CZone* zone : OrderedZones()) {
        if (zone->GetSegmentKey() == 0 || scene_open_segment_by_key(zone->GetSegmentKey()) == kSceneNoKey)
            continue;
        scene_flush_contents(".", "geometry");
        // An open end of the zone's range is the alignment's end; no face
        // is drawn beyond the alignment.
        // Nothing is drawn before the road's start either: a start far before
        // it would also take the step below the precision of the station.
        const double zoneStart
            = std::max(zone->HasStaStart() ? zone->GetStaStart() : alignmentStart, alignmentStart);
        const double zoneEnd = std::min(zone->HasStaEnd() ? zone->GetStaEnd() : alignmentEnd, alignmentEnd);

        // The last vertex pair placed (inner, outer), when there is one.
        float inner[3] = {}, outer[3] = {};
        bool havePair = false;
        // Fails when the point cannot be placed. In 2D the height is a flat 0, without the
        // elevation origin.
        auto vertex = [&](double station, double offset, double vertical, float* out) {
            cogo_point_rec point;
            if (!PointAtStationOffset(alignment, station, offset, &point))
                return false;
            out[0] = static_cast<float>(point.east - origin.east);
            out[1] = static_cast<float>(point.north - origin.north);
            out[2] = in3d ? static_cast<float>(point.elevation + vertical - origin.elevation) : 0.0f;
            return true;
        };
        // The pair at a station; with a pair before it, the face between.
        auto pairAt = [&](double station) {
            const double outerOffset = OuterOffset(zone, station, kModeAtStation);
            const double width = zone->WidthAtStation(station);
            double innerVertical = 0.0;
            const double outerVertical = OuterVertical(zone, station, &innerVertical, kModeAtStation);
            // The inner edge is the outer offset less the zone's width at this station. An outer
            // offset of 5.0 with a width of 1.5 gives 5.0 and 3.5, or -5.0 and -3.5 on the left.
            double outerAt = outerOffset;
            double innerAt = outerOffset - width;
            if (IsLeft()) {
                outerAt = -outerAt;
                innerAt = -innerAt;
            }
            float nextInner[3], nextOuter[3];
            if (!vertex(station, innerAt, innerVertical, nextInner)
                || !vertex(station, outerAt, outerVertical, nextOuter)) {
                // Forgetting the previous pair leaves a gap here; otherwise the next good pair
                // would be joined to the last one across the stretch that could not be placed.
                havePair = false;
                return;
            }
            if (havePair) {
                // The corners run round the outline: out along the old pair, back in along the new
                // one. Swapping the last two would make the face cross itself.
                const float face[12] = { inner[0], inner[1], inner[2], outer[0], outer[1], outer[2],
                    nextOuter[0], nextOuter[1], nextOuter[2], nextInner[0], nextInner[1], nextInner[2] };
                scene_insert_polygon(4, face);
            }
            std::copy(nextInner, nextInner + 3, inner);
            std::copy(nextOuter, nextOuter + 3, outer);
            havePair = true;
        };

        double s = zoneStart;
        pairAt(s);
        int first = alignment->ElementIndexAtStation(zoneStart);
        int last = alignment->ElementIndexAtStation(zoneEnd);
        // An end beyond the alignment's start that falls in no element counts as the last element.
        // An end at or before the start leaves the index negative, and the loop does not run.
        if (last < 0 && alignment->StationToDistance(zoneEnd) > 0.0)
            last = elementCount - 1;
        for (int index = first; index >= 0 && index <= last && index < elementCount; ++index) {
            CGeomElement* element = alignment->ElementAt(index);
            if (auto* chain = dynamic_cast<CChain*>(element)) {
                for (const CChain::Segment& segment : chain->Walk()) {
                    // A straight chain segment gets one pair at its far end, so it becomes a
                    // single face. Only arcs are divided.
                    if (!segment.arc) {
                        s += segment.length;
                        pairAt(std::min(s, zoneEnd));
                        continue;
                    }
                    const double end = std::min(s + segment.length, zoneEnd);
                    // An arc of 12 from station 100 with a step of 5 places pairs at 105, 110 and
                    // 112. The last pair is put exactly at the end, so the next segment joins on
                    // without a gap.
                    for (double t = s;;) {
                        const double next = t + step;
                        // A step lost in the station's precision ends the arc.
                        t = next > t ? next : end;
                        const bool lastFace = t >= end;
                        pairAt(lastFace ? end : t);
                        if (lastFace)
                            break;
                    }
                    s += segment.length;
                }
                continue;
            }
            // A null element fails all of these casts too, so the length below is read only from a
            // line, curve or spiral.
            if (dynamic_cast<CLine*>(element) == nullptr && dynamic_cast<CCurve*>(element) == nullptr
                && dynamic_cast<CSpiral*>(element) == nullptr)
                continue;
            const double length = element->StationingLength();
            const double end = std::min(s + length, zoneEnd);
            // Lines are stepped here as well, unlike the straight segments of a chain. A step too
            // small to change the station jumps to the end, so the loop cannot hang.
            for (double t = s; t < end;) {
                const double next = t + step;
                t = next > t ? next : end;
                pairAt(std::min(t, end));
            }
            s += length;
            if (s >= zoneEnd)
                break;
        }
        scene_close_segment();
    }
}

// Does nothing without a map model, which does the inking. The ink is restarted so that this
// side's line begins at the centre and does not run on from an earlier one.
void CZones::DrawSection(double station, double base, double verticalScale, int mode)
{
    if (m_zones->IsEmpty())
        return;
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    CCrossSectSurf::RegisterVertexBitmap();
    model->RestartInk();
    model->InkPoint(0.0, base, 0.0, 0);
    for (CZone* zone : OrderedZones()) {
        double x = OuterOffset(zone, station, mode);
        if (IsLeft())
            x = -x;
        const double y = (base + OuterVertical(zone, station, nullptr, mode)) * verticalScale;
        model->InkPoint(x, y, 0.0, 0);
        model->InsertImageAt(x, y, 0.0, CCrossSectSurf::kVertexBitmap, 0);
    }
}

// The list takes flat pairs, offset then elevation. With a null alignment no point can be placed
// and none is added, but the cut and fill slopes are still set.
void CZones::AddToSection(const CAlignment* alignment, CCrossSectSurf* surface, double station)
{
    if (surface == nullptr || surface->GetPntLists().empty())
        return;
    CPntList2D* list = surface->GetPntLists().front().get();
    const double sign = IsLeft() ? -1.0 : 1.0;
    // Only the left side adds the centre point, so two sides appended to one surface do not both
    // add it.
    bool centreWanted = IsLeft();
    // One walk outward sums the offsets and verticals of every zone (what
    // OuterOffset and OuterVertical answer one zone at a time).
    double offset = 0.0;
    double vertical = 0.0;
    CZone* outermost = nullptr;
    for (CZone* zone : OrderedZones()) {
        double width = 0.0;
        double slope = 0.0;
        ZoneWidthAndSlope(zone, station, kModeAtStation, &width, &slope);
        offset += width;
        vertical += slope * width / 100.0;
        outermost = zone;
        // A running offset still within 0.001 of the centre, as after a first zone of no width,
        // already stands for the centre point, so a second one is not wanted.
        if (std::fabs(offset) < 0.001)
            centreWanted = false;
        cogo_point_rec point;
        // The offset goes in unsigned even for the left side because only the elevation is used,
        // and that does not depend on the offset. The sign is applied to the stored value.
        if (PointAtStationOffset(alignment, station, offset, &point)) {
            list->Append(offset * sign);
            list->Append(point.elevation + vertical);
        }
    }
    if (outermost == nullptr)
        return;
    cogo_point_rec centre;
    if (centreWanted && PointAtStationOffset(alignment, station, 0.0, &centre)) {
        list->Append(0.0);
        list->Append(centre.elevation);
    }
    double cut = 0.0;
    double fill = 0.0;
    // The template's slopes are percent grades; the section carries them in
    // the unit slope staking takes.
    if (outermost->CutFillAtStation(station, &cut, &fill)) {
        surface->cutGradient = cogo_slope_gradient_from_percent(cut);
        surface->fillGradient = cogo_slope_gradient_from_percent(fill);
    }
}

// An attribute unset on the source leaves this side's value alone. The reserved collection is not
// copied.
void CZones::CopyFrom(const CZones& source)
{
    // Needed for more than speed: the loop below would append to the list it is walking and never
    // reach its end.
    if (&source == this)
        return;
    if (source.HasDesc())
        m_desc = source.m_desc;
    if (source.HasName())
        m_name = source.m_name;
    if (source.HasSide())
        m_side = source.m_side;
    if (source.HasState())
        m_state = source.m_state;
    // An empty source clears this side's zones, while a source with zones adds to them: copying
    // two zones onto a side that holds three leaves five.
    if (source.m_zones->IsEmpty()) {
        m_zones->DeleteAll();
        return;
    }
    for (POSITION pos = source.m_zones->GetHeadPosition(); pos != nullptr;) {
        const CZone* from = source.m_zones->GetNext(pos);
        if (from == nullptr)
            continue;
        // The copy is created with this side as its parent and handed to the list, which owns it
        // from then on.
        auto* copy = new CZone(this);
        copy->CopyFrom(*from);
        m_zones->AddTail(copy);
    }
}
