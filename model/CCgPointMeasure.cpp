// Distance and azimuth between two points of the program.
#include "model/CCgPoint.h"

#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_values.h"

#include <cmath>

double CCgPoint::DistanceTo(const CCgPoint* other, int mode) const
{
    if (other == nullptr)
        return 0.0;
    double dEast = GetEasting() - other->GetEasting();
    double dNorth = GetNorthing() - other->GetNorthing();
    double horizontal = cogo_grid_to_ground(std::sqrt(dEast * dEast + dNorth * dNorth));
    if (mode != 1)
        return horizontal;
    double dElevation = GetElevation() - other->GetElevation();
    return std::sqrt(horizontal * horizontal + dElevation * dElevation);
}

double CCgPoint::AzimuthTo(const CCgPoint* other) const
{
    if (other == nullptr)
        return 0.0;
    // The library's pi to 13 decimals, as every azimuth of the program uses.
    double azimuth = std::atan2(other->GetEasting() - GetEasting(), other->GetNorthing() - GetNorthing())
        * 180.0 / cogo_pi;
    if (azimuth < 0.0)
        azimuth += 360.0;
    return azimuth;
}
