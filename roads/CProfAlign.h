// One named vertical alignment (design grade line) of a road: the ordered
// list of vertical elements and the design elevation at a distance along
// the horizontal alignment, its grades, high and low points and the
// station-order check.
//
// Elements whose station or elevation is unset (a row just added in the
// editor) take no part in any computation: the no-value mark never enters
// the arithmetic.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/GeomAttribute.h"
#include "roads/VerticalElements.h"

#include <vector>

class CAlignment;
struct cogo_point_rec;

// The vertical elements of one vertical alignment in their order along it;
// deletes them. Besides the list it keeps the same elements in an array:
// the elevation lookup runs for every staked and every drawn point, and
// following the list's links from element to element costs it more than
// all its arithmetic. Every change of the list goes through the operations
// here (the list base is private), so the array always matches it.
class CVerticalElementCollection : public CLandXmlElement, private CLandXmlElementList<CLandXmlElement, true> {
    using List = CLandXmlElementList<CLandXmlElement, true>;

public:
    CVerticalElementCollection();
    CVerticalElementCollection(const CVerticalElementCollection&) = delete;
    CVerticalElementCollection& operator=(const CVerticalElementCollection&) = delete;
    void WriteXml(CLandXmlWriter& writer) override;

    using List::GetAt;
    using List::GetCount;
    using List::GetHead;
    using List::GetHeadPosition;
    using List::GetNext;
    using List::GetSize;
    using List::GetTail;
    using List::GetTailPosition;
    using List::IsEmpty;
    using CPtrList::Find;
    using CPtrList::FindIndex;
    CLandXmlElement* GetPrev(POSITION& pos) const { return static_cast<CLandXmlElement*>(List::GetPrev(pos)); }

    POSITION AddTail(CLandXmlElement* element);
    POSITION AddHead(CLandXmlElement* element);
    POSITION InsertBefore(POSITION pos, CLandXmlElement* element);
    POSITION InsertAfter(POSITION pos, CLandXmlElement* element);
    void SetAt(POSITION pos, CLandXmlElement* element);
    CLandXmlElement* RemoveHead();
    CLandXmlElement* RemoveTail();
    void RemoveAt(POSITION pos);
    // Forgets every element (none is deleted).
    void RemoveAll();
    // Deletes every element and empties the list.
    void DeleteAll();

    // The elements in list order.
    const std::vector<CLandXmlElement*>& GetOrder() const { return m_order; }

private:
    void Reindex();

    std::vector<CLandXmlElement*> m_order;
};

class CProfAlign : public CLandXmlElement {
public:
    static constexpr double kNoValue = -99999999.0;

    explicit CProfAlign(CLandXmlElement* parent = nullptr);
    ~CProfAlign() override;
    CProfAlign(const CProfAlign&) = delete;
    CProfAlign& operator=(const CProfAlign&) = delete;

    void WriteXml(CLandXmlWriter& writer) override;
    void GetDescription(CString& text) override;

    virtual CVerticalElementCollection& GetElementCollection() { return *m_elements; }
    virtual CVerticalElementCollection& GetElements() { return *m_elements; }
    virtual CLandXmlElementList<CLandXmlElement>& GetSpareList() { return *m_spare; }
    virtual CLandXmlElementList<CLandXmlElement>& GetSpareElements() { return *m_spare; }
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Reader hooks: the start tag's attributes; the end tag.
    void ReadAttributes(LandXmlAttributesList attributes);
    void OnEndElement();

    // Attributes set in the source, and a copy of each of its elements.
    void CopyFrom(const CProfAlign& source);

    // The horizontal alignment through the four owners above (the profile
    // collection, the profile, the profiles, the alignment); null when a
    // link is missing.
    CAlignment* GetAlignment() const;
    // The alignment's distance of a station; the no-value mark without one.
    double StationToDistance(double station) const;

    // A vertical element's station and elevation by its kind; the no-value
    // mark for anything else.
    static double GetElementStation(const CLandXmlElement* element);
    static double GetElementElevation(const CLandXmlElement* element);
    // The grade (rise over run, over distances) from a to b; the no-value
    // mark when their distances are within 0.00001 of each other.
    double GradeBetween(const CLandXmlElement* a, const CLandXmlElement* b) const;

    // The pair (left, right) of consecutive usable elements whose distances
    // hold x (0.01 tolerance), with the element before (or null) and after
    // (or null); 1 when found.
    int FindBracket(double x, CLandXmlElement** before, CLandXmlElement** left, CLandXmlElement** right,
        CLandXmlElement** after) const;
    // The design elevation at distance x along the alignment; 1 when
    // computed (elevation may be null).
    int ElevationAtStation(double* elevation, double x) const;

    // The parabolas: elevation at distance x, and the vertex (symmetric) or
    // the extreme point (unsymmetric) of a curve at station s; 0 when a
    // grade is the no-value mark or a length is 0.
    static int SymParabolaElevation(double* z, double x, double dv, double zv, double length, double g1, double g2);
    static int UnsymParabolaElevation(
        double* z, double x, double dv, double zv, double lengthIn, double lengthOut, double g1, double g2);
    static int SymParabolaVertex(
        double* station, double* elevation, double s, double z, double length, double g1, double g2);
    static int UnsymParabolaVertex(double* station, double* elevation, double s, double z, double lengthIn,
        double lengthOut, double g1, double g2);
    // The circular curve of a CircCurve at (dv, zv): the circle of that
    // radius tangent to the grade g1 before and g2 after. Its radius, or
    // without one its length over the change of grade angle. Elevation at
    // distance x (0 when x lies beyond the curve's tangent points or no
    // circle is given), and its high or low point (0 when the grades do not
    // change sign over it).
    static double CircularCurveRadius(const CLandXmlElement* circCurve, double g1, double g2);
    static int CircularCurveElevation(double* z, double x, double dv, double zv, double radius, double g1, double g2);
    static int CircularCurveVertex(
        double* station, double* elevation, double s, double z, double radius, double g1, double g2);

    // High and low points: the first and last elements always, the inner
    // elements above or below both neighbours. kind 1 high, 0 low.
    int ResetExtremumSearch();
    int NextExtremum(double* station, double* elevation, int* kind);
    // The first element whose stations run backwards or whose curve
    // overlaps a neighbour's; null when all pass.
    CLandXmlElement* FindStationConflict() const;
    // The conflict FindStationConflict finds, named with its stations and
    // its size ("the element at station 2000.000 lies 150.000 back from the
    // one before it (station 2150.000)"); empty when all pass.
    CString DescribeStationConflict() const;
    // Elevation and station extents over the ends and the high and low
    // points.
    void ComputeExtents();

    // The profile plot into the segment the caller has open: each curve
    // and tangent as a polyline of (station, elevation x vscale, 0), and
    // two axis lines in a sub-segment "axis". Nothing with fewer than two
    // elements.
    void DrawProfilePlot(double vscale);
    // The grade line as a 3D line along the alignment in the element's own
    // map segment, with a marker at each tangent's ends. Nothing with fewer
    // than two elements or without an alignment.
    void Draw3D();
    // The alignment's centre-line point at distance d (0 to the alignment's
    // length) with the design elevation there; 1 when computed.
    int PointOnProfile(double d, cogo_point_rec* point) const;

    double GetMinElevation() const { return m_minElevation; }
    double GetMaxElevation() const { return m_maxElevation; }
    double GetMinStation() const { return m_minStation; }
    double GetMaxStation() const { return m_maxStation; }
    double GetVerticalScale() const { return m_verticalScale; }

private:
    // The usable pair around a distance, with its neighbours and the
    // distances of all four (those of missing neighbours unset).
    struct Bracket {
        CLandXmlElement* before = nullptr;
        CLandXmlElement* left = nullptr;
        CLandXmlElement* right = nullptr;
        CLandXmlElement* after = nullptr;
        double dBefore = 0.0;
        double dLeft = 0.0;
        double dRight = 0.0;
        double dAfter = 0.0;
    };
    bool FindBracketOn(const CAlignment& alignment, double x, Bracket& bracket) const;
    int ElevationOn(const CAlignment& alignment, double* elevation, double x) const;
    int PointOnProfileOn(const CAlignment& alignment, double d, cogo_point_rec* point) const;
    void DrawPlotSpan(double a, double b, double vscale) const;
    void Draw3DRange(const CAlignment& alignment, double a, double b, int steps) const;

    // The elements with a station and an elevation, in list order.
    std::vector<CLandXmlElement*> UsableElements() const;

    double m_minElevation = 99999999.0;
    double m_maxElevation = -99999999.0;
    double m_minStation = 99999999.0;
    double m_maxStation = -99999999.0;
    int m_searchPosition = 0;
    CVerticalElementCollection* m_elements;
    CLandXmlElementList<CLandXmlElement>* m_spare;
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
    double m_verticalScale = 1.0;
};
