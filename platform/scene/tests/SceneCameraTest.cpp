#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kw_scene_camera_test {

class SceneCameraTest : public ::testing::Test {
protected:
    void SetUp() override { scene_reset_system(); }
    void TearDown() override
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
    }

    // A right-handed window of 200 by 100 pixels looking down from z = 10.
    SceneKey planWindow(double fieldWidth, double fieldHeight,
        SceneProjection projection = SceneProjection::Orthographic, int width = 200, int height = 100)
    {
        SceneKey w = scene_open_segment("/window");
        scene_set_handedness("right");
        SceneCamera c;
        c.position[2] = 10.0;
        c.width = fieldWidth;
        c.height = fieldHeight;
        c.projection = projection;
        scene_set_camera(c);
        scene_close_segment();
        scene_set_window_extent(w, width, height);
        return w;
    }
};

struct Converted {
    bool ok;
    double x, y, z;
};

Converted convert(const char* segment, const char* from, double x, double y, double z, const char* to)
{
    double in[3] = { x, y, z }, out[3] = { 0, 0, 0 };
    bool ok = scene_compute_coordinates(segment, from, in, to, out);
    return { ok, out[0], out[1], out[2] };
}

} // namespace kw_scene_camera_test
using namespace kw_scene_camera_test;

// Hand computation: the field 20 x 10 fills the 200 x 100 window, so world x
// 5 is half way to the right edge (window 0.5, pixel 150) and world y 2.5 half
// way to the top (window 0.5, pixel 25); z 0 is on the target's plane.
TEST_F(SceneCameraTest, WorldWindowAndPixelsUnderAParallelCamera)
{
    planWindow(20, 10);
    Converted w = convert("/window", "world", 5, 2.5, 0, "local window");
    ASSERT_TRUE(w.ok);
    EXPECT_NEAR(w.x, 0.5, 1e-12);
    EXPECT_NEAR(w.y, 0.5, 1e-12);
    EXPECT_NEAR(w.z, 0.0, 1e-12);
    Converted p = convert("/window", "world", 5, 2.5, 0, "local pixels");
    EXPECT_NEAR(p.x, 150.0, 1e-9);
    EXPECT_NEAR(p.y, 25.0, 1e-9);
    // 5 units farther from the eye than the target: window z = 15 / 10 - 1.
    EXPECT_NEAR(convert("/window", "world", 0, 0, -5, "local window").z, 0.5, 1e-12);
    // And back: the window corner (-1, -1) is world (-10, -5) on the target plane.
    Converted back = convert("/window", "local window", -1, -1, 0, "world");
    EXPECT_NEAR(back.x, -10.0, 1e-9);
    EXPECT_NEAR(back.y, -5.0, 1e-9);
    EXPECT_NEAR(back.z, 0.0, 1e-9);
    Converted fromPixels = convert("/window", "local pixels", 0, 100, 0, "world");
    EXPECT_NEAR(fromPixels.x, -10.0, 1e-9);
    EXPECT_NEAR(fromPixels.y, -5.0, 1e-9);
}

TEST_F(SceneCameraTest, AFieldOfAnotherShapeIsWidenedToTheWindow)
{
    // A square field 10 x 10 in a window twice as wide shows 20 x 10.
    planWindow(10, 10);
    EXPECT_NEAR(convert("/window", "world", 5, 0, 0, "local window").x, 0.5, 1e-12);
    EXPECT_NEAR(convert("/window", "world", 0, 5, 0, "local window").y, 1.0, 1e-12);
    std::string aspect;
    ASSERT_TRUE(scene_show_device_info("/window", "window aspect ratio", &aspect));
    EXPECT_EQ(aspect, "2.000000");
    // Stretched: the field is pulled to the window's shape instead.
    scene_open_segment("/window");
    scene_set_camera_projection("stretched");
    scene_close_segment();
    EXPECT_NEAR(convert("/window", "world", 5, 0, 0, "local window").x, 1.0, 1e-12);
}

TEST_F(SceneCameraTest, DefaultCamerasShowXRightAndYUpInBothHands)
{
    SceneKey left = scene_create_segment("/left");
    scene_set_window_extent(left, 100, 100);
    SceneKey right = scene_open_segment("/right");
    scene_set_handedness("right");
    scene_close_segment();
    scene_set_window_extent(right, 100, 100);
    for (const char* s : { "/left", "/right" }) {
        Converted c = convert(s, "world", 0.5, 0.5, 0, "local window");
        EXPECT_NEAR(c.x, 0.5, 1e-12) << s;
        EXPECT_NEAR(c.y, 0.5, 1e-12) << s;
    }
}

// Perspective: a point twice as far from the eye as the target appears at
// half its offset, and a point behind the eye has no window position.
TEST_F(SceneCameraTest, PerspectiveShrinksWithDistance)
{
    planWindow(2, 2, SceneProjection::Perspective, 100, 100);
    Converted c = convert("/window", "world", 1, 0, -10, "local window");
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.x, 0.5, 1e-12);
    EXPECT_NEAR(c.z, 0.5, 1e-12); // 1 - D / d
    EXPECT_FALSE(convert("/window", "world", 0, 0, 20, "local window").ok);
    Converted back = convert("/window", "local window", 0.5, 0, 0.5, "world");
    EXPECT_NEAR(back.x, 1.0, 1e-9);
    EXPECT_NEAR(back.z, -10.0, 1e-9);
}

TEST_F(SceneCameraTest, ObjectCoordinatesFollowTheModellingMatrices)
{
    scene_open_segment("/m");
    scene_scale_object(2, 2, 2);
    scene_translate_object(10, 0, 0);
    scene_open_segment("child");
    scene_rotate_object(0, 0, 90);
    scene_close_segment();
    scene_close_segment();
    Converted a = convert("/m", "object", 1, 1, 0, "world");
    EXPECT_NEAR(a.x, 12.0, 1e-12);
    EXPECT_NEAR(a.y, 2.0, 1e-12);
    // In the child (1, 0, 0) turns to (0, 1, 0) first.
    Converted b = convert("/m/child", "object", 1, 0, 0, "world");
    EXPECT_NEAR(b.x, 10.0, 1e-12);
    EXPECT_NEAR(b.y, 2.0, 1e-12);
    Converted c = convert("/m/child", "world", 10, 2, 0, "object");
    EXPECT_NEAR(c.x, 1.0, 1e-12);
    EXPECT_NEAR(c.y, 0.0, 1e-12);

    float m[16];
    ASSERT_TRUE(scene_compute_transform("/m", "object", "world", m));
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[12], 10.0f);
    EXPECT_FALSE(scene_compute_transform("/m", "object", "nowhere", m));
    EXPECT_FALSE(convert("/missing", "world", 0, 0, 0, "object").ok);
}

TEST_F(SceneCameraTest, PixelsRoundTripThroughTheWorld)
{
    planWindow(37, 11);
    scene_open_segment("/window");
    scene_set_camera_up_vector(0.3, 1, 0);
    scene_orbit_camera(20, 35);
    scene_close_segment();
    Converted w = convert("/window", "local pixels", 33, 71, 0, "world");
    Converted p = convert("/window", "world", w.x, w.y, w.z, "local pixels");
    EXPECT_NEAR(p.x, 33.0, 1e-9);
    EXPECT_NEAR(p.y, 71.0, 1e-9);
    EXPECT_NEAR(p.z, 0.0, 1e-9);
}

TEST_F(SceneCameraTest, BoundingBoxesCoverTheTreeInTheSegmentsOwnCoordinates)
{
    scene_open_segment("/lib/x");
    scene_insert_marker(-5, 0, 0);
    scene_close_segment();
    SceneKey b = scene_open_segment("/b");
    scene_scale_object(5, 5, 5); // its own matrix is left out
    scene_insert_marker(1, 2, 3);
    scene_open_segment("child");
    scene_translate_object(10, 0, 0);
    scene_insert_marker(0, 0, 0);
    scene_close_segment();
    double min[3], max[3];
    scene_close_segment();
    ASSERT_TRUE(scene_compute_bounding_box("/b", min, max));
    EXPECT_EQ(min[0], 1.0);
    EXPECT_EQ(max[0], 10.0);
    EXPECT_EQ(min[1], 0.0);
    EXPECT_EQ(max[2], 3.0);

    scene_open_segment_by_key(b);
    scene_include_segment("/lib/x");
    scene_close_segment();
    ASSERT_TRUE(scene_compute_bounding_box_by_key(b, min, max));
    EXPECT_EQ(min[0], -5.0);

    scene_open_segment("/shapes");
    float p1[3] = { 1, 0, 0 }, p2[3] = { 0, 1, 0 }, p3[3] = { -1, 0, 0 };
    SceneKey circle = scene_insert_circle(p1, p2, p3);
    scene_close_segment();
    ASSERT_TRUE(scene_compute_bounding_box_by_key(circle, min, max));
    EXPECT_NEAR(min[1], -1.0, 1e-6);
    EXPECT_NEAR(max[1], 1.0, 1e-6);
    double centre[3], radius;
    ASSERT_TRUE(scene_compute_bounding_sphere_by_key(circle, centre, &radius));
    EXPECT_NEAR(radius, std::sqrt(2.0), 1e-6);

    EXPECT_FALSE(scene_compute_bounding_box_by_key(scene_create_segment("/empty"), min, max));
}

TEST_F(SceneCameraTest, CameraMovesAndVolumes)
{
    SceneKey w = planWindow(20, 10);
    scene_open_segment_by_key(w);
    scene_orbit_camera(90, 0); // the eye goes to the right
    SceneCamera c;
    ASSERT_TRUE(scene_show_camera(&c));
    EXPECT_NEAR(c.position[0], 10.0, 1e-9);
    EXPECT_NEAR(c.position[2], 0.0, 1e-9);
    EXPECT_NEAR(c.up[1], 1.0, 1e-9);
    scene_orbit_camera(-90, 90); // back, then up over the target
    scene_show_camera(&c);
    EXPECT_NEAR(c.position[1], 10.0, 1e-9);
    EXPECT_NEAR(c.up[2], -1.0, 1e-9);
    scene_zoom_camera(2);
    scene_show_camera(&c);
    EXPECT_EQ(c.width, 10.0);
    EXPECT_EQ(c.height, 5.0);
    scene_zoom_camera(0); // refused
    scene_show_camera(&c);
    EXPECT_EQ(c.width, 10.0);

    // By volume: looking along z from the side that shows x right and y up.
    scene_set_camera_by_volume("stretched", -1, 3, 0, 2);
    scene_show_camera(&c);
    EXPECT_EQ(c.projection, SceneProjection::Stretched);
    EXPECT_EQ(c.target[0], 1.0);
    EXPECT_GT(c.position[2], 0.0);
    EXPECT_EQ(c.width, 4.0);
    scene_close_segment();
    scene_open_segment("/hud");
    scene_set_handedness("left");
    scene_set_camera_by_volume("stretched", -1, 1, -1, 1);
    scene_show_camera(&c);
    EXPECT_LT(c.position[2], 0.0);
    scene_close_segment();

    // A sub-segment without a camera sees its owner's.
    SceneCamera inner;
    ASSERT_TRUE(scene_show_camera_by_key(scene_create_segment("/hud/inner"), &inner));
    EXPECT_EQ(inner.position[2], c.position[2]);
}
