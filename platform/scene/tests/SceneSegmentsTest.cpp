/*
 * Exercises the scene database through its public calls: path lookup, keys, searches, flushing,
 * renumbering, moving, geometry storage and metafile text. The open segment is global state kept
 * as a stack, so the fixture resets the system before a test and closes whatever is left open
 * after it. A typical test opens a segment, inserts items, closes it, and then reads back by key
 * or through the two search helpers, which turn a begin/find/end sequence into a vector. Relative
 * paths, insertions and local key numbers act on the open segment, which makes the order of open
 * and close calls matter throughout.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kw_scene_segments_test {

class SceneSegments : public ::testing::Test {
protected:
    void SetUp() override { scene_reset_system(); }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with segments still open, so the number to close is
        // unknown. Each pass takes one off the stack until nothing is open.
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
    }
};

// Collects type and key pairs in the order the search yields them. The search is ended before
// returning, so a call made while another search is open leaves that outer one current again.
std::vector<std::pair<std::string, SceneKey>> contents(const char* segment, const char* filter)
{
    std::vector<std::pair<std::string, SceneKey>> out;
    scene_begin_contents_search(segment, filter);
    std::string type;
    SceneKey key;
    while (scene_find_contents(&type, &key))
        out.emplace_back(type, key);
    scene_end_contents_search();
    return out;
}

// Returns full paths even when the pattern is relative. A pattern without a leading slash is
// matched below the open segment, so the caller's open segment affects the result.
std::vector<std::string> subsegments(const char* pattern)
{
    std::vector<std::string> out;
    scene_begin_segment_search(pattern);
    std::string path;
    // This overload takes a string pointer and steps the search begun above; the overload taking a
    // path looks up one segment and returns its key.
    while (scene_find_segment(&path))
        out.push_back(path);
    scene_end_segment_search();
    return out;
}

} // namespace kw_scene_segments_test
using namespace kw_scene_segments_test;

TEST_F(SceneSegments, NamePathsResolveFromTheOpenSegmentTheRootAndAliases)
{
    SceneKey b = scene_create_segment("/a/b");
    // Keys handed out by the system lie below -1. That keeps them apart from the positive numbers
    // a caller assigns with scene_renumber_key and from the -1 which asks that call to restore the
    // original key.
    ASSERT_LT(b, -1);
    EXPECT_EQ(scene_show_segment_name(b), "/a/b");
    // Only /a/b was asked for, so finding /a shows that missing parents are created on the way.
    EXPECT_EQ(scene_show_key_type(scene_find_segment("/a")), "segment");

    SceneKey a = scene_open_segment("/a");
    EXPECT_EQ(scene_find_segment("b"), b);
    EXPECT_EQ(scene_find_segment("."), a);
    EXPECT_EQ(scene_find_segment("b/.."), a);
    // Opening creates the missing c and d below /a/b. However many levels the path has, one open
    // is undone by one close, so two closes empty the stack here.
    SceneKey d = scene_open_segment("b/c/d");
    EXPECT_EQ(scene_find_segment("/a/b/c/d"), d);
    scene_close_segment();
    scene_close_segment();

    // Predefined and defined aliases; alias names ignore case.
    SceneKey style = scene_create_segment("?Style Library/fcode/nocode");
    // The alias is replaced by the path it stands for, so the reported name holds /style library
    // and no trace of the alias.
    EXPECT_EQ(scene_show_segment_name(style), "/style library/fcode/nocode");
    scene_define_alias("?project", "/a/b");
    EXPECT_EQ(scene_find_segment("?project"), b);
    // The segment c exists since b/c/d was opened above, so this compares two real keys rather
    // than two failed lookups.
    EXPECT_EQ(scene_find_segment("?PROJECT/c"), scene_find_segment("/a/b/c"));
    // An open that fails on an unknown alias pushes nothing, so it must not be matched by a close.
    EXPECT_EQ(scene_open_segment("?nothing/x"), kSceneNoKey);
    EXPECT_EQ(scene_show_open_segment(), kSceneNoKey);
    // Names keep their case: these are two segments.
    SceneKey upper = scene_create_segment("/codes/CL");
    EXPECT_NE(scene_create_segment("/codes/cl"), upper);
    // A name that merely starts with '@' is an ordinary name.
    SceneKey at = scene_create_segment("/codes/@FENCE");
    EXPECT_EQ(scene_find_segment("/codes/@FENCE"), at);
    EXPECT_EQ(scene_show_segment_name(at), "/codes/@FENCE");
}

TEST_F(SceneSegments, OpenAndCloseArePairedAndAnEmptyNameMakesANewAnonymousSegment)
{
    SceneKey root = scene_open_segment("/");
    // An empty name never resolves to an existing segment; the second call below makes another one
    // under the same parent.
    SceneKey first = scene_open_segment("");
    scene_close_segment();
    SceneKey second = scene_open_segment("");
    scene_close_segment();
    EXPECT_NE(first, second);
    EXPECT_EQ(scene_show_owner(first), root);
    // The name of an anonymous segment is '@' and its key in decimal, so a key of -7 directly
    // under the root would read "/@-7".
    EXPECT_EQ(scene_show_segment_name(first), "/@" + std::to_string(first));
    // A path the kit wrote opens the same anonymous segment again.
    EXPECT_EQ(scene_open_segment(scene_show_segment_name(second).c_str()), second);
    // Closes the segment reopened by its path; the root opened at the start is still beneath it on
    // the stack.
    scene_close_segment();
    EXPECT_EQ(scene_show_open_segment(), root);
    scene_close_segment();
    EXPECT_EQ(scene_show_open_segment(), kSceneNoKey);
    scene_close_segment(); // one close too many does nothing
    EXPECT_EQ(scene_open_segment_by_key(12345), kSceneNoKey);
    EXPECT_EQ(scene_show_open_segment(), kSceneNoKey);
    // "." with nothing open does not empty the whole database.
    scene_flush_contents(".", "everything");
    // The anonymous segment hangs directly under the root, so it would have gone if "." had fallen
    // back to the root.
    EXPECT_EQ(scene_show_key_type(first), "segment");
}

TEST_F(SceneSegments, DeletedKeysReadInvalidAndStayInvalidWhenSlotsAreReused)
{
    scene_open_segment("/work");
    SceneKey marker = scene_insert_marker(1, 2, 3);
    SceneKey sub = scene_open_segment("sub");
    SceneKey inner = scene_insert_marker(4, 5, 6);
    scene_close_segment();
    scene_close_segment();
    // An ordinary key reports "global" with no segment open, unlike a local number, which needs
    // its segment open.
    EXPECT_EQ(scene_show_key_status(marker), "global");
    EXPECT_EQ(scene_show_key_type(marker), "marker");

    scene_delete_by_key(marker);
    EXPECT_EQ(scene_show_key_status(marker), "invalid");
    EXPECT_EQ(scene_show_key_type(marker), "invalid");
    // Deleting a segment takes its contents along, so the key of the marker inside becomes invalid
    // as well as the segment's own.
    scene_delete_segment("/work/sub");
    EXPECT_EQ(scene_show_key_status(sub), "invalid");
    EXPECT_EQ(scene_show_key_status(inner), "invalid");
    EXPECT_FALSE(scene_show_marker(inner, nullptr, nullptr, nullptr));

    // Many new items later the old keys still name nothing.
    scene_open_segment("/work");
    std::set<SceneKey> fresh;
    // Every odd pass deletes what it has just inserted, so 2500 slots are freed along the way and
    // later inserts have the chance to reuse them. The set also keeps the deleted keys, so it
    // covers all keys handed out.
    for (int i = 0; i < 5000; ++i) {
        SceneKey k = scene_insert_marker(i, 0, 0);
        fresh.insert(k);
        if (i % 2)
            scene_delete_by_key(k);
    }
    scene_close_segment();
    EXPECT_EQ(fresh.count(marker), 0u);
    EXPECT_EQ(fresh.count(inner), 0u);
    EXPECT_EQ(scene_show_key_status(marker), "invalid");
    // Deleting what is gone, or the root, changes nothing.
    scene_delete_by_key(marker);
    // The root cannot be deleted. The check on /work below would fail if this call emptied the
    // tree.
    scene_delete_by_key(scene_find_segment("/"));
    scene_delete_segment("/no/such/segment");
    EXPECT_EQ(scene_show_key_type(scene_find_segment("/work")), "segment");
}

// One filter string and the number of items of each type expected to remain in /s after flushing
// with it. The cases are brace-initialised by position, so the field order must match the table
// further down.
struct FlushCase {
    const char* filter;
    int segments, includes, styles, markers, polylines, texts;
    // Whether the colour set on the segment itself survives; in the table only "everything"
    // removes it.
    bool attributesKept;
};

// Test names show the option text rather than the bytes of the case.
void PrintTo(const FlushCase& c, std::ostream* os)
{
    *os << '"' << c.filter << '"';
}

class SceneFlush : public SceneSegments, public ::testing::WithParamInterface<FlushCase> { };

// The segment under test holds 1 sub-segment, 1 include, 1 style, 2 markers,
// 1 polyline and 1 text, and a colour.
TEST_P(SceneFlush, RemovesWhatTheFilterSelects)
{
    const FlushCase& c = GetParam();
    // Both targets live outside /s, so removing the include and style items can be told apart from
    // removing the segments they refer to.
    scene_create_segment("/lib/included");
    scene_create_segment("/lib/style");
    scene_open_segment("/s");
    scene_set_color("lines=red");
    scene_open_segment("child");
    // Lies one level below the flushed segment and shows whether a flush reaches into children.
    SceneKey childMarker = scene_insert_marker(0, 0, 0);
    scene_close_segment();
    scene_include_segment("/lib/included");
    scene_style_segment("/lib/style");
    scene_insert_marker(1, 1, 1);
    scene_insert_marker(2, 2, 2);
    float line[6] = { 0, 0, 0, 1, 1, 1 };
    scene_insert_polyline(2, line);
    scene_insert_text(0, 0, 0, "t");
    scene_close_segment();

    scene_flush_contents("/s", c.filter);

    // Counts through a fresh contents search, so the result reflects the segment after the flush.
    auto count = [](const char* filter) { return static_cast<int>(contents("/s", filter).size()); };
    EXPECT_EQ(count("segments"), c.segments);
    EXPECT_EQ(count("includes"), c.includes);
    EXPECT_EQ(count("styles"), c.styles);
    EXPECT_EQ(count("markers"), c.markers);
    EXPECT_EQ(count("polylines"), c.polylines);
    EXPECT_EQ(count("text"), c.texts);
    // The child's marker lives exactly as long as the child. With "geometry" the markers of /s
    // drop from 2 to 0 while this one stays valid, because a flush does not descend into a
    // sub-segment it keeps.
    EXPECT_EQ(scene_show_key_status(childMarker), c.segments ? "global" : "invalid");
    scene_open_segment("/s");
    // Existence is asked of the open segment, hence the reopening just before.
    EXPECT_EQ(scene_show_existence("color") > 0, c.attributesKept);
    scene_close_segment();
    // Included and styling segments themselves are never removed.
    EXPECT_NE(scene_find_segment("/lib/included"), kSceneNoKey);
}

// The numbers are what remains: segments, includes, styles, markers, polylines, texts. Names in a
// filter add up, so "geometry,segments" leaves only the include and the style, and a repeated
// selection as in "text,geometry" gives the same result as "geometry" alone. A space after the
// comma is accepted.
INSTANTIATE_TEST_SUITE_P(Filters, SceneFlush,
    ::testing::Values(FlushCase { "everything", 0, 0, 0, 0, 0, 0, false },
        FlushCase { "geometry", 1, 1, 1, 0, 0, 0, true },
        FlushCase { "geometry,segments", 0, 1, 1, 0, 0, 0, true },
        FlushCase { "text", 1, 1, 1, 2, 1, 0, true }, FlushCase { "text,geometry", 1, 1, 1, 0, 0, 0, true },
        FlushCase { "markers", 1, 1, 1, 0, 1, 1, true }, FlushCase { "segments", 0, 1, 1, 2, 1, 1, true },
        FlushCase { "includes, styles", 1, 0, 0, 2, 1, 1, true }));

TEST_F(SceneSegments, ContentsSearchesListTypesInOrderAndNest)
{
    scene_open_segment("/s");
    SceneKey child = scene_create_segment("child");
    SceneKey m = scene_insert_marker(0, 0, 0);
    SceneKey t = scene_insert_text(0, 0, 0, "x");
    scene_close_segment();
    scene_open_segment("/s/child");
    SceneKey inner = scene_insert_marker(0, 0, 0);
    scene_close_segment();

    auto all = contents("/s", "everything");
    // The marker inside the child is not counted, since a contents search lists one level only.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], std::make_pair(std::string("segment"), child));
    EXPECT_EQ(all[1], std::make_pair(std::string("marker"), m));
    EXPECT_EQ(all[2], std::make_pair(std::string("text"), t));

    // A search inside another, and deletion while the outer one is read.
    scene_begin_contents_search("/s", "everything");
    std::string type;
    SceneKey key;
    ASSERT_TRUE(scene_find_contents(&type, &key));
    EXPECT_EQ(type, "segment");
    // The helper begins and ends its own search while the outer one is open. The outer search must
    // continue afterwards from its second item.
    auto inside = contents("/s/child", "geometry");
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].second, inner);
    scene_delete_by_key(m);
    ASSERT_TRUE(scene_find_contents(&type, &key));
    EXPECT_EQ(key, m); // taken when the search began
    EXPECT_EQ(scene_show_key_type(key), "invalid");
    // The text is the third and last item; the call after it reports the end but leaves the search
    // open until it is ended explicitly.
    ASSERT_TRUE(scene_find_contents(&type, &key));
    EXPECT_FALSE(scene_find_contents(&type, &key));
    scene_end_contents_search();
    EXPECT_FALSE(scene_find_contents(&type, &key)); // no search is open

    EXPECT_TRUE(contents("/missing", "everything").empty());
}

TEST_F(SceneSegments, SegmentSearchFindsSubsegmentsByPattern)
{
    scene_create_segment("/m/markers/0");
    scene_create_segment("/m/markers/13");
    scene_create_segment("/m/markers/2");
    scene_create_segment("/m/sketch");
    scene_open_segment("/m/markers");
    SceneKey anon = scene_create_segment("");
    // Names compare as text here, not as numbers, so 13 stands before 2, and '@' sorts after the
    // digits. This is also the order of creation.
    EXPECT_EQ(subsegments("*"),
        (std::vector<std::string> {
            "/m/markers/0", "/m/markers/13", "/m/markers/2", "/m/markers/@" + std::to_string(anon) }));
    EXPECT_EQ(subsegments("1*"), (std::vector<std::string> { "/m/markers/13" }));
    scene_close_segment();
    // The star covers a single path level: /m/markers/0 and its siblings are not listed.
    EXPECT_EQ(subsegments("/m/*"), (std::vector<std::string> { "/m/markers", "/m/sketch" }));
    EXPECT_TRUE(subsegments("/nothing/*").empty());
}

TEST_F(SceneSegments, RenumberedKeysResolveInTheirScope)
{
    scene_open_segment("/s");
    SceneKey kit = scene_insert_marker(7, 8, 9);
    SceneKey other = scene_insert_marker(1, 1, 1);
    // On success the call returns the new number, and that number then works wherever a key is
    // expected.
    EXPECT_EQ(scene_renumber_key(kit, 42, "global"), 42);
    EXPECT_EQ(scene_show_key_status(42), "global");
    float x = 0;
    EXPECT_TRUE(scene_show_marker(42, &x, nullptr, nullptr));
    // The x of 7 identifies the first marker, so 42 really leads to it and not to the other one.
    EXPECT_EQ(x, 7.0f);
    // A number taken in the scope is refused.
    EXPECT_EQ(scene_renumber_key(other, 42, "global"), kSceneNoKey);
    // New key -1 gives back the kit's key and takes the number away.
    EXPECT_EQ(scene_renumber_key(42, -1, "global"), kit);
    EXPECT_EQ(scene_show_key_status(42), "invalid");
    EXPECT_EQ(scene_renumber_key(kit, 42, "global"), 42);

    // Local numbers resolve only with their segment open.
    EXPECT_EQ(scene_renumber_key(other, 5, "local"), 5);
    EXPECT_EQ(scene_show_key_status(5), "local");
    scene_close_segment();
    EXPECT_EQ(scene_show_key_status(5), "invalid");
    scene_open_segment("/s");
    EXPECT_EQ(scene_renumber_key(5, -1, "local"), other);
    scene_close_segment();

    // Deleting the item frees its number.
    scene_delete_by_key(kit);
    EXPECT_EQ(scene_show_key_status(42), "invalid");
    // A deleted item cannot be given a number, even one that is free.
    EXPECT_EQ(scene_renumber_key(kit, 3, "global"), kSceneNoKey);
}

TEST_F(SceneSegments, MovingASegmentKeepsItsKeyAndRefusesLoops)
{
    SceneKey nav = scene_create_segment("/view/scene/navcube");
    scene_open_segment("/view/scene/navcube");
    SceneKey m = scene_insert_marker(0, 0, 0);
    scene_close_segment();
    // The destination names the segment itself, not a parent to put it under, and must not exist
    // yet.
    ASSERT_TRUE(scene_move_segment("/view/scene/navcube", "/include library/navcube"));
    EXPECT_EQ(scene_find_segment("/include library/navcube"), nav);
    EXPECT_EQ(scene_find_segment("/view/scene/navcube"), kSceneNoKey);
    // The contents travel with the segment: the marker keeps its key and its owner.
    EXPECT_EQ(scene_show_owner(m), nav);
    ASSERT_TRUE(scene_move_segment("/include library/navcube", "/view/scene/navcube"));
    EXPECT_EQ(scene_show_segment_name(nav), "/view/scene/navcube");
    // The target lies below the segment being moved, which would make /view its own ancestor.
    EXPECT_FALSE(scene_move_segment("/view", "/view/scene/inner"));
    scene_create_segment("/view/other");
    EXPECT_FALSE(scene_move_segment("/view/scene/navcube", "/view/other/..")); // not a name
    scene_create_segment("/view/taken");
    EXPECT_FALSE(scene_move_segment("/view/other", "/view/taken"));
}

TEST_F(SceneSegments, UserIndicesArePerSegment)
{
    int element = 0;
    SceneKey s = scene_open_segment("/elements/a");
    scene_set_user_index(0, reinterpret_cast<intptr_t>(&element));
    scene_close_segment();
    intptr_t value = 0;
    // Reading by key needs no open segment, while the set, unset and plain show calls act on the
    // open one.
    EXPECT_TRUE(scene_show_user_index_by_key(s, 0, &value));
    EXPECT_EQ(value, reinterpret_cast<intptr_t>(&element));
    // An index that was never set gives false rather than a zero value, so callers can tell a
    // stored 0 from nothing.
    EXPECT_FALSE(scene_show_user_index_by_key(s, 1, &value));
    EXPECT_FALSE(scene_show_user_index_by_key(scene_create_segment("/elements/b"), 0, &value));
    scene_open_segment("/elements/a");
    scene_unset_user_index(0);
    EXPECT_FALSE(scene_show_user_index(0, &value));
    scene_close_segment();
}

TEST_F(SceneSegments, InkExtendsOnePolylineUntilItIsRestarted)
{
    scene_open_segment("/ink");
    // The first ink point starts a polyline; later points are appended to it and return the same
    // key.
    SceneKey a = scene_insert_ink(0, 0, 0);
    EXPECT_EQ(scene_insert_ink(1, 0, 0), a);
    EXPECT_EQ(scene_insert_ink(1, 1, 0), a);
    scene_restart_ink();
    SceneKey b = scene_insert_ink(5, 5, 5);
    EXPECT_NE(b, a);
    int count = 0;
    float pts[9];
    ASSERT_TRUE(scene_show_polyline(a, &count, pts));
    EXPECT_EQ(count, 3);
    // The third point (1, 1, 0) occupies elements 6 to 8.
    EXPECT_EQ(pts[6], 1.0f);
    EXPECT_EQ(pts[7], 1.0f);
    // Once the polyline is gone, ink starts a new one.
    scene_flush_contents(".", "geometry");
    // The flush removed the polyline that ink was extending, so the remembered key is dead and
    // must not be appended to.
    SceneKey c = scene_insert_ink(0, 0, 0);
    EXPECT_NE(c, b);
    EXPECT_EQ(scene_show_key_type(c), "polyline");
    scene_close_segment();
    // Nothing open: nothing to ink into.
    EXPECT_EQ(scene_insert_ink(0, 0, 0), kSceneNoKey);
}

TEST_F(SceneSegments, GeometryReadsBackAndEditsInPlace)
{
    scene_open_segment("/g");
    float pts[9] = { 0, 0, 0, 1, 0, 0, 2, 0, 0 };
    SceneKey pl = scene_insert_polyline(3, pts);
    float ins[6] = { 9, 9, 9, 8, 8, 8 };
    // The arguments are the start position, the number of points to remove and the number to
    // insert. The points become (0,0,0), (9,9,9), (8,8,8), (2,0,0), so elements 3, 6 and 9 hold
    // the x values 9, 8 and 2.
    ASSERT_TRUE(scene_edit_polyline(pl, 1, 1, 2, ins)); // replace the middle point by two
    int n = 0;
    float out[12];
    scene_show_polyline(pl, &n, out);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[3], 9.0f);
    EXPECT_EQ(out[6], 8.0f);
    EXPECT_EQ(out[9], 2.0f);
    // A start of -1 means the end. Only the first point of the array is used, giving 4 + 1 = 5.
    ASSERT_TRUE(scene_edit_polyline(pl, -1, 0, 1, ins)); // append
    scene_show_polyline(pl, &n, nullptr);
    EXPECT_EQ(n, 5);

    // A face list is a vertex count followed by that many indices. Passing length 5 includes the
    // stray final 0, while length 4 below reads the same array as one valid triangle.
    int faces[5] = { 3, 0, 1, 2, 0 };
    EXPECT_EQ(scene_insert_shell(3, pts, 5, faces), kSceneNoKey); // a count with no vertices after it
    // Index 5 is out of range for a shell of 3 points.
    int badIndex[4] = { 3, 0, 1, 5 };
    EXPECT_EQ(scene_insert_shell(3, pts, 4, badIndex), kSceneNoKey);
    SceneKey shell = scene_insert_shell(3, pts, 4, faces);
    int pc = 0, fl = 0;
    ASSERT_TRUE(scene_show_shell(shell, &pc, nullptr, &fl, nullptr));
    EXPECT_EQ(pc, 3);
    EXPECT_EQ(fl, 4);
    EXPECT_FALSE(scene_show_polyline(shell, &pc, nullptr)); // wrong kind

    float p1[3] = { 0, 0, 0 }, p3[3] = { 2, 0, 0 };
    SceneKey arc = scene_insert_circular_arc(p1, nullptr, p3);
    // Filled with 5 beforehand so that the 0 read back must have been written by the call.
    float mid[3] = { 5, 5, 5 };
    ASSERT_TRUE(scene_show_circular_arc(arc, nullptr, mid, nullptr));
    EXPECT_EQ(mid[0], 0.0f); // an absent point is the origin

    std::string text;
    // The lone byte B0 is not valid UTF-8; text is expected back byte for byte, without
    // conversion.
    SceneKey t = scene_insert_text(1, 2, 3, "A \xB0 B");
    ASSERT_TRUE(scene_show_text(t, nullptr, nullptr, nullptr, &text));
    EXPECT_EQ(text, "A \xB0 B");
    EXPECT_EQ(scene_insert_text(0, 0, 0, nullptr), kSceneNoKey);
    uint8_t rgb[3] = { 1, 2, 3 };
    EXPECT_EQ(scene_insert_image(0, 0, 0, "rgba", 1, 1, rgb), kSceneNoKey);
    EXPECT_EQ(scene_insert_image(0, 0, 0, "rgb", 0, 1, rgb), kSceneNoKey);
    scene_close_segment();

    // The form with a segment name makes the segment and leaves nothing open.
    SceneKey m = scene_insert_marker_in("/made/here", 1, 2, 3);
    EXPECT_EQ(scene_show_owner(m), scene_find_segment("/made/here"));
    EXPECT_EQ(scene_show_open_segment(), kSceneNoKey);
}

TEST_F(SceneSegments, OptimisedShellMergesCloseVerticesAndDropsCollapsedFaces)
{
    // Two triangles sharing an edge, the shared vertices given twice (0.0001
    // apart), and a sliver whose vertices all merge.
    float pts[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 1.0001f, 0, 0, 1, 1, 0, 0, 1.0001f, 0, 5, 5, 0, 5.00005f, 5, 0,
        5, 5.00005f, 0 };
    int faces[] = { 3, 0, 1, 2, 3, 3, 4, 5, 3, 6, 7, 8 };
    int outCount = 0, outLength = 0;
    // The output arrays have the size of the input, 9 points and 12 face entries, since merging
    // can only shrink them.
    float outPts[27];
    int outFaces[12];
    std::vector<int> map(9, -1);
    // Captures nothing, so it converts to a plain function pointer; the vector reaches it through
    // the context argument.
    auto record = [](int oldIndex, int newIndex, void* context) {
        (*static_cast<std::vector<int>*>(context))[static_cast<size_t>(oldIndex)] = newIndex;
    };
    ASSERT_TRUE(scene_compute_optimized_shell(
        9, pts, 12, faces, "tolerance=0.001", &outCount, outPts, &outLength, outFaces, record, &map));
    EXPECT_EQ(outCount, 5);
    // Vertex 3 merges into 1 and vertex 5 into 2, so vertex 4 becomes the fourth kept point,
    // number 3. Vertices 6 to 8 merge into number 4. The second triangle 3 4 5 is thus written as
    // 1 3 2, and the sliver, now 4 4 4, is dropped, though its point stays in the count of 5.
    EXPECT_EQ(map, (std::vector<int> { 0, 1, 2, 1, 3, 2, 4, 4, 4 }));
    EXPECT_EQ(outLength, 8);
    EXPECT_EQ(std::vector<int>(outFaces, outFaces + 8), (std::vector<int> { 3, 0, 1, 2, 3, 1, 3, 2 }));
}

TEST_F(SceneSegments, AMetafileListsTheTreeAndIsWrittenWholeOrNotAtAll)
{
    scene_open_segment("/include library/model0");
    scene_set_color("markers=red");
    scene_set_visibility("text=off");
    scene_insert_marker(1, 2, 3);
    scene_open_segment("points");
    scene_style_segment("?style library/mapfont");
    float line[6] = { 0, 0, 0, 1.5, 2.5, 0 };
    scene_insert_polyline(2, line);
    scene_close_segment();
    scene_close_segment();
    scene_open_segment("?style library/mapfont");
    scene_set_text_font("name = tahoma.ttf, size=9pt");
    scene_close_segment();

    std::string text = scene_metafile_text("/include library/model0", "write,use color names");
    // Attributes come out in a fixed order, not in call order: visibility precedes color although
    // the color was set first. The style is written as a resolved path without its alias.
    EXPECT_EQ(text,
        "; scene metafile 1\n"
        "(segment \"/include library/model0\"\n"
        "  (visibility \"text=off\")\n"
        "  (color \"markers=red\")\n"
        "  (marker 1 2 3)\n"
        "  (segment \"points\"\n"
        "    (style \"/style library/mapfont\")\n"
        "    (polyline 2 (0 0 0) (1.5 2.5 0))\n"
        "  )\n"
        ")\n");
    // Following cross-references adds the style segment itself.
    std::string followed = scene_metafile_text("/include library/model0", "write,follow cross-references");
    // The font options were given with spaces around the first '=' and after the comma; they are
    // written without them.
    EXPECT_NE(
        followed.find("(segment \"/style library/mapfont\"\n  (text_font \"name=tahoma.ttf,size=9pt\")"),
        std::string::npos);

    std::string path = ::testing::TempDir() + "scene_metafile_test.hmf";
    // A file left by an earlier run would make the first write fail, since plain "write" refuses
    // an existing file.
    std::remove(path.c_str());
    EXPECT_TRUE(scene_write_metafile("/include library/model0", path.c_str(), "write"));
    EXPECT_FALSE(scene_write_metafile("/include library/model0", path.c_str(), "write")); // exists
    EXPECT_TRUE(scene_write_metafile("/include library/model0", path.c_str(), "write,overwrite"));
    // Permission to overwrite does not help when the segment is missing; the call still fails.
    EXPECT_FALSE(scene_write_metafile("/no such segment", path.c_str(), "write,overwrite"));
    std::remove(path.c_str());
}

TEST_F(SceneSegments, MakingRoomForItemsChangesNothingThatCanBeSeen)
{
    scene_open_segment("/points");
    const SceneKey before = scene_insert_marker(1.0, 2.0, 3.0);
    // Room for a batch, then for more than the table can ever hold: neither
    // moves an item nor makes any.
    scene_reserve_items(1000);
    // A negative room request is ignored, like the oversized one below.
    scene_reserve_items(-5);
    const SceneKey during = scene_insert_marker(4.0, 5.0, 6.0);
    scene_reserve_items(1 << 30);
    const SceneKey after = scene_insert_marker(7.0, 8.0, 9.0);
    EXPECT_EQ(scene_show_existence("markers"), 3);
    scene_close_segment();
    const SceneKey keys[] = { before, during, after };
    for (int i = 0; i < 3; ++i) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        ASSERT_EQ(scene_show_key_type(keys[i]), "marker") << i;
        scene_show_marker(keys[i], &x, &y, &z);
        // The markers hold x = 1, 4, 7 and z = 3, 6, 9, which is 1 + 3i and 3 + 3i. Such small
        // whole numbers are exact in float, so plain equality is enough.
        EXPECT_EQ(x, 1.0f + 3.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(z, 3.0f + 3.0f * static_cast<float>(i)) << i;
    }
}
