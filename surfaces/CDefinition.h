// The content of a LandXML surface: its Definition (the TIN: Pnts and
// Faces, with the surface type, areas and elevation range) and its
// SourceData (chains of project points the surface is built from).
#pragma once

#include "model/CLandXmlElement.h"
#include "model/CTinPoint.h"
#include "model/LandXmlCollections.h"
#include "roads/GeomAttribute.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class CChain;

// The TIN's points ("Pnts"), keyed by their whole "id": ids above 65,535
// keep their own entries. A TIN holds a million points and more, so each is
// a position in a flat list, not an element of its own.
class CPnts : public CLandXmlElement {
public:
    explicit CPnts(CLandXmlElement* parent = nullptr);

    // "<Pnts>", every point in id order as "<P id=...>northing easting
    // [elevation]</P>", "</Pnts>".
    void WriteXml(CLandXmlWriter& writer) override;

    // Files the position under `id`, in place of one held under that id
    // before; a coordinate at or below CCoordElement::kNoValue is unset.
    void Add(uint32_t id, double northing, double easting, double elevation = CCoordElement::kNoValue);
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    // Room for `count` points, so that a large read files them without
    // copying what it holds at each growth (a hint: refused memory is not
    // an error).
    void Reserve(size_t count);
    // The point's position; false when the id is absent. `hasElevation`
    // says whether `elevation` was set.
    bool Lookup(uint32_t id, double& northing, double& easting, double& elevation, bool& hasElevation) const;
    bool Contains(uint32_t id) const { return SlotOf(id) != kNoSlot; }
    // Where the id's point is filed (kNoSlot: nowhere), and the point in a
    // slot, as Lookup gives it: a caller that visits every point finds each
    // once and reads it without a copy of the points of its own.
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    uint32_t SlotOf(uint32_t id) const;
    void LookupSlot(uint32_t slot, double& northing, double& easting, double& elevation, bool& hasElevation) const;
    // The ids in ascending order.
    std::vector<uint32_t> SortedIds() const;

    // Reads one "P": its "id" attribute (a whole number from 0 to
    // 2^31 - 1) and its text "northing easting [elevation]". False, and
    // nothing filed, without a valid id or without two numbers.
    bool ReadPoint(const char* idText, std::string_view content);
    // Multiplies every set coordinate by `factor` (a file read in other
    // units than the project's).
    void ScaleCoordinates(double factor);

private:
    struct Position {
        double northing;
        double easting;
        double elevation;
    };

    // By slot, in the order first filed.
    std::vector<uint32_t> m_ids;
    std::vector<Position> m_positions;
    // Files number their points from about 1 to the count: an id below
    // four times the count (and a margin) when it is filed finds its slot
    // in a table, any other in a hash map.
    std::vector<uint32_t> m_slotOfId;
    std::unordered_map<uint32_t, uint32_t> m_slotOfSparseId;
};

// The TIN's faces ("Faces"): each three point ids, or four when the file
// gives four.
class CFaces : public CLandXmlElement {
public:
    struct Face {
        int32_t ids[4] {};
        int count = 0;
        // The file's "i" attribute: 1 marks a face that is not part of the
        // surface (a hole or the outside), kept so that a save writes it.
        int invisible = 0;
    };

    explicit CFaces(CLandXmlElement* parent = nullptr);

    // "<Faces" with its name when it had one, ">", every face as
    // "<F>a b c [d]</F>" (with i="1" when it was so marked), "</Faces>".
    void WriteXml(CLandXmlWriter& writer) override;

    KW_GEOM_ATTRIBUTE(CString, Name, m_name)

    const std::vector<Face>& GetFaces() const { return m_faces; }
    void AddFace(const int32_t* ids, int count, int invisible = 0);
    // Room for `count` faces (a hint, as CPnts::Reserve).
    void Reserve(size_t count);
    // Reads one "F": "a b c [d]", with its "i" attribute's value (0 when
    // absent). False, and nothing added, unless it holds three or four
    // whole numbers naming distinct non-negative ids.
    bool ReadFace(std::string_view content, int invisible = 0);

private:
    GeomValue<CString> m_name;
    std::vector<Face> m_faces;
};

class CDefinition : public CLandXmlElement {
public:
    explicit CDefinition(CLandXmlElement* parent = nullptr);
    ~CDefinition() override;
    CDefinition(const CDefinition&) = delete;
    CDefinition& operator=(const CDefinition&) = delete;

    // "<Definition" with surfType, area2DSurf, area3DSurf, elevMax and
    // elevMin when set, ">", Pnts, each Faces, the other children,
    // "</Definition>".
    void WriteXml(CLandXmlWriter& writer) override;
    // Frees the points and faces when loaded.
    void Unload() override;

    CLandXmlElementMap<CFaces, true>& GetFacesMap() { return m_faces; }
    CLandXmlElementList<CLandXmlElement, true>& GetChildren() { return m_children; }
    CPnts* GetPnts() const { return m_pnts; }
    // The definition owns the new Pnts and frees the one it held.
    void SetPnts(CPnts* pnts);
    // The Faces filed under the element's name attribute, or "faces"
    // without one; made when missing.
    CFaces* FacesFor(const CString& key);

    KW_GEOM_ATTRIBUTE(int, SurfType, m_surfType)
    KW_GEOM_ATTRIBUTE(double, Area2DSurf, m_area2D)
    KW_GEOM_ATTRIBUTE(double, Area3DSurf, m_area3D)
    KW_GEOM_ATTRIBUTE(double, ElevMax, m_elevMax)
    KW_GEOM_ATTRIBUTE(double, ElevMin, m_elevMin)

    // Faces that name an id the Pnts lack.
    int CountFacesWithMissingPoints() const;

    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

private:
    GeomValue<int> m_surfType;
    GeomValue<double> m_area2D;
    GeomValue<double> m_area3D;
    GeomValue<double> m_elevMax;
    GeomValue<double> m_elevMin;
    CPnts* m_pnts = nullptr;
    CLandXmlElementMap<CFaces, true> m_faces;
    CLandXmlElementList<CLandXmlElement, true> m_children;
};

// The surface's source data: the chains (road model chains: named lists of
// project point ids) it is built from, in the order read, with an index by
// name ("Chain" for a chain without one).
class CSourceData : public CLandXmlElement {
public:
    explicit CSourceData(CLandXmlElement* parent = nullptr);
    ~CSourceData() override;
    CSourceData(const CSourceData&) = delete;
    CSourceData& operator=(const CSourceData&) = delete;

    // "<SourceData>", the chains, the other children, "</SourceData>".
    void WriteXml(CLandXmlWriter& writer) override;
    // Frees the chains.
    void Unload() override;

    // The source data owns the chain.
    void AddChain(CChain* chain);
    const std::vector<CChain*>& GetChains() const { return m_chains; }
    CChain* FindChain(const CString& name) const { return m_chainMap.Find(name); }
    CLandXmlElementList<CLandXmlElement, true>& GetChildren() { return m_children; }

    void OnEndElement();

private:
    void DeleteChains();

    std::vector<CChain*> m_chains;
    CLandXmlElementMap<CChain, false> m_chainMap;
    CLandXmlElementList<CLandXmlElement, true> m_children;
};

// The Definition's "surfType" values: "null", "TIN", "grid".
int ParseSurfaceType(const char* text);
void WriteSurfaceType(int index, CLandXmlWriter& writer);
