// One band of a road template (`CZone`, element "Zone"): a zone of a
// category (road surface, shoulder, ditch, ...) with a width and a vertical
// value given at its start station and at its end station and linear in
// between, refined over station ranges by its width, slope and cut/fill
// modifiers (ZoneModifiers.h). The side that holds it (`CZones`) lays its
// zones outward from the centre line by priority and sums them up.
//
// Optional reals hold the no-value mark when unset; texts are set when not
// empty, enumerations when not 0, the priority when above 0 (a priority of
// 0 or below is kept but reported unset, and such a zone takes no part in
// its side's geometry). A value that is unset is never used as a number:
// an unset end width or value takes the start's, an unset start the end's,
// unset stations leave the zone's range open on that side.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/ZoneModifiers.h"

class CZone : public CLandXmlElement {
public:
    using WidthList = CLandXmlElementList<CZoneWidth, true>;
    using SlopeList = CLandXmlElementList<CZoneSlope, true>;
    using CutFillList = CLandXmlElementList<CZoneCutFill, true>;
    using ReservedList = CLandXmlElementList<CLandXmlElement, true>;
    using ReservedMap = CLandXmlElementMap<CLandXmlElement, true>;

    // Outside its range (beyond this tolerance for width, slope and cut/fill) a
    // zone has no width.
    static constexpr double kStationTolerance = 0.0001;

    explicit CZone(CLandXmlElement* parent = nullptr);
    ~CZone() override;

    // "<Zone" name, desc, state, category, priority, staStart, staEnd,
    // startWidth, endWidth, startVertValue, startVertType, endVertType,
    // endVertValue (those set), ">", the width, slope and cut/fill
    // modifiers, "</Zone>".
    void WriteXml(CLandXmlWriter& writer) override;

    virtual WidthList& GetWidthList() { return m_widths; }
    virtual const WidthList& GetWidthList() const { return m_widths; }
    virtual SlopeList& GetSlopeList() { return m_slopes; }
    virtual const SlopeList& GetSlopeList() const { return m_slopes; }
    virtual CutFillList& GetCutFillList() { return m_cutFills; }
    virtual const CutFillList& GetCutFillList() const { return m_cutFills; }
    virtual ReservedList& GetReservedList() { return m_reservedList; }
    virtual ReservedMap& GetReservedMap() { return m_reservedMap; }

    KW_ZONE_TEXT(Name, m_name)
    KW_ZONE_TEXT(Desc, m_desc)
    KW_ZONE_INT(State, m_state)
    virtual int GetPriority() const { return m_priority; }
    virtual void SetPriority(int priority) { m_priority = priority; }
    virtual bool HasPriority() const { return m_priority > 0; }
    virtual void ClearPriority() { m_priority = 0; }
    KW_ZONE_INT(Category, m_category)
    KW_ZONE_REAL(StaStart, m_staStart)
    KW_ZONE_REAL(StaEnd, m_staEnd)
    KW_ZONE_REAL(StartWidth, m_startWidth)
    KW_ZONE_REAL(StartVertValue, m_startVertValue)
    KW_ZONE_INT(StartVertType, m_startVertType)
    KW_ZONE_REAL(EndWidth, m_endWidth)
    KW_ZONE_REAL(EndVertValue, m_endVertValue)
    KW_ZONE_INT(EndVertType, m_endVertType)

    // Reader hook: the start tag's attributes (reals by "%lf", the priority
    // by "%d", each taken only when it reads as exactly one number;
    // enumerations by their exact table text).
    void ReadAttributes(LandXmlAttributes attributes);

    // Every attribute set on the source; each modifier list that is not
    // empty on the source replaces this zone's list by copies. The reserved
    // list and map are not copied.
    void CopyFrom(const CZone& source);

    // The width at a station: 0 outside the range (0.0001 tolerance),
    // linear inside, the last covering width modifier replacing it.
    double WidthAtStation(double station) const;
    // The cross slope in percent at a station: 0 outside the range; the
    // first covering slope modifier decides, else the zone's own values.
    // A modifier without types reads as "slope" and keeps the types it was
    // given.
    double SlopeAtStation(double station);
    // The vertical value at a station in the zone's own start type (given
    // back through `type`, untouched outside the range): the zone's raw
    // values interpolated, the last covering slope modifier replacing them
    // (its values converted to the zone's type).
    double VerticalValueAtStation(double station, int* type) const;
    // The cut and fill slopes of the first covering cut/fill modifier (an
    // unset one 0); false outside the range or when none covers.
    bool CutFillAtStation(double station, double* cutSlope, double* fillSlope) const;

    // The start width (0 when unset) and the start cross slope in percent
    // (a "vertDistance" value over that width; 0 for no width): what the
    // start-value mode of the side's sums uses.
    double StartWidthValue() const;
    double StartSlopeValue() const;

private:
    ZoneSpellings m_spellings;
    // Whether the station lies in the zone's range widened by `tolerance`
    // (an unset station leaves that side open).
    bool InRange(double station, double tolerance) const;
    // The zone's own width at a station, before modifiers.
    double OwnWidthAt(double station) const;

    CString m_name;
    CString m_desc;
    int m_priority = 0;
    double m_staStart = kZoneNoValue;
    double m_staEnd = kZoneNoValue;
    double m_endVertValue = kZoneNoValue;
    double m_endWidth = kZoneNoValue;
    double m_startVertValue = kZoneNoValue;
    double m_startWidth = kZoneNoValue;
    int m_category = 0;
    int m_state = 0;
    int m_startVertType = 0;
    int m_endVertType = 0;
    SlopeList m_slopes;
    WidthList m_widths;
    CutFillList m_cutFills;
    ReservedList m_reservedList;
    ReservedMap m_reservedMap;
};
