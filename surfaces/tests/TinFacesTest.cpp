// A TIN built from stored faces: the faces a file gives are its triangles,
// whether or not they are the Delaunay triangulation's, with no point
// added; faces that cannot be kept (a corner that is no point, no area, an
// overlap) are counted and left out, and the hull's other triangles are
// hidden from the surface.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_faces.h"
#include "surfaces/engine/tin_predicates.h"

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace kw_tin_faces_test {

// The plane through three points, as z = p + q x + r y.
struct Plane {
    double p, q, r;
    Plane(const lf_point& a, const lf_point& b, const lf_point& c)
    {
        const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        q = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / d;
        r = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / d;
        p = a.z - q * a.x - r * a.y;
    }
    double At(double x, double y) const { return p + q * x + r * y; }
};

class TinFacesTest : public SurfaceEngineFixture {
protected:
    static lf_face Face(const lf_point& a, const lf_point& b, const lf_point& c, bool hidden = false)
    {
        return lf_face { { a, b, c }, hidden };
    }
    // The shown triangles as sorted corner triples of plan positions.
    static std::set<std::array<std::pair<double, double>, 3>> Shown()
    {
        std::set<std::array<std::pair<double, double>, 3>> shown;
        uint32_t t = 0;
        for (uint32_t i = 1; i < csrf->np; ++i)
            for (uint32_t k = csrf->linex[i - 1] + 1; k < csrf->linex[i]; ++k, ++t) {
                if ((csrf->own[t].flag & 1u) != 0)
                    continue;
                std::array<std::pair<double, double>, 3> c;
                const uint32_t v[3] = { i, csrf->line[k - 1], csrf->line[k] };
                for (int j = 0; j < 3; ++j)
                    c[size_t(j)] = { csrf->point[v[j]].x, csrf->point[v[j]].y };
                std::sort(c.begin(), c.end());
                shown.insert(c);
            }
        return shown;
    }
    static std::array<std::pair<double, double>, 3> Key(const lf_face& f)
    {
        std::array<std::pair<double, double>, 3> c;
        for (int j = 0; j < 3; ++j)
            c[size_t(j)] = { f.corner[j].x, f.corner[j].y };
        std::sort(c.begin(), c.end());
        return c;
    }
    // Every triangle counter-clockwise and no directed edge twice.
    static void ExpectValidTriangulation()
    {
        std::set<std::pair<uint32_t, uint32_t>> directed;
        for (uint32_t i = 1; i < csrf->np; ++i)
            for (uint32_t k = csrf->linex[i - 1] + 1; k < csrf->linex[i]; ++k) {
                const uint32_t a = csrf->line[k - 1], b = csrf->line[k];
                EXPECT_GT(tin_orient(csrf->point[i], csrf->point[a], csrf->point[b]), 0);
                for (auto e : { std::pair { i, a }, std::pair { a, b }, std::pair { b, i } })
                    EXPECT_TRUE(directed.insert(e).second);
            }
    }
};

} // namespace kw_tin_faces_test
using namespace kw_tin_faces_test;

TEST_F(TinFacesTest, TheFacesAreTheTrianglesAndTheRestIsHidden)
{
    // A ring of faces round a square hole, from a lattice whose diagonals
    // run against the Delaunay choice (every square's points are
    // co-circular, the stored diagonal the other one), plus one face that
    // overlaps a kept one, one without area, one naming no point and one
    // the file hides.
    std::vector<lf_point> points;
    auto at = [](int c, int r) { return lf_point { double(c), double(r), double(c * r % 7) }; };
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 4; ++c)
            points.push_back(at(c, r));
    UsePoints(points);
    std::vector<lf_face> faces;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (r >= 1 && r <= 2 && c >= 1 && c <= 2)
                continue; // the hole
            faces.push_back(Face(at(c, r), at(c + 1, r), at(c, r + 1)));
            faces.push_back(Face(at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)));
        }
    const size_t ring = faces.size();
    faces.push_back(Face(at(0, 0), at(1, 1), at(0, 1))); // over two kept faces
    faces.push_back(Face(at(0, 0), at(1, 1), at(2, 2))); // no area
    faces.push_back(Face(at(0, 0), { 0.5, 0.25, 0 }, at(1, 0))); // no such point
    faces.push_back(Face(at(1, 1), at(2, 1), at(1, 2), true)); // in the hole, hidden
    lf_face_report report;
    ASSERT_EQ(tin_build_faces(faces.data(), faces.size(), &report), 0);
    EXPECT_EQ(report.kept, ring);
    EXPECT_EQ(report.overlapping, 1u);
    EXPECT_EQ(report.flat, 1u);
    EXPECT_EQ(report.no_point, 1u);
    EXPECT_EQ(report.hidden, 1u);
    EXPECT_EQ(csrf->np, 25u);
    EXPECT_NE(csrf->flags & SURF_FACES_KEPT, 0u);
    ExpectValidTriangulation();
    std::set<std::array<std::pair<double, double>, 3>> expected;
    for (size_t f = 0; f < ring; ++f)
        expected.insert(Key(faces[f]));
    EXPECT_EQ(Shown(), expected);
    // On a face, its plane; in the hole and outside, nothing.
    lf_opt.dorder = 2;
    lf_point on { 0.25, 0.5, 0 };
    ASSERT_TRUE(surf_elev_at(&on));
    lf_point hole { 2, 2, 0 };
    EXPECT_FALSE(surf_elev_at(&hole));
}

TEST_F(TinFacesTest, AnyValidTriangulationOfRandomPointsIsKeptAsItIs)
{
    // Faces of the points' triangulation after random flips (what another
    // program's TIN looks like against the Delaunay one): every face kept,
    // no point added.
    std::mt19937_64 random(85);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::vector<lf_point> points;
    for (int i = 0; i < 400; ++i)
        points.push_back({ u(random), u(random), u(random) });
    // A fan triangulation of the points sorted by angle round their
    // centroid is valid but far from Delaunay: its long thin triangles all
    // meet at the centre point.
    lf_point centre { 50, 50, 10 };
    std::vector<lf_point> ring;
    for (const lf_point& p : points)
        if (std::hypot(p.x - 50, p.y - 50) > 1 && std::hypot(p.x - 50, p.y - 50) < 45)
            ring.push_back(p);
    std::sort(ring.begin(), ring.end(), [&](const lf_point& a, const lf_point& b) {
        return std::atan2(a.y - 50, a.x - 50) < std::atan2(b.y - 50, b.x - 50);
    });
    std::vector<lf_face> faces;
    for (size_t i = 0; i < ring.size(); ++i) {
        const lf_point& a = ring[i];
        const lf_point& b = ring[(i + 1) % ring.size()];
        if (tin_orient(centre, a, b) > 0)
            faces.push_back(Face(centre, a, b));
    }
    std::vector<lf_point> all = ring;
    all.push_back(centre);
    UsePoints(all);
    lf_face_report report;
    ASSERT_EQ(tin_build_faces(faces.data(), faces.size(), &report), 0);
    EXPECT_EQ(report.kept, faces.size());
    EXPECT_EQ(report.overlapping + report.flat + report.no_point, 0u);
    EXPECT_EQ(csrf->np, all.size());
    ExpectValidTriangulation();
    std::set<std::array<std::pair<double, double>, 3>> expected;
    for (const lf_face& f : faces)
        expected.insert(Key(f));
    EXPECT_EQ(Shown(), expected);
}

TEST_F(TinFacesTest, FacesThatCoverTheHullAreTakenAsTheyAreAndBadOnesAreStillSorted)
{
    // A whole lattice against the Delaunay diagonals, then the same faces
    // with one repeated and one turned over (the check that they
    // triangulate the hull fails, and each face is set in on its own).
    auto at = [](int c, int r) { return lf_point { double(c) * 2, double(r) * 3, double((c + 2 * r) % 5) }; };
    std::vector<lf_point> points;
    std::vector<lf_face> faces;
    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c <= 5; ++c) {
            points.push_back(at(c, r));
            if (r < 5 && c < 5) {
                faces.push_back(Face(at(c, r), at(c + 1, r + 1), at(c, r + 1)));
                faces.push_back(Face(at(c, r), at(c + 1, r), at(c + 1, r + 1)));
            }
        }
    struct Case {
        const char* what;
        std::vector<lf_face> extra;
        size_t overlapping;
        int hidden = -1; // a face the file hides
    } cases[] = {
        { "the faces alone", {}, 0 },
        { "one repeated", { faces[7] }, 1 },
        { "one over two others", { Face(at(0, 0), at(2, 2), at(0, 2)) }, 1 },
        { "one hidden", {}, 0, 12 },
        { "one hidden, one repeated", { faces[7] }, 1, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsePoints(points);
        std::vector<lf_face> all = faces;
        all.insert(all.end(), c.extra.begin(), c.extra.end());
        if (c.hidden >= 0)
            all[size_t(c.hidden)].hidden = true;
        lf_face_report report;
        ASSERT_EQ(tin_build_faces(all.data(), all.size(), &report), 0);
        EXPECT_EQ(report.overlapping, c.overlapping);
        EXPECT_EQ(report.hidden, c.hidden >= 0 ? 1u : 0u);
        EXPECT_EQ(csrf->np, points.size());
        ExpectValidTriangulation();
        std::set<std::array<std::pair<double, double>, 3>> expected;
        for (size_t f = 0; f < faces.size(); ++f)
            if (int(f) != c.hidden)
                expected.insert(Key(faces[f]));
        EXPECT_EQ(Shown(), expected);
        // The stored diagonal: the plane of the face it bounds.
        lf_point mid { 1.0, 2.0, 0 };
        ASSERT_TRUE(surf_elev_at(&mid));
        const Plane face(at(0, 0), at(1, 1), at(0, 1));
        EXPECT_NEAR(mid.z, face.At(1.0, 2.0), 1e-12);
    }
}

TEST_F(TinFacesTest, FacesFoldedOverEachOtherAreNotTakenForTheHull)
{
    // tin_faces_fuzz's finding: three faces whose free edges make a loop of
    // left turns that winds round twice; taken as they were, two of them
    // overlapped. The one set in last over a kept face is left out.
    const lf_point a { -3.5, 1.5, 0 }, b { -8, 2, 1 }, c { 6, 0, 0 }, d { -2, 1, 8 }, e { -5.5, 3.5, 7 };
    UsePoints({ a, b, c, d, e });
    const std::vector<lf_face> faces = { Face(c, b, a, true), Face(a, b, e), Face(a, e, d) };
    lf_face_report report;
    ASSERT_EQ(tin_build_faces(faces.data(), faces.size(), &report), 0);
    EXPECT_EQ(report.hidden, 1u);
    EXPECT_EQ(report.kept, 1u);
    EXPECT_EQ(report.overlapping, 1u);
    ExpectValidTriangulation();
    EXPECT_EQ(Shown(), (std::set<std::array<std::pair<double, double>, 3>> { Key(faces[1]) }));
}

TEST_F(TinFacesTest, FacesNumberedIntoATableFindTheirCornersByPlace)
{
    // The table holds each point once, one of them twice and one place that
    // is no point; faces name their corners by number, one beyond the table.
    const lf_point a { 0, 0, 1 }, b { 4, 0, 2 }, c { 4, 3, 3 }, d { 0, 3, 4 };
    UsePoints({ a, b, c, d });
    const std::vector<lf_point> places = { c, a, b, d, a, { 9, 9, 0 } };
    const std::vector<uint32_t> corners = { 1, 2, 0, /**/ 4, 0, 3, /**/ 1, 2, 5, /**/ 1, 2, 99 };
    const std::vector<unsigned char> hidden = { 0, 1, 0, 0 };
    lf_face_report report;
    ASSERT_EQ(tin_build_faces_indexed(places.data(), places.size(), corners.data(), hidden.data(), 4, &report), 0);
    EXPECT_EQ(report.kept, 1u);
    EXPECT_EQ(report.hidden, 1u);
    EXPECT_EQ(report.no_point, 2u);
    ExpectValidTriangulation();
    EXPECT_EQ(Shown(), (std::set<std::array<std::pair<double, double>, 3>> { Key(Face(a, b, c)) }));
}
