// The alignment editor: elements added after the selection and started
// where the one before ends, end stations in the grid, the
// spiral-curve-spiral group, delete asking by position, elements left
// without a length removed, and Cancel putting the geometry back.
#include "RoadEditorTestSupport.h"

#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"
#include "mapview/CNDCControl.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/scene/Scene.h"
#include "ui/ToolButton.h"

namespace kw_align_editor_dlg_test {

// Opens the alignment editor on a road whose geometry is still empty, so each test builds its own
// elements. Expected stations and northings all count from station 1000 and northing 200.
class AlignEditorDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // The road: POB (E 500, N 200), start station 1000, no elements.
        road.SetName("Main St");
        road.SetStaStart(1000.0);
        // The point is handed to the road and the fixture does not delete it. The geometry below
        // is likewise left to the road's collection.
        auto* start = new CStart();
        start->SetEasting(500.0);
        start->SetNorthing(200.0);
        road.SetStartPoint(start);
        geometry = new CCoordGeom(road.GetCoordGeomCollection());
        road.GetCoordGeomCollection()->AddTail(geometry);
        dialog = std::make_unique<CAlignEditorDlg>();
        // The dialog is shown before it gets its road, the same order the tests use when they open
        // it a second time.
        dialog->ShowModeless(1);
        dialog->SetAlignment(&road);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }

    void TearDown() override
    {
        // The dialog works on `road` and on the windows of the base fixture, so it goes before
        // either of them.
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    // Adds a line through the menu of the Add button and types its length
    // into the line editor, then OK.
    void AddLine(const char* length)
    {
        // The keys are queued before the click because the menu opens inside it and waits for
        // input; sent afterwards they would come too late.
        UiQueueIdleAction([] {
            UiKeyPress(VK_HOME);
            UiKeyPress(VK_RETURN); // "Line (Tangent)", the first entry
        });
        UiClickCenter(dialog->GetToolButton(CAlignEditorDlg::IdAdd)->GetSafeHwnd());
        UiPumpUntilIdle();
        CLineTangentDlg* editor = dialog->GetLineEditor();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // count checks still matter.
        ASSERT_TRUE(editor->IsWindowVisible());
        ASSERT_FALSE(dialog->IsWindowVisible());
        // The typed length has to be committed to the cell before OK closes the line editor.
        EndEdit(editor, editor->GetGrid(), CLineTangentDlg::RowLength, 1, length);
        editor->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
    }

    CGeomElement* Element(int index) const { return geometry->GetGeometry().GetAt(index); }
    int Count() const { return geometry->GetGeometry().GetCount(); }

    CAlignment road;
    // Tests go on reading through this pointer after Cancel, so the editor must restore the
    // elements inside this same object, not put another in its place.
    CCoordGeom* geometry = nullptr;
    std::unique_ptr<CAlignEditorDlg> dialog;
    CGridCtrl* grid = nullptr;
};

} // namespace kw_align_editor_dlg_test
using namespace kw_align_editor_dlg_test;

TEST_F(AlignEditorDlgTest, LinesFollowOnFromThePointOfBeginning)
{
    EXPECT_EQ(std::string(dialog->GetCaption()), "Alignment: Main St");
    AddLine("100");
    ASSERT_EQ(Count(), 1);
    auto* first = dynamic_cast<CLine*>(Element(0));
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->GetStaStart(), 1000.0);
    EXPECT_NEAR(first->GetStart()->GetEasting(), 500.0, 1e-9);
    EXPECT_NEAR(first->GetStart()->GetNorthing(), 200.0, 1e-9);
    // With no direction typed the line runs due north, so a length of 100 takes the northing from
    // 200 to 300.
    EXPECT_NEAR(first->GetEnd()->GetNorthing(), 300.0, 1e-9);
    EXPECT_TRUE(dialog->IsWindowVisible());

    AddLine("50");
    ASSERT_EQ(Count(), 2);
    auto* second = dynamic_cast<CLine*>(Element(1));
    ASSERT_NE(second, nullptr);
    // The second line takes over where the first ends: station 1000 + 100 and northing 300, then
    // 50 further to 350.
    EXPECT_DOUBLE_EQ(second->GetStaStart(), 1100.0);
    EXPECT_NEAR(second->GetStart()->GetNorthing(), 300.0, 1e-9);
    EXPECT_NEAR(second->GetEnd()->GetNorthing(), 350.0, 1e-9);

    // Row 0 holds the headings, so element n, counted from 0, is in row n + 1.
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(grid, 0, 2), "End Station");
    EXPECT_EQ(Text(grid, 1, 0), "Line");
    EXPECT_EQ(Text(grid, 1, 1), "100.0000");
    // The expected text is made by the same units object, so the check does not depend on how a
    // station is written.
    EXPECT_EQ(Text(grid, 1, 2), std::string(units->FormatDistance(1100.0, 1, 0, 0, -1)));
    EXPECT_EQ(Text(grid, 2, 2), std::string(units->FormatDistance(1150.0, 1, 0, 0, -1)));
    EXPECT_EQ(grid->GetItemBkColour(1, 0), RGB(245, 245, 255));
    EXPECT_EQ(grid->GetItemBkColour(2, 0), RGB(255, 255, 255));
    EXPECT_DOUBLE_EQ(road.GetLength(), 150.0);
}

TEST_F(AlignEditorDlgTest, AnElementIsInsertedAfterTheSelectedOne)
{
    AddLine("100");
    AddLine("50");
    // Row 1 is the first element. Selecting it makes the next line go between the two instead of
    // at the end.
    Tap(grid, 1, 0);
    EXPECT_EQ(dialog->GetSelectedElement(), Element(0));
    EXPECT_TRUE(dialog->GetToolButton(CAlignEditorDlg::IdEdit)->IsWindowEnabled());
    AddLine("25");
    ASSERT_EQ(Count(), 3);
    EXPECT_DOUBLE_EQ(Element(1)->GetLength(), 25.0);
    // The line after it was chained on: it now starts 125 along.
    auto* last = dynamic_cast<CLine*>(Element(2));
    // The 50 line is now last: 1000 + 100 + 25 gives station 1125, and 200 + 125 gives northing
    // 325.
    EXPECT_DOUBLE_EQ(last->GetStaStart(), 1125.0);
    EXPECT_NEAR(last->GetStart()->GetNorthing(), 325.0, 1e-9);
}

TEST_F(AlignEditorDlgTest, AnElementLeftWithoutALengthIsRemoved)
{
    AddLine("100");
    // Calling the handler directly skips the menu. The new element is already in the geometry
    // while its editor is open, hence the count of 2.
    dialog->OnAddElement(CAlignEditorDlg::CmdAddLine);
    ASSERT_EQ(Count(), 2);
    dialog->GetLineEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Count(), 1);
    // The removed element must not stay selected, or Delete would act on an element that is gone.
    EXPECT_EQ(dialog->GetSelectedElement(), nullptr);
    EXPECT_FALSE(dialog->GetToolButton(CAlignEditorDlg::IdDelete)->IsWindowEnabled());
}

TEST_F(AlignEditorDlgTest, SpiralCurveSpiralInsertsThreeElements)
{
    AddLine("100");
    dialog->OnAddElement(CAlignEditorDlg::CmdAddSpiralCurveSpiral);
    // One command adds three elements at once, before any value is typed: the line plus spiral,
    // curve and spiral.
    ASSERT_EQ(Count(), 4);
    EXPECT_NE(dynamic_cast<CSpiral*>(Element(1)), nullptr);
    EXPECT_NE(dynamic_cast<CCurve*>(Element(2)), nullptr);
    EXPECT_NE(dynamic_cast<CSpiral*>(Element(3)), nullptr);
    CSpiralCurveSpiralDlg* editor = dialog->GetSpiralCurveSpiralEditor();
    ASSERT_TRUE(editor->IsWindowVisible());
    const struct {
        int row;
        const char* text;
    } entries[] = {
        { CSpiralCurveSpiralDlg::RowSpiralInLength, "40" },
        { CSpiralCurveSpiralDlg::RowSpiralOutLength, "60" },
        { CSpiralCurveSpiralDlg::RowRadius, "200" },
        { CSpiralCurveSpiralDlg::RowCurveLength, "50" },
    };
    for (const auto& e : entries)
        EndEdit(editor, editor->GetGrid(), e.row, 1, e.text);
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(Count(), 4);
    // Row 4 is the last element. The line ends at 1100, and 40 + 50 + 60 brings the end station to
    // 1250.
    EXPECT_EQ(Text(grid, 4, 2), std::string(units->FormatDistance(1250.0, 1, 0, 0, -1)));
    // The TS is where the line ends.
    auto* spiralIn = static_cast<CSpiral*>(Element(1));
    EXPECT_NEAR(spiralIn->GetStart()->GetNorthing(), 300.0, 1e-9);
    EXPECT_DOUBLE_EQ(spiralIn->GetStaStart(), 1100.0);
}

TEST_F(AlignEditorDlgTest, DeleteAsksByPositionAndRechains)
{
    AddLine("100");
    AddLine("50");
    AddLine("30");
    // Row 2 is the element at index 1, which the question must call element 2.
    Tap(grid, 2, 1);
    scripted.shown.clear();
    // Only the first question gets the scripted No, so the count must stay at 3 before the second
    // call deletes.
    scripted.answers = { IDNO };
    dialog->OnDeleteElement();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Delete element 2?");
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Delete Element");
    EXPECT_EQ(Count(), 3);
    dialog->OnDeleteElement(); // answered Yes
    ASSERT_EQ(Count(), 2);
    auto* last = dynamic_cast<CLine*>(Element(1));
    // With the 50 line gone, the 30 line moves back from 1150 to 1100 and ends at 1130.
    EXPECT_DOUBLE_EQ(last->GetStaStart(), 1100.0);
    EXPECT_NEAR(last->GetStart()->GetNorthing(), 300.0, 1e-9);
    EXPECT_EQ(Text(grid, 2, 2), std::string(units->FormatDistance(1130.0, 1, 0, 0, -1)));
}

TEST_F(AlignEditorDlgTest, CancelPutsTheGeometryBackAndOkKeepsIt)
{
    AddLine("100");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog->GetResult(), 1);
    EXPECT_EQ(Count(), 1);

    // The second session starts from the geometry OK kept, so Cancel must return to one line of
    // 100, not to an empty road.
    dialog->ShowModeless(1);
    dialog->SetAlignment(&road);
    AddLine("50");
    AddLine("30");
    // Deletes the original 100 line, so Cancel has to bring back a removed element as well as drop
    // the two added ones.
    Tap(grid, 1, 0);
    dialog->OnDeleteElement();
    EXPECT_EQ(Count(), 2);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->GetResult(), 0);
    ASSERT_EQ(Count(), 1);
    EXPECT_DOUBLE_EQ(Element(0)->GetLength(), 100.0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    // The preview in the map's work area has to go with the dialog.
    EXPECT_LE(countContents(workareaSegment(map.view, "alignment"), "everything"), 0);
}

// Add, OK in the editor above, then Cancel here: the road as it was, the
// length it carries (and so writes) included.
TEST_F(AlignEditorDlgTest, CancelAfterASpiralCurveSpiralPutsTheRoadsLengthBack)
{
    AddLine("200");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_DOUBLE_EQ(road.GetLength(), 200.0);

    dialog->ShowModeless(1);
    dialog->SetAlignment(&road);
    UiPumpUntilIdle();
    dialog->OnAddElement(CAlignEditorDlg::CmdAddSpiralCurveSpiral);
    CSpiralCurveSpiralDlg* editor = dialog->GetSpiralCurveSpiralEditor();
    ASSERT_TRUE(editor->IsWindowVisible());
    for (const auto& e : { std::pair { CSpiralCurveSpiralDlg::RowSpiralInLength, "40" },
             std::pair { CSpiralCurveSpiralDlg::RowSpiralOutLength, "60" },
             std::pair { CSpiralCurveSpiralDlg::RowRadius, "200" },
             std::pair { CSpiralCurveSpiralDlg::RowCurveLength, "50" } })
        EndEdit(editor, editor->GetGrid(), e.first, 1, e.second);
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    // 200 for the line and 40 + 50 + 60 for the group make 350, which shows that the road's length
    // did change before Cancel.
    EXPECT_DOUBLE_EQ(road.GetLength(), 350.0);

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    ASSERT_EQ(Count(), 1);
    // Whether the road carries a length is checked apart from its value, as the case below needs
    // it to be absent again.
    EXPECT_TRUE(road.HasLength());
    EXPECT_DOUBLE_EQ(road.GetLength(), 200.0);

    // A road that carried no length carries none again.
    road.ClearLength();
    dialog->ShowModeless(1);
    dialog->SetAlignment(&road);
    UiPumpUntilIdle();
    AddLine("30");
    // Adding a line gives the road a length, so the check after Cancel proves that it was taken
    // away again.
    EXPECT_TRUE(road.HasLength());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(road.HasLength());
}

TEST_F(AlignEditorDlgTest, ACurveIsEditedInTheCurveEditor)
{
    AddLine("100");
    dialog->OnAddElement(CAlignEditorDlg::CmdAddCurve);
    CCurveEditorDlg* editor = dialog->GetCurveEditor();
    ASSERT_TRUE(editor->IsWindowVisible());
    // A new curve left without a length goes again.
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Count(), 1);

    dialog->OnAddElement(CAlignEditorDlg::CmdAddCurve);
    // The mode is chosen before the values are typed, since radius and delta are the entries that
    // define the curve in it.
    editor->SelectMode(3097); // Radius - Delta Angle
    EndEdit(editor, editor->GetGrid(), CCurveEditorDlg::RowRadius, 1, "200");
    EndEdit(editor, editor->GetGrid(), CCurveEditorDlg::RowDelta, 1, "30");
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(Count(), 2);
    auto* curve = dynamic_cast<CCurve*>(Element(1));
    ASSERT_NE(curve, nullptr);
    // It starts where the line ends, on its direction.
    EXPECT_NEAR(curve->GetStart()->GetNorthing(), 300.0, 1e-9);
    EXPECT_DOUBLE_EQ(curve->GetStaStart(), 1100.0);
    // The length is radius times the angle in radians: 200 over 30 degrees is about 104.72.
    EXPECT_NEAR(curve->GetLength(), 200.0 * 30.0 * M_PI / 180.0, 1e-6);
    EXPECT_EQ(Text(grid, 2, 0), "Curve");
}

namespace kw_align_editor_dlg_test {

// On a hand-held screen View shows the map in the dialog, fitted to the
// road, and Map View hands the whole screen to the map.
TEST_F(AlignEditorDlgTest, OnAHandHeldScreenViewShowsTheMapAndMapViewGivesItTheScreen)
{
    // The layout changes after SetUp has opened the dialog, so the buttons must follow the current
    // layout, not the one at opening.
    app->SetLayout(1151);
    AddLine("100");
    CToolButton* view = dialog->GetToolButton(CAlignEditorDlg::IdView);
    CNDCControl* preview = dialog->GetPreview();
    ASSERT_NE(preview, nullptr);
    // The preview control exists from the start and stays hidden until View is pressed.
    EXPECT_FALSE(preview->IsWindowVisible());
    UiClickCenter(view->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(view->GetWindowTextString(), CString("Hide Map"));
    EXPECT_TRUE(preview->IsWindowVisible());
    // The query below looks in the open segment, so the preview's own is opened first and closed
    // again after it.
    ASSERT_NE(scene_open_segment_by_key(preview->GetWindowSegment()), kSceneNoKey);
    EXPECT_EQ(scene_show_existence("includes"), 1) << "the main map, once";
    scene_close_segment();
    // Shown again: still one view of the map.
    UiClickCenter(view->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(preview->IsWindowVisible());
    EXPECT_EQ(view->GetWindowTextString(), CString("Show Map"));
    // Showing the map a second time must not include it twice, so the count is taken again.
    UiClickCenter(view->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_NE(scene_open_segment_by_key(preview->GetWindowSegment()), kSceneNoKey);
    EXPECT_EQ(scene_show_existence("includes"), 1);
    scene_close_segment();
    // Sets a small hand-held size, so the picture written below shows the layout at 320 by 240.
    dialog->MoveWindow(0, 0, 320, 240);
    dialog->Invalidate();
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(), TestOutputPath("roadui_align_preview_320x240.png").c_str()));
    UiClickCenter(dialog->GetToolButton(CAlignEditorDlg::IdMapView)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    // On the desktop Map View does nothing: the map is beside the dialog.
    app->SetLayout(1947);
    // Map View has hidden the dialog, so it is shown again; otherwise the last check could not
    // tell whether OnMapView left it alone.
    dialog->ShowModeless(1);
    UiPumpUntilIdle();
    dialog->OnMapView();
    EXPECT_TRUE(dialog->IsWindowVisible());
}

} // namespace kw_align_editor_dlg_test
using namespace kw_align_editor_dlg_test;

