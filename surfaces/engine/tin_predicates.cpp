/*
 * Gives the signs of the orientation and in-circle determinants when the rounded tests in the
 * header cannot settle them. Coordinate differences become sums of doubles that keep their
 * rounding errors, and products and additions of such sums carry those errors along until
 * pred_sign reads the largest part. This relies on strict IEEE arithmetic, without value-changing
 * floating-point optimisation, and on intermediate values that neither overflow nor underflow.
 */
#include "surfaces/engine/tin_predicates.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A number held exactly as a sum of doubles of increasing magnitude that do
// not overlap; its sign is that of its largest non-zero part.
using exact_sum = std::vector<double>;

void pred_two_sum(double a, double b, double& sum, double& error)
{
    // Recovers the part of a and b that rounding removed, so sum + error equals a + b exactly
    // whichever is larger. Simplifying these lines algebraically would turn error into 0.
    sum = a + b;
    const double bv = sum - a;
    const double av = sum - bv;
    error = (a - av) + (b - bv);
}

void pred_two_product(double a, double b, double& product, double& error)
{
    product = a * b;
    error = std::fma(a, b, -product);
}

exact_sum pred_add(const exact_sum& e, const exact_sum& f)
{
    // Adds f's parts one after another into e; each addition keeps the
    // parts non-overlapping and increasing.
    exact_sum h = e;
    // Carries b upwards through the parts from the smallest: each rounding error is final and
    // stays behind, while the rounded sum moves on. Zeros are dropped, so a total of zero becomes
    // an empty sum.
    for (double b : f) {
        exact_sum next;
        next.reserve(h.size() + 1);
        double q = b;
        for (double part : h) {
            double sum, error;
            pred_two_sum(q, part, sum, error);
            if (error != 0.0)
                next.push_back(error);
            q = sum;
        }
        if (q != 0.0)
            next.push_back(q);
        h.swap(next);
    }
    return h;
}

exact_sum pred_negate(exact_sum e)
{
    for (double& part : e)
        part = -part;
    return e;
}

exact_sum pred_scale(const exact_sum& e, double b)
{
    exact_sum h;
    for (double part : e) {
        double product, error;
        pred_two_product(part, b, product, error);
        h = pred_add(h, exact_sum { error, product });
    }
    return h;
}

exact_sum pred_multiply(const exact_sum& e, const exact_sum& f)
{
    exact_sum h;
    for (double part : f)
        h = pred_add(h, pred_scale(e, part));
    return h;
}

exact_sum pred_difference(double a, double b)
{
    double sum, error;
    pred_two_sum(a, -b, sum, error);
    exact_sum h;
    if (error != 0.0)
        h.push_back(error);
    if (sum != 0.0)
        h.push_back(sum);
    return h;
}

int pred_sign(const exact_sum& e)
{
    for (auto it = e.rbegin(); it != e.rend(); ++it)
        if (*it != 0.0)
            return *it > 0.0 ? 1 : -1;
    return 0;
}

int pred_sign_of(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

} // namespace

int tin_orient_exact(const lf_point& a, const lf_point& b, const lf_point& c)
{
    // Infinite or NaN values cannot be expanded, so the rounded determinant decides: an infinity
    // keeps its sign and NaN gives 0.
    const double det = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
    if (!std::isfinite(det))
        return pred_sign_of(det);
    const exact_sum l = pred_multiply(pred_difference(a.x, c.x), pred_difference(b.y, c.y));
    const exact_sum r = pred_multiply(pred_difference(a.y, c.y), pred_difference(b.x, c.x));
    return pred_sign(pred_add(l, pred_negate(r)));
}

int tin_incircle_exact(const lf_point& a, const lf_point& b, const lf_point& c, const lf_point& d)
{
    for (const lf_point* p : { &a, &b, &c, &d })
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return 0;
    // Taking d as the origin leaves a 3 by 3 determinant, expanded below along the squared
    // lengths. With a (1,0), b (0,1), c (-1,0) and d (0,0), la, lb and lc are 1 and m1, m2, m3 are
    // 1, 0, 1, so the total is 2: inside.
    const exact_sum ex = pred_difference(a.x, d.x), ey = pred_difference(a.y, d.y);
    const exact_sum fx = pred_difference(b.x, d.x), fy = pred_difference(b.y, d.y);
    const exact_sum gx = pred_difference(c.x, d.x), gy = pred_difference(c.y, d.y);
    const exact_sum la = pred_add(pred_multiply(ex, ex), pred_multiply(ey, ey));
    const exact_sum lb = pred_add(pred_multiply(fx, fx), pred_multiply(fy, fy));
    const exact_sum lc = pred_add(pred_multiply(gx, gx), pred_multiply(gy, gy));
    const exact_sum m1 = pred_add(pred_multiply(fx, gy), pred_negate(pred_multiply(gx, fy)));
    const exact_sum m2 = pred_add(pred_multiply(gx, ey), pred_negate(pred_multiply(ex, gy)));
    const exact_sum m3 = pred_add(pred_multiply(ex, fy), pred_negate(pred_multiply(fx, ey)));
    const exact_sum total = pred_add(pred_add(pred_multiply(la, m1), pred_multiply(lb, m2)), pred_multiply(lc, m3));
    return pred_sign(total);
}
