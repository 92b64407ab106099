// The LandXML "Spiral" element: a transition whose radius changes linearly
// with the distance along it (a clothoid), between a straight (infinite
// radius) at one end and a circular radius at the other. Entry spirals
// (radiusStart infinite, the default) run from the straight into the
// curve, exit spirals (radiusEnd infinite) from the curve into the
// straight. Only clothoids are computed; every other type is read, kept and
// written back unchanged.
//
// A spiral with both or neither radius infinite, of another type, with a
// rotation other than "cw" or "ccw", or without its start, PI or end point
// solves, draws and locates nothing (every query answers 0); it is still
// written back as read.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/CGeomElement.h"
#include "roads/GeomAttribute.h"

#include <functional>

class CEnd;
class CLandXmlPoint;
class CPI;
class CStart;

class CSpiral : public CGeomElement {
public:
    enum Rotation { kRotationUnset = 0, kClockwise = 1, kCounterClockwise = 2 };
    // The index of "clothoid" in the spiral type table.
    static constexpr int kClothoid = 3;
    // Solve modes: from the start point, dirStart, length and radius; and
    // from the three points.
    static constexpr int kSolveFromStart = 369;
    static constexpr int kSolveFromPoints = 15;

    explicit CSpiral(CLandXmlElement* parent = nullptr);
    // The other's attributes, infinite flags and solve mode, its parent,
    // and copies of its points at their resolved positions.
    explicit CSpiral(const CSpiral& other);
    ~CSpiral() override;

    // "<Spiral" with the set attributes (an infinite radius as "INF"), ">",
    // start, PI, end, the children, "</Spiral>".
    void WriteXml(CLandXmlWriter& writer) override;
    // The parent's description, then "Spiral".
    void GetDescription(CString& text) override;

    double GetLength() override { return m_length.value; }
    void SetLength(double length) override { m_length.Set(length); }
    void ClearLength() override { m_length.has = false; }
    // The point at `distance` from the start and `offset` right of the
    // spiral (through the COGO library's spiral); 1 when computed and short
    // of length + 0.001 (filled also beyond); 0 and untouched when the
    // spiral cannot be set up.
    int PointAt(cogo_point_rec* point, double distance, double offset) override;
    // Distance from the start and offset of a position beside the spiral,
    // by a coarse-to-fine search for its nearest point (0.0001 resolution);
    // 0 when the position is not beside this spiral.
    int DistanceOffsetOf(double* distance, double* offset, double easting, double northing) override;

    // A spiral never reports a crossing with a line: 0.
    virtual int IntersectBearing(
        const cogo_point_rec* origin, double bearing, cogo_point_rec* first, cogo_point_rec* second);
    virtual CLandXmlElementList<CLandXmlElement, true>& GetChildren() { return m_children; }
    virtual const CLandXmlElementList<CLandXmlElement, true>& GetChildren() const { return m_children; }
    // The setters take the point over; one they replace is deleted.
    virtual CStart* GetStart() const { return m_start; }
    virtual void SetStart(CStart* start);
    virtual CPI* GetPI() const { return m_pi; }
    virtual void SetPI(CPI* pi);
    virtual CEnd* GetEnd() const { return m_end; }
    virtual void SetEnd(CEnd* end);
    // Whether a length is set (the base's HasLength answers false for every
    // element kind).
    virtual bool IsLengthSet() const { return m_length.has; }
    KW_GEOM_ATTRIBUTE(double, RadiusEnd, m_radiusEnd)
    KW_GEOM_ATTRIBUTE(double, RadiusStart, m_radiusStart)
    KW_GEOM_ATTRIBUTE(int, Rot, m_rot)
    KW_GEOM_ATTRIBUTE(int, SpiType, m_spiType)
    KW_GEOM_ATTRIBUTE(double, Chord, m_chord)
    KW_GEOM_ATTRIBUTE(double, Constant, m_constant)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(double, DirEnd, m_dirEnd)
    KW_GEOM_ATTRIBUTE(double, DirStart, m_dirStart)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(double, Theta, m_theta)
    KW_GEOM_ATTRIBUTE(double, TotalY, m_totalY)
    KW_GEOM_ATTRIBUTE(double, TotalX, m_totalX)
    KW_GEOM_ATTRIBUTE(double, StaStart, m_staStart)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    KW_GEOM_ATTRIBUTE(double, TanLong, m_tanLong)
    KW_GEOM_ATTRIBUTE(double, TanShort, m_tanShort)
    KW_GEOM_ATTRIBUTE(CString, OID, m_oid)
    // Either value also marks that radius as set.
    virtual void SetRadiusStartInfinite(bool infinite);
    virtual void SetRadiusEndInfinite(bool infinite);
    virtual bool IsRadiusStartInfinite() const { return m_radiusStartInfinite; }
    virtual bool IsRadiusEndInfinite() const { return m_radiusEndInfinite; }

    int GetSolveMode() const { return m_solveMode; }
    void SetSolveMode(int mode) { m_solveMode = mode; }

    // Attributes, infinite flags, solve mode, parent and points (copies) of
    // the other; the child list is emptied.
    void CopyFrom(const CSpiral& other);
    // Solve mode, infinite flags, then every attribute set in the other.
    void CopyAttributes(const CSpiral& other);
    // Start, PI and end at (0, 0); staStart 0, rot cw, clothoid, both radii
    // and the length 0.
    void CreatePoints();

    // Mode 369: end point, PI, dirEnd, theta and chord from the start,
    // dirStart, length and radius. Mode 15: chord, dirStart, dirEnd and
    // theta from the three points. 1 on success; a failed solve changes
    // nothing.
    int Solve();
    int SolveFromPoints();
    // Moves the start to `point`, takes `dir` when `calculateDirections` is
    // 1, and solves in mode 369.
    int RechainFrom(const CLandXmlPoint* point, double dir, int calculateDirections);

    // The clothoid series (eight terms) at distance s from the straight end
    // and spiral angle theta (degrees): along the tangent, and across it
    // toward the curve.
    static double SeriesX(double s, double theta);
    static double SeriesY(double s, double theta);

    // Draws the spiral as a polyline of ViewRes steps into the open map
    // segment; 0 when nothing was drawn.
    int Draw();
    void BuildDisplay();

    void ReadAttributes(LandXmlAttributes attributes);
    // Loaded, solved from the points, display built. A clothoid the file
    // gave without its PI (other programs often leave it out) first gets
    // its PI, and its end when that is missing too, from what it gives.
    void OnEndElement();
    // The PI (and a missing end) of a spiral that has its start, length,
    // radii and rotation: the tangent at its start is the one its start
    // and end points give with its length and radius, else the end
    // tangent of the element before (`previousDirection`, an azimuth, or
    // the no-value mark), else its dirStart. Points made so are not
    // written: the file is saved as it was. 1 when solved; nothing changes
    // otherwise.
    int SolveMissingPoints(double previousDirection);
    // Whether the PI (or the end) was worked out, not read.
    bool IsPIDerived() const { return m_derivedPI; }
    bool HasAllPoints() const { return m_start != nullptr && m_pi != nullptr && m_end != nullptr; }

    // A spiral between two finite radii (a compound clothoid): its
    // curvature changes linearly with the length from 1 / radiusStart to
    // 1 / radiusEnd, from its start point along the tangent to its PI. It
    // locates points when its end lies within 1 mm of where that places
    // it.
    bool IsCompound() const;
    // Why the spiral locates nothing ("" when it locates points): a text
    // the load and staking show after the spiral's name.
    CString WhyLocatesNothing() const;

private:
    struct Frame;
    struct CompoundFrame;
    // The start, start tangent, curvatures and length of a compound spiral;
    // false when it cannot be laid out from them. `endMiss` (when given)
    // receives the distance of the file's end from the laid-out end.
    bool GetCompoundFrame(CompoundFrame& frame, double* endMiss = nullptr) const;
    // A compound spiral that locates points (its end checked).
    bool GetLocatingCompoundFrame(CompoundFrame& frame) const;
    int CompoundPointAt(const CompoundFrame& frame, cogo_point_rec* point, double distance, double offset) const;
    int CompoundDistanceOffsetOf(const CompoundFrame& frame, double* distance, double* offset, double easting,
        double northing) const;
    int DrawCompound(const CompoundFrame& frame);
    // The polyline into the open map segment: `first`, the point at each
    // step of length / ViewRes short of the end, `last`; 0 when nothing
    // was drawn.
    int DrawPolyline(double length, const cogo_point_rec& first, const cogo_point_rec& last,
        const std::function<bool(double, cogo_point_rec*)>& pointAt) const;
    // The straight end, the other end, the finite radius and the tangent
    // azimuth at the straight end; false when the spiral cannot be
    // computed (radii, type, length, rotation or a point).
    bool GetFrame(Frame& frame) const;
    bool PointOnSpiral(const Frame& frame, double s, cogo_point_rec* out) const;
    // SolveMissingPoints for a compound spiral: its start tangent from its
    // chord to the end, the element before, or its dirStart; the PI where
    // the end tangent meets it, and a missing end where its radii and
    // length place it.
    int SolveMissingCompoundPoints(const cogo_point_rec& start, double previousDirection);
    void ResetAttributes();

    CStart* m_start = nullptr;
    CEnd* m_end = nullptr;
    CPI* m_pi = nullptr;
    CLandXmlElementList<CLandXmlElement, true> m_children;
    GeomValue<double> m_length;
    GeomValue<double> m_radiusEnd;
    GeomValue<double> m_radiusStart;
    GeomValue<int> m_rot;
    GeomValue<int> m_spiType;
    GeomValue<double> m_chord;
    GeomValue<double> m_constant;
    GeomValue<CString> m_desc;
    GeomValue<double> m_dirEnd;
    GeomValue<double> m_dirStart;
    GeomValue<CString> m_name;
    GeomValue<double> m_theta;
    GeomValue<double> m_totalY;
    GeomValue<double> m_totalX;
    GeomValue<double> m_staStart;
    GeomValue<int> m_state;
    GeomValue<double> m_tanLong;
    GeomValue<double> m_tanShort;
    GeomValue<CString> m_oid;
    bool m_radiusStartInfinite = true;
    bool m_radiusEndInfinite = false;
    int m_solveMode = kSolveFromStart;
    bool m_derivedPI = false;
    bool m_derivedEnd = false;
};
