#include "stakeout/CStakeBar.h"

void CStakeBar::UpdatePosition(double north, double east, double elevation, double speed, double heading)
{
    m_north = north;
    m_east = east;
    m_elevation = elevation;
    m_speed = speed;
    m_heading = heading;
    ++m_updates;
}
