// One answer for one quantity: under the settings the program ships
// (blended elevations, the gridded TIN kept for drawing) and with both
// turned off, volumes and contours are the TIN's and cover its faces only,
// and elevations on an enforced breakline are the breakline's. Every
// reference is computed here from the faces or lines themselves.
#include "ContourLines.h"
#include "FaceCorners.h"
#include "LatticeFaces.h"
#include "SurfaceEngineFixture.h"

#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/contour.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace surface_one_answer_test {

struct Settings {
    const char* what;
    bool shipped;
};
// Tests that need a single pass index this array directly and take kSettings[0], so the shipped
// entry has to stay first.
const Settings kSettings[] = { { "shipped lf.qcf", true }, { "linear, no gridded TIN", false } };

// A plan polygon the tests clip faces with: counter-clockwise, convex.
using Plan = std::vector<std::pair<double, double>>;

// The part of a face inside a convex polygon (the face clipped edge by edge),
// each corner with the face's plane height.
std::vector<Corner> FaceInside(const Face& face, const Plan& clip)
{
    std::vector<Corner> part(face.begin(), face.end());
    // Turns a clockwise face round, so that the clipped part runs counter-clockwise and the fan
    // areas summed in FacesInside come out positive.
    if (Cross(face[0], face[1], face[2]) < 0)
        std::swap(part[1], part[2]);
    // One pass per clip edge keeps what lies to the left of that edge and hands the result to the
    // next pass. Left is inside only because the polygon is counter-clockwise, and cutting by
    // half-planes gives the right part only because it is convex.
    for (size_t e = 0; e < clip.size() && !part.empty(); ++e) {
        const Corner a { clip[e].first, clip[e].second, 0 };
        const Corner b { clip[(e + 1) % clip.size()].first, clip[(e + 1) % clip.size()].second, 0 };
        std::vector<Corner> out;
        for (size_t i = 0; i < part.size(); ++i) {
            const Corner& p = part[i];
            const Corner& q = part[(i + 1) % part.size()];
            const double sp = Cross(a, b, p), sq = Cross(a, b, q);
            // A corner exactly on the clip line is kept here, and the strict signs in the crossing
            // test below then skip it, so it is not added twice.
            if (sp >= 0)
                out.push_back(p);
            if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
                // sp and sq are proportional to the distances from the clip line and differ in
                // sign, so the divisor cannot be zero. With sp = 3 and sq = -1 the cut lies at f =
                // 0.75 of the way from p to q. Interpolating z by the same fraction keeps the new
                // corner on the face's plane.
                const double f = sp / (sp - sq);
                out.push_back({ p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.z + f * (q.z - p.z) });
            }
        }
        part.swap(out);
    }
    // May be empty, when the face lies outside, or may enclose no area, when it merely touches the
    // polygon.
    return part;
}

// Plan area and prism volume above `datum` of the faces inside `clip`
// (the faces lie wholly above the datum).
std::pair<double, double> FacesInside(const std::vector<Face>& faces, const Plan& clip, double datum)
{
    double area = 0, volume = 0;
    for (const Face& f : faces) {
        const std::vector<Corner> p = FaceInside(f, clip);
        // A fan from the first corner covers the part without overlap because a triangle cut by a
        // convex polygon is convex. Writing the test as i + 1 < size, not i < size - 1, keeps an
        // empty part from wrapping the unsigned size.
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const double a = Cross(p[0], p[i], p[i + 1]) / 2;
            area += a;
            // Over a plane triangle the mean height is the mean of the three corners, so this is
            // exact. An area of 50 with corners at 100, 103 and 106 over a datum of 90 gives 50 *
            // 13 = 650.
            volume += a * ((p[0].z + p[i].z + p[i + 1].z) / 3 - datum);
        }
    }
    return { area, volume };
}

// Corners run counter-clockwise from the lower left, as FaceInside requires of its clip polygon.
Plan Square(double low, double high)
{
    return { { low, low }, { high, low }, { high, high }, { low, high } };
}

class SurfaceOneAnswerTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        CatchPrinted();
        theSurfaceManager.RemoveAll();
    }
    void TearDown() override
    {
        theSurfaceManager.RemoveAll();
        SurfaceEngineFixture::TearDown();
    }
    // Comes first in a pass, before anything is loaded, because it resets the surface registry as
    // well as the settings. Tests that change lf_opt themselves, such as the contour interval, do
    // so after this call.
    static void Use(const Settings& settings)
    {
        surf_registry_reset();
        lf_settings_reset();
        // Pins the defaults the "shipped" pass depends on. If they changed, that pass would
        // otherwise go on under its old name while testing something else.
        ASSERT_EQ(lf_opt.dorder, 2);
        ASSERT_EQ(lf_opt.cmethod, 3);
        if (!settings.shipped) {
            lf_opt.dorder = 0;
            lf_opt.cmethod = 0;
        }
    }
    // The surface as the map shows it: under the shipped settings this
    // builds and keeps its gridded TIN.
    static void Show(const char* name)
    {
        ASSERT_EQ(lf_build_display_shell(name), 1) << name;
        const surf* s = surf_find(name);
        ASSERT_NE(s, nullptr);
        // Checked so that a shipped pass cannot succeed merely because there was no gridded TIN
        // for the engine to pick up by mistake.
        if (lf_opt.cmethod != 0) {
            ASSERT_NE(s->tgrid, nullptr) << name;
        }
    }
    static std::vector<ContourLine> Contours(const char* name)
    {
        char* text = nullptr;
        size_t size = 0;
        // open_memstream allocates the buffer and grows it as text is written. `text` and `size`
        // are dependable only after a flush or close, and the buffer is then the caller's to free.
        FILE* out = open_memstream(&text, &size);
        lf_set_dxf_contour_output(out, kContourHead, kContourEnd, kContourVertex);
        // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
        // value, and the stream still has to be detached, closed and freed after a failure.
        EXPECT_EQ(lf_draw_contours(name, 0, 0, 0, 0, 1), 1);
        // Detached before the stream is closed, so the engine is not left holding a pointer to a
        // closed FILE.
        lf_set_dxf_contour_output(nullptr, nullptr, nullptr, nullptr);
        std::fclose(out);
        const std::string dxf(text, size);
        std::free(text);
        return ParseContourLines(dxf);
    }
    struct Volume {
        double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    };
    // Runs one boundary through the engine's fixed sequence of begin, add, compute and end. The
    // results are read before the end call, and the boundary is passed open, without repeating its
    // first corner.
    static Volume AreaVolume(const char* first, const char* second, double datum, const Plan& boundary)
    {
        Volume v;
        EXPECT_EQ(lf_volume_area_begin(first, second, datum), 1);
        // This call is given y before x, unlike lf_add_point. Exchanging them would mirror the
        // boundary about the line x = y, which the squares and the L cannot reveal because they
        // are symmetric about it; the five-corner boundary can.
        for (const auto& [x, y] : boundary)
            lf_volume_area_add(y, x, 0);
        lf_volume_area_compute(&v.positive, &v.negative, &v.net, &v.thickness, &v.area);
        lf_volume_area_end();
        return v;
    }
};

// A 5 x 5 lattice of 10 m cells whose middle 3 x 3 cells have no faces, on
// an uneven ground (no two faces share a plane).
constexpr int kCells = 5;
constexpr double kStep = 10;
// Takes corner numbers, not metres. The remainder term breaks up the sloping plane: corner (2, 1)
// is 100 + 6 + 2 + 2 = 110. No corner is below 100, which keeps the faces wholly above the datum
// of 90 used in the test.
double LatticeZ(int c, int r)
{
    return 100 + 0.3 * c * kStep + 0.2 * r * kStep + (c * r) % 3;
}
// Takes cell numbers, not corner numbers. Cells 1 to 3 span 10 m to 40 m each way, a hole of 900
// square metres.
bool InHole(int c, int r)
{
    return c >= 1 && c <= 3 && r >= 1 && r <= 3;
}
std::vector<LatticeFace> LatticeFaceCells()
{
    return LatticeFaces(kCells, InHole);
}

// The lattice into the surface `name` as its stored faces (the corners
// inside the hole, which no face names, are left out).
void LoadLattice(const char* name, std::vector<Face>& faces)
{
    std::vector<double> places;
    // Maps a lattice corner to its number in the points table, with -1 for a corner left out. The
    // two numberings part at the hole: corner (4, 2) is 16 in the lattice but 14 in the table, as
    // two corners before it are skipped.
    std::vector<int> index((kCells + 1) * (kCells + 1), -1);
    lf_begin_points(name);
    for (int r = 0; r <= kCells; ++r)
        for (int c = 0; c <= kCells; ++c) {
            // Cells 1 to 3 have corners 1 to 4, and those on the hole's rim still belong to faces
            // outside it. Just the four corners at 2 and 3 belong to no face.
            if (c >= 2 && c <= 3 && r >= 2 && r <= 3)
                continue;
            // Taken before the two pushes: with two doubles a point, half the current size is the
            // number the next point will get.
            index[size_t(r * (kCells + 1) + c)] = static_cast<int>(places.size() / 2);
            places.push_back(c * kStep);
            places.push_back(r * kStep);
            lf_add_point(c * kStep, r * kStep, LatticeZ(c, r));
        }
    lf_end_points();
    std::vector<uint32_t> corners;
    faces.clear();
    for (const auto& cells : LatticeFaceCells()) {
        Face face;
        for (size_t k = 0; k < 3; ++k) {
            const auto [c, r] = cells[k];
            corners.push_back(static_cast<uint32_t>(index[size_t(r * (kCells + 1) + c)]));
            face[k] = { c * kStep, r * kStep, LatticeZ(c, r) };
        }
        faces.push_back(face);
    }
    ASSERT_EQ(lf_set_faces(name, static_cast<long>(places.size() / 2), places.data(),
                  static_cast<long>(faces.size()), corners.data(), nullptr),
        1);
}

TEST_F(SurfaceOneAnswerTest, EveryVolumeOfASurfaceWithAHoleCoversItsFacesOnly)
{
    struct Case {
        const char* what;
        Plan boundary;
    };
    // These boundaries must be convex and counter-clockwise, because the same list feeds both the
    // engine and FaceInside. The concave and clockwise ones are handled separately below.
    const Case cases[] = {
        { "around the whole", Square(-5, 55) },
        { "across the hole", Square(5, 45) },
        { "a five-corner boundary over faces and hole", { { 5, 3 }, { 46, 8 }, { 48, 33 }, { 24, 47 }, { 2, 30 } } },
        { "inside one cell", Square(1, 8) },
    };
    for (const Settings& settings : kSettings) {
        SCOPED_TRACE(settings.what);
        Use(settings);
        std::vector<Face> faces;
        LoadLattice("LATTICE", faces);
        Show("LATTICE");
        const double datum = 90;
        // The square reaches a metre beyond the lattice on each side, so nothing is clipped and
        // the reference is the sum over whole faces.
        const auto [whole_area, whole_volume] = FacesInside(faces, Square(-1, 51), datum);
        // Checks the reference itself before the engine is measured against it: 25 cells of 100
        // square metres less the 9 in the hole.
        ASSERT_NEAR(whole_area, 2500 - 900, 1e-9);
        Volume v;
        ASSERT_EQ(lf_volume_surfaces("LATTICE", "", datum, &v.positive, &v.negative, &v.net, &v.thickness, &v.area),
            1);
        EXPECT_NEAR(v.area, whole_area, 1e-6);
        // The tolerance is relative because the volume is large: 1,600 square metres at least 10 m
        // above the datum is 16,000 cubic metres or more, so 1e-6 of it allows a little over a
        // hundredth of a cubic metre.
        EXPECT_NEAR(v.positive, whole_volume, 1e-6 * whole_volume);
        // Against a flat surface at the datum: the same faces' volume.
        lf_begin_points("BASE");
        // The base overhangs the lattice by 10 m all round, so each lattice face has base beneath
        // it and the faces alone decide the result.
        for (const double x : { -10.0, 60.0 })
            for (const double y : { -10.0, 60.0 })
                lf_add_point(x, y, datum);
        lf_end_points();
        Show("BASE");
        Show("LATTICE");
        ASSERT_EQ(
            lf_volume_surfaces("LATTICE", "BASE", 0, &v.positive, &v.negative, &v.net, &v.thickness, &v.area), 1);
        // The base covers 4,900 square metres, hole included, yet the area expected is that of the
        // lattice's faces: ground that one surface lacks must not count.
        EXPECT_NEAR(v.area, whole_area, 1e-6) << "against a surface";
        EXPECT_NEAR(v.positive, whole_volume, 1e-6 * whole_volume) << "against a surface";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto [area, volume] = FacesInside(faces, c.boundary, datum);
            // Shown again before the volume call, so the gridded TIN is known to be present under
            // the shipped settings whatever the previous call did to the surface.
            Show("LATTICE");
            v = AreaVolume("LATTICE", "BASE", 0, c.boundary);
            EXPECT_NEAR(v.area, area, 1e-6 * area) << "against a surface";
            EXPECT_NEAR(v.positive, volume, 1e-6 * volume) << "against a surface";
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto [area, volume] = FacesInside(faces, c.boundary, datum);
            Show("LATTICE");
            v = AreaVolume("LATTICE", "", datum, c.boundary);
            EXPECT_NEAR(v.area, area, 1e-6 * area);
            EXPECT_NEAR(v.positive, volume, 1e-6 * volume);
            EXPECT_NEAR(v.negative, 0, 1e-9);
        }
        // Drawn clockwise, and a concave boundary (an L: two rectangles).
        Plan clockwise = Square(5, 45);
        std::reverse(clockwise.begin(), clockwise.end());
        // The reference keeps the counter-clockwise square, since FaceInside would treat the
        // inside of a reversed one as outside. The engine has to give the same positive figures
        // for either direction.
        const auto [across_area, across_volume] = FacesInside(faces, Square(5, 45), datum);
        Show("LATTICE");
        v = AreaVolume("LATTICE", "", datum, clockwise);
        EXPECT_NEAR(v.area, across_area, 1e-6 * across_area) << "clockwise";
        EXPECT_NEAR(v.positive, across_volume, 1e-6 * across_volume) << "clockwise";
        // The corner at (25, 25) turns inward, which FaceInside cannot clip. The reference is
        // therefore the sum of two convex rectangles, 40 by 20 and 20 by 20, that meet along y =
        // 25 without overlapping.
        const Plan l_shape = { { 5, 5 }, { 45, 5 }, { 45, 25 }, { 25, 25 }, { 25, 45 }, { 5, 45 } };
        const auto [low_area, low_volume] = FacesInside(faces, { { 5, 5 }, { 45, 5 }, { 45, 25 }, { 5, 25 } }, datum);
        const auto [left_area, left_volume]
            = FacesInside(faces, { { 5, 25 }, { 25, 25 }, { 25, 45 }, { 5, 45 } }, datum);
        Show("LATTICE");
        v = AreaVolume("LATTICE", "", datum, l_shape);
        EXPECT_NEAR(v.area, low_area + left_area, 1e-6 * (low_area + left_area)) << "L";
        EXPECT_NEAR(v.positive, low_volume + left_volume, 1e-6 * (low_volume + left_volume)) << "L";
        // The case: the square 5..45 is 1,600 m^2 of which 900 are
        // the hole.
        EXPECT_NEAR(FacesInside(faces, Square(5, 45), datum).first, 700, 1e-9);
        // Wholly inside the hole: nothing.
        v = AreaVolume("LATTICE", "", datum, Square(15, 35));
        // Compared exactly, not within a tolerance: the square 15 to 35 stays 5 m clear of the
        // hole's rim, so no face should contribute even a rounding error.
        EXPECT_EQ(v.area, 0);
        EXPECT_EQ(v.positive, 0);
    }
}

// A 100 x 100 m roof: the edges x = 0 and x = 100 at 100 m, the ridge
// x = 50 a breakline at 105 m; a few points on its two planes.
double RoofZ(double x)
{
    // Falls 1 m in 10 m away from x = 50 on both sides, so x = 12.5 gives 105 - 3.75 = 101.25.
    return 105 - std::fabs(x - 50) / 10;
}
void LoadRoof(const char* name)
{
    lf_begin_points(name);
    // No point is given at x = 50, so the ridge height comes from the breakline alone. Without it
    // triangles would join x = 37.5 to x = 62.5, both at 103.75, and cut the ridge off flat.
    for (const double x : { 0.0, 12.5, 25.0, 37.5, 62.5, 75.0, 87.5, 100.0 })
        for (const double y : { 0.0, 20.0, 45.0, 70.0, 100.0 })
            lf_add_point(x, y, RoofZ(x));
    lf_end_points();
    lf_begin_breaklines(name);
    // The first argument is 1 for the vertex that starts a line and 0 for one that continues it;
    // the kerbs below are fed the same way.
    lf_add_breakline_vertex(1, 50, 0, 105);
    lf_add_breakline_vertex(0, 50, 100, 105);
    lf_end_breaklines();
}
void LoadFlat(const char* name)
{
    lf_begin_points(name);
    for (const double x : { 0.0, 100.0 })
        for (const double y : { 0.0, 100.0 })
            lf_add_point(x, y, 100);
    lf_end_points();
}

// The roof's section is a triangle 100 m wide and 5 m high, 250 square metres, and over 100 m of
// length that makes 25,000 cubic metres. The flat surface lies at 100, so it and a datum of 100
// must give the same figure.
TEST_F(SurfaceOneAnswerTest, ARoofAgainstAFlatSurfaceAndAgainstTheDatumIsOneVolumeAndItsContoursAreStraight)
{
    // The roof's volume over 100 m: a prism of triangular section.
    const double exact = 100 * 100 * 5 / 2.0;
    for (const Settings& settings : kSettings) {
        SCOPED_TRACE(settings.what);
        Use(settings);
        LoadRoof("ROOF");
        LoadFlat("FLAT");
        Show("ROOF");
        Show("FLAT");
        Volume v;
        ASSERT_EQ(lf_volume_surfaces("ROOF", "FLAT", 0, &v.positive, &v.negative, &v.net, &v.thickness, &v.area), 1);
        EXPECT_NEAR(v.positive, exact, 1e-6 * exact) << "against the flat surface";
        EXPECT_NEAR(v.area, 10000, 1e-6);
        Show("ROOF");
        ASSERT_EQ(lf_volume_surfaces("ROOF", "", 100, &v.positive, &v.negative, &v.net, &v.thickness, &v.area), 1);
        EXPECT_NEAR(v.positive, exact, 1e-6 * exact) << "against the datum";

        // Contours every half metre: two straight lines a level, each the
        // whole 100 m long, where the roof's planes reach the level.
        Show("ROOF");
        lf_opt.interval = 0.5;
        const std::vector<ContourLine> lines = Contours("ROOF");
        ASSERT_FALSE(lines.empty());
        int off = 0;
        // One slot for each half metre from 100 up, holding the summed length of the contours at
        // that level; level 103.5 falls in slot 7.
        std::vector<double> length(20, 0);
        for (const ContourLine& line : lines) {
            // The distance from the ridge at which the roof reaches this level: at 103 it is 20 m,
            // so the two lines should run along x = 30 and x = 70.
            const double half = (105 - line.level) * 10;
            for (size_t i = 0; i < line.points.size(); ++i) {
                const lf_point& p = line.points[i];
                const double miss = std::fabs(std::fabs(p.x - 50) - half);
                // The counter is raised for each bad vertex, but only the first five are printed,
                // so a widespread failure stays readable while `off` still gives its full extent.
                if ((miss > 1e-3 || std::fabs(p.z - line.level) > 1e-9) && ++off <= 5)
                    ADD_FAILURE() << "level " << line.level << ": " << p.x << " " << p.y << " is " << miss
                                  << " m off";
                if (i > 0) {
                    // Rounded, so that a level a hair under its nominal value does not drop a
                    // slot. A level below 100 would turn into a huge unsigned number, which the
                    // bounds test then rejects.
                    const size_t at = static_cast<size_t>(std::lround((line.level - 100) * 2));
                    if (at < length.size())
                        length[at] += std::hypot(p.x - line.points[i - 1].x, p.y - line.points[i - 1].y);
                }
            }
        }
        EXPECT_EQ(off, 0);
        // Checks levels 100.5 to 104.5. The levels 100 and 105 are left out because there the
        // contour would fall on the roof's outer edges or on the ridge, not across its planes.
        for (size_t at = 1; at < 10; ++at)
            EXPECT_NEAR(length[at], 200, 1e-3) << "level " << 100 + 0.5 * double(at);
    }
}

// Kerbs: bottom and top breaklines 0.15 m apart over a scatter of points
// on a rolling ground.
double Ground(double x, double y)
{
    return 100 + 0.02 * x + 0.01 * y + 0.5 * std::sin(x / 7) * std::cos(y / 9);
}

TEST_F(SurfaceOneAnswerTest, ElevationsOnAnEnforcedBreaklineAreTheBreaklines)
{
    struct Line {
        std::vector<lf_point> vertices;
    };
    std::vector<Line> kerbs;
    for (const double y0 : { 15.0, 40.0 }) {
        Line bottom, top;
        for (double x = 5; x <= 55; x += 1) {
            const double y = y0 + 2 * std::sin(x / 11);
            bottom.vertices.push_back({ x, y, Ground(x, y) });
            top.vertices.push_back({ x, y + 0.15, Ground(x, y) + 0.15 });
        }
        kerbs.push_back(bottom);
        kerbs.push_back(top);
    }
    for (const Settings& settings : kSettings) {
        SCOPED_TRACE(settings.what);
        Use(settings);
        // Seeded afresh in each pass, so both settings get the same scatter and a difference
        // between them cannot come from the points.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0, 60);
        lf_begin_points("KERBS");
        for (int i = 0; i < 400; ++i) {
            const double x = at(random), y = at(random);
            // The crew's shots keep off the kerbs themselves.
            bool on_kerb = false;
            // Drops shots within 1 m in y of a bottom line, which takes in the top line as well at
            // 0.15 m. The x range allows 1 m beyond the ends of the kerbs at 5 and 55.
            for (const double y0 : { 15.0, 40.0 })
                on_kerb = on_kerb || (x > 4 && x < 56 && std::fabs(y - y0 - 2 * std::sin(x / 11)) < 1);
            if (!on_kerb)
                lf_add_point(x, y, Ground(x, y));
        }
        lf_end_points();
        lf_begin_breaklines("KERBS");
        for (const Line& line : kerbs)
            for (size_t k = 0; k < line.vertices.size(); ++k)
                lf_add_breakline_vertex(k == 0 ? 1 : 0, line.vertices[k].x, line.vertices[k].y, line.vertices[k].z);
        lf_end_breaklines();
        Show("KERBS");
        int off = 0, samples = 0;
        double worst = 0;
        for (const Line& line : kerbs)
            for (size_t k = 0; k + 1 < line.vertices.size(); ++k)
                for (int s = 0; s <= 20; ++s) {
                    const double f = s / 20.0;
                    const lf_point& a = line.vertices[k];
                    const lf_point& b = line.vertices[k + 1];
                    const double x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
                    // The reference is the straight line between the two vertices, not Ground at
                    // (x, y), which curves between them.
                    const double expected = a.z + f * (b.z - a.z);
                    double z = 0;
                    ++samples;
                    if (lf_elevation_at("KERBS", x, y, &z) != 1 || std::fabs(z - expected) > 1e-3) {
                        ++off;
                        worst = std::max(worst, std::fabs(z - expected));
                    }
                }
        EXPECT_EQ(off, 0) << "of " << samples << " samples, worst " << worst << " m";
    }
}

// A faces table with corners by place: the load as the program makes it.
struct FacesFile {
    std::vector<lf_point> points; // fed as the surface's points
    std::vector<double> places;
    std::vector<uint32_t> corners;
    std::vector<Face> faces;
    // Returns the new point's number, counted from 0. A repeated plan position is not merged here;
    // the tests of merged and coinciding points rely on getting a separate number for each.
    uint32_t Place(double x, double y, double z)
    {
        points.push_back({ x, y, z });
        places.push_back(x);
        places.push_back(y);
        return static_cast<uint32_t>(places.size() / 2 - 1);
    }
    // The three points must have been placed already, as their coordinates are looked up at once
    // and without a range check. A deliberately bad number therefore has to go straight into
    // `corners`.
    void AddFace(uint32_t a, uint32_t b, uint32_t c)
    {
        corners.insert(corners.end(), { a, b, c });
        Face f;
        const uint32_t k[3] = { a, b, c };
        for (size_t j = 0; j < 3; ++j)
            f[j] = { points[k[j]].x, points[k[j]].y, points[k[j]].z };
        faces.push_back(f);
    }
    // The points go in first, then the faces that refer to them by number. The face count comes
    // from `corners`, so entries inserted by hand are included, and `hidden`, when given, needs
    // one byte for each of them.
    int Load(const char* name, const std::vector<unsigned char>& hidden = {}) const
    {
        lf_begin_points(name);
        for (const lf_point& p : points)
            lf_add_point(p.x, p.y, p.z);
        lf_end_points();
        return lf_set_faces(name, static_cast<long>(places.size() / 2), places.data(),
            static_cast<long>(corners.size() / 3), corners.data(), hidden.empty() ? nullptr : hidden.data());
    }
};

// Three by three cells of 10 m, two faces a cell, on a sloped ground.
FacesFile Lattice3()
{
    FacesFile file;
    // Points are numbered row by row, r * 4 + c, so point 6 is row 1, column 2, at (20, 10).
    uint32_t at[4][4];
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 3; ++c)
            at[r][c] = file.Place(c * 10.0, r * 10.0, 100 + 0.3 * c * 10 + 0.1 * r * 10 + (c * r) % 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cell (r, c) gives faces 2 * (r * 3 + c) and the one after it, split along the
            // diagonal from lower left to upper right. Tests rely on this order to find a face's
            // column from its number.
            file.AddFace(at[r][c], at[r][c + 1], at[r + 1][c + 1]);
            file.AddFace(at[r][c], at[r + 1][c + 1], at[r + 1][c]);
        }
    return file;
}

// The plane of the face holding (x, y), or NaN.
double FacePlaneAt(const std::vector<Face>& faces, double x, double y)
{
    const Corner p { x, y, 0 };
    for (const Face& f : faces) {
        const double whole = Cross(f[0], f[1], f[2]);
        // Barycentric weights: dividing by the face's own signed area makes them independent of
        // its direction. The small negative allowance further down accepts a point on a shared
        // edge despite rounding, and there either neighbour gives the same height.
        const double w0 = Cross(p, f[1], f[2]) / whole, w1 = Cross(f[0], p, f[2]) / whole;
        const double w2 = 1 - w0 - w1;
        if (w0 >= -1e-12 && w1 >= -1e-12 && w2 >= -1e-12)
            return w0 * f[0].z + w1 * f[1].z + w2 * f[2].z;
    }
    return std::nan("");
}

std::string BoxesText(const ScriptedMessageBoxes& boxes)
{
    std::string all;
    // The line break after each box keeps a searched phrase from matching across two messages.
    for (const auto& box : boxes.shown)
        all += std::string(box.text) + "\n";
    return all;
}

long ShownTriangles(const char* name)
{
    double x0, y0, z0, x1, y1, z1;
    long points = 0, breaklines = 0, triangles = 0, size = 0;
    lf_surface_stats stats {};
    CString description;
    EXPECT_EQ(lf_surface_info(name, &x0, &y0, &z0, &x1, &y1, &z1, &points, &breaklines, &triangles, &stats,
                  &description, &size),
        1);
    return triangles;
}

TEST_F(SurfaceOneAnswerTest, APointNoFaceNamesIsLeftOutWithAMessageAndEveryFaceStays)
{
    for (const Settings& settings : kSettings) {
        SCOPED_TRACE(settings.what);
        Use(settings);
        boxes.shown.clear();
        FacesFile file = Lattice3();
        // Listed among the points, inside a face, named by none.
        file.Place(13, 6, 250);
        ASSERT_EQ(file.Load("STRAY"), 1);
        const surf* s = surf_find("STRAY");
        ASSERT_NE(s, nullptr);
        // Seventeen points were handed over and the 4 by 4 lattice remains. Had the stray at
        // height 250 been triangulated, it would have split the face around it and raised a spike
        // of about 150 m.
        EXPECT_EQ(s->np, 16u);
        EXPECT_EQ(ShownTriangles("STRAY"), 18);
        int wrong = 0;
        for (double x = 0.5; x < 30; x += 1.7)
            for (double y = 0.5; y < 30; y += 1.3) {
                const double plane = FacePlaneAt(file.faces, x, y);
                double z = 0;
                // The tolerance is the same in both passes: even with blended elevations shipped,
                // a surface loaded with stored faces must answer with the plane of the face.
                if ((lf_elevation_at("STRAY", x, y, &z) != 1 || std::fabs(z - plane) > 1e-9) && ++wrong <= 5)
                    ADD_FAILURE() << x << " " << y << ": " << z << " for " << plane;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_NE(BoxesText(boxes).find("1 point that no face names was left out"), std::string::npos)
            << BoxesText(boxes);
    }
}

TEST_F(SurfaceOneAnswerTest, AFaceNamingNoPointIsCountedInTheLoadsMessageAndTheOthersKeepTheirMarks)
{
    Use(kSettings[0]);
    FacesFile file = Lattice3();
    // First a face naming a point the file lacks (as the program hands
    // one over: a number past the table), then the lattice with its second
    // face marked invisible.
    file.corners.insert(file.corners.begin(), { 0, 1, UINT32_MAX });
    std::vector<unsigned char> hidden(file.corners.size() / 3, 0);
    // The inserted bad face is number 0, so number 2 here is file.faces[1]. If the load dropped
    // the bad face without moving the marks along with it, the mark would land on file.faces[2]
    // instead.
    hidden[2] = 1;
    ASSERT_EQ(file.Load("GAPPY", hidden), 1);
    // Nineteen faces were handed over; one names no point and one is invisible, which leaves 17.
    EXPECT_EQ(ShownTriangles("GAPPY"), 17);
    const std::string text = BoxesText(boxes);
    EXPECT_NE(text.find("1 stored faces were left out: 1 name no point of the surface"), std::string::npos) << text;
    // The invisible face is no surface; the face beside it is.
    double z = 0;
    // The mean of the corners lies strictly inside a face, so the answer cannot come from a
    // neighbour across a shared edge.
    const Face& invisible = file.faces[1];
    EXPECT_EQ(lf_elevation_at("GAPPY", (invisible[0].x + invisible[1].x + invisible[2].x) / 3,
                  (invisible[0].y + invisible[1].y + invisible[2].y) / 3, &z),
        0);
    const Face& shown = file.faces[0];
    EXPECT_EQ(lf_elevation_at("GAPPY", (shown[0].x + shown[1].x + shown[2].x) / 3,
                  (shown[0].y + shown[1].y + shown[2].y) / 3, &z),
        1);
}

TEST_F(SurfaceOneAnswerTest, PointsMergedAtOnePlanPositionAreNamedInTheLoadsMessage)
{
    Use(kSettings[0]);
    FacesFile file = Lattice3();
    // A vertical step: the corner (20, 10) again, a metre higher, for the
    // faces east of it.
    const uint32_t upper = file.Place(20, 10, file.points[6].z + 1);
    // f / 2 is the cell and its remainder by 3 the column; column 2 spans x = 20 to 30. Faces west
    // of the step go on naming point 6, so both heights are in use when the load has to merge
    // them.
    for (size_t f = 0; f < file.corners.size() / 3; ++f)
        if ((f / 2) % 3 == 2)
            for (size_t j = 0; j < 3; ++j)
                if (file.corners[f * 3 + j] == 6)
                    file.corners[f * 3 + j] = upper;
    ASSERT_EQ(file.Load("STEP"), 1);
    const std::string text = BoxesText(boxes);
    EXPECT_NE(text.find("1 points at the plan position of another point of another height were merged into it "
                        "(the first at 20, 10)"),
        std::string::npos)
        << text;
}

TEST_F(SurfaceOneAnswerTest, AFileWhosePointsLieAtOnePlaceSaysSo)
{
    Use(kSettings[0]);
    FacesFile file;
    const uint32_t a = file.Place(5, 5, 100), b = file.Place(5, 5, 100), c = file.Place(5, 5, 100);
    // Written directly instead of through AddFace, since no reference face is needed: the load is
    // expected to fail and to say why.
    file.corners = { a, b, c };
    EXPECT_EQ(file.Load("DOT"), 0);
    EXPECT_NE(BoxesText(boxes).find("no TIN could be built"), std::string::npos) << BoxesText(boxes);
}

TEST_F(SurfaceOneAnswerTest, OneMistypedElevationDoesNotExplodeTheContoursAtTheUsersInterval)
{
    for (const Settings& settings : kSettings) {
        SCOPED_TRACE(settings.what);
        Use(settings);
        boxes.shown.clear();
        std::mt19937 random(11);
        std::uniform_real_distribution<double> at(0, 100), height(100, 105);
        lf_begin_points("TYPO");
        for (int i = 0; i < 200; ++i)
            lf_add_point(at(random), at(random), height(random));
        // A single point at 1,000,000 among heights of 100 to 105 stretches the range so far that
        // an interval of 1 would ask for nearly a million levels.
        lf_add_point(50, 50, 1e6);
        lf_end_points();
        lf_opt.interval = 1;
        const std::vector<ContourLine> lines = Contours("TYPO");
        // The trace must stay small but not be given up: some contours are still drawn, and a
        // message tells the user.
        EXPECT_LT(lines.size(), 2000u);
        EXPECT_FALSE(lines.empty());
        EXPECT_NE(BoxesText(boxes).find("would be"), std::string::npos) << BoxesText(boxes);
        // A sane interval traces as asked, without a word.
        boxes.shown.clear();
        lf_begin_points("SANE");
        for (int i = 0; i < 200; ++i)
            lf_add_point(at(random), at(random), height(random));
        lf_end_points();
        // The interval is still 1 from the first half, so the elevation range is what differs, and
        // the boxes were cleared so that any message found now belongs to this surface.
        EXPECT_FALSE(Contours("SANE").empty());
        EXPECT_TRUE(boxes.shown.empty()) << BoxesText(boxes);
    }
}

TEST_F(SurfaceOneAnswerTest, ALoneSignOrPointInALevelFileIsNoLevel)
{
    Use(kSettings[0]);
    Put("levels.txt", "-\n0.5\n.\n-0.5\n+\n1\n");
    const std::string path = Path("levels.txt");
    std::snprintf(lf_opt.elevfile, sizeof lf_opt.elevfile, "%s", path.c_str());
    std::vector<double> levels;
    std::vector<int> colours;
    ASSERT_TRUE(contour_levels(-2, 2, levels, colours));
    // The three numbers survive in the order of the file, unsorted. A lone sign or point read as a
    // number would show up here as an extra level.
    EXPECT_EQ(levels, (std::vector<double> { 0.5, -0.5, 1 }));
}

} // namespace surface_one_answer_test
