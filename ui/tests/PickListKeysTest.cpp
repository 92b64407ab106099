// Lists a crew picks from, driven by keys alone and by a click followed by
// keys: the entry the keys highlight is the one the dialog hears of, and
// Enter takes it. A list view, a read-only grid, a list box and a tree in
// one dialog whose handlers write down what they heard.
#include "DialogFrameworkTestSupport.h"

#include "platform/grid/GridCtrl.h"
#include "platform/win/MessageMap.h"
#include "ui/XGDialog.h"

#include <string>
#include <vector>

namespace kw_pick_list_keys_test {

enum : UINT {
    kTemplate = 19131,
    kListView = 1101,
    kListBox = 1102,
    kTree = 1103,
    kGrid = 1104,
    kTapOnlyList = 1105,
    kEdit = 1106,
    kEntryGrid = 1107
};

const char* const kNames[] = { "alpha", "bravo", "charlie", "delta" };

DialogTemplate MakeTemplate()
{
    DialogTemplate t;
    t.id = kTemplate;
    t.cx = 240;
    t.cy = 200;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("SysListView32", "", kListView, 4, 4, 70, 60,
        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
    t.AddItem("ListBox", "", kListBox, 80, 4, 70, 60, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_VSCROLL);
    t.AddItem("SysTreeView32", "", kTree, 156, 4, 70, 60, TVS_HASLINES | WS_BORDER | WS_TABSTOP);
    t.AddItem("SysListView32", "", kTapOnlyList, 4, 70, 70, 40,
        LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP);
    t.AddItem("Edit", "", kEdit, 80, 70, 70, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplate);

class CPickDialog : public CXGDialog {
public:
    CPickDialog()
        : CXGDialog(kTemplate, nullptr)
    {
    }

    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        list.SubclassDlgItem(kListView, this);
        tapOnly.SubclassDlgItem(kTapOnlyList, this);
        box.SubclassDlgItem(kListBox, this);
        tree.SubclassDlgItem(kTree, this);
        for (CListCtrl* l : { &list, &tapOnly }) {
            l->InsertColumn(0, "Name", LVCFMT_LEFT, 80);
            for (const char* name : kNames)
                l->InsertItem(l->GetItemCount(), name);
        }
        for (const char* name : kNames) {
            box.AddString(name);
            tree.InsertItem(name);
        }
        for (CGridCtrl* g : { &grid, &entryGrid }) {
            g->Create(g == &grid ? CRect(4, 120, 150, 200) : CRect(160, 120, 300, 200), this,
                g == &grid ? kGrid : kEntryGrid);
            g->SetColumnCount(2);
            g->SetRowCount(5);
            g->SetFixedRowCount(1);
            g->SetItemText(0, 0, "Name");
            for (int row = 1; row <= 4; ++row)
                g->SetItemText(row, 0, kNames[row - 1]);
        }
        grid.SetEditable(FALSE);
        grid.SetListMode(TRUE);
        grid.SetSingleRowSelection(TRUE);
        entryGrid.SetEditable(TRUE);
        return TRUE;
    }

    void Note(const char* what, const char* list, int row)
    {
        heard.push_back(std::string(what) + " " + list + " " + (row >= 0 ? std::to_string(row) : "-"));
    }
    afx_msg void OnListTap(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("tap", "list", reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem);
    }
    afx_msg void OnListTake(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("take", "list", reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem);
    }
    afx_msg void OnTapOnlyTap(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("tap", "taponly", reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem);
    }
    afx_msg void OnGridTap(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("tap", "grid", reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow);
    }
    afx_msg void OnGridTake(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("take", "grid", reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow);
    }
    afx_msg void OnEntryGridTap(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("tap", "entrygrid", reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow);
    }
    afx_msg void OnBoxSelect() { Note("tap", "box", box.GetCurSel()); }
    afx_msg void OnBoxTake() { Note("take", "box", box.GetCurSel()); }
    afx_msg void OnTreeTake(NMHDR*, LRESULT* result)
    {
        *result = 0;
        const HTREEITEM item = tree.GetSelectedItem();
        int row = -1;
        for (HTREEITEM it = tree.GetRootItem(); it != nullptr; it = tree.GetNextSiblingItem(it)) {
            ++row;
            if (it == item)
                break;
        }
        Note("take", "tree", item != nullptr ? row : -1);
    }
    DECLARE_MESSAGE_MAP()

public:
    CListCtrl list;
    CListCtrl tapOnly;
    CListBox box;
    CTreeCtrl tree;
    CGridCtrl grid;
    CGridCtrl entryGrid;
    std::vector<std::string> heard;
};

BEGIN_MESSAGE_MAP(CPickDialog, CXGDialog)
ON_NOTIFY(NM_CLICK, kListView, OnListTap)
ON_NOTIFY(NM_DBLCLK, kListView, OnListTake)
ON_NOTIFY(NM_CLICK, kTapOnlyList, OnTapOnlyTap)
ON_NOTIFY(NM_CLICK, kGrid, OnGridTap)
ON_NOTIFY(NM_DBLCLK, kGrid, OnGridTake)
ON_NOTIFY(NM_CLICK, kEntryGrid, OnEntryGridTap)
ON_LBN_SELCHANGE(kListBox, OnBoxSelect)
ON_LBN_DBLCLK(kListBox, OnBoxTake)
ON_NOTIFY(NM_DBLCLK, kTree, OnTreeTake)
END_MESSAGE_MAP()

class PickListKeysTest : public FrameworkTest {
protected:
    void Open(CPickDialog& dlg)
    {
        dlg.ShowModeless(1);
        UiPumpUntilIdle();
    }
    static void Press(std::initializer_list<UINT> keys)
    {
        for (UINT key : keys) {
            UiKeyPress(key);
            UiPumpUntilIdle();
        }
    }
};

// Keys alone: every move is heard as a tap on the entry it lands on, and
// Enter takes the highlighted entry.
TEST_F(PickListKeysTest, KeysMoveTheChoiceAndEnterTakesTheHighlightedEntry)
{
    const struct {
        const char* name;
        UINT id;
        std::vector<std::string> heard;
    } cases[] = {
        { "list view", kListView, { "tap list 0", "tap list 1", "tap list 3", "tap list 2", "take list 2" } },
        { "grid", kGrid, { "tap grid 1", "tap grid 2", "tap grid 4", "tap grid 3", "take grid 3" } },
        { "list box", kListBox, { "tap box 0", "tap box 1", "tap box 3", "tap box 2", "take box 2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPickDialog dlg;
        Open(dlg);
        dlg.GetDlgItem(static_cast<int>(c.id))->SetFocus();
        UiPumpUntilIdle();
        Press({ VK_DOWN, VK_DOWN, VK_END, VK_UP, VK_RETURN });
        EXPECT_EQ(dlg.heard, c.heard);
        // Taking the entry leaves the focus in the list.
        EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(static_cast<int>(c.id))->GetSafeHwnd());
        dlg.CloseModeless();
    }
}

// After a click the arrows move the choice on from the clicked entry, and
// Enter takes the entry they reached, not the clicked one.
TEST_F(PickListKeysTest, ArrowsAfterAClickMoveTheChoiceOn)
{
    CPickDialog dlg;
    Open(dlg);
    CRect r;
    ASSERT_TRUE(dlg.list.GetItemRect(0, &r, LVIR_LABEL));
    UiClick(dlg.list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
    UiPumpUntilIdle();
    Press({ VK_DOWN, VK_DOWN, VK_RETURN });
    EXPECT_EQ(
        dlg.heard, (std::vector<std::string> { "tap list 0", "tap list 1", "tap list 2", "take list 2" }));

    dlg.heard.clear();
    const CRect cell = [&] {
        CRect c;
        dlg.grid.GetCellRect(3, 0, &c);
        return c;
    }();
    UiClick(dlg.grid.GetSafeHwnd(), cell.left + 4, cell.CenterPoint().y);
    UiPumpUntilIdle();
    Press({ VK_UP, VK_RETURN });
    EXPECT_EQ(dlg.heard, (std::vector<std::string> { "tap grid 3", "tap grid 2", "take grid 2" }));
    dlg.CloseModeless();
}

// Typing the start of a name highlights it as a choice.
TEST_F(PickListKeysTest, TypingChoosesTheEntryItNames)
{
    CPickDialog dlg;
    Open(dlg);
    dlg.list.SetFocus();
    UiTypeText("c");
    UiPumpUntilIdle();
    Press({ VK_RETURN });
    EXPECT_EQ(dlg.heard, (std::vector<std::string> { "tap list 2", "take list 2" }));
    dlg.CloseModeless();
}

// A tree tells of its key moves itself; Enter takes its highlighted item.
TEST_F(PickListKeysTest, EnterTakesTheHighlightedTreeItem)
{
    CPickDialog dlg;
    Open(dlg);
    dlg.tree.SelectItem(dlg.tree.GetRootItem());
    dlg.tree.SetFocus();
    UiPumpUntilIdle();
    Press({ VK_DOWN, VK_DOWN, VK_RETURN });
    EXPECT_EQ(dlg.heard, (std::vector<std::string> { "take tree 2" }));
    dlg.CloseModeless();
}

// A list whose dialog has nothing to do with a taken entry, or one with
// nothing highlighted, keeps the form's rule: Enter moves on. A grid that
// takes typing is a table of values: its keys are its own.
TEST_F(PickListKeysTest, WithNothingToTakeEnterMovesOnAndValueTablesKeepTheirKeys)
{
    CPickDialog dlg;
    Open(dlg);
    dlg.tapOnly.SetFocus();
    Press({ VK_DOWN, VK_RETURN });
    EXPECT_EQ(dlg.heard, (std::vector<std::string> { "tap taponly 0" }));
    EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kEdit)->GetSafeHwnd());

    dlg.heard.clear();
    dlg.list.SetFocus();
    Press({ VK_RETURN });
    EXPECT_TRUE(dlg.heard.empty());
    EXPECT_NE(::GetFocus(), dlg.list.GetSafeHwnd());

    dlg.heard.clear();
    dlg.entryGrid.SetFocus();
    Press({ VK_DOWN, VK_DOWN });
    EXPECT_TRUE(dlg.heard.empty());
    dlg.CloseModeless();
}

} // namespace kw_pick_list_keys_test
