// The Staking List dialog driven through its buttons and grid: which
// buttons a selection allows, removing, moving, the two sorts (the shortest
// path against a nearest-neighbour walk worked out here), picking from the
// map, Find Points, Stake Pnt and Close.
#include "stakeout/tests/StakeEntryFixture.h"

#include "measure/CFindPointDlg.h"
#include "stakeout/CStakingListDlg.h"

#include <cstdio>
#include <string>
#include <vector>

// Seeds the document's staking list with points, opens the dialog on it, and checks what simulated
// clicks and key presses do to the grid and the database. A point's place in the list is a number
// kept on its database record, so results are read both from the grid and through FindPoint. Add
// writes straight to the list, so tests call it before OpenList or rebuild the grid with InitGrid
// afterwards. Answers to message boxes go into the scripted object before the press that raises
// them, and the texts shown are read back from it.
class StakingListDlgTest : public StakeEntryFixture {
protected:
    void SetUp() override
    {
        StakeEntryFixture::SetUp();
        list = theLandXmlDocument.GetStakingList();
        ASSERT_NE(list, nullptr);
        // The list belongs to the global document, so it is emptied here: the tests expect orders
        // that start at 1.
        list->RemoveAll();
    }

    // The requester is the dialog that Close brings back; it stays null when no other dialog asked
    // for the list.
    CStakingListDlg* OpenList(CXGDialog* requester = nullptr)
    {
        app->ShowStakingList(requester);
        UiPumpUntilIdle();
        return app->GetStakingListDlg();
    }
    CStakingListDlg* dlg() { return app->GetStakingListDlg(); }
    CGridCtrl& grid() { return dlg()->GetGrid(); }

    // Stores the point first and hands the list the record read back from the database, so the
    // list entry and the stored point agree. A new entry takes the order after the last one.
    void Add(const char* id, double north, double east)
    {
        Store(Point(id, north, east, 100.0, "PEG"), 2);
        cogo_point_rec record = Stored(id);
        ASSERT_EQ(list->AddPoint(&record, nullptr), 1) << id;
    }

    // A click in the grid's row (column 1), with Ctrl held when `extend`.
    void ClickRow(int row, bool extend = false)
    {
        CRect cell;
        // The check comes before Ctrl goes down, so a row that does not exist ends the click
        // without leaving the key held for later clicks.
        ASSERT_TRUE(grid().GetCellRect(row, 1, &cell));
        if (extend)
            UiKeyDown(VK_CONTROL);
        UiClick(grid().GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
        // Ctrl must be up again before the next click, which would otherwise extend the selection
        // instead of replacing it.
        if (extend)
            UiKeyUp(VK_CONTROL);
        UiPumpUntilIdle();
    }
    void Press(UINT id)
    {
        UiClickCenter(dlg()->GetDlgItem(id)->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    bool ListEnabled(UINT id) { return dlg()->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    // The grid's rows as "ID:order".
    std::vector<std::string> Rows()
    {
        // Row 0 is the header, so the points start at row 1; column 0 holds the ID and column 3
        // the order. An empty list gives an empty vector.
        std::vector<std::string> rows;
        for (int row = 1; row < grid().GetRowCount(); ++row)
            rows.push_back(std::string(grid().GetItemText(row, 0).c_str()) + ":" + grid().GetItemText(row, 3).c_str());
        return rows;
    }

    CStakingList* list = nullptr;
};

TEST_F(StakingListDlgTest, AnEmptyListAllowsOnlyAddingAndSorting)
{
    OpenList();
    // The one row is the header.
    ASSERT_EQ(grid().GetRowCount(), 1);
    for (UINT id : { CStakingListDlg::IdRemoveAll, CStakingListDlg::IdRemovePoints, CStakingListDlg::IdMoveUp,
             CStakingListDlg::IdMoveDown, CStakingListDlg::IdStakePoint })
        EXPECT_FALSE(ListEnabled(id)) << id;
    for (UINT id : { CStakingListDlg::IdFindPoints, CStakingListDlg::IdSelectPoint, CStakingListDlg::IdSortById,
             CStakingListDlg::IdSortByPath })
        EXPECT_TRUE(ListEnabled(id)) << id;
    // Sorting by path stays enabled without a selection; the missing start point is only reported
    // when the button is pressed.
    Press(CStakingListDlg::IdSortByPath);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].text, "One point must be selected to define the first point to stake.");
}

TEST_F(StakingListDlgTest, TheSelectionDecidesTheButtons)
{
    Add("20", 0.0, 0.0);
    Add("21", 0.0, 0.0);
    Add("22", 0.0, 0.0);
    OpenList();
    struct Case {
        int row;
        bool up, down;
    };
    // With three rows, the first cannot go up, the last cannot go down, and the middle one can do
    // both.
    for (const Case& c : { Case { 1, false, true }, Case { 2, true, true }, Case { 3, true, false } }) {
        ClickRow(c.row);
        EXPECT_EQ(ListEnabled(CStakingListDlg::IdMoveUp), c.up) << c.row;
        EXPECT_EQ(ListEnabled(CStakingListDlg::IdMoveDown), c.down) << c.row;
        EXPECT_TRUE(ListEnabled(CStakingListDlg::IdStakePoint));
        EXPECT_TRUE(ListEnabled(CStakingListDlg::IdRemovePoints));
    }
    // The loop left row 3 selected, so Ctrl and a click on row 1 selects two rows. Staking and
    // moving need a single point, while removing accepts several.
    ClickRow(1, true);
    EXPECT_FALSE(ListEnabled(CStakingListDlg::IdStakePoint));
    EXPECT_FALSE(ListEnabled(CStakingListDlg::IdMoveUp));
    EXPECT_TRUE(ListEnabled(CStakingListDlg::IdRemovePoints));
}

TEST_F(StakingListDlgTest, RemovingRowsKeepsTheOtherOrdersAndTheNextPointFollowsTheLast)
{
    for (const char* id : { "20", "21", "22", "23", "24" })
        Add(id, 0.0, 0.0);
    OpenList();
    ClickRow(2);
    ClickRow(4, true);
    // No changes nothing.
    scripted.answers = { IDNO };
    Press(CStakingListDlg::IdRemovePoints);
    EXPECT_EQ(Rows().size(), 5u);
    scripted.answers = { IDYES };
    Press(CStakingListDlg::IdRemovePoints);
    // The orders are not closed up after a removal: taking out 2 and 4 leaves 1, 3 and 5.
    EXPECT_EQ(Rows(), (std::vector<std::string> { "20:1", "22:3", "24:5" }));
    // The removed point stays in the database and only loses its staking role.
    EXPECT_EQ(database->FindPoint("21")->GetRole(), CStakingList::kRoleNull);
    Add("25", 0.0, 0.0);
    dlg()->InitGrid();
    // The new order is the last order plus one, 5 + 1 = 6, and not the row count plus one, which
    // would give 4 and put the point before 24.
    EXPECT_EQ(Rows().back(), "25:6");
}

TEST_F(StakingListDlgTest, MoveUpSwapsTheOrdersAndKeepsThePointSelected)
{
    for (const char* id : { "20", "21", "22" })
        Add(id, 0.0, 0.0);
    OpenList();
    ClickRow(2);
    Press(CStakingListDlg::IdMoveUp);
    EXPECT_EQ(Rows(), (std::vector<std::string> { "21:1", "20:2", "22:3" }));
    // The swap has to reach the database record as well as the grid.
    EXPECT_EQ(database->FindPoint("21")->GetStakeOrder(), 1);
    EXPECT_TRUE(grid().IsCellSelected(1, 0));
    // The selection followed the point to the top row, so there is nowhere further up to go.
    EXPECT_FALSE(ListEnabled(CStakingListDlg::IdMoveUp));
    // No row is clicked again: both moves act on 21 because it stays selected, taking it from
    // order 1 to 2 and then to 3.
    Press(CStakingListDlg::IdMoveDown);
    Press(CStakingListDlg::IdMoveDown);
    EXPECT_EQ(Rows(), (std::vector<std::string> { "20:1", "22:2", "21:3" }));
}

// After a move the moved point is the highlighted one: the arrows go on
// from it, so the next move takes the point the arrow landed on.
TEST_F(StakingListDlgTest, TheArrowsGoOnFromTheMovedPoint)
{
    struct Case {
        int clicked;
        UINT move;
        UINT key;
        const char* landed;
        std::vector<std::string> afterMovingDown;
    };
    // In the first case 22 moves up, giving 20, 22, 21, 23 with the highlight on row 2. The down
    // arrow then lands on 21 in row 3, and Move Down swaps it with 23, which leaves 20, 22, 23,
    // 21.
    const Case cases[] = {
        { 3, CStakingListDlg::IdMoveUp, VK_DOWN, "21", { "20:1", "22:2", "23:3", "21:4" } },
        { 3, CStakingListDlg::IdMoveUp, VK_UP, "20", { "22:1", "20:2", "21:3", "23:4" } },
        { 2, CStakingListDlg::IdMoveDown, VK_UP, "22", { "20:1", "21:2", "22:3", "23:4" } },
        { 1, CStakingListDlg::IdMoveDown, VK_DOWN, "22", { "21:1", "20:2", "23:3", "22:4" } },
    };
    for (const char* id : { "20", "21", "22", "23" })
        Add(id, 0.0, 0.0);
    OpenList();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.clicked << ", move " << c.move << ", key " << c.key);
        // Sorting by ID numbers the rows afresh and undoes the previous case's moves, so the cases
        // do not depend on one another.
        Press(CStakingListDlg::IdSortById);
        ASSERT_EQ(Rows(), (std::vector<std::string> { "20:1", "21:2", "22:3", "23:4" }));
        ClickRow(c.clicked);
        Press(c.move);
        // The keyboard comes back to the list.
        grid().SetFocus();
        UiPumpUntilIdle();
        UiKeyPress(c.key);
        UiPumpUntilIdle();
        // The arrow key must leave exactly one row selected, with the focus cell in that row. A
        // focus cell left on the old row would make the next arrow start from the wrong place.
        const CCellRange range = grid().GetSelectedCellRange();
        ASSERT_TRUE(range.IsValid());
        ASSERT_EQ(range.GetMinRow(), range.GetMaxRow());
        EXPECT_EQ(grid().GetFocusCell().row, range.GetMinRow());
        EXPECT_EQ(std::string(grid().GetItemText(range.GetMinRow(), 0).c_str()), c.landed);
        Press(CStakingListDlg::IdMoveDown);
        EXPECT_EQ(Rows(), c.afterMovingDown);
    }
}

// The path as a surveyor would walk it: from the chosen point always to
// the nearest point left, the earlier row winning a tie.
std::vector<std::string> NearestNeighbourWalk(std::vector<std::pair<std::string, std::pair<double, double>>> rows,
    size_t first)
{
    std::vector<std::string> order { rows[first].first };
    auto at = rows[first].second;
    // The rows were passed by value, so erasing visited points leaves the caller's table whole.
    // Erasing also keeps the remaining rows in sequence, which the tie rule relies on.
    rows.erase(rows.begin() + static_cast<long>(first));
    while (!rows.empty()) {
        size_t best = 0;
        // Larger than any distance between points here, so the first row left is always taken as
        // the first candidate.
        double bestDistance = 1e300;
        for (size_t i = 0; i < rows.size(); ++i) {
            const double d
                = std::hypot(rows[i].second.first - at.first, rows[i].second.second - at.second);
            // The strict comparison lets the earlier row keep its place when a later one is
            // equally far.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        order.push_back(rows[best].first);
        at = rows[best].second;
        rows.erase(rows.begin() + static_cast<long>(best));
    }
    return order;
}

TEST_F(StakingListDlgTest, ShortestPathFromTheSelectedPoint)
{
    // 31 and 33 are equally far from 30; 33 is listed first and wins.
    const std::vector<std::pair<std::string, std::pair<double, double>>> rows {
        { "33", { 5200.0, 1010.0 } },
        { "35", { 5230.0, 1050.0 } },
        { "30", { 5200.0, 1000.0 } },
        { "31", { 5200.0, 990.0 } },
        { "34", { 5260.0, 1000.0 } },
        { "32", { 5201.0, 1031.0 } },
    };
    for (const auto& [id, position] : rows)
        Add(id.c_str(), position.first, position.second);
    OpenList();
    // Grid row 3 is point 30, the third one added, which is index 2 in the table given to the
    // reference walk.
    ClickRow(3);
    Press(CStakingListDlg::IdSortByPath);
    // From 30 the walk takes 33 at 10 m, then 31 at 20 m (32 is 21.02 m away), then 32, 35 and 34.
    const std::vector<std::string> expected = NearestNeighbourWalk(rows, 2);
    // Makes sure the data really exercises the tie, before the dialog is compared with it.
    ASSERT_EQ(expected[1], "33");
    // IDs are placed by the order stored on their points, so the check does not depend on how the
    // grid arranges its rows. A duplicate order would leave an empty slot and fail the comparison.
    std::vector<std::string> byOrder(rows.size());
    for (int row = 1; row < grid().GetRowCount(); ++row) {
        const int order = database->FindPoint(grid().GetItemText(row, 0))->GetStakeOrder();
        ASSERT_GE(order, 1);
        ASSERT_LE(order, static_cast<int>(rows.size()));
        byOrder[static_cast<size_t>(order - 1)] = grid().GetItemText(row, 0).c_str();
    }
    EXPECT_EQ(byOrder, expected);

    Press(CStakingListDlg::IdSortById);
    EXPECT_EQ(Rows(), (std::vector<std::string> { "30:1", "31:2", "32:3", "33:4", "34:5", "35:6" }));
}

TEST_F(StakingListDlgTest, APickedPointJoinsOnceAndAControlPointNever)
{
    Add("20", 0.0, 0.0);
    OpenList();
    // The pick is delivered by calling the handler directly, without a click on the map.
    CStakingListDlg::OnPointPicked(CStakingListDlg::kPointPicked, database->FindPoint("11"));
    UiPumpUntilIdle();
    EXPECT_EQ(Rows(), (std::vector<std::string> { "20:1", "11:2" }));
    EXPECT_TRUE(scripted.shown.empty());

    CStakingListDlg::OnPointPicked(CStakingListDlg::kPointPicked, database->FindPoint("11"));
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].text, "The selected point already exists in the staking list.");

    scripted.shown.clear();
    CStakingListDlg::OnPointPicked(CStakingListDlg::kPointPicked, database->FindPoint("1"));
    // Further messages may follow the refusal, so only the first text is fixed.
    ASSERT_GE(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].text, "Modifying a control point is not permitted.");
    EXPECT_EQ(database->FindPoint("1")->GetRole(), CStakingList::kRoleControl);
    // Order 0 means the point has no place in the list.
    EXPECT_EQ(database->FindPoint("1")->GetStakeOrder(), 0);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(StakingListDlgTest, FindPointsFillsTheGridAndLeavesControlPointsOut)
{
    OpenList();
    // The step that fills in the range has to be in place before the press that opens the find
    // dialog.
    RunSteps({ [] {
        auto* find = ActiveDialog<CFindPointDlg>();
        ASSERT_NE(find, nullptr);
        find->GetDlgItem(CFindPointDlg::IDC_RANGE)->SetWindowText("1-11");
        find->GetButton1()->SendMessage(BM_CLICK);
    } });
    Press(CStakingListDlg::IdFindPoints);
    UiPumpUntilIdle();
    EXPECT_EQ(Rows(), (std::vector<std::string> { "10:1", "11:2" }));
    // The boxes are searched by text, so their sequence does not matter. Control points 1 and 2
    // both fall in the range but share one refusal, and the count reports only the two points that
    // joined.
    int refusals = 0;
    CString found;
    for (const auto& box : scripted.shown) {
        refusals += box.text == "Modifying a control point is not permitted." ? 1 : 0;
        if (box.text.Find("Found") == 0)
            found = box.text;
    }
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(found, "Found 2 records.");
    for (const char* id : { "1", "2" }) {
        EXPECT_EQ(database->FindPoint(id)->GetRole(), CStakingList::kRoleControl) << id;
        EXPECT_EQ(database->FindPoint(id)->GetStakeOrder(), 0) << id;
    }
}

TEST_F(StakingListDlgTest, StakePntOpensTheBarAndPointStakingFollows)
{
    Connect();
    Add("20", 5050.0, 1050.0);
    Add("21", 5060.0, 1050.0);
    OpenList();
    ClickRow(1);
    // Queued ahead of the press, since the turning dialog comes up while staking starts; without
    // that dialog the action does nothing.
    UiQueueIdleAction([] {
        if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
            turning->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Press(CStakingListDlg::IdStakePoint);
    EXPECT_FALSE(dlg()->IsWindowVisible());
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    EXPECT_STREQ(bar->GetDesign().id, "20");
    EXPECT_EQ(list->GetUseList(), 1);
    EXPECT_EQ(list->GetCurrentOrder(), 1);
    // Closing the bar hands over to point staking rather than back to the list. The current order
    // is 1, so the next design point is 21 with order 2.
    bar->CloseStaking();
    UiPumpUntilIdle();
    CStkPntDlg* pointStaking = controller->GetPointStakingDialog();
    ASSERT_NE(pointStaking, nullptr);
    EXPECT_TRUE(pointStaking->IsWindowVisible());
    EXPECT_FALSE(dlg()->IsWindowVisible());
    // Use List goes on along the list from the staked point's order.
    EXPECT_STREQ(pointStaking->GetDesignPoint().id, "21");
}

TEST_F(StakingListDlgTest, CloseShowsTheDialogThatAskedAgain)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    ASSERT_EQ(controller->StakePoint(&design), 1);
    CStkPntDlg* pointStaking = controller->GetPointStakingDialog();
    // Hidden first, so that its being visible at the end can only come from closing the list.
    pointStaking->HideModeless();
    OpenList(pointStaking);
    ASSERT_TRUE(dlg()->IsWindowVisible());
    dlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(dlg()->IsWindowVisible());
    EXPECT_TRUE(pointStaking->IsWindowVisible());
}
