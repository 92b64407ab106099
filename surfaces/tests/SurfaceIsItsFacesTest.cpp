// A surface read from a file is the integral of the file's own faces, or a
// message says why it gives no figure: never the figure of another surface.
// Each fixture is a LandXML file; the reference is the prism sum of its
// faces, worked here from the points each face names (a four-point face
// as its two triangles, a face without plan area adding nothing).
#include "LandXmlSurfaceFixture.h"

#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <array>
#include <cmath>
#include <map>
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
    // Empty: the exact figure; else a text the refusal must hold.
    const char* refused;
};

std::string Xml(const Fixture& f)
{
    std::ostringstream xml;
    xml.precision(17);
    xml << "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\"><Surface name=\"S\"><Definition "
           "surfType=\"TIN\"><Pnts>";
    for (const Pt& p : f.points)
        xml << "<P id=\"" << p.id << "\">" << p.y << " " << p.x << " " << p.z << "</P>";
    xml << "</Pnts><Faces>";
    for (const auto& face : f.faces) {
        xml << "<F>";
        for (size_t k = 0; k < face.size(); ++k)
            xml << (k > 0 ? " " : "") << face[k];
        xml << "</F>";
    }
    xml << "</Faces></Definition></Surface></Surfaces></LandXML>";
    return xml.str();
}

struct Exact {
    double positive = 0, negative = 0, area = 0;
};

// The part of a linear function above zero over a triangle of plan area
// `area` with these corner values.
double PositivePart(double area, double d0, double d1, double d2)
{
    const double total = area * (d0 + d1 + d2) / 3;
    const int above = (d0 > 0) + (d1 > 0) + (d2 > 0);
    if (above == 3 || (above == 0))
        return above == 3 ? total : 0.0;
    auto lone = [area](double a, double b, double c) { return area * a * a * a / (3 * (a - b) * (a - c)); };
    if (above == 1)
        return d0 > 0 ? lone(d0, d1, d2) : d1 > 0 ? lone(d1, d0, d2) : lone(d2, d0, d1);
    return total - (d0 <= 0 ? lone(d0, d1, d2) : d1 <= 0 ? lone(d1, d0, d2) : lone(d2, d0, d1));
}

// The prism of each triangle against the datum, split where it crosses.
void AddTriangle(Exact& e, const Pt& a, const Pt& b, const Pt& c, double datum)
{
    const double area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    if (area == 0)
        return;
    e.area += area;
    const double d0 = a.z - datum, d1 = b.z - datum, d2 = c.z - datum;
    const double positive = PositivePart(area, d0, d1, d2);
    e.positive += positive;
    e.negative += area * (d0 + d1 + d2) / 3 - positive;
}

Exact ExactOf(const Fixture& f)
{
    std::map<int, Pt> byId;
    for (const Pt& p : f.points)
        byId[p.id] = p;
    Exact e;
    for (const auto& face : f.faces) {
        AddTriangle(e, byId[face[0]], byId[face[1]], byId[face[2]], f.datum);
        if (face.size() == 4)
            AddTriangle(e, byId[face[0]], byId[face[2]], byId[face[3]], f.datum);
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
        { { 1, 2, 3 }, { 1, 3, 4 }, { 5, 6, 7 }, { 5, 7, 8 }, { 2, 5, 8 }, { 2, 8, 3 } }, 11, "two heights" };
}

// A 110 m road: a 7 m carriageway at 50 between 0.15 m kerbs, footways of
// 2 m behind them.
Fixture Kerbs()
{
    const double ys[6] = { -2, 0, 0, 7, 7, 9 };
    const double zs[6] = { 50.15, 50.15, 50, 50, 50.15, 50.15 };
    Fixture f { "a road with 0.15 m kerbs", {}, {}, 49, "two heights" };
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
        { { 1, 2, 5 }, { 1, 5, 4 }, { 7, 3, 6 }, { 7, 6, 8 } }, 0, "two heights" };
}

// A 40 x 30 m grid of 10 m cells, each a four-point face, on a slope.
Fixture Grid()
{
    Fixture f { "a grid of four-point faces", {}, {}, 100, nullptr };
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
    Fixture f { "a grid of bent four-point faces", {}, {}, 101, nullptr };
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

TEST_F(SurfaceIsItsFacesTest, EachFileGivesTheIntegralOfItsFacesOrSaysWhyNot)
{
    for (const Fixture& f : { Wall(), Kerbs(), PointTwice(), Grid(), BentGrid() }) {
        SCOPED_TRACE(f.what);
        messages.clear();
        int loaded = 0;
        CSurface* s = Load(f, loaded);
        ASSERT_NE(s, nullptr);
        double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
        const int answer = loaded == 1
            ? lf_volume_surfaces(s->GetName(), "", f.datum, &positive, &negative, &net, &thickness, &area)
            : 0;
        if (f.refused != nullptr) {
            EXPECT_EQ(answer, 0) << positive << " " << negative << " over " << area;
            EXPECT_NE(Messages().find(f.refused), std::string::npos) << Messages();
            continue;
        }
        const Exact exact = ExactOf(f);
        ASSERT_EQ(answer, 1) << Messages();
        EXPECT_NEAR(area, exact.area, 1e-6 * exact.area);
        EXPECT_NEAR(positive, exact.positive, 1e-6 * std::max(1.0, std::fabs(exact.positive)));
        EXPECT_NEAR(negative, exact.negative, 1e-6 * std::max(1.0, std::fabs(exact.negative)));
        // Nothing was left out: every point is named by a face.
        EXPECT_EQ(Messages().find("left out"), std::string::npos) << Messages();
    }
}

TEST_F(SurfaceIsItsFacesTest, TheRefusalNamesThePointsAndTheirHeights)
{
    int loaded = 0;
    CSurface* s = Load(PointTwice(), loaded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(loaded, 0);
    const std::string text = Messages();
    EXPECT_NE(text.find("Points 2 and 7 at 10, 0: heights 100 and 100.3."), std::string::npos) << text;
    EXPECT_NE(text.find("Points 5 and 8 at 10, 10: heights 100 and 100.3."), std::string::npos) << text;
    double z = 0;
    EXPECT_EQ(lf_elevation_at(s->GetName(), 5, 5, &z), 0);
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
