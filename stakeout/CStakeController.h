// The staking controller, one object held by the application for the run.
// This is the share that the shared settings file and the options reach
// today (the station and offset intervals, the direction calculation);
// staking itself completes it with the stakeout subsystem.
#pragma once

#include "platform/base/CString.h"

class CCgPoint;
class CLandXmlElement;
struct FigureRecord;

class CStakeController {
public:
    CStakeController();
    virtual ~CStakeController();
    CStakeController(const CStakeController&) = delete;
    CStakeController& operator=(const CStakeController&) = delete;

    // Station and offset intervals of line and road staking, in the
    // project's distance unit (StationInterval, OffsetInterval).
    double GetStationInterval() const { return m_stationInterval; }
    void SetStationInterval(double interval) { m_stationInterval = interval; }
    double GetOffsetInterval() const { return m_offsetInterval; }
    void SetOffsetInterval(double interval) { m_offsetInterval = interval; }
    // Directions calculated while staking; off when the controller is made.
    int GetCalculateDirections() const { return m_calculateDirections; }
    // Point staking, on a design point or none (the stake bar asks for
    // one). Staking completes it; until then nothing starts.
    int StakePoint(CCgPoint* /*design*/)
    {
        m_lastReturn = ReturnPoint;
        return 0;
    }
    // Which staking dialog the stake bar last handed the work back to.
    enum : int { ReturnNone = 0, ReturnPoint = 1, ReturnLine = 2, ReturnRoad = 3 };
    int GetLastReturn() const { return m_lastReturn; }
    CLandXmlElement* GetLastReturnRoad() const { return m_lastRoad; }
    void SetCalculateDirections(int on) { m_calculateDirections = on; }
    // The road being staked: the first alignment read when none is set.
    CLandXmlElement* GetCurrentAlignment() const { return m_currentAlignment; }
    void SetCurrentAlignment(CLandXmlElement* alignment) { m_currentAlignment = alignment; }

    // The roads manager, with a road preselected or none; the road editor
    // for an alignment. Neither exists yet: nothing opens.
    void ShowRoadsManager(CLandXmlElement*) { }
    void OpenRoadEditor(CLandXmlElement*, const CString&) { }
    // Staking a line (asked for first with 1), a road, the curve
    // calculator and the cut sheets start with the stakeout subsystem.
    void StakeLine(FigureRecord*, int) { m_lastReturn = ReturnLine; }
    void StakeRoad(CLandXmlElement* road, int)
    {
        m_lastReturn = ReturnRoad;
        m_lastRoad = road;
    }
    void ShowCurveCalculator() { }
    void ShowCutSheets() { }

private:
    double m_stationInterval = 10.0;
    double m_offsetInterval = 1.0;
    int m_calculateDirections = 0;
    CLandXmlElement* m_currentAlignment = nullptr;
    int m_lastReturn = ReturnNone;
    CLandXmlElement* m_lastRoad = nullptr;
};
