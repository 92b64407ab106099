// A surface read from a file is the integral of the file's own faces: never
// the figure of another surface. Each fixture is a LandXML file; the
// reference is the prism sum of its faces, worked here in long double from
// the points each face names (a four-point face as its two triangles, a
// face without plan area, such as a wall's, adding nothing). Where faces
// give one plan position two heights, contours end at the wall, an
// elevation on its line is the higher side's, a profile steps there, and a
// surface file keeps every face's heights.
#include "ContourLines.h"
#include "LandXmlSurfaceFixture.h"

#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/contour.h"
#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/engine/surf_drape.h"
#include "surfaces/engine/surf_volume.h"
#include "surfaces/engine/tin_faces.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_library.h"
#include "surfaces/lf_settings_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kw_surface_is_its_faces_test {

struct Pt {
    int id;
    double x, y, z;
};

struct Fixture {
    const char* what;
    std::vector<Pt> points;
    std::vector<std::vector<int>> faces;
    double datum;
};

void XmlSurface(std::ostringstream& xml, const char* name, const Fixture& f)
{
    xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
    for (const Pt& p : f.points)
        xml << "<P id=\"" << p.id << "\">" << p.y << " " << p.x << " " << p.z << "</P>";
    xml << "</Pnts><Faces>";
    for (const auto& face : f.faces) {
        xml << "<F>";
        for (size_t k = 0; k < face.size(); ++k)
            xml << (k > 0 ? " " : "") << face[k];
        xml << "</F>";
    }
    xml << "</Faces></Definition></Surface>";
}

// The fixture as surface S, and beside it surface L: a level plane at the
// fixture's datum reaching past it on every side.
std::string Xml(const Fixture& f)
{
    std::ostringstream xml;
    xml.precision(17);
    xml << "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">";
    XmlSurface(xml, "S", f);
    double low_x = 1e300, low_y = 1e300, high_x = -1e300, high_y = -1e300;
    for (const Pt& p : f.points) {
        low_x = std::min(low_x, p.x), low_y = std::min(low_y, p.y);
        high_x = std::max(high_x, p.x), high_y = std::max(high_y, p.y);
    }
    const Fixture level { "level", { { 1, low_x - 5, low_y - 5, f.datum }, { 2, high_x + 5, low_y - 5, f.datum },
        { 3, high_x + 5, high_y + 5, f.datum }, { 4, low_x - 5, high_y + 5, f.datum } },
        { { 1, 2, 3 }, { 1, 3, 4 } }, f.datum };
    XmlSurface(xml, "L", level);
    xml << "</Surfaces></LandXML>";
    return xml.str();
}

struct Exact {
    long double positive = 0, negative = 0, area = 0;
};

// The part of a linear function above zero over a triangle of plan area
// `area` with these corner values.
long double PositivePart(long double area, long double d0, long double d1, long double d2)
{
    const long double total = area * (d0 + d1 + d2) / 3;
    const int above = (d0 > 0) + (d1 > 0) + (d2 > 0);
    if (above == 3 || (above == 0))
        return above == 3 ? total : 0.0L;
    auto lone = [area](long double a, long double b, long double c) {
        return area * a * a * a / (3 * (a - b) * (a - c));
    };
    if (above == 1)
        return d0 > 0 ? lone(d0, d1, d2) : d1 > 0 ? lone(d1, d0, d2) : lone(d2, d0, d1);
    return total - (d0 <= 0 ? lone(d0, d1, d2) : d1 <= 0 ? lone(d1, d0, d2) : lone(d2, d0, d1));
}

// The prism of each triangle against the datum, split where it crosses.
void AddTriangle(Exact& e, const Pt& a, const Pt& b, const Pt& c, double datum)
{
    const long double area = std::fabs((static_cast<long double>(b.x) - a.x) * (static_cast<long double>(c.y) - a.y)
                                 - (static_cast<long double>(c.x) - a.x) * (static_cast<long double>(b.y) - a.y))
        / 2;
    if (area == 0)
        return;
    e.area += area;
    const long double d0 = static_cast<long double>(a.z) - datum, d1 = static_cast<long double>(b.z) - datum,
                      d2 = static_cast<long double>(c.z) - datum;
    const long double positive = PositivePart(area, d0, d1, d2);
    e.positive += positive;
    e.negative += area * (d0 + d1 + d2) / 3 - positive;
}

// The surface the faces draw: each face once however often the file
// writes it, in whichever turn or from whichever corner, a face naming a point the file lacks none,
// and a four-point face as its two triangles split along the diagonal
// inside it (the first and third points' when both are).
Exact ExactOf(const Fixture& f)
{
    std::map<int, Pt> byId;
    for (const Pt& p : f.points)
        byId[p.id] = p;
    const auto side = [](const Pt& a, const Pt& b, const Pt& c) {
        return (static_cast<long double>(b.x) - a.x) * (static_cast<long double>(c.y) - a.y)
            - (static_cast<long double>(b.y) - a.y) * (static_cast<long double>(c.x) - a.x);
    };
    std::set<std::vector<int>> drawn;
    Exact e;
    const auto add = [&](int a, int b, int c) {
        std::vector<int> key { a, b, c };
        std::sort(key.begin(), key.end());
        if (drawn.insert(key).second)
            AddTriangle(e, byId[a], byId[b], byId[c], f.datum);
    };
    std::set<std::vector<int>> written;
    for (const auto& face : f.faces) {
        if (std::any_of(face.begin(), face.end(), [&](int id) { return byId.count(id) == 0; }))
            continue;
        std::vector<int> points = face;
        std::sort(points.begin(), points.end());
        if (!written.insert(points).second)
            continue;
        if (face.size() == 3) {
            add(face[0], face[1], face[2]);
            continue;
        }
        const Pt &a = byId[face[0]], &b = byId[face[1]], &c = byId[face[2]], &d = byId[face[3]];
        if (side(a, c, b) * side(a, c, d) < 0) {
            add(face[0], face[1], face[2]);
            add(face[0], face[2], face[3]);
        } else {
            add(face[0], face[1], face[3]);
            add(face[1], face[2], face[3]);
        }
    }
    return e;
}

// A 40 x 30 m plot: the west half level at 10, the east half a pad at 11.5
// behind a vertical wall along x = 20.
Fixture Wall()
{
    return { "a pad behind a 1.5 m wall",
        { { 1, 0, 0, 10 }, { 2, 20, 0, 10 }, { 3, 20, 30, 10 }, { 4, 0, 30, 10 }, { 5, 20, 0, 11.5 },
            { 6, 40, 0, 11.5 }, { 7, 40, 30, 11.5 }, { 8, 20, 30, 11.5 } },
        { { 1, 2, 3 }, { 1, 3, 4 }, { 5, 6, 7 }, { 5, 7, 8 }, { 2, 5, 8 }, { 2, 8, 3 } }, 11 };
}

// A 110 m road: a 7 m carriageway at 50 between 0.15 m kerbs, footways of
// 2 m behind them.
Fixture Kerbs()
{
    const double ys[6] = { -2, 0, 0, 7, 7, 9 };
    const double zs[6] = { 50.15, 50.15, 50, 50, 50.15, 50.15 };
    Fixture f { "a road with 0.15 m kerbs", {}, {}, 50.1 };
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 6; ++k)
            f.points.push_back({ s * 6 + k + 1, s * 110.0, ys[k], zs[k] });
    for (int k = 0; k < 5; ++k)
        f.faces.push_back({ k + 1, k + 7, k + 8, k + 2 });
    return f;
}

// A 2 x 1 lattice whose middle points are stored twice, 0.3 m apart: the
// west cell's faces name the lower, the east cell's the upper.
Fixture PointTwice()
{
    return { "a point stored twice with two heights",
        { { 1, 0, 0, 100 }, { 2, 10, 0, 100 }, { 3, 20, 0, 100 }, { 4, 0, 10, 100 }, { 5, 10, 10, 100 },
            { 6, 20, 10, 100 }, { 7, 10, 0, 100.3 }, { 8, 10, 10, 100.3 } },
        { { 1, 2, 5 }, { 1, 5, 4 }, { 7, 3, 6 }, { 7, 6, 8 } }, 100.1 };
}

// A 40 x 30 m grid of 10 m cells, each a four-point face, on a slope.
Fixture Grid()
{
    Fixture f { "a grid of four-point faces", {}, {}, 100 };
    auto id = [](int c, int r) { return r * 5 + c + 1; };
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 4; ++c)
            f.points.push_back({ id(c, r), c * 10.0, r * 10.0, 100.2 + 0.01 * c * 10 + 0.02 * r * 10 });
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            f.faces.push_back({ id(c, r), id(c + 1, r), id(c + 1, r + 1), id(c, r + 1) });
    return f;
}

// The same grid with the cells' heights bent (each cell's corners not on
// one plane) and every other cell's face written from another corner.
Fixture BentGrid()
{
    Fixture f { "a grid of bent four-point faces", {}, {}, 101 };
    auto id = [](int c, int r) { return r * 5 + c + 1; };
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 4; ++c)
            f.points.push_back({ id(c, r), c * 10.0, r * 10.0, 100 + 0.3 * c + 0.5 * r + ((c * r) % 3) * 0.4 });
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if ((c + r) % 2 == 0)
                f.faces.push_back({ id(c, r), id(c + 1, r), id(c + 1, r + 1), id(c, r + 1) });
            else
                f.faces.push_back({ id(c + 1, r), id(c + 1, r + 1), id(c, r + 1), id(c, r) });
    return f;
}

// The sloping grid with its east half raised 0.8 m behind a wall along
// x = 20: the wall's nodes are stored twice, the west cells naming the
// lower, the east cells the upper, and the wall's own cells are vertical
// four-point faces between them.
Fixture GridWithWall()
{
    Fixture f { "a grid of four-point faces with a wall", {}, {}, 100.5 };
    auto id = [](int c, int r, bool upper) { return (upper ? 100 : 0) + r * 5 + c + 1; };
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 4; ++c) {
            const double z = 100.2 + 0.01 * c * 10 + 0.02 * r * 10;
            if (c <= 2)
                f.points.push_back({ id(c, r, false), c * 10.0, r * 10.0, z });
            if (c >= 2)
                f.points.push_back({ id(c, r, true), c * 10.0, r * 10.0, z + 0.8 });
        }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool upper = c >= 2;
            f.faces.push_back({ id(c, r, upper), id(c + 1, r, upper), id(c + 1, r + 1, upper), id(c, r + 1, upper) });
        }
        f.faces.push_back({ id(2, r, false), id(2, r + 1, false), id(2, r + 1, true), id(2, r, true) });
    }
    return f;
}

// Ground sloping east at 5 %: from 10 at x = 0 to 11 at the wall along
// x = 20, then from 12.5 behind it to 13.5 at x = 40.
Fixture SlopeBelowAWall()
{
    Fixture f { "slopes on both sides of a 1.5 m wall", {}, {}, 11 };
    const double xs[3] = { 0, 10, 20 };
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                const double x = xs[c] + 20 * side;
                f.points.push_back({ side * 100 + c * 3 + r + 1, x, r * 15.0, 10 + 0.05 * x + 1.5 * side });
            }
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r) {
                const int a = side * 100 + c * 3 + r + 1;
                f.faces.push_back({ a, a + 3, a + 4 });
                f.faces.push_back({ a, a + 4, a + 1 });
            }
    // The wall: the west side's east column against the east side's west.
    for (int r = 0; r < 2; ++r)
        f.faces.push_back({ 7 + r, 101 + r, 102 + r, 8 + r });
    return f;
}

// Its height at x: on the wall's line either side's.
bool OnSlopeBelowAWall(double x, double z, double tolerance)
{
    const bool west = x <= 20 + tolerance && std::fabs(10 + 0.05 * x - z) <= tolerance;
    const bool east = x >= 20 - tolerance && std::fabs(11.5 + 0.05 * x - z) <= tolerance;
    return west || east;
}

// Four-point faces that are not convex: a dart whose first and third
// points' diagonal runs outside it, beside a convex one, neither plane.
Fixture Darts()
{
    return { "non-convex four-point faces",
        { { 1, 0, 0, 10 }, { 2, 20, 10, 11 }, { 3, 0, 20, 12.5 }, { 4, 8, 10, 9 }, { 5, 30, 0, 10.5 },
            { 6, 30, 20, 11.7 } },
        { { 1, 2, 3, 4 }, { 1, 5, 6, 2 }, { 2, 6, 3 } }, 10.8 };
}

// The pad behind a wall with every face written clockwise.
Fixture ClockwiseWall()
{
    Fixture f = Wall();
    f.what = "a pad behind a wall, its faces clockwise";
    for (auto& face : f.faces)
        std::reverse(face.begin(), face.end());
    return f;
}

// The grid with some faces written twice, once in the other turn.
Fixture RepeatedFaces()
{
    Fixture f = BentGrid();
    f.what = "a grid with faces written twice";
    f.faces.push_back(f.faces[0]);
    std::vector<int> turned = f.faces[5];
    std::reverse(turned.begin(), turned.end());
    f.faces.push_back(turned);
    f.faces.push_back({ 1, 2, 7 });
    return f;
}

// The pad behind a wall with a face naming a point the file lacks.
Fixture UnknownPoint()
{
    Fixture f = Wall();
    f.what = "a face naming a point the file lacks";
    f.faces.push_back({ 4, 3, 99 });
    return f;
}

// Strips of faces between columns of points (x and the height at the
// first row) over rows 15 m apart, each cell two faces written
// counter-clockwise for columns running east: where a column lies west of
// the one before, that strip's faces turn the other way and fold back.
Fixture Strips(const char* what, const std::vector<std::pair<double, double>>& columns, int rows, double datum)
{
    Fixture f { what, {}, {}, datum };
    auto id = [rows](size_t c, int r) { return static_cast<int>(c) * (rows + 1) + r + 1; };
    for (size_t c = 0; c < columns.size(); ++c)
        for (int r = 0; r <= rows; ++r)
            f.points.push_back({ id(c, r), columns[c].first, r * 15.0, columns[c].second + 0.01 * r * 15.0 });
    for (size_t c = 0; c + 1 < columns.size(); ++c)
        for (int r = 0; r < rows; ++r) {
            f.faces.push_back({ id(c, r), id(c + 1, r), id(c + 1, r + 1) });
            f.faces.push_back({ id(c, r), id(c + 1, r + 1), id(c, r + 1) });
        }
    return f;
}

// A 100 m square pad in two faces, sloping, with a bank on its east edge
// whose foot was keyed 5 cm back over the pad: the bank's two faces fold
// back over it.
Fixture PadWithFoldedBank()
{
    return { "a pad with a bank folding 5 cm back over it",
        { { 1, 0, 0, 50 }, { 2, 100, 0, 51 }, { 3, 100, 100, 53 }, { 4, 0, 100, 52 }, { 5, 99.95, 0, 49 },
            { 6, 99.95, 100, 49 } },
        { { 1, 2, 3 }, { 1, 3, 4 }, { 2, 5, 6 }, { 2, 6, 3 } }, 51.5 };
}

// A 1.5 m wall whose top lies 0.2 m east of its toe: the ground west of it
// runs to the top, the wall's faces from the top back to the toe, the
// ground east of it from the toe on.
Fixture OverhangingWall()
{
    return Strips("a 1.5 m wall whose top lies 0.2 m over its toe",
        { { 0, 11.4 }, { 20.2, 11.5 }, { 20, 10 }, { 40, 10.2 } }, 2, 10.8);
}

// A road on a 20 m grid with a kerb along x = 20 (flow line, and its top
// 0.15 m east), one top-of-kerb point keyed 0.3 m west of where it lies.
Fixture KerbPointKeyedOver()
{
    Fixture f = Strips("a kerb point keyed 0.3 m west over a 20 m grid",
        { { 0, 100.2 }, { 20, 100 }, { 20.15, 100.15 }, { 40, 100.3 } }, 2, 100.1);
    for (Pt& p : f.points)
        if (p.x == 20.15 && p.y == 15)
            p.x = 19.85;
    return f;
}

// The fixture's faces that fold back: those whose corners run clockwise in
// plan (every fixture's surface runs counter-clockwise).
std::set<uint32_t> FoldedFaces(const Fixture& f)
{
    std::map<int, Pt> byId;
    for (const Pt& p : f.points)
        byId[p.id] = p;
    std::set<uint32_t> folded;
    for (size_t k = 0; k < f.faces.size(); ++k) {
        const Pt &a = byId[f.faces[k][0]], &b = byId[f.faces[k][1]], &c = byId[f.faces[k][2]];
        if ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) < 0)
            folded.insert(static_cast<uint32_t>(k));
    }
    return folded;
}

class SurfaceIsItsFacesTest : public LandXmlSurfaceFixture {
protected:
    CSurface* Load(const Fixture& f, int& loaded)
    {
        theSurfaceManager.RemoveAll();
        ResetDocument();
        surf_registry_reset();
        EXPECT_EQ(ReadText(Xml(f)), 1) << errorText;
        lf_settings_reset();
        app.SetSurfacePreserveTin(1);
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
        EXPECT_NE(set, nullptr);
        if (set == nullptr)
            return nullptr;
        CSurface* s = set->GetSurfaceMap().Find("S");
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return nullptr;
        s->SetMode(CSurface::kModeSolid, true);
        loaded = s->UpdateDisplay(0);
        return s;
    }
    // The fixture loaded; null (after a failure) when it does not load.
    CSurface* Loaded(const Fixture& f)
    {
        int loaded = 0;
        CSurface* s = Load(f, loaded);
        EXPECT_EQ(loaded, 1) << Messages();
        return loaded == 1 ? s : nullptr;
    }
    // The same made the library's current surface.
    CSurface* Current(const Fixture& f)
    {
        CSurface* s = Loaded(f);
        if (s != nullptr) {
            EXPECT_EQ(surf_set_current(s->GetLibraryName(), 0), 0);
        }
        return s;
    }
    // Surface L of the file last loaded, loaded into the library.
    CSurface* Second()
    {
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
        CSurface* s = set != nullptr ? set->GetSurfaceMap().Find("L") : nullptr;
        if (s == nullptr)
            return nullptr;
        s->SetMode(CSurface::kModeSolid, true);
        return s->UpdateDisplay(0) == 1 ? s : nullptr;
    }
    std::string Messages() const
    {
        std::string all;
        for (const std::string& m : messages)
            all += m + "\n";
        return all;
    }
};

} // namespace kw_surface_is_its_faces_test
using namespace kw_surface_is_its_faces_test;

TEST_F(SurfaceIsItsFacesTest, EachFileGivesTheIntegralOfItsFaces)
{
    const struct {
        Fixture f;
        // False where the file names a point it lacks or writes a face
        // twice: the load says so.
        bool clean;
    } cases[] = { { Wall(), true }, { Kerbs(), true }, { PointTwice(), true }, { Grid(), true },
        { BentGrid(), true }, { GridWithWall(), true }, { SlopeBelowAWall(), true }, { Darts(), true },
        { ClockwiseWall(), true }, { RepeatedFaces(), false }, { UnknownPoint(), false } };
    for (const auto& [f, clean] : cases) {
        SCOPED_TRACE(f.what);
        messages.clear();
        int loaded = 0;
        CSurface* s = Load(f, loaded);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(loaded, 1) << Messages();
        const Exact exact = ExactOf(f);
        // Against the datum (the difference surface), and against a level
        // surface at the datum (the overlay of the two surfaces' faces).
        CSurface* level = Second();
        ASSERT_NE(level, nullptr);
        for (const std::string& against : { std::string(), std::string(level->GetName()) }) {
            SCOPED_TRACE(against.empty() ? "datum" : "level surface");
            double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
            ASSERT_EQ(lf_volume_surfaces(s->GetName(), against.c_str(), f.datum, &positive, &negative, &net,
                          &thickness, &area),
                1)
                << Messages();
            const double tolerance = 1e-9 * std::max<double>(1.0, static_cast<double>(exact.area));
            EXPECT_NEAR(area, static_cast<double>(exact.area), tolerance);
            EXPECT_NEAR(positive, static_cast<double>(exact.positive), tolerance);
            EXPECT_NEAR(negative, static_cast<double>(exact.negative), tolerance);
            EXPECT_NEAR(net, static_cast<double>(exact.positive + exact.negative), tolerance);
        }
        // Nothing was left out: every point is named by a face, and a
        // vertical face is no fault.
        if (clean) {
            EXPECT_EQ(Messages().find("left out"), std::string::npos) << Messages();
        }
    }
}

TEST_F(SurfaceIsItsFacesTest, ANonConvexFourPointFaceHasNoHeightInItsNotch)
{
    // The dart's notch lies inside the points' hull but on no face; inside
    // the dart the height is the plane of the half the point lies in.
    int loaded = 0;
    CSurface* s = Load(Darts(), loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(loaded, 1) << Messages();
    double z = 0;
    EXPECT_EQ(lf_elevation_at(s->GetLibraryName(), 3, 10, &z), 0) << z;
    // Halves (1, 2, 4) and (2, 3, 4): at each one's centroid its corners' mean.
    ASSERT_EQ(lf_elevation_at(s->GetLibraryName(), 28 / 3.0, 20 / 3.0, &z), 1);
    EXPECT_NEAR(z, (10 + 11 + 9) / 3.0, 1e-9);
    ASSERT_EQ(lf_elevation_at(s->GetLibraryName(), 28 / 3.0, 40 / 3.0, &z), 1);
    EXPECT_NEAR(z, (11 + 12.5 + 9) / 3.0, 1e-9);
}

TEST_F(SurfaceIsItsFacesTest, APadBehindAWallHasTheVolumeWorkedByHand)
{
    // 600 m2 half a metre above the datum and 600 m2 a metre below it.
    int loaded = 0;
    CSurface* s = Load(Wall(), loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(loaded, 1) << Messages();
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    ASSERT_EQ(lf_volume_surfaces(s->GetName(), "", 11, &positive, &negative, &net, &thickness, &area), 1);
    EXPECT_NEAR(positive, 300, 1e-9);
    EXPECT_NEAR(negative, -600, 1e-9);
    EXPECT_NEAR(net, -300, 1e-9);
    EXPECT_NEAR(area, 1200, 1e-9);
}

TEST_F(SurfaceIsItsFacesTest, OnAWallsLineTheElevationIsTheHigherSidesAndTheInformationSaysSo)
{
    struct Case {
        double x, y, z;
    };
    int loaded = 0;
    CSurface* s = Load(SlopeBelowAWall(), loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(loaded, 1) << Messages();
    for (const Case& c : { Case { 20, 0, 12.5 }, Case { 20, 7, 12.5 }, Case { 20, 15, 12.5 }, Case { 20, 30, 12.5 },
             Case { 19.5, 7, 10.975 }, Case { 20.5, 7, 12.525 }, Case { 5, 20, 10.25 }, Case { 35, 20, 13.25 } }) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        double z = 0;
        ASSERT_EQ(lf_elevation_at(s->GetName(), c.x, c.y, &z), 1);
        EXPECT_NEAR(z, c.z, 1e-9);
    }
    const std::string info = static_cast<const char*>(s->GetInformationReport());
    EXPECT_NE(info.find("Two heights at one place: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("Points 7 and 101 at 20, 0: heights 11 and 12.5."), std::string::npos) << info;
    EXPECT_NE(info.find("on such a line the elevation is the higher side's"), std::string::npos) << info;

    // A point stored twice names both points and both heights.
    s = Load(PointTwice(), loaded);
    ASSERT_EQ(loaded, 1) << Messages();
    const std::string twice = static_cast<const char*>(s->GetInformationReport());
    EXPECT_NE(twice.find("Points 2 and 7 at 10, 0: heights 100 and 100.3."), std::string::npos) << twice;
    EXPECT_NE(twice.find("Points 5 and 8 at 10, 10: heights 100 and 100.3."), std::string::npos) << twice;
    double z = 0;
    ASSERT_EQ(lf_elevation_at(s->GetName(), 10, 5, &z), 1);
    EXPECT_NEAR(z, 100.3, 1e-9);
    ASSERT_EQ(lf_elevation_at(s->GetName(), 5, 5, &z), 1);
    EXPECT_NEAR(z, 100, 1e-9);
}

TEST_F(SurfaceIsItsFacesTest, ContoursEndAtAWallAndNeverRunAlongIt)
{
    int loaded = 0;
    CSurface* s = Load(SlopeBelowAWall(), loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(loaded, 1) << Messages();
    ASSERT_EQ(surf_set_current(s->GetLibraryName(), 0), 0);
    lf_state.pen.mode = 2;
    lf_state.pen.output = 1;
    lf_state.pen.dxf_head = kContourHead;
    lf_state.pen.dxf_vertex = kContourVertex;
    lf_state.pen.dxf_end = kContourEnd;
    lf_state.pen.dxf.clear();
    lf_opt.interval = 0.3;
    contour_output(0, 0);
    const std::vector<ContourLine> lines = ParseContourLines(lf_state.pen.dxf);
    // Levels 10.2 to 10.8 west of the wall, 12.6 to 13.5 east of it: one
    // straight line across the plot each, and none between the wall's foot
    // and its top.
    std::vector<double> levels;
    for (const ContourLine& line : lines) {
        SCOPED_TRACE(testing::Message() << "level " << line.level);
        levels.push_back(line.level);
        EXPECT_FALSE(line.level > 11 && line.level < 12.5);
        for (size_t k = 0; k < line.points.size(); ++k) {
            const lf_point& p = line.points[k];
            EXPECT_TRUE(OnSlopeBelowAWall(p.x, line.level, 1e-9)) << p.x << " " << p.y;
            if (k > 0) {
                EXPECT_FALSE(std::fabs(p.x - 20) < 1e-9 && std::fabs(line.points[k - 1].x - 20) < 1e-9)
                    << "along the wall at " << p.y;
            }
        }
        ASSERT_FALSE(line.points.empty());
        EXPECT_NEAR(std::fabs(line.points.back().y - line.points.front().y), 30, 1e-9);
    }
    std::sort(levels.begin(), levels.end());
    ASSERT_EQ(levels.size(), 7u);
    const double expected[7] = { 10.2, 10.5, 10.8, 12.6, 12.9, 13.2, 13.5 };
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(levels[k], expected[k], 1e-9);
}

TEST_F(SurfaceIsItsFacesTest, APointNoFaceNamesDoesNotTakeTheHeightOfANamedOneAtItsPlace)
{
    // The lattice with one face set, and an extra point at a named corner's
    // place (an earlier id, so first in the file's order) 2 m higher.
    Fixture f = Grid();
    f.points.push_back({ 0, 20, 10, 150 });
    messages.clear();
    int loaded = 0;
    CSurface* s = Load(f, loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(loaded, 1) << Messages();
    double z = 0;
    ASSERT_EQ(lf_elevation_at(s->GetName(), 20, 10, &z), 1);
    EXPECT_NEAR(z, 100.2 + 0.2 + 0.2, 1e-9);
}

TEST_F(SurfaceIsItsFacesTest, BreaklinesCrossingAtDifferentHeightsAreNamed)
{
    struct Case {
        const char* what;
        double crossingHeight;
        bool named;
    };
    for (const Case& c : { Case { "at one height", 100, false }, Case { "3 m apart", 103, true } }) {
        SCOPED_TRACE(c.what);
        theSurfaceManager.RemoveAll();
        surf_registry_reset();
        lf_settings_reset();
        messages.clear();
        lf_begin_points("CROSS");
        for (double x : { 0.0, 100.0 })
            for (double y : { 0.0, 100.0 })
                lf_add_point(x, y, 100);
        lf_end_points();
        lf_begin_breaklines("CROSS");
        // A level breakline at 100 across the plot, and one rising to the
        // crossing's height at its middle.
        lf_add_breakline_vertex(1, 10, 50, 100);
        lf_add_breakline_vertex(0, 90, 50, 100);
        lf_add_breakline_vertex(1, 50, 10, 100);
        lf_add_breakline_vertex(0, 50, 50, c.crossingHeight);
        lf_add_breakline_vertex(0, 50, 90, 100);
        lf_end_breaklines();
        double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
        const int answer = lf_volume_surfaces("CROSS", "", 99, &positive, &negative, &net, &thickness, &area);
        // The surface is built either way (the later breakline's height at
        // the crossing); a crossing at two heights is named.
        EXPECT_EQ(answer, 1) << Messages();
        EXPECT_EQ(Messages().find("Breaklines 1 and 2 cross at 50, 50 at heights 100 and 103") != std::string::npos,
            c.named)
            << Messages();
    }
}

TEST_F(SurfaceIsItsFacesTest, ASurfaceFileKeepsEachFacesHeights)
{
    for (const Fixture& f : { Wall(), Kerbs(), PointTwice(), GridWithWall(), SlopeBelowAWall() }) {
        SCOPED_TRACE(f.what);
        messages.clear();
        CSurface* s = Loaded(f);
        ASSERT_NE(s, nullptr);
        const std::string path = PathIn("walls.lfb");
        ASSERT_EQ(lf_write_lfb(s->GetLibraryName(), path.c_str(), "SAVED"), 1) << Messages();
        // Read back into a registry that holds nothing of the surface.
        surf_registry_reset();
        ASSERT_EQ(lfb_read_named(path.c_str(), "SAVED"), 1);
        const Exact exact = ExactOf(f);
        double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
        ASSERT_EQ(vol_surface("SAVED", "", f.datum, &positive, &negative, &net, &thickness, &area), 1) << vol_failure();
        const double tolerance = 1e-9 * std::max<double>(1.0, static_cast<double>(exact.area));
        EXPECT_NEAR(area, static_cast<double>(exact.area), tolerance);
        EXPECT_NEAR(positive, static_cast<double>(exact.positive), tolerance);
        EXPECT_NEAR(negative, static_cast<double>(exact.negative), tolerance);
    }
}

TEST_F(SurfaceIsItsFacesTest, AProfileAcrossAWallStepsWhereItCrosses)
{
    struct Case {
        const char* what;
        double from, to;
        int order;
    };
    CSurface* s = Current(SlopeBelowAWall());
    ASSERT_NE(s, nullptr);
    for (const Case& c : { Case { "eastward, linear", 5, 35, 0 }, Case { "westward, linear", 35, 5, 0 },
             Case { "eastward, by slopes", 5, 35, 1 }, Case { "westward, by slopes", 35, 5, 2 } }) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(surf_set_current(s->GetLibraryName(), 0), 0);
        lf_opt.dorder = static_cast<int16_t>(c.order);
        std::vector<lf_point> profile;
        drape_set_target(&profile);
        long count = 0;
        ASSERT_EQ(drape_segment({ c.from, 7, 0 }, { c.to, 7, 0 }, true, &count, false), 0);
        drape_set_target(nullptr);
        ASSERT_GE(profile.size(), 2u);
        // Every vertex is on its side's plane, in order along the line, and
        // the line between two vertices is the surface there: the only
        // vertical piece is the wall's, from the side it comes from.
        std::vector<double> atWall;
        for (size_t k = 0; k < profile.size(); ++k) {
            const lf_point& p = profile[k];
            EXPECT_TRUE(OnSlopeBelowAWall(p.x, p.z, 1e-9)) << p.x << " " << p.z;
            if (std::fabs(p.x - 20) < 1e-9)
                atWall.push_back(p.z);
            if (k == 0)
                continue;
            const lf_point& q = profile[k - 1];
            EXPECT_GE((p.x - q.x) * (c.to - c.from), 0.0);
            if (std::fabs(p.x - q.x) < 1e-9)
                continue;
            const double mx = (p.x + q.x) / 2, mz = (p.z + q.z) / 2;
            EXPECT_TRUE(OnSlopeBelowAWall(mx, mz, 1e-9)) << "between " << q.x << " and " << p.x << ": " << mz;
        }
        const std::vector<double> expected = c.from < c.to ? std::vector<double> { 11, 12.5 }
                                                            : std::vector<double> { 12.5, 11 };
        ASSERT_EQ(atWall.size(), 2u);
        EXPECT_NEAR(atWall[0], expected[0], 1e-9);
        EXPECT_NEAR(atWall[1], expected[1], 1e-9);
    }
}

TEST_F(SurfaceIsItsFacesTest, TheMapDrawsEachFaceAtItsOwnHeights)
{
    CSurface* s = Current(SlopeBelowAWall());
    ASSERT_NE(s, nullptr);
    // Coloured by slope in classes of 0.1: every face slopes at 5 %.
    lf_state.colour_method = 2;
    lf_opt.usecrange = 1;
    lf_opt.cminv = 0;
    lf_opt.cmaxv = 1;
    lf_opt.ncolors = 10;
    lf_opt.startcol = 1;
    ASSERT_EQ(lf_build_tin_shell(s->GetLibraryName()), 1);
    int colours = 0;
    const int* colour = nullptr;
    lf_get_face_colours(&colours, &colour);
    ASSERT_EQ(colours, 16);
    const std::vector<int> colour_of(colour, colour + colours);
    std::vector<float> vertices;
    std::vector<int32_t> faces;
    lf_take_shell_arrays(vertices, faces);
    const int count = static_cast<int>(vertices.size() / 3), length = static_cast<int>(faces.size());
    ASSERT_EQ(length, 4 * 16);
    for (int f = 0; f < length; f += 4) {
        ASSERT_EQ(faces[f], 3);
        double centre = 0;
        for (int j = 1; j <= 3; ++j) {
            ASSERT_TRUE(faces[f + j] >= 0 && faces[f + j] < count);
            centre += vertices[3 * faces[f + j]] / 3.0;
        }
        // Each corner on its face's side of the wall.
        const double raised = centre > 20 ? 1.5 : 0;
        for (int j = 1; j <= 3; ++j) {
            const float* v = vertices.data() + 3 * faces[f + j];
            EXPECT_NEAR(v[2], 10 + 0.05 * v[0] + raised, 1e-4) << "face " << f / 4 << " at " << v[0] << ", " << v[1];
        }
        EXPECT_EQ(colour_of[size_t(f / 4)], colour_of[0]) << "face " << f / 4;
    }
}

TEST_F(SurfaceIsItsFacesTest, AGridFromTheFacesTakesTheHigherSideOnAWallsLine)
{
    CSurface* s = Current(SlopeBelowAWall());
    ASSERT_NE(s, nullptr);
    // Nodes every 10 m across and 15 m up: a column of them on the wall.
    lf_opt.cellcnt[0] = 4;
    lf_opt.cellcnt[1] = 2;
    grid_build();
    ASSERT_NE(csrf->grid, nullptr);
    ASSERT_EQ(csrf->cellcnt.x, 4);
    ASSERT_EQ(csrf->cellcnt.y, 2);
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 4; ++c) {
            const double x = c * 10.0;
            const double z = x < 20 ? 10 + 0.05 * x : 11.5 + 0.05 * x;
            EXPECT_NEAR(csrf->grid[r * 5 + c], z, 1e-4) << x << ", " << r * 15;
        }
}

TEST_F(SurfaceIsItsFacesTest, AFoldIsSetApartAndNamedAndTheFacesItLiesOverStand)
{
    const struct {
        Fixture f;
        // Whether only the fold is left out: a fold at the surface's edge
        // lies over faces that then overlap nothing. Inside a surface the
        // faces either side of a fold overlap each other too, and only
        // one of them can be the surface there.
        bool onlyTheFold;
    } cases[] = { { PadWithFoldedBank(), true }, { OverhangingWall(), false }, { KerbPointKeyedOver(), false } };
    for (const auto& [f, onlyTheFold] : cases) {
        SCOPED_TRACE(f.what);
        messages.clear();
        CSurface* s = Loaded(f);
        ASSERT_NE(s, nullptr);
        const lf_face_report& report = tin_last_face_report();
        const std::set<uint32_t> folded = FoldedFaces(f);
        ASSERT_FALSE(folded.empty());
        EXPECT_EQ(std::set<uint32_t>(report.folded_faces.begin(), report.folded_faces.end()), folded);
        const std::set<uint32_t> apart(report.overlapping_faces.begin(), report.overlapping_faces.end());
        if (onlyTheFold) {
            EXPECT_EQ(apart, folded);
        }
        // The faces away from the fold stand.
        std::map<int, Pt> at;
        for (const Pt& p : f.points)
            at[p.id] = p;
        for (size_t k = 0; k < f.faces.size(); ++k) {
            bool touches = false;
            for (uint32_t g : folded)
                for (int id : f.faces[g])
                    for (int mine : f.faces[k])
                        touches = touches || std::fabs(at[id].x - at[mine].x) < 1;
            if (!touches) {
                EXPECT_EQ(apart.count(static_cast<uint32_t>(k)), 0u) << "face " << k;
            }
        }
        // The message says how many fold and where the first lies.
        std::map<int, Pt> byId;
        for (const Pt& p : f.points)
            byId[p.id] = p;
        const auto& first = f.faces[*folded.begin()];
        const double x = (byId[first[0]].x + byId[first[1]].x + byId[first[2]].x) / 3;
        const double y = (byId[first[0]].y + byId[first[1]].y + byId[first[2]].y) / 3;
        const std::string named = lf_format("%ld of them fold back over their neighbours", static_cast<long>(folded.size()));
        EXPECT_NE(Messages().find(named), std::string::npos) << Messages();
        const std::string place = lf_format("Folded faces: at %s, ", lf_num_text_g(x));
        const std::string place_y = lf_num_text_g(y);
        EXPECT_NE(Messages().find(place + place_y), std::string::npos) << Messages();

        // The volume is the integral over the faces that stand.
        Fixture standing = f;
        standing.faces.clear();
        for (size_t k = 0; k < f.faces.size(); ++k)
            if (apart.count(static_cast<uint32_t>(k)) == 0)
                standing.faces.push_back(f.faces[k]);
        const Exact exact = ExactOf(standing);
        double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
        ASSERT_EQ(lf_volume_surfaces(s->GetName(), "", f.datum, &positive, &negative, &net, &thickness, &area), 1);
        const double tolerance = 1e-9 * std::max<double>(1.0, static_cast<double>(exact.area));
        EXPECT_NEAR(area, static_cast<double>(exact.area), tolerance);
        EXPECT_NEAR(positive, static_cast<double>(exact.positive), tolerance);
        EXPECT_NEAR(negative, static_cast<double>(exact.negative), tolerance);
    }
}
