// The layer manager's window: its fixed tree, DXF layers under their file
// with the file's icon following them, removal from the tree, the database
// layers of the automap codes with their hidden names, and the DXF layer
// grid's click.
#include "mapview/CLayerManagerDlg.h"
#include "mapview/tests/MapTestSupport.h"
#include "model/CAutomapLibrary.h"
#include "model/CLandXmlDocument.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/SceneAttributes.h"
#include "records/tests/DialogTestSupport.h"
#include "surfaces/CDxfLayers.h"
#include "model/CCgPoints.h"
#include "model/LandXmlRootCollections.h"

#include <filesystem>
#include <fstream>

namespace kw_layer_window_test {

// Drives the layer manager through its static functions and its window, then checks that the tree,
// the icons, the stored layer text and the scene agree. The layers live in shared state,
// CLayerManagerDlg's items and theLandXmlDocument, so SetUp and TearDown both clear the items.
// Tests usually add a layer file, show the window with Window() and find items by type and name
// with Item(). Adding a file by way of the browser needs its answer queued beforehand with
// ChooseInBrowser, and the image test puts a ProgressParent in as main window to record the
// progress shown.
class LayerWindowTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        theLandXmlDocument.BuildDisplay(false);
        CLayerManagerDlg::Clear();
    }
    void TearDown() override
    {
        // The reverse of SetUp's order: the layers go while the base fixture is still up.
        CLayerManagerDlg::Clear();
        MapTest::TearDown();
    }
    // The window belongs to the app, so callers must not delete it. Pumping until idle lets the
    // messages of the showing be handled before a test reads the tree.
    CLayerManagerDlg* Window()
    {
        CLayerManagerDlg* window = app->GetLayerManager();
        window->Show(1, 0);
        UiPumpUntilIdle();
        return window;
    }
    // The tree's texts, a child indented by two blanks a level.
    static std::vector<std::string> TreeLines(CTreeCtrl& tree)
    {
        std::vector<std::string> lines;
        // Held in a std::function so that the lambda can call itself. The loop runs along siblings
        // and the recursion goes down, so a parent's line comes directly before its children's:
        // "Undefined" at depth 2 with image 1 becomes "    Undefined [1]".
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
                int image = -1, selected = -1;
                tree.GetItemImage(item, image, selected);
                lines.push_back(std::string(depth * 2, ' ') + std::string(tree.GetItemText(item)) + " [" +
                                std::to_string(image) + "]");
                walk(tree.GetChildItem(item), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return lines;
    }
    // Gives the first item of the type, or the first that also has the name when one is passed,
    // and nullptr when nothing matches. The item stays the manager's, so a pointer from here must
    // not be used after its file is removed.
    static CLayerItem* Item(int type, const char* name = nullptr)
    {
        for (CLayerItem* item : CLayerManagerDlg::GetItems())
            if (item->type == type && (name == nullptr || item->name == name))
                return item;
        return nullptr;
    }
    const std::string dxf = std::string(KW_TESTDATA) + "/dxf/site_r12.dxf";
};

TEST_F(LayerWindowTest, TheTreeShowsTheGroupsAndAFilesLayersWithTheirIcons)
{
    CLayerManagerDlg* window = Window();
    EXPECT_EQ(TreeLines(window->GetTree()),
        (std::vector<std::string> {"User Data [3]", "  Database [1]", "    Undefined [1]", "DXF Files [3]",
            "LandXML Files [3]", "Image Files [3]"}));
    CString error;
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "", &error), 1) << error.c_str();
    std::vector<std::string> lines = TreeLines(window->GetTree());
    // Guards the fixed positions read below: the file's line goes in right after "DXF Files" at
    // index 3.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "DXF Files [3]");
    EXPECT_EQ(lines[4], "  site_r12.dxf [1]");
    // The file's layers follow it, by name.
    std::vector<std::string> layers;
    // rfind with position 0 tests for a prefix. Four blanks mean depth 2, so the loop ends at
    // "LandXML Files", which has no indent.
    for (std::size_t i = 5; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i)
        layers.push_back(lines[i]);
    ASSERT_GE(layers.size(), 2u);
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));

    // One layer hidden: the file is partly shown; all hidden: hidden.
    CLayerItem* file = Item(kLayerDxfFile);
    CLayerItem* boundary = Item(kLayerDxfLayer, "BOUNDARY");
    ASSERT_NE(boundary, nullptr);
    CLayerManagerDlg::ToggleItem(boundary);
    EXPECT_FALSE(boundary->element->IsVisible());
    EXPECT_EQ(CLayerManagerDlg::GetItemIcon(file), CLayerManagerDlg::kIconPartly);
    int image = -1, selected = -1;
    // The icon worked out from the items and the image held by the tree control are separate
    // values; the toggle has to bring the tree up to date as well.
    window->GetTree().GetItemImage(window->GetTreeItem(file), image, selected);
    EXPECT_EQ(image, CLayerManagerDlg::kIconPartly);
    // A click on the file's icon flips its layers to the opposite of the
    // file's flag (shown, as one layer is): every layer goes.
    window->ToggleItemAt(window->GetTreeItem(file));
    EXPECT_EQ(CLayerManagerDlg::GetItemIcon(file), CLayerManagerDlg::kIconHidden);
    EXPECT_EQ(file->visible, 0);
    // The file's flag is 0 now, so this click shows every layer again, including BOUNDARY, which
    // was hidden on its own before.
    window->ToggleItemAt(window->GetTreeItem(file));
    EXPECT_EQ(CLayerManagerDlg::GetItemIcon(file), CLayerManagerDlg::kIconVisible);
    // Groups do not toggle.
    CLayerItem* group = Item(kLayerGroupDxf);
    window->ToggleItemAt(window->GetTreeItem(group));
    EXPECT_EQ(CLayerManagerDlg::GetItemIcon(file), CLayerManagerDlg::kIconVisible);

    for (auto [w, h, name] : {std::tuple {800, 600, "layer_manager_desktop.png"},
             std::tuple {320, 240, "layer_manager_320x240.png"}, std::tuple {240, 320, "layer_manager_240x320.png"}}) {
        // The new size is laid out and painted by the pump before the picture is taken. The check
        // covers the writing of the PNG, not its contents.
        window->MoveWindow(0, 0, w, h);
        window->RequestArrange();
        window->Invalidate();
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(window->GetSafeHwnd(), TestOutputPath(name).c_str()));
    }
}

TEST_F(LayerWindowTest, RemoveFileNeedsAFileAndTakesItFromTheTree)
{
    CLayerManagerDlg* window = Window();
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "", nullptr), 1);
    // In place before the first refused command, so that its message is recorded and can be
    // compared.
    RecordedBoxes boxes;
    window->GetTree().SelectItem(window->GetTreeItem(Item(kLayerGroupDxf)));
    window->OnRemoveFile();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "A file must be selected from the layer tree.");
    // The count is of files, not of the layers below them: this drawing has at least two layers
    // and counts as 1.
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);
    // File Settings asks the same of a layer that is no file.
    window->GetTree().SelectItem(window->GetTreeItem(Item(kLayerDxfLayer, "BOUNDARY")));
    window->OnFileSettings();
    EXPECT_EQ(boxes.shown.size(), 2u);

    window->GetTree().SelectItem(window->GetTreeItem(Item(kLayerDxfFile)));
    // The command works on the tree's selection, which is why the file's item is selected first.
    window->OnRemoveFile();
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 0);
    // Removal has to reach the document's drawing layers too, not just the tree.
    EXPECT_TRUE(theLandXmlDocument.GetDxfLayers()->GetLayers().empty());
    EXPECT_EQ(TreeLines(window->GetTree())[3], "DXF Files [3]");
    EXPECT_EQ(TreeLines(window->GetTree())[4], "LandXML Files [3]");
}

TEST_F(LayerWindowTest, DatabaseLayersFollowTheAutomapCodesAndHideTheirPoints)
{
    CAutomapLibrary* library = theLandXmlDocument.GetAutomapLibrary();
    ASSERT_NE(library, nullptr);
    for (const char* code : {"TREE", "fence", "CURB"})
        ASSERT_NE(library->GetEntry(code), nullptr);
    // Here the second argument is the list of hidden names, separated by commas, and "Database"
    // stands where a file's path would.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile("Database", "TREE", nullptr), 1);
    CLayerManagerDlg::RefreshDatabaseLayers();
    // Sorted without regard to case, the stored hidden name applied.
    CLayerManagerDlg* window = Window();
    const std::vector<std::string> lines = TreeLines(window->GetTree());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
        (std::vector<std::string> {"  Database [2]", "    CURB [1]", "    fence [1]", "    TREE [0]",
            "    Undefined [1]"}));
    CAutomapEntry* tree = library->FindEntry("TREE");
    std::string visibility;
    // The hidden name must also act on the drawing: the code's own segment has its markers off.
    // The segment is opened for the reading and closed straight after, so that later scene calls
    // do not run inside it.
    ASSERT_NE(scene_open_segment_by_key(tree->GetSegmentKey()), kSceneNoKey);
    scene_show_visibility(&visibility);
    scene_close_segment();
    EXPECT_NE(visibility.find("markers=off"), std::string::npos);

    // Hiding another keeps both in the stored text; showing one takes it out.
    CLayerManagerDlg::ToggleItem(Item(kLayerDatabaseLayer, "fence"));
    // Index 0 is the database's entry. The name hidden last goes to the end, so the text does not
    // follow the tree's order, where fence comes before TREE.
    EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(0), CString("TREE,fence"));
    CLayerManagerDlg::ToggleItem(Item(kLayerDatabaseLayer, "TREE"));
    EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(0), CString("fence"));
    ASSERT_NE(scene_open_segment_by_key(tree->GetSegmentKey()), kSceneNoKey);
    // Emptied so that the "markers=off" of the first reading cannot be found again below.
    visibility.clear();
    scene_show_visibility(&visibility);
    scene_close_segment();
    EXPECT_EQ(visibility.find("markers=off"), std::string::npos);
    // A code added later is listed at the next showing.
    ASSERT_NE(library->GetEntry("HEDGE"), nullptr);
    window->Show(1, 0);
    EXPECT_NE(Item(kLayerDatabaseLayer, "HEDGE"), nullptr);
}

TEST_F(LayerWindowTest, AStoredHiddenTextSettingHidesTheDrawingsTextAndTheDialogsChoiceShowsIt)
{
    // The stored text of a drawing begins with its text setting: "0" hides the text, and the last
    // check of this test expects "1" there.
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "0", nullptr), 1);
    // Reads the scene itself, one "on" or "off" for each layer of the drawings, instead of
    // trusting the item's flag.
    auto textVisibility = [] {
        std::vector<std::string> options;
        for (const auto& layer : theLandXmlDocument.GetDxfLayers()->GetLayers()) {
            std::string visibility;
            scene_open_segment_by_key(layer->GetSegmentKey());
            scene_show_visibility(&visibility);
            scene_close_segment();
            options.push_back(visibility.find("text=off") != std::string::npos ? "off" : "on");
        }
        return options;
    };
    for (const std::string& option : textVisibility())
        EXPECT_EQ(option, "off");
    CLayerItem* file = Item(kLayerDxfFile);
    // The field is only the item's value; ApplyDxfTextSetting has to carry it to the layers'
    // segments and into the stored text.
    file->showText = 1;
    CLayerManagerDlg::ApplyDxfTextSetting(file);
    for (const std::string& option : textVisibility())
        EXPECT_EQ(option, "on");
    EXPECT_EQ(std::string(CLayerManagerDlg::GetLayerConfig(1)).substr(0, 1), "1");
}

TEST_F(LayerWindowTest, ADrawingsCircleIsAnOutline)
{
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "", nullptr), 1);
    CDxfAttach* layer = theLandXmlDocument.GetDxfLayers()->FindLayer("OFFLAYER", dxf.c_str());
    ASSERT_NE(layer, nullptr);
    // The circle's segment: in the layer's, or in a coloured piece of it.
    std::function<SceneKey(SceneKey)> find = [&find](SceneKey segment) {
        if (scene_open_segment_by_key(segment) == kSceneNoKey)
            return kSceneNoKey;
        SceneKey found = scene_find_segment("circles");
        // Children are gathered first and visited only after the search has ended and the segment
        // is closed, so the recursion never starts a contents search inside another.
        std::vector<SceneKey> children;
        scene_begin_contents_search(".", "segments");
        std::string type;
        SceneKey key = kSceneNoKey;
        while (scene_find_contents(&type, &key))
            children.push_back(key);
        scene_end_contents_search();
        scene_close_segment();
        // The first hit wins: once found is set, the remaining children are passed over. A subtree
        // without circles gives kSceneNoKey.
        for (SceneKey child : children)
            if (found == kSceneNoKey)
                found = find(child);
        return found;
    };
    const SceneKey circles = find(layer->GetSegmentKey());
    ASSERT_NE(circles, kSceneNoKey);
    ASSERT_NE(scene_open_segment_by_key(circles), kSceneNoKey);
    std::string visibility;
    scene_show_visibility(&visibility);
    const int count = scene_show_existence("circles");
    scene_close_segment();
    EXPECT_EQ(count, 1);
    // With its faces off the circle is not filled, which leaves the outline.
    EXPECT_NE(visibility.find("faces=off"), std::string::npos) << visibility;
}

TEST_F(LayerWindowTest, AClickInTheDxfLayerGridFlipsTheRowsLayer)
{
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(dxf.c_str(), "", nullptr), 1);
    CDxfLayers* layers = theLandXmlDocument.GetDxfLayers();
    CDxfAttach* layer = layers->GetLayers().front().get();
    CGridCtrl grid;
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    // The cell holds the address as a number, and reinterpret_cast makes no adjustment for a base
    // class. The layer must therefore be converted to CLandXmlElement* before it becomes an
    // LPARAM.
    grid.SetItemData(1, 0, reinterpret_cast<LPARAM>(static_cast<CLandXmlElement*>(layer)));
    // Row 0 and column 1 lie outside the icon cells: both clicks return 0 and leave the layer
    // shown.
    EXPECT_EQ(layers->OnLayerGridClick(&grid, 0, 0), 0);
    EXPECT_EQ(layers->OnLayerGridClick(&grid, 1, 1), 0);
    ASSERT_TRUE(layer->IsVisible());
    EXPECT_EQ(layers->OnLayerGridClick(&grid, 1, 0), 1);
    EXPECT_FALSE(layer->IsVisible());
    // The cell's image follows the layer: 0 when hidden, 1 when shown.
    EXPECT_EQ(grid.GetItemImage(1, 0), 0);
    EXPECT_EQ(layers->OnLayerGridClick(&grid, 1, 0), 1);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_EQ(grid.GetItemImage(1, 0), 1);
    // A row that holds no layer of the drawing changes nothing.
    int other = 0;
    grid.SetItemData(1, 0, reinterpret_cast<LPARAM>(&other));
    // The result tells where the click fell, not that something was switched: it is 1 here too,
    // although the layer stays as it was.
    EXPECT_EQ(layers->OnLayerGridClick(&grid, 1, 0), 1);
    EXPECT_TRUE(layer->IsVisible());
}

} // namespace kw_layer_window_test
using namespace kw_layer_window_test;

namespace kw_layer_window_test {

TEST_F(LayerWindowTest, TheLandXmlPointsSwitchWithTheirLayerAndTheProjectPointsStay)
{
    char folder[] = "/tmp/kw-layerxml-XXXXXX";
    // mkdtemp writes the real name over the X's, so folder has to be a writable array.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/control.xml";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before AddLayerFile reads it.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><CgPoints name=\"Control\">"
                           "<CgPoint name=\"CP1\">2005 1005 50</CgPoint></CgPoints></LandXML>\n";
    CCgPoints project;
    // The document is given the address of a local here, which is why it is set back to nullptr
    // before the test ends.
    theLandXmlDocument.SetProjectPoints(&project);
    CString error;
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(path.c_str(), "", &error), 1) << error.c_str();
    CCgPoints* control = theLandXmlDocument.GetCgPointsCollection()->Find("Control");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->IsVisible());
    CLayerManagerDlg::ToggleItem(Item(kLayerLandXmlCollection, "Points"));
    EXPECT_FALSE(control->IsVisible());
    // For a LandXML file the stored text names the hidden collections.
    EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(1), CString("Points"));
    EXPECT_EQ(CLayerManagerDlg::GetItemIcon(Item(kLayerLandXmlFile)), CLayerManagerDlg::kIconPartly);
    // A click on the file's icon while it shows anything hides the rest.
    CLayerManagerDlg::ToggleItem(Item(kLayerLandXmlFile));
    EXPECT_FALSE(control->IsVisible());
    EXPECT_TRUE(project.IsVisible());
    CLayerManagerDlg::ToggleItem(Item(kLayerLandXmlFile));
    EXPECT_TRUE(control->IsVisible());
    // The layer items go before the data they show, and the project points are taken back while
    // project still exists.
    CLayerManagerDlg::Clear();
    theLandXmlDocument.ClearLandXmlData();
    theLandXmlDocument.SetProjectPoints(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace kw_layer_window_test
using namespace kw_layer_window_test;

#include "ui/tests/FileBrowserDriving.h"

namespace kw_layer_window_test {

// Chooses the named file in the open file browser with a double click.
void ChooseInBrowser(const char* name)
{
    // Must be queued before the command that opens the browser, since that command does not return
    // while the browser is open. Only the pointer to the name is captured, so the text has to live
    // until the action runs; the callers pass literals.
    UiQueueIdleAction([name] {
        auto* browser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(std::string(browser->GetCaption()), "Add Layer");
        DoubleClickFileInBrowser(*browser, name);
    });
}

TEST_F(LayerWindowTest, AddFileTakesTheKindAfterTheLastDotAndRefusesAFileTwice)
{
    char folder[] = "/tmp/kw-addlayer-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // Two dots in the name: the kind has to be read as "dxf" after the last one, not as "v2.dxf".
    std::filesystem::copy_file(dxf, std::string(folder) + "/site.v2.dxf");
    // The browser is to open on this folder, where the double click looks for the file by its bare
    // name.
    app->SetDataPath(CString((std::string(folder) + "/").c_str()));
    CLayerManagerDlg* window = Window();
    RecordedBoxes boxes;
    ChooseInBrowser("site.v2.dxf");
    window->OnAddFile();
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);
    ASSERT_NE(Item(kLayerDxfFile, "site.v2.dxf"), nullptr);
    // What the drawing held that the map does not draw is said.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Entities not drawn: 1 INSERT.");
    ChooseInBrowser("site.v2.dxf");
    window->OnAddFile();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Cannot add a file which has already been loaded.");
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);

    // A click on a layer's icon in the tree switches it.
    CLayerItem* boundary = Item(kLayerDxfLayer, "BOUNDARY");
    // An item under a collapsed parent has no rectangle, so the file is expanded before
    // GetItemRect is asked.
    window->GetTree().Expand(window->GetTreeItem(Item(kLayerDxfFile)), TVE_EXPAND);
    UiPumpUntilIdle();
    CRect text;
    ASSERT_TRUE(window->GetTree().GetItemRect(window->GetTreeItem(boundary), &text, TRUE));
    // TRUE above asked for the rectangle of the text alone, so 8 pixels to its left is on the
    // icon.
    UiClick(window->GetTree().GetSafeHwnd(), text.left - 8, text.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_EQ(boundary->visible, 0);
    // A click on its name only selects it.
    ASSERT_TRUE(window->GetTree().GetItemRect(window->GetTreeItem(boundary), &text, TRUE));
    // Four pixels inside the text is on the name. A toggle would bring the flag back to 1, so the
    // 0 below shows that nothing switched.
    UiClick(window->GetTree().GetSafeHwnd(), text.left + 4, text.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_EQ(boundary->visible, 0);
    std::filesystem::remove_all(folder);
}

} // namespace kw_layer_window_test
using namespace kw_layer_window_test;

#include "platform/image/RgbImage.h"
#include "ui/ProgressWindow.h"

namespace kw_layer_window_test {

// The program's main window. The image load's progress window repaints it
// at once when it closes, so that it can note what the progress window
// showed: its title, its message and how far its bar went.
class ProgressParent : public CWnd {
public:
    struct Seen {
        std::string title, message;
        // -1 marks a bar that was not found, which keeps it apart from a bar standing at 0.
        int position = -1, upper = -1;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Walks the top-level windows from the top of the z-order. FromHandlePermanent gives only
        // windows that already have a C++ object, so the dynamic_cast can pick out the progress
        // window among them.
        if (message == WM_PAINT)
            for (HWND h = ::GetTopWindow(nullptr); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
                if (auto* progress = dynamic_cast<CProgressWindow*>(CWnd::FromHandlePermanent(h))) {
                    CWnd* titleLine = progress->GetDlgItem(CProgressWindow::IdTitle);
                    // PBM_GETRANGE with FALSE returns the upper limit of the range, which is
                    // stored as upper.
                    CWnd* bar = progress->GetDlgItem(CProgressWindow::IdBar);
                    seen.push_back(Seen {titleLine ? std::string(titleLine->GetWindowTextString()) : "",
                        std::string(progress->GetMessageText()),
                        bar ? static_cast<int>(bar->SendMessage(PBM_GETPOS, 0, 0)) : -1,
                        bar ? static_cast<int>(bar->SendMessage(PBM_GETRANGE, FALSE, 0)) : -1});
                }
        // The base class still gets the message after the recording; without it WM_PAINT would not
        // be completed and would keep coming.
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Seen> seen;
};

// Makes the same walk as ProgressParent and stops at the first progress window. The image test
// uses it after both the good and the failed load.
bool AnyProgressWindowLeft()
{
    for (HWND h = ::GetTopWindow(nullptr); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
        if (dynamic_cast<CProgressWindow*>(CWnd::FromHandlePermanent(h)) != nullptr)
            return true;
    return false;
}

} // namespace kw_layer_window_test
using namespace kw_layer_window_test;

// Add File of an image: the "Loading Image" window takes the load from the
// reading of the file to the last of its 120 rows, then closes; a missing
// world file closes it with the load's message.
TEST_F(LayerWindowTest, AnImageLoadShowsItsProgressRowByRow)
{
    char folder[] = "/tmp/kw-imageprogress-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    kwimage::RgbImage image;
    image.width = 80;
    image.height = 120;
    // Three bytes a pixel: 80 x 120 x 3 = 28800, all of one grey.
    image.pixels.assign(80 * 120 * 3, 90);
    std::string error;
    ASSERT_TRUE(kwimage::SaveJpegFile(std::string(folder) + "/ortho.jpg", image, 90, nullptr, error)) << error;
    ASSERT_TRUE(kwimage::SaveJpegFile(std::string(folder) + "/bare.jpg", image, 90, nullptr, error)) << error;
    // A world file's six lines: pixel width, two rotations, negative pixel height as rows run
    // downward, then the centre of the upper left pixel. Half a pixel is 0.25, so the image's
    // corner lies at 1000, 2000. bare.jpg gets no such file.
    std::ofstream(std::string(folder) + "/ortho.jgw") << "0.5\n0\n0\n-0.5\n1000.25\n1999.75\n";
    app->SetDataPath(CString((std::string(folder) + "/").c_str()));

    ProgressParent parent;
    // WS_VISIBLE matters: a hidden window gets no WM_PAINT, and nothing would be recorded.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
        nullptr, nullptr));
    CWnd* previousMain = app->m_pMainWnd;
    app->m_pMainWnd = &parent;
    CLayerManagerDlg* window = Window();
    RecordedBoxes boxes;
    CWnd* addFile = window->GetDlgItem(CLayerManagerDlg::IDC_ADD_FILE);
    ASSERT_NE(addFile, nullptr);

    ChooseInBrowser("ortho.jpg");
    // Clicks the real button, so the command takes the same way as a user's.
    UiClickCenter(addFile->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_FALSE(parent.seen.empty());
    EXPECT_EQ(parent.seen.front().title, "Loading Image");
    EXPECT_EQ(parent.seen.front().message, "ortho.jpg\r\nApplying file");
    EXPECT_EQ(parent.seen.front().upper, 120);
    // The bar's range is the image's height, and at the first recorded paint it stands at its end:
    // 120 of 120 rows.
    EXPECT_EQ(parent.seen.front().position, 120);
    EXPECT_FALSE(AnyProgressWindowLeft());

    // Emptied so that front() below belongs to the second load.
    parent.seen.clear();
    ChooseInBrowser("bare.jpg");
    UiClickCenter(addFile->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Failed to locate world file.");
    ASSERT_FALSE(parent.seen.empty());
    EXPECT_EQ(parent.seen.front().title, "Loading Image");
    // The missing world file stops the load before a row is counted, so the bar never left 0.
    EXPECT_EQ(parent.seen.front().position, 0);
    EXPECT_FALSE(AnyProgressWindowLeft());

    // The app gets its former main window back before parent is destroyed, so m_pMainWnd never
    // points to a dead window.
    app->m_pMainWnd = previousMain;
    parent.DestroyWindow();
    std::filesystem::remove_all(folder);
}
