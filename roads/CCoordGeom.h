// The LandXML "CoordGeom" element: the ordered list of geometry elements
// (lines, curves, spirals, chains) of an alignment, a plan feature or a
// parcel's boundary; stationing is the walk along this list. It can be
// built from a figure of the project's line work and turned back into
// project points and a figure.
//
// The list shares ownership of its elements: an editor or the stake
// controller that keeps one (Share) keeps it alive after the list lets go.
#pragma once

#include "model/CLandXmlElement.h"
#include "roads/GeomAttribute.h"

#include <memory>
#include <vector>

class CGeomElement;
struct cogo_point_rec;
struct FigureNode;

// The geometry elements of a CoordGeom, in order.
class CGeomElementList {
public:
    // The list takes (shared) ownership of the element.
    void AddTail(CGeomElement* element);
    void AddTail(std::shared_ptr<CGeomElement> element) { m_elements.push_back(std::move(element)); }
    int GetCount() const { return static_cast<int>(m_elements.size()); }
    bool IsEmpty() const { return m_elements.empty(); }
    CGeomElement* GetHead() const { return m_elements.empty() ? nullptr : m_elements.front().get(); }
    // The element at a 0-based index, or none.
    CGeomElement* GetAt(int index) const;
    std::shared_ptr<CGeomElement> Share(int index) const;
    void RemoveAll() { m_elements.clear(); }
    // Inserts before `index` (at the end when it is past the last).
    void InsertAt(int index, std::shared_ptr<CGeomElement> element);
    // Lets go of the element at `index`; answers it (null when none), so a
    // holder may keep it alive.
    std::shared_ptr<CGeomElement> RemoveAt(int index);
    // The position of `element` in the list, or -1.
    int IndexOf(const CGeomElement* element) const;
    void WriteXml(CLandXmlWriter& writer) const;
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

private:
    std::vector<std::shared_ptr<CGeomElement>> m_elements;
};

class CCoordGeom : public CLandXmlElement {
public:
    // One line or curve; a curve goes about its centre from start to end
    // (the short way unless `major`).
    struct Element {
        bool curve = false;
        bool major = false;
        double startNorth = 0, startEast = 0, startElevation = 0;
        double centerNorth = 0, centerEast = 0, centerElevation = 0;
        double endNorth = 0, endEast = 0, endElevation = 0;
    };

    explicit CCoordGeom(CLandXmlElement* parent = nullptr);
    ~CCoordGeom() override;

    CCoordGeom(const CCoordGeom&) = delete;
    CCoordGeom& operator=(const CCoordGeom&) = delete;

    // "<CoordGeom" with desc, name and state when set, ">", every element of
    // the list, "</CoordGeom>".
    void WriteXml(CLandXmlWriter& writer) override;
    // The parent's description (an alignment's, a parcel's).
    void GetDescription(CString& text) override;
    // "name", "desc" and "state": kept, so that a save loses none of them.
    void ReadAttributes(LandXmlAttributes attributes);
    // Marks the geometry loaded (and displayed) when requested.
    void EndElement();

    // The geometry elements in order (CLine, CCurve, CSpiral, CChain).
    CGeomElementList& GetGeometry() { return m_geometry; }
    const CGeomElementList& GetGeometry() const { return m_geometry; }

    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Desc, name and state where set in `other`, and a copy of each of its
    // elements (parent: this CoordGeom) in place of this list.
    void CopyFrom(const CCoordGeom& other);
    // Sum of the elements' lengths.
    double GetLength() const;
    // The station where the list's last element ends, when an alignment
    // holds the list; else 0.0.
    double StationAtListEnd() const;
    // Appends lines and curves for a figure from its first node: straight
    // runs become lines, arc nodes curves, a spline run lines through its
    // nodes (the caller is told through `splineRuns`).
    int AddFromFigure(const FigureNode* first, int* splineRuns = nullptr);
    // Appends a line, or a curve the short way round from start to end
    // (the long way when `major`).
    void AddLine(double startNorth, double startEast, double endNorth, double endEast);
    void AddCurve(double startNorth, double startEast, double centerNorth, double centerEast, double endNorth,
        double endEast, bool major = false);
    // The lines and curves of the sequence whose points have a position
    // (their own or the referenced point's), in order.
    std::vector<Element> GetElements() const;

    // Stores the start, centre and end points of the lines and curves in
    // order as imported project points (current point IDs; a start point
    // within 0.00001 of the previous point is skipped). Unless
    // `pointsOnly`, a figure through them (curve centres as centre points)
    // is built and marked finished. 1, or 0 when a point failed to store.
    int StoreAsFigure(int pointsOnly);
    // Draws the lines, curves and spirals into the currently open map
    // segment; chains too when `withChains` (an alignment's drawing), else
    // they draw themselves.
    void Draw(bool withChains = false);

private:
    void AddLine(const cogo_point_rec& a, const cogo_point_rec& b);
    void AddArcByCentre(const cogo_point_rec& s, const cogo_point_rec& c, const cogo_point_rec& e, bool major);
    void AddArcThroughPoint(const cogo_point_rec& s, const cogo_point_rec& t, const cogo_point_rec& e);

    CGeomElementList m_geometry;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<int> m_state;
};
