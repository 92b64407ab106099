// A horizontal alignment: CoordGeom runs of lines and curves stationed from
// a start station. This is the share the station/offset tool stands on (a
// working alignment made from a line of the line work): its geometry, the
// point at a station and offset, and the station and offset of a point;
// profiles, cross-sections and the LandXML reading come with the road model.
#pragma once

#include "model/CLandXmlElement.h"
#include "roads/CCoordGeom.h"

#include <memory>
#include <vector>

struct cogo_point_rec;

class CAlignment : public CLandXmlElement {
public:
    explicit CAlignment(CLandXmlElement* parent = nullptr);
    ~CAlignment() override;
    CAlignment(const CAlignment&) = delete;
    CAlignment& operator=(const CAlignment&) = delete;

    void EmptyCoordGeoms();
    // A new, empty CoordGeom at the end of the alignment's geometry.
    CCoordGeom* AddCoordGeom();
    void SetStartStation(double station) { m_startStation = station; }
    double GetStartStation() const { return m_startStation; }

    // Offsets are positive to the right looking up station. Non-strict (0)
    // takes a station before the start on the first element and one beyond
    // the end on the last, each extended; strict (1) refuses them. 1 with
    // the point, 0 when no element holds the station.
    int PointAtStation(double station, double offset, cogo_point_rec* out, int strict) const;
    // Non-strict: every element is asked for the foot point; a foot inside
    // an element counts, and before the start of a first line or beyond the
    // end of a last line; of those the smallest absolute offset wins (the
    // first on a tie). 1 with station and offset, 0 with both set to the
    // no-value mark.
    int StationOffsetAtPoint(const cogo_point_rec* point, double* station, double* offset, int strict) const;

private:
    std::vector<CCoordGeom::Element> Elements() const;
    std::vector<std::unique_ptr<CCoordGeom>> m_coordGeoms;
    double m_startStation = 0.0;
};
