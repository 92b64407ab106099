// The map model's drawing library: the local origin, inking, lines, arcs
// and the figure segments.
#include "MapTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "records/CFigureDatabase.h"

#include "mapview/dp_geometry.h"

#include <array>
#include <cairo.h>
#include <cmath>
#include <cstdlib>

namespace kw_ndc_model_test {

// Fields other than the three coordinates keep what cogo_point_init gives them. An elevation left
// out stays cogo_no_value, so a point without a height must be told apart from one at height 0.
cogo_point_rec modelPoint(double east, double north, double elevation = cogo_no_value)
{
    cogo_point_rec p {};
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    p.elevation = elevation;
    return p;
}

// The null point array asks for the vertex count alone. -1 marks a key that cannot be read as a
// polyline, which keeps it distinct from a count of 0.
int polylinePoints(SceneKey key)
{
    int count = 0;
    return scene_show_polyline(key, &count, nullptr) ? count : -1;
}

// A segment of the model's own to draw into.
class NDCModelDrawing : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        // The model's segment stays open for the whole test, so whatever the model inserts lands
        // in it. A test that opens further segments has to close them again.
        segment = scene_open_segment_by_key(model->GetModelKey());
        ASSERT_NE(segment, kSceneNoKey);
    }
    void TearDown() override
    {
        // An ASSERT can leave a test with several segments still open. Closing until none is left
        // keeps them from reaching the next test, and also copes with a test that closed the
        // fixture's segment itself.
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        MapTest::TearDown();
    }
    SceneKey segment = kSceneNoKey;
};

} // namespace kw_ndc_model_test
using namespace kw_ndc_model_test;

// Where a marker lands in a render of the view: the centre of the pixels
// that differ from a render without it.
struct MarkerSpot {
    bool found = false;
    double x = 0.0, y = 0.0;
};

std::vector<std::uint32_t> RenderViewPixels(SceneKey viewKey, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    scene_render(viewKey, cr, width, height);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so each row is found by the stride in bytes and not by width times four.
    // The top byte of an RGB24 pixel is undefined; masking it off keeps two equal renders equal.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    return pixels;
}

// Both renders must have the same size, as they are compared index by index. If no pixel differs,
// found stays false and the position means nothing.
MarkerSpot SpotOf(const std::vector<std::uint32_t>& without, const std::vector<std::uint32_t>& with, int width)
{
    MarkerSpot spot;
    double sx = 0.0, sy = 0.0;
    int count = 0;
    for (size_t i = 0; i < with.size(); ++i)
        if (with[i] != without[i]) {
            // The index runs row by row: at a width of 320, index 645 is column 5 of row 2.
            sx += static_cast<double>(i % width);
            sy += static_cast<double>(i / width);
            ++count;
        }
    if (count > 0)
        spot = MarkerSpot {true, sx / count, sy / count};
    return spot;
}

// Survey coordinates keep their millimetres on the map wherever the map's
// origin lies: two points 1 mm apart at 1e7 m, at 12 pixels a millimetre,
// land 12 pixels apart, the first in the middle of the view, with the origin
// beside them, 10 km away and 1e7 m away.
TEST_F(NDCModelDrawing, PointsAMillimetreApartStayApartFarFromTheOrigin)
{
    scene_close_segment();
    struct Case {
        const char* name;
        double originEast, originNorth;
    };
    // At 1e7 a float steps by a whole metre and at 1e4 by about a millimetre, so single precision
    // alone could not hold the two points apart in the farther cases.
    const double east = 1e7, north = 1e7;
    for (const Case& c : {Case {"near", east - 1.0, north - 1.0}, Case {"10 km", east - 1e4, north},
             Case {"1e7 m", 0.0, north}}) {
        SCOPED_TRACE(c.name);
        model->Reset();
        // The first conversion after Reset fixes the origin at the point it is given. It also
        // overwrites its arguments, hence the copies of the case's values.
        double ox = c.originEast, oy = c.originNorth, oz = 0.0;
        model->ToLocal(&ox, &oy, &oz);
        ASSERT_DOUBLE_EQ(model->GetOriginX(), c.originEast);
        ASSERT_NE(scene_open_segment_by_key(model->GetModelKey()), kSceneNoKey);
        SceneKey points[2];
        for (int i = 0; i < 2; ++i) {
            // A segment for each point lets its marker be shown and hidden on its own.
            points[i] = scene_open_segment(i == 0 ? "first mm point" : "second mm point");
            scene_set_marker_symbol("[*]");
            scene_set_marker_size(0.5);
            scene_set_color("markers=black");
            model->InsertMarker(east + i * 0.001, north, 0.0, 1);
            // Both markers start hidden, so the reference render holds neither.
            scene_set_visibility("markers=off");
            scene_close_segment();
        }
        scene_close_segment();
        // 0.02 m over the view's 240 pixels of height: 12 pixels a millimetre.
        view->ZoomToBox(model->ToLocalX(east) - 0.01, model->ToLocalX(east) + 0.01, model->ToLocalY(north) - 0.01,
            model->ToLocalY(north) + 0.01, kSceneNoKey, 0.0, 0);
        // Taken after the zoom, because the renders compared with it must share its camera.
        const std::vector<std::uint32_t> without = RenderViewPixels(view->GetViewKey(), width, height);
        MarkerSpot spots[2];
        for (int i = 0; i < 2; ++i) {
            scene_open_segment_by_key(points[i]);
            scene_set_visibility("markers=on");
            scene_close_segment();
            spots[i] = SpotOf(without, RenderViewPixels(view->GetViewKey(), width, height), width);
            // Hidden again before the next point is shown; otherwise the second difference would
            // hold both markers and its centre would fall between them.
            scene_open_segment_by_key(points[i]);
            scene_set_visibility("markers=off");
            scene_close_segment();
            ASSERT_TRUE(spots[i].found) << "point " << i + 1 << " is not drawn";
        }
        // Pixel indices start at 0, so the middle of 240 rows is 119.5.
        EXPECT_NEAR(spots[0].x, (width - 1) / 2.0, 1.0);
        EXPECT_NEAR(spots[0].y, (height - 1) / 2.0, 1.0);
        EXPECT_NEAR(spots[1].x - spots[0].x, 12.0, 1.0);
        EXPECT_NEAR(spots[1].y - spots[0].y, 0.0, 1.0);
        for (SceneKey key : points)
            scene_delete_by_key(key);
    }
    scene_open_segment_by_key(model->GetModelKey());
}

TEST_F(NDCModelDrawing, FirstPointFixesTheOrigin)
{
    struct Case {
        double firstZ;
        double laterZ;
        double expectedZ;
    } cases[] = {
        { cogo_no_value, cogo_no_value, 0.0 }, // a missing elevation lies on the plan's level
        { 50.0, cogo_no_value, 0.0 }, // ... not at a height borrowed from the origin
        { 50.0, 52.5, 2.5 },
    };
    for (const Case& c : cases) {
        // Only the first point after a Reset sets the origin, so each case needs its own.
        model->Reset();
        double x = 1000, y = 2000, z = c.firstZ;
        model->ToLocal(&x, &y, &z);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
        // With the origin at (1000, 2000, 50), the point (1001, 2001, 52.5) becomes (1, 1, 2.5).
        double lx = 1001, ly = 2001, lz = c.laterZ;
        model->ToLocal(&lx, &ly, &lz);
        EXPECT_DOUBLE_EQ(lx, 1.0);
        EXPECT_DOUBLE_EQ(ly, 1.0);
        EXPECT_DOUBLE_EQ(lz, c.expectedZ);
    }
}

TEST_F(NDCModelDrawing, PointWithoutPlanPositionDoesNotFixTheOrigin)
{
    model->Reset();
    // One missing plan coordinate is enough to keep the origin unset; the next complete point then
    // fixes it, to the full precision of a double.
    double x = cogo_no_value, y = 5, z = 5;
    model->ToLocal(&x, &y, &z);
    EXPECT_EQ(model->IsOriginSet(), 0);
    double a = 700000.125, b = 4500000.5, c = 12;
    model->ToLocal(&a, &b, &c);
    EXPECT_EQ(model->GetOriginX(), 700000.125);
    EXPECT_EQ(a, 0.0);
}

TEST_F(NDCModelDrawing, InkSkipsVerticesWithinAMillimetre)
{
    model->Reset();
    model->RestartInk();
    const SceneKey first = model->InkPoint(10, 10, 5, 1);
    EXPECT_NE(first, kSceneNoKey);
    // A repeated point adds nothing and returns no key, while one 2 mm on extends the same
    // polyline and returns its key.
    EXPECT_EQ(model->InkPoint(10, 10, 5, 1), kSceneNoKey);
    EXPECT_EQ(model->InkPoint(10, 10.002, 5, 1), first);
    EXPECT_EQ(polylinePoints(first), 2);
}

TEST_F(NDCModelDrawing, LineBetweenEqualEndsInksOneVertex)
{
    model->Reset();
    // The ends are 0.5 mm apart, so the second is skipped, yet the line still gets a key.
    const SceneKey key = model->InsertLineBetweenCoords(100, 200, 0, 100.0005, 200, 0, 1);
    ASSERT_NE(key, kSceneNoKey);
    EXPECT_EQ(polylinePoints(key), 1);
}

TEST_F(NDCModelDrawing, CollectModeFeedsTheCollectorInWorldCoordinates)
{
    model->Reset();
    std::vector<std::array<double, 4>> seen;
    model->SetBreaklineCollector([&](int newLine, double x, double y, double z) {
        seen.push_back({ static_cast<double>(newLine), x, y, z });
        return 0;
    });
    // While collecting, points go to the callback instead of the drawing: InkPoint returns no key,
    // the open segment stays empty and no origin is fixed.
    model->SetCollectMode(1);
    EXPECT_EQ(model->InkPoint(1000, 2000, 7, 1), kSceneNoKey);
    EXPECT_EQ(model->InkPoint(1001, 2001, 8, 1), kSceneNoKey);
    model->SetCollectMode(0);
    ASSERT_EQ(seen.size(), 2u);
    // Both calls pass the same arguments apart from the position, so the new-line flag comes from
    // the model: 1 for the first point of a run, 0 for the one that continues it.
    EXPECT_EQ(seen[0][0], 1.0);
    EXPECT_EQ(seen[1][0], 0.0);
    EXPECT_EQ(seen[1][1], 1001.0);
    EXPECT_EQ(scene_show_existence("geometry"), 0);
    EXPECT_EQ(model->IsOriginSet(), 0);
}

TEST_F(NDCModelDrawing, CollinearThreePointArcIsAPolylineAtTheSameLocalPoints)
{
    model->Reset();
    // The three points lie on one diagonal, locally (0, 0), (10, 10) and (20, 20), and no circle
    // passes through them. Moving the end to local (20, 0) makes an arc possible.
    const cogo_point_rec s = modelPoint(5000, 6000, 1), m = modelPoint(5010, 6010, 1),
                         e = modelPoint(5020, 6020, 1);
    const SceneKey key = model->InsertArcThroughRecords(&s, &m, &e);
    ASSERT_EQ(scene_show_key_type(key), "polyline");
    float pts[9];
    int count = 0;
    ASSERT_TRUE(scene_show_polyline(key, &count, pts));
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(pts[3], 10.0f);
    EXPECT_FLOAT_EQ(pts[7], 20.0f);
    const cogo_point_rec bent = modelPoint(5020, 6000, 1);
    EXPECT_EQ(scene_show_key_type(model->InsertArcThroughRecords(&s, &m, &bent)), "circular arc");
}

TEST_F(NDCModelDrawing, PolygonDPConvertsEachPointOnce)
{
    model->Reset();
    const double pts[9] = { 1000, 2000, 0, 1010, 2000, 0, 1010, 2010, 0 };
    const SceneKey key = model->InsertPolygonDP(3, pts, 1);
    double back[9] = {};
    int count = 0;
    dp_show_polygon(key, &count, back);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(back[0], 0.0);
    // 1010 less the origin's 1000 gives 10; subtracting the origin a second time would give -990.
    EXPECT_EQ(back[3], 10.0);
    EXPECT_EQ(back[7], 10.0);
}

TEST_F(NDCModelDrawing, ArcDirectionFollowsTheTurn)
{
    // Seen from p towards q, (5, 5) lies to the left and gives 0, (5, -5) to the right and gives
    // 1. No elevations are set, so the result rests on plan positions.
    const cogo_point_rec p = modelPoint(0, 0), q = modelPoint(10, 0), left = modelPoint(5, 5),
                         right = modelPoint(5, -5);
    EXPECT_EQ(CNDCModel::ArcDirection(&p, &q, &left), 0);
    EXPECT_EQ(CNDCModel::ArcDirection(&p, &q, &right), 1);
}

TEST_F(NDCModelDrawing, TextIsPlacedWithoutFixingTheOrigin)
{
    model->Reset();
    const SceneKey key = model->InsertText(1000, 2000, cogo_no_value, "A");
    // z starts at 1 so that reading 0 proves the missing elevation was placed on the plan's level.
    float x = 0, y = 0, z = 1;
    ASSERT_TRUE(scene_show_text(key, &x, &y, &z, nullptr));
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(model->IsOriginSet(), 0);
    EXPECT_EQ(model->InsertText(0, 0, 0, nullptr), kSceneNoKey);
}
