// Loading DXF drawings into the map: layers as elements with their own
// segments, the LAYER table's states, positions kept in double precision,
// and failed loads that leave the other layers standing. A picture of a
// loaded drawing is rendered for a look.

#include "exchange/CDxfFile.h"
#include "mapview/dp_geometry.h"
#include "mapview/tests/MapTestSupport.h"
#include "model/CLandXmlDocument.h"
#include "surfaces/CDxfLayers.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace kw_dxf_file_test {

// Ends in a slash so that file names can be appended directly.
const std::string kDxfFileData = std::string(KW_TESTDATA) + "/dxf/";

// Tests load drawings into the document's layer collection and judge the result from the scene
// itself: Layer finds a layer and Contents lists the items drawn in it, whose keys then lead to
// coordinates, texts or figures.
class DxfFileTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        theLandXmlDocument.BuildDisplay(false);
        // Borrowed from the global document, which outlives each test; TearDown therefore empties
        // the collection and does not delete it.
        layers = theLandXmlDocument.GetDxfLayers();
    }
    void TearDown() override
    {
        // Done before the map is torn down, while the layers' segments can still be removed from
        // the scene.
        layers->RemoveAllLayers();
        MapTest::TearDown();
    }

    // The file is part of the lookup because two drawings can have layers of the same name; null
    // when there is no match.
    CDxfAttach* Layer(const char* name, const std::string& file) { return layers->FindLayer(name, file.c_str()); }

    // The kinds of the items in a layer's segment and its colour
    // sub-segments.
    std::vector<std::string> Contents(CDxfAttach* layer, std::vector<SceneKey>* keys = nullptr)
    {
        std::vector<std::string> kinds;
        // When given, `keys` grows in step with `kinds`, so keys[i] is the item of kinds[i]. It is
        // appended to and not cleared, so a vector used twice must be emptied in between.
        Collect(layer->GetSegmentKey(), kinds, keys);
        return kinds;
    }
    static void Collect(SceneKey segment, std::vector<std::string>& kinds, std::vector<SceneKey>* keys)
    {
        // A segment that cannot be opened adds nothing, and there is then nothing to close.
        if (scene_open_segment_by_key(segment) == kSceneNoKey)
            return;
        // Subsegments are only noted during the search and visited after it has ended and the
        // segment is closed, because each visit opens a segment and starts a search of its own.
        std::vector<SceneKey> children;
        scene_begin_contents_search(".", "everything");
        std::string type;
        SceneKey key;
        while (scene_find_contents(&type, &key)) {
            if (type == "segment") {
                children.push_back(key);
                continue;
            }
            kinds.push_back(type);
            if (keys)
                keys->push_back(key);
        }
        scene_end_contents_search();
        scene_close_segment();
        for (SceneKey child : children)
            Collect(child, kinds, keys);
    }

    CDxfLayers* layers = nullptr;
};

TEST_F(DxfFileTest, ADrawingBecomesLayersWithTheirStatesAndGeometry)
{
    const std::string path = kDxfFileData + "site_r12.dxf";
    CString error;
    // Load returns 1 on success and 0 on failure, with the reason in `error`.
    ASSERT_EQ(layers->GetDxfFile().Load(model, path.c_str(), &error), 1) << error.c_str();
    // An entity that cannot be drawn is counted here and does not make the load fail.
    EXPECT_EQ(layers->GetDxfFile().GetSkippedSummary(), "Entities not drawn: 1 INSERT.");
    for (const char* name : {"0", "BOUNDARY", "OFFLAYER", "FROZEN", "WHITE", "TREES"})
        ASSERT_NE(Layer(name, path), nullptr) << name;
    // A negative colour hides a layer; flags 1 alone do not freeze it.
    EXPECT_FALSE(Layer("OFFLAYER", path)->IsVisible());
    EXPECT_TRUE(Layer("FROZEN", path)->IsVisible());
    EXPECT_TRUE(Layer("BOUNDARY", path)->IsVisible());
    // The insert's layer exists and holds nothing.
    EXPECT_TRUE(Contents(Layer("TREES", path)).empty());

    // The POINT keeps its position in double precision, the origin added
    // back.
    std::vector<SceneKey> keys;
    const std::vector<std::string> kinds = Contents(Layer("BOUNDARY", path), &keys);
    // Makes the test fail if the loop meets no marker and so checks no position.
    bool marker = false;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == "marker") {
            double x = 0, y = 0, z = 0;
            // Gives the position relative to the model's origin, hence the origin added in each
            // check.
            dp_get_arrays(keys[i], &x, &y, &z);
            EXPECT_DOUBLE_EQ(x + model->GetOriginX(), 1000.25);
            EXPECT_DOUBLE_EQ(y + model->GetOriginY(), 2000.5);
            EXPECT_DOUBLE_EQ(z + model->GetOriginZ(), 10.125);
            marker = true;
        }
    EXPECT_TRUE(marker);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "circular arc"), 1);  // the bulge
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "polyline"), 3);      // line, run, 3D polyline
    const std::vector<std::string> white = Contents(Layer("WHITE", path));
    EXPECT_EQ(std::count(white.begin(), white.end(), "text"), 1);
    EXPECT_EQ(std::count(white.begin(), white.end(), "circular arc"), 1);

    // A look at it.
    view->ZoomToEntity(layers->GetSegmentKey());
    view->Update(1);
    // Checks only that the picture could be written; its content is left to the eye.
    ASSERT_TRUE(UiRenderWindowToPng(window, outputPath("dxf_site_r12.png").c_str()));
}

TEST_F(DxfFileTest, AFailedLoadTakesAwayOnlyItsOwnLayers)
{
    const std::string good = kDxfFileData + "site_r12.dxf";
    CString error;
    ASSERT_EQ(layers->GetDxfFile().Load(model, good.c_str(), &error), 1);
    // Both failed loads below must leave exactly this many layers.
    const std::size_t before = layers->GetLayers().size();

    // The same drawing cut in the middle of an entity.
    std::string text;
    {
        std::ifstream in(good, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = TestOutputPath("cut_site.dxf");
    // Keeps the 10 letters of "AcDbCircle" and 10 characters more, so the file stops inside the
    // circle. The unnamed stream closes at the end of the statement, so the data is on disk before
    // Load reads it.
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.find("AcDbCircle") + 20);
    EXPECT_EQ(layers->GetDxfFile().Load(model, cut.c_str(), &error), 0);
    EXPECT_STREQ(error.c_str(), "The DXF file has an invalid structure.");
    EXPECT_EQ(layers->GetLayers().size(), before);
    // BOUNDARY is looked up under both paths: gone for the cut file, still there and still filled
    // for the good one.
    EXPECT_EQ(Layer("BOUNDARY", cut), nullptr);
    EXPECT_NE(Layer("BOUNDARY", good), nullptr);
    EXPECT_FALSE(Contents(Layer("BOUNDARY", good)).empty());

    EXPECT_EQ(layers->GetDxfFile().Load(model, (kDxfFileData + "missing.dxf").c_str(), &error), 0);
    EXPECT_STREQ(error.c_str(), "Failed to open DXF file.");
    EXPECT_EQ(layers->GetLayers().size(), before);
}

// A drawing that begins with a text: the text fixes the local origin like
// any entity, so it and what follows are drawn by their offsets from it;
// an entity with a coordinate that is no number never becomes the origin.
TEST_F(DxfFileTest, ALeadingTextAndBadCoordinatesKeepTheDrawingInItsFrame)
{
    const std::string path = TestOutputPath("leading_text.dxf");
    // Pairs of a group code and its value: 8 is the layer, 10, 20 and 30 are x, y and z. The first
    // POINT has "nan" as its x, so the TEXT is the first entity that can set the origin.
    std::ofstream(path, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n"
                                             "0\nPOINT\n8\nP\n10\nnan\n20\n1\n"
                                             "0\nTEXT\n8\nT\n10\n512345.5\n20\n6123456.25\n30\n12\n1\nLABEL\n"
                                             "0\nPOINT\n8\nP\n10\n512346.5\n20\n6123458.25\n30\n13\n"
                                             "0\nENDSEC\n0\nEOF\n";
    // Clears an origin set earlier, so that this drawing has to fix it.
    model->Reset();
    CString error;
    ASSERT_EQ(layers->GetDxfFile().Load(model, path.c_str(), &error), 1) << error.c_str();
    EXPECT_EQ(layers->GetDxfFile().GetSkippedSummary(), "Entities not drawn: 1 POINT (bad coordinate).");
    ASSERT_EQ(model->IsOriginSet(), 1);
    EXPECT_DOUBLE_EQ(model->GetOriginX(), 512345.5);
    EXPECT_DOUBLE_EQ(model->GetOriginY(), 6123456.25);
    std::vector<SceneKey> keys;
    ASSERT_EQ(Contents(Layer("T", path), &keys), std::vector<std::string>{"text"});
    float x = -1, y = -1, z = -1;
    std::string text;
    ASSERT_TRUE(scene_show_text(keys[0], &x, &y, &z, &text));
    EXPECT_EQ(text, "LABEL");
    // The text is itself the origin, so its offset is zero on each axis, its elevation of 12
    // included.
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(z, 0.0f);
    keys.clear();
    // One marker and not two, as the point with the bad coordinate was left out.
    ASSERT_EQ(Contents(Layer("P", path), &keys), std::vector<std::string>{"marker"});
    float mx = 0, my = 0, mz = 0;
    ASSERT_TRUE(scene_show_marker(keys[0], &mx, &my, &mz));
    // 512346.5 - 512345.5 = 1, 6123458.25 - 6123456.25 = 2 and 13 - 12 = 1. Offsets this small are
    // exact in a float, whereas near 6 million floats are 0.5 apart and could not hold the .25.
    EXPECT_FLOAT_EQ(mx, 1.0f);
    EXPECT_FLOAT_EQ(my, 2.0f);
    EXPECT_FLOAT_EQ(mz, 1.0f);
}

TEST_F(DxfFileTest, TheColourRuleFollowsTheDisplay)
{
    app->SetWhiteBackground(1);
    app->SetMonochrome(0);
    // Read after the background is set, so that it is the foreground belonging to that background.
    const int foreground = app->GetForegroundColor();
    struct Case { int index; int expected; };
    // Indices 7 and 255 become the foreground colour, while 1 and 3 stay as they are; in
    // monochrome, 3 becomes the foreground as well.
    for (const Case& c : {Case{7, foreground}, Case{255, foreground}, Case{1, 1}, Case{3, 3}})
        EXPECT_EQ(CDxfFile::MapColour(c.index), c.expected) << c.index;
    app->SetMonochrome(1);
    EXPECT_EQ(CDxfFile::MapColour(3), foreground);
    app->SetMonochrome(0);
}

} // namespace kw_dxf_file_test
using namespace kw_dxf_file_test;

#include "model/CCgPoint.h"
#include "records/CFigureDatabase.h"

namespace kw_dxf_file_test {

TEST_F(DxfFileTest, APickedPolylineOrArcBecomesATemporaryFigureInWorldCoordinates)
{
    const std::string path = kDxfFileData + "site_r12.dxf";
    CString error;
    ASSERT_EQ(layers->GetDxfFile().Load(model, path.c_str(), &error), 1);
    CDxfAttach* boundary = Layer("BOUNDARY", path);
    std::vector<SceneKey> keys;
    const std::vector<std::string> kinds = Contents(boundary, &keys);
    FigureRecord* polyline = nullptr;
    // The layer has three polylines, so each is converted until one has three nodes and starts at
    // east 5.
    for (std::size_t i = 0; i < kinds.size() && polyline == nullptr; ++i)
        if (kinds[i] == "polyline") {
            FigureRecord* figure = boundary->MakeFigureFromGeometry(keys[i]);
            ASSERT_NE(figure, nullptr);
            // The 3D polyline (5,5,1) (6,7,2) (8,8,3).
            if (figure->node_count == 3 && figure->first_node->point.east == 5.0)
                polyline = figure;
        }
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->figure_type, 6);
    EXPECT_STREQ(polyline->description, "BOUNDARY");
    // With three nodes, two steps along the list reach the last one, expected at 8, 8, 3.
    const FigureNode* last = polyline->first_node->next->next;
    EXPECT_DOUBLE_EQ(last->point.east, 8.0);
    EXPECT_DOUBLE_EQ(last->point.north, 8.0);
    EXPECT_DOUBLE_EQ(last->point.elevation, 3.0);
    EXPECT_EQ(last->node_type, FigureNodeStraight);

    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == "circular arc") {
            FigureRecord* arc = boundary->MakeFigureFromGeometry(keys[i]);
            ASSERT_NE(arc, nullptr);
            // An arc becomes three nodes: its start, a point on the curve and its end. The ends
            // are compared within 1e-9, as an arc's end points are calculated values.
            ASSERT_EQ(arc->node_count, 3);
            EXPECT_EQ(arc->first_node->node_type, FigureNodeStraight);
            EXPECT_EQ(arc->first_node->next->node_type, FigureNodeOnArc);
            EXPECT_NEAR(arc->first_node->point.east, 100.0, 1e-9);
            EXPECT_NEAR(arc->first_node->next->next->point.east, 110.0, 1e-9);
        }
        else if (kinds[i] == "marker") {
            EXPECT_EQ(boundary->MakeFigureFromGeometry(keys[i]), nullptr);
            // IsMarker, IsPolyline and MakeFigureFromPick take no key and go by the one picked in
            // the app, so it is set before they are called.
            app->SetPickedKey(keys[i]);
            EXPECT_TRUE(CDxfAttach::IsMarker());
            EXPECT_FALSE(CDxfAttach::IsPolyline());
            EXPECT_EQ(boundary->MakeFigureFromPick(), nullptr);
            // The caller owns the new point, and the unique_ptr frees it.
            std::unique_ptr<CCgPoint> point(boundary->MakePointFromMarker(keys[i]));
            ASSERT_NE(point, nullptr);
            EXPECT_DOUBLE_EQ(point->GetX(), 1000.25);
            EXPECT_DOUBLE_EQ(point->GetY(), 2000.5);
            EXPECT_DOUBLE_EQ(point->GetZ(), 10.125);
            EXPECT_EQ(point->GetCode(), CString("BOUNDARY"));
            EXPECT_EQ(point->GetDesc(), CString("DXF"));
        } else {
            // Arcs and markers have their own branches above, so this covers the polylines and
            // other items: none of them yields a point.
            EXPECT_EQ(boundary->MakePointFromMarker(keys[i]), nullptr);
        }
    // Key 0 means nothing is picked: the type checks answer false and no figure is made.
    app->SetPickedKey(0);
    EXPECT_FALSE(CDxfAttach::IsMarker());
    EXPECT_FALSE(CDxfAttach::IsCircularArc());
    EXPECT_EQ(boundary->MakeFigureFromPick(), nullptr);
}

} // namespace kw_dxf_file_test
using namespace kw_dxf_file_test;
