// Exact-sign geometric tests of the triangulation. Each answers the sign of
// its determinant as if computed without rounding: a fast floating-point
// value is used when its error bound proves the sign, and otherwise the
// determinant is evaluated exactly in expansion arithmetic. Survey
// coordinates (E 500000, N 5000000) with sub-millimetre spacing would
// otherwise give wrong signs and crossing or missing triangles.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cmath>
#include <limits>

// The exact evaluations, for when the rounded value cannot prove the sign.
int tin_orient_exact(const lf_point& a, const lf_point& b, const lf_point& c);
int tin_incircle_exact(const lf_point& a, const lf_point& b, const lf_point& c, const lf_point& d);

// Error bounds of the rounded determinants, relative to their permanents.
constexpr double tin_pred_epsilon = std::numeric_limits<double>::epsilon() / 2.0;
constexpr double tin_orient_bound = (3.0 + 16.0 * tin_pred_epsilon) * tin_pred_epsilon;
constexpr double tin_incircle_bound = (10.0 + 96.0 * tin_pred_epsilon) * tin_pred_epsilon;

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 collinear.
inline int tin_orient(const lf_point& a, const lf_point& b, const lf_point& c)
{
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    const double bound = tin_orient_bound * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return tin_orient_exact(a, b, c);
}

// > 0 when d lies strictly inside the circle through a, b, c (counter-
// clockwise), < 0 outside, 0 on it.
inline int tin_incircle(const lf_point& a, const lf_point& b, const lf_point& c, const lf_point& d)
{
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift
        + (std::fabs(cdxady) + std::fabs(adxcdy)) * blift + (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = tin_incircle_bound * permanent;
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return tin_incircle_exact(a, b, c, d);
}
