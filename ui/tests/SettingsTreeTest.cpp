// The property tree control and its list window: ids, deletion order,
// enumeration, the row layout in pixels, scrolling, hit testing, the mouse
// and keys, and the notifications with their vetoes.
#include "SettingsTreeTestSupport.h"

#include <climits>

namespace kw_settings_tree_test {

// Drives a real tree control inside a host window and compares its state and the notifications the
// host has recorded with fixed expectations. The base class builds a fresh 300 x 200 tree for each
// test, with the host as its listener. Many tests fill it with Populate, act through direct calls
// or simulated mouse and key input, then read item state, the chain of displayed rows and the
// recorded notes. Click points are literal pixels on 21-pixel rows, so which row a click reaches
// depends on what is expanded at that moment. A handler set on the host supplies the answer to a
// notification, and a non-zero answer is how the tests veto an action.
class SettingsTreeTest : public SettingsTreeTestBase {
protected:
    // Two categories of plain rows:
    //   General: Units, Beep, Angle
    //   Network: Port
    void Populate()
    {
        general = tree->InsertItem(new CSettingsTreeItem, nullptr, "General");
        units = tree->InsertItem(new CSettingsTreeItem, general, "Units");
        beep = tree->InsertItem(new CSettingsTreeItem, general, "Beep");
        angle = tree->InsertItem(new CSettingsTreeItem, general, "Angle");
        network = tree->InsertItem(new CSettingsTreeItem, nullptr, "Network");
        port = tree->InsertItem(new CSettingsTreeItem, network, "Port");
        // Inserting notifies too, so the six insert notes are dropped here. Tests that compare the
        // whole list of notes rely on starting from an empty one.
        host.notes.clear();
    }

    // Null until Populate runs. They serve as expected values and click targets, and the tests
    // never free the items themselves.
    CSettingsTreeItem* general = nullptr;
    CSettingsTreeItem* units = nullptr;
    CSettingsTreeItem* beep = nullptr;
    CSettingsTreeItem* angle = nullptr;
    CSettingsTreeItem* network = nullptr;
    CSettingsTreeItem* port = nullptr;
};

TEST_F(SettingsTreeTest, InsertGivesIdsParentsAndNotifies)
{
    // A null item is refused before anything is announced, and it uses up no id: the first real
    // item below still gets 1.
    EXPECT_EQ(tree->InsertItem(nullptr, nullptr, "none"), nullptr);
    EXPECT_TRUE(host.notes.empty());

    CSettingsTreeItem* item = new CSettingsTreeItem;
    EXPECT_EQ(tree->InsertItem(item, nullptr, "General"), item);
    EXPECT_EQ(item->GetId(), 1);
    EXPECT_EQ(item->GetParent(), tree->GetRootItem());
    // The item has no children yet, so being a category comes from sitting directly under the
    // root, not from having rows below it.
    EXPECT_TRUE(item->IsCategory());
    CSettingsTreeItem* child = tree->InsertItem(new CSettingsTreeItem, item, "Units");
    EXPECT_EQ(child->GetId(), 2);
    EXPECT_FALSE(child->IsCategory());
    EXPECT_EQ(child->GetOwner(), tree.get());
    EXPECT_EQ(host.Labels(STN_INSERTITEM), (std::vector<std::string> { "General", "Units" }));
}

TEST_F(SettingsTreeTest, DeleteAllNotifiesNullThenEachItemBeforeItsChildrenAndRestartsIds)
{
    Populate();
    tree->DeleteAllItems();
    // The leading "-" is a notification with a null item, sent once ahead of the per-item ones.
    // The labels can still be read in the notes because the host copies the label while it handles
    // the notification.
    EXPECT_EQ(host.Labels(STN_DELETEITEM),
        (std::vector<std::string> { "-", "General", "Units", "Beep", "Angle", "Network", "Port" }));
    EXPECT_EQ(tree->GetRootItem()->GetChild(), nullptr);
    EXPECT_EQ(tree->GetFirstDisplayed(), nullptr);
    // The counter restarts at 1, so the next id is 2.
    EXPECT_EQ(tree->InsertItem(new CSettingsTreeItem, nullptr, "Again")->GetId(), 2);
}

TEST_F(SettingsTreeTest, DeleteOneItemTakesItsChildrenAndTheFocus)
{
    Populate();
    tree->ExpandAll();
    tree->SetFocusedItem(beep);
    tree->DeleteItem(general);
    // The parent is announced before its children, and there is no leading null note as there is
    // when everything is deleted.
    EXPECT_EQ(host.Labels(STN_DELETEITEM), (std::vector<std::string> { "General", "Units", "Beep", "Angle" }));
    // The focus was on Beep, a child of the deleted item, so it has to be dropped along with the
    // branch.
    EXPECT_EQ(tree->GetFocusedItem(), nullptr);
    EXPECT_EQ(tree->GetRootItem()->GetChild(), network);
    EXPECT_EQ(Displayed(), (std::vector<std::string> { "Network", "Port" }));
}

BOOL SkipGeneral(CSettingsTree*, CSettingsTreeItem* item, LPARAM lParam)
{
    // The label is recorded before the answer is given, so a refused item still shows up in the
    // list of visited ones.
    reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(std::string(item->GetLabel()));
    return item->GetLabel() != CString("General");
}
BOOL VisitAll(CSettingsTree*, CSettingsTreeItem* item, LPARAM lParam)
{
    reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(std::string(item->GetLabel()));
    return TRUE;
}

TEST_F(SettingsTreeTest, EnumItemsSkipsTheChildrenOfARefusedItemButVisitsItsSiblings)
{
    Populate();
    std::vector<std::string> seen;
    // One refusal makes the whole enumeration return FALSE, yet the walk goes on to Network and
    // Port. The root is the starting point here but is not handed to the callback, while starting
    // at General below does visit General itself.
    EXPECT_FALSE(tree->EnumItems(tree->GetRootItem(), SkipGeneral, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, (std::vector<std::string> { "General", "Network", "Port" }));
    seen.clear();
    EXPECT_TRUE(tree->EnumItems(general, VisitAll, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, (std::vector<std::string> { "General", "Units", "Beep", "Angle" }));
    EXPECT_FALSE(tree->EnumItems(nullptr, VisitAll, 0));
    EXPECT_FALSE(tree->EnumItems(general, nullptr, 0));
}

TEST_F(SettingsTreeTest, NotificationsNeedTheWindowTheFlagAndAListener)
{
    Populate();
    // The 7 is an arbitrary non-zero answer. It shows that Notify hands back the listener's
    // result, and that a 0 further down means the handler was not asked.
    host.handler = [](int, CSettingsTreeItem*) -> LRESULT { return 7; };
    EXPECT_EQ(tree->Notify(STN_ITEMEXPANDING, general), 7);
    // Codes outside the set are dropped.
    EXPECT_EQ(tree->Notify(-1104, general), 0);
    EXPECT_EQ(tree->Notify(-1100, general), 0);
    EXPECT_EQ(tree->Notify(-1112, general), 0);
    EXPECT_EQ(host.Codes(), (std::vector<int> { STN_ITEMEXPANDING }));

    // The two ways of silencing are tried apart: first the flag is cleared with a listener still
    // given, then the flag is set with no listener. The count of one note at the end proves that
    // neither call reached the host.
    tree->EnableNotify(FALSE, &host);
    EXPECT_EQ(tree->Notify(STN_ITEMEXPANDING, general), 0);
    EXPECT_FALSE(tree->GetFlags() & STS_NOTIFY);
    tree->EnableNotify(TRUE, nullptr);
    EXPECT_EQ(tree->Notify(STN_ITEMEXPANDING, general), 0);
    EXPECT_EQ(host.notes.size(), 1u);
}

TEST_F(SettingsTreeTest, RowsAreLaidOutByTheGivenPixels)
{
    Populate();
    tree->ExpandAll();
    const CRect client = ListClient();
    struct Row {
        CSettingsTreeItem* item;
        int x, y;
    } rows[] = { { general, 0, 0 }, { units, 0, 21 }, { beep, 0, 42 }, { angle, 0, 63 }, { network, 0, 84 },
        { port, 0, 105 } };
    // Rows follow at 21 pixels and the value rectangle covers 20 of them, so one pixel stays free
    // below it. Beep, the third row, starts at 2 x 21 = 42 and its value ends at 62. The value's
    // left edge is the column split of 150 plus 5.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item->GetLabel()));
        EXPECT_EQ(row.item->GetLocation(), CPoint(row.x, row.y));
        EXPECT_EQ(row.item->GetHeight(), 21);
        EXPECT_EQ(row.item->GetValueRect(), CRect(155, row.y, client.right, row.y + 20));
    }
    // The box is 8 pixels square, 4 from the left and 5 below the top of its row: Network starts
    // at 84, so its box runs from 89 to 97. An item without children has an empty rectangle.
    EXPECT_EQ(general->GetExpandBox(), CRect(4, 5, 12, 13));
    EXPECT_EQ(network->GetExpandBox(), CRect(4, 89, 12, 97));
    EXPECT_TRUE(units->GetExpandBox().IsRectEmpty());
    EXPECT_EQ(Displayed(), (std::vector<std::string> { "General", "Units", "Beep", "Angle", "Network", "Port" }));

    // A third level is indented by 16.
    CSettingsTreeItem* deep = tree->InsertItem(new CSettingsTreeItem, port, "Deep");
    tree->ExpandAll();
    EXPECT_EQ(deep->GetLocation(), CPoint(16, 126));
    // Port had no children until now. With Deep below it, it gains a box by the same rule as a
    // category: 105 + 5 = 110.
    EXPECT_EQ(port->GetExpandBox(), CRect(4, 110, 12, 118));
}

TEST_F(SettingsTreeTest, CollapsedChildrenAreNeitherShownNorCounted)
{
    Populate();
    EXPECT_EQ(Displayed(), (std::vector<std::string> { "General", "Network" }));
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    tree->GetListWindow().GetScrollInfo(SB_VERT, &info);
    // Two visible rows give 2 x 21 = 42. Opening General adds its three rows, so the range becomes
    // 5 x 21 = 105, and Port stays uncounted because Network is still closed.
    EXPECT_EQ(info.nMax, 42);
    general->Expand(TRUE);
    tree->UpdateScrollRange();
    tree->GetListWindow().GetScrollInfo(SB_VERT, &info);
    EXPECT_EQ(info.nMax, 105);
}

TEST_F(SettingsTreeTest, ColumnSplitIsClampedToTheClientArea)
{
    CRect client;
    tree->GetClientRect(&client);
    // The split keeps 16 pixels on either side: in a client 300 wide the limits are 16 and 300 -
    // 16 = 284. The width is asserted first because the upper limit in the table depends on it.
    struct Case {
        int asked, kept;
    } cases[] = { { 150, 150 }, { 3, 16 }, { 16, 16 }, { 284, 284 }, { 1000, 284 } };
    ASSERT_EQ(client.Width(), 300);
    for (const Case& c : cases) {
        tree->SetColumn(c.asked);
        EXPECT_EQ(tree->GetColumn(), c.kept) << c.asked;
    }
}

TEST_F(SettingsTreeTest, HitTestCodesAroundTheColumnDivider)
{
    Populate();
    tree->ExpandAll();
    const int y = 21 + 10; // the row of Units
    // With the split at 150 the divider can be caught 5 pixels to either side, both ends included:
    // 145 and 155 hit it, 144 is label and 156 is value. At x = 8 a category would report its box,
    // but Units has none, so the label is hit.
    struct Case {
        int x, code;
    } cases[] = { { 8, STHT_LABEL }, { 60, STHT_LABEL }, { 144, STHT_LABEL }, { 145, STHT_COLUMN },
        { 150, STHT_COLUMN }, { 155, STHT_COLUMN }, { 156, STHT_VALUE }, { 280, STHT_VALUE } };
    for (const Case& c : cases) {
        int code = 0;
        EXPECT_EQ(tree->GetListWindow().HitTest(CPoint(c.x, y), &code), units) << c.x;
        EXPECT_EQ(code, c.code) << c.x;
    }
    int code = 0;
    // A category has no divider and no value: only the box and the label.
    EXPECT_EQ(tree->GetListWindow().HitTest(CPoint(150, 10), &code), general);
    EXPECT_EQ(code, STHT_LABEL);
    tree->GetListWindow().HitTest(CPoint(8, 9), &code);
    EXPECT_EQ(code, STHT_EXPAND);
    // The six rows end at 6 x 21 = 126, so y = 190 lies in the empty area below them.
    EXPECT_EQ(tree->GetListWindow().HitTest(CPoint(100, 190), &code), nullptr);
    EXPECT_EQ(code, STHT_NOWHERE);
}

TEST_F(SettingsTreeTest, ClickOnACategoryTogglesItWithoutSelectingIt)
{
    Populate();
    ClickList(100, 10);
    EXPECT_TRUE(general->IsExpanded());
    EXPECT_FALSE(general->IsSelected());
    EXPECT_EQ(tree->GetFocusedItem(), nullptr);
    EXPECT_EQ(host.Codes(), (std::vector<int> { STN_ITEMEXPANDING }));
    ClickList(8, 9); // the expand box
    EXPECT_FALSE(general->IsExpanded());
    EXPECT_EQ(Displayed(), (std::vector<std::string> { "General", "Network" }));
}

TEST_F(SettingsTreeTest, ExpandingVetoHoldsForClicksAndKeysButNotForCode)
{
    Populate();
    // Only the expanding notification is refused. Everything else gets 0, so the focus changes
    // caused by the keys below go through.
    host.handler = [](int code, CSettingsTreeItem*) -> LRESULT { return code == STN_ITEMEXPANDING ? 1 : 0; };
    ClickList(100, 10);
    EXPECT_FALSE(general->IsExpanded());
    FocusList();
    Key(VK_HOME);
    ASSERT_EQ(tree->GetFocusedItem(), general);
    Key(VK_RIGHT);
    // General is still closed, so the next displayed row is Network and not Units. That is why the
    // focus lands there.
    EXPECT_FALSE(general->IsExpanded());
    // Vetoed Right moves on as Down does.
    EXPECT_EQ(tree->GetFocusedItem(), network);

    // The refusing handler is still installed. Expand, ExpandAll and ExpandBranch open the items
    // regardless, so code that calls them directly cannot be stopped by the host.
    general->Expand(TRUE);
    EXPECT_TRUE(general->IsExpanded());
    tree->ExpandAll();
    EXPECT_TRUE(network->IsExpanded());
    general->Expand(FALSE);
    tree->ExpandBranch(general);
    EXPECT_TRUE(general->IsExpanded());
}

TEST_F(SettingsTreeTest, WithNotificationsOffNothingCancels)
{
    Populate();
    host.handler = [](int, CSettingsTreeItem*) -> LRESULT { return 1; };
    tree->EnableNotify(FALSE, &host);
    ClickList(100, 10);
    EXPECT_TRUE(general->IsExpanded());
    // y = 31 is the row of Units only because the click above has opened General. With General
    // closed, Network would be there, and a category row has no divider to catch.
    UiMouseDown(List(), tree->GetColumn(), 31);
    UiPumpUntilIdle();
    EXPECT_TRUE(tree->GetListWindow().IsDragging());
    UiMouseUp(List(), 200, 31);
    UiPumpUntilIdle();
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(SettingsTreeTest, ClickOnTheValueSelectsFocusesAndActivates)
{
    Populate();
    tree->ExpandAll();
    ClickList(60, 31); // label of a childless child row
    EXPECT_FALSE(units->IsSelected());
    EXPECT_FALSE(units->IsActive());
    // The list is empty since Populate, so this covers ExpandAll as well: opening branches from
    // code sends no expanding notification.
    EXPECT_TRUE(host.notes.empty());

    const CPoint value = ValuePoint(units);
    ClickList(value.x, value.y);
    EXPECT_TRUE(units->IsSelected());
    EXPECT_TRUE(units->IsActive());
    EXPECT_EQ(tree->GetFocusedItem(), units);
    // The order is part of the contract: the click is reported first, then the new selection, then
    // the activation that the host may refuse.
    EXPECT_EQ(host.Codes(), (std::vector<int> { STN_ITEMCLICKED, STN_SELCHANGE, STN_ACTIVATEITEM }));

    // The same item again: no selection change.
    host.notes.clear();
    ClickList(value.x, value.y);
    EXPECT_EQ(host.Codes(), (std::vector<int> { STN_ITEMCLICKED, STN_ACTIVATEITEM }));

    // Another item takes the selection.
    host.notes.clear();
    const CPoint other = ValuePoint(beep);
    ClickList(other.x, other.y);
    EXPECT_FALSE(units->IsSelected());
    EXPECT_TRUE(beep->IsSelected());
    // Moving the selection sends one change that names the new item. The item that loses it gets
    // no note of its own.
    EXPECT_EQ(host.Labels(STN_SELCHANGE), (std::vector<std::string> { "Beep" }));
}

TEST_F(SettingsTreeTest, ReadOnlyOrVetoedItemsAreNotActivated)
{
    Populate();
    tree->ExpandAll();
    units->SetReadOnly(TRUE);
    CPoint value = ValuePoint(units);
    ClickList(value.x, value.y);
    // Being read-only blocks the activation but not the focus. The refused activation of Beep
    // below ends the same way: the row is focused but not active.
    EXPECT_EQ(tree->GetFocusedItem(), units);
    EXPECT_FALSE(units->IsActive());

    host.handler = [](int code, CSettingsTreeItem*) -> LRESULT { return code == STN_ACTIVATEITEM ? 1 : 0; };
    value = ValuePoint(beep);
    ClickList(value.x, value.y);
    EXPECT_EQ(tree->GetFocusedItem(), beep);
    EXPECT_FALSE(beep->IsActive());
}

TEST_F(SettingsTreeTest, ClickBelowTheRowsClearsTheSelection)
{
    Populate();
    tree->ExpandAll();
    const CPoint value = ValuePoint(units);
    ClickList(value.x, value.y);
    host.notes.clear();
    ClickList(100, 190);
    EXPECT_EQ(tree->GetFocusedItem(), nullptr);
    EXPECT_FALSE(units->IsSelected());
    // Losing the selection is reported as a change to a null item, which the host records as "-".
    EXPECT_EQ(host.Labels(STN_SELCHANGE), (std::vector<std::string> { "-" }));
}

TEST_F(SettingsTreeTest, ColumnDragIsClampedWhenReleased)
{
    Populate();
    tree->ExpandAll();
    const int right = ListClient().right;
    // A drag has tighter limits than SetColumn: 41 on the left and 25 short of the client's right
    // edge. The pair 41 and 40 tests the boundary itself, since 40 is moved to 41 while 41 is
    // kept.
    struct Case {
        int release, split;
    } cases[] = { { 100, 100 }, { 41, 41 }, { 40, 41 }, { 5, 41 }, { right - 25, right - 25 }, { right - 5, right - 25 } };
    for (const Case& c : cases) {
        tree->SetColumn(150);
        // Every round presses the button again, and the clock is moved on so that two presses do
        // not count as a double click.
        UiAdvanceClock(1000);
        UiMouseDown(List(), tree->GetColumn() + 3, 31);
        UiPumpUntilIdle();
        ASSERT_TRUE(tree->GetListWindow().IsDragging());
        // The button went down 3 pixels right of the split, but the drag position starts at the
        // split itself, at 150 rather than 153.
        EXPECT_EQ(tree->GetListWindow().GetDragX(), 150);
        UiMouseMove(List(), c.release, 31);
        UiPumpUntilIdle();
        // While the button is down the position follows the mouse without limits, even to 5. The
        // limits are applied on release.
        EXPECT_EQ(tree->GetListWindow().GetDragX(), c.release);
        UiMouseUp(List(), c.release, 31);
        UiPumpUntilIdle();
        EXPECT_FALSE(tree->GetListWindow().IsDragging());
        EXPECT_EQ(tree->GetColumn(), c.split) << c.release;
        EXPECT_EQ(units->GetValueRect().left, c.split + 5);
    }
    EXPECT_EQ(host.Count(STN_COLUMNCLICK), 6);

    // A non-zero answer to the column click keeps the drag from starting at all.
    host.handler = [](int code, CSettingsTreeItem*) -> LRESULT { return code == STN_COLUMNCLICK ? 1 : 0; };
    UiAdvanceClock(1000);
    UiMouseDown(List(), tree->GetColumn(), 31);
    UiPumpUntilIdle();
    EXPECT_FALSE(tree->GetListWindow().IsDragging());
}

TEST_F(SettingsTreeTest, KeysWithoutItemsDoNothing)
{
    FocusList();
    for (UINT vk : { VK_HOME, VK_END, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_TAB, VK_RETURN })
        Key(vk);
    EXPECT_TRUE(host.notes.empty());
    EXPECT_EQ(tree->GetFocusedItem(), nullptr);
}

TEST_F(SettingsTreeTest, ArrowsHomeAndEndWalkTheShownRows)
{
    Populate();
    general->Expand(TRUE);
    tree->Repaint();
    FocusList();
    // Without a focus, Down takes the first row. Network is closed, so End stops there and not at
    // Port. Down on the last row and Up on the first leave the focus where it is, which is why
    // seven keys yield five notifications below.
    struct Step {
        UINT key;
        const char* focused;
    } steps[] = { { VK_DOWN, "General" }, { VK_DOWN, "Units" }, { VK_END, "Network" }, { VK_DOWN, "Network" },
        { VK_UP, "Angle" }, { VK_HOME, "General" }, { VK_UP, "General" } };
    for (const Step& s : steps) {
        Key(s.key);
        ASSERT_NE(tree->GetFocusedItem(), nullptr);
        EXPECT_EQ(std::string(tree->GetFocusedItem()->GetLabel()), s.focused);
        EXPECT_TRUE(tree->GetFocusedItem()->IsSelected());
    }
    // A change of focus is announced; staying on a row is not.
    EXPECT_EQ(host.Labels(STN_SELCHANGE),
        (std::vector<std::string> { "General", "Units", "Network", "Angle", "General" }));
    // Counted over the collected items rather than the displayed rows, so that a stale selection
    // on a hidden item would be noticed too.
    int selected = 0;
    for (CSettingsTreeItem* item : tree->CollectItems(nullptr))
        selected += item->IsSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
}

TEST_F(SettingsTreeTest, UpWithoutAFocusTakesTheLastRow)
{
    Populate();
    FocusList();
    Key(VK_UP);
    EXPECT_EQ(tree->GetFocusedItem(), network);
}

TEST_F(SettingsTreeTest, LeftAndRightCollapseAndExpandOrMoveOn)
{
    Populate();
    FocusList();
    Key(VK_HOME);
    Key(VK_RIGHT);
    EXPECT_TRUE(general->IsExpanded());
    EXPECT_EQ(tree->GetFocusedItem(), general);
    Key(VK_RIGHT); // already expanded: as Down
    EXPECT_EQ(tree->GetFocusedItem(), units);
    host.notes.clear();
    Key(VK_LEFT); // a leaf: the notification, then up
    EXPECT_EQ(host.Codes(), (std::vector<int> { STN_ITEMEXPANDING, STN_SELCHANGE }));
    // Left asks about collapsing even on a row that has nothing to collapse, so a host must expect
    // the expanding notification for leaves as well.
    EXPECT_EQ(host.notes[0].label, "Units");
    EXPECT_EQ(tree->GetFocusedItem(), general);
    Key(VK_LEFT);
    EXPECT_FALSE(general->IsExpanded());
    EXPECT_EQ(tree->GetFocusedItem(), general);
}

TEST_F(SettingsTreeTest, CollapsingTheFocusedRowsCategoryDropsTheFocus)
{
    Populate();
    general->Expand(TRUE);
    tree->Repaint();
    const CPoint value = ValuePoint(beep);
    ClickList(value.x, value.y);
    ASSERT_EQ(tree->GetFocusedItem(), beep);
    host.notes.clear();
    // The click closes General and hides Beep. A hidden row cannot keep the focus, so after the
    // expanding note a selection change with a null item follows.
    ClickList(100, 10);
    EXPECT_FALSE(general->IsExpanded());
    EXPECT_EQ(tree->GetFocusedItem(), nullptr);
    EXPECT_FALSE(beep->IsSelected());
    EXPECT_EQ(host.Codes(), (std::vector<int> { STN_ITEMEXPANDING, STN_SELCHANGE }));
    EXPECT_EQ(host.notes[1].label, "-");
}

TEST_F(SettingsTreeTest, TabMovesBetweenChildRowsAndActivates)
{
    Populate();
    tree->ExpandAll();
    FocusList();
    Key(VK_HOME);
    Key(VK_TAB); // from a category: nowhere
    EXPECT_EQ(tree->GetFocusedItem(), general);
    EXPECT_FALSE(general->IsActive());

    // Tab does not leave a category, so the focus is put on a child row from code before the
    // movement is tested.
    tree->SetFocusedItem(beep);
    Key(VK_TAB);
    EXPECT_EQ(tree->GetFocusedItem(), angle);
    EXPECT_TRUE(angle->IsActive());
    UiKeyChord(VK_SHIFT, VK_TAB);
    UiPumpUntilIdle();
    EXPECT_EQ(tree->GetFocusedItem(), beep);

    // The last row keeps the focus and is activated again.
    tree->SetFocusedItem(port);
    Key(VK_TAB);
    EXPECT_EQ(tree->GetFocusedItem(), port);
    EXPECT_TRUE(port->IsActive());
    // The commit ends the activation left by Tab. Without it the last check would pass even if
    // Return did nothing.
    port->CommitChanges();
    Key(VK_RETURN);
    EXPECT_TRUE(port->IsActive());
}

TEST_F(SettingsTreeTest, EnsureVisibleExpandsAncestorsAndScrolls)
{
    // Enough rows to scroll: ten categories of five rows.
    std::vector<CSettingsTreeItem*> last;
    for (int c = 0; c < 10; ++c) {
        CSettingsTreeItem* category = tree->InsertItem(new CSettingsTreeItem, nullptr, "Category");
        CSettingsTreeItem* row = nullptr;
        for (int r = 0; r < 5; ++r)
            row = tree->InsertItem(new CSettingsTreeItem, category, "Row");
        last.push_back(row);
    }
    const int clientHeight = ListClient().Height();
    CSettingsTreeItem* target = last[4];
    tree->EnsureVisible(target);
    // Only the target's own category is opened. The four before it stay closed and take one row
    // each, which puts the target at 84 + 105 = 189.
    EXPECT_TRUE(target->GetParent()->IsExpanded());
    // Category 4 starts at 4 x 21; its fifth row is 5 rows further down.
    const int y = 4 * 21 + 5 * 21;
    EXPECT_EQ(target->GetLocation().y, y);
    // The scroll leaves one more row of space below the target: its bottom is at y + 21, and
    // another 21 is added. With a client height of 200 the offset would be 189 - 200 + 42 = 31.
    EXPECT_EQ(tree->GetScrollOffset(), y - clientHeight + 2 * 21);

    // Above the window: its top comes to the top.
    tree->EnsureVisible(tree->GetRootItem()->GetChild());
    EXPECT_EQ(tree->GetScrollOffset(), 0);
    tree->ExpandBranch(target->GetParent());
    // ExpandBranch also scrolls, bringing the opened category to the top of the window at 4 x 21 =
    // 84.
    EXPECT_EQ(tree->GetScrollOffset(), 4 * 21);
}

TEST_F(SettingsTreeTest, ScrollingStepsAndLimits)
{
    for (int c = 0; c < 20; ++c)
        tree->InsertItem(new CSettingsTreeItem, nullptr, "Category");
    const int clientHeight = ListClient().Height();
    // The largest offset is the content height less one page, and a page is the client height plus
    // 1. For a client height of 200 that is 420 - 201 = 219.
    const int last = 20 * 21 - (clientHeight + 1);
    CWnd& list = tree->GetListWindow();
    // The steps build on each other, since each starts from the offset the last one left. Line Up
    // at 0 stays at 0, a thumb position of 5000 is cut to the limit, and the end of scrolling
    // changes nothing.
    struct Step {
        UINT code;
        int pos, offset;
    } steps[] = { { SB_LINEDOWN, 0, 21 }, { SB_LINEDOWN, 0, 42 }, { SB_LINEUP, 0, 21 }, { SB_LINEUP, 0, 0 },
        { SB_LINEUP, 0, 0 }, { SB_PAGEDOWN, 0, clientHeight + 1 }, { SB_THUMBTRACK, 50, 50 },
        { SB_THUMBTRACK, 5000, last }, { SB_ENDSCROLL, 0, last }, { SB_PAGEUP, 0, last - clientHeight - 1 } };
    for (const Step& s : steps) {
        list.SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, s.pos), 0);
        EXPECT_EQ(tree->GetScrollOffset(), s.offset) << s.code;
        EXPECT_EQ(list.GetScrollPos(SB_VERT), s.offset);
    }
    // The rows follow the offset.
    EXPECT_EQ(tree->GetRootItem()->GetChild()->GetValueRect().top, -(last - clientHeight - 1));
}

TEST_F(SettingsTreeTest, ShortContentNeverScrolls)
{
    tree->InsertItem(new CSettingsTreeItem, nullptr, "Only");
    tree->GetListWindow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(tree->GetScrollOffset(), 0);
    // One row of 21 pixels fits the window, so even an explicit thumb position of 30 is brought
    // back to 0.
    tree->GetListWindow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), 0);
    EXPECT_EQ(tree->GetScrollOffset(), 0);
}

TEST_F(SettingsTreeTest, DescriptionPaneTakesTheBottomFiftyPixels)
{
    CSettingsTree withInfo;
    ASSERT_TRUE(withInfo.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, STS_SHOWINFO | STS_INFOHINT, 2578));
    UiPumpUntilIdle();
    EXPECT_EQ(RectInParent(&withInfo.GetInfoPane(), &withInfo), CRect(0, 150, 300, 200));
    EXPECT_EQ(RectInParent(&withInfo.GetListWindow(), &withInfo), CRect(0, 0, 300, 150));
    EXPECT_TRUE(withInfo.GetInfoPane().IsWindowVisible());
    // The base class's tree serves as the counterpart: its pane stays hidden and its list fills
    // the full 200 pixels.
    EXPECT_FALSE(tree->GetInfoPane().IsWindowVisible());
    EXPECT_EQ(RectInParent(&tree->GetListWindow(), tree.get()), CRect(0, 0, 300, 200));
    withInfo.MoveWindow(0, 0, 200, 120);
    UiPumpUntilIdle();
    // The pane keeps its 50 pixels at the bottom when the control is resized: 120 - 50 = 70.
    EXPECT_EQ(RectInParent(&withInfo.GetInfoPane(), &withInfo), CRect(0, 70, 200, 120));
}

// Pixels inside the pane's edge that are not its face colour: text.
int InkedPixels(CSettingsTree& tree)
{
    const HWND pane = tree.GetInfoPane().GetSafeHwnd();
    CRect client;
    tree.GetInfoPane().GetClientRect(&client);
    int inked = 0;
    // Four pixels are left out on every side so that the pane's border is not counted as text.
    for (int y = 4; y < client.bottom - 4; ++y)
        for (int x = 4; x < client.right - 4; ++x)
            inked += UiRenderedPixel(pane, x, y) != ::GetSysColor(COLOR_BTNFACE) ? 1 : 0;
    return inked;
}

TEST_F(SettingsTreeTest, DescriptionPaneShowsTheFocusedItemOrTheHint)
{
    // The base class's tree is released first, as this test makes its own. The reset in TearDown
    // then finds an empty pointer and does nothing.
    tree.reset();
    CSettingsTree plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, STS_SHOWINFO, 2578));
    UiPumpUntilIdle();
    // With neither a focused item nor the hint flag the pane is blank. This also shows that the
    // count is 0 for an empty pane, which the later comparisons depend on.
    EXPECT_EQ(InkedPixels(plain), 0);
    CSettingsTreeItem* item = plain.InsertItem(new CSettingsTreeItem, nullptr, "General");
    plain.SetFocusedItem(item);
    plain.Repaint();
    EXPECT_GT(InkedPixels(plain), 0);
    plain.DestroyWindow();

    CSettingsTree hinted;
    ASSERT_TRUE(hinted.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, STS_SHOWINFO | STS_INFOHINT, 2578));
    UiPumpUntilIdle();
    EXPECT_GT(InkedPixels(hinted), 0);
}

TEST_F(SettingsTreeTest, SelectItemsReachesTheSubtree)
{
    Populate();
    tree->SelectItems(general, TRUE);
    EXPECT_TRUE(general->IsSelected());
    // General is closed here, so the selection reaches children that are not displayed. A null
    // item below stands for the whole tree.
    EXPECT_TRUE(angle->IsSelected());
    EXPECT_FALSE(network->IsSelected());
    tree->SelectItems(nullptr, FALSE);
    for (CSettingsTreeItem* item : tree->CollectItems(nullptr))
        EXPECT_FALSE(item->IsSelected());
}

TEST_F(SettingsTreeTest, CommitNotifiesOncePerActivation)
{
    Populate();
    // Never activated: the first commit notifies.
    units->CommitChanges();
    units->CommitChanges();
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Units" }));
    // Activating arms the notification again, so the next commit brings the total to two.
    units->Activate();
    EXPECT_TRUE(units->IsActive());
    units->CommitChanges();
    EXPECT_FALSE(units->IsActive());
    EXPECT_EQ(host.Count(STN_ITEMCHANGED), 2);

    // Outside a control nothing is told and nothing expands.
    CSettingsTreeItem loose;
    loose.Activate();
    loose.CommitChanges();
    EXPECT_FALSE(loose.IsActive());
    loose.Expand(TRUE);
    EXPECT_FALSE(loose.IsExpanded());
}

TEST_F(SettingsTreeTest, DisabledControlIgnoresMouseAndKeys)
{
    Populate();
    tree->EnableWindow(FALSE);
    UiPumpUntilIdle();
    ClickList(100, 10);
    EXPECT_FALSE(general->IsExpanded());
    // The key message is sent straight to the list window, so the test does not depend on keyboard
    // focus. The list itself has to ignore it while its parent is disabled.
    tree->GetListWindow().SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(tree->GetFocusedItem(), nullptr);
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(SettingsTreeTest, LabelsAreCutWithAnEllipsis)
{
    CClientDC dc(&tree->GetListWindow());
    // The text must be measured in the font selected here, because the widths passed below are
    // derived from that measurement.
    dc.SelectObject(CSettingsTree::NormalFont());
    const CString text = "Instrument communication settings";
    const int whole = dc.GetTextExtent(text).cx;
    EXPECT_EQ(std::string(FitSettingsTreeLabel(&dc, text, whole + 1, 1)), std::string(text));
    const CString cut = FitSettingsTreeLabel(&dc, text, whole / 2, 1);
    EXPECT_EQ(cut.Right(3), CString("..."));
    // The result may exceed the requested width by up to 2 pixels. The length check that follows
    // demands at least two characters of text before the three dots.
    EXPECT_LE(dc.GetTextExtent(cut).cx, whole / 2 + 2);
    EXPECT_GT(cut.GetLength(), 4);
    // Two pixels are too narrow for any text, yet the first character is kept ahead of the dots,
    // so the result is wider than asked and never just an ellipsis.
    EXPECT_EQ(std::string(FitSettingsTreeLabel(&dc, text, 2, 1)), "I...");
}

} // namespace kw_settings_tree_test
using namespace kw_settings_tree_test;
