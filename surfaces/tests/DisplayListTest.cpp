// The TIN's display lists and drawing (faces, edge modes, the polyface's
// hidden edges) and the colour of a triangle by colour method.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/tin_draw.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/engine/tri_colour.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace kw_display_list_test {

class DisplayListTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        tin_draw_mode_set(2);
        tin_hidden_mask_set(0);
    }
    void TearDown() override
    {
        tin_draw_mode_set(1);
        tin_hidden_mask_set(kTinHiddenBySurface);
        SurfaceEngineFixture::TearDown();
    }
    // A unit square of four points, triangulated: two triangles, five edges.
    static void Square(double z0 = 0, double z1 = 1, double z2 = 2, double z3 = 3)
    {
        UsePoints({ { 0, 0, z0 }, { 1, 0, z1 }, { 1, 1, z2 }, { 0, 1, z3 } });
        ASSERT_EQ(retin(), 0);
        ASSERT_NE(csrf->linex, nullptr);
    }
    static uint32_t Node(double x, double y)
    {
        for (uint32_t i = 0; i < csrf->np; ++i)
            if (csrf->point[i].x == x && csrf->point[i].y == y)
                return i;
        ADD_FAILURE() << "no node at " << x << " " << y;
        return 0;
    }
    static void Method(const char* name)
    {
        std::snprintf(lf_opt.howcolor, sizeof lf_opt.howcolor, "%s", name);
        colour_method_from_name();
    }
    // A surface of one triangle, made by hand: node 2's neighbour list is
    // (0, 1), so triangle (2, 0, 1) is at position 1.
    static void Triangle(lf_point p0, lf_point p1, lf_point p2)
    {
        UsePoints({ p0, p1, p2 });
        csrf->linex = static_cast<uint32_t*>(std::calloc(3, sizeof(uint32_t)));
        csrf->line = static_cast<uint32_t*>(std::calloc(2, sizeof(uint32_t)));
        csrf->linex[0] = 0;
        csrf->linex[1] = 0;
        csrf->linex[2] = 2;
        csrf->line[0] = 0;
        csrf->line[1] = 1;
        csrf->nt = 1;
    }
};

TEST_F(DisplayListTest, TwoTrianglesGiveTwoFacesAndTheirColours)
{
    Square(0, 10, 20, 30);
    lf_opt.ncolors = 20;
    lf_opt.startcol = 1;
    Method(lf_msg(497)); // by elevation
    tin_draw_current("3DFACE", "None");
    const lf_int_list& faces = tin_face_list();
    const lf_int_list& colours = tin_colour_list();
    ASSERT_EQ(faces.used, 8u);
    ASSERT_EQ(colours.used, 2u);
    double area = 0;
    std::set<std::set<int>> seen;
    for (int f = 0; f < 2; ++f) {
        const int32_t* face = &faces.entries[f * 4];
        EXPECT_EQ(face[0], 3);
        // The highest node first, then its neighbour pair.
        EXPECT_GT(face[1], face[2]);
        EXPECT_GT(face[1], face[3]);
        seen.insert({ face[1], face[2], face[3] });
        const lf_point &a = csrf->point[face[1]], &b = csrf->point[face[2]], &c = csrf->point[face[3]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        // Elevation classes: the mean's share of the z range in 20 classes.
        const double mean = (a.z + b.z + c.z) / 3;
        EXPECT_EQ(colours.entries[f], int(mean / 30 * 20 + 1)) << "face " << f;
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(area, 1.0);

    // Colour 0 (the other-surface method names no surface) leaves faces out.
    Method(lf_msg(502));
    tin_draw_current("3DFACE", "None");
    EXPECT_EQ(tin_face_list().used, 0u);
    EXPECT_EQ(tin_colour_list().used, 0u);
}

TEST_F(DisplayListTest, TheLegendStopsAtItsFirstQuestion)
{
    Square();
    lf_opt.uselegend = 1;
    tin_draw_current("3DFACE", "None");
    EXPECT_EQ(tin_face_list().used, 8u);
    // The emulated input answers its point request with its box and no
    // point; the second corner is never asked for.
    EXPECT_EQ(BoxTexts(), "LF-KSWK, cad_getpoint | ");
}

TEST_F(DisplayListTest, EdgeModesOfTheVectorDrawing)
{
    // Each vector goes through the host's draw call, which the emulation
    // answers with its box: the boxes count the vectors.
    struct Case {
        const char* edge;
        bool avoid;
        int vectors;
    };
    const Case cases[] = {
        { "None", false, 6 }, // the shared edge twice
        { "None", true, 5 },
        { "Inside", false, 4 }, // outline edges only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edge) + (c.avoid ? " avoid" : ""));
        Square();
        boxes.shown.clear();
        lf_opt.avoid = c.avoid;
        tin_draw_mode_set(1);
        tin_draw_current("LINE", c.edge);
        EXPECT_EQ(BoxCount("LF-KSWK, cad_grdraw"), c.vectors);
    }
    // The drawing the program asks for: mode 1 vectors, mode 2 faces,
    // nothing else.
    Square();
    lf_opt.avoid = 0;
    boxes.shown.clear();
    tin_show(".", 1);
    EXPECT_EQ(BoxCount("LF-KSWK, cad_grdraw"), 6);
    tin_show(".", 2);
    EXPECT_EQ(tin_face_list().used, 8u);
    tin_show(".", 3);
    EXPECT_EQ(BoxCount("Error 206LSUBVX"), 1);
}

TEST_F(DisplayListTest, PolyfaceHiddenEdges)
{
    Square();
    const uint32_t n00 = Node(0, 0), n10 = Node(1, 0), n11 = Node(1, 1), n01 = Node(0, 1);
    // All four nodes lie on one breakline round three sides of the square.
    csrf->bmap = static_cast<unsigned char*>(std::calloc(2, 1));
    for (uint32_t k : { n00, n10, n11, n01 })
        csrf->bmap[k / 4] |= static_cast<unsigned char>(1 << (2 * (k % 4)));
    csrf->nbp = 4;
    csrf->nb = 1;
    csrf->bline = static_cast<uint32_t*>(std::malloc(4 * sizeof(uint32_t)));
    csrf->blinex = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    const uint32_t path[4] = { n00, n10, n11, n01 };
    std::copy(path, path + 4, csrf->bline);
    EXPECT_EQ(brk_edge_free(n00, n10), 0);
    EXPECT_EQ(brk_edge_free(n01, n00), 1); // the open side
    // The visible edges of each mode as sorted node pairs of the mesh.
    auto visible = [](const char* edge) {
        const lf_polyface mesh = tin_polyface(edge);
        EXPECT_EQ(mesh.faces.size(), 2u);
        std::set<std::pair<double, double>> shown; // edge midpoints
        for (const auto& face : mesh.faces)
            for (int j = 0; j < 3; ++j) {
                if (face[j] < 0)
                    continue;
                const lf_point& a = mesh.vertices[std::abs(face[j]) - 1];
                const lf_point& b = mesh.vertices[std::abs(face[(j + 1) % 3]) - 1];
                shown.insert({ (a.x + b.x) / 2, (a.y + b.y) / 2 });
            }
        return shown;
    };
    const std::set<std::pair<double, double>> outline { { 0.5, 0 }, { 1, 0.5 }, { 0.5, 1 }, { 0, 0.5 } };
    EXPECT_EQ(visible("Inside"), outline);
    // Breakline rule: the diagonal and the open side join breakline nodes
    // without being a breakline segment.
    EXPECT_EQ(visible("Breaklines"), (std::set<std::pair<double, double>> { { 0.5, 0 }, { 1, 0.5 }, { 0.5, 1 } }));
    // No bookkeeping: the first edge of each face is hidden, the rest shown.
    int hidden = 0;
    for (const auto& face : tin_polyface("All").faces)
        hidden += (face[0] < 0) + (face[1] < 0) + (face[2] < 0);
    EXPECT_EQ(hidden, 2);
}

TEST_F(DisplayListTest, ClassOfValue)
{
    lf_opt.cminv = 0;
    lf_opt.cmaxv = 10;
    struct Case {
        int first, classes;
        double value;
        int index;
    };
    const Case cases[] = {
        { 1, 10, 5, 5 }, // (4, 5]
        { 1, 10, 0.5, 1 },
        { 1, 10, 0, 1 }, // not above the minimum
        { 1, 10, 11, 11 }, // above: classes + first
        { 246, 10, 11, 1 }, // 256 wraps to 1
        { 250, 10, 11, 5 },
        { 0, 10, -1, 255 }, // 0 becomes 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        lf_opt.startcol = static_cast<int16_t>(c.first);
        lf_opt.ncolors = static_cast<int16_t>(c.classes);
        EXPECT_EQ(class_of_value(c.value), c.index);
    }
}

TEST_F(DisplayListTest, TriangleColourByMethod)
{
    for (int i = 0; i < 255; ++i)
        lf_state.colour_table[i] = static_cast<unsigned char>(255 - i); // class k has colour 256 - k
    lf_opt.ncolors = 20;
    lf_opt.startcol = 1;
    lf_opt.blnkcolor = 251;
    lf_opt.cminv = -1e7;
    lf_opt.cmaxv = 1e7;
    const int fallback = 256 - 251, top = 256 - 21;
    struct Case {
        const char* name;
        int message;
        lf_point p[3];
        double light[3]; // viewpnt; the target stays at the origin
        int colour;
    };
    const lf_point flat[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    const lf_point vertical[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 } };
    const Case cases[] = {
        { "vertical slope ratio in the top class", 498, { vertical[0], vertical[1], vertical[2] }, {}, top },
        { "flat aspect", 499, { flat[0], flat[1], flat[2] }, {}, fallback },
        { "light in the plane", 501, { flat[0], flat[1], flat[2] }, { 1, 0, 0 }, fallback },
        { "light from above", 501, { flat[0], flat[1], flat[2] }, { 0, 0, 1 }, top },
        { "light from below", 501, { flat[0], flat[1], flat[2] }, { 0, 0, -1 }, fallback },
        { "no method", 367, { flat[0], flat[1], flat[2] }, {}, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangle(c.p[0], c.p[1], c.p[2]);
        lf_opt.viewpnt[0] = c.light[0];
        lf_opt.viewpnt[1] = c.light[1];
        lf_opt.viewpnt[2] = c.light[2];
        lf_opt.targetpnt[0] = lf_opt.targetpnt[1] = lf_opt.targetpnt[2] = 0;
        Method(lf_msg(c.message));
        EXPECT_EQ(tri_colour(2, 1), c.colour);
    }
}

TEST_F(DisplayListTest, ShadowSearchMeetsTheSlopeLineWithinTheHull)
{
    // The plane z = x over 10 x 10.
    std::vector<lf_point> points;
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 10; ++c)
            points.push_back({ double(c), double(r), double(c) });
    UsePoints(points);
    ASSERT_EQ(retin(), 0);
    lf_point hit {};
    // From 0.5 above the plane at x = 2, rising 0.25 eastward: the plane
    // (rising 1) meets it 2/3 further on.
    ASSERT_TRUE(ray_hits_surface({ 2, 5, 2.5 }, 1, 0, 0.25, 0.25, &hit, 2, 0.1));
    EXPECT_NEAR(hit.x, 2 + 2.0 / 3, 1e-9);
    EXPECT_NEAR(hit.y, 5, 1e-9);
    EXPECT_NEAR(hit.z, 2.5 + 0.25 * 2 / 3, 1e-9);
    // Westward the plane falls away and the ray leaves the hull first.
    EXPECT_FALSE(ray_hits_surface({ 2, 5, 2.5 }, -1, 0, 0.25, 0.25, &hit, 2, 0.1));
    // Off the surface, no direction, or on the surface: no hit.
    EXPECT_FALSE(ray_hits_surface({ 20, 5, 2.5 }, 1, 0, 0.25, 0.25, &hit, 2, 0.1));
    EXPECT_FALSE(ray_hits_surface({ 2, 5, 2.5 }, 0, 0, 0.25, 0.25, &hit, 2, 0.1));
    EXPECT_FALSE(ray_hits_surface({ 2, 5, 2 }, 1, 0, 0.25, 0.25, &hit, 2, 0.1));
    // The boundary the search borrowed is given back.
    EXPECT_TRUE(lf_state.boundary.empty());
}

TEST_F(DisplayListTest, GroundInTheShadowOfAWallTakesTheDefaultColour)
{
    // Flat ground at 0 west of x = 6, a wall up to 10 from x = 6 to 7, flat
    // again on top; a low light from the east.
    std::vector<lf_point> points;
    const double xs[] = { 0, 2, 4, 5.5, 6, 7, 8 };
    for (int r = 0; r <= 4; ++r)
        for (double x : xs)
            points.push_back({ x, double(r) * 2, x < 6 ? 1.0 : 10.0 });
    UsePoints(points);
    ASSERT_EQ(retin(), 0);
    lf_opt.viewpnt[0] = 1;
    lf_opt.viewpnt[1] = 0;
    lf_opt.viewpnt[2] = 0.5;
    lf_opt.targetpnt[0] = lf_opt.targetpnt[1] = lf_opt.targetpnt[2] = 0;
    lf_opt.ncolors = 20;
    lf_opt.startcol = 1;
    lf_opt.blnkcolor = 251;
    // Lighting from the light direction: ground in the wall's shadow takes
    // the default colour, the top of the wall its class colour.
    Method(lf_msg(501));
    int shaded = 0, lit = 0;
    for (uint32_t i = 1; i < csrf->np; ++i)
        for (uint32_t k = csrf->linex[i - 1] + 1; k < csrf->linex[i]; ++k) {
            const lf_point& a = csrf->point[i];
            const lf_point& b = csrf->point[csrf->line[k - 1]];
            const lf_point& c = csrf->point[csrf->line[k]];
            if (a.z != b.z || b.z != c.z)
                continue; // the wall's own faces
            const double cx = (a.x + b.x + c.x) / 3;
            const int colour = tri_colour(i, k);
            if (a.z == 1 && cx > 4) {
                EXPECT_EQ(colour, 251) << "ground next to the wall at x " << cx;
                ++shaded;
            } else if (a.z == 10) {
                EXPECT_NE(colour, 251) << "top of the wall at x " << cx;
                ++lit;
            }
        }
    EXPECT_GT(shaded, 0);
    EXPECT_GT(lit, 0);
}

} // namespace kw_display_list_test
using namespace kw_display_list_test;
