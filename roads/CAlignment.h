// The LandXML "Alignment" element: one road centre line. It holds the
// horizontal geometry (the first CoordGeom of its collection), the point of
// beginning, the start station and the station equations, and turns a
// station and offset into a plan point and a plan point into a station and
// offset.
//
// Stations are distances along the geometry plus the start station, moved
// by the station equations; distances along are sums of element lengths in
// the order of the first CoordGeom. Offsets are positive to the right of
// the direction of stationing.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/LandXmlCollections.h"
#include "roads/GeomAttribute.h"

#include <memory>
#include <vector>

class CAlignments;
class CCoordGeom;
class CComboBox;
class CCoordgeomCollection;
class CCrossSect;
class CCrossSects;
class CProfileCollection;
class CStringArray;
class CGeomElement;
class CStart;
struct cogo_point_rec;

class CAlignment : public CLandXmlElement {
public:
    static constexpr int32_t kTypeId = 1;
    // One station equation: stations from `back` on are called from `ahead`.
    struct StationEquation {
        double back = 0.0;
        double ahead = 0.0;
    };

    explicit CAlignment(CLandXmlElement* parent = nullptr);
    ~CAlignment() override;
    CAlignment(const CAlignment&) = delete;
    CAlignment& operator=(const CAlignment&) = delete;

    // "<Alignment" with the set attributes (name, length, staStart, desc,
    // oID, state), ">", the start point, the CoordGeoms, the profiles, the
    // cross sections (when there are any), "</Alignment>".
    void WriteXml(CLandXmlWriter& writer) override;
    // "Alignment:" name, description; start and end station; length.
    void GetDescription(CString& text) override;

    virtual CStart* GetStartPoint() const { return m_start; }
    // The alignment owns the point from now on (the one it held is freed).
    void SetStartPoint(CStart* start);
    virtual CCoordgeomCollection* GetCoordGeomCollection() const { return m_coordGeoms.get(); }
    // The first CoordGeom, or none.
    CCoordGeom* GetCoordGeom() const;
    virtual std::vector<StationEquation>& GetStationEquations() { return m_equations; }
    bool HasStationEquations() const { return !m_equations.empty(); }
    // The "StaEquation" elements a file gave, kept and written back as read.
    // They do not move this alignment's stations: a station here is the
    // start station plus the distance along (an internal station), which
    // the load and Stake Alignment say.
    struct FileStationEquation {
        GeomValue<double> staAhead;
        GeomValue<double> staBack;
        GeomValue<double> staInternal;
        GeomValue<CString> staIncrement;
        GeomValue<CString> desc;
    };
    const std::vector<FileStationEquation>& GetFileStationEquations() const { return m_fileEquations; }
    // Reader hook of a "StaEquation" inside the alignment.
    void ReadStationEquation(LandXmlAttributes attributes);
    // "back 1150.000 = ahead 2000.000" for each equation the file gave, one
    // after the other ("; " between them).
    CString DescribeFileStationEquations() const;
    virtual CCrossSects* GetCrossSects() const { return m_crossSects.get(); }
    // The vertical profiles by name (owned; written after the geometry).
    virtual CProfileCollection& GetProfiles() { return *m_profiles; }

    // The cross section at exactly this station, or none.
    CCrossSect* FindCrossSectAtStation(double station) const;
    // Adds the label of every surface of every cross section that the list
    // lacks; the list's count, or 0 (list untouched) without sections.
    int ListCrossSectionSurfaces(CStringArray& labels) const;
    // One entry per cross section: its station text, with its first surface
    // labelled `label` (its first surface when no label) as item data.
    void FillStationList(CComboBox& box, const CString* label) const;

    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(double, Length, m_length)
    KW_GEOM_ATTRIBUTE(double, StaStart, m_staStart)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, OID, m_oid)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Enters the alignment in the set under `name` (replacing an entry of
    // that name), names it, builds its display and gives it one new empty
    // CoordGeom.
    void AttachToRoadSet(CAlignments* set, const CString& name);

    // Station ↔ distance along through the station equations.
    double StationToDistance(double station) const;
    double DistanceToStation(double distance) const;
    // Grid length along the geometry per unit of station: 1 for a road,
    // whose stations are its design's (grid, as its file holds them); the
    // combined scale factor for a line staked from the project's line work,
    // whose stations the crew counts on the ground from the start station.
    void SetGridPerStation(double factor) { m_gridPerStation = factor > 0.0 ? factor : 1.0; }
    double GetGridPerStation() const { return m_gridPerStation; }
    // The station where the n-th (1-based) element ends; the no-value mark
    // without a CoordGeom or with fewer than n elements.
    double StationAtElementEnd(int n) const;
    // The 0-based index of the element whose window (s, s + length + 0.001]
    // holds the station's distance (s grows by each earlier length + 0.001);
    // 0 below distance 0.0001; -1 without a CoordGeom or when none holds it.
    int ElementIndexAtStation(double station) const;
    CGeomElement* ElementAt(int index) const;
    // The plan point at a station and offset; 1 when computed. Not strict,
    // the first element reaches back before the start and the last on
    // beyond the end. At a joint the earlier element is used.
    int PointAtStation(cogo_point_rec* point, double station, double offset, int strict) const;
    // A station outside the road by no more than `tolerance` is the start or
    // end station (a station typed as shown, rounded to the shown decimals,
    // names the end); any other station as given.
    double StationAtEndWithin(double station, double tolerance) const;
    // Station and offset of a plan position: the element with the smallest
    // |offset| whose foot lies on it (an earlier one on a tie); not strict, a
    // first or last line also reaches beyond its end. 1 when found; else 0
    // and the outputs (either may be null) receive the no-value mark.
    int StationOffsetAtPoint(double* station, double* offset, const cogo_point_rec* point, int strict) const;
    // Whether the n-th (0-based) element's own values (a line's length, a
    // curve's radius and length, a spiral's radii and length) place its
    // ends where its Start and End points are: empty when they do (within
    // a millimetre), else the disagreement named with its size. An element
    // that places nothing or lacks a point says nothing here.
    CString DescribeElementDisagreement(int index) const;
    // Azimuth of the right-hand normal at a station; the no-value mark when
    // the station has no point.
    double NormalAzimuthAtStation(double station) const;
    // The first element crossed by the line through `from` at `bearing`,
    // where the crossing lies on the element itself (not on a curve's
    // circle elsewhere or a line's extension): the crossing in `first`, 1.
    // 0 when none.
    int IntersectBearing(
        const cogo_point_rec* from, double bearing, cogo_point_rec* first, cogo_point_rec* second) const;
    // Makes the elements follow each other again from `from` on (all when
    // none): each later line, curve or spiral starts where the one before
    // ends and takes its station. A chain does not move but carries the
    // station on by its length, and its last point and end direction are
    // where the next element starts. Answers the station at the end.
    double RechainElements(const CGeomElement* from);
    // True when staStart is set and the start point has a position (its own
    // or an existing referenced project point's).
    bool HasValidStart() const;

    // Display: the alignment's segment (named by `name`), and the elements
    // drawn into the open segment.
    void CreateDisplay(const CString& name);
    void Display();
    void DrawGeometry() const;
    // Clears the station labels (marker types 7 and 8) and, unless
    // `clearOnly`, labels the start (station text) and each element's end
    // (distance text) at the map's origin elevation.
    void DrawStationLabels(int clearOnly) const;

    // Reader hooks.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

    // Road settings of the road editor and road stakeout (never written).
    struct RoadSettings {
        double setback = 0.0;
        double verticalOffset = 0.0;
        double currentStation = 0.0;
        double centreLineElevation = 0.0;
        double stakeOffset = 0.0;
        CString profileName;
        CString surfaceLabel;
        CString templateName;
        int usePredefinedCrossSections = 0;
        int useTemplate = 0;
        int useDtm = 0;
        int slopeStaking = 0;
        int dtmSection = 0;
        CLandXmlElement* gradeSurface = nullptr;
        CLandXmlElement* crossSection = nullptr;
        CLandXmlElement* profile = nullptr;
        CLandXmlElement* crossSectionSurface = nullptr;
        // The DTM surface chosen at the last Stake Road.
        CLandXmlElement* dtmSurface = nullptr;
    };
    RoadSettings& GetRoadSettings() { return m_roadSettings; }

private:
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_oid;
    GeomValue<int> m_state;
    GeomValue<double> m_length;
    GeomValue<double> m_staStart;
    CStart* m_start = nullptr;
    std::unique_ptr<CCoordgeomCollection> m_coordGeoms;
    std::vector<StationEquation> m_equations;
    std::vector<FileStationEquation> m_fileEquations;
    std::unique_ptr<CProfileCollection> m_profiles;
    std::unique_ptr<CCrossSects> m_crossSects;
    RoadSettings m_roadSettings;
    double m_gridPerStation = 1.0;
};
