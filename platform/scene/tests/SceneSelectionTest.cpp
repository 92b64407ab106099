/*
 * Checks picking in a scene window, by point and by area: which items are found, in what order,
 * and what position and path are reported. The fixture builds one window with a fixed camera and
 * extent, and each test adds geometry below it. A compute call replaces the current selection and
 * returns its size; the show calls then read that selection by index, so they must follow the
 * compute call they belong to.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw_scene_selection_test {

// A right-handed plan window of 200 x 100 pixels showing 200 x 100 world
// units: world (x, y) is pixel (100 + x, 50 - y) and window (x / 100, y / 50).
// The default selection proximity is 0.3 cm, 11.3 pixels at 96 per inch.
class SceneSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_reset_system();
        window = scene_open_segment("/window");
        scene_set_handedness("right");
        // Set on the window so that segments below inherit it; a test narrows it further in a
        // child or switches it off here.
        scene_set_selectability("everything=off, geometry=on");
        SceneCamera c;
        c.position[2] = 100;
        c.width = 200;
        c.height = 100;
        scene_set_camera(c);
        scene_close_segment();
        scene_set_window_extent(window, 200, 100);
    }
    void TearDown() override
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
    }

    // Lists the keys of the latest selection in its own order, so index 0 is the best match.
    static std::vector<SceneKey> found()
    {
        std::vector<SceneKey> keys;
        for (int i = 0; i < scene_show_selection_count(); ++i) {
            SceneKey k;
            scene_show_selection_element(i, &k, nullptr);
            keys.push_back(k);
        }
        return keys;
    }

    // Converts world to window coordinates using the half sizes 100 and 50: world (40, 11) becomes
    // (0.4, 0.22).
    int pickWorld(double x, double y)
    {
        return scene_compute_selection_by_point(window, x / 100.0, y / 50.0);
    }

    SceneKey window = kSceneNoKey;
};

} // namespace kw_scene_selection_test
using namespace kw_scene_selection_test;

TEST_F(SceneSelection, APointFindsWhatLiesWithinTheProximityNearestFirst)
{
    scene_open_segment("/window/points");
    scene_set_marker_size(0.1); // 0.3 pixels: the proximity decides
    SceneKey a = scene_insert_marker(0, 0, 0);
    SceneKey b = scene_insert_marker(8, 0, 0);
    SceneKey far = scene_insert_marker(40, 0, 0);
    scene_close_segment();

    // The third marker is 35 pixels away and stays out. The second beats the first although it was
    // inserted later, so distance decides the order.
    EXPECT_EQ(pickWorld(5, 0), 2);
    EXPECT_EQ(found(), (std::vector<SceneKey> { b, a })); // 3 and 5 pixels away
    EXPECT_EQ(pickWorld(40, 11), 1); // 11 pixels: inside
    EXPECT_EQ(found(), (std::vector<SceneKey> { far }));
    EXPECT_EQ(pickWorld(40, 12), 0); // 12 pixels: outside

    // The related selection limit allows n more than the first.
    scene_open_segment("/window");
    scene_set_heuristics("related selection limit=0");
    scene_close_segment();
    EXPECT_EQ(pickWorld(5, 0), 1);
    EXPECT_EQ(found(), (std::vector<SceneKey> { b }));
}

TEST_F(SceneSelection, OnlyVisibleSelectableGeometryIsFound)
{
    scene_open_segment("/window/points");
    // Overrides only markers; lines still inherit the window's geometry setting and remain
    // selectable in this segment.
    scene_set_selectability("markers=off");
    scene_insert_marker(0, 0, 0);
    float line[6] = { -50, 0, 0, 50, 0, 0 };
    SceneKey l = scene_insert_polyline(2, line);
    scene_close_segment();
    scene_open_segment("/window/hidden");
    scene_set_visibility("markers=off");
    scene_insert_marker(0, 0, 0);
    scene_close_segment();

    EXPECT_EQ(pickWorld(0, 0), 1);
    EXPECT_EQ(found(), (std::vector<SceneKey> { l }));

    scene_open_segment("/window");
    scene_set_selectability("everything=off");
    scene_close_segment();
    // The line was selectable purely by inheritance, so switching the window off takes it out too.
    EXPECT_EQ(pickWorld(0, 0), 0);
}

TEST_F(SceneSelection, LinesAndFacesGiveThePointHitInTheWorld)
{
    scene_open_segment("/window/shapes");
    float line[6] = { -50, 0, 2, 50, 0, 4 };
    SceneKey l = scene_insert_polyline(2, line);
    float square[12] = { 20, 20, 3, 60, 20, 3, 60, 40, 3, 20, 40, 3 };
    int faces[5] = { 4, 0, 1, 2, 3 };
    SceneKey shell = scene_insert_shell(4, square, 5, faces);
    scene_close_segment();

    // The pick is 5 pixels above the line. The position reported is the nearest point on the line,
    // (10, 0), not the pick itself.
    ASSERT_EQ(pickWorld(10, 5), 1);
    EXPECT_EQ(found()[0], l);
    double win[3], world[3];
    ASSERT_TRUE(scene_show_selection_position(0, win, world));
    EXPECT_NEAR(world[0], 10.0, 1e-9);
    EXPECT_NEAR(world[1], 0.0, 1e-9);
    // The fraction is (10 + 50) / 100 = 0.6, and 2 + 0.6 * 2 = 3.2.
    EXPECT_NEAR(world[2], 3.2, 1e-9); // 60 % of the way from z 2 to z 4
    EXPECT_NEAR(win[0], 0.1, 1e-9);
    EXPECT_EQ(pickWorld(0, 20), 0); // 20 pixels from the line and from the square

    // At least one, because the pick is 10 pixels from two edges of the square and only the first
    // result matters here.
    ASSERT_GE(pickWorld(35, 30), 1);
    EXPECT_EQ(found()[0], shell);
    ASSERT_TRUE(scene_show_selection_position(0, win, world));
    EXPECT_NEAR(world[0], 35.0, 1e-9);
    EXPECT_NEAR(world[1], 30.0, 1e-9);
    EXPECT_NEAR(world[2], 3.0, 1e-9);
}

TEST_F(SceneSelection, AnAreaFindsEverythingWithAPartInside)
{
    scene_open_segment("/window/area");
    SceneKey in1 = scene_insert_marker(10, 10, 0);
    SceneKey in2 = scene_insert_marker(-10, -10, 0);
    scene_insert_marker(60, 0, 0);
    float crossing[6] = { -80, -40, 0, -80, 40, 0 }; // no vertex inside, crosses the box
    scene_insert_polyline(2, crossing);
    float outside[6] = { 70, -40, 0, 70, 40, 0 };
    scene_insert_polyline(2, outside);
    scene_close_segment();

    // The box from world (-90, -20) to (20, 20).
    int n = scene_compute_selection_by_area(window, -0.9, 0.2, -0.4, 0.4);
    ASSERT_EQ(n, 3);
    std::vector<SceneKey> keys = found();
    EXPECT_EQ(keys[0], in1);
    EXPECT_EQ(keys[1], in2);
    EXPECT_EQ(scene_show_key_type(keys[2]), "polyline");
    double win[3];
    scene_show_selection_position(0, win, nullptr);
    // An area has no single hit point, so its middle is reported: (-0.9 + 0.2) / 2 = -0.35.
    EXPECT_NEAR(win[0], -0.35, 1e-9); // the box's centre
    EXPECT_NEAR(win[1], 0.0, 1e-9);
}

TEST_F(SceneSelection, ThePathLeadsThroughIncludesBackToTheStart)
{
    SceneKey model = scene_open_segment("/include library/model");
    SceneKey m = scene_insert_marker(0, 0, 0);
    scene_close_segment();
    scene_open_segment("/window");
    // This is the key of the include item inside the window, distinct from the key of the included
    // segment.
    SceneKey inc = scene_include_segment("/include library/model");
    scene_close_segment();

    ASSERT_EQ(pickWorld(0, 0), 1);
    SceneKey key;
    std::vector<SceneKey> path;
    ASSERT_TRUE(scene_show_selection_element(0, &key, &path));
    EXPECT_EQ(key, m);
    // Runs from the item outwards: the marker, the segment owning it, the include that brought it
    // in, then the picked window. The owner alone would lead to the library and not to the window.
    EXPECT_EQ(path, (std::vector<SceneKey> { m, model, inc, window }));
    EXPECT_EQ(scene_show_owner(key), model);
    EXPECT_FALSE(scene_show_selection_element(1, &key, &path));
}

TEST_F(SceneSelection, AmongEqualDistancesTheNearerItemComesFirst)
{
    scene_open_segment("/window/stack");
    // Inserted first and farther from the eye, 120 units against 80, so insertion order would give
    // the opposite result.
    SceneKey low = scene_insert_marker(0, 0, -20);
    SceneKey high = scene_insert_marker(0, 0, 20); // nearer the eye at z = 100
    scene_close_segment();
    ASSERT_EQ(pickWorld(0, 0), 2);
    EXPECT_EQ(found(), (std::vector<SceneKey> { high, low }));
}

TEST_F(SceneSelection, TheProximityComesFromTheDriverOptions)
{
    scene_open_segment("/window");
    scene_set_driver_options("selection proximity=0.15"); // 5.7 pixels
    scene_insert_marker(0, 0, 0);
    scene_close_segment();
    // The limit is 0.15 / 2.54 * 96 = 5.67 pixels, which lies between this pick at 5 and the next
    // at 6.
    EXPECT_EQ(pickWorld(5, 0), 1);
    EXPECT_EQ(pickWorld(6, 0), 0);
}
