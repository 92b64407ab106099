// Figures on the map: one piece of geometry per segment with its key in the
// segment's start node, spline runs as one curve, arrows on request, the
// active-figure highlight, and adding a point that redraws only what it
// changes; and a rendered map of straight, arc and spline figures
// (figure_map.png beside the test program).
#include "FigureFixture.h"

#include "mapview/tests/MapTestSupport.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"

namespace kw_figure_drawing_test {

// Draws figures into a real map scene and checks them by asking the scene about the keys that the
// figure nodes hold. The base fixture first creates the application, the point database and the
// figures database; the map is then opened on that application, the display built, the project
// opened and two codes given a line style. Tests add points one by one and look up a node's key to
// learn the geometry's type, owner, point count or status. Comparing keys from before and after an
// edit shows what was redrawn, because geometry that is left alone keeps its key.
class FigureMap : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        map.Open(app.get());
        theLandXmlDocument.BuildDisplay(false);
        OpenProject();
        Style(curb, 1);
        Style(fence, 5);
    }

    // The code's style segment, as the automap library makes it.
    static void Style(fcf_feature_rec* code, int lineColour)
    {
        // The path is built from the code's name, so the code must already be named. The opened
        // segment's key is stored in the code record, and the colour and weight below apply to it
        // only while it is open.
        const std::string path = std::string("?style library/featurecodes/") + code->name;
        code->style_key = scene_open_segment(path.c_str());
        scene_set_color_by_index("edges,lines,faces", lineColour);
        scene_set_line_weight(2);
        scene_close_segment();
    }
    void TearDown() override
    {
        // The map goes first because it was opened on the application object, which the base
        // tear-down destroys.
        map.Close(app.get());
        FigureFixture::TearDown();
    }

    // Keys in node order, so index i belongs to the segment that starts at node i + 1. A node that
    // starts no geometry, such as an arc's centre or the last node, gives 0.
    static std::vector<int32_t> Keys(const FigureRecord* figure)
    {
        std::vector<int32_t> keys;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            keys.push_back(node->map_key);
        return keys;
    }

    // Points the camera straight down at a map position with north up. East and north are project
    // coordinates and must be turned into the model's local ones first. The field height follows
    // the window's proportions: width times kHeight / kWidth keeps the scale equal in both
    // directions.
    void Look(double east, double north, double width)
    {
        ASSERT_NE(scene_open_segment_by_key(map.view->GetSceneKey()), kSceneNoKey);
        const double x = map.model->ToLocalX(east), y = map.model->ToLocalY(north);
        scene_set_camera_target(x, y, 0);
        scene_set_camera_position(x, y, 1000);
        scene_set_camera_up_vector(0, 1, 0);
        scene_set_camera_field(width, width * MapHarness::kHeight / MapHarness::kWidth);
        scene_close_segment();
    }

    MapHarness map;
};

} // namespace kw_figure_drawing_test
using namespace kw_figure_drawing_test;

TEST_F(FigureMap, EachSegmentIsOneGeometryKeptInItsStartNode)
{
    // Six nodes make three pieces: a line from 1 to 2, an arc from 2 to 4 about centre 3 with
    // radius 10, and an arc from 4 to 6 through 5. Keys are therefore expected at indexes 0, 1 and
    // 3 only.
    FigureRecord* figure = Build({ { Point("1", 1000, 2000, 10), LineCommandStraight },
                                     { Point("2", 1010, 2000, 10), LineCommandStraight },
                                     { Point("3", 1020, 2000, 10), LineCommandArcByCentre },
                                     { Point("4", 1030, 2000, 10), LineCommandStraight },
                                     { Point("5", 1030, 2020, 10), LineCommandArcThroughPoint },
                                     { Point("6", 1010, 2030, 10), LineCommandStraight } },
        curb);
    ASSERT_NE(figure, nullptr);
    const std::vector<int32_t> keys = Keys(figure);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(scene_show_key_type(keys[0]), "polyline");
    EXPECT_EQ(scene_show_key_type(keys[1]), "circular arc");
    EXPECT_EQ(keys[2], 0); // the centre starts nothing
    EXPECT_EQ(scene_show_key_type(keys[3]), "circular arc");
    EXPECT_EQ(keys[4], 0);
    EXPECT_EQ(keys[5], 0);
    // The reverse lookup: the key of the first arc must lead to point 2, where the arc starts, and
    // not to its centre or end.
    EXPECT_EQ(figures->FindNodeByKey(keys[1]), figure->first_node->next);
    // Drawn in the code's display segment, which leads a pick back to the
    // point collection.
    CCgPoints* collection = points->GetCollection();
    intptr_t holder = 0;
    ASSERT_TRUE(scene_show_user_index_by_key(scene_show_owner(keys[0]), 0, &holder));
    EXPECT_EQ(reinterpret_cast<CCgPoints*>(holder), collection);
}

TEST_F(FigureMap, SplineRunIsOneCurveSharedByItsNodes)
{
    // The run covers points 1 to 4: point 1 starts it although its own command is straight,
    // because point 2 arrives by spline. Nodes 1 to 3 share the curve's key, and node 4 starts the
    // line to 5.
    FigureRecord* figure = Build({ { Point("1", 1000, 2000, 0), LineCommandStraight },
        { Point("2", 1010, 2005, 0), LineCommandSpline }, { Point("3", 1020, 2000, 0), LineCommandSpline },
        { Point("4", 1030, 2005, 0), LineCommandSpline },
        { Point("5", 1040, 2005, 0), LineCommandStraight } });
    const std::vector<int32_t> keys = Keys(figure);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[1], keys[2]);
    EXPECT_NE(keys[3], keys[0]); // the straight segment after the run
    int count = 0;
    // Passing no buffer asks for the point count alone. The run has just four nodes, so a count
    // above 10 shows that a smoothed curve was drawn and not a line from node to node.
    ASSERT_TRUE(scene_show_polyline(keys[0], &count, nullptr));
    EXPECT_GT(count, 10);
}

TEST_F(FigureMap, TwoNodeSplineIsAStraightLine)
{
    FigureRecord* figure = Build({ { Point("1", 1000, 2000, 0), LineCommandStraight },
        { Point("2", 1010, 2005, 0), LineCommandSpline } });
    int count = 0;
    ASSERT_TRUE(scene_show_polyline(figure->first_node->map_key, &count, nullptr));
    EXPECT_EQ(count, 2);
}

TEST_F(FigureMap, AddingAPointRedrawsOnlyTheSegmentItEnds)
{
    std::vector<std::pair<cogo_point_rec, int>> steps;
    for (int i = 1; i <= 20; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", i);
        steps.push_back({ Point(id, 1000 + i * 5.0, 2000 + (i % 3), 0), LineCommandStraight });
    }
    FigureRecord* figure = Build(steps);
    const std::vector<int32_t> before = Keys(figure);
    cogo_point_rec next = Point("21", 1110, 2004, 0);
    figures->AddPointToFigure(&next, LineCommandStraight, nullptr, figure, 0, 0);
    const std::vector<int32_t> after = Keys(figure);
    // Twenty points make 19 segments, at indexes 0 to 18. Index 19 is left out because point 20
    // was the last node and started nothing until point 21 arrived.
    for (size_t i = 0; i + 1 < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "segment " << i << " was drawn again";
    EXPECT_NE(after[19], 0);
    EXPECT_EQ(scene_show_key_status(after[19]), "global");
}

TEST_F(FigureMap, EndingASplineRunRedrawsTheRunAndDrawsTheNewSegment)
{
    // Before the edit, index 0 is the line from 1 to 2, and indexes 1 and 2 share the spline
    // through 2, 3 and 4. The straight command for point 5 ends that run at node 4, which then
    // starts the new line at index 3.
    FigureRecord* figure = Build({ { Point("1", 1000, 2000, 0), LineCommandStraight },
        { Point("2", 1010, 2000, 0), LineCommandStraight }, { Point("3", 1020, 2005, 0), LineCommandSpline },
        { Point("4", 1030, 2000, 0), LineCommandSpline } });
    const std::vector<int32_t> before = Keys(figure);
    cogo_point_rec next = Point("5", 1040, 2000, 0);
    figures->AddPointToFigure(&next, LineCommandStraight, nullptr, figure, 0, 0);
    const std::vector<int32_t> after = Keys(figure);
    EXPECT_EQ(after[0], before[0]); // the straight segment before the run stays
    EXPECT_NE(after[1], before[1]);
    // The replaced curve must be gone from the scene, or the old and new curves would both be
    // displayed.
    EXPECT_EQ(scene_show_key_status(before[1]), "invalid");
    EXPECT_EQ(after[1], after[2]);
    EXPECT_EQ(scene_show_key_type(after[3]), "polyline");
}

TEST_F(FigureMap, ArrowOnTheLastSegmentFollowsItsTurn)
{
    struct Case {
        int lastCommand;
        double endNorth;
        const char* callback;
    } cases[] = { { LineCommandStraight, 2000, "arrow_line" },
        { LineCommandArcThroughPoint, 2000, "arrow_cw" }, { LineCommandArcThroughPoint, 2000, "arrow_ccw" } };
    int n = 0;
    for (const Case& c : cases) {
        // Both arcs run east from 1000 to 1010 at north 2000. Passing through north 2005 makes the
        // turn clockwise, and through 1995 counter-clockwise.
        const double side = std::string(c.callback) == "arrow_ccw" ? -5.0 : 5.0;
        char a[16], b[16], m[16];
        std::snprintf(a, sizeof a, "a%d", n);
        std::snprintf(m, sizeof m, "m%d", n);
        // The counter moves on only after all three names are made, so they share one number.
        // Fresh names matter because Point() moves an existing point when its ID is used again,
        // which would alter an earlier case's figure.
        std::snprintf(b, sizeof b, "b%d", n++);
        std::vector<std::pair<cogo_point_rec, int>> steps
            = { { Point(a, 1000, 2000, 0), LineCommandStraight } };
        if (c.lastCommand == LineCommandArcThroughPoint)
            steps.push_back({ Point(m, 1005, 2000 + side, 0), LineCommandArcThroughPoint });
        steps.push_back({ Point(b, 1010, c.endNorth, 0), LineCommandStraight });
        FigureRecord* figure = Build(steps);
        const SceneKey sketch = map.model->ResetSketch("arrows");
        // Build() has already added the figure to the database; this draws it again into the
        // sketch segment, with the last argument asking for the arrow.
        figures->DrawFigure(figure, sketch, true);
        ASSERT_NE(scene_open_segment_by_key(sketch), kSceneNoKey);
        std::string type;
        SceneKey sub = kSceneNoKey;
        scene_begin_contents_search(".", "segments");
        ASSERT_TRUE(scene_find_contents(&type, &sub));
        scene_end_contents_search();
        scene_close_segment();
        // The arrow is a polyline callback set as an attribute, not separate geometry, so it is
        // read from the net attributes of the first segment found in the sketch.
        SceneNetAttributes net;
        ASSERT_TRUE(scene_show_net_attributes(1, &sub, &net));
        EXPECT_EQ(net.dcPolylineCallback, c.callback);
    }
}

TEST_F(FigureMap, HighlightMarksTheNodesAndClearsAgain)
{
    FigureRecord* figure = Build({ { Point("1", 1000, 2000, 0), LineCommandStraight },
        { Point("2", 1010, 2000, 0), LineCommandStraight },
        { Point("3", 1020, 2005, 0), LineCommandSpline } });
    figures->HighlightActiveFigure(figure->first_node);
    ASSERT_NE(scene_open_segment_by_key(map.view->GetSceneKey()), kSceneNoKey);
    // These paths are relative to the open view segment, so they are resolved before it is closed.
    // The keys are used again after the highlight is cleared, which checks that the contents go
    // while the containers stay.
    const SceneKey straight = scene_find_segment("workarea/markers/11");
    const SceneKey spline = scene_find_segment("workarea/markers/13");
    const SceneKey active = scene_find_segment("workarea/activefig");
    scene_close_segment();
    // Counts what a segment holds that matches the filter. The search uses the segment's name from
    // its key, so it does not need the view segment to be open.
    auto count = [](SceneKey segment, const char* filter) {
        std::string type;
        SceneKey key;
        int n = 0;
        scene_begin_contents_search(scene_show_segment_name(segment).c_str(), filter);
        while (scene_find_contents(&type, &key))
            ++n;
        scene_end_contents_search();
        return n;
    };
    EXPECT_EQ(count(straight, "images"), 0); // the images sit in the bitmap's segment
    EXPECT_EQ(count(straight, "segments"), 1);
    EXPECT_EQ(count(spline, "segments"), 1);
    EXPECT_EQ(count(active, "segments"), 2);
    figures->HighlightActiveFigure(nullptr);
    EXPECT_EQ(count(straight, "segments"), 0);
    EXPECT_EQ(count(active, "segments"), 0);
}

TEST_F(FigureMap, RendersFiguresInTheirCodeStyles)
{
    // A kerb with a straight run, an arc by centre and a three-point arc.
    Build({ { Point("101", 612000, 5410000, 50), LineCommandStraight },
              { Point("102", 612030, 5410000, 50), LineCommandStraight },
              { Point("103", 612030, 5410015, 50), LineCommandArcByCentre },
              { Point("104", 612045, 5410015, 50), LineCommandStraight },
              { Point("105", 612045, 5410045, 50), LineCommandStraight },
              { Point("106", 612030, 5410058, 50), LineCommandArcThroughPoint },
              { Point("107", 612012, 5410050, 50), LineCommandStraight } },
        curb);
    // A fence along a smooth spline.
    std::vector<std::pair<cogo_point_rec, int>> steps;
    // East runs from 611995 to 612051 in steps of 8, while north alternates between 5410019 and
    // 5410031, giving the spline a regular wave.
    for (int i = 0; i < 8; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", 201 + i);
        steps.push_back({ Point(id, 611995 + i * 8.0, 5410025 + ((i % 2) ? 6.0 : -6.0), 50),
            i == 0 ? LineCommandStraight : LineCommandSpline });
    }
    FigureRecord* spline = Build(steps, fence);
    figures->HighlightActiveFigure(spline->first_node->next);
    // A width of 75 about 612022 shows east 611984.5 to 612059.5, which takes in both figures from
    // side to side.
    Look(612022, 5410025, 75);
    map.view->Update(1);
    // The update comes first so that the picture includes the figures, the highlight and the new
    // camera; the check is that the image could be written.
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("figure_map.png").c_str()));
}
