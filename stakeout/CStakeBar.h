// The stake bar beside the map: the staking tools' display of where the
// surveyor stands. This is the share the map's navigation display and the
// main frame reach today (the current position it is handed, its window
// among the frame's bars, what staking it was started for); the staking
// computations join it with the stakeout subsystem.
#pragma once

#include "ui/XGToolbar.h"

class CLandXmlElement;
struct cogo_point_rec;
struct FigureRecord;

class CStakeBar : public CXGToolbar {
    DECLARE_DYNCREATE(CStakeBar)
public:
    enum : UINT { IDD = 2076 };
    // What the bar stakes: 0 nothing, 1 a point, 2 a line, 3 a surface.
    enum : int { StakingNone = 0, StakingPoint = 1, StakingLine = 2, StakingSurface = 3 };

    CStakeBar() = default;
    ~CStakeBar() override = default;
    CStakeBar(const CStakeBar&) = delete;
    CStakeBar& operator=(const CStakeBar&) = delete;

    void StartPointStaking(const cogo_point_rec* target, CLandXmlElement* element, int, int, double, double)
    {
        m_target = target;
        m_element = element;
        m_staking = StakingPoint;
    }
    void StartLineStaking(FigureRecord* line, int, int)
    {
        m_line = line;
        m_staking = StakingLine;
    }
    void StartSurfaceStaking() { m_staking = StakingSurface; }
    int GetStaking() const { return m_staking; }

    // The current position: northing, easting, elevation, speed and heading.
    void UpdatePosition(double north, double east, double elevation, double speed, double heading);
    int GetUpdateCount() const { return m_updates; }
    // The live observation of a tracking instrument (angles in degrees).
    void SetObservation(double horizontal, double zenith, double slope, double targetHeight)
    {
        m_observation[0] = horizontal;
        m_observation[1] = zenith;
        m_observation[2] = slope;
        m_observation[3] = targetHeight;
    }
    double GetObservedSlope() const { return m_observation[2]; }
    double GetNorth() const { return m_north; }
    double GetEast() const { return m_east; }
    double GetElevation() const { return m_elevation; }
    // The staking options changed (1, after OK) or stayed (0): the bar
    // recomputes and redraws with them. Staking completes it.
    void ApplySettings(int changed)
    {
        m_lastApply = changed;
        ++m_applies;
    }
    int GetLastApply() const { return m_lastApply; }
    int GetApplyCount() const { return m_applies; }

    // A GNSS point measured while staking: the results with the answers 0
    // "Save Point and Raw Data", 1 "Save Raw Data" and 2 Cancel; the staked
    // point's ID (the current point ID until staking names it) and
    // description; its stake records; the catch point's setback. Staking
    // completes the report, the records and the setback.
    int ShowStakingResults(const cogo_point_rec* point);
    void PrepareStakedPoint(cogo_point_rec* point);
    void RecordStakedPoint(const cogo_point_rec* /*point*/, int /*store*/) { }
    void StakeCatchPointSetback() { }

private:
    double m_north = 0.0, m_east = 0.0, m_elevation = 0.0, m_speed = 0.0, m_heading = 0.0;
    int m_updates = 0;
    int m_lastApply = -1;
    int m_applies = 0;
    const cogo_point_rec* m_target = nullptr;
    CLandXmlElement* m_element = nullptr;
    FigureRecord* m_line = nullptr;
    int m_staking = StakingNone;
    double m_observation[4] = { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
};
