// The figure list and the new figure dialog: what the rows show, filtering
// to active figures, choosing, and the commands that make, switch, close
// and delete figures.
#include "FigureToolsFixture.h"

#include "records/CFigureListDlg.h"
#include "records/CLineCmdBar.h"
#include "records/CNewFigureDlg.h"

#include <fstream>
#include <iterator>

namespace kw_figure_list_dlg_test {

// Tests here drive the list dialog in two ways. A modeless dialog is shown, the message queue is
// pumped until idle, and its handlers are called directly or its buttons clicked. A dialog that
// blocks its caller is answered by an action queued beforehand, which runs once that dialog is up
// and idle. Results are then read from the grid, from the figure records and from the message
// texts gathered in boxes, so what is shown and what is stored are both checked.
class FigureListTest : public FigureToolsFixture {
protected:
    // Makes a two-point figure 10 units long, running east at north y. Callers give each line its
    // own y and point ids so that the figures stay apart.
    FigureRecord* Line(const char* a, const char* b, fcf_feature_rec* code, double y)
    {
        return Build({ { Point(a, 0, y), LineCommandStraight }, { Point(b, 10, y), LineCommandStraight } }, code);
    }
    // Reads one column from top to bottom. Row 0 holds the headings, so the figures start at row 1
    // and their number is the row count less one.
    static std::vector<std::string> Column(CFigureListDlg& dlg, int col)
    {
        std::vector<std::string> texts;
        for (int row = 1; row < dlg.GetGrid().GetRowCount(); ++row)
            texts.push_back(std::string(dlg.GetGrid().GetItemText(row, col)));
        return texts;
    }
    // Selects the row across all five columns, 0 to 4. The row normally comes from FindRow, which
    // gives -1 for a figure that is not listed.
    static void SelectRow(CFigureListDlg& dlg, int row) { dlg.GetGrid().SetSelectedRange(row, 0, row, 4); }
    // Create New Figure, the New Figure dialog answered with OK as it opens.
    static void NewFigureWithOk(CFigureListDlg& dlg)
    {
        // Must be queued before OnNewFigure, which does not return while its dialog is open. If no
        // New Figure dialog is up when the action runs, it does nothing.
        UiQueueIdleAction([] {
            if (CNewFigureDlg* dialog = ActiveDialog<CNewFigureDlg>())
                dialog->SendMessage(WM_COMMAND, IDOK, 0);
        });
        dlg.OnNewFigure();
    }
};

TEST_F(FigureListTest, RowsShowTheFigures)
{
    FigureRecord* a = Line("1", "2", curb, 0);
    FigureRecord* b = Line("3", "4", curb, 5);
    FigureRecord* c = Line("5", "6", fence, 10);
    FigureRecord* d = Line("7", "8", nullptr, 15);
    // Cleared outright, so the row is certain to have no code and must fall back to "<No Desc>".
    d->code = nullptr;
    d->sequence = 2;
    std::snprintf(b->description, sizeof b->description, "%s", "north side");
    b->sequence = 10;
    figures->SetFigureActive(c, false);
    a->closed = 1;

    CFigureListDlg dlg(nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();
    // Line numbers sort as text: 10 before 2.
    EXPECT_EQ(Column(dlg, 0), (std::vector<std::string> { "1", "1", "10", "2" }));
    std::vector<std::string> rows;
    for (int row = 1; row < dlg.GetGrid().GetRowCount(); ++row) {
        std::string text;
        for (int col = 0; col < 5; ++col)
            text += std::string(dlg.GetGrid().GetItemText(row, col)) + "|";
        rows.push_back(text);
    }
    // Each row is joined as sequence, active, code with description, point count and closed. The
    // rows are searched for rather than indexed, because two figures share the sequence 1 and
    // their order is not part of the test. The count is padded to four characters, hence "   2".
    EXPECT_NE(std::find(rows.begin(), rows.end(), "1|Yes|CURB|   2|Yes|"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "10|Yes|CURB north side|   2|No|"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "1|No|FENCE|   2|No|"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "2|Yes|<No Desc>|   2|No|"), rows.end());
    EXPECT_EQ(std::string(dlg.GetGrid().GetItemText(0, 3)), "Pnts");
    EXPECT_TRUE(UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath("figure_list.png").c_str()));

    // Active figures only, then all again.
    dlg.GetButton(CFigureListDlg::IDC_ACTIVE_ONLY)->SetCheck(TRUE);
    // SetCheck only changes the button's state, so the handler is called by hand to refill the
    // list.
    dlg.OnActiveOnly();
    // Four figures less the finished one leaves 3; the heading row is taken off the count.
    EXPECT_EQ(dlg.GetGrid().GetRowCount() - 1, 3);
    EXPECT_EQ(dlg.FindRow(c), -1);
    dlg.GetButton(CFigureListDlg::IDC_ACTIVE_ONLY)->SetCheck(FALSE);
    dlg.OnActiveOnly();
    EXPECT_GT(dlg.FindRow(c), 0);
    dlg.CloseModeless();
}

TEST_F(FigureListTest, ClickingActiveOnlyTurnsTheButtonAndFiltersTheList)
{
    Line("1", "2", curb, 0);
    FigureRecord* finished = Line("3", "4", fence, 5);
    figures->SetFigureActive(finished, false);
    CFigureListDlg dlg(nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();
    CToolButton* activeOnly = dlg.GetButton(CFigureListDlg::IDC_ACTIVE_ONLY);
    ASSERT_FALSE(activeOnly->GetCheck());
    ASSERT_GT(dlg.FindRow(finished), 0);
    // A real click, unlike a direct handler call, shows that the button both toggles itself and
    // reaches the handler. The second click must undo both.
    UiClickCenter(activeOnly->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(activeOnly->GetCheck());
    EXPECT_EQ(dlg.FindRow(finished), -1);
    EXPECT_EQ(dlg.GetGrid().GetRowCount() - 1, 1);
    UiClickCenter(activeOnly->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(activeOnly->GetCheck());
    EXPECT_GT(dlg.FindRow(finished), 0);
    dlg.CloseModeless();
}

TEST_F(FigureListTest, OkChoosesTheSelectedRowAndCancelChoosesNothing)
{
    FigureRecord* a = Line("1", "2", curb, 0);
    FigureRecord* b = Line("3", "4", fence, 5);
    figures->SelectCurrentFigure(b);
    // Figure a is finished and b is current, so the two calls below differ in whether a can be
    // listed at all.
    figures->SetFigureActive(a, false);

    FigureRecord* chosen = nullptr;
    UiQueueIdleAction([&] {
        CFigureListDlg* dlg = ActiveDialog<CFigureListDlg>();
        ASSERT_NE(dlg, nullptr);
        // The current figure's row starts selected; finished ones are hidden.
        EXPECT_EQ(dlg->GetSelectedFigure(), b);
        EXPECT_EQ(dlg->FindRow(a), -1);
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // With 0 as the second argument finished figures are left out; with 1, further down, a is
    // listed and can be chosen. Cancel returns false and leaves the caller's pointer as it was,
    // here null.
    EXPECT_FALSE(figures->ChooseFigureFromList(&chosen, 0));
    EXPECT_EQ(chosen, nullptr);

    UiQueueIdleAction([&] {
        CFigureListDlg* dlg = ActiveDialog<CFigureListDlg>();
        ASSERT_NE(dlg, nullptr);
        SelectRow(*dlg, dlg->FindRow(a));
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(figures->ChooseFigureFromList(&chosen, 1));
    EXPECT_EQ(chosen, a);
}

TEST_F(FigureListTest, NewFigureTakesTheNextNumberAndSequence)
{
    Line("1", "2", curb, 0);
    FigureRecord* second = Line("3", "4", curb, 5);
    // The highest CURB sequence is now 4, so the next CURB figure gets 5 although only two exist.
    second->sequence = 4;
    Line("5", "6", fence, 10);
    // The search for a free number starts here. The three lines hold 1 to 3, so it steps over 2
    // and 3.
    app->GetJobSettings()->figure_number = 2;

    CFigureListDlg dlg(nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();
    UiQueueIdleAction([&] {
        CNewFigureDlg* dialog = ActiveDialog<CNewFigureDlg>();
        ASSERT_NE(dialog, nullptr);
        // The answer has to be in place before OnCode, which takes the picked code from it.
        testApp->pickerAnswer = "CURB";
        dialog->OnCode();
        EXPECT_EQ(std::string(dialog->GetFigureName()), "CURB:5");
        dialog->GetCommentBox().SetWindowText("back of walk");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    dlg.OnNewFigure();
    FigureRecord* made = figures->GetCurrentFigure();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->number, 4); // 2 and 3 are taken
    EXPECT_EQ(made->code, curb);
    EXPECT_EQ(made->sequence, 5);
    EXPECT_EQ(made->status, 0);
    EXPECT_EQ(made->first_node, nullptr);
    EXPECT_STREQ(made->description, "back of walk");
    // The new figure, still without nodes, is both the current figure and the selected row.
    EXPECT_EQ(dlg.GetSelectedFigure(), made);
    dlg.CloseModeless();
}

TEST_F(FigureListTest, NoFreeFigureNumberMakesNoFigure)
{
    FigureRecord* last = Line("1", "2", curb, 0);
    last->number = 32766;
    // The search only goes upwards: 32766 is taken and is the last number, so it fails even though
    // 1 is free again.
    app->GetJobSettings()->figure_number = 32766;
    CFigureListDlg dlg(nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();
    NewFigureWithOk(dlg);
    EXPECT_EQ(figures->GetFigureCount(), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "No free figure number is left. The figure was not created.");
    dlg.CloseModeless();
}

TEST_F(FigureListTest, SwitchCloseAndDelete)
{
    FigureRecord* shortLine = Line("1", "2", curb, 0);
    FigureRecord* square = Build({ { Point("3", 0, 0), LineCommandStraight }, { Point("4", 10, 0), LineCommandStraight },
        { Point("5", 10, 10), LineCommandStraight } }, fence);
    figures->SelectCurrentFigure(shortLine);
    CFigureListDlg dlg(nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();

    // Without a selected row nothing happens.
    dlg.GetGrid().SetSelectedRange(-1, -1, -1, -1);
    dlg.OnSwitchActive();
    // The current figure is still active, so the command did not fall back to it when no row was
    // selected.
    EXPECT_EQ(shortLine->status, 0);

    SelectRow(dlg, dlg.FindRow(square));
    dlg.OnSwitchActive();
    EXPECT_EQ(square->status, 1);
    // The row is looked up and selected again before each command, so the test does not depend on
    // the selection or the row order surviving a refill. Status 1 is finished, 0 active.
    SelectRow(dlg, dlg.FindRow(square));
    dlg.OnSwitchActive();
    EXPECT_EQ(square->status, 0);

    // Too short to close: the message, and finished all the same; the
    // current line ends.
    SelectRow(dlg, dlg.FindRow(shortLine));
    dlg.OnCloseFigure();
    EXPECT_EQ(boxes.back(), "Figure contains only 1 segment. Cannot be closed.");
    EXPECT_EQ(shortLine->status, 1);
    EXPECT_EQ(shortLine->closed, 0);
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_EQ(std::string(dlg.GetGrid().GetItemText(dlg.FindRow(shortLine), 1)), "No");

    SelectRow(dlg, dlg.FindRow(square));
    dlg.OnCloseFigure();
    EXPECT_EQ(square->closed, 1);
    EXPECT_EQ(std::string(dlg.GetGrid().GetItemText(dlg.FindRow(square), 4)), "Yes");
    // Closing adds the start point again at the end, so three points become four.
    EXPECT_EQ(std::string(dlg.GetGrid().GetItemText(dlg.FindRow(square), 3)), "   4");

    // Deleting the line tool's figure drops its selection, even when the
    // deletion is then declined.
    CLineCmdBar* bar = app->GetMainFrame()->GetLineCmdBar();
    bar->SetSelectedNode(square->first_node);
    SelectRow(dlg, dlg.FindRow(square));
    // Queued before the command, which asks for confirmation; the same deletion is then repeated
    // with a yes.
    answers = { IDNO };
    dlg.OnDeleteFigure();
    EXPECT_EQ(bar->GetSegment(), nullptr);
    EXPECT_EQ(figures->GetFigureCount(), 2);
    SelectRow(dlg, dlg.FindRow(square));
    answers = { IDYES };
    dlg.OnDeleteFigure();
    EXPECT_EQ(figures->GetFigureCount(), 1);
    // The heading row and the one line that is left.
    EXPECT_EQ(dlg.GetGrid().GetRowCount(), 2);
    dlg.CloseModeless();
}

TEST_F(FigureListTest, NewFigureDialogStartsFromTheCurrentFigureOrDescription)
{
    // No current figure, the coding bar's "<No Desc>": "No Desc".
    {
        // This dialog has its own scope so that it is gone before the next one is made; the
        // starting values are taken afresh by each dialog.
        CNewFigureDlg dialog(nullptr);
        dialog.ShowModeless(1);
        UiPumpUntilIdle();
        EXPECT_EQ(std::string(dialog.GetCodeText()), "No Desc");
        EXPECT_EQ(std::string(dialog.GetCodeButton().GetWindowTextString()), "No Desc");
        EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath("new_figure.png").c_str()));
        dialog.CloseModeless();
    }
    FigureRecord* a = Line("1", "2", fence, 0);
    a->sequence = 3;
    figures->SelectCurrentFigure(a);
    CNewFigureDlg dialog(nullptr);
    dialog.ShowModeless(1);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(dialog.GetCodeText()), "FENCE");
    // One more than the current figure's sequence of 3.
    EXPECT_EQ(dialog.GetSequence(), 4);
    EXPECT_EQ(std::string(dialog.GetDlgItem(CNewFigureDlg::IDC_NAME)->GetWindowTextString()), "FENCE:4");

    // A cancelled pick changes nothing; a code no figure uses starts at 1.
    dialog.OnCode();
    EXPECT_EQ(std::string(dialog.GetCodeText()), "FENCE");
    testApp->pickerAnswer = "CURB";
    dialog.OnCode();
    EXPECT_EQ(std::string(dialog.GetFigureName()), "CURB:1");
    EXPECT_EQ(std::string(dialog.GetCodeButton().GetWindowTextString()), "CURB");

    // A comment longer than 32 characters is refused.
    dialog.GetCommentBox().SetWindowText("0123456789012345678901234567890123");
    EXPECT_FALSE(dialog.ReadComment());
    EXPECT_EQ(boxes.back(), "Please enter no more than 32 characters.");
    EXPECT_TRUE(dialog.GetComment().IsEmpty());
    dialog.GetCommentBox().SetWindowText("west fence");
    EXPECT_TRUE(dialog.ReadComment());
    EXPECT_EQ(std::string(dialog.GetComment()), "west fence");
    dialog.CloseModeless();
}

} // namespace kw_figure_list_dlg_test
using namespace kw_figure_list_dlg_test;

namespace kw_figure_list_dlg_test {

TEST_F(FigureListTest, TheSearchForANumberStartsInRange)
{
    Line("1", "2", curb, 0); // number 1
    const struct {
        int start;
        int number;
    } cases[] = { { 40000, 2 }, { -5, 2 }, { 0, 2 }, { 7, 7 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        app->GetJobSettings()->figure_number = c.start;
        CFigureListDlg dlg(nullptr);
        dlg.ShowModeless(1);
        UiPumpUntilIdle();
        NewFigureWithOk(dlg);
        ASSERT_NE(figures->GetCurrentFigure(), nullptr);
        EXPECT_EQ(figures->GetCurrentFigure()->number, c.number);
        // Removed again so that each case finds only number 1 in use; otherwise the second case
        // would find 2 taken and get 3.
        figures->DeleteFigure(figures->GetCurrentFigure(), true);
        dlg.CloseModeless();
    }
}

TEST_F(FigureListTest, RowsNamingUnknownPointsAreShownWithoutTouchingTheFile)
{
    // A figure whose middle row names a point the project does not hold.
    cogo_point_rec missing;
    cogo_point_init(&missing);
    std::snprintf(missing.id, sizeof missing.id, "%s", "99");
    missing.east = 5;
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight }, { missing, LineCommandStraight },
        { Point("3", 10, 0), LineCommandStraight } }, curb);
    ASSERT_EQ(CFigureDatabase::CountNodes(figure), 3);
    // Reads the figures back from the file. The row naming 99 is skipped in memory, leaving two
    // nodes, while the file keeps all three rows. The figure is fetched anew afterwards rather
    // than used through the earlier pointer.
    figures->Open(points.get());
    FigureRecord* loaded = figures->GetFirstFigure();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Ids(loaded), (std::vector<std::string> { "1", "3" }));
    const std::string path = PathOf("JOB_figures.dbf");
    auto bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after loading and before any window opens, so a later difference can only come from
    // showing the list or the line tool.
    const std::string before = bytes();

    CFigureListDlg dlg(nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();
    // The count is of the nodes loaded, not of the rows in the file.
    EXPECT_EQ(std::string(dlg.GetGrid().GetItemText(1, CFigureListDlg::ColPoints)), "   2");
    app->GetMainFrame()->ShowLineToolbar(1, loaded->first_node);
    EXPECT_EQ(std::string(app->GetMainFrame()->GetLineCmdBar()->GetMapMessage()), "Line CURB:1  1 to 3");
    app->GetMainFrame()->GetLineCmdBar()->OnCloseTool();
    dlg.CloseModeless();
    // Compared once both windows are closed, so a write made on closing would be caught too.
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(Rows().size(), 3u);
}

} // namespace kw_figure_list_dlg_test
using namespace kw_figure_list_dlg_test;
