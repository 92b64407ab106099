// Drop-down cells: a click or a key opens the list at the cell, choosing an
// option ends the edit with that option, Escape or a click elsewhere gives
// the cell back unchanged, and a grid or cell that cannot be edited opens
// nothing.
#include "GridTestSupport.h"

#include "platform/grid/GridCellCombo.h"

namespace kw_grid_cell_combo_test {

class GridComboTest : public GridTest {
protected:
    // A 4 x 3 grid with one heading row; cell (1, 1) offers "Right" and
    // "Left" and shows "Right".
    void MakeComboGrid()
    {
        MakeGrid(4, 3, 1, 0);
        ASSERT_TRUE(grid.SetCellKind(
            1, 1, std::make_shared<CGridCellCombo>(std::initializer_list<CString> { "Right", "Left" })));
        grid.SetItemText(1, 1, "Right");
        grid.Invalidate();
        UiPumpUntilIdle();
    }

    CInPlaceList* List() const { return dynamic_cast<CInPlaceList*>(grid.GetEditWnd()); }

    // Clicks option `index` of the dropped list (screen coordinates: the
    // list is a pop-up below the cell).
    void ClickOption(int index)
    {
        CInPlaceList* list = List();
        ASSERT_NE(list, nullptr);
        CRect box;
        list->GetWindowRect(&box);
        const int h = list->GetItemHeight(0);
        UiClick(nullptr, box.left + 10, box.bottom + 1 + index * h + h / 2);
        UiPumpUntilIdle();
    }

    const GridNote* LastEndEdit() const
    {
        for (auto it = host.notes.rbegin(); it != host.notes.rend(); ++it)
            if (it->code == GVN_ENDLABELEDIT)
                return &*it;
        return nullptr;
    }
};

} // namespace kw_grid_cell_combo_test
using namespace kw_grid_cell_combo_test;

TEST_F(GridComboTest, ClickOpensTheListAtTheCellAndChoosingEndsTheEdit)
{
    MakeComboGrid();
    const CPoint p = CellCentre(1, 1);
    UiClick(grid.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    CInPlaceList* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetDroppedState());
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetCurSel(), 0); // the cell's own text
    // Closed, the list covers exactly its cell.
    CRect cell, box;
    grid.GetCellRect(1, 1, &cell);
    list->GetWindowRect(&box);
    grid.ScreenToClient(&box);
    EXPECT_EQ(box, cell);
    std::string path = TestOutputPath("grid_combo_dropped.png");
    EXPECT_TRUE(UiRenderScreenToPng(path.c_str()));

    ClickOption(1);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "Left");
    EXPECT_TRUE(grid.GetItemState(1, 1) & GVIS_MODIFIED);
    ASSERT_EQ(CountNotes(GVN_ENDLABELEDIT), 1);
    const GridNote* end = LastEndEdit();
    EXPECT_EQ(end->row, 1);
    EXPECT_EQ(end->col, 1);
    EXPECT_EQ(end->text, "Left");
    EXPECT_NE(end->lParam, VK_ESCAPE);
    EXPECT_EQ(host.notes.front().code, static_cast<UINT>(NM_CLICK)); // the parent saw the click first
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
}

TEST_F(GridComboTest, KeyboardOpensMovesChoosesAndCancels)
{
    struct Case {
        const char* name;
        const char* start; // the cell's text before the edit
        std::vector<UINT> keys; // after the focus is on (1, 1); letters are typed
        const char* text; // the end of edit's text and the cell's afterwards
        UINT lastKey;
        CCellID focus;
    };
    const Case cases[] = {
        { "F2 Down Enter", "Right", { VK_F2, VK_DOWN, VK_RETURN }, "Left", VK_RETURN, { 1, 2 } },
        { "Enter opens, Enter keeps", "Right", { VK_RETURN, VK_RETURN }, "Right", VK_RETURN, { 1, 2 } },
        { "a letter picks", "Right", { 'L', VK_RETURN }, "Left", VK_RETURN, { 1, 2 } },
        { "Escape after a move", "Right", { VK_F2, VK_DOWN, VK_ESCAPE }, "Right", VK_ESCAPE, { 1, 1 } },
        { "Tab takes and moves on", "Right", { VK_F2, VK_DOWN, VK_TAB }, "Left", VK_TAB, { 1, 2 } },
        { "F4 takes", "Left", { VK_F2, VK_UP, VK_F4 }, "Right", 0, { 1, 1 } },
        // A text that is no option: nothing is highlighted, Enter keeps it.
        // Enter (as Tab) moves on to the next cell.
        { "text outside the options", "Up", { VK_F2, VK_RETURN }, "Up", VK_RETURN, { 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        host.notes.clear();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Grid host",
            WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(10, 10, 430, 350), nullptr, 0));
        MakeComboGrid();
        grid.SetItemText(1, 1, c.start);
        grid.SetFocus();
        grid.SetFocusCell(1, 1);
        for (UINT key : c.keys) {
            if (key >= 'A' && key <= 'Z')
                UiTypeText(std::string(1, static_cast<char>(key)).c_str());
            else
                UiKeyPress(key);
            UiPumpUntilIdle();
        }
        EXPECT_FALSE(grid.IsEditing());
        const GridNote* end = LastEndEdit();
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(CountNotes(GVN_ENDLABELEDIT), 1);
        EXPECT_EQ(end->text, c.text);
        EXPECT_EQ(end->lParam, static_cast<LPARAM>(c.lastKey));
        EXPECT_EQ(std::string(grid.GetItemText(1, 1)), c.text);
        EXPECT_EQ(grid.GetFocusCell(), c.focus);
        EXPECT_EQ(::GetFocus(), grid.m_hWnd);
    }
}

TEST_F(GridComboTest, ClickElsewhereWhileDroppedCancels)
{
    MakeComboGrid();
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    UiKeyPress(VK_F2);
    UiKeyPress(VK_DOWN);
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    CPoint other = CellCentre(3, 0);
    grid.ClientToScreen(&other);
    UiClick(nullptr, other.x, other.y);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "Right");
    ASSERT_NE(LastEndEdit(), nullptr);
    EXPECT_EQ(LastEndEdit()->text, "Right");
    EXPECT_EQ(LastEndEdit()->lParam, VK_ESCAPE);
}

TEST_F(GridComboTest, AGridDestroyedWithItsListOpenChoosesNothing)
{
    MakeComboGrid();
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    UiKeyPress(VK_F2);
    UiPumpUntilIdle();
    ASSERT_NE(List(), nullptr);
    UiKeyPress(VK_DOWN);
    UiPumpUntilIdle();
    grid.DestroyWindow();
    UiPumpUntilIdle();
    // Losing the focus on the way may end the edit, as a cancel.
    EXPECT_LE(CountNotes(GVN_ENDLABELEDIT), 1);
    if (const GridNote* end = LastEndEdit()) {
        EXPECT_EQ(end->text, "Right");
        EXPECT_EQ(end->lParam, VK_ESCAPE);
    }
}

TEST_F(GridComboTest, NothingOpensWhereTheCellCannotBeEdited)
{
    MakeComboGrid();
    CRect cell;
    grid.GetCellRect(1, 1, &cell);
    const int arrowX = cell.right - 8;
    const int arrowY = cell.top + cell.Height() / 2;
    // The drop-down arrow marks an editable cell.
    EXPECT_EQ(UiRenderedPixel(grid.m_hWnd, arrowX, arrowY - 1), ::GetSysColor(COLOR_BTNTEXT));

    struct Case {
        const char* name;
        BOOL gridEditable;
        UINT state;
    };
    const Case cases[] = { { "read-only grid", FALSE, 0 }, { "read-only cell", TRUE, GVIS_READONLY } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetEditable(c.gridEditable);
        grid.SetItemState(1, 1, c.state);
        grid.Invalidate();
        UiPumpUntilIdle();
        EXPECT_NE(UiRenderedPixel(grid.m_hWnd, arrowX, arrowY - 1), ::GetSysColor(COLOR_BTNTEXT));
        UiClick(grid.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
        grid.SetFocusCell(1, 1);
        UiKeyPress(VK_F2);
        UiTypeText("L");
        UiPumpUntilIdle();
        EXPECT_FALSE(grid.IsEditing());
        EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "Right");
        EXPECT_EQ(CountNotes(GVN_ENDLABELEDIT), 0);
    }
}

TEST_F(GridComboTest, TheKindStaysWithItsCell)
{
    MakeComboGrid();
    EXPECT_EQ(grid.GetCellKind(1, 0), nullptr);
    grid.InsertRow("new", 1);
    EXPECT_EQ(grid.GetCellKind(1, 1), nullptr);
    EXPECT_NE(grid.GetCellKind(2, 1), nullptr);
    // Sorting by column 0 descending ("new", "3,0", "2,0", "1,0") puts the
    // "1,0" row (now row 2) last.
    grid.SortTextItems(0, FALSE);
    EXPECT_EQ(std::string(grid.GetItemText(4, 1)), "Right");
    EXPECT_NE(grid.GetCellKind(4, 1), nullptr);
    EXPECT_EQ(grid.GetCellKind(2, 1), nullptr);
    grid.SetCellKind(4, 1, nullptr);
    grid.SetFocusCell(4, 1);
    grid.SetFocus();
    UiKeyPress(VK_F2);
    UiPumpUntilIdle();
    EXPECT_EQ(List(), nullptr); // a plain text cell again: the text editor
    EXPECT_TRUE(grid.IsEditing());

    grid.SetVirtualMode(TRUE);
    EXPECT_FALSE(grid.SetCellKind(1, 1, std::make_shared<CGridCellCombo>(std::vector<CString> { "a" })));
}
