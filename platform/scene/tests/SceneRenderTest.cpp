#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include "platform/base/tests/TestOutputPath.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kw_scene_render_test {

// Text drawing fills cairo's and fontconfig's caches, which live until the
// process ends; they are emptied at the end so that a leak checker reports
// only what the kit leaves behind.
class FontCaches : public ::testing::Environment {
public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
::testing::Environment* const fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

struct Surface {
    cairo_surface_t* surface;
    cairo_t* cr;
    Surface(int w, int h, cairo_format_t format = CAIRO_FORMAT_RGB24)
        : surface(cairo_image_surface_create(format, w, h))
        , cr(cairo_create(surface))
    {
    }
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // 0xRRGGBB of a pixel.
    uint32_t at(int x, int y)
    {
        cairo_surface_flush(surface);
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)
            + static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(surface)));
        return row[x] & 0xFFFFFF;
    }
    // Number of pixels in a box whose colour differs from the given one.
    int countNot(int x0, int y0, int x1, int y1, uint32_t rgb)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                n += at(x, y) != rgb ? 1 : 0;
        }
        return n;
    }
};

int red(uint32_t c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}
int green(uint32_t c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
int blue(uint32_t c)
{
    return static_cast<int>(c & 0xFF);
}

class SceneRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_reset_system();
        window = scene_open_segment("/driver/test/window0");
        scene_set_color("windows=white");
        scene_set_handedness("right");
        // Plan view: one world unit is one pixel on a 200 by 100 window.
        SceneCamera c;
        c.position[2] = 100.0;
        c.width = 200.0;
        c.height = 100.0;
        scene_set_camera(c);
        scene_set_visibility("lights=off");
    }
    void TearDown() override
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
    }
    SceneKey window = kSceneNoKey;
};

} // namespace kw_scene_render_test
using namespace kw_scene_render_test;

// World (x, y) lands at pixel (100 + x, 50 - y) in these tests.
TEST_F(SceneRender, FillsTheWindowColourAndDrawsMarkersInTheirColour)
{
    scene_open_segment("points");
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(2.0); // 2 x 3 % of 100 pixels = 6 pixels across
    scene_set_color("markers=red");
    scene_insert_marker(-50.0, 20.0, 0.0);
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    ASSERT_TRUE(scene_render(window, s.cr, 200, 100));
    EXPECT_EQ(s.at(5, 95), 0xFFFFFFu);
    EXPECT_EQ(s.at(50, 30), 0xFF0000u); // the filled square's centre
    EXPECT_EQ(s.at(50, 40), 0xFFFFFFu); // 10 pixels away: outside it
}

TEST_F(SceneRender, DrawsThroughCairoWhenThePixelsCannotBeReached)
{
    scene_open_segment("points");
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(2.0);
    scene_set_color("markers=blue");
    scene_insert_marker(0.0, 0.0, 0.0);
    scene_close_segment();
    scene_close_segment();

    // A translated context can not be written pixel by pixel.
    Surface s(220, 100);
    cairo_translate(s.cr, 20, 0);
    ASSERT_TRUE(scene_render(window, s.cr, 200, 100));
    EXPECT_EQ(s.at(120, 50), 0x0000FFu);
}

TEST_F(SceneRender, HairlinesAndPatternedLinesBothReachTheirPixels)
{
    scene_open_segment("lines");
    scene_set_color("lines=blue");
    float thin[6] = { -90, 30, 0, 90, 30, 0 };
    scene_insert_polyline(2, thin);
    scene_open_segment("wide");
    scene_set_line_weight(3.0);
    scene_set_color("lines=green");
    float wide[6] = { -90, -30, 0, 90, -30, 0 };
    scene_insert_polyline(2, wide);
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(blue(s.at(100, 20)), 255); // y = 30 is pixel row 20
    EXPECT_LT(red(s.at(100, 20)), 128);
    EXPECT_EQ(green(s.at(100, 80)), 255);
    EXPECT_EQ(red(s.at(100, 80)), 0);
    EXPECT_EQ(s.at(100, 50), 0xFFFFFFu);
}

TEST_F(SceneRender, NearerFacesHideFartherOnesWhateverTheirOrder)
{
    // The near square is inserted first; depth order must still put it on top.
    float nearSquare[12] = { -20, -20, 10, 20, -20, 10, 20, 20, 10, -20, 20, 10 };
    float farSquare[12] = { -40, -40, -10, 40, -40, -10, 40, 40, -10, -40, 40, -10 };
    int faces[5] = { 4, 0, 1, 2, 3 };
    scene_open_segment("near");
    scene_set_color("faces=red");
    scene_set_visibility("edges=off");
    scene_insert_shell(4, nearSquare, 5, faces);
    scene_close_segment();
    scene_open_segment("far");
    scene_set_color("faces=blue");
    scene_set_visibility("edges=off");
    scene_insert_shell(4, farSquare, 5, faces);
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.at(100, 50), 0xFF0000u);
    EXPECT_EQ(s.at(130, 50), 0x0000FFu);
}

TEST_F(SceneRender, LitFacesAreShadedByTheirAngleToTheLight)
{
    // Light along +z: a face lying flat keeps its colour, one tilted 60
    // degrees is lit by cos 60 = 0.5, so 0.35 + 0.65 x 0.5 of it.
    scene_set_visibility("lights=on, edges=off");
    scene_set_light_direction(0, 0, 1);
    float flat[12] = { -90, -20, 0, -50, -20, 0, -50, 20, 0, -90, 20, 0 };
    double t = 60.0 * 3.14159265358979 / 180.0;
    float c = static_cast<float>(std::cos(t) * 20.0), z = static_cast<float>(std::sin(t) * 20.0);
    float tilted[12] = { 50 - c, -20, -z, 50 + c, -20, z, 50 + c, 20, z, 50 - c, 20, -z };
    int faces[5] = { 4, 0, 1, 2, 3 };
    scene_set_color("faces=white");
    scene_insert_shell(4, flat, 5, faces);
    scene_insert_shell(4, tilted, 5, faces);
    scene_close_segment();

    Surface s(200, 100);
    scene_set_color("windows=black");
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.at(30, 50), 0xFFFFFFu);
    int expected = static_cast<int>(std::lround((0.35 + 0.65 * 0.5) * 255));
    EXPECT_NEAR(red(s.at(150, 50)), expected, 1);
}

TEST_F(SceneRender, ColourIndexGoesThroughTheColourMap)
{
    float map[9] = { 0, 0, 0, 1, 0.5f, 0, 0, 0.5f, 1 };
    scene_set_color_map_by_value(3, map);
    scene_open_segment("indexed");
    scene_set_color_by_index("markers", 2);
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(2.0);
    scene_insert_marker(0, 0, 0);
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.at(100, 50), 0x0080FFu);
}

TEST_F(SceneRender, InvisibleGeometryIsNotDrawn)
{
    scene_open_segment("hidden");
    scene_set_visibility("markers=off");
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(3.0);
    scene_set_color("markers=red");
    scene_insert_marker(0, 0, 0);
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.countNot(90, 40, 110, 60, 0xFFFFFFu), 0);
}

TEST_F(SceneRender, TextIsDrawnAtItsAlignment)
{
    scene_open_segment("labels");
    scene_set_text_font("name=tahoma.ttf, size=14px");
    scene_set_text_alignment("<^"); // left edge and top at the position
    scene_set_color("text=black");
    scene_insert_text(0, 0, 0, "WWW");
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_GT(s.countNot(100, 50, 140, 66, 0xFFFFFFu), 20);
    EXPECT_EQ(s.countNot(60, 30, 98, 48, 0xFFFFFFu), 0);
}

TEST_F(SceneRender, ImagesAreDrawnPixelForPixelCentredOnTheirPosition)
{
    std::vector<uint8_t> rgb(4 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 0;
        rgb[i + 1] = 200;
        rgb[i + 2] = 0;
    }
    scene_insert_image(0, 0, 0, "rgb", 4, 2, rgb.data());
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.at(98, 49), 0x00C800u);
    EXPECT_EQ(s.at(101, 50), 0x00C800u);
    EXPECT_EQ(s.at(102, 50), 0xFFFFFFu);
    EXPECT_EQ(s.at(97, 50), 0xFFFFFFu);
}

namespace kw_scene_render_test {

// In the open segment, a "shell" segment of an 80-unit square textured by
// "photo texture" (u across, v up); then the open segment is closed too.
void InsertSquareTexturedByPhoto()
{
    scene_open_segment("shell");
    float corners[12] = { -40, -40, 0, 40, -40, 0, 40, 40, 0, -40, 40, 0 };
    int faces[5] = { 4, 0, 1, 2, 3 };
    SceneKey shell = scene_insert_shell(4, corners, 5, faces);
    float uv[12] = { 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0 };
    EXPECT_TRUE(scene_set_shell_vertex_parameters(shell, 0, 4, uv));
    scene_set_color("faces=photo texture");
    scene_set_visibility("edges=off");
    scene_close_segment();
    scene_close_segment();
}

// The 2 x 2 picture (top row red, green; bottom row blue, white) over that
// square in a 200 x 100 window.
void ExpectPhotoQuartersDrawn(Surface& s)
{
    EXPECT_EQ(s.at(80, 30), 0xFF0000u); // upper left
    EXPECT_EQ(s.at(120, 30), 0x00FF00u); // upper right
    EXPECT_EQ(s.at(80, 70), 0x0000FFu); // lower left
    EXPECT_EQ(s.at(120, 70), 0xFFFFFFu); // lower right
}

} // namespace kw_scene_render_test
using namespace kw_scene_render_test;

TEST_F(SceneRender, TexturedShellShowsItsImageAndKeepsItAfterTheImageIsDeleted)
{
    // A 2 x 2 picture: top row red, green; bottom row blue, white.
    uint8_t rgb[12] = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 };
    scene_open_segment("texture");
    scene_set_visibility("off");
    SceneKey image = scene_insert_image(0, 0, 0, "rgb,name=photo", 2, 2, rgb);
    scene_define_texture(
        "photo texture", "source=photo, interpolation filter=off, parameterization source=uv");
    scene_close_segment();
    scene_delete_by_key(image);
    InsertSquareTexturedByPhoto();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    ExpectPhotoQuartersDrawn(s);
}

// Pixels handed to the kit for a texture: drawn as the texture's picture,
// again after the texture is defined anew (another wash) and after the
// named image is let go; sizes that do not match the pixels are refused.
TEST_F(SceneRender, ATextureDrawsPixelsHandedToTheKit)
{
    std::vector<uint8_t> bad(11);
    EXPECT_FALSE(scene_define_texture_image("photo", 2, 2, std::move(bad)));
    std::vector<uint8_t> rgb = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 };
    ASSERT_TRUE(scene_define_texture_image("photo", 2, 2, std::move(rgb)));
    scene_define_texture("photo texture", "source=photo, interpolation filter=off, parameterization source=uv");
    InsertSquareTexturedByPhoto();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    ExpectPhotoQuartersDrawn(s);

    // Half washed: the picture is still drawn, lighter.
    scene_define_texture("photo texture",
        "source=photo, interpolation filter=off, parameterization source=uv, value scale=(0.5, 1.0)");
    scene_undefine_texture_image("photo");
    Surface washed(200, 100);
    scene_render(window, washed.cr, 200, 100);
    const uint32_t red = washed.at(80, 30);
    EXPECT_GT((red >> 16) & 0xFF, 0xF0u);
    EXPECT_GT((red >> 8) & 0xFF, 0x60u);
    EXPECT_LT((red >> 8) & 0xFF, 0xA0u);
    EXPECT_EQ(washed.at(120, 70), 0xFFFFFFu);
}

// 32-bit pixels handed over as the surface's own memory draw as the same
// picture, also once the named image is let go; a count that does not
// match the sizes is refused.
TEST_F(SceneRender, ATextureDrawsWordPixelsHandedToTheKit)
{
    std::vector<uint32_t> bad(3);
    EXPECT_FALSE(scene_define_texture_pixels("photo", 2, 2, std::move(bad)));
    std::vector<uint32_t> xrgb = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu };
    ASSERT_TRUE(scene_define_texture_pixels("photo", 2, 2, std::move(xrgb)));
    scene_define_texture("photo texture", "source=photo, interpolation filter=off, parameterization source=uv");
    scene_undefine_texture_image("photo");
    InsertSquareTexturedByPhoto();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    ExpectPhotoQuartersDrawn(s);
}

TEST_F(SceneRender, AnOverlayWithItsOwnCameraIsDrawnOnTop)
{
    float square[12] = { -100, -50, 0, 100, -50, 0, 100, 50, 0, -100, 50, 0 };
    int faces[5] = { 4, 0, 1, 2, 3 };
    scene_open_segment("scene");
    scene_set_color("faces=blue");
    scene_insert_shell(4, square, 5, faces);
    scene_close_segment();
    scene_open_segment("hud");
    scene_set_handedness("left");
    scene_set_camera_by_volume("stretched", -1, 1, -1, 1);
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(2.0);
    scene_set_color("markers=red");
    scene_insert_marker(0.5, 0.5, -1000); // three quarters across, a quarter down
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.at(150, 25), 0xFF0000u);
    EXPECT_EQ(s.at(50, 75), 0x0000FFu);
}

namespace kw_scene_render_test {
std::vector<SceneDcPoint> polylineSeen;
int markersSeen = 0;

void recordPolyline(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    polylineSeen.assign(points, points + count);
    scene_dc_draw_polyline(dc, count, points);
    SceneDcPoint head[3] = { points[count - 1], { points[count - 1].x - 12, points[count - 1].y - 4, 0 },
        { points[count - 1].x - 12, points[count - 1].y + 4, 0 } };
    scene_dc_fill_polygon(dc, 3, head);
}

void recordMarker(SceneDcContext* dc, const SceneDcPoint* point)
{
    ++markersSeen;
    dc->markerPixelSize = 9;
    scene_dc_draw_marker(dc, point);
}
} // namespace kw_scene_render_test
using namespace kw_scene_render_test;

TEST_F(SceneRender, NamedCallbacksGetDevicePixelsAndDrawBesideTheKit)
{
    polylineSeen.clear();
    markersSeen = 0;
    scene_define_callback_name("arrow_test", recordPolyline);
    scene_define_callback_name("marker_test", recordMarker);
    scene_open_segment("arrow");
    scene_set_callback("draw dc polyline = arrow_test");
    scene_set_color("lines=black");
    float line[6] = { -60, 0, 0, 40, 0, 0 };
    scene_insert_polyline(2, line);
    scene_close_segment();
    scene_open_segment("mark");
    scene_set_callback("draw dc marker = marker_test");
    scene_set_marker_symbol("[*]");
    scene_set_color("markers=red");
    scene_insert_marker(-80, 30, 0);
    scene_close_segment();
    scene_close_segment();

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    ASSERT_EQ(polylineSeen.size(), 2u);
    EXPECT_FLOAT_EQ(polylineSeen[0].x, 40.0f);
    EXPECT_FLOAT_EQ(polylineSeen[1].x, 140.0f);
    EXPECT_FLOAT_EQ(polylineSeen[1].y, 50.0f);
    EXPECT_EQ(s.at(135, 50), 0x000000u); // inside the arrow head
    EXPECT_EQ(s.at(130, 47), 0x000000u); // the head is 8 pixels wide 12 back from the tip
    EXPECT_EQ(markersSeen, 1);
    EXPECT_EQ(s.at(22, 20), 0xFF0000u); // 9 pixels across around (20, 20)
}

TEST_F(SceneRender, HighlightedItemsTakeTheHighlightColour)
{
    scene_open_segment("points");
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(2.0);
    scene_set_color("markers=black");
    SceneKey a = scene_insert_marker(-50, 0, 0);
    scene_insert_marker(50, 0, 0);
    scene_close_segment();
    scene_close_segment();
    float faces[3] = { 0, 0, 1 }, edges[3] = { 0, 0, 1 }, markers[3] = { 1, 0, 1 };
    scene_set_highlight_style(faces, edges, markers, 2.0f, 1.0f);
    scene_set_highlight(a, true);

    Surface s(200, 100);
    scene_render(window, s.cr, 200, 100);
    EXPECT_EQ(s.at(50, 50), 0xFF00FFu);
    EXPECT_EQ(s.at(150, 50), 0x000000u);
}

// The sample picture for a person to look at: markers of several symbols,
// lines (one dashed), a lit shell orbited into view, text and a circle.
TEST_F(SceneRender, WritesTheSampleScenePicture)
{
    scene_reset_system();
    SceneKey view = scene_open_segment("/driver/sample/window0");
    scene_set_color("windows=white");
    scene_set_handedness("right");
    scene_set_visibility("lights=on");
    scene_set_light_direction(0.3, -0.4, 1.0);
    SceneCamera c;
    c.position[0] = 0;
    c.position[1] = -60;
    c.position[2] = 100;
    c.up[1] = 1;
    c.width = 130;
    c.height = 100;
    scene_set_camera(c);

    // A small terrain surface: 6 x 5 grid of triangles.
    scene_open_segment("surface");
    scene_set_color("faces=(r=0.55 g=0.75 b=0.45), edges=(r=0.3 g=0.45 b=0.25)");
    std::vector<float> pts;
    const int nx = 7, ny = 6;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            float x = -45.0f + i * 15.0f, y = -35.0f + j * 14.0f;
            float z = 6.0f * std::sin(x / 17.0f) * std::cos(y / 13.0f);
            pts.insert(pts.end(), { x, y, z });
        }
    }
    std::vector<int> fl;
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            int a = j * nx + i, b = a + 1, d = a + nx, e = d + 1;
            fl.insert(fl.end(), { 3, a, b, e, 3, a, e, d });
        }
    }
    scene_insert_shell(static_cast<int>(pts.size() / 3), pts.data(), static_cast<int>(fl.size()), fl.data());
    scene_close_segment();

    // Survey points with the automap symbols.
    const char* symbols[]
        = { "+", "x", "*", "()", "(*)", "[]", "[x]", "<>", "<*>", "/\\", "\\/", "|>", "(())", "(.)", "(+)" };
    scene_open_segment("points");
    scene_set_visibility("lights=off");
    scene_set_marker_size(1.0);
    scene_set_color("markers=(r=0.8 g=0.1 b=0.1), text=black");
    scene_set_text_font("name=tahoma.ttf, size=11px");
    scene_set_text_alignment("<v");
    for (int i = 0; i < 15; ++i) {
        scene_open_segment("");
        scene_set_marker_symbol(symbols[i]);
        float x = -40.0f + (i % 5) * 20.0f, y = 28.0f - (i / 5) * 22.0f;
        scene_insert_marker(x, y, 8);
        scene_insert_text(x + 2.0, y + 1.0, 8, symbols[i]);
        scene_close_segment();
    }
    scene_close_segment();

    // Line work: a road edge, a dashed offset and a three-point arc.
    scene_open_segment("lines");
    scene_set_visibility("lights=off");
    scene_set_color("lines=(r=0.1 g=0.2 b=0.7)");
    scene_set_line_weight(2.0);
    float road[15] = { -45, -30, 7, -15, -10, 7, 10, 0, 7, 30, 15, 7, 45, 35, 7 };
    scene_insert_polyline(5, road);
    scene_open_segment("offset");
    scene_set_line_pattern("- -");
    scene_set_line_weight(1.0);
    float offset[15] = { -40, -36, 7, -11, -17, 7, 13, -7, 7, 34, 8, 7, 50, 27, 7 };
    scene_insert_polyline(5, offset);
    scene_close_segment();
    scene_open_segment("arc");
    scene_set_color("lines=(r=0.7 g=0.3 b=0)");
    float a0[3] = { -40, 20, 7 }, a1[3] = { -25, 32, 7 }, a2[3] = { -10, 20, 7 };
    scene_insert_circular_arc(a0, a1, a2);
    scene_close_segment();
    scene_close_segment();

    scene_open_segment("title");
    scene_set_visibility("lights=off");
    scene_set_handedness("left");
    scene_set_camera_by_volume("stretched", -1, 1, -1, 1);
    scene_set_text_font("name=tahoma.ttf, size=14px");
    scene_set_text_alignment("<^");
    scene_set_color("text=black");
    scene_insert_text(-0.97, -0.9, 0, "Kestrelwick scene kit: markers, lines, shaded shell, text");
    scene_close_segment();
    scene_close_segment();

    Surface s(640, 480);
    ASSERT_TRUE(scene_render(view, s.cr, 640, 480));
    // The picture is for a person to look at: written only when asked.
    if (TestPicturesWanted()) {
        const char* dir = std::getenv("KW_SCENE_PICTURE_DIR");
        std::string path = std::string(dir ? dir : ".") + "/scene_sample.png";
        ASSERT_EQ(cairo_surface_write_to_png(s.surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        std::printf("sample scene written to %s\n", path.c_str());
    }
    // Something was drawn across the window.
    EXPECT_GT(s.countNot(0, 0, 639, 479, 0xFFFFFFu), 640 * 480 / 5);
}
