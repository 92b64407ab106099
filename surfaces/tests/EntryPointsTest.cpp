// The data entry points: points and breaklines fed in blocks, one more
// point, the elevation at a position, the shell arrays and contours into a
// DXF output.
#include "SurfaceEngineFixture.h"

#include "foundation/cogo_values.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/surf_input.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kw_entry_points_test {

class EntryPointsTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        CatchPrinted();
        theSurfaceManager.RemoveAll();
        kept_points = lf_point_block;
        kept_breaklines = lf_breakline_block;
    }
    void TearDown() override
    {
        lf_point_block = kept_points;
        lf_breakline_block = kept_breaklines;
        theSurfaceManager.RemoveAll();
        SurfaceEngineFixture::TearDown();
    }
    static uint32_t Points(const char* name)
    {
        const surf* s = surf_find(name);
        return s != nullptr ? s->np : 0;
    }
    // The plane z = x + 2y over a 10 x 10 lattice in the surface `name`,
    // triangulated.
    static void Plane(const char* name)
    {
        lf_begin_points(name);
        for (int r = 0; r <= 10; ++r)
            for (int c = 0; c <= 10; ++c)
                lf_add_point(c, r, c + 2.0 * r);
        lf_end_points();
        ASSERT_EQ(retin(), 0);
    }
    // The slope z = x + y over a 3 x 3 lattice in the surface `name`, and
    // the points `extra` after it.
    static void SlopeWith(const char* name, std::initializer_list<std::array<double, 3>> extra)
    {
        lf_begin_points(name);
        for (int r = 0; r <= 3; ++r)
            for (int c = 0; c <= 3; ++c)
                lf_add_point(c, r, c + r);
        for (const auto& p : extra)
            lf_add_point(p[0], p[1], p[2]);
        lf_end_points();
    }
    // The surface's height at (x, y), which must lie on it.
    static double HeightAt(const char* name, double x, double y)
    {
        double z = 0;
        EXPECT_EQ(lf_elevation_at(name, x, y, &z), 1) << name << " " << x << " " << y;
        return z;
    }
    int kept_points = 0, kept_breaklines = 0;
};

TEST_F(EntryPointsTest, PointsGoOverInBlocksToOneSurface)
{
    lf_begin_points("site");
    std::vector<uint32_t> seen;
    for (int i = 0; i < 2500; ++i) {
        lf_add_point(i % 50, i / 50, 100.0 + i % 7);
        if (i == 998 || i == 999 || i == 1999)
            seen.push_back(Points("SITE"));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t> { 0, 1000, 2000 }));
    lf_end_points();
    EXPECT_EQ(Points("SITE"), 2500u);
    EXPECT_EQ(std::string(csrf->name), "SITE");

    // One more point: handed over alone, the block capacity as it was.
    lf_point_block = 7;
    lf_add_single_point("site", 0.5, 0.25, 3);
    EXPECT_EQ(Points("SITE"), 2501u);
    EXPECT_EQ(lf_point_block, 7);
}

TEST_F(EntryPointsTest, PointsThatAreNotNumbersAreLeftOutWithTheirCount)
{
    lf_begin_points("nan");
    lf_add_point(0, 0, 1);
    lf_add_point(1, 0, std::nan(""));
    lf_add_point(0, 1, INFINITY);
    lf_add_point(1, 1, 2);
    lf_end_points();
    EXPECT_EQ(Points("NAN"), 2u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text).rfind("2 points for surface nan", 0), 0u) << boxes.shown[0].text;
}

// A point without an elevation holds the no-value mark: fed as a height it
// would pull the surface down to -99999999. It is left out and said.
TEST_F(EntryPointsTest, PointsWithoutElevationAreLeftOutAndSaid)
{
    SlopeWith("noz", { { 1.5, 1.5, cogo_no_value }, { 2.5, 0.5, cogo_no_value + 0.05 } });
    EXPECT_EQ(Points("NOZ"), 16u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text), "2 points for surface noz have no elevation and were left out.");
    ASSERT_EQ(retin(), 0);
    // The height of the slope, not one pulled down toward the mark.
    EXPECT_NEAR(HeightAt("noz", 1.5, 1.5), 3, 1e-12);
}

// The volume of a surface made from points some of which have no elevation
// is the volume of the points that have one: the slope z = x + y over
// [0, 3] x [0, 3] holds 27 above a datum of 0, and nothing below it.
TEST_F(EntryPointsTest, AVolumeNeverSeesAPointWithoutElevation)
{
    SlopeWith("volz", { { 1.5, 1.5, cogo_no_value }, { 2.5, 2.5, cogo_no_value } });
    ASSERT_EQ(retin(), 0);
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    ASSERT_EQ(lf_volume_surfaces("volz", "", 0, &positive, &negative, &net, &thickness, &area), 1);
    EXPECT_NEAR(positive, 27.0, 1e-9);
    EXPECT_NEAR(negative, 0.0, 1e-9);
    EXPECT_NEAR(net, 27.0, 1e-9);
}

// A breakline vertex without an elevation is left out and its breakline
// breaks there, so that no edge is forced past it; a piece of one vertex
// left by the break is dropped.
TEST_F(EntryPointsTest, ABreaklineBreaksAtAVertexWithoutElevation)
{
    struct Case {
        const char* name;
        std::vector<double> heights; // one breakline along y = 1.5, x = 0.5, 1.5, ...
        std::vector<uint32_t> lengths; // the breaklines the surface holds
        uint32_t without;
    };
    const double none = cogo_no_value;
    const Case cases[] = {
        { "in the middle", { 1, 2, none, 4, 5 }, { 2, 2 }, 1 },
        { "at the start", { none, 2, 3, 4 }, { 3 }, 1 },
        { "at the end", { 1, 2, 3, none }, { 3 }, 1 },
        { "leaving a single vertex", { 1, none, 3, none, 5, 6 }, { 2 }, 2 },
        { "every vertex", { none, none }, {}, 2 },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        const std::string name = "GAP" + std::to_string(index++);
        lf_begin_points(name.c_str());
        for (int r = -1; r <= 11; r += 4)
            for (int x = -1; x <= 11; x += 4)
                lf_add_point(x, r, 0);
        lf_end_points();
        lf_begin_breaklines(name.c_str());
        for (size_t v = 0; v < c.heights.size(); ++v)
            lf_add_breakline_vertex(v == 0 ? 1 : 0, 0.5 + v, 1.5, c.heights[v]);
        lf_end_breaklines();
        const surf* s = surf_find(name.c_str());
        ASSERT_NE(s, nullptr);
        std::vector<uint32_t> lengths;
        for (uint32_t b = 0; b < s->nb; ++b)
            lengths.push_back((b + 1 < s->nb ? s->blinex[b + 1] : s->nbp) - s->blinex[b]);
        EXPECT_EQ(lengths, c.lengths);
        for (uint32_t i = 0; i < s->np; ++i)
            EXPECT_GT(s->point[i].z, -1.0) << "a point at " << s->point[i].x << " took the no-value mark";
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(std::string(boxes.shown[0].text),
            std::to_string(c.without) + " breakline vertices for surface " + name
                + " have no elevation and were left out, their breaklines broken there.");
    }
}

TEST_F(EntryPointsTest, APointFarBeyondAnySurveyIsRefusedAndTheRestTriangulated)
{
    // One coordinate of 1e300 (a typing slip, a corrupt file) among good
    // points: that point is left out with a message, the surface keeps the
    // others and its TIN.
    SlopeWith("far", { { 1e300, 2, 5 }, { 2.5, 2.5, -2e9 } });
    EXPECT_EQ(Points("FAR"), 16u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text),
        "2 points for surface far had a coordinate that is not a number or lies beyond 1e9 m and were left out.");
    ASSERT_EQ(retin(), 0);
    EXPECT_NEAR(HeightAt("far", 1.5, 2.5), 4, 1e-12);
}

TEST_F(EntryPointsTest, ABreaklineIsNeverSplitBetweenBlocks)
{
    struct Case {
        const char* name;
        int block;
        std::vector<int> lengths; // vertices per breakline
        std::vector<int> handed_at; // vertices after which a block went over
    };
    const Case cases[] = {
        // The block fills in the third breakline: the first two go over,
        // the third starts the next block.
        { "three of four in blocks of ten", 10, { 4, 4, 4 }, { 10 } },
        // One breakline longer than a block grows the block.
        { "seven in blocks of three", 3, { 7 }, {} },
        // A block that ends with a breakline cannot know it ended: it is
        // carried until the next one starts.
        { "two of five in blocks of five", 5, { 5, 5 }, { 10 } },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "BRK" + std::to_string(index++);
        // Ground points under the breaklines.
        lf_begin_points(name.c_str());
        for (int r = -1; r <= 11; r += 4)
            for (int x = -1; x <= 11; x += 4)
                lf_add_point(x, r, 0);
        lf_end_points();
        lf_breakline_block = c.block;
        lf_begin_breaklines(name.c_str());
        std::vector<int> handed_at;
        int vertices = 0, total = 0;
        for (size_t b = 0; b < c.lengths.size(); ++b)
            for (int v = 0; v < c.lengths[b]; ++v) {
                ++vertices;
                if (lf_add_breakline_vertex(v == 0 ? 1 : 0, 0.5 + v, 1.5 + 3 * b, 1) == 1)
                    handed_at.push_back(vertices);
                ++total;
            }
        lf_end_breaklines();
        EXPECT_EQ(handed_at, c.handed_at);
        const surf* s = surf_find(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->nb, c.lengths.size());
        EXPECT_EQ(s->nbp, uint32_t(total));
        for (uint32_t b = 0; b < s->nb && b < c.lengths.size(); ++b) {
            const uint32_t end = b + 1 < s->nb ? s->blinex[b + 1] : s->nbp;
            EXPECT_EQ(end - s->blinex[b], uint32_t(c.lengths[b])) << "breakline " << b;
        }
    }
}

TEST_F(EntryPointsTest, ElevationAtAPosition)
{
    Plane("ground");
    double z = -7;
    EXPECT_EQ(lf_elevation_at("ground", 3.5, 2.25, &z), 1);
    EXPECT_NEAR(z, 3.5 + 4.5, 1e-9);
    z = -7;
    EXPECT_EQ(lf_elevation_at("ground", 30, 2, &z), 0);
    EXPECT_EQ(z, 0.0);
    // A name that is nowhere: reported on the first call only, z untouched.
    boxes.shown.clear();
    for (int i = 0; i < 3; ++i) {
        z = -7;
        EXPECT_EQ(lf_elevation_at("NOWHERE", 3, 2, &z), 0);
        EXPECT_EQ(z, -7);
    }
    EXPECT_EQ(BoxCount("Error 45P-P98"), 1);
    // Once it exists it answers.
    Plane("nowhere");
    EXPECT_EQ(lf_elevation_at("NOWHERE", 3, 2, &z), 1);
    EXPECT_NEAR(z, 7, 1e-9);
}

TEST_F(EntryPointsTest, ShellArraysOfTheTinAndOfTheGriddedTin)
{
    Plane("shell");
    lf_opt.cmethod = 0;
    ASSERT_EQ(lf_build_display_shell("shell"), 1);
    int count = 0, length = 0, colours = 0;
    const float* vertices = nullptr;
    const int* faces = nullptr;
    const int* colour = nullptr;
    lf_get_shell_arrays(&count, &vertices, &length, &faces);
    lf_get_face_colours(&colours, &colour);
    const surf* s = surf_find("SHELL");
    ASSERT_EQ(count, int(s->np));
    ASSERT_EQ(s->np, 121u);
    EXPECT_EQ(length, int(4 * s->nt));
    EXPECT_EQ(s->nt, 200u);
    EXPECT_EQ(colours, int(s->nt));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(vertices[3 * i + 2], float(s->point[i].z));
    for (int f = 0; f < length; f += 4) {
        EXPECT_EQ(faces[f], 3);
        for (int j = 1; j <= 3; ++j)
            EXPECT_TRUE(faces[f + j] >= 0 && faces[f + j] < count);
    }
    // With the gridded TIN switch on, from the gridded sub-surface.
    lf_opt.cmethod = 2;
    lf_opt.cellsize[0] = lf_opt.cellsize[1] = 2.5;
    ASSERT_EQ(lf_build_display_shell("shell"), 1);
    lf_get_shell_arrays(&count, &vertices, &length, &faces);
    ASSERT_NE(s->tgrid, nullptr);
    EXPECT_EQ(count, int(s->tgrid->np));
    EXPECT_GT(length, 0);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(vertices[3 * i], float(s->tgrid->point[i].x));
    // A surface that is nowhere builds nothing.
    EXPECT_EQ(lf_build_tin_shell("none"), 0);
}

TEST_F(EntryPointsTest, ContoursIntoTheDxfOutput)
{
    Plane("hill");
    lf_opt.cmethod = 0;
    lf_opt.interval = 5;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    lf_set_dxf_contour_output(file, "HEAD %g\n", "END\n", "V %g %g %g\n");
    ASSERT_EQ(lf_draw_contours("hill", 0, 0, 0, 0, 1), 1);
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr)
        text += buffer;
    std::fclose(file);
    // Levels 5 to 30 over z 0 to 30: six contours, each a head and an end.
    int heads = 0, ends = 0;
    for (size_t at = 0; (at = text.find("HEAD ", at)) != std::string::npos; ++at)
        ++heads;
    for (size_t at = 0; (at = text.find("END\n", at)) != std::string::npos; ++at)
        ++ends;
    EXPECT_EQ(heads, 6);
    EXPECT_EQ(ends, 6);
    EXPECT_NE(text.find("HEAD 15\nV "), std::string::npos);
    EXPECT_TRUE(lf_state.pen.dxf.empty());

    // An output that does not take the text is a failure, not a drawing.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    lf_set_dxf_contour_output(full, "HEAD %g\n", "END\n", "V %g %g %g\n");
    EXPECT_EQ(lf_draw_contours("hill", 0, 0, 0, 0, 1), 0);
    std::fclose(full);
    lf_set_dxf_contour_output(nullptr, "", "", "");
    EXPECT_EQ(lf_draw_contours("none", 0, 0, 0, 0, 0), 0);
}

} // namespace kw_entry_points_test
using namespace kw_entry_points_test;
