// A picture kept on its surface between drawings: a pan by whole pixels
// moves the kept pixels and draws only what came into view and what stays
// on the window (an overlay), and the result is pixel for pixel the picture
// a whole drawing at the new camera gives; any other change draws it whole.
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kw_scene_render_retained_test {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Two pixels a world unit to lay the scene out; the scene lies far from the
// origin, as survey coordinates do.
constexpr double kPixelsPerUnit = 2.0;
constexpr double kEast = 5000.0, kNorth = 8000.0;

struct Lcg {
    uint64_t state = 77;
    double next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    }
};

// An arrow head drawn only when the line's end lies inside the window, as
// the map's arrow lines are: what it draws near the window's edge depends on
// where the window is.
void arrowWhenInside(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    scene_dc_draw_polyline(dc, count, points);
    const SceneDcPoint tip = points[count - 1];
    if (tip.x <= 0 || tip.y <= 0 || tip.x >= dc->windowWidth || tip.y >= dc->windowHeight)
        return;
    SceneDcPoint head[3] = { tip, { tip.x - 12, tip.y - 4, 0 }, { tip.x - 12, tip.y + 4, 0 } };
    scene_dc_fill_polygon(dc, 3, head);
}

class SceneRenderRetained : public ::testing::Test {
public:
    void SetUp() override
    {
        scene_reset_system();
        scene_define_callback_name("arrow_when_inside", arrowWhenInside);
        window = scene_open_segment("/driver/test/window0");
        scene_set_color("windows=white");
        scene_set_handedness("right");
        scene_set_visibility("lights=off");
        scene = scene_open_segment("scene");
        plan(kEast, kNorth);
        Lcg random;
        auto x = [&] { return kEast + (random.next() - 0.5) * kWidth / kPixelsPerUnit * 1.6; };
        auto y = [&] { return kNorth + (random.next() - 0.5) * kHeight / kPixelsPerUnit * 1.6; };
        scene_open_segment("below");
        scene_set_color("faces=light grey,edges=dark grey");
        for (int i = 0; i < 4; ++i) {
            const double cx = x(), cy = y();
            float ring[9] = { float(cx), float(cy), 0, float(cx + 9), float(cy + 2), 0, float(cx + 3), float(cy + 7),
                0 };
            scene_insert_polygon(3, ring);
        }
        scene_close_segment();
        scene_open_segment("lines");
        scene_set_color("lines=blue");
        for (int i = 0; i < 150; ++i) {
            const double ax = x(), ay = y();
            // Every slope, and some exactly level, plumb and at 45 degrees.
            double bx = x(), by = y();
            if (i % 10 == 0)
                by = ay;
            else if (i % 10 == 1)
                bx = ax;
            else if (i % 10 == 2)
                bx = ax + 30, by = ay + 30;
            float line[6] = { float(ax), float(ay), 0, float(bx), float(by), 0 };
            scene_insert_polyline(2, line);
        }
        scene_open_segment("wide dashed");
        scene_set_line_weight(3.0);
        scene_set_line_pattern("- -");
        scene_set_color("lines=green");
        for (int i = 0; i < 4; ++i) {
            const double ax = x(), ay = y();
            float line[9] = { float(ax), float(ay), 0, float(ax + 25), float(ay + 8), 0, float(ax + 30), float(ay - 12),
                0 };
            scene_insert_polyline(3, line);
        }
        scene_close_segment();
        scene_open_segment("arrows");
        scene_set_callback("draw dc polyline = arrow_when_inside");
        scene_set_color("lines=black");
        for (int i = 0; i < 10; ++i) {
            const double ax = x(), ay = y();
            float line[6] = { float(ax), float(ay), 0, float(ax + 20), float(ay + 3), 0 };
            scene_insert_polyline(2, line);
        }
        scene_close_segment();
        scene_close_segment();
        // The window's overlay comes between the map's parts, as the map
        // view's does.
        scene_open_segment("hud");
        scene_set_handedness("left");
        scene_set_camera_by_volume("stretched", -1, 1, -1, 1);
        scene_set_color("lines=red,markers=red,text=red");
        scene_set_marker_symbol("[*]");
        scene_insert_marker(0.8, 0.8, 0);
        float bar[6] = { 0.6f, -0.9f, 0, 0.9f, -0.9f, 0 };
        scene_insert_polyline(2, bar);
        scene_insert_text(0.6, -0.8, 0, "100 m");
        scene_close_segment();
        scene_open_segment("points");
        const char* symbols[] = { "[*]", "()", "+", "x" };
        const char* colours[] = { "markers=black", "markers=magenta", "markers=cyan", "markers=orange" };
        for (int s = 0; s < 4; ++s) {
            scene_open_segment(symbols[s]);
            scene_set_marker_symbol(symbols[s]);
            scene_set_marker_size(0.5 + s * 0.4);
            scene_set_color(colours[s]);
            for (int i = 0; i < 400; ++i)
                scene_insert_marker(x(), y(), 0);
            scene_close_segment();
        }
        scene_open_segment("labels");
        scene_set_color("text=navy");
        scene_set_text_font("size=11px");
        for (int i = 0; i < 8; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "P%d", 100 + i);
            scene_insert_text(x(), y(), 0, text);
        }
        scene_close_segment();
        scene_close_segment();
        scene_close_segment();
        scene_close_segment();
        kept = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    }

    void TearDown() override
    {
        cairo_surface_destroy(kept);
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        scene_undefine_callback_name("arrow_when_inside");
    }

    // A plan camera over (x, y) with the window's field at pixelsPerUnit.
    void plan(double x, double y, double scale = 1.0)
    {
        SceneCamera c;
        c.target[0] = x, c.target[1] = y, c.target[2] = 0;
        c.position[0] = x, c.position[1] = y, c.position[2] = 100;
        c.width = kWidth / pixelsPerUnit * scale;
        c.height = kHeight / pixelsPerUnit * scale;
        scene_open_segment_by_key(scene);
        scene_set_camera(c);
        scene_close_segment();
    }

    // Pixels of the kept picture that differ from a whole drawing of the
    // scene as it is now.
    int differences()
    {
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* cr = cairo_create(whole);
        scene_render(window, cr, kWidth, kHeight);
        cairo_destroy(cr);
        cairo_surface_flush(whole);
        cairo_surface_flush(kept);
        int differ = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(kept) + y * cairo_image_surface_get_stride(kept));
            const auto* b = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(whole) + y * cairo_image_surface_get_stride(whole));
            for (int x = 0; x < kWidth; ++x)
                differ += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF) ? 1 : 0;
        }
        cairo_surface_destroy(whole);
        return differ;
    }

    bool draw()
    {
        bool moved = true;
        EXPECT_TRUE(scene_render_retained(window, kept, kWidth, kHeight, &moved));
        return moved;
    }

    SceneKey window = kSceneNoKey;
    SceneKey scene = kSceneNoKey;
    cairo_surface_t* kept = nullptr;
    double pixelsPerUnit = kPixelsPerUnit;
};

} // namespace kw_scene_render_retained_test
using namespace kw_scene_render_retained_test;

TEST_F(SceneRenderRetained, APanByWholePixelsMovesThePictureAndMatchesAWholeDrawing)
{
    // Pixels right, left, down, up and aslant, each from where the last
    // left the camera; long steps and short ones, then steps at random. A
    // step across most of the window draws it whole.
    struct Step {
        int dx, dy;
        bool moved;
    };
    std::vector<Step> steps { { 30, 0, true }, { -30, 0, true }, { -1, 0, true }, { 0, 20, true }, { 0, -7, true },
        { 23, -11, true }, { -50, 40, true }, { 639, 0, false } };
    Lcg random;
    for (int i = 0; i < 30; ++i)
        steps.push_back({ static_cast<int>(random.next() * 81) - 40, static_cast<int>(random.next() * 61) - 30, true });
    // A scale of two pixels a unit puts positions on halves and quarters,
    // where rounding ties; 2.37 leaves every position between.
    for (double scale : { 2.0, 2.37 }) {
        pixelsPerUnit = scale;
        double x = kEast, y = kNorth;
        plan(x, y);
        EXPECT_FALSE(draw()) << scale; // zoomed: drawn whole
        EXPECT_EQ(differences(), 0) << scale;
        for (const Step& step : steps) {
            // The map moves right when the camera moves left.
            x -= step.dx / scale;
            y += step.dy / scale;
            plan(x, y);
            EXPECT_EQ(draw(), step.moved) << scale << ": " << step.dx << ", " << step.dy;
            EXPECT_EQ(differences(), 0) << scale << ": " << step.dx << ", " << step.dy;
        }
    }
}

TEST_F(SceneRenderRetained, AnyOtherChangeDrawsThePictureWhole)
{
    draw();
    struct Case {
        const char* what;
        void (*change)(SceneRenderRetained& t, double x);
    } cases[] = {
        { "nothing changed", [](SceneRenderRetained&, double) {} },
        { "a zoom", [](SceneRenderRetained& t, double x) { t.plan(x, kNorth, 0.8); } },
        { "half a pixel", [](SceneRenderRetained& t, double x) { t.plan(x + 0.25, kNorth); } },
        { "a pan and a point added",
            [](SceneRenderRetained& t, double x) {
                t.plan(x + 5, kNorth);
                scene_open_segment_by_key(t.scene);
                scene_open_segment("points");
                scene_insert_marker(kEast + 3, kNorth + 3, 0);
                scene_close_segment();
                scene_close_segment();
            } },
        { "a pan and a colour changed",
            [](SceneRenderRetained& t, double x) {
                t.plan(x + 5, kNorth);
                scene_open_segment_by_key(t.scene);
                scene_open_segment("lines");
                scene_set_color("lines=red");
                scene_close_segment();
                scene_close_segment();
            } },
        { "a pan and the overlay's text changed",
            [](SceneRenderRetained& t, double x) {
                t.plan(x + 5, kNorth);
                scene_open_segment_by_key(t.scene);
                scene_insert_text_in("hud", 0.6, -0.7, 0, "200 m");
                scene_close_segment();
            } },
    };
    double x = kEast;
    for (const Case& c : cases) {
        SceneCamera camera;
        scene_show_camera_by_key(scene, &camera);
        x = camera.target[0];
        plan(x, kNorth); // the scale back where it was
        draw();
        c.change(*this, x);
        EXPECT_FALSE(draw()) << c.what;
        EXPECT_EQ(differences(), 0) << c.what;
    }
}

TEST_F(SceneRenderRetained, ASurfaceOfAnotherSizeOrAKeyThatIsNoSegmentIsRefused)
{
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth - 1, kHeight);
    EXPECT_FALSE(scene_render_retained(window, small, kWidth, kHeight));
    cairo_surface_destroy(small);
    EXPECT_FALSE(scene_render_retained(kSceneNoKey, kept, kWidth, kHeight));
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
    EXPECT_FALSE(scene_render_retained(window, alpha, kWidth, kHeight));
    cairo_surface_destroy(alpha);
}
