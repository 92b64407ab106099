// Independent reference for the clothoid tests: the point of a clothoid by
// numerical integration of the Fresnel integrals, not by the series the
// library uses. The tangent turns by u^2 / (2 R Ls) radians at distance u
// from the start (R the radius reached at distance Ls).
#pragma once

#include <cmath>
#include <numbers>

struct ClothoidLocal {
    double along; // along the initial tangent
    double across; // across it, toward the side the curve turns to
};

// Simpson's rule over 2000 panels: exact to about 1e-12 for the lengths and
// angles of the tests.
inline ClothoidLocal ClothoidByIntegration(double distance, double radius, double spiral_length)
{
    const int panels = 2000;
    const double h = distance / panels;
    double sum_cos = 0.0;
    double sum_sin = 0.0;
    for (int i = 0; i <= panels; ++i) {
        double u = i * h;
        double angle = u * u / (2.0 * radius * spiral_length);
        double weight = (i == 0 || i == panels) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sum_cos += weight * std::cos(angle);
        sum_sin += weight * std::sin(angle);
    }
    return { sum_cos * h / 3.0, sum_sin * h / 3.0 };
}

// Tangent angle in radians at distance u along the clothoid.
inline double ClothoidTangentAngle(double distance, double radius, double spiral_length)
{
    return distance * distance / (2.0 * radius * spiral_length);
}

// A symmetric spiral-curve-spiral built independently of the library: the
// key points from the integrated clothoid and the classical shift and
// tangent-length formulas. The TS lies at the origin and the back tangent
// runs north; `turn` +1 turns right, -1 left (the mirror image).
struct ReferenceScs {
    double radius;
    double spiral_length;
    double deflection; // radians
    int turn;
    // Key points as (east, north).
    double ts[2], sc[2], centre[2], cs[2], st[2], pi[2];

    // The point at `distance` from the TS on the entry spiral, `offset` to
    // the right of the direction of travel.
    void EntryPoint(double distance, double offset, double* east, double* north) const
    {
        ClothoidLocal p = ClothoidByIntegration(distance, radius, spiral_length);
        double angle = ClothoidTangentAngle(distance, radius, spiral_length);
        // Right-turn frame: travel north, the curve bends east.
        double o = turn * offset;
        *east = turn * (p.across + o * std::cos(angle));
        *north = p.along - o * std::sin(angle);
    }

    // The point at `distance` from the CS on the exit spiral, `offset` to the
    // right of the direction of travel.
    void ExitPoint(double distance, double offset, double* east, double* north) const
    {
        double back = spiral_length - distance; // from the ST backwards
        ClothoidLocal p = ClothoidByIntegration(back, radius, spiral_length);
        double angle = ClothoidTangentAngle(back, radius, spiral_length);
        double o = turn * offset;
        // Right-turn frame: the ST's tangent has the azimuth `deflection`;
        // seen backwards from the ST the curve lies to the left.
        double backward = deflection + std::numbers::pi;
        double left_of_backward = deflection + std::numbers::pi / 2.0;
        double tangent = deflection - angle;
        double e = rst[0] + p.along * std::sin(backward) + p.across * std::sin(left_of_backward)
            + o * std::sin(tangent + std::numbers::pi / 2.0);
        double n = rst[1] + p.along * std::cos(backward) + p.across * std::cos(left_of_backward)
            + o * std::cos(tangent + std::numbers::pi / 2.0);
        *east = turn * e;
        *north = n;
    }

    double rst[2]; // the ST in the right-turn frame
};

inline ReferenceScs MakeReferenceScs(double radius, double spiral_length, double deflection_degrees, int turn)
{
    ReferenceScs f {};
    f.radius = radius;
    f.spiral_length = spiral_length;
    f.deflection = deflection_degrees * std::numbers::pi / 180.0;
    f.turn = turn;
    const double theta = spiral_length / (2.0 * radius);
    ClothoidLocal end = ClothoidByIntegration(spiral_length, radius, spiral_length);
    // Right-turn frame first.
    double sc[2] = { end.across, end.along };
    double centre[2] = { sc[0] + radius * std::cos(theta), sc[1] - radius * std::sin(theta) };
    double arc_angle = f.deflection - 2.0 * theta;
    double radial = theta - std::numbers::pi / 2.0 + arc_angle; // azimuth centre -> CS
    double cs[2] = { centre[0] + radius * std::sin(radial), centre[1] + radius * std::cos(radial) };
    double shift = end.across - radius * (1.0 - std::cos(theta));
    double k = end.along - radius * std::sin(theta);
    double tangent_length = (radius + shift) * std::tan(f.deflection / 2.0) + k;
    double pi[2] = { 0.0, tangent_length };
    double st[2] = { pi[0] + tangent_length * std::sin(f.deflection),
        pi[1] + tangent_length * std::cos(f.deflection) };
    f.rst[0] = st[0];
    f.rst[1] = st[1];
    auto put = [turn](double* to, const double* from) {
        to[0] = turn * from[0];
        to[1] = from[1];
    };
    f.ts[0] = 0.0;
    f.ts[1] = 0.0;
    put(f.sc, sc);
    put(f.centre, centre);
    put(f.cs, cs);
    put(f.st, st);
    put(f.pi, pi);
    return f;
}
