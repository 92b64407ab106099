// The line tool: the map message of each kind of segment, which commands a
// figure offers, and what the commands do to the figures and the tool-bar
// mode.
#include "FigureToolsFixture.h"

#include "records/CFigureListDlg.h"
#include "records/CLineCmdBar.h"
#include "mapview/CSelectLineToolbar.h"
#include "records/CLinePartitionToolbar.h"
#include "shell/ReportViewerDlg.h"

namespace kw_line_cmd_bar_test {

// Drives the line tool's bar through its command handlers and checks the selected segment, the
// figures and the frame's tool-bar mode afterwards. A segment is given by the node it starts at,
// so the bar holds one node and the segment runs on to the nodes after it. Message boxes are
// answered from the fixture's queue, which a test fills just before the command that asks; with an
// empty queue the answer is No. Commands that open a dialog do not return until it ends, so the
// test queues an action beforehand that works the dialog from inside its loop. Mode 6 is the line
// tool and mode 3 the plain map.
class LineCmdBarTest : public FigureToolsFixture {
protected:
    CLineCmdBar* Bar() { return app->GetMainFrame()->GetLineCmdBar(); }
    CMainFrame* Frame() { return app->GetMainFrame(); }

    // A(0,0) - B(30,0) - C(30,10) - D(0,10), coded CURB (east, north).
    FigureRecord* Square()
    {
        return Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 30, 0), LineCommandStraight },
                         { Point("3", 30, 10), LineCommandStraight }, { Point("4", 0, 10), LineCommandStraight } },
            curb);
    }
    // Opens the tool as the frame does, then lets pending window messages run, so that button
    // states and positions can be checked at once.
    void Open(FigureNode* node)
    {
        Frame()->ShowLineToolbar(1, node);
        UiPumpUntilIdle();
    }
};

TEST_F(LineCmdBarTest, MapMessageNamesTheSegment)
{
    FigureRecord* arcs = Build({ { Point("1", 0, 0), LineCommandStraight },
                                   { Point("2", 5, 5), LineCommandArcThroughPoint },
                                   { Point("3", 10, 0), LineCommandStraight },
                                   { Point("4", 10, -5), LineCommandArcByCentre },
                                   { Point("5", 10, -10), LineCommandStraight },
                                   { Point("6", 20, -10), LineCommandStraight },
                                   { Point("7", 25, -5), LineCommandArcThroughPoint } },
        fence);
    // The kind of a segment comes from the node after its start: node 1 is straight itself, but
    // node 2 is an arc through a point, so the segment from 1 is a three-point arc ending at 3.
    FigureNode* n1 = arcs->first_node;
    FigureNode* n3 = n1->next->next;
    FigureNode* n5 = n3->next->next;
    // Point 7 is an arc's middle point with no node after it, so the arc has no end yet and is
    // named as partial.
    FigureNode* n6 = n5->next;
    FigureRecord* plain = Build({ { Point("8", 0, 0), LineCommandStraight }, { Point("9", 1, 0), LineCommandStraight } });
    plain->code = nullptr;
    plain->sequence = 4;
    FigureRecord* dxf = Build({ { Point("21", 0, 0), LineCommandStraight }, { Point("22", 1, 0), LineCommandStraight },
        { Point("23", 2, 0), LineCommandStraight }, { Point("24", 3, 0), LineCommandStraight } });
    // For type 6 the message takes the description as the layer name and arc_kind as the segment's
    // kind, again from the following node: 2 on the second node makes the first segment a
    // three-point arc, 1 on the third makes the second a plain arc.
    dxf->figure_type = 6;
    std::snprintf(dxf->description, sizeof dxf->description, "%s", "ROADS");
    dxf->first_node->next->arc_kind = 2;
    dxf->first_node->next->next->arc_kind = 1;
    FigureRecord* xml = Build({ { Point("31", 0, 0), LineCommandStraight }, { Point("32", 1, 0), LineCommandStraight } });
    // Type 7 has a fixed text, without code, sequence or points.
    xml->figure_type = 7;

    const struct {
        const FigureNode* node;
        const char* text;
    } cases[] = {
        { n1, "3Pt Arc FENCE:1  1 thru 2 to 3" },
        { n3, "Arc FENCE:1  3 rad 4 to 5" },
        { n5, "Line FENCE:1  5 to 6" },
        { n6, "Partial 3Pt Arc FENCE:1  6 thru 7" },
        { plain->first_node, "Line No Desc:4  8 to 9" },
        { dxf->first_node, "3Pt Arc on DXF Layer:ROADS" },
        { dxf->first_node->next, "Arc on DXF Layer:ROADS" },
        { dxf->first_node->next->next, "Line on DXF Layer:ROADS" },
        { xml->first_node, "XML Line" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CLineCmdBar::FormatMapMessage(c.node)), c.text);
}

TEST_F(LineCmdBarTest, TheLastNodeStartsNoSegment)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    const std::string before(Bar()->GetMapMessage());
    // The last node has no segment after it, so the call is ignored and the selection, message and
    // report stay as they were.
    Bar()->SetSegment(CFigureDatabase::GetLastNode(figure));
    EXPECT_EQ(Bar()->GetSegment(), figure->first_node);
    EXPECT_EQ(std::string(Bar()->GetMapMessage()), before);
    EXPECT_FALSE(Bar()->GetReportText().IsEmpty());
}

TEST_F(LineCmdBarTest, TheFigureTypeDecidesTheCommands)
{
    FigureRecord* figure = Square();
    const UINT all[] = { CLineCmdBar::IDC_CLOSE_TOOL, CLineCmdBar::IDC_OFFSET, CLineCmdBar::IDC_ATTACH_DXF,
        CLineCmdBar::IDC_PARTITION, CLineCmdBar::IDC_MAKE_CURRENT, CLineCmdBar::IDC_REVERSE,
        CLineCmdBar::IDC_CLOSE_LINE, CLineCmdBar::IDC_FINISH, CLineCmdBar::IDC_DELETE_SEGMENT,
        CLineCmdBar::IDC_DELETE_LINE, CLineCmdBar::IDC_CHOOSE, CLineCmdBar::IDC_CONVERT, CLineCmdBar::IDC_STAKE,
        CLineCmdBar::IDC_DRAW, CLineCmdBar::IDC_REPORT };
    // Collects the enabled commands in the order of the list above, so the expected lists must
    // keep that order too. It also checks that each button's window agrees with what the bar says
    // about the command.
    auto enabled = [&] {
        std::vector<UINT> ids;
        for (UINT id : all)
            if (Bar()->IsCommandEnabled(id)) {
                ids.push_back(id);
                EXPECT_TRUE(Bar()->GetButton(id)->IsWindowEnabled()) << id;
            } else {
                EXPECT_FALSE(Bar()->GetButton(id)->IsWindowEnabled()) << id;
            }
        return ids;
    };
    Open(figure->first_node);
    std::vector<UINT> ordinary(std::begin(all), std::end(all));
    // An ordinary figure offers 14 of the 15 commands; only attaching a DXF line is left out.
    ordinary.erase(std::find(ordinary.begin(), ordinary.end(), CLineCmdBar::IDC_ATTACH_DXF));
    EXPECT_EQ(enabled(), ordinary);
    // Convert and Attach DXF are never shown together here: the type of the figure decides which
    // of the two is visible.
    EXPECT_TRUE(Bar()->GetButton(CLineCmdBar::IDC_CONVERT)->IsWindowVisible());
    EXPECT_FALSE(Bar()->GetButton(CLineCmdBar::IDC_ATTACH_DXF)->IsWindowVisible());

    figure->figure_type = 5;
    // The type was changed behind the bar's back, so the segment is set again to make the bar work
    // out its commands anew.
    Bar()->SetSegment(figure->first_node);
    EXPECT_EQ(enabled(), (std::vector<UINT> { CLineCmdBar::IDC_CLOSE_TOOL, CLineCmdBar::IDC_OFFSET,
                             CLineCmdBar::IDC_STAKE, CLineCmdBar::IDC_REPORT }));
    // Type 5 loses most of the commands but keeps the ordinary message with code and points.
    EXPECT_EQ(std::string(Bar()->GetMapMessage()), "Line CURB:1  1 to 2");

    figure->figure_type = 6;
    Bar()->SetSegment(figure->first_node);
    UiPumpUntilIdle();
    EXPECT_EQ(enabled(), (std::vector<UINT> { CLineCmdBar::IDC_CLOSE_TOOL, CLineCmdBar::IDC_OFFSET,
                             CLineCmdBar::IDC_ATTACH_DXF, CLineCmdBar::IDC_STAKE, CLineCmdBar::IDC_REPORT }));
    EXPECT_FALSE(Bar()->GetButton(CLineCmdBar::IDC_CONVERT)->IsWindowVisible());
    EXPECT_TRUE(Bar()->GetButton(CLineCmdBar::IDC_ATTACH_DXF)->IsWindowVisible());
    // Back to an ordinary figure before the fixture is torn down.
    figure->figure_type = 0;
}

TEST_F(LineCmdBarTest, PartitionIsOfferedForLinesAndCentreArcsOnly)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight },
        { Point("2", 10, 0), LineCommandStraight }, { Point("3", 20, 1), LineCommandSpline },
        { Point("4", 30, 0), LineCommandSpline } });
    FigureNode* straight = figure->first_node;
    // This node is itself straight; the segment is a spline because the node after it, point 3, is
    // one.
    FigureNode* spline = straight->next;
    Open(spline);
    EXPECT_FALSE(Bar()->IsCommandEnabled(CLineCmdBar::IDC_PARTITION));
    // The handler is called although its button is disabled: it must refuse by itself, and the
    // mode stays 6.
    Bar()->OnPartition();
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);

    Bar()->SetSegment(straight);
    Bar()->OnPartition();
    EXPECT_EQ(Frame()->GetToolbarMode(), 27);
    EXPECT_EQ(Frame()->GetLinePartitionToolbar()->GetSelectedNode(), straight);
    // Closing the partition tool goes back to the plain map, not the line tool.
    Frame()->ShowLinePartitionToolbar(0, nullptr);
    // Unlike the drawing tool, which returns to the line tool with mode 6.
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
}

TEST_F(LineCmdBarTest, FinishingTheCurrentFigureClosesTheTool)
{
    FigureRecord* current = Square();
    FigureRecord* other = Build({ { Point("5", 50, 0), LineCommandStraight }, { Point("6", 60, 0), LineCommandStraight } });
    // Two figures are needed, since finishing the current one and finishing another end
    // differently.
    figures->SelectCurrentFigure(current);

    Open(other->first_node);
    answers = { IDYES };
    Bar()->OnFinish();
    EXPECT_EQ(other->status, 1);
    // Finishing a figure that is not the current one changes only its status; the tool stays open
    // and the current figure stays current.
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
    EXPECT_EQ(figures->GetCurrentFigure(), current);

    Bar()->SetSegment(current->first_node);
    answers = { IDNO };
    Bar()->OnFinish();
    // With No nothing changes, so the same segment can be used for the second try.
    EXPECT_EQ(current->status, 0);
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
    answers = { IDYES };
    Bar()->OnFinish();
    EXPECT_EQ(current->status, 1);
    // Now the finished figure was the current one: there is no current figure any more and the
    // tool closes to the plain map.
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_EQ(boxCaptions.back(), "Finish Figure");
    EXPECT_EQ(boxes.back(), "Change status to Finished?");
}

TEST_F(LineCmdBarTest, CloseCurrentLineClosesThenAsks)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    // The No answers only the question about the status. The line is closed before that question
    // and without asking, so the first point appears again at the end all the same.
    answers = { IDNO };
    Bar()->OnCloseLine();
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3", "4", "1" }));
    EXPECT_EQ(boxes.back(), "Change status to Finished?");
    EXPECT_EQ(figure->closed, 1);

    // A closed figure is not reversed.
    Bar()->OnReverse();
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3", "4", "1" }));
}

TEST_F(LineCmdBarTest, ReverseKeepsTheSelectedSegment)
{
    FigureRecord* figure = Square();
    Open(figure->first_node->next); // segment 2 to 3
    Bar()->OnReverse();
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "4", "3", "2", "1" }));
    ASSERT_NE(Bar()->GetSegment(), nullptr);
    // The selection stays on the same stretch of line, but its start changes: in the order 4, 3,
    // 2, 1 the segment that ran from 2 to 3 now starts at 3.
    EXPECT_STREQ(Bar()->GetSegment()->point.id, "3");
    EXPECT_EQ(std::string(Bar()->GetMapMessage()), "Line CURB:1  3 to 2");
}

TEST_F(LineCmdBarTest, DeleteSegmentOnlyWhenConfirmed)
{
    FigureRecord* figure = Square();
    const int number = figure->number;
    Open(figure->first_node->next);
    answers = { IDCANCEL };
    Bar()->OnDeleteSegment();
    EXPECT_EQ(boxes.back(), "Selected line segment will be deleted. Press OK to confirm");
    EXPECT_EQ(boxCaptions.back(), "Delete Segment?");
    // After Cancel both the figure and the selection must be untouched, since the same segment is
    // deleted in the next step.
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3", "4" }));
    EXPECT_NE(Bar()->GetSegment(), nullptr);

    answers = { IDOK };
    Bar()->OnDeleteSegment();
    EXPECT_EQ(Bar()->GetSegment(), nullptr);
    // Looked up again by number: removing the middle segment splits the line, and the part from 1
    // to 2 is the one that keeps the old number.
    FigureRecord* first = figures->FindFigure(number);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Ids(first), (std::vector<std::string> { "1", "2" }));
    // Without a selection nothing acts on a figure.
    Bar()->OnDeleteLine();
    // The count of 2 is the two halves, 1 to 2 and 3 to 4, both still there.
    EXPECT_EQ(figures->GetFigureCount(), 2);
}

TEST_F(LineCmdBarTest, DeleteEntireLineEndsTheCurrentLine)
{
    FigureRecord* figure = Square();
    figures->SelectCurrentFigure(figure);
    Open(figure->first_node);
    // A refusal must keep the figure and the selected segment, which the second try then uses.
    answers = { IDNO };
    Bar()->OnDeleteLine();
    EXPECT_EQ(figures->GetFigureCount(), 1);
    EXPECT_EQ(Bar()->GetSegment(), figure->first_node);
    answers = { IDYES };
    Bar()->OnDeleteLine();
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_EQ(Bar()->GetSegment(), nullptr);
    // The deleted figure was the current one, so the current line ends with it, the tool closes
    // and no row of it stays in the table.
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(LineCmdBarTest, ConvertSwitchesBetweenLinesAndSplines)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    answers = { IDNO };
    Bar()->OnConvert();
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 0, 0, 0 }));
    answers = { IDYES };
    Bar()->OnConvert();
    // Each direction asks its own question: the first Yes turns the lines into splines, the second
    // turns them back.
    EXPECT_TRUE(CFigureDatabase::HasSplineNodes(figure));
    answers = { IDYES };
    Bar()->OnConvert();
    EXPECT_FALSE(CFigureDatabase::HasSplineNodes(figure));
}

TEST_F(LineCmdBarTest, ChooseLineListsFinishedFiguresAndCancelKeepsTheSelection)
{
    FigureRecord* first = Square();
    FigureRecord* finished = Build({ { Point("5", 50, 0), LineCommandStraight }, { Point("6", 60, 0), LineCommandStraight } });
    // Marks the second figure as finished, to show that the list offers it along with the active
    // one.
    figures->SetFigureActive(finished, false);
    Open(first->first_node);

    int listed = 0;
    // Queued before OnChoose, which runs the dialog's modal loop and returns only when the dialog
    // has ended. The action therefore runs while the list is open, and the local variables it
    // captures by reference are still alive.
    UiQueueIdleAction([&] {
        CFigureListDlg* list = ActiveDialog<CFigureListDlg>();
        ASSERT_NE(list, nullptr);
        // The grid's heading counts as a row, so one is taken off; two figures make three rows.
        listed = list->GetGrid().GetRowCount() - 1;
        list->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Bar()->OnChoose();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(Bar()->GetSegment(), first->first_node);

    UiQueueIdleAction([&] {
        CFigureListDlg* list = ActiveDialog<CFigureListDlg>();
        ASSERT_NE(list, nullptr);
        const int row = list->FindRow(finished);
        // The row is looked up by figure, so the test does not depend on how the list is sorted.
        // OK then takes the selected row.
        list->GetGrid().SetSelectedRange(row, 0, row, 4);
        list->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Bar()->OnChoose();
    EXPECT_EQ(Bar()->GetSegment(), finished->first_node);
}

TEST_F(LineCmdBarTest, MakeCurrentLineAndClosingTheTool)
{
    FigureRecord* figure = Square();
    // The figure starts out finished, so making it current also has to set its status back to 0.
    figures->SetFigureActive(figure, false);
    Open(figure->first_node);
    Bar()->OnMakeCurrent();
    EXPECT_EQ(figure->status, 0);
    EXPECT_EQ(figures->GetCurrentFigure(), figure);
    // The current description follows the figure's code.
    EXPECT_EQ(std::string(app->GetCurrentDescription()), "CURB");
    Bar()->OnCloseTool();
    EXPECT_EQ(Bar()->GetSegment(), nullptr);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);

    // The tool opens from modes 3, 5 and 6 only.
    Frame()->SetToolbarMode(12);
    Frame()->ShowLineToolbar(1, figure->first_node);
    // Mode 12 belongs to none of those, so the request is ignored and the mode stays.
    EXPECT_EQ(Frame()->GetToolbarMode(), 12);
}

TEST_F(LineCmdBarTest, DrawingToolComesBackToTheLineTool)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    Bar()->OnDraw();
    EXPECT_EQ(Frame()->GetToolbarMode(), 16);
    // The frame keeps the figure while the drawing tool is open; afterwards the line tool is back
    // with the same segment selected.
    EXPECT_EQ(Frame()->GetToolFigure(), figure);
    Frame()->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
    EXPECT_EQ(Bar()->GetSegment(), figure->first_node);
    Bar()->OnCloseTool();
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
}

TEST_F(LineCmdBarTest, ButtonsStayInTheLeftmost400Pixels)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    Bar()->MoveWindow(0, 0, 600, 64, TRUE);
    // Setting the segment again after the resize lays out the buttons for the new width.
    Bar()->SetSegment(figure->first_node);
    UiPumpUntilIdle();
    for (UINT id : { CLineCmdBar::IDC_CLOSE_LINE, CLineCmdBar::IDC_CLOSE_TOOL }) {
        CRect r;
        Bar()->GetButton(id)->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates; they are turned into the bar's own before being
        // compared.
        Bar()->ScreenToClient(&r);
        // The bar is 600 wide, yet the layout stops at 400. Seven columns of 400 / 7 = 57 pixels
        // end at 399, where the last button of either row must end.
        EXPECT_EQ(r.right, 399) << id;
    }
    CRect first;
    Bar()->GetButton(CLineCmdBar::IDC_MAKE_CURRENT)->GetWindowRect(&first);
    Bar()->ScreenToClient(&first);
    EXPECT_EQ(first.left, 1);
    // Each button is one pixel narrower than its column: 57 - 1 = 56, starting at pixel 1.
    EXPECT_EQ(first.Width(), 400 / 7 - 1);
    Bar()->MoveWindow(0, 0, 320, 64, TRUE);
    Bar()->SetSegment(figure->first_node);
    UiPumpUntilIdle();
    // At a width of 320 only the drawing of the bar to a picture is checked, not the positions.
    EXPECT_TRUE(UiRenderWindowToPng(Bar()->GetSafeHwnd(), TestOutputPath("line_tool_bar.png").c_str()));
}

} // namespace kw_line_cmd_bar_test
using namespace kw_line_cmd_bar_test;

namespace kw_line_cmd_bar_test {

TEST_F(LineCmdBarTest, AMapPickOpensTheToolAndNamesTheSegment)
{
    FigureRecord* figure = Square();
    // Without a map nothing opens.
    figures->SetPickedNode(figure->first_node);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);

    CNDCView* view = MakeMapView();
    // The same call as before, now with a map view and the application marked ready, opens the
    // tool on the picked node.
    figures->SetPickedNode(figure->first_node->next);
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
    EXPECT_EQ(Bar()->GetSegment(), figure->first_node->next);
    EXPECT_EQ(std::string(view->GetHudText()), "Line CURB:1  2 to 3");
    // The message is also set as the default text, so both are checked; closing the tool has to
    // clear the visible one.
    EXPECT_EQ(std::string(view->GetDefaultHudText()), "Line CURB:1  2 to 3");
    Bar()->OnCloseTool();
    EXPECT_EQ(std::string(view->GetHudText()), "");
}

TEST_F(LineCmdBarTest, StakeLineChoosesTheFigure)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    Bar()->OnStake();
    // Staking hands the whole figure to the line selection bar, not only the segment.
    EXPECT_EQ(Frame()->GetSelectLineToolbar()->GetChosenFigure(), figure);
}

} // namespace kw_line_cmd_bar_test
using namespace kw_line_cmd_bar_test;

namespace kw_line_cmd_bar_test {

TEST_F(LineCmdBarTest, TheReportShowsTheSegmentAndFigure)
{
    FigureRecord* figure = Square();
    Open(figure->first_node);
    std::string shown;
    std::string caption;
    UiQueueIdleAction([&] {
        CReportViewerDlg* viewer = ActiveDialog<CReportViewerDlg>();
        ASSERT_NE(viewer, nullptr);
        // The text is copied here because the viewer exists only while OnReport is running; the
        // comparisons follow after it has closed.
        shown = std::string(viewer->GetDlgItem(CReportViewerDlg::IDC_TEXT)->GetWindowTextString());
        caption = std::string(viewer->GetCaption());
        EXPECT_TRUE(UiRenderWindowToPng(viewer->GetSafeHwnd(), TestOutputPath("line_tool_report.png").c_str()));
        viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Bar()->OnReport();
    EXPECT_EQ(caption, "Line Tool");
    EXPECT_EQ(shown, std::string(Bar()->GetReportText()));
    EXPECT_NE(shown.find("PNT 1 to 2"), std::string::npos);
}

} // namespace kw_line_cmd_bar_test
using namespace kw_line_cmd_bar_test;

namespace kw_line_cmd_bar_test {

TEST_F(LineCmdBarTest, ClosingKeepsTheHighlightOfTheCurrentLineOnly)
{
    // The map view has to exist first, because the highlight is counted among the items drawn in
    // it.
    MakeMapView();
    FigureRecord* current = Square();
    FigureRecord* other = Build({ { Point("5", 50, 0), LineCommandStraight }, { Point("6", 60, 0), LineCommandStraight } });
    figures->SelectCurrentFigure(current);

    Open(current->first_node);
    EXPECT_GT(CountInWorkarea("activefig", "geometry"), 0);
    Bar()->OnCloseTool();
    // The closed tool was on the current line, so its highlight stays on the map.
    EXPECT_GT(CountInWorkarea("activefig", "geometry"), 0);

    Open(other->first_node);
    EXPECT_GT(CountInWorkarea("activefig", "geometry"), 0);
    Bar()->OnCloseTool();
    // The other line's highlight goes with the tool, and that of the current line is not drawn
    // again in its place, although that line is still the current one.
    EXPECT_EQ(CountInWorkarea("activefig", "geometry"), 0);
}

} // namespace kw_line_cmd_bar_test
using namespace kw_line_cmd_bar_test;
