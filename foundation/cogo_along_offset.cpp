/*
 * Converts the target's distance and azimuth from the first point into components along and across
 * the line to the second.
 */
#include "foundation/cogo_along_offset.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

int cogo_along_offset(const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* target,
    double* along, double* offset)
{
    // Marking both outputs before the checks lets the early returns below leave them marked.
    if (along != nullptr)
        *along = cogo_no_value;
    if (offset != nullptr)
        *offset = cogo_no_value;
    if (!cogo_point_has_position(first) || !cogo_point_has_position(second) || !cogo_point_has_position(target))
        return 0;
    const double direction = cogo_azimuth(first, second);
    if (!cogo_is_valid(direction))
        return 0;
    const double distance = cogo_distance(first, target);
    double a = 0.0;
    if (distance != 0.0) {
        const double toTarget = cogo_azimuth(first, target);
        if (!cogo_is_valid(toTarget)) {
            a = 0.0;
        } else {
            // The difference needs no normalising, since sine and cosine repeat every turn:
            // direction 350 and target azimuth 10 give -340, which acts as +20, to the right.
            a = (toTarget - direction) * M_PI / 180.0;
        }
    }
    if (along != nullptr)
        *along = distance * std::cos(a);
    if (offset != nullptr)
        *offset = distance * std::sin(a);
    return 1;
}
