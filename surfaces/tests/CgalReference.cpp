/*
 * Gives the tests geometry worked out by CGAL to hold the engine's results against: Delaunay
 * triangles, heights between points, and volumes between two sets of faces. Triangles from the
 * engine's TIN and from CGAL both pass through cgal_canonical and cgal_sort, so two lists can be
 * compared element by element. Heights come from a locator that keeps one triangulation with z on
 * its vertices and, once a hinted query asks for it, a grid of starting faces. Volumes go from an
 * exact overlay of both sets' edges to pieces carrying height differences, which
 * reference_prism_sum adds up.
 */
#include "CgalReference.h"

#include "surfaces/engine/lf_surf.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kw_cgal_reference {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<double, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Tds>;

// Orders by x, then by y, with no tolerance: corners that differ in the last bit are different
// corners, so two lists agree only where both sides keep the input coordinates unchanged.
bool cgal_less(const cgal_xy& a, const cgal_xy& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); }

// The first corner that differs decides. Triangles must be canonical beforehand, or one triangle
// written from two starting corners would sort to two places.
void cgal_sort(std::vector<cgal_triangle>& triangles)
{
    std::sort(triangles.begin(), triangles.end(), [](const cgal_triangle& a, const cgal_triangle& b) {
        for (int i = 0; i < 3; ++i) {
            if (cgal_less(a[i], b[i]))
                return true;
            if (cgal_less(b[i], a[i]))
                return false;
        }
        // Equal triangles are not less than each other, which std::sort requires of its
        // comparison.
        return false;
    });
}

} // namespace kw_cgal_reference
using namespace kw_cgal_reference;

std::vector<cgal_triangle> tin_triangles(const surf* s)
{
    std::vector<cgal_triangle> out;
    // The neighbours of point i fill line[] from linex[i - 1] up to, not including, linex[i], and
    // each consecutive pair makes a triangle with point i: entries 10 to 13 give the pairs 10-11,
    // 11-12 and 12-13. The last is not paired with the first. Testing k + 1 rather than linex[i] -
    // 1 keeps an empty list from wrapping the unsigned index.
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k) {
            const lf_point& c = s->point[i];
            const lf_point& a = s->point[s->line[k]];
            const lf_point& b = s->point[s->line[k + 1]];
            out.push_back(cgal_canonical({ cgal_xy { c.x, c.y }, { a.x, a.y }, { b.x, b.y } }));
        }
    cgal_sort(out);
    return out;
}

// Turns the triangle counter-clockwise, then brings its smallest corner to the front. (1,0) (0,0)
// (0,1) has cross -1, so the last two corners swap to (1,0) (0,1) (0,0), and rotating by two gives
// (0,0) (1,0) (0,1).
cgal_triangle cgal_canonical(cgal_triangle t)
{
    const double cross = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
    if (cross < 0)
        std::swap(t[1], t[2]);
    int first = 0;
    for (int i = 1; i < 3; ++i)
        if (cgal_less(t[i], t[first]))
            first = i;
    // Rotated, not sorted: a rotation keeps the winding just set, a sort of the corners could
    // reverse it.
    std::rotate(t.begin(), t.begin() + first, t.end());
    return t;
}

// Points that coincide become one vertex, and points all on one line give no triangle. Where four
// or more points lie on one empty circle several triangulations are Delaunay, and the list holds
// the one CGAL settled on.
std::vector<cgal_triangle> cgal_delaunay(const std::vector<cgal_xy>& points)
{
    std::vector<Kernel::Point_2> input;
    input.reserve(points.size());
    for (const cgal_xy& p : points)
        input.emplace_back(p.x, p.y);
    Delaunay dt(input.begin(), input.end());
    std::vector<cgal_triangle> out;
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        cgal_triangle t;
        for (int i = 0; i < 3; ++i)
            t[i] = { f->vertex(i)->point().x(), f->vertex(i)->point().y() };
        out.push_back(cgal_canonical(t));
    }
    cgal_sort(out);
    return out;
}

size_t cgal_triangulate(const std::vector<cgal_xy>& points)
{
    std::vector<Kernel::Point_2> input;
    input.reserve(points.size());
    for (const cgal_xy& p : points)
        input.emplace_back(p.x, p.y);
    Delaunay dt(input.begin(), input.end());
    return dt.number_of_faces();
}

// What the locator owns. The hints are face handles into dt, so dt must not change once they are
// made; an empty hint vector means they are not made yet.
struct cgal_locator::impl {
    Delaunay dt;
    std::vector<Delaunay::Face_handle> hint;
    double x0 = 0, y0 = 0, cw = 1, ch = 1;
    int nx = 0, ny = 0;

    // Clamps to the border cells, so a query outside the grid still gets a valid index: with
    // origin 0, size 2.5 and 4 cells, -1 gives 0, 6 gives 2 and 50 gives 3. The comparison is made
    // on the double, before the cast, because a far value would not fit an int.
    int cell(double v, double origin, double size, int count) const
    {
        const double c = std::floor((v - origin) / size);
        return c < 0 ? 0 : c >= count ? count - 1 : static_cast<int>(c);
    }
    void make_hints()
    {
        double x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        x0 = y0 = HUGE_VAL;
        for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
            x0 = std::min(x0, v->point().x()), x1 = std::max(x1, v->point().x());
            y0 = std::min(y0, v->point().y()), y1 = std::max(y1, v->point().y());
        }
        const double cells = std::max<double>(1, dt.number_of_vertices() / 4.0);
        const double w = std::max(x1 - x0, 1e-300), h = std::max(y1 - y0, 1e-300);
        // Splits the cells between the axes so that they come out nearly square: 1600 vertices
        // over 200 x 100 ask for 400 cells, nx = sqrt(400 * 2) = 28 and ny = 400 / 28 = 14.
        nx = std::max(1, static_cast<int>(std::sqrt(cells * w / h)));
        ny = std::max(1, static_cast<int>(cells / nx));
        // Stretched by a hair so that the largest coordinate falls inside the last cell rather
        // than on its far border.
        cw = w / nx * (1 + 1e-12);
        ch = h / ny * (1 + 1e-12);
        hint.assign(size_t(nx) * ny, Delaunay::Face_handle());
        for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
            // Cells are stored row by row, and the first vertex met in a cell supplies its face.
            auto& slot = hint[size_t(cell(v->point().y(), y0, ch, ny)) * nx + cell(v->point().x(), x0, cw, nx)];
            if (slot == Delaunay::Face_handle())
                slot = v->face();
        }
        // Empty cells take a neighbour's face along their row.
        Delaunay::Face_handle last = dt.finite_faces_begin();
        // The last face carries over from the end of one row to the next, and cells ahead of the
        // first filled one take the first finite face. A hint only sets where the walk to the
        // query begins, so a distant one costs steps.
        for (auto& slot : hint) {
            if (slot == Delaunay::Face_handle())
                slot = last;
            last = slot;
        }
    }
};

cgal_locator::cgal_locator(const std::vector<std::array<double, 3>>& points)
    : m_impl(new impl)
{
    std::vector<std::pair<Kernel::Point_2, double>> input;
    for (const auto& p : points)
        input.emplace_back(Kernel::Point_2(p[0], p[1]), p[2]);
    // Inserting pairs stores each z as its vertex's info, which stays with the point however CGAL
    // orders the insertion. Points that share x and y leave one vertex with one of their z values.
    m_impl->dt.insert(input.begin(), input.end());
}

// Defined here because impl must be a complete type for delete to destroy the triangulation and
// the hints.
cgal_locator::~cgal_locator() { delete m_impl; }

bool cgal_locator::interpolate_hinted(double x, double y, double& z) const
{
    // Made on the first call and kept; the const method can do so because it writes through the
    // pointer.
    if (m_impl->hint.empty())
        m_impl->make_hints();
    const impl& m = *m_impl;
    const Delaunay::Face_handle start
        = m.hint[size_t(m.cell(y, m.y0, m.ch, m.ny)) * m.nx + m.cell(x, m.x0, m.cw, m.nx)];
    return interpolate_from(x, y, z, &start);
}

bool cgal_locator::interpolate(double x, double y, double& z) const { return interpolate_from(x, y, z, nullptr); }

// The start face travels as const void* so that the header needs no CGAL type; it must point to a
// Face_handle, and null lets CGAL choose the start. When the answer is false z is left as it was.
bool cgal_locator::interpolate_from(double x, double y, double& z, const void* start) const
{
    const Kernel::Point_2 q(x, y);
    Delaunay::Locate_type type;
    int li;
    auto f = start != nullptr ? m_impl->dt.locate(q, type, li, *static_cast<const Delaunay::Face_handle*>(start))
                              : m_impl->dt.locate(q, type, li);
    if (type == Delaunay::OUTSIDE_CONVEX_HULL || type == Delaunay::OUTSIDE_AFFINE_HULL)
        return false;
    // On a vertex the stored z is returned as it is, free of rounding from the weights.
    if (type == Delaunay::VERTEX) {
        z = f->vertex(li)->info();
        return true;
    }
    // An infinite face has a vertex without real coordinates, so no weights can be formed in it.
    // neighbor(i) lies opposite vertex i, which makes it the face on the inner side of the hull
    // edge.
    if (m_impl->dt.is_infinite(f)) {
        // On a hull edge: the finite neighbour across it.
        for (int i = 0; i < 3; ++i)
            if (m_impl->dt.is_infinite(f->vertex(i))) {
                f = f->neighbor(i);
                break;
            }
    }
    const auto& a = f->vertex(0)->point();
    const auto& b = f->vertex(1)->point();
    const auto& c = f->vertex(2)->point();
    // Twice the signed area; wa and wb divide doubled areas by it, so the factor and the winding
    // cancel. For a (0,0), b (4,0), c (0,4) and the query (1,1): area 16, wa 8/16, wb 4/16,
    // leaving 0.25 for c; heights 0, 4, 8 give z = 3.
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    const double wa = ((b.x() - x) * (c.y() - y) - (b.y() - y) * (c.x() - x)) / area;
    const double wb = ((c.x() - x) * (a.y() - y) - (c.y() - y) * (a.x() - x)) / area;
    z = wa * f->vertex(0)->info() + wb * f->vertex(1)->info() + (1.0 - wa - wb) * f->vertex(2)->info();
    return true;
}

// Faces stay in CGAL's own order, neither canonical nor sorted, which suits sums but not a
// comparison of lists.
std::vector<cgal_triangle_z> cgal_delaunay_z(const std::vector<std::array<double, 3>>& points)
{
    std::vector<std::pair<Kernel::Point_2, double>> input;
    input.reserve(points.size());
    for (const auto& p : points)
        input.emplace_back(Kernel::Point_2(p[0], p[1]), p[2]);
    Delaunay dt(input.begin(), input.end());
    std::vector<cgal_triangle_z> out;
    out.reserve(dt.number_of_faces());
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        cgal_triangle_z t;
        for (int i = 0; i < 3; ++i)
            t[i] = { f->vertex(i)->point().x(), f->vertex(i)->point().y(), f->vertex(i)->info() };
        out.push_back(t);
    }
    return out;
}

double reference_positive_part(double a, double b, double c, double area)
{
    double v[3] = { a, b, c };
    // Sorted descending so that the sign pattern alone picks the case; the integral does not
    // depend on which corner holds which value.
    std::sort(v, v + 3, [](double x, double y) { return x > y; });
    if (v[2] >= 0)
        return area * (v[0] + v[1] + v[2]) / 3;
    if (v[0] <= 0)
        return 0;
    // The part above zero is a smaller triangle at the top corner, cutting its two edges at v0 /
    // (v0 - v1) and v0 / (v0 - v2), with mean height v0 / 3. Area 6 with 2, -2, -2 gives 6 * 8 /
    // (3 * 4 * 4) = 1. Here v0 > 0 and v1 <= 0, so no divisor is zero.
    if (v[1] <= 0) // one vertex above
        return area * v[0] * v[0] * v[0] / (3 * (v[0] - v[1]) * (v[0] - v[2]));
    // two above: the whole less the part below, which is negative
    const double m = -v[2];
    // Area 6 with 2, 2, -2: the whole is 4, the part below is -1, so the result is 5.
    return area * (v[0] + v[1] + v[2]) / 3 + area * m * m * m / (3 * (v[0] - v[2]) * (v[1] - v[2]));
}

reference_volumes reference_prism_sum(const std::vector<cgal_triangle_z>& triangles)
{
    reference_volumes sum;
    for (const cgal_triangle_z& t : triangles) {
        const double area
            = std::fabs((t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1])) / 2;
        const double whole = area * (t[0][2] + t[1][2] + t[2][2]) / 3;
        const double positive = reference_positive_part(t[0][2], t[1][2], t[2][2], area);
        sum.positive += positive;
        // The negative volume is kept with its sign, so positive + negative is the net volume.
        sum.negative += whole - positive;
        if (t[0][2] != 0 || t[1][2] != 0 || t[2][2] != 0)
            sum.area += area;
    }
    return sum;
}

std::vector<std::array<double, 3>> cgal_points(const std::vector<lf_point>& points)
{
    std::vector<std::array<double, 3>> out;
    out.reserve(points.size());
    for (const lf_point& p : points)
        out.push_back({ p.x, p.y, p.z });
    return out;
}

namespace kw_cgal_overlay {

using ExactKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using OverlayVb = CGAL::Triangulation_vertex_base_2<ExactKernel>;
using OverlayFb = CGAL::Constrained_triangulation_face_base_2<ExactKernel>;
using OverlayTds = CGAL::Triangulation_data_structure_2<OverlayVb, OverlayFb>;
using OverlayCdt = CGAL::Constrained_Delaunay_triangulation_2<ExactKernel, OverlayTds, CGAL::Exact_intersections_tag>;

// The faces of one set filed in a bucket grid, to find the face a point
// lies in.
class face_finder {
public:
    // Files each face in every cell its bounding box touches, so a lookup needs one cell only. The
    // faces are held by reference and must outlive the finder. 200 faces give a 10 x 10 grid. An
    // empty set leaves the bounds reversed, and height then refuses every point.
    explicit face_finder(const std::vector<cgal_triangle_z>& faces)
        : m_faces(faces)
    {
        for (const cgal_triangle_z& f : faces)
            for (const auto& c : f) {
                m_x0 = std::min(m_x0, c[0]), m_x1 = std::max(m_x1, c[0]);
                m_y0 = std::min(m_y0, c[1]), m_y1 = std::max(m_y1, c[1]);
            }
        m_n = std::max(1, static_cast<int>(std::sqrt(double(faces.size()) / 2)));
        // The stretch keeps the largest coordinate in cell m_n - 1, needed because Cell does not
        // clamp; the tiny addend avoids a zero divisor when all corners share one x.
        m_w = (m_x1 - m_x0) / m_n * (1 + 1e-12) + 1e-300;
        m_h = (m_y1 - m_y0) / m_n * (1 + 1e-12) + 1e-300;
        m_cells.resize(size_t(m_n) * size_t(m_n));
        for (size_t i = 0; i < faces.size(); ++i) {
            const cgal_triangle_z& f = faces[i];
            const int cx0 = Cell(std::min({ f[0][0], f[1][0], f[2][0] }), m_x0, m_w);
            const int cx1 = Cell(std::max({ f[0][0], f[1][0], f[2][0] }), m_x0, m_w);
            const int cy0 = Cell(std::min({ f[0][1], f[1][1], f[2][1] }), m_y0, m_h);
            const int cy1 = Cell(std::max({ f[0][1], f[1][1], f[2][1] }), m_y0, m_h);
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx)
                    m_cells[size_t(cy) * size_t(m_n) + size_t(cx)].push_back(static_cast<uint32_t>(i));
        }
    }
    // The height at (x, y) of the face that holds it; false off the faces.
    bool height(double x, double y, const std::array<double, 2>* at, size_t count, double* z) const
    {
        // Must come before the lookup: past the bounds Cell would index outside m_cells.
        if (x < m_x0 || x > m_x1 || y < m_y0 || y > m_y1)
            return false;
        for (uint32_t i : m_cells[size_t(Cell(y, m_y0, m_h)) * size_t(m_n) + size_t(Cell(x, m_x0, m_w))]) {
            const cgal_triangle_z& f = m_faces[i];
            // Dividing by the doubled signed area makes all three weights non-negative inside the
            // face for either winding. On a shared edge the first face filed wins.
            const double d = Cross(f[0], f[1], f[2][0], f[2][1]);
            const double u = Cross(f[1], f[2], x, y) / d, v = Cross(f[2], f[0], x, y) / d, w = Cross(f[0], f[1], x, y) / d;
            if (d == 0 || u < 0 || v < 0 || w < 0)
                continue;
            // All the points take the plane of the face found at (x, y). A corner looked up by
            // itself sits on a face's border and could, by rounding, land in a neighbour or off
            // the faces.
            for (size_t k = 0; k < count; ++k) {
                const double x1 = at[k][0], y1 = at[k][1];
                const double a = Cross(f[1], f[2], x1, y1) / d, b = Cross(f[2], f[0], x1, y1) / d;
                z[k] = a * f[0][2] + b * f[1][2] + (1 - a - b) * f[2][2];
            }
            return true;
        }
        return false;
    }

private:
    static int Cell(double v, double origin, double size)
    {
        return static_cast<int>((v - origin) / size);
    }
    static double Cross(const std::array<double, 3>& a, const std::array<double, 3>& b, double x, double y)
    {
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    }
    const std::vector<cgal_triangle_z>& m_faces;
    double m_x0 = HUGE_VAL, m_x1 = -HUGE_VAL, m_y0 = HUGE_VAL, m_y1 = -HUGE_VAL, m_w = 1, m_h = 1;
    int m_n = 1;
    std::vector<std::vector<uint32_t>> m_cells;
};

} // namespace kw_cgal_overlay

reference_volumes cgal_overlay_volumes(
    const std::vector<cgal_triangle_z>& first, const std::vector<cgal_triangle_z>& second)
{
    using namespace kw_cgal_overlay;
    OverlayCdt cdt;
    for (const std::vector<cgal_triangle_z>* set : { &first, &second }) {
        // Each set's corners inserted at once, then its edges, each once.
        std::vector<ExactKernel::Point_2> corners;
        corners.reserve(set->size() * 3);
        for (const cgal_triangle_z& f : *set)
            for (const auto& c : f)
                corners.emplace_back(c[0], c[1]);
        cdt.insert(corners.begin(), corners.end());
        std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> edges;
        edges.reserve(set->size() * 3);
        for (const cgal_triangle_z& f : *set)
            for (int k = 0; k < 3; ++k) {
                std::pair<double, double> a { f[size_t(k)][0], f[size_t(k)][1] };
                std::pair<double, double> b { f[size_t((k + 1) % 3)][0], f[size_t((k + 1) % 3)][1] };
                // Neighbouring faces run along their shared edge in opposite directions; ordering
                // the ends makes both the same pair, which the sort then brings together for
                // unique to drop.
                if (b < a)
                    std::swap(a, b);
                edges.push_back({ a, b });
            }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (const auto& [a, b] : edges)
            cdt.insert_constraint(
                ExactKernel::Point_2(a.first, a.second), ExactKernel::Point_2(b.first, b.second));
    }
    // Heights are read from the original faces, since the overlay's vertices carry only x and y.
    const face_finder upper(first), lower(second);
    std::vector<cgal_triangle_z> pieces;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        std::array<std::array<double, 2>, 3> at;
        for (int k = 0; k < 3; ++k) {
            const ExactKernel::Point_2& p = f->vertex(k)->point();
            at[size_t(k)] = { CGAL::to_double(p.x()), CGAL::to_double(p.y()) };
        }
        // The centroid lies inside the piece, away from the edges where the choice of face would
        // be open.
        const double cx = (at[0][0] + at[1][0] + at[2][0]) / 3, cy = (at[0][1] + at[1][1] + at[2][1]) / 3;
        double za[3], zb[3];
        // Drops pieces outside either set, among them those that only fill the hull or a gap.
        if (!upper.height(cx, cy, at.data(), 3, za) || !lower.height(cx, cy, at.data(), 3, zb))
            continue;
        pieces.push_back({ { { at[0][0], at[0][1], za[0] - zb[0] }, { at[1][0], at[1][1], za[1] - zb[1] },
            { at[2][0], at[2][1], za[2] - zb[2] } } });
    }
    return reference_prism_sum(pieces);
}
