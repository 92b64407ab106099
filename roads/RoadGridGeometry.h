// Road geometry is grid geometry: coordinates, lengths, radii and stations
// as a LandXML file holds them, whatever the project's combined scale
// factor. The COGO library lays ground distances out on the grid when the
// scale factor option is on; every road element computation runs inside
// this scope, which turns the option off for its lifetime, so that lines,
// curves and spirals follow one rule. A value typed as a ground distance is
// converted to the grid once, where it is typed (as the COGO tools do).
#pragma once

#include "foundation/cogo_point.h"

class RoadGridGeometry {
public:
    RoadGridGeometry()
        : m_option(cogo_get_scale_factor_option())
    {
        cogo_set_scale_factor_option(0);
    }
    ~RoadGridGeometry() { cogo_set_scale_factor_option(m_option); }
    RoadGridGeometry(const RoadGridGeometry&) = delete;
    RoadGridGeometry& operator=(const RoadGridGeometry&) = delete;

private:
    int m_option;
};
