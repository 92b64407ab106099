#include "mapview/dp_geometry.h"

#include "platform/base/MessageBox.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The table is the process's own and the kit's database is not reset here, so
// every test works in a segment of its own and deletes it at the end.
namespace {

class DpGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        name = std::string("/dp test/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        segment = scene_open_segment(name.c_str());
        ASSERT_NE(segment, kSceneNoKey);
    }
    void TearDown() override
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        dp_delete_segment(name.c_str());
        dp_set_allocation_fault_hook(nullptr);
    }

    static bool hasRecord(SceneKey key) { return dp_table_find(dp_the_table(), key) != nullptr; }

    std::string name;
    SceneKey segment = kSceneNoKey;
};

// Messages shown while a test runs.
struct MessageRecorder {
    std::vector<std::string> texts, captions;
    MessageBoxHandler previous;
    MessageRecorder()
    {
        previous = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            texts.emplace_back(static_cast<const char*>(text));
            captions.emplace_back(static_cast<const char*>(caption));
            return IDOK;
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(previous); }
};

// Fails the allocations whose size is given, once each.
size_t failSize = 0;
bool failThatSize(size_t bytes)
{
    if (bytes != failSize)
        return false;
    failSize = 0;
    return true;
}

} // namespace

TEST_F(DpGeometry, AMarkerKeepsTheDoublesTheKitCannotHold)
{
    // Seven-digit eastings and northings with millimetres: a float keeps
    // about seven significant digits, so the kit's copy is off by centimetres.
    double x = 1234567.891, y = 7654321.123, z = 101.987;
    SceneKey key = dp_insert_marker(".", x, y, z);
    ASSERT_LT(key, -1);
    float fx;
    scene_show_marker(key, &fx, nullptr, nullptr);
    EXPECT_NE(static_cast<double>(fx), x);
    double ox = 0, oy = 0, oz = 0;
    dp_get_arrays(key, &ox, &oy, &oz);
    EXPECT_EQ(ox, x);
    EXPECT_EQ(oy, y);
    EXPECT_EQ(oz, z);
    // Only the outputs asked for are written.
    double only = 0;
    dp_get_arrays(key, nullptr, &only, nullptr);
    EXPECT_EQ(only, y);
}

TEST_F(DpGeometry, AKeyWithoutARecordLeavesTheOutputsAsTheyWere)
{
    SceneKey plain = scene_insert_marker(1, 2, 3); // not through the module
    double x = -7, y = -8, z = -9;
    dp_get_arrays(plain, &x, &y, &z);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
    EXPECT_EQ(z, -9);
    double start[3] = { 5, 5, 5 };
    dp_show_circular_arc(plain, start, nullptr, nullptr);
    EXPECT_EQ(start[0], 5);
}

TEST_F(DpGeometry, InkingThreePointsMakesOneRecordOfNineDoublesInOrder)
{
    scene_restart_ink();
    SceneKey a = dp_insert_ink(".", 1000.001, 2000.002, 3.003);
    EXPECT_EQ(dp_insert_ink(".", 1001.001, 2001.002, 4.003), a);
    EXPECT_EQ(dp_insert_ink(".", 1002.001, 2002.002, 5.003), a);
    EXPECT_EQ(scene_show_key_type(a), "polyline");
    const dp_record* r = dp_table_find(dp_the_table(), a);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->count[0], 9);
    const double expected[9]
        = { 1000.001, 2000.002, 3.003, 1001.001, 2001.002, 4.003, 1002.001, 2002.002, 5.003 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r->array[0][i], expected[i]) << i;
    EXPECT_EQ(r->array[1], nullptr);

    int count = 0;
    double points[9];
    dp_show_polyline(a, &count, points);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(points[6], 1002.001);

    // After the kit's restart of ink the next point starts a new polyline.
    scene_restart_ink();
    SceneKey b = dp_insert_ink(".", 0, 0, 0);
    EXPECT_NE(b, a);
    EXPECT_EQ(dp_table_find(dp_the_table(), b)->count[0], 3);
}

TEST_F(DpGeometry, InkingGrowsTheCopyByDoublingNotPointByPoint)
{
    scene_restart_ink();
    SceneKey key = kSceneNoKey;
    for (int i = 0; i < 10000; ++i)
        key = dp_insert_ink(".", i, i * 2.0, 0.5);
    const dp_record* r = dp_table_find(dp_the_table(), key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count[0], 30000);
    EXPECT_GE(r->capacity0, r->count[0]);
    EXPECT_LT(r->capacity0, 2 * r->count[0]);
    EXPECT_EQ(r->array[0][3 * 9999 + 1], 19998.0);
    int count = 0;
    scene_show_polyline(key, &count, nullptr);
    EXPECT_EQ(count, 10000);
}

TEST_F(DpGeometry, TheTableKeepsDuplicateKeysFindsTheOlderAndRemovesBoth)
{
    dp_table* t = dp_table_create(dp_bucket_count);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bucket_count, 100000);
    EXPECT_EQ(dp_bucket_of(t, -123456), 23456);
    EXPECT_EQ(dp_bucket_of(t, 23456), 23456);
    EXPECT_EQ(dp_bucket_of(t, INT32_MIN), 83648); // 2147483648 mod 100000
    double first[3] = { 1, 2, 3 }, second[3] = { 4, 5, 6 };
    ASSERT_TRUE(dp_table_add(t, -123456, 3, first, 0, nullptr, 0, nullptr, 0, nullptr));
    ASSERT_TRUE(dp_table_add(t, 23456, 3, second, 0, nullptr, 0, nullptr, 0, nullptr)); // same bucket
    ASSERT_TRUE(dp_table_add(t, -123456, 3, second, 0, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(dp_table_find(t, -123456)->array[0][0], 1.0);
    EXPECT_EQ(dp_table_find(t, 23456)->array[0][0], 4.0);
    dp_table_remove(t, -123456);
    EXPECT_EQ(dp_table_find(t, -123456), nullptr);
    EXPECT_NE(dp_table_find(t, 23456), nullptr);
    dp_table_remove(t, 99); // a key without records is ignored
    dp_table_remove(t, 23456);
    EXPECT_EQ(t->buckets[23456], nullptr);
    std::free(t->buckets);
    std::free(t);
}

TEST_F(DpGeometry, RenumberedKeysAreTakenBackToTheKitsKey)
{
    SceneKey kit = dp_insert_marker(".", 10.5, 20.5, 30.5);
    ASSERT_EQ(scene_renumber_key(kit, 4711, "global"), 4711);
    EXPECT_EQ(dp_normalize_key(4711), kit);
    EXPECT_EQ(scene_show_key_status(4711), "global"); // the number stays the caller's
    double x = 0;
    dp_get_arrays(4711, &x, nullptr, nullptr);
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(dp_normalize_key(kit), kit);
    dp_delete_by_key(4711);
    EXPECT_FALSE(hasRecord(kit));
    EXPECT_EQ(scene_show_key_status(kit), "invalid");
    EXPECT_EQ(dp_normalize_key(4711), kSceneNoKey);
}

struct FlushCase {
    const char* filter;
    bool ownDropped, childDropped, grandchildDropped;
};

// Test names show the option text rather than the bytes of the case.
void PrintTo(const FlushCase& c, std::ostream* os)
{
    *os << '"' << c.filter << '"';
}

class DpFlush : public DpGeometry, public ::testing::WithParamInterface<FlushCase> { };

TEST_P(DpFlush, DropsTheCopiesOfWhatTheFilterSelects)
{
    const FlushCase& c = GetParam();
    SceneKey own = dp_insert_marker(".", 1, 1, 1);
    scene_open_segment("child");
    SceneKey child = dp_insert_marker(".", 2, 2, 2);
    scene_open_segment("grandchild");
    double line[6] = { 0, 0, 0, 1, 1, 1 };
    SceneKey grandchild = dp_insert_polyline(".", 2, line);
    scene_close_segment();
    scene_close_segment();

    dp_flush_contents(".", c.filter);
    EXPECT_EQ(!hasRecord(own), c.ownDropped);
    EXPECT_EQ(!hasRecord(child), c.childDropped);
    EXPECT_EQ(!hasRecord(grandchild), c.grandchildDropped);
    EXPECT_EQ(scene_show_key_status(child) == "invalid", c.childDropped);
}

INSTANTIATE_TEST_SUITE_P(Filters, DpFlush,
    ::testing::Values(FlushCase { "geometry", true, false, false },
        FlushCase { "everything", true, true, true }, FlushCase { "geometry,segments", true, true, true },
        FlushCase { "text", false, false, false }, FlushCase { "segments", false, true, true }));

TEST_F(DpGeometry, DeletingASegmentByKeyOrNameDropsItsWholeTree)
{
    SceneKey sub = scene_open_segment("sub");
    SceneKey a = dp_insert_marker(".", 1, 1, 1);
    scene_open_segment("deeper");
    SceneKey b = dp_insert_marker(".", 2, 2, 2);
    scene_close_segment();
    scene_close_segment();
    SceneKey other = dp_insert_marker(".", 3, 3, 3);
    dp_delete_by_key(sub);
    EXPECT_FALSE(hasRecord(a));
    EXPECT_FALSE(hasRecord(b));
    EXPECT_TRUE(hasRecord(other));
    EXPECT_EQ(scene_show_key_status(sub), "invalid");

    scene_open_segment("byname");
    SceneKey c = dp_insert_marker(".", 4, 4, 4);
    scene_close_segment();
    dp_delete_segment("byname");
    EXPECT_FALSE(hasRecord(c));
    EXPECT_EQ(scene_find_segment("byname"), kSceneNoKey);

    // A missing segment is made and deleted again; nothing else changes.
    dp_delete_segment("never made");
    EXPECT_EQ(scene_find_segment("never made"), kSceneNoKey);
    EXPECT_TRUE(hasRecord(other));
}

TEST_F(DpGeometry, ASegmentTheKitCannotOpenDropsNoRecords)
{
    SceneKey m = dp_insert_marker(".", 1, 2, 3);
    dp_delete_segment("?no such alias/x");
    EXPECT_TRUE(hasRecord(m));
    EXPECT_EQ(scene_show_open_segment(), segment); // nothing was left open
}

TEST_F(DpGeometry, AnAbsentPointArrayIsKeptAsCountZeroAndNoArray)
{
    double start[3] = { 100.25, 200.5, 1 }, end[3] = { 300.75, 400.125, 2 };
    SceneKey arc = dp_insert_circular_arc(".", start, nullptr, end);
    ASSERT_NE(arc, kSceneNoKey);
    const dp_record* r = dp_table_find(dp_the_table(), arc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count[0], 3);
    EXPECT_EQ(r->count[1], 0);
    EXPECT_EQ(r->array[1], nullptr);
    EXPECT_EQ(r->count[2], 3);
    double s[3], m[3] = { -1, -1, -1 }, e[3];
    dp_show_circular_arc(arc, s, m, e);
    EXPECT_EQ(s[0], 100.25);
    EXPECT_EQ(m[0], -1); // untouched
    EXPECT_EQ(e[1], 400.125);

    SceneKey empty = dp_insert_polyline(".", 3, nullptr);
    ASSERT_NE(empty, kSceneNoKey);
    EXPECT_EQ(dp_table_find(dp_the_table(), empty)->count[0], 0);
    EXPECT_EQ(dp_table_find(dp_the_table(), empty)->array[0], nullptr);
}

TEST_F(DpGeometry, ShowsTakeCountsFromTheKitAndPointsFromTheCopy)
{
    double pts[12] = { 500000.001, 4000000.002, 10, 500010.001, 4000000.002, 11, 500010.001, 4000010.002, 12,
        500000.001, 4000010.002, 13 };
    int faces[5] = { 4, 0, 1, 2, 3 };
    SceneKey shell = dp_insert_shell(".", 4, pts, 5, faces);
    int count = 0, length = 0, outFaces[5] = {};
    double out[12] = {};
    dp_show_shell(shell, &count, out, &length, outFaces);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(outFaces[4], 3);
    EXPECT_EQ(out[9], 500000.001);
    EXPECT_EQ(out[10], 4000010.002);

    SceneKey polygon = dp_insert_polygon(".", 4, pts);
    dp_show_polygon(polygon, &count, out);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(out[3], 500010.001);

    SceneKey line = dp_insert_line(".", 1.5, 2.5, 3.5, 4.5, 5.5, 6.5);
    double six[6];
    dp_show_line(line, six);
    EXPECT_EQ(six[5], 6.5);

    SceneKey text = dp_insert_text(".", 600000.123, 5000000.456, 7, "PT 12");
    double tx = 0;
    std::string words;
    dp_show_text(text, &tx, nullptr, nullptr, &words);
    EXPECT_EQ(tx, 600000.123);
    EXPECT_EQ(words, "PT 12");

    uint8_t rgb[6] = { 1, 2, 3, 4, 5, 6 };
    SceneKey image = dp_insert_image(".", 10.25, 20.25, 0, "rgb", 2, 1, rgb);
    dp_set_image_position(image, 11.5, 21.5, 1);
    int w = 0, h = 0;
    double ix = 0;
    uint8_t back[6] = {};
    dp_show_image(image, &ix, nullptr, nullptr, nullptr, &w, &h, back);
    EXPECT_EQ(ix, 11.5);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(back[5], 6);
    float kx = 0;
    scene_show_image(image, &kx, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kx, 10.25f); // the position is stored in the copy only

    double o[3] = { 100000.5, 200000.5, 0 }, r1[3] = { 100001.5, 200000.5, 0 },
           r2[3] = { 100000.5, 200001.5, 0 };
    SceneKey grid = dp_insert_grid(".", "quadrilateral", o, r1, r2, 10, 10);
    std::string type;
    int c1 = 0, c2 = 0;
    double go[3], g2[3];
    dp_show_grid(grid, &type, go, nullptr, g2, &c1, &c2);
    EXPECT_EQ(type, "quadrilateral");
    EXPECT_EQ(c1, 10);
    EXPECT_EQ(go[0], 100000.5);
    EXPECT_EQ(g2[1], 200001.5);

    double a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 0 }, c[3] = { 2, 0, 0 };
    SceneKey circle = dp_insert_circle(".", a, b, c);
    double cb[3];
    dp_show_circle(circle, nullptr, cb, nullptr);
    EXPECT_EQ(cb[0], 1.0);
}

TEST_F(DpGeometry, EditsKeepTheCopyInStepWithTheKit)
{
    double pts[9] = { 0.5, 0, 0, 1.5, 0, 0, 2.5, 0, 0 };
    SceneKey key = dp_insert_polyline(".", 3, pts);
    double two[6] = { 9.25, 9, 9, 8.25, 8, 8 };
    dp_edit_polyline(key, 1, 1, 2, two);
    int count = 0;
    double out[15];
    dp_show_polyline(key, &count, out);
    ASSERT_EQ(count, 4);
    const double expected[4] = { 0.5, 9.25, 8.25, 2.5 };
    float kit[12];
    scene_show_polyline(key, nullptr, kit);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i * 3], expected[i]);
        EXPECT_EQ(kit[i * 3], static_cast<float>(expected[i]));
    }
    dp_edit_polyline(key, -1, 0, 1, pts); // append at the end
    dp_show_polyline(key, &count, out);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(out[12], 0.5);

    double corners[9] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    int faces[4] = { 3, 0, 1, 2 };
    SceneKey shell = dp_insert_shell(".", 3, corners, 4, faces);
    double moved[3] = { 5.125, 5.25, 5.5 };
    dp_edit_shell_points(shell, 1, 1, moved);
    double back[9];
    dp_show_shell(shell, nullptr, back, nullptr, nullptr);
    EXPECT_EQ(back[3], 5.125);
    EXPECT_EQ(back[8], 0.0);
}

TEST_F(DpGeometry, RunningOutOfMemoryIsReportedAndKeepsNoHalfRecord)
{
    MessageRecorder messages;
    dp_the_table();
    dp_set_allocation_fault_hook(failThatSize);

    // The record itself cannot be made: the marker is drawn, no copy is kept.
    failSize = sizeof(dp_record);
    SceneKey m = dp_insert_marker(".", 1, 2, 3);
    EXPECT_NE(m, kSceneNoKey);
    EXPECT_FALSE(hasRecord(m));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.captions[0], "Memory Low");
    EXPECT_EQ(messages.texts[0], "Requested memory size: 40 bytes.");

    // The float copy for the kit cannot be made: nothing is inserted.
    int before = scene_show_existence("geometry");
    failSize = 6 * sizeof(float);
    double line[6] = { 0, 0, 0, 1, 1, 1 };
    EXPECT_EQ(dp_insert_polyline(".", 2, line), kSceneNoKey);
    EXPECT_EQ(scene_show_existence("geometry"), before);
    EXPECT_EQ(messages.texts.back(), "Requested memory size: 24 bytes.");

    // The copy of the doubles cannot be made: the half-made record goes.
    failSize = 6 * sizeof(double);
    SceneKey pl = dp_insert_polyline(".", 2, line);
    EXPECT_FALSE(hasRecord(pl));
    EXPECT_EQ(messages.texts.back(), "Requested memory size: 48 bytes.");

    // Inking that cannot grow keeps the points it had.
    scene_restart_ink();
    SceneKey ink = dp_insert_ink(".", 1, 1, 1);
    failSize = 6 * sizeof(double);
    EXPECT_EQ(dp_insert_ink(".", 2, 2, 2), ink);
    const dp_record* r = dp_table_find(dp_the_table(), ink);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count[0], 3);
    EXPECT_EQ(r->array[0][0], 1.0);
    EXPECT_EQ(dp_insert_ink(".", 3, 3, 3), ink); // memory is back
    EXPECT_EQ(dp_table_find(dp_the_table(), ink)->count[0], 6);
}
