// The rarer geometry kinds, lights and cutting planes: what they keep, how
// they are drawn, picked and bounded, and their edits. Curves are checked
// against the shapes they must trace (a circle, an ellipse, a Bezier curve's
// closed form), not against the kit's own earlier output.
#include "platform/base/tests/TestOutputPath.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneOutline.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

using scene_detail::Outline;

namespace kw_scene_shapes_test {

// A right-handed plan window of 200 x 100 pixels showing 200 x 100 world
// units: world (x, y) is pixel (100 + x, 50 - y) and window (x / 100, y / 50).
class SceneShapes : public ::testing::Test {
protected:
    // The camera spans 200 x 100 world units, the same numbers as the pixel size, so one unit is
    // one pixel. The conversions in AtWorld and PickWorld rely on this; a change to the camera or
    // extent here must be carried into both.
    void SetUp() override
    {
        scene_reset_system();
        window = scene_open_segment("/driver/shapes/window0");
        scene_set_color("windows=white");
        scene_set_handedness("right");
        SceneCamera c;
        c.position[2] = 100.0;
        c.width = 200.0;
        c.height = 100.0;
        scene_set_camera(c);
        scene_set_visibility("lights=off");
        // Picking is narrowed to geometry because the pick tests compare whole key lists; a window
        // or segment in the result would make them fail.
        scene_set_selectability("everything=off, geometry=on");
        scene_close_segment();
        scene_set_window_extent(window, 200, 100);
    }
    void TearDown() override
    {
        // Tests usually end with the items segment still open, and some have nested ones, so
        // closing repeats until no open segment is reported.
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        // Render makes the surface and its context together, so testing the surface covers both. A
        // test that never rendered has neither.
        if (surface) {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    }

    // Opens a segment under the window for the items of a test.
    void OpenItems(const char* colours = "faces=red, lines=blue")
    {
        // Render and PickWorld close each open segment, so a test that adds items afterwards has
        // to come back through here. Edges are off so that the pixel checks see the face fill and
        // not the borders between faces.
        scene_open_segment("/driver/shapes/window0/items");
        scene_set_color(colours);
        scene_set_visibility("edges=off");
    }

    // Closes whatever the test left open, then draws into one surface that is made on the first
    // call and kept for later ones. The assertion inside ends only this helper, not the calling
    // test, which carries on to its own pixel checks.
    void Render()
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        if (!surface) {
            surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
            cr = cairo_create(surface);
        }
        ASSERT_TRUE(scene_render(window, cr, 200, 100));
        cairo_surface_flush(surface);
    }

    // 0xRRGGBB of the pixel under world (x, y).
    uint32_t AtWorld(double x, double y) const
    {
        // World y grows upwards and pixel rows grow downwards: world (6, 6) is pixel (106, 44).
        // Nothing is clamped, so whole-number callers must stay within x from -100 to 99 and y
        // from -49 to 50.
        int px = static_cast<int>(std::lround(100 + x)), py = static_cast<int>(std::lround(50 - y));
        // The stride is in bytes, so the row offset is added to the byte pointer before the cast
        // to 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)
            + static_cast<size_t>(py) * static_cast<size_t>(cairo_image_surface_get_stride(surface)));
        // The top byte of an RGB24 pixel is unused and has no defined value, so it is masked off
        // before a comparison with the colour constants.
        return row[px] & 0xFFFFFF;
    }

    // Returns the keys hit at a world point, in the order the selection lists them. The point is
    // scaled to the window's -1 to 1 range first: world (55, 2) becomes (0.55, 0.04).
    std::vector<SceneKey> PickWorld(double x, double y)
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        std::vector<SceneKey> keys;
        int n = scene_compute_selection_by_point(window, x / 100.0, y / 50.0);
        for (int i = 0; i < n; ++i) {
            SceneKey k;
            scene_show_selection_element(i, &k, nullptr);
            keys.push_back(k);
        }
        return keys;
    }

    // Reads the traced shape from the scene's internals, with no rendering involved, so curve
    // tests can compare coordinates to a small tolerance instead of whole pixels. The points are
    // flat x, y, z triples.
    static Outline OutlineOf(SceneKey key) { return scene_detail::outlineOf(scene_detail::db().slotOf(key)); }

    SceneKey window = kSceneNoKey;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// In the form AtWorld returns: white is the bare window background, red is a face filled with the
// default colours of OpenItems.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

} // namespace kw_scene_shapes_test
using namespace kw_scene_shapes_test;

TEST_F(SceneShapes, ARationalQuadraticTracesAQuarterOfTheUnitCircle)
{
    // The textbook NURBS circle arc: control points (1, 0), (1, 1), (0, 1),
    // the corner weighted by cos 45 degrees, clamped knots.
    OpenItems();
    const float points[9] = { 1, 0, 0, 1, 1, 0, 0, 1, 0 };
    // The corner weight is what makes the arc round. Halfway, x is (0.25 + 0.5 * 0.7071) / (0.5 +
    // 0.5 * 0.7071) = 0.7071, on the circle; with all weights 1 it would be 0.75 and the radius
    // about 1.06.
    const float weights[3] = { 1.0f, static_cast<float>(std::sqrt(0.5)), 1.0f };
    // A curve takes count + degree + 1 knots, here 3 + 2 + 1 = 6.
    const float knots[6] = { 0, 0, 0, 1, 1, 1 };
    SceneKey key = scene_insert_nurbs_curve(2, 3, points, weights, knots, 0.0f, 1.0f);
    ASSERT_NE(key, kSceneNoKey);
    EXPECT_EQ(scene_show_key_type(key), "nurbs curve");
    Outline o = OutlineOf(key);
    ASSERT_EQ(o.form, Outline::Line);
    ASSERT_GE(o.points.size(), 3u * 32);
    // Checking the distance from the origin holds for each sample wherever it falls along the arc,
    // so the test does not depend on how the parameter is spaced. The two ends are checked
    // separately below.
    for (size_t i = 0; i < o.points.size(); i += 3)
        EXPECT_NEAR(std::hypot(o.points[i], o.points[i + 1]), 1.0, 1e-6) << i / 3;
    EXPECT_NEAR(o.points[0], 1.0, 1e-6);
    EXPECT_NEAR(o.points[o.points.size() - 2], 1.0, 1e-6);

    // Half the range: from the start to 45 degrees.
    SceneKey half = scene_insert_nurbs_curve(2, 3, points, weights, knots, 0.0f, 0.5f);
    Outline h = OutlineOf(half);
    // With flat triples, size - 3 is the last point's x and size - 2 its y. The weights are
    // symmetric, so half the parameter range is also half the angle.
    EXPECT_NEAR(h.points[h.points.size() - 3], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(h.points[h.points.size() - 2], std::sqrt(0.5), 1e-6);
}

TEST_F(SceneShapes, ACubicBezierAndTheDefaultKnots)
{
    OpenItems();
    // Clamped cubic over four points: the middle is (P0 + 3 P1 + 3 P2 + P3) / 8.
    const float bezier[12] = { 0, 0, 0, 10, 20, 0, 30, 20, 0, 40, 0, 0 };
    const float knots[8] = { 0, 0, 0, 0, 1, 1, 1, 1 };
    Outline o = OutlineOf(scene_insert_nurbs_curve(3, 4, bezier, nullptr, knots, 0.0f, 1.0f));
    // For n points this is the index of the middle one, and it falls on parameter 0.5 only if n is
    // odd and the samples are evenly spaced. The expected point is (20, 15).
    size_t middle = (o.points.size() / 3 - 1) / 2;
    EXPECT_NEAR(o.points[middle * 3], (0 + 3 * 10 + 3 * 30 + 40) / 8.0, 1e-4);
    EXPECT_NEAR(o.points[middle * 3 + 1], (0 + 3 * 20 + 3 * 20 + 0) / 8.0, 1e-4);

    // Without knots they are 0, 1, 2, ...: a degree 1 curve is then its
    // control polygon, through the middle point halfway.
    const float polygon[9] = { 0, 0, 0, 10, 10, 0, 20, 0, 0 };
    // The default knots 0 to 4 give a degree 1 curve over three points the valid span 1 to 3,
    // whose middle, 2, is where the second control point lies. The last two arguments are
    // therefore fractions of that span and not knot values.
    SceneKey linear = scene_insert_nurbs_curve(1, 3, polygon, nullptr, nullptr, 0.0f, 1.0f);
    Outline l = OutlineOf(linear);
    size_t mid = (l.points.size() / 3 - 1) / 2;
    EXPECT_NEAR(l.points[mid * 3], 10.0, 1e-5);
    EXPECT_NEAR(l.points[mid * 3 + 1], 10.0, 1e-5);
    int degree = 0, count = 0;
    // The caller sizes these buffers, since the call takes no capacity: one weight for each of the
    // 3 points and 3 + 1 + 1 = 5 knots. Outputs passed as null are skipped.
    float w[3], k[5];
    ASSERT_TRUE(scene_show_nurbs_curve(linear, &degree, &count, nullptr, w, k, nullptr, nullptr));
    EXPECT_EQ(degree, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float> { 1, 1, 1 }));
    EXPECT_EQ(std::vector<float>(k, k + 5), (std::vector<float> { 0, 1, 2, 3, 4 }));

    // Curves that cannot be made.
    struct Bad {
        int degree, count;
        const float* knots;
    };
    const float backwards[5] = { 0, 2, 1, 3, 4 };
    // In turn: degree 3 needs at least four points, a degree cannot be negative, a curve needs
    // points, and knots may not decrease. No case claims more than the three points that polygon
    // holds.
    for (Bad b :
        { Bad { 3, 3, nullptr }, Bad { -1, 3, nullptr }, Bad { 1, 0, nullptr }, Bad { 1, 3, backwards } })
        EXPECT_EQ(scene_insert_nurbs_curve(b.degree, b.count, polygon, nullptr, b.knots, 0, 1), kSceneNoKey)
            << b.degree << " " << b.count;
}

TEST_F(SceneShapes, EditsOfACurveKeepItsKnotsInOrder)
{
    OpenItems();
    const float polygon[9] = { 0, 0, 0, 10, 10, 0, 20, 0, 0 };
    SceneKey key = scene_insert_nurbs_curve(1, 3, polygon, nullptr, nullptr, 0.0f, 1.0f);
    const float moved[3] = { 10, -10, 0 };
    const float weight = 2.0f;
    // The four numbers are point offset, knot offset, point count and knot count. This call
    // replaces one point and its weight from index 1 and touches no knots.
    ASSERT_TRUE(scene_edit_nurbs_curve(key, 1, 0, 1, 0, moved, &weight, nullptr));
    float p[9], w[3];
    scene_show_nurbs_curve(key, nullptr, nullptr, p, w, nullptr, nullptr, nullptr);
    EXPECT_EQ(p[4], -10.0f);
    EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float> { 1, 2, 1 }));
    const float unordered[2] = { 9, 1 };
    // Two knots from index 1 would give 0, 9, 1, 3, 4, which decreases, so the edit is refused.
    // The next call asks for points 2 and 3 of a curve whose last index is 2.
    EXPECT_FALSE(scene_edit_nurbs_curve(key, 0, 1, 0, 2, nullptr, nullptr, unordered));
    EXPECT_FALSE(scene_edit_nurbs_curve(key, 2, 0, 2, 0, polygon, nullptr, nullptr)); // past the end
    // The replaced knots must fit their neighbours as well as each other: 0, 1.5, 2.5, 3, 4 still
    // rises.
    const float closer[2] = { 1.5f, 2.5f };
    EXPECT_TRUE(scene_edit_nurbs_curve(key, 0, 1, 0, 2, nullptr, nullptr, closer));
    float k[5];
    scene_show_nurbs_curve(key, nullptr, nullptr, nullptr, nullptr, k, nullptr, nullptr);
    EXPECT_EQ(std::vector<float>(k, k + 5), (std::vector<float> { 0, 1.5f, 2.5f, 3, 4 }));
}

TEST_F(SceneShapes, ABilinearSurfaceIsItsQuadAndItsEditsReachTheRightArrays)
{
    OpenItems();
    // Degree 1 both ways over 2 x 2 points with clamped knots: the flat
    // quadrilateral, whose middle is the mean of the corners.
    const float corners[12] = { 0, 0, 0, 0, 20, 0, 40, 0, 0, 40, 20, 0 };
    const float knots[4] = { 0, 0, 1, 1 };
    SceneKey key = scene_insert_nurbs_surface(1, 1, 2, 2, corners, nullptr, knots, knots);
    ASSERT_NE(key, kSceneNoKey);
    Outline o = OutlineOf(key);
    ASSERT_EQ(o.form, Outline::Faces);
    // The mean of all traced points equals the centre of the quad only if the samples are spread
    // evenly over it, so this also catches a lopsided grid.
    double sx = 0, sy = 0;
    size_t n = o.points.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        sx += o.points[i * 3];
        sy += o.points[i * 3 + 1];
    }
    EXPECT_NEAR(sx / n, 20.0, 1e-4);
    EXPECT_NEAR(sy / n, 10.0, 1e-4);
    double min[3], max[3];
    ASSERT_TRUE(scene_compute_bounding_box_by_key(key, min, max));
    EXPECT_NEAR(max[0], 40.0, 1e-4);
    EXPECT_NEAR(max[1], 20.0, 1e-4);

    const float weights[2] = { 3, 4 }, vKnot = 0.5f;
    // Four offsets come first, then four counts, each in the order points, weights, u knots, v
    // knots. Here two weights go in from index 2 and one v knot at index 1; the zero counts leave
    // points and u knots alone.
    ASSERT_TRUE(scene_edit_nurbs_surface(key, 0, 2, 0, 1, 0, 2, 0, 1, nullptr, weights, nullptr, &vKnot));
    float w[4], u[4], v[4];
    int du = 0, vc = 0;
    scene_show_nurbs_surface(key, &du, nullptr, nullptr, &vc, nullptr, w, u, v);
    EXPECT_EQ(du, 1);
    EXPECT_EQ(vc, 2);
    EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float> { 1, 1, 3, 4 }));
    EXPECT_EQ(std::vector<float>(u, u + 4), (std::vector<float> { 0, 0, 1, 1 }));
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float> { 0, 0.5f, 1, 1 }));
    // Two points from index 3 would reach index 4, one past the four the surface has.
    EXPECT_FALSE(scene_edit_nurbs_surface(key, 3, 0, 0, 0, 2, 0, 0, 0, corners, nullptr, nullptr, nullptr));
}

TEST_F(SceneShapes, EllipsesLieOnTheirEquation)
{
    OpenItems();
    // The major and minor arguments are points on the ellipse and not axis vectors: from the
    // centre (10, 5) they give half axes of 4 and 2, the divisors used below.
    const float centre[3] = { 10, 5, 0 }, major[3] = { 14, 5, 0 }, minor[3] = { 10, 7, 0 };
    for (SceneKey key : { scene_insert_ellipse(centre, major, minor),
             scene_insert_elliptical_arc(centre, major, minor, 0.25f, 0.75f) }) {
        Outline o = OutlineOf(key);
        ASSERT_FALSE(o.points.empty());
        for (size_t i = 0; i < o.points.size(); i += 3) {
            double x = (o.points[i] - 10) / 4, y = (o.points[i + 1] - 5) / 2;
            EXPECT_NEAR(x * x + y * y, 1.0, 1e-5);
        }
    }
    // A quarter turn from the major axis ends at the minor point; an end
    // below the start goes on through the major axis.
    Outline quarter = OutlineOf(scene_insert_elliptical_arc(centre, major, minor, 0.0f, 0.25f));
    EXPECT_EQ(quarter.form, Outline::Line);
    EXPECT_NEAR(quarter.points[0], 14.0, 1e-5);
    EXPECT_NEAR(quarter.points[quarter.points.size() - 2], 7.0, 1e-5);
    // Arc limits are fractions of a full turn from the major point. From 0.75 to 0.25 the end
    // counts as 1.25, so the arc covers half a turn and its middle is at 1.0, the major point (14,
    // 5).
    Outline wrapped = OutlineOf(scene_insert_elliptical_arc(centre, major, minor, 0.75f, 0.25f));
    size_t middle = (wrapped.points.size() / 3 - 1) / 2;
    EXPECT_NEAR(wrapped.points[middle * 3], 14.0, 1e-5);
    EXPECT_NEAR(wrapped.points[middle * 3 + 1], 5.0, 1e-5);
    float start = 0, end = 0, c[3];
    SceneKey arc = scene_insert_elliptical_arc(centre, major, minor, 0.1f, 0.2f);
    ASSERT_TRUE(scene_show_elliptical_arc(arc, c, nullptr, nullptr, &start, &end));
    EXPECT_EQ(c[0], 10.0f);
    EXPECT_EQ(start, 0.1f);
    EXPECT_EQ(end, 0.2f);
    // Show calls check the kind of the key, so an arc is not readable as an ellipse although both
    // are defined by the same three points.
    EXPECT_FALSE(scene_show_ellipse(arc, nullptr, nullptr, nullptr)); // another kind
}

TEST_F(SceneShapes, ClosedKindsFillTheirRegion)
{
    // A quarter arc of radius 30 about the origin. The chord's region ends at
    // the line x + y = 30; the wedge's reaches the centre.
    const float a[3] = { 30, 0, 0 }, b[3] = { 21.2132f, 21.2132f, 0 }, c[3] = { 0, 30, 0 };
    // The probes tell the two regions apart. (6, 6) has x + y = 12, short of the chord's line at
    // 30 but inside the wedge; (19, 19) is 26.9 from the origin, inside both; (25, 25) is 35.4
    // away, beyond the arc.
    struct Case {
        const char* kind;
        uint32_t nearCentre, nearArc, outside;
    } cases[] = { { "circular chord", kWhite, kRed, kWhite }, { "circular wedge", kRed, kRed, kWhite } };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        // Needed on each pass, because Render in the previous one closed the segment.
        OpenItems();
        SceneKey key = std::string(k.kind) == "circular chord" ? scene_insert_circular_chord(a, b, c)
                                                               : scene_insert_circular_wedge(a, b, c);
        EXPECT_EQ(scene_show_key_type(key), k.kind);
        Render();
        EXPECT_EQ(AtWorld(6, 6), k.nearCentre);
        EXPECT_EQ(AtWorld(19, 19), k.nearArc);
        EXPECT_EQ(AtWorld(25, 25), k.outside);
        // Without this the chord would still be drawn during the wedge's pass, and its fill could
        // hide a wedge that is missing there.
        scene_delete_by_key(key);
    }

    // An ellipse of axes 40 and 20 about the origin, and a closed cylinder
    // standing on the plan (its top is a disc); without caps its sides are
    // edge-on and nothing inside is filled.
    OpenItems();
    const float o[3] = { 0, 0, 0 }, major[3] = { 40, 0, 0 }, minor[3] = { 0, 20, 0 };
    scene_insert_ellipse(o, major, minor);
    // The axis runs along z, straight towards the camera, so only the cap can cover pixels around
    // the axis. The open twin at x = 70 differs in nothing but its place and capping.
    const float bottom[3] = { -70, 0, 0 }, top[3] = { -70, 0, 10 };
    SceneKey capped = scene_insert_cylinder(bottom, top, 15.0f, "both");
    const float bottom2[3] = { 70, 0, 0 }, top2[3] = { 70, 0, 10 };
    SceneKey open = scene_insert_cylinder(bottom2, top2, 15.0f, "none");
    Render();
    EXPECT_EQ(AtWorld(0, 0), kRed);
    EXPECT_EQ(AtWorld(35, 0), kRed);
    EXPECT_EQ(AtWorld(45, 0), kWhite);
    EXPECT_EQ(AtWorld(0, 25), kWhite);
    EXPECT_EQ(AtWorld(-70, 0), kRed);
    EXPECT_EQ(AtWorld(70, 0), kWhite);
    std::string capping;
    float radius = 0;
    ASSERT_TRUE(scene_show_cylinder(open, nullptr, nullptr, &radius, &capping));
    EXPECT_EQ(capping, "none");
    EXPECT_EQ(radius, 15.0f);
    double min[3], max[3];
    ASSERT_TRUE(scene_compute_bounding_box_by_key(capped, min, max));
    // The box must include the radius and not just the axis: -70 - 15 = -85 in x, 15 in y, and the
    // top end's height of 10 in z.
    EXPECT_NEAR(min[0], -85.0, 1e-4);
    EXPECT_NEAR(max[1], 15.0, 1e-4);
    EXPECT_NEAR(max[2], 10.0, 1e-4);
    EXPECT_EQ(scene_insert_cylinder(bottom, top, -1.0f, "both"), kSceneNoKey);
}

TEST_F(SceneShapes, AMeshIsFilledAndEditedByBlocks)
{
    OpenItems();
    // 3 rows of 3 points, 10 units apart, starting at (-10, -10).
    float points[27];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Points are stored row by row, so point (r, c) starts at float (r * 3 + c) * 3. The
            // mesh edit and show calls use the same layout.
            float* p = points + (r * 3 + c) * 3;
            p[0] = -10.0f + 10 * c;
            p[1] = -10.0f + 10 * r;
            p[2] = 0;
        }
    }
    SceneKey mesh = scene_insert_mesh(3, 3, points);
    Outline o = OutlineOf(mesh);
    // Three by three points enclose 2 x 2 cells, and each cell takes five entries in the face
    // list.
    EXPECT_EQ(o.faces.size(), 4u * 5); // four quads
    Render();
    EXPECT_EQ(AtWorld(-5, 5), kRed);
    EXPECT_EQ(AtWorld(-15, 0), kWhite);

    // The lower right 2 x 2 block moves 20 units right.
    float block[12];
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            // Block point (r, c) is taken from mesh point (r + 1, c + 1), matching the offsets 1,
            // 1 given to the edit. The block itself is packed with two points to a row.
            const float* from = points + ((r + 1) * 3 + c + 1) * 3;
            float* to = block + (r * 2 + c) * 3;
            to[0] = from[0] + 20;
            to[1] = from[1];
            to[2] = 0;
        }
    }
    ASSERT_TRUE(scene_edit_mesh(mesh, 1, 1, 2, 2, block));
    float back[27];
    int rows = 0, columns = 0;
    scene_show_mesh(mesh, &rows, &columns, back);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    // Mesh point (1, 1) moves from x = 0 to 20 and (2, 2) from 10 to 30. The two points checked
    // after them share a row or column with the block, so an edit that used the wrong row length
    // would show up there.
    EXPECT_EQ(back[(1 * 3 + 1) * 3], 20.0f);
    EXPECT_EQ(back[(2 * 3 + 2) * 3], 30.0f);
    EXPECT_EQ(back[(1 * 3 + 0) * 3], -10.0f); // outside the block
    EXPECT_EQ(back[(0 * 3 + 1) * 3], 0.0f);
    // A 2 x 2 block from (2, 2) would need row and column 3, while the last index is 2.
    EXPECT_FALSE(scene_edit_mesh(mesh, 2, 2, 2, 2, block));
    EXPECT_EQ(scene_insert_mesh(-1, 3, nullptr), kSceneNoKey);
}

TEST_F(SceneShapes, CurvesAndRegionsArePickedWhereTheyAreDrawn)
{
    OpenItems();
    const float centre[3] = { -50, 0, 0 }, major[3] = { -30, 0, 0 }, minor[3] = { -50, 20, 0 };
    SceneKey arc = scene_insert_elliptical_arc(centre, major, minor, 0.0f, 0.25f);
    const float c2[3] = { 50, 0, 0 }, m2[3] = { 70, 0, 0 }, n2[3] = { 50, 10, 0 };
    SceneKey ellipse = scene_insert_ellipse(c2, m2, n2);
    SceneKey light = scene_insert_local_light(0, 0, 0);
    ASSERT_NE(light, kSceneNoKey);
    // On the arc at 45 degrees of its parameter.
    double t = 3.14159265358979 / 4;
    // An open curve is hit only close to its line, so the probe is computed on the arc itself, at
    // about (-35.9, 14.1). Comparing the whole list also rules out extra or repeated keys.
    EXPECT_EQ(PickWorld(-50 + 20 * std::cos(t), 20 * std::sin(t)), std::vector<SceneKey> { arc });
    // Inside the arc's ellipse but far from the arc itself.
    EXPECT_TRUE(PickWorld(-50, -15).empty());
    // (55, 2) is well away from the outline: (5 / 20)² + (2 / 10)² is about 0.1, where 1 is the
    // boundary. The ellipse is picked through its filled region.
    EXPECT_EQ(PickWorld(55, 2), std::vector<SceneKey> { ellipse });
    // Lights are not picked.
    EXPECT_TRUE(PickWorld(0, 0).empty());
}

TEST_F(SceneShapes, LightsAndCuttingPlanesDrawNothingAndAreKeptLikeGeometry)
{
    OpenItems();
    SceneKey plane = scene_insert_cutting_plane(0, 0, 1, -5);
    SceneKey local = scene_insert_local_light(1, 2, 3);
    SceneKey distant = scene_insert_distant_light(0, 0, -1);
    const float position[3] = { 10, 10, 50 }, target[3] = { 0, 0, 0 };
    SceneKey spot = scene_insert_spot_light(position, target, "outer cone=30");
    const float square[12] = { 0, 0, 9, 5, 0, 9, 5, 5, 9, 0, 5, 9 };
    SceneKey area = scene_insert_area_light(4, square, "bright");
    for (SceneKey k : { plane, local, distant, spot, area })
        ASSERT_NE(k, kSceneNoKey);
    // With its first three coefficients all zero a plane has no normal, hence no direction to cut
    // in, and is refused.
    EXPECT_EQ(scene_insert_cutting_plane(0, 0, 0, 1), kSceneNoKey);

    Render();
    cairo_surface_t* s = surface;
    int drawn = 0;
    // Scans the full picture instead of single points, so that even one stray pixel from a light
    // or plane fails the test.
    for (int y = 0; y < 100; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(
            cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
        for (int x = 0; x < 200; ++x)
            drawn += (row[x] & 0xFFFFFF) != kWhite ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0);
    double min[3], max[3];
    // Lights and planes add nothing to the bounds, so a segment holding only them has no box and
    // the call reports false.
    EXPECT_FALSE(scene_compute_bounding_box("/driver/shapes/window0/items", min, max));

    float a = 0, d = 0, x = 0;
    ASSERT_TRUE(scene_show_cutting_plane(plane, nullptr, nullptr, &a, &d));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(d, -5.0f);
    ASSERT_TRUE(scene_move_local_light(local, 7, 8, 9));
    scene_show_local_light(local, &x, nullptr, nullptr);
    EXPECT_EQ(x, 7.0f);
    // The move applies to local lights alone; a distant light's key is refused.
    EXPECT_FALSE(scene_move_local_light(distant, 1, 1, 1));
    std::string options;
    float t[3];
    ASSERT_TRUE(scene_show_spot_light(spot, nullptr, t, &options));
    EXPECT_EQ(options, "outer cone=30");
    int count = 0;
    ASSERT_TRUE(scene_show_area_light(area, &count, nullptr, &options));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(options, "bright");

    // Found by their own names and as geometry.
    std::vector<std::string> types;
    // The plural name covers the four light kinds and leaves the cutting plane out. Results are
    // expected in insertion order, so the comparison checks order as well as content.
    scene_begin_contents_search("/driver/shapes/window0/items", "lights");
    std::string type;
    SceneKey key;
    while (scene_find_contents(&type, &key))
        types.push_back(type);
    scene_end_contents_search();
    EXPECT_EQ(
        types, (std::vector<std::string> { "local light", "distant light", "spot light", "area light" }));
    // Render closed the segment, and both the existence count and the "." path below refer to the
    // open one.
    scene_open_segment("/driver/shapes/window0/items");
    // One plane and four lights make 5. Flushing the cutting planes must take away exactly one and
    // leave the lights in place.
    EXPECT_EQ(scene_show_existence("geometry"), 5);
    scene_flush_contents(".", "cutting planes");
    EXPECT_EQ(scene_show_existence("geometry"), 4);
}

TEST_F(SceneShapes, TextWithAnEncodingKeepsItAndTheMetafileWritesTheRareKinds)
{
    OpenItems();
    SceneKey text = scene_insert_text_with_encoding(1, 2, 0, "UTF8", "\xC2\xB0N");
    std::string encoding, words;
    float x = 0;
    ASSERT_TRUE(scene_show_text_with_encoding(text, &x, nullptr, nullptr, &encoding, &words));
    // The encoding name comes back in lower case, while the bytes of the text itself must return
    // unchanged.
    EXPECT_EQ(encoding, "utf8");
    EXPECT_EQ(words, "\xC2\xB0N");
    EXPECT_EQ(x, 1.0f);
    SceneKey plain = scene_insert_text(0, 0, 0, "A");
    ASSERT_TRUE(scene_show_text_with_encoding(plain, nullptr, nullptr, nullptr, &encoding, nullptr));
    EXPECT_EQ(encoding, "");
    EXPECT_EQ(scene_insert_text_with_encoding(0, 0, 0, nullptr, "A"), kSceneNoKey);

    const float points[9] = { 0, 0, 0, 1, 1, 0, 2, 0, 0 };
    scene_insert_nurbs_curve(1, 3, points, nullptr, nullptr, 0.0f, 1.0f);
    scene_insert_cutting_plane(0, 0, 1, 0);
    std::string meta = scene_metafile_text("/driver/shapes/window0/items", "write");
    // Searching for fragments leaves the rest of the metafile free to change; only the form of
    // these three entries is fixed.
    EXPECT_NE(meta.find("(text_with_encoding (1 2 0) \"utf8\""), std::string::npos) << meta;
    // The two empty groups stand for the weights and knots that were not given. The metafile keeps
    // them omitted, although the show call reports the defaults filled in.
    EXPECT_NE(meta.find("(nurbs_curve 1 3 (0 0 0) (1 1 0) (2 0 0) ( ) ( ) 0 1)"), std::string::npos) << meta;
    EXPECT_NE(meta.find("(cutting_plane 0 0 1 0)"), std::string::npos) << meta;
}

TEST_F(SceneShapes, RendersEveryKindIntoAPicture)
{
    OpenItems();
    // The shapes are laid out side by side so that a probe inside one cannot be coloured by its
    // neighbour.
    const float a[3] = { -95, 10, 0 }, b[3] = { -80, 25, 0 }, c[3] = { -65, 10, 0 };
    scene_insert_circular_chord(a, b, c);
    // A quarter of a circle of radius 15 about (-40, 5): a slice of pie.
    const float a2[3] = { -25, 5, 0 }, b2[3] = { -29.3934f, 15.6066f, 0 }, c2[3] = { -40, 20, 0 };
    scene_insert_circular_wedge(a2, b2, c2);
    const float e0[3] = { 0, 20, 0 }, e1[3] = { 15, 20, 0 }, e2[3] = { 0, 28, 0 };
    scene_insert_ellipse(e0, e1, e2);
    const float f0[3] = { 45, 20, 0 }, f1[3] = { 60, 20, 0 }, f2[3] = { 45, 28, 0 };
    scene_insert_elliptical_arc(f0, f1, f2, 0.0f, 0.6f);
    const float curve[12] = { -95, -40, 0, -85, -10, 0, -65, -10, 0, -55, -40, 0 };
    const float knots[8] = { 0, 0, 0, 0, 1, 1, 1, 1 };
    scene_insert_nurbs_curve(3, 4, curve, nullptr, knots, 0.0f, 1.0f);
    const float mesh[12] = { -40, -40, 0, -20, -40, 0, -40, -15, 0, -15, -20, 0 };
    scene_insert_mesh(2, 2, mesh);
    // Three columns of control points at x = 0, 15 and 30. The middle one is raised to z = 20, so
    // the patch bulges towards the camera while its plan outline remains a 30 x 30 square centred
    // on (15, -25).
    const float surface3[27] = { 0, -40, 0, 0, -25, 5, 0, -10, 0, 15, -40, 5, 15, -25, 20, 15, -10, 5, 30,
        -40, 0, 30, -25, 5, 30, -10, 0 };
    const float k3[6] = { 0, 0, 0, 1, 1, 1 };
    scene_insert_nurbs_surface(2, 2, 3, 3, surface3, nullptr, k3, k3);
    const float cy0[3] = { 70, -25, 0 }, cy1[3] = { 70, -25, 10 };
    scene_insert_cylinder(cy0, cy1, 14.0f, "both");
    Render();
    EXPECT_EQ(AtWorld(-80, 15), kRed); // chord
    EXPECT_EQ(AtWorld(-37, 8), kRed); // wedge, near its centre
    // The slice covers only the quarter right of and above its centre (-40, 5). This probe is 3
    // units to the left, so red here would mean that the fill went past the straight side.
    EXPECT_EQ(AtWorld(-43, 8), kWhite); // beside the slice
    EXPECT_EQ(AtWorld(0, 20), kRed); // ellipse
    EXPECT_EQ(AtWorld(15, -25), kRed); // surface
    EXPECT_EQ(AtWorld(70, -25), kRed); // cylinder top
    // The picture is written only on request; the pixel checks above run either way.
    if (TestPicturesWanted()) {
        ASSERT_EQ(cairo_surface_write_to_png(surface, TestOutputPath("scene_shapes.png").c_str()),
            CAIRO_STATUS_SUCCESS);
    }
}
