// The straight and circular elements of a horizontal alignment (and of a
// parcel's boundary): the LandXML elements "Line" and "Curve". Each owns
// its point elements and writes itself as a whole element with no line
// breaks; numbers as "%.8lf ", texts escaped, enumerations as their texts.
//
// A line or curve read without a point it needs is kept and written back as
// read; every geometry query on it answers 0.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/CGeomElement.h"
#include "roads/GeomAttribute.h"

class CCenter;
class CEnd;
class CLandXmlPoint;
class CPI;
class CStart;
struct FigureNode;

// A straight tangent from its start to its end point.
class CLine : public CGeomElement {
public:
    explicit CLine(CLandXmlElement* parent = nullptr);
    // Every field reset, then CopyFrom; the source's parent.
    explicit CLine(const CLine& other);
    CLine& operator=(const CLine& other);
    ~CLine() override;

    // "<Line" with the set attributes (desc, dir, length, name, staStart,
    // state, oID), ">", the start, the end, the children, "</Line>".
    void WriteXml(CLandXmlWriter& writer) override;
    // The parent's description, then "Line %.3lf" with the length.
    void GetDescription(CString& text) override;

    // The stored length when set; otherwise the distance between distinct
    // points, kept (without its flag) and answered; 0.0 on a fresh line.
    double GetLength() override;
    void SetLength(double length) override { m_length.Set(length); }
    void ClearLength() override { m_length.has = false; }
    // The point at `distance` along and `offset` right of the line, also
    // before its start and beyond its end; the elevation runs on the grade
    // from start to end (a line of no length keeps the start's). 0 when a
    // point is missing or has no position.
    int PointAt(cogo_point_rec* point, double distance, double offset) override;
    // Distance along (not limited to the line) and offset of a position; 0
    // when a point is missing or the line has no length.
    int DistanceOffsetOf(double* distance, double* offset, double easting, double northing) override;

    virtual CLandXmlElementList<CLandXmlElement, true>& GetChildren() { return m_children; }
    virtual const CLandXmlElementList<CLandXmlElement, true>& GetChildren() const { return m_children; }
    // The setters take the point over; one they replace is deleted.
    virtual CStart* GetStart() const { return m_start; }
    virtual void SetStart(CStart* start);
    virtual CEnd* GetEnd() const { return m_end; }
    virtual void SetEnd(CEnd* end);
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    // The stored direction when set; otherwise the azimuth between distinct
    // points, kept with its flag; the no-value mark when neither.
    virtual double GetDir();
    virtual void SetDir(double dir) { m_dir.Set(dir); }
    virtual bool HasDir() const { return m_dir.has; }
    virtual void ClearDir() { m_dir.has = false; }
    // Whether a length was given (GetLength may derive one without it).
    virtual bool IsLengthSet() const { return m_length.has; }
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(double, StaStart, m_staStart)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    KW_GEOM_ATTRIBUTE(CString, OID, m_oid)

    // desc, name, dir, staStart, state and length where set in the other
    // (not oID); the points copied, or removed where the other has none.
    void CopyFrom(const CLine& other);
    // A new, empty start and end.
    void CreatePoints();
    // Start and end at the records' positions, staStart 0, then the
    // direction and length derived from them.
    void SetFromPoints(const cogo_point_rec* a, const cogo_point_rec* b);
    // Length and direction from the points, flags untouched.
    void UpdateFromPoints();
    // Sets the direction (with its flag) to the azimuth start to end.
    void SetDirFromPoints();
    // Moves the end to the length along the direction from the start (its
    // elevation stays); nothing when the length or direction has no value
    // or a point is missing.
    void ComputeEndPoint();
    // The first point where the line through `from` at `bearing` crosses
    // the line's infinite line goes to `first`; 1 when it lies on the line
    // (within 0.0001), else 0 (also with no crossing or a point missing).
    virtual int IntersectBearing(const cogo_point_rec* from, double bearing, cogo_point_rec* first,
        cogo_point_rec* second);
    // Moves the start to `point` (its pntRef, else its set coordinates),
    // takes `dir` when `calculateDirections` is 1, and recomputes the end.
    void RechainFrom(const CLandXmlPoint* point, double dir, int calculateDirections);
    // Two straight nodes, start linked to end; the caller frees them
    // (std::free). Null when a point is missing.
    FigureNode* MakeFigureNodes() const;

    // Draws the line into the open map segment; nothing when the points
    // coincide or one lacks a position.
    void Draw();
    // (Re)builds the line's own map segment.
    void BuildDisplay();

    // Reader hooks: the attributes of the start tag; the end of the element
    // (the direction follows the points, the display is built).
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();
    // Whether both points are there.
    bool HasAllPoints() const { return m_start != nullptr && m_end != nullptr; }

private:
    void ResetFields();

    CStart* m_start = nullptr;
    CEnd* m_end = nullptr;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<CString> m_oid;
    GeomValue<int> m_state;
    GeomValue<double> m_length;
    GeomValue<double> m_staStart;
    GeomValue<double> m_dir;
    CLandXmlElementList<CLandXmlElement, true> m_children;
};

// A circular arc from its start (PC) about its centre to its end (PT), with
// the PI of its end tangents. Which parts are given and which derived is
// named by the solve mode word (Solve).
class CCurve : public CGeomElement {
public:
    enum Rotation { kRotationUnset = 0, kClockwise = 1, kCounterClockwise = 2 };
    // Bits of the solve mode word: the given parts.
    enum SolveBits {
        kGivenStart = 1,
        kGivenCenter = 2,
        kGivenEnd = 4,
        kGivenRot = 8,
        kGivenRadius = 16,
        kGivenLength = 32,
        kGivenChord = 64,
        kGivenChordDirection = 128,
        kGivenDegreeArc = 256,
        kGivenDegreeChord = 512,
        kGivenDelta = 1024,
        kGivenDirStart = 2048,
    };
    static constexpr int kDefaultSolveMode = 2105;

    explicit CCurve(CLandXmlElement* parent = nullptr);
    // Reset, the other's attributes (solve mode included), its parent, and
    // copies of its points holding their resolved positions (no pntRef).
    explicit CCurve(const CCurve& other);
    ~CCurve() override;

    // "<Curve" with the set attributes (rot, chord, crvType, delta, desc,
    // dirEnd, dirStart, external, length, midOrd, name, radius, staStart,
    // state, tangent, oID), ">", start, center, end, PI, "</Curve>".
    void WriteXml(CLandXmlWriter& writer) override;
    // The parent's description, then "Curve".
    void GetDescription(CString& text) override;

    // The stored length when set; otherwise solved from the three points.
    double GetLength() override;
    void SetLength(double length) override { m_length.Set(length); }
    void ClearLength() override { m_length.has = false; }
    // The point at `distance` along the arc and `offset` right of it; 1
    // when the distance is short of the length + 0.001 (the record is
    // filled also when not). 0, untouched, without start, centre and end.
    int PointAt(cogo_point_rec* point, double distance, double offset) override;
    int DistanceOffsetOf(double* distance, double* offset, double easting, double northing) override;

    // The crossings of the line through `origin` at `bearing` with the full
    // circle: 2 with both, 0 when it misses or start or centre is missing.
    virtual int IntersectBearing(const cogo_point_rec* origin, double bearing, cogo_point_rec* first,
        cogo_point_rec* second);
    // The setters take the point over; one they replace is deleted.
    virtual CStart* GetStart() const { return m_start; }
    virtual void SetStart(CStart* start);
    virtual CCenter* GetCenter() const { return m_center; }
    virtual void SetCenter(CCenter* center);
    virtual CEnd* GetEnd() const { return m_end; }
    virtual void SetEnd(CEnd* end);
    virtual CPI* GetPI() const { return m_pi; }
    virtual void SetPI(CPI* pi);
    KW_GEOM_ATTRIBUTE(int, Rot, m_rot)
    KW_GEOM_ATTRIBUTE(double, Chord, m_chord)
    KW_GEOM_ATTRIBUTE(int, CrvType, m_crvType)
    KW_GEOM_ATTRIBUTE(double, Delta, m_delta)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(double, DirEnd, m_dirEnd)
    KW_GEOM_ATTRIBUTE(double, DirStart, m_dirStart)
    KW_GEOM_ATTRIBUTE(double, External, m_external)
    virtual bool IsLengthSet() const { return m_length.has; }
    KW_GEOM_ATTRIBUTE(double, MidOrd, m_midOrd)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(double, Radius, m_radius)
    KW_GEOM_ATTRIBUTE(double, StaStart, m_staStart)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    KW_GEOM_ATTRIBUTE(double, Tangent, m_tangent)
    KW_GEOM_ATTRIBUTE(CString, OID, m_oid)

    int GetSolveMode() const { return m_solveMode; }
    void SetSolveMode(int mode) { m_solveMode = mode; }
    // The central angles of an arc and of a chord of 100 units. The chord
    // degree of a radius below 50 has no value (the no-value mark).
    double GetDegreeOfCurveArc() const { return m_degreeArc; }
    void SetDegreeOfCurveArc(double degree) { m_degreeArc = degree; }
    double GetDegreeOfCurveChord() const { return m_degreeChord; }
    void SetDegreeOfCurveChord(double degree) { m_degreeChord = degree; }
    // The degree of curve of a radius and the radius of a degree, by the
    // arc (`chord` false) or the chord definition, as the solve relates them.
    static double DegreeOfRadius(double radius, bool chord);
    static double RadiusOfDegree(double degree, bool chord);
    double GetChordDirection() const { return m_chordDirection; }

    // The rotation, or, when unset, the direction of the short way from the
    // start to the end (counter-clockwise without points to tell).
    Rotation GetEffectiveRotation() const;

    // Releases the points and resets every attribute (not the degrees of
    // curve, chord direction or solve mode).
    void Reset();
    // Solve mode, degrees and chord direction as they are, then each
    // attribute set in the other through this curve's setter (not oID).
    void CopyAttributes(const CCurve& other);
    void CopyFrom(const CCurve& other);
    // New start, centre, PI and end at (0, 0); staStart 0, rot cw.
    void CreatePoints();
    // Start, centre and end from the records (positions and point IDs as
    // names); rot cw when `clockwise` is 1, else ccw.
    void SetFromPoints(const cogo_point_rec* start, const cogo_point_rec* center, const cogo_point_rec* end,
        int clockwise);

    // Derives every part not named by the solve mode from those it names;
    // 1 on success. A failed solve changes nothing and sets no flag; on
    // success length, rot, chord, delta, dirEnd, dirStart, radius and
    // tangent are flagged as set (staStart, never computed, as it was).
    int Solve();
    // Chord direction, dirEnd, centre, PI and end from the start, dirStart
    // and the parts; 1 when rot is cw or ccw.
    int PointsFromStart();
    // Solve in mode 15 (three points and rot), the mode word kept.
    int SolveFromPoints();
    // Moves the start to `point`, takes `dir` when `calculateDirections` is
    // 1, and solves in mode 2105 from the new start; the solve's answer.
    int RechainFrom(const CLandXmlPoint* point, double dir, int calculateDirections);

    // Start (straight), centre (1, or 2 for an arc of more than 180
    // degrees), end (straight), linked in order; the caller frees them.
    // Null when a point is missing.
    FigureNode* MakeFigureNodes() const;

    // Draws the arc flat into the open map segment; the key drawn, or none
    // (kSceneNoKey).
    int32_t DrawArc();
    void BuildDisplay();

    void ReadAttributes(LandXmlAttributes attributes);
    // Loaded, solved from the points (silently), display built.
    void OnEndElement();
    bool HasAllPoints() const { return m_start != nullptr && m_center != nullptr && m_end != nullptr; }

private:
    struct Parts;
    // Sets the COGO library's current element to the arc; false without
    // the three points.
    bool SetUpCogoArc(cogo_point_rec* s, cogo_point_rec* c, cogo_point_rec* e) const;
    bool SolveParts(Parts& parts) const;
    bool PlacePI(Parts& parts, const cogo_point_rec& start) const;
    bool PlaceFromStart(Parts& parts, const cogo_point_rec& start, bool moveCenter) const;
    void MovePoints(const Parts& parts);
    void CopyPointsFrom(const CCurve& other);

    CStart* m_start = nullptr;
    CCenter* m_center = nullptr;
    CEnd* m_end = nullptr;
    CPI* m_pi = nullptr;
    GeomValue<int> m_rot;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<CString> m_oid;
    GeomValue<int> m_state;
    GeomValue<int> m_crvType;
    GeomValue<double> m_dirStart;
    GeomValue<double> m_dirEnd;
    GeomValue<double> m_delta;
    GeomValue<double> m_external;
    GeomValue<double> m_chord;
    GeomValue<double> m_midOrd;
    GeomValue<double> m_length;
    GeomValue<double> m_radius;
    GeomValue<double> m_staStart;
    GeomValue<double> m_tangent;
    double m_degreeArc = 0.0;
    double m_degreeChord = 0.0;
    double m_chordDirection = 0.0;
    int m_solveMode = kDefaultSolveMode;
};
