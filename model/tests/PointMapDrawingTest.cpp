// Points on the map: markers in their feature code's style from the automap
// library, picking a marker back to its point, the labels and their density
// rule; and a rendered map of a few hundred coded points for a person to
// look at (point_map.png beside the test program).
#include "mapview/tests/MapTestSupport.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_values.h"
#include "model/CAutomapLibrary.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace kw_point_map_drawing_test {

// One automap line: code, summary, then the style columns (15 line colour,
// 21 symbol index, 22 size, 23 point colour) in a line of 32 columns.
std::string automapLine(const char* code, int symbol, double size, int colour)
{
    std::vector<std::string> columns(32);
    columns[0] = code;
    columns[1] = code;
    columns[14] = std::to_string(colour);
    columns[20] = std::to_string(symbol);
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", size);
    columns[21] = text;
    columns[22] = std::to_string(colour);
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i)
        line += (i ? "," : "") + columns[i];
    return line;
}

class PointMap : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        previousBox = SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDOK; });
        char pattern[] = "/tmp/kw-pointmap-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        const std::string path = folder + "/codes.csv";
        std::ofstream(path, std::ios::binary) << "Code,Summary\r\n"
                                              << automapLine("TREE", 4, 1.0, 3) << "\r\n"
                                              << automapLine("FENCE", 1, 0.6, 1) << "\r\n"
                                              << automapLine("MH", 10, 1.2, 5) << "\r\n"
                                              << automapLine("No Desc", 3, 0.5, 0) << "\r\n";
        ASSERT_EQ(library.Load(path.c_str()), 4);
        theLandXmlDocument.BuildDisplay(false);
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        points->CreateDisplay("JOB");
        points->SetDisplayed();
        points->SetVisible();
        theLandXmlDocument.SetProjectPoints(points.get());
        // Project points: each gets its handle from the point database.
        database.AttachCollection(points.get());
    }
    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        database.AttachCollection(nullptr);
        points.reset();
        library.Clear();
        cogo_fcf_free();
        SetMessageBoxHandler(previousBox);
        std::string command = "rm -rf '" + folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
        MapTest::TearDown();
    }

    CCgPoint* add(const char* id, double east, double north, double elevation, const char* code)
    {
        auto* point = new CCgPoint(points.get());
        point->SetName(id);
        point->SetX(east);
        point->SetY(north);
        if (elevation != cogo_no_value)
            point->SetZ(elevation);
        if (code != nullptr)
            point->SetCode(code);
        points->AddToMap(point);
        point->DrawStyled();
        return point;
    }

    // The camera of the map on a world box (the model's local frame).
    void look(double east, double north, double width)
    {
        ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
        const double x = model->ToLocalX(east), y = model->ToLocalY(north);
        scene_set_camera_target(x, y, 0);
        scene_set_camera_position(x, y, 1000);
        scene_set_camera_up_vector(0, 1, 0);
        scene_set_camera_field(width, width * height / this->width);
        scene_close_segment();
    }

    // Pixels of the window that are not the white background.
    int inkedPixels()
    {
        UiPumpUntilIdle();
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (UiRenderedPixel(window, x, y) != RGB(255, 255, 255))
                    ++count;
        return count;
    }

    SceneNetAttributes styleOf(const CCgPoint* point)
    {
        SceneKey owner = scene_show_owner(point->GetSegmentKey());
        SceneNetAttributes net;
        scene_show_net_attributes(1, &owner, &net);
        return net;
    }

    MessageBoxHandler previousBox;
    std::string folder;
    CAutomapLibrary library;
    CPointDatabase database;
    std::unique_ptr<CCgPoints> points;
};

} // namespace kw_point_map_drawing_test
using namespace kw_point_map_drawing_test;

TEST_F(PointMap, PointsTakeTheSymbolSizeAndColourOfTheirCode)
{
    const CCgPoint* tree = add("1", 700000, 4500000, 10, "TREE");
    const CCgPoint* fence = add("2", 700010, 4500000, 10, "FENCE");
    const CCgPoint* other = add("3", 700020, 4500000, cogo_no_value, "GATE");
    const CCgPoint* none = add("4", 700030, 4500000, 10, nullptr);
    ASSERT_EQ(scene_show_key_type(tree->GetSegmentKey()), "marker");
    SceneNetAttributes t = styleOf(tree);
    EXPECT_EQ(t.markerSymbol, "()");
    EXPECT_DOUBLE_EQ(t.markerSize, 1.0);
    EXPECT_FLOAT_EQ(t.markerColor[1], 1.0f);
    EXPECT_FLOAT_EQ(t.markerColor[0], 0.0f);
    EXPECT_EQ(styleOf(fence).markerSymbol, "X");
    // Codes the library does not hold share the "No Desc" segment with
    // points without a code.
    // (A point without elevation sits one segment lower: it shows in plan
    // only.)
    EXPECT_EQ(scene_show_owner(scene_show_owner(other->GetSegmentKey())), scene_show_owner(none->GetSegmentKey()));
    EXPECT_EQ(styleOf(other).markerSymbol, ".");
    // Markers sit in the model's local frame (millimetres kept).
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(scene_show_marker(fence->GetSegmentKey(), &x, &y, &z));
    EXPECT_FLOAT_EQ(x, 10.0f);
}

TEST_F(PointMap, StyleSegmentsAreKeptPerParent)
{
    // The figures ask for a code's style segment under their own segment;
    // the points' segment of the same code must not be handed out there.
    const SceneKey figures = scene_open_segment("/include library/kw figures of a test");
    scene_close_segment();
    fcf_feature_rec* tree = cogo_fcf_find("TREE");
    const SceneKey mine = points->GetStyleSegment("TREE", tree);
    const SceneKey theirs = points->GetStyleSegment("TREE", tree, figures);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(scene_show_owner(theirs), figures);
    EXPECT_EQ(scene_show_owner(mine), points->GetSegmentKey());
    EXPECT_EQ(points->GetStyleSegment("TREE", tree), mine);
    scene_delete_by_key(figures);
}

TEST_F(PointMap, RedrawingAPointReplacesItsMarker)
{
    CCgPoint* point = add("1", 1000, 2000, 5, "MH");
    const SceneKey first = point->GetSegmentKey();
    point->SetX(1005);
    point->DrawStyled();
    EXPECT_EQ(scene_show_key_status(first), "invalid");
    EXPECT_NE(point->GetSegmentKey(), first);
}

TEST_F(PointMap, PickedMarkerLeadsBackToItsPoint)
{
    CCgPoint* a = add("A1", 1000, 2000, 5, "TREE");
    add("A2", 1001, 2000, 5, "TREE");
    EXPECT_EQ(points->FindPointBySegment(a->GetSegmentKey()), a);
    EXPECT_EQ(view->PickElementByKey(a->GetSegmentKey()), a);
}

TEST_F(PointMap, DeletedPointTakesItsMarkerWithIt)
{
    CCgPoint* point = add("1", 1000, 2000, 5, "TREE");
    const SceneKey marker = point->GetSegmentKey();
    points->GetPointMap().RemoveKey("1");
    delete point;
    EXPECT_EQ(scene_show_key_status(marker), "invalid");
}

TEST_F(PointMap, AutomapColourOfTheBackgroundIsDrawnInTheForeground)
{
    CAutomapEntry* entry = library.FindEntry("MH");
    ASSERT_NE(entry, nullptr);
    library.EditPointColour(entry, 255);
    EXPECT_EQ(entry->GetFeatureRecord()->symbol_color, 255);
    const CCgPoint* point = add("1", 1000, 2000, 5, "MH");
    EXPECT_FLOAT_EQ(styleOf(point).markerColor[0], 0.0f);
    EXPECT_FLOAT_EQ(styleOf(point).markerColor[2], 0.0f);
}

namespace kw_point_map_drawing_test {

// Labels only: the markers of the collection are hidden, so that every inked
// pixel is label text.
class PointLabels : public PointMap {
protected:
    void SetUp() override
    {
        PointMap::SetUp();
        ASSERT_NE(scene_open_segment_by_key(points->GetSegmentKey()), kSceneNoKey);
        scene_set_visibility("markers=off");
        scene_close_segment();
        // ... and so are the overlay's north arrow and scale bar.
        ASSERT_NE(scene_open_segment_by_key(view->GetHudKey()), kSceneNoKey);
        scene_set_visibility("off");
        scene_close_segment();
        app->SetPointLabelOptions(1, 0, 0, 1);
    }
    // count points on a grid well inside a 100 m wide view.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", i + 1);
            add(id, 1000 + (i % 25) * 3.0, 2000 + (i / 25) * 2.0, 10, "TREE");
        }
        look(1036, 2015, 100);
    }
};

} // namespace kw_point_map_drawing_test
using namespace kw_point_map_drawing_test;

TEST_F(PointLabels, DensityRuleDropsEveryLabelWhenTooCrowded)
{
    struct Case {
        int points;
        bool labels;
    } cases[] = { { 384, true }, { 385, false } };
    for (const Case& c : cases) {
        points->GetPointMap().DeleteAll();
        fill(c.points);
        view->Update(1);
        EXPECT_EQ(inkedPixels() > 0, c.labels) << c.points << " points in 320 x 240 pixels";
    }
}

TEST_F(PointLabels, LabelsWithoutTheDensityRuleAndNoneWithoutShowOptions)
{
    fill(385);
    app->SetPointLabelOptions(1, 0, 0, 0);
    view->Update(1);
    EXPECT_GT(inkedPixels(), 0);
    app->SetPointLabelOptions(0, 0, 0, 1);
    view->Update(1);
    EXPECT_EQ(inkedPixels(), 0);
}

TEST_F(PointLabels, PointsOutsideTheViewAreNotCounted)
{
    fill(300);
    for (int i = 0; i < 200; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "far%d", i);
        add(id, 5000 + i, 9000, 10, "TREE");
    }
    look(1036, 2015, 100);
    view->Update(1);
    EXPECT_GT(inkedPixels(), 0);
}

TEST_F(PointMap, RendersAMapOfCodedPointsWithLabels)
{
    app->SetPointLabelOptions(1, 1, 1, 1);
    const char* codes[] = { "TREE", "FENCE", "MH", "GATE" };
    int n = 0;
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 25; ++col) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", ++n);
            const double east = 612000 + col * 4.0 + (row % 2) * 1.5;
            const double north = 5410000 + row * 4.0 + std::sin(col * 0.7) * 1.2;
            add(id, east, north, 100 + row * 0.25 + col * 0.1, codes[(row * 7 + col * 3) % 4]);
        }
    // All 500 in view: too crowded for labels.
    look(612050, 5410038, 120);
    view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(window, outputPath("point_map_dense.png").c_str()));
    // Zoomed in far enough that the labels show.
    look(612012, 5410008, 28);
    view->Update(1);
    EXPECT_GT(inkedPixels(), 0);
    EXPECT_TRUE(UiRenderWindowToPng(window, outputPath("point_map.png").c_str()));
}
