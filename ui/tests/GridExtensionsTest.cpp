// The program's grid additions: the comparators on the examples a user
// sees in the point lists, and the point-ID cell editor inside a grid.
#include "ui/GridExtensions.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "ui/GridCellEdit.h"
#include "ui/MemoryDC.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kw_grid_extensions_test {

int Compare(PFNLVCOMPARE fn, const char* a, const char* b)
{
    CGridCell x, y;
    x.SetText(a);
    y.SetText(b);
    int r = fn(reinterpret_cast<LPARAM>(&x), reinterpret_cast<LPARAM>(&y), 0);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

} // namespace kw_grid_extensions_test
using namespace kw_grid_extensions_test;

TEST(GridComparators, NumbersCompareAsNumbersOnlyWhenBothAreCanonical)
{
    const CompareCase cases[] = {
        { "9", "10", -1 }, // both integers: 9 < 10
        { "10", "9", 1 }, { "10", "10", 0 }, { "-5", "3", -1 }, { "A1", "9", 1 }, // text: 'A' (65) > '9' (57)
        { "A1", "10", 1 }, { "010", "9", -1 }, // leading zero: text, '0' < '9'
        { "010", "10", -1 }, // text: '0' < '1'
        { "010", "A1", -1 }, { "+5", "4", -1 }, // a plus sign is not canonical: '+' < '4'
        { " 5", "4", -1 }, // nor a blank
        { "", "0", -1 }, // empty text is not "0"
        { "-0", "0", -1 }, // "%d" never writes "-0": text, '-' < '0'
        { "-1", "-0", 1 }, { "-2147483648", "-1", -1 }, // the least int is canonical
        { "2147483647", "3", 1 }, { "2147483648", "3", -1 }, // beyond an int: text
        { "12345678901", "2", -1 },
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(Compare(&CompareGridNumbers, c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareGridNumbers(0, 0, 0), 0);
}

TEST(GridComparators, TextDatesAndNullCells)
{
    EXPECT_EQ(Compare(&CompareGridTextNoCase, "abc", "ABC"), 0);
    EXPECT_EQ(Compare(&CompareGridTextNoCase, "abc", "ABD"), -1);
    EXPECT_EQ(Compare(&CompareGridText, "abc", "ABC"), 1); // 'a' 97 > 'A' 65
    EXPECT_EQ(Compare(&CompareGridText, "A", "B"), -1);
    // Third number first, then the first, then the second.
    EXPECT_EQ(Compare(&CompareGridDates, "12/31/2020", "1/1/2021"), -1);
    EXPECT_EQ(Compare(&CompareGridDates, "2/1/2021", "1/9/2021"), 1);
    EXPECT_EQ(Compare(&CompareGridDates, "1/2/2021", "1/3/2021"), -1);
    EXPECT_EQ(Compare(&CompareGridDates, "5/5/2021", "5/5/2021"), 0);
    CGridCell x;
    x.SetText("a");
    EXPECT_EQ(CompareGridText(reinterpret_cast<LPARAM>(&x), 0, 0), 0);
    EXPECT_EQ(CompareGridTextNoCase(0, reinterpret_cast<LPARAM>(&x), 0), 0);
    EXPECT_EQ(CompareGridDates(0, 0, 0), 0);
}

class GridExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        InstallGridExtensions();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Host", WS_POPUP | WS_VISIBLE,
            CRect(0, 0, 420, 320), nullptr, 0));
        ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &host, 1150));
        grid.SetColumnCount(2);
        grid.SetRowCount(12);
        grid.SetFixedRowCount(1);
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        CGridCtrl::SetDefaultEditorFactory(nullptr);
        CGridCtrl::SetDefaultCompareFunction(nullptr);
    }
    std::vector<std::string> Column(int col)
    {
        std::vector<std::string> out;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            out.push_back(std::string(grid.GetItemText(r, col)));
        return out;
    }
    CWnd host;
    CGridCtrl grid;
};

TEST_F(GridExtensionsTest, PointIdColumnSortsNumbersThenText)
{
    const char* ids[] = { "9", "10", "A1", "010", "2", "100", "a1", "B", "1", "20", "-3" };
    for (int r = 1; r < 12; ++r)
        grid.SetItemText(r, 0, ids[r - 1]);
    ASSERT_TRUE(grid.SortItems(&CompareGridNumbers, 0, TRUE));
    // Integers among themselves by value; every pair with text by bytes.
    // The merge order below follows from the merge sort over the table's
    // order and is checked pair by pair, not by its exact sequence.
    std::vector<std::string> got = Column(0);
    ASSERT_EQ(got.size(), 11u);
    auto pos = [&](const char* id) { return std::find(got.begin(), got.end(), id) - got.begin(); };
    EXPECT_LT(pos("9"), pos("10"));
    EXPECT_LT(pos("2"), pos("9"));
    EXPECT_LT(pos("10"), pos("20"));
    EXPECT_LT(pos("20"), pos("100"));
    EXPECT_LT(pos("-3"), pos("1"));
    EXPECT_LT(pos("A1"), pos("B"));
    EXPECT_LT(pos("B"), pos("a1"));
    EXPECT_LT(pos("010"), pos("A1"));

    // The Part's own four: "9" "10" as numbers, "010" and "A1" as text.
    grid.SetRowCount(5);
    const char* four[] = { "A1", "010", "10", "9" };
    for (int r = 1; r < 5; ++r)
        grid.SetItemText(r, 0, four[r - 1]);
    ASSERT_TRUE(grid.SortItems(&CompareGridNumbers, 0, TRUE));
    got = Column(0);
    EXPECT_LT(std::find(got.begin(), got.end(), "9"), std::find(got.begin(), got.end(), "10"));
    EXPECT_LT(std::find(got.begin(), got.end(), "010"), std::find(got.begin(), got.end(), "A1"));
}

TEST_F(GridExtensionsTest, NumbersSortEndsOnLargeMixedColumns)
{
    // Mixed numeric and text IDs make the comparison cyclic ("9" < "10" as
    // numbers, "10" < "9A" and "9A" > "9" as text); the sort must end with
    // every row kept.
    std::mt19937 rng(11);
    grid.SetRowCount(20001);
    for (int r = 1; r < 20001; ++r) {
        CString t;
        if (rng() % 3 == 0)
            t.Format("%dA", static_cast<int>(rng() % 500));
        else if (rng() % 4 == 0)
            t.Format("0%d", static_cast<int>(rng() % 500));
        else
            t.Format("%d", static_cast<int>(rng() % 5000));
        grid.SetItemText(r, 0, t);
        grid.SetItemData(r, 0, r);
    }
    ASSERT_TRUE(grid.SortItems(&CompareGridNumbers, 0, TRUE));
    std::vector<bool> seen(20001, false);
    for (int r = 1; r < 20001; ++r)
        seen[static_cast<size_t>(grid.GetItemData(r, 0))] = true;
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 20000);
}

namespace kw_grid_extensions_test {

// CompareGridNumbers under another name: the grid knows no keys for it,
// so it compares the cells' texts at every step.
int CALLBACK CompareNumbersFromText(LPARAM a, LPARAM b, LPARAM data)
{
    return CompareGridNumbers(a, b, data);
}

} // namespace kw_grid_extensions_test
using namespace kw_grid_extensions_test;

TEST_F(GridExtensionsTest, NumbersSortReadingEachIdOnceOrdersAsTheComparator)
{
    // A point list's mix: integers, leading zeros, letters, signs, blanks
    // and repeats, in both directions. The sort that reads each row's ID
    // once must leave every row where the comparator on the texts leaves it.
    std::mt19937 rng(29);
    const int rows = 3000;
    for (BOOL ascending : { TRUE, FALSE }) {
        std::vector<std::vector<DWORD_PTR>> orders;
        for (PFNLVCOMPARE compare : { &CompareGridNumbers, &CompareNumbersFromText }) {
            rng.seed(29);
            grid.SetRowCount(rows + 1);
            for (int r = 1; r <= rows; ++r) {
                CString t;
                switch (rng() % 6) {
                case 0: t.Format("CP%d", static_cast<int>(rng() % 300)); break;
                case 1: t.Format("0%d", static_cast<int>(rng() % 300)); break;
                case 2: t.Format("-%d", static_cast<int>(rng() % 300)); break;
                case 3: t = rng() % 2 ? "" : "2147483648"; break;
                default: t.Format("%d", static_cast<int>(rng() % 3000)); break;
                }
                grid.SetItemText(r, 0, t);
                grid.SetItemData(r, 0, r);
            }
            ASSERT_TRUE(grid.SortItems(compare, 0, ascending));
            std::vector<DWORD_PTR> order;
            for (int r = 1; r <= rows; ++r)
                order.push_back(grid.GetItemData(r, 0));
            orders.push_back(order);
        }
        EXPECT_EQ(orders[0], orders[1]) << (ascending ? "ascending" : "descending");
    }
}

TEST_F(GridExtensionsTest, HeadingClickSortsPointIdsAsNumbers)
{
    grid.SetCompareFunction(&CompareGridNumbers);
    grid.SetHeaderSort(TRUE);
    grid.SetRowCount(6);
    const char* ids[] = { "10", "CP1", "9", "010", "100" };
    for (int r = 1; r < 6; ++r)
        grid.SetItemText(r, 0, ids[r - 1]);
    UiPumpUntilIdle();
    CRect heading;
    ASSERT_TRUE(grid.GetCellRect(0, 0, &heading));
    UiClick(grid.GetSafeHwnd(), heading.CenterPoint().x, heading.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_EQ(Column(0), (std::vector<std::string> { "010", "9", "10", "100", "CP1" }));
    UiClick(grid.GetSafeHwnd(), heading.CenterPoint().x, heading.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_EQ(Column(0), (std::vector<std::string> { "CP1", "100", "10", "9", "010" }));
}

TEST_F(GridExtensionsTest, HeaderSortUsesCaseInsensitiveDefault)
{
    grid.SetRowCount(4);
    grid.SetItemText(1, 0, "beta");
    grid.SetItemText(2, 0, "ALPHA");
    grid.SetItemText(3, 0, "Gamma");
    ASSERT_TRUE(grid.SortItems(0, TRUE));
    EXPECT_EQ(Column(0), (std::vector<std::string> { "ALPHA", "beta", "Gamma" }));
}

TEST_F(GridExtensionsTest, TypingSevenReplacesTextAndEnterCommits)
{
    grid.SetItemText(1, 1, "old");
    grid.SetFocus();
    grid.SetFocusCell(1, 1);
    UiTypeText("7");
    UiPumpUntilIdle();
    ASSERT_TRUE(grid.IsEditing());
    auto* edit = dynamic_cast<CGridCellEdit*>(grid.GetEditWnd());
    ASSERT_NE(edit, nullptr); // the program's editor, not the grid's own
    EXPECT_EQ(std::string(edit->GetWindowTextString()), "7");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(1, 1)), "7");
    EXPECT_EQ(grid.GetLastEditKey(), static_cast<UINT>(VK_RETURN));
}

TEST_F(GridExtensionsTest, EnterKeepsTextEscapeRestoresItAndTextGrows)
{
    grid.SetItemText(2, 1, "P1");
    grid.SetFocus();
    grid.SetFocusCell(2, 1);
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    auto* edit = dynamic_cast<CGridCellEdit*>(grid.GetEditWnd());
    ASSERT_NE(edit, nullptr);
    CRect before;
    edit->GetWindowRect(&before);
    UiTypeText("0 with a much longer description");
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(edit->GetWindowTextString()), "P10 with a much longer description");
    CRect after;
    edit->GetWindowRect(&after);
    EXPECT_GT(after.Width(), before.Width());
    CRect gridRect;
    grid.GetWindowRect(&gridRect);
    EXPECT_LE(after.right, gridRect.right);
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::string(grid.GetItemText(2, 1)), "P1");
    EXPECT_EQ(grid.GetLastEditKey(), static_cast<UINT>(VK_ESCAPE));
}

TEST_F(GridExtensionsTest, ClickStartedEditKeepsArrowsAndKeyPadEnterEnds)
{
    grid.SetItemText(3, 0, "12");
    CRect r;
    grid.GetCellRect(3, 0, &r);
    UiDoubleClick(grid.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    UiPumpUntilIdle();
    auto* edit = dynamic_cast<CGridCellEdit*>(grid.GetEditWnd());
    ASSERT_NE(edit, nullptr);
    UiKeyPress(VK_LEFT);
    UiPumpUntilIdle();
    EXPECT_TRUE(grid.IsEditing());
    // The key pad writes the text and posts a key-down of Enter.
    edit->SetWindowText("345");
    edit->SetKeyPadDone();
    edit->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::string(grid.GetItemText(3, 0)), "345");
}

TEST_F(GridExtensionsTest, HintIsNotPartOfTheResult)
{
    grid.SetItemText(1, 0, "");
    grid.SetFocus();
    grid.SetFocusCell(1, 0);
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    auto* edit = dynamic_cast<CGridCellEdit*>(grid.GetEditWnd());
    ASSERT_NE(edit, nullptr);
    // A point-selection action gives the box its click hint.
    edit->SetActions(CPointIdEdit::ActionPointList, nullptr);
    edit->SetWindowText(CString("P5") + edit->GetHint());
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)), "P5");
}

TEST_F(GridExtensionsTest, MemoryDcMeasuresText)
{
    CMemoryDC dc(200, 40, nullptr, RGB(255, 255, 255));
    CSize one = dc.GetTextExtent(CString("W"));
    CSize three = dc.GetTextExtent(CString("WWW"));
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(three.cx, 2 * one.cx);
}
