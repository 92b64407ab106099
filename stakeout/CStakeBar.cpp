#include "stakeout/CStakeBar.h"

namespace {

DialogTemplate MakeStakeBarTemplate()
{
    return MakeNamedBarTemplate(CStakeBar::IDD, "Stake");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeStakeBarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CStakeBar, CXGToolbar)

void CStakeBar::UpdatePosition(double north, double east, double elevation, double speed, double heading)
{
    m_north = north;
    m_east = east;
    m_elevation = elevation;
    m_speed = speed;
    m_heading = heading;
    ++m_updates;
}
