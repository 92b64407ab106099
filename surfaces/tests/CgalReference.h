// The tests' independent reference: CGAL's Delaunay triangulation of the
// same points, compiled in one translation unit of its own.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct cgal_xy {
    double x;
    double y;
};

// A triangle as its three vertices' coordinates, in a canonical order
// (rotated so the smallest (x, y) comes first, counter-clockwise).
using cgal_triangle = std::array<cgal_xy, 3>;

// Every finite triangle of the Delaunay triangulation of the points,
// canonical and sorted.
std::vector<cgal_triangle> cgal_delaunay(const std::vector<cgal_xy>& points);

// Builds the Delaunay triangulation alone (the benchmarks' baseline);
// answers its number of finite triangles.
std::size_t cgal_triangulate(const std::vector<cgal_xy>& points);

// Interpolates z linearly in the triangle containing each query (on an edge
// or vertex too); false outside the hull.
class cgal_locator {
public:
    cgal_locator(const std::vector<std::array<double, 3>>& points);
    ~cgal_locator();
    bool interpolate(double x, double y, double& z) const;
    // The same, each locate started from a face near the query: a bucket
    // grid of about four vertices a cell, each cell holding a face of one
    // of its vertices (made on the first call).
    bool interpolate_hinted(double x, double y, double& z) const;

private:
    bool interpolate_from(double x, double y, double& z, const void* start) const;
    struct impl;
    impl* m_impl;
};

cgal_triangle cgal_canonical(cgal_triangle t);

struct surf;
struct lf_point;
// The (x, y, z) of surface points, as the locator and cgal_delaunay_z take them.
std::vector<std::array<double, 3>> cgal_points(const std::vector<lf_point>& points);
// The triangles of a surface's TIN in the same canonical, sorted form.
std::vector<cgal_triangle> tin_triangles(const surf* s);

// A triangle with its vertices' elevations.
using cgal_triangle_z = std::array<std::array<double, 3>, 3>;
// Every finite triangle of the Delaunay triangulation of the points, with
// their z.
std::vector<cgal_triangle_z> cgal_delaunay_z(const std::vector<std::array<double, 3>>& points);

// The positive part of a linear function on a triangle of plan area `area`
// with vertex values a, b, c, by the closed formula (no splitting).
double reference_positive_part(double a, double b, double c, double area);
// The prism sums of the triangles (positive and negative volume, plan area
// of the triangles that have any volume), by the closed formula.
struct reference_volumes {
    double positive = 0;
    double negative = 0;
    double area = 0;
};
reference_volumes reference_prism_sum(const std::vector<cgal_triangle_z>& triangles);

// The volume between two sets of faces by CGAL's constrained Delaunay
// triangulation of both sets' face edges, their crossings inserted by exact
// constructions: every triangle of it lies in one face of each set or
// outside one, so the first's height less the second's is linear on it and
// is summed by the closed formula over the triangles inside both sets.
reference_volumes cgal_overlay_volumes(
    const std::vector<cgal_triangle_z>& first, const std::vector<cgal_triangle_z>& second);
