/*
 * Reads, writes, copies, draws and samples a road template, whose geometry lies in a list of
 * Zones, each belonging to one side of the road. The road itself is looked up by name whenever it
 * is needed, so a template whose road is not found draws nothing in the map and gives an empty
 * section. Map display, section drawing and extents walk the whole list, while BuildCrossSection
 * takes the first Zones of each side. ComputeSectionExtents leaves its result in four members that
 * stay as they are until the next call, and DrawSection refreshes them before it draws.
 */
#include "roads/CGradeSurface.h"

#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "roads/CAlignment.h"
#include "roads/CProfile.h"
#include "roads/CoordGeomPoints.h"

#include <algorithm>

// ------------------------------------------------------- CZonesCollection

CZonesCollection::CZonesCollection(CLandXmlElement* parent)
    : CLandXmlListElement<CZones, true>(parent)
{
}

// -------------------------------------------------------- CTemplateSection

CTemplateSection::~CTemplateSection() = default;

// Goes by way of the surface and not of m_owned, so it answers for a section that joined the
// alignment as well as for one held here.
CCrossSect* CTemplateSection::GetCrossSect() const
{
    return m_surface != nullptr ? m_surface->GetCrossSect() : nullptr;
}

// ----------------------------------------------------------- CGradeSurface

CGradeSurface::CGradeSurface(CLandXmlElement* parent)
    : CLandXmlElement(parent)
    , m_zones(std::make_unique<CZonesCollection>(this))
{
    // Both requests are on from construction: ReadAttributes then creates the segment and
    // OnEndElement marks the template loaded and displayed.
    SetFlags(kDisplayRequested | kLoadRequested);
}

// Defined here because the header only forward-declares CStart, and unique_ptr needs the complete
// type to delete it.
CGradeSurface::~CGradeSurface() = default;

void CGradeSurface::SetStartPoint(CStart* start)
{
    // Resetting to the pointer already held would delete the point and keep its address.
    if (start != m_start.get())
        m_start.reset(start);
}

void CGradeSurface::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<GradeSurface");
    WriteGeomText("alignmentRef", m_alignmentRef, writer);
    WriteGeomText("stationAlignmentRef", m_stationAlignmentRef, writer);
    WriteGeomEnum("surfaceType", m_surfaceType, WriteGradeSurfaceType, writer);
    WriteGeomText("surfaceRef", m_surfaceRef, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    // The start point is optional, while the Zones list exists from the constructor on and is
    // written without a test.
    if (m_start)
        m_start->WriteXml(writer);
    m_zones->WriteXml(writer);
    m_reserved.WriteXml(writer);
    writer.Write("</GradeSurface>");
}

void CGradeSurface::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    ReadGeomText(attributes, "alignmentRef", m_alignmentRef);
    ReadGeomText(attributes, "stationAlignmentRef", m_stationAlignmentRef);
    ReadGeomEnum(attributes, "surfaceType", m_surfaceType, ParseGradeSurfaceType);
    ReadGeomText(attributes, "surfaceRef", m_surfaceRef);
    // The segment is named after the template, so this has to follow the reading of "name". Key 0
    // means no segment yet; a template that already has one keeps it.
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() == 0)
        CreateDisplaySegment(m_name.value);
}

void CGradeSurface::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested())
        SetDisplayed();
}

// Further Zones of the same side are not reached through here, though they are drawn and count in
// the extents.
CZones* CGradeSurface::FindSide(int side) const
{
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZones* zones = m_zones->GetNext(pos);
        if (zones != nullptr && zones->GetSide() == side)
            return zones;
    }
    return nullptr;
}

CAlignment* CGradeSurface::FindAlignment() const
{
    if (!m_alignmentRef.has)
        return nullptr;
    return theLandXmlDocument.FindAlignment(m_alignmentRef.value);
}

void CGradeSurface::CopyFrom(const CGradeSurface& source)
{
    // Without this test DeleteAll below would empty the very list that is to be copied.
    if (&source == this)
        return;
    // Drawing the copy draws into the source's segment.
    SetSegmentKey(source.GetSegmentKey());
    // An attribute the source does not set leaves this template's own value standing. The start
    // point and the Zones differ: they are replaced or removed to match the source.
    if (source.m_alignmentRef.has)
        m_alignmentRef = source.m_alignmentRef;
    if (source.m_desc.has)
        m_desc = source.m_desc;
    if (source.m_name.has)
        m_name = source.m_name;
    if (source.m_state.has)
        m_state = source.m_state;
    if (source.m_stationAlignmentRef.has)
        m_stationAlignmentRef = source.m_stationAlignmentRef;
    if (source.m_surfaceRef.has)
        m_surfaceRef = source.m_surfaceRef;
    if (source.m_surfaceType.has)
        m_surfaceType = source.m_surfaceType;
    if (source.m_start) {
        if (!m_start)
            m_start = std::make_unique<CStart>();
        // Assigning through the base copies only the CLandXmlPoint part of the start point.
        static_cast<CLandXmlPoint&>(*m_start) = *source.m_start;
    } else {
        m_start.reset();
    }
    m_zones->DeleteAll();
    for (POSITION pos = source.m_zones->GetHeadPosition(); pos != nullptr;) {
        const CZones* from = source.m_zones->GetNext(pos);
        if (from == nullptr)
            continue;
        // The list owns its Zones, so each one is copied deeply and later edits to the copy do not
        // reach the source.
        auto* copy = new CZones(this);
        copy->CopyFrom(*from);
        m_zones->AddTail(copy);
    }
}

void CGradeSurface::DisplayZones(bool in3d, bool facesOn)
{
    if (GetSegmentKey() == 0)
        CreateDisplaySegment(m_name.value);
    // Tested again because creating the segment may have failed.
    if (GetSegmentKey() == 0 || !m_alignmentRef.has)
        return;
    CAlignment* alignment = FindAlignment();
    if (alignment == nullptr)
        return;
    // These settings belong to the alignment, so a profile chosen here stays in force after the
    // call and for other templates of the same road. One already chosen is left alone.
    CAlignment::RoadSettings& settings = alignment->GetRoadSettings();
    if (settings.profile == nullptr) {
        // The first vertical alignment of the first profile that has one
        // becomes the road's.
        for (const auto& profileEntry : alignment->GetProfiles()) {
            CProfile* profile = profileEntry.second;
            if (profile == nullptr || profile->GetProfAligns().IsEmpty())
                continue;
            const auto& first = *profile->GetProfAligns().begin();
            settings.profile = first.second;
            settings.profileName = first.first;
            break;
        }
    }
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZones* zones = m_zones->GetNext(pos);
        if (zones != nullptr)
            zones->Draw(alignment, in3d, facesOn);
    }
}

void CGradeSurface::ClearZoneDisplay()
{
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZones* zones = m_zones->GetNext(pos);
        if (zones != nullptr)
            zones->ClearDisplay();
    }
}

void CGradeSurface::ComputeSectionExtents(double station, int mode)
{
    // The limits start inverted so that the first zone replaces them. A side without zones keeps
    // its start value: with right-hand zones only, m_minOffset stays 99999999.
    m_minOffset = kNoExtent;
    m_maxOffset = -kNoExtent;
    m_minVertical = kNoExtent;
    m_maxVertical = -kNoExtent;
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZones* zones = m_zones->GetNext(pos);
        if (zones == nullptr)
            continue;
        CZoneCollection& list = zones->GetZoneCollection();
        for (POSITION zonePos = list.GetHeadPosition(); zonePos != nullptr;) {
            CZone* zone = list.GetNext(zonePos);
            if (zone == nullptr)
                continue;
            const double offset = zones->OuterOffset(zone, station, mode);
            const double vertical = zones->OuterVertical(zone, station, nullptr, mode);
            m_maxVertical = std::max(m_maxVertical, vertical);
            m_minVertical = std::min(m_minVertical, vertical);
            // Offsets are measured outwards on both sides, so the left ones are negated here: an
            // outer offset of 5.5 on the left counts as -5.5.
            if (zones->IsLeft())
                m_minOffset = std::min(m_minOffset, -offset);
            else
                m_maxOffset = std::max(m_maxOffset, offset);
        }
    }
}

void CGradeSurface::DrawSection(double station, double verticalScale, int mode)
{
    ComputeSectionExtents(station, mode);
    for (POSITION pos = m_zones->GetHeadPosition(); pos != nullptr;) {
        CZones* zones = m_zones->GetNext(pos);
        if (zones != nullptr)
            zones->DrawSection(station, 0.0, verticalScale, mode);
    }
}

CTemplateSection CGradeSurface::BuildCrossSection(double station, bool addToAlignment, CAlignment* road)
{
    CTemplateSection result;
    CAlignment* alignment = road != nullptr ? road : FindAlignment();
    if (alignment == nullptr)
        return result;
    CCrossSects* sections = alignment->GetCrossSects();
    CCrossSect* section = nullptr;
    if (addToAlignment) {
        // A section already at this station is reused, and the new surface is added beside those
        // it holds.
        section = sections->FindAtStation(station);
        if (section == nullptr) {
            section = sections->Add(new CCrossSect(sections));
            section->SetSta(station);
        }
    } else {
        // A section of its own, held by the answer: staking builds one at
        // every station, and none of them is to stay in the road.
        result.m_owned = std::make_unique<CCrossSect>(sections);
        result.m_owned->SetSta(station);
        section = result.m_owned.get();
    }
    CCrossSectSurf* surface = section->AddSurface(new CCrossSectSurf(section));
    // Both sides append to this one list, so it must exist before AddToSection runs.
    surface->AddPntList(new CPntList2D(surface));
    if (CZones* left = FindSide(CZones::kSideLeft))
        left->AddToSection(alignment, surface, station);
    if (CZones* right = FindSide(CZones::kSideRight))
        right->AddToSection(alignment, surface, station);
    // The sides append in turn, so only the sort brings the pairs into one run from left to right.
    surface->GetPntLists().front()->SortByOffset();
    surface->fromTemplate = 1;
    // A plain pointer: the surface lives as long as its section, which the answer holds only when
    // it did not join the alignment.
    result.m_surface = surface;
    return result;
}
