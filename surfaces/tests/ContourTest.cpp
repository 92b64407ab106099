// Contours of grids and TINs through the pen's DXF records: the crossings
// against GDAL's gdal_contour, the saddle rule, TIN contours on their
// edges, the levels and the level file.
#include "ContourLines.h"
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/contour.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_pen.h"
#include "surfaces/engine/tin_retin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kw_contour_test {

// Points the pen at DXF text in formats that ParseContourLines reads back. %.17g brings every
// double back unchanged, which is what lets the tests compare coordinates with EXPECT_EQ.
class ContourTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        lf_state.pen.mode = 2;
        lf_state.pen.output = 1;
        lf_state.pen.dxf_head = kContourHead;
        lf_state.pen.dxf_vertex = kContourVertex;
        lf_state.pen.dxf_end = kContourEnd;
    }
    static std::vector<ContourLine> Lines() { return ParseContourLines(lf_state.pen.dxf); }
    // A grid of nc x nr cells of 1 m from (100, 200), node values by `f`.
    template <class F>
    static void UseGrid(int nc, int nr, F f)
    {
        // The two points only bring a current surface into being; its grid fields are then filled
        // in by hand.
        UsePoints({ { 100, 200, 0 }, { 100.0 + nc, 200.0 + nr, 1 } });
        surf* s = csrf;
        s->cellcnt = { nc, nr };
        s->cellsize = { 1, 1 };
        s->gmin = { 100, 200, 0 };
        s->gmax = { 100.0 + nc, 200.0 + nr, 0 };
        // nc x nr cells have one more node than cells each way, stored row by row from the
        // south-west corner: a 4 x 2 grid holds 5 * 3 = 15 values. The memory is handed to the
        // surface and not freed here.
        s->grid = static_cast<float*>(std::malloc(sizeof(float) * (nc + 1) * (nr + 1)));
        for (int r = 0; r <= nr; ++r)
            for (int c = 0; c <= nc; ++c)
                s->grid[r * (nc + 1) + c] = static_cast<float>(f(c, r));
    }
};

TEST_F(ContourTest, SaddleOfTwoByTwoNodes)
{
    // Corners (101,200) and (100,201) are 10, the other two 0, so level 5 crosses all four edges
    // at their midpoints and the crossings could be joined in two ways.
    UseGrid(1, 1, [](int c, int r) { return (c + r) % 2 == 1 ? 10.0 : 0.0; });
    grid_contour_level(5);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Each piece cuts off one high corner: (101, 200) and (100, 201).
    for (const ContourLine& line : lines) {
        ASSERT_EQ(line.points.size(), 2u);
        // The piece from (100.5,200) to (101,200.5) has its middle at (100.75,200.25), inside the
        // accepted quarter. Joined round the low corners instead, the middles would be
        // (100.25,200.25) and (100.75,200.75), and both would fail.
        const double cx = (line.points[0].x + line.points[1].x) / 2, cy = (line.points[0].y + line.points[1].y) / 2;
        EXPECT_TRUE((cx > 100.5 && cy < 200.5) || (cx < 100.5 && cy > 200.5)) << cx << " " << cy;
    }
}

TEST_F(ContourTest, GridCrossingsAgreeWithGdalContour)
{
    const int nc = 11, nr = 8;
    // sin is 0 in column 0, so without the 0.0137 all of its nodes would be exactly 5, on a level.
    auto f = [](int c, int r) { return 5 + 3 * std::sin(c * 0.7) * std::cos(r * 0.9) + 0.25 * c + 0.0137; };
    UseGrid(nc, nr, f);
    // GDAL's grid: rows from the north, node centres at the cell centres.
    std::string asc = "ncols " + std::to_string(nc + 1) + "\nnrows " + std::to_string(nr + 1)
        + "\nxllcenter 100\nyllcenter 200\ncellsize 1\n";
    char value[64];
    for (int r = nr; r >= 0; --r) {
        for (int c = 0; c <= nc; ++c) {
            // Nine significant digits bring a float back unchanged, so GDAL works on the same node
            // values.
            std::snprintf(value, sizeof value, "%.9g ", double(csrf->grid[r * (nc + 1) + c]));
            asc += value;
        }
        asc += "\n";
    }
    Put("g.asc", asc);
    const std::string command = "gdal_contour -q -a ELEV -i 1 -f CSV -lco GEOMETRY=AS_WKT '" + Path("g.asc") + "' '"
        + Path("g.csv") + "' 2>/dev/null";
    // Needs gdal_contour on the path; without it the test stops here as failed.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<lf_point> theirs;
    std::istringstream csv(ReadBytes(Path("g.csv")));
    std::string row;
    while (std::getline(csv, row)) {
        // Rows without a line, such as the column heads, are skipped. The 12 below is the length
        // of the text searched for, so coords starts at the first number.
        const size_t open = row.find("LINESTRING (");
        if (open == std::string::npos)
            continue;
        const size_t close = row.find(')', open);
        std::istringstream coords(row.substr(open + 12, close - open - 12));
        std::string pair;
        while (std::getline(coords, pair, ',')) {
            lf_point p {};
            std::istringstream(pair) >> p.x >> p.y;
            // GDAL carries its lines half a cell past the outer nodes.
            if (p.x >= 100 - 1e-9 && p.x <= 100 + nc + 1e-9 && p.y >= 200 - 1e-9 && p.y <= 200 + nr + 1e-9)
                theirs.push_back(p);
        }
    }
    lf_opt.interval = 1;
    contour_output(0, 1);
    std::vector<lf_point> ours;
    for (const ContourLine& line : Lines())
        ours.insert(ours.end(), line.points.begin(), line.points.end());
    // Two empty lists would pass both loops below, so a fair number of points is required first.
    ASSERT_GT(ours.size(), 20u);
    ASSERT_GT(theirs.size(), 20u);
    auto near = [](const std::vector<lf_point>& in, const lf_point& p) {
        for (const lf_point& q : in)
            if (std::fabs(q.x - p.x) < 1e-6 && std::fabs(q.y - p.y) < 1e-6)
                return true;
        return false;
    };
    // Checked in both directions: the first loop finds vertices GDAL does not have, the second
    // those the engine missed. It compares vertices only, not how they are joined.
    for (const lf_point& p : ours)
        EXPECT_TRUE(near(theirs, p)) << "ours " << p.x << " " << p.y;
    for (const lf_point& p : theirs)
        EXPECT_TRUE(near(ours, p)) << "theirs " << p.x << " " << p.y;
}

TEST_F(ContourTest, ConeGivesClosedRingsOnTinEdges)
{
    std::vector<lf_point> points { { 0, 0, 10 } };
    for (int ring = 1; ring <= 4; ++ring)
        for (int k = 0; k < 12; ++k) {
            // Each ring stands 0.1 radian further round than the one inside it. The radii 2, 4, 6,
            // 8 have heights 8, 6, 4, 2, so level 5.5 runs between the second and third rings.
            const double a = k * M_PI / 6 + ring * 0.1;
            points.push_back({ ring * 2 * std::cos(a), ring * 2 * std::sin(a), 10 - ring * 2.0 });
        }
    UsePoints(points);
    ASSERT_EQ(retin(), 0);
    const surf* s = csrf;
    tin_contour_level(s, 5.5);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto& ring = lines[0].points;
    EXPECT_EQ(ring.front().x, ring.back().x);
    EXPECT_EQ(ring.front().y, ring.back().y);
    // One vertex per crossed edge, each on its edge at the level; one
    // segment per triangle that crosses the level.
    size_t crossing_triangles = 0;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k) {
            const double z[3] = { s->point[i].z, s->point[s->line[k]].z, s->point[s->line[k + 1]].z };
            const int below = (z[0] < 5.5) + (z[1] < 5.5) + (z[2] < 5.5);
            // One or two corners below the level means the contour passes through and leaves one
            // segment; with none or three below it does not.
            crossing_triangles += below == 1 || below == 2;
        }
    // A closed ring repeats its first vertex, so it has one vertex more than segments.
    EXPECT_EQ(ring.size() - 1, crossing_triangles);
    for (const lf_point& p : ring) {
        EXPECT_EQ(p.z, 5.5);
        bool on_edge = false;
        for (uint32_t i = 1; i < s->np && !on_edge; ++i)
            for (uint32_t k = s->linex[i - 1]; k < s->linex[i] && !on_edge; ++k) {
                const lf_point& a = s->point[i];
                const lf_point& b = s->point[s->line[k]];
                // Ends on the same side are not crossed. Past this test the two heights differ, so
                // the division below cannot be by zero.
                if ((a.z < 5.5) == (b.z < 5.5))
                    continue;
                // The share of the way from a to b where the edge meets the level: heights 6 and 4
                // give (5.5 - 6) / (4 - 6) = 0.25.
                const double t = (5.5 - a.z) / (b.z - a.z);
                on_edge = std::hypot(a.x + t * (b.x - a.x) - p.x, a.y + t * (b.y - a.y) - p.y) < 1e-9;
            }
        EXPECT_TRUE(on_edge) << p.x << " " << p.y;
    }
    // Every level of the cone is a ring.
    lf_state.pen.dxf.clear();
    lf_opt.interval = 1;
    contour_output(0, 0);
    const auto all = Lines();
    EXPECT_EQ(all.size(), 8u); // levels 2 to 9
    for (const ContourLine& line : all)
        EXPECT_EQ(line.points.front().x, line.points.back().x);
}

TEST_F(ContourTest, TinContoursOfAWholeRunMatchEachLevelTracedOverEveryTriangle)
{
    // Rolling random ground, some corners exactly on levels. The run over
    // the TIN gives, level by level, the lines of a trace that looks at
    // every triangle: on a small TIN, and on one large enough that the run
    // shares its triangles and levels among threads.
    for (const int count : { 400, 40000 }) {
        SCOPED_TRACE(count);
        std::vector<lf_point> points;
        // Seeded anew for each size, so each run of the test sees the same ground.
        std::srand(7);
        const double side = count / 4.0;
        for (int i = 0; i < count; ++i) {
            const double x = std::rand() % 10000 * side / 10000, y = std::rand() % 10000 * side / 10000;
            // Every 17th point gets 0, 4, 8, 12 or 16, which are levels at interval 1; the others
            // roll between 2 and 18.
            const double z = i % 17 == 0 ? 4.0 * (i % 5) : 10 + 8 * std::sin(x / 13) * std::cos(y / 17);
            points.push_back({ x, y, z });
        }
        UsePoints(points);
        ASSERT_EQ(retin(), 0);
        if (count > 400) {
            // The last linex entry is the total of neighbour entries, the measure of the TIN's
            // size used here.
            ASSERT_GT(csrf->linex[csrf->np - 1], 1u << 16) << "the run shares its work";
        }
        lf_opt.interval = 1;
        lf_state.pen.dxf.clear();
        contour_output(0, 0);
        // Copied before the buffer is cleared for the second trace.
        const std::string run = lf_state.pen.dxf;
        lf_state.pen.dxf.clear();
        std::vector<double> levels;
        std::vector<int> colours;
        // Asks for the levels with the options and height range of the run, so both traces go
        // through the same list.
        ASSERT_TRUE(contour_levels(csrf->min.z, csrf->max.z, levels, colours));
        ASSERT_GT(levels.size(), 10u);
        lf_state.pen.mode = 2;
        pen_run_start();
        for (double level : levels)
            tin_contour_level(csrf, level);
        EXPECT_GT(Lines().size(), 20u);
        // Compared as text: the order of the lines, the vertex each starts from and every digit
        // must agree, however the threads shared the work.
        EXPECT_EQ(run, lf_state.pen.dxf);
    }
}

TEST_F(ContourTest, Levels)
{
    std::vector<double> levels;
    std::vector<int> colours;
    lf_opt.levels = 0;
    ASSERT_TRUE(contour_levels(0, 100, levels, colours));
    const double tidy = tidy_interval(6.25);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[1] - levels[0], tidy);
    EXPECT_EQ(levels.front(), 0.0);

    lf_opt.interval = 2;
    // Levels are multiples of the interval, not steps from the lowest height: 0.5 to 6.5 gives 2,
    // 4, 6 rather than 2.5, 4.5.
    ASSERT_TRUE(contour_levels(0.5, 6.5, levels, colours));
    EXPECT_EQ(levels, (std::vector<double> { 2, 4, 6 }));
    lf_opt.usecntrg = 1;
    lf_opt.mincont = 7;
    lf_opt.maxcont = 9;
    ASSERT_TRUE(contour_levels(0.5, 6.5, levels, colours));
    // Level 8 fits the limits 7 to 9 but lies above 6.5, so nothing is left. An empty list still
    // counts as success.
    EXPECT_TRUE(levels.empty());
    // Switched off again, or the limits would apply to the level files below as well.
    lf_opt.usecntrg = 0;

    // Level files, plain and with colours.
    Put("plain.lev", "1 2.5\n4\n9\n");
    Put("colours.lev", "colors\n1 3\n2.5 7\n4 9\n");
    std::snprintf(lf_opt.elevfile, sizeof lf_opt.elevfile, "%s", Path("plain.lev").c_str());
    ASSERT_TRUE(contour_levels(1, 5, levels, colours));
    // The file takes the place of the interval, still 2 here, since 1 and 2.5 come through. Line
    // breaks and blanks separate alike, and 9 falls outside the range 1 to 5.
    EXPECT_EQ(levels, (std::vector<double> { 1, 2.5, 4 }));
    EXPECT_EQ(colours, (std::vector<int> { 0, 0, 0 }));
    std::snprintf(lf_opt.elevfile, sizeof lf_opt.elevfile, "%s", Path("colours.lev").c_str());
    ASSERT_TRUE(contour_levels(2, 5, levels, colours));
    // Level 1 is below the range and must take its colour 3 with it, or the colours would slip
    // against the levels.
    EXPECT_EQ(levels, (std::vector<double> { 2.5, 4 }));
    EXPECT_EQ(colours, (std::vector<int> { 7, 9 }));
    std::snprintf(lf_opt.elevfile, sizeof lf_opt.elevfile, "%s", Path("none.lev").c_str());
    // A named file that cannot be found is a failure, unlike an empty list.
    EXPECT_FALSE(contour_levels(2, 5, levels, colours));

    // Numbers with exponents are one value each; a colour that is no
    // colour number (out of range, or beyond any integer) gives the level
    // none of its own.
    struct Case {
        const char* what;
        const char* text;
        std::vector<double> levels;
        std::vector<int> colours;
    } cases[] = {
        { "exponents", "1e0 2.5E+0 4e-0 1e300 5e2\n", { 1, 2.5, 4 }, { 0, 0, 0 } },
        { "colours beyond range", "colors\n1 1e20\n2 -3\n3 256\n4 257\n4.5 nan\n", { 1, 2, 3, 4 },
            { 0, 0, 256, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("case.lev", c.text);
        std::snprintf(lf_opt.elevfile, sizeof lf_opt.elevfile, "%s", Path("case.lev").c_str());
        // The upper limit 4.2 drops 1e300, 500 and the 4.5 whose colour is nan. Of the colours,
        // 256 is still accepted while 257 gives 0.
        ASSERT_TRUE(contour_levels(0, 4.2, levels, colours));
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(colours, c.colours);
    }
}

TEST_F(ContourTest, ColourModes)
{
    // All three modes' options are set together, and colcont alone picks which of them count.
    lf_opt.color = 1;
    lf_opt.interval = 1;
    lf_opt.c1intvl = 3;
    lf_opt.c2intvl = 7;
    lf_opt.c1split = 11;
    lf_opt.c2split = 12;
    // Levels 1 and 2 lie below the split and get 11, 3 to 6 get 12.
    lf_opt.cesplit = 2.5;
    // The cycle starts at 1 and has three colours in steps of 2: 1, 3, 5, then 1 again.
    lf_opt.scolcyc = 1;
    lf_opt.ncolcyc = 3;
    lf_opt.colintvl = 2;
    struct Case {
        const char* mode;
        std::vector<int> colours; // levels 1 to 6
    };
    const Case cases[] = {
        { "Index", { 3, 3, 3, 3, 7, 3 } }, // index every 5 (interval 1, leading digit 1)
        { "Split", { 11, 11, 12, 12, 12, 12 } },
        { "Cycle", { 1, 3, 5, 1, 3, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::snprintf(lf_opt.colcont, sizeof lf_opt.colcont, "%s", c.mode);
        std::vector<double> levels;
        std::vector<int> colours;
        ASSERT_TRUE(contour_levels(0.5, 6.5, levels, colours));
        EXPECT_EQ(colours, c.colours);
    }
}

// Closed polygons: each level's polygons, round the part of the valued area
// at or above the level, counter-clockwise, cover exactly that part.
double ContourSignedArea(const ContourLine& line)
{
    double twice = 0;
    // The shoelace sum, positive for a counter-clockwise ring. It relies on the last vertex
    // repeating the first; the side back to the start would otherwise be left out. Writing i + 1 <
    // size also lets an empty line give 0.
    for (size_t i = 0; i + 1 < line.points.size(); ++i)
        twice += line.points[i].x * line.points[i + 1].y - line.points[i + 1].x * line.points[i].y;
    return twice / 2;
}

TEST_F(ContourTest, ClosedPolygonsCoverTheAreaAtOrAboveTheLevel)
{
    struct Case {
        const char* name;
        int nc, nr;
        std::vector<std::pair<int, int>> no_value; // nodes without value
        int surface; // 0 z = c, 1 z = |c - 2|, 2 a peak of 0 at (2, 2)
        double level;
        double area; // worked by hand
        size_t polygons;
    };
    // A cell with a valueless corner is left out whole. In the notched case the upper row keeps
    // only x up to 2, so it adds 0.5 to the lower row's 2.5. Round the hole, rows 0 and 3 give 0.5
    // and 1 each and the last column 4, in all 7, joined in one polygon. The peak's contour is a
    // diamond reaching 0.5 each way, with area 0.5.
    const Case cases[] = {
        { "plane", 4, 2, {}, 0, 1.5, 2.5 * 2, 1 },
        { "level on nodes", 4, 2, {}, 0, 2, 2 * 2, 1 },
        { "two high ends", 4, 2, {}, 1, 1.5, 0.5 * 2 * 2, 2 },
        { "notched area", 4, 2, { { 3, 2 }, { 4, 2 } }, 0, 1.5, 2.5 + 0.5, 1 },
        { "cells meeting at a corner", 2, 2, { { 2, 0 }, { 0, 2 } }, 0, 0.5, 0.5 + 1, 1 },
        { "area round a hole", 4, 4, { { 2, 2 } }, 0, 1.5, 1 + 2 + 4, 1 },
        { "peak inside", 4, 4, {}, 2, -0.5, 0.5, 1 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        UseGrid(k.nc, k.nr, [&k](int c, int r) {
            for (auto [nc, nr] : k.no_value)
                if (c == nc && r == nr)
                    return double(NODATA_F);
            return k.surface == 0 ? c : k.surface == 1 ? std::abs(c - 2) : -(std::abs(c - 2) + std::abs(r - 2.0));
        });
        lf_state.pen.dxf.clear();
        // Switched on for this trace alone and off straight after, so later contours are open
        // again.
        contour_closed_polygons(true);
        grid_contour_level(k.level);
        contour_closed_polygons(false);
        const auto lines = Lines();
        EXPECT_EQ(lines.size(), k.polygons);
        double area = 0;
        for (const ContourLine& line : lines) {
            // A closed triangle is the smallest polygon, with its first vertex repeated as the
            // fourth.
            ASSERT_GE(line.points.size(), 4u);
            EXPECT_EQ(line.points.front().x, line.points.back().x);
            EXPECT_EQ(line.points.front().y, line.points.back().y);
            // Tested one by one, since a clockwise polygon would quietly take its area off the
            // sum.
            EXPECT_GT(ContourSignedArea(line), 0);
            area += ContourSignedArea(line);
        }
        EXPECT_NEAR(area, k.area, 1e-9);
    }
}

TEST_F(ContourTest, ContourOutputClosesGridContoursOnlyWhenAsked)
{
    UseGrid(4, 2, [](int c, int) { return double(c); });
    lf_opt.interval = 1.5;
    contour_output(1, 1);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u); // level 0 crosses nothing
    // z equals the column, so level 1.5 leaves 2.5 x 2 = 5 and level 3 leaves 1 x 2 = 2.
    EXPECT_NEAR(ContourSignedArea(lines[0]) + ContourSignedArea(lines[1]), 5 + 2, 1e-9);
    lf_state.pen.dxf.clear();
    // Run after the closed one to show that closing does not carry over: the same levels now give
    // open lines.
    contour_output(0, 1);
    lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const ContourLine& line : lines)
        EXPECT_EQ(line.points.size(), 3u); // straight across two rows of cells
}

} // namespace kw_contour_test
using namespace kw_contour_test;
