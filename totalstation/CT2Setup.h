// The record of one total-station setup: the occupied point, the backsight
// point, the orientation (backsight azimuth), the observation taken to the
// backsight and the instrument height. A plain value record.
//
// The points are held by their point database handles (never pointers): a
// deleted point simply stops resolving, so a setup never reaches a freed
// point.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"

#include <cstdint>

class CCgPoint;

class CT2Setup {
public:
    CT2Setup();
    virtual ~CT2Setup();
    CT2Setup(const CT2Setup&) = default;
    CT2Setup& operator=(const CT2Setup&) = default;

    // Occupied and backsight point none, the three flags 0; the numeric
    // values stay.
    void Clear();
    // 1 when there is an occupied point, the azimuth and the instrument
    // height are given and, with strict 1, the backsight observation too;
    // a complete setup recomputes its backsight azimuth from its points.
    int IsComplete(int strict);
    // Azimuth from the occupied to the backsight point, when both exist
    // (a north azimuth under every direction type); an entered azimuth
    // stays otherwise.
    void UpdateBacksightAzimuth();

    // Looks the ID up in the project's point database; an unknown ID
    // stores none. The flags are not touched.
    void SetStationPoint(CString id);
    void SetBacksightPoint(CString id);
    CCgPoint* GetStationPoint() const;
    CCgPoint* GetBacksightPoint() const;
    // The point's record (refreshed on each call), or none without a point.
    cogo_point_rec* GetStationCoords();
    cogo_point_rec* GetBacksightCoords();

    // Decimal degrees, from grid north.
    double GetBacksightAzimuth() const { return m_backsightAzimuth; }
    void SetBacksightAzimuth(double azimuth);
    // Project length unit.
    double GetInstrumentHeight() const { return m_instrumentHeight; }
    void SetInstrumentHeight(double height);
    // The backsight observation: circle reading, zenith angle, slope
    // distance, target height.
    void SetReferences(cogo_obs_rec observation);
    cogo_obs_rec GetReferences() const { return m_references; }

    void CopyFrom(const CT2Setup& other) { *this = other; }

private:
    int32_t m_stationHandle = 0;
    int32_t m_backsightHandle = 0;
    cogo_point_rec m_stationCoords {};
    cogo_point_rec m_backsightCoords {};
    double m_backsightAzimuth = -99999999.0;
    cogo_obs_rec m_references { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
    double m_instrumentHeight = -99999999.0;
    int m_azimuthFlag = 0;
    int m_referenceFlag = 0;
    int m_heightFlag = 0;
};
