// A stored face as the tests compute with it: three corners in plan and
// height, and the doubled signed area of a corner triple.
#pragma once

#include <array>

struct Corner {
    double x, y, z;
};
using Face = std::array<Corner, 3>;

// Twice the signed area of a-b-c: positive counter-clockwise.
inline double Cross(const Corner& a, const Corner& b, const Corner& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
