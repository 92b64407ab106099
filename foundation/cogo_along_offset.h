// Along and offset components of a target point seen along a direction.
#pragma once

struct cogo_point_rec;

// With d the distance from `first` to `target` (cogo_distance, so the
// combined scale factor applies) and a the azimuth first-to-target minus the
// azimuth first-to-second: along = d cos(a), offset = d sin(a) (positive to
// the right of the direction first to second). Either output may be null.
// 1 when computed; 0 (outputs the no-value mark) when a point is missing or
// has no position, or first and second coincide. A target on `first` gives
// 0 and 0.
int cogo_along_offset(const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* target,
    double* along, double* offset);
