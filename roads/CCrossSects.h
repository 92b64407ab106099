// The LandXML "CrossSects" of an alignment: its pre-defined cross sections,
// one per station, each with its surfaces (an existing-ground line, a
// design line). This is the share the alignment's services reach today:
// the sections in order, their stations and their surfaces' names; the
// point lists, reading and writing come with the cross sections.
#pragma once

#include "model/CLandXmlElement.h"
#include "roads/GeomAttribute.h"

#include <memory>
#include <vector>

// One surface of a cross section.
class CCrossSectSurf : public CLandXmlElement {
public:
    explicit CCrossSectSurf(CLandXmlElement* parent = nullptr);
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    // "name (desc)" when the description is set, else the name.
    CString GetLabel() const;

private:
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
};

// The cross section at one station.
class CCrossSect : public CLandXmlElement {
public:
    explicit CCrossSect(CLandXmlElement* parent = nullptr);
    KW_GEOM_ATTRIBUTE(double, Sta, m_sta)
    // The section owns the surface.
    CCrossSectSurf* AddSurface(CCrossSectSurf* surface);
    const std::vector<std::unique_ptr<CCrossSectSurf>>& GetSurfaces() const { return m_surfaces; }

private:
    GeomValue<double> m_sta;
    std::vector<std::unique_ptr<CCrossSectSurf>> m_surfaces;
};

class CCrossSects : public CLandXmlElement {
public:
    explicit CCrossSects(CLandXmlElement* parent = nullptr);
    // The collection owns the section.
    CCrossSect* Add(CCrossSect* section);
    // The first section whose station equals `station` exactly, or none.
    CCrossSect* FindAtStation(double station) const;
    const std::vector<std::unique_ptr<CCrossSect>>& GetSections() const { return m_sections; }

private:
    std::vector<std::unique_ptr<CCrossSect>> m_sections;
};
