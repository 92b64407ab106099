// The stake bar beside the map: the staking tools' display of where the
// surveyor stands. This is the share the map's navigation display reaches
// today (the current position it is handed); the bar's window and the
// staking computations join it with the stakeout subsystem.
#pragma once

class CStakeBar {
public:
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

private:
    double m_north = 0.0, m_east = 0.0, m_elevation = 0.0, m_speed = 0.0, m_heading = 0.0;
    int m_updates = 0;
    int m_lastApply = -1;
    int m_applies = 0;
    double m_observation[4] = { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
};
