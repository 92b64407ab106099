// A LandXML surface whose stored faces leave gaps (a hole, and a notch that
// makes the outline concave), shown under the shipped settings: its gridded
// TIN is no surface in the gaps, so elevations, plan area, contours and
// volumes there come from the faces and not from triangles bridging them;
// and a point added to it goes into the face it falls in, the other faces
// kept as the file has them.
#include "ContourLines.h"
#include "FaceCorners.h"
#include "LandXmlSurfaceFixture.h"
#include "LatticeFaces.h"
#include "ShownTriangles.h"

#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/surf_input.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace landxml_test;

namespace kw_kept_faces_test {

// Barycentric weights of (x, y) in a face; all >= -tolerance inside.
std::array<double, 3> GapWeights(const Face& f, double x, double y)
{
    const Corner p { x, y, 0 };
    const double whole = Cross(f[0], f[1], f[2]);
    return { Cross(p, f[1], f[2]) / whole, Cross(f[0], p, f[2]) / whole, Cross(f[0], f[1], p) / whole };
}

// The lattice the faces are cut from: 10 m cells, 5 x 5, with an uneven
// ground so that no two faces share a plane.
constexpr int kGapCells = 5;
constexpr double kGapStep = 10;
double GapGround(int c, int r)
{
    return 100 + 0.3 * c * kGapStep + 0.2 * r * kGapStep + (c * r) % 3;
}
// The hole is cell (2, 2); the notch the four cells of the top right.
bool InTheGaps(int c, int r)
{
    return (c == 2 && r == 2) || (c >= 3 && r >= 3);
}

int GapPointId(int c, int r)
{
    return r * (kGapCells + 1) + c + 1;
}

// Two faces a cell outside the gaps.
std::vector<LatticeFace> GapFaceCells()
{
    return LatticeFaces(kGapCells, InTheGaps);
}

// A corner of a face: the lattice's points, none in the notch that no face
// uses, so the hull's diagonal bridges the notch.
bool GapCornerUsed(int c, int r)
{
    for (const auto& f : GapFaceCells())
        for (const auto& [fc, fr] : f)
            if (fc == c && fr == r)
                return true;
    return false;
}

// The two grounds of the file: the design, and one below it by 1 m plus
// 1 cm a metre eastwards.
double GapBelow(int c, int r)
{
    return GapGround(c, r) - 1 - 0.01 * c * kGapStep;
}

std::string GapSurfaceXml(const char* name, const std::function<double(int, int)>& z)
{
    std::ostringstream xml;
    xml.precision(17);
    xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
    for (int r = 0; r <= kGapCells; ++r)
        for (int c = 0; c <= kGapCells; ++c)
            if (GapCornerUsed(c, r))
                xml << "<P id=\"" << GapPointId(c, r) << "\">" << r * kGapStep << " " << c * kGapStep << " "
                    << z(c, r) << "</P>";
    xml << "</Pnts><Faces>";
    for (const auto& f : GapFaceCells())
        xml << "<F>" << GapPointId(f[0].first, f[0].second) << " " << GapPointId(f[1].first, f[1].second)
            << " " << GapPointId(f[2].first, f[2].second) << "</F>";
    xml << "</Faces></Definition></Surface>";
    return xml.str();
}

std::vector<Face> GapFaces(const std::function<double(int, int)>& z)
{
    std::vector<Face> out;
    for (const auto& f : GapFaceCells()) {
        Face face;
        for (int k = 0; k < 3; ++k)
            face[size_t(k)] = { f[size_t(k)].first * kGapStep, f[size_t(k)].second * kGapStep,
                z(f[size_t(k)].first, f[size_t(k)].second) };
        out.push_back(face);
    }
    return out;
}

// The face holding (x, y), edges included, or null.
const Face* GapFaceAt(const std::vector<Face>& faces, double x, double y, double tolerance = 1e-9)
{
    for (const Face& f : faces) {
        const auto w = GapWeights(f, x, y);
        if (w[0] >= -tolerance && w[1] >= -tolerance && w[2] >= -tolerance)
            return &f;
    }
    return nullptr;
}

class KeptFacesTest : public LandXmlSurfaceFixture {
protected:
    void SetUp() override
    {
        LandXmlSurfaceFixture::SetUp();
        const std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">"
            + GapSurfaceXml("Design", GapGround) + GapSurfaceXml("Below", GapBelow) + "</Surfaces></LandXML>";
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        // The shipped settings: blended elevations, contours and the shown
        // surface from the gridded TIN, six breakline passes.
        lf_settings_reset();
        ASSERT_EQ(lf_opt.dorder, 2);
        ASSERT_EQ(lf_opt.cmethod, 3);
        ASSERT_EQ(lf_opt.autocycles, 6);
        app.SetSurfacePreserveTin(1);
    }
    static CSurface* Surface(const char* name)
    {
        auto* surfaces = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
        return surfaces == nullptr ? nullptr : surfaces->GetSurfaceMap().Find(name);
    }
    static surf* Held(const char* name)
    {
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return surf_find(upper.c_str());
    }
    static CSurface* Show(const char* name)
    {
        CSurface* surface = Surface(name);
        if (surface == nullptr) {
            ADD_FAILURE() << name;
            return nullptr;
        }
        surface->SetMode(CSurface::kModeSolid, true);
        EXPECT_EQ(surface->UpdateDisplay(0), 1) << name;
        return surface;
    }
    static std::vector<ContourLine> Contours(const char* name)
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        lf_set_dxf_contour_output(out, kContourHead, kContourEnd, kContourVertex);
        EXPECT_EQ(lf_draw_contours(name, 0, 0, 0, 0, 1), 1);
        lf_set_dxf_contour_output(nullptr, nullptr, nullptr, nullptr);
        std::fclose(out);
        const std::string dxf(text, size);
        std::free(text);
        return ParseContourLines(dxf);
    }
};

// Positions in the gaps: the hole's middle and near its sides, and the
// notch up to the hull's diagonal.
const std::pair<double, double> kGapPositions[]
    = { { 25, 25 }, { 20.5, 29.5 }, { 29.5, 20.5 }, { 35, 35 }, { 31, 45 }, { 45, 31 }, { 39, 39 } };
// Positions on faces right beside the gaps.
const std::pair<double, double> kBesideGapPositions[]
    = { { 19.5, 25 }, { 25, 30.5 }, { 30.5, 25 }, { 29.5, 45 }, { 45, 29.5 }, { 25, 19.5 } };

} // namespace kw_kept_faces_test
using namespace kw_kept_faces_test;

TEST_F(KeptFacesTest, TheGriddedTinHasNoSurfaceInTheGapsBetweenStoredFaces)
{
    CSurface* design = Show("Design");
    ASSERT_NE(design, nullptr);
    surf* held = Held("Design");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->flags & SURF_FACES_KEPT, 0u);
    ASSERT_NE(held->tgrid, nullptr) << "showing the surface builds its gridded TIN";
    const std::vector<Face> faces = GapFaces(GapGround);

    // Elevations read from the gridded TIN: none in the gaps, one beside
    // them within the face's corners.
    lf_opt.drbase = 2;
    for (const auto& [x, y] : kGapPositions) {
        ASSERT_EQ(GapFaceAt(faces, x, y), nullptr);
        double z = 0;
        EXPECT_EQ(lf_elevation_at("Design", x, y, &z), 0) << x << " " << y << ": " << z;
    }
    for (const auto& [x, y] : kBesideGapPositions) {
        const Face* face = GapFaceAt(faces, x, y);
        ASSERT_NE(face, nullptr);
        double z = 0;
        EXPECT_EQ(lf_elevation_at("Design", x, y, &z), 1) << x << " " << y;
        const auto [low, high] = std::minmax({ (*face)[0].z, (*face)[1].z, (*face)[2].z });
        EXPECT_GE(z, low - 1e-9) << x << " " << y;
        EXPECT_LE(z, high + 1e-9) << x << " " << y;
    }
    lf_opt.drbase = 0;

    // The gridded TIN's plan area is the faces'.
    double faces_area = 0;
    for (const Face& f : faces)
        faces_area += Cross(f[0], f[1], f[2]) / 2;
    ASSERT_NEAR(faces_area, 2000, 1e-9);
    double x0, y0, z0, x1, y1, z1;
    long points = 0, breaklines = 0, triangles = 0, size = 0;
    lf_surface_stats stats {};
    CString description;
    ASSERT_EQ(lf_surface_info("Design", &x0, &y0, &z0, &x1, &y1, &z1, &points, &breaklines, &triangles,
                  &stats, &description, &size),
        1);
    EXPECT_NEAR(stats.planArea, faces_area, 1e-3);
    held = Held("Design");
    ASSERT_NE(held->tgrid, nullptr);
    ASSERT_NE(held->tgrid->stat, nullptr);
    EXPECT_NEAR(held->tgrid->stat->planarea, faces_area, 1e-3);

    // Contours, which the shipped Auto method draws from the gridded TIN
    // and the TIN method from the faces themselves: every piece lies on a
    // face.
    for (const int method : { 3, 0 }) {
        lf_opt.cmethod = static_cast<int16_t>(method);
        const std::vector<ContourLine> lines = Contours("Design");
        ASSERT_FALSE(lines.empty()) << method;
        int off = 0;
        for (const ContourLine& line : lines)
            for (size_t i = 0; i < line.points.size(); ++i) {
                const lf_point& p = line.points[i];
                const lf_point& q = line.points[i + 1 < line.points.size() ? i + 1 : i];
                for (const auto& [x, y] :
                    { std::pair { p.x, p.y }, std::pair { (p.x + q.x) / 2, (p.y + q.y) / 2 } })
                    if (GapFaceAt(faces, x, y, 1e-6) == nullptr && ++off <= 5)
                        ADD_FAILURE() << "method " << method << ": contour " << line.level << " at " << x
                                      << " " << y << " is on no face";
            }
        EXPECT_EQ(off, 0) << method;
    }
}

TEST_F(KeptFacesTest, TheVolumeBetweenTwoShownSurfacesWithGapsCoversTheirFaces)
{
    ASSERT_NE(Show("Design"), nullptr);
    ASSERT_NE(Show("Below"), nullptr);
    ASSERT_NE(Held("Design")->tgrid, nullptr);
    ASSERT_NE(Held("Below")->tgrid, nullptr);
    // Both have the same faces; the difference 1 + 0.01 x is linear, so on
    // each face it is its value at the centroid times the area.
    double exact = 0, area = 0;
    for (const Face& f : GapFaces(GapGround)) {
        const double a = Cross(f[0], f[1], f[2]) / 2;
        area += a;
        exact += a * (1 + 0.01 * (f[0].x + f[1].x + f[2].x) / 3);
    }
    double positive = 0, negative = 0, net = 0, thickness = 0, plan = 0;
    ASSERT_EQ(lf_volume_surfaces("Design", "Below", 0, &positive, &negative, &net, &thickness, &plan), 1);
    std::printf("exact %.6f over %.6f; library %.6f %.6f over %.6f\n", exact, area, positive, negative, plan);
    EXPECT_NEAR(plan, area, 1e-6 * area);
    EXPECT_NEAR(positive, exact, 1e-6 * exact);
    EXPECT_NEAR(negative, 0, 1e-6 * exact);
}

namespace kw_kept_faces_test {

// The shown triangles of a surface, as plan positions.
std::set<PlanTriangle> ShownTriangles(const surf* s)
{
    std::set<PlanTriangle> shown;
    for (const Face& f : ShownFacesOf(s))
        shown.insert(PlanTriangleOf(f[0], f[1], f[2]));
    return shown;
}

// The faces after a point goes into the one it falls in: each face holding
// it (two when it is on their shared edge) becomes the triangles from its
// edges to the point.
std::vector<Face> FacesWithPoint(const std::vector<Face>& faces, const Corner& p)
{
    std::vector<Face> out;
    for (const Face& f : faces) {
        const auto w = GapWeights(f, p.x, p.y);
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) {
            out.push_back(f);
            continue;
        }
        for (int j = 0; j < 3; ++j) {
            const Corner& u = f[size_t(j)];
            const Corner& v = f[size_t((j + 1) % 3)];
            if (Cross(u, v, p) != 0)
                out.push_back({ u, v, p });
        }
    }
    return out;
}

// The surface's shown triangles are these faces, and each reads as its
// plane (under the shipped blended order too).
void ExpectFaces(const surf* held, const std::vector<Face>& expected)
{
    std::set<PlanTriangle> keys;
    for (const Face& f : expected)
        keys.insert(PlanTriangleOf(f[0], f[1], f[2]));
    EXPECT_EQ(ShownTriangles(held), keys);
    int wrong = 0;
    for (const Face& f : expected) {
        const double x = (f[0].x + f[1].x + f[2].x) / 3, y = (f[0].y + f[1].y + f[2].y) / 3;
        const double plane = (f[0].z + f[1].z + f[2].z) / 3;
        double z = 0;
        if ((lf_elevation_at("Design", x, y, &z) != 1 || std::fabs(z - plane) > 1e-9) && ++wrong <= 5)
            ADD_FAILURE() << "at " << x << " " << y << ": " << z << " for " << plane;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace kw_kept_faces_test
using namespace kw_kept_faces_test;

TEST_F(KeptFacesTest, APointAddedGoesIntoTheFaceItFallsInAndTheOtherFacesStay)
{
    CSurface* design = Show("Design");
    ASSERT_NE(design, nullptr);
    const std::vector<Face> faces = GapFaces(GapGround);
    struct Case {
        const char* what;
        double x, y;
    };
    const Case cases[] = {
        { "inside a face", 13, 12 },
        { "on the edge two faces share", 12, 12 },
        { "on the outline at the hole", 25, 20 },
        { "on the hull's edge", 50, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(design->UpdateDisplay(1), 1);
        const surf* held = Held("Design");
        ASSERT_NE(held, nullptr);
        const uint32_t before = held->np;
        const Face* face = GapFaceAt(faces, c.x, c.y);
        ASSERT_NE(face, nullptr);
        const auto w = GapWeights(*face, c.x, c.y);
        // A bump of 3 m over the face's plane.
        const Corner added { c.x, c.y, w[0] * (*face)[0].z + w[1] * (*face)[1].z + w[2] * (*face)[2].z + 3 };
        messages.clear();
        ASSERT_EQ(lf_add_single_point("Design", added.x, added.y, added.z), 1);
        EXPECT_TRUE(messages.empty()) << messages.front();
        held = Held("Design");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->np, before + 1);
        ASSERT_NE(held->flags & SURF_FACES_KEPT, 0u) << "the faces are kept";
        ASSERT_NE(held->own, nullptr);
        ExpectFaces(held, FacesWithPoint(faces, added));
        double z = 0;
        EXPECT_EQ(lf_elevation_at("Design", added.x, added.y, &z), 1);
        EXPECT_NEAR(z, added.z, 1e-9);
        for (const auto& [x, y] : kGapPositions)
            EXPECT_EQ(lf_elevation_at("Design", x, y, &z), 0) << x << " " << y;
        // The gridded TIN is made again from the faces with the point: still
        // no surface in the gaps, and its lattice, draped on the split
        // faces, raised towards the bump (the point itself is no node of
        // the lattice).
        ASSERT_NE(held->tgrid, nullptr);
        lf_opt.drbase = 2;
        for (const auto& [x, y] : kGapPositions)
            EXPECT_EQ(lf_elevation_at("Design", x, y, &z), 0) << x << " " << y;
        EXPECT_EQ(lf_elevation_at("Design", added.x, added.y, &z), 1);
        EXPECT_GT(z, added.z - 3 + 1e-6);
        EXPECT_LE(z, added.z + 1e-9);
        lf_opt.drbase = 0;
    }
}

TEST_F(KeptFacesTest, APointOffTheFacesOrAtOneOfItsPointsIsRefusedWithAMessageAndTheSurfaceStaysAsItWas)
{
    CSurface* design = Show("Design");
    ASSERT_NE(design, nullptr);
    struct Case {
        double x, y;
        const char* counts;
    };
    // In the hole, in the notch, off the hull, and at a corner of faces.
    const Case cases[] = { { 25, 25, "1 outside its stored faces, 0 at" },
        { 35, 35, "1 outside its stored faces, 0 at" }, { 60, 10, "1 outside its stored faces, 0 at" },
        { 10, 10, "0 outside its stored faces, 1 at" } };
    for (const auto& [x, y, counts] : cases) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
        ASSERT_EQ(design->UpdateDisplay(1), 1);
        const surf* held = Held("Design");
        ASSERT_NE(held, nullptr);
        const uint32_t before = held->np;
        const std::set<PlanTriangle> shown = ShownTriangles(held);
        messages.clear();
        lf_add_single_point("Design", x, y, 110);
        held = Held("Design");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->np, before);
        ASSERT_NE(held->flags & SURF_FACES_KEPT, 0u);
        EXPECT_EQ(ShownTriangles(held), shown);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(counts), std::string::npos) << messages[0];
        double z = 0;
        const bool on_faces = GapFaceAt(GapFaces(GapGround), x, y) != nullptr;
        EXPECT_EQ(lf_elevation_at("Design", x, y, &z), on_faces ? 1 : 0);
    }
}

TEST_F(KeptFacesTest, PointsAddedTogetherGoIntoTheFacesAndPiecesTheyFallIn)
{
    ASSERT_NE(Show("Design"), nullptr);
    const std::vector<Face> faces = GapFaces(GapGround);
    // The second falls in a piece of the face the first splits; the third
    // in the hole.
    const lf_point added[] = { { 13, 12, 111 }, { 15, 11, 104 }, { 25, 25, 110 } };
    const surf* held = Held("Design");
    const uint32_t before = held->np;
    ASSERT_EQ(lf_add_points("Design", 0, 0, 3, added), 0);
    held = Held("Design");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->np, before + 2);
    ASSERT_NE(held->flags & SURF_FACES_KEPT, 0u);
    ExpectFaces(held, FacesWithPoint(FacesWithPoint(faces, { 13, 12, 111 }), { 15, 11, 104 }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("1 outside its stored faces, 0 at"), std::string::npos) << messages[0];
}

namespace kept_faces_unknown_id_test {

class KeptFacesUnknownIdTest : public LandXmlSurfaceFixture {};

// A face that names a point the file's points lack is left out and said so
// in the load's message; the other faces are the surface.
TEST_F(KeptFacesUnknownIdTest, AFaceNamingAnUnknownPointIsCountedInTheLoadsMessage)
{
    const std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\"><Surface name=\"Pad\">"
                            "<Definition surfType=\"TIN\"><Pnts>"
                            "<P id=\"1\">0 0 100</P><P id=\"2\">0 10 101</P><P id=\"3\">10 10 102</P>"
                            "<P id=\"4\">10 0 101</P></Pnts><Faces>"
                            "<F>1 2 3</F><F>1 3 4</F><F>2 3 99</F></Faces></Definition></Surface>"
                            "</Surfaces></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    lf_settings_reset();
    app.SetSurfacePreserveTin(1);
    auto* surfaces = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
    ASSERT_NE(surfaces, nullptr);
    CSurface* pad = surfaces->GetSurfaceMap().Find("Pad");
    ASSERT_NE(pad, nullptr);
    pad->SetMode(CSurface::kModeSolid, true);
    messages.clear();
    ASSERT_EQ(pad->UpdateDisplay(0), 1);
    std::string all;
    for (const std::string& m : messages)
        all += m + "\n";
    EXPECT_NE(all.find("1 stored faces were left out: 1 name no point of the surface"), std::string::npos) << all;
    double z = 0;
    EXPECT_EQ(lf_elevation_at("PAD", 2, 5, &z), 1);
    EXPECT_EQ(lf_elevation_at("PAD", 5, 2, &z), 1);
}

} // namespace kept_faces_unknown_id_test
