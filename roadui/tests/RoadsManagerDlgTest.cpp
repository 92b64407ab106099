// The roads manager: a road set made for a project without one, the
// proposed and refused road names, a new road opened in the Road Editor,
// road sets folded and unfolded, a road deleted from its own set, and the
// road drawn in the map only while chosen.
#include "RoadEditorTestSupport.h"

#include "mapview/CLayerManagerDlg.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CRoadsManagerDlg.h"
#include "mapview/CCloseViewBar.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeController.h"
#include "ui/ToolButton.h"

#include <string>
#include <vector>

namespace kw_roads_manager_dlg_test {

class RoadsManagerDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        CLayerManagerDlg::SetLandXmlFile(PathOf("FIELDDAY.xml"));
        controller = app->GetStakeController();
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        theLandXmlDocument.GetAlignmentCollection()->DeleteAll();
        CLayerManagerDlg::SetLandXmlFile(CString());
        RoadEditorFixture::TearDown();
    }

    // A road set of the project with roads of these names, each a line
    // of 100 north from (1000, 5000).
    CAlignments* RoadSet(const char* name, const std::vector<const char*>& roads)
    {
        CAlignmentsCollection* collection = theLandXmlDocument.GetAlignmentCollection();
        auto* set = new CAlignments(collection);
        set->SetName(name);
        collection->SetAt(name, set);
        for (const char* roadName : roads) {
            auto* road = new CAlignment(set);
            road->AttachToRoadSet(set, roadName);
            StartWithLine(road, 1000.0, 5000.0, 0.0, 0.0, 100.0);
        }
        return set;
    }

    CRoadsManagerDlg* Show()
    {
        CRoadsManagerDlg* manager = controller->ShowRoadsManager(nullptr);
        UiPumpUntilIdle();
        grid = manager->GetGrid();
        return manager;
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            rows.push_back(Text(grid, row, 0));
        return rows;
    }

    int AlignmentDrawing() { return countContents(workareaSegment(map.view, "alignment"), "everything"); }

    CStakeController* controller = nullptr;
    CGridCtrl* grid = nullptr;
};

} // namespace kw_roads_manager_dlg_test
using namespace kw_roads_manager_dlg_test;

TEST_F(RoadsManagerDlgTest, AProjectWithoutRoadSetsGetsOneNamedAfterIt)
{
    CRoadsManagerDlg* manager = Show();
    EXPECT_EQ(std::string(manager->GetCaption()), "Roads Manager");
    ASSERT_EQ(Rows(), std::vector<std::string>({ "FIELDDAY" }));
    auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("FIELDDAY"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsExpanded());
    EXPECT_EQ(manager->GetCurrentRoadSet(), set);
    EXPECT_EQ(grid->GetItemImage(0, 0), CRoadsManagerDlg::ImageOpenSet);
    EXPECT_TRUE(manager->GetToolButton(CRoadsManagerDlg::IdAddRoad)->IsWindowEnabled());
    EXPECT_FALSE(manager->GetToolButton(CRoadsManagerDlg::IdDeleteRoad)->IsWindowEnabled());
    EXPECT_FALSE(manager->GetToolButton(CRoadsManagerDlg::IdManageRoad)->IsWindowEnabled());

    // Cancelling the name prompt adds nothing.
    std::string proposed;
    AnswerPrompt(&proposed, nullptr);
    UiClickCenter(manager->GetToolButton(CRoadsManagerDlg::IdAddRoad)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(proposed, "Road 1");
    EXPECT_TRUE(set->GetAlignmentMap().empty());
    EXPECT_TRUE(manager->IsWindowVisible());
}

TEST_F(RoadsManagerDlgTest, ANameInUseIsAskedAgainAndTheNewRoadOpensInTheRoadEditor)
{
    CAlignments* set = RoadSet("Site", { "Road 1", "Road 2" });
    CRoadsManagerDlg* manager = Show();
    std::string first, second;
    AnswerPrompt(&first, "Road 1", [&] { AnswerPrompt(&second, "Main St"); });
    UiClickCenter(manager->GetToolButton(CRoadsManagerDlg::IdAddRoad)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(first, "Road 3");
    // The refused name comes back for correcting.
    EXPECT_EQ(second, "Road 1");
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Name In Use");
    EXPECT_EQ(std::string(scripted.shown[0].text), "A road in this set already has the name Road 1.");

    CAlignment* road = set->Find("Main St");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(set->GetAlignmentMap().size(), 3u);
    ASSERT_NE(road->GetCoordGeom(), nullptr);
    EXPECT_EQ(manager->GetSelectedRoad(), road);
    // The new road is in the Road Editor; the manager waits hidden.
    EXPECT_FALSE(manager->IsWindowVisible());
    CAlignSettings* editor = controller->GetRoadEditor();
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(editor->GetRoad(), road);
    EXPECT_EQ(std::string(editor->GetCaption()), "Road: Main St");
}

TEST_F(RoadsManagerDlgTest, ClickingARoadSetFoldsAndUnfoldsIt)
{
    RoadSet("A", { "a1", "a2" });
    RoadSet("B", { "b1" });
    CRoadsManagerDlg* manager = Show();
    // With two sets none unfolds by itself.
    EXPECT_EQ(Rows(), std::vector<std::string>({ "A", "B" }));
    EXPECT_EQ(grid->GetItemImage(0, 0), CRoadsManagerDlg::ImageClosedSet);
    Tap(grid, 0, 0);
    EXPECT_EQ(Rows(), std::vector<std::string>({ "A", "a1", "a2", "B" }));
    const struct {
        int row, image;
    } images[] = { { 0, CRoadsManagerDlg::ImageOpenSet }, { 1, CRoadsManagerDlg::ImageRoad },
        { 2, CRoadsManagerDlg::ImageRoad }, { 3, CRoadsManagerDlg::ImageClosedSet } };
    for (const auto& c : images)
        EXPECT_EQ(grid->GetItemImage(c.row, 0), c.image) << c.row;
    EXPECT_EQ(grid->GetItemBkColour(0, 0), RGB(234, 234, 234));
    UiAdvanceClock(1000); // a second tap, not a double tap
    Tap(grid, 0, 0);
    EXPECT_EQ(Rows(), std::vector<std::string>({ "A", "B" }));
    EXPECT_EQ(manager->GetSelectedRoad(), nullptr);
}

TEST_F(RoadsManagerDlgTest, TheRowImagesAreDrawnInTheGrid)
{
    RoadSet("A", { "a1" });
    RoadSet("B", { "b1" });
    Show();
    Tap(grid, 0, 0);
    ASSERT_EQ(Rows(), std::vector<std::string>({ "A", "a1", "B" }));
    // What the image at the start of a row's first cell holds: the box's
    // grey frame, the black of its plus or minus, the tile's light green.
    struct Seen {
        int frame = 0, black = 0, tile = 0;
    };
    const auto seen = [&](int row) {
        CRect cell;
        EXPECT_TRUE(grid->GetCellRect(row, 0, &cell));
        Seen s;
        for (int x = cell.left; x < cell.left + 20; ++x)
            for (int y = cell.top; y < cell.bottom; ++y) {
                const COLORREF c = UiRenderedPixel(grid->GetSafeHwnd(), x, y);
                s.frame += c == RGB(90, 90, 90);
                s.black += c == RGB(0, 0, 0);
                s.tile += c == RGB(200, 235, 200);
            }
        return s;
    };
    const struct {
        int row;
        const char* image;
        int frame, black, tile;
    } cases[] = {
        { 0, "open set: a minus", 36, 12, 0 },
        { 1, "road: a tile", 0, 0, 40 },
        { 2, "closed set: a plus", 36, 20, 0 },
    };
    for (const auto& c : cases) {
        const Seen s = seen(c.row);
        EXPECT_EQ(s.frame, c.frame) << c.image;
        EXPECT_EQ(s.black, c.black) << c.image;
        EXPECT_EQ(s.tile, c.tile) << c.image;
    }
}

TEST_F(RoadsManagerDlgTest, MapViewGivesTheMapTheScreenUntilTheCloseViewBarBringsTheManagerBack)
{
    BarFrame bars(app.get(), 320, 240);
    app->SetLayout(1151);
    RoadSet("Site", { "Main St" });
    CRoadsManagerDlg* manager = Show();
    Tap(grid, 1, 0);
    ASSERT_NE(manager->GetSelectedRoad(), nullptr);
    const int drawn = AlignmentDrawing();
    ASSERT_GT(drawn, 0);
    CToolButton* mapView = manager->GetToolButton(CRoadsManagerDlg::IdMapView);
    ASSERT_TRUE(mapView->IsWindowEnabled());
    UiClickCenter(mapView->GetSafeHwnd());
    UiPumpUntilIdle();
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_FALSE(manager->IsWindowVisible());
    EXPECT_EQ(frame->GetCloseViewDialog(), manager);
    EXPECT_TRUE(frame->GetCloseViewBar()->IsWindowVisible());
    // The chosen road stays drawn while the map has the screen.
    EXPECT_EQ(AlignmentDrawing(), drawn);

    // The frame's idle update leaves the bar's button as the bar has it.
    frame->GetCloseViewBar()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    ASSERT_TRUE(frame->GetCloseViewBar()->GetButton().IsWindowEnabled());
    UiClickCenter(frame->GetCloseViewBar()->GetButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(manager->IsWindowVisible());
    EXPECT_EQ(frame->GetCloseViewDialog(), nullptr);
    EXPECT_FALSE(frame->GetCloseViewBar()->IsWindowVisible());
    EXPECT_EQ(manager->GetSelectedRoad(), theLandXmlDocument.FindAlignment("Main St"));
    manager->HideModeless();
}

TEST_F(RoadsManagerDlgTest, DeleteRoadAfterClickingAnotherSetDeletesTheRoadFromItsOwnSet)
{
    CAlignments* a = RoadSet("A", { "a1", "a2" });
    CAlignments* b = RoadSet("B", { "b1" });
    CRoadsManagerDlg* manager = Show();
    Tap(grid, 0, 0); // unfold A
    Tap(grid, 1, 0); // a1
    CAlignment* a1 = a->Find("a1");
    ASSERT_EQ(manager->GetSelectedRoad(), a1);
    Tap(grid, 3, 0); // unfold B: a1 stays chosen
    EXPECT_EQ(manager->GetCurrentRoadSet(), b);
    EXPECT_EQ(manager->GetSelectedRoad(), a1);
    // Whatever held the road lets go of it.
    controller->SetCurrentAlignment(a1);
    controller->GetRoadEditor()->ShowModeless(1);
    controller->GetRoadEditor()->SetRoad(a1);
    controller->GetRoadEditor()->HideModeless();

    scripted.answers = { IDNO };
    UiClickCenter(manager->GetToolButton(CRoadsManagerDlg::IdDeleteRoad)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Confirm Delete");
    EXPECT_EQ(std::string(scripted.shown[0].text), "Delete road : a1?");
    EXPECT_EQ(a->Find("a1"), a1);

    scripted.answers = { IDYES };
    UiClickCenter(manager->GetToolButton(CRoadsManagerDlg::IdDeleteRoad)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(a->Find("a1"), nullptr);
    EXPECT_NE(a->Find("a2"), nullptr);
    EXPECT_NE(b->Find("b1"), nullptr);
    EXPECT_EQ(manager->GetSelectedRoad(), nullptr);
    EXPECT_EQ(controller->GetCurrentAlignment(), nullptr);
    EXPECT_EQ(controller->GetRoadEditor()->GetRoad(), nullptr);
    EXPECT_EQ(Rows(), std::vector<std::string>({ "A", "a2", "B", "b1" }));
    EXPECT_FALSE(manager->GetToolButton(CRoadsManagerDlg::IdDeleteRoad)->IsWindowEnabled());
}

TEST_F(RoadsManagerDlgTest, TheChosenRoadIsDrawnUntilClose)
{
    CAlignments* set = RoadSet("Site", { "Main St" });
    CRoadsManagerDlg* manager = Show();
    // One set with one road: the road's row is chosen, not yet drawn.
    EXPECT_EQ(manager->GetSelectedRoad(), set->Find("Main St"));
    EXPECT_TRUE(grid->IsCellSelected(1, 0));
    EXPECT_TRUE(manager->GetToolButton(CRoadsManagerDlg::IdManageRoad)->IsWindowEnabled());
    EXPECT_EQ(AlignmentDrawing(), 0);
    Tap(grid, 1, 0);
    EXPECT_GT(AlignmentDrawing(), 0);
    UiClickCenter(manager->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(manager->IsWindowVisible());
    EXPECT_EQ(AlignmentDrawing(), 0);
}

TEST_F(RoadsManagerDlgTest, ADoubleClickedRoadOpensInTheRoadEditor)
{
    CAlignments* set = RoadSet("Site", { "Main St", "Side St" });
    CRoadsManagerDlg* manager = Show();
    CRect rect;
    ASSERT_TRUE(grid->GetCellRect(2, 0, &rect));
    UiDoubleClick(grid->GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_FALSE(manager->IsWindowVisible());
    EXPECT_EQ(controller->GetRoadEditor()->GetRoad(), set->Find("Side St"));
    // Closing the Road Editor brings the manager back.
    controller->GetRoadEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(manager->IsWindowVisible());
}

// A road whose alignment was opened in the Alignment editor (its element
// chosen), then deleted in the manager: the next road opens in the Road
// Editor and the Alignment editor with its own elements only.
TEST_F(RoadsManagerDlgTest, ARoadDeletedAfterItsAlignmentWasEditedLeavesTheEditorsToTheNext)
{
    CAlignments* set = RoadSet("Site", { "Main St", "Side St" });
    CRoadsManagerDlg* manager = Show();
    CAlignment* gone = set->Find("Main St");
    CAlignment* next = set->Find("Side St");
    auto openInEditor = [&](int row) {
        CRect rect;
        ASSERT_TRUE(grid->GetCellRect(row, 0, &rect));
        UiDoubleClick(grid->GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
        UiPumpUntilIdle();
        CAlignSettings* editor = controller->GetRoadEditor();
        PickMenuEntry(editor->GetToolButton(CAlignSettings::IdAlignment), 0); // Edit
        CAlignEditorDlg* align = editor->GetAlignEditor();
        ASSERT_TRUE(align->IsWindowVisible());
        Tap(align->GetGrid(), 1, 0);
        UiClickCenter(align->GetButton1()->GetSafeHwnd());
        UiPumpUntilIdle();
        editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
    };
    openInEditor(1);
    ASSERT_TRUE(manager->IsWindowVisible());
    Tap(grid, 1, 0);
    ASSERT_EQ(manager->GetSelectedRoad(), gone);
    scripted.answers = { IDYES };
    UiClickCenter(manager->GetToolButton(CRoadsManagerDlg::IdDeleteRoad)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(set->Find("Main St"), nullptr);
    EXPECT_EQ(controller->GetRoadEditor()->GetAlignEditor()->GetRoad(), nullptr);
    openInEditor(1);
    EXPECT_EQ(controller->GetRoadEditor()->GetRoad(), next);
    EXPECT_EQ(controller->GetRoadEditor()->GetAlignEditor()->GetRoad(), next);
}

// The highlighted road is the chosen one whether a tap or the list itself
// highlighted it: the arrows go on from it and Enter opens the road it
// lands on in the Road Editor.
struct HighlightedRoadCase {
    const char* name;
    std::vector<const char*> roads;
    std::vector<int> taps; // rows tapped before the keys (none: the keyboard just enters the list)
    std::vector<UINT> keys;
    const char* opened;
};

void PrintTo(const HighlightedRoadCase& c, std::ostream* out) { *out << c.name; }

class RoadsListKeysTest : public RoadsManagerDlgTest, public ::testing::WithParamInterface<HighlightedRoadCase> {};

TEST_P(RoadsListKeysTest, TheArrowsGoOnFromTheHighlightedRoadAndEnterOpensIt)
{
    const HighlightedRoadCase& c = GetParam();
    CAlignments* set = RoadSet("Site", c.roads);
    CRoadsManagerDlg* manager = Show();
    if (c.taps.empty())
        grid->SetFocus();
    for (int row : c.taps) {
        Tap(grid, row, 0);
        UiAdvanceClock(1000); // the next tap is a tap, not a double tap
    }
    UiPumpUntilIdle();
    for (UINT key : c.keys) {
        UiKeyPress(key);
        UiPumpUntilIdle();
    }
    CAlignment* expected = set->Find(c.opened);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(manager->GetSelectedRoad(), expected);
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_FALSE(manager->IsWindowVisible());
    EXPECT_EQ(controller->GetRoadEditor()->GetRoad(), expected);
}

INSTANTIATE_TEST_SUITE_P(RoadsList, RoadsListKeysTest,
    ::testing::Values(
        // The only road is highlighted when the list opens.
        HighlightedRoadCase { "OnlyRoad", { "Main St" }, {}, {}, "Main St" },
        HighlightedRoadCase { "OnlyRoadUpAndDown", { "Main St" }, {}, { VK_UP, VK_DOWN }, "Main St" },
        // Folding and unfolding the set highlights the chosen road again.
        HighlightedRoadCase { "RefoldedThenEnter", { "a", "b", "c" }, { 2, 0, 0 }, {}, "b" },
        HighlightedRoadCase { "RefoldedThenDown", { "a", "b", "c" }, { 2, 0, 0 }, { VK_DOWN }, "c" },
        HighlightedRoadCase { "RefoldedThenUp", { "a", "b", "c" }, { 2, 0, 0 }, { VK_UP }, "a" }),
    [](const ::testing::TestParamInfo<HighlightedRoadCase>& info) { return std::string(info.param.name); });
