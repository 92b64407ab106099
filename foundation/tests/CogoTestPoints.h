// A COGO point record at a position, for tests that build geometry by hand.
#pragma once

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

inline cogo_point_rec CogoPointAt(double east, double north, double elevation = cogo_no_value)
{
    cogo_point_rec rec;
    cogo_point_init(&rec);
    rec.east = east;
    rec.north = north;
    rec.elevation = elevation;
    return rec;
}
