// A road template (`CGradeSurface`, element "GradeSurface"): a named
// cross-section design that belongs to one alignment, named in its
// "alignmentRef", and holds the zones of its sides (`CZones`). It copies
// itself for the template editor, shows its zones in the map, frames and
// draws its section, and turns itself at a station into a design cross
// section for staking (`BuildCrossSection`).
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/CCrossSects.h"
#include "roads/CZones.h"
#include "roads/GeomAttribute.h"

#include <memory>

class CAlignment;
class CStart;

// The Zones of a template in order; owns them.
class CZonesCollection : public CLandXmlListElement<CZones, true> {
public:
    explicit CZonesCollection(CLandXmlElement* parent = nullptr);
};

// What BuildCrossSection answers: the surface made for one station and,
// unless it joined the alignment, the cross section that holds it. The
// section belongs to the holder and goes with it, so a section built for
// one station is released when the next one replaces it and never piles
// up in the road.
class CTemplateSection {
public:
    CTemplateSection() = default;
    CTemplateSection(CTemplateSection&&) noexcept = default;
    CTemplateSection& operator=(CTemplateSection&&) noexcept = default;
    ~CTemplateSection();

    // The built surface (from-template flag 1), or none.
    CCrossSectSurf* GetSurface() const { return m_surface; }
    CCrossSectSurf* operator->() const { return m_surface; }
    explicit operator bool() const { return m_surface != nullptr; }
    // The section that holds the surface.
    CCrossSect* GetCrossSect() const;
    // Whether the holder owns the section (it was not added to the
    // alignment).
    bool OwnsCrossSect() const { return m_owned != nullptr; }

private:
    friend class CGradeSurface;
    std::unique_ptr<CCrossSect> m_owned;
    CCrossSectSurf* m_surface = nullptr;
};

class CGradeSurface : public CLandXmlElement {
public:
    // The starting extents: nothing computed yet.
    static constexpr double kNoExtent = 99999999.0;

    explicit CGradeSurface(CLandXmlElement* parent = nullptr);
    ~CGradeSurface() override;

    // "<GradeSurface" alignmentRef, stationAlignmentRef, surfaceType,
    // surfaceRef, name, desc, state (those set), ">", the start point, the
    // Zones, "</GradeSurface>".
    void WriteXml(CLandXmlWriter& writer) override;

    virtual CZonesCollection& GetZonesCollection() { return *m_zones; }
    virtual const CZonesCollection& GetZonesCollection() const { return *m_zones; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetReservedList() { return m_reserved; }
    virtual CStart* GetStartPoint() const { return m_start.get(); }
    // The template owns the point from now on (the one it held is freed);
    // null removes it.
    void SetStartPoint(CStart* start);

    KW_GEOM_ATTRIBUTE(CString, AlignmentRef, m_alignmentRef)
    KW_GEOM_ATTRIBUTE(CString, StationAlignmentRef, m_stationAlignmentRef)
    KW_GEOM_ATTRIBUTE(int, SurfaceType, m_surfaceType)
    KW_GEOM_ATTRIBUTE(CString, SurfaceRef, m_surfaceRef)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Reader hooks: the start tag's attributes; the end tag.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

    // The first Zones of the side (CZones::kSideLeft or kSideRight), or
    // none.
    CZones* FindSide(int side) const;
    // The alignment named by alignmentRef, or none.
    CAlignment* FindAlignment() const;

    // Takes the source's map segment, every attribute set on it, its start
    // point (none when it has none) and copies of its Zones in place of
    // this template's.
    void CopyFrom(const CGradeSurface& source);

    // Shows the zones along the alignment in the map (the alignment's
    // first vertical alignment becomes its current one when it has none).
    void DisplayZones(bool in3d, bool facesOn);
    // Empties the drawn geometry of every Zones.
    void ClearZoneDisplay();
    // The smallest and largest offset (left sides negative) and vertical
    // over every zone's outer edge at the station.
    void ComputeSectionExtents(double station, int mode);
    double GetMinOffset() const { return m_minOffset; }
    double GetMaxOffset() const { return m_maxOffset; }
    double GetMinVertical() const { return m_minVertical; }
    double GetMaxVertical() const { return m_maxVertical; }
    // The extents, then each side's section profile into the open segment.
    void DrawSection(double station, double verticalScale, int mode);

    // The template at a station as a cross-section surface: one point list
    // of (offset, elevation) pairs by ascending offset, the left side's
    // centre point, and the right side's outermost cut and fill slopes.
    // Without `addToAlignment` (staking, the template editor) the surface
    // lies in a cross section of its own that the answer owns; with it, the
    // surface joins the alignment's section at the station (made and
    // listed when there is none). The section is the road's given (the one
    // staked or edited: another set may hold a road of the template's road
    // name), else the alignment the template names. An empty answer when
    // there is none.
    CTemplateSection BuildCrossSection(double station, bool addToAlignment, CAlignment* road = nullptr);

private:
    double m_minOffset = kNoExtent;
    double m_maxOffset = -kNoExtent;
    double m_minVertical = kNoExtent;
    double m_maxVertical = -kNoExtent;
    std::unique_ptr<CStart> m_start;
    std::unique_ptr<CZonesCollection> m_zones;
    CLandXmlElementList<CLandXmlElement, true> m_reserved;
    GeomValue<CString> m_stationAlignmentRef;
    GeomValue<CString> m_alignmentRef;
    GeomValue<CString> m_surfaceRef;
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
    GeomValue<int> m_surfaceType;
};
