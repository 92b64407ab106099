/*
 * Checks how attributes set on scene segments resolve to the net values seen at the end of a path.
 * The tests build small segment trees with calls that act on whichever segment is open, close it
 * again, and read the result through net(), or by option name for heuristics, user and driver
 * options. The tree and the open segment are state shared by all the calls, so the fixture resets
 * the system before each test and closes whatever is still open after it. Expected values are
 * chosen so that the owner's, the style's and the segment's own setting can be told apart.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kw_scene_attributes_test {

class SceneAttributes : public ::testing::Test {
protected:
    void SetUp() override { scene_reset_system(); }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with nested segments open, so this closes
        // one level at a time until none is left.
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
    }
};

// The path runs from the segment outwards: first the segment, then the key of the include it is
// reached through, then the include around that one. Pass the keys returned by
// scene_include_segment, not those of the included segments, and fill include1 before include2.
SceneNetAttributes net(SceneKey segment, SceneKey include1 = kSceneNoKey, SceneKey include2 = kSceneNoKey)
{
    SceneKey path[3] = { segment, include1, include2 };
    int count = include2 != kSceneNoKey ? 3 : include1 != kSceneNoKey ? 2 : 1;
    SceneNetAttributes out;
    // EXPECT lets the test go on after a failed lookup, so the checks that follow may then fail as
    // well.
    EXPECT_TRUE(scene_show_net_attributes(count, path, &out));
    return out;
}

// The cases below fill this by position, so the order of the fields matters.
struct VisibilityCase {
    const char* options;
    bool faces, edges, lines, markers, text;
};

// Test names show the option text rather than the bytes of the case.
void PrintTo(const VisibilityCase& c, std::ostream* os)
{
    *os << '"' << c.options << '"';
}

class SceneVisibility : public SceneAttributes, public ::testing::WithParamInterface<VisibilityCase> { };

} // namespace kw_scene_attributes_test
using namespace kw_scene_attributes_test;

// Each case is applied on a segment whose owner shows everything.
TEST_P(SceneVisibility, OptionsSetTheKindsTheyName)
{
    const VisibilityCase& c = GetParam();
    SceneKey s = scene_open_segment("/v");
    scene_set_visibility(c.options);
    scene_close_segment();
    SceneNetAttributes n = net(s);
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(n.lines, c.lines);
    EXPECT_EQ(n.markers, c.markers);
    EXPECT_EQ(n.text, c.text);
}

// Options take effect from left to right: "everything=off,geometry=on" ends with all five kinds
// shown, which also means that geometry takes in text. A bare "off" hits every kind, "no markers"
// equals "markers=off", blanks around "=" and after commas don't count, and kinds not named keep
// the inherited "on".
INSTANTIATE_TEST_SUITE_P(Options, SceneVisibility,
    ::testing::Values(VisibilityCase { "faces=on", true, true, true, true, true },
        VisibilityCase { "off", false, false, false, false, false },
        VisibilityCase { "edges=on,markers=off", true, true, true, false, true },
        VisibilityCase { "markers=off, lines=off, text=off", true, true, false, false, false },
        VisibilityCase { "everything=off,geometry=on", true, true, true, true, true },
        VisibilityCase { "everything = off, markers = on", false, false, false, true, false },
        VisibilityCase { "geometry=off, text=on", false, false, false, false, true },
        VisibilityCase { "no markers", true, true, true, false, true }));

TEST_F(SceneAttributes, SegmentsInheritFromOwnersAndOverrideLocally)
{
    scene_open_segment("/a");
    scene_set_visibility("markers=off");
    scene_set_color("lines=red");
    scene_set_marker_symbol("x");
    scene_set_marker_size(0.5);
    // A name without a leading slash opens below the open segment, so this is /a/b and the next
    // one /a/b/c. Each needs its own close.
    SceneKey b = scene_open_segment("b");
    scene_set_color("markers=blue");
    SceneKey c = scene_open_segment("c");
    scene_set_visibility("markers=on");
    scene_set_marker_symbol("()");
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();

    SceneNetAttributes nb = net(b), nc = net(c);
    EXPECT_FALSE(nb.markers);
    EXPECT_TRUE(nc.markers);
    EXPECT_EQ(nb.lineColor[0], 1.0f);
    EXPECT_EQ(nc.lineColor[0], 1.0f);
    // Blue comes from b, the nearest owner that sets a marker colour, while the red lines come
    // from /a, two levels up.
    EXPECT_EQ(nc.markerColor[2], 1.0f);
    EXPECT_EQ(nb.markerSymbol, "x");
    EXPECT_EQ(nc.markerSymbol, "()");
    EXPECT_EQ(nc.markerSize, 0.5);

    // Taking one kind's setting away makes it inherit again.
    scene_open_segment_by_key(c);
    std::string kept;
    EXPECT_TRUE(scene_show_visibility(&kept));
    EXPECT_EQ(kept, "markers=on");
    scene_unset_one_visibility("markers");
    // Markers was the only kind set here, so nothing local remains and the call reports false. The
    // net value falls back to "markers=off" from /a.
    EXPECT_FALSE(scene_show_visibility(&kept));
    scene_close_segment();
    EXPECT_FALSE(net(c).markers);

    // A selectability read back and set again is the same.
    scene_open_segment_by_key(b);
    scene_set_selectability("everything=off, markers=on");
    std::string selectability;
    ASSERT_TRUE(scene_show_selectability(&selectability));
    // Cleared first, so that the checks below rest on the text read back and not on the earlier
    // setting.
    scene_unset_selectability();
    scene_set_selectability(selectability.c_str());
    scene_close_segment();
    EXPECT_TRUE(net(b).selectMarkers);
    EXPECT_FALSE(net(b).selectLines);
}

TEST_F(SceneAttributes, StylesApplyBelowTheSegmentsOwnSettings)
{
    scene_open_segment("?style library/featurecodes/CL");
    scene_set_marker_symbol("[]");
    scene_set_marker_size(1.25);
    scene_set_color("markers=green, lines=green");
    scene_set_text_alignment("**|");
    scene_close_segment();
    scene_open_segment("?style library/deep");
    scene_style_segment("?style library/featurecodes/CL"); // a style that is styled itself
    scene_set_line_weight(3);
    scene_close_segment();

    SceneKey points = scene_open_segment("/model/points");
    scene_set_color("lines=red");
    // This key stands for the link between the segment and the style, not for the style segment.
    // Deleting it later takes away the link only.
    SceneKey style = scene_style_segment("?style library/deep");
    scene_close_segment();
    EXPECT_EQ(scene_show_key_type(style), "style");
    EXPECT_EQ(scene_show_style_segment(style), scene_find_segment("?style library/deep"));

    SceneNetAttributes n = net(points);
    // Symbol, size, marker colour and alignment arrive through two links, points to deep to CL;
    // the line weight comes from deep itself.
    EXPECT_EQ(n.markerSymbol, "[]");
    EXPECT_EQ(n.markerSize, 1.25);
    EXPECT_EQ(n.markerColor[1], 1.0f);
    EXPECT_EQ(n.lineColor[0], 1.0f); // its own setting wins over the style's
    EXPECT_EQ(n.lineColor[1], 0.0f);
    EXPECT_EQ(n.lineWeight, 3.0);
    EXPECT_EQ(n.textAlignment, "**|");

    // A style that styles itself in a loop is applied once and ends.
    scene_open_segment("?style library/featurecodes/CL");
    // Closes the loop: deep already uses CL, and now CL uses deep.
    scene_style_segment("?style library/deep");
    scene_close_segment();
    EXPECT_EQ(net(points).markerSymbol, "[]");

    // Deleting the style removes its effect.
    scene_delete_by_key(style);
    // With the link gone, neither the segment nor its owners set a symbol, so the default "(*)"
    // shows.
    EXPECT_EQ(net(points).markerSymbol, "(*)");
}

TEST_F(SceneAttributes, IncludedSegmentsInheritFromTheIncluderNotTheirOwner)
{
    scene_open_segment("/include library/model");
    SceneKey model = scene_open_segment("points");
    scene_close_segment();
    // The points segment is closed by now, so yellow is set on the library model, its owner.
    scene_set_color("markers=yellow");
    scene_close_segment();
    scene_open_segment("/view/scene");
    scene_set_visibility("markers=off");
    scene_set_color("markers=red");
    SceneKey inc = scene_include_segment("/include library/model");
    scene_close_segment();
    EXPECT_EQ(scene_show_include_segment(inc), scene_find_segment("/include library/model"));

    // Along its owners the model's own settings hold ...
    SceneNetAttributes own = net(model);
    EXPECT_TRUE(own.markers);
    EXPECT_EQ(own.markerColor[2], 0.0f);
    EXPECT_EQ(own.markerColor[1], 1.0f);
    // ... through the include the scene's settings come first, then the model's.
    SceneNetAttributes through = net(model, inc);
    EXPECT_FALSE(through.markers);
    EXPECT_EQ(through.markerColor[0], 1.0f);
    // Red and yellow share a full red channel; only the green one tells them apart.
    EXPECT_EQ(through.markerColor[1], 1.0f); // yellow, set nearer, wins over red
}

TEST_F(SceneAttributes, AnAttributeLockOnColourOverridesTheColoursBelow)
{
    SceneKey model = scene_open_segment("/model");
    SceneKey points = scene_open_segment("points");
    scene_set_color("markers=red, lines=blue");
    scene_close_segment();
    scene_close_segment();
    EXPECT_EQ(net(points).markerColor[0], 1.0f);

    // Dimming: one grey for all the geometry below, whatever it sets.
    scene_open_segment_by_key(model);
    // Without the lock this grey would lose to the red and blue set nearer, on points.
    scene_set_color_by_value("geometry", 0.5, 0.5, 0.5);
    scene_set_rendering_options("attribute lock=color");
    scene_close_segment();
    SceneNetAttributes dim = net(points);
    EXPECT_TRUE(dim.colorLocked);
    EXPECT_EQ(dim.markerColor[0], 0.5f);
    EXPECT_EQ(dim.lineColor[2], 0.5f);

    // Undimming gives the geometry its own colours back.
    scene_open_segment_by_key(model);
    // Both the grey and the lock are taken off the model. The colours on points were never
    // changed, so they show again.
    scene_unset_color();
    scene_unset_one_rendering_option("attribute lock");
    scene_close_segment();
    SceneNetAttributes back = net(points);
    EXPECT_FALSE(back.colorLocked);
    EXPECT_EQ(back.markerColor[0], 1.0f);
    EXPECT_EQ(back.lineColor[2], 1.0f);
}

TEST_F(SceneAttributes, ColoursByNameIndexValueAndTexture)
{
    // Four entries of red, green and blue: black, red, green and (0.25, 0.5, 0.75). Index 3 is the
    // last, so index 250 gives a marker red of 0.25.
    float map[12] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0.75f };
    scene_open_segment("/c");
    // Set on the owner, so the indices used in the child resolve through an inherited map.
    scene_set_color_map_by_value(4, map);
    SceneKey a = scene_open_segment("a");
    scene_set_color_by_index("edges,faces", 3);
    scene_set_color_by_index("markers", 250); // past the end: the last entry
    scene_set_color("text=light grey, windows=(r=0.1 g=0.2 b=0.3)");
    scene_close_segment();
    SceneKey t = scene_open_segment("t");
    scene_set_color("faces=orthophoto1");
    scene_set_color("green");
    // Comes after the plain "green", which colours faces too, so the texture is the last word on
    // faces while lines stay green.
    scene_set_color("faces=texture0");
    scene_close_segment();
    scene_close_segment();

    SceneNetAttributes na = net(a);
    EXPECT_EQ(na.faceColor[1], 0.5f);
    EXPECT_EQ(na.edgeColor[2], 0.75f);
    EXPECT_EQ(na.markerColor[0], 0.25f);
    EXPECT_EQ(na.textColor[0], 0.75f);
    // 0.3 has no exact binary form, hence the tolerant compare; 0.25, 0.5 and 0.75 are exact.
    EXPECT_FLOAT_EQ(na.windowColor[2], 0.3f);
    SceneNetAttributes nt = net(t);
    EXPECT_EQ(nt.faceTexture, "texture0");
    EXPECT_EQ(nt.lineColor[1], 1.0f); // "green" coloured all geometry
}

TEST_F(SceneAttributes, TextFontOptionsAreSetOneByOne)
{
    scene_open_segment("/t");
    scene_set_text_font("name = tahoma.ttf, size=0.012sru, transforms=off");
    SceneKey inner = scene_open_segment("inner");
    // Replaces the size and its unit alone; the font name still comes from /t.
    scene_set_text_font("size=8px");
    scene_close_segment();
    scene_close_segment();
    SceneNetAttributes n = net(inner);
    EXPECT_EQ(n.fontName, "tahoma.ttf");
    EXPECT_EQ(n.fontSize, 8.0);
    EXPECT_EQ(n.fontSizeUnit, "px");
    SceneNetAttributes outer = net(scene_find_segment("/t"));
    // The number and its unit are split: "0.012sru" gives 0.012 and "sru".
    EXPECT_DOUBLE_EQ(outer.fontSize, 0.012);
    EXPECT_EQ(outer.fontSizeUnit, "sru");
}

TEST_F(SceneAttributes, OptionSetsCallbacksAndSelectability)
{
    SceneKey view = scene_open_segment("/view");
    scene_set_heuristics("related selection limit=5");
    // A second call adds to the first: the selection limit of 5 is still there below. "no
    // backplane culls" reads back as "off".
    scene_set_heuristics("no backplane culls, hidden surfaces=on");
    scene_set_selectability("everything=off,geometry=on");
    scene_set_driver_options("selection proximity=0.15");
    SceneKey model = scene_open_segment("model");
    // Switches off one kind and keeps the rest of the owner's "geometry=on", so lines and faces
    // stay selectable.
    scene_set_selectability("markers=off");
    scene_set_user_options("qstin=on");
    scene_set_callback("draw dc marker = ndc_draw_dc_marker");
    SceneKey arrow = scene_open_segment("");
    scene_set_callback("draw dc polyline = arrow_cw");
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();

    std::string value;
    EXPECT_TRUE(scene_show_net_option(model, "heuristics", "related selection limit", &value));
    EXPECT_EQ(value, "5");
    EXPECT_TRUE(scene_show_net_option(model, "heuristics", "backplane culls", &value));
    EXPECT_EQ(value, "off");
    EXPECT_TRUE(scene_show_net_option(model, "user options", "qstin", &value));
    EXPECT_EQ(value, "on");
    // Options pass down to sub-segments, never up to the owner.
    EXPECT_FALSE(scene_show_net_option(view, "user options", "qstin", &value));
    EXPECT_TRUE(scene_show_net_option(arrow, "driver options", "selection proximity", &value));
    EXPECT_EQ(value, "0.15");

    SceneNetAttributes n = net(arrow);
    // Callbacks inherit kind by kind: the polyline one is the arrow's own, the marker one comes
    // from model.
    EXPECT_EQ(n.dcPolylineCallback, "arrow_cw");
    EXPECT_EQ(n.dcMarkerCallback, "ndc_draw_dc_marker");
    EXPECT_FALSE(n.selectMarkers);
    EXPECT_TRUE(n.selectLines);
    EXPECT_TRUE(n.selectFaces);
}

TEST_F(SceneAttributes, SettersWithNothingOpenChangeNothing)
{
    // The reset leaves no segment open, so these calls have nothing to act on. Had any of them
    // reached a shared owner, the new segment would inherit it and show red lines, hidden markers
    // or an "x".
    scene_set_color("red");
    scene_set_visibility("off");
    scene_set_marker_symbol("x");
    scene_set_camera_field(5, 5);
    SceneNetAttributes n = net(scene_create_segment("/any"));
    EXPECT_TRUE(n.markers);
    EXPECT_EQ(n.markerSymbol, "(*)");
    EXPECT_EQ(n.lineColor[0], 0.0f);
}
