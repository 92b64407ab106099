// The LandXML "CoordGeom" element: an ordered run of lines and curves (a
// parcel's boundary, an alignment's geometry). This is the share that the
// parcel tools reach today: the elements, turning them into project points
// (and a figure), and drawing them; reading and writing the element and
// spirals come with the road model.
#pragma once

#include "model/CLandXmlElement.h"

#include <vector>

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

    void AddLine(double startNorth, double startEast, double endNorth, double endEast);
    void AddCurve(double startNorth, double startEast, double centerNorth, double centerEast, double endNorth,
        double endEast, bool major = false);
    const std::vector<Element>& GetElements() const { return m_elements; }

    // Stores the start, centre and end points of the lines and curves in
    // order as imported project points (current point IDs; a start point
    // within 0.00001 of the previous point is skipped). Unless
    // `pointsOnly`, a figure through them (curve centres as centre points)
    // is built and marked finished. 1, or 0 when a point failed to store.
    int CoordinateToProject(int pointsOnly);
    // Draws every element into the currently open map segment.
    void DrawElements();

private:
    std::vector<Element> m_elements;
};
