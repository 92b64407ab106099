// Check cells: a box drawn with a tick while the cell is checked; a click
// or the space bar flips the tick of an editable cell and tells the parent
// as an edited cell does (before the click itself is reported); read-only
// cells and grids change nothing; the parent may refuse the change.
#include "GridTestSupport.h"

#include "platform/grid/GridCellCheck.h"

namespace kw_grid_cell_check_test {

class GridCheckTest : public GridTest {
protected:
    // A 4 x 3 grid with one heading row; cells (1, 1), (2, 1) and (3, 1)
    // are check cells, (1, 1) ticked; the check cells have no text except
    // (3, 1), which reads "Use".
    void MakeCheckGrid()
    {
        MakeGrid(4, 3, 1, 0);
        const auto check = std::make_shared<CGridCellCheck>();
        for (int row = 1; row <= 3; ++row) {
            ASSERT_TRUE(grid.SetCellKind(row, 1, check));
            grid.SetItemText(row, 1, row == 3 ? "Use" : "");
        }
        grid.SetCheck(1, 1);
        grid.Invalidate();
        UiPumpUntilIdle();
    }

    CRect Box(int row, int col) const
    {
        CRect cell;
        grid.GetCellRect(row, col, &cell);
        GV_ITEM item;
        item.strText = grid.GetItemText(row, col);
        return CGridCellCheck::BoxRect(cell, item);
    }
    // A pixel on both strokes of the tick, and one of the box's frame.
    COLORREF TickPixel(int row, int col) const
    {
        const CRect box = Box(row, col);
        return UiRenderedPixel(grid.m_hWnd, box.left + 6, box.top + 8);
    }
    COLORREF FramePixel(int row, int col) const
    {
        const CRect box = Box(row, col);
        return UiRenderedPixel(grid.m_hWnd, box.left, box.top + CGridCellCheck::kBoxSize / 2);
    }
    void ClickCheck(int row, int col)
    {
        const CPoint p = CellCentre(row, col);
        // Away from the box: the whole cell takes the click.
        UiClick(grid.m_hWnd, p.x + 12, p.y);
        UiPumpUntilIdle();
        UiAdvanceClock(1000); // the next click is no double click
    }
    void PressSpaceOn(int row, int col)
    {
        grid.SetFocus();
        grid.SetFocusCell(row, col);
        UiKeyPress(VK_SPACE);
        UiPumpUntilIdle();
    }
};

} // namespace kw_grid_cell_check_test
using namespace kw_grid_cell_check_test;

TEST_F(GridCheckTest, TheBoxShowsItsTickOnlyWhileChecked)
{
    MakeCheckGrid();
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF paper = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(FramePixel(1, 1), ink);
    EXPECT_EQ(TickPixel(1, 1), ink);
    EXPECT_EQ(FramePixel(2, 1), ink);
    EXPECT_EQ(TickPixel(2, 1), paper);
    EXPECT_EQ(TickPixel(3, 1), paper);
    // Without text the box stands in the middle of the cell; with text at
    // its left, the text after it.
    CRect cell;
    grid.GetCellRect(2, 1, &cell);
    EXPECT_LE(std::abs(Box(2, 1).CenterPoint().x - cell.CenterPoint().x), 1);
    grid.GetCellRect(3, 1, &cell);
    EXPECT_LT(Box(3, 1).left - cell.left, 5);
    std::string path = TestOutputPath("grid_check_cells.png");
    EXPECT_TRUE(UiRenderWindowToPng(host.m_hWnd, path.c_str()));

    // The program's own change shows and tells nobody.
    grid.SetCheck(1, 1, FALSE);
    grid.SetCheck(2, 1, TRUE);
    UiPumpUntilIdle();
    EXPECT_EQ(TickPixel(1, 1), paper);
    EXPECT_EQ(TickPixel(2, 1), ink);
    EXPECT_TRUE(host.notes.empty());

    // A cell that cannot be changed shows its box greyed, tick and all.
    grid.SetItemState(2, 1, grid.GetItemState(2, 1) | GVIS_READONLY);
    grid.Invalidate();
    UiPumpUntilIdle();
    EXPECT_EQ(FramePixel(2, 1), ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(TickPixel(2, 1), ::GetSysColor(COLOR_GRAYTEXT));

    // A column of empty check cells is fitted to the box.
    grid.SetItemText(0, 1, "");
    grid.AutoSizeColumn(1);
    EXPECT_GE(grid.GetColumnWidth(1), CGridCellCheck::kBoxSize + 4);
}

TEST_F(GridCheckTest, AClickOrTheSpaceBarFlipsTheTickAndTellsTheParent)
{
    struct Case {
        const char* name;
        UINT key;
    };
    const Case cases[] = { { "click", VK_LBUTTON }, { "space bar", VK_SPACE } };
    MakeCheckGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(grid.GetCheck(1, 1));
        grid.SetItemState(1, 1, grid.GetItemState(1, 1) & ~GVIS_MODIFIED);
        for (int round = 0; round < 2; ++round) {
            host.notes.clear();
            if (c.key == VK_LBUTTON)
                ClickCheck(1, 1);
            else
                PressSpaceOn(1, 1);
            const bool ticked = round == 1; // (1, 1) starts ticked
            EXPECT_EQ(grid.GetCheck(1, 1) != FALSE, ticked);
            EXPECT_EQ(TickPixel(1, 1), ::GetSysColor(ticked ? COLOR_WINDOWTEXT : COLOR_WINDOW));
            // Reported as an edit of that cell, with the new tick and the key.
            ASSERT_EQ(CountNotes(GVN_ENDLABELEDIT), 1);
            const auto end = std::find_if(host.notes.begin(), host.notes.end(),
                [](const GridNote& n) { return n.code == GVN_ENDLABELEDIT; });
            EXPECT_EQ(end->row, 1);
            EXPECT_EQ(end->col, 1);
            EXPECT_EQ(end->checked, ticked);
            EXPECT_EQ(end->lParam, static_cast<LPARAM>(c.key));
            // A click is reported after the flip, so its handler reads the new tick.
            if (c.key == VK_LBUTTON) {
                ASSERT_EQ(CountNotes(NM_CLICK), 1);
                const auto click = std::find_if(host.notes.begin(), host.notes.end(),
                    [](const GridNote& n) { return n.code == NM_CLICK; });
                EXPECT_GT(click - host.notes.begin(), end - host.notes.begin());
                EXPECT_EQ(click->checked, ticked);
            }
            EXPECT_TRUE(grid.GetItemState(1, 1) & GVIS_MODIFIED);
            EXPECT_FALSE(grid.IsEditing());
            // Its neighbours are untouched.
            EXPECT_FALSE(grid.GetCheck(2, 1));
        }
    }
}

TEST_F(GridCheckTest, ADoubleClickIsTwoClicksAndOtherKeysOpenNoEditor)
{
    MakeCheckGrid();
    const CPoint p = CellCentre(2, 1);
    UiDoubleClick(grid.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.GetCheck(2, 1));
    EXPECT_EQ(CountNotes(GVN_ENDLABELEDIT), 2);
    EXPECT_FALSE(grid.IsEditing());

    host.notes.clear();
    grid.SetFocus();
    grid.SetFocusCell(2, 1);
    UiKeyPress(VK_F2);
    UiTypeText("x");
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_FALSE(grid.GetCheck(2, 1));
    EXPECT_EQ(std::string(grid.GetItemText(2, 1)), "");
    EXPECT_EQ(CountNotes(GVN_ENDLABELEDIT), 0);
    // Enter on a tick moves on to the next cell, as from a check box in a
    // form, and turns nothing over.
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_FALSE(grid.GetCheck(2, 1));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(CountNotes(GVN_ENDLABELEDIT), 0);
}

TEST_F(GridCheckTest, ReadOnlyCellsAndGridsDoNotChange)
{
    struct Case {
        const char* name;
        BOOL gridEditable;
        UINT state;
    };
    const Case cases[] = { { "read-only grid", FALSE, 0 }, { "read-only cell", TRUE, GVIS_READONLY } };
    MakeCheckGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.notes.clear();
        grid.SetEditable(c.gridEditable);
        grid.SetItemState(1, 1, grid.GetItemState(1, 1) | c.state);
        ClickCheck(1, 1);
        PressSpaceOn(1, 1);
        const CPoint p = CellCentre(1, 1);
        UiDoubleClick(grid.m_hWnd, p.x, p.y);
        UiPumpUntilIdle();
        EXPECT_TRUE(grid.GetCheck(1, 1));
        EXPECT_FALSE(grid.GetItemState(1, 1) & GVIS_MODIFIED);
        EXPECT_EQ(CountNotes(GVN_ENDLABELEDIT), 0);
        // The click itself is still reported.
        EXPECT_GE(CountNotes(NM_CLICK), 1);
        grid.SetItemState(1, 1, grid.GetItemState(1, 1) & ~GVIS_READONLY);
    }
}

TEST_F(GridCheckTest, AParentThatRefusesTheChangeKeepsTheTick)
{
    MakeCheckGrid();
    host.endEditAnswer = -1;
    ClickCheck(2, 1);
    PressSpaceOn(2, 1);
    EXPECT_FALSE(grid.GetCheck(2, 1));
    EXPECT_FALSE(grid.GetItemState(2, 1) & GVIS_MODIFIED);
    EXPECT_EQ(TickPixel(2, 1), ::GetSysColor(COLOR_WINDOW));
    // Each attempt was offered, ticked, to the parent.
    ASSERT_EQ(CountNotes(GVN_ENDLABELEDIT), 2);
    for (const GridNote& n : host.notes) {
        if (n.code == GVN_ENDLABELEDIT) {
            EXPECT_TRUE(n.checked);
        }
    }
    // The click was still reported, with the tick as it stayed.
    for (const GridNote& n : host.notes) {
        if (n.code == NM_CLICK) {
            EXPECT_FALSE(n.checked);
        }
    }
}
