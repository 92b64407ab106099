// The zones of one side of a road template (`CZones`, element "Zones"),
// laid outward from the centre line by priority: the lowest priority next
// to the centre line. Only zones whose priority is set take part, and of
// several with one priority only the first listed; the others stay in the
// list and are written.
//
// A side sums its zones into offsets (distances from the centre line to a
// zone's outer edge, positive on both sides) and verticals (elevations of a
// zone's edges relative to the centre line) at a station, draws its zones
// as a strip of faces along the template's alignment, draws its section
// profile for the template editor, and appends its section points at a
// station to a cross-section surface.
//
// Only the side "left" changes a computation: it mirrors offsets to
// negative values and colours from another range. Every other side value
// is taken as the right side.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/CZone.h"

#include <memory>
#include <vector>

class CAlignment;
class CCrossSectSurf;
struct cogo_point_rec;

// The zones of a side in their list (reading or insertion) order; owns
// them.
class CZoneCollection : public CLandXmlListElement<CZone, true> {
public:
    explicit CZoneCollection(CLandXmlElement* parent = nullptr);
};

class CZones : public CLandXmlElement {
public:
    // Side values (0 "null", 1 "right", 2 "left", 3 "both").
    static constexpr int kSideRight = 1;
    static constexpr int kSideLeft = 2;
    static constexpr int kSideBoth = 3;
    // Mode of the sums: at the station (widths and slopes there), or any
    // other value for each zone's start width and start vertical value.
    static constexpr int kModeAtStation = 1;
    static constexpr int kModeStartValues = 0;
    // Face colour index of the first zone of each side.
    static constexpr int kLeftFirstColor = 23;
    static constexpr int kRightFirstColor = 33;
    // The step along the alignment between drawn vertex pairs, in metres.
    static constexpr double kDrawStepMetres = 5.0;

    explicit CZones(CLandXmlElement* parent = nullptr);
    ~CZones() override;

    // "<Zones" side, desc, name, state (those set), ">", the zones when
    // there are any, "</Zones>".
    void WriteXml(CLandXmlWriter& writer) override;

    virtual CZoneCollection& GetZoneCollection() { return *m_zones; }
    virtual const CZoneCollection& GetZoneCollection() const { return *m_zones; }
    virtual CZoneCollection& GetReservedCollection() { return *m_reserved; }

    KW_ZONE_INT(Side, m_side)
    KW_ZONE_TEXT(Name, m_name)
    KW_ZONE_TEXT(Desc, m_desc)
    KW_ZONE_INT(State, m_state)

    bool IsLeft() const { return m_side == kSideLeft; }

    // Reader hook: name, desc, state and side; the display segment when
    // display is requested and none is built.
    void ReadAttributes(LandXmlAttributes attributes);

    // The zone with the smallest set priority above `priority` (the first
    // listed of equals), or none. From 0, feeding each answer's priority
    // back walks the side outward.
    CZone* NextZone(int priority) const;
    // The zones in walking order.
    std::vector<CZone*> OrderedZones() const;

    // Distance from the centre line to the zone's outer edge (positive on
    // both sides). A zone that takes no part gets its own width.
    double OuterOffset(const CZone* zone, double station, int mode) const;
    // Elevation of the zone's outer edge relative to the centre line;
    // `innerVertical` (may be null) gets its inner edge's. A zone that takes
    // no part gets 0.
    double OuterVertical(CZone* zone, double station, double* innerVertical, int mode) const;

    // Face colours of the zones in walking order (23, 24, ... on the left,
    // 33, 34, ... on the right), edges in the map's foreground colour.
    void SetZoneColors();
    // Empties the drawn geometry of every zone.
    void ClearDisplay();
    // The zones as faces along the alignment, one strip per zone, in the
    // zones' own segments; in 3D at their elevations, else flat.
    void Draw(CAlignment* alignment, bool in3d, bool facesOn);
    // The centre-line point at a station and offset (right positive) with
    // the design elevation of the alignment's current vertical alignment
    // (0 without one); false more than 0.001 before the start or beyond
    // the end (within it, at the end), or when the alignment cannot place
    // it.
    bool PointAtStationOffset(
        const CAlignment* alignment, double station, double offset, cogo_point_rec* point) const;
    // The side's section profile into the open segment: a polyline from
    // (0, base) through each zone's outer edge at (offset, (base +
    // vertical) × verticalScale), with the vertex picture at each edge.
    void DrawSection(double station, double base, double verticalScale, int mode);
    // Appends this side's section points at the station (offset signed by
    // side, elevation) to the surface's first point list, the centre point
    // for a left side, and the outermost zone's cut and fill slopes.
    void AddToSection(const CAlignment* alignment, CCrossSectSurf* surface, double station);

    // The set attributes of the source; copies of its zones appended (its
    // zone list emptied when the source has none).
    void CopyFrom(const CZones& source);

private:
    // One zone's width and cross slope (percent) by the mode.
    static void ZoneWidthAndSlope(CZone* zone, double station, int mode, double* width, double* slope);

    std::unique_ptr<CZoneCollection> m_zones;
    std::unique_ptr<CZoneCollection> m_reserved;
    int m_side = 0;
    int m_state = 0;
    CString m_name;
    CString m_desc;
};
