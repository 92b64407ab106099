// The LandXML "CrossSects" of an alignment: its pre-defined cross sections,
// one "CrossSect" per station, each with its surfaces ("CrossSectSurf": an
// existing-ground line, a design line), each surface a list of (offset,
// elevation) pairs in "PntList2D" elements.
//
// Offsets are signed distances from the alignment, negative to the left
// and positive to the right; stations, offsets and elevations are in the
// project's distance unit.
#pragma once

#include "model/CLandXmlElement.h"
#include "roads/CPntList2D.h"
#include "roads/GeomAttribute.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class CAlignment;
class CCrossSect;
class CCrossSects;

// One surface of a cross section.
class CCrossSectSurf : public CLandXmlElement {
public:
    static constexpr int32_t kTypeId = 46;
    // The starting extents: a surface without vertices keeps them and so
    // has no extent.
    static constexpr double kNoExtent = 99999999.0;
    // The vertex picture drawn at every vertex of a section.
    static constexpr int kVertexBitmap = 2639;
    // Puts the vertex picture in the resource table (once).
    static void RegisterVertexBitmap();

    explicit CCrossSectSurf(CLandXmlElement* parent = nullptr);
    ~CCrossSectSurf() override;

    // "<CrossSectSurf" name, desc, state when set, ">", the point lists,
    // "</CrossSectSurf>".
    void WriteXml(CLandXmlWriter& writer) override;
    // "Surface: " name, two blanks, desc, " (state)" when set, a line
    // break, then the section's description.
    void GetDescription(CString& text) override;

    const std::vector<std::unique_ptr<CPntList2D>>& GetPntLists() const { return m_pntLists; }
    // The surface owns the list.
    CPntList2D* AddPntList(CPntList2D* list);

    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // "name (desc)" when the description is set (even empty), else the
    // name: how a road names the surface it stakes on.
    CString GetLabel() const;
    // The section that holds the surface, or none.
    CCrossSect* GetCrossSect() const;

    // Vertices are (offset, elevation) pairs numbered from 0 across the
    // point lists in order; a list's trailing odd value is no vertex.
    int GetVertexCount() const;
    // 1 with the vertex, 0 when the number is beyond the last.
    int GetVertex(int index, double* offset, double* elevation) const;
    // The vertex whose offset is within 0.0001 of `offset`, the highest of
    // several (the first of equals), or -1.
    int FindOffsetIndex(double offset) const;
    // The elevation of the first list that holds `offset`, interpolated
    // between consecutive vertices written in either direction; where the
    // list passes the offset more than once (a closed area's top and
    // bottom, a vertical face's two ends), its highest. 1 when found, else
    // 0 and `elevation` untouched.
    int ElevationAtOffset(double offset, double* elevation) const;
    // The largest and smallest offset and elevation over all vertices.
    void ComputeBounds();
    double GetMinOffset() const { return m_minOffset; }
    double GetMaxOffset() const { return m_maxOffset; }
    double GetMinElevation() const { return m_minElevation; }
    double GetMaxElevation() const { return m_maxElevation; }

    // The section view: each point list as a polyline through (offset,
    // elevation × verticalScale, 0) with the vertex picture at each vertex,
    // into the segment open at the call. Colours are the caller's.
    void Draw(double verticalScale);
    // In plan: one polyline through the vertices' plan points (mirrored
    // placement, no extra offset), into the open segment.
    void DrawPlan();
    // The plan point of a vertex: the section's station on the alignment at
    // the vertex's offset plus `extraOffset` (with `mirrorForLeft`, a
    // vertex left of the centre line moves left instead), its elevation
    // the vertex's. 1 when placed; 0 for a section before the alignment's
    // start or more than 0.001 beyond its end, a missing vertex, or a
    // point the alignment cannot place.
    int PointAtVertex(cogo_point_rec* record, int index, double extraOffset, int mirrorForLeft) const;

    // Cut and fill slopes a template's section carries for slope staking,
    // as gradients (rise per unit of run, the slope staking solver's unit),
    // 0 where the design gives none; never read from or written to LandXML.
    double cutGradient = 0.0;
    double fillGradient = 0.0;
    // 1 when the surface was built from a road template for one station.
    int fromTemplate = 0;

    // Reader hooks.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

    // A LandXML 1.2 "DesignCrossSectSurf" (a design program's section
    // surface): read as this surface, its "CrossSectPnt" points (offset and
    // elevation each) forming its one point list in file order. It is
    // written back in its own form, every attribute of it and of its points
    // as read (numbers that are lengths converted into the project's units;
    // areas and volumes as the file gave them).
    bool IsDesignSurface() const { return m_design; }
    void ReadDesignAttributes(LandXmlAttributes attributes);
    // One "CrossSectPnt": its attributes and its text ("offset elevation");
    // false when the text holds no two numbers (nothing is added).
    bool AddDesignPoint(LandXmlAttributes attributes, std::string_view text);
    // What the design surface holds beside its points (a design program's
    // "Feature" naming the section's vertices, with its "Property"
    // elements): kept tag by tag as read, and written back after the
    // points. A start with its attributes; an end closes the last open one.
    void KeepTagStart(const char* name, LandXmlAttributes attributes);
    void KeepTagEnd();
    using KeptAttributes = std::vector<std::pair<CString, CString>>;
    struct KeptTag {
        CString name;
        KeptAttributes attributes;
        bool end = false;
    };
    const std::vector<KeptTag>& GetKeptTags() const { return m_keptTags; }

private:
    void WriteDesignXml(CLandXmlWriter& writer);

    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
    bool m_design = false;
    // The design surface's attributes beyond name, desc and state, and each
    // point's, as read.
    KeptAttributes m_designAttributes;
    std::vector<KeptAttributes> m_designPoints;
    std::vector<KeptTag> m_keptTags;
    // The names of the kept tags still open.
    std::vector<CString> m_openKeptTags;
    double m_maxOffset = -kNoExtent;
    double m_minOffset = kNoExtent;
    double m_maxElevation = -kNoExtent;
    double m_minElevation = kNoExtent;
    std::vector<std::unique_ptr<CPntList2D>> m_pntLists;
};

// The cross section at one station.
class CCrossSect : public CLandXmlElement {
public:
    static constexpr int32_t kTypeId = 45;

    explicit CCrossSect(CLandXmlElement* parent = nullptr);
    ~CCrossSect() override;

    // "<CrossSect" with the set attributes, ">", the surfaces,
    // "</CrossSect>". Surfaces built from a template for one station are
    // left out: they are never saved.
    void WriteXml(CLandXmlWriter& writer) override;
    // The alignment's description, then "CrossSect: " and the station.
    void GetDescription(CString& text) override;
    // Opens and closes the section's own segment; nothing is drawn.
    void BuildDisplay();

    KW_GEOM_ATTRIBUTE(double, Sta, m_sta)
    KW_GEOM_ATTRIBUTE(double, AngleSkew, m_angleSkew)
    KW_GEOM_ATTRIBUTE(double, AreaCut, m_areaCut)
    KW_GEOM_ATTRIBUTE(double, AreaFill, m_areaFill)
    KW_GEOM_ATTRIBUTE(double, CentroidCut, m_centroidCut)
    KW_GEOM_ATTRIBUTE(double, CentroidFill, m_centroidFill)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, SectType, m_sectType)
    KW_GEOM_ATTRIBUTE(double, VolumeCut, m_volumeCut)
    KW_GEOM_ATTRIBUTE(double, VolumeFill, m_volumeFill)

    // The section owns the surface.
    CCrossSectSurf* AddSurface(CCrossSectSurf* surface);
    const std::vector<std::unique_ptr<CCrossSectSurf>>& GetSurfaces() const { return m_surfaces; }
    // The first surface whose label equals `label` exactly, or none.
    CCrossSectSurf* FindSurface(const CString& label) const;
    // A design program writes a surface of one name for each side of the
    // road ("Pave1" left and right). When more than one surface has the
    // label, a new surface of the section (not added to it) holding copies
    // of all their point lists, the furthest left first, so that each side
    // takes its own elevations and vertices run from left to right; none
    // when at most one surface has the label.
    std::unique_ptr<CCrossSectSurf> JoinSurfaces(const CString& label) const;
    // The alignment that holds the section's collection, or none.
    CAlignment* GetAlignment() const;
    // Whether every surface of the section (at least one) was built from a
    // template: such a section is not saved.
    bool IsTemplateOnly() const;

    // Reader hooks.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

private:
    GeomValue<double> m_sta;
    GeomValue<double> m_angleSkew;
    GeomValue<double> m_areaCut;
    GeomValue<double> m_areaFill;
    GeomValue<double> m_centroidCut;
    GeomValue<double> m_centroidFill;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<CString> m_sectType;
    GeomValue<double> m_volumeCut;
    GeomValue<double> m_volumeFill;
    std::vector<std::unique_ptr<CCrossSectSurf>> m_surfaces;
};

// The cross sections of one alignment, in file order.
class CCrossSects : public CLandXmlElement {
public:
    static constexpr int32_t kTypeId = 44;

    explicit CCrossSects(CLandXmlElement* parent = nullptr);
    ~CCrossSects() override;

    // "<CrossSects" with the set attributes, ">", the sections that are
    // saved, "</CrossSects>".
    void WriteXml(CLandXmlWriter& writer) override;
    // The collection's display segment under `name`, coloured for
    // sections; nothing is drawn into it.
    void BuildDisplay(const CString& name);

    // The collection owns the section.
    CCrossSect* Add(CCrossSect* section);
    const std::vector<std::unique_ptr<CCrossSect>>& GetCrossSectList() const { return m_sections; }
    // The sections a save writes (all but those built from a template).
    int SavedSectionCount() const;

    // The first section, in list order, whose station equals `station`
    // exactly; none when no station matches.
    CCrossSect* FindAtStation(double station) const;
    // The section with the smallest station above `station` (the first of
    // equals), or none.
    CCrossSect* FindNext(double station) const;
    // The section with the largest station below `station` (the first of
    // equals), or none.
    CCrossSect* FindPrevious(double station) const;

    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    KW_GEOM_ATTRIBUTE(int, CalcMethod, m_calcMethod)
    KW_GEOM_ATTRIBUTE(bool, CurveCorrection, m_curveCorrection)
    KW_GEOM_ATTRIBUTE(double, SwellFactor, m_swellFactor)
    KW_GEOM_ATTRIBUTE(double, ShrinkFactor, m_shrinkFactor)

    // Reader hooks: name, desc and state of the start tag (the other
    // attributes are not read); the end tag.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

private:
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<int> m_state;
    GeomValue<int> m_calcMethod;
    GeomValue<bool> m_curveCorrection;
    GeomValue<double> m_swellFactor;
    GeomValue<double> m_shrinkFactor;
    std::vector<std::unique_ptr<CCrossSect>> m_sections;
};
