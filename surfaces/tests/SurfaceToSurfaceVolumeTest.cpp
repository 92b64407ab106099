// The volume between two surfaces of stored faces: it covers exactly where
// both have faces, and is the integral of their difference over the overlay
// of both sets of faces, whatever the two surfaces' structures.
#include "FaceOverlay.h"
#include "LandXmlSurfaceFixture.h"
#include "LatticeFaces.h"

#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"
#include "surfaces/engine/surf_volume.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kw_surface_to_surface_volume_test {

// Cells of a 5 x 5 lattice of 10 m cells, by column and row.
using Cells = std::set<std::pair<int, int>>;
// Two faces a cell outside the gaps.
std::vector<LatticeFace> Tris(const Cells& gaps)
{
    return LatticeFaces(5, [&gaps](int c, int r) { return gaps.count({ c, r }) > 0; });
}
// A surface of those faces, its points at (10 c, 10 r) with heights z(c, r).
std::string Xml(const char* name, const Cells& gaps, const std::function<double(int, int)>& z)
{
    std::ostringstream xml;
    xml.precision(17);
    std::set<std::pair<int, int>> used;
    for (auto& t : Tris(gaps))
        for (auto& p : t)
            used.insert(p);
    xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
    for (auto& [c, r] : used)
        xml << "<P id=\"" << r * 6 + c + 1 << "\">" << r * 10.0 << " " << c * 10.0 << " " << z(c, r) << "</P>";
    xml << "</Pnts><Faces>";
    for (auto& t : Tris(gaps))
        xml << "<F>" << t[0].second * 6 + t[0].first + 1 << " " << t[1].second * 6 + t[1].first + 1 << " "
            << t[2].second * 6 + t[2].first + 1 << "</F>";
    xml << "</Faces></Definition></Surface>";
    return xml.str();
}
// The upper and the lower ground: no two faces share a plane.
double ZA(int c, int r) { return 100 + 3 * c + 2 * r + (c * r) % 3; }
double ZB(int c, int r) { return ZA(c, r) - 1 - 0.1 * c; }
class SurfaceToSurfaceVolumeTest : public LandXmlSurfaceFixture { };

// A surface of stored faces: its points and its faces as 0-based corners.
struct Tin {
    std::vector<Corner> points;
    std::vector<std::array<int, 3>> faces;
    std::vector<Face> Faces() const
    {
        std::vector<Face> out;
        for (const auto& f : faces)
            out.push_back({ points[size_t(f[0])], points[size_t(f[1])], points[size_t(f[2])] });
        return out;
    }
    std::string Xml(const std::string& name) const
    {
        std::ostringstream xml;
        xml.precision(17);
        xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
        for (size_t i = 0; i < points.size(); ++i)
            xml << "<P id=\"" << i + 1 << "\">" << points[i].y << " " << points[i].x << " " << points[i].z << "</P>";
        xml << "</Pnts><Faces>";
        for (const auto& f : faces)
            xml << "<F>" << f[0] + 1 << " " << f[1] + 1 << " " << f[2] + 1 << "</F>";
        xml << "</Faces></Definition></Surface>";
        return xml.str();
    }
};

using Height = std::function<double(double, double)>;

// Ground with relief: no two of its faces share a plane.
double Ground(double x, double y)
{
    return 100 + 0.05 * x + 0.03 * y + 1.5 * std::sin(x / 13) * std::cos(y / 17) + 0.2 * std::sin(x * y / 50);
}

// A lattice of nx x ny cells of `step` from (x0, y0), each cell split along
// the diagonal `diagonal` picks (0 from its lower left corner, 1 from its
// lower right), the points shaken by up to `shake` of a step, no face in
// the cells `gap` names.
Tin Lattice(double x0, double y0, int nx, int ny, double step, const Height& z, int diagonal, double shake = 0,
    const std::function<bool(int, int)>& gap = nullptr)
{
    Tin t;
    for (int r = 0; r <= ny; ++r)
        for (int c = 0; c <= nx; ++c) {
            const bool inner = c > 0 && r > 0 && c < nx && r < ny;
            const double dx = inner ? shake * step * std::sin(7.1 * c + 3.3 * r) : 0;
            const double dy = inner ? shake * step * std::cos(5.7 * c - 2.9 * r) : 0;
            const double x = x0 + c * step + dx, y = y0 + r * step + dy;
            t.points.push_back({ x, y, z(x, y) });
        }
    auto id = [nx](int c, int r) { return r * (nx + 1) + c; };
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            if (gap && gap(c, r))
                continue;
            if (diagonal == 0) {
                t.faces.push_back({ id(c, r), id(c + 1, r), id(c + 1, r + 1) });
                t.faces.push_back({ id(c, r), id(c + 1, r + 1), id(c, r + 1) });
            } else {
                t.faces.push_back({ id(c, r), id(c + 1, r), id(c, r + 1) });
                t.faces.push_back({ id(c + 1, r), id(c + 1, r + 1), id(c, r + 1) });
            }
        }
    return t;
}

// A road as a designer's program writes it: cross sections every `spacing`
// along x from x0 to x1 about the centre line y = yc, at the offsets given,
// each section's points joined to the next one's.
Tin Corridor(double x0, double x1, double spacing, double yc, const std::vector<double>& offsets,
    const std::function<double(double, double)>& z)
{
    Tin t;
    const int sections = static_cast<int>(std::round((x1 - x0) / spacing)) + 1;
    const int across = static_cast<int>(offsets.size());
    for (int s = 0; s < sections; ++s)
        for (double o : offsets) {
            const double x = x0 + s * spacing;
            t.points.push_back({ x, yc + o, z(x, o) });
        }
    for (int s = 0; s + 1 < sections; ++s)
        for (int k = 0; k + 1 < across; ++k) {
            const int a = s * across + k, b = a + 1, c = a + across, d = c + 1;
            t.faces.push_back({ a, c, d });
            t.faces.push_back({ a, d, b });
        }
    return t;
}

// A level pad of half width `half` at `level` about (cx, cy), its batters
// falling 1 in 2 over `run` to their toe.
Tin Pad(double cx, double cy, double half, double level, double run)
{
    Tin t;
    const double sx[4] = { -1, 1, 1, -1 }, sy[4] = { -1, -1, 1, 1 };
    for (int k = 0; k < 4; ++k)
        t.points.push_back({ cx + sx[k] * half, cy + sy[k] * half, level });
    for (int k = 0; k < 4; ++k)
        t.points.push_back({ cx + sx[k] * (half + run), cy + sy[k] * (half + run), level - run / 2 });
    t.faces = { { 0, 1, 2 }, { 0, 2, 3 } };
    for (int k = 0; k < 4; ++k) {
        const int a = k, b = (k + 1) % 4;
        t.faces.push_back({ a + 4, b + 4, b });
        t.faces.push_back({ a + 4, b, a });
    }
    return t;
}

Tin Shifted(Tin t, double dx, double dy)
{
    for (Corner& p : t.points)
        p.x += dx, p.y += dy;
    return t;
}

struct Pair {
    const char* what;
    Tin first, second;
};

std::vector<Pair> Pairs()
{
    const Height ground = Ground;
    const Height other = [](double x, double y) { return Ground(x, y) + 0.8 * std::sin(x / 9 + y / 11); };
    const Height road = [](double x, double o) {
        const double a = std::fabs(o);
        // A 7 m carriageway with 2 % crossfall, 1 m verges, then 1:2
        // batters cut into the ground.
        const double centre = 100.9 + 0.04 * x;
        return a <= 3.5 ? centre - 0.02 * a : a <= 4.5 ? centre - 0.07 : centre - 0.07 + (a - 4.5) / 2;
    };
    const Height pile = [](double x, double y) {
        const double r = std::hypot(x - 20, y - 18);
        return Ground(x, y) + std::max(0.0, 6 - r / 2) - 0.3;
    };
    const std::vector<double> offsets = { -12, -8.5, -4.5, -3.5, 0, 3.5, 4.5, 8.5, 12 };
    std::vector<Pair> pairs;
    pairs.push_back({ "lattices with opposite diagonals", Lattice(0, 0, 8, 6, 10, ground, 0),
        Lattice(0, 0, 8, 6, 10, other, 1) });
    pairs.push_back({ "road of sections every 10 m over a survey", Lattice(0, 0, 20, 12, 5, ground, 1, 0.3),
        Corridor(8, 88, 10, 31, offsets, road) });
    pairs.push_back({ "road of sections every 20 m over a survey", Lattice(0, 0, 20, 12, 5, ground, 0, 0.3),
        Corridor(5, 85, 20, 29.3, offsets, road) });
    pairs.push_back({ "pad with batters over a survey", Lattice(0, 0, 20, 12, 5, ground, 1, 0.25),
        Pad(47.3, 31.1, 12, 102.5, 6) });
    pairs.push_back({ "stockpile after and before", Lattice(1.5, 0.5, 12, 12, 3, pile, 0, 0.2),
        Lattice(0, 0, 10, 10, 4, ground, 1, 0.1) });
    pairs.push_back({ "outlines that differ and a concave notch",
        Lattice(0, 0, 8, 6, 10, ground, 0, 0.2, [](int c, int r) { return c >= 5 && r >= 3; }),
        Shifted(Lattice(0, 0, 7, 7, 9, other, 1, 0.3), 17.5, 7.3) });
    pairs.push_back(
        { "one inside the other", Lattice(0, 0, 10, 8, 10, ground, 0, 0.3), Pad(40.7, 35.2, 10, 101.2, 4) });
    pairs.push_back({ "disjoint", Lattice(0, 0, 4, 4, 10, ground, 0), Shifted(Lattice(0, 0, 4, 4, 10, other, 1), 300, 0) });
    return pairs;
}

struct Volumes {
    int answer = 0;
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
};

Volumes Between(const std::string& first, const std::string& second, const std::vector<Corner>& boundary)
{
    Volumes v;
    if (boundary.empty()) {
        v.answer = lf_volume_surfaces(first.c_str(), second.c_str(), 0, &v.positive, &v.negative, &v.net,
            &v.thickness, &v.area);
        return v;
    }
    lf_volume_area_begin(first.c_str(), second.c_str(), 0);
    for (const Corner& c : boundary)
        lf_volume_area_add(c.y, c.x, 0);
    v.answer = lf_volume_area_compute(&v.positive, &v.negative, &v.net, &v.thickness, &v.area);
    lf_volume_area_end();
    return v;
}

// Reads the shipped "lf.qcf" as the program's start does, from a support
// folder of the shipped files.
void UseShippedSettings()
{
    const std::string folder = testing::TempDir() + "/surface-to-surface-support";
    std::filesystem::create_directories(folder);
    for (const lf_support_file& file : lf_support_files())
        std::ofstream(folder + "/" + file.name, std::ios::binary).write(file.bytes, std::streamsize(file.size));
    cad_set_support_folder(folder.c_str());
    lf_settings_reset();
    ASSERT_EQ(lf_settings_read("lf.qcf"), 0);
}

} // namespace kw_surface_to_surface_volume_test
using namespace kw_surface_to_surface_volume_test;

TEST_F(SurfaceToSurfaceVolumeTest, TheVolumeBetweenSurfacesWithDifferentGapsCoversWhereBothHaveFaces)
{
    const Cells ga { { 2, 2 } }, gb { { 1, 1 }, { 3, 2 }, { 4, 4 } };
    const std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">" + Xml("A", ga, ZA)
        + Xml("B", gb, ZB) + "</Surfaces></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    lf_settings_reset();
    app.SetSurfacePreserveTin(1);
    auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
    for (const char* n : { "A", "B" }) {
        CSurface* s = set->GetSurfaceMap().Find(n);
        s->SetMode(CSurface::kModeSolid, true);
        ASSERT_EQ(s->UpdateDisplay(0), 1);
    }
    // Where both have faces they share the faces, and the difference is
    // linear on each: its prism is its centroid value times the area.
    double exact = 0, area = 0;
    Cells both = ga;
    both.insert(gb.begin(), gb.end());
    for (auto& t : Tris(both)) {
        double x[3], y[3], d[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = t[k].first * 10.0;
            y[k] = t[k].second * 10.0;
            d[k] = ZA(t[k].first, t[k].second) - ZB(t[k].first, t[k].second);
        }
        const double a = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
        area += a;
        exact += a * (d[0] + d[1] + d[2]) / 3;
    }
    double positive = 0, negative = 0, net = 0, thickness = 0, plan = 0;
    ASSERT_EQ(lf_volume_surfaces("A", "B", 0, &positive, &negative, &net, &thickness, &plan), 1);
    std::printf("exact %.6f over %.6f; library %.6f %.6f over %.6f\n", exact, area, positive, negative, plan);
    EXPECT_NEAR(plan, area, 1e-6 * area);
    EXPECT_NEAR(positive, exact, 1e-6 * exact);
}

TEST_F(SurfaceToSurfaceVolumeTest, TheVolumeBetweenTwoSurfacesIsTheOverlayOfTheirFacesWhateverTheirStructure)
{
    const std::vector<Pair> pairs = Pairs();
    std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">";
    for (size_t i = 0; i < pairs.size(); ++i)
        xml += pairs[i].first.Xml("P" + std::to_string(i) + "A") + pairs[i].second.Xml("P" + std::to_string(i) + "B");
    xml += "</Surfaces></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    lf_settings_reset();
    app.SetSurfacePreserveTin(1);
    auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
    ASSERT_NE(set, nullptr);
    for (size_t i = 0; i < pairs.size(); ++i)
        for (const char* side : { "A", "B" }) {
            CSurface* s = set->GetSurfaceMap().Find(("P" + std::to_string(i) + side).c_str());
            ASSERT_NE(s, nullptr);
            s->SetMode(CSurface::kModeSolid, true);
            ASSERT_EQ(s->UpdateDisplay(0), 1);
        }
    // A boundary across both outlines of every pair, with a notch of its own.
    const std::vector<Corner> boundary
        = { { 6.3, 4.1, 0 }, { 71.7, 9.9, 0 }, { 66.2, 52.8, 0 }, { 38.4, 27.6, 0 }, { 12.9, 58.3, 0 } };
    // The shipped settings, and with them the side limit on: it hides long
    // triangles the program makes from points, not faces a file stored.
    const std::string settings[] = { "shipped", "shipped, sides limited to 3 m", "library defaults" };
    for (const std::string& setting : settings) {
        if (setting == "library defaults") {
            lf_settings_reset();
        } else {
            UseShippedSettings();
            if (setting != "shipped")
                lf_set_max_tin_side(3);
        }
        for (size_t i = 0; i < pairs.size(); ++i)
            for (bool inside : { false, true }) {
                const Pair& pair = pairs[i];
                SCOPED_TRACE(std::string(pair.what) + (inside ? ", inside the boundary" : "") + ", " + setting);
                const std::vector<Corner> area = inside ? boundary : std::vector<Corner>();
                const face_overlay::Overlay exact
                    = face_overlay::ExactOverlay(pair.first.Faces(), pair.second.Faces(), area);
                const std::string a = "P" + std::to_string(i) + "A", b = "P" + std::to_string(i) + "B";
                const Volumes there = Between(a, b, area), back = Between(b, a, area);
                if (exact.area == 0) {
                    EXPECT_EQ(there.answer, 0);
                    EXPECT_EQ(back.answer, 0);
                    continue;
                }
                ASSERT_EQ(there.answer, 1) << vol_failure();
                ASSERT_EQ(back.answer, 1) << vol_failure();
                const double scale = exact.positive - exact.negative;
                EXPECT_NEAR(there.positive, exact.positive, 1e-9 * scale);
                EXPECT_NEAR(there.negative, exact.negative, 1e-9 * scale);
                EXPECT_NEAR(there.net, exact.positive + exact.negative, 1e-9 * scale);
                EXPECT_NEAR(there.area, exact.area, 1e-9 * exact.area);
                EXPECT_NEAR(there.thickness, (exact.positive + exact.negative) / exact.area, 1e-9 * scale / exact.area);
                // The other way round: the same magnitudes, cut and fill
                // changed over.
                EXPECT_NEAR(back.positive, -exact.negative, 1e-9 * scale);
                EXPECT_NEAR(back.negative, -exact.positive, 1e-9 * scale);
                EXPECT_NEAR(back.area, exact.area, 1e-9 * exact.area);
            }
        // Against a level, too, every stored face counts.
        const double datum = 101, far = 1e6;
        const std::vector<Face> level = { { { { -far, -far, datum }, { far, -far, datum }, { far, far, datum } } },
            { { { -far, -far, datum }, { far, far, datum }, { -far, far, datum } } } };
        for (size_t i = 0; i < pairs.size(); ++i) {
            SCOPED_TRACE(std::string(pairs[i].what) + ", the first against a level, " + setting);
            const face_overlay::Overlay exact = face_overlay::ExactOverlay(pairs[i].first.Faces(), level);
            Volumes v;
            ASSERT_EQ(lf_volume_surfaces(("P" + std::to_string(i) + "A").c_str(), "", datum, &v.positive, &v.negative,
                          &v.net, &v.thickness, &v.area),
                1)
                << vol_failure();
            const double scale = exact.positive - exact.negative;
            EXPECT_NEAR(v.positive, exact.positive, 1e-9 * scale);
            EXPECT_NEAR(v.negative, exact.negative, 1e-9 * scale);
            EXPECT_NEAR(v.area, exact.area, 1e-9 * exact.area);
        }
    }
}

TEST_F(SurfaceToSurfaceVolumeTest, WhereTheSurfacesCoincideTheyDifferByNothingAtEveryOrigin)
{
    // A design that is the ground but for a pad lifted 1.5 m over the
    // middle of a lattice of 2.5 m, tying into the ground in the cells round
    // it. Over a ground with relief the design keeps the ground's faces;
    // over a plane it joins the lattice along the other diagonals. Either
    // way the difference is linear on each of the design's faces, with the
    // lift at its corners: its integral is each face's area times its
    // corners' mean lift, and the plan area that of the faces with a lift.
    constexpr int kCells = 16;
    constexpr double kStep = 2.5;
    auto lifted = [](int c, int r) { return c >= 6 && c <= 10 && r >= 5 && r <= 11; };
    const struct {
        const char* what;
        Height ground;
        int groundDiagonal, designDiagonal;
    } kinds[] = {
        { "ground with relief, faces shared", [](double x, double y) { return Ground(x, y); }, 0, 0 },
        { "a plane, faces along the other diagonals", [](double x, double y) { return 100 + 0.1 * x + 0.05 * y; },
            0, 1 },
        { "a plane of steps that are no binary fractions",
            [](double x, double y) { return 97.3 + 0.013 * x - 0.021 * y; }, 1, 0 },
    };
    const struct {
        double east, north;
    } origins[] = { { 1250, 2500 }, { 512345.5, 6400012.25 }, { 10000000, 10000000 } };
    lf_settings_reset();
    app.SetSurfacePreserveTin(1);
    // A pad lifted by only a millimetre is no coinciding surface either.
    for (const double kLift : { 1.5, 0.001 })
    for (const auto& kind : kinds)
        for (const auto& origin : origins) {
            SCOPED_TRACE(std::string(kind.what) + " at " + std::to_string(origin.east) + " lifted "
                + std::to_string(kLift));
            ResetLibrary();
            ResetDocument();
            theSurfaceManager.RemoveAll();
            lf_settings_reset();
            const Height ground = [&](double x, double y) { return kind.ground(x - origin.east, y - origin.north); };
            const Height design = [&](double x, double y) {
                const int c = static_cast<int>(std::lround((x - origin.east) / kStep));
                const int r = static_cast<int>(std::lround((y - origin.north) / kStep));
                return ground(x, y) + (lifted(c, r) ? kLift : 0.0);
            };
            // The lattice's inner points shaken, as a survey's lie.
            const Tin lower
                = Lattice(origin.east, origin.north, kCells, kCells, kStep, ground, kind.groundDiagonal, 0.3);
            const Tin upper
                = Lattice(origin.east, origin.north, kCells, kCells, kStep, design, kind.designDiagonal, 0.3);
            double exactArea = 0, exactVolume = 0;
            for (const auto& f : upper.faces) {
                int raised = 0;
                for (int k : f)
                    raised += lifted(k % (kCells + 1), k / (kCells + 1)) ? 1 : 0;
                if (raised > 0) {
                    const Corner& a = upper.points[size_t(f[0])];
                    const Corner& b = upper.points[size_t(f[1])];
                    const Corner& c = upper.points[size_t(f[2])];
                    const double area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
                    exactArea += area;
                    exactVolume += area * kLift * raised / 3;
                }
            }
            const std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">" + upper.Xml("Design")
                + lower.Xml("Ground") + "</Surfaces></LandXML>";
            ASSERT_EQ(ReadText(xml), 1) << errorText;
            auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
            ASSERT_NE(set, nullptr);
            for (const char* n : { "Design", "Ground" }) {
                CSurface* s = set->GetSurfaceMap().Find(n);
                ASSERT_NE(s, nullptr);
                s->SetMode(CSurface::kModeSolid, true);
                ASSERT_EQ(s->UpdateDisplay(0), 1);
            }
            // Whole, and inside a boundary round all of it.
            const std::vector<Corner> round = { { origin.east - 1, origin.north - 1, 0 },
                { origin.east + 41, origin.north - 1, 0 }, { origin.east + 41, origin.north + 41, 0 },
                { origin.east - 1, origin.north + 41, 0 } };
            for (const auto& boundary : { std::vector<Corner>(), round }) {
                const Volumes v = Between("Design", "Ground", boundary);
                ASSERT_EQ(v.answer, 1) << vol_failure();
                EXPECT_NEAR(v.area, exactArea, 1e-6);
                EXPECT_NEAR(v.thickness, exactVolume / exactArea, 1e-6);
                EXPECT_NEAR(v.positive, exactVolume, 1e-6);
                // The design never goes below the ground: no fill at all.
                EXPECT_EQ(v.negative, 0.0);
                // And the other way round, the ground below the design.
                const Volumes back = Between("Ground", "Design", boundary);
                ASSERT_EQ(back.answer, 1) << vol_failure();
                EXPECT_NEAR(back.area, exactArea, 1e-6);
                EXPECT_NEAR(back.thickness, -exactVolume / exactArea, 1e-6);
                // Slivers where a face is cut off another's edge may keep
                // a trace far below any shown digit.
                EXPECT_NEAR(back.positive, 0.0, 1e-12);
            }
        }
}
