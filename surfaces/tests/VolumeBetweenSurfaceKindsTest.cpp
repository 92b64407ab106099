// The volume between two surfaces of different kinds: a TIN the program
// makes from surveyed points against faces a file stored, surfaces with a
// hole and a notch, faces whose edges nearly coincide, thin slivers, grid
// coordinates of a projection and a project in US survey feet, whole and
// inside a concave boundary that runs across both outlines, in both orders.
// The reference cuts the plane into vertical slabs at every corner and
// every crossing of two edges; inside a slab no edge crosses another, so
// the cells between neighbouring edges are trapezoids on which both
// surfaces are one plane each, and the difference is integrated exactly
// over each cell.
#include "SurfaceOperandFixture.h"
#include "surfaces/engine/surf_volume.h"
#include "surfaces/engine/tin_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kw_volume_between_surface_kinds_test {

using Tri = std::array<lf_point, 3>;

struct Sums {
    double cut = 0, fill = 0, area = 0;
};

double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The plane through a face: z = z0 + gx (x - x0) + gy (y - y0).
struct Plane {
    double x0, y0, z0, gx, gy;
    double At(double x, double y) const { return z0 + gx * (x - x0) + gy * (y - y0); }
};
Plane PlaneOf(const Tri& t)
{
    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
    const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
    const double d = Cross(ux, uy, vx, vy);
    return { t[0].x, t[0].y, t[0].z, (uz * vy - vz * uy) / d, (ux * vz - vx * uz) / d };
}
bool Holds(const Tri& t, double x, double y)
{
    const double d = Cross(t[1].x - t[0].x, t[1].y - t[0].y, t[2].x - t[0].x, t[2].y - t[0].y);
    const double a = Cross(t[1].x - x, t[1].y - y, t[2].x - x, t[2].y - y) / d;
    const double b = Cross(t[2].x - x, t[2].y - y, t[0].x - x, t[0].y - y) / d;
    return a >= 0 && b >= 0 && 1 - a - b >= 0;
}
bool InPolygon(const std::vector<lf_point>& p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < p[j].x + (y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y))
            in = !in;
    return in;
}

// The integral of max(0, d) over a convex polygon whose d is linear.
double Above(std::vector<std::array<double, 3>> p)
{
    std::vector<std::array<double, 3>> kept;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        if (a[2] >= 0)
            kept.push_back(a);
        if ((a[2] > 0 && b[2] < 0) || (a[2] < 0 && b[2] > 0)) {
            const double f = a[2] / (a[2] - b[2]);
            kept.push_back({ a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), 0 });
        }
    }
    double v = 0;
    for (size_t i = 1; i + 1 < kept.size(); ++i)
        v += Cross(kept[i][0] - kept[0][0], kept[i][1] - kept[0][1], kept[i + 1][0] - kept[0][0],
                 kept[i + 1][1] - kept[0][1])
            / 2 * (kept[0][2] + kept[i][2] + kept[i + 1][2]) / 3;
    return v;
}

// Cut (first above second), fill and plan area where both surfaces have a
// face and, with a boundary, inside it; every coordinate taken from (ox, oy)
// first so grid coordinates keep their digits.
Sums Reference(std::vector<Tri> first, std::vector<Tri> second, std::vector<lf_point> boundary, double ox = 0,
    double oy = 0)
{
    for (auto* faces : { &first, &second })
        for (Tri& t : *faces)
            for (lf_point& c : t)
                c.x -= ox, c.y -= oy;
    for (lf_point& c : boundary)
        c.x -= ox, c.y -= oy;
    struct Segment {
        double x0, y0, x1, y1;
        double At(double x) const { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); }
    };
    std::vector<Segment> all;
    auto add = [&all](const lf_point& a, const lf_point& b) {
        all.push_back(a.x <= b.x ? Segment { a.x, a.y, b.x, b.y } : Segment { b.x, b.y, a.x, a.y });
    };
    for (const auto* faces : { &first, &second })
        for (const Tri& t : *faces)
            for (int e = 0; e < 3; ++e)
                add(t[e], t[(e + 1) % 3]);
    for (size_t i = 0; i < boundary.size(); ++i)
        add(boundary[i], boundary[(i + 1) % boundary.size()]);
    std::vector<double> xs;
    for (const Segment& s : all)
        xs.insert(xs.end(), { s.x0, s.x1 });
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Segment &p = all[i], &q = all[j];
            if (p.x1 < q.x0 || q.x1 < p.x0)
                continue;
            const double rx = p.x1 - p.x0, ry = p.y1 - p.y0, sx = q.x1 - q.x0, sy = q.y1 - q.y0;
            const double d = Cross(rx, ry, sx, sy);
            if (d == 0)
                continue;
            const double t = Cross(q.x0 - p.x0, q.y0 - p.y0, sx, sy) / d;
            const double u = Cross(q.x0 - p.x0, q.y0 - p.y0, rx, ry) / d;
            if (t > 0 && t < 1 && u > 0 && u < 1)
                xs.push_back(p.x0 + t * rx);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Plane> upper, lower;
    for (const Tri& t : first)
        upper.push_back(PlaneOf(t));
    for (const Tri& t : second)
        lower.push_back(PlaneOf(t));
    auto locate = [](const std::vector<Tri>& faces, double x, double y) {
        for (size_t f = 0; f < faces.size(); ++f)
            if (Holds(faces[f], x, y))
                return static_cast<int>(f);
        return -1;
    };
    Sums sums;
    std::vector<const Segment*> across;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const double xa = xs[k], xb = xs[k + 1], xm = (xa + xb) / 2;
        across.clear();
        for (const Segment& s : all)
            if (s.x0 < s.x1 && s.x0 <= xa && s.x1 >= xb)
                across.push_back(&s);
        std::sort(across.begin(), across.end(),
            [xm](const Segment* a, const Segment* b) { return a->At(xm) < b->At(xm); });
        for (size_t i = 0; i + 1 < across.size(); ++i) {
            const Segment &lo = *across[i], &hi = *across[i + 1];
            const double ym = (lo.At(xm) + hi.At(xm)) / 2;
            if (!(hi.At(xm) > lo.At(xm)))
                continue;
            if (!boundary.empty() && !InPolygon(boundary, xm, ym))
                continue;
            const int a = locate(first, xm, ym), b = locate(second, xm, ym);
            if (a < 0 || b < 0)
                continue;
            std::vector<std::array<double, 3>> cell;
            for (auto [x, y] :
                { std::pair { xa, lo.At(xa) }, { xb, lo.At(xb) }, { xb, hi.At(xb) }, { xa, hi.At(xa) } })
                cell.push_back({ x, y, upper[size_t(a)].At(x, y) - lower[size_t(b)].At(x, y) });
            sums.area += ((xb - xa) * ((hi.At(xa) - lo.At(xa)) + (hi.At(xb) - lo.At(xb)))) / 2;
            sums.cut += Above(cell);
            for (auto& c : cell)
                c[2] = -c[2];
            sums.fill -= Above(cell);
        }
    }
    return sums;
}

// The Delaunay triangles of points in general position, found the slow,
// sure way: every triple whose circle holds no other point. With a side
// limit, triangles with a longer side are left out.
std::vector<Tri> Delaunay(const std::vector<lf_point>& p, double side = 0)
{
    std::vector<Tri> out;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const double ax = p[j].x - p[i].x, ay = p[j].y - p[i].y, bx = p[k].x - p[i].x,
                             by = p[k].y - p[i].y;
                const double o = Cross(ax, ay, bx, by);
                if (o == 0)
                    continue;
                bool empty = true;
                for (size_t m = 0; m < n && empty; ++m) {
                    if (m == i || m == j || m == k)
                        continue;
                    // The classic in-circle determinant, rows the three
                    // corners taken from the fourth point.
                    double row[3][3];
                    for (int r = 0; r < 3; ++r) {
                        const lf_point& q = p[r == 0 ? i : r == 1 ? j : k];
                        row[r][0] = q.x - p[m].x;
                        row[r][1] = q.y - p[m].y;
                        row[r][2] = row[r][0] * row[r][0] + row[r][1] * row[r][1];
                    }
                    const double det = row[0][0] * (row[1][1] * row[2][2] - row[1][2] * row[2][1])
                        - row[0][1] * (row[1][0] * row[2][2] - row[1][2] * row[2][0])
                        + row[0][2] * (row[1][0] * row[2][1] - row[1][1] * row[2][0]);
                    empty = (o > 0 ? det : -det) <= 0;
                }
                if (!empty)
                    continue;
                const Tri t = { p[i], p[j], p[k] };
                bool short_sides = true;
                for (int e = 0; e < 3 && side > 0; ++e)
                    short_sides = short_sides
                        && std::hypot(t[e].x - t[(e + 1) % 3].x, t[e].y - t[(e + 1) % 3].y) <= side;
                if (short_sides)
                    out.push_back(t);
            }
    return out;
}

double Ground(double x, double y)
{
    return 100 + 0.04 * x + 0.02 * y + 1.3 * std::sin(x / 11) * std::cos(y / 15)
        + 0.15 * std::sin(x * y / 40);
}

// Surveyed shots over [0, 80] x [0, 60]: a lattice of 10 m shaken by up to
// 3 m, the edges too, so the hull is ragged and the circles all differ.
std::vector<lf_point> Shots()
{
    std::mt19937_64 random(109);
    std::uniform_real_distribution<double> shake(-3, 3);
    std::vector<lf_point> out;
    for (int r = 0; r <= 6; ++r)
        for (int c = 0; c <= 8; ++c) {
            const double x = c * 10 + shake(random), y = r * 10 + shake(random);
            out.push_back({ x, y, Ground(x, y) });
        }
    return out;
}

// A design of 8 m cells from (15, 10), 10 x 5 of them, the diagonals
// alternating, with a hole of 2 x 2 cells inside and a notch at its edge.
std::vector<Tri> Design()
{
    auto z = [](double x, double y) { return 101.5 + 0.03 * x - 0.01 * y + (x > 50 && x < 75 ? 0.6 : 0.0); };
    auto at = [&z](int c, int r) {
        const double x = 15 + 8 * c, y = 10 + 8 * r;
        return lf_point { x, y, z(x, y) };
    };
    std::vector<Tri> out;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c) {
            if ((c >= 3 && c <= 4 && r >= 1 && r <= 2) || (c >= 8 && r >= 3))
                continue;
            if ((c + r) % 2 == 0) {
                out.push_back({ at(c, r), at(c + 1, r), at(c + 1, r + 1) });
                out.push_back({ at(c, r), at(c + 1, r + 1), at(c, r + 1) });
            } else {
                out.push_back({ at(c, r), at(c + 1, r), at(c, r + 1) });
                out.push_back({ at(c + 1, r), at(c + 1, r + 1), at(c, r + 1) });
            }
        }
    return out;
}

// A lattice of 10 m over [0, 80] x [0, 60] moved by `shift` in x and y,
// its diagonals one way or the other: two of them differ by less than a
// millimetre, so their edges nearly coincide.
std::vector<Tri> Grid(double shift, bool other, double lift)
{
    auto at = [&](int c, int r) {
        const double x = c * 10 + shift, y = r * 10 + shift;
        return lf_point { x, y, Ground(x, y) + lift + 0.2 * std::sin(x / 7 + y / 5) };
    };
    std::vector<Tri> out;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            if (!other) {
                out.push_back({ at(c, r), at(c + 1, r), at(c + 1, r + 1) });
                out.push_back({ at(c, r), at(c + 1, r + 1), at(c, r + 1) });
            } else {
                out.push_back({ at(c, r), at(c + 1, r), at(c, r + 1) });
                out.push_back({ at(c + 1, r), at(c + 1, r + 1), at(c, r + 1) });
            }
    return out;
}

// A kerb line: a strip 5 mm wide along y = 28 + x / 100, its faces slivers
// 4 m long.
std::vector<Tri> Slivers()
{
    std::vector<Tri> out;
    for (int i = 0; i < 20; ++i) {
        const double x0 = 4.0 * i, x1 = x0 + 4;
        auto low = [](double x) { return lf_point { x, 28 + x / 100, Ground(x, 28) + 0.15 * std::sin(x) }; };
        auto high = [](double x) {
            return lf_point { x, 28.005 + x / 100, Ground(x, 28) + 0.1 * std::cos(x / 3) };
        };
        const lf_point a = low(x0), b = low(x1), c = high(x1), d = high(x0);
        out.push_back({ a, b, c });
        out.push_back({ a, c, d });
    }
    return out;
}

// Concave, partly outside both surfaces, crossing both outlines; one vertex
// lies on an edge of the design (x = 39 runs along its cells' sides) and
// the next runs along that edge.
std::vector<lf_point> Boundary()
{
    return { { -10, 5, 0 }, { 39, 14, 0 }, { 39, 30, 0 }, { 71, 25, 0 }, { 110, 41, 0 }, { 60, 75, 0 },
        { 45, 44.5, 0 }, { 5, 70, 0 } };
}

std::vector<Tri> Moved(std::vector<Tri> faces, double dx, double dy, double scale = 1)
{
    for (Tri& t : faces)
        for (lf_point& c : t)
            c = { c.x * scale + dx, c.y * scale + dy, c.z * scale };
    return faces;
}
std::vector<lf_point> Moved(std::vector<lf_point> points, double dx, double dy, double scale = 1)
{
    for (lf_point& c : points)
        c = { c.x * scale + dx, c.y * scale + dy, c.z * scale };
    return points;
}

class VolumeBetweenSurfaceKindsTest : public SurfaceOperandFixture {
protected:
    // A surface of stored faces, registered as a file's surface is.
    static void AddStored(const std::string& name, const std::vector<Tri>& faces)
    {
        std::vector<lf_point> points;
        std::map<std::pair<double, double>, bool> seen;
        std::vector<lf_face> stored;
        for (const Tri& t : faces) {
            stored.push_back({ { t[0], t[1], t[2] }, false });
            for (const lf_point& c : t)
                if (!seen[{ c.x, c.y }]) {
                    seen[{ c.x, c.y }] = true;
                    points.push_back(c);
                }
        }
        AddBuilt(name.c_str(), points, [&] {
            lf_face_report report;
            ASSERT_EQ(tin_build_faces(stored.data(), stored.size(), &report), 0) << name;
            EXPECT_EQ(report.kept, faces.size()) << name;
        });
    }
    struct Answer {
        int ok = 0;
        double cut = 0, fill = 0, net = 0, thickness = 0, area = 0;
    };
    static Answer Volume(
        const std::string& first, const std::string& second, const std::vector<lf_point>& boundary)
    {
        Answer a;
        if (boundary.empty()) {
            a.ok = lf_volume_surfaces(
                first.c_str(), second.c_str(), 0, &a.cut, &a.fill, &a.net, &a.thickness, &a.area);
            return a;
        }
        lf_volume_area_begin(first.c_str(), second.c_str(), 0);
        for (const lf_point& c : boundary)
            lf_volume_area_add(c.y, c.x, 0);
        a.ok = lf_volume_area_compute(&a.cut, &a.fill, &a.net, &a.thickness, &a.area);
        lf_volume_area_end();
        return a;
    }
    // Both orders, whole and inside the boundary, against the reference.
    static void Expect(const std::string& first, const std::vector<Tri>& a, const std::string& second,
        const std::vector<Tri>& b, const std::vector<lf_point>& boundary, double ox, double oy)
    {
        for (bool inside : { false, true }) {
            const std::vector<lf_point> area = inside ? boundary : std::vector<lf_point>();
            const Sums exact = Reference(a, b, area, ox, oy);
            ASSERT_GT(exact.area, 0);
            const double scale = exact.cut - exact.fill;
            for (bool swapped : { false, true }) {
                SCOPED_TRACE(std::string(swapped ? second + " - " + first : first + " - " + second)
                    + (inside ? ", inside the boundary" : ""));
                const Answer v = swapped ? Volume(second, first, area) : Volume(first, second, area);
                ASSERT_EQ(v.ok, 1) << vol_failure();
                const double cut = swapped ? -exact.fill : exact.cut,
                             fill = swapped ? -exact.cut : exact.fill;
                EXPECT_NEAR(v.cut, cut, 1e-9 * scale);
                EXPECT_NEAR(v.fill, fill, 1e-9 * scale);
                EXPECT_NEAR(v.net, cut + fill, 1e-9 * scale);
                EXPECT_NEAR(v.area, exact.area, 1e-9 * exact.area);
                EXPECT_NEAR(v.thickness, (cut + fill) / exact.area, 1e-9 * scale / exact.area);
            }
        }
    }
};

} // namespace kw_volume_between_surface_kinds_test
using namespace kw_volume_between_surface_kinds_test;

// A survey the program triangulates from its shots against designs of
// stored faces (a hole, a notch, near-coincident edges, slivers), here and
// at grid coordinates of E 500,000 N 5,000,000.
TEST_F(VolumeBetweenSurfaceKindsTest, ASurveyFromPointsAgainstStoredFacesIsTheOverlayOfBoth)
{
    struct Place {
        const char* what;
        double ox, oy;
    };
    for (const Place& place : { Place { "local", 0, 0 }, Place { "grid", 500000, 5000000 } }) {
        SCOPED_TRACE(place.what);
        const std::string tag = place.what;
        const std::vector<lf_point> shots = Moved(Shots(), place.ox, place.oy);
        AddSurface(("SURVEY" + tag).c_str(), shots);
        const std::vector<Tri> survey = Delaunay(shots);
        const std::vector<Tri> design = Moved(Design(), place.ox, place.oy);
        const std::vector<Tri> slivers = Moved(Slivers(), place.ox, place.oy);
        const std::vector<Tri> grid = Moved(Grid(0, false, 0), place.ox, place.oy);
        const std::vector<Tri> near = Moved(Grid(4e-4, true, 0.3), place.ox, place.oy);
        AddStored("DESIGN" + tag, design);
        AddStored("KERB" + tag, slivers);
        AddStored("GRID" + tag, grid);
        AddStored("NEAR" + tag, near);
        const std::vector<lf_point> boundary = Moved(Boundary(), place.ox, place.oy);
        Expect("SURVEY" + tag, survey, "DESIGN" + tag, design, boundary, place.ox, place.oy);
        Expect("SURVEY" + tag, survey, "KERB" + tag, slivers, boundary, place.ox, place.oy);
        Expect("GRID" + tag, grid, "NEAR" + tag, near, boundary, place.ox, place.oy);
        Expect("NEAR" + tag, near, "DESIGN" + tag, design, boundary, place.ox, place.oy);
    }
}

// With "Limit TIN Side" on, the survey loses its triangles with a longer
// side, hull and inside alike; the stored design keeps every face.
TEST_F(VolumeBetweenSurfaceKindsTest, TheSideLimitTrimsTheSurveyNotTheStoredDesign)
{
    lf_set_max_tin_side(12.5);
    const std::vector<lf_point> shots = Shots();
    AddSurface("SURVEY", shots);
    AddStored("DESIGN", Design());
    const std::vector<Tri> survey = Delaunay(shots, 12.5);
    ASSERT_LT(survey.size(), Delaunay(shots).size());
    Expect("SURVEY", survey, "DESIGN", Design(), Boundary(), 0, 0);
}

// A project in US survey feet at State Plane size: every length is feet,
// the volumes cubic feet (a yard is 27 of them) and the area square feet.
TEST_F(VolumeBetweenSurfaceKindsTest, AProjectInFeetAnswersCubicFeet)
{
    const double feet = 3937.0 / 1200.0, ox = 2000000, oy = 13000000;
    const std::vector<lf_point> shots = Moved(Shots(), ox, oy, feet);
    AddSurface("SURVEY", shots);
    const std::vector<Tri> design = Moved(Design(), ox, oy, feet);
    AddStored("DESIGN", design);
    const std::vector<lf_point> boundary = Moved(Boundary(), ox, oy, feet);
    Expect("SURVEY", Delaunay(shots), "DESIGN", design, boundary, ox, oy);
    // The same ground in metres, converted: a cubic yard is 27 cubic feet.
    const Sums metres = Reference(Delaunay(Shots()), Design(), Boundary());
    const Answer v = Volume("SURVEY", "DESIGN", boundary);
    ASSERT_EQ(v.ok, 1) << vol_failure();
    const double cubic = feet * feet * feet;
    EXPECT_NEAR(v.cut / 27, metres.cut * cubic / 27, 1e-9 * metres.cut * cubic);
    EXPECT_NEAR(v.area, metres.area * feet * feet, 1e-9 * metres.area * feet * feet);
}

// Against a datum the same holds at grid coordinates: the kerb's slivers
// cross the level, whole and inside the boundary.
TEST_F(VolumeBetweenSurfaceKindsTest, SliversAtGridCoordinatesAgainstADatumKeepTheirDigits)
{
    const double ox = 500000, oy = 5000000, datum = 101.2, far = 1e4;
    const std::vector<Tri> kerb = Moved(Slivers(), ox, oy);
    AddStored("KERB", kerb);
    const std::vector<Tri> level
        = { Tri { lf_point { ox - far, oy - far, datum }, lf_point { ox + far, oy - far, datum },
                lf_point { ox + far, oy + far, datum } },
              Tri { lf_point { ox - far, oy - far, datum }, lf_point { ox + far, oy + far, datum },
                  lf_point { ox - far, oy + far, datum } } };
    const std::vector<lf_point> boundary = Moved(Boundary(), ox, oy);
    for (bool inside : { false, true }) {
        SCOPED_TRACE(inside ? "inside the boundary" : "whole");
        const Sums exact = Reference(kerb, level, inside ? boundary : std::vector<lf_point>(), ox, oy);
        ASSERT_GT(exact.cut, 0);
        ASSERT_LT(exact.fill, 0);
        Answer v;
        if (!inside) {
            v.ok = lf_volume_surfaces("KERB", "", datum, &v.cut, &v.fill, &v.net, &v.thickness, &v.area);
        } else {
            lf_volume_area_begin("KERB", "", datum);
            for (const lf_point& c : boundary)
                lf_volume_area_add(c.y, c.x, 0);
            v.ok = lf_volume_area_compute(&v.cut, &v.fill, &v.net, &v.thickness, &v.area);
            lf_volume_area_end();
        }
        ASSERT_EQ(v.ok, 1) << vol_failure();
        const double scale = exact.cut - exact.fill;
        EXPECT_NEAR(v.cut, exact.cut, 1e-9 * scale);
        EXPECT_NEAR(v.fill, exact.fill, 1e-9 * scale);
        EXPECT_NEAR(v.area, exact.area, 1e-9 * exact.area);
    }
}
