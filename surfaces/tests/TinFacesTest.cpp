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
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace kw_tin_faces_test {

// The plane through three points, as z = p + q x + r y.
struct FacePlane {
    double p, q, r;
    FacePlane(const lf_point& a, const lf_point& b, const lf_point& c)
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
        const FacePlane face(at(0, 0), at(1, 1), at(0, 1));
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

namespace kw_tin_faces_test {

// A lattice of 7 x 7 points, a quarter metre off the grid here and there
// (so that its diagonals are no Delaunay choice), two faces a cell listed
// counter-clockwise, with the faults a file brings.
struct FaultyLattice {
    std::vector<lf_point> points;
    std::vector<uint32_t> corners;
    std::vector<unsigned char> hidden;

    FaultyLattice()
    {
        for (int r = 0; r <= 6; ++r)
            for (int c = 0; c <= 6; ++c)
                points.push_back({ c * 4.0 + 0.125 * ((c * 3 + r * 5) % 7), r * 4.0 + 0.125 * ((c * 5 + r * 3) % 6),
                    100 + 0.5 * c + 0.25 * r + (c * r) % 3 });
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t c = 0; c < 6; ++c) {
                const uint32_t a = r * 7 + c, b = a + 1, d = a + 7, e = d + 1;
                if ((r + c) % 2 == 0)
                    Add({ a, b, e }, { a, e, d });
                else
                    Add({ a, b, d }, { b, e, d });
            }
    }
    void Add(std::array<uint32_t, 3> f, std::array<uint32_t, 3> g)
    {
        corners.insert(corners.end(), f.begin(), f.end());
        corners.insert(corners.end(), g.begin(), g.end());
        hidden.insert(hidden.end(), { 0, 0 });
    }
    size_t Count() const { return corners.size() / 3; }
    const lf_point& Corner(size_t f, size_t j) const { return points[corners[f * 3 + j]]; }
    // The first face with corners a and b, other than `not_this`.
    size_t FaceWith(uint32_t a, uint32_t b, size_t not_this = SIZE_MAX) const
    {
        for (size_t f = 0; f < Count(); ++f) {
            const uint32_t* c = &corners[f * 3];
            if (f != not_this && std::count(c, c + 3, a) + std::count(c, c + 3, b) == 2)
                return f;
        }
        return SIZE_MAX;
    }
    // The corner of face f that is neither a nor b.
    uint32_t Third(size_t f, uint32_t a, uint32_t b) const
    {
        for (size_t j = 0; j < 3; ++j)
            if (corners[f * 3 + j] != a && corners[f * 3 + j] != b)
                return corners[f * 3 + j];
        return UINT32_MAX;
    }
    // Drops the faces for which `drop` says so.
    template <class Drop>
    void DropFaces(Drop drop)
    {
        std::vector<uint32_t> kept;
        std::vector<unsigned char> kept_hidden;
        for (size_t f = 0; f < Count(); ++f)
            if (!drop(f)) {
                kept.insert(kept.end(), corners.begin() + long(f * 3), corners.begin() + long(f * 3 + 3));
                kept_hidden.push_back(hidden[f]);
            }
        corners = kept;
        hidden = kept_hidden;
    }
    lf_face Face(size_t f) const { return lf_face { { Corner(f, 0), Corner(f, 1), Corner(f, 2) }, hidden[f] != 0 }; }
};

// Whether two faces share some of their area: no edge of either has all
// of the other on its outer side (or on it).
bool FacesOverlap(const lf_face& f, const lf_face& g)
{
    auto separates = [](const lf_face& a, const lf_face& b) {
        const int turn = tin_orient(a.corner[0], a.corner[1], a.corner[2]);
        for (int j = 0; j < 3; ++j) {
            bool outside = true;
            for (const lf_point& p : b.corner)
                outside = outside && tin_orient(a.corner[j], a.corner[(j + 1) % 3], p) * turn <= 0;
            if (outside)
                return true;
        }
        return false;
    };
    return !separates(f, g) && !separates(g, f);
}

// A face the TIN can keep as it stands: it has area, no other face shares
// any of it, and no point but its corners lies on it.
bool ClearFace(const FaultyLattice& file, size_t f)
{
    const lf_face face = file.Face(f);
    const int turn = tin_orient(face.corner[0], face.corner[1], face.corner[2]);
    if (turn == 0)
        return false;
    for (size_t g = 0; g < file.Count(); ++g)
        if (g != f && tin_orient(file.Corner(g, 0), file.Corner(g, 1), file.Corner(g, 2)) != 0
            && FacesOverlap(face, file.Face(g)))
            return false;
    for (uint32_t i = 0; i < file.points.size(); ++i) {
        if (std::count(&file.corners[f * 3], &file.corners[f * 3 + 3], i) > 0)
            continue;
        bool on = true;
        for (int j = 0; j < 3; ++j)
            on = on && tin_orient(face.corner[j], face.corner[(j + 1) % 3], file.points[i]) * turn >= 0;
        if (on)
            return false;
    }
    return true;
}

} // namespace kw_tin_faces_test

TEST_F(TinFacesTest, FaultyFacesAreSetApartAndEveryOtherFaceIsKeptAsItStands)
{
    // Round the lattice's middle point P: its face P-A-B, and Q the far
    // corner of the face across A-B.
    const uint32_t p = 3 * 7 + 3;
    const FaultyLattice clean;
    size_t pab = SIZE_MAX;
    for (size_t f = 0; f < clean.Count() && pab == SIZE_MAX; ++f)
        if (std::count(&clean.corners[f * 3], &clean.corners[f * 3 + 3], p) > 0)
            pab = f;
    ASSERT_NE(pab, SIZE_MAX);
    size_t k = 0;
    while (clean.corners[pab * 3 + k] != p)
        ++k;
    const uint32_t a = clean.corners[pab * 3 + (k + 1) % 3], b = clean.corners[pab * 3 + (k + 2) % 3];
    const uint32_t q = clean.Third(clean.FaceWith(a, b, pab), a, b);
    const lf_point mid { (clean.points[a].x + clean.points[b].x) / 2, (clean.points[a].y + clean.points[b].y) / 2,
        clean.points[p].z };
    struct Case {
        const char* what;
        std::function<void(FaultyLattice&)> fault;
        size_t most_set_apart; // the faces a good choice sets apart
        size_t flat;
    } cases[] = {
        { "clean", [](FaultyLattice&) {}, 0, 0 },
        { "one face listed clockwise", [&](FaultyLattice& f) { std::swap(f.corners[pab * 3], f.corners[pab * 3 + 1]); },
            0, 0 },
        // A point M on the middle of P-A splits P-A-B in two, with the
        // sliver P-A-M left between them and P-A's other face (rounded
        // coordinates make such faces): P-A-M has no area, and the face
        // across P-A has M on its edge.
        { "one face collinear",
            [&](FaultyLattice& f) {
                f.points.push_back({ (f.points[p].x + f.points[a].x) / 2, (f.points[p].y + f.points[a].y) / 2, 105 });
                const uint32_t m = uint32_t(f.points.size() - 1);
                f.corners[pab * 3] = p;
                f.corners[pab * 3 + 1] = m;
                f.corners[pab * 3 + 2] = b;
                f.corners.insert(f.corners.end(), { m, a, b, p, a, m });
                f.hidden.insert(f.hidden.end(), { 0, 0 });
            },
            2, 1 },
        // A face that names one corner twice has no area, and the face
        // beside its edge keeps its own.
        { "a face naming one point twice",
            [&](FaultyLattice& f) {
                f.corners.insert(f.corners.end(), { a, b, a });
                f.hidden.push_back(0);
            },
            1, 1 },
        // A face on the west edge with a point of its own, folded over
        // onto the face beside it: the point lies in that face.
        { "a folded pair",
            [&](FaultyLattice& f) {
                f.points.push_back({ 1.5, 10, 101 });
                f.corners.insert(f.corners.end(), { 2 * 7, 3 * 7, uint32_t(f.points.size() - 1) });
                f.hidden.push_back(0);
            },
            2, 0 },
        // P moved over A-B into the face beyond: P-A-B turns clockwise and
        // folds over A-B-Q, and P's faces beside it reach over it.
        { "a point moved over an edge of its face",
            [&](FaultyLattice& f) {
                f.points[p] = { mid.x + 0.1 * (clean.points[q].x - mid.x), mid.y + 0.1 * (clean.points[q].y - mid.y),
                    mid.z };
            },
            6, 0 },
        // A design's own structure: an outline with a bay cut into it, a
        // gap of two cells inside, a face the file hides.
        { "concave outline and gaps",
            [&](FaultyLattice& f) {
                f.DropFaces([&](size_t face) {
                    const lf_point& c = f.Corner(face, 0);
                    const double cx = (c.x + f.Corner(face, 1).x + f.Corner(face, 2).x) / 3;
                    const double cy = (c.y + f.Corner(face, 1).y + f.Corner(face, 2).y) / 3;
                    return (cx > 12 && cy > 16) || (cx > 4.2 && cx < 12 && cy > 8 && cy < 12);
                });
                f.hidden[3] = 1;
            },
            0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyLattice file = clean;
        c.fault(file);
        UsePoints(file.points);
        boxes.shown.clear();
        lf_face_report report;
        ASSERT_EQ(tin_build_faces_indexed(file.points.data(), file.points.size(), file.corners.data(),
                      file.hidden.data(), file.Count(), &report),
            0);
        // The faces stand as the TIN: none set in one by one.
        EXPECT_TRUE(report.as_faces);
        ExpectValidTriangulation();
        // Every face that overlaps nothing and has no point on it is kept
        // as its own triangle; what is shown is the file's faces only.
        std::set<std::array<std::pair<double, double>, 3>> files, clear;
        for (size_t f = 0; f < file.Count(); ++f) {
            if (file.hidden[f] != 0)
                continue;
            files.insert(Key(file.Face(f)));
            if (ClearFace(file, f))
                clear.insert(Key(file.Face(f)));
        }
        const auto shown = Shown();
        for (const auto& face : clear)
            EXPECT_EQ(shown.count(face), 1u) << face[0].first << " " << face[0].second;
        for (const auto& face : shown)
            EXPECT_EQ(files.count(face), 1u) << face[0].first << " " << face[0].second;
        const size_t hidden = size_t(std::count(file.hidden.begin(), file.hidden.end(), 1));
        const size_t set_apart = file.Count() - hidden - shown.size();
        EXPECT_LE(set_apart, c.most_set_apart);
        EXPECT_EQ(set_apart == 0, clear.size() == files.size());
        EXPECT_EQ(report.kept, shown.size());
        EXPECT_EQ(report.hidden, hidden);
        EXPECT_EQ(report.flat, c.flat);
        EXPECT_EQ(report.flat + report.overlapping, set_apart);
        // The load's message counts what was set apart.
        if (set_apart == 0) {
            for (const auto& box : boxes.shown)
                EXPECT_EQ(std::string(box.text).find("stored faces were left out"), std::string::npos) << box.text;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            const std::string text(boxes.shown[0].text);
            EXPECT_NE(text.find(lf_format("%ld stored faces were left out: 0 name no point of the surface, %ld have "
                                          "no area, %ld overlap other faces.",
                static_cast<long>(set_apart), static_cast<long>(c.flat), static_cast<long>(set_apart - c.flat))),
                std::string::npos)
                << text;
        }
        // On a kept face, its plane; in a gap, the bay or where a face was
        // set apart, nothing.
        lf_opt.dorder = 0;
        std::vector<lf_face> kept;
        for (size_t f = 0; f < file.Count(); ++f)
            if (file.hidden[f] == 0 && shown.count(Key(file.Face(f))) > 0)
                kept.push_back(file.Face(f));
        int wrong = 0;
        for (double x = 0.13; x < 25; x += 0.37)
            for (double y = 0.11; y < 25; y += 0.41) {
                lf_point at { x, y, 0 };
                const lf_face* on = nullptr;
                for (const lf_face& face : kept) {
                    const int turn = tin_orient(face.corner[0], face.corner[1], face.corner[2]);
                    bool inside = true;
                    for (int j = 0; j < 3; ++j)
                        inside = inside && tin_orient(face.corner[j], face.corner[(j + 1) % 3], at) * turn > 0;
                    if (inside)
                        on = &face;
                }
                const bool found = surf_elev_at(&at);
                const bool right = on == nullptr
                    ? !found
                    : found && std::fabs(at.z - FacePlane(on->corner[0], on->corner[1], on->corner[2]).At(x, y)) < 1e-9;
                if (!right && ++wrong <= 5)
                    ADD_FAILURE() << x << " " << y << ": " << (found ? at.z : -1.0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TinFacesTest, AFileOfManyFacesKeepsEachGoodFaceWhereverItsFaultsLie)
{
    // Enough faces that the load numbers them in runs: faults spread from
    // the first face to the last (faces naming no point, which leave gaps;
    // faces listed clockwise; faces without area between them) must each be
    // counted once, and every other face kept as its own triangle.
    const uint32_t side = 200;
    std::vector<lf_point> points;
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c)
            points.push_back({ c * 2.0 + 0.3 * ((r * 7 + c * 3) % 5), r * 2.0 + 0.2 * ((r * 3 + c * 5) % 7),
                100 + 0.01 * (r * c % 101) });
    std::vector<uint32_t> corners;
    auto id = [side](uint32_t c, uint32_t r) { return r * side + c; };
    for (uint32_t r = 0; r + 1 < side; ++r)
        for (uint32_t c = 0; c + 1 < side; ++c)
            corners.insert(corners.end(),
                { id(c, r), id(c + 1, r), id(c + 1, r + 1), id(c, r), id(c + 1, r + 1), id(c, r + 1) });
    const size_t lattice = corners.size() / 3;
    ASSERT_GT(lattice, size_t(1) << 16);
    std::set<std::array<std::pair<double, double>, 3>> good;
    size_t missing = 0;
    for (size_t f = 0; f < lattice; ++f) {
        uint32_t* face = &corners[f * 3];
        if (f % 9973 == 5) {
            face[1] = static_cast<uint32_t>(points.size() + 7);
            ++missing;
            continue;
        }
        if (f % 1009 == 0)
            std::swap(face[0], face[1]);
        std::array<std::pair<double, double>, 3> key;
        for (int j = 0; j < 3; ++j)
            key[size_t(j)] = { points[face[j]].x, points[face[j]].y };
        std::sort(key.begin(), key.end());
        good.insert(key);
    }
    // Faces without area, each on three points of one row of straight
    // points (the lattice's bottom row has none): one near the start, in
    // the middle and at the end of the file.
    const uint32_t line = static_cast<uint32_t>(points.size());
    for (int k = 0; k < 3; ++k)
        points.push_back({ -10.0 - k, -5.0 - k, 100 });
    for (const size_t at : { size_t(3), lattice / 2, lattice })
        corners.insert(corners.begin() + long(at * 3), { line, line + 1, line + 2 });
    const std::vector<unsigned char> hidden(corners.size() / 3, 0);
    UsePoints(points);
    lf_face_report report;
    ASSERT_EQ(tin_build_faces_indexed(points.data(), points.size(), corners.data(), hidden.data(),
                  corners.size() / 3, &report),
        0);
    EXPECT_TRUE(report.as_faces);
    EXPECT_EQ(report.no_point, missing);
    EXPECT_EQ(report.flat, 3u);
    EXPECT_EQ(report.overlapping, 0u);
    EXPECT_EQ(report.kept, good.size());
    EXPECT_TRUE(Shown() == good);
}
