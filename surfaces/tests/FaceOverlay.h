// The tests' own reference for the volume between two sets of faces: their
// exact overlay. Each pair of overlapping faces meets in a convex polygon,
// on which the difference of their planes is linear; the polygon is split
// where the difference is zero and each part integrated by its area and
// centroid. Optionally only the part inside a boundary (any simple polygon)
// counts.
#pragma once

#include "FaceCorners.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace face_overlay {

// The plane of a face as z = p + q (x - x0) + r (y - y0).
struct Plane {
    double x0 = 0, y0 = 0, p = 0, q = 0, r = 0;
    Plane() = default;
    explicit Plane(const Face& f)
    {
        const double d = Cross(f[0], f[1], f[2]);
        q = ((f[1].z - f[0].z) * (f[2].y - f[0].y) - (f[2].z - f[0].z) * (f[1].y - f[0].y)) / d;
        r = ((f[2].z - f[0].z) * (f[1].x - f[0].x) - (f[1].z - f[0].z) * (f[2].x - f[0].x)) / d;
        x0 = f[0].x, y0 = f[0].y, p = f[0].z;
    }
    double At(double x, double y) const { return p + q * (x - x0) + r * (y - y0); }
    // This plane less another.
    Plane Minus(const Plane& o) const
    {
        Plane d = *this;
        d.p -= o.At(x0, y0);
        d.q -= o.q;
        d.r -= o.r;
        return d;
    }
};

using Polygon = std::vector<Corner>;

// The part of a polygon where side(corner) >= 0, side linear.
template <class Side> Polygon ClipHalf(const Polygon& in, Side side)
{
    Polygon out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Corner& s = in[i];
        const Corner& e = in[(i + 1) % in.size()];
        const double ds = side(s), de = side(e);
        if (ds >= 0)
            out.push_back(s);
        if ((ds >= 0) != (de >= 0)) {
            const double t = ds / (ds - de);
            out.push_back({ s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), 0 });
        }
    }
    return out;
}

// The part of a polygon to the left of the directed line s-e.
inline Polygon ClipLeftOf(const Polygon& in, const Corner& s, const Corner& e)
{
    return ClipHalf(in, [&](const Corner& c) { return (e.x - s.x) * (c.y - s.y) - (e.y - s.y) * (c.x - s.x); });
}

// Signed area and the integral of the plane over a polygon, by its area and
// centroid (taken from its first corner).
inline void Integrate(const Polygon& poly, const Plane& plane, double& area, double& integral)
{
    area = integral = 0;
    if (poly.size() < 3)
        return;
    const Corner& o = poly[0];
    double cx = 0, cy = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Corner& a = poly[i];
        const Corner& b = poly[(i + 1) % poly.size()];
        const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
        const double w = ax * by - bx * ay;
        area += w;
        cx += (ax + bx) * w;
        cy += (ay + by) * w;
    }
    if (area == 0)
        return;
    cx /= 3 * area;
    cy /= 3 * area;
    area /= 2;
    integral = area * plane.At(o.x + cx, o.y + cy);
}

struct Overlay {
    double positive = 0, negative = 0, area = 0;
};

// The first set's heights less the second's over their overlay, inside
// `boundary` when it is not empty. Every pair of faces is tried.
inline Overlay ExactOverlay(const std::vector<Face>& first, const std::vector<Face>& second, Polygon boundary = {})
{
    double twice = 0;
    for (size_t i = 0; i < boundary.size(); ++i)
        twice += boundary[i].x * boundary[(i + 1) % boundary.size()].y
            - boundary[(i + 1) % boundary.size()].x * boundary[i].y;
    if (twice < 0)
        std::reverse(boundary.begin(), boundary.end());
    struct Box {
        double x0, y0, x1, y1;
    };
    auto box = [](const Face& f) {
        return Box { std::min({ f[0].x, f[1].x, f[2].x }), std::min({ f[0].y, f[1].y, f[2].y }),
            std::max({ f[0].x, f[1].x, f[2].x }), std::max({ f[0].y, f[1].y, f[2].y }) };
    };
    std::vector<Face> lower = second;
    std::vector<Box> lower_box;
    for (Face& b : lower) {
        if (Cross(b[0], b[1], b[2]) < 0)
            std::swap(b[1], b[2]);
        lower_box.push_back(box(b));
    }
    Overlay result;
    for (Face a : first) {
        if (Cross(a[0], a[1], a[2]) == 0)
            continue;
        if (Cross(a[0], a[1], a[2]) < 0)
            std::swap(a[1], a[2]);
        const Box ab = box(a);
        const Plane pa(a);
        for (size_t j = 0; j < lower.size(); ++j) {
            const Face& b = lower[j];
            const Box& bb = lower_box[j];
            if (bb.x1 < ab.x0 || bb.x0 > ab.x1 || bb.y1 < ab.y0 || bb.y0 > ab.y1 || Cross(b[0], b[1], b[2]) == 0)
                continue;
            Polygon piece(a.begin(), a.end());
            for (int k = 0; k < 3 && piece.size() >= 3; ++k)
                piece = ClipLeftOf(piece, b[size_t(k)], b[size_t((k + 1) % 3)]);
            if (piece.size() < 3)
                continue;
            const Plane difference = pa.Minus(Plane(b));
            double area, integral;
            // Two faces that only touch meet in no area, and such a piece
            // would cut nothing off the boundary.
            Integrate(piece, difference, area, integral);
            if (!(area > 1e-12 * std::fabs(Cross(a[0], a[1], a[2]))))
                continue;
            if (!boundary.empty()) {
                Polygon inside = boundary;
                for (size_t k = 0; k < piece.size() && inside.size() >= 3; ++k)
                    inside = ClipLeftOf(inside, piece[k], piece[(k + 1) % piece.size()]);
                piece = inside;
            }
            Integrate(piece, difference, area, integral);
            result.area += area;
            const auto side = [&](const Corner& c) { return difference.At(c.x, c.y); };
            Integrate(ClipHalf(piece, side), difference, area, integral);
            result.positive += integral;
            Integrate(ClipHalf(piece, [&](const Corner& c) { return -side(c); }), difference, area, integral);
            result.negative += integral;
        }
    }
    return result;
}

} // namespace face_overlay
