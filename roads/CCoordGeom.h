// The LandXML "CoordGeom" element: an ordered run of lines and curves (a
// parcel's boundary, an alignment's geometry). This is the share that the
// parcels reach today: the geometry sequence the reader appends lines and
// curves to, writing it back, turning it into project points (and a
// figure), and drawing it; spirals and chains come with the road model.
//
// The coordinate geometry owns the elements of its sequence.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/LandXmlCollections.h"

#include <vector>

struct FigureRecord;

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

    // "<CoordGeom" with its name and desc when set, ">", every element of
    // the sequence, "</CoordGeom>".
    void WriteXml(CLandXmlWriter& writer) override;
    // "name" and "desc".
    void ReadAttributes(LandXmlAttributes attributes);
    // Marks the geometry loaded when its load was requested.
    void EndElement();

    // The lines and curves in file order (CLine, CCurve).
    CLandXmlElementList<CLandXmlElement, true>& GetGeometry() { return m_geometry; }
    // Appends a line, or a curve the short way round from start to end
    // (the long way when `major`).
    void AddLine(double startNorth, double startEast, double endNorth, double endEast);
    void AddCurve(double startNorth, double startEast, double centerNorth, double centerEast, double endNorth,
        double endEast, bool major = false);
    // Appends the figure's segments: straight ones (and spline runs, taken
    // straight here) as lines, arcs by centre and arcs through a point as
    // curves.
    void AddFromFigure(const FigureRecord* figure);
    // The lines and curves of the sequence whose points have a position
    // (their own or the referenced point's), in order.
    std::vector<Element> GetElements() const;

    // Stores the start, centre and end points of the lines and curves in
    // order as imported project points (current point IDs; a start point
    // within 0.00001 of the previous point is skipped). Unless
    // `pointsOnly`, a figure through them (curve centres as centre points)
    // is built and marked finished. 1, or 0 when a point failed to store.
    int CoordinateToProject(int pointsOnly);
    // Draws every element into the currently open map segment.
    void DrawElements();

private:
    CLandXmlElementList<CLandXmlElement, true> m_geometry;
    CString m_name;
    CString m_desc;
    bool m_hasName = false;
    bool m_hasDesc = false;
};
