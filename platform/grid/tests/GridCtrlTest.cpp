// The grid control: its shape and cells, the keyboard and mouse behaviour
// of a list, header sorting, in-place editing, virtual mode and drawing.
#include "GridTestSupport.h"

#include "platform/grid/InPlaceEdit.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace kw_grid_ctrl_test {

// Negates strcmp, so that an ascending sort puts "pear" before "apple". The first two parameters
// are cell pointers passed as LPARAM.
int CALLBACK ReverseText(LPARAM a, LPARAM b, LPARAM)
{
    return -std::strcmp(
        reinterpret_cast<CGridCellBase*>(a)->GetText(), reinterpret_cast<CGridCellBase*>(b)->GetText());
}

} // namespace kw_grid_ctrl_test
using namespace kw_grid_ctrl_test;

// The row numbers build on each other: the appended row makes five, "top" at 1 makes six and
// pushes "1,1" down to row 2, and deleting "top" brings it back to row 1.
TEST_F(GridTest, ShapeAndCells)
{
    MakeGrid(4, 3, 1, 1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    // InsertRow answers with the new row's index. Without a position it appends, so a grid of four
    // rows, 0 to 3, answers 4.
    EXPECT_EQ(grid.InsertRow("new"), 4);
    EXPECT_EQ(grid.InsertRow("top", 1), 1);
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)), "top");
    EXPECT_EQ(std::string(grid.GetItemText(2, 1)), "1,1");
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "1,1");
    // Rows 0 to 4 are left, so rows 5 and 9 do not exist: deleting and writing report failure, and
    // reading gives an empty text.
    EXPECT_FALSE(grid.DeleteRow(5));
    EXPECT_FALSE(grid.SetItemText(9, 0, "x"));
    EXPECT_EQ(std::string(grid.GetItemText(9, 0)), "");

    // Fixed cells carry the fixed bits; the owner's bits are kept as given.
    EXPECT_EQ(grid.GetItemState(0, 1) & (GVIS_FIXED | GVIS_FIXEDROW), GVIS_FIXED | GVIS_FIXEDROW);
    EXPECT_EQ(grid.GetItemState(2, 0) & (GVIS_FIXED | GVIS_FIXEDCOL), GVIS_FIXED | GVIS_FIXEDCOL);
    EXPECT_EQ(grid.GetItemState(2, 2), 0u);
    grid.SetItemState(2, 2, GVIS_READONLY | GVIS_SORTASCENDING | GVIS_ROWKEY);
    EXPECT_EQ(grid.GetItemState(2, 2), GVIS_READONLY | GVIS_SORTASCENDING | GVIS_ROWKEY);
    // (2, 2) was made read-only above, (2, 1) was not, and (0, 1) lies in the fixed row.
    EXPECT_FALSE(grid.IsCellEditable(2, 2));
    EXPECT_TRUE(grid.IsCellEditable(2, 1));
    EXPECT_FALSE(grid.IsCellEditable(0, 1));

    grid.SetItemData(2, 1, 4711);
    grid.SetItemImage(2, 1, 3);
    grid.SetItemFgColour(2, 1, RGB(255, 0, 0));
    grid.SetItemBkColour(2, 1, RGB(0, 0, 255));
    grid.SetItemFormat(2, 1, DT_RIGHT);
    EXPECT_EQ(grid.GetItemData(2, 1), 4711);
    EXPECT_EQ(grid.GetItemImage(2, 1), 3);
    EXPECT_EQ(grid.GetItemFgColour(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(grid.GetItemBkColour(2, 1), RGB(0, 0, 255));
    EXPECT_EQ(grid.GetItemFormat(2, 1), static_cast<UINT>(DT_RIGHT));

    grid.SetColumnWidth(1, 77);
    EXPECT_EQ(grid.GetColumnWidth(1), 77);
    grid.SetRowHeight(2, 31);
    EXPECT_EQ(grid.GetRowHeight(2), 31);
    // The sum must match exactly, so no pixel may be lost where the client width does not divide
    // evenly among the columns.
    grid.ExpandColumnsToFit();
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_EQ(grid.GetVirtualWidth(), client.Width());

    EXPECT_TRUE(grid.DeleteAllItems());
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
}

// In list mode a click on (2, 1) selects row 2 across, columns 0 to 2, while the focus cell
// remains the very cell that was clicked.
TEST_F(GridTest, ClickSelectsRowInListModeAndNotifiesParent)
{
    MakeGrid(6, 3, 1, 0);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    CPoint p = CellCentre(2, 1);
    UiClick(grid.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    CCellRange sel = grid.GetSelectedCellRange();
    EXPECT_EQ(sel.GetMinRow(), 2);
    EXPECT_EQ(sel.GetMaxRow(), 2);
    EXPECT_EQ(sel.GetMinCol(), 0);
    EXPECT_EQ(sel.GetMaxCol(), 2);
    EXPECT_TRUE(grid.GetItemState(2, 0) & GVIS_SELECTED);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
    // The click must also be the last note the parent got, as the checks on back() rely on it.
    ASSERT_EQ(CountNotes(NM_CLICK), 1);
    EXPECT_EQ(host.notes.back().row, 2);
    EXPECT_EQ(host.notes.back().col, 1);

    // Shift-click with single-row selection still selects one row.
    UiDoubleClick(grid.m_hWnd, CellCentre(4, 2).x, CellCentre(4, 2).y);
    UiPumpUntilIdle();
    // The double click is reported once as such and moves the one selected row from 2 to 4.
    EXPECT_EQ(CountNotes(NM_DBLCLK), 1);
    EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 4);
}

TEST_F(GridTest, ShiftClickExtendsAndCtrlClickToggles)
{
    MakeGrid(8, 3, 1, 0);
    grid.SetListMode(TRUE);
    UiClick(grid.m_hWnd, CellCentre(2, 0).x, CellCentre(2, 0).y);
    UiPumpUntilIdle();
    // Shift goes down and up in separate steps so that the click between them is made with the key
    // held. The row clicked before, 2, is the fixed end of the extension.
    UiKeyDown(VK_SHIFT);
    UiClick(grid.m_hWnd, CellCentre(5, 0).x, CellCentre(5, 0).y);
    UiKeyUp(VK_SHIFT);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 2);
    EXPECT_EQ(grid.GetSelectedCellRange().GetMaxRow(), 5);
    // The count is of cells, not rows: rows 2 to 5 with 3 columns each make 12.
    EXPECT_EQ(grid.GetSelectedCount(), 4 * 3);

    UiKeyDown(VK_CONTROL);
    UiClick(grid.m_hWnd, CellCentre(3, 0).x, CellCentre(3, 0).y);
    UiKeyUp(VK_CONTROL);
    UiPumpUntilIdle();
    // The control click takes row 3 out of the middle, leaving rows 2, 4 and 5, that is 9 cells.
    // Cells on both sides are checked because the selection now has a gap.
    EXPECT_FALSE(grid.IsCellSelected(3, 1));
    EXPECT_TRUE(grid.IsCellSelected(2, 1));
    EXPECT_TRUE(grid.IsCellSelected(4, 1));
    EXPECT_EQ(grid.GetSelectedCount(), 3 * 3);
}

TEST_F(GridTest, KeyboardMovesLikeAList)
{
    MakeGrid(100, 3, 1, 0);
    grid.SetListMode(TRUE);
    grid.SetFocus();
    grid.SetFocusCell(1, 0);
    struct Case {
        UINT key;
        int row;
    };
    // The page length depends on the window and row heights, so it is read from the grid. More
    // than 3 rows keeps a page step distinct from the single steps in the cases.
    int page = grid.GetVisibleNonFixedRowCount();
    ASSERT_GT(page, 3);
    const Case cases[] = {
        { VK_DOWN, 2 },
        { VK_DOWN, 3 },
        { VK_UP, 2 },
        { VK_NEXT, 2 + page },
        { VK_PRIOR, 2 },
        { VK_PRIOR, 1 }, // stops at the first data row
        { VK_UP, 1 },
        { VK_END, 99 },
        { VK_DOWN, 99 },
        { VK_HOME, 1 },
    };
    // Each key starts from the row the key before it left, so the cases must stay in order. With a
    // page of 10, Page Down goes from 2 to 12, Page Up returns to 2, and another Page Up, which
    // would pass the heading, stops at 1.
    for (const Case& c : cases) {
        UiKeyPress(c.key);
        UiPumpUntilIdle();
        EXPECT_EQ(grid.GetFocusCell().row, c.row) << "key " << c.key;
        // Column 2 is asked although the focus is in column 0, because list mode selects whole
        // rows.
        EXPECT_TRUE(grid.IsCellSelected(c.row, 2));
        EXPECT_TRUE(grid.IsCellVisible(c.row, 0)) << "key " << c.key;
    }
    UiKeyPress(VK_END);
    UiPumpUntilIdle();
    EXPECT_GT(grid.GetTopRow(), 0);
    // The top row is the number of data rows scrolled away. With 99 data rows and a page of 10 it
    // ends at 89, so that row 99 is the last in view.
    EXPECT_EQ(grid.GetTopRow() + page, 99);
}

// A row the program highlights is the focus row, in view and selected
// across, so the keys go on from it as from a tapped row.
TEST_F(GridTest, KeysGoOnFromARowTheProgramHighlights)
{
    MakeGrid(100, 3, 1, 0);
    grid.SetListMode(TRUE);
    grid.SetFocus();
    struct Case {
        int highlighted;
        UINT key;
        int row;
    };
    // Rows 1 and 99 are the first and last data rows, where the arrow has nowhere to go and the
    // row must stay selected.
    const Case cases[] = {
        { 60, VK_DOWN, 61 },
        { 60, VK_UP, 59 },
        { 1, VK_UP, 1 },
        { 99, VK_DOWN, 99 },
    };
    for (const Case& c : cases) {
        // Focus is first put elsewhere, so that a key continuing from the old cell would land on
        // row 4 or 6 and fail the case.
        grid.SetFocusCell(5, 2); // where a tap left the keys
        grid.HighlightRow(c.highlighted);
        EXPECT_EQ(grid.GetFocusCell().row, c.highlighted);
        EXPECT_TRUE(grid.IsCellVisible(c.highlighted, 0)) << c.highlighted;
        for (int col = 0; col < 3; ++col)
            EXPECT_TRUE(grid.IsCellSelected(c.highlighted, col)) << c.highlighted;
        UiKeyPress(c.key);
        UiPumpUntilIdle();
        EXPECT_EQ(grid.GetFocusCell().row, c.row) << c.highlighted << " key " << c.key;
        EXPECT_TRUE(grid.IsCellSelected(c.row, 2));
        // Three cells are one row of three columns, so no other row may still be selected after
        // the key.
        EXPECT_EQ(grid.GetSelectedCount(), 3);
    }
    // Shift and an arrow extend from the highlighted row.
    grid.HighlightRow(40);
    UiKeyDown(VK_SHIFT);
    UiKeyPress(VK_DOWN);
    UiKeyUp(VK_SHIFT);
    UiPumpUntilIdle();
    const CCellRange extended = grid.GetSelectedCellRange();
    EXPECT_EQ(extended.GetMinRow(), 40);
    EXPECT_EQ(extended.GetMaxRow(), 41);
    // A row the grid lacks highlights nothing.
    grid.HighlightRow(100);
    // Rows end at 99, so 100 is the first missing one. The call also clears the focus cell and the
    // two rows selected just before.
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

// One fixed row and one fixed column leave (1, 1) to (4, 3) for the focus. From column 1, three
// presses of Right go to 2, to 3, and then stay at the last column.
TEST_F(GridTest, ArrowsMoveBetweenColumnsOutsideListMode)
{
    MakeGrid(5, 4, 1, 1);
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    UiKeyPress(VK_RIGHT);
    UiKeyPress(VK_RIGHT);
    UiKeyPress(VK_RIGHT);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 3));
    UiKeyPress(VK_HOME);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1)); // fixed column is not entered
    // With Control, End goes to the last row as well as the last column.
    UiKeyChord(VK_CONTROL, VK_END);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 3));
    UiKeyDown(VK_SHIFT);
    UiKeyPress(VK_UP);
    UiKeyUp(VK_SHIFT);
    UiPumpUntilIdle();
    // Outside list mode the extension covers cells rather than whole rows: from (4, 3) up to (3,
    // 3), so the lowest column is 3.
    CCellRange sel = grid.GetSelectedCellRange();
    EXPECT_EQ(sel.GetMinRow(), 3);
    EXPECT_EQ(sel.GetMaxRow(), 4);
    EXPECT_EQ(sel.GetMinCol(), 3);
}

TEST_F(GridTest, HeaderClickSortsAndReverses)
{
    MakeGrid(5, 2, 1, 0, false);
    const char* names[] = { "pear", "apple", "fig", "banana" };
    for (int r = 1; r < 5; ++r) {
        grid.SetItemText(r, 0, names[r - 1]);
        // The data records the row's original number, so "apple", set in row 2, must still carry 2
        // when the sort has brought it to row 1.
        grid.SetItemData(r, 0, r);
    }
    grid.SetHeaderSort(TRUE);
    UiClick(grid.m_hWnd, CellCentre(0, 0).x, CellCentre(0, 0).y);
    UiPumpUntilIdle();
    std::vector<std::string> got;
    for (int r = 1; r < 5; ++r)
        got.push_back(std::string(grid.GetItemText(r, 0)));
    EXPECT_EQ(got, (std::vector<std::string> { "apple", "banana", "fig", "pear" }));
    EXPECT_EQ(grid.GetItemData(1, 0), 2); // data travels with its row
    EXPECT_EQ(grid.GetSortColumn(), 0);
    EXPECT_TRUE(grid.GetSortAscending());

    // A click on the heading already sorted by reverses the order. Both clicks also reach the
    // parent, hence the two notes below.
    UiClick(grid.m_hWnd, CellCentre(0, 0).x, CellCentre(0, 0).y);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)), "pear");
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(CountNotes(NM_CLICK), 2);
    EXPECT_EQ(std::string(grid.GetItemText(0, 0)), ""); // the heading row stays

    // A caller's comparator given directly.
    grid.SortItems(&ReverseText, 0, TRUE);
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)), "pear");
    EXPECT_EQ(std::string(grid.GetItemText(4, 0)), "apple");
}

// The tapped entry stays the highlighted one however a heading click
// reorders the rows: the focus cell and the selection go with it.
TEST_F(GridTest, HeaderSortKeepsTheTappedEntryHighlighted)
{
    MakeGrid(5, 2, 1, 0, false);
    const char* names[] = { "pear", "apple", "fig", "banana" };
    for (int r = 1; r < 5; ++r)
        grid.SetItemText(r, 0, names[r - 1]);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetHeaderSort(TRUE);
    UiClick(grid.m_hWnd, CellCentre(2, 1).x, CellCentre(2, 1).y); // apple
    UiPumpUntilIdle();
    // The first pass takes "apple" from row 2 to row 1, the second to row 4. The strings just
    // label a failure; the direction comes from clicking the same heading again.
    for (const char* order : { "ascending", "descending" }) {
        SCOPED_TRACE(order);
        UiClick(grid.m_hWnd, CellCentre(0, 0).x, CellCentre(0, 0).y);
        UiPumpUntilIdle();
        const CCellRange selected = grid.GetSelectedCellRange();
        // Focus and selection are looked up by text, since the row number changes with each pass.
        EXPECT_EQ(std::string(grid.GetItemText(grid.GetFocusCell().row, 0)), "apple");
        EXPECT_EQ(selected.GetMinRow(), selected.GetMaxRow());
        EXPECT_EQ(std::string(grid.GetItemText(selected.GetMinRow(), 0)), "apple");
        // Two cells are one row of two columns: the row where "apple" stood before must not stay
        // selected.
        EXPECT_EQ(grid.GetSelectedCount(), 2);
    }
}

// Such a comparator gives std::sort undefined behaviour, so the grid's sort must not depend on a
// consistent order.
TEST_F(GridTest, SortToleratesInconsistentComparator)
{
    // A comparator that answers at random: the sort must still end with
    // every row present exactly once.
    MakeGrid(2001, 1, 1, 0);
    static std::mt19937 rng(7);
    // Gives -1, 0 or 1. The lambda may capture nothing, or the unary plus below could not turn it
    // into a plain function pointer; it can use rng because that is static.
    auto coin = [](LPARAM, LPARAM, LPARAM) -> int { return static_cast<int>(rng() % 3) - 1; };
    EXPECT_TRUE(grid.SortItems(+coin, 0, TRUE));
    std::set<std::string> seen;
    for (int r = 1; r < 2001; ++r)
        seen.insert(std::string(grid.GetItemText(r, 0)));
    // A set drops duplicates, so 2000 different texts read from 2000 rows mean that none was lost
    // or doubled.
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_TRUE(seen.count("1,0") && seen.count("2000,0"));
}

// The first character opens the editor and replaces "1,1"; the second goes into the open editor,
// which makes "75".
TEST_F(GridTest, TypingStartsEditAndEnterCommits)
{
    MakeGrid(4, 3, 1, 0);
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    UiTypeText("7");
    // The editor posts the opening character to itself, so the queue must run before that
    // character is in the text.
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    UiTypeText("5");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "75");
    EXPECT_TRUE(grid.GetItemState(1, 1) & GVIS_MODIFIED);
    ASSERT_EQ(CountNotes(GVN_ENDLABELEDIT), 1);
    // Other notes may stand in the list, so the edit's note is searched for. The assertion before
    // this makes sure that there is one to dereference.
    const GridNote& n = *std::find_if(
        host.notes.begin(), host.notes.end(), [](const GridNote& note) { return note.code == GVN_ENDLABELEDIT; });
    EXPECT_EQ(n.row, 1);
    EXPECT_EQ(n.col, 1);
    EXPECT_EQ(n.text, "75");
    EXPECT_EQ(n.lParam, VK_RETURN);
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
}

TEST_F(GridTest, EnterKeepsTextAndEscapeCancels)
{
    MakeGrid(4, 3, 1, 0);
    grid.SetFocus();
    grid.SetFocusCell(2, 2);
    // Enter opens the cell with its text kept, so "x" is appended, whereas a typed character would
    // have replaced "2,2".
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    UiTypeText("x");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(2, 2)), "2,2x"); // caret was at the end
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 0)); // and Enter moved on

    // Column 2 was the last, so Enter went to the start of the next row, and this typing opens a
    // second edit at (3, 0).
    UiTypeText("zz");
    UiPumpUntilIdle();
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::string(grid.GetItemText(3, 0)), "3,0");
    // A cancelled edit is reported too, with the restored text and Escape as its key, which is how
    // the parent can tell it from a commit.
    EXPECT_EQ(host.notes.back().text, "3,0");
    EXPECT_EQ(host.notes.back().lParam, VK_ESCAPE);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 0)); // Escape stays
}

// Enter that ends a cell's edit moves on to the next cell that takes a
// value, along the row and then down, past fixed and read-only cells, as
// Enter goes from box to box in a form; the last cell keeps the focus.
TEST_F(GridTest, EnterMovesOnToTheNextCellThatTakesAValue)
{
    // A label column and two value columns; (2,2) is read-only.
    MakeGrid(4, 3, 1, 1);
    grid.SetItemState(2, 2, GVIS_READONLY);
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    struct Step {
        const char* typed;
        LRESULT answer;
        CCellID focusAfter;
    };
    const Step steps[] = {
        { "a", 0, CCellID(1, 2) },
        { "b", 0, CCellID(2, 1) }, // past the label column of row 2
        { "c", 0, CCellID(3, 1) }, // past the read-only (2,2)
        { "d", -1, CCellID(3, 2) }, // the parent writes the cell itself
        { "e", 0, CCellID(3, 2) }, // the last cell
    };
    // Each step types into the cell where the one before left the focus, so the steps cannot be
    // reordered. The cells edited are (1, 1), (1, 2), (2, 1), (3, 1) and (3, 2).
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        // An answer of -1 refuses the text but not the move: "d" leaves "3,1" in its cell, and the
        // focus still goes on to (3, 2).
        host.endEditAnswer = step.answer;
        UiTypeText(step.typed);
        UiKeyPress(VK_RETURN);
        UiPumpUntilIdle();
        EXPECT_FALSE(grid.IsEditing());
        EXPECT_EQ(grid.GetFocusCell(), step.focusAfter);
        EXPECT_EQ(::GetFocus(), grid.m_hWnd);
    }
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "a");
    EXPECT_EQ(std::string(grid.GetItemText(1, 2)), "b");
    EXPECT_EQ(std::string(grid.GetItemText(2, 1)), "c");
    EXPECT_EQ(std::string(grid.GetItemText(3, 1)), "3,1"); // the parent kept it
    EXPECT_EQ(std::string(grid.GetItemText(3, 2)), "e");
    EXPECT_EQ(std::string(grid.GetItemText(2, 2)), "2,2");
}

// An editable grid keeps the keys a cell needs, but Escape with no cell
// open is the dialog's, so that it cancels the dialog around the grid.
TEST_F(GridTest, EscapeWithNoCellOpenIsTheDialogs)
{
    MakeGrid(4, 3, 1, 0);
    // Asks as a dialog's keyboard handling does, with the key in wParam and the pending message in
    // lParam, so that the grid can answer differently for each key.
    auto wantsAll = [this](UINT key) {
        MSG msg {};
        msg.hwnd = grid.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return (grid.SendMessage(WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg)) & DLGC_WANTALLKEYS) != 0;
    };
    EXPECT_FALSE(wantsAll(VK_ESCAPE));
    EXPECT_TRUE(wantsAll(VK_RETURN));
    EXPECT_TRUE(wantsAll(VK_TAB));
    // With editing off the grid has no use for Enter and leaves that to the dialog as well.
    grid.SetEditable(FALSE);
    EXPECT_FALSE(wantsAll(VK_RETURN));
}

// Both edits start from a typed character, so an arrow ends them as Tab does. The text is kept and
// the focus moves by the ending key: Down from (1, 0) to (2, 0), Tab from there to (2, 1).
TEST_F(GridTest, ArrowEndsKeyboardEditAndMoves)
{
    MakeGrid(4, 3, 1, 0);
    grid.SetFocus();
    grid.SetFocusCell(1, 0);
    UiTypeText("q");
    UiKeyPress(VK_DOWN);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)), "q");
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 0));
    UiTypeText("w");
    UiKeyPress(VK_TAB);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(2, 0)), "w");
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
}

TEST_F(GridTest, ParentCanRefuseEditAndReadOnlyCellsDoNotEdit)
{
    MakeGrid(4, 3, 1, 0);
    // The host gives this answer to each end of edit from here on; -1 makes the grid keep the old
    // text, "1,1".
    host.endEditAnswer = -1;
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    UiTypeText("9");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "1,1");

    grid.SetItemState(1, 2, GVIS_READONLY);
    grid.SetFocusCell(1, 2);
    UiTypeText("9");
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    grid.SetEditable(FALSE);
    // (1, 1) has no read-only bit, so it is the grid's own setting that refuses here, even when
    // the program asks for the edit directly.
    EXPECT_FALSE(grid.EditCell(1, 1, VK_RETURN));
}

TEST_F(GridTest, DoubleClickEditsWithCaretAtEnd)
{
    MakeGrid(4, 3, 1, 0);
    CPoint p = CellCentre(3, 1);
    UiDoubleClick(grid.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    UiKeyPress(VK_DOWN); // started by the mouse: arrows stay in the editor
    UiPumpUntilIdle();
    EXPECT_TRUE(grid.IsEditing());
    // Opened by the mouse, the editor has its caret after the text with nothing selected, so this
    // is added to "3,1" instead of replacing it.
    UiTypeText("!");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(3, 1)), "3,1!");
}

namespace kw_grid_ctrl_test {

// Lowest and highest row that ZebraCallback was asked for. Both start beyond the opposite end of
// the range, so that the first call sets both; they must be reset before each repaint that is
// measured.
int g_minRowAsked = INT32_MAX;
int g_maxRowAsked = -1;

// Supplies the cells of a virtual grid, with texts such as "R500 C2" and grey for odd rows, white
// for even ones. The value given to SetCallbackFunc is handed back as item data, so a test can see
// that it arrived.
BOOL CALLBACK ZebraCallback(GV_DISPINFO* info, LPARAM lParam)
{
    int row = info->item.row;
    g_minRowAsked = std::min(g_minRowAsked, row);
    g_maxRowAsked = std::max(g_maxRowAsked, row);
    info->item.strText.Format("R%d C%d", row, info->item.col);
    // The state passed in is added to, not replaced, because the test for GVIS_FIXED below needs
    // the grid's own bits. Both sort bits are cleared so that just heading cell (0, 1) gets one.
    info->item.nState = (info->item.nState | GVIS_READONLY) & ~(GVIS_SORTASCENDING | GVIS_SORTDESCENDING);
    if (row == 0 && info->item.col == 1)
        info->item.nState |= GVIS_SORTASCENDING;
    if (!(info->item.nState & GVIS_FIXED))
        info->item.crBkClr = (row % 2) ? RGB(0xF0, 0xF0, 0xF0) : RGB(0xFF, 0xFF, 0xFF);
    info->item.lParam = lParam;
    return TRUE;
}

} // namespace kw_grid_ctrl_test
using namespace kw_grid_ctrl_test;

TEST_F(GridTest, VirtualModeAsksOnlyForVisibleRows)
{
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &host, 1150));
    grid.SetVirtualMode(TRUE);
    grid.SetCallbackFunc(&ZebraCallback, 42);
    grid.SetRowCount(100001);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    grid.SetEditable(FALSE);
    grid.SetSingleRowSelection(TRUE);
    UiPumpUntilIdle();

    // Reset after the first painting, so that the figures below belong to the one repaint that
    // follows.
    g_minRowAsked = INT32_MAX;
    g_maxRowAsked = -1;
    grid.ResetCallbackCount();
    grid.Invalidate();
    UiPumpUntilIdle();
    int page = grid.GetVisibleNonFixedRowCount();
    EXPECT_GT(grid.GetCallbackCount(), 0);
    // Allows two calls per cell for the page and two more rows. With a page of 10 that is 12 * 4 *
    // 2 = 96 calls, against more than 400000 cells in the grid.
    EXPECT_LE(grid.GetCallbackCount(), (page + 2) * 4 * 2);
    EXPECT_EQ(g_minRowAsked, 0);
    // Data rows start at 1, so a full page ends at row page; one more is allowed for a row cut off
    // at the bottom edge.
    EXPECT_LE(g_maxRowAsked, page + 1);

    // Row 500 is off the screen, so its values come from the callback at the moment they are read.
    EXPECT_EQ(std::string(grid.GetItemText(500, 2)), "R500 C2");
    EXPECT_EQ(grid.GetItemData(500, 2), 42);
    EXPECT_TRUE(grid.GetItemState(500, 2) & GVIS_READONLY);
    EXPECT_EQ(grid.GetItemBkColour(7, 2), RGB(0xF0, 0xF0, 0xF0));

    // Jump to the end: still only the rows on screen are asked for.
    grid.SetFocus();
    UiKeyPress(VK_DOWN);
    UiKeyPress(VK_END);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetFocusCell().row, 100000);
    g_minRowAsked = INT32_MAX;
    g_maxRowAsked = -1;
    grid.ResetCallbackCount();
    grid.Invalidate();
    UiPumpUntilIdle();
    EXPECT_LE(grid.GetCallbackCount(), (page + 2) * 4 * 2);
    EXPECT_GE(g_minRowAsked, 0);
    // The last row is 100000, so the highest row asked for must lie within a page of it.
    EXPECT_GE(g_maxRowAsked, 100000 - page);

    // The owner's selection bits live beside the grid's range.
    grid.SetItemState(70000, 1, GVIS_SELECTED);
    // Row 70000 is selected by its own state bit, row 100000 by the range that followed the End
    // key. The reset must clear both kinds.
    EXPECT_TRUE(grid.IsCellSelected(70000, 1));
    EXPECT_TRUE(grid.IsCellSelected(100000, 1));
    grid.ResetSelectedRange();
    EXPECT_FALSE(grid.IsCellSelected(70000, 1));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

// The grid holds no virtual rows that it could reorder, so even with header sorting on, a heading
// click just tells the parent.
TEST_F(GridTest, VirtualHeaderClickNotifiesWithoutSorting)
{
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &host, 1150));
    grid.SetVirtualMode(TRUE);
    grid.SetCallbackFunc(&ZebraCallback, 0);
    grid.SetColumnCount(3);
    grid.SetRowCount(50);
    grid.SetFixedRowCount(1);
    grid.SetHeaderSort(TRUE);
    UiPumpUntilIdle();
    UiClick(grid.m_hWnd, CellCentre(0, 2).x, CellCentre(0, 2).y);
    UiPumpUntilIdle();
    ASSERT_EQ(CountNotes(NM_CLICK), 1);
    EXPECT_EQ(host.notes.back().row, 0);
    EXPECT_EQ(host.notes.back().col, 2);
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)), "R1 C0");
}

TEST_F(GridTest, ScrollBarAndWheelMoveTheTopRow)
{
    MakeGrid(200, 2, 1, 0);
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.GetTopRow(), 1);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 150), 0);
    EXPECT_EQ(grid.GetTopRow(), 150);
    grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    // Of 200 rows one is the heading, so at the bottom the rows scrolled away and the rows in view
    // add up to 199.
    EXPECT_EQ(grid.GetTopRow() + grid.GetVisibleNonFixedRowCount(), 199);
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid.GetTopRow(), 0);
    grid.SetFocus();
    // A delta of -120 is one wheel notch towards the user and moves three rows.
    UiWheel(grid.m_hWnd, 50, 100, -120);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetTopRow(), 3);
    // A click now lands on the scrolled row.
    CCellID cell = grid.GetCellFromPt(CellCentre(4, 0));
    // Top row 3 hides data rows 1 to 3, so row 4 is the first below the heading and row 2 is out
    // of view.
    EXPECT_EQ(cell, CCellID(4, 0));
    EXPECT_FALSE(grid.IsCellVisible(2, 0));
}

TEST_F(GridTest, DialogTemplateMakesAWorkingGridAndMemberTakesOver)
{
    DialogTemplate t;
    t.id = 9870;
    t.cx = 200;
    t.cy = 150;
    t.caption = "Grid";
    t.fontFace = "Tahoma";
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | WS_VISIBLE;
    // The template gives just the window class name, so creating the dialog has to make the grid
    // object too.
    t.AddItem("MFCGridCtrl", "", 1150, 5, 5, 190, 140, WS_CHILD | WS_TABSTOP);
    RegisterDialogTemplate(t);
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(9870u, nullptr));
    HWND hgrid = ::GetDlgItem(dlg.m_hWnd, 1150);
    ASSERT_NE(hgrid, nullptr);
    // FromHandlePermanent finds objects attached to a window and makes no temporary ones, so a
    // result here is the grid's own object.
    auto* own = dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(hgrid));
    ASSERT_NE(own, nullptr);
    own->SetColumnCount(2);
    own->SetRowCount(3);
    own->SetItemText(1, 1, "works");
    EXPECT_EQ(std::string(own->GetItemText(1, 1)), "works");

    CGridCtrl member;
    // From here the handle belongs to member instead of own, so the shape and texts are set again
    // through member.
    ASSERT_TRUE(member.SubclassDlgItem(1150, &dlg));
    EXPECT_EQ(CWnd::FromHandlePermanent(hgrid), &member);
    member.SetColumnCount(1);
    member.SetRowCount(2);
    member.SetItemText(1, 0, "mine");
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(member.GetItemText(1, 0)), "mine");
    // Destroyed while member still exists: declared after dlg, member would otherwise go out of
    // scope first.
    dlg.DestroyWindow();
    UiPumpUntilIdle();
}

TEST_F(GridTest, RendersHeadingsSelectionAndZebraRows)
{
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &host, 1150));
    grid.SetVirtualMode(TRUE);
    grid.SetCallbackFunc(&ZebraCallback, 0);
    grid.SetRowCount(1000);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    grid.SetSelectedRange(3, 1, 3, 3);
    UiPumpUntilIdle();
    std::string path = TestOutputPath("grid_render.png");
    ASSERT_TRUE(UiRenderWindowToPng(host.m_hWnd, path.c_str()));
    // Selected row 3 is highlighted; row 2 (even) white, row 1 (odd) grey;
    // the heading row has the face colour. Sample near a cell's left edge,
    // below the text.
    CRect r;
    grid.GetCellRect(3, 2, &r);
    // Three pixels in from the right misses the cell's right line, which is drawn at right - 1.
    EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.right - 3, r.top + 2), ::GetSysColor(COLOR_HIGHLIGHT));
    grid.GetCellRect(2, 2, &r);
    EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.right - 3, r.top + 2), RGB(0xFF, 0xFF, 0xFF));
    grid.GetCellRect(1, 2, &r);
    EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.right - 3, r.top + 2), RGB(0xF0, 0xF0, 0xF0));
    grid.GetCellRect(0, 2, &r);
    EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.left + 4, r.top + 3), ::GetSysColor(COLOR_3DFACE));
}

TEST_F(GridTest, RendersSortedHeadingAndEditorInPlace)
{
    MakeGrid(12, 3, 1, 1);
    for (int c = 0; c < 3; ++c) {
        CString t;
        t.Format("Heading %d", c);
        grid.SetItemText(0, c, t);
    }
    grid.SetHeaderSort(TRUE);
    grid.AutoSizeColumns();
    UiClick(grid.m_hWnd, CellCentre(0, 1).x, CellCentre(0, 1).y);
    UiPumpUntilIdle();
    grid.SetFocusCell(3, 2);
    // The first letter opens the editor. No Enter follows, so that it is still open when the
    // picture is taken.
    UiTypeText("edited");
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    std::string path = TestOutputPath("grid_editing.png");
    ASSERT_TRUE(UiRenderWindowToPng(host.m_hWnd, path.c_str()));
    // The editor covers its cell: the cell's area is painted by the editor,
    // which shows the text typed so far.
    EXPECT_EQ(std::string(grid.GetEditWnd()->GetWindowTextString()), "edited");
    CRect cell;
    grid.GetCellRect(3, 2, &cell);
    CRect editor;
    grid.GetEditWnd()->GetWindowRect(&editor);
    // GetWindowRect answers in screen coordinates, while the cell's rectangle is in the grid's
    // own.
    grid.ScreenToClient(&editor);
    EXPECT_EQ(editor, cell);
}

TEST_F(GridTest, DraggingAHeadingEdgeResizesTheColumn)
{
    MakeGrid(5, 3, 1, 0);
    grid.SetColumnWidth(0, 60);
    grid.SetColumnWidth(1, 60);
    UiMouseDown(grid.m_hWnd, 60, 5); // the right edge of column 0
    UiMouseMove(grid.m_hWnd, 100, 5);
    UiMouseUp(grid.m_hWnd, 100, 5);
    UiPumpUntilIdle();
    // Dragging the edge from 60 to 100 adds 40 pixels to the width of 60. Such a drag must not
    // reach the parent as a heading click.
    EXPECT_EQ(grid.GetColumnWidth(0), 100);
    EXPECT_EQ(CountNotes(NM_CLICK), 0);

    grid.SetColumnResize(FALSE);
    // Column 0 is now 100 wide, so the edge of column 1 lies at 100 + 60 = 160.
    UiMouseDown(grid.m_hWnd, 160, 5); // the right edge of column 1: now a heading click
    UiMouseMove(grid.m_hWnd, 200, 5);
    UiMouseUp(grid.m_hWnd, 200, 5);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetColumnWidth(1), 60);
    EXPECT_EQ(CountNotes(NM_CLICK), 1);
}

// A cell's own bottom and right lines are drawn in their colour: over the
// grid's lines, where the grid shows none, and on a fixed cell's edge; the
// default gives the grid's grey line back. Virtual cells may supply them too.
TEST_F(GridTest, CellLineColoursDrawOverTheGridLines)
{
    MakeGrid(6, 3, 1, 0);
    const COLORREF grey = RGB(192, 192, 192);
    grid.SetItemBottomLineColour(2, 0, RGB(0, 0, 0));
    grid.SetItemBottomLineColour(2, 1, RGB(0, 0, 0));
    grid.SetItemRightLineColour(3, 1, RGB(255, 0, 0));
    grid.SetItemBottomLineColour(0, 2, RGB(0, 0, 255));
    EXPECT_EQ(grid.GetItemBottomLineColour(2, 1), RGB(0, 0, 0));
    EXPECT_EQ(grid.GetItemRightLineColour(2, 1), CLR_GRID_DEFAULT);
    grid.Invalidate();
    UiPumpUntilIdle();
    ASSERT_TRUE(UiRenderWindowToPng(host.m_hWnd, TestOutputPath("grid_cell_lines.png").c_str()));
    CRect r;
    // Cells with a line of their own are paired with neighbours that must stay grey: (2, 2) beside
    // the black lines, (1, 0) above them and (3, 0) left of the red one.
    struct Case {
        int row, col;
        bool bottom; // else the right line
        COLORREF colour;
    } cases[] = {
        { 2, 0, true, RGB(0, 0, 0) },
        { 2, 1, true, RGB(0, 0, 0) },
        { 2, 2, true, grey },
        { 1, 0, true, grey },
        { 3, 1, false, RGB(255, 0, 0) },
        { 3, 0, false, grey },
        { 0, 2, true, RGB(0, 0, 255) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        grid.GetCellRect(c.row, c.col, &r);
        // A cell's rectangle includes its lines: the bottom one lies at bottom - 1 and the right
        // one at right - 1. Each is sampled halfway along.
        if (c.bottom)
            EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.left + r.Width() / 2, r.bottom - 1), c.colour);
        else
            EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.right - 1, r.top + r.Height() / 2), c.colour);
    }
    // Without grid lines only the cell's own line remains.
    grid.SetGridLines(GVL_NONE);
    grid.SetItemBottomLineColour(2, 0); // back to the default
    grid.Invalidate();
    UiPumpUntilIdle();
    grid.GetCellRect(2, 1, &r);
    EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, r.left + 3, r.bottom - 1), RGB(0, 0, 0));
    grid.GetCellRect(2, 0, &r);
    // (2, 0) must show neither the black it had nor the grey of the grid, whose lines are now off.
    EXPECT_NE(UiRenderedPixel(grid.m_hWnd, r.left + 3, r.bottom - 1), RGB(0, 0, 0));
    EXPECT_NE(UiRenderedPixel(grid.m_hWnd, r.left + 3, r.bottom - 1), grey);

    // A whole item written with GVIF_ALL keeps the lines; their own bits set them.
    GV_ITEM item;
    item.row = 2;
    item.col = 1;
    item.mask = GVIF_ALL;
    item.strText = "x";
    grid.SetItem(&item);
    EXPECT_EQ(grid.GetItemBottomLineColour(2, 1), RGB(0, 0, 0));
    // With a single bit in the mask, the right line is written and the other fields of item are
    // ignored, so the bottom line must still read black below.
    item.mask = GVIF_RIGHTLINECLR;
    item.crRightLine = RGB(0, 128, 0);
    grid.SetItem(&item);
    GV_ITEM back;
    back.row = 2;
    back.col = 1;
    back.mask = GVIF_RIGHTLINECLR | GVIF_BOTTOMLINECLR;
    ASSERT_TRUE(grid.GetItem(&back));
    EXPECT_EQ(back.crRightLine, RGB(0, 128, 0));
    EXPECT_EQ(back.crBottomLine, RGB(0, 0, 0));
}
