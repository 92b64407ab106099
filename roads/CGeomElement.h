// The common base of the horizontal geometry elements of an alignment
// (lines, circular curves, spirals, chains). The coordinate geometry list
// and the alignment's stationing reach every element through these six
// operations without knowing its kind.
//
// Conventions of every element: distances along run from the element's own
// start (0 at the start, GetLength at the end); offsets are perpendicular to
// the direction of travel, positive to the right.
#pragma once

#include "model/CLandXmlElement.h"

struct cogo_point_rec;

class CGeomElement : public CLandXmlElement {
public:
    // The no-value mark of lengths and coordinates.
    static constexpr double kNoValue = -99999999.0;

    CGeomElement();

    // The element's length along its geometry; the base has none.
    virtual double GetLength();
    virtual void SetLength(double length);
    // Always false here: each element kind has its own has-length accessor.
    virtual bool HasLength() const;
    virtual void ClearLength();
    // Fills east, north and elevation of `point` with the point at
    // `distance` along and `offset` across; 1 when computed. The base
    // answers 0 and leaves the record untouched.
    virtual int PointAt(cogo_point_rec* point, double distance, double offset);
    // Distance along and offset of a plan position; 1 when computed. The
    // base answers 0 and leaves the outputs untouched.
    virtual int DistanceOffsetOf(double* distance, double* offset, double easting, double northing);
    // The length stationing counts: GetLength, or 0 for an element that has
    // none (the no-value mark of an element missing a point, or a value
    // that is not finite or negative), so that one bad element cannot move
    // every station after it by the no-value mark.
    double StationingLength();

protected:
    // The reader's hooks shared by the element kinds: at the end of the
    // start tag the display segment is made when the display is requested;
    // at the end of the element it is marked loaded, and TakeDisplayRequest
    // answers whether the display is still to be built (marking it built).
    void RequestDisplaySegment();
    void MarkLoadedIfRequested();
    bool TakeDisplayRequest();
    // Opens the element's own map segment (made when missing) emptied of its
    // geometry, for the element to draw into; false when there is none. The
    // caller closes it (scene_close_segment).
    bool OpenOwnSegment();
};
