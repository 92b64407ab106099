// The free-station resection: the easting and northing of an instrument
// station from circle readings and slope distances to known points, by a
// weighted least-squares adjustment iterated from a closed-form start; the
// elevation is the mean over the observations marked for vertical use.
//
// Distances are in the project's distance unit, angles in decimal degrees.
// A value counts as set when it differs from the no-value mark -99999999.0;
// what the solver leaves unset holds that mark.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CCgPoint;

// One observation of a known point; made only by the solver.
struct CResectionObservation {
    int32_t gridRow = -1; // row in the result grid, -1 none yet
    CCgPoint* point = nullptr; // not owned
    CString name;
    double easting = -99999999.0;
    double northing = -99999999.0;
    double elevation = -99999999.0;
    double HA = -99999999.0;
    double ZA = -99999999.0;
    double SD = -99999999.0;
    double HR = -99999999.0;
    int32_t backsight = 0; // orients the setup when the station is stored
    int32_t useH = 1; // enters the horizontal solution
    int32_t useV = 1; // enters the elevation
    // Against the last valid solution; unset until then.
    double HAError = -99999999.0;
    double HDError = -99999999.0;
    double VDError = -99999999.0;
};

class CResectionSolver {
public:
    CResectionSolver() = default;
    virtual ~CResectionSolver();
    CResectionSolver(const CResectionSolver&) = delete;
    CResectionSolver& operator=(const CResectionSolver&) = delete;

    // Appends an observation of the point with its name and coordinates as
    // they are now; the first observation of the list is the backsight.
    CResectionObservation* AddObservation(CCgPoint* point, double HA, double ZA, double SD, double HR);
    int Solve();

    int IsValid() const { return m_valid; }
    CString GetMessage() const { return m_message; }
    void GetStationRecord(cogo_point_rec* record) const;
    double GetStdDevEast() const { return m_stdDevEast; }
    double GetStdDevNorth() const { return m_stdDevNorth; }
    double GetInstrumentHeight() const { return m_instrumentHeight; }
    void SetInstrumentHeight(double height) { m_instrumentHeight = height; }

    int GetObservationCount() const { return static_cast<int>(m_observations.size()); }
    CResectionObservation* GetFirstObservation();
    CResectionObservation* GetNextObservation();
    // Each point with a used observation once, at its first used one.
    CResectionObservation* GetFirstUsedPoint();
    CResectionObservation* GetNextUsedPoint();
    CResectionObservation* FindBacksightObservation();
    void ClearBacksightFlags();
    void ResetGridRows();
    void ClearObservations();

    static double NormalizeDegrees(double angle);
    // The clockwise angle from b to a as a value in (-360, 0].
    static double AngleBetween(double a, double b);
    static double ReverseFace(double reading);
    static double PlaneDistance(double e1, double n1, double e2, double n2);
    static double HorizontalDistance(const CResectionObservation& observation);
    static double VerticalDistance(const CResectionObservation& observation);

    // The closed-form starts the adjustment iterates from: the station from
    // the first two used distances, or from the first three used directions
    // to different points. False when they do not fix a station.
    bool StartFromTwoDistances(double& e0, double& n0) const;
    bool StartFromThreeDirections(double& e0, double& n0) const;

private:
    bool IsUsedPointAt(std::size_t index) const;

    std::vector<std::unique_ptr<CResectionObservation>> m_observations;
    std::size_t m_cursor = 0;
    int32_t m_valid = 0;
    CString m_message;
    double m_stationEasting = 0.0;
    double m_stationNorthing = 0.0;
    double m_stationElevation = 0.0;
    double m_stdDevEast = 0.0;
    double m_stdDevNorth = 0.0;
    double m_instrumentHeight = 0.0;
};
