// The layer manager's layers: kinds by file name, image layers placed by
// their world files, DXF layers with their settings, refusals that leave
// the other layers standing, and the stored File/Conf round trip.

#include "mapview/CLayerManagerDlg.h"
#include "mapview/tests/MapTestSupport.h"
#include "model/CLandXmlDocument.h"
#include "platform/image/RgbImage.h"
#include "surfaces/CDxfLayers.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace kw_layer_manager_test {

// The layer manager is reached through static calls and the LandXML document is a global, so both
// outlive a test. The fixture therefore empties the list before and after each test and gives the
// test a directory of its own for the files it writes.
class LayerManagerTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        theLandXmlDocument.BuildDisplay(false);
        CLayerManagerDlg::Clear();
        // The process id and the test's name make the directory unique, so runs side by side and
        // tests within one run don't meet each other's files.
        dir = fs::temp_directory_path() / ("kw_layers_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The list is emptied first, while the files it names still exist and the map of the base
        // fixture is still up.
        CLayerManagerDlg::Clear();
        fs::remove_all(dir);
        MapTest::TearDown();
    }

    // A 40 x 20 JPEG of two colour halves with a north-up world file of
    // 0.5 m pixels whose first pixel's centre is at (1000.25, 1999.75): its
    // outer corner is (1000, 2000).
    std::string MakeImage(const char* name, bool worldFile = true)
    {
        kwimage::RgbImage image;
        image.width = 40;
        image.height = 20;
        image.pixels.resize(40 * 20 * 3);
        // Pixels lie row by row with three bytes each, so i % 40 is the column: columns 0 to 19
        // get 220, 120, 30 and columns 20 to 39 get 30, 120, 220.
        for (int i = 0; i < 40 * 20; ++i) {
            const bool left = (i % 40) < 20;
            image.pixels[i * 3] = left ? 220 : 30;
            image.pixels[i * 3 + 1] = 120;
            image.pixels[i * 3 + 2] = left ? 30 : 220;
        }
        const std::string path = (dir / name).string();
        std::string error;
        // EXPECT is used because an ASSERT macro can't return from a function that gives back a
        // value. The path is returned even when the save fails.
        EXPECT_TRUE(kwimage::SaveJpegFile(path, image, 90, nullptr, error));
        // The world file's name is made by swapping the last three characters, so "ortho.v2.jpg"
        // gives "ortho.v2.jgw"; the name passed in must end in a three-letter extension. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // layer is loaded from it.
        if (worldFile)
            std::ofstream(path.substr(0, path.size() - 3) + "jgw") << "0.5\n0\n0\n-0.5\n1000.25\n1999.75\n";
        return path;
    }

    // Gives the first listed item of the type, or the first that also has the name when one is
    // passed. With no match the result is null.
    CLayerItem* Item(int type, const char* name = nullptr)
    {
        for (CLayerItem* item : CLayerManagerDlg::GetItems())
            if (item->type == type && (name == nullptr || item->name == name))
                return item;
        return nullptr;
    }

    fs::path dir;
};

TEST_F(LayerManagerTest, TheKindComesFromTheTextAfterTheLastDot)
{
    struct Case { const char* path; const char* kind; };
    // Upper case is folded to lower, and a dot in a directory name does not count: "/p.x/noext"
    // has no kind although its path contains a dot.
    for (const Case& c : {Case{"/p/site.v2.dxf", "dxf"}, Case{"/p.d/ortho.TIF", "tif"}, Case{"/p/a.b.c.Xml", "xml"},
                          Case{"/p.x/noext", ""}})
        EXPECT_EQ(CLayerManagerDlg::LayerFileKind(c.path), CString(c.kind)) << c.path;
    CString error;
    // notes.txt is never written to the directory, so the expected message shows that the kind is
    // judged from the name before the file's absence matters.
    EXPECT_EQ(CLayerManagerDlg::AddLayerFile((dir / "notes.txt").string().c_str(), "", &error), 0);
    EXPECT_EQ(error, CString("The file notes.txt is not of a layer type (DXF, XML, JPG or TIF)."));
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 0);
}

TEST_F(LayerManagerTest, AnImageLayerIsPlacedByItsWorldFile)
{
    // The second dot in the name checks that the world file is found by replacing only the last
    // extension.
    const std::string path = MakeImage("ortho.v2.jpg");
    CString error;
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(path.c_str(), "", &error), 1) << error.c_str();
    CLayerItem* image = Item(kLayerImageFile);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 20);
    // The world file places the first pixel's centre, so the corner lies half a pixel, 0.25 m,
    // further out: 1000.25 - 0.25 = 1000 and 1999.75 + 0.25 = 2000. The opposite corner follows
    // from the size: 1000 + 40 * 0.5 = 1020 and 2000 - 20 * 0.5 = 1990.
    EXPECT_DOUBLE_EQ(image->northWestEast, 1000.0);
    EXPECT_DOUBLE_EQ(image->northWestNorth, 2000.0);
    EXPECT_DOUBLE_EQ(image->southEastEast, 1020.0);
    EXPECT_DOUBLE_EQ(image->southEastNorth, 1990.0);
    LayerExtents extents;
    CLayerManagerDlg::GetLayerExtents(&extents);
    EXPECT_EQ(extents.valid, 1);
    EXPECT_NEAR(extents.minEast, 1000.0, 1e-3);
    EXPECT_NEAR(extents.maxEast, 1020.0, 1e-3);
    EXPECT_NEAR(extents.maxNorth, 2000.0, 1e-3);

    // The same file again is refused.
    EXPECT_EQ(CLayerManagerDlg::AddLayerFile(path.c_str(), "", &error), 0);
    EXPECT_EQ(error, CString("Cannot add a file which has already been loaded."));
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);
}

// The work area's orientation (the instrument's backsight) counts in the
// extents of what is shown, with the layers or alone.
TEST_F(LayerManagerTest, TheExtentsTakeInTheOrientation)
{
    LayerExtents extents;
    CLayerManagerDlg::GetLayerExtents(&extents);
    // With no layers and an empty orientation there is nothing to measure, and the valid flag says
    // so.
    EXPECT_EQ(extents.valid, 0);
    const SceneKey orientation = workareaSegment(view, "orientation");
    // The line below goes into whichever segment is open, so the test stops here if the
    // orientation segment can't be opened.
    ASSERT_NE(scene_open_segment_by_key(orientation), kSceneNoKey);
    // Scene coordinates are relative to the model's origin while the extents are in ground
    // coordinates. The line's west end at -30 must therefore come back as the origin's east less
    // 30.
    scene_insert_line(-30.0, -40.0, 0.0, 50.0, 60.0, 0.0);
    scene_close_segment();
    CLayerManagerDlg::GetLayerExtents(&extents);
    ASSERT_EQ(extents.valid, 1);
    EXPECT_NEAR(extents.minEast, model->GetOriginX() - 30.0, 1e-3);
    EXPECT_NEAR(extents.maxEast, model->GetOriginX() + 50.0, 1e-3);
    EXPECT_NEAR(extents.minNorth, model->GetOriginY() - 40.0, 1e-3);
    EXPECT_NEAR(extents.maxNorth, model->GetOriginY() + 60.0, 1e-3);
    // The segment is opened again to take the test's line out, which leaves the orientation as
    // empty as it was found.
    scene_open_segment_by_key(orientation);
    scene_flush_contents(".", "everything");
    scene_close_segment();
}

TEST_F(LayerManagerTest, BadImagesAreRefusedAndTheOtherLayersStay)
{
    // A sound layer goes in first, so that the refusals below have something they could disturb.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(MakeImage("good.jpg").c_str(), "", nullptr), 1);
    const std::string noWorld = MakeImage("noworld.jpg", false);
    const std::string cut = MakeImage("cut.jpg");
    // Only the picture is cut to half its bytes. Its world file stays whole, so the refusal must
    // come from the image data.
    fs::resize_file(cut, fs::file_size(cut) / 2);
    const std::string wordy = MakeImage("wordy.jpg");
    // Opening the stream replaces the good world file that MakeImage wrote. The fifth line, which
    // should be the east coordinate, is now a word, while the JPEG itself is intact.
    std::ofstream(wordy.substr(0, wordy.size() - 3) + "jgw") << "0.5\n0\n0\n-0.5\neast\n2000\n";
    struct Case { std::string path; const char* message; };
    for (const Case& c : {Case{noWorld, "Failed to locate world file."},
                          Case{cut, "The image file is damaged or incomplete."},
                          Case{wordy, "Invalid world file."}}) {
        // A fresh string for each case keeps one refusal's message from passing for the next
        // one's.
        CString error;
        EXPECT_EQ(CLayerManagerDlg::AddLayerFile(c.path.c_str(), "", &error), 0) << c.path;
        EXPECT_EQ(error, CString(c.message)) << c.path;
    }
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);
    EXPECT_NE(Item(kLayerImageFile, "good.jpg"), nullptr);
}

TEST_F(LayerManagerTest, LayerSettingsGoRoundThroughTheStoredList)
{
    const std::string image = MakeImage("photo.jpg");
    const std::string dxf = std::string(KW_TESTDATA) + "/dxf/site_r12.dxf";
    CString error;
    // "Database" is an entry without a path or extension, yet it is accepted and stored like the
    // files, with its configuration text returned unchanged below.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile("Database", "Fence,Tree", &error), 1);
    // For a drawing the first field is the show-text flag and the rest name the layers to hide.
    // For an image, as in "0,60" below, the fields are the visible flag and the opacity.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "0,BOUNDARY,WHITE", &error), 1) << error.c_str();
    // The drawing's block insert is not drawn, and the load says so.
    EXPECT_EQ(error, CString("Entities not drawn: 1 INSERT."));
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(image.c_str(), "0,60", &error), 1) << error.c_str();
    EXPECT_EQ(Item(kLayerDxfFile)->showText, 0);
    EXPECT_EQ(Item(kLayerDxfLayer, "BOUNDARY")->visible, 0);
    EXPECT_FALSE(Item(kLayerDxfLayer, "BOUNDARY")->element->IsVisible());
    EXPECT_EQ(Item(kLayerImageFile)->visible, 0);
    EXPECT_EQ(Item(kLayerImageFile)->opacity, 60);

    std::vector<std::pair<CString, CString>> stored;
    // The stored list has no count of its own here: the first empty file name marks its end.
    for (int i = 0; !CLayerManagerDlg::GetLayerFile(i).IsEmpty(); ++i)
        stored.emplace_back(CLayerManagerDlg::GetLayerFile(i), CLayerManagerDlg::GetLayerConfig(i));
    // The size is asserted because the checks below index the entries directly.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].first, CString("Database"));
    EXPECT_EQ(stored[0].second, CString("Fence,Tree"));
    EXPECT_EQ(stored[1].second, CString("0,BOUNDARY,WHITE"));
    EXPECT_EQ(stored[2].second, CString("0,60"));

    // Clearing must also empty the document's DXF layers; otherwise the settings checked after
    // reloading could be leftovers instead of coming from the stored text.
    CLayerManagerDlg::Clear();
    EXPECT_TRUE(theLandXmlDocument.GetDxfLayers()->GetLayers().empty());
    // Files are added back in stored order, since the comparison that follows goes by index.
    for (const auto& [file, config] : stored)
        ASSERT_EQ(CLayerManagerDlg::AddLayerFile(file, config, &error), 1) << file.c_str();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CLayerManagerDlg::GetLayerFile(i), stored[i].first);
        EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(i), stored[i].second);
    }
    EXPECT_EQ(Item(kLayerImageFile)->opacity, 60);
}

TEST_F(LayerManagerTest, ConfigurationFields)
{
    struct Case { const char* text; int field; int value; };
    // Fields count from 0, and -1 stands for a field that is missing, empty or not a number. A bad
    // field does not spoil the next: "x,5" gives -1 for field 0 and still 5 for field 1. A line
    // break ahead of the digit also makes the field unreadable.
    for (const Case& c : {Case{"0,60", 0, 0}, Case{"0,60", 1, 60}, Case{"0,60", 2, -1}, Case{"", 0, -1},
                          Case{"\r\n1", 0, -1}, Case{"x,5", 0, -1}, Case{"x,5", 1, 5}})
        EXPECT_EQ(CLayerManagerDlg::GetConfField(c.text, c.field), c.value) << c.text << " " << c.field;
}

TEST_F(LayerManagerTest, AnImageAndADrawingOnTheMap)
{
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(MakeImage("map.jpg").c_str(), "", nullptr), 1);
    // A drawing over the image's ground.
    const std::string dxf = (dir / "over.dxf").string();
    // Group codes and values alternate line by line. The line, the circle of radius 3 at (1010,
    // 1995) and the point all fall within the image's ground, 1000 to 1020 east and 1990 to 2000
    // north, so the picture shows whether the two layers agree.
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n"
                          "0\nLINE\n8\nROAD\n62\n1\n10\n1001\n20\n1991\n11\n1019\n21\n1999\n"
                          "0\nCIRCLE\n8\nROAD\n62\n5\n10\n1010\n20\n1995\n40\n3\n"
                          "0\nPOINT\n8\nROAD\n10\n1005\n20\n1996\n"
                          "0\nENDSEC\n0\nEOF\n";
    CString error;
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "", &error), 1) << error.c_str();
    LayerExtents extents;
    CLayerManagerDlg::GetLayerExtents(&extents);
    ASSERT_EQ(extents.valid, 1);
    // The extents are in ground coordinates and the camera works in the scene's, so the origin is
    // taken off. The heights of -1 and 1 give the otherwise flat box some depth.
    const double minimum[3] = {extents.minEast - model->GetOriginX(), extents.minNorth - model->GetOriginY(), -1};
    const double maximum[3] = {extents.maxEast - model->GetOriginX(), extents.maxNorth - model->GetOriginY(), 1};
    // The camera fit acts on the open segment, so the view's own segment must be open around it.
    scene_open_segment_by_key(view->GetSceneKey());
    scene_fit_camera_to_box(minimum, maximum);
    scene_close_segment();
    view->Update(1);
    ASSERT_TRUE(UiRenderWindowToPng(window, outputPath("layers_image_dxf.png").c_str()));
}

} // namespace kw_layer_manager_test
using namespace kw_layer_manager_test;

namespace kw_layer_manager_test {

TEST_F(LayerManagerTest, AShowTextFlagOfZeroDoesNotHideTheLayerNamedZero)
{
    const std::string dxf = std::string(KW_TESTDATA) + "/dxf/site_r12.dxf";
    // "0" is also a valid DXF layer name. Only the first field is read as the flag, so "0,WHITE"
    // turns the text off and hides WHITE, and layer 0 stays visible.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "0,WHITE", nullptr), 1);
    EXPECT_EQ(Item(kLayerDxfLayer, "0")->visible, 1);
    EXPECT_EQ(Item(kLayerDxfLayer, "WHITE")->visible, 0);
    EXPECT_EQ(Item(kLayerDxfFile)->showText, 0);
}

} // namespace kw_layer_manager_test
using namespace kw_layer_manager_test;

#include "platform/base/tests/ScriptedMessageBoxes.h"

namespace kw_layer_manager_test {

TEST_F(LayerManagerTest, RemovingTheLandXmlLayerAsksBeforeItClearsRoadsAndParcels)
{
    const std::string xml = std::string(KW_TESTDATA) + "/landxml/other_program_1_0.xml";
    CString error;
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(xml.c_str(), "", &error), 1) << error.c_str();
    ASSERT_FALSE(theLandXmlDocument.GetParcelCollection()->IsEmpty());
    ScriptedMessageBoxes boxes;
    boxes.Install(IDNO);
    // The first removal is answered No: it must ask exactly once, return false and leave both the
    // parcels and the listed file in place.
    boxes.answers = {IDNO};
    EXPECT_FALSE(CLayerManagerDlg::RemoveLayer(xml.c_str()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(theLandXmlDocument.GetParcelCollection()->IsEmpty());
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString(xml.c_str()));
    // The same call answered Yes goes through, clearing the parcels and the file name together.
    boxes.answers = {IDYES};
    EXPECT_TRUE(CLayerManagerDlg::RemoveLayer(xml.c_str()));
    EXPECT_TRUE(theLandXmlDocument.GetParcelCollection()->IsEmpty());
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString());
    // A second LandXML file is refused while one is listed.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(xml.c_str(), "Chains", &error), 1);
    // The LandXML file's configuration is read at index 1 of the stored list, not 0, although it
    // is the only file this test adds.
    EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(1), CString("Chains"));
    // The copy has the same content under another path, so it can't be refused as a file already
    // loaded; the message has to be the one about a single LandXML file.
    const std::string copy = (dir / "second.xml").string();
    fs::copy_file(xml, copy);
    EXPECT_EQ(CLayerManagerDlg::AddLayerFile(copy.c_str(), "", &error), 0);
    EXPECT_EQ(error, CString("Only one LandXML file can be loaded per instance. Remove the existing file prior to "
                             "loading a new file."));
    // Yes is scripted again before the removal, so that the question it asks doesn't keep the
    // LandXML data in the global document.
    boxes.answers = {IDYES};
    CLayerManagerDlg::RemoveLayer(xml.c_str());
}

} // namespace kw_layer_manager_test
using namespace kw_layer_manager_test;
