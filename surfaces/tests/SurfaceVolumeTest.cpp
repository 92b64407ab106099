// Volumes by the prism method against sums the test works out itself: hand
// worked planes and wedges, a prism sum over CGAL's triangulation with the
// closed formula for the positive part of a linear function, and a fine
// grid integration of both surfaces through CGAL's locate and interpolate.
#include "CgalReference.h"
#include "SurfaceOperandFixture.h"
#include "surfaces/engine/gtin.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_volume.h"

#include <map>

namespace kw_surface_volume_test {

class SurfaceVolumeTest : public SurfaceOperandFixture {
protected:
    struct Volumes {
        int answer = -1;
        double positive = -1, negative = -1, net = -1, thickness = -1, area = -1;
    };
    static Volumes Whole(const char* first, const char* second, double datum)
    {
        Volumes v;
        v.answer = vol_surface(first, second, datum, &v.positive, &v.negative, &v.net, &v.thickness, &v.area);
        return v;
    }
    static Volumes Inside(std::vector<lf_point> boundary, const char* first, const char* second, double datum)
    {
        boundary.push_back(boundary.front());
        Volumes v;
        v.answer = vol_area(boundary.data(), static_cast<int>(boundary.size()), first, second, datum,
            &v.positive, &v.negative, &v.net, &v.thickness, &v.area);
        return v;
    }
    // One whole-surface comparison and the figures it must give.
    struct WholeCase {
        const char* first;
        const char* second;
        double datum;
        double positive, negative, area;
    };
    static void ExpectWhole(const WholeCase& c, double tolerance)
    {
        SCOPED_TRACE(std::string(c.first) + " - " + c.second + " datum " + std::to_string(c.datum));
        const Volumes v = Whole(c.first, c.second, c.datum);
        ASSERT_EQ(v.answer, 1) << vol_failure();
        EXPECT_NEAR(v.positive, c.positive, tolerance);
        EXPECT_NEAR(v.negative, c.negative, tolerance);
        EXPECT_NEAR(v.net, c.positive + c.negative, tolerance);
        EXPECT_NEAR(v.area, c.area, tolerance);
        EXPECT_NEAR(v.thickness, (c.positive + c.negative) / c.area, tolerance);
    }
    static std::vector<lf_point> Square(double x0, double y0, double w)
    {
        return { { x0, y0, 0 }, { x0 + w, y0, 0 }, { x0 + w, y0 + w, 0 }, { x0, y0 + w, 0 } };
    }
    static std::vector<std::string> RegistryNames()
    {
        std::vector<std::string> names;
        for (const surf* s = surf_root.next; s != nullptr; s = s->next)
            names.push_back(std::string(s->name) + ":" + std::to_string(s->np) + ":" + std::to_string(s->nt));
        return names;
    }
};

TEST_F(SurfaceVolumeTest, HandWorkedPlanesAndWedges)
{
    // z = 1 over 10 x 10, and two planes crossing along x = 5: the first
    // is higher for x > 5 by 2x - 10, a wedge of 10 * 25 on each side.
    AddSurface("ONE", Sampled(30, 0, 0, 10, 1, [](double, double) { return 1.0; }));
    AddSurface("SIX", Sampled(30, 0, 0, 10, 2, [](double, double) { return 6.0; }));
    AddSurface("RISE", Sampled(40, 0, 0, 10, 3, [](double x, double) { return x - 5; }));
    AddSurface("FALL", Sampled(40, 0, 0, 10, 4, [](double x, double) { return 5 - x; }));
    const WholeCase cases[] = {
        { "ONE", "", 0.0, 100, 0, 100 },
        { "SIX", "", 5.0, 100, 0, 100 }, // the datum path gives what kind 0 gives
        { "ONE", "", 2.0, 0, -100, 100 },
        { "RISE", "FALL", 0.0, 250, -250, 100 },
        { "FALL", "RISE", 0.0, 250, -250, 100 },
        { "SIX", "ONE", 0.0, 500, 0, 100 }, // positive where the first is higher
        { "ONE", "SIX", 0.0, 0, -500, 100 },
        { "RISE", "", 0.0, 125, -125, 100 },
    };
    for (const WholeCase& c : cases)
        ExpectWhole(c, 1e-9);
    // The work surface is current and holds the difference surface.
    EXPECT_EQ(csrf, &surf_root);
    EXPECT_GT(surf_root.nt, 0u);
}

TEST_F(SurfaceVolumeTest, GridSurfacesAreMeasuredByTheirNodes)
{
    // 10 x 10 cells of 1; the second grid lacks a value at one inner node.
    AddGrid("GTOP", 10, 10, 0, 0, 1, [](double x, double) { return float(x); });
    AddGrid("GBASE", 10, 10, 0, 0, 1, [](double x, double y) { return x == 5 && y == 5 ? NODATA_F : 1.0f; });
    AddSurface("ONE", Sampled(20, 0, 0, 10, 13, [](double, double) { return 1.0; }));
    const WholeCase cases[] = {
        { "GTOP", "", 0.0, 500, 0, 100 },
        { "GTOP", "", 2.0, 320, -20, 100 },
        { "GTOP", "ONE", 0.0, 405, -5, 100 },
    };
    for (const WholeCase& c : cases)
        ExpectWhole(c, 1e-6);
    // Node by node, the hole gives no value; the TIN of the nodes left
    // bridges it, and the difference is a plane, so nothing is lost.
    const Volumes v = Whole("GTOP", "GBASE", 0.0);
    ASSERT_EQ(v.answer, 1) << vol_failure();
    EXPECT_NEAR(v.net, 400, 1e-6);
}

TEST_F(SurfaceVolumeTest, TheDifferenceSurfaceKeepsTheFirstSurfacesBreaklines)
{
    // A's breakline runs along the diagonal the empty-circle rule would not
    // choose: with it A holds 110 + 100 above 0, without it 200 + 220.
    const lf_point corners[4] = { { 0, 0, 0 }, { 10, 0, 6 }, { 0, 10, 6 }, { 10, 11, 0 } };
    AddWithBreakline("RIDGE", { corners, corners + 4 }, { corners[0], corners[3] });
    EXPECT_NEAR(Whole("RIDGE", "", 0.0).positive, 210, 1e-9);
    // B is flat on points of its own inside A: they come in with A's
    // elevation, and the TIN of the difference must keep A's breakline.
    std::vector<lf_point> flat(corners, corners + 4);
    for (const lf_point& p : { lf_point { 3, 6, 0 }, { 7, 4, 0 }, { 2, 2, 0 }, { 8, 9, 0 } })
        flat.push_back(p);
    for (lf_point& p : flat)
        p.z = 0;
    AddSurface("FLAT", flat);
    const Volumes v = Whole("RIDGE", "FLAT", 0.0);
    ASSERT_EQ(v.answer, 1) << vol_failure();
    EXPECT_NEAR(v.positive, 210, 1e-9);
    EXPECT_NEAR(v.area, 105, 1e-9);
    // The second surface's breakline counts the same way.
    const Volumes w = Whole("FLAT", "RIDGE", 0.0);
    ASSERT_EQ(w.answer, 1) << vol_failure();
    EXPECT_NEAR(w.negative, -210, 1e-9);
}

TEST_F(SurfaceVolumeTest, TrianglesOnTheZeroPlaneAddNoArea)
{
    // Flat at 0 for x <= 5, rising to 1 at x = 10: only the rising half has
    // volume (25) and only it counts as area (50).
    std::vector<lf_point> points;
    for (double x : { 0.0, 2.5, 5.0, 7.5, 10.0 })
        for (double y : { 0.0, 3.0, 10.0 })
            points.push_back({ x, y, x <= 5 ? 0.0 : (x - 5) / 5 });
    AddSurface("HALF", points);
    const Volumes v = Whole("HALF", "", 0.0);
    ASSERT_EQ(v.answer, 1);
    EXPECT_NEAR(v.positive, 25, 1e-9);
    EXPECT_EQ(v.negative, 0);
    EXPECT_NEAR(v.area, 50, 1e-9);
}

TEST_F(SurfaceVolumeTest, SamePlanPointsAgreeWithAnIndependentPrismSum)
{
    const auto upper = [](double x, double y) { return 5 + std::sin(x / 7) * 3 + std::cos(y / 5) * 2; };
    const auto lower = [](double x, double y) { return 5 + 0.03 * (x - 1000) - 0.02 * (y - 2000); };
    std::vector<lf_point> a = Sampled(400, 1000, 2000, 60, 11, upper);
    std::vector<lf_point> b = a;
    std::map<std::pair<double, double>, double> difference;
    for (lf_point& p : b) {
        p.z = lower(p.x, p.y);
        difference[{ p.x, p.y }] = upper(p.x, p.y) - p.z;
    }
    AddSurface("TOP", a);
    AddSurface("BASE", b);
    std::vector<std::array<double, 3>> differences;
    for (const lf_point& p : a)
        differences.push_back({ p.x, p.y, difference.at({ p.x, p.y }) });
    const reference_volumes reference = reference_prism_sum(cgal_delaunay_z(differences));
    const double positive = reference.positive, negative = reference.negative;
    ASSERT_GT(positive, 0);
    ASSERT_LT(negative, 0);
    const Volumes v = Whole("TOP", "BASE", 0.0);
    ASSERT_EQ(v.answer, 1) << vol_failure();
    EXPECT_NEAR(v.positive, positive, 1e-9 * positive);
    EXPECT_NEAR(v.negative, negative, 1e-9 * -negative);
    EXPECT_NEAR(v.area, 3600, 1e-9 * 3600);
}

TEST_F(SurfaceVolumeTest, SurfacesOnDifferentPointsAgreeWithAFineGridIntegration)
{
    // Two planes crossing inside the square, each on its own points: the
    // difference is exact on the merged TIN, so the grid's error is its own.
    const auto upper = [](double x, double y) { return 10 + 0.05 * x + 0.02 * y; };
    const auto lower = [](double x, double y) { return 12 - 0.03 * x + 0.01 * y; };
    const std::vector<lf_point> a = Sampled(300, 0, 0, 100, 21, upper);
    const std::vector<lf_point> b = Sampled(250, 0, 0, 100, 22, lower);
    AddSurface("UPPER", a);
    AddSurface("LOWER", b);
    const cgal_locator la(cgal_points(a)), lb(cgal_points(b));
    const int cells = 1000;
    const double h = 100.0 / cells;
    double positive = 0, negative = 0;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            double za, zb;
            const double x = (i + 0.5) * h, y = (j + 0.5) * h;
            ASSERT_TRUE(la.interpolate(x, y, za) && lb.interpolate(x, y, zb));
            const double d = (za - zb) * h * h;
            (d > 0 ? positive : negative) += d;
        }
    // Midpoint sums are exact on cells the zero line misses; a cut cell is
    // off by at most its area times the change of the difference across it.
    const double slope = std::hypot(0.08, 0.01);
    const double bound = (2 * cells) * h * h * slope * h * std::sqrt(2.0);
    std::printf("fine-grid integration: +%.6f %.6f, bound %.6f\n", positive, negative, bound);
    const Volumes v = Whole("UPPER", "LOWER", 0.0);
    ASSERT_EQ(v.answer, 1) << vol_failure();
    EXPECT_NEAR(v.positive, positive, bound);
    EXPECT_NEAR(v.negative, negative, bound);
    EXPECT_NEAR(v.area, 10000, 1e-6);
}

TEST_F(SurfaceVolumeTest, BoundaryVolumes)
{
    AddSurface("ONE", Sampled(50, 0, 0, 10, 5, [](double, double) { return 1.0; }));
    AddSurface("RISE", Sampled(60, 0, 0, 10, 6, [](double x, double) { return x - 5; }));
    struct Case {
        const char* name;
        const char* surface;
        std::vector<lf_point> boundary;
        double positive, negative, area;
    } cases[] = {
        { "square inside", "ONE", Square(2, 2, 4), 16, 0, 16 },
        { "half outside", "ONE", Square(5, 5, 10), 25, 0, 25 },
        { "triangle", "ONE", { { 1, 1, 0 }, { 9, 1, 0 }, { 1, 9, 0 } }, 32, 0, 32 },
        { "across the zero line", "RISE", Square(3, 0, 4), 8, -8, 16 },
        { "clockwise", "ONE", { { 2, 2, 0 }, { 2, 6, 0 }, { 6, 6, 0 }, { 6, 2, 0 } }, 16, 0, 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Volumes v = Inside(c.boundary, c.surface, "", 0.0);
        ASSERT_EQ(v.answer, 1) << vol_failure();
        EXPECT_NEAR(v.positive, c.positive, 1e-9);
        EXPECT_NEAR(v.negative, c.negative, 1e-9);
        EXPECT_NEAR(v.area, c.area, 1e-9);
    }
}

TEST_F(SurfaceVolumeTest, ABoundaryOutsideTheSurfaceComputesNothingAndSaysSo)
{
    AddSurface("ONE", Sampled(20, 0, 0, 10, 7, [](double, double) { return 1.0; }));
    const Volumes v = Inside(Square(50, 50, 5), "ONE", "", 0.0);
    EXPECT_EQ(v.answer, 0);
    EXPECT_EQ(v.positive, 0);
    EXPECT_EQ(v.negative, 0);
    EXPECT_EQ(v.area, 0);
    EXPECT_EQ(vol_failure(), "The boundary does not overlap the surface.");
}

TEST_F(SurfaceVolumeTest, BadInputIsRefusedWithAReasonAndTheRegistryStays)
{
    AddSurface("ONE", Sampled(20, 0, 0, 10, 8, [](double, double) { return 1.0; }));
    AddSurface("FAR", Sampled(20, 500, 500, 10, 9, [](double, double) { return 0.0; }));
    const std::vector<std::string> before = RegistryNames();
    struct Case {
        const char* name;
        std::function<Volumes()> run;
        const char* reason;
    } cases[] = {
        { "self-crossing boundary",
            [] {
                return Inside({ { 1, 1, 0 }, { 9, 9, 0 }, { 9, 1, 0 }, { 1, 9, 0 } }, "ONE", "", 0);
            },
            "The boundary crosses itself." },
        { "two vertices",
            [] {
                return Inside({ { 1, 1, 0 }, { 9, 9, 0 } }, "ONE", "", 0);
            },
            "The boundary needs at least 3 different points." },
        { "collinear",
            [] {
                return Inside({ { 1, 1, 0 }, { 5, 5, 0 }, { 9, 9, 0 } }, "ONE", "", 0);
            },
            "The boundary encloses no area: its points lie on one line." },
        { "NaN vertex",
            [] {
                return Inside({ { 1, 1, 0 }, { NAN, 5, 0 }, { 9, 1, 0 } }, "ONE", "", 0);
            },
            "A boundary vertex has a coordinate that is not a number." },
        { "NaN datum", [] { return Whole("ONE", "", NAN); }, "The datum elevation is not a number." },
        { "no overlap", [] { return Whole("ONE", "FAR", 0); }, "The two surfaces do not overlap." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Volumes v = c.run();
        EXPECT_EQ(v.answer, 0);
        EXPECT_EQ(v.positive, 0);
        EXPECT_EQ(v.area, 0);
        EXPECT_EQ(vol_failure(), c.reason);
        EXPECT_EQ(RegistryNames(), before);
    }
}

TEST_F(SurfaceVolumeTest, MissingSurfacesAreNamedInABox)
{
    AddSurface("ONE", Sampled(10, 0, 0, 10, 10, [](double, double) { return 1.0; }));
    EXPECT_EQ(Whole("NONE", "", 0).answer, 0);
    EXPECT_EQ(Whole("ONE", "NONE", 0).answer, 0);
    EXPECT_EQ(Inside(Square(1, 1, 2), "NONE", "", 0).answer, 0);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Error 4AA5TTPU-98\nDid not find first surface.");
    EXPECT_EQ(boxes.shown[1].text, "Error 6A5TTPU-98\nDid not find second surface");
    EXPECT_EQ(boxes.shown[2].text, "Error 45TTPU-98.\nDid not find the first surface.");
}

TEST_F(SurfaceVolumeTest, LongTrianglesAreLeftOutWithTheSideLimit)
{
    // Points along two far apart columns: with the limit every triangle
    // spanning the gap is hidden, so only the two strips count.
    std::vector<lf_point> points;
    for (double y = 0; y <= 10; y += 1)
        for (double x : { 0.0, 1.0, 20.0, 21.0 })
            points.push_back({ x, y + x * 1e-3, 1.0 });
    AddSurface("STRIPS", points);
    lf_opt.triwatch = 1;
    lf_opt.maxside = 5;
    const Volumes v = Whole("STRIPS", "", 0.0);
    ASSERT_EQ(v.answer, 1);
    EXPECT_NEAR(v.area, 20, 0.05);
    EXPECT_NEAR(v.positive, 20, 0.05);
}

TEST_F(SurfaceVolumeTest, TheReportListsTheFiguresWithFourDecimals)
{
    CatchPrinted();
    AddSurface("ONE", Sampled(10, 0, 0, 10, 12, [](double, double) { return 1.0; }));
    ASSERT_EQ(Whole("ONE", "", 0.0).answer, 1);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("VOLUME REPORT"), std::string::npos) << printed;
    EXPECT_NE(printed.find("ONE (TIN prisms)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Boundary         Area           Average value"), std::string::npos);
    // net at column 30, area at 54, thickness at 78
    const std::string line = std::string(22, ' ') + "100.0000" + std::string(16, ' ') + "100.0000"
        + std::string(18, ' ') + "1.0000";
    EXPECT_NE(printed.find("\n" + line), std::string::npos) << printed;
}

TEST_F(SurfaceVolumeTest, PrismOperations)
{
    char text[340];
    struct Format {
        double value;
        const char* text;
    } formats[]
        = { { 0, "0.0000" }, { -0.0, "0.0000" }, { 1234.5, "1234.5000" }, { 0.0005, "5.0000e-04" },
              { 2e9, "2.0000e+09" } };
    for (const Format& f : formats) {
        luprec_format(text, f.value);
        EXPECT_STREQ(text, f.text);
    }
    // A figure of the report that shows as zero has no sign; one that
    // rounds away from zero keeps it.
    struct Fixed {
        double value;
        int decimals;
        const char* text;
    } fixed[] = { { -0.0004, 3, "0.000" }, { -0.4, 0, "0" }, { -0.006, 2, "-0.01" }, { -0.5001, 0, "-1" } };
    for (const Fixed& f : fixed) {
        lf_fixed_text(text, f.value, f.decimals);
        EXPECT_STREQ(text, f.text) << f.value;
    }
    // One vertex on zero, the other two on opposite sides: two parts.
    const lf_point t[3] = { { 0, 0, 0 }, { 2, 0, 1 }, { 0, 2, -1 } };
    lf_point parts[3][3];
    EXPECT_EQ(tri_split_zero(t, parts), 2);
    double pos, neg;
    prism_volume(t, true, &pos, &neg);
    EXPECT_NEAR(pos, reference_positive_part(0, 1, -1, 2), 1e-12);
    EXPECT_NEAR(neg, -reference_positive_part(0, -1, 1, 2), 1e-12);
    // A cell split along its shorter diagonal, in the unsigned mode.
    const lf_point cell[4] = { { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 }, { 1, 1, 1 } };
    EXPECT_NEAR(quad_volume(cell, &pos, &neg), 1, 1e-12);
}

} // namespace kw_surface_volume_test
using namespace kw_surface_volume_test;

TEST_F(SurfaceVolumeTest, ShownSurfacesWithTheirGriddedTinsGiveTheVolumeBetweenThem)
{
    // Showing a surface builds its gridded TIN (the shipped `cmethod` 3):
    // the difference of two gridded TINs is summed by its own triangles.
    lf_opt.cellsize[0] = 1.0;
    AddSurface("TOP", Sampled(40, 0, 0, 10, 44, [](double x, double) { return 5.0 + 0.1 * x; }));
    // A larger base on a lattice of its own: its nodes fall between the top's.
    AddSurface("BASE", Sampled(45, -0.7, -0.7, 11.3, 45, [](double x, double) { return 2.0 + 0.1 * x; }));
    for (const char* name : { "TOP", "BASE" }) {
        ASSERT_EQ(surf_set_current(name, 0), 0);
        gtin_attach();
        ASSERT_NE(csrf->tgrid, nullptr) << name;
    }
    const Volumes whole = Whole("TOP", "BASE", 0.0);
    ASSERT_EQ(whole.answer, 1) << vol_failure();
    EXPECT_NEAR(whole.positive, 300, 1e-6);
    EXPECT_NEAR(whole.area, 100, 1e-6);
    EXPECT_NEAR(whole.thickness, 3, 1e-9);
    const Volumes inside = Inside(Square(2, 2, 4), "TOP", "BASE", 0.0);
    ASSERT_EQ(inside.answer, 1) << vol_failure();
    EXPECT_NEAR(inside.positive, 48, 1e-6);
    EXPECT_NEAR(inside.area, 16, 1e-6);
}
