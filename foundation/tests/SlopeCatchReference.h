// Independent reference for slope staking tests: the catch point found by
// scanning out from the hinge and bisecting, not by the solver's formula.
#pragma once

#include <cmath>

// The catch point by scanning out from the hinge and bisecting, apart from
// the solver: in the cross-section plane (x out from the hinge on the
// staking side), the first x >= 0 where the ground line through the two
// shots meets the cut slope h + cut x or the fill slope h - fill x.
struct ReferenceCatch {
    bool found = false;
    double out = 0.0;
    double elevation = 0.0;
    int cut = 0;
};

// The first crossing going out from the hinge (h) of the ground profile
// `ground(x)` with the cut slope h + cut x or the fill slope h - fill x,
// scanned in steps of a millimetre up to `reach` and bisected.
template <typename Ground>
ReferenceCatch ScanForCatchOnGround(double h, double cut, double fill, Ground ground, double reach = 500.0)
{
    auto above_cut = [&](double x) { return ground(x) - (h + cut * x); };
    auto above_fill = [&](double x) { return ground(x) - (h - fill * x); };
    ReferenceCatch result;
    if (ground(0.0) == h) {
        result = { true, 0.0, h, 1 };
        return result;
    }
    const double step = 0.001;
    for (double x = 0.0; x < reach; x += step) {
        const double next = x + step;
        for (int which = 0; which < 2; ++which) {
            auto f = [&](double v) { return which == 0 ? above_cut(v) : above_fill(v); };
            if ((f(x) > 0.0) == (f(next) > 0.0))
                continue;
            double lo = x, hi = next;
            for (int i = 0; i < 100; ++i) {
                const double mid = 0.5 * (lo + hi);
                if ((f(mid) > 0.0) == (f(lo) > 0.0))
                    lo = mid;
                else
                    hi = mid;
            }
            const double out = 0.5 * (lo + hi);
            result = { true, out, which == 0 ? h + cut * out : h - fill * out, which == 0 ? 1 : 0 };
            return result;
        }
    }
    return result;
}

inline ReferenceCatch ScanForCatch(double h, double cut, double fill, double ax, double ay, double bx, double by)
{
    auto ground = [&](double x) {
        // Shots at one offset (within 0.01) are level ground through the
        // first.
        if (std::fabs(ax - bx) < 0.01)
            return ay;
        return ay + (by - ay) * (x - ax) / (bx - ax);
    };
    return ScanForCatchOnGround(h, cut, fill, ground);
}
