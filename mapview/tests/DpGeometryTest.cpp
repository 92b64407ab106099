/*
 * Exercises the double-precision copies from the outside: geometry goes in through the dp_
 * functions, then the tests compare what the copy gives back, what the kit holds as floats and
 * what the record stores array by array. Nearly all tests share the process's one table and the
 * kit's database, so the fixture opens a segment named after the running test, and "." in a call
 * means that segment. Removal tests check that records vanish together with the kit's items. The
 * out-of-memory tests install an allocation hook that fails one request of a chosen size and
 * capture the message boxes that result.
 */
#include "mapview/dp_geometry.h"

#include "platform/base/MessageBox.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The table is the process's own and the kit's database is not reset here, so
// every test works in a segment of its own and deletes it at the end.
namespace kw_dp_geometry_test {

// Gives a test its own open segment and removes it afterwards with whatever it holds. Table
// records go with the segment because the removal runs through the module rather than straight
// through the kit.
class DpGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // For a parameterized test name() carries the case index too ("/0", "/1", ...), so the
        // cases of one test do not share a segment.
        name = std::string("/dp test/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        segment = scene_open_segment(name.c_str());
        ASSERT_NE(segment, kSceneNoKey);
    }
    // Runs after a failed ASSERT as well, when segments opened in the body may still be open. They
    // are all closed first so that the delete does not hit an open segment.
    void TearDown() override
    {
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
        dp_delete_segment(name.c_str());
        // The hook is process-wide. Left in place it would go on answering for the allocations of
        // later tests.
        dp_set_allocation_fault_hook(nullptr);
    }

    // Looks the key up exactly as given, without dp_normalize_key. Pass the key the kit first
    // gave: a renumbered key such as 4711 has no record under that number.
    static bool hasRecord(SceneKey key) { return dp_table_find(dp_the_table(), key) != nullptr; }

    std::string name;
    // Key of the segment SetUp opened, kept so that a test can check that a call left the same
    // segment open.
    SceneKey segment = kSceneNoKey;
};

// Messages shown while a test runs.
struct MessageRecorder {
    std::vector<std::string> texts, captions;
    // The handler in force before, put back by the destructor so that recorders and other handlers
    // nest.
    MessageBoxHandler previous;
    MessageRecorder()
    {
        // The lambda holds this, so the recorder must stay where it was built until its destructor
        // has run; a copy would leave the handler writing to the first object. Answering IDOK
        // stands for a user's click, so no dialog waits during the run.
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
// Matches the exact byte count and then sets failSize back to 0, so the first request of that size
// fails and the next one succeeds. A test therefore has to set failSize again before each failure
// it wants, and must pick a size that no earlier allocation on the same path asks for.
bool failThatSize(size_t bytes)
{
    if (bytes != failSize)
        return false;
    failSize = 0;
    return true;
}

} // namespace kw_dp_geometry_test
using namespace kw_dp_geometry_test;

TEST_F(DpGeometry, AMarkerKeepsTheDoublesTheKitCannotHold)
{
    // Seven-digit eastings and northings with millimetres: a float keeps
    // about seven significant digits, so the kit's copy is off by centimetres.
    double x = 1234567.891, y = 7654321.123, z = 101.987;
    SceneKey key = dp_insert_marker(".", x, y, z);
    // Keys of kit items are negative and -1 means no item, so a usable key is below -1.
    ASSERT_LT(key, -1);
    float fx;
    scene_show_marker(key, &fx, nullptr, nullptr);
    // Floats between 2^20 and 2^21 are 0.125 apart, so 1234567.891 becomes 1234567.875 in the kit.
    EXPECT_NE(static_cast<double>(fx), x);
    double ox = 0, oy = 0, oz = 0;
    dp_get_arrays(key, &ox, &oy, &oz);
    // Compared for exact equality, with no tolerance: the doubles are copied, never converted to
    // float and back.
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
    // Values that neither the marker (1, 2, 3) nor a zeroing read could produce, so any write to
    // the outputs shows.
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
    // Without the restart the first point could join a polyline that was being inked before, and
    // the count of nine doubles would not hold.
    scene_restart_ink();
    SceneKey a = dp_insert_ink(".", 1000.001, 2000.002, 3.003);
    EXPECT_EQ(dp_insert_ink(".", 1001.001, 2001.002, 4.003), a);
    EXPECT_EQ(dp_insert_ink(".", 1002.001, 2002.002, 5.003), a);
    EXPECT_EQ(scene_show_key_type(a), "polyline");
    // Fetched after the last point, since growing the copy may replace the array.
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
    // The new polyline has a record of its own with one point, 3 doubles; the nine of the first
    // are not carried over.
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
    // The second point already grows the array from 3 to 6 doubles. Doubling on from there passes
    // 24576, which is too small for 30000, and stops at 49152, which lies between the two bounds
    // checked here.
    EXPECT_GE(r->capacity0, r->count[0]);
    // The array doubles only when it is full, so its capacity stays below twice the count. A
    // larger value would mean growth ahead of need.
    EXPECT_LT(r->capacity0, 2 * r->count[0]);
    // Index 3 * 9999 + 1 is the y of the last point, 9999 * 2.0. It shows that the values survived
    // all the moves to larger arrays.
    EXPECT_EQ(r->array[0][3 * 9999 + 1], 19998.0);
    int count = 0;
    scene_show_polyline(key, &count, nullptr);
    EXPECT_EQ(count, 10000);
}

TEST_F(DpGeometry, TheTableKeepsDuplicateKeysFindsTheOlderAndRemovesBoth)
{
    // A table of the test's own, so that made-up keys cannot collide with records of real items.
    dp_table* t = dp_table_create(dp_bucket_count);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bucket_count, 100000);
    // The bucket is the key's magnitude modulo the bucket count: 123456 mod 100000 = 23456. Keys
    // of opposite sign can thus share a chain, and a lookup has to compare the whole key.
    EXPECT_EQ(dp_bucket_of(t, -123456), 23456);
    EXPECT_EQ(dp_bucket_of(t, 23456), 23456);
    // The magnitude of INT32_MIN does not fit in an int32_t, so it has to be taken in a wider
    // type; negating in 32 bits would overflow and could give a negative index.
    EXPECT_EQ(dp_bucket_of(t, INT32_MIN), 83648); // 2147483648 mod 100000
    double first[3] = { 1, 2, 3 }, second[3] = { 4, 5, 6 };
    ASSERT_TRUE(dp_table_add(t, -123456, 3, first, 0, nullptr, 0, nullptr, 0, nullptr));
    ASSERT_TRUE(dp_table_add(t, 23456, 3, second, 0, nullptr, 0, nullptr, 0, nullptr)); // same bucket
    // The chain is now -123456, 23456, -123456. Records are appended at its end, which is why a
    // find meets the oldest one of a key first.
    ASSERT_TRUE(dp_table_add(t, -123456, 3, second, 0, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(dp_table_find(t, -123456)->array[0][0], 1.0);
    EXPECT_EQ(dp_table_find(t, 23456)->array[0][0], 4.0);
    // Unlinks the head and the tail of the chain in one call and has to leave the record between
    // them linked.
    dp_table_remove(t, -123456);
    EXPECT_EQ(dp_table_find(t, -123456), nullptr);
    EXPECT_NE(dp_table_find(t, 23456), nullptr);
    dp_table_remove(t, 99); // a key without records is ignored
    dp_table_remove(t, 23456);
    // Removing the last record must also reset the bucket's head, or the next lookup would follow
    // a freed pointer.
    EXPECT_EQ(t->buckets[23456], nullptr);
    // Only the bucket array and the table itself are freed here, so the records have to be removed
    // beforehand. Both blocks come from the malloc family.
    std::free(t->buckets);
    std::free(t);
}

TEST_F(DpGeometry, RenumberedKeysAreTakenBackToTheKitsKey)
{
    SceneKey kit = dp_insert_marker(".", 10.5, 20.5, 30.5);
    ASSERT_EQ(scene_renumber_key(kit, 4711, "global"), 4711);
    // The record stays filed under the kit's first key, so a renumbered key has to be translated
    // before the table is searched.
    EXPECT_EQ(dp_normalize_key(4711), kit);
    EXPECT_EQ(scene_show_key_status(4711), "global"); // the number stays the caller's
    double x = 0;
    dp_get_arrays(4711, &x, nullptr, nullptr);
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(dp_normalize_key(kit), kit);
    // The translation has to happen before the kit deletes the item: afterwards 4711 leads
    // nowhere, as the last check shows, and the record could no longer be found.
    dp_delete_by_key(4711);
    EXPECT_FALSE(hasRecord(kit));
    EXPECT_EQ(scene_show_key_status(kit), "invalid");
    EXPECT_EQ(dp_normalize_key(4711), kSceneNoKey);
}

// One filter and what it should drop from a three-level tree: a marker in the flushed segment
// itself, a marker in its child and a polyline in the grandchild.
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
    // The two closes lead back to the fixture's segment, so that "." in the flush means the top of
    // the tree and not the grandchild.
    scene_close_segment();
    scene_close_segment();

    dp_flush_contents(".", c.filter);
    EXPECT_EQ(!hasRecord(own), c.ownDropped);
    EXPECT_EQ(!hasRecord(child), c.childDropped);
    EXPECT_EQ(!hasRecord(grandchild), c.grandchildDropped);
    // The kit has to agree with the table: a child whose copy is dropped is gone from the kit, and
    // one that keeps its copy is still there.
    EXPECT_EQ(scene_show_key_status(child) == "invalid", c.childDropped);
}

// "geometry" stops at the segment's own items, while "segments" takes whole sub-trees and leaves
// the own marker. Together they match "everything". "text" selects nothing because the tree holds
// no text.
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
    // A marker beside the deleted segment. Its record has to survive both deletes, which shows
    // that the purge stays inside the tree it was given.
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
    // The open fails here. Going on to purge the open segment's tree would then act on the
    // fixture's own segment and drop the record of m.
    dp_delete_segment("?no such alias/x");
    EXPECT_TRUE(hasRecord(m));
    EXPECT_EQ(scene_show_open_segment(), segment); // nothing was left open
}

TEST_F(DpGeometry, AnAbsentPointArrayIsKeptAsCountZeroAndNoArray)
{
    double start[3] = { 100.25, 200.5, 1 }, end[3] = { 300.75, 400.125, 2 };
    // A null middle point keeps its slot: the end point stays in array 2 and does not move up to
    // array 1, so a reader can still tell which point is missing.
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

    // The caller passes a count of 3 without an array. The record has to store 0, or a later read
    // would copy nine doubles from a null pointer.
    SceneKey empty = dp_insert_polyline(".", 3, nullptr);
    ASSERT_NE(empty, kSceneNoKey);
    EXPECT_EQ(dp_table_find(dp_the_table(), empty)->count[0], 0);
    EXPECT_EQ(dp_table_find(dp_the_table(), empty)->array[0], nullptr);
}

TEST_F(DpGeometry, ShowsTakeCountsFromTheKitAndPointsFromTheCopy)
{
    double pts[12] = { 500000.001, 4000000.002, 10, 500010.001, 4000000.002, 11, 500010.001, 4000010.002, 12,
        500000.001, 4000010.002, 13 };
    // One face: the number of its corners, then their point indices. That makes 5 entries for a
    // quadrilateral.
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

    // Two pixels by one row at three bytes each, 6 bytes in all.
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
    // The float still shows the inserted 10.25 while the copy reads 11.5, so after such a call the
    // two differ on purpose.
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
    // From point 1, one point goes and two come in: x values 0.5, 1.5, 2.5 become 0.5, 9.25, 8.25,
    // 2.5. The tail has to move up by one point in the copy just as it does in the kit.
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
    // An insert count of 1 takes just the first point of pts, so the fifth point starts at out[12]
    // with x = 0.5.
    dp_edit_polyline(key, -1, 0, 1, pts); // append at the end
    dp_show_polyline(key, &count, out);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(out[12], 0.5);

    double corners[9] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    int faces[4] = { 3, 0, 1, 2 };
    SceneKey shell = dp_insert_shell(".", 3, corners, 4, faces);
    double moved[3] = { 5.125, 5.25, 5.5 };
    // Offset and count are in points: point 1 covers doubles 3 to 5, and those of point 2 from
    // index 6 must stay as they were.
    dp_edit_shell_points(shell, 1, 1, moved);
    double back[9];
    dp_show_shell(shell, nullptr, back, nullptr, nullptr);
    EXPECT_EQ(back[3], 5.125);
    EXPECT_EQ(back[8], 0.0);
}

TEST_F(DpGeometry, RunningOutOfMemoryIsReportedAndKeepsNoHalfRecord)
{
    MessageRecorder messages;
    // Makes the table before the hook is in place, which keeps the table's own allocations out of
    // what the hook sees.
    dp_the_table();
    dp_set_allocation_fault_hook(failThatSize);

    // The record itself cannot be made: the marker is drawn, no copy is kept.
    failSize = sizeof(dp_record);
    SceneKey m = dp_insert_marker(".", 1, 2, 3);
    // A marker goes to the kit first and is recorded afterwards, so a failed record costs the copy
    // and not the drawn item.
    EXPECT_NE(m, kSceneNoKey);
    EXPECT_FALSE(hasRecord(m));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.captions[0], "Memory Low");
    EXPECT_EQ(messages.texts[0], "Requested memory size: 40 bytes.");

    // The float copy for the kit cannot be made: nothing is inserted.
    int before = scene_show_existence("geometry");
    // Two points of three floats, 24 bytes. A polyline needs this array before the kit can be
    // called, so the failure stops the insert altogether.
    failSize = 6 * sizeof(float);
    double line[6] = { 0, 0, 0, 1, 1, 1 };
    EXPECT_EQ(dp_insert_polyline(".", 2, line), kSceneNoKey);
    EXPECT_EQ(scene_show_existence("geometry"), before);
    EXPECT_EQ(messages.texts.back(), "Requested memory size: 24 bytes.");

    // The copy of the doubles cannot be made: the half-made record goes.
    failSize = 6 * sizeof(double);
    // The float array asks for 24 bytes and gets past the hook; the failure falls on the 48 bytes
    // of doubles, when the record already exists and has to be freed again.
    SceneKey pl = dp_insert_polyline(".", 2, line);
    EXPECT_FALSE(hasRecord(pl));
    EXPECT_EQ(messages.texts.back(), "Requested memory size: 48 bytes.");

    // Inking that cannot grow keeps the points it had.
    scene_restart_ink();
    SceneKey ink = dp_insert_ink(".", 1, 1, 1);
    // The size of the first growth, from 3 doubles to 6. The old array must be kept until the new
    // one is there.
    failSize = 6 * sizeof(double);
    EXPECT_EQ(dp_insert_ink(".", 2, 2, 2), ink);
    const dp_record* r = dp_table_find(dp_the_table(), ink);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count[0], 3);
    EXPECT_EQ(r->array[0][0], 1.0);
    EXPECT_EQ(dp_insert_ink(".", 3, 3, 3), ink); // memory is back
    // The point that failed stays out of the copy: the count goes from 3 to 6, not to 9.
    EXPECT_EQ(dp_table_find(dp_the_table(), ink)->count[0], 6);
}

TEST_F(DpGeometry, TheRarerKindsKeepTheirDoublesArrayByArray)
{
    // Survey-sized coordinates: a float of the kit is centimetres off.
    double c[3] = { 500000.001, 4000000.002, 10.5 }, major[3] = { 500040.003, 4000000.002, 10.5 },
           minor[3] = { 500000.001, 4000020.004, 10.5 };
    // These kinds share one signature for inserting and one for showing, so a single loop covers
    // them. The arguments are just first, second and third point, whatever the local names say.
    struct ThreePointCase {
        const char* type;
        SceneKey (*insert)(const char*, const double*, const double*, const double*);
        void (*show)(SceneKey, double*, double*, double*);
    } threes[] = {
        { "circular chord", &dp_insert_circular_chord, &dp_show_circular_chord },
        { "circular wedge", &dp_insert_circular_wedge, &dp_show_circular_wedge },
        { "ellipse", &dp_insert_ellipse, &dp_show_ellipse },
    };
    for (const ThreePointCase& k : threes) {
        SCOPED_TRACE(k.type);
        SceneKey key = k.insert(".", c, major, minor);
        EXPECT_EQ(scene_show_key_type(key), k.type);
        const dp_record* r = dp_table_find(dp_the_table(), key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->count[0] + r->count[1] + r->count[2], 9);
        double a[3], b[3], m[3];
        k.show(key, a, b, m);
        EXPECT_EQ(a[0], c[0]);
        EXPECT_EQ(b[0], major[0]);
        EXPECT_EQ(m[1], minor[1]);
    }

    // Elliptical arc: array 0 is the centre then start and end, or only the
    // two numbers when the centre is absent.
    SceneKey arc = dp_insert_elliptical_arc(".", c, major, minor, 0.125, 0.625);
    EXPECT_EQ(dp_table_find(dp_the_table(), arc)->count[0], 5);
    SceneKey bare = dp_insert_elliptical_arc(".", nullptr, major, minor, 0.25, 0.5);
    EXPECT_EQ(dp_table_find(dp_the_table(), bare)->count[0], 2);
    double centre[3] = { -1, -1, -1 }, start = 0, end = 0;
    // The length of array 0 tells the reader where to look: with 5 doubles start and end sit at 3
    // and 4, with 2 they sit at 0 and 1.
    dp_show_elliptical_arc(bare, centre, nullptr, nullptr, &start, &end);
    EXPECT_EQ(centre[0], -1); // untouched
    EXPECT_EQ(start, 0.25);
    EXPECT_EQ(end, 0.5);
    dp_show_elliptical_arc(arc, centre, nullptr, nullptr, &start, &end);
    EXPECT_EQ(centre[1], c[1]);
    EXPECT_EQ(end, 0.625);

    // Cylinder: the first centre then the radius; the radius alone without it.
    SceneKey cylinder = dp_insert_cylinder(".", c, major, 1.234567891, "first");
    EXPECT_EQ(dp_table_find(dp_the_table(), cylinder)->count[0], 4);
    double first[3], second[3], radius = 0;
    std::string capping;
    dp_show_cylinder(cylinder, first, second, &radius, &capping);
    EXPECT_EQ(first[0], c[0]);
    EXPECT_EQ(second[0], major[0]);
    EXPECT_EQ(radius, 1.234567891);
    EXPECT_EQ(capping, "first");
    SceneKey loose = dp_insert_cylinder(".", nullptr, major, 2.5, "none");
    EXPECT_EQ(dp_table_find(dp_the_table(), loose)->count[0], 1);
    // With a single double in array 0 the radius is at index 0 instead of 3. Reading it from the
    // fixed place would run past the array.
    dp_show_cylinder(loose, nullptr, nullptr, &radius, nullptr);
    EXPECT_EQ(radius, 2.5);

    // Lights, the cutting plane and encoded text.
    SceneKey plane = dp_insert_cutting_plane(".", 0.6, 0.8, 0, -2500000.125);
    double d = 0;
    dp_show_cutting_plane(plane, nullptr, nullptr, nullptr, &d);
    // Floats of this size are 0.25 apart, so the trailing .125 can only come from the copy.
    EXPECT_EQ(d, -2500000.125);
    SceneKey local = dp_insert_local_light(".", c[0], c[1], c[2]);
    dp_set_local_light_position(local, 1.5, 2.5, 3.5);
    double lx = 0;
    dp_show_local_light(local, &lx, nullptr, nullptr);
    EXPECT_EQ(lx, 1.5);
    float kx = 0;
    scene_show_local_light(local, &kx, nullptr, nullptr);
    EXPECT_EQ(kx, static_cast<float>(c[0])); // the position is stored in the copy only
    SceneKey distant = dp_insert_distant_light(".", 0, 0, -1);
    double dz = 0;
    dp_show_distant_light(distant, nullptr, nullptr, &dz);
    EXPECT_EQ(dz, -1.0);
    SceneKey spot = dp_insert_spot_light(".", c, major, "outer cone=40");
    double target[3];
    std::string options;
    dp_show_spot_light(spot, nullptr, target, &options);
    EXPECT_EQ(target[0], major[0]);
    EXPECT_EQ(options, "outer cone=40");
    double square[12] = { c[0], c[1], 0, major[0], c[1], 0, major[0], minor[1], 0, c[0], minor[1], 0 };
    SceneKey area = dp_insert_area_light(".", 4, square, "soft");
    int count = 0;
    double corners[12];
    dp_show_area_light(area, &count, corners, &options);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(corners[7], minor[1]);
    EXPECT_EQ(options, "soft");
    SceneKey text = dp_insert_text_with_encoding(".", c[0], c[1], c[2], "utf8", "N\xC2\xB0");
    double tx = 0;
    std::string encoding, words;
    dp_show_text_with_encoding(text, &tx, nullptr, nullptr, &encoding, &words);
    EXPECT_EQ(tx, c[0]);
    EXPECT_EQ(encoding, "utf8");
    EXPECT_EQ(words, "N\xC2\xB0");
}

TEST_F(DpGeometry, NurbsCopiesHoldPointsThenEndsAndReadMissingWeightsAndKnotsAsTheKitTakesThem)
{
    double points[9] = { 1000000.125, 2000000.25, 1, 1000010.125, 2000010.25, 2, 1000020.125, 2000000.25, 3 };
    SceneKey curve = dp_insert_nurbs_curve(".", 2, 3, points, nullptr, nullptr, 0.25, 0.75);
    const dp_record* r = dp_table_find(dp_the_table(), curve);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count[0], 11); // 3 points, then start and end
    EXPECT_EQ(r->array[0][9], 0.25);
    EXPECT_EQ(r->array[1], nullptr);
    int degree = 0, count = 0;
    double out[9], weights[3], knots[6], start = 0, end = 0;
    dp_show_nurbs_curve(curve, &degree, &count, out, weights, knots, &start, &end);
    EXPECT_EQ(degree, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[6], 1000020.125);
    EXPECT_EQ(std::vector<double>(weights, weights + 3), (std::vector<double> { 1, 1, 1 }));
    EXPECT_EQ(std::vector<double>(knots, knots + 6), (std::vector<double> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(end, 0.75);

    // An edit of weights that were never given writes them among the
    // stand-ins, in the copy and in the kit alike.
    double point[3] = { 1000015.5, 2000005.5, 9 }, weight = 0.5;
    // Replaces point 1 and its weight; a knot count of 0 leaves the knots alone. The record has no
    // weights array yet, so the edit has to make one filled with 1 before it writes 0.5 at index
    // 1.
    dp_edit_nurbs_curve(curve, 1, 0, 1, 0, point, &weight, nullptr);
    dp_show_nurbs_curve(curve, nullptr, nullptr, out, weights, nullptr, nullptr, &end);
    EXPECT_EQ(out[3], 1000015.5);
    EXPECT_EQ(std::vector<double>(weights, weights + 3), (std::vector<double> { 1, 0.5, 1 }));
    // Start and end lie right behind the points in array 0, so a point edit must not disturb them.
    EXPECT_EQ(end, 0.75);
    float kitWeights[3];
    scene_show_nurbs_curve(curve, nullptr, nullptr, nullptr, kitWeights, nullptr, nullptr, nullptr);
    EXPECT_EQ(kitWeights[1], 0.5f);
    double knot = 1.5;
    dp_edit_nurbs_curve(curve, 0, 2, 0, 1, nullptr, nullptr, &knot);
    dp_show_nurbs_curve(curve, nullptr, nullptr, nullptr, nullptr, knots, nullptr, nullptr);
    EXPECT_EQ(std::vector<double>(knots, knots + 6), (std::vector<double> { 0, 1, 1.5, 3, 4, 5 }));

    // Surface: points, weights and the knots of each direction in arrays 0
    // to 3.
    double grid[12] = { 0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0 };
    double w[4] = { 1, 2, 3, 4 }, uk[4] = { 0, 0, 1, 1 };
    // Degree 1 with 2 points in a direction gives 2 + 1 + 1 = 4 knots. The v knots are left out,
    // so array 3 stays empty until the edit below.
    SceneKey surface = dp_insert_nurbs_surface(".", 1, 1, 2, 2, grid, w, uk, nullptr);
    r = dp_table_find(dp_the_table(), surface);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count[0], 12);
    EXPECT_EQ(r->count[1], 4);
    EXPECT_EQ(r->count[2], 4);
    EXPECT_EQ(r->count[3], 0);
    double vk[4], newV[2] = { 0.25, 0.75 };
    dp_edit_nurbs_surface(surface, 0, 0, 0, 1, 0, 0, 0, 2, nullptr, nullptr, nullptr, newV);
    int uDegree = 0, vCount = 0;
    dp_show_nurbs_surface(surface, &uDegree, nullptr, nullptr, &vCount, nullptr, nullptr, nullptr, vk);
    EXPECT_EQ(uDegree, 1);
    EXPECT_EQ(vCount, 2);
    EXPECT_EQ(std::vector<double>(vk, vk + 4), (std::vector<double> { 0, 0.25, 0.75, 3 }));
}

TEST_F(DpGeometry, AMeshBlockEditWritesEachRowAtItsPlace)
{
    // 3 rows of 4 points; point (r, c) holds x = 100000 + 10 c + 0.001 r.
    double points[36];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double* p = points + (r * 4 + c) * 3;
            p[0] = 100000 + 10 * c + 0.001 * r;
            p[1] = 200000.5;
            p[2] = 0;
        }
    }
    SceneKey mesh = dp_insert_mesh(".", 3, 4, points);
    ASSERT_EQ(dp_table_find(dp_the_table(), mesh)->count[0], 36);
    // A 2 x 2 block at row 1, column 2.
    double block[12] = { 1.25, 0, 0, 2.25, 0, 0, 3.25, 0, 0, 4.25, 0, 0 };
    // Rows lie 4 points apart in the mesh but 2 apart in the block, so each row is copied
    // separately: points 6 and 7, then 10 and 11. One straight copy would spill into the start of
    // row 2.
    dp_edit_mesh(mesh, 1, 2, 2, 2, block);
    int rows = 0, columns = 0;
    double out[36];
    dp_show_mesh(mesh, &rows, &columns, out);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 4);
    // Reads out by reference, so after a later dp_show_mesh it gives the new values.
    auto x = [&](int r, int c) { return out[(r * 4 + c) * 3]; };
    EXPECT_EQ(x(1, 2), 1.25);
    EXPECT_EQ(x(1, 3), 2.25);
    EXPECT_EQ(x(2, 2), 3.25);
    EXPECT_EQ(x(2, 3), 4.25);
    EXPECT_EQ(x(1, 1), 100010.001); // beside the block
    EXPECT_EQ(x(0, 2), 100020.0); // above it
    float kit[36];
    scene_show_mesh(mesh, nullptr, nullptr, kit);
    EXPECT_EQ(kit[(2 * 4 + 3) * 3], 4.25f);
    // A block that does not fit changes neither.
    dp_edit_mesh(mesh, 2, 3, 2, 2, block);
    dp_show_mesh(mesh, nullptr, nullptr, out);
    // The block would reach row 3 and column 4, which do not exist. Its first point falls on (2,
    // 3), so writing even the part that fits would turn 4.25 into 1.25.
    EXPECT_EQ(x(2, 3), 4.25);
}

TEST_F(DpGeometry, FlushingGeometryDropsTheRarerKindsAndLights)
{
    double a[3] = { 0, 0, 0 }, b[3] = { 0, 0, 5 };
    SceneKey cylinder = dp_insert_cylinder(".", a, b, 1.0, "both");
    SceneKey light = dp_insert_local_light(".", 1, 1, 1);
    SceneKey plane = dp_insert_cutting_plane(".", 0, 0, 1, 0);
    // Lights and cutting planes count as geometry for the filter, so their records have to go as
    // well, not just those of drawn shapes.
    dp_flush_contents(".", "geometry");
    for (SceneKey k : { cylinder, light, plane }) {
        EXPECT_FALSE(hasRecord(k));
        EXPECT_EQ(scene_show_key_status(k), "invalid");
    }
}

TEST_F(DpGeometry, AnEditThatCannotReadyTheCopyLeavesTheKitAlone)
{
    MessageRecorder messages;
    double points[6] = { 0, 0, 0, 10, 0, 0 };
    SceneKey curve = dp_insert_nurbs_curve(".", 1, 2, points, nullptr, nullptr, 0, 1);
    dp_set_allocation_fault_hook(failThatSize);
    failSize = 2 * sizeof(double); // the weights array the edit needs
    double point[3] = { 5, 5, 5 }, weight = 3;
    // The curve was made without weights, so the edit first needs an array of 2 doubles. That has
    // to succeed before the kit is called; otherwise the kit would hold the new point and the copy
    // the old one.
    dp_edit_nurbs_curve(curve, 0, 0, 1, 0, point, &weight, nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Requested memory size: 16 bytes.");
    float kit[6], kitWeights[2];
    scene_show_nurbs_curve(curve, nullptr, nullptr, kit, kitWeights, nullptr, nullptr, nullptr);
    EXPECT_EQ(kit[0], 0.0f);
    EXPECT_EQ(kitWeights[0], 1.0f);
    double copy[6];
    dp_show_nurbs_curve(curve, nullptr, nullptr, copy, nullptr, nullptr, nullptr, nullptr);
    // Array 0 needed no allocation, yet its point must stay too: the edit takes effect as a whole
    // or not at all.
    EXPECT_EQ(copy[0], 0.0);
}
